// The Dataprocess frame: STX, a two-digit frame counter, "V", the group
// digit, the three-digit command number, the data, a two-digit decimal sum
// and ETX; the fixed-width numbers of the data; and the fields of an answer,
// read only where the answer holds them.
#pragma once

#include <QByteArray>

namespace dataprocess {

constexpr char STX = '\x02';
constexpr char ETX = '\x03';
constexpr char ACK = '\x06';

// The bytes no text from outside may carry inside a frame.
inline const QByteArray kDelimitatori = QByteArray("\x02\x03\x06", 3);

// The last two decimal digits of the sum of the byte codes.
QByteArray Checksum(const QByteArray &corpo);
// The whole frame of a command; `sequenza` 0 to 99.
QByteArray Frame(int sequenza, char gruppo, int numero, const QByteArray &dati);

// `valore` with at least `cifre` digits, leading zeros after the sign.
QByteArray Cifre(long long valore, int cifre);

// What an answer frame (STX up to ETX) says.
struct Risposta
{
    bool errore = false;     // "ERR" at positions 5 to 7
    int numeroErrore = 0;    // positions 10 and 11; 0 when the answer lacks them
    QByteArray codice;       // positions 5 to 8: group and number echoed; "" when too short
};
Risposta LeggiRisposta(const QByteArray &frame);

// Whether the echoed code answers the command `atteso` (group and number).
bool EcoCorrisponde(const QByteArray &atteso, const QByteArray &eco);

// The text of an error number of an "ERR" answer.
const char *TestoErrore(int numero);

} // namespace dataprocess
