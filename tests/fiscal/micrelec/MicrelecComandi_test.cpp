// The Micrelec members: the packets of sale lines, discounts, payments,
// texts, displays, reports, barcodes and RT documents, the VAT table, and
// what is checked or cleaned before anything is sent.
#include "ProvaMicrelec.h"

using namespace prova_micrelec;

namespace {

Currency euro(double v) { return Currency::fromDouble(v); }
const QDateTime kData(QDate(2024, 3, 3), QTime(10, 0));

class MicrelecComandi : public Micrelec
{
protected:
    // A driver with its VAT table loaded: departments 1-4 on 22, 10, 4, 5.
    void pronto(const QByteArray &ini = QByteArray())
    {
        crea(ini);
        stato.MaxTextLen = 25;   // as the facade sets it for this model
        ASSERT_EQ(driver->VerificaRegistratoreConnesso(), 0);
        // Drops the packets of the connection test, so that a test's first list holds only what
        // its own calls sent.
        pacchetti();
    }
};

} // namespace

// The first connection test asks for the rates with "e/" and then for the departments from 10 down
// to 1. The second one on the same driver sends "?/" alone, which shows that the table is kept
// between calls.
TEST_F(MicrelecComandi, TheVatTableIsLoadedOnceByTheConnectionTest)
{
    crea();
    EXPECT_EQ(driver->VerificaRegistratoreConnesso(), 0);
    QStringList attesi = {"?/", "e/"};
    for (int d = 10; d >= 1; --d)
        attesi << QStringLiteral("d/%1/").arg(d);
    EXPECT_EQ(pacchetti(), attesi);
    EXPECT_EQ(driver->VerificaRegistratoreConnesso(), 0);
    EXPECT_EQ(pacchetti(true), QStringList({"?/"}));
    EXPECT_EQ(driver->InviaRiga(1, euro(1), 4, QStringLiteral("X"), Currency(), 0), 0);
    // Department 11 lies beyond the ten that were loaded: the line is still accepted and goes out
    // with rate 0, while department 4 carries its loaded rate 5.
    EXPECT_EQ(driver->InviaRiga(1, euro(1), 11, QStringLiteral("X"), Currency(), 0), 0);
    EXPECT_EQ(pacchetti(), QStringList({"3/S/X//1.000/1.00/4/5/", "3/S/X//1.000/1.00/11/0/"}));
}

TEST_F(MicrelecComandi, AVatTableTheDriverCannotUseIsNotLoaded)
{
    // A department without a VAT code: the box, code 0 and rate 0.
    crea();
    // Only the answer for department 7 is changed; the other packets keep the default answers, so
    // what follows can come from that department alone.
    fake.risposta = [](const QByteArray &p) {
        return p == "d/7/" ? MossaMicrelec::Risposta({"REP", "0"}) : NucleoMicrelec::Predefinita(p);
    };
    // A code 0 does not fail the connection test: the user sees the message and the result is
    // still 0.
    EXPECT_EQ(driver->VerificaRegistratoreConnesso(), 0);
    EXPECT_EQ(MsgBoxRecorder::instance().texts(), QStringList({"Dipartimento  7 non inizializzato nel campo IVA"}));

    // Fewer than five rates, or a VAT code beyond the table: a bad answer,
    // the table stays unloaded and the next test asks again.
    for (const auto &guasto : {std::pair<QByteArray, MossaMicrelec>{"e/", MossaMicrelec::Risposta({"22.00", "10.00"})},
                               {"d/3/", MossaMicrelec::Risposta({"REP", "7"})}}) {
        // A new driver for each fault, since one with its table already loaded would not ask for
        // it again.
        crea();
        fake.risposta = [&](const QByteArray &p) { return p == guasto.first ? guasto.second : NucleoMicrelec::Predefinita(p); };
        EXPECT_EQ(driver->VerificaRegistratoreConnesso(), StatoEcr::RispostaErrata) << guasto.first.constData();
        fake.risposta = nullptr;
        // Empties the list of the failed attempt, whose own "e/" would otherwise satisfy the check
        // two lines below.
        pacchetti();
        EXPECT_EQ(driver->VerificaRegistratoreConnesso(), 0);
        EXPECT_TRUE(pacchetti().contains(QStringLiteral("e/")));
    }
}

