// The ELA 1.6 driver on a fake printer: its frames byte for byte, the
// receipt and its department journal, the statuses the printer answers and
// what the line does between frames, and the faults of the old driver (a
// text that breaks the frame, a department out of range, a subtotal over
// nothing, a wait held open by XOFF).
#include "BancoEla.h"
#include "fiscal/drivers/olivetti/OLIVETTIELA16.h"
#include "platform/UserSettings.h"

namespace {

QString giornale(const QString &chiave)
{
    return GetSetting(QStringLiteral("QUINDARO"), QStringLiteral("OLIVETTIELA16"), chiave, QStringLiteral("<assente>"));
}

class Ela16Test : public BancoEla
{
protected:
    OLIVETTIELA16 &driver() { return *dynamic_cast<OLIVETTIELA16 *>(reg.driver()); }
};

} // namespace

TEST_F(Ela16Test, ConnectionTestAndAReceiptThroughTheFacade)
{
    SaveSetting(QStringLiteral("QUINDARO"), QStringLiteral("OLIVETTIELA16"), QStringLiteral("IvaAli0"), QStringLiteral("22"));
    SaveSetting(QStringLiteral("QUINDARO"), QStringLiteral("OLIVETTIELA16"), QStringLiteral("IvaAli1"), QStringLiteral("4.5"));
    SaveSetting(QStringLiteral("QUINDARO"), QStringLiteral("OLIVETTIELA16"), QStringLiteral("IvaCount0"), QStringLiteral("100"));
    avvia(9, {QStringLiteral("OPENDRAWER=1"), QStringLiteral("FOOTERROW=1"), QStringLiteral("CUTTERON=1")});
    ASSERT_NE(dynamic_cast<OLIVETTIELA16 *>(reg.driver()), nullptr);
    EXPECT_EQ(porta.RThreshold(), 1);
    EXPECT_EQ(reg.Stato().MaxTextLen, 50);
    EXPECT_EQ(ultimoFrame(), QByteArray::fromHex("0224313330303030453803"));
    comandi();

    EXPECT_EQ(reg.InviaAperturaScontrino(7, QStringLiteral("LOTTERIA")), 0);
    EXPECT_EQ(reg.InviaRiga(2, euro(625), 1, QStringLiteral("Caffè in grani da un chilo"), Currency(), 10), 0);
    EXPECT_EQ(reg.InviaRiga(1.5F, euro(200), 2, QString(), euro(50), 0), 0);
    EXPECT_EQ(reg.InviaSubtotale(Currency(), -5), 0);
    EXPECT_EQ(reg.InviaTotale(euro(1000), QStringLiteral("C"), 0), 0);
    EXPECT_EQ(reg.InviaTotale(euro(200), QStringLiteral("CM"), 4), 0);
    EXPECT_EQ(reg.InviaChiusuraScontrino(7), 0);
    EXPECT_EQ(comandi(), QStringList({"1322",
                                      "1325|12,50|Caffè in grani |22,00|2x6,25|0", "1327|1,25|10%",
                                      "1325|3,00||4,50|1,5x2|0", "1327|0,50",
                                      "1332", "1328|0,69|-5%",
                                      "1329|10,00|CONTANTE", "1329|2,00|BANCOMAT",
                                      "1329", "1323", "112||0|1|3", "115", "912|1|1"}));
    EXPECT_TRUE(errori.empty());
    orologio.wait(10, true);
    // Every answer was acknowledged once (the paper cut's too, though not awaited).
    EXPECT_EQ(fake.ackRicevuti, int(fake.comandi.size()));
    // 100 + 12.50 - 1.25 + its share of the surcharge; 2.50 + its share.
    EXPECT_EQ(giornale(QStringLiteral("IvaCount0")), QStringLiteral("111.81"));
    EXPECT_EQ(giornale(QStringLiteral("IvaCount1")), QStringLiteral("2.63"));
    EXPECT_EQ(giornale(QStringLiteral("IvaCount7")), QStringLiteral("0"));

    // The fiscal closing resets the journal; the report prints it as text lines.
    EXPECT_EQ(reg.InviaGiornaleIVA(), 0);
    const QStringList righe = comandi();
    ASSERT_EQ(righe.size(), 5 + 8 * 3 + 1 + 9);
    EXPECT_EQ(righe.at(0), "112| Giornale Reparti|0|1|3");
    EXPECT_EQ(righe.at(5), "112|Reparto 1|0|1|3");
    EXPECT_EQ(righe.at(6), "112|22,00%     111,81|0|1|3");
    EXPECT_EQ(righe.at(9), "112| 4,50%       2,63|0|1|3");
    EXPECT_EQ(righe.at(29), "112| ---------------- |0|1|3");
    EXPECT_EQ(reg.InviaChiusuraFiscale(), 0);
    EXPECT_EQ(comandi(), QStringList({"1333", "1334"}));
    EXPECT_EQ(giornale(QStringLiteral("IvaCount0")), QStringLiteral("0"));
}

