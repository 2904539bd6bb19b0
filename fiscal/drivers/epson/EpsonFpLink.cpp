// The Epson FP link: settings, the exchange of one command (the frame, its
// ACK or NAK, the answer and its error code) and the customer display.
#include "fiscal/drivers/epson/clsEpsonFP.h"

#include "fiscal/drivers/epson/EpsonFpFrame.h"
#include "fiscal/modFiskora.h"
#include "fiscal/protocol/Attese.h"
#include "fiscal/protocol/Testi.h"
#include "platform/Ansi.h"
#include "platform/AppError.h"

#include <cmath>

using namespace epsonfp;

namespace {

constexpr int kLarghezzaDisplay = 20;
constexpr int kMinRiga = 10, kMaxRiga = 32, kRigaPredefinita = 25;
inline const char kErroreStato[] = "Errore su stato interno [01]: contattare assistenza.";

QString leggi(const char *chiave, const char *predefinito)
{
    return ReadFiskoraIni(QLatin1String(chiave), QLatin1String(predefinito), SezioneModello(clsEpsonFP::kModello));
}

// A 16-bit number; false (and `valore` as it was) when the text's number does not fit.
bool leggi16(const char *chiave, const char *predefinito, int &valore)
{
    // In the default rounding mode halves go to the even number, so 2.5 is read as 2. The range is
    // tested before the cast, which is undefined for a double that int cannot hold.
    const double v = std::nearbyint(ValEcr(leggi(chiave, predefinito)));
    if (!std::isfinite(v) || v < -32768 || v > 32767)
        return false;
    valore = int(v);
    return true;
}

struct VoceErrore
{
    const char *codici[2];
    const char *testo;
    bool traccia;
    long stato;
};
// Risposta takes the first entry holding the printer's code, in either of its two places. Codes 01
// and 02 leave the paper message but count as done, so the caller goes on with the receipt. An
// entry with `traccia` false sets its message without logging it.
const VoceErrore kErrori[] = {
    {{"01", "02"}, "Verificare carta", true, StatoEcr::Fatto},
    {{"03", nullptr}, "Stampante Off-line", true, StatoEcr::Fallito},
    {{"09", "10"}, "Data non valida", false, StatoEcr::Fallito},
    {{"11", nullptr}, "Errore di sequenza", true, StatoEcr::SequenzaErrata},
    {{"13", nullptr}, "Valore errato", true, StatoEcr::FuoriIntervallo},
    {{"14", nullptr}, "Macchina non ancora immatricolata", true, StatoEcr::NonSupportato},
    {{"19", nullptr}, "Scritte non valide", true, StatoEcr::FuoriIntervallo},
};

} // namespace

clsEpsonFP::clsEpsonFP(EcrState &stato) : FiscalDriver(stato), m_traccia(stato)
{
    m_imp.DEBUG = leggi("DEBUG", "0") == QLatin1String("1");
    m_imp.DISPLAYON = leggi("DISPLAYON", "0") == QLatin1String("1");
    leggi16("CLEAN_CHARS_LEVEL", "3", m_imp.CLEAN_CHARS_LEVEL);
    leggi16("APRI_CASSETTO", "0", m_imp.APRI_CASSETTO);
    // The lower limit is applied only to a value that was read; one that does not fit in 16 bits
    // leaves the member's initial value in place.
    if (leggi16("TIMOUT", "10", m_imp.TIMOUT))
        m_imp.TIMOUT = std::max(m_imp.TIMOUT, 1);
    if (leggi16("MAXRETRY", "3", m_imp.MAXRETRY))
        m_imp.MAXRETRY = std::max(m_imp.MAXRETRY, 1);
    if (leggi16("INTERMSGDELAY", "10", m_imp.INTERMSGDELAY) && m_imp.INTERMSGDELAY < 0)
        m_imp.INTERMSGDELAY = 1;
    int riga = Stato().MaxTextLen;
    leggi16("MAXTEXTLEN", "25", riga);
    // The range test also covers the value already in Stato(), kept when the setting does not fit.
    // Outside 10 to 32 the length becomes 25, so 40 gives 25 and not 32.
    Stato().MaxTextLen = riga < kMinRiga || riga > kMaxRiga ? kRigaPredefinita : riga;
    m_imp.MODEL = leggi("MODEL", "FP90");
    Stato().DebugAttivo = m_imp.DEBUG;
    WarnNoRtMode(Stato());
}

