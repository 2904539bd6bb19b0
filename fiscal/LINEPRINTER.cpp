// Plain-printer receipts: a 21-column receipt in a monospaced font on the
// system printer (or, through the printer set-up hook, a PDF file), with the
// shop's logo.bmp on top, drawn through the page engine, and the counters of
// section DEMO.
#include "fiscal/LINEPRINTER.h"

#include "data/modGlobal.h"
#include "fiscal/frmScontrinoDemo.h"
#include "fiscal/modFiskora.h"
#include "platform/Ansi.h"
#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"
#include "platform/UserSettings.h"

#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>

// Prints receipts and reports by collecting lines and pictures as items on one page in memory,
// which is drawn when the page is full or the job ends. Opening a receipt loads the stored
// counters and starts a page; rows and subtotal adjustments then build the department amounts and
// the amount due, and payments settle it. The close ends the print job and only then stores the
// counters, so a receipt that fails to print is not counted. Calls are expected in that order, and
// reports use the same page and job steps on the stored counters.
QUINDARO_REGISTRA_DRIVER(999, LINEPRINTER)

using namespace FormatoScontrino;
using CalcoloDemo::DaDouble;
using CalcoloDemo::Quota;

namespace {

// One hook for the whole process, shared by every instance. ApriLavoro reads it when a job starts,
// so a change made during a job takes effect with the next one.
LINEPRINTER::PreparaStampante s_preparaStampante;

constexpr int kColonne = 21;                 // width of the receipt column
constexpr int kLarghezzaDescrizione = 20;
constexpr int kLarghezzaCodiceFiscale = 16;
constexpr double kLarghezzaLogoMm = 60.0;
constexpr int kCorpo = 12;
// A twip is 1/1440 inch, so this is about 56.69 and the 60 mm logo becomes 3402 twips wide.
constexpr double kTwipsPerMm = PageEngine::kTwipsPerInch / 25.4;

QString trattini() { return QString(kColonne, QLatin1Char('-')); }

} // namespace

LINEPRINTER::LINEPRINTER(EcrState &stato) : FiscalDriver(stato)
{
    // Read once, so a change in the INI file shows up in Query only after a new driver is built.
    m_matricola = ReadFiskoraIni(QStringLiteral("MATRICOLADEMO"), QStringLiteral("25IAT123456"), SezioneModello(999));
}

LINEPRINTER::~LINEPRINTER()
{
    // A print job still open when the driver goes (a receipt never closed)
    // is sent as it stands.
    if (m_painter && m_painter->isActive()) {
        // The counters are not saved on this path; only InviaChiusuraScontrino does that. The
        // result of end() is not turned into an exception, because a destructor must not throw.
        DisegnaPagina();
        m_painter->end();
    }
}

void LINEPRINTER::SetPreparaStampante(PreparaStampante hook)
{
    // An empty hook brings back the default system printer.
    s_preparaStampante = std::move(hook);
}

bool LINEPRINTER::StampaInCorso() const
{
    return m_painter && m_painter->isActive();
}

// --- The print job ------------------------------------------------------------------

