// The company settings window.
#include "settings/frmConfigura.h"

#include "controls/forms/Forms.h"
#include "data/AppContext.h"
#include "data/Riporta.h"
#include "data/modAdoCommon.h"
#include "data/modCombo.h"
#include "data/modGlobal.h"
#include "data/modLingua.h"
#include "data/modPaesi.h"
#include "einvoice/FEGlobal.h"
#include "fiscal/frmConfiguraRDC.h"
#include "lists/frmImportExport.h"
#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/MsgBox.h"
#include "platform/UserSettings.h"
#include "platform/iGrid.h"
#include "settings/CodiciIva.h"
#include "settings/ConfiguraAzienda.h"
#include "settings/ConfiguraDefault.h"
#include "shell/DialoghiFile.h"
#include "shell/frmUtenti.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTableView>
#include <cmath>
#include <utility>

namespace {

// Runs the modal window in which the company record, the VAT codes, the logo and the document
// defaults are edited. The constructor builds the controls, connects them and then loads the
// values; loading fires the change signals, so the confirm buttons are disabled at its end. From
// then on an enabled company button means unsaved data, and closing relies on that. VAT rows take
// another path: a cell is checked before its edit is taken, and a complete row is stored right
// after it. The handlers share the last visited grid row and the codes kept parallel to the
// default-VAT boxes.
frmConfigura::SceltaFile s_sceltaFile;

// This length and the next tell CodiceDaVoce how many characters to keep from the end of an
// entry's key; a longer key would lose its front.
constexpr int kLunghezzaRegime = 4;
constexpr int kLunghezzaProvincia = 2;
constexpr int kCaratteriCapitale = 60;
constexpr int kCaratteriPec = 100;
constexpr int kCaratteriIndirizzoSede = 60;
constexpr int kCaratteriNumeroRea = 60;
// Room for a header's text beside its sort mark and its border.
constexpr int kMargineIntestazione = 16;

const char *kLuogoLogo = " in Quindaro.frmConfigura.LoadLogo";
const char *kLuogoFillAliquote = "Procedura FillAliquote di Form frmConfigura";

const char *kDomandaSalvataggio = "I dati dell'azienda sono stati modificati e non salvati.\n"
                                  "Salvarli prima di uscire?";

// A box limited to the record's column of its member: the smaller of the
// window's own limit (0 for none) and what the column holds.
QLineEdit *casellaColonna(QWidget *parent, const char *nome, const QRect &geo, QString DatiAzienda::*membro,
                          int limite = 0)
{
    // A width of 0 or less means that the column sets no limit, and the window's own applies. A
    // column of 50 with a limit of 11 gives 11, a column of 10 with the same limit gives 10, and a
    // limit of 0 leaves the column's width.
    int caratteri = LarghezzaColonna(membro);
    if (limite > 0 && (caratteri <= 0 || limite < caratteri))
        caratteri = limite;
    return Casella(parent, nome, geo, caratteri);
}

QString testoCella(const iGrid *g, int row, const char *key)
{
    return NullStr(g->CellValue(row, key));
}

} // namespace

// The chooser is static: it serves every window of this class, including those opened later, until
// it is replaced. An empty function brings back the standard file dialog in cmdBrowseLogo_Click.
void frmConfigura::SetSceltaFileLogo(SceltaFile scelta)
{
    s_sceltaFile = std::move(scelta);
}

