// The simulated fiscal printer: golden transcripts of a receipt, a closing and
// a report on the receipt window with the counters read back from the
// per-user store, and the rules around them (payments, adjustments, the two
// mended faults, annulments, the mode message, the window's header).
#include "data/AppContext.h"
#include "fiscal/CartaScontrino.h"
#include "fiscal/DEMO.h"
#include "fiscal/Fiskora.h"
#include "fiscal/frmScontrinoDemo.h"
#include "fiscal/modFiskora.h"
#include "platform/Clock.h"
#include "platform/UserSettings.h"
#include "support/PeerProcess.h"
#include "support/TestEnv.h"
#include "support/Controlli.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Drives the simulated printer as a caller would and checks two results: the text on the receipt
// window and the counters in the settings store. Most tests preset counters with imposta, write
// the INI file and create the printer through crea, send document commands, then read back with
// scontrino and contatore. The INI file must be written before the printer is made, because the
// constructor reads it. The window belongs to the EcrState, so printers sharing a state share one
// roll. The last test instead watches the store while another process rewrites it.
const QString kApp = QStringLiteral("QUINDARO");

// Reads a counter as saved text, decimal comma included. The marker tells a counter that was not
// stored from one stored as "0".
QString contatore(const QString &chiave)
{
    return GetSetting(kApp, QStringLiteral("DEMO"), chiave, QStringLiteral("<mancante>"));
}

// Stores the text as given, so tests can also plant a value that is not a number.
void imposta(const QString &chiave, const QString &valore)
{
    SaveSetting(kApp, QStringLiteral("DEMO"), chiave, valore);
}

