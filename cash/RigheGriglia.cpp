// The list rows read off the statement, with repeated texts shared.
#include "cash/RigheGriglia.h"

#include "platform/Database.h"

#include <QHash>
#include <QRegularExpression>
#include <sqlite3.h>

#include <iterator>
#include <memory>

namespace RigheGriglia {

namespace {

// The texts already seen in one column. A column whose texts hardly ever
// repeat (a time stamp) is found out after a few thousand rows and from then
// on copied plainly, so it costs no more than before.
class TestiColonna
{
public:
    QString testo(const char *p, int n)
    {
        if (m_unici)
            return QString::fromUtf8(p, n);
        const QByteArray grezzo = QByteArray::fromRawData(p, n);   // no copy for the look-up
        if (m_ultimoValido && grezzo == m_ultimoGrezzo)
            return m_ultimoTesto;
        const auto it = m_visti.constFind(grezzo);
        if (it != m_visti.constEnd()) {
            ++m_ritrovati;
            m_ultimoGrezzo = it.key();
            m_ultimoTesto = it.value();
        } else {
            m_ultimoGrezzo = QByteArray(p, n);
            m_ultimoTesto = QString::fromUtf8(p, n);
            m_visti.insert(m_ultimoGrezzo, m_ultimoTesto);
            if (m_visti.size() >= kMassimoVoci && m_ritrovati < m_visti.size()) {
                m_unici = true;
                m_visti.clear();
            }
        }
        m_ultimoValido = true;
        return m_ultimoTesto;
    }

private:
    static constexpr qsizetype kMassimoVoci = 4096;
    QHash<QByteArray, QString> m_visti;
    QByteArray m_ultimoGrezzo;
    QString m_ultimoTesto;
    qsizetype m_ritrovati = 0;
    bool m_ultimoValido = false;
    bool m_unici = false;
};

bool lega(sqlite3_stmt *s, const QVariantList &params)
{
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &v = params.at(i);
        int rc = SQLITE_OK;
        if (v.isNull()) {
            rc = sqlite3_bind_null(s, i + 1);
        } else {
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::Bool:
                rc = sqlite3_bind_int(s, i + 1, v.toInt());
                break;
            case QMetaType::UInt:
            case QMetaType::LongLong:
                rc = sqlite3_bind_int64(s, i + 1, v.toLongLong());
                break;
            case QMetaType::Double:
                rc = sqlite3_bind_double(s, i + 1, v.toDouble());
                break;
            case QMetaType::QString: {
                const QByteArray u = static_cast<const QString *>(v.constData())->toUtf8();
                rc = sqlite3_bind_text(s, i + 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
                break;
            }
            default:
                // Any other kind goes the recordset's way.
                return false;
            }
        }
        if (rc != SQLITE_OK)
            return false;
    }
    return true;
}

// A field name as the recordset shows it: no quotes, no "table." in front.
QString nomeCampo(sqlite3_stmt *s, int i)
{
    QString nome = QString::fromUtf8(sqlite3_column_name(s, i));
    nome.remove(QLatin1Char('"'));
    const int punto = nome.lastIndexOf(QLatin1Char('.'));
    return punto >= 0 ? nome.mid(punto + 1) : nome;
}

// On a server: the recordset's rows, whose texts each cell shares.
bool leggiDalServer(DbConnection &conn, const QString &sql, const QVariantList &params, const QStringList &chiavi,
                    std::vector<iGridRow> &righe)
{
    // Only a query is read here: the statement is run as soon as it is
    // opened, so anything else is refused before.
    static const QRegularExpression interrogazione(QStringLiteral("^\\s*SELECT\\s"),
                                                   QRegularExpression::CaseInsensitiveOption);
    if (!interrogazione.match(sql).hasMatch())
        return false;
    Recordset rs;
    if (!rs.open(conn, sql, params) || rs.fieldCount() == 0)
        return false;
    std::vector<int> campi(size_t(chiavi.size()), -1);
    for (int c = 0; c < chiavi.size(); ++c) {
        if (chiavi.at(c).isEmpty())
            continue;
        for (int i = 0; i < rs.fieldCount(); ++i) {
            if (rs.fieldName(i).compare(chiavi.at(c), Qt::CaseInsensitive) == 0) {
                campi[size_t(c)] = i;
                break;
            }
        }
    }
    std::vector<iGridRow> lette;
    for (; !rs.Eof(); rs.MoveNext()) {
        iGridRow &riga = lette.emplace_back();
        riga.cells.reserve(campi.size());
        for (const int i : campi)
            riga.cells.push_back(i >= 0 ? rs.Value(i) : QVariant());
    }
    // A row that could not be read ends the rows early, with the error kept.
    if (conn.lastFailure() != DbFailure::None)
        return false;
    righe = std::move(lette);
    return true;
}

} // namespace

