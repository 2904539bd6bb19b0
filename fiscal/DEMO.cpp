// The simulated fiscal printer: receipts, closings, reports, annulments and
// returns printed on the simulated receipt window, counters in section DEMO.
#include "fiscal/DEMO.h"

#include "data/modGlobal.h"
#include "fiscal/frmScontrinoDemo.h"
#include "fiscal/modFiskora.h"
#include "platform/Ansi.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"
#include "platform/UserSettings.h"

#include <cmath>
#include <limits>

// Runs a receipt as a state machine over counters in memory: an opening call goes through
// IniziaDocumento, which reloads the counters and clears the document's own amounts; rows and
// adjustments then move m_totaleDocumento and m_repartiDocumento together. InviaTotale settles the
// due amount, and InviaChiusuraScontrino pays what is left, prints the number and saves everything
// through SalvaContatori. Until that save the store is unchanged, so an abandoned document leaves
// no trace in it. Reports and the fiscal closing reload the totals from the store instead of
// trusting memory. The operating mode and the flag for an open annulment or return live in the
// shared EcrState.
QUINDARO_REGISTRA_DRIVER(0, DEMO)

using namespace FormatoScontrino;
using CalcoloDemo::DaDouble;
using CalcoloDemo::Quota;

namespace {

// The ini section for the serial number and the simulated error; IN_RT_MODE is read from CONFIG
// instead.
const QString kSezioneModello = QStringLiteral("0");
constexpr int kLarghezza = 30;            // characters of a receipt line
// Also the length of the dashed rules in the totals report.
constexpr int kLarghezzaSubtotale = 21;   // the subtotal line is narrower
constexpr int kLarghezzaRiga = 30;        // InviaTesto keeps this many characters
constexpr int kLarghezzaDescrizione = 20;
constexpr int kLarghezzaCodiceFiscale = 16;

QString trattini(int n) { return QString(n, QLatin1Char('-')); }
// Clamped because callers get n by subtracting text lengths from the line width, which goes below
// zero when the texts are long.
QString spazi(int n) { return QString(std::max(0, n), QLatin1Char(' ')); }


// A setting read as a 16-bit integer: the number the text begins with,
// halves to even; beyond the range it is the overflow error.
int intero16(double v)
{
    // Rounded before the range check, so 32767.4 is accepted as 32767 while 32767.5 becomes 32768
    // and throws.
    const double r = std::nearbyint(v);
    if (r > std::numeric_limits<int16_t>::max() || r < std::numeric_limits<int16_t>::min())
        ErroreDemo::Overflow();
    return int(r);
}

// The closing number is a 16-bit counter; a missing key is the first period.
int leggiChiusura(const ContatoriDemo::Memoria &memoria = ContatoriDemo::Memoria())
{
    // Read as a 32-bit number first and then held to 16 bits, so a stored 40000 passes Numero and
    // throws here.
    const long n = memoria.Numero(QStringLiteral("NUMEROCHIUSURA"), 1);
    if (n > std::numeric_limits<int16_t>::max() || n < std::numeric_limits<int16_t>::min())
        ErroreDemo::Overflow();
    return int(n);
}

} // namespace

DEMO::DEMO(EcrState &stato) : FiscalDriver(stato)
{
    m_matricola = ReadFiskoraIni(QStringLiteral("MATRICOLADEMO"), QStringLiteral("25IAT123456"), kSezioneModello);
    // The mode goes into the shared state, where the annulment and return calls check it; a
    // missing key means RT mode.
    Stato().ModoRT = ValEcr(ReadFiskoraIni(QStringLiteral("IN_RT_MODE"), QStringLiteral("1"), QStringLiteral("CONFIG"))) == 1.0;

    QStringList righe;
    if (Stato().ModoRT) {
        righe << QStringLiteral("Registratore DEMO abilitato in modo RT.")
              << QStringLiteral("Per disattivare il modo RT (Registratore telematico)")
              << QStringLiteral("e tornare in modo MF (Misuratore fiscale)")
              << QStringLiteral("inserire nella sezione [CONFIG] di FISKORA2.INI") << QStringLiteral("IN_RT_MODE=0");
    } else {
        righe << QStringLiteral("Registratore DEMO abilitato in modo MF.")
              << QStringLiteral("Per attivare il modo RT (Registratore telematico)")
              << QStringLiteral("e disattivare il modo MF (Misuratore fiscale)")
              << QStringLiteral("inserire nella sezione [CONFIG] di FISKORA2.INI") << QStringLiteral("IN_RT_MODE=1");
    }
    MsgBoxW(righe.join(QLatin1String(kCrLf)), MsgBoxStyle::kOk);

    // The receipt number for which DocumentoNonTrovato plays the failure, 99 unless configured. A
    // value outside 16 bits throws from the constructor.
    m_numeroErroreSimulato =
        intero16(ValEcr(ReadFiskoraIni(QStringLiteral("SIMULATE_ERR_ON_VOID_REFUND"), QStringLiteral("99"), kSezioneModello)));
}