TEST_F(Ela16Test, FramesKeepTheirPositionsAndReturnsAndPaymentsTheirTexts)
{
    avvia(9, {QStringLiteral("MODORESO=1"), QStringLiteral("OPENEXTENDED=1")});
    comandi();
    EXPECT_EQ(reg.InviaTesto(QString()), 0);
    // An empty text is the bare length character; the fields after it stay.
    EXPECT_EQ(ultimoFrame(), QByteArray::fromHex("02233131322021302131213330314345") + QByteArray("\x03"));
    EXPECT_EQ(reg.InviaAperturaScontrino(1, QString()), 0);
    EXPECT_EQ(reg.InviaRiga(-2, euro(150), 3, QStringLiteral("Reso"), Currency(), 0), 0);
    EXPECT_EQ(reg.InviaRiga(0.5F, euro(1000), 3, QStringLiteral("Mezzo"), euro(-150), 0), 0);
    EXPECT_EQ(reg.InviaRiga(1, euro(1000), 3, QStringLiteral("Tutto"), Currency(), 100), 0);
    EXPECT_EQ(reg.InviaRiga(1, euro(1000), 3, QStringLiteral("Meno cento"), euro(100), -100), 0);
    for (const char *tipo : {"A", "R", "N", "X"})
        EXPECT_EQ(reg.InviaTotale(Currency(), QString::fromLatin1(tipo), 3), 0);
    // The zero amount paid the rest: nothing is left to settle at the close.
    EXPECT_EQ(reg.InviaChiusuraScontrino(1), 0);
    EXPECT_EQ(comandi(), QStringList({"112||0|1|3", "1322|1|2",
                                      "1326|3,00|Reso|0,00|-2x1,5|0",
                                      "1325|5,00|Mezzo|0,00|0,5x10|0", "1328|1,5",
                                      "1325|10,00|Tutto|0,00|1x10|0", "1327|10,00|100%",
                                      "1325|10,00|Meno cento|0,00|1x10|0", "1327|1,00",
                                      "1329|0,00|ASSEGNO", "1329|0,00|CARTA DI CREDITO", "1329|0,00|CREDITO",
                                      "1329|0,00|CARTA DI CREDITO", "1323"}));
    EXPECT_EQ(reg.InviaAperturaCassetto(), 0);
    EXPECT_TRUE(comandi().isEmpty()) << "OPENDRAWER is off";
}

TEST_F(Ela16Test, EveryStatusIsReportedAsTheTableSays)
{
    avvia(9);
    struct Caso { const char *stato; long errore; const char *testo; };
    const Caso casi[] = {{"0", 0, ""}, {"10", 0, ""}, {"12", 0, ""}, {"1", 1001, "Periferica sconnessa"},
                         {"4", 1004, "Carta incastrata nella stampante"}, {"6", 1006, "Coperchio aperto"},
                         {"7", 1007, "Carta terminata o problema carta"}, {"17", 1017, "Carta terminata o problema carta"},
                         {"8", 1008, "Anomalia generica"}, {"9", 1009, "Errore registratore di cassa"},
                         {"999", 1999, "Verificare posizione chiave!"}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.stato);
        errori.clear();
        fake.accoda(MossaEla::Risposta({c.stato, "X"}));
        // A device status is told to the user; the member itself is done.
        EXPECT_EQ(reg.InviaRapportoTotali(), 0);
        if (c.errore == 0) {
            EXPECT_TRUE(errori.empty());
        } else {
            ASSERT_EQ(errori.size(), 1U);
            EXPECT_EQ(errori[0].first, c.errore);
            EXPECT_EQ(errori[0].second, QStringLiteral("Ricevuto da ECR:\r\n") + QString::fromUtf8(c.testo));
        }
    }
}

