// Times the shop database on a PostgreSQL server: the article of a typed
// code and of a scanned barcode (TrovaArticolo, as the document window finds
// it), and a 50-row invoice stored as the issue stores it
// (ArchiviaDocumento: locks, number check, customer, head, cash, rows and
// stock in one transaction). Beside each, the limit on the same server, data
// and connection: the same statement prepared once through libpq and run
// again (for the invoice: the statements it writes, in one transaction).
// The two are timed in turn, round after round; medians of the rounds with
// their spread, in wall time (the server's work is in its own process) and
// in processor time of this thread, and the round trips each side makes.
//
// With QUINDARO_PG_HOST (QUINDARO_PG_PORT, QUINDARO_PG_USER) set it uses
// that server; otherwise it starts a throw-away one (scripts/pg-server.sh)
// and stops it at the end, also when the run fails or is interrupted.
//
//   bench_server [articles] [customers] [documents]
#include "ApplicazioneBenchmark.h"
#include "Misure.h"
#include "NegozioDiProva.h"
#include "data/AppContext.h"
#include "data/modArticoli.h"
#include "data/modUpgrade.h"
#include "documents/ArchiviaDocumento.h"
#include "documents/DocumentNumbering.h"
#include "platform/Database.h"
#include "platform/MsgBox.h"
#include "shell/ModIni.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <libpq-fe.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// The server of the run

// The stop command of a server this run started, ready for a signal handler
// (which may only fork and exec). A signal that comes while the server is
// still starting waits for the start to end, so that the stop finds the
// server it must stop.
char g_script[4096];
// Both arrays are filled in avvia() before the handlers are installed, so fermaServer can pass
// them to exec as they stand, without the allocation a string conversion would need inside a
// handler.
char g_cartella[4096];
// Set from just before the start script runs until fermaServer clears it. volatile sig_atomic_t is
// the type that a handler and the interrupted code may share.
volatile std::sig_atomic_t g_avviato = 0;
volatile std::sig_atomic_t g_avviando = 0;
// The number of the signal held back during the start; signal numbers are positive, so 0 means
// none came.
volatile std::sig_atomic_t g_rinviato = 0;

// Runs the script's stop command in a child and waits for it. Both the handler and the destructor
// of ServerDellaProva call it, so it must do nothing when no server was started or when the stop
// has already begun.
void fermaServer()
{
    if (!g_avviato)
        return;
    // Cleared before the fork: a second signal that arrives while the stop is running, or the
    // destructor afterwards, then returns at the test above instead of stopping twice.
    g_avviato = 0;
    const pid_t pid = fork();
    if (pid == 0) {
        // execvp takes pointers to non-const char, so the two words are held in writable arrays
        // rather than passed as literals.
        char bash[] = "bash", stop[] = "stop";
        char *argv[] = {bash, g_script, stop, g_cartella, nullptr};
        execvp("bash", argv);
        // Reached only when exec failed. _exit leaves the child at once, without running the exit
        // handlers or flushing the stdio buffers it inherited from the parent; 127 is the shell's
        // code for a command that was not found.
        _exit(127);
    }
    if (pid > 0) {
        int stato = 0;
        // The parent stays until the script has ended, so the process does not go away with the
        // stop half done. The script's status is not used.
        waitpid(pid, &stato, 0);
    }
}

extern "C" void suSegnale(int segnale)
{
    // While the start script runs, the signal is only noted; avvia() calls this function again
    // with the noted number once the script has ended or timed out.
    if (g_avviando) {
        g_rinviato = segnale;
        return;
    }
    fermaServer();
    // With the default action restored, the raised signal ends the process as if it had never been
    // caught, so the calling shell sees the real cause: after Ctrl+C, for example, status 130.
    std::signal(segnale, SIG_DFL);
    std::raise(segnale);
}

// Starts a throw-away server unless the environment names one; stops it
// when it goes.
class ServerDellaProva
{
public:
    // Returns true once QUINDARO_PG_HOST names a server. When the variable is set from the outset
    // nothing is started and g_avviato stays 0, so the destructor leaves that server running.
    bool avvia()
    {
        if (!qEnvironmentVariableIsEmpty("QUINDARO_PG_HOST"))
            return true;
        const QString script = QStringLiteral(QUINDARO_SOURCE_DIR "/scripts/pg-server.sh");
        // The process id in the name keeps two runs at the same time in separate folders.
        const QString cartella = QStringLiteral("/tmp/qpg-bench-%1").arg(QCoreApplication::applicationPid());
        // qstrncpy cuts at the size of the array and still ends the text with a zero. Both copies
        // come before the handlers are installed, since a handler may read them straight away.
        qstrncpy(g_script, QFile::encodeName(script).constData(), sizeof g_script);
        qstrncpy(g_cartella, QFile::encodeName(cartella).constData(), sizeof g_cartella);
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGSEGV, SIGABRT})
            std::signal(s, suSegnale);
        // Raised before the script is launched, not after it succeeds, so a start that fails or
        // times out halfway is also followed by the stop command.
        g_avviato = 1;
        g_avviando = 1;
        QProcess p;
        p.start(QStringLiteral("bash"), {script, QStringLiteral("start"), cartella});
        // Waits up to two minutes; a timeout is handled below like a failed start.
        const bool finito = p.waitForFinished(120000);
        // Must be cleared before the held signal is replayed: with the flag still up, suSegnale
        // would only note the signal again and return.
        g_avviando = 0;
        if (g_rinviato)
            suSegnale(g_rinviato);
        // The exit code has a meaning only after a normal exit, so the exit status is tested
        // before it.
        if (!finito || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            std::fprintf(stderr, "the server could not be started: %s\n", p.readAllStandardError().constData());
            return false;
        }
        // "export NAME=value NAME=value"
        const QString riga = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
        // Splits the script's line at the spaces and puts each NAME=value into this process's
        // environment, where parametri() reads it. The word "export" has no equals sign, so
        // indexOf gives -1 and it is skipped; a value that itself contains an equals sign stays
        // whole, because only the first one splits.
        for (const QString &voce : riga.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const qsizetype uguale = voce.indexOf(QLatin1Char('='));
            if (uguale > 0)
                qputenv(voce.left(uguale).toLocal8Bit().constData(), voce.mid(uguale + 1).toLocal8Bit());
        }
        std::printf("server: a throw-away one in %s\n", qPrintable(cartella));
        // A script that ended well but did not print a host still counts as a failure, since there
        // would be nothing to connect to.
        return !qEnvironmentVariableIsEmpty("QUINDARO_PG_HOST");
    }
    ~ServerDellaProva() { fermaServer(); }
};

