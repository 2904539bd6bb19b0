// The users and rights window: lists the users, creates one, changes a
// user's password and administrator flag, grants and withdraws the rights the
// main window tests, and deletes users. The company settings open it modally.
//
// A stored password is never loaded back: the password boxes of a stored
// user start empty and the stored password stays unless something is typed
// into them.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

struct AppContext;
class Label_Bexa;
class QCheckBox;
class QLineEdit;
class QListWidget;
class vkMultiButton;

class frmUtenti : public QDialog
{
    Q_OBJECT

public:
    explicit frmUtenti(AppContext &ctx, QWidget *parent = nullptr);

    void SetLingua();
    // The rights the window offers, in their order.
    static QStringList DirittiOfferti();

public slots:
    void lsUtenti_Click();
    void cmdNuovo_Click();
    void cmdConf_Click();
    void cmdElimina_Click();
    void cmdFine_Click();
    // Any change a user makes enables Save.
    void Modificato();

private:
    QListWidget *lsUtenti = nullptr;
    QLineEdit *txUser = nullptr;
    QLineEdit *txPassword = nullptr;
    QLineEdit *txRipetiPassword = nullptr;
    QCheckBox *ckIsAdmin = nullptr;
    QListWidget *lsPermessi = nullptr;
    vkMultiButton *cmdNuovo = nullptr;
    vkMultiButton *cmdConf = nullptr;
    vkMultiButton *cmdElimina = nullptr;
    vkMultiButton *cmdFine = nullptr;
    Label_Bexa *Label_Bexa0 = nullptr, *Label_Bexa1 = nullptr, *Label_Bexa2 = nullptr, *Label_Bexa3 = nullptr,
               *Label_Bexa4 = nullptr;

    void Form_Load();
    void caricaUtente();
    void salva();
    void elimina();
    void nuovo();
    void caricaPermessi(const QString &user);
    void pulisciPassword();
    bool passwordModificata() const { return m_passwordModificata; }

    AppContext &m_ctx;
    // Set while the window itself fills the controls, so that only what a
    // user does counts as a change.
    bool m_caricamento = false;
    // Something was typed into a password box since the user was loaded.
    bool m_passwordModificata = false;
};
