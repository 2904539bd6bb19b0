// The article register's reads and writes.
#include "registers/ArticoliLogica.h"

#include "data/Dialetto.h"
#include "data/modAdoCommon.h"
#include "data/modGlobal.h"
#include "data/Transazione.h"
#include "platform/Clock.h"

namespace {

// Reads, checks, saves, numbers, deletes and searches articles, along with the two category tables
// they refer to. A save validates the form, tests a new code, takes the table lock, opens a
// transaction, tests the code again, then writes the categories and the article before confirming.
// Deleting follows the same order of lock, transaction and confirmation. Results come back as enum
// values, and output parameters are filled only on success. The category helpers share one table
// of names, so both levels run through the same code.
const QString kTabella = QStringLiteral("ARTICOLI");

// SalvaArticolo and CercaCategoria both cut category text to this length; if they differed, a
// search could miss a category that had just been saved.
constexpr int kCaratteriCategoria = 30;
constexpr int kCaratteriUdm = 3;
constexpr int kCaratteriCodArtFor = 30;
constexpr qint64 kLimiteNumerico = 99999999;    // numeric codes from here on do not raise the start
// ProssimoCodice gives up beyond this number, which has one digit more than the padding width
// below.
constexpr qint64 kUltimoCodice = 999999999;
constexpr int kCifreCodice = 8;
void erroreScrittura(AppContext &ctx, const char *luogo)
{
    ShowError(AdoErrore::kUnspecified, ctx.Conn.lastErrorText(), QLatin1String(luogo));
}

// A category number stored as text; 0 for Null or anything that is no number.
qint32 numeroCategoria(const QString &testo)
{
    bool ok = false;
    const qint32 n = TrimBlanks(testo).toInt(&ok);
    return ok ? n : 0;
}

// The table and column names of one category level. They are put into the SQL text as they are, so
// they must remain fixed identifiers and never come from user input.
struct Livello
{
    const char *tabella;
    const char *id;
    const char *descrizione;
};
// Index 0 is level 1 and index 1 is level 2. SalvaArticolo walks this array in step with its own
// arrays of ids, texts and columns, so the order must match there.
constexpr Livello kLivelli[] = {{"CATMER1", "CM1_ID", "CM1_DESCRIZIONE"}, {"CATMER2", "CM2_ID", "CM2_DESCRIZIONE"}};

QString perDescrizione(const Livello &l)
{
    // Names cannot be bound as parameters, so they are inserted; the description stays a bound
    // value.
    return QStringLiteral("SELECT * FROM %1 WHERE %2=?").arg(QLatin1String(l.tabella), QLatin1String(l.descrizione));
}

// NonAperta lets the save go on without assigning the category column, while Fallita ends the
// whole save.
enum class EsitoCategoria { Collegata, NonAperta, Fallita };

// The category of the box's text: the row of that description, or a new
// one. An existing row found without regard to letter case takes the
// capitals just typed. NonAperta: the look-up did not run (reported), and
// the article keeps no reference to this level.
EsitoCategoria collegaCategoria(AppContext &ctx, const Livello &l, const QString &testo, qint32 &id)
{
    // An empty box names the category whose description is "" (not Null).
    QString descrizione = TrimBlanks(testo.left(kCaratteriCategoria));
    // Qt binds a null QString as SQL NULL, and a comparison with NULL matches no row, so the empty
    // text has to be non-null.
    if (descrizione.isNull())
        descrizione = QStringLiteral("");
    {
        Recordset rs;
        if (!ApriRecordset(ctx, rs, perDescrizione(l), {descrizione}, Recordset::Cursor::Keyset))
            return EsitoCategoria::NonAperta;
        if (rs.Eof() && !rs.AddNew()) {
            erroreScrittura(ctx, TestiArticoli::kLuogoSalva);
            return EsitoCategoria::Fallita;
        }
        rs.Set(QLatin1String(l.descrizione), descrizione);
        if (!rs.Update()) {
            // The error text is taken first, because cancelling may replace it.
            const QString errore = ctx.Conn.lastErrorText();
            rs.CancelUpdate();
            ShowError(AdoErrore::kUnspecified, errore, QLatin1String(TestiArticoli::kLuogoSalva));
            return EsitoCategoria::Fallita;
        }
    }
    // Reading the row again by its description yields the id in the same way for a new category
    // and an existing one. The inner block has already ended the writing recordset.
    Recordset letto;
    if (!ApriRecordset(ctx, letto, perDescrizione(l), {descrizione}))
        return EsitoCategoria::Fallita;
    if (letto.Eof()) {
        ShowError(Errori::kDatabase, QStringLiteral("Categoria non trovata dopo il salvataggio"),
                  QLatin1String(TestiArticoli::kLuogoSalva));
        return EsitoCategoria::Fallita;
    }
    id = qint32(letto.Long(QLatin1String(l.id)));
    return EsitoCategoria::Collegata;
}

// Whether an article has the code (compared as the column compares, without
// letter case). False when the query did not run (the user has been told).
bool codiceUsato(AppContext &ctx, const QString &codice, const QString &digitato, bool &usato)
{
    // Both the trimmed and the typed form are tested because SalvaArticolo opens its record by the
    // typed one. For a new article, no row may match that form, or the save would overwrite an
    // existing article instead of adding one.
    return EsisteRecord(ctx, QStringLiteral("SELECT 1 FROM ARTICOLI WHERE AR_CODICE=? OR AR_CODICE=?"),
                        {codice, digitato}, usato);
}

// The index starts at 0 and the columns at 1: index 0 is AR_P1.
QString prezzoColonna(int i) { return QStringLiteral("AR_P%1").arg(i + 1); }

} // namespace

