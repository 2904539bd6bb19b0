// Trace routines of the fiscal-printer traffic.
#include "fiscal/modDebug.h"

#include "fiscal/modFiskora.h"
#include "platform/Ansi.h"
#include "platform/AppError.h"
#include "shell/clsLogFile.h"

#include <exception>

namespace {

// Bytes per dump line. A 10-byte frame gives two lines, the second with two real cells and six
// blank ones.
constexpr int kBlocco = 8;
// Eight hex cells of three characters make 24; the 25th column is the blank that keeps the last
// cell off the arrow.
constexpr int kLarghezzaHex = 25;

const char *const kNomiControllo[32] = {
    "NUL ", "SOH ", "STX ", "ETX ", "EOT ", "ENQ ", "ACK ", "BEL ",
    "BS  ", "TAB ", "LF  ", "VT  ", "FF  ", "CR  ", "SO  ", "SI  ",
    "DLE ", "DC1 ", "DC2 ", "DC3 ", "DC4 ", "NAK ", "SYN ", "ETB ",
    "CAN ", "EM  ", "SUB ", "ESC ", "FS  ", "GS  ", "RS  ", "US  ",
};

// Each branch returns exactly four characters, so the character column stays aligned. The test
// against 32 also keeps the index inside the name table.
QString cella(unsigned char code)
{
    if (code < 32)
        return QLatin1String(kNomiControllo[code]);
    if (code < 127)
        return QChar(code) + QStringLiteral("   ");
    return QStringLiteral(".   ");
}

// The log to write into, null while the trace is off or there is no log.
clsLogFile *traccia(const EcrState &stato)
{
    // Flag and log are read again on each call, so switching the trace takes effect from the next
    // line written.
    return stato.DebugAttivo ? stato.LogFile : nullptr;
}

// The log must not be null: callers test the result of traccia first.
void scrivi(clsLogFile *log, const QString &riga)
{
    log->WriteLine(riga, false, false);
}

} // namespace

QStringList DumpHex(const QByteArray &frame)
{
    // Without this case the loop would not run, and an empty frame would leave no mark in the log.
    if (frame.isEmpty())
        return {QStringLiteral(" ---> NESSUN MESSAGGIO <--- ")};
    QStringList righe;
    // Positions are counted in full width: a long frame is dumped whole
    // instead of ending in an overflow after 32767 characters.
    for (qsizetype inizio = 0; inizio < frame.size(); inizio += kBlocco) {
        QString hex, caratteri;
        for (int i = 0; i < kBlocco; ++i) {
            const qsizetype pos = inizio + i;
            if (pos < frame.size()) {
                // Plain char may be signed; the cast keeps a byte such as 0xE8 at 232, shown as E8
                // and ".".
                const auto code = static_cast<unsigned char>(frame.at(pos));
                hex += QStringLiteral("%1 ").arg(code, 2, 16, QLatin1Char('0')).toUpper();
                caratteri += cella(code);
            } else {
                // Blanks fill a short last block: bytes 02 41 give "02 41 ", 18 blanks and the
                // separating one, then "--> STX A   " and 24 blanks.
                hex += QStringLiteral("   ");
                caratteri += QStringLiteral("    ");
            }
        }
        righe << hex.leftJustified(kLarghezzaHex, QLatin1Char(' ')) + QStringLiteral("--> ") + caratteri;
    }
    return righe;
}

void DebugLog(const EcrState &stato, const QString &text)
{
    if (clsLogFile *log = traccia(stato))
        scrivi(log, text);
}

void DebugHex(const EcrState &stato, const QByteArray &frame)
{
    clsLogFile *log = traccia(stato);
    if (!log)
        return;
    // A failed dump becomes a log line instead of interrupting the caller's exchange with the
    // printer. The dump is complete before its first line is written, so a failure while building
    // it leaves no partial dump.
    try {
        for (const QString &riga : DumpHex(frame))
            scrivi(log, riga);
    } catch (const AppError &e) {
        scrivi(log, QStringLiteral("ERRORE HEX--> ") + e.description());
    } catch (const std::exception &e) {
        scrivi(log, QStringLiteral("ERRORE HEX--> ") + QString::fromUtf8(e.what()));
    }
}

void DebugHex(const EcrState &stato, const QString &frame)
{
    // The conversion is skipped, not only the writing, while the trace is off.
    if (traccia(stato))
        DebugHex(stato, ToAnsi(frame));
}

void DebugErrore(const EcrState &stato, const QString &description)
{
    if (clsLogFile *log = traccia(stato))
        scrivi(log, QStringLiteral("ERRORE --> ") + description);
}

void DebugErrore(const EcrState &stato, const AppError &error) { DebugErrore(stato, error.description()); }
