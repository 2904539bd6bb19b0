// Model 23: the frame and the exchange of one command, then the members that
// build the sale, return, discount, payment, text and closing commands.
#include "fiscal/drivers/macchi/MACCHI_S750.h"

#include "fiscal/modFiskora.h"
#include "fiscal/protocol/Attese.h"
#include "fiscal/protocol/Testi.h"
#include "platform/Ansi.h"
#include "platform/Clock.h"
#include "platform/Comm.h"

#include <QLocale>
#include <cmath>

// Turns sale, return, discount, payment, text and closing calls into short ASCII commands and
// registers the driver under number 23. A public member checks its ranges, builds fixed-width
// fields and calls ExchangeCommand, which lets one exchange run at a time and hands it to Scambio.
// Scambio frames and sends the command, then feeds the arriving bytes to Esamina until there is an
// outcome or the deadline passes. EnsureInit has to get its start command through before the first
// receipt, and NfOpen decides which text command InviaTesto uses. An outcome of 0 means done, and
// a member of several steps stops at the first other value.
QUINDARO_REGISTRA_DRIVER(23, MACCHI_S750)

namespace macchi {

// The sequence must stay within 0 to 999: rightJustified pads a short number but does not cut a
// long one. Frame(0, "s01") takes the XOR of 02, 30 30 30, 73, 30 and 31, which is 40, and so
// sends the characters "40" before ETX. For "F" it is 02 XOR 46 = 44.
QByteArray Frame(int sequenza, const QByteArray &comando)
{
    QByteArray f(1, STX);
    if (comando != "F")
        f += QByteArray::number(sequenza).rightJustified(3, '0');
    f += comando;
    unsigned char x = 0;
    for (char c : f)
        x ^= static_cast<unsigned char>(c);
    // A check below 16 still needs two digits, so 0xA goes out as "0A". ETX is added afterwards
    // and is not part of the check.
    f += QByteArray::number(x, 16).toUpper().rightJustified(2, '0');
    f += ETX;
    return f;
}

} // namespace macchi

using namespace macchi;

namespace {

// The members test results against 0, so Fatto has to keep that value. Esamina also reserves -1
// for "no outcome yet", so no outcome code may be negative.
constexpr long kFatto = StatoEcr::Fatto;
constexpr long kFuori = StatoEcr::FuoriIntervallo;
constexpr long kNonSupportato = StatoEcr::NonSupportato;
constexpr long long kMaxCentesimi = 99999999;   // eight digits
// The waiting loops call PassoBreve in their first 50 rounds and PassoCedendo from then on.
constexpr int kPassiBrevi = 50;

QString leggi(const char *chiave, const char *predefinito)
{
    return ReadFiskoraIni(QLatin1String(chiave), QLatin1String(predefinito), SezioneModello(MACCHI_S750::kModello));
}

// Reads a whole number from the model's section. A value that is not finite, or whose size is
// 32768 or more, becomes 0, and the constructor then moves it into the range of its setting.
int intero(const char *chiave, const char *predefinito)
{
    const double v = std::nearbyint(ValEcr(leggi(chiave, predefinito)));
    return std::isfinite(v) && std::fabs(v) < 32768.0 ? int(v) : 0;
}

// A text from outside in a field of fixed width: without control bytes
// (the frame's STX and ETX among them), padded with blanks or cut.
QByteArray campo(const QString &testo, int larghezza)
{
    // leftJustified only pads here, so the cut to the field's width has to come from
    // SenzaControlli.
    return protocollo::SenzaControlli(testo, larghezza).leftJustified(larghezza, ' ');
}

// Eight digits of whole cents; false when the amount does not fit them.
bool centesimi(long long c, QByteArray &out)
{
    // A negative amount is refused because the field has no place for a sign; callers turn the
    // sign round first. 1250 cents become "00001250", and out is left as it was when the answer is
    // false.
    if (c < 0 || c > kMaxCentesimi)
        return false;
    out = QByteArray::number(c).rightJustified(8, '0');
    return true;
}

// Rounding to two decimals comes first, since the integer division alone would cut off a fraction
// of a cent.
long long centesimiDi(Currency c) { return c.rounded(2).raw() / (Currency::kScale / 100); }

// A percentage in two digits, its minus sign in front.
QByteArray percentuale(float p)
{
    // Halves round away from zero: 5 gives "05" and -2.5 gives "-03". Two digits are enough only
    // because InviaRiga and InviaSubtotale refuse percentages beyond 99 either way.
    const long long v = std::llround(double(p));
    return (v < 0 ? "-" : "") + QByteArray::number(v < 0 ? -v : v).rightJustified(2, '0');
}

// The system's general number form: no grouping, as many decimals as the number has.
QString generale(double v, int cifre)
{
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(v, 'g', cifre);
}
// Seven digits hide the noise of a float: 0.1f widened to double is 0.10000000149, but prints as
// 0.1.
QString generale(float v) { return generale(double(v), 7); }
QString generale(Currency c) { return generale(c.toDouble(), 15); }

} // namespace

