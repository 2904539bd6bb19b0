// Number and date patterns of the grid, worked on decimal digit strings so
// that "2,675" rounds to "2,68" as shop staff read it, whatever the binary
// double underneath. Currency values are formatted from their exact digits.
#include "platform/iGridFormat.h"

#include "platform/Currency.h"

#include <QLocale>
#include <QMetaType>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace iGridFormat {
namespace {

// The locale is built on the first call and then shared; number parsing and the day and month
// names read from it.
const QLocale &italian()
{
    static const QLocale l(QLocale::Italian, QLocale::Italy);
    return l;
}

// A number as decimal digits: intPart without leading zeros ("" for zero),
// frac without trailing zeros.
struct Dec
{
    // A set sign goes with a nonzero value: normalise clears it on zero, so code reading neg need
    // not test for zero as well.
    bool neg = false;
    QString intPart;
    QString frac;
    bool isZero() const { return intPart.isEmpty() && frac.isEmpty(); }
};

// Code that builds or changes a Dec ends here, because isZero and the printing code count on the
// zeros being gone. "007" and "500" become "7" and "5"; a plain zero leaves both strings empty.
void normalise(Dec &d)
{
    int lead = 0;
    while (lead < d.intPart.size() && d.intPart.at(lead) == QLatin1Char('0'))
        ++lead;
    d.intPart.remove(0, lead);
    while (d.frac.endsWith(QLatin1Char('0')))
        d.frac.chop(1);
    // A small negative can round to nothing: -0.004 at two places becomes zero here and shows as
    // "0,00" instead of "-0,00".
    if (d.isZero())
        d.neg = false;
}

// The double is printed in exponent form and the point is put back by hand. 2.675 gives
// "2.67500000000000e+00", so the mantissa digits are "267500000000000", point is 1, and the parts
// end as "2" and "675".
Dec fromDouble(double x)
{
    Dec d;
    d.neg = x < 0;
    // Fifteen significant digits: what a double holds reliably, and what a
    // REAL read back from the database was meant to be.
    const QString s = QString::number(std::fabs(x), 'e', 14);
    const int e = s.indexOf(QLatin1Char('e'));
    QString mant = s.left(e);
    mant.remove(QLatin1Char('.'));
    // The exponent plus one is the number of mantissa digits standing before the decimal point;
    // zero or less means the number starts with zeros after it.
    const int point = s.mid(e + 1).toInt() + 1;
    // For 0.05 the exponent is -2 and point is -1, so one zero goes in front of the mantissa and
    // the fraction ends as "05".
    if (point <= 0) {
        d.frac = QString(-point, QLatin1Char('0')) + mant;
    } else if (point >= mant.size()) {
        // The number has more whole digits than the mantissa, so zeros fill the gap: 1e20 has
        // point 21 and gets six zeros after its fifteen digits.
        d.intPart = mant + QString(point - mant.size(), QLatin1Char('0'));
    } else {
        d.intPart = mant.left(point);
        d.frac = mant.mid(point);
    }
    normalise(d);
    return d;
}

Dec fromInteger(qint64 v)
{
    Dec d;
    d.neg = v < 0;
    // Negating in unsigned arithmetic keeps the lowest qint64 correct, since its magnitude does
    // not fit in a signed 64-bit value.
    const quint64 a = v < 0 ? quint64(0) - quint64(v) : quint64(v);
    d.intPart = QString::number(a);
    normalise(d);
    return d;
}

Dec fromCurrency(Currency c)
{
    Dec d;
    const int64_t raw = c.raw();
    d.neg = raw < 0;
    const quint64 a = raw < 0 ? quint64(0) - quint64(raw) : quint64(raw);
    d.intPart = QString::number(a / quint64(Currency::kScale));
    // The remainder needs its leading zeros: 50 must become "0050", which normalise shortens to
    // "005"; a bare "50" would read as a half. The width of four has to agree with kScale.
    d.frac = QStringLiteral("%1").arg(a % quint64(Currency::kScale), 4, 10, QLatin1Char('0'));
    normalise(d);
    return d;
}

// Currency is a registered custom type without a constant to switch on, so its meta type is
// compared instead.
bool isCurrency(const QVariant &v)
{
    return v.metaType() == QMetaType::fromType<Currency>();
}

// Format uses this to keep numbers away from date patterns. Booleans and text are left out,
// although toDec can turn both into digits.
bool isNumberType(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Double: case QMetaType::Float:
        return true;
    default:
        return isCurrency(v);
    }
}

