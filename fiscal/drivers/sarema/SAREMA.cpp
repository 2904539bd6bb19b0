// The settings and the VAT report of model 3.
#include "fiscal/drivers/sarema/SAREMA.h"

#include "fiscal/modFiskora.h"

#include <algorithm>

using sarema::NumeroImpostazione;

namespace {
QString leggi(const char *chiave, const char *predefinito)
{
    return ReadFiskoraIni(QString::fromLatin1(chiave), QString::fromLatin1(predefinito),
                          SezioneModello(SAREMA::kModello));
}
} // namespace

SAREMA::SAREMA(EcrState &stato) : SaremaTasti(stato)
{
    // Any limit below ten seconds is one second.
    const int limite = NumeroImpostazione(leggi("SAREMA_DELAY", "10"));
    m_limitePronto = limite < 10 ? 1 : limite;
    m_pausaRiga = std::max(0, NumeroImpostazione(leggi("INTERPKT_DELAY", "10")));
    Stato().DebugAttivo = leggi("DEBUG", "0") == QLatin1String("1");
    // Hundredths of the pause are counted in 16 bits: at most 327 seconds.
    m_pausaChiusure = std::min(327, NumeroImpostazione(leggi("DELAY_CHIUSURE", "10")));
    m_seScade = SeScade::ProsegueESegnala;
    m_altriBytePronti = false;
    m_tracciaUscita = true;
    m_larghezzaDescrizione = 10;
    WarnNoRtMode(Stato());
}

long SAREMA::InviaGiornaleIVA()
{
    return chiusura(leggi("REPORT_IVA_Z", "0") == QLatin1String("1") ? "z2Fc" : "x2Fc");
}

QUINDARO_REGISTRA_DRIVER(3, SAREMA)
