// The SWEDA member set on the fake printer, line by line: sale lines with
// quantities and discounts, payments and their total keys, the payment the
// printer asks again, the kept tax code, the subtotal's discounts, free
// text, the drawer, reports, the VAT journal and the daily closing with its
// date repair; and what outside text can never do to a line.
#include "SwedaProva.h"
#include "fiscal/drivers/sweda/SWEDA.h"
#include "shell/clsLogFile.h"

namespace {

using SwedaComandiTest = SwedaProva;

Currency soldi(double v) { return Currency::fromDouble(v); }

} // namespace

TEST_F(SwedaComandiTest, SaleLines)
{
    struct Caso
    {
        const char *nome;
        float qta;
        double prezzo;
        int reparto;
        const char *descrizione;
        double scontoValore;
        float sconto;
        Righe righe;
    };
    const Caso casi[] = {
        {"one piece", 1, 1.5, 2, "pane", 0, 0, {"KR150R2pane"}},
        {"a negative quantity", -2, 1.5, 1, "x", 0, 0, {"KR- ", "KR2* ", "KR150R1x"}},
        {"minus one", -1, 1.5, 1, "x", 0, 0, {"KR- ", "KR1* ", "KR150R1x"}},
        {"a fraction and a percent", 0.5f, 10, 1, "y", 0, 10, {"KR0. ", "KR5* ", "KR1000R1y", "KR- ", "KR10% "}},
        {"three decimals of the quantity", 1.2345f, 2, 3, "z", 0, 0, {"KR1. ", "KR234* ", "KR200R3z"}},
        {"a surcharge amount", 1, 1, 1, "z", -0.5, 0, {"KR100R1z", "KR0. ", "KR5GE"}},
        {"an amount discount", 1, 3, 1, "z", 1.25, 0, {"KR300R1z", "KR- ", "KR1. ", "KR25GE"}},
        {"the percent wins", 1, 3, 1, "z", 1.25, 5, {"KR300R1z", "KR- ", "KR5% "}},
        {"description cut to the line", 1, 1, 1, "abcdefghijklmnopqrstuvwxyz", 0, 0, {"KR100R1abcdefghijklmnopqrst"}},
    };
    SWEDA &d = crea<SWEDA>();
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(d.InviaRiga(c.qta, soldi(c.prezzo), c.reparto, QString::fromUtf8(c.descrizione), soldi(c.scontoValore),
                              c.sconto),
                  0);
        EXPECT_EQ(righe(), c.righe);
    }
    // The settings that change the line: cleaning and upper case.
    SWEDA &e = crea<SWEDA>("CLEAN_CHARS_LEVEL=9\r\nTO_UPPER=1");
    EXPECT_EQ(e.InviaRiga(1, soldi(1), 1, QStringLiteral(" Caffè (tazza) "), Currency(), 0), 0);
    EXPECT_EQ(righe(), Righe({"KR100R1CAFFE  TAZZA"}));
}

TEST_F(SwedaComandiTest, ALineEndInsideATextNeverStartsAKeyLine)
{
    // At level 0 the text is not cleaned, but no control byte reaches a line.
    SWEDA &d = crea<SWEDA>("FC_MODE=0");
    EXPECT_EQ(d.InviaRiga(1, soldi(1.5), 2, QStringLiteral("pa\rne\rK0021T1"), Currency(), 0), 0);
    EXPECT_EQ(d.InviaTesto(QStringLiteral("Grazie\rKXAC")), 0);
    // A tax code keeps its letters and digits only.
    EXPECT_EQ(d.InviaCodiceFiscale(QStringLiteral("rssmra80a01h501u\r\nKXAC")), 0);
    EXPECT_EQ(righe(), Righe({"KR150R2paneK0021T1", "KXSEGrazieKXAC", "KXFCRSSMRA80A01H501UKXAC"}));
}

