// The fiscal-printer traffic trace: text lines, hex-and-character dumps of
// frames and error lines, written into the program's log while the drivers'
// debug flag is on, and costing nothing but the flag test while it is off.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class AppError;
struct EcrState;

// The switch and the log are the fiscal state's: DebugAttivo, which each
// driver sets from the DEBUG key of its model's section of FISKORA2.INI when
// it is created (so the driver created last decides), and LogFile, the
// program's log. Each does nothing while the switch is off or without a log;
// lines go through the log's WriteLine with no separator and no clearing.
void DebugLog(const EcrState &stato, const QString &text);
// A frame of bytes, or of characters one per byte (Windows-1252).
void DebugHex(const EcrState &stato, const QByteArray &frame);
void DebugHex(const EcrState &stato, const QString &frame);
// "ERRORE --> " and the error's description.
void DebugErrore(const EcrState &stato, const AppError &error);
void DebugErrore(const EcrState &stato, const QString &description);

// The dump lines of a frame, one per block of 8 bytes, 61 characters each:
// the codes as two upper-case hex digits and a blank (three blanks past the
// end), one blank, "--> ", then a 4-character cell per byte: the control
// character's name for 0..31, the character itself for 32..126, "." for 127
// and above (four blanks past the end). An empty frame gives the single line
// " ---> NESSUN MESSAGGIO <--- ".
QStringList DumpHex(const QByteArray &frame);
