// A program killed in the middle of a cash-book save: the table holds none
// of the save's rows, never a part of them; let run, the save is whole.
#include "CassaDb.h"
#include "support/PeerProcess.h"
#include "support/ScritturaInCorso.h"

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
};

TEST_F(CassaUccisa, KilledHalfWayNothingIsStoredAndLetRunEverythingIs)
{
    movimento("E", "2026-12-01 00:00:00", "gia registrata", 10);
    ctx.Conn.close();
    const bool server = db.conn().isServer();
    const qint64 pagina = server ? 0 : db.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
    const QString journal = db.path() + QStringLiteral("-journal");
    const int sessioni = server ? ScritturaInCorso::Sessioni(db) : 0;
    for (int oltre : {16, 256}) {
        SCOPED_TRACE(oltre);
        // How far the save has gone: on the file the pages it has while its
        // journal is there (new rows fill new pages, which reach the file
        // once the cache spills while the transaction is still open); on a
        // server the ids its rows have taken. Measured again each time: a
        // server never gives the ids of a rollback back.
        auto passo = [&] {
            if (server)
                return ScritturaInCorso::Contatore(db, QStringLiteral("CASSA"), QStringLiteral("CA_ID"));
            return QFileInfo::exists(journal) ? QFileInfo(db.path()).size() / pagina : 0;
        };
        const qint64 soglia = (server ? passo() : QFileInfo(db.path()).size() / pagina) + oltre;
        PeerProcess altro;
        avvia(altro);
        ASSERT_TRUE(altro.congelaQuando([&] { return passo() > soglia; }))
            << "the save ended before it went past " << soglia;
        altro.uccidi();
        // The next reader rolls the half-written save back; on a server the
        // session of the dead program ends and its transaction with it.
        if (server) {
            ASSERT_TRUE(ScritturaInCorso::AttendiSessioni(db, sessioni));
        }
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
