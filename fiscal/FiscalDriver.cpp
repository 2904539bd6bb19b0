// Defaults of the driver contract: every member a model lacks throws
// MembroNonSupportato; and the registry of driver classes by model number.
#include "fiscal/FiscalDriver.h"

#include <map>

// Holds what all drivers share: the fallback bodies of the driver members, the table of payment
// kinds and the map from model number to factory. A call to a member that a driver does not
// override lands in a body here that throws an exception carrying the member's name, so the caller
// gets no status code to misread. Factories enter the map through RegistraDriver, and CreaDriver
// later looks one up and runs it on the caller's state.
MembroNonSupportato::MembroNonSupportato(const char *membro)
    : AppError(Errori::kMembroMancante,
               TestoErrore(Errori::kMembroMancante) + QStringLiteral(" (%1)").arg(QLatin1String(membro))),
      m_membro(QLatin1String(membro))
{
}

namespace {
struct VoceTotale
{
    const char *codice;
    const char *nomeStampato;
};
// Both functions below read this table, so a new row gains a printed name and a place in the code
// list at once. The row order is the order CodiciTipoTotale answers.
const VoceTotale kTotali[] = {
    {TipoTotale::Contante, "CONTANTE"},
    {TipoTotale::Assegni, "ASSEGNI"},
    {TipoTotale::CarteCredito, "CARTE.CRED."},
    {TipoTotale::Bancomat, "BANCOMAT"},
    {TipoTotale::Credito, "CREDITO"},
    {TipoTotale::NonPagatoMerci, "NON PAGATO MERCI"},
    {TipoTotale::NonPagatoServizi, "NON PAGATO SERVIZI"},
    {TipoTotale::NonPagatoFatture, "NON PAGATO FATTURE"},
    {TipoTotale::NonPagatoSsn, "NON PAGATO SSN"},
    {TipoTotale::TicketRestaurant, "TICKET RESTAURANT"},
};
} // namespace

// Compares whole codes and respects case: "CM" gives "NON PAGATO MERCI", while "cm" runs through
// the table and gives the empty string.
QString NomeStampatoTotale(const QString &totType)
{
    for (const VoceTotale &v : kTotali) {
        if (totType == QLatin1String(v.codice))
            return QString::fromLatin1(v.nomeStampato);
    }
    return QString();
}

QStringList CodiciTipoTotale()
{
    QStringList out;
    for (const VoceTotale &v : kTotali)
        out << QString::fromLatin1(v.codice);
    return out;
}

FiscalDriver::~FiscalDriver() = default;

// Refuses the code for all three members, so a driver that wants it must override this as well as
// the member that receives it.
bool FiscalDriver::PrendeCodiceLotteria(MembroLotteria) const { return false; }

// The throw lets bodies with a return type end without a return statement. The name is typed by
// hand in each use, so renaming a member means changing its string too.
#define NON_SUPPORTATO(nome) throw MembroNonSupportato(nome)

