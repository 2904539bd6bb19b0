// The Sweda key-line link: writing a key line, the reply wait and its
// classification, the clear, number typing, cents and the connection test.
#include "fiscal/drivers/sweda/SwedaLinea.h"

#include "fiscal/modFiskora.h"
#include "fiscal/protocol/Attese.h"
#include "fiscal/protocol/Testi.h"
#include "platform/Ansi.h"
#include "platform/AppError.h"
#include "platform/Clock.h"
#include "platform/Comm.h"

#include <cmath>

namespace {

// CR closes the lines sent by Scrivi and the status lines that WaitEot splits, so both directions
// depend on it. A status line that starts with EOT means the command is done.
constexpr char CR = '\r';
constexpr char EOT = '\x04';
// The reply wait of the model whose wait does not follow EOT_DELAY.
constexpr int kAttesaFissaSecondi = 30;
// The connection test latches only after this many seconds of the driver's life.
constexpr int kSecondiPrimaDelLatch = 10;
// Short turns at the start of a reply wait, then turns of a hundredth.
constexpr int kPassiBrevi = 200;

} // namespace

// --- Settings ----------------------------------------------------------------------

SezioneSweda::SezioneSweda(long modello) : m_sezione(SezioneModello(modello)) {}

QString SezioneSweda::testo(const QString &chiave, const char *predefinito) const
{
    return ReadFiskoraIni(chiave, QLatin1String(predefinito), m_sezione);
}

// The text is rounded to a whole number before the range test, and in the default rounding mode a
// half goes to the even side: 2.5 gives 2, 3.5 gives 4. The test is made on the double because
// converting NaN or an out-of-range value to int is undefined.
void SezioneSweda::intero(const QString &chiave, const char *predefinito, int &valore) const
{
    const double v = std::nearbyint(ValEcr(testo(chiave, predefinito)));
    if (std::isfinite(v) && v >= -32768.0 && v <= 32767.0)
        valore = int(v);
}

bool SezioneSweda::nonZero(const QString &chiave, const char *predefinito) const
{
    return ValEcr(testo(chiave, predefinito)) != 0.0;
}

// Compared as text, not as a number, so "01" does not count as set.
bool SezioneSweda::uno(const QString &chiave, const char *predefinito) const
{
    return testo(chiave, predefinito) == QLatin1String("1");
}

// --- The link ----------------------------------------------------------------------

SwedaLinea::SwedaLinea(EcrState &stato, const ProfiloSweda &profilo)
    : FiscalDriver(stato), CreatoIl(appClock().now()), m_profilo(profilo), m_traccia(stato)
{
}

SwedaLinea::~SwedaLinea()
{
    // The lent port is closed but not deleted. An exception that left a destructor would end the
    // program, so a failed close is swallowed.
    try {
        if (Comm *p = m_porta.Porta(); p && p->PortOpen())
            p->setPortOpen(false);
    } catch (const AppError &) {
    }
}

void SwedaLinea::SetCommObj(Comm *port)
{
    m_porta.Imposta(port);
    FiscalDriver::SetCommObj(port);
    if (port) {
        port->setInputLen(0);
        port->setRThreshold(1);
    }
}

Comm *SwedaLinea::CommObj() const { return m_porta.Porta(); }

// Turns a missing port into a CommError instead of a null dereference. ApriSeChiusa relies on it;
// Chiudi gets here only when it has a port of its own opening to close.
Comm &SwedaLinea::porta() const
{
    if (!m_porta.Porta())
        throw CommError(Errori::kOggettoNonImpostato);
    return *m_porta.Porta();
}

QString SwedaLinea::GetSerialNo() { return QString(); }

long SwedaLinea::ClearDisplay()
{
    // The guard is taken here and not in SendClear, because erroreDispositivo calls SendClear from
    // inside a running exchange, where a second Esclusivo would answer Occupato.
    return Esclusivo([&] { return SendClear(); });
}

