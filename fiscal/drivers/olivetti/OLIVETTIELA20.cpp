// The Olivetti ELA 2.0 driver: its exchange on the receive events and its
// command members.
#include "fiscal/drivers/olivetti/OLIVETTIELA20.h"

#include "fiscal/drivers/olivetti/ElaFrame.h"
#include "fiscal/modFiskora.h"
#include "fiscal/protocol/Attese.h"
#include "fiscal/protocol/Testi.h"
#include "platform/Ansi.h"
#include "platform/Comm.h"

QUINDARO_REGISTRA_DRIVER(15, OLIVETTIELA20)

namespace {

constexpr int kPeriodi = 3;
constexpr int kSecondiPeriodo = 3;
// An XOFF starts the period again and a NAK has the frame sent again; a
// printer that keeps sending either cannot hold the exchange for ever.
constexpr int kMaxRipreseXoff = 5;
constexpr int kMaxReinviiNak = 3;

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

OLIVETTIELA20::OLIVETTIELA20(EcrState &stato) : ElaGesComandi(stato, kModello)
{
    m_forceDrawer = impostazioneUno("FORCE_DRAWER");
    m_errorOnDisplay = impostazioneUno("ERROR_ON_DISPLAY");
    m_modello = impostazione("MODELLO", "").trimmed().toUpper();
}

OLIVETTIELA20::~OLIVETTIELA20() { QObject::disconnect(m_connessione); }

void OLIVETTIELA20::SetCommObj(Comm *port)
{
    QObject::disconnect(m_connessione);
    FiscalDriver::SetCommObj(port);
    if (port)
        m_connessione = QObject::connect(port, &Comm::OnComm, [this] { mvarCommObj_OnComm(); });
}

void OLIVETTIELA20::mvarCommObj_OnComm()
{
    if (!m_commObj || m_commObj->CommEvent() != CommEventCode::kReceive)
        return;
    protocollo::BufferLimitato buffer(BufferRx, protocollo::kCapRisposta);
    try {
        for (int i = 0; i < protocollo::kMaxLettureSvuotamento; ++i) {
            const QByteArray letti = m_commObj->InputBytes();
            if (letti.isEmpty())
                break;
            if (!buffer.Aggiungi(letti))
                m_traboccato = true;
        }
    } catch (const AppError &) {
    }
}

// --- The exchange -----------------------------------------------------------------

long OLIVETTIELA20::ExchangeCommand(const QByteArray &Comando, int MinCampi, const std::vector<QByteArray> &Dati)
{
    if (Occupato())
        return StatoEcr::Occupato;
    Campo1.clear();
    Campo2.clear();
    Campo3.clear();
    Campo4.clear();
    ++m_scambiInCorso;
    long r = StatoEcr::Fallito;
    try {
        r = scambia(Comando, MinCampi, Dati);
    } catch (const AppError &) {   // a frame that cannot be built, an answer too short, the port
    } catch (const std::exception &) {
    }
    --m_scambiInCorso;
    return r;
}

long OLIVETTIELA20::scambia(const QByteArray &Comando, int MinCampi, const std::vector<QByteArray> &Dati)
{
    const QByteArray frame = ela::BuildFrame(ela::Corpo(Comando, Dati, MinCampi));
    if (!m_commObj)
        throw CommError(Errori::kOggettoNonImpostato);
    BufferRx.clear();
    m_traboccato = false;
    for (int i = 0; i < protocollo::kMaxLettureSvuotamento && !m_commObj->InputBytes().isEmpty(); ++i) {
    }
    m_commObj->OutputBytes(frame);

    int reinvii = 0;
    int ripreseXoff = 0;
    bool risposta = false;
    for (int periodo = 0; periodo < kPeriodi && !risposta; ++periodo) {
        protocollo::Finestra finestra(kSecondiPeriodo);
        while (!risposta) {
            // The receive events fill BufferRx here.
            protocollo::PassoCedendo();
            if (m_traboccato)
                return StatoEcr::RispostaErrata;
            if (!BufferRx.isEmpty()) {
                const char c = BufferRx.at(0);
                if (c == ela::ACK) {
                    BufferRx.remove(0, 1);
                    risposta = BufferRx.contains(ela::ETX);
                } else if (c == ela::NAK) {
                    BufferRx.clear();
                    if (reinvii < kMaxReinviiNak) {
                        ++reinvii;
                        m_commObj->OutputBytes(frame);
                    }
                } else if (c == ela::STX) {
                    risposta = BufferRx.contains(ela::ETX);
                } else if (c == ela::XOFF) {
                    BufferRx.remove(0, 1);
                    if (ripreseXoff < kMaxRipreseXoff) {
                        ++ripreseXoff;
                        finestra = protocollo::Finestra(kSecondiPeriodo);
                    }
                } else if (c == ela::XON) {
                    BufferRx.remove(0, 1);
                } else {
                    return StatoEcr::RispostaErrata;
                }
            }
            if (!risposta && finestra.Raggiunta())
                break;
        }
    }
    if (!risposta)
        return StatoEcr::TimeOut;
    m_commObj->OutputBytes(QByteArray(1, ela::ACK));
    if (LeggiRisposta(BufferRx, Comando) != 0)
        return StatoEcr::RispostaErrata;
    if (Campo1.isEmpty() || Campo1 == "0")
        return 0;
    if (Campo1 == "999")
        return StatoEcr::NessunaRisposta;
    return StatoEcr::Fallito;
}

// --- Receipt ------------------------------------------------------------------------

long OLIVETTIELA20::InviaAperturaPraticaReso(const QDateTime &, int, int, const QString &, const QString &)
{
    return StatoEcr::NonSupportato;
}

long OLIVETTIELA20::InviaAperturaScontrino(long, const QString &)
{
    if (Occupato())
        return StatoEcr::Occupato;
    CodiceFiscaleCliente.clear();
    TotaleScontrino = Currency();
    return ExchangeCommand("1322", 1, {"2"});
}

long OLIVETTIELA20::InviaRiga(float Qta, Currency Prezzo, int Reparto, const QString &Descrizione,
                              Currency ScontoValore, float Sconto)
{
    if (Occupato())
        return StatoEcr::Occupato;
    const Currency riga = RoundCurrency(Prezzo.times(Qta), 2);
    TotaleScontrino += riga;
    const QByteArray descrizione = ela::Testo(Descrizione);
    const QByteArray reparto = Breve(double(Reparto));
    const QByteArray prezzo = ela::ImportoVirgola(Prezzo);
    long r;
    if (Qta < 0)
        r = ExchangeCommand("1342", 6, {ela::Importo(-riga), descrizione, "", reparto, Breve(double(Qta)) + " x " + prezzo, "0"});
    else if (Qta > 0)
        r = ExchangeCommand("1341", 6, {ela::Importo(riga), descrizione, "", reparto, Breve(double(Qta)) + " x " + prezzo, "0"});
    else
        r = ExchangeCommand("1341", 6, {ela::Importo(Currency()), descrizione, "", reparto, "1 x " + prezzo, "0"});
    if (r != 0)
        return r;
    return aggiustamento(riga, ScontoValore, Sconto, true);
}

long OLIVETTIELA20::InviaSubtotale(Currency ScontoValore, float Sconto)
{
    if (Occupato())
        return StatoEcr::Occupato;
    if (const long r = ExchangeCommand("1332"))
        return r;
    return aggiustamento(TotaleScontrino, ScontoValore, Sconto, false);
}

// On a sale line any negative percentage is a surcharge; on the subtotal
// only one above -100. The total moves by the amount as sent.
long OLIVETTIELA20::aggiustamento(Currency base, Currency ScontoValore, float Sconto, bool riga)
{
    if (Sconto > 0 && Sconto <= 100) {
        const Currency d = RoundCurrency(base.times(double(Sconto) / 100.0), 2);
        TotaleScontrino -= d;
        return ExchangeCommand("1327", 2, {ela::Importo(d), Breve(double(Sconto)) + "%"});
    }
    if (Sconto < 0 && (riga || Sconto > -100)) {
        const Currency m = RoundCurrency((-base).times(double(Sconto) / 100.0), 2);
        TotaleScontrino += m;
        // The blank is the one a positive number is written with.
        return ExchangeCommand("1328", 2, {ela::Importo(m), " " + Breve(-double(Sconto)) + "%"});
    }
    if (ScontoValore > Currency()) {
        const Currency v = RoundCurrency(ScontoValore, 2);
        TotaleScontrino -= v;
        return ExchangeCommand("1327", 2, {ela::Importo(v), ""});
    }
    if (ScontoValore < Currency()) {
        const Currency v = RoundCurrency(-ScontoValore, 2);
        TotaleScontrino += v;
        return ExchangeCommand("1328", 2, {ela::Importo(v), ""});
    }
    return 0;
}

long OLIVETTIELA20::paga(Currency &Importo, const QString &TotType, int TotNum)
{
    const QByteArray testo = testoPagamento(TotType, TotNum);
    if (Importo.isZero()) {
        // A zero amount pays what is left.
        Importo = TotaleScontrino;
        TotaleScontrino = Currency();
    } else {
        TotaleScontrino -= Importo;
    }
    return ExchangeCommand(testo == "CREDITO" ? "1330" : "1329", 2, {ela::Importo(Importo), testo});
}

long OLIVETTIELA20::InviaTotale(Currency Importo, const QString &TotType, int TotNum)
{
    if (Occupato())
        return StatoEcr::Occupato;
    return paga(Importo, TotType, TotNum);
}

long OLIVETTIELA20::InviaChiusuraScontrino(long)
{
    if (Occupato())
        return StatoEcr::Occupato;
    long r = 0;
    if (TotaleScontrino > Currency()) {
        // The rest is paid with the total itself as the amount: the same
        // variable is emptied before it is written, so the printer gets 0.00,
        // which settles what is left in cash.
        TotaleScontrino = Currency();
        r = ExchangeCommand("1329", 2, {ela::Importo(Currency()), "CONTANTE"});
    }
    if (!CodiceFiscaleCliente.isEmpty() && r == 0) {
        const QString stelle(16, QLatin1Char('*'));
        const QString codice = QString::fromLatin1(CodiceFiscaleCliente);
        const QString righe[] = {stelle, codice.size() > 15 ? QStringLiteral("Codice fiscale") : QStringLiteral("Part. IVA"),
                                 codice, stelle};
        for (const QString &riga : righe) {
            r = InviaTesto(riga);
            if (r != 0)
                break;
        }
    }
    if (m_forceDrawer)
        InviaAperturaCassetto();
    const bool prt100 = m_modello == QLatin1String("PRT100");
    QString totale;
    if (prt100 && r == 0) {
        r = ExchangeCommand("1302", 2, {"10", "1"});
        totale = FromAnsi(Campo4);
    }
    // A failure before this leaves the receipt open.
    if (r == 0)
        r = ExchangeCommand("1323");
    if (prt100 && r == 0)
        r = Display(QStringLiteral("Totale ") + totale, QString(12, QLatin1Char(' ')), 3);
    return r;
}

// --- Reports, drawer, texts -------------------------------------------------------

long OLIVETTIELA20::InviaChiusuraFiscale()
{
    if (const long r = ExchangeCommand("1333"))
        return r;
    return ExchangeCommand("1334");
}

long OLIVETTIELA20::InviaGiornaleIVA()
{
    if (const long r = ExchangeCommand("1343"))
        return r;
    return ExchangeCommand("1344");
}

long OLIVETTIELA20::InviaRapportoTotali() { return ExchangeCommand("1333"); }

long OLIVETTIELA20::InviaAperturaCassetto()
{
    ExchangeCommand("912", 1, {"1"});
    return 0;
}

long OLIVETTIELA20::InviaTesto(const QString &Testo)
{
    if (Stato().MaxTextLen <= 0)
        return 0;
    return ExchangeCommand("112", 4, {ela::Testo(Testo), "0", "1", "3"});
}

long OLIVETTIELA20::VerificaRegistratoreConnesso() { return ExchangeCommand("1300"); }
