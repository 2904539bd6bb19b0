// The login window.
#include "shell/frmLogin.h"

#include "controls/forms/Forms.h"
#include "data/AppContext.h"
#include "data/Riporta.h"
#include "data/modAdoCommon.h"
#include "data/modGlobal.h"
#include "data/modLingua.h"
#include "platform/MsgBox.h"
#include "shell/ModIni.h"
#include "shell/UniStrings.h"
#include "shell/modUtenti.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>

namespace {

// The design's heights count the caption and the borders as well.
constexpr int kBordiTwips = 450;
// Heights lose kBordiTwips before use: 2750 gives a client area of 2300 twips, 2850 gives 2400 and
// 4180 gives 3730. The width is used as it stands.
constexpr int kLarghezza = 5580;            // twips
constexpr int kAltezzaCaricamento = 2750;   // twips, normal mode after loading
constexpr int kAltezzaNormale = 2850;       // twips, normal mode after leaving change mode
constexpr int kAltezzaCambio = 4180;        // twips, change mode
// With buttons 390 twips high, the row ends at 2190 in normal mode and at 3510 in change mode,
// inside the client heights of both.
constexpr int kPulsantiNormale = 1800;      // twips, top of the buttons
constexpr int kPulsantiCambio = 3120;

const char *kTitoloLogin = "Login";
const char *kLuogoActivate = "Procedura Form_Activate di Form frmLogin";
const char *kLuogoOK = "Procedura cmdOK_Click di Form frmLogin";

// Shown instead of logging in when the auto-login password sits in a file
// that other users of the system can read.
const char *kAutoPasswordEsposta =
    "La password di accesso automatico non viene usata: il file Quindaro.ini della cartella del programma "
    "è leggibile da altri utenti del sistema.\r\nRendere il file leggibile solo dal proprietario (permessi 600) "
    "per riattivare l'accesso automatico.";

} // namespace

// Order matters here: the controls must exist before the event filter is installed on them and
// before Form_Load shows, hides and labels them, and the window is centred last, once Form_Load
// has fixed its size.
frmLogin::frmLogin(AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmLogin"));
    setModal(true);
    setFont(Carattere());

    UniLabel0 = Etichetta(this, "UniLabel0", Twips(240, 150, 3000, 255));
    txtUsername = Casella(this, "txtUsername", Twips(240, 420, 3000, 330));
    UniLabel1 = Etichetta(this, "UniLabel1", Twips(240, 870, 3000, 255));
    txtPassword = Casella(this, "txtPassword", Twips(240, 1140, 3000, 330), 0, true);
    LimitaCasellaPassword(txtPassword);
    cmdCambiaPassword = Pulsante(this, "cmdCambiaPassword", Twips(3390, 1125, 1980, 360));
    UniLabel2 = Etichetta(this, "UniLabel2", Twips(240, 1590, 3000, 255));
    txNuovaPassword0 = Casella(this, "txNuovaPassword0", Twips(240, 1860, 3000, 330), 0, true);
    LimitaCasellaPassword(txNuovaPassword0);
    UniLabel3 = Etichetta(this, "UniLabel3", Twips(240, 2310, 3000, 255));
    txNuovaPassword1 = Casella(this, "txNuovaPassword1", Twips(240, 2580, 3000, 330), 0, true);
    LimitaCasellaPassword(txNuovaPassword1);
    // The zero top is provisional; modoCambio moves both buttons to the row of the current mode.
    cmdOK = Pulsante(this, "cmdOK", Twips(240, 0, 1440, 390));
    cmdCancel = Pulsante(this, "cmdCancel", Twips(1800, 0, 1440, 390));

    // One tab chain serves both modes, since Qt skips hidden widgets: in normal mode Tab goes from
    // the password straight to cmdOK.
    setTabOrder(txtUsername, txtPassword);
    setTabOrder(txtPassword, txNuovaPassword0);
    setTabOrder(txNuovaPassword0, txNuovaPassword1);
    setTabOrder(txNuovaPassword1, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    setTabOrder(cmdCancel, cmdCambiaPassword);

    connect(cmdOK, &vkMultiButton::Click, this, &frmLogin::cmdOK_Click);
    connect(cmdCancel, &vkMultiButton::Click, this, &frmLogin::cmdCancel_Click);
    connect(cmdCambiaPassword, &vkMultiButton::Click, this, &frmLogin::cmdCambiaPassword_Click);

    // The filter goes on the children that exist now. A control added after this loop would handle
    // Enter and Escape by itself.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);

    Form_Load();

    CentraSulloSchermo(*this);
}

void frmLogin::Form_Load()
{
    modoCambio(false, kAltezzaCaricamento);
    SetLingua();
    // Until the window is first shown the tag reads "False", which callers take as nobody logged
    // in. Form_Activate then empties it.
    m_tag = QStringLiteral("False");
}

void frmLogin::SetLingua()
{
    Riporta(u"Form_Load", u"frmLogin", [&] {
        SetCaptionW(this, Traduci(QStringLiteral("VERIFICAUTENTE")));
        UniLabel0->setText(Traduci(QStringLiteral("UTENTE")));
        UniLabel1->setText(Traduci(QStringLiteral("PASSWORD")));
        UniLabel2->setText(Traduci(QStringLiteral("NUOVAPASSWORD")));
        UniLabel3->setText(Traduci(QStringLiteral("RIPETINUOVAPASSWORD")));
        cmdOK->setCaption(Traduci(QStringLiteral("CONFERMA")));
        cmdCancel->setCaption(Traduci(QStringLiteral("ESCI")));
        cmdCambiaPassword->setCaption(Traduci(QStringLiteral("CAMBIOPASSWORD")));
    });
}

bool frmLogin::inCambioPassword() const
{
    // The first new-password box itself records the mode, so there is no separate flag to keep in
    // step. isHidden is used because isVisible would also be false whenever the dialog is not on
    // screen.
    return !txNuovaPassword0->isHidden();
}

// Switches between the two layouts: the second pair of labels and boxes, the row of the buttons
// and the window height change together. The caller passes the height because normal mode has one
// value at loading and another after change mode.
void frmLogin::modoCambio(bool on, int altezzaTwips)
{
    UniLabel2->setVisible(on);
    UniLabel3->setVisible(on);
    txNuovaPassword0->setVisible(on);
    txNuovaPassword1->setVisible(on);
    const int top = Pixel(on ? kPulsantiCambio : kPulsantiNormale);
    cmdOK->move(cmdOK->x(), top);
    cmdCancel->move(cmdCancel->x(), top);
    setFixedSize(Pixel(kLarghezza), Pixel(altezzaTwips - kBordiTwips));
}

void frmLogin::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // After the window is on screen, so that an automatic login closes a
    // window that was really shown.
    QMetaObject::invokeMethod(this, &frmLogin::Form_Activate, Qt::QueuedConnection);
}

