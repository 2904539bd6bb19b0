// The Compass driver: the frame, the exchange of one command and its
// reply, and the members that build the receipt.
#include "fiscal/drivers/compass/COMPASS.h"

#include "fiscal/modFiskora.h"
#include "fiscal/protocol/Attese.h"
#include "fiscal/protocol/Testi.h"
#include "platform/Ansi.h"
#include "platform/Clock.h"
#include "platform/Comm.h"

#include <cmath>

// Turns calls for receipts and reports into framed commands on the port, one at a time.
// SendCommand writes a frame and waits; mvarCommObj_OnComm gathers the reply, and the two share
// RxText, ReplyDone and ReplyMode. A receipt needs its calls in order: the opening clears the tax
// code and the payment totals, the first row sends the header with the tax code, InviaTotale just
// adds up in memory, and the closing sends those sums. A status of 0 means success; other values
// go back to the caller.
QUINDARO_REGISTRA_DRIVER(13, COMPASS)

namespace compass {

// The check is the XOR of the command's bytes, starting from 0xFF, written as two upper-case hex
// digits. For "*q": FF xor 2A is D5, xor 71 is A4, so the frame is ESC P *q A4 ESC \. The six
// bytes reserved beyond the command are this wrapping.
QByteArray BuildFrame(const QByteArray &comando)
{
    unsigned char x = 0xFF;
    for (char c : comando)
        x ^= static_cast<unsigned char>(c);
    QByteArray f;
    f.reserve(comando.size() + 6);
    f.append(ESC).append('P').append(comando).append(QByteArray::number(x, 16).toUpper().rightJustified(2, '0'));
    f.append(ESC).append('\\');
    return f;
}

QByteArray CleanText(const QString &testo, int lunghezza)
{
    // The LF goes on before the cut, so it ends only a text shorter than lunghezza: with 16,
    // "PANE" becomes five bytes, while a text of 16 or more fills the field and carries no LF.
    return (protocollo::SenzaControlli(testo, -1, QByteArray(1, FE)) + LF).left(lunghezza);
}

} // namespace compass

using namespace compass;

namespace {

constexpr int kAttesa = 15;            // seconds for a reply
constexpr qint64 kVerificaTardiva = 10;
constexpr int kLarghezzaDescrizione = 16;
constexpr int kMaxCodice = 16;
constexpr qint64 kAttesaBreveMs = 300;

const QByteArray kTestataRisposta = QByteArray(1, ESC) + "P#Z";

// Whole cents, rounded before the integer division so that the division has no fraction to drop:
// 12.50 gives 1250.
long long centesimi(Currency c) { return c.rounded(2).raw() / (Currency::kScale / 100); }
QByteArray cifre(long long v) { return QByteArray::number(v); }

} // namespace

COMPASS::COMPASS(EcrState &stato) : FiscalDriver(stato), m_traccia(stato)
{
    CreatedAt = appClock().now();
    LateCheckDone = false;
    WarnNoRtMode(Stato());
}

// The connection's context object is the port, not the driver, so Qt would keep it after the
// driver is gone and the lambda would call a dead object.
COMPASS::~COMPASS() { QObject::disconnect(m_ricezione); }

void COMPASS::SetCommObj(Comm *port)
{
    QObject::disconnect(m_ricezione);
    FiscalDriver::SetCommObj(port);
    m_porta.Imposta(port);
    if (port)
        m_ricezione = QObject::connect(port, &Comm::OnComm, port, [this] { mvarCommObj_OnComm(); });
}

void COMPASS::mvarCommObj_OnComm()
{
    Comm *porta = m_porta.Porta();
    if (!porta || porta->CommEvent() != CommEventCode::kReceive)
        return;
    // Bytes are added to RxText across events, since a reply may arrive in pieces.
    protocollo::BufferLimitato buffer(RxText, protocollo::kCapRisposta);
    try {
        for (int i = 0; i < protocollo::kMaxLettureSvuotamento && m_porta.InAttesa() > 0; ++i) {
            const QByteArray pezzo = m_porta.Ricevi();
            buffer.Aggiungi(pezzo);
            // Mode 1 takes any bytes as the reply; the other modes wait for a piece ending in the
            // backslash that closes a frame.
            if (ReplyMode == 1 || pezzo.endsWith('\\'))
                ReplyDone = true;
        }
    } catch (const AppError &) {
    }
}

