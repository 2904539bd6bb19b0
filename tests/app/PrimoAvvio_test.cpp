// The first start of a shop made from the template with no administrator's
// password: the first-password dialog comes before the login, in front of
// the splash, and the login then takes what was chosen. An ADMINPASSWORD in
// a settings file others can read is refused on the way.
#include "ShellFixture.h"

#include "platform/ProfileFile.h"
#include "shell/frmLogin.h"
#include "app/frmMenu.h"
#include "shell/frmSplash.h"
#include "support/Controlli.h"

#include <QLineEdit>
#include <QTest>

using namespace ShellTest;

namespace {

class PrimoAvvioTest : public AvvioFixture
{
protected:
    void SetUp() override
    {
        AvvioFixture::SetUp();
        negozio(QStringLiteral("Ferramenta Neri"));
    }
    // Answers the first-password dialog with `password` typed twice, then the
    // login with ADMIN and `password`.
    void rispondi(const QString &password)
    {
        quandoModale("frmPrimaPassword", [this, password](QDialog *d) {
            dialogoVisto = true;
            EXPECT_EQ(splashAperti(), 1);
            auto *tx0 = d->findChild<QLineEdit *>(QStringLiteral("txNuovaPassword0"));
            auto *tx1 = d->findChild<QLineEdit *>(QStringLiteral("txNuovaPassword1"));
            QTest::keyClicks(tx0, password);
            QTest::keyClicks(tx1, password);
            QTest::keyClick(tx1, Qt::Key_Return);
            if (d->isVisible())
                d->reject();
        });
        quandoModale("frmLogin", [this, password](QDialog *d) {
            auto *login = static_cast<frmLogin *>(d);
            loginVisto = true;
            EXPECT_TRUE(dialogoVisto);
            Controllo<QLineEdit>(*login, "txtUsername")->setText(QStringLiteral("admin"));
            QTest::keyClicks(Controllo<QLineEdit>(*login, "txtPassword"), password.toLower());
            QTest::keyClick(Controllo<QLineEdit>(*login, "txtPassword"), Qt::Key_Return);
            if (d->isVisible())
                d->reject();
        });
    }

    bool dialogoVisto = false, loginVisto = false;
};

} // namespace

TEST_F(PrimoAvvioTest, TheAdministratorChoosesHisPasswordBeforeTheLogin)
{
    rispondi(QStringLiteral("Bottega-1"));
    ASSERT_EQ(Main(ctx, TestEnv::dataFolder(), menu), EsitoAvvio::Avviato)
        << MsgBoxRecorder::instance().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(dialogoVisto);
    EXPECT_TRUE(loginVisto);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ctx.UtenteCorrente, QStringLiteral("ADMIN"));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    {
        DbConnection c;
        ASSERT_TRUE(c.open(dataFile(QStringLiteral("quindaro")), DbConnection::Mode::ReadOnly));
        Recordset rs;
        ASSERT_TRUE(rs.open(c, QStringLiteral("SELECT UT_PASSWORD FROM UTENTI WHERE UT_UTENTE='ADMIN'")));
        ASSERT_FALSE(rs.Eof());
        EXPECT_TRUE(VerificaPassword(QStringLiteral("bottega-1"), rs.Str(QStringLiteral("UT_PASSWORD"))));
    }
    // The next start finds a password and goes straight to the login.
    EXPECT_FALSE(AdminSenzaPassword(ctx));
}

TEST_F(PrimoAvvioTest, AnInitialPasswordOthersCanReadIsRefusedAndAskedForInstead)
{
    scriviFile(programFile(QStringLiteral("Quindaro.ini")), "[CONFIG]\r\nADMINPASSWORD=Esposta-9\r\n",
               QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    rispondi(QStringLiteral("Scelta-2"));
    ASSERT_EQ(Main(ctx, TestEnv::dataFolder(), menu), EsitoAvvio::Avviato)
        << MsgBoxRecorder::instance().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(dialogoVisto);
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_TRUE(MsgBoxRecorder::instance().last().text.contains(
        QDir::toNativeSeparators(programFile(QStringLiteral("Quindaro.ini")))));
    EXPECT_EQ(ctx.UtenteCorrente, QStringLiteral("ADMIN"));
    // The exposed key was not used; the next start removes it, since ADMIN
    // has his password now.
    EXPECT_TRUE(leggiFile(programFile(QStringLiteral("Quindaro.ini"))).contains("ADMINPASSWORD"));
    EXPECT_FALSE(AdminSenzaPassword(ctx));
    menu.reset();
}
