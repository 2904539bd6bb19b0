// The SFERA register through the facade, as the set-up window and the
// issuing use it: the model set on a port (no handshaking, text input, line
// width 30), a receipt with a discount and two payments, the void and the
// return documents the register lacks, a receipt that begins with a return,
// and the day's closing, byte for byte on the fake register.
#include "FakeSfera.h"
#include "fiscal/drivers/sfera/SFERA.h"
#include "fiscal/Fiskora.h"
#include "fiscal/modFiskora.h"
#include "platform/Comm.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

void PrintTo(const QByteArray &b, std::ostream *os);

using fintosfera::FakeSfera;

namespace {
constexpr int kPorta = 9;
const QByteArray kTail("0000000000000001A");

QByteArray k(const char *h) { return FakeSfera::Frame("K", QByteArray::fromHex(h)); }
QByteArray p(const QByteArray &testo) { return FakeSfera::Frame("!P", testo + QByteArray(30 - testo.size(), '\0') + kTail); }
} // namespace

TEST(SferaFacciataTest, AReceiptAndTheDayThroughTheFacade)
{
    FakeSfera printer(kPorta);
    ASSERT_TRUE(printer.valido());
    PeerClock orologio;
    orologio.addPeer(&printer.peer());
    setAppClock(&orologio);
    {
        QFile f(QDir(TestEnv::programFolder()).filePath(QStringLiteral("FISKORA2.INI")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[8]\r\nSETTING=4800,N,8,1\r\n");
    }
    Comm comm;
    Fiskora reg;
    reg.Stato().EcrConnesso = true;
    reg.Stato().Comm1 = &comm;
    reg.setComPort(kPorta);
    reg.setModelloRegistratore(8);
    ASSERT_NE(dynamic_cast<SFERA *>(reg.driver()), nullptr);
    EXPECT_TRUE(comm.PortOpen());
    EXPECT_EQ(comm.RThreshold(), 1);
    EXPECT_EQ(comm.Handshaking(), CommHandshaking::kNone);
    EXPECT_EQ(comm.InputMode(), CommInputMode::kText);
    EXPECT_EQ(printer.peer().baudRate(), 4800);
    EXPECT_EQ(reg.Stato().MaxTextLen, 30);
    EXPECT_TRUE(printer.frame.empty());   // the connection test sends nothing

    EXPECT_EQ(reg.InviaAperturaScontrino(7, QStringLiteral("ABCD1234")), 0);
    EXPECT_EQ(reg.InviaRiga(2, Currency::fromDouble(1.25), 1, QStringLiteral("Penne rigate"), Currency(), 10), 0);
    EXPECT_EQ(reg.InviaRiga(1, Currency::fromDouble(3), 2, QStringLiteral("Olio"), Currency(), 0), 0);
    EXPECT_EQ(reg.InviaSubtotale(Currency::fromDouble(0.5), 0), 0);
    EXPECT_EQ(reg.InviaTotale(Currency::fromDouble(2), QStringLiteral("R"), 0), 0);
    EXPECT_EQ(reg.InviaTotale(Currency::fromDouble(2.75), QStringLiteral("C"), 0), 0);
    EXPECT_EQ(reg.InviaChiusuraScontrino(7), 0);
    const std::vector<QByteArray> scontrino = {
        k("020D010C02054B"), k("010021"), p("Penne rigate"),
        k("010D034C"),       p("Olio"),
        k("1D"),             k("0C0523"),
        k("0236"),           k("020C07051A"),
    };
    ASSERT_EQ(printer.frame.size(), scontrino.size());
    for (size_t i = 0; i < scontrino.size(); ++i)
        EXPECT_EQ(printer.frame[i].frame, scontrino[i]) << i;
    printer.frame.clear();

    // The register has neither a void nor a return document: nothing goes out.
    const QDateTime data(QDate(2026, 3, 3), QTime(0, 0));
    EXPECT_EQ(reg.AnnullaDocumento(data, 7, 1, Currency::fromDouble(4.75), QString(), QString()), 300);
    EXPECT_EQ(reg.InviaAperturaPraticaReso(data, 7, 1, QString(), QString()), 300);
    EXPECT_TRUE(printer.frame.empty());

    // A receipt that gives the oil back.
    EXPECT_EQ(reg.InviaAperturaScontrino(8, QString()), 0);
    EXPECT_EQ(reg.InviaRiga(-1, Currency::fromDouble(3), 2, QStringLiteral("Olio"), Currency(), 0), 0);
    EXPECT_EQ(reg.InviaTotale(Currency(), QStringLiteral("C"), 0), 0);
    EXPECT_EQ(reg.InviaChiusuraFiscale(), 0);
    const std::vector<QByteArray> resto = {k("004B"), k("1F010D034C"), p("Olio"), k("1A"), k("030E1D1A1A010E")};
    ASSERT_EQ(printer.frame.size(), resto.size());
    for (size_t i = 0; i < resto.size(); ++i)
        EXPECT_EQ(printer.frame[i].frame, resto[i]) << i;
    EXPECT_EQ(printer.frameErrati, 0);
    EXPECT_TRUE(printer.scarti.isEmpty());
    setAppClock(nullptr);
}
