// Statements of the warehouse lists and the physical inventory's writes.
#include "stock/MagazzinoLogica.h"

#include "data/Riporta.h"
#include "data/Dialetto.h"
#include "data/modAdoCommon.h"
#include "data/modGlobal.h"
#include "data/modLocks.h"
#include "data/modMagazzino.h"
#include "data/Transazione.h"
#include "platform/AppError.h"
#include "platform/Clock.h"

#include <QStringList>
#include <vector>

namespace {

// Codes are cut to this length where a count or a document row is written, and where the journal
// and the stock-row save look one up. Writing and searching must cut alike: a code of 32
// characters is stored, and found again, by its first 30.
constexpr int kLunghezzaCodice = 30;
constexpr int kLunghezzaDescrizione = 100;
constexpr int kLunghezzaIva = 5;
// Bound as MG_TIPOMAG by the registration. The other statements that pick a stock type spell it as
// a literal 1 in their SQL, so another value has to be put there as well.
constexpr int kMagazzinoNegozio = 1;

const QString kLuogoRegistra = QStringLiteral(" in cmdRegistraInventario_Click di frmMagazzino");
const QString kLuogoAzzera = QStringLiteral(" in cmdAzzeraInventario_Click di frmMagazzino");
const QString kLuogoConferma = QStringLiteral("Procedura cmdConfermaRigaInv_Click di Form frmMagazzino");

// Conditions joined with " WHERE " for the first and " AND " for the others.
class Condizioni
{
public:
    // The text and the values grow together, because the values are bound by position: each
    // condition must bring as many values as it has question marks. Adding "AR_CODICE=?" and then
    // "MG_QUANTI<>0" gives " WHERE AR_CODICE=? AND MG_QUANTI<>0" with one value.
    void aggiungi(const QString &condizione, const QVariantList &valori = {})
    {
        m_testo += (m_testo.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + condizione;
        m_valori += valori;
    }
    // Empty when no condition was added, so a caller can append it after its joins without a test.
    const QString &testo() const { return m_testo; }
    const QVariantList &valori() const { return m_valori; }

private:
    QString m_testo;
    QVariantList m_valori;
};

// A day as the stored dates begin: the range ends are whole days.
QVariant inizioGiorno(const QDate &d) { return QVariant(d); }

// `righe`, when given, receives the number of rows the statement touched. The saves below rely on
// it: an UPDATE that touched 0 rows succeeded but found nothing, and an INSERT follows.
bool esegui(AppContext &ctx, const QString &sql, const QVariantList &valori, int *righe = nullptr)
{
    return EseguiComando(ctx, sql, valori, false, nullptr, righe);
}

// The head of a stock document of the registration; its TD_ID in `id`.
bool scriviTestata(AppContext &ctx, const QString &causale, const QDate &oggi, qint64 &id)
{
    // The values follow the column list of the INSERT one by one, 43 of each, so a column added
    // there needs its value at the same place here. The date, the causale and the time of writing
    // are what sets one head apart from another; the amounts and the document number are 0.
    const QVariantList valori = {QString(), 0, QString(), oggi, causale, QString(), QString(), 0, QString(), false,
                                 false, QString(), 0, QString(), QString(), QString(), QString(), QString(),
                                 QString(), QString(), QString(), DbMoney(Currency()), DbMoney(Currency()),
                                 DbMoney(Currency()), QString(), QString(), QString(), QString(), QString(),
                                 DbMoney(Currency()), DbMoney(Currency()), DbMoney(Currency()), DbMoney(Currency()),
                                 DbMoney(Currency()), DbMoney(Currency()), DbMoney(Currency()), DbMoney(Currency()),
                                 DbMoney(Currency()), DbMoney(Currency()), QString(), QString(), QVariant(),
                                 appClock().now()};
    if (!esegui(ctx,
                QStringLiteral("INSERT INTO TESDOC (TD_TIPO, TD_NUMERO, TD_LETT, TD_DATDOC, TD_CAUSALE, TD_PAGAMENTO, "
                               "TD_TRASPORTO, TD_COLLI, TD_ASPETTO, TD_DDTVENDITA, TD_DDTFATTURATO, TD_NOTE, TD_CLI_ID, "
                               "TD_RAGSOC, TD_RAGSOC2, TD_INDIRIZZO, TD_CAP, TD_CITTA, TD_NAZIONE, TD_CODFIS, "
                               "TD_PARTIVA, TD_IMPONIBILE, TD_IVA, TD_TOTALE, TD_CODIVA1, TD_CODIVA2, TD_CODIVA3, "
                               "TD_CODIVA4, TD_CODIVA5, TD_IMPONIBILE1, TD_IMPONIBILE2, TD_IMPONIBILE3, "
                               "TD_IMPONIBILE4, TD_IMPONIBILE5, TD_IVA1, TD_IVA2, TD_IVA3, TD_IVA4, TD_IVA5, "
                               "TD_TIPODOCEXT, TD_NUMDOCEXT, TD_DATDOCEXT, TD_U_MOD) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                               "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                               "?, ?, ?, ?, ?, ?)"),
                valori))
        return false;
    // Read before any row is inserted: the next INSERT on this connection would replace the id,
    // and the rows of the document need it as RD_TD_ID.
    id = ctx.Conn.lastInsertId();
    return true;
}

// One row waiting to be booked, kept in memory between the reading of the stock or the counts and
// the writing. `costo` is read with the row for the zeroing, and filled in later for the counts.
struct RigaInventario
{
    QString codice, descrizione, codIva;
    double quantita = 0;
    Currency costo;
};

// Writes one document row without touching the stock; the caller moves that with Movimenta. The
// unit cost goes into both RD_PREZZO and RD_COSMED, and the discount is a literal 0 in the SQL, so
// the total is simply cost by quantity: 3 pieces at 2,50 give 7,50.
bool scriviRiga(AppContext &ctx, qint64 idTestata, int numero, const RigaInventario &r)
{
    const Currency totale = r.costo.times(r.quantita);
    return esegui(ctx,
                  QStringLiteral("INSERT INTO RIGDOC (RD_TD_ID, RD_NUMRIG, RD_CODART, RD_DESART, RD_CODIVA, RD_QUAART, "
                                 "RD_PREZZO, RD_SCONTO, RD_TOTALE, RD_COSMED, RD_U_MOD, RD_UTENTE) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?)"),
                  {idTestata, numero, TrimBlanks(r.codice).left(kLunghezzaCodice),
                   TrimBlanks(r.descrizione).left(kLunghezzaDescrizione), TrimBlanks(r.codIva).left(kLunghezzaIva),
                   r.quantita, DbMoney(r.costo), DbMoney(totale), DbMoney(r.costo), appClock().now(),
                   ctx.UtenteCorrente});
}

// Reads every row of a query before anything is written: the rows of each
// document are those of the stock before its movements.
template <typename Lettura>
bool leggiRighe(AppContext &ctx, const QString &sql, const QVariantList &valori, Lettura lettura)
{
    // `lettura` is called once for each row and has to copy what it needs, since the recordset
    // moves on. A query with no rows is a success that calls nothing; false means that the query
    // could not be opened.
    Recordset rs;
    if (!ApriRecordset(ctx, rs, sql, valori))
        return false;
    for (; !rs.Eof(); rs.MoveNext())
        lettura(rs);
    return true;
}

} // namespace

// --- journal -------------------------------------------------------------------

Interrogazione QueryMovimenti(const FiltriMovimenti &f)
{
    // The text and the parameters are built in the same order, and a new filter has to add both at
    // the same point. A document is tied to its causale by the description, not by an id: a
    // document whose TD_CAUSALE is not in CAUSALI, or whose causale has no row in CAUMAG, is not
    // listed.
    Interrogazione q;
    // The article is read only to leave services out: no column shows its
    // flag, and a year of rows reads much faster without it.
    q.sql = QStringLiteral(
                "SELECT RD_ID, CAU_DESCRIZIONE, TD_TIPO, TD_NUMERO, TD_DATDOC, RD_CODART, RD_DESART, "
                "CAM_SEGNO*RD_QUAART AS QUAART, CAM_SEGNO*RD_TOTALE AS VALORE, TD_TIPODOCEXT, TD_NUMDOCEXT, "
                "TD_DATDOCEXT, TD_RAGSOC || ' ' || TD_RAGSOC2 AS CLIFOR, RD_UTENTE, CAM_SEGNO, ")
        + (f.nonServizi ? QStringLiteral("AR_ISSERVICE") : QStringLiteral("NULL AS AR_ISSERVICE"))
        + QStringLiteral(" FROM RIGDOC INNER JOIN TESDOC ON TESDOC.TD_ID=RIGDOC.RD_TD_ID "
                         "INNER JOIN CAUSALI ON CAUSALI.CAU_DESCRIZIONE=TESDOC.TD_CAUSALE "
                         "INNER JOIN CAUMAG ON CAUSALI.CAU_ID=CAUMAG.CAM_CAU_ID ")
        + (f.nonServizi ? QStringLiteral("LEFT JOIN ARTICOLI ON ARTICOLI.AR_CODICE=RIGDOC.RD_CODART ") : QString())
        + QStringLiteral("WHERE CAM_SEGNO IS NOT NULL AND TD_DATDOC>=? AND TD_DATDOC<?");
    // The end is the first instant of the day after, excluded. For 1 to 7 March the test is >= 1
    // March and < 8 March, so a document stored with a time, such as 7 March 18:30, is still
    // inside.
    q.parametri << inizioGiorno(f.daData) << inizioGiorno(f.aData.addDays(1));
    // Rows whose code no article has drop out with the services.
    if (f.nonServizi)
        q.sql += QStringLiteral(" AND AR_ISSERVICE=0");
    // The strict comparison leaves the given document out. If a registration wrote its zeroing as
    // TD_ID 40 and its counts as 41, passing 40 lists the counts and what came after them.
    if (f.dopoDocumento) {
        q.sql += QStringLiteral(" AND TD_ID>?");
        q.parametri << *f.dopoDocumento;
    }
    if (!f.causale.isEmpty()) {
        q.sql += QStringLiteral(" AND TD_CAUSALE=?");
        q.parametri << f.causale;
    }
    // An unset optional means no filter, so 0 remains usable as an id to search for.
    if (f.cliente) {
        q.sql += QStringLiteral(" AND TD_CLI_ID=?");
        q.parametri << *f.cliente;
    }
    const QString codice = TrimBlanks(f.codice);
    const QString descrizione = TrimBlanks(f.descrizione);
    // Blanks alone count as nothing typed. The description is tried when the code is empty, so a
    // description left in its box beside a code does not narrow the result.
    if (!codice.isEmpty()) {
        q.sql += QStringLiteral(" AND RD_CODART=?");
        q.parametri << codice.left(kLunghezzaCodice);
    } else if (!descrizione.isEmpty()) {
        // The doubled backslash of the source is a single one in the SQL, where ESCAPE takes
        // exactly one character.
        q.sql += QStringLiteral(" AND RD_DESART LIKE ? ESCAPE '\\'");
        q.parametri << ModelloContiene(descrizione.left(kLunghezzaDescrizione));
    }
    if (!f.tipoDocumento.isEmpty()) {
        q.sql += QStringLiteral(" AND TD_TIPO=?");
        q.parametri << f.tipoDocumento;
    }
    // Emptiness is tested on the text, not on the number, so a typed 0 is a real filter: it finds
    // the documents numbered 0, such as those of the inventory registration.
    const QString numero = TrimBlanks(f.numeroDocumento);
    if (!numero.isEmpty()) {
        q.sql += QStringLiteral(" AND TD_NUMERO=?");
        q.parametri << ValNum(numero, false);
    }
    // This is added to the date range and does not replace it: a day outside daData and aData
    // gives an empty list.
    if (f.dataDocumento) {
        q.sql += QStringLiteral(" AND TD_DATDOC>=? AND TD_DATDOC<?");
        q.parametri << inizioGiorno(*f.dataDocumento) << inizioGiorno(f.dataDocumento->addDays(1));
    }
    return q;
}

// The journal has already multiplied quantity and value by the sign, so an unload arrives negative
// and is subtracted to make its total positive. A row of sign -1 with quantity -4 and value -10
// raises the unloads by 4 and 10, and the balance falls by as much.
void TotaliMovimenti::aggiungi(qint64 segno, double quantita, Currency valore)
{
    if (segno > 0) {
        caricoQ += quantita;
        caricoV += valore;
    } else {
        scaricoQ -= quantita;
        scaricoV -= valore;
    }
}

// --- stock list ----------------------------------------------------------------

Interrogazione QueryGiacenze(const DbConnection &conn, const FiltriGiacenze &f)
{
    // The values bound at the end are those of this object alone, so the fixed part of the
    // statement must stay free of question marks.
    Condizioni c;
    const QString codice = TrimBlanks(f.codice);
    const QString descrizione = TrimBlanks(f.descrizione);
    if (!codice.isEmpty()) {
        c.aggiungi(QStringLiteral("AR_CODICE=?"), {codice});
    } else if (!descrizione.isEmpty()) {
        const QString modello = ModelloContiene(descrizione);
        // One pattern for two question marks, hence passed twice. The brackets keep the OR
        // together when other conditions follow with AND.
        c.aggiungi(QStringLiteral("(AR_DESCRIZIONE LIKE ? ESCAPE '\\' OR AR_SCHEDA LIKE ? ESCAPE '\\')"),
                   {modello, modello});
    }
    if (!TrimBlanks(f.barcode).isEmpty())
        c.aggiungi(QStringLiteral("AR_BARCODE=?"), {TrimBlanks(f.barcode)});
    // The categories come from a LEFT JOIN: without this filter an article with no category is
    // listed, with it the article has a null description and drops out.
    if (!TrimBlanks(f.categoria1).isEmpty())
        c.aggiungi(QStringLiteral("CM1_DESCRIZIONE=?"), {TrimBlanks(f.categoria1)});
    if (!TrimBlanks(f.categoria2).isEmpty())
        c.aggiungi(QStringLiteral("CM2_DESCRIZIONE=?"), {TrimBlanks(f.categoria2)});
    // Different from 0, not above it: a stock of -2 stays in the list.
    if (f.soloNonZero)
        c.aggiungi(QStringLiteral("MG_QUANTI<>0"));
    Interrogazione q;
    // The categories are joined by their id, which the article keeps as
    // text: an empty one is id 0 and matches no category.
    q.sql = QStringLiteral(
                "SELECT MG_CODICE, AR_DESCRIZIONE, MG_QUANTI, MG_QUANTI*MG_PR_MED_CAR AS VALOREM, "
                "MG_QUANTI*AR_COSTO AS VALOREL, MG_PR_ULT_CAR "
                "FROM MAGAZZINO INNER JOIN ARTICOLI ON ARTICOLI.AR_CODICE=MAGAZZINO.MG_CODICE "
                "LEFT JOIN CATMER1 ON CATMER1.CM1_ID=%1 "
                "LEFT JOIN CATMER2 ON CATMER2.CM2_ID=%2")
                .arg(Dialetto::NumeroIniziale(conn, QStringLiteral("ARTICOLI.AR_CAT1")),
                     Dialetto::NumeroIniziale(conn, QStringLiteral("ARTICOLI.AR_CAT2")))
        + c.testo() + QStringLiteral(" ORDER BY MAGAZZINO.MG_CODICE");
    q.parametri = c.valori();
    return q;
}

// --- inventory -----------------------------------------------------------------

Interrogazione QueryInventario()
{
    // The book stock is the shop's (type 1) only: joined on the type, an
    // article with rows of other types is still listed once.
    return {QStringLiteral("SELECT AR_CODICE, MG_QUANTI, AR_DESCRIZIONE, IN_Q_CONT FROM ARTICOLI "
                           "LEFT JOIN MAGAZZINO ON MAGAZZINO.MG_CODICE=ARTICOLI.AR_CODICE AND MAGAZZINO.MG_TIPOMAG=1 "
                           "LEFT JOIN INVENTARIO ON INVENTARIO.IN_CODICE=ARTICOLI.AR_CODICE "
                           "WHERE (MG_QUANTI<>0) OR (IN_Q_CONT<>0) ORDER BY AR_DESCRIZIONE, AR_CODICE"),
            {}};
}

bool ConfermaConteggio(AppContext &ctx, const QString &codiceRiga, const QString &codice, double quantita,
                       bool sostituisci, double &conteggio)
{
    // Set after the commit, as `conteggio` is. On every earlier exit the caller gets false and its
    // variable keeps the value it had.
    bool fatto = false;
    RiportaIn(kLuogoConferma, [&] {
        const QString c = TrimBlanks(codice).left(kLunghezzaCodice);
        if (c.isEmpty())
            return;
        Transazione t(ctx);
        if (!t.inizia())
            return;
        // A picked row whose code was changed hands its count to the new
        // code; the comparison is the column's own (NOCASE), as the index's.
        const QString vecchio = TrimBlanks(codiceRiga);
        // The second half of the condition protects a row whose code changed in nothing the column
        // distinguishes: "ab1" confirmed as "AB1" deletes nothing and the UPDATE below finds the
        // row. "ab1" changed to "XY2" deletes the count of "ab1".
        if (sostituisci && !vecchio.isEmpty()
            && !esegui(ctx, QStringLiteral("DELETE FROM INVENTARIO WHERE IN_CODICE=? AND NOT (IN_CODICE=?)"),
                       {vecchio, c}))
            return;
        int righe = 0;
        const QDateTime adesso = appClock().now();
        // With 5 stored and 3 typed, replacing leaves 3 and adding leaves 8. COALESCE lets a
        // stored null count as 0; without it the sum would be null.
        const QString aggiorna = sostituisci
            ? QStringLiteral("UPDATE INVENTARIO SET IN_Q_CONT=?, IN_U_MOD=? WHERE IN_CODICE=?")
            : QStringLiteral("UPDATE INVENTARIO SET IN_Q_CONT=COALESCE(IN_Q_CONT, 0)+?, IN_U_MOD=? WHERE IN_CODICE=?");
        if (!esegui(ctx, aggiorna, {quantita, adesso, c}, &righe))
            return;
        if (righe == 0
            && !esegui(ctx, QStringLiteral("INSERT INTO INVENTARIO (IN_CODICE, IN_Q_CONT, IN_U_MOD) VALUES (?, ?, ?)"),
                       {c, quantita, adesso}))
            return;
        // Read back inside the transaction, because when adding the sum is made by the database
        // and is not known here.
        Recordset rs;
        if (!ApriRecordset(ctx, rs, QStringLiteral("SELECT IN_Q_CONT FROM INVENTARIO WHERE IN_CODICE=?"), {c}))
            return;
        const double stored = rs.Eof() ? 0.0 : rs.Dbl(QStringLiteral("IN_Q_CONT"));
        // Closed before the commit, so that no reading statement of this function is still open
        // when the transaction ends.
        rs.close();
        if (!t.conferma())
            return;
        conteggio = stored;
        fatto = true;
    });
    return fatto;
}

EsitoRigaMagazzino SalvaRigaMagazzino(AppContext &ctx, const QString &codice, double quantita, Currency costoMedio,
                                      Currency costoUltimoCarico)
{
    // The blank code is answered after the query, so a database failure is reported as Fallita
    // even then. Looking the article up first means that no transaction is opened for a code the
    // register does not have.
    const QString digitato = TrimBlanks(codice);
    Recordset rs;
    if (!ApriRecordset(ctx, rs, QStringLiteral("SELECT AR_CODICE FROM ARTICOLI WHERE AR_CODICE=?"),
                       {digitato.left(kLunghezzaCodice)}))
        return EsitoRigaMagazzino::Fallita;
    if (digitato.isEmpty() || rs.Eof())
        return EsitoRigaMagazzino::ArticoloInesistente;
    // The register's own spelling is used from here on, for both the UPDATE and the INSERT,
    // whatever way the code was typed.
    const QString articolo = rs.Str(QStringLiteral("AR_CODICE"));
    rs.close();

    Transazione t(ctx);
    if (!t.inizia())
        return EsitoRigaMagazzino::Fallita;
    // The quantity and the costs replace the stored ones; nothing is added to them and no document
    // is written. With 0 rows touched the article had no type-1 row yet, and one is inserted.
    int righe = 0;
    if (!esegui(ctx,
                QStringLiteral("UPDATE MAGAZZINO SET MG_QUANTI=?, MG_PR_MED_CAR=?, MG_PR_ULT_CAR=? "
                               "WHERE MG_TIPOMAG=1 AND MG_CODICE=?"),
                {quantita, DbMoney(costoMedio), DbMoney(costoUltimoCarico), articolo}, &righe))
        return EsitoRigaMagazzino::Fallita;
    if (righe == 0
        && !esegui(ctx,
                   QStringLiteral("INSERT INTO MAGAZZINO (MG_TIPOMAG, MG_CODICE, MG_QUANTI, MG_PR_MED_CAR, "
                                  "MG_PR_ULT_CAR, MG_U_MOD) VALUES (1, ?, ?, ?, ?, ?)"),
                   {articolo, quantita, DbMoney(costoMedio), DbMoney(costoUltimoCarico), appClock().now()}))
        return EsitoRigaMagazzino::Fallita;
    return t.conferma() ? EsitoRigaMagazzino::Salvata : EsitoRigaMagazzino::Fallita;
}

bool EliminaConteggio(AppContext &ctx, const QString &codice)
{
    // A single statement, so it needs no transaction of its own. Deleting a code that has no count
    // is a success.
    return esegui(ctx, QStringLiteral("DELETE FROM INVENTARIO WHERE IN_CODICE=?"), {TrimBlanks(codice)});
}

EsitoInventario AzzeraInventario(AppContext &ctx, bool giacenzeComeContate, QWidget *owner)
{
    EsitoInventario esito = EsitoInventario::Errore;
    RiportaIn(kLuogoAzzera, [&] {
        // Declared before the transaction, so destroyed after it: the changes are committed or
        // dropped while the table is still locked. The same order holds in RegistraInventario.
        LockSalvataggio lock(ctx);
        if (!lock.prendi(QStringLiteral("INVENTARIO"), owner)) {
            esito = EsitoInventario::Annullato;
            return;
        }
        Transazione t(ctx);
        if (!t.inizia() || !esegui(ctx, QStringLiteral("DELETE FROM INVENTARIO"), {}))
            return;
        // Stocks of 5, 0 and -2 give one count, 5. The article at -2 gets none, so a registration
        // that follows books its stock out and nothing in.
        if (giacenzeComeContate
            && !esegui(ctx,
                       QStringLiteral("INSERT INTO INVENTARIO (IN_CODICE, IN_Q_CONT, IN_U_MOD) "
                                      "SELECT AR_CODICE, MG_QUANTI, ? FROM ARTICOLI INNER JOIN MAGAZZINO "
                                      "ON MAGAZZINO.MG_CODICE=ARTICOLI.AR_CODICE "
                                      "WHERE MG_TIPOMAG=1 AND MG_QUANTI>0"),
                       {appClock().now()}))
            return;
        if (t.conferma())
            esito = EsitoInventario::Fatto;
    });
    return esito;
}

EsitoInventario RegistraInventario(AppContext &ctx, QWidget *owner)
{
    // A stock of 7 with a count of 5 becomes 7 on the zeroing document and 5 on the inventory
    // document, whose rows are booked in that order. No statement here empties INVENTARIO: the
    // counts stay until AzzeraInventario or a deletion.
    EsitoInventario esito = EsitoInventario::Errore;
    RiportaIn(kLuogoRegistra, [&] {
        LockSalvataggio lock(ctx);
        if (!lock.prendi(QStringLiteral("MAGAZZINO|INVENTARIO"), owner)) {
            esito = EsitoInventario::Annullato;
            return;
        }
        Transazione t(ctx);
        if (!t.inizia())
            return;
        // Read once, so both documents carry the same day even when the work runs past midnight.
        const QDate oggi = appClock().now().date();
        const QString azzeramento = QString::fromLatin1(kCausaleAzzeramento);
        const QString inventario = QString::fromLatin1(kCausaleInventario);
        MovimentiMagazzino movimenti(ctx);

        // The book stock out, each row at its own average cost.
        qint64 idTestata = 0;
        if (!scriviTestata(ctx, azzeramento, oggi, idTestata))
            return;
        std::vector<RigaInventario> righe;
        if (!leggiRighe(ctx,
                        QStringLiteral("SELECT MG_CODICE, MG_QUANTI, MG_PR_MED_CAR, AR_DESCRIZIONE, AR_IVA FROM MAGAZZINO "
                                       "LEFT JOIN ARTICOLI ON ARTICOLI.AR_CODICE=MAGAZZINO.MG_CODICE "
                                       "WHERE MG_TIPOMAG=? AND MG_QUANTI<>0 ORDER BY MG_CODICE"),
                        {kMagazzinoNegozio}, [&](Recordset &rs) {
                            // Positions and names are mixed: 0, 3 and 4 are the code, the
                            // description and the VAT code in the SELECT above, so its column
                            // order must not change alone. The LEFT JOIN keeps stock whose article
                            // is no longer in the register.
                            righe.push_back({rs.Str(0), rs.Str(3), rs.Str(4), rs.Dbl(QStringLiteral("MG_QUANTI")),
                                              rs.Money(QStringLiteral("MG_PR_MED_CAR"))});
                        }))
            return;
        int numero = 1;
        for (const RigaInventario &r : righe) {
            // The row is written before the stock is moved, and the first failure leaves the
            // function with the transaction unconfirmed.
            if (!scriviRiga(ctx, idTestata, numero++, r)
                || !movimenti.Movimenta(r.codice, azzeramento, float(r.quantita), r.costo, false))
                return;
        }

        // The counts in, at the cost the article is valued at: a causale
        // that updates the average cost then keeps it.
        if (!scriviTestata(ctx, inventario, oggi, idTestata))
            return;
        // The vector still holds the rows of the zeroing, which would otherwise be booked again on
        // the second document. The row numbers start again from 1 too.
        righe.clear();
        if (!leggiRighe(ctx,
                        QStringLiteral("SELECT IN_CODICE, IN_Q_CONT, AR_DESCRIZIONE, AR_IVA FROM INVENTARIO "
                                       "LEFT JOIN ARTICOLI ON ARTICOLI.AR_CODICE=INVENTARIO.IN_CODICE "
                                       "WHERE IN_Q_CONT<>0 ORDER BY IN_CODICE"),
                        {}, [&](Recordset &rs) {
                            // The cost is left at zero here and filled in by the loop below, which
                            // is why that loop takes its rows by non-const reference.
                            righe.push_back({rs.Str(0), rs.Str(2), rs.Str(3), rs.Dbl(QStringLiteral("IN_Q_CONT")), Currency()});
                        }))
            return;
        numero = 1;
        for (RigaInventario &r : righe) {
            // The order matters: CostoMedio sets r.costo, which the document row and the movement
            // then both use.
            if (!CostoMedio(ctx, ctx.Conn, r.codice, kMagazzinoNegozio, r.costo)
                || !scriviRiga(ctx, idTestata, numero++, r)
                || !movimenti.Movimenta(r.codice, inventario, float(r.quantita), r.costo, false))
                return;
        }
        if (t.conferma())
            esito = EsitoInventario::Fatto;
    });
    return esito;
}
