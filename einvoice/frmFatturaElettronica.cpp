// The host window of the electronic-invoice control.
#include "einvoice/frmFatturaElettronica.h"

#include "controls/forms/Forms.h"
#include "data/Riporta.h"
#include "einvoice/vkpFatturaElettronica.h"
#include "einvoice/vkpFatturaElettronicaView.h"

#include <QCloseEvent>
#include <QStyle>

namespace {

constexpr int kColorSchemeWindows = 1;
constexpr qreal kPuntiFinestraFe = 8.25;

} // namespace

frmFatturaElettronica::frmFatturaElettronica(vkpFatturaElettronica &fe, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_fe(fe)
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
    m_fe.setView(FEView);
    FEView->SetUpPages(m_fe);
    for (const vkpFatturaElettronica::ErrorRow &riga : m_fe.ErrorGridRows())
        FEView->ErrorGridRowAdded(riga.Campo, riga.Descrizione);
    FEView->ShowPage(m_fe.CurrentPage());
}

frmFatturaElettronica::~frmFatturaElettronica()
{
    if (m_fe.view() == FEView)
        m_fe.setView(nullptr);
}

void frmFatturaElettronica::MostraModello()
{
    m_fe.UpdateInterface();
    FEView->ShowPage(m_fe.CurrentPage());
}

void frmFatturaElettronica::cmdFine_Click()
{
    Riporta(u"cmdFine_Click", u"frmFatturaElettronica", [&] { close(); });
}

void frmFatturaElettronica::closeEvent(QCloseEvent *e)
{
    QDialog::closeEvent(e);
    if (e->isAccepted())
        emit chiusa();
}
