// The host window of the electronic-invoice control and its one-instance life.
#include "einvoice/frmFatturaElettronica.h"

#include "controls/forms/Forms.h"
#include "einvoice/vkpFatturaElettronicaView.h"

#include <QCloseEvent>
#include <QPointer>
#include <QStyle>

namespace {

constexpr int kColorSchemeWindows = 1;
constexpr qreal kPuntiFinestraFe = 8.25;

QPointer<frmFatturaElettronica> &caricata()
{
    static QPointer<frmFatturaElettronica> form;
    return form;
}

frmFatturaElettronica::ExecHandler &execHandler()
{
    static frmFatturaElettronica::ExecHandler handler;
    return handler;
}

} // namespace

frmFatturaElettronica &frmFatturaElettronica::Instance()
{
    QPointer<frmFatturaElettronica> &form = caricata();
    if (!form)
        form = new frmFatturaElettronica;
    return *form;
}

bool frmFatturaElettronica::IsLoaded() { return !caricata().isNull(); }

void frmFatturaElettronica::Unload()
{
    QPointer<frmFatturaElettronica> &form = caricata();
    if (!form)
        return;
    frmFatturaElettronica *f = form;
    // Forgotten at once, so the next reference loads a new window even
    // before this one is gone; deleted later, as a modal run may still be
    // returning through it.
    form.clear();
    f->hide();
    f->deleteLater();
}

frmFatturaElettronica::frmFatturaElettronica()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_fe(std::make_unique<vkpFatturaElettronica>())
{
    setObjectName(QStringLiteral("frmFatturaElettronica"));
    setWindowTitle(QStringLiteral("Dati Fattura Elettronica"));
    setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    const QFont f = Carattere(false, kPuntiFinestraFe);
    setFont(f);
    setFixedSize(Pixel(9195), Pixel(7830));

    FEView = new vkpFatturaElettronicaView(this);
    FEView->setGeometry(Twips(60, 60, 9075, 7275));

    cmdFine = Pulsante(this, "cmdFine", Twips(7680, 7380, 1455, 375), QStringLiteral("fine"),
                       AspettoPulsante::WindowsXP, f);
    cmdFine->setColorScheme(kColorSchemeWindows);
    cmdFine->setShowFocusRect(true);
    connect(cmdFine, &vkMultiButton::Click, this, &frmFatturaElettronica::cmdFine_Click);

    // The control was set up before it had pages: give them the set-up, and
    // whatever the control already holds.
    m_fe->setView(FEView);
    FEView->SetUpPages(*m_fe);
    for (const vkpFatturaElettronica::ErrorRow &riga : m_fe->ErrorGridRows())
        FEView->ErrorGridRowAdded(riga.Campo, riga.Descrizione);
    FEView->ShowPage(m_fe->CurrentPage());
    m_fe->setViewerHandler([this](vkpFatturaElettronica &) { MostraErrori(); });
}

frmFatturaElettronica::ExecHandler frmFatturaElettronica::SetExecHandler(ExecHandler handler)
{
    ExecHandler previous = std::move(execHandler());
    execHandler() = std::move(handler);
    return previous;
}

void frmFatturaElettronica::MostraErrori()
{
    if (m_modale)
        return;
    m_fe->UpdateInterface();
    FEView->ShowPage(m_fe->CurrentPage());
    m_modale = true;
    m_chiusa = false;
    struct Fine
    {
        bool &flag;
        ~Fine() { flag = false; }
    } fine{m_modale};
    if (execHandler()) {
        execHandler()(*this);
    } else {
        exec();
        // However the modal run ended (fine, close box, Esc), the window is
        // closed: it goes with its model, as closing it always does.
        m_chiusa = true;
    }
    m_modale = false;
    if (m_chiusa)
        Unload();
}

frmFatturaElettronica::~frmFatturaElettronica()
{
    if (m_fe) {
        m_fe->setView(nullptr);
        m_fe->setViewerHandler(nullptr);
    }
    if (caricata() == this)
        caricata().clear();
}

void frmFatturaElettronica::cmdFine_Click() { close(); }

void frmFatturaElettronica::closeEvent(QCloseEvent *e)
{
    QDialog::closeEvent(e);
    if (!e->isAccepted() || caricata() != this)
        return;
    if (m_modale)
        m_chiusa = true;
    else
        Unload();
}
