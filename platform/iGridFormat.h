// Display formats of the grid: the number and date patterns the windows give
// their columns ("#,##0.00", "0.00", "#0.000", "dd/mm/yyyy" ...) applied the
// Italian way (decimal comma, "." grouping), and the plain text a value shows
// when its column has no format.
#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace iGridFormat {

// The value as the grid shows it. An empty format gives the plain form:
// numbers with the decimal comma and no grouping, dates as dd/mm/yyyy (with
// the time when it is not midnight), text unchanged. A number pattern applies
// to numbers and to text that reads as a number; a date pattern to dates and
// to text in the stored or shown date form. A value the pattern does not fit
// keeps its plain form. Null shows nothing.
QString Format(const QVariant &value, const QString &format = QString());

// A date value, or text in the stored form "yyyy-mm-dd[ hh:mm:ss]" or the
// shown form "dd/mm/yyyy[ hh:mm:ss]" (time also with "."), as a date and time.
bool AsDateTime(const QVariant &value, QDateTime &out);

// True for a pattern made of date and time parts (d, m, y, h, n, s) and no
// digit placeholders.
bool IsDateFormat(const QString &format);

} // namespace iGridFormat
