// The sales document window: one window per document, for every document
// type (receipts, invoices, delivery notes, credit notes, proformas,
// quotes). It collects the head, the party, the rows, the totals with the
// VAT summary, the number and the payment schedule of one document, keeps
// totals and schedule current after every change of rows, opens and deletes
// stored documents, and hands the document to issuing as plain values
// (Valori).
#pragma once

#include "documents/DocumentRules.h"
#include "documents/DocumentoValori.h"
#include "documents/RigheFattura.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

struct AppContext;
struct EsitoArchiviazione;

// Said when the server stops answering while a stored document is read.
inline constexpr const char *kLetturaInterrotta =
    "Il collegamento al database del negozio si è interrotto mentre il documento veniva letto: la finestra ne "
    "mostra solo una parte e non può confermarlo. Chiuderla e riaprire il documento quando il server è di nuovo "
    "raggiungibile.";
class Label_Bexa;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTextEdit;
class QTreeWidget;
class autoStyle;
class iGrid;
class vkMultiButton;

class frmFatturazione;
struct ProposteScadenza;
struct EsitoControlli;

// What the checks before an issue leave for the writes.
struct PreparazioneEmissione
{
    bool EmettiScontrino = false;   // a new receipt goes to the fiscal printer
    bool ApriNuovo = false;         // a new document window follows the issue
    bool GeneraFE = false;          // the electronic invoice may be made
    bool SostituisciFE = false;     // it replaces the document's earlier file
    Documento Valori;               // the window's values, as they were checked
};

class frmFatturazione : public QWidget, private ContestoRighe
{
    Q_OBJECT
public:
    // Builds the window and loads it (types, price lists, texts, grid);
    // NuovoDocumento or ApriDocumento go on from there.
    explicit frmFatturazione(AppContext &ctx, QWidget *parent = nullptr);
    ~frmFatturazione() override;

    // Clears the window for a new document of the selected type.
    void NuovoDocumento(bool Maximized);
    // Loads the stored document `id`; with `Stampa` prints it through its
    // type's template straight to the printer.
    void ApriDocumento(qint64 id, bool Stampa);
    void LoadLogo(const QString &LogoFileName);
    Q_INVOKABLE void SetLingua();

    // Recomputes the VAT summary, the three totals and the schedule from the
    // rows, and shows them.
    void Totalizza() override;
    void MostraScadenze();
    void MostraCliente(bool Visibile);
    // Copies the register row of a customer or supplier into the party fields.
    void ImpostaDatiCliente(qint64 id);

    // Chooses customer `id` in the name list when the document has none
    // yet: the list's own selection fills the customer fields.
    void AdottaCliente(qint64 id);
    // Puts `righe` in the grid, the last one current; the caller totals.
    void MostraRighe(const std::vector<RigaDocumento> &righe);

    // The row commands and the text row of the receipts dialog.
    void cmdAggiungiRiga_Click();
    void AggiungiRiga(const QString &Descrizione, const QString &Importo);

    // The whole document as it stands: head, rows (hidden ones included),
    // VAT summary, totals, schedule, the type's and causal's state and the
    // options. What issuing, printing and the electronic invoice read.
    Documento Valori() const;
    // The same with the rows already read from the grid.
    Documento Valori(std::vector<RigaDocumento> righe) const;
    // The type code of each entry of the type list, by position.
    const QStringList &CodiciTipoDoc() const { return m_codiciTipoDoc; }
    // The type code of the selected type, "" when none is selected.
    QString CodiceTipoSelezionato() const;
    qint64 IdDocumento() const;
    bool Modificato() const { return DatiModificati; }
    RigheFattura &Righe() { return *m_righe; }
    bool ListinoMostrato() const { return ListinoVisibile(); }   // the rows' prices may include VAT

    // The checks of an issue before anything is written, told to the user
    // with the cursor put back where the document wants mending: the rows,
    // the number, the customer (matched against the register when new), the
    // payment, the nation, the number control and the question about an
    // electronic invoice made before. False stops the issue.
    bool PreparaEmissione(PreparazioneEmissione &p);

