// The Olivetti ELA GES driver: the polled exchange, the status table and
// the command members.
#include "fiscal/drivers/olivetti/OLIVETTIELAGES10.h"

#include "fiscal/drivers/olivetti/ElaFrame.h"
#include "fiscal/modFiskora.h"
#include "fiscal/protocol/Attese.h"
#include "fiscal/protocol/Testi.h"
#include "platform/Ansi.h"
#include "platform/Clock.h"
#include "platform/Comm.h"
#include "platform/MsgBox.h"

#include <cmath>

QUINDARO_REGISTRA_DRIVER(16, OLIVETTIELAGES10)

namespace {

constexpr int kTentativi = 3;
constexpr int kTimeoutMinimo = 10;
constexpr int kTimeoutMassimo = 32767;
// The pause of a poll that found nothing, hundredths.
constexpr int kPausaVuoto = 50;
// An XOFF starts the attempt's clock again; a printer that sends nothing
// but XOFF cannot hold the attempt for more than this many restarts.
constexpr int kMaxRipreseXoff = 5;
constexpr int kStileSistema = 4096;
constexpr int kUltimoTentativo = kTentativi - 1;

inline const char kBoxCoperchio[] = "Chiudere il coperchio del registratore di cassa e premere OK per proseguire";
inline const char kBoxCarta[] = "Controllare la carta sul registratore di cassa e premere OK per proseguire";
inline const char kBoxAlloggiamento[] =
    "Controllare il coperchio dell'alloggiamento carta sul registratore di cassa e premere OK per proseguire";

// Commands that print nothing and change nothing on the printer: only these
// go out again when an attempt ended without an answer. Any other command
// may have been carried out with its answer lost, and a second copy would
// print a second line, payment or receipt.
bool ripetibile(const QByteArray &codice)
{
    return codice == "1033" || codice == "1302" || codice == "312" || codice == "212";
}

QString cifra(int n) { return QStringLiteral(" ") + QString::number(n); }

} // namespace

OLIVETTIELAGES10::OLIVETTIELAGES10(EcrState &stato) : ElaGesComandi(stato, kModello), m_traccia(stato)
{
    Stato().DebugAttivo = impostazione("DEBUG", "0") == QLatin1String("1");
    m_errorOnDisplay = impostazioneUno("ERROR_ON_DISPLAY");
    m_sysModal = impostazioneUno("SYSMODALMSG");
    m_modello = impostazione("MODELLO", "").trimmed().toUpper();
    const double t = std::nearbyint(ValEcr(impostazione("TIMEOUT", "10")));   // halves to even
    m_timeout = !std::isfinite(t) || t < kTimeoutMinimo ? kTimeoutMinimo : t > kTimeoutMassimo ? kTimeoutMassimo : int(t);
    m_extendedTotal = impostazioneUno("EXTENDED_TOTAL");
    m_openDrawerOnClose = impostazioneUno("OPEN_DRW_ON_FIS_CLOSE");
}

void OLIVETTIELAGES10::SetCommObj(Comm *port)
{
    FiscalDriver::SetCommObj(port);
    m_porta.Imposta(port);
}

// --- The exchange -----------------------------------------------------------------

long OLIVETTIELAGES10::ExchangeCommand(const QByteArray &Comando, int MinCampi, const std::vector<QByteArray> &Dati)
{
    // Only the clearing of a paper end runs inside another exchange.
    if (Occupato() && m_profondita == 0) {
        m_traccia.Log(QStringLiteral("Comando rifiutato: un altro comando è in corso"));
        return StatoEcr::Occupato;
    }
    ++m_scambiInCorso;
    const long r = scambiaProtetto(Comando, MinCampi, Dati);
    --m_scambiInCorso;
    return r;
}

