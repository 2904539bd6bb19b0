// The Olivetti ELA frame, shared by the three Olivetti drivers: STX, the
// command code and the fields, each behind its length character (32 plus
// its length), a four-digit upper-case hexadecimal sum of everything after
// STX, and ETX; the answer of the same shape read field by field; and the
// number forms the commands carry.
#pragma once

#include "platform/Currency.h"

#include <QByteArray>
#include <QString>
#include <initializer_list>
#include <vector>

namespace ela {

constexpr char STX = '\x02';
constexpr char ETX = '\x03';
constexpr char ACK = '\x06';
constexpr char XON = '\x11';
constexpr char XOFF = '\x13';
constexpr char NAK = '\x15';

// The longest code or field: its length character is one byte.
constexpr int kMaxCampo = 223;

// The length character and the text; a text past kMaxCampo throws AppError 5.
QByteArray ConLunghezza(const QByteArray &testo);
// The body of a command: the code, then field k while it is not empty or
// `minCampi` is at least k; the first field that is neither ends the body.
QByteArray Corpo(const QByteArray &codice, const std::vector<QByteArray> &campi, int minCampi);
// The body with every field up to the last non-empty one (empty ones before
// it as the bare length character).
QByteArray CorpoFinoAllUltimo(const QByteArray &codice, const std::vector<QByteArray> &campi);

// The sum of the byte codes of `corpo`.
long Somma(const QByteArray &corpo);
// STX, the body, the last four hexadecimal digits of its sum, ETX.
QByteArray Frame(const QByteArray &corpo);
// As Frame, for the printers that take the sum as a signed 16-bit number:
// a body whose sum passes 32767 throws AppError 6 (overflow).
QByteArray BuildFrame(const QByteArray &corpo);

// An answer from its STX up to its ETX, cut into the echoed code and its
// first four fields. Every length is checked against the frame: a length
// character below 32 throws AppError 5, a field that claims more than the
// frame holds takes what is there.
struct Risposta
{
    QByteArray codice;
    QByteArray campi[4];
};
// `frame` begins with STX and ends with ETX; fewer than seven bytes throw
// AppError 5 (nothing can be read from them).
Risposta LeggiRisposta(const QByteArray &frame);

// The first complete frame of `buffer` (from its first STX up to the first
// ETX after it); empty when there is none yet.
QByteArray PrimoFrame(const QByteArray &buffer);

// Number forms.
// The shortest decimal form of a single-precision value (at most seven
// significant digits) with `separatore`; below 1 without the zero before the
// separator when `senzaZero`.
QString NumeroBreve(double valore, QChar separatore, bool senzaZero);
// The shortest decimal form of an amount (up to four decimals).
QString ImportoBreve(Currency valore, QChar separatore, bool senzaZero);
// Two decimals, decimal point ("#0.00" with the comma turned into a point).
QByteArray Importo(Currency valore);
// Two decimals with the decimal comma of the shop's settings.
QByteArray ImportoVirgola(Currency valore);

// Text from outside as the printer's one-byte code page, without control
// bytes, the line's delimiters included, cut to `limite` bytes (-1: no cut).
// Nothing else is changed: blanks stay where they are.
QByteArray Testo(const QString &testo, int limite = -1);

} // namespace ela
