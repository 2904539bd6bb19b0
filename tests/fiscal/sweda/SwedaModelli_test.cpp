// What the Master, the SW204 and the 5000 do their own way, line by line on
// the fake printer: lock letters, the discounts of the subtotal, free-text
// forms, when the tax code goes out, the 204's key lock and the second
// answer of its closing, the 5000's sale line and its closing.
#include "SwedaProva.h"
#include "fiscal/drivers/sweda/SWEDA5000.h"
#include "fiscal/drivers/sweda/SWEDA_MASTER.h"
#include "fiscal/drivers/sweda/Sweda204.h"

namespace {

using SwedaModelliTest = SwedaProva;

Currency soldi(double v) { return Currency::fromDouble(v); }
const QString kCodice = QStringLiteral("RSSMRA80A01H501U");

} // namespace

// --- Master --------------------------------------------------------------------------

TEST_F(SwedaModelliTest, MasterLinesGoUnderTheXLock)
{
    SWEDA_MASTER &d = crea<SWEDA_MASTER>();
    EXPECT_EQ(d.InviaAperturaScontrino(1, QString()), 0);
    EXPECT_EQ(d.InviaRiga(-2, soldi(1.5), 2, QStringLiteral("pane"), Currency(), 10), 0);
    EXPECT_EQ(d.InviaConferma(), 0);
    EXPECT_EQ(d.InviaRapportoTotali(), 0);
    EXPECT_EQ(d.InviaCodiceFiscale(kCodice), 0);
    EXPECT_EQ(d.InviaGiornaleIVA(), 0);
    EXPECT_EQ(d.InviaChiusuraFiscale(), 0);
    EXPECT_EQ(righe(), Righe({"KXCL", "KX- ", "KX2* ", "KX150R2pane", "KX- ", "KX10% ", "KXT1", "KX0T1",
                              "KXCF" + kCodice.toStdString(), "K001T1", "K0021T1"}));
    SWEDA_MASTER &f = crea<SWEDA_MASTER>("GE_MODE=0");
    EXPECT_EQ(f.InviaCodiceFiscale(kCodice), 0);
    EXPECT_EQ(righe(), Righe({"KXFC" + kCodice.toStdString()}));
}

