// The customer and supplier register: one CLIENTI row at a time, field by
// field, with the new-row, search, save and delete actions, the VAT-number
// check and the rules that tie nation, province, postcode, fiscal residence
// and recipient code together. A child window of the main window; the
// enabled save button is its only record of unsaved edits.
#pragma once

#include <QString>
#include <QWidget>
#include <memory>

struct AppContext;
struct SchedaCliente;
class Label_Bexa;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTextEdit;
class StampaElenchi;
class autoStyle;
class vkMultiButton;

class frmClienti : public QWidget
{
    Q_OBJECT
public:
    explicit frmClienti(AppContext &ctx, QWidget *parent = nullptr);
    ~frmClienti() override;

    // Loads the row of `id` into the window, dropping unsaved edits without
    // asking (the caller asks first).
    void CaricaCliente(qint64 id);
    Q_INVOKABLE void SetLingua();

    // Shows the window and brings it (and its frame in the main window) to
    // the front.
    void Mostra();

public slots:
    void cmdNuovoCliente_Click();
    void cmdCercaCliente_Click();
    void cmdStampa_Click();
    void cmdElimina_Click();
    void cmdSalva_Click();
    void cmdEsci_Click();
    void cmdVerificaPIVA_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void creaControlli();
    void collegaModifiche();
    void Form_Load();
    void riempiListe();
    void modificato();
    bool confermaPerdita();     // the unsaved-edits question; true to go on
    void caricaScheda(const SchedaCliente &s);
    SchedaCliente leggiScheda() const;
    void nuovoCliente();
    void salva();
    void elimina();
    void verificaPIVA();

    void cbNazione_Click();
    void cbNazione_Change();
    void cbResFisc_Click();
    void cbResFisc_Change();
    void txNote_Change();
    void txIdUni_LostFocus();
    void txPEC_LostFocus();
    void txSconto_LostFocus();
    // Tells a refusal of a focus rule after the focus has moved, then puts
    // the focus back into the box.
    void richiamaCasella(QWidget *casella, const QString &messaggio);

    AppContext &m_ctx;

    Label_Bexa *UniLabel0 = nullptr, *UniLabel1 = nullptr, *UniLabel2 = nullptr, *UniLabel3 = nullptr,
               *UniLabel4 = nullptr, *UniLabel5 = nullptr, *UniLabel6 = nullptr, *UniLabel7 = nullptr,
               *UniLabel8 = nullptr, *UniLabel9 = nullptr, *UniLabel10 = nullptr, *UniLabel11 = nullptr,
               *UniLabel12 = nullptr, *UniLabel13 = nullptr, *UniLabel14 = nullptr, *UniLabel15 = nullptr,
               *UniLabel16 = nullptr, *UniLabel17 = nullptr, *UniLabel18 = nullptr, *UniLabel19 = nullptr,
               *UniLabel20 = nullptr;
    QLineEdit *txRagSoc = nullptr;
    QLineEdit *txRagSoc2 = nullptr;
    QLabel *picLogo = nullptr;
    QLabel *lbID = nullptr;
    QLineEdit *txIndirizzo = nullptr;
    QLineEdit *txCap = nullptr;
    QLineEdit *txCitta = nullptr;
    QComboBox *cbProvincia = nullptr;
    QComboBox *cbNazione = nullptr;
    QLineEdit *txCodFisc = nullptr;
    QLineEdit *txPartIva = nullptr;
    vkMultiButton *cmdVerificaPIVA = nullptr;
    QLineEdit *txTel = nullptr;
    QLineEdit *txCell = nullptr;
    QLineEdit *txMail = nullptr;
    QLineEdit *txSite = nullptr;
    QComboBox *cbListino = nullptr;
    QComboBox *cbPagamento = nullptr;
    QComboBox *cbIVA = nullptr;
    QLineEdit *txSconto = nullptr;
    QCheckBox *ckIsCli = nullptr;
    QCheckBox *ckIsFor = nullptr;
    QCheckBox *ckAzienda = nullptr;
    QLineEdit *txPEC = nullptr;
    QLineEdit *txIdUni = nullptr;
    QComboBox *cbResFisc = nullptr;
    QCheckBox *ckFatEle = nullptr;
    QCheckBox *ckSplitPay = nullptr;
    QTextEdit *txNote = nullptr;
    autoStyle *m_autoStyle = nullptr;
    vkMultiButton *cmdNuovoCliente = nullptr;
    vkMultiButton *cmdCercaCliente = nullptr;
    vkMultiButton *cmdStampa = nullptr;
    vkMultiButton *cmdElimina = nullptr;
    vkMultiButton *cmdSalva = nullptr;
    vkMultiButton *cmdEsci = nullptr;

    // The customer list's report, kept from one print to the next.
    std::unique_ptr<StampaElenchi> m_elenchi;

    bool LoadingCliente = false;
    QString UltimoTestoNote;
    // Set by the user's own typing in the country boxes: only that opens
    // their type-ahead list.
    bool m_nazioneDigitata = false;
    bool m_residenzaDigitata = false;
    bool m_inVerifica = false;
};