// Reads the environment at each call, so it gives the throw-away server's values only after
// avvia() has run. An unset port comes out as 0.
DbServerParams parametri(const QString &database)
{
    DbServerParams p;
    p.host = qEnvironmentVariable("QUINDARO_PG_HOST");
    p.port = qEnvironmentVariableIntValue("QUINDARO_PG_PORT");
    p.user = qEnvironmentVariable("QUINDARO_PG_USER");
    p.database = database;
    return p;
}

// The run's own database on the server, dropped when it goes.
class DatabaseDellaProva
{
public:
    // Drops a database of the same name first, as a process id can come round again, then creates
    // a new one. The && skips the creation when the drop fails. The name is lower-case letters, an
    // underscore and digits, so it needs no quoting in SQL.
    bool crea()
    {
        m_nome = QStringLiteral("qbench_%1").arg(QCoreApplication::applicationPid());
        return amministra(QStringLiteral("DROP DATABASE IF EXISTS ") + m_nome)
            && amministra(QStringLiteral("CREATE DATABASE ") + m_nome);
    }
    const QString &nome() const { return m_nome; }
    // FORCE ends sessions still connected to the database, which would otherwise make the drop
    // fail. The name is empty only if crea() never ran; after a failed creation IF EXISTS makes
    // the drop harmless.
    ~DatabaseDellaProva()
    {
        if (!m_nome.isEmpty())
            amministra(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_nome));
    }

private:
    // Opens a short connection of its own to the postgres database for each statement, because a
    // session cannot drop the database it is connected to.
    static bool amministra(const QString &sql)
    {
        DbConnection c;
        if (!c.openServer(parametri(QStringLiteral("postgres"))) || !c.executeScript(sql)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(c.lastErrorText()));
            return false;
        }
        return true;
    }
    QString m_nome;
};

// The driver's handle is a QVariant that holds a PGconn pointer, so data() points to that pointer
// and is dereferenced once. The connection still belongs to the driver: the caller must not finish
// it, nor use it after conn is closed. Sharing it puts both sides of the comparison in one
// session.
PGconn *connessione(DbConnection &conn)
{
    const QVariant v = conn.database().driver()->handle();
    return v.isValid() ? *static_cast<PGconn *const *>(v.data()) : nullptr;
}

// Runs one statement without parameters and accepts both success states: BEGIN reports COMMAND_OK,
// a query that returns rows TUPLES_OK.
bool comando(PGconn *pg, const char *sql)
{
    PGresult *r = PQexec(pg, sql);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok)
        std::fprintf(stderr, "%s: %s\n", sql, PQresultErrorMessage(r));
    PQclear(r);
    return ok;
}

// ---------------------------------------------------------------------------
// The data

QString codice(qint64 n) { return QStringLiteral("ART%1").arg(n, 6, 10, QLatin1Char('0')); }
// Thirteen digits derived from the article number: for n = 1 the product 7919 is padded to
// 00000007919 and gives 8000000007919. 7919 shares no factor with the modulus, so different
// numbers below ten thousand million give different barcodes.
QString barcode(qint64 n) { return QStringLiteral("80%1").arg(n * 7919 % 10000000000LL, 11, 10, QLatin1Char('0')); }

// Rows sent with COPY: one table filled in seconds.
class Copia
{
public:
    // Puts the connection in copy mode. Until fine() has ended the copy, the connection can take
    // no other command, so the use is always constructor, riga() for each row, then fine().
    Copia(PGconn *pg, const char *sql) : m_pg(pg)
    {
        PGresult *r = PQexec(pg, sql);
        m_ok = PQresultStatus(r) == PGRES_COPY_IN;
        if (!m_ok)
            std::fprintf(stderr, "%s: %s\n", sql, PQresultErrorMessage(r));
        PQclear(r);
    }
    // Takes a row already in COPY's text format: tabs between the fields and \N for Null. Nothing
    // is escaped here, so a value must not contain a tab, a line break or a backslash; the
    // generated ones have none.
    void riga(const QString &testo)
    {
        m_buffer += testo.toUtf8();
        m_buffer += '\n';
        // Rows gather until the buffer passes 1,048,576 bytes, so that the thousands of short rows
        // do not each cost a call to libpq.
        if (m_buffer.size() > (1 << 20))
            manda();
    }
    // Sends what is left in the buffer, ends the copy and gives its outcome. The server reports a
    // bad row only here, so rows taken by riga() are not known to be stored before this returns
    // true.
    bool fine()
    {
        manda();
        if (m_ok && PQputCopyEnd(m_pg, nullptr) != 1)
            m_ok = false;
        // If the copy never started there is no result to fetch: libpq returns null, whose status
        // counts as an error, and the function returns false.
        PGresult *r = PQgetResult(m_pg);
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            std::fprintf(stderr, "copy: %s\n", PQresultErrorMessage(r));
            m_ok = false;
        }
        PQclear(r);
        // libpq wants the results read until null before the connection accepts its next command.
        while ((r = PQgetResult(m_pg)))
            PQclear(r);
        return m_ok;
    }

private:
    // After a first failure nothing more is sent, but the buffer is still emptied, so the
    // remaining rows do not pile up in memory.
    void manda()
    {
        if (m_ok && !m_buffer.isEmpty() && PQputCopyData(m_pg, m_buffer.constData(), int(m_buffer.size())) != 1)
            m_ok = false;
        m_buffer.clear();
    }
    PGconn *m_pg;
    bool m_ok = false;
    QByteArray m_buffer;
};

