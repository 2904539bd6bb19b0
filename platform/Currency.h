// Exact money: the Currency type of the original platform, a 64-bit count of
// ten-thousandths. Nothing here goes through binary floating point.
#pragma once

#include <QMetaType>
#include <QString>
#include <cstdint>

class Currency
{
public:
    static constexpr int64_t kScale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromRaw(int64_t tenThousandths) { Currency c; c.m_raw = tenThousandths; return c; }
    static constexpr Currency fromUnits(int64_t units) { return fromRaw(units * kScale); }
    // Rounds half away from zero to four decimals: a REAL read from the
    // database is always close to a four-decimal value, so this recovers it.
    static Currency fromDouble(double v);
    // Parses "1234,56", "1.234,56", "-0,5", "12.5" (a single dot with no comma is
    // taken as the decimal mark). Returns false on anything that is not a number.
    static bool parse(const QString &text, Currency &out);

    constexpr int64_t raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / double(kScale); }

    // Half away from zero to the given number of decimals (0..4).
    Currency rounded(int decimals) const;
    // Half to even to the given number of decimals (0..4).
    Currency roundedEven(int decimals) const;

    // Italian form: decimal comma, optional "." grouping, exactly `decimals` digits.
    QString format(int decimals = 2, bool grouping = false) const;
    // Plain form for files and protocols: decimal point, no grouping.
    QString formatPlain(int decimals = 2) const;

    // Amount times a quantity or rate given as a double (quantities and rates
    // are single-precision numbers in the shop's data): computed in long
    // double and rounded half away from zero to four decimals.
    Currency times(double factor) const;
    // Percentage of this amount, e.g. VAT at 22 %: rounded to four decimals.
    Currency percent(double rate) const { return times(rate / 100.0); }

    constexpr Currency operator+(Currency o) const { return fromRaw(m_raw + o.m_raw); }
    constexpr Currency operator-(Currency o) const { return fromRaw(m_raw - o.m_raw); }
    constexpr Currency operator-() const { return fromRaw(-m_raw); }
    Currency &operator+=(Currency o) { m_raw += o.m_raw; return *this; }
    Currency &operator-=(Currency o) { m_raw -= o.m_raw; return *this; }
    constexpr bool operator==(Currency o) const { return m_raw == o.m_raw; }
    constexpr bool operator!=(Currency o) const { return m_raw != o.m_raw; }
    constexpr bool operator<(Currency o) const { return m_raw < o.m_raw; }
    constexpr bool operator<=(Currency o) const { return m_raw <= o.m_raw; }
    constexpr bool operator>(Currency o) const { return m_raw > o.m_raw; }
    constexpr bool operator>=(Currency o) const { return m_raw >= o.m_raw; }
    constexpr bool isZero() const { return m_raw == 0; }

private:
    int64_t m_raw = 0;
};

// Money travels inside QVariant only between the database and the grids.
Q_DECLARE_METATYPE(Currency)
