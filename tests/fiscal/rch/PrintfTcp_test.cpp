// The RCH PRINTF network driver (model 41) against the fake printer behind a
// loopback server: the connection of each exchange, the double ACK, the RT
// mode learnt from the printer and the members that differ on this model.
#include "RchProva.h"
#include "fiscal/drivers/rch/RCH_PRINTF_ETH.h"

namespace {

// Each test starts the network driver itself through Avvia, because one of them passes an extra
// setting. By default every exchange opens its own connection, and the fake counts connections and
// ACKs apart from the commands it records. ackArrivati gives the last ACKs time to cross before
// they are counted. The driver's view of the RT mode is in stato() and the printer's own is in rt,
// so a test that wants RT off changes both.
class PrintfTcp : public RchProva
{
protected:
    // Unchecked cast: it holds only after Avvia has been called with the network model, which puts
    // a FakePrintfTcp in stampante.
    FakePrintfTcp &tcp() { return static_cast<FakePrintfTcp &>(*stampante); }
    RCH_PRINTF_ETH &rch() { return dynamic_cast<RCH_PRINTF_ETH &>(drv()); }
    void ackArrivati() { orologio.wait(10); }
};

} // namespace

TEST_F(PrintfTcp, CreationLearnsTheRtModeAndEveryExchangeConnectsAnew)
{
    Avvia(RCH_PRINTF_ETH::kModello);
    EXPECT_EQ(iniziali, QStringList({"<</?i/*3", "=K", "<</?m"}));
    EXPECT_TRUE(stato().ModoRT);
    EXPECT_EQ(stato().MaxTextLen, 40);
    EXPECT_EQ(rch().InviaConferma(), 0);
    ackArrivati();
    // Three commands at creation and one confirmation, each on its own connection, make 4
    // connections and, at two ACKs an answer, 8 ACKs.
    EXPECT_EQ(tcp().connessioni, 4);
    EXPECT_EQ(tcp().ackRicevuti, 8) << "two ACKs for every answer frame";
    EXPECT_EQ(stampante->comandi.back().sequenza, 4);
}

TEST_F(PrintfTcp, AKeptConnectionIsOpenedAgainOnlyWhenLost)
{
    Avvia(RCH_PRINTF_ETH::kModello, "CRITICALCONNECTION=0\r\n");
    EXPECT_EQ(rch().InviaConferma(), 0);
    EXPECT_EQ(tcp().connessioni, 1);
    // The wait lets the driver's side see the close. The next confirmation then reconnects and the
    // one after reuses that connection, so the count goes from 1 to 2 and no command is lost or
    // repeated.
    tcp().chiudiConnessione();
    orologio.wait(10);
    EXPECT_EQ(rch().InviaConferma(), 0);
    EXPECT_EQ(rch().InviaConferma(), 0);
    EXPECT_EQ(tcp().connessioni, 2);
    EXPECT_EQ(prendi(), QStringList({"=T1", "=T1", "=T1"}));
}

TEST_F(PrintfTcp, AnUnreachablePrinterAnswersNoConnection)
{
    Avvia(RCH_PRINTF_ETH::kModello);
    int chiusa = 0;
    {
        // Made only to obtain a port number; once it is destroyed nothing listens there.
        FakePrintfTcp spenta;
        chiusa = spenta.porta();
    }
    stato().EcrPorta = chiusa;
    stato().ModoRT = false;
    EXPECT_EQ(rch().InviaConferma(), StatoEcr::NessunaRisposta);
    // Opening succeeds even though the RT mode cannot be asked: this model sends no =C1 to open,
    // and the failed question leaves ModoRT as it was.
    EXPECT_EQ(reg->InviaAperturaScontrino(1, QStringLiteral("ABC")), 0);
    EXPECT_FALSE(stato().ModoRT);
    stato().EcrPorta = tcp().porta();
    EXPECT_EQ(rch().InviaConferma(), 0);
    EXPECT_EQ(prendi(), QStringList({"=T1"}));
}

