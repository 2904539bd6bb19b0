#include "lists/modEsportaExcel.h"

// Placeholder until the workbook writer lands.
void EsportaExcel(AppContext &, iGrid &, const QString &) {}
