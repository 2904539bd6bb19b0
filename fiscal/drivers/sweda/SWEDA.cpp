// Model 2: settings of section "2" and the shared member set as it stands.
#include "fiscal/drivers/sweda/SWEDA.h"

#include "fiscal/modFiskora.h"

// Sets up model 2 on top of the shared Sweda members: the profile goes to the link, a default
// RegoleSweda goes to the member set, and the constructor then fills m_imp from the section
// numbered kModello. The class overrides no member, so its behaviour comes from the profile, the
// default rules and the settings alone.
QUINDARO_REGISTRA_DRIVER(2, SWEDA)

namespace {

ProfiloSweda profilo()
{
    ProfiloSweda p;
    p.modello = SWEDA::kModello;
    p.chiaveVendita = 'R';
    p.chiaveClear = 'R';
    p.tenutaDopoChiusura = true;
    return p;
}

} // namespace

SWEDA::SWEDA(EcrState &stato) : SwedaComandi(stato, profilo(), RegoleSweda())
{
    const SezioneSweda s(kModello);
    s.intero(QStringLiteral("INTER_PKT_DELAY"), "0", m_imp.INTER_PKT_DELAY);
    s.intero(QStringLiteral("INTER_MSG_DELAY"), "0", m_imp.INTER_MSG_DELAY);
    s.intero(QStringLiteral("EOT_DELAY"), "30", m_imp.EOT_DELAY);
    m_imp.DEBUG = s.uno(QStringLiteral("DEBUG"), "0");
    Stato().DebugAttivo = m_imp.DEBUG;
    m_imp.TO_UPPER = s.nonZero(QStringLiteral("TO_UPPER"), "0");
    s.intero(QStringLiteral("CLEAN_CHARS_LEVEL"), "0", m_imp.CLEAN_CHARS_LEVEL);
    InChiusura = false;
    m_imp.GE_MODE = s.nonZero(QStringLiteral("GE_MODE"), "0");
    s.intero(QStringLiteral("FC_MODE"), "0", m_imp.FC_MODE);
    // The text is compared as a number with exactly 1, unlike the nonZero settings: a 2 here still
    // leaves the second subtotal after a percent discount.
    m_imp.DISABLE_DUAL_SBTL = ValEcr(s.testo(QStringLiteral("DISABLE_DUAL_SBTL"), "0")) == 1.0;
    WarnNoRtMode(Stato());
}
