// The queries of the document search: the filters the user typed turned into
// one statement on TESDOC with every typed value bound, and the list of the
// delivery notes still to be invoiced.
#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>
#include <optional>

struct FiltriDocumenti
{
    QString Tipo;                   // one-letter type code, "" for every type
    QString Numero;                 // as typed: only its leading digits count
    QString Letterale;              // series, as typed
    std::optional<QDate> DaData;    // first day, inclusive
    std::optional<QDate> AData;     // last day, inclusive
    QString Cliente;                // found anywhere in the two name lines
};

// The number formed by the leading digits of `testo` after any blanks; 0
// for an empty or non-numeric text, -1 for one too long to be a document
// number (no document has it).
qint64 NumeroCercato(const QString &testo);

// The search statement, ordered by type, date, number and series; `params`
// receives the values its placeholders take.
QString SqlRicercaDocumenti(const FiltriDocumenti &filtri, QVariantList &params);

// The sales delivery notes not yet invoiced, of one customer when
// idCliente > 0, in the same order.
QString SqlDDTAperti(qint64 idCliente, QVariantList &params);