    // Shows the window in its frame and brings it to the front.
    void Mostra();

    // True while code fills the window: a type change proposes no number and
    // the type-ahead lists do not drop down.
    bool LoadingData = false;

public slots:
    void cmdEmetti_Click();
    void cmdElimina_Click();
    void cmdEliminaRiga_Click();
    void cmdRigaOmaggio_Click();
    void cmdBrowseCli_Click();
    void cmdVerificaPiva_Click();
    void cmdCercaDest_Click();
    void cmdCodiceLotteria_Click();
    void cmdScadenze_Click();
    void cmdScadenzeSuNote_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // What the rows ask of the window.
    QString CodIvaCliente() const override { return m_stato.CodIvaCliente; }
    bool CausaleCarico() const override { return m_stato.CausaleCarico; }
    double ScontoDocumento() const override;
    bool ListinoVisibile() const override;
    int Listino() const override;
    QString TestoNazione() const override;
    void SegnaModificato() override { DatiModificati = true; }
    void AbilitaEliminaRiga(bool abilitato) override;
    QWidget *Finestra() const override { return const_cast<frmFatturazione *>(this); }

    void creaControlli();
    void collegaEventi();
    void Form_Load();
    void Form_Activate();
    void AfterResised(double &ScaleX, double &ScaleY);
    // Writes the company heading into the room it has.
    void adattaIntestazione();
    void statoCambiato(Qt::WindowStates stato);
    // Tells a refused check and puts the cursor in its field; true when passed.
    bool rifiuta(const EsitoControlli &esito);
    // Issues the document: checks, stores it in one unit of work, puts its
    // electronic invoice in place, sends its receipt, prints, reloads it and
    // closes the window.
    void emetti();

    void cbTipoDoc_Click();
    void cbCausale_Click();
    void cbTipoDocExt_Click();
    void cbRagSoc_Change();
    void cbRagSoc_Click();
    void cbRagSoc_LostFocus();
    void cbNazione_Change();
    void cbPagamento_Change();
    void txNumFat_LostFocus();
    void txLetterale_LostFocus();
    void ckApriNuovoDocumento_Click();
    void UniLabel_Click(int indice);

    void apriDocumento(qint64 id, bool stampa);
    void proponiNumero();
    void rinominaScadenze();
    QString testoScadenza() const;
    ProposteScadenza proposteScadenza() const;
    bool prezziIvati() const;
    void svuotaCliente();
    int indiceTipo(const QString &codice) const;
    qint64 idClienteScelto() const;

    AppContext &m_ctx;
    std::unique_ptr<RigheFattura> m_righe;

    // The window's state.
    QStringList m_codiciTipoDoc;
    std::vector<Causale> m_causali;     // the causal list's entries, by position
    StatoDocumento m_stato;
    TabellaScadenze Scadenze;
    TabellaRiepilogoIva RiepilogoIva;
    TotaliDocumento m_totali;
    bool DatiModificati = false;
    int m_statoFinestra = 0;            // window state seen at the last resize
    bool m_caricata = false;
    bool m_nazioneDigitata = false;
    bool m_ragSocDigitata = false;
    bool m_emissioneInCorso = false;    // an issue runs: the button and F10 start no second one
    // An issue whose commit lost its answer with the link to the server:
    // the next confirmation asks what became of it before issuing anything.
    std::unique_ptr<EsitoArchiviazione> m_archiviazioneIncerta;
    // The stored document was read only in part (the server stopped
    // answering): it is not issued until it is read again whole.
    bool m_letturaIncompleta = false;

