// The Olivetti ELA 1.6 driver: commands, the receive handler, the receipt's
// running totals and the department journal.
#include "fiscal/drivers/olivetti/OLIVETTIELA16.h"

#include "fiscal/drivers/olivetti/ElaFrame.h"
#include "fiscal/modFiskora.h"
#include "fiscal/protocol/Testi.h"
#include "platform/Comm.h"
#include "platform/UserSettings.h"

#include <cmath>

// Drives a receipt printer through framed commands and keeps the receipt's running totals.
// SendCommand records the prefix its answer must have and writes the frame; WaitReply then yields
// until the receive handler has collected that answer and leggiStato has set RispostaRicevuta, or
// time runs out. Meanwhile m_inAttesa keeps other members from sending. An error status from the
// device goes to RaiseRegError and does not change the member's result code. Opening a receipt
// clears TotaleScontrino and TotaliReparto, lines and discounts move both, and closing adds the
// departments to the stored journal.
QUINDARO_REGISTRA_DRIVER(9, OLIVETTIELA16)

namespace {

constexpr int kAttesaSecondi = 10;
// An XOFF starts the wait again; a printer that sends nothing but XOFF
// cannot hold the program for more than this many further waits.
constexpr int kMaxRipreseXoff = 5;
constexpr int kLunghezzaDescrizione = 15;
inline const char kSezioneGiornale[] = "OLIVETTIELA16";
inline const char kTestoTrasmissione[] = "Errore nella trasmissione del comando";
inline const char kTestoTimeout[] = "Timeout attendendo risposta";
inline const char kRicevutoDaEcr[] = "Ricevuto da ECR:\r\n";
// A device status n is reported as Errore 1000 + n.
constexpr int kErroreBase = 1000;
constexpr int kErroreTrasmissione = 2;

QString sezione() { return SezioneModello(OLIVETTIELA16::kModello); }

double numeroIni(const QString &chiave, const char *predefinito)
{
    return ValEcr(ReadFiskoraIni(chiave, QString::fromLatin1(predefinito), sezione()));
}

QString chiaveGiornale(const char *nome, int i) { return QString::fromLatin1(nome) + QString::number(i); }

Currency letturaGiornale(const QString &chiave)
{
    return Currency::fromDouble(ValEcr(GetSetting(QString::fromLatin1(kAppName), QString::fromLatin1(kSezioneGiornale),
                                                  chiave, QString())));
}

QByteArray percentuale(float sconto)
{
    return (ela::NumeroBreve(sconto, QLatin1Char('.'), true) + QLatin1Char('%')).toLatin1();
}

// The type text decides first and the number only when the text matches none of the five: an
// unknown type with number 3 prints CARTA DI CREDITO. When neither is known the payment counts as
// cash.
QByteArray testoPagamento(const QString &tipo, int numero)
{
    if (tipo == QLatin1String(TipoTotale::Contante))
        return "CONTANTE";
    if (tipo == QLatin1String(TipoTotale::Assegni))
        return "ASSEGNO";
    if (tipo == QLatin1String(TipoTotale::CarteCredito))
        return "CARTA DI CREDITO";
    if (tipo == QLatin1String(TipoTotale::Bancomat))
        return "BANCOMAT";
    if (tipo == QLatin1String(TipoTotale::Credito))
        return "CREDITO";
    switch (numero) {
    case 2: return "ASSEGNO";
    case 3: return "CARTA DI CREDITO";
    case 4: return "BANCOMAT";
    case 5: return "CREDITO";
    default: return "CONTANTE";
    }
}

} // namespace

OLIVETTIELA16::OLIVETTIELA16(EcrState &stato) : FiscalDriver(stato)
{
    m_openDrawer = numeroIni(QStringLiteral("OPENDRAWER"), "0") == 1.0;
    m_openExtended = numeroIni(QStringLiteral("OPENEXTENDED"), "0") == 1.0;
    const double righe = std::nearbyint(numeroIni(QStringLiteral("FOOTERROW"), "0"));
    // Limited to 1000 before the conversion, since a double outside the range of int has no
    // defined result. A setting of 2.6 was rounded to 3 above; zero, negative and non-finite
    // values give no footer rows.
    m_footerRow = std::isfinite(righe) && righe > 0 ? int(std::min(righe, 1000.0)) : 0;
    m_cutterOn = numeroIni(QStringLiteral("CUTTERON"), "0") == 1.0;
    m_modoReso = numeroIni(QStringLiteral("MODORESO"), "0") == 1.0;
}

