// Keeps a window from taking input while a wait of the program turns the
// event loop (a lock retry, a network request): a second click must not
// start the same thing twice. The window is given back as it was.
#pragma once

#include <QPointer>
#include <QWidget>

class BloccoFinestra
{
public:
    explicit BloccoFinestra(QWidget *w) : m_w(w)
    {
        if (m_w && m_w->isEnabled()) {
            m_w->setEnabled(false);
            m_bloccata = true;
        }
    }
    ~BloccoFinestra()
    {
        if (m_w && m_bloccata)
            m_w->setEnabled(true);
    }
    BloccoFinestra(const BloccoFinestra &) = delete;
    BloccoFinestra &operator=(const BloccoFinestra &) = delete;

private:
    QPointer<QWidget> m_w;
    bool m_bloccata = false;
};
