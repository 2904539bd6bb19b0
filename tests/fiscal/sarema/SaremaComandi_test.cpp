// What the key-sequence members send: the number formats, the sale line,
// the subtotal, every payment kind, the customer's code block, the closings
// and the members that send nothing, on both models.
#include "ProvaSarema.h"
#include "shell/clsLogFile.h"

#include <QTemporaryDir>

using sarema::Centesimi;
using sarema::CleanText;
using sarema::NumeroImpostazione;
using sarema::Percentuale;
using sarema::Quantita;

// Runs without the fixture, since these functions need neither a port nor a driver. The key lines
// expected in the other tests are built from the same forms.
TEST(SaremaFormati, NumbersAndTextAsTheKeysTakeThem)
{
    // A quantity loses its sign, -1.5 becoming 1.5, because a return is told by the 9M key in
    // front of the line and not by the number. Floats such as 2.05f have no exact binary value and
    // must still come out in their short decimal form.
    for (auto [q, atteso] : std::vector<std::pair<float, const char *>>{
             {1, "1"}, {1.5f, "1.5"}, {0.25f, "0.25"}, {2.125f, "2.125"}, {2.05f, "2.05"}, {10, "10"},
             {-1.5f, "1.5"}, {2.1f, "2.1"}, {100, "100"}})
        EXPECT_EQ(Quantita(q), atteso) << q;
    // A percentage keeps its minus, and a negative one drops the zero before the point: 0.5 stays
    // 0.5 while -0.5 becomes -.5.
    for (auto [p, atteso] : std::vector<std::pair<float, const char *>>{
             {10, "10"}, {12.5f, "12.5"}, {0.5f, "0.5"}, {-0.5f, "-.5"}, {-10, "-10"}, {33.3f, "33.3"}})
        EXPECT_EQ(Percentuale(p), atteso) << p;
    // Currency counts ten-thousandths, so raw 15000 is 1.50 and is keyed as 150 cents without a
    // decimal point. The sign stays, as a surcharge by value needs it (-100H7M).
    EXPECT_EQ(Centesimi(Currency::fromRaw(15000)), "150");
    EXPECT_EQ(Centesimi(Currency::fromRaw(125000)), "1250");
    EXPECT_EQ(Centesimi(-Currency::fromUnits(1)), "-100");
    EXPECT_EQ(Centesimi(Currency::fromRaw(12345)), "123");   // 1.2345 in whole cents
    // Accented letters and signs become blanks; no padding, a cut at n.
    EXPECT_EQ(CleanText(QStringLiteral("Caffè latte"), 10), "CAFF  LATT");
    // Quotes enclose the text, @ follows it as a key and CR LF ends the line, so none of them may
    // pass. Each becomes one blank of its own: CR and LF give the two before the D.
    EXPECT_EQ(CleanText(QStringLiteral("a\"b@c\r\nd"), 20), "A B C  D");
    EXPECT_EQ(CleanText(QStringLiteral("pane"), 10), "PANE");
    // Text is read up to the first character that fits no number, and gives 0 if there is none.
    // Halves go to the even neighbour (10.5 to 10, 11.5 to 12), and large values stop at 32767.
    for (auto [t, atteso] : std::vector<std::pair<const char *, int>>{
             {"10", 10}, {"abc", 0}, {"10.5", 10}, {"11.5", 12}, {" 7x", 7}, {"-3", -3}, {"99999", 32767}})
        EXPECT_EQ(NumeroImpostazione(QString::fromLatin1(t)), atteso) << t;
}

