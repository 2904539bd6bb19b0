// The Epson FP frame: STX, a two-digit sequence number, "E", the command
// type and code, the data, a two-digit decimal sum and ETX; the fixed-width
// numbers and text fields of the data; and the lines of a non-fiscal
// document, in the shop's number format.
#pragma once

#include "platform/Currency.h"

#include <QByteArray>
#include <QString>

namespace epsonfp {

constexpr char STX = '\x02';
constexpr char ETX = '\x03';
constexpr char ACK = '\x06';
constexpr char NAK = '\x15';

// The bytes no text from outside may carry inside a frame.
inline const QByteArray kDelimitatori = QByteArray("\x02\x03\x06\x15", 4);

// The last two decimal digits of the sum of the byte codes.
QByteArray Checksum(const QByteArray &corpo);
// The whole frame; `tipo` may be empty.
QByteArray Frame(int sequenza, const QByteArray &tipo, const QByteArray &codice, const QByteArray &dati);
// The sequence number after `n`: 1 to 99, then 1 again.
int ProssimaSequenza(int n);

// `valore` with at least `cifre` digits, leading zeros after the sign.
QByteArray Cifre(long long valore, int cifre);
// An amount in cents, nine digits.
QByteArray Importo(Currency c);
// A quantity in thousandths, seven digits.
QByteArray Quantita(double q);
// A percentage in hundredths, four digits.
QByteArray Percentuale(double p);
// `testo` cut or padded with blanks to `larghezza`.
QByteArray Campo(const QByteArray &testo, int larghezza);

// A number in its signed form: a blank before a number that is not
// negative, "." as decimal point, no leading zero before it (" 12.5", " .5", "-3").
QString Segnato(double v);
QString Segnato(Currency c);
// A number in the shop's short form ("1,5", "2").
QString Breve(double v);
QString Breve(Currency c);
// "#0.00" and "#,##0.00" in the shop's form.
QString DueDecimali(Currency c);
QString Raggruppato(Currency c);

// `etichetta`, blanks and `valore` making `larghezza` characters; when the
// two do not fit, the one after the other.
QString RigaAllineata(const QString &etichetta, const QString &valore, int larghezza);

} // namespace epsonfp
