// Stock movement and average cost, checked through SQL on the shop file:
// the worked example of arrivals, a sale and a reversal, the movements that
// move nothing, signs and stock types, the transaction around a movement and
// the valuation cost.
#include "data/modMagazzino.h"

#include "data/Transazione.h"
#include "platform/Clock.h"
#include "platform/DbTypes.h"
#include "support/ClockConAttese.h"
#include "support/Guasto.h"
#include "support/ServerDb.h"
#include "support/ShopDb.h"
#include "support/TestEnv.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// The size matters for text; the other types are declared with 0.
struct Colonna
{
    const char *nome;
    JetType tipo;
    int size;
};

// The columns these routines use, for a template that lacks the table.
void assicuraTabella(ShopDb &db, const QString &tabella, std::initializer_list<Colonna> colonne)
{
    if (!db.conn().hasTable(tabella)) {
        QStringList def;
        for (const Colonna &c : colonne)
            def << QLatin1String(c.nome) + QLatin1Char(' ') + DbTypes::columnSql(c.tipo, c.size);
        db.exec(QStringLiteral("CREATE TABLE ") + tabella + QStringLiteral(" (") + def.join(QStringLiteral(", ")) + QLatin1Char(')'));
        return;
    }
    // The table came with the template: its own columns keep their types and only the missing ones
    // are added.
    for (const Colonna &c : colonne)
        if (!db.conn().hasColumn(tabella, QLatin1String(c.nome)))
            db.exec(QStringLiteral("ALTER TABLE ") + tabella + QStringLiteral(" ADD COLUMN ") + QLatin1String(c.nome)
                    + QLatin1Char(' ') + DbTypes::columnSql(c.tipo, c.size));
}

// A movement finds its causal by this description, so the rows SetUp inserts and the calls in the
// tests have to use the same text.
const QString kArrivo = QStringLiteral("ARRIVO MERCE");
const QString kVendita = QStringLiteral("VENDITA");

