// The key-line link on the fake printer: how each kind of reply line is
// classified, replies in pieces, silence and the reply wait of each model,
// the clear after a device error (and a printer that keeps answering it with
// another one), the hold after a daily closing, answers too long to be one,
// a late answer of an earlier line, the connection test and a closed port.
#include "SwedaProva.h"
#include "fiscal/drivers/sweda/SWEDA.h"
#include "fiscal/drivers/sweda/SWEDA5000.h"
#include "fiscal/drivers/sweda/SWEDA_MASTER.h"
#include "fiscal/drivers/sweda/Sweda204.h"

namespace {

using SwedaLineaTest = SwedaProva;

struct CasoRisposta
{
    const char *nome;
    Risposta risposta;
    long atteso;
    Righe righe;
};

} // namespace

TEST_F(SwedaLineaTest, ReplyLinesAreClassified)
{
    const CasoRisposta casi[] = {
        {"EOT", Risposta::Eot(), 0, {"KRT1"}},
        {"unknown line skipped", {{QByteArray("B1\r\x04\r")}}, 0, {"KRT1"}},
        {"date error", {{QByteArray("AEDATA\r")}}, StatoSweda::ErroreData, {"KRT1"}},
        {"date error any case", {{QByteArray("Aedata\r")}}, StatoSweda::ErroreData, {"KRT1"}},
        {"refusal", {{QByteArray("A12\r")}}, StatoEcr::RispostaErrata, {"KRT1"}},
        {"device error 6", {{QByteArray("DE6\r")}}, StatoEcr::SequenzaErrata, {"KRT1", "KRCL"}},
        {"device error 3", {{QByteArray("DE3\r")}}, StatoSweda::RipetiTotale, {"KRT1", "KRCL"}},
        {"device error 2", {{QByteArray("DE2\r")}}, StatoEcr::NonPronta, {"KRT1", "KRCL"}},
        {"device error 9", {{QByteArray("DE9\r")}}, StatoEcr::Fallito, {"KRT1", "KRCL"}},
        {"device error without digit", {{QByteArray("DE\r")}}, StatoEcr::Fallito, {"KRT1", "KRCL"}},
        {"in two pieces", {{QByteArray("A"), QByteArray("EDATA\r")}}, StatoSweda::ErroreData, {"KRT1"}},
        {"CR inside a piece waits for a piece ending in CR",
         {{QByteArray("B1\rA"), QByteArray("12\r")}}, StatoEcr::RispostaErrata, {"KRT1"}},
    };
    SWEDA &d = crea<SWEDA>();
    for (const CasoRisposta &c : casi) {
        SCOPED_TRACE(c.nome);
        stampante.accoda(c.risposta);
        EXPECT_EQ(d.InviaConferma(), c.atteso);
        EXPECT_EQ(righe(), c.righe);
    }
}

TEST_F(SwedaLineaTest, TheMasterReportsDeviceErrorsAsELines)
{
    const CasoRisposta casi[] = {
        {"E6", {{QByteArray("E6\r")}}, StatoEcr::SequenzaErrata, {"KXT1", "KXCL"}},
        {"E3", {{QByteArray("E3\r")}}, StatoSweda::RipetiTotale, {"KXT1", "KXCL"}},
        {"E2", {{QByteArray("E2\r")}}, StatoEcr::NonPronta, {"KXT1", "KXCL"}},
        {"E62 is no known code", {{QByteArray("E62\r")}}, StatoEcr::Fallito, {"KXT1", "KXCL"}},
        {"DE6 is an unknown line", {{QByteArray("DE6\r")}}, 0, {"KXT1"}},
    };
    SWEDA_MASTER &d = crea<SWEDA_MASTER>();
    for (const CasoRisposta &c : casi) {
        SCOPED_TRACE(c.nome);
        stampante.accoda(c.risposta);
        EXPECT_EQ(d.InviaConferma(), c.atteso);
        EXPECT_EQ(righe(), c.righe);
    }
}

