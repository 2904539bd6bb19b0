// The byte-by-byte line against the fake printer on a pseudo-terminal: the
// busy and ready signals, a printer that never says ready again, a port that
// is gone, and a member called from inside a wait.
#include "ProvaSarema.h"

namespace {
std::unique_ptr<SaremaTasti> creaModello(ProvaSarema *, long modello, EcrState &stato, Comm &porta)
{
    std::unique_ptr<SaremaTasti> d;
    if (modello == SAREMA::kModello)
        d = std::make_unique<SAREMA>(stato);
    else
        d = std::make_unique<clsKube>(stato);
    d->SetCommObj(&porta);
    return d;
}
} // namespace

// A busy printer holds every byte after the first until it says ready, with
// either pair of signals, on both models.
TEST_F(ProvaSarema, ABusyPrinterHoldsTheLineUntilItIsReady)
{
    for (long modello : {SAREMA::kModello, clsKube::kModello}) {
        for (auto [occupata, pronta] : std::vector<std::pair<char, char>>{{0x13, 0x11}, {0x0D, 0x0B}}) {
            SCOPED_TRACE(std::to_string(modello) + " " + std::to_string(int(occupata)));
            auto d = creaModello(this, modello, stato, porta);
            fake.righe.clear();
            fake.segnaleOccupata = occupata;
            fake.segnalePronta = pronta;
            fake.occupaPer(60);
            attendiOccupato(*d);
            fake.byteMentreOccupata = 0;
            const QDateTime prima = orologio.now();
            EXPECT_EQ(d->InviaAperturaCassetto(), 0);
            assesta();
            EXPECT_EQ(fake.righe, QList<QByteArray>({"a"}));
            // The first byte goes out at once; the next waits for the ready signal.
            EXPECT_EQ(fake.byteMentreOccupata, 1);
            EXPECT_GE(prima.msecsTo(orologio.now()), 30);
            EXPECT_FALSE(d->Occupato());
        }
    }
}

// A printer busy after every line it executes: many lines in a row all
// arrive whole and in order.
TEST_F(ProvaSarema, LinesInARowWithAPrinterBusyAfterEachOne)
{
    auto d = crea<clsKube>();
    fake.turniOccupata = 5;
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(d->InviaRiga(1, Currency::fromUnits(i + 1), 1, QStringLiteral("Riga"), Currency(), 0), 0);
    assesta();
    ASSERT_EQ(fake.righe.size(), 10);
    EXPECT_EQ(fake.righe.at(9), "\"RIGA\"1*1000H1R");
    EXPECT_TRUE(fake.inCorso.isEmpty());
}

// A printer that stays busy: model 3 sends the rest of the line but tells
// the failure; model 19 stops the line (or goes on when told to); the next
// line goes out normally.
TEST_F(ProvaSarema, APrinterThatNeverSaysReadyAgain)
{
    struct Caso
    {
        const char *nome;
        long modello;
        QByteArray ini;
        long atteso;
        QByteArray inviato;   // what reached the printer
        int msMinimi, msMassimi;
    };
    const std::vector<Caso> casi = {
        {"model 3, a limit below 10 is one second", SAREMA::kModello, "[3]\r\nSAREMA_DELAY=5\r\nINTERPKT_DELAY=0\r\n",
         60, "1250H1T\r\n", 1000, 2000},
        {"model 19 stops at the next whole second", clsKube::kModello, "[19]\r\nTIMOUT=0\r\n", 60, "1", 1, 1000},
        {"model 19 told to go on", clsKube::kModello, "[19]\r\nTIMOUT=0\r\nDISCARD_TO=1\r\n", 0, "1250H1T\r\n", 1,
         1000},
        {"model 19, two seconds", clsKube::kModello, "[19]\r\nTIMOUT=2\r\n", 60, "1", 2000, 3000},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        scriviIni(c.ini);
        auto d = creaModello(this, c.modello, stato, porta);
        fake.occupaPer(0);
        attendiOccupato(*d);
        fake.grezzo.clear();
        fake.inCorso.clear();
        fake.righe.clear();
        stato.MessaggioEcr.clear();
        const QDateTime prima = orologio.now();
        EXPECT_EQ(d->InviaTotale(Currency::fromRaw(125000), QStringLiteral("C"), 0), c.atteso);
        const qint64 ms = prima.msecsTo(orologio.now());
        EXPECT_GE(ms, c.msMinimi);
        EXPECT_LE(ms, c.msMassimi);
        assesta();
        EXPECT_EQ(fake.grezzo, c.inviato);
        EXPECT_EQ(stato.MessaggioEcr.isEmpty(), c.atteso == 0);
        EXPECT_FALSE(d->Occupato());

        // The fake stays silent: the next line goes out whole at once.
        fake.grezzo.clear();
        fake.inCorso.clear();
        EXPECT_EQ(d->InviaAperturaCassetto(), 0);
        assesta();
        EXPECT_EQ(fake.grezzo, "a\r\n");
    }
}

