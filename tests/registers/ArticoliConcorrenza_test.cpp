// Two workstations saving a new article with the same code at the same
// moment: both look at the code before either has written it, and only the
// table lock puts them in a row. The second must be refused, not write over
// the first.
#include "registers/ArticoliLogica.h"

#include "ArticoliFixture.h"
#include "data/modLocks.h"
#include "support/PeerProcess.h"

#include <QElapsedTimer>
#include <memory>

namespace {

// Reads the peer's output until it holds `riga`; false when the peer ended
// or the time ran out first.
bool attendi(PeerProcess &peer, QByteArray &uscita, const QByteArray &riga, int maxMs = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!uscita.contains(riga)) {
        if (t.elapsed() > maxMs)
            return false;
        if (!peer.process().waitForReadyRead(100) && peer.process().state() == QProcess::NotRunning) {
            uscita += peer.process().readAllStandardOutput();
            return uscita.contains(riga);
        }
        uscita += peer.process().readAllStandardOutput();
    }
    return true;
}

int esito(const QByteArray &uscita)
{
    const int at = uscita.indexOf("RESULT ");
    return at < 0 ? -1 : uscita.mid(at + 7).trimmed().toInt();
}

} // namespace

TEST_F(ArticoliTest, TwoWorkstationsSavingTheSameNewCodeWriteItOnce)
{
    // This program holds the lock until both others have checked the code.
    ASSERT_TRUE(LockTables(ctx, ctx.Conn, QStringLiteral("ARTICOLI")));
    std::unique_ptr<PeerProcess> peer[2];
    QByteArray uscita[2];
    for (int i = 0; i < 2; ++i) {
        peer[i] = std::make_unique<PeerProcess>();
        ASSERT_TRUE(peer[i]->start(QStringLiteral(QUINDARO_ARTPEER),
                                   {QStringLiteral("--db"), ShopDb::perPeer(db.path()), QStringLiteral("--code"), QStringLiteral("NUOVO1"),
                                    QStringLiteral("--description"), QStringLiteral("cassa %1").arg(i + 1)}));
    }
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(attendi(*peer[i], uscita[i], "CHECKED")) << i << ": " << uscita[i].toStdString();
    EXPECT_EQ(db.count(QStringLiteral("ARTICOLI")), 0);

    RilasciaLocks(ctx, ctx.Conn);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(attendi(*peer[i], uscita[i], "RESULT")) << i << ": " << uscita[i].toStdString();
        ASSERT_TRUE(peer[i]->process().waitForFinished(10000));
    }
    const int esiti[2] = {esito(uscita[0]), esito(uscita[1])};
    const int salvato = int(EsitoArticolo::Salvato), usato = int(EsitoArticolo::CodiceUsato);
    EXPECT_TRUE((esiti[0] == salvato && esiti[1] == usato) || (esiti[0] == usato && esiti[1] == salvato))
        << esiti[0] << " " << esiti[1];
    EXPECT_EQ(db.count(QStringLiteral("ARTICOLI"), QStringLiteral("AR_CODICE='NUOVO1'")), 1);
    const QString vincitore = esiti[0] == salvato ? QStringLiteral("cassa 1") : QStringLiteral("cassa 2");
    EXPECT_EQ(campo(QStringLiteral("NUOVO1"), "AR_DESCRIZIONE").toString(), vincitore);
    EXPECT_EQ(db.count(QStringLiteral("LOCKS"), QStringLiteral("LK_TABLE='ARTICOLI'")), 0);
}