TEST_F(SwedaLineaTest, ADeviceErrorIsClearedOnceAfterItsPause)
{
    SWEDA &d = crea<SWEDA>("INTER_MSG_DELAY=50");
    // A printer that answers every line, its clear too, with a device error.
    stampante.risposta = [](const QByteArray &) { return Risposta{{QByteArray("DE6\r")}}; };
    EXPECT_EQ(d.InviaConferma(), StatoEcr::SequenzaErrata);
    EXPECT_EQ(righe(), Righe({"KRT1", "KRCL"}));
    // The clear went out after the pause of INTER_MSG_DELAY hundredths.
    stampante.risposta = nullptr;
    stampante.accoda({{QByteArray("DE2\r")}});
    const qint64 ms = durata([&] { EXPECT_EQ(d.InviaConferma(), StatoEcr::NonPronta); });
    EXPECT_GE(ms, 500);
    EXPECT_EQ(righe(), Righe({"KRT1", "KRCL"}));
}

TEST_F(SwedaLineaTest, SilenceEndsTheWaitAfterEachModelsTime)
{
    SWEDA &d = crea<SWEDA>("EOT_DELAY=5");
    stampante.accoda(Risposta::Silenzio());
    qint64 ms = durata([&] { EXPECT_EQ(d.InviaConferma(), StatoEcr::NessunaRisposta); });
    EXPECT_GE(ms, 5000);
    EXPECT_LT(ms, 7000);

    // A late answer within the wait is taken.
    stampante.accoda({{QByteArray("\x04\r")}, 4000});
    EXPECT_EQ(d.InviaConferma(), 0);

    // The 5000 waits 30 seconds whatever EOT_DELAY says.
    SWEDA5000 &c = crea<SWEDA5000>("EOT_DELAY=5");
    righe();
    stampante.accoda({{QByteArray("\x04\r")}, 29000});
    EXPECT_EQ(c.InviaRapportoTotali(), 0);
    stampante.accoda({{QByteArray("\x04\r")}, 32000});
    ms = durata([&] { EXPECT_EQ(c.InviaRapportoTotali(), StatoEcr::NessunaRisposta); });
    EXPECT_GE(ms, 30000);
    EXPECT_LT(ms, 32000);
    EXPECT_EQ(righe(), Righe({"KX0T1", "KX0T1"}));
}

TEST_F(SwedaLineaTest, AfterADailyClosingEveryWaitIsHeldWithoutYielding)
{
    SWEDA &d = crea<SWEDA>("INTER_MSG_DELAY=3");
    qint64 ms = durata([&] { EXPECT_EQ(d.InviaConferma(), 0); });
    EXPECT_LT(ms, 1000);
    EXPECT_EQ(d.InviaChiusuraFiscale(), 0);
    righe();
    orologio.atteseBloccanti = 0;
    ms = durata([&] { EXPECT_EQ(d.InviaConferma(), 0); });
    EXPECT_GE(ms, 2000);
    EXPECT_LE(ms, 3100);
    EXPECT_GT(orologio.atteseBloccanti, 0);
    EXPECT_EQ(righe(), Righe({"KRT1"}));

    // The 204 makes one pass in every wait.
    Sweda204 &s = crea<Sweda204>("INTER_MSG_DELAY=3");
    EXPECT_EQ(s.InviaChiusuraFiscale(), 0);   // its second wait runs out
    righe();
    ms = durata([&] { EXPECT_EQ(s.InviaConferma(), 0); });
    EXPECT_LT(ms, 1000);
}

TEST_F(SwedaLineaTest, AnAnswerLongerThanAnyReplyIsRefusedWithoutWaitingOnIt)
{
    SWEDA &d = crea<SWEDA>();
    const QByteArray pezzo(3000, 'x');
    stampante.accoda({{pezzo, pezzo, pezzo}});
    const qint64 ms = durata([&] { EXPECT_EQ(d.InviaConferma(), StatoEcr::RispostaErrata); });
    EXPECT_LT(ms, 1000);
}