void SwedaLinea::Log(const QString &parola, bool sempre)
{
    if (!m_profilo.logLink && !sempre)
        return;
    if (m_profilo.logConData)
        m_traccia.Log(appClock().now().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + QStringLiteral(" - ") + parola);
    else
        m_traccia.Log(parola);
}

void SwedaLinea::LogRiga(const QString &riga)
{
    if (m_profilo.logLink)
        m_traccia.Log(riga);
}

void SwedaLinea::SvuotaIngresso()
{
    for (int i = 0; i < protocollo::kMaxLettureSvuotamento && m_porta.InAttesa() > 0; ++i)
        m_porta.Ricevi();
}

void SwedaLinea::Scrivi(char chiave, const QByteArray &tasti)
{
    SvuotaIngresso();
    // With chiave 'R' and tasti "CL" the line sent is "KRCL" and CR.
    m_porta.Invia('K' + QByteArray(1, chiave) + tasti + CR);
}

// The result must be handed to Chiudi at the end, so that a port found open stays open and only
// one opened here is closed.
bool SwedaLinea::ApriSeChiusa()
{
    Comm &p = porta();
    if (p.PortOpen())
        return false;
    p.setPortOpen(true);
    return true;
}

void SwedaLinea::Chiudi(bool apertaQui)
{
    if (apertaQui && porta().PortOpen())
        porta().setPortOpen(false);
}

void SwedaLinea::PauseCs(int centesimi) { protocollo::Pausa(centesimi); }

// The receive side: whatever waits is appended to the reply buffer, and a
// piece that ends with CR completes the reply. The buffer has a cap, so a
// line that keeps sending cannot make it grow for ever.
void SwedaLinea::leggi()
{
    protocollo::BufferLimitato buffer(RxBuffer, protocollo::kCapRisposta);
    for (int i = 0; i < protocollo::kMaxLettureSvuotamento && m_porta.InAttesa() > 0; ++i) {
        const QByteArray pezzo = m_porta.Ricevi();
        // An empty piece ends the reading even if the line still reports waiting bytes; the next
        // turn of WaitEot tries again.
        if (pezzo.isEmpty())
            break;
        if (m_profilo.hexRicevuti)
            m_traccia.Hex(pezzo);
        if (!buffer.Aggiungi(pezzo)) {
            m_traboccato = true;
            return;
        }
        if (pezzo.endsWith(CR))
            RispostaRicevuta = true;
    }
}

// Waits by calling leggi until a reply is complete, the buffer overflows or the time runs out,
// then classifies the CR-ended lines in order. The first line that means something decides; lines
// of no known form are skipped and leave the result at Fatto.
long SwedaLinea::WaitEot()
{
    RispostaRicevuta = false;
    m_traboccato = false;
    RxBuffer.clear();
    long risultato = StatoEcr::Fatto;
    // Started before the reply wait, so the time spent waiting for the printer counts towards the
    // hold after a closing.
    const protocollo::Finestra tenuta(m_imp.INTER_MSG_DELAY);
    Log(QStringLiteral("WaitEot..."));

    const protocollo::Finestra finestra(m_profilo.attesaFissa ? kAttesaFissaSecondi : m_imp.EOT_DELAY);
    for (int passo = 0;; ++passo) {
        leggi();
        if (RispostaRicevuta || m_traboccato || finestra.Superata())
            break;
        if (passo < kPassiBrevi)
            protocollo::PassoBreve(true);
        else
            protocollo::PassoCedendo();
    }
    Log(QStringLiteral("Response..."));
    // Tested before RispostaRicevuta: an earlier piece may have ended with CR before a later one
    // overflowed, and such a reply must not be classified.
    if (m_traboccato) {
        // More than any status reply holds, and no CR: not an answer.
        Log(QStringLiteral("Risposta troppo lunga"));
        RxBuffer.clear();
        return StatoEcr::RispostaErrata;
    }
    if (!RispostaRicevuta) {
        Log(QStringLiteral("Errore di connessione"));
        return StatoEcr::NessunaRisposta;
    }
    LogRiga(QStringLiteral("      Stringa completa:"));
    if (m_profilo.logLink)
        m_traccia.Hex(RxBuffer);

    for (;;) {
        for (qsizetype fine; (fine = RxBuffer.indexOf(CR)) >= 0;) {
            const QByteArray riga = RxBuffer.left(fine);
            RxBuffer.remove(0, fine + 1);
            // EOT drops whatever follows it in the buffer. The break leaves only the inner loop,
            // so the hold after a closing still applies, whereas a refusal or a device error
            // returns at once.
            if (riga.startsWith(EOT)) {
                RxBuffer.clear();
                risultato = StatoEcr::Fatto;
                break;
            }
            if (riga.startsWith('A'))
                return riga.mid(1).toUpper() == "EDATA" ? StatoSweda::ErroreData : long(StatoEcr::RispostaErrata);
            if (m_profilo.erroreConE ? riga.startsWith('E') : riga.startsWith("DE"))
                return erroreDispositivo(riga);
        }
        // After a daily closing the reply is held, without letting window
        // messages run, until INTER_MSG_DELAY whole seconds have passed since
        // the wait began: the printer is still busy with the closing.
        if (!m_profilo.tenutaDopoChiusura || !InChiusura || tenuta.Raggiunta())
            return risultato;
        protocollo::PassoSenzaCedere();
    }
}