long OLIVETTIELAGES10::scambiaProtetto(const QByteArray &Comando, int MinCampi, const std::vector<QByteArray> &Dati)
{
    Campo1.clear();
    Campo2.clear();
    Campo3.clear();
    Campo4.clear();
    try {
        return scambia(Comando, MinCampi, Dati);
    } catch (const AppError &e) {   // CommError too; a frame that cannot be built, an answer too short
        m_traccia.Log(QStringLiteral("Errore:") + e.description());
    } catch (const std::exception &e) {
        m_traccia.Log(QStringLiteral("Errore:") + QString::fromUtf8(e.what()));
    }
    return StatoEcr::Fallito;
}

long OLIVETTIELAGES10::scambia(const QByteArray &Comando, int MinCampi, const std::vector<QByteArray> &Dati)
{
    const QByteArray frame = ela::BuildFrame(ela::Corpo(Comando, Dati, MinCampi));
    for (int i = 0; i < protocollo::kMaxLettureSvuotamento && m_porta.InAttesa() > 0; ++i)
        m_porta.Ricevi();

    bool scritto = false;
    bool nak = false;
    bool risposta = false;
    for (int tentativo = 0; tentativo < kTentativi && !risposta; ++tentativo) {
        BufferRx.clear();
        m_traccia.Log(QStringLiteral("Ciclo ") + cifra(tentativo));
        protocollo::Finestra finestra(m_timeout);
        int ripreseXoff = 0;
        if (!scritto || nak || ripetibile(Comando)) {
            m_traccia.Log(QStringLiteral("Invio comando"));
            m_traccia.Hex(frame);
            m_porta.Invia(frame);
            m_traccia.Log(QStringLiteral("... inviato"));
            scritto = true;
        } else {
            m_traccia.Log(QStringLiteral("Nessuna risposta: il comando non viene ripetuto"));
        }
        nak = false;
        protocollo::BufferLimitato buffer(BufferRx, protocollo::kCapRisposta);
        for (;;) {
            if (m_porta.InAttesa() > 0) {
                const QByteArray letti = m_porta.Ricevi();
                m_traccia.Log(QStringLiteral("rx"));
                m_traccia.Hex(letti);
                if (!buffer.Aggiungi(letti)) {
                    m_traccia.Log(QStringLiteral("Ricevuti caratteri non previsti [1]"));
                    return StatoEcr::RispostaErrata;
                }
                continue;
            }
            if (BufferRx.isEmpty()) {
                appClock().processPending();
                // The pause ends as soon as the printer starts answering.
                for (int cs = 0; cs < kPausaVuoto && m_porta.InAttesa() == 0; ++cs)
                    protocollo::PassoCedendo();
                m_traccia.Log(QStringLiteral("... attesa risposta"));
            } else {
                const char c = BufferRx.at(0);
                if (c == ela::ACK) {
                    BufferRx.remove(0, 1);
                    m_traccia.Log(QStringLiteral("ACK find"));
                    if (BufferRx.contains(ela::ETX)) {
                        m_traccia.Log(QStringLiteral("Send ACK"));
                        risposta = true;
                        break;
                    }
                } else if (c == ela::NAK) {
                    m_traccia.Log(QStringLiteral("NAK"));
                    nak = true;
                    break;
                } else if (c == ela::STX) {
                    m_traccia.Log(QStringLiteral("rx STX"));
                    if (BufferRx.contains(ela::ETX)) {
                        risposta = true;
                        break;
                    }
                    // Part of the answer is in: the rest is polled for
                    // without letting window messages run.
                    protocollo::PassoSenzaCedere();
                } else if (c == ela::XOFF) {
                    m_traccia.Log(QStringLiteral("XOFF"));
                    BufferRx.remove(0, 1);
                    if (ripreseXoff < kMaxRipreseXoff) {
                        ++ripreseXoff;
                        finestra = protocollo::Finestra(m_timeout);
                    }
                } else if (c == ela::XON) {
                    m_traccia.Log(QStringLiteral("XON"));
                    BufferRx.remove(0, 1);
                } else {
                    m_traccia.Log(QStringLiteral("Ricevuti caratteri non previsti [1]"));
                    m_traccia.Hex(BufferRx);
                    return StatoEcr::RispostaErrata;
                }
            }
            if (finestra.Raggiunta())
                break;
        }
        if (!risposta && tentativo == kUltimoTentativo)
            m_traccia.Log(QStringLiteral("Esauriti i tentativi a disposizione"));
    }
    if (!risposta)
        return StatoEcr::TimeOut;

    m_porta.Invia(QByteArray(1, ela::ACK));
    m_traccia.Log(QStringLiteral("Esamino i dati ricevuti..:"));
    m_traccia.Hex(BufferRx);
    if (LeggiRisposta(BufferRx, Comando) != 0) {
        m_traccia.Log(QStringLiteral("Errore di protocollo [2]"));
        return StatoEcr::RispostaErrata;
    }
    m_traccia.Log(QStringLiteral("Esamino i campi: campo1='%1'; campo2='%2'; campo3='%3'; campo4='%4'; ")
                      .arg(FromAnsi(Campo1), FromAnsi(Campo2), FromAnsi(Campo3), FromAnsi(Campo4)));
    return mappaStato();
}

