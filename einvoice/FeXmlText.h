// Text helpers of the electronic-invoice file: the escaping of a value, the
// fixed-decimal number form, and the plain forms that the format's character
// repertoire (Latin-1) asks for.
#pragma once

#include <QString>

// The escaping every text value of the file goes through: "&", "<", ">",
// the double quote, the apostrophe and the typographic apostrophe become
// entities, the euro sign and the characters U+00A0-U+00FF, U+017E, U+0178
// and U+009D become decimal character references; everything else passes
// unchanged. Idempotent it is not: "&lt;" becomes "&amp;lt;".
QString CleanForXML(const QString &text);

// `Value` with a point, no grouping, at least one integer digit and exactly
// `Decimals` decimals. The value is first taken to 15 significant digits and
// then rounded half away from zero, so a four-decimal amount widened to a
// double rounds as its exact decimal form would (0.015 gives "0.02"). A
// result that rounds to zero carries no minus sign. Decimals 0 gives no point.
QString FormatDenaro(double Value, int Decimals);

// The plain form of the typographic characters users paste in from word
// processors, which the format's Latin-1 fields refuse: single quotes and
// primes become "'", double quotes "\"", every dash and the minus sign "-",
// the ellipsis "...", the euro sign "EUR". Nothing else changes, and a text
// already plain is returned unchanged. The writer applies it to every text
// before escaping it; a check of a text's length or repertoire must measure
// this form.
QString PlainTextForXML(const QString &text);

// True when every character of `text` may stand in an XML 1.0 document
// (no control characters other than tab, line feed and carriage return, no
// U+FFFE/U+FFFF, no unpaired surrogate).
bool IsValidXmlText(const QString &text);
