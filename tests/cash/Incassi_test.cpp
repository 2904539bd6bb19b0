// The day's takings and the fiscal closing: the window lists the day's
// receipts and immediate invoices only, whatever their time, with their
// sums; the print's total row never stays; the closing's every outcome is
// told to the user, and a closing whose answer was lost is not sent again
// without the user's word.
#include "cash/Incassi.h"
#include "cash/frmIncassi.h"

#include "CassaDb.h"
#include "fiscal/FiscalDriver.h"
#include "fiscal/Fiskora.h"
#include "fiscal/modFiskora.h"
#include "platform/Clock.h"
#include "platform/iGrid.h"
#include "support/Modale.h"
#include "support/Controlli.h"

#include <QDateEdit>
#include <QTest>

namespace {

constexpr long kModello = 0;

// Held by the fixture and shared by reference with the driver: a test sets the answer here and
// reads back how many closings reached the device.
struct Registro
{
    int chiusure = 0;
    long risposta = 0;
    bool senzaChiusura = false;
    bool guasto = false;
};

class Registratore : public FiscalDriver
{
public:
    Registratore(EcrState &s, Registro &r) : FiscalDriver(s), m_r(r) {}
    long VerificaRegistratoreConnesso() override { return 0; }
    long InviaChiusuraFiscale() override
    {
        // Thrown before the count, as nothing is sent; the device error below comes after it, as
        // the command has already gone out and its effect is unknown.
        if (m_r.senzaChiusura)
            throw MembroNonSupportato("InviaChiusuraFiscale");
        ++m_r.chiusure;
        if (m_r.guasto)
            throw AppError(Errori::kErroreIoPeriferica, QStringLiteral("porta chiusa dal dispositivo"));
        return m_r.risposta;
    }

private:
    Registro &m_r;
};

} // namespace

class IncassiTest : public CassaDb
{
protected:
    void SetUp() override
    {
        CassaDb::SetUp();
        fiskora.Stato().EcrConnesso = true;
        // The registry outlives a test, so the factory replaced here is kept and TearDown puts it
        // back. Registration has to come before setModelloRegistratore, which picks the driver by
        // this model number.
        salvato = RegistraDriver(kModello, [this](EcrState &s) { return std::make_unique<Registratore>(s, reg); });
        fiskora.setModelloRegistratore(kModello);
        ASSERT_NE(fiskora.driver(), nullptr);
        ctx.reg = &fiskora;
        // The uncertain closing is remembered outside the fixture, so one left by another test
        // would make InviaChiusura ask a question first. TearDown clears it again for the same
        // reason.
        Incassi::CancellaChiusuraIncerta();
        MsgBoxRecorder::instance().clear();
    }
    void TearDown() override
    {
        Incassi::CancellaChiusuraIncerta();
        RegistraDriver(kModello, salvato);
    }
    void documento(const char *tipo, int numero, const char *data, const QVariant &totale, const QVariant &iva)
    {
        db.exec(QStringLiteral("INSERT INTO TESDOC (TD_TIPO, TD_NUMERO, TD_LETT, TD_DATDOC, TD_PAGAMENTO, TD_TOTALE, "
                               "TD_IVA, TD_CAUSALE) VALUES (?, ?, '', ?, 'contanti', ?, ?, 'VENDITA')"),
                {QString::fromLatin1(tipo), numero, QString::fromLatin1(data), totale, iva});
    }

    // Declared before fiskora so that it is destroyed after it: the driver keeps a reference to
    // reg.
    Registro reg;
    Fiskora fiskora{ctx};
    DriverFactory salvato;
};

