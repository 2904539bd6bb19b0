// Exact money: parsing, rounding both ways, Italian formatting.
#include "platform/Currency.h"

#include <gtest/gtest.h>

// Checks Currency against tables of raw values, where one unit of money is 10000 raw. Amounts go
// in through fromRaw, parse or fromDouble and are compared as exact integers or as text, so no
// floating-point tolerance is needed. SCOPED_TRACE names the row that failed.
TEST(Currency, RoundingHalfAwayAndHalfEven)
{
    struct Caso { int64_t in; int decimals; int64_t away, even; };
    const Caso casi[] = {
        {23450, 2, 23500, 23400},    // 2,345 -> 2,35 / 2,34
        {-23450, 2, -23500, -23400},
        {23550, 2, 23600, 23600},
        {10049, 2, 10000, 10000},
        {5000, 0, 10000, 0},         // 0,5 -> 1 / 0
        {15000, 0, 20000, 20000},
        {12345, 4, 12345, 12345},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Currency::fromRaw(c.in).rounded(c.decimals).raw(), c.away);
        EXPECT_EQ(Currency::fromRaw(c.in).roundedEven(c.decimals).raw(), c.even);
    }
}

TEST(Currency, ParseAndFormat)
{
    // The comma is the decimal sign and dots before it group thousands. Without a comma, one dot
    // as in 12.5 is decimal, while the repeated dots of 1.234.567 group.
    struct Caso { const char *text; bool ok; int64_t raw; };
    const Caso casi[] = {
        {"1.000,50", true, 10005000}, {"1234,56", true, 12345600}, {"12.5", true, 125000},
        {"-0,5", true, -5000}, {"0,00005", true, 1}, {"1.234.567", true, 12345670000},
        {"", false, 0}, {"abc", false, 0}, {"1,2,3", false, 0},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.text);
        Currency v;
        EXPECT_EQ(Currency::parse(QString::fromUtf8(c.text), v), c.ok);
        if (c.ok)
            EXPECT_EQ(v.raw(), c.raw);
    }
    EXPECT_EQ(Currency::fromRaw(12345670000).format(2, true), QStringLiteral("1.234.567,00"));
    EXPECT_EQ(Currency::fromRaw(-5000).format(2), QStringLiteral("-0,50"));
    // Rounding, grouping and the sign, at each number of decimals.
    const struct {
        // At two decimals -40 rounds to zero and drops its sign, while -50 is a half and gives
        // -0,01. Decimals outside 0 to 4 are clamped. The largest int64_t must not overflow while
        // being rounded.
        int64_t raw;
        int decimali;
        bool gruppi;
        const char *testo;
    } forme[] = {
        {-40, 2, false, "0,00"},          {-50, 2, false, "-0,01"},       {12345, 4, false, "1,2345"},
        {12345, 0, false, "1"},           {15000, 0, false, "2"},         {-9999990000, 0, true, "-999.999"},
        {10000000000, 1, true, "1.000.000,0"}, {999, 7, false, "0,0999"}, {5, -1, true, "0"},
        {9223372036854775807, 2, true, "922.337.203.685.477,58"},
    };
    for (const auto &f : forme) {
        SCOPED_TRACE(f.testo);
        EXPECT_EQ(Currency::fromRaw(f.raw).format(f.decimali, f.gruppi), QString::fromLatin1(f.testo));
    }
    EXPECT_EQ(Currency::fromRaw(23450).formatPlain(2), QStringLiteral("2.35"));
    EXPECT_EQ(Currency::fromDouble(0.1 + 0.2).raw(), 3000) << "binary noise is rounded off";
    // 22 percent of 10,00 is 2,20, so 100000 gives 22000.
    EXPECT_EQ(Currency::fromRaw(100000).percent(22).raw(), 22000);
}