TEST_F(Ela16Test, WhatTheLineCarriesBetweenFrames)
{
    avvia(9);
    const QByteArray risposta = FakeEla::FrameRisposta("1333", {"0"});
    const QByteArray altra = FakeEla::FrameRisposta("1300", {"7"});
    // Garbage, flow control, a stray answer to another command, the answer
    // cut in three pieces, and the same answer again.
    fake.accoda(MossaEla::Grezzo({QByteArray("zz\x13\x11\x06"), altra, risposta.left(3), risposta.mid(3, 4),
                                  risposta.mid(7), risposta}));
    orologio.wait(10, true);
    const int ack = fake.ackRicevuti;
    EXPECT_EQ(reg.InviaRapportoTotali(), 0);
    for (int i = 0; i < 10; ++i)
        orologio.wait(10, true);
    EXPECT_TRUE(errori.empty()) << "the stray answer and the repeat are not taken for an answer";
    EXPECT_EQ(fake.ackRicevuti - ack, 3) << "every whole frame is acknowledged, matching or not";

    // An answer cut short after its code is read without reading past it.
    fake.accoda(MossaEla::Grezzo({QByteArray("\x02$1333\x03")}));
    EXPECT_EQ(reg.InviaRapportoTotali(), 0);
    EXPECT_TRUE(errori.empty());

    // The repeat did not set the flag of the next command: it times out.
    fake.accoda(MossaEla::Silenzio());
    const QDateTime prima = orologio.now();
    EXPECT_EQ(reg.InviaRapportoTotali(), StatoEcr::TimeOut);
    EXPECT_GE(prima.secsTo(orologio.now()), 10);
    ASSERT_FALSE(errori.empty());
    EXPECT_EQ(errori.back(), std::make_pair(60L, QStringLiteral("Timeout attendendo risposta")));
}

// Pieces the fake writes one per turn of the driver's wait (a hundredth of
// a second each): an XOFF every `passo` turns, `volte` times.
std::vector<QByteArray> xoffOgni(int passo, int volte)
{
    std::vector<QByteArray> pezzi;
    for (int i = 0; i < volte; ++i) {
        pezzi.insert(pezzi.end(), size_t(passo - 1), QByteArray());
        pezzi.push_back(QByteArray(1, '\x13'));
    }
    return pezzi;
}

TEST_F(Ela16Test, XoffRestartsTheWaitButCannotHoldItForEver)
{
    avvia(9);
    // Eight seconds into the wait an XOFF gives it ten more.
    fake.accoda(MossaEla::Grezzo(xoffOgni(800, 1)));
    QDateTime da = orologio.now();
    EXPECT_EQ(reg.InviaRapportoTotali(), StatoEcr::TimeOut);
    EXPECT_GE(da.secsTo(orologio.now()), 18);
    EXPECT_LE(da.secsTo(orologio.now()), 20);
    // A printer that sends an XOFF every second for ever: the wait ends all the same.
    fake.accoda(MossaEla::Grezzo(xoffOgni(100, 100)));
    da = orologio.now();
    EXPECT_EQ(reg.InviaRapportoTotali(), StatoEcr::TimeOut);
    EXPECT_LE(da.secsTo(orologio.now()), 20);
}

