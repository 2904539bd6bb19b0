// The link shared by the two Custom RT drivers: settings, the link-level
// members and the helpers the command members use.
#include "fiscal/drivers/custom/CustomRtLink.h"

#include "fiscal/drivers/custom/CustomRtFrame.h"
#include "fiscal/modFiskora.h"
#include "fiscal/protocol/Attese.h"
#include "fiscal/protocol/Testi.h"
#include "platform/Ansi.h"
#include "platform/AppError.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"

#include <cmath>
#include <limits>

namespace {

// This is the one model number read as serial; any other model takes the network settings.
constexpr long kModelloSeriale = 40;
// Each of the two display lines is cut or padded to this width, so the display command carries 40
// characters.
constexpr int kLarghezzaDisplay = 20;
// A clock the printer keeps refusing as "try again" is given up after this
// many sends of the clock command.
constexpr int kMaxInviiOrologio = 60;
// Lines of the last receipt read at most when looking for its total.
constexpr long kMaxRigheScontrino = 1000;

// The leading number of a setting rounded (halves to even) into [lo, hi];
// false when it does not fit, so the caller keeps its starting value.
bool intero(const QString &testo, double lo, double hi, long &out)
{
    // The default rounding mode sends halves to the even neighbour: "2.5" gives 2 and "3.5" gives
    // 4. The range check runs on the rounded value.
    const double v = std::nearbyint(ValEcr(testo));
    if (v < lo || v > hi)
        return false;
    out = static_cast<long>(v);
    return true;
}

// Binds the settings section of one model, so the readers below need only a key and its default
// text.
class Sezione
{
public:
    explicit Sezione(long modello) : m_sezione(SezioneModello(modello)) {}
    QString testo(const char *chiave, const char *predefinito) const
    {
        return ReadFiskoraIni(QLatin1String(chiave), QLatin1String(predefinito), m_sezione);
    }
    // A 16-bit number; out of range leaves `valore` as it was.
    void leggi(const char *chiave, const char *predefinito, int &valore) const
    {
        long v = 0;
        if (intero(testo(chiave, predefinito), -32768, 32767, v))
            valore = int(v);
    }
    // `predefinito` is the default text handed to the settings reader, while `iniziale` is what
    // comes back when the number found does not fit 16 bits. The two may differ, so 40000 under
    // GENERAZIONE yields 0 here, not 2.
    int numero(const char *chiave, const char *predefinito, int iniziale = 0) const
    {
        leggi(chiave, predefinito, iniziale);
        return iniziale;
    }
    // Compares the text itself, so "01" counts as off here, while a setting read through numero()
    // and compared with 1 would be on.
    bool uno(const char *chiave, const char *predefinito) const { return testo(chiave, predefinito) == QLatin1String("1"); }

private:
    QString m_sezione;
};

// Starts from a fresh structure, reads each key and then forces it into its usable range. Keys
// that concern one kind of link get fixed values on the other.
void leggiImpostazioni(long modello, ImpostazioniCustomRt &imp)
{
    const Sezione s(modello);
    const bool rete = modello != kModelloSeriale;
    imp = ImpostazioniCustomRt();
    imp.DEBUG = s.uno("DEBUG", "0");
    imp.DISPLAYON = s.uno("DISPLAYON", "0");
    imp.CLEAN_CHARS_LEVEL = s.numero("CLEAN_CHARS_LEVEL", "3");
    imp.APRI_CASSETTO = s.numero("APRI_CASSETTO", "0");
    // These are the values that survive when the setting does not fit 16 bits; they are not the
    // defaults for the keys, which are the texts passed to leggi() below.
    imp.TIMOUT = 1;
    imp.MAXRETRY = 1;
    imp.DELAYRS232 = 1;
    imp.INTERMSGDELAY = 10;
    s.leggi("TIMOUT", "5", imp.TIMOUT);
    s.leggi("MAXRETRY", "3", imp.MAXRETRY);
    // Zero and negative settings are raised to 1, so the exchange never gets a timeout or a retry
    // count below one.
    imp.TIMOUT = std::max(imp.TIMOUT, 1);
    imp.MAXRETRY = std::max(imp.MAXRETRY, 1);
    if (!rete) {
        s.leggi("DELAYRS232", "1", imp.DELAYRS232);
        imp.DELAYRS232 = std::max(imp.DELAYRS232, 1);
    }
    s.leggi("INTERMSGDELAY", "1", imp.INTERMSGDELAY);
    imp.INTERMSGDELAY = std::max(imp.INTERMSGDELAY, 1);
    imp.FISCLOSE_EXTEND = s.numero("FISCLOSE_EXTEND", "1") == 1;
    // The setting is multiplied by 100, so "5" is stored as 500. The largest 16-bit value gives
    // 3276700, which still fits an int.
    imp.DELAY_FISCLOSE = s.numero("DELAY_FISCLOSE", "5") * 100;
    imp.GENERAZIONE = s.numero("GENERAZIONE", "2");
    if (imp.GENERAZIONE < 1 || imp.GENERAZIONE > 4)
        imp.GENERAZIONE = 2;
    imp.PREFIXED_PAYMENTS = s.uno("PREFIXED_PAYMENTS", "1");
    // The two links read this differently: the network one takes any non-zero number as on, the
    // serial one only 1. A setting of 2 is therefore on for the network and off for serial.
    imp.PAYMENTS_ON_REFUND =
        rete ? s.numero("PAYMENTS_ON_REFUND", "1") != 0 : s.numero("PAYMENTS_ON_REFUND", "1") == 1;
    imp.PREVIEW_IN_ANNULLASCO = s.numero("PREVIEW_IN_ANNULLASCO", "0") != 0;
    imp.RESO_ANNULLO_MODE = s.numero("RESO_ANNULLO_MODE", "1");
    if (imp.RESO_ANNULLO_MODE != 0 && imp.RESO_ANNULLO_MODE != 1)
        imp.RESO_ANNULLO_MODE = 1;
    imp.NO_TENDER_ON_REFUND = s.numero("NO_TENDER_ON_REFUND", "1") != 0;
    if (rete) {
        long idle = 0;
        // Read with the full 32-bit range instead of the 16-bit one of leggi(), so 60000 is
        // accepted here; a number that does not fit gives 0.
        imp.MAXREADIDLEMS = intero(s.testo("MAXREADIDLEMS", "5000"), std::numeric_limits<qint32>::min(),
                                   std::numeric_limits<qint32>::max(), idle)
                                ? idle
                                : 0;
        imp.RESYNC = s.numero("RESYNC", "0") != 0;
        imp.DESCR_TOTALI = s.numero("DESCR_TOTALI", "1") == 1;
    } else {
        imp.MAXREADIDLEMS = 0;
        imp.RESYNC = false;
        imp.DESCR_TOTALI = false;
    }
}

} // namespace

