// The program's start: the formats and defaults, the shared log, the data
// folder, the checks of the database and the language file, the connection,
// the splash, the printer settings, the schema upgrade, the country codes,
// the administrator's first password when he has none, and the login, then
// the main window, and what an earlier run stopped after a commit left
// unfinished (electronic invoices still waiting, receipts never printed).
// The fatal conditions end the process on the spot.
#pragma once

#include "data/AppContext.h"

#include <QString>
#include <functional>
#include <memory>

class frmMenu;

// Exit codes of the process.
namespace CodiceUscita {
constexpr int kNormale = 0;      // closed by the user, or the first login left without a user
constexpr int kRifiuto = 1;      // a start-up check refused the data folder or the database
constexpr int kErrore = 2;       // an unexpected error stopped the start-up
}

// Ends the process on the spot: no window's closing handler runs, no table
// lock is released, no compaction is done. Tests install a recorder instead;
// the caller then returns at once as if the process had ended. An empty
// function restores the real end.
void FineImmediata(int codice);
using FineImmediataHook = std::function<void(int codice)>;
void SetFineImmediata(FineImmediataHook hook);

// The data folder named by the command line: the whole line with the blanks
// at both ends removed (quotes stay, several words are one folder), the
// program folder when empty, and a trailing separator added when missing.
QString CartellaDatiDaRiga(const QString &rigaComando);

// The signature check of the database file: an SQLite file carrying the
// shop database's mark (the template's application id).
enum class FirmaDatabase { Valida, NonValida };
// Throws AppError when the file cannot be read.
FirmaDatabase VerificaFirmaDatabase(const QString &path);
inline constexpr qint32 kApplicationIdQuindaro = 1364545092;

// The start-up messages.
namespace TestiAvvio {
inline const char *kDatabaseMancante = "Database File Quindaro missing";
inline const char *kLinguaMancante = "File Language.dat missing";
inline const char *kFileNonValido = "Invalid data file";
inline const char *kLuogo = " in Quindaro.modGlobal.Main - ";
}

enum class EsitoAvvio {
    Avviato,     // the main window is open: the program lives in its event loop
    Terminato,   // the process was ended at once (FineImmediata)
    Errore,      // an unexpected error was reported: the caller ends the program
};

// Installs what the data layer and the other parts take from the shell: the
// language look-up, the barcode dialog of the article look-up, the sound,
// the electronic invoice's checks and the facade's log line.
void CollegaServizi();

// Registers how the toolbar opens the working windows of the other folders.
void CollegaFinestre(AppContext &ctx);

// The start-up on the given command line. On Avviato `menu` holds the open
// main window. The shared log lives as long as the program (ctx.LogFile).
EsitoAvvio Main(AppContext &ctx, const QString &rigaComando, std::unique_ptr<frmMenu> &menu);

// The last step name Main reached ("open Log", "check DB", ...).
QString PassoAvvio();
