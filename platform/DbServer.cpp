// Placeholders, values and error states between the connection and libpq.
#include "platform/DbServer.h"

#include "platform/AppError.h"
#include "platform/Database.h"

#include <QDateTime>

namespace DbServer {

// Translates between the SQL and values used by the program and the forms a PostgreSQL server
// takes and returns. Outgoing, a statement has its "?" marks numbered and each bound value becomes
// text or raw bytes; incoming, a field's text becomes a variant chosen by its type number, and an
// error state becomes a failure, a result code and an error number. The functions share no state
// and can be called in any order. The numbers given to the placeholders are the positions at which
// the values must be bound.
QString placeholders(const QString &sql, int *count)
{
    QString out;
    out.reserve(sql.size() + 16);
    int n = 0;
    const int len = int(sql.size());
    for (int i = 0; i < len; ++i) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A quoted text or name runs to its closing quote; a doubled
            // quote inside it is part of it.
            out += c;
            int j = i + 1;
            for (; j < len; ++j) {
                out += sql.at(j);
                if (sql.at(j) == c) {
                    if (j + 1 < len && sql.at(j + 1) == c) {
                        out += sql.at(++j);
                        continue;
                    }
                    break;
                }
            }
            // On the closing quote, so the loop's ++i steps past it. With no closing quote j
            // equals len and the outer loop ends, the rest having been copied unchanged.
            i = j;
        } else if (c == QLatin1Char('-') && i + 1 < len && sql.at(i + 1) == QLatin1Char('-')) {
            int j = sql.indexOf(QLatin1Char('\n'), i);
            if (j < 0)
                j = len - 1;
            out += sql.mid(i, j - i + 1);
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < len && sql.at(i + 1) == QLatin1Char('*')) {
            int j = sql.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? len - 1 : j + 1;
            out += sql.mid(i, j - i + 1);
            i = j;
        } else if (c == QLatin1Char('?')) {
            // "?NNN" names its value by number, as "$NNN" does.
            int j = i + 1;
            while (j < len && sql.at(j).isDigit())
                ++j;
            if (j > i + 1) {
                const int numero = sql.mid(i + 1, j - i - 1).toInt();
                out += QLatin1Char('$') + QString::number(numero);
                // A plain "?" continues from the highest number so far: "a = ?3 AND b = ?" becomes
                // "a = $3 AND b = $4". A number used twice counts once, so "?2 ... ?2" gives a
                // count of 2.
                n = qMax(n, numero);
                i = j - 1;
            } else {
                out += QLatin1Char('$') + QString::number(++n);
            }
        } else {
            out += c;
        }
    }
    if (count)
        *count = n;
    return out;
}

