// The SFERA driver: its log, the exchange of one frame with its attempts,
// the receive handler, and the members that type the receipt, payment,
// closing and text frames.
#include "fiscal/drivers/sfera/SFERA.h"

#include "fiscal/drivers/sfera/SferaFrame.h"
#include "fiscal/modFiskora.h"
#include "fiscal/protocol/Attese.h"
#include "fiscal/protocol/Testi.h"
#include "fiscal/protocol/Traccia.h"
#include "platform/Ansi.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/Comm.h"
#include "platform/MsgBox.h"
#include "shell/clsLogFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

// Turns the cashier's operations into key-code and text frames for the register and keeps a log of
// the traffic. The typing members check and encode their values, then hand the bytes to SendFrame,
// which writes them and waits. During that wait the port's event runs mvarCommObj_OnComm, and
// esamina leaves the outcome in m_segnale, ReplyDone, NumRetry and RxRest; esito then turns the
// signal into the status returned. A receipt goes in order: InviaAperturaScontrino, which only
// sets FirstLine, then the item lines, then InviaTotale. A port must be set through SetCommObj
// before anything can be sent.
QUINDARO_REGISTRA_DRIVER(8, SFERA)

using namespace sfera;

namespace {

// Attempts are counted down in NumRetry by both SendFrame and esamina. A NAK or ESC costs two, one
// in each place, so 3 goes to 1 and then to -1: such a frame is sent twice, not three times.
constexpr int kTentativi = 3;
constexpr int kAttesaRispostaSecondi = 5;
constexpr int kPausaChiusura = 1;   // seconds the daily closing is given
constexpr int kPausaRapporto = 2;   // seconds the report is given
constexpr long kMaxLog = 10000;
// Millisecond turns at the start of a wait: a frame and its ACK take a few
// tens of milliseconds at 9600 baud.
constexpr int kTurniBrevi = 100;
// 255 - 74 = 181, the highest department whose key still fits in one byte.
constexpr int kRepartoMassimo = 255 - Tasto::BaseReparto;
constexpr int kLarghezzaRiquadro = 20;

const char kCodaRiga[] = "0000000000000001A";
const char kTestoRispostaPersa[] =
    "Nessuna risposta del registratore di cassa al comando inviato: verificare sulla stampa se è stato eseguito "
    "prima di ripeterlo.";

// Whole key sequences with their lengths given explicitly; a changed sequence needs its count
// changed too, or bytes are cut off or read past the literal.
const QByteArray kCassetto(1, Tasto::Cassetto);
const QByteArray kChiusura("\x03\x0E\x1D\x1A\x1A\x01\x0E", 7);
const QByteArray kGiornale("\x02\x0E\x1D\x1D\x1D\x1D\x1D\x1A\x01\x0E", 10);
const QByteArray kRapporto("\x02\x0E\x1D\x1D\x1A\x01\x0E", 7);

// Rounds first, then drops trailing zeros through Numero: 3.50 at two decimals is typed as 3, the
// decimal-point key, 5. The sign is lost in EncodeDigits, so callers pass the magnitude and choose
// the key that carries the direction.
QByteArray cifre(Currency v, int decimali) { return EncodeDigits(Numero(RoundCurrency(v, decimali))); }
QByteArray cifre(float v, int decimali) { return cifre(Currency::fromDouble(double(v)), decimali); }

} // namespace

// The log holds what the customers bought: the user's own, readable by nobody else.
QString SFERA::PercorsoLog() { return QDir(AppPaths::userStateFolder()).filePath(QStringLiteral("SFERA.LOG")); }

// The log needs its file name and must be active before the first Log call below, so the order of
// these steps matters.
SFERA::SFERA(EcrState &stato) : FiscalDriver(stato), SferaLog(std::make_unique<clsLogFile>()), m_traccia(stato)
{
    const QString percorso = protocollo::LogPrivato(QStringLiteral("SFERA.LOG"));
    SferaLog->setFileName(percorso);
    SferaLog->setMaxLogLength(kMaxLog);
    SferaLog->setPrintTimeStamp(true);
    SferaLog->setActive(true);
    Log(QStringLiteral("ATTIVAZIONE FISKORA"), true);
    WarnNoRtMode(Stato());
}

