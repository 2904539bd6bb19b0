// The contract between the fiscal-printer facade and the driver of each
// printer model: one virtual member per member of the facade's member set,
// the status codes, the payment-kind codes and the registry that builds a
// driver from its model number.
//
// A member a model lacks keeps the default here, which throws
// MembroNonSupportato. The facade catches that type (and only that type) where
// it has a fallback for a missing member; every other error a driver throws is
// a device or programming error and is never mistaken for "not supported".
#pragma once

#include "platform/AppError.h"
#include "platform/Currency.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class Comm;
struct EcrState;

// Status a driver member answers. 0 is done; every other value means the
// operation did not happen as asked. Drivers may answer further codes of
// their own protocol, so members return a plain long.
namespace StatoEcr {
enum Codice : long {
    Fatto = 0,
    Fallito = 1,                  // failed, without a closer reason
    NessunaRisposta = 2,          // no answer, or the connection failed
    RispostaErrata = 10,          // malformed answer, or a value the printer refused
    SequenzaErrata = 20,          // wrong sequence of commands
    NonPronta = 30,               // paper out, or the printer is not ready
    FrameRifiutato = 40,          // the printer refused the frame, or a hardware error
    TimeOut = 60,
    ErroreCustom54 = 70,          // the Custom RT printers' error 54
    DocumentoNonTrovato = 80,     // document to annul or return not found, or declined
    Occupato = 200,               // the printer is busy
    NonSupportato = 300,          // the model lacks the function, or it needs the RT mode
    FuoriIntervallo = 310,        // a value out of the accepted range
    AnnulloStessaStampante = 1000 // annulment done for a document of this very printer
};
}

// Numbers of the facade's Errore event and of the errors the fiscal code throws.
namespace ErroreEcr {
constexpr long kRegistratoreNonSupportato = -2147221503;  // &H80040001: the model has no driver
constexpr long kSequenzaErrata = -2147221502;             // &H80040002: model set before the port
constexpr long kTimeOut = 60;                             // the main window ignores it
}
// A member the driver lacks raises Errori::kMembroMancante; a call with no
// driver at all, Errori::kOggettoNonImpostato.
inline const char kTestoRegistratoreNonSupportato[] = "Registratore non supportato";
inline const char kTestoSequenzaErrata[] =
    "Sequenza errata: Prima di impostare il modello deve essere impostata la porta.";

// Thrown by every member a driver does not offer.
class MembroNonSupportato : public AppError
{
public:
    explicit MembroNonSupportato(const char *membro);
    QString membro() const { return m_membro; }

private:
    QString m_membro;
};

// Payment kinds (TotType of InviaTotale), compared exactly, upper case.
namespace TipoTotale {
inline const char Contante[] = "C";
inline const char Assegni[] = "A";
inline const char CarteCredito[] = "R";
inline const char Bancomat[] = "B";
inline const char Credito[] = "N";             // not paid, on credit
inline const char NonPagatoMerci[] = "CM";
inline const char NonPagatoServizi[] = "CS";
inline const char NonPagatoFatture[] = "CF";
inline const char NonPagatoSsn[] = "SN";       // national health service
inline const char TicketRestaurant[] = "TR";   // meal tickets; TotNum is their count
inline const char ScontoAPagare[] = "SP";
}
// The printed name of a payment kind on the simulated printer ("CONTANTE" for
// "C" ...); "" for "SP" and for any code outside the table.
QString NomeStampatoTotale(const QString &totType);
// The ten named kinds, in the order of the payment-kind table.
QStringList CodiciTipoTotale();

// The three members that may carry the customer's lottery code. Which of them
// take it is a property of the driver (PrendeCodiceLotteria), not something
// the facade finds out by trying.
enum class MembroLotteria {
    InviaAperturaScontrino,
    AnnullaDocumento,
    InviaAperturaPraticaReso,
};

// Argument types: the settings' 16-bit integers are int here, 32-bit longs
// are long, single-precision numbers float, money Currency, dates QDateTime. Arguments are never changed by a driver, so
// they come by value or const reference.
class FiscalDriver
{
public:
    // The state is the facade's: the driver reads its settings into it when it
    // is made (the trace switch, the RT mode...) and keeps using it while it lives.
    explicit FiscalDriver(EcrState &stato) : m_stato(stato) {}
    virtual ~FiscalDriver();
    FiscalDriver(const FiscalDriver &) = delete;
    FiscalDriver &operator=(const FiscalDriver &) = delete;

    // Public flags: fNoTest skips or shortens the connection test (the facade
    // hands its own copy over after the test); f_silent leaves out the
    // driver's own prompts (the facade keeps its copy and never hands it on).
    bool fNoTest = false;
    bool f_silent = false;

    // Whether `membro` takes the lottery code. A driver answering false gets
    // an empty code from the facade and must not read it.
    virtual bool PrendeCodiceLotteria(MembroLotteria membro) const;

