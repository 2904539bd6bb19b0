// Combo fillers and type-ahead lists: the used payment, transport and
// appearance texts, units, categories and the customer and supplier name
// lists, filled the same way in every window. Entries that stand for a row
// carry its id as item data (Qt::UserRole, a qint32).
//
// The boxes are filled quietly (no signals while the entries change); what
// the box shows at the end is set with its signals on, so a window's change
// handler sees the final text. A type-ahead refill that would start inside
// another of its kind returns at once (AppContext::CompletamentoInCorso).
#pragma once

#include "data/AppContext.h"

#include <QString>

class QComboBox;

// Lists of used values: every distinct text earlier documents or articles
// used, trimmed, empty ones left out, in the query's order.
void FillAspetto(AppContext &ctx, QComboBox *box);     // text := DefaultAspetto (not added)
void FillPagamenti(AppContext &ctx, QComboBox *box);   // DefaultPagamento added when missing
void FillTrasporti(AppContext &ctx, QComboBox *box);   // DefaultTrasporto added when missing
void FillUDM(AppContext &ctx, QComboBox *box);
// Merchandise categories of the two levels, each entry with its id.
void FillCat1(AppContext &ctx, QComboBox *box);
void FillCat2(AppContext &ctx, QComboBox *box);

// Kinds of counterpart of FillAnagrafiche.
inline constexpr const char *kAnagraficaClienti = "C";
inline constexpr const char *kAnagraficaFornitori = "F";

// Names (CLI_RAGSOC) whose name and second name line, joined by a blank,
// begin with `text` (LIKE: "%" and "_" typed by the user are wildcards),
// ordered by name and second name, each with its CLI_ID. Kind "C" lists
// customers, "F" suppliers, anything else everybody.
void FillAnagrafiche(AppContext &ctx, QComboBox *box, const QString &text, const QString &kind);
void FillClienti(AppContext &ctx, QComboBox *box, const QString &text);     // every contact
void FillFornitori(AppContext &ctx, QComboBox *box, const QString &text);   // suppliers

// Type-ahead for a name box, called from its text-change notification:
// refills the list with the names beginning with the box's text, opens it
// (unless keepClosed, set while a window fills the box itself) and leaves
// the typed text and the caret as they were.
void AutoCompleteClienti(AppContext &ctx, QComboBox *box, bool keepClosed);
void AutoCompleteFornitori(AppContext &ctx, QComboBox *box, bool keepClosed);
// Over every contact; a single match is selected (currentIndexChanged, the
// window's click notification, as a pick would), an empty text selects none.
void AutoCompleteCassa(AppContext &ctx, QComboBox *box, bool keepClosed);

namespace ComboInternals {
// Empties a box (entries and text) without signals.
void Svuota(QComboBox *box);
// Sets what the box shows with its signals on and the caret after the text;
// a list-only box selects the entry of that text.
void ImpostaTesto(QComboBox *box, const QString &text);
}
