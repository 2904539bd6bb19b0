// Model 21: settings of section "21", the key-lock switch and the closing's
// second answer.
#include "fiscal/drivers/sweda/Sweda204.h"

#include "fiscal/modFiskora.h"

// Sets up model 21, whose lock position is switched by lines sent to the printer. SetKeyLock()
// sends the switch and remembers the letter, which InviaConferma() then uses for its own line. The
// shared report, journal and closing members reach the switch through PreparaChiave(), and the
// closing also passes through SecondaRispostaChiusura() and DopoChiusura(). The settings read by
// the constructor are written to the log.
QUINDARO_REGISTRA_DRIVER(21, Sweda204)

namespace {

// The pause after a key-lock switch before a report, journal or closing,
// and the one after the closing's answers (hundredths).
constexpr int kPausaDopoChiave = 100;
constexpr int kPausaDopoChiusura = 10;

ProfiloSweda profilo()
{
    ProfiloSweda p;
    p.modello = Sweda204::kModello;
    p.chiaveVendita = 'X';
    p.chiaveClear = 'X';
    p.logConData = false;
    p.hexRicevuti = true;
    return p;
}

RegoleSweda regole()
{
    RegoleSweda r;
    // With Subito no code is ever kept, so InviaTotale goes straight to the payment.
    r.codice = RegoleSweda::Codice::Subito;
    r.chiaveZ = 'Z';
    r.tastiZ = "0T1";
    r.chiaveData = 'Z';
    r.chiaveGiornale = 'Z';
    r.tastiGiornale = "1T1";
    r.rapportoComeNumero = false;
    return r;
}

// The blank stands where a minus sign would be: 30 gives " 30" and -5 gives "-5".
QString numero(int n) { return n < 0 ? QString::number(n) : QLatin1Char(' ') + QString::number(n); }

} // namespace

Sweda204::Sweda204(EcrState &stato) : SwedaComandi(stato, profilo(), regole())
{
    const SezioneSweda s(kModello);
    s.intero(QStringLiteral("INTER_PKT_DELAY"), "0", m_imp.INTER_PKT_DELAY);
    s.intero(QStringLiteral("INTER_MSG_DELAY"), "0", m_imp.INTER_MSG_DELAY);
    s.intero(QStringLiteral("EOT_DELAY"), "30", m_imp.EOT_DELAY);
    m_imp.DEBUG = s.uno(QStringLiteral("DEBUG"), "0");
    Stato().DebugAttivo = m_imp.DEBUG;
    // The key is looked up with its trailing blank, as the printer's set-up
    // has always written it.
    m_imp.TO_UPPER = s.nonZero(QStringLiteral("TO_UPPER "), "0");
    s.intero(QStringLiteral("CLEAN_CHARS_LEVEL"), "0", m_imp.CLEAN_CHARS_LEVEL);
    m_imp.GE_MODE = s.nonZero(QStringLiteral("GE_MODE"), "0");
    InChiusura = false;
    // Only the field is set; no switch is sent until a receipt opens or a report, journal or
    // closing begins.
    m_posizioneChiave = 'X';
    LogRiga(QStringLiteral("--> Attivazione classe Sweda204 <---"));
    LogRiga(QStringLiteral("    Inter_pkt_delay:") + numero(m_imp.INTER_PKT_DELAY));
    LogRiga(QStringLiteral("    Inter_msg_delay:") + numero(m_imp.INTER_MSG_DELAY));
    LogRiga(QStringLiteral("       RitardoSWEDA:") + numero(m_imp.EOT_DELAY));
    LogRiga(QStringLiteral("  clean_chars_level:") + numero(m_imp.CLEAN_CHARS_LEVEL));
    LogRiga(QStringLiteral("          f_GE_mode:") + (m_imp.GE_MODE ? QStringLiteral("si") : QStringLiteral("no")));
    WarnNoRtMode(Stato());
}

Sweda204::~Sweda204() { LogRiga(QStringLiteral("--> chiusura classe <--")); }

long Sweda204::SetKeyLock(char lettera)
{
    // The letter is stored before the answer is known, so InviaConferma uses the position last
    // asked for. The switch line itself goes under 'X' for both positions.
    m_posizioneChiave = lettera;
    Scrivi('X', lettera == 'Z' ? "83ST" : "80ST");
    const long r = WaitEot();
    PausaMsg();
    return r;
}

long Sweda204::InviaConferma()
{
    return Esclusivo([&] {
        Scrivi(m_posizioneChiave, "T1");
        return WaitEot();
    });
}

long Sweda204::PreparaChiave(char lettera)
{
    // The pause of 100 hundredths, one second, runs whatever the answer; the caller tests the
    // status before sending its own line.
    const long r = SetKeyLock(lettera);
    PauseCs(kPausaDopoChiave);
    return r;
}

// The first answer is not looked at. The caller only compares this second one with ErroreData; any
// other value leaves the closing's status as it was.
long Sweda204::SecondaRispostaChiusura(long) { return WaitEot(); }

long Sweda204::DopoChiusura(long r)
{
    PauseCs(kPausaDopoChiusura);
    // After a good closing the switch back to X decides the final status. After a failed one no
    // switch is sent and the closing's own status is passed on.
    return r == StatoEcr::Fatto ? SetKeyLock('X') : r;
}

long Sweda204::AperturaScontrino()
{
    // This replaces the shared clear: the receipt opens by putting the lock on X.
    SvuotaIngresso();
    const long r = SetKeyLock('X');
    PausaMsg();
    return r;
}
