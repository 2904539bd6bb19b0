// The article register's rules on a real shop database: the automatic code,
// what a save writes and refuses, the categories it links, the delete, and
// the search's query.
#include "registers/ArticoliLogica.h"

#include "ArticoliFixture.h"
#include "data/modLocks.h"
#include "platform/MsgBox.h"
#include "support/Guasto.h"

#include <QSqlQuery>

namespace {

// Builds a form with the fields that the save's check asks for filled in: code, description, VAT
// entry and unit of measure. A case changes just the field it is about. Categories, supplier and
// prices stay at their defaults, so a save made from this form also goes through the handling of
// empty category boxes.
ModuloArticolo nuovo(const QString &codice, const QString &descrizione = QStringLiteral("Articolo"))
{
    ModuloArticolo m;
    m.Nuovo = true;
    m.Codice = codice;
    m.Descrizione = descrizione;
    // The two VAT fields go together: the check for a missing VAT code looks at IvaVoce, while
    // AR_IVA is expected to hold the same code as Iva. A case that wants another code has to
    // change both.
    m.IvaVoce = QStringLiteral("Aliquota ordinaria 22%");
    m.Iva = QStringLiteral("22");
    m.Udm = QStringLiteral("PZ");
    return m;
}

// Adds a fixed clock to the shop of ArticoliTest, so that the modification time a save writes can
// be compared with an exact string.
class Logica : public ArticoliTest
{
protected:
    void SetUp() override
    {
        // The base opens the shop and clears the recorded messages first; the manual clock takes
        // over once the database is at the current schema.
        ArticoliTest::SetUp();
        setAppClock(&clock);
    }
    // The clock is a member of the fixture and is passed on as a pointer, so it must be withdrawn
    // here, before the members are destroyed. Otherwise the application clock would point at a
    // dead object when the next test starts.
    void TearDown() override { setAppClock(nullptr); }
    // Reads the codes over the register's own connection and in code order, so a case can compare
    // the complete content of the table with one list and notice both a missing and an extra row.
    QStringList codici()
    {
        QStringList l;
        Recordset rs;
        EXPECT_TRUE(rs.open(ctx.Conn, QStringLiteral("SELECT AR_CODICE FROM ARTICOLI ORDER BY AR_CODICE")));
        for (; !rs.Eof(); rs.MoveNext())
            l << rs.Str(0);
        return l;
    }
    ManualClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 30, 15))};
};

} // namespace

// The proposal is the highest all-digit code plus one, padded to eight digits, and then moved on
// while it is taken. With 99999998 and 99999999 stored, the second is left out of the maximum, so
// the candidate is 99999998 + 1 = 99999999; that one is taken, and the answer becomes 100000000.
// With 99999999 alone nothing is left to count from, and numbering starts at 1.
TEST_F(Logica, AutomaticCodeFollowsTheHighestNumericCode)
{
    struct Caso
    {
        QStringList codici;
        const char *atteso;
    };
    const Caso casi[] = {
        {{}, "00000001"},                                       // an empty register
        {{"ABC", "X-1"}, "00000001"},                           // no numeric code at all
        {{"7", "0008", "ABC"}, "00000009"},                     // mixed codes, leading zeros
        {{" 12 ", "12A", "1.5", "-3"}, "00000013"},             // blanks around digits count, nothing else
        {{"99999999"}, "00000001"},                             // the limit does not raise the start
        {{"99999998", "99999999"}, "100000000"},                // the candidate is taken: the carry to nine digits
        {{"99999998", "99999999", "100000000"}, "100000001"},   // past every code taken
        {{"41", "00000042"}, "00000043"},                       // a proposal already stored as a code
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.codici.join(QLatin1Char('|')).toStdString());
        // The cases share one database, so the table is emptied first; a code left by the previous
        // case would raise the maximum.
        db.exec(QStringLiteral("DELETE FROM ARTICOLI"));
        for (const QString &codice : c.codici)
            articolo(codice, QStringLiteral("esistente"));
        // Starts from a text that is no valid proposal, so a call that answered Proposto without
        // setting the code would be noticed.
        QString codice = QStringLiteral("invariato");
        ASSERT_EQ(ProssimoCodice(ctx, codice), EsitoCodice::Proposto);
        EXPECT_EQ(codice, QLatin1String(c.atteso));
    }
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
}

