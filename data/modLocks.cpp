// Table locks: take, test, release and renew the rows of LOCKS.
#include "data/modLocks.h"

#include "data/BloccoFinestra.h"
#include "data/CartellaDati.h"
#include "platform/AppError.h"
#include "platform/SetWindowPosition.h"
#include "data/modLingua.h"
#include "data/frmLocked.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QSysInfo>
#include <QTimer>
#include <QWidget>
#include <cerrno>
#include <limits>
#include <memory>
#include <optional>
#include <signal.h>
#include <sqlite3.h>

namespace {

constexpr int kPausaTraPassateMs = 800;
// A renewal that meets a busy database tries again soon instead of waiting a
// whole period, so a long save elsewhere does not eat up our lease.
constexpr int kRitentaRinnovoMs = 250;
constexpr int kTentativiRilascio = 40;
constexpr int kAttesaRilascioMs = 50;

QString &nomeComputerImposto()
{
    static QString s;
    return s;
}

int &leaseImpostoMs()
{
    static int ms = 0;
    return ms;
}

QString computerReale() { return QSysInfo::machineHostName().toUpper(); }

// The name a program of this computer with process number `pid` writes:
// the computer cut so that ":<pid>" still fits the column.
QString nomeProgramma(const QString &computer, const QString &pid)
{
    return computer.left(kLunghezzaComputer - 1 - int(pid.size())) + QLatin1Char(':') + pid;
}

// True when `nome` is the row name of another program of this computer
// that no longer runs. A process number in use (perhaps by an unrelated
// process) keeps the rows: they then end with their lease.
bool programmaFermo(const QString &nome)
{
    const qsizetype duepunti = nome.lastIndexOf(QLatin1Char(':'));
    if (duepunti <= 0)
        return false;
    const QString pidTesto = nome.mid(duepunti + 1);
    bool ok = false;
    const qint64 pid = pidTesto.toLongLong(&ok);
    if (!ok || pid <= 0 || pid > std::numeric_limits<pid_t>::max() || pidTesto != QString::number(pid))
        return false;
    const QString computer = nomeComputerImposto().isEmpty() ? computerReale() : nomeComputerImposto();
    if (nome.compare(nomeProgramma(computer, pidTesto), Qt::CaseInsensitive) != 0)
        return false;
    if (pid == QCoreApplication::applicationPid())
        return false;
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

bool isProgramLock(const QString &table)
{
    return table.compare(QLatin1String(kProgramLock), Qt::CaseInsensitive) == 0;
}

// The outcome of a lock statement.
enum class EsitoComando {
    Eseguito,
    Occupato,   // the database is busy: the waiting loop tries again at its next pass
    Fallito,    // it cannot run and the user has been told: the waiting must end
};

// What a failed lock statement leaves to do. A busy database is not an
// error worth a question: the statement simply did not run and the waiting
// loop tries again at its next pass. A write the data folder refuses
// (read-only, disk full) is said once with its cause: waiting cannot mend
// it. Other failures are asked about; "try again" repeats the statement,
// giving up ends the wait.
enum class DopoErrore { Ripeti, Occupato, Fallito };

DopoErrore valutaErrore(AppContext &ctx, DbConnection &conn, const DbErrorItem &e)
{
    // A server that does not answer: the work that asked tells it once.
    if (e.failure == DbFailure::Lost && ctx.CollegamentoAlChiamante > 0)
        return DopoErrore::Fallito;
    if (e.failure == DbFailure::Locked || e.failure == DbFailure::Exclusive)
        return DopoErrore::Occupato;
    if (ScritturaRifiutata(e)) {
        MsgBoxW(TestoScritturaRifiutata(e, QFileInfo(conn.path()).absolutePath()),
                MsgBoxStyle::kOk + MsgBoxStyle::kExclamation, ProgramTitle());
        return DopoErrore::Fallito;
    }
    const int primary = e.nativeCode & 0xFF;
    const long number = primary == SQLITE_PERM ? Errori::kPermessoNegato : -2147467259L;
    if (GestisciErroreLock(number, e.testo.isEmpty() ? e.description : e.testo, e.dettaglio) != MsgBoxAnswer::kRetry)
        return DopoErrore::Fallito;
    return DopoErrore::Ripeti;
}

// Runs one lock statement (a recordset when `rs` is given), asking about a
// failure as valutaErrore says.
EsitoComando eseguiLock(AppContext &ctx, DbConnection &conn, const QString &sql, const QVariantList &params, Recordset *rs = nullptr)
{
    for (;;) {
        const bool ok = rs ? rs->open(conn, sql, params) : conn.execute(sql, params);
        if (ok)
            return EsitoComando::Eseguito;
        if (conn.errors().empty())
            return EsitoComando::Fallito;
        const DbErrorItem e = conn.errors().back();
        conn.clearErrors();
        switch (valutaErrore(ctx, conn, e)) {
        case DopoErrore::Ripeti: continue;
        case DopoErrore::Occupato: return EsitoComando::Occupato;
        case DopoErrore::Fallito: return EsitoComando::Fallito;
        }
    }
}

// Runs a statement that gives rows back. A busy file is met again a few
// times over a second or two, so a release is not lost to another
// workstation's write of the same instant (the rows would otherwise keep
// the tables until their lease ran out). The short sleeps do not turn the
// event loop: nothing else may start in the middle of a release.
bool eseguiRilascio(DbConnection &conn, const QString &sql, const QVariantList &params)
{
    for (int i = 0;; ++i) {
        if (conn.execute(sql, params))
            return true;
        if (conn.lastFailure() != DbFailure::Locked || i == kTentativiRilascio) {
            conn.clearErrors();
            return false;
        }
        appClock().wait(kAttesaRilascioMs, false);
    }
}

// Ignoto: a statement did not run (busy); Fallito: it cannot run, and the
// user has been told.
enum class StatoLock { Libero, Occupato, Ignoto, Fallito };

StatoLock statoDaEsito(EsitoComando e) { return e == EsitoComando::Fallito ? StatoLock::Fallito : StatoLock::Ignoto; }

StatoLock statoLock(AppContext &ctx, DbConnection &conn, const QString &table)
{
    const QDateTime scadenza = appClock().now().addMSecs(-qint64(LockLeaseMs()));
    EsitoComando esito = eseguiLock(ctx, conn, QStringLiteral("DELETE FROM LOCKS WHERE LK_U_MOD<?"), {scadenza});
    if (esito != EsitoComando::Eseguito)
        return statoDaEsito(esito);
    Recordset rs;
    esito = eseguiLock(ctx, conn, QStringLiteral("SELECT * FROM LOCKS WHERE LK_COMPUTER<>? AND LK_TABLE=?"),
                       {NomeComputer(), table}, &rs);
    if (esito != EsitoComando::Eseguito)
        return statoDaEsito(esito);
    const bool occupato = !rs.Eof();
    rs.close();
    return occupato ? StatoLock::Occupato : StatoLock::Libero;
}

} // namespace

// The locks this program holds on Conn, renewed by a timer while any is held.
class LockLeases
{
public:
    explicit LockLeases(AppContext &ctx) : m_ctx(ctx)
    {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { rinnova(); });
    }

