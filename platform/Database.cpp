// SQLite connection and recordset: statements prepared once per connection
// and SQL text, rows read through the C API on the connection's handle.
#include "platform/Database.h"

#include "platform/AppError.h"
#include "platform/DbServer.h"
#include "platform/DbTypes.h"

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTime>
#include <QVarLengthArray>
#include <fcntl.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>
#include <unordered_map>

// Names and positions of a statement's fields, built once per statement
// (again only when SQLite had to prepare it anew after a schema change).
struct DbFields
{
    struct CiHash
    {
        size_t operator()(const QString &s) const noexcept
        {
            size_t h = 1469598103934665603ULL;
            for (QChar c : s)
                h = (h ^ c.toCaseFolded().unicode()) * 1099511628211ULL;
            return h;
        }
    };
    struct CiEq
    {
        bool operator()(const QString &a, const QString &b) const noexcept
        {
            return a.compare(b, Qt::CaseInsensitive) == 0;
        }
    };

    QStringList names;              // visible fields, without the row id
    std::unordered_map<QString, int, CiHash, CiEq> index;   // first field of each name
    int rowidCol = -1;              // column of the row id, -1 when none
    int first = 0;                  // hidden columns in front (the row id, a server row's key)
};

struct DbStatement
{
    sqlite3_stmt *stmt = nullptr;   // nullptr once the connection has closed
    bool inUse = false;
    quint64 lastUse = 0;
    int reprepares = 0;             // SQLite's count when the fields were read
    bool attende = false;           // may wait for another workstation's commit
    QString table;                  // updatable table of a recordset statement
    std::shared_ptr<const DbFields> fields;

    // On a server: the statement's name and text there, the values of the
    // next run and the rows of the last one.
    bool server = false;
    QByteArray name;
    QByteArray text;
    QString sql;                    // the program's own text, for the names of the fields
    int params = 0;
    int keyColumns = 0;             // leading columns carrying the key of an updatable row
    bool identity = false;          // an INSERT that sends its counter back
    QString counter;                // a CREATE TABLE's counter column
    std::vector<DbServer::Parametro> values;
    PGresult *result = nullptr;
    int row = -1;                   // current row of the result, -1 before the run

    void clearResult()
    {
        if (result)
            PQclear(result);
        result = nullptr;
        row = -1;
    }

    ~DbStatement()
    {
        if (stmt)
            sqlite3_finalize(stmt);
        clearResult();
    }
};

// The connection's prepared statements. Recordset statements carry the row
// id of an updatable table, so they are kept apart from plain commands of
// the same text. A text run by two open recordsets at once gets a second
// statement; the least recently used idle ones go when the cache is full.
class DbStatementCache
{
public:
    static constexpr int kMaxStatements = 200;
    using Pool = std::vector<std::shared_ptr<DbStatement>>;

    QHash<QString, Pool> recordsets;
    QHash<QString, Pool> commands;
    quint64 clock = 0;
    int count = 0;
    PGconn *server = nullptr;       // where a dropped statement is let go of

    void clear()
    {
        for (QHash<QString, Pool> *m : {&recordsets, &commands}) {
            for (Pool &pool : *m) {
                for (const std::shared_ptr<DbStatement> &s : pool) {
                    if (s->stmt)
                        sqlite3_finalize(s->stmt);
                    s->stmt = nullptr;
                    // A recordset still on a server's result keeps reading
                    // its current row from it (the result is the client's
                    // own, whatever becomes of the link); it reads no more.
                    if (!s->inUse)
                        s->clearResult();
                    s->name.clear();
                }
            }
            m->clear();
        }
        count = 0;
    }

    // Keeps a statement just prepared, in use by its caller, under its SQL.
    void keep(QHash<QString, Pool> &map, const QString &sql, const std::shared_ptr<DbStatement> &s)
    {
        makeRoom();
        s->inUse = true;
        s->lastUse = ++clock;
        map[sql].push_back(s);
        ++count;
    }

    // Makes room for one more statement by dropping the least recently used
    // idle one.
    void makeRoom()
    {
        if (count < kMaxStatements)
            return;
        QHash<QString, Pool> *bestMap = nullptr;
        QString bestKey;
        size_t bestAt = 0;
        quint64 bestUse = ~quint64(0);
        for (QHash<QString, Pool> *m : {&recordsets, &commands}) {
            for (auto it = m->begin(); it != m->end(); ++it) {
                for (size_t i = 0; i < it->size(); ++i) {
                    const DbStatement &s = *(*it)[i];
                    if (!s.inUse && s.lastUse < bestUse) {
                        bestUse = s.lastUse;
                        bestMap = m;
                        bestKey = it.key();
                        bestAt = i;
                    }
                }
            }
        }
        if (!bestMap)
            return;   // every statement is in use: the cache grows for now
        Pool &pool = (*bestMap)[bestKey];
        DbStatement &s = *pool[bestAt];
        if (s.stmt)
            sqlite3_finalize(s.stmt);
        s.stmt = nullptr;
        s.clearResult();
        if (server && !s.name.isEmpty() && PQtransactionStatus(server) != PQTRANS_INERROR)
            PQclear(PQexec(server, ("DEALLOCATE " + s.name).constData()));
        s.name.clear();
        pool.erase(pool.begin() + qsizetype(bestAt));
        if (pool.empty())
            bestMap->remove(bestKey);
        --count;
    }
};

namespace {

QAtomicInt g_connectionSerial;

const QString kConnessioneChiusa = QStringLiteral("Connessione chiusa");

// Another workstation's commit holds the file for a few milliseconds, and a
// commit of ours waits for the readers that are still on it to finish. A
// statement that only reads, or a commit, tries again for this long before
// the database is reported busy; taking the write lock (BEGIN) never waits,
// so the lock window and the locked-record rule see a busy file at once.
constexpr qint64 kAttesaMotoreMs = 1000;

bool attendeSeOccupato(sqlite3_stmt *st)
{
    if (!st || !sqlite3_stmt_readonly(st))
        return false;
    const char *sql = sqlite3_sql(st);
    while (sql && (*sql == ' ' || *sql == '\t' || *sql == '\r' || *sql == '\n'))
        ++sql;
    return sql && sqlite3_strnicmp(sql, "BEGIN", 5) != 0 && sqlite3_strnicmp(sql, "SAVEPOINT", 9) != 0;
}

// One step, tried again while the file is busy when the statement may wait.
int passo(sqlite3_stmt *st, bool attende)
{
    int rc = sqlite3_step(st);
    if (!attende || (rc & 0xFF) != SQLITE_BUSY)
        return rc;
    QElapsedTimer attesa;
    attesa.start();
    for (int n = 0; (rc & 0xFF) == SQLITE_BUSY && attesa.elapsed() < kAttesaMotoreMs; ++n) {
        sqlite3_sleep(n < 10 ? 1 : 5);
        rc = sqlite3_step(st);
    }
    return rc;
}

// `aperta`: the connection was open, so a file that cannot be opened is
// the journal beside the database, which a folder the program cannot write
// refuses.
DbFailure failureOf(int code, bool aperta = false)
{
    switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DbFailure::Locked;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return DbFailure::NotDatabase;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_READONLY:
        return aperta ? DbFailure::ReadOnly : DbFailure::CannotOpen;
    case SQLITE_FULL:
        return DbFailure::DiskFull;
    default:
        return DbFailure::Other;
    }
}

// The error table's number of an engine result code.
long numeroDi(int code, DbFailure f)
{
    if (f == DbFailure::ReadOnly)
        return Errori::kSolaLettura;
    switch (code & 0xFF) {
    case SQLITE_ERROR: return Errori::kIstruzioneNonValida;
    case SQLITE_PERM:
    case SQLITE_AUTH: return Errori::kPermessoNegato;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return Errori::kBloccatoDaAltri;
    case SQLITE_NOMEM: return Errori::kMemoriaEsaurita;
    case SQLITE_READONLY: return Errori::kSolaLettura;
    case SQLITE_IOERR: return Errori::kErroreIoPeriferica;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return Errori::kDatabaseDanneggiato;
    case SQLITE_FULL: return Errori::kDiscoPieno;
    case SQLITE_CANTOPEN: return Errori::kFileDatabase;
    case SQLITE_CONSTRAINT:
        return (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY) ? Errori::kValoreDuplicato
                                                                                         : Errori::kRegolaTabella;
    case SQLITE_MISMATCH: return Errori::kTipoNonCorrispondente;
    case SQLITE_RANGE: return Errori::kIndiceFuoriIntervallo;
    default: return Errori::kErroreDatabase;
    }
}

// A SELECT whose rows can be written back: one table, nothing that merges rows.
QString updatableTable(const QString &sql)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*SELECT\\s+(?!DISTINCT\\b)(.+?)\\s+FROM\\s+\\[?([A-Za-z_][A-Za-z0-9_]*)\\]?(\\s+(WHERE|ORDER)\\b.*)?\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression merging(
        QStringLiteral("\\b(JOIN|GROUP\\s+BY|UNION|HAVING|COUNT\\s*\\(|SUM\\s*\\(|MAX\\s*\\(|MIN\\s*\\(|AVG\\s*\\()"),
        QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch m = re.match(sql);
    if (!m.hasMatch())
        return QString();
    if (merging.match(sql).hasMatch())
        return QString();
    // A comma-joined FROM list never reaches here: the table is followed by WHERE/ORDER or the end.
    return m.captured(2);
}

