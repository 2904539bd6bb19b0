// The small helpers nearly every window and database routine calls: Null-safe
// field reads, typed numbers, text cut for a column, the one error report, and
// the shared touches of the user interface (select all, drop-down, hourglass).
#pragma once

#include "data/AppContext.h"
#include "platform/AppError.h"

#include <QString>
#include <QVariant>

class QComboBox;
class QWidget;

// Text form of a value: "" for Null, numbers with the decimal comma and no
// grouping (12.5 gives "12,5"), dates as dd/mm/yyyy. A value without a text
// form throws AppError 13.
QString NullStr(const QVariant &value);
// The value itself, or the integer 0 for Null (a text stays a text).
QVariant NullVal(const QVariant &value);

// Removes spaces (only spaces: not tabs, not non-breaking spaces) at both ends.
QString TrimBlanks(const QString &text);

// Reports an unexpected error: "Errore <n>: <description> - <place>" with the
// stop icon and the OK button, and waits until it is closed.
void ShowError(long number, const QString &description, const QString &place);
void ShowError(const AppError &error, const QString &place);

// A number typed or shown by the program, read the Italian way ("," decimal,
// "." grouping). With dotsAreThousands every "." is grouping; without it a
// lone "." is the decimal mark, as users type it. Text that is no number gives
// 0 or the number its leading digits form; the result keeps four decimals.
double ValNum(const QString &text, bool dotsAreThousands = false);
double ValNum(const QVariant &value, bool dotsAreThousands = false);
inline double ValNum(const char *text, bool dotsAreThousands = false)
{
    return ValNum(QString::fromUtf8(text), dotsAreThousands);
}

// Text trimmed and cut to `length` characters, then with every quote doubled
// (so the result may exceed the length by the number of quotes). Callers that
// bind their values use it for the trim and the cut. A negative length throws
// AppError 5.
QString SqlStr(const QVariant &value, int length);

// Selects the whole text of a line edit, an editable combo box, a spin box or
// a text box. A widget without a text to select throws AppError 438.
void SelectAll(QWidget *control);
// Opens the list of a combo box that holds entries, lets pending events run
// once and ends any hourglass; an empty combo box is left alone.
void DropDown(QComboBox *combo);
// The hourglass over every window of the program, and back to the arrow.
// There is no nesting: the first MouseNormal ends the hourglass.
void MouseBusy();
void MouseNormal();

// True when the article is a service (AR_ISSERVICE set); services move no
// stock. A blank code, an unknown code or a failed query give false.
bool IsServizio(AppContext &ctx, const QString &code);

namespace GlobalTesti {
inline const char *kLuogoValNum = "procedura Dravon.AppCommon.ValNum";
}