    void preso(const QString &table)
    {
        if (isProgramLock(table) || m_tabelle.contains(table, Qt::CaseInsensitive))
            return;
        m_tabelle << table;
        avvia();
    }
    void rilasciato(const QString &table)
    {
        m_tabelle.removeIf([&](const QString &t) { return t.compare(table, Qt::CaseInsensitive) == 0; });
        if (m_tabelle.isEmpty())
            m_timer.stop();
    }
    void tuttiRilasciati()
    {
        m_tabelle.clear();
        m_timer.stop();
    }

    void rinnova()
    {
        DbConnection &conn = m_ctx.Conn;
        if (m_tabelle.isEmpty() || !conn.isOpen())
            return;
        bool tutti = true;
        const QDateTime adesso = appClock().now();
        for (const QString &t : m_tabelle) {
            // Only the stamp changes: a row that already expired and was purged
            // by another computer is not written again, as someone else may
            // hold the table by now.
            if (!conn.execute(QStringLiteral("UPDATE LOCKS SET LK_U_MOD=? WHERE LK_COMPUTER=? AND LK_TABLE=?"),
                              {adesso, NomeComputer(), t}))
                tutti = false;
        }
        conn.clearErrors();
        m_timer.start(tutti ? periodo() : kRitentaRinnovoMs);
    }

private:
    static int periodo() { return qMax(1, LockLeaseMs() / 3); }
    void avvia()
    {
        if (!m_timer.isActive())
            m_timer.start(periodo());
    }