// The Italian reading comes first and settles text that both locales accept: "1.234" is 1234
// because the dot groups thousands. "1.5" is not valid grouping, so it falls to the C locale and
// stays one and a half.
bool parseText(const QString &text, double &out)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    out = italian().toDouble(t, &ok);
    if (!ok)
        out = QLocale::c().toDouble(t, &ok);
    // The locales also accept words such as "inf" and "nan"; refusing them here keeps such text as
    // text.
    return ok && std::isfinite(out);
}

// The value as decimal digits; text only when it reads as a number.
bool toDec(const QVariant &v, Dec &d)
{
    // Currency is tested before the switch, where it would fall into the default case and be
    // refused.
    if (isCurrency(v)) {
        d = fromCurrency(v.value<Currency>());
        return true;
    }
    switch (v.typeId()) {
    case QMetaType::Double: case QMetaType::Float: {
        const double x = v.toDouble();
        // Infinity and NaN have no digits to lay out. The refusal travels through formatNumber to
        // Format, which then shows the plain form.
        if (!std::isfinite(x))
            return false;
        d = fromDouble(x);
        return true;
    }
    // Unsigned 64-bit values bypass fromInteger, because those above the signed maximum would come
    // out negative there.
    case QMetaType::ULongLong: case QMetaType::ULong: {
        Dec r;
        r.intPart = QString::number(v.toULongLong());
        normalise(r);
        d = r;
        return true;
    }
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long:
        d = fromInteger(v.toLongLong());
        return true;
    case QMetaType::Bool:
        // Yes/No as the database keeps it.
        d = fromInteger(v.toBool() ? -1 : 0);
        return true;
    case QMetaType::QString: {
        double x = 0;
        if (!parseText(v.toString(), x))
            return false;
        // Numeric text passes through a double, so it keeps at most fifteen significant digits.
        d = fromDouble(x);
        return true;
    }
    default:
        return false;
    }
}

// Adds one unit in the last place of a digit string; returns the carry.
bool incrementDigits(QString &digits)
{
    // Works from the right: a nine turns to zero and the carry moves on, any other digit absorbs
    // it and ends the loop. "199" becomes "200". Leaving the loop means all nines or an empty
    // string, and the caller must put a "1" in front.
    for (int i = digits.size() - 1; i >= 0; --i) {
        if (digits.at(i) == QLatin1Char('9')) {
            digits[i] = QLatin1Char('0');
        } else {
            digits[i] = QChar(digits.at(i).unicode() + 1);
            return false;
        }
    }
    return true;
}

// Half away from zero to `decimals` places.
void roundTo(Dec &d, int decimals)
{
    // A fraction that is short enough stays as it is, and past this test the digit at position
    // decimals is sure to exist.
    if (d.frac.size() <= decimals)
        return;
    // The first dropped digit decides alone. As the sign is held apart, raising the digits moves
    // negative values away from zero too.
    const bool up = d.frac.at(decimals) >= QLatin1Char('5');
    d.frac.truncate(decimals);
    if (up) {
        // Both parts are joined so that a carry can cross the decimal point. 9.995 at two places
        // gives "999", which turns to "000" with a carry, then "1000", split again into "10" and
        // "00". For 0.6 at no places the joined string is empty and the carry alone makes "1".
        QString all = d.intPart + d.frac;
        if (incrementDigits(all))
            all.prepend(QLatin1Char('1'));
        d.intPart = all.left(all.size() - decimals);
        d.frac = all.right(decimals);
    }
    normalise(d);
}

void timesHundred(Dec &d)
{
    QString f = d.frac;
    // A short fraction is padded first: 0.5 must hand over "50", not "5".
    while (f.size() < 2)
        f += QLatin1Char('0');
    d.intPart += f.left(2);
    d.frac = f.mid(2);
    normalise(d);
}

