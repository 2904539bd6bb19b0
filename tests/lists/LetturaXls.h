// Independent readings of a written workbook for the tests: libfreexl in
// process, Python's xlrd and LibreOffice headless in child processes, each
// giving the same plain picture of sheets, rows and typed cells. Also a
// workbook reader for the connection kind of .xls files, over libfreexl, for
// the tests that read registers back before the program's own readers are
// registered.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

struct CellaLetta
{
    enum Tipo { Vuota, Numero, Testo };
    Tipo tipo = Vuota;
    double numero = 0;
    QString testo;
    QString formato;   // the number format (xlrd only; "" elsewhere)
};

struct FoglioLetto
{
    QString nome;
    QVector<QVector<CellaLetta>> righe;   // every row as wide as the sheet
    const CellaLetta &cella(int r, int c) const;
};

bool LeggiConFreexl(const QString &path, QVector<FoglioLetto> &fogli, QString &errore);
// The interpreter with xlrd ("" when none has it).
QString PythonConXlrd();
bool LeggiConXlrd(const QString &path, QVector<FoglioLetto> &fogli, QString &errore);
// LibreOffice's reading of every sheet as CSV text, one entry per sheet
// (false when soffice is missing: `manca` is then set).
bool LeggiConLibreOffice(const QString &path, QStringList &csvPerFoglio, bool &manca, QString &errore);

// Registers a reader of .xls workbooks for ApriConnessione: every sheet a
// table of the in-memory database named after it with "$" at the end, the
// header row giving the column names.
void RegistraLettoreXlsDiProva();