LetturaArticolo LeggiArticolo(AppContext &ctx, const QString &codice, Articolo &a)
{
    Recordset rs;
    if (!ApriRecordset(ctx, rs, QStringLiteral("SELECT * FROM ARTICOLI WHERE AR_CODICE=?"), {TrimBlanks(codice)}))
        return LetturaArticolo::Fallita;
    if (rs.Eof())
        return LetturaArticolo::Inesistente;
    // The caller's article is reset only once a row is found; on Fallita and Inesistente it keeps
    // its old contents.
    a = Articolo();
    a.Codice = rs.Str(QStringLiteral("AR_CODICE"));
    a.Barcode = rs.Str(QStringLiteral("AR_BARCODE"));
    a.Descrizione = rs.Str(QStringLiteral("AR_DESCRIZIONE"));
    a.Scheda = rs.Str(QStringLiteral("AR_SCHEDA"));
    a.Foto = rs.Str(QStringLiteral("AR_FOTO"));
    // The category columns hold text, so the number is parsed, and unreadable text counts as no
    // category.
    a.Cat1 = numeroCategoria(rs.Str(QStringLiteral("AR_CAT1")));
    a.Cat2 = numeroCategoria(rs.Str(QStringLiteral("AR_CAT2")));
    a.Udm = rs.Str(QStringLiteral("AR_UDM"));
    a.Iva = rs.Str(QStringLiteral("AR_IVA"));
    a.Fornitore = qint32(rs.Long(QStringLiteral("AR_FORNITORE")));
    a.CodArtFor = rs.Str(QStringLiteral("AR_CODARTFOR"));
    a.Costo = rs.Money(QStringLiteral("AR_COSTO"));
    for (int i = 0; i < kListini; ++i)
        a.Prezzi[size_t(i)] = rs.Money(prezzoColonna(i));
    a.IsService = rs.Bool(QStringLiteral("AR_ISSERVICE"));
    a.UltimaModifica = rs.Date(QStringLiteral("AR_U_MOD"));
    return LetturaArticolo::Trovato;
}

QString NomeFornitore(AppContext &ctx, qint32 id)
{
    Recordset rs;
    // Without COALESCE, one Null half would make the whole concatenation Null. The blank between
    // the halves is added even when the second one is missing.
    if (!ApriRecordset(ctx, rs,
                       QStringLiteral("SELECT COALESCE(CLI_RAGSOC,'') || ' ' || COALESCE(CLI_RAGSOC2,'') AS RAGSOC "
                                      "FROM CLIENTI WHERE CLI_ID=?"),
                       {id})
        || rs.Eof())
        return QString();
    return rs.Str(QStringLiteral("RAGSOC"));
}