// One write, one reply: a command whose reply did not come is never sent
// again, the caller learns it from the status.
long COMPASS::SendCommand(const QByteArray &Command, long modo)
{
    // The handler must run during the wait below, so other code may run then too; a second command
    // would overwrite the reply state of the first and is turned away.
    if (m_inCorso)
        return StatoEcr::Occupato;
    m_inCorso = true;
    // Cleared before the write, so that a quick reply is not wiped out and an old one is not taken
    // for the new.
    RxText.clear();
    ReplyDone = false;
    ReplyMode = modo;
    const protocollo::Finestra finestra(kAttesa);
    const QByteArray frame = BuildFrame(Command);
    m_traccia.Log(QStringLiteral("Inizio invio dati..."));
    m_traccia.Hex(frame);
    try {
        m_porta.Invia(frame);
    } catch (const AppError &e) {
        // Released here as well, or later commands would all be answered Occupato.
        m_inCorso = false;
        Stato().MessaggioEcr = e.description();
        return StatoEcr::FrameRifiutato;
    }
    const QDateTime scritto = appClock().now();
    while (!ReplyDone && !finestra.RaggiuntaInValoreAssoluto()) {
        // Short turns while the reply is due, then hundredths.
        if (scritto.msecsTo(appClock().now()) < kAttesaBreveMs)
            protocollo::PassoBreve(true);
        else
            protocollo::PassoCedendo();
    }
    m_inCorso = false;
    if (!ReplyDone)
        return StatoEcr::TimeOut;
    // Modes 1 and 2 ask only that a reply came; its content is not checked.
    if (modo != 0)
        return 0;
    const auto errore = [&](const QString &testo, long stato) {
        Stato().MessaggioEcr = testo;
        m_traccia.Log(testo);
        m_traccia.Hex(RxText);
        return stato;
    };
    if (!RxText.startsWith(kTestataRisposta))
        return errore(QStringLiteral("Ricevuta stringa non corretta da ECR"), StatoEcr::RispostaErrata);
    // The header takes four bytes, so the echoed command is at positions 5 and 6 and the outcome
    // at 7: "*l" followed by "0" accepts a row. A late reply to an earlier, different command is
    // caught here.
    if (protocollo::Campo(RxText, 5, 2) != Command.left(2))
        return errore(QStringLiteral("Ricevuto risposta a comando fuori sequenza"), StatoEcr::RispostaErrata);
    const QByteArray esito = protocollo::Campo(RxText, 7, 1);
    if (esito == "0")
        return 0;
    return errore(QStringLiteral("Ricevuto da ECR codice di errore ") + FromAnsi(esito), StatoEcr::Fallito);
}

// --- Members that send nothing ----------------------------------------------------

long COMPASS::AnnullaDocumento(const QDateTime &, int, int, Currency, const QString &, const QString &)
{
    return StatoEcr::NonSupportato;
}
long COMPASS::InviaAperturaPraticaReso(const QDateTime &, int, int, const QString &, const QString &)
{
    return StatoEcr::NonSupportato;
}
// The members answering 0 drop their data without failing the caller's sequence; NonSupportato
// reports that the operation was not carried out.
long COMPASS::Display(const QString &, const QString &, int) { return 0; }
long COMPASS::InviaVarCourtesy(const QString &) { return 0; }
long COMPASS::InviaCourtesy(const QStringList &) { return 0; }
long COMPASS::InviaIntestazione(const QStringList &) { return 0; }
long COMPASS::InviaConferma() { return 0; }
long COMPASS::PaperEndResume() { return 0; }
long COMPASS::InviaAperturaScontrinoNF(long) { return StatoEcr::NonSupportato; }
long COMPASS::InviaChiusuraScontrinoNF(long) { return StatoEcr::NonSupportato; }
long COMPASS::InviaTesto(const QString &) { return 0; }
QString COMPASS::GetSerialNo() { return QString(); }
long COMPASS::ClearDisplay() { return 0; }
long COMPASS::ImpostaReparti(const QStringList &) { return StatoEcr::NonSupportato; }
long COMPASS::StampaDGFE(long, const QDateTime &, const QDateTime &, long, long) { return StatoEcr::NonSupportato; }
long COMPASS::InviaBarcodeEx(const QString &, int, bool, const QString &) { return StatoEcr::NonSupportato; }
long COMPASS::RistampaScontrino(const QDateTime &, int) { return StatoEcr::NonSupportato; }