// The movements run on ctx.Conn and the results are read through db, a second connection, so a
// check sees only what a movement has committed. SetUp leaves two causals, both on stock type 1:
// the arrival adds and updates the average cost, the sale subtracts and leaves costs alone.
class Magazzino : public ::testing::Test
{
protected:
    void SetUp() override
    {
        assicuraTabella(db, QStringLiteral("ARTICOLI"), {{"AR_CODICE", JetType::Text, 30}, {"AR_COSTO", JetType::Currency, 0}});
        assicuraTabella(db, QStringLiteral("CAUSALI"), {{"CAU_ID", JetType::Long, 0},
                                                        {"CAU_DESCRIZIONE", JetType::Text, 50},
                                                        {"CAU_MOD_COS_MED", JetType::YesNo, 0}});
        assicuraTabella(db, QStringLiteral("CAUMAG"), {{"CAM_CAU_ID", JetType::Long, 0},
                                                       {"CAM_TM_CODICE", JetType::Long, 0},
                                                       {"CAM_SEGNO", JetType::Long, 0}});
        assicuraTabella(db, QStringLiteral("MAGAZZINO"), {{"MG_TIPOMAG", JetType::Long, 0},
                                                          {"MG_CODICE", JetType::Text, 30},
                                                          {"MG_QUANTI", JetType::Single, 0},
                                                          {"MG_PR_MED_CAR", JetType::Currency, 0},
                                                          {"MG_PR_MED_SCA", JetType::Currency, 0},
                                                          {"MG_U_MOD", JetType::DateTime, 0},
                                                          {"MG_PR_ULT_CAR", JetType::Currency, 0}});
        // One row for each stock type and article. A test that plants the same row for several
        // cases therefore has to empty the table in between.
        db.exec(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS MG_CHIAVE ON MAGAZZINO (MG_TIPOMAG, MG_CODICE)"));
        // Each case brings exactly the causals it moves with.
        for (const char *t : {"ARTICOLI", "CAUSALI", "CAUMAG", "MAGAZZINO"})
            db.exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        causale(12, kArrivo, true, {{1, 1}});
        causale(1, kVendita, false, {{1, -1}});
        articolo(QStringLiteral("A"));
        // The fake clock supplies the time stamped in MG_U_MOD and also the pauses of a movement
        // that finds the database busy.
        setAppClock(&clock);
        ASSERT_TRUE(ShopDb::apri(ctx.Conn, db.path()));
    }

    // Each rule is a pair of stock type and sign. The sign is a QVariant so that a rule can also
    // hold Null. A causal with no rules is allowed, and the flag is stored as -1 for true.
    void causale(int id, const QString &nome, bool costoMedio, std::initializer_list<std::pair<int, QVariant>> regole)
    {
        db.exec(QStringLiteral("INSERT INTO CAUSALI (CAU_ID, CAU_DESCRIZIONE, CAU_MOD_COS_MED) VALUES (?, ?, ?)"),
                {id, nome, costoMedio ? -1 : 0});
        for (const auto &r : regole)
            db.exec(QStringLiteral("INSERT INTO CAUMAG (CAM_CAU_ID, CAM_TM_CODICE, CAM_SEGNO) VALUES (?, ?, ?)"),
                    {id, r.first, r.second});
    }
    void articolo(const QString &codice, QVariant costo = QVariant())
    {
        db.exec(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE, AR_COSTO) VALUES (?, ?)"), {codice, costo});
    }
    void riga(int tipo, const QString &codice, QVariant q, QVariant media, QVariant ultimo = QVariant())
    {
        db.exec(QStringLiteral("INSERT INTO MAGAZZINO (MG_TIPOMAG, MG_CODICE, MG_QUANTI, MG_PR_MED_CAR, MG_PR_ULT_CAR) "
                               "VALUES (?, ?, ?, ?, ?)"),
                {tipo, codice, q, media, ultimo});
    }

    // Costs are kept as whole ten-thousandths, 2,00 being 20000, so they can be compared exactly.
    struct Stock
    {
        bool esiste = false;
        double q = 0;
        qint64 media = 0, ultimo = 0;   // ten-thousandths
        QString uMod;
    };
    Stock stock(const QString &codice, int tipo = 1)
    {
        Recordset rs;
        EXPECT_TRUE(rs.open(db.conn(),
                            QStringLiteral("SELECT MG_QUANTI, MG_PR_MED_CAR, MG_PR_ULT_CAR, MG_U_MOD FROM MAGAZZINO "
                                           "WHERE MG_TIPOMAG = ? AND MG_CODICE = ?"),
                            {tipo, codice}));
        Stock s;
        // A missing row comes back as zeros, which a row of quantity 0 would give as well; only
        // esiste tells the two apart.
        if (rs.Eof())
            return s;
        s.esiste = true;
        s.q = rs.Dbl(QStringLiteral("MG_QUANTI"));
        s.media = rs.Money(QStringLiteral("MG_PR_MED_CAR")).raw();
        s.ultimo = rs.Money(QStringLiteral("MG_PR_ULT_CAR")).raw();
        s.uMod = rs.Str(QStringLiteral("MG_U_MOD"));
        return s;
    }

    // The cost is read from text with a decimal comma, so no binary fraction gets into the
    // expected sums.
    static Currency euro(const char *text)
    {
        Currency c;
        EXPECT_TRUE(Currency::parse(QString::fromLatin1(text), c)) << text;
        return c;
    }

    ShopDb db;
    AppContext ctx;
    ClockConAttese clock;
};

// The steps build on one another: each starts from the row the one before it left, so they cannot
// be reordered or run alone.
TEST_F(Magazzino, WorkedExampleArrivalsSaleAndReversal)
{
    struct Passo
    {
        const char *cosa;
        const QString &causale;
        float q;
        const char *costo;
        bool storno;
        double attesaQ;
        qint64 attesaMedia, attesoUltimo;
    };
    // Second step: (10 x 2,00 + 5 x 3,50) / 15 = 2,50. The reversal takes the same amount out
    // again: (11 x 2,50 - 5 x 3,50) / 6 = 10 / 6, rounded to 1,6667. It is not 2,00 because the
    // sale in between went out at the average.
    const Passo passi[] = {
        {"arrival of 10 at 2,00 creates the row", kArrivo, 10, "2,00", false, 10, 20000, 20000},
        {"arrival of 5 at 3,50 averages", kArrivo, 5, "3,50", false, 15, 25000, 35000},
        {"sale of 4 leaves the costs", kVendita, 4, "5,00", false, 11, 25000, 35000},
        {"the second arrival taken back", kArrivo, 5, "3,50", true, 6, 16667, 35000},
    };
    for (const Passo &p : passi) {
        SCOPED_TRACE(p.cosa);
        // Every step gets a minute of its own, so a movement that failed to stamp the row would
        // show the previous time.
        clock.advance(60000);
        EXPECT_TRUE(MovimentaMagazzino(ctx, QStringLiteral("A"), p.causale, p.q, euro(p.costo), p.storno));
        const Stock s = stock(QStringLiteral("A"));
        ASSERT_TRUE(s.esiste);
        EXPECT_DOUBLE_EQ(s.q, p.attesaQ);
        EXPECT_EQ(s.media, p.attesaMedia);
        EXPECT_EQ(s.ultimo, p.attesoUltimo);
        EXPECT_EQ(s.uMod, clock.now().toString(QLatin1String(DbTypes::kDateTimeFormat)));
    }
    EXPECT_EQ(db.count(QStringLiteral("MAGAZZINO")), 1);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
}

TEST_F(Magazzino, ArrivalOnNegativeStock)
{
    struct Caso
    {
        float arrivo;
        qint64 attesaMedia;
        double attesaQ;
    };
    // (3,00 x -2 + 4,00 x 10) / 8 = 4,25; with 1 the stock stays below zero
    // and the average is simply the arrival's cost.
    const Caso casi[] = {{10, 42500, 8}, {1, 40000, -1}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.arrivo);
        // Both cases start from the same negative stock, not from each other's result.
        db.exec(QStringLiteral("DELETE FROM MAGAZZINO"));
        riga(1, QStringLiteral("A"), -2, 3.0, 3.0);
        EXPECT_TRUE(MovimentaMagazzino(ctx, QStringLiteral("A"), kArrivo, c.arrivo, euro("4,00"), false));
        const Stock s = stock(QStringLiteral("A"));
        EXPECT_DOUBLE_EQ(s.q, c.attesaQ);
        EXPECT_EQ(s.media, c.attesaMedia);
        EXPECT_EQ(s.ultimo, 40000);
    }
}