ControlloArticolo VerificaArticolo(const ModuloArticolo &m)
{
    // The first missing field decides the result, so the user hears of one at a time, in this
    // order.
    if (TrimBlanks(m.Codice).isEmpty())
        return ControlloArticolo::CodiceMancante;
    if (TrimBlanks(m.Descrizione).isEmpty())
        return ControlloArticolo::DescrizioneMancante;
    if (TrimBlanks(m.IvaVoce).isEmpty())
        return ControlloArticolo::IvaMancante;
    if (TrimBlanks(m.Udm).isEmpty())
        return ControlloArticolo::UdmMancante;
    return ControlloArticolo::Ok;
}

QString MessaggioControllo(ControlloArticolo esito)
{
    // With no default label, compilers can warn when a new outcome has no message here.
    switch (esito) {
    case ControlloArticolo::CodiceMancante: return QStringLiteral("Manca codice articolo");
    case ControlloArticolo::DescrizioneMancante: return QStringLiteral("Manca descrizione articolo");
    case ControlloArticolo::IvaMancante: return QStringLiteral("Manca codice IVA");
    case ControlloArticolo::UdmMancante: return QStringLiteral("Manca unità di misura");
    case ControlloArticolo::Ok: break;
    }
    return QString();
}

EsitoArticolo SalvaArticolo(AppContext &ctx, const ModuloArticolo &m, QWidget *owner, ArticoloSalvato *salvato)
{
    if (VerificaArticolo(m) != ControlloArticolo::Ok)
        return EsitoArticolo::Rifiutato;
    const QString codice = TrimBlanks(m.Codice);
    bool usato = false;
    if (m.Nuovo) {
        // This early test answers without waiting for the lock. It is not sufficient by itself,
        // hence the repetition inside the transaction.
        if (!codiceUsato(ctx, codice, m.Codice, usato))
            return EsitoArticolo::ConteggioFallito;
        if (usato)
            return EsitoArticolo::CodiceUsato;
    }

    // The lock is declared before the transaction, so on every return the transaction object is
    // destroyed first and the lock last.
    LockSalvataggio lock(ctx);
    if (!lock.prendi(kTabella, owner))
        return EsitoArticolo::LockAnnullato;
    Transazione t(ctx);
    if (!t.inizia())
        return EsitoArticolo::ScritturaFallita;
    // The check again, now that no other workstation can write: the code may
    // have been stored between the first check and the lock.
    if (m.Nuovo) {
        if (!codiceUsato(ctx, codice, m.Codice, usato))
            return EsitoArticolo::ConteggioFallito;
        if (usato)
            return EsitoArticolo::CodiceUsato;
    }

    ArticoloSalvato esito;
    esito.Codice = codice;
    esito.Udm = TrimBlanks(m.Udm.left(kCaratteriUdm));
    {
        // A loaded article is found by its code exactly as stored.
        Recordset rs;
        if (!ApriRecordset(ctx, rs, QStringLiteral("SELECT * FROM ARTICOLI WHERE AR_CODICE=?"), {m.Codice},
                           Recordset::Cursor::Keyset))
            return EsitoArticolo::RecordNonAperto;
        // The row is added whenever none matches, whatever m.Nuovo says: a loaded article that has
        // been deleted in the meantime is inserted again.
        if (rs.Eof() && !rs.AddNew()) {
            erroreScrittura(ctx, TestiArticoli::kLuogoSalva);
            return EsitoArticolo::ScritturaFallita;
        }
        rs.Set(QStringLiteral("AR_CODICE"), codice);
        rs.Set(QStringLiteral("AR_BARCODE"), TrimBlanks(m.Barcode));
        rs.Set(QStringLiteral("AR_DESCRIZIONE"), TrimBlanks(m.Descrizione));
        rs.Set(QStringLiteral("AR_SCHEDA"), TrimBlanks(m.Scheda));
        rs.Set(QStringLiteral("AR_FOTO"), TrimBlanks(m.Foto));

        // The ids are written straight into the result, so the caller learns the numbers of
        // categories created during this save.
        qint32 *ids[] = {&esito.Cat1, &esito.Cat2};
        const QString *testi[] = {&m.Cat1, &m.Cat2};
        const char *colonne[] = {"AR_CAT1", "AR_CAT2"};
        for (int i = 0; i < 2; ++i) {
            // The categories are written inside the article's transaction and before its own
            // Update, so they are confirmed by the same conferma.
            switch (collegaCategoria(ctx, kLivelli[i], *testi[i], *ids[i])) {
            case EsitoCategoria::Collegata:
                // The number as it is, also past the four characters the
                // column was declared with: a cut number names another category.
                rs.Set(QLatin1String(colonne[i]), QString::number(*ids[i]));
                break;
            case EsitoCategoria::NonAperta:
                break;
            case EsitoCategoria::Fallita:
                // The article's pending edit is dropped before leaving, since its fields are
                // already partly set.
                rs.CancelUpdate();
                return EsitoArticolo::ScritturaFallita;
            }
        }

        rs.Set(QStringLiteral("AR_UDM"), esito.Udm);
        rs.Set(QStringLiteral("AR_IVA"), m.Iva);
        // Without a supplier the column becomes Null; a supplier number that is present is stored
        // even if it is 0.
        rs.Set(QStringLiteral("AR_FORNITORE"), m.Fornitore ? QVariant(*m.Fornitore) : QVariant());
        // Here the trimming comes before the cut, unlike for the unit of measure, so leading
        // blanks use up none of the 30 characters.
        rs.Set(QStringLiteral("AR_CODARTFOR"), TrimBlanks(m.CodArtFor).left(kCaratteriCodArtFor));
        rs.Set(QStringLiteral("AR_COSTO"), DbMoney(Currency::fromDouble(ValNum(m.Costo))));
        for (int i = 0; i < kListini; ++i)
            rs.Set(prezzoColonna(i), DbMoney(Currency::fromDouble(ValNum(m.Prezzi[size_t(i)]))));
        rs.Set(QStringLiteral("AR_ISSERVICE"), m.IsService);
        rs.Set(QStringLiteral("AR_U_MOD"), appClock().now());
        if (!rs.Update()) {
            const QString errore = ctx.Conn.lastErrorText();
            rs.CancelUpdate();
            ShowError(AdoErrore::kUnspecified, errore, QLatin1String(TestiArticoli::kLuogoSalva));
            return EsitoArticolo::ScritturaFallita;
        }
    }
    // The recordset's block has ended by now, so the row is written and the recordset gone before
    // the confirmation. The caller's result is filled only after it succeeds.
    if (!t.conferma())
        return EsitoArticolo::ScritturaFallita;
    if (salvato)
        *salvato = esito;
    return EsitoArticolo::Salvato;
}

