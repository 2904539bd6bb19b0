// The administrator's first password, chosen at the keyboard on the first
// start: typed twice, refused when the two differ or when empty, stored as
// the login checks it.
#include "shell/frmLogin.h"
#include "shell/frmPrimaPassword.h"
#include "shell/frmUtenti.h"

#include "UtentiFixture.h"
#include "controls/button/vkMultiButton.h"
#include "controls/label/Label_Bexa.h"
#include "data/modLingua.h"
#include "support/Controlli.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

QString adminSalvato(ShopDb &db)
{
    return db.scalar(QStringLiteral("SELECT UT_PASSWORD FROM UTENTI WHERE UT_UTENTE='ADMIN'")).toString();
}

// Types into both boxes with real keys and confirms with Enter from the second.
void digita(frmPrimaPassword &w, const QString &prima, const QString &seconda)
{
    auto *tx0 = w.findChild<QLineEdit *>(QStringLiteral("txNuovaPassword0"));
    auto *tx1 = w.findChild<QLineEdit *>(QStringLiteral("txNuovaPassword1"));
    ASSERT_TRUE(tx0 && tx1);
    tx0->clear();
    tx1->clear();
    tx0->setFocus();
    QTest::keyClicks(tx0, prima);
    QTest::keyClick(tx0, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), tx1);
    QTest::keyClicks(tx1, seconda);
    QTest::keyClick(tx1, Qt::Key_Return);
}

} // namespace

TEST_F(UtentiTest, FirstPasswordTypedTwiceRefusesSlipsAndEmptyEntries)
{
    ASSERT_TRUE(AdminSenzaPassword(ctx));
    frmPrimaPassword w(ctx);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(QApplication::focusWidget(), w.findChild<QLineEdit *>(QStringLiteral("txNuovaPassword0")));
    EXPECT_EQ(w.findChild<QLineEdit *>(QStringLiteral("txNuovaPassword0"))->echoMode(), QLineEdit::Password);

    struct Caso { const char *prima, *seconda, *testo; };
    const QString diverse = Traduci(QStringLiteral("PASSWORDDIVERSE"));
    const Caso casi[] = {
        {"Segreto1", "segreto1", nullptr},   // letter case counts between the two
        {"Segreto1", "Segreto", nullptr},
        {"abc", "", nullptr},
        {"", "", "La password non può essere vuota."},
        {"   ", "   ", "La password non può essere vuota."},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::string(c.prima) + "/" + c.seconda);
        MsgBoxRecorder::instance().clear();
        digita(w, QString::fromUtf8(c.prima), QString::fromUtf8(c.seconda));
        ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
        EXPECT_EQ(MsgBoxRecorder::instance().last().text, c.testo ? QString::fromUtf8(c.testo) : diverse);
        EXPECT_EQ(MsgBoxRecorder::instance().last().title, QStringLiteral("Password dell'amministratore"));
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.tag(), QString());
        EXPECT_TRUE(AdminSenzaPassword(ctx));
    }

    MsgBoxRecorder::instance().clear();
    digita(w, QStringLiteral("Segreto1"), QStringLiteral("Segreto1"));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w.tag(), QStringLiteral("OK"));
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(AdminSenzaPassword(ctx));
    EXPECT_TRUE(VerificaPassword(QStringLiteral("segreto1"), adminSalvato(db)));

    // The login takes it, in any letter case.
    frmLogin login(ctx);
    login.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&login));
    QApplication::processEvents();   // the activation proposes Admin
    EXPECT_EQ(Controllo<QLineEdit>(login, "txtUsername")->text(), QStringLiteral("Admin"));
    Controllo<QLineEdit>(login, "txtPassword")->setFocus();
    QTest::keyClicks(Controllo<QLineEdit>(login, "txtPassword"), QStringLiteral("SEGRETO1"));
    QTest::keyClick(Controllo<QLineEdit>(login, "txtPassword"), Qt::Key_Return);
    EXPECT_EQ(login.tag(), QStringLiteral("OK"));
    EXPECT_EQ(ctx.UtenteCorrente, QStringLiteral("ADMIN"));
}

