// The fiscal-printer set-up window: whether a printer is connected, which
// model, on which serial port or (network models) at which address; the
// connection and cash-drawer tests; confirming stores the choice and applies
// it to the main window's facade.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

struct AppContext;
class Comm;
class Fiskora;
class Label_Bexa;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;
class vkMultiButton;

// The main window's side of the facade: it owns the facade it keeps in
// AppContext::reg and handles its Errore event. The set-up window hands it
// every facade it builds; the holder makes it the current one (connecting
// Errore) and releases the one it replaces.
class TitolareFacciata
{
public:
    virtual ~TitolareFacciata() = default;
    virtual void SostituisciFacciata(std::unique_ptr<Fiskora> nuova) = 0;
};

class frmConfiguraRDC : public QDialog
{
    Q_OBJECT

public:
    frmConfiguraRDC(AppContext &ctx, TitolareFacciata &titolare, QWidget *parent = nullptr);

    // "OK" after a confirmed and saved choice; "" otherwise (cancel, or the
    // window left another way).
    QString tag() const { return m_tag; }

    void SetLingua();

    // The serial ports offered: the device paths of the machine's serial
    // ports. The program asks the system's port list; tests put their own
    // list in place. An empty function restores the system's list.
    using ElencoPorte = std::function<QStringList()>;
    static void SetElencoPorte(ElencoPorte fonte);

    // Start-up: opens the configured serial port on `porta` and, while it
    // cannot be opened, shows this window so the user can fix the set-up.
    // Cancelling the window (or leaving it without confirming) ends the
    // retries: the program goes on without a fiscal printer for this run
    // (EcrConnesso cleared in memory, nothing saved). Nothing is tried when
    // no printer is connected, the model needs no serial port, or no port is
    // configured. True when the port is open at the end.
    static bool ApriPortaAllAvvio(AppContext &ctx, TitolareFacciata &titolare, Comm &porta,
                                  QWidget *parent = nullptr);

public slots:
    void ckConnesso_Click();
    void lstModelli_Click();
    void lstCom_Click();
    void cmdCtest_Click();
    void cmdAperturaCassetto_Click();
    void cmdConferma_Click();
    void cmdAnnulla_Click();

protected:
    void reject() override;

private:
    // The controls; the three UniLabel and two Label entries are numbered as in the window.
    QGroupBox *Frame1 = nullptr;
    QWidget *Picture = nullptr;
    QCheckBox *ckConnesso = nullptr;
    Label_Bexa *UniLabel0 = nullptr;   // MODELLOREGISTRATORE
    Label_Bexa *UniLabel1 = nullptr;   // REGISTRATORECONNESSO
    Label_Bexa *UniLabel2 = nullptr;   // PORTACOLLEGAMENTO
    QComboBox *lstModelli = nullptr;
    QComboBox *lstCom = nullptr;
    QWidget *picIP = nullptr;
    QLabel *Label0 = nullptr;      // "IP:"
    QLineEdit *txIP = nullptr;
    QLabel *Label1 = nullptr;      // "porta:"
    QLineEdit *txPorta = nullptr;
    vkMultiButton *cmdCtest = nullptr;
    vkMultiButton *cmdAperturaCassetto = nullptr;
    vkMultiButton *cmdAnnulla = nullptr;
    vkMultiButton *cmdConferma = nullptr;

    void Form_Load();
    // The start every command shares; false when the selection is incomplete.
    bool inizioComando(bool conferma);
    void abilitaFrame(bool abilitato);
    long modelloScelto() const;   // -1 when none
    int portaScelta() const;      // 0 when none
    // Builds a new facade for the chosen set-up and hands it to the main window.
    Fiskora &nuovaFacciata();
    void impostaFacciata(Fiskora &f);
    void prova(bool cassetto, QStringView procedura);
    class Occupata;

    AppContext &m_ctx;
    TitolareFacciata &m_titolare;
    QString m_tag;
    // A command is talking to the printer: the window takes no other (a
    // second would replace the facade the first is still inside).
    bool m_occupato = false;
};
