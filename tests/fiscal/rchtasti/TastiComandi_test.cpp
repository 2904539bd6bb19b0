// The receipt members of the two key-code models as the fake register sees
// them: the key sequences and sale records of rows, discounts, subtotals,
// payments, tax codes, text, drawer and reports.
#include "ProvaTasti.h"
#include "shell/clsLogFile.h"

#include <QTemporaryDir>

namespace {

// The expected sale record is the letter r, the name in 20 columns, eight digits of cents, a blank
// and two digits of department. leftJustified pads but does not cut, so a longer name must be
// given already shortened.
QString record(const char *descrizione, const char *centesimi, const char *reparto)
{
    return QStringLiteral("r") + QString::fromLatin1(descrizione).leftJustified(20, QLatin1Char(' '))
        + QString::fromLatin1(centesimi) + QLatin1Char(' ') + QString::fromLatin1(reparto);
}

// The text goes through the driver's own EncodeText, so these comparisons pin which line is sent
// and when, not how its characters are coded.
QString testo(const TastiDriver &d, const QString &t) { return FakeTasti::Leggibile("u" + d.EncodeText(t)); }

} // namespace

TEST_F(ProvaTasti, AReceiptOnModel18)
{
    scriviIni("LOCK_ECR_KBD=1\r\nTEST_ECR_BUSY=1\r\n");
    auto d = crea<RCH_MIZAR>();
    EXPECT_EQ(d->InviaAperturaScontrino(1, QString()), 0);
    // The raw amount is in ten-thousandths, so 15000 is 1.50 and becomes 00000150. A quantity of 2
    // goes first as keys, 1202 1053, and the sale record follows.
    EXPECT_EQ(d->InviaRiga(2, Currency::fromRaw(15000), 3, QStringLiteral("PANE"), Currency(), 0), 0);
    // A quantity of 1 sends no keys. The name is cut to 20 characters, and the discount goes after
    // the record as 10.00 followed by key 1015.
    EXPECT_EQ(d->InviaRiga(1, Currency::fromUnits(2), 1, QStringLiteral("LATTE INTERO FRESCO ALTA"), Currency(), 10), 0);
    // A broken quantity is keyed with three decimals, 1.500, and a discount by value is 0.50
    // followed by 1018 in place of 1015.
    EXPECT_EQ(d->InviaRiga(1.5f, Currency::fromUnits(1), 12, QStringLiteral("MELE"), Currency::fromRaw(5000), 0), 0);
    // A return has no sale record and its name is not sent: quantity, price 1.50, key 1032 and the
    // department key 1103 travel in one sequence.
    EXPECT_EQ(d->InviaRiga(-1, Currency::fromRaw(15000), 3, QStringLiteral("RESO"), Currency(), 0), 0);
    // A quantity of zero gives the same record as a quantity of one, with no quantity keys.
    EXPECT_EQ(d->InviaRiga(0, Currency::fromUnits(1), 1, QStringLiteral("X"), Currency(), 0), 0);
    // Nothing is sent yet. The code waits for the first payment, which sends the subtotal 1035,
    // then the code between two lines of stars, then its own keys; the second payment repeats none
    // of it.
    EXPECT_EQ(d->InviaCodiceFiscale(QStringLiteral("12345678901")), 0);
    EXPECT_EQ(d->InviaTotale(Currency::fromUnits(5), QStringLiteral("C"), 0), 0);
    EXPECT_EQ(d->InviaTotale(Currency(), QStringLiteral("CM"), 3), 0);
    EXPECT_EQ(d->InviaChiusuraScontrino(1), 0);

    // The first two commands come from the opening and 002 from the close. Between them each sale
    // record travels under 110 and each key sequence under 100, so the order here mirrors the
    // sequences below.
    EXPECT_EQ(fake.comandi, QStringList({"110", "001", "100", "110", "110", "100", "100", "110", "100", "100", "110",
                                         "100", "100", "100", "100", "100", "100", "100", "002"}));
    const QString stelle = testo(*d, QString(16, QLatin1Char('*')));
    EXPECT_EQ(fake.Sequenze(),
              QStringList({"u 1202 1053", record("PANE", "00000150", "03"),
                           record("LATTE INTERO FRESCO ", "00000200", "01"), "u 1201 1200 1046 1200 1200 1015",
                           "u 1201 1046 1205 1200 1200 1053", record("MELE", "00000100", "12"),
                           "u 1200 1046 1205 1200 1018",
                           "u 1201 1053 1201 1046 1205 1200 1032 1103",
                           record("X", "00000100", "01"),
                           "u 1035", stelle, testo(*d, QStringLiteral("* Partita IVA  *")),
                           testo(*d, QStringLiteral("12345678901")), stelle,
                           "u 1205 1046 1200 1200 1001", "u 1003"}));
}

