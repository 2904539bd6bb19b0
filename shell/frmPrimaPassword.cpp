// The administrator's first password, chosen at the first start.
#include "shell/frmPrimaPassword.h"

#include "controls/forms/Forms.h"
#include "data/AppContext.h"
#include "data/Riporta.h"
#include "data/modGlobal.h"
#include "data/modLingua.h"
#include "platform/AppError.h"
#include "platform/MsgBox.h"
#include "shell/UniStrings.h"
#include "shell/modUtenti.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>

namespace {

// Asks for ADMIN's password twice and hands the agreed text to ImpostaPrimaPasswordAdmin. The OK
// button and the Enter key both end in cmdOK_Click, which lets one conferma run at a time and
// shows an AppError instead of passing it on. A refused entry or a database error leaves the
// dialog open for another try. The outcome travels in m_tag, which is written before the dialog
// closes.
const char *kTitolo = "Password dell'amministratore";
const char *kSpiegazione =
    "L'amministratore (ADMIN) non ha ancora una password.\nSceglierla ora: servirà per accedere come ADMIN.\n";
const char *kPasswordVuota = "La password non può essere vuota.";
const char *kGiaImpostata = "L'amministratore ha già una password: accedere con quella.";
const char *kLuogoOK = "Procedura cmdOK_Click di Form frmPrimaPassword";

} // namespace

// CustomizeWindowHint without WindowCloseButtonHint leaves the title bar without a close button,
// so cmdCancel and Escape are the ways out on offer. m_tag starts empty, so leaving without a
// successful conferma reads as no password.
frmPrimaPassword::frmPrimaPassword(AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmPrimaPassword"));
    setModal(true);
    setFont(Carattere());

    lbSpiegazione = Etichetta(this, "lbSpiegazione", Twips(240, 150, 5100, 795));
    lbSpiegazione->setWordWrap(true);
    UniLabel0 = Etichetta(this, "UniLabel0", Twips(240, 1095, 3000, 255));
    txNuovaPassword0 = Casella(this, "txNuovaPassword0", Twips(240, 1365, 3000, 330), 0, true);
    LimitaCasellaPassword(txNuovaPassword0);
    UniLabel1 = Etichetta(this, "UniLabel1", Twips(240, 1815, 3000, 255));
    txNuovaPassword1 = Casella(this, "txNuovaPassword1", Twips(240, 2085, 3000, 330), 0, true);
    LimitaCasellaPassword(txNuovaPassword1);
    cmdOK = Pulsante(this, "cmdOK", Twips(240, 2625, 1440, 390));
    cmdCancel = Pulsante(this, "cmdCancel", Twips(1800, 2625, 1440, 390));
    setFixedSize(Pixel(5580), Pixel(3225));

    setTabOrder(txNuovaPassword0, txNuovaPassword1);
    setTabOrder(txNuovaPassword1, cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    connect(cmdOK, &vkMultiButton::Click, this, &frmPrimaPassword::cmdOK_Click);
    connect(cmdCancel, &vkMultiButton::Click, this, &frmPrimaPassword::cmdCancel_Click);
    // findChildren returns only the controls that exist by now, nested ones included, so this loop
    // has to follow their creation. A control added further down would keep its own handling of
    // Enter.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);

    SetLingua();
    txNuovaPassword0->setFocus();
    CentraSulloSchermo(*this);
}

void frmPrimaPassword::SetLingua()
{
    Riporta(u"Form_Load", u"frmPrimaPassword", [&] {
        SetCaptionW(this, QString::fromUtf8(kTitolo));
        // kSpiegazione ends with a line break, which puts the notice about the length on a line of
        // its own.
        lbSpiegazione->setText(QString::fromUtf8(kSpiegazione) + QString::fromUtf8(PasswordUtenti::kAvvisoLunghezza));
        UniLabel0->setText(Traduci(QStringLiteral("NUOVAPASSWORD")));
        UniLabel1->setText(Traduci(QStringLiteral("RIPETINUOVAPASSWORD")));
        cmdOK->setCaption(Traduci(QStringLiteral("CONFERMA")));
        cmdCancel->setCaption(Traduci(QStringLiteral("ESCI")));
    });
}

void frmPrimaPassword::cmdOK_Click()
{
    // A message box lets events run; Enter must not start a second confirm.
    if (m_inConferma)
        return;
    m_inConferma = true;
    // An AppError has to stop here: it must not travel through Qt's signal delivery, and it would
    // skip the reset of m_inConferma below, after which OK would do nothing.
    try {
        conferma();
    } catch (const AppError &e) {
        ShowError(e, QLatin1String(kLuogoOK));
    }
    m_inConferma = false;
}

void frmPrimaPassword::conferma()
{
    // Taken as typed, blanks included: "abc " and "abc" count as different. Two empty boxes are
    // equal and pass the comparison, so it is the later test for blanks that stops them.
    const QString nuova = txNuovaPassword0->text();
    // Letter case counts here, as in the login's change of password, even
    // though the login ignores it: two different entries are a typing slip.
    if (nuova != txNuovaPassword1->text()) {
        MsgBoxW(Traduci(QStringLiteral("PASSWORDDIVERSE")), MsgBoxStyle::kOk + MsgBoxStyle::kExclamation,
                QString::fromUtf8(kTitolo), QString(), this);
        // Only the repetition is emptied; the first entry stays and can be compared with a new
        // second one.
        txNuovaPassword1->clear();
        txNuovaPassword1->setFocus();
        return;
    }
    // Blanks alone would leave the administrator as open as no password.
    if (nuova.trimmed().isEmpty()) {
        MsgBoxW(QString::fromUtf8(kPasswordVuota), MsgBoxStyle::kOk + MsgBoxStyle::kExclamation,
                QString::fromUtf8(kTitolo), QString(), this);
        txNuovaPassword0->clear();
        txNuovaPassword1->clear();
        txNuovaPassword0->setFocus();
        return;
    }
    switch (ImpostaPrimaPasswordAdmin(m_ctx, nuova)) {
    case EsitoPasswordAdmin::ErroreDb:
        return;   // the access layer has told the user; he may try again
    case EsitoPasswordAdmin::GiaPresente:
        // This case also ends with "OK": ADMIN has a password, though not the one typed here, and
        // that is what the caller needs to know.
        MsgBoxW(QString::fromUtf8(kGiaImpostata), MsgBoxStyle::kOk + MsgBoxStyle::kInformation,
                QString::fromUtf8(kTitolo), QString(), this);
        break;
    case EsitoPasswordAdmin::Impostata:
        break;
    }
    m_tag = QStringLiteral("OK");
    accept();
}

void frmPrimaPassword::cmdCancel_Click()
{
    m_tag.clear();
    reject();
}

void frmPrimaPassword::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        cmdOK_Click();
        e->accept();
        return;
    case Qt::Key_Escape:
        // Handled here rather than by QDialog, so that Escape clears m_tag just as the button
        // does.
        cmdCancel_Click();
        e->accept();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

bool frmPrimaPassword::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        // Enter is caught before the focused control sees it, so it confirms even when cmdCancel
        // has the focus. Returning true also keeps the key from going on to keyPressEvent, which
        // would call cmdOK_Click again.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cmdOK_Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}
