// The serial port against a pseudo-terminal peer: bytes both ways, reads
// that see what came while the event loop stood still, the receive event,
// the line settings on the device, and the errors of a closed or absent port.
#include "platform/Comm.h"
#include "support/ErroreDi.h"
#include "support/PtyPeer.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

namespace {

constexpr int kPorta = 4;

class CommTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(peer.isValid());
        peer.bindToPort(kPorta);
        comm.setCommPort(kPorta);
    }

    // Reads until `n` bytes came, without ever letting the event loop run;
    // the kernel needs a moment to carry bytes across the pair.
    QByteArray readWithoutEvents(int n)
    {
        QByteArray got;
        QElapsedTimer t;
        t.start();
        while (got.size() < n && t.elapsed() < 2000) {
            got += comm.InputBytes();
            if (got.size() < n)
                QThread::usleep(200);
        }
        return got;
    }

    PtyPeer peer;
    Comm comm;
};

QByteArray everyByte()
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    return all;
}

} // namespace

TEST_F(CommTest, EveryByteTravelsBothWaysUnchanged)
{
    comm.setPortOpen(true);
    ASSERT_TRUE(comm.PortOpen());

    comm.OutputBytes(everyByte());
    EXPECT_EQ(peer.waitForBytes(256, 1000), everyByte());

    peer.write(everyByte());
    EXPECT_EQ(readWithoutEvents(256), everyByte());
}

TEST_F(CommTest, TextIsWindows1252OnTheWire)
{
    comm.setPortOpen(true);
    comm.Output(QStringLiteral("Città €5"));
    EXPECT_EQ(peer.waitForBytes(8, 1000), QByteArray("Citt\xe0 \x80" "5"));

    peer.write(QByteArray("\x02" "caff\xe8 \x80\x03"));
    QString got;
    QElapsedTimer t;
    t.start();
    while (got.size() < 9 && t.elapsed() < 2000)
        got += comm.Input();
    EXPECT_EQ(got, QStringLiteral("\x02" "caffè €\x03"));
}

TEST_F(CommTest, NothingIsLostWhileTheEventLoopDoesNotRun)
{
    comm.setRThreshold(1);
    comm.setPortOpen(true);
    QSignalSpy events(&comm, &Comm::OnComm);

    peer.write(QByteArray("ACK1"));
    QElapsedTimer t;
    t.start();
    while (comm.InBufferCount() < 4 && t.elapsed() < 2000)
        QThread::usleep(200);
    EXPECT_EQ(comm.InBufferCount(), 4);
    EXPECT_EQ(events.count(), 0) << "the receive event fired inside a call";

    // The event waits for the event loop, and tells what happened.
    QCoreApplication::processEvents();
    EXPECT_GE(events.count(), 1);
    EXPECT_EQ(comm.CommEvent(), CommEventCode::kReceive);

    comm.setInputLen(3);
    EXPECT_EQ(comm.InputBytes(), QByteArray("ACK"));
    EXPECT_EQ(comm.InputBytes(), QByteArray("1"));
    EXPECT_EQ(comm.InputBytes(), QByteArray());
    EXPECT_EQ(comm.InBufferCount(), 0);
}

TEST_F(CommTest, ReceiveEventOnTheEventLoopOnlyWithAThreshold)
{
    comm.setPortOpen(true);
    QSignalSpy events(&comm, &Comm::OnComm);
    peer.write(QByteArray("x"));
    QTest::qWait(50);
    EXPECT_EQ(events.count(), 0) << "threshold 0 raises no event";
    EXPECT_EQ(comm.InputBytes(), QByteArray("x"));

    comm.setRThreshold(1);
    peer.write(QByteArray("y"));
    EXPECT_TRUE(events.wait(2000));
    EXPECT_EQ(comm.CommEvent(), CommEventCode::kReceive);
    EXPECT_EQ(comm.InputBytes(), QByteArray("y"));
}

