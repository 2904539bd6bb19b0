// The RCH PRINTF link: settings, the exchange of one command over the serial
// port or TCP, and the link-level members.
#include "fiscal/drivers/rch/PrintfLink.h"

#include "fiscal/modFiskora.h"
#include "fiscal/protocol/Testi.h"
#include "platform/Ansi.h"
#include "platform/AppError.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"

#include <cmath>

using namespace rchprintf;

namespace {

constexpr int kAttesaConnessioneMs = 5000;
constexpr int kAttesaChiusuraMs = 1000;
// One turn of a wait for the printer. Short, so that the answer is taken
// about as soon as its last byte is on the line.
constexpr int kPassoMs = 1;
// Resends after NAK before the exchange gives up (five sends in all).
constexpr int kMaxRipetizioni = 3;
inline const char kTestoFineCarta[] = "Controllare carta!";

// Reads the keys of one model's section as text, as a bounded whole number, or as the raw number
// for settings that must not be rounded.
class Sezione
{
public:
    explicit Sezione(long modello) : m_sezione(SezioneModello(modello)) {}
    QString testo(const char *chiave, const char *predefinito) const
    {
        return ReadFiskoraIni(QLatin1String(chiave), QLatin1String(predefinito), m_sezione);
    }
    // The number the text begins with, rounded (halves to even); a value
    // outside [lo, hi] leaves `valore` as it was.
    template <typename T>
    void numero(const char *chiave, const char *predefinito, T &valore, double lo = -32768, double hi = 32767) const
    {
        const double v = std::nearbyint(ValEcr(testo(chiave, predefinito)));
        // The range is checked before the cast, because casting a double that does not fit an
        // integer type is undefined.
        if (std::isfinite(v) && v >= lo && v <= hi)
            valore = static_cast<T>(v);
    }
    double grezzo(const char *chiave, const char *predefinito) const { return ValEcr(testo(chiave, predefinito)); }

private:
    QString m_sezione;
};

} // namespace

PrintfLink::PrintfLink(EcrState &stato, const VariantePrintf &variante)
    : FiscalDriver(stato), m_variante(variante), m_traccia(stato)
{
    if (m_variante.rete) {
        m_linea = std::make_unique<protocollo::SocketTcp>();
    } else {
        auto seriale = std::make_unique<protocollo::TrasportoSeriale>();
        // m_linea owns the transport; this plain pointer lets SetCommObj reach the serial-only
        // Imposta, and stays null over TCP.
        m_seriale = seriale.get();
        m_linea = std::move(seriale);
    }

    const Sezione s(m_variante.modello);
    const bool onda = m_variante.forma == FormaFrame::Onda;
    const char *righeDefault = m_variante.rete ? "40" : "20";
    if (m_variante.rete) {
        // The bounds are widened here because milliseconds may well pass the 32767 that numero
        // allows by default.
        s.numero("MAXREADIDLEMS", "5000", m_imp.MAXREADIDLEMS, -2147483648.0, 2147483647.0);
        m_linea->ImpostaMaxIdleMs(m_imp.MAXREADIDLEMS);
    } else {
        s.numero("INTER_PKT_DELAY", "2", m_imp.INTER_PKT_DELAY);
    }
    stato.DebugAttivo = s.testo("DEBUG", "0") == QLatin1String("1");
    s.numero("CLEAN_CHARS_LEVEL", "9", m_imp.CLEAN_CHARS_LEVEL);
    if (onda) {
        // The Onda takes any number but zero as yes, without rounding: "0.4" turns it on here,
        // while the other models round it to 0 and leave it off.
        m_imp.TO_UPPER = s.grezzo("TO_UPPER", "1") != 0.0;
    } else {
        int alto = 0;
        s.numero("TO_UPPER", "1", alto);
        m_imp.TO_UPPER = alto != 0;
    }
    // This floor also catches a value numero refused, which leaves the field at 0.
    if (!m_variante.rete && m_imp.INTER_PKT_DELAY < 2)
        m_imp.INTER_PKT_DELAY = 2;
    s.numero("TIME_OUT", m_variante.rete ? "30" : "20", m_imp.TIME_OUT);
    // Starting from the state's own value means that a setting out of range keeps it. A negative
    // result becomes 20, and zero stays zero.
    int righe = stato.MaxTextLen;
    s.numero("MAXTEXTLEN", righeDefault, righe);
    stato.MaxTextLen = righe < 0 ? 20 : righe;
    s.numero("EXTEND_TOTAL", "9", m_imp.EXTEND_TOTAL);
    if (m_imp.EXTEND_TOTAL > 9)
        m_imp.EXTEND_TOTAL = 9;
    // Only exactly 1 turns this on; "1.5" or "2" leaves it off.
    if (onda)
        m_imp.GET_DATI_RT = s.grezzo("GET_DATI_RT", "0") == 1.0;

    MatricolaEcr = QString::fromLatin1(kSerialeVuoto);
    try {
        LoadTotalizzatori(stato, int(m_variante.modello), QString::fromLatin1(m_variante.totalizzatori));
    } catch (const AppError &) {
        // A map that does not fit leaves the totalisers read before it.
    }
}

