// The warehouse window: its three panels, their lists and the inventory
// entry.
#include "stock/frmMagazzino.h"

#include "controls/forms/CheckedDateEdit.h"
#include "controls/forms/Forms.h"
#include "controls/layout/autoStyle.h"
#include "data/AppContext.h"
#include "data/Riporta.h"
#include "data/modAdoCommon.h"
#include "data/modCombo.h"
#include "data/modGlobal.h"
#include "data/modLingua.h"
#include "lists/frmPrintIGrid.h"
#include "lists/modEsportaExcel.h"
#include "platform/AppError.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"
#include "platform/iGrid.h"
#include "platform/iGridFormat.h"
#include "registers/frmCercaArticoli.h"
#include "shell/DialoghiFile.h"
#include "shell/FinestraPrincipale.h"
#include "shell/Sound.h"
#include "shell/UniStrings.h"
#include "stock/MagazzinoLogica.h"
#include "stock/frmModificaMagazzino.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QScopeGuard>
#include <QTimer>

namespace {

constexpr char16_t kFinestra[] = u"frmMagazzino";
// The design size in twips, 1440 to the inch: at 96 dots per inch, 1024 by 652 pixels. It is both
// the first size of the window and the reference autoStyle scales from, so the control positions
// below are to be read against it.
constexpr int kLarghezzaTwips = 15360;
constexpr int kAltezzaTwips = 9780;
constexpr qreal kPuntiGriglia = 8;
// Width of a check box that has no text of its own; its words are in lbEscludiServizi beside it.
// autoStyle_AfterResised puts this width back after scaling.
constexpr int kLarghezzaNonServizi = 195;
constexpr int kBeepHz = 500, kBeepMs = 300;
constexpr int kLunghezzaBarcode = 30;

// The values are the positions of the tabs: Form_Load adds them, and SetLingua names them, in this
// order.
enum Scheda { kMovimenti = 0, kGiacenze = 1, kInventario = 2 };
// The code boxes by their index.
enum CodiceBox { kBoxGiacenze = 0, kBoxMovimenti = 1, kBoxInventario = 2 };

namespace ColMov {
// The names of the result columns of QueryMovimenti, though not in the order of its SELECT: CLIFOR
// stands before the external document here. This is the order of the grid's columns.
const char *const kChiavi[] = {"RD_ID", "CAU_DESCRIZIONE", "TD_TIPO", "TD_NUMERO", "TD_DATDOC",
                               "RD_CODART", "RD_DESART", "QUAART", "VALORE", "CLIFOR",
                               "TD_TIPODOCEXT", "TD_NUMDOCEXT", "TD_DATDOCEXT", "RD_UTENTE", "CAM_SEGNO"};
// Translation keys, parallel to kChiavi: entry i heads column i, so the two arrays must grow
// together. The last is empty because CAM_SEGNO is hidden and SetLingua skips it.
const char *const kIntestazioni[] = {"ID", "CAUSALE", "TIPODOCUMENTO", "NUMERODOCUMENTO", "DATADOCUMENTO",
                                     "CODICE", "DESCRIZIONE", "QUANTITA", "VALORE", "CLIENTEFORNITORE",
                                     "TIPODOCUMENTOESTERNO", "NUMERODOCUMENTOESTERNO", "DATADOCUMENTOESTERNO",
                                     "UTENTE", ""};
const QString QUAART = QStringLiteral("QUAART"), VALORE = QStringLiteral("VALORE"),
              CAM_SEGNO = QStringLiteral("CAM_SEGNO"), RD_UTENTE = QStringLiteral("RD_UTENTE");
}

namespace ColGia {
const QString MG_CODICE = QStringLiteral("MG_CODICE"), AR_DESCRIZIONE = QStringLiteral("AR_DESCRIZIONE"),
              MG_QUANTI = QStringLiteral("MG_QUANTI"), VALOREM = QStringLiteral("VALOREM"),
              VALOREL = QStringLiteral("VALOREL"), MG_PR_ULT_CAR = QStringLiteral("MG_PR_ULT_CAR");
}

namespace ColInv {
const QString CODICE = QStringLiteral("CODICE"), DESCRIZIONE = QStringLiteral("DESCRIZIONE"),
              QUAMAG = QStringLiteral("QUAMAG"), QUACON = QStringLiteral("QUACON");
}

// A replacement for the print dialog, shared by all windows of the class. While it is empty,
// stampa opens the built-in dialog. The export, the choice of file and the article search below
// have a replacement of the same kind. Each is a static inside its function, so it exists from the
// first call whatever the order of start-up.
frmMagazzino::Stampa &stampaGriglia()
{
    static frmMagazzino::Stampa f;
    return f;
}
frmMagazzino::Esporta &esportaGriglia()
{
    static frmMagazzino::Esporta f;
    return f;
}
frmMagazzino::SceltaFile &sceltaFile()
{
    static frmMagazzino::SceltaFile f;
    return f;
}
frmMagazzino::RicercaArticolo &ricercaArticolo()
{
    static frmMagazzino::RicercaArticolo f;
    return f;
}

QLabel *totale(QWidget *parent, const char *nome, const QRect &geo)
{
    QLabel *l = Valore(parent, nome, geo, Carattere(), QString(), Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// A cell as a number: Null counts 0; numbers as they came from the
// database, text read the Italian way.
double numero(const QVariant &v)
{
    // Values that are already numbers skip the text reading, so 1.5 from the database is never
    // read as text, while the text "1,5" goes through ValNum.
    switch (v.typeId()) {
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Int: case QMetaType::LongLong:
        return v.toDouble();
    default:
        return v.isNull() || !v.isValid() ? 0.0 : ValNum(v);
    }
}

double valoreCella(const iGrid &g, int riga, int colonna) { return numero(g.CellValue(riga, colonna)); }

// Each cell is brought to Currency before it is added, so the totals are sums of amounts and not a
// sum of doubles converted at the end.
Currency denaroCella(const iGrid &g, int riga, int colonna)
{
    const QVariant v = g.CellValue(riga, colonna);
    return v.isNull() || !v.isValid() ? Currency() : Currency::fromDouble(numero(v));
}

} // namespace

// Passing an empty function brings the built-in behaviour back. The same goes for the three
// setters below.
void frmMagazzino::SetStampa(Stampa f) { stampaGriglia() = std::move(f); }
void frmMagazzino::SetEsporta(Esporta f) { esportaGriglia() = std::move(f); }
void frmMagazzino::SetSceltaFile(SceltaFile f) { sceltaFile() = std::move(f); }
void frmMagazzino::SetRicercaArticolo(RicercaArticolo f) { ricercaArticolo() = std::move(f); }

frmMagazzino *frmMagazzino::Mostra(AppContext &ctx, FinestraPrincipale &principale)
{
    return MostraUnica<frmMagazzino>(principale, Presentazione::Ingrandita, [&ctx] { return new frmMagazzino(ctx); });
}

// The controls are created first and filled afterwards by Form_Load, which uses them all.
// Form_Load runs inside Riporta, under its own name.
frmMagazzino::frmMagazzino(AppContext &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmMagazzino"));
    // Closing the window destroys it, so a pointer obtained from Mostra must not be used after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(Carattere());
    setWindowTitle(QStringLiteral("gestione magazzino"));
    resize(sizeHint());
    creaControlli();
    Riporta(u"Form_Load", kFinestra, [&] { Form_Load(); });
}

frmMagazzino::~frmMagazzino() = default;

QSize frmMagazzino::sizeHint() const { return QSize(Pixel(kLarghezzaTwips), Pixel(kAltezzaTwips)); }

void frmMagazzino::creaControlli()
{
    TS = new QTabBar(this);
    TS->setObjectName(QStringLiteral("TS"));
    TS->setGeometry(Twips(120, 90, 6000, 360));
    TS->setExpanding(false);
    cmdEsci = Pulsante(this, "cmdEsci", Twips(13800, 60, 1440, 435), QStringLiteral("esci"));

    // The three panels fill the same rectangle and one is shown at a time. The journal starts
    // visible, in line with the first tab that Form_Load selects; TS_Click swaps them later.
    frMovimenti = ::Pannello(this, "frMovimenti", Twips(120, 480, 15120, 9180), false);
    frGiacenze = ::Pannello(this, "frGiacenze", Twips(120, 480, 15120, 9180), false);
    frInventario = ::Pannello(this, "frInventario", Twips(120, 480, 15120, 9180), false);
    frGiacenze->hide();
    frInventario->hide();
    creaMovimenti();
    creaGiacenze();
    creaInventario();

    // Connected after the panels are complete, since TS_Click shows and hides them and reloads the
    // inventory grid.
    connect(TS, &QTabBar::currentChanged, this, &frmMagazzino::TS_Click);
    connect(cmdEsci, &vkMultiButton::Click, this, &frmMagazzino::cmdEsci_Click);

    m_autoStyle = new autoStyle(this);
    // The size is given in twips, like the constants above, and stands for a scale of 1.
    m_autoStyle->ReadProperties(PropertyBag{{QStringLiteral("getParentWidth"), kLarghezzaTwips},
                                            {QStringLiteral("getParentHeight"), kAltezzaTwips},
                                            {QStringLiteral("ResizeEnabled"), true}});
    // The scale factors of the signal are not needed: the handler restores fixed sizes.
    connect(m_autoStyle, &autoStyle::AfterResised, this, [this](double &, double &) { autoStyle_AfterResised(); });
}

void frmMagazzino::creaMovimenti()
{
    QFrame *p = frMovimenti;
    // A label gets its text from the entry of the same index in SetLingua, not from its place on
    // the panel. The order on screen differs: Label_Bexa_[5], the article, stands left of
    // Label_Bexa_[4], the description. Indexes 0 to 11 belong to this panel, 12 to 16 to the stock
    // list, 17 to 20 to the inventory.
    Label_Bexa_[0] = Etichetta(p, "Label_Bexa0", Twips(120, 60, 1500, 240));
    dpDaData = CasellaData(p, "dpDaData", Twips(120, 300, 1500, 315));
    Label_Bexa_[1] = Etichetta(p, "Label_Bexa1", Twips(1740, 60, 1500, 240));
    dpAData = CasellaData(p, "dpAData", Twips(1740, 300, 1500, 315));
    Label_Bexa_[2] = Etichetta(p, "Label_Bexa2", Twips(3360, 60, 3000, 240));
    cbTipoMov = Lista(p, "cbTipoMov", Twips(3360, 300, 3000, 315), false);
    Label_Bexa_[3] = Etichetta(p, "Label_Bexa3", Twips(6480, 60, 3600, 240));
    cbCliFor = Lista(p, "cbCliFor", Twips(6480, 300, 3600, 315), true);
    ckDaInv = Spunta(p, "ckDaInv", Twips(10260, 300, 2300, 315), QStringLiteral("da ultimo inventario"));
    ckNonServizi = Spunta(p, "ckNonServizi", Twips(12660, 300, kLarghezzaNonServizi, 315));
    lbEscludiServizi = Scritta(p, "lbEscludiServizi", Twips(12900, 300, 1800, 315), QStringLiteral("escludi servizi"));
    lbEscludiServizi->setBuddy(ckNonServizi);

    Label_Bexa_[5] = Etichetta(p, "Label_Bexa5", Twips(120, 720, 2000, 240));
    // The place in txCodArt decides what txCodArt_LostFocus does with the code, so each panel must
    // store its box under its own constant.
    txCodArt[kBoxMovimenti] = Casella(p, "txCodArt1", Twips(120, 960, 2000, 315), 30);
    cmdBrowseArt = Pulsante(p, "cmdBrowseArt", Twips(2160, 945, 420, 345), QStringLiteral("..."));
    Label_Bexa_[4] = Etichetta(p, "Label_Bexa4", Twips(2700, 720, 3660, 240));
    txDescrizione = Casella(p, "txDescrizione", Twips(2700, 960, 3660, 315), 100);
    Label_Bexa_[7] = Etichetta(p, "Label_Bexa7", Twips(6480, 720, 2640, 240));
    cbDocumento = Lista(p, "cbDocumento", Twips(6480, 960, 2640, 315), false);
    Label_Bexa_[6] = Etichetta(p, "Label_Bexa6", Twips(9240, 720, 1560, 240));
    txNumDoc = Casella(p, "txNumDoc", Twips(9240, 960, 1560, 315), 10);
    txNumDoc->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label_Bexa_[8] = Etichetta(p, "Label_Bexa8", Twips(10920, 720, 1900, 240));
    // Its value can be unset, which the journal takes as no filter on the document's day; the two
    // range dates above have a day at all times.
    dpDataDoc = new CheckedDateEdit(p);
    dpDataDoc->setObjectName(QStringLiteral("dpDataDoc"));
    dpDataDoc->setGeometry(Twips(10920, 960, 1900, 315));
    cmdAggiorna = Pulsante(p, "cmdAggiorna", Twips(13020, 840, 1980, 495));

    iGridMov = ::Griglia(p, "iGridMov", Twips(120, 1440, 14880, 5940));
    iGridMov->SetCellsEditable(false);
    iGridMov->SetRowMode(true);
    iGridMov->SetGridFontSize(kPuntiGriglia);

    // Three lines of totals: loads, unloads and balance. The arrays hold the addresses of the
    // members, so the loop can both create the labels and store them. With i = 1 it makes
    // Label_Bexa10, lbTotScaQ and lbTotScaV at height 7860.
    const int ys[] = {7500, 7860, 8220};
    QLabel **quantita[] = {&lbTotCarQ, &lbTotScaQ, &lbTotQ};
    QLabel **valori[] = {&lbTotCarV, &lbTotScaV, &lbTotV};
    const char *nomiQ[] = {"lbTotCarQ", "lbTotScaQ", "lbTotQ"};
    const char *nomiV[] = {"lbTotCarV", "lbTotScaV", "lbTotV"};
    for (int i = 0; i < 3; ++i) {
        // The temporary byte array lives until the end of the whole expression, so the pointer is
        // valid while Etichetta runs, but must not be kept after it.
        Label_Bexa_[size_t(9 + i)] = Etichetta(p, QByteArray("Label_Bexa" + QByteArray::number(9 + i)).constData(),
                                               Twips(120, ys[i] + 30, 2600, 240));
        *quantita[i] = totale(p, nomiQ[i], Twips(2760, ys[i], 1800, 315));
        Scritta(p, QByteArray("lbCancelletto" + QByteArray::number(i)).constData(), Twips(4600, ys[i], 240, 315),
                QStringLiteral("#"));
        *valori[i] = totale(p, nomiV[i], Twips(4920, ys[i], 2100, 315));
        Scritta(p, QByteArray("lbEuro" + QByteArray::number(i)).constData(), Twips(7060, ys[i], 240, 315),
                QStringLiteral("€"));
    }
    cmdStampa = Pulsante(p, "cmdStampa", Twips(10860, 7800, 2000, 495));
    cmdEsporta = Pulsante(p, "cmdEsporta", Twips(13000, 7800, 2000, 495));

    // `clicked` comes from the user; setting the tick from code would not emit it and so would not
    // look for the last zeroing.
    connect(ckDaInv, &QCheckBox::clicked, this, &frmMagazzino::ckDaInv_Click);
    // `textEdited` comes from typing alone, while `editTextChanged` also follows text set by code.
    // The flag set here lets cbCliFor_Change tell the two apart.
    connect(cbCliFor->lineEdit(), &QLineEdit::textEdited, this, [this] { m_cliForDigitato = true; });
    connect(cbCliFor, &QComboBox::editTextChanged, this, &frmMagazzino::cbCliFor_Change);
    connect(cmdBrowseArt, &vkMultiButton::Click, this, &frmMagazzino::cmdBrowseArt_Click);
    connect(cmdAggiorna, &vkMultiButton::Click, this, &frmMagazzino::cmdAggiorna_Click);
    connect(cmdStampa, &vkMultiButton::Click, this, &frmMagazzino::cmdStampa_Click);
    connect(cmdEsporta, &vkMultiButton::Click, this, &frmMagazzino::cmdEsporta_Click);
}

void frmMagazzino::creaGiacenze()
{
    QFrame *p = frGiacenze;
    Label_Bexa_[13] = Etichetta(p, "Label_Bexa13", Twips(120, 60, 2000, 240));
    // Index 0 although this is the second panel: the boxes are not numbered in the order of the
    // tabs.
    txCodArt[kBoxGiacenze] = Casella(p, "txCodArt0", Twips(120, 300, 2000, 315), 30);
    cmdBrowseArt2 = Pulsante(p, "cmdBrowseArt2", Twips(2160, 285, 420, 345), QStringLiteral("..."));
    Label_Bexa_[12] = Etichetta(p, "Label_Bexa12", Twips(2700, 60, 3660, 240));
    txDesArt = Casella(p, "txDesArt", Twips(2700, 300, 3660, 315), 100);
    Label_Bexa_[14] = Etichetta(p, "Label_Bexa14", Twips(6480, 60, 2200, 240));
    txBarcode = Casella(p, "txBarcode", Twips(6480, 300, 2200, 315), kLunghezzaBarcode);
    Label_Bexa_[15] = Etichetta(p, "Label_Bexa15", Twips(8800, 60, 2400, 240));
    cbCatMer1 = Lista(p, "cbCatMer1", Twips(8800, 300, 2400, 315), true);
    Label_Bexa_[16] = Etichetta(p, "Label_Bexa16", Twips(11320, 60, 2400, 240));
    cbCatMer2 = Lista(p, "cbCatMer2", Twips(11320, 300, 2400, 315), true);
    ckSoloMaggZero = Spunta(p, "ckSoloMaggZero", Twips(120, 780, 3600, 315),
                            QStringLiteral("solo prodotti con giacenza <>0"));
    // The same starting choice as FiltriGiacenze::soloNonZero; articles without stock appear once
    // the user takes the tick off.
    ckSoloMaggZero->setChecked(true);
    cmdCerca = Pulsante(p, "cmdCerca", Twips(13020, 720, 1980, 495));

    iGridGia = ::Griglia(p, "iGridGia", Twips(120, 1320, 14880, 6300));
    iGridGia->SetCellsEditable(false);
    iGridGia->SetRowMode(true);
    iGridGia->SetGridFontSize(kPuntiGriglia);

    cmdStampaGiacenze = Pulsante(p, "cmdStampaGiacenze", Twips(120, 7800, 2400, 495));
    cmdEsportaMagazzino = Pulsante(p, "cmdEsportaMagazzino", Twips(2640, 7800, 2000, 495));
    cmdModificaMagazzino = Pulsante(p, "cmdModificaMagazzino", Twips(12300, 7800, 2700, 495),
                                    QStringLiteral("modifica record magazzino"));

    connect(cmdBrowseArt2, &vkMultiButton::Click, this, &frmMagazzino::cmdBrowseArt2_Click);
    connect(cmdCerca, &vkMultiButton::Click, this, &frmMagazzino::cmdCerca_Click);
    connect(cmdStampaGiacenze, &vkMultiButton::Click, this, &frmMagazzino::cmdStampaGiacenze_Click);
    connect(cmdEsportaMagazzino, &vkMultiButton::Click, this, &frmMagazzino::cmdEsportaMagazzino_Click);
    connect(cmdModificaMagazzino, &vkMultiButton::Click, this, &frmMagazzino::cmdModificaMagazzino_Click);
}

void frmMagazzino::creaInventario()
{
    QFrame *p = frInventario;
    iGridInv = ::Griglia(p, "iGridInv", Twips(120, 120, 9000, 8100));
    iGridInv->SetCellsEditable(false);
    iGridInv->SetRowMode(true);
    iGridInv->SetGridFontSize(kPuntiGriglia);

    cmdAdd = Pulsante(p, "cmdAdd", Twips(9360, 120, 1900, 495));
    cmdDelete = Pulsante(p, "cmdDelete", Twips(11400, 120, 1900, 495));
    // A panel of its own, so that the entry fields can be hidden together. cmdOK belongs to the
    // outer panel and stays visible; enabling and disabling it tells whether there is something to
    // confirm.
    picDatiInv = ::Pannello(p, "picDatiInv", Twips(9360, 720, 5640, 2040), true);
    Label_Bexa_[17] = Etichetta(picDatiInv, "Label_Bexa17", Twips(120, 60, 2400, 240));
    txCodArt[kBoxInventario] = Casella(picDatiInv, "txCodArt2", Twips(120, 300, 2400, 315), 30);
    Label_Bexa_[18] = Etichetta(picDatiInv, "Label_Bexa18", Twips(120, 700, 5280, 240));
    lbDesArt = Valore(picDatiInv, "lbDesArt", Twips(120, 940, 5280, 315), Carattere());
    Label_Bexa_[19] = Etichetta(picDatiInv, "Label_Bexa19", Twips(120, 1340, 1800, 240));
    txQuantita2 = Casella(picDatiInv, "txQuantita2", Twips(120, 1580, 1800, 315), 20);
    txQuantita2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    picDatiInv->hide();
    cmdOK = Pulsante(p, "cmdOK", Twips(9360, 2880, 1900, 495));

    ckGiacenzeComeContate = Spunta(p, "ckGiacenzeComeContate", Twips(9360, 3720, 255, 315));
    Label_Bexa_[20] = Etichetta(p, "Label_Bexa20", Twips(9660, 3750, 5340, 480));
    cmdAzzeraInventario = Pulsante(p, "cmdAzzeraInventario", Twips(9360, 4380, 2900, 495));
    cmdRegistraInventario = Pulsante(p, "cmdRegistraInventario", Twips(9360, 5040, 2900, 495));

    connect(cmdAdd, &vkMultiButton::Click, this, &frmMagazzino::cmdAdd_Click);
    connect(cmdDelete, &vkMultiButton::Click, this, &frmMagazzino::cmdDelete_Click);
    connect(cmdOK, &vkMultiButton::Click, this, &frmMagazzino::cmdOK_Click);
    connect(cmdAzzeraInventario, &vkMultiButton::Click, this, &frmMagazzino::cmdAzzeraInventario_Click);
    connect(cmdRegistraInventario, &vkMultiButton::Click, this, &frmMagazzino::cmdRegistraInventario_Click);
    connect(iGridInv, &iGrid::CurCellChange, this, &frmMagazzino::iGridInv_CurCellChange);
    // Typing a quantity enables the confirmation. m_caricamento is true while code fills the box,
    // so loading or clearing an entry does not count as a change.
    connect(txQuantita2, &QLineEdit::textChanged, this, [this] {
        if (!m_caricamento)
            cmdOK->setEnabled(true);
    });

    // The filter gives these boxes what plain signals do not: the lookup when the focus leaves,
    // the Enter key, and the double click on the inventory code.
    for (QLineEdit *box : txCodArt)
        box->installEventFilter(this);
    txQuantita2->installEventFilter(this);
}

bool frmMagazzino::eventFilter(QObject *watched, QEvent *event)
{
    for (int i = 0; i < int(txCodArt.size()); ++i) {
        if (watched != txCodArt[size_t(i)])
            continue;
        // The lookup runs first and the event then goes on to the box below, which still has to
        // end its own editing.
        if (event->type() == QEvent::FocusOut) {
            txCodArt_LostFocus(i);
        } else if (event->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent *>(event)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                // Enter looks the code up without leaving the box. The key is consumed, so the box
                // does not handle it too.
                txCodArt_LostFocus(i);
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonDblClick && i == kBoxInventario) {
            // On the inventory box alone the double click opens the article search. The other two
            // keep the normal selection of a word.
            txCodArt_DblClick(i);
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    if (watched == txQuantita2) {
        if (event->type() == QEvent::FocusIn) {
            // Deferred to the next turn of the event loop: the mouse press that gives the focus
            // also places the cursor, and would undo a selection made now.
            QTimer::singleShot(0, txQuantita2, &QLineEdit::selectAll);
        } else if (event->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent *>(event)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                // Enter goes straight to the handler, whatever the state of the button;
                // confermaRiga checks the code for itself.
                cmdOK_Click();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmMagazzino::Form_Load()
{
    {
        // Adding the first tab and selecting one both emit currentChanged. Blocked, they do not
        // start TS_Click while the grids still have no columns.
        const QSignalBlocker b(TS);
        while (TS->count() > 0)
            TS->removeTab(0);
        TS->addTab(QStringLiteral("movimenti"));
        TS->addTab(QStringLiteral("giacenze"));
        TS->addTab(QStringLiteral("inventario"));
        TS->setCurrentIndex(kMovimenti);
    }
    FillCat1(m_ctx, cbCatMer1);
    FillCat2(m_ctx, cbCatMer2);
    {
        // Without the block, setting the text would run cbCliFor_Change and complete the list a
        // second time.
        const QSignalBlocker b(cbCliFor);
        cbCliFor->setEditText(QString());
        AutoCompleteCassa(m_ctx, cbCliFor, true);
    }

    for (size_t i = 0; i < std::size(ColMov::kChiavi); ++i) {
        const QString chiave = QLatin1String(ColMov::kChiavi[i]);
        // The last argument is false for CAM_SEGNO alone: the column is loaded but hidden, because
        // aggiorna needs the sign of each row to split loads from unloads.
        iGridMov->AddCol(chiave, QString(), iGridTextFlags::kHeaderLeft, -1, -1, chiave != ColMov::CAM_SEGNO);
    }
    iGridMov->SetColFormat(ColMov::QUAART, m_ctx.Formati.FormatoQuantita);
    iGridMov->SetColAlign(ColMov::QUAART, iGridTextFlags::kRight);
    iGridMov->SetColFormat(ColMov::VALORE, m_ctx.Formati.FormatoImponibili);
    iGridMov->SetColAlign(ColMov::VALORE, iGridTextFlags::kRight);
    // This header is set once here; SetLingua leaves the column out of its loop.
    iGridMov->SetColHeaderText(ColMov::RD_UTENTE, Traduci(QStringLiteral("UTENTE")));

    // The keys are the column names of QueryGiacenze. SetLingua heads these columns by position, 1
    // to 6, so a column inserted here moves the headers unless its list follows.
    iGridGia->AddCol(ColGia::MG_CODICE);
    iGridGia->AddCol(ColGia::AR_DESCRIZIONE);
    iGridGia->AddCol(ColGia::MG_QUANTI);
    iGridGia->AddCol(ColGia::VALOREM);
    iGridGia->AddCol(ColGia::VALOREL);
    iGridGia->AddCol(ColGia::MG_PR_ULT_CAR);
    iGridGia->SetColFormat(ColGia::MG_QUANTI, m_ctx.Formati.FormatoQuantita);
    iGridGia->SetColFormat(ColGia::VALOREM, m_ctx.Formati.FormatoImponibili);
    iGridGia->SetColFormat(ColGia::VALOREL, m_ctx.Formati.FormatoImponibili);
    iGridGia->SetColFormat(ColGia::MG_PR_ULT_CAR, m_ctx.Formati.FormatoValuta);
    for (const QString &c : {ColGia::MG_QUANTI, ColGia::VALOREM, ColGia::VALOREL, ColGia::MG_PR_ULT_CAR})
        iGridGia->SetColAlign(c, iGridTextFlags::kRight);

    riempiCausali();
    riempiDocumenti();

    const QDate oggi = appClock().now().date();
    // Both ends are included, so the first proposal covers eight days: on the 15th, from the 8th
    // to the 15th.
    dpDaData->setDate(oggi.addDays(-7));
    dpAData->setDate(oggi);
    // The control first receives a day and is then unset, so the filter starts switched off.
    dpDataDoc->setValue(oggi);
    dpDataDoc->clear();

    // Order counts here as well: SetLingua addresses the book quantity as column 3 and the counted
    // one as column 4.
    iGridInv->AddCol(ColInv::CODICE, QStringLiteral("codice"));
    iGridInv->AddCol(ColInv::DESCRIZIONE, QStringLiteral("descrizione"));
    iGridInv->AddCol(ColInv::QUAMAG, QStringLiteral("q.ris."));
    iGridInv->AddCol(ColInv::QUACON, QStringLiteral("q.con."));
    for (const QString &c : {ColInv::QUAMAG, ColInv::QUACON}) {
        iGridInv->SetColFormat(c, m_ctx.Formati.FormatoQuantita);
        iGridInv->SetColAlign(c, iGridTextFlags::kRight);
    }

    // These show until the first search, which replaces them with formatted totals.
    lbTotCarQ->setText(QStringLiteral("0"));
    lbTotScaQ->setText(QStringLiteral("0"));
    lbTotQ->setText(QStringLiteral("0"));
    lbTotCarV->setText(QStringLiteral("0,00"));
    lbTotScaV->setText(QStringLiteral("0,00"));
    lbTotV->setText(QStringLiteral("0,00"));
    // Nothing is picked yet, so there is no entry to confirm and no count to delete.
    cmdOK->setEnabled(false);
    cmdDelete->setEnabled(false);

    // Last, because it names tabs and columns that must already exist, and fits the columns of the
    // empty grids to their headers.
    SetLingua();
}

void frmMagazzino::riempiCausali()
{
    cbTipoMov->clear();
    Recordset rs;
    if (ApriRecordset(m_ctx, rs, QStringLiteral("SELECT CAU_ID, CAU_DESCRIZIONE FROM CAUSALI ORDER BY CAU_DESCRIZIONE"))) {
        for (; !rs.Eof(); rs.MoveNext())
            cbTipoMov->addItem(NullStr(rs.Value(QStringLiteral("CAU_DESCRIZIONE"))), rs.Long(QStringLiteral("CAU_ID")));
    }
    // Inserted after the reading and outside its test, so the entry for all causali is at index 0
    // even when the query fails. aggiorna takes index 0 as no filter and otherwise uses the text
    // of the item, since TD_CAUSALE holds the description.
    cbTipoMov->insertItem(0, QStringLiteral(" - tutte le causali -"), 0);
    cbTipoMov->setCurrentIndex(0);
}

void frmMagazzino::riempiDocumenti()
{
    cbDocumento->clear();
    // Only the document types some causale serves can move stock.
    Recordset rs;
    // CAU_DOC is searched as a set of codes in one text: with "DF" there, the types D and F
    // qualify, in capitals or not. Blank codes are excluded because INSTR finds an empty text in
    // any other, and they would pass for every causale.
    if (ApriRecordset(m_ctx, rs,
                      QStringLiteral("SELECT DOC_CODICE, DOC_DESCRIZIONE FROM DOCUMENTI WHERE EXISTS (SELECT 1 FROM CAUSALI "
                                     "WHERE INSTR(UPPER(CAU_DOC), UPPER(DOC_CODICE))>0) AND TRIM(COALESCE(DOC_CODICE, ''))<>'' "
                                     "ORDER BY DOC_DESCRIZIONE"))) {
        // The item shows the description and carries the first character of the code, which the
        // journal compares with TD_TIPO.
        for (; !rs.Eof(); rs.MoveNext())
            cbDocumento->addItem(NullStr(rs.Value(QStringLiteral("DOC_DESCRIZIONE"))).toUpper(),
                                 rs.Str(QStringLiteral("DOC_CODICE")).left(1));
    }
    cbDocumento->insertItem(0, QStringLiteral(" - tutti i documenti - "), QString());
    cbDocumento->setCurrentIndex(0);
}

void frmMagazzino::SetLingua()
{
    Riporta(u"SetLingua", kFinestra, [&] {
        const char *schede[] = {"MOVIMENTI", "GIACENZE", "INVENTARIO"};
        for (int i = 0; i < 3 && i < TS->count(); ++i)
            TS->setTabText(i, Traduci(QLatin1String(schede[i])));
        // One key for each label, by index: entry 4 heads Label_Bexa_[4]. The loop runs over
        // Label_Bexa_, so a label added there needs its key here, or the read goes past the end.
        const char *etichette[] = {"DADATA", "ADATA", "CAUSALE", "CLIENTEFORNITORE", "DESCRIZIONE", "ARTICOLO",
                                   "NUMERODOCUMENTO", "TIPODOCUMENTO", "DATADOCUMENTO", "TOTALECARICHI",
                                   "TOTALESCARICHI", "SOMMACARICHISCARICHI", "DESCRIZIONE", "ARTICOLO", "BARCODE",
                                   "CATEGORIAMERCEOLOGICA1", "CATEGORIAMERCEOLOGICA2", "CODICE", "DESCRIZIONE",
                                   "QUANTITA", "ESISTENTECOMECONTATA"};
        for (size_t i = 0; i < Label_Bexa_.size(); ++i)
            Label_Bexa_[i]->setText(Traduci(QLatin1String(etichette[i])));
        cmdAggiorna->setCaption(Traduci(QStringLiteral("AVVIARICERCA")));
        cmdCerca->setCaption(Traduci(QStringLiteral("AVVIARICERCA")));
        cmdStampa->setCaption(Traduci(QStringLiteral("STAMPADATI")));
        cmdEsporta->setCaption(Traduci(QStringLiteral("ESPORTADATI")));
        cmdEsportaMagazzino->setCaption(Traduci(QStringLiteral("ESPORTADATI")));
        cmdEsci->setCaption(Traduci(QStringLiteral("ESCI")));
        cmdStampaGiacenze->setCaption(Traduci(QStringLiteral("STAMPAGIACENZE")));
        for (size_t i = 0; i < std::size(ColMov::kChiavi); ++i) {
            const QString chiave = QLatin1String(ColMov::kChiavi[i]);
            // The user column got its header in Form_Load, and the sign column is hidden.
            if (chiave == ColMov::RD_UTENTE || chiave == ColMov::CAM_SEGNO)
                continue;
            iGridMov->SetColHeaderText(chiave, Traduci(QLatin1String(ColMov::kIntestazioni[i])));
        }
        // Columns are counted from 1, in the order in which Form_Load added them.
        iGridInv->SetColHeaderText(1, Traduci(QStringLiteral("CODICE")));
        iGridInv->SetColHeaderText(2, Traduci(QStringLiteral("DESCRIZIONE")));
        iGridInv->SetColHeaderText(4, Traduci(QStringLiteral("QUANTITACONTATA")));
        iGridInv->SetColHeaderText(3, Traduci(QStringLiteral("QUANTITARISULTANTE")));
        // One key for each column of the stock list, in the order of the AddCol calls in
        // Form_Load; entry 0 heads column 1.
        const char *giacenze[] = {"CODICE", "DESCRIZIONE", "QUANTITA", "VALOREMEDIO", "VALORELISTINO", "COSTOULTIMO"};
        for (int i = 0; i < 6; ++i)
            iGridGia->SetColHeaderText(i + 1, Traduci(QLatin1String(giacenze[i])));
        // An empty list shows its headers whole; a filled one fits them with
        // its cells when it is filled.
        for (iGrid *g : {iGridMov, iGridGia, iGridInv})
            if (g->RowCount() == 0)
                for (int c = 1; c <= g->ColCount(); ++c)
                    if (g->ColVisible(c))
                        g->AutoFitCol(c);
        cmdAdd->setCaption(Traduci(QStringLiteral("AGGIUNGI")));
        cmdDelete->setCaption(Traduci(QStringLiteral("ELIMINA")));
        cmdOK->setCaption(Traduci(QStringLiteral("CONFERMADATI")));
        cmdAzzeraInventario->setCaption(Traduci(QStringLiteral("AZZERAINVENTARIO")));
        cmdRegistraInventario->setCaption(Traduci(QStringLiteral("REGISTRAINVENTARIO")));
    });
}

void frmMagazzino::autoStyle_AfterResised()
{
    // Scaling changes the fonts and widths with the window. The grids go back to their fixed 8
    // points so that a larger window shows more rows and not larger ones; the tick box gets its
    // width back and keeps the scaled height.
    for (iGrid *g : {iGridMov, iGridGia, iGridInv})
        g->SetGridFontSize(kPuntiGriglia);
    ckNonServizi->resize(Pixel(kLarghezzaNonServizi), ckNonServizi->height());
}

void frmMagazzino::TS_Click(int indice)
{
    // QTabBar reports -1 when it has no current tab; without this test all three panels would be
    // hidden.
    if (indice < kMovimenti || indice > kInventario)
        return;
    frMovimenti->setVisible(indice == kMovimenti);
    frGiacenze->setVisible(indice == kGiacenze);
    frInventario->setVisible(indice == kInventario);
    // The inventory is read again each time its tab is opened, so it shows stock moved in the
    // meantime. The other two lists keep their last result until the user searches again.
    if (indice == kInventario) {
        UltimaRigaInventario = 0;
        AggiornaInventario();
    }
}

void frmMagazzino::cmdEsci_Click()
{
    // Inside the main window the form sits in an MDI frame, and that frame is what has to close;
    // closing the form alone would leave it behind empty. Shown by itself, the form closes
    // directly.
    if (auto *sotto = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sotto->close();
    else
        close();
}

// --- journal -------------------------------------------------------------------

void frmMagazzino::ckDaInv_Click()
{
    if (!ckDaInv->isChecked()) {
        IdUltimoAzzeramento = 0;
        return;
    }
    Recordset rs;
    // The highest TD_ID of the zeroing causale is taken as the last registration.
    if (!ApriRecordset(m_ctx, rs, QStringLiteral("SELECT MAX(TD_ID) AS ULTIMO FROM TESDOC WHERE TD_CAUSALE=?"),
                       {QString::fromLatin1(kCausaleAzzeramento)}))
        return;
    IdUltimoAzzeramento = rs.Eof() ? 0 : rs.Long(QStringLiteral("ULTIMO"));
    rs.close();
    if (!ApriRecordset(m_ctx, rs, QStringLiteral("SELECT TD_DATDOC FROM TESDOC WHERE TD_ID=?"), {IdUltimoAzzeramento}))
        return;
    // The start date moves to the day of the zeroing, so the range reaches back to it. The date
    // alone would also let in the documents of that day booked earlier; the id kept in
    // IdUltimoAzzeramento leaves those out.
    if (!rs.Eof()) {
        const QDateTime d = rs.Date(QStringLiteral("TD_DATDOC"));
        if (d.isValid())
            dpDaData->setDate(d.date());
    }
}

void frmMagazzino::cbCliFor_Change()
{
    // Read and cleared in one step, so a typed change is counted once and a later change made by
    // code is not taken for typing.
    const bool digitato = std::exchange(m_cliForDigitato, false);
    if (m_caricamento)
        return;
    // The last argument is false when the user typed in a visible window, and true in the other
    // cases, as in the first filling by Form_Load.
    AutoCompleteCassa(m_ctx, cbCliFor, !digitato || !isVisible());
}

bool frmMagazzino::cercaArticolo(QString &codice, QString &descrizione)
{
    // A replacement set with SetRicercaArticolo answers in place of the dialog, with the same
    // contract: false means that nothing was chosen, and the callers then leave their boxes alone.
    if (ricercaArticolo())
        return ricercaArticolo()(this, codice, descrizione);
    frmCercaArticoli &dlg = frmCercaArticoli::Caricata(m_cercaArticoli, m_ctx, this);
    dlg.exec();
    // The dialog leaves its tag empty when it was closed without a choice. The two texts are read
    // from its current row after exec has returned.
    if (dlg.tag().isEmpty())
        return false;
    codice = dlg.CellaCorrente(QStringLiteral("RD_CODART"));
    descrizione = dlg.CellaCorrente(QStringLiteral("RD_DESART"));
    return true;
}

void frmMagazzino::cmdBrowseArt_Click()
{
    Riporta(u"cmdBrowseArt_Click", kFinestra, [&] {
        QString codice, descrizione;
        if (!cercaArticolo(codice, descrizione))
            return;
        // setText also clears the modified mark of the box, so leaving it later is not taken for
        // an edit by the user.
        txCodArt[kBoxMovimenti]->setText(codice);
        txDescrizione->setText(descrizione);
    });
}

void frmMagazzino::cmdAggiorna_Click()
{
    Riporta(u"cmdAggiorna_Click", kFinestra, [&] { aggiorna(); });
}

void frmMagazzino::aggiorna()
{
    // Collects the controls into the filters, runs the statement, fills the grid and then totals
    // what the grid holds. Filters left unset here add no condition.
    FiltriMovimenti f;
    f.daData = dpDaData->date();
    f.aData = dpAData->date();
    f.nonServizi = ckNonServizi->isChecked();
    // With no zeroing found the id stays 0 and the condition becomes TD_ID>0.
    if (ckDaInv->isChecked())
        f.dopoDocumento = IdUltimoAzzeramento;
    // Index 0 is the entry for all causali, and -1 means no selection; neither filters.
    if (cbTipoMov->currentIndex() > 0)
        f.causale = cbTipoMov->currentText();
    // The type-ahead selects the one name that matches, or none.
    if (cbCliFor->currentIndex() >= 0)
        f.cliente = cbCliFor->currentData().toLongLong();
    f.codice = txCodArt[kBoxMovimenti]->text();
    f.descrizione = txDescrizione->text();
    if (cbDocumento->currentIndex() > 0)
        f.tipoDocumento = cbDocumento->currentData().toString();
    f.numeroDocumento = txNumDoc->text();
    f.dataDocumento = dpDataDoc->value();

    const Interrogazione q = QueryMovimenti(f);
    MouseBusy();
    // Restores the pointer on every way out, the failed query and exceptions included.
    const auto fine = qScopeGuard([] { MouseNormal(); });
    Recordset rs;
    if (!ApriRecordset(m_ctx, rs, q.sql, q.parametri))
        return;
    // The grid is filled and fitted as one update, to avoid redrawing it for each row and column.
    iGridMov->BeginUpdate();
    iGridMov->FillFromRecordset(rs);
    rs.close();
    for (int c = 1; c <= iGridMov->ColCount(); ++c)
        if (iGridMov->ColVisible(c))
            iGridMov->AutoFitCol(c);
    iGridMov->EndUpdate();

    // The totals are made from the cells just loaded, not by a second query, so they match the
    // rows on screen even if someone books a document meanwhile.
    TotaliMovimenti t;
    const int segno = iGridMov->ColIndex(ColMov::CAM_SEGNO), quantita = iGridMov->ColIndex(ColMov::QUAART),
              valore = iGridMov->ColIndex(ColMov::VALORE);
    // Rows are counted from 1. Each carries its own sign, so one document row under two stock
    // rules enters the totals once for each rule.
    for (int r = 1, righe = iGridMov->RowCount(); r <= righe; ++r)
        t.aggiungi(qint64(valoreCella(*iGridMov, r, segno)), valoreCella(*iGridMov, r, quantita),
                   denaroCella(*iGridMov, r, valore));
    const QString &fq = m_ctx.Formati.FormatoQuantita;
    const QString &fv = m_ctx.Formati.FormatoImponibili;
    lbTotCarQ->setText(iGridFormat::Format(t.caricoQ, fq));
    lbTotScaQ->setText(iGridFormat::Format(t.scaricoQ, fq));
    lbTotQ->setText(iGridFormat::Format(t.saldoQ(), fq));
    // Amounts are wrapped so that they reach the formatter as Currency; the quantities above are
    // plain doubles.
    lbTotCarV->setText(iGridFormat::Format(QVariant::fromValue(t.caricoV), fv));
    lbTotScaV->setText(iGridFormat::Format(QVariant::fromValue(t.scaricoV), fv));
    lbTotV->setText(iGridFormat::Format(QVariant::fromValue(t.saldoV()), fv));
}

void frmMagazzino::stampa(iGrid *griglia, const QString &chiaveTitolo)
{
    // Without rows the user hears a beep and no dialog opens.
    if (griglia->RowCount() == 0) {
        Beep(kBeepHz, kBeepMs);
        return;
    }
    const QString titolo = Traduci(chiaveTitolo);
    if (stampaGriglia())
        stampaGriglia()(*griglia, titolo);
    else
        frmPrintIGrid::ShowPrint(m_ctx, *griglia, titolo, false, this);
}

void frmMagazzino::esporta(iGrid *griglia, const QString &nome, const QString &luogo)
{
    if (griglia->RowCount() == 0) {
        Beep(kBeepHz, kBeepMs);
        return;
    }
    const QString titolo = Traduci(QStringLiteral("ESPORTADATI"));
    QString percorso;
    // Either way an empty path stands for a cancelled choice, and the method ends there.
    if (sceltaFile()) {
        percorso = sceltaFile()(this, titolo, nome);
    } else {
        QFileDialog dlg(this, titolo, nome, FiltroDialogo(QStringLiteral("File di Excel (*.xls)|*.xls")));
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setDefaultSuffix(QStringLiteral("xls"));
        // Without this option the dialog would ask about an existing file, and the program's own
        // translated question below would ask again.
        dlg.setOption(QFileDialog::DontConfirmOverwrite);
        dlg.selectFile(nome);
        if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
            percorso = dlg.selectedFiles().first();
    }
    if (percorso.isEmpty())
        return;
    // The choice of the file stays outside: what is reported under `luogo` is the work on the file
    // itself.
    RiportaIn(luogo, [&] {
        if (QFileInfo::exists(percorso)) {
            if (MsgBoxW(Traduci(QStringLiteral("FILEGIAESISTENTESOVRASCRIVO")), MsgBoxStyle::kConfirm,
                        QApplication::applicationName(), QString(), this)
                != MsgBoxAnswer::kYes)
                return;
            // The old file is removed before the export begins. One that cannot be removed, for
            // instance because another program holds it open, ends the export here through the
            // exception, which RiportaIn receives.
            if (!QFile::remove(percorso))
                throw AppError(Errori::kAccessoFile);
        }
        if (esportaGriglia())
            esportaGriglia()(*griglia, percorso);
        else
            EsportaExcel(m_ctx, *griglia, percorso);
    });
}

void frmMagazzino::cmdStampa_Click()
{
    Riporta(u"cmdStampa_Click", kFinestra, [&] { stampa(iGridMov, QStringLiteral("MOVIMENTI")); });
}

void frmMagazzino::cmdEsporta_Click()
{
    esporta(iGridMov, QStringLiteral("export.xls"), QStringLiteral(" in Quindaro.frmMagazzino.cmdEsporta_Click"));
}

// --- stock list ----------------------------------------------------------------

void frmMagazzino::cmdBrowseArt2_Click()
{
    Riporta(u"cmdBrowseArt2_Click", kFinestra, [&] {
        QString codice, descrizione;
        if (!cercaArticolo(codice, descrizione))
            return;
        // The description is placed beside the code for the user to read. While the code is there
        // the search goes by the code alone.
        txCodArt[kBoxGiacenze]->setText(codice);
        txDesArt->setText(descrizione);
    });
}

void frmMagazzino::cmdCerca_Click()
{
    Riporta(u"cmdCerca_Click", kFinestra, [&] { cerca(); });
}

void frmMagazzino::cerca()
{
    FiltriGiacenze f;
    f.codice = txCodArt[kBoxGiacenze]->text();
    f.descrizione = txDesArt->text();
    f.barcode = txBarcode->text();
    // The categories are passed as text and matched against the whole description, so a partly
    // typed name finds nothing.
    f.categoria1 = cbCatMer1->currentText();
    f.categoria2 = cbCatMer2->currentText();
    f.soloNonZero = ckSoloMaggZero->isChecked();
    // The connection is needed to write the statement, not just to run it: the way an id is read
    // out of a text column depends on the database.
    const Interrogazione q = QueryGiacenze(m_ctx.Conn, f);
    MouseBusy();
    const auto fine = qScopeGuard([] { MouseNormal(); });
    Recordset rs;
    if (!ApriRecordset(m_ctx, rs, q.sql, q.parametri))
        return;
    iGridGia->BeginUpdate();
    // Declared after the pointer's guard, so it runs first: the grid is redrawn before the pointer
    // returns to normal. It also covers the totals row added below.
    const auto fineAgg = qScopeGuard([this] { iGridGia->EndUpdate(); });
    iGridGia->FillFromRecordset(rs);
    rs.close();
    double quantita = 0;
    Currency medio, listino;
    const int cq = iGridGia->ColIndex(ColGia::MG_QUANTI), cm = iGridGia->ColIndex(ColGia::VALOREM),
              cl = iGridGia->ColIndex(ColGia::VALOREL);
    // Summed before the totals row exists, so that row cannot count itself. MG_PR_ULT_CAR is a
    // price for one piece, and adding up prices of different articles would mean nothing.
    for (int r = 1, righe = iGridGia->RowCount(); r <= righe; ++r) {
        quantita += valoreCella(*iGridGia, r, cq);
        medio += denaroCella(*iGridGia, r, cm);
        listino += denaroCella(*iGridGia, r, cl);
    }
    // The totals are an ordinary row at the end of the grid, so they are printed and exported with
    // the others. It has no code in the first column.
    const int t = iGridGia->AddRow();
    iGridGia->SetCellValue(t, ColGia::AR_DESCRIZIONE, QStringLiteral("T O T A L I"));
    iGridGia->SetCellValue(t, ColGia::MG_QUANTI, quantita);
    iGridGia->SetCellValue(t, ColGia::VALOREM, QVariant::fromValue(medio));
    iGridGia->SetCellValue(t, ColGia::VALOREL, QVariant::fromValue(listino));
    for (const QString &c : {ColGia::AR_DESCRIZIONE, ColGia::MG_QUANTI, ColGia::VALOREM, ColGia::VALOREL})
        iGridGia->SetCellFontBold(t, c, true);
    for (int c = 1; c <= iGridGia->ColCount(); ++c)
        iGridGia->AutoFitCol(c);
}

void frmMagazzino::cmdStampaGiacenze_Click()
{
    Riporta(u"cmdStampaGiacenze_Click", kFinestra, [&] { stampa(iGridGia, QStringLiteral("STAMPAGIACENZE")); });
}

void frmMagazzino::cmdEsportaMagazzino_Click()
{
    esporta(iGridGia, QStringLiteral("giacenze.xls"), QStringLiteral(" in Quindaro.frmMagazzino.cmdEsportaGiacenze_Click"));
}

void frmMagazzino::cmdModificaMagazzino_Click()
{
    Riporta(u"cmdModificaMagazzino_Click", kFinestra, [&] {
        // Modal, and destroyed at the end of the block. The list is not read again afterwards; a
        // new search shows the saved values.
        frmModificaMagazzino dlg(m_ctx, this);
        dlg.exec();
    });
}

// --- inventory -----------------------------------------------------------------

void frmMagazzino::AggiornaInventario()
{
    // For callers that have no error reporting of their own. The zeroing and the registration call
    // aggiornaInventario directly, being already inside a Riporta under their own names.
    Riporta(u"AggiornaInventario", kFinestra, [&] { aggiornaInventario(); });
}

void frmMagazzino::aggiornaInventario()
{
    // The shared connection stays open: the embedded database needs no
    // reconnect to see what other workstations wrote.
    iGridInv->Clear();
    MouseBusy();
    // Runs on the failed query too: the grid has been cleared by then, so there is nothing left to
    // confirm.
    const auto fine = qScopeGuard([this] {
        cmdOK->setEnabled(false);
        MouseNormal();
    });
    const Interrogazione q = QueryInventario();
    Recordset rs;
    if (!ApriRecordset(m_ctx, rs, q.sql, q.parametri))
        return;
    iGridInv->BeginUpdate();
    // The last guard declared runs first, so the update ends before the pointer and the button are
    // put back.
    const auto fineAgg = qScopeGuard([this] { iGridInv->EndUpdate(); });
    for (; !rs.Eof(); rs.MoveNext()) {
        const int r = iGridInv->AddRow();
        iGridInv->SetCellValue(r, ColInv::CODICE, NullStr(rs.Value(QStringLiteral("AR_CODICE"))));
        iGridInv->SetCellValue(r, ColInv::DESCRIZIONE, NullStr(rs.Value(QStringLiteral("AR_DESCRIZIONE"))));
        // Both quantities come from LEFT JOINs: a counted article may have no stock row, and one
        // in stock may have no count. The WHERE of the query ensures that at least one of them is
        // other than 0.
        iGridInv->SetCellValue(r, ColInv::QUAMAG, rs.Dbl(QStringLiteral("MG_QUANTI")));
        iGridInv->SetCellValue(r, ColInv::QUACON, rs.Dbl(QStringLiteral("IN_Q_CONT")));
    }
    rs.close();
    // The rows are new: picking any of them loads it into the entry panel.
    UltimaRigaInventario = 0;
    for (int c = 1; c <= iGridInv->ColCount(); ++c)
        iGridInv->AutoFitCol(c);
    if (iGridInv->RowCount() > 0)
        iGridInv->EnsureVisibleRow(1);
}

void frmMagazzino::cmdAdd_Click()
{
    // Prepares an empty entry for a new count. confermaRiga calls it too after each confirmation,
    // so that a series of articles can be entered without touching the mouse.
    picDatiInv->show();
    // Keeps the clearing of the quantity from enabling cmdOK.
    m_caricamento = true;
    txCodArt[kBoxInventario]->clear();
    lbDesArt->clear();
    txQuantita2->clear();
    m_caricamento = false;
    {
        // Row 0 means no current row, and confermaRiga reads that as adding to a count rather than
        // replacing it. The signals are blocked so that the change does not pass through
        // iGridInv_CurCellChange.
        const QSignalBlocker b(iGridInv);
        iGridInv->SetCurRow(0);
    }
    // Forgotten, so that a click on the row that was picked before loads it again.
    UltimaRigaInventario = 0;
    cmdOK->setEnabled(false);
    cmdDelete->setEnabled(false);
    if (txCodArt[kBoxInventario]->isVisible())
        txCodArt[kBoxInventario]->setFocus();
}

void frmMagazzino::txCodArt_LostFocus(int indice)
{
    // The lookup itself moves the focus, with a message box or by going on to the quantity, and
    // the box then reports another loss of focus. The flag stops that second call; the guard
    // lowers it on every exit.
    if (m_inRicerca)
        return;
    m_inRicerca = true;
    const auto fine = qScopeGuard([this] { m_inRicerca = false; });
    RiportaIn(QStringLiteral(" in txCodArt_LostFocus di frmMagazzino"), [&] {
        QLineEdit *box = txCodArt[size_t(indice)];
        const QString testo = TrimBlanks(box->text());
        if (testo != box->text())
            box->setText(testo);
        // The user edited the box since the last lookup (or its filling).
        const bool modificato = box->isModified();
        // Cleared at each lookup, so the next one can tell whether the user has edited since.
        box->setModified(false);
        if (testo.isEmpty()) {
            if (indice == kBoxInventario)
                lbDesArt->clear();
            // A code the user emptied takes the description it brought with
            // it, and the focus stays for the next code. A box that was
            // empty already lets the focus go on to the other filters (or
            // the grid), and a description filter typed beside it stays.
            if (!modificato)
                return;
            if (indice == kBoxGiacenze)
                txDesArt->clear();
            else if (indice == kBoxMovimenti)
                txDescrizione->clear();
            // Deferred, because the focus is still on its way to another control and would end up
            // there. By the time it runs the user may have changed tab, hence the test on
            // visibility.
            if (indice != kBoxGiacenze)
                QTimer::singleShot(0, box, [box] {
                    if (box->isVisible())
                        box->setFocus();
                });
            return;
        }
        // The old description goes before the search. If nothing is found none is left beside the
        // code, and confermaRiga takes an empty lbDesArt as a sign that the code still has to be
        // looked up.
        if (indice == kBoxGiacenze)
            txDesArt->clear();
        else if (indice == kBoxMovimenti)
            txDescrizione->clear();
        else
            lbDesArt->clear();
        Recordset rs;
        if (!ApriRecordset(m_ctx, rs, QStringLiteral("SELECT AR_CODICE, AR_DESCRIZIONE FROM ARTICOLI WHERE AR_CODICE=?"),
                           {testo}))
            return;
        // The barcode is tried when no article has the text as its code, so a text that is both
        // finds the article by code.
        if (rs.Eof()) {
            rs.close();
            if (!ApriRecordset(m_ctx, rs,
                               QStringLiteral("SELECT AR_CODICE, AR_DESCRIZIONE FROM ARTICOLI WHERE AR_BARCODE=?"), {testo}))
                return;
        }
        if (rs.Eof()) {
            MsgBoxW(Traduci(QStringLiteral("ARTICOLOINESISTENTE")), MsgBoxStyle::kOk, ProgramTitle(), QString(), this);
            // Deferred for the same reason as above: the unknown code keeps the focus once the
            // current change is over.
            QTimer::singleShot(0, box, [box] { box->setFocus(); });
            return;
        }
        // A typed barcode is replaced by the article's code here, and the count is later stored
        // under that code.
        box->setText(rs.Str(QStringLiteral("AR_CODICE")));
        const QString descrizione = NullStr(rs.Value(QStringLiteral("AR_DESCRIZIONE")));
        if (indice == kBoxGiacenze)
            txDesArt->setText(descrizione);
        else if (indice == kBoxMovimenti)
            txDescrizione->setText(descrizione);
        else
            lbDesArt->setText(descrizione);
        // On the inventory panel the next thing to enter is the quantity. The other two boxes are
        // filters, and the focus goes where the user sent it.
        if (indice == kBoxInventario) {
            cmdOK->setEnabled(true);
            txQuantita2->setFocus();
        }
    });
}

void frmMagazzino::txCodArt_DblClick(int indice)
{
    Riporta(u"txCodArt_DblClick", kFinestra, [&] {
        if (indice != kBoxInventario)
            return;
        QLineEdit *box = txCodArt[kBoxInventario];
        // Emptied before the search opens, so a cancelled search leaves no code in the box.
        box->clear();
        QString codice, descrizione;
        if (!cercaArticolo(codice, descrizione))
            return;
        box->setText(codice);
        lbDesArt->setText(descrizione);
        txQuantita2->setFocus();
    });
}

void frmMagazzino::iGridInv_CurCellChange(int riga, int)
{
    // The signal also comes when just the column changes. Loading the row again then would
    // overwrite a quantity the user is typing.
    if (riga == UltimaRigaInventario)
        return;
    UltimaRigaInventario = riga;
    cmdOK->setEnabled(false);
    // No row is current, so there is nothing to delete. The entry fields keep their contents.
    if (riga < 1) {
        cmdDelete->setEnabled(false);
        return;
    }
    // The texts set here are those already stored; the flag keeps them from counting as an edit.
    m_caricamento = true;
    txCodArt[kBoxInventario]->setText(iGridInv->CellValue(riga, ColInv::CODICE).toString());
    lbDesArt->setText(iGridInv->CellValue(riga, ColInv::DESCRIZIONE).toString());
    txQuantita2->setText(iGridFormat::Format(iGridInv->CellValue(riga, ColInv::QUACON)));
    m_caricamento = false;
    cmdDelete->setEnabled(true);
    picDatiInv->show();
    // Gaining the focus selects the whole quantity, so typing replaces the old count at once.
    txQuantita2->setFocus();
    // Repeated because of the line above: if the code box had the focus, losing it runs the
    // lookup, and that enables cmdOK. A row just picked has nothing to confirm.
    cmdOK->setEnabled(false);
}

void frmMagazzino::cmdOK_Click()
{
    RiportaIn(QStringLiteral("Procedura cmdConfermaRigaInv_Click di Form frmMagazzino"), [&] { confermaRiga(); });
}

void frmMagazzino::confermaRiga()
{
    // A code or barcode typed and confirmed before the box was left is
    // looked up first; a code no article has is refused there.
    QLineEdit *box = txCodArt[kBoxInventario];
    QString codiceArticolo = TrimBlanks(box->text());
    if (codiceArticolo.isEmpty())
        return;
    // `esiste` is an answer, while the return value of EsisteRecord tells whether the question
    // could be asked; the two are tested separately.
    bool esiste = false;
    const QString esisteSql = QStringLiteral("SELECT AR_CODICE FROM ARTICOLI WHERE AR_CODICE=?");
    if (!EsisteRecord(m_ctx, esisteSql, {codiceArticolo}, esiste))
        return;
    // The lookup is needed when the text is no article code, as with a barcode, and also when the
    // code is right but its description was never loaded. The box may hold another text
    // afterwards, so it is read and checked again.
    if (!esiste || lbDesArt->text().isEmpty()) {
        txCodArt_LostFocus(kBoxInventario);
        codiceArticolo = TrimBlanks(box->text());
        if (codiceArticolo.isEmpty() || !EsisteRecord(m_ctx, esisteSql, {codiceArticolo}, esiste) || !esiste)
            return;
    }

    // The row of the count: the picked one, else the row of the same code
    // (compared as the database compares codes), else a new one.
    int riga = iGridInv->CurRow();
    const bool scelta = riga > 0;
    if (!scelta) {
        for (int r = 1; r <= iGridInv->RowCount(); ++r) {
            if (TrimBlanks(iGridInv->CellValue(r, ColInv::CODICE).toString()).compare(codiceArticolo, Qt::CaseInsensitive)
                == 0) {
                riga = r;
                break;
            }
        }
    }
    // The code the row had before this entry. ConfermaConteggio needs it to remove the old count
    // when the user changed the code of a picked row.
    const QString codiceRiga = riga > 0 ? iGridInv->CellValue(riga, ColInv::CODICE).toString() : QString();
    double conteggio = 0;
    // The database comes first: if the write fails the grid still shows what is stored. On success
    // `conteggio` brings back the resulting count, which may be a sum and not the number typed.
    if (!ConfermaConteggio(m_ctx, codiceRiga, codiceArticolo, ValNum(txQuantita2->text()), scelta, conteggio))
        return;

    // Held to the end of the method, so that adding, changing and removing rows does not load
    // another row over the entry.
    const QSignalBlocker b(iGridInv);
    if (riga == 0)
        riga = iGridInv->AddRow();
    iGridInv->SetCellValue(riga, ColInv::CODICE, codiceArticolo);
    iGridInv->SetCellValue(riga, ColInv::DESCRIZIONE, lbDesArt->text());
    iGridInv->SetCellValue(riga, ColInv::QUAMAG, ValNum(iGridInv->CellValue(riga, ColInv::QUAMAG)));
    iGridInv->SetCellValue(riga, ColInv::QUACON, conteggio);
    // A picked row given another code: the row that showed that code goes,
    // its book quantity moves to this one.
    if (scelta) {
        // Backwards, because a removal renumbers the rows after it and a forward loop would skip
        // one.
        for (int r = iGridInv->RowCount(); r >= 1; --r) {
            if (r != riga
                && TrimBlanks(iGridInv->CellValue(r, ColInv::CODICE).toString()).compare(codiceArticolo, Qt::CaseInsensitive)
                    == 0) {
                iGridInv->SetCellValue(riga, ColInv::QUAMAG, ValNum(iGridInv->CellValue(r, ColInv::QUAMAG)));
                iGridInv->RemoveRow(r);
                // A removal above the edited row moves it up by one: if row 5 takes the code of
                // row 2, row 2 goes and the edited row is now 4.
                if (r < riga)
                    --riga;
            }
        }
    }
    iGridInv->EnsureVisibleRow(riga);
    cmdOK->setEnabled(false);
    // Clears the entry and the current row for the next article, so the next confirmation adds
    // unless a row is picked again.
    cmdAdd_Click();
}

void frmMagazzino::cmdDelete_Click()
{
    Riporta(u"cmdDelete_Click", kFinestra, [&] {
        const int riga = iGridInv->CurRow();
        if (riga <= 0)
            return;
        // The count is deleted first, and the row leaves the grid if that succeeded. An article
        // whose book stock is not 0 comes back, with no count, when the list is next read.
        if (!EliminaConteggio(m_ctx, iGridInv->CellValue(riga, ColInv::CODICE).toString()))
            return;
        UltimaRigaInventario = 0;
        {
            // RemoveRow and SetCurRow both change the current cell. Unblocked, the row that slides
            // into the free place would be loaded into the panel.
            const QSignalBlocker b(iGridInv);
            iGridInv->RemoveRow(riga);
            iGridInv->SetCurRow(0);
        }
        cmdDelete->setEnabled(false);
        picDatiInv->hide();
    });
}

void frmMagazzino::cmdAzzeraInventario_Click()
{
    Riporta(u"cmdAzzeraInventario_Click", kFinestra, [&] {
        if (MsgBoxW(Traduci(QStringLiteral("CONFERMIAZZERAMENTOINVENTARIO")), MsgBoxStyle::kConfirm,
                    QApplication::applicationName(), QString(), this)
            != MsgBoxAnswer::kYes)
            return;
        MouseBusy();
        const auto fine = qScopeGuard([] { MouseNormal(); });
        // The list is read again when the zeroing was done. After a lock that was not obtained or
        // an error the grid stays, since the counts are unchanged.
        if (AzzeraInventario(m_ctx, ckGiacenzeComeContate->isChecked(), this) == EsitoInventario::Fatto)
            aggiornaInventario();
    });
}

void frmMagazzino::cmdRegistraInventario_Click()
{
    Riporta(u"cmdRegistraInventario_Click", kFinestra, [&] {
        if (MsgBoxW(Traduci(QStringLiteral("CONFERMIREGISTRAZIONEINVENTARIO")),
                    MsgBoxStyle::kConfirm + MsgBoxStyle::kCritical, QApplication::applicationName(), QString(), this)
            != MsgBoxAnswer::kYes)
            return;
        // Declared outside the inner block because that block decides how long the pointer stays
        // busy: it ends before the final message, which the user has to answer.
        EsitoInventario esito;
        {
            MouseBusy();
            const auto fine = qScopeGuard([] { MouseNormal(); });
            esito = RegistraInventario(m_ctx, this);
            // The book quantities have changed and are read again; the counts are still there.
            if (esito == EsitoInventario::Fatto)
                aggiornaInventario();
        }
        if (esito == EsitoInventario::Fatto)
            MsgBoxW(Traduci(QStringLiteral("REGISTRATOINVENTARIO")), MsgBoxStyle::kOk, QApplication::applicationName(),
                    QString(), this);
    });
}