TEST_F(IncassiTest, TheDaysReceiptsAndInvoicesWithTheirSums)
{
    documento("S", 1, "2026-12-17 08:01:00", 12.2, 2.2);
    documento("F", 5, "2026-12-17 00:00:00", 122.0, 22.0);
    documento("S", 2, "2026-12-17 23:59:59", 10.0, QVariant());     // VAT Null counts as 0
    documento("D", 9, "2026-12-17 10:00:00", 500.0, 90.0);          // a delivery note: never
    documento("N", 3, "2026-12-17 10:00:00", 40.0, 7.2);            // a credit note: never
    documento("S", 3, "2026-12-18 00:00:00", 77.0, 7.0);            // the next day
    documento("F", 4, "2026-12-16 23:59:59", 88.0, 8.0);            // the day before

    frmIncassi w(ctx);
    w.show();
    iGrid &doc = w.Documenti();
    iGrid &tot = w.Totali();
    EXPECT_EQ(doc.RowCount(), 0);
    // The totals row exists before any day is shown.
    EXPECT_EQ(tot.CellText(1, QStringLiteral("TD_TOTALE")), QStringLiteral("0,00"));

    auto *giorno = w.findChild<QDateEdit *>(QStringLiteral("dpGiorno"));
    ASSERT_NE(giorno, nullptr);
    giorno->setDate(QDate(2026, 12, 17));
    // The second round presses the button again on the same day: the list must be replaced, not
    // added to. The sums are 12.20 + 122.00 + 10.00 = 144.20 and, for VAT, 2.20 + 22.00 + 0 =
    // 24.20.
    for (int volta = 0; volta < 2; ++volta) {
        SCOPED_TRACE(volta);
        premi(w, "cmdVisualizza");
        ASSERT_EQ(doc.RowCount(), 3);
        EXPECT_EQ(tot.CellText(1, QStringLiteral("TD_TOTALE")), QStringLiteral("144,20"));
        EXPECT_EQ(tot.CellText(1, QStringLiteral("TD_IVA")), QStringLiteral("24,20"));
    }
    // The print gets the list with its total row; the row never stays on
    // the screen.
    int righeStampate = 0;
    QString ultimaStampata;
    // Set up before the click, because the click returns only once the dialog is closed. The
    // callback reads the grid while the total row is in it, then dismisses the dialog.
    quandoModale("frmPrintIGrid", [&](QDialog *d) {
        righeStampate = doc.RowCount();
        ultimaStampata = doc.CellText(righeStampate, QStringLiteral("TD_PAGAMENTO"));
        d->reject();
    });
    premi(w, "cmdStampa");
    EXPECT_EQ(righeStampate, 4);
    EXPECT_EQ(ultimaStampata, QStringLiteral("TOTALE ---->"));
    ASSERT_EQ(doc.RowCount(), 3);
    EXPECT_NE(doc.CellText(3, QStringLiteral("TD_PAGAMENTO")), QStringLiteral("TOTALE ---->"));

    // A day without documents must also reset the sums left on screen by the day shown before.
    giorno->setDate(QDate(2026, 12, 15));
    premi(w, "cmdVisualizza");
    EXPECT_EQ(doc.RowCount(), 0);
    EXPECT_EQ(tot.CellText(1, QStringLiteral("TD_TOTALE")), QStringLiteral("0,00"));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
}

// The day's total is often a digit longer than any one amount, and bold:
// its column widens, for the list's column above it too.
TEST_F(IncassiTest, TheDaysTotalsShowWholeUnderTheirColumns)
{
    // Nine times 8.80 is 79.20 and nine times 1.48 is 13.32: each sum has one digit more than its
    // addends.
    for (int n = 1; n <= 9; ++n)
        documento("S", n, "2026-12-17 09:00:00", 8.8, 1.48);
    frmIncassi w(ctx);
    w.show();
    iGrid &doc = w.Documenti();
    iGrid &tot = w.Totali();
    w.findChild<QDateEdit *>(QStringLiteral("dpGiorno"))->setDate(QDate(2026, 12, 17));
    premi(w, "cmdVisualizza");
    ASSERT_EQ(doc.RowCount(), 9);

    // Measured in bold, the face the totals are drawn in; the plain font could set the limit too
    // low.
    QFont grassetto = tot.view()->font();
    grassetto.setBold(true);
    const QFontMetrics misura(grassetto);
    for (const auto &[colonna, testo] : {std::pair{"TD_TOTALE", "79,20"}, std::pair{"TD_IVA", "13,32"}}) {
        SCOPED_TRACE(colonna);
        const QString k = QString::fromLatin1(colonna);
        ASSERT_EQ(tot.CellText(1, k), QString::fromLatin1(testo));
        EXPECT_GT(tot.ColWidth(k), misura.horizontalAdvance(QString::fromLatin1(testo)));
        EXPECT_EQ(doc.ColWidth(k), tot.ColWidth(k)) << "the total stands under its column";
    }
}

// What the user is told for each status, and what is remembered.
TEST_F(IncassiTest, EveryOutcomeOfTheClosingIsReported)
{
    struct Caso
    {
        const char *nome;
        long risposta;
        bool senzaChiusura;
        Incassi::EsitoChiusura esito;
        const char *messaggio;
        bool ricordata;
    };
    // Outcome and memory go together: only an uncertain closing is remembered, as it may have been
    // printed. A status saying the closing is unsupported ends like a driver lacking the member,
    // as NonInviata.
    const Caso casi[] = {
        {"done", 0, false, Incassi::EsitoChiusura::Eseguita, "eseguita", false},
        {"time-out", 60, false, Incassi::EsitoChiusura::Incerta, "non è noto", true},
        {"no answer", 2, false, Incassi::EsitoChiusura::Incerta, "non è noto", true},
        {"refused", 10, false, Incassi::EsitoChiusura::Rifiutata, "rifiutato", false},
        {"printer busy", 200, false, Incassi::EsitoChiusura::Rifiutata, "codice 200", false},
        {"status not supported", 300, false, Incassi::EsitoChiusura::NonInviata, "non la prevede", false},
        {"member missing", 0, true, Incassi::EsitoChiusura::NonInviata, "non la prevede", false},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // Without this the case after an uncertain one would open with the question about it, and
        // the count of one message would fail.
        Incassi::CancellaChiusuraIncerta();
        MsgBoxRecorder::instance().clear();
        reg.risposta = c.risposta;
        reg.senzaChiusura = c.senzaChiusura;
        const Incassi::RisultatoChiusura r = Incassi::InviaChiusura(&fiskora, QDateTime::currentDateTime());
        EXPECT_EQ(r.Esito, c.esito);
        ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
        EXPECT_TRUE(MsgBoxRecorder::instance().last().text.contains(QString::fromUtf8(c.messaggio)))
            << MsgBoxRecorder::instance().last().text.toStdString();
        EXPECT_EQ(Incassi::ChiusuraIncerta().isValid(), c.ricordata);
    }

    // No facade at all: told, nothing remembered.
    MsgBoxRecorder::instance().clear();
    Incassi::CancellaChiusuraIncerta();
    EXPECT_EQ(Incassi::InviaChiusura(nullptr, QDateTime::currentDateTime()).Esito, Incassi::EsitoChiusura::NonInviata);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 1);
}