TEST_F(MicrelecComandi, SaleLinesAndTheirDiscounts)
{
    pronto();
    struct Caso
    {
        float qta;
        double prezzo;
        int reparto;
        const char *descrizione;
        // The discount as an amount, with percento as the percentage; no row sets both.
        double valore;
        float percento;
        // The result of the whole call. In the rows with a refused discount it is an error
        // although the sale line is in the list, so an error from InviaRiga does not mean that
        // nothing was sent.
        long esito;
        QStringList pacchetti;
    };
    // The sign of the quantity picks the kind: 2 goes out as "S" with 2.000, -1 as "R" with 1.000.
    // The last field is the rate of the department, 10 for department 2. A discount is a second
    // packet after the line, ending in 1 for an amount ("4/1.50/...") and in 0 for a percentage
    // ("4/10.00/...").
    const Caso casi[] = {
        {2, 1.5, 1, "MATITA", 0, 0, 0, {"3/S/MATITA//2.000/1.50/1/22/"}},
        {-1, 3, 2, "Reso", 0, 0, 0, {"3/R/Reso//1.000/3.00/2/10/"}},
        {1, 10, 3, "Penna", 1.5, 0, 0, {"3/S/Penna//1.000/10.00/3/4/", "4/1.50/Sconto 1,50//0/0/1/"}},
        {1, 10, 1, "Penna", 0, 10, 0, {"3/S/Penna//1.000/10.00/1/22/", "4/10.00/Sconto //0/0/0/"}},
        {1, 10, 1, "Penna", 0, 150, StatoEcr::FuoriIntervallo, {"3/S/Penna//1.000/10.00/1/22/"}},
        {1, 10, 1, "Penna", -1, 0, StatoEcr::NonSupportato, {"3/S/Penna//1.000/10.00/1/22/"}},
        {1, 10, 1, "Penna", 0, -5, StatoEcr::NonSupportato, {"3/S/Penna//1.000/10.00/1/22/"}},
        // "/" and control bytes never reach the frame; the text is cut first.
        {1, 1, 1, "A/B\x01" "C\tD", 0, 0, 0, {"3/S/AB C D//1.000/1.00/1/22/"}},
        {1, 1, 1, "Caffè lungo con panna montata", 0, 0, 0, {"3/S/Caffè lungo con panna mon//1.000/1.00/1/22/"}},
    };
    for (const Caso &c : casi) {
        // Reading the text as UTF-8 makes "è" one character, so the limit of 25 set in pronto()
        // falls after "mon" in the last row; counted in bytes it would fall one letter earlier.
        EXPECT_EQ(driver->InviaRiga(c.qta, euro(c.prezzo), c.reparto, QString::fromUtf8(c.descrizione), euro(c.valore),
                                    c.percento),
                  c.esito)
            << c.descrizione;
        EXPECT_EQ(pacchetti(), c.pacchetti) << c.descrizione;
    }
}

TEST_F(MicrelecComandi, IndexesAreCheckedBeforeAnythingIsSent)
{
    pronto();
    // With department 11 accepted in the VAT table test, 0 and 12 are the values just outside the
    // range 1 to 11.
    for (int reparto : {0, 12, -3}) {
        EXPECT_EQ(driver->InviaRiga(1, euro(1), reparto, QStringLiteral("X"), Currency(), 0), StatoEcr::FuoriIntervallo);
    }
    // Gift, voucher and down payment refer to a sale line that is not there.
    EXPECT_EQ(driver->InviaRigaOmaggio(), StatoEcr::FuoriIntervallo);
    EXPECT_EQ(driver->BuonoMonouso(euro(5)), StatoEcr::FuoriIntervallo);
    EXPECT_EQ(driver->StornoAcconto(euro(5)), StatoEcr::FuoriIntervallo);
    EXPECT_TRUE(pacchetti(true).isEmpty());

    // The three calls below build on this line. The gift takes its whole value, 3 x 2.50 = 7.50,
    // as one piece; the voucher and the down payment take the caller's amount, 5.00 and 2.00. All
    // three reuse its department 2 and rate 10.
    EXPECT_EQ(driver->InviaRiga(3, euro(2.5), 2, QStringLiteral("X"), Currency(), 0), 0);
    pacchetti();
    EXPECT_EQ(driver->InviaRigaOmaggio(), 0);
    EXPECT_EQ(driver->BuonoMonouso(euro(5)), 0);
    EXPECT_EQ(driver->StornoAcconto(euro(2)), 0);
    EXPECT_EQ(pacchetti(true), QStringList({"3/G/OMAGGIO//1.000/7.50/2/10/", "3/M/BUONO MONOUSO//1.000/5.00/2/10/",
                                            "3/B///1/2.00/2/10/"}));
}

