// The key-code link against the fake register on a pseudo-terminal, on a
// manual clock: frames byte for byte, the command / poll / status / EOT /
// data dance, its errors and time-outs, busy registers and the connection test.
#include "ProvaTasti.h"


TEST(TastiFrame, CommandParameterAndPollFramesByteForByte)
{
    // EOT "01" STX "p" "100" ETX, then STX^'p'^'1'^'0'^'0'^ETX.
    const char chk = char(0x02 ^ 'p' ^ '1' ^ '0' ^ '0' ^ 0x03);
    EXPECT_EQ(tasti::FrameComando("100"), QByteArray("\x04" "01\x02p100\x03") + chk);
    const char chkPar = char(0x02 ^ 'u' ^ '1' ^ '0' ^ '5' ^ '9' ^ 0x19 ^ 0x03);
    EXPECT_EQ(tasti::FrameParametri("u1059"), QByteArray("\x01" "0100\x02u1059\x19\x03") + chkPar);
    EXPECT_EQ(tasti::FrameSondaggio(), QByteArray("\x04" "01\x05"));
}

TEST_F(ProvaTasti, AKeySequenceGoesOutAsTheDanceWithItsData)
{
    auto d = crea<RCH_MIZAR>();
    EXPECT_EQ(d->SendCom("100", "u1059"), 0);
    EXPECT_EQ(fake.grezzo, tasti::FrameComando("100") + tasti::FrameSondaggio() + kAck
                               + tasti::FrameParametri("u1059") + kEot);
    EXPECT_EQ(d->UltimoStato(), FakeTasti::FrameStato('A'));

    // Without data: no parameter frame and no closing EOT from the host.
    fake.grezzo.clear();
    EXPECT_EQ(d->SendCom("001", QByteArray()), 0);
    EXPECT_EQ(fake.grezzo, tasti::FrameComando("001") + tasti::FrameSondaggio() + kAck);
}

TEST_F(ProvaTasti, ANakedCommandGoesAgainAndParityIsMasked)
{
    auto d = crea<RCH_MIZAR>();
    fake.risposteComando = {kNak, QByteArray("\x86")};   // 0x86 is an ACK with bit 7 set
    EXPECT_EQ(d->SendCom("100", "u1059"), 0);
    EXPECT_EQ(fake.passi, QStringList({"CMD 100", "CMD 100", "ENQ", "ACK", "PAR u 1059", "EOT"}));
}

// Every way an exchange can fail, with its result, what reached the
// register, and that the next command after it goes out normally.
TEST_F(ProvaTasti, FailuresAnswerTheirCodeAndLeaveTheLinkIdle)
{
    const QByteArray lungo(31, 'x');
    struct Caso
    {
        const char *nome;
        std::function<void(FakeTasti &)> copione;
        long atteso;
        int comandi;     // command frames the register saw
        int parametri;   // data frames the register saw
    };
    const QByteArray silenzio;
    const std::vector<Caso> casi = {
        {"no ACK to three commands", [&](FakeTasti &f) { f.risposteComando = {silenzio, kNak, silenzio}; }, 60, 3, 0},
        {"a stray reply to the command", [](FakeTasti &f) { f.risposteComando = {"?"}; }, 1, 1, 0},
        {"31 characters to a poll", [&](FakeTasti &f) { f.risposteSondaggio = {lungo}; }, 60, 1, 0},
        {"no status to three polls", [&](FakeTasti &f) { f.risposteSondaggio = {silenzio, silenzio, silenzio}; }, 10, 1, 0},
        {"something else than EOT", [](FakeTasti &f) { f.risposteFineStato = {"\x05"}; }, 10, 1, 0},
        {"no EOT after the status", [&](FakeTasti &f) { f.risposteFineStato = {silenzio}; }, 60, 1, 0},
        {"a status without SOH 01",
         [](FakeTasti &f) { f.risposteSondaggio = {QByteArray("\x02" "0100\x02" "A\x19\x03x")}; }, 1, 1, 0},
        {"an unknown status letter", [](FakeTasti &f) { f.stati = {'Z'}; }, 10, 1, 0},
        {"a NAK to the data", [&](FakeTasti &f) { f.risposteParametri = {kNak}; }, 1, 1, 1},
        // The data may have been taken: it is never sent a second time.
        {"the data's ACK lost", [&](FakeTasti &f) { f.risposteParametri = {silenzio}; }, 60, 1, 1},
        // A register that NAKs every poll does not hold the exchange for ever.
        {"NAK to every poll", [&](FakeTasti &f) { f.risposteSondaggio = std::deque<QByteArray>(40, kNak); }, 60, 1, 0},
    };
    auto d = crea<RCH_MIZAR>();
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        fake.comandi.clear();
        fake.parametri.clear();
        fake.risposteComando.clear();
        fake.risposteSondaggio.clear();
        fake.risposteFineStato.clear();
        fake.risposteParametri.clear();
        fake.stati.clear();
        c.copione(fake);
        EXPECT_EQ(d->SendCom("110", "rDATI"), c.atteso);
        EXPECT_EQ(fake.comandi.size(), c.comandi);
        EXPECT_EQ(int(fake.parametri.size()), c.parametri);
        // Let the line settle, then the next command starts afresh.
        fake.risposteSondaggio.clear();
        Assesta(orologio);
        fake.comandi.clear();
        fake.parametri.clear();
        EXPECT_EQ(d->SendCom("100", "u1059"), 0);
        EXPECT_EQ(fake.comandi, QStringList({"100"}));
        ASSERT_EQ(fake.parametri.size(), 1u);
        EXPECT_EQ(fake.parametri[0], "u1059");
    }
}

