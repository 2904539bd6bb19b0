// Text helpers of the electronic-invoice file.
#include "einvoice/FeXmlText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

// Turns model values into text that can stand in the invoice file. A text is meant to go through
// three steps in order: typographic characters are made plain, the result is tested for characters
// XML refuses, and then it is escaped. Amounts take a path of their own, from a double to a
// fixed-decimal string built digit by digit. The functions keep no state and leave their argument
// untouched.
QString CleanForXML(const QString &text)
{
    QString s = text;
    // The ampersand goes first, so the entities inserted below stay intact.
    s.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    s.replace(QChar(0x20AC), QLatin1String("&#8364;"));
    s.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    s.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    s.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    s.replace(QLatin1Char('\''), QLatin1String("&apos;"));
    s.replace(QChar(0x2019), QLatin1String("&apos;"));

    // The characters above 156 in the Windows-1252 code page, by their
    // Unicode code points.
    QString out;
    out.reserve(s.size());
    // The entities put in above are pure ASCII, so this pass leaves them whole. A letter such as
    // U+00E8 becomes "&#232;".
    for (const QChar c : std::as_const(s)) {
        const ushort u = c.unicode();
        if ((u >= 0x00A0 && u <= 0x00FF) || u == 0x017E || u == 0x0178 || u == 0x009D)
            out += QLatin1String("&#") + QString::number(u) + QLatin1Char(';');
        else
            out += c;
    }
    return out;
}

QString FormatDenaro(double Value, int Decimals)
{
    if (Decimals < 0)
        Decimals = 0;
    // Infinity and NaN would print as letters and leave no digits to lay out, so they count as
    // zero.
    if (!std::isfinite(Value))
        Value = 0;

    // Fifteen significant digits: d.dddddddddddddde[+-]xx
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(Value));
    std::string digits;
    // Only digits are gathered, so a decimal comma from the C locale does no harm. 0.015 prints as
    // 1.50000000000000e-02: the digits start 15, the exponent is -2 and `point` becomes -1.
    const char *p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits += *p;
    const int exponent = (*p == 'e') ? std::atoi(p + 1) : 0;
    // The value is 0.digits times ten to the power `point`.
    int point = exponent + 1;

    // Digits kept: those before the point and `Decimals` after it.
    const int keep = point + Decimals;
    // Even the first digit lies beyond the one that decides the rounding, so the value is zero:
    // 0.0004 with 2 decimals has point -3 and keep -1.
    if (keep < 0) {
        digits.clear();
        point = 0;
    } else if (keep < int(digits.size())) {
        // `keep` may be 0 here: 0.005 with 2 decimals drops all its digits, and the carry below
        // supplies the 1 of "0.01".
        const bool up = digits[size_t(keep)] >= '5';
        digits.resize(size_t(keep));
        if (up) {
            int i = keep - 1;
            for (; i >= 0; --i) {
                if (digits[size_t(i)] == '9') {
                    digits[size_t(i)] = '0';
                } else {
                    ++digits[size_t(i)];
                    break;
                }
            }
            // The carry ran off the front: 9.999 with 2 decimals goes from 999 to 000 and then to
            // 1000, and the point moves from 1 to 2, giving "10.00".
            if (i < 0) {
                digits.insert(digits.begin(), '1');
                ++point;
            }
        }
    }

    // Lay the digits out around the point.
    std::string intPart, fracPart;
    for (int pos = 0; pos < point; ++pos)
        intPart += pos < int(digits.size()) ? digits[size_t(pos)] : '0';
    // A negative position is a zero between the point and the first digit, as the first decimal of
    // 0.02 is.
    for (int pos = point; pos < point + Decimals; ++pos)
        fracPart += (pos >= 0 && pos < int(digits.size())) ? digits[size_t(pos)] : '0';
    // Leading zeros of the integer part go, one digit always stays.
    const size_t firstNonZero = intPart.find_first_not_of('0');
    intPart = firstNonZero == std::string::npos ? std::string("0") : intPart.substr(firstNonZero);

    const bool zero = intPart == "0" && fracPart.find_first_not_of('0') == std::string::npos;
    std::string result = (Value < 0 && !zero) ? "-" : "";
    result += intPart;
    if (Decimals > 0)
        result += "." + fracPart;
    return QString::fromLatin1(result.c_str());
}

QString PlainTextForXML(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // Surrogate halves match no case below, so a pair passes through intact.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case 0x2018: case 0x2019: case 0x201A: case 0x201B: case 0x2032:
            out += QLatin1Char('\'');
            break;
        case 0x201C: case 0x201D: case 0x201E: case 0x201F: case 0x2033:
            out += QLatin1Char('"');
            break;
        case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2015: case 0x2212:
            out += QLatin1Char('-');
            break;
        case 0x2026:
            out += QLatin1String("...");
            break;
        case 0x20AC:
            out += QLatin1String("EUR");
            break;
        default:
            out += c;
        }
    }
    return out;
}

bool IsValidXmlText(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const ushort u = text.at(i).unicode();
        if (u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D)
            return false;
        if (u == 0xFFFE || u == 0xFFFF)
            return false;
        // A pair is judged as one and its second half skipped; otherwise the next turn would
        // refuse that half as unpaired.
        if (QChar::isHighSurrogate(u)) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                return false;
            ++i;
        } else if (QChar::isLowSurrogate(u)) {
            return false;
        }
    }
    return true;
}
