// The two engines' spellings.
#include "data/Dialetto.h"

#include "platform/Database.h"

namespace Dialetto {

QString Glob(const DbConnection &conn, const QString &expr, const QString &pattern)
{
    if (!conn.isServer())
        return expr + QStringLiteral(" GLOB '") + QString(pattern).replace(QLatin1Char('\''), QStringLiteral("''"))
            + QLatin1Char('\'');
    // The same pattern as a regular expression on the text (a text column
    // compares without case, its cast to text does not).
    QString re = QStringLiteral("^");
    bool inClasse = false;
    for (const QChar c : pattern) {
        if (inClasse) {
            re += c;
            if (c == QLatin1Char(']'))
                inClasse = false;
        } else if (c == QLatin1Char('*')) {
            re += QStringLiteral(".*");
        } else if (c == QLatin1Char('?')) {
            re += QLatin1Char('.');
        } else if (c == QLatin1Char('[')) {
            re += c;
            inClasse = true;
        } else if (QStringLiteral(".^$+(){}|\\").contains(c)) {
            re += QLatin1Char('\\') + c;
        } else {
            re += c;
        }
    }
    re += QLatin1Char('$');
    return QStringLiteral("(") + expr + QStringLiteral(")::text ~ '") + re.replace(QLatin1Char('\''), QStringLiteral("''"))
        + QLatin1Char('\'');
}

QString Like(const DbConnection &conn)
{
    return conn.isServer() ? QStringLiteral(" ILIKE ") : QStringLiteral(" LIKE ");
}

QString NumeroRiga(const DbConnection &conn)
{
    if (!conn.isServer())
        return QStringLiteral("_rowid_");
    // The row's place: page, then slot.
    return QStringLiteral("((ctid::text::point)[0] * 65536 + (ctid::text::point)[1])::bigint");
}

} // namespace Dialetto
