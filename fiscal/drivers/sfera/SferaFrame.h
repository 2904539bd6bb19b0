// The SFERA frame: STX, a length byte (command and data plus 35), the
// command ("K" key codes, "!P" a printed line, "|" the serial number), the
// data, ETX and an XOR check; the key codes a number is typed with; and the
// dump of a frame as the driver's own log shows it.
#pragma once

#include "platform/Currency.h"

#include <QByteArray>
#include <QStringList>

namespace sfera {

constexpr char STX = '\x02';
constexpr char ETX = '\x03';
constexpr char ACK = '\x06';
constexpr char BEL = '\x07';   // the printer's error signal
constexpr char NAK = '\x15';
constexpr char ESC = '\x1B';   // the printer is busy: pause, then send again

// Command and data together: the length byte carries at most this many.
constexpr int kMaxCorpo = 220;
constexpr int kScartoLunghezza = 35;

// Keys of the "K" frames.
namespace Tasto {
constexpr char Virgola = 0x0C;
constexpr char Per = 0x0D;         // between quantity and price
constexpr char Contante = 0x1A;
constexpr char Credito = 0x18;     // not paid
constexpr char Assegni = 0x33;
constexpr char Carte = 0x36;
constexpr char Bancomat = 0x7D;
constexpr char Reso = 0x1F;        // prefix of a return line
constexpr char Subtotale = 0x1D;
constexpr char ScontoPercento = 0x21;
constexpr char MaggiorazionePercento = 0x22;
constexpr char ScontoValore = 0x23;
constexpr char Cassetto = 0x25;
constexpr int BaseReparto = 74;    // department n is the key n + 74
}

// The XOR of every byte.
char Controllo(const QByteArray &bytes);
// The whole frame; empty when command and data exceed kMaxCorpo.
QByteArray BuildFrame(const QByteArray &comando, const QByteArray &dati);

// Each digit as the byte of its value, "." and "," as the decimal-point key;
// every other character is dropped.
QByteArray EncodeDigits(const QByteArray &testo);
// The shortest decimal text of an amount: "." as the mark, no leading zero
// before it (".5"), no trailing zeros ("12.5", "10"); 0 is "0".
QByteArray Numero(Currency valore);
// The same for a single-precision value, as it stands (not rounded).
QByteArray Numero(float valore);
// As the log writes a number: a leading blank unless it is negative.
QString NumeroLog(Currency valore);
QString NumeroLog(float valore);

// The dump lines of a frame: ten bytes a line, each as its hex code in four
// columns, " -->", then each as a four-column cell (control names, the
// character itself, or ".").
QStringList DumpFrame(const QByteArray &bytes);

} // namespace sfera