// The order of the three last steps matters: controls must exist before they are connected, and
// Form_Load fills them last, through the connected handlers. `titolare` may be null, which
// disables the printer set-up; otherwise it is kept as a bare pointer and must outlive the window.
frmConfigura::frmConfigura(AppContext &ctx, TitolareFacciata *titolare, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_ctx(ctx), m_titolare(titolare)
{
    setObjectName(QStringLiteral("frmConfigura"));
    setModal(true);
    setWindowTitle(QStringLiteral("configurazione"));
    setFont(Carattere());
    // The controls stand at absolute positions with no layout behind them, so the size is fixed.
    setFixedSize(Pixel(12840), Pixel(9330));

    creaControlli();
    collegaModifiche();
    Riporta(u"Form_Load", u"frmConfigura", [&] { Form_Load(); });
}

frmConfigura::~frmConfigura() = default;

// Creates, places and connects the controls but loads no data. The Italian texts given here are
// replaced by SetLingua for the controls in its tables; others, such as "capitale sociale", keep
// the text written here. Children are created in the order in which the Tab key visits them.
void frmConfigura::creaControlli()
{
    // --- company block ---------------------------------------------------------
    // Rows of captions on the left and boxes on the right, 360 twips apart.
    auto y = [](int riga) { return 120 + riga * 360; };
    // Captions start 45 twips below the top of their box so that the two texts line up. Row 3, for
    // example, has its boxes at 120 + 3 * 360 = 1200 and its captions at 1245.
    UniLabel0 = Etichetta(this, "UniLabel0", Twips(120, y(0) + 45, 1770, 270), QStringLiteral("nome azienda"));
    txAz_Nome = casellaColonna(this, "txAz_Nome", Twips(1950, y(0), 4770, 330), &DatiAzienda::Nome);
    UniLabel1 = Etichetta(this, "UniLabel1", Twips(120, y(1) + 45, 1770, 270), QStringLiteral("attività azienda"));
    txAz_Attivita = casellaColonna(this, "txAz_Attivita", Twips(1950, y(1), 4770, 330), &DatiAzienda::Attivita);
    UniLabel2 = Etichetta(this, "UniLabel2", Twips(120, y(2) + 45, 1770, 270), QStringLiteral("indirizzo azienda"));
    txAz_Indirizzo = casellaColonna(this, "txAz_Indirizzo", Twips(1950, y(2), 4770, 330), &DatiAzienda::Indirizzo);
    UniLabel3 = Etichetta(this, "UniLabel3", Twips(120, y(3) + 45, 1770, 270), QStringLiteral("CAP"));
    txAz_CAP = casellaColonna(this, "txAz_CAP", Twips(1950, y(3), 960, 330), &DatiAzienda::Cap);
    UniLabel4 = Etichetta(this, "UniLabel4", Twips(3030, y(3) + 45, 1320, 270), QStringLiteral("città azienda"));
    txAz_Citta = casellaColonna(this, "txAz_Citta", Twips(4380, y(3), 2340, 330), &DatiAzienda::Citta);
    UniLabel5 = Etichetta(this, "UniLabel5", Twips(120, y(4) + 45, 1770, 270), QStringLiteral("telefono azienda"));
    txAz_Tel = casellaColonna(this, "txAz_Tel", Twips(1950, y(4), 1650, 330), &DatiAzienda::Tel);
    UniLabel6 = Etichetta(this, "UniLabel6", Twips(3720, y(4) + 45, 1230, 270), QStringLiteral("fax azienda"));
    txAz_Fax = casellaColonna(this, "txAz_Fax", Twips(5010, y(4), 1710, 330), &DatiAzienda::Fax);
    UniLabel7 = Etichetta(this, "UniLabel7", Twips(120, y(5) + 45, 1770, 270), QStringLiteral("mail - sito web"));
    txAz_MailSito = casellaColonna(this, "txAz_MailSito", Twips(1950, y(5), 4770, 330), &DatiAzienda::MailSito);
    UniLabel8 = Etichetta(this, "UniLabel8", Twips(120, y(6) + 45, 1770, 270), QStringLiteral("partita IVA"));
    // The last argument limits the typing to 11 characters where the column would hold more; the
    // tax code below has its own limit of 16.
    txAz_PIVA = casellaColonna(this, "txAz_PIVA", Twips(1950, y(6), 1650, 330), &DatiAzienda::PartitaIva, 11);
    UniLabel9 = Etichetta(this, "UniLabel9", Twips(3720, y(6) + 45, 1260, 270), QStringLiteral("codice fiscale"));
    txAz_CF = casellaColonna(this, "txAz_CF", Twips(5010, y(6), 1710, 330), &DatiAzienda::CodFiscale, 16);

    // --- electronic invoicing -----------------------------------------------------
    FrameFE = Cornice(this, "FrameFE", Twips(120, 2700, 6600, 3600));
    // The enabling check and its label stand on the frame's top edge, as its caption.
    ckAttivaFE = Spunta(FrameFE, "ckAttivaFE", Twips(150, 0, 270, 270));
    UniLabel34 = Etichetta(FrameFE, "UniLabel34", Twips(450, 15, 150, 240),
                           QStringLiteral("attiva fatturazione elettronica"));
    // The width given above is just a start: the label grows to the width of its text.
    UniLabel34->setAutoSize(true);
    // The filled background covers the frame's line behind the caption.
    UniLabel34->setAutoFillBackground(true);

    // Inside the frame: a caption column, boxes across the frame or in two
    // pairs of caption and box.
    auto f = [](int riga) { return 300 + riga * 360; };
    // Both layouts end on the same right edge: a full box reaches 2130 + 4350 = 6480, and the
    // second box of a pair 5130 + 1350 = 6480. A half box ends at 3720, which leaves 120 twips
    // before the second caption.
    constexpr int xBox = 2130, wIntero = 4350, wMezzo = 1590, xEtic2 = 3840, wEtic2 = 1260, xBox2 = 5130, wBox2 = 1350;
    UniLabel20 = Etichetta(FrameFE, "UniLabel20", Twips(120, f(0) + 45, 1980, 270), QStringLiteral("nazione"));
    cbNazione = Lista(FrameFE, "cbNazione", Twips(xBox, f(0), wIntero, 330), true);
    UniLabel33 = Etichetta(FrameFE, "UniLabel33", Twips(120, f(1) + 45, 1980, 270), QStringLiteral("regime fiscale"));
    cbRegimeFiscale = Lista(FrameFE, "cbRegimeFiscale", Twips(xBox, f(1), wIntero, 330), false);
    UniLabel30 = Etichetta(FrameFE, "UniLabel30", Twips(120, f(2) + 45, 1980, 270), QStringLiteral("PEC aziendale"));
    txPEC = casellaColonna(FrameFE, "txPEC", Twips(xBox, f(2), wIntero, 330), &DatiAzienda::Pec, kCaratteriPec);
    UniLabel22 = Etichetta(FrameFE, "UniLabel22", Twips(120, f(3) + 45, 1980, 270),
                           QStringLiteral("indirizzo sede legale"));
    txIndirizzoSede = casellaColonna(FrameFE, "txIndirizzoSede", Twips(xBox, f(3), wIntero, 330),
                                     &DatiAzienda::SedeIndirizzo, kCaratteriIndirizzoSede);
    UniLabel24 = Etichetta(FrameFE, "UniLabel24", Twips(120, f(4) + 45, 1980, 270), QStringLiteral("comune sede"));
    txComuneSede =
        casellaColonna(FrameFE, "txComuneSede", Twips(xBox, f(4), wIntero, 330), &DatiAzienda::SedeComune, 60);
    UniLabel23 = Etichetta(FrameFE, "UniLabel23", Twips(120, f(5) + 45, 1980, 270), QStringLiteral("CAP"));
    txCapSede = casellaColonna(FrameFE, "txCapSede", Twips(xBox, f(5), wMezzo, 330), &DatiAzienda::SedeCap, 5);
    UniLabel25 = Etichetta(FrameFE, "UniLabel25", Twips(xEtic2, f(5) + 45, wEtic2, 270),
                           QStringLiteral("provincia sede"));
    cbProvinciaSede = Lista(FrameFE, "cbProvinciaSede", Twips(xBox2, f(5), wBox2, 330), false);
    UniLabel29 = Etichetta(FrameFE, "UniLabel29", Twips(120, f(6) + 45, 1980, 270),
                           QStringLiteral("codice destinazione F.E."));
    txCodDest =
        casellaColonna(FrameFE, "txCodDest", Twips(xBox, f(6), wMezzo, 330), &DatiAzienda::CodiceDestinatario, 7);
    UniLabel27 = Etichetta(FrameFE, "UniLabel27", Twips(xEtic2, f(6) + 45, wEtic2, 270),
                           QStringLiteral("provincia REA"));
    cbProvinciaRea = Lista(FrameFE, "cbProvinciaRea", Twips(xBox2, f(6), wBox2, 330), false);
    UniLabel26 = Etichetta(FrameFE, "UniLabel26", Twips(120, f(7) + 45, 1980, 270), QStringLiteral("capitale sociale"));
    // Limited by the window alone and not by a column: the box holds an amount as text, which
    // ImportoDigitato turns into a number at the save.
    txCapitaleSociale = Casella(FrameFE, "txCapitaleSociale", Twips(xBox, f(7), wMezzo, 330), kCaratteriCapitale);
    txCapitaleSociale->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    UniLabel28 = Etichetta(FrameFE, "UniLabel28", Twips(xEtic2, f(7) + 45, wEtic2, 270), QStringLiteral("numero REA"));
    txNumeroRea = casellaColonna(FrameFE, "txNumeroRea", Twips(xBox2, f(7), wBox2, 330), &DatiAzienda::NumeroRea,
                                 kCaratteriNumeroRea);
    UniLabel31 = Etichetta(FrameFE, "UniLabel31", Twips(120, f(8) + 45, 1980, 270), QStringLiteral("socio unico"),
                           Label_Bexa::E_Alignment::aCenter);
    ckSocioUnico = Spunta(FrameFE, "ckSocioUnico", Twips(xBox, f(8) + 30, 270, 270));
    UniLabel32 = Etichetta(FrameFE, "UniLabel32", Twips(xEtic2, f(8) + 45, wEtic2, 270),
                           QStringLiteral("in liquidazione"), Label_Bexa::E_Alignment::aCenter);
    ckLiquidazione = Spunta(FrameFE, "ckLiquidazione", Twips(xBox2, f(8) + 30, 270, 270));

    // --- VAT codes ------------------------------------------------------------------
    UniLabel11 = Etichetta(this, "UniLabel11", Twips(120, 6495, 1800, 270), QStringLiteral("codici IVA"));
    cmdUtenti = Pulsante(this, "cmdUtenti", Twips(2550, 6420, 1500, 390), QStringLiteral("ute"));
    cmdConfermaAzienda = Pulsante(this, "cmdConfermaAzienda", Twips(4140, 6420, 2580, 390),
                                  QStringLiteral("conferma dati azienda"));
    iGridIva = new iGrid(this);
    iGridIva->setObjectName(QStringLiteral("iGridIva"));
    iGridIva->setGeometry(Twips(120, 6870, 6600, 1890));
    iGridIva->SetGridFontSize(kPuntiFinestra);
    cmdNuovaIVA = Pulsante(this, "cmdNuovaIVA", Twips(120, 8850, 1800, 390), QStringLiteral("aggiungi aliquota"));
    cmdEliminaIva = Pulsante(this, "cmdEliminaIva", Twips(2010, 8850, 1680, 390), QStringLiteral("elimina aliquota"));
    // Stays disabled until the cursor stands on a complete row; see aggiornaElimina.
    cmdEliminaIva->setEnabled(false);
    cmdConfiguraECR = Pulsante(this, "cmdConfiguraECR", Twips(3780, 8850, 2940, 390),
                               QStringLiteral("configura registratore cassa"));
    // Form_Load shows it as its last step, so a load that breaks off earlier leaves it hidden.
    cmdConfiguraECR->setVisible(false);

    // --- logo and defaults ------------------------------------------------------------
    // The logo's box stands centred over the defaults' column.
    const QRect riquadroLogo = Twips(6840 + (5880 - int(kLogoLarghezzaTwips)) / 2, 120, int(kLogoLarghezzaTwips),
                                     int(kLogoAltezzaTwips));
    // Created before the picture's label and so stacked beneath it, as Qt puts later siblings on
    // top. Both share one rectangle, which starts at 6840 + (5880 - 4755) / 2 = 7402 twips.
    shBack = new QFrame(this);
    shBack->setObjectName(QStringLiteral("shBack"));
    shBack->setGeometry(riquadroLogo);
    shBack->setFrameShape(QFrame::Box);
    shBack->setAutoFillBackground(true);
    QPalette bianco = shBack->palette();
    bianco.setColor(QPalette::Window, Qt::white);
    shBack->setPalette(bianco);
    imgLogo = new QLabel(this);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setGeometry(riquadroLogo);
    // The label stretches the picture to its own size. LoadLogo therefore gives the label the
    // right proportions and does not scale the picture itself.
    imgLogo->setScaledContents(true);
    m_logoTwips = QSizeF(kLogoLarghezzaTwips, kLogoAltezzaTwips);

    UniLabel12 = Etichetta(this, "UniLabel12", Twips(6840, 3000, 4500, 270), QStringLiteral("percordo immagine logo"));
    txLogoPath = Casella(this, "txLogoPath", Twips(6840, 3270, 5400, 330), 0);
    // Lets eventFilter take the Return key in this box before the dialog acts on it.
    txLogoPath->installEventFilter(this);
    cmdBrowseLogo = Pulsante(this, "cmdBrowseLogo", Twips(12300, 3270, 420, 330), QStringLiteral("..."));

    UniLabel14 = Etichetta(this, "UniLabel14", Twips(6840, 3825, 2250, 270), QStringLiteral("pagamento standard"));
    cbPagamentoDef = Lista(this, "cbPagamentoDef", Twips(9150, 3780, 3570, 330), true);
    UniLabel15 = Etichetta(this, "UniLabel15", Twips(6840, 4245, 2250, 270), QStringLiteral("trasporto standard"));
    cbTrasportoDef = Lista(this, "cbTrasportoDef", Twips(9150, 4200, 3570, 330), true);
    UniLabel16 = Etichetta(this, "UniLabel16", Twips(6840, 4665, 2250, 270), QStringLiteral("aspetto standard"));
    cbAspettoDef = Lista(this, "cbAspettoDef", Twips(9150, 4620, 3570, 330), true);
    UniLabel17 = Etichetta(this, "UniLabel17", Twips(6840, 5085, 2250, 270), QStringLiteral("IVA standard"));
    cbIVADef = Lista(this, "cbIVADef", Twips(9150, 5040, 3570, 330), false);
    UniLabel18 = Etichetta(this, "UniLabel18", Twips(6840, 5505, 2250, 270), QStringLiteral("IVA standard intra CEE"));
    cbDefaultIvaIntra = Lista(this, "cbDefaultIvaIntra", Twips(9150, 5460, 3570, 330), false);
    UniLabel19 = Etichetta(this, "UniLabel19", Twips(6840, 5925, 2250, 270), QStringLiteral("IVA standard Extra CEE"));
    cbDefaultIvaExtra = Lista(this, "cbDefaultIvaExtra", Twips(9150, 5880, 3570, 330), false);
    UniLabel21 = Etichetta(this, "UniLabel21", Twips(6840, 6345, 2250, 270), QStringLiteral("prezzi vendita ivati"));
    ckPrezziIvaInclusa = Spunta(this, "ckPrezziIvaInclusa", Twips(9150, 6345, 270, 270));
    UniLabel13 = Etichetta(this, "UniLabel13", Twips(6840, 6765, 2250, 270), QStringLiteral("avvisa se giacenze < 0"));
    ckAvvisaGiacenze = Spunta(this, "ckAvvisaGiacenze", Twips(9150, 6765, 270, 270));

    cmdImportExport = Pulsante(this, "cmdImportExport", Twips(6840, 7530, 5880, 450), QStringLiteral("importexport"));
    cmdConfermaDefault = Pulsante(this, "cmdConfermaDefault", Twips(6840, 8130, 5880, 450),
                                  QStringLiteral("conferma default"));
    cmdEsci = Pulsante(this, "cmdEsci", Twips(6840, 8730, 5880, 450), QStringLiteral("esci da configurazione"));

    // The printer set-up hands its new facade to the main window; without
    // that window there is nothing to hand it to.
    cmdConfiguraECR->setEnabled(m_titolare != nullptr);

    connect(cmdConfermaAzienda, &vkMultiButton::Click, this, &frmConfigura::cmdConfermaAzienda_Click);
    connect(cmdConfermaDefault, &vkMultiButton::Click, this, &frmConfigura::cmdConfermaDefault_Click);
    connect(cmdBrowseLogo, &vkMultiButton::Click, this, &frmConfigura::cmdBrowseLogo_Click);
    connect(cmdUtenti, &vkMultiButton::Click, this, &frmConfigura::cmdUtenti_Click);
    connect(cmdImportExport, &vkMultiButton::Click, this, &frmConfigura::cmdImportExport_Click);
    connect(cmdConfiguraECR, &vkMultiButton::Click, this, &frmConfigura::cmdConfiguraECR_Click);
    connect(cmdEsci, &vkMultiButton::Click, this, &frmConfigura::cmdEsci_Click);
    connect(cmdNuovaIVA, &vkMultiButton::Click, this, &frmConfigura::cmdNuovaIVA_Click);
    connect(cmdEliminaIva, &vkMultiButton::Click, this, &frmConfigura::cmdEliminaIva_Click);
    // The three grid signals share the work: this one may change or refuse the typed value, the
    // next stores the row with the accepted value, and the last drops an incomplete row when the
    // cursor leaves it.
    connect(iGridIva, &iGrid::BeforeCommitEdit, this, &frmConfigura::iGridIva_BeforeCommitEdit);
    connect(iGridIva, &iGrid::AfterCommitEdit, this, &frmConfigura::iGridIva_AfterCommitEdit);
    connect(iGridIva, &iGrid::CurCellChange, this, &frmConfigura::iGridIva_CurCellChange);
    connect(cbNazione, &QComboBox::editTextChanged, this, &frmConfigura::cbNazione_Change);
    // The line edit reports the user's own edits before the box reports the
    // changed text.
    connect(cbNazione->lineEdit(), &QLineEdit::textEdited, this, [this] { m_nazioneDigitata = true; });
}

// Every edit that matters for a save enables the confirm button of its panel,
// and nothing else does: an editable box selects the entry of its text when
// the focus merely passes through it, which changes no value, so those boxes
// count changes of their text only.
void frmConfigura::collegaModifiche()
{
    // textChanged also fires for texts set by code, unlike textEdited. Whoever fills these boxes
    // must disable the button afterwards, as Form_Load and confermaAzienda do.
    for (QLineEdit *t : {txAz_Nome, txAz_Attivita, txAz_Indirizzo, txAz_CAP, txAz_Citta, txAz_Tel, txAz_Fax,
                         txAz_MailSito, txAz_PIVA, txAz_CF, txCodDest, txPEC, txIndirizzoSede, txCapSede,
                         txComuneSede, txNumeroRea, txCapitaleSociale})
        connect(t, &QLineEdit::textChanged, this, &frmConfigura::abilitaAzienda);
    for (QCheckBox *c : {ckAttivaFE, ckSocioUnico, ckLiquidazione})
        connect(c, &QCheckBox::toggled, this, &frmConfigura::abilitaAzienda);
    for (QComboBox *c : {cbRegimeFiscale, cbProvinciaSede, cbProvinciaRea})
        connect(c, &QComboBox::currentIndexChanged, this, &frmConfigura::abilitaAzienda);
    // cbNazione: its change handler enables the button.

    connect(txLogoPath, &QLineEdit::textChanged, this, &frmConfigura::abilitaDefault);
    for (QComboBox *c : {cbPagamentoDef, cbTrasportoDef, cbAspettoDef})
        connect(c, &QComboBox::editTextChanged, this, &frmConfigura::abilitaDefault);
    for (QComboBox *c : {cbIVADef, cbDefaultIvaIntra, cbDefaultIvaExtra})
        connect(c, &QComboBox::currentIndexChanged, this, &frmConfigura::abilitaDefault);
    for (QCheckBox *c : {ckPrezziIvaInclusa, ckAvvisaGiacenze})
        connect(c, &QCheckBox::toggled, this, &frmConfigura::abilitaDefault);
}

// Takes no argument, so that signals carrying a text, a state or an index can all be connected to
// it. The button's enabled state is also the mark for unsaved company data that reject() reads.
void frmConfigura::abilitaAzienda() { cmdConfermaAzienda->setEnabled(true); }
void frmConfigura::abilitaDefault() { cmdConfermaDefault->setEnabled(true); }

// Pairs controls with their language keys. A control with a translated caption needs an entry in
// one of the two tables, or it keeps the text given when it was created. Labels and buttons are
// kept apart because one takes setText and the other setCaption.
void frmConfigura::SetLingua()
{
    const std::pair<Label_Bexa *, const char *> etichette[] = {
        {UniLabel0, "NOMEAZIENDA"},      {UniLabel1, "ATTIVITA"},          {UniLabel2, "INDIRIZZOAZ"},
        {UniLabel3, "CAPAZ"},            {UniLabel4, "CITTAAZ"},           {UniLabel5, "TELAZ"},
        {UniLabel6, "FAXAZ"},            {UniLabel7, "MAILSITOAZ"},        {UniLabel8, "PIVAAZ"},
        {UniLabel9, "CFAZ"},             {UniLabel11, "CODICIIVA"},        {UniLabel12, "PERCORSOLOGO"},
        {UniLabel14, "PAGAMENTODEFAULT"}, {UniLabel15, "TRASPORTODEFAULT"}, {UniLabel16, "ASPETTODEFAULT"},
        {UniLabel17, "IVADEFAULT"},      {UniLabel18, "IVADEFAULTINTRA"},  {UniLabel19, "IVADEFAULTEXTRA"},
        {UniLabel20, "NAZIONE"},         {UniLabel21, "PREZZIIVAINCLUSA"},
    };
    for (const auto &[l, chiave] : etichette)
        l->setText(Traduci(QLatin1String(chiave)));
    const std::pair<vkMultiButton *, const char *> pulsanti[] = {
        {cmdConfermaAzienda, "CONFERMAAZIENDA"}, {cmdUtenti, "UTENTI"},       {cmdConfermaDefault, "CONFERMADEFAULT"},
        {cmdEsci, "ESCIDACONFIGURAZIONE"},      {cmdNuovaIVA, "AGGIUNGIIVA"}, {cmdEliminaIva, "ELIMINAIVA"},
        {cmdImportExport, "IMPORTEXPORT"},
    };
    for (const auto &[b, chiave] : pulsanti)
        b->setCaption(Traduci(QLatin1String(chiave)));
}

// Fills the window from the context, the user's settings and the database. Setting a control may
// fire its change signal, so anything added here that sets a value belongs before the two confirm
// buttons are disabled.
void frmConfigura::Form_Load()
{
    SetLingua();

    txAz_Attivita->setText(m_ctx.Azienda.Attivita);
    txAz_CAP->setText(m_ctx.Azienda.Cap);
    txAz_CF->setText(m_ctx.Azienda.CodFiscale);
    txAz_Citta->setText(m_ctx.Azienda.Citta);
    txAz_Fax->setText(m_ctx.Azienda.Fax);
    txAz_Indirizzo->setText(m_ctx.Azienda.Indirizzo);
    txAz_MailSito->setText(m_ctx.Azienda.MailSito);
    txAz_Nome->setText(m_ctx.Azienda.Nome);
    txAz_PIVA->setText(m_ctx.Azienda.PartitaIva);
    txAz_Tel->setText(m_ctx.Azienda.Tel);

    // Setting the text fills the list through the change handler, closed:
    // the window is not shown yet.
    cbNazione->setEditText(GetSetting(QLatin1String(kApplicazione), QLatin1String(kSezioneDefault),
                                      QStringLiteral("NAZIONE"), QString()));
    // Called directly as well, because setting the text the box already has sends no signal: with
    // no stored nation the text stays "" and the list would not be filled.
    cbNazione_Change();

    ckPrezziIvaInclusa->setChecked(m_ctx.Azienda.PrezziIvati);
    ckAttivaFE->setChecked(m_ctx.Azienda.FeAbilitata);
    mostraAziendaSalvata();
    ckLiquidazione->setChecked(m_ctx.Azienda.InLiquidazione);
    ckSocioUnico->setChecked(m_ctx.Azienda.SocioUnico);

    const FECodeTables &fe = FEGlobal();
    // The stored codes select the entries; the two province boxes share one table but hold
    // separate choices.
    riempiCodici(cbRegimeFiscale, *fe.enumRegimeFiscale, m_ctx.Azienda.RegimeFiscale);
    riempiCodici(cbProvinciaSede, *fe.enumProvince, m_ctx.Azienda.SedeProvincia);
    riempiCodici(cbProvinciaRea, *fe.enumProvince, m_ctx.Azienda.ProvinciaRea);

    caricaPannelli();

    // Has to follow the filling above, whose signals enable both buttons. Left enabled, the
    // company button would make reject() ask about saving a window nobody has touched.
    cmdConfermaAzienda->setEnabled(false);
    cmdConfermaDefault->setEnabled(false);

    // A reminder and no barrier: loading goes on, so that the missing data can be typed in. The
    // tax code or the VAT number alone is enough, as in VerificaAzienda.
    if (m_ctx.Azienda.Nome.isEmpty() || (m_ctx.Azienda.CodFiscale.isEmpty() && m_ctx.Azienda.PartitaIva.isEmpty()))
        MsgBoxW(Traduci(QStringLiteral("INSERIRENOMEEPARTITAIVA")), MsgBoxStyle::kOk);

    cmdConfiguraECR->setVisible(true);
}

// Fills a box from a code table and selects the entry whose key equals `scelto`, letter case
// included; the first match counts. A code the table does not have leaves the box without a
// choice, and confermaAzienda then reads an empty text from currentData().
void frmConfigura::riempiCodici(QComboBox *box, const StringEnumCollection &tabella, const QString &scelto)
{
    box->clear();
    int indice = -1;
    for (const auto &voce : tabella) {
        // The code rides with the entry, out of sight: an entry padded out to
        // hide it would open a list wider than the screen.
        box->addItem(voce->Description(), voce->Key());
        if (indice < 0 && voce->Key() == scelto)
            indice = box->count() - 1;
    }
    // Set even when nothing matched: a box that is not editable selects its first entry by itself
    // when it is added, which would show a code the record does not hold.
    box->setCurrentIndex(indice);
}

// The defaults panel and the VAT codes.
void frmConfigura::caricaPannelli()
{
    // The lists come before the texts set further down, since refilling an editable box may change
    // the text it shows.
    FillAspetto(m_ctx, cbAspettoDef);
    FillPagamenti(m_ctx, cbPagamentoDef);
    FillTrasporti(m_ctx, cbTrasportoDef);

    // Selects the three VAT defaults on its own, which is why they are missing from the settings
    // applied below.
    FillAliquote();

    const DefaultDocumenti d = LeggiDefault();
    txLogoPath->setText(d.LogoPath);
    cbPagamentoDef->setEditText(d.Pagamento);
    cbTrasportoDef->setEditText(d.Trasporto);
    cbAspettoDef->setEditText(d.Aspetto);
    ckAvvisaGiacenze->setChecked(d.AvvisaGiacenze);

    // Reads the path from its box, so the box has to be filled first.
    LoadLogo();
    caricaGriglia();
}

void frmConfigura::caricaGriglia()
{
    iGrid *g = iGridIva;
    // Columns, lists and rows are rebuilt together, and the drawing waits for EndUpdate.
    g->BeginUpdate();
    g->Clear(true);
    g->ComboLists().Clear();
    // Registered under the name by which the nature column refers to it below. Items show a text
    // and give a number, so the column's cells hold the number.
    iGridComboList &nature = g->ComboLists().Add(QStringLiteral("NATURA"));
    for (const VoceNatura &v : ElencoNature(m_ctx))
        nature.AddItem(v.testo, v.valore);

    // Carries the row's id. The handlers read it to tell a stored row from a new one and to know
    // which code to delete.
    g->AddCol(QLatin1String(ColonneIva::kId), QString(), iGridTextFlags::kHeaderLeft, -1, -1, false);
    g->AddCol(QLatin1String(ColonneIva::kCodice), Traduci(QStringLiteral("CODICEIVA")));
    g->AddCol(QLatin1String(ColonneIva::kDescrizione), Traduci(QStringLiteral("DESCRIZIONEIVA")));
    g->AddCol(QLatin1String(ColonneIva::kAliquota), Traduci(QStringLiteral("ALIQUOTAIVA")));
    g->SetColFormat(ColonneIva::kAliquota, QStringLiteral("#0.00"));
    g->SetColAlign(ColonneIva::kAliquota, iGridTextFlags::kRight | iGridTextFlags::kVCenter);
    g->AddCol(QLatin1String(ColonneIva::kReparto), Traduci(QStringLiteral("REPARTO")));
    g->SetColAlign(ColonneIva::kReparto, iGridTextFlags::kRight | iGridTextFlags::kVCenter);
    g->AddCol(QLatin1String(ColonneIva::kNote), Traduci(QStringLiteral("NOTEIVA")));
    g->AddCol(QLatin1String(ColonneIva::kNatura), QStringLiteral("natura IVA"));
    g->SetColComboList(ColonneIva::kNatura, QStringLiteral("NATURA"));

    Recordset rs;
    // The column keys above are the field names this query returns, among them the computed
    // I_NATURA, so a name changed on one side has to change on the other.
    if (ApriRecordset(m_ctx, rs, QueryGrigliaIva()))
        g->FillFromRecordset(rs);
    // Columns are counted from 1. This step comes before adattaColonneIva, which takes the widths
    // found here as what the contents ask for.
    for (int c = 1; c <= g->ColCount(); ++c)
        g->AutoFitCol(c);
    adattaColonneIva();
    g->EndUpdate();
    // 0 stands for "no previous row". A number left from the earlier filling could make
    // iGridIva_CurCellChange remove a row of the new one.
    m_ultimaRigaIva = 0;
}

// Sized to their content the columns outgrow the grid (a long legal note
// alone is wider than it) and push the last ones out of sight: the note and
// the nature, free texts read seldom, give way to the grid's width, each
// down to its header; the code, the description, the rate and the
// department by which a clerk tells the codes apart stay whole. What still
// does not fit scrolls sideways.
void frmConfigura::adattaColonneIva()
{
    iGrid *g = iGridIva;
    // The cells' room is known once the grid is laid out, as it is shown.
    if (!g->isVisible())
        return;
    // The minimum of a column that gives way is its header's text, so it is measured in the
    // header's font and not in that of the cells.
    const QFontMetrics intestazione(g->view()->horizontalHeader()->font());
    std::vector<int> colonne, larghezze, minimi;
    for (int c = 1; c <= g->ColCount(); ++c) {
        if (!g->ColVisible(c))
            continue;
        // Columns that are not shown are skipped, so a position in these vectors is not a column
        // number; `colonne` keeps the number for writing the widths back.
        colonne.push_back(c);
        larghezze.push_back(g->ColWidth(c));
        const QString chiave = g->ColKey(c);
        const bool cede = chiave == QLatin1String(ColonneIva::kNote) || chiave == QLatin1String(ColonneIva::kNatura);
        minimi.push_back(cede ? intestazione.horizontalAdvance(g->ColHeaderText(c)) + kMargineIntestazione
                              : g->ColWidth(c));
    }
    // Example: columns of 60, 200, 70 and 70 that stay whole, a note of 500 and a nature of 150,
    // in 700 pixels. The first four take 400, and the other two share the remaining 300 at 150
    // each, provided their headers need no more.
    const std::vector<int> adattate = AdattaLarghezze(larghezze, minimi, g->width() - g->NonCellWidth());
    for (size_t i = 0; i < colonne.size(); ++i)
        g->SetColWidth(colonne[i], adattate[i]);
}

void frmConfigura::FillAliquote()
{
    try {
        // The three boxes get the same entries in the same order, and m_elencoCodiciIva holds the
        // codes at the same indexes. confermaDefault goes from a chosen entry to its code by that
        // index, so list and boxes must be filled side by side.
        QComboBox *liste[] = {cbIVADef, cbDefaultIvaIntra, cbDefaultIvaExtra};
        // Rebuilding the lists is no edit of the user's: it must not enable
        // the confirmation.
        for (QComboBox *l : liste) {
            l->blockSignals(true);
            l->clear();
        }
        m_elencoCodiciIva.clear();
        std::vector<VoceAliquota> voci;
        // When the table cannot be read `voci` is empty, and so are the boxes and the list of
        // codes.
        ElencoAliquote(m_ctx, voci);
        const DefaultDocumenti d = LeggiDefault();
        const QString scelti[] = {d.CodIva, d.CodIvaIntra, d.CodIvaExtra};
        // -1 remains for a default whose code is not in the table, and its box then shows no
        // choice. If several rows have the code, the last one is selected.
        int indici[] = {-1, -1, -1};
        for (const VoceAliquota &v : voci) {
            for (QComboBox *l : liste)
                l->addItem(v.descrizione);
            m_elencoCodiciIva << v.codice;
            for (int i = 0; i < 3; ++i)
                if (v.codice == scelti[i])
                    indici[i] = m_elencoCodiciIva.size() - 1;
        }
        for (int i = 0; i < 3; ++i) {
            // The selection is made while the signals are still blocked, since it would count as a
            // change too.
            liste[i]->setCurrentIndex(indici[i]);
            liste[i]->blockSignals(false);
        }
    } catch (const AppError &e) {
        // An error can leave the loop before the signals are released. Without this the boxes
        // would stay silent and a later choice would not enable the confirmation.
        for (QComboBox *l : {cbIVADef, cbDefaultIvaIntra, cbDefaultIvaExtra})
            l->blockSignals(false);
        ShowError(e, QLatin1String(kLuogoFillAliquote));
    }
}

// --- company -------------------------------------------------------------------------

void frmConfigura::cmdConfermaAzienda_Click()
{
    Riporta(u"cmdConfermaAzienda_Click", u"frmConfigura", [&] { confermaAzienda(); });
}

// Checks first with the fields the rules ask for, then trims the boxes, collects the whole record
// and saves it. True means that the row is stored: the button's handler ignores the result, but
// reject() closes the window after a "yes" on that condition alone.
bool frmConfigura::confermaAzienda()
{
    ModuloAzienda d;
    d.Nome = txAz_Nome->text();
    d.PartitaIva = txAz_PIVA->text();
    d.CodFiscale = txAz_CF->text();
    d.Nazione = cbNazione->currentText();
    const ControlloAzienda controllo = VerificaAzienda(d);
    if (controllo != ControlloAzienda::Ok) {
        MsgBoxW(Traduci(ChiaveControllo(controllo)), MsgBoxStyle::kOk);
        // The nation has its own target for the focus; the other refusals lead to the name, the
        // first box of the company block.
        if (controllo == ControlloAzienda::NazioneMancante)
            cbNazione->setFocus();
        else
            txAz_Nome->setFocus();
        return false;
    }

    // Trims the boxes themselves, so the window shows the same text that is stored. The fields are
    // read after this step, and those read for the check above are read again.
    for (QLineEdit *t : {txAz_Attivita, txAz_CAP, txAz_CF, txAz_Citta, txAz_Fax, txAz_Indirizzo, txAz_MailSito,
                         txAz_Nome, txAz_PIVA, txAz_Tel})
        t->setText(TrimBlanks(t->text()));
    d.Nome = txAz_Nome->text();
    d.Attivita = txAz_Attivita->text();
    d.Indirizzo = txAz_Indirizzo->text();
    d.Cap = txAz_CAP->text();
    d.Citta = txAz_Citta->text();
    d.Tel = txAz_Tel->text();
    d.Fax = txAz_Fax->text();
    d.MailSito = txAz_MailSito->text();
    d.PartitaIva = txAz_PIVA->text();
    d.CodFiscale = txAz_CF->text();

    d.FeAbilitata = ckAttivaFE->isChecked();
    d.CapitaleSociale = ImportoDigitato(txCapitaleSociale->text());
    d.SedeCap = txCapSede->text();
    d.CodiceDestinatario = txCodDest->text();
    d.SedeComune = txComuneSede->text();
    d.SedeIndirizzo = txIndirizzoSede->text();
    d.NumeroRea = txNumeroRea->text();
    d.Pec = txPEC->text();
    d.InLiquidazione = ckLiquidazione->isChecked();
    d.SocioUnico = ckSocioUnico->isChecked();
    // currentData() is the key that riempiCodici attached to the entry, not the description on
    // show. A box without a choice gives an empty text and so an empty code.
    d.RegimeFiscale = CodiceDaVoce(cbRegimeFiscale->currentData().toString(), kLunghezzaRegime);
    d.SedeProvincia = CodiceDaVoce(cbProvinciaSede->currentData().toString(), kLunghezzaProvincia);
    d.ProvinciaRea = CodiceDaVoce(cbProvinciaRea->currentData().toString(), kLunghezzaProvincia);

    switch (SalvaAzienda(m_ctx, d, this)) {
    case EsitoAzienda::Salvato:
        // Comes before the button is disabled: the texts it sets may fire textChanged, which would
        // enable the button again.
        mostraAziendaSalvata();
        cmdConfermaAzienda->setEnabled(false);
        return true;
    case EsitoAzienda::RecordNonAperto:
        cmdConfermaAzienda->setEnabled(false);
        break;
    // In these cases the button stays as it is, so the typed data still counts as unsaved and can
    // be confirmed again.
    case EsitoAzienda::Rifiutato:
    case EsitoAzienda::LockAnnullato:
    case EsitoAzienda::ScritturaFallita:
        break;
    }
    return false;
}

// The electronic-invoicing boxes as the record holds them, at loading and
// after each save: a share capital typed as "abc" was stored as nothing,
// and must not go on reading "abc".
void frmConfigura::mostraAziendaSalvata()
{
    // A capital of zero is shown as an empty box, other amounts with two decimals.
    txCapitaleSociale->setText(m_ctx.Azienda.CapitaleSociale.isZero() ? QString()
                                                                      : m_ctx.Azienda.CapitaleSociale.format(2, false));
    txCapSede->setText(m_ctx.Azienda.SedeCap);
    txCodDest->setText(m_ctx.Azienda.CodiceDestinatario);
    txComuneSede->setText(m_ctx.Azienda.SedeComune);
    txIndirizzoSede->setText(m_ctx.Azienda.SedeIndirizzo);
    txNumeroRea->setText(m_ctx.Azienda.NumeroRea);
    txPEC->setText(m_ctx.Azienda.Pec);
}

// Runs for any change of the text, typed or set by code. The typing mark is read and cleared in
// one step, so that a change made by code later on is not taken for typing.
void frmConfigura::cbNazione_Change()
{
    // Only the user's typing opens the list: after a pick the text is the
    // entry's, and a list of that one entry would only hide the window.
    const bool digitata = std::exchange(m_nazioneDigitata, false);
    Riporta(u"cbNazione_Change", u"frmConfigura", [&] {
        // After one failed read the countries are not asked for again, or each further keystroke
        // would repeat the attempt. isVisible() is false while the window loads, which keeps the
        // list closed then.
        if (!m_paesiIlleggibili && !FillNazioni(m_ctx, cbNazione, isVisible() && digitata))
            m_paesiIlleggibili = true;
    });
    // Stands outside the reported block, so the edit counts as unsaved even when filling the list
    // has failed.
    cmdConfermaAzienda->setEnabled(true);
}

// --- logo ----------------------------------------------------------------------------

void frmConfigura::LoadLogo()
{
    const QString percorso = TrimBlanks(txLogoPath->text());
    // An empty path or a missing file is no error here: the picture disappears, and the white box
    // keeps its last size.
    if (percorso.isEmpty() || !QFileInfo(percorso).isFile()) {
        imgLogo->clear();
        return;
    }
    QImageReader lettore(percorso);
    // Applies the rotation noted in the picture's own data while reading, so the size used below
    // is that of the picture as it is seen.
    lettore.setAutoTransform(true);
    const QImage immagine = lettore.read();
    if (immagine.isNull()) {
        // The previous picture stays, in the box it was fitted to.
        ShowError(Errori::kImmagineNonValida, TestoErrore(Errori::kImmagineNonValida), QLatin1String(kLuogoLogo));
        return;
    }
    // Starts from the full box and not from the last result; otherwise a tall picture would leave
    // a narrow box for the one after it.
    m_logoTwips = AdattaLogo(QSizeF(kLogoLarghezzaTwips, kLogoAltezzaTwips), immagine.size());
    const QSize pixel(int(std::lround(m_logoTwips.width() / kTwipsPerPixel)),
                      int(std::lround(m_logoTwips.height() / kTwipsPerPixel)));
    imgLogo->setPixmap(QPixmap::fromImage(immagine));
    // Label and white box get the same size, so the border follows the picture's edge.
    imgLogo->resize(pixel);
    shBack->resize(pixel);
}

void frmConfigura::cmdBrowseLogo_Click()
{
    Riporta(u"cmdBrowseLogo_Click", u"frmConfigura", [&] {
        const QString titolo = QStringLiteral("Selezione file logo");
        const QString filtro =
            FiltroDialogo(QStringLiteral("Tutti File immagini (*.jpg,*.gif,*.bmp)|*.jpg;*.gif;*.bmp;*.JPG;*.GIF;*.BMP"));
        // A chooser given to SetSceltaFileLogo replaces the dialog and receives the same parent,
        // title and filter.
        const QString scelto = s_sceltaFile ? s_sceltaFile(this, titolo, filtro)
                                            : QFileDialog::getOpenFileName(this, titolo, QString(), filtro);
        // An empty result means that nothing was chosen: path and picture stay as they are.
        if (scelto.isEmpty())
            return;
        // The new path reaches the box first, because LoadLogo reads it from there; a changed text
        // also enables the defaults' confirmation.
        txLogoPath->setText(scelto);
        LoadLogo();
    });
}

// Receives 13 from eventFilter for Return and for the keypad's Enter alike; other codes are
// ignored. An empty path is accepted and clears the picture, while a path that leads to no file
// gives a message and leaves the picture alone.
void frmConfigura::txLogoPath_KeyPress(int KeyAscii)
{
    constexpr int kInvio = 13;
    if (KeyAscii != kInvio)
        return;
    Riporta(u"txLogoPath_KeyPress", u"frmConfigura", [&] {
        const QString percorso = TrimBlanks(txLogoPath->text());
        if (percorso.isEmpty() || QFileInfo(txLogoPath->text()).isFile()) {
            LoadLogo();
            // Enables the confirmation even when the text has not changed since it was loaded.
            cmdConfermaDefault->setEnabled(true);
        } else {
            MsgBoxW(Traduci(QStringLiteral("LOGONONTROVATO")), MsgBoxStyle::kOk);
        }
    });
}

// The first filling of the grid happens in the constructor, when the grid is not visible and
// adattaColonneIva returns at once. The columns are therefore fitted here, after the base class
// has handled the event.
void frmConfigura::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    adattaColonneIva();
}