void OLIVETTIELAGES10::avviso(const char *testo)
{
    MsgBoxW(QString::fromUtf8(testo), m_sysModal ? kStileSistema : 0);
}

long OLIVETTIELAGES10::mappaStato()
{
    const QByteArray &s = Campo1;
    if (s.isEmpty() || s == "0") {
        m_traccia.Log(QStringLiteral("Ok"));
        return 0;
    }
    if (s == "10" || s == "12" || s == "14") {
        m_traccia.Log(QStringLiteral("Preavviso fine carta"));
        return 0;
    }
    if (s == "6") {
        m_traccia.Log(QStringLiteral("Coperchio aperto"));
        if (f_silent)
            return StatoEcr::Fallito;
        avviso(kBoxCoperchio);
        return 0;
    }
    if (s == "7" || s == "11" || s == "13" || s == "15" || s == "16" || s == "17") {
        m_traccia.Log(s == "7" ? QStringLiteral("Fine carta 1") : QStringLiteral("Fine carta 2"));
        if (f_silent)
            return StatoEcr::NonPronta;
        avviso(kBoxCarta);
        return 0;
    }
    if (s == "998") {
        m_traccia.Log(QStringLiteral("Fine carta su stampe gestionali"));
        if (f_silent)
            return StatoEcr::NonPronta;
        avviso(kBoxCarta);
        if (m_profondita == 0) {
            ++m_profondita;
            ExchangeCommand("1099");
            --m_profondita;
        }
        return 0;
    }
    if (s == "999") {
        m_traccia.Log(QStringLiteral("Chiave in assetto locale"));
        return StatoEcr::NessunaRisposta;
    }
    if (s == "8") {
        const QByteArray &d = Campo4;
        bool riconosciuto = false;
        if (d.size() >= 6 && d.at(5) == '2') {
            m_traccia.Log(QStringLiteral("Fine carta 1"));
            if (f_silent)
                return StatoEcr::NonPronta;
            avviso(kBoxCarta);
            riconosciuto = true;
        }
        if (d.size() >= 5 && d.at(4) == '2') {
            m_traccia.Log(QStringLiteral("Fine carta 2"));
            if (f_silent)
                return StatoEcr::NonPronta;
            avviso(kBoxCarta);
            riconosciuto = true;
        }
        if (d.size() >= 4 && d.at(3) == '1') {
            m_traccia.Log(QStringLiteral("Cover open"));
            if (f_silent)
                return StatoEcr::Fallito;
            avviso(kBoxAlloggiamento);
            riconosciuto = true;
        }
        if (riconosciuto)
            return 0;
        m_traccia.Log(QStringLiteral("Errore generico: codice 8"));
        return StatoEcr::Fallito;
    }
    m_traccia.Log(QStringLiteral("Errore generico: codice ") + FromAnsi(s));
    return StatoEcr::Fallito;
}

