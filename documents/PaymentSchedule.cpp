// The payment schedule's rules, over its plain entries.
#include "documents/PaymentSchedule.h"

#include "data/modLingua.h"
#include "platform/iGridFormat.h"

// Computes a document's payment schedule in a table of fixed size that the caller owns; nothing is
// kept here between calls. PreparaScadenze starts the table, AllineaScadenze fits its amounts to
// the document total, and ElencoScadenze makes the display lines that ScadenzeSuNote turns into
// notes text. For editing, RigheEditorDaScadenze copies the entries into a list of free length,
// the row functions change that list, and ScadenzeDaEditor writes it back. An amount other than
// zero marks an entry as in use, except in ElencoScadenze, which goes by the means description.
QString TestoScadenza(const QString &testoTipo, const QString &testoNumero, const QString &letterale)
{
    QString testo = testoTipo + QLatin1Char(' ') + testoNumero;
    const QString serie = letterale.trimmed();
    if (!serie.isEmpty())
        testo += QLatin1Char('/') + serie;
    return testo;
}

void SvuotaScadenze(TabellaScadenze &scadenze)
{
    scadenze.fill(RigaScadenza());
}

namespace {

// The amount stays 0 here; AllineaScadenze adds the document total to it right afterwards.
RigaScadenza primaScadenza(const ProposteScadenza &proposte)
{
    RigaScadenza s;
    s.DescMezzo = proposte.DescMezzo;
    s.Descrizione = proposte.Descrizione;
    s.MezPag = proposte.Mezzo;
    s.Pagato = proposte.Pagato;
    s.DataScadenza = proposte.Oggi;
    return s;
}

} // namespace

void PreparaScadenze(TabellaScadenze &scadenze, const ProposteScadenza &proposte)
{
    SvuotaScadenze(scadenze);
    scadenze[0] = primaScadenza(proposte);
}

Currency TotaleScadenze(const TabellaScadenze &scadenze)
{
    Currency somma;
    for (const RigaScadenza &s : scadenze)
        somma += s.Importo;
    return somma;
}

// Example with entries 50, 30, 20: a total of 120 raises entry 0 to 70. A total of 60 leaves an
// excess of 40, which empties the 20 and cuts the 30 to 10, giving 50 and 10.
void AllineaScadenze(TabellaScadenze &scadenze, Currency totale, const ProposteScadenza &proposte)
{
    Currency somma = TotaleScadenze(scadenze);
    // `somma` needs no new reading after this: the fresh entry has amount 0, so the step below
    // gives it the whole total.
    if (somma.isZero() && !totale.isZero())
        scadenze[0] = primaScadenza(proposte);
    if (somma <= totale) {
        scadenze[0].Importo += totale - somma;
        return;
    }
    for (int i = kRigheScadenze - 1; i >= 0; --i) {
        const Currency eccesso = somma - totale;
        RigaScadenza &s = scadenze[size_t(i)];
        // Strictly greater, so an entry equal to the excess is emptied instead of staying behind
        // with amount 0. With 60 and 40 brought to 60, the 40 goes, the excess becomes 0 and the
        // 60 is left whole.
        if (s.Importo > eccesso) {
            s.Importo -= eccesso;
            return;
        }
        // Lowered by what is about to be emptied, since the next pass derives its excess from it.
        somma -= s.Importo;
        s = RigaScadenza();
    }
}

void RinominaScadenze(TabellaScadenze &scadenze, const QString &descrizione)
{
    for (RigaScadenza &s : scadenze) {
        // An entry 0 still without an amount is passed over; it gets the current text when
        // AllineaScadenze rebuilds it from the proposals.
        if (!s.Importo.isZero())
            s.Descrizione = descrizione;
    }
}

std::vector<RigaElencoScadenze> ElencoScadenze(const TabellaScadenze &scadenze)
{
    std::vector<RigaElencoScadenze> righe;
    for (const RigaScadenza &s : scadenze) {
        // The means text decides, not the amount: emptied entries disappear, while an entry of
        // amount 0 that has a means is still listed.
        if (s.DescMezzo.isEmpty())
            continue;
        RigaElencoScadenze r;
        // An entry without a date shows the day the date type counts from.
        r.Data = (s.DataScadenza.isValid() ? s.DataScadenza : QDate(1899, 12, 30)).toString(QStringLiteral("dd/MM/yy"));
        r.Importo = s.Importo.format(2);
        r.Pagato = s.Pagato ? QStringLiteral("P") : QString();
        r.Mezzo = s.DescMezzo;
        righe.push_back(r);
    }
    return righe;
}

QString ScadenzeSuNote(const std::vector<RigaElencoScadenze> &righe)
{
    QString note = QStringLiteral("Scadenze di pagamento: ");
    for (const RigaElencoScadenze &r : righe) {
        Currency importo;
        // The amount is read back from the list's own text, so the format written by
        // ElencoScadenze must stay one that parse accepts; an unreadable one counts as 0.
        if (!Currency::parse(r.Importo, importo))
            importo = Currency();
        // Right-aligned in eight characters; an amount that needs more keeps
        // all its digits rather than losing the leading ones.
        const QString cifra = importo.format(2).rightJustified(8, QLatin1Char(' '));
        note += r.Data + cifra + QStringLiteral(" \u20AC  tramite ") + r.Mezzo + QLatin1Char(' ')
              + (r.Pagato == QLatin1String("P") ? QStringLiteral("(gi\u00E0 pagato)") : QString())
              + QStringLiteral("\r\n");
    }
    return note;
}

