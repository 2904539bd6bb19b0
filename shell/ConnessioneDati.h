// Which shop database a data folder uses, as its Quindaro.ini says: the file
// "quindaro" in the folder (no entry, or TIPO=0), or a database on a
// PostgreSQL server (section DATABASE, TIPO=1):
//   SERVER   the server's host, or the folder of its local socket
//   PORTA    its port, when not the default one
//   NOME     the database
//   UTENTE   the user the program logs in as
//   PASSWORD only in a file no other system user can read; without it libpq
//            takes the password from its own password file (~/.pgpass)
#pragma once

#include <QString>

struct ConnessioneDati
{
    bool server = false;
    QString host;
    int porta = 0;
    QString nome;
    QString utente;
    QString password;
    // A password was there, in a file other system users can read: it is
    // not used, and the user is told so.
    bool passwordRifiutata = false;

    // The server argument of ApriConnessione: the host with ":port".
    QString serverConPorta() const { return porta > 0 ? host + QLatin1Char(':') + QString::number(porta) : host; }
};

inline constexpr const char *kSezioneDatabase = "DATABASE";

ConnessioneDati LeggiConnessioneDati(const QString &fileIni);

// Shown when the password is refused (%1: the file).
QString TestoPasswordDatabaseEsposta(const QString &fileIni);
