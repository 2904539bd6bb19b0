// The e-mail window.
#include "shell/frmMail.h"

#include "controls/button/vkMultiButton.h"
#include "controls/forms/Forms.h"
#include "controls/label/Label_Bexa.h"
#include "data/Riporta.h"
#include "data/modGlobal.h"
#include "data/modLingua.h"
#include "platform/AppError.h"
#include "platform/UserSettings.h"
#include "shell/SmtpMail.h"
#include "shell/UniStrings.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QThread>

namespace {

constexpr qreal kPuntiStato = 12;
// Four digits allow at most 9999, which fits the qint16 port that SendMail takes.
constexpr int kCaratteriPorta = 4;
constexpr int kConnessioneSecondi = 30;
// 465 is the usual port for SMTP over SSL and 25 the one for plain SMTP; chkSSL_Click swaps the
// second for the first.
constexpr int kPortaSsl = 465;
constexpr int kPortaStandard = 25;

// The settings panel: only its heading line when closed; open, it lies over
// the message panel and leaves the status line and the send button free.
constexpr int kFrame1Chiuso = 22;
// Frame1 starts at 4, so open it ends at 368, exactly where Frame2 ends (32 + 336). Closed it ends
// at 26, above the top of Frame2.
constexpr int kFrame1Aperto = 364;

const char *kApp = "Quindaro";
const char *kSezione = "SENDMAIL";
const char *kLuogoSend = "Procedura cmdSend_Click di Form frmMail";


// Reads one value of the window's own settings section; def is the answer when the key is not
// stored.
QString impostazione(const char *key, const char *def = "")
{
    return GetSetting(QLatin1String(kApp), QLatin1String(kSezione), QLatin1String(key), QLatin1String(def));
}

void salva(const char *key, const QString &value)
{
    SaveSetting(QLatin1String(kApp), QLatin1String(kSezione), QLatin1String(key), value);
}

// The number a text starts with, as the stored port is read ("0" for none).
long numeroIniziale(const QString &text)
{
    // Leading blanks and one sign are skipped, then digits are taken up to the first other
    // character: " 465 tls" gives 465, "-5x" gives -5 and "abc" gives 0.
    int i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negativo = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negativo = text.at(i) == QLatin1Char('-');
        ++i;
    }
    long n = 0;
    // The limit is tested before each digit is added, so the result has at most six digits and
    // cannot overflow a long, however long the text is.
    for (; i < text.size() && text.at(i).isDigit() && n < 100000; ++i)
        n = n * 10 + text.at(i).digitValue();
    return negativo ? -n : n;
}


QFrame *riquadro(QWidget *parent, const char *nome, const QRect &geo)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QLatin1String(nome));
    f->setFrameShape(QFrame::StyledPanel);
    // The filled background is what lets Frame1, when open, cover the fields of Frame2 instead of
    // letting them show through.
    f->setAutoFillBackground(true);
    f->setGeometry(geo);
    return f;
}

} // namespace