    // The member set, in the facade's order.
    virtual long AnnullaDocumento(const QDateTime &DataSco, int NumSco, int NumChiusura, Currency Importo,
                                  const QString &LocMatricola, const QString &CodiceLotteria);
    virtual long AnnullaDocumentoSpeciale(const QDateTime &DataSco, const QString &Valore,
                                          const QString &CodiceLotteria);
    // D: 1 the operator's display, 2 the customer's, 3 both.
    virtual long Display(const QString &M1, const QString &M2, int D);
    virtual long InviaVarCourtesy(const QString &Riga);
    virtual long InviaCourtesy(const QStringList &Righe);
    virtual long InviaIntestazione(const QStringList &Righe);
    virtual long InviaConferma();
    virtual long PaperEndResume();
    // 19 codes, indexed from 0: "A", "B", "R", then "C", "N", "CM", "CS",
    // "CF", "SN", "TR" in the driver's own order, then "1" to "9".
    virtual QStringList GetOrdineTotali();
    virtual long InviaChiusuraFiscale();
    virtual long InviaGiornaleIVA();
    virtual long InviaTotale(Currency Importo, const QString &TotType, int TotNum);
    // Sconto: percent; negative values are surcharges (also for ScontoValore).
    virtual long InviaSubtotale(Currency ScontoValore, float Sconto);
    virtual long InviaRiga(float Qta, Currency Prezzo, int Reparto, const QString &Descrizione,
                           Currency ScontoValore, float Sconto);
    virtual long InviaRigaOmaggio();
    virtual long InviaAperturaScontrino(long NumeroScontrino, const QString &CodiceLotteria);
    virtual long InviaChiusuraScontrino(long NumeroScontrino);
    virtual long InviaAperturaScontrinoNF(long NumeroScontrino);
    virtual long InviaAperturaPraticaReso(const QDateTime &DataSco, int NumSco, int NumChiusura,
                                          const QString &LocMatricola, const QString &CodiceLotteria);
    virtual long InviaAperturaPraticaResoSpeciale(const QDateTime &DataSco, const QString &Valore,
                                                  const QString &CodiceLotteria);
    virtual long InviaChiusuraScontrinoNF(long NumeroScontrino);
    virtual long InviaAperturaCassetto();
    virtual long InviaCodiceFiscale(const QString &CodiceFiscale);
    virtual long InviaTesto(const QString &Testo);
    virtual long InviaRapportoTotali();
    // 0: the printer answered.
    virtual long VerificaRegistratoreConnesso();
    // "" when the driver has none.
    virtual QString GetSerialNo();
    virtual long ClearDisplay();
    virtual long ImpostaReparti(const QStringList &M);
    // Tipo: a kind of print whose values each driver defines.
    virtual long StampaDGFE(long Tipo, const QDateTime &StartData, const QDateTime &EndData, long StartNum,
                            long EndNum);
    virtual long InviaBarcode(const QString &Barcode);
    virtual long RistampaScontrino(const QDateTime &DataSco, int NumSco);
    virtual long ScontoPagare(Currency Importo);
    virtual long StornoAcconto(Currency Importo);
    virtual long BuonoMonouso(Currency Importo);

    // Driver-only members (the facade offers none of them to its callers).

    // The serial port the driver talks through; null until set. The default
    // only keeps it; a driver that adjusts the port when it receives it
    // overrides SetCommObj and calls this one. The network drivers lack it.
    virtual void SetCommObj(Comm *port);
    virtual Comm *CommObj() const;
    // "MAT", "LASTSCO", anything else: see each driver.
    virtual QString Query(const QString &Comando);
    virtual long InviaBarcodeEx(const QString &BarcodeType, int BarcodeHeigth, bool BarcodeInChiaro,
                                const QString &Barcode);
    // Only the RT-capable drivers offer it.
    virtual bool IsRT();

protected:
    EcrState &Stato() const { return m_stato; }

    Comm *m_commObj = nullptr;

private:
    EcrState &m_stato;
};

// --- Building a driver from its model number ---------------------------------

// A factory builds its driver on the state of the facade that asks for it.
using DriverFactory = std::function<std::unique_ptr<FiscalDriver>(EcrState &)>;

// Registers the class of a model and answers the factory it replaces (empty
// when none). Tests put fakes in place this way and restore the answer
// afterwards; an empty factory removes the model.
DriverFactory RegistraDriver(long modello, DriverFactory factory);
// A new driver of the model, or null when no class is registered for it.
std::unique_ptr<FiscalDriver> CreaDriver(long modello, EcrState &stato);
bool DriverRegistrato(long modello);

// Registration from the driver's own source file, at program load:
//
//     QUINDARO_REGISTRA_DRIVER(34, RCH_PRINTF)
//
// The fiscal libraries are linked whole, so the object file of every driver
// (and with it this registration) is always part of the program.
struct RegistrazioneDriver
{
    RegistrazioneDriver(long modello, DriverFactory factory) { RegistraDriver(modello, std::move(factory)); }
};
#define QUINDARO_REGISTRA_DRIVER_CAT2(a, b) a##b
#define QUINDARO_REGISTRA_DRIVER_CAT(a, b) QUINDARO_REGISTRA_DRIVER_CAT2(a, b)
#define QUINDARO_REGISTRA_DRIVER(modello, Classe)                                                          \
    static const RegistrazioneDriver QUINDARO_REGISTRA_DRIVER_CAT(s_registrazioneDriver_, __LINE__)(       \
        (modello), [](EcrState &stato) { return std::unique_ptr<FiscalDriver>(new Classe(stato)); });