bool DEMO::PrendeCodiceLotteria(MembroLotteria) const
{
    return true;
}

// --- Bookkeeping ------------------------------------------------------------------

void DEMO::StampaRiga(const QString &testo, bool grassetto)
{
    Stato().Rotolo.Finestra().StampaRiga(testo, grassetto);
}

void DEMO::StampaRigaImporto(const QString &etichetta, const QString &importo, int larghezza)
{
    StampaRiga(RigaImporto(etichetta, importo, larghezza));
}

// Loads what the reports print and no more: the unpaid counters and the closing number keep their
// values in memory, so InviaChiusuraFiscale reads the closing number itself.
void DEMO::CaricaPerRapporto()
{
    using namespace ContatoriDemo;
    const Memoria memoria;
    m_totali.Leggi(memoria);
    m_contatoreDocumenti = memoria.Numero(QStringLiteral("NUMEROSCONTRINO"), 0);
}

void DEMO::CaricaContatori()
{
    using namespace ContatoriDemo;
    // Every counter from one reading of the store.
    const Memoria memoria;
    // Replaces the totals in memory, which also discards payments an earlier document booked but
    // never saved.
    m_totali.Leggi(memoria);
    m_nonPagatoMerce = memoria.Importo(QStringLiteral("NONPAGATOMERCE"));
    m_nonPagatoServizi = memoria.Importo(QStringLiteral("NONPAGATOSERVIZI"));
    m_nonPagatoFatture = memoria.Importo(QStringLiteral("NONPAGATOFATTURE"));
    m_nonPagatoSsn = memoria.Importo(QStringLiteral("NONPAGATOSSN"));
    m_nonPagatoTicket = memoria.Importo(QStringLiteral("NONPAGATOTICKET"));
    m_contatoreDocumenti = memoria.Numero(QStringLiteral("NUMEROSCONTRINO"), 0);
    // Given the same reading on purpose: the default argument would open a second one, which could
    // come from a later save.
    m_contatoreChiusure = leggiChiusura(memoria);
}

// Answers the address of the member to add to, or null when the kind is not an unpaid one;
// InviaTotale takes null as the sign to book through m_totali.Registra.
Currency *DEMO::NonPagato(const QString &totType)
{
    const std::pair<const char *, Currency *> voci[] = {{TipoTotale::NonPagatoMerci, &m_nonPagatoMerce},
                                                        {TipoTotale::NonPagatoServizi, &m_nonPagatoServizi},
                                                        {TipoTotale::NonPagatoFatture, &m_nonPagatoFatture},
                                                        {TipoTotale::NonPagatoSsn, &m_nonPagatoSsn},
                                                        {TipoTotale::TicketRestaurant, &m_nonPagatoTicket}};
    for (const auto &[codice, totale] : voci) {
        if (totType == QLatin1String(codice))
            return totale;
    }
    return nullptr;
}

void DEMO::IniziaDocumento(long TipoDoc)
{
    // Must be cleared for each document, because SalvaContatori adds these amounts to the stored
    // totals and leaves them in place.
    m_repartiDocumento.fill(Currency());
    m_totaleStampato = false;
    m_scontoAPagare = Currency();
    // A document starts from nothing to pay: what an earlier document left
    // below zero (or never closed) must not reach this one's total.
    m_totaleDocumento = Currency();
    // Outside the try below: a counter that cannot be read stops the opening before any heading is
    // printed.
    CaricaContatori();
    m_resto = Currency();
    try {
        Stato().Rotolo.Finestra().StampaIntestazione(TipoDoc, Stato().ModoRT);
    } catch (...) {
        // The window is only the paper: a document starts without it.
    }
}