// The limits and defaults of each setting, checked on drivers made after the file was written, so
// that the getters report the values of the case.
TEST_F(ProvaSarema, SettingsOfEachModelAsTheyAreRead)
{
    struct Caso
    {
        QByteArray ini;
        int ritardo, pausaRiga, pausaChiusure;
    };
    // A SAREMA_DELAY below 10 counts as 1, and so does text that reads as 0. A negative
    // INTERPKT_DELAY becomes 0, DELAY_CHIUSURE stops at 327, and each of the three is 10 when its
    // key is missing.
    for (const Caso &c : std::vector<Caso>{
             {"SAREMA_DELAY=5\r\n", 1, 10, 10},
             {"SAREMA_DELAY=10\r\nINTERPKT_DELAY=-3\r\n", 10, 0, 10},
             {"SAREMA_DELAY=abc\r\nDELAY_CHIUSURE=2\r\n", 1, 10, 2},
             {"SAREMA_DELAY=30\r\nINTERPKT_DELAY=4\r\nDELAY_CHIUSURE=100000\r\n", 30, 4, 327},
             {"", 10, 10, 10},
         }) {
        SCOPED_TRACE(c.ini.constData());
        scriviIni("[3]\r\n" + c.ini);
        auto d = crea<SAREMA>();
        EXPECT_EQ(d->SaremaDelay(), c.ritardo);
        EXPECT_EQ(d->InterPktDelay(), c.pausaRiga);
        EXPECT_EQ(d->CloseDelay(), c.pausaChiusure);
    }
    // Model 19 reads its own section. A negative TIMOUT becomes 0, which differs from a missing
    // one: that gives 10, as the second driver below shows.
    scriviIni("[19]\r\nDISABLE_SINGLE_QTA=1\r\nDISCARD_TO=1\r\nTIMOUT=-4\r\nDEBUG=1\r\n");
    auto k = crea<clsKube>();
    EXPECT_TRUE(k->DisableSingleQta());
    EXPECT_TRUE(k->DiscardTimeout());
    EXPECT_EQ(k->ReadyTimeout(), 0);
    EXPECT_TRUE(stato.DebugAttivo);
    scriviIni("[19]\r\n");
    // DEBUG lands in the state shared with the facade, not in the driver. A new driver must
    // therefore also switch it off when the key is missing, or the trace of the previous one would
    // stay on.
    k = crea<clsKube>();
    EXPECT_FALSE(k->DisableSingleQta());
    EXPECT_FALSE(k->DiscardTimeout());
    EXPECT_EQ(k->ReadyTimeout(), 10);
    EXPECT_FALSE(stato.DebugAttivo);
}

// Compares the raw stream, line ends included, which the lists of lines in the other tests leave
// out. The hex reads "PANE"2*150H1R; the 10 per cent discount adds 10*1M before the CR LF, in the
// same line.
TEST_F(ProvaSarema, TheSaleLineGoesOutByteForByte)
{
    auto d = crea<SAREMA>();
    EXPECT_EQ(d->InviaRiga(2, Currency::fromRaw(15000), 1, QStringLiteral("Pane"), Currency(), 0), 0);
    EXPECT_EQ(d->InviaRiga(2, Currency::fromRaw(15000), 1, QStringLiteral("Pane"), Currency(), 10), 0);
    assesta();
    EXPECT_EQ(fake.grezzo, QByteArray::fromHex("2250414E4522322A3135304831520D0A")
                               + QByteArray::fromHex("2250414E4522322A313530483152") + "10*1M\r\n");
}

