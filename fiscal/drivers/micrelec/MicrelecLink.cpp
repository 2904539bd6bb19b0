// The Micrelec Edipos link: settings, the exchange of one packet, the status
// wait, the serial number and the RT state.
#include "fiscal/drivers/micrelec/MicrelecFrame.h"
#include "fiscal/drivers/micrelec/clsMicrelec_Edipos_2_0.h"

#include "fiscal/modDebug.h"
#include "fiscal/modFiskora.h"
#include "fiscal/protocol/Attese.h"
#include "fiscal/protocol/Testi.h"
#include "fiscal/protocol/Trasporto.h"
#include "platform/Ansi.h"
#include "platform/AppError.h"
#include "platform/MsgBox.h"

#include <cmath>

using namespace micrelec;

QUINDARO_REGISTRA_DRIVER(26, clsMicrelec_Edipos_2_0)

namespace {

constexpr double kAttesaSecondi = 10;
constexpr int kPausaOccupato = 100;   // hundredths
// Millisecond turns at the start of a wait: an answer of a hundred bytes
// takes about that many milliseconds at 9600 baud.
constexpr int kTurniBrevi = 150;
// The same text m_matricola starts with, so a number that could not be read looks like one not
// read yet.
const char kNessunaMatricola[] = "-----------";

const char kTestoRispostaPersa[] =
    "Nessuna risposta del registratore di cassa al comando inviato: verificare sulla stampa se è stato eseguito "
    "prima di ripeterlo.";

// The packets that only read the printer's state: the only ones sent again
// when their answer is lost. Every other packet prints or changes something.
bool soloLettura(const QByteArray &pacchetto)
{
    // The comparison is on the bare packet, before STX and checksum are added. A "d/" packet
    // counts as a reading one only with at most three characters after the separator.
    return pacchetto == "a/" || pacchetto == "?/" || pacchetto == "e/" || pacchetto == ",/10"
           || (pacchetto.startsWith("d/") && pacchetto.size() <= 5);
}

int numero16(const QString &sezione, const char *chiave, const char *predefinito)
{
    // The default text goes through the same conversion and range check as a configured value, and
    // rounding comes first: 32767.4 is accepted as 32767.
    const double v = std::nearbyint(ValEcr(ReadFiskoraIni(QLatin1String(chiave), QLatin1String(predefinito), sezione)));
    if (!(v >= -32768 && v <= 32767))
        throw AppError(Errori::kOverflow);
    return int(v);
}

// Reads what waits on the line until nothing is left, a bounded number of times.
void svuota(protocollo::TrasportoSeriale &porta)
{
    // The bound keeps a device that never stops sending from holding the program here.
    for (int i = 0; i < protocollo::kMaxLettureSvuotamento && porta.InAttesa() != 0; ++i)
        porta.Ricevi();
}

// One turn of a wait for the printer: short turns while its answer is due,
// whole steps once it is late.
void passo(int &turni, bool cedendo)
{
    // The counter belongs to the caller and grows by one a turn: values 0 to 149 take the short
    // step, later ones the whole step.
    if (turni++ < kTurniBrevi)
        protocollo::PassoBreve(cedendo);
    else if (cedendo)
        protocollo::PassoCedendo();
    else
        protocollo::PassoSenzaCedere();
}

// Waits up to the end of the 10 s from `inizio` for characters and appends
// the first that arrive.
void attendiPrimi(protocollo::TrasportoSeriale &porta, QByteArray &buffer, double inizio, bool cedendo)
{
    for (int turni = 0;;) {
        // The line is looked at before the clock, so characters that arrive at the last moment are
        // still taken.
        if (porta.InAttesa() != 0) {
            protocollo::BufferLimitato(buffer, protocollo::kCapRisposta).Aggiungi(porta.Ricevi());
            return;
        }
        // On timeout the buffer is left as it was; the callers pass it empty and recognise the
        // timeout by that.
        if (TimedOut(inizio, kAttesaSecondi))
            return;
        passo(turni, cedendo);
    }
}

QString stampabile(const QByteArray &b) { return FromAnsi(b); }

} // namespace

