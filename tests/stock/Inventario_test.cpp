// The physical inventory's writes checked in the database: the registration
// with its two documents, stock and costs after, and the journal that lists
// them; a failure at any stage leaving nothing behind; the zeroing with and
// without pre-fill; a count stored once per article whatever its spelling.
#include "MagazzinoFixture.h"

#include "data/frmLocked.h"
#include "data/modAdoCommon.h"
#include "stock/MagazzinoLogica.h"
#include "support/Guasto.h"

#include <QApplication>

namespace {

// One row expected in RIGDOC, with its texts in UTF-8. The price also stands for the row's cost,
// since both columns must hold the same amount.
struct RigaAttesa
{
    // Row numbers begin again at 1 in each document.
    int numero;
    const char *codice, *descrizione, *iva;
    double quantita, prezzo, totale;
};

} // namespace

class InventarioTest : public MagazzinoTest
{
protected:
    // Book stock, costs and counts of a small shop: a negative stock, an
    // article counted without stock row, one counted 0, a counted code no
    // article has, a code with a quote.
    void negozio()
    {
        // The article's cost is 2 but its stock has an average of 2.5 and a last cost of 3. The
        // three differ so that the expected rows show which one was used: the average.
        articolo(QStringLiteral("A"), QStringLiteral("Pasta"), 2);
        articolo(QStringLiteral("B"), QStringLiteral("Riso"), 1);
        // With an average cost of 0 in stock, this article must be valued at its own cost, 1.2.
        // Its different IVA code shows that the rows take the code from the article.
        articolo(QStringLiteral("C"), QStringLiteral("Sale"), 1.2, false, QString(), QStringLiteral("10"));
        articolo(QStringLiteral("D"), QStringLiteral("Olio"), 5);
        articolo(QStringLiteral("E"), QStringLiteral("Aceto"), 0.5);
        articolo(QStringLiteral("O'K"), QStringLiteral("Vino dell'anno"), 3);
        giacenza(QStringLiteral("A"), 10, 2.5, 3);
        // A negative stock is zeroed too: it goes out as -2, which brings it up to 0.
        giacenza(QStringLiteral("B"), -2, 1, 1);
        giacenza(QStringLiteral("C"), 0, 0, 0);
        giacenza(QStringLiteral("E"), 5, 0.5, 0.5);
        giacenza(QStringLiteral("O'K"), 1, 4, 4);
        giacenza(QStringLiteral("A"), 8, 9, 9, 2);   // another stock type: not the shop's
        conteggio(QStringLiteral("A"), 7);
        conteggio(QStringLiteral("C"), 4);
        conteggio(QStringLiteral("D"), 3);
        // A count of 0 gives no row in the second document, so this article is moved by the
        // zeroing alone.
        conteggio(QStringLiteral("E"), 0);
        conteggio(QStringLiteral("O'K"), 1);
        conteggio(QStringLiteral("X"), 2);
        // The counted quantities come in at the article's cost: a causale
        // that updates the average cost must keep it.
        db.exec(QStringLiteral("UPDATE CAUSALI SET CAU_MOD_COS_MED=-1 WHERE CAU_DESCRIZIONE='INVENTARIO'"));
    }

    // Compares the rows of the document with id td, in row order, with the expected ones. A
    // missing row stops the check inside the loop, and a row too many fails the end test after it.
    void controllaRighe(qint64 td, const std::vector<RigaAttesa> &attese)
    {
        Recordset rs;
        ASSERT_TRUE(rs.open(db.conn(),
                            QStringLiteral("SELECT * FROM RIGDOC WHERE RD_TD_ID=? ORDER BY RD_NUMRIG"), {td}));
        for (const RigaAttesa &a : attese) {
            SCOPED_TRACE(a.codice);
            ASSERT_FALSE(rs.Eof());
            EXPECT_EQ(rs.Long(QStringLiteral("RD_NUMRIG")), a.numero);
            EXPECT_EQ(rs.Str(QStringLiteral("RD_CODART")), QString::fromUtf8(a.codice));
            EXPECT_EQ(rs.Str(QStringLiteral("RD_DESART")), QString::fromUtf8(a.descrizione));
            EXPECT_EQ(rs.Str(QStringLiteral("RD_CODIVA")), QString::fromUtf8(a.iva));
            EXPECT_DOUBLE_EQ(rs.Dbl(QStringLiteral("RD_QUAART")), a.quantita);
            // Amounts are compared as Currency, so 1.2 and 4.8 must match exactly as money, while
            // quantities are compared as doubles.
            EXPECT_EQ(rs.Money(QStringLiteral("RD_PREZZO")), Currency::fromDouble(a.prezzo));
            EXPECT_EQ(rs.Money(QStringLiteral("RD_COSMED")), Currency::fromDouble(a.prezzo));
            EXPECT_EQ(rs.Money(QStringLiteral("RD_TOTALE")), Currency::fromDouble(a.totale));
            EXPECT_DOUBLE_EQ(rs.Dbl(QStringLiteral("RD_SCONTO")), 0);
            EXPECT_EQ(rs.Str(QStringLiteral("RD_UTENTE")), QStringLiteral("MARIA"));
            EXPECT_EQ(rs.Str(QStringLiteral("RD_U_MOD")), QStringLiteral("2026-12-17 10:30:00"));
            rs.MoveNext();
        }
        EXPECT_TRUE(rs.Eof());
    }

