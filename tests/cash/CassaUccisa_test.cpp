// A program killed in the middle of a cash-book save: the table holds none
// of the save's rows, never a part of them; let run, the save is whole.
#include "CassaDb.h"
#include "support/PeerProcess.h"

#include <QFileInfo>

namespace {
constexpr int kRighe = 20000;
}

class CassaUccisa : public CassaDb
{
protected:
    void avvia(PeerProcess &altro)
    {
        ASSERT_TRUE(altro.start(QStringLiteral(QUINDARO_CASHPEER),
                                {QStringLiteral("--db"), db.path(), QStringLiteral("--rows"), QString::number(kRighe)}));
    }
    qint64 pagina() { return db.scalar(QStringLiteral("PRAGMA page_size")).toLongLong(); }
};

TEST_F(CassaUccisa, KilledHalfWayNothingIsStoredAndLetRunEverythingIs)
{
    movimento("E", "2026-12-01 00:00:00", "gia registrata", 10);
    ctx.Conn.close();
    const QString journal = db.path() + QStringLiteral("-journal");
    const qint64 prima = QFileInfo(db.path()).size();
    // New rows fill new pages, which reach the file once the cache spills
    // while the transaction is still open.
    for (int pagine : {16, 256}) {
        SCOPED_TRACE(pagine);
        PeerProcess altro;
        avvia(altro);
        const qint64 soglia = prima + pagine * pagina();
        ASSERT_TRUE(altro.congelaQuando(
            [&] { return QFileInfo::exists(journal) && QFileInfo(db.path()).size() > soglia; }))
            << "the save ended before the file grew past " << soglia << " bytes";
        altro.uccidi();
        // The next reader rolls the half-written save back.
        const qint64 righe = db.count(QStringLiteral("CASSA"));
        EXPECT_TRUE(righe == 1 || righe == 1 + kRighe) << righe;
        ASSERT_EQ(righe, 1) << "the kill came too late to test anything";
    }

    PeerProcess altro;
    avvia(altro);
    ASSERT_TRUE(altro.process().waitForFinished(60000));
    EXPECT_TRUE(altro.process().readAllStandardOutput().contains("RESULT 1"));
    EXPECT_EQ(db.count(QStringLiteral("CASSA")), 1 + kRighe);
}
