// VNI Vietnamese: text typed as plain letters followed by mark digits
// ("Tie61ng" for "Tiếng") turned into precomposed Unicode letters, and
// precomposed Vietnamese letters turned back into their base letters.
#pragma once

#include <QString>

namespace mUnicode {

// Fills the letter tables and the digit lists. Until the first call both
// conversions leave every text unchanged; later calls rebuild the same content.
void BuildVniTables();

// A mark digit (1 acute, 2 grave, 3 hook, 4 tilde, 5 dot below, 6 circumflex,
// 7 horn, 8 breve, 9 stroke) combines with the letter that ends the result so
// far, when the letter can take it; otherwise it stays a character. The first
// character is always copied unchanged.
QString ConvertVni(const QString &text);

// Every precomposed Vietnamese letter becomes its base letter (ấ -> a, Đ -> D);
// characters from "@" to "~" are never touched.
QString StripVietMarks(const QString &text);

} // namespace mUnicode