    // Adds up the day's movements through the journal's own query, so that the documents are also
    // checked as the journal reads them.
    TotaliMovimenti totaliDiOggi()
    {
        FiltriMovimenti f;
        // Both ends are the same day, the one the new documents are dated.
        f.daData = f.aData = QDate(2026, 12, 17);
        const Interrogazione q = QueryMovimenti(f);
        Recordset rs;
        // An ASSERT can't be used here: it returns without a value, and this function returns the
        // totals.
        EXPECT_TRUE(ApriRecordset(ctx, rs, q.sql, q.parametri));
        TotaliMovimenti t;
        for (; !rs.Eof(); rs.MoveNext())
            t.aggiungi(rs.Long(QStringLiteral("CAM_SEGNO")), rs.Dbl(QStringLiteral("QUAART")),
                       rs.Money(QStringLiteral("VALORE")));
        return t;
    }
};

TEST_F(InventarioTest, RegistrationBooksStockOutAndCountsInAtTheirCostsAndTheJournalListsBoth)
{
    negozio();
    ASSERT_EQ(RegistraInventario(ctx, nullptr), EsitoInventario::Fatto);
    // A successful registration shows no message; if one came up, its text is printed with the
    // failure.
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join(u'\n').toStdString();
    EXPECT_EQ(locks(), 0);

    Recordset rs;
    ASSERT_TRUE(rs.open(db.conn(), QStringLiteral("SELECT * FROM TESDOC ORDER BY TD_ID")));
    ASSERT_FALSE(rs.Eof());
    // The ids follow the order of writing, so the first head is the zeroing and the second the
    // counts. Each id is kept to find the document's rows below.
    const qint64 azzeramento = rs.Long(QStringLiteral("TD_ID"));
    EXPECT_EQ(rs.Str(QStringLiteral("TD_CAUSALE")), QStringLiteral("AZZERAMENTO INVENTARIO"));
    EXPECT_EQ(rs.Str(QStringLiteral("TD_DATDOC")), QStringLiteral("2026-12-17 00:00:00"));
    EXPECT_EQ(rs.Str(QStringLiteral("TD_TIPO")), QString());
    EXPECT_EQ(rs.Long(QStringLiteral("TD_NUMERO")), 0);
    EXPECT_TRUE(rs.IsNull(QStringLiteral("TD_DATDOCEXT")));
    rs.MoveNext();
    ASSERT_FALSE(rs.Eof());
    const qint64 inventario = rs.Long(QStringLiteral("TD_ID"));
    EXPECT_EQ(rs.Str(QStringLiteral("TD_CAUSALE")), QStringLiteral("INVENTARIO"));
    EXPECT_EQ(rs.Str(QStringLiteral("TD_DATDOC")), QStringLiteral("2026-12-17 00:00:00"));
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
    rs.close();

    // Out: every non-zero type-1 stock at its average cost, before any move.
    controllaRighe(azzeramento, {{1, "A", "Pasta", "22", 10, 2.5, 25},
                                 {2, "B", "Riso", "22", -2, 1, -2},
                                 {3, "E", "Aceto", "22", 5, 0.5, 2.5},
                                 {4, "O'K", "Vino dell'anno", "22", 1, 4, 4}});
    // In: every non-zero count at the cost the article is valued at; a
    // code no article has gets a row with cost 0 and moves nothing.
    controllaRighe(inventario, {{1, "A", "Pasta", "22", 7, 2.5, 17.5},
                                {2, "C", "Sale", "10", 4, 1.2, 4.8},
                                {3, "D", "Olio", "22", 3, 5, 15},
                                {4, "O'K", "Vino dell'anno", "22", 1, 4, 4},
                                {5, "X", "", "", 2, 0, 0}});

    struct Stock { const char *codice; double quantita, medio, ultimo; };
    // A goes from 10 to 0 and then to 7; its last cost falls from 3 to 2.5, because the count
    // comes in at the average cost. B goes from -2 to 0. D had no stock row and gets one with its
    // article's cost, 5. E stays at 0 after the zeroing, with its costs unchanged.
    const Stock dopo[] = {{"A", 7, 2.5, 2.5}, {"B", 0, 1, 1}, {"C", 4, 1.2, 1.2},
                          {"D", 3, 5, 5},     {"E", 0, 0.5, 0.5}, {"O'K", 1, 4, 4}};
    for (const Stock &s : dopo) {
        SCOPED_TRACE(s.codice);
        const QString c = QString::fromUtf8(s.codice);
        EXPECT_DOUBLE_EQ(quanti(c), s.quantita);
        EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("SELECT MG_PR_MED_CAR FROM MAGAZZINO WHERE MG_TIPOMAG=1 AND MG_CODICE=?"), {c})
                             .toDouble(),
                         s.medio);
        EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("SELECT MG_PR_ULT_CAR FROM MAGAZZINO WHERE MG_TIPOMAG=1 AND MG_CODICE=?"), {c})
                             .toDouble(),
                         s.ultimo);
    }
    // The row in the document must not create stock for a code without an article.
    EXPECT_EQ(db.count(QStringLiteral("MAGAZZINO"), QStringLiteral("MG_CODICE='X'")), 0);
    EXPECT_DOUBLE_EQ(quanti(QStringLiteral("A"), 2), 8);   // other stock types untouched
    EXPECT_EQ(db.count(QStringLiteral("INVENTARIO")), 6);  // the counts stay

    const TotaliMovimenti t = totaliDiOggi();
    // The quantities in are 7 + 4 + 3 + 1 + 2 = 17, X included; their values are 17.5 + 4.8 + 15 +
    // 4 + 0 = 41.3.
    EXPECT_DOUBLE_EQ(t.caricoQ, 17);
    EXPECT_EQ(t.caricoV, Currency::fromDouble(41.3));
    // The negative stock lowers the total out: 10 - 2 + 5 + 1 = 14 in quantity and 25 - 2 + 2.5 +
    // 4 = 29.5 in value. The balance is therefore 17 - 14 = 3.
    EXPECT_DOUBLE_EQ(t.scaricoQ, 14);
    EXPECT_EQ(t.scaricoV, Currency::fromDouble(29.5));
    EXPECT_DOUBLE_EQ(t.saldoQ(), 3);

    // Again without a new zeroing: the same counts out and in, the same stock.
    ASSERT_EQ(RegistraInventario(ctx, nullptr), EsitoInventario::Fatto);
    // The second run adds its own pair of documents to the first. For A, 7 go out and 7 come in,
    // so the stock ends where it was.
    EXPECT_EQ(db.count(QStringLiteral("TESDOC")), 4);
    for (const Stock &s : dopo)
        EXPECT_DOUBLE_EQ(quanti(QString::fromUtf8(s.codice)), s.quantita) << s.codice;
}