// Fills the four tables over libpq, one COPY after the other, and stops at the first that fails.
// articoli and clienti must be above zero, as main checks; with zero documents the last loop
// simply adds no row.
bool popola(PGconn *pg, int articoli, int clienti, int documenti)
{
    const char *const tab = "\t";
    {
        Copia a(pg, "COPY ARTICOLI (AR_CODICE, AR_BARCODE, AR_DESCRIZIONE, AR_UDM, AR_IVA, AR_COSTO, AR_P1, AR_U_MOD) "
                    "FROM STDIN");
        // One article in ten, those whose number ends in 9, has a Null barcode. Costs and prices
        // repeat every thousand articles: number 1234 costs 23.4 and sells at 46.8.
        for (int i = 0; i < articoli; ++i)
            a.riga(QStringList{codice(i), i % 10 == 9 ? QStringLiteral("\\N") : barcode(i),
                               QStringLiteral("Articolo numero %1").arg(i), i % 3 ? QStringLiteral("PZ") : QStringLiteral("KG"),
                               QStringLiteral("22"), QString::number((i % 1000) / 10.0),
                               QString::number((i % 1000) / 5.0), QStringLiteral("2025-01-01 00:00:00")}
                       .join(QLatin1String(tab)));
        if (!a.fine())
            return false;
    }
    {
        // Each article gets a stock row with MG_TIPOMAG 1, the same value Limite's UPDATE asks
        // for, so that update finds a row to change for every invoice line.
        Copia m(pg, "COPY MAGAZZINO (MG_TIPOMAG, MG_CODICE, MG_QUANTI, MG_PR_MED_CAR, MG_PR_ULT_CAR) FROM STDIN");
        for (int i = 0; i < articoli; ++i)
            m.riga(QStringLiteral("1\t%1\t1000000\t%2\t%2").arg(codice(i)).arg((i % 1000) / 10.0));
        if (!m.fine())
            return false;
    }
    {
        Copia c(pg, "COPY CLIENTI (CLI_RAGSOC, CLI_RAGSOC2, CLI_CITTA, CLI_NAZIONE, CLI_ISCLI, CLI_ISFOR) FROM STDIN");
        // Customers whose number is a multiple of ten have CLI_ISFOR set instead of CLI_ISCLI; -1
        // stands for true in these columns.
        for (int i = 0; i < clienti; ++i)
            c.riga(QStringLiteral("CLIENTE %1\t\\N\tMILANO\tIT\t%2\t%3")
                       .arg(i)
                       .arg(i % 10 == 0 ? 0 : -1)
                       .arg(i % 10 == 0 ? -1 : 0));
        if (!c.fine())
            return false;
    }
    {
        Copia d(pg, "COPY TESDOC (TD_TIPO, TD_NUMERO, TD_DATDOC, TD_CAUSALE, TD_PAGAMENTO, TD_CLI_ID, TD_RAGSOC, "
                    "TD_TOTALE) FROM STDIN");
        // The letters give the document types in a cycle of six while the number goes up once per
        // cycle: i = 7 is an F with number 2. The dates move on one day every 150 documents, so
        // the default 200,000 end in August 2023.
        const char *tipi = "SFSDSN";
        for (int i = 0; i < documenti; ++i)
            d.riga(QStringLiteral("%1\t%2\t%3\tVENDITA\tCONTANTI\t%4\tCLIENTE\t%5")
                       .arg(QLatin1Char(tipi[i % 6]))
                       .arg(i / 6 + 1)
                       .arg(QDate(2020, 1, 1).addDays(i / 150).toString(QStringLiteral("yyyy-MM-dd 00:00:00")))
                       .arg(i % clienti + 1)
                       .arg((i % 500) + 0.5));
        if (!d.fine())
            return false;
    }
    // Refreshes the planner's statistics right after the bulk load, so the plans timed later do
    // not depend on whether autovacuum has already come by.
    return comando(pg, "ANALYZE");
}

// ---------------------------------------------------------------------------
// Timing

constexpr int kRound = 7;

// One side's figures, in microseconds per operation, with one entry in each Figura for every timed
// round.
struct Tempi
{
    Figura wall, cpu;
};

// Our work and the limit's, `volte` times each per round, the two in turn
// round after round after one round that warms up; each round's figure is
// its mean per operation.
std::pair<Tempi, Tempi> coppia(int volte, const std::function<void(int)> &nostro,
                               const std::function<void(int)> &grezzo)
{
    std::pair<Tempi, Tempi> out;
    // The running index handed to the operations. Both sides of a round get the same range and the
    // next round a new one: with 2000 per round the warm-up uses 0 to 1999 and the first timed
    // round 2000 to 3999, so neither side gains from keys the other did not have.
    int n = 0;
    // Round -1 is the warm-up: it runs in full but its figures are dropped below.
    for (int round = -1; round < kRound; ++round) {
        for (int lato = 0; lato < 2; ++lato) {
            const std::function<void(int)> &f = lato == 0 ? nostro : grezzo;
            Tempi &t = lato == 0 ? out.first : out.second;
            QElapsedTimer orologio;
            orologio.start();
            const double c0 = cpuUs();
            for (int i = 0; i < volte; ++i)
                f(n + i);
            const double cpu = (cpuUs() - c0) / volte;
            const double wall = double(orologio.nsecsElapsed()) / 1e3 / volte;
            if (round >= 0) {
                t.wall.us.push_back(wall);
                t.cpu.us.push_back(cpu);
            }
        }
        // Moves on only after both sides have run, which keeps their indexes equal within a round.
        n += volte;
    }
    return out;
}

// Switches to milliseconds from 1000 us up: 850 gives "850.0 us" and 1234.5 gives "1.23 ms".
QString unita(double us)
{
    return us >= 1000 ? QStringLiteral("%1 ms").arg(us / 1000, 0, 'f', 2) : QStringLiteral("%1 us").arg(us, 0, 'f', 1);
}

