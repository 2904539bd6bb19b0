// The print selection as the user writes it and as it is kept.
#include "preview/RangeSelector.h"

#include <gtest/gtest.h>

using Pagora::clsRangeSelector;

TEST(RangeSelector, WrittenSelectionsAndTheirNormalForm)
{
    struct Caso { const char *written, *selection; };
    const Caso casi[] = {
        {"1,3-5,7-*", "1, 3-5, 7-*"}, {"5-3", "3-5"},       {"3 TO 7", "3-7"},   {"3 to 7", "3-7"},
        {"7-7", "7"},                 {"2-*", "2-*"},       {"1-*", "Tutte"},    {"*-4", "1-4"},
        {"*", "Tutte"},               {"tutte", "Tutte"},   {"3,1,2", "1-3"},    {"1-4, 3-8", "1-8"},
        {"1-3, 4-6", "1-6"},          {"1-3, 5-6", "1-3, 5-6"}, {"1,,3", "1, 3"}, {"5-abc", "0-5"},
        {"2 - 4,   9", "2-4, 9"},     {"3abc", "3"},        {"2.5", "2"},        {"3.5", "4"},
        {"1 0", "10"},                {"8-*, 2-3, 4", "2-4, 8-*"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.written);
        clsRangeSelector r;
        QString s = QString::fromUtf8(c.written);
        r.setSelectionString(s);
        EXPECT_EQ(r.SelectionString(), QString::fromUtf8(c.selection));
    }
}

TEST(RangeSelector, WhichPagesAreSelected)
{
    clsRangeSelector r;
    EXPECT_TRUE(r.ElementInRange(1000));
    EXPECT_EQ(r.RangeMin(), 1);

    QString s = QStringLiteral("  3-4 ");
    r.setSelectionString(s);
    EXPECT_EQ(s, QStringLiteral("3-4"));   // the caller's text comes back trimmed
    EXPECT_EQ(r.RangeMin(), 3);
    EXPECT_FALSE(r.ElementInRange(2));
    EXPECT_TRUE(r.ElementInRange(3));
    EXPECT_TRUE(r.ElementInRange(4));
    EXPECT_FALSE(r.ElementInRange(5));

    s = QStringLiteral("1,3-5,7-*");
    r.setSelectionString(s);
    EXPECT_FALSE(r.ElementInRange(6));
    EXPECT_TRUE(r.ElementInRange(1000));

    // An empty text, or blanks only, leaves the selection as it was.
    s = QStringLiteral("   ");
    r.setSelectionString(s);
    EXPECT_EQ(r.SelectionString(), QStringLiteral("1, 3-5, 7-*"));

    // abc-5 drops its item: with nothing valid left no page is selected.
    s = QStringLiteral("abc-5");
    r.setSelectionString(s);
    EXPECT_FALSE(r.ElementInRange(1));
    EXPECT_FALSE(r.ElementInRange(5));
    EXPECT_TRUE(r.items().isEmpty());
}