// In the expected packets the number after "5/" is the totaliser and the next field the amount,
// written without trailing zeros: 12.5 stays "12.5" and 0.5 becomes ".5", unlike the two decimals
// of a sale line.
TEST_F(MicrelecComandi, PaymentsByKindAndTotaliserMaps)
{
    struct Caso
    {
        const char *ini;
        double importo;
        const char *tipo;
        // For meal tickets this is their count, sent as the last field ("////3"). With an empty
        // kind it names the totaliser itself: 4 gives "5/4/...", and 0 falls back to cash.
        int num;
        const char *pacchetto;
    };
    // A mapping in the ini text moves a kind to another totaliser: "CS" goes to 7 by default and
    // to 3 under "CM2CS3", and "TR" goes from 3 to 6 under "TR6" and keeps its count.
    const Caso casi[] = {
        {"ABBINATOTNOMINALI=C1R5\r\n", 12.5, "R", 0, "5/5/12.5//1.000000//"},
        {"", 0.5, "A", 0, "5/6/.5//1.000000//"},
        {"", 7, "TR", 3, "5/3/7//1.000000////3"},
        {"", 10, "C", 0, "5/1/10//1.000000//"},
        {"", 10, "N", 0, "5/2/10//1.000000//"},
        {"", 10, "CM", 0, "5/2/10//1.000000//"},
        {"", 10, "B", 0, "5/4/10//1.000000//"},
        {"", 10, "CS", 0, "5/7/10//1.000000//"},
        {"", 10, "CF", 0, "5/8/10//1.000000//"},
        {"", 10, "SN", 0, "5/9/10//1.000000//"},
        {"ABBINATOTNOMINALIXML7=CM2CS3\r\n", 10, "CS", 0, "5/3/10//1.000000//"},
        {"ABBINATOTNOMINALIXML7=TR6\r\n", 10, "TR", 2, "5/6/10//1.000000////2"},
        {"ABBINATOTNOMINALI=C1R5\r\nABBINATOTNOMINALIXML7=CM2\r\n", 4, "", 4, "5/4/4//1.000000//"},
        // Meal tickets counted 0 are cash, also through the cash mapping.
        {"", 10, "TR", 0, "5/1/10//1.000000//"},
        {"ABBINATOTNOMINALI=C7\r\n", 10, "TR", 0, "5/7/10//1.000000//"},
        {"", 10, "", 0, "5/1/10//1.000000//"},
        // A totaliser by its digit; any other kind is a meal ticket.
        {"", 10, "6", 0, "5/6/10//1.000000//"},
        {"", 10, "BUONI", 2, "5/3/10//1.000000////2"},
        {"", 10, "BUONI", 0, "5/1/10//1.000000//"},
    };
    for (const Caso &c : casi) {
        // The driver is made again for each row, so that the mapping of one row does not reach the
        // next.
        pronto(c.ini);
        EXPECT_EQ(driver->InviaTotale(euro(c.importo), QString::fromLatin1(c.tipo), c.num), 0);
        EXPECT_EQ(pacchetti(), QStringList({c.pacchetto})) << c.ini << " " << c.tipo << " " << c.num;
    }
    // Runs on the driver of the last row, which has no mapping; the discount at payment goes to
    // totaliser 10.
    EXPECT_EQ(driver->ScontoPagare(euro(1)), 0);
    EXPECT_EQ(pacchetti(), QStringList({"5/10/1//1.000000//"}));
}