// A new Parametro starts as null, so every early return below sends NULL; only a case that reaches
// the end clears the flag.
Parametro parametro(const QVariant &v)
{
    Parametro p;
    if (v.isNull())
        return p;
    switch (v.typeId()) {
    case QMetaType::QString:
        // In Qt 6 a variant holding a null QString is not itself null, so the string is asked too.
        // An empty string that is not null still goes out as empty text.
        if (static_cast<const QString *>(v.constData())->isNull())
            return p;
        p.text = static_cast<const QString *>(v.constData())->toUtf8();
        break;
    case QMetaType::QByteArray:
        if (static_cast<const QByteArray *>(v.constData())->isNull())
            return p;
        p.text = *static_cast<const QByteArray *>(v.constData());
        p.binary = true;
        break;
    case QMetaType::Bool:
        p.text = v.toBool() ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        p.text = QByteArray::number(v.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        // Seventeen significant digits are enough for a double to be read back as exactly the same
        // value.
        p.text = QByteArray::number(v.toDouble(), 'g', 17);
        break;
    case QMetaType::QDateTime:
        if (!v.toDateTime().isValid())
            return p;
        p.text = v.toDateTime().toString(Qt::ISODateWithMs).toUtf8();
        break;
    case QMetaType::QDate:
        if (v.toDate().isNull())
            return p;
        p.text = v.toDate().toString(Qt::ISODate).toUtf8();
        break;
    case QMetaType::QTime:
        if (!v.toTime().isValid())
            return p;
        p.text = v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")).toUtf8();
        break;
    default:
        p.text = v.toString().toUtf8();
        break;
    }
    p.isNull = false;
    return p;
}

namespace {
// Type numbers of the server's built-in types.
constexpr unsigned kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700,
                   kFloat8 = 701, kNumeric = 1700;
} // namespace

// Nothing here marks an SQL NULL: empty text of an integer type simply gives 0, so a NULL has to
// be told apart before this call.
QVariant valore(const char *text, int length, unsigned oid)
{
    switch (oid) {
    case kInt8:
    case kInt2:
    case kInt4:
    case kOid:
        // fromRawData wraps the buffer without copying it, which is enough because the number is
        // read before the expression ends.
        return QVariant(qlonglong(QByteArray::fromRawData(text, length).toLongLong()));
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return QVariant(QByteArray::fromRawData(text, length).toDouble());
    case kBool:
        return QVariant(qlonglong(length > 0 && text[0] == 't' ? 1 : 0));
    case kBytea:
        // The hex form of bytea: the text \x4142 gives the two bytes "AB". Other text is copied as
        // it stands.
        if (length >= 2 && text[0] == '\\' && text[1] == 'x')
            return QVariant(QByteArray::fromHex(QByteArray(text + 2, length - 2)));
        return QVariant(QByteArray(text, length));
    default:
        return QVariant(QString::fromUtf8(text, length));
    }
}

// The order of the tests matters: an exact state such as 23505, 42501 or 53100 must come before
// the test for its two-character class, which would otherwise take it. A lost connection overrides
// whatever state came with it.
Esito esitoDi(const QByteArray &s, bool connessionePersa)
{
    // The file engine's result codes the layer above reads.
    constexpr int kError = 1, kPerm = 3, kBusy = 5, kNoMem = 7, kReadOnly = 8, kIoErr = 10, kFull = 13,
                  kConstraint = 19, kMismatch = 20, kAuth = 23, kConstraintUnique = 2067;
    if (connessionePersa || s.startsWith("08") || s == "57P01" || s == "57P02" || s == "57P03")
        return {DbFailure::Lost, kIoErr, Errori::kServerDatabase};
    if (s == "55P03" || s == "40P01" || s == "40001")
        return {DbFailure::Locked, kBusy, Errori::kBloccatoDaAltri};
    if (s == "23505")
        return {DbFailure::Other, kConstraintUnique, Errori::kValoreDuplicato};
    if (s.startsWith("23"))
        return {DbFailure::Other, kConstraint, Errori::kRegolaTabella};
    if (s.startsWith("22"))
        return {DbFailure::Other, kMismatch, Errori::kTipoNonCorrispondente};
    if (s == "42501")
        return {DbFailure::Other, kPerm, Errori::kPermessoNegato};
    if (s.startsWith("42"))
        return {DbFailure::Other, kError, Errori::kIstruzioneNonValida};
    if (s == "25006")
        return {DbFailure::ReadOnly, kReadOnly, Errori::kSolaLettura};
    if (s == "53100")
        return {DbFailure::DiskFull, kFull, Errori::kDiscoPieno};
    if (s.startsWith("53"))
        return {DbFailure::Other, kNoMem, Errori::kMemoriaEsaurita};
    // Shares its error number with 42501 above; the failure kind and the code tell a refused login
    // from a refused statement.
    if (s.startsWith("28"))
        return {DbFailure::CannotOpen, kAuth, Errori::kPermessoNegato};
    // Any state not matched above ends here, an empty one included.
    return {DbFailure::Other, kError, Errori::kErroreDatabase};
}

QString nomeServer(const QString &name) { return name.toLower(); }

} // namespace DbServer