// The connected lambda holds this object's address, so it must not stay connected to a port that
// outlives the driver.
OLIVETTIELA16::~OLIVETTIELA16() { QObject::disconnect(m_connessione); }

void OLIVETTIELA16::SetCommObj(Comm *port)
{
    // The old connection goes first; otherwise setting the same port twice would run the handler
    // twice for each event. With a null port no handler is connected and scrivi throws.
    QObject::disconnect(m_connessione);
    FiscalDriver::SetCommObj(port);
    if (port)
        m_connessione = QObject::connect(port, &Comm::OnComm, [this] { mvarCommObj_OnComm(); });
}

// --- Frames and answers ---------------------------------------------------------

void OLIVETTIELA16::scrivi(const QByteArray &bytes)
{
    if (!m_commObj)
        throw CommError(Errori::kOggettoNonImpostato);
    m_commObj->OutputBytes(bytes);
}

bool OLIVETTIELA16::SendCommand(const QByteArray &codice, const std::vector<QByteArray> &campi)
{
    // The length character is part of the prefix, so "112" cannot match the answer to a longer
    // code that begins with the same digits. It is set before the write, so the handler does not
    // compare a quick answer with the previous prefix.
    PrefissoAtteso = ela::STX + ela::ConLunghezza(codice);
    // Built outside the try: a field over kMaxCampo throws to the caller instead of being reported
    // as a transmission error. Frame keeps the low 16 bits of the sum and sets no limit of 32767.
    const QByteArray frame = ela::Frame(ela::CorpoFinoAllUltimo(codice, campi));
    StatoEcrRisposta = 0;
    MessaggioStato.clear();
    // Must be cleared before the write. Left set by the previous exchange, it would make WaitReply
    // return at once without this command's answer.
    RispostaRicevuta = false;
    try {
        scrivi(frame);
    } catch (const AppError &) {   // CommError too: no port, or a closed one
        RaiseRegError(Stato(), kErroreTrasmissione, QString::fromLatin1(kTestoTrasmissione));
        return false;
    }
    return true;
}

bool OLIVETTIELA16::WaitReply()
{
    m_finestra = protocollo::Finestra(kAttesaSecondi);
    m_ripreseXoff = 0;
    m_inAttesa = true;
    // When the flag is already set the loop does not run and the wait succeeds at once.
    // InviaChiusuraScontrino and InviaGiornaleIVA call it in that state.
    while (!RispostaRicevuta) {
        protocollo::PassoCedendo();
        // The flag is tested again because the answer may have come during the step just made; it
        // then counts even if the time has also run out.
        if (!RispostaRicevuta && m_finestra.Superata()) {
            m_inAttesa = false;
            RaiseRegError(Stato(), StatoEcr::TimeOut, QString::fromLatin1(kTestoTimeout));
            return false;
        }
    }
    m_inAttesa = false;
    return true;
}

long OLIVETTIELA16::inviaEAttendi(const QByteArray &codice, const std::vector<QByteArray> &campi)
{
    // The result is not looked at: a failed write has already been reported, and the wait then
    // ends with TimeOut when nothing arrives.
    SendCommand(codice, campi);
    return WaitReply() ? 0L : long(StatoEcr::TimeOut);
}

void OLIVETTIELA16::mvarCommObj_OnComm()
{
    if (!m_commObj)
        return;
    QByteArray letti;
    try {
        letti = m_commObj->InputBytes();
    } catch (const AppError &) {
        return;
    }
    protocollo::BufferLimitato buffer(BufferRx, protocollo::kCapRisposta);
    if (!buffer.Aggiungi(letti)) {
        // A line that sends more than any answer holds: what came before is
        // dropped rather than let the buffer grow.
        BufferRx = letti.right(protocollo::kCapRisposta);
    }
    // Bytes are collected on every event but taken apart only on a receive event; until then they
    // stay in BufferRx.
    if (m_commObj->CommEvent() != CommEventCode::kReceive)
        return;
    elaboraBuffer();
}

