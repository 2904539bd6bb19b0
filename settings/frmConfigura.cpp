// The company settings window.
#include "settings/frmConfigura.h"

#include "controls/forms/Forms.h"
#include "data/AppContext.h"
#include "data/modAdoCommon.h"
#include "data/modCombo.h"
#include "data/modGlobal.h"
#include "data/modPaesi.h"
#include "einvoice/FEGlobal.h"
#include "fiscal/frmConfiguraRDC.h"
#include "platform/AppPaths.h"
#include "platform/MsgBox.h"
#include "platform/UserSettings.h"
#include "platform/iGrid.h"
#include "settings/CodiciIva.h"
#include "settings/ConfiguraAzienda.h"
#include "settings/ConfiguraDefault.h"
#include "shell/frmUtenti.h"
#include "data/modLingua.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <cmath>
#include <utility>

namespace {

frmConfigura::SceltaFile s_sceltaFile;

constexpr int kLunghezzaRegime = 4;
constexpr int kLunghezzaProvincia = 2;
constexpr int kCaratteriCapitale = 60;
constexpr int kCaratteriPec = 100;
constexpr int kCaratteriIndirizzoSede = 60;
constexpr int kCaratteriNumeroRea = 60;
constexpr long kErroreImmagine = 481;

const char *kLuogoLoad = "Procedura Form_Load di Form frmConfigura";
const char *kLuogoLogo = " in Quindaro.frmConfigura.LoadLogo";
const char *kLuogoFillAliquote = "Procedura FillAliquote di Form frmConfigura";
const char *kLuogoBeforeCommit = "Procedura iGridIva_BeforeCommitEdit di Form frmConfigura";
const char *kLuogoAfterCommit = "Procedura iGridIva_AfterCommitEdit di Form frmConfigura";
const char *kLuogoNuovaIva = "Procedura cmdNuovaIVA_Click di Form frmConfigura";
const char *kLuogoEliminaIva = "Procedura cmdEliminaIva_Click di Form frmConfigura";
const char *kLuogoGriglia = "Procedura iGridIva di Form frmConfigura";
const char *kLuogoLogoPath = "Procedura txLogoPath_KeyPress di Form frmConfigura";
const char *kLuogoBrowse = "Procedura cmdBrowseLogo_Click di Form frmConfigura";
const char *kLuogoNazione = "Procedura cbNazione_Change di Form frmConfigura";

const char *kDomandaSalvataggio = "I dati dell'azienda sono stati modificati e non salvati.\n"
                                  "Salvarli prima di uscire?";

// A box limited to its column: the smaller of the window's own limit (0 for
// none) and what the column holds.
QLineEdit *casellaColonna(QWidget *parent, const char *nome, const QRect &geo, const char *colonna, int limite = 0)
{
    int caratteri = LarghezzaColonna(QStringLiteral("CONFIGURAZIONE"), QLatin1String(colonna));
    if (limite > 0 && (caratteri <= 0 || limite < caratteri))
        caratteri = limite;
    return Casella(parent, nome, geo, caratteri);
}

QString testoCella(const iGrid *g, int row, const char *key)
{
    return NullStr(g->CellValue(row, key));
}

} // namespace

void frmConfigura::SetSceltaFileLogo(SceltaFile scelta)
{
    s_sceltaFile = std::move(scelta);
}