void DEMO::SalvaContatori()
{
    using namespace ContatoriDemo;
    // The document's departments join the period totals only here. A second call without a new
    // IniziaDocumento would add them again.
    for (int i = 0; i < kReparti; ++i)
        m_totali.reparti[size_t(i)] += m_repartiDocumento[size_t(i)];
    // One save: the document's departments, its payments and its number
    // stand in the store together or not at all.
    m_totali.Scrivi({VoceImporto(QStringLiteral("NONPAGATOMERCE"), m_nonPagatoMerce),
                     VoceImporto(QStringLiteral("NONPAGATOSERVIZI"), m_nonPagatoServizi),
                     VoceImporto(QStringLiteral("NONPAGATOFATTURE"), m_nonPagatoFatture),
                     VoceImporto(QStringLiteral("NONPAGATOSSN"), m_nonPagatoSsn),
                     VoceImporto(QStringLiteral("NONPAGATOTICKET"), m_nonPagatoTicket),
                     VoceNumero(QStringLiteral("NUMEROSCONTRINO"), m_contatoreDocumenti),
                     VoceNumero(QStringLiteral("NUMEROCHIUSURA"), m_contatoreChiusure)});
}

// Each department takes the part of importo that matches its part of totale: with 150,00 and 50,00
// out of 200,00, an adjustment of -20,00 gives -15,00 and -5,00. The caller passes the total as it
// stood before the adjustment and moves m_totaleDocumento afterwards.
void DEMO::Ripartisci(Currency importo, Currency totale)
{
    // With nothing on the document there is nothing to spread over; the
    // adjustment still moves the document total.
    if (totale.isZero())
        return;
    for (Currency &r : m_repartiDocumento)
        r += Quota(importo, r, totale);
}

// --- Receipt flow -------------------------------------------------------------------

long DEMO::InviaAperturaScontrino(long, const QString &CodiceLotteria)
{
    m_lotteriaDocumento = CodiceLotteria;
    IniziaDocumento(Vendita);
    return StatoEcr::Fatto;
}

long DEMO::InviaRiga(float Qta, Currency Prezzo, int Reparto, const QString &Descrizione, Currency ScontoValore,
                     float Sconto)
{
    // The unrounded product is kept for InviaRigaOmaggio, while the department and the document
    // take the amount rounded to two decimals.
    const Currency lordo = DaDouble(Prezzo.toDouble() * double(Qta));
    const Currency importo = RoundCurrency(lordo, 2);
    m_importoUltimaRiga = lordo;
    m_repartoUltimaRiga = Reparto;
    // Indice throws for a department outside 0..19 before the department or the document total
    // moves. The reference stays in use below, so adjustments land on the same department as the
    // row.
    Currency &reparto = m_repartiDocumento[size_t(ErroreDemo::Indice(Reparto))];
    reparto += importo;
    m_totaleDocumento += importo;

    StampaRigaImporto(QStringLiteral("n. ") + NumeroSingolo(Qta) + QStringLiteral(" X "), Importo(Prezzo), kLarghezza);
    if (!TrimBlanks(Descrizione).isEmpty())
        StampaRiga(QLatin1Char(' ') + Descrizione.left(kLarghezzaDescrizione));
    StampaRiga(QString());

    bool rettifica = false;
    Currency ultimaRettifica;
    // Moves department and document by the same amount, which keeps the sum of the departments in
    // step with the total. 2 × 10,00 with Sconto 10 adds 20,00 and then -2,00, leaving 18,00 in
    // both.
    auto applica = [&](Currency ammontare, const QString &etichetta) {
        StampaRigaImporto(etichetta, Importo(ammontare), kLarghezza);
        reparto += ammontare;
        m_totaleDocumento += ammontare;
        ultimaRettifica = ammontare;
        rettifica = true;
    };
    // Percentages are taken of importo, the row before any adjustment, unlike the subtotal, where
    // they follow the running total.
    if (Sconto > 0)
        applica(-RoundCurrency(DaDouble(importo.toDouble() * double(Sconto) / 100.0), 2),
                QStringLiteral("Sconto ") + NumeroSingolo(Sconto) + QStringLiteral("% "));
    if (ScontoValore > Currency())
        applica(-ScontoValore, QStringLiteral("Sconto "));
    // A negative percentage makes the leading minus yield a positive amount: -5 on 20,00 adds
    // 1,00, and the label shows 5.
    if (Sconto < 0)
        applica(-RoundCurrency(DaDouble(importo.toDouble() * double(Sconto) / 100.0), 2),
                QStringLiteral("Magg. ") + NumeroSingolo(-Sconto) + QStringLiteral("% "));
    if (ScontoValore < Currency())
        applica(-ScontoValore, QStringLiteral("Magg. "));
    if (rettifica)
        m_importoUltimaRiga += ultimaRettifica;

    StampaRiga(QString());
    return StatoEcr::Fatto;
}

