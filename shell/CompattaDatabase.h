// The closing of the shop database at shutdown: this workstation's lock rows
// go, the connection closes and, for a database that lives in the program
// folder and that no other program has open, the file is compacted into a
// new one that takes its place, the old one kept as quindaro.bak. No widgets
// here, so the whole path can be driven by a test.
#pragma once

#include "data/AppContext.h"

#include <QString>

// What the compaction did.
enum class EsitoCompattazione {
    AltraCartella,   // the data folder is not the program folder: nothing to do
    InUso,           // another program holds the database: left as it is
    Compattato,      // quindaro is the compacted copy, quindaro.bak the previous file
    Server,          // the shop database is on a server: there is no file to compact
};

// True when the data folder (ctx.PercorsoDati) is the program folder, named
// the same way or through another path to the same folder.
bool DatiNellaCartellaProgramma(const AppContext &ctx);

// Closes the database as the shutdown does: deletes this computer's rows of
// LOCKS, closes ctx.Conn and gives up this program's hold on quindaro.ldb,
// then compacts when the data folder is the program folder and no other
// program has the database open. While it compacts it holds quindaro.ldb
// exclusively, so a program starting meanwhile waits for the new file.
//
// At every moment a complete database stands under the name quindaro: the
// backup is made by linking (or copying) the current file to quindaro.bak,
// then the checked new file replaces quindaro in one rename. A failure
// throws AppError after the database has been left under its name; a
// quindaro.new left behind is removed by the next compaction.
EsitoCompattazione ChiudiDatabase(AppContext &ctx);

// The compaction alone, on a database that no connection has open: the
// rows of LOCKS of every computer deleted, the file rebuilt into
// quindaro.new, checked, and put in place of quindaro, the old file kept as
// quindaro.bak. Throws AppError on failure (quindaro unchanged).
void CompattaFile(AppContext &ctx, const QString &cartella);

inline constexpr const char *kFileDatabase = "quindaro";
inline constexpr const char *kFileLdb = "quindaro.ldb";
inline constexpr const char *kFileNuovo = "quindaro.new";
inline constexpr const char *kFileBackup = "quindaro.bak";
