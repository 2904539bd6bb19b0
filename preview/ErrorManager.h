// The library's one way of reporting a failure: the error texts, the raise
// that records every error in the system log and in the day's log file, the
// day's log file with its system-information header, and the few helpers the
// classes share (folder paths, the process check of a container window).
#pragma once

#include "preview/Pagora.h"

#include "platform/MsgBox.h"

#include <QDate>
#include <QString>

class Clock;
class QWidget;

namespace Pagora {

// The library's name as its sources and log folders spell it.
inline constexpr char kLibraryName[] = "Pagora";
// The library's own version, written in the log header.
constexpr int kVersionMajor = 1, kVersionMinor = 0, kVersionRevision = 19;

// The text of a library error number ("Unknown error." for any other).
PAGORA_EXPORT QString ErrorText(int number);

// Builds the source, fills an empty description from the table (numbers
// above 1000), records the error and throws it. Never returns.
[[noreturn]] PAGORA_EXPORT void RaiseError(int number, const QString &className, const QString &member,
                                           const QString &description, int line = 0);

// A run-time error passed on with its usual number and standard text, not
// recorded (as the platform's own errors reach a caller).
[[noreturn]] PAGORA_EXPORT void PlatformError(ErroreSistema number, const QString &source);

// The system log entry and the five lines of one error in the day's log.
PAGORA_EXPORT void WriteEvent(const QString &description, const QString &source, int number);
// Appends one dated line to the day's log file, creating folders, file and
// header as needed; one trailing CR LF of `text` is removed (from the
// caller's text too). Every failure is passed over.
PAGORA_EXPORT void WriteLog(QString &text);
// The six lines of system information of the log header, CR LF between them.
PAGORA_EXPORT QString SystemInfo();

// Creates every missing folder of `path` (a trailing separator is added to
// the caller's text); false at the first folder that cannot be made.
PAGORA_EXPORT bool MakePath(QString &path);
PAGORA_EXPORT bool FolderExists(const QString &path);

// The root of the daily log folders: the per-user state folder
// ($XDG_STATE_HOME/QUINDARO/, ~/.local/state when unset), with a trailing
// separator. The folder that holds an installed library is not writable, so
// the logs live with the user.
PAGORA_EXPORT QString LogRootFolder();
// The day's log file for a date: root + "PagoraLog2024/03/07.log".
PAGORA_EXPORT QString LogFilePath(const QDate &day);

// The folder that holds the library file, with a trailing separator.
PAGORA_EXPORT QString LibraryFolder();

// True when `window` is a window of this process; a container given by a
// client must be one.
PAGORA_EXPORT bool IsOwnProcessWindow(const QWidget *window);

// The library carries its own copy of the program's clock and message-box
// seam: a host hands it the clock in use and the answers to its boxes.
PAGORA_EXPORT void UseClock(Clock *clock);
PAGORA_EXPORT MsgBoxHandler UseMsgBoxHandler(MsgBoxHandler handler);

} // namespace Pagora
