// The key-sequence engine: the byte-by-byte line, the wait for the printer's
// ready signal, the number formats and the receipt members built on them.
#include "fiscal/drivers/sarema/SaremaTasti.h"

#include "fiscal/modDebug.h"
#include "fiscal/modFiskora.h"
#include "fiscal/protocol/Attese.h"
#include "fiscal/protocol/Testi.h"
#include "platform/Ansi.h"
#include "platform/Clock.h"
#include "platform/Comm.h"
#include "platform/MsgBox.h"

#include <algorithm>
#include <cmath>

using namespace sarema;

namespace {

// InviaTesto cuts free text to this width, and each framed row that InviaTotale builds is padded
// by its literals to match it: 4 + 11 + 5 for a VAT number, 2 + 16 + 2 for a tax code.
constexpr int kLarghezzaTesto = 20;
// A tax code has 16 characters, a VAT number 11; the block is 20 wide.
constexpr int kMaxCodice = 16;
constexpr int kLunghezzaPartitaIva = 11;

const char kTestoNonPronta[] = "Il registratore di cassa non ha dato il segnale di pronto";
const char kTestoAttesaDgfe[] = "ATTENDERE IL TERMINE DELLA STAMPA PRIMA DI PROSEGUIRE!!!";

// A payment kind paid by none of the printer's tenders.
bool nonPagato(const QString &t)
{
    for (const char *k : {TipoTotale::Credito, TipoTotale::NonPagatoMerci, TipoTotale::NonPagatoServizi,
                          TipoTotale::NonPagatoFatture, TipoTotale::NonPagatoSsn}) {
        if (t == QLatin1String(k))
            return true;
    }
    return false;
}

// The discount keys: a value (discount or surcharge) and a percentage
// (discount or surcharge), on a sale line or on the subtotal.
QByteArray campiSconto(Currency valore, float percento, bool subtotale)
{
    QByteArray out;
    if (!valore.isZero())
        out += Centesimi(valore) + (valore > Currency() ? (subtotale ? "H4M" : "H3M") : (subtotale ? "H8M" : "H7M"));
    if (percento != 0)
        out += Percentuale(percento) + (percento > 0 ? (subtotale ? "*2M" : "*1M") : (subtotale ? "*6M" : "*5M"));
    return out;
}

} // namespace