// --- Receipt ------------------------------------------------------------------------

long OLIVETTIELAGES10::InviaAperturaScontrino(long, const QString &)
{
    if (Occupato())
        return StatoEcr::Occupato;
    CodiceFiscaleCliente.clear();
    TotaleScontrino = Currency();
    return ExchangeCommand("1020", 3, {"1", "", ""});
}

long OLIVETTIELAGES10::InviaAperturaPraticaReso(const QDateTime &, int, int, const QString &, const QString &)
{
    if (Occupato())
        return StatoEcr::Occupato;
    if (!Stato().ModoRT)
        return StatoEcr::NonSupportato;
    CodiceFiscaleCliente.clear();
    TotaleScontrino = Currency();
    return ExchangeCommand("1020", 3, {"2", "", ""});
}

long OLIVETTIELAGES10::InviaRiga(float Qta, Currency Prezzo, int Reparto, const QString &Descrizione,
                                 Currency ScontoValore, float Sconto)
{
    if (Occupato())
        return StatoEcr::Occupato;
    const Currency riga = RoundCurrency(Prezzo.times(Qta), 2);
    TotaleScontrino += riga;
    const QByteArray reparto = Breve(double(Reparto));
    const QByteArray descrizione = ela::Testo(Descrizione, std::max(0, Stato().MaxTextLen));
    const QByteArray prezzo = ela::Importo(Prezzo);
    long r;
    if (Qta > 0)
        r = ExchangeCommand("1021", 13, {"1", "", reparto, "", "1", descrizione, prezzo, Breve(double(Qta)), "", "", "", "", ""});
    else if (Qta == 0)
        r = ExchangeCommand("1021", 13, {"1", "", reparto, "", "1", descrizione, prezzo, "", "", "", "", "", "1"});
    else
        r = ExchangeCommand("1023", 13, {"1", "", reparto, "", "1", descrizione, prezzo, Breve(double(-Qta)), "", "", "", "", ""});
    if (r != 0)
        return r;
    return aggiustamento(riga, ScontoValore, Sconto, false);
}

long OLIVETTIELAGES10::InviaSubtotale(Currency ScontoValore, float Sconto)
{
    if (Occupato())
        return StatoEcr::Occupato;
    if (const long r = ExchangeCommand("1028"))
        return r;
    return aggiustamento(TotaleScontrino, ScontoValore, Sconto, true);
}

long OLIVETTIELAGES10::aggiustamento(Currency base, Currency ScontoValore, float Sconto, bool subtotale)
{
    const bool nettuna = m_modello == QLatin1String("NETTUNA500");
    std::vector<QByteArray> campi;
    if (Sconto > 0 && Sconto <= 100) {
        TotaleScontrino -= RoundCurrency(base.times(double(Sconto) / 100.0), 2);
        const double p = Sconto;
        campi = nettuna ? std::vector<QByteArray>{"1", "1", "", ela::Importo(Currency::fromDouble(p))}
                        : std::vector<QByteArray>{"1", "0", "SCONTO " + Breve(p) + "%", Breve(p)};
    } else if (Sconto > -100 && Sconto < 0) {
        TotaleScontrino += RoundCurrency(base.times(-double(Sconto) / 100.0), 2);
        const double p = -Sconto;
        campi = nettuna ? std::vector<QByteArray>{"3", "1", "", ela::Importo(Currency::fromDouble(p))}
                        : std::vector<QByteArray>{"3", "0", "MAGG. " + Breve(p) + "%", Breve(p)};
    } else if (ScontoValore > Currency()) {
        const Currency v = ScontoValore;
        TotaleScontrino -= RoundCurrency(v, 2);
        campi = nettuna ? std::vector<QByteArray>{"2", "1", "", ela::Importo(v)}
                        : std::vector<QByteArray>{"2", "0", subtotale ? "SCONTO " + Breve(v) : QByteArray("SCONTO ASS."), Breve(v)};
    } else if (ScontoValore < Currency()) {
        const Currency v = -ScontoValore;
        TotaleScontrino += RoundCurrency(v, 2);
        campi = nettuna ? std::vector<QByteArray>{"4", "1", "", ela::Importo(v)}
                        : std::vector<QByteArray>{"4", "0", subtotale ? "MAGG. " + Breve(v) : QByteArray("MAGG. ASS."), Breve(v)};
    } else {
        return 0;
    }
    return ExchangeCommand("1025", 4, campi);
}

