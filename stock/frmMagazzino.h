// The warehouse window: the movements journal (the stock movements the
// documents caused, with load, unload and balance totals), the stock list
// with its values, and the physical inventory with its zeroing and
// registration. A child window of the main window, opened maximised; the
// stock-row editor opens from the stock list.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>

struct AppContext;
class FinestraPrincipale;
class Label_Bexa;
class CheckedDateEdit;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QTabBar;
class autoStyle;
class frmCercaArticoli;
class iGrid;
class vkMultiButton;

class frmMagazzino : public QWidget
{
    Q_OBJECT
public:
    explicit frmMagazzino(AppContext &ctx, QWidget *parent = nullptr);
    ~frmMagazzino() override;

    QSize sizeHint() const override;

    // Brings the open warehouse window of the frame to the front, or opens
    // one maximised: there is only ever one.
    static frmMagazzino *Mostra(AppContext &ctx, FinestraPrincipale &principale);

    // What the window hands to the outside: the grid print and export, the
    // save dialog of the exports ("" is a cancel) and the article search
    // (false when nothing was chosen). Tests put their own in place; an
    // empty function restores the real one.
    using Stampa = std::function<void(iGrid &griglia, const QString &titolo)>;
    using Esporta = std::function<void(iGrid &griglia, const QString &percorso)>;
    using SceltaFile = std::function<QString(QWidget *parent, const QString &titolo, const QString &nome)>;
    using RicercaArticolo = std::function<bool(QWidget *parent, QString &codice, QString &descrizione)>;
    static void SetStampa(Stampa f);
    static void SetEsporta(Esporta f);
    static void SetSceltaFile(SceltaFile f);
    static void SetRicercaArticolo(RicercaArticolo f);

public slots:
    void SetLingua();
    void AggiornaInventario();

    void TS_Click(int indice);
    void cmdEsci_Click();
    void ckDaInv_Click();
    void cmdBrowseArt_Click();
    void cmdAggiorna_Click();
    void cmdStampa_Click();
    void cmdEsporta_Click();

    void cmdBrowseArt2_Click();
    void cmdCerca_Click();
    void cmdStampaGiacenze_Click();
    void cmdEsportaMagazzino_Click();
    void cmdModificaMagazzino_Click();

    void cmdAdd_Click();
    void cmdOK_Click();
    void cmdDelete_Click();
    void cmdAzzeraInventario_Click();
    void cmdRegistraInventario_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void creaControlli();
    void creaMovimenti();
    void creaGiacenze();
    void creaInventario();
    void Form_Load();
    void riempiCausali();
    void riempiDocumenti();
    void aggiorna();
    void cerca();
    void aggiornaInventario();
    void stampa(iGrid *griglia, const QString &chiaveTitolo);
    void esporta(iGrid *griglia, const QString &nome, const QString &luogo);
    bool cercaArticolo(QString &codice, QString &descrizione);
    void cbCliFor_Change();
    void txCodArt_LostFocus(int indice);
    void txCodArt_DblClick(int indice);
    void iGridInv_CurCellChange(int riga, int colonna);
    void confermaRiga();
    void autoStyle_AfterResised();

    AppContext &m_ctx;

    QTabBar *TS = nullptr;
    QFrame *frMovimenti = nullptr, *frGiacenze = nullptr, *frInventario = nullptr;
    vkMultiButton *cmdEsci = nullptr;
    autoStyle *m_autoStyle = nullptr;
    std::array<Label_Bexa *, 21> Label_Bexa_{};
    std::array<QLineEdit *, 3> txCodArt{};

    // journal
    QDateEdit *dpDaData = nullptr, *dpAData = nullptr;
    QComboBox *cbTipoMov = nullptr, *cbCliFor = nullptr, *cbDocumento = nullptr;
    vkMultiButton *cmdBrowseArt = nullptr;
    QLineEdit *txDescrizione = nullptr, *txNumDoc = nullptr;
    CheckedDateEdit *dpDataDoc = nullptr;
    QCheckBox *ckDaInv = nullptr, *ckNonServizi = nullptr;
    QLabel *lbEscludiServizi = nullptr;
    vkMultiButton *cmdAggiorna = nullptr, *cmdStampa = nullptr, *cmdEsporta = nullptr;
    iGrid *iGridMov = nullptr;
    QLabel *lbTotCarQ = nullptr, *lbTotCarV = nullptr, *lbTotScaQ = nullptr, *lbTotScaV = nullptr,
           *lbTotQ = nullptr, *lbTotV = nullptr;

    // stock list
    vkMultiButton *cmdBrowseArt2 = nullptr;
    QLineEdit *txDesArt = nullptr, *txBarcode = nullptr;
    QComboBox *cbCatMer1 = nullptr, *cbCatMer2 = nullptr;
    QCheckBox *ckSoloMaggZero = nullptr;
    vkMultiButton *cmdCerca = nullptr, *cmdStampaGiacenze = nullptr, *cmdEsportaMagazzino = nullptr,
                  *cmdModificaMagazzino = nullptr;
    iGrid *iGridGia = nullptr;

    // inventory
    iGrid *iGridInv = nullptr;
    QFrame *picDatiInv = nullptr;
    QLabel *lbDesArt = nullptr;
    QLineEdit *txQuantita2 = nullptr;
    vkMultiButton *cmdAdd = nullptr, *cmdDelete = nullptr, *cmdOK = nullptr, *cmdAzzeraInventario = nullptr,
                  *cmdRegistraInventario = nullptr;
    QCheckBox *ckGiacenzeComeContate = nullptr;

    // The TD_ID of the last zeroing document while "da ultimo inventario"
    // is ticked.
    qint64 IdUltimoAzzeramento = 0;
    // The inventory row last loaded into the entry panel, 0 for none.
    int UltimaRigaInventario = 0;
    // Set while the window fills a box itself: its change handlers keep still.
    bool m_caricamento = false;
    bool m_cliForDigitato = false;
    // The lookup of a code box runs once per leave: Enter runs it and the
    // focus move that follows does not again.
    bool m_inRicerca = false;
    // The article search stays loaded between openings.
    QPointer<frmCercaArticoli> m_cercaArticoli;
};
