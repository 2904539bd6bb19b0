// The cash book's query, total and save.
#include "cash/Cassa.h"

#include "data/modAdoCommon.h"
#include "data/RegoleNumeri.h"
#include "data/Transazione.h"

namespace Cassa {

namespace {

// Dates are stored as "yyyy-mm-dd hh:mm:ss" text: a bound "yyyy-mm-dd"
// compares as the start of that day.
QString giorno(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// The first condition gets WHERE and later ones AND, decided by searching the text built so far.
// The base SELECT must therefore contain no WHERE of its own, not even in a subquery.
void aggiungi(QString &sql, const QString &condizione)
{
    sql += sql.contains(QLatin1String(" WHERE ")) ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ");
    sql += condizione;
}

// Each bound is optional by itself, and an invalid date counts as absent. With `a` = 2024-03-31
// the condition is < 2024-04-01, so a movement stored as 2024-03-31 18:30:00 is included. The
// column name goes into the SQL as it is, so it must be a constant; only the dates are bound.
void intervallo(QString &sql, QVariantList &params, const char *colonna, const std::optional<QDate> &da,
                const std::optional<QDate> &a)
{
    const QString c = QLatin1String(colonna);
    if (da && da->isValid()) {
        aggiungi(sql, c + QStringLiteral(">=?"));
        params << giorno(*da);
    }
    if (a && a->isValid()) {
        aggiungi(sql, c + QStringLiteral("<?"));
        params << giorno(a->addDays(1));
    }
}

// An absent or invalid date becomes NULL, not an empty string, which would sort before every date
// and pass an upper bound.
QVariant dataOppureNull(const std::optional<QDate> &d)
{
    return d && d->isValid() ? QVariant(giorno(*d) + QStringLiteral(" 00:00:00")) : QVariant();
}

QVariant dataGiorno(const QDate &d)
{
    return d.isValid() ? QVariant(giorno(d) + QStringLiteral(" 00:00:00")) : QVariant();
}

} // namespace

// The placeholders are positional: each condition must append its value to `params` at the moment
// it is added, or all later values shift. The LEFT JOIN keeps movements that have no customer, and
// COALESCE is needed because joining text to NULL gives NULL in SQL, which would lose the whole
// name.
QString SqlLista(const Filtri &f, QVariantList &params)
{
    params.clear();
    QString sql = QStringLiteral(
        "SELECT CA_ID, CA_TIPO, CA_CAUSALE, CA_DATA, CA_CLI_FOR_ID, CA_DESCRIZIONE, TRIM(CA_TIPODOC) AS CA_TIPODOC, "
        "CA_NUMDOC, CA_LETT_DOC, CA_DATDOC, CA_DOC_ID, CA_IMPORTO, CA_MEZPAG, CA_SCADENZA, CA_PAGATO, CA_NOTA, "
        "TRIM(COALESCE(CLI_RAGSOC,'') || ' ' || COALESCE(CLI_RAGSOC2,'')) AS CLIENTE "
        "FROM CASSA LEFT JOIN CLIENTI ON CLIENTI.CLI_ID=CASSA.CA_CLI_FOR_ID");
    intervallo(sql, params, "CA_DATA", f.DaData, f.AData);
    if (f.Causale) {
        aggiungi(sql, QStringLiteral("CA_CAUSALE=?"));
        params << *f.Causale;
    }
    if (f.Tipo) {
        aggiungi(sql, QStringLiteral("CA_TIPO=?"));
        params << *f.Tipo;
    }
    if (f.Mezzo) {
        aggiungi(sql, QStringLiteral("CA_MEZPAG=?"));
        params << *f.Mezzo;
    }
    if (f.Documento) {
        intervallo(sql, params, "CA_DATDOC", f.DaDataDoc, f.ADataDoc);
        if (!f.TipoDoc.trimmed().isEmpty()) {
            aggiungi(sql, QStringLiteral("TRIM(CA_TIPODOC)=?"));
            params << f.TipoDoc.trimmed();
        }
        // Only 0 means any number. The -1 that NumeroIniziale gives for an overlong number still
        // becomes a condition, so such input does not list every document.
        if (f.NumDoc != 0) {
            aggiungi(sql, QStringLiteral("CA_NUMDOC=?"));
            params << f.NumDoc;
        }
        if (!f.LettDoc.trimmed().isEmpty()) {
            aggiungi(sql, QStringLiteral("CA_LETT_DOC=?"));
            params << f.LettDoc.trimmed();
        }
    }
    if (f.Scadenza)
        intervallo(sql, params, "CA_SCADENZA", f.DaDataSca, f.ADataSca);
    // Paid is any non-zero value; Salva writes -1. NULL counts as unpaid and needs its own test,
    // since NULL=0 is not true. The parentheses matter: AND binds tighter than OR, so without them
    // the NULL rows would escape the other filters.
    if (f.Pagato == FiltroPagato::Pagato)
        aggiungi(sql, QStringLiteral("CA_PAGATO<>0"));
    else if (f.Pagato == FiltroPagato::NonPagato)
        aggiungi(sql, QStringLiteral("(CA_PAGATO=0 OR CA_PAGATO IS NULL)"));
    if (!f.Descrizione.trimmed().isEmpty()) {
        aggiungi(sql, QStringLiteral("CA_DESCRIZIONE LIKE ? ESCAPE '\\'"));
        params << ModelloContiene(f.Descrizione.trimmed());
    }
    if (f.Cliente > 0) {
        aggiungi(sql, QStringLiteral("CA_CLI_FOR_ID = ?"));
        params << f.Cliente;
    }
    return sql;
}

qint64 NumeroIniziale(const QString &testo)
{
    return InteroIniziale(testo, {BianchiIniziali::Tutti, false}).value_or(-1);
}

// Entries of 100 in and 30 out with a deleted 50 in give 70. An empty list gives zero.
Currency Totale(const std::vector<Movimento> &righe)
{
    Currency t;
    for (const Movimento &m : righe) {
        if (m.Eliminato)
            continue;
        if (m.Tipo == QLatin1String(kEntrata))
            t += m.Importo;
        else
            t -= m.Importo;
    }
    return t;
}

EsitoSalvataggio Salva(AppContext &ctx, std::vector<Movimento> &righe, const QDateTime &adesso)
{
    static const QString kInsert = QStringLiteral(
        "INSERT INTO CASSA (CA_TIPO, CA_CAUSALE, CA_DATA, CA_CLI_FOR_ID, CA_DESCRIZIONE, CA_TIPODOC, CA_NUMDOC, "
        "CA_LETT_DOC, CA_DATDOC, CA_DOC_ID, CA_IMPORTO, CA_MEZPAG, CA_SCADENZA, CA_PAGATO, CA_NOTA, CA_USER, "
        "CA_U_MOD) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?)");
    // CA_DOC_ID is left out so that editing a movement written by a document keeps its link to it;
    // the insert above sets it to 0.
    static const QString kUpdate = QStringLiteral(
        "UPDATE CASSA SET CA_TIPO=?, CA_CAUSALE=?, CA_DATA=?, CA_CLI_FOR_ID=?, CA_DESCRIZIONE=?, CA_TIPODOC=?, "
        "CA_NUMDOC=?, CA_LETT_DOC=?, CA_DATDOC=?, CA_IMPORTO=?, CA_MEZPAG=?, CA_SCADENZA=?, CA_PAGATO=?, CA_NOTA=?, "
        "CA_USER=?, CA_U_MOD=? WHERE CA_ID=?");
    static const QString kDelete = QStringLiteral("DELETE FROM CASSA WHERE CA_ID=?");

    EsitoSalvataggio esito;
    const QString utente = ctx.UtenteCorrente.left(10);
    const QVariant ora = DbConnection::toStored(adesso);

    Transazione t(ctx);
    if (!t.inizia()) {
        esito.Errore = QStringLiteral("il database è occupato da un altro utente");
        return esito;
    }
    // The ids the inserts were given, applied to the rows only once the
    // whole save is committed.
    std::vector<std::pair<size_t, qint64>> nuoviId;
    for (size_t i = 0; i < righe.size(); ++i) {
        const Movimento &m = righe[i];
        // One list serves both statements: its sixteen values follow the placeholders of the
        // insert and the SET part of the update, so a column added to one must be added to the
        // other at the same place. Texts are cut only here; the row in memory keeps its full
        // length.
        QVariantList valori{m.Tipo.left(1),
                            m.Causale,
                            dataGiorno(m.Data),
                            m.CliFor,
                            m.Descrizione.left(100),
                            m.TipoDoc.left(2),
                            m.NumDoc,
                            m.LettDoc.left(5),
                            dataOppureNull(m.DatDoc),
                            DbConnection::toStored(DbMoney(m.Importo)),
                            m.MezPag,
                            dataGiorno(m.Scadenza),
                            m.Pagato ? -1 : 0,
                            m.Nota.left(100),
                            utente,
                            ora};
        bool ok = true;
        // A row without an id that was deleted in the grid never reached the table, so it is
        // skipped. A stored row neither deleted nor edited matches no branch and runs no
        // statement. Deletion is tested before editing, so a row that is both is removed.
        if (m.Id <= 0) {
            if (m.Eliminato)
                continue;
            ok = ctx.Conn.execute(kInsert, valori);
            if (ok) {
                // The id has to be read before the next insert replaces it.
                nuoviId.emplace_back(i, ctx.Conn.lastInsertId());
                ++esito.Inseriti;
            }
        } else if (m.Eliminato) {
            ok = ctx.Conn.execute(kDelete, {m.Id});
            esito.Eliminati += ok ? 1 : 0;
        } else if (m.Modificato) {
            // The id fills the seventeenth placeholder, the one in the WHERE.
            valori << m.Id;
            ok = ctx.Conn.execute(kUpdate, valori);
            esito.Aggiornati += ok ? 1 : 0;
        }
        // The error text is copied before clearErrors discards it. The counts return to zero
        // because the rows already written are undone with the rest.
        if (!ok) {
            esito.Errore = ctx.Conn.lastErrorText();
            ctx.Conn.clearErrors();
            esito.Inseriti = esito.Aggiornati = esito.Eliminati = 0;
            return esito;   // the transaction rolls back
        }
    }
    if (!t.conferma()) {
        esito.Errore = QStringLiteral("la conferma della transazione non è riuscita");
        esito.Inseriti = esito.Aggiornati = esito.Eliminati = 0;
        return esito;
    }
    // The vector has not changed size since the indexes were noted, so each still points to its
    // row. With its id set, a new row is updated, not inserted again, by the next save.
    for (const auto &[i, id] : nuoviId)
        righe[i].Id = id;
    for (Movimento &m : righe)
        m.Modificato = false;
    esito.Riuscito = true;
    return esito;
}

} // namespace Cassa
