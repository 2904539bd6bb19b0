// SQLite connection and recordset.
#include "platform/Database.h"

#include "platform/DbTypes.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>


namespace {

QAtomicInt g_connectionSerial;

DbFailure failureOf(int code)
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
        return DbFailure::CannotOpen;
    default:
        return DbFailure::Other;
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

} // namespace

QVariant DbMoney(Currency c) { return QVariant::fromValue(c); }

// ---------------------------------------------------------------------------
// DbConnection

DbConnection::DbConnection()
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
        recordError(DbFailure::CannotOpen, SQLITE_CANTOPEN, QStringLiteral("File non trovato: %1").arg(path));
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
    // Reading the schema makes SQLite look at the file: a foreign file fails
    // here with "not a database", one held exclusively elsewhere with busy.
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        QSqlError e = q.lastError();
        recordError(e);
        if (m_errors.back().failure == DbFailure::Locked)
            m_errors.back().failure = DbFailure::Exclusive;
        q.finish();
        close();
        return false;
    }
    q.finish();
    QSqlQuery fk(m_db);
    fk.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    return true;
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
    return true;
}

void DbConnection::close()
{
    if (m_db.isValid()) {
        if (m_db.isOpen())
            m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    m_path.clear();
}

bool DbConnection::isOpen() const { return m_db.isValid() && m_db.isOpen(); }

sqlite3 *DbConnection::handle() const
{
    if (!isOpen())
        return nullptr;
    QVariant v = m_db.driver()->handle();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3 *const *>(v.data());
    return nullptr;
}

void DbConnection::recordError(const QSqlError &e)
{
    bool ok = false;
    int code = e.nativeErrorCode().toInt(&ok);
    if (!ok)
        code = SQLITE_ERROR;
    QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    recordError(failureOf(code), code, text);
}

void DbConnection::recordError(DbFailure f, int code, const QString &text)
{
    DbErrorItem item;
    item.failure = f;
    item.nativeCode = code;
    item.sqlState = QString::number(code);
    item.description = text;
    m_errors.push_back(item);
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

bool DbConnection::prepare(QSqlQuery &q, const QString &sql, const QVariantList &params)
{
    if (!isOpen()) {
        recordError(DbFailure::Other, SQLITE_MISUSE, QStringLiteral("Connessione chiusa"));
        return false;
    }
    if (!q.prepare(sql)) {
        recordError(q.lastError());
        return false;
    }
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, toStored(params.at(i)));
    return true;
}

bool DbConnection::execute(const QString &sql, const QVariantList &params, int *rowsAffected)
{
    m_errors.clear();
    QSqlQuery q(m_db);
    if (!prepare(q, sql, params))
        return false;
    if (!q.exec()) {
        recordError(q.lastError());
        return false;
    }
    if (rowsAffected)
        *rowsAffected = q.numRowsAffected();
    return true;
}

bool DbConnection::executeScript(const QString &script)
{
    m_errors.clear();
    sqlite3 *h = handle();
    if (!h) {
        recordError(DbFailure::Other, SQLITE_MISUSE, QStringLiteral("Connessione chiusa"));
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
    sqlite3 *h = handle();
    return h ? sqlite3_last_insert_rowid(h) : 0;
}

bool DbConnection::begin() { return execute(QStringLiteral("BEGIN IMMEDIATE")); }
bool DbConnection::commit() { return execute(QStringLiteral("COMMIT")); }
bool DbConnection::rollback() { return execute(QStringLiteral("ROLLBACK")); }

bool DbConnection::inTransaction() const
{
    sqlite3 *h = handle();
    return h && sqlite3_get_autocommit(h) == 0;
}

QStringList DbConnection::tables() const
{
    QStringList out;
    if (!isOpen())
        return out;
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

void Recordset::close()
{
    if (m_query)
        m_query->finish();
    m_query.reset();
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
        conn.recordError(DbFailure::Other, SQLITE_MISUSE, QStringLiteral("Connessione chiusa"));
        return false;
    }
    m_table = updatableTable(sql);
    const QString text = m_table.isEmpty() ? sql : withRowid(sql);
    m_query = std::make_unique<QSqlQuery>(conn.database());
    m_query->setForwardOnly(true);
    if (!m_query->prepare(text)) {
        conn.recordError(m_query->lastError());
        m_query.reset();
        m_table.clear();
        return false;
    }
    for (int i = 0; i < params.size(); ++i)
        m_query->bindValue(i, DbConnection::toStored(params.at(i)));
    if (!m_query->exec()) {
        conn.recordError(m_query->lastError());
        m_query.reset();
        m_table.clear();
        return false;
    }
    QSqlRecord rec = m_query->record();
    for (int i = 0; i < rec.count(); ++i) {
        if (!m_table.isEmpty() && i == 0) {
            m_rowidCol = 0;
            continue;
        }
        m_fields << rec.fieldName(i);
    }
    m_open = true;
    if (!m_query->isSelect()) {
        m_exhausted = true;
        return true;
    }
    // The first row is read at once: a lock met while stepping surfaces here,
    // where the caller's retry rule can handle it.
    fetchTo(0);
    if (!m_conn->errors().empty()) {
        m_open = false;
        m_query.reset();
        m_table.clear();
        return false;
    }
    return true;
}

bool Recordset::fetchTo(int pos)
{
    while (!m_exhausted && m_base + int(m_rows.size()) <= pos) {
        if (!m_query->next()) {
            m_exhausted = true;
            QSqlError e = m_query->lastError();
            if (e.type() != QSqlError::NoError)
                m_conn->recordError(e);
            break;
        }
        const int n = m_query->record().count();
        std::vector<QVariant> row;
        row.reserve(size_t(m_fields.size()));
        qint64 rowid = 0;
        for (int i = 0; i < n; ++i) {
            if (i == m_rowidCol)
                rowid = m_query->value(i).toLongLong();
            else
                row.push_back(m_query->value(i));
        }
        if (m_cursor == Cursor::ForwardOnly && !m_rows.empty()) {
            m_base += int(m_rows.size());
            m_rows.clear();
            m_rowids.clear();
        }
        m_rows.push_back(std::move(row));
        m_rowids.push_back(rowid);
    }
    return pos >= m_base && pos < m_base + int(m_rows.size());
}

const std::vector<QVariant> *Recordset::current() const
{
    if (m_editing)
        return &m_edit;
    int i = m_pos - m_base;
    if (i < 0 || i >= int(m_rows.size()))
        return nullptr;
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
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant Recordset::Value(int index) const
{
    const std::vector<QVariant> *row = current();
    if (!row || index < 0 || index >= int(row->size()))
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

QString Recordset::Str(const QString &name) const
{
    QVariant v = Value(name);
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::Double) {
        // Numbers read as text keep the short form ("22", not "22.0").
        return QString::number(v.toDouble(), 'g', 15);
    }
    return v.toString();
}

qint64 Recordset::Long(const QString &name) const
{
    QVariant v = Value(name);
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::Double)
        return qRound64(v.toDouble());
    return v.toLongLong();
}

double Recordset::Dbl(const QString &name) const
{
    QVariant v = Value(name);
    return v.isNull() ? 0.0 : v.toDouble();
}

Currency Recordset::Money(const QString &name) const
{
    QVariant v = Value(name);
    if (v.isNull())
        return Currency();
    if (v.userType() == qMetaTypeId<Currency>())
        return v.value<Currency>();
    return Currency::fromDouble(v.toDouble());
}

bool Recordset::Bool(const QString &name) const
{
    QVariant v = Value(name);
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        return !(s.isEmpty() || s == QLatin1String("0") || s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
    }
    return v.toDouble() != 0.0;
}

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

bool Recordset::reloadRow(qint64 rowid, std::vector<QVariant> &row)
{
    QSqlQuery q(m_conn->database());
    QStringList cols;
    for (const QString &f : m_fields)
        cols << QLatin1Char('"') + f + QLatin1Char('"');
    q.prepare(QStringLiteral("SELECT %1 FROM \"%2\" WHERE _rowid_ = ?").arg(cols.join(QLatin1Char(',')), m_table));
    q.bindValue(0, rowid);
    if (!q.exec() || !q.next()) {
        if (q.lastError().type() != QSqlError::NoError)
            m_conn->recordError(q.lastError());
        return false;
    }
    row.clear();
    for (int i = 0; i < m_fields.size(); ++i)
        row.push_back(q.value(i));
    return true;
}

bool Recordset::Update()
{
    if (!m_editing)
        return true;
    m_conn->clearErrors();
    QStringList names;
    QVariantList values;
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_changed[size_t(i)]) {
            names << QLatin1Char('"') + m_fields.at(i) + QLatin1Char('"');
            values << m_edit[size_t(i)];
        }
    }
    qint64 rowid = 0;
    if (m_adding) {
        QString sql;
        if (names.isEmpty()) {
            sql = QStringLiteral("INSERT INTO \"%1\" DEFAULT VALUES").arg(m_table);
        } else {
            QStringList marks;
            for (int i = 0; i < names.size(); ++i)
                marks << QStringLiteral("?");
            sql = QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)").arg(m_table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        }
        if (!m_conn->execute(sql, values))
            return false;
        rowid = m_conn->lastInsertId();
    } else {
        int i = m_pos - m_base;
        if (i < 0 || i >= int(m_rowids.size()))
            return false;
        rowid = m_rowids[size_t(i)];
        if (!names.isEmpty()) {
            QStringList sets;
            for (const QString &n : names)
                sets << n + QStringLiteral(" = ?");
            values << rowid;
            if (!m_conn->execute(QStringLiteral("UPDATE \"%1\" SET %2 WHERE _rowid_ = ?").arg(m_table, sets.join(QLatin1Char(','))), values))
                return false;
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
        } else {
            fetchTo(INT_MAX - 1);
        }
        m_rows.push_back(row);
        m_rowids.push_back(rowid);
        m_pos = m_base + int(m_rows.size()) - 1;
    } else {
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
    return m_conn->execute(QStringLiteral("DELETE FROM \"%1\" WHERE _rowid_ = ?").arg(m_table), {m_rowids[size_t(i)]});
}

// ---------------------------------------------------------------------------
// DbTransaction

DbTransaction::DbTransaction(DbConnection &conn) : m_conn(conn)
{
    m_active = m_conn.begin();
}

DbTransaction::~DbTransaction()
{
    if (m_active)
        m_conn.rollback();
}

bool DbTransaction::commit()
{
    if (!m_active)
        return false;
    if (!m_conn.commit())
        return false;
    m_active = false;
    return true;
}