CustomRtScambio::~CustomRtScambio() = default;

// Takes ownership of the exchange. The settings are loaded before Avvia() receives this object, so
// the exchange can rely on them. Derived classes are not constructed yet at that point, so a
// virtual call made from Avvia() reaches the versions of this class, not their overrides.
CustomRtLink::CustomRtLink(EcrState &stato, long modello, std::unique_ptr<CustomRtScambio> scambio)
    : FiscalDriver(stato), m_modello(modello), m_scambio(std::move(scambio)), m_traccia(stato)
{
    leggiImpostazioni(modello, m_imp);
    Stato().DebugAttivo = m_imp.DEBUG;
    if (m_scambio)
        m_scambio->Avvia(*this);
}

CustomRtLink::~CustomRtLink() = default;

// The exchange sees the port first, and the base class then gets whatever the exchange kept, so
// both agree on the port in use. Without an exchange the base class gets null.
void CustomRtLink::SetCommObj(Comm *port)
{
    // The network model takes no port: its exchange keeps none.
    if (m_scambio)
        m_scambio->SetCommObj(port);
    FiscalDriver::SetCommObj(m_scambio ? m_scambio->CommObj() : nullptr);
}

Comm *CustomRtLink::CommObj() const { return m_scambio ? m_scambio->CommObj() : nullptr; }