void frmLogin::Form_Activate()
{
    // A window shown again starts with no result, so an "OK" from an earlier login cannot be read
    // as a new one.
    m_tag.clear();
    try {
        const QString file = FileIniProgramma();
        const QString sezione = QLatin1String(ChiaviLogin::kSezione);
        const QString autoUser = GetIniFile(QLatin1String(ChiaviLogin::kAutoUsername), QString(), file, sezione);
        // An automatic login needs only a user name in the file. With no password there, an empty
        // one is tried, and the readability test below is skipped because there is nothing to
        // expose.
        if (!autoUser.isEmpty()) {
            txtUsername->setText(autoUser);
            const QString autoPassword = GetIniFile(QLatin1String(ChiaviLogin::kAutoPassword), QString(), file, sezione);
            // A password readable by every user of the machine is no secret:
            // it is not used, and the user types his own.
            if (!autoPassword.isEmpty() && FileLeggibileDaAltri(file)) {
                MsgBoxW(QString::fromUtf8(kAutoPasswordEsposta), MsgBoxStyle::kOk + MsgBoxStyle::kExclamation,
                        QLatin1String(kTitoloLogin), QString(), this);
                // The name stays filled in and the cursor waits in the password box, so only the
                // password is left to type.
                txtPassword->setFocus();
                return;
            }
            txtPassword->setText(autoPassword);
            // The automatic login takes the same path as a click, with the same check and
            // messages. If it is refused, the window stays open for typing.
            cmdOK_Click();
            return;
        }
        // With zero or one user the name is proposed, but the password must still be typed.
        if (SoloAdmin())
            txtUsername->setText(QStringLiteral("Admin"));
        txtUsername->setFocus();
    } catch (const AppError &e) {
        ShowError(e, QLatin1String(kLuogoActivate));
    }
}

bool frmLogin::SoloAdmin()
{
    Recordset rs;
    // When the count cannot be read the answer is false, so no name is proposed.
    if (!ApriRecordset(m_ctx, rs, QStringLiteral("SELECT COUNT(*) FROM UTENTI")))
        return false;
    return !rs.Eof() && NullVal(rs.Value(0)).toLongLong() <= 1;
}