    AppContext &m_ctx;
    QStringList m_tabelle;
    QTimer m_timer;
};

namespace {

// Renewal is kept for the program's connection only: it lives as long as the
// context that renews it.
LockLeases *leases(AppContext &ctx, DbConnection &conn)
{
    if (&conn != &ctx.Conn)
        return nullptr;
    if (!ctx.Locks)
        ctx.Locks = std::make_shared<LockLeases>(ctx);
    return ctx.Locks.get();
}
} // namespace

void SetLockComputerName(const QString &name) { nomeComputerImposto() = name.toUpper(); }

void SetLockLeaseMs(int ms) { leaseImpostoMs() = ms > 0 ? ms : 0; }

int LockLeaseMs() { return leaseImpostoMs() > 0 ? leaseImpostoMs() : kLockLeaseSeconds * 1000; }

QString NomeComputer()
{
    if (!nomeComputerImposto().isEmpty())
        return nomeComputerImposto();
    return nomeProgramma(computerReale(), QString::number(QCoreApplication::applicationPid()));
}

int GestisciErroreLock(long number, const QString &description, const QString &dettaglio)
{
    if (number == Errori::kPermessoNegato) {
        MsgBoxW(Traduci(QStringLiteral("MANCAPERMESSO")), MsgBoxStyle::kOk, ProgramTitle());
        return MsgBoxAnswer::kCancel;
    }
    if (number == Errori::kRecordImpegnato) {
        const int r = MsgBoxW(Traduci(QStringLiteral("RECORDIMPEGNATO")), MsgBoxStyle::kOkCancel, ProgramTitle());
        return r == MsgBoxAnswer::kOk ? MsgBoxAnswer::kRetry : MsgBoxAnswer::kCancel;
    }
    // The text first; the number, which says nothing to the user, after it.
    const int r = MsgBoxW(QStringLiteral("Errore nel blocco degli archivi: ")
                              + TestoConDettaglio(description, dettaglio, number),
                          MsgBoxStyle::kRetryCancel, ProgramTitle());
    return r == MsgBoxAnswer::kRetry ? MsgBoxAnswer::kRetry : MsgBoxAnswer::kCancel;
}

bool IsLocked(AppContext &ctx, DbConnection &conn, const QString &table)
{
    return statoLock(ctx, conn, table) != StatoLock::Libero;
}

namespace {

StatoLock acquisisci(AppContext &ctx, DbConnection &conn, const QString &table)
{
    const bool programma = isProgramLock(table);
    if (!programma) {
        const StatoLock prima = statoLock(ctx, conn, table);
        if (prima != StatoLock::Libero)
            return prima;
    }
    const EsitoComando esito =
        eseguiLock(ctx, conn, QStringLiteral("INSERT INTO LOCKS (LK_COMPUTER,LK_USER,LK_TABLE,LK_U_MOD) VALUES (?,?,?,?)"),
                   {NomeComputer(), ctx.UtenteCorrente, table, appClock().now()});
    if (esito != EsitoComando::Eseguito)
        return statoDaEsito(esito);
    if (!programma) {
        const StatoLock dopo = statoLock(ctx, conn, table);
        if (dopo != StatoLock::Libero) {
            // Another computer wrote its row at the same moment (or the check
            // could not run): both withdraw and try again at the next pass.
            eseguiRilascio(conn, QStringLiteral("DELETE FROM LOCKS WHERE LK_COMPUTER=? AND LK_USER=? AND LK_TABLE=?"),
                           {NomeComputer(), ctx.UtenteCorrente, table});
            return dopo;
        }
    }
    if (LockLeases *l = leases(ctx, conn))
        l->preso(table);
    return StatoLock::Libero;
}

} // namespace

bool AcquisisciLock(AppContext &ctx, DbConnection &conn, const QString &table)
{
    return acquisisci(ctx, conn, table) == StatoLock::Libero;
}

bool RilasciaLock(AppContext &ctx, DbConnection &conn, const QString &table)
{
    if (LockLeases *l = leases(ctx, conn))
        l->rilasciato(table);
    return eseguiRilascio(conn, QStringLiteral("DELETE FROM LOCKS WHERE LK_COMPUTER=? AND LK_TABLE=?"), {NomeComputer(), table});
}

