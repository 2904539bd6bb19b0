// The owner of the simulated receipt window: the one paper roll on which the
// on-screen printers (the simulated printer and the plain-printer logo) write.
// It lives in the fiscal state, so the roll outlives the drivers as printed
// paper does, and there is never more than one.
#pragma once

#include <QPointer>

class frmScontrinoDemo;

class RotoloDemo
{
public:
    RotoloDemo() = default;
    ~RotoloDemo();
    RotoloDemo(const RotoloDemo &) = delete;
    RotoloDemo &operator=(const RotoloDemo &) = delete;
    // Resetting the fiscal state discards the roll it held.
    RotoloDemo(RotoloDemo &&altro) noexcept;
    RotoloDemo &operator=(RotoloDemo &&altro) noexcept;

    // The window, created (hidden, empty) when there is none: at the first
    // use and again after the user has closed it.
    frmScontrinoDemo &Finestra();
    // Whether the window exists now, without creating it.
    bool Esiste() const;
    // Closes and discards the window and whatever it shows.
    void Chiudi();

private:
    QPointer<frmScontrinoDemo> m_finestra;
};