SFERA::~SFERA()
{
    // The connection's context object is the port, not this driver, so Qt would not drop it when
    // the driver dies; a port that outlives the driver would then call into a destroyed object.
    QObject::disconnect(m_ricezione);
    Log(QStringLiteral("CHIUSURA FISKORA"));
}

// The old connection goes first, so that a replaced port no longer feeds the handler and setting
// the same port twice does not make it run twice for one event. A null port just leaves the driver
// without a connection.
void SFERA::SetCommObj(Comm *port)
{
    QObject::disconnect(m_ricezione);
    FiscalDriver::SetCommObj(port);
    m_porta.Imposta(port);
    if (port)
        m_ricezione = QObject::connect(port, &Comm::OnComm, port, [this] { mvarCommObj_OnComm(); });
}

void SFERA::Log(const QString &riga, bool separatore)
{
    SferaLog->WriteLine(m_traccia.Mascherato(riga), separatore, false);
}

// The masking works on the raw bytes, before they are split. In the dump a code is spread over hex
// columns and ten-byte lines, where the masking in Log could not find it as one piece.
void SFERA::Dump(const QByteArray &bytes)
{
    for (const QString &r : DumpFrame(m_traccia.Mascherato(bytes)))
        Log(r);
}

void SFERA::evento(int numero, const QString &testo)
{
    if (Evento)
        Evento(numero, testo);
}

// --- The exchange -----------------------------------------------------------------

long SFERA::SendFrame(const QByteArray &comando, const QByteArray &dati, int pausa, bool ripetibile)
{
    // The waits let window messages run: a second member meanwhile would
    // take this frame's answer for its own.
    if (m_inCorso) {
        Log(QStringLiteral("Comando rifiutato: un altro comando è in corso"));
        return StatoEcr::Occupato;
    }
    const QByteArray frame = BuildFrame(comando, dati);
    if (frame.isEmpty()) {
        Log(QStringLiteral("Comando troppo lungo: non inviato"));
        Stato().MessaggioEcr = QStringLiteral("Valore fuori intervallo");
        return StatoEcr::FuoriIntervallo;
    }
    // Set before the first write and cleared after the last attempt; a return added in between
    // would leave the driver answering Occupato for good.
    m_inCorso = true;
    ReplyDone = false;
    NumRetry = kTentativi;
    long stato = StatoEcr::Fatto;
    do {
        Log(QStringLiteral("invio riga NumRetry = ") + (NumRetry < 0 ? QString() : QStringLiteral(" "))
            + QString::number(NumRetry));
        Dump(frame);
        // Cleared before the write, so that esito judges this attempt and not the signal of the
        // one before. RxRest is emptied for the same reason: a refused request must not yield an
        // old serial number.
        m_segnale = Segnale::Nessuno;
        if (comando == "|")
            RxRest.clear();
        bool scritto = true;
        try {
            m_porta.Invia(frame);
            m_porta.Porta()->setRTSEnable(true);
        } catch (const AppError &e) {
            // A failed write leaves NumRetry to the decrement at the end of the loop, so the frame
            // gets up to three tries, even one that is not `ripetibile`.
            scritto = false;
            evento(2, QStringLiteral("Errore nella trasmissione del comando"));
            Log(QStringLiteral("ERRORE HW:") + e.description());
            Stato().MessaggioEcr = QStringLiteral("Errore nella trasmissione del comando");
            stato = StatoEcr::NessunaRisposta;
        }
        // After a pause, silence counts as success, since esito answers Fatto for Nessuno. Without
        // a pause, silence is a lost answer, and only a `ripetibile` frame goes again.
        if (!scritto) {
            // Nothing went out: the frame may go again.
        } else if (pausa != 0) {
            DelayCs(pausa * 100.0);
            Log(QStringLiteral("Ciclo di attesa"));
            stato = esito();
            // The register prints meanwhile and its ACK may come late: the
            // frame goes again only when the register asked for it.
            if (m_segnale != Segnale::Nak && m_segnale != Segnale::Esc)
                NumRetry = 0;
        } else if (WaitReply(comando == "|")) {
            Log(QStringLiteral("Scontrino inviato"));
            if (comando == "|")
                SerialNo = FromAnsi(RxRest.left(10));
            stato = esito();
        } else {
            Log(QStringLiteral("Errore di connessione?"));
            stato = StatoEcr::NessunaRisposta;
            // This applies to silence alone. After a NAK or ESC, WaitReply has returned true and
            // the frame may be sent again whatever `ripetibile` says, because the register has
            // answered that it did not take it.
            if (!ripetibile) {
                // The register may have taken the frame: typing it again could
                // sell or pay twice.
                Log(QStringLiteral("Risposta persa: il comando non viene ripetuto"));
                Stato().MessaggioEcr = QString::fromUtf8(kTestoRispostaPersa);
                if (!f_silent)
                    MsgBoxW(QString::fromUtf8(kTestoRispostaPersa), MsgBoxStyle::kOk + MsgBoxStyle::kExclamation,
                            QString());
                NumRetry = 0;
            }
        }
        // An ACK has already put NumRetry at 0, so this makes it -1; the loop therefore tests for
        // greater than 0 and not for different from 0.
        --NumRetry;
    } while (NumRetry > 0);
    m_inCorso = false;
    return stato;
}

