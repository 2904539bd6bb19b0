// The @-macro translator of queries that run on several kinds of database.
#include "data/SqlTranslator.h"

#include "data/modGlobal.h"
#include "platform/AppError.h"
#include "platform/Database.h"
#include "platform/MsgBox.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDatabase>

namespace {

// Handed to ShowError along with the type-mismatch error when the date inside a macro cannot be
// read.
const QString kPlaceParseSql = QStringLiteral(" in Quindaro.SQLParser.ParseSQL");
// Day 0 of the day numbers the file engine stores dates as.
const QDate kGiornoZero(1899, 12, 30);

// run() scans from "@" to the first of these seven characters, so "@DATE(" and "@TRUE)" both yield
// the bare name. Every other character counts as part of the name.
bool isNameEnd(QChar c)
{
    switch (c.unicode()) {
    case ' ': case ')': case '(': case '>': case '<': case '=': case ',':
        return true;
    default:
        return false;
    }
}

// comparison() collects these one at a time, which is how "<=", ">=" and "<>" come about without a
// list of operators.
bool isOperatorChar(QChar c)
{
    return c == QLatin1Char('=') || c == QLatin1Char('<') || c == QLatin1Char('>');
}

// The count of digits typed decides, not the value: "24" becomes 2024, while "0024" has four
// digits and stays the year 24.
int anno(int written, int digits)
{
    if (digits > 2)
        return written;
    // Two-digit years: 00-29 this century, 30-99 the last one.
    return written < 30 ? 2000 + written : 1900 + written;
}

// A date as typed in Italy: day/month/year (or year-month-day), "/" "-" or
// "." between, with an optional time h:m[:s]; a time alone is on day 0.
bool leggiData(const QString &text, QDateTime &out)
{
    // The year takes four digits or two, so three are refused. This pattern is tried before the
    // time pattern and accepts points: "10.11.12" is 10 November 2012, while "10:11:12" can only
    // be a time.
    static const QRegularExpression dmy(QStringLiteral(
        "^(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{4}|\\d{2})(?: +(\\d{1,2})[:.](\\d{1,2})(?:[:.](\\d{1,2}))?)?$"));
    static const QRegularExpression ymd(QStringLiteral(
        "^(\\d{4})[/.-](\\d{1,2})[/.-](\\d{1,2})(?: +(\\d{1,2})[:.](\\d{1,2})(?:[:.](\\d{1,2}))?)?$"));
    static const QRegularExpression hms(QStringLiteral("^(\\d{1,2})[:.](\\d{1,2})(?:[:.](\\d{1,2}))?$"));
    const QString s = TrimBlanks(text);
    QDate date;
    QTime time(0, 0);
    // Reads hour, minute and optional second from three groups in a row, starting at `first`. An
    // absent time leaves midnight and counts as success; one that matches the pattern but does not
    // exist, such as 25:00, makes the whole text unreadable.
    auto readTime = [&](const QRegularExpressionMatch &m, int first) {
        if (m.captured(first).isEmpty())
            return true;
        time = QTime(m.captured(first).toInt(), m.captured(first + 1).toInt(),
                     m.captured(first + 2).isEmpty() ? 0 : m.captured(first + 2).toInt());
        return time.isValid();
    };
    QRegularExpressionMatch m = dmy.match(s);
    if (m.hasMatch()) {
        date = QDate(anno(m.captured(3).toInt(), int(m.captured(3).size())), m.captured(2).toInt(), m.captured(1).toInt());
        if (!readTime(m, 4))
            return false;
    } else if ((m = ymd.match(s)).hasMatch()) {
        date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (!readTime(m, 4))
            return false;
    } else if ((m = hms.match(s)).hasMatch()) {
        // "08:30" alone becomes 30/12/1899 08:30, whose day number is just the fraction 0.354...
        date = kGiornoZero;
        if (!readTime(m, 1))
            return false;
    }
    // Catches two cases at once: a text that fitted no pattern, and one that fitted but names no
    // real day, such as 31/02/2024. `out` is left untouched on every failure.
    if (!date.isValid())
        return false;
    out = QDateTime(date, time);
    return true;
}

// The date as a day number, the time the fraction after the point (before
// day 0 the whole part goes negative while the time still counts forward).
double numeroGiorno(const QDateTime &d)
{
    // 01/01/1900 12:00 gives 2.5. Before day 0 the fraction is subtracted: 29/12/1899 06:00 is -1
    // and a quarter day, written -1.25 and not -0.75.
    const qint64 days = kGiornoZero.daysTo(d.date());
    const double frac = d.time().msecsSinceStartOfDay() / 86400000.0;
    return days >= 0 ? double(days) + frac : double(days) - frac;
}

// The time is ignored: every hour of 01/01/1900 gives 2.
qint64 giornoIntero(const QDateTime &d) { return kGiornoZero.daysTo(d.date()); }

// Gives text such as '20240305 08:30:00'. The day is written without separators because SQL Server
// reads that form alike under every language and date-order setting.
QString testoSqlServer(const QDateTime &d)
{
    return QLatin1Char('\'') + d.toString(QStringLiteral("yyyyMMdd HH")) + QLatin1Char(':')
        + d.toString(QStringLiteral("mm")) + QLatin1Char(':') + d.toString(QStringLiteral("ss")) + QLatin1Char('\'');
}

// Must match the stored form character for character, since the engine compares it with the column
// as plain text.
QString testoSqlite(const QDateTime &d)
{
    return QLatin1Char('\'') + d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char('\'');
}

// A text that is the beginning of a longer one sorts before it, so '2024-03-05' lies below
// '2024-03-05 00:00:00' and works as a lower bound that includes midnight.
QString giornoSqlite(const QDate &d)
{
    return QLatin1Char('\'') + d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
}

// Dates are stored as fixed-width text, so comparing whole days becomes a
// range on the stored text: unlike a function of the column, a range lets
// the engine use the column's index.
QString giornoInteroSqlite(const QString &field, const QString &op, const QDate &day)
{
    // For 05/03/2024 the bounds are '2024-03-05' and '2024-03-06'. A row of that day at 14:00
    // sorts after the first bound, so "<=" and ">" must use the second one, while "<" and ">=" use
    // the first.
    const QString from = giornoSqlite(day);
    const QString to = giornoSqlite(day.addDays(1));
    if (op == QLatin1String("="))
        return QLatin1Char('(') + field + QStringLiteral(">=") + from + QStringLiteral(" AND ") + field
            + QLatin1Char('<') + to + QLatin1Char(')');
    // The brackets hold the two halves together: without them an AND beside the macro in the query
    // would bind to one half of the OR only.
    if (op == QLatin1String("<>"))
        return QLatin1Char('(') + field + QLatin1Char('<') + from + QStringLiteral(" OR ") + field
            + QStringLiteral(">=") + to + QLatin1Char(')');
    if (op == QLatin1String("<"))
        return field + QLatin1Char('<') + from;
    if (op == QLatin1String("<="))
        return field + QLatin1Char('<') + to;
    if (op == QLatin1String(">"))
        return field + QStringLiteral(">=") + to;
    if (op == QLatin1String(">="))
        return field + QStringLiteral(">=") + from;
    // Any other run of operators is passed on as written, as on the other engines.
    return QStringLiteral("date(") + field + QLatin1Char(')') + op + from;
}

// The day number as the engine's own number text: 15 significant digits,
// written the Italian way and then made SQL's, so the point is a point.
QString numeroJet(double v)
{
    return NumToSql(NullStr(QVariant(v)));
}

// The day number in the fixed form: a blank before a number that is not
// negative, "." as the point.
QString numeroJetFisso(double v)
{
    // The upper case matters only for the exponent letter, should the number need one. 45356.5
    // comes out as " 45356.5", the blank standing where a minus sign would be.
    QString s = QString::number(v, 'g', 15).toUpper();
    return v >= 0 ? QLatin1Char(' ') + s : s;
}

// Rewrites one query in place. run() walks it from left to right and finds each macro,
// comparison() or a plain search for the bracket cuts out the arguments, and replacement() writes
// the engine's own text, which run() puts in the macro's place. result() is to be used only after
// run() gave true, because a failure can leave earlier macros already rewritten.
class Translator
{
public:
    Translator(int kind, QString query) : m_kind(kind), m_query(std::move(query)) {}