clsMicrelec_Edipos_2_0::clsMicrelec_Edipos_2_0(EcrState &stato) : FiscalDriver(stato), m_traccia(stato)
{
    const QString s = SezioneModello(kModello);
    // At least 1, so even a zero or negative setting leaves scambio two counted attempts, because
    // its loop includes the limit.
    m_imp.MAXRETRY = std::max(1, numero16(s, "MAXRETRY", "3"));
    m_imp.CLEAN_CHARS_LEVEL = numero16(s, "CLEAN_CHARS_LEVEL", "2");
    m_imp.MAXTEXTLEN = numero16(s, "MAXTEXTLEN", "20");
    m_imp.DEBUG = ReadFiskoraIni(QStringLiteral("DEBUG"), QStringLiteral("0"), s) == QLatin1String("1");
    m_imp.DELAY_ON_BUSY = numero16(s, "DELAY_ON_BUSY", "5");
    m_imp.ABBINATOTNOMINALI = ReadFiskoraIni(QStringLiteral("ABBINATOTNOMINALI"), QString(), s);
    m_imp.ABBINATOTNOMINALIXML7 = ReadFiskoraIni(QStringLiteral("ABBINATOTNOMINALIXML7"), QString(), s);
    // The shared state gets its own copy of these two settings, beside the ones kept in m_imp.
    Stato().MaxTextLen = m_imp.MAXTEXTLEN;
    Stato().DebugAttivo = m_imp.DEBUG;
    TabIva[0].codice = QStringLiteral("-1");
}

clsMicrelec_Edipos_2_0::~clsMicrelec_Edipos_2_0() = default;

std::optional<QString> clsMicrelec_Edipos_2_0::campo(int indice) const
{
    // No data fields and an index past the end give the same empty result, so callers need a
    // single test.
    if (!Risposta || indice < 0 || indice >= Risposta->size())
        return std::nullopt;
    return Risposta->at(indice);
}

// Prepares the line and hands the frame to scambio. Standard exceptions from either step are
// turned into a status and a message in Stato(), so callers judge the outcome by the return value
// and the flags.
long clsMicrelec_Edipos_2_0::SendComando(const QString &pacchetto)
{
    // The waits below let window messages run: a command started meanwhile
    // (a second click) must not cut into this exchange.
    if (m_inCorso) {
        m_traccia.Log(QStringLiteral("Comando rifiutato: un altro comando è in corso"));
        return StatoEcr::Occupato;
    }
    m_inCorso = true;
    // Nothing was sent yet: a failure here is no success.
    long stato = StatoEcr::Fallito;
    try {
        m_traccia.Log(QStringLiteral("Inizio invio comando"));
        m_traccia.Log(QStringLiteral("Pacchetto di comando:") + pacchetto);
        // The previous answer is wiped before anything is sent; otherwise a command that gets no
        // answer would leave its caller reading the old flags and fields. A command refused above
        // leaves them untouched, since they belong to the exchange still running.
        FlagBusy = FlagCarta = FlagErrore = FlagFiscale = false;
        StatoDevice = StatoFiscale = 0;
        Risposta.reset();
        const QByteArray grezzo = ToAnsi(pacchetto);
        const QByteArray frame = Frame(grezzo);
        protocollo::TrasportoSeriale porta(CommObj());
        m_traccia.Log(QStringLiteral("Pulizia ser. ECR"));
        porta.Invia(QByteArray(1, CAN));
        stato = StatoEcr::TimeOut;
        m_traccia.Log(QStringLiteral("Pulizia seriale pgm"));
        // Leftover characters must go before ENQ is sent, or scambio would take them for the reply
        // to it.
        svuota(porta);
        stato = scambio(porta, frame, soloLettura(grezzo));
    } catch (const std::exception &e) {
        // The status stays the one last set (60 or 30 once CAN went out).
        const AppError *ae = dynamic_cast<const AppError *>(&e);
        const QString descrizione = ae ? ae->description() : QString::fromUtf8(e.what());
        MsgBoxW(QStringLiteral("errore in SendComando"), MsgBoxStyle::kOk, QString());
        m_traccia.Log(QStringLiteral("Errore in sendComando"));
        DebugErrore(Stato(), descrizione);
        Stato().MessaggioEcr = descrizione;
        // A value of 0 or more means scambio had started, and its last status counts. A status
        // field that overflows in Decodifica on the first turn, for instance, ends as TimeOut, the
        // value set on entry.
        if (m_ultimoStato >= 0)
            stato = m_ultimoStato;
    }
    // Back to -1, so that a later command failing before scambio does not inherit this status.
    // These steps follow both success and a caught exception; with m_inCorso left set, each later
    // command would be refused as busy.
    m_ultimoStato = -1;
    m_traccia.TogliMaschere();
    m_inCorso = false;
    return stato;
}