void LINEPRINTER::ApriLavoro()
{
    // Makes the call repeatable, which is why StampaRiga can call it before each line.
    if (StampaInCorso())
        return;
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // With a hook the default printer is not looked up, so a job can start on a machine with no
    // printer installed.
    if (s_preparaStampante) {
        s_preparaStampante(*m_printer);
    } else {
        const QPrinterInfo predefinita = QPrinterInfo::defaultPrinter();
        if (predefinita.isNull())
            throw AppError(Errori::kErroreStampante, QStringLiteral("Nessuna stampante installata"));
        m_printer->setPrinterName(predefinita.printerName());
    }
    // The lines start at the corner of the printable area, as the printer
    // gives it; the engine draws from the sheet's corner.
    // Points, not inches: the layout rounds other units to two decimals.
    constexpr double t = PageEngine::kTwipsPerPoint;
    const QPageLayout layout = m_printer->pageLayout();
    const QRectF area = layout.paintRect(QPageLayout::Point), foglio = layout.fullRect(QPageLayout::Point);
    m_area = QRectF(area.x() * t, area.y() * t, area.width() * t, area.height() * t);
    // Must follow the reading of the layout: in full-page mode paintRect ignores the margins and
    // m_area would become the whole sheet. An A4 sheet of 595 by 842 points gives a page of 11900
    // by 16840 twips.
    m_printer->setFullPage(true);
    // A new page object also discards items that a job which never finished may have left behind.
    m_pagina = PageEngine::DisplayPage();
    m_pagina.width = qint32(std::lround(foglio.width() * t));
    m_pagina.height = qint32(std::lround(foglio.height() * t));

    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_printer.get())) {
        // Without this reset a painter that never started would remain in m_painter; a null
        // pointer is what ChiudiLavoro takes to mean that no job is open.
        m_painter.reset();
        throw AppError(Errori::kErroreStampante, QStringLiteral("Impossibile avviare la stampa"));
    }
    PageEngine::Font f;
    f.face = QStringLiteral("Courier New");
    f.points = kCorpo;
    m_caratteri = {f};
    // The height comes from the font itself. With a monospaced face, padding with blanks is enough
    // to line the amounts up in the 21 columns.
    m_altezzaRiga = PageEngine::MeasureText(QStringLiteral(" "), PageEngine::MakeFont(f)).height();
    // Measured from the top of the printable area, not of the sheet; m_area.top() is added when an
    // item is placed.
    m_y = 0;
}

void LINEPRINTER::DisegnaPagina()
{
    // The same painter serves all pages of a job, so the transform left by the previous page is
    // removed before the twips scale is applied again.
    m_painter->resetTransform();
    PageEngine::UseTwips(*m_painter, *m_printer);
    // The logo was checked when it was loaded: nothing on the page can fail.
    PageEngine::Paint(*m_painter, m_pagina, m_caratteri, false);
    // Only the items go; the page size stays for the next page of the job.
    m_pagina.items.clear();
}

void LINEPRINTER::NuovaPagina()
{
    // Drawing comes first, because after newPage() the collected items would land on the following
    // sheet. Needs an open job.
    DisegnaPagina();
    m_printer->newPage();
    m_y = 0;
}

void LINEPRINTER::ChiudiLavoro()
{
    // Closing with no job open is not an error.
    if (!m_painter)
        return;
    if (m_painter->isActive())
        DisegnaPagina();
    // A painter that is already inactive counts as success; otherwise the result of end() decides.
    const bool ok = !m_painter->isActive() || m_painter->end();
    // The painter goes before the printer it draws on. Both are released before the error is
    // thrown, so the next line can start a new job.
    m_painter.reset();
    m_printer.reset();
    if (!ok)
        throw AppError(Errori::kErroreStampante);
}

void LINEPRINTER::InizioPagina()
{
    // A document that starts while another is still on the page goes on a
    // page of its own.
    if (StampaInCorso())
        NuovaPagina();
    ApriLavoro();

    frmScontrinoDemo &w = Stato().Rotolo.Finestra();
    w.show();
    w.MostraLogo();
    const QString percorso = AppPaths::programFile(QStringLiteral("logo.bmp"));
    // Thrown with the job already open, so lines sent after this failure go on the same page,
    // starting from its top.
    if (!QFileInfo::exists(percorso))
        throw AppError::conSeguito(Errori::kFileNonTrovato, QStringLiteral(": ") + percorso);
    QPixmap logo;
    if (!logo.load(percorso) || logo.isNull() || logo.width() <= 0)
        throw AppError::conSeguito(Errori::kImmagineNonValida, QStringLiteral(": ") + percorso);
    // The window supplies the size used for the proportions below; it is closed again once the
    // logo has been placed.
    const QSize misura = w.CaricaLogo(logo);
    const double larghezza = misura.width(), altezza = misura.height();

    // The width is fixed and the height follows the proportions: a logo of 200 by 100 becomes 60
    // by 30 mm, which is 1701 twips high.
    const double altezzaMm = kLarghezzaLogoMm * altezza / larghezza;
    PageEngine::Item immagine;
    immagine.kind = PageEngine::Item::Picture;
    immagine.x = qint32(std::lround(m_area.left()));
    immagine.y = qint32(std::lround(m_area.top()));
    immagine.w = qint32(std::lround(kLarghezzaLogoMm * kTwipsPerMm));
    immagine.h = qint32(std::lround(altezzaMm * kTwipsPerMm));
    immagine.picture = logo.toImage();
    m_pagina.items.push_back(std::move(immagine));
    // Assigned rather than added, since the logo is the first thing on a page that has just
    // started.
    m_y = altezzaMm * kTwipsPerMm;
    Stato().Rotolo.Chiudi();

    m_y += m_altezzaRiga;
}