// The code is worked out before the clear is sent, and the clear's own result is dropped, so the
// caller sees the original error. The nested WaitEot empties RxBuffer, which is harmless because
// riga is a separate copy.
long SwedaLinea::erroreDispositivo(const QByteArray &riga)
{
    long codice = StatoEcr::Fallito;
    if (m_profilo.erroreConE) {
        // Here the whole rest of the line must match: "E6" gives SequenzaErrata, but "E62" stays
        // Fallito.
        const QByteArray resto = riga.mid(1);
        if (resto == "6")
            codice = StatoEcr::SequenzaErrata;
        else if (resto == "3")
            codice = StatoSweda::RipetiTotale;
        else if (resto == "2")
            codice = StatoEcr::NonPronta;
    } else {
        // Only the third character counts, so "DE62" is read as error 6. A bare "DE" has no digit
        // and stays Fallito.
        const char cifra = riga.size() > 2 ? riga.at(2) : '\0';
        if (cifra == '6')
            codice = StatoEcr::SequenzaErrata;
        else if (cifra == '3')
            codice = StatoSweda::RipetiTotale;
        else if (cifra == '2')
            codice = StatoEcr::NonPronta;
    }
    // The clear answered with another device error is not cleared again: a
    // printer that keeps answering so would otherwise be cleared without end.
    if (m_inClearDiErrore)
        return codice;
    if (!m_profilo.senzaPause)
        PausaMsg();
    m_inClearDiErrore = true;
    SendClear();
    m_inClearDiErrore = false;
    return codice;
}

// Any reply other than Fatto, a refusal included, is reported as NessunaRisposta; Fallito is kept
// for an AppError. As that exception is caught here, erroreDispositivo gets to lower its flag
// again.
long SwedaLinea::SendClear()
{
    try {
        Log(QStringLiteral("Clear"));
        Scrivi(m_profilo.chiaveClear, "CL");
        return WaitEot() == StatoEcr::Fatto ? StatoEcr::Fatto : StatoEcr::NessunaRisposta;
    } catch (const AppError &) {   // the port closed or missing
        if (!m_profilo.senzaPause)
            PausaMsg();
        return StatoEcr::Fallito;
    }
}

long SwedaLinea::SendKeyLine(const QByteArray &tasti)
{
    Scrivi(m_profilo.chiaveVendita, tasti);
    return WaitEot();
}

long SwedaLinea::SendMinusKey()
{
    Log(QStringLiteral("Invio meno"));
    Scrivi(m_profilo.chiaveVendita, "- ");
    const long r = WaitEot();
    // The pause follows a failed reply too.
    PauseCs(m_imp.INTER_PKT_DELAY);
    return r;
}

