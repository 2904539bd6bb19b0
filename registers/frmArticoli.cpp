// The article register window.
#include "registers/frmArticoli.h"

#include "controls/forms/Forms.h"
#include "controls/layout/autoStyle.h"
#include "data/AppContext.h"
#include "data/Riporta.h"
#include "data/modAdoCommon.h"
#include "data/modArticoli.h"
#include "data/modCombo.h"
#include "data/modGlobal.h"
#include "data/modLingua.h"
#include "data/modPaesi.h"
#include "platform/MsgBox.h"
#include "platform/iGridFormat.h"
#include "registers/ArticoliLogica.h"
#include "registers/Immagine.h"
#include "registers/StampaElenchi.h"
#include "registers/frmCercaArticoli.h"
#include "shell/DialoghiFile.h"
#include "shell/FinestraPrincipale.h"
#include "shell/Sound.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPlainTextEdit>
#include <cmath>
#include <utility>

namespace {

// Shared by all article windows of the process and empty until SetSceltaFileImmagine sets it.
// cmdImmagine_Click tests it at each click, so a change takes effect at the next one.
frmArticoli::SceltaFile s_sceltaFile;

// Design size and the smallest size the window may take, in twips.
constexpr int kLarghezza = 12390;
constexpr int kAltezza = 7440;
constexpr int kLarghezzaMinima = 9825;
constexpr int kAltezzaMinima = 6225;

// The picture box inside its frame: what the frame keeps around it.
constexpr int kMargineFotoLarghezza = 60;
// LoadImage subtracts these from the frame. At the design size 3495 x 3435 less 60 and 160 leaves
// 3435 x 3275 twips for the picture.
constexpr int kMargineFotoAltezza = 160;
// The tick's design width, used again in autoStyle_AfterResised as the least width after a
// re-layout.
constexpr int kLarghezzaServizio = 195;

// Shared by the article code, the barcode and the supplier's article code.
constexpr int kCaratteriCodice = 30;
constexpr int kCaratteriDescrizione = 100;
constexpr int kCaratteriFoto = 255;
constexpr int kCaratteriImporto = 30;
// Not a limit on the supplier box itself: testoFornitore cuts to it when texts are compared and
// when the focus leaves.
constexpr int kCaratteriFornitore = 50;
// The tone of a supplier name that names no supplier.
constexpr int kBeepHz = 500;
constexpr int kBeepMs = 300;

// VAT list entries: the description, then blanks that push the code out of
// sight in the narrow closed box, then the code.
constexpr int kBlanchiVoceIva = 100;

// Written for iGridFormat::Format. It would not do for Qt's own date formatting, where mm means
// minutes and the month is MM.
const char *kFormatoData = "dd/mm/yyyy hh.nn.ss";

// Gives the window's buttons one look in one place; only the code generator passes a font of its
// own.
vkMultiButton *pulsante(QWidget *parent, const char *nome, const QRect &geo, const char *testo,
                        const QFont &font = CarattereDesign())
{
    return Pulsante(parent, nome, geo, testo, AspettoPulsante::WindowsXP, font);
}

// Used for the zeros of an empty window as well as for loaded amounts, so both appear in the same
// format.
QString importo(const Currency &c, const QString &formato)
{
    return iGridFormat::Format(QVariant::fromValue(c), formato);
}

// The hourglass for as long as a handler runs, on every way out.
struct Clessidra
{
    // A handler that goes on to show a message should end this scope first, as salva and autoCode
    // do with an inner block. Otherwise the hourglass stays over the message.
    Clessidra() { MouseBusy(); }
    ~Clessidra() { MouseNormal(); }
};

// A flag of the window set for one scope.
class Finche
{
public:
    // The earlier value is restored rather than false, so scopes can nest: an inner Finche on a
    // flag already true leaves it true for the outer one.
    explicit Finche(bool &flag) : m_flag(flag), m_prima(flag) { m_flag = true; }
    ~Finche() { m_flag = m_prima; }
    // A copy would restore the flag a second time, at the end of its own life and not of the scope
    // that set it.
    Finche(const Finche &) = delete;
    Finche &operator=(const Finche &) = delete;

private:
    // Held by reference, so the flag must outlive the guard. Here the flags are members of the
    // window and the guards are locals of its methods.
    bool &m_flag;
    bool m_prima;
};

// Whether `w` is `control` or one of its parts, an open list included (a
// popup window of its own, which isAncestorOf does not look into).
bool parteDi(const QWidget *control, const QWidget *w)
{
    // Climbs the parents, across window borders too. The edit field inside cbFornitore reaches
    // cbFornitore after one step and gives true; a null `w`, when no widget has the focus, gives
    // false.
    for (; w; w = w->parentWidget())
        if (w == control)
            return true;
    return false;
}

// Cuts first and trims after, so a blank left at the end by the cut goes as well: 49 letters, a
// blank and more text give just the 49 letters.
QString testoFornitore(const QString &testo) { return TrimBlanks(testo.left(kCaratteriFornitore)); }

} // namespace

void frmArticoli::SetSceltaFileImmagine(SceltaFile scelta) { s_sceltaFile = std::move(scelta); }

frmArticoli *frmArticoli::Mostra(AppContext &ctx, FinestraPrincipale &principale)
{
    // The window keeps a reference to the context, not a copy, so `ctx` must live longer than the
    // window.
    return MostraUnica<frmArticoli>(principale, Presentazione::Normale, [&ctx] { return new frmArticoli(ctx); });
}

