// Model 10: the settings of section "10", the description frame and the
// cleaned texts over the event-driven Ditron link.
#include "fiscal/drivers/ditron/DITRON_ECO.h"

#include "fiscal/drivers/ditron/DitronFrame.h"
#include "fiscal/modFiskora.h"
#include "fiscal/protocol/Testi.h"
#include "platform/Ansi.h"
#include "platform/Comm.h"

using namespace ditron;

// Adapts the event-driven link to model 10: the constructor loads the settings, and testoPreparato
// cleans and limits descriptions and free texts before they are framed. InviaRiga then follows one
// of two orders chosen by ModoRed: description frame before the sale line, or sale line first and
// the text after it through InviaTesto.
QUINDARO_REGISTRA_DRIVER(10, DITRON_ECO)

namespace {
DitronEventi::Ricezione ricezioneEco()
{
    DitronEventi::Ricezione r;
    r.leggeOgniEvento = true;
    r.minimoPacchetto = 0;
    r.tracciaEstesa = false;
    r.avvisoTastiera = false;
    return r;
}
}

DITRON_ECO::DITRON_ECO(EcrState &stato) : DitronEventi(stato, ricezioneEco())
{
    const QString sezione = SezioneModello(kModello);
    ModoRed = NumeroIni(sezione, "REDMODE", "1") == 1;
    LivelloZ = NumeroIni(sezione, "ZREPORTLEVEL", "0");
    LivelloPulizia = NumeroIni(sezione, "CLEAN_CHARS_LEVEL", "0");
    RitardoMessaggi = std::max(0, NumeroIni(sezione, "INTER_MSG_DELAY", "0"));
    Maiuscolo = NumeroIni(sezione, "TO_UPPER", "0") != 0;
    Stato().DebugAttivo = ReadFiskoraIni(QStringLiteral("DEBUG"), QStringLiteral("0"), sezione) == QLatin1String("1");
    // The behaviours the other model takes from its settings are fixed here.
    RitardoComandi = 0;
    NoAckAnnidato = false;
    UsaEnq = true;
    IgnoraErrori = false;
    WarnNoRtMode(Stato());
}

void DITRON_ECO::SetCommObj(Comm *port)
{
    DitronEventi::SetCommObj(port);
    m_traccia.Log(QStringLiteral("Setting seriale:"));
    // The base class has already been given the null port; returning here keeps the lines below
    // from dereferencing it.
    if (!port) {
        m_traccia.Log(QStringLiteral("CommObj=Nothing"));
        return;
    }
    m_traccia.Log(QStringLiteral("Port: ") + QString::number(port->CommPort()));
    m_traccia.Log(QStringLiteral("Setting:") + port->Settings());
}

QByteArray DITRON_ECO::SequenzaChiusura() const
{
    // Level 3 has its own sequence, ending in two Contanti keys; the other levels use the base
    // class's.
    if (LivelloZ == 3)
        return DatiTasti({Tasto::Chiusura, Tasto::Subtotale, Tasto::Subtotale, Tasto::Contanti, Tasto::Contanti});
    return DitronEventi::SequenzaChiusura();
}

QByteArray DITRON_ECO::testoPreparato(const QString &testo) const
{
    // A negative MaxTextLen is passed as a limit of 0.
    return protocollo::TestoSicuro(testo, LivelloPulizia, std::max(Stato().MaxTextLen, 0), QByteArray(), Maiuscolo);
}

long DITRON_ECO::InviaTesto(const QString &Testo)
{
    if (Testo.isEmpty() || Stato().MaxTextLen <= 0)
        return 0;
    const QByteArray testo = testoPreparato(Testo);
    // The size is checked after cleaning, so characters removed by the cleaning do not count
    // against the limit.
    if (testo.size() > kMaxTestoLibero)
        return StatoEcr::FuoriIntervallo;
    return Invia(DatiTesto(testo), Invio::Tollerante);
}

// Department and description are checked before the description frame, so
// a line refused for them leaves nothing on the register.
long DITRON_ECO::InviaRiga(float Qta, Currency Prezzo, int Reparto, const QString &Descrizione,
                           Currency ScontoValore, float Sconto)
{
    const QByteArray testo = testoPreparato(Descrizione);
    // The limit depends on where the text will travel: inside the description frame with ModoRed,
    // as free text without it.
    if (!RepartoValido(Reparto) || testo.size() > (ModoRed ? kMaxTestoCodice : kMaxTestoLibero))
        return StatoEcr::FuoriIntervallo;
    if (ModoRed) {
        QByteArray descrizione(1, kLetteraTasti);
        descrizione.append(char(1)).append(char(Tasto::CodiceTesto)).append(char(Tasto::Testo));
        // The length goes out as a single byte ahead of the text, so a 12-byte description is
        // preceded by the byte 12; the limit check above has to come first.
        descrizione.append(char(testo.size())).append(testo).append(char(Tasto::FineCodice));
        const long r = Invia(descrizione, Invio::Severo);
        // If the description is not accepted the sale line is not sent, so no sale is keyed
        // without its description.
        if (r != 0)
            return r;
        return Invia(DatiRiga(Qta, Prezzo, Reparto, ScontoValore, Sconto, true, false), Invio::Severo);
    }
    const long r = Invia(DatiRiga(Qta, Prezzo, Reparto, ScontoValore, Sconto, false, true), Invio::Severo);
    if (r != 0)
        return r;
    // The sale is already registered at this point, so a failure of the text is not returned: an
    // error here would read as a refused line and invite the caller to send the sale again. The
    // bytes are turned back into a QString because InviaTesto prepares its text itself.
    InviaTesto(FromAnsi(testo));
    return 0;
}
