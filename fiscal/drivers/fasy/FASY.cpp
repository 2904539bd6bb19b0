// The Fasy driver: settings, the frame and its exchange, the receive
// handler, and the members that build the keyboard sequences.
#include "fiscal/drivers/fasy/FASY.h"

#include "fiscal/modFiskora.h"
#include "fiscal/protocol/Attese.h"
#include "fiscal/protocol/Testi.h"
#include "fiscal/protocol/Traccia.h"
#include "platform/Ansi.h"
#include "platform/Clock.h"
#include "platform/Comm.h"
#include "shell/clsLogFile.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <cmath>
#include <cstdlib>
#include <limits>

// Turns the operations of a fiscal driver into keyboard sequences, frames each one and exchanges
// it with the register over the serial port. A sending member builds its command and hands it to
// SendCommand, which admits one exchange at a time and lets SendFrame write the frame and wait.
// The reply is read by mvarCommObj_OnComm, which runs from port events during that wait and
// reports through Awaiting, AnswerKind, MsgOpen and MsgText. A port must therefore be set with
// SetCommObj first, and the waits must keep events running. The text of an answer stays in MsgText
// after SendCommand returns, and the receipt's closing reads it there.
QUINDARO_REGISTRA_DRIVER(12, FASY)

namespace fasy {

// The caller keeps the command within kMaxComando: 208 + 47 is 255, the most the length byte can
// hold.
QByteArray BuildFrame(const QByteArray &comando, unsigned char sequenza)
{
    QByteArray f;
    f.reserve(comando.size() + 7);
    // The length byte counts the command alone, not the seven bytes around it. "%S!" has 3
    // characters, so its length byte is 50.
    f.append(EOT).append(char(comando.size() + 47)).append(char(sequenza)).append('!').append(comando).append(STX);
    unsigned char x = 0;
    for (char c : f)
        x ^= static_cast<unsigned char>(c);
    // The check covers everything from EOT through STX. Masking to seven bits and adding 40 keeps
    // it between 40 and 167, so it can't be mistaken for ETX or another control byte. For "%S!"
    // with sequence 32 the XOR is 98 and the check byte 138.
    f.append(char((x & 0x7F) + 40)).append(ETX);
    return f;
}

QStringList RigheDump(const QString &etichetta, const QByteArray &dati)
{
    QStringList righe{QStringLiteral("  ") + etichetta + QStringLiteral(" dump seriale dec(hex)")};
    QString riga;
    for (qsizetype i = 0; i < dati.size(); ++i) {
        const int b = static_cast<unsigned char>(dati.at(i));
        if (riga.isEmpty())
            riga = QStringLiteral("      ");
        // Byte 4 comes out as "004[ 4]" and byte 255 as "255[FF]".
        riga += QStringLiteral("%1[%2]  ").arg(b, 3, 10, QLatin1Char('0')).arg(b, 2, 16, QLatin1Char(' ')).toUpper();
        if (i % 8 == 7) {
            righe << riga;
            riga.clear();
        }
    }
    // Writes the last, shorter line. Data whose length is a multiple of eight has none left, and
    // empty data gives the heading alone.
    if (!riga.isEmpty())
        righe << riga;
    return righe;
}

QByteArray FormatNumber(double valore, int decimali)
{
    // With the default rounding mode a half goes to the even neighbour, so 2.5 gives "2" and 3.5
    // gives "4".
    if (decimali == 0)
        return QByteArray::number(static_cast<long long>(std::nearbyint(valore)));
    if (decimali != 2 && decimali != 3)
        return QByteArray();
    return QByteArray::number(valore, 'f', decimali).replace('.', ',');
}

QByteArray FormatNumber(Currency valore, int decimali)
{
    if (decimali != 0 && decimali != 2 && decimali != 3)
        return QByteArray();
    // Rounds as Currency, without passing through a double, so an amount keeps its exact decimal
    // value.
    return valore.rounded(decimali).formatPlain(decimali).toLatin1().replace('.', ',');
}

} // namespace fasy

using namespace fasy;