void stampa(const char *cosa, const Tempi &nostro, const Tempi &grezzo)
{
    const auto riga = [](const char *titolo, const Figura &a, const Figura &b, const char *obiettivo) {
        // The texts behind qPrintable are temporaries that live until the end of the whole printf
        // call, so they can be passed directly but not kept. The ratio is that of the two medians,
        // not a median of ratios.
        std::printf("  %-6s ours %10s (%s-%s)   raw %10s (%s-%s)   ratio %.2fx%s\n", titolo,
                    qPrintable(unita(a.mediana())), qPrintable(unita(a.minimo())), qPrintable(unita(a.massimo())),
                    qPrintable(unita(b.mediana())), qPrintable(unita(b.minimo())), qPrintable(unita(b.massimo())),
                    a.mediana() / b.mediana(), obiettivo);
    };
    std::printf("%s\n", cosa);
    riga("wall", nostro.wall, grezzo.wall, "   goal <= 2x");
    riga("cpu", nostro.cpu, grezzo.cpu, "");
}

// What the connection sends the server while `prova` runs: the statements
// (each extended-protocol run ends with a Sync, a plain query is one
// message), and among them those prepared anew.
struct Traffico
{
    int giri = 0;
    int preparate = 0;
};

// Runs prova once with libpq's protocol trace going to memory and counts the messages sent.
// Tracing costs time, so it is used on separate runs outside the timed rounds.
Traffico traffico(PGconn *pg, const std::function<void()> &prova)
{
    char *testo = nullptr;
    size_t lunghezza = 0;
    FILE *f = open_memstream(&testo, &lunghezza);
    PQtrace(pg, f);
    // Has to follow PQtrace, which resets the flags. Without the timestamps each line starts with
    // its direction, which the test on "F" below relies on.
    PQsetTraceFlags(pg, PQTRACE_SUPPRESS_TIMESTAMPS);
    prova();
    PQuntrace(pg);
    // Closing the stream flushes it and brings testo and lunghezza up to date; the buffer must not
    // be read before.
    std::fclose(f);
    Traffico t;
    const QList<QByteArray> righe = QByteArray(testo, qsizetype(lunghezza)).split('\n');
    for (const QByteArray &r : righe) {
        // F marks messages from this side and B those from the server; only what is sent is
        // counted.
        if (!r.startsWith("F\t"))
            continue;
        const QList<QByteArray> campi = r.split('\t');
        // The fields are direction, length and message type, as in F, 4, Sync. value() gives an
        // empty array for a line with fewer fields, which then matches none of the types.
        const QByteArray tipo = campi.value(2);
        if (tipo == "Sync" || tipo == "Query")
            ++t.giri;
        else if (tipo == "Parse")
            ++t.preparate;
    }
    std::free(testo);
    return t;
}

// ---------------------------------------------------------------------------
// The limit's statements, prepared once on the connection

class Preparata
{
public:
    // No parameter types are given, so the server infers each from the column it is used with. The
    // name must be unique within the session until the destructor frees it.
    Preparata(PGconn *pg, const char *nome, const char *sql) : m_pg(pg), m_nome(nome)
    {
        PGresult *r = PQprepare(pg, nome, sql, 0, nullptr);
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            std::fprintf(stderr, "%s: %s\n", sql, PQresultErrorMessage(r));
        PQclear(r);
    }
    // Frees the statement on the server too, so the object must go before its connection is
    // closed; in this program they are locals of the measuring functions, which end before main
    // closes the connection.
    ~Preparata()
    {
        if (m_risultato)
            PQclear(m_risultato);
        PQclear(PQexec(m_pg, (QByteArray("DEALLOCATE ") + m_nome).constData()));
    }
    // The values of one run, as text; an empty optional is Null.
    Preparata &testo(const QString &t)
    {
        // The values are queued in call order, the first becoming $1, and the two vectors grow
        // together. An empty text is sent as an empty string, not as Null; only nullo() sends
        // Null.
        m_valori.push_back(t.toUtf8());
        m_nulli.push_back(false);
        return *this;
    }
    Preparata &testo(const QByteArray &t)
    {
        m_valori.push_back(t);
        m_nulli.push_back(false);
        return *this;
    }
    Preparata &intero(qint64 v) { return testo(QByteArray::number(v)); }
    Preparata &reale(double v) { return testo(QByteArray::number(v, 'g', 17)); }
    Preparata &nullo()
    {
        m_valori.emplace_back();
        m_nulli.push_back(true);
        return *this;
    }
    // Runs it; false after printing the error.
    bool esegui()
    {
        // These arrays point into m_valori, which therefore must not change until PQexecPrepared
        // has returned.
        std::vector<const char *> valori(m_valori.size());
        std::vector<int> lunghezze(m_valori.size());
        for (size_t i = 0; i < m_valori.size(); ++i) {
            // A null pointer is how libpq is told of an SQL Null.
            valori[i] = m_nulli[i] ? nullptr : m_valori[i].constData();
            lunghezze[i] = int(m_valori[i].size());
        }
        // The previous result is released only now, so what risultato() returns, and the pointers
        // PQgetvalue gives from it, stay valid until the next run.
        if (m_risultato)
            PQclear(m_risultato);
        m_risultato = PQexecPrepared(m_pg, m_nome.constData(), int(valori.size()), valori.data(), lunghezze.data(),
                                     nullptr, 0);
        // The values are used up whether the run succeeds or not, so the next run starts again
        // from $1.
        m_valori.clear();
        m_nulli.clear();
        const ExecStatusType st = PQresultStatus(m_risultato);
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
            std::fprintf(stderr, "%s: %s\n", m_nome.constData(), PQresultErrorMessage(m_risultato));
            return false;
        }
        return true;
    }
    const PGresult *risultato() const { return m_risultato; }
    // Gives -1 when the result has no such column. It needs a result, so it can be called only
    // after esegui().
    int colonna(const char *nome) const { return PQfnumber(m_risultato, nome); }

private:
    PGconn *m_pg;
    QByteArray m_nome;
    std::vector<QByteArray> m_valori;
    std::vector<bool> m_nulli;
    PGresult *m_risultato = nullptr;
};

// ---------------------------------------------------------------------------
// Look-ups

