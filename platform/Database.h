// Connection and recordset over Qt Sql's SQLite driver, shaped like the
// connection and recordset calls the windows were written against: open with
// SQL text and bound values, end-of-file and move next, fields by name with
// Null-safe reads, add new / update / delete on an updatable recordset.
//
// A database held by another connection surfaces at once as
// DbFailure::Locked: there is no busy wait in between, so the caller's retry
// rule decides how long to wait and whether to ask the user.
//
// Statements run through the SQLite C API on the connection's handle. Each
// connection keeps its prepared statements by SQL text, so a query run again
// is only bound again; a recordset reads its rows straight from its
// statement and finds its fields through a table built once per statement.
//
// A connection may instead reach a shop database on a PostgreSQL server
// (openServer): statements then run through libpq on the driver's
// connection, prepared once per SQL text in the same way, with the same
// values going in and coming out.
#pragma once

#include "platform/Currency.h"

#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct pg_conn;
struct DbStatement;
struct DbFields;
class DbStatementCache;

enum class DbFailure {
    None,
    Locked,       // the database or a table is locked by another connection
    Exclusive,    // the file is held exclusively by another program
    NotDatabase,  // the file is not a database (or is damaged)
    CannotOpen,   // missing file or no access
    ReadOnly,     // a write refused: the file or its folder cannot be written
    DiskFull,     // a write refused: no room left on the disk
    Other,
    Lost,         // the database server cannot be reached or the link broke
};

// Where a shop database on a server is: the host (or the folder of the
// server's local socket), the port (0: the default), the database and the
// user. Without a password libpq looks in its own password file.
struct DbServerParams
{
    QString host;
    int port = 0;
    QString database;
    QString user;
    QString password;
};

// One entry of the connection's error collection.
struct DbErrorItem
{
    DbFailure failure = DbFailure::Other;
    int nativeCode = 0;     // the SQLite result code
    QString sqlState;       // text form of the code, like a provider's state
    // The error table's Italian text and, as its detail, the engine's own
    // words; description holds both, so a caller showing it shows the
    // Italian first. A failure of the layer itself has its text alone.
    long number = 0;        // the error table's number (AppError), 0 for the layer's own texts
    QString testo;
    QString dettaglio;
    QString description;
};

class DbConnection
{
public:
    enum class Mode { ReadWrite, ReadOnly, Create };

    DbConnection();
    ~DbConnection();
    DbConnection(const DbConnection &) = delete;
    DbConnection &operator=(const DbConnection &) = delete;

    // Opens an existing file (Create also makes a new one). Fails with
    // Exclusive when another program holds the file exclusively.
    bool open(const QString &path, Mode mode = Mode::ReadWrite);
    // Opens a private in-memory database.
    bool openMemory();
    // Opens a database on a PostgreSQL server.
    bool openServer(const DbServerParams &params);
    // The connection reaches a database server rather than a file.
    bool isServer() const { return m_pg != nullptr; }
    // Where the server's database is, as openServer was given it (for
    // another connection to the same database).
    const DbServerParams &serverParams() const { return m_serverParams; }
    void close();
    bool isOpen() const;
    QString path() const { return m_path; }

    // Runs one statement with bound values; rowsAffected gets the count of
    // changed rows of an INSERT/UPDATE/DELETE.
    bool execute(const QString &sql, const QVariantList &params = {}, int *rowsAffected = nullptr);
    // Runs a script of several statements separated by ";" (no values bound).
    bool executeScript(const QString &script);
    qint64 lastInsertId() const;

    // Transactions. begin() takes the write lock at once (BEGIN IMMEDIATE),
    // and fails with Locked while another connection holds it. On a server
    // the write lock is one lock of the database that every connection's
    // begin() asks for without waiting, so write transactions of different
    // workstations follow each other exactly as on the file.
    bool begin();
    bool commit();
    bool rollback();
    bool inTransaction() const;

    // A link to the server that broke. interruzioni() counts the failures
    // that found the link broken, so a caller can tell whether its work met
    // one. A commit whose answer the break took away is asked of the server
    // on a new link: commit() answers true when the server did store the
    // transaction. When the server cannot be asked, commit() fails and
    // transazioneIncerta() names the transaction until the next begin(), so
    // that esitoTransazione() can be asked again once the server is back.
    enum class EsitoTransazione { Confermata, Annullata, Ignota };
    int interruzioni() const { return m_interruzioni; }
    QString transazioneIncerta() const { return m_transazioneIncerta; }
    EsitoTransazione esitoTransazione(const QString &transazione);