MACCHI_S750::MACCHI_S750(EcrState &stato) : FiscalDriver(stato)
{
    EotDelay = intero("EOT_DELAY", "10");
    // A zero or negative wait would end the exchange almost before the printer could answer, so
    // one second is the least.
    if (EotDelay <= 0)
        EotDelay = 1;
    UnblockDelay = intero("SBLOCCO_DELAY", "60");
    // The wait after an LF is never shorter than 30 seconds, whatever the setting says.
    if (UnblockDelay <= 30)
        UnblockDelay = 30;
    CloseType = intero("TIPO_CHIUSURA", "0");
    // The type is sent as a single digit in the closing command; anything outside 0 to 2 falls
    // back to 0.
    if (CloseType < 0 || CloseType > 2)
        CloseType = 0;
    PrintDetail = leggi("PRINT_DETTAGLIO", "0").trimmed() == QLatin1String("1");
    WarnNoRtMode(Stato());
}

void MACCHI_S750::SetCommObj(Comm *port)
{
    // The exchange uses m_porta, so the transport has to get the same port as the base class.
    FiscalDriver::SetCommObj(port);
    m_porta.Imposta(port);
}

// --- The exchange -----------------------------------------------------------------

long MACCHI_S750::ExchangeCommand(const QByteArray &testo, bool attendiRisposta, bool timeOutRiuscito)
{
    // A command asked for from a window event while another one waits for
    // its answer would take that answer: it is refused, and nothing is sent.
    if (m_inCorso)
        return StatoEcr::Occupato;
    // The flag must be up before Scambio starts, because window messages run during its wait and
    // may call a member again. Scambio turns an AppError into Fallito, so the flag is cleared
    // after a port failure too.
    m_inCorso = true;
    const long esito = Scambio(testo, attendiRisposta, timeOutRiuscito);
    m_inCorso = false;
    return esito;
}

// Sends one frame and polls for up to EotDelay seconds. attendiRisposta makes an ACK insufficient:
// only a framed reply then counts as done. timeOutRiuscito turns the silence of this loop into
// Fatto, but not a TimeOut that DopoLf returns through Esamina.
long MACCHI_S750::Scambio(const QByteArray &testo, bool attendiRisposta, bool timeOutRiuscito)
{
    try {
        // What an earlier exchange left on the line (a late ACK) is not
        // taken for this command's answer.
        for (int i = 0; i < protocollo::kMaxLettureSvuotamento && m_porta.InAttesa() > 0; ++i)
            m_porta.Ricevi();
        const QByteArray frame = Frame(FrameSeq, testo);
        // The number moves on before the send, so a failed send uses it up as well, and 999 is
        // followed by 0. "F" also uses one although its frame carries none: on a new driver the
        // first command after it has 001.
        FrameSeq = (FrameSeq + 1) % 1000;
        m_porta.Invia(frame);

        const QDateTime scadenza = appClock().now().addSecs(EotDelay);
        QByteArray ricevuto;
        // The buffer fills ricevuto up to a cap, while Esamina removes from the same array what it
        // has dealt with.
        protocollo::BufferLimitato buffer(ricevuto, protocollo::kCapRisposta);
        for (int passo = 0; appClock().now() <= scadenza; ++passo) {
            if (passo < kPassiBrevi)
                protocollo::PassoBreve(true);
            else
                protocollo::PassoCedendo();
            for (int i = 0; i < protocollo::kMaxLettureSvuotamento && m_porta.InAttesa() > 0; ++i) {
                if (!buffer.Aggiungi(m_porta.Ricevi()))
                    return StatoEcr::Fallito;   // a line that never stops sending
            }
            const long esito = Esamina(ricevuto, attendiRisposta);
            if (esito >= 0)
                return esito;
        }
    } catch (const AppError &) {   // no port, or a closed one
        return StatoEcr::Fallito;
    }
    return timeOutRiuscito ? kFatto : StatoEcr::TimeOut;
}

