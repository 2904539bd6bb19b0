// The login window: who works at this workstation. It checks a user name
// and password against UTENTI, lets a user change his own password, proposes
// the administrator while there is at most one user, and logs in without
// typing when the program folder's Quindaro.ini names a user.
//
// Shown modally by the start-up and by the change of user; the caller reads
// tag() afterwards: "OK" when a user logged in (ctx.UtenteCorrente names him),
// anything else when nobody did.
#pragma once

#include <QDialog>
#include <QString>

struct AppContext;
class Label_Bexa;
class QLineEdit;
class vkMultiButton;

class frmLogin : public QDialog
{
    Q_OBJECT

public:
    explicit frmLogin(AppContext &ctx, QWidget *parent = nullptr);

    QString tag() const { return m_tag; }
    // True when UTENTI holds at most one row.
    bool SoloAdmin();
    // True while the new-password boxes show.
    bool inCambioPassword() const;
    void SetLingua();

public slots:
    // Runs once each time the window is shown (queued by showEvent).
    void Form_Activate();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdCambiaPassword_Click();

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    // Key preview: Enter confirms whichever control has the focus, and the
    // user-name box refuses "\" and "/".
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void Form_Load();
    void confermaNormale();
    void confermaCambio();
    void modoCambio(bool on, int altezzaTwips);
    void passwordNonValida();
    bool credenzialiValide(bool *errore = nullptr);

    QLineEdit *txtUsername = nullptr;
    QLineEdit *txtPassword = nullptr;
    QLineEdit *txNuovaPassword0 = nullptr;
    QLineEdit *txNuovaPassword1 = nullptr;
    Label_Bexa *UniLabel0 = nullptr, *UniLabel1 = nullptr, *UniLabel2 = nullptr, *UniLabel3 = nullptr;
    vkMultiButton *cmdOK = nullptr;
    vkMultiButton *cmdCancel = nullptr;
    vkMultiButton *cmdCambiaPassword = nullptr;

    AppContext &m_ctx;
    QString m_tag;
    bool m_inConferma = false;
};