// Opening for writing truncates, so each call replaces the whole INI file and keys of an earlier
// case do not linger.
void scriviIni(const QByteArray &testo)
{
    QFile f(QDir(TestEnv::programFolder()).filePath(QStringLiteral("FISKORA2.INI")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(testo);
}

// The receipt as shown, the logo written as [logo].
QString scontrino(EcrState &stato)
{
    // Finestra makes a window when there is none, so tests that ask whether a roll exists must
    // call Esiste before they call this helper.
    QString t = stato.Rotolo.Finestra().Testo();
    // U+FFFC is the Unicode placeholder for an embedded object, here the logo picture. A readable
    // mark keeps the golden files plain text.
    t.replace(QChar(0xFFFC), QLatin1String("[logo]"));
    return t;
}

// Compares with tests/fiscal/golden/<nome>; QUINDARO_UPDATE_GOLDEN=1 rewrites it.
void confrontaGolden(const QString &nome, const QString &attuale)
{
    const QString percorso = TestEnv::sourceFolder() + QStringLiteral("/tests/fiscal/golden/") + nome;
    // In rewrite mode the file is saved and the function returns without comparing, so such a run
    // proves nothing about the output.
    if (qEnvironmentVariableIsSet("QUINDARO_UPDATE_GOLDEN")) {
        QFile f(percorso);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(attuale.toUtf8());
        return;
    }
    QFile f(percorso);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << percorso.toStdString();
    const QString atteso = QString::fromUtf8(f.readAll());
    // Compared as std::string so that a failure prints readable text.
    EXPECT_EQ(attuale.toStdString(), atteso.toStdString()) << "golden " << nome.toStdString();
}

// One amount line as the window shows it: a blank, the label, the amount
// ending in column `larghezza`.
QString riga(const char *etichetta, const char *importo, int larghezza = 30)
{
    // Decoded from UTF-8 first, so that the padding counts characters and not bytes.
    const QString e = QString::fromUtf8(etichetta), i = QString::fromUtf8(importo);
    // The width leaves out the leading blank. For SUBTOTALE and 100,00 at width 21 the filler is
    // 21 - 9 - 6 = 6 blanks.
    return QLatin1Char(' ') + e + QString(larghezza - e.length() - i.length(), QLatin1Char(' ')) + i + QLatin1Char('\n');
}

// Takes the decimal comma, as in "12,50". A text that does not parse fails the test, but c is
// still returned, so the calls after it go on.
Currency eur(const char *testo)
{
    Currency c;
    EXPECT_TRUE(Currency::parse(QString::fromLatin1(testo), c)) << testo;
    return c;
}

class DemoTest : public ::testing::Test
{
protected:
    // The application clock points at a member of this fixture, so TearDown must detach it before
    // the fixture goes.
    void SetUp() override { setAppClock(&m_clock); }
    void TearDown() override
    {
        // Closes the window while the fixture's clock is still installed.
        m_stato.Rotolo.Chiudi();
        setAppClock(nullptr);
    }
    // The printer in the given mode; its mode message is answered and forgotten.
    std::unique_ptr<DEMO> crea(bool rt)
    {
        // Written before the constructor below, which takes the mode from this file.
        scriviIni(rt ? "[CONFIG]\r\nIN_RT_MODE=1\r\n" : "[CONFIG]\r\nIN_RT_MODE=0\r\n");
        auto d = std::make_unique<DEMO>(m_stato);
        // Drops the message the constructor shows, so tests count just the boxes their own calls
        // bring up.
        MsgBoxRecorder::instance().clear();
        return d;
    }

    // Fixes the date on the paper at 15/01/2026; the annulment test builds its yesterday and
    // tomorrow around it.
    ManualClock m_clock{QDateTime(QDate(2026, 1, 15), QTime(10, 30))};
    // The printers of a test share this state, as those of one facade do.
    EcrState m_stato;
};

// Quantities and percentages on the paper: the shortest form with the
// decimal comma, whole numbers by their digits up to the seventh.
TEST(FormatoScontrino, NumeroSingoloNellaFormaPiuBreve)
{
    struct Caso { float v; const char *testo; };
    // The edges that matter: negative zero loses its sign, 9999999 keeps its seven digits while
    // 1e7 turns to exponent form, and 12.125 keeps three decimals.
    const Caso casi[] = {{1, "1"},          {3, "3"},         {-2, "-2"},          {0, "0"},
                         {-0.0f, "0"},     {1.5f, "1,5"},    {0.25f, "0,25"},     {9999999, "9999999"},
                         {1e7f, "1e+07"},   {-9999999, "-9999999"}, {12.125f, "12,125"}, {1e-5f, "1e-05"}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.testo);
        EXPECT_EQ(FormatoScontrino::NumeroSingolo(c.v), QString::fromLatin1(c.testo));
    }
}

// A full RT receipt on counters that are not zero, so adding to a counter can be told from
// overwriting it. The lines, a subtotal discount and two payments are worked through to the stored
// sums.
TEST_F(DemoTest, RicevutaRtGoldenEContatori)
{
    imposta(QStringLiteral("NUMEROCHIUSURA"), QStringLiteral("3"));
    imposta(QStringLiteral("NUMEROSCONTRINO"), QStringLiteral("11"));
    imposta(QStringLiteral("CONTANTE"), QStringLiteral("100"));
    imposta(QStringLiteral("REPARTO1"), QStringLiteral("10,5"));
    auto d = crea(true);

    EXPECT_EQ(d->InviaAperturaScontrino(0, QStringLiteral("ABC12345")), 0);
    EXPECT_TRUE(m_stato.Rotolo.Finestra().isVisible());
    // 2 x 1,25 less 10% leaves 2,25 on department 1.
    d->InviaRiga(2, eur("1,25"), 1, QStringLiteral("Penne rigate"), Currency(), 10);
    d->InviaRiga(1, eur("12,50"), 2, QStringLiteral("Vino rosso della casa 0,75"), Currency(), 0);
    // 3 x 0,99 = 2,97, and the value of -1 is a surcharge, giving 3,97. The blank description is
    // part of the case.
    d->InviaRiga(3, eur("0,99"), 2, QStringLiteral("   "), eur("-1"), 0);
    // Takes back the 3,97 of the line before it, so the total is 2,25 + 12,50 = 14,75.
    d->InviaRigaOmaggio();
    EXPECT_EQ(d->TotaleDocumento(), eur("14,75"));
    // 10% of 14,75 is 1,475, rounded to 1,48, which leaves 13,27 to pay.
    d->InviaSubtotale(Currency(), 10);
    // Two meal tickets worth 5 together leave 8,27, so the 20 in cash below gives 11,73 in change.
    d->InviaTotale(eur("5"), QStringLiteral("TR"), 2);
    d->InviaTotale(eur("20"), QStringLiteral("C"), 0);
    EXPECT_EQ(d->InviaChiusuraScontrino(0), 0);

    confrontaGolden(QStringLiteral("demo_scontrino_rt.txt"), scontrino(m_stato));

    // The subtotal discount of 1,48 falls on the two departments pro rata;
    // the change leaves the drawer.
    EXPECT_EQ(contatore(QStringLiteral("NUMEROSCONTRINO")), QStringLiteral("12"));
    EXPECT_EQ(contatore(QStringLiteral("NUMEROCHIUSURA")), QStringLiteral("3"));
    // 10,5 + 2,25 - 1,48 x 2,25 / 14,75 = 12,5242. Counters keep four decimals, so that the shares
    // of both departments still add up to 13,27.
    EXPECT_EQ(contatore(QStringLiteral("REPARTO1")), QStringLiteral("12,5242"));
    EXPECT_EQ(contatore(QStringLiteral("REPARTO2")), QStringLiteral("11,2458"));
    // Unused counters are stored too, as "0" and not left out.
    EXPECT_EQ(contatore(QStringLiteral("REPARTO0")), QStringLiteral("0"));
    // 100 + 20 - 11,73 = 108,27: the change is taken off again.
    EXPECT_EQ(contatore(QStringLiteral("CONTANTE")), QStringLiteral("108,27"));
    EXPECT_EQ(contatore(QStringLiteral("NONPAGATOTICKET")), QStringLiteral("5"));
    EXPECT_EQ(contatore(QStringLiteral("TOTALE0")), QStringLiteral("0"));
    // The number is padded to four digits, and the total is reported as not supported inside the
    // answer.
    EXPECT_EQ(d->Query(QStringLiteral("LASTSCO")), QStringLiteral("NUM: 0012\r\nTOT: ERR NOT_SUPPORTED"));
}

// The number line has two shapes: closing and receipt number in RT mode, the receipt number alone
// in MF mode.
TEST_F(DemoTest, RigaDiChiusuraNeiDueModi)
{
    struct Caso { bool rt; const char *lotteria; const char *attesa; };
    const Caso casi[] = {
        {true, "", " 15/01/2026           0003-0012"},
        {true, "XY99", " 15/01/2026           0003-0012"},
        {false, "XY99", " 15/01/2026                 #12"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::string(c.rt ? "RT " : "MF ") + c.lotteria);
        // Set again for each case, because closing the receipt raises the stored number from 11 to
        // 12.
        imposta(QStringLiteral("NUMEROCHIUSURA"), QStringLiteral("3"));
        imposta(QStringLiteral("NUMEROSCONTRINO"), QStringLiteral("11"));
        auto d = crea(c.rt);
        d->InviaAperturaScontrino(0, QString::fromLatin1(c.lotteria));
        d->InviaChiusuraScontrino(0);
        const QStringList righe = scontrino(m_stato).split(QLatin1Char('\n'));
        ASSERT_GE(righe.size(), 2);
        // The text ends with a line feed, so the last piece of the split is empty and the last
        // printed line is the one before it.
        EXPECT_EQ(righe.at(righe.size() - 2), QString::fromLatin1(c.attesa));
        // The lottery code stands two empty lines above the number, in RT mode only.
        EXPECT_EQ(scontrino(m_stato).contains(QStringLiteral(" Codice lott.: XY99\n\n\n")), c.rt && *c.lotteria);
        // A close on a zero total pays nothing and prints no TOTALE line.
        EXPECT_FALSE(scontrino(m_stato).contains(QStringLiteral("TOTALE")));
    }
}

// Presets departments, numbered totals and payment kinds with positive, negative and zero values,
// then checks which of them a fiscal closing clears and which it keeps.
TEST_F(DemoTest, ChiusuraFiscaleGoldenAzzeraEContaLaChiusura)
{
    SaveSetting(kApp, QStringLiteral("Intestazione"), QStringLiteral("Riga1"), QStringLiteral("Bottega Rossi"));
    SaveSetting(kApp, QStringLiteral("Intestazione"), QStringLiteral("Riga3"), QStringLiteral("Via Roma 1 - Torino"));
    imposta(QStringLiteral("REPARTO1"), QStringLiteral("100"));
    imposta(QStringLiteral("REPARTO3"), QStringLiteral("50"));
    // A negative department, as more gifts or returns than sales would leave; it must be cleared
    // like the others.
    imposta(QStringLiteral("REPARTO12"), QStringLiteral("-10"));
    imposta(QStringLiteral("REPARTO5"), QStringLiteral("0"));
    imposta(QStringLiteral("TOTALE3"), QStringLiteral("20"));
    imposta(QStringLiteral("CONTANTE"), QStringLiteral("30"));
    imposta(QStringLiteral("CREDITO"), QStringLiteral("7"));
    imposta(QStringLiteral("NONPAGATOMERCE"), QStringLiteral("5"));
    imposta(QStringLiteral("NUMEROSCONTRINO"), QStringLiteral("7"));
    imposta(QStringLiteral("NUMEROCHIUSURA"), QStringLiteral("3"));
    auto d = crea(true);

    EXPECT_EQ(d->InviaChiusuraFiscale(), 0);
    confrontaGolden(QStringLiteral("demo_chiusura.txt"), scontrino(m_stato));

    for (int i = 0; i < 20; ++i) {
        // Departments and numbered totals run from 0 to 19, and each must be written back as "0",
        // also those that were not preset.
        EXPECT_EQ(contatore(QStringLiteral("REPARTO%1").arg(i)), QStringLiteral("0")) << i;
        EXPECT_EQ(contatore(QStringLiteral("TOTALE%1").arg(i)), QStringLiteral("0")) << i;
    }
    for (const char *k : {"CONTANTE", "ASSEGNI", "CARTECREDITO", "BANCOMAT", "CREDITO", "NUMEROSCONTRINO"})
        EXPECT_EQ(contatore(QString::fromLatin1(k)), QStringLiteral("0")) << k;
    // This unpaid counter survives the closing with its 5, unlike the payment kinds checked above.
    EXPECT_EQ(contatore(QStringLiteral("NONPAGATOMERCE")), QStringLiteral("5"));
    // The closing raises its own number from 3 to 4 while the receipt number restarts from 0, so
    // the next receipt reads 0004-0001.
    EXPECT_EQ(contatore(QStringLiteral("NUMEROCHIUSURA")), QStringLiteral("4"));

    // The next receipt is number 1 of the new period.
    d->InviaAperturaScontrino(0, QString());
    d->InviaChiusuraScontrino(0);
    EXPECT_TRUE(scontrino(m_stato).endsWith(QStringLiteral("0004-0001\n")));
}

// With no counter stored, the closing number ends at 2: a missing number counts as 1. The totals
// still print, as 0,00.
TEST_F(DemoTest, ChiusuraSubitoDopoLAvvioAlzaIlNumeroDiChiusura)
{
    auto d = crea(false);
    d->InviaChiusuraFiscale();
    EXPECT_EQ(contatore(QStringLiteral("NUMEROCHIUSURA")), QStringLiteral("2"));
    EXPECT_TRUE(scontrino(m_stato).contains(QStringLiteral(" TOTALE                    0,00\n")));
}

// Reports read the counters and must not write. The store is compared byte for byte, so even
// rewriting the same values in another order would fail.
TEST_F(DemoTest, RapportiGoldenNonCambianoNulla)
{
    imposta(QStringLiteral("CONTANTE"), QStringLiteral("30"));
    imposta(QStringLiteral("BANCOMAT"), QStringLiteral("1234,5"));
    imposta(QStringLiteral("TOTALE0"), QStringLiteral("3"));
    imposta(QStringLiteral("TOTALE3"), QStringLiteral("20"));
    imposta(QStringLiteral("TOTALE12"), QStringLiteral("5"));
    imposta(QStringLiteral("CREDITO"), QStringLiteral("7"));
    imposta(QStringLiteral("REPARTO2"), QStringLiteral("80"));
    imposta(QStringLiteral("NUMEROCHIUSURA"), QStringLiteral("9"));
    QFile store(UserSettingsFile());
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    const QByteArray prima = store.readAll();
    // Closed so that the same object can open the file again, by name, after the reports.
    store.close();

    auto d = crea(true);
    EXPECT_EQ(d->InviaRapportoTotali(), 0);
    confrontaGolden(QStringLiteral("demo_rapporto_totali.txt"), scontrino(m_stato));

    EXPECT_EQ(d->InviaGiornaleIVA(), 0);
    const QString giornale = scontrino(m_stato);
    EXPECT_TRUE(giornale.contains(QStringLiteral("\n          GIORNALE IVA\n \n ------------------------------\n"
                                                 " REPARTO 2                80,00\n")));

    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    EXPECT_EQ(store.readAll(), prima);
}

// One receipt for each payment kind, checking both the printed label and the counter that takes
// the amount.
TEST_F(DemoTest, PagamentiEtichetteEContatori)
{
    struct Caso { const char *tipo; int num; const char *importo; const char *riga; const char *chiave; const char *valore; };
    // An unknown kind with number 0 falls back to cash, while a number given with one goes to that
    // numbered total, as "c" with 7 goes to TOTALE7. The known kind "A" ignores its 5. Ticket
    // lines divide the amount by the count: 15 / 2 = 7,5 and 15,6 / 3 = 5,2.
    const Caso casi[] = {
        {"C", 0, "15", " CONTANTE                 15,00", "CONTANTE", "15"},
        {"A", 5, "15", " ASSEGNI                  15,00", "ASSEGNI", "15"},
        {"R", 0, "15", " CARTE.CRED.              15,00", "CARTECREDITO", "15"},
        {"B", 0, "15", " BANCOMAT                 15,00", "BANCOMAT", "15"},
        {"N", 0, "15", " CREDITO                  15,00", "CREDITO", "15"},
        {"CM", 0, "15", " NON PAGATO MERCI         15,00", "NONPAGATOMERCE", "15"},
        {"CS", 0, "15", " NON PAGATO SERVIZI       15,00", "NONPAGATOSERVIZI", "15"},
        {"CF", 0, "15", " NON PAGATO FATTURE       15,00", "NONPAGATOFATTURE", "15"},
        {"SN", 0, "15", " NON PAGATO SSN           15,00", "NONPAGATOSSN", "15"},
        {"TR", 0, "15", " TICKET RESTAURANT        15,00", "NONPAGATOTICKET", "15"},
        {"TR", 2, "15", " TICKET 2 x 7,5           15,00", "NONPAGATOTICKET", "15"},
        {"TR", 3, "15,6", " TICKET 3 x 5,2           15,60", "NONPAGATOTICKET", "15,6"},
        {"XX", 0, "15", " CONTANTE                 15,00", "CONTANTE", "15"},
        {"c", 7, "15", " TOTALE 7                 15,00", "TOTALE7", "15"},
        // Nothing given: the whole rest is paid.
        {"B", 0, "0", " BANCOMAT                 40,00", "BANCOMAT", "40"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::string(c.tipo) + " " + std::to_string(c.num));
        // Clears the whole section, so the counter at the end holds this payment alone.
        DeleteSetting(kApp, QStringLiteral("DEMO"));
        auto d = crea(true);
        d->InviaAperturaScontrino(0, QString());
        const Currency pagato = eur(c.importo);
        // The sale equals the payment, so no change disturbs the counter. For the case that pays 0
        // the sale is 40, and that whole amount must be paid.
        d->InviaRiga(1, pagato.isZero() ? eur("40") : pagato, 0, QString(), Currency(), 0);
        d->InviaTotale(pagato, QString::fromLatin1(c.tipo), c.num);
        EXPECT_TRUE(scontrino(m_stato).contains(QString::fromUtf8(c.riga) + QLatin1Char('\n'))) << scontrino(m_stato).toStdString();
        d->InviaChiusuraScontrino(0);
        // Read after the close, once the receipt has reached the store.
        EXPECT_EQ(contatore(QString::fromLatin1(c.chiave)), QString::fromLatin1(c.valore));
    }

    // A numbered kind outside 1..19 is refused before any counter moves.
    auto d = crea(true);
    d->InviaAperturaScontrino(0, QString());
    d->InviaRiga(1, eur("40"), 0, QString(), Currency(), 0);
    try {
        // 20 is just past the last numbered total, 19. The call must throw and leave no TOTALE 20
        // line on the paper.
        d->InviaTotale(eur("5"), QStringLiteral("XX"), 20);
        FAIL() << "no error";
    } catch (const AppError &e) {
        EXPECT_EQ(e.number(), 9);
    }
    EXPECT_FALSE(scontrino(m_stato).contains(QStringLiteral("TOTALE 20")));
}

// Discounts and surcharges share the same parameters: a positive percentage or value lowers the
// line, a negative one raises it.
TEST_F(DemoTest, RigheConRettificheEOmaggio)
{
    auto d = crea(true);
    d->InviaAperturaScontrino(0, QString());
    d->InviaRiga(2, eur("1,25"), 1, QStringLiteral("Penne"), Currency(), 10);
    // 2 x 1,25 = 2,50, less 0,25. The paper shows the unit price and the discount on separate
    // lines.
    EXPECT_EQ(d->RepartoDocumento(1), eur("2,25"));
    EXPECT_TRUE(scontrino(m_stato).endsWith(QStringLiteral(" n. 2 X                    1,25\n  Penne\n \n"
                                                    " Sconto 10%               -0,25\n \n")));
    d->InviaRigaOmaggio();
    d->InviaRigaOmaggio();   // the same amount again, as a second gift does
    // Each gift takes off the last line's 2,25 again: 2,25 - 2,25 - 2,25 = -2,25. Nothing stops a
    // department from going below zero.
    EXPECT_EQ(d->RepartoDocumento(1), eur("-2,25"));
    EXPECT_TRUE(scontrino(m_stato).endsWith(QStringLiteral(" OMAGGIO                  -2,25\n \n")));

    struct Caso { float qta; const char *prezzo; const char *valore; float perc; const char *riga; const char *totale; };
    // Worked out: 10 + 5% = 10,50; 10 - 2 = 8; 1,5 x 10 + 1 = 16.
    const Caso casi[] = {
        {1, "10", "0", -5, " Magg. 5%                  0,50", "10,5"},
        {1, "10", "2", 0, " Sconto                   -2,00", "8"},
        {1.5, "10", "-1", 0, " Magg.                     1,00", "16"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.riga);
        // Opened again without closing the receipt before; opening alone must start the document's
        // totals from zero, or these sums would pile up.
        d->InviaAperturaScontrino(0, QString());
        d->InviaRiga(c.qta, eur(c.prezzo), 4, QString(), eur(c.valore), c.perc);
        EXPECT_TRUE(scontrino(m_stato).contains(QString::fromLatin1(c.riga) + QLatin1Char('\n')));
        EXPECT_EQ(d->RepartoDocumento(4), eur(c.totale));
        EXPECT_EQ(d->TotaleDocumento(), eur(c.totale));
    }
    // The quantity line carries the unit price of 10,00, not the product 15,00.
    EXPECT_TRUE(scontrino(m_stato).contains(QStringLiteral(" n. 1,5 X                 10,00\n")));

    // A department outside 0..19 is refused before anything is printed.
    const QString prima = scontrino(m_stato);
    // Departments end at 19. The paper is compared before and after to show that the check comes
    // ahead of the printing.
    EXPECT_THROW(d->InviaRiga(1, eur("1"), 20, QStringLiteral("x"), Currency(), 0), AppError);
    EXPECT_EQ(scontrino(m_stato), prima);
}

// A percentage discount, a single-use voucher and the reversal of a deposit are spread in the same
// way, in proportion to what each department holds.
TEST_F(DemoTest, SubtotaleEBuonoRipartisconoSuiReparti)
{
    auto d = crea(true);
    struct Caso { const char *nome; const char *riga; };
    const Caso casi[] = {{"sconto", "sconto 10% "}, {"buono", "BUONO MONOUSO"}, {"storno", "STORNO ACCONTO"}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        d->InviaAperturaScontrino(0, QString());
        d->InviaRiga(1, eur("80"), 1, QString(), Currency(), 0);
        d->InviaRiga(1, eur("20"), 2, QString(), Currency(), 0);
        const QString nome = QString::fromLatin1(c.nome);
        if (nome == QLatin1String("sconto"))
            d->InviaSubtotale(Currency(), 10);
        else if (nome == QLatin1String("buono"))
            d->BuonoMonouso(eur("10"));
        else
            d->StornoAcconto(eur("10"));
        EXPECT_TRUE(scontrino(m_stato).contains(riga(c.riga, "-10,00"))) << scontrino(m_stato).toStdString();
        // Of the 10 taken off a total of 100, department 1 bears 80%: 80 - 8 = 72. Department 2
        // bears the other 2 and keeps 18.
        EXPECT_EQ(d->RepartoDocumento(1), eur("72"));
        EXPECT_EQ(d->RepartoDocumento(2), eur("18"));
        EXPECT_EQ(d->TotaleDocumento(), eur("90"));
    }
    d->InviaAperturaScontrino(0, QString());
    d->InviaRiga(1, eur("100"), 1, QString(), Currency(), 0);
    d->InviaSubtotale(Currency(), -5);
    // The subtotal is printed in a narrower column, 21, than the adjustment under it.
    EXPECT_TRUE(scontrino(m_stato).contains(riga("SUBTOTALE", "100,00", 21) + riga("Magg. -5% ", "5,00")));
    d->InviaSubtotale(eur("-2"), 0);
    EXPECT_TRUE(scontrino(m_stato).contains(riga("Maggior. ", "2,00")));
    // 100 + 5 + 2 = 107: both surcharges land on the one department that has an amount.
    EXPECT_EQ(d->RepartoDocumento(1), eur("107"));
}

// Mended: a value discount on a receipt with nothing on it used to divide by
// zero while spreading; and a total left below zero reached the next receipt.
TEST_F(DemoTest, ScontoSuTotaleZeroENuovoScontrinoDaZero)
{
    auto d = crea(true);
    d->InviaAperturaScontrino(0, QString());
    EXPECT_NO_THROW(d->InviaSubtotale(eur("5"), 0));
    EXPECT_NO_THROW(d->BuonoMonouso(eur("1")));
    // With no sales there is nothing to spread over: 0 - 5 - 1 = -6 stays on the document total
    // while the twenty departments remain at zero.
    EXPECT_EQ(d->TotaleDocumento(), eur("-6"));
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(d->RepartoDocumento(i).isZero()) << i;
    d->InviaChiusuraScontrino(0);

    d->InviaAperturaScontrino(0, QString());
    EXPECT_TRUE(d->TotaleDocumento().isZero());
    d->InviaRiga(1, eur("10"), 1, QString(), Currency(), 0);
    d->InviaChiusuraScontrino(0);
    // No payment was sent, so the close settles the whole 10,00 in cash.
    EXPECT_TRUE(scontrino(m_stato).contains(QStringLiteral(" TOTALE                   10,00\n \n"
                                                    " CONTANTE                 10,00\n")));
    // Exactly 10: the -6 of the receipt before has left no trace in the drawer.
    EXPECT_EQ(contatore(QStringLiteral("CONTANTE")), QStringLiteral("10"));
}

TEST_F(DemoTest, RestoEScontoAPagare)
{
    auto d = crea(true);
    d->InviaAperturaScontrino(0, QString());
    d->InviaRiga(1, eur("12,5"), 1, QString(), Currency(), 0);
    // Comes off what is due, not off the total: 12,50 - 5 = 7,50 to pay, so 20 in cash gives back
    // 12,50. The paper still shows a TOTALE of 12,50.
    d->ScontoPagare(eur("5"));
    d->InviaTotale(eur("20"), QStringLiteral("C"), 0);
    d->InviaChiusuraScontrino(0);
    EXPECT_TRUE(scontrino(m_stato).contains(QStringLiteral(" TOTALE                   12,50\n \n"
                                                    " SCONTO A PAGARE           5,00\n"
                                                    " CONTANTE                 20,00\n"
                                                    " RESTO                    12,50\n \n")))
        << scontrino(m_stato).toStdString();
    // 20 received less 12,50 returned.
    EXPECT_EQ(contatore(QStringLiteral("CONTANTE")), QStringLiteral("7,5"));

    // While an annulment or return is open payments are ignored; the close
    // ends it and settles the rest in cash.
    d->InviaAperturaScontrino(0, QString());
    d->InviaRiga(1, eur("8"), 1, QString(), Currency(), 0);
    // Set by hand here to play an open annulment or return without going through the calls that
    // start one.
    m_stato.AnnulloResoAperto = true;
    d->InviaTotale(eur("8"), QStringLiteral("B"), 0);
    EXPECT_EQ(d->TotaleDocumento(), eur("8"));
    d->InviaChiusuraScontrino(0);
    EXPECT_FALSE(m_stato.AnnulloResoAperto);
    EXPECT_EQ(contatore(QStringLiteral("BANCOMAT")), QStringLiteral("0"));
    // The ignored card payment left the 8 unpaid, so the close adds it to cash: 7,5 + 8 = 15,5.
    EXPECT_EQ(contatore(QStringLiteral("CONTANTE")), QStringLiteral("15,5"));
}

// Goes through the rest of the printer's commands in MF mode: the non-fiscal receipt, free text,
// the displays, the drawer, queries and the calls it does not support.
TEST_F(DemoTest, DocumentiNonFiscaliTestiEComandi)
{
    auto d = crea(false);
    d->InviaAperturaScontrinoNF(0);
    EXPECT_TRUE(scontrino(m_stato).contains(QStringLiteral("    FAC-SIMILE SCONTRINO\n\n   ------ NON FISCALE ------\n")));
    // Outer blanks are removed and the text is cut to 30 characters, which ends it after "presto".
    // The tax code in the next call is trimmed too and cut to 16.
    d->InviaTesto(QStringLiteral("   Grazie e arrivederci, a presto da tutti noi   "));
    d->InviaCodiceFiscale(QStringLiteral(" RSSMRA80A01L219XYZ "));
    d->InviaRiga(1, eur("3"), 0, QString(), Currency(), 0);
    d->InviaChiusuraScontrinoNF(0);
    EXPECT_TRUE(scontrino(m_stato).contains(QStringLiteral(" Grazie e arrivederci, a presto\n C.F. RSSMRA80A01L219X\n")));
    // A non-fiscal receipt still takes a receipt number, and its 3 in cash still reaches the
    // counter.
    EXPECT_EQ(contatore(QStringLiteral("NUMEROSCONTRINO")), QStringLiteral("1"));
    EXPECT_EQ(contatore(QStringLiteral("CONTANTE")), QStringLiteral("3"));

    // The bold line is bold.
    CartaScontrino *rt = Controllo<CartaScontrino>(m_stato.Rotolo.Finestra(), "RT");
    bool grassetto = false;
    // Looks the line up by its text, so the check does not depend on how many header lines come
    // before it.
    for (int r = 0; r < rt->NumeroRighe(); ++r)
        if (rt->TestoRiga(r).contains(QLatin1String("NON FISCALE")))
            grassetto = rt->FontRiga(r).weight() == QFont::Bold;
    EXPECT_TRUE(grassetto);

    MsgBoxRecorder::instance().clear();
    // Mode 2 addresses the customer display alone; mode 3 addresses the operator's and then the
    // customer's, in one message box.
    d->Display(QStringLiteral("Uno"), QStringLiteral("Due"), 2);
    d->Display(QStringLiteral("Uno"), QStringLiteral("Due"), 3);
    d->InviaAperturaCassetto();
    EXPECT_EQ(MsgBoxRecorder::instance().texts(),
              (QStringList{QStringLiteral("\r\nDisplay cliente:\r\nUno\r\nDue"),
                           QStringLiteral("Display operatore:\r\nUno\r\nDue\r\nDisplay cliente:\r\nUno\r\nDue"),
                           QStringLiteral("Cassetto aperto")}));

    d->ClearDisplay();
    // Clearing the display hides the roll but keeps its text, as the next check shows.
    EXPECT_FALSE(m_stato.Rotolo.Finestra().isVisible());
    EXPECT_FALSE(scontrino(m_stato).isEmpty());

    EXPECT_EQ(d->GetOrdineTotali().join(QLatin1Char(',')), QStringLiteral("A,B,R,C,CM,CS,CF,SN,TR,N,1,2,3,4,5,6,7,8,9"));
    // The INI file written by crea has no serial number, so this is the built-in one.
    EXPECT_EQ(d->Query(QStringLiteral("MAT")), QStringLiteral("25IAT123456"));
    EXPECT_EQ(d->Query(QStringLiteral("XYZ")), QStringLiteral("XYZ: ERR NOT_SUPPORTED"));
    EXPECT_EQ(d->GetSerialNo(), QString());
    // Unsupported calls mostly report 300; InviaBarcode further down throws instead, so callers
    // must be ready for both.
    EXPECT_EQ(d->StampaDGFE(1, QDateTime(), QDateTime(), 0, 0), 300);
    EXPECT_EQ(d->RistampaScontrino(QDateTime(), 1), 300);
    EXPECT_EQ(d->ImpostaReparti({}), 300);
    EXPECT_EQ(d->InviaBarcodeEx(QStringLiteral("EAN13"), 5, true, QStringLiteral("1")), 300);
    EXPECT_THROW(d->InviaBarcode(QStringLiteral("1")), MembroNonSupportato);
}

// Annulments and returns name an earlier document by date, receipt number and closing number. The
// test covers refused references, this printer's own documents, those of another printer, and MF
// mode.
TEST_F(DemoTest, AnnulloEResoCercanoIlDocumento)
{
    const QDateTime ieri(QDate(2026, 1, 14), QTime(18, 0));
    const QDateTime domani(QDate(2026, 1, 16), QTime(9, 0));
    const QString nota = QStringLiteral("(Simulazione: lo scontrino n.  99 crea questa situazione, provare con un altro "
                                        "numero di scontrino)");
    struct Caso { QDateTime data; int num, chiusura; bool conNota; };
    // Three ways to be refused: number 99, which the simulator rejects on purpose and explains in
    // a note, a closing number of 0, and a date after the clock's today.
    const Caso casi[] = {{ieri, 99, 3, true}, {ieri, 5, 0, false}, {domani, 5, 3, false}};
    auto d = crea(true);
    for (const Caso &c : casi) {
        // Gives each case its own label: 9903, 500 and 503.
        SCOPED_TRACE(c.num * 100 + c.chiusura);
        MsgBoxRecorder::instance().clear();
        EXPECT_EQ(d->AnnullaDocumento(c.data, c.num, c.chiusura, Currency(), QString(), QString()), 1);
        EXPECT_EQ(d->InviaAperturaPraticaReso(c.data, c.num, c.chiusura, QString(), QString()), 1);
        ASSERT_EQ(MsgBoxRecorder::instance().count(), 2);
        EXPECT_EQ(MsgBoxRecorder::instance().texts().at(0),
                  QStringLiteral("Display operatore:\r\nSCONTRINO NON TROVATO O GIA' ANNULLATO\r\nOPERAZIONE ANNULLATA\r\n")
                      + (c.conNota ? nota : QString()));
        EXPECT_EQ(MsgBoxRecorder::instance().texts().at(1),
                  QStringLiteral("Display operatore:\r\nSCONTRINO NON TROVATO\r\nOPERAZIONE ANNULLATA\r\n")
                      + (c.conNota ? nota : QString()));
    }
    // A refusal must not even create the window.
    EXPECT_FALSE(m_stato.Rotolo.Esiste());

    // This printer's own document: the sample content and the next number,
    // shown with the referenced closing number.
    imposta(QStringLiteral("NUMEROSCONTRINO"), QStringLiteral("4"));
    // The empty serial number means this printer's own document, so the annulment takes a number
    // itself: 4 becomes 5.
    EXPECT_EQ(d->AnnullaDocumento(ieri, 12, 2, Currency(), QString(), QStringLiteral("LOT1")), 0);
    const QString annullo = scontrino(m_stato);
    EXPECT_TRUE(annullo.contains(QStringLiteral("     FAC-SIMILE ANNULLAMENTO\n\n"
                                                "      DOCUMENTO COMMERCIALE    \n"
                                                "     emesso per ANNULLAMENTO   \n"
                                                "    Documento di riferimento:  \n"
                                                "  N. 0002-0012 del 14-01-2026\n"
                                                " Descrizione     IVA   Prezzo (€)\n"
                                                " Prodotto “A”    22        150,00\n")))
        << annullo.toStdString();
    // 0002 is the closing number passed in, not the current one; 0005 is the receipt number just
    // taken.
    EXPECT_TRUE(annullo.contains(QStringLiteral("    DOCUMENTO N. 0002-0005\n        RT 25IAT123456           \n\n \n")));
    EXPECT_EQ(contatore(QStringLiteral("NUMEROSCONTRINO")), QStringLiteral("5"));

    // Another printer's document: its serial number, no number taken.
    EXPECT_EQ(d->AnnullaDocumento(ieri, 12, 2, Currency(), QStringLiteral("99MEX000001"), QString()), 0);
    EXPECT_TRUE(scontrino(m_stato).contains(QStringLiteral("      SU RT 99MEX000001          \n\n Descrizione     IVA   Prezzo (€)\n")));
    EXPECT_FALSE(scontrino(m_stato).contains(QStringLiteral("DOCUMENTO N.")));
    // Still 5, since annulling another printer's document takes no number here.
    EXPECT_EQ(contatore(QStringLiteral("NUMEROSCONTRINO")), QStringLiteral("5"));

    // A return opens a document that the receipt close numbers.
    EXPECT_EQ(d->InviaAperturaPraticaReso(ieri, 12, 2, QStringLiteral("99MEX000001"), QString()), 0);
    EXPECT_TRUE(scontrino(m_stato).endsWith(QStringLiteral("        FAC-SIMILE RESO\n\n     DOCUMENTO COMMERCIALE\n"
                                                    "     emesso per RESO MERCE\n   Documento di riferimento:  \n"
                                                    "  N. 0002-0012 del 14-01-2026\n    99MEX000001\n \n \n")));
    d->InviaChiusuraScontrino(0);
    EXPECT_EQ(contatore(QStringLiteral("NUMEROSCONTRINO")), QStringLiteral("6"));

    // In MF mode they are refused without a word.
    auto mf = crea(false);
    // The mode is checked before the reference: number 99 gets 300 and no message, not the 1 it
    // gave in RT mode.
    EXPECT_EQ(mf->AnnullaDocumento(ieri, 99, 3, Currency(), QString(), QString()), 300);
    EXPECT_EQ(mf->InviaAperturaPraticaReso(ieri, 99, 3, QString(), QString()), 300);
    EXPECT_EQ(mf->InviaAperturaPraticaResoSpeciale(ieri, QString(), QString()), 300);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
}

// The constructor takes the mode from the INI file, writes it to the shared state and shows one
// message telling how to switch.
TEST_F(DemoTest, CreazioneAnnunciaIlModo)
{
    struct Caso { const char *ini; bool rt; const char *prima; };
    // No setting means RT. Blanks around the equals sign are accepted, "1.0" counts as 1, and 2
    // gives MF. A null text means that the wording is not checked for that case.
    const Caso casi[] = {
        {"", true, "Registratore DEMO abilitato in modo RT.\r\nPer disattivare il modo RT (Registratore telematico)\r\n"
                   "e tornare in modo MF (Misuratore fiscale)\r\ninserire nella sezione [CONFIG] di FISKORA2.INI\r\n"
                   "IN_RT_MODE=0"},
        {"[CONFIG]\r\nIN_RT_MODE = 0\r\n[0]\r\nMATRICOLADEMO=11AAA000001\r\nSIMULATE_ERR_ON_VOID_REFUND=7\r\n", false,
         "Registratore DEMO abilitato in modo MF.\r\nPer attivare il modo RT (Registratore telematico)\r\n"
         "e disattivare il modo MF (Misuratore fiscale)\r\ninserire nella sezione [CONFIG] di FISKORA2.INI\r\n"
         "IN_RT_MODE=1"},
        {"[CONFIG]\r\nIN_RT_MODE=1.0\r\n", true, nullptr},
        {"[CONFIG]\r\nIN_RT_MODE=2\r\n", false, nullptr},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.ini);
        scriviIni(c.ini);
        MsgBoxRecorder::instance().clear();
        // Starts from the opposite mode, so the constructor has to write the value for the check
        // to pass.
        m_stato.ModoRT = !c.rt;
        DEMO d(m_stato);
        EXPECT_EQ(m_stato.ModoRT, c.rt);
        ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
        if (c.prima) {
            EXPECT_EQ(MsgBoxRecorder::instance().last().text, QString::fromLatin1(c.prima));
        }
        EXPECT_EQ(MsgBoxRecorder::instance().last().buttonSet, 0);
        // Creation neither shows the window nor loads the counters.
        EXPECT_FALSE(m_stato.Rotolo.Esiste());
    }
    scriviIni("[0]\r\nMATRICOLADEMO=11AAA000001\r\nSIMULATE_ERR_ON_VOID_REFUND=7\r\n");
    DEMO d(m_stato);
    EXPECT_EQ(d.Query(QStringLiteral("MAT")), QStringLiteral("11AAA000001"));
    EXPECT_EQ(d.NumeroErroreSimulato(), 7);
    // 40000 does not fit a signed 16-bit number, and the constructor throws instead of wrapping
    // it.
    scriviIni("[0]\r\nSIMULATE_ERR_ON_VOID_REFUND=40000\r\n");
    // Braces are needed: with round brackets the statement would declare a new variable named
    // m_stato.
    EXPECT_THROW(DEMO{m_stato}, AppError);
}

