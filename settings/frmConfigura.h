// The company settings window: the company record and its e-invoicing data,
// the logo, the per-user document defaults and the table of VAT codes, with
// the ways to the users, import/export and fiscal-printer windows.
#pragma once

#include <QDialog>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>

struct AppContext;
class Label_Bexa;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class TitolareFacciata;
class iGrid;
struct iGridBeforeCommitEditArgs;
class vkMultiButton;

class frmConfigura : public QDialog
{
    Q_OBJECT

public:
    // `titolare` is the main window's side of the fiscal-printer facade,
    // which the printer set-up needs; without it that button is disabled.
    explicit frmConfigura(AppContext &ctx, TitolareFacciata *titolare = nullptr, QWidget *parent = nullptr);
    ~frmConfigura() override;

    void LoadLogo();
    void SetLingua();
    void FillAliquote();

    // The logo file chooser; tests put their own answer in place ("" is a
    // cancel). An empty function restores the real dialog.
    using SceltaFile = std::function<QString(QWidget *parent, const QString &title, const QString &filter)>;
    static void SetSceltaFileLogo(SceltaFile scelta);

    // Size of the logo picture in twips, as last fitted.
    QSizeF dimensioneLogo() const { return m_logoTwips; }
    // The VAT code of each item of the default-VAT lists.
    const QStringList &ElencoCodiciIva() const { return m_elencoCodiciIva; }
    int UltimaRigaIva() const { return m_ultimaRigaIva; }

public slots:
    void cmdConfermaAzienda_Click();
    void cmdConfermaDefault_Click();
    void cbNazione_Change();
    void cmdBrowseLogo_Click();
    void txLogoPath_KeyPress(int KeyAscii);
    void cmdUtenti_Click();
    void cmdImportExport_Click();
    void cmdConfiguraECR_Click();
    void cmdEsci_Click();
    void cmdNuovaIVA_Click();
    void cmdEliminaIva_Click();
    void iGridIva_BeforeCommitEdit(iGridBeforeCommitEditArgs &e);
    void iGridIva_AfterCommitEdit(int row, int col);
    void iGridIva_CurCellChange(int row, int col);

    // Leaving the window (the exit button, the close box, Escape) with
    // company data not confirmed asks whether to save them first.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Controls, under their design names (accents dropped from the names).
    Label_Bexa *UniLabel0 = nullptr, *UniLabel1 = nullptr, *UniLabel2 = nullptr, *UniLabel3 = nullptr,
               *UniLabel4 = nullptr, *UniLabel5 = nullptr, *UniLabel6 = nullptr, *UniLabel7 = nullptr,
               *UniLabel8 = nullptr, *UniLabel9 = nullptr, *UniLabel11 = nullptr, *UniLabel12 = nullptr,
               *UniLabel13 = nullptr, *UniLabel14 = nullptr, *UniLabel15 = nullptr, *UniLabel16 = nullptr,
               *UniLabel17 = nullptr, *UniLabel18 = nullptr, *UniLabel19 = nullptr, *UniLabel20 = nullptr,
               *UniLabel21 = nullptr, *UniLabel22 = nullptr, *UniLabel23 = nullptr, *UniLabel24 = nullptr,
               *UniLabel25 = nullptr, *UniLabel26 = nullptr, *UniLabel27 = nullptr, *UniLabel28 = nullptr,
               *UniLabel29 = nullptr, *UniLabel30 = nullptr, *UniLabel31 = nullptr, *UniLabel32 = nullptr,
               *UniLabel33 = nullptr, *UniLabel34 = nullptr;

    QLineEdit *txAz_Nome = nullptr;
    QLineEdit *txAz_Attivita = nullptr;
    QLineEdit *txAz_Indirizzo = nullptr;
    QLineEdit *txAz_CAP = nullptr;
    QLineEdit *txAz_Citta = nullptr;
    QLineEdit *txAz_Tel = nullptr;
    QLineEdit *txAz_Fax = nullptr;
    QLineEdit *txAz_MailSito = nullptr;
    QLineEdit *txAz_PIVA = nullptr;
    QLineEdit *txAz_CF = nullptr;

    QGroupBox *FrameFE = nullptr;
    QCheckBox *ckAttivaFE = nullptr;
    QComboBox *cbNazione = nullptr;
    QComboBox *cbRegimeFiscale = nullptr;
    QLineEdit *txCodDest = nullptr;
    QLineEdit *txPEC = nullptr;
    QLineEdit *txIndirizzoSede = nullptr;
    QLineEdit *txCapSede = nullptr;
    QLineEdit *txComuneSede = nullptr;
    QComboBox *cbProvinciaSede = nullptr;
    QComboBox *cbProvinciaRea = nullptr;
    QLineEdit *txNumeroRea = nullptr;
    QLineEdit *txCapitaleSociale = nullptr;
    QCheckBox *ckSocioUnico = nullptr;
    QCheckBox *ckLiquidazione = nullptr;

    vkMultiButton *cmdUtenti = nullptr;
    vkMultiButton *cmdConfermaAzienda = nullptr;

    iGrid *iGridIva = nullptr;
    vkMultiButton *cmdNuovaIVA = nullptr;
    vkMultiButton *cmdEliminaIva = nullptr;
    vkMultiButton *cmdConfiguraECR = nullptr;

    QFrame *shBack = nullptr;
    QLabel *imgLogo = nullptr;
    QLineEdit *txLogoPath = nullptr;
    vkMultiButton *cmdBrowseLogo = nullptr;
    QComboBox *cbPagamentoDef = nullptr;
    QComboBox *cbTrasportoDef = nullptr;
    QComboBox *cbAspettoDef = nullptr;
    QComboBox *cbIVADef = nullptr;
    QComboBox *cbDefaultIvaIntra = nullptr;
    QComboBox *cbDefaultIvaExtra = nullptr;
    QCheckBox *ckPrezziIvaInclusa = nullptr;
    QCheckBox *ckAvvisaGiacenze = nullptr;
    vkMultiButton *cmdImportExport = nullptr;
    vkMultiButton *cmdConfermaDefault = nullptr;
    vkMultiButton *cmdEsci = nullptr;

    void creaControlli();
    void collegaModifiche();
    void Form_Load();
    void caricaPannelli();
    void caricaGriglia();
    void riempiCodici(QComboBox *box, const class StringEnumCollection &tabella, const QString &scelto);
    bool confermaAzienda();     // true once the record is stored
    void confermaDefault();
    void abilitaAzienda();
    void abilitaDefault();
    bool rigaCompleta(int row) const;
    void aggiornaElimina(int row);
    void adattaColonneIva();
    void mostraAziendaSalvata();

    AppContext &m_ctx;
    TitolareFacciata *m_titolare = nullptr;
    QStringList m_elencoCodiciIva;
    int m_ultimaRigaIva = 0;
    QSizeF m_logoTwips;
    // Set by the user's typing in cbNazione, so that only typing opens its
    // list; a pick from the list or a text set by the window leaves it closed.
    bool m_nazioneDigitata = false;
    // The country list could not be read: said once, not at every key.
    bool m_paesiIlleggibili = false;
};
