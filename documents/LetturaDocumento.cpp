// Reading a stored sales document back into its plain values.
#include "documents/LetturaDocumento.h"

#include "data/modAdoCommon.h"
#include "documents/DocumentTotals.h"
#include "documents/ImportaRighe.h"

#include <QDateTime>

namespace {

// Turns what TESDOC, RIGDOC and CASSA hold for one document id into the plain structures the
// window works on, and maps a type code to its print template. The three readers share no state
// and can be called in any order; each opens its own Recordset and returns false before writing
// head, rows or instalments when its query fails. The rows alone depend on a choice of the caller:
// their amounts are stored net and go through ImportoRiga when `prezziIvati` is set.
QDate dataDi(const Recordset &rs, const QString &campo, bool &presente)
{
    const QDateTime d = rs.Date(campo);
    // Validity stands in for a Null test, so a stored value that cannot be read as a date also
    // counts as missing. The time of day is dropped.
    presente = d.isValid();
    return presente ? d.date() : QDate();
}

} // namespace

// Only the fields named below are assigned; anything else in `letta` keeps what the caller had
// there.
bool LeggiTestataDocumento(AppContext &ctx, qint64 id, TestataMemorizzata &letta)
{
    Recordset rs;
    if (!ApriRecordset(ctx, rs, QStringLiteral("SELECT * FROM TESDOC WHERE TD_ID=?"), {id}))
        return false;
    // A missing document gives the same false as a failed query, with `letta` still untouched.
    if (rs.Eof()) {
        rs.close();
        return false;
    }
    TestataDocumento &t = letta.Testata;
    t.Id = id;
    t.Tipo = rs.Str(QStringLiteral("TD_TIPO"));
    t.Numero = qint32(rs.Long(QStringLiteral("TD_NUMERO")));
    t.Letterale = rs.Str(QStringLiteral("TD_LETT"));
    t.DataDocumento = dataDi(rs, QStringLiteral("TD_DATDOC"), letta.DataPresente);
    // Must come after the number, series and date are read: copied earlier, the originals would
    // take the caller's previous values. On return each pair is equal.
    t.NumeroOriginale = t.Numero;
    t.LetteraleOriginale = t.Letterale;
    t.DataOriginale = t.DataDocumento;
    letta.NomeFatEle = rs.Str(QStringLiteral("TD_NOMEFATELE"));
    t.Causale = rs.Str(QStringLiteral("TD_CAUSALE"));
    t.Trasporto = rs.Str(QStringLiteral("TD_TRASPORTO"));
    t.Colli = rs.IsNull(QStringLiteral("TD_COLLI")) ? QString() : rs.Str(QStringLiteral("TD_COLLI"));
    t.Aspetto = rs.Str(QStringLiteral("TD_ASPETTO"));
    t.Note = rs.Str(QStringLiteral("TD_NOTE"));
    t.IdCliente = rs.Long(QStringLiteral("TD_CLI_ID"));
    t.RagSoc = rs.Str(QStringLiteral("TD_RAGSOC"));
    t.RagSoc2 = rs.Str(QStringLiteral("TD_RAGSOC2"));
    t.Indirizzo = rs.Str(QStringLiteral("TD_INDIRIZZO"));
    t.Cap = rs.Str(QStringLiteral("TD_CAP"));
    t.Citta = rs.Str(QStringLiteral("TD_CITTA"));
    t.Nazione = rs.Str(QStringLiteral("TD_NAZIONE"));
    t.CodFisc = rs.Str(QStringLiteral("TD_CODFIS"));
    t.PartIva = rs.Str(QStringLiteral("TD_PARTIVA"));
    t.Destinazione = rs.Str(QStringLiteral("TD_DESTINAZIONE"));
    letta.Totali.Imponibile = rs.Money(QStringLiteral("TD_IMPONIBILE"));
    letta.Totali.Iva = rs.Money(QStringLiteral("TD_IVA"));
    letta.Totali.Totale = rs.Money(QStringLiteral("TD_TOTALE"));
    t.TipoDocExt = rs.Str(QStringLiteral("TD_TIPODOCEXT"));
    t.NumDocExt = rs.Str(QStringLiteral("TD_NUMDOCEXT"));
    t.DatDocExt = dataDi(rs, QStringLiteral("TD_DATDOCEXT"), letta.DatDocExtPresente);
    t.Pagamento = rs.Str(QStringLiteral("TD_PAGAMENTO"));
    rs.close();
    return true;
}