// Proposes a free code by taking the highest numeric code below the limit, adding one and counting
// up past codes in use. With "0008" and "A12" stored, it tries "00000009". Nothing is reserved, so
// SalvaArticolo must still test the code when saving.
EsitoCodice ProssimoCodice(AppContext &ctx, QString &codice)
{
    // A code counts as a number when it is digits alone (blanks around them
    // allowed); "0008" is eight.
    // Each cast is guarded by the digits test: a server refuses to cast a
    // text that is no number, and tests the conditions in any order.
    const QString cifre = QStringLiteral("NOT ")
        + Dialetto::Glob(ctx.Conn, QStringLiteral("TRIM(AR_CODICE)"), QStringLiteral("*[^0-9]*"));
    Recordset rs;
    // The limit is compared as a floating-point number because a very long run of digits would
    // overflow BIGINT. Such rows are filtered out by WHERE before MAX casts the remaining ones.
    if (!ApriRecordset(ctx, rs,
                       QStringLiteral("SELECT MAX(CASE WHEN %1 THEN CAST(TRIM(AR_CODICE) AS BIGINT) END) FROM ARTICOLI "
                                      "WHERE TRIM(AR_CODICE) <> '' AND %1 "
                                      "AND CASE WHEN %1 THEN CAST(TRIM(AR_CODICE) AS DOUBLE PRECISION) END < ?")
                           .arg(cifre),
                       {kLimiteNumerico}))
        return EsitoCodice::Fallito;
    qint64 n = (rs.Eof() ? 0 : rs.Long(0)) + 1;
    rs.close();
    for (;;) {
        // Eight digits are a minimum width: 9 becomes "00000009", while 100000000 keeps its nine
        // digits.
        const QString candidato = QStringLiteral("%1").arg(n, kCifreCodice, 10, QLatin1Char('0'));
        bool usato = false;
        // A failed look-up proposes nothing: a code it could not check may be taken.
        if (!EsisteRecord(ctx, QStringLiteral("SELECT 1 FROM ARTICOLI WHERE AR_CODICE=?"), {candidato}, usato))
            return EsitoCodice::Fallito;
        if (!usato) {
            codice = candidato;
            return EsitoCodice::Proposto;
        }
        // Codes at or above the limit did not count for the start, so the search can run into them
        // and has to step over each one.
        if (++n > kUltimoCodice)
            return EsitoCodice::Esaurito;
    }
}