bool frmConfigura::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txLogoPath && event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            txLogoPath_KeyPress(13);
            // The key ends here. Passed on, it could reach the dialog, where Return presses the
            // default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// --- defaults ----------------------------------------------------------------------------

void frmConfigura::cmdConfermaDefault_Click()
{
    Riporta(u"cmdConfermaDefault_Click", u"frmConfigura", [&] { confermaDefault(); });
}

void frmConfigura::confermaDefault()
{
    // Turns a box's index into the code at the same place of the list. QStringList::value gives an
    // empty text for the index -1, so a box without a choice yields "" and needs no test of its
    // own.
    auto codice = [this](const QComboBox *l) { return m_elencoCodiciIva.value(l->currentIndex()); };
    DefaultDocumenti d;
    d.LogoPath = txLogoPath->text();
    d.CodIva = codice(cbIVADef);
    d.CodIvaIntra = codice(cbDefaultIvaIntra);
    d.CodIvaExtra = codice(cbDefaultIvaExtra);
    // These three boxes are editable, so the text on show is taken, whether it was picked or
    // typed.
    d.Pagamento = cbPagamentoDef->currentText();
    d.Trasporto = cbTrasportoDef->currentText();
    d.Aspetto = cbAspettoDef->currentText();
    d.AvvisaGiacenze = ckAvvisaGiacenze->isChecked();
    SalvaDefault(m_ctx, d, ckPrezziIvaInclusa->isChecked());
    cmdConfermaDefault->setEnabled(false);
}