// Works from the amount and department the last InviaRiga left behind, so it belongs directly
// after the row it concerns; a subtotal in between does not change them.
long DEMO::InviaRigaOmaggio()
{
    StampaRigaImporto(QStringLiteral("OMAGGIO"), Importo(-m_importoUltimaRiga), kLarghezza);
    StampaRiga(QString());
    m_totaleDocumento -= m_importoUltimaRiga;
    m_repartiDocumento[size_t(ErroreDemo::Indice(m_repartoUltimaRiga))] -= m_importoUltimaRiga;
    return StatoEcr::Fatto;
}

long DEMO::InviaSubtotale(Currency ScontoValore, float Sconto)
{
    StampaRigaImporto(QStringLiteral("SUBTOTALE"), Importo(m_totaleDocumento), kLarghezzaSubtotale);

    auto applica = [&](Currency ammontare, const QString &etichetta) {
        StampaRigaImporto(etichetta, Importo(ammontare), kLarghezza);
        // Spread before the total moves: the shares are ratios to the total the departments add up
        // to now, and the new total would skew them.
        Ripartisci(ammontare, m_totaleDocumento);
        m_totaleDocumento += ammontare;
    };
    // Receives m_totaleDocumento by reference, so what applica does to it is seen by the
    // percentage computed next.
    CalcoloDemo::ScontiSubtotale(m_totaleDocumento, ScontoValore, Sconto, applica);
    return StatoEcr::Fatto;
}

long DEMO::InviaTotale(Currency Importo_, const QString &TotType, int TotNum)
{
    // While an annulment or return is open, payments are accepted without booking;
    // InviaChiusuraScontrino clears the flag and settles the whole amount at once.
    if (Stato().AnnulloResoAperto)
        return StatoEcr::Fatto;

    // Runs on the first payment only, so a receipt paid in several parts shows one TOTALE line.
    if (!m_totaleStampato) {
        StampaRigaImporto(QStringLiteral("TOTALE"), ImportoRaggruppato(m_totaleDocumento), kLarghezza);
        StampaRiga(QString());
        m_totaleStampato = true;
        if (!m_scontoAPagare.isZero()) {
            StampaRigaImporto(QStringLiteral("SCONTO A PAGARE"), Importo(m_scontoAPagare), kLarghezza);
            // Taken off after TOTALE is printed: with 50,00 and a discount of 5,00 the paper shows
            // 50,00 and the payments settle 45,00. The departments keep their full amounts.
            m_totaleDocumento -= m_scontoAPagare;
        }
    }

    // Lowers the due amount with each payment: of 50,00, a card payment of 20,00 leaves 30,00, and
    // 50,00 in cash then closes it with 20,00 of change in m_resto.
    const Currency pagato = ContatoriDemo::Salda(m_totaleDocumento, Importo_, m_resto);
    QString etichetta;
    if (Currency *nonPagato = NonPagato(TotType)) {
        *nonPagato += pagato;
        // Four tickets for 20,80 print as "TICKET 4 x 5,2". The test on TotNum also keeps the
        // division away from zero.
        etichetta = TotType == QLatin1String(TipoTotale::TicketRestaurant) && TotNum > 0
                        ? QStringLiteral("TICKET %1 x %2").arg(TotNum).arg(NumeroDoppio(pagato.toDouble() / TotNum))
                        : NomeStampatoTotale(TotType);
    } else {
        etichetta = m_totali.Registra(TotType, TotNum, pagato);
    }
    StampaRigaImporto(etichetta, ImportoRaggruppato(pagato), kLarghezza);
    return StatoEcr::Fatto;
}

long DEMO::InviaChiusuraScontrino(long)
{
    // Comes before any printing or booking, so a counter at its limit throws with the document
    // untouched.
    m_contatoreDocumenti = ErroreDemo::Somma32(m_contatoreDocumenti, 1);
    if (Stato().AnnulloResoAperto) {
        // Has to be cleared before the call below, which would otherwise return at once and book
        // nothing. The amount 0 stands for all that is due.
        Stato().AnnulloResoAperto = false;
        InviaTotale(Currency(), QString::fromLatin1(TipoTotale::Contante), 0);
    } else {
        // What no payment has covered counts as cash, so a receipt closed without payment calls
        // still books its total.
        if (m_totaleDocumento > Currency())
            InviaTotale(Currency(), QString::fromLatin1(TipoTotale::Contante), 0);
        if (m_resto > Currency()) {
            StampaRigaImporto(QStringLiteral("RESTO"), ImportoRaggruppato(m_resto), kLarghezza);
            // Salda answers the full amount handed over, so the change must leave the cash total:
            // 50,00 received for 20,00 due books 50,00 and then takes off 30,00.
            m_totali.contante -= m_resto;
        }
    }
    StampaRiga(QString());

    // Read from the store again, so the number printed and written back below is the stored one
    // and not a value loaded when the document was opened.
    m_contatoreChiusure = leggiChiusura();
    const QString data = appClock().now().date().toString(QStringLiteral("dd/MM/yyyy"));
    if (Stato().ModoRT) {
        if (!m_lotteriaDocumento.isEmpty())
            StampaRiga(QStringLiteral("Codice lott.: ") + m_lotteriaDocumento + QLatin1String(kCrLf) + QLatin1String(kCrLf));
        // The 9 stands for the two four-digit numbers and their dash: 10 characters of date, 11
        // blanks and 9 make the 30 of the line. A longer document number pushes the line past
        // that.
        StampaRiga(data + spazi(kLarghezza - 9 - int(data.length())) + QuattroCifre(m_contatoreChiusure)
                   + QLatin1Char('-') + QuattroCifre(m_contatoreDocumenti));
    } else {
        const QString numero = QLatin1Char('#') + QString::number(m_contatoreDocumenti);
        StampaRiga(data + spazi(kLarghezza - int(data.length()) - int(numero.length())) + numero);
    }
    SalvaContatori();
    return StatoEcr::Fatto;
}

