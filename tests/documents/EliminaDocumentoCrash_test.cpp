// A program killed in the middle of a delete: the shop database holds the
// document whole, or the delete whole, never a part of it.
#include "documents/CompilaFatturaElettronica.h"
#include "documents/EliminaDocumento.h"

#include "EliminazioneFixture.h"
#include "data/modLocks.h"
#include "support/PeerProcess.h"
#include "support/ScritturaInCorso.h"

#include <optional>

namespace {

constexpr int kRighe = 2000;
constexpr double kGiacenzaIniziale = 100;

} // namespace

class EliminazioneUccisa : public EliminazioneTest
{
protected:
    // An invoice of kRighe rows, one article each, its sale taken from the
    // stock: large enough for the delete to be caught half way.
    void preparaGrande()
    {
        db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
                               "INSERT INTO ARTICOLI (AR_CODICE, AR_DESCRIZIONE, AR_IVA) "
                               "SELECT 'ART' || i, 'articolo ' || i, '22' FROM n")
                    .arg(kRighe));
        idFattura = testata(QStringLiteral("F"), 1, QString::fromLatin1(kNomeFile));
        db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
                               "INSERT INTO RIGDOC (RD_TD_ID, RD_NUMRIG, RD_CODART, RD_DESART, RD_CODIVA, RD_QUAART, "
                               "RD_PREZZO, RD_SCONTO, RD_TOTALE) "
                               "SELECT ?, i, 'ART' || i, 'articolo ' || i, '22', i % 7 + 1, 2, 0, 2 * (i % 7 + 1) FROM n")
                    .arg(kRighe),
                {idFattura});
        db.exec(QStringLiteral("INSERT INTO MAGAZZINO (MG_TIPOMAG, MG_CODICE, MG_QUANTI, MG_PR_MED_CAR, MG_PR_ULT_CAR) "
                               "SELECT 1, RD_CODART, ? - RD_QUAART, 0, 0 FROM RIGDOC WHERE RD_TD_ID=?"),
                {kGiacenzaIniziale, idFattura});
        rata(idFattura, 100);
        rata(idFattura, 200);
        creaFile(cartellaFE() + QStringLiteral("/") + QString::fromLatin1(kNomeFile) + QStringLiteral(".xml"));
        quantitaVendute = db.scalar(QStringLiteral("SELECT SUM(RD_QUAART) FROM RIGDOC")).toDouble();
    }

    double totaleGiacenze() { return db.scalar(QStringLiteral("SELECT SUM(MG_QUANTI) FROM MAGAZZINO")).toDouble(); }

    bool intatto()
    {
        return testate(idFattura) == 1 && righe(idFattura) == kRighe && rate(idFattura) == 2
            && totaleGiacenze() == kRighe * kGiacenzaIniziale - quantitaVendute && fileFattura();
    }
    bool eliminato()
    {
        return testate(idFattura) == 0 && righe(idFattura) == 0 && rate(idFattura) == 0
            && totaleGiacenze() == kRighe * kGiacenzaIniziale
            && db.count(QStringLiteral("MAGAZZINO"), QStringLiteral("MG_QUANTI<>?"), {kGiacenzaIniziale}) == 0;
    }

    void avvia(PeerProcess &altro)
    {
        ASSERT_TRUE(altro.start(QStringLiteral(QUINDARO_DELPEER),
                                {QStringLiteral("--db"), ShopDb::perPeer(db.path()), QStringLiteral("--data"),
                                 ctx.PercorsoDati, QStringLiteral("--id"), QString::number(idFattura)}));
    }


    double quantitaVendute = 0;
};

TEST_F(EliminazioneUccisa, KilledHalfWayTheDocumentIsWholeAndOnceLetRunItIsWhollyGone)
{
    preparaGrande();
    ASSERT_TRUE(intatto());
    const bool server = db.conn().isServer();
    // Caught twice on its way: its journal past 6 and 24 pages on the file;
    // on a server waiting to give back the stock of the 500th and of the
    // 1500th article, which the test holds.
    for (const auto &[pagine, articolo] : {std::pair{6, "ART500"}, std::pair{24, "ART1500"}}) {
        SCOPED_TRACE(pagine);
        std::optional<RigaTrattenuta> trattenuta;
        if (server)
            trattenuta.emplace(db.path(), QStringLiteral("MAGAZZINO"), QStringLiteral("MG_CODICE=?"),
                               QVariantList{QLatin1String(articolo)});
        PeerProcess altro;
        avvia(altro);
        ASSERT_TRUE(altro.congelaQuando([&, pagine = pagine] {
            return server ? trattenuta->attesa() : ScritturaInCorso::GiornaleOltre(db, pagine);
        })) << "the delete ended before it got that far";
        altro.uccidi();
        if (trattenuta)
            trattenuta->rilascia();
        // The next start clears the dead program's lock and puts back the
        // invoice file a delete stopped before its commit had set aside; the
        // file's first reader rolls the half-written delete back, the
        // server never shows it.
        ASSERT_TRUE(RilasciaTuttiLocks(ctx, ctx.Conn));
        RiordinaFattureAllAvvio(ctx);
        const bool prima = intatto();
        EXPECT_TRUE(prima || eliminato());
        ASSERT_TRUE(prima) << "the kill came too late to test anything";
    }

    PeerProcess altro;
    avvia(altro);
    ASSERT_TRUE(altro.process().waitForFinished(60000));
    EXPECT_TRUE(altro.process().readAllStandardOutput().contains(
        QByteArray("RESULT ") + QByteArray::number(int(StatoEliminazione::Eliminato))));
    EXPECT_TRUE(eliminato());
    EXPECT_FALSE(fileFattura());
    EXPECT_EQ(locks(), 0);
}