// --- other windows ---------------------------------------------------------------------

void frmConfigura::cmdUtenti_Click()
{
    // Only a user with the right CONFIGURA reaches this window, and the users
    // window does not offer that right: the main window's check suffices.
    frmUtenti dlg(m_ctx, this);
    dlg.exec();
}

void frmConfigura::cmdImportExport_Click()
{
    Riporta(u"cmdImportExport_Click", u"frmConfigura", [&] {
        frmImportExport dlg(m_ctx, this);
        dlg.exec();
    });
}

void frmConfigura::cmdConfiguraECR_Click()
{
    // Tested again although the button is disabled without it, because the pointer is dereferenced
    // below.
    if (!m_titolare)
        return;
    frmConfiguraRDC dlg(m_ctx, *m_titolare, this);
    dlg.exec();
}

// Goes through reject(), as the Escape key and the title bar's close button do in a QDialog, so
// leaving by any of these asks the same question.
void frmConfigura::cmdEsci_Click()
{
    reject();
}

// Yes saves and closes if the row was stored, No closes and gives up the typed data, Cancel keeps
// the window open. With the company button disabled there is nothing to ask and the window closes
// at once.
void frmConfigura::reject()
{
    // At the first start the program ends when the window closes without a
    // stored company: the typing must not be lost without a question.
    if (cmdConfermaAzienda->Enabled()) {
        int risposta = MsgBoxAnswer::kCancel;
        bool salvata = false;
        // A save that failed on an error keeps the window, as a refused one does.
        if (!Riporta(u"cmdConfermaAzienda_Click", u"frmConfigura", [&] {
                risposta = MsgBoxW(QString::fromUtf8(kDomandaSalvataggio),
                                   MsgBoxStyle::kYesNoCancel + MsgBoxStyle::kQuestion);
                // confermaAzienda runs just after a "yes"; for the other answers `salvata` stays
                // false.
                salvata = risposta == MsgBoxAnswer::kYes && confermaAzienda();
            }))
            return;
        if (risposta == MsgBoxAnswer::kYes && !salvata)
            return;   // refused or not written: the window stays, with the reason shown
        // Any answer besides yes and no counts as Cancel.
        if (risposta != MsgBoxAnswer::kYes && risposta != MsgBoxAnswer::kNo)
            return;
    }
    QDialog::reject();
}