// Also leaves the message for the operator in MessaggioEcr. Ack, Risposta and Nessuno all fall in
// the default, so a caller that must tell silence from success has to check WaitReply first.
long SFERA::esito()
{
    switch (m_segnale) {
    case Segnale::Nak:
        Stato().MessaggioEcr = QStringLiteral("Ricevuto da ECR NAK");
        return StatoEcr::RispostaErrata;
    case Segnale::Esc:
        Stato().MessaggioEcr = QStringLiteral("Registratore di cassa occupato");
        return StatoEcr::Occupato;
    case Segnale::Bel:
        Stato().MessaggioEcr = QStringLiteral("Ricevuto da ECR ERRORE");
        return StatoEcr::FrameRifiutato;
    default:
        return StatoEcr::Fatto;
    }
}

// Returns true as soon as the receive handler has reported an end, false once the time window has
// passed. For a request an ACK alone is not enough, but a NAK, ESC or BEL still ends the wait at
// once, as no answer frame has to follow them.
bool SFERA::WaitReply(bool attendiRisposta)
{
    ReplyDone = false;
    const protocollo::Finestra finestra(kAttesaRispostaSecondi);
    // The serial number comes in the frame after the ACK.
    const auto arrivata = [&] { return ReplyDone && !(attendiRisposta && m_segnale == Segnale::Ack); };
    for (int turno = 0;; ++turno) {
        if (arrivata())
            return true;
        // The first 100 turns are short steps, so a normal ACK is noticed quickly; after that the
        // wait yields instead, to spare the processor for the rest of the five seconds.
        if (turno < kTurniBrevi)
            protocollo::PassoBreve(true);
        else
            protocollo::PassoCedendo();
        // Tested again before the time limit: an answer read during the last step counts, even if
        // that step ran past the window.
        if (arrivata())
            return true;
        if (finestra.Superata()) {
            evento(1, QStringLiteral("Timeout attendendo risposta"));
            Log(QStringLiteral("TimeOut"));
            return false;
        }
    }
}

// --- Receive handler --------------------------------------------------------------

void SFERA::mvarCommObj_OnComm()
{
    Comm *porta = m_porta.Porta();
    if (!porta || !porta->PortOpen())
        return;
    // The pause after an ESC lets events run: an event meanwhile is read by
    // the pass that is running, once its pause is over.
    if (m_inRicezione) {
        m_ricezioneRichiesta = true;
        return;
    }
    // While this is set, later events only raise m_ricezioneRichiesta. It has to be cleared on
    // every way out, otherwise nothing would be read any more; that is why a failed read is caught
    // below and goes on with an empty buffer.
    m_inRicezione = true;
    int letture = 0;
    do {
        m_ricezioneRichiesta = false;
        QByteArray t;
        try {
            t = m_porta.Ricevi();
        } catch (const AppError &) {
        }
        Log(QStringLiteral("Ricevuto:"));
        Dump(t);
        if (porta->CommEvent() != CommEventCode::kReceive) {
            // Any other event of the port ends the wait.
            ReplyDone = true;
            // In a do-while this jumps to the condition, so a read requested meanwhile is still
            // made. The bytes just read have been logged but are not examined.
            continue;
        }
        // The cap on the repeats keeps a port that raises events without end from holding the
        // program in this loop.
        esamina(t);
    } while (m_ricezioneRichiesta && ++letture < protocollo::kMaxLettureSvuotamento);
    m_inRicezione = false;
}

