// The cash book's rules without its window: the list query built from the
// filters, the signed total, and the save of the edited rows in one
// transaction. A cash movement (movimento di cassa) is one row of CASSA:
// money in ("E", entrata) or out ("U", uscita), typed in the cash book or
// written by issuing a document (then CA_DOC_ID holds the document's id).
#pragma once

#include "data/AppContext.h"
#include "platform/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <optional>
#include <vector>

namespace Cassa {

inline const char kEntrata[] = "E";
inline const char kUscita[] = "U";

enum class FiltroPagato { Tutti = 0, Pagato = 1, NonPagato = 2 };

// The filters as the window reads them. An optional left empty sets no
// condition; a filter whose box is ticked but whose list has no entry
// chosen sets none either.
struct Filtri
{
    std::optional<QDate> DaData, AData;
    std::optional<qint32> Causale;
    std::optional<QString> Tipo;          // "E" or "U"
    std::optional<qint32> Mezzo;
    bool Documento = false;               // the document filters apply
    std::optional<QDate> DaDataDoc, ADataDoc;
    QString TipoDoc;                      // "" for every type
    qint64 NumDoc = 0;                    // 0 for any number
    QString LettDoc;
    bool Scadenza = false;                // the due-date filters apply
    std::optional<QDate> DaDataSca, ADataSca;
    FiltroPagato Pagato = FiltroPagato::Tutti;
    QString Descrizione;
    qint64 Cliente = 0;                   // CLI_ID, 0 for anybody
};

// The list query with its values in `params`: every column of the grid,
// the party's name as CLIENTE. An upper date bound is "before the next
// day", so movements stored with a time of day on the last day are listed.
QString SqlLista(const Filtri &f, QVariantList &params);

// The number a document-number box begins with (its leading digits), 0
// when it begins with none, -1 for one too long to be a document number.
qint64 NumeroIniziale(const QString &testo);

// One movement as the grid holds it.
struct Movimento
{
    qint64 Id = 0;                        // 0: not stored yet
    QString Tipo;
    qint32 Causale = 0;
    QDate Data;
    qint64 CliFor = 0;
    QString Descrizione;
    QString TipoDoc;
    qint64 NumDoc = 0;
    QString LettDoc;
    std::optional<QDate> DatDoc;
    Currency Importo;
    qint32 MezPag = 0;
    QDate Scadenza;
    bool Pagato = false;
    QString Nota;
    bool Modificato = false;              // edited since the list was built
    bool Eliminato = false;               // deleted in the grid (hidden)
};

// Signed sum: "E" rows add, every other type subtracts; deleted rows do
// not count.
Currency Totale(const std::vector<Movimento> &righe);

// What a save did. On failure nothing of it is in the table.
struct EsitoSalvataggio
{
    bool Riuscito = false;
    QString Errore;                       // the database's reason, "" on success
    int Inseriti = 0, Aggiornati = 0, Eliminati = 0;
};

// Writes the rows in one transaction: new rows not deleted are inserted,
// edited stored rows updated (all but CA_DOC_ID), deleted stored rows
// removed. Only after the commit do the new rows get their ids and the
// rows lose their change marks, so a second save writes nothing twice and a
// failed save can be repeated whole.
EsitoSalvataggio Salva(AppContext &ctx, std::vector<Movimento> &righe, const QDateTime &adesso);

} // namespace Cassa