bool RilasciaLocks(AppContext &ctx, DbConnection &conn)
{
    if (LockLeases *l = leases(ctx, conn))
        l->tuttiRilasciati();
    return eseguiRilascio(conn, QStringLiteral("DELETE FROM LOCKS WHERE LK_COMPUTER=? AND LK_TABLE<>?"),
                          {NomeComputer(), QLatin1String(kProgramLock)});
}

bool RilasciaTuttiLocks(AppContext &ctx, DbConnection &conn)
{
    if (LockLeases *l = leases(ctx, conn))
        l->tuttiRilasciati();
    const bool nostre = eseguiRilascio(conn, QStringLiteral("DELETE FROM LOCKS WHERE LK_COMPUTER=?"), {NomeComputer()});
    QStringList fermi;
    Recordset rs;
    if (rs.open(conn, QStringLiteral("SELECT DISTINCT LK_COMPUTER FROM LOCKS WHERE LK_COMPUTER<>?"), {NomeComputer()})) {
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString nome = rs.Str("LK_COMPUTER");
            if (programmaFermo(nome))
                fermi << nome;
        }
        rs.close();
    }
    conn.clearErrors();
    for (const QString &nome : std::as_const(fermi))
        eseguiRilascio(conn, QStringLiteral("DELETE FROM LOCKS WHERE LK_COMPUTER=?"), {nome});
    return nostre;
}

void RinnovaLocks(AppContext &ctx)
{
    if (ctx.Locks)
        ctx.Locks->rinnova();
}

namespace {

// One pass over a list in one transaction: for each table in turn the same
// check, row and check again as a single lock, so that taking the list costs
// one forced write to disk, not one per table. A statement that fails ends
// the pass: its error comes back in `errore` and everything the pass wrote
// is rolled back, before anybody is asked anything, so no question is ever
// shown while this program holds the database.
StatoLock passataInUnaTransazione(AppContext &ctx, DbConnection &conn, const QStringList &tabelle,
                                  std::optional<DbErrorItem> &errore)
{
    const auto esegui = [&](const QString &sql, const QVariantList &params, Recordset *rs = nullptr) {
        if (rs ? rs->open(conn, sql, params) : conn.execute(sql, params))
            return true;
        errore = conn.errors().empty() ? DbErrorItem() : conn.errors().back();
        conn.clearErrors();
        return false;
    };
    // Another program holds the table (Occupato), or not (Libero); a failed
    // statement leaves `errore` set.
    const auto controlla = [&](const QString &table) {
        const QDateTime scadenza = appClock().now().addMSecs(-qint64(LockLeaseMs()));
        if (!esegui(QStringLiteral("DELETE FROM LOCKS WHERE LK_U_MOD<?"), {scadenza}))
            return StatoLock::Ignoto;
        Recordset rs;
        if (!esegui(QStringLiteral("SELECT * FROM LOCKS WHERE LK_COMPUTER<>? AND LK_TABLE=?"), {NomeComputer(), table},
                    &rs))
            return StatoLock::Ignoto;
        const bool occupato = !rs.Eof();
        rs.close();
        return occupato ? StatoLock::Occupato : StatoLock::Libero;
    };

    if (!esegui(QStringLiteral("BEGIN IMMEDIATE"), {}))
        return StatoLock::Ignoto;
    StatoLock stato = StatoLock::Libero;
    qsizetype prese = 0;          // tables of the list this pass holds
    bool scrittaOccupata = false; // the last table's row is written, and someone else holds it too
    for (const QString &t : tabelle) {
        const bool programma = isProgramLock(t);
        if (!programma && (stato = controlla(t)) != StatoLock::Libero)
            break;
        if (!esegui(QStringLiteral("INSERT INTO LOCKS (LK_COMPUTER,LK_USER,LK_TABLE,LK_U_MOD) VALUES (?,?,?,?)"),
                    {NomeComputer(), ctx.UtenteCorrente, t, appClock().now()})) {
            stato = StatoLock::Ignoto;
            break;
        }
        // The check after the row, as a single lock makes it: a row of
        // another computer there means both withdraw.
        if (!programma && (stato = controlla(t)) != StatoLock::Libero) {
            scrittaOccupata = stato == StatoLock::Occupato;
            break;
        }
        ++prese;
    }
    if (!errore && stato == StatoLock::Occupato) {
        // Holding part of a list only keeps others waiting: the tables taken
        // are given back before the pause, in the same commit.
        LockLeases *l = leases(ctx, conn);
        for (qsizetype j = 0; j < prese && !errore; ++j) {
            if (l)
                l->rilasciato(tabelle.at(j));
            esegui(QStringLiteral("DELETE FROM LOCKS WHERE LK_COMPUTER=? AND LK_TABLE=?"), {NomeComputer(), tabelle.at(j)});
        }
        if (scrittaOccupata && !errore)
            esegui(QStringLiteral("DELETE FROM LOCKS WHERE LK_COMPUTER=? AND LK_USER=? AND LK_TABLE=?"),
                   {NomeComputer(), ctx.UtenteCorrente, tabelle.at(prese)});
    }
    if (!errore && esegui(QStringLiteral("COMMIT"), {})) {
        if (stato == StatoLock::Libero) {
            if (LockLeases *l = leases(ctx, conn))
                for (const QString &t : tabelle)
                    l->preso(t);
        }
        return stato;
    }
    conn.rollback();
    conn.clearErrors();
    return StatoLock::Ignoto;
}

// Takes the whole list (Libero) or none of it. Inside a transaction the
// caller already holds, the tables are taken one by one, as the caller's
// commit decides what becomes of them anyway.
StatoLock prendiElenco(AppContext &ctx, DbConnection &conn, const QStringList &tabelle)
{
    if (tabelle.isEmpty())
        return StatoLock::Libero;
    if (conn.inTransaction()) {
        for (int i = 0; i < tabelle.size(); ++i) {
            const StatoLock stato = acquisisci(ctx, conn, tabelle.at(i));
            if (stato != StatoLock::Libero) {
                for (int j = 0; j < i; ++j)
                    RilasciaLock(ctx, conn, tabelle.at(j));
                return stato;
            }
        }
        return StatoLock::Libero;
    }
    for (;;) {
        std::optional<DbErrorItem> errore;
        const StatoLock stato = passataInUnaTransazione(ctx, conn, tabelle, errore);
        if (!errore)
            return stato;
        switch (valutaErrore(ctx, conn, *errore)) {
        case DopoErrore::Ripeti: continue;
        case DopoErrore::Occupato: return StatoLock::Ignoto;
        case DopoErrore::Fallito: return StatoLock::Fallito;
        }
    }
}

} // namespace

