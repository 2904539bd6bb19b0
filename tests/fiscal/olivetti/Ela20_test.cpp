// The ELA 2.0 driver on a fake printer: its frames byte for byte, the
// receipt with its running total, the cash rest and the customer's code at
// the close, the PRT100 variant, and its own exchange (one writing, a NAK
// answered by writing again, three periods of about three seconds, three
// outcomes of the status).
#include "BancoEla.h"
#include "fiscal/drivers/olivetti/OLIVETTIELA20.h"

namespace {

class Ela20Test : public BancoEla
{
protected:
    void SetUp() override
    {
        BancoEla::SetUp();
        fake.ackPrima = true;
    }
    OLIVETTIELA20 &driver() { return *dynamic_cast<OLIVETTIELA20 *>(reg.driver()); }
};

} // namespace

TEST_F(Ela20Test, FramesByteForByte)
{
    reg.fNoTest = true;
    avvia(15);
    ASSERT_NE(dynamic_cast<OLIVETTIELA20 *>(reg.driver()), nullptr);
    EXPECT_EQ(porta.RThreshold(), 1);
    EXPECT_EQ(reg.Stato().MaxTextLen, 20);
    EXPECT_EQ(ultimoFrame(), QByteArray::fromHex("0224313330303030453803"));
    EXPECT_TRUE(driver().fNoTest);
    EXPECT_EQ(reg.VerificaRegistratoreConnesso(), 0);
    EXPECT_EQ(ultimoFrame(), QByteArray::fromHex("0224313330303030453803")) << "sent also with fNoTest";
    EXPECT_EQ(reg.InviaAperturaScontrino(1, QString()), 0);
    EXPECT_EQ(ultimoFrame(), QByteArray::fromHex("02243133323221323031334603"));
    EXPECT_EQ(reg.InviaTesto(QStringLiteral("CIAO")), 0);
    EXPECT_EQ(ultimoFrame(), QByteArray::fromHex("0223313132244349414F2130213121333032454503"));
    comandi();
    const QString lungo = QStringLiteral("Una riga di quaranta caratteri esatti!!!");
    EXPECT_EQ(reg.InviaTesto(lungo), 0);
    EXPECT_EQ(reg.InviaTesto(QString()), 0);
    EXPECT_EQ(reg.InviaTesto(QStringLiteral("a\x02" "b\x03")), 0);
    EXPECT_EQ(comandi(), QStringList({"112|" + lungo + "|0|1|3", "112||0|1|3", "112|ab|0|1|3"}));
    reg.Stato().MaxTextLen = 0;
    EXPECT_EQ(reg.InviaTesto(QStringLiteral("niente")), 0);
    EXPECT_TRUE(comandi().isEmpty());
}