long SwedaLinea::SendNumber(float valore, const QByteArray &tasto, int decimali)
{
    return SendNumberTesto(TestoSingolo(valore), tasto, decimali, true);
}

// The integer part with its point and the decimals go out as two lines, the function key only on
// the second. With decimali 2, "12.345" sends "12. " and then "34" plus the key; ".5" becomes
// "0.5" first.
long SwedaLinea::SendNumberTesto(QByteArray numero, const QByteArray &tasto, int decimali, bool pausa)
{
    numero = numero.trimmed();
    if (numero.startsWith('.'))
        numero.prepend('0');
    Log(QStringLiteral("Invio numero '") + QString::fromLatin1(numero) + QLatin1Char('\''));
    const auto manda = [&](const QByteArray &tasti) {
        LogRiga(QString(13, QLatin1Char(' ')) + QStringLiteral("'K") + QLatin1Char(m_profilo.chiaveVendita)
                + QString::fromLatin1(tasti) + QLatin1Char('\''));
        Scrivi(m_profilo.chiaveVendita, tasti);
        const long r = WaitEot();
        if (pausa)
            PauseCs(m_imp.INTER_PKT_DELAY);
        return r;
    };
    const qsizetype punto = numero.indexOf('.');
    if (punto < 0)
        return manda(numero + tasto);
    const long r = manda(numero.left(punto) + ". ");
    // If the first line fails, neither the decimals nor the key are sent.
    if (r != StatoEcr::Fatto)
        return r;
    QByteArray decimaliTesto = numero.mid(punto + 1);
    if (decimali >= 0)
        decimaliTesto.truncate(decimali);
    return manda(decimaliTesto + tasto);
}

QByteArray SwedaLinea::FormatCents(Currency importo)
{
    const qint64 centesimi = RoundCurrency(importo, 2).raw() / (Currency::kScale / 100);
    const qint64 assoluto = centesimi < 0 ? -centesimi : centesimi;
    // The padding is done on the absolute value and the sign added afterwards, so at least three
    // digits always follow it: -0.05 gives "-005".
    QByteArray cifre = QByteArray::number(assoluto).rightJustified(3, '0');
    return centesimi < 0 ? '-' + cifre : cifre;
}

QByteArray SwedaLinea::TestoSingolo(float valore)
{
    const double v = double(valore);
    QByteArray s = QByteArray::number(v, 'g', 7);
    // 12345678 comes out of the first conversion as 1.234568e+07 and is rewritten as "12345678";
    // 0.00001 becomes "0.000010000000" and is trimmed to "0.00001". From 1 upwards there is no
    // point in the text, so the zeros of a large whole number are kept.
    if (s.contains('e')) {
        // No exponent on the keys: the digits in full, trailing zeros dropped.
        s = QByteArray::number(v, 'f', std::fabs(v) >= 1.0 ? 0 : 12);
        if (s.contains('.')) {
            while (s.endsWith('0'))
                s.chop(1);
            // A value too small for twelve decimals is trimmed down to "0.", and loses its point
            // here.
            if (s.endsWith('.'))
                s.chop(1);
        }
    }
    return s;
}

// Without fNoTest each call sends a clear. With it, clears are sent until the latch is set, and
// later calls answer Fatto without using the line.
long SwedaLinea::VerificaRegistratoreConnesso()
{
    return Esclusivo([&]() -> long {
        if (!fNoTest)
            return SendClear();
        if (TestConcluso)
            return StatoEcr::Fatto;
        const long r = SendClear();
        // Measured after the clear, so its wait counts, and strictly: at 10 whole seconds the
        // latch stays open, at 11 it closes, whatever the clear returned. This call still returns
        // the real result.
        if (CreatoIl.secsTo(appClock().now()) > kSecondiPrimaDelLatch)
            TestConcluso = true;
        return r;
    });
}
