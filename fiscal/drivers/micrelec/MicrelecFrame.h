// The Micrelec Edipos frame: STX, the packet ("a/", "3/S/...//1.000/..."),
// two checksum digits and ETX; and the answer the printer sends back: STX,
// error code, device and fiscal status, data fields, checksum, ETX.
#pragma once

#include <QByteArray>
#include <QStringList>
#include <optional>

namespace micrelec {

constexpr char STX = '\x02';
constexpr char ETX = '\x03';
constexpr char ENQ = '\x05';
constexpr char ACK = '\x06';
constexpr char NAK = '\x15';
constexpr char CAN = '\x18';

// The field separator of packets and answers: no text from outside may carry it.
inline const QByteArray kDelimitatori = QByteArray("/");

// The byte codes summed modulo 256, then modulo 100, as two digits.
QByteArray Checksum(const QByteArray &pacchetto);
QByteArray Frame(const QByteArray &pacchetto);

// The shortest answer: STX, "ee/dd/ff/", two checksum digits, ETX.
constexpr int kLunghezzaMinima = 13;

// An answer frame read by position (STX at position 1).
struct Risposta
{
    int errore = 0;          // positions 2-3, hexadecimal
    int device = 0;          // positions 5-6
    int fiscale = 0;         // positions 8-9
    bool occupato = false;   // error code "1A" or "0E"
    // The data fields, from position 11 up to the fifth character from the
    // end, split at every "/"; none when the answer is 13 characters or less.
    std::optional<QStringList> campi;
};

// Decodes an answer of at least kLunghezzaMinima characters. A status field
// that is not a byte (a negative number) throws AppError 6, as an overflow.
Risposta Decodifica(const QByteArray &risposta);

// The answer frame inside what came after the packet: the leading ACK
// dropped, then from the first STX up to the ETX after it; empty when there
// is no such frame or it is shorter than an answer can be.
QByteArray EstraiRisposta(const QByteArray &ricevuti);

} // namespace micrelec