TEST_F(SwedaLineaTest, ALateAnswerOfAnEarlierLineIsNotTakenForTheNextOne)
{
    SWEDA &d = crea<SWEDA>();
    // The drawer awaits no answer; its EOT arrives after it returned.
    stampante.accoda(Risposta::Silenzio());
    EXPECT_EQ(d.InviaAperturaCassetto(), 0);
    stampante.scriviSubito("\x04\r");
    stampante.accoda({{QByteArray("A12\r")}});
    EXPECT_EQ(d.InviaConferma(), StatoEcr::RispostaErrata);
    EXPECT_EQ(righe(), Righe({"KXAC", "KRT1"}));
}

TEST_F(SwedaLineaTest, TheConnectionTestLatchesOnlyAfterTenSeconds)
{
    SWEDA &d = crea<SWEDA>();
    EXPECT_EQ(d.VerificaRegistratoreConnesso(), 0);
    EXPECT_EQ(d.VerificaRegistratoreConnesso(), 0);
    EXPECT_EQ(righe(), Righe({"KRCL", "KRCL"}));

    d.fNoTest = true;
    orologio.advance(5000);
    EXPECT_EQ(d.VerificaRegistratoreConnesso(), 0);
    orologio.advance(6000);
    EXPECT_EQ(d.VerificaRegistratoreConnesso(), 0);
    EXPECT_EQ(d.VerificaRegistratoreConnesso(), 0);
    EXPECT_EQ(righe(), Righe({"KRCL", "KRCL"}));
    stampante.accoda(Risposta::Silenzio());
    EXPECT_EQ(d.ClearDisplay(), StatoEcr::NessunaRisposta);
    EXPECT_EQ(d.GetSerialNo(), QString());
}

TEST_F(SwedaLineaTest, AClosedPortFailsTheClearAndReachesTheCallerElsewhere)
{
    SWEDA &d = crea<SWEDA>();
    porta.setPortOpen(false);
    EXPECT_EQ(d.ClearDisplay(), StatoEcr::Fallito);
    EXPECT_EQ(d.VerificaRegistratoreConnesso(), StatoEcr::Fallito);
    EXPECT_THROW(d.InviaRiga(1, Currency::fromUnits(1), 1, QStringLiteral("x"), Currency(), 0), CommError);
    // The VAT journal opens the port it finds closed, and closes it again.
    EXPECT_EQ(d.InviaGiornaleIVA(), 0);
    EXPECT_FALSE(porta.PortOpen());
    EXPECT_EQ(righe(), Righe({"K001T1"}));
}

TEST(SwedaNumeri, CentsAndTypedNumbers)
{
    struct Caso { double importo; const char *centesimi; };
    const Caso casi[] = {{10.5, "1050"}, {0.05, "005"}, {1234.567, "123457"}, {-1.5, "-150"}, {0, "000"}, {-0.05, "-005"}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.importo);
        EXPECT_EQ(SwedaLinea::FormatCents(Currency::fromDouble(c.importo)), QByteArray(c.centesimi));
    }
    struct Singolo { float v; const char *testo; };
    const Singolo singoli[] = {{1.5f, "1.5"}, {2, "2"}, {0.25f, "0.25"}, {12.345f, "12.345"}, {1.2345f, "1.2345"},
                               {1234567, "1234567"}, {12345678, "12345678"}};
    for (const Singolo &s : singoli) {
        SCOPED_TRACE(s.testo);
        EXPECT_EQ(SwedaLinea::TestoSingolo(s.v), QByteArray(s.testo));
    }
}

TEST_F(SwedaLineaTest, AMemberStartedDuringAWaitIsRefused)
{
    SWEDA &d = crea<SWEDA>();
    long durante = -99;
    // While the driver waits for the answer, window messages run: a second
    // click starts another member.
    stampante.risposta = [&](const QByteArray &riga) {
        if (riga == "KRT1")
            durante = d.InviaAperturaCassetto();
        return Risposta::Eot();
    };
    EXPECT_EQ(d.InviaConferma(), 0);
    EXPECT_EQ(durante, StatoEcr::Occupato);
    EXPECT_EQ(righe(), Righe({"KRT1"}));
    EXPECT_EQ(d.InviaAperturaCassetto(), 0);
    EXPECT_EQ(righe(), Righe({"KXAC"}));
}
