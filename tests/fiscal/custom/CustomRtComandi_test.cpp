// The Custom RT drivers' command members against a scripted printer: the
// data of every frame, command by command, on the serial and the network
// model, the switches of payments during a return, the error answers, and
// the faults of the old drivers (unbounded waits, failures told as done,
// texts from outside framed raw, a long tax code breaking the close).
#include "fiscal/Fiskora.h"
#include "fiscal/drivers/custom/CUSTOM_IP.h"
#include "fiscal/drivers/custom/CUSTOM_RT_RS232.h"
#include "fiscal/modFiskora.h"
#include "StampanteCopione.h"
#include "support/ClockConAttese.h"
#include "support/FakeComm.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

QString sp(int n) { return QString(n, QLatin1Char(' ')); }
// The last argument makes leftJustified cut as well as fill, so the result has exactly n
// characters even for a longer text.
QString pad(const QString &s, int n) { return s.leftJustified(n, QLatin1Char(' '), true); }
// Currency counts ten-thousandths, so cents are multiplied by 100: euro(150) is raw 15000, that is
// 1.50.
Currency euro(qint64 cents) { return Currency::fromRaw(cents * 100); }

const QDateTime k3Marzo2024(QDate(2024, 3, 3), QTime(0, 0));
const QDateTime k15Marzo2024(QDate(2024, 3, 15), QTime(0, 0));

// Writes the same keys under both model sections, so a test need not care which one its driver
// reads. Opening for writing empties the file, and the keys of an earlier driver are gone. A blank
// separates keys and becomes a line end, so a value cannot contain one: "DISPLAYON=1
// PREFIXED_PAYMENTS=0" gives two lines.
void scriviIni(const QByteArray &chiavi)
{
    QFile f(QDir(TestEnv::programFolder()).filePath(QStringLiteral("FISKORA2.INI")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray righe = chiavi;
    righe.replace(' ', "\r\n");
    f.write("[40]\r\n" + righe + "\r\n[27]\r\n" + righe + "\r\n");
}

class CustomRtTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The driver's pauses run on this clock, and the closing test reads them back from
        // waitedMs().
        setAppClock(&orologio);
        stato.ModoRT = true;
    }
    void TearDown() override { setAppClock(nullptr); }

    // A new driver of the model on the scripted printer, with the given
    // keys ("KEY=value" separated by blanks) in its section.
    CustomRtComandi &driver(long modello, const QByteArray &chiavi = QByteArray())
    {
        // The keys are written before the driver is built, so a test that needs other keys asks
        // for a new driver instead of rewriting the file.
        scriviIni(chiavi);
        // Clears the script and the recorded frames of the previous driver. Answers must therefore
        // be queued after driver(), or they are lost. The shared state is not reset here, and
        // tests that loop over cases reset its flags themselves.
        p = StampanteCopione();
        p.conEtx = modello == CUSTOM_IP::kModello;
        // The network model takes a factory that makes an exchange for a link, the serial model
        // one ready exchange. Both exchanges work on the fixture's p, so the tests can script and
        // read either model the same way.
        if (modello == CUSTOM_IP::kModello)
            d = std::make_unique<CUSTOM_IP>(stato, [this](CustomRtLink &) { return std::make_unique<ScambioCopione>(p); });
        else
            d = std::make_unique<CUSTOM_RT_RS232>(stato, std::make_unique<ScambioCopione>(p));
        // The reference is good until the next call of driver(), which destroys this object and
        // puts another in its place.
        return *d;
    }
    // Reading also empties the record, so each check sees just the frames sent since the last one.
    // Display frames are left out unless asked for, and a test that does not deal with the display
    // need not list them.
    QStringList frame(bool conDisplay = false)
    {
        const QStringList f = p.frame(conDisplay);
        p.invii.clear();
        return f;
    }

    // The state and the scripted printer stand before the driver that works on them. Members are
    // destroyed in reverse order, so the driver goes first.
    EcrState stato;
    StampanteCopione p;
    ClockConAttese orologio;
    std::unique_ptr<CustomRtComandi> d;
};

} // namespace

