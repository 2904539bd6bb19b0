// The sales statistics' query, totals and chart points.
#include "cash/Statistiche.h"

#include "data/Dialetto.h"
#include "data/modAdoCommon.h"
#include "platform/iGridFormat.h"

#include <cmath>

namespace Statistiche {

namespace {

// Turns filters and a chosen grouping into one SQL query, runs it, adds up its rows and converts
// the groups into chart points. The schema function decides the keys for the query, the headings
// and the reading of rows alike, so the three agree. Columns are read by position, keys first and
// then six measures: the select list, the headings and the offsets in Calcola must change
// together. The chart works from the finished result and does not touch the database.
struct Chiave
{
    const char *espressione;
    const char *nome;
};

struct Schema
{
    std::vector<Chiave> chiavi;
    // Raw SQL placed after GROUP BY. It may differ from the expressions shown, so two groups can
    // display the same key text.
    const char *gruppo;
    const char *ordine;   // ascending, Null first
};

Schema schema(Raggruppamento r, Periodo p)
{
    switch (r) {
    // Code and description both form the group: an article sold under two descriptions gives two
    // rows, sorted by description.
    case Raggruppamento::Articolo:
        return {{{"RD_CODART", "codice"}, {"RD_DESART", "descrizione"}}, "RD_CODART, RD_DESART", "RD_DESART"};
    // Grouping uses the two stored fields, not the joined text. A Null second part and an empty
    // one form separate groups that look the same, since TRIM drops the space left over.
    case Raggruppamento::Cliente:
        return {{{"TRIM(COALESCE(TD_RAGSOC,'') || ' ' || COALESCE(TD_RAGSOC2,''))", "ragione sociale"}},
                "TD_RAGSOC, TD_RAGSOC2", "TD_RAGSOC, TD_RAGSOC2"};
    // For 2024-03-15 the month grouping shows the numbers 2024 and 3 but sorts on the texts 2024
    // and 03, whose leading zero keeps the months in calendar order.
    case Raggruppamento::Periodo:
        // Grouped by year and month, the two keys shown.
        if (p == Periodo::Mese)
            return {{{"CAST(substr(TD_DATDOC,1,4) AS INTEGER)", "anno"}, {"CAST(substr(TD_DATDOC,6,2) AS INTEGER)", "mese"}},
                    "substr(TD_DATDOC,1,4), substr(TD_DATDOC,6,2)", "substr(TD_DATDOC,1,4), substr(TD_DATDOC,6,2)"};
        // By calendar day: a document stored with a time belongs to its day.
        return {{{"substr(TD_DATDOC,1,10)", "data"}}, "substr(TD_DATDOC,1,10)", "substr(TD_DATDOC,1,10)"};
    // Categories sharing a description fall into one group, and rows without a matching category
    // gather under Null. The second category level works the same way.
    case Raggruppamento::CatMer1:
        return {{{"CM1_DESCRIZIONE", "catmer1"}}, "CM1_DESCRIZIONE", "CM1_DESCRIZIONE"};
    case Raggruppamento::CatMer2:
        return {{{"CM2_DESCRIZIONE", "catmer2"}}, "CM2_DESCRIZIONE", "CM2_DESCRIZIONE"};
    case Raggruppamento::Utente:
        return {{{"RD_UTENTE", "nome utente"}}, "RD_UTENTE", "RD_UTENTE"};
    }
    // Reached only by a value outside the enum; the result has no keys and null SQL texts.
    return {};
}

// Three pieces at average cost 8 sold for 30 give cost 24 and margin 6. The percentage cannot be
// summed, so a Null holds its place and Calcola works it out. The value uses the article's own
// cost when the last purchase cost is missing or zero.
const char *const kMisure =
    "SUM(RD_QUAART) AS \"quantità\", SUM(RD_QUAART * RD_COSMED) AS \"costo\", SUM(RD_TOTALE) AS \"importo\", "
    "SUM(RD_TOTALE - RD_QUAART * RD_COSMED) AS \"margine\", NULL AS \"margine%\", "
    "SUM(RD_QUAART * (CASE WHEN COALESCE(M.COSULT,0)=0 THEN ARTICOLI.AR_COSTO ELSE M.COSULT END)) AS \"valore\"";

// The categories are joined by their id, which the article keeps as text.
QString origine(const DbConnection &conn)
{
    // The left joins keep sales rows whose article, category or stock record is missing. Each join
    // must find at most one record per row, or the sums would count that row several times. The
    // store condition sits inside the subquery because in the outer WHERE it would drop articles
    // without stock.
    return QStringLiteral(" FROM RIGDOC INNER JOIN TESDOC ON TESDOC.TD_ID=RIGDOC.RD_TD_ID"
                          " LEFT JOIN ARTICOLI ON ARTICOLI.AR_CODICE=RIGDOC.RD_CODART"
                          " LEFT JOIN CATMER1 ON CATMER1.CM1_ID=%1"
                          " LEFT JOIN CATMER2 ON CATMER2.CM2_ID=%2"
                          " LEFT JOIN (SELECT MG_CODICE, MG_PR_ULT_CAR AS COSULT FROM MAGAZZINO WHERE MG_TIPOMAG=1) M"
                          " ON M.MG_CODICE=ARTICOLI.AR_CODICE")
        .arg(Dialetto::NumeroIniziale(conn, QStringLiteral("ARTICOLI.AR_CAT1")),
             Dialetto::NumeroIniziale(conn, QStringLiteral("ARTICOLI.AR_CAT2")));
}

// A Null sum becomes zero.
Currency denaro(const Recordset &rs, int i) { return Currency::fromDouble(rs.Value(i).toDouble()); }

} // namespace

bool DueChiavi(Raggruppamento r, Periodo p)
{
    // Has to match the cases where schema returns two keys.
    return r == Raggruppamento::Articolo || (r == Raggruppamento::Periodo && p == Periodo::Mese);
}

QStringList ColonneChiave(Raggruppamento r, Periodo p)
{
    QStringList out;
    for (const Chiave &c : schema(r, p).chiavi)
        out << QString::fromUtf8(c.nome);
    return out;
}

QString Sql(const DbConnection &conn, const Filtri &f, Raggruppamento r, Periodo p, QVariantList &params)
{
    params.clear();
    // The fixed condition lets every filter be appended with AND.
    QString filtro = QStringLiteral(" WHERE TD_CAUSALE='VENDITA' ");
    // Adds a condition together with its value, which keeps the bound values in the order of the
    // question marks.
    auto e = [&](const QString &condizione, const QVariant &valore) {
        filtro += QStringLiteral(" AND ") + condizione;
        params << valore;
    };
    // A missing or invalid date leaves that end of the period open.
    if (f.DaData && f.DaData->isValid())
        e(QStringLiteral("TD_DATDOC>=?"), f.DaData->toString(QStringLiteral("yyyy-MM-dd")));
    if (f.AData && f.AData->isValid())
        e(QStringLiteral("TD_DATDOC<?"), f.AData->addDays(1).toString(QStringLiteral("yyyy-MM-dd")));
    // The two name fields are searched as one text, so a phrase running from the first into the
    // second is found. The ESCAPE clause makes a backslash in the pattern take the next character
    // literally.
    if (!f.Cliente.trimmed().isEmpty())
        e(QStringLiteral("(COALESCE(TD_RAGSOC,'') || ' ' || COALESCE(TD_RAGSOC2,''))") + Dialetto::Like(conn)
              + QStringLiteral("? ESCAPE '\\'"),
          ModelloContiene(f.Cliente.trimmed()));
    if (!f.Codice.trimmed().isEmpty())
        e(QStringLiteral("RD_CODART LIKE ? ESCAPE '\\'"), ModelloContiene(f.Codice.trimmed()));
    if (!f.Descrizione.trimmed().isEmpty())
        e(QStringLiteral("RD_DESART LIKE ? ESCAPE '\\'"), ModelloContiene(f.Descrizione.trimmed()));
    // Categories are compared whole and untrimmed, unlike the partial searches above; choosing one
    // also excludes rows that have no category.
    if (!f.CatMer1.isEmpty())
        e(QStringLiteral("CM1_DESCRIZIONE = ?"), f.CatMer1);
    if (!f.CatMer2.isEmpty())
        e(QStringLiteral("CM2_DESCRIZIONE = ?"), f.CatMer2);

    const Schema s = schema(r, p);
    QString sql = QStringLiteral("SELECT ");
    // The aliases are quoted because some contain a space.
    for (const Chiave &c : s.chiavi)
        sql += QString::fromUtf8(c.espressione) + QStringLiteral(" AS \"") + QString::fromUtf8(c.nome)
               + QStringLiteral("\", ");
    sql += QString::fromUtf8(kMisure) + origine(conn) + filtro + QStringLiteral(" GROUP BY ")
           + QString::fromUtf8(s.gruppo) + QStringLiteral(" ORDER BY ")
           + Dialetto::Crescente(conn, QString::fromUtf8(s.ordine));
    return sql;
}

std::optional<Currency> Percentuale(Currency margine, Currency importo)
{
    if (importo.isZero())
        return std::nullopt;
    // Both raw values have the same scale, which cancels out, and the doubles avoid an integer
    // division: margin 6 on amount 30 gives 20, as does -6 on -30.
    return Currency::fromDouble(double(margine.raw()) * 100.0 / double(importo.raw()));
}

Risultato Calcola(AppContext &ctx, const Filtri &f, Raggruppamento r, Periodo p)
{
    Risultato ris;
    QVariantList params;
    const QString sql = Sql(ctx.Conn, f, r, p, params);
    // Also the position of the first measure: with two keys the quantity is column 2 and the value
    // column 7.
    const int chiavi = int(schema(r, p).chiavi.size());
    ris.Colonne = ColonneChiave(r, p);
    for (const char *m : {Colonna::kQuantita, Colonna::kCosto, Colonna::kImporto, Colonna::kMargine,
                          Colonna::kMarginePerc, Colonna::kValore})
        ris.Colonne << QString::fromUtf8(m);

    Recordset rs;
    // On failure the headings are already filled, but there are no rows and Riuscito stays false.
    if (!ApriRecordset(ctx, rs, sql, params))
        return ris;
    // Single precision keeps about seven significant digits, so a very large total is rounded; the
    // quantities of the single rows stay double.
    float quantita = 0;
    Currency costo, importo, margine, valore;
    for (; !rs.Eof(); rs.MoveNext()) {
        Riga riga;
        for (int k = 0; k < chiavi; ++k)
            riga.Chiavi << rs.Value(k);
        riga.Quantita = rs.Value(chiavi).toDouble();
        riga.Costo = denaro(rs, chiavi + 1);
        riga.Importo = denaro(rs, chiavi + 2);
        riga.Margine = denaro(rs, chiavi + 3);
        riga.Valore = denaro(rs, chiavi + 5);
        riga.MarginePerc = Percentuale(riga.Margine, riga.Importo);
        quantita += float(riga.Quantita);
        costo += riga.Costo;
        importo += riga.Importo;
        margine += riga.Margine;
        valore += riga.Valore;
        // The row is moved away here, so its figures must be added to the totals first.
        ris.Righe.push_back(std::move(riga));
    }
    rs.close();
    // Empty keys give the totals row the same number of cells as the others.
    for (int k = 0; k < chiavi; ++k)
        ris.Totali.Chiavi << QVariant();
    ris.Totali.Quantita = double(quantita);
    ris.Totali.Costo = costo;
    ris.Totali.Importo = importo;
    ris.Totali.Margine = margine;
    ris.Totali.Valore = valore;
    // Taken from the summed money, not averaged over rows: 6 on 30 and 10 on 100 give 16 on 130,
    // about 12.31, not 15.
    ris.Totali.MarginePerc = Percentuale(margine, importo);
    ris.Riuscito = true;
    return ris;
}

QString TestoChiave(const QVariant &v)
{
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        // Below this limit a double holds whole numbers exactly and fits the integer type, so 3.0
        // shows as 3. Fractions and larger values go to the grid's format.
        if (d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
    }
    return iGridFormat::Format(v);
}

std::vector<Punto> PuntiGrafico(const Risultato &ris, bool dueChiavi, Grafico g)
{
    std::vector<Punto> out;
    out.reserve(ris.Righe.size());
    for (const Riga &r : ris.Righe) {
        // A cell of the row by its place, as the grid shows it: the keys
        // first, then the measures.
        auto cella = [&](int i) -> QString {
            if (i < r.Chiavi.size())
                return TestoChiave(r.Chiavi.at(i));
            // The place after the last key is the quantity: asking for two keys on a single-key
            // row with quantity 3 would add "-3" to its label.
            return i == r.Chiavi.size() ? TestoChiave(r.Quantita) : QString();
        };
        Punto p;
        p.Etichetta = cella(0);
        if (dueChiavi)
            p.Etichetta += QLatin1Char('-') + cella(1);
        switch (g) {
        case Grafico::Quantita:
            p.Valore = r.Quantita;
            break;
        case Grafico::Importo:
            p.Valore = r.Importo.toDouble();
            break;
        case Grafico::Margine:
            // The margin chart draws the percentage, not the money.
            p.Valore = r.MarginePerc ? r.MarginePerc->toDouble() : 0.0;
            break;
        }
        out.push_back(p);
    }
    return out;
}

} // namespace Statistiche
