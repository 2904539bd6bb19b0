// The two engines' spellings.
#include "data/Dialetto.h"

#include "data/Schema.h"
#include "platform/Database.h"
#include "platform/DbServer.h"
#include "platform/DbTypes.h"

namespace Dialetto {

// Writes pieces of SQL in the spelling of the connection's engine, SQLite for a database file and
// PostgreSQL when isServer() is true. The functions build text and run nothing: the caller joins
// the pieces into its statement and binds the ? marks of the catalogue queries. Expressions and
// sort terms are pasted as they stand and must already be valid for the engine, while Glob doubles
// the quotes in its pattern and Nome those in its name.
QString Glob(const DbConnection &conn, const QString &expr, const QString &pattern)
{
    if (!conn.isServer())
        return expr + QStringLiteral(" GLOB '") + QString(pattern).replace(QLatin1Char('\''), QStringLiteral("''"))
            + QLatin1Char('\'');
    // The same pattern as a regular expression on the text (a text column
    // compares without case, its cast to text does not).
    QString re = QStringLiteral("^");
    // Inside brackets * ? and . stand for themselves in both spellings, so they are copied
    // unchanged. For example A*.[0-9] becomes ^A.*\.[0-9]$.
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
    // GLOB compares the whole text, while ~ accepts a match anywhere, so both ends must be
    // anchored.
    re += QLatin1Char('$');
    return QStringLiteral("(") + expr + QStringLiteral(")::text ~ '") + re.replace(QLatin1Char('\''), QStringLiteral("''"))
        + QLatin1Char('\'');
}

QString Like(const DbConnection &conn)
{
    // SQLite's LIKE ignores the case of ASCII letters by default; on the server that takes ILIKE.
    // The blanks let the word stand directly between two operands.
    return conn.isServer() ? QStringLiteral(" ILIKE ") : QStringLiteral(" LIKE ");
}

QString NumeroIniziale(const DbConnection &conn, const QString &expr)
{
    // SQLite's cast takes the leading number of a text and gives 0 when there is none: '12/A'
    // gives 12, 'abc' gives 0.
    if (!conn.isServer())
        return QStringLiteral("CAST(COALESCE(") + expr + QStringLiteral(", 0) AS INTEGER)");
    // The server refuses to cast a text that is not all a number; at most
    // 18 digits are taken, so that no text makes the number overflow.
    return QStringLiteral("COALESCE(CAST(substring((") + expr
        + QStringLiteral(")::text from '^\\s*([+-]?[0-9]{1,18})') AS BIGINT), 0)");
}

// SQLite sorts nulls first in ascending order, PostgreSQL last, so each term gets the clause on
// the server: "A, COALESCE(B, 0)" becomes "A NULLS FIRST, COALESCE(B, 0) NULLS FIRST". The list
// must hold at least one term, all ascending and without a NULLS clause of their own.
QString Crescente(const DbConnection &conn, const QString &termini)
{
    if (!conn.isServer())
        return termini;
    // Each term ends at a comma outside brackets and quotes.
    QString out;
    int livello = 0;
    // Null while outside quotes. A doubled quote closes and reopens at once, so a comma later in
    // the same literal still counts as quoted.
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

// On the server a slot fits in 16 bits, so 65536 keeps pages apart: ctid (2,5) gives 2 * 65536 + 5
// = 131077. An update moves the row to a new ctid, so the number must not be kept as a lasting
// key.
QString NumeroRiga(const DbConnection &conn)
{
    if (!conn.isServer())
        return QStringLiteral("_rowid_");
    // The row's place: page, then slot.
    return QStringLiteral("((ctid::text::point)[0] * 65536 + (ctid::text::point)[1])::bigint");
}

QString PostoRiga(const DbConnection &conn)
{
    // ctid is a place and not a number; where arithmetic or an integer is needed, NumeroRiga
    // serves.
    return conn.isServer() ? QStringLiteral("ctid") : QStringLiteral("rowid");
}

QString Nome(const DbConnection &conn, const QString &nome)
{
    // The server matches quoted names by exact case, so the name is first turned into the server's
    // form; quotes are doubled afterwards to cover the converted name.
    QString n = conn.isServer() ? DbServer::nomeServer(nome) : nome;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

QString ColonneTabella(const DbConnection &conn)
{
    if (!conn.isServer())
        return QStringLiteral("SELECT name, type, \"notnull\" FROM pragma_table_info(?) ORDER BY cid");
    // Gives the same three columns in the same order as the file's query. to_regclass is null for
    // an unknown table, which yields no rows instead of an error; the attnum and attisdropped
    // tests leave out system columns and the entries of dropped ones.
    return QStringLiteral("SELECT upper(a.attname) AS name, format_type(a.atttypid, a.atttypmod) AS type, "
                          "CASE WHEN a.attnotnull THEN 1 ELSE 0 END AS notnull FROM pg_attribute a "
                          "WHERE a.attrelid = to_regclass(lower(?)) AND a.attnum > 0 AND NOT a.attisdropped "
                          "ORDER BY a.attnum");
}

QString ColonneIndicizzate(const DbConnection &conn)
{
    if (!conn.isServer())
        return QStringLiteral("SELECT DISTINCT ii.name FROM pragma_index_list(?) AS il JOIN pragma_index_info(il.name) AS ii");
    // An expression in an index has 0 in indkey and so matches no column.
    return QStringLiteral("SELECT DISTINCT upper(a.attname) FROM pg_index i JOIN pg_attribute a "
                          "ON a.attrelid = i.indrelid AND a.attnum = ANY(i.indkey) "
                          "WHERE i.indrelid = to_regclass(lower(?))");
}

QString ChiaveUnica(const DbConnection &conn)
{
    // Only a whole, single-column unique index counts: one on (A, B) still lets A repeat, and a
    // partial one leaves some rows unchecked. Both queries take the table first, then the column.
    if (!conn.isServer())
        return QStringLiteral("SELECT 1 FROM pragma_index_list(?1) AS il WHERE il.\"unique\" AND NOT il.partial "
                              "AND (SELECT count(*) FROM pragma_index_info(il.name)) = 1 "
                              "AND (SELECT name FROM pragma_index_info(il.name)) = ?2 COLLATE NOCASE");
    return QStringLiteral("SELECT 1 FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid "
                          "AND a.attnum = i.indkey[0] WHERE i.indrelid = to_regclass(lower(?)) AND i.indisunique "
                          "AND i.indnkeyatts = 1 AND i.indpred IS NULL AND a.attname = lower(?)");
}

QString TipoDichiarato(const DbConnection &conn, const QString &tabella, const QString &colonna,
                       const QString &dichiarato)
{
    if (!conn.isServer())
        return dichiarato;
    // The file declares the type's words alone: the collation, the null
    // rule, the default and the key are the column's constraints.
    auto soloTipo = [](JetType tipo, int dimensione) {
        QString t = DbTypes::columnSql(tipo, dimensione);
        // Each word found cuts the text again, so whatever their order only what precedes the
        // earliest one remains.
        for (const char *vincolo : {" COLLATE ", " NOT NULL", " DEFAULT ", " PRIMARY KEY"}) {
            const qsizetype i = t.indexOf(QLatin1String(vincolo));
            if (i >= 0)
                t.truncate(i);
        }
        return t;
    };
    // The server's type decides only for columns the schema does not know.
    if (const Schema::Colonna *c = Schema::colonna(tabella, colonna))
        return soloTipo(c->tipo, c->tipo == JetType::Text ? c->dimensione : 0);
    const QString d = dichiarato.trimmed().toLower();
    if (d.isEmpty())
        return QString();
    if (d == QLatin1String("bigint") || d == QLatin1String("integer") || d == QLatin1String("smallint"))
        return soloTipo(JetType::Long, 0);
    // numeric is matched by its beginning because the server may add precision, as in
    // numeric(19,4).
    if (d == QLatin1String("double precision") || d == QLatin1String("real") || d.startsWith(QLatin1String("numeric")))
        return soloTipo(JetType::Double, 0);
    if (d == QLatin1String("bytea"))
        return soloTipo(JetType::Binary, 0);
    // Every other server type, dates and booleans included, is declared as a memo.
    return soloTipo(JetType::Memo, 0);
}

} // namespace Dialetto