TEST_F(CustomRtTest, AReceiptFrameByFrame)
{
    CustomRtComandi &dr = driver(40, "APRI_CASSETTO=1");
    // The serial number is asked for with 1-008 at the first opening. The second opening in this
    // test sends 1-011 without it, so the driver keeps what it read.
    p.risponde("1008", {0, "25IAT12345"});
    // The subtotal is the last ten digits after 36 others, here 20.00. The 5 per cent discount
    // further down is worked out from it and comes to 1.00.
    p.risponde("1003", {0, QByteArray(36, '0') + "0000002000"});

    EXPECT_EQ(dr.InviaAperturaScontrino(1, QStringLiteral("abcd1234")), 0);
    EXPECT_EQ(frame(), QStringList({"1-008", "1-011", "3-019 08abcd1234"}));

    EXPECT_EQ(dr.InviaRiga(1, euro(150), 1, QStringLiteral("Pane"), Currency(), 0), 0);
    // A quantity other than 1 first prints a line "2 x 2,00", then sells the product of the two,
    // 4.00. The blanks around the description are trimmed before it is padded to 22.
    EXPECT_EQ(dr.InviaRiga(2, euro(200), 2, QStringLiteral("  Latte "), Currency(), 0), 0);
    EXPECT_EQ(dr.InviaRiga(1, euro(999), 4, QStringLiteral("Vino"), Currency(), 10), 0);
    // A negative discount is a surcharge. The adjustment frame starts with 3 for a discount or 2
    // for a surcharge, then two digits of department, two of text length, the text and nine digits
    // of cents. Thus "20509Magg. 0.5000000050" reads 2, 05, 09, "Magg. 0.5", 0.50.
    EXPECT_EQ(dr.InviaRiga(0.5f, euro(300), 5, QStringLiteral("Formaggio"), euro(-50), 0), 0);
    EXPECT_EQ(dr.InviaRiga(3, euro(100), 6, QStringLiteral("Uova"), Currency(), -5), 0);
    EXPECT_EQ(dr.InviaRiga(1, euro(1000), 7, QStringLiteral("Torta"), euro(150), 0), 0);
    // A negative quantity becomes a return line: the text shows the quantity without its sign, and
    // the amount goes out positive under 3-101 with a leading 9.
    EXPECT_EQ(dr.InviaRiga(-1, euro(300), 3, QStringLiteral("Reso latte"), Currency(), 0), 0);
    EXPECT_EQ(dr.InviaRiga(1, euro(250), 8, QStringLiteral("Una descrizione molto lunga"), Currency(), 0), 0);
    EXPECT_EQ(dr.InviaRigaOmaggio(), 0);
    EXPECT_EQ(frame(), QStringList({
                           "3-001 10122" + pad("Pane", 22) + "000000150",
                           "3-002 122" + pad("2 x 2,00", 22),
                           "3-001 10222" + pad("Latte", 22) + "000000400",
                           "3-001 10422" + pad("Vino", 22) + "000000999",
                           "3-101 30411Sconto  10%000000100",   // 99.9 cents rounded
                           "3-002 122" + pad("0,5 x 3,00", 22),
                           "3-001 10522" + pad("Formaggio", 22) + "000000150",
                           "3-101 20509Magg. 0.5000000050",
                           "3-002 122" + pad("3 x 1,00", 22),
                           "3-001 10622" + pad("Uova", 22) + "000000300",
                           "3-101 20609Magg.  5%000000015",
                           "3-001 10722" + pad("Torta", 22) + "000001000",
                           "3-101 30710Sconto 1.5000000150",
                           "3-002 122" + pad("Reso: 1 x 3,00", 22),
                           "3-101 90322" + pad("Reso latte", 22) + "000000300",
                           "3-001 10822Una descrizione molto 000000250",
                           "3-001 G00000000000",
                       }));

    // A percentage needs the running subtotal, so 1-003 is read between the subtotal and the
    // discount. The fixed amount in the next call needs no reading, and its minus sign makes it a
    // surcharge.
    EXPECT_EQ(dr.InviaSubtotale(Currency(), 5), 0);
    EXPECT_EQ(dr.InviaSubtotale(euro(-200), 0), 0);
    EXPECT_EQ(frame(), QStringList({"3-003", "1-003", "3-001 312Sconto 5,00%000000100", "3-003",
                                    "3-001 210Magg. 2,00000000200"}));

    EXPECT_EQ(dr.InviaTotale(euro(1000), QStringLiteral("C"), 0), 0);
    // The code is trimmed and put in capitals. Its block is expected after the payment and before
    // the end of sale, 3-011.
    EXPECT_EQ(dr.InviaCodiceFiscale(QStringLiteral(" rssmra80a01h501u ")), 0);
    // Courtesy lines are held until the close: they come out after 3-011 and before 3-015, in the
    // order they were given.
    EXPECT_EQ(dr.InviaVarCourtesy(QStringLiteral("Grazie")), 0);
    EXPECT_EQ(dr.InviaVarCourtesy(QStringLiteral("Arrivederci")), 0);
    EXPECT_EQ(dr.InviaChiusuraScontrino(1), 0);
    // The block is 20 characters wide on a 32-character line, so 12 blanks fill the rest and the
    // length field says 32.
    const QString stelle = QString(20, QLatin1Char('*')) + sp(12);
    EXPECT_EQ(frame(), QStringList({
                           "3-007 01000100000001000",
                           "3-010 132" + stelle,
                           "3-010 132*  Codice fiscale  *" + sp(12),
                           "3-010 132* RSSMRA80A01H501U *" + sp(12),
                           "3-010 132" + stelle,
                           "3-011",
                           "3-012 106Grazie",
                           "3-012 111Arrivederci",
                           "3-015",
                           "7-008 1 (senza risposta)",
                       }));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);

    // The next receipt prints neither the tax code nor the courtesy lines again.
    dr.InviaAperturaScontrino(2, QString());
    // With no code, payment or courtesy text given, the close shrinks to 3-011, 3-015 and the
    // drawer. The drawer comes from the key set for this driver, not from the receipt, so it opens
    // again.
    dr.InviaChiusuraScontrino(2);
    EXPECT_EQ(frame(), QStringList({"1-011", "3-011", "3-015", "7-008 1 (senza risposta)"}));
}

TEST_F(CustomRtTest, PaymentsByFixedTotaliserAndDescribed)
{
    struct Caso
    {
        long modello;
        const char *chiavi;
        const char *tipo;
        int numero;
        qint64 cents;
        const char *frame;
    };
    // With fixed totalisers the first two digits are the payment's code and the last nine its
    // cents. For an unknown type such as XX the number itself becomes the code, so 9 gives 09.
    // With PREFIXED_PAYMENTS=0 the command changes between 3-004, 3-005 and 3-006 and carries a
    // description. There the number can choose the command while the type gives the text: C with 4
    // is still "Contante", but sent with 3-006. On the network model TR sends the value of one
    // ticket: 20.00 over 3 tickets is 667 cents, rounded.
    const Caso casi[] = {
        {40, "", "C", 0, 1250, "3-007 01000100000001250"},
        {40, "", "A", 0, 1250, "3-007 02000100000001250"},
        {40, "", "B", 0, 1250, "3-007 08000100000001250"},
        {40, "", "CM", 0, 100, "3-007 07000100000000100"},
        {40, "", "CF", 0, 100, "3-007 51000100000000100"},
        {40, "", "TR", 3, 900, "3-007 05030100000000900"},
        {40, "", "XX", 9, 100, "3-007 09000100000000100"},
        {40, "PREFIXED_PAYMENTS=0", "C", 0, 1250, "3-004 08Contante000001250"},
        {40, "PREFIXED_PAYMENTS=0", "C", 4, 1250, "3-006 08Contante000001250"},
        {40, "PREFIXED_PAYMENTS=0", "R", 0, 1250, "3-006 16Carte di credito000001250"},
        {40, "PREFIXED_PAYMENTS=0", "N", 0, 1250, "3-005 07Credito000001250"},
        {40, "PREFIXED_PAYMENTS=0", "XX", 5, 1250, "3-005 07Credito000001250"},
        {40, "PREFIXED_PAYMENTS=0", "XX", 2, 1250, "3-004 07Assegno000001250"},
        {40, "PREFIXED_PAYMENTS=0", "XX", 7, 1250, "3-004 18Mezzo pagamento  7000001250"},
        {27, "", "C", 0, 1250, "3-007 010008CONTANTE000001250"},
        {27, "DESCR_TOTALI=0", "C", 0, 1250, "3-007 010000000001250"},
        {27, "", "TR", 4, 2000, "3-007 050417TICKET RESTAURANT000000500"},
        {27, "", "TR", 3, 2000, "3-007 050317TICKET RESTAURANT000000667"},
        {27, "", "TR", 1, 2000, "3-007 050117TICKET RESTAURANT000002000"},
        {27, "", "XX", 9, 100, "3-007 090000000000100"},
        {27, "PREFIXED_PAYMENTS=0", "B", 0, 1250, "3-006 08Bancomat000001250"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::string(c.chiavi) + " " + c.tipo + " on model " + std::to_string(c.modello));
        CustomRtComandi &dr = driver(c.modello, c.chiavi);
        EXPECT_EQ(dr.InviaTotale(euro(c.cents), QString::fromLatin1(c.tipo), c.numero), 0);
        EXPECT_EQ(frame(), QStringList({c.frame}));
    }

    // The discount to pay goes through the same payment.
    driver(40).ScontoPagare(euro(300));
    // These two calls go to the driver just built, through the member d. Both end in the same
    // 3-001 F command with eleven digits of cents, so the frames alone do not tell one from the
    // other.
    d->BuonoMonouso(euro(500));
    d->StornoAcconto(euro(700));
    EXPECT_EQ(frame(), QStringList({"3-007 53000100000000300", "3-001 F00000000500", "3-001 F00000000700"}));
}