PrintfLink::~PrintfLink() = default;

protocollo::Trasporto &PrintfLink::linea() { return *m_linea; }

void PrintfLink::SetCommObj(Comm *port)
{
    FiscalDriver::SetCommObj(port);
    if (m_seriale)
        m_seriale->Imposta(port);
}

// --- The exchange -------------------------------------------------------------------

void PrintfLink::passo(bool cedendo) { appClock().wait(kPassoMs, cedendo); }

// Takes what the line holds now and adds it to m_buffer, the only place where an answer gathers.
// When the capped buffer refuses the bytes, m_traboccato is raised and stays so until the next
// exchange; faseRisposta then gives up if no whole frame is there.
void PrintfLink::leggi(bool cedendo)
{
    QByteArray letto;
    if (m_variante.rete) {
        const bool ci = cedendo ? linea().DatiDisponibili() : linea().AttendiDati(0);
        if (ci)
            letto = linea().Ricevi();
    } else {
        letto = linea().Ricevi();
    }
    protocollo::BufferLimitato buffer(m_buffer, protocollo::kCapRisposta);
    if (!buffer.Aggiungi(letto))
        m_traboccato = true;
}

// Drops bytes left over from an earlier exchange, so that a late answer is not taken for the reply
// to the command about to go out. The number of reads is bounded, or a line that never falls quiet
// would hold the driver here.
void PrintfLink::svuota()
{
    if (m_variante.rete) {
        m_traccia.Log(QStringLiteral(" clean TCP"));
        for (int i = 0; i < protocollo::kMaxLettureSvuotamento && linea().AttendiDati(0); ++i)
            linea().Ricevi();
    } else {
        m_traccia.Log(QStringLiteral(" clean rs232"));
        for (int i = 0; i < protocollo::kMaxLettureSvuotamento; ++i) {
            const QByteArray letto = linea().Ricevi();
            if (letto.isEmpty())
                break;
            m_traccia.Hex(letto);
        }
    }
    m_traccia.Log(QStringLiteral(" end clean"));
}

// State 6 is how faseRisposta learns that a whole frame came; without it the exchange ends as a
// time-out.
void PrintfLink::inviaAck()
{
    linea().Invia(QByteArray(1, ACK));
    m_traccia.Log(QStringLiteral("inviato ACK"));
    m_statoScambio = 6;
}

bool PrintfLink::connetti()
{
    // A look at the line lets the socket notice a close from the printer's
    // side that came while no exchange ran.
    linea().AttendiDati(0);
    const bool connesso = linea().Connesso();
    const bool critica = ReadFiskoraIni(QStringLiteral("CRITICALCONNECTION"), QStringLiteral("1"),
                                        SezioneModello(m_variante.modello))
                         == QLatin1String("1");
    // An open connection is reused only when CRITICALCONNECTION is not "1". With the default the
    // socket is closed and opened anew for each exchange.
    if (!critica && connesso)
        return true;
    linea().Chiudi(kAttesaChiusuraMs);
    return linea().Connetti(Stato().EcrIP, Stato().EcrPorta, kAttesaConnessioneMs);
}