// Builds the message panel, the settings panel, the status line and the send button at fixed pixel
// positions, connects them, and loads the stored settings last. Positions inside a panel are
// relative to that panel.
frmMail::frmMail(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmMail"));
    setModal(true);
    setFont(Carattere());
    // 9900 x 6690 twips with the caption and borders.
    setFixedSize(652, 416);

    Frame2 = riquadro(this, "Frame2", QRect(8, 32, 636, 336));
    Label_Bexa1 = Etichetta(Frame2, "Label_Bexa1", QRect(8, 5, 300, 17));
    Label_Bexa7 = Etichetta(Frame2, "Label_Bexa7", QRect(8, 32, 108, 17));
    txtFromName = Casella(Frame2, "txtFromName", QRect(120, 30, 196, 22));
    Label_Bexa8 = Etichetta(Frame2, "Label_Bexa8", QRect(326, 32, 92, 17));
    txtFromEmail = Casella(Frame2, "txtFromEmail", QRect(420, 30, 204, 22));
    Label_Bexa9 = Etichetta(Frame2, "Label_Bexa9", QRect(8, 62, 108, 17));
    txtAttach = Casella(Frame2, "txtAttach", QRect(120, 60, 504, 22));
    txtAttach->setReadOnly(true);
    // The attachment is chosen by the code that opens the window, through setAllegato; the user
    // can see the path but not edit it.
    txtAttach->setEnabled(false);
    Label_Bexa10 = Etichetta(Frame2, "Label_Bexa10", QRect(8, 92, 108, 17));
    txtTo = Casella(Frame2, "txtTo", QRect(120, 90, 504, 22));
    Label_Bexa11 = Etichetta(Frame2, "Label_Bexa11", QRect(8, 122, 108, 17));
    txtSubject = Casella(Frame2, "txtSubject", QRect(120, 120, 504, 22));
    Label_Bexa12 = Etichetta(Frame2, "Label_Bexa12", QRect(8, 152, 108, 17));
    txtMsg = new QPlainTextEdit(Frame2);
    txtMsg->setObjectName(QStringLiteral("txtMsg"));
    txtMsg->setGeometry(120, 150, 504, 174);
    txtMsg->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // Created with its closed height. The settings boxes lie below that height and are clipped
    // until ckConfigura_Click enlarges the frame.
    Frame1 = riquadro(this, "Frame1", QRect(8, 4, 636, kFrame1Chiuso));
    ckConfigura = Spunta(Frame1, "ckConfigura", QRect(6, 2, 18, 18));
    Label_Bexa0 = Etichetta(Frame1, "Label_Bexa0", QRect(26, 3, 300, 17));
    Label_Bexa2 = Etichetta(Frame1, "Label_Bexa2", QRect(16, 40, 150, 17));
    txtServer = Casella(Frame1, "txtServer", QRect(170, 38, 300, 22));
    Label_Bexa3 = Etichetta(Frame1, "Label_Bexa3", QRect(16, 74, 150, 17));
    txtUsername = Casella(Frame1, "txtUsername", QRect(170, 72, 300, 22));
    Label_Bexa4 = Etichetta(Frame1, "Label_Bexa4", QRect(16, 108, 150, 17));
    txtPassword = Casella(Frame1, "txtPassword", QRect(170, 106, 300, 22), 0, true);
    Label_Bexa5 = Etichetta(Frame1, "Label_Bexa5", QRect(16, 142, 150, 17));
    txtPort = Casella(Frame1, "txtPort", QRect(170, 140, 60, 22), kCaratteriPorta);
    // The pattern also accepts an empty box, so the user can clear the port before typing another;
    // cmdSend_Click refuses to send while it is empty.
    txtPort->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), txtPort));
    Label_Bexa6 = Etichetta(Frame1, "Label_Bexa6", QRect(16, 176, 150, 17));
    chkSSL = Spunta(Frame1, "chkSSL", QRect(170, 174, 22, 22));

    Label2 = Etichetta(this, "Label2", QRect(8, 380, 480, 26), QString(), Label_Bexa::E_Alignment::aCenter);
    Label2->setFont(Carattere(false, kPuntiStato));

    cmdSend = Pulsante(this, "cmdSend", QRect(504, 376, 140, 32));

    connect(ckConfigura, &QCheckBox::toggled, this, &frmMail::ckConfigura_Click);
    connect(chkSSL, &QCheckBox::toggled, this, &frmMail::chkSSL_Click);
    connect(cmdSend, &vkMultiButton::Click, this, &frmMail::cmdSend_Click);

    // Centres the window over the parent's top-level window. This comes after setFixedSize because
    // it uses the final size; without a parent the system places the window.
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());

    Form_Load();
}

void frmMail::Form_Load()
{
    txtServer->setText(impostazione("SERVER"));
    txtUsername->setText(impostazione("USERNAME"));
    txtPassword->setText(impostazione("PASSWORD"));
    // The SSL box is set before the port on purpose: ticking it runs chkSSL_Click, which would
    // turn a port 25 into 465. At this moment the port is not loaded yet, so a stored pair of SSL
    // and port 25 comes back as it was saved.
    chkSSL->setChecked(numeroIniziale(impostazione("SSL", "0")) != 0);
    // The stored text goes through numeroIniziale, so the box shows a plain number whatever was
    // saved; text without a leading number shows 0.
    txtPort->setText(QString::number(numeroIniziale(impostazione("PORT", "25"))));
    txtFromName->setText(impostazione("FROMNAME"));
    txtFromEmail->setText(impostazione("FROMMAIL"));
    SetLingua();
}