    // The error collection of the last failed call, newest last.
    const std::vector<DbErrorItem> &errors() const { return m_errors; }
    DbFailure lastFailure() const { return m_errors.empty() ? DbFailure::None : m_errors.back().failure; }
    QString lastErrorText() const { return m_errors.empty() ? QString() : m_errors.back().description; }
    void clearErrors() { m_errors.clear(); }

    // What tells one state of a table's rows from another without reading
    // them: two equal stamps mean that no row of the table changed in
    // between, written by this connection or committed by any other. Empty
    // when that cannot be known (on a server, inside a transaction, for a
    // table the file does not have): the caller reads the table.
    struct StatoTabella
    {
        quint64 apertura = 0;   // which opening of the connection
        qint64 altri = 0;       // the file's count of other connections' commits
        quint64 propri = 0;     // this connection's changes of the table's rows
        bool operator==(const StatoTabella &o) const
        {
            return apertura == o.apertura && altri == o.altri && propri == o.propri;
        }
        bool operator!=(const StatoTabella &o) const { return !(*this == o); }
    };
    std::optional<StatoTabella> statoTabella(const QString &table);

    QStringList tables() const;
    QStringList columns(const QString &table) const;
    bool hasTable(const QString &table) const;
    bool hasColumn(const QString &table, const QString &column) const;

    QSqlDatabase &database() { return m_db; }
    sqlite3 *handle() const;

    // Turns a value into what the database stores: Currency rounded to four
    // decimals as REAL, bool as -1/0, dates as "yyyy-mm-dd hh:mm:ss" text.
    static QVariant toStored(const QVariant &v);

    // The fields of a query, without running it: for each, the table and
    // the column it reads as they are (empty for a field an expression
    // computes) and that column's declared type. False, with the error
    // recorded, when the query does not compile.
    struct FieldSource
    {
        QString table;
        QString column;
        QString declaredType;
    };
    bool fieldSources(const QString &sql, std::vector<FieldSource> &out);

    // For the recordset: records a failed query's error in the collection.
    void recordError(const class QSqlError &e);
    void recordError(DbFailure f, int code, const QString &text);

    // For the recordset: a prepared statement of `sql` that nobody else is
    // using, from the cache or prepared now (nullptr, with the error
    // recorded, when it does not compile). A statement comes back to the
    // cache when the last holder lets go of its use.
    std::shared_ptr<DbStatement> acquireStatement(const QString &sql, bool forRecordset);
    static void releaseStatement(const std::shared_ptr<DbStatement> &s);
    // Binds the values of one run; false with the error recorded.
    bool bindValues(DbStatement &s, const QVariantList &params);
    // Number of prepared statements the connection keeps (for the tests).
    int cachedStatements() const;

    // For the recordset, on a server: one step of a statement (the first
    // runs it), answering the file engine's codes 100 (a row), 101 (done)
    // or 1 with the error recorded; a field of the current row; the key
    // columns of a table ("ctid", the row's place, when it has none) and
    // its counter column ("" when none).
    int stepServer(DbStatement &s);
    static QVariant serverValue(const DbStatement &s, int column);
    QStringList serverKey(const QString &table);
    QString serverIdentity(const QString &table);
    // Runs a statement with a RETURNING list and gives the first row back.
    bool executeReturning(const QString &sql, const QVariantList &params, QVariantList &returned,
                          int *rowsAffected = nullptr);
    void setLastInsertId(qint64 id) { m_lastInsertId = id; }

private:
    void recordSqliteError(int code);
    void recordServerError(const char *sqlState, const QString &engineText);
    std::shared_ptr<DbStatement> acquireServerStatement(const QString &sql, bool forRecordset);
    bool prepareServer(DbStatement &s);
    QStringList serverList(const char *sql, const QString &param) const;
    bool followCounter(const QString &createTable, const QString &counter);
    // The link to the server stands, as far as its last use showed.
    bool collegato() const;
    bool reconnectServer();
    // An engine failure: the table's Italian text with the engine's as detail.
    void recordEngineError(DbFailure f, int code, const QString &engineText, int extendedCode);