// What a document row reads of the article it found.
struct Letto
{
    QString codice, descrizione;
    qint64 costo = 0;
};

bool misuraRicerche(AppContext &ctx, int articoli)
{
    PGconn *pg = connessione(ctx.Conn);
    constexpr int kVolte = 2000;
    bool tuttiTrovati = true;
    Letto letto;
    // Reads three columns through the Recordset, so our figure includes turning the fields into
    // program values, as the raw side does in leggiGrezzo.
    const auto leggi = [&](const Recordset &rs) {
        letto.codice = rs.Str(QStringLiteral("AR_CODICE"));
        letto.descrizione = rs.Str(QStringLiteral("AR_DESCRIZIONE"));
        letto.costo += rs.Money(QStringLiteral("AR_COSTO")).raw();
    };
    // The statement TrovaArticolo runs, as the server receives it.
    Preparata grezza(pg, "limite_articolo",
                     "SELECT * FROM ARTICOLI WHERE AR_CODICE=$1 OR (AR_BARCODE=$1 "
                     "AND NOT EXISTS (SELECT 1 FROM ARTICOLI WHERE AR_CODICE=$1))");
    // -1 means not looked up yet. The positions are found on the first row and kept, because the
    // columns of one prepared statement stay in place.
    int colCodice = -1, colDescr = -1, colCosto = -1;
    const auto leggiGrezzo = [&](const QString &chiave) {
        // Exactly one row is required: no match, and also more than one, marks the whole
        // measurement as failed.
        if (!grezza.testo(chiave).esegui() || PQntuples(grezza.risultato()) != 1) {
            tuttiTrovati = false;
            return;
        }
        const PGresult *r = grezza.risultato();
        if (colCodice < 0) {
            colCodice = grezza.colonna("ar_codice");
            colDescr = grezza.colonna("ar_descrizione");
            colCosto = grezza.colonna("ar_costo");
        }
        letto.codice = QString::fromUtf8(PQgetvalue(r, 0, colCodice), PQgetlength(r, 0, colCodice));
        letto.descrizione = QString::fromUtf8(PQgetvalue(r, 0, colDescr), PQgetlength(r, 0, colDescr));
        // Brings the cost to ten-thousandths as an integer, so 23.4 adds 234000. Rounding is
        // needed because the product of a decimal fraction in a double may fall just short of the
        // whole number.
        letto.costo += qint64(std::llround(QByteArray(PQgetvalue(r, 0, colCosto)).toDouble() * 10000));
    };
    // Steps through the register by 97 so that neighbouring calls do not ask for neighbouring
    // articles. 97 shares no factor with the default 200,000, so the 16,000 calls of a side all
    // ask for different ones. The product is 64-bit and cannot overflow.
    const auto articoloDi = [&](int i) { return qint64(i) * 97 % articoli; };
    // Integer division clears the last digit: 97 becomes 90, and numbers ending in 9 have no
    // barcode.
    const auto conBarcode = [&](int i) { return articoloDi(i) / 10 * 10; };   // never one without a barcode
    const auto nostra = [&](const QString &chiave) {
        Recordset rs;
        const bool ok = TrovaArticolo(ctx, ctx.Conn, rs, chiave);
        tuttiTrovati &= ok;
        if (ok)
            leggi(rs);
    };

    const auto [perCodice, perCodiceGrezzo] = coppia(
        kVolte, [&](int i) { nostra(codice(articoloDi(i))); }, [&](int i) { leggiGrezzo(codice(articoloDi(i))); });
    const auto [perBarcode, perBarcodeGrezzo] = coppia(
        kVolte, [&](int i) { nostra(barcode(conBarcode(i))); }, [&](int i) { leggiGrezzo(barcode(conBarcode(i))); });
    // Traced after the timed rounds, when anything prepared on first use is already there. The
    // remainder keeps the article inside a smaller register: with 1000 articles it is number 345.
    const Traffico tNostro = traffico(pg, [&] { nostra(codice(12345 % articoli)); });
    const Traffico tGrezzo = traffico(pg, [&] { leggiGrezzo(codice(12345 % articoli)); });

    std::printf("\n%d look-ups per round, %d rounds, timed in turn; per look-up, median (min-max)\n", kVolte, kRound);
    stampa("TrovaArticolo by code", perCodice, perCodiceGrezzo);
    stampa("TrovaArticolo by barcode", perBarcode, perBarcodeGrezzo);
    std::printf("  round trips per look-up: ours %d (%d prepared), raw %d (%d prepared)\n", tNostro.giri,
                tNostro.preparate, tGrezzo.giri, tGrezzo.preparate);
    if (!tuttiTrovati)
        std::printf("  (some look-ups found nothing)\n");
    return tuttiTrovati;
}

// ---------------------------------------------------------------------------
// The invoice

constexpr int kRighe = 50;

QString articoloRiga(int i, int articoli) { return codice(qint64(i) * 389 % articoli); }