namespace sarema {

QByteArray Centesimi(Currency importo)
{
    // Rounding to whole cents comes first, so the division by the scale has no fraction left to
    // cut off.
    return QByteArray::number(qlonglong(RoundCurrency(importo.times(100), 0).raw() / Currency::kScale));
}

QByteArray Quantita(float qta)
{
    // The sign is dropped here because InviaRiga sends it as a key of its own. Zeros are trimmed
    // only while the point stands where expected, so those of the whole part survive: 10.000
    // becomes 10.00, 10.0 and then "10", while 2.050 stops at "2.05".
    QByteArray t = QByteArray::number(std::fabs(double(qta)), 'f', 3);
    if (t.size() >= 4 && t.at(t.size() - 4) == '.' && t.endsWith('0')) {
        t.chop(1);
        if (t.at(t.size() - 3) == '.' && t.endsWith('0')) {
            t.chop(1);
            if (t.endsWith(".0"))
                t.chop(2);
        }
    }
    return t;
}

QByteArray Percentuale(float valore)
{
    // Seven significant digits hide the noise of widening a float: 0.1f reads 0.1 and not
    // 0.1000000015.
    QByteArray t = QByteArray::number(double(valore), 'g', 7);
    if (t.startsWith("-0."))
        t.remove(1, 1);
    return t;
}

QByteArray CleanText(const QString &testo, int n)
{
    // Upper-casing can lengthen the text (a sharp s becomes SS), so the cut comes last. Double
    // quotes turn into blanks too, which keeps a text from closing its quoted field early. A
    // negative `n` means no cut.
    const QString su = testo.toUpper();
    QByteArray out;
    out.reserve(su.size());
    for (QChar c : su) {
        const char16_t u = c.unicode();
        const bool resta = (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'.' || u == u' ';
        out.append(resta ? char(u) : ' ');
    }
    if (n >= 0 && out.size() > n)
        out.truncate(n);
    return out;
}

QByteArray RigaTesto(const QByteArray &testo) { return '"' + testo + "\"@"; }

int NumeroImpostazione(const QString &testo)
{
    const double v = std::nearbyint(ValEcr(testo));
    // Written as a negation so that a NaN lands here as well. Both limits are tested before the
    // cast, since converting an out-of-range double to int is undefined.
    if (!(v >= -32768))
        return -32768;
    if (v > 32767)
        return 32767;
    return int(v);
}

} // namespace sarema

SaremaTasti::SaremaTasti(EcrState &stato) : FiscalDriver(stato), m_traccia(stato) {}

// The lambda connected in SetCommObj captures `this` and has no context object, so Qt would not
// drop the connection by itself when the driver goes.
SaremaTasti::~SaremaTasti() { QObject::disconnect(m_connessione); }

void SaremaTasti::SetCommObj(Comm *port)
{
    // The old port is let go first, or its events would keep reaching this driver next to those of
    // the new one. A null port leaves the driver with no connection.
    QObject::disconnect(m_connessione);
    FiscalDriver::SetCommObj(port);
    m_porta.Imposta(port);
    if (port)
        m_connessione = QObject::connect(port, &Comm::OnComm, [this] { onComm(); });
}

Comm *SaremaTasti::CommObj() const { return m_porta.Porta(); }

// --- Signals -----------------------------------------------------------------

void SaremaTasti::onComm()
{
    Comm *port = m_porta.Porta();
    if (!port || port->CommEvent() != CommEventCode::kReceive)
        return;
    try {
        // Reads until nothing is waiting, but for a bounded number of turns, so that a line that
        // never falls silent cannot hold the event handler.
        for (int i = 0; i < protocollo::kMaxLettureSvuotamento && m_porta.DatiDisponibili(); ++i) {
            m_rxData = m_porta.Ricevi();
            sfoga(m_rxData);
        }
    } catch (const CommError &) {
        // The port went away under the event: the wait runs out.
    }
}

void SaremaTasti::sfoga(const QByteArray &letto)
{
    if (!m_altriBytePronti)
        m_traccia.Hex(letto);
    // The bytes count in order and the last signal wins: CR followed by VT in one read leaves the
    // printer ready.
    for (char c : letto) {
        if (c == VT || c == XON) {
            m_busy = false;
        } else if (c == CR || c == XOFF) {
            m_busy = true;
        } else if (m_altriBytePronti) {
            m_busy = false;
            m_traccia.Hex(letto);
        }
    }
}

bool SaremaTasti::attendiPronto()
{
    // `m_busy` changes only through onComm, so the wait has to let events run. A printer that sent
    // no busy signal costs one turn of the event loop and no delay.
    const protocollo::Finestra finestra(m_limitePronto);
    // One turn of the event loop lets the printer's signal in; only while
    // it holds the line do the turns take a millisecond each.
    appClock().processPending();
    while (m_busy) {
        if (finestra.Superata()) {
            // Cleared on timeout so that the next byte is held back only by a new busy signal, not
            // by the one that has just run out.
            m_busy = false;
            return false;
        }
        protocollo::PassoBreve(true);
    }
    return true;
}

// --- Line ------------------------------------------------------------------------

long SaremaTasti::OutSarema(const QByteArray &T, bool IsDGFE)
{
    if (m_inCorso) {
        // A member called from a wait of the line going out: its bytes would
        // fall between the running line's.
        Stato().MessaggioEcr = QStringLiteral("Registratore di cassa occupato");
        return StatoEcr::Occupato;
    }
    m_inCorso = true;
    struct Libera
    {
        // Frees the line on every way out, early returns and exceptions included; a flag left set
        // would make each later line answer 200.
        bool &b;
        ~Libera() { b = false; }
    } libera{m_inCorso};

    const QByteArray linea = T + CR + LF;
    if (m_tracciaUscita)
        m_traccia.Log(QStringLiteral("Out->"));
    m_traccia.Hex(linea);
    long esito = StatoEcr::Fatto;
    try {
        // CR and LF go through the same wait as the text. After a timeout the setting decides:
        // skip it silently, note 60 and go on, or stop at once. A noted 60 stays the answer even
        // when the remaining bytes pass.
        for (char c : linea) {
            m_porta.Invia(QByteArray(1, c));
            if (attendiPronto())
                continue;
            if (m_seScade == SeScade::Prosegue)
                continue;
            esito = StatoEcr::TimeOut;
            Stato().MessaggioEcr = QString::fromLatin1(kTestoNonPronta);
            m_traccia.Log(QString::fromLatin1(kTestoNonPronta));
            if (m_seScade == SeScade::Interrompe)
                return esito;
        }
    } catch (const AppError &e) {   // the port closed or missing
        Stato().MessaggioEcr = e.description();
        return StatoEcr::Fallito;
    }
    // The line still counts as going out during the pause and the message box, so a member called
    // from either is turned away as busy.
    if (m_pausaRiga > 0)
        DelayCs(m_pausaRiga);
    if (IsDGFE && m_messaggioDgfe)
        MsgBoxW(QString::fromLatin1(kTestoAttesaDgfe), MsgBoxStyle::kOk, QString());
    return esito;
}

long SaremaTasti::chiusura(const QByteArray &linea)
{
    // The pause follows a failed line too, and the answer is that of the line itself. The setting
    // is in seconds, DelayCs takes hundredths.
    const long r = OutSarema(linea);
    if (m_pausaChiusure > 0)
        DelayCs(double(m_pausaChiusure) * 100);
    return r;
}

// --- Members -----------------------------------------------------------------------

QStringList SaremaTasti::GetOrdineTotali()
{
    return {"A", "B", "R", "C", "N", "CM", "CS", "CF", "SN", "TR", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
}

long SaremaTasti::InviaChiusuraFiscale() { return chiusura("z1Fc"); }

long SaremaTasti::InviaGiornaleIVA() { return chiusura("x2Fc"); }

long SaremaTasti::InviaRapportoTotali() { return chiusura("x3Fc"); }

long SaremaTasti::InviaTotale(Currency Importo, const QString &TotType, int TotNum)
{
    // The code kept by InviaCodiceFiscale is printed just before the payment key, as a block of
    // text lines sent one at a time.
    if (!m_keptCF.isEmpty()) {
        const QByteArray codice = protocollo::CodiceSicuro(m_keptCF, kMaxCodice);
        if (!codice.isEmpty()) {
            QList<QByteArray> righe{QByteArray(kLarghezzaTesto, ' '), QByteArray(kLarghezzaTesto, '#')};
            if (codice.size() == kLunghezzaPartitaIva)
                righe << "#  P.IVA CLIENTE:  #" << "#   " + codice + "    #";
            else
                righe << "# CODICE FISCALE : #" << "# " + codice + " #";
            righe << QByteArray(kLarghezzaTesto, '#');
            // The customer's code does not reach the trace.
            m_traccia.Maschera(codice);
            for (const QByteArray &riga : righe) {
                const long r = OutSarema(RigaTesto(riga));
                // A failed row ends the payment before its key is sent. The code stays kept, so
                // the next call prints the block again from its first row. The mask has to come
                // off on this way out as well.
                if (r != StatoEcr::Fatto) {
                    m_traccia.TogliMaschere();
                    return r;
                }
            }
            m_traccia.TogliMaschere();
        }
        m_keptCF.clear();
    }

    // The named kinds are matched first; `TotNum` counts only for the others, where 3 gives "3T"
    // and anything outside 0 to 9 gives "10T".
    QByteArray tasto;
    if (TotType == QLatin1String(TipoTotale::Contante))
        tasto = "1T";
    else if (TotType == QLatin1String(TipoTotale::Assegni))
        tasto = "2T";
    else if (TotType == QLatin1String(TipoTotale::CarteCredito))
        tasto = "3T";
    else if (TotType == QLatin1String(TipoTotale::Bancomat))
        tasto = "5T";
    else if (nonPagato(TotType)) {
        // Every unpaid kind is the printer's credit key, for the whole rest.
        tasto = "12M";
        // Zero makes the last line send the key alone: 20.00 on credit goes out as "12M".
        Importo = Currency();
    } else if (TotNum == 0)
        tasto = "1T";   // meal tickets counted 0: cash
    else if (TotNum >= 1 && TotNum <= 9)
        tasto = QByteArray::number(TotNum) + 'T';
    else
        tasto = "10T";
    // Only an amount above zero is keyed in: 12.50 in cash gives "1250H1T", while zero or less
    // gives just "1T".
    return OutSarema(Importo > Currency() ? Centesimi(Importo) + 'H' + tasto : tasto);
}

long SaremaTasti::InviaSubtotale(Currency ScontoValore, float Sconto)
{
    return OutSarema('=' + campiSconto(ScontoValore, Sconto, true));
}

long SaremaTasti::InviaRiga(float Qta, Currency Prezzo, int Reparto, const QString &Descrizione,
                            Currency ScontoValore, float Sconto)
{
    // The order of the fields is fixed: -2 pieces of "Pane" at 12.50 in department 3 give
    // 9M"PANE"2*1250H3R, followed by any discount keys.
    QByteArray l;
    if (Qta < 0)
        l += "9M";
    const int larghezza = m_larghezzaDescrizione < 0 ? Stato().MaxTextLen : m_larghezzaDescrizione;
    const QByteArray descrizione = CleanText(Descrizione, larghezza);
    // Tested after cleaning, and blanks are not trimmed: a description made only of unsupported
    // characters is a run of blanks and is still sent.
    if (!(descrizione.isEmpty() && m_omettiDescrizioneVuota))
        l += '"' + descrizione + '"';
    if (!(Qta == 1 && m_omettiQuantitaUno))
        l += Quantita(Qta) + '*';
    l += Centesimi(Prezzo) + 'H' + QByteArray::number(Reparto) + 'R';
    l += campiSconto(ScontoValore, Sconto, false);
    return OutSarema(l);
}

long SaremaTasti::InviaAperturaScontrino(long, const QString &)
{
    // Drops a code left by a receipt that never reached its payment. InviaCodiceFiscale must
    // therefore be called after the opening, or its code is lost.
    m_keptCF.clear();
    return OutSarema("K");
}

long SaremaTasti::InviaAperturaScontrinoNF(long) { return OutSarema("j"); }

long SaremaTasti::InviaChiusuraScontrinoNF(long) { return OutSarema("j"); }

long SaremaTasti::InviaAperturaCassetto() { return OutSarema("a"); }

long SaremaTasti::InviaCodiceFiscale(const QString &CodiceFiscale)
{
    // Nothing is sent yet, so the 0 says nothing about the printer. A second call replaces the
    // first, and an empty string cancels it.
    m_keptCF = CodiceFiscale;
    return 0;
}

long SaremaTasti::InviaTesto(const QString &Testo) { return OutSarema(RigaTesto(CleanText(Testo, kLarghezzaTesto))); }

// The printer answers nothing that could be asked: the test can only tell a
// port that is there and open from one that is not.
long SaremaTasti::VerificaRegistratoreConnesso()
{
    Comm *port = m_porta.Porta();
    if (port && port->PortOpen())
        return 0;
    Stato().MessaggioEcr = QStringLiteral("Porta seriale non aperta");
    return StatoEcr::Fallito;
}

// Sends the same key as InviaAperturaScontrino but leaves a kept customer code in place.
long SaremaTasti::ClearDisplay() { return OutSarema("K"); }

long SaremaTasti::ImpostaReparti(const QStringList &) { return StatoEcr::NonSupportato; }

long SaremaTasti::StampaDGFE(long, const QDateTime &, const QDateTime &, long, long)
{
    return StatoEcr::NonSupportato;
}

long SaremaTasti::InviaBarcodeEx(const QString &, int, bool, const QString &) { return StatoEcr::NonSupportato; }

long SaremaTasti::RistampaScontrino(const QDateTime &, int) { return StatoEcr::NonSupportato; }

QString SaremaTasti::Query(const QString &Comando)
{
    // The replies are fixed texts and cause no traffic on the port. The match is case-sensitive,
    // and any other command is echoed before the error.
    if (Comando == QLatin1String("MAT"))
        return QStringLiteral("MAT: ERR ERR NOT_SUPPORTED");
    if (Comando == QLatin1String("LASTSCO"))
        return QStringLiteral("NUM: ERR NOT_SUPPORTED\r\nTOT: ERR NOT_SUPPORTED");
    return Comando + QStringLiteral(": ERR NOT_SUPPORTED");
}