// --- VAT codes ---------------------------------------------------------------------------

bool frmConfigura::rigaCompleta(int row) const
{
    // Rows are counted from 1. Row 0, meaning no current row, and a number beyond the last row are
    // not complete, so callers can pass CurRow() or a remembered number without testing it.
    if (row < 1 || row > iGridIva->RowCount())
        return false;
    // The same condition as RigaIvaCompleta, applied to the cells. It decides whether a row is
    // stored, whether it can be deleted and whether it survives when the cursor leaves it.
    return !TrimBlanks(testoCella(iGridIva, row, ColonneIva::kCodice)).isEmpty()
        && !TrimBlanks(testoCella(iGridIva, row, ColonneIva::kDescrizione)).isEmpty();
}

// The button is for complete rows; an incomplete one goes away when the cursor leaves it.
void frmConfigura::aggiornaElimina(int row)
{
    cmdEliminaIva->setEnabled(rigaCompleta(row));
}

// Runs before the typed value reaches the cell. A refusal shows its reason and cancels the edit;
// an accepted value is replaced by its normalised form, trimmed or cut, so the row is stored from
// what the cell shows.
void frmConfigura::iGridIva_BeforeCommitEdit(iGridBeforeCommitEditArgs &e)
{
    Riporta(u"iGridIva_BeforeCommitEdit", u"frmConfigura", [&] {
        const QString chiave = iGridIva->ColKey(e.col);
        QStringList altri;
        // The other codes are collected for the code column alone, as no other check uses them.
        // The edited row is left out, or confirming its unchanged code would be refused as already
        // used.
        if (chiave.compare(QLatin1String(ColonneIva::kCodice), Qt::CaseInsensitive) == 0)
            for (int r = 1; r <= iGridIva->RowCount(); ++r)
                if (r != e.row)
                    altri << testoCella(iGridIva, r, ColonneIva::kCodice);
        const ControlloCella esito = ControllaCellaIva(chiave, e.newValue, altri);
        if (!esito.accettato) {
            // A finished text comes first; without one `messaggio` is a language key that has to
            // be translated.
            MsgBoxW(esito.testo.isEmpty() ? Traduci(esito.messaggio) : esito.testo, MsgBoxStyle::kOk);
            e.result = iGridEditResult::Cancel;
            return;
        }
        e.newValue = esito.valore;
        // The cell shows the department as it is stored: "x" is stored as 0.
        if (chiave.compare(QLatin1String(ColonneIva::kReparto), Qt::CaseInsensitive) == 0)
            e.newValue = RepartoIva(esito.valore);
    });
}

