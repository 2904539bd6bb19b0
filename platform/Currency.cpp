// Exact money arithmetic and its rounding rules.
#include "platform/Currency.h"

#include <cmath>
#include <iterator>

namespace {

int64_t pow10(int n)
{
    int64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// Divides rounding half away from zero.
int64_t divRoundAway(int64_t v, int64_t d)
{
    int64_t q = v / d, r = v % d;
    // A half counts as up in size: 12350 / 100 gives 123 remainder 50, hence 124, and -12350 gives
    // -124. The sign comes from v because q may be 0, as for -50 / 100, which gives -1.
    if (2 * (r < 0 ? -r : r) >= d)
        q += (v < 0) ? -1 : 1;
    return q;
}

// Only an exact half looks at the quotient: 12250 / 100 stays at 122, already even, while 12350 /
// 100 goes from 123 to 124.
int64_t divRoundEven(int64_t v, int64_t d)
{
    int64_t q = v / d, r = v % d;
    int64_t twice = 2 * (r < 0 ? -r : r);
    if (twice > d || (twice == d && (q % 2) != 0))
        q += (v < 0) ? -1 : 1;
    return q;
}

} // namespace

Currency Currency::fromDouble(double v)
{
    long double scaled = static_cast<long double>(v) * kScale;
    return fromRaw(static_cast<int64_t>(std::llround(scaled)));
}

Currency Currency::times(double factor) const
{
    // The raw value already carries the scale, so the product needs no rescaling: raw 12345 times
    // 0.5 is 6172.5, stored as 6173.
    long double p = static_cast<long double>(m_raw) * static_cast<long double>(factor);
    return fromRaw(static_cast<int64_t>(std::llroundl(p)));
}

Currency Currency::rounded(int decimals) const
{
    if (decimals >= 4)
        return *this;
    if (decimals < 0)
        decimals = 0;
    // For 2 decimals the unit is 100, so raw 12350 (1.2350) becomes 12400 (1.24).
    int64_t unit = pow10(4 - decimals);
    return fromRaw(divRoundAway(m_raw, unit) * unit);
}

Currency Currency::roundedEven(int decimals) const
{
    if (decimals >= 4)
        return *this;
    if (decimals < 0)
        decimals = 0;
    int64_t unit = pow10(4 - decimals);
    return fromRaw(divRoundEven(m_raw, unit) * unit);
}

// Writes `out` only on success; a refused text leaves the caller's value as it was.
bool Currency::parse(const QString &textIn, Currency &out)
{
    QString text = textIn.trimmed();
    if (text.isEmpty())
        return false;
    bool negative = false;
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) {
        negative = text.startsWith(QLatin1Char('-'));
        text = text.mid(1).trimmed();
    }
    QString intPart, fracPart;
    // With a comma, dots are grouping: "1.234,56" is 1234.56. Without one, a single dot is the
    // decimal point, so "1.234" is 1.234, but "1.234.567" is a whole number.
    int comma = text.lastIndexOf(QLatin1Char(','));
    if (comma >= 0) {
        intPart = text.left(comma);
        fracPart = text.mid(comma + 1);
        intPart.remove(QLatin1Char('.'));
    } else if (text.count(QLatin1Char('.')) == 1) {
        int dot = text.indexOf(QLatin1Char('.'));
        intPart = text.left(dot);
        fracPart = text.mid(dot + 1);
    } else {
        intPart = text;
        intPart.remove(QLatin1Char('.'));
    }
    if (intPart.isEmpty() && fracPart.isEmpty())
        return false;
    int64_t units = 0;
    for (QChar ch : intPart) {
        if (!ch.isDigit())
            return false;
        units = units * 10 + ch.digitValue();
        // Keeps units times the scale, at most 9 * 10^18, within 64 bits, and is tested at each
        // digit before the next multiplication.
        if (units > 900000000000000LL)
            return false;
    }
    int64_t frac = 0;
    int digits = 0;
    bool roundUp = false;
    for (QChar ch : fracPart) {
        if (!ch.isDigit())
            return false;
        if (digits < 4) {
            frac = frac * 10 + ch.digitValue();
            ++digits;
        } else if (digits == 4) {
            // The fifth decimal alone decides the rounding; later ones are only checked to be
            // digits.
            roundUp = ch.digitValue() >= 5;
            ++digits;
        }
    }
    while (digits < 4) {
        frac *= 10;
        ++digits;
    }
    // The added 1 may carry into the units: "0,99995" gives 9999 + 1, which is 1.0000.
    int64_t raw = units * kScale + frac + (roundUp ? 1 : 0);
    out = fromRaw(negative ? -raw : raw);
    return true;
}

QString Currency::format(int decimals, bool grouping) const
{
    if (decimals < 0)
        decimals = 0;
    if (decimals > 4)
        decimals = 4;
    const Currency r = rounded(decimals);
    // Negating as unsigned stays defined even for the lowest 64-bit value.
    const uint64_t v = r.m_raw < 0 ? 0 - uint64_t(r.m_raw) : uint64_t(r.m_raw);
    uint64_t units = v / uint64_t(kScale);
    uint64_t frac = (v % uint64_t(kScale)) / uint64_t(pow10(4 - decimals));
    // Written from the last digit back into a buffer, so that the one
    // string is made at the end: receipts and grids format many amounts.
    char16_t buf[40];
    int i = int(std::size(buf));
    for (int d = 0; d < decimals; ++d) {
        buf[--i] = char16_t(u'0' + frac % 10);
        frac /= 10;
    }
    if (decimals > 0)
        buf[--i] = u',';
    int cifre = 0;
    // Runs at least once so that zero units still print a 0. The dot is written before every
    // fourth, seventh and later digit from the right.
    do {
        if (grouping && cifre > 0 && cifre % 3 == 0)
            buf[--i] = u'.';
        buf[--i] = char16_t(u'0' + units % 10);
        units /= 10;
        ++cifre;
    } while (units > 0);
    // Tests the rounded value, so -0.0040 at 2 decimals prints "0,00" without a minus.
    if (r.m_raw < 0)
        buf[--i] = u'-';
    return QString(reinterpret_cast<const QChar *>(buf + i), qsizetype(std::size(buf)) - i);
}

QString Currency::formatPlain(int decimals) const
{
    // Grouping must be off, so that the decimal comma is the only separator to replace.
    QString s = format(decimals, false);
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    return s;
}