TEST_F(ProvaSarema, SaleLinesAndSubtotalsOfBothModels)
{
    struct Caso
    {
        const char *nome;
        bool kube;
        float qta;
        double prezzo;
        const char *descrizione;
        double valore;
        float percento;
        const char *atteso;
    };
    // The sign picks the key of a change: a value takes H3M as a discount and H7M as a surcharge,
    // a percentage 1M and 5M. Model 3 cuts the description to 10 characters and sends an empty one
    // as two quotes, while model 19 leaves it out.
    const std::vector<Caso> casi = {
        {"a return, accents, cut to 10", false, -1.5f, 2, "Caffè latte", 0, 0, "9M\"CAFF  LATT\"1.5*200H3R"},
        {"empty description", false, 1, 1, "", 0, 0, "\"\"1*100H3R"},
        {"value surcharge", false, 1, 1, "X", -1, 0, "\"X\"1*100H3R-100H7M"},
        {"value discount and percentage surcharge", false, 1, 1, "X", 1, -0.5f, "\"X\"1*100H3R100H3M-.5*5M"},
        {"quotes and line ends are blanks", false, 3, 1, "a\"b\r\n1T", 0, 0, "\"A B  1T\"3*100H3R"},
        {"kube: no empty description", true, 1, 1, "", 0, 0, "1*100H3R"},
        {"kube: the line width cuts", true, 1, 1, "Caffè latte macchiato", 0, 0,
         "\"CAFF  LATTE MACCHIATO\"1*100H3R"},
    };
    auto s = crea<SAREMA>();
    auto k = crea<clsKube>();
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        fake.righe.clear();
        // The cast gives both branches the common base type, so one call serves the two drivers.
        SaremaTasti &d = c.kube ? static_cast<SaremaTasti &>(*k) : *s;
        EXPECT_EQ(d.InviaRiga(c.qta, Currency::fromDouble(c.prezzo), 3, QString::fromUtf8(c.descrizione),
                              Currency::fromDouble(c.valore), c.percento),
                  0);
        // The last bytes can still be on the pseudo-terminal when the member returns, so they are
        // collected before the lines are compared.
        assesta();
        EXPECT_EQ(fake.righe, QList<QByteArray>({c.atteso}));
    }

    // Subtotal fields, and a line width of the facade's setting.
    fake.righe.clear();
    // Without a change the subtotal is the bare = key. Its changes have keys of their own, other
    // than those of a sale line: H4M and 2M for discounts, H8M and 6M for surcharges, with the
    // value before the percentage.
    EXPECT_EQ(s->InviaSubtotale(Currency(), 0), 0);
    EXPECT_EQ(s->InviaSubtotale(Currency::fromUnits(2), 10), 0);
    EXPECT_EQ(s->InviaSubtotale(-Currency::fromUnits(2), -12.5f), 0);
    // Set after the driver was made: model 19 looks up the width when it sends, so 4 leaves CAFF.
    stato.MaxTextLen = 4;
    EXPECT_EQ(k->InviaRiga(1, Currency::fromUnits(1), 1, QStringLiteral("Caffè"), Currency(), 0), 0);
    assesta();
    EXPECT_EQ(fake.righe, QList<QByteArray>({"=", "=200H4M10*2M", "=-200H8M-12.5*6M", "\"CAFF\"1*100H1R"}));

    // The quantity 1 left out on request, but not the quantity -1.
    scriviIni("[19]\r\nDISABLE_SINGLE_QTA=1\r\n");
    // The setting needs a new driver. The signed quantity decides, so 1 loses its "1*" while -1
    // keeps it behind the 9M of a return.
    k = crea<clsKube>();
    fake.righe.clear();
    EXPECT_EQ(k->InviaRiga(1, Currency::fromUnits(1), 2, QStringLiteral("Pane"), Currency(), 0), 0);
    EXPECT_EQ(k->InviaRiga(-1, Currency::fromUnits(1), 2, QStringLiteral("Pane"), Currency(), 0), 0);
    assesta();
    EXPECT_EQ(fake.righe, QList<QByteArray>({"\"PANE\"100H2R", "9M\"PANE\"1*100H2R"}));
}

// Every payment kind on both models: each unpaid kind is the credit key for
// the whole rest, and meal tickets counted 0 are cash.
TEST_F(ProvaSarema, EveryPaymentKindHasItsKey)
{
    struct Caso
    {
        const char *tipo;
        int numero;
        double importo;
        const char *atteso;
    };
    // The number matters for TR and BUONI alone: it picks the payment key, 3 giving 3T, with 10T
    // as the highest (12 becomes 10) and 1T for 0. CM ignores it. An amount of zero or less is
    // left out, and the bare key pays the whole rest.
    const std::vector<Caso> casi = {
        {"C", 0, 12.5, "1250H1T"}, {"C", 0, 0, "1T"},        {"A", 0, 3, "300H2T"},     {"R", 0, 3, "300H3T"},
        {"B", 0, 3, "300H5T"},     {"N", 0, 5, "12M"},       {"CM", 0, 3, "12M"},       {"CM", 4, 3, "12M"},
        {"CS", 0, 3, "12M"},       {"CF", 0, 3, "12M"},      {"SN", 0, 3, "12M"},       {"TR", 0, 3, "300H1T"},
        {"TR", 3, 3, "300H3T"},    {"TR", 12, 3, "300H10T"}, {"BUONI", 2, 3, "300H2T"}, {"BUONI", 0, 3, "300H1T"},
        {"C", 0, -1, "1T"},
    };
    for (long modello : {SAREMA::kModello, clsKube::kModello}) {
        auto d = modello == SAREMA::kModello ? std::unique_ptr<SaremaTasti>(crea<SAREMA>())
                                             : std::unique_ptr<SaremaTasti>(crea<clsKube>());
        for (const Caso &c : casi) {
            SCOPED_TRACE(std::to_string(modello) + " " + c.tipo + " " + std::to_string(c.numero));
            fake.righe.clear();
            EXPECT_EQ(d->InviaTotale(Currency::fromDouble(c.importo), QString::fromLatin1(c.tipo), c.numero), 0);
            assesta();
            EXPECT_EQ(fake.righe, QList<QByteArray>({c.atteso}));
        }
    }
}