TEST_F(IncassiTest, ALostClosingIsNeverSentAgainUnasked)
{
    reg.risposta = 60;
    // Status 60 leaves the outcome unknown, and the moment passed here is remembered; the question
    // below quotes it.
    Incassi::InviaChiusura(&fiskora, QDateTime(QDate(2026, 12, 17), QTime(20, 5)));
    ASSERT_EQ(reg.chiusure, 1);
    ASSERT_TRUE(Incassi::ChiusuraIncerta().isValid());

    // Decide later: nothing goes out, the question stays.
    MsgBoxRecorder::instance().clear();
    // Queued answers are given to the message boxes to come, so they go in before the call.
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kCancel);
    EXPECT_EQ(Incassi::InviaChiusura(&fiskora, QDateTime::currentDateTime()).Esito,
              Incassi::EsitoChiusura::Rinunciata);
    EXPECT_EQ(reg.chiusure, 1);
    ASSERT_GE(MsgBoxRecorder::instance().count(), 1);
    // The first box shown must name the moment of the lost closing, not the current time passed to
    // this call.
    EXPECT_TRUE(MsgBoxRecorder::instance().shown().front().text.contains(QStringLiteral("17/12/2026 alle 20:05")));
    EXPECT_TRUE(Incassi::ChiusuraIncerta().isValid());

    // It was printed after all: not sent, forgotten.
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kYes);
    // Reported as done although the driver is not called: the count stays at 1.
    EXPECT_EQ(Incassi::InviaChiusura(&fiskora, QDateTime::currentDateTime()).Esito, Incassi::EsitoChiusura::Eseguita);
    EXPECT_EQ(reg.chiusure, 1);
    EXPECT_FALSE(Incassi::ChiusuraIncerta().isValid());

    // Lost again, then found not printed: sent once more.
    Incassi::InviaChiusura(&fiskora, QDateTime::currentDateTime());
    // The answer was still 60 and nothing was remembered, so this closing went out without a
    // question and was lost in turn.
    ASSERT_EQ(reg.chiusure, 2);
    reg.risposta = 0;
    // No means it was not printed, so it is sent again; answer 0 then settles it.
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kNo);
    EXPECT_EQ(Incassi::InviaChiusura(&fiskora, QDateTime::currentDateTime()).Esito, Incassi::EsitoChiusura::Eseguita);
    EXPECT_EQ(reg.chiusure, 3);
    EXPECT_FALSE(Incassi::ChiusuraIncerta().isValid());

    // A device error half way leaves the closing unknown too.
    reg.guasto = true;
    // The error reaches the caller, yet the memory must be in place by then: otherwise the next
    // attempt would send without asking.
    EXPECT_THROW(Incassi::InviaChiusura(&fiskora, QDateTime::currentDateTime()), AppError);
    EXPECT_TRUE(Incassi::ChiusuraIncerta().isValid());
}

TEST_F(IncassiTest, TheWindowAsksFirstAndANoSendsNothing)
{
    frmIncassi w(ctx);
    w.show();
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kNo);
    premi(w, "cmdChiusura");
    EXPECT_EQ(reg.chiusure, 0);
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    // With No as the default, a stray Enter key sends nothing.
    EXPECT_EQ(MsgBoxRecorder::instance().last().defaultAnswer(), MsgBoxAnswer::kNo);

    MsgBoxRecorder::instance().clear();
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kYes);
    reg.risposta = 60;
    premi(w, "cmdChiusura");
    EXPECT_EQ(reg.chiusure, 1);
    // The confirmation and then the report of the uncertain outcome.
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 2);
    // The window must accept input again once the closing is over, even when its outcome is
    // uncertain.
    EXPECT_TRUE(w.isEnabled());
}