// Works from the head of the buffer. Each pass removes at least one byte or returns to wait for
// the rest of a frame, so the loop ends. Several answers in one event are handled in order.
void OLIVETTIELA16::elaboraBuffer()
{
    while (!BufferRx.isEmpty()) {
        const char c = BufferRx.at(0);
        if (c == ela::XOFF) {
            BufferRx.remove(0, 1);
            // With ten seconds for each window and five restarts, one wait lasts about sixty
            // seconds at the longest. Further XOFF bytes are removed without restarting it.
            if (m_ripreseXoff < kMaxRipreseXoff) {
                ++m_ripreseXoff;
                m_finestra = protocollo::Finestra(kAttesaSecondi);
            }
        } else if (c == ela::XON || c == ela::ACK) {
            BufferRx.remove(0, 1);
        } else if (c == ela::STX) {
            const qsizetype fine = BufferRx.indexOf(ela::ETX);
            if (fine < 0)
                return;   // the rest of the frame comes with a later event
            const QByteArray frame = BufferRx.left(fine + 1);
            // Taken out before it is handled, so an event that arrives during the error report or
            // the ACK cannot read the same frame again.
            BufferRx.remove(0, fine + 1);
            // A frame with another prefix, such as a late or repeated answer, changes no state but
            // is still acknowledged below.
            if (frame.startsWith(PrefissoAtteso))
                leggiStato(frame);
            try {
                scrivi(QByteArray(1, ela::ACK));
            } catch (const AppError &) {
            }
        } else {
            // Bytes that start no frame are skipped up to the next STX; a NAK takes this path too.
            // The first byte is not STX here, so at least one byte goes.
            const qsizetype stx = BufferRx.indexOf(ela::STX);
            if (stx < 0)
                BufferRx.clear();
            else
                BufferRx.remove(0, stx);
        }
    }
}

void OLIVETTIELA16::leggiStato(const QByteArray &frame)
{
    // The status field follows the prefix and ends before the sum and ETX.
    const qsizetype pos = PrefissoAtteso.size();
    // Index of the first sum digit: four digits and ETX make five. For "1300" answered with status
    // "0" the frame has 13 bytes, the prefix 6, and finecampi is 8: byte 6 is the length character
    // '!' (33, so 1) and byte 7 the status.
    const qsizetype finecampi = frame.size() - 5;
    QByteArray cifre;
    if (pos < finecampi) {
        const int n = static_cast<unsigned char>(frame.at(pos)) - 32;
        // A length that claims more than the frame holds is cut before the sum, so sum digits are
        // not read as status.
        if (n > 0)
            cifre = frame.mid(pos + 1, std::min<qsizetype>(n, finecampi - pos - 1));
    }
    const double v = ValEcr(QString::fromLatin1(cifre));
    // The bound keeps the conversion to int, and the sum with kErroreBase, within range; a value
    // outside it counts as status 0.
    StatoEcrRisposta = std::isfinite(v) && std::fabs(v) < 1e6 ? int(v) : 0;
    // Set for an error status as well: any answer with the expected prefix ends the wait.
    RispostaRicevuta = true;
    MessaggioStato = testoStato(StatoEcrRisposta);
    // No frame begins with this text: a repeated answer is not taken for
    // the answer to the next command.
    PrefissoAtteso = "False";
    // Statuses 0, 10 and 12 have no text and are not reported. Status 6 is reported as 1006 with
    // "Coperchio aperto".
    if (!MessaggioStato.isEmpty())
        RaiseRegError(Stato(), kErroreBase + StatoEcrRisposta, QString::fromLatin1(kRicevutoDaEcr) + MessaggioStato);
}

QString OLIVETTIELA16::testoStato(int stato)
{
    switch (stato) {
    case 0: case 10: case 12: return QString();
    case 1: return QStringLiteral("Periferica sconnessa");
    case 2: return QStringLiteral("Comando non gestito");
    case 3: return QStringLiteral("Stringa non valida");
    case 4: return QStringLiteral("Carta incastrata nella stampante");
    case 5: return QStringLiteral("Comando non compatibile");
    case 6: return QStringLiteral("Coperchio aperto");
    case 7: case 11: case 13: case 14: case 15: case 16: case 17:
        return QStringLiteral("Carta terminata o problema carta");
    case 8: return QStringLiteral("Anomalia generica");
    case 999: return QStringLiteral("Verificare posizione chiave!");
    default: return QStringLiteral("Errore registratore di cassa");
    }
}

