// The Custom RT frame: STX, "000", the command's group and number, the data,
// a two-digit checksum and ETX; and the checks an answer passes before any of
// its fields is read.
#pragma once

#include <QByteArray>

namespace customrt {

constexpr char STX = '\x02';
constexpr char ETX = '\x03';
constexpr char ACK = '\x06';
constexpr char NAK = '\x15';

// The bytes no text from outside may carry inside a frame.
inline const QByteArray kDelimitatori = QByteArray("\x02\x03\x06\x15", 4);

// Sum of the byte codes modulo 100 as two digits. The sum is kept in a
// signed 16-bit integer, as the printers take it: a sum past 32767 throws
// AppError 6 (overflow) and the exchange fails as an internal error.
QByteArray Checksum(const QByteArray &corpo);
// The whole message of a command; throws as Checksum.
QByteArray Messaggio(const QByteArray &gruppo, const QByteArray &numero, const QByteArray &dati);

// An answer frame from its STX up to the checksum, ETX removed: long enough
// for the command echo (positions 5-8) and the checksum, with the right
// checksum over positions 2 to the one before the checksum.
bool RispostaValida(const QByteArray &senzaEtx);

} // namespace customrt