    // False when a macro is malformed or its date unreadable; the user has been told.
    bool run();
    QString result() const { return m_query; }

private:
    // For the other kinds run() leaves the macros in the text but still checks their brackets and
    // comparisons, so a malformed macro fails there too. Their dates are not read.
    bool translates() const
    {
        return m_kind == int(TipoDb::Jet) || m_kind == int(TipoDb::SqlServer) || m_kind == int(TipoDb::SQLite)
            || m_kind == int(TipoDb::PostgreSql);
    }
    void syntaxError(const QString &text) { MsgBoxW(text, MsgBoxStyle::kOk, ProgramTitle()); }
    bool comparison(const QString &name, int argStart, int &macroEnd, QString &field, QString &op, QString &value);
    bool replacement(const QString &name, const QString &field, const QString &op, const QString &value,
                     QString &out);

    int m_kind;
    // Changes length with each replacement, so positions after a replaced macro do not stay valid.
    QString m_query;
};

// Splits the inside of a macro at its operator. "data >= 05/03/2024)" gives the field "DATA", the
// operator ">=" and the value " 05/03/2024", blank included, with macroEnd just past the bracket.
// `op` is appended to, so it must come in empty.
bool Translator::comparison(const QString &name, int argStart, int &macroEnd, QString &field, QString &op,
                            QString &value)
{
    const int n = int(m_query.size());
    int opStart = -1;
    int stop = -1;
    for (int i = argStart; i < n; ++i) {
        const QChar c = m_query[i];
        if (isOperatorChar(c)) {
            if (opStart < 0)
                opStart = i;
            op += c;
        } else if (c == QLatin1Char(')')) {
            // Reached by a missing value, as in "@DATE(F=)", and also by a bracket closed within
            // the field, so the field must be a plain name and not a function call.
            syntaxError(QStringLiteral("Errore: trovata la fine simbolo ')' prima dell'espressione di comparazione nella query: ")
                        + m_query);
            return false;
        } else if (opStart >= 0) {
            // The first character after the operator ends it, even a blank: "> =" gives the
            // operator ">" and leaves "=" in the value, which leggiData() then refuses.
            stop = i;
            break;
        }
    }
    // Either no operator was found, or the query ended right after it.
    if (stop < 0) {
        syntaxError(QStringLiteral("Errore: non trovata l'espressione di comparazione nel simbolo ") + name
                    + QStringLiteral(" nella query: ") + m_query);
        return false;
    }
    const int close = int(m_query.indexOf(QLatin1Char(')'), stop));
    if (close < 0) {
        syntaxError(QStringLiteral("Errore: non trovata la chiusura ')' del simbolo ") + name
                    + QStringLiteral(" nella query: ") + m_query);
        return false;
    }
    field = TrimBlanks(m_query.mid(argStart, opStart - argStart)).toUpper();
    value = m_query.mid(stop, close - stop);
    macroEnd = close + 1;
    return true;
}

// Fails only on an unreadable date. run() calls it only for the kinds translates() accepts, so
// each final else stands for SQLite, together with PostgreSQL where that has no branch of its own.
// `field` and `op` are empty except for @DATE and @DATEINT.
bool Translator::replacement(const QString &name, const QString &field, const QString &op, const QString &value,
                             QString &out)
{
    const bool jet = m_kind == int(TipoDb::Jet);
    const bool server = m_kind == int(TipoDb::SqlServer);
    // PostgreSQL holds the same stored forms as the file: its dates are the
    // same text, so only the functions differ.
    const bool postgres = m_kind == int(TipoDb::PostgreSql);
    // These three carry a typed date that must be parsed. The others carry an SQL expression,
    // which goes into the result as written.
    const bool needsDate = name == QLatin1String("@DATE") || name == QLatin1String("@DATEINT")
        || name == QLatin1String("@DATEVAL");
    QDateTime d;
    if (needsDate && !leggiData(value, d)) {
        ShowError(Errori::kTipoNonCorrispondente, TestoErrore(Errori::kTipoNonCorrispondente), kPlaceParseSql);
        return false;
    }
    if (name == QLatin1String("@DATE")) {
        if (jet)
            out = field + op + numeroJet(numeroGiorno(d));
        else if (server)
            out = field + op + testoSqlServer(d);
        else
            out = field + op + testoSqlite(d);
    } else if (name == QLatin1String("@DATEINT")) {
        // Whole days are compared, whatever time the column holds. On SQL Server, style 11 turns
        // the column into yy/mm/dd text, so the date has to be written alike: 05/03/2024 becomes
        // '24/03/05'.
        if (jet)
            out = QStringLiteral("int(") + field + QLatin1Char(')') + op + QString::number(giornoIntero(d));
        else if (server)
            out = QStringLiteral("CONVERT(VarChar,") + field + QStringLiteral(",11)") + op + QLatin1Char('\'')
                + d.toString(QStringLiteral("yy/MM/dd")) + QLatin1Char('\'');
        else
            out = giornoInteroSqlite(field, op, d.date());
    } else if (name == QLatin1String("@DATEVAL")) {
        if (jet)
            out = numeroJetFisso(numeroGiorno(d));
        else if (server)
            out = testoSqlServer(d);
        else
            out = testoSqlite(d);
    } else if (name == QLatin1String("@INTDATE")) {
        // Keeps the day and sets the time to midnight. With text dates '2024-03-05 14:20:00'
        // becomes '2024-03-05 00:00:00': PostgreSQL cuts the first ten characters and appends the
        // time, which gives the same form as SQLite's datetime().
        if (jet)
            out = QStringLiteral("INT(") + value + QLatin1Char(')');
        else if (server)
            out = QStringLiteral("CONVERT(datetime,CONVERT(varchar,") + value + QStringLiteral(",1))");
        else if (postgres)
            out = QStringLiteral("(substr(") + value + QStringLiteral(", 1, 10) || ' 00:00:00')");
        else
            out = QStringLiteral("datetime(") + value + QStringLiteral(",'start of day')");
    } else if (name == QLatin1String("@ISNULL")) {
        if (jet)
            out = QStringLiteral("Isnull(") + value + QLatin1Char(')');
        else if (server)
            out = value + QStringLiteral(" IS NULL ");
        else
            out = QLatin1Char('(') + value + QStringLiteral(" IS NULL)");
    } else if (name == QLatin1String("@ASC")) {
        if (jet)
            out = QStringLiteral("ASC(") + value + QLatin1Char(')');
        else if (server || postgres)
            out = QStringLiteral("ASCII(") + value + QLatin1Char(')');
        else
            out = QStringLiteral("unicode(") + value + QLatin1Char(')');
    }
    return true;
}

bool Translator::run()
{
    int pos = 0;
    for (;;) {
        const int at = int(m_query.indexOf(QLatin1Char('@'), pos));
        if (at < 0)
            return true;
        // Read again on every turn, since the last replacement may have changed the length.
        const int n = int(m_query.size());
        int end = at + 1;
        while (end < n && !isNameEnd(m_query[end]))
            ++end;
        // Upper case makes the macro names case-blind: "@true" works like "@TRUE".
        const QString name = m_query.mid(at, end - at).toUpper();

        if (name == QLatin1String("@TRUE") || name == QLatin1String("@FALSE")) {
            // "F=@TRUE" becomes "F=1" on SQL Server, whose bit columns hold 1 for true, and "F=-1"
            // on the other translated kinds. False is 0 on all of them.
            if (translates()) {
                const bool truth = name == QLatin1String("@TRUE");
                const QString v = !truth ? QStringLiteral("0")
                                         : (m_kind == int(TipoDb::SqlServer) ? QStringLiteral("1") : QStringLiteral("-1"));
                m_query.replace(at, end - at, v);
            }
        } else if (name == QLatin1String("@DATE") || name == QLatin1String("@DATEINT")
                   || name == QLatin1String("@DATEVAL") || name == QLatin1String("@INTDATE")
                   || name == QLatin1String("@ISNULL") || name == QLatin1String("@ASC")) {
            int p = end;
            // Blanks may stand between the name and its bracket, as in "@DATE (".
            if (p < n && m_query[p] == QLatin1Char(' ')) {
                while (p < n && m_query[p] == QLatin1Char(' '))
                    ++p;
            }
            if (p >= n || m_query[p] != QLatin1Char('(')) {
                syntaxError(QStringLiteral("Errore di sintassi nella query. Il simbolo ") + name
                            + QStringLiteral(" non ha delimitatore di apertura '('"));
                return false;
            }
            const int argStart = p + 1;
            int macroEnd = 0;
            QString field, op, value;
            if (name == QLatin1String("@DATE") || name == QLatin1String("@DATEINT")) {
                if (!comparison(name, argStart, macroEnd, field, op, value))
                    return false;
            } else {
                // The argument ends at the first closing bracket, so it must not contain a
                // bracketed expression of its own.
                const int close = int(m_query.indexOf(QLatin1Char(')'), argStart));
                if (close < 0) {
                    syntaxError(QStringLiteral("Errore: non trovata la chiusura ')' del simbolo ") + name
                                + QStringLiteral(" nella query: ") + m_query);
                    return false;
                }
                value = m_query.mid(argStart, close - argStart);
                macroEnd = close + 1;
            }
            if (translates()) {
                QString out;
                if (!replacement(name, field, op, value, out))
                    return false;
                m_query.replace(at, macroEnd - at, out);
            }
        }
        // Anything else after "@" is no macro and stays. The replacements
        // hold no "@", so the search goes on right after this one.
        pos = at + 1;
    }
}

} // namespace

