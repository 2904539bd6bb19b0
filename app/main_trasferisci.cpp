// quindaro-trasferisci: moves a data folder's shop file into the empty
// database on a server that the folder's Quindaro.ini names (section
// DATABASE, TIPO=1), so that the folder's workstations go on from there.
// It says each step and each table's rows on its output, and ends with 0
// only when every table was copied and counted equal on both sides.
#include "app/modStartup.h"
#include "data/TrasferisciSuServer.h"
#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/Database.h"
#include "platform/LockFile.h"
#include "platform/MsgBox.h"
#include "shell/CompattaDatabase.h"
#include "shell/ConnessioneDati.h"
#include "shell/ModIni.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <cstdio>

namespace {

// The code tells a calling script how far the run got: 2 means the command line was wrong and
// nothing was looked at, 1 means a check or the copy failed. They are not the codes of
// CodiceUscita, where 2 stands for an unexpected error.
constexpr int kRiuscito = 0;
constexpr int kNonRiuscito = 1;
constexpr int kUsoErrato = 2;

// Flushes after each line, so progress shows at once even when the output goes to a pipe or a
// file, and lines on stdout and stderr keep their order.
void scrivi(std::FILE *f, const QString &testo)
{
    std::fputs(testo.toUtf8().constData(), f);
    std::fputc('\n', f);
    std::fflush(f);
}

// Hands back the exit code, so that main() can report and leave in a single return.
int nonRiuscito(const QString &perche)
{
    scrivi(stderr, QStringLiteral("Trasferimento non riuscito: ") + perche);
    return kNonRiuscito;
}

} // namespace

// Runs the local checks first (argument, folder, settings, signature, lock) and connects only when
// all of them pass, so a refusal up to there never reaches the server.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quindaro"));
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));

    const QStringList argomenti = QCoreApplication::arguments().mid(1);
    // An option such as --help also ends here with the usage text. A folder whose name begins with
    // a dash has to be given as ./-name.
    if (argomenti.size() != 1 || argomenti.first().startsWith(QLatin1Char('-'))) {
        scrivi(stderr, QStringLiteral("Uso: quindaro-trasferisci CARTELLA_DATI\n"
                                      "Copia il file quindaro della cartella dati nel database vuoto sul server "
                                      "indicato dalla sezione [DATABASE] del suo Quindaro.ini (TIPO=1)."));
        return kUsoErrato;
    }
    const QString cartella = QDir(argomenti.first()).absolutePath();
    if (!QFileInfo(cartella).isDir())
        return nonRiuscito(QStringLiteral("la cartella dati %1 non esiste.").arg(QDir::toNativeSeparators(cartella)));

    const QString ini = AppPaths::findFile(cartella, QLatin1String(kFileIniApplicazione));
    const ConnessioneDati connessione = LeggiConnessioneDati(ini);
    if (!connessione.server)
        return nonRiuscito(QStringLiteral("il file %1 non indica un database sul server: scrivervi prima la sezione "
                                          "[DATABASE] con TIPO=1, SERVER, NOME e UTENTE.")
                               .arg(QDir::toNativeSeparators(ini)));
    if (connessione.nome.isEmpty())
        return nonRiuscito(QStringLiteral("la sezione [DATABASE] di %1 non dice il nome del database (NOME).")
                               .arg(QDir::toNativeSeparators(ini)));
    // Only a warning: the run goes on, and openServer() below decides whether the login works.
    if (connessione.passwordRifiutata)
        scrivi(stderr, TestoPasswordDatabaseEsposta(ini));

    const QString file = AppPaths::findFile(cartella, QLatin1String(kFileDatabase));
    if (!QFileInfo(file).isFile())
        return nonRiuscito(QStringLiteral("nella cartella %1 non c'è il file del negozio quindaro.")
                               .arg(QDir::toNativeSeparators(cartella)));
    // VerificaFirmaDatabase() throws when the file cannot be opened or read, and answers NonValida
    // when it is shorter than 100 bytes or lacks the mark. The catch keeps the two cases apart in
    // the message.
    try {
        if (VerificaFirmaDatabase(file) != FirmaDatabase::Valida)
            return nonRiuscito(QStringLiteral("il file %1 non è un database di Quindaro.").arg(QDir::toNativeSeparators(file)));
    } catch (const AppError &e) {
        return nonRiuscito(QStringLiteral("impossibile leggere il file %1: %2").arg(QDir::toNativeSeparators(file), e.description()));
    }
    // Held for the whole move: no program has the file open meanwhile, and
    // none opens it before the move is over.
    LockFile ldb(AppPaths::findFile(cartella, QLatin1String(kFileLdb)));
    // A running program holds this lock shared, so the exclusive one fails while any workstation
    // is at work. The attempt gives up at once instead of waiting.
    if (!ldb.tryLockExclusive())
        return nonRiuscito(QStringLiteral("il file del negozio è aperto da un programma Quindaro. Chiudere il programma "
                                          "su ogni postazione e ripetere il trasferimento."));

    // What the schema upgrade would show in a box goes to the output.
    SetMsgBoxHandler([](const MsgBoxRequest &r) {
        // Taking the default answer lets the run finish with nobody at the screen.
        scrivi(stderr, r.text);
        return r.defaultAnswer();
    });

    DbServerParams parametri;
    parametri.host = connessione.host;
    parametri.port = connessione.porta;
    parametri.database = connessione.nome;
    parametri.user = connessione.utente;
    parametri.password = connessione.password;
    // Declared after the lock, so on every return from here the connection is destroyed first and
    // the lock last.
    DbConnection server;
    if (!server.openServer(parametri))
        return nonRiuscito(QStringLiteral("impossibile collegarsi al database %1 sul server %2: %3")
                               .arg(connessione.nome, connessione.serverConPorta(), server.lastErrorText()));

    // One arg() call with all four texts: a path that contains %2 stays as it is, while chained
    // calls would fill it in.
    scrivi(stdout, QStringLiteral("Trasferimento del file %1 nel database %2 sul server %3 (utente %4)")
                       .arg(QDir::toNativeSeparators(file), connessione.nome, connessione.serverConPorta(),
                            connessione.utente));
    const EsitoTrasferimento esito =
        TrasferisciSuServer(file, server, [](const QString &passo) { scrivi(stdout, passo); });
    if (!esito.riuscito)
        return nonRiuscito(esito.errore);

    // Tables of 120, 0 and 35 rows give 155 rows and 3 tables: an empty table still counts as a
    // table.
    qint64 totale = 0;
    for (const RigheTabella &t : esito.tabelle)
        totale += t.server;
    scrivi(stdout, QStringLiteral("Trasferimento riuscito: %1 tabelle, %2 righe, contate uguali nel file e sul server. "
                                  "Da ora la cartella dati usa il database sul server; il file quindaro resta com'era.")
                       .arg(esito.tabelle.size())
                       .arg(totale));
    return kRiuscito;
}