// Stores the row once it is complete, then leads the user on: from the code to the description,
// the rate, the department, the note and the nature, and from the nature to a new row. An
// incomplete row just moves on, unstored.
void frmConfigura::iGridIva_AfterCommitEdit(int row, int col)
{
    Riporta(u"iGridIva_AfterCommitEdit", u"frmConfigura", [&] {
        // The row is stored before the cursor moves on: moving on may add a
        // row and drop an incomplete one, which would shift row numbers.
        if (rigaCompleta(row)) {
            RigaIva riga;
            // A new row has no number in this cell, which gives 0 and so an insert in
            // SalvaRigaIva.
            riga.id = std::llround(ValNum(iGridIva->CellValue(row, ColonneIva::kId)));
            if (riga.id < 0)
                riga.id = 0;
            riga.codice = iGridIva->CellValue(row, ColonneIva::kCodice);
            riga.descrizione = iGridIva->CellValue(row, ColonneIva::kDescrizione);
            riga.aliquota = iGridIva->CellValue(row, ColonneIva::kAliquota);
            riga.reparto = iGridIva->CellValue(row, ColonneIva::kReparto);
            riga.note = iGridIva->CellValue(row, ColonneIva::kNote);
            riga.natura = iGridIva->CellValue(row, ColonneIva::kNatura);
            // Noted before the call, because SalvaRigaIva puts the new id into `riga` and the row
            // would no longer look new.
            const bool nuova = riga.id <= 0;
            // A write that throws leaves the handler here, so the cursor does not move on from a
            // row that was not stored.
            if (SalvaRigaIva(m_ctx, riga)) {
                // Without the id in the grid, the next edit of this row would insert it again
                // instead of updating it.
                if (nuova)
                    iGridIva->SetCellValue(row, ColonneIva::kId, riga.id);
                // Code or description may be new, and the default-VAT boxes show them.
                FillAliquote();
                // The delete button belongs to the current row, so it is touched just when that is
                // still the row stored here.
                if (iGridIva->CurRow() == row)
                    aggiornaElimina(row);
            }
        }

        static const std::pair<const char *, const char *> kSeguente[] = {
            {ColonneIva::kCodice, ColonneIva::kDescrizione}, {ColonneIva::kDescrizione, ColonneIva::kAliquota},
            {ColonneIva::kAliquota, ColonneIva::kReparto},   {ColonneIva::kReparto, ColonneIva::kNote},
            {ColonneIva::kNote, ColonneIva::kNatura},
        };
        const QString chiave = iGridIva->ColKey(col);
        // The nature is the last column and has no successor in the table above, so an edit there
        // starts a new row.
        if (chiave.compare(QLatin1String(ColonneIva::kNatura), Qt::CaseInsensitive) == 0) {
            cmdNuovaIVA_Click();
            return;
        }
        for (const auto &[da, a] : kSeguente) {
            if (chiave.compare(QLatin1String(da), Qt::CaseInsensitive) == 0) {
                iGridIva->SetCurCol(a);
                iGridIva->StartEdit();
                break;
            }
        }
    });
}