namespace {

// The longest wait of one attempt, and of the busy signals before it, seconds.
constexpr qint64 kFinestra = 5;
// How often a frame is sent in all while the register keeps answering NAK; during a fiscal closing
// SendFrame allows one attempt.
constexpr int kTentativi = 5;
constexpr int kPausaOccupato = 15;          // hundredths
// In hundredths like the other pauses, so this is 100 seconds, and kPausaChiusura is one second.
constexpr int kPausaChiusuraFiscale = 10000;
constexpr int kPausaChiusura = 100;
constexpr long kMaxLog = 100000;
constexpr int kMaxCodice = 16;

// What one exchange ended with.
enum Esito { Ok = 0, Rifiuto = 1, Ripeti = 2, Scaduto = 6, ErrorePorta = 8 };

QString leggi(const char *chiave, const char *predefinito)
{
    return ReadFiskoraIni(QLatin1String(chiave), QLatin1String(predefinito), QStringLiteral("FASY"));
}

// Only "Y", in either case and with blanks around it, turns a setting on; any other text counts as
// no.
bool si(const char *chiave) { return leggi(chiave, "N").trimmed().toUpper() == QLatin1String("Y"); }

int intero(double v)
{
    v = std::nearbyint(v);
    // NaN and infinities become 0. Other values are clamped below, because converting a double
    // outside the range of int is undefined.
    if (!std::isfinite(v))
        return 0;
    return int(std::clamp(v, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

// Whole seconds, so a window of 5 may end a little early: begun at 10.9, it is over at 15.0, after
// 4.1 seconds.
qint64 secondi() { return appClock().now().toSecsSinceEpoch(); }

// A turn of an answer's wait: short while the answer is due, then a
// hundredth, so a register that says nothing is not polled every millisecond.
constexpr qint64 kAttesaBreveMs = 300;
void passo(const QDateTime &scritto)
{
    if (scritto.msecsTo(appClock().now()) < kAttesaBreveMs)
        protocollo::PassoBreve(true);
    else
        protocollo::PassoCedendo();
}
// The absolute value ends a wait when the clock is set back. A start at 1000 and a clock moved to
// 940 count as 60 seconds, where a signed difference would stay negative and keep the wait going.
qint64 trascorsi(qint64 inizio) { return std::llabs(secondi() - inizio); }

// A number in its plain text form: no trailing zeros, the regional decimal separator.
QString semplice(double v)
{
    QString s = QString::number(v, 'f', 4);
    // Stops once the point is gone, so the zeros of a whole number stay: "100.0000" becomes "100"
    // and "12.5000" becomes "12.5".
    while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.'))))
        s.chop(1);
    return s.replace(QLatin1Char('.'), QLocale().decimalPoint());
}
QString semplice(Currency c) { return semplice(c.toDouble()); }

// The dollar sign opens and closes a text inside a command, so one within the text itself would
// end it early; that is why it is passed along here.
QByteArray testo(const QString &t, int limite) { return protocollo::SenzaControlli(t, limite, "$"); }

} // namespace

FASY::FASY(EcrState &stato) : FiscalDriver(stato), m_maschere(stato)
{
    LastDisplay = si("LASTDISPLAY");
    LogOn = si("DEBUG");
    PauseCs = intero(ValEcr(leggi("DEBUG", "1")));
    FiscalClosing = false;
    if (LogOn)
        ApriLog();
    WarnNoRtMode(Stato());
}

// The connection's context is the port, which may outlive the driver. Without this, a later event
// would call the handler on a destroyed object.
FASY::~FASY() { QObject::disconnect(m_ricezione); }

// The log holds what customers bought (and their codes, masked): it lives in
// the user's own folder, which nobody else may read.
void FASY::ApriLog()
{
    const QString file = protocollo::LogPrivato(QStringLiteral("FASY.LOG"));
    FasyLog = std::make_unique<clsLogFile>();
    FasyLog->setFileName(file);
    FasyLog->setMaxLogLength(kMaxLog);
    FasyLog->setPrintTimeStamp(true);
    FasyLog->setActive(true);
    FasyLog->WriteLine(QStringLiteral("Inizio: creazione classe"), true);
}

void FASY::Log(const QString &t)
{
    if (LogOn && FasyLog)
        FasyLog->WriteLine(m_maschere.Mascherato(t));
}

void FASY::DumpFrame(const QString &Label, const QByteArray &Data)
{
    if (!LogOn || !FasyLog)
        return;
    // The masking comes before the dump: once the bytes are written as numbers, a code could no
    // longer be found in them.
    for (const QString &r : RigheDump(Label, m_maschere.Mascherato(Data)))
        FasyLog->WriteLine(r);
}

void FASY::SetCommObj(Comm *port)
{
    // Drops the old port's connection first, so that a replaced port no longer feeds this driver
    // and setting the same port twice doesn't run the handler twice per event. A null port leaves
    // the driver with no handler.
    QObject::disconnect(m_ricezione);
    FiscalDriver::SetCommObj(port);
    m_porta.Imposta(port);
    if (port)
        m_ricezione = QObject::connect(port, &Comm::OnComm, port, [this] { mvarCommObj_OnComm(); });
}

// Used by the receive handler for its ACKs. A port error ends here, since the handler runs from an
// event and has no caller to report it to; SendFrame writes to the port directly, so its errors do
// reach SendCommand.
void FASY::Scrivi(const QByteArray &b)
{
    try {
        m_porta.Invia(b);
    } catch (const AppError &) {
    }
}

// --- Receive handler ----------------------------------------------------------------

void FASY::mvarCommObj_OnComm()
{
    Comm *porta = m_porta.Porta();
    if (!porta || porta->CommEvent() != CommEventCode::kReceive)
        return;
    try {
        RxData = m_porta.Ricevi();
    } catch (const AppError &) {
        return;
    }
    // Any received data ends the first wait, even a lone SYN or BEL. These leave AnswerKind as it
    // was, so after them SendFrame still finds 4 and goes on waiting.
    Awaiting = false;
    protocollo::BufferLimitato messaggio(MsgText, protocollo::kCapRisposta);
    for (qsizetype i = 0; i < RxData.size(); ++i) {
        const char c = RxData.at(i);
        switch (c) {
        case ACK:
            AnswerKind = 0;
            MsgOpen = false;
            continue;
        case NAK:
            AnswerKind = 2;
            MsgOpen = false;
            continue;
        case SYN:
            // SYN and BEL are busy signals: they answer nothing, but make the next attempt hold
            // its frame back.
            SynSeen = true;
            continue;
        case BEL:
            BelSeen = true;
            continue;
        case CAN:
            AnswerKind = 1;
            MsgOpen = false;
            continue;
        case EOT: {
            // A message whose ETX is in the same data is taken whole, delimiters included, and
            // acknowledged. Otherwise the tail is kept as its beginning and the handler returns,
            // as those bytes are already stored.
            const qsizetype fine = RxData.indexOf(ETX, i + 1);
            if (fine < 0) {
                MsgText = RxData.mid(i).left(protocollo::kCapRisposta);
                MsgOpen = true;
                AnswerKind = 5;
                return;
            }
            MsgText = RxData.mid(i, fine - i + 1).left(protocollo::kCapRisposta);
            Scrivi(QByteArray(1, ACK));
            MsgOpen = false;
            AnswerKind = 0;
            // Jumps to the ETX, so the message's content isn't read again as control bytes.
            i = fine;
            continue;
        }
        default:
            break;
        }
        // A plain byte outside a message is no known reaction and counts as a refusal.
        if (!MsgOpen) {
            AnswerKind = 1;
            continue;
        }
        // Continues a message begun in an earlier event. If EOT and "A" came first and "B" and ETX
        // come now, both are appended at once, the message closes and is acknowledged. Without an
        // ETX the bytes are added one at a time, each still passing through the switch above.
        const qsizetype fine = RxData.indexOf(ETX, i);
        if (fine < 0) {
            messaggio.Aggiungi(QByteArray(1, c));
            AnswerKind = 5;
            continue;
        }
        messaggio.Aggiungi(RxData.mid(i, fine - i + 1));
        MsgOpen = false;
        Scrivi(QByteArray(1, ACK));
        AnswerKind = 0;
        i = fine;
    }
}

// --- The exchange -------------------------------------------------------------------

// Only a NAK, the register's own request, sends a frame again: a frame that
// got no clear answer may have been taken, and a receipt line or payment
// sent twice would print twice.
int FASY::SendFrame(const QByteArray &Frame)
{
    // A message that never closed is given up with the exchange: kept open,
    // it would hold every later command back as busy.
    const auto scaduto = [this](bool abbandona) {
        if (abbandona)
            MsgOpen = false;
        return int(Scaduto);
    };
    try {
        AnswerKind = 4;
        // The closing command gets one attempt, so even a NAK doesn't send it again.
        const int tentativi = FiscalClosing ? 1 : kTentativi;
        for (int t = 0; t < tentativi; ++t) {
            MsgText.clear();
            appClock().processPending();
            // The window starts before the busy wait and isn't restarted for the answer: three
            // seconds of busy signals leave about two for the reply.
            const qint64 inizio = secondi();
            while (BelSeen || SynSeen || MsgOpen) {
                // The flags are cleared before the pause, so the loop goes on only if the register
                // signals again meanwhile or a message is still open.
                BelSeen = false;
                SynSeen = false;
                protocollo::Pausa(kPausaOccupato);
                if (trascorsi(inizio) > kFinestra)
                    return scaduto(true);
            }
            // Set before the write, because the answer may arrive as soon as events run; set
            // afterwards, it would wipe out the handler's mark and the reply would go unnoticed.
            Awaiting = true;
            m_porta.Invia(Frame);
            const QDateTime scritto = appClock().now();
            appClock().processPending();
            bool ripeti = false;
            while (!ripeti && trascorsi(inizio) < kFinestra) {
                passo(scritto);
                if (Awaiting)
                    continue;
                // A reply has begun but its ETX hasn't come. AnswerKind is judged only once the
                // message closes or the window runs out.
                while (MsgOpen) {
                    passo(scritto);
                    if (MsgOpen && trascorsi(inizio) >= kFinestra)
                        return scaduto(true);
                }
                if (AnswerKind == 0)
                    return Ok;
                if (AnswerKind == 1)
                    return Rifiuto;
                // Leaves the inner loop for another attempt with the same frame and the same
                // sequence character. Kinds 4 and 5 match none of these tests and keep the loop
                // waiting.
                if (AnswerKind == 2)
                    ripeti = true;
            }
            if (!ripeti)
                return scaduto(false);
        }
        // Reached when every attempt ended in a NAK.
        return Ripeti;
    } catch (const AppError &e) {
        LastErrorText = e.description();
        return ErrorePorta;
    }
}

// Runs one exchange and turns its outcome into a driver status. A busy driver or an overlong
// command is turned away before anything is sent and without using up a sequence character.
long FASY::SendCommand(const QByteArray &Command)
{
    // The answer's wait lets window messages run: a second command started
    // meanwhile would take this one's answer for its own.
    if (m_inCorso)
        return StatoEcr::Occupato;
    if (Command.size() > kMaxComando)
        return StatoEcr::FuoriIntervallo;
    m_inCorso = true;
    const QByteArray frame = BuildFrame(Command, SeqNo);
    DumpFrame(QStringLiteral("inviato"), frame);
    // Stands for both a refusal and repeated NAKs; only the log's label tells the two apart.
    long stato = StatoEcr::RispostaErrata;
    QString etichetta;
    switch (SendFrame(frame)) {
    case Ok:
        stato = StatoEcr::Fatto;
        etichetta = QStringLiteral("ricevuto OK");
        break;
    case Rifiuto:
        etichetta = QStringLiteral("ricevuto Prot_ERR");
        break;
    case Ripeti:
        etichetta = QStringLiteral("ricevuto Retry");
        break;
    case Scaduto:
        stato = StatoEcr::TimeOut;
        etichetta = QStringLiteral("TimeOut");
        break;
    default:
        // The port itself failed; SendFrame has left the error's text in LastErrorText.
        stato = StatoEcr::FrameRifiutato;
        etichetta = QStringLiteral("ricevuto HW_Err");
        break;
    }
    DumpFrame(etichetta, MsgText);
    // Advances after every exchange, failed ones included, and runs from 32 to 127 before starting
    // again at 32. It moves before the busy mark drops, so the next command can't reuse this
    // character.
    SeqNo = SeqNo >= 127 ? 32 : SeqNo + 1;
    m_inCorso = false;
    protocollo::Pausa(PauseCs);
    return stato;
}

// --- Members that send nothing ----------------------------------------------------

long FASY::AnnullaDocumento(const QDateTime &, int, int, Currency, const QString &, const QString &)
{
    // Refused outright, unlike the members below that return 0: those also send nothing, but the
    // caller sees them as done.
    return StatoEcr::NonSupportato;
}
long FASY::InviaAperturaPraticaReso(const QDateTime &, int, int, const QString &, const QString &)
{
    return StatoEcr::NonSupportato;
}
long FASY::Display(const QString &, const QString &, int) { return 0; }
QString FASY::GetSerialNo() { return QString(); }
long FASY::InviaVarCourtesy(const QString &) { return 0; }
long FASY::InviaCourtesy(const QStringList &) { return 0; }
long FASY::InviaIntestazione(const QStringList &) { return 0; }
long FASY::InviaConferma() { return 0; }
long FASY::PaperEndResume() { return 0; }
long FASY::ImpostaReparti(const QStringList &) { return StatoEcr::NonSupportato; }
long FASY::StampaDGFE(long, const QDateTime &, const QDateTime &, long, long) { return StatoEcr::NonSupportato; }
long FASY::InviaBarcodeEx(const QString &, int, bool, const QString &) { return StatoEcr::NonSupportato; }
long FASY::RistampaScontrino(const QDateTime &, int) { return StatoEcr::NonSupportato; }

// Answers without an exchange. The comparison is case-sensitive, and an unknown command is echoed,
// so "ABC" gives "ABC: ERR NOT_SUPPORTED".
QString FASY::Query(const QString &Comando)
{
    if (Comando == QLatin1String("MAT"))
        return QStringLiteral("MAT: ERR ERR NOT_SUPPORTED");
    if (Comando == QLatin1String("LASTSCO"))
        return QStringLiteral("NUM: ERR NOT_SUPPORTED\r\nTOT: ERR NOT_SUPPORTED");
    return Comando + QStringLiteral(": ERR NOT_SUPPORTED");
}

QStringList FASY::GetOrdineTotali()
{
    return {QStringLiteral("A"),  QStringLiteral("B"),  QStringLiteral("R"),  QStringLiteral("N"),
            QStringLiteral("C"),  QStringLiteral("CM"), QStringLiteral("CS"), QStringLiteral("CF"),
            QStringLiteral("SN"), QStringLiteral("TR"), QStringLiteral("1"),  QStringLiteral("2"),
            QStringLiteral("3"),  QStringLiteral("4"),  QStringLiteral("5"),  QStringLiteral("6"),
            QStringLiteral("7"),  QStringLiteral("8"),  QStringLiteral("9")};
}

// --- Reports and closing --------------------------------------------------------------

long FASY::InviaChiusuraFiscale()
{
    Log(QStringLiteral("Chiusura fiscale"));
    // Must be set before the command, since SendFrame reads it to choose the number of attempts.
    // The long pause follows whatever the result, so this call takes well over a minute and a half
    // even when the command fails.
    FiscalClosing = true;
    const long r = SendCommand("*2;+3;#S102;+1;*3");
    // The register prints the closure for a long while and answers nothing meanwhile.
    protocollo::Pausa(kPausaChiusuraFiscale);
    FiscalClosing = false;
    return r;
}

long FASY::InviaGiornaleIVA()
{
    Log(QStringLiteral("Giornale IVA"));
    return SendCommand("*2;+2;#S53:48:101;+1;*3;");
}

long FASY::InviaRapportoTotali()
{
    Log(QStringLiteral("rapporto totali"));
    return SendCommand("*2;+2;#S50:48:101;+1;*3;");
}

// --- Receipt --------------------------------------------------------------------------

long FASY::InviaAperturaScontrino(long, const QString &)
{
    Log(QStringLiteral("Apertura scontrino"));
    return SendCommand("%S!");
}

// Builds the whole line as one command: quantity and price, description, department, then at most
// one adjustment. Quantity 2, price 1.50, department 3, text PANE and 10 percent give
// "%S2,000X1,50@$PANE$3R10,00@1M". A command that grows beyond kMaxComando is rejected by
// SendCommand with nothing sent.
long FASY::InviaRiga(float Qta, Currency Prezzo, int Reparto, const QString &Descrizione, Currency ScontoValore,
                     float Sconto)
{
    Log(QStringLiteral("Riga: qta") + semplice(double(Qta)) + QStringLiteral(",Prezzo") + semplice(Prezzo)
        + QStringLiteral(",Reparto") + QString::number(Reparto) + QStringLiteral(",Descr.'") + Descrizione
        + QStringLiteral("', Sc. v.") + semplice(ScontoValore) + QStringLiteral("/sc. % ") + semplice(double(Sconto)));
    const QByteArray prezzo = FormatNumber(Prezzo, 2);
    QByteArray c;
    // A quantity of exactly 1 is left out. A negative one is sent as a positive number after
    // "%SB", and 0 sends nothing and returns 0.
    if (Qta == 1.0f)
        c = "%S" + prezzo + "@";
    else if (Qta > 0)
        c = "%S" + FormatNumber(double(Qta), 3) + "X" + prezzo + "@";
    else if (Qta < 0)
        c = "%SB" + FormatNumber(-double(Qta), 3) + "X" + prezzo + "@";
    else
        return 0;
    const int larghezza = Stato().MaxTextLen;
    // With no description or no text width the text part is dropped, delimiters included.
    if (!Descrizione.isEmpty() && larghezza > 0)
        c += "$" + testo(Descrizione, larghezza) + "$";
    c += FormatNumber(double(Reparto), 0) + "R";
    // A percentage takes precedence over an amount when both are given. The sign picks the key and
    // the number itself is always sent positive.
    if (Sconto > 0)
        c += FormatNumber(double(Sconto), 2) + "@1M";
    else if (Sconto < 0)
        c += FormatNumber(-double(Sconto), 2) + "@2M";
    else if (ScontoValore > Currency())
        c += FormatNumber(ScontoValore, 2) + "@3M";
    else if (ScontoValore < Currency())
        c += FormatNumber(-ScontoValore, 2) + "@4M";
    return SendCommand(c);
}

long FASY::InviaSubtotale(Currency ScontoValore, float Sconto)
{
    Log(QStringLiteral("Subtotale (sc.val ") + semplice(ScontoValore) + QStringLiteral(" / sc. % ")
        + semplice(double(Sconto)) + QStringLiteral(")"));
    if (Sconto > 0)
        return SendCommand("%S" + FormatNumber(double(Sconto), 2) + "@5M");
    if (ScontoValore > Currency())
        return SendCommand("%S" + FormatNumber(ScontoValore, 2) + "@6M");
    // Negative adjustments have no sequence here and are refused unsent. A positive amount has
    // already been handled above, even beside a negative percentage.
    if (Sconto < 0 || ScontoValore < Currency())
        return StatoEcr::RispostaErrata;
    return SendCommand("%SQ");
}

// The key of a payment kind. The unpaid kinds go on the credit key; a kind
// the register has no key for (meal tickets, a count of 0) is paid in cash,
// so the receipt is always paid on a key of its own.
static QByteArray tasto(const QString &TotType, int TotNum)
{
    // 12 gives "12", while 0 and 40 both give "1". The limit of 39 also keeps a numbered payment
    // off key 40, which is used below.
    const auto numerato = [&] { return TotNum >= 1 && TotNum <= 39 ? QByteArray::number(TotNum) : QByteArray("1"); };
    if (TotType.isEmpty() || TotType == QLatin1String(TipoTotale::TicketRestaurant))
        return numerato();
    if (TotType == QLatin1String(TipoTotale::Contante))
        return "1";
    if (TotType == QLatin1String(TipoTotale::Assegni))
        return "2";
    if (TotType == QLatin1String(TipoTotale::Credito) || TotType == QLatin1String(TipoTotale::NonPagatoMerci)
        || TotType == QLatin1String(TipoTotale::NonPagatoServizi)
        || TotType == QLatin1String(TipoTotale::NonPagatoFatture) || TotType == QLatin1String(TipoTotale::NonPagatoSsn))
        return "3";
    if (TotType == QLatin1String(TipoTotale::CarteCredito))
        return "4";
    if (TotType == QLatin1String(TipoTotale::Bancomat))
        return "40";
    return "1";
}

long FASY::InviaTotale(Currency Importo, const QString &TotType, int TotNum)
{
    Log(QStringLiteral("Totale '") + TotType + QStringLiteral("' / '") + QString::number(TotNum)
        + QStringLiteral("' => ") + semplice(Importo));
    const QByteArray k = tasto(TotType, TotNum);
    // A zero amount sends the key alone, as in "%S1C", and no "0,00". An amount of 10.00 in cash
    // gives "%S10,00@1C".
    if (Importo.isZero())
        return SendCommand("%S" + k + "C");
    return SendCommand("%S" + FormatNumber(Importo, 2) + "@" + k + "C");
}

// The register closes the receipt with its payment; this only puts the last
// amount back on the display when so set.
long FASY::InviaChiusuraScontrino(long)
{
    Log(QStringLiteral("Chiusura scontrino"));
    protocollo::Pausa(kPausaChiusura);
    if (!LastDisplay)
        return 0;
    Log(QStringLiteral("  richiede ultimo subtotale"));
    long r = SendCommand("%S%");
    if (r == 0) {
        // Takes the text between the first two colons of the answer. With either colon missing b
        // isn't greater than a, and the display is left as it is with r still 0.
        const qsizetype a = MsgText.indexOf(':');
        const qsizetype b = a < 0 ? -1 : MsgText.indexOf(':', a + 1);
        if (b > a) {
            bool numero = false;
            const double v = QString::fromLatin1(MsgText.mid(a + 1, b - a - 1)).trimmed().toDouble(&numero);
            // The answer's number is in hundredths: 1250 is shown as 12.5, with the regional
            // separator. It is read into v before this command, which clears MsgText.
            if (numero && std::isfinite(v))
                r = SendCommand("*2;(" + ToAnsi(semplice(v / 100.0)) + ";*3;");
        }
    }
    MsgText.clear();
    return r;
}

// Opening and closing send the same keys, and the driver keeps no mark of an open document, so the
// order of the calls rests with the caller.
long FASY::InviaAperturaScontrinoNF(long) { return SendCommand("%S("); }
long FASY::InviaChiusuraScontrinoNF(long) { return SendCommand("%S("); }

// --- Other commands ---------------------------------------------------------------

long FASY::InviaAperturaCassetto()
{
    Log(QStringLiteral("Apertura cassetto"));
    return SendCommand("%S&");
}

long FASY::InviaCodiceFiscale(const QString &CodiceFiscale)
{
    // The cleaned code goes into the frame and the typed one into the log line, and the two may
    // differ, so both are masked.
    const QByteArray codice = protocollo::CodiceSicuro(CodiceFiscale, kMaxCodice);
    // A customer's code never reaches the log in the clear.
    m_maschere.Maschera(codice);
    if (!CodiceFiscale.trimmed().isEmpty())
        m_maschere.Maschera(ToAnsi(CodiceFiscale.trimmed()));
    Log(QStringLiteral("C.Fisc./P.IVA ") + CodiceFiscale);
    const long r = SendCommand("%S$" + codice + "$I");
    // Removed only after SendCommand, which dumps the frame with the code in it and then the
    // answer.
    m_maschere.TogliMaschere();
    return r;
}

long FASY::InviaTesto(const QString &Testo)
{
    Log(QStringLiteral("Invio testo '") + Testo + QStringLiteral("'"));
    const int larghezza = Stato().MaxTextLen;
    // Nothing to print, or no width to print it in, counts as done.
    if (Testo.isEmpty() || larghezza <= 0)
        return 0;
    return SendCommand("%S$" + testo(Testo, larghezza) + "$a");
}

long FASY::VerificaRegistratoreConnesso()
{
    Log(QStringLiteral("Verifica connessione"));
    // The check sends the same two commands as ClearDisplay, so it is skipped when the last amount
    // is to stay on the display. In that case 0 doesn't show that a register answered.
    if (fNoTest || LastDisplay)
        return 0;
    const long r = SendCommand("*2;+1;");
    return r != 0 ? r : SendCommand("%S#");
}

long FASY::ClearDisplay()
{
    Log(QStringLiteral("Clear Display"));
    const long r = SendCommand("*2;+1;");
    // The second command goes out only if the first succeeded; otherwise the first one's status is
    // returned.
    return r != 0 ? r : SendCommand("%S#");
}
