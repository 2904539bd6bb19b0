// Model 1: the settings of section "1" over the event-driven Ditron link.
#include "fiscal/drivers/ditron/DITRON.h"

#include "fiscal/modFiskora.h"

// Sets up model 1 from its own settings section; the exchange itself is left to the base class,
// whose fields the constructor fills before any command is sent.
QUINDARO_REGISTRA_DRIVER(1, DITRON)

DITRON::DITRON(EcrState &stato) : DitronEventi(stato, Ricezione{})
{
    const QString sezione = SezioneModello(kModello);
    LivelloZ = NumeroIni(sezione, "ZREPORTLEVEL", "0");
    Stato().DebugAttivo = ReadFiskoraIni(QStringLiteral("DEBUG"), QStringLiteral("0"), sezione) == QLatin1String("1");
    // A negative delay in the settings counts as no delay.
    RitardoComandi = std::max(0, NumeroIni(sezione, "COMMANDDELAY", "0"));
    NoAckAnnidato = NumeroIni(sezione, "DISABLENESTEDACK", "0") == 1;
    UsaEnq = NumeroIni(sezione, "USEENQ", "1") == 1;
    IgnoraErrori = NumeroIni(sezione, "IGNOREERR", "0") == 1;
    WarnNoRtMode(Stato());
}