TEST_F(ProvaTasti, ModelsKeepNothingOpenWithTheirSettingsOff)
{
    auto d = crea<RCH_MIZAR>();
    EXPECT_EQ(d->InviaAperturaScontrino(1, QString()), 0);
    EXPECT_EQ(d->InviaChiusuraScontrino(1), 0);
    auto g = crea<RCHG2000>();
    EXPECT_EQ(g->InviaAperturaScontrino(1, QString()), 0);
    EXPECT_EQ(g->InviaChiusuraScontrino(1), 0);
    // An empty line proves something only after a pause long enough for late bytes to arrive.
    Assesta(orologio);
    EXPECT_TRUE(fake.grezzo.isEmpty());
}

TEST_F(ProvaTasti, AFailedRowStopsBeforeItsDiscountKeys)
{
    auto d = crea<RCH_MIZAR>();
    // The sale record is refused: its discount would fall on the row before.
    fake.risposteParametri = {kNak};
    EXPECT_EQ(d->InviaRiga(1, Currency::fromUnits(2), 1, QStringLiteral("X"), Currency(), 10), StatoEcr::Fallito);
    Assesta(orologio);
    EXPECT_EQ(fake.Sequenze(), QStringList({record("X", "00000200", "01")}));

    // The quantity is refused: neither record nor discount goes.
    fake.parametri.clear();
    fake.risposteParametri = {kNak};
    // With a quantity of 3 the first block is the quantity itself, and its refusal ends the row
    // there.
    EXPECT_EQ(d->InviaRiga(3, Currency::fromUnits(2), 1, QStringLiteral("X"), Currency(), 10), StatoEcr::Fallito);
    Assesta(orologio);
    EXPECT_EQ(fake.Sequenze(), QStringList({"u 1203 1053"}));

    // A department or price that does not fit its digits goes nowhere.
    fake.parametri.clear();
    // The record has two digits for the department and eight for the price, without a sign, so 100
    // and -2.00 are both refused before anything is sent.
    EXPECT_EQ(d->InviaRiga(1, Currency::fromUnits(2), 100, QStringLiteral("X"), Currency(), 0), StatoEcr::FuoriIntervallo);
    EXPECT_EQ(d->InviaRiga(1, Currency::fromUnits(-2), 1, QStringLiteral("X"), Currency(), 0), StatoEcr::FuoriIntervallo);
    EXPECT_TRUE(fake.parametri.empty());
}

TEST_F(ProvaTasti, ADescriptionNeverEndsTheSaleRecordEarly)
{
    auto d = crea<RCH_MIZAR>();
    // The control characters are dropped and the letters around them close up to ABC. The literal
    // is split after \x03 and \x02 because a hexadecimal escape would otherwise take the B or C
    // that follows as one more digit.
    EXPECT_EQ(d->InviaRiga(1, Currency::fromUnits(1), 2, QStringLiteral("A\x19\x03" "B\x01\x04\x02" "C"), Currency(), 0), 0);
    EXPECT_EQ(fake.frameErrati, 0);
    EXPECT_EQ(fake.Sequenze(), QStringList({record("ABC", "00000100", "02")}));
}

