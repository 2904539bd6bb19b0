// The fiscal-printer facade: the model table, building the driver and
// setting the port up, and the forwarding rules of each member.
#include "fiscal/Fiskora.h"

#include "data/modGlobal.h"
#include "fiscal/modDebug.h"
#include "fiscal/modFiskora.h"
#include "platform/Comm.h"
#include "platform/MsgBox.h"

#include <cmath>

namespace {

// Model numbers have gaps (there is no 6, 20 or 28), so a row's position is not its number: index
// 6 holds model 7. Look rows up through TrovaModelloEcr. The threshold column is not read for
// every set-up: CustomRt sets its own value in impostaPorta, and the network and simulated models
// return before it is used.
const std::vector<ModelloEcr> kModelli = {
    {0, "DEMO", "Video (test)", SetupPorta::SoloOggetto, 0, -1},
    {1, "DITRON", "DITRON", SetupPorta::Standard, 1, 30},
    {2, "SWEDA", "SWEDA", SetupPorta::Standard, 1, 20},
    {3, "SAREMA", "SAREMA", SetupPorta::Standard, 1, 50},
    {4, "RCHG2000", nullptr, SetupPorta::Standard, 1, -1},
    {5, "DATAPROCESS", "DATAPROCESS", SetupPorta::Dataprocess, 0, 40},
    {7, "ER400SMART", "WINCOR-NIXDORF (SID)", SetupPorta::Standard, 1, 15},
    {8, "SFERA", "SFERA", SetupPorta::Sfera, 1, 30},
    {9, "OLIVETTIELA16", "OLIVETTI ELA 1.6", SetupPorta::Standard, 1, 50},
    {10, "DITRON_ECO", "DITRON_ECO", SetupPorta::Standard, 1, 30},
    {11, "SWEDA5000", "SWEDA 5000", SetupPorta::Standard, 1, 20},
    {12, "FASY", "FASY", SetupPorta::Standard, 1, 30},
    {13, "COMPASS", "COMPASS", SetupPorta::Standard, 1, 30},
    {14, "FASY_EKO", "FASY_EKO", SetupPorta::FasyEko, 1, 15},
    {15, "OLIVETTIELA20", "OLIVETTI ELA 2.0", SetupPorta::Standard, 1, 20},
    {16, "OLIVETTIELAGES10", "OLIVETTI ELA GEST 1.0", SetupPorta::Standard, 0, 20},
    {17, "DITRON_CASIO", "DITRON_CASIO", SetupPorta::Standard, 1, 30},
    {18, "RCH_MIZAR", nullptr, SetupPorta::Standard, 1, -1},
    {19, "clsKube", "CUSTOM_KUBE (Em. Sarema)", SetupPorta::Standard, 1, 50},
    {21, "Sweda204", "SWEDA SW204", SetupPorta::Sweda204, 1, 20},
    {22, "RCH_ONDA", "RCH mod. Onda", SetupPorta::Standard, 0, -1},
    {23, "MACCHI_S750", "Italiana Macchi S750 / A2500", SetupPorta::Standard, 0, 30},
    {24, "SWEDA_MASTER", "SWEDA Master", SetupPorta::Standard, 1, 20},
    {25, "clsEpsonFP", "Epson FP 90 / 260", SetupPorta::Epson, 0, 25},
    {26, "clsMicrelec_Edipos_2_0", "Micrelec Edipos 2.0", SetupPorta::Micrelec, 0, 25},
    {27, "CUSTOM_IP", "CUSTOM Ethernet", SetupPorta::Nessuna, 0, -1},
    {34, "RCH_PRINTF", "RCH-PRINTF RS232", SetupPorta::Standard, 1, 40},
    {40, "CUSTOM_RT_RS232", "CUSTOM RT RS232", SetupPorta::CustomRt, 1, -1},
    {41, "RCH_PRINTF_ETH", "RCH-PRINTF ETHERNET", SetupPorta::Nessuna, 0, 40},
    {999, "LINEPRINTER", "Stampante", SetupPorta::SoloOggetto, 0, -1},
};

// Models for which setting the model before the port is no sequence error:
// those without a serial port, and numbers that have no driver at all.
bool senzaControlloSequenza(long m)
{
    // Numbers such as 30 have no row in the table, so with no port chosen they raise just the
    // unsupported-model error. Model 6 is missing from both the table and this list, so it raises
    // the sequence error first and then the unsupported one.
    switch (m) {
    case 0: case 27: case 30: case 31: case 32: case 36: case 41: case 42: case 999:
        return true;
    default:
        return false;
    }
}

// Kept distinct from kNone, which is a real setting: kNone is written to the port, while this
// value means that the port's handshaking is not written at all.
constexpr int kNessunHandshaking = -1;

// The comparison is exact, so lower-case text or text with extra blanks counts as unknown and
// gives kNessunHandshaking rather than an error.
int handshakingDi(const QString &text)
{
    if (text == QLatin1String("NONE"))
        return CommHandshaking::kNone;
    if (text == QLatin1String("XONXOFF"))
        return CommHandshaking::kXonXoff;
    if (text == QLatin1String("RTS"))
        return CommHandshaking::kRts;
    return kNessunHandshaking;
}

} // namespace