TEST_F(MicrelecComandi, TheCustomerCodeIsPrintedBeforeThePayment)
{
    // DEBUG=1 asks for the trace that the check on the log below searches for the tax code.
    pronto("DEBUG=1\r\n");
    // Eleven digits are printed as "P.IVA" and the sixteen-character code as "C.F.", in both cases
    // ahead of the payment packet.
    for (const auto &[codice, riga] : {std::pair<const char *, const char *>{"12345678901", "7/1/5/P.IVA 12345678901/"},
                                       {"RSSMRA80A01H501U", "7/1/5/C.F. RSSMRA80A01H501U/"}}) {
        driver->InviaCodiceFiscale(QString::fromLatin1(codice));
        EXPECT_EQ(driver->InviaTotale(euro(1), QStringLiteral("C"), 0), 0);
        EXPECT_EQ(pacchetti(), QStringList({riga, "5/1/1//1.000000//"}));
        // Printed once, then cleared.
        driver->InviaTotale(euro(1), QStringLiteral("C"), 0);
        EXPECT_EQ(pacchetti(), QStringList({"5/1/1//1.000000//"}));
    }
    EXPECT_FALSE(log.testo().contains(QStringLiteral("RSSMRA80A01H501U"))) << "the tax code stays out of the trace";
    // A code of five characters fits neither form: both payments go out with no line before them,
    // and neither reports an error through the list.
    driver->InviaCodiceFiscale(QStringLiteral("12345"));
    driver->InviaTotale(euro(1), QStringLiteral("C"), 0);
    driver->InviaTotale(euro(1), QStringLiteral("C"), 0);
    EXPECT_EQ(pacchetti(), QStringList({"5/1/1//1.000000//", "5/1/1//1.000000//"}));
}

// Four calls give two packets. When both an amount and a percentage are passed the amount wins, so
// 2 with 10 sends "4/2.00/...". Zero for both is a success that sends nothing, and 101 is refused
// before sending. The field before the last is 1 here and 0 in the discount of a single line.
TEST_F(MicrelecComandi, SubtotalDiscounts)
{
    pronto();
    EXPECT_EQ(driver->InviaSubtotale(euro(2), 10), 0);
    EXPECT_EQ(driver->InviaSubtotale(Currency(), 12.5f), 0);
    EXPECT_EQ(driver->InviaSubtotale(Currency(), 0), 0);
    EXPECT_EQ(driver->InviaSubtotale(Currency(), 101), StatoEcr::FuoriIntervallo);
    EXPECT_EQ(pacchetti(), QStringList({"4/2.00/Sconto 2,00//0/1/1/", "4/12.50/Sconto //0/1/0/"}));
}

TEST_F(MicrelecComandi, TextsDisplaysReportsAndTheDrawer)
{
    pronto();
    // A blank text succeeds without a packet. The next one loses its slash and line end but keeps
    // its leading spaces.
    EXPECT_EQ(driver->InviaTesto(QStringLiteral("   ")), 0);
    EXPECT_EQ(driver->InviaTesto(QStringLiteral("  Grazie/arrivederci\r\n")), 0);
    // Each display row is a packet of its own, "7/0/1" and "7/0/2", cut to 20 characters: "Totale
    // 12,50 euro e " keeps its final space. A blank second row sends no packet, as the next call
    // shows.
    EXPECT_EQ(driver->Display(QStringLiteral("Totale 12,50 euro e resto"), QStringLiteral("Resto\x02 1/2"), 3), 0);
    EXPECT_EQ(driver->Display(QStringLiteral("Solo"), QStringLiteral("  "), 3), 0);
    // The text is split into three fields of up to 32 characters: 40 gives 32 and 8, 70 gives 32,
    // 32 and 6, and unused fields stay empty.
    EXPECT_EQ(driver->InviaVarCourtesy(QString(40, QLatin1Char('x'))), 0);
    EXPECT_EQ(driver->InviaVarCourtesy(QStringLiteral("Ciao")), 0);
    EXPECT_EQ(driver->InviaVarCourtesy(QString(70, QLatin1Char('y'))), 0);
    // This call and the next three give "q/1/", "x/4/1/10/", "x/7/0/0/" and "m/", in that order.
    EXPECT_EQ(driver->InviaAperturaCassetto(), 0);
    EXPECT_EQ(driver->InviaRapportoTotali(), 0);
    EXPECT_EQ(driver->InviaChiusuraFiscale(), 0);
    EXPECT_EQ(driver->InviaChiusuraScontrinoNF(1), 0);
    EXPECT_EQ(driver->RistampaScontrino(kData, 0), 0);
    EXPECT_EQ(pacchetti(), QStringList({"7/1/1/  Graziearrivederci/",
                                        "7/0/1/Totale 12,50 euro e /", "7/0/2/Resto 12/", "7/0/1/Solo/",
                                        "j/" + QString(32, 'x') + "/" + QString(8, 'x') + "//0/", "j/Ciao///0/",
                                        "j/" + QString(32, 'y') + "/" + QString(32, 'y') + "/" + QString(6, 'y') + "/0/",
                                        "q/1/", "x/4/1/10/", "x/7/0/0/", "m/", "@/1/1//////1/"}));
}