// Splits the three outcomes for callers that need a yes or no: valid gives true, wrong credentials
// give false with errore false, and a database error gives false with errore true. Callers show
// the wrong-password message only in the second case. errore may be null.
bool frmLogin::credenzialiValide(bool *errore)
{
    QString utente;
    const EsitoCredenziali esito = VerificaCredenziali(m_ctx, txtUsername->text(), txtPassword->text(), &utente);
    if (errore)
        *errore = esito == EsitoCredenziali::ErroreDb;
    return esito == EsitoCredenziali::Valide;
}

void frmLogin::passwordNonValida()
{
    MsgBoxW(Traduci(QStringLiteral("PASSWORDNONVALIDA")), MsgBoxStyle::kOk, QLatin1String(kTitoloLogin), QString(), this);
}

void frmLogin::cmdOK_Click()
{
    // A message box of a confirm lets events run; Enter must not start a
    // second one under it.
    if (m_inConferma)
        return;
    m_inConferma = true;
    try {
        if (inCambioPassword())
            confermaCambio();
        else
            confermaNormale();
    } catch (const AppError &e) {
        ShowError(e, QLatin1String(kLuogoOK));
    }
    // Reached after a normal confirm, an early return of one and a caught AppError alike; left
    // true, it would make cmdOK_Click ignore all later confirms.
    m_inConferma = false;
}

void frmLogin::confermaNormale()
{
    QString utente;
    // The check is made here directly, not through credenzialiValide, because the login also needs
    // the user name that VerificaCredenziali hands back.
    const EsitoCredenziali esito = VerificaCredenziali(m_ctx, txtUsername->text(), txtPassword->text(), &utente);
    if (esito == EsitoCredenziali::ErroreDb)
        return;   // the access layer has told the user; he may try again
    if (esito == EsitoCredenziali::Valide) {
        // The context and the tag are set before accept, since the caller reads both once the
        // dialog has closed. The name is kept in capitals, so "rossi" becomes "ROSSI".
        m_ctx.UtenteCorrente = utente.toUpper();
        m_tag = QStringLiteral("OK");
        accept();
        return;
    }
    passwordNonValida();
    txtPassword->setFocus();
    // With the refused password selected, the next key typed replaces it.
    txtPassword->selectAll();
}

// Changes the password and logs in with it in one confirm. The two new entries are compared first,
// so a typing slip costs no database access; any failed step returns with the window still in
// change mode.
void frmLogin::confermaCambio()
{
    const QString nuova = txNuovaPassword0->text();
    if (nuova != txNuovaPassword1->text()) {
        MsgBoxW(Traduci(QStringLiteral("PASSWORDDIVERSE")), MsgBoxStyle::kOk, QString(), QString(), this);
        return;
    }
    bool errore = false;
    // The credentials were checked when change mode opened, but the user name and the old password
    // can still be edited since then, so they are checked again before anything is written.
    if (!credenzialiValide(&errore)) {
        if (!errore)
            passwordNonValida();
        return;
    }
    if (!CambiaPassword(m_ctx, txtUsername->text(), nuova))
        return;
    // confermaNormale reads the password from this box. Without the replacement it would check the
    // old password, which has just stopped being valid.
    txtPassword->setText(nuova);
    // Change mode is left before the login, so if that login fails, the next Enter runs a normal
    // confirm and not a second change.
    modoCambio(false, kAltezzaNormale);
    confermaNormale();
}

void frmLogin::cmdCambiaPassword_Click()
{
    Riporta(u"cmdCambiaPassword_Click", u"frmLogin", [&] {
        bool errore = false;
        // The new-password boxes open only for someone who has already given a valid name and
        // password.
        if (!credenzialiValide(&errore)) {
            if (!errore)
                passwordNonValida();
            return;
        }
        modoCambio(true, kAltezzaCambio);
    });
}

void frmLogin::cmdCancel_Click()
{
    // In change mode this button only goes back to the normal layout; a second press closes the
    // window without a login.
    if (inCambioPassword()) {
        modoCambio(false, kAltezzaNormale);
        update();
        return;
    }
    reject();
}

// Handles keys that arrive at the dialog itself; those sent to a child control pass through
// eventFilter first.
void frmLogin::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        cmdOK_Click();
        e->accept();
        return;
    case Qt::Key_Escape:
        // No key leaves the login.
        e->accept();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

bool frmLogin::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            cmdOK_Click();
            // Returning true ends the key here. Passed on, Enter could also press the focused
            // button or reach keyPressEvent and confirm twice.
            return true;
        }
        if (k->key() == Qt::Key_Escape)
            return true;
        if (watched == txtUsername && (k->text() == QLatin1String("\\") || k->text() == QLatin1String("/"))) {
            // Either slash works like Tab: it is not typed into the name but moves on to the
            // password.
            txtPassword->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}