TEST_F(PrintfTcp, ExchangeEndingsOverTheNetwork)
{
    Avvia(RCH_PRINTF_ETH::kModello);
    using M = MossaPrintf;
    struct Caso { const char *nome; std::vector<MossaPrintf> mosse; long esito; int invii; };
    const Caso casi[] = {
        {"five NAKs, resent at once", {M::Nak(), M::Nak(), M::Nak(), M::Nak(), M::Nak()}, 1, 5},
        {"no reply", {M::Silenzio()}, 60, 1},
        {"two frames", {M::Risposte({"O00000001", "O00000000"})}, 0, 1},
        {"continuation never comes", {M::Risposte({"O00000001"})}, 60, 1},
        {"printer error", {M::Risposta("EG")}, 1, 1},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        for (const MossaPrintf &m : c.mosse)
            stampante->accoda(m);
        EXPECT_EQ(rch().InviaConferma(), c.esito);
        EXPECT_EQ(rch().ClearDisplay(), 0);
        QStringList attesi;
        for (int i = 0; i < c.invii; ++i)
            attesi << QStringLiteral("=T1");
        EXPECT_EQ(prendi(), attesi << QStringLiteral("=K"));
    }
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kRetry);
    stampante->accoda(MossaPrintf::Risposte({"EP", FakePrintf::kOk}));
    EXPECT_EQ(rch().InviaConferma(), 0);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_EQ(prendi(), QStringList({"=T1"}));
}

TEST_F(PrintfTcp, AReceiptWithLotteryCodeGiftAndMealTickets)
{
    Avvia(RCH_PRINTF_ETH::kModello);
    EXPECT_EQ(reg->InviaAperturaScontrino(1, QStringLiteral(" abc ")), 0);
    EXPECT_EQ(reg->InviaRiga(1, Currency::fromUnits(3), 2, QStringLiteral("Torta"), Currency(), 0), 0);
    // The accent is dropped, and this model puts OMAGGIO before the name of a gift, giving OMAGGIO
    // CAFFE.
    EXPECT_EQ(reg->InviaRiga(1, Currency::fromUnits(2), 2, QStringLiteral("Caffè"), Currency(), 0), 0);
    EXPECT_EQ(reg->InviaRigaOmaggio(), 0);
    EXPECT_EQ(reg->InviaTotale(Currency::fromUnits(2), QStringLiteral("TR"), 2), 0);
    EXPECT_EQ(drv().InviaTotale(Currency::fromUnits(1), QStringLiteral("TK"), 1), 0);
    EXPECT_EQ(reg->InviaChiusuraScontrino(1), 0);
    EXPECT_EQ(prendi(), QStringList({"=\"/?L/$1/(ABC     )", "=R2/$300/(TORTA)", "=R2/$200/&1/(OMAGGIO CAFFE)", "=S",
                                     "=T5/$200/&2", "=T5/$100/&1", "=c"}));
    EXPECT_EQ(reg->InviaChiusuraFiscale(), 0);
    EXPECT_EQ(prendi(), QStringList({"=C3", "=C10", "=C1", "<</?7"}));
}

TEST_F(PrintfTcp, APrinterNotInRtModeIsAskedAgainAtOpeningAndClosing)
{
    Avvia(RCH_PRINTF_ETH::kModello);
    stampante->rt = false;
    stato().ModoRT = false;
    EXPECT_EQ(reg->InviaAperturaScontrino(1, QStringLiteral("ABC")), 0);
    EXPECT_EQ(reg->InviaChiusuraFiscale(), 0);
    // One question comes from the opening and one from the closing. With RT off the lottery code
    // is not sent, and the closing ends at =C1 without <</?7.
    EXPECT_EQ(prendi(), QStringList({"<</?i/*3", "<</?i/*3", "=C3", "=C10", "=C1"}));
    stampante->rt = true;
    EXPECT_EQ(reg->InviaAperturaScontrino(2, QString()), 0);
    EXPECT_TRUE(stato().ModoRT);
    // Once ModoRT is up the opening no longer asks, so the two openings share a single question.
    EXPECT_EQ(reg->InviaAperturaScontrino(3, QString()), 0);
    EXPECT_EQ(prendi(), QStringList({"<</?i/*3"}));
}