TEST_F(InventarioTest, WithNoCountsTheWholeStockGoesOutAndTheSecondDocumentHasNoRows)
{
    negozio();
    db.exec(QStringLiteral("DELETE FROM INVENTARIO"));
    ASSERT_EQ(RegistraInventario(ctx, nullptr), EsitoInventario::Fatto);
    EXPECT_EQ(db.count(QStringLiteral("TESDOC")), 2);
    // These are the rows out of A, B, E and O'K. C has a stock of 0 and gives none.
    EXPECT_EQ(db.count(QStringLiteral("RIGDOC")), 4);
    // The condition on the type is needed: the 8 pieces of A under type 2 stay.
    EXPECT_EQ(db.count(QStringLiteral("MAGAZZINO"), QStringLiteral("MG_TIPOMAG=1 AND MG_QUANTI<>0")), 0);
}

TEST_F(InventarioTest, AFailureAtAnyStageLeavesNothingWrittenAndNoLock)
{
    struct Caso { const char *nome, *trigger; };
    // Each trigger hits one stage only. D has no stock at first, so it appears in the rows of the
    // counts alone and its stock row is inserted, not updated. E is counted 0, so only the zeroing
    // updates it.
    const Caso casi[] = {
        {"second head", "BEFORE INSERT ON TESDOC WHEN NEW.TD_CAUSALE='INVENTARIO'"},
        {"a row of the counts", "BEFORE INSERT ON RIGDOC WHEN NEW.RD_CODART='D'"},
        {"a stock movement of the zeroing", "BEFORE UPDATE ON MAGAZZINO WHEN NEW.MG_CODICE='E'"},
        {"a stock row begun by the counts", "BEFORE INSERT ON MAGAZZINO WHEN NEW.MG_CODICE='D'"},
    };
    negozio();
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        const QString prima = istantanea();
        // Declared inside the loop, so each fault lives for one case and the next begins with a
        // new one.
        Guasto guasto(db, QLatin1String(c.trigger));
        // Emptied here so that the messages counted below belong to this case.
        MsgBoxRecorder::instance().clear();
        EXPECT_EQ(RegistraInventario(ctx, nullptr), EsitoInventario::Errore);
        EXPECT_EQ(istantanea(), prima);
        EXPECT_EQ(locks(), 0);
        // The next case uses the same connection, so the failed one must have closed its
        // transaction.
        EXPECT_FALSE(ctx.Conn.inTransaction());
        EXPECT_GE(MsgBoxRecorder::instance().count(), 1);   // the failure was told
    }
}