TEST_F(DemoTest, ContatoreIllegibileFermaLApertura)
{
    // A word where a number belongs must stop the opening with an error and not count as 0.
    imposta(QStringLiteral("REPARTO4"), QStringLiteral("dieci"));
    auto d = crea(true);
    try {
        d->InviaAperturaScontrino(0, QString());
        FAIL() << "no error";
    } catch (const AppError &e) {
        EXPECT_EQ(e.number(), 13);
    }
    // The counters are read before the roll is made, so a failed opening leaves no window behind.
    EXPECT_FALSE(m_stato.Rotolo.Esiste());
}

// Follows the header lines from the printer call to the store, and from there to the window, which
// centres them.
TEST_F(DemoTest, IntestazioneDellaFinestra)
{
    auto d = crea(true);
    const QStringList righe{QStringLiteral("Pasticceria"), QStringLiteral("Dolci Sogni di Bianchi e Verdi snc"),
                            QString()};
    // Saved before the call to show that handing over three lines leaves the fourth alone.
    SaveSetting(kApp, QStringLiteral("Intestazione"), QStringLiteral("Riga4"), QStringLiteral("resta"));
    EXPECT_EQ(d->InviaIntestazione(righe), 0);
    EXPECT_EQ(GetSetting(kApp, QStringLiteral("Intestazione"), QStringLiteral("Riga1")), QStringLiteral("Pasticceria"));
    // The default is "x", so an empty answer proves the third line was saved as empty and not
    // skipped.
    EXPECT_EQ(GetSetting(kApp, QStringLiteral("Intestazione"), QStringLiteral("Riga3"), QStringLiteral("x")), QString());
    EXPECT_EQ(GetSetting(kApp, QStringLiteral("Intestazione"), QStringLiteral("Riga4")), QStringLiteral("resta"));
    SaveSetting(kApp, QStringLiteral("Intestazione"), QStringLiteral("Riga6"), QStringLiteral("Fine"));

    frmScontrinoDemo &w = m_stato.Rotolo.Finestra();
    w.StampaIntestazione(frmScontrinoDemo::Rapporto, true);
    // 11 characters: 25 - 5.5 = 19.5, halves to the even 20; a 40-character
    // line keeps 30 and gets 10 blanks; empty lines leave nothing; the sixth
    // line is followed by an empty one; a report has no title.
    EXPECT_EQ(scontrino(m_stato), QStringLiteral("             [logo]\n"
                                          "                    Pasticceria\n"
                                          "          Dolci Sogni di Bianchi e Verdi\n"
                                          "                      resta\n"
                                          "                       Fine\n"
                                          "\n"));
    // The paper takes no typing.
    QTest::keyClicks(Controllo<CartaScontrino>(w, "RT"), QStringLiteral("abc"));
    EXPECT_FALSE(scontrino(m_stato).contains(QLatin1String("abc")));
    EXPECT_TRUE(w.isVisible());

    // Lines handed over before any document create the window hidden.
    m_stato.Rotolo.Chiudi();
    // Printing a line creates the window but does not show it, and an empty line still gets the
    // leading blank.
    m_stato.Rotolo.Finestra().StampaRiga(QString());
    EXPECT_FALSE(m_stato.Rotolo.Finestra().isVisible());
    EXPECT_EQ(scontrino(m_stato), QStringLiteral(" \n"));
}