TEST_F(ProvaTasti, SubtotalsPaymentKeysAndTheTaxCode)
{
    auto d = crea<RCH_MIZAR>();
    // A plain subtotal clears the pending one; one with a discount keeps it.
    d->InviaRiga(1, Currency::fromUnits(1), 1, QStringLiteral("X"), Currency(), 0);
    EXPECT_EQ(d->InviaSubtotale(Currency(), 0), 0);
    EXPECT_EQ(d->InviaTotale(Currency(), QStringLiteral("C"), 0), 0);
    // The discount goes in the same sequence as its subtotal, 1035 then 1.00 and 1018, and the
    // payment after it still sends 1035 again.
    EXPECT_EQ(d->InviaSubtotale(Currency::fromUnits(1), 0), 0);
    EXPECT_EQ(d->InviaTotale(Currency(), QStringLiteral("C"), 0), 0);
    // A negative value is a surcharge: the digits go without a sign and the key changes, 1016 for
    // the percentage and 1019 for the amount.
    EXPECT_EQ(d->InviaSubtotale(Currency(), -5), 0);
    EXPECT_EQ(d->InviaSubtotale(Currency::fromRaw(-2500), 0), 0);
    EXPECT_EQ(fake.Sequenze(), QStringList({record("X", "00000100", "01"), "u 1035", "u 1001",
                                            "u 1035 1201 1046 1200 1200 1018", "u 1035", "u 1001",
                                            "u 1035 1205 1046 1200 1200 1016", "u 1035 1200 1046 1202 1205 1019"}));
    // This clears the pending subtotal, so each payment below sends a single key.
    d->InviaSubtotale(Currency(), 0);

    struct Caso
    {
        const char *tipo;
        int numero;
        const char *tasto;
    };
    // C takes no notice of its number, so C 5 is still 1001. CM and TR add theirs to 1000, while a
    // number of 0 or 10 falls to 1001.
    const Caso casi[] = {{"C", 5, "1001"}, {"N", 0, "1002"}, {"R", 0, "1003"}, {"B", 0, "1004"}, {"A", 0, "1005"},
                         {"CM", 3, "1003"}, {"CM", 0, "1001"}, {"TR", 9, "1009"}, {"SN", 10, "1001"}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.tipo);
        fake.parametri.clear();
        EXPECT_EQ(d->InviaTotale(Currency(), QString::fromLatin1(c.tipo), c.numero), 0);
        EXPECT_EQ(fake.Sequenze(), QStringList({QStringLiteral("u ") + QLatin1String(c.tasto)}));
    }

    // A tax code of 16 characters; a failing line stops the payment and the code is gone.
    fake.parametri.clear();
    d->InviaCodiceFiscale(QStringLiteral("RSSMRA80A01H501U"));
    // The stars are accepted and the heading after them is refused, so neither the code nor the
    // payment is sent.
    fake.risposteParametri = {kAck, kNak};
    EXPECT_EQ(d->InviaTotale(Currency::fromUnits(1), QStringLiteral("C"), 0), StatoEcr::Fallito);
    Assesta(orologio);
    EXPECT_EQ(fake.Sequenze(), QStringList({testo(*d, QString(16, QLatin1Char('*'))),
                                            testo(*d, QStringLiteral("* Cod. fiscale *"))}));
    fake.parametri.clear();
    // The same payment now goes alone: the code was forgotten with the failure and is not printed
    // on a later receipt.
    EXPECT_EQ(d->InviaTotale(Currency::fromUnits(1), QStringLiteral("C"), 0), 0);
    EXPECT_EQ(fake.Sequenze(), QStringList({"u 1201 1046 1200 1200 1001"}));
}