QString COMPASS::Query(const QString &Comando)
{
    if (Comando == QLatin1String("MAT"))
        return QStringLiteral("MAT: ERR ERR NOT_SUPPORTED");
    if (Comando == QLatin1String("LASTSCO"))
        return QStringLiteral("NUM: ERR NOT_SUPPORTED\r\nTOT: ERR NOT_SUPPORTED");
    return Comando + QStringLiteral(": ERR NOT_SUPPORTED");
}

QStringList COMPASS::GetOrdineTotali()
{
    // The closing sends sums, so the order in which payments are passed to InviaTotale does not
    // change it.
    return {QStringLiteral("A"),  QStringLiteral("B"),  QStringLiteral("R"),  QStringLiteral("C"),
            QStringLiteral("N"),  QStringLiteral("CM"), QStringLiteral("CS"), QStringLiteral("CF"),
            QStringLiteral("SN"), QStringLiteral("TR"), QStringLiteral("1"),  QStringLiteral("2"),
            QStringLiteral("3"),  QStringLiteral("4"),  QStringLiteral("5"),  QStringLiteral("6"),
            QStringLiteral("7"),  QStringLiteral("8"),  QStringLiteral("9")};
}

// --- Reports --------------------------------------------------------------------------

long COMPASS::Rapporto(const QByteArray &seconda)
{
    long r = SendCommand(QByteArray("*i0000") + LF);
    if (r == 0)
        r = SendCommand(seconda);
    // Sent even when a step before it failed; its own status is ignored so that the caller gets
    // the first failure.
    SendCommand("*q");
    return r;
}

long COMPASS::InviaChiusuraFiscale() { return Rapporto(QByteArray("#z0") + FE); }
long COMPASS::InviaGiornaleIVA() { return Rapporto(QByteArray("#z2") + FE); }
long COMPASS::InviaRapportoTotali() { return Rapporto(QByteArray("#a1") + FE + "1" + FE); }

// --- Receipt --------------------------------------------------------------------------

long COMPASS::InviaAperturaScontrino(long, const QString &)
{
    // The header waits for the first row, which leaves room for InviaCodiceFiscale after the
    // opening. A code given before the opening is erased here, and one given after the first row
    // is not sent.
    HeaderSent = false;
    TaxCode.clear();
    PayTotals.fill(Currency());
    return SendCommand(QByteArray("*i1111") + LF);
}

long COMPASS::InviaCodiceFiscale(const QString &CodiceFiscale)
{
    TaxCode = protocollo::CodiceSicuro(CodiceFiscale, kMaxCodice);
    return 0;
}

long COMPASS::InviaRiga(float Qta, Currency Prezzo, int Reparto, const QString &Descrizione, Currency ScontoValore,
                        float Sconto)
{
    if (!HeaderSent) {
        // The tax code is masked in the trace for this one exchange; the masks come off before the
        // status is tested, so an error leaves none behind. HeaderSent stays false on failure, and
        // the next row tries the header again.
        m_traccia.Maschera(TaxCode);
        const long r = SendCommand(TaxCode.isEmpty() ? QByteArray("*t") : "*t" + TaxCode + LF);
        m_traccia.TogliMaschere();
        if (r != 0)
            return r;
        HeaderSent = true;
    }
    // Two pieces at 1.50 in department 3, "PANE", 0.20 off: *l0 FE 1 FE 3 TAB PANE LF 150 TAB 2000
    // TAB 101 FE 20 TAB. The sign of the quantity is carried by the 0 or 2 alone.
    QByteArray c = "*l";
    c += Qta >= 0 ? "0" : "2";
    c += FE;
    c += "1";
    c += FE;
    c += cifre(Reparto) + TAB + CleanText(Descrizione, kLarghezzaDescrizione) + cifre(centesimi(Prezzo)) + TAB;
    // Thousandths without sign, left out for exactly 1: 0.5 sends 500, and -1 still sends 1000.
    if (Qta != 1.0f)
        c += cifre(std::llround(std::fabs(double(Qta)) * 1000.0)) + TAB;
    // An amount takes precedence over a percentage, and one adjustment at most is sent. The code
    // carries the sign, so the value is positive: -5 percent becomes 104 with 500, in hundredths.
    if (ScontoValore > Currency())
        c += "101" + QByteArray(1, FE) + cifre(centesimi(ScontoValore)) + TAB;
    else if (ScontoValore < Currency())
        c += "103" + QByteArray(1, FE) + cifre(centesimi(-ScontoValore)) + TAB;
    else if (Sconto > 0)
        c += "102" + QByteArray(1, FE) + cifre(std::llround(double(Sconto) * 100.0)) + TAB;
    else if (Sconto < 0)
        c += "104" + QByteArray(1, FE) + cifre(std::llround(-double(Sconto) * 100.0)) + TAB;
    const long r = SendCommand(c);
    if (r != 0)
        SendCommand("*x");
    return r;
}