const std::vector<ModelloEcr> &ModelliEcr() { return kModelli; }

// The pointer refers to the static table, so it stays valid while the program runs and must not be
// deleted.
const ModelloEcr *TrovaModelloEcr(long modello)
{
    for (const ModelloEcr &m : kModelli) {
        if (m.numero == modello)
            return &m;
    }
    return nullptr;
}

bool ModelloUsaPortaSeriale(long modello)
{
    // These are the table's Nessuna and SoloOggetto rows. A new model with either set-up has to be
    // added here and in senzaControlloSequenza by hand. A number outside the table, such as 6,
    // answers true.
    return modello != 0 && modello != 27 && modello != 41 && modello != 999;
}

Fiskora::Fiskora(AppContext &ctx, QObject *parent) : QObject(parent), m_stato(StatoFiscaleCondiviso(ctx)) {}

Fiskora::Fiskora(QObject *parent) : QObject(parent), m_stato(std::make_shared<EcrState>()) {}

Fiskora::~Fiskora() = default;

// Turns a missing driver into an AppError with a known number. nonSupportataConMessaggio
// recognises that number and treats it like a member the driver lacks; the plain forwards let it
// reach the caller.
FiscalDriver &Fiskora::drv() const
{
    if (!m_driver)
        throw AppError(Errori::kOggettoNonImpostato);
    return *m_driver;
}

void Fiskora::GeneraErrore(long Numero, const QString &Descrizione)
{
    emit Errore(Numero, Descrizione);
}

void Fiskora::GetMAXTEXTLEN(long ecr, int DefaultMaxLen)
{
    const QString text = ReadFiskoraIni(QStringLiteral("MAXTEXTLEN"), QString::number(DefaultMaxLen),
                                        SezioneModello(ecr));
    // The value is rounded before the range test, with halves going to the even neighbour in the
    // default rounding mode: 40.5 gives 40 and 41.5 gives 42.
    const double r = std::nearbyint(ValEcr(text));
    // The test comes before the cast because converting a non-finite or oversized double to int is
    // undefined. Zero and 32767 are accepted; 32768 falls back to the default.
    if (!std::isfinite(r) || r < 0.0 || r > 32767.0)
        Stato().MaxTextLen = DefaultMaxLen;
    else
        Stato().MaxTextLen = int(r);
}