void LINEPRINTER::StampaRiga(const QString &testo)
{
    // A line with no job open (the logo could not be printed, or a line
    // after the close) starts a job of its own, as the printer object did.
    ApriLavoro();
    // With an area 15840 twips high and lines of 270, the last line on a page starts at 15570 at
    // the latest. The test on m_y keeps a line taller than the area from leaving an empty page
    // before it.
    if (m_y + m_altezzaRiga > m_area.height() && m_y > 0)
        NuovaPagina();
    // One unbroken line across the printable area, its top at the print position.
    PageEngine::Item riga;
    riga.kind = PageEngine::Item::Text;
    riga.x = qint32(std::lround(m_area.left()));
    riga.y = qint32(std::lround(m_area.top() + m_y));
    // Rounded down so that the box does not go past the printable area, while the height is
    // rounded up so that the text is not cut.
    riga.w = qint32(std::floor(m_area.width()));
    riga.h = qint32(std::ceil(m_altezzaRiga));
    riga.flags = PageEngine::kSingleLine;
    riga.text = testo;
    m_pagina.items.push_back(std::move(riga));
    // Advances by the unrounded height, so the rounding of single positions does not add up down
    // the page.
    m_y += m_altezzaRiga;
}

void LINEPRINTER::StampaRigaImporto(const QString &etichetta, const QString &importo)
{
    StampaRiga(RigaImporto(etichetta, importo, kColonne));
}

void LINEPRINTER::StampaTitolo(const QString &titolo)
{
    StampaRiga(TitoloCentrato(titolo, kColonne));
}

// --- Counters ---------------------------------------------------------------------------

void LINEPRINTER::CaricaContatori()
{
    using namespace ContatoriDemo;
    const Memoria memoria;
    m_numeroScontrino = memoria.Numero(QStringLiteral("NUMEROSCONTRINO"), 0);
    m_totali.Leggi(memoria);
}

void LINEPRINTER::SalvaContatori()
{
    using namespace ContatoriDemo;
    m_totali.Scrivi();
    ScriviNumero(QStringLiteral("NUMEROSCONTRINO"), m_numeroScontrino);
}

// --- Receipts ------------------------------------------------------------------------------

long LINEPRINTER::InviaAperturaScontrino(long NumeroScontrino, const QString &)
{
    m_repartiScontrino.fill(Currency());
    m_resto = Currency();
    m_totaleStampato = false;
    // Each receipt starts from nothing to pay: a receipt left unpaid or below
    // zero must not carry into this one.
    m_totale = Currency();
    CaricaContatori();
    // A given number replaces the stored one. The close adds one when it receives none, so opening
    // with 41 and closing with 0 prints 42.
    if (NumeroScontrino > 0)
        m_numeroScontrino = NumeroScontrino;
    // Comes last so that amounts and counters are already reset if the logo or the printer raises
    // an error.
    InizioPagina();
    return StatoEcr::Fatto;
}

long LINEPRINTER::InviaAperturaScontrinoNF(long NumeroScontrino)
{
    // A non-fiscal receipt follows the same path, so it takes a number and enters the counters
    // like any other.
    return InviaAperturaScontrino(NumeroScontrino, QString());
}

