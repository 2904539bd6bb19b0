// The frame of the RCH PRINTF protocol and of its Onda form: STX, "01", the
// length, "N", the command character and its data, the sequence digit, two
// hexadecimal check digits (exclusive or), ETX; and the reading of the data
// of an answer frame.
#pragma once

#include <QByteArray>

namespace rchprintf {

constexpr char STX = 0x02, ETX = 0x03, ACK = 0x06, NAK = 0x15;

// The Onda printer counts one more in the length and sends a blank before
// the sequence digit.
enum class FormaFrame { Printf, Onda };

// The two upper-case hexadecimal digits of the exclusive or of `corpo`.
QByteArray Controllo(const QByteArray &corpo);

// The frame of command character `comando` ("=", "<" or ">") with `dati`
// and sequence digit `sequenza` (0 to 9).
QByteArray Frame(FormaFrame forma, char comando, const QByteArray &dati, int sequenza);

// Where the answer frame that begins at the first STX of `buffer` ends: the
// index of its ETX, or -1 while it is not whole.
qsizetype FineRisposta(const QByteArray &buffer);

// The data of that answer: from its eighth byte, as many bytes as its three
// length digits say, never past its ETX nor past the buffer. False when the
// buffer holds no STX.
bool DatiRisposta(const QByteArray &buffer, QByteArray &dati);

} // namespace rchprintf