TEST_F(CustomRtTest, PaymentDisplayShowsTheChangeOrWhatIsStillDue)
{
    struct Caso
    {
        const char *chiavi;
        QByteArray comando;
        QByteArray risposta;
        QString display;
    };
    // The answer to a payment is the balance in cents, with its sign in the first of ten
    // characters. Minus 250 is change of 2.50, plus 500 is 5.00 still due, and zero counts as
    // change. Both display lines are filled to 20 characters: "RESTO: " takes 7, nine blanks
    // follow, and "2,50" takes 4.
    const Caso casi[] = {
        {"DISPLAYON=1", "3007", "-000000250", sp(14) + " 10,00" + "RESTO: " + sp(9) + "2,50"},
        {"DISPLAYON=1", "3007", "0000000500", sp(14) + " 10,00" + "da pagare: " + sp(5) + "5,00"},
        {"DISPLAYON=1 PREFIXED_PAYMENTS=0", "3004", "0000000000", "Contante" + sp(6) + " 10,00" + "RESTO: " + sp(9) + "0,00"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.chiavi);
        CustomRtComandi &dr = driver(40, c.chiavi);
        p.risponde(c.comando, {0, c.risposta});
        EXPECT_EQ(dr.InviaTotale(euro(1000), QStringLiteral("C"), 0), 0);
        const QStringList f = frame(true);
        // Fatal, because at(1) below needs the display frame to be there.
        ASSERT_EQ(f.size(), 2);
        EXPECT_EQ(f.at(1), "7-007 " + c.display);
    }
}

TEST_F(CustomRtTest, PaymentsWhileAReturnOrAVoidIsOpen)
{
    enum Aperto { Nessuno, Reso, Annullo };
    struct Caso
    {
        const char *chiavi;
        Aperto aperto;
        bool pagamento;       // the payment reaches the printer
        bool pagamentoZero;   // the close sends a cash payment of 0
    };
    // By default a payment during a return or a void is swallowed: the member answers 0 but sends
    // nothing. NO_TENDER_ON_REFUND=0 lets it through and makes the close add a cash payment of
    // zero. PAYMENTS_ON_REFUND=0 beside it stops both again.
    const Caso casi[] = {
        {"", Nessuno, true, false},
        {"", Reso, false, false},
        {"", Annullo, false, false},
        {"NO_TENDER_ON_REFUND=0", Reso, true, true},
        {"NO_TENDER_ON_REFUND=0", Annullo, true, true},
        {"PAYMENTS_ON_REFUND=0 NO_TENDER_ON_REFUND=0", Reso, false, false},
    };
    for (const long modello : {CUSTOM_RT_RS232::kModello, CUSTOM_IP::kModello}) {
        for (const Caso &c : casi) {
            SCOPED_TRACE(std::string(c.chiavi) + " opened " + std::to_string(c.aperto) + " model " + std::to_string(modello));
            CustomRtComandi &dr = driver(modello, c.chiavi);
            stato.AnnulloResoAperto = false;
            // The return is opened through the driver, which needs the answer "1" to its check.
            // The void is imitated by raising the shared flag that a carried-out void leaves set.
            if (c.aperto == Reso) {
                p.risponde("7101", {0, "1"});
                ASSERT_EQ(dr.InviaAperturaPraticaReso(k3Marzo2024, 12, 345, QString(), QString()), 0);
            } else if (c.aperto == Annullo) {
                stato.AnnulloResoAperto = true;
            }
            frame();
            EXPECT_EQ(dr.InviaTotale(euro(500), QStringLiteral("C"), 0), 0);
            EXPECT_EQ(p.quante("3007"), c.pagamento ? 1 : 0);
            // The payment's own frames are dropped here, so a cash payment of zero found below can
            // come only from the close.
            p.invii.clear();
            EXPECT_EQ(dr.InviaChiusuraScontrino(0), 0);
            const QString zero = modello == 40 ? "3-007 01000100000000000" : "3-007 010008CONTANTE000000000";
            EXPECT_EQ(frame().contains(zero), c.pagamentoZero);
            EXPECT_FALSE(stato.AnnulloResoAperto);
            // Cleared by the close: the next payment goes out.
            EXPECT_EQ(dr.InviaTotale(euro(500), QStringLiteral("C"), 0), 0);
            // The record was emptied when the close was checked, so the one 3-007 counted here is
            // the payment made after it.
            EXPECT_EQ(p.quante("3007"), 1);
        }
    }
}

TEST_F(CustomRtTest, VoidOfAPastReceipt)
{
    struct Caso
    {
        const char *chiavi;
        QString matricola;
        const char *controllo;
        const char *esecuzione;
        long esito;
    };
    // The frame holds A, the 345 and the 12 as four digits each, the date as day, month and year,
    // then a step digit: 8 asks whether the receipt can be voided, 1 voids it. A two-digit length
    // and the serial number follow, "00" for none and "10" for ten characters. RESO_ANNULLO_MODE=0
    // leaves that field out, while 5 gives the default form.
    const Caso casi[] = {
        {"", QString(), "7-101 A03450012030324800", "7-101 A03450012030324100", 0},
        {"RESO_ANNULLO_MODE=0", QString(), "7-101 A034500120303248", "7-101 A034500120303241", 0},
        {"RESO_ANNULLO_MODE=5", QString(), "7-101 A03450012030324800", "7-101 A03450012030324100", 0},
        {"", QStringLiteral("25IAT12345"), "7-101 A034500120303248" "1025IAT12345",
         "7-101 A034500120303241" "1025IAT12345", StatoEcr::AnnulloStessaStampante},
        {"", QStringLiteral("99IAT00001"), "7-101 A034500120303248" "1099IAT00001",
         "7-101 A034500120303241" "1099IAT00001", 0},
    };
    for (const long modello : {CUSTOM_RT_RS232::kModello, CUSTOM_IP::kModello}) {
        for (const Caso &c : casi) {
            SCOPED_TRACE(std::string(c.chiavi) + " " + c.matricola.toStdString() + " model " + std::to_string(modello));
            CustomRtComandi &dr = driver(modello, c.chiavi);
            // The printer's own serial number, read at an opening.
            p.risponde("1008", {0, "25IAT12345"});
            dr.InviaAperturaScontrino(0, QString());
            frame();
            stato.AnnulloResoAperto = false;
            // Two answers, one for the check and one for the void itself. The status 1-011 is
            // asked before each of them.
            p.rispondeSempre("7101", {0, "1"}, 2);
            EXPECT_EQ(dr.AnnullaDocumento(k3Marzo2024, 12, 345, euro(1000), c.matricola, QString()), c.esito);
            EXPECT_EQ(frame(), QStringList({"1-011", c.controllo, "1-011", c.esecuzione}));
            // The flag stays up after the void, since later payments must be held back until the
            // close lowers it.
            EXPECT_TRUE(stato.AnnulloResoAperto);
        }
    }
}

