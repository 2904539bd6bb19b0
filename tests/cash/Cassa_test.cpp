// The cash book's rules: which movements each filter lists (bounds of whole
// days, document and due-date filters only when ticked, typed text taken
// literally), the signed total without deleted rows, and the save: one
// transaction whose new rows get their ids, so a second save writes
// nothing twice and a failed save leaves nothing behind.
#include "cash/Cassa.h"

#include "CassaDb.h"
#include "data/modAdoCommon.h"
#include "support/Guasto.h"

#include <set>

using Cassa::Filtri;
using Cassa::Movimento;

namespace {

// The ids come back as a set, so a case checks which rows are listed and not their order. A query
// that cannot be opened is recorded as a failure and yields an empty set, since the loop also
// tests isOpen().
std::set<qint64> elenca(AppContext &ctx, const Filtri &f)
{
    QVariantList params;
    const QString sql = Cassa::SqlLista(f, params);
    Recordset rs;
    EXPECT_TRUE(ApriRecordset(ctx, rs, sql, params)) << sql.toStdString();
    std::set<qint64> ids;
    for (; rs.isOpen() && !rs.Eof(); rs.MoveNext())
        ids.insert(rs.Long(QStringLiteral("CA_ID")));
    return ids;
}

// Leaves Id and Modificato at their defaults: a row with Id 0 is inserted by the save even though
// nothing here flags it as changed. Currency counts ten-thousandths, hence cents times 100: 1250
// cents become raw 125000, that is 12.50.
Movimento nuovo(const char *descrizione, qint64 centesimi, const char *tipo = "E")
{
    Movimento m;
    m.Tipo = QString::fromLatin1(tipo);
    m.Causale = 1;
    m.MezPag = 1;
    m.Data = QDate(2026, 12, 17);
    m.Scadenza = QDate(2026, 12, 31);
    m.Descrizione = QString::fromUtf8(descrizione);
    m.Importo = Currency::fromRaw(centesimi * 100);
    return m;
}

} // namespace

class CassaTest : public CassaDb
{
};

TEST_F(CassaTest, EachFilterListsItsMovements)
{
    db.exec(QStringLiteral("INSERT INTO CLIENTI (CLI_ID, CLI_RAGSOC, CLI_RAGSOC2, CLI_ISCLI) VALUES (7, 'Rossi', NULL, -1)"));
    const qint64 a = movimento("E", "2026-12-10 00:00:00", "vendita banco", 10, 1, "F", 12, "A", "2026-12-01 00:00:00",
                               "2026-12-20 00:00:00", -1, 7);
    // The evening time matters: an upper bound compared as 2026-12-17 00:00:00 would lose this row
    // from a range that ends on the 17th.
    const qint64 b = movimento("U", "2026-12-17 18:45:10", "sconto 50% fornitore", 5, 2, "N", 3, QVariant(), QVariant(),
                               "2027-01-15 00:00:00", 0);
    const qint64 c = movimento("E", "2026-12-18 00:00:00", "l'acconto di Bianchi", 7, 3, QVariant(), QVariant(),
                               QVariant(), QVariant(), "2026-12-18 00:00:00", 0);
    const qint64 d = movimento("E", "2026-12-05 09:00:00", "sconto 5 euro", 2, 1, "F", 12, "B", "2026-12-17 11:00:00",
                               "2026-12-17 00:00:00", -1);

    struct Caso
    {
        const char *nome;
        Filtri f;
        std::set<qint64> attesi;
    };
    // Every block starts from a fresh Filtri; inside a block x goes on changing after push_back,
    // which has stored a copy, so later cases there build on earlier settings.
    auto f = [] { return Filtri{}; };
    std::vector<Caso> casi;
    casi.push_back({"no filter", f(), {a, b, c, d}});
    {
        Filtri x = f();
        x.DaData = QDate(2026, 12, 10);
        x.AData = QDate(2026, 12, 17);
        casi.push_back({"last day with a time is in, the next day out", x, {a, b}});
    }
    {
        Filtri x = f();
        // The fixture gives its rows causale 1, so this condition holds for the four and the type
        // does the choosing.
        x.Causale = 1;
        x.Tipo = QStringLiteral("U");
        casi.push_back({"type", x, {b}});
    }
    {
        Filtri x = f();
        x.Mezzo = 3;
        casi.push_back({"means", x, {c}});
    }
    {
        Filtri x = f();
        x.DaDataDoc = QDate(2026, 12, 1);
        x.TipoDoc = QStringLiteral("F");
        casi.push_back({"document filters unticked apply nothing", x, {a, b, c, d}});
        x.Documento = true;
        x.ADataDoc = QDate(2026, 12, 17);
        casi.push_back({"document type and range, last day with a time", x, {a, d}});
        // Both rows left by the previous case have number 12; the letter picks one, and its
        // surrounding blanks must be dropped to match the stored B.
        x.NumDoc = 12;
        x.LettDoc = QStringLiteral(" B ");
        casi.push_back({"document number and letter", x, {d}});
    }
    {
        Filtri x = f();
        // Ticking alone must add no condition, or the row with Null document columns would vanish.
        x.Documento = true;
        casi.push_back({"document ticked with nothing set", x, {a, b, c, d}});
    }
    {
        Filtri x = f();
        x.Scadenza = true;
        x.DaDataSca = QDate(2026, 12, 17);
        x.ADataSca = QDate(2026, 12, 18);
        casi.push_back({"due dates", x, {c, d}});
    }
    {
        Filtri x = f();
        // Paid is stored as -1 and unpaid as 0.
        x.Pagato = Cassa::FiltroPagato::Pagato;
        casi.push_back({"paid", x, {a, d}});
        x.Pagato = Cassa::FiltroPagato::NonPagato;
        casi.push_back({"unpaid", x, {b, c}});
    }
    {
        Filtri x = f();
        // Both descriptions begin with the word, so the typed blanks must be trimmed for them to
        // match.
        x.Descrizione = QStringLiteral("  sconto ");
        casi.push_back({"description anywhere", x, {b, d}});
        x.Descrizione = QStringLiteral("50%");
        casi.push_back({"a percent sign is a percent sign", x, {b}});
        // As a LIKE wildcard the underscore would match the blank in "5 euro" and list the fourth
        // row.
        x.Descrizione = QStringLiteral("5_e");
        casi.push_back({"an underscore is an underscore", x, {}});
        x.Descrizione = QStringLiteral("l'acconto");
        casi.push_back({"a quote is part of the text", x, {c}});
    }
    {
        Filtri x = f();
        x.Cliente = 7;
        casi.push_back({"party", x, {a}});
    }
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.nome);
        EXPECT_EQ(elenca(ctx, caso.f), caso.attesi);
    }
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join(" | ").toStdString();
}