TEST_F(Magazzino, MovementsThatMoveNothing)
{
    riga(1, QStringLiteral("A"), 7, 1.5, 1.5);
    riga(1, QStringLiteral("FUORI"), 3, 1.0, 1.0);   // a stock row without its article
    // The causal exists but has no line in CAUMAG, so it names no stock to move.
    causale(30, QStringLiteral("NOTA"), false, {});
    struct Caso
    {
        const char *cosa;
        QString codice, causale;
    };
    const Caso casi[] = {
        {"empty code", QString(), kVendita},
        {"code of blanks", QStringLiteral("   "), kVendita},
        {"empty causal", QStringLiteral("A"), QString()},
        {"causal of blanks", QStringLiteral("A"), QStringLiteral("   ")},
        {"article not in the register", QStringLiteral("FUORI"), kVendita},
        {"unknown causal", QStringLiteral("A"), QStringLiteral("REGALO")},
        {"causal without stock rules", QStringLiteral("A"), QStringLiteral("NOTA")},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.cosa);
        // Having nothing to move is not an error: the call answers true and shows no message, so a
        // document with such a row can go on.
        EXPECT_TRUE(MovimentaMagazzino(ctx, c.codice, c.causale, 2, euro("1,00"), false));
        EXPECT_DOUBLE_EQ(stock(QStringLiteral("A")).q, 7);
        EXPECT_DOUBLE_EQ(stock(QStringLiteral("FUORI")).q, 3);
        // No row may be created either; the quantities above would not show one for another stock
        // type.
        EXPECT_EQ(db.count(QStringLiteral("MAGAZZINO")), 2);
    }
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
}