long FiscalDriver::AnnullaDocumento(const QDateTime &, int, int, Currency, const QString &, const QString &)
{
    NON_SUPPORTATO("AnnullaDocumento");
}
long FiscalDriver::AnnullaDocumentoSpeciale(const QDateTime &, const QString &, const QString &)
{
    NON_SUPPORTATO("AnnullaDocumentoSpeciale");
}
long FiscalDriver::Display(const QString &, const QString &, int) { NON_SUPPORTATO("Display"); }
long FiscalDriver::InviaVarCourtesy(const QString &) { NON_SUPPORTATO("InviaVarCourtesy"); }
long FiscalDriver::InviaCourtesy(const QStringList &) { NON_SUPPORTATO("InviaCourtesy"); }
long FiscalDriver::InviaIntestazione(const QStringList &) { NON_SUPPORTATO("InviaIntestazione"); }
long FiscalDriver::InviaConferma() { NON_SUPPORTATO("InviaConferma"); }
long FiscalDriver::PaperEndResume() { NON_SUPPORTATO("PaperEndResume"); }
QStringList FiscalDriver::GetOrdineTotali() { NON_SUPPORTATO("GetOrdineTotali"); }
long FiscalDriver::InviaChiusuraFiscale() { NON_SUPPORTATO("InviaChiusuraFiscale"); }
long FiscalDriver::InviaGiornaleIVA() { NON_SUPPORTATO("InviaGiornaleIVA"); }
long FiscalDriver::InviaTotale(Currency, const QString &, int) { NON_SUPPORTATO("InviaTotale"); }
long FiscalDriver::InviaSubtotale(Currency, float) { NON_SUPPORTATO("InviaSubtotale"); }
long FiscalDriver::InviaRiga(float, Currency, int, const QString &, Currency, float) { NON_SUPPORTATO("InviaRiga"); }
long FiscalDriver::InviaRigaOmaggio() { NON_SUPPORTATO("InviaRigaOmaggio"); }
long FiscalDriver::InviaAperturaScontrino(long, const QString &) { NON_SUPPORTATO("InviaAperturaScontrino"); }
long FiscalDriver::InviaChiusuraScontrino(long) { NON_SUPPORTATO("InviaChiusuraScontrino"); }
long FiscalDriver::InviaAperturaScontrinoNF(long) { NON_SUPPORTATO("InviaAperturaScontrinoNF"); }
long FiscalDriver::InviaAperturaPraticaReso(const QDateTime &, int, int, const QString &, const QString &)
{
    NON_SUPPORTATO("InviaAperturaPraticaReso");
}
long FiscalDriver::InviaAperturaPraticaResoSpeciale(const QDateTime &, const QString &, const QString &)
{
    NON_SUPPORTATO("InviaAperturaPraticaResoSpeciale");
}
long FiscalDriver::InviaChiusuraScontrinoNF(long) { NON_SUPPORTATO("InviaChiusuraScontrinoNF"); }
long FiscalDriver::InviaAperturaCassetto() { NON_SUPPORTATO("InviaAperturaCassetto"); }
long FiscalDriver::InviaCodiceFiscale(const QString &) { NON_SUPPORTATO("InviaCodiceFiscale"); }
long FiscalDriver::InviaTesto(const QString &) { NON_SUPPORTATO("InviaTesto"); }
long FiscalDriver::InviaRapportoTotali() { NON_SUPPORTATO("InviaRapportoTotali"); }
long FiscalDriver::VerificaRegistratoreConnesso() { NON_SUPPORTATO("VerificaRegistratoreConnesso"); }
QString FiscalDriver::GetSerialNo() { NON_SUPPORTATO("GetSerialNo"); }
long FiscalDriver::ClearDisplay() { NON_SUPPORTATO("ClearDisplay"); }
long FiscalDriver::ImpostaReparti(const QStringList &) { NON_SUPPORTATO("ImpostaReparti"); }
long FiscalDriver::StampaDGFE(long, const QDateTime &, const QDateTime &, long, long) { NON_SUPPORTATO("StampaDGFE"); }
long FiscalDriver::InviaBarcode(const QString &) { NON_SUPPORTATO("InviaBarcode"); }
long FiscalDriver::RistampaScontrino(const QDateTime &, int) { NON_SUPPORTATO("RistampaScontrino"); }
long FiscalDriver::ScontoPagare(Currency) { NON_SUPPORTATO("ScontoPagare"); }
long FiscalDriver::StornoAcconto(Currency) { NON_SUPPORTATO("StornoAcconto"); }
long FiscalDriver::BuonoMonouso(Currency) { NON_SUPPORTATO("BuonoMonouso"); }

// Keeps the bare pointer and takes no ownership: the destructor does not delete the port, which
// must stay alive while the driver uses it.
void FiscalDriver::SetCommObj(Comm *port) { m_commObj = port; }
Comm *FiscalDriver::CommObj() const { return m_commObj; }
QString FiscalDriver::Query(const QString &) { NON_SUPPORTATO("Query"); }
long FiscalDriver::InviaBarcodeEx(const QString &, int, bool, const QString &) { NON_SUPPORTATO("InviaBarcodeEx"); }
// Throws instead of answering false, so a caller asking a driver without this member must be ready
// for the exception.
bool FiscalDriver::IsRT() { NON_SUPPORTATO("IsRT"); }

namespace {
// The map is built on the first call, so static registration objects in other source files can use
// it whatever order they are initialised in.
std::map<long, DriverFactory> &registro()
{
    static std::map<long, DriverFactory> r;
    return r;
}
} // namespace

// For example, registering F1 for a free model answers an empty factory, registering F2 then
// answers F1, and passing F1 back restores it and answers F2.
DriverFactory RegistraDriver(long modello, DriverFactory factory)
{
    auto &r = registro();
    DriverFactory previous;
    auto it = r.find(modello);
    if (it != r.end()) {
        // The old factory is moved out before erase destroys its entry. The erase is needed
        // because emplace leaves an existing key unchanged.
        previous = std::move(it->second);
        r.erase(it);
    }
    // Empty factories are not stored, so CreaDriver can call whatever it finds.
    if (factory)
        r.emplace(modello, std::move(factory));
    return previous;
}

std::unique_ptr<FiscalDriver> CreaDriver(long modello, EcrState &stato)
{
    auto &r = registro();
    auto it = r.find(modello);
    // Looking up with find leaves the map unchanged; operator[] would insert an empty factory and
    // make DriverRegistrato answer true.
    if (it == r.end())
        return nullptr;
    return it->second(stato);
}

bool DriverRegistrato(long modello)
{
    return registro().count(modello) != 0;
}