// A failed write is swallowed here: an exception would leave mvarCommObj_OnComm with m_inRicezione
// still set.
void SFERA::scriviAck()
{
    try {
        m_porta.Invia(QByteArray(1, ACK));
    } catch (const AppError &) {
    }
}

// Takes one read apart byte by byte. A frame may be split over several reads, so the position
// inside it is kept in members: m_inRisposta and m_corpoRisposta for the body, m_controlloDovuto
// for a check byte still to come.
void SFERA::esamina(QByteArray t)
{
    if (m_controlloDovuto && !t.isEmpty()) {
        // The check byte of the answer frame whose ETX ended the last read.
        t.remove(0, 1);
        // The check byte can have any value, 0x06 included; left in place it could be taken for an
        // ACK.
        m_controlloDovuto = false;
    }
    while (!t.isEmpty()) {
        const char primo = t.at(0);
        // A signal ends the wait only as the last byte of the read. With ACK and STX in one read,
        // ReplyDone stays false and the answer frame decides.
        const bool ultimo = t.size() == 1;
        switch (primo) {
        case ACK:
            ReplyDone = ReplyDone || ultimo;
            t.remove(0, 1);
            NumRetry = 0;
            // BEL outranks the other signals: once seen it stays for the attempt, so an ACK, NAK
            // or ESC arriving with it cannot hide the error.
            if (m_segnale != Segnale::Bel)
                m_segnale = Segnale::Ack;
            break;
        case NAK:
            ReplyDone = ReplyDone || ultimo;
            t.remove(0, 1);
            evento(0, QStringLiteral("Ricevuto da ECR NAK"));
            --NumRetry;
            if (m_segnale != Segnale::Bel)
                m_segnale = Segnale::Nak;
            break;
        case BEL:
            ReplyDone = ReplyDone || ultimo;
            evento(0, QStringLiteral("Ricevuto da ECR ERRORE"));
            scriviAck();
            t.remove(0, 1);
            m_segnale = Segnale::Bel;
            break;
        case ESC:
            ReplyDone = ReplyDone || ultimo;
            t.remove(0, 1);
            if (m_segnale != Segnale::Bel)
                m_segnale = Segnale::Esc;
            // 100 hundredths, one second, for the busy register. SendFrame's wait is suspended
            // beneath this handler, so the frame cannot go again before the pause is over.
            DelayCs(100);
            --NumRetry;
            break;
        case ETX:
            scriviAck();
            if (m_inRisposta) {
                // STX, the length byte, the command repeated, the text.
                QByteArray testo = m_corpoRisposta;
                // Removed only when it agrees with what was received: "|" and ten characters make
                // 11, so the byte must be 11 + 35 = 46. One that does not agree stays in the text,
                // and the "|" after it stays as well.
                if (!testo.isEmpty() && static_cast<unsigned char>(testo.at(0)) == testo.size() - 1 + kScartoLunghezza)
                    testo.remove(0, 1);
                if (testo.startsWith('|'))
                    testo.remove(0, 1);
                RxRest = testo;
                m_inRisposta = false;
            }
            // A NAK, ESC or BEL seen earlier in the attempt is kept; only silence or an ACK is
            // upgraded to a full answer.
            if (m_segnale == Segnale::Nessuno || m_segnale == Segnale::Ack)
                m_segnale = Segnale::Risposta;
            // ETX and its check byte are two bytes. With more behind them the scan goes on; with
            // exactly two the read is finished; with ETX alone the check byte is still due and is
            // dropped from the next read.
            if (t.size() > 2) {
                t.remove(0, 2);
            } else {
                m_controlloDovuto = t.size() == 1;
                ReplyDone = true;
                t.clear();
            }
            break;
        case STX:
            m_inRisposta = true;
            m_corpoRisposta.clear();
            t.remove(0, 1);
            break;
        default:
            // Bytes outside a frame are ignored, and a body stops growing at the cap, so noise
            // after a stray STX cannot fill the memory.
            if (m_inRisposta && m_corpoRisposta.size() < protocollo::kCapRisposta)
                m_corpoRisposta.append(primo);
            t.remove(0, 1);
            break;
        }
    }
}