// Appends a row and opens its code for editing. If the cursor leaves an incomplete row on the way,
// iGridIva_CurCellChange removes that row and follows the new one to its shifted number; the
// column is chosen after that, on whichever row is then current.
void frmConfigura::cmdNuovaIVA_Click()
{
    Riporta(u"cmdNuovaIVA_Click", u"frmConfigura", [&] {
        cmdEliminaIva->setEnabled(false);
        iGridIva->AddRow();
        iGridIva->SetCurRow(iGridIva->RowCount());
        iGridIva->SetCurCol(ColonneIva::kCodice);
        iGridIva->StartEdit();
    });
}

// Deletes in the database first and in the grid after it. The row is identified by the id in its
// cell, not by its position.
void frmConfigura::cmdEliminaIva_Click()
{
    Riporta(u"cmdEliminaIva_Click", u"frmConfigura", [&] {
        const int riga = iGridIva->CurRow();
        if (riga <= 0)
            return;
        if (MsgBoxW(Traduci(QStringLiteral("CONFERMIELIMINAZIONEIVA")), MsgBoxStyle::kConfirm) != MsgBoxAnswer::kYes)
            return;
        const qint64 id = std::llround(ValNum(iGridIva->CellValue(riga, ColonneIva::kId)));
        // A row the database kept stays in the grid, so the grid never shows
        // less than is stored.
        if (!EliminaIva(m_ctx, id))
            return;
        // Cleared before the removal, which may move the cursor. iGridIva_CurCellChange would
        // otherwise take the old number for a previous row, and by then it belongs to another row.
        m_ultimaRigaIva = 0;
        iGridIva->RemoveRow(riga);
        // The cursor now stands on another row or on none; for row 0 rigaCompleta gives false.
        cmdEliminaIva->setEnabled(rigaCompleta(iGridIva->CurRow()));
        // A deleted code must vanish from the default choices at once, or it
        // could still be confirmed as a default.
        FillAliquote();
    });
}

