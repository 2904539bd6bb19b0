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

QString NumeroIniziale(const DbConnection &conn, const QString &expr)
{
    if (!conn.isServer())
        return QStringLiteral("CAST(COALESCE(") + expr + QStringLiteral(", 0) AS INTEGER)");
    // The server refuses to cast a text that is not all a number; at most
    // 18 digits are taken, so that no text makes the number overflow.
    return QStringLiteral("COALESCE(CAST(substring((") + expr
        + QStringLiteral(")::text from '^\\s*([+-]?[0-9]{1,18})') AS BIGINT), 0)");
}

QString Crescente(const DbConnection &conn, const QString &termini)
{
    if (!conn.isServer())
        return termini;
    // Each term ends at a comma outside brackets and quotes.
    QString out;
    int livello = 0;
    QChar virgolette;
    for (const QChar c : termini) {
        if (!virgolette.isNull()) {
            if (c == virgolette)
                virgolette = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            virgolette = c;
        } else if (c == QLatin1Char('(')) {
            ++livello;
        } else if (c == QLatin1Char(')')) {
            --livello;
        } else if (c == QLatin1Char(',') && livello == 0) {
            out += QStringLiteral(" NULLS FIRST");
        }
        out += c;
    }
    return out + QStringLiteral(" NULLS FIRST");
}

QString NumeroRiga(const DbConnection &conn)
{
    if (!conn.isServer())
        return QStringLiteral("_rowid_");
    // The row's place: page, then slot.
    return QStringLiteral("((ctid::text::point)[0] * 65536 + (ctid::text::point)[1])::bigint");
}

} // namespace Dialetto