TEST_F(ProvaTasti, ReportsDrawerTextAndWhatModel18DoesNotDo)
{
    auto d = crea<RCH_MIZAR>();
    EXPECT_EQ(d->InviaChiusuraFiscale(), 0);
    EXPECT_EQ(d->InviaGiornaleIVA(), 0);
    EXPECT_EQ(d->InviaRapportoTotali(), 0);
    EXPECT_EQ(d->InviaAperturaCassetto(), 0);
    EXPECT_EQ(d->InviaTesto(QStringLiteral("Grazie")), 0);
    // The exact count is required before the entries are read by index, and it shows that each of
    // the five calls sent one block.
    ASSERT_EQ(fake.parametri.size(), 5u);
    // The block is a u followed by codes of four digits: 3, 1058, 1, 1001, 1, 1058. The VAT report
    // on the next line starts with 2 and keys 10, and the totals report starts with 2 and keys 1.
    EXPECT_EQ(fake.parametri[0], "u120310581201100112011058");
    EXPECT_EQ(fake.parametri[1], "u1202105812011200100112011058");
    EXPECT_EQ(fake.parametri[2], "u120210581201100112011058");
    EXPECT_EQ(fake.parametri[3], "u1059");
    // The text is put in capitals before it is encoded.
    EXPECT_EQ(fake.parametri[4], "u" + d->EncodeText(QStringLiteral("GRAZIE")));

    // The raw bytes so far are dropped, so the emptiness check after the pause covers only the
    // calls in between.
    fake.grezzo.clear();
    const QDateTime t(QDate(2026, 1, 1), QTime(0, 0));
    EXPECT_EQ(d->InviaAperturaScontrinoNF(1), 300);
    EXPECT_EQ(d->InviaChiusuraScontrinoNF(1), 300);
    EXPECT_EQ(d->AnnullaDocumento(t, 1, 1, Currency(), QString(), QString()), 300);
    EXPECT_EQ(d->InviaAperturaPraticaReso(t, 1, 1, QString(), QString()), 300);
    EXPECT_EQ(d->InviaBarcodeEx(QStringLiteral("EAN13"), 1, true, QStringLiteral("1")), 300);
    EXPECT_EQ(d->RistampaScontrino(t, 1), 300);
    // The journal print and the department set-up send nothing, so the
    // register's key stays where it was.
    EXPECT_EQ(d->ImpostaReparti({QStringLiteral("R1=PANE,4,1")}), 300);
    EXPECT_EQ(d->StampaDGFE(1, t, t, 1, 2), 300);
    // These four report success although nothing is sent, unlike the members above, which return
    // 300; the two after them throw instead.
    EXPECT_EQ(d->PaperEndResume(), 0);
    EXPECT_EQ(d->ClearDisplay(), 0);
    EXPECT_EQ(d->Display(QStringLiteral("a"), QStringLiteral("b"), 3), 0);
    EXPECT_EQ(d->InviaIntestazione({QStringLiteral("a")}), 0);
    EXPECT_THROW(d->InviaRigaOmaggio(), MembroNonSupportato);
    EXPECT_THROW(d->IsRT(), MembroNonSupportato);
    Assesta(orologio);
    EXPECT_TRUE(fake.grezzo.isEmpty());

    EXPECT_EQ(d->GetSerialNo(), QString());
    // The answer has the form of a normal one with ERR in place of the values, and an unknown
    // question is echoed with the same ending.
    EXPECT_EQ(d->Query(QStringLiteral("MAT")), QStringLiteral("MAT: ERR ERR NOT_SUPPORTED"));
    EXPECT_EQ(d->Query(QStringLiteral("LASTSCO")), QStringLiteral("NUM: ERR NOT_SUPPORTED\r\nTOT: ERR NOT_SUPPORTED"));
    EXPECT_EQ(d->Query(QStringLiteral("XYZ")), QStringLiteral("XYZ: ERR NOT_SUPPORTED"));
    // Ten letter codes come first in this order and nine more entries follow, ending with 9.
    const QStringList ordine = d->GetOrdineTotali();
    EXPECT_EQ(ordine.size(), 19);
    EXPECT_EQ(ordine.mid(0, 10), QStringList({"A", "B", "R", "N", "C", "CM", "CS", "CF", "SN", "TR"}));
    EXPECT_EQ(ordine.last(), QStringLiteral("9"));
}

TEST_F(ProvaTasti, TheG2000KeysItsOwnTable)
{
    // The limit is set before the driver is made, and it is what cuts RESO MERCE to RESO below.
    stato.MaxTextLen = 4;
    auto g = crea<RCHG2000>();
    // Key 1053 is the decimal point here, while model 18 uses it for the quantity; the quantity
    // key is 1060. So 2 pieces are 1202 1060, and 12.5 per cent is 1201 1202 1053 1205 1018.
    EXPECT_EQ(g->InviaRiga(2, Currency::fromRaw(15000), 3, QStringLiteral("PANE"), Currency(), 12.5f), 0);
    // Quantities carry no trailing zeros, 1.5 and not 1.500, and amounts are keyed in cents
    // without a point: 0.50 is 1205 1200.
    EXPECT_EQ(g->InviaRiga(1.5f, Currency::fromUnits(1), 1, QStringLiteral("MELE"), Currency::fromRaw(5000), 0), 0);
    EXPECT_EQ(g->InviaRiga(1, Currency::fromUnits(1), 1, QStringLiteral("UOVA"), Currency::fromRaw(-5000), 0), 0);
    // The whole return is one sequence: the name first, two keys for each letter, then quantity,
    // price in cents, 1037, the department key 1103 and last the 10 per cent.
    EXPECT_EQ(g->InviaRiga(-1, Currency::fromRaw(15000), 3, QStringLiteral("RESO MERCE"), Currency(), 10), 0);
    // The value discount is the same key on the subtotal as on a row.
    EXPECT_EQ(g->InviaSubtotale(Currency::fromRaw(5000), 0), 0);
    EXPECT_EQ(g->InviaSubtotale(Currency::fromRaw(-5000), 0), 0);
    // The discounted subtotals leave one pending, so 1040 goes alone before the payment, whose
    // 12.50 is keyed as 1250.
    EXPECT_EQ(g->InviaTotale(Currency::fromRaw(125000), QStringLiteral("C"), 0), 0);
    // The text is wrapped in the same keys as the name of the return, 1079 1060 before it and 1060
    // 1060 1066 after it.
    EXPECT_EQ(g->InviaTesto(QStringLiteral("OK")), 0);
    EXPECT_EQ(g->InviaAperturaCassetto(), 0);
    EXPECT_EQ(g->InviaChiusuraFiscale(), 0);
    EXPECT_EQ(g->InviaGiornaleIVA(), 0);
    EXPECT_EQ(g->InviaRapportoTotali(), 0);
    EXPECT_EQ(fake.Sequenze(),
              QStringList({"u 1202 1060", record("PANE", "00000150", "03"), "u 1201 1202 1053 1205 1018",
                           "u 1201 1053 1205 1060", record("MELE", "00000100", "01"), "u 1205 1200 1021",
                           record("UOVA", "00000100", "01"), "u 1205 1200 1024",
                           "u 1079 1060 1204 1206 1203 1204 1204 1207 1204 1203 1060 1060 1066"
                           " 1201 1060 1201 1205 1200 1037 1103 1201 1200 1018",
                           "u 1040 1205 1200 1021", "u 1040 1205 1200 1024", "u 1040", "u 1201 1202 1205 1200 1001",
                           "u 1079 1060 1204 1203 1203 1051 1060 1060 1066", "u 1066",
                           "u 1203 1065 1201 1001 1201 1065", "u 1202 1065 1201 1200 1001 1201 1065",
                           "u 1202 1065 1201 1001 1201 1065"}));
}

