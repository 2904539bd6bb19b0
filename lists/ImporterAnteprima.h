// The preview of a supplier's list: one row per source record that has a
// code and a description, its cells taken by the preset's rules, as the
// import window shows them and the document takes them. Also the reads of a
// source cell that the preview and the article update share.
#pragma once

#include "lists/ImporterPreset.h"
#include "platform/Database.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

// Width of ARTICOLI.AR_CODICE: the one cut of an imported code, in the
// preview and in the run alike.
int LarghezzaCodiceArticolo();

// The article code of a code cell: its text, blanks trimmed at both ends,
// cut to the code's width, apostrophes removed.
QString CodiceImportato(const QVariant &cella);

// The field of the current record whose position from 0 is the rule's
// value (read as a number); AppError 9 when the record has no such field.
QVariant CellaRegola(const Recordset &rs, const QVariant &posizione);

// A cell's value as a number: numbers as they are, texts written the Italian
// way ("1.234,5") or with a decimal point ("12.5"). False for Null, blanks or
// text that is no number.
bool NumeroCella(const QVariant &cella, double &numero);

// A number in the plain form of the regional settings: decimal comma, no
// grouping, no fixed decimals, at most four of them ("8", "12,5").
QString TestoNumero(double numero);

// One row of the preview, in the order of its grid's columns.
struct RigaAnteprima
{
    QString Codice;
    QString Barcode;
    QString Descrizione;
    QString CodIva;
    QString Cm1;
    QString Cm2;
    QString Costo;
    QString Prezzo;
    QString Quantita;
};

// Reads the records of `rs` into rows. `avanzamento` is called every few
// hundred records with the number of records read; false from it stops the
// reading (the rows so far are kept). A rule the preview needs that the
// preset lacks, or a cell that cannot be converted, throws AppError; the
// rows read before it stay in `righe`.
void LeggiAnteprima(Recordset &rs, const ImporterPreset &preset, std::vector<RigaAnteprima> &righe,
                    const std::function<bool(int)> &avanzamento = {});
