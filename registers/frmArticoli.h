// The article register: one article of ARTICOLI at a time, with its code,
// barcode, supplier, categories, descriptions, picture, unit, VAT code,
// service flag, cost and nine selling prices. A child window of the main
// window; saving, the automatic code and the delete are in ArticoliLogica.
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>

struct AppContext;
class FinestraPrincipale;
struct ArticoloSalvato;
struct ModuloArticolo;
class Label_Bexa;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class autoStyle;
class vkMultiButton;

class StampaElenchi;

class frmArticoli : public QWidget
{
    Q_OBJECT
public:
    explicit frmArticoli(AppContext &ctx, QWidget *parent = nullptr);
    ~frmArticoli() override;

    // The design size: what the main window opens the window at.
    QSize sizeHint() const override;

    // Brings the open article window of the frame to the front, or opens
    // one at its own size: there is only ever one.
    static frmArticoli *Mostra(AppContext &ctx, FinestraPrincipale &principale);

    // The picture chooser; tests put their own answer in place ("" is a
    // cancel). An empty function restores the real dialog.
    using SceltaFile = std::function<QString(QWidget *parent, const QString &title, const QString &filter)>;
    static void SetSceltaFileImmagine(SceltaFile scelta);

    // Shows the article of `codice`; "Articolo inesistente" leaves the
    // window as it was.
    void LoadArticolo(const QString &codice);
    // Fits the picture of the path in txImmagine into its frame. Throws when
    // the file exists but is no readable picture.
    void LoadImage();

public slots:
    void SetLingua();
    void cmdNuovo_Click();
    void cmdCercaArticolo_Click();
    void cmdImmagine_Click();
    void cmdSalva_Click();
    void cmdAutoCode_Click();
    void cmdElimina_Click();
    void cmdStampa_Click();
    void cmdEsci_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void creaControlli();
    void collegaModifiche();
    void Form_Load();
    // The new-article reset. After a save or a delete only the lists the
    // write may have changed are read again.
    void azzera(bool dopoScrittura);
    void caricaArticolo(const QString &codice);
    void salva();
    void autoCode();
    void elimina();
    void riempiIva();
    void scegliIva(const QString &codice, bool senzaMaiuscole);
    void abilitaSalva();
    void cbFornitore_Change();
    void cbFornitore_LostFocus();
    void focusChanged(QWidget *old, QWidget *now);
    void autoStyle_AfterResised();
    void riempiFornitori();
    std::optional<qint32> fornitoreScelto() const;
    ModuloArticolo modulo() const;
    void aggiornaListe(const ModuloArticolo &m, const ArticoloSalvato &s);

    Label_Bexa *UniLabel0 = nullptr, *UniLabel1 = nullptr, *UniLabel2 = nullptr, *UniLabel3 = nullptr,
               *UniLabel4 = nullptr, *UniLabel5 = nullptr, *UniLabel6 = nullptr, *UniLabel7 = nullptr,
               *UniLabel8 = nullptr, *UniLabel9 = nullptr, *UniLabel10 = nullptr, *UniLabel11 = nullptr,
               *UniLabel21 = nullptr, *UniLabel22 = nullptr, *UniLabel23 = nullptr, *UniLabel24 = nullptr;
    std::array<Label_Bexa *, 9> UniLabelPrezzo{};   // UniLabel12 … UniLabel20

    QLineEdit *txCodice = nullptr;
    vkMultiButton *cmdAutoCode = nullptr;
    QLineEdit *txBarcode = nullptr;
    QComboBox *cbUdM = nullptr;
    QComboBox *cbIVA = nullptr;
    QComboBox *cbFornitore = nullptr;
    QLineEdit *txCodArtFor = nullptr;
    QCheckBox *ckIsService = nullptr;
    QGroupBox *frFoto = nullptr;
    QLabel *imgPic = nullptr;
    QComboBox *cbCatMer1 = nullptr;
    QComboBox *cbCatMer2 = nullptr;
    QLineEdit *txDescrizione = nullptr;
    QPlainTextEdit *txDescrizioneEstesa = nullptr;
    QLineEdit *txImmagine = nullptr;
    vkMultiButton *cmdImmagine = nullptr;
    QLineEdit *txCosto = nullptr;
    std::array<QLineEdit *, 9> txPrezzo{};
    QLineEdit *txU_MOD = nullptr;
    QComboBox *cbListino = nullptr;
    vkMultiButton *cmdNuovo = nullptr;
    vkMultiButton *cmdCercaArticolo = nullptr;
    vkMultiButton *cmdStampa = nullptr;
    vkMultiButton *cmdElimina = nullptr;
    vkMultiButton *cmdSalva = nullptr;
    vkMultiButton *cmdEsci = nullptr;
    QLabel *picLogo = nullptr;
    autoStyle *m_autoStyle = nullptr;

    AppContext &m_ctx;
    // The price list's print, made at the first print.
    std::unique_ptr<StampaElenchi> m_elenchi;
    // True while LoadArticolo fills the controls: the supplier list is
    // refilled without being opened.
    bool LoadingArticolo = false;
    // While the window itself empties or fills the supplier box, it refills
    // the list once on its own instead of at every change of the text.
    bool m_fornitoreDaFinestra = false;
    // Set while the window changes the supplier text itself: the list is
    // refilled for it but stays closed.
    bool m_fornitoreSenzaLista = false;
    // The supplier list holds every supplier (its last fill was for "").
    bool m_fornitoriTutti = false;
    // The supplier of the loaded article and the text the load showed for
    // it: the box designates that supplier until its text is changed.
    int m_fornitoreCaricato = 0;
    QString m_testoFornitoreCaricato;
};