TEST_F(SwedaModelliTest, MasterSubtotalDiscounts)
{
    struct Caso { const char *nome; const char *ini; double valore; float sconto; Righe righe; };
    const Caso casi[] = {
        {"cents by default", "", 1.5, 0, {"KXST", "KX- ", "KX150GE"}},
        {"with decimals", "MODO_SCONTO=0", 1.5, 0, {"KXST", "KX- ", "KX1. ", "KX5GE"}},
        {"a surcharge cut to whole cents", "", -2.345, 0, {"KXST", "KX234GE"}},
        {"always a second subtotal", "DISABLE_DUAL_SBTL=1", 0, 5, {"KXST", "KX- ", "KX5% ", "KXST"}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        SWEDA_MASTER &d = crea<SWEDA_MASTER>(c.ini);
        EXPECT_EQ(d.InviaSubtotale(soldi(c.valore), c.sconto), 0);
        EXPECT_EQ(righe(), c.righe);
    }
}

TEST_F(SwedaModelliTest, MasterFreeTextForms)
{
    struct Caso { const char *ini; const char *riga; };
    const Caso casi[] = {
        {"", "KXGRAZIE E ARRIVEDERCIAC"},
        {"SPACE2UNDERCORE=1", "KXGRAZIE_E_ARRIVEDERCIAC"},
        {"FREETEXTMODE=2\r\nSPACE2UNDERCORE=1", "KXSEGRAZIE_E_ARRIVEDERCI"},
        {"FREETEXTMODE=3", "KXGRAZIE E ARRIVEDERCIAC"},
        {"FREETEXTMODE=due", "KXGRAZIE E ARRIVEDERCIAC"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.riga);
        SWEDA_MASTER &d = crea<SWEDA_MASTER>(c.ini);
        EXPECT_EQ(d.InviaTesto(QStringLiteral("GRAZIE E ARRIVEDERCI")), 0);
        EXPECT_EQ(righe(), Righe({c.riga}));
    }
}

TEST_F(SwedaModelliTest, MasterKeptTaxCode)
{
    SWEDA_MASTER &d = crea<SWEDA_MASTER>("FC_MODE=1");
    EXPECT_EQ(d.InviaSubtotale(Currency(), 0), 0);
    EXPECT_EQ(d.InviaCodiceFiscale(kCodice), 0);
    EXPECT_EQ(d.InviaTotale(Currency(), QStringLiteral("C"), 0), 0);
    EXPECT_EQ(righe(), Righe({"KXST", "KXST", "KXCF" + kCodice.toStdString(), "KXT1"}));

    // A code kept for a receipt never paid does not print on the next customer's.
    EXPECT_EQ(d.InviaCodiceFiscale(kCodice), 0);
    EXPECT_EQ(d.InviaAperturaScontrino(2, QString()), 0);
    EXPECT_EQ(d.InviaTotale(soldi(1), QStringLiteral("C"), 0), 0);
    EXPECT_EQ(righe(), Righe({"KXCL", "KX100T1"}));
}

// --- SW204 ---------------------------------------------------------------------------

TEST_F(SwedaModelliTest, The204SwitchesItsKeyLockAndConfirmsUnderIt)
{
    Sweda204 &d = crea<Sweda204>("FC_MODE=1\r\nDISABLE_DUAL_SBTL=1");
    EXPECT_EQ(d.InviaConferma(), 0);
    EXPECT_EQ(d.InviaGiornaleIVA(), 0);
    EXPECT_EQ(d.PosizioneChiave(), 'Z');
    EXPECT_EQ(d.InviaConferma(), 0);
    EXPECT_EQ(righe(), Righe({"KXT1", "KX83ST", "KZ1T1", "KZT1"}));

    // Bytes waiting when a receipt opens are dropped before the lock switch.
    stampante.scriviSubito("A12\r");
    EXPECT_EQ(d.InviaAperturaScontrino(1, QString()), 0);
    EXPECT_EQ(d.InviaConferma(), 0);
    EXPECT_EQ(d.InviaRiga(1, soldi(2), 1, QStringLiteral("x"), Currency(), 0), 0);
    EXPECT_EQ(d.InviaSubtotale(Currency(), 5), 0);
    // The code goes at once, whatever FC_MODE says in its section.
    EXPECT_EQ(d.InviaCodiceFiscale(kCodice), 0);
    EXPECT_EQ(d.InviaTotale(soldi(2), QStringLiteral("C"), 0), 0);
    EXPECT_EQ(d.InviaRapportoTotali(), 0);
    EXPECT_EQ(righe(), Righe({"KX80ST", "KXT1", "KX200R1x", "KXST", "KX- ", "KX5% ", "KXST",
                              "KXFC" + kCodice.toStdString(), "KX200T1", "KX80ST", "KX0T1"}));

    // A refused lock switch stops the report.
    stampante.accoda({{QByteArray("A12\r")}});
    EXPECT_EQ(d.InviaRapportoTotali(), StatoEcr::RispostaErrata);
    EXPECT_EQ(righe(), Righe({"KX80ST"}));
}

TEST_F(SwedaModelliTest, The204ReadsItsUpperCaseKeyWithATrailingBlank)
{
    // The settings reader compares key names without their blanks, so the
    // key is found however the line spells it.
    for (const char *ini : {"TO_UPPER =1\r\nCLEAN_CHARS_LEVEL=3", "TO_UPPER=1\r\nCLEAN_CHARS_LEVEL=3"}) {
        SCOPED_TRACE(ini);
        Sweda204 &d = crea<Sweda204>(ini);
        EXPECT_EQ(d.InviaRiga(1, soldi(1), 1, QStringLiteral("caffè"), Currency(), 0), 0);
        EXPECT_EQ(righe(), Righe({"KX100R1CAFFE"}));
    }
}

TEST_F(SwedaModelliTest, The204ClosingReadsASecondAnswer)
{
    orologio.set(QDateTime(QDate(2026, 3, 3), QTime(21, 0)));
    Sweda204 &d = crea<Sweda204>("EOT_DELAY=5");
    // The closing's own answer, then its second answer: the date error.
    stampante.accoda(Risposta::Eot());
    stampante.accoda({{QByteArray("\x04\r"), QByteArray("AEDATA\r")}});
    EXPECT_EQ(d.InviaChiusuraFiscale(), 0);
    EXPECT_EQ(righe(), Righe({"KX83ST", "KZ0T1", "KZ030326ST", "KZ0T1", "KX80ST"}));
    EXPECT_EQ(d.PosizioneChiave(), 'X');

    // The date error as the first answer: no repair, the second wait runs
    // out, and the lock stays at Z.
    stampante.accoda(Risposta::Eot());
    stampante.accoda({{QByteArray("AEDATA\r")}});
    const qint64 ms = durata([&] { EXPECT_EQ(d.InviaChiusuraFiscale(), StatoSweda::ErroreData); });
    EXPECT_GE(ms, 5000);
    EXPECT_EQ(righe(), Righe({"KX83ST", "KZ0T1"}));
    EXPECT_EQ(d.PosizioneChiave(), 'Z');
}

// --- 5000 ----------------------------------------------------------------------------

TEST_F(SwedaModelliTest, The5000SaleLine)
{
    SWEDA5000 &d = crea<SWEDA5000>();
    EXPECT_EQ(d.InviaRiga(2, soldi(1.5), 1, QStringLiteral("pane"), Currency(), 10), 0);
    EXPECT_EQ(righe(), Righe({"KX2* ", "KX150R1 pane", "KX- ", "KX030GE", "KXSE(sconto 10,0%)"}));
    EXPECT_EQ(d.InviaRiga(2, soldi(1.5), 1, QStringLiteral("pane"), Currency(), -5), 0);
    EXPECT_EQ(righe(), Righe({"KX2* ", "KX150R1 pane", "KX015GE", "KXSE(magg. 5,0%)"}));
    EXPECT_EQ(d.InviaRiga(0.5f, soldi(3), 4, QString(), soldi(0.25), 0), 0);
    EXPECT_EQ(d.InviaRiga(-1, soldi(3), 4, QStringLiteral(" Caffè "), Currency(), 0), 0);
    EXPECT_EQ(righe(), Righe({"KX0. ", "KX5* ", "KX300R4", "KX- ", "KX025GE", "KX- ", "KX1* ", "KX300R4  Caff\xE8 "}));
    // Sent as given, but never with a line end inside.
    EXPECT_EQ(d.InviaRiga(1, soldi(3), 4, QStringLiteral("pa\rne\rKZ021T1"), Currency(), 0), 0);
    EXPECT_EQ(d.InviaTesto(QStringLiteral("ok\r\nKXAC")), 0);
    EXPECT_EQ(righe(), Righe({"KX300R4 paneKZ021T1", "KXSEokKXAC"}));
    stato.MaxTextLen = 0;
    EXPECT_EQ(d.InviaRiga(1, soldi(3), 4, QStringLiteral("pane"), Currency(), 0), 0);
    EXPECT_EQ(righe(), Righe({"KX300R4"}));
    EXPECT_EQ(SWEDA5000::PercentToValue(2, soldi(1.5), 10), soldi(0.3));
}

TEST_F(SwedaModelliTest, The5000SubtotalDiscounts)
{
    struct Caso { double valore; float sconto; Righe righe; };
    const Caso casi[] = {
        {0, 2.5f, {"KXST", "KX- ", "KX2% ", "KXST"}},
        {0, -2.5f, {"KXST", "KX3% ", "KXST"}},
        {5, 10, {"KXST", "KX- ", "KX10% ", "KXST"}},
        {1.5, 0, {"KXST", "KX- ", "KX150GE"}},
    };
    SWEDA5000 &d = crea<SWEDA5000>("DISABLE_DUAL_SBTL=1");
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.sconto);
        EXPECT_EQ(d.InviaSubtotale(soldi(c.valore), c.sconto), 0);
        EXPECT_EQ(righe(), c.righe);
    }
}

