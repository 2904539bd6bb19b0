// What the two on-screen printers share: the fiscal counters they keep in the
// per-user section DEMO (so that switching between the simulated printer and
// the plain-printer receipt continues the same numbers), and the text forms
// of their printed lines.
#pragma once

#include "platform/Currency.h"
#include "platform/UserSettings.h"

#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <utility>
#include <vector>

namespace ContatoriDemo {

// Counters as stored: key and text, written together by ScriviVoci.
using Voci = QList<std::pair<QString, QString>>;
std::pair<QString, QString> VoceImporto(const QString &chiave, Currency valore);
std::pair<QString, QString> VoceNumero(const QString &chiave, long valore);
// Every counter of `voci` in one rewrite of the store: a crash leaves either
// all of them or none changed, so the totals never disagree with each other.
void ScriviVoci(const Voci &voci);

inline const char kSezione[] = "DEMO";
constexpr int kReparti = 20;      // departments 0..19, and numbered payments 0..19

// Money is stored as the plain text of the amount: decimal comma, no
// grouping, no trailing zeros ("1234,5", "0"). A missing key reads as 0; a
// value that is no number throws the conversion error (13).
Currency LeggiImporto(const QString &chiave);
void ScriviImporto(const QString &chiave, Currency valore);
// Whole numbers; `def` when the key is missing. Numbers beyond 32 bits throw
// the overflow error (6).
long LeggiNumero(const QString &chiave, long def);
void ScriviNumero(const QString &chiave, long valore);

// The counters as one reading of the store finds them, read as the two
// calls above read them: a printer loading many counters reads the store
// once, and they all come from the same save.
class Memoria
{
public:
    Memoria();
    Currency Importo(const QString &chiave) const;
    long Numero(const QString &chiave, long def) const;

private:
    SettingsSection m_sezione;
};

// The plain text of an amount as stored ("1234,5", "-0,25", "0").
QString TestoImporto(Currency valore);

// The keys of department i's total and of numbered payment i's total.
QString ChiaveReparto(int i);
QString ChiaveTotale(int i);

// The totals both printers keep among their counters: the departments, the
// numbered payments and the five named means of payment.
struct Totali
{
    std::array<Currency, kReparti> reparti{};
    std::array<Currency, kReparti> numerati{};
    Currency contante, assegni, carteCredito, bancomat, credito;

    // As stored: department and numbered totals side by side, then the five.
    void Leggi();
    void Leggi(const Memoria &memoria);
    // One save of every total, with the printer's other counters `altre`.
    void Scrivi(const Voci &altre = {}) const;
    // The closing: every stored total and the receipt number back to "0",
    // with `altre` in the same save.
    static void AzzeraMemorizzati(const Voci &altre = {});
    // Books a payment: a kind of the five to its total, any other kind to
    // numbered payment `totNum` (0 is cash). The label the receipt prints.
    QString Registra(const QString &totType, long totNum, Currency pagato);
    // The lines of the totals report, in its order, zero totals included.
    std::vector<std::pair<QString, Currency>> VociRapporto() const;
};

// Settles a payment of `importo` against what is still `dovuto`: the whole
// due amount when `importo` is 0 or less; what goes beyond it becomes the
// change. Answers the amount paid.
Currency Salda(Currency &dovuto, Currency importo, Currency &resto);

} // namespace ContatoriDemo

// Line forms of the on-screen and plain-printer receipts.
namespace FormatoScontrino {

// "#0.00": two decimals, no grouping; "#,##0.00" and "#,###0.00": grouped.
QString Importo(Currency valore);
QString ImportoRaggruppato(Currency valore);
// "0000".
QString QuattroCifre(long n);
// A single-precision number (quantity, percentage) in its shortest form with
// the decimal comma: 2, 1,5, 10.
QString NumeroSingolo(float v);
// A double in its plain form with the decimal comma, as many decimals as it
// needs (15 significant digits): 5,2.
QString NumeroDoppio(double v);
// Label, blanks, amount: `larghezza` characters. When the two do not fit, one
// blank still keeps them apart.
QString RigaImporto(const QString &etichetta, const QString &importo, int larghezza);
// The title after (larghezza - its length) / 2 blanks, halves to the even count.
QString TitoloCentrato(const QString &titolo, int larghezza);

} // namespace FormatoScontrino

// Money arithmetic as the printers' counters need it.
namespace CalcoloDemo {

// A computed number as an amount: four decimals, halves to even.
Currency DaDouble(double v);
// Amount times amount, rounded to four decimals (halves to even).
Currency Prodotto(Currency a, Currency b);
// The share of `importo` that falls on a department holding `reparto` out of
// `totale`: importo × reparto as an amount, divided in double precision.
// The caller makes sure `totale` is not 0.
Currency Quota(Currency importo, Currency reparto, Currency totale);

// The adjustments a subtotal carries, in the order both on-screen printers
// print them: a percentage discount, an amount discount, a percentage
// surcharge, an amount surcharge. `applica` gets each signed amount with its
// receipt label and moves `totale`, which the percentages are taken of at
// that moment.
void ScontiSubtotale(const Currency &totale, Currency ScontoValore, float Sconto,
                     const std::function<void(Currency ammontare, const QString &etichetta)> &applica);

} // namespace CalcoloDemo

// The run-time errors the on-screen printers raise.
namespace ErroreDemo {
[[noreturn]] void Overflow();
[[noreturn]] void IndiceFuoriIntervallo();
[[noreturn]] void TipoNonCorrispondente();
// Adds with the 32-bit and 16-bit limits of the counters.
long Somma32(long a, long b);
int Somma16(int a, int b);
// Index 0..19 of a department or numbered payment, or the subscript error.
int Indice(long i);
} // namespace ErroreDemo