// The outcome of what arrived so far, or -1 while the exchange goes on.
long MACCHI_S750::Esamina(QByteArray &ricevuto, bool attendiRisposta)
{
    while (!ricevuto.isEmpty()) {
        switch (ricevuto.at(0)) {
        case STX: {
            const qsizetype e = ricevuto.indexOf(ETX);
            if (e < 0)
                return -1;
            // Between STX and ETX there are e - 1 bytes, and the last three are not kept in
            // LastReply. With five bytes e is 6, and mid(1, 2) keeps the first two; fewer than
            // three would make the length negative.
            if (e - 1 < 3)
                return StatoEcr::Fallito;
            LastReply = ricevuto.mid(1, e - 4);
            ricevuto.remove(0, e + 1);
            if (ricevuto.isEmpty())
                return kFatto;
            return -1;   // the rest is looked at in the next round
        }
        case ACK:
            ricevuto.remove(0, 1);
            // When a reply is expected the ACK is only dropped, and the loop looks at the byte
            // behind it.
            if (!attendiRisposta)
                return kFatto;
            break;
        case LF:
            ricevuto.remove(0, 1);
            return DopoLf(ricevuto);
        case CR:
            return StatoEcr::Occupato;
        case NAK:
            return StatoEcr::FrameRifiutato;
        default:
            return -1;   // stays in front: nothing behind it is looked at
        }
    }
    return -1;
}

// After an LF the command can no longer succeed. Any byte that follows, whatever its value, gives
// RispostaErrata, and silence for UnblockDelay seconds gives TimeOut. With the defaults a call may
// thus last about 10 + 60 seconds.
long MACCHI_S750::DopoLf(QByteArray &ricevuto)
{
    if (!ricevuto.isEmpty())
        return StatoEcr::RispostaErrata;
    const QDateTime scadenza = appClock().now().addSecs(UnblockDelay);
    for (int passo = 0; appClock().now() <= scadenza; ++passo) {
        if (passo < kPassiBrevi)
            protocollo::PassoBreve(true);
        else
            protocollo::PassoCedendo();
        if (m_porta.InAttesa() > 0) {
            for (int i = 0; i < protocollo::kMaxLettureSvuotamento && m_porta.InAttesa() > 0; ++i)
                m_porta.Ricevi();
            return StatoEcr::RispostaErrata;
        }
    }
    return StatoEcr::TimeOut;
}

// Sends "F" until it succeeds once. A failure leaves InitPending set, so the next member that
// calls this tries again.
long MACCHI_S750::EnsureInit()
{
    if (!InitPending)
        return kFatto;
    const long r = ExchangeCommand("F");
    InitPending = r != 0;
    return r;
}

long MACCHI_S750::ReadSerial()
{
    long r = EnsureInit();
    if (r != 0)
        return r;
    // With a reply required, Fatto means that LastReply was filled by this very command and not by
    // an earlier one.
    r = ExchangeCommand("G", true);
    if (r != 0)
        return r;
    const QByteArray serie = protocollo::Campo(LastReply, 7, 6);
    if (serie.isEmpty())
        return StatoEcr::RispostaErrata;   // a reply too short to hold it
    // Replaced only after a good read, so a failed one leaves the earlier number in place.
    SerialNo = serie;
    return kFatto;
}

// --- Members -----------------------------------------------------------------------

long MACCHI_S750::AnnullaDocumento(const QDateTime &, int, int, Currency, const QString &, const QString &)
{
    return kNonSupportato;
}
long MACCHI_S750::InviaAperturaPraticaReso(const QDateTime &, int, int, const QString &, const QString &)
{
    return kNonSupportato;
}
// This and the other members that answer Fatto without an exchange send nothing, so a caller's
// sequence of calls goes on past them.
long MACCHI_S750::Display(const QString &, const QString &, int) { return kFatto; }
long MACCHI_S750::InviaVarCourtesy(const QString &) { return kNonSupportato; }
long MACCHI_S750::InviaCourtesy(const QStringList &) { return kNonSupportato; }
long MACCHI_S750::InviaIntestazione(const QStringList &) { return kNonSupportato; }
long MACCHI_S750::InviaConferma() { return kFatto; }
long MACCHI_S750::PaperEndResume() { return kFatto; }
long MACCHI_S750::InviaGiornaleIVA() { return kNonSupportato; }
long MACCHI_S750::InviaChiusuraScontrino(long) { return kFatto; }
long MACCHI_S750::InviaAperturaCassetto() { return kFatto; }
long MACCHI_S750::InviaRapportoTotali() { return kNonSupportato; }
long MACCHI_S750::ClearDisplay() { return kFatto; }
long MACCHI_S750::ImpostaReparti(const QStringList &) { return kNonSupportato; }
long MACCHI_S750::StampaDGFE(long, const QDateTime &, const QDateTime &, long, long) { return kNonSupportato; }
long MACCHI_S750::RistampaScontrino(const QDateTime &, int) { return kNonSupportato; }
long MACCHI_S750::InviaBarcodeEx(const QString &, int, bool, const QString &) { return kNonSupportato; }