long DEMO::InviaAperturaScontrinoNF(long NumeroScontrino)
{
    // A full opening with no lottery code: counters are loaded and the document cleared as for a
    // sale.
    const long esito = InviaAperturaScontrino(NumeroScontrino, QString());
    StampaRiga(QStringLiteral("  ------ NON FISCALE ------"), true);
    return esito;
}

long DEMO::InviaChiusuraScontrinoNF(long NumeroScontrino)
{
    StampaRiga(QStringLiteral("  ------ NON FISCALE ------"), true);
    // Ends through the ordinary closing, so a non-fiscal receipt also takes the next document
    // number and saves its amounts in the same counters.
    return InviaChiusuraScontrino(NumeroScontrino);
}

long DEMO::InviaTesto(const QString &Testo)
{
    StampaRiga(TrimBlanks(Testo).left(kLarghezzaRiga));
    return StatoEcr::Fatto;
}

long DEMO::InviaCodiceFiscale(const QString &CodiceFiscale)
{
    StampaRiga(QStringLiteral("C.F. ") + TrimBlanks(CodiceFiscale).left(kLarghezzaCodiceFiscale));
    return StatoEcr::Fatto;
}

long DEMO::Display(const QString &M1, const QString &M2, int D)
{
    // D selects 1 for operator, 2 for customer, 3 for both; any other value leaves the text empty,
    // and the box is still shown.
    QString testo;
    if (D == 1 || D == 3)
        testo = QStringLiteral("Display operatore:") + QLatin1String(kCrLf) + M1 + QLatin1String(kCrLf) + M2;
    if (D == 2 || D == 3)
        testo += QLatin1String(kCrLf) + QStringLiteral("Display cliente:") + QLatin1String(kCrLf) + M1 + QLatin1String(kCrLf) + M2;
    MsgBoxW(testo, MsgBoxStyle::kOk);
    return StatoEcr::Fatto;
}

long DEMO::ClearDisplay()
{
    // Display writes to message boxes, which leave nothing to clear, so this hides the receipt
    // window.
    Stato().Rotolo.Finestra().hide();
    return StatoEcr::Fatto;
}

long DEMO::InviaAperturaCassetto()
{
    MsgBoxW(QStringLiteral("Cassetto aperto"), MsgBoxStyle::kOk);
    return StatoEcr::Fatto;
}

long DEMO::InviaIntestazione(const QStringList &Righe)
{
    // Keys are numbered from 1, so the first row goes to Riga1. A shorter list than before leaves
    // the higher-numbered keys as they were.
    for (int i = 0; i < Righe.size(); ++i)
        SaveSetting(QString::fromLatin1(kAppName), QStringLiteral("Intestazione"), QStringLiteral("Riga%1").arg(i + 1),
                    Righe.at(i));
    return StatoEcr::Fatto;
}

// These five have nothing to simulate and answer Fatto, so a caller goes on as with a printer that
// did the work.
long DEMO::InviaVarCourtesy(const QString &) { return StatoEcr::Fatto; }
long DEMO::InviaCourtesy(const QStringList &) { return StatoEcr::Fatto; }
long DEMO::InviaConferma() { return StatoEcr::Fatto; }
long DEMO::PaperEndResume() { return StatoEcr::Fatto; }
long DEMO::VerificaRegistratoreConnesso() { return StatoEcr::Fatto; }