bool CustomRtLink::Collegato() const { return m_scambio && m_scambio->Collegato(); }

// Every command passes through here. An AppError or standard exception from the exchange, or a
// missing exchange, becomes Fallito with a message in the shared state, so callers only need to
// test the returned code.
long CustomRtLink::InviaComando(const QByteArray &gruppo, const QByteArray &numero, const QByteArray &dati,
                                bool attendiRisposta)
{
    // The waits of an exchange let window messages run: a second command
    // started meanwhile (a second click) would be sent in the middle of the
    // first one's exchange. Only the clock setting runs inside an exchange.
    if (m_profonditaComando > 0 && m_profonditaOrologio == 0) {
        m_traccia.Log(QStringLiteral("Comando rifiutato: un altro comando è in corso"));
        return StatoEcr::Occupato;
    }
    // Counted after the refusal above, so a refused command leaves the depth alone. Both handlers
    // fall through to the decrement below; a return added in between would leave the driver
    // answering Occupato from then on.
    ++m_profonditaComando;
    long r = StatoEcr::Fallito;
    try {
        if (!m_scambio)
            throw AppError(Errori::kOggettoNonImpostato);
        r = m_scambio->InviaComando(*this, gruppo, numero, dati, attendiRisposta);
    } catch (const AppError &e) {
        m_traccia.Sempre(QStringLiteral("InviaComando ERRORE: ") + e.description());
        Stato().MessaggioEcr = QStringLiteral("Errore interno: ") + e.description() + QStringLiteral(". Contattare assistenza");
        r = StatoEcr::Fallito;
    } catch (const std::exception &e) {
        const QString d = QString::fromUtf8(e.what());
        m_traccia.Sempre(QStringLiteral("InviaComando ERRORE: ") + d);
        Stato().MessaggioEcr = QStringLiteral("Errore interno: ") + d + QStringLiteral(". Contattare assistenza");
        r = StatoEcr::Fallito;
    }
    // Masks are lifted only when the outermost command ends. A clock setting nested in a reserved
    // command must not uncover the outer command's data while that one may still be traced.
    if (--m_profonditaComando == 0)
        m_traccia.TogliMaschere();
    return r;
}

long CustomRtLink::InviaComandoRiservato(const QByteArray &gruppo, const QByteArray &numero, const QByteArray &dati,
                                         const QByteArray &riservato, bool attendiRisposta)
{
    // The mask has to be registered before the command starts, so that the trace of the exchange
    // already hides the value.
    m_traccia.Maschera(riservato);
    return InviaComando(gruppo, numero, dati, attendiRisposta);
}

// Sends a command and compares the answer's data, which starts at position 9 after STX, three
// characters and the four of the echo. Link failures keep their own code; `codiceDiverso` is
// returned only when an answer arrived with other data.
long CustomRtLink::InviaComandoVerifica(const QByteArray &gruppo, const QByteArray &numero, const QByteArray &dati,
                                        const QByteArray &atteso, long codiceDiverso)
{
    if (!Collegato())
        return StatoEcr::NessunaRisposta;
    const long r = InviaComando(gruppo, numero, dati, true);
    if (r != StatoEcr::Fatto)
        return r;
    return Campo(9, int(atteso.size())) == atteso ? StatoEcr::Fatto : codiceDiverso;
}

long CustomRtLink::VerificaStatoEcr() { return InviaComandoVerifica("1", "011", QByteArray(), "00", StatoEcr::Occupato); }