// Zero has no digits in either part, so the "0" before the comma is supplied here, as it is for
// values below one.
QString plainNumber(const Dec &d)
{
    QString s = d.neg ? QStringLiteral("-") : QString();
    s += d.intPart.isEmpty() ? QStringLiteral("0") : d.intPart;
    if (!d.frac.isEmpty())
        s += QLatin1Char(',') + d.frac;
    return s;
}

QString plainDouble(double x)
{
    // Without this test the text for infinity or NaN would reach fromDouble, which expects a
    // mantissa and an exponent.
    if (!std::isfinite(x))
        return QString::number(x);
    const double a = std::fabs(x);
    // From 1e15 upwards the fifteen digits no longer reach the units, and below 1e-10 the zeros
    // would crowd out the value, so both ends use exponent form. Zero is excluded by name, or it
    // would count as tiny.
    if (a != 0 && (a >= 1e15 || a < 1e-10)) {
        QString s = QString::number(x, 'E', 14);
        // Trim the mantissa's trailing zeros: "1,5E+20".
        const int e = s.indexOf(QLatin1Char('E'));
        QString mant = s.left(e), exp = s.mid(e);
        if (mant.contains(QLatin1Char('.'))) {
            while (mant.endsWith(QLatin1Char('0')))
                mant.chop(1);
            if (mant.endsWith(QLatin1Char('.')))
                mant.chop(1);
        }
        return mant.replace(QLatin1Char('.'), QLatin1Char(',')) + exp;
    }
    return plainNumber(fromDouble(x));
}

QString plainDate(const QDateTime &dt)
{
    QString s = dt.date().toString(QStringLiteral("dd/MM/yyyy"));
    // Midnight stands for "no time given", which is also what AsDateTime attaches to a pure date.
    if (dt.time().isValid() && dt.time() != QTime(0, 0))
        s += QLatin1Char(' ') + dt.time().toString(QStringLiteral("HH:mm:ss"));
    return s;
}

// This is both the display without a format and the fallback of Format when a pattern does not fit
// the value.
QString plainText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    if (isCurrency(v))
        return plainNumber(fromCurrency(v.value<Currency>()));
    switch (v.typeId()) {
    case QMetaType::Double: case QMetaType::Float:
        return plainDouble(v.toDouble());
    case QMetaType::Bool:
        // Without a pattern a boolean shows as a word; under a number pattern toDec turns it into
        // -1 or 0.
        return v.toBool() ? QStringLiteral("Vero") : QStringLiteral("Falso");
    case QMetaType::QDate: case QMetaType::QDateTime: {
        QDateTime dt;
        return AsDateTime(v, dt) ? plainDate(dt) : QString();
    }
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QString: {
        QDateTime dt;
        // Dates come out of the database as their stored text.
        static const QRegularExpression stored(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}( \\d{2}:\\d{2}:\\d{2})?$"));
        const QString t = v.toString();
        // The expression checks the shape and AsDateTime checks the calendar: "2024-02-30" matches
        // but is no date, so it stays as typed. Text already in day-first form fails the match and
        // is returned unchanged.
        if (stored.match(t).hasMatch() && AsDateTime(v, dt))
            return plainDate(dt);
        return t;
    }
    default:
        return v.toString();
    }
}

// --- number patterns ---------------------------------------------------------

struct NumPattern
{
    // What one section of a pattern asks for. "#,##0.00" gives minInt 1, grouping on, and minDec
    // and maxDec both 2. A section without placeholders is pure text, and its prefix and suffix
    // are then the whole output.
    QString prefix, suffix;
    int minInt = 0;
    bool grouping = false;
    bool hasPoint = false;
    int minDec = 0;
    int maxDec = 0;
    bool percent = false;
    bool placeholders = false;
};