QStringList DEMO::GetOrdineTotali()
{
    return {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("R"),  QStringLiteral("C"), QStringLiteral("CM"),
            QStringLiteral("CS"), QStringLiteral("CF"), QStringLiteral("SN"), QStringLiteral("TR"), QStringLiteral("N"),
            QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),  QStringLiteral("4"), QStringLiteral("5"),
            QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"),  QStringLiteral("9")};
}

QString DEMO::GetSerialNo()
{
    // Empty on purpose of the interface only: the configured serial number is answered by Query
    // for "MAT".
    return QString();
}

QString DEMO::Query(const QString &Comando)
{
    if (Comando == QLatin1String("MAT"))
        return m_matricola;
    // Answers from memory without reading the store: after number 12 it gives "NUM: 0012", and
    // during an open document still the number before it.
    if (Comando == QLatin1String("LASTSCO"))
        return QStringLiteral("NUM: ") + QuattroCifre(m_contatoreDocumenti) + kCrLf + QStringLiteral("TOT: ERR NOT_SUPPORTED");
    return Comando + QStringLiteral(": ERR NOT_SUPPORTED");
}

// --- Closings and reports -----------------------------------------------------------

void DEMO::StampaReparti(const QString &titolo)
{
    Stato().Rotolo.Finestra().StampaIntestazione(frmScontrinoDemo::Rapporto, Stato().ModoRT);
    StampaRiga(TitoloCentrato(titolo, kLarghezza));
    StampaRiga(QString());
    StampaRiga(trattini(kLarghezza));
    Currency somma;
    for (int i = 0; i < ContatoriDemo::kReparti; ++i) {
        const Currency t = m_totali.reparti[size_t(i)];
        // Empty departments get no line; a negative one is printed and lowers the sum.
        if (t.isZero())
            continue;
        StampaRigaImporto(QStringLiteral("REPARTO %1").arg(i), ImportoRaggruppato(t), kLarghezza);
        somma += t;
    }
    StampaRiga(trattini(kLarghezza));
    StampaRigaImporto(QStringLiteral("TOTALE "), ImportoRaggruppato(somma), kLarghezza);
}

long DEMO::InviaChiusuraFiscale()
{
    using namespace ContatoriDemo;
    CaricaPerRapporto();
    m_contatoreChiusure = leggiChiusura();
    StampaReparti(QStringLiteral("CHIUSURA FISCALE"));

    // The zeroed totals and the new closing number go in one save, so a
    // crash cannot leave a zeroed period under the old number.
    const int chiusura = ErroreDemo::Somma16(m_contatoreChiusure, 1);
    Totali::AzzeraMemorizzati({VoceNumero(QStringLiteral("NUMEROCHIUSURA"), chiusura)});

    // Printed after the save, so the paper does not announce a reset that failed.
    StampaRiga(trattini(kLarghezza));
    StampaRiga(QStringLiteral("    Effettuati Azzeramenti"));
    StampaRiga(trattini(kLarghezza));

    // Memory follows the store once the save has succeeded; Query for "LASTSCO" then shows 0000.
    m_contatoreDocumenti = 0;
    m_totali.contante = m_totali.assegni = m_totali.carteCredito = m_totali.bancomat = m_totali.credito = Currency();
    m_contatoreChiusure = chiusura;
    return StatoEcr::Fatto;
}

long DEMO::InviaGiornaleIVA()
{
    CaricaPerRapporto();
    StampaReparti(QStringLiteral("GIORNALE IVA"));
    return StatoEcr::Fatto;
}

long DEMO::InviaRapportoTotali()
{
    CaricaPerRapporto();
    Stato().Rotolo.Finestra().StampaIntestazione(frmScontrinoDemo::Rapporto, Stato().ModoRT);
    StampaRiga(TitoloCentrato(QStringLiteral("RAPPORTO TOTALI"), kLarghezza));
    StampaRiga(QString());
    StampaRiga(trattini(kLarghezzaSubtotale));

    Currency somma;
    auto voce = [&](const QString &etichetta, Currency valore) {
        // Zero totals are in the list VociRapporto gives and are dropped here, so the report
        // prints only the means of payment that moved.
        if (valore.isZero())
            return;
        StampaRigaImporto(etichetta, ImportoRaggruppato(valore), kLarghezza);
        somma += valore;
    };
    for (const auto &[etichetta, valore] : m_totali.VociRapporto())
        voce(etichetta, valore);

    StampaRiga(trattini(kLarghezzaSubtotale));
    StampaRigaImporto(QStringLiteral("TOTALE "), ImportoRaggruppato(somma), kLarghezza);
    return StatoEcr::Fatto;
}

// --- Annulments and returns -----------------------------------------------------------