TEST_F(ProvaSarema, TheCustomersCodePrintsBeforeTheNextPaymentOnly)
{
    auto d = crea<SAREMA>();
    const QByteArray b20(20, ' '), h20(20, '#');
    const auto riga = [](const QByteArray &t) { return '"' + t + "\"@"; };

    // Giving the code only stores it; the block goes out with the next payment. Eleven digits get
    // the P.IVA heading, sixteen characters the CODICE FISCALE one, in capitals. The code is
    // centred in 18 places, so 11 digits get 3 blanks on the left and 4 on the right.
    EXPECT_EQ(d->InviaCodiceFiscale(QStringLiteral("01234567890")), 0);
    EXPECT_EQ(d->InviaTotale(Currency(), QStringLiteral("C"), 0), 0);
    EXPECT_EQ(d->InviaCodiceFiscale(QStringLiteral("rssmra80a01h501u")), 0);
    EXPECT_EQ(d->InviaTotale(Currency(), QStringLiteral("C"), 0), 0);
    // The third payment has no block: a payment that went out has used up the code.
    EXPECT_EQ(d->InviaTotale(Currency(), QStringLiteral("C"), 0), 0);
    assesta();
    EXPECT_EQ(fake.righe, QList<QByteArray>({riga(b20), riga(h20), riga("#  P.IVA CLIENTE:  #"),
                                             riga("#   01234567890    #"), riga(h20), "1T", riga(b20), riga(h20),
                                             riga("# CODICE FISCALE : #"), riga("# RSSMRA80A01H501U #"), riga(h20),
                                             "1T", "1T"}));

    // An opening forgets the code; on model 19 a non-fiscal opening too.
    fake.righe.clear();
    // A code given before the opening belongs to the previous receipt and must not be printed on
    // this one, so callers have to open first and give the code afterwards.
    d->InviaCodiceFiscale(QStringLiteral("01234567890"));
    d->InviaAperturaScontrino(1, QString());
    d->InviaTotale(Currency(), QStringLiteral("C"), 0);
    auto k = crea<clsKube>();
    k->InviaCodiceFiscale(QStringLiteral("01234567890"));
    k->InviaAperturaScontrinoNF(1);
    k->InviaTotale(Currency(), QStringLiteral("C"), 0);
    assesta();
    EXPECT_EQ(fake.righe, QList<QByteArray>({"K", "1T", "j", "1T"}));
}

// A code is someone's typing: its quotes and line ends would close the text
// and key a payment of their own.
TEST_F(ProvaSarema, ACodeCannotBreakOutOfItsTextLine)
{
    auto d = crea<SAREMA>();
    // Here signs are dropped, not turned into blanks as in CleanText, and the rest is cut at 16
    // characters: 0123456789 and 5000H1 fill them, and the T that would complete a payment key
    // falls outside.
    d->InviaCodiceFiscale(QStringLiteral("0123456789\"@\r\n5000H1T\r\n\"1"));
    EXPECT_EQ(d->InviaTotale(Currency(), QStringLiteral("A"), 0), 0);
    assesta();
    // Five lines of the block and the payment. The count of CR LF in the raw bytes confirms that
    // no further line was ended.
    ASSERT_EQ(fake.righe.size(), 6);
    EXPECT_EQ(fake.righe.at(3), "\"# 01234567895000H1 #\"@");
    EXPECT_EQ(fake.righe.at(5), "2T");
    EXPECT_EQ(fake.grezzo.count("\r\n"), 6);
}

