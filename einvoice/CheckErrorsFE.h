// The checks that run before an electronic invoice is written: every block
// of the model, field by field, in the order the writer walks them. Each
// failed check becomes one DataError of the control's Errors and one row of
// its error grid; the control writes no file while any is there.
//
// Beyond the field rules the shop has always applied (labels and messages
// kept as they were), each check also refuses what the published schema or
// the exchange system would refuse in the value as the writer will write it:
// the characters a field's repertoire lacks, codes that are no longer
// accepted, numbers outside the format's ranges. Such a check runs only
// after the field's own rule has passed, so one field gives one error.
#pragma once

#include "einvoice/FEGlobal.h"
#include "einvoice/vkpFatturaElettronica.h"
#include "platform/Currency.h"

#include <QString>
#include <memory>

// The value handed to CheckValue: a text or a number of one of the model's
// types. The type matters: numbers are measured in their text form.
class FeValore
{
public:
    enum class Tipo { Testo, Intero, Singolo, Doppio, Valuta };

    FeValore(const QString &text) : m_tipo(Tipo::Testo), m_testo(text) {}
    FeValore(const char *text) : m_tipo(Tipo::Testo), m_testo(QString::fromUtf8(text)) {}
    FeValore(qint32 value) : m_tipo(Tipo::Intero), m_numero(value) {}
    FeValore(float value) : m_tipo(Tipo::Singolo), m_numero(double(value)) {}
    FeValore(double value) : m_tipo(Tipo::Doppio), m_numero(value) {}
    FeValore(Currency value) : m_tipo(Tipo::Valuta), m_valuta(value) {}

    Tipo tipo() const { return m_tipo; }
    bool isTesto() const { return m_tipo == Tipo::Testo; }
    const QString &testo() const { return m_testo; }
    double numero() const { return m_tipo == Tipo::Valuta ? m_valuta.toDouble() : m_numero; }
    Currency valuta() const { return m_valuta; }

    // The text form the system gives the value: a text as it is; a number
    // with the locale's decimal separator and no grouping (a single with 7
    // significant digits, a double with 15, a currency with up to four
    // decimals and no trailing zeros).
    QString formaTesto() const;

private:
    Tipo m_tipo;
    QString m_testo;
    double m_numero = 0;
    Currency m_valuta;
};

// The kind of a check: "A" text, "N" number, "D" date or date and time, a
// code table, or any other text, which is then the only value allowed.
class FeTipoControllo
{
public:
    FeTipoControllo(const char *text) : m_testo(QString::fromUtf8(text)) {}
    FeTipoControllo(const QString &text) : m_testo(text) {}
    FeTipoControllo(FECodeTables::Table table) : m_tabella(std::move(table)), m_isTabella(true) {}

    bool isTabella() const { return m_isTabella; }
    const FECodeTables::Table &tabella() const { return m_tabella; }
    const QString &testo() const { return m_testo; }

private:
    QString m_testo;
    FECodeTables::Table m_tabella;
    bool m_isTabella = false;
};

class CheckErrorsFE
{
public:
    explicit CheckErrorsFE(vkpFatturaElettronica &fe);

    // One complete run: a new Errors list, the grid emptied and refilled.
    // True when errors were found. An unexpected error ends the run with a
    // message naming the label prefix in force and counts as errors found:
    // an interrupted run must never let the file through.
    bool CheckErrors();

    // The field checker. True when the value passed; otherwise it added
    // exactly one error. `min` and `max` are lengths in characters (for "D"
    // they choose the date or the date-and-time form; for a code table or a
    // fixed text they are not used).
    bool CheckValue(const QString &label, const FeValore &value, bool mandatory, qint32 min, qint32 max,
                    const FeTipoControllo &kind);

    // The prefix the labels start with, and the place a run-time error names.
    const QString &prefisso() const { return m_prefisso; }
    // The list the checks add to: the control's Errors once a run started.
    const std::shared_ptr<DataErrors> &errors() const { return m_errors; }

    // What the control calls: one run on `fe`.
    static bool Handler(vkpFatturaElettronica &fe);
    // Makes these checks the control's validation.
    static void Install();

private:
    // What the schema allows in a text element, after the writer's plain forms.
    enum class Repertorio {
        Base,      // Basic Latin (U+0020-U+007E)
        Latino,    // Basic Latin and Latin-1 Supplement (up to U+00FF)
        Qualsiasi  // any character XML can carry
    };

    void trasmissione();
    void cedente();
    void cessionario();
    void datiGeneraliDocumento();
    void documentiCorrelati();
    void datiTrasporto();
    void beniServiziPagamento();

    // The name rules shared by both parties and the carrier.
    void regoleAnagrafica(const AnagraficaType &an);
    void anagrafica(const AnagraficaType &an);
    void indirizzo(const IndirizzoType &ind, bool capObbligatorio);
    void riferimenti(QString percorso, const DatiDocumentiCorrelati &lista, bool scritti, bool codiciScritti);

    void aggiungi(const QString &field, const QString &description);
    QString L(const char *name) const { return m_prefisso + QLatin1String(name); }
    void prefisso(const char *text) { m_prefisso = QString::fromUtf8(text); }

    // The field's own check followed by the schema's, for a text element the
    // writer writes in its plain form. `taglio` is the writer's own cut of
    // the plain form (0: none), `maxSchema` the element's longest length.
    bool testo(const QString &label, const QString &value, bool mandatory, qint32 min, qint32 max,
               Repertorio rep, int maxSchema, int taglio = 0);
    // The schema's checks alone, on a value the writer writes as `scritto`.
    bool forma(const QString &label, const QString &scritto, Repertorio rep, int minSchema, int maxSchema);
    // A code written in capitals that must match `pattern` (anchored).
    bool maiuscolo(const QString &label, const QString &value, const char *pattern);
    // A value the writer writes as held that must match `pattern` (anchored).
    bool modello(const QString &label, const QString &scritto, const char *pattern);
    // A VAT identifier's code: any character XML can carry, without the
    // country's own prefix.
    bool codiceIva(const QString &label, const QString &idPaese, const QString &idCodice);
    // Amounts with at most `cifre` integer digits in the file.
    bool importo(const QString &label, double value, int decimali, int cifre);
    // Rates 0.00 to 100.00 as written with two decimals.
    bool aliquota(const QString &label, double value);
    // Line numbers 1 to 9999.
    bool numeroLinea(const QString &label, qint32 value);
    // The nature codes the exchange system no longer accepts.
    bool natura(const QString &label, const QString &value);
    // Rewrites "." to ":" in a date text, as stored back into the model.
    static QString riscrivi(const QString &data);

    vkpFatturaElettronica &m_fe;
    std::shared_ptr<DataErrors> m_errors;
    QString m_prefisso;
    bool m_risultato = false;
};