TEST_F(CassaTest, TotalCountsEntriesLessExitsAndNotDeletedRows)
{
    std::vector<Movimento> righe{nuovo("uscita", 1000, "U"), nuovo("entrata", 2500, "E"), nuovo("storno", -300, "E"),
                                 nuovo("eliminata", 9900, "E"), nuovo("tipo vuoto", 100, "")};
    righe[3].Eliminato = true;
    // Type E adds and U subtracts; the empty type is subtracted as well, and the negative entry
    // lowers the total by itself. In cents: 2500 - 1000 - 300 - 100 = 1100, so 11.00, with the
    // deleted 9900 left out.
    EXPECT_EQ(Cassa::Totale(righe), Currency::fromRaw((2500 - 1000 - 300 - 100) * 100));
}

TEST_F(CassaTest, SaveInsertsOnceWritesIdsBackUpdatesAndDeletes)
{
    const qint64 esistente = movimento("E", "2026-12-01 10:11:12", "da documento", 30);
    db.exec(QStringLiteral("UPDATE CASSA SET CA_DOC_ID=55 WHERE CA_ID=?"), {esistente});
    const qint64 daEliminare = movimento("U", "2026-12-02 00:00:00", "vecchia", 4);

    Movimento stored = nuovo("da documento", 3000);
    stored.Id = esistente;
    stored.Data = QDate(2026, 12, 1);
    stored.CliFor = 9;
    stored.Modificato = true;
    Movimento via = nuovo("vecchia", 400, "U");
    via.Id = daEliminare;
    via.Eliminato = true;
    Movimento aggiunta = nuovo("incasso extra", 1250);
    // Twenty characters over what is stored: the save cuts the description to 100 instead of
    // failing.
    aggiunta.Descrizione = QString(120, QLatin1Char('x'));
    aggiunta.DatDoc = QDate(2026, 11, 30);
    aggiunta.Pagato = true;
    // Added and deleted before any save: with no id there is nothing to insert or delete, and it
    // adds to none of the counts.
    Movimento mai = nuovo("aggiunta e tolta", 100);
    mai.Eliminato = true;
    std::vector<Movimento> righe{stored, via, aggiunta, mai};

    // A fixed moment, so that the stamp written to CA_U_MOD can be compared exactly.
    const QDateTime adesso(QDate(2026, 12, 17), QTime(9, 30, 0));
    const Cassa::EsitoSalvataggio e1 = Cassa::Salva(ctx, righe, adesso);
    ASSERT_TRUE(e1.Riuscito) << e1.Errore.toStdString();
    EXPECT_EQ(e1.Inseriti, 1);
    EXPECT_EQ(e1.Aggiornati, 1);
    EXPECT_EQ(e1.Eliminati, 1);
    // Two rows before, one deleted, one inserted.
    EXPECT_EQ(db.count(QStringLiteral("CASSA")), 2);
    EXPECT_GT(righe[2].Id, 0) << "the new row got its id";
    EXPECT_EQ(righe[3].Id, 0);
    for (const Movimento &m : righe)
        EXPECT_FALSE(m.Modificato);

    // The updated row keeps its document id and loses its time of day.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT CA_DOC_ID FROM CASSA WHERE CA_ID=?"), {esistente}).toLongLong(), 55);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT CA_DATA FROM CASSA WHERE CA_ID=?"), {esistente}).toString(),
              QStringLiteral("2026-12-01 00:00:00"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT CA_CLI_FOR_ID FROM CASSA WHERE CA_ID=?"), {esistente}).toLongLong(), 9);
    const qint64 id = righe[2].Id;
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT length(CA_DESCRIZIONE) FROM CASSA WHERE CA_ID=?"), {id}).toInt(), 100);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT CA_IMPORTO FROM CASSA WHERE CA_ID=?"), {id}).toDouble(), 12.5);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT CA_PAGATO FROM CASSA WHERE CA_ID=?"), {id}).toInt(), -1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT CA_DOC_ID FROM CASSA WHERE CA_ID=?"), {id}).toInt(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT CA_DATDOC FROM CASSA WHERE CA_ID=?"), {id}).toString(),
              QStringLiteral("2026-11-30 00:00:00"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT CA_USER || '|' || CA_U_MOD FROM CASSA WHERE CA_ID=?"), {id}).toString(),
              QStringLiteral("MARIO|2026-12-17 09:30:00"));

    // Saved again, with the new row edited once more: still two rows.
    righe[2].Importo = Currency::fromRaw(200000);
    // The first save wrote the id into righe, not into the local aggiunta, so this flag leads to
    // an update rather than a second insert. The deleted entries are still in the vector and must
    // do nothing again.
    righe[2].Modificato = true;
    const Cassa::EsitoSalvataggio e2 = Cassa::Salva(ctx, righe, adesso);
    ASSERT_TRUE(e2.Riuscito);
    EXPECT_EQ(e2.Inseriti, 0);
    EXPECT_EQ(db.count(QStringLiteral("CASSA")), 2);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT CA_IMPORTO FROM CASSA WHERE CA_ID=?"), {id}).toDouble(), 20.0);
}