// --- Members that send nothing ------------------------------------------------------

long SFERA::AnnullaDocumento(const QDateTime &, int, int, Currency, const QString &, const QString &)
{
    return StatoEcr::NonSupportato;
}
long SFERA::InviaAperturaPraticaReso(const QDateTime &, int, int, const QString &, const QString &)
{
    return StatoEcr::NonSupportato;
}
long SFERA::Display(const QString &, const QString &, int) { return StatoEcr::Fatto; }
long SFERA::InviaVarCourtesy(const QString &) { return StatoEcr::Fatto; }
long SFERA::InviaCourtesy(const QStringList &) { return StatoEcr::Fatto; }
long SFERA::InviaIntestazione(const QStringList &) { return StatoEcr::Fatto; }
long SFERA::InviaConferma() { return StatoEcr::Fatto; }
long SFERA::PaperEndResume() { return StatoEcr::Fatto; }
long SFERA::InviaChiusuraScontrino(long) { return StatoEcr::Fatto; }   // the payment closes the receipt
long SFERA::InviaAperturaScontrinoNF(long) { return StatoEcr::NonSupportato; }
long SFERA::InviaChiusuraScontrinoNF(long) { return StatoEcr::NonSupportato; }
// Sends nothing, so Fatto here does not show that a register is there; a real frame has to be sent
// for that.
long SFERA::VerificaRegistratoreConnesso() { return StatoEcr::Fatto; }
long SFERA::ClearDisplay() { return StatoEcr::Fatto; }
long SFERA::ImpostaReparti(const QStringList &) { return StatoEcr::NonSupportato; }
long SFERA::StampaDGFE(long, const QDateTime &, const QDateTime &, long, long) { return StatoEcr::NonSupportato; }
long SFERA::InviaBarcodeEx(const QString &, int, bool, const QString &) { return StatoEcr::NonSupportato; }
long SFERA::RistampaScontrino(const QDateTime &, int) { return StatoEcr::NonSupportato; }

