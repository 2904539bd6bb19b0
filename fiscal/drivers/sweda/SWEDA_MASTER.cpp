// Model 24: settings of section "24" and what the Master does its own way.
#include "fiscal/drivers/sweda/SWEDA_MASTER.h"

#include "fiscal/modFiskora.h"

// Sets up model 24: its profile and rules go to the shared base, then the constructor reads the
// settings and corrects the one rule that depends on them. Receipts, payments and closings run in
// the shared members, and TastiTesto() alone is replaced, to give free text its two forms.
QUINDARO_REGISTRA_DRIVER(24, SWEDA_MASTER)

namespace {

ProfiloSweda profilo()
{
    ProfiloSweda p;
    p.modello = SWEDA_MASTER::kModello;
    p.chiaveVendita = 'X';
    p.chiaveClear = 'X';
    p.erroreConE = true;
    p.tenutaDopoChiusura = true;
    return p;
}

RegoleSweda regole()
{
    RegoleSweda r;
    r.subtotaleCodice = RegoleSweda::SubtotaleCodice::Sempre;
    r.pauseCodiceTrattenuto = 1;
    r.pauseCodiceInviato = 2;
    return r;
}

} // namespace

SWEDA_MASTER::SWEDA_MASTER(EcrState &stato) : SwedaComandi(stato, profilo(), regole())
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
    m_imp.GE_MODE = s.nonZero(QStringLiteral("GE_MODE"), "1");
    s.intero(QStringLiteral("FC_MODE"), "0", m_imp.FC_MODE);
    m_imp.MODO_SCONTO = s.nonZero(QStringLiteral("MODO_SCONTO"), "1");
    // Only the value 2 selects the "SE" form; anything else counts as 1, the "AC" form.
    m_imp.FREETEXTMODE = ValEcr(s.testo(QStringLiteral("FREETEXTMODE"), "1")) == 2.0 ? 2 : 1;
    m_imp.SPACE2UNDERCORE = s.nonZero(QStringLiteral("SPACE2UNDERCORE"), "0");
    // The base received its rules before the settings were read, so this rule is set here. With
    // MODO_SCONTO on, a subtotal discount of 1.50 is typed as 150 cents.
    m_regole.scontoImporto = m_imp.MODO_SCONTO ? RegoleSweda::ScontoImporto::CentesimiTroncati
                                               : RegoleSweda::ScontoImporto::Decimali;
    WarnNoRtMode(Stato());
}

QByteArray SWEDA_MASTER::TastiTesto(const QByteArray &testo) const
{
    QByteArray tasti = m_imp.FREETEXTMODE == 2 ? "SE" + testo : testo + "AC";
    // Neither "SE" nor "AC" holds a blank, so replacing after the key is added changes the text
    // alone.
    if (m_imp.SPACE2UNDERCORE)
        tasti.replace(' ', '_');
    return tasti;
}