// Both drivers share the port and the fake, so the order of the lines below is the order of the
// calls across the two models.
TEST_F(ProvaSarema, ClosingsReportsAndTheOtherMembers)
{
    scriviIni("[3]\r\nINTERPKT_DELAY=0\r\nDELAY_CHIUSURE=3\r\n");
    auto d = crea<SAREMA>();
    auto k = crea<clsKube>();
    // Each closing and report of model 3 is followed by its pause.
    for (auto [membro, linea] : std::vector<std::pair<std::function<long()>, const char *>>{
             {[&] { return d->InviaChiusuraFiscale(); }, "z1Fc"},
             {[&] { return d->InviaGiornaleIVA(); }, "x2Fc"},
             {[&] { return d->InviaRapportoTotali(); }, "x3Fc"}}) {
        fake.righe.clear();
        // Time is taken from the fixture's clock, on which the driver's pauses run. DELAY_CHIUSURE
        // is in seconds, so 3 must move it by at least 3000 ms.
        const QDateTime prima = orologio.now();
        EXPECT_EQ(membro(), 0);
        EXPECT_GE(prima.msecsTo(orologio.now()), 3000);
        assesta();
        EXPECT_EQ(fake.righe, QList<QByteArray>({linea}));
    }
    // The VAT report's form follows the setting at every call.
    scriviIni("[3]\r\nDELAY_CHIUSURE=0\r\nREPORT_IVA_Z=1\r\n");
    fake.righe.clear();
    d->InviaGiornaleIVA();
    scriviIni("[3]\r\nDELAY_CHIUSURE=0\r\nREPORT_IVA_Z=0\r\n");
    // The same driver answers with the other form, so this setting is not kept from its creation.
    // With the key missing the form is x2Fc too, as in the loop above.
    d->InviaGiornaleIVA();
    assesta();
    EXPECT_EQ(fake.righe, QList<QByteArray>({"z2Fc", "x2Fc"}));

    // Model 19: no pause, always the X form, and its own non-fiscal close.
    fake.righe.clear();
    // Replaces the whole file. Model 19 must ignore REPORT_IVA_Z even in its own section.
    scriviIni("[19]\r\nREPORT_IVA_Z=1\r\n");
    const QDateTime prima = orologio.now();
    EXPECT_EQ(k->InviaChiusuraFiscale(), 0);
    EXPECT_EQ(k->InviaGiornaleIVA(), 0);
    EXPECT_EQ(k->InviaRapportoTotali(), 0);
    EXPECT_LT(prima.msecsTo(orologio.now()), 1000);
    EXPECT_EQ(d->InviaAperturaScontrinoNF(1), 0);
    // A free text line on model 3 holds 20 characters, against the 10 of a description: the
    // accented letter between two blanks makes three, and the text ends after ARRIVEDERCI.
    EXPECT_EQ(d->InviaTesto(QStringLiteral("Grazie è arrivederci a presto")), 0);
    EXPECT_EQ(d->InviaChiusuraScontrinoNF(1), 0);
    EXPECT_EQ(k->InviaChiusuraScontrinoNF(1), 0);
    EXPECT_EQ(d->InviaAperturaCassetto(), 0);
    // Clearing the display sends the same K key as an opening. The receipt's closing below sends
    // nothing, because the payment has already closed it.
    EXPECT_EQ(d->ClearDisplay(), 0);
    EXPECT_EQ(d->InviaChiusuraScontrino(1), 0);
    assesta();
    EXPECT_EQ(fake.righe, QList<QByteArray>({"z1Fc", "x2Fc", "x3Fc", "j", "\"GRAZIE   ARRIVEDERCI\"@", "j", "J", "a",
                                             "K"}));

    // Members with nothing to send.
    fake.grezzo.clear();
    const QDateTime data(QDate(2026, 3, 3), QTime(10, 0));
    // 300 is the refusal of what the model cannot do, while Display answers 0 although it sends
    // nothing. The raw bytes, checked at the end, must stay empty through all these calls.
    for (SaremaTasti *m : {static_cast<SaremaTasti *>(d.get()), static_cast<SaremaTasti *>(k.get())}) {
        EXPECT_EQ(m->ImpostaReparti({}), 300);
        EXPECT_EQ(m->StampaDGFE(1, data, data, 1, 2), 300);
        EXPECT_EQ(m->InviaBarcodeEx("EAN13", 50, true, "123"), 300);
        EXPECT_EQ(m->RistampaScontrino(data, 3), 300);
        EXPECT_EQ(m->Display("a", "b", 3), 0);
        EXPECT_EQ(m->GetSerialNo(), QString());
        EXPECT_EQ(m->GetOrdineTotali(), QStringList({"A", "B", "R", "C", "N", "CM", "CS", "CF", "SN", "TR", "1", "2",
                                                     "3", "4", "5", "6", "7", "8", "9"}));
        EXPECT_EQ(m->Query("MAT"), "MAT: ERR ERR NOT_SUPPORTED");
        // This query covers two values, so its answer has two lines, each with its own error. An
        // unknown name is repeated in the answer.
        EXPECT_EQ(m->Query("LASTSCO"), "NUM: ERR NOT_SUPPORTED\r\nTOT: ERR NOT_SUPPORTED");
        EXPECT_EQ(m->Query("XYZ"), "XYZ: ERR NOT_SUPPORTED");
    }
    EXPECT_EQ(d->InviaIntestazione({"A"}), 0);
    EXPECT_EQ(k->InviaIntestazione({"A"}), 300);
    EXPECT_EQ(k->AnnullaDocumento(data, 1, 2, Currency(), QString(), QString()), 300);
    EXPECT_EQ(k->InviaAperturaPraticaReso(data, 1, 2, QString(), QString()), 300);
    // Model 3 throws where model 19 returns 300, so a caller that uses the driver directly must be
    // ready for both.
    EXPECT_THROW(d->AnnullaDocumento(data, 1, 2, Currency(), QString(), QString()), MembroNonSupportato);
    assesta();
    EXPECT_TRUE(fake.grezzo.isEmpty());
}