QStringList SFERA::GetOrdineTotali()
{
    return {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("R"), QStringLiteral("N"),
            QStringLiteral("C"), QStringLiteral("CM"), QStringLiteral("CS"), QStringLiteral("CF"),
            QStringLiteral("SN"), QStringLiteral("TR"), QStringLiteral("1"), QStringLiteral("2"),
            QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
            QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9")};
}

QString SFERA::Query(const QString &Comando)
{
    if (Comando == QLatin1String("MAT")) {
        const QString matricola = GetSerialNo();
        return matricola.isEmpty() ? QStringLiteral("MAT: ERR ERR NOT_SUPPORTED") : matricola;
    }
    if (Comando == QLatin1String("LASTSCO"))
        return QStringLiteral("NUM: ERR NOT_SUPPORTED\r\nTOT: ERR NOT_SUPPORTED");
    return Comando + QStringLiteral(": ERR NOT_SUPPORTED");
}

// --- Frames -----------------------------------------------------------------------

QString SFERA::GetSerialNo()
{
    // Empty when the request fails, even if SerialNo still holds a number.
    return SendFrame("|", QByteArray(), 0, true) == StatoEcr::Fatto ? SerialNo : QString();
}

long SFERA::InviaAperturaCassetto() { return SendFrame("K", kCassetto, 0, true); }

long SFERA::InviaChiusuraFiscale() { return SendFrame("K", kChiusura, kPausaChiusura); }

long SFERA::InviaGiornaleIVA() { return SendFrame("K", kGiornale); }

long SFERA::InviaRapportoTotali() { return SendFrame("K", kRapporto, kPausaRapporto); }

long SFERA::InviaAperturaScontrino(long, const QString &)
{
    FirstLine = true;
    return StatoEcr::Fatto;
}

// Types the amount, if positive, and then the key of the payment. 12.50 in cash becomes 01 02 0C
// 05 1A; with an amount of zero or less the key goes alone. The type is matched before the number,
// so TotNum counts only when TotType is none of the named ones.
long SFERA::InviaTotale(Currency Importo, const QString &TotType, int TotNum)
{
    ReplyDone = false;
    char tasto = Tasto::Contante;
    if (TotType == QLatin1String(TipoTotale::Contante)) {
        tasto = Tasto::Contante;
    } else if (TotType == QLatin1String(TipoTotale::Assegni)) {
        tasto = Tasto::Assegni;
    } else if (TotType == QLatin1String(TipoTotale::CarteCredito)) {
        tasto = Tasto::Carte;
    } else if (TotType == QLatin1String(TipoTotale::Bancomat)) {
        tasto = Tasto::Bancomat;
    } else if (TotType == QLatin1String(TipoTotale::Credito) || TotType == QLatin1String(TipoTotale::NonPagatoMerci)
               || TotType == QLatin1String(TipoTotale::NonPagatoServizi)
               || TotType == QLatin1String(TipoTotale::NonPagatoFatture)
               || TotType == QLatin1String(TipoTotale::NonPagatoSsn)) {
        // Every unpaid kind goes on the credit key, never taken as cash.
        tasto = Tasto::Credito;
    } else {
        // Meal tickets and the numbered totals by their number; 0 (or a
        // number without a key) is cash.
        static const char perNumero[] = {Tasto::Contante, Tasto::Assegni, Tasto::Carte, Tasto::Bancomat,
                                         Tasto::Credito,  0x7E,           0x7F,         char(0x80),
                                         char(0x81)};
        if (TotNum >= 1 && TotNum <= 9)
            tasto = perNumero[TotNum - 1];
    }
    QByteArray dati;
    if (Importo > Currency())
        dati = EncodeDigits(Numero(Importo));
    dati.append(tasto);
    return SendFrame("K", dati);
}

// One adjustment at most is sent, and a percentage wins over a value. A percentage of 100 or more
// either way is passed over and the value is looked at. With nothing to apply, `altrimenti` is
// returned.
long SFERA::sconto(float Sconto, Currency ScontoValore, bool arrotonda, long altrimenti)
{
    // With `arrotonda`, 33.333 is typed as 33.33; without it, the float's digits are typed as they
    // stand.
    const auto percento = [&](float v) { return arrotonda ? cifre(v, 2) : EncodeDigits(Numero(v)); };
    if (Sconto > 0 && Sconto < 100)
        return SendFrame("K", percento(Sconto) + Tasto::ScontoPercento);
    if (Sconto > -100 && Sconto < 0)
        return SendFrame("K", percento(-Sconto) + Tasto::MaggiorazionePercento);
    if (ScontoValore > Currency())
        return SendFrame("K", cifre(ScontoValore, 2) + Tasto::ScontoValore);
    if (ScontoValore < Currency()) {
        Log(QStringLiteral("Maggiorazione a valore non supportata"));
        return StatoEcr::RispostaErrata;
    }
    return altrimenti;
}

// Sends up to four frames in order: the opening zero line if needed, the item, its discount, its
// description. The first failure stops the rest, but what was accepted before stays on the
// receipt: an error here does not mean that the item was not sold.
long SFERA::InviaRiga(float Qta, Currency Prezzo, int Reparto, const QString &Descrizione, Currency ScontoValore,
                      float Sconto)
{
    Log(QStringLiteral("Comando: InviaRiga Q=") + NumeroLog(Qta) + QStringLiteral("; Prezzo=") + NumeroLog(Prezzo)
        + QStringLiteral("; Rep=") + (Reparto < 0 ? QString() : QStringLiteral(" ")) + QString::number(Reparto)
        + QStringLiteral("; Descr=") + Descrizione + QStringLiteral("; Sc.val.=") + NumeroLog(ScontoValore)
        + QStringLiteral("; Sc.=") + NumeroLog(Sconto));
    if (Reparto < 0 || Reparto > kRepartoMassimo) {
        // The department's key is one byte: another number would type another
        // key (-48 the cash key, -37 the drawer's).
        Stato().MessaggioEcr = QStringLiteral("Reparto non valido");
        return StatoEcr::FuoriIntervallo;
    }
    ReplyDone = false;
    if (Comm *p = m_porta.Porta()) {
        try {
            p->setRTSEnable(true);
        } catch (const AppError &) {
        }
    }
    const char reparto = char(Reparto + Tasto::BaseReparto);
    QByteArray dati;
    if (Qta >= 0) {
        // Quantity 2 at 3.50 on department 1 becomes 02 0D 03 0C 05 4B, the last byte being 74 +
        // 1.
        dati = cifre(Qta, 4) + Tasto::Per + cifre(Prezzo, 2) + reparto;
    } else {
        // 0x00 is the digit zero and 0x4B, 75, the key of department 1. The length is passed
        // explicitly because a C string would end at the first byte.
        if (FirstLine) {
            // A receipt cannot begin with a return: an amount of 0 on department 1 first.
            const long r = SendFrame("K", QByteArray("\x00\x4B", 2));
            if (r != StatoEcr::Fatto)
                return r;
        }
        dati = Tasto::Reso + cifre(-Qta, 4) + Tasto::Per + cifre(Prezzo, 2) + reparto;
    }
    long r = SendFrame("K", dati);
    if (r != StatoEcr::Fatto)
        return r;
    FirstLine = false;
    r = sconto(Sconto, ScontoValore, true, StatoEcr::Fatto);
    if (r == StatoEcr::Fatto && !Descrizione.isEmpty() && Stato().MaxTextLen > 0)
        r = InviaTesto(Descrizione);
    return r;
}

// The subtotal key goes first, so that the discount typed after it falls on the subtotal and not
// on the last item.
long SFERA::InviaSubtotale(Currency ScontoValore, float Sconto)
{
    const long r = SendFrame("K", QByteArray(1, Tasto::Subtotale));
    if (r != StatoEcr::Fatto)
        return r;
    return sconto(Sconto, ScontoValore, false, r);
}

// A printed line: the text, NUL bytes up to the line's width, and the
// register's fixed tail.
QByteArray SFERA::riga(const QByteArray &testo) const
{
    // The text must be shorter than MaxTextLen; InviaTesto cuts it to one less, so at least one
    // NUL stands before the tail. Line, tail and "!P" together must stay within kMaxCorpo, or
    // SendFrame refuses them.
    QByteArray r = testo;
    r.append(QByteArray(Stato().MaxTextLen - r.size(), '\0'));
    return r + kCodaRiga;
}

long SFERA::InviaTesto(const QString &Testo)
{
    Log(QStringLiteral("Comando: Invia Testo (") + Testo + QStringLiteral(")"));
    const int larghezza = Stato().MaxTextLen;
    if (Testo.isEmpty() || larghezza <= 0)
        return StatoEcr::Fatto;
    // Control bytes in the text would be typed as keys or end the frame.
    const QByteArray testo = protocollo::SenzaControlli(Testo, larghezza - 1);
    if (testo.isEmpty())
        return StatoEcr::Fatto;
    return SendFrame("!P", riga(testo));
}

// Prints the code centred in a box of stars, 22 characters wide with 20 inside. The code is masked
// in the log from before the first frame until after the last.
long SFERA::InviaCodiceFiscale(const QString &CodiceFiscale)
{
    const QByteArray codice = protocollo::SenzaControlli(CodiceFiscale, -1);
    m_traccia.Maschera(codice);
    const int lunghezza = int(codice.size());
    const int spazio = kLarghezzaRiquadro - lunghezza;
    // Half the free room before the code, a half rounded to even.
    int prima = spazio / 2;
    // With 11 characters 9 are free: 4 before, 5 after. With 13, 7 are free: half is 3.5, so 3
    // becomes 4 before and 3 after. A code longer than 20 gets no blanks and widens its line.
    if (spazio > 0 && spazio % 2 != 0 && prima % 2 != 0)
        ++prima;
    prima = std::max(prima, 0);
    const int dopo = std::max(kLarghezzaRiquadro - prima - lunghezza, 0);
    const QByteArray stelle(22, '*');
    const QByteArray titolo = lunghezza > 13 ? "*   C.Fisc. Cliente  *" : "*   P. IVA cliente   *";
    const QByteArray centro = '*' + QByteArray(prima, ' ') + codice + QByteArray(dopo, ' ') + '*';
    long r = StatoEcr::Fatto;
    for (const QByteArray &l : {stelle, titolo, centro, stelle}) {
        r = SendFrame("!P", l + QByteArray(8, '\0') + kCodaRiga);
        // Leaves the loop and not the method, so that the masks are removed after a failure too.
        if (r != StatoEcr::Fatto)
            break;
    }
    m_traccia.TogliMaschere();
    return r;
}