    QSqlDatabase m_db;
    sqlite3 *m_handle = nullptr;
    pg_conn *m_pg = nullptr;
    bool m_linkRotto = false;           // a failure showed the link gone; the next statement makes it anew
    bool m_serverTransaction = false;   // begin() on the server, not yet ended
    int m_interruzioni = 0;
    QString m_transazione;              // the server's number of the transaction begin() opened
    int m_processoTransazione = 0;      // the server process that runs it
    QString m_transazioneIncerta;
    qint64 m_lastInsertId = 0;
    QHash<QString, QStringList> m_serverKeys;
    QHash<QString, QString> m_serverIdentities;
    DbServerParams m_serverParams;
    std::unique_ptr<DbStatementCache> m_cache;
    quint64 m_apertura = 0;                  // this opening's number, for statoTabella
    QHash<QString, quint64> m_cambiTabelle;  // rows this connection changed, by watched table
    QString m_name;
    QString m_path;
    std::vector<DbErrorItem> m_errors;
};

// Wraps a Currency for binding: Currency travels as a QVariant only here.
QVariant DbMoney(Currency c);

class Recordset
{
public:
    enum class Cursor { ForwardOnly, Keyset, Dynamic };

    Recordset();
    ~Recordset();
    Recordset(const Recordset &) = delete;
    Recordset &operator=(const Recordset &) = delete;

    // Opens the rows of a query. A plain SELECT from one table (no join,
    // grouping or DISTINCT) is updatable: AddNew/Update/Delete write back
    // through the table's row id (on a server: its primary key, or the
    // row's place when the table has none).
    bool open(DbConnection &conn, const QString &sql, const QVariantList &params = {},
              Cursor cursor = Cursor::ForwardOnly);
    void close();
    bool isOpen() const { return m_open; }

    bool Eof() const;
    bool Bof() const;
    void MoveNext();
    void MovePrevious();
    void MoveFirst();
    void MoveLast();
    // Number of rows; fetches them all (not for forward-only reading of huge
    // results). To know whether there is a row at all, ask Eof() right after
    // the open, or EsisteRecord of the data layer: only one row is read.
    int RecordCount();
    int position() const { return m_pos; }

    int fieldCount() const { return m_fields.size(); }
    QString fieldName(int i) const { return m_fields.value(i); }
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }

    // Null-safe reads of the current row: Null gives "" / 0 / false.
    QVariant Value(const QString &name) const;
    QVariant Value(int index) const;
    bool IsNull(const QString &name) const;
    QString Str(const QString &name) const;
    qint64 Long(const QString &name) const;
    double Dbl(const QString &name) const;
    Currency Money(const QString &name) const;
    bool Bool(const QString &name) const;
    QDateTime Date(const QString &name) const;   // invalid when Null
    // The same reads by position (from 0, as Value(int)), for loops over many
    // rows: a text is read straight from the row.
    QString Str(int index) const;
    qint64 Long(int index) const;
    double Dbl(int index) const;
    Currency Money(int index) const;
    bool Bool(int index) const;

    // Writing. AddNew starts a new row, Set changes a field of the current or
    // new row, Update stores it, CancelUpdate drops the pending change.
    bool updatable() const { return !m_table.isEmpty(); }
    QString tableName() const { return m_table; }
    bool AddNew();
    void Set(const QString &name, const QVariant &value);
    bool Update();
    void CancelUpdate();
    bool Delete();

private:
    int fieldIndex(const QString &name) const;
    bool fetchTo(int pos);
    void stepRow();
    void materializeLive();
    std::vector<QVariant> readRow() const;
    bool reloadRow(const QVariant &rowid, std::vector<QVariant> &row);
    QString keyCondition() const;
    QString quoted(const QString &name) const;
    const std::vector<QVariant> *current() const;
    void releaseStatement();

    DbConnection *m_conn = nullptr;
    std::shared_ptr<DbStatement> m_stmt;
    std::shared_ptr<const DbFields> m_meta;   // names and positions of the fields
    Cursor m_cursor = Cursor::ForwardOnly;
    bool m_open = false;
    QStringList m_fields;           // visible fields (without the row id)
    QString m_table;                // updatable table, "" when read-only
    int m_rowidCol = -1;            // column of the row id in the query
    // A forward-only cursor reads its current row from the statement itself
    // (m_live): the last entry of m_rows is then an empty stand-in.
    bool m_live = false;
    std::vector<std::vector<QVariant>> m_rows;   // fetched rows (forward-only keeps one)
    std::vector<QVariant> m_rowids;     // on a server each is the list of the key's values
    int m_base = 0;                 // position of m_rows[0]
    int m_pos = 0;
    bool m_exhausted = false;
    // Pending edit.
    bool m_editing = false;
    bool m_adding = false;
    std::vector<QVariant> m_edit;
    std::vector<bool> m_changed;
};
