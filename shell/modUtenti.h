// The users of the program and their passwords: the stored form of a
// password, the check of a login, a password change and the administrator's
// initial password taken from the installation.
//
// UT_PASSWORD never holds a password: it holds "pbkdf2$<iterations>$<salt>$<key>"
// (PBKDF2-HMAC-SHA256 through OpenSSL, a random salt per password, salt and
// key in base64),
// or Null for a user nobody can log in as yet. Passwords have always been
// compared without regard to letter case, so the upper-cased password is what
// gets hashed; a password typed in any mix of cases gives the same key.
#pragma once

#include "data/AppContext.h"

#include <QString>
#include <QStringList>

class QLineEdit;

namespace PasswordUtenti {
constexpr int kIterazioni = 200000;   // a few tenths of a second per check
constexpr int kByteSale = 16;
constexpr int kByteChiave = 32;
inline constexpr const char *kPrefisso = "pbkdf2$";
// The longest password any password box takes: passwords are stored as
// hashes, so the old column's 10 characters bind nothing; the bound only
// keeps a pasted page out of the box.
constexpr int kCaratteriMassimi = 64;
// Said beside the boxes that take a password, so that a longer one is never
// cut without a word.
inline constexpr const char *kAvvisoLunghezza = "Al massimo 64 caratteri.";
}

// Holds `box` to the longest password and says so in its tooltip.
void LimitaCasellaPassword(QLineEdit *box);

// The stored form of `password` (hashed upper-cased, with a new salt).
QString HashPassword(const QString &password);
// True when `password` is the one `stored` was made from, in any letter case.
// A Null, empty or malformed stored value matches no password.
bool VerificaPassword(const QString &password, const QString &stored);
// True when `stored` has the stored form (it says nothing of the password).
bool IsHashPassword(const QString &stored);
// Tests make new hashes cheaper; 0 restores kIterazioni. Checking always uses
// the count stored with the hash.
void SetIterazioniPassword(int iterations);

enum class EsitoCredenziali {
    Valide,
    NonValide,      // no such user, or the password does not match
    ErroreDb,       // UTENTI could not be read; the access layer has told the user
};

// Checks a user name (letter case ignored, blanks kept) and a password.
// `utente` receives the name as stored on success.
EsitoCredenziali VerificaCredenziali(AppContext &ctx, const QString &user, const QString &password,
                                     QString *utente = nullptr);

// Stores `password` as the password of `user` (letter case of the name
// ignored). False when the statement failed (the user has been told).
bool CambiaPassword(AppContext &ctx, const QString &user, const QString &password);

// A user of the users window as it is stored: the row of UTENTI and his
// rights in PERMESSI.
struct SchedaUtente
{
    QString Nome;              // trimmed
    // No stored user was picked in the list: the name must not be taken yet.
    bool Nuovo = false;
    // A stored user keeps his password unless a new one was typed.
    bool ScriviPassword = false;
    QString Password;
    bool Admin = false;        // ADMIN is always one, whatever is ticked
    QStringList Permessi;      // the ticked rights, trimmed
};

enum class EsitoUtente {
    Salvato,
    GiaEsistente,   // a new user with the name of a stored one: nothing written
    Fallito,        // a statement failed (the user has been told): nothing written
};

// Stores the user and replaces his rights, all in one transaction.
EsitoUtente SalvaUtente(AppContext &ctx, const SchedaUtente &s);
// Deletes the user and his rights together; false when a statement failed
// (the user has been told) and nothing was deleted.
bool EliminaUtente(AppContext &ctx, const QString &nome);
// True for the administrator's name, in any case and with blanks around.
bool UtenteAdmin(const QString &nome);

// The administrator's initial password comes from the installation: key
// ADMINPASSWORD of section CONFIG in the program folder's Quindaro.ini. When
// ADMIN has no password yet (the upgrade seeds it without one), the key's
// value becomes its password. Once ADMIN has a password the key has done its
// work and is removed from the file, so no password stays there in clear; a
// key that cannot be removed is ignored from then on. A file other users of
// the system can read is refused with a message naming it and the mode it
// needs (600): the key is not used and stays where it is. Called by the
// start-up after the schema upgrade, before the login. True when ADMIN got
// its password now.
bool ApplicaPasswordInizialeAdmin(AppContext &ctx);

// True when ADMIN exists and nobody can log in as him yet: the first start
// then lets the person at the keyboard choose his password.
bool AdminSenzaPassword(AppContext &ctx);

enum class EsitoPasswordAdmin {
    Impostata,     // ADMIN has the password now
    GiaPresente,   // ADMIN had one already (set meanwhile elsewhere): unchanged
    ErroreDb,      // the statement failed; the access layer has told the user
};
// Gives ADMIN `password` as his first password, unless he has one already.
EsitoPasswordAdmin ImpostaPrimaPasswordAdmin(AppContext &ctx, const QString &password);

// Databases of older versions keep the users' passwords as typed. Each one
// becomes its salted hash (the login compares hashes only, so without this
// those users could not log in); an empty one becomes none, so that nobody
// logs in without a password and ADMIN can take the installation's initial
// one. Called by the start-up after the schema upgrade, before
// ApplicaPasswordInizialeAdmin. The number of passwords changed, -1 when the
// users could not be read.
int ProteggiPasswordInChiaro(AppContext &ctx);

// The keys of the login in the program folder's Quindaro.ini.
namespace ChiaviLogin {
inline constexpr const char *kSezione = "CONFIG";
inline constexpr const char *kAutoUsername = "AUTOUSERNAME";
inline constexpr const char *kAutoPassword = "AUTOPASSWORD";
inline constexpr const char *kAdminPassword = "ADMINPASSWORD";
inline constexpr const char *kAdmin = "ADMIN";
}

// Path of the program folder's Quindaro.ini (found whatever its case).
QString FileIniProgramma();
// True when other users of the system may read the file (its group or
// everyone has read permission): such a file must not hold a password.
bool FileLeggibileDaAltri(const QString &path);
