// The driver of model 26 on the fake printer's pseudo-terminal, on a manual
// clock: what every Micrelec test starts from.
#pragma once

#include "FakeMicrelec.h"
#include "fiscal/drivers/micrelec/clsMicrelec_Edipos_2_0.h"
#include "fiscal/modFiskora.h"
#include "platform/Comm.h"
#include "shell/clsLogFile.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
// Control bytes come out percent-encoded, STX as %02, while the packet's usual punctuation stays
// readable in a failure message.
inline void PrintTo(const QByteArray &b, std::ostream *os) { *os << '"' << b.toPercentEncoding(" /.,:;-+*~@[]?!()'=").toStdString() << '"'; }

namespace prova_micrelec {

constexpr int kPorta = 9;
inline const QByteArray kStx(1, '\x02'), kEtx(1, '\x03'), kEnq(1, '\x05'), kAck(1, '\x06'), kNak(1, '\x15'),
    kCan(1, '\x18');

// Replaces the whole file, so settings from an earlier call are gone. A failed ASSERT leaves only
// this function, not the test that called it.
inline void scriviIni(const QByteArray &righe)
{
    QFile f(QDir(TestEnv::programFolder()).filePath(QStringLiteral("FISKORA2.INI")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[26]\r\n" + righe);
}

// The program's log on a file of the test's own.
class LogDiProva
{
public:
    LogDiProva()
    {
        m_file.setFileName(QDir(m_dir.path()).filePath(QStringLiteral("FISKORA2.LOG")));
        m_file.setActive(true);
        m_file.setSilent(true);
    }
    clsLogFile *file() { return &m_file; }
    // Reads the file afresh at each call; a log that cannot be opened gives an empty string.
    QString testo() const
    {
        QFile f(m_file.FileName());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private:
    // Declared before m_file, so the folder is removed only after the log object is destroyed.
    QTemporaryDir m_dir;
    clsLogFile m_file;
};

class Micrelec : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fake.valido());
        setAppClock(&clock);
        stato.LogFile = log.file();
        comm.setCommPort(kPorta);
        comm.setPortOpen(true);
    }
    void TearDown() override
    {
        // The driver goes first, while the clock and the port it was given still exist. The clock
        // is then uninstalled, because it is a member of this fixture.
        driver.reset();
        setAppClock(nullptr);
    }
    void crea(const QByteArray &ini = QByteArray())
    {
        // The settings are written first because the driver reads them in its constructor. An
        // empty ini leaves the defaults; stato carries over from one driver to the next.
        scriviIni(ini);
        driver = std::make_unique<clsMicrelec_Edipos_2_0>(stato);
        driver->SetCommObj(&comm);
    }
    // The packets sent since the last call, the status polls left out
    // unless `tutti`.
    QStringList pacchetti(bool tutti = false)
    {
        QStringList out;
        for (const QByteArray &p : fake.pacchetti)
            if (tutti || p != "a/")
                out << QString::fromLatin1(p);
        // Frames and raw bytes are cleared along with the packets, so frame counts restart here.
        // Counters such as enqRicevuti are not reset.
        fake.pacchetti.clear();
        fake.frame.clear();
        fake.linea.clear();
        return out;
    }
    qint64 trascorsi(const QDateTime &da) const { return da.msecsTo(clock.now()); }

    // The clock is built on the address of fake, so fake is declared before it.
    FakeMicrelec fake{kPorta};
    OrologioMicrelec clock{&fake};
    Comm comm;
    EcrState stato;
    LogDiProva log;
    std::unique_ptr<clsMicrelec_Edipos_2_0> driver;
};

} // namespace prova_micrelec