TEST_F(ProvaTasti, ABusyRegisterIsAskedAgainThenGivenUp)
{
    auto m18 = crea<RCH_MIZAR>();
    // Busy seven times: the command went out seven times, the data never.
    fake.stati = std::deque<char>(7, 'C');
    EXPECT_EQ(m18->SendCom("100", "u1059"), StatoEcr::Occupato);
    EXPECT_EQ(fake.comandi.size(), 7);
    EXPECT_TRUE(fake.parametri.empty());
    // Busy six times, then ready: the data goes once.
    fake.comandi.clear();
    fake.stati = std::deque<char>(6, 'C');
    EXPECT_EQ(m18->SendCom("100", "u1059"), 0);
    EXPECT_EQ(fake.comandi.size(), 7);
    EXPECT_EQ(fake.parametri.size(), 1u);
    m18.reset();

    // The G2000 gives up with a time-out instead.
    auto m4 = crea<RCHG2000>();
    fake.stati = std::deque<char>(7, 'C');
    EXPECT_EQ(m4->SendCom("100", "u1066"), StatoEcr::TimeOut);
}

TEST_F(ProvaTasti, StatusHIsBusyOnlyOutsideAReceiptWithTheBusyTestOn)
{
    scriviIni("TEST_ECR_BUSY=1\r\n");
    auto d = crea<RCH_MIZAR>();
    ASSERT_TRUE(d->TEST_ECR_BUSY);
    fake.stati = {'H'};
    EXPECT_EQ(d->SendCom("100", "u1059"), StatoEcr::Occupato);
    EXPECT_TRUE(fake.parametri.empty());
    // The opening's probe finds the register ready; inside the receipt "H" is ready.
    EXPECT_EQ(d->InviaAperturaScontrino(1, QString()), 0);
    fake.stati = {'H'};
    EXPECT_EQ(d->SendCom("100", "u1059"), 0);
    d.reset();

    scriviIni("TEST_ECR_BUSY=0\r\n");
    d = crea<RCH_MIZAR>();
    fake.stati = {'H'};
    EXPECT_EQ(d->SendCom("100", "u1059"), 0);
    d.reset();
    auto m4 = crea<RCHG2000>();
    fake.stati = {'H'};
    EXPECT_EQ(m4->SendCom("100", "u1066"), 0);
}

TEST_F(ProvaTasti, TheConnectionTest)
{
    auto d = crea<RCH_MIZAR>();
    EXPECT_EQ(d->VerificaRegistratoreConnesso(), 0);
    EXPECT_EQ(fake.grezzo, tasti::FrameComando("000") + kAck);

    // A register that acknowledges first does not match the status layout.
    fake.risposteVerifica = {kAck + FakeTasti::FrameStato('A')};
    EXPECT_EQ(d->VerificaRegistratoreConnesso(), 1);
    Assesta(orologio);

    fake.grezzo.clear();
    fake.risposteVerifica = {QByteArray(), QByteArray(), QByteArray()};
    EXPECT_EQ(d->VerificaRegistratoreConnesso(), StatoEcr::TimeOut);
    EXPECT_EQ(fake.grezzo, tasti::FrameComando("000").repeated(3));

    fake.grezzo.clear();
    fake.risposteFineStato = {QByteArray("\x15")};
    EXPECT_EQ(d->VerificaRegistratoreConnesso(), StatoEcr::RispostaErrata);
    fake.risposteFineStato = {QByteArray(), QByteArray(), QByteArray()};
    EXPECT_EQ(d->VerificaRegistratoreConnesso(), StatoEcr::TimeOut);

    fake.grezzo.clear();
    d->fNoTest = true;
    EXPECT_EQ(d->VerificaRegistratoreConnesso(), 0);
    for (int i = 0; i < 10; ++i)
        orologio.wait(10);
    EXPECT_TRUE(fake.grezzo.isEmpty());
}