bool Leggi(DbConnection &conn, const QString &sql, const QVariantList &params, const QStringList &chiavi,
           std::vector<iGridRow> &righe)
{
    if (conn.isServer())
        return leggiDalServer(conn, sql, params, chiavi, righe);
    sqlite3 *db = conn.handle();
    if (!db)
        return false;
    const QByteArray testoSql = sql.toUtf8();
    sqlite3_stmt *grezzo = nullptr;
    if (sqlite3_prepare_v2(db, testoSql.constData(), int(testoSql.size()), &grezzo, nullptr) != SQLITE_OK) {
        sqlite3_finalize(grezzo);
        return false;
    }
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> s(grezzo, sqlite3_finalize);
    // Only a query is read here.
    if (!sqlite3_stmt_readonly(grezzo) || sqlite3_column_count(grezzo) == 0 || !lega(grezzo, params))
        return false;

    // Grid column -> statement column, for the columns the query has.
    struct Campo
    {
        int colonna, campo;
    };
    std::vector<Campo> campi;
    const int nCampi = sqlite3_column_count(grezzo);
    for (int c = 0; c < chiavi.size(); ++c) {
        if (chiavi.at(c).isEmpty())
            continue;
        for (int i = 0; i < nCampi; ++i) {
            if (nomeCampo(grezzo, i).compare(chiavi.at(c), Qt::CaseInsensitive) == 0) {
                campi.push_back({c, i});
                break;
            }
        }
    }
    std::vector<TestiColonna> testi(campi.size());
    const QVariant nullo(QMetaType::fromType<QString>());

    // The rows go in blocks, moved once into a list of the exact size: a
    // list grown by doubling would copy a year of rows several times over.
    constexpr size_t kBlocco = 4096;
    std::vector<std::vector<iGridRow>> blocchi;
    size_t totale = 0;
    int rc;
    while ((rc = sqlite3_step(grezzo)) == SQLITE_ROW) {
        if (blocchi.empty() || blocchi.back().size() == kBlocco) {
            blocchi.emplace_back();
            blocchi.back().reserve(kBlocco);
        }
        // Built where it is kept, each cell made once in its place.
        iGridRow &riga = blocchi.back().emplace_back();
        riga.cells.reserve(size_t(chiavi.size()));
        size_t k = 0;
        for (int c = 0; c < chiavi.size(); ++c) {
            if (k == campi.size() || campi[k].colonna != c) {
                riga.cells.emplace_back();
                continue;
            }
            const int i = campi[k].campo;
            switch (sqlite3_column_type(grezzo, i)) {
            case SQLITE_INTEGER:
                riga.cells.emplace_back(qlonglong(sqlite3_column_int64(grezzo, i)));
                break;
            case SQLITE_FLOAT:
                riga.cells.emplace_back(sqlite3_column_double(grezzo, i));
                break;
            case SQLITE_NULL:
                riga.cells.push_back(nullo);
                break;
            case SQLITE_BLOB: {
                const char *p = static_cast<const char *>(sqlite3_column_blob(grezzo, i));
                riga.cells.emplace_back(QByteArray(p, sqlite3_column_bytes(grezzo, i)));
                break;
            }
            default: {
                const char *p = reinterpret_cast<const char *>(sqlite3_column_text(grezzo, i));
                riga.cells.emplace_back(testi[k].testo(p, sqlite3_column_bytes(grezzo, i)));
                break;
            }
            }
            ++k;
        }
        ++totale;
    }
    if (rc != SQLITE_DONE)
        return false;
    std::vector<iGridRow> lette;
    lette.reserve(totale);
    for (std::vector<iGridRow> &b : blocchi) {
        std::move(b.begin(), b.end(), std::back_inserter(lette));
        std::vector<iGridRow>().swap(b);
    }
    righe = std::move(lette);
    return true;
}

} // namespace RigheGriglia
