// Windows-1252 both ways: the code page's table, '?' for what it lacks, and
// every byte surviving a round trip.
#include "platform/Ansi.h"

#include <QStringDecoder>
#include <gtest/gtest.h>

namespace {

QByteArray byteOf(int b) { return QByteArray(1, char(b)); }

TEST(Ansi, HighBytesDecodeThroughTheCodePageTable)
{
    // 0x80..0x9F as the code page defines them; 0 where it leaves a gap.
    const char16_t expected[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
    };
    for (int b = 0x80; b <= 0xFF; ++b) {
        SCOPED_TRACE(b);
        char16_t want = char16_t(b);   // Latin-1 above 0x9F, the C1 control for a gap
        if (b <= 0x9F && expected[b - 0x80] != 0)
            want = expected[b - 0x80];
        const QString s = FromAnsi(byteOf(b));
        ASSERT_EQ(s.size(), 1);
        EXPECT_EQ(s.at(0).unicode(), want);
        EXPECT_EQ(ToAnsi(s), byteOf(b));
        EXPECT_TRUE(IsAnsiRepresentable(s.at(0)));
    }
}

TEST(Ansi, AgreesWithTheSystemCodecWhereItDefinesTheByte)
{
    QStringDecoder icu("windows-1252");
    if (!icu.isValid())
        GTEST_SKIP() << "this Qt has no windows-1252 codec";
    int compared = 0;
    for (int b = 0; b <= 0xFF; ++b) {
        const QString theirs = icu.decode(byteOf(b));
        if (theirs.size() != 1 || theirs.at(0) == QChar::ReplacementCharacter)
            continue;
        SCOPED_TRACE(b);
        EXPECT_EQ(FromAnsi(byteOf(b)), theirs);
        ++compared;
    }
    EXPECT_GE(compared, 251);   // all but the five gaps
}

TEST(Ansi, EveryByteRoundTripsInOneString)
{
    QByteArray all;
    for (int b = 0; b <= 0xFF; ++b)
        all.append(char(b));
    EXPECT_EQ(ToAnsi(FromAnsi(all)), all);
}

TEST(Ansi, MissingCharactersBecomeOneQuestionMarkEach)
{
    struct Case { QString in; QByteArray out; };
    const Case cases[] = {
        {QStringLiteral("Prezzo 10 €"), QByteArray("Prezzo 10 \x80")},
        {QStringLiteral("caffè più"), QByteArray("caff\xE8 pi\xF9")},
        {QStringLiteral("α"), QByteArray("?")},                       // Greek
        {QStringLiteral("aΩb"), QByteArray("a?b")},
        {QString::fromUcs4(U"x\U0001F600y"), QByteArray("x?y")},     // a surrogate pair is one character
        {QString(QChar(0xD800)), QByteArray("?")},                    // lone surrogate
        {QString(QChar(0x0080)), QByteArray("?")},                    // C1 control where 0x80 means €
        {QString(QChar(0x0081)), QByteArray("\x81")},                 // C1 control at a gap
        {QStringLiteral("\u201CTM\u2122\u201D"), QByteArray("\x93TM\x99\x94")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(ToAnsi(c.in), c.out);
    }
    EXPECT_FALSE(IsAnsiRepresentable(QChar(0x03B1)));
    EXPECT_FALSE(IsAnsiRepresentable(QChar(0x0080)));
    EXPECT_TRUE(IsAnsiRepresentable(QChar(0x20AC)));
}

} // namespace
