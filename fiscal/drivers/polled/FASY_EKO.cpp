// Model 14: the openings that drop a kept tax code, the centred tax code
// printed before the payment, the display line and the pauses of the closing.
#include "fiscal/drivers/polled/FASY_EKO.h"

#include "fiscal/modFiskora.h"
#include "fiscal/protocol/Testi.h"
#include "fiscal/protocol/Traccia.h"

#include <cmath>

// Builds the commands of a printer whose tax code is never sent on its own: InviaCodiceFiscale
// centres it into m_keptCF, and the first payment prints it as a block of text lines. The openings
// and the non-fiscal closing empty m_keptCF, so the code has to be given after the opening and
// before the payment. The closing and report sequences come from PolledDriver, with the pause read
// from the settings.
QUINDARO_REGISTRA_DRIVER(14, FASY_EKO)

namespace {
QString leggi(const char *chiave, const char *predefinito)
{
    return ReadFiskoraIni(QLatin1String(chiave), QLatin1String(predefinito), SezioneModello(FASY_EKO::kModello));
}

int intero(const char *chiave)
{
    // Rounds to the nearest whole number; a value that is not finite or does not fit an int counts
    // as 0, which keeps the cast defined.
    const double v = std::nearbyint(ValEcr(leggi(chiave, "0")));
    return std::isfinite(v) && std::fabs(v) < 2147483647.0 ? int(v) : 0;
}
}

FASY_EKO::FASY_EKO(EcrState &stato) : PolledDriver(stato, polled::VarianteLinea{true})
{
    Stato().DebugAttivo = leggi("DEBUG", "0").trimmed() == QLatin1String("1");
    m_decimalDiscounts = ValEcr(leggi("SCONTI_DECIMALI", "0")) == 1.0;
    m_protocollo = intero("PROTOCOLLO");
    m_closeDelayCs = intero("FISC_CLOSE_DELAY");
    // Lending the port resets the framing: the one in use is always the first.
    m_linea.FrameMode = m_protocollo;
    protocollo::Traccia(Stato()).Log(QStringLiteral("init class FASY_EKO"));
    WarnNoRtMode(Stato());
}

long FASY_EKO::Display(const QString &M1, const QString &, int)
{
    // leftJustified only pads, so the cut to the display width has to come from the limit given to
    // SenzaControlli.
    const QByteArray riga =
        protocollo::SenzaControlli(M1, kLarghezzaDisplay, kDelimitatori).leftJustified(kLarghezzaDisplay, ' ');
    return Accoda("*U " + riga);
}

long FASY_EKO::InviaChiusuraFiscale() { return Chiusura(m_closeDelayCs); }

long FASY_EKO::InviaGiornaleIVA() { return Rapporto("*S20Q", m_closeDelayCs); }

long FASY_EKO::InviaAperturaScontrino(long, const QString &)
{
    // A code left by a receipt that never reached a payment would otherwise be printed on this
    // one.
    m_keptCF.clear();
    return Accoda("*SKn");
}

long FASY_EKO::InviaAperturaScontrinoNF(long)
{
    m_keptCF.clear();
    return Accoda("*SKm");
}

long FASY_EKO::InviaChiusuraScontrinoNF(long)
{
    m_keptCF.clear();
    return Accoda("*SKm");
}

long FASY_EKO::InviaCodiceFiscale(const QString &CodiceFiscale)
{
    const QByteArray codice = protocollo::SenzaControlli(CodiceFiscale, -1, kDelimitatori);
    const int larghezza = Stato().MaxTextLen;
    const int lunghezza = int(codice.size());
    // Half the free space goes on the left, with halves rounded to the even number by default.
    // Width 24 and 16 characters give 4 and 4; width 21 gives 2.5, so 2 on the left and 3 on the
    // right. With one free column 0.5 becomes 0 and the code stays unpadded.
    const int pad = int(std::nearbyint((larghezza - lunghezza) / 2.0));
    if (pad <= 0)
        m_keptCF = codice;
    else
        m_keptCF = QByteArray(pad, ' ') + codice + QByteArray(std::max(0, larghezza - lunghezza - pad), ' ');
    return StatoEcr::Fatto;
}

long FASY_EKO::InviaTesto(const QString &Testo)
{
    const int limite = Stato().MaxTextLen;
    if (Testo.isEmpty() || limite <= 0)
        return StatoEcr::Fatto;
    // Capitals come before the cut because toUpper can lengthen a text ("ß" becomes "SS").
    return Accoda("*T " + protocollo::SenzaControlli(Testo.toUpper(), limite, kDelimitatori));
}

long FASY_EKO::VerificaRegistratoreConnesso()
{
    if (fNoTest)
        return StatoEcr::Fatto;
    protocollo::Traccia(Stato()).Log(QStringLiteral("Test connessione"));
    return m_linea.AttendiSondaggio(true);
}

long FASY_EKO::CodiceTenutoPrimaDelPagamento()
{
    if (m_keptCF.isEmpty())
        return StatoEcr::Fatto;
    const long r = StampaBloccoCodice();
    // StampaBloccoCodice keeps the code when one of its first two lines fails; clearing it here
    // means a repeated payment goes out without the block.
    m_keptCF.clear();
    return r;
}