long LINEPRINTER::InviaRiga(float Qta, Currency Prezzo, int Reparto, const QString &Descrizione, Currency ScontoValore,
                            float Sconto)
{
    const Currency importo = RoundCurrency(DaDouble(Prezzo.toDouble() * double(Qta)), 2);
    // A reference, so the discounts applied further down change the same department as the sale.
    Currency &reparto = m_repartiScontrino[size_t(ErroreDemo::Indice(Reparto))];
    reparto += importo;
    m_totale += importo;

    // Shows the quantity and the unit price. The product, 5.00 for 2 at 2.50, goes only into the
    // department and the total.
    StampaRigaImporto(QStringLiteral("n. ") + NumeroSingolo(Qta) + QStringLiteral(" X "), Importo(Prezzo));
    const QString descrizione = TrimBlanks(Descrizione);
    if (!descrizione.isEmpty())
        StampaRiga(descrizione.left(kLarghezzaDescrizione));
    StampaRiga(QString());

    // Takes a signed amount, negative for a discount and positive for a surcharge, and moves
    // department and total together so that they stay in step.
    auto applica = [&](Currency ammontare, const QString &etichetta) {
        StampaRigaImporto(etichetta, Importo(ammontare));
        reparto += ammontare;
        m_totale += ammontare;
    };
    // Calculated on the full row amount, not on what other discounts leave. On 20.00, a Sconto of
    // 10 gives -2.00 and one of -5 gives +1.00, printed as a surcharge.
    auto percentuale = [&]() { return -RoundCurrency(DaDouble(importo.toDouble() * double(Sconto) / 100.0), 2); };
    // Percentage and fixed value can both apply to one row: 20.00 with 10% and a ScontoValore of
    // 1.00 ends at 17.00. Discounts are printed before surcharges.
    if (Sconto > 0)
        applica(percentuale(), QStringLiteral("Sconto ") + NumeroSingolo(Sconto) + QStringLiteral("% "));
    if (ScontoValore > Currency())
        applica(-ScontoValore, QStringLiteral("Sconto "));
    if (Sconto < 0)
        applica(percentuale(), QStringLiteral("Magg. ") + NumeroSingolo(-Sconto) + QStringLiteral("% "));
    if (ScontoValore < Currency())
        applica(-ScontoValore, QStringLiteral("Magg. "));
    StampaRiga(QString());
    return StatoEcr::Fatto;
}

long LINEPRINTER::InviaSubtotale(Currency ScontoValore, float Sconto)
{
    StampaRigaImporto(QStringLiteral("SUBTOTALE"), Importo(m_totale));
    auto applica = [&](Currency ammontare, const QString &etichetta) {
        StampaRigaImporto(etichetta, Importo(ammontare));
        // Nothing to spread over on an empty receipt; the total still moves.
        if (!m_totale.isZero()) {
            for (Currency &r : m_repartiScontrino)
                r += Quota(ammontare, r, m_totale);
        }
        // Must stay after the loop, because Quota needs the total from before the adjustment. With
        // departments of 30.00 and 10.00 and a discount of 4.00 it has to receive 40.00, not
        // 36.00.
        m_totale += ammontare;
    };
    CalcoloDemo::ScontiSubtotale(m_totale, ScontoValore, Sconto, applica);
    return StatoEcr::Fatto;
}

long LINEPRINTER::InviaTotale(Currency Importo_, const QString &TotType, int TotNum)
{
    // A receipt paid in several parts calls this once per payment; the flag keeps the TOTALE line
    // to the first of them.
    if (!m_totaleStampato) {
        StampaRigaImporto(QStringLiteral("TOTALE"), ImportoRaggruppato(m_totale));
        StampaRiga(QString());
        m_totaleStampato = true;
    }
    // m_totale and m_resto are both passed on here, and the close reads them afterwards to find an
    // amount still due or change to give.
    const Currency pagato = ContatoriDemo::Salda(m_totale, Importo_, m_resto);
    const QString etichetta = m_totali.Registra(TotType, TotNum, pagato);
    StampaRigaImporto(etichetta, ImportoRaggruppato(pagato));
    return StatoEcr::Fatto;
}