void frmMail::SetLingua()
{
    Riporta(u"Form_Load", u"frmMail", [&] {
        SetCaptionW(this, Traduci(QStringLiteral("INVIOMAIL")));
        // Pairs each label with its translation key, so a new label needs one more entry here and
        // no other code.
        const std::pair<Label_Bexa *, const char *> testi[] = {
            {Label_Bexa0, "CONFIGURAZIONE"}, {Label_Bexa1, "CORPOMAIL"},    {Label_Bexa2, "SERVER"},
            {Label_Bexa3, "MAIL_USERNAME"},  {Label_Bexa4, "MAIL_PASSWORD"}, {Label_Bexa5, "PORT"},
            {Label_Bexa6, "SSL"},            {Label_Bexa7, "FROMNAME"},      {Label_Bexa8, "FROMMAIL"},
            {Label_Bexa9, "ATTACHMENT"},     {Label_Bexa10, "TOMAIL"},       {Label_Bexa11, "SUBJECT"},
            {Label_Bexa12, "MESSAGE"},
        };
        for (const auto &[label, key] : testi)
            label->setText(Traduci(QLatin1String(key)));
        // The status line goes back to its starting text too, so a new call replaces the result of
        // an earlier send.
        stato(Traduci(QStringLiteral("STATUS")));
        cmdSend->setCaption(Traduci(QStringLiteral("INVIAMAIL")));
    });
}

void frmMail::setAllegato(const QString &path)
{
    txtAttach->setText(path);
}

void frmMail::stato(const QString &text)
{
    Label2->setText(text);
}