TEST_F(MicrelecComandi, MembersThatAnswerAConstant)
{
    pronto();
    EXPECT_EQ(driver->InviaCourtesy({}), StatoEcr::NonSupportato);
    EXPECT_EQ(driver->InviaIntestazione({}), StatoEcr::NonSupportato);
    EXPECT_EQ(driver->InviaGiornaleIVA(), StatoEcr::NonSupportato);
    EXPECT_EQ(driver->ImpostaReparti({}), StatoEcr::NonSupportato);
    EXPECT_EQ(driver->StampaDGFE(1, kData, kData, 1, 2), StatoEcr::NonSupportato);
    EXPECT_EQ(driver->InviaConferma(), 0);
    EXPECT_EQ(driver->PaperEndResume(), 0);
    EXPECT_EQ(driver->ClearDisplay(), 0);
    EXPECT_EQ(driver->GetOrdineTotali(), QStringList({"A", "B", "R", "N", "C", "CM", "CS", "CF", "SN", "TR", "1", "2",
                                                      "3", "4", "5", "6", "7", "8", "9"}));
    // "LASTSCO" answers with two lines, one for the number and one for the total; the other query
    // gets one line that repeats its name in the case it was given.
    EXPECT_EQ(driver->Query(QStringLiteral("LASTSCO")), QStringLiteral("NUM: ERR NOT_SUPPORTED\r\nTOT: ERR NOT_SUPPORTED"));
    EXPECT_EQ(driver->Query(QStringLiteral("mat")), QStringLiteral("mat: ERR NOT_SUPPORTED"));
    EXPECT_TRUE(pacchetti(true).isEmpty());
}

// Heights are held between 40 and 200: 10 becomes 40, 500 becomes 200, and 50 and 60 pass
// unchanged. The third field is 2 when the text under the bars is asked for and 0 when not, and
// the number before the data is its length after cleaning.
TEST_F(MicrelecComandi, BarcodesAndTheirHeights)
{
    pronto();
    // The final digit of the EAN codes is not sent, so 13 digits become 12 and 8 become 7. The
    // UPCA text of 13 digits also loses its first one, leaving 11.
    EXPECT_EQ(driver->InviaBarcodeEx(QStringLiteral("EAN13"), 10, true, QStringLiteral("8001234567890")), 0);
    EXPECT_EQ(driver->InviaBarcodeEx(QStringLiteral("EAN8"), 500, false, QStringLiteral("12345678")), 0);
    EXPECT_EQ(driver->InviaBarcodeEx(QStringLiteral("UPCA"), 50, false, QStringLiteral("0123456789012")), 0);
    EXPECT_EQ(driver->InviaBarcodeEx(QStringLiteral("CODE39"), 60, true, QStringLiteral("AB-12")), 0);
    EXPECT_EQ(driver->InviaBarcodeEx(QStringLiteral("CODE128"), 60, false, QStringLiteral("x\x01y")), 0);
    // In a QR text "/" becomes "~", and each CR or LF becomes one backslash, which makes the eight
    // characters counted in the packet. The kind is matched by case: "qr" below returns 0 and
    // sends nothing.
    EXPECT_EQ(driver->InviaBarcodeEx(QStringLiteral("QR"), 0, false, QStringLiteral("a/b\r\nc\rd")), 0);
    EXPECT_EQ(driver->InviaBarcodeEx(QStringLiteral("qr"), 0, false, QStringLiteral("x")), 0);
    EXPECT_EQ(pacchetti(true), QStringList({"[/40/2/2/67/12/800123456789/", "[/200/2/0/68/7/1234567/",
                                            "[/50/2/0/65/11/12345678901/", "[/60/2/2/69/5/AB-12/", "[/60/2/0/73/2/xy/",
                                            "[/24/0/0/99/8/a~b\\\\c\\d/"}));
}