// The order matters. The controls must exist before they are connected or filled, and the filling
// in Form_Load enables the save button through those connections until the reset at its end turns
// it off.
frmArticoli::frmArticoli(AppContext &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmArticoli"));
    setFont(CarattereDesign());
    setWindowTitle(QStringLiteral("Anagrafica articoli"));
    resize(Pixel(kLarghezza), Pixel(kAltezza));
    setMinimumSize(Pixel(kLarghezzaMinima), Pixel(kAltezzaMinima));

    creaControlli();
    collegaModifiche();
    Riporta(u"Form_Load", u"frmArticoli", [&] { Form_Load(); });
}

QSize frmArticoli::sizeHint() const { return QSize(Pixel(kLarghezza), Pixel(kAltezza)); }

// Defined here and not in the header, which only declares StampaElenchi: deleting what m_elenchi
// holds needs the complete type.
frmArticoli::~frmArticoli()
{
    // The controls go before the window's base: a focus moving away from a
    // control being deleted must not reach this window's handler.
    disconnect(qApp, nullptr, this, nullptr);
}

// Lays out the window in design twips and connects the handlers last, when every control they
// touch exists. The controls are children of the window or of frFoto, so Qt deletes them with it.
void frmArticoli::creaControlli()
{
    UniLabel0 = Etichetta(this, "UniLabel0", Twips(120, 60, 2880, 285), QStringLiteral("codice articolo"));
    txCodice = Casella(this, "txCodice", Twips(120, 360, 2955, 315), kCaratteriCodice);
    // A little wider than designed, into the gap before the barcode: the
    // caption fits on one line.
    cmdAutoCode = pulsante(this, "cmdAutoCode", Twips(3150, 300, 1320, 375), "genera codice", Carattere("Arial", 8.25));
    UniLabel1 = Etichetta(this, "UniLabel1", Twips(4500, 60, 3000, 285), QStringLiteral("barcode"));
    txBarcode = Casella(this, "txBarcode", Twips(4500, 360, 3015, 315), kCaratteriCodice);
    UniLabel9 = Etichetta(this, "UniLabel9", Twips(7680, 60, 1200, 285), QStringLiteral("unità misura"));
    // The last argument tells the lists that take free text, such as this one, from cbIVA and
    // cbListino, which are set by index only.
    cbUdM = Lista(this, "cbUdM", Twips(7680, 360, 1215, 315), true);
    UniLabel10 = Etichetta(this, "UniLabel10", Twips(9000, 60, 2220, 285), QStringLiteral("tipo IVA"));
    cbIVA = Lista(this, "cbIVA", Twips(9000, 360, 2235, 315), false);

    UniLabel2 = Etichetta(this, "UniLabel2", Twips(120, 720, 3000, 285), QStringLiteral("fornitore"));
    cbFornitore = Lista(this, "cbFornitore", Twips(120, 1020, 5535, 315), true);
    // The type-ahead opens the list while the user types on.
    DigitazioneNellaCasella(cbFornitore);
    UniLabel3 = Etichetta(this, "UniLabel3", Twips(5760, 720, 3000, 285), QStringLiteral("codice articolo fornitore"));
    txCodArtFor = Casella(this, "txCodArtFor", Twips(5760, 1020, 3015, 315), kCaratteriCodice);
    ckIsService = Spunta(this, "ckIsService", Twips(9000, 780, kLarghezzaServizio, 195));
    // The design's box is smaller than the style's tick: it grows to show it whole.
    ckIsService->resize(ckIsService->size().expandedTo(ckIsService->sizeHint()));
    UniLabel24 = Etichetta(this, "UniLabel24", Twips(9240, 735, 2220, 285), QStringLiteral("l'articolo è un servizio"));

    frFoto = Cornice(this, "frFoto", Twips(8820, 1080, 3495, 3435));
    // The label is resized to the fitted picture, so the space available must be measured on
    // frFoto and not on the label.
    imgPic = new QLabel(frFoto);
    imgPic->setObjectName(QStringLiteral("imgPic"));
    imgPic->setGeometry(Twips(60, 120, 3375, 3255));
    // The label stretches its pixmap to its own size. LoadImage therefore has to give it the
    // proportions of the picture.
    imgPic->setScaledContents(true);

    UniLabel4 = Etichetta(this, "UniLabel4", Twips(120, 1380, 3000, 285), QStringLiteral("categoria merceologica 1"));
    UniLabel5 = Etichetta(this, "UniLabel5", Twips(4500, 1380, 3000, 285), QStringLiteral("categoria merceologica 2"));
    cbCatMer1 = Lista(this, "cbCatMer1", Twips(120, 1680, 4335, 315), true);
    cbCatMer2 = Lista(this, "cbCatMer2", Twips(4500, 1680, 4275, 315), true);
    UniLabel6 = Etichetta(this, "UniLabel6", Twips(120, 2040, 2880, 285), QStringLiteral("descrizione"));
    txDescrizione = Casella(this, "txDescrizione", Twips(120, 2340, 8655, 315), kCaratteriDescrizione);
    UniLabel7 = Etichetta(this, "UniLabel7", Twips(120, 2700, 2880, 285), QStringLiteral("descrizione estesa"));
    txDescrizioneEstesa = new QPlainTextEdit(this);
    txDescrizioneEstesa->setObjectName(QStringLiteral("txDescrizioneEstesa"));
    txDescrizioneEstesa->setGeometry(Twips(120, 3000, 8655, 1275));
    // Tab moves on to the next control, as in the one-line boxes, instead of entering a tab
    // character into the text.
    txDescrizioneEstesa->setTabChangesFocus(true);
    UniLabel8 = Etichetta(this, "UniLabel8", Twips(120, 4320, 2880, 285), QStringLiteral("immagine"));
    txImmagine = Casella(this, "txImmagine", Twips(120, 4620, 8655, 315), kCaratteriFoto);
    // The user cannot type a path; it comes from the chooser, a load or the reset. Setting it from
    // code still emits textChanged, so a newly chosen picture enables the save button.
    txImmagine->setReadOnly(true);
    cmdImmagine = pulsante(this, "cmdImmagine", Twips(8820, 4560, 3435, 375), "ricerca immagine");

    UniLabel11 = Etichetta(this, "UniLabel11", Twips(120, 4980, 1200, 285), QStringLiteral("costo"));
    txCosto = Casella(this, "txCosto", Twips(120, 5280, 1095, 315), kCaratteriImporto);
    txCosto->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Left edges in twips, listed because the step is not constant: 1200 between the first eight,
    // 1260 before the last.
    constexpr int sinistre[9] = {1440, 2640, 3840, 5040, 6240, 7440, 8640, 9840, 11100};
    for (int i = 0; i < 9; ++i) {
        // Names count from the index and captions from one: index 0 makes UniLabel12 and txPrezzo0
        // with "prezzo 1", index 8 makes UniLabel20 and txPrezzo8 with "prezzo 9". The byte arrays
        // are named locals so that constData stays valid during the calls.
        const QByteArray etichetta = "UniLabel" + QByteArray::number(12 + i);
        const QByteArray casella = "txPrezzo" + QByteArray::number(i);
        UniLabelPrezzo[size_t(i)] = Etichetta(this, etichetta.constData(), Twips(sinistre[i], 4980, 1200, 285),
                                              QStringLiteral("prezzo %1").arg(i + 1));
        txPrezzo[size_t(i)] = Casella(this, casella.constData(), Twips(sinistre[i], 5280, 1155, 315), kCaratteriImporto);
        txPrezzo[size_t(i)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    UniLabel23 = Etichetta(this, "UniLabel23", Twips(2460, 5640, 6540, 345),
                           QStringLiteral("prezzi di vendita comprensivi di IVA"), Label_Bexa::E_Alignment::aCenter);
    UniLabel23->setFont(Carattere("Arial Narrow", 12));
    UniLabel21 = Etichetta(this, "UniLabel21", Twips(120, 5700, 1740, 285), QStringLiteral("data ultima modifica"));
    txU_MOD = Casella(this, "txU_MOD", Twips(120, 6000, 1695, 315), kCaratteriImporto);
    txU_MOD->setReadOnly(true);
    UniLabel22 = Etichetta(this, "UniLabel22", Twips(4320, 6260, 1680, 285), QStringLiteral("listino da stampare"));
    cbListino = Lista(this, "cbListino", Twips(6060, 6240, 630, 315), false);

    cmdNuovo = pulsante(this, "cmdNuovo", Twips(120, 6660, 2055, 675), "nuovo articolo");
    cmdCercaArticolo = pulsante(this, "cmdCercaArticolo", Twips(2220, 6660, 2055, 675), "cerca articolo");
    cmdStampa = pulsante(this, "cmdStampa", Twips(4320, 6660, 2355, 675), "stampa listino");
    cmdElimina = pulsante(this, "cmdElimina", Twips(6720, 6660, 1815, 675), "elimina articolo");
    cmdSalva = pulsante(this, "cmdSalva", Twips(8640, 6660, 1815, 675), "salva dati");
    cmdEsci = pulsante(this, "cmdEsci", Twips(10560, 6660, 1695, 675), "esci ");
    // Deleting needs a loaded article and saving needs a change; neither is there yet.
    cmdElimina->setEnabled(false);
    cmdSalva->setEnabled(false);

    picLogo = new QLabel(this);
    picLogo->setObjectName(QStringLiteral("picLogo"));
    picLogo->setGeometry(Twips(1860, 0, 255, 195));
    picLogo->hide();

    m_autoStyle = new autoStyle(this);
    m_autoStyle->setObjectName(QStringLiteral("autoStyle"));
    // The design size given here must match the one the positions above were drawn for.
    m_autoStyle->ReadProperties(PropertyBag{{QStringLiteral("getParentWidth"), kLarghezza},
                                            {QStringLiteral("getParentHeight"), kAltezza},
                                            {QStringLiteral("ResizeEnabled"), true}});
    // The two values of the signal are ignored: the handler measures the frame and the tick
    // itself.
    connect(m_autoStyle, &autoStyle::AfterResised, this, [this](double &, double &) { autoStyle_AfterResised(); });

    connect(cmdNuovo, &vkMultiButton::Click, this, &frmArticoli::cmdNuovo_Click);
    connect(cmdCercaArticolo, &vkMultiButton::Click, this, &frmArticoli::cmdCercaArticolo_Click);
    connect(cmdImmagine, &vkMultiButton::Click, this, &frmArticoli::cmdImmagine_Click);
    connect(cmdSalva, &vkMultiButton::Click, this, &frmArticoli::cmdSalva_Click);
    connect(cmdAutoCode, &vkMultiButton::Click, this, &frmArticoli::cmdAutoCode_Click);
    connect(cmdElimina, &vkMultiButton::Click, this, &frmArticoli::cmdElimina_Click);
    connect(cmdStampa, &vkMultiButton::Click, this, &frmArticoli::cmdStampa_Click);
    connect(cmdEsci, &vkMultiButton::Click, this, &frmArticoli::cmdEsci_Click);
    // This signal covers the whole application, so the handler is also called for focus moves in
    // other windows and must check which controls are concerned.
    connect(qApp, &QApplication::focusChanged, this, &frmArticoli::focusChanged);
    // The filter sits on the amount boxes and the supplier list only, so a full stop typed in a
    // description or a code stays a full stop.
    for (QWidget *w : {static_cast<QWidget *>(txCosto), static_cast<QWidget *>(cbFornitore)})
        w->installEventFilter(this);
    for (QLineEdit *t : txPrezzo)
        t->installEventFilter(this);
}

// Every change or click of a data control enables the save button, also when
// the window fills the controls itself: only the reset disables it again.
void frmArticoli::collegaModifiche()
{
    // txU_MOD and cbListino are left out on purpose: modulo reads neither, so a change there is
    // nothing to save.
    for (QLineEdit *t : {txCodice, txBarcode, txCodArtFor, txDescrizione, txImmagine, txCosto})
        connect(t, &QLineEdit::textChanged, this, &frmArticoli::abilitaSalva);
    for (QLineEdit *t : txPrezzo)
        connect(t, &QLineEdit::textChanged, this, &frmArticoli::abilitaSalva);
    connect(txDescrizioneEstesa, &QPlainTextEdit::textChanged, this, &frmArticoli::abilitaSalva);
    // Both signals are needed: picking the entry whose text is already in the box changes no text
    // but still emits activated.
    for (QComboBox *c : {cbCatMer1, cbCatMer2, cbUdM}) {
        connect(c, &QComboBox::editTextChanged, this, &frmArticoli::abilitaSalva);
        connect(c, &QComboBox::activated, this, &frmArticoli::abilitaSalva);
    }
    // The list takes no typed text, so its index is what changes. A loaded article's code moves it
    // through scegliIva.
    connect(cbIVA, &QComboBox::currentIndexChanged, this, &frmArticoli::abilitaSalva);
    connect(ckIsService, &QCheckBox::toggled, this, &frmArticoli::abilitaSalva);
    // Typing takes the longer way through cbFornitore_Change, which narrows the list and then
    // enables the save button itself.
    connect(cbFornitore, &QComboBox::editTextChanged, this, &frmArticoli::cbFornitore_Change);
    connect(cbFornitore, &QComboBox::activated, this, &frmArticoli::abilitaSalva);
}

// No contents are compared: a letter typed and deleted again leaves the button enabled.
void frmArticoli::abilitaSalva() { cmdSalva->setEnabled(true); }

// The VAT list must be filled before the reset, which looks the default code up in it. The reset
// comes last because the fills before it may enable the save button.
void frmArticoli::Form_Load()
{
    // The entry's text is the list number itself, which cmdStampa_Click turns back into an
    // integer.
    for (int i = 1; i <= 9; ++i)
        cbListino->addItem(QString::number(i));
    // List 1 is only the starting choice. The reset does not touch this box, so the list picked
    // for printing survives a new article or a save.
    cbListino->setCurrentIndex(0);
    FillUDM(m_ctx, cbUdM);
    riempiIva();
    // Read once at opening: a window already open keeps its note as it was if the company setting
    // changes later.
    UniLabel23->setVisible(m_ctx.Azienda.PrezziIvati);
    SetLingua();
    azzera(false);
}

// Replaces the captions given at creation and touches no data, so it can be called again on a
// window in use.
void frmArticoli::SetLingua()
{
    auto t = [](const char *chiave) { return Traduci(QLatin1String(chiave)); };
    setWindowTitle(t("ANAGRAFICAARTICOLI"));
    const std::pair<Label_Bexa *, const char *> etichette[] = {
        {UniLabel0, "CODICEARTICOLO"},          {UniLabel1, "BARCODE"},
        {UniLabel9, "UNITAMISURA"},             {UniLabel10, "CODIVA"},
        {UniLabel2, "FORNITORE"},               {UniLabel3, "CODICEARTICOLOFORNITORE"},
        {UniLabel4, "CATEGORIAMERCEOLOGICA1"},  {UniLabel5, "CATEGORIAMERCEOLOGICA2"},
        {UniLabel6, "DESCRIZIONE"},             {UniLabel7, "DESCRIZIONEESTESA"},
        {UniLabel8, "IMMAGINE"},                {UniLabel11, "COSTO"},
        {UniLabel21, "DATAULTIMAMODIFICA"},     {UniLabel22, "LISTINODASTAMPARE"},
        {UniLabel23, "PREZZIIVATI"},
    };
    for (const auto &[l, chiave] : etichette)
        l->setText(t(chiave));
    const char *const prezzi[] = {"PREZZO1", "PREZZO2", "PREZZO3", "PREZZO4", "PREZZO5",
                                  "PREZZO6", "PREZZO7", "PREZZO8", "PREZZO9"};
    for (int i = 0; i < 9; ++i)
        UniLabelPrezzo[size_t(i)]->setText(t(prezzi[i]));
    const std::pair<vkMultiButton *, const char *> pulsanti[] = {
        {cmdAutoCode, "GENERACODICE"},      {cmdImmagine, "RICERCAIMMAGINE"}, {cmdNuovo, "NUOVOARTICOLO"},
        {cmdCercaArticolo, "CERCAARTICOLO"}, {cmdStampa, "STAMPALISTINO"},   {cmdElimina, "ELIMINAARTICOLO"},
        {cmdSalva, "SALVADATI"},            {cmdEsci, "ESCI"},
    };
    for (const auto &[b, chiave] : pulsanti)
        b->setCaption(t(chiave));
}

// Runs once, from Form_Load. If the query fails the list stays empty, scegliIva then finds no
// entry and modulo delivers an empty VAT code.
void frmArticoli::riempiIva()
{
    Recordset rs;
    if (!ApriRecordset(m_ctx, rs, QStringLiteral("SELECT * FROM IVA ORDER BY IV_DESCRIZIONE")))
        return;
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString codice = rs.Str(QStringLiteral("IV_CODICE"));
        // The code itself rides with the entry: read back from the end of the
        // text, a code of five characters would lose its first one.
        cbIVA->addItem(rs.Str(QStringLiteral("IV_DESCRIZIONE")) + QString(kBlanchiVoceIva, QLatin1Char(' ')) + codice,
                       codice);
    }
}

// Selects the first VAT entry of the code: trimmed and without regard to
// letter case for a loaded article, exactly for the default of a new one.
void frmArticoli::scegliIva(const QString &codice, bool senzaMaiuscole)
{
    // Clears the choice first, so an unknown code leaves the box without an entry instead of
    // showing the VAT of the previous article.
    cbIVA->setCurrentIndex(-1);
    // A loaded " a1 " becomes "A1" and finds the entry "a1". With false the code is taken as it
    // stands and "A1" does not find "a1"; the entries are trimmed in both cases.
    const QString cercato = senzaMaiuscole ? TrimBlanks(codice).toUpper() : codice;
    for (int i = 0; i < cbIVA->count(); ++i) {
        const QString voce = TrimBlanks(cbIVA->itemData(i).toString());
        if ((senzaMaiuscole ? voce.toUpper() : voce) == cercato) {
            cbIVA->setCurrentIndex(i);
            return;
        }
    }
}

void frmArticoli::cmdNuovo_Click()
{
    Riporta(u"cmdNuovo_Click", u"frmArticoli", [&] { azzera(false); });
}

// Empties the controls, then refreshes the lists, then sets the buttons. The save button must come
// after the first two, since changing the controls enables it again.
void frmArticoli::azzera(bool dopoScrittura)
{
    {
        // Emptying the supplier box would otherwise make cbFornitore_Change query the suppliers.
        // The guard ends with this block, and the one fill that may be needed follows below.
        const Finche daFinestra(m_fornitoreDaFinestra);
        txBarcode->clear();
        txCodArtFor->clear();
        txCodice->clear();
        cbUdM->setEditText(QString());
        // More than looks: modulo takes an enabled code box as the sign of a new article, so this
        // line decides how the next save is treated.
        txCodice->setEnabled(true);
        const QString zero = importo(Currency(), m_ctx.Formati.FormatoImponibili);
        txCosto->setText(zero);
        for (QLineEdit *t : txPrezzo)
            t->setText(zero);
        cbCatMer1->setEditText(QString());
        cbCatMer2->setEditText(QString());
        cbFornitore->setEditText(QString());
        txDescrizione->clear();
        txDescrizioneEstesa->clear();
        // An empty or unknown default leaves the VAT box without a choice.
        scegliIva(m_ctx.Proposte.DefaultCodIva, false);
        imgPic->clear();
        txImmagine->clear();
        txU_MOD->clear();
        ckIsService->setChecked(false);
        // Without this the supplier of the article shown before could still be taken for the one
        // of the new article if the same name were typed again.
        m_fornitoreCaricato = 0;
        m_testoFornitoreCaricato.clear();
    }
    // After a write the lists only change by what the write brought (see
    // aggiornaListe): the suppliers are read again only when the list was
    // narrowed to a name.
    if (!dopoScrittura || !m_fornitoriTutti)
        riempiFornitori();
    // A plain reset reads these lists again, which also brings in entries added elsewhere since
    // the last fill.
    if (!dopoScrittura) {
        FillUDM(m_ctx, cbUdM);
        FillCat1(m_ctx, cbCatMer1);
        FillCat2(m_ctx, cbCatMer2);
    }
    // Has to follow the clearing and the fills above, whose signals call abilitaSalva.
    cmdSalva->setEnabled(false);
    cmdElimina->setEnabled(false);
    // The code is open again, so a generated one may be put in.
    cmdAutoCode->setEnabled(true);
}

void frmArticoli::riempiFornitori()
{
    // The flag keeps the list closed should the fill change the text of the box and so call
    // cbFornitore_Change.
    const Finche chiusa(m_fornitoreSenzaLista);
    ComboInternals::Svuota(cbFornitore);
    AutoCompleteFornitori(m_ctx, cbFornitore, true);
    // Only a fill made for an empty text holds all suppliers. azzera relies on this to skip the
    // query after a write.
    m_fornitoriTutti = cbFornitore->currentText().isEmpty();
}

// A save leaves the unit, categories and suppliers as they were, but for what
// it added: a unit or a category new to the lists brings its list back from
// the database, and a category found in other capitals shows them.
void frmArticoli::aggiornaListe(const ModuloArticolo &m, const ArticoloSalvato &s)
{
    // The search ignores letter case, so a unit typed as "PZ" where the list has "pz" counts as
    // known and costs no query.
    if (!s.Udm.isEmpty() && cbUdM->findText(s.Udm, Qt::MatchFixedString) < 0)
        FillUDM(m_ctx, cbUdM);
    // Pairs the number the save gave for each category with the text the user typed, for the box
    // it belongs to.
    const std::pair<QComboBox *, std::pair<qint32, QString>> categorie[] = {
        {cbCatMer1, {s.Cat1, m.Cat1}}, {cbCatMer2, {s.Cat2, m.Cat2}}};
    for (const auto &[box, cat] : categorie) {
        // The text is cut to 30 characters and trimmed before it is compared with the list entry.
        const QString descrizione = TrimBlanks(cat.second.left(30));
        if (cat.first == 0 || descrizione.isEmpty())
            continue;
        // Looks for the number, not the text, so a category written in other capitals is still
        // found.
        const int i = box->findData(cat.first);
        if (i < 0) {
            if (box == cbCatMer1)
                FillCat1(m_ctx, box);
            else
                FillCat2(m_ctx, box);
        } else if (box->itemText(i) != descrizione) {
            // With "bevande" in the list and "BEVANDE" just saved under the same number, the entry
            // is renamed in place without reading the list again.
            box->setItemText(i, descrizione);
        }
    }
}

void frmArticoli::LoadArticolo(const QString &codice)
{
    const Clessidra clessidra;
    // While this is set, the supplier name put into the box refills the list without opening it.
    // The guard restores the flag on every way out, early returns included.
    const Finche caricamento(LoadingArticolo);
    Riporta(u"LoadArticolo", u"frmArticoli", [&] { caricaArticolo(codice); });
}

// Touches no control until the article has been found, so a failed read or an unknown code leaves
// the article on screen intact.
void frmArticoli::caricaArticolo(const QString &codice)
{
    Articolo a;
    switch (LeggiArticolo(m_ctx, codice, a)) {
    case LetturaArticolo::Fallita:
        return;
    case LetturaArticolo::Inesistente:
        // The hourglass of LoadArticolo is still in force here and would cover the message.
        MouseNormal();
        MsgBoxW(QString::fromUtf8(TestiArticoli::kInesistente), MsgBoxStyle::kOk, ProgramTitle());
        return;
    case LetturaArticolo::Trovato:
        break;
    }
    txCodice->setText(a.Codice);
    // The code of an existing article is fixed. The disabled box also tells modulo that the save
    // concerns an existing article, not a new one.
    txCodice->setEnabled(false);
    txBarcode->setText(a.Barcode);
    cbUdM->setEditText(a.Udm);
    // The stored code may differ from the list in blanks or capitals, hence the tolerant
    // comparison.
    scegliIva(a.Iva, true);

    // The box shows the supplier's two name lines; until they are changed
    // they stand for that supplier, whom a save then keeps.
    const QString nome = a.Fornitore != 0 ? NomeFornitore(m_ctx, a.Fornitore) : QString();
    // This runs cbFornitore_Change, which refills the list for the name unless the name is already
    // the current entry; the list then need not hold all suppliers.
    cbFornitore->setEditText(nome);
    // A supplier whose name comes back empty counts as none; otherwise an empty box would stand
    // for it in fornitoreScelto.
    m_fornitoreCaricato = nome.isEmpty() ? 0 : a.Fornitore;
    m_testoFornitoreCaricato = nome;

    txCodArtFor->setText(a.CodArtFor);
    cbCatMer1->setEditText(LeggiCatMer1(m_ctx, a.Cat1));
    cbCatMer2->setEditText(LeggiCatMer2(m_ctx, a.Cat2));
    txDescrizione->setText(a.Descrizione);
    txDescrizioneEstesa->setPlainText(a.Scheda);
    txImmagine->setText(a.Foto);
    // Caught here so that a bad picture does not stop the load halfway: the service tick, the
    // amounts, the date and the delete button are still to be set.
    try {
        LoadImage();
    } catch (const std::exception &) {
        MsgBoxW(QString::fromUtf8(TestiArticoli::kErroreImmagine), MsgBoxStyle::kOk, ProgramTitle());
    }
    ckIsService->setChecked(a.IsService);
    txCosto->setText(importo(a.Costo, m_ctx.Formati.FormatoImponibili));
    for (int i = 0; i < kListini; ++i)
        txPrezzo[size_t(i)]->setText(importo(a.Prezzi[size_t(i)], m_ctx.Formati.FormatoImponibili));
    // An article without a valid date shows an empty box.
    txU_MOD->setText(a.UltimaModifica.isValid()
                         ? iGridFormat::Format(QVariant(a.UltimaModifica), QLatin1String(kFormatoData))
                         : QString());
    // This is the only place that enables the delete, so elimina always acts on an article that
    // was loaded.
    cmdElimina->setEnabled(true);
    cmdAutoCode->setEnabled(false);
}

void frmArticoli::LoadImage()
{
    // Inside the main window's MDI area it is the subwindow around this widget that gets
    // minimized, so its state is asked. A minimized window has no useful frame size to fit the
    // picture to.
    const auto *sotto = qobject_cast<const QMdiSubWindow *>(parentWidget());
    if (sotto ? sotto->isMinimized() : window()->isMinimized())
        return;
    const QString percorso = TrimBlanks(txImmagine->text());
    // A path that names no picture file empties the box, so the picture of the previous article
    // does not stay.
    if (!FileImmagine(percorso)) {
        imgPic->clear();
        return;
    }
    const QSize riquadro(frFoto->width() - Pixel(kMargineFotoLarghezza),
                         frFoto->height() - Pixel(kMargineFotoAltezza));
    // A picture that cannot be read leaves the previous one, stretched to
    // the whole box.
    imgPic->resize(riquadro);
    // May throw; each caller decides whether the user is told. caricaArticolo shows a message,
    // while the resize and the chooser keep quiet.
    const QImage immagine = LeggiImmagine(percorso);
    // A null image has height 0 and would leave nothing to scale.
    if (immagine.height() <= 0)
        return;
    const QSizeF adattata = AdattaImmagine(QSizeF(riquadro), immagine.size());
    // At least one pixel each way: in a very thin picture a fitted width of 0.3 rounds to 0, and
    // scaling to 0 would give an empty image.
    const QSize pixel(std::max(1, int(std::lround(adattata.width()))), std::max(1, int(std::lround(adattata.height()))));
    // Kept at the size it is shown: a camera's picture would hold many times
    // the memory for nothing.
    imgPic->setPixmap(QPixmap::fromImage(immagine.scaled(pixel, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    // The label shrinks to the picture; left at the size of the whole box it would stretch it out
    // of proportion.
    imgPic->resize(pixel);
}

// The file is read again because the pixmap kept is only as large as it was last shown; enlarging
// that one would blur it.
void frmArticoli::autoStyle_AfterResised()
{
    // A picture that fails here has been reported when it was loaded; the
    // re-layout runs at every step of a resize and keeps quiet.
    try {
        LoadImage();
    } catch (const std::exception &) {
    }
    // Never smaller than the style's tick, which a smaller window would clip.
    const QSize tick = ckIsService->sizeHint();
    // The width is set afresh to the larger of the design width and the style's tick. The height
    // only grows where the re-layout left it below the tick.
    ckIsService->resize(std::max(Pixel(kLarghezzaServizio), tick.width()), std::max(ckIsService->height(), tick.height()));
}

void frmArticoli::cmdCercaArticolo_Click()
{
    Riporta(u"cmdCercaArticolo_Click", u"frmArticoli", [&] {
        QString scelto;
        {
            // The choice is copied out before the dialog is destroyed at the end of this block, so
            // the search window is gone before the article loads. An empty tag means nothing was
            // chosen.
            frmCercaArticoli ricerca(m_ctx, this);
            ricerca.exec();
            scelto = ricerca.tag();
        }
        if (!scelto.isEmpty())
            LoadArticolo(scelto);
    });
}

void frmArticoli::cmdImmagine_Click()
{
    Riporta(u"cmdImmagine_Click", u"frmArticoli", [&] {
        const QString titolo = QStringLiteral("Selezione immagine");
        const QString filtro =
            FiltroDialogo(QStringLiteral("Tutti File immagini (*.jpg,*.gif,*.bmp,*.png)|*.jpg;*.jpeg;*.gif;*.bmp;*.png"));
        // Both ways give an empty string for a cancel, and the article then keeps its picture.
        const QString scelto = s_sceltaFile ? s_sceltaFile(this, titolo, filtro)
                                            : QFileDialog::getOpenFileName(this, titolo, QString(), filtro);
        if (scelto.isEmpty())
            return;
        // LoadImage reads the path from this box, so it must be set first.
        txImmagine->setText(QDir::toNativeSeparators(scelto));
        // The path stays even when the picture cannot be shown.
        try {
            LoadImage();
        } catch (const std::exception &) {
        }
    });
}

// Copies the controls as they stand, amounts still as text; checking is left to VerificaArticolo
// and writing to SalvaArticolo.
ModuloArticolo frmArticoli::modulo() const
{
    ModuloArticolo m;
    // There is no separate flag: azzera enables the box and caricaArticolo disables it, so any
    // other code that changes its state would change the meaning of a save.
    m.Nuovo = txCodice->isEnabled();
    m.Codice = txCodice->text();
    m.Barcode = txBarcode->text();
    m.Descrizione = txDescrizione->text();
    m.Scheda = txDescrizioneEstesa->toPlainText();
    m.Foto = txImmagine->text();
    m.Cat1 = cbCatMer1->currentText();
    m.Cat2 = cbCatMer2->currentText();
    m.Udm = cbUdM->currentText();
    m.IvaVoce = cbIVA->currentText();
    // Taken from the entry's data, as the text carries the description and the blanks too. With no
    // entry chosen the code is empty.
    m.Iva = cbIVA->currentIndex() >= 0 ? TrimBlanks(cbIVA->currentData().toString()) : QString();
    m.Fornitore = fornitoreScelto();
    m.CodArtFor = txCodArtFor->text();
    m.Costo = txCosto->text();
    // The window has nine price boxes, so kListini must not go beyond nine. Index 0 is price 1.
    for (int i = 0; i < kListini; ++i)
        m.Prezzi[size_t(i)] = txPrezzo[size_t(i)]->text();
    m.IsService = ckIsService->isChecked();
    return m;
}

void frmArticoli::cmdSalva_Click()
{
    RiportaIn(QLatin1String(TestiArticoli::kLuogoSalva), [&] { salva(); });
}

void frmArticoli::salva()
{
    // Taken once, before anything is written. aggiornaListe needs these texts after the reset has
    // emptied the controls.
    const ModuloArticolo m = modulo();
    const ControlloArticolo controllo = VerificaArticolo(m);
    if (controllo != ControlloArticolo::Ok) {
        MsgBoxW(MessaggioControllo(controllo), MsgBoxStyle::kOk, ProgramTitle());
        // The focus goes to the control that was refused, after the message has been closed.
        switch (controllo) {
        case ControlloArticolo::CodiceMancante: txCodice->setFocus(); break;
        case ControlloArticolo::DescrizioneMancante: txDescrizione->setFocus(); break;
        case ControlloArticolo::IvaMancante: cbIVA->setFocus(); break;
        case ControlloArticolo::UdmMancante: cbUdM->setFocus(); break;
        case ControlloArticolo::Ok: break;
        }
        return;
    }
    ArticoloSalvato salvato;
    EsitoArticolo esito;
    {
        // The block ends the hourglass before a message about the outcome can appear.
        const Clessidra clessidra;
        esito = SalvaArticolo(m_ctx, m, this, &salvato);
    }
    switch (esito) {
    case EsitoArticolo::Salvato:
        // Reset first, lists after: the reset skips the unit and category lists after a write, and
        // aggiornaListe then adds what this save brought.
        azzera(true);
        aggiornaListe(m, salvato);
        return;
    // The data stays in the window, so only the code has to be changed before saving again.
    case EsitoArticolo::CodiceUsato:
        MsgBoxW(QString::fromUtf8(TestiArticoli::kCodiceUsato), MsgBoxStyle::kOk, ProgramTitle());
        txCodice->setFocus();
        return;
    default:
        // Nothing was written: what the user typed stays, still to be saved.
        return;
    }
}

void frmArticoli::cmdAutoCode_Click()
{
    RiportaIn(QLatin1String(TestiArticoli::kLuogoAutoCode), [&] { autoCode(); });
}

// Only a proposed code changes the box, and this does not save the article. Exhausted codes give a
// message; other outcomes leave everything as it was.
void frmArticoli::autoCode()
{
    QString codice;
    EsitoCodice esito;
    {
        const Clessidra clessidra;
        esito = ProssimoCodice(m_ctx, codice);
    }
    if (esito == EsitoCodice::Proposto)
        txCodice->setText(codice);
    else if (esito == EsitoCodice::Esaurito)
        MsgBoxW(Traduci(QStringLiteral("impossibileautocode")), MsgBoxStyle::kOk, ProgramTitle());
}

// The price list of the list chosen beside the button.
void frmArticoli::cmdStampa_Click()
{
    Riporta(u"cmdStampa_Click", u"frmArticoli", [&] {
        // Made at the first print and kept for later ones until the window is destroyed.
        if (!m_elenchi)
            m_elenchi = std::make_unique<StampaElenchi>(m_ctx);
        m_elenchi->StampaListino(cbListino->currentText().toInt());
    });
}

void frmArticoli::cmdElimina_Click()
{
    RiportaIn(QLatin1String(TestiArticoli::kLuogoElimina), [&] { elimina(); });
}

// Asks first, and resets the window only if the article was really deleted; on any other outcome
// it stays on screen. The code is the loaded one, since the box is disabled while an article is
// shown.
void frmArticoli::elimina()
{
    if (MsgBoxW(Traduci(QStringLiteral("CONFERMIELIMINAZIONE")), MsgBoxStyle::kConfirm, ProgramTitle())
        != MsgBoxAnswer::kYes)
        return;
    if (EliminaArticolo(m_ctx, txCodice->text(), this) != EsitoEliminazione::Eliminato)
        return;
    azzera(true);
}

void frmArticoli::cmdEsci_Click()
{
    // Inside the main window the frame around this widget has to be closed, not just its content;
    // standing alone, the window closes itself.
    if (auto *sotto = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sotto->close();
    else
        close();
}

// --- Supplier box ---------------------------------------------------------------

void frmArticoli::cbFornitore_Change()
{
    // A pick from the list puts the entry's text into the box: that is no
    // typing, and a refill would drop the pick.
    const int i = cbFornitore->currentIndex();
    // The index alone is not enough, as it may still point to an entry while the user types
    // something else. It counts as a pick only when the text matches too.
    const bool scelta = i >= 0 && cbFornitore->itemText(i) == cbFornitore->currentText();
    // When azzera empties the box no refill is made here, because azzera takes care of the list
    // itself.
    if (!m_fornitoreDaFinestra && !scelta) {
        AutoCompleteFornitori(m_ctx, cbFornitore, LoadingArticolo || m_fornitoreSenzaLista);
        m_fornitoriTutti = cbFornitore->currentText().isEmpty();
    }
    abilitaSalva();
}

// Tries the picked entry first, then the supplier of the loaded article, and otherwise returns
// nothing. Typed text that merely resembles a name designates no supplier.
std::optional<qint32> frmArticoli::fornitoreScelto() const
{
    const int i = cbFornitore->currentIndex();
    if (i >= 0 && cbFornitore->itemText(i) == cbFornitore->currentText())
        return qint32(cbFornitore->itemData(i).toInt());
    // Compared after the cut to 50 characters because cbFornitore_LostFocus shortens the box: a
    // loaded name of 60 characters, cut to 50 on leaving, still stands for its supplier.
    if (m_fornitoreCaricato != 0
        && testoFornitore(cbFornitore->currentText()) == testoFornitore(m_testoFornitoreCaricato))
        return m_fornitoreCaricato;
    return std::nullopt;
}

void frmArticoli::cbFornitore_LostFocus()
{
    // The corrections below change the text and may refill the list, which must not open when the
    // user has already gone elsewhere.
    const Finche chiusa(m_fornitoreSenzaLista);
    const QString testo = testoFornitore(cbFornitore->currentText());
    // Written back only if it differs, which spares a needless refill.
    if (testo != cbFornitore->currentText())
        cbFornitore->setEditText(testo);
    // An empty box names no supplier and has nothing to refuse.
    if (!testo.isEmpty() && !fornitoreScelto()) {
        // Text typed without picking an entry is refused: after the tone the box is emptied, and
        // the change handler refills the list for the empty text.
        Beep(kBeepHz, kBeepMs);
        cbFornitore->setEditText(QString());
    }
}

void frmArticoli::focusChanged(QWidget *old, QWidget *now)
{
    // Moving between the box and its open list is not leaving it. Losing the focus to no widget at
    // all counts as leaving, since parteDi is false for null.
    if (parteDi(cbFornitore, old) && !parteDi(cbFornitore, now))
        Riporta(u"cbFornitore_LostFocus", u"frmArticoli", [&] { cbFornitore_LostFocus(); });

    // Entering a text box or a free-text list selects its whole text.
    QWidget *selezionabili[] = {txCodice,     txBarcode,   txCodArtFor, txDescrizione, txDescrizioneEstesa,
                                txCosto,      cbCatMer1,   cbCatMer2,   cbFornitore,   cbUdM};
    // Selects on entry only: a move inside the same control, such as back from its list, keeps the
    // cursor and the selection.
    auto seleziona = [&](QWidget *c) {
        if (parteDi(c, now) && !parteDi(c, old))
            SelectAll(c);
    };
    for (QWidget *c : selezionabili)
        seleziona(c);
    for (QLineEdit *t : txPrezzo)
        seleziona(t);
}

bool frmArticoli::eventFilter(QObject *watched, QEvent *event)
{
    // Sees the keys before the control does; returning true keeps the key from it.
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Amounts take the decimal comma whichever of the two marks is typed.
        auto *casella = qobject_cast<QLineEdit *>(watched);
        // Typing 12.5 gives 12,5. Only the typed key is exchanged, so pasted text is not touched.
        // The supplier list is no QLineEdit and keeps its full stops.
        if (casella && k->text() == QLatin1String(".")) {
            casella->insert(QStringLiteral(","));
            return true;
        }
        // Enter in the supplier box leaves the focus there.
        if (watched == cbFornitore && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
            && !cbFornitore->view()->isVisible()) {
            // With the list open this branch is skipped and the key goes on to the control.
            cbFornitore->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