long CustomRtLink::ImpostaDataOra()
{
    // The clock may be set in the middle of another command's exchange. The last answer is put
    // back at the end, so the outer command does not read its fields from the clock's answer.
    const QByteArray copia = UltimaRisposta;
    // Only the outermost call resets the send count; nested ones go on from it and share the
    // limit. The raised depth is also what lets InviaComando accept the clock command while
    // another is running.
    if (m_profonditaOrologio++ == 0)
        m_inviiOrologio = 0;
    const QByteArray adesso = ToAnsi(appClock().now().toString(QStringLiteral("ddMMyyHHmm")));
    long r = StatoEcr::Fallito;
    for (;;) {
        // The printer may keep answering "again"; the clock command is not
        // sent for ever (nested settings after an error 57 count too).
        if (m_inviiOrologio >= kMaxInviiOrologio) {
            Stato().MessaggioEcr = QStringLiteral("Impossibile impostare data e ora del registratore di cassa");
            m_traccia.Log(QStringLiteral("Impostazione data e ora: superato il massimo numero di tentativi"));
            r = StatoEcr::Fallito;
            break;
        }
        ++m_inviiOrologio;
        r = InviaComando("2", "001", adesso, true);
        if (r != StatoEcr::Fatto)
            break;
        // Five characters: the echo "2001" and one result digit. 0 means accepted, 1 and 2 send
        // the command again, and anything else fails.
        const QByteArray esito = Campo(5, 5);
        if (esito == "20010") {
            r = StatoEcr::Fatto;
            break;
        }
        if (esito != "20011" && esito != "20012") {
            r = StatoEcr::Fallito;
            break;
        }
    }
    // The loop is left only through break, so each outcome reaches this point and restores both
    // the depth and the saved answer.
    --m_profonditaOrologio;
    UltimaRisposta = copia;
    return r;
}

long CustomRtLink::ScriviDisplay(const QString &riga1, const QString &riga2)
{
    // A disabled display counts as success, so callers need not check the setting before writing.
    if (!m_imp.DISPLAYON)
        return StatoEcr::Fatto;
    auto riga = [](const QString &t) {
        QByteArray out;
        for (char c : ToAnsi(t)) {
            // Where char is signed, accented letters are negative and would fail the 0x20 test;
            // the unsigned value keeps them.
            const auto u = static_cast<unsigned char>(c);
            if (u >= 0x20 && u != 0x7F && !customrt::kDelimitatori.contains(c))
                out.append(c);
        }
        // Padding comes after the filter, so dropped characters do not shorten the line and shift
        // the second one. "TOTALE" becomes six letters and 14 spaces.
        return out.leftJustified(kLarghezzaDisplay, ' ', true);
    };
    return InviaComando("7", "007", riga(riga1) + riga(riga2), true);
}

void CustomRtLink::AvvisoBlocco()
{
    const QStringList righe = {
        QStringLiteral("Registratore probabilmente in blocco."),
        QStringLiteral("1 - Chiudere Fiskora2"),
        QStringLiteral("2 - Spengere e riaccendere il registratore di cassa"),
        QStringLiteral("3 - Emettere manualmente uno scontrino (anche di un solo centesimno) direttamente sul registratore di cassa"),
        QStringLiteral("4 - Riavviare Fiskora2"),
    };
    MsgBoxW(righe.join(QLatin1String(kCrLf)), MsgBoxStyle::kOk);
}

void CustomRtLink::Pausa(int centesimi) { protocollo::Pausa(centesimi); }

// Positions count from 1 in the last answer. Another command replaces that answer, so copy any
// field still needed before sending one.
QByteArray CustomRtLink::Campo(int posizione, int lunghezza) const
{
    return protocollo::Campo(UltimaRisposta, posizione, lunghezza);
}

QByteArray CustomRtLink::TestoStampante(const QString &testo, int limite) const
{
    return protocollo::TestoSicuro(testo, m_imp.CLEAN_CHARS_LEVEL, limite, customrt::kDelimitatori);
}

bool CustomRtLink::IsRT()
{
    // NO_RT is read again at each call and wins over a mode already detected. Otherwise, once
    // ModoRT is set, the printer is not asked again.
    if (Sezione(m_modello).numero("NO_RT", "0") == 1) {
        Stato().ModoRT = false;
        return false;
    }
    if (Stato().ModoRT)
        return true;
    if (InviaComando("1", "510") != StatoEcr::Fatto)
        return false;
    // Copied because GetSerialNo() sends its own command, and the return below still needs this
    // answer.
    const QByteArray risposta = UltimaRisposta;
    Stato().ModoRT = true;
    const QString matricola = GetSerialNo();
    MatricolaEcr = matricola.isEmpty() ? QStringLiteral("-----------") : matricola;
    return protocollo::Campo(risposta, 5, 1) == "1";
}