// The payment closes the receipt: when its line got no ready signal, the
// outcome is the printer's to tell, and nothing sends it a second time.
TEST_F(ProvaSarema, APaymentLeftWithoutReadyIsNeverSentAgain)
{
    scriviIni("[19]\r\nTIMOUT=1\r\n");
    auto d = crea<clsKube>();
    EXPECT_EQ(d->InviaCodiceFiscale(QStringLiteral("01234567890")), 0);
    fake.occupaPer(0);
    attendiOccupato(*d);
    fake.grezzo.clear();
    EXPECT_EQ(d->InviaTotale(Currency::fromUnits(5), QStringLiteral("C"), 0), 60);
    // A member of several lines stops at the first that failed; the code
    // stays for the payment that follows.
    assesta();
    EXPECT_EQ(fake.grezzo, "\"");
    EXPECT_EQ(d->KeptCF(), QStringLiteral("01234567890"));
    EXPECT_FALSE(stato.MessaggioEcr.isEmpty());

    // The printer is back: the code block and payment go once, the close adds nothing.
    fake.grezzo.clear();
    fake.inCorso.clear();
    EXPECT_EQ(d->InviaTotale(Currency::fromUnits(5), QStringLiteral("C"), 0), 0);
    EXPECT_EQ(d->InviaChiusuraScontrino(1), 0);
    assesta();
    EXPECT_EQ(fake.righe.size(), 6);
    EXPECT_EQ(fake.righe.count("500H1T"), 1);
    EXPECT_EQ(fake.grezzo.count("500H1T"), 1);
    EXPECT_TRUE(d->KeptCF().isEmpty());
}

// Model 19 takes any byte that is no busy signal for ready; model 3 waits on.
TEST_F(ProvaSarema, OtherBytesMeanReadyOnlyOnModel19)
{
    scriviIni("[3]\r\nSAREMA_DELAY=1\r\nINTERPKT_DELAY=0\r\n[19]\r\nTIMOUT=1\r\n");
    for (auto [modello, atteso] : std::vector<std::pair<long, long>>{{clsKube::kModello, 0}, {SAREMA::kModello, 60}}) {
        SCOPED_TRACE(modello);
        auto d = creaModello(this, modello, stato, porta);
        fake.occupaPer(0);
        attendiOccupato(*d);
        int giri = 0;
        orologio.primaDiCedere = [&] {
            if (++giri == 5)
                fake.scriviSubito("?");
        };
        const QDateTime prima = orologio.now();
        EXPECT_EQ(d->InviaAperturaCassetto(), atteso);
        orologio.primaDiCedere = nullptr;
        EXPECT_EQ(prima.msecsTo(orologio.now()) < 500, atteso == 0);
    }
}

TEST_F(ProvaSarema, APortThatIsGoneIsAFailure)
{
    for (long modello : {SAREMA::kModello, clsKube::kModello}) {
        SCOPED_TRACE(modello);
        auto d = creaModello(this, modello, stato, porta);
        EXPECT_EQ(d->VerificaRegistratoreConnesso(), 0);
        porta.setPortOpen(false);
        stato.MessaggioEcr.clear();
        EXPECT_EQ(d->InviaRiga(1, Currency::fromUnits(1), 1, QStringLiteral("Pane"), Currency(), 0), 1);
        EXPECT_FALSE(stato.MessaggioEcr.isEmpty());
        EXPECT_EQ(d->VerificaRegistratoreConnesso(), 1);
        d->SetCommObj(nullptr);
        EXPECT_EQ(d->InviaAperturaCassetto(), 1);
        porta.setPortOpen(true);
    }
}

// A member called while a line is going out would put its bytes between
// the line's: it is refused and the line arrives whole.
TEST_F(ProvaSarema, AMemberCalledFromAWaitIsRefused)
{
    auto d = crea<SAREMA>();
    fake.occupaPer(20);
    attendiOccupato(*d);
    long dentro = -1;
    orologio.primaDiCedere = [&] {
        if (dentro == -1)
            dentro = d->InviaAperturaCassetto();
    };
    EXPECT_EQ(d->InviaChiusuraFiscale(), 0);
    orologio.primaDiCedere = nullptr;
    EXPECT_EQ(dentro, StatoEcr::Occupato);
    assesta();
    EXPECT_EQ(fake.righe, QList<QByteArray>({"z1Fc"}));
}
