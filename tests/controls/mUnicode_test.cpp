// VNI conversion: the table cases, every toned and shaped letter checked
// against Unicode's own composition, and the mark stripping.
#include "controls/label/mUnicode.h"

#include <gtest/gtest.h>

namespace {

// SetUp runs before each test, so any one of them can run alone or in any order with the tables
// already built.
struct VniTables : ::testing::Test
{
    void SetUp() override { mUnicode::BuildVniTables(); }
};

QString u(const char *utf8) { return QString::fromUtf8(utf8); }

} // namespace

TEST_F(VniTables, TableCases)
{
    struct Case { const char *in, *out; };
    // Digits follow the letter they mark, and "a16" and "a61" must agree. A letter that already
    // has its shape still takes a tone ("â1"), while digits with nothing to mark stay as text
    // ("2021", "b1", "y8").
    const Case cases[] = {
        {"", ""},           {"a", "a"},         {"a11", "á1"},      {"a12", "á2"},
        {"a16", "ấ"},       {"a61", "ấ"},       {"o75", "ợ"},       {"u7o7ng", "ương"},
        {"Ngu7o72i", "Người"}, {"d9D9", "đĐ"},  {"A4", "Ã"},        {"2021", "2021"},
        {"e0", "e0"},       {"1a1", "1á"},      {"â1", "ấ"},        {"Tie61ng Viet", "Tiếng Viet"},
        {"Nha4n Tie61ng Vie65t", "Nhãn Tiếng Việt"}, {"b1", "b1"}, {"y8", "y8"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(mUnicode::ConvertVni(u(c.in)), u(c.out));
    }
}

TEST_F(VniTables, EveryMarkComposesAsUnicodeDoes)
{
    // Tone digits 1-5 and shape digits 6-8 as combining marks.
    const QChar tone[] = {QChar(0x0301), QChar(0x0300), QChar(0x0309), QChar(0x0303), QChar(0x0323)};
    const QString vowels = u("aâăeêioôơuưyAÂĂEÊIOÔƠUƯY");
    for (QChar v : vowels) {
        for (int d = 1; d <= 5; ++d) {
            // NFC reorders the marks before composing, so ê plus the dot below becomes the single
            // letter ệ. Digit d picks tone[d - 1].
            const QString expected = (QString(v) + tone[d - 1]).normalized(QString::NormalizationForm_C);
            EXPECT_EQ(mUnicode::ConvertVni(QString(v) + QChar('0' + d)), expected) << QString(v).toStdString() << d;
        }
    }
    struct Shape { const char *bases; int digit; QChar mark; };
    // The stroke of đ has no combining mark in Unicode, so digit 9 can't be checked this way and
    // is left to the table cases.
    const Shape shapes[] = {{"aeoAEO", 6, QChar(0x0302)}, {"ouOU", 7, QChar(0x031B)}, {"aA", 8, QChar(0x0306)}};
    for (const Shape &s : shapes) {
        for (QChar base : QString::fromLatin1(s.bases)) {
            for (int d = 1; d <= 5; ++d) {
                // Shape and tone digits in either order.
                const QString expected =
                    (QString(base) + s.mark + tone[d - 1]).normalized(QString::NormalizationForm_C);
                // For o with digits 7 and 5, "o75" and "o57" must both give ợ.
                const QString shapeFirst = QString(base) + QChar('0' + s.digit) + QChar('0' + d);
                const QString toneFirst = QString(base) + QChar('0' + d) + QChar('0' + s.digit);
                // The leading x moves the vowel off the start of the string.
                EXPECT_EQ(mUnicode::ConvertVni(QLatin1Char('x') + shapeFirst), QLatin1Char('x') + expected);
                EXPECT_EQ(mUnicode::ConvertVni(QLatin1Char('x') + toneFirst), QLatin1Char('x') + expected);
            }
        }
    }
}

TEST_F(VniTables, StripVietMarks)
{
    EXPECT_EQ(mUnicode::StripVietMarks(u("Nhãn Tiếng Việt")), QStringLiteral("Nhan Tieng Viet"));
    // Đ has no canonical decomposition, so dropping combining marks after normalizing would not
    // turn it into D.
    EXPECT_EQ(mUnicode::StripVietMarks(u("Người Đà")), QStringLiteral("Nguoi Da"));
    const QString ascii = QStringLiteral("AZaz@~ 0129!?");
    EXPECT_EQ(mUnicode::StripVietMarks(ascii), ascii);
    EXPECT_EQ(mUnicode::StripVietMarks(u("çé")), u("çe"));   // é is a Vietnamese letter too; ç is not
}
