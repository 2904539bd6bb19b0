#include "lists/frmPrintIGrid.h"

// Placeholder until the print window lands.
void frmPrintIGrid::ShowPrint(AppContext &, iGrid &, const QString &, bool, QWidget *) {}