// Follows the cursor from row to row and removes a row that is left incomplete. Moves within the
// same row and the report of no row change nothing. The remembered number is valid for the present
// row order alone, so code that removes rows has to set it anew.
void frmConfigura::iGridIva_CurCellChange(int row, int col)
{
    Riporta(u"iGridIva", u"frmConfigura", [&] {
        int p = m_ultimaRigaIva;
        // A previous row that no longer exists is no previous row.
        if (p > iGridIva->RowCount())
            p = 0;
        if (row == m_ultimaRigaIva || row == 0)
            return;
        // With no previous row, or a complete one, there is nothing to drop: the new row becomes
        // the remembered one.
        if (p < 1 || rigaCompleta(p)) {
            m_ultimaRigaIva = row;
            aggiornaElimina(row);
            return;
        }
        // Leaving a row that was never completed drops it: it was never stored.
        cmdEliminaIva->setEnabled(false);
        // The rows after `p` move up by one. With rows 1 to 3, row 3 incomplete and a new row 4,
        // leaving row 3 for row 4 removes row 3, and the new row is now number 3.
        iGridIva->RemoveRow(p);
        const int righe = iGridIva->RowCount();
        // Fewer rows than `p` means that the last row was removed, so the cursor goes to the new
        // last row: with 4 rows and `p` 4, that is row 3. If none is left, the current row becomes
        // 0.
        if (righe < p) {
            if (righe == 0) {
                m_ultimaRigaIva = 0;
                iGridIva->SetCurRow(0);
            } else {
                // Set before the cursor moves: the move may call this handler again, which then
                // finds the same row and returns instead of judging another one.
                m_ultimaRigaIva = righe;
                iGridIva->SetCurRow(righe);
                aggiornaElimina(righe);
            }
        } else {
            // The row that followed the removed one now has its number and becomes the current
            // row. Here too the number is remembered before the cursor moves.
            m_ultimaRigaIva = p;
            iGridIva->SetCurRow(p);
            aggiornaElimina(p);
        }
    });
    Q_UNUSED(col);
}
