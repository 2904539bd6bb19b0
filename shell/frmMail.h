// The e-mail window: sends one message with one attached file over SMTP.
// The SMTP account and the sender are this user's settings (section
// SENDMAIL); the opener puts the attachment's path into txtAttach and shows
// the window modally.
#pragma once

#include <QDialog>
#include <QString>

class Label_Bexa;
class QCheckBox;
class QFrame;
class QLineEdit;
class QPlainTextEdit;
class vkMultiButton;

class frmMail : public QDialog
{
    Q_OBJECT

public:
    explicit frmMail(QWidget *parent = nullptr);

    void SetLingua();

    // The file to attach, shown in the locked attachment box.
    void setAllegato(const QString &path);

    // Hands the message to the server: "ok", or the description of the
    // failure. The window stays blocked for input meanwhile while the event
    // loop keeps turning.
    QString SendMail(const QString &sTo, const QString &sSubject, const QString &sFrom, const QString &sBody,
                     const QString &sSmtpServer, qint16 iSmtpPort, const QString &sSmtpUser,
                     const QString &sSmtpPword, const QString &sFilePath, bool bSmtpSSL);

    // True while a message is being sent.
    bool inInvio() const { return m_inInvio; }

public slots:
    void ckConfigura_Click();
    void chkSSL_Click();
    void cmdSend_Click();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    QFrame *Frame1 = nullptr;
    QFrame *Frame2 = nullptr;
    QCheckBox *ckConfigura = nullptr;
    QLineEdit *txtServer = nullptr;
    QLineEdit *txtUsername = nullptr;
    QLineEdit *txtPassword = nullptr;
    QLineEdit *txtPort = nullptr;
    QCheckBox *chkSSL = nullptr;
    QLineEdit *txtFromName = nullptr;
    QLineEdit *txtFromEmail = nullptr;
    QLineEdit *txtAttach = nullptr;
    QLineEdit *txtTo = nullptr;
    QLineEdit *txtSubject = nullptr;
    QPlainTextEdit *txtMsg = nullptr;
    Label_Bexa *Label2 = nullptr;
    vkMultiButton *cmdSend = nullptr;
    // The captions: (0) settings panel, (1) message panel, (2) to (6) the
    // settings, (7) to (12) the message fields.
    Label_Bexa *Label_Bexa0 = nullptr, *Label_Bexa1 = nullptr, *Label_Bexa2 = nullptr, *Label_Bexa3 = nullptr,
               *Label_Bexa4 = nullptr, *Label_Bexa5 = nullptr, *Label_Bexa6 = nullptr, *Label_Bexa7 = nullptr,
               *Label_Bexa8 = nullptr, *Label_Bexa9 = nullptr, *Label_Bexa10 = nullptr, *Label_Bexa11 = nullptr,
               *Label_Bexa12 = nullptr;

    void Form_Load();
    void stato(const QString &text);

    bool m_inInvio = false;
};
