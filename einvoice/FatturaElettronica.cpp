// The electronic invoice of an issue and the life of its two windows.
#include "einvoice/FatturaElettronica.h"

#include "einvoice/frmDatoFe.h"
#include "einvoice/frmFatturaElettronica.h"

FatturaElettronica::FatturaElettronica(const QString &dati) : m_dati(dati) { nuovoControllo(); }

FatturaElettronica::~FatturaElettronica()
{
    delete m_datoFe.data();
    delete m_finestra.data();
}

void FatturaElettronica::nuovoControllo()
{
    m_fe = std::make_unique<vkpFatturaElettronica>(m_dati);
    m_fe->setViewerHandler([this](vkpFatturaElettronica &) { mostraErrori(); });
}

frmFatturaElettronica &FatturaElettronica::Finestra()
{
    if (!m_finestra) {
        auto *f = new frmFatturaElettronica(*m_fe);
        m_finestra = f;
        QObject::connect(f, &frmFatturaElettronica::chiusa, f, [this] {
            if (m_modale)
                m_chiusa = true;
            else
                ScaricaFinestra();
        });
    }
    return *m_finestra;
}

void FatturaElettronica::ScaricaFinestra()
{
    // A new control takes the old one's place at once; the window and the
    // control it showed are deleted together once the event loop is back,
    // as a modal run, and the CreateXML that started it, may still be
    // returning through them.
    vkpFatturaElettronica *vecchio = m_fe.release();
    if (frmFatturaElettronica *f = m_finestra) {
        m_finestra.clear();
        // Closed again on its way out, it ends nothing more.
        QObject::disconnect(f, &frmFatturaElettronica::chiusa, nullptr, nullptr);
        QObject::connect(f, &QObject::destroyed, [vecchio] { delete vecchio; });
        f->hide();
        f->deleteLater();
    } else {
        delete vecchio;
    }
    nuovoControllo();
}

FatturaElettronica::ExecHandler FatturaElettronica::SetExecHandler(ExecHandler handler)
{
    ExecHandler previous = std::move(m_exec);
    m_exec = std::move(handler);
    return previous;
}

void FatturaElettronica::mostraErrori()
{
    if (m_modale)
        return;
    frmFatturaElettronica &f = Finestra();
    f.MostraModello();
    m_modale = true;
    m_chiusa = false;
    struct Fine
    {
        bool &flag;
        ~Fine() { flag = false; }
    } fine{m_modale};
    if (m_exec) {
        m_exec(f);
    } else {
        f.exec();
        // However the modal run ended (fine, close box, Esc), the window is
        // closed: the invoice goes with it, as closing it always does.
        m_chiusa = true;
    }
    m_modale = false;
    if (m_chiusa)
        ScaricaFinestra();
}

frmDatoFe &FatturaElettronica::DatoFe()
{
    if (!m_datoFe) {
        auto *d = new frmDatoFe;
        m_datoFe = d;
        QObject::connect(d, &frmDatoFe::chiusa, d, [this] { ScaricaDatoFe(); });
    }
    return *m_datoFe;
}

void FatturaElettronica::ScaricaDatoFe()
{
    frmDatoFe *d = m_datoFe;
    if (!d)
        return;
    m_datoFe.clear();
    QObject::disconnect(d, &frmDatoFe::chiusa, nullptr, nullptr);
    d->hide();
    d->deleteLater();
}