// Hands back the status it was given, so scambio can return it directly. The message is stored in
// Stato() in silent mode too; only the box is left out.
long clsMicrelec_Edipos_2_0::rispostaPersa(long stato)
{
    m_traccia.Sempre(QStringLiteral("Risposta persa: il comando non viene ripetuto"));
    Stato().MessaggioEcr = QString::fromUtf8(kTestoRispostaPersa);
    if (!f_silent)
        MsgBoxW(QString::fromUtf8(kTestoRispostaPersa), MsgBoxStyle::kOk + MsgBoxStyle::kExclamation, QString());
    return stato;
}

// Each turn runs the whole sequence from ENQ, and a continue starts it again. Failed turns are
// counted in tentativo, busy answers separately in occupato.
long clsMicrelec_Edipos_2_0::scambio(protocollo::TrasportoSeriale &porta, const QByteArray &frame, bool ripetibile)
{
    // A reference to the member, so that each status set below is still there for SendComando when
    // an exception leaves this function.
    long &stato = m_ultimoStato;
    stato = StatoEcr::TimeOut;
    int occupato = 0;
    // The loop header does not count; each failing path does so itself. With MAXRETRY at 3,
    // tentativo runs from 0 to 3, which allows four failed turns, and a busy answer uses none of
    // them.
    for (int tentativo = 0; tentativo <= m_imp.MAXRETRY;) {
        QByteArray buffer;
        m_traccia.Log(QStringLiteral("Invio ENQ"));
        porta.Invia(QByteArray(1, ENQ));
        attendiPrimi(porta, buffer, SecondiDaMezzanotte(), true);
        if (buffer.isEmpty()) {
            m_traccia.Log(QStringLiteral("Timeout"));
            stato = StatoEcr::TimeOut;
            ++tentativo;
            continue;
        }
        // The frame has not gone out in this turn yet, so starting again cannot repeat a command.
        // The status keeps its earlier value.
        if (buffer.at(0) == NAK) {
            m_traccia.Log(QStringLiteral("Ricevuto NAK"));
            ++tentativo;
            continue;
        }
        if (buffer.at(0) != ACK) {
            ++tentativo;
            continue;
        }
        m_traccia.Log(QStringLiteral("Ricevuto ACK"));
        buffer.clear();
        m_traccia.Log(QStringLiteral("Invio pacchetto"));
        m_traccia.Hex(frame);
        porta.Invia(frame);
        // Taken once after sending and used for both waits below, so the first characters and the
        // rest of the answer share one limit of 10 s.
        const double inviato = SecondiDaMezzanotte();

        // The first characters after the frame are waited for without
        // letting window messages run.
        attendiPrimi(porta, buffer, inviato, false);
        if (!buffer.isEmpty())
            m_traccia.Log(QStringLiteral("Attesa ack - Ricevuto ") + stampabile(m_traccia.Mascherato(buffer)));

        // ACK and the complete answer may arrive in one read, in which case the second wait is
        // skipped. A leading NAK enters the block even if an ETX follows it.
        if (!buffer.contains(ETX) || buffer.at(0) == NAK) {
            m_traccia.Log(QStringLiteral("no ETX, cerco ACK"));
            if (buffer.isEmpty()) {
                m_traccia.Log(QStringLiteral("Timeout"));
                stato = StatoEcr::TimeOut;
                // The printer may have carried out the packet although nothing came back, so only
                // a reading packet may go round again.
                if (!ripetibile)
                    return rispostaPersa(stato);
                ++tentativo;
                continue;
            }
            // A NAK refuses the frame, unlike silence, so packets that print are sent again here
            // too.
            if (buffer.at(0) == NAK) {
                buffer.clear();
                m_traccia.Log(QStringLiteral("Ricevuto NAK"));
                ++tentativo;
                continue;
            }
            if (buffer.at(0) != ACK) {
                m_traccia.Log(QStringLiteral("ricevuto carattere non previsto"));
                m_traccia.Hex(buffer);
                stato = StatoEcr::Fallito;
                return stato;
            }
            m_traccia.Log(QStringLiteral("ACK 2: ") + stampabile(m_traccia.Mascherato(buffer)));
            m_traccia.Log(QStringLiteral("In WaitReply"));
            // It appends into buffer itself, which is why the test for ETX below looks there.
            protocollo::BufferLimitato limitato(buffer, protocollo::kCapRisposta);
            bool scaduto = false;
            for (int turni = 0;;) {
                if (TimedOut(inviato, kAttesaSecondi)) {
                    scaduto = true;
                    break;
                }
                if (porta.InAttesa() != 0) {
                    const QByteArray letti = porta.Ricevi();
                    m_traccia.Log(QStringLiteral("Ricevuto: ") + stampabile(m_traccia.Mascherato(letti)));
                    limitato.Aggiungi(letti);
                    // Overflow also ends the wait; if no ETX got in, EstraiRisposta finds no frame
                    // and the answer is treated as RispostaErrata.
                    if (buffer.contains(ETX) || limitato.Traboccato())
                        break;
                }
                passo(turni, true);
            }
            if (scaduto) {
                m_traccia.Log(QStringLiteral("Timeout"));
                stato = StatoEcr::TimeOut;
                if (!ripetibile)
                    return rispostaPersa(stato);
                ++tentativo;
                continue;
            }
        }

        const QByteArray risposta = EstraiRisposta(buffer);
        m_traccia.Log(QStringLiteral("Invia ACK"));
        // The ACK goes out before the answer is examined, so the printer gets one for an
        // unreadable answer as well.
        porta.Invia(QByteArray(1, ACK));
        m_traccia.Log(QStringLiteral("Status: ") + stampabile(m_traccia.Mascherato(risposta)));
        m_traccia.Hex(risposta);
        if (risposta.isEmpty()) {
            // Cut or garbled: what the printer did with the frame is unknown.
            m_traccia.Log(QStringLiteral("Risposta non valida"));
            stato = StatoEcr::RispostaErrata;
            if (!ripetibile)
                return rispostaPersa(stato);
            ++tentativo;
            continue;
        }

        const micrelec::Risposta r = Decodifica(risposta);
        if (r.occupato) {
            // What is left on the line is dropped so that the next ENQ gets a fresh reply. A busy
            // answer leads to a new turn for any packet, including those that print.
            svuota(porta);
            // The first 30 busy answers each cost a pause of one second; the 31st ends the
            // exchange.
            if (++occupato > kMaxRisposteOccupato) {
                m_traccia.Log(QStringLiteral("Registratore sempre occupato"));
                Stato().MessaggioEcr = QStringLiteral("Registratore di cassa occupato");
                stato = StatoEcr::Occupato;
                return stato;
            }
            protocollo::Pausa(kPausaOccupato);
            m_traccia.Log(QStringLiteral("Retry su BUSY"));
            continue;
        }

        m_traccia.Log(QStringLiteral("Error: ") + QString::number(r.errore));
        m_traccia.Log(QStringLiteral("DeviceStatus: ") + QString::number(r.device));
        m_traccia.Log(QStringLiteral("FiscalStatus: ") + QString::number(r.fiscale));
        // The busy codes "1A" and "0E" have already been handled, so a code other than 0 here is a
        // different error.
        FlagErrore = r.errore != 0;
        StatoDevice = r.device;
        StatoFiscale = r.fiscale;
        if (r.campi) {
            m_traccia.Log(QStringLiteral("LEN: ") + QString::number(risposta.size()));
            Risposta = r.campi;
        }
        m_traccia.Log(QStringLiteral("Busy?: ") + ((StatoDevice & 1) ? QLatin1Char('1') : QLatin1Char('0')));
        m_traccia.Log(QStringLiteral("Fiscal?: ") + ((StatoFiscale & 4) ? QLatin1Char('1') : QLatin1Char('0')));
        // Bits 0 and 2 of the device status and bit 2 of the fiscal status are used: a device
        // status of 5 (4 + 1) sets both FlagBusy and FlagCarta.
        FlagBusy = (StatoDevice & 1) != 0;
        FlagFiscale = (StatoFiscale & 4) != 0;
        FlagCarta = (StatoDevice & 4) != 0;
        // The answer is already complete, so the busy bit costs only a pause and the packet is not
        // sent again because of it.
        if (FlagBusy) {
            protocollo::Pausa(kPausaOccupato);
            FlagBusy = false;
        }
        // In silent mode nobody can be asked, so the turn is repeated and NonPronta remains if the
        // paper flag persists. Otherwise the user is told and the exchange ends as Fatto with
        // FlagCarta still set, which WaitNotBusy looks at.
        if (FlagCarta) {
            if (f_silent) {
                stato = StatoEcr::NonPronta;
                ++tentativo;
                continue;
            }
            MsgBoxW(QStringLiteral("Verificare carta"), MsgBoxStyle::kOk, QString());
            stato = StatoEcr::Fatto;
            return stato;
        }
        if (FlagErrore) {
            m_traccia.Log(QStringLiteral("In ERROR"));
            // The setting is in hundredths, so the default of 5 waits 50 ms. The status is not
            // changed on this path; FlagErrore is what tells callers about the error.
            protocollo::Pausa(m_imp.DELAY_ON_BUSY);
            ++tentativo;
            continue;
        }
        stato = StatoEcr::Fatto;
        return stato;
    }
    // Reached when the counted turns are used up; the result is the last status a turn set, or
    // TimeOut from the entry.
    return stato;
}