long PrintfLink::InviaComando(char comando, const QByteArray &dati)
{
    // A call made from a window event while an exchange waits is refused
    // before it touches the line or the running exchange's state.
    if (m_statoScambio != 0) {
        // Even a refused call uses up a sequence digit: with 4 on the line, the refused call takes
        // 5 and the next command goes out with 6. The running exchange resends its stored frame,
        // so its own digit does not change.
        m_sequenza = (m_sequenza + 1) % 10;
        m_traccia.Log(QStringLiteral("Stato errato :  ") + QString::number(m_statoScambio));
        return StatoEcr::Fallito;
    }
    // A failed connection returns before the sequence digit moves and while the state is still 0,
    // so nothing needs undoing.
    if (m_variante.rete && !connetti())
        return StatoEcr::NessunaRisposta;
    m_sequenza = (m_sequenza + 1) % 10;
    // Every ending, a time-out and giving up after NAKs included, leaves the
    // link idle: the next command goes out.
    struct Riposo
    {
        // A reference to m_statoScambio, so the destructor resets the member itself, also when an
        // exception leaves scambia.
        long &stato;
        ~Riposo() { stato = 0; }
    } riposo{m_statoScambio};
    return scambia(comando, dati);
}

long PrintfLink::InviaComandoRiservato(char comando, const QByteArray &dati, const QByteArray &riservato)
{
    // The mask has to be in place before the exchange starts, since scambia traces the frame
    // before sending it. Via takes it away again on a return as on an exception.
    m_traccia.Maschera(riservato);
    struct Via
    {
        protocollo::Traccia &t;
        ~Via() { t.TogliMaschere(); }
    } via{m_traccia};
    return InviaComando(comando, dati);
}

// Sends the frame and waits for the first bytes of a reply. A NAK sends it again, an ACK or the
// start of a frame passes on to faseRisposta, and silence until the window closes is a time-out.
long PrintfLink::scambia(char comando, const QByteArray &dati)
{
    // Built once per exchange: a resend repeats the same bytes, sequence digit included.
    m_ultimoFrame = Frame(m_variante.forma, comando, dati, m_sequenza);
    m_traccia.Log(QStringLiteral("Comando:"));
    m_traccia.Hex(m_ultimoFrame);
    // Set before the first wait, because that wait may run window events, and a command they start
    // must find the link busy.
    m_statoScambio = 3;
    svuota();
    m_ripetizioni = 0;
    m_traboccato = false;
    // One window covers all the sends: a NAK does not start the time again.
    protocollo::Finestra finestra(m_imp.TIME_OUT);
    for (;;) {
        m_traccia.Log(QStringLiteral(" invio comando"));
        // Removes the NAK just handled; left in place, it would be read as the reply to the
        // resend.
        m_buffer.clear();
        linea().Invia(m_ultimoFrame);
        for (;;) {
            // The read comes before the look at the window, so each send gets at least one read
            // even when the time is already up.
            leggi(m_variante.cedeInAttesa);
            if (!m_buffer.isEmpty()) {
                m_traccia.Log(QStringLiteral("Ricevuto:"));
                m_traccia.Hex(m_buffer);
                break;
            }
            if (finestra.Raggiunta())
                break;
            passo(m_variante.cedeInAttesa);
        }
        if (m_buffer.isEmpty()) {
            m_traccia.Log(QStringLiteral("Timeout 01"));
            return StatoEcr::TimeOut;
        }
        const char primo = m_buffer.at(0);
        if (primo == NAK) {
            m_traccia.Log(QStringLiteral("NAK"));
            // The counter is 0 at the first NAK and 4 at the fifth, which is the first to pass the
            // limit of 3: one send and four resends.
            if (m_ripetizioni > kMaxRipetizioni) {
                m_traccia.Log(QStringLiteral("Uscita su retry"));
                return StatoEcr::Fallito;
            }
            ++m_ripetizioni;
            if (!m_variante.rete)
                protocollo::Pausa(m_imp.INTER_PKT_DELAY * 10);
            continue;
        }
        // Only the ACK byte is removed, since the start of the answer may have come in the same
        // read. A reply that holds an STX without an ACK before it is accepted as well.
        if (primo == ACK) {
            m_buffer.remove(0, 1);
        } else if (!m_buffer.contains(STX)) {
            m_traccia.Log(QStringLiteral(" Err 1"));
            return StatoEcr::Fallito;
        }
        return faseRisposta(finestra);
    }
}