// Opening the panel only enlarges it; closing it saves the server settings. cmdSend_Click reads
// the boxes directly, so values typed while the panel is open are used for a send even before they
// are stored.
void frmMail::ckConfigura_Click()
{
    if (ckConfigura->isChecked()) {
        Frame1->resize(Frame1->width(), kFrame1Aperto);
        // Brings the panel above its sibling Frame2, which it now overlaps.
        Frame1->raise();
        return;
    }
    Frame1->resize(Frame1->width(), kFrame1Chiuso);
    salva("SERVER", TrimBlanks(txtServer->text()));
    salva("USERNAME", TrimBlanks(txtUsername->text()));
    salva("PASSWORD", TrimBlanks(txtPassword->text()));
    salva("PORT", TrimBlanks(txtPort->text()));
    // Stored as "1" or "0", which Form_Load reads back as a number, any value but zero meaning on.
    salva("SSL", chkSSL->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void frmMail::chkSSL_Click()
{
    // Only the standard port is replaced: 25 becomes 465, while a port such as 587 is taken as the
    // user's choice and kept. Unticking the box changes nothing.
    if (chkSSL->isChecked() && numeroIniziale(txtPort->text()) == kPortaStandard)
        txtPort->setText(QString::number(kPortaSsl));
}

void frmMail::cmdSend_Click()
{
    // One send at a time: SendMail runs an event loop while it waits, so this method could
    // otherwise be entered again before the first call has returned.
    if (m_inInvio)
        return;
    try {
        // The sender is stored before the fields are checked, so it is remembered even when the
        // send is refused for a missing field.
        salva("FROMNAME", TrimBlanks(txtFromName->text()));
        salva("FROMMAIL", TrimBlanks(txtFromEmail->text()));

        const QString body = TrimBlanks(txtMsg->toPlainText());
        // The attachment box is not in this list, so a message may go without one. Blanks alone
        // count as empty, and the first empty box stops the send.
        for (const QLineEdit *box : {txtServer, txtUsername, txtPassword, txtPort, txtFromName, txtFromEmail, txtTo,
                                     txtSubject}) {
            if (TrimBlanks(box->text()).isEmpty()) {
                stato(Traduci(QStringLiteral("ALLFIELDSMANDATORY")));
                return;
            }
        }
        // The message is tested separately because its editor is not a QLineEdit and cannot stand
        // in the list above.
        if (body.isEmpty()) {
            stato(Traduci(QStringLiteral("ALLFIELDSMANDATORY")));
            return;
        }

        // Both panels and the button are disabled during the transfer. The normal end and the
        // catch block must each enable them again, or the window would stay unusable.
        Frame1->setEnabled(false);
        Frame2->setEnabled(false);
        cmdSend->setEnabled(false);
        stato(Traduci(QStringLiteral("SENDING")));

        bool portaOk = false;
        // A port that does not convert to a number is passed on as 0.
        const int porta = TrimBlanks(txtPort->text()).toInt(&portaOk);
        // The sender is joined as name and address, for example Mario<mario@host>. SendMail
        // returns only when the transfer has ended, and its result text drives the status line.
        const QString esito =
            SendMail(TrimBlanks(txtTo->text()), TrimBlanks(txtSubject->text()),
                     TrimBlanks(txtFromName->text()) + QLatin1Char('<') + TrimBlanks(txtFromEmail->text())
                         + QLatin1Char('>'),
                     body, TrimBlanks(txtServer->text()), qint16(portaOk ? porta : 0), TrimBlanks(txtUsername->text()),
                     TrimBlanks(txtPassword->text()), TrimBlanks(txtAttach->text()), chkSSL->isChecked());

        Frame1->setEnabled(true);
        Frame2->setEnabled(true);
        cmdSend->setEnabled(true);
        // The text "ok" means success and is shown as the translated message; any other result is
        // an error text and is shown unchanged.
        stato(esito == QLatin1String("ok") ? Traduci(QStringLiteral("SENT")) : esito);
    } catch (const AppError &e) {
        Frame1->setEnabled(true);
        Frame2->setEnabled(true);
        cmdSend->setEnabled(true);
        ShowError(e, QLatin1String(kLuogoSend));
    }
}

// Gathers the arguments into the two structures InviaSmtp takes, runs it on a second thread and
// waits in a local event loop, so to the caller this is an ordinary blocking call.
QString frmMail::SendMail(const QString &sTo, const QString &sSubject, const QString &sFrom, const QString &sBody,
                          const QString &sSmtpServer, qint16 iSmtpPort, const QString &sSmtpUser,
                          const QString &sSmtpPword, const QString &sFilePath, bool bSmtpSSL)
{
    ImpostazioniSmtp s;
    s.server = sSmtpServer;
    s.port = iSmtpPort;
    s.user = sSmtpUser;
    s.password = sSmtpPword;
    s.ssl = bSmtpSSL;
    s.timeoutSeconds = kConnessioneSecondi;
    MessaggioMail m{sTo, sFrom, sSubject, sBody, sFilePath};

    // The transfer runs beside the event loop, so the program keeps painting
    // while the server answers; input stays shut out until it is done.
    m_inInvio = true;
    QString esito;
    QEventLoop attesa;
    // The thread works on this method's local variables by reference. That holds because the
    // method does not return before the thread has ended, and esito is read only after that.
    QThread *invio = QThread::create([&] { esito = InviaSmtp(s, m); });
    // Connected before the start, so the end of a very short transfer is not missed. The signal
    // comes from the other thread and is queued, so even a quit sent before exec is handled once
    // the loop runs.
    connect(invio, &QThread::finished, &attesa, &QEventLoop::quit);
    invio->start();
    // Mouse and keyboard events are held back, not thrown away; they are delivered after this loop
    // has ended.
    attesa.exec(QEventLoop::ExcludeUserInputEvents);
    // The finished signal is sent just before the thread really stops. Deleting a QThread that is
    // still running aborts the program, so wait comes first.
    invio->wait();
    delete invio;
    m_inInvio = false;
    return esito;
}

void frmMail::closeEvent(QCloseEvent *e)
{
    // Not in the middle of a send: the opener deletes the attachment once
    // the window has closed.
    if (m_inInvio) {
        // The request is dropped, not postponed: the user has to close the window again once
        // SendMail has cleared m_inInvio.
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}