// Replaces the driver in a fixed order: read the INI section, record the number, destroy the old
// driver, build the new one, set up its port, then check the connection. Each step relies on the
// ones before it, and an exception at any point ends in the handlers below.
void Fiskora::setModelloRegistratore(long vData)
{
    // Returns before m_modello changes, so ModelloRegistratore() goes on answering the previous
    // number.
    if (!Stato().EcrConnesso)
        return;
    try {
        const QString sezione = SezioneModello(vData);
        const QString setting = ReadFiskoraIni(QStringLiteral("SETTING"), QStringLiteral("9600,N,8,1"), sezione);
        const int handshaking = handshakingDi(ReadFiskoraIni(QStringLiteral("HANDSHACKING"), QString(), sezione));
        // Any non-zero number switches DTR on, so 1 and -1 mean the same.
        const bool dtr = ValEcr(ReadFiskoraIni(QStringLiteral("DTR"), QStringLiteral("0"), sezione)) != 0.0;

        // Recorded before the driver exists, so after an unsupported number ModelloRegistratore()
        // gives the new number while driver() is null.
        m_modello = vData;
        // The sequence error only reports; building goes on. impostaPorta reads m_comPort afresh,
        // so a port number set by an Errore handler is still used for this set-up.
        if (!senzaControlloSequenza(vData) && m_comPort == 0)
            GeneraErrore(ErroreEcr::kSequenzaErrata, QString::fromUtf8(kTestoSequenzaErrata));

        const ModelloEcr *modello = TrovaModelloEcr(vData);
        // The old driver is destroyed before the new one is built. Assigning directly would let
        // both exist for a moment on the same state and serial port, and a driver may still have
        // work to finish in its destructor, as LINEPRINTER does.
        m_driver.reset();
        if (modello)
            m_driver = CreaDriver(vData, Stato());
        // A driver is created only when the row was found, so past this test modello is non-null
        // as well, and the code below relies on that.
        if (!m_driver) {
            // Also the models whose driver class is not part of this build.
            GeneraErrore(ErroreEcr::kRegistratoreNonSupportato, QString::fromUtf8(kTestoRegistratoreNonSupportato));
            return;
        }

        if (modello->setup == SetupPorta::Sweda204) {
            DebugLog(Stato(), QStringLiteral("        mvarCOMPort:") + QString::number(m_comPort));
            DebugLog(Stato(), QStringLiteral("            setting:") + setting);
            DebugLog(Stato(), QStringLiteral("        handshaking:") + QString::number(handshaking));
        }
        impostaPorta(*modello, setting, handshaking, dtr);
        // Runs after the driver is built, so this value replaces the one MaxTextLen held until
        // then. For model 25 the default is 25, and a valid MAXTEXTLEN in its section takes
        // precedence.
        if (modello->lunghezza >= 0)
            GetMAXTEXTLEN(vData, modello->lunghezza);
        if (modello->setup == SetupPorta::Sweda204)
            DebugLog(Stato(), QString(36, QLatin1Char('-')));

        // The answer is ignored; only an exception matters here. It is shown by the handlers
        // below, and the driver stays in place without receiving fNoTest.
        VerificaRegistratoreConnesso();
        // Copied once per build, after the connection check. Changing the facade's fNoTest later
        // has no effect on this driver until the model is set again.
        m_driver->fNoTest = fNoTest;
    } catch (const AppError &e) {   // CommError too
        // The driver is not removed on failure. After an error in impostaPorta, driver() can be
        // non-null although the port was never opened.
        ShowError(e, QString::fromLatin1(kLuogoModello));
    } catch (const std::exception &e) {
        ShowError(Errori::kArgomentoNonValido, QString::fromUtf8(e.what()), QString::fromLatin1(kLuogoModello));
    }
}