TEST_F(Logica, ARequiredFieldMissingRefusesTheSave)
{
    struct Caso
    {
        // A plain function pointer is enough because the lambdas in the table capture nothing. It
        // spoils a valid form in one place, or in two for the case about which field is reported
        // first.
        void (*guasta)(ModuloArticolo &);
        ControlloArticolo esito;
        const char *messaggio;
    };
    const Caso casi[] = {
        {[](ModuloArticolo &m) { m.Codice = QStringLiteral("   "); }, ControlloArticolo::CodiceMancante,
         "Manca codice articolo"},
        {[](ModuloArticolo &m) { m.Descrizione = QStringLiteral(" "); }, ControlloArticolo::DescrizioneMancante,
         "Manca descrizione articolo"},
        {[](ModuloArticolo &m) { m.IvaVoce.clear(); }, ControlloArticolo::IvaMancante, "Manca codice IVA"},
        {[](ModuloArticolo &m) { m.Udm = QStringLiteral("  "); }, ControlloArticolo::UdmMancante,
         "Manca unità di misura"},
        // The first missing field is the one reported.
        {[](ModuloArticolo &m) { m.Descrizione.clear(); m.Udm.clear(); }, ControlloArticolo::DescrizioneMancante,
         "Manca descrizione articolo"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.messaggio);
        // A fresh form for each case keeps the damage of one from hiding the error expected by the
        // next.
        ModuloArticolo m = nuovo(QStringLiteral("A1"));
        c.guasta(m);
        EXPECT_EQ(VerificaArticolo(m), c.esito);
        EXPECT_EQ(MessaggioControllo(c.esito), QString::fromUtf8(c.messaggio));
        // The save runs the same check by itself, so a caller that skips VerificaArticolo is still
        // refused.
        EXPECT_EQ(SalvaArticolo(ctx, m), EsitoArticolo::Rifiutato);
    }
    // Checked once after the loop: a refusal by any case must have left neither an article nor a
    // lock row.
    EXPECT_EQ(db.count(QStringLiteral("ARTICOLI")), 0);
    EXPECT_EQ(db.count(QStringLiteral("LOCKS"), QStringLiteral("LK_TABLE='ARTICOLI'")), 0);
}