long LINEPRINTER::InviaChiusuraScontrino(long NumeroScontrino)
{
    m_numeroScontrino = NumeroScontrino > 0 ? NumeroScontrino : ErroreDemo::Somma32(m_numeroScontrino, 1);
    // A receipt closed with something still due is completed as a cash payment. This comes before
    // the change is examined, because InviaTotale works on m_resto too.
    if (m_totale > Currency())
        InviaTotale(Currency(), QString::fromLatin1(TipoTotale::Contante), 0);
    if (m_resto > Currency()) {
        StampaRigaImporto(QStringLiteral("RESTO"), ImportoRaggruppato(m_resto));
        // Change leaves the drawer as cash, so 8.00 of change lowers the cash counter by 8.00
        // whatever form of payment caused it.
        m_totali.contante -= m_resto;
    }
    StampaRiga(QString());

    const QString data = appClock().now().date().toString(QStringLiteral("dd/MM/yyyy"));
    if (Stato().ModoRT) {
        // Date, two blanks, the prefix and four digits take 10 + 2 + 5 + 4 characters, exactly the
        // 21 columns.
        StampaRiga(data + QStringLiteral("  0001-") + QuattroCifre(m_numeroScontrino));
    } else {
        const QString numero = QLatin1Char('#') + QString::number(m_numeroScontrino);
        StampaRiga(RigaImporto(data, numero, kColonne));
    }
    // The counters count only a receipt that really went to the printer.
    ChiudiLavoro();
    for (int i = 0; i < ContatoriDemo::kReparti; ++i)
        m_totali.reparti[size_t(i)] += m_repartiScontrino[size_t(i)];
    // Payments have so far changed m_totali in memory only. If closing the job throws, this line
    // is not reached, and the next opening reloads the stored values in place of the unsaved ones.
    SalvaContatori();
    return StatoEcr::Fatto;
}

long LINEPRINTER::InviaChiusuraScontrinoNF(long)
{
    // The argument is ignored and 0 is passed, so the number is the one in memory plus one.
    return InviaChiusuraScontrino(0);
}

long LINEPRINTER::InviaCodiceFiscale(const QString &CodiceFiscale)
{
    // The prefix takes 5 characters and the code at most 16, which together fill the 21 columns.
    StampaRiga(QStringLiteral("C.F. ") + TrimBlanks(CodiceFiscale).left(kLarghezzaCodiceFiscale));
    return StatoEcr::Fatto;
}

long LINEPRINTER::InviaTesto(const QString &Testo)
{
    // Text beyond 21 characters is cut, not wrapped onto another line.
    StampaRiga(TrimBlanks(Testo).left(kColonne));
    return StatoEcr::Fatto;
}

// --- Reports ---------------------------------------------------------------------------------

long LINEPRINTER::StampaReparti(const QString &titolo, bool azzera)
{
    CaricaContatori();
    InizioPagina();
    StampaTitolo(titolo);
    StampaRiga(QString());
    StampaRiga(trattini());
    Currency somma;
    for (int i = 0; i < ContatoriDemo::kReparti; ++i) {
        const Currency t = m_totali.reparti[size_t(i)];
        // Departments with no amount get no line. The others are labelled with their index, which
        // starts at 0.
        if (t.isZero())
            continue;
        StampaRigaImporto(QStringLiteral("REPARTO %1").arg(i), ImportoRaggruppato(t));
        somma += t;
    }
    StampaRiga(trattini());
    StampaRigaImporto(QStringLiteral("TOTALE "), ImportoRaggruppato(somma));
    if (azzera) {
        // Clears the stored counters, not the copies in m_totali, which keep the old amounts until
        // the next opening or report loads them again.
        ContatoriDemo::Totali::AzzeraMemorizzati();
        StampaRiga(trattini());
        StampaRiga(QStringLiteral(" Effettuati Azzeram."));
        StampaRiga(trattini());
    }
    ChiudiLavoro();
    return StatoEcr::Fatto;
}

long LINEPRINTER::InviaChiusuraFiscale()
{
    return StampaReparti(QStringLiteral("CHIUSURA FISCALE"), true);
}

long LINEPRINTER::InviaGiornaleIVA()
{
    // Same layout as the closing report but without clearing, so it can be repeated with the same
    // figures.
    return StampaReparti(QStringLiteral("GIORNALE IVA"), false);
}