TEST_F(CustomRtTest, VoidAndReturnRefusedBusyOrWithoutRt)
{
    enum Membro { Annullo, Reso, AnnulloRif, ResoRif };
    struct Caso
    {
        const char *nome;
        long modello;
        Membro membro;
        bool rt;
        bool collegato;
        std::vector<std::pair<QByteArray, RispostaCopione>> copione;
        long esito;
        QStringList frame;
    };
    const QString controlloA = "7-101 A03450012030324800";
    const QString controlloR = "7-101 R03450012030324000";
    // The cases follow the order of the driver's checks. Without RT nothing is sent; a status of
    // "01" stops after 1-011; a check answered "0" means the document was not found. Link errors
    // keep their own code on 7-101, but on 7-114 even a time-out becomes DocumentoNonTrovato.
    const Caso casi[] = {
        {"void without RT", 40, Annullo, false, true, {}, StatoEcr::NonSupportato, {}},
        {"return without RT", 27, Reso, false, true, {}, StatoEcr::NonSupportato, {}},
        {"special void without RT", 27, AnnulloRif, false, true, {}, StatoEcr::NonSupportato, {}},
        {"special return without RT", 27, ResoRif, false, true, {}, StatoEcr::NonSupportato, {}},
        {"void on a busy printer", 40, Annullo, true, true, {{"1011", {0, "01"}}}, StatoEcr::Occupato, {"1-011"}},
        {"return on a busy printer", 40, Reso, true, true, {{"1011", {0, "01"}}}, StatoEcr::Occupato, {"1-011"}},
        {"special void on a busy printer", 27, AnnulloRif, true, true, {{"1011", {0, "01"}}}, StatoEcr::Occupato,
         {"1-011"}},
        {"void refused by the check", 40, Annullo, true, true, {{"7101", {0, "0"}}}, StatoEcr::DocumentoNonTrovato,
         {"1-011", controlloA}},
        {"return refused by the check", 27, Reso, true, true, {{"7101", {0, "0"}}}, StatoEcr::DocumentoNonTrovato,
         {"1-011", controlloR}},
        {"void check with an invalid value", 40, Annullo, true, true, {{"7101", {StatoEcr::RispostaErrata, ""}}},
         StatoEcr::RispostaErrata, {"1-011", controlloA}},
        {"void timing out while waiting", 40, Annullo, true, true,
         {{"7101", {0, "1"}}, {"1011", {0, "00"}}, {"1011", {StatoEcr::TimeOut, ""}}}, StatoEcr::TimeOut,
         {"1-011", controlloA, "1-011"}},
        {"special void refused", 27, AnnulloRif, true, true, {{"7114", {1, ""}}}, StatoEcr::DocumentoNonTrovato,
         {"1-011", "7-114 A05AB123030324"}},
        {"special return refused", 27, ResoRif, true, true, {{"7114", {StatoEcr::TimeOut, ""}}},
         StatoEcr::DocumentoNonTrovato, {"1-011", "7-114 R05AB123030324"}},
        {"special void never connected", 27, AnnulloRif, true, false, {}, StatoEcr::NessunaRisposta, {}},
        {"opening never connected", 27, Membro(-1), true, false, {}, StatoEcr::NessunaRisposta, {"1-008"}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        CustomRtComandi &dr = driver(c.modello);
        stato.ModoRT = c.rt;
        stato.AnnulloResoAperto = false;
        p.collegato = c.collegato;
        // Answers to the same command are used in the order queued. In the case that times out
        // while waiting, the first 1-011 is ready and the second one fails.
        for (const auto &[comando, r] : c.copione)
            p.risponde(comando, r);
        long esito = -1;
        switch (int(c.membro)) {
        case Annullo: esito = dr.AnnullaDocumento(k3Marzo2024, 12, 345, Currency(), QString(), QString()); break;
        case Reso: esito = dr.InviaAperturaPraticaReso(k3Marzo2024, 12, 345, QString(), QString()); break;
        case AnnulloRif: esito = dr.AnnullaDocumentoSpeciale(k3Marzo2024, QStringLiteral("AB123"), QString()); break;
        case ResoRif: esito = dr.InviaAperturaPraticaResoSpeciale(k3Marzo2024, QStringLiteral("AB123"), QString()); break;
        default: esito = dr.InviaAperturaScontrino(1, QStringLiteral("ABCD1234")); break;
        }
        EXPECT_EQ(esito, c.esito);
        EXPECT_EQ(frame(), c.frame);
        // A void or return that was refused must leave the flag down, or the payments of the next
        // ordinary receipt would be held back.
        EXPECT_FALSE(stato.AnnulloResoAperto);
        EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
    }
}

TEST_F(CustomRtTest, ReturnAndVoidByReferenceOnTheNetworkPrinter)
{
    CustomRtComandi &dr = driver(27);
    p.risponde("7101", {0, "1"});
    EXPECT_EQ(dr.InviaAperturaPraticaReso(k3Marzo2024, 12, 345, QStringLiteral("25IAT12345"), QString()), 0);
    // A return uses the step digits in its own way, 0 for the check and 8 for the opening, with no
    // second status request between them. The void uses 8 and then 1.
    EXPECT_EQ(frame(), QStringList({"1-011", "7-101 R034500120303240" "1025IAT12345",
                                    "7-101 R034500120303248" "1025IAT12345"}));

    EXPECT_EQ(dr.AnnullaDocumentoSpeciale(k3Marzo2024, QStringLiteral("AB123"), QString()), 0);
    EXPECT_TRUE(stato.AnnulloResoAperto);
    EXPECT_EQ(dr.InviaAperturaPraticaResoSpeciale(k3Marzo2024, QStringLiteral("AB123"), QString()), 0);
    // These frames name the document by a text: the letter, a two-digit length, the text and the
    // date, so AB123 goes out as 05AB123.
    EXPECT_EQ(frame(), QStringList({"1-011", "7-114 A05AB123030324", "1-011", "7-114 R05AB123030324"}));

    // The serial printer lacks the two members by reference value.
    CustomRtComandi &seriale = driver(40);
    // Building the serial driver destroyed the network one, so the first reference must not be
    // used from here on.
    EXPECT_THROW(seriale.AnnullaDocumentoSpeciale(k3Marzo2024, QStringLiteral("AB123"), QString()), MembroNonSupportato);
    EXPECT_THROW(seriale.InviaAperturaPraticaResoSpeciale(k3Marzo2024, QStringLiteral("AB123"), QString()),
                 MembroNonSupportato);
    EXPECT_THROW(seriale.PaperEndResume(), MembroNonSupportato);
}

TEST_F(CustomRtTest, VoidWithPreviewAsksTheUser)
{
    for (const int risposta : {MsgBoxAnswer::kYes, MsgBoxAnswer::kNo}) {
        SCOPED_TRACE(risposta);
        CustomRtComandi &dr = driver(40, "PREVIEW_IN_ANNULLASCO=1");
        MsgBoxRecorder::instance().clear();
        // The answer is queued before the call, because the question comes up inside it, between
        // the check and the void.
        MsgBoxRecorder::instance().queue(risposta);
        p.rispondeSempre("7101", {0, "1"}, 2);
        const long esito = dr.AnnullaDocumento(k3Marzo2024, 12, 345, Currency(), QString(), QString());
        ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
        EXPECT_TRUE(MsgBoxRecorder::instance().last().text.startsWith("Verificare lo scontrino"));
        if (risposta == MsgBoxAnswer::kYes) {
            EXPECT_EQ(esito, 0);
            // With the preview the check carries 0 in place of 8. Yes leads to a new status
            // request and the void with digit 1. No stops after the check, and the caller gets the
            // same answer as for a document that was not found.
            EXPECT_EQ(frame(), QStringList({"1-011", "7-101 A03450012030324000", "1-011", "7-101 A03450012030324100"}));
        } else {
            EXPECT_EQ(esito, StatoEcr::DocumentoNonTrovato);
            EXPECT_EQ(frame(), QStringList({"1-011", "7-101 A03450012030324000"}));
        }
    }
}

// The printer that never gets ready after the check used to keep the void
// asking for ever.
TEST_F(CustomRtTest, VoidWaitsForAReadyPrinterOnlySoLong)
{
    CustomRtComandi &dr = driver(40);
    // One ready answer lets the void pass its first status request; the endless busy ones then
    // hold it after the check. Hence one request plus the limit of waits in the count below.
    p.risponde("1011", {0, "00"});
    p.rispondeSempre("1011", {0, "01"});
    p.risponde("7101", {0, "1"});
    EXPECT_EQ(dr.AnnullaDocumento(k3Marzo2024, 12, 345, Currency(), QString(), QString()), StatoEcr::Occupato);
    EXPECT_EQ(p.quante("1011"), 1 + CustomRtComandi::kMaxAttesePronta);
    EXPECT_EQ(p.quante("7101"), 1) << "the void is not carried out";
    EXPECT_FALSE(stato.AnnulloResoAperto);
    // The busy answer comes with a text in the shared state, so the caller has something to show.
    EXPECT_FALSE(stato.MessaggioEcr.isEmpty());

    // A printer ready after a few polls is voided.
    driver(40);
    p.risponde("1011", {0, "00"});
    p.rispondeSempre("1011", {0, "01"}, 5);
    p.rispondeSempre("7101", {0, "1"}, 2);
    EXPECT_EQ(d->AnnullaDocumento(k3Marzo2024, 12, 345, Currency(), QString(), QString()), 0);
    // One ready answer, five busy ones, then the script has run out and the printer counts as
    // ready: 1 + 5 + 1 = 7.
    EXPECT_EQ(p.quante("1011"), 7);
    EXPECT_EQ(p.quante("7101"), 2);
}

TEST_F(CustomRtTest, FiscalClosingWithTheExtendedReport)
{
    struct Caso
    {
        long modello;
        const char *chiavi;
        long esitoEsteso;   // answer to the extended report
        long esito;
        QStringList frame;
        qint64 pausaMs;
    };
    // The extended report comes first, and its failure keeps the closing from being sent. The
    // pause differs by model: on the serial one it goes with the extended report, even a refused
    // one (DELAY_FISCLOSE=2 gives 2000 ms). On the network one it goes with the closing, even
    // without the report, and a refused report brings no pause.
    const Caso casi[] = {
        {40, "", 0, 0, {"2-102", "2-002"}, 5000},
        {40, "FISCLOSE_EXTEND=0", 0, 0, {"2-002"}, 0},
        {40, "DELAY_FISCLOSE=2", 1, 1, {"2-102"}, 2000},
        {27, "", 0, 0, {"2-102", "2-002"}, 5000},
        {27, "FISCLOSE_EXTEND=0", 0, 0, {"2-002"}, 5000},
        {27, "", 1, 1, {"2-102"}, 0},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::string(c.chiavi) + " model " + std::to_string(c.modello));
        CustomRtComandi &dr = driver(c.modello, c.chiavi);
        p.risponde("2102", {c.esitoEsteso, ""});
        // The clock adds up over all the cases, so each one is measured from its own start.
        const qint64 prima = orologio.waitedMs();
        EXPECT_EQ(dr.InviaChiusuraFiscale(), c.esito);
        EXPECT_EQ(frame(), c.frame);
        EXPECT_EQ(orologio.waitedMs() - prima, c.pausaMs);
    }

    // The failing closing leaves the display at "in corso...".
    CustomRtComandi &dr = driver(40, "DISPLAYON=1");
    p.risponde("2002", {StatoEcr::TimeOut, ""});
    EXPECT_EQ(dr.InviaChiusuraFiscale(), StatoEcr::TimeOut);
    EXPECT_EQ(frame(true),
              QStringList({"7-007 " + pad("Chiusura fiscale", 20) + pad("in corso...", 20), "2-102", "2-002"}));
}

