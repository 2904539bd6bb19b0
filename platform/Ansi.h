// Windows-1252, the code page of the program's settings files and of the text
// it exchanges with older files and devices: conversion both ways, writing
// "?" for what the code page cannot hold, as the system conversion did.
#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

// One byte per character. A character the code page lacks becomes '?'; a
// surrogate pair (one character outside the Basic Multilingual Plane) becomes
// a single '?'. The five bytes the code page leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) come from the C1 controls of the same value, so that
// FromAnsi followed by ToAnsi gives back every byte unchanged.
QByteArray ToAnsi(const QString &text);

// Every byte decodes: 0x00..0x7F and 0xA0..0xFF as Latin-1, 0x80..0x9F through
// the code page's own table, the undefined ones to the C1 control of the same
// value.
QString FromAnsi(const QByteArray &bytes);

// True when `c` has a byte of its own in Windows-1252 (ToAnsi keeps it).
bool IsAnsiRepresentable(QChar c);

// The line end of that text, wherever it goes: files, printers, mail and the
// message boxes' lines.
inline constexpr char kCrLf[] = "\r\n";