bool DEMO::DocumentoNonTrovato(const QDateTime &DataSco, int NumSco, int NumChiusura, const QString &primaRiga)
{
    const bool simulato = NumSco == m_numeroErroreSimulato;
    if (!simulato && NumChiusura > 0 && DataSco <= appClock().now())
        return false;
    QString testo = QStringLiteral("Display operatore:") + kCrLf + primaRiga + kCrLf + QStringLiteral("OPERAZIONE ANNULLATA") + kCrLf;
    // The added note tells the user that the failure is staged and depends on the number typed.
    if (simulato)
        testo += QStringLiteral("(Simulazione: lo scontrino n.  %1 crea questa situazione, provare con un altro numero di scontrino)")
                     .arg(m_numeroErroreSimulato);
    MsgBoxW(testo, MsgBoxStyle::kOk);
    return true;
}

QString DEMO::RigaRiferimento(const QDateTime &DataSco, int NumSco, int NumChiusura)
{
    // Closing 12 and receipt 345 of 3 May 2024 print as " N. 0012-0345 del 03-05-2024".
    return QStringLiteral(" N. ") + QuattroCifre(NumChiusura) + QLatin1Char('-') + QuattroCifre(NumSco)
        + QStringLiteral(" del ") + DataSco.date().toString(QStringLiteral("dd-MM-yyyy"));
}

long DEMO::AnnullaDocumento(const QDateTime &DataSco, int NumSco, int NumChiusura, Currency,
                            const QString &LocMatricola, const QString &CodiceLotteria)
{
    // The mode and the reference are checked before IniziaDocumento, so a refused request changes
    // no counter and leaves the current document alone.
    if (!Stato().ModoRT)
        return StatoEcr::NonSupportato;
    if (DocumentoNonTrovato(DataSco, NumSco, NumChiusura, QStringLiteral("SCONTRINO NON TROVATO O GIA' ANNULLATO")))
        return StatoEcr::Fallito;

    m_lotteriaDocumento = CodiceLotteria;
    IniziaDocumento(Annullamento);
    StampaRiga(QStringLiteral("     DOCUMENTO COMMERCIALE    "));
    StampaRiga(QStringLiteral("    emesso per ANNULLAMENTO   "));
    StampaRiga(QStringLiteral("   Documento di riferimento:  "));
    StampaRiga(RigaRiferimento(DataSco, NumSco, NumChiusura));

    if (!LocMatricola.isEmpty() && LocMatricola != m_matricola) {
        StampaRiga(QStringLiteral("     SU RT ") + LocMatricola + spazi(10) + kCrLf);
        StampaRiga(QStringLiteral("Descrizione     IVA   Prezzo (€)"));
    } else {
        // The simulated printer keeps no fiscal memory: it shows a fixed
        // sample in place of the annulled content.
        StampaRiga(QStringLiteral("Descrizione     IVA   Prezzo (€)"));
        StampaRiga(QStringLiteral("Prodotto “A”    22        150,00"));
        StampaRiga(QStringLiteral("Prodotto “B”     4         50,00"));
        StampaRiga(QStringLiteral("SUBTOTALE                 200,00"));
        StampaRiga(QStringLiteral("Totale COMPLESSIVO        200,00"));
        StampaRiga(QStringLiteral("DI CUI IVA                 35,00"));
        StampaRiga(QStringLiteral("      16-12-2016 12:54          "));
        // The annulment is itself a document and takes the next number, which is printed below and
        // saved at the end.
        m_contatoreDocumenti = ErroreDemo::Somma32(m_contatoreDocumenti, 1);
        StampaRiga(QStringLiteral("   DOCUMENTO N. ") + QuattroCifre(NumChiusura) + QLatin1Char('-')
                   + QuattroCifre(m_contatoreDocumenti));
        StampaRiga(QStringLiteral("       RT ") + (LocMatricola.isEmpty() ? m_matricola : LocMatricola) + spazi(11) + kCrLf);
        StampaRiga(QString());
        StampaRiga(trattini(32));
        StampaRiga(QStringLiteral("N.B. Documento simulato: Video  "));
        StampaRiga(QStringLiteral("    non ha memoria fiscale"));
    }
    // Saved here because this call prints the whole document by itself. No row was booked, so the
    // totals go back as they were loaded.
    SalvaContatori();
    return StatoEcr::Fatto;
}