// A 50-row immediate invoice to a new customer, paid in two instalments.
Documento fattura(int articoli)
{
    // The number is left unset here; each side fills in its own just before storing.
    Documento d;
    TestataDocumento &t = d.Testata;
    t.Tipo = QStringLiteral("F");
    t.DescrizioneTipo = QStringLiteral("FATTURA IMMEDIATA");
    t.DataDocumento = QDate::currentDate();
    t.IdCausale = 1;
    t.Causale = QStringLiteral("VENDITA");
    t.Pagamento = QStringLiteral("RIMESSA DIRETTA");
    t.RagSoc = QStringLiteral("Bar dell'Angolo");
    t.Indirizzo = QStringLiteral("Via Roma 1");
    t.Cap = QStringLiteral("20100");
    t.Citta = QStringLiteral("Milano");
    t.Nazione = QStringLiteral("Italia (IT)");
    t.Provincia = QStringLiteral("MI");
    t.PartIva = QStringLiteral("01234567890");
    Currency imponibile22, imponibile10;
    for (int i = 0; i < kRighe; ++i) {
        RigaDocumento r;
        r.Codice = articoloRiga(i, articoli);
        r.Descrizione = QStringLiteral("Articolo della riga %1").arg(i + 1);
        r.CodIva = i % 2 ? QStringLiteral("10") : QStringLiteral("22");
        // Quantities run 1, 2, 3 and round again. At a price of 3 the even lines, at 22%, add up
        // to 147 and the odd ones, at 10%, to 150.
        r.Quantita = 1 + i % 3;
        r.Prezzo = Currency::fromUnits(3);
        r.Totale = Currency::fromDouble(3.0 * r.Quantita);
        (i % 2 ? imponibile10 : imponibile22) += r.Totale;
        d.Righe.push_back(r);
    }
    d.RiepilogoIva[0].Codice = QStringLiteral("22");
    d.RiepilogoIva[0].Imponibile = imponibile22;
    d.RiepilogoIva[0].Imposta = Currency::fromDouble(imponibile22.toDouble() * 0.22);
    d.RiepilogoIva[1].Codice = QStringLiteral("10");
    d.RiepilogoIva[1].Imponibile = imponibile10;
    d.RiepilogoIva[1].Imposta = Currency::fromDouble(imponibile10.toDouble() * 0.10);
    const Currency iva = d.RiepilogoIva[0].Imposta + d.RiepilogoIva[1].Imposta;
    // Taxable amount, tax and total in that order: 297, then 32.34 + 15.00 = 47.34, then 344.34.
    d.Totali = {imponibile22 + imponibile10, iva, imponibile22 + imponibile10 + iva};
    RigaScadenza acconto;
    acconto.Descrizione = QStringLiteral("acconto");
    acconto.MezPag = 1;
    acconto.Importo = Currency::fromUnits(20);
    acconto.DataScadenza = t.DataDocumento;
    acconto.Pagato = true;
    RigaScadenza saldo;
    saldo.Descrizione = QStringLiteral("saldo");
    saldo.MezPag = 2;
    // The balance is whatever the deposit leaves, so the two instalments always add up to the
    // total.
    saldo.Importo = d.Totali.Totale - acconto.Importo;
    saldo.DataScadenza = t.DataDocumento.addDays(30);
    d.Scadenze[0] = acconto;
    d.Scadenze[1] = saldo;
    d.Stato.DocIncasso = 1;
    return d;
}

// The limit of the store: what it writes (the new customer, the head, its
// cash rows, each row and its stock), through statements prepared once,
// bound per run, in one transaction, with the values in the text the
// program sends them in.
class Limite
{
public:
    // All six statements are prepared here, so building the object before the clock starts keeps
    // their preparation out of the raw figure.
    explicit Limite(PGconn *pg)
        : m_pg(pg),
          m_cliente(pg, "limite_cliente",
                    "INSERT INTO CLIENTI (CLI_RAGSOC, CLI_RAGSOC2, CLI_INDIRIZZO, CLI_CAP, CLI_CITTA, CLI_NAZIONE, "
                    "CLI_CODFIS, CLI_PARTIVA, CLI_U_MOD, CLI_ISCLI, CLI_FATELE, CLI_PROVINCIA) "
                    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12) RETURNING CLI_ID"),
          m_testa(pg, "limite_testa",
                  "INSERT INTO TESDOC (TD_TIPO, TD_NUMERO, TD_LETT, TD_DATDOC, TD_CAUSALE, TD_PAGAMENTO, "
                  "TD_TRASPORTO, TD_COLLI, TD_ASPETTO, TD_DDTVENDITA, TD_DDTFATTURATO, TD_NOTE, TD_CLI_ID, "
                  "TD_RAGSOC, TD_RAGSOC2, TD_INDIRIZZO, TD_CAP, TD_CITTA, TD_NAZIONE, TD_CODFIS, TD_PARTIVA, "
                  "TD_DESTINAZIONE, TD_IMPONIBILE, TD_IVA, TD_TOTALE, TD_CODIVA1, TD_IMPONIBILE1, TD_IVA1, "
                  "TD_CODIVA2, TD_IMPONIBILE2, TD_IVA2, TD_CODIVA3, TD_IMPONIBILE3, TD_IVA3, TD_CODIVA4, "
                  "TD_IMPONIBILE4, TD_IVA4, TD_CODIVA5, TD_IMPONIBILE5, TD_IVA5, TD_TIPODOCEXT, TD_NUMDOCEXT, "
                  "TD_DATDOCEXT, TD_U_MOD) VALUES ($1,$2,$3,$4,$5,$6,$7,$8,$9,$10,$11,$12,$13,$14,$15,$16,$17,"
                  "$18,$19,$20,$21,$22,$23,$24,$25,$26,$27,$28,$29,$30,$31,$32,$33,$34,$35,$36,$37,$38,$39,$40,"
                  "$41,$42,$43,$44) RETURNING TD_ID"),
          m_vecchiaCassa(pg, "limite_via_cassa", "DELETE FROM CASSA WHERE CA_DOC_ID=$1"),
          m_cassa(pg, "limite_cassa",
                  "INSERT INTO CASSA (CA_TIPO, CA_CAUSALE, CA_DATA, CA_CLI_FOR_ID, CA_DESCRIZIONE, CA_TIPODOC, "
                  "CA_NUMDOC, CA_LETT_DOC, CA_DATDOC, CA_DOC_ID, CA_IMPORTO, CA_MEZPAG, CA_SCADENZA, CA_PAGATO, "
                  "CA_NOTA, CA_USER, CA_U_MOD) VALUES ($1,$2,$3,$4,$5,$6,$7,$8,$9,$10,$11,$12,$13,$14,$15,$16,$17) "
                  "RETURNING CA_ID"),
          m_riga(pg, "limite_riga",
                 "INSERT INTO RIGDOC (RD_TD_ID, RD_NUMRIG, RD_CODART, RD_DESART, RD_CODIVA, RD_QUAART, RD_PREZZO, "
                 "RD_SCONTO, RD_TOTALE, RD_COSMED, RD_U_MOD, RD_UTENTE, RD_NUMDDT) "
                 "VALUES ($1,$2,$3,$4,$5,$6,$7,$8,$9,$10,$11,$12,$13) RETURNING RD_ID"),
          m_magazzino(pg, "limite_magazzino",
                      "UPDATE MAGAZZINO SET MG_QUANTI = COALESCE(MG_QUANTI, 0) + $1, MG_U_MOD = $2 "
                      "WHERE MG_TIPOMAG = $3 AND MG_CODICE = $4")
    {
    }

