// The sales statistics without their window: the rows of sales documents
// (causal VENDITA) that pass the filters, added up per group of one of six
// keys, with quantity, cost at the average cost stored on each row, amount,
// margin, margin percentage and value at the last purchase cost, a totals
// row, and the points the chart draws.
#pragma once

#include "data/AppContext.h"
#include "platform/Currency.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <optional>
#include <vector>

namespace Statistiche {

enum class Raggruppamento { Articolo = 0, Cliente = 1, Periodo = 2, CatMer1 = 3, CatMer2 = 4, Utente = 5 };
enum class Periodo { Giorno = 0, Mese = 1 };
enum class Grafico { Quantita = 0, Importo = 1, Margine = 2 };

struct Filtri
{
    std::optional<QDate> DaData, AData;
    QString Cliente;       // part of the name stored on the document
    QString Codice;        // part of the article code
    QString Descrizione;   // part of the row description
    QString CatMer1;       // a category's description, "" for every category
    QString CatMer2;
};

// The result columns: the keys of the grouping, then always these six.
namespace Colonna {
inline const char kQuantita[] = "quantità";
inline const char kCosto[] = "costo";
inline const char kImporto[] = "importo";
inline const char kMargine[] = "margine";
inline const char kMarginePerc[] = "margine%";
inline const char kValore[] = "valore";
}

// Two key columns (article: code and description; month: year and month).
bool DueChiavi(Raggruppamento r, Periodo p);
// The key columns' names, as the query gives them.
QStringList ColonneChiave(Raggruppamento r, Periodo p);

// The query with its values in `params`. The upper date bound is "before
// the next day", so documents dated the last day with a time are counted;
// the period by day groups by the calendar day of the document date.
QString Sql(const DbConnection &conn, const Filtri &f, Raggruppamento r, Periodo p, QVariantList &params);

struct Riga
{
    QVariantList Chiavi;                 // as the query gives them
    double Quantita = 0;
    Currency Costo, Importo, Margine, Valore;
    std::optional<Currency> MarginePerc; // none when the amount is 0
};

struct Risultato
{
    bool Riuscito = false;
    QStringList Colonne;                 // keys then the six measures
    std::vector<Riga> Righe;
    Riga Totali;                         // its keys are empty
};

// Margin × 100 / amount, rounded to four decimals; none for a zero amount.
std::optional<Currency> Percentuale(Currency margine, Currency importo);

// Runs the query and adds the totals: quantity as a single-precision sum,
// the amounts as money. False (the user told) when it cannot run.
Risultato Calcola(AppContext &ctx, const Filtri &f, Raggruppamento r, Periodo p);

// One chart point per group: its label (the key, or both keys joined by
// "-") and the measure's value; an empty margin percentage is 0.
struct Punto
{
    QString Etichetta;
    double Valore = 0;
};
std::vector<Punto> PuntiGrafico(const Risultato &ris, bool dueChiavi, Grafico g);

// The text a key value shows: a day as dd/mm/yyyy, a number plainly.
QString TestoChiave(const QVariant &v);

} // namespace Statistiche