long OLIVETTIELAGES10::InviaTotale(Currency Importo, const QString &TotType, int TotNum)
{
    if (Occupato())
        return StatoEcr::Occupato;
    if (!CodiceFiscaleCliente.isEmpty()) {
        // The customer's code is printed, never traced.
        m_traccia.Maschera(CodiceFiscaleCliente);
        const QString stelle(16, QLatin1Char('*'));
        const QString codice = QString::fromLatin1(CodiceFiscaleCliente);
        const QString righe[] = {stelle, codice.size() > 15 ? QStringLiteral("Codice fiscale") : QStringLiteral("Part. IVA"),
                                 codice, stelle};
        for (const QString &riga : righe) {
            if (InviaTesto(riga) != 0)
                break;
        }
        m_traccia.TogliMaschere();
        CodiceFiscaleCliente.clear();
    }
    QByteArray codice;
    if (TotType == QLatin1String(TipoTotale::Contante))
        codice = "1";
    else if (TotType == QLatin1String(TipoTotale::Assegni))
        codice = "2";
    else if (TotType == QLatin1String(TipoTotale::Credito))
        codice = "3";
    else if (TotType == QLatin1String(TipoTotale::CarteCredito) || TotType == QLatin1String(TipoTotale::Bancomat))
        codice = "4";
    else
        codice = m_extendedTotal || TotNum < 5 ? Breve(double(TotNum)) : QByteArray("1");
    if (Importo.isZero())
        return ExchangeCommand("1030", 2, {codice, "1"});
    return ExchangeCommand("1030", 4, {codice, "1", "", ela::Importo(Importo)});
}

long OLIVETTIELAGES10::InviaConferma() { return ExchangeCommand("1030", 2, {"1", "1"}); }

long OLIVETTIELAGES10::InviaChiusuraScontrino(long)
{
    if (m_modello != QLatin1String("NETTUNA500"))
        return 0;
    if (const long r = ExchangeCommand("1302", 2, {"10", "1"}))
        return r;
    return Display(QStringLiteral("Totale ") + FromAnsi(Campo4), QString(12, QLatin1Char(' ')), 3);
}

// --- Reports, drawer, texts -------------------------------------------------------

long OLIVETTIELAGES10::InviaChiusuraFiscale()
{
    m_traccia.Log(QStringLiteral("Chiusura fiscale >>  1"));
    if (m_openDrawerOnClose)
        InviaAperturaCassetto();
    if (const long r = ExchangeCommand("1080", 1, {"10"}))
        return r;
    return ExchangeCommand("1081");
}

long OLIVETTIELAGES10::InviaGiornaleIVA() { return ExchangeCommand("1080", 1, {"1"}); }

long OLIVETTIELAGES10::InviaRapportoTotali() { return ExchangeCommand("1080", 1, {"4"}); }

long OLIVETTIELAGES10::InviaAperturaCassetto()
{
    ExchangeCommand("1029", 1, {"1"});
    return 0;
}

long OLIVETTIELAGES10::InviaTesto(const QString &Testo)
{
    if (Stato().MaxTextLen <= 0)
        return 0;
    return ExchangeCommand("112", 4, {ela::Testo(Testo, Stato().MaxTextLen), "0", "1", "3"});
}

long OLIVETTIELAGES10::VerificaRegistratoreConnesso()
{
    if (fNoTest)
        return 0;
    return ExchangeCommand("1033");
}