bool LeggiRigheDocumento(AppContext &ctx, qint64 id, bool prezziIvati, std::vector<RigaDocumento> &righe)
{
    Recordset rs;
    // The rate arrives with each row through the join, sparing a lookup per row. It has to be a
    // LEFT JOIN: an inner one would drop the rows whose code is empty or unknown, text rows
    // included.
    if (!ApriRecordset(ctx, rs,
                       QStringLiteral("SELECT RD_ID, RD_CODART, RD_DESART, RD_CODIVA, RD_QUAART, RD_PREZZO, RD_SCONTO, "
                                      "RD_TOTALE, RD_NUMDDT, RD_PREZZO IS NULL AS SENZAPREZZO, "
                                      "RD_TOTALE IS NULL AS SENZATOTALE, COALESCE(IV_ALIQUOTA,0) AS ALIQUOTA "
                                      "FROM RIGDOC LEFT JOIN IVA ON IVA.IV_CODICE=RIGDOC.RD_CODIVA "
                                      "WHERE RD_TD_ID=? ORDER BY RD_NUMRIG, RD_ID"),
                       {id}))
        return false;
    // Emptied only once the query has run, so a failure leaves the caller's rows as they were.
    righe.clear();
    // By position, in the order of the statement: a long document has many rows.
    enum { Id, CodArt, DesArt, CodIva, Quantita, Prezzo, Sconto, Totale, NumDdt, SenzaPrezzo, SenzaTotale, Aliquota };
    for (; !rs.Eof(); rs.MoveNext()) {
        RigaDocumento r;
        // The enum names are column positions: a column added to the SELECT needs its name at the
        // same place, or every later field reads its neighbour.
        r.IdRiga = rs.Long(Id);
        r.Codice = rs.Str(CodArt);
        r.Descrizione = rs.Str(DesArt);
        r.CodIva = rs.Str(CodIva);
        r.Quantita = rs.Dbl(Quantita);
        r.Prezzo = rs.Money(Prezzo);
        r.Sconto = rs.Dbl(Sconto);
        r.Totale = rs.Money(Totale);
        r.NumDdt = rs.Long(NumDdt);
        // Money gives 0 for a Null, so these two flags are what tells a row without a price or
        // total from one priced 0; CaricaRighe shows the former as empty cells.
        r.SenzaPrezzo = rs.Long(SenzaPrezzo) != 0;
        r.SenzaTotale = rs.Long(SenzaTotale) != 0;
        if (prezziIvati) {
            // Back to the gross the issue netted, as the row imports do.
            const float aliquota = float(rs.Dbl(Aliquota));
            // A stored net of 10.00 at rate 22 comes back as 12.20. The total is converted by
            // itself, not recomputed from price and quantity.
            r.Prezzo = ImportoRiga(r.Prezzo, true, aliquota);
            r.Totale = ImportoRiga(r.Totale, true, aliquota);
        }
        righe.push_back(std::move(r));
    }
    rs.close();
    return true;
}

bool LeggiScadenzeDocumento(AppContext &ctx, qint64 id, TabellaScadenze &scadenze, int &lette)
{
    // Set before the query, so that a failure also reports no rows.
    lette = 0;
    Recordset rs;
    if (!ApriRecordset(ctx, rs,
                       QStringLiteral("SELECT * FROM CASSA LEFT JOIN MEZZI ON CASSA.CA_MEZPAG=MEZZI.ME_CODE "
                                      "WHERE CA_DOC_ID=? ORDER BY CA_ID"),
                       {id}))
        return false;
    for (; !rs.Eof(); rs.MoveNext()) {
        // Done at the first row rather than before the loop, so a document without instalments
        // leaves the schedule alone. Zeroing the amounts keeps old ones out of the sum of those
        // read.
        if (lette == 0)
            for (RigaScadenza &s : scadenze)
                s.Importo = Currency();
        // Rows beyond the table are still counted: with 12 stored, the first ten are kept and
        // `lette` is 12, which lets the caller notice.
        if (lette < kRigheScadenze) {
            RigaScadenza &s = scadenze[size_t(lette)];
            s.DescMezzo = rs.Str(QStringLiteral("ME_DESCRIZIONE"));
            s.Descrizione = rs.Str(QStringLiteral("CA_DESCRIZIONE"));
            s.Importo = rs.Money(QStringLiteral("CA_IMPORTO"));
            s.MezPag = qint32(rs.Long(QStringLiteral("CA_MEZPAG")));
            s.Pagato = rs.Bool(QStringLiteral("CA_PAGATO"));
            // Not stored with the instalment: the means says it, as when it was chosen.
            s.Elettronico = rs.Str(QStringLiteral("ME_MP")) == QLatin1String("MP08");
            const QDateTime d = rs.Date(QStringLiteral("CA_SCADENZA"));
            s.DataScadenza = d.isValid() ? d.date() : QDate();
        }
        ++lette;
    }
    rs.close();
    return true;
}

QString TemplateDelTipo(const QString &codiceTipo)
{
    static const std::pair<const char *, const char *> modelli[] = {
        {"F", "fattura.vkr"}, {"R", "proforma.vkr"}, {"N", "notacredito.vkr"},
        {"V", "fatdif.vkr"},  {"D", "ddt.vkr"},      {"P", "preventivo.vkr"},
    };
    // The match is exact and case-sensitive: "F" finds fattura.vkr, "f" finds nothing. A new
    // printable type needs its pair in the table above.
    for (const auto &[codice, file] : modelli)
        if (codiceTipo == QLatin1String(codice))
            return QString::fromLatin1(file);
    return QString();
}