// The first marker word found wins. "Microsoft.Jet.OLEDB" is no SQL Server provider here, because
// the test asks for the whole word "SQLOLEDB". A name without a marker overwrites the kind found
// earlier.
int DetectDbType(AppContext &ctx, const QString &provider)
{
    const QString p = provider.toUpper();
    TipoDb kind = TipoDb::Altro;
    if (p.contains(QLatin1String("SQLOLEDB")))
        kind = TipoDb::SqlServer;
    else if (p.contains(QLatin1String("ORACLE")))
        kind = TipoDb::Oracle;
    else if (p.contains(QLatin1String("JET")))
        kind = TipoDb::Jet;
    else if (p.contains(QLatin1String("MYSQL")))
        kind = TipoDb::MySql;
    else if (p.contains(QLatin1String("SQLITE")))
        kind = TipoDb::SQLite;
    else if (p.contains(QLatin1String("QPSQL")) || p.contains(QLatin1String("POSTGRES")))
        kind = TipoDb::PostgreSql;
    // ParseSQL() takes the kind from here, so detection has to come before the first query is
    // translated.
    ctx.TipoDbSql = int(kind);
    return ctx.TipoDbSql;
}

// Qt's driver names QSQLITE and QPSQL contain the marker words, so the overload above does the
// matching.
int DetectDbType(AppContext &ctx, DbConnection &conn)
{
    return DetectDbType(ctx, conn.isOpen() ? conn.database().driverName() : QString());
}

// On failure the half-rewritten text is dropped, so a caller must test for an empty result before
// running the query.
QString ParseSQL(AppContext &ctx, QString query)
{
    Translator t(ctx.TipoDbSql, std::move(query));
    if (!t.run())
        return QString();
    return t.result();
}

QString NumToSql(const QString &text)
{
    QString s = text;
    // The points must go before the commas are turned, or the new decimal point would be removed
    // too: "1.234,50" becomes "1234,50" and then "1234.50". A number already in SQL form does not
    // survive this: "12.5" would become "125".
    s.remove(QLatin1Char('.'));
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    return s;
}