TEST_F(ProvaTasti, TheTraceHidesTheTaxCodeAndTheG2000WritesNone)
{
    QTemporaryDir cartella;
    clsLogFile log;
    log.setFileName(QDir(cartella.path()).filePath(QStringLiteral("FISKORA2.LOG")));
    log.setActive(true);
    log.setSilent(true);
    stato.LogFile = &log;
    const auto letto = [&] {
        // The file is opened anew at each call, and a missing file reads as empty text, which the
        // last check relies on.
        QFile f(log.FileName());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    // The characters of every dump, one after the other.
    const auto dumpati = [&] {
        QString out;
        for (const QString &riga : letto().split(QStringLiteral("\r\n"))) {
            const qsizetype i = riga.indexOf(QStringLiteral("--> "));
            // Only what follows the arrow is kept and its blanks are removed, so a value split
            // over several dump lines is still found in one run.
            if (i >= 0)
                out += riga.mid(i + 4).remove(QLatin1Char(' '));
        }
        return out;
    };

    scriviIni("DEBUG=1\r\n");
    auto d = crea<RCH_MIZAR>();
    // The driver has taken DEBUG from the settings while being made; without this the checks for a
    // missing code would pass on an empty trace.
    ASSERT_TRUE(stato.DebugAttivo);
    const QString codice = QStringLiteral("RSSMRA80A01H501U");
    const QByteArray chiaro = d->EncodeText(codice).mid(8);
    d->InviaCodiceFiscale(codice);
    EXPECT_EQ(d->InviaTotale(Currency(), QStringLiteral("C"), 0), 0);
    // With no row sold there is no subtotal, so the blocks are stars, heading, code, stars and
    // payment, and the code is the third.
    ASSERT_EQ(fake.parametri.size(), 5u);
    EXPECT_TRUE(fake.parametri[2].contains(chiaro.left(64))) << "the register gets the code";
    // These two lines show that the exchange was really traced, so the missing code means it was
    // masked and not that nothing was written.
    EXPECT_TRUE(letto().contains(QStringLiteral("SendCom-Exit")));
    EXPECT_TRUE(letto().contains(QStringLiteral("Com-result0")));
    EXPECT_FALSE(dumpati().contains(QString::fromLatin1(chiaro.left(64))));
    // The mask has the length of the part it replaces, 64 asterisks for 64 characters.
    EXPECT_TRUE(dumpati().contains(QString(64, QLatin1Char('*'))));
    d.reset();

    // What the first driver wrote is removed, so any text found at the end would come from the
    // second one.
    QFile::remove(log.FileName());
    auto g = crea<RCHG2000>();
    EXPECT_EQ(g->InviaAperturaCassetto(), 0);
    EXPECT_EQ(g->PaperEndResume(), 0);
    // Tracing is still switched on in the shared state, so the empty file is the G2000's own doing
    // and not the effect of a setting.
    EXPECT_TRUE(stato.DebugAttivo);
    EXPECT_TRUE(letto().isEmpty());
}
