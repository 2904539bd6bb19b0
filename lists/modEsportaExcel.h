// The export of a grid's visible columns and every row to a new Excel 97-2003
// workbook with one table "DATA", typed from each column's alignment and
// number format. It asks before replacing a file and reports the outcome.
#pragma once

#include "data/AppContext.h"

#include <QString>

class iGrid;

void EsportaExcel(AppContext &ctx, iGrid &grid, const QString &path);
