// The Ditron frame, packet reading and number keys.
#include "fiscal/drivers/ditron/DitronFrame.h"
#include "fiscal/ditron/support/FakeDitron.h"

#include <gtest/gtest.h>

using namespace ditron;

// A frame is 16 2, the sequence, three zeros, the data, 16 3 and a check byte. The check is the
// XOR of sequence, data and the closing 3, so the first row gives 1 ^ 83 ^ 3 = 81.
TEST(DitronFrame, FramesByteForByte)
{
    struct Caso { const char *nome; int seq; QByteArray dati; QByteArray atteso; };
    // A 16 in the sequence or the data is doubled on the line but enters the check once. The check
    // byte itself is never doubled: 19 ^ 0 ^ 3 = 16 goes out as a single byte.
    const Caso casi[] = {
        {"status request, first frame", 1, "S", Dati({16, 2, 1, 0, 0, 0, 83, 16, 3, 81})},
        {"sequence 16 is escaped, its check byte is not", 16, QByteArray(1, 5),
         Dati({16, 2, 16, 16, 0, 0, 0, 5, 16, 3, 16 ^ 5 ^ 3})},
        {"data DLE doubled, counted once", 7, Dati({65, 16, 9}), Dati({16, 2, 7, 0, 0, 0, 65, 16, 16, 9, 16, 3, 7 ^ 65 ^ 16 ^ 9 ^ 3})},
        {"check byte 16 sent once", 19, Dati({0}), Dati({16, 2, 19, 0, 0, 0, 0, 16, 3, 16})},
        {"description frame", 5, Dati({65, 1, 35, 19, 4, 'P', 'A', 'N', 'E', 145}),
         Dati({16, 2, 5, 0, 0, 0, 65, 1, 35, 19, 4, 80, 65, 78, 69, 145, 16, 3, 249})},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(Frame(static_cast<unsigned char>(c.seq), c.dati), c.atteso);
    }
}

TEST(DitronFrame, PacketFieldsAreReadWhereThePacketHoldsThem)
{
    // Without its DLE ETX, as the receive side cuts it.
    const auto cut = [](const QByteArray &p) { return Pacchetto(p.left(p.indexOf(QByteArray("\x10\x03", 2)))); };
    // The search for the closing pair starts at 2 to step over the opening 16 2.
    const Pacchetto normale = cut(FakeDitron::Pacchetto(4, Dati({'S', 8, 33})));
    EXPECT_EQ(normale.tipo(), 'S');
    EXPECT_EQ(normale.byteDopoTipo(1), 8);
    EXPECT_EQ(normale.byteDopoTipo(2), 33);
    // The register's own sequence byte 16 arrives escaped: everything moves on by one.
    const Pacchetto escape = cut(FakeDitron::Pacchetto(16, Dati({'S', 4, 7})));
    EXPECT_EQ(escape.tipo(), 'S');
    EXPECT_EQ(escape.byteDopoTipo(1), 4);
    EXPECT_EQ(escape.byteDopoTipo(2), 7);
    const Pacchetto corto = cut(FakeDitron::Pacchetto(4, "S"));
    // A byte the packet does not hold reads as -1, so that it cannot be taken for a status or an
    // error number of 0.
    EXPECT_EQ(corto.byteDopoTipo(1), -1);
    // A packet that ends before its type reads as type 0.
    EXPECT_EQ(Pacchetto(Dati({16, 2, 1})).tipo(), 0);
    // The length asked for is a maximum; a shorter text comes back as it is.
    EXPECT_EQ(cut(FakeDitron::Pacchetto(2, "TAB12")).testoDopoTipo(10), QByteArray("AB12"));
}

TEST(DitronFrame, NumberKeys)
{
    // Digits 1 to 9 are their own key, zero is 10 and the comma is 13; money always has two
    // decimals.
    EXPECT_EQ(TastiDenaro(Currency::fromUnits(12)), Dati({1, 2, 13, 10, 10}));
    EXPECT_EQ(TastiDenaro(Currency::fromDouble(0.5)), Dati({10, 13, 5, 10}));
    EXPECT_EQ(TastiDenaro(Currency::fromDouble(0.005)), Dati({10, 13, 10, 1}));   // half away from zero
    // A fraction is keyed with three decimals, 1,500, and a whole quantity with none.
    EXPECT_EQ(TastiQuantita(1.5), Dati({1, 13, 5, 10, 10}));
    EXPECT_EQ(TastiQuantita(0.5), Dati({10, 13, 5, 10, 10}));
    EXPECT_EQ(TastiQuantita(2), Dati({2}));
    EXPECT_EQ(TastiQuantita(10), Dati({1, 10}));
    EXPECT_EQ(TastiPercentuale(10), Dati({1, 10, 13, 10, 10}));
    EXPECT_EQ(TastiPercentualeIntera(10), Dati({1, 10}));
    // 0.4 rounds to zero, and zero gives no keys at all rather than a single 10.
    EXPECT_EQ(TastiPercentualeIntera(0.4), QByteArray());
}