TEST_F(Magazzino, EachStockTypeByItsOwnSign)
{
    // Only the sign of CAM_SEGNO counts; 0 and Null only stamp the row.
    causale(20, QStringLiteral("TRASFERIMENTO"), false, {{1, 2}, {2, -1}, {3, 0}, {4, QVariant()}});
    // Only type 2 has a row beforehand, so the rows of types 1, 3 and 4 have to be created by the
    // movement itself.
    riga(2, QStringLiteral("A"), QVariant(), 0.0);   // a Null quantity counts as 0
    clock.advance(5000);
    // The code has blanks around it and the causal is in lower case; both have to be found all the
    // same.
    EXPECT_TRUE(MovimentaMagazzino(ctx, QStringLiteral("  A  "), QStringLiteral("trasferimento"), 3, euro("9,00"), false));
    struct Atteso
    {
        int tipo;
        double q;
    };
    // The quantity is 3 for type 1 although its CAM_SEGNO is 2: the sign is applied, not the
    // factor, which would give 6.
    for (const Atteso &a : {Atteso{1, 3}, Atteso{2, -3}, Atteso{3, 0}, Atteso{4, 0}}) {
        SCOPED_TRACE(a.tipo);
        const Stock s = stock(QStringLiteral("A"), a.tipo);
        ASSERT_TRUE(s.esiste);
        EXPECT_DOUBLE_EQ(s.q, a.q);
        // The causal does not carry the average cost flag, so the 9,00 of the call reaches neither
        // cost.
        EXPECT_EQ(s.media, 0);
        EXPECT_EQ(s.ultimo, 0);
        EXPECT_EQ(s.uMod, clock.now().toString(QLatin1String(DbTypes::kDateTimeFormat)));
    }
    EXPECT_EQ(db.count(QStringLiteral("MAGAZZINO"), QStringLiteral("MG_CODICE = 'A'")), 4);

    // The reversal flag and a negated quantity move the same way.
    EXPECT_TRUE(MovimentaMagazzino(ctx, QStringLiteral("A"), QStringLiteral("TRASFERIMENTO"), 1, euro("9,00"), true));
    // Each call takes one unit back. Type 1 goes from 3 to 2 and then to 1, type 2 from -3 to -2
    // and then to -1.
    EXPECT_TRUE(MovimentaMagazzino(ctx, QStringLiteral("A"), QStringLiteral("TRASFERIMENTO"), -1, euro("9,00"), false));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("A"), 1).q, 1);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("A"), 2).q, -1);
}