// The roll's top-level windows now on screen or hidden.
int finestreRotolo()
{
    // Counts by object name over the application's top-level windows, hidden ones included, so a
    // leftover window cannot go unseen.
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        n += w->objectName() == QLatin1String("frmScontrinoDemo");
    return n;
}

TEST_F(DemoTest, UnSoloRotoloRifattoDopoLaChiusura)
{
    // Both printers work on m_stato, so they must write to the same window.
    auto d = crea(false);
    auto altro = crea(false);
    d->InviaAperturaScontrinoNF(0);
    altro->InviaAperturaScontrinoNF(0);
    EXPECT_EQ(finestreRotolo(), 1);

    // Closed by the user, the window goes; the next print makes a new one.
    m_stato.Rotolo.Finestra().close();
    // The closed window is deleted through a deferred event. No event loop runs here, so the event
    // has to be delivered by hand before looking.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(m_stato.Rotolo.Esiste());
    EXPECT_EQ(finestreRotolo(), 0);
    d->InviaAperturaScontrinoNF(0);
    EXPECT_TRUE(m_stato.Rotolo.Finestra().isVisible());
    EXPECT_TRUE(scontrino(m_stato).contains(QStringLiteral("NON FISCALE")));

    // The roll outlives the drivers that printed on it.
    d.reset();
    altro.reset();
    EXPECT_TRUE(m_stato.Rotolo.Finestra().isVisible());

    // A reset fiscal state takes its roll with it.
    m_stato = EcrState();
    // Assigning a fresh state destroys the old roll. Both printers are already gone, so none is
    // left working on the replaced state.
    EXPECT_FALSE(m_stato.Rotolo.Esiste());
    EXPECT_EQ(finestreRotolo(), 0);
}