long COMPASS::InviaSubtotale(Currency ScontoValore, float Sconto)
{
    // Mode 2, so 0 means only that a complete reply came. A discount is not passed on: the command
    // still goes out, and the caller gets RispostaErrata.
    const long r = SendCommand("*u", 2);
    return ScontoValore.isZero() && Sconto == 0 ? r : long(StatoEcr::RispostaErrata);
}

// The total of a payment by its kind and, apart from it, by its number.
// The unpaid kinds go to the credit total; a payment neither picks (meal
// tickets, a count of 0) is cash, so no amount is left out of the closing.
long COMPASS::InviaTotale(Currency Importo, const QString &TotType, int TotNum)
{
    int perTipo = 0;
    if (TotType == QLatin1String(TipoTotale::Contante))
        perTipo = 1;
    else if (TotType == QLatin1String(TipoTotale::Assegni))
        perTipo = 2;
    else if (TotType == QLatin1String(TipoTotale::CarteCredito))
        perTipo = 3;
    else if (TotType == QLatin1String(TipoTotale::Bancomat))
        perTipo = 4;
    else if (TotType == QLatin1String(TipoTotale::Credito) || TotType == QLatin1String(TipoTotale::NonPagatoMerci)
             || TotType == QLatin1String(TipoTotale::NonPagatoServizi)
             || TotType == QLatin1String(TipoTotale::NonPagatoFatture)
             || TotType == QLatin1String(TipoTotale::NonPagatoSsn))
        perTipo = 5;
    int perNumero = 0;
    if (TotNum == 1 || TotNum == -3)
        perNumero = 1;
    else if (TotNum >= 2 && TotNum <= 5)
        perNumero = TotNum;
    // A kind not listed above with TotNum 0 goes to the first total; with TotNum 3 it goes to the
    // third alone.
    if (perTipo == 0 && perNumero == 0)
        perTipo = 1;
    if (perTipo)
        PayTotals[size_t(perTipo - 1)] += Importo;
    if (perNumero)
        PayTotals[size_t(perNumero - 1)] += Importo;
    return 0;
}

long COMPASS::InviaChiusuraScontrino(long)
{
    // Slots count from 1 here. With 5.00 in the first and 10.00 in the third, the command is *e500
    // TAB 0 FE 0 TAB 0 TAB 1000 TAB 0 TAB 0 TAB.
    const auto t = [&](int i) { return cifre(centesimi(PayTotals[size_t(i - 1)])); };
    const QByteArray c = "*e" + t(1) + TAB + "0" + FE + "0" + TAB + t(2) + TAB + t(3) + TAB + t(4) + TAB + t(5) + TAB;
    const long r = SendCommand(c);
    // On failure *x goes before *q, and *q is sent either way; the status returned is that of *e.
    if (r != 0)
        SendCommand("*x");
    SendCommand("*q");
    return r;
}

// --- Other commands ---------------------------------------------------------------

long COMPASS::InviaAperturaCassetto() { return SendCommand("*w"); }

long COMPASS::VerificaRegistratoreConnesso()
{
    if (!fNoTest)
        return SendCommand(QByteArray(1, ENQ), 1);
    if (LateCheckDone)
        return 0;
    const long r = SendCommand(QByteArray(1, DLE), 1);
    // The age is read after the exchange, so its wait counts. A check ending 10 seconds after
    // construction is repeated at the next call; one ending at 11 is the last, and later calls
    // return 0 without using the port.
    LateCheckDone = CreatedAt.secsTo(appClock().now()) > kVerificaTardiva;
    return r;
}