TEST_F(MicrelecComandi, TheReceiptOpeningChecksTheRtStateAndSendsTheLotteryCode)
{
    pronto();
    // The lottery code is trimmed, loses its slash and is padded with spaces to eight characters,
    // "ABCD12  "; the longer code below is cut to its first eight.
    EXPECT_EQ(driver->InviaAperturaScontrino(1, QStringLiteral(" AB/CD12 ")), 0);
    EXPECT_TRUE(stato.ModoRT);
    EXPECT_EQ(pacchetti(true), QStringList({",/10", "a/", "a/", "I/ABCD12  /0/"}));
    EXPECT_EQ(driver->InviaAperturaScontrino(1, QStringLiteral("ABCDEFGHIJK")), 0);
    EXPECT_EQ(pacchetti(), QStringList({",/10", "I/ABCDEFGH/0/"}));

    // Outside RT mode no lottery code; an answer without the RT state is
    // the opening's own error.
    fake.mosse = {MossaMicrelec::Risposta({"0"})};
    EXPECT_EQ(driver->InviaAperturaScontrino(1, QStringLiteral("ABCD1234")), 0);
    EXPECT_FALSE(stato.ModoRT);
    EXPECT_EQ(pacchetti(), QStringList({",/10"}));
    fake.mosse = {MossaMicrelec::Risposta()};
    EXPECT_EQ(driver->InviaAperturaScontrino(1, QString()), StatoEcr::FuoriIntervallo);
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_TRUE(MsgBoxRecorder::instance().last().text.endsWith(QStringLiteral(" su apertura scontrino")));

    // A busy printer: 200, the lottery code still goes.
    stato.ModoRT = true;
    pacchetti();
    // The first move answers ",/10" and keeps RT mode on, the second answers the frame after it.
    // Once the two are used up, risposta meets every "a/" with error 07, so the sale line is
    // refused as well and its packet is missing from the list.
    fake.mosse = {MossaMicrelec::Risposta({"1"}), MossaMicrelec::Risposta({"12345678", "0", "AB"})};
    fake.risposta = [](const QByteArray &p) { return p == "a/" ? MossaMicrelec::Errore("07") : NucleoMicrelec::Predefinita(p); };
    EXPECT_EQ(driver->InviaAperturaScontrino(1, QString()), StatoEcr::Occupato);
    EXPECT_EQ(driver->InviaRiga(1, euro(1), 1, QStringLiteral("X"), Currency(), 0), StatoEcr::Occupato);
    EXPECT_EQ(pacchetti(), QStringList({",/10"}));
}