void clsEpsonFP::SetCommObj(Comm *port)
{
    // The facade sets no receive threshold for this printer: everything is
    // read by the waits themselves.
    FiscalDriver::SetCommObj(port);
    m_porta.Imposta(port);
}

void clsEpsonFP::Scrivi(const QByteArray &b) { m_porta.Invia(b); }

// False means only "NAK, send again". True ends the caller's loop and does not mean success, since
// a time-out returns it too; the outcome is in StatoScambio: 2 time-out, 3 ACK, 4 NAK, 6 an answer
// with its ETX.
bool clsEpsonFP::WaitRegistratore()
{
    // One window covers the whole call: bytes that arrive do not extend it.
    const protocollo::Finestra finestra(m_imp.TIMOUT);
    for (;;) {
        if (m_porta.InAttesa() > 0) {
            protocollo::BufferLimitato buffer(BufferRicezione, protocollo::kCapRisposta);
            if (!buffer.Aggiungi(m_porta.Ricevi())) {
                // More than any answer holds without ending it: dropped.
                BufferRicezione.clear();
                continue;
            }
            m_traccia.Log(QStringLiteral("ricevuto..."));
            m_traccia.Hex(BufferRicezione);
            const char primo = BufferRicezione.at(0);
            if (primo == ACK) {
                StatoScambio = 3;
                // Only the ACK is taken off. The answer may have come in the same read, and
                // Scambio looks for it in what is left.
                BufferRicezione.remove(0, 1);
                return true;
            }
            if (primo == NAK) {
                StatoScambio = 4;
                BufferRicezione.remove(0, 1);
                Scrivi(QByteArray(1, ACK));
                return false;
            }
            // Without an ETX the partial answer stays in the buffer and the next read is added to
            // it.
            if (BufferRicezione.contains(ETX)) {
                StatoScambio = 6;
                return true;
            }
        }
        if (finestra.Superata()) {
            StatoScambio = 2;
            return true;
        }
        protocollo::PassoCedendo();
    }
}

bool clsEpsonFP::ExtractReply()
{
    const qsizetype inizio = BufferRicezione.indexOf(STX);
    if (inizio < 0)
        return false;
    // The search starts at STX, so an ETX left in front of it is not taken as the end.
    const qsizetype fine = BufferRicezione.indexOf(ETX, inizio);
    if (fine < 0)
        return false;
    // The answer keeps its STX and loses its ETX, so the positions that Risposta and GetSerialNo
    // read are counted from STX.
    BufferRicezione = BufferRicezione.mid(inizio, fine - inizio);
    return true;
}

long clsEpsonFP::InviaComando(const QByteArray &tipo, const QByteArray &codice, const QByteArray &dati)
{
    // The waits let window messages run: a command started meanwhile (a
    // second click) would be sent in the middle of this one's exchange.
    if (m_inCorso) {
        m_traccia.Log(QStringLiteral("Comando rifiutato: un altro comando è in corso"));
        return StatoEcr::Occupato;
    }
    // The destructor clears the flag on every way out, an exception included; otherwise later
    // commands would be refused as busy.
    struct InCorso
    {
        bool &b;
        explicit InCorso(bool &x) : b(x) { b = true; }
        ~InCorso() { b = false; }
    } inCorso(m_inCorso);
    try {
        DelayCs(m_imp.INTERMSGDELAY);
        // The number advances once per command. The frame is built once, so a repeat after a NAK
        // carries the same number.
        NumSequenza = ProssimaSequenza(NumSequenza);
        const QByteArray frame = Frame(NumSequenza, tipo, codice, dati);
        // What an earlier exchange left on the line is not this command's answer.
        for (int i = 0; i < protocollo::kMaxLettureSvuotamento && m_porta.InAttesa() != 0; ++i)
            m_porta.Ricevi();
        BufferRicezione.clear();
        const long r = Scambio(frame);
        // Masks set before the command, as InviaCodiceFiscale does, have to last until the
        // exchange has been traced.
        m_traccia.TogliMaschere();
        return r;
    } catch (const AppError &e) {
        m_traccia.TogliMaschere();
        m_traccia.Sempre(QStringLiteral("InviaComando ERRORE: ") + e.description());
        Stato().MessaggioEcr = QStringLiteral("Errore interno: ") + e.description() + QStringLiteral(". Contattare assistenza");
        return StatoEcr::Fallito;
    }
}