bool clsMicrelec_Edipos_2_0::WaitNotBusy()
{
    // Inside another exchange nothing can be asked: the printer counts as busy.
    if (m_inCorso)
        return true;
    const double inizio = SecondiDaMezzanotte();
    bool occupato = false;
    for (;;) {
        // The limit is checked only between commands, so an exchange already under way can carry
        // the wait past 10 s.
        if (TimedOut(inizio, kAttesaSecondi))
            break;
        SendComando(QStringLiteral("a/"));
        occupato = FlagCarta || FlagErrore || FlagBusy;
        if (!occupato)
            break;
    }
    return occupato;
}

QString clsMicrelec_Edipos_2_0::GetSerialNo()
{
    SendComando(QStringLiteral("a/"));
    if (FlagErrore)
        return QString();
    const std::optional<QString> f0 = campo(0), f2 = campo(2);
    if (!f0 || !f2)
        return QString();
    // The letter M and field 2 go in after the first two characters of field 0: "12345678" with
    // "9" gives "12M9345678".
    return f0->left(2) + QLatin1Char('M') + *f2 + f0->mid(2);
}

long clsMicrelec_Edipos_2_0::leggiModoRT(bool &rt)
{
    const long r = SendComando(QStringLiteral(",/10"));
    if (r != StatoEcr::Fatto)
        return r;
    const std::optional<QString> f0 = campo(0);
    if (!f0)
        return StatoEcr::RispostaErrata;
    // This must be settled before GetSerialNo, whose own command replaces the stored answer.
    rt = *f0 == QLatin1String("1");
    const QString matricola = GetSerialNo();
    // A serial number that cannot be read does not fail the call: the dashes are stored and the RT
    // state still counts as read.
    m_matricola = matricola.isEmpty() ? QString::fromLatin1(kNessunaMatricola) : matricola;
    return StatoEcr::Fatto;
}

bool clsMicrelec_Edipos_2_0::IsRT()
{
    bool rt = false;
    // False covers both a printer that is not in RT mode and a failed exchange; callers that must
    // tell them apart need leggiModoRT. A successful call also refreshes m_matricola.
    return leggiModoRT(rt) == StatoEcr::Fatto && rt;
}