TEST_F(ProvaTasti, ACallFromInsideAWaitIsRefusedAndTheRunningOneEnds)
{
    auto d = crea<RCH_MIZAR>();
    std::vector<long> annidati;
    bool fatto = false;
    // A click while the command waits for its ACK, and another one after it.
    orologio.primaDiAttendere = [&] {
        if (fatto)
            return;
        fatto = true;
        annidati.push_back(d->SendCom("100", "u1001"));
        annidati.push_back(d->SendCom("100", "u1002"));
    };
    EXPECT_EQ(d->SendCom("100", "u1059"), StatoEcr::RispostaErrata);
    EXPECT_EQ(annidati, (std::vector<long>{1, 1}));
    orologio.primaDiAttendere = nullptr;
    Assesta(orologio);
    EXPECT_TRUE(fake.parametri.empty()) << "nothing of either call was keyed";
    EXPECT_EQ(d->SendCom("100", "u1059"), 0);
    ASSERT_EQ(fake.parametri.size(), 1u);
}

TEST_F(ProvaTasti, AClosedPortIsAFailureNotAHang)
{
    auto d = crea<RCH_MIZAR>();
    porta.setPortOpen(false);
    EXPECT_EQ(d->SendCom("100", "u1059"), StatoEcr::Fallito);
    porta.setPortOpen(true);
    EXPECT_EQ(d->SendCom("100", "u1059"), 0);
}

TEST_F(ProvaTasti, AClockSetBackEndsTheWindowToo)
{
    auto d = crea<RCH_MIZAR>();
    fake.risposteComando = {QByteArray(), QByteArray(), QByteArray()};
    int attese = 0;
    orologio.primaDiAttendere = [&] {
        if (++attese == 5)
            orologio.advance(-100000);
    };
    EXPECT_EQ(d->SendCom("100", "u1059"), StatoEcr::TimeOut);
    EXPECT_LT(attese, 1000);
}

TEST(TastiCodifica, DigitsAmountsAndTextOfBothModels)
{
    EcrState stato;
    RCH_MIZAR m18(stato);
    RCHG2000 m4(stato);
    struct Caso
    {
        QByteArray ottenuto, atteso;
    };
    const Caso casi[] = {
        {m18.EncodeDigits(QStringLiteral(" 1.5")), "120110461205"},
        {m18.EncodeDigits(QStringLiteral("-1,5")), "120110461205"},
        {m18.EncodeDigits(QString()), ""},
        {m4.EncodeDigits(QStringLiteral(" 12.5")), "1201120210531205"},
        {m4.EncodeDigits(QStringLiteral("1,5")), "12011205"},
        {m18.EncodeAmount(Currency::fromRaw(125000)), "12011202104612051200"},
        {m4.EncodeAmount(Currency::fromRaw(125000)), "1201120212051200"},
        {m4.EncodeAmount(Currency::fromRaw(15)), "1200"},     // 0.0015: no cent
        {m4.EncodeAmount(Currency::fromRaw(50)), "1201"},     // 0.005: one cent
        {m18.EncodeText(QStringLiteral("a\\b")), "10631053" "12031200" "12031201" "105310531059"},
        {m18.EncodeText(QStringLiteral("K 0")), "10631053" "12031044" "12001200" "12011205" "105310531059"},
        {m18.EncodeText(QStringLiteral("èé{`\x03")), "10631053105310531059"},
        {m18.EncodeText(QString(20, QLatin1Char('A'))), "10631053" + QByteArray("12031200").repeated(16) + "105310531059"},
        {m4.EncodeText(QStringLiteral("OK")), "10791060" "12041203" "12031051" "106010601066"},
        {m4.EncodeText(QStringLiteral("5*")), "10791060" "12011051" "12001051" "106010601066"},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(c.ottenuto, c.atteso);

    scriviIni("AUTODECIMAL=1\r\nDEBUG=1\r\n");
    RCH_MIZAR auto18(stato);
    EXPECT_TRUE(auto18.AUTODECIMAL);
    EXPECT_TRUE(stato.DebugAttivo);
    EXPECT_EQ(auto18.EncodeAmount(Currency::fromRaw(125000)), "1201120212051200");
    // Only the exact "1" switches a key on; the G2000 reads none and leaves the trace switch alone.
    scriviIni("AUTODECIMAL=yes\r\nDEBUG=0\r\n");
    RCH_MIZAR no18(stato);
    EXPECT_FALSE(no18.AUTODECIMAL);
    EXPECT_FALSE(stato.DebugAttivo);
    stato.DebugAttivo = true;
    RCHG2000 g(stato);
    EXPECT_TRUE(stato.DebugAttivo);

    QByteArray b("\x86\xC1z");
    EXPECT_EQ(TastiDriver::StripParity(b), QByteArray("\x06" "Az"));
    EXPECT_EQ(b, QByteArray("\x06" "Az"));
}