// Works in three stages: lend the port object, configure it while closed, then open it and apply
// what belongs to an open port. The early returns stop network models before the first stage and
// simulated ones after it.
void Fiskora::impostaPorta(const ModelloEcr &m, const QString &setting, int handshaking, bool dtr)
{
    if (m.setup == SetupPorta::Nessuna)
        return;
    // A driver that already has a port object keeps it; the shared Comm1 is lent only to one that
    // has none.
    if (!m_driver->CommObj() && Stato().Comm1)
        m_driver->SetCommObj(Stato().Comm1);
    if (m.setup == SetupPorta::SoloOggetto)
        return;

    Comm *port = m_driver->CommObj();
    if (!port)
        throw AppError(Errori::kOggettoNonImpostato);
    // Comm1 passes from driver to driver, so the previous model may have left it open with another
    // number or other settings.
    if (port->PortOpen())
        port->setPortOpen(false);
    if (m.setup == SetupPorta::Dataprocess)
        port->setRThreshold(0);
    port->setCommPort(m_comPort);
    port->setSettings(setting);

    switch (m.setup) {
    case SetupPorta::FasyEko:
        port->setDTREnable(dtr);
        break;
    case SetupPorta::Sweda204:
        // Without a recognised text the port keeps the handshaking it already had, which on a
        // shared port can come from the model used before.
        if (handshaking != kNessunHandshaking)
            port->setHandshaking(handshaking);
        break;
    case SetupPorta::Epson:
        port->setHandshaking(CommHandshaking::kRts);
        break;
    case SetupPorta::Micrelec:
        port->setHandshaking(CommHandshaking::kNone);
        break;
    case SetupPorta::CustomRt:
        port->setRThreshold(1);
        port->setDTREnable(dtr);
        break;
    default:
        break;
    }

    // The number, the settings and the set-up's own values are in place by now, so the port does
    // not open with those of the previous model.
    port->setPortOpen(true);

    if (m.setup == SetupPorta::CustomRt) {
        port->setRTSEnable(true);
    } else {
        // CustomRt does not come through here because its threshold was already set before
        // opening; the other set-ups take theirs from the table, for example 0 for model 25.
        port->setRThreshold(m.rThreshold);
        if (m.setup == SetupPorta::Sfera) {
            port->setHandshaking(CommHandshaking::kNone);
            port->setInputMode(CommInputMode::kText);
        }
    }

    // The trace reads the values back from the port rather than from the parameters, so the log
    // shows what the port object holds after opening.
    if (m.setup == SetupPorta::Sweda204) {
        DebugLog(Stato(), QStringLiteral("(com:%1:%2; th:%3; hs:%4)")
                        .arg(port->CommPort())
                        .arg(port->Settings())
                        .arg(port->RThreshold())
                        .arg(port->Handshaking()));
    }
}

// The three members that may carry a lottery code: the driver gets the code
// only when it takes one, so nothing is ever sent twice. A member the driver
// lacks, or no driver at all, answers 300; an error of the driver answers 1
// (its text kept in MessaggioEcr). Neither is reported as done.
long Fiskora::chiamaConLotteria(MembroLotteria membro, const QString &codice,
                                const std::function<long(const QString &)> &call)
{
    // Tested here so that the lambdas passed in can use m_driver directly without going through
    // drv().
    if (!m_driver)
        return StatoEcr::NonSupportato;
    // A code the driver does not take is dropped silently, and the document is still sent, just
    // without it.
    const QString daInviare = !codice.isEmpty() && m_driver->PrendeCodiceLotteria(membro) ? codice : QString();
    try {
        return call(daInviare);
    } catch (const MembroNonSupportato &) {
        // Handled ahead of the general errors, so a lacking member answers 300 and leaves
        // MessaggioEcr as it was.
        return StatoEcr::NonSupportato;
    } catch (const AppError &e) {   // CommError too
        Stato().MessaggioEcr = e.description();
    } catch (const std::exception &e) {
        Stato().MessaggioEcr = QString::fromUtf8(e.what());
    }
    return StatoEcr::Fallito;
}

// The members with a "not supported" message: shown when the driver lacks
// the member (or there is no driver), and the answer is then 300, so that
// the caller does not take the function as done. A driver error answers 1.
long Fiskora::nonSupportataConMessaggio(const char *testo, const std::function<long()> &call)
{
    try {
        return call();
    } catch (const MembroNonSupportato &) {
    } catch (const AppError &e) {   // CommError too
        // drv() throws this number when there is no driver, and the flow then goes on to the
        // message below. The number is the only thing compared.
        if (e.number() != Errori::kOggettoNonImpostato) {
            Stato().MessaggioEcr = e.description();
            return StatoEcr::Fallito;
        }
    } catch (const std::exception &e) {
        Stato().MessaggioEcr = QString::fromUtf8(e.what());
        return StatoEcr::Fallito;
    }
    MsgBoxW(QString::fromUtf8(testo), MsgBoxStyle::kOk, QString());
    return StatoEcr::NonSupportato;
}