TEST_F(Magazzino, AverageCostRules)
{
    causale(10, QStringLiteral("RETTIFICA AUMENTO"), false, {{1, 1}});
    struct Caso
    {
        const char *cosa;
        QVariant q, media, ultimo;   // the row before, or Null q for no row
        QString causale;
        float quanti;
        const char *costo;
        bool storno;
        double attesaQ;
        qint64 attesaMedia, attesoUltimo;
    };
    // With an average of 0 the arrival's cost is taken as it is; weighing it would give (4 x 0 + 1
    // x 7,00) / 5 = 1,40. Where the new quantity is zero there is nothing to divide by, so the
    // movement's cost becomes the average, for a reversal as well.
    const Caso casi[] = {
        {"a load without the flag changes the quantity only", 4.0, 2.0, 2.5, QStringLiteral("RETTIFICA AUMENTO"), 6,
         "7,00", false, 10, 20000, 25000},
        {"a load into an average of 0 takes its cost", 4.0, 0.0, 2.5, kArrivo, 1, "7,00", false, 5, 70000, 70000},
        {"a load leaving the stock at zero takes its cost", -3.0, 2.0, 2.0, kArrivo, 3, "7,00", false, 0, 70000, 70000},
        {"a reversal down to zero takes the cost", 3.0, 5.0, 5.0, kArrivo, 3, "7,00", true, 0, 70000, 70000},
        {"an unload never changes a cost", 3.0, 5.0, 6.0, kVendita, 2, "9,00", false, 1, 50000, 60000},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.cosa);
        db.exec(QStringLiteral("DELETE FROM MAGAZZINO"));
        riga(1, QStringLiteral("A"), c.q, c.media, c.ultimo);
        EXPECT_TRUE(MovimentaMagazzino(ctx, QStringLiteral("A"), c.causale, c.quanti, euro(c.costo), c.storno));
        const Stock s = stock(QStringLiteral("A"));
        EXPECT_DOUBLE_EQ(s.q, c.attesaQ);
        EXPECT_EQ(s.media, c.attesaMedia);
        EXPECT_EQ(s.ultimo, c.attesoUltimo);
    }

    // A load and its reversal, one after the other, give the quantity and
    // the average back; the last cost stays at the reversed load's.
    db.exec(QStringLiteral("DELETE FROM MAGAZZINO"));
    // The load gives (20,00 + 17,50) / 15 = 2,50 and the reversal (37,50 - 17,50) / 10 = 2,00. The
    // last cost begins at 1,00 so that it can be seen not to return.
    riga(1, QStringLiteral("A"), 10.0, 2.0, 1.0);
    EXPECT_TRUE(MovimentaMagazzino(ctx, QStringLiteral("A"), kArrivo, 5, euro("3,50"), false));
    EXPECT_EQ(stock(QStringLiteral("A")).media, 25000);
    EXPECT_TRUE(MovimentaMagazzino(ctx, QStringLiteral("A"), kArrivo, 5, euro("3,50"), true));
    const Stock s = stock(QStringLiteral("A"));
    EXPECT_DOUBLE_EQ(s.q, 10);
    EXPECT_EQ(s.media, 20000);
    EXPECT_EQ(s.ultimo, 35000);

    // The fifth decimal rounds half away from zero: (1,00 x 1 + 0,0001 x 1) / 2.
    db.exec(QStringLiteral("DELETE FROM MAGAZZINO"));
    // The result is 0,50005. Rounding half to even would give 0,5000, so 5001 tells the two ways
    // apart.
    riga(1, QStringLiteral("A"), 1.0, 1.0, 1.0);
    EXPECT_TRUE(MovimentaMagazzino(ctx, QStringLiteral("A"), kArrivo, 1, euro("0,0001"), false));
    EXPECT_EQ(stock(QStringLiteral("A")).media, 5001);
}

// The quantity arrives as a float, and 0.1f widened to double is about 0.1000000015. Three such
// sales would miss 0,7 by far more than EXPECT_DOUBLE_EQ admits, so the movement has to go back to
// the decimal that was typed.
TEST_F(Magazzino, TypedFractionsAddAsTyped)
{
    riga(1, QStringLiteral("A"), 1.0, 0.0);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(MovimentaMagazzino(ctx, QStringLiteral("A"), kVendita, 0.1f, Currency(), false));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("A")).q, 1.0 - 0.1 - 0.1 - 0.1);
}