EsitoEliminazione EliminaArticolo(AppContext &ctx, const QString &codice, QWidget *owner)
{
    LockSalvataggio lock(ctx);
    if (!lock.prendi(kTabella, owner))
        return EsitoEliminazione::LockAnnullato;
    Transazione t(ctx);
    // The chain stops at the first failure, so the transaction is confirmed only after the delete
    // has succeeded. The code is used exactly as passed, without trimming.
    if (!t.inizia() || !EseguiComando(ctx, QStringLiteral("DELETE FROM ARTICOLI WHERE AR_CODICE=?"), {codice})
        || !t.conferma())
        return EsitoEliminazione::Fallita;
    return EsitoEliminazione::Eliminato;
}

bool CercaCategoria(AppContext &ctx, int livello, const QString &testo, qint32 &id)
{
    // Any level other than 2 means the first.
    const Livello &l = kLivelli[livello == 2 ? 1 : 0];
    Recordset rs;
    if (!ApriRecordset(ctx, rs,
                       QStringLiteral("SELECT %1 FROM %2 WHERE %3=?")
                           .arg(QLatin1String(l.id), QLatin1String(l.tabella), QLatin1String(l.descrizione)),
                       {TrimBlanks(testo.left(kCaratteriCategoria))})
        || rs.Eof())
        return false;
    id = qint32(rs.Long(0));
    return true;
}

// Only builds the statement and its parameters; running it is left to the caller. The text and the
// two categories narrow the result together, and a blank text or a category of 0 adds no
// condition.
RicercaArticoli QueryRicercaArticoli(const QString &testo, qint32 cat1, qint32 cat2)
{
    RicercaArticoli q;
    QStringList condizioni;
    if (!TrimBlanks(testo).isEmpty()) {
        q.params << ModelloContiene(testo);
        // All three columns share parameter ?1, so the pattern is bound once. It must use the
        // backslash as its escape character.
        condizioni << QStringLiteral("(AR_CODICE LIKE ?1 ESCAPE '\\' OR AR_BARCODE LIKE ?1 ESCAPE '\\'"
                                     " OR AR_DESCRIZIONE LIKE ?1 ESCAPE '\\')");
    }
    const std::pair<qint32, const char *> categorie[] = {{cat1, "AR_CAT1"}, {cat2, "AR_CAT2"}};
    for (const auto &[id, colonna] : categorie) {
        if (id == 0)
            continue;
        // Bound as text, because SalvaArticolo stores the category numbers as text.
        q.params << QString::number(id);
        // The value is already appended, so the list's size is its parameter number: with a search
        // text the first category is ?2, without one it is ?1.
        condizioni << QStringLiteral("%1=?%2").arg(QLatin1String(colonna)).arg(q.params.size());
    }
    // With no condition, 1=1 keeps the WHERE valid and selects all articles.
    q.sql = QStringLiteral("SELECT AR_CODICE AS RD_CODART, AR_DESCRIZIONE AS RD_DESART, AR_IVA AS RD_CODIVA, "
                           "AR_P1 AS RD_PREZZO, AR_CODICE AS ID, AR_FOTO FROM ARTICOLI WHERE ")
            + (condizioni.isEmpty() ? QStringLiteral("1=1") : condizioni.join(QStringLiteral(" AND ")));
    return q;
}
