// The settings and the few members of model 19 that differ from model 3.
#include "fiscal/drivers/sarema/clsKube.h"

#include "fiscal/modFiskora.h"

#include <algorithm>

using sarema::NumeroImpostazione;

namespace {
QString leggi(const char *chiave, const char *predefinito)
{
    return ReadFiskoraIni(QString::fromLatin1(chiave), QString::fromLatin1(predefinito),
                          SezioneModello(clsKube::kModello));
}
// Only the exact text "1" switches an option on; "true" or "2" counts as off.
bool acceso(const char *chiave) { return leggi(chiave, "0") == QLatin1String("1"); }
} // namespace

clsKube::clsKube(EcrState &stato) : SaremaTasti(stato)
{
    Stato().DebugAttivo = acceso("DEBUG");
    m_omettiQuantitaUno = acceso("DISABLE_SINGLE_QTA");
    // With DISCARD_TO on, a missing ready signal is ignored and the line still answers 0; with it
    // off, the rest of the line is dropped and the answer is 60.
    m_seScade = acceso("DISCARD_TO") ? SeScade::Prosegue : SeScade::Interrompe;
    m_limitePronto = std::max(0, NumeroImpostazione(leggi("TIMOUT", "10")));
    m_altriBytePronti = true;
    m_tracciaUscita = false;
    m_pausaRiga = 0;
    m_pausaChiusure = 0;
    // A negative width makes InviaRiga take MaxTextLen from the shared state at each sale line, so
    // a later change of it takes effect.
    m_larghezzaDescrizione = -1;
    m_omettiDescrizioneVuota = true;
    m_messaggioDgfe = true;
    WarnNoRtMode(Stato());
}

long clsKube::AnnullaDocumento(const QDateTime &, int, int, Currency, const QString &, const QString &)
{
    return StatoEcr::NonSupportato;
}

long clsKube::InviaAperturaPraticaReso(const QDateTime &, int, int, const QString &, const QString &)
{
    return StatoEcr::NonSupportato;
}

long clsKube::InviaIntestazione(const QStringList &) { return StatoEcr::NonSupportato; }

long clsKube::InviaAperturaScontrinoNF(long)
{
    // Unlike the base class, a non-fiscal opening here also forgets a customer code still waiting
    // for its payment.
    m_keptCF.clear();
    return OutSarema("j");
}

long clsKube::InviaChiusuraScontrinoNF(long) { return OutSarema("J"); }

QUINDARO_REGISTRA_DRIVER(19, clsKube)