// The stock has to be read after the wait. Read before it, the quantity would end at 15 and the
// average at (20 + 20) / 15 = 2,6667, and the other workstation's sale of 3 would be lost.
TEST_F(Magazzino, SecondWorkstationWaitsAndBothMovementsCount)
{
    riga(1, QStringLiteral("A"), 10, 2.0, 2.0);
    // The other workstation is in the middle of its own save of the same article.
    AppContext altra;
    ASSERT_TRUE(ShopDb::apri(altra.Conn, db.path()));
    ASSERT_TRUE(altra.Conn.begin());
    // The movement joins the transaction already open on that connection and leaves it open, which
    // is what blocks the other one.
    ASSERT_TRUE(MovimentaMagazzino(altra, QStringLiteral("A"), kVendita, 3, Currency(), false));

    int attese = 0;
    clock.onWait = [&] {
        if (++attese == 1) {
            ASSERT_TRUE(altra.Conn.commit());
        }
    };
    EXPECT_TRUE(MovimentaMagazzino(ctx, QStringLiteral("A"), kArrivo, 5, euro("4,00"), false));
    EXPECT_EQ(attese, 1);
    // One pause of 5 seconds was enough, because the commit comes during the first.
    EXPECT_EQ(clock.waitedMs(), 5000);
    const Stock s = stock(QStringLiteral("A"));
    EXPECT_DOUBLE_EQ(s.q, 12);
    // The average is computed from the stock the other save left: 7 at 2,00.
    EXPECT_EQ(s.media, 28333);   // (14 + 20) / 12
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
}

TEST_F(Magazzino, FailedWriteLeavesNothingOfTheMovement)
{
    causale(20, QStringLiteral("TRASFERIMENTO"), false, {{1, 1}, {2, -1}});
    riga(1, QStringLiteral("A"), 10, 2.0, 2.0);
    // The row of type 2 has to exist beforehand: the fault strikes on UPDATE, and a missing row
    // would be inserted instead.
    riga(2, QStringLiteral("A"), 10, 2.0, 2.0);
    const Guasto guasto(db, QStringLiteral("BEFORE UPDATE ON MAGAZZINO WHEN NEW.MG_TIPOMAG = 2"));
    const QString luogo = QStringLiteral(" - Procedura MovimentaMagazzino di Modulo modGlobal");

    // On its own: the row of type 1 written before the failure goes back too.
    EXPECT_FALSE(MovimentaMagazzino(ctx, QStringLiteral("A"), QStringLiteral("TRASFERIMENTO"), 4, Currency(), false));
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_TRUE(MsgBoxRecorder::instance().last().text.endsWith(luogo)) << MsgBoxRecorder::instance().last().text.toStdString();
    EXPECT_TRUE(MsgBoxRecorder::instance().last().text.contains(QStringLiteral("guasto")));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("A"), 1).q, 10);
    // The movement opened this transaction itself, so it also has to close it on failure; left
    // open, it would take in whatever is written next.
    EXPECT_FALSE(ctx.Conn.inTransaction());

    // Inside the caller's save: only this movement goes back, the caller's
    // own writes and its transaction stay.
    ASSERT_TRUE(ctx.Conn.begin());
    ASSERT_TRUE(MovimentaMagazzino(ctx, QStringLiteral("A"), kVendita, 1, Currency(), false));
    // The rule for type 1 is written before type 2 fails. If that part stayed, the commit below
    // would leave 13 instead of 9.
    EXPECT_FALSE(MovimentaMagazzino(ctx, QStringLiteral("A"), QStringLiteral("TRASFERIMENTO"), 4, Currency(), false));
    EXPECT_TRUE(ctx.Conn.inTransaction());
    ASSERT_TRUE(ctx.Conn.commit());
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("A"), 1).q, 9);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("A"), 2).q, 10);

    // And a caller that rolls back takes its movements back with it.
    ASSERT_TRUE(ctx.Conn.begin());
    // The sale touches type 1 only and so does not meet the fault. It succeeds, and the rollback
    // alone brings the quantity back from 4 to 9.
    ASSERT_TRUE(MovimentaMagazzino(ctx, QStringLiteral("A"), kVendita, 5, Currency(), false));
    ASSERT_TRUE(ctx.Conn.rollback());
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("A"), 1).q, 9);
}