QString withRowid(const QString &sql)
{
    static const QRegularExpression sel(QStringLiteral("^\\s*SELECT\\s+"), QRegularExpression::CaseInsensitiveOption);
    QString s = sql;
    QRegularExpressionMatch m = sel.match(s);
    return s.left(m.capturedEnd()) + QStringLiteral("_rowid_ AS __rowid__, ") + s.mid(m.capturedEnd());
}

// A statement that makes, changes or drops something: its first word is
// CREATE, ALTER or DROP. Asked after every statement on a server, so it
// looks at the first word alone.
bool cambiaLoSchema(const QString &sql)
{
    QStringView v(sql);
    qsizetype i = 0;
    while (i < v.size() && v.at(i).isSpace())
        ++i;
    v = v.mid(i);
    for (QLatin1String parola : {QLatin1String("CREATE"), QLatin1String("ALTER"), QLatin1String("DROP")}) {
        if (v.startsWith(parola, Qt::CaseInsensitive)
            && (v.size() == parola.size() || !(v.at(parola.size()).isLetterOrNumber() || v.at(parola.size()) == QLatin1Char('_'))))
            return true;
    }
    return false;
}

// The value of a column of the current row, typed as the recordset has
// always delivered it: integers as 64-bit, reals as double, text as text,
// Null as a null text.
QVariant columnValue(sqlite3_stmt *s, int i)
{
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(s, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(s, i));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB: {
        const char *p = static_cast<const char *>(sqlite3_column_blob(s, i));
        return QVariant(QByteArray(p, sqlite3_column_bytes(s, i)));
    }
    default: {
        const char *p = reinterpret_cast<const char *>(sqlite3_column_text(s, i));
        return QVariant(QString::fromUtf8(p, sqlite3_column_bytes(s, i)));
    }
    }
}

// A value that goes in as Null: a null variant, and the null or invalid
// forms of texts, bytes, dates and times.
bool boundAsNull(const QVariant &v)
{
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString: return static_cast<const QString *>(v.constData())->isNull();
    case QMetaType::QByteArray: return static_cast<const QByteArray *>(v.constData())->isNull();
    case QMetaType::QDateTime: return !static_cast<const QDateTime *>(v.constData())->isValid();
    case QMetaType::QDate: return static_cast<const QDate *>(v.constData())->isNull();
    case QMetaType::QTime: return !static_cast<const QTime *>(v.constData())->isValid();
    default: return false;
    }
}

