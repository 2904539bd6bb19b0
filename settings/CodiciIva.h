// The VAT codes (table IVA) as the settings window edits them: the check of
// each edited cell, the store of a row at once, the nature codes of VAT-free
// codes shown as numbers, and the lists the default-VAT choices are built
// from.
#pragma once

#include "data/AppContext.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

// natura: the e-invoice code of why a sale carries no VAT ("N1", "N2.1"
// ...). The grid edits it as a number, ten times the number after the "N"
// (N2.1 is 21, N1 is 10), which its drop-down list uses as item values.
int NumeroNatura(const QString &codice);
// Back from the number: 21 gives "N2.1", 10 "N1"; 0, Null or "" give "".
QString CodiceNatura(const QVariant &numero);

// Column keys of the VAT grid, in the grid's order.
namespace ColonneIva {
inline const char *kId = "IV_ID";
inline const char *kCodice = "IV_CODICE";
inline const char *kDescrizione = "IV_DESCRIZIONE";
inline const char *kAliquota = "IV_ALIQUOTA";
inline const char *kReparto = "IV_REPARTO";
inline const char *kNote = "IV_NOTE";
inline const char *kNatura = "I_NATURA";
}

// The grid's rows, with the nature as its number (Null when the code has none).
QString QueryGrigliaIva();

// One item of the nature drop-down list.
struct VoceNatura
{
    QString testo;
    QVariant valore;
};
// "- no -" (value "") first, then one item per NATURA row in code order,
// "code description". Only "- no -" when the table cannot be read.
std::vector<VoceNatura> ElencoNature(AppContext &ctx);

// The check of one edited cell: the value the cell takes, or the refusal's
// message: a language key, or for a refusal the language file has no key
// for, the text itself in `testo`.
struct ControlloCella
{
    bool accettato = true;
    QString messaggio;
    QString testo;
    QVariant valore;
};
// A rate is a percentage: outside 0..100 it is refused with this text.
inline constexpr const char *kAliquotaFuoriLimiti = "L'aliquota IVA deve essere compresa tra 0 e 100.";
constexpr double kAliquotaMassima = 100.0;
// `altriCodici` are the codes of the grid's other rows: a code may not
// repeat one of them (letter case counts).
ControlloCella ControllaCellaIva(const QString &chiaveColonna, const QVariant &nuovo, const QStringList &altriCodici);

// Limits of a stored row.
constexpr int kLunghezzaCodiceIva = 5;
constexpr int kLunghezzaDescrizioneGriglia = 100;
constexpr int kLunghezzaDescrizioneIva = 50;
constexpr int kLunghezzaNoteIva = 255;

// One grid row as it is stored.
struct RigaIva
{
    qint64 id = 0;           // 0: not stored yet
    QVariant codice;
    QVariant descrizione;
    QVariant aliquota;
    QVariant reparto;
    QVariant note;
    QVariant natura;         // the nature number
};
// The department a row stores for what its cell holds: the nearest whole
// number, 0 for a text that is no number.
qint64 RepartoIva(const QVariant &valore);

// Widths for the grid's shown columns, so that together they fit `larghezza`
// pixels: the widest give way first, all cut to one common width, while the
// columns narrower than that keep what their content asks; none goes below
// its `minimo` (a column whose minimum is its content stays whole). Columns
// that fit already are left as they are; when even the minimums do not fit,
// the columns get their minimums and the grid scrolls sideways.
std::vector<int> AdattaLarghezze(const std::vector<int> &contenuto, const std::vector<int> &minimo, int larghezza);

// A row is stored once its code and description are both filled.
bool RigaIvaCompleta(const RigaIva &riga);
// Stores a complete row: inserted when it has no id yet (the new id is put
// into riga.id), rewritten whole otherwise. False when the table could not
// be opened (already reported); a failed write throws AppError.
bool SalvaRigaIva(AppContext &ctx, RigaIva &riga);
// Deletes the code with that id (0 deletes nothing). False on a failure,
// already reported.
bool EliminaIva(AppContext &ctx, qint64 id);

// The codes in description order, for the default-VAT lists.
struct VoceAliquota
{
    QString descrizione;
    QString codice;
};
// False when the table could not be read (already reported).
bool ElencoAliquote(AppContext &ctx, std::vector<VoceAliquota> &voci);