frmConfigura::frmConfigura(AppContext &ctx, TitolareFacciata *titolare, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_ctx(ctx), m_titolare(titolare)
{
    setObjectName(QStringLiteral("frmConfigura"));
    setModal(true);
    setWindowTitle(QStringLiteral("configurazione"));
    setFont(Carattere());
    setFixedSize(Pixel(12840), Pixel(9330));

    creaControlli();
    collegaModifiche();
    try {
        Form_Load();
    } catch (const AppError &e) {
        ShowError(e, QLatin1String(kLuogoLoad));
    }
}

frmConfigura::~frmConfigura() = default;

void frmConfigura::creaControlli()
{
    // --- company block ---------------------------------------------------------
    // Rows of captions on the left and boxes on the right, 24 pixels apart.
    auto y = [](int riga) { return 8 + riga * 24; };
    UniLabel0 = Etichetta(this, "UniLabel0", QRect(8, y(0) + 3, 118, 18), QStringLiteral("nome azienda"));
    txAz_Nome = casellaColonna(this, "txAz_Nome", QRect(130, y(0), 318, 22), "AZ_Nome");
    UniLabel1 = Etichetta(this, "UniLabel1", QRect(8, y(1) + 3, 118, 18), QStringLiteral("attività azienda"));
    txAz_Attivita = casellaColonna(this, "txAz_Attivita", QRect(130, y(1), 318, 22), "AZ_ATTIVITA");
    UniLabel2 = Etichetta(this, "UniLabel2", QRect(8, y(2) + 3, 118, 18), QStringLiteral("indirizzo azienda"));
    txAz_Indirizzo = casellaColonna(this, "txAz_Indirizzo", QRect(130, y(2), 318, 22), "AZ_Indirizzo");
    UniLabel3 = Etichetta(this, "UniLabel3", QRect(8, y(3) + 3, 118, 18), QStringLiteral("CAP"));
    txAz_CAP = casellaColonna(this, "txAz_CAP", QRect(130, y(3), 64, 22), "AZ_CAP");
    UniLabel4 = Etichetta(this, "UniLabel4", QRect(202, y(3) + 3, 88, 18), QStringLiteral("città azienda"));
    txAz_Citta = casellaColonna(this, "txAz_Citta", QRect(292, y(3), 156, 22), "AZ_CITTA");
    UniLabel5 = Etichetta(this, "UniLabel5", QRect(8, y(4) + 3, 118, 18), QStringLiteral("telefono azienda"));
    txAz_Tel = casellaColonna(this, "txAz_Tel", QRect(130, y(4), 110, 22), "AZ_Tel");
    UniLabel6 = Etichetta(this, "UniLabel6", QRect(248, y(4) + 3, 82, 18), QStringLiteral("fax azienda"));
    txAz_Fax = casellaColonna(this, "txAz_Fax", QRect(334, y(4), 114, 22), "AZ_Fax");
    UniLabel7 = Etichetta(this, "UniLabel7", QRect(8, y(5) + 3, 118, 18), QStringLiteral("mail - sito web"));
    txAz_MailSito = casellaColonna(this, "txAz_MailSito", QRect(130, y(5), 318, 22), "AZ_MailSito");
    UniLabel8 = Etichetta(this, "UniLabel8", QRect(8, y(6) + 3, 118, 18), QStringLiteral("partita IVA"));
    txAz_PIVA = casellaColonna(this, "txAz_PIVA", QRect(130, y(6), 110, 22), "AZ_PARTIVA", 11);
    UniLabel9 = Etichetta(this, "UniLabel9", QRect(248, y(6) + 3, 84, 18), QStringLiteral("codice fiscale"));
    txAz_CF = casellaColonna(this, "txAz_CF", QRect(334, y(6), 114, 22), "AZ_CF", 16);

    // --- electronic invoicing -----------------------------------------------------
    FrameFE = Cornice(this, "FrameFE", QRect(8, 180, 440, 240));
    // The enabling check and its label stand on the frame's top edge, as its caption.
    ckAttivaFE = Spunta(FrameFE, "ckAttivaFE", QRect(10, 0, 18, 18));
    UniLabel34 = Etichetta(FrameFE, "UniLabel34", QRect(30, 1, 10, 16),
                           QStringLiteral("attiva fatturazione elettronica"));
    UniLabel34->setAutoSize(true);
    UniLabel34->setAutoFillBackground(true);

    // Inside the frame: a caption column, boxes across the frame or in two
    // pairs of caption and box.
    auto f = [](int riga) { return 20 + riga * 24; };
    constexpr int xBox = 142, wIntero = 290, wMezzo = 106, xEtic2 = 256, wEtic2 = 84, xBox2 = 342, wBox2 = 90;
    UniLabel20 = Etichetta(FrameFE, "UniLabel20", QRect(8, f(0) + 3, 132, 18), QStringLiteral("nazione"));
    cbNazione = Lista(FrameFE, "cbNazione", QRect(xBox, f(0), wIntero, 22), true);
    UniLabel33 = Etichetta(FrameFE, "UniLabel33", QRect(8, f(1) + 3, 132, 18), QStringLiteral("regime fiscale"));
    cbRegimeFiscale = Lista(FrameFE, "cbRegimeFiscale", QRect(xBox, f(1), wIntero, 22), false);
    UniLabel30 = Etichetta(FrameFE, "UniLabel30", QRect(8, f(2) + 3, 132, 18), QStringLiteral("PEC aziendale"));
    txPEC = casellaColonna(FrameFE, "txPEC", QRect(xBox, f(2), wIntero, 22), "AZ_PEC", kCaratteriPec);
    UniLabel22 = Etichetta(FrameFE, "UniLabel22", QRect(8, f(3) + 3, 132, 18), QStringLiteral("indirizzo sede legale"));
    txIndirizzoSede = casellaColonna(FrameFE, "txIndirizzoSede", QRect(xBox, f(3), wIntero, 22), "AZ_SEDEINDIRIZZO",
                                     kCaratteriIndirizzoSede);
    UniLabel24 = Etichetta(FrameFE, "UniLabel24", QRect(8, f(4) + 3, 132, 18), QStringLiteral("comune sede"));
    txComuneSede = casellaColonna(FrameFE, "txComuneSede", QRect(xBox, f(4), wIntero, 22), "AZ_SEDECOMUNE", 60);
    UniLabel23 = Etichetta(FrameFE, "UniLabel23", QRect(8, f(5) + 3, 132, 18), QStringLiteral("CAP"));
    txCapSede = casellaColonna(FrameFE, "txCapSede", QRect(xBox, f(5), wMezzo, 22), "AZ_SEDECAP", 5);
    UniLabel25 = Etichetta(FrameFE, "UniLabel25", QRect(xEtic2, f(5) + 3, wEtic2, 18),
                           QStringLiteral("provincia sede"));
    cbProvinciaSede = Lista(FrameFE, "cbProvinciaSede", QRect(xBox2, f(5), wBox2, 22), false);
    UniLabel29 = Etichetta(FrameFE, "UniLabel29", QRect(8, f(6) + 3, 132, 18),
                           QStringLiteral("codice destinazione F.E."));
    txCodDest = casellaColonna(FrameFE, "txCodDest", QRect(xBox, f(6), wMezzo, 22), "AZ_CODICEDEST", 7);
    UniLabel27 = Etichetta(FrameFE, "UniLabel27", QRect(xEtic2, f(6) + 3, wEtic2, 18), QStringLiteral("provincia REA"));
    cbProvinciaRea = Lista(FrameFE, "cbProvinciaRea", QRect(xBox2, f(6), wBox2, 22), false);
    UniLabel26 = Etichetta(FrameFE, "UniLabel26", QRect(8, f(7) + 3, 132, 18), QStringLiteral("capitale sociale"));
    txCapitaleSociale = Casella(FrameFE, "txCapitaleSociale", QRect(xBox, f(7), wMezzo, 22), kCaratteriCapitale);
    txCapitaleSociale->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    UniLabel28 = Etichetta(FrameFE, "UniLabel28", QRect(xEtic2, f(7) + 3, wEtic2, 18), QStringLiteral("numero REA"));
    txNumeroRea = casellaColonna(FrameFE, "txNumeroRea", QRect(xBox2, f(7), wBox2, 22), "AZ_NUMEROREA",
                                 kCaratteriNumeroRea);
    UniLabel31 = Etichetta(FrameFE, "UniLabel31", QRect(8, f(8) + 3, 132, 18), QStringLiteral("socio unico"),
                           Label_Bexa::E_Alignment::aCenter);
    ckSocioUnico = Spunta(FrameFE, "ckSocioUnico", QRect(xBox, f(8) + 2, 18, 18));
    UniLabel32 = Etichetta(FrameFE, "UniLabel32", QRect(xEtic2, f(8) + 3, wEtic2, 18),
                           QStringLiteral("in liquidazione"), Label_Bexa::E_Alignment::aCenter);
    ckLiquidazione = Spunta(FrameFE, "ckLiquidazione", QRect(xBox2, f(8) + 2, 18, 18));

    // --- VAT codes ------------------------------------------------------------------
    UniLabel11 = Etichetta(this, "UniLabel11", QRect(8, 433, 120, 18), QStringLiteral("codici IVA"));
    cmdUtenti = Pulsante(this, "cmdUtenti", QRect(170, 428, 100, 26), QStringLiteral("ute"));
    cmdConfermaAzienda = Pulsante(this, "cmdConfermaAzienda", QRect(276, 428, 172, 26),
                                  QStringLiteral("conferma dati azienda"));
    iGridIva = new iGrid(this);
    iGridIva->setObjectName(QStringLiteral("iGridIva"));
    iGridIva->setGeometry(8, 458, 440, 126);
    iGridIva->SetGridFontSize(kPuntiFinestra);
    cmdNuovaIVA = Pulsante(this, "cmdNuovaIVA", QRect(8, 590, 120, 26), QStringLiteral("aggiungi aliquota"));
    cmdEliminaIva = Pulsante(this, "cmdEliminaIva", QRect(134, 590, 112, 26), QStringLiteral("elimina aliquota"));
    cmdEliminaIva->setEnabled(false);
    cmdConfiguraECR = Pulsante(this, "cmdConfiguraECR", QRect(252, 590, 196, 26),
                               QStringLiteral("configura registratore cassa"));
    cmdConfiguraECR->setVisible(false);

    // --- logo and defaults ------------------------------------------------------------
    const QRect riquadroLogo(456 + (392 - Pixel(int(kLogoLarghezzaTwips))) / 2, 8, Pixel(int(kLogoLarghezzaTwips)),
                             Pixel(int(kLogoAltezzaTwips)));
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
    imgLogo->setScaledContents(true);
    m_logoTwips = QSizeF(kLogoLarghezzaTwips, kLogoAltezzaTwips);

    UniLabel12 = Etichetta(this, "UniLabel12", QRect(456, 200, 300, 18), QStringLiteral("percordo immagine logo"));
    txLogoPath = Casella(this, "txLogoPath", QRect(456, 218, 360, 22), 0);
    txLogoPath->installEventFilter(this);
    cmdBrowseLogo = Pulsante(this, "cmdBrowseLogo", QRect(820, 218, 28, 22), QStringLiteral("..."));

    UniLabel14 = Etichetta(this, "UniLabel14", QRect(456, 255, 150, 18), QStringLiteral("pagamento standard"));
    cbPagamentoDef = Lista(this, "cbPagamentoDef", QRect(610, 252, 238, 22), true);
    UniLabel15 = Etichetta(this, "UniLabel15", QRect(456, 283, 150, 18), QStringLiteral("trasporto standard"));
    cbTrasportoDef = Lista(this, "cbTrasportoDef", QRect(610, 280, 238, 22), true);
    UniLabel16 = Etichetta(this, "UniLabel16", QRect(456, 311, 150, 18), QStringLiteral("aspetto standard"));
    cbAspettoDef = Lista(this, "cbAspettoDef", QRect(610, 308, 238, 22), true);
    UniLabel17 = Etichetta(this, "UniLabel17", QRect(456, 339, 150, 18), QStringLiteral("IVA standard"));
    cbIVADef = Lista(this, "cbIVADef", QRect(610, 336, 238, 22), false);
    UniLabel18 = Etichetta(this, "UniLabel18", QRect(456, 367, 150, 18), QStringLiteral("IVA standard intra CEE"));
    cbDefaultIvaIntra = Lista(this, "cbDefaultIvaIntra", QRect(610, 364, 238, 22), false);
    UniLabel19 = Etichetta(this, "UniLabel19", QRect(456, 395, 150, 18), QStringLiteral("IVA standard Extra CEE"));
    cbDefaultIvaExtra = Lista(this, "cbDefaultIvaExtra", QRect(610, 392, 238, 22), false);
    UniLabel21 = Etichetta(this, "UniLabel21", QRect(456, 423, 150, 18), QStringLiteral("prezzi vendita ivati"));
    ckPrezziIvaInclusa = Spunta(this, "ckPrezziIvaInclusa", QRect(610, 423, 18, 18));
    UniLabel13 = Etichetta(this, "UniLabel13", QRect(456, 451, 150, 18), QStringLiteral("avvisa se giacenze < 0"));
    ckAvvisaGiacenze = Spunta(this, "ckAvvisaGiacenze", QRect(610, 451, 18, 18));

    cmdImportExport = Pulsante(this, "cmdImportExport", QRect(456, 502, 392, 30), QStringLiteral("importexport"));
    cmdConfermaDefault = Pulsante(this, "cmdConfermaDefault", QRect(456, 542, 392, 30),
                                  QStringLiteral("conferma default"));
    cmdEsci = Pulsante(this, "cmdEsci", QRect(456, 582, 392, 30), QStringLiteral("esci da configurazione"));

    // The table import/export window belongs to a part of the program that
    // this build does not have yet: its button stays visible but cannot be
    // pressed.
    cmdImportExport->setEnabled(false);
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

void frmConfigura::abilitaAzienda() { cmdConfermaAzienda->setEnabled(true); }
void frmConfigura::abilitaDefault() { cmdConfermaDefault->setEnabled(true); }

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

void frmConfigura::Form_Load()
{
    SetLingua();

    txAz_Attivita->setText(m_ctx.AziendaAttivita);
    txAz_CAP->setText(m_ctx.AziendaCap);
    txAz_CF->setText(m_ctx.AziendaCodFiscale);
    txAz_Citta->setText(m_ctx.AziendaCitta);
    txAz_Fax->setText(m_ctx.AziendaFax);
    txAz_Indirizzo->setText(m_ctx.AziendaIndirizzo);
    txAz_MailSito->setText(m_ctx.AziendaMailSito);
    txAz_Nome->setText(m_ctx.AziendaNome);
    txAz_PIVA->setText(m_ctx.AziendaPartitaIva);
    txAz_Tel->setText(m_ctx.AziendaTel);

    // Setting the text fills the list through the change handler, closed:
    // the window is not shown yet.
    cbNazione->setEditText(GetSetting(QLatin1String(kApplicazione), QLatin1String(kSezioneDefault),
                                      QStringLiteral("NAZIONE"), QString()));
    cbNazione_Change();

    ckPrezziIvaInclusa->setChecked(m_ctx.AziendaPrezziIvati);
    ckAttivaFE->setChecked(m_ctx.AziendaFeAbilitata);
    txCapitaleSociale->setText(m_ctx.AziendaCapitaleSociale.isZero() ? QString()
                                                                      : m_ctx.AziendaCapitaleSociale.format(2, false));
    txCapSede->setText(m_ctx.AziendaSedeCap);
    txCodDest->setText(m_ctx.AziendaCodiceDestinatario);
    txComuneSede->setText(m_ctx.AziendaSedeComune);
    txIndirizzoSede->setText(m_ctx.AziendaSedeIndirizzo);
    txNumeroRea->setText(m_ctx.AziendaNumeroRea);
    txPEC->setText(m_ctx.AziendaPec);
    ckLiquidazione->setChecked(m_ctx.AziendaInLiquidazione);
    ckSocioUnico->setChecked(m_ctx.AziendaSocioUnico);

    const FECodeTables &fe = FEGlobal();
    riempiCodici(cbRegimeFiscale, *fe.enumRegimeFiscale, m_ctx.AziendaRegimeFiscale);
    riempiCodici(cbProvinciaSede, *fe.enumProvince, m_ctx.AziendaSedeProvincia);
    riempiCodici(cbProvinciaRea, *fe.enumProvince, m_ctx.AziendaProvinciaRea);

    caricaPannelli();

    cmdConfermaAzienda->setEnabled(false);
    cmdConfermaDefault->setEnabled(false);

    if (m_ctx.AziendaNome.isEmpty() || (m_ctx.AziendaCodFiscale.isEmpty() && m_ctx.AziendaPartitaIva.isEmpty()))
        MsgBoxW(Traduci(QStringLiteral("INSERIRENOMEEPARTITAIVA")), MsgBoxStyle::kOk);

    cmdConfiguraECR->setVisible(true);
}

void frmConfigura::riempiCodici(QComboBox *box, const StringEnumCollection &tabella, const QString &scelto)
{
    box->clear();
    int indice = -1;
    for (const auto &voce : tabella) {
        box->addItem(VoceCodice(voce->Description(), voce->Key()));
        if (indice < 0 && voce->Key() == scelto)
            indice = box->count() - 1;
    }
    box->setCurrentIndex(indice);
}

// The defaults panel and the VAT codes.
void frmConfigura::caricaPannelli()
{
    FillAspetto(m_ctx, cbAspettoDef);
    FillPagamenti(m_ctx, cbPagamentoDef);
    FillTrasporti(m_ctx, cbTrasportoDef);

    FillAliquote();

    const DefaultDocumenti d = LeggiDefault();
    txLogoPath->setText(d.LogoPath);
    cbPagamentoDef->setEditText(d.Pagamento);
    cbTrasportoDef->setEditText(d.Trasporto);
    cbAspettoDef->setEditText(d.Aspetto);
    ckAvvisaGiacenze->setChecked(d.AvvisaGiacenze);

    LoadLogo();
    caricaGriglia();
}

void frmConfigura::caricaGriglia()
{
    iGrid *g = iGridIva;
    g->BeginUpdate();
    g->Clear(true);
    g->ComboLists().Clear();
    iGridComboList &nature = g->ComboLists().Add(QStringLiteral("NATURA"));
    for (const VoceNatura &v : ElencoNature(m_ctx))
        nature.AddItem(v.testo, v.valore);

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
    if (ApriRecordset(m_ctx, rs, QueryGrigliaIva()))
        g->FillFromRecordset(rs);
    for (int c = 1; c <= g->ColCount(); ++c)
        g->AutoFitCol(c);
    adattaColonneIva();
    g->EndUpdate();
    m_ultimaRigaIva = 0;
}

// Sized to their content the columns outgrow the grid (a long legal note
// alone is wider than it) and push the last ones out of sight: the shown
// columns share the grid's width instead, the widest giving way first.
void frmConfigura::adattaColonneIva()
{
    iGrid *g = iGridIva;
    // The cells' room is known once the grid is laid out, as it is shown.
    if (!g->isVisible())
        return;
    std::vector<int> colonne, larghezze;
    for (int c = 1; c <= g->ColCount(); ++c) {
        if (!g->ColVisible(c))
            continue;
        colonne.push_back(c);
        larghezze.push_back(g->ColWidth(c));
    }
    const std::vector<int> adattate = AdattaLarghezze(larghezze, g->width() - g->NonCellWidth());
    for (size_t i = 0; i < colonne.size(); ++i)
        g->SetColWidth(colonne[i], adattate[i]);
}

void frmConfigura::FillAliquote()
{
    try {
        QComboBox *liste[] = {cbIVADef, cbDefaultIvaIntra, cbDefaultIvaExtra};
        // Rebuilding the lists is no edit of the user's: it must not enable
        // the confirmation.
        for (QComboBox *l : liste) {
            l->blockSignals(true);
            l->clear();
        }
        m_elencoCodiciIva.clear();
        std::vector<VoceAliquota> voci;
        ElencoAliquote(m_ctx, voci);
        const DefaultDocumenti d = LeggiDefault();
        const QString scelti[] = {d.CodIva, d.CodIvaIntra, d.CodIvaExtra};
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
            liste[i]->setCurrentIndex(indici[i]);
            liste[i]->blockSignals(false);
        }
    } catch (const AppError &e) {
        for (QComboBox *l : {cbIVADef, cbDefaultIvaIntra, cbDefaultIvaExtra})
            l->blockSignals(false);
        ShowError(e, QLatin1String(kLuogoFillAliquote));
    }
}

// --- company -------------------------------------------------------------------------

void frmConfigura::cmdConfermaAzienda_Click()
{
    try {
        confermaAzienda();
    } catch (const AppError &e) {
        ShowError(e, QLatin1String(LuoghiConfigura::kConfermaAzienda));
    }
}

bool frmConfigura::confermaAzienda()
{
    DatiAzienda d;
    d.Nome = txAz_Nome->text();
    d.PartitaIva = txAz_PIVA->text();
    d.CodFiscale = txAz_CF->text();
    d.Nazione = cbNazione->currentText();
    const ControlloAzienda controllo = VerificaAzienda(d);
    if (controllo != ControlloAzienda::Ok) {
        MsgBoxW(Traduci(ChiaveControllo(controllo)), MsgBoxStyle::kOk);
        if (controllo == ControlloAzienda::NazioneMancante)
            cbNazione->setFocus();
        else
            txAz_Nome->setFocus();
        return false;
    }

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
    d.CapitaleSociale = txCapitaleSociale->text();
    d.SedeCap = txCapSede->text();
    d.CodiceDestinatario = txCodDest->text();
    d.SedeComune = txComuneSede->text();
    d.SedeIndirizzo = txIndirizzoSede->text();
    d.NumeroRea = txNumeroRea->text();
    d.Pec = txPEC->text();
    d.InLiquidazione = ckLiquidazione->isChecked();
    d.SocioUnico = ckSocioUnico->isChecked();
    d.RegimeFiscale = cbRegimeFiscale->currentIndex() < 0 ? QString()
                                                          : CodiceDaVoce(cbRegimeFiscale->currentText(), kLunghezzaRegime);
    d.SedeProvincia = cbProvinciaSede->currentIndex() < 0
                          ? QString() : CodiceDaVoce(cbProvinciaSede->currentText(), kLunghezzaProvincia);
    d.ProvinciaRea = cbProvinciaRea->currentIndex() < 0
                         ? QString() : CodiceDaVoce(cbProvinciaRea->currentText(), kLunghezzaProvincia);

    switch (SalvaAzienda(m_ctx, d, this)) {
    case EsitoAzienda::Salvato:
        mostraAziendaSalvata();
        cmdConfermaAzienda->setEnabled(false);
        return true;
    case EsitoAzienda::RecordNonAperto:
        cmdConfermaAzienda->setEnabled(false);
        break;
    case EsitoAzienda::Rifiutato:
    case EsitoAzienda::LockAnnullato:
    case EsitoAzienda::ScritturaFallita:
        break;
    }
    return false;
}

// After a save the boxes show what the record now holds: a share capital
// typed as "abc" was stored as nothing, and must not go on reading "abc".
void frmConfigura::mostraAziendaSalvata()
{
    txCapitaleSociale->setText(m_ctx.AziendaCapitaleSociale.isZero() ? QString()
                                                                      : m_ctx.AziendaCapitaleSociale.format(2, false));
    txCapSede->setText(m_ctx.AziendaSedeCap);
    txCodDest->setText(m_ctx.AziendaCodiceDestinatario);
    txComuneSede->setText(m_ctx.AziendaSedeComune);
    txIndirizzoSede->setText(m_ctx.AziendaSedeIndirizzo);
    txNumeroRea->setText(m_ctx.AziendaNumeroRea);
    txPEC->setText(m_ctx.AziendaPec);
}

void frmConfigura::cbNazione_Change()
{
    // Only the user's typing opens the list: after a pick the text is the
    // entry's, and a list of that one entry would only hide the window.
    const bool digitata = std::exchange(m_nazioneDigitata, false);
    try {
        if (!m_paesiIlleggibili && !FillNazioni(m_ctx, cbNazione, isVisible() && digitata))
            m_paesiIlleggibili = true;
    } catch (const AppError &e) {
        ShowError(e, QLatin1String(kLuogoNazione));
    }
    cmdConfermaAzienda->setEnabled(true);
}

// --- logo ----------------------------------------------------------------------------

void frmConfigura::LoadLogo()
{
    const QString percorso = TrimBlanks(txLogoPath->text());
    if (percorso.isEmpty() || !QFileInfo(percorso).isFile()) {
        imgLogo->clear();
        return;
    }
    QImageReader lettore(percorso);
    lettore.setAutoTransform(true);
    const QImage immagine = lettore.read();
    if (immagine.isNull()) {
        // The previous picture stays, in the box it was fitted to.
        ShowError(kErroreImmagine, QStringLiteral("Immagine non valida"), QLatin1String(kLuogoLogo));
        return;
    }
    m_logoTwips = AdattaLogo(QSizeF(kLogoLarghezzaTwips, kLogoAltezzaTwips), immagine.size());
    const QSize pixel(int(std::lround(m_logoTwips.width() / kTwipsPerPixel)),
                      int(std::lround(m_logoTwips.height() / kTwipsPerPixel)));
    imgLogo->setPixmap(QPixmap::fromImage(immagine));
    imgLogo->resize(pixel);
    shBack->resize(pixel);
}

void frmConfigura::cmdBrowseLogo_Click()
{
    try {
        const QString titolo = QStringLiteral("Selezione file logo");
        const QString filtro = QStringLiteral("Tutti File immagini (*.jpg,*.gif,*.bmp) (*.jpg *.gif *.bmp *.JPG *.GIF *.BMP)");
        const QString scelto = s_sceltaFile ? s_sceltaFile(this, titolo, filtro)
                                            : QFileDialog::getOpenFileName(this, titolo, QString(), filtro);
        if (scelto.isEmpty())
            return;
        txLogoPath->setText(scelto);
        LoadLogo();
    } catch (const AppError &e) {
        ShowError(e, QLatin1String(kLuogoBrowse));
    }
}

void frmConfigura::txLogoPath_KeyPress(int KeyAscii)
{
    constexpr int kInvio = 13;
    if (KeyAscii != kInvio)
        return;
    try {
        const QString percorso = TrimBlanks(txLogoPath->text());
        if (percorso.isEmpty() || QFileInfo(txLogoPath->text()).isFile()) {
            LoadLogo();
            cmdConfermaDefault->setEnabled(true);
        } else {
            MsgBoxW(Traduci(QStringLiteral("LOGONONTROVATO")), MsgBoxStyle::kOk);
        }
    } catch (const AppError &e) {
        ShowError(e, QLatin1String(kLuogoLogoPath));
    }
}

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
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// --- defaults ----------------------------------------------------------------------------

void frmConfigura::cmdConfermaDefault_Click()
{
    try {
        confermaDefault();
    } catch (const AppError &e) {
        ShowError(e, QLatin1String(LuoghiConfigura::kConfermaDefault));
    }
}

void frmConfigura::confermaDefault()
{
    auto codice = [this](const QComboBox *l) { return m_elencoCodiciIva.value(l->currentIndex()); };
    DefaultDocumenti d;
    d.LogoPath = txLogoPath->text();
    d.CodIva = codice(cbIVADef);
    d.CodIvaIntra = codice(cbDefaultIvaIntra);
    d.CodIvaExtra = codice(cbDefaultIvaExtra);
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
    // No import/export window in this build: the button is disabled (see creaControlli).
}

void frmConfigura::cmdConfiguraECR_Click()
{
    if (!m_titolare)
        return;
    frmConfiguraRDC dlg(m_ctx, *m_titolare, this);
    dlg.exec();
}

void frmConfigura::cmdEsci_Click()
{
    reject();
}

void frmConfigura::reject()
{
    // At the first start the program ends when the window closes without a
    // stored company: the typing must not be lost without a question.
    if (cmdConfermaAzienda->Enabled()) {
        int risposta = MsgBoxAnswer::kCancel;
        try {
            risposta = MsgBoxW(QString::fromUtf8(kDomandaSalvataggio),
                               MsgBoxStyle::kYesNoCancel + MsgBoxStyle::kQuestion);
            if (risposta == MsgBoxAnswer::kYes && !confermaAzienda())
                return;   // refused or not written: the window stays, with the reason shown
        } catch (const AppError &e) {
            ShowError(e, QLatin1String(LuoghiConfigura::kConfermaAzienda));
            return;
        }
        if (risposta != MsgBoxAnswer::kYes && risposta != MsgBoxAnswer::kNo)
            return;
    }
    QDialog::reject();
}

// --- VAT codes ---------------------------------------------------------------------------

bool frmConfigura::rigaCompleta(int row) const
{
    if (row < 1 || row > iGridIva->RowCount())
        return false;
    return !TrimBlanks(testoCella(iGridIva, row, ColonneIva::kCodice)).isEmpty()
        && !TrimBlanks(testoCella(iGridIva, row, ColonneIva::kDescrizione)).isEmpty();
}

void frmConfigura::aggiornaElimina(int row)
{
    cmdEliminaIva->setEnabled(rigaCompleta(row));
}

void frmConfigura::iGridIva_BeforeCommitEdit(iGridBeforeCommitEditArgs &e)
{
    try {
        const QString chiave = iGridIva->ColKey(e.col);
        QStringList altri;
        if (chiave.compare(QLatin1String(ColonneIva::kCodice), Qt::CaseInsensitive) == 0)
            for (int r = 1; r <= iGridIva->RowCount(); ++r)
                if (r != e.row)
                    altri << testoCella(iGridIva, r, ColonneIva::kCodice);
        const ControlloCella esito = ControllaCellaIva(chiave, e.newValue, altri);
        if (!esito.accettato) {
            MsgBoxW(esito.testo.isEmpty() ? Traduci(esito.messaggio) : esito.testo, MsgBoxStyle::kOk);
            e.result = iGridEditResult::Cancel;
            return;
        }
        e.newValue = esito.valore;
        // The cell shows the department as it is stored: "x" is stored as 0.
        if (chiave.compare(QLatin1String(ColonneIva::kReparto), Qt::CaseInsensitive) == 0)
            e.newValue = RepartoIva(esito.valore);
    } catch (const AppError &err) {
        ShowError(err, QLatin1String(kLuogoBeforeCommit));
    }
}

void frmConfigura::iGridIva_AfterCommitEdit(int row, int col)
{
    try {
        // The row is stored before the cursor moves on: moving on may add a
        // row and drop an incomplete one, which would shift row numbers.
        if (rigaCompleta(row)) {
            RigaIva riga;
            riga.id = std::llround(ValNum(iGridIva->CellValue(row, ColonneIva::kId)));
            if (riga.id < 0)
                riga.id = 0;
            riga.codice = iGridIva->CellValue(row, ColonneIva::kCodice);
            riga.descrizione = iGridIva->CellValue(row, ColonneIva::kDescrizione);
            riga.aliquota = iGridIva->CellValue(row, ColonneIva::kAliquota);
            riga.reparto = iGridIva->CellValue(row, ColonneIva::kReparto);
            riga.note = iGridIva->CellValue(row, ColonneIva::kNote);
            riga.natura = iGridIva->CellValue(row, ColonneIva::kNatura);
            const bool nuova = riga.id <= 0;
            if (SalvaRigaIva(m_ctx, riga)) {
                if (nuova)
                    iGridIva->SetCellValue(row, ColonneIva::kId, riga.id);
                FillAliquote();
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
    } catch (const AppError &e) {
        ShowError(e, QLatin1String(kLuogoAfterCommit));
    }
}

void frmConfigura::cmdNuovaIVA_Click()
{
    try {
        cmdEliminaIva->setEnabled(false);
        iGridIva->AddRow();
        iGridIva->SetCurRow(iGridIva->RowCount());
        iGridIva->SetCurCol(ColonneIva::kCodice);
        iGridIva->StartEdit();
    } catch (const AppError &e) {
        ShowError(e, QLatin1String(kLuogoNuovaIva));
    }
}

void frmConfigura::cmdEliminaIva_Click()
{
    try {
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
        m_ultimaRigaIva = 0;
        iGridIva->RemoveRow(riga);
        cmdEliminaIva->setEnabled(rigaCompleta(iGridIva->CurRow()));
        // A deleted code must vanish from the default choices at once, or it
        // could still be confirmed as a default.
        FillAliquote();
    } catch (const AppError &e) {
        ShowError(e, QLatin1String(kLuogoEliminaIva));
    }
}

void frmConfigura::iGridIva_CurCellChange(int row, int col)
{
    try {
        int p = m_ultimaRigaIva;
        // A previous row that no longer exists is no previous row.
        if (p > iGridIva->RowCount())
            p = 0;
        if (row == m_ultimaRigaIva || row == 0)
            return;
        if (p < 1 || rigaCompleta(p)) {
            m_ultimaRigaIva = row;
            aggiornaElimina(row);
            return;
        }
        // Leaving a row that was never completed drops it: it was never stored.
        cmdEliminaIva->setEnabled(false);
        iGridIva->RemoveRow(p);
        const int righe = iGridIva->RowCount();
        if (righe < p) {
            if (righe == 0) {
                m_ultimaRigaIva = 0;
                iGridIva->SetCurRow(0);
            } else {
                m_ultimaRigaIva = righe;
                iGridIva->SetCurRow(righe);
                aggiornaElimina(righe);
            }
        } else {
            m_ultimaRigaIva = p;
            iGridIva->SetCurRow(p);
            aggiornaElimina(p);
        }
    } catch (const AppError &e) {
        ShowError(e, QLatin1String(kLuogoGriglia));
    }
    Q_UNUSED(col);
}