TEST_F(Ela20Test, AReceiptThroughTheFacade)
{
    avvia(15);
    comandi();
    EXPECT_EQ(reg.InviaAperturaScontrino(1, QString()), 0);
    EXPECT_EQ(reg.InviaCodiceFiscale(QStringLiteral("01234567890")), 0);
    EXPECT_EQ(reg.InviaRiga(-2, euro(150), 3, QStringLiteral("Reso"), Currency(), 0), 0);
    EXPECT_EQ(driver().TotaleScontrino, euro(-300));
    EXPECT_EQ(reg.InviaRiga(0, euro(150), 3, QStringLiteral("Zero"), Currency(), 0), 0);
    EXPECT_EQ(reg.InviaRiga(1, euro(1000), 1, QStringLiteral("Maggiorato"), Currency(), -150), 0);
    EXPECT_EQ(reg.InviaRiga(2, euro(500), 1, QStringLiteral("Scontato"), euro(100), 0), 0);
    EXPECT_EQ(reg.InviaSubtotale(Currency(), -5), 0);
    EXPECT_EQ(reg.InviaSubtotale(Currency(), 5), 0);
    EXPECT_EQ(reg.InviaSubtotale(euro(-50), -150), 0);
    EXPECT_EQ(reg.InviaTotale(euro(1000), QStringLiteral("N"), 0), 0);
    EXPECT_EQ(reg.InviaTotale(euro(500), QStringLiteral("CM"), 5), 0);
    EXPECT_EQ(reg.InviaTotale(euro(100), QStringLiteral("B"), 0), 0);
    EXPECT_EQ(reg.InviaChiusuraScontrino(1), 0);
    EXPECT_EQ(comandi(), QStringList({
        "1322|2",
        "1342|3.00|Reso||3|-2 x 1,50|0",
        "1341|0.00|Zero||3|1 x 1,50|0",
        "1341|10.00|Maggiorato||1|1 x 10,00|0", "1328|15.00| 150%",
        "1341|10.00|Scontato||1|2 x 5,00|0", "1327|1.00|",
        "1332", "1328|1.55| 5%",
        "1332", "1327|1.63|5%",
        "1332", "1328|0.50|",
        "1330|10.00|CREDITO", "1330|5.00|CREDITO", "1329|1.00|BANCOMAT",
        // 15.42 left: paid in cash by the close, as a zero amount.
        "1329|0.00|CONTANTE",
        "112|****************|0|1|3", "112|Part. IVA|0|1|3", "112|01234567890|0|1|3", "112|****************|0|1|3",
        "1323"}));
    EXPECT_EQ(driver().TotaleScontrino, Currency());

    // A zero payment hands the rest out; the code stays for a second close.
    EXPECT_EQ(reg.InviaRiga(1, euro(1250), 1, QStringLiteral("X"), Currency(), 0), 0);
    EXPECT_EQ(reg.InviaTotale(Currency(), QStringLiteral("C"), 0), 0);
    EXPECT_EQ(driver().TotaleScontrino, Currency());
    EXPECT_EQ(reg.InviaCodiceFiscale(QStringLiteral("RSSMRA80A01H501U")), 0);
    EXPECT_EQ(reg.InviaChiusuraScontrino(2), 0);
    EXPECT_EQ(comandi(), QStringList({"1341|12.50|X||1|1 x 12,50|0", "1329|12.50|CONTANTE", "112|****************|0|1|3",
                                      "112|Codice fiscale|0|1|3", "112|RSSMRA80A01H501U|0|1|3",
                                      "112|****************|0|1|3", "1323"}));
}

TEST_F(Ela20Test, ThePrt100VariantAndTheDrawer)
{
    avvia(15, {QStringLiteral("MODELLO= prt100 "), QStringLiteral("FORCE_DRAWER=1")});
    comandi();
    EXPECT_EQ(reg.InviaAperturaScontrino(1, QString()), 0);
    EXPECT_EQ(reg.InviaChiusuraScontrino(1), 0);
    EXPECT_EQ(comandi(), QStringList({"1322|2", "912|1", "1302|10|1", "1323", "312|1|Totale 12.50",
                                      "312|2|            ", "212|1|Totale 12.50", "212|2|            "}));
    // A failed total read leaves the receipt open and is the answer.
    fake.accoda(MossaEla::Risposta({"0"}));
    fake.accoda(MossaEla::Risposta({"3"}));
    EXPECT_EQ(reg.InviaChiusuraScontrino(1), StatoEcr::Fallito);
    EXPECT_EQ(comandi(), QStringList({"912|1", "1302|10|1"}));
    EXPECT_EQ(reg.InviaAperturaCassetto(), 0);
    EXPECT_EQ(comandi(), QStringList({"912|1"}));
}

