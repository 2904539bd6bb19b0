// The duplicate-customer dialog: shown only when stored customers share the
// typed codes, with the shipped texts, and answering new, cancel or the
// chosen customer.
#include "documents/frmCheckCFPIVA.h"

#include "DocumentiDb.h"
#include "controls/button/vkMultiButton.h"
#include "documents/ControlliCliente.h"
#include "platform/iGrid.h"
#include "support/Controlli.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// Drives the duplicate-customer dialog against three stored customers and checks what it lists and
// what its Check call returns. A test hands the fixture's check() a lambda; a zero-delay timer,
// armed before the blocking call, runs it inside the dialog's own event loop, where it reads the
// grid or presses a button. The value Check then returns is the answer compared: a RispostaCheck
// constant or the chosen CLI_ID. A null lambda states that the dialog must not appear.
class CheckCFPIVA : public DocumentiDb
{
protected:
    void SetUp() override
    {
        DocumentiDb::SetUp();
        // The captions expected below are the Italian ones, so the language file must be in place
        // before a dialog is built. QFile::copy does not overwrite: an existing target would fail
        // here too.
        ASSERT_TRUE(QFile::copy(QDir(TestEnv::builtProgramFolder()).filePath(QStringLiteral("ITALIANO.dat")),
                                QDir(TestEnv::programFolder()).filePath(QStringLiteral("language.dat"))));
        rossi = cliente("Rossi Mario", "RSSMRA80A01H501U", "");
        bianchi = cliente("Bianchi Srl", "", "01234567890");
        // Verdi shares neither code with the other two, so his presence in a list shows that no
        // filter was applied.
        altro = cliente("Verdi Luca", "VRDLCU70B02F205X", "");
    }
    qint64 cliente(const char *ragSoc, const char *cf, const char *piva)
    {
        db.exec(QStringLiteral("INSERT INTO CLIENTI (CLI_RAGSOC, CLI_CODFIS, CLI_PARTIVA) VALUES (?, ?, ?)"),
                {QString::fromUtf8(ragSoc), QString::fromUtf8(cf), QString::fromUtf8(piva)});
        // Takes the highest id as the row just inserted, which holds as long as ids grow and
        // nothing else inserts in between.
        return db.scalar(QStringLiteral("SELECT max(CLI_ID) FROM CLIENTI")).toLongLong();
    }
    // Runs Check; `mentre` acts on the dialog while it waits for the user.
    qint64 check(const char *cf, const char *piva, std::function<void(frmCheckCFPIVA &)> mentre)
    {
        frmCheckCFPIVA dlg(ctx);
        bool mostrata = false;
        QTimer t;   // dies with the call, so it never fires in a later test
        t.setSingleShot(true);
        QObject::connect(&t, &QTimer::timeout, [&] {
            // With no modal window up the cast gives null and mostrata stays false, so the
            // comparison after Check reports the missing dialog.
            auto *d = qobject_cast<frmCheckCFPIVA *>(QApplication::activeModalWidget());
            if (!d)
                return;
            mostrata = true;
            mentre(*d);
            if (d->isVisible())
                d->done(QDialog::Rejected);   // a step left it open: close it for the test to go on
        });
        t.start(0);
        const qint64 r = dlg.Check(QString::fromUtf8(cf), QString::fromUtf8(piva));
        // An empty function converts to false, so one comparison covers both cases: a lambda
        // demands that the dialog appeared, nullptr that it did not.
        EXPECT_EQ(mostrata, bool(mentre)) << (mostrata ? "shown" : "not shown");
        return r;
    }
    static void clic(frmCheckCFPIVA &d, const char *pulsante)
    {
        QTest::mouseClick(Controllo<vkMultiButton>(d, pulsante), Qt::LeftButton);
    }
    static QStringList nomi(frmCheckCFPIVA &d)
    {
        iGrid *g = Controllo<iGrid>(d, "iGridCli");
        QStringList l;
        for (int r = 1; r <= g->RowCount(); ++r)
            l << g->CellValue(r, "CLI_RAGSOC").toString();
        // Sorted, so that the tests do not depend on the order in which the dialog lists its rows.
        l.sort();
        return l;
    }