TEST_F(Logica, ANewArticleIsWrittenAsTheBoxesHoldIt)
{
    const qint32 idFornitore = fornitore(QStringLiteral("Grossista Nord"));
    ModuloArticolo m = nuovo(QStringLiteral("  VINO1 "), QStringLiteral(" Barbera d'Asti "));
    m.Barcode = QStringLiteral(" 8001234567890 ");
    m.Scheda = QStringLiteral("  Rosso, 75 cl\r\nAnnata 2022  ");
    m.Foto = QStringLiteral(" /foto/vino1.jpg ");
    // The order of cutting and trimming shows here: the first three characters are " BO", and
    // trimming them leaves "BO". Trimming first would have stored "BOT".
    m.Udm = QStringLiteral(" BOTTIGLIA");
    // The entry is long text, a hundred blanks and then the code. The code is longer than two
    // characters to show that it is stored in full.
    m.IvaVoce = QStringLiteral("Aliquota speciale") + QString(100, QLatin1Char(' ')) + QStringLiteral("22ABC");
    m.Iva = QStringLiteral("22ABC");
    m.Fornitore = idFornitore;
    // The opposite order from the unit of measure: the blank is removed first and the rest cut to
    // 30, which gives thirty F. Cutting first would have left twenty-nine.
    m.CodArtFor = QStringLiteral(" ") + QString(35, QLatin1Char('F'));
    // With both signs present the dot groups thousands and the comma is the decimal sign, giving
    // 1234.5. In the first price below the dot stands alone and is read as the decimal sign,
    // giving 12.5.
    m.Costo = QStringLiteral("1.234,5");
    m.Prezzi[0] = QStringLiteral("12.5");
    // The array counts from zero and the columns from one: Prezzi[8] goes to AR_P9, as Prezzi[0]
    // goes to AR_P1.
    m.Prezzi[8] = QStringLiteral("0,1234");
    m.IsService = true;
    ArticoloSalvato salvato;
    ASSERT_EQ(SalvaArticolo(ctx, m, nullptr, &salvato), EsitoArticolo::Salvato)
        << MsgBoxRecorder::instance().texts().join(QLatin1Char('|')).toStdString();

    const QString c = QStringLiteral("VINO1");
    EXPECT_EQ(codici(), QStringList{c});
    EXPECT_EQ(campo(c, "AR_BARCODE").toString(), QStringLiteral("8001234567890"));
    EXPECT_EQ(campo(c, "AR_DESCRIZIONE").toString(), QStringLiteral("Barbera d'Asti"));
    EXPECT_EQ(campo(c, "AR_SCHEDA").toString(), QStringLiteral("Rosso, 75 cl\r\nAnnata 2022"));
    EXPECT_EQ(campo(c, "AR_FOTO").toString(), QStringLiteral("/foto/vino1.jpg"));
    EXPECT_EQ(campo(c, "AR_UDM").toString(), QStringLiteral("BO"));     // the first three characters, trimmed
    EXPECT_EQ(campo(c, "AR_IVA").toString(), QStringLiteral("22ABC"));  // a code of five characters whole
    EXPECT_EQ(campo(c, "AR_FORNITORE").toInt(), idFornitore);
    EXPECT_EQ(campo(c, "AR_CODARTFOR").toString(), QString(30, QLatin1Char('F')));   // the column's 30
    EXPECT_DOUBLE_EQ(campo(c, "AR_COSTO").toDouble(), 1234.5);
    EXPECT_DOUBLE_EQ(campo(c, "AR_P1").toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(campo(c, "AR_P9").toDouble(), 0.1234);
    EXPECT_DOUBLE_EQ(campo(c, "AR_P5").toDouble(), 0);
    // True is stored as -1, so a query on this column must not look for 1.
    EXPECT_EQ(campo(c, "AR_ISSERVICE").toInt(), -1);
    EXPECT_EQ(campo(c, "AR_U_MOD").toString(), QStringLiteral("2026-03-02 09:30:15"));
    // Both empty category boxes stand for the category without a description.
    EXPECT_EQ(db.count(QStringLiteral("CATMER1"), QStringLiteral("CM1_DESCRIZIONE=''")), 1);
    // The save hands back the ids of the categories it linked, and the article's columns must hold
    // the same ids; they are compared as text.
    EXPECT_EQ(campo(c, "AR_CAT1").toString(), QString::number(salvato.Cat1));
    EXPECT_EQ(campo(c, "AR_CAT2").toString(), QString::number(salvato.Cat2));
    // The lock is given back.
    EXPECT_EQ(db.count(QStringLiteral("LOCKS"), QStringLiteral("LK_TABLE='ARTICOLI'")), 0);

    // Without a supplier the column is Null; a second save without
    // categories reuses the empty ones.
    ASSERT_EQ(SalvaArticolo(ctx, nuovo(QStringLiteral("VINO2"))), EsitoArticolo::Salvato);
    EXPECT_TRUE(campo(QStringLiteral("VINO2"), "AR_FORNITORE").isNull());
    EXPECT_EQ(db.count(QStringLiteral("CATMER1")), 1);
    EXPECT_EQ(db.count(QStringLiteral("CATMER2")), 1);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join('|').toStdString();
}

// The code is compared without regard to letter case or outer blanks: " a1 " meets the stored
// "A1". A stored code that itself ends in a blank, "B2 ", counts as taken too.
TEST_F(Logica, ANewArticleNeverTakesTheCodeOfAnother)
{
    articolo(QStringLiteral("A1"), QStringLiteral("il primo"));
    articolo(QStringLiteral("B2 "), QStringLiteral("codice con un blank"));
    for (const char *codice : {"A1", " a1 ", "B2 "}) {
        SCOPED_TRACE(codice);
        EXPECT_EQ(SalvaArticolo(ctx, nuovo(QString::fromLatin1(codice), QStringLiteral("il secondo"))),
                  EsitoArticolo::CodiceUsato);
    }
    EXPECT_EQ(campo(QStringLiteral("A1"), "AR_DESCRIZIONE").toString(), QStringLiteral("il primo"));
    EXPECT_EQ(campo(QStringLiteral("B2 "), "AR_DESCRIZIONE").toString(), QStringLiteral("codice con un blank"));
    EXPECT_EQ(db.count(QStringLiteral("ARTICOLI")), 2);

    // A stored article is saved over its own row, without the check.
    ModuloArticolo m = nuovo(QStringLiteral("A1"), QStringLiteral("il primo, corretto"));
    // This flag decides between the two paths: with true the same code would be answered with
    // CodiceUsato, with false the existing row is updated and the count stays at two.
    m.Nuovo = false;
    ASSERT_EQ(SalvaArticolo(ctx, m), EsitoArticolo::Salvato);
    EXPECT_EQ(campo(QStringLiteral("A1"), "AR_DESCRIZIONE").toString(), QStringLiteral("il primo, corretto"));
    EXPECT_EQ(db.count(QStringLiteral("ARTICOLI")), 2);

    // And the key refuses a second row of a code whatever writes it.
    QSqlQuery q(db.conn().database());
    // Run as a bare query because the refusal is the expected result. The small letter matters:
    // 'a1' collides with the stored 'A1', so the key itself ignores letter case.
    EXPECT_FALSE(q.exec(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE) VALUES ('a1')")));
}

// The description is trimmed and cut to 30 characters, then looked up without regard to case. A
// match keeps its row and id but takes the new spelling, so "vini" becomes "VINI"; without a match
// a row is added. The long text is cut after "più di t", its thirtieth character.
TEST_F(Logica, CategoriesAreFoundByTheirDescriptionOrAdded)
{
    const qint32 vini = categoria(1, QStringLiteral("vini"));
    struct Caso
    {
        const char *testo;
        const char *descrizione;   // what CATMER1 holds afterwards for the article's category
        bool esistente;
    };
    const Caso casi[] = {
        {"VINI", "VINI", true},                                 // other capitals: the same row, new capitals
        {"Vini d'Italia", "Vini d'Italia", false},               // an apostrophe, literally
        {"Vini d'Italia", "Vini d'Italia", true},                 // found again
        {"Una descrizione lunga più di trenta caratteri", "Una descrizione lunga più di t", false},
        {"  spazi  ", "spazi", false},
    };
    // Numbers the codes C1, C2 and so on: all the forms are new articles, and a repeated code
    // would be refused before any category is looked at.
    int n = 0;
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.testo);
        ModuloArticolo m = nuovo(QStringLiteral("C%1").arg(++n));
        m.Cat1 = QString::fromUtf8(c.testo);
        // Counted afresh for each case because the rows pile up on purpose: the third case finds
        // the category that the second one added.
        const qint64 prima = db.count(QStringLiteral("CATMER1"));
        ArticoloSalvato s;
        ASSERT_EQ(SalvaArticolo(ctx, m, nullptr, &s), EsitoArticolo::Salvato);
        EXPECT_EQ(db.count(QStringLiteral("CATMER1")), prima + (c.esistente ? 0 : 1));
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT CM1_DESCRIZIONE FROM CATMER1 WHERE CM1_ID=?"), {s.Cat1}).toString(),
                  QString::fromUtf8(c.descrizione));
        EXPECT_EQ(campo(m.Codice, "AR_CAT1").toString(), QString::number(s.Cat1));
        if (n == 1) {
            // An unchanged count alone would not prove which row was used; the first case must
            // return the id of the row created at the start.
            EXPECT_EQ(s.Cat1, vini);
        }
    }
}

