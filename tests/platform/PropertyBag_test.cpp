// The store of saved control properties: defaults, order, left-out defaults.
#include "platform/PropertyBag.h"

#include <QFont>
#include <QPixmap>
#include <gtest/gtest.h>

// Checks a store of named values by writing to it and reading back. A read may carry a fallback,
// returned when the name is absent; without one the result is an invalid QVariant. A write may
// carry a default, and a value equal to it leaves the store instead of being kept. The static
// SameValue compares two values on its own, and the last test tables its answers.
TEST(PropertyBag, ReadsWithDefaultsAndKeepsWriteOrder)
{
    PropertyBag bag;
    bag.WriteProperty(QStringLiteral("BTYPE"), 3);
    bag.WriteProperty(QStringLiteral("TX"), QStringLiteral("OK"));
    bag.WriteProperty(QStringLiteral("btype"), 5);   // same key, whatever the case: keeps its place
    EXPECT_EQ(bag.Keys(), (QStringList{QStringLiteral("BTYPE"), QStringLiteral("TX")}));
    EXPECT_EQ(bag.ReadProperty(QStringLiteral("Btype"), 2).toInt(), 5);
    EXPECT_EQ(bag.ReadProperty(QStringLiteral("ENAB"), true).toBool(), true);
    EXPECT_FALSE(bag.ReadProperty(QStringLiteral("missing")).isValid());
}

TEST(PropertyBag, ValueEqualToItsDefaultIsLeftOut)
{
    PropertyBag bag{{"PictureAlign", 2}};
    bag.WriteProperty(QStringLiteral("PictureAlign"), 0, 0);   // back to the default: removed
    // True differs from its default false, so it is stored; PictureAlign was dropped just above,
    // which leaves this one name.
    bag.WriteProperty(QStringLiteral("PictureResize"), true, false);
    EXPECT_EQ(bag.Keys(), QStringList{QStringLiteral("PictureResize")});
}

TEST(PropertyBag, SameValueRules)
{
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSize(12);
    QPixmap red(4, 4);
    red.fill(Qt::red);
    struct Case { const char *what; QVariant value, def; bool same; };
    // Numbers compare across types, so 3 equals 3.0 and false equals 0, but a font does not equal
    // its face name. An invalid QVariant and a null QPixmap also count as different.
    const Case cases[] = {
        {"no picture / no picture", QVariant(), QVariant(), true},
        {"empty picture / no picture", QPixmap(), QVariant(), false},
        {"empty picture / empty picture", QPixmap(), QPixmap(), true},
        {"picture / empty picture", red, QPixmap(), false},
        {"font / its face name", arial, QStringLiteral("Arial"), false},
        {"font / same font", arial, arial, true},
        {"3 / 3.0", 3, 3.0, true},
        {"false / 0", false, 0, true},
        {"text case counts", QStringLiteral("ok"), QStringLiteral("OK"), false},
        {"colour / other colour", int(0x8000000F), 0x00F0F0F0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PropertyBag::SameValue(c.value, c.def), c.same);
    }
}