long CustomRtLink::VerificaRegistratoreConnesso()
{
    // Called for its effects, the RT mode and the serial number; its result is not used. It runs
    // even when fNoTest skips the status check.
    IsRT();
    if (fNoTest)
        return StatoEcr::Fatto;
    const long r = InviaComando("1", "009");
    if (r != StatoEcr::Fatto)
        return r;
    return Campo(9, 2) == "00" ? StatoEcr::Fatto : StatoEcr::NonPronta;
}

// Any failure gives an empty string, which callers test for instead of a status code.
QString CustomRtLink::GetSerialNo()
{
    if (InviaComando("1", "008") != StatoEcr::Fatto)
        return QString();
    return FromAnsi(Campo(9, 10));
}

// Answers "MAT" and "LASTSCO" as text, and failures are also written into the text. For the last
// receipt, generation 3 finds number and total in one answer; the others ask for the number, then
// look for the total among the printed lines.
QString CustomRtLink::Query(const QString &Comando)
{
    if (Comando == QLatin1String("MAT")) {
        const QString m = GetSerialNo();
        return m.isEmpty() ? QStringLiteral("MAT: ERR ERR NOT_SUPPORTED") : m;
    }
    if (Comando != QLatin1String("LASTSCO"))
        return Comando + QStringLiteral(": ERR NOT_SUPPORTED");

    const QString nessuno = QStringLiteral("NUM: ERR NO_DATA") + QLatin1String(kCrLf) + QStringLiteral("TOT: ERR NO_DATA");
    auto numero = [](const QByteArray &t, bool &ok) { return t.trimmed().toLong(&ok); };
    bool ok = false;
    if (m_imp.GENERAZIONE == 3) {
        if (InviaComando("1", "017") != StatoEcr::Fatto)
            return nessuno;
        const QByteArray num = Campo(19, 4);
        // numero() must be evaluated first, since it sets `ok` for the second test.
        if (numero(num, ok) <= 0 || !ok)
            return nessuno;
        return QStringLiteral("NUM: ") + FromAnsi(num) + QLatin1String(kCrLf) + QStringLiteral("TOT: ")
               + FromAnsi(Campo(23, 9));
    }
    if (InviaComando("1", "004") != StatoEcr::Fatto)
        return nessuno;
    // The raw digits are kept because the next command needs their leading zeros: "0012" is sent
    // as "000000120012".
    const QByteArray grezzo = Campo(9, 4);
    const long num = numero(grezzo, ok);
    if (!ok || num <= 0)
        return nessuno;
    QString totale = QStringLiteral("ERR NO_DATA");
    if (InviaComando("8", "006", QByteArray("0000") + grezzo + grezzo) == StatoEcr::Fatto) {
        bool okPrima = false, okUltima = false;
        const long prima = numero(Campo(9, 9), okPrima);
        const long ultima = numero(Campo(18, 9), okUltima) - 1;
        if (okPrima && okUltima) {
            // A receipt has a few dozen lines: an answer naming a range of
            // millions is not read line by line.
            const long fine = std::min(ultima, prima + kMaxRigheScontrino - 1);
            for (long riga = prima; riga <= fine; ++riga) {
                const long r = InviaComando("8", "004", QByteArray::number(riga).rightJustified(9, '0'));
                // A timeout ends the search, leaving the total as no data; any other failure only
                // skips that line.
                if (r == StatoEcr::TimeOut)
                    break;
                if (r != StatoEcr::Fatto)
                    continue;
                if (Campo(9, 6).toUpper() == "TOTALE") {
                    QByteArray t = Campo(31, 10);
                    // Thousands dots go first, or the new decimal point would be removed too:
                    // "1.234,50" becomes "1234.50".
                    t.replace(".", "").replace(",", ".");
                    totale = FromAnsi(t);
                    break;
                }
            }
        }
    }
    // The number is reported even when no total was found. It is printed from the parsed value, so
    // "0012" appears as 12, while generation 3 returns the digits as received.
    return QStringLiteral("NUM: ") + QString::number(num) + QLatin1String(kCrLf) + QStringLiteral("TOT: ") + totale;
}