    // Stores one invoice and returns true only if it was committed. Each chain of calls below must
    // give its values in the order of the $ numbers of its statement. With two instalments and 50
    // rows it sends 107 statements: BEGIN, customer, head, delete, 2 cash rows, 100 for rows and
    // stock, COMMIT.
    bool scrivi(const Documento &d, int numero)
    {
        const TestataDocumento &t = d.Testata;
        // One time stamp is taken for the whole invoice, so every record it writes carries the
        // same.
        const QByteArray adesso = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8();
        const QByteArray data = t.DataDocumento.toString(QStringLiteral("yyyy-MM-dd 00:00:00")).toUtf8();
        const auto soldi = [](Currency c) { return c.toDouble(); };
        if (!comando(m_pg, "BEGIN"))
            return false;
        bool ok = m_cliente.testo(t.RagSoc).testo(QString()).testo(t.Indirizzo).testo(t.Cap).testo(t.Citta)
                      .testo(QStringLiteral("IT")).testo(QString()).testo(t.PartIva).testo(adesso).intero(-1).intero(0)
                      .testo(t.Provincia).esegui();
        // The new customer's id comes back through RETURNING and is kept as text, ready to be
        // bound again in the head and the cash rows.
        const QByteArray cliente = ok ? QByteArray(PQgetvalue(m_cliente.risultato(), 0, 0)) : QByteArray();
        // The head's 44 values are queued in pieces: 13 here, 9 names and addresses, 3 totals, 5
        // times 3 for the VAT summary and 4 at the end. A column added to the statement needs its
        // value in the matching piece.
        m_testa.testo(t.Tipo).intero(numero).testo(QString()).testo(data).testo(t.Causale).testo(t.Pagamento)
            .testo(QString()).reale(0).testo(QString()).intero(0).intero(0).testo(QString()).testo(cliente);
        for (const QString *c : {&t.RagSoc, &t.RagSoc2, &t.Indirizzo, &t.Cap, &t.Citta, &t.Nazione, &t.CodFisc,
                                 &t.PartIva, &t.Destinazione})
            m_testa.testo(*c);
        for (Currency c : {d.Totali.Imponibile, d.Totali.Iva, d.Totali.Totale})
            m_testa.reale(soldi(c));
        // All five VAT groups are sent although the invoice fills two, because the statement has a
        // fixed list of columns.
        for (int n = 0; n < 5; ++n)
            m_testa.testo(d.RiepilogoIva[size_t(n)].Codice.trimmed())
                .reale(soldi(d.RiepilogoIva[size_t(n)].Imponibile))
                .reale(soldi(d.RiepilogoIva[size_t(n)].Imposta));
        m_testa.testo(QString()).testo(QString()).nullo().testo(adesso);
        ok = ok && m_testa.esegui();
        const QByteArray testa = ok ? QByteArray(PQgetvalue(m_testa.risultato(), 0, 0)) : QByteArray();
        // The id has just been assigned, so there are normally no cash rows to delete; the
        // statement still costs its round trip.
        ok = ok && m_vecchiaCassa.testo(testa).esegui();
        for (const RigaScadenza &s : d.Scadenze) {
            // An instalment with no means of payment is an unused slot and writes nothing. After
            // an error the remaining ones are passed over too.
            if (!ok || s.MezPag <= 0)
                continue;
            ok = m_cassa.testo(QStringLiteral("E")).intero(1).testo(adesso).testo(cliente).testo(s.Descrizione)
                     .testo(t.Tipo).intero(numero).testo(QString()).testo(data).testo(testa).reale(soldi(s.Importo))
                     .intero(s.MezPag).testo(s.DataScadenza.toString(QStringLiteral("yyyy-MM-dd 00:00:00")))
                     .intero(s.Pagato ? -1 : 0).testo(QString()).testo(QStringLiteral("ADMIN")).testo(adesso).esegui();
        }
        int numeroRiga = 0;
        for (const RigaDocumento &r : d.Righe) {
            if (!ok)
                break;
            // Two statements per line, the second only if the first succeeded. The quantity is
            // sent negative because the update adds it: a sale of 3 sends -3.
            ok = m_riga.testo(testa).intero(++numeroRiga).testo(r.Codice).testo(r.Descrizione).testo(r.CodIva)
                     .reale(r.Quantita).reale(soldi(r.Prezzo)).reale(r.Sconto).reale(soldi(r.Totale)).reale(10.0)
                     .testo(adesso).testo(QStringLiteral("ADMIN")).nullo().esegui()
                && m_magazzino.reale(-r.Quantita).testo(adesso).intero(1).testo(r.Codice).esegui();
        }
        // The transaction is closed first, in either case, so the shared connection is never left
        // inside it; "&& ok" then makes a rollback that succeeded still return false.
        return comando(m_pg, ok ? "COMMIT" : "ROLLBACK") && ok;
    }

private:
    PGconn *m_pg;
    Preparata m_cliente, m_testa, m_vecchiaCassa, m_cassa, m_riga, m_magazzino;
};

// Counts the invoices dated from today on, or gives -1 if the query fails. The caller uses only
// the difference between two counts, so invoices already there do not matter.
qint64 fatture(DbConnection &conn)
{
    Recordset rs;
    if (!rs.open(conn, QStringLiteral("SELECT count(*) FROM TESDOC WHERE TD_TIPO='F' AND TD_DATDOC >= ?"),
                 {QDate::currentDate()}))
        return -1;
    return rs.Long(0);
}

