// The owner of the simulated receipt window: made on demand, discarded at once
// when asked, forgotten by itself when the user closes the window.
#include "fiscal/RotoloDemo.h"

#include "fiscal/frmScontrinoDemo.h"

#include <QCoreApplication>

RotoloDemo::~RotoloDemo()
{
    // The fiscal state ends with the process, after the application object:
    // a window left then goes with the process, since no widget may be
    // deleted without the application.
    if (QCoreApplication::instance())
        Chiudi();
}

RotoloDemo::RotoloDemo(RotoloDemo &&altro) noexcept : m_finestra(altro.m_finestra)
{
    altro.m_finestra.clear();
}

RotoloDemo &RotoloDemo::operator=(RotoloDemo &&altro) noexcept
{
    if (this != &altro) {
        Chiudi();
        m_finestra = altro.m_finestra;
        altro.m_finestra.clear();
    }
    return *this;
}

frmScontrinoDemo &RotoloDemo::Finestra()
{
    if (!m_finestra)
        m_finestra = new frmScontrinoDemo();
    return *m_finestra;
}

bool RotoloDemo::Esiste() const
{
    return !m_finestra.isNull();
}

void RotoloDemo::Chiudi()
{
    if (m_finestra) {
        // Deleted at once, not at the next event-loop turn, so that the next
        // use finds no window and builds an empty one.
        frmScontrinoDemo *w = m_finestra;
        m_finestra.clear();
        w->hide();
        delete w;
    }
}