// Splits a pattern at ";" outside quotes.
QStringList sections(const QString &format)
{
    QStringList out;
    QString cur;
    bool quoted = false;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        // The backslash is copied along with its character, as are the quotes, because parseNumber
        // interprets them later. Inside quotes a backslash is an ordinary character in both
        // functions.
        if (c == QLatin1Char('\\') && !quoted && i + 1 < format.size()) {
            cur += c;
            cur += format.at(++i);
            continue;
        }
        if (c == QLatin1Char(';') && !quoted) {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    // The last piece is added even when empty, so the list has at least one entry and formatNumber
    // may read the first without a test.
    out << cur;
    return out;
}

NumPattern parseNumber(const QString &sec)
{
    NumPattern p;
    // The phase moves forward only. Literals before the first placeholder are prefix; a literal
    // after it switches to Suffix for good, as the " kg" in "0.00 kg" does.
    enum Phase { Prefix, Int, Frac, Suffix } phase = Prefix;
    auto literal = [&](const QString &s) {
        if (phase == Prefix) {
            p.prefix += s;
        } else {
            p.suffix += s;
            phase = Suffix;
        }
    };
    for (int i = 0; i < sec.size(); ++i) {
        const QChar c = sec.at(i);
        if (c == QLatin1Char('"')) {
            const int end = sec.indexOf(QLatin1Char('"'), i + 1);
            // An unclosed quote takes the rest of the section as literal text.
            const int stop = end < 0 ? sec.size() : end;
            literal(sec.mid(i + 1, stop - i - 1));
            i = stop;
        } else if (c == QLatin1Char('\\') && i + 1 < sec.size()) {
            literal(QString(sec.at(++i)));
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            // Placeholders after trailing text are dropped, since the digits are laid out in one
            // block.
            if (phase == Suffix)
                continue;
            p.placeholders = true;
            if (phase == Prefix)
                phase = Int;
            if (phase == Int) {
                if (c == QLatin1Char('0'))
                    ++p.minInt;
            } else {
                // maxDec counts the places and minDec remembers the last one marked "0". "0.0##"
                // yields 3 and 1, so 2.5 shows as "2,5" and 2.3456 as "2,346".
                ++p.maxDec;
                if (c == QLatin1Char('0'))
                    p.minDec = p.maxDec;
            }
        } else if (c == QLatin1Char('.') && (phase == Prefix || phase == Int) && !p.hasPoint) {
            // A pattern may begin with the point: ".00" leaves minInt at 0, and one half shows as
            // ",50". A second point is taken as literal text.
            p.hasPoint = true;
            p.placeholders = true;
            phase = Frac;
        } else if (c == QLatin1Char(',') && phase == Int) {
            // Where the comma stands among the whole-number placeholders has no effect, as
            // grouping is by threes. Outside that phase it is a literal.
            p.grouping = true;
        } else if (c == QLatin1Char('%')) {
            // The sign is both printed and noted, and the note makes applyNumber multiply by a
            // hundred. A quoted or escaped percent sign takes another branch and is just text.
            p.percent = true;
            literal(QStringLiteral("%"));
        } else {
            literal(QString(c));
        }
    }
    return p;
}

QString grouped(const QString &digits)
{
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        // A dot goes in where the digits still to come are a multiple of three: "1234567" becomes
        // "1.234.567". The test on i keeps "123456" from starting with a dot.
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char('.');
        out += digits.at(i);
    }
    return out;
}

QString applyNumber(Dec d, const NumPattern &p, bool withSign)
{
    // Scaling must come before rounding. 0.12345 under "0.00%" becomes 12.345 and shows "12,35%";
    // rounded first it would end as "12,00%".
    if (p.percent)
        timesHundred(d);
    roundTo(d, p.maxDec);
    QString intPart = d.intPart;
    // Without a "0" before the point nothing is padded, so zero under "#" leaves no digits at all.
    while (intPart.size() < p.minInt)
        intPart.prepend(QLatin1Char('0'));
    QString frac = d.frac;
    while (frac.size() < p.minDec)
        frac += QLatin1Char('0');
    // Padding zeros are already in place and are grouped too: 5 under "0,000" shows as "0.005".
    QString s = p.grouping ? grouped(intPart) : intPart;
    if (!frac.isEmpty())
        s += QLatin1Char(',') + frac;
    else if (s.isEmpty() && !d.isZero())
        s = QStringLiteral("0");
    // The sign is read after rounding, so -0.001 under "0.00" has lost it. It is placed between
    // the prefix and the digits.
    if (withSign && d.neg)
        s.prepend(QLatin1Char('-'));
    return p.prefix + s + p.suffix;
}

