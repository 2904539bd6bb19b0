// The grid export: every visible column and every row of a list grid into
// a new workbook, typed from the columns' alignment and format.
#include "lists/modEsportaExcel.h"

#include "data/Riporta.h"
#include "data/modGlobal.h"
#include "data/modLingua.h"
#include "lists/ScrittoreXls.h"
#include "platform/MsgBox.h"
#include "platform/iGrid.h"

#include <QFileInfo>

namespace {

// The workbook type of a grid column: only a column right-aligned with no
// other flag is a number, and an amount when it shows one of the two
// amount formats; everything else is text, whatever it holds.
TipoColonna tipoDi(const AppContext &ctx, iGrid &grid, int col)
{
    if (grid.ColAlign(col) != iGridTextFlags::kRight)
        return TipoColonna::Testo;
    const QString formato = grid.ColFormat(col);
    if (formato == ctx.Formati.FormatoImponibili || formato == ctx.Formati.FormatoValuta)
        return TipoColonna::Valuta;
    return TipoColonna::Numero;
}

QVariant valoreDi(TipoColonna tipo, const QVariant &cella)
{
    switch (tipo) {
    case TipoColonna::Valuta:
        return ValNum(NullVal(cella), true);
    case TipoColonna::Numero:
        return ValNum(NullVal(cella), false);
    case TipoColonna::Testo:
        break;
    }
    // A text column takes the value as the grid holds it; a number or a date
    // in it is written in the form the program shows it.
    if (cella.isNull() || cella.typeId() == QMetaType::QString)
        return cella;
    return NullStr(cella);
}

} // namespace

void EsportaExcel(AppContext &ctx, iGrid &grid, const QString &path)
{
    bool occupato = false;
    RiportaIn(LuogoModulo(u"EsportaExcel", u"modEsportaExcel"), [&] {
        if (QFileInfo::exists(path)) {
            if (MsgBoxW(Traduci(QStringLiteral("FILEGIAESISTENTESOVRASCRIVO")), MsgBoxStyle::kConfirm) != MsgBoxAnswer::kYes)
                return;
            // The old file is replaced only once the new one is complete.
        }
        MouseBusy();
        occupato = true;
        QStringList intestazioni;
        QVector<TipoColonna> tipi;
        QVector<int> colonne;
        for (int c = 1; c <= grid.ColCount(); ++c) {
            if (!grid.ColVisible(c))
                continue;
            colonne.append(c);
            intestazioni.append(grid.ColHeaderText(c));
            tipi.append(tipoDi(ctx, grid, c));
        }
        ScrittoreXls xls;
        if (!xls.AggiungiFoglio(QStringLiteral("DATA"), intestazioni, tipi))
            throw AppError(Errori::kValoreNonValido, xls.error());
        QVector<QVariant> valori(colonne.size());
        const int righe = grid.RowCount();
        for (int r = 1; r <= righe; ++r) {   // hidden rows too
            for (int i = 0; i < colonne.size(); ++i)
                valori[i] = valoreDi(tipi[i], grid.CellValue(r, colonne[i]));
            xls.AggiungiRiga(valori);
        }
        QString errore;
        if (!xls.Salva(path, errore))
            throw AppError(Errori::kAccessoFile, errore);
        MouseNormal();
        occupato = false;
        // Only a workbook really written is announced; a failure is reported
        // by the guard instead.
        MsgBoxW(Traduci(QStringLiteral("DATIESPORTATIIN")) + QLatin1Char(' ') + path, MsgBoxStyle::kOk);
    });
    if (occupato)
        MouseNormal();
}
