// The Dataprocess driver: settings, the exchange of one command, and the
// members that build the receipt, payment, closing and text commands.
#include "fiscal/drivers/dataprocess/DATAPROCESS.h"

#include "fiscal/drivers/dataprocess/DataprocessFrame.h"
#include "fiscal/modFiskora.h"
#include "fiscal/protocol/Attese.h"
#include "fiscal/protocol/Testi.h"
#include "platform/Ansi.h"
#include "platform/Clock.h"
#include "platform/Comm.h"

#include <cmath>
#include <limits>

// Turns receipt operations into printer commands made of a group digit, a three-digit number and
// data fields. The members that send go through Comando, which lets one command run at a time:
// SendCommand writes the frame, ReadReply collects bytes into RxBuffer and Esamina decides whether
// they settle the command. The receipt members share a running total, a courtesy line counter and
// the non-fiscal flag, and InviaAperturaScontrino resets all three, so it has to come before the
// first sale line.
QUINDARO_REGISTRA_DRIVER(5, DATAPROCESS)

using namespace dataprocess;

namespace {

// The result of a fiscal member called while a non-fiscal receipt is open; it is the same value as
// RispostaErrata, so a caller cannot tell the two apart by the code.
constexpr long kRifiutato = StatoEcr::RispostaErrata;
constexpr int kUltimaRigaCortesia = 30;
constexpr int kLarghezzaDescrizione = 16;
constexpr int kLarghezzaTestoNF = 37;
constexpr int kMaxCodiceFiscale = 16;
constexpr int kMaxPartitaIva = 11;
constexpr int kRepartoMassimo = 99;   // two digits on the wire

QString leggi(const char *chiave, const char *predefinito)
{
    return ReadFiskoraIni(QLatin1String(chiave), QLatin1String(predefinito), SezioneModello(DATAPROCESS::kModello));
}

// A setting read as a number rounded to a whole one; text that is no number counts as 0.
int numero(const char *chiave, const char *predefinito)
{
    // In the default rounding mode nearbyint takes halves to the even neighbour, so 2.5 gives 2
    // and 3.5 gives 4. The tests that follow are needed because converting a NaN or an
    // out-of-range double to int is undefined.
    const double v = std::nearbyint(ValEcr(leggi(chiave, predefinito)));
    if (!std::isfinite(v))
        return 0;
    if (v > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(v);
}

// Just "1", with or without spaces around it, switches a setting on; "01" or "true" leaves it off.
bool uno(const char *chiave) { return leggi(chiave, "0").trimmed() == QLatin1String("1"); }

// Whole cents of an amount, half away from zero.
long long centesimi(Currency c) { return c.rounded(2).raw() / (Currency::kScale / 100); }

// A number of the data given in units of 1 / `scala`, rounded to a whole one.
long long interi(double v, double scala) { return std::llround(v * scala); }

// Decides between the whole-quantity and fractional-quantity sale commands in InviaRiga: 2 is
// whole, 2.5 is not.
bool intero(float v) { return std::floor(double(v)) == double(v); }

// Hundredths of a percent in four digits, without the sign: 12.5 becomes "1250" and -5 becomes
// "0500". The caller expresses the sign through the command number.
QByteArray percentuale(float sconto) { return Cifre(interi(std::fabs(double(sconto)), 100.0), 4); }

} // namespace

DATAPROCESS::DATAPROCESS(EcrState &stato) : FiscalDriver(stato), m_traccia(stato)
{
    m_imp.DEBUG = uno("DEBUG");
    m_imp.DISABLETEXT = uno("DISABLETEXT");
    m_imp.MODE = numero("MODE", "0");
    m_imp.TIMEOUT = numero("TIMEOUT", "10");
    // A negative value is raised to 0, which means that ReadReply waits for a real answer.
    m_imp.DISABLEACK = std::max(0, numero("DISABLEACK", "0"));
    m_imp.CLEAN_CHARS_LEVEL = numero("CLEAN_CHARS_LEVEL", "9");
    m_imp.TEXT2VARCOURTESY = uno("TEXT2VARCOURTESY");
    // Set before the first trace lines, so that the settings logged below already follow the DEBUG
    // value just read.
    Stato().DebugAttivo = m_imp.DEBUG;

    m_traccia.Log(QStringLiteral("Configurazioni:"));
    m_traccia.Log(QStringLiteral("DisableText=") + QString::number(m_imp.DISABLETEXT ? 1 : 0));
    m_traccia.Log(QStringLiteral("Mode=") + QString::number(m_imp.MODE));
    m_traccia.Log(QStringLiteral("TimeOut=") + QString::number(m_imp.TIMEOUT));
    m_traccia.Log(QStringLiteral("DisableAck=") + QString::number(m_imp.DISABLEACK));
    WarnNoRtMode(Stato());
}

DATAPROCESS::~DATAPROCESS()
{
    // The receive handler captures this driver but is tied to the port's lifetime, so Qt would
    // keep calling it after the driver is gone if it were not disconnected here.
    QObject::disconnect(m_ricezione);
}

void DATAPROCESS::SetCommObj(Comm *port)
{
    // The old port's handler goes first, even when the new port is null; otherwise bytes from the
    // earlier port would still land in RxBuffer.
    QObject::disconnect(m_ricezione);
    FiscalDriver::SetCommObj(port);
    m_porta.Imposta(port);
    if (!port)
        return;
    // The facade sets no receive threshold, so the port raises no such event;
    // should one come, what it brings waits in the buffer for the answer's reader.
    m_ricezione = QObject::connect(port, &Comm::OnComm, port, [this, port] {
        if (port->CommEvent() != CommEventCode::kReceive)
            return;
        protocollo::BufferLimitato buffer(RxBuffer, protocollo::kCapRisposta);
        buffer.Aggiungi(Leggi());
    });
}

// --- The exchange ---------------------------------------------------------------

QByteArray DATAPROCESS::Leggi()
{
    // An AppError is turned into "nothing received", so a port closed in the middle of a wait ends
    // as a timeout in ReadReply and not as an exception.
    try {
        return m_porta.Ricevi();
    } catch (const AppError &) {   // no port, or a closed one: nothing comes
        return QByteArray();
    }
}

void DATAPROCESS::Scrivi(const QByteArray &b)
{
    // This carries the ACKs. A failure to send one is swallowed so that it does not change the
    // result of an answer already read.
    try {
        m_porta.Invia(b);
    } catch (const AppError &) {
    }
}

void DATAPROCESS::FlushInput()
{
    try {
        // The number of reads is bounded, so a line that never stops sending cannot hold the
        // program here. RxBuffer is cleared even when the port throws.
        for (int i = 0; i < protocollo::kMaxLettureSvuotamento && m_porta.InAttesa() != 0; ++i)
            m_porta.Ricevi();
    } catch (const AppError &) {
    }
    RxBuffer.clear();
}

bool DATAPROCESS::SendCommand(char gruppo, int numero, const QByteArray &dati)
{
    m_traccia.Log(QStringLiteral("      inizio invio dati"));
    // Runs from 0 to 99 and then starts again at 0.
    Sequenza = Sequenza >= 99 ? 0 : Sequenza + 1;
    const QByteArray frame = Frame(Sequenza, gruppo, numero, "01" + dati);
    // The echo that Esamina looks for: group '1' and number 56 give "1056". It must be set before
    // the answer is read, because it also tells Esamina when an ACK alone is enough.
    CodiceAtteso = gruppo + Cifre(numero, 3);
    UltimoErrore = 0;
    MessaggioErrore.clear();
    RispostaRicevuta = false;
    m_traccia.Hex(frame);
    // Done just before sending, so that bytes left by an earlier command are not read as this
    // one's answer.
    FlushInput();
    try {
        m_porta.Invia(frame);
        return true;
    } catch (const AppError &) {
        RaiseRegError(Stato(), StatoEcr::NessunaRisposta, QStringLiteral("Errore nella trasmissione del comando"));
        return false;
    }
}

// Consumes RxBuffer from the front until the command is settled or the bytes run out. A result of
// -1 means "keep waiting"; ReadReply takes any value from 0 up as final. For example, ACK STX ...
// ETX takes two turns: the first drops the ACK, the second reads the frame.
long DATAPROCESS::Esamina()
{
    for (;;) {
        if (RxBuffer.isEmpty())
            return -1;
        const char primo = RxBuffer.at(0);
        if (primo == ACK) {
            RxBuffer.remove(0, 1);
            // Only the fiscal closing is over with the ACK alone.
            if (CodiceAtteso == "3002") {
                RispostaRicevuta = true;
                return StatoEcr::Fatto;
            }
            continue;
        }
        if (primo != STX) {
            // Bytes before an STX are skipped and the loop looks again from there; with no STX at
            // all the whole buffer is noise and is dropped.
            const qsizetype inizio = RxBuffer.indexOf(STX);
            if (inizio < 0) {
                m_traccia.Log(QStringLiteral("ERR--> arrivati dati NON previsti!!!"));
                RxBuffer.clear();
                return -1;
            }
            RxBuffer.remove(0, inizio);
            continue;
        }
        const qsizetype fine = RxBuffer.indexOf(ETX);
        // The frame is still incomplete: its bytes stay in RxBuffer and the next read is appended
        // to them.
        if (fine < 0)
            return -1;
        const QByteArray frame = RxBuffer.left(fine + 1);
        RxBuffer.remove(0, fine + 1);
        // The ACK goes out before the content is looked at, so error answers and answers to other
        // commands are acknowledged as well.
        Scrivi(QByteArray(1, ACK));
        const Risposta r = LeggiRisposta(frame);
        // Tested before the echo: an error ends the wait whatever command code the frame carries.
        // The number and its text remain in UltimoErrore and MessaggioErrore until the next
        // SendCommand.
        if (r.errore) {
            UltimoErrore = r.numeroErrore;
            MessaggioErrore = QString::fromUtf8(TestoErrore(r.numeroErrore));
            m_traccia.Log(QStringLiteral("Errore ") + MessaggioErrore);
            RispostaRicevuta = true;
            return StatoEcr::Fallito;
        }
        if (EcoCorrisponde(CodiceAtteso, r.codice)) {
            RispostaRicevuta = true;
            CodiceAtteso.clear();
            return StatoEcr::Fatto;
        }
        // The answer of another command (one whose answer came late): it
        // says nothing of this one, which is waited for still.
        m_traccia.Log(QStringLiteral("risposta di un altro comando: ") + FromAnsi(r.codice));
    }
}

long DATAPROCESS::ReadReply()
{
    // With DISABLEACK set nothing is read: after a pause an ACK is sent blindly and the command
    // counts as done, so printer errors do not show in the result. The setting is in tenths of
    // DelayCs's unit: 50 gives DelayCs(5.0).
    if (m_imp.DISABLEACK > 0) {
        DelayCs(m_imp.DISABLEACK / 10.0);
        Scrivi(QByteArray(1, ACK));
        m_traccia.Log(QStringLiteral("Ritardo..."));
        return StatoEcr::Fatto;
    }
    m_traccia.Log(QStringLiteral("in..."));
    // One window covers the whole answer; bytes that arrive do not extend it.
    const protocollo::Finestra finestra(m_imp.TIMEOUT);
    for (;;) {
        if (finestra.Raggiunta()) {
            m_traccia.Log(QStringLiteral("timeout"));
            return StatoEcr::TimeOut;
        }
        const QByteArray letti = Leggi();
        appClock().processPending();
        if (letti.isEmpty()) {
            protocollo::PassoCedendo();
            continue;
        }
        protocollo::BufferLimitato buffer(RxBuffer, protocollo::kCapRisposta);
        // On overflow the collected bytes are dropped, but the wait goes on until the same window
        // ends.
        if (!buffer.Aggiungi(letti)) {
            // A line that sends more than any answer without ending it.
            m_traccia.Log(QStringLiteral("ERR--> arrivati dati NON previsti!!!"));
            RxBuffer.clear();
            continue;
        }
        m_traccia.Hex(RxBuffer);
        const long r = Esamina();
        if (r >= 0)
            return r;
    }
}

long DATAPROCESS::Comando(char gruppo, int numero, const QByteArray &dati)
{
    // The answer's wait lets window messages run: a second command started
    // meanwhile would take this one's answer for its own.
    if (m_inCorso) {
        m_traccia.Log(QStringLiteral("Comando rifiutato: un altro comando è in corso"));
        return StatoEcr::Occupato;
    }
    m_inCorso = true;
    SendCommand(gruppo, numero, dati);
    const long r = ReadReply();
    m_inCorso = false;
    // Masks last for one exchange: a caller sets them before Comando and they are gone when it
    // returns. A command refused as busy returns earlier and leaves them in place.
    m_traccia.TogliMaschere();
    return r;
}

QByteArray DATAPROCESS::Testo(const QString &testo, int limite, bool maiuscolo) const
{
    return protocollo::TestoSicuro(testo, m_imp.CLEAN_CHARS_LEVEL, limite, kDelimitatori, maiuscolo);
}

// Shared refusal of the fiscal members while ScontrinoNonFiscale is set: it is traced and nothing
// is sent.
long DATAPROCESS::Rifiutato()
{
    m_traccia.Log(QStringLiteral("Richiesto comando fiscale all'interno di uno scontrino non fiscale"));
    return kRifiutato;
}

// The caller chooses the result: Display, the courtesy and heading members and a few others pass
// 0, while ImpostaReparti and StampaDGFE pass StatoEcr::NonSupportato.
long DATAPROCESS::NonSupportato(const char *membro, long risultato)
{
    m_traccia.Log(QStringLiteral("Richiesto comando ") + QLatin1String(membro) + QStringLiteral(" non supportato"));
    return risultato;
}

// --- Members that send nothing ----------------------------------------------------

long DATAPROCESS::AnnullaDocumento(const QDateTime &, int, int, Currency, const QString &, const QString &)
{
    return StatoEcr::NonSupportato;
}
long DATAPROCESS::InviaAperturaPraticaReso(const QDateTime &, int, int, const QString &, const QString &)
{
    return StatoEcr::NonSupportato;
}
long DATAPROCESS::Display(const QString &, const QString &, int) { return NonSupportato("Display", 0); }
long DATAPROCESS::InviaCourtesy(const QStringList &) { return NonSupportato("InviaCourtesy", 0); }
long DATAPROCESS::InviaIntestazione(const QStringList &) { return NonSupportato("InviaIntestazione", 0); }
long DATAPROCESS::InviaConferma() { return NonSupportato("InviaConferma", 0); }
long DATAPROCESS::PaperEndResume() { return NonSupportato("PaperEndResume", 0); }
long DATAPROCESS::ClearDisplay() { return NonSupportato("ClearDisplay", 0); }
long DATAPROCESS::ImpostaReparti(const QStringList &)
{
    return NonSupportato("ImpostaReparti", StatoEcr::NonSupportato);
}
long DATAPROCESS::StampaDGFE(long, const QDateTime &, const QDateTime &, long, long)
{
    return NonSupportato("StampaDGFE", StatoEcr::NonSupportato);
}
long DATAPROCESS::RistampaScontrino(const QDateTime &, int) { return StatoEcr::NonSupportato; }
long DATAPROCESS::InviaBarcodeEx(const QString &, int, bool, const QString &) { return StatoEcr::NonSupportato; }
QString DATAPROCESS::GetSerialNo() { return QString(); }

QString DATAPROCESS::Query(const QString &Comando)
{
    // The reply keeps a "key: value" shape even when nothing can be read, and LASTSCO gets two
    // lines, one for NUM and one for TOT.
    if (Comando == QLatin1String("MAT"))
        return QStringLiteral("MAT: ERR ERR NOT_SUPPORTED");
    if (Comando == QLatin1String("LASTSCO"))
        return QStringLiteral("NUM: ERR NOT_SUPPORTED\r\nTOT: ERR NOT_SUPPORTED");
    return Comando + QStringLiteral(": ERR NOT_SUPPORTED");
}

QStringList DATAPROCESS::GetOrdineTotali()
{
    return {QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("R"),
            QStringLiteral("N"), QStringLiteral("CM"), QStringLiteral("CS"), QStringLiteral("CF"),
            QStringLiteral("SN"), QStringLiteral("TR"), QStringLiteral("1"), QStringLiteral("2"),
            QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
            QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9")};
}

// --- Receipt ----------------------------------------------------------------------

long DATAPROCESS::InviaAperturaScontrino(long, const QString &)
{
    // The printer opens the receipt with its first sale line.
    m_traccia.Log(QStringLiteral("  Invia apertura scontrino"));
    // Closing a non-fiscal receipt leaves this flag set. Without this reset the next sale line
    // would be refused.
    ScontrinoNonFiscale = false;
    TotaleScontrino = Currency();
    RigaCortesia = 1;
    return StatoEcr::Fatto;
}

long DATAPROCESS::InviaRiga(float Qta, Currency Prezzo, int Reparto, const QString &Descrizione,
                            Currency ScontoValore, float Sconto)
{
    if (ScontrinoNonFiscale)
        return Rifiutato();
    m_traccia.Log(QStringLiteral("  Invia Riga: qta=%1; prezzo=%2; reparto=%3; descr=%4; Sc. valore=%5; sconto %6")
                      .arg(double(Qta))
                      .arg(Prezzo.formatPlain(4))
                      .arg(Reparto)
                      .arg(Descrizione)
                      .arg(ScontoValore.formatPlain(4))
                      .arg(double(Sconto)));
    // Two digits carry the department: another number would sell to the
    // department its last two digits name.
    if (Reparto < 0 || Reparto > kRepartoMassimo) {
        Stato().MessaggioEcr = QStringLiteral("Reparto non valido");
        return StatoEcr::FuoriIntervallo;
    }
    // Thousandths in seven digits, without the sign: 2.5 becomes "0002500". A quantity of 0 goes
    // out as one piece, "0001000".
    const QByteArray quantita = Qta == 0.0f ? QByteArray("0001000") : Cifre(interi(std::fabs(double(Qta)), 1000.0), 7);
    const QByteArray prezzo = Cifre(centesimi(Prezzo), 9);
    const Currency importo = RoundCurrency(Prezzo.times(double(Qta)), 2);
    TotaleScontrino += importo;
    const QByteArray descrizione =
        Testo(Descrizione, Stato().MaxTextLen, true).leftJustified(kLarghezzaDescrizione, ' ', true);

    // The command number carries what the quantity field cannot: 4 and 5 are for positive whole
    // and fractional quantities, 10 and 11 for negative ones, 3 for zero. So -1.5 goes as command
    // 11 with "0001500".
    int comando = 3;
    if (Qta > 0)
        comando = intero(Qta) ? 4 : 5;
    else if (Qta < 0)
        comando = intero(Qta) ? 10 : 11;
    // The fields have no separators, so each must keep its exact width: 40 blanks, 16 of
    // description, 7 of quantity, the "1", 9 of price and 2 of department, 75 bytes in all.
    const long r = Comando('1', comando, QByteArray(40, ' ') + descrizione + quantita + "1" + prezzo + Cifre(Reparto, 2));
    if (r != StatoEcr::Fatto)
        return r;

    QByteArray campo;
    // A percentage takes precedence over ScontoValore, and the discount follows as a second
    // command once the sale is accepted. On a line of 10.00, a Sconto of 10 sends 23 with "1000"
    // and takes 1.00 off the total; -10 sends 22 and adds 1.00, because subtracting a negative
    // amount raises it. Percentages of 100 or more either way fall through to ScontoValore.
    if (Sconto > 0 && Sconto < 100) {
        campo = percentuale(Sconto);
        TotaleScontrino -= RoundCurrency(importo.times(double(Sconto) / 100.0), 2);
        comando = 23;
    } else if (Sconto > -100 && Sconto < 0) {
        campo = percentuale(Sconto);
        TotaleScontrino -= RoundCurrency(importo.times(double(Sconto) / 100.0), 2);
        comando = 22;
    } else if (ScontoValore > Currency()) {
        campo = Cifre(centesimi(ScontoValore), 9);
        TotaleScontrino -= ScontoValore;
        comando = 21;
    } else {
        return StatoEcr::Fatto;
    }
    return Comando('1', comando, campo);
}

long DATAPROCESS::InviaSubtotale(Currency ScontoValore, float Sconto)
{
    if (ScontrinoNonFiscale)
        return Rifiutato();
    m_traccia.Log(QStringLiteral("  Invia Subtotale: sc. valore=%1; Sc. %=%2")
                      .arg(ScontoValore.formatPlain(4))
                      .arg(double(Sconto)));
    QByteArray campo;
    int comando = 0;
    // Same order of choice as in InviaRiga, but the percentage applies to the running total: from
    // 50.00, a Sconto of 10 leaves 45.00 and -10 gives 55.00.
    if (Sconto > 0 && Sconto < 100) {
        campo = percentuale(Sconto);
        TotaleScontrino -= RoundCurrency(TotaleScontrino.times(double(Sconto) / 100.0), 2);
        comando = 26;
    } else if (Sconto > -100 && Sconto < 0) {
        campo = percentuale(Sconto);
        TotaleScontrino -= RoundCurrency(TotaleScontrino.times(double(Sconto) / 100.0), 2);
        comando = 25;
    } else if (ScontoValore > Currency()) {
        campo = Cifre(centesimi(ScontoValore), 9);
        TotaleScontrino -= ScontoValore;
        comando = 24;
    } else {
        // Reached with a zero or negative ScontoValore and no usable percentage. Nothing is sent,
        // the total stays as it was and the caller still gets Fatto.
        m_traccia.Log(QStringLiteral("  ERR--> Maggiorazione assoluta NON gestita"));
        return StatoEcr::Fatto;
    }
    return Comando('1', comando, campo);
}

long DATAPROCESS::InviaTotale(Currency Importo, const QString &TotType, int TotNum)
{
    if (ScontrinoNonFiscale)
        return Rifiutato();
    m_traccia.Log(QStringLiteral("  Invia Totale"));
    RispostaRicevuta = false;

    int comando = 36;
    bool paga = false;   // a payment of 0 pays the running total
    QByteArray indice;
    // MODE applies to cash chosen through this helper: 2 switches to command 28, which carries no
    // data, while other values keep 36.
    const auto contante = [&] {
        comando = m_imp.MODE == 2 ? 28 : 36;
        paga = m_imp.MODE == 1;
    };
    const auto altro = [&](const char *i) {
        comando = 45;
        indice = i;
    };
    // The type text wins; TotNum counts only when TotType matches none of the named kinds.
    if (TotType == QLatin1String(TipoTotale::Contante)) {
        contante();
    } else if (TotType == QLatin1String(TipoTotale::Assegni)) {
        comando = 44;
        paga = true;
    } else if (TotType == QLatin1String(TipoTotale::CarteCredito)) {
        altro("01");
    } else if (TotType == QLatin1String(TipoTotale::Bancomat)) {
        altro("02");
    } else if (TotType == QLatin1String(TipoTotale::Credito)) {
        altro("00");
    } else if (TotNum >= 10) {
        // Numbers from 10 up always use 36 and bypass the MODE choice.
        comando = 36;
    } else if (TotNum == 2) {
        comando = 44;
    } else if (TotNum == 3) {
        altro("01");
    } else if (TotNum == 4) {
        altro("02");
    } else if (TotNum == 5) {
        altro("00");
    } else if (TotNum >= 6) {
        comando = 45;
        // Numbers 6 to 9 map to indexes "04" to "07", following the "00" to "02" used for 3, 4 and
        // 5.
        indice = Cifre(TotNum - 2, 2);
    } else {
        // 1, and every kind the printer has no payment index for (a count of
        // 0 or below would make a negative index): cash.
        contante();
    }
    if (paga && Importo.isZero())
        Importo = TotaleScontrino;

    QByteArray importo;
    // A positive amount is taken off the running total; zero or less pays what is left. With 20.00
    // due, 5.00 sends "000000500" and leaves 15.00, and a following 0 sends "000001500" and leaves
    // nothing. This runs for commands 28 and 45 too, which do not send the amount, to keep the
    // total up to date.
    if (Importo > Currency()) {
        importo = Cifre(centesimi(Importo), 9);
        TotaleScontrino -= Importo;
    } else {
        importo = Cifre(centesimi(TotaleScontrino), 9);
        TotaleScontrino = Currency();
    }
    if (comando == 28)
        return Comando('1', 28);
    if (comando == 45)
        return Comando('1', 45, indice);
    return Comando('1', comando, importo);
}

long DATAPROCESS::InviaVarCourtesy(const QString &Riga)
{
    if (ScontrinoNonFiscale)
        return Rifiutato();
    if (RigaCortesia > kUltimaRigaCortesia)
        return StatoEcr::Fatto;
    // Tested before the counter moves, so a line refused as busy does not use up a line number.
    if (m_inCorso)
        return Comando('1', 82);   // refused as busy, nothing sent
    const QByteArray riga = protocollo::TestoSicuro(Riga, 0, -1, kDelimitatori);
    const QByteArray numeroRiga = Cifre(RigaCortesia, 2);
    ++RigaCortesia;
    return Comando('1', 82, numeroRiga + riga);
}

long DATAPROCESS::InviaChiusuraScontrino(long)
{
    m_traccia.Log(QStringLiteral("  Invia chiusura scontrino"));
    return Comando('1', 56);
}

// --- Non-fiscal receipt and text ---------------------------------------------------

long DATAPROCESS::InviaAperturaScontrinoNF(long)
{
    m_traccia.Log(QStringLiteral("Richiesto comando InviaAperturaScontrinoNF "));
    const long r = Comando('1', 63);
    // Set whatever the printer answered. From here the fiscal sale, subtotal, payment and courtesy
    // members refuse until a member that clears the flag runs, such as InviaAperturaScontrino or
    // one of the reports.
    ScontrinoNonFiscale = true;
    return r;
}

long DATAPROCESS::InviaChiusuraScontrinoNF(long)
{
    m_traccia.Log(QStringLiteral("Richiesto comando InviaChiusuraScontrinoNF"));
    return Comando('1', 65);
}

long DATAPROCESS::InviaTesto(const QString &Testo)
{
    if (m_imp.DISABLETEXT) {
        m_traccia.Log(QStringLiteral("    DISATTIVATO invia testo:") + Testo);
        return StatoEcr::Fatto;
    }
    // The parameter hides the method of the same name, hence this->.
    const QByteArray testo = this->Testo(Testo, -1, true);
    m_traccia.Log(QStringLiteral("    invia testo:") + FromAnsi(testo));
    // An open non-fiscal receipt comes first: its text is padded or cut to 37 characters after a
    // "1". Otherwise TEXT2VARCOURTESY sends the text as a numbered courtesy line, subject to the
    // limit of 30, and without it command 66 is used.
    if (ScontrinoNonFiscale)
        return Comando('1', 64, "1" + testo.leftJustified(kLarghezzaTestoNF, ' ', true));
    if (m_imp.TEXT2VARCOURTESY)
        return InviaVarCourtesy(FromAnsi(testo));
    return Comando('1', 66, testo);
}

// --- Other commands ---------------------------------------------------------------

long DATAPROCESS::InviaAperturaCassetto()
{
    m_traccia.Log(QStringLiteral("  Invia apertura cassetto"));
    return Comando('1', 50);
}

long DATAPROCESS::InviaCodiceFiscale(const QString &CodiceFiscale)
{
    ScontrinoNonFiscale = false;
    const QString codice = CodiceFiscale.trimmed();
    // Length alone picks the command: 16 characters or more go as 61 with a limit of 16, shorter
    // codes as 60 with a limit of 11.
    const bool lungo = codice.size() > 15;
    const QByteArray dati = protocollo::CodiceSicuro(codice, lungo ? kMaxCodiceFiscale : kMaxPartitaIva);
    // A customer's code never reaches the trace in the clear.
    m_traccia.Maschera(dati);
    m_traccia.Log(QStringLiteral("  Invia codice fiscale:") + m_traccia.Mascherato(codice));
    const long r = Comando('1', lungo ? 61 : 60, dati);
    // Repeated here because Comando returns before removing the masks when it refuses a command as
    // busy.
    m_traccia.TogliMaschere();
    return r;
}

long DATAPROCESS::InviaRapportoTotali()
{
    ScontrinoNonFiscale = false;
    m_traccia.Log(QStringLiteral("  Invia rapporto totali"));
    return Comando('2', 1);
}

long DATAPROCESS::InviaGiornaleIVA()
{
    ScontrinoNonFiscale = false;
    m_traccia.Log(QStringLiteral("  Invia stampa giornale IVA"));
    return Comando('2', 3, "00");
}

long DATAPROCESS::InviaChiusuraFiscale()
{
    ScontrinoNonFiscale = false;
    m_traccia.Log(QStringLiteral("  Invia chiusura fiscale"));
    // Group '3' and number 2 make the expected code "3002", the one Esamina completes on a bare
    // ACK. If either changes, that comparison must change with it.
    return Comando('3', 2);
}

long DATAPROCESS::VerificaRegistratoreConnesso()
{
    // With fNoTest set the check succeeds without touching the port.
    if (fNoTest)
        return StatoEcr::Fatto;
    m_traccia.Log(QStringLiteral("  Invia verifica connessione"));
    // The connection test is the receipt-close command.
    return Comando('1', 56);
}