// The cost is looked for in three places in turn: the average of the stock row, its last cost, the
// article's own cost. Both 0 and Null send the search on to the next, and 0 is the answer when all
// three give nothing.
TEST_F(Magazzino, CostoMedioValuation)
{
    articolo(QStringLiteral("B"), 1.25);
    articolo(QStringLiteral("C"), 1.25);
    articolo(QStringLiteral("D"), 1.25);
    articolo(QStringLiteral("E"), 1.25);
    articolo(QStringLiteral("F"));
    riga(1, QStringLiteral("C"), 3, 2.5, 3.0);
    riga(1, QStringLiteral("D"), 3, 0.0, 3.0);
    riga(1, QStringLiteral("E"), 3, QVariant(), QVariant());
    // B has stock of type 2 only. Asked for type 1 it must fall back on the article's 1,25 and not
    // borrow the 9,00 of the other type.
    riga(2, QStringLiteral("B"), 3, 9.0, 9.0);
    struct Caso
    {
        const char *codice;
        int tipo;
        qint64 atteso;
    };
    const Caso casi[] = {
        {"NESSUNO", 1, 0},          // unknown article
        {"B", 1, 12500},            // no stock row of that type: the article's cost
        {"B", 2, 90000},
        {"C", 1, 25000},            // the average
        {" c ", 1, 25000},          // trimmed, any case
        {"D", 1, 30000},            // average 0: the last cost
        {"E", 1, 12500},            // both Null: the article's cost
        {"F", 1, 0},                // no cost anywhere
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.codice);
        EXPECT_EQ(CostoMedio(ctx, ctx.Conn, QString::fromLatin1(c.codice), c.tipo).raw(), c.atteso);
    }
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
}

} // namespace

// A document object keeps the causals it has read for its own lifetime, so all rows of one
// document follow the same rules even if a causal changes halfway.
TEST_F(Magazzino, OneDocumentReadsEachCausalOnce)
{
    articolo(QStringLiteral("B"));
    {
        // The inner block ends the document and its transaction before the checks, which read
        // through the other connection and see the rows only after conferma().
        Transazione issue(ctx);
        ASSERT_TRUE(issue.inizia());
        MovimentiMagazzino documento(ctx);
        EXPECT_TRUE(documento.Movimenta(QStringLiteral("A"), kArrivo, 10, euro("2,00"), false));
        // The causal renamed meanwhile: the document goes on with what it read.
        ASSERT_TRUE(ctx.Conn.execute(QStringLiteral("UPDATE CAUSALI SET CAU_DESCRIZIONE = 'ALTRO' WHERE CAU_ID = 12")));
        // The rename ran on this same connection, so a new look-up would already miss the causal
        // and B would get no stock row.
        EXPECT_TRUE(documento.Movimenta(QStringLiteral("B"), kArrivo, 4, euro("3,00"), false));
        // The sale is read here for the first time; the rename touched only causal 12. A ends at
        // 10 - 3 = 7 with its cost still 2,00.
        EXPECT_TRUE(documento.Movimenta(QStringLiteral("A"), kVendita, 3, euro("9,00"), false));
        // Rows that move nothing: an unknown article, an unknown causal.
        EXPECT_TRUE(documento.Movimenta(QStringLiteral("NESSUNO"), kVendita, 3, euro("9,00"), false));
        EXPECT_TRUE(documento.Movimenta(QStringLiteral("A"), QStringLiteral("SCONOSCIUTA"), 3, euro("9,00"), false));
        ASSERT_TRUE(issue.conferma());
    }
    const Stock a = stock(QStringLiteral("A")), b = stock(QStringLiteral("B"));
    EXPECT_DOUBLE_EQ(a.q, 7);
    EXPECT_EQ(a.media, 20000);
    EXPECT_DOUBLE_EQ(b.q, 4);
    EXPECT_EQ(b.media, 30000);
    EXPECT_EQ(db.count(QStringLiteral("MAGAZZINO")), 2);

    // The next document reads the causals anew: the old name moves nothing.
    EXPECT_TRUE(MovimentaMagazzino(ctx, QStringLiteral("A"), kArrivo, 10, euro("2,00"), false));
    // The single call reads the causals for itself and finds no "ARRIVO MERCE" any more, so it
    // counts as an unknown causal: true, and nothing moved.
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("A")).q, 7);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
}
