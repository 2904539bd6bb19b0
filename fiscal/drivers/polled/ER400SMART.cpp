// Model 7: the receipt opening, the text line cleaned at its level, the tax
// code sent or kept for printing before the first payment.
#include "fiscal/drivers/polled/ER400SMART.h"

#include "fiscal/modFiskora.h"
#include "fiscal/protocol/Testi.h"

#include <cmath>
#include <limits>

// Turns the receipt calls into command texts sent through Accoda, and leaves the closing and
// report sequences to PolledDriver. Settings are read once, in the constructor, while the line
// width is taken from the shared EcrState at each call. A tax code is sent at once or, with
// EMULATE_CF at 1, held in m_keptCF until the base InviaTotale asks for it and prints it through
// InviaTesto.
QUINDARO_REGISTRA_DRIVER(7, ER400SMART)

namespace {
QString leggi(const char *chiave, const char *predefinito)
{
    return ReadFiskoraIni(QLatin1String(chiave), QLatin1String(predefinito), SezioneModello(ER400SMART::kModello));
}
// Longest tax code or VAT number (with its country prefix) the command takes.
constexpr int kMaxCodice = 20;
}

ER400SMART::ER400SMART(EcrState &stato) : PolledDriver(stato, polled::VarianteLinea{false})
{
    m_emulateCF = leggi("EMULATE_CF", "0").trimmed() == QLatin1String("1");
    const double livello = std::nearbyint(ValEcr(leggi("CLEAN_CHARS_LEVEL", "9")));
    // The test comes before the cast because turning a NaN or an infinity into an int is
    // undefined. A setting of 3.6 was rounded to 4 above; one of 40000 falls back to 9.
    m_cleanLevel = std::isfinite(livello) && std::fabs(livello) < 32768 ? int(livello) : 9;
    Stato().DebugAttivo = leggi("DEBUG", "0").trimmed() == QLatin1String("1");
    WarnNoRtMode(Stato());
}

int ER400SMART::LarghezzaDescrizione() const { return Stato().MaxTextLen; }

long ER400SMART::Display(const QString &, const QString &, int) { return StatoEcr::Fatto; }

long ER400SMART::InviaChiusuraFiscale() { return Chiusura(0); }

long ER400SMART::InviaGiornaleIVA() { return Rapporto("*S20Q", 0); }

long ER400SMART::InviaAperturaScontrino(long, const QString &) { return Accoda("*SZi"); }

long ER400SMART::InviaAperturaScontrinoNF(long) { return StatoEcr::NonSupportato; }

long ER400SMART::InviaChiusuraScontrinoNF(long) { return StatoEcr::NonSupportato; }

long ER400SMART::InviaCodiceFiscale(const QString &CodiceFiscale)
{
    if (m_emulateCF) {
        // Fatto here means only that the code is held; a later call replaces it.
        m_keptCF = protocollo::CodiceSicuro(CodiceFiscale, kMaxCodice);
        return StatoEcr::Fatto;
    }
    return Accoda("*So$" + protocollo::CodiceSicuro(CodiceFiscale, kMaxCodice) + "$Q");
}

long ER400SMART::InviaTesto(const QString &Testo)
{
    const int limite = Stato().MaxTextLen;
    if (limite == 0)
        return StatoEcr::Fatto;
    return Accoda("*T " + protocollo::TestoSicuro(Testo, m_cleanLevel, std::max(0, limite), kDelimitatori, true) +
                  "~");
}

long ER400SMART::VerificaRegistratoreConnesso()
{
    if (fNoTest)
        return StatoEcr::Fatto;
    return m_linea.AttendiSondaggio(false);
}

long ER400SMART::PrintKeptTaxCode()
{
    // A code of blanks alone prints no block. If one of the first two lines of the block fails,
    // the code stays held and the next payment starts the block again.
    if (m_keptCF.trimmed().isEmpty() || !m_emulateCF)
        return StatoEcr::Fatto;
    return StampaBloccoCodice();
}

long ER400SMART::CodiceTenutoPrimaDelPagamento() { return PrintKeptTaxCode(); }