long Fiskora::AnnullaDocumento(const QDateTime &DataSco, int NumSco, int NumChiusura, Currency Importo,
                               const QString &LocMatricola, const QString &CodiceLotteria)
{
    // Answered before the driver is looked at, so outside RT mode the result is the same with or
    // without a driver.
    if (!Stato().ModoRT)
        return StatoEcr::NonSupportato;
    return chiamaConLotteria(MembroLotteria::AnnullaDocumento, CodiceLotteria, [&](const QString &codice) {
        return m_driver->AnnullaDocumento(DataSco, NumSco, NumChiusura, Importo, LocMatricola, codice);
    });
}

// Unlike AnnullaDocumento, this passes the lottery code on without asking the driver whether it
// takes one. Each failure answers 300, device errors included, and no text is stored in
// MessaggioEcr here.
long Fiskora::AnnullaDocumentoSpeciale(const QDateTime &DataSco, const QString &Valore, const QString &CodiceLotteria)
{
    if (!Stato().ModoRT)
        return StatoEcr::NonSupportato;
    try {
        return drv().AnnullaDocumentoSpeciale(DataSco, Valore, CodiceLotteria);
    } catch (...) {
        return StatoEcr::NonSupportato;
    }
}

long Fiskora::Display(const QString &M1, const QString &M2, int D) { return drv().Display(M1, M2, D); }
long Fiskora::InviaVarCourtesy(const QString &Riga) { return drv().InviaVarCourtesy(Riga); }
long Fiskora::InviaCourtesy(const QStringList &Righe) { return drv().InviaCourtesy(Righe); }
long Fiskora::InviaIntestazione(const QStringList &Righe) { return drv().InviaIntestazione(Righe); }
long Fiskora::InviaConferma() { return drv().InviaConferma(); }
long Fiskora::PaperEndResume() { return drv().PaperEndResume(); }
QStringList Fiskora::GetOrdineTotali() { return drv().GetOrdineTotali(); }
long Fiskora::InviaChiusuraFiscale() { return drv().InviaChiusuraFiscale(); }
long Fiskora::InviaGiornaleIVA() { return drv().InviaGiornaleIVA(); }

long Fiskora::InviaTotale(Currency Importo, const QString &TotType, int TotNum)
{
    return drv().InviaTotale(Importo, TotType, TotNum);
}

long Fiskora::InviaSubtotale(Currency ScontoValore, float Sconto) { return drv().InviaSubtotale(ScontoValore, Sconto); }

long Fiskora::InviaRiga(float Qta, Currency Prezzo, int Reparto, const QString &Descrizione, Currency ScontoValore,
                        float Sconto)
{
    return drv().InviaRiga(Qta, Prezzo, Reparto, Descrizione, ScontoValore, Sconto);
}

long Fiskora::InviaRigaOmaggio()
{
    // drv() is called inside the lambda so that its exception for a missing driver is raised
    // within the try of nonSupportataConMessaggio.
    return nonSupportataConMessaggio("Riga omaggio: funzione non supportata", [this] { return drv().InviaRigaOmaggio(); });
}

long Fiskora::InviaAperturaScontrino(long NumeroScontrino, const QString &CodiceLotteria)
{
    // There is no RT test here, since receipts open in both modes. A missing driver answers 300
    // instead of throwing, whereas the matching InviaChiusuraScontrino throws.
    return chiamaConLotteria(MembroLotteria::InviaAperturaScontrino, CodiceLotteria, [&](const QString &codice) {
        return m_driver->InviaAperturaScontrino(NumeroScontrino, codice);
    });
}

