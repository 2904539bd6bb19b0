// The number rules many places share: the number a text begins with, read
// under the rules of the place that reads it, and VAT put into or taken out
// of an amount.
#pragma once

#include <QString>
#include <optional>

// What the reader skips before the number.
enum class BianchiIniziali {
    Spazi,      // spaces only
    SpaziTab,   // spaces and tabs
    Tutti,      // any white space
    Ovunque,    // spaces, tabs and line ends anywhere, inside the number too
};

// The rules of one reader: what may stand before the number and what the
// number may hold besides its digits.
struct RegoleNumero
{
    BianchiIniziali Bianchi = BianchiIniziali::Spazi;
    bool Segno = true;        // a "+" or "-" in front
    bool Decimali = true;     // "." and the decimal digits
    bool Esponente = false;   // "E", "e", "D" or "d" and the exponent's digits
};

// The number `testo` begins with ("12.5abc" gives 12.5); 0 when it begins
// with none, or with one too large to be a number.
double NumeroIniziale(const QString &testo, const RegoleNumero &regole);

// The whole number `testo` begins with, read as NumeroIniziale reads it but
// without decimals or exponent: 0 when it begins with no digit; nothing when
// it has more than kCifreIntere digits after its leading zeros, which no
// counter or document number reaches.
constexpr int kCifreIntere = 18;
std::optional<qint64> InteroIniziale(const QString &testo, const RegoleNumero &regole);

// The precision of the VAT factor 1 + rate / 100. The stored figures of the
// documents were computed with the factor in single precision, and so must
// every figure that nets or grosses them again; other places work in double.
enum class PrecisioneIva { Singola, Doppia };

// The factor 1 + rate / 100 in the given precision, as a double.
double FattoreIva(float aliquota, PrecisioneIva precisione);
// An amount with VAT, taken out: amount / factor.
double ScorporaIva(double lordo, float aliquota, PrecisioneIva precisione);
// An amount without VAT, put in: amount * factor.
double AggiungiIva(double netto, float aliquota, PrecisioneIva precisione);
