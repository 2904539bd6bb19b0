// The one mapping from original column types to SQLite columns.
#include "platform/DbTypes.h"

#include <QDateTime>
#include <QRegularExpression>

namespace DbTypes {

// Maps the original column types to SQLite definitions and writes date-times in their stored form.
// A spelled type is parsed into a type and a size, which are what the definition is built from:
// "varchar(20)" gives Text and 20, and these give "TEXT(20) COLLATE NOCASE". The size matters for
// Text alone, where zero or less means 255.
QString columnSql(JetType type, int size)
{
    switch (type) {
    case JetType::Text:
        return size > 0 ? QStringLiteral("TEXT(%1) COLLATE NOCASE").arg(size) : QStringLiteral("TEXT(255) COLLATE NOCASE");
    case JetType::Memo: return QStringLiteral("MEMO TEXT COLLATE NOCASE");
    case JetType::Byte: return QStringLiteral("BYTE INTEGER");
    case JetType::Integer: return QStringLiteral("SHORT INTEGER");
    case JetType::Long: return QStringLiteral("LONG INTEGER");
    case JetType::Single: return QStringLiteral("SINGLE REAL");
    case JetType::Double: return QStringLiteral("DOUBLE REAL");
    case JetType::Currency: return QStringLiteral("CURRENCY REAL");
    case JetType::DateTime: return QStringLiteral("DATETIME TEXT");
    case JetType::YesNo: return QStringLiteral("YESNO INTEGER NOT NULL DEFAULT 0");
    // SQLite accepts AUTOINCREMENT only on a column declared exactly INTEGER PRIMARY KEY, so this
    // definition cannot carry the original type's name in front.
    case JetType::Counter: return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case JetType::Binary: return QStringLiteral("BLOB");
    }
    return QStringLiteral("TEXT COLLATE NOCASE");
}

bool parseJetType(const QString &spelled, JetType &type, int &size)
{
    // One word of letters with an optional whole number in brackets. "LONG INTEGER" or
    // "DECIMAL(10,2)" does not match, so the definitions built above cannot in general be parsed
    // back.
    static const QRegularExpression re(QStringLiteral("^\\s*([A-Za-z]+)\\s*(?:\\(\\s*(\\d+)\\s*\\))?\\s*$"));
    QRegularExpressionMatch m = re.match(spelled);
    if (!m.hasMatch())
        return false;
    const QString name = m.captured(1).toUpper();
    // Set before the name is looked up, so an unknown name changes size but leaves type alone.
    size = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt();
    struct Entry { const char *name; JetType type; };
    // INTEGER and INT differ here: the first is the short Integer, the second Long. Likewise REAL
    // is Single while FLOAT is Double.
    static const Entry entries[] = {
        {"TEXT", JetType::Text}, {"VARCHAR", JetType::Text}, {"CHAR", JetType::Text},
        {"MEMO", JetType::Memo}, {"LONGTEXT", JetType::Memo},
        {"BYTE", JetType::Byte}, {"INTEGER", JetType::Integer}, {"SHORT", JetType::Integer},
        {"SMALLINT", JetType::Integer}, {"LONG", JetType::Long}, {"INT", JetType::Long},
        {"SINGLE", JetType::Single}, {"REAL", JetType::Single}, {"FLOAT", JetType::Double},
        {"DOUBLE", JetType::Double}, {"CURRENCY", JetType::Currency}, {"MONEY", JetType::Currency},
        {"DATETIME", JetType::DateTime}, {"DATE", JetType::DateTime}, {"YESNO", JetType::YesNo},
        {"BIT", JetType::YesNo}, {"LOGICAL", JetType::YesNo}, {"COUNTER", JetType::Counter},
        {"AUTOINCREMENT", JetType::Counter}, {"BINARY", JetType::Binary}, {"LONGBINARY", JetType::Binary},
        {"IMAGE", JetType::Binary},
    };
    for (const Entry &e : entries) {
        if (name == QLatin1String(e.name)) {
            type = e.type;
            return true;
        }
    }
    return false;
}

QString dateTimeText(const QDateTime &dt)
{
    // Written digit by digit: every stored date and time passes here, and
    // the general formatter costs more than the statement that stores it.
    const QDate d = dt.date();
    const QTime t = dt.time();
    // The digits below leave four places for the year, so other years go to the general formatter,
    // as does an invalid value, which comes out as an empty string.
    if (!dt.isValid() || !d.isValid() || !t.isValid() || d.year() < 1 || d.year() > 9999)
        return dt.toString(QLatin1String(kDateTimeFormat));
    char out[19];
    // Fills the field from its last digit back, padding with zeros: cifre(5, 3, 2) puts '3' at 6
    // and '0' at 5.
    const auto cifre = [&out](int at, int value, int width) {
        for (int i = width - 1; i >= 0; --i, value /= 10)
            out[at + i] = char('0' + value % 10);
    };
    cifre(0, d.year(), 4);
    out[4] = '-';
    cifre(5, d.month(), 2);
    out[7] = '-';
    cifre(8, d.day(), 2);
    out[10] = ' ';
    cifre(11, t.hour(), 2);
    out[13] = ':';
    cifre(14, t.minute(), 2);
    out[16] = ':';
    cifre(17, t.second(), 2);
    // The array has no terminating zero, so its length is passed. Milliseconds are dropped, not
    // rounded.
    return QString::fromLatin1(out, int(sizeof out));
}

} // namespace DbTypes