// --- Members that send nothing ----------------------------------------------------

long OLIVETTIELA16::AnnullaDocumento(const QDateTime &, int, int, Currency, const QString &, const QString &)
{
    return StatoEcr::NonSupportato;
}
long OLIVETTIELA16::InviaAperturaPraticaReso(const QDateTime &, int, int, const QString &, const QString &)
{
    return StatoEcr::NonSupportato;
}
long OLIVETTIELA16::InviaAperturaScontrinoNF(long) { return StatoEcr::NonSupportato; }
long OLIVETTIELA16::InviaChiusuraScontrinoNF(long) { return StatoEcr::NonSupportato; }
long OLIVETTIELA16::ImpostaReparti(const QStringList &) { return StatoEcr::NonSupportato; }
long OLIVETTIELA16::StampaDGFE(long, const QDateTime &, const QDateTime &, long, long) { return StatoEcr::NonSupportato; }
long OLIVETTIELA16::InviaBarcodeEx(const QString &, int, bool, const QString &) { return StatoEcr::NonSupportato; }
long OLIVETTIELA16::RistampaScontrino(const QDateTime &, int) { return StatoEcr::NonSupportato; }

QStringList OLIVETTIELA16::GetOrdineTotali()
{
    return {"A", "B", "R", "N", "C", "CM", "CS", "CF", "SN", "TR", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
}

QString OLIVETTIELA16::Query(const QString &Comando)
{
    if (Comando == QLatin1String("MAT"))
        return QStringLiteral("MAT: ERR ERR NOT_SUPPORTED");
    if (Comando == QLatin1String("LASTSCO"))
        return QStringLiteral("NUM: ERR NOT_SUPPORTED\r\nTOT: ERR NOT_SUPPORTED");
    return Comando + QStringLiteral(": ERR NOT_SUPPORTED");
}

// --- Receipt ------------------------------------------------------------------------

void OLIVETTIELA16::caricaAliquote()
{
    // The keys count from 0 and the departments from 1: IvaAli0 holds the rate of department 1.
    for (int i = 0; i < kReparti; ++i) {
        const double v = ValEcr(GetSetting(QString::fromLatin1(kAppName), QString::fromLatin1(kSezioneGiornale),
                                           chiaveGiornale("IvaAli", i), QString()));
        AliquoteReparto[size_t(i)] = std::isfinite(v) ? float(v) : 0.0F;
    }
}

long OLIVETTIELA16::InviaAperturaScontrino(long, const QString &)
{
    if (m_inAttesa)
        return StatoEcr::Occupato;
    // Cleared before the command goes out, so the totals start from zero even when the opening
    // gets no answer.
    TotaleScontrino = Currency();
    TotaliReparto.fill(Currency());
    caricaAliquote();
    if (m_openExtended)
        return inviaEAttendi("1322", {"1", "2"});
    return inviaEAttendi("1322");
}

long OLIVETTIELA16::InviaRiga(float Qta, Currency Prezzo, int Reparto, const QString &Descrizione,
                              Currency ScontoValore, float Sconto)
{
    if (m_inAttesa)
        return StatoEcr::Occupato;
    // The department tables have eight entries: another department is
    // refused before anything is sent or counted.
    if (Reparto < 1 || Reparto > kReparti) {
        Stato().MessaggioEcr = QStringLiteral("Reparto fuori intervallo");
        return StatoEcr::FuoriIntervallo;
    }
    Currency &reparto = TotaliReparto[size_t(Reparto - 1)];
    RispostaRicevuta = false;
    const Currency L = Prezzo.times(Qta);
    const QByteArray aliquota = ela::ImportoVirgola(Currency::fromDouble(AliquoteReparto[size_t(Reparto - 1)]));
    // The receipt takes the amount rounded to cents and the department the unrounded one: 0.333 at
    // 1.50 is 0.4995, which adds 0.50 to the receipt and 0.4995 to the department.
    TotaleScontrino += RoundCurrency(L, 2);
    reparto += L;
    const QByteArray descrizione = ela::Testo(Descrizione, kLunghezzaDescrizione);
    // Quantity and unit price in one field, in short form: 2 at 1.50 is written 2x1,5.
    const QByteArray quantita =
        (ela::NumeroBreve(Qta, QLatin1Char(','), false) + QLatin1Char('x') + ela::ImportoBreve(Prezzo, QLatin1Char(','), false))
            .toLatin1();
    // In return mode a negative quantity goes out as 1326 with a positive amount: -1 at 10.00
    // sends 10,00. The totals have already gone down by 10, because L itself is negative.
    if (Qta < 0 && m_modoReso)
        SendCommand("1326", {ela::ImportoVirgola(-L), descrizione, aliquota, quantita, "0"});
    else
        SendCommand("1325", {ela::ImportoVirgola(L), descrizione, aliquota, quantita, "0"});
    if (!WaitReply())
        return StatoEcr::TimeOut;

    // A percentage in range takes precedence over ScontoValore. Ten percent on a line of 20.00
    // sends 1327 with 2,00 and 10%, and the receipt keeps 18.00.
    if (Sconto > 0 && Sconto <= 100) {
        const Currency D = L.times(double(Sconto) / 100.0);
        SendCommand("1327", {ela::ImportoVirgola(D), percentuale(Sconto)});
        TotaleScontrino -= RoundCurrency(D, 2);
        reparto -= D;
    } else if (Sconto > -100 && Sconto < 0) {
        // A negative percentage is a surcharge, and D comes out negative: -10 on 20.00 gives
        // -2.00. It is sent as 2,00, and subtracting it below raises the totals to 22.00.
        const Currency D = L.times(double(Sconto) / 100.0);
        SendCommand("1328", {ela::ImportoVirgola(-D), percentuale(Sconto)});
        TotaleScontrino -= RoundCurrency(D, 2);
        reparto -= D;
    } else if (ScontoValore > Currency()) {
        SendCommand("1327", {ela::ImportoVirgola(ScontoValore)});
        TotaleScontrino -= RoundCurrency(ScontoValore, 2);
        reparto -= RoundCurrency(ScontoValore, 2);
    } else if (ScontoValore < Currency()) {
        // Turned positive for the command and added to both totals. This amount travels in short
        // form, 1.50 as 1,5.
        const Currency v = RoundCurrency(-ScontoValore, 2);
        SendCommand("1328", {ela::ImportoBreve(v, QLatin1Char(','), false).toLatin1()});
        TotaleScontrino += v;
        reparto += v;
    } else {
        // No adjustment was sent, and the answer to the line itself is already in.
        return 0;
    }
    return WaitReply() ? 0L : long(StatoEcr::TimeOut);
}

long OLIVETTIELA16::InviaSubtotale(Currency ScontoValore, float Sconto)
{
    if (m_inAttesa)
        return StatoEcr::Occupato;
    if (inviaEAttendi("1332") != 0)
        return StatoEcr::TimeOut;
    // Kept apart because both the percentage and the department shares are worked out on the total
    // before the adjustment.
    const Currency T = TotaleScontrino;
    // Each department's share of the receipt; with nothing sold yet there is
    // nothing to share out and the departments stay as they are.
    std::array<float, kReparti> quota{};
    if (!T.isZero()) {
        for (int i = 0; i < kReparti; ++i)
            quota[size_t(i)] = float(TotaliReparto[size_t(i)].toDouble() / T.toDouble());
    }
    // Spreads A over the departments by their share, lowering them when segno is negative. With
    // 20.00 and 10.00 sold, a discount of 3.00 takes 2.00 and 1.00. Each part is rounded on its
    // own, so the parts need not add up to A: 1.00 over three equal departments takes 0.33 from
    // each.
    auto ripartisci = [&](Currency A, int segno) {
        for (int i = 0; i < kReparti; ++i) {
            const Currency parte = RoundCurrency(A.times(quota[size_t(i)]), 2);
            TotaliReparto[size_t(i)] += segno > 0 ? parte : -parte;
        }
    };
    if (Sconto > 0 && Sconto <= 100) {
        const Currency A = RoundCurrency(T.times(double(Sconto) / 100.0), 2);
        ripartisci(A, -1);
        TotaleScontrino -= A;
        SendCommand("1327", {ela::ImportoVirgola(A), percentuale(Sconto)});
    } else if (Sconto > -100 && Sconto < 0) {
        // Minus T times a negative percentage is positive: -10 on 50.00 gives 5.00. Unlike D in
        // InviaRiga, A is therefore added to the totals.
        const Currency A = RoundCurrency((-T).times(double(Sconto) / 100.0), 2);
        ripartisci(A, 1);
        TotaleScontrino += A;
        SendCommand("1328", {ela::ImportoVirgola(A), percentuale(Sconto)});
    } else if (ScontoValore > Currency()) {
        ripartisci(ScontoValore, -1);
        TotaleScontrino -= ScontoValore;
        SendCommand("1327", {ela::ImportoVirgola(ScontoValore)});
    } else if (ScontoValore < Currency()) {
        const Currency v = -ScontoValore;
        ripartisci(v, 1);
        TotaleScontrino += v;
        SendCommand("1328", {ela::ImportoVirgola(v)});
    } else {
        return 0;
    }
    return WaitReply() ? 0L : long(StatoEcr::TimeOut);
}

long OLIVETTIELA16::InviaTotale(Currency Importo, const QString &TotType, int TotNum)
{
    if (m_inAttesa)
        return StatoEcr::Occupato;
    RispostaRicevuta = false;
    SendCommand("1329", {ela::ImportoVirgola(Importo), testoPagamento(TotType, TotNum)});
    // A part payment leaves the rest due: 30.00 less 20.00 keeps 10.00, which
    // InviaChiusuraScontrino then settles.
    if (!Importo.isZero())
        TotaleScontrino -= Importo;
    else
        TotaleScontrino = Currency();   // a zero amount pays the rest
    return WaitReply() ? 0L : long(StatoEcr::TimeOut);
}

// A close whose answer was lost is not sent again: the member answers 60 and
// the caller learns that the receipt's outcome is unknown.
long OLIVETTIELA16::InviaChiusuraScontrino(long)
{
    if (m_inAttesa)
        return StatoEcr::Occupato;
    // An amount still due is paid with a bare 1329 before the close. After full payment or
    // overpayment the total is zero or negative and nothing is sent.
    if (TotaleScontrino > Currency())
        SendCommand("1329");
    // With nothing sent the flag of the last exchange stands.
    if (!WaitReply())
        return StatoEcr::TimeOut;
    // The journal below is touched only after this answer, so a close that timed out adds nothing
    // to the department totals.
    if (inviaEAttendi("1323") != 0)
        return StatoEcr::TimeOut;

    QList<std::pair<QString, QString>> valori;
    for (int i = 0; i < kReparti; ++i) {
        const QString chiave = chiaveGiornale("IvaCount", i);
        // The stored figure runs over many receipts until InviaChiusuraFiscale sets it to zero;
        // this receipt's departments are added to it. It is saved with up to four decimals, so
        // fractions of a cent are kept.
        const Currency v = letturaGiornale(chiave) + TotaliReparto[size_t(i)];
        valori.append({chiave, ela::ImportoBreve(v, QLatin1Char('.'), false)});
    }
    // The eight totals are written together: a failed write leaves them all as they were.
    SaveSettings(QString::fromLatin1(kAppName), QString::fromLatin1(kSezioneGiornale), valori);

    // The receipt is closed and counted by now, so the results of the footer, the cutter and the
    // drawer do not change the member's answer.
    for (int i = 0; i < m_footerRow; ++i)
        InviaTesto(QString());
    // Sent without a wait. If the drawer command follows, it replaces the expected prefix, and
    // only a 912 answer ends that wait.
    if (m_cutterOn)
        SendCommand("115");
    if (m_openDrawer)
        inviaEAttendi("912", {"1", "1"});
    return 0;
}

// --- Reports and texts ------------------------------------------------------------

long OLIVETTIELA16::InviaChiusuraFiscale()
{
    if (m_inAttesa)
        return StatoEcr::Occupato;
    if (inviaEAttendi("1333") != 0)
        return StatoEcr::TimeOut;
    // Sent only after 1333 has been answered. The counters below are reset only when both commands
    // have had an answer, so a time-out leaves the journal as it was.
    if (inviaEAttendi("1334") != 0)
        return StatoEcr::TimeOut;
    QList<std::pair<QString, QString>> valori;
    for (int i = 0; i < kReparti; ++i)
        valori.append({chiaveGiornale("IvaCount", i), QStringLiteral("0")});
    SaveSettings(QString::fromLatin1(kAppName), QString::fromLatin1(kSezioneGiornale), valori);
    return 0;
}

long OLIVETTIELA16::InviaRapportoTotali()
{
    if (m_inAttesa)
        return StatoEcr::Occupato;
    return inviaEAttendi("1333");
}

long OLIVETTIELA16::InviaGiornaleIVA()
{
    if (m_inAttesa)
        return StatoEcr::Occupato;
    // Replaces the receipt's department totals with the stored ones, so this report belongs
    // between receipts: an open receipt would lose its own figures.
    for (int i = 0; i < kReparti; ++i)
        TotaliReparto[size_t(i)] = letturaGiornale(chiaveGiornale("IvaCount", i));
    caricaAliquote();
    QStringList righe = {QStringLiteral(" Giornale Reparti"), QStringLiteral("  ed aliquote IVA"), QStringLiteral(" "),
                         QStringLiteral("  (NON FISCALE)"), QStringLiteral(" ")};
    for (int n = 1; n <= kReparti; ++n) {
        const QString aliquota = Currency::fromDouble(AliquoteReparto[size_t(n - 1)]).format(2).rightJustified(5);
        // Padded so the columns line up: five characters for the rate, the percent sign and eleven
        // for the total make 17 when both figures fit.
        const QString totale = TotaliReparto[size_t(n - 1)].format(2).rightJustified(11);
        righe << QStringLiteral("Reparto ") + QString::number(n) << aliquota + QLatin1Char('%') + totale
              << QStringLiteral(" ");
    }
    for (const QString &riga : righe) {
        // The first line that fails ends the report, and its code goes back to the caller.
        if (const long r = InviaTesto(riga))
            return r;
    }
    // The last InviaTesto succeeded, so the flag is still set and this returns without waiting.
    if (!WaitReply())
        return StatoEcr::TimeOut;
    if (const long r = InviaTesto(QStringLiteral(" ---------------- ")))
        return r;
    for (int i = 0; i < 9; ++i) {
        if (const long r = InviaTesto(QStringLiteral(" ")))
            return r;
    }
    return 0;
}

long OLIVETTIELA16::InviaTesto(const QString &Testo)
{
    if (m_inAttesa)
        return StatoEcr::Occupato;
    // An empty text still goes out as a bare length character, because the filled fields after it
    // keep it in the body. The footer rows rely on this.
    return inviaEAttendi("112", {ela::Testo(Testo), "0", "1", "3"});
}

long OLIVETTIELA16::InviaCodiceFiscale(const QString &CodiceFiscale)
{
    if (m_inAttesa)
        return StatoEcr::Occupato;
    // Letters and digits only: nothing else of a typed code reaches the frame.
    const QByteArray codice = protocollo::CodiceSicuro(CodiceFiscale, ela::kMaxCampo);
    // An Italian VAT number has 11 digits and a personal tax code 16 characters, so a limit of 14
    // tells them apart.
    long r = InviaTesto(codice.size() <= 14 ? QStringLiteral("P.IVA Cliente") : QStringLiteral("C.F. Cliente"));
    if (r != 0)
        return r;
    // Its answer has the prefix of the next text line's, so the first
    // "112" answer to come ends that line's wait.
    SendCommand("112", {codice});
    r = InviaTesto(QStringLiteral(" "));
    if (r != 0)
        return r;
    // InviaTesto returned 0, so an answer has already set the flag and this ends at once.
    return WaitReply() ? 0L : long(StatoEcr::TimeOut);
}

long OLIVETTIELA16::InviaAperturaCassetto()
{
    // Without the OPENDRAWER setting, or during another exchange, nothing is sent. The result is 0
    // in each case, also when the printer does not answer.
    if (m_openDrawer && !m_inAttesa)
        inviaEAttendi("912", {"1", "1"});
    return 0;
}

long OLIVETTIELA16::VerificaRegistratoreConnesso()
{
    if (m_inAttesa)
        return StatoEcr::Occupato;
    // With fNoTest set the printer counts as connected without being asked.
    if (fNoTest)
        return 0;
    // Any answer to 1300 proves the connection, even one with an error status; only silence gives
    // TimeOut.
    return inviaEAttendi("1300");
}