long LINEPRINTER::InviaRapportoTotali()
{
    CaricaContatori();
    InizioPagina();
    StampaTitolo(QStringLiteral("RAPPORTO TOTALI"));
    StampaRiga(QString());
    StampaRiga(trattini());
    Currency somma;
    auto voce = [&](const QString &etichetta, Currency valore) {
        if (valore.isZero())
            return;
        StampaRigaImporto(etichetta, ImportoRaggruppato(valore));
        somma += valore;
    };
    // The order and the labels come from VociRapporto; entries at zero are skipped by voce and do
    // not appear.
    for (const auto &[etichetta, valore] : m_totali.VociRapporto())
        voce(etichetta, valore);
    StampaRiga(trattini());
    StampaRigaImporto(QStringLiteral("TOTALE "), ImportoRaggruppato(somma));
    ChiudiLavoro();
    return StatoEcr::Fatto;
}

// --- The rest of the member set --------------------------------------------------------------

long LINEPRINTER::Display(const QString &M1, const QString &M2, int D)
{
    QString testo;
    // 1 selects the operator's display, 2 the customer's and 3 both. Other values show an empty
    // message box.
    if (D == 1 || D == 3)
        testo = QStringLiteral("Display operatore:") + kCrLf + M1 + kCrLf + M2;
    if (D == 2 || D == 3)
        testo += kCrLf + QStringLiteral("Display cliente:") + kCrLf + M1 + kCrLf + M2;
    MsgBoxW(testo, MsgBoxStyle::kOk);
    return StatoEcr::Fatto;
}

long LINEPRINTER::ClearDisplay()
{
    // Ends the current page but keeps the job open, and the amounts of the receipt in progress are
    // untouched.
    if (StampaInCorso())
        NuovaPagina();
    return StatoEcr::Fatto;
}

QStringList LINEPRINTER::GetOrdineTotali()
{
    return {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("R"),  QStringLiteral("C"), QStringLiteral("N"),
            QStringLiteral("CM"), QStringLiteral("CS"), QStringLiteral("CF"), QStringLiteral("SN"), QStringLiteral("TR"),
            QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),  QStringLiteral("4"), QStringLiteral("5"),
            QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"),  QStringLiteral("9")};
}

QString LINEPRINTER::Query(const QString &Comando)
{
    if (Comando == QLatin1String("MAT"))
        return m_matricola;
    if (Comando == QLatin1String("LASTSCO")) {
        // Reads the stored number again and also replaces the one held in memory. No total is
        // looked up, hence the fixed TOT text.
        m_numeroScontrino = ContatoriDemo::LeggiNumero(QStringLiteral("NUMEROSCONTRINO"), 0);
        return QStringLiteral("NUM: ") + QString::number(m_numeroScontrino) + kCrLf + QStringLiteral("TOT: ERR NOT_SUPPORTED");
    }
    return Comando + QStringLiteral(": ERR NOT_SUPPORTED");
}

// This group of members has nothing to print, so it answers done and a caller's usual sequence is
// not interrupted.
long LINEPRINTER::InviaVarCourtesy(const QString &) { return StatoEcr::Fatto; }
long LINEPRINTER::InviaCourtesy(const QStringList &) { return StatoEcr::Fatto; }
long LINEPRINTER::InviaIntestazione(const QStringList &) { return StatoEcr::Fatto; }
long LINEPRINTER::InviaConferma() { return StatoEcr::Fatto; }
long LINEPRINTER::PaperEndResume() { return StatoEcr::Fatto; }
long LINEPRINTER::InviaAperturaCassetto() { return StatoEcr::Fatto; }
// Does not look at the printer. A missing one is noticed only when ApriLavoro starts a job.
long LINEPRINTER::VerificaRegistratoreConnesso() { return StatoEcr::Fatto; }
QString LINEPRINTER::GetSerialNo() { return QString(); }
// From here on the answer is 300 rather than done, so a caller can tell that nothing was carried
// out.
long LINEPRINTER::ImpostaReparti(const QStringList &) { return StatoEcr::NonSupportato; }
long LINEPRINTER::StampaDGFE(long, const QDateTime &, const QDateTime &, long, long) { return StatoEcr::NonSupportato; }
long LINEPRINTER::RistampaScontrino(const QDateTime &, int) { return StatoEcr::NonSupportato; }
long LINEPRINTER::InviaBarcodeEx(const QString &, int, bool, const QString &) { return StatoEcr::NonSupportato; }
