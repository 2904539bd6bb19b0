// The print of any grid list: the user picks and orders the visible columns,
// sets the margins, and the rows are laid out on pages in the best fitting
// font and orientation and shown in the preview.
#pragma once

#include "data/AppContext.h"

#include <QString>

class iGrid;
class QWidget;

namespace frmPrintIGrid {
// Returns once the window is closed or the print started from it has ended,
// so the caller may change its grid again right after.
void ShowPrint(AppContext &ctx, iGrid &grid, const QString &title, bool printDirect, QWidget *parent = nullptr);
}
