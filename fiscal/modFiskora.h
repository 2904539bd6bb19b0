// What the fiscal-printer facade, the simulated printers, the set-up window
// and every printer driver share: the program-wide printer state, the
// settings file FISKORA2.INI, the connection settings of the per-user
// section ECR, the payment-totaliser map, and the small routines every
// driver uses (rounding, pauses, time-outs across midnight, text cleaning,
// the RT warning and the device-error report).
#pragma once

#include "fiscal/RotoloDemo.h"
#include "platform/Currency.h"

#include <QString>
#include <memory>

class Comm;
class Fiskora;
class clsLogFile;
struct AppContext;

// Totalizzatori: the printer's payment-totaliser number for each payment
// kind, 0 meaning not set. Filled by LoadTotalizzatori from the names of the
// TOTALIZZATORI map; TK is the meal-ticket kind "TR" (the map may name it
// either way), BM the single-use voucher of the RCH drivers.
struct MappaTotalizzatori
{
    int CONTANTE = 0;
    int ASSEGNI = 0;
    int BANCOMAT = 0;
    int NONPAGATO = 0;
    int CARTE = 0;
    int CM = 0;
    int CS = 0;
    int CF = 0;
    int SN = 0;
    int TK = 0;
    int SP = 0;
    int BM = 0;
};

// The program-wide state of the fiscal-printer subsystem, under the names the
// drivers and windows use. Values outlive the drivers and keep their last
// value for the rest of the run. A facade hands its state to each driver it
// builds; the program's facades all share the one state of the context.
struct EcrState
{
    // The connected printer works in RT mode (telematic register).
    bool ModoRT = false;
    // An annulment or return document is open on the printer.
    bool AnnulloResoAperto = false;
    // Printable characters per printer line (16-bit in the settings).
    int MaxTextLen = 0;

    // Connection settings, per-user section ECR (LoadEcrSettings / SaveEcrSettings).
    int EcrModello = 0;
    int EcrPortaCom = 0;
    bool EcrLog = false;
    bool EcrNoTest = false;
    // A fiscal printer is connected: the facade builds a driver only while
    // this is true, and issuing sends receipts only while it is true.
    bool EcrConnesso = false;
    QString EcrIP;
    // TCP port of the network models, 0..65535.
    int EcrPorta = 0;

    MappaTotalizzatori Totalizzatori;

    // Trace switch of the drivers (each sets it from its DEBUG key).
    bool DebugAttivo = false;
    // Last error text of a driver; written on failures, never cleared by a success.
    QString MessaggioEcr;
    // Set only by the set-up window; the RCH drivers put them in the name of
    // their closing-record file.
    QString EcrUltimaChiusura;
    bool EcrImpostato = false;
    // Kept by StoreRtDocNumber; nothing reads them.
    long RtNumeroChiusura = 0;
    long RtNumeroDocumento = 0;
    QString RtMatricola;

    // The main window's one serial port (frmMenu.Comm1), lent to the serial
    // drivers by the facade; the main window sets it when it starts.
    Comm *Comm1 = nullptr;
    // The main window's facade (frmMenu.reg), through which RaiseRegError
    // reports the drivers' device errors; the main window sets it with each
    // facade it takes.
    Fiskora *reg = nullptr;
    // The program's log (AppContext::LogFile), where the trace goes while
    // DebugAttivo is on; the start-up points it there.
    clsLogFile *LogFile = nullptr;
    // The simulated receipt window the on-screen printers share.
    RotoloDemo Rotolo;
};

// The program's fiscal state, made at the first use and kept in the context.
// It lives there rather than in one facade because it is needed before the
// main window builds its first facade (the start-up loads the ECR settings,
// a first run's company settings may clear EcrConnesso) and goes on after
// each facade the set-up window replaces. Every facade the program builds is
// made on it (Fiskora(ctx)), so StatoFiscale(ctx) and ctx.reg->Stato() are the
// same object.
std::shared_ptr<EcrState> StatoFiscaleCondiviso(AppContext &ctx);
inline EcrState &StatoFiscale(AppContext &ctx) { return *StatoFiscaleCondiviso(ctx); }

// The number a text begins with: blanks skipped, "." as decimal point, an
// optional sign and exponent; 0 when the text begins with no number.
double ValEcr(const QString &text);

// --- FISKORA2.INI --------------------------------------------------------------

inline const char kFiskoraIni[] = "FISKORA2.INI";

// The value of Key in Section of FISKORA2.INI in the program folder (at most
// 254 characters), or Default when the file, section or key is missing. Read
// afresh at every call.
QString ReadFiskoraIni(const QString &Key, const QString &Default, const QString &Section = QStringLiteral("FISKORA2"));
// The section of a model: its number in decimal.
inline QString SezioneModello(long modello) { return QString::number(modello); }

// --- Per-user section ECR --------------------------------------------------------

// Application name and section of the connection settings.
inline const char kAppName[] = "QUINDARO";
inline const char kSezioneEcr[] = "ECR";

// Loads the seven ECR keys into their fields of the state; a key that cannot
// be read leaves its field as it was. Always true.
bool LoadEcrSettings(EcrState &stato);
// Stores the seven fields; on the first failure reports it ("error saving
// ecr config") and answers false, keys already written staying written.
bool SaveEcrSettings(const EcrState &stato);

// --- Helpers of every driver ------------------------------------------------------

// Value rounded half away from zero to Decimals decimals (0 or more; a
// negative count throws AppError 5).
Currency RoundCurrency(Currency Value, int Decimals);

// Seconds since midnight, with hundredths, on the program's clock.
double SecondiDaMezzanotte();
// Waits Hundredths hundredths of a second; window messages run meanwhile
// unless NoEvents. A pause of 0 or less is over at once.
void DelayCs(double Hundredths, bool NoEvents = false);
// Whether Seconds have passed since Start (a SecondiDaMezzanotte reading),
// allowing one midnight crossing.
bool TimedOut(double Start, double Seconds);

// Trims Text (also the caller's variable) and, unless Level is 0 or the text
// empty, replaces the characters the printer cannot print: letters, digits
// and "." stay; the accented vowels stay at levels 1 and 2 and lose their
// accent otherwise; 24 signs stay up to level 8 and become blanks from 9;
// everything else becomes a blank. The result is trimmed again and, when
// ToUpper, in upper case.
QString CleanPrinterText(QString &Text, int Level, bool ToUpper);

// Fills the state's Totalizzatori from key TOTALIZZATORI of the model's
// section (Default when missing). A number beyond the 16-bit range throws
// AppError 6 after the totalisers before it were set.
void LoadTotalizzatori(EcrState &stato, int Model, const QString &Default);

// The warning of a driver without RT mode, shown only while ModoRT is on.
void WarnNoRtMode(const EcrState &stato);
inline const char kTestoAvvisoNoRt[] =
    "ATTENZIONE: per il registratore di cassa selezionato NON è supportata la modalità RT (Registratore Telematico)";

// Reports a device error through the Errore event of the main window's facade
// (the state's reg).
void RaiseRegError(const EcrState &stato, long Numero, const QString &Descrizione);

// Keeps an eight-digit RT document number (closing, document) and the serial number.
void StoreRtDocNumber(EcrState &stato, const QString &Numero, const QString &Matricola);