// False means the value is no number or the first section has no placeholders; out is then
// untouched and Format uses the plain form.
bool formatNumber(const QVariant &value, const QString &format, QString &out)
{
    Dec d;
    if (!toDec(value, d))
        return false;
    const QStringList secs = sections(format);
    NumPattern pos = parseNumber(secs.at(0));
    if (!pos.placeholders)
        return false;
    // Which section shows the value decides on the number as it is, like the
    // pattern sections of the original platform: positive;negative;zero.
    if (d.isZero() && secs.size() >= 3 && !secs.at(2).isEmpty()) {
        // A zero section may be text alone, such as a dash, and is then printed without digits. If
        // it is missing or empty, zero goes through the first section.
        NumPattern z = parseNumber(secs.at(2));
        out = z.placeholders ? applyNumber(d, z, false) : z.prefix + z.suffix;
        return true;
    }
    if (d.neg && secs.size() >= 2 && !secs.at(1).isEmpty()) {
        // The section supplies its own mark for negatives, so no minus is added: -5 under
        // "0.00;(0.00)" shows as "(5,00)".
        NumPattern n = parseNumber(secs.at(1));
        d.neg = false;
        out = n.placeholders ? applyNumber(d, n, false) : n.prefix + n.suffix;
        return true;
    }
    out = applyNumber(d, pos, true);
    return true;
}

// --- date patterns -----------------------------------------------------------

bool isDateLetter(QChar c)
{
    switch (c.toLower().unicode()) {
    case 'd': case 'm': case 'y': case 'h': case 'n': case 's':
        return true;
    default:
        return false;
    }
}

QString applyDate(const QDateTime &dt, const QString &format)
{
    const QDate d = dt.date();
    const QTime t = dt.time().isValid() ? dt.time() : QTime(0, 0);
    QString out;
    // Separators leave this flag alone, so the "mm" in "hh:mm" still sees the hour; the next run
    // of letters of another kind clears it.
    bool lastWasHour = false;
    for (int i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('"')) {
            const int end = format.indexOf(QLatin1Char('"'), i + 1);
            const int stop = end < 0 ? format.size() : end;
            out += format.mid(i + 1, stop - i - 1);
            // The loop header does not advance i, so each branch must move it past what it
            // consumed.
            i = stop + 1;
            continue;
        }
        if (c == QLatin1Char('\\') && i + 1 < format.size()) {
            out += format.at(i + 1);
            i += 2;
            continue;
        }
        if (!isDateLetter(c)) {
            out += c;
            ++i;
            continue;
        }
        const QChar lc = c.toLower();
        // A run of one letter in either case is one part, and its length picks the form.
        int n = 1;
        while (i + n < format.size() && format.at(i + n).toLower() == lc)
            ++n;
        // "m" right after an hour, or right before seconds, is minutes.
        bool minutes = lc == QLatin1Char('n');
        // In "dd/mm/yyyy hh:mm" the first "mm" is followed by a year and is the month, while the
        // second follows the hour and is minutes. Three or more letters ask for a month name and
        // are exempt.
        if (lc == QLatin1Char('m') && n <= 2) {
            int j = i + n;
            while (j < format.size() && !isDateLetter(format.at(j)))
                ++j;
            if (lastWasHour || (j < format.size() && format.at(j).toLower() == QLatin1Char('s')))
                minutes = true;
        }
        auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
        if (minutes) {
            out += n >= 2 ? two(t.minute()) : QString::number(t.minute());
        } else if (lc == QLatin1Char('d')) {
            if (n == 1) out += QString::number(d.day());
            else if (n == 2) out += two(d.day());
            else if (n == 3) out += italian().dayName(d.dayOfWeek(), QLocale::ShortFormat);
            else out += italian().dayName(d.dayOfWeek(), QLocale::LongFormat);
        } else if (lc == QLatin1Char('m')) {
            if (n == 1) out += QString::number(d.month());
            else if (n == 2) out += two(d.month());
            else if (n == 3) out += italian().monthName(d.month(), QLocale::ShortFormat);
            else out += italian().monthName(d.month(), QLocale::LongFormat);
        } else if (lc == QLatin1Char('y')) {
            // One or two letters give the last two digits of the year, so 2005 shows as "05".
            if (n <= 2) out += two(d.year() % 100);
            else out += QString::number(d.year());
        } else if (lc == QLatin1Char('h')) {
            out += n >= 2 ? two(t.hour()) : QString::number(t.hour());
        } else if (lc == QLatin1Char('s')) {
            out += n >= 2 ? two(t.second()) : QString::number(t.second());
        }
        lastWasHour = lc == QLatin1Char('h');
        i += n;
    }
    return out;
}