TEST_F(SwedaComandiTest, PaymentsAndTheirTotalKeys)
{
    struct Caso { double importo; const char *tipo; int numero; const char *riga; };
    const Caso casi[] = {
        {0, "C", 0, "KXT1"},       {20, "B", 0, "KX2000T4"}, {5, "CM", 3, "KX500T3"}, {5, "CM", 9, "KX500T8"},
        {5, "A", 0, "KX500T2"},    {5, "R", 0, "KX500T3"},   {5, "N", 2, "KX500T8"},  {5, "TR", 0, "KX500T8"},
        {0.05, "C", 0, "KX005T1"},
    };
    SWEDA &d = crea<SWEDA>();
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.riga);
        EXPECT_EQ(d.InviaTotale(soldi(c.importo), QString::fromLatin1(c.tipo), c.numero), 0);
        EXPECT_EQ(righe(), Righe({c.riga}));
    }
}

TEST_F(SwedaComandiTest, DeviceErrorThreeSendsTheSamePaymentOnceMore)
{
    SWEDA &d = crea<SWEDA>();
    stampante.accoda({{QByteArray("DE3\r")}});
    EXPECT_EQ(d.InviaTotale(soldi(5), QStringLiteral("C"), 0), 0);
    EXPECT_EQ(righe(), Righe({"KX500T1", "KRCL", "KRST", "KX500T1"}));
    // Asked again, it is repeated once only.
    stampante.risposta = [](const QByteArray &r) {
        return r.startsWith("KX500") ? Risposta{{QByteArray("DE3\r")}} : Risposta::Eot();
    };
    EXPECT_EQ(d.InviaTotale(soldi(5), QStringLiteral("C"), 0), StatoSweda::RipetiTotale);
    EXPECT_EQ(righe(), Righe({"KX500T1", "KRCL", "KRST", "KX500T1", "KRCL"}));
}

TEST_F(SwedaComandiTest, ALineWhoseAnswerWasLostIsNeverSentAgain)
{
    SWEDA &d = crea<SWEDA>("EOT_DELAY=2");
    stampante.accoda(Risposta::Silenzio());
    EXPECT_EQ(d.InviaTotale(soldi(5), QStringLiteral("C"), 0), StatoEcr::NessunaRisposta);
    stampante.accoda(Risposta::Silenzio());
    EXPECT_EQ(d.InviaRiga(2, soldi(1), 1, QStringLiteral("x"), Currency(), 0), StatoEcr::NessunaRisposta);
    stampante.accoda({{QByteArray("A01\r")}});
    EXPECT_EQ(d.InviaRiga(1, soldi(1), 1, QStringLiteral("x"), soldi(1), 0), StatoEcr::RispostaErrata);
    EXPECT_EQ(righe(), Righe({"KX500T1", "KR2* ", "KR100R1x"}));
}

TEST_F(SwedaComandiTest, AKeptTaxCodeGoesOutBeforeTheFirstPayment)
{
    SWEDA &d = crea<SWEDA>("FC_MODE=1");
    EXPECT_EQ(d.InviaRiga(1, soldi(1), 1, QStringLiteral("x"), Currency(), 0), 0);
    EXPECT_EQ(d.InviaCodiceFiscale(QStringLiteral("RSSMRA80A01H501U")), 0);
    EXPECT_EQ(righe(), Righe({"KR100R1x"}));
    EXPECT_EQ(d.InviaTotale(soldi(0.5), QStringLiteral("C"), 0), 0);
    EXPECT_EQ(d.InviaTotale(soldi(0.5), QStringLiteral("B"), 0), 0);
    EXPECT_EQ(righe(), Righe({"KRST", "KXFCRSSMRA80A01H501U", "KX050T1", "KX050T4"}));

    // After a subtotal no second one; with GE_MODE the code goes as "CF".
    SWEDA &g = crea<SWEDA>("FC_MODE=1\r\nGE_MODE=1");
    EXPECT_EQ(g.InviaSubtotale(Currency(), 0), 0);
    EXPECT_EQ(g.InviaCodiceFiscale(QStringLiteral("RSSMRA80A01H501U")), 0);
    EXPECT_EQ(g.InviaTotale(Currency(), QStringLiteral("C"), 0), 0);
    EXPECT_EQ(righe(), Righe({"KRST", "KXCFRSSMRA80A01H501U", "KXT1"}));

    // A code kept for a receipt never paid does not reach the next one.
    EXPECT_EQ(g.InviaCodiceFiscale(QStringLiteral("RSSMRA80A01H501U")), 0);
    EXPECT_EQ(g.InviaAperturaScontrino(2, QString()), 0);
    EXPECT_EQ(g.InviaTotale(Currency(), QStringLiteral("C"), 0), 0);
    EXPECT_EQ(righe(), Righe({"KRCL", "KXT1"}));

    // Without FC_MODE it goes at once.
    SWEDA &s = crea<SWEDA>();
    EXPECT_EQ(s.InviaCodiceFiscale(QStringLiteral("RSSMRA80A01H501U")), 0);
    EXPECT_EQ(righe(), Righe({"KXFCRSSMRA80A01H501U"}));
}

