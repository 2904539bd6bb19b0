// The data folder's choice of shop database.
#include "shell/ConnessioneDati.h"

#include "shell/ModIni.h"
#include "shell/modUtenti.h"

#include <QDir>

// Reads TIPO first and the other entries only for a server, so a folder on the file database
// returns with every other field at its default.
ConnessioneDati LeggiConnessioneDati(const QString &fileIni)
{
    ConnessioneDati c;
    const QString sezione = QLatin1String(kSezioneDatabase);
    c.server = GetIniFile(QStringLiteral("TIPO"), QStringLiteral("0"), fileIni, sezione).trimmed() == QLatin1String("1");
    if (!c.server)
        return c;
    c.host = GetIniFile(QStringLiteral("SERVER"), QString(), fileIni, sezione).trimmed();
    // Text that is not a number gives 0, like a missing entry, and serverConPorta() then leaves
    // the port out: "5433" gives "host:5433", "abc" just "host".
    c.porta = GetIniFile(QStringLiteral("PORTA"), QStringLiteral("0"), fileIni, sezione).trimmed().toInt();
    c.nome = GetIniFile(QStringLiteral("NOME"), QString(), fileIni, sezione).trimmed();
    c.utente = GetIniFile(QStringLiteral("UTENTE"), QString(), fileIni, sezione).trimmed();
    // Not trimmed here, unlike the other entries: spaces can belong to a password.
    const QString password = GetIniFile(QStringLiteral("PASSWORD"), QString(), fileIni, sezione);
    if (!password.isEmpty()) {
        // Checked only when a password is present, so a readable file without one raises no
        // refusal. On refusal c.password stays empty.
        if (FileLeggibileDaAltri(fileIni))
            c.passwordRifiutata = true;
        else
            c.password = password;
    }
    return c;
}

QString TestoPasswordDatabaseEsposta(const QString &fileIni)
{
    return QStringLiteral("La password del database (PASSWORD) non viene usata: il file %1 è leggibile da altri "
                          "utenti del sistema.\r\nRendere il file leggibile solo dal proprietario (permessi 600) "
                          "oppure mettere la password nel file delle password del server (~/.pgpass).")
        .arg(QDir::toNativeSeparators(fileIni));
}