bool misuraFattura(AppContext &ctx, int articoli)
{
    PGconn *pg = connessione(ctx.Conn);
    constexpr int kVolte = 5;
    const Documento modello = fattura(articoli);
    // Both sides take their numbers from here for the same type, letter and date, so their
    // invoices continue one series.
    const auto prossimo = [&] {
        return NumeroDocumento(ctx, modello.Testata.Tipo, modello.Testata.Letterale, modello.Testata.DataDocumento)
            .Numero;
    };
    int prove = 0, archiviate = 0, scritte = 0;
    // The number is chosen before the clock starts, as the window does
    // before F10.
    const auto nostra = [&] {
        // Works on a copy, so the model keeps its unset number and every invoice starts from the
        // same content.
        Documento d = modello;
        d.Testata.Numero = prossimo();
        ++prove;
        if (ArchiviaDocumento(ctx, d, OpzioniArchiviazione()).Stato == StatoArchiviazione::Archiviato)
            ++archiviate;
    };
    // Built before any timing and destroyed when this function returns, while the connection is
    // still open.
    Limite limite(pg);
    const auto grezza = [&] {
        ++prove;
        if (limite.scrivi(modello, prossimo()))
            ++scritte;
    };
    // The numbering is outside both figures: timed apart and taken off.
    const qint64 prima = fatture(ctx.Conn);
    // Its median is printed beside the results, whose times still contain the choice of the
    // number; only the round trips have it subtracted.
    Figura numerazione;
    for (int i = 0; i < 50; ++i) {
        QElapsedTimer t;
        t.start();
        prossimo();
        numerazione.us.push_back(double(t.nsecsElapsed()) / 1e3);
    }
    // The index is ignored: each call stores another invoice with the next number, so the tables
    // grow evenly for both sides.
    const auto [nostro, grezzo] = coppia(kVolte, [&](int) { nostra(); }, [&](int) { grezza(); });
    const Traffico tNostro = traffico(pg, nostra);
    const Traffico tGrezzo = traffico(pg, grezza);
    const Traffico tNumero = traffico(pg, [&] { prossimo(); });
    // Taken after the traced runs, because those store an invoice each as well.
    const qint64 dopo = fatture(ctx.Conn);

    std::printf("\nthe %d-row invoice, %d per round, %d rounds, timed in turn; per invoice, median (min-max)\n",
                kRighe, kVolte, kRound);
    std::printf("  (each side includes choosing the next number, %s and %d round trips)\n",
                qPrintable(unita(numerazione.mediana())), tNumero.giri);
    stampa("ArchiviaDocumento, invoice of 50 rows", nostro, grezzo);
    std::printf("  round trips per invoice: ours %d (%d prepared), raw %d (%d prepared)\n",
                tNostro.giri - tNumero.giri, tNostro.preparate - tNumero.preparate, tGrezzo.giri - tNumero.giri,
                tGrezzo.preparate - tNumero.preparate);
    // Two independent checks: what each side reported, and how many more invoices the table holds.
    // Each side makes 8 rounds of 5 and one traced run, so prove is 82 and both sums must equal
    // it.
    if (archiviate + scritte != prove || dopo - prima != prove) {
        std::fprintf(stderr, "only %d and %d of %d invoices were stored (%lld counted)\n", archiviate, scritte, prove,
                     static_cast<long long>(dopo - prima));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    ApplicazioneBenchmark app(argc, argv);
    const int articoli = argc > 1 ? atoi(argv[1]) : 200000;
    const int clienti = argc > 2 ? atoi(argv[2]) : 50000;
    const int documenti = argc > 3 ? atoi(argv[3]) : 200000;
    // atoi gives 0 for text that is not a number, so a mistyped argument for articles or customers
    // is refused here. Those two are also divisors in the generated data.
    if (articoli <= 0 || clienti <= 0 || documenti < 0) {
        std::fprintf(stderr, "uso: bench_server [articoli] [clienti] [documenti]\n");
        return 2;
    }

    // The order of the locals matters on every way out: they go in reverse, so the connection in
    // ctx closes first, then the database is dropped, and the server stops last.
    ServerDellaProva server;
    if (!server.avvia())
        return 1;
    DatabaseDellaProva database;
    if (!database.crea())
        return 1;

    NegozioDiProva negozio;
    if (!negozio.prepara(true))
        return 1;
    // Replaces the player with one that does nothing, so no sound is played during the run.
    SetPlayWave([](const QString &, bool) {});
    AppContext ctx;
    ctx.Formati.FormatoValuta = QStringLiteral("#,##0.00");
    ctx.PercorsoDati = QFileInfo(negozio.db()).absolutePath() + QLatin1Char('/');
    ctx.UtenteCorrente = QStringLiteral("ADMIN");
    SetPercorsoIniDati(ctx.PercorsoDati + QStringLiteral("Quindaro.ini"));
    SetPasswordInizialeAdmin([] { return QStringLiteral("x"); });
    QElapsedTimer t;
    t.start();
    // AggiornaDB runs only on an open connection and has to come before popola, whose COPY
    // commands need the tables to exist.
    if (!ctx.Conn.openServer(parametri(database.nome())) || !AggiornaDB(ctx)) {
        std::fprintf(stderr, "the shop database could not be made on the server: %s\n",
                     qPrintable(ctx.Conn.lastErrorText()));
        return 1;
    }
    const double schema = t.elapsed() / 1000.0;
    t.restart();
    if (!popola(connessione(ctx.Conn), articoli, clienti, documenti))
        return 1;
    std::printf("database %s: schema made in %.1f s; %d articles, %d customers, %d documents in %.1f s\n",
                qPrintable(database.nome()), schema, articoli, clienti, documenti, t.elapsed() / 1000.0);

    bool ok = misuraRicerche(ctx, articoli);
    // The call stands before "&& ok" so that the invoices are measured even when a look-up failed.
    ok = misuraFattura(ctx, articoli) && ok;
    ctx.Conn.close();
    SetPercorsoIniDati(QString());
    if (negozio.messaggi())
        std::fprintf(stderr, "%d messages were shown\n", negozio.messaggi());
    // Success needs every look-up found, every invoice stored and no message shown: a box the
    // program would have put up means the run did not follow the normal path.
    return ok && negozio.messaggi() == 0 ? 0 : 1;
}