TEST_F(CustomRtTest, JournalPrints)
{
    struct Caso
    {
        long tipo;
        QString frame;
    };
    // Each type chooses its command and which of the four arguments go in. Dates are six digits
    // and numbers four: type 4 sends the first date with 0005 and 0017, type 6 just the two dates,
    // and types 0 and 1 no data at all.
    const Caso casi[] = {
        {0, "5-005"},
        {1, "5-004"},
        {2, "8-001 0303241503240"},
        {3, "8-003 000500170000"},
        {4, "8-002 030324000500170"},
        {5, "5-001 00050017"},
        {6, "5-002 030324150324"},
    };
    CustomRtComandi &dr = driver(40);
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.tipo);
        MsgBoxRecorder::instance().clear();
        EXPECT_EQ(dr.StampaDGFE(c.tipo, k3Marzo2024, k15Marzo2024, 5, 17), 0);
        EXPECT_EQ(frame(), QStringList({c.frame}));
        EXPECT_EQ(MsgBoxRecorder::instance().texts(),
                  QStringList({"Attendere il termine della stampa prima di proseguire."}));
    }
    MsgBoxRecorder::instance().clear();
    // Type 7 is outside the range and must send nothing. The single 5-005 in the list below
    // belongs to the call after it.
    EXPECT_EQ(dr.StampaDGFE(7, k3Marzo2024, k15Marzo2024, 5, 17), StatoEcr::FuoriIntervallo);
    p.risponde("5005", {StatoEcr::Occupato, ""});
    EXPECT_EQ(dr.StampaDGFE(0, k3Marzo2024, k15Marzo2024, 5, 17), StatoEcr::Occupato);
    EXPECT_EQ(frame(), QStringList({"5-005"}));
    // The notice to wait for the print belongs to a print that started, so neither the wrong type
    // nor the busy printer shows it.
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
}