TEST_F(CommTest, SettingsReachTheDevice)
{
    // A pseudo-terminal always keeps eight data bits and no parity, so the
    // speed and the stop bits are what can be seen on it.
    comm.setSettings(QStringLiteral("19200,E,7,2"));
    comm.setPortOpen(true);
    EXPECT_EQ(peer.baudRate(), 19200);
    EXPECT_EQ(peer.stopBits(), 2);

    comm.setSettings(QStringLiteral("4800,N,8,1"));   // applied to an open port at once
    EXPECT_EQ(peer.baudRate(), 4800);
    EXPECT_EQ(peer.stopBits(), 1);

    // DTR, RTS and handshaking on a device without modem lines are kept, not refused.
    comm.setDTREnable(true);
    comm.setRTSEnable(true);
    comm.setHandshaking(CommHandshaking::kXonXoff);
    EXPECT_TRUE(comm.DTREnable());
    EXPECT_TRUE(comm.PortOpen());

    for (const char *bad : {"9600,X,8,1", "9600,N,9,1", "fast,N,8,1", "9600,N,8", "9600,N,8,3"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(errorOf([&] { comm.setSettings(QString::fromLatin1(bad)); }), Errori::kValoreNonValido);
    }
    EXPECT_EQ(comm.Settings(), QStringLiteral("4800,N,8,1"));
}

TEST_F(CommTest, ClosedAbsentAndBusyPorts)
{
    EXPECT_EQ(errorOf([&] { comm.Input(); }), Errori::kPortaChiusa);
    EXPECT_EQ(errorOf([&] { comm.Output(QStringLiteral("x")); }), Errori::kPortaChiusa);
    EXPECT_EQ(errorOf([&] { comm.InBufferCount(); }), Errori::kPortaChiusa);
    EXPECT_EQ(errorOf([&] { comm.setCommPort(0); }), Errori::kPortaNonValida);
    EXPECT_EQ(errorOf([&] { comm.setCommPort(Comm::kMaxPort + 1); }), Errori::kPortaNonValida);
    EXPECT_EQ(comm.CommPort(), kPorta);

    comm.setPortOpen(true);
    EXPECT_EQ(errorOf([&] { comm.setPortOpen(true); }), Errori::kPortaGiaAperta);
    EXPECT_EQ(errorOf([&] { comm.setCommPort(1); }), Errori::kPortaAperta);

    // The device is held by this program: a second port cannot take it.
    Comm other;
    other.setCommPort(kPorta);
    EXPECT_EQ(errorOf([&] { other.setPortOpen(true); }), Errori::kPortaGiaAperta);

    // Bytes sent to a closed port are gone with it; closing twice is fine.
    peer.write(QByteArray("late"));
    comm.setPortOpen(false);
    comm.setPortOpen(false);
    EXPECT_FALSE(comm.PortOpen());
    EXPECT_EQ(errorOf([&] { comm.InputBytes(); }), Errori::kPortaChiusa);

    // Only character devices are opened: a missing path and a plain file are no port.
    const QString plain = QDir(TestEnv::dataFolder()).filePath(QStringLiteral("notaport"));
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    for (const QString &path : {plain, QStringLiteral("/dev/nonexistent-quindaro"), TestEnv::dataFolder()}) {
        SCOPED_TRACE(path.toStdString());
        Comm::SetDevicePath(7, path);
        Comm c;
        c.setCommPort(7);
        EXPECT_EQ(errorOf([&] { c.setPortOpen(true); }), Errori::kPortaNonValida);
        EXPECT_FALSE(c.PortOpen());
    }
}

TEST_F(CommTest, PortNumbersMapToDevicesThroughTheSetting)
{
    EXPECT_EQ(Comm::DevicePath(1), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(Comm::DevicePath(16), QStringLiteral("/dev/ttyS15"));
    EXPECT_EQ(Comm::DevicePath(kPorta), peer.devicePath());
    EXPECT_EQ(Comm::PortNumberFor(peer.devicePath()), kPorta);
    Comm::SetDevicePath(2, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(Comm::DevicePath(2), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(Comm::PortNumberFor(QStringLiteral("/dev/ttyUSB0")), 2);
    Comm::SetDevicePath(2, QString());
    EXPECT_EQ(Comm::DevicePath(2), QStringLiteral("/dev/ttyS1"));
    EXPECT_EQ(Comm::PortNumberFor(QStringLiteral("/dev/ttyUSB0")), 0);
}