// A write that fails part-way leaves nothing behind: neither the article nor
// the category it created, and the lock is given back.
TEST_F(Logica, AFailedWriteLeavesNothingHalfWritten)
{
    // The failure is placed on the article's insert, which makes the empty CATMER1 below
    // meaningful: the new category must not outlive the article it was meant for.
    Guasto guasto(db, QStringLiteral("BEFORE INSERT ON ARTICOLI"));
    ModuloArticolo m = nuovo(QStringLiteral("N1"));
    m.Cat1 = QStringLiteral("Nuova categoria");
    EXPECT_EQ(SalvaArticolo(ctx, m), EsitoArticolo::ScritturaFallita);
    EXPECT_EQ(db.count(QStringLiteral("ARTICOLI")), 0);
    EXPECT_EQ(db.count(QStringLiteral("CATMER1")), 0);
    EXPECT_EQ(db.count(QStringLiteral("LOCKS"), QStringLiteral("LK_TABLE='ARTICOLI'")), 0);
    // The failure is reported once, with the database's own text in the message and the name of
    // the procedure at its end.
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_TRUE(MsgBoxRecorder::instance().last().text.contains(QStringLiteral("guasto")));
    EXPECT_TRUE(MsgBoxRecorder::instance().last().text.endsWith(QStringLiteral("Procedura cmdSalva_Click di Form frmArticoli")));
}