long Fiskora::InviaChiusuraScontrino(long NumeroScontrino) { return drv().InviaChiusuraScontrino(NumeroScontrino); }
long Fiskora::InviaAperturaScontrinoNF(long NumeroScontrino) { return drv().InviaAperturaScontrinoNF(NumeroScontrino); }

long Fiskora::InviaAperturaPraticaReso(const QDateTime &DataSco, int NumSco, int NumChiusura,
                                       const QString &LocMatricola, const QString &CodiceLotteria)
{
    if (!Stato().ModoRT)
        return StatoEcr::NonSupportato;
    return chiamaConLotteria(MembroLotteria::InviaAperturaPraticaReso, CodiceLotteria, [&](const QString &codice) {
        return m_driver->InviaAperturaPraticaReso(DataSco, NumSco, NumChiusura, LocMatricola, codice);
    });
}

long Fiskora::InviaAperturaPraticaResoSpeciale(const QDateTime &DataSco, const QString &Valore,
                                               const QString &CodiceLotteria)
{
    if (!Stato().ModoRT)
        return StatoEcr::NonSupportato;
    // Same rule as AnnullaDocumentoSpeciale: whatever goes wrong becomes 300, so the caller cannot
    // tell a device error from a lacking member.
    try {
        return drv().InviaAperturaPraticaResoSpeciale(DataSco, Valore, CodiceLotteria);
    } catch (...) {
        return StatoEcr::NonSupportato;
    }
}

long Fiskora::InviaChiusuraScontrinoNF(long NumeroScontrino) { return drv().InviaChiusuraScontrinoNF(NumeroScontrino); }
long Fiskora::InviaAperturaCassetto() { return drv().InviaAperturaCassetto(); }
long Fiskora::InviaCodiceFiscale(const QString &CodiceFiscale) { return drv().InviaCodiceFiscale(CodiceFiscale); }
long Fiskora::InviaTesto(const QString &Testo) { return drv().InviaTesto(Testo); }
long Fiskora::InviaRapportoTotali() { return drv().InviaRapportoTotali(); }
long Fiskora::VerificaRegistratoreConnesso() { return drv().VerificaRegistratoreConnesso(); }
QString Fiskora::GetSerialNo() { return drv().GetSerialNo(); }
long Fiskora::ClearDisplay() { return drv().ClearDisplay(); }
long Fiskora::ImpostaReparti(const QStringList &M) { return drv().ImpostaReparti(M); }

long Fiskora::StampaDGFE(long Tipo, const QDateTime &StartData, const QDateTime &EndData, long StartNum, long EndNum)
{
    return drv().StampaDGFE(Tipo, StartData, EndData, StartNum, EndNum);
}

// For other models the answer is done without touching the driver, so callers can send barcodes
// without checking the model, even when no driver exists.
long Fiskora::InviaBarcode(const QString &Barcode)
{
    // Only the Custom network printer prints the facade's barcodes.
    if (m_modello != 27)
        return StatoEcr::Fatto;
    return drv().InviaBarcode(Barcode);
}

long Fiskora::RistampaScontrino(const QDateTime &DataSco, int NumSco) { return drv().RistampaScontrino(DataSco, NumSco); }

long Fiskora::ScontoPagare(Currency Importo)
{
    // The caller sees 300 after the message box, or 1 with the text in MessaggioEcr when the
    // driver has the member but fails. The next two members follow the same pattern.
    return nonSupportataConMessaggio("Sconto a pagare: funzione non supportata!",
                                     [&] { return drv().ScontoPagare(Importo); });
}

long Fiskora::StornoAcconto(Currency Importo)
{
    return nonSupportataConMessaggio("Storno acconto: funzione non supportata!",
                                     [&] { return drv().StornoAcconto(Importo); });
}

long Fiskora::BuonoMonouso(Currency Importo)
{
    return nonSupportataConMessaggio("Buono Monouso: funzione non supportata!",
                                     [&] { return drv().BuonoMonouso(Importo); });
}