TEST_F(SwedaComandiTest, TheTaxCodeIsMaskedInTheTrace)
{
    const QString percorso = QDir(TestEnv::programFolder()).filePath(QStringLiteral("FISKORA2.LOG"));
    clsLogFile log;
    log.setFileName(percorso);
    log.setActive(true);
    log.setSilent(true);
    stato.LogFile = &log;
    SWEDA &d = crea<SWEDA>("DEBUG=1");
    EXPECT_EQ(d.InviaCodiceFiscale(QStringLiteral("RSSMRA80A01H501U")), 0);
    EXPECT_EQ(d.InviaConferma(), 0);
    QFile f(percorso);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray scritto = f.readAll();
    EXPECT_TRUE(scritto.contains("Codice fiscale")) << scritto.constData();
    EXPECT_FALSE(scritto.contains("RSSMRA")) << scritto.constData();
    EXPECT_EQ(righe(), Righe({"KXFCRSSMRA80A01H501U", "KRT1"}));
    stato.LogFile = nullptr;
}

TEST_F(SwedaComandiTest, SubtotalDiscounts)
{
    SWEDA &d = crea<SWEDA>();
    EXPECT_EQ(d.InviaSubtotale(Currency(), 10), 0);
    EXPECT_EQ(righe(), Righe({"KRST", "KR- ", "KR10% ", "KXST"}));
    EXPECT_EQ(d.InviaSubtotale(Currency(), -2.5f), 0);
    EXPECT_EQ(righe(), Righe({"KRST", "KR2. ", "KR5% ", "KXST"}));
    // The amount wins over the percent; the printer's answer to it does not count.
    stampante.accoda(Risposta::Eot());
    stampante.accoda(Risposta::Eot());
    stampante.accoda({{QByteArray("A12\r")}});
    EXPECT_EQ(d.InviaSubtotale(soldi(2), 10), 0);
    EXPECT_EQ(righe(), Righe({"KRST", "KR- ", "KR2GE"}));
    // A refused subtotal stops there.
    stampante.accoda({{QByteArray("A12\r")}});
    EXPECT_EQ(d.InviaSubtotale(soldi(2), 0), StatoEcr::RispostaErrata);
    EXPECT_EQ(righe(), Righe({"KRST"}));

    SWEDA &s = crea<SWEDA>("DISABLE_DUAL_SBTL=1");
    EXPECT_EQ(s.InviaSubtotale(Currency(), 10), 0);
    EXPECT_EQ(righe(), Righe({"KRST", "KR- ", "KR10% "}));
}

TEST_F(SwedaComandiTest, FreeText)
{
    SWEDA &d = crea<SWEDA>();
    EXPECT_EQ(d.InviaTesto(QString()), 0);
    EXPECT_EQ(d.InviaTesto(QStringLiteral("   ")), 0);
    EXPECT_EQ(d.InviaTesto(QStringLiteral("Grazie e arrivederci a presto")), 0);
    EXPECT_EQ(righe(), Righe({"KXSE", "KXSEGrazie e arrivederci"}));
    stato.MaxTextLen = 0;
    EXPECT_EQ(d.InviaTesto(QStringLiteral("x")), 0);
    EXPECT_EQ(righe(), Righe());
}

