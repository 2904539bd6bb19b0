// The schema upgrade run once at every start-up: it compares the version
// recorded in VERSIONE with the program's and, on an older database, runs
// the fifty steps that create the missing tables with their seed rows, add
// the missing columns and migrate data, then records the run.
#pragma once

#include "data/AppContext.h"

#include <QString>
#include <functional>

// The program's version, which the upgrade records and compares.
namespace VersioneProgramma {
constexpr int kMajor = 3;
constexpr int kMinor = 1;
constexpr int kRevision = 9;
}

// Brings the database on `conn` (ctx.Conn when null) to the schema of this
// version. True when the database is current (or an error outside the steps
// was reported and nothing was changed). False when a statement the upgrade
// cannot do without failed: its message has been shown, the steps before it
// stay applied, no VERSIONE row is written, and the caller must end the
// program at once (the next start-up runs the upgrade again).
bool AggiornaDB(AppContext &ctx, DbConnection *conn = nullptr);

// Gives an empty database on a server what the template database brings a
// new shop file (its tables and rows, not yet upgraded); AggiornaDB does so
// first by itself. False, with nothing shown, when it cannot.
bool PreparaDatabaseServer(AppContext &ctx, DbConnection &conn);

// The administrator ADMIN that the upgrade seeds gets its initial password
// from the installation. The provider answers the value to store in
// UT_PASSWORD (in the stored form the login compares); without a provider,
// or when it answers a null string, the row gets no password (Null), which
// no login matches until one is set.
using PasswordIniziale = std::function<QString()>;
void SetPasswordInizialeAdmin(PasswordIniziale provider);

// Texts of the fatal statements whose wording is the program's own.
namespace TestiAggiornamento {
inline const char *kLuogo = "Procedura AggiornaDB di Modulo modGlobal";
}