TEST_F(InventarioTest, ZeroingEmptiesTheCountsAndPrefillsPositiveBookStockOnly)
{
    struct Caso { bool prefill; std::vector<std::pair<const char *, double>> conteggi; };
    // The pre-fill takes A, E and O'K. B at -2 and C at 0 are left out, and A gets 10 from the
    // shop's stock, not the 8 of type 2.
    const Caso casi[] = {{false, {}}, {true, {{"A", 10}, {"E", 5}, {"O'K", 1}}}};
    negozio();
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.prefill);
        // A count that no stock would bring back: it must be gone in both cases, and the number of
        // rows below shows it.
        conteggio(QStringLiteral("Z"), 1);
        ASSERT_EQ(AzzeraInventario(ctx, c.prefill, nullptr), EsitoInventario::Fatto);
        EXPECT_EQ(locks(), 0);
        EXPECT_EQ(db.count(QStringLiteral("INVENTARIO")), qint64(c.conteggi.size()));
        for (const auto &[codice, q] : c.conteggi)
            EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("SELECT IN_Q_CONT FROM INVENTARIO WHERE IN_CODICE=?"),
                                       {QString::fromUtf8(codice)})
                                 .toDouble(),
                             q)
                << codice;
    }
    // A failed pre-fill keeps the counts that were there.
    const QString prima = istantanea();
    // E is one of the three codes the pre-fill writes, so the zeroing breaks off after it has
    // begun. The counts left by the last case, A, E and O'K, must all still be there.
    const Guasto guasto(db, QStringLiteral("BEFORE INSERT ON INVENTARIO WHEN NEW.IN_CODICE='E'"));
    EXPECT_EQ(AzzeraInventario(ctx, true, nullptr), EsitoInventario::Errore);
    EXPECT_EQ(istantanea(), prima);
    EXPECT_EQ(locks(), 0);
}