long clsEpsonFP::Scambio(const QByteArray &frame)
{
    // The frame goes again only after a NAK, which says the printer did not
    // take it; after a time-out it never does.
    for (int invio = 0; invio <= m_imp.MAXRETRY; ++invio) {
        StatoScambio = 1;
        m_traccia.Log(QStringLiteral("invio..."));
        m_traccia.Hex(frame);
        Scrivi(frame);
        if (WaitRegistratore())
            break;
    }
    switch (StatoScambio) {
    case 2:
        m_traccia.Log(QStringLiteral("Timeout"));
        return StatoEcr::TimeOut;
    case 3:
        if (BufferRicezione.contains(ETX))
            return Risposta();
        // The printer took the frame but its answer has not come yet. The loop goes round again
        // only after a NAK; a time-out, a second ACK or an answer ends it. Only state 6 leads to
        // Risposta, and a second ACK or repeated NAKs end as the internal state error.
        StatoScambio = 5;
        for (int attesa = 0; attesa <= m_imp.MAXRETRY; ++attesa) {
            if (WaitRegistratore())
                break;
        }
        if (StatoScambio == 2) {
            m_traccia.Log(QStringLiteral("Timeout"));
            return StatoEcr::TimeOut;
        }
        if (StatoScambio == 6)
            return Risposta();
        Stato().MessaggioEcr = QString::fromLatin1(kErroreStato);
        m_traccia.Log(Stato().MessaggioEcr);
        m_traccia.Sempre(QStringLiteral("InviaComando ERRORE: ") + QString::fromLatin1(kErroreStato));
        return StatoEcr::Fallito;
    // An answer that arrives without an ACK in front is accepted as it is.
    case 6:
        return Risposta();
    // State 4 ends here, when the last permitted send was also refused with a NAK.
    default:
        m_traccia.Log(QStringLiteral("status scorretto:") + (StatoScambio >= 0 ? QStringLiteral(" ") : QString())
                      + QString::number(StatoScambio));
        Stato().MessaggioEcr = QStringLiteral("status scorretto");
        return StatoEcr::Fallito;
    }
}

long clsEpsonFP::Risposta()
{
    m_traccia.Log(QStringLiteral("Rx"));
    m_traccia.Hex(BufferRicezione);
    const bool estratta = ExtractReply();
    // The ACK goes out before the answer is judged, so it is sent for an unreadable answer too.
    Scrivi(QByteArray(1, ACK));
    if (!estratta) {
        BufferRicezione.clear();
        return StatoEcr::RispostaErrata;
    }
    // On success BufferRicezione still holds the answer, which is how GetSerialNo gets at its data
    // after InviaComando returns.
    if (protocollo::Campo(BufferRicezione, 5, 3) != "ERR")
        return StatoEcr::Fatto;
    const QByteArray codice = protocollo::Campo(BufferRicezione, 8, 2);
    for (const VoceErrore &v : kErrori) {
        if (codice != v.codici[0] && (!v.codici[1] || codice != v.codici[1]))
            continue;
        Stato().MessaggioEcr = QString::fromLatin1(v.testo);
        if (v.traccia)
            m_traccia.Log(Stato().MessaggioEcr);
        return v.stato;
    }
    // Positions 10 and 11 only when the answer holds them.
    Stato().MessaggioEcr = QStringLiteral("Errore ") + FromAnsi(protocollo::Campo(BufferRicezione, 10, 2));
    m_traccia.Log(Stato().MessaggioEcr);
    m_traccia.Hex(BufferRicezione);
    m_traccia.Log(QStringLiteral("===="));
    return StatoEcr::Fallito;
}

long clsEpsonFP::ShowOnDisplay(const QString &M1, const QString &M2)
{
    // A display that is switched off counts as done, so callers need no test of their own.
    if (!m_imp.DISPLAYON)
        return StatoEcr::Fatto;
    const auto riga = [](const QString &m) {
        return Campo(protocollo::TestoSicuro(m, 0, kLarghezzaDisplay, kDelimitatori), kLarghezzaDisplay);
    };
    // Both lines are exactly 20 bytes, which keeps the data at 3 + 20 + 20 + 2 = 45 bytes. This is
    // a full command: it takes a sequence number and replaces BufferRicezione.
    return InviaComando("1", "062", "012" + riga(M1) + riga(M2) + "01");
}