int bindText(sqlite3_stmt *s, int i, const QString &text)
{
    // Most bound texts are short and plain ASCII (codes, dates, names): those
    // go through a buffer on the stack, with no allocation, since SQLite
    // copies the text anyway.
    constexpr qsizetype kBreve = 256;
    const qsizetype n = text.size();
    if (n <= kBreve) {
        char breve[kBreve];
        const QChar *u = text.constData();
        qsizetype k = 0;
        while (k < n && u[k].unicode() < 0x80) {
            breve[k] = char(u[k].unicode());
            ++k;
        }
        if (k == n)
            return sqlite3_bind_text(s, i, breve, int(n), SQLITE_TRANSIENT);
    }
    const QByteArray u = text.toUtf8();
    return sqlite3_bind_text(s, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

int bindOne(sqlite3_stmt *s, int i, const QVariant &v)
{
    if (boundAsNull(v))
        return sqlite3_bind_null(s, i);
    switch (v.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray *b = static_cast<const QByteArray *>(v.constData());
        return sqlite3_bind_blob(s, i, b->constData(), int(b->size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(s, i, v.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(s, i, v.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(s, i, v.toLongLong());
    case QMetaType::QString:
        return bindText(s, i, *static_cast<const QString *>(v.constData()));
    case QMetaType::QDateTime:
        return bindText(s, i, v.toDateTime().toString(Qt::ISODateWithMs));
    case QMetaType::QTime:
        return bindText(s, i, v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")));
    default:
        // Everything else goes in by its text form, which the column's
        // affinity turns back into a number where the column holds numbers.
        return bindText(s, i, v.toString());
    }
}

// Field names as the recordset shows them: without quotes and without a
// "table." in front.
QString fieldNameOf(sqlite3_stmt *s, int i)
{
    QString name = QString::fromUtf8(sqlite3_column_name(s, i));
    name.remove(QLatin1Char('"'));
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? name.mid(dot + 1) : name;
}

void readFields(DbStatement &st)
{
    auto f = std::make_shared<DbFields>();
    const int n = sqlite3_column_count(st.stmt);
    const bool rowid = !st.table.isEmpty();
    f->rowidCol = rowid ? 0 : -1;
    f->first = rowid ? 1 : 0;
    for (int i = rowid ? 1 : 0; i < n; ++i) {
        const QString name = fieldNameOf(st.stmt, i);
        f->index.emplace(name, int(f->names.size()));
        f->names << name;
    }
    st.reprepares = sqlite3_stmt_status(st.stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
    st.fields = std::move(f);
}

// After a step: SQLite prepares a statement again by itself when the schema
// changed, and a "SELECT *" may then have other columns.
void refreshFieldsIfReprepared(DbStatement &st)
{
    if (sqlite3_stmt_status(st.stmt, SQLITE_STMTSTATUS_REPREPARE, 0) != st.reprepares)
        readFields(st);
}

// On a server: the key columns of an updatable table in front of the
// query's own, named so that no field of the table can clash with them.
QString withKey(const QString &sql, const QStringList &keys)
{
    static const QRegularExpression sel(QStringLiteral("^\\s*SELECT\\s+"), QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch m = sel.match(sql);
    QString front;
    for (int i = 0; i < keys.size(); ++i)
        front += keys.at(i) + QStringLiteral(" AS __k%1__, ").arg(i);
    return sql.left(m.capturedEnd()) + front + sql.mid(m.capturedEnd());
}

// The server gives field names folded to lower case; the recordset shows
// them as the query spelled them, and a name the query does not spell (a
// "SELECT *") in upper case, as the program names every column.
QString spelling(const QString &name, const QString &sql)
{
    const QRegularExpression word(QStringLiteral("(?<![A-Za-z0-9_])") + QRegularExpression::escape(name)
                                      + QStringLiteral("(?![A-Za-z0-9_])"),
                                  QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch m = word.match(sql);
    return m.hasMatch() ? m.captured(0) : name.toUpper();
}

void readServerFields(DbStatement &st, const PGresult *desc)
{
    auto f = std::make_shared<DbFields>();
    const int n = PQnfields(desc);
    f->rowidCol = st.keyColumns > 0 ? 0 : -1;
    f->first = st.keyColumns;
    for (int i = st.keyColumns; i < n; ++i) {
        const QString name = spelling(QString::fromUtf8(PQfname(desc, i)), st.sql);
        f->index.emplace(name, int(f->names.size()));
        f->names << name;
    }
    st.fields = std::move(f);
}

// The key of the current row of a server statement, as the list of its values.
QVariant serverKeyOf(const DbStatement &s)
{
    QVariantList key;
    for (int i = 0; i < s.keyColumns; ++i)
        key << DbConnection::serverValue(s, i);
    return key;
}

// The lock every write transaction on a server takes first: one number
// for the whole database, held until the transaction ends; with it the
// transaction's own number, by which a commit whose answer was lost is
// looked up afterwards.
constexpr const char *kBloccoScrittura = "SELECT pg_try_advisory_xact_lock(5181, 1), pg_current_xact_id()::text";
// How long the outcome of a transaction whose link broke is waited for
// while its server process has not yet seen the break.
constexpr int kAttesaEsitoMs = 3000;

} // namespace

QVariant DbMoney(Currency c) { return QVariant::fromValue(c); }

// ---------------------------------------------------------------------------
// DbConnection

DbConnection::DbConnection() : m_cache(std::make_unique<DbStatementCache>())
{
    m_name = QStringLiteral("quindaro_%1").arg(g_connectionSerial.fetchAndAddRelaxed(1));
}

DbConnection::~DbConnection()
{
    close();
}

bool DbConnection::open(const QString &path, Mode mode)
{
    close();
    m_errors.clear();
    if (mode != Mode::Create && !QFileInfo(path).isFile()) {
        recordError(DbFailure::CannotOpen, SQLITE_CANTOPEN,
                    TestoErrore(Errori::kFileNonTrovato) + QStringLiteral(": ") + path);
        return false;
    }
    // A shop database holds the password hashes: a new one is its owner's
    // alone (SQLite would make it readable by everyone). A shop shared by
    // several system users gets its group set by whoever installs it; the
    // journal files SQLite adds take the database's mode.
    if (mode == Mode::Create && !QFileInfo::exists(path)) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
    }
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    m_db.setDatabaseName(path);
    // No busy timeout: a locked database is reported at once and the caller
    // decides how to wait.
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=0");
    if (mode == Mode::ReadOnly)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    m_db.setConnectOptions(options);
    if (!m_db.open()) {
        recordError(m_db.lastError());
        close();
        return false;
    }
    m_path = path;
    QVariant v = m_db.driver()->handle();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        m_handle = *static_cast<sqlite3 *const *>(v.data());
    // Reading the schema makes SQLite look at the file: a foreign file fails
    // here with "not a database", one held exclusively elsewhere with busy.
    // Another workstation's commit may hold the file for a moment.
    const QString schema = QStringLiteral("SELECT count(*) FROM sqlite_master");
    QSqlQuery q(m_db);
    QElapsedTimer attesa;
    attesa.start();
    bool letto = q.exec(schema);
    for (int n = 0; !letto && failureOf(q.lastError().nativeErrorCode().toInt()) == DbFailure::Locked
                    && attesa.elapsed() < kAttesaMotoreMs;
         ++n) {
        sqlite3_sleep(n < 10 ? 1 : 5);
        letto = q.exec(schema);
    }
    if (!letto) {
        QSqlError e = q.lastError();
        recordError(e);
        if (m_errors.back().failure == DbFailure::Locked)
            m_errors.back().failure = DbFailure::Exclusive;
        else if (m_errors.back().failure == DbFailure::ReadOnly)
            m_errors.back().failure = DbFailure::CannotOpen;   // nothing was written: the open failed
        q.finish();
        close();
        return false;
    }
    q.finish();
    QSqlQuery fk(m_db);
    fk.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    // The changes of a watched table's rows are counted by triggers of this
    // connection alone (statoTabella), which call this.
    static QAtomicInteger<quint64> aperture;
    m_apertura = aperture.fetchAndAddRelaxed(1) + 1;
    m_cambiTabelle.clear();
    sqlite3_create_function_v2(
        m_handle, "quindaro_riga_cambiata", 1, SQLITE_UTF8, &m_cambiTabelle,
        [](sqlite3_context *c, int, sqlite3_value **v) {
            auto *cambi = static_cast<QHash<QString, quint64> *>(sqlite3_user_data(c));
            if (const unsigned char *t = sqlite3_value_text(v[0]))
                ++(*cambi)[QString::fromUtf8(reinterpret_cast<const char *>(t))];
        },
        nullptr, nullptr, nullptr);
    return true;
}

std::optional<DbConnection::StatoTabella> DbConnection::statoTabella(const QString &table)
{
    static const QRegularExpression nome(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!m_handle || m_pg || inTransaction() || !nome.match(table).hasMatch())
        return std::nullopt;
    const QString chiave = table.toUpper();
    const auto uno = [this](const QByteArray &sql, const QByteArray &param, qint64 &valore) {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(m_handle, sql.constData(), -1, &s, nullptr) != SQLITE_OK)
            return false;
        if (!param.isNull())
            sqlite3_bind_text(s, 1, param.constData(), int(param.size()), SQLITE_TRANSIENT);
        const bool ok = sqlite3_step(s) == SQLITE_ROW;
        if (ok)
            valore = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
        return ok;
    };
    // A table dropped and made again loses its triggers: they are put back,
    // and what changed meanwhile unseen counts as a change.
    const QByteArray trigger = "quindaro_cambio_" + chiave.toUtf8();
    qint64 presenti = 0;
    if (!uno("SELECT count(*) FROM temp.sqlite_master WHERE type='trigger' AND name IN "
             "(?1 || '_INSERT', ?1 || '_UPDATE', ?1 || '_DELETE')",
             trigger, presenti))
        return std::nullopt;
    if (presenti != 3) {
        qint64 esiste = 0;
        if (!uno("SELECT count(*) FROM main.sqlite_master WHERE type='table' AND name=? COLLATE NOCASE",
                 chiave.toUtf8(), esiste)
            || esiste == 0)
            return std::nullopt;
        for (const char *fatto : {"INSERT", "UPDATE", "DELETE"}) {
            const QByteArray sql = "CREATE TEMP TRIGGER IF NOT EXISTS " + trigger + '_' + fatto + " AFTER " + fatto
                                   + " ON main." + chiave.toUtf8() + " BEGIN SELECT quindaro_riga_cambiata('" + chiave.toUtf8()
                                   + "'); END";
            if (sqlite3_exec(m_handle, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
                return std::nullopt;
        }
        ++m_cambiTabelle[chiave];
    }
    StatoTabella stato;
    stato.apertura = m_apertura;
    stato.propri = m_cambiTabelle.value(chiave);
    if (!uno("PRAGMA data_version", QByteArray(), stato.altri))
        return std::nullopt;
    return stato;
}

bool DbConnection::openMemory()
{
    close();
    m_errors.clear();
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    m_db.setDatabaseName(QStringLiteral(":memory:"));
    if (!m_db.open()) {
        recordError(m_db.lastError());
        close();
        return false;
    }
    m_path = QStringLiteral(":memory:");
    QVariant v = m_db.driver()->handle();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        m_handle = *static_cast<sqlite3 *const *>(v.data());
    return true;
}

void DbConnection::close()
{
    // Our statements go before the handle: SQLite refuses to close a
    // connection that still has statements, and a recordset left open
    // afterwards just reads no more rows.
    m_cache->clear();
    m_cache->server = nullptr;
    m_handle = nullptr;
    m_pg = nullptr;
    m_linkRotto = false;
    m_serverTransaction = false;
    m_transazione.clear();
    m_transazioneIncerta.clear();
    m_processoTransazione = 0;
    m_serverKeys.clear();
    m_serverIdentities.clear();
    m_serverParams = DbServerParams();
    m_lastInsertId = 0;
    if (m_db.isValid()) {
        if (m_db.isOpen())
            m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    m_path.clear();
}

bool DbConnection::isOpen() const { return m_handle != nullptr || m_pg != nullptr; }

bool DbConnection::openServer(const DbServerParams &p)
{
    close();
    m_errors.clear();
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
    if (!m_db.isValid()) {
        recordError(DbFailure::CannotOpen, SQLITE_CANTOPEN, TestoErrore(Errori::kServerDatabase));
        close();
        return false;
    }
    m_db.setHostName(p.host);
    if (p.port > 0)
        m_db.setPort(p.port);
    m_db.setDatabaseName(p.database);
    m_db.setUserName(p.user);
    // A server that stops answering over the network is given up after a
    // bounded wait, as one that refuses is at once: the window waiting for a
    // statement never stays frozen for the system's quarter of an hour.
    m_db.setConnectOptions(QStringLiteral("connect_timeout=10;application_name=Quindaro;keepalives=1;"
                                          "keepalives_idle=10;keepalives_interval=5;keepalives_count=3;"
                                          "tcp_user_timeout=30000"));
    // An empty password leaves libpq to its own password file.
    const bool opened = p.password.isEmpty() ? m_db.open() : m_db.open(p.user, p.password);
    if (!opened) {
        const QSqlError e = m_db.lastError();
        const QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
        // A refused login is told apart from a server that is not there.
        const bool login = text.contains(QLatin1String("password"), Qt::CaseInsensitive)
            || text.contains(QLatin1String("authentication"), Qt::CaseInsensitive)
            || text.contains(QLatin1String("role"), Qt::CaseInsensitive);
        recordEngineError(DbFailure::CannotOpen, login ? SQLITE_AUTH : SQLITE_CANTOPEN, text,
                          login ? SQLITE_AUTH : SQLITE_CANTOPEN);
        m_errors.back().number = Errori::kServerDatabase;
        m_errors.back().testo = TestoErrore(Errori::kServerDatabase);
        m_errors.back().description = m_errors.back().testo + QStringLiteral(". Dettaglio: ") + m_errors.back().dettaglio;
        close();
        return false;
    }
    QVariant v = m_db.driver()->handle();
    if (v.isValid() && (qstrcmp(v.typeName(), "PGconn*") == 0 || qstrcmp(v.typeName(), "pg_conn*") == 0))
        m_pg = *static_cast<pg_conn *const *>(v.data());
    if (!m_pg) {
        recordError(DbFailure::CannotOpen, SQLITE_CANTOPEN, TestoErrore(Errori::kServerDatabase));
        close();
        return false;
    }
    // The server's notices (an index that already exists ...) are not the user's business.
    PQsetNoticeProcessor(m_pg, [](void *, const char *) {}, nullptr);
    // Bytes come back in the hex form the value reader knows (the driver
    // asks for the older escaped form).
    PQclear(PQexec(m_pg, "SET bytea_output = 'hex'"));
    m_cache->server = m_pg;
    m_path = p.host + QLatin1Char('/') + p.database;
    m_serverParams = p;
    return true;
}

sqlite3 *DbConnection::handle() const { return m_handle; }

void DbConnection::recordError(const QSqlError &e)
{
    bool ok = false;
    int code = e.nativeErrorCode().toInt(&ok);
    if (!ok)
        code = SQLITE_ERROR;
    QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    recordEngineError(failureOf(code, m_handle != nullptr), code, text, code);
}

void DbConnection::recordEngineError(DbFailure f, int code, const QString &engineText, int extendedCode)
{
    recordError(f, code, QString());
    DbErrorItem &item = m_errors.back();
    item.number = numeroDi((extendedCode & 0xFF) == (code & 0xFF) ? extendedCode : code, f);
    item.testo = TestoErrore(item.number);
    item.dettaglio = engineText.trimmed();
    // The engine's words last, so a report that adds its place after the
    // description reads on from them.
    item.description = item.dettaglio.isEmpty() ? item.testo
                                                : item.testo + QStringLiteral(". Dettaglio: ") + item.dettaglio;
}

void DbConnection::recordError(DbFailure f, int code, const QString &text)
{
    DbErrorItem item;
    item.failure = f;
    item.nativeCode = code;
    item.sqlState = QString::number(code);
    item.testo = text;
    item.description = text;
    m_errors.push_back(item);
}

void DbConnection::recordSqliteError(int code)
{
    recordEngineError(failureOf(code, m_handle != nullptr), code, QString::fromUtf8(sqlite3_errmsg(m_handle)),
                      m_handle ? sqlite3_extended_errcode(m_handle) : code);
}

QVariant DbConnection::toStored(const QVariant &v)
{
    if (v.userType() == qMetaTypeId<Currency>())
        return QVariant(double(v.value<Currency>().raw()) / double(Currency::kScale));
    switch (v.typeId()) {
    case QMetaType::Bool:
        return QVariant(v.toBool() ? -1 : 0);
    case QMetaType::QDateTime:
        return v.toDateTime().isValid() ? QVariant(DbTypes::dateTimeText(v.toDateTime())) : QVariant();
    case QMetaType::QDate:
        return v.toDate().isValid() ? QVariant(DbTypes::dateTimeText(v.toDate().startOfDay())) : QVariant();
    default:
        return v;
    }
}

std::shared_ptr<DbStatement> DbConnection::acquireStatement(const QString &sql, bool forRecordset)
{
    if (m_pg)
        return acquireServerStatement(sql, forRecordset);
    if (!m_handle) {
        recordError(DbFailure::Other, SQLITE_MISUSE, kConnessioneChiusa);
        return nullptr;
    }
    QHash<QString, DbStatementCache::Pool> &map = forRecordset ? m_cache->recordsets : m_cache->commands;
    auto found = map.find(sql);
    if (found != map.end()) {
        for (const std::shared_ptr<DbStatement> &s : *found) {
            if (!s->inUse) {
                s->inUse = true;
                s->lastUse = ++m_cache->clock;
                return s;
            }
        }
    }

    auto s = std::make_shared<DbStatement>();
    QString text = sql;
    if (forRecordset) {
        s->table = updatableTable(sql);
        if (!s->table.isEmpty())
            text = withRowid(sql);
    }
    const QByteArray utf8 = text.toUtf8();
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v2(m_handle, utf8.constData(), int(utf8.size()) + 1, &s->stmt, &tail);
    if (rc != SQLITE_OK) {
        recordSqliteError(rc);
        return nullptr;
    }
    if (tail && !QByteArray(tail).trimmed().isEmpty()) {
        recordError(DbFailure::Other, SQLITE_MISUSE, QStringLiteral("Impossibile eseguire più istruzioni alla volta"));
        return nullptr;
    }
    if (!s->stmt) {
        recordError(DbFailure::Other, SQLITE_MISUSE, QStringLiteral("Istruzione vuota"));
        return nullptr;
    }
    s->attende = attendeSeOccupato(s->stmt);
    if (forRecordset)
        readFields(*s);
    m_cache->keep(map, sql, s);
    return s;
}

void DbConnection::releaseStatement(const std::shared_ptr<DbStatement> &s)
{
    if (!s)
        return;
    s->clearResult();
    if (s->stmt)
        sqlite3_reset(s->stmt);
    s->inUse = false;
}

bool DbConnection::bindValues(DbStatement &s, const QVariantList &params)
{
    if (s.server) {
        if (s.params != int(params.size())) {
            recordError(DbFailure::Other, SQLITE_ERROR, QStringLiteral("Il numero dei valori non corrisponde ai parametri"));
            return false;
        }
        s.clearResult();
        s.values.clear();
        s.values.reserve(params.size());
        for (const QVariant &p : params)
            s.values.push_back(DbServer::parametro(toStored(p)));
        return true;
    }
    if (sqlite3_bind_parameter_count(s.stmt) != int(params.size())) {
        recordError(DbFailure::Other, SQLITE_ERROR, QStringLiteral("Il numero dei valori non corrisponde ai parametri"));
        return false;
    }
    for (int i = 0; i < int(params.size()); ++i) {
        const QVariant &p = params.at(i);
        const int rc = p.userType() == qMetaTypeId<Currency>() || p.typeId() == QMetaType::Bool
                || p.typeId() == QMetaType::QDateTime || p.typeId() == QMetaType::QDate
            ? bindOne(s.stmt, i + 1, toStored(p))
            : bindOne(s.stmt, i + 1, p);
        if (rc != SQLITE_OK) {
            recordSqliteError(rc);
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// The server engine

void DbConnection::recordServerError(const char *sqlState, const QString &engineText)
{
    const QByteArray state = sqlState ? QByteArray(sqlState) : QByteArray();
    // Every error the server sends has its state; one without is libpq's
    // own, and all of those say the link is gone ("server closed the
    // connection unexpectedly"), even while libpq still calls the link good:
    // the next statement makes it anew.
    const bool lost = !collegato() || state.isEmpty();
    if (lost)
        m_linkRotto = true;
    const DbServer::Esito e = DbServer::esitoDi(state, lost);
    if (e.failure == DbFailure::Lost)
        ++m_interruzioni;
    recordError(e.failure, e.code, QString());
    DbErrorItem &item = m_errors.back();
    if (!state.isEmpty())
        item.sqlState = QString::fromLatin1(state);
    item.number = e.number;
    item.testo = TestoErrore(e.number);
    item.dettaglio = engineText.trimmed();
    item.description = item.dettaglio.isEmpty() ? item.testo
                                                : item.testo + QStringLiteral(". Dettaglio: ") + item.dettaglio;
}

QStringList DbConnection::serverList(const char *sql, const QString &param) const
{
    QStringList out;
    const QByteArray p = param.toUtf8();
    const char *values[1] = {p.constData()};
    PGresult *r = PQexecParams(m_pg, sql, param.isNull() ? 0 : 1, nullptr, values, nullptr, nullptr, 0);
    if (PQresultStatus(r) == PGRES_TUPLES_OK)
        for (int i = 0; i < PQntuples(r); ++i)
            out << QString::fromUtf8(PQgetvalue(r, i, 0));
    PQclear(r);
    return out;
}

QStringList DbConnection::serverKey(const QString &table)
{
    auto it = m_serverKeys.find(table.toUpper());
    if (it != m_serverKeys.end())
        return *it;
    QStringList key = serverList(
        "SELECT a.attname FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = ANY(i.indkey) "
        "WHERE i.indrelid = to_regclass(lower($1)) AND i.indisprimary "
        "ORDER BY array_position(i.indkey::int2[], a.attnum)",
        table);
    if (key.isEmpty())
        key << QStringLiteral("ctid");
    m_serverKeys.insert(table.toUpper(), key);
    return key;
}

QString DbConnection::serverIdentity(const QString &table)
{
    auto it = m_serverIdentities.find(table.toUpper());
    if (it != m_serverIdentities.end())
        return *it;
    const QStringList cols = serverList(
        "SELECT a.attname FROM pg_attribute a LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
        "WHERE a.attrelid = to_regclass(lower($1)) AND a.attnum > 0 AND NOT a.attisdropped "
        "AND (a.attidentity <> '' OR pg_get_expr(d.adbin, d.adrelid) LIKE 'nextval(%') ORDER BY a.attnum",
        table);
    const QString id = cols.value(0);
    m_serverIdentities.insert(table.toUpper(), id);
    return id;
}

bool DbConnection::prepareServer(DbStatement &s)
{
    static QAtomicInt serial;
    s.name = "q" + QByteArray::number(serial.fetchAndAddRelaxed(1));
    PGresult *r = PQprepare(m_pg, s.name.constData(), s.text.constData(), 0, nullptr);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok) {
        recordServerError(PQresultErrorField(r, PG_DIAG_SQLSTATE), QString::fromUtf8(PQresultErrorMessage(r)));
        s.name.clear();
    }
    PQclear(r);
    if (!ok)
        return false;
    PGresult *d = PQdescribePrepared(m_pg, s.name.constData());
    if (PQresultStatus(d) != PGRES_COMMAND_OK) {
        recordServerError(PQresultErrorField(d, PG_DIAG_SQLSTATE), QString::fromUtf8(PQresultErrorMessage(d)));
        PQclear(d);
        return false;
    }
    s.params = PQnparams(d);
    readServerFields(s, d);
    PQclear(d);
    return true;
}

bool DbConnection::collegato() const { return m_pg && PQstatus(m_pg) == CONNECTION_OK && !m_linkRotto; }

bool DbConnection::reconnectServer()
{
    // A transaction the broken link took away ends with its rollback: until
    // then nothing runs, so nothing of it is written on a new link.
    if (m_serverTransaction) {
        recordServerError(nullptr, QString::fromUtf8(PQerrorMessage(m_pg)));
        return false;
    }
    PQreset(m_pg);
    if (PQstatus(m_pg) != CONNECTION_OK) {
        recordServerError(nullptr, QString::fromUtf8(PQerrorMessage(m_pg)));
        return false;
    }
    m_linkRotto = false;
    PQclear(PQexec(m_pg, "SET client_encoding = 'UTF8'; SET datestyle = 'ISO'; SET bytea_output = 'hex'"));
    // The new link knows none of the statements prepared on the old one.
    m_cache->clear();
    return true;
}

std::shared_ptr<DbStatement> DbConnection::acquireServerStatement(const QString &sql, bool forRecordset)
{
    // The link broke before (the statement that met it has failed and was
    // not sent again): the connection is made anew for the next one.
    if (!collegato() && !reconnectServer())
        return nullptr;
    QHash<QString, DbStatementCache::Pool> &map = forRecordset ? m_cache->recordsets : m_cache->commands;
    auto found = map.find(sql);
    if (found != map.end()) {
        for (const std::shared_ptr<DbStatement> &s : *found) {
            if (!s->inUse && !s->name.isEmpty()) {
                s->inUse = true;
                s->lastUse = ++m_cache->clock;
                return s;
            }
        }
    }
    auto s = std::make_shared<DbStatement>();
    s->server = true;
    s->sql = sql;
    QString text = sql;
    if (forRecordset) {
        s->table = updatableTable(sql);
        if (!s->table.isEmpty()) {
            const QStringList key = serverKey(s->table);
            s->keyColumns = int(key.size());
            text = withKey(sql, key);
        }
    } else {
        // An INSERT sends back the counter it was given, for lastInsertId.
        static const QRegularExpression insert(QStringLiteral("^\\s*INSERT\\s+INTO\\s+\"?([A-Za-z_][A-Za-z0-9_]*)\"?"),
                                               QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression returning(QStringLiteral("\\bRETURNING\\b"), QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = insert.match(sql);
        if (m.hasMatch() && !returning.match(sql).hasMatch()) {
            const QString id = serverIdentity(m.captured(1));
            if (!id.isEmpty()) {
                QString t = sql.trimmed();
                while (t.endsWith(QLatin1Char(';')))
                    t.chop(1);
                text = t + QStringLiteral(" RETURNING ") + id;
                s->identity = true;
            }
        }
    }
    if (!forRecordset)
        text = DbTypes::serverDdl(text, &s->counter);
    s->text = DbServer::placeholders(text).toUtf8();
    if (!prepareServer(*s))
        return nullptr;
    m_cache->keep(map, sql, s);
    return s;
}

int DbConnection::stepServer(DbStatement &s)
{
    if (!m_pg || s.name.isEmpty()) {
        recordError(DbFailure::Other, SQLITE_MISUSE, kConnessioneChiusa);
        return SQLITE_MISUSE;
    }
    if (s.row >= 0) {
        ++s.row;
        return s.row < PQntuples(s.result) ? SQLITE_ROW : SQLITE_DONE;
    }
    // A statement kept from before a broken link is prepared again on the new one.
    if (!collegato() && (!reconnectServer() || !prepareServer(s)))
        return SQLITE_ERROR;
    // On the stack for the statements of the program (a head has some fifty values).
    QVarLengthArray<const char *, 64> values(qsizetype(s.values.size()));
    QVarLengthArray<int, 64> lengths(qsizetype(s.values.size())), formats(qsizetype(s.values.size()));
    for (qsizetype i = 0; i < values.size(); ++i) {
        const DbServer::Parametro &p = s.values[size_t(i)];
        values[i] = p.isNull ? nullptr : p.text.constData();
        lengths[i] = int(p.text.size());
        formats[i] = p.binary ? 1 : 0;
    }
    for (int attempt = 0;; ++attempt) {
        s.result = PQexecPrepared(m_pg, s.name.constData(), int(values.size()), values.data(), lengths.data(),
                                  formats.data(), 0);
        const ExecStatusType st = PQresultStatus(s.result);
        if (st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK) {
            s.row = 0;
            return PQntuples(s.result) > 0 ? SQLITE_ROW : SQLITE_DONE;
        }
        const QByteArray state = PQresultErrorField(s.result, PG_DIAG_SQLSTATE);
        // A table changed under a kept statement ("SELECT *" after a new
        // column): the statement is prepared again, as the file engine does.
        if (attempt == 0 && state == "0A000" && PQtransactionStatus(m_pg) == PQTRANS_IDLE) {
            s.clearResult();
            PQclear(PQexec(m_pg, ("DEALLOCATE " + s.name).constData()));
            if (!prepareServer(s))
                return SQLITE_ERROR;
            continue;
        }
        recordServerError(state.isEmpty() ? nullptr : state.constData(),
                          QString::fromUtf8(PQresultErrorMessage(s.result)));
        s.clearResult();
        return SQLITE_ERROR;
    }
}

QVariant DbConnection::serverValue(const DbStatement &s, int column)
{
    if (!s.result || s.row < 0 || s.row >= PQntuples(s.result) || column < 0 || column >= PQnfields(s.result))
        return QVariant();
    if (PQgetisnull(s.result, s.row, column))
        return QVariant(QMetaType::fromType<QString>());
    return DbServer::valore(PQgetvalue(s.result, s.row, column), PQgetlength(s.result, s.row, column),
                            PQftype(s.result, column));
}

bool DbConnection::executeReturning(const QString &sql, const QVariantList &params, QVariantList &returned,
                                    int *rowsAffected)
{
    m_errors.clear();
    returned.clear();
    std::shared_ptr<DbStatement> s = acquireStatement(sql, false);
    if (!s)
        return false;
    bool ok = bindValues(*s, params);
    if (ok) {
        const int rc = stepServer(*s);
        ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
        if (rc == SQLITE_ROW)
            for (int i = 0; i < PQnfields(s->result); ++i)
                returned << serverValue(*s, i);
        if (ok && rowsAffected)
            *rowsAffected = QByteArray(PQcmdTuples(s->result)).toInt();
    }
    releaseStatement(s);
    return ok;
}

bool DbConnection::followCounter(const QString &createTable, const QString &counter)
{
    // A counter goes on from a number a row was written with, as the file's
    // does; the database's function for it comes with its schema.
    static const QRegularExpression nome(QStringLiteral("^\\s*CREATE\\s+TABLE\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?\"?([A-Za-z_][A-Za-z0-9_]*)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = nome.match(createTable);
    if (!m.hasMatch() || serverList("SELECT 1 WHERE to_regproc('quindaro_segui_contatore') IS NOT NULL", QString()).isEmpty())
        return true;
    m_serverIdentities.remove(m.captured(1).toUpper());
    m_serverKeys.remove(m.captured(1).toUpper());
    return execute(QStringLiteral("CREATE TRIGGER %1_contatore AFTER INSERT ON %1 FOR EACH ROW "
                                  "EXECUTE FUNCTION quindaro_segui_contatore('%2')")
                       .arg(m.captured(1), counter.toLower()));
}

int DbConnection::cachedStatements() const { return m_cache->count; }

bool DbConnection::fieldSources(const QString &sql, std::vector<FieldSource> &out)
{
    m_errors.clear();
    out.clear();
    if (m_pg) {
        const QByteArray text = DbServer::placeholders(sql).toUtf8();
        PGresult *r = PQprepare(m_pg, "", text.constData(), 0, nullptr);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!ok)
            recordServerError(PQresultErrorField(r, PG_DIAG_SQLSTATE), QString::fromUtf8(PQresultErrorMessage(r)));
        PQclear(r);
        if (!ok)
            return false;
        PGresult *d = PQdescribePrepared(m_pg, "");
        if (PQresultStatus(d) != PGRES_COMMAND_OK) {
            recordServerError(PQresultErrorField(d, PG_DIAG_SQLSTATE), QString::fromUtf8(PQresultErrorMessage(d)));
            PQclear(d);
            return false;
        }
        for (int i = 0; i < PQnfields(d); ++i) {
            FieldSource f;
            const Oid tabella = PQftable(d, i);
            const int colonna = PQftablecol(d, i);
            if (tabella != InvalidOid && colonna > 0) {
                const QByteArray t = QByteArray::number(tabella), c = QByteArray::number(colonna);
                const char *values[2] = {t.constData(), c.constData()};
                PGresult *n = PQexecParams(m_pg,
                                           "SELECT upper(c.relname), upper(a.attname), format_type(a.atttypid, a.atttypmod) "
                                           "FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid "
                                           "WHERE c.oid = $1::oid AND a.attnum = $2::int2",
                                           2, nullptr, values, nullptr, nullptr, 0);
                if (PQresultStatus(n) == PGRES_TUPLES_OK && PQntuples(n) == 1) {
                    f.table = QString::fromUtf8(PQgetvalue(n, 0, 0));
                    f.column = QString::fromUtf8(PQgetvalue(n, 0, 1));
                    f.declaredType = QString::fromUtf8(PQgetvalue(n, 0, 2));
                }
                PQclear(n);
            }
            out.push_back(f);
        }
        PQclear(d);
        return true;
    }
    if (!m_handle) {
        recordError(DbFailure::Other, SQLITE_MISUSE, kConnessioneChiusa);
        return false;
    }
    sqlite3_stmt *st = nullptr;
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(m_handle, text.constData(), int(text.size()), &st, nullptr);
    if (rc != SQLITE_OK || !st) {
        if (rc != SQLITE_OK)
            recordSqliteError(rc);
        else
            recordError(DbFailure::Other, SQLITE_MISUSE, QStringLiteral("Istruzione vuota"));
        sqlite3_finalize(st);
        return false;
    }
    auto testo = [](const char *t) { return t ? QString::fromUtf8(t) : QString(); };
    for (int i = 0; i < sqlite3_column_count(st); ++i)
        out.push_back({testo(sqlite3_column_table_name(st, i)), testo(sqlite3_column_origin_name(st, i)),
                       testo(sqlite3_column_decltype(st, i))});
    sqlite3_finalize(st);
    return true;
}

bool DbConnection::execute(const QString &sql, const QVariantList &params, int *rowsAffected)
{
    m_errors.clear();
    if (m_pg && params.isEmpty()) {
        // The file engine's words for the write lock and its end mean on a
        // server what begin() and commit() do.
        const QString t = sql.trimmed().toUpper();
        if (t == QLatin1String("BEGIN IMMEDIATE") || t == QLatin1String("BEGIN EXCLUSIVE"))
            return begin();
        if (t == QLatin1String("COMMIT") || t == QLatin1String("END"))
            return commit();
        if (t == QLatin1String("ROLLBACK"))
            return rollback();
    }
    std::shared_ptr<DbStatement> s = acquireStatement(sql, false);
    if (!s)
        return false;
    if (!bindValues(*s, params)) {
        releaseStatement(s);
        return false;
    }
    if (s->server) {
        const int rc = stepServer(*s);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            releaseStatement(s);
            return false;
        }
        if (s->identity && PQntuples(s->result) > 0)
            m_lastInsertId = QByteArray(PQgetvalue(s->result, PQntuples(s->result) - 1, 0)).toLongLong();
        if (rowsAffected)
            *rowsAffected = QByteArray(PQcmdTuples(s->result)).toInt();
        const QString counter = s->counter;
        releaseStatement(s);
        // A table made, changed or dropped: its key and counter are asked anew.
        if (cambiaLoSchema(sql)) {
            m_serverKeys.clear();
            m_serverIdentities.clear();
        }
        if (!counter.isEmpty())
            return followCounter(sql, counter);
        return true;
    }
    // One step runs a command; a statement that returns rows is run as far
    // as its first row, as a query opened and closed at once would be.
    const int rc = passo(s->stmt, s->attende);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        recordSqliteError(rc);
        releaseStatement(s);
        return false;
    }
    if (rowsAffected)
        *rowsAffected = sqlite3_changes(m_handle);
    releaseStatement(s);
    return true;
}

bool DbConnection::executeScript(const QString &script)
{
    m_errors.clear();
    if (m_pg) {
        m_serverKeys.clear();
        m_serverIdentities.clear();
        PGresult *r = PQexec(m_pg, DbTypes::serverDdl(script).toUtf8().constData());
        const ExecStatusType st = PQresultStatus(r);
        const bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK || st == PGRES_EMPTY_QUERY;
        if (!ok)
            recordServerError(PQresultErrorField(r, PG_DIAG_SQLSTATE), QString::fromUtf8(PQresultErrorMessage(r)));
        PQclear(r);
        return ok;
    }
    sqlite3 *h = handle();
    if (!h) {
        recordError(DbFailure::Other, SQLITE_MISUSE, kConnessioneChiusa);
        return false;
    }
    char *err = nullptr;
    int rc = sqlite3_exec(h, script.toUtf8().constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        recordError(failureOf(rc), rc, QString::fromUtf8(err ? err : sqlite3_errstr(rc)));
        sqlite3_free(err);
        return false;
    }
    return true;
}

qint64 DbConnection::lastInsertId() const
{
    if (m_pg)
        return m_lastInsertId;
    sqlite3 *h = handle();
    return h ? sqlite3_last_insert_rowid(h) : 0;
}

bool DbConnection::begin()
{
    if (!m_pg)
        return execute(QStringLiteral("BEGIN IMMEDIATE"));
    if (!execute(QStringLiteral("BEGIN")))
        return false;
    // The write lock, asked for without waiting: held by another
    // workstation's transaction, it is the busy file of the file engine.
    Recordset lock;
    if (!lock.open(*this, QLatin1String(kBloccoScrittura)) || lock.Eof() || lock.Long(0) == 0) {
        const std::vector<DbErrorItem> failed = m_errors;
        PQclear(PQexec(m_pg, "ROLLBACK"));
        m_errors = failed;
        if (m_errors.empty()) {
            recordError(DbFailure::Locked, SQLITE_BUSY, QString());
            DbErrorItem &item = m_errors.back();
            item.number = Errori::kBloccatoDaAltri;
            item.testo = item.description = TestoErrore(item.number);
        }
        return false;
    }
    m_serverTransaction = true;
    m_transazione = lock.Str(1);
    m_processoTransazione = PQbackendPID(m_pg);
    m_transazioneIncerta.clear();
    return true;
}

bool DbConnection::commit()
{
    // The server ends a transaction in which a statement failed with a
    // rollback, and calls that a commit: here it is the failure it is.
    if (m_pg)
        m_serverTransaction = false;
    if (m_pg && PQtransactionStatus(m_pg) == PQTRANS_INERROR) {
        m_errors.clear();
        PQclear(PQexec(m_pg, "ROLLBACK"));
        recordError(DbFailure::Other, SQLITE_ERROR, QString());
        DbErrorItem &item = m_errors.back();
        item.number = Errori::kErroreDatabase;
        item.testo = TestoErrore(item.number);
        item.dettaglio = QStringLiteral("una istruzione della transazione non è riuscita: nulla è stato salvato");
        item.description = item.testo + QStringLiteral(". Dettaglio: ") + item.dettaglio;
        return false;
    }
    if (m_pg) {
        m_errors.clear();
        PGresult *r = PQexec(m_pg, "COMMIT");
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!ok)
            recordServerError(PQresultErrorField(r, PG_DIAG_SQLSTATE), QString::fromUtf8(PQresultErrorMessage(r)));
        PQclear(r);
        if (ok || collegato() || m_transazione.isEmpty())
            return ok;
        // The link broke with the commit on its way: the server may have
        // stored the transaction and lost only its answer. A new link asks.
        const std::vector<DbErrorItem> perso = m_errors;
        const EsitoTransazione esito = esitoTransazione(m_transazione);
        m_errors = perso;
        if (esito == EsitoTransazione::Confermata) {
            m_errors.clear();
            return true;
        }
        if (esito == EsitoTransazione::Ignota)
            m_transazioneIncerta = m_transazione;
        return false;
    }
    return execute(QStringLiteral("COMMIT"));
}

DbConnection::EsitoTransazione DbConnection::esitoTransazione(const QString &transazione)
{
    if (!m_pg || transazione.isEmpty() || m_serverTransaction)
        return EsitoTransazione::Ignota;
    if (!collegato() && !reconnectServer())
        return EsitoTransazione::Ignota;
    const QByteArray numero = transazione.toLatin1();
    const char *valori[1] = {numero.constData()};
    QElapsedTimer attesa;
    attesa.start();
    bool fermato = false;
    for (;;) {
        PGresult *r = PQexecParams(m_pg, "SELECT pg_xact_status($1::xid8)", 1, nullptr, valori, nullptr, nullptr, 0);
        const bool letto = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1;
        const QByteArray stato = letto && !PQgetisnull(r, 0, 0) ? QByteArray(PQgetvalue(r, 0, 0)) : QByteArray();
        if (!letto)
            recordServerError(PQresultErrorField(r, PG_DIAG_SQLSTATE), QString::fromUtf8(PQresultErrorMessage(r)));
        PQclear(r);
        if (stato == "committed" || stato == "aborted") {
            if (transazione == m_transazioneIncerta)
                m_transazioneIncerta.clear();
            return stato == "committed" ? EsitoTransazione::Confermata : EsitoTransazione::Annullata;
        }
        // Still running: its server process has not yet seen the break. It
        // is stopped (a commit under way still ends as it would), and its
        // outcome waited for a short while.
        if (stato != "in progress" || attesa.elapsed() > kAttesaEsitoMs)
            return EsitoTransazione::Ignota;
        if (!fermato && m_processoTransazione > 0 && m_processoTransazione != PQbackendPID(m_pg)) {
            const QByteArray pid = QByteArray::number(m_processoTransazione);
            const char *p[1] = {pid.constData()};
            PQclear(PQexecParams(m_pg, "SELECT pg_terminate_backend($1::int)", 1, nullptr, p, nullptr, nullptr, 0));
            fermato = true;
        }
        QThread::msleep(20);
    }
}

bool DbConnection::rollback()
{
    if (m_pg) {
        m_serverTransaction = false;
        // The server ended it with the link.
        if (!collegato())
            return true;
        m_errors.clear();
        PGresult *r = PQexec(m_pg, "ROLLBACK");
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!ok)
            recordServerError(PQresultErrorField(r, PG_DIAG_SQLSTATE), QString::fromUtf8(PQresultErrorMessage(r)));
        PQclear(r);
        return ok;
    }
    return execute(QStringLiteral("ROLLBACK"));
}

bool DbConnection::inTransaction() const
{
    if (m_pg) {
        const PGTransactionStatusType t = PQtransactionStatus(m_pg);
        return t == PQTRANS_INTRANS || t == PQTRANS_INERROR || t == PQTRANS_ACTIVE;
    }
    sqlite3 *h = handle();
    return h && sqlite3_get_autocommit(h) == 0;
}

QStringList DbConnection::tables() const
{
    QStringList out;
    if (!isOpen())
        return out;
    if (m_pg)
        return serverList("SELECT upper(table_name) FROM information_schema.tables WHERE table_schema = current_schema() "
                          "AND table_type = 'BASE TABLE' ORDER BY 1",
                          QString());
    QSqlQuery q(m_db);
    q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QStringList DbConnection::columns(const QString &table) const
{
    QStringList out;
    if (!isOpen())
        return out;
    if (m_pg)
        return serverList("SELECT upper(column_name) FROM information_schema.columns WHERE table_schema = current_schema() "
                          "AND table_name = lower($1) ORDER BY ordinal_position",
                          table);
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    q.bindValue(0, table);
    if (q.exec())
        while (q.next())
            out << q.value(0).toString();
    return out;
}

bool DbConnection::hasTable(const QString &table) const
{
    for (const QString &t : tables())
        if (t.compare(table, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool DbConnection::hasColumn(const QString &table, const QString &column) const
{
    for (const QString &c : columns(table))
        if (c.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// Recordset

Recordset::Recordset() = default;
Recordset::~Recordset() { close(); }

void Recordset::releaseStatement()
{
    DbConnection::releaseStatement(m_stmt);
    m_stmt.reset();
    m_live = false;
}

void Recordset::close()
{
    releaseStatement();
    m_meta.reset();
    m_open = false;
    m_fields.clear();
    m_table.clear();
    m_rowidCol = -1;
    m_rows.clear();
    m_rowids.clear();
    m_base = m_pos = 0;
    m_exhausted = false;
    m_editing = m_adding = false;
    m_edit.clear();
    m_changed.clear();
}

bool Recordset::open(DbConnection &conn, const QString &sql, const QVariantList &params, Cursor cursor)
{
    close();
    conn.clearErrors();
    m_conn = &conn;
    m_cursor = cursor;
    if (!conn.isOpen()) {
        conn.recordError(DbFailure::Other, SQLITE_MISUSE, kConnessioneChiusa);
        return false;
    }
    m_stmt = conn.acquireStatement(sql, true);
    if (!m_stmt)
        return false;
    if (!conn.bindValues(*m_stmt, params)) {
        releaseStatement();
        return false;
    }
    // The first row is read at once: a lock met while stepping surfaces here,
    // where the caller's retry rule can handle it.
    const bool server = m_stmt->server;
    const int rc = server ? conn.stepServer(*m_stmt) : passo(m_stmt->stmt, m_stmt->attende);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        if (!server)
            conn.recordError(failureOf(rc), rc, QString::fromUtf8(sqlite3_errmsg(conn.handle())));
        releaseStatement();
        return false;
    }
    if (!server)
        refreshFieldsIfReprepared(*m_stmt);
    m_meta = m_stmt->fields;
    m_fields = m_meta->names;
    m_rowidCol = m_meta->rowidCol;
    m_table = m_stmt->table;
    m_open = true;
    if (rc == SQLITE_DONE) {
        m_exhausted = true;
        releaseStatement();
        return true;
    }
    if (server)
        m_rowids.push_back(serverKeyOf(*m_stmt));
    else
        m_rowids.push_back(qlonglong(m_rowidCol >= 0 ? sqlite3_column_int64(m_stmt->stmt, m_rowidCol) : 0));
    // A forward-only cursor reads its current row where the engine keeps
    // it (the statement, or the server's result of the run) as it is asked.
    if (m_cursor == Cursor::ForwardOnly) {
        m_rows.emplace_back();
        m_live = true;
    } else {
        m_rows.push_back(readRow());
    }
    return true;
}

std::vector<QVariant> Recordset::readRow() const
{
    std::vector<QVariant> row;
    if (m_stmt && m_stmt->server) {
        const int first = m_meta ? m_meta->first : 0;
        row.reserve(size_t(m_fields.size()));
        for (int i = 0; i < m_fields.size(); ++i)
            row.push_back(DbConnection::serverValue(*m_stmt, i + first));
        return row;
    }
    sqlite3_stmt *s = m_stmt ? m_stmt->stmt : nullptr;
    if (!s)
        return row;
    const int first = m_rowidCol >= 0 ? 1 : 0;
    row.reserve(size_t(m_fields.size()));
    for (int i = 0; i < m_fields.size(); ++i)
        row.push_back(columnValue(s, i + first));
    return row;
}

void Recordset::materializeLive()
{
    if (!m_live)
        return;
    m_rows.back() = readRow();
    m_live = false;
}

void Recordset::stepRow()
{
    sqlite3_stmt *s = m_stmt ? m_stmt->stmt : nullptr;
    const bool server = m_stmt && m_stmt->server && !m_stmt->name.isEmpty();
    if (!s && !server) {
        // The connection closed under the recordset: no more rows.
        m_exhausted = true;
        m_live = false;
        return;
    }
    // The statement moves on: a current row still wanted afterwards (a look
    // ahead past it) is copied out first.
    if (m_live && m_pos == m_base + int(m_rows.size()) - 1)
        materializeLive();
    const int rc = server ? m_conn->stepServer(*m_stmt) : sqlite3_step(s);
    if (rc != SQLITE_ROW) {
        m_live = false;
        m_exhausted = true;
        if (rc != SQLITE_DONE && !server)
            m_conn->recordError(failureOf(rc), rc, QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(s))));
        releaseStatement();
        return;
    }
    const QVariant rowid = server ? serverKeyOf(*m_stmt)
                                  : QVariant(qlonglong(m_rowidCol >= 0 ? sqlite3_column_int64(s, m_rowidCol) : 0));
    if (m_cursor == Cursor::ForwardOnly) {
        if (!m_rows.empty()) {
            m_base += int(m_rows.size());
            m_rows.clear();
            m_rowids.clear();
        }
        m_rows.emplace_back();
        m_live = true;
    } else {
        m_rows.push_back(readRow());
    }
    m_rowids.push_back(rowid);
}

bool Recordset::fetchTo(int pos)
{
    while (!m_exhausted && m_base + int(m_rows.size()) <= pos)
        stepRow();
    return pos >= m_base && pos < m_base + int(m_rows.size());
}

const std::vector<QVariant> *Recordset::current() const
{
    if (m_editing)
        return &m_edit;
    int i = m_pos - m_base;
    if (i < 0 || i >= int(m_rows.size()))
        return nullptr;
    if (m_live && i == int(m_rows.size()) - 1)
        const_cast<Recordset *>(this)->materializeLive();
    return &m_rows[size_t(i)];
}

bool Recordset::Eof() const
{
    if (!m_open)
        return true;
    if (m_adding)
        return false;
    const_cast<Recordset *>(this)->fetchTo(m_pos);
    return m_pos >= m_base + int(m_rows.size());
}

bool Recordset::Bof() const { return !m_open || m_pos < 0 || (m_pos == 0 && Eof()); }

void Recordset::MoveNext()
{
    CancelUpdate();
    if (!Eof())
        ++m_pos;
    fetchTo(m_pos);
}

void Recordset::MovePrevious()
{
    CancelUpdate();
    if (m_cursor == Cursor::ForwardOnly)
        return;
    if (m_pos >= 0)
        --m_pos;
}

void Recordset::MoveFirst()
{
    CancelUpdate();
    m_pos = (m_cursor == Cursor::ForwardOnly) ? m_base : 0;
    fetchTo(m_pos);
}

void Recordset::MoveLast()
{
    CancelUpdate();
    int n = RecordCount();
    m_pos = n > 0 ? n - 1 : 0;
}

int Recordset::RecordCount()
{
    if (!m_open)
        return 0;
    if (m_cursor == Cursor::ForwardOnly) {
        // A forward-only cursor counts what it can still read.
        while (!m_exhausted)
            fetchTo(m_base + int(m_rows.size()));
        return m_base + int(m_rows.size());
    }
    fetchTo(INT_MAX - 1);
    return m_base + int(m_rows.size());
}

int Recordset::fieldIndex(const QString &name) const
{
    if (!m_meta)
        return -1;
    auto it = m_meta->index.find(name);
    return it == m_meta->index.end() ? -1 : it->second;
}

QVariant Recordset::Value(int index) const
{
    if (index < 0 || index >= m_fields.size())
        return QVariant();
    if (!m_editing && m_live && m_pos == m_base + int(m_rows.size()) - 1) {
        if (m_stmt && m_stmt->server)
            return DbConnection::serverValue(*m_stmt, index + m_meta->first);
        sqlite3_stmt *s = m_stmt ? m_stmt->stmt : nullptr;
        return s ? columnValue(s, index + (m_rowidCol >= 0 ? 1 : 0)) : QVariant();
    }
    const std::vector<QVariant> *row = current();
    if (!row || index >= int(row->size()))
        return QVariant();
    return (*row)[size_t(index)];
}

QVariant Recordset::Value(const QString &name) const
{
    int i = fieldIndex(name);
    Q_ASSERT_X(i >= 0 || !m_open, "Recordset::Value", qPrintable(name));
    return Value(i);
}

bool Recordset::IsNull(const QString &name) const { return Value(name).isNull(); }

namespace {
QString strOf(const QVariant &v)
{
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::Double) {
        // Numbers read as text keep the short form ("22", not "22.0").
        return QString::number(v.toDouble(), 'g', 15);
    }
    return v.toString();
}

qint64 longOf(const QVariant &v)
{
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::Double)
        return qRound64(v.toDouble());
    return v.toLongLong();
}

double dblOf(const QVariant &v) { return v.isNull() ? 0.0 : v.toDouble(); }

bool boolOf(const QVariant &v)
{
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        return !(s.isEmpty() || s == QLatin1String("0") || s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
    }
    return v.toDouble() != 0.0;
}

Currency moneyOf(const QVariant &v)
{
    if (v.isNull())
        return Currency();
    if (v.userType() == qMetaTypeId<Currency>())
        return v.value<Currency>();
    return Currency::fromDouble(v.toDouble());
}
} // namespace

QString Recordset::Str(int index) const
{
    if (!m_editing && m_live && index >= 0 && index < m_fields.size() && m_pos == m_base + int(m_rows.size()) - 1
        && m_stmt && m_stmt->stmt) {
        sqlite3_stmt *s = m_stmt->stmt;
        const int col = index + (m_rowidCol >= 0 ? 1 : 0);
        if (sqlite3_column_type(s, col) == SQLITE_TEXT)
            return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, col)),
                                     sqlite3_column_bytes(s, col));
    }
    return strOf(Value(index));
}

qint64 Recordset::Long(int index) const
{
    if (!m_editing && m_live && index >= 0 && index < m_fields.size() && m_pos == m_base + int(m_rows.size()) - 1
        && m_stmt && m_stmt->stmt) {
        sqlite3_stmt *s = m_stmt->stmt;
        const int col = index + (m_rowidCol >= 0 ? 1 : 0);
        if (sqlite3_column_type(s, col) == SQLITE_INTEGER)
            return sqlite3_column_int64(s, col);
    }
    return longOf(Value(index));
}

QString Recordset::Str(const QString &name) const { return strOf(Value(name)); }

qint64 Recordset::Long(const QString &name) const { return longOf(Value(name)); }

double Recordset::Dbl(const QString &name) const { return dblOf(Value(name)); }

double Recordset::Dbl(int index) const { return dblOf(Value(index)); }

Currency Recordset::Money(const QString &name) const { return moneyOf(Value(name)); }

Currency Recordset::Money(int index) const { return moneyOf(Value(index)); }

bool Recordset::Bool(const QString &name) const { return boolOf(Value(name)); }

bool Recordset::Bool(int index) const { return boolOf(Value(index)); }

QDateTime Recordset::Date(const QString &name) const
{
    QVariant v = Value(name);
    if (v.isNull())
        return QDateTime();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    const QString s = v.toString().trimmed();
    QDateTime dt = QDateTime::fromString(s, QLatin1String(DbTypes::kDateTimeFormat));
    if (!dt.isValid())
        dt = QDateTime(QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    if (!dt.isValid())
        dt = QDateTime::fromString(s, Qt::ISODate);
    return dt;
}

bool Recordset::AddNew()
{
    if (!m_open || m_table.isEmpty())
        return false;
    m_adding = m_editing = true;
    m_edit.assign(size_t(m_fields.size()), QVariant());
    m_changed.assign(size_t(m_fields.size()), false);
    return true;
}

void Recordset::Set(const QString &name, const QVariant &value)
{
    int i = fieldIndex(name);
    Q_ASSERT_X(i >= 0, "Recordset::Set", qPrintable(name));
    if (i < 0 || m_table.isEmpty())
        return;
    if (!m_editing) {
        const std::vector<QVariant> *row = current();
        if (!row)
            return;
        m_edit = *row;
        m_changed.assign(size_t(m_fields.size()), false);
        m_editing = true;
    }
    m_edit[size_t(i)] = DbConnection::toStored(value);
    m_changed[size_t(i)] = true;
}

void Recordset::CancelUpdate()
{
    m_editing = m_adding = false;
    m_edit.clear();
    m_changed.clear();
}

QString Recordset::quoted(const QString &name) const
{
    // The server knows the program's upper-case names folded to lower case.
    return m_conn && m_conn->isServer() ? name : QLatin1Char('"') + name + QLatin1Char('"');
}

QString Recordset::keyCondition() const
{
    if (!m_conn->isServer())
        return QStringLiteral("_rowid_ = ?");
    QStringList parts;
    for (const QString &k : m_conn->serverKey(m_table))
        parts << k + QStringLiteral(" = ?");
    return parts.join(QStringLiteral(" AND "));
}

namespace {
QVariantList keyValues(const QVariant &rowid)
{
    return rowid.typeId() == QMetaType::QVariantList ? rowid.toList() : QVariantList{rowid};
}
} // namespace

bool Recordset::reloadRow(const QVariant &rowid, std::vector<QVariant> &row)
{
    QStringList cols;
    for (const QString &f : m_fields)
        cols << quoted(f);
    std::shared_ptr<DbStatement> s = m_conn->acquireStatement(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(cols.join(QLatin1Char(',')), quoted(m_table), keyCondition()),
        false);
    if (!s)
        return false;
    bool ok = m_conn->bindValues(*s, keyValues(rowid));
    if (ok && s->server) {
        const int rc = m_conn->stepServer(*s);
        ok = rc == SQLITE_ROW;
        if (ok) {
            row.clear();
            for (int i = 0; i < m_fields.size(); ++i)
                row.push_back(DbConnection::serverValue(*s, i));
        }
    } else if (ok) {
        const int rc = passo(s->stmt, s->attende);
        ok = rc == SQLITE_ROW;
        if (ok) {
            row.clear();
            for (int i = 0; i < m_fields.size(); ++i)
                row.push_back(columnValue(s->stmt, i));
        } else if (rc != SQLITE_DONE) {
            m_conn->recordError(failureOf(rc), rc, QString::fromUtf8(sqlite3_errmsg(m_conn->handle())));
        }
    }
    DbConnection::releaseStatement(s);
    return ok;
}

bool Recordset::Update()
{
    if (!m_editing)
        return true;
    m_conn->clearErrors();
    const bool server = m_conn->isServer();
    QStringList names;
    QVariantList values;
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_changed[size_t(i)]) {
            names << quoted(m_fields.at(i));
            values << m_edit[size_t(i)];
        }
    }
    // On a server the statement gives back the row's key (a changed row
    // has a new place), and an added row its counter.
    QString returning;
    QString identity;
    if (server) {
        returning = QStringLiteral(" RETURNING ") + m_conn->serverKey(m_table).join(QLatin1Char(','));
        if (m_adding) {
            identity = m_conn->serverIdentity(m_table);
            if (!identity.isEmpty())
                returning += QLatin1Char(',') + identity;
        }
    }
    QVariant rowid;
    if (m_adding) {
        QString sql;
        if (names.isEmpty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(m_table));
        } else {
            QStringList marks;
            for (int i = 0; i < names.size(); ++i)
                marks << QStringLiteral("?");
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quoted(m_table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        }
        if (server) {
            QVariantList back;
            if (!m_conn->executeReturning(sql + returning, values, back))
                return false;
            const int nKey = int(m_conn->serverKey(m_table).size());
            rowid = back.mid(0, nKey);
            if (!identity.isEmpty())
                m_conn->setLastInsertId(back.value(nKey).toLongLong());
        } else {
            if (!m_conn->execute(sql, values))
                return false;
            rowid = qlonglong(m_conn->lastInsertId());
        }
    } else {
        int i = m_pos - m_base;
        if (i < 0 || i >= int(m_rowids.size()))
            return false;
        rowid = m_rowids[size_t(i)];
        if (!names.isEmpty()) {
            QStringList sets;
            for (const QString &n : names)
                sets << n + QStringLiteral(" = ?");
            values << keyValues(rowid);
            const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(quoted(m_table), sets.join(QLatin1Char(',')), keyCondition());
            if (server) {
                QVariantList back;
                if (!m_conn->executeReturning(sql + returning, values, back))
                    return false;
                if (back.isEmpty()) {
                    // The row went (deleted, or changed in place by another
                    // workstation): nothing was written.
                    m_conn->recordError(DbFailure::Other, SQLITE_NOTFOUND, TestoErrore(Errori::kNessunRecordCorrente));
                    return false;
                }
                rowid = back;
                m_rowids[size_t(i)] = rowid;
            } else if (!m_conn->execute(sql, values)) {
                return false;
            }
        }
    }
    std::vector<QVariant> row;
    if (!reloadRow(rowid, row))
        row = m_edit;
    if (m_adding) {
        // The new row becomes the current one, as after an add on a keyset cursor.
        if (m_cursor == Cursor::ForwardOnly) {
            m_base = m_pos;
            m_rows.clear();
            m_rowids.clear();
            m_live = false;
        } else {
            fetchTo(INT_MAX - 1);
        }
        m_rows.push_back(row);
        m_rowids.push_back(rowid);
        m_pos = m_base + int(m_rows.size()) - 1;
    } else {
        if (m_live && m_pos == m_base + int(m_rows.size()) - 1)
            m_live = false;
        m_rows[size_t(m_pos - m_base)] = row;
    }
    m_editing = m_adding = false;
    m_edit.clear();
    m_changed.clear();
    return true;
}

bool Recordset::Delete()
{
    if (!m_open || m_table.isEmpty() || Eof())
        return false;
    CancelUpdate();
    int i = m_pos - m_base;
    return m_conn->execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(quoted(m_table), keyCondition()),
                           keyValues(m_rowids[size_t(i)]));
}