TEST_F(Logica, TheDuplicateCheckThatCannotRunStopsTheSave)
{
    articolo(QStringLiteral("A1"), QStringLiteral("il primo"));
    // Another program holds the database for writing (on a server the
    // table, there given up after a short wait); the user gives up the wait
    // the data layer offers.
    DbConnection altro;
    // A second connection to the same database plays the other program. Its transaction stays open
    // during the save and is ended by the ROLLBACK below.
    ASSERT_TRUE(ShopDb::apri(altro, db.path()));
    if (altro.isServer()) {
        ASSERT_TRUE(altro.execute(QStringLiteral("BEGIN")));
        ASSERT_TRUE(altro.execute(QStringLiteral("LOCK TABLE ARTICOLI IN ACCESS EXCLUSIVE MODE")));
        // Set on the connection that will wait, not on the one holding the lock; without it the
        // save would wait on the server for as long as the other transaction lasts.
        ASSERT_TRUE(ctx.Conn.execute(QStringLiteral("SET lock_timeout = '200ms'")));
    } else {
        ASSERT_TRUE(altro.execute(QStringLiteral("BEGIN EXCLUSIVE")));
    }
    // The answer must be queued before the call, since the question comes up while the save is
    // running.
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kCancel);
    // The code really is taken, yet the answer is not CodiceUsato: a check that could not be made
    // is reported as a result of its own and never counts as "free".
    EXPECT_EQ(SalvaArticolo(ctx, nuovo(QStringLiteral("A1"), QStringLiteral("il secondo"))),
              EsitoArticolo::ConteggioFallito);
    // The lock is released before the table is read again, as the checks below would otherwise run
    // into it themselves.
    ASSERT_TRUE(altro.execute(QStringLiteral("ROLLBACK")));
    EXPECT_EQ(campo(QStringLiteral("A1"), "AR_DESCRIZIONE").toString(), QStringLiteral("il primo"));
    EXPECT_EQ(db.count(QStringLiteral("LOCKS"), QStringLiteral("LK_TABLE='ARTICOLI'")), 0);
}

