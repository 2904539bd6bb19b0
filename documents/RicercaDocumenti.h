// The queries of the document search: the filters the user typed turned into
// one statement on TESDOC with every typed value bound, and the list of the
// delivery notes still to be invoiced.
#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>
#include <optional>
#include <vector>

struct AppContext;
class DbConnection;
class Recordset;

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

// The search statement: the TD_ID of the documents found, ordered by type,
// date, number and series (and TD_ID among equals); `params` receives the
// values its placeholders take. `conn` is the database it will run on.
QString SqlRicercaDocumenti(const DbConnection &conn, const FiltriDocumenti &filtri, QVariantList &params);

// The sales delivery notes not yet invoiced, of one customer when
// idCliente > 0: their TD_ID in the same order.
QString SqlDDTAperti(qint64 idCliente, QVariantList &params);

// The documents a search found, read a page of heads at a time as the list
// is scrolled. The search runs once for the ids alone (the index gives them
// in order without reading the heads); each page then reads its heads by id.
// No statement stays open between pages, so a list left on the screen holds
// no lock that would stop another workstation from writing.
class PagineDocumenti
{
public:
    static constexpr int kRighePagina = 100;

    // Runs the search statement; false when it could not run (the user has
    // been told) and the pages are left as they were.
    bool Cerca(AppContext &ctx, const QString &sql, const QVariantList &params);
    // Opens `rs` on the whole heads of the next page, in the search's order;
    // false when none is left or the page could not be read.
    bool Pagina(Recordset &rs);
    int Trovati() const { return int(m_id.size()); }

private:
    AppContext *m_ctx = nullptr;
    std::vector<qint64> m_id;
    size_t m_prossimo = 0;
};
