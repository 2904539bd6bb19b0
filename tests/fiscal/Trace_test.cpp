// The printer-traffic trace: the dump's exact layout, the switch, and the
// lines it writes into a log.
#include "fiscal/modDebug.h"

#include "fiscal/modFiskora.h"

#include "platform/AppError.h"
#include "shell/clsLogFile.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

QString logPath() { return QDir(TestEnv::programFolder()).filePath(QStringLiteral("FISKORA2.LOG")); }

// The file is read without text conversion, so the CR LF line ends can be checked. A log that
// cannot be opened gives an empty array.
QByteArray leggi()
{
    QFile f(logPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class Trace : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_log.setFileName(logPath());
        m_log.setActive(true);
        m_log.setSilent(true);
        m_stato.LogFile = &m_log;
    }
    // The state holds a pointer to the log, so the log is declared first and is destroyed after
    // it.
    clsLogFile m_log;
    EcrState m_stato;
};

} // namespace

TEST_F(Trace, DumpLayout)
{
    // A frame and the lines expected for it. Each line is 61 characters wide: eight hex cells of
    // 3, a blank, the arrow with its blank (4) and eight name cells of 4, or 24 + 1 + 4 + 32.
    struct Caso { const char *nome; QByteArray frame; QStringList righe; };
    // The literals are split after \x02 because the escape would otherwise take the letters A and
    // B as further hex digits.
    const Caso casi[] = {
        {"STX A B ETX", QByteArray("\x02" "AB\x03"),
         {QStringLiteral("02 41 42 03") + QString(14, QLatin1Char(' ')) + QStringLiteral("--> STX A   B   ETX ")
          + QString(16, QLatin1Char(' '))}},
        {"eight characters: one full line", QByteArray("ABCDEFGH"),
         {QStringLiteral("41 42 43 44 45 46 47 48  --> A   B   C   D   E   F   G   H   ")}},
        {"nine characters: two lines", QByteArray("ABCDEFGHI"),
         {QStringLiteral("41 42 43 44 45 46 47 48  --> A   B   C   D   E   F   G   H   "),
          QStringLiteral("49") + QString(23, QLatin1Char(' ')) + QStringLiteral("--> I   ") + QString(28, QLatin1Char(' '))}},
        {"blank, DEL and high codes", QByteArray(" \x7F\x80\xFF\t\x1B\x15\x06", 8),
         {QStringLiteral("20 7F 80 FF 09 1B 15 06  -->     .   .   .   TAB ESC NAK ACK ")}},
        {"empty frame", QByteArray(), {QStringLiteral(" ---> NESSUN MESSAGGIO <--- ")}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        const QStringList righe = DumpHex(c.frame);
        EXPECT_EQ(righe, c.righe);
        // The notice for an empty frame is not padded to the full width.
        if (!c.frame.isEmpty()) {
            for (const QString &r : righe)
                EXPECT_EQ(r.size(), 61);
        }
    }

    // Every control code has its name.
    QByteArray controlli;
    for (int i = 0; i < 32; ++i)
        controlli.append(char(i));
    const QString celle = [&] {
        QString s;
        // The name cells start at column 29, after 25 columns of hex and the 4 of the arrow. The
        // 32 codes fill four lines, joined here into one text.
        for (const QString &r : DumpHex(controlli))
            s += r.mid(29);
        return s;
    }();
    EXPECT_EQ(celle, QStringLiteral("NUL SOH STX ETX EOT ENQ ACK BEL BS  TAB LF  VT  FF  CR  SO  SI  "
                                    "DLE DC1 DC2 DC3 DC4 NAK SYN ETB CAN EM  SUB ESC FS  GS  RS  US  "));

    // A frame far longer than a 16-bit count is dumped whole.
    const QStringList lunghe = DumpHex(QByteArray(40001, 'Z'));
    // 40001 / 8 gives 5000 full lines and one more for the last character.
    EXPECT_EQ(lunghe.size(), 5001);
    EXPECT_TRUE(lunghe.last().startsWith(QStringLiteral("5A    ")));
}

TEST_F(Trace, SwitchedOffWritesNothing)
{
    m_stato.DebugAttivo = false;
    DebugLog(m_stato, QStringLiteral("comando"));
    DebugHex(m_stato, QByteArray("\x02" "AB\x03"));
    // The notice for an empty frame must obey the switch as well.
    DebugHex(m_stato, QByteArray());
    DebugHex(m_stato, QStringLiteral("\u0002AB"));
    DebugErrore(m_stato, AppError(60, QStringLiteral("Timeout")));
    // The file must not even be created: an empty log would already be a failure.
    EXPECT_FALSE(QFile::exists(logPath()));
}

TEST_F(Trace, LinesGoIntoTheLog)
{
    m_stato.DebugAttivo = true;
    DebugLog(m_stato, QStringLiteral("--> 1000"));
    // Characters as the serial port hands them over: one per byte.
    DebugHex(m_stato, QStringLiteral("\u0002€\u0003"));
    DebugHex(m_stato, QString());
    // Only the error's text is logged, not its number.
    DebugErrore(m_stato, AppError(8002, QStringLiteral("Numero di porta non valido")));
    // A state without a log writes nowhere.
    EcrState senzaLog;
    // The trace is switched on here, so the missing log alone has to stop the writing.
    senzaLog.DebugAttivo = true;
    DebugLog(senzaLog, QStringLiteral("niente log"));
    EXPECT_EQ(leggi(), QByteArray("--> 1000\r\n"
                                  "02 80 03                 --> STX .   ETX                     \r\n"
                                  " ---> NESSUN MESSAGGIO <--- \r\n"
                                  "ERRORE --> Numero di porta non valido\r\n"));
}