TEST_F(MicrelecComandi, RtVoidsAndReturns)
{
    pronto();
    // Before the RT state is known these four calls are refused, and the list stays empty.
    EXPECT_EQ(driver->AnnullaDocumento(kData, 12, 345, Currency(), QString(), QString()), StatoEcr::NonSupportato);
    EXPECT_EQ(driver->InviaAperturaPraticaReso(kData, 12, 345, QString(), QString()), StatoEcr::NonSupportato);
    EXPECT_EQ(driver->AnnullaDocumentoSpeciale(kData, QStringLiteral("X"), QString()), StatoEcr::NonSupportato);
    EXPECT_EQ(driver->InviaAperturaPraticaResoSpeciale(kData, QStringLiteral("X"), QString()), StatoEcr::NonSupportato);
    EXPECT_TRUE(pacchetti(true).isEmpty());

    ASSERT_TRUE(driver->IsRT());
    stato.ModoRT = true;
    pacchetti();
    // The packet swaps the two numbers: 12 and 345 go out as "345/12". With this serial number it
    // ends there, without "LOT"; with the other printer's number the lottery code and the serial
    // number follow, the latter without its slash, and the 0 becomes an empty field.
    EXPECT_EQ(driver->AnnullaDocumento(kData, 12, 345, euro(9), QStringLiteral("12MAB345678"), QStringLiteral("LOT")), 0);
    EXPECT_EQ(driver->AnnullaDocumento(kData, 12, 0, euro(9), QStringLiteral("99MZZ1/2"), QStringLiteral("LOT12345")), 0);
    EXPECT_EQ(driver->AnnullaDocumentoSpeciale(kData, QStringLiteral("V1"), QStringLiteral("L1")), 0);
    // A return puts the serial number before the lottery code, the reverse of a void.
    EXPECT_EQ(driver->InviaAperturaPraticaReso(kData, 3, 4, QStringLiteral("99MZZ12"), QStringLiteral("LOT1")), 0);
    // With an empty last argument "V2" is left out too; with "L2" both are sent, "L2" first.
    EXPECT_EQ(driver->InviaAperturaPraticaResoSpeciale(kData, QStringLiteral("V2"), QString()), 0);
    EXPECT_EQ(driver->InviaAperturaPraticaResoSpeciale(kData, QStringLiteral("V2"), QStringLiteral("L2")), 0);
    EXPECT_EQ(pacchetti(true), QStringList({"+/1/03032024/345/12/", "+/1/03032024//12/LOT12345/99MZZ12/",
                                            "+/1/03032024///L1/V1/", "-/03032024/4/3/99MZZ12/LOT1/", "-/03032024////",
                                            "-/03032024////L2/V2/"}));

    // A return of this printer's receipt: lines as "N", no payment, and the
    // close ends the return document with its own outcome.
    EXPECT_EQ(driver->InviaAperturaPraticaReso(kData, 3, 4, QString(), QString()), 0);
    EXPECT_EQ(driver->InviaRiga(1, euro(2), 1, QStringLiteral("X"), Currency(), 0), 0);
    EXPECT_EQ(driver->InviaTotale(euro(2), QStringLiteral("C"), 0), 0);
    // Four NAKs use up the attempts of one close, which then reports a time-out. The return stays
    // open, so the second close sends the same packet again and succeeds: four and one make the
    // five "5/1/0////" in the list.
    fake.mosse = {MossaMicrelec::Semplice(MossaMicrelec::Tipo::Nak), MossaMicrelec::Semplice(MossaMicrelec::Tipo::Nak),
                  MossaMicrelec::Semplice(MossaMicrelec::Tipo::Nak), MossaMicrelec::Semplice(MossaMicrelec::Tipo::Nak)};
    EXPECT_EQ(driver->InviaChiusuraScontrino(1), StatoEcr::TimeOut);
    EXPECT_EQ(driver->InviaChiusuraScontrino(1), 0);
    EXPECT_EQ(pacchetti(), QStringList({"-/03032024/4/3/", "3/N/X//1.000/2.00/1/22/", "5/1/0////", "5/1/0////",
                                        "5/1/0////", "5/1/0////", "5/1/0////"}));
    // The next opening ends it.
    EXPECT_EQ(driver->InviaAperturaScontrino(2, QString()), 0);
    // An ordinary close leaves no "5/1/0////" in the list, which shows that the return was over;
    // the two ",/10" belong to the two openings.
    EXPECT_EQ(driver->InviaChiusuraScontrino(2), 0);
    EXPECT_EQ(driver->InviaAperturaScontrinoNF(2), 0);
    EXPECT_EQ(pacchetti(), QStringList({",/10", ",/10"}));
}