TEST_F(InventarioTest, ACountIsStoredOnceUnderTheStoredCode)
{
    struct Caso
    {
        const char *nome;
        std::vector<std::pair<const char *, double>> prima;
        // The code of the picked row, empty when none was picked, and then the code typed.
        const char *codiceRiga, *codice;
        double quantita;
        // True puts the quantity in place of the stored count, false adds it.
        bool sostituisci;
        std::vector<std::pair<const char *, double>> dopo;
    };
    // Adding 3 to a stored 2 gives 5. ABC finds the stored abc and makes it 1 + 2 = 3 without
    // changing its spelling. When row A is re-coded to B with 6, A's count goes and B's 4 becomes
    // 6, not 10.
    const Caso casi[] = {
        {"new count", {}, "", "A", 3, false, {{"A", 3}}},
        {"a count the grid did not show is added to", {{"A", 2}}, "", "A", 3, false, {{"A", 5}}},
        {"a code stored in lower case", {{"abc", 1}}, "", "ABC", 2, false, {{"abc", 3}}},
        {"a picked row replaces its count", {{"A", 2}}, "A", "A", 5, true, {{"A", 5}}},
        {"a picked row typed in another case", {{"abc", 2}}, "abc", "ABC", 4, true, {{"abc", 4}}},
        {"a re-coded row onto a counted code", {{"A", 2}, {"B", 4}}, "A", "B", 6, true, {{"B", 6}}},
        {"a re-coded row onto a new code", {{"A", 2}}, "A", "B", 6, true, {{"B", 6}}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        db.exec(QStringLiteral("DELETE FROM INVENTARIO"));
        for (const auto &[codice, q] : c.prima)
            conteggio(QString::fromUtf8(codice), q);
        // No case expects -1, so a result that was never set would be noticed.
        double stored = -1;
        ASSERT_TRUE(ConfermaConteggio(ctx, QString::fromUtf8(c.codiceRiga), QString::fromUtf8(c.codice), c.quantita,
                                      c.sostituisci, stored));
        // Each case ends with a single count, so the last one expected is also the quantity handed
        // back.
        EXPECT_DOUBLE_EQ(stored, c.dopo.back().second);
        Recordset rs;
        ASSERT_TRUE(rs.open(db.conn(), QStringLiteral("SELECT IN_CODICE, IN_Q_CONT FROM INVENTARIO ORDER BY IN_CODICE")));
        for (const auto &[codice, q] : c.dopo) {
            ASSERT_FALSE(rs.Eof());
            EXPECT_EQ(rs.Str(QStringLiteral("IN_CODICE")), QString::fromUtf8(codice));
            EXPECT_DOUBLE_EQ(rs.Dbl(QStringLiteral("IN_Q_CONT")), q);
            rs.MoveNext();
        }
        // A second row for the same article under another spelling would show up here.
        EXPECT_TRUE(rs.Eof());
    }
}

TEST_F(InventarioTest, GivingUpTheWaitForAnotherWorkstationsLockWritesNothing)
{
    struct Caso { const char *nome; std::function<EsitoInventario()> esegui; };
    const Caso casi[] = {{"registration", [&] { return RegistraInventario(ctx, nullptr); }},
                         {"zeroing", [&] { return AzzeraInventario(ctx, true, nullptr); }}};
    negozio();
    const QString altro = QStringLiteral("CASSA9");
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        const QString prima = istantanea();
        orologio.attese = 0;
        // Runs at each wait of the test's clock, and so plays both the other workstation and the
        // user while the operation under test is waiting.
        orologio.onWait = [&] {
            // The other workstation keeps its lock on the counts fresh.
            db.exec(QStringLiteral("DELETE FROM LOCKS WHERE LK_COMPUTER=?"), {altro});
            db.exec(QStringLiteral("INSERT INTO LOCKS (LK_COMPUTER, LK_USER, LK_TABLE, LK_U_MOD) VALUES (?, 'LUIGI', "
                                   "'INVENTARIO', ?)"),
                    {altro, orologio.now()});
            // At the second wait the user gives up: the visible lock window is closed. The first
            // wait leaves it open, to show that the operation tries again.
            if (orologio.attese == 2)
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (auto *f = qobject_cast<frmLocked *>(w); f && f->isVisible())
                        f->close();
        };
        // Called once by hand so that the lock is there before the operation first asks for it.
        // The number of waits is still 0, so no window is closed.
        orologio.onWait();
        EXPECT_EQ(c.esegui(), EsitoInventario::Annullato);
        EXPECT_EQ(orologio.attese, 2);   // it waited until the user gave up
        EXPECT_EQ(istantanea(), prima);
        // The snapshot equals the one taken before the other lock was inserted, so it says nothing
        // about LOCKS; this workstation's own locks are counted separately.
        EXPECT_EQ(db.count(QStringLiteral("LOCKS"), QStringLiteral("LK_COMPUTER=?"), {NomeComputer()}), 0);
        // Taken off before the lock is deleted, so that no later wait can put it back. It also
        // refers to locals of this test, which must not be used after it ends.
        orologio.onWait = nullptr;
        db.exec(QStringLiteral("DELETE FROM LOCKS WHERE LK_COMPUTER=?"), {altro});
    }
}