// Waits for a whole frame, acknowledges it and lets esitoRisposta judge it, once for each frame
// until one of them settles the command. Bytes already in m_buffer count, whether they came with
// the ACK or behind the previous frame.
long PrintfLink::faseRisposta(protocollo::Finestra &finestra)
{
    for (;;) {
        // Back to 4 on every turn: a 6 left by the previous frame would hide a time-out of this
        // one.
        m_statoScambio = 4;
        if (m_variante.rete)
            finestra = protocollo::Finestra(m_imp.TIME_OUT);
        for (;;) {
            // Looked at before reading, so a frame already whole is acknowledged without waiting
            // and even if the window has closed.
            if (FineRisposta(m_buffer) >= 0) {
                inviaAck();
                break;
            }
            if (m_traboccato) {
                // More than any answer holds and still no frame: not an answer.
                m_traccia.Log(QStringLiteral(" Err 1"));
                return StatoEcr::Fallito;
            }
            leggi(false);
            if (finestra.Raggiunta())
                break;
            passo(false);
        }
        // After a normal ending this is the second ACK over TCP. When the window closed on the
        // very read that completed the frame, it is the first, and it still turns the state to 6.
        if (m_variante.rete && FineRisposta(m_buffer) >= 0)
            inviaAck();
        if (m_statoScambio != 6) {
            m_traccia.Log(QStringLiteral("TIMEOUT"));
            return StatoEcr::TimeOut;
        }
        bool continua = false;
        const long r = esitoRisposta(continua);
        if (!continua)
            return r;
    }
}

// Judges the acknowledged frame by its first data byte. With `continua` set, the returned code
// means nothing yet and the caller waits for another frame; otherwise the code is the result of
// the command. An error leaves UltimaRisposta with the data of an earlier answer, so callers must
// look at the code first.
long PrintfLink::esitoRisposta(bool &continua)
{
    continua = false;
    const qsizetype fine = FineRisposta(m_buffer);
    QByteArray dati;
    DatiRisposta(m_buffer, dati);
    m_traccia.Log(QStringLiteral("Analisi risposta: InBuffer"));
    m_traccia.Hex(m_buffer);
    m_traccia.Log(QStringLiteral("Analisi risposta: sTemp"));
    m_traccia.Hex(dati);
    // What came after this frame is the start of the next one.
    const auto prossimo = [&] {
        m_buffer = m_buffer.mid(fine + 1);
        m_traccia.Log(QStringLiteral("Fine do"));
        continua = true;
        return StatoEcr::Fatto;
    };
    // An answer without data matches neither letter and ends as done, with UltimaRisposta empty.
    const char primo = dati.isEmpty() ? '\0' : dati.at(0);
    if (primo == 'O') {
        // An "O" answer is final only with '0' as its ninth byte. "OK" alone is too short, so
        // another frame is awaited.
        if (dati.size() < 9 || dati.at(8) != '0') {
            m_traccia.Log(QStringLiteral("Attende seguito messaggio"));
            return prossimo();
        }
        UltimaRisposta = dati;
        m_traccia.Log(QStringLiteral("Uscita InviaComando"));
        return StatoEcr::Fatto;
    }
    if (primo == 'E') {
        const char secondo = dati.size() > 1 ? dati.at(1) : '\0';
        switch (secondo) {
        case 'N':
            m_traccia.Log(QStringLiteral("Errore 001"));
            return StatoEcr::Fallito;
        case 'G':
            m_traccia.Log(QStringLiteral("Errore 002"));
            return StatoEcr::Fallito;
        case 'S':
            m_traccia.Log(QStringLiteral("Errore 003"));
            return StatoEcr::Fallito;
        case 'P':
            m_traccia.Log(QStringLiteral("Fine carta"));
            // Silent mode cannot ask the operator, so paper end closes the exchange at once.
            if (f_silent)
                return StatoEcr::NonPronta;
            if (MsgBoxW(QString::fromUtf8(kTestoFineCarta), MsgBoxStyle::kRetryCancel | MsgBoxStyle::kExclamation,
                        QString())
                != MsgBoxAnswer::kRetry) {
                m_traccia.Log(QStringLiteral("Fine carta (Display)"));
                return StatoEcr::NonPronta;
            }
            // The printer sends its answer again once the paper is in; the
            // command itself is never sent twice.
            return prossimo();
        default:
            m_traccia.Log(QStringLiteral("Errore 004"));
            return StatoEcr::Fallito;
        }
    }
    UltimaRisposta = dati;
    m_traccia.Log(QStringLiteral("Riporta ") + FromAnsi(m_traccia.Mascherato(dati)));
    m_traccia.Log(QStringLiteral("Uscita InviaComando"));
    return StatoEcr::Fatto;
}