TEST_F(SwedaModelliTest, The5000KeepsTheTaxCodeForTheTotal)
{
    SWEDA5000 &d = crea<SWEDA5000>();
    EXPECT_EQ(d.InviaCodiceFiscale(kCodice), 0);
    EXPECT_EQ(righe(), Righe());
    EXPECT_EQ(d.InviaTotale(soldi(3), QStringLiteral("C"), 0), 0);
    EXPECT_EQ(righe(), Righe({"KXFC" + kCodice.toStdString(), "KX300T1"}));

    // FC_MODE 1: a subtotal first, unless one was sent after the last line.
    SWEDA5000 &f = crea<SWEDA5000>("FC_MODE=1\r\nGE_MODE=1");
    EXPECT_EQ(f.InviaRiga(1, soldi(3), 1, QString(), Currency(), 0), 0);
    EXPECT_EQ(f.InviaCodiceFiscale(kCodice), 0);
    EXPECT_EQ(f.InviaTotale(soldi(3), QStringLiteral("C"), 0), 0);
    EXPECT_EQ(f.InviaSubtotale(Currency(), 0), 0);
    EXPECT_EQ(f.InviaCodiceFiscale(kCodice), 0);
    EXPECT_EQ(f.InviaTotale(soldi(3), QStringLiteral("C"), 0), 0);
    EXPECT_EQ(righe(), Righe({"KX300R1", "KXST", "KXCF" + kCodice.toStdString(), "KX300T1", "KXST",
                              "KXCF" + kCodice.toStdString(), "KX300T1"}));

    // It stays pending when the subtotal before it fails, and goes once its
    // own line was sent, whatever the answer.
    EXPECT_EQ(f.InviaRiga(1, soldi(3), 1, QString(), Currency(), 0), 0);
    EXPECT_EQ(f.InviaCodiceFiscale(kCodice), 0);
    stampante.accoda({{QByteArray("A1\r")}});
    EXPECT_EQ(f.InviaTotale(soldi(3), QStringLiteral("C"), 0), StatoEcr::RispostaErrata);
    EXPECT_EQ(f.CodiceFiscaleInAttesa(), kCodice.toLatin1());
    stampante.accoda(Risposta::Eot());
    stampante.accoda({{QByteArray("A1\r")}});
    EXPECT_EQ(f.InviaTotale(soldi(3), QStringLiteral("C"), 0), StatoEcr::RispostaErrata);
    EXPECT_EQ(f.CodiceFiscaleInAttesa(), QByteArray());
    righe();

    // A receipt opening drops a code kept for a receipt never paid.
    SWEDA5000 &g = crea<SWEDA5000>("GE_MODE=2");
    EXPECT_EQ(g.InviaCodiceFiscale(kCodice), 0);
    EXPECT_EQ(g.InviaAperturaScontrino(1, QString()), 0);
    EXPECT_EQ(g.InviaTotale(soldi(3), QStringLiteral("C"), 0), 0);
    EXPECT_EQ(g.InviaCodiceFiscale(kCodice), 0);
    EXPECT_EQ(g.InviaTotale(soldi(3), QStringLiteral("C"), 0), 0);
    EXPECT_EQ(righe(), Righe({"KRCL", "KX300T1", "KXFC" + kCodice.toStdString(), "KX300T1"}));
}

