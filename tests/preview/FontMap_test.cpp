// The font table: keys, entries, device descriptions and HTML tags.
#include "preview/FontMap.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace Pagora;

// A new table already holds Arial 8.5 as entry 1, so the first font added gets 2. Add returns the
// number of an existing entry when the key matches, and Item accepts either a position or a key.
TEST(FontMap, EntriesAreFoundByTheirKey)
{
    FontMap m;
    ASSERT_EQ(m.Count(), 1);
    EXPECT_EQ(m.ActiveFont()->FaceName(), QStringLiteral("Arial"));
    EXPECT_FLOAT_EQ(m.ActiveFont()->Size(), 8.5f);
    EXPECT_EQ(m.ActiveFont()->Index(), 1);

    // The key is the face name, the size and five digits for the flags and the rotation; bold sets
    // the second digit. A fraction is written with a comma, so 8.5 gives "8,5" followed by five
    // zeros.
    EXPECT_EQ(FontMap::Key(QStringLiteral("Arial"), 10, true, false, false, false, 0), QStringLiteral("Arial1001000"));
    EXPECT_EQ(FontMap::Key(QStringLiteral("Arial"), 8.5f, false, false, false, false, 0), QStringLiteral("Arial8,500000"));

    const qint16 bold = m.Add(QStringLiteral("Arial"), 12, true);
    EXPECT_EQ(bold, 2);
    EXPECT_EQ(m.Add(QStringLiteral("Arial"), 12, true), bold);
    EXPECT_EQ(m.Add(QStringLiteral("ARIAL"), 12, true), bold);   // keys ignore case
    EXPECT_EQ(m.Count(), 2);
    EXPECT_EQ(m.Item(QStringLiteral("arial1201000"))->Index(), bold);

    // "" and 0 read as Arial 8.5 but keep their own key.
    const qint16 blank = m.Add(QString(), 0);
    EXPECT_EQ(blank, 3);
    EXPECT_EQ(m.at(3)->FaceName(), QStringLiteral("Arial"));
    EXPECT_FLOAT_EQ(m.at(3)->Size(), 8.5f);

    const qint16 r90 = m.Add(QStringLiteral("Arial"), 10, false, false, false, false, 90);
    // Full turns are dropped before the key is made: 450 - 360 = 90 finds the same entry. A
    // negative angle is not turned into its positive equal, so -90 gets an entry of its own.
    EXPECT_EQ(m.Add(QStringLiteral("Arial"), 10, false, false, false, false, 450), r90);
    EXPECT_EQ(m.at(r90)->Rotation(), 90);
    const qint16 rm90 = m.Add(QStringLiteral("Arial"), 10, false, false, false, false, -90);
    EXPECT_NE(rm90, r90);
    EXPECT_EQ(m.at(rm90)->Rotation(), -90);
    EXPECT_EQ(m.ActiveFont()->Index(), rm90);

    // After removing entry 1, position 1 is the former entry 2, Index kept.
    m.Remove(1);
    EXPECT_EQ(m.Item(1)->Index(), 2);

    struct Err { QVariant key; int number; };
    // A position outside the table raises 9, while a text key that is not found raises 5.
    const Err errs[] = {{QVariant(0), 9}, {QVariant(99), 9}, {QVariant(QStringLiteral("nessuna")), 5}};
    for (const Err &e : errs) {
        SCOPED_TRACE(e.key.toString().toStdString());
        try {
            m.Item(e.key);
            ADD_FAILURE() << "no error";
        } catch (const Error &err) {
            EXPECT_EQ(err.number(), e.number);
        }
    }

    // Clear also removes the initial Arial entry. No font is active afterwards, and the numbering
    // starts again at 1.
    m.Clear();
    EXPECT_EQ(m.ActiveFont(), nullptr);
    EXPECT_EQ(m.Add(QStringLiteral("Tahoma"), 9), 1);
}

TEST(FontMap, DeviceDescriptionAndHtmlTags)
{
    FontMap m;
    m.Add(QStringLiteral("Arial"), 10);
    m.Add(QStringLiteral("Arial"), 12, true, false, false, false, 0);
    m.Add(QStringLiteral("Arial"), 12, false, true, false, false, 30);
    QImage screen(10, 10, QImage::Format_RGB32);
    screen.setDotsPerMeterX(3780);   // 96 dots per inch
    screen.setDotsPerMeterY(3780);
    m.Create(&screen);

    // Heights are negative pixels at 96 dots per inch, points * 96 / 72: 8.5 gives 11.33 and so
    // -11, 10 gives -13, and both 12 point entries give -16.
    const qint32 heights[] = {-11, -13, -16, -16};
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m.at(i)->logFont().height, heights[i - 1]);
        EXPECT_NE(m.at(i)->Handle(), 0);
    }
    // Regular text is built with weight 600 and bold with 900. The rotated entry also gets
    // precision 7 in place of 0, and its angle is stored in tenths of a degree: 30 becomes 300.
    EXPECT_EQ(m.at(1)->logFont().weight, 600);
    EXPECT_EQ(m.at(3)->logFont().weight, 900);
    EXPECT_EQ(m.at(3)->logFont().outPrecision, 0);
    EXPECT_EQ(m.at(4)->logFont().outPrecision, 7);
    EXPECT_EQ(m.at(4)->logFont().escapement, 300);

    // Colours hold red in the lowest byte, the reverse of HTML order, so 255 is written as
    // #FF0000. The closing tags must mirror the opening ones, font first and then bold or italic.
    EXPECT_EQ(m.at(3)->OpenTag(255), QStringLiteral("<B><FONT FACE=\"Arial\" SIZE=\"3\" COLOR=\"#FF0000\">"));
    EXPECT_EQ(m.at(3)->CloseTag(), QStringLiteral("</FONT></B>"));
    EXPECT_EQ(m.at(4)->OpenTag(), QStringLiteral("<I><FONT FACE=\"Arial\" SIZE=\"3\" COLOR=\"#000000\">"));
    EXPECT_EQ(m.at(4)->CloseTag(), QStringLiteral("</FONT></I>"));
    EXPECT_EQ(m.at(1)->HTMLColor(0x0A0B0C), QStringLiteral("\"#0C0B0A\""));

    struct Taglia { float points; const char *size; };
    // The values sit at the edges of the HTML sizes: 9 is still size 1 and 9.5 already 2, 30 is 6
    // and 31 is 7.
    const Taglia taglie[] = {{9, "1"}, {9.5f, "2"}, {11, "2"}, {13, "3"}, {16, "4"}, {21, "5"}, {30, "6"}, {31, "7"}};
    for (const Taglia &t : taglie) {
        SCOPED_TRACE(t.points);
        FontMap one;
        one.Add(QStringLiteral("Arial"), t.points);
        one.Create(&screen);
        EXPECT_TRUE(one.ActiveFont()->OpenTag().contains(QStringLiteral("SIZE=\"%1\"").arg(QLatin1String(t.size))));
    }

    // A face name that does not fit the description stops the build there.
    FontMap lunga;
    lunga.Add(QString(34, QLatin1Char('x')), 10);
    try {
        lunga.Create(&screen);
        ADD_FAILURE() << "no error";
    } catch (const Error &e) {
        EXPECT_EQ(e.number(), 9);
    }
    // Entries are built in order: the initial Arial comes before the 34-character name and keeps
    // its handle, while the entry that failed has none.
    EXPECT_NE(lunga.at(1)->Handle(), 0);
    EXPECT_EQ(lunga.at(2)->Handle(), 0);
}