TEST_F(Logica, DeleteRemovesExactlyThatArticle)
{
    // The apostrophe must reach the database as part of the code. The neighbours are what a wrong
    // condition would hit: "L" is the part before the apostrophe, and "L'AQ2" begins with the code
    // to delete.
    articolo(QStringLiteral("L'AQ"), QStringLiteral("con apice"));
    articolo(QStringLiteral("L"), QStringLiteral("altro"));
    articolo(QStringLiteral("L'AQ2"), QStringLiteral("altro ancora"));
    EXPECT_EQ(EliminaArticolo(ctx, QStringLiteral("L'AQ")), EsitoEliminazione::Eliminato);
    EXPECT_EQ(codici(), (QStringList{"L", "L'AQ2"}));
    EXPECT_EQ(db.count(QStringLiteral("LOCKS"), QStringLiteral("LK_TABLE='ARTICOLI'")), 0);
}

TEST_F(Logica, SearchFindsTheTextAnywhereAndLiterally)
{
    const qint32 vini = categoria(1, QStringLiteral("Vini"));
    const qint32 olio = categoria(1, QStringLiteral("Olio"));
    articolo(QStringLiteral("V1"), QStringLiteral("Barbera"), QStringLiteral("800100"), QString::number(vini));
    articolo(QStringLiteral("V2"), QStringLiteral("Vino al 100% biologico"), QString(), QString::number(vini));
    // Differs from V2 by a zero where V2 has the percent sign: were "%" left as a wildcard, "100%"
    // would find this row too. OX2 does the same for "_" in "O_".
    articolo(QStringLiteral("V3"), QStringLiteral("Vino al 1000 biologico"), QString(), QString::number(vini));
    articolo(QStringLiteral("O1"), QStringLiteral("Olio d'oliva"), QStringLiteral("800200"), QString::number(olio));
    articolo(QStringLiteral("O_2"), QStringLiteral("Olio di semi"), QString(), QString::number(olio));
    articolo(QStringLiteral("OX2"), QStringLiteral("Olio extra"), QStringLiteral("BAR"), QString::number(olio));

    struct Caso
    {
        const char *testo;
        qint32 cat1;
        QStringList trovati;
    };
    // A category of 0 means no restriction, and a text of blanks alone counts as empty. In the
    // case "bar" with vini, OX2 matches by barcode but belongs to olio; it would slip in if the
    // category were tied to just one of the alternatives.
    const Caso casi[] = {
        {"", 0, {"O1", "O_2", "OX2", "V1", "V2", "V3"}},
        {"   ", 0, {"O1", "O_2", "OX2", "V1", "V2", "V3"}},
        {"8002", 0, {"O1"}},                       // only in a barcode
        {"bar", 0, {"OX2", "V1"}},                 // description or barcode, any letter case
        {"100%", 0, {"V2"}},                       // "%" is a percent sign
        {"O_", 0, {"O_2"}},                        // "_" is an underscore
        {"d'o", 0, {"O1"}},                        // an apostrophe
        {"bar", vini, {"V1"}},                     // the category restricts every match
        {"", olio, {"O1", "O_2", "OX2"}},
        {" Olio", 0, {}},                          // the text is searched as typed
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.testo);
        const RicercaArticoli q = QueryRicercaArticoli(QString::fromUtf8(c.testo), c.cat1, 0);
        Recordset rs;
        // The query comes without an order of its own that would prevent adding one here. The
        // expected lists follow the column's ordering, where O_2 precedes OX2; plain ASCII order
        // would swap them.
        ASSERT_TRUE(rs.open(ctx.Conn, q.sql + QStringLiteral(" ORDER BY AR_CODICE"), q.params))
            << ctx.Conn.lastErrorText().toStdString();
        QStringList trovati;
        for (; !rs.Eof(); rs.MoveNext())
            trovati << rs.Str(QStringLiteral("ID"));
        EXPECT_EQ(trovati, c.trovati);
    }
}