TEST_F(Ela20Test, ItsOwnExchange)
{
    avvia(15);
    comandi();
    // Status: three outcomes, no box, f_silent changes nothing.
    struct Caso { QByteArray stato; bool silent; long esito; };
    const Caso casi[] = {{"0", false, 0}, {"", false, 0}, {"999", false, 2}, {"7", false, 1}, {"7", true, 1},
                         {"12", false, 1}};
    MsgBoxRecorder::instance().clear();
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.stato.toStdString());
        driver().f_silent = c.silent;
        fake.accoda(MossaEla::Risposta({c.stato}));
        EXPECT_EQ(reg.InviaRapportoTotali(), c.esito);
    }
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
    EXPECT_TRUE(errori.empty());
    comandi();

    // A NAK has the frame written again at once; with no answer after it the
    // exchange ends six to nine seconds after the first writing.
    fake.accoda(MossaEla::Nak());
    fake.accoda(MossaEla::Silenzio());
    QDateTime da = orologio.now();
    EXPECT_EQ(reg.InviaRapportoTotali(), StatoEcr::TimeOut);
    EXPECT_GE(da.secsTo(orologio.now()), 6);
    EXPECT_LE(da.secsTo(orologio.now()), 9);
    EXPECT_EQ(comandi().size(), 2);
    // A printer that only NAKs gets the frame a bounded number of times.
    fake.risposta = [](const ComandoEla &) { return MossaEla::Nak(); };
    EXPECT_EQ(reg.InviaRapportoTotali(), StatoEcr::TimeOut);
    EXPECT_EQ(comandi().size(), 4);
    fake.risposta = nullptr;
    // An XOFF two seconds into the first period starts it again.
    std::vector<QByteArray> pezzi(199, QByteArray());
    pezzi.push_back("\x13");
    fake.accoda(MossaEla::Grezzo(pezzi));
    da = orologio.now();
    EXPECT_EQ(reg.InviaRapportoTotali(), StatoEcr::TimeOut);
    EXPECT_GE(da.secsTo(orologio.now()), 8);
    // A stray first character: 10 at once, without an ACK; another echo: 10.
    const int ack = fake.ackRicevuti;
    fake.accoda(MossaEla::Grezzo({QByteArray("?") + FakeEla::FrameRisposta("1333", {"0"})}));
    da = orologio.now();
    EXPECT_EQ(reg.InviaRapportoTotali(), StatoEcr::RispostaErrata);
    EXPECT_LT(da.secsTo(orologio.now()), 2);
    orologio.wait(10, true);
    EXPECT_EQ(fake.ackRicevuti, ack);
    fake.accoda(MossaEla::Eco("1334", {"0"}));
    EXPECT_EQ(reg.InviaRapportoTotali(), StatoEcr::RispostaErrata);
    // An answer too short to read.
    fake.accoda(MossaEla::Grezzo({QByteArray("\x06\x02\x03")}));
    EXPECT_EQ(reg.InviaRapportoTotali(), StatoEcr::Fallito);
    // A printer that sends an XOFF every second for ever: the wait ends all the same.
    std::vector<QByteArray> flood;
    for (int i = 0; i < 100; ++i) {
        flood.insert(flood.end(), 99, QByteArray());
        flood.push_back("\x13");
    }
    fake.accoda(MossaEla::Grezzo(flood));
    da = orologio.now();
    EXPECT_EQ(reg.InviaRapportoTotali(), StatoEcr::TimeOut);
    EXPECT_LE(da.secsTo(orologio.now()), 20);
}

TEST_F(Ela20Test, ReportsDisplaysAndMembersThatSendNothing)
{
    avvia(15);
    comandi();
    fake.accoda(MossaEla::Risposta({"3"}));
    EXPECT_EQ(reg.InviaChiusuraFiscale(), StatoEcr::Fallito);
    EXPECT_EQ(reg.InviaChiusuraFiscale(), 0);
    EXPECT_EQ(reg.InviaGiornaleIVA(), 0);
    fake.accoda(MossaEla::Risposta({"3"}));
    EXPECT_EQ(reg.Display(QStringLiteral("uno"), QStringLiteral("due"), 2), 0);
    EXPECT_EQ(reg.Display(QStringLiteral("uno"), QStringLiteral("due"), 4), 0);
    EXPECT_EQ(reg.GetSerialNo(), QStringLiteral("99MEY012345"));
    EXPECT_EQ(comandi(), QStringList({"1333", "1333", "1334", "1343", "1344", "212|1|uno", "1302|1"}));
    const QDateTime d(QDate(2024, 3, 3), QTime(0, 0));
    EXPECT_EQ(reg.InviaAperturaPraticaReso(d, 1, 1, QString(), QString()), StatoEcr::NonSupportato);
    EXPECT_EQ(reg.AnnullaDocumento(d, 1, 1, Currency(), QString(), QString()), StatoEcr::NonSupportato);
    EXPECT_EQ(reg.InviaConferma(), 0);
    EXPECT_EQ(reg.StampaDGFE(3, d, d, 1, 1), StatoEcr::NonSupportato);
    EXPECT_TRUE(comandi().isEmpty());
}