    // Company heading and logo.
    Label_Bexa *lbAz_Nome = nullptr, *lbAz_Marchio = nullptr, *lbAz_Indirizzo = nullptr, *lbAz_CAP = nullptr,
               *lbAz_Citta = nullptr, *lbAz_Tel = nullptr, *lbAz_Fax = nullptr, *lbAz_CFPIVA = nullptr,
               *lbAz_MailSito = nullptr;
    QLabel *imgLogo = nullptr;
    std::vector<qreal> m_puntiAzienda;  // each heading line's design size
    double m_scalaCaratteri = 1;        // the fonts' scale of the last layout pass
    // The window's captions, by their design index.
    std::vector<Label_Bexa *> UniLabel;

    // Head.
    QComboBox *cbTipoDoc = nullptr;
    QLineEdit *txNumFat = nullptr;
    QLabel *lbBarra = nullptr;
    QLineEdit *txLetterale = nullptr;
    QDateEdit *dpDataFat = nullptr;
    QComboBox *cbCausale = nullptr;
    QComboBox *cbListino = nullptr;
    QLineEdit *txSconto = nullptr;
    QCheckBox *ckFatEle = nullptr;

    // Party.
    QFrame *frCliente = nullptr;
    QComboBox *cbRagSoc = nullptr;
    vkMultiButton *cmdBrowseCli = nullptr;
    QLineEdit *txRagSoc2 = nullptr;
    QLineEdit *txIndirizzo = nullptr;
    QLineEdit *txCap = nullptr;
    QLineEdit *txCitta = nullptr;
    QComboBox *cbProvincia = nullptr;
    QComboBox *cbNazione = nullptr;
    QLineEdit *txCodFisc = nullptr;
    QLineEdit *txPartIva = nullptr;
    vkMultiButton *cmdVerificaPiva = nullptr;
    QComboBox *cbPagamento = nullptr;

    // External document.
    QFrame *frDocExt = nullptr;
    QComboBox *cbTipoDocExt = nullptr;
    QLineEdit *txNumDocExt = nullptr;
    QDateEdit *dpDatDocExt = nullptr;

    // Destination and lottery.
    QPlainTextEdit *txDestinazione = nullptr;
    vkMultiButton *cmdCercaDest = nullptr;
    vkMultiButton *cmdCodiceLotteria = nullptr;

    // Rows.
    iGrid *iGridFat = nullptr;
    vkMultiButton *cmdAggiungiRiga = nullptr;
    vkMultiButton *cmdEliminaRiga = nullptr;
    vkMultiButton *cmdRigaOmaggio = nullptr;
    vkMultiButton *cmdImportaDDT = nullptr;
    vkMultiButton *cmdImportaScontrini = nullptr;
    vkMultiButton *cmdImportaRighe = nullptr;
    vkMultiButton *cmdImportaXls = nullptr;
    vkMultiButton *cmdEsportaXls = nullptr;

    // Notes and goods.
    QTextEdit *txNote = nullptr;
    QLineEdit *txColli = nullptr;
    QComboBox *cbAspetto = nullptr;
    QComboBox *cbTrasporto = nullptr;

    // Schedule.
    QFrame *frScadenze = nullptr;
    QTreeWidget *lvScadenze = nullptr;
    vkMultiButton *cmdScadenze = nullptr;
    vkMultiButton *cmdScadenzeSuNote = nullptr;

    // Totals.
    QLineEdit *txImponibile = nullptr;
    QLineEdit *txIVA = nullptr;
    QLineEdit *txTOTALE = nullptr;

    // Options and commands.
    QCheckBox *ckStampaLista = nullptr;
    QCheckBox *ckApriNuovoDocumento = nullptr;
    QCheckBox *ckNoScontrino = nullptr;
    vkMultiButton *cmdElimina = nullptr;
    vkMultiButton *cmdEmetti = nullptr;

    // Hidden state labels of a stored document.
    QLabel *lbID = nullptr;
    QLabel *lbNumDocOr = nullptr;
    QLabel *lbLetDocOr = nullptr;
    QLabel *lbDatDocOr = nullptr;
    QLabel *lbNomeFatEle = nullptr;

    autoStyle *m_autoStyle = nullptr;
};