// The customer's code must reach the printer but not the log, so the test looks at both ends of
// the same payment.
TEST_F(ProvaSarema, TheTraceShowsTheLinesButNotTheCustomersCode)
{
    QTemporaryDir cartella;
    clsLogFile log;
    log.setFileName(QDir(cartella.path()).filePath(QStringLiteral("FISKORA2.LOG")));
    log.setActive(true);
    log.setSilent(true);
    stato.LogFile = &log;
    const auto letto = [&] {
        QFile f(log.FileName());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    // The characters of every dump, one after the other.
    const auto dumpati = [&] {
        QString out;
        for (const QString &riga : letto().split(QStringLiteral("\r\n"))) {
            const qsizetype i = riga.indexOf(QStringLiteral("--> "));
            if (i >= 0)
                out += riga.mid(i + 4).remove(QLatin1Char(' '));
        }
        return out;
    };

    scriviIni("[3]\r\nDEBUG=1\r\nINTERPKT_DELAY=0\r\n");
    auto d = crea<SAREMA>();
    // Without an active trace the log would be empty, and the check that the code is absent would
    // prove nothing.
    ASSERT_TRUE(stato.DebugAttivo);
    d->InviaCodiceFiscale(QStringLiteral("RSSMRA80A01H501U"));
    EXPECT_EQ(d->InviaTotale(Currency(), QStringLiteral("C"), 0), 0);
    assesta();
    EXPECT_EQ(fake.righe.at(3), "\"# RSSMRA80A01H501U #\"@");
    EXPECT_TRUE(letto().contains(QStringLiteral("Out->")));
    EXPECT_TRUE(dumpati().contains(QStringLiteral("1T")));
    EXPECT_FALSE(dumpati().contains(QStringLiteral("RSSMRA")));
    // Sixteen asterisks stand for the sixteen characters, so the dump keeps the length of what was
    // sent.
    EXPECT_TRUE(dumpati().contains(QString(16, QLatin1Char('*'))));
}