// --- Helpers of the members --------------------------------------------------------

long PrintfLink::ImpostaChiave(const QString &posizione)
{
    const char *dati = nullptr;
    if (posizione == QLatin1String("R") || posizione == QLatin1String("REG"))
        dati = "C1";
    else if (posizione == QLatin1String("X"))
        dati = "C2";
    else if (posizione == QLatin1String("Z"))
        dati = "C3";
    else if (posizione == QLatin1String("P"))
        dati = "C4";
    else if (posizione == QLatin1String("S") || posizione == QLatin1String("SET"))
        dati = "C5";
    else if (posizione == QLatin1String("L") || posizione == QLatin1String("LOCK"))
        dati = "C0";
    if (!dati)
        return StatoEcr::Fatto;
    return InviaComando(kAzione, dati);
}

QByteArray PrintfLink::PulisciTesto(const QString &testo) const
{
    QString t = testo;
    // Each of these characters becomes a blank instead of vanishing, so the words on either side
    // stay apart: "A(B)" becomes "A B ".
    for (QChar &c : t) {
        // Parentheses delimit a text in a frame.
        if (c == QLatin1Char('(') || c == QLatin1Char(')') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    }
    return protocollo::TestoSicuro(t, m_imp.CLEAN_CHARS_LEVEL, Stato().MaxTextLen, "()", m_imp.TO_UPPER);
}

QByteArray PrintfLink::TestoGrezzo(const QString &testo)
{
    return protocollo::TestoSicuro(testo, 0, -1, "()");
}

// --- Link members ---------------------------------------------------------------------

long PrintfLink::VerificaRegistratoreConnesso()
{
    if (fNoTest)
        return StatoEcr::Fatto;
    const long r = InviaComando(kAzione, "K");
    // The serial number is asked for only while the placeholder, which begins with two dashes,
    // still stands. Its outcome does not touch `r`, which reports the connection test alone.
    if (MatricolaEcr.startsWith(QLatin1String("--")))
        GetSerialNo();
    return r;
}

QString PrintfLink::GetSerialNo()
{
    try {
        if (InviaComando(kLettura, "</?m") != 0)
            return QString();
        const QByteArray &a = UltimaRisposta;
        // An empty answer is no serial number: the placeholder stays, so the
        // next connection test asks again.
        if (a.trimmed().isEmpty())
            return QString();
        // Puts the answer's bytes in the order of the serial number, leaving out the second and
        // the fifth: "abcdefghij" becomes "fgAcdhij".
        const QByteArray m = a.mid(5, 2) + a.left(1).toUpper() + a.mid(2, 2) + a.mid(7);
        MatricolaEcr = FromAnsi(m);
        return MatricolaEcr;
    } catch (const AppError &) {
        MatricolaEcr = QString::fromLatin1(kSerialeVuoto);
        return QString();
    }
}

QString PrintfLink::Query(const QString &Comando)
{
    if (Comando == QLatin1String("MAT")) {
        // GetSerialNo is virtual, so a model that reads its number in another way is served here
        // too. This is the only query that uses the line.
        const QString m = GetSerialNo();
        return m.isEmpty() ? QStringLiteral("MAT: ERR ERR NOT_SUPPORTED") : m;
    }
    if (Comando == QLatin1String("LASTSCO"))
        return QStringLiteral("NUM: ERR NOT_SUPPORTED\r\nTOT: ERR NOT_SUPPORTED");
    return Comando + QStringLiteral(": ERR NOT_SUPPORTED");
}

bool PrintfLink::IsRT()
{
    try {
        if (InviaComando(kLettura, "</?i/*3") != 0)
            return false;
        m_traccia.Log(QStringLiteral("ISRT: ") + FromAnsi(UltimaRisposta));
        // The third byte tells. False also stands for a failed exchange or a short answer, so it
        // does not prove that the printer is no RT.
        return UltimaRisposta.size() >= 3 && UltimaRisposta.at(2) == '1';
    } catch (const AppError &) {
        return false;
    }
}

long PrintfLink::InviaConferma() { return InviaComando(kAzione, "T1"); }

// Nothing to resume here: a paper end is dealt with inside the exchange, by esitoRisposta.
long PrintfLink::PaperEndResume() { return StatoEcr::Fatto; }