TEST_F(SwedaComandiTest, DrawerReportsJournalAndConfirm)
{
    // The drawer awaits no answer; one that comes during its pause is dropped.
    SWEDA &d = crea<SWEDA>("INTER_MSG_DELAY=10");
    stampante.accoda({{QByteArray("A99\r")}});
    EXPECT_EQ(d.InviaAperturaCassetto(), 0);
    EXPECT_EQ(d.InviaConferma(), 0);
    EXPECT_EQ(d.InviaRapportoTotali(), 0);
    EXPECT_EQ(d.InviaGiornaleIVA(), 0);
    EXPECT_EQ(d.InviaAperturaScontrino(1, QString()), 0);
    EXPECT_EQ(d.InviaChiusuraScontrino(1), 0);
    EXPECT_EQ(righe(), Righe({"KXAC", "KRT1", "KR0T1", "K001T1", "KRCL"}));
    EXPECT_TRUE(porta.PortOpen());

    EXPECT_EQ(d.GetOrdineTotali().size(), 19);
    EXPECT_EQ(d.GetOrdineTotali().at(3), QStringLiteral("C"));
    EXPECT_EQ(d.Query(QStringLiteral("MAT")), QStringLiteral("MAT: ERR ERR NOT_SUPPORTED"));
    EXPECT_EQ(d.Query(QStringLiteral("LASTSCO")), QStringLiteral("NUM: ERR NOT_SUPPORTED\r\nTOT: ERR NOT_SUPPORTED"));
    EXPECT_EQ(d.Query(QStringLiteral("mat")), QStringLiteral("mat: ERR NOT_SUPPORTED"));
    const QDateTime data(QDate(2026, 3, 3), QTime(0, 0));
    EXPECT_EQ(d.AnnullaDocumento(data, 1, 1, Currency(), QString(), QString()), StatoEcr::NonSupportato);
    EXPECT_EQ(d.InviaAperturaPraticaReso(data, 1, 1, QString(), QString()), StatoEcr::NonSupportato);
    EXPECT_EQ(d.InviaAperturaScontrinoNF(1), StatoEcr::NonSupportato);
    EXPECT_EQ(d.StampaDGFE(1, data, data, 1, 1), StatoEcr::NonSupportato);
    EXPECT_EQ(righe(), Righe());
}

TEST_F(SwedaComandiTest, DailyClosingRepairsTheDateAndAnswersWhatThePrinterSaid)
{
    orologio.set(QDateTime(QDate(2026, 3, 3), QTime(23, 0)));
    SWEDA &d = crea<SWEDA>("EOT_DELAY=5");
    stampante.accoda({{QByteArray("AEDATA\r")}});
    EXPECT_EQ(d.InviaChiusuraFiscale(), 0);
    EXPECT_EQ(righe(), Righe({"K0021T1", "KX030326ST", "K0021T1"}));

    // The repair refused: its answer.
    stampante.accoda({{QByteArray("AEDATA\r")}});
    stampante.accoda({{QByteArray("A01\r")}});
    EXPECT_EQ(d.InviaChiusuraFiscale(), StatoEcr::RispostaErrata);
    EXPECT_EQ(righe(), Righe({"K0021T1", "KX030326ST"}));

    // A closing that got no answer, or a refusal, is not reported as done.
    stampante.accoda(Risposta::Silenzio());
    EXPECT_EQ(d.InviaChiusuraFiscale(), StatoEcr::NessunaRisposta);
    stampante.accoda({{QByteArray("A12\r")}});
    EXPECT_EQ(d.InviaChiusuraFiscale(), StatoEcr::RispostaErrata);
    EXPECT_EQ(righe(), Righe({"K0021T1", "K0021T1"}));

    // It opens the port it finds closed, and closes it again.
    porta.setPortOpen(false);
    EXPECT_EQ(d.InviaChiusuraFiscale(), 0);
    EXPECT_FALSE(porta.PortOpen());
}