// The same printer reached through Fiskora, which has a state of its own; the fixture's m_stato
// must stay untouched.
TEST_F(DemoTest, AttraversoLaFacciata)
{
    // Has to come before the model is chosen, since choosing it creates the printer that reads the
    // file.
    scriviIni("[CONFIG]\r\nIN_RT_MODE=1\r\n");
    Fiskora f;
    f.Stato().EcrConnesso = true;
    f.setModelloRegistratore(0);
    ASSERT_NE(dynamic_cast<DEMO *>(f.driver()), nullptr);
    // The opening reaches the printer with the lottery code, the gift is supported.
    f.InviaAperturaScontrino(0, QStringLiteral("LOTTO77"));
    f.InviaRiga(1, eur("4"), 1, QStringLiteral("Pane"), Currency(), 0);
    EXPECT_EQ(f.InviaRigaOmaggio(), 0);
    f.InviaChiusuraScontrino(0);
    // It prints on the roll of the facade's state.
    EXPECT_TRUE(scontrino(f.Stato()).contains(QStringLiteral(" Codice lott.: LOTTO77\n")));
    EXPECT_TRUE(scontrino(f.Stato()).contains(QStringLiteral(" OMAGGIO                  -4,00\n")));
    EXPECT_FALSE(m_stato.Rotolo.Esiste());
    // The gift takes back the 4, so the department adds nothing: 4 - 4 = 0.
    EXPECT_EQ(contatore(QStringLiteral("REPARTO1")), QStringLiteral("0"));
}

} // namespace