QStringList MACCHI_S750::GetOrdineTotali()
{
    return {"A", "B", "R", "C", "N", "CM", "CS", "CF", "SN", "TR", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
}

// With CloseType 0 the command is "C000000". A timeout of the start command is still reported,
// because only the closing itself passes timeOutRiuscito.
long MACCHI_S750::InviaChiusuraFiscale()
{
    const long r = EnsureInit();
    if (r != 0)
        return r;
    // The printer prints the whole closing before it answers: no answer in
    // time counts as done, and a late one is dropped before the next command.
    return ExchangeCommand("C" + QByteArray::number(CloseType) + "00000", false, true);
}

// Knows two totals, cash "T00" and credit "T01"; a TotNum of 2 means credit whatever the kind.
// 12.50 in cash is sent as "T0000001250". It does not call EnsureInit, so a receipt must have been
// opened before.
long MACCHI_S750::InviaTotale(Currency Importo, const QString &TotType, int TotNum)
{
    if (TotNum < 0 || TotNum > 2)
        return kFuori;
    // Every kind not paid goes to the credit total, never to cash.
    const bool credito = TotType == QLatin1String(TipoTotale::Credito) ||
                         TotType == QLatin1String(TipoTotale::NonPagatoMerci) ||
                         TotType == QLatin1String(TipoTotale::NonPagatoServizi) ||
                         TotType == QLatin1String(TipoTotale::NonPagatoFatture) ||
                         TotType == QLatin1String(TipoTotale::NonPagatoSsn) || TotNum == 2;
    QByteArray importo;
    if (!centesimi(centesimiDi(Importo), importo))
        return kFuori;
    return ExchangeCommand((credito ? "T01" : "T00") + importo);
}

long MACCHI_S750::Sconto(float Qta, Currency Prezzo, Currency ScontoValore, float Sconto)
{
    QByteArray importo;
    if (ScontoValore > Currency()) {
        if (!centesimi(centesimiDi(ScontoValore), importo))
            return kFuori;
        return ExchangeCommand("S" + importo);
    }
    if (ScontoValore < Currency())
        return kFuori;
    if (Sconto > 0 && std::floor(Sconto) != Sconto) {
        const long r = InviaTesto(QStringLiteral("Sconto ") + generale(Sconto) + QStringLiteral("%"));
        if (r != 0)
            return r;
        if (!centesimi(std::llround(Prezzo.toDouble() * double(Qta) * double(Sconto)), importo))
            return kFuori;
        return ExchangeCommand("S" + importo);
    }
    if (Sconto > 0)
        return ExchangeCommand("I00" + percentuale(Sconto));
    if (Sconto < 0)
        return ExchangeCommand("I10" + percentuale(Sconto));
    return kFatto;
}

// Sends a sale for a quantity of zero or more and a return for a negative one. The command carries
// the line total and not the quantity: 3 at 1.50 go out as "00000450".
long MACCHI_S750::InviaRiga(float Qta, Currency Prezzo, int Reparto, const QString &Descrizione,
                            Currency ScontoValore, float Sconto)
{
    if (Sconto > 99 || Sconto < -99)
        return kFuori;
    if (Reparto < 0 || Reparto > 99)
        return kFuori;
    const QByteArray reparto = QByteArray::number(Reparto).rightJustified(2, '0');
    QByteArray importo;
    if (Qta >= 0) {
        if (!centesimi(centesimiDi(Prezzo.times(double(Qta))), importo))
            return kFuori;
        long r = kFatto;
        if (PrintDetail && Qta != 1)
            r = InviaTesto(generale(Qta) + QStringLiteral(" x ") + generale(Prezzo));
        // The detail text has to come first to stand above its line, and a failed text keeps the
        // line from being sold.
        if (r == 0)
            r = ExchangeCommand("R" + reparto + campo(Descrizione, 12) + "   " + importo);
        if (r != 0)
            return r;
        // The parameter Sconto hides the method of that name, so the call needs this->. A failure
        // here comes after the line itself was accepted.
        return this->Sconto(Qta, Prezzo, ScontoValore, Sconto);
    }
    // The product is negative because Qta is, and the minus makes it fit the unsigned field: -2 at
    // 3.00 gives "00000600".
    if (!centesimi(centesimiDi(-Prezzo.times(double(Qta))), importo))
        return kFuori;
    if (PrintDetail) {
        // The "r" command has no room for a description, so it appears only in this text. "Reso "
        // and ten characters leave nine of the 24 for quantity and price; InviaTesto cuts the
        // rest.
        const long r = InviaTesto(QStringLiteral("Reso ") + FromAnsi(campo(Descrizione, 10)) + generale(Qta) +
                                  QStringLiteral(" x ") + generale(Prezzo));
        if (r != 0)
            return r;
    }
    return ExchangeCommand("r" + reparto + importo);
}

long MACCHI_S750::InviaSubtotale(Currency ScontoValore, float Sconto)
{
    if (Sconto > 99 || Sconto < -99)
        return kFuori;
    if (Sconto == 0) {
        const long r = ExchangeCommand("s01");
        if (r != 0)
            return r;
    }
    QByteArray importo;
    if (ScontoValore > Currency()) {
        if (!centesimi(centesimiDi(ScontoValore), importo))
            return kFuori;
        return ExchangeCommand("S" + importo);
    }
    if (ScontoValore < Currency())
        return kFuori;
    if (Sconto > 0)
        return ExchangeCommand("I01" + percentuale(Sconto));
    if (Sconto < 0)
        return ExchangeCommand("I11" + percentuale(Sconto));
    return kFatto;
}

// Sends no opening command. Clearing NfOpen makes later texts go out as "p00" even if a non-fiscal
// document was never closed.
long MACCHI_S750::InviaAperturaScontrino(long, const QString &)
{
    NfOpen = false;
    return EnsureInit();
}

long MACCHI_S750::InviaAperturaScontrinoNF(long)
{
    long r = EnsureInit();
    if (r != 0)
        return r;
    r = ExchangeCommand("p01" + QByteArray(24, ' ') + "0");
    // Set only once the printer has accepted the opening, since it switches InviaTesto from "p00"
    // to "p02".
    if (r == 0)
        NfOpen = true;
    return r;
}

long MACCHI_S750::InviaChiusuraScontrinoNF(long)
{
    const long r = ExchangeCommand("p03" + QByteArray(24, ' ') + "0");
    // After a failed close the document still counts as open, so texts stay "p02" and the close
    // can be repeated.
    if (r == 0)
        NfOpen = false;
    return r;
}

long MACCHI_S750::InviaCodiceFiscale(const QString &CodiceFiscale)
{
    long r = EnsureInit();
    if (r != 0)
        return r;
    r = ExchangeCommand("f" + protocollo::CodiceSicuro(CodiceFiscale, 16).leftJustified(16, ' '));
    // A NAK to this command reaches the caller as a plain Fallito.
    return r == StatoEcr::FrameRifiutato ? StatoEcr::Fallito : r;
}

long MACCHI_S750::InviaTesto(const QString &Testo)
{
    const long r = EnsureInit();
    if (r != 0)
        return r;
    return ExchangeCommand((NfOpen ? "p02" : "p00") + campo(Testo, 24) + "0");
}

long MACCHI_S750::VerificaRegistratoreConnesso() { return ReadSerial(); }

QString MACCHI_S750::GetSerialNo()
{
    // Asks the printer on each call instead of using the stored number, so an empty result means
    // that this read failed.
    return ReadSerial() == 0 ? FromAnsi(SerialNo) : QString();
}

QString MACCHI_S750::Query(const QString &Comando)
{
    if (Comando == QLatin1String("MAT")) {
        const QString serie = GetSerialNo();
        return serie.isEmpty() ? QStringLiteral("MAT: ERR ERR NOT_SUPPORTED") : serie;
    }
    if (Comando == QLatin1String("LASTSCO"))
        return QStringLiteral("NUM: ERR NOT_SUPPORTED\r\nTOT: ERR NOT_SUPPORTED");
    return Comando + QStringLiteral(": ERR NOT_SUPPORTED");
}