    qint64 rossi = 0, bianchi = 0, altro = 0;
};

} // namespace

TEST_F(CheckCFPIVA, NoMatchAnswersNewWithoutShowing)
{
    EXPECT_EQ(check("XXXXXX00X00X000X", "99999999999", nullptr), RispostaCheck::kNuovo);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
}

TEST_F(CheckCFPIVA, ListsTheMatchesWithItsTexts)
{
    // The tax code is Rossi's and the VAT number Bianchi's; both being listed shows that one
    // matching code is enough.
    check("RSSMRA80A01H501U", "01234567890", [](frmCheckCFPIVA &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Anagrafiche esistenti"));
        EXPECT_EQ(Controllo<vkMultiButton>(d, "cmdConfermaNuovo")->Caption(), QStringLiteral("Conferma nuovo cliente"));
        EXPECT_EQ(Controllo<vkMultiButton>(d, "cmdScegliSelezionato")->Caption(), QStringLiteral("Scegli selezionato"));
        EXPECT_EQ(Controllo<vkMultiButton>(d, "cmdAnnulla")->Caption(), QStringLiteral("Annulla"));
        iGrid *g = Controllo<iGrid>(d, "iGridCli");
        ASSERT_EQ(g->ColCount(), 9);
        EXPECT_EQ(g->ColKey(1), QStringLiteral("CLI_ID"));
        EXPECT_FALSE(g->ColVisible(1));
        EXPECT_EQ(g->ColHeaderText(QStringLiteral("CLI_CODFIS")), QStringLiteral("Codice fiscale"));
        EXPECT_EQ(g->ColHeaderText(QStringLiteral("CLI_PARTIVA")), QStringLiteral("Partita IVA"));
        EXPECT_EQ(nomi(d), (QStringList{"Bianchi Srl", "Rossi Mario"}));
        d.cmdConfermaNuovo_Click();
    });
    // Both boxes blank: everybody is listed.
    check("", " ", [](frmCheckCFPIVA &d) {
        EXPECT_EQ(nomi(d), (QStringList{"Bianchi Srl", "Rossi Mario", "Verdi Luca"}));
        d.cmdAnnulla_Click();
    });
}

TEST_F(CheckCFPIVA, AnswersTheUsersChoice)
{
    EXPECT_EQ(check("", "01234567890", [](frmCheckCFPIVA &d) { clic(d, "cmdConfermaNuovo"); }), RispostaCheck::kNuovo);
    EXPECT_EQ(check("", "01234567890", [](frmCheckCFPIVA &d) { clic(d, "cmdAnnulla"); }), RispostaCheck::kAnnulla);
    // The close box counts as a new customer.
    EXPECT_EQ(check("", "01234567890", [](frmCheckCFPIVA &d) { d.close(); }), RispostaCheck::kNuovo);

    const qint64 scelto = check("RSSMRA80A01H501U", "01234567890", [this](frmCheckCFPIVA &d) {
        iGrid *g = Controllo<iGrid>(d, "iGridCli");
        // Without a current row the choice does nothing; a double click
        // chooses nothing either.
        g->SetCurRow(0);
        clic(d, "cmdScegliSelezionato");
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.tag(), QString());
        int riga = 0;
        for (int r = 1; r <= g->RowCount(); ++r)
            if (g->CellValue(r, "CLI_ID").toLongLong() == rossi)
                riga = r;
        // The ASSERT leaves just this lambda; the timer's handler then closes the dialog, so Check
        // still returns.
        ASSERT_GT(riga, 0);
        QTableView *v = g->view();
        // Grid rows count from 1 and model rows from 0. Model column 1 is the grid's second: the
        // first holds the hidden id and offers no area to click.
        const QRect cella = v->visualRect(v->model()->index(riga - 1, 1));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, cella.center());
        QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, cella.center());
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(g->CurRow(), riga);
        clic(d, "cmdScegliSelezionato");
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(scelto, rossi);
}