TEST_F(SwedaModelliTest, The5000ClosingReportsJournalAndText)
{
    orologio.set(QDateTime(QDate(2026, 3, 3), QTime(21, 0)));
    SWEDA5000 &d = crea<SWEDA5000>("INTER_MSG_DELAY=300\r\nCLEAN_CHARS_LEVEL=9\r\nTO_UPPER=1");
    stampante.accoda({{QByteArray("AEDATA\r")}});
    EXPECT_EQ(d.InviaChiusuraFiscale(), 0);
    EXPECT_EQ(d.InviaConferma(), 0);
    EXPECT_EQ(d.InviaRapportoTotali(), 0);
    EXPECT_EQ(d.InviaGiornaleIVA(), 0);
    EXPECT_EQ(d.ClearDisplay(), 0);
    EXPECT_EQ(d.InviaTesto(QStringLiteral("Caffè (1)")), 0);
    EXPECT_EQ(righe(), Righe({"KZ021T1", "KX030326ST", "KZ021T1", "KX0T1", "KX01T1", "KRCL", "KXSECaff\xE8 (1)"}));

    // No answer: the wait's own result after its 30 seconds, and no pause.
    stampante.accoda(Risposta::Silenzio());
    const qint64 ms = durata([&] { EXPECT_EQ(d.InviaChiusuraFiscale(), StatoEcr::NessunaRisposta); });
    EXPECT_GE(ms, 30000);
    EXPECT_LT(ms, 32000);
}