long DEMO::AnnullaDocumentoSpeciale(const QDateTime &DataSco, const QString &, const QString &CodiceLotteria)
{
    // Only opens the document, with a date in place of a receipt number; nothing reaches the store
    // until InviaChiusuraScontrino.
    m_lotteriaDocumento = CodiceLotteria;
    IniziaDocumento(Annullamento);
    StampaRiga(QStringLiteral("     DOCUMENTO COMMERCIALE    "));
    StampaRiga(QStringLiteral("    emesso per ANNULLAMENTO   "));
    StampaRiga(QStringLiteral("     riferimento generico a"));
    StampaRiga(QStringLiteral(" documento emesso il ") + DataSco.date().toString(QStringLiteral("dd-MM-yyyy")));
    StampaRiga(QString());
    return StatoEcr::Fatto;
}

long DEMO::InviaAperturaPraticaReso(const QDateTime &DataSco, int NumSco, int NumChiusura,
                                    const QString &LocMatricola, const QString &CodiceLotteria)
{
    if (!Stato().ModoRT)
        return StatoEcr::NonSupportato;
    if (DocumentoNonTrovato(DataSco, NumSco, NumChiusura, QStringLiteral("SCONTRINO NON TROVATO")))
        return StatoEcr::Fallito;

    // Reached only after both refusals, so a failed return keeps the lottery code of the current
    // document. The rows and the closing follow through the ordinary calls, and the closing does
    // the saving.
    m_lotteriaDocumento = CodiceLotteria;
    IniziaDocumento(Reso);
    StampaRiga(QStringLiteral("    DOCUMENTO COMMERCIALE"));
    StampaRiga(QStringLiteral("    emesso per RESO MERCE"));
    StampaRiga(QStringLiteral("  Documento di riferimento:  "));
    StampaRiga(RigaRiferimento(DataSco, NumSco, NumChiusura));
    if (!LocMatricola.isEmpty())
        StampaRiga(QStringLiteral("   ") + LocMatricola);
    StampaRiga(QString());
    StampaRiga(QString());
    return StatoEcr::Fatto;
}

long DEMO::InviaAperturaPraticaResoSpeciale(const QDateTime &DataSco, const QString &, const QString &CodiceLotteria)
{
    // With no receipt number to look up, the mode is the only condition checked.
    if (!Stato().ModoRT)
        return StatoEcr::NonSupportato;
    m_lotteriaDocumento = CodiceLotteria;
    IniziaDocumento(Reso);
    StampaRiga(QStringLiteral("    DOCUMENTO COMMERCIALE"));
    StampaRiga(QStringLiteral("    emesso per RESO MERCE"));
    StampaRiga(QStringLiteral("    riferimento generico a"));
    StampaRiga(QStringLiteral(" documento emesso il ") + DataSco.date().toString(QStringLiteral("dd-MM-yyyy")));
    StampaRiga(QString());
    StampaRiga(QString());
    return StatoEcr::Fatto;
}

// --- Vouchers, advance refunds, discount to pay ----------------------------------------

long DEMO::BuonoMonouso(Currency Importo_)
{
    StampaRigaImporto(QStringLiteral("BUONO MONOUSO"), Importo(-Importo_), kLarghezza);
    // Importo_ comes in positive and is turned round: 20,00 on departments of 150,00 and 50,00
    // takes 15,00 and 5,00 off them. The spreading comes before the total is lowered, as in
    // InviaSubtotale.
    Ripartisci(-Importo_, m_totaleDocumento);
    m_totaleDocumento -= Importo_;
    return StatoEcr::Fatto;
}

long DEMO::StornoAcconto(Currency Importo_)
{
    StampaRigaImporto(QStringLiteral("STORNO ACCONTO"), Importo(-Importo_), kLarghezza);
    // The same arithmetic as BuonoMonouso under another label; on a document whose total is zero
    // the departments stay still and only the total drops.
    Ripartisci(-Importo_, m_totaleDocumento);
    m_totaleDocumento -= Importo_;
    return StatoEcr::Fatto;
}

long DEMO::ScontoPagare(Currency Importo_)
{
    // Only collected here; the first InviaTotale prints and deducts the sum, so calls must come
    // before it. Several add up: 2,00 and 3,00 are deducted as 5,00.
    m_scontoAPagare += Importo_;
    return StatoEcr::Fatto;
}

// Unlike the calls that answer Fatto without acting, these tell the caller that the request was
// not carried out.
long DEMO::StampaDGFE(long, const QDateTime &, const QDateTime &, long, long) { return StatoEcr::NonSupportato; }
long DEMO::RistampaScontrino(const QDateTime &, int) { return StatoEcr::NonSupportato; }
long DEMO::ImpostaReparti(const QStringList &) { return StatoEcr::NonSupportato; }
long DEMO::InviaBarcodeEx(const QString &, int, bool, const QString &) { return StatoEcr::NonSupportato; }