TEST_F(CassaTest, SaveThatFailsHalfWayWritesNothingAndCanBeRepeated)
{
    const qint64 esistente = movimento("E", "2026-12-01 00:00:00", "prima", 30);
    // The database refuses the third row.
    Guasto guasto(db, QStringLiteral("BEFORE INSERT ON CASSA WHEN NEW.CA_DESCRIZIONE='rifiutata'"));
    Movimento cambiata = nuovo("cambiata", 999);
    cambiata.Id = esistente;
    cambiata.Modificato = true;
    // The order matters: the update and one insert have already run when the third row is refused,
    // so there is work to roll back.
    std::vector<Movimento> righe{cambiata, nuovo("prima nuova", 100), nuovo("rifiutata", 200), nuovo("ultima", 300)};

    const Cassa::EsitoSalvataggio e = Cassa::Salva(ctx, righe, QDateTime::currentDateTime());
    EXPECT_FALSE(e.Riuscito);
    EXPECT_TRUE(e.Errore.contains(QStringLiteral("guasto"))) << e.Errore.toStdString();
    EXPECT_EQ(db.count(QStringLiteral("CASSA")), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT CA_DESCRIZIONE FROM CASSA")).toString(), QStringLiteral("prima"));
    EXPECT_EQ(righe[1].Id, 0) << "no id for a row the rollback took away";
    // Still flagged, so the repeat writes this row again; a cleared flag would lose the change.
    EXPECT_TRUE(righe[0].Modificato);
    // A transaction left open would get in the way of the next save on the same connection.
    EXPECT_FALSE(ctx.Conn.inTransaction());

    guasto.togli();
    ASSERT_TRUE(Cassa::Salva(ctx, righe, QDateTime::currentDateTime()).Riuscito);
    // The row already there plus the three new ones.
    EXPECT_EQ(db.count(QStringLiteral("CASSA")), 4);
}

TEST(CassaNumero, LeadingDigitsOfTheNumberBox)
{
    // Leading blanks are skipped and reading stops at the first character that is no digit, so
    // "12a3" gives 12; without a leading digit the result is 0.
    const std::pair<const char *, qint64> casi[] = {{"", 0}, {"abc", 0}, {" 12", 12}, {"12a3", 12}, {"0007", 7}};
    for (const auto &[testo, n] : casi) {
        SCOPED_TRACE(testo);
        EXPECT_EQ(Cassa::NumeroIniziale(QString::fromLatin1(testo)), n);
    }
}
