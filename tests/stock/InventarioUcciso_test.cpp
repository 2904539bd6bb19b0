// A registration killed for real in the middle of its transaction leaves the
// shop as it was; let run, the same registration books every count.
#include "MagazzinoFixture.h"

#include "platform/AppPaths.h"
#include "stock/MagazzinoLogica.h"
#include "support/PeerProcess.h"
#include "support/ScritturaInCorso.h"

#include <QFileInfo>

namespace {
// Each article gets stock and a non-zero count, so a full registration writes 6000 rows and can be
// stopped midway.
constexpr int kArticoli = 3000;
}

class InventarioUcciso : public MagazzinoTest
{
protected:
    void SetUp() override
    {
        // The base set-up goes first: the lines below already use its database and context.
        MagazzinoTest::SetUp();
        ctx.PercorsoDati = QFileInfo(db.path()).absolutePath() + QLatin1Char('/');
        db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<?) "
                               "INSERT INTO ARTICOLI (AR_CODICE, AR_DESCRIZIONE, AR_COSTO, AR_ISSERVICE, AR_IVA) "
                               "SELECT 'ART' || i, 'articolo ' || i, 2, 0, '22' FROM n"),
                {kArticoli});
        db.exec(QStringLiteral("INSERT INTO MAGAZZINO (MG_TIPOMAG, MG_CODICE, MG_QUANTI, MG_PR_MED_CAR, MG_PR_ULT_CAR) "
                               "SELECT 1, AR_CODICE, 100, 1.5, 1.5 FROM ARTICOLI"));
        // The count is the code's number modulo 7, plus 1: ART1 gets 2, ART7 gets 1. It is never
        // 0, so every article has a row to come in, and never the 100 in stock, so an unbooked
        // count shows.
        db.exec(QStringLiteral("INSERT INTO INVENTARIO (IN_CODICE, IN_Q_CONT) "
                               "SELECT AR_CODICE, CAST(SUBSTR(AR_CODICE, 4) AS INTEGER) % 7 + 1 FROM ARTICOLI"));
    }

    // The registration runs in a second process on the same database, because a real kill ends the
    // whole process.
    void avvia(PeerProcess &altro)
    {
        ASSERT_TRUE(altro.start(QStringLiteral(QUINDARO_INVPEER),
                                {QStringLiteral("--db"), ShopDb::perPeer(db.path()), QStringLiteral("--data"), ctx.PercorsoDati,
                                 QStringLiteral("--programma"), AppPaths::programFolder()}));
    }
};

TEST_F(InventarioUcciso, KilledInsideTheTransactionTheShopIsAsBeforeAndOnceLetRunEveryCountIsBooked)
{
    const QString prima = istantanea();
    const bool server = db.conn().isServer();
    // Taken before any peer starts, as the number to come back to once a killed one is gone.
    const int sessioni = server ? ScritturaInCorso::Sessioni(db) : 0;
    // How far the registration has gone: the pages of the file's journal,
    // or on a server the ids its document rows have taken (measured again
    // each time: a server never gives the ids of a rollback back).
    auto righe = [&] { return ScritturaInCorso::Contatore(db, QStringLiteral("RIGDOC"), QStringLiteral("RD_ID")); };
    for (int pagine : {10, 40}) {
        SCOPED_TRACE(pagine);
        // On a server, 40 means 400 row ids beyond those already taken.
        const qint64 soglia = server ? righe() + pagine * 10 : 0;
        PeerProcess altro;
        avvia(altro);
        ASSERT_TRUE(altro.congelaQuando(
            [&] { return server ? righe() > soglia : ScritturaInCorso::GiornaleOltre(db, pagine); }))
            << "the registration ended before it went far enough: "
            << altro.process().readAllStandardError().toStdString();
        altro.uccidi();
        if (server) {
            // A server may notice the dead client late, so the snapshot waits until its session is
            // gone.
            ASSERT_TRUE(ScritturaInCorso::AttendiSessioni(db, sessioni));
        }
        ASSERT_EQ(istantanea(), prima);
        // A killed process cannot release its own locks; they go here, before the next
        // registration starts.
        ASSERT_TRUE(RilasciaTuttiLocks(ctx, ctx.Conn));
    }

    PeerProcess altro;
    avvia(altro);
    ASSERT_TRUE(altro.process().waitForFinished(120000));
    EXPECT_TRUE(altro.process().readAllStandardOutput().contains(
        QByteArray("RESULT ") + QByteArray::number(int(EsitoInventario::Fatto))))
        << altro.process().readAllStandardError().toStdString();
    // Exactly two heads: the killed rounds left none.
    EXPECT_EQ(db.count(QStringLiteral("TESDOC")), 2);
    EXPECT_EQ(db.count(QStringLiteral("RIGDOC")), 2 * kArticoli);
    // Counts the stock rows that differ from their count; ART10 must have gone from 100 to 4.
    EXPECT_EQ(db.count(QStringLiteral("MAGAZZINO"), QStringLiteral("MG_QUANTI <> CAST(SUBSTR(MG_CODICE, 4) AS INTEGER) % 7 + 1")),
              0);
    EXPECT_EQ(locks(), 0);
}