bool VerificaTotaleScadenze(Currency totaleScadenze, Currency totaleDocumento, const QString &formatoValuta,
                            QString &messaggio)
{
    messaggio.clear();
    if (totaleScadenze == totaleDocumento)
        return true;
    // The difference keeps its sign in the message: a schedule of 90 against a document of 100
    // gives -10 and "in meno".
    const Currency differenza = totaleScadenze - totaleDocumento;
    messaggio = Traduci(QString::fromLatin1(kChiaveTotaleScadenzeDiverso)) + QStringLiteral(" (")
              + iGridFormat::Format(QVariant::fromValue(differenza), formatoValuta)
              + (differenza > Currency() ? QStringLiteral(" in pi\u00F9") : QStringLiteral(" in meno"))
              + QLatin1Char(')');
    return false;
}

namespace {

RigaScadenza daRigaEditor(const RigaEditorScadenza &r)
{
    RigaScadenza s;
    s.Importo = r.Importo;
    s.Descrizione = r.Descrizione;
    s.MezPag = r.MezPag;
    s.DescMezzo = r.DescMezzo;
    s.DataScadenza = r.DataScadenza;
    s.Pagato = r.Pagato;
    s.Elettronico = r.Elettronico;
    return s;
}

} // namespace

bool ScadenzeDaEditor(const std::vector<RigaEditorScadenza> &righe, TabellaScadenze &scadenze)
{
    // Checked before anything is built, so a refusal changes nothing. Surplus rows of amount 0
    // pass and are dropped.
    for (size_t r = kRigheScadenze; r < righe.size(); ++r) {
        if (!righe[r].Importo.isZero())
            return false;
    }
    // Built aside from empty entries and then copied whole, so no instalment deleted in the editor
    // survives.
    TabellaScadenze nuove;
    bool importi = false;
    for (size_t r = 0; r < righe.size() && r < size_t(kRigheScadenze); ++r) {
        if (righe[r].Importo.isZero())
            continue;
        // The position is kept: rows of 100, 0 and 50 fill entries 0 and 2 and leave entry 1
        // empty.
        nuove[r] = daRigaEditor(righe[r]);
        importi = true;
    }
    // Keeps the means, text and date chosen for a schedule without amounts. An empty list leaves
    // every entry empty.
    if (!importi && !righe.empty())
        nuove[0] = daRigaEditor(righe[0]);
    scadenze = nuove;
    return true;
}

std::vector<RigaEditorScadenza> RigheEditorDaScadenze(const TabellaScadenze &scadenze)
{
    std::vector<RigaEditorScadenza> righe;
    for (const RigaScadenza &s : scadenze) {
        // Gaps close here: entries 0 and 2 become rows 0 and 1. A schedule without amounts gives
        // an empty list.
        if (s.Importo.isZero())
            continue;
        RigaEditorScadenza r;
        r.Descrizione = s.Descrizione;
        r.MezPag = s.MezPag;
        r.DescMezzo = s.DescMezzo;
        r.Importo = s.Importo;
        r.DataScadenza = s.DataScadenza;
        r.Pagato = s.Pagato;
        r.Elettronico = s.Elettronico;
        righe.push_back(r);
    }
    return righe;
}

bool EliminaRigaEditor(std::vector<RigaEditorScadenza> &righe, int riga)
{
    // Tested before the range, so a single row gives false whatever `riga` is.
    if (righe.size() == 1)
        return false;
    // True although nothing is removed. An empty list also ends here, before front() is reached.
    if (riga < 0 || riga >= int(righe.size()))
        return true;
    // Read before the erase destroys the row. Deleting the first of 60 and 40 leaves one row of
    // 100.
    const Currency tolto = righe[size_t(riga)].Importo;
    righe.erase(righe.begin() + riga);
    righe.front().Importo += tolto;
    return true;
}

RigaEditorScadenza NuovaRigaEditor(const std::vector<RigaEditorScadenza> &righe, qint32 primoMezzo,
                                   const QString &descrizionePrimoMezzo, const QDate &oggi)
{
    RigaEditorScadenza r;
    if (!righe.empty())
        r.Descrizione = righe.back().Descrizione;
    r.MezPag = primoMezzo;
    r.DescMezzo = descrizionePrimoMezzo;
    r.DataScadenza = oggi;
    return r;
}

void MezzoScelto(RigaEditorScadenza &riga, qint32 giorniScadenza, const QString &metodoFE)
{
    // Both flags are overwritten at each choice, whatever they held before.
    riga.Pagato = giorniScadenza <= 0;
    riga.Elettronico = metodoFE == QLatin1String("MP08");
}