TEST_F(CustomRtTest, ReprintOfTheLastReceipt)
{
    // Each journal line's answer ends with its checksum, and on the network
    // printer with the ETX too: the line drops three characters of it.
    struct Caso
    {
        long modello;
        QString riga;
    };
    // On the serial model the three dropped characters are the X and the two of the checksum,
    // which leaves nine. On the network model they are the checksum and the ETX, so the X stays
    // and the length is 10.
    const Caso casi[] = {{40, "109PANE 1,50"}, {27, "110PANE 1,50X"}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.modello);
        CustomRtComandi &dr = driver(c.modello);
        p.risponde("1004", {0, "0042"});
        p.risponde("8006", {0, "000000100000000102"});
        p.rispondeSempre("8004", {0, "PANE 1,50X"}, 2);
        // A null date with number 0 asks for the last receipt. Its number, 0042, comes from 1-004
        // and is used as both ends of the search in 8-006. All lines are read before the copy is
        // opened with 4-001.
        EXPECT_EQ(dr.RistampaScontrino(QDateTime(), 0), 0);
        EXPECT_EQ(frame(), QStringList({"1-004", "8-006 000000420042", "8-004 000000100", "8-004 000000101", "4-001 1",
                                        "4-002", "4-003 115COPIA SCONTRINO", "4-003 " + c.riga, "4-003 " + c.riga,
                                        "4-004"}));
    }

    driver(40, "GENERAZIONE=3");
    // With GENERAZIONE=3 the last number is asked for with 1-017 in place of 1-004, and a busy
    // answer to it ends the reprint there.
    p.risponde("1017", {StatoEcr::Occupato, ""});
    EXPECT_EQ(d->RistampaScontrino(QDateTime(), 0), StatoEcr::Occupato);
    EXPECT_EQ(frame(), QStringList({"1-017"}));
}

// The old reprint answered 0 when the printer refused its commands, and
// carried on printing after a failed line.
TEST_F(CustomRtTest, ReprintAnswersItsFailures)
{
    struct Caso
    {
        const char *nome;
        QDateTime data;
        int numero;
        std::vector<std::pair<QByteArray, RispostaCopione>> copione;
        long esito;
        QStringList frame;
    };
    const std::vector<std::pair<QByteArray, RispostaCopione>> ultimo = {{"1004", {0, "0042"}},
                                                                       {"8006", {0, "000000100000000102"}}};
    // Puts the two answers that find the last receipt before those of the case, so that a case
    // names only what goes wrong after that point.
    auto con = [&](std::vector<std::pair<QByteArray, RispostaCopione>> v) {
        v.insert(v.begin(), ultimo.begin(), ultimo.end());
        return v;
    };
    const QStringList letto = {"1-004", "8-006 000000420042", "8-004 000000100", "8-004 000000101"};
    // A failure before 4-001 leaves no document to close. A refused 4-001 is answered as Fallito,
    // not with the link's code. After a failed line no further line is printed, but 4-004 still
    // closes the document and the line's error is the one returned. RIGA comes out as RIG because
    // of the characters dropped from each answer.
    const Caso casi[] = {
        {"a receipt by date", k3Marzo2024, 0, {}, StatoEcr::NonSupportato, {}},
        {"a receipt by number", QDateTime(), 3, {}, StatoEcr::NonSupportato, {}},
        {"the last number not read", QDateTime(), 0, {{"1004", {StatoEcr::TimeOut, ""}}}, StatoEcr::TimeOut, {"1-004"}},
        {"no last receipt", QDateTime(), 0, {{"1004", {0, "0000"}}}, StatoEcr::DocumentoNonTrovato, {"1-004"}},
        {"the receipt not found in the journal", QDateTime(), 0,
         {{"1004", {0, "0042"}}, {"8006", {1, ""}}}, 1, {"1-004", "8-006 000000420042"}},
        {"a journal line not read", QDateTime(), 0, con({{"8004", {0, "RIGA"}}, {"8004", {StatoEcr::TimeOut, ""}}}),
         StatoEcr::TimeOut, letto},
        {"the document not opened", QDateTime(), 0, con({{"4001", {StatoEcr::NonPronta, ""}}}), StatoEcr::Fallito,
         letto + QStringList({"4-001 1"})},
        {"a line not printed", QDateTime(), 0, con({{"4003", {0, ""}}, {"4003", {StatoEcr::NonPronta, ""}}}),
         StatoEcr::NonPronta, letto + QStringList({"4-001 1", "4-002", "4-003 115COPIA SCONTRINO", "4-003 103RIG", "4-004"})},
        {"the document not closed", QDateTime(), 0, con({{"4004", {StatoEcr::TimeOut, ""}}}), StatoEcr::TimeOut,
         letto + QStringList({"4-001 1", "4-002", "4-003 115COPIA SCONTRINO", "4-003 103RIG", "4-003 103RIG", "4-004"})},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        CustomRtComandi &dr = driver(40);
        p.rispondeSempre("8004", {0, "RIGA"}, 0);
        for (const auto &[comando, r] : c.copione)
            p.risponde(comando, r);
        // The two good journal lines are added where the case scripted none of its own; otherwise
        // they would be mixed with its answers.
        if (p.copione["8004"].empty())
            p.rispondeSempre("8004", {0, "RIGA"}, 2);
        EXPECT_EQ(dr.RistampaScontrino(c.data, c.numero), c.esito);
        EXPECT_EQ(frame(), c.frame);
    }
}

// A tax code that cannot fit the block used to break the close of a receipt
// already paid; now it is refused when it is given, and the receipt closes.
TEST_F(CustomRtTest, TaxCodeIsCheckedAndTheReceiptStillCloses)
{
    struct Caso
    {
        QString codice;
        long esito;
        QStringList blocco;   // the 3-010 lines' third and second line
    };
    // Sixteen characters fit exactly between "* " and " *" in a block of 20, and a seventeenth is
    // refused. An eleven-digit code gets the VAT heading and is padded to 16. An inner blank, a
    // control byte or an accented letter is refused too. An empty code is accepted and prints no
    // block.
    const Caso casi[] = {
        {QStringLiteral("RSSMRA80A01H501U"), 0, {"*  Codice fiscale  *", "* RSSMRA80A01H501U *"}},
        {QStringLiteral("01234567890"), 0, {"*  P. IVA cliente  *", "* 01234567890      *"}},
        {QStringLiteral("RSSMRA80A01H501UX"), StatoEcr::FuoriIntervallo, {}},
        {QStringLiteral("RSSMRA80A01H501U0123456789"), StatoEcr::FuoriIntervallo, {}},
        {QStringLiteral("RSS MRA"), StatoEcr::FuoriIntervallo, {}},
        {QStringLiteral("RSS\x03MRA"), StatoEcr::FuoriIntervallo, {}},
        {QStringLiteral("RSSMRÀ"), StatoEcr::FuoriIntervallo, {}},
        {QString(), 0, {}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.codice.toStdString());
        CustomRtComandi &dr = driver(40);
        EXPECT_EQ(dr.InviaCodiceFiscale(c.codice), c.esito);
        // After a refused code the close must go out without the block, with no trace of the text
        // that was turned down.
        EXPECT_EQ(dr.InviaChiusuraScontrino(0), 0);
        QStringList attese;
        if (!c.blocco.isEmpty()) {
            const QString stelle = QString(20, QLatin1Char('*')) + sp(12);
            attese << "3-010 132" + stelle << "3-010 132" + c.blocco.at(0) + sp(12) << "3-010 132" + c.blocco.at(1) + sp(12)
                   << "3-010 132" + stelle;
        }
        attese << "3-011" << "3-015";
        EXPECT_EQ(frame(), attese);
    }
}