TEST_F(Ela16Test, FaultsOfTheOldDriver)
{
    avvia(9);
    comandi();
    EXPECT_EQ(reg.InviaAperturaScontrino(1, QString()), 0);
    // A department outside the eight is refused before anything is sent or counted.
    for (int reparto : {0, 9, -1}) {
        SCOPED_TRACE(reparto);
        EXPECT_EQ(reg.InviaRiga(1, euro(100), reparto, QStringLiteral("X"), Currency(), 0), StatoEcr::FuoriIntervallo);
    }
    EXPECT_EQ(driver().TotaleScontrino, Currency());
    // A subtotal discount over nothing sold shares nothing out.
    EXPECT_EQ(reg.InviaSubtotale(euro(100), 0), 0);
    for (const Currency &t : driver().TotaliReparto)
        EXPECT_EQ(t, Currency());
    // Frame delimiters in a description or a text never reach the line.
    EXPECT_EQ(reg.InviaRiga(1, euro(100), 1, QStringLiteral("A\x02" "B\x03" "C\x06"), Currency(), 0), 0);
    EXPECT_EQ(reg.InviaTesto(QStringLiteral("riga\x03\x02 due")), 0);
    // A tax code keeps its letters and digits only.
    EXPECT_EQ(reg.InviaCodiceFiscale(QStringLiteral("RSSMRA80A01\x03H501U")), 0);
    EXPECT_EQ(comandi(), QStringList({"1322", "1332", "1327|1,00", "1325|1,00|ABC|0,00|1x1|0", "112|riga due|0|1|3",
                                      "112|C.F. Cliente|0|1|3", "112|RSSMRA80A01H501U", "112| |0|1|3"}));
    EXPECT_EQ(fake.frameErrati, 0);
}

TEST_F(Ela16Test, ALostAnswerIsNeverSentAgain)
{
    avvia(9, {QStringLiteral("OPENDRAWER=1")});
    EXPECT_EQ(reg.InviaAperturaScontrino(1, QString()), 0);
    EXPECT_EQ(reg.InviaRiga(1, euro(500), 1, QStringLiteral("X"), Currency(), 0), 0);
    comandi();
    fake.accoda(MossaEla::Silenzio());
    EXPECT_EQ(reg.InviaChiusuraScontrino(1), StatoEcr::TimeOut);
    EXPECT_EQ(comandi(), QStringList({"1329"})) << "no close after a lost answer, nothing sent twice";
    // The closing whose second step is lost leaves the journal as it was.
    SaveSetting(QStringLiteral("QUINDARO"), QStringLiteral("OLIVETTIELA16"), QStringLiteral("IvaCount2"), QStringLiteral("7.5"));
    fake.accoda(MossaEla::Risposta({"0"}));
    fake.accoda(MossaEla::Silenzio());
    EXPECT_EQ(reg.InviaChiusuraFiscale(), StatoEcr::TimeOut);
    EXPECT_EQ(comandi(), QStringList({"1333", "1334"}));
    EXPECT_EQ(giornale(QStringLiteral("IvaCount2")), QStringLiteral("7.5"));
    // A silent printer: the drawer still answers 0.
    fake.accoda(MossaEla::Silenzio());
    EXPECT_EQ(reg.InviaAperturaCassetto(), 0);
}

TEST_F(Ela16Test, MembersThatSendNothing)
{
    avvia(9);
    comandi();
    const QDateTime d(QDate(2024, 3, 3), QTime(0, 0));
    EXPECT_EQ(reg.AnnullaDocumento(d, 1, 1, Currency(), QString(), QString()), StatoEcr::NonSupportato);
    EXPECT_EQ(reg.InviaAperturaScontrinoNF(1), StatoEcr::NonSupportato);
    EXPECT_EQ(reg.StampaDGFE(0, d, d, 1, 1), StatoEcr::NonSupportato);
    EXPECT_EQ(reg.Display(QStringLiteral("a"), QStringLiteral("b"), 3), 0);
    EXPECT_EQ(reg.GetSerialNo(), QString());
    EXPECT_EQ(driver().Query(QStringLiteral("LASTSCO")), QStringLiteral("NUM: ERR NOT_SUPPORTED\r\nTOT: ERR NOT_SUPPORTED"));
    EXPECT_EQ(driver().Query(QStringLiteral("X")), QStringLiteral("X: ERR NOT_SUPPORTED"));
    EXPECT_EQ(driver().GetOrdineTotali().join(QString()), QStringLiteral("ABRNCCMCSCFSNTR123456789"));
    driver().fNoTest = true;
    EXPECT_EQ(reg.VerificaRegistratoreConnesso(), 0);
    EXPECT_TRUE(comandi().isEmpty());
}