// Another program issuing receipts of 10,00 on department 1, paid in cash:
// every state of the store it leaves, looked at with the program frozen
// right after each rewrite as a crash there would leave it, and once with
// the program killed, has totals that agree with each other and with the
// receipt number.
TEST(DemoTraProgrammi, OgniRiscritturaLasciaTotaliConcordi)
{
    const QString store = UserSettingsFile();
    // Gives the store's inode, or 0 while the file does not exist. A rewrite is noticed because a
    // new file takes the old one's place; writing into the same file would leave the inode as it
    // was.
    const auto inode = [&store]() -> ino_t {
        struct stat st {};
        return ::stat(QFile::encodeName(store).constData(), &st) == 0 ? st.st_ino : 0;
    };
    // Each receipt adds 10 to department 1 and to cash, so after 3 receipts both must read 30. The
    // count is handed back for the check at the end of the test.
    const auto concordi = [](int &scontrini) {
        const Currency reparto = ContatoriDemo::LeggiImporto(QStringLiteral("REPARTO1"));
        const Currency contante = ContatoriDemo::LeggiImporto(QStringLiteral("CONTANTE"));
        scontrini = int(ContatoriDemo::LeggiNumero(QStringLiteral("NUMEROSCONTRINO"), 0));
        const Currency atteso = Currency::fromDouble(10.0 * scontrini);
        EXPECT_EQ(reparto, atteso) << "REPARTO1 " << reparto.format(2, false).toStdString() << " dopo " << scontrini;
        EXPECT_EQ(contante, atteso) << "CONTANTE " << contante.format(2, false).toStdString() << " dopo " << scontrini;
    };

    PeerProcess altro;
    ASSERT_TRUE(altro.start(QStringLiteral(QUINDARO_DEMOPEER), {TestEnv::programFolder()}));
    // 0 stands for nothing seen yet, which is why the condition below also asks for an inode other
    // than 0.
    ino_t visto = 0;
    int scontrini = 0;
    // Looks at 30 rewrites at most and stops at the first one that disagrees, so that one broken
    // state does not flood the log.
    for (int stato = 0; stato < 30 && !::testing::Test::HasFailure(); ++stato) {
        ASSERT_TRUE(altro.congelaQuando([&] { return inode() != visto && inode() != 0; }));
        // Taken while the other program is frozen, so the number belongs to the file checked next
        // and not to a later one.
        visto = inode();
        concordi(scontrini);
        // Resumed after the three counters have been read; otherwise they could come from
        // different rewrites.
        altro.riprendi();
    }
    ASSERT_TRUE(altro.congelaQuando([&] { return inode() != visto && inode() != 0; }));
    // Killed while frozen, right after a rewrite, so the store stays as a sudden end would leave
    // it.
    altro.uccidi();
    concordi(scontrini);
    // Zero receipts would agree with zero totals, so the test must also show that receipts were
    // really recorded.
    EXPECT_GT(scontrini, 1);
}