bool LockTables(AppContext &ctx, DbConnection &conn, const QString &elencoTabelle, QString &modulo, QWidget *owner)
{
    const QStringList tabelle = elencoTabelle.isEmpty() ? QStringList() : elencoTabelle.split(QLatin1Char('|'));
    if (modulo.isEmpty())
        modulo = QLatin1String(kProgramLock);

    // The waiting window and the owner's block belong to the wait: a list
    // taken at the first pass turns no event loop, so nothing can reach the
    // owner, and there is nothing to show.
    std::optional<BloccoFinestra> blocco;
    std::unique_ptr<frmLocked> w;
    bool risposta = false;
    bool fallito = false;
    for (;;) {
        const StatoLock stato = prendiElenco(ctx, conn, tabelle);
        if (stato == StatoLock::Libero) {
            risposta = true;
            break;
        }
        // A statement that cannot run will not run at the next pass either:
        // the user has been told once, and the save stops here.
        fallito = stato == StatoLock::Fallito;
        if (fallito)
            break;
        if (!w) {
            blocco.emplace(owner);
            w = std::make_unique<frmLocked>();
            SetTopMost(w.get(), true);
            w->show();
        }
        SetTopMost(w.get(), true);
        appClock().processPending();
        appClock().wait(kPausaTraPassateMs);
        if (w->annullato())
            break;
    }
    // A cancel pressed while the last pass ran still means the user gave up:
    // the caller must not go on holding locks it was told to drop.
    if ((w && w->annullato()) || fallito) {
        RilasciaLocks(ctx, conn);
        risposta = false;
    }
    if (w)
        w->chiudi();
    return risposta;
}

bool LockTables(AppContext &ctx, DbConnection &conn, const QString &elencoTabelle, QWidget *owner)
{
    QString modulo;
    return LockTables(ctx, conn, elencoTabelle, modulo, owner);
}