TEST_F(UtentiTest, FirstPasswordLeftOrSetMeanwhileElsewhere)
{
    {
        frmPrimaPassword w(ctx);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        QTest::keyClicks(w.findChild<QLineEdit *>(QStringLiteral("txNuovaPassword0")), QStringLiteral("mia"));
        QTest::keyClick(w.findChild<QLineEdit *>(QStringLiteral("txNuovaPassword0")), Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(w.tag(), QString());
        EXPECT_TRUE(db.scalar(QStringLiteral("SELECT UT_PASSWORD FROM UTENTI WHERE UT_UTENTE='ADMIN'")).isNull());
    }

    // Another workstation gives ADMIN a password while this dialog is open:
    // that one stays, and the user is told to log in with it.
    frmPrimaPassword w(ctx);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    ASSERT_TRUE(CambiaPassword(ctx, QStringLiteral("ADMIN"), QStringLiteral("altra")));
    const QString altra = adminSalvato(db);
    MsgBoxRecorder::instance().clear();
    w.findChild<QLineEdit *>(QStringLiteral("txNuovaPassword0"))->setText(QStringLiteral("mia"));
    w.findChild<QLineEdit *>(QStringLiteral("txNuovaPassword1"))->setText(QStringLiteral("mia"));
    w.findChild<vkMultiButton *>(QStringLiteral("cmdOK"))->setFocus();
    QTest::keyClick(w.findChild<vkMultiButton *>(QStringLiteral("cmdOK")), Qt::Key_Return);
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_TRUE(MsgBoxRecorder::instance().last().text.contains(QStringLiteral("già una password")));
    EXPECT_EQ(adminSalvato(db), altra);
    EXPECT_EQ(w.tag(), QStringLiteral("OK"));
    EXPECT_FALSE(w.isVisible());
}

// A password longer than the old column's ten characters is taken whole in
// every box that takes one, up to the bound the dialog states, by real keys.
TEST_F(UtentiTest, LongPasswordsAreTakenWholeInEveryBox)
{
    const QString lunga = QStringLiteral("Negozio2024");
    frmPrimaPassword w(ctx);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_TRUE(Controllo<Label_Bexa>(w, "lbSpiegazione")->Text().contains(QStringLiteral("Al massimo 64 caratteri.")));

    // Two entries that differ only after the tenth character are a slip.
    MsgBoxRecorder::instance().clear();
    digita(w, lunga, QStringLiteral("Negozio2025"));
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_EQ(MsgBoxRecorder::instance().last().text, Traduci(QStringLiteral("PASSWORDDIVERSE")));
    EXPECT_TRUE(AdminSenzaPassword(ctx));

    MsgBoxRecorder::instance().clear();
    digita(w, lunga, lunga);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
    EXPECT_EQ(w.tag(), QStringLiteral("OK"));
    EXPECT_TRUE(VerificaPassword(lunga, adminSalvato(db)));
    EXPECT_FALSE(VerificaPassword(QStringLiteral("Negozio202"), adminSalvato(db)));

    // The login takes it, typed in full; the change of password takes a
    // 64-character one and no 65th key.
    const QString massima = QString(60, QLatin1Char('x')) + QStringLiteral("Fine");
    frmLogin login(ctx);
    login.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&login));
    QApplication::processEvents();
    auto *password = Controllo<QLineEdit>(login, "txtPassword");
    password->setFocus();
    QTest::keyClicks(password, lunga);
    login.cmdCambiaPassword_Click();
    ASSERT_TRUE(login.inCambioPassword());
    for (const char *nome : {"txNuovaPassword0", "txNuovaPassword1"}) {
        auto *box = Controllo<QLineEdit>(login, nome);
        box->setFocus();
        QTest::keyClicks(box, massima + QStringLiteral("!"));
        EXPECT_EQ(box->text(), massima) << nome;
        EXPECT_EQ(box->toolTip(), QStringLiteral("Al massimo 64 caratteri.")) << nome;
    }
    QTest::keyClick(Controllo<QLineEdit>(login, "txNuovaPassword1"), Qt::Key_Return);
    EXPECT_EQ(login.tag(), QStringLiteral("OK"));
    EXPECT_TRUE(VerificaPassword(massima, adminSalvato(db)));

    // The users window: a new user with a long password logs in with it.
    frmUtenti utenti(ctx);
    utenti.show();
    QApplication::processEvents();
    Controllo<QLineEdit>(utenti, "txUser")->setText(QStringLiteral("Luca"));
    for (const char *nome : {"txPassword", "txRipetiPassword"}) {
        auto *box = Controllo<QLineEdit>(utenti, nome);
        box->setFocus();
        QTest::keyClicks(box, QStringLiteral("Cassa-Centrale-2024"));
        EXPECT_EQ(box->maxLength(), 64) << nome;
        EXPECT_EQ(box->toolTip(), QStringLiteral("Al massimo 64 caratteri.")) << nome;
    }
    utenti.cmdConf_Click();
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join(QLatin1Char('|')).toStdString();
    frmLogin luca(ctx);
    Controllo<QLineEdit>(luca, "txtUsername")->setText(QStringLiteral("Luca"));
    QTest::keyClicks(Controllo<QLineEdit>(luca, "txtPassword"), QStringLiteral("cassa-centrale-2024"));
    luca.cmdOK_Click();
    EXPECT_EQ(luca.tag(), QStringLiteral("OK"));
}