// The named formats of the original platform that a window may still pass.
QString namedFormat(const QString &format)
{
    // Names match whatever their case or outer spaces. Expanding twice does no harm, as none of
    // the resulting patterns is itself a name; IsDateFormat relies on this when Format passes it
    // an expanded pattern.
    const QString f = format.trimmed().toLower();
    if (f == QLatin1String("general number")) return QStringLiteral("0.##############");
    if (f == QLatin1String("fixed")) return QStringLiteral("0.00");
    if (f == QLatin1String("standard")) return QStringLiteral("#,##0.00");
    if (f == QLatin1String("percent")) return QStringLiteral("0.00%");
    if (f == QLatin1String("short date")) return QStringLiteral("dd/mm/yyyy");
    if (f == QLatin1String("short time")) return QStringLiteral("hh:nn");
    if (f == QLatin1String("long time")) return QStringLiteral("hh:nn:ss");
    return format;
}

} // namespace

// Check the result before using out: a date variant that is invalid is still assigned to it, while
// rejected text leaves it alone.
bool AsDateTime(const QVariant &value, QDateTime &out)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        out = QDateTime(value.toDate(), QTime(0, 0));
        return out.isValid();
    case QMetaType::QDateTime:
        out = value.toDateTime();
        return out.isValid();
    case QMetaType::QString: {
        static const QRegularExpression form(QStringLiteral(
            "^(?:(\\d{4})-(\\d{2})-(\\d{2})|(\\d{1,2})/(\\d{1,2})/(\\d{4}))(?:[ T](\\d{1,2})[:.](\\d{2})(?:[:.](\\d{2}))?)?$"));
        const QRegularExpressionMatch m = form.match(value.toString().trimmed());
        if (!m.hasMatch())
            return false;
        QDate d;
        // One alternative matched and the other's groups are empty, so group 1 tells year-first
        // from day-first text.
        if (!m.captured(1).isEmpty())
            d = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        else
            d = QDate(m.captured(6).toInt(), m.captured(5).toInt(), m.captured(4).toInt());
        QTime t(0, 0);
        // Missing seconds are captured as an empty string, which toInt turns into 0.
        if (!m.captured(7).isEmpty())
            t = QTime(m.captured(7).toInt(), m.captured(8).toInt(), m.captured(9).toInt());
        // The expression limits only the number of digits, so "31/02/2024" or an hour of 25 is
        // turned away here.
        if (!d.isValid() || !t.isValid())
            return false;
        out = QDateTime(d, t);
        return true;
    }
    default:
        return false;
    }
}

bool IsDateFormat(const QString &format)
{
    const QString f = namedFormat(format);
    bool letters = false;
    for (int i = 0; i < f.size(); ++i) {
        const QChar c = f.at(i);
        if (c == QLatin1Char('"')) {
            const int end = f.indexOf(QLatin1Char('"'), i + 1);
            // Quoted text is skipped, or the letters of a quoted word would make a pattern look
            // like a date.
            i = end < 0 ? f.size() : end;
            continue;
        }
        if (c == QLatin1Char('\\')) {
            ++i;
            continue;
        }
        // One digit placeholder outside quotes settles it as a number pattern, whatever letters
        // stand beside it: "0 m" is a number with a unit.
        if (c == QLatin1Char('0') || c == QLatin1Char('#'))
            return false;
        if (isDateLetter(c))
            letters = true;
    }
    return letters;
}

// Tried in order: null, no format, date pattern, number pattern, and the plain form when neither
// fits.
QString Format(const QVariant &value, const QString &format)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (format.isEmpty())
        return plainText(value);
    const QString f = namedFormat(format);
    if (IsDateFormat(f)) {
        QDateTime dt;
        // A plain number under a date pattern is not read as a day count; it keeps its number
        // form.
        if (!isNumberType(value) && AsDateTime(value, dt))
            return applyDate(dt, f);
        return plainText(value);
    }
    QString out;
    if (formatNumber(value, f, out))
        return out;
    return plainText(value);
}

} // namespace iGridFormat