// A close whose answer was lost is never sent again: the member answers the
// link's status and nothing after it goes out.
TEST_F(CustomRtTest, AClosingWhoseAnswerWasLostIsNotSentAgain)
{
    struct Caso
    {
        const char *nome;
        QByteArray comando;
        QStringList frame;
    };
    // A time-out at 3-011 or 3-015 ends the member at that frame, so the courtesy line or the
    // drawer behind it is not sent. In the third case one 3-010 goes out instead of four: the rest
    // of the block is given up, and the close carries on to the drawer.
    const Caso casi[] = {
        {"end of sale", "3011", {"3-010", "3-010", "3-010", "3-010", "3-011"}},
        {"end of receipt", "3015", {"3-010", "3-010", "3-010", "3-010", "3-011", "3-012", "3-015"}},
        {"tax code block", "3010", {"3-010", "3-011", "3-012", "3-015", "7-008"}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        CustomRtComandi &dr = driver(40, "APRI_CASSETTO=1");
        MsgBoxRecorder::instance().clear();
        p.risponde(c.comando, {StatoEcr::TimeOut, ""});
        dr.InviaCodiceFiscale(QStringLiteral("RSSMRA80A01H501U"));
        dr.InviaVarCourtesy(QStringLiteral("Grazie"));
        const long esito = dr.InviaChiusuraScontrino(0);
        QStringList comandi;
        // The first five characters are the command alone, since the data is not the point here.
        for (const QString &f : frame())
            comandi << f.left(5);
        EXPECT_EQ(comandi, c.frame);
        // A time-out of the block does not stop the close, which then ends well.
        const bool soloBlocco = c.comando == "3010";
        EXPECT_EQ(esito, soloBlocco ? 0L : long(StatoEcr::TimeOut));
        EXPECT_EQ(MsgBoxRecorder::instance().count(), soloBlocco ? 0 : 1) << "the printer may be blocked";
        if (!soloBlocco) {
            // The next receipt starts with the status check, not with the lost close.
            dr.InviaAperturaScontrino(0, QString());
            // The serial number is asked for because this driver has not opened a receipt before.
            EXPECT_EQ(frame(), QStringList({"1-008", "1-011"}));
        }
    }
}

// Texts from outside never carry a control byte or a frame delimiter into
// a frame, whatever the cleaning level says.
TEST_F(CustomRtTest, TextsFromOutsideAreMadeFitForAFrame)
{
    // The cleaning level is a setting and the two frame formats differ, so each model is tried at
    // both levels.
    for (const long modello : {CUSTOM_RT_RS232::kModello, CUSTOM_IP::kModello})
    for (const char *livello : {"CLEAN_CHARS_LEVEL=0", "CLEAN_CHARS_LEVEL=3"}) {
        SCOPED_TRACE(std::string(livello) + " model " + std::to_string(modello));
        CustomRtComandi &dr = driver(modello, livello);
        // The text holds STX, ETX, ACK, NAK, a line end and a tab. The literal is split after \x02
        // and \x03 because the C and D that follow are hex digits and would be taken into the
        // escape.
        const QString sporco = QStringLiteral("AB\x02" "C\x03" "D\x06\x15\r\nE\tF");
        dr.InviaAperturaScontrino(0, sporco);
        dr.InviaRiga(1, euro(100), 1, sporco, Currency(), 0);
        dr.InviaTesto(sporco);
        dr.InviaBarcode(sporco);
        dr.InviaBarcodeEx(QStringLiteral("QR"), 3, true, sporco);
        dr.InviaCodiceFiscale(sporco);
        dr.InviaVarCourtesy(sporco);
        dr.InviaChiusuraScontrino(0);
        dr.InviaIntestazione({sporco, QStringLiteral("  ") + sporco});
        if (modello == CUSTOM_IP::kModello)
            dr.AnnullaDocumentoSpeciale(k3Marzo2024, sporco, QString());
        p.risponde("7101", {0, "1"});
        dr.InviaAperturaPraticaReso(k3Marzo2024, 1, 1, sporco, QString());
        // Guards the loop below, which would pass without checking anything if the members had
        // sent nothing.
        EXPECT_GE(p.invii.size(), 14u);
        for (const StampanteCopione::Invio &i : p.invii) {
            SCOPED_TRACE(i.comando.toStdString() + " " + i.dati.toStdString());
            // The bytes are compared as unsigned: where char is signed, a byte from 80 up would be
            // negative and fail the check.
            for (const char b : i.dati)
                EXPECT_GE(uchar(b), 0x20);
        }
        p.invii.clear();
    }
}

TEST_F(CustomRtTest, OpeningOrderOfTheDrawerAndTheLotteryCode)
{
    struct Caso
    {
        long modello;
        long esitoLotteria;
        bool rt;
        long esito;
        QStringList frame;
    };
    const QString cassetto = "7-008 1 (senza risposta)";
    // The serial model sends the lottery code first, so a refused code leaves the drawer shut. The
    // network model opens the drawer first, and it is open even when the code is then refused.
    // Without RT the code is not sent and the opening succeeds.
    const Caso casi[] = {
        {40, 0, true, 0, {"1-011", "3-019 08ABCD1234", cassetto}},
        {40, 1, true, 1, {"1-011", "3-019 08ABCD1234"}},
        {40, 0, false, 0, {"1-011", cassetto}},
        {27, 0, true, 0, {"1-011", cassetto, "3-019 08ABCD1234"}},
        {27, 1, true, 1, {"1-011", cassetto, "3-019 08ABCD1234"}},
        {27, 0, false, 0, {"1-011", cassetto}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::to_string(c.modello) + " " + std::to_string(c.esitoLotteria));
        CustomRtComandi &dr = driver(c.modello, "APRI_CASSETTO=2");
        stato.ModoRT = c.rt;
        p.risponde("1008", {0, "25IAT12345"});
        // A first opening reads the serial number, so 1-008 stays out of the frames measured after
        // it. The answer for 3-019 is queued only later, so it serves the opening under test.
        dr.InviaAperturaScontrino(0, QString());
        frame();
        p.risponde("3019", {c.esitoLotteria, ""});
        EXPECT_EQ(dr.InviaAperturaScontrino(0, QStringLiteral("ABCD1234")), c.esito);
        EXPECT_EQ(frame(), c.frame);
    }
    // A busy printer opens nothing.
    CustomRtComandi &dr = driver(27, "APRI_CASSETTO=2");
    p.risponde("1008", {0, "25IAT12345"});
    p.risponde("1011", {0, "01"});
    EXPECT_EQ(dr.InviaAperturaScontrino(0, QStringLiteral("ABCD1234")), StatoEcr::Occupato);
    EXPECT_EQ(frame(), QStringList({"1-008", "1-011"}));
}

TEST_F(CustomRtTest, OtherCommands)
{
    struct Caso
    {
        const char *nome;
        std::function<long(CustomRtComandi &)> membro;
        long esito;
        QStringList frame;
    };
    // Header lines carry their row, a 1 and the length 32; they are cut or padded to that width
    // with leading blanks kept, and 6-301 then sends the number of rows. A barcode has three
    // setting digits and a three-digit length before its data. The last setting digit is the
    // height, held within limits: 0 is sent as 1 and 12 as 9.
    const Caso casi[] = {
        {"header",
         [](CustomRtComandi &d) {
             return d.InviaIntestazione({QStringLiteral("NEGOZIO"), QStringLiteral("    Via Roma 1"),
                                         QStringLiteral("Una riga di intestazione troppo lunga")});
         },
         0,
         {"6-302 1132" + pad("NEGOZIO", 32), "6-302 2132" + pad("    Via Roma 1", 32),
          "6-302 3132Una riga di intestazione troppo ", "6-301 3"}},
        {"VAT report", [](CustomRtComandi &d) { return d.InviaGiornaleIVA(); }, 0, {"2-103"}},
        {"department report", [](CustomRtComandi &d) { return d.InviaRapportoTotali(); }, 0, {"2-003"}},
        {"drawer", [](CustomRtComandi &d) { return d.InviaAperturaCassetto(); }, 0, {"7-008 1 (senza risposta)"}},
        {"text line", [](CustomRtComandi &d) { return d.InviaTesto(QStringLiteral("  Buona giornata  ")); }, 0,
         {"3-002 114Buona giornata"}},
        {"barcode", [](CustomRtComandi &d) { return d.InviaBarcode(QStringLiteral("8001234567890")); }, 0,
         {"3-021 1000138001234567890"}},
        {"EAN13 barcode low",
         [](CustomRtComandi &d) { return d.InviaBarcodeEx(QStringLiteral("EAN13"), 0, true, QStringLiteral("123")); },
         0, {"3-021 121003123"}},
        {"CODE39 barcode high",
         [](CustomRtComandi &d) { return d.InviaBarcodeEx(QStringLiteral("CODE39"), 12, false, QStringLiteral("AB")); },
         0, {"3-021 309002AB"}},
        {"UPC barcode",
         [](CustomRtComandi &d) { return d.InviaBarcodeEx(QStringLiteral("UPC"), 3, false, QStringLiteral("1")); },
         StatoEcr::NonSupportato, {}},
        {"departments", [](CustomRtComandi &d) { return d.ImpostaReparti({QStringLiteral("1")}); },
         StatoEcr::NonSupportato, {}},
        {"confirmation", [](CustomRtComandi &d) { return d.InviaConferma(); }, 0, {}},
        {"courtesy", [](CustomRtComandi &d) { return d.InviaCourtesy({QStringLiteral("x")}); }, 0, {}},
        {"display off", [](CustomRtComandi &d) { return d.Display(QStringLiteral("a"), QStringLiteral("b"), 1); }, 0, {}},
        {"header refused", [](CustomRtComandi &d) { return d.InviaIntestazione({"A", "B"}); }, 1, {"6-302 1132" + pad("A", 32)}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        CustomRtComandi &dr = driver(40);
        // The first line is refused, so neither the second line nor the closing 6-301 may follow.
        if (QByteArray(c.nome) == "header refused")
            p.risponde("6302", {1, ""});
        EXPECT_EQ(c.membro(dr), c.esito);
        EXPECT_EQ(frame(), c.frame);
    }

    CustomRtComandi &dr = driver(27, "DISPLAYON=1");
    EXPECT_EQ(dr.Display(QStringLiteral("Benvenuti"), QStringLiteral("Una riga troppo lunga"), 2), 0);
    EXPECT_EQ(dr.ClearDisplay(), 0);
    // Both display lines travel in one frame of 40 characters, each cut or filled to 20. Clearing
    // sends 40 blanks the same way.
    EXPECT_EQ(frame(true), QStringList({"7-007 " + pad("Benvenuti", 20) + "Una riga troppo lung", "7-007 " + sp(40)}));
    EXPECT_EQ(dr.GetOrdineTotali(), QStringList({"A", "B", "R", "N", "C", "CM", "CS", "CF", "SN", "TR", "1", "2", "3",
                                                 "4", "5", "6", "7", "8", "9"}));
    // The driver takes a lottery code at the opening of a receipt and at neither the void nor the
    // return, so a caller can ask before passing one.
    EXPECT_TRUE(dr.PrendeCodiceLotteria(MembroLotteria::InviaAperturaScontrino));
    EXPECT_FALSE(dr.PrendeCodiceLotteria(MembroLotteria::AnnullaDocumento));
    EXPECT_FALSE(dr.PrendeCodiceLotteria(MembroLotteria::InviaAperturaPraticaReso));
}

TEST_F(CustomRtTest, NonFiscalDocumentPrintsTheReceiptAsText)
{
    CustomRtComandi &dr = driver(40);
    // From this opening to its own close, the members used for a sale print text lines with 4-003
    // instead of sending 3-xxx commands, so nothing is registered as a sale.
    EXPECT_EQ(dr.InviaAperturaScontrinoNF(0), 0);
    EXPECT_EQ(dr.InviaRiga(2, euro(150), 1, QStringLiteral("Pane"), Currency(), 10), 0);
    EXPECT_EQ(dr.InviaSubtotale(Currency(), 0), 0);
    EXPECT_EQ(dr.InviaTotale(euro(500), QStringLiteral("C"), 0), 0);
    EXPECT_EQ(dr.InviaChiusuraScontrinoNF(0), 0);
    // Builds a text line as the printer takes it: a 1, the length in two digits and the text. An
    // empty line is therefore "100".
    auto riga = [](const QString &t) { return QStringLiteral("4-003 1%1").arg(t.size(), 2, 10, QLatin1Char('0')) + t; };
    // The driver works out the sums itself here: 2 x 1.50 less 10 per cent is 3.00 - 0.30 = 2.70,
    // and 5.00 in cash gives 2.30 back. The item line is filled to 32 characters with the amount
    // at the right end: 4 + 24 + 4.
    EXPECT_EQ(frame(), QStringList({"4-001 1", "4-002", riga("n. 2 X 1,50"), riga(pad("Sconto 10% ", 21) + "-0,30"),
                                    riga("Pane" + sp(24) + "2,70"), "4-003 100", riga("Subtotale" + sp(7) + "2,70"),
                                    "4-003 100", riga("TOTALE" + sp(22) + "2,70"), "4-003 100",
                                    riga("CONTANTE" + sp(20) + "5,00"), riga("RESTO" + sp(23) + "2,30"), "4-004"}));
}
