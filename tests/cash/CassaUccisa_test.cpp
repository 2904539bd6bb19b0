// A program killed in the middle of a cash-book save: the table holds none
// of the save's rows, never a part of them; let run, the save is whole.
#include "CassaDb.h"
#include "support/PeerProcess.h"
#include "support/SessioniServer.h"

#include <QFileInfo>

namespace {
constexpr int kRighe = 20000;
}

class CassaUccisa : public CassaDb
{
protected:
    void avvia(PeerProcess &altro)
    {
        ASSERT_TRUE(altro.start(QStringLiteral(QUINDARO_CASHPEER), {QStringLiteral("--db"), ShopDb::perPeer(db.path()),
                                                                    QStringLiteral("--rows"), QString::number(kRighe)}));
    }
    // How far the save has gone, in pages: on the file the pages it has
    // while its journal is there (new rows fill new pages, which reach the
    // file once the cache spills while the transaction is still open); on a
    // server the pages of CASSA. Only the file's size is looked at while the
    // save runs, so that no reader stands in its way.
    qint64 pagine(qint64 pagina)
    {
        if (db.conn().isServer())
            return SessioniServer::pagine(db, {QStringLiteral("CASSA")});
        if (!QFileInfo::exists(db.path() + QStringLiteral("-journal")))
            return 0;
        return QFileInfo(db.path()).size() / pagina;
    }
};

TEST_F(CassaUccisa, KilledHalfWayNothingIsStoredAndLetRunEverythingIs)
{
    movimento("E", "2026-12-01 00:00:00", "gia registrata", 10);
    ctx.Conn.close();
    const bool server = db.conn().isServer();
    const qint64 pagina = server ? 0 : db.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
    const int sessioni = server ? SessioniServer::sessioni(db) : 0;
    for (int oltre : {16, 256}) {
        SCOPED_TRACE(oltre);
        // Measured again each time: a server keeps the pages of a save
        // rolled back, the file gives them back.
        const qint64 soglia = (server ? pagine(0) : QFileInfo(db.path()).size() / pagina) + oltre;
        PeerProcess altro;
        avvia(altro);
        ASSERT_TRUE(altro.congelaQuando([&] { return pagine(pagina) > soglia; }))
            << "the save ended before the database grew past " << soglia << " pages";
        altro.uccidi();
        // The next reader rolls the half-written save back; on a server the
        // session of the dead program ends and its transaction with it.
        if (server)
            ASSERT_TRUE(SessioniServer::attendi(db, sessioni));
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
