// The login: stored form of passwords, login in any letter case, wrong
// passwords, the password change, auto-login and the administrator's
// initial password.
#include "shell/frmLogin.h"

#include "UtentiFixture.h"
#include "controls/button/vkMultiButton.h"
#include "data/modLingua.h"
#include "support/Controlli.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

namespace {

// Checks password hashing on its own, then the login window on top of it, then the administrator's
// first password taken from the ini file. The window tests fill the boxes by object name, call the
// click and activation handlers, and read the outcome from the window's tag, ctx.UtenteCorrente
// and the recorded message boxes. Since those last two outlive a window, they are reset wherever a
// later check would otherwise see an earlier result. Stored values are compared as text or tried
// through VerificaPassword, as the salt makes them unpredictable.
QString testo(const char *key) { return Traduci(QLatin1String(key)); }

// PBKDF2 worked out by Python's hashlib, a reader that shares no code with ours.
QString pbkdf2Python(const QString &password, const QByteArray &sale, int iterations)
{
    QProcess p;
    // The password and salt travel as separate arguments, so no shell quoting is involved; the
    // salt goes as base64 because raw bytes, a zero among them, could not pass as an argument.
    p.start(QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import hashlib,base64,sys;"
                            "print(base64.b64encode(hashlib.pbkdf2_hmac('sha256', sys.argv[1].encode(),"
                            " base64.b64decode(sys.argv[2]), int(sys.argv[3]))).decode())"),
             password, QString::fromLatin1(sale.toBase64()), QString::number(iterations)});
    // A Python that is missing, hangs or fails yields a text no hash can equal, so the comparison
    // fails instead of passing unnoticed.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<python failed>");
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(PasswordHash, StoredFormIsSaltedPbkdf2OfTheUpperCasedPassword)
{
    // The accented letter matters: the expected input is CAFFÈ9, so an upper-casing that handled
    // only ASCII would give a different hash.
    const QString stored = HashPassword(QStringLiteral("Caffè9"));
    const QStringList parti = stored.split(QLatin1Char('$'));
    ASSERT_EQ(parti.size(), 4) << stored.toStdString();
    EXPECT_EQ(parti[0], QStringLiteral("pbkdf2"));
    // The count is part of the stored value, which is how values made with different counts can
    // still be verified later.
    EXPECT_EQ(parti[1].toInt(), PasswordUtenti::kIterazioni);
    const QByteArray sale = QByteArray::fromBase64(parti[2].toLatin1());
    EXPECT_EQ(sale.size(), PasswordUtenti::kByteSale);
    EXPECT_EQ(parti[3], pbkdf2Python(QStringLiteral("CAFFÈ9"), sale, PasswordUtenti::kIterazioni));

    // A fresh salt each time: two users with one password do not share a value.
    SetIterazioniPassword(1000);
    // These run with 1000 rounds instead of kIterazioni, which makes the many derivations below
    // much cheaper.
    const QString a = HashPassword(QStringLiteral("uguale")), b = HashPassword(QStringLiteral("uguale"));
    EXPECT_NE(a, b);
    for (const char *typed : {"uguale", "UGUALE", "UgUaLe"}) {
        SCOPED_TRACE(typed);
        EXPECT_TRUE(VerificaPassword(QLatin1String(typed), a));
        EXPECT_TRUE(VerificaPassword(QLatin1String(typed), b));
    }
    // A trailing space is part of the password; nothing is trimmed before hashing.
    EXPECT_FALSE(VerificaPassword(QStringLiteral("uguale "), a));
    EXPECT_FALSE(VerificaPassword(QString(), a));
    // An empty password is a real one with its own hash, and matches only that.
    EXPECT_TRUE(VerificaPassword(QString(), HashPassword(QString())));

    // Values that are not the stored form match no password at all, not even
    // the text they hold.
    const QString troncato = a.left(a.size() - 4);
    // The list covers null, empty and plain text, the right prefix with unreadable parts, a count
    // of zero, and a hash cut short. The cut takes 4 of the key's 44 base64 characters, leaving 30
    // bytes of 32, so a check that compared only the bytes present would wrongly accept it.
    for (const QString &s : {QString(), QStringLiteral(""), QStringLiteral("uguale"), QStringLiteral("UGUALE"),
                             QStringLiteral("pbkdf2$x$y$z"), QStringLiteral("pbkdf2$0$AAAA$AAAA"), troncato}) {
        SCOPED_TRACE(s.toStdString());
        EXPECT_FALSE(IsHashPassword(s));
        EXPECT_FALSE(VerificaPassword(QStringLiteral("uguale"), s));
        EXPECT_FALSE(VerificaPassword(QString(), s));
    }
    // The count is held outside this test and would carry over to later ones in the same process,
    // so the 1000 must not stay in force.
    SetIterazioniPassword(0);
}

TEST_F(UtentiTest, LoginInAnyLetterCaseAndWrongPasswords)
{
    utente(QStringLiteral("Mario"), QStringLiteral("Rossi1"));
    utente(QStringLiteral("D'Amico"), QStringLiteral("pa'ss"));
    utente(QStringLiteral("VUOTO"), QString());
    ctx.UtenteCorrente = QStringLiteral("PRIMA");

    struct Caso { const char *user, *password; bool ok; const char *corrente; };
    // A success leaves the user name in upper case whatever was typed. The apostrophe rows need
    // the name to reach the query as data: D'Amico must be found, and the quoted condition must
    // match nobody. VUOTO has the hash of an empty password and gets in with an empty box, while
    // ADMIN has no hash at all and does not.
    const Caso casi[] = {
        {"mario", "ROSSI1", true, "MARIO"},
        {"MARIO", "rossi1", true, "MARIO"},
        {"MaRiO", "Rossi1", true, "MARIO"},
        {"d'amico", "PA'SS", true, "D'AMICO"},
        {"vuoto", "", true, "VUOTO"},
        {"mario", "Rossi2", false, nullptr},
        {"mario", "", false, nullptr},
        {"mario ", "Rossi1", false, nullptr},      // the name is not trimmed
        {"nessuno", "Rossi1", false, nullptr},
        {"' OR ''='", "' OR ''='", false, nullptr},
        {"Admin", "", false, nullptr},             // ADMIN has no password yet
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::string(c.user) + "/" + c.password);
        MsgBoxRecorder::instance().clear();
        // Reset for each row, so that a name left by an earlier success cannot pass for the result
        // of this one.
        ctx.UtenteCorrente = QStringLiteral("PRIMA");
        frmLogin w(ctx);
        // The tag carries the outcome: "False" from construction, empty once the window has been
        // activated or a login refused, "OK" after a success.
        EXPECT_EQ(w.tag(), QStringLiteral("False"));
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QApplication::processEvents();   // the activation
        // The boxes are filled only after the activation has run, because that handler can write
        // to them itself, with the proposed Admin or the automatic login's name.
        Controllo<QLineEdit>(w, "txtUsername")->setText(QString::fromUtf8(c.user));
        Controllo<QLineEdit>(w, "txtPassword")->setText(QString::fromUtf8(c.password));
        w.cmdOK_Click();
        if (c.ok) {
            EXPECT_EQ(w.tag(), QStringLiteral("OK"));
            EXPECT_EQ(ctx.UtenteCorrente, QString::fromUtf8(c.corrente));
            EXPECT_FALSE(w.isVisible());
            EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
        } else {
            EXPECT_EQ(w.tag(), QString());
            EXPECT_EQ(ctx.UtenteCorrente, QStringLiteral("PRIMA"));
            EXPECT_TRUE(w.isVisible());
            ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
            EXPECT_EQ(MsgBoxRecorder::instance().last().text, testo("PASSWORDNONVALIDA"));
            EXPECT_EQ(MsgBoxRecorder::instance().last().title, QStringLiteral("Login"));
            // The message must not repeat the typed password. Rows with an empty password are
            // excluded by the length test, since every string contains the empty one.
            EXPECT_FALSE(MsgBoxRecorder::instance().last().text.contains(QString::fromUtf8(c.password))
                         && qstrlen(c.password) > 0);
            // After a refusal the caret is back in the password box with the whole text selected,
            // so typing again replaces the wrong password.
            EXPECT_EQ(QApplication::focusWidget(), Controllo<QLineEdit>(w, "txtPassword"));
            EXPECT_EQ(Controllo<QLineEdit>(w, "txtPassword")->selectedText(),
                      Controllo<QLineEdit>(w, "txtPassword")->text());
        }
    }
}

TEST_F(UtentiTest, ActivationProposesAdminOnlyWhileAloneAndExitReturnsNothing)
{
    {
        frmLogin w(ctx);
        // The handler is called directly, so this test needs no visible window and does not depend
        // on a window manager giving focus.
        w.Form_Activate();
        EXPECT_EQ(Controllo<QLineEdit>(w, "txtUsername")->text(), QStringLiteral("Admin"));
        EXPECT_EQ(w.tag(), QString());
        w.cmdCancel_Click();
        EXPECT_EQ(w.tag(), QString());
        EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
    }
    // With a second user in the table there is no obvious name to propose, and the box of a new
    // window stays empty.
    utente(QStringLiteral("MARIO"), QStringLiteral("x"));
    frmLogin w(ctx);
    w.Form_Activate();
    EXPECT_EQ(Controllo<QLineEdit>(w, "txtUsername")->text(), QString());
}

TEST_F(UtentiTest, KeysEnterConfirmsEverywhereEscapeAndSlashesDoNot)
{
    utente(QStringLiteral("MARIO"), QStringLiteral("rossi"));
    frmLogin w(ctx);
    w.show();
    // Waits for the active window, not merely an exposed one, because the focus checks below hold
    // only while the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QApplication::processEvents();

    Controllo<QLineEdit>(w, "txtUsername")->setFocus();
    // The backslash is swallowed and moves the focus on: the box keeps MA and the password box
    // takes over. A slash is kept out of the text in the same way.
    QTest::keyClicks(Controllo<QLineEdit>(w, "txtUsername"), QStringLiteral("MA\\"));
    EXPECT_EQ(Controllo<QLineEdit>(w, "txtUsername")->text(), QStringLiteral("MA"));
    EXPECT_EQ(QApplication::focusWidget(), Controllo<QLineEdit>(w, "txtPassword"));
    Controllo<QLineEdit>(w, "txtUsername")->setText(QStringLiteral("mario"));
    QTest::keyClicks(Controllo<QLineEdit>(w, "txtUsername"), QStringLiteral("/"));
    EXPECT_EQ(Controllo<QLineEdit>(w, "txtUsername")->text(), QStringLiteral("mario"));

    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());

    // Enter on the change-password button runs Confirm, not the change.
    Controllo<QLineEdit>(w, "txtPassword")->setText(QStringLiteral("ROSSI"));
    Controllo<vkMultiButton>(w, "cmdCambiaPassword")->setFocus();
    QTest::keyClick(Controllo<vkMultiButton>(w, "cmdCambiaPassword"), Qt::Key_Return);
    // Both checks are needed: the mode flag shows that the button's own action did not run, the
    // tag that Confirm did.
    EXPECT_FALSE(w.inCambioPassword());
    EXPECT_EQ(w.tag(), QStringLiteral("OK"));
    EXPECT_EQ(ctx.UtenteCorrente, QStringLiteral("MARIO"));
}

TEST_F(UtentiTest, PasswordChange)
{
    utente(QStringLiteral("Mario"), QStringLiteral("vecchia"));
    // Kept to prove that nothing was written. Each hash gets a fresh salt, so even saving the same
    // password again would change this text.
    const QString prima = passwordSalvata(QStringLiteral("Mario"));
    frmLogin w(ctx);
    w.show();
    QApplication::processEvents();
    // Measured after the pending events, so that it is the settled height of the normal mode to
    // compare the taller one with.
    const int altezzaNormale = w.height();

    // A wrong current password keeps the normal mode.
    Controllo<QLineEdit>(w, "txtUsername")->setText(QStringLiteral("MARIO"));
    Controllo<QLineEdit>(w, "txtPassword")->setText(QStringLiteral("sbagliata"));
    // Entering the change mode already requires the current password, and a refusal uses the same
    // message and title as a failed login.
    w.cmdCambiaPassword_Click();
    EXPECT_FALSE(w.inCambioPassword());
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_EQ(MsgBoxRecorder::instance().last().text, testo("PASSWORDNONVALIDA"));
    EXPECT_EQ(MsgBoxRecorder::instance().last().title, QStringLiteral("Login"));

    Controllo<QLineEdit>(w, "txtPassword")->setText(QStringLiteral("VECCHIA"));
    w.cmdCambiaPassword_Click();
    ASSERT_TRUE(w.inCambioPassword());
    EXPECT_TRUE(Controllo<QLineEdit>(w, "txNuovaPassword1")->isVisible());
    EXPECT_GT(w.height(), altezzaNormale);
    // The form makes room for the two new boxes by moving the buttons below them; on leaving the
    // mode they go back above the first box.
    EXPECT_GT(Controllo<vkMultiButton>(w, "cmdOK")->y(),
              Controllo<QLineEdit>(w, "txNuovaPassword1")->geometry().bottom());

    // Leaving and coming back keeps what was typed.
    Controllo<QLineEdit>(w, "txNuovaPassword0")->setText(QStringLiteral("Nuova1"));
    // In change mode Cancel only returns to the normal login, and the window stays open.
    w.cmdCancel_Click();
    EXPECT_FALSE(w.inCambioPassword());
    EXPECT_TRUE(w.isVisible());
    EXPECT_LT(Controllo<vkMultiButton>(w, "cmdOK")->y(), Controllo<QLineEdit>(w, "txNuovaPassword0")->y());
    // The current password is still in its box, so the check on entry passes again.
    w.cmdCambiaPassword_Click();
    EXPECT_EQ(Controllo<QLineEdit>(w, "txNuovaPassword0")->text(), QStringLiteral("Nuova1"));

    // The two boxes differ (letter case counts): nothing is written.
    MsgBoxRecorder::instance().clear();
    // The two boxes are compared exactly, although both texts would hash to the same upper-cased
    // password. A difference in case counts as a typing error.
    Controllo<QLineEdit>(w, "txNuovaPassword1")->setText(QStringLiteral("nuova1"));
    w.cmdOK_Click();
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_EQ(MsgBoxRecorder::instance().last().text, testo("PASSWORDDIVERSE"));
    EXPECT_EQ(MsgBoxRecorder::instance().last().title, ProgramTitle());
    EXPECT_TRUE(w.inCambioPassword());
    EXPECT_EQ(passwordSalvata(QStringLiteral("Mario")), prima);

    // The current password is checked once more before the write.
    MsgBoxRecorder::instance().clear();
    Controllo<QLineEdit>(w, "txNuovaPassword1")->setText(QStringLiteral("Nuova1"));
    // The password box can still be edited in change mode, so the check made on entry says nothing
    // about its content at the time of the write.
    Controllo<QLineEdit>(w, "txtPassword")->setText(QStringLiteral("sbagliata"));
    w.cmdOK_Click();
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_EQ(MsgBoxRecorder::instance().last().text, testo("PASSWORDNONVALIDA"));
    EXPECT_EQ(passwordSalvata(QStringLiteral("Mario")), prima);

    MsgBoxRecorder::instance().clear();
    Controllo<QLineEdit>(w, "txtPassword")->setText(QStringLiteral("vecchia"));
    // One confirmation does everything: it saves the new password, logs the user in, leaves the
    // change mode and hides the window.
    w.cmdOK_Click();
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
    EXPECT_EQ(w.tag(), QStringLiteral("OK"));
    EXPECT_EQ(ctx.UtenteCorrente, QStringLiteral("MARIO"));
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.inCambioPassword());
    const QString dopo = passwordSalvata(QStringLiteral("Mario"));
    EXPECT_TRUE(IsHashPassword(dopo));
    EXPECT_TRUE(VerificaPassword(QStringLiteral("NUOVA1"), dopo));
    EXPECT_FALSE(VerificaPassword(QStringLiteral("vecchia"), dopo));
}

TEST_F(UtentiTest, TwoEmptyNewPasswordsGiveAnEmptyPassword)
{
    utente(QStringLiteral("MARIO"), QStringLiteral("vecchia"));
    {
        frmLogin w(ctx);
        Controllo<QLineEdit>(w, "txtUsername")->setText(QStringLiteral("mario"));
        Controllo<QLineEdit>(w, "txtPassword")->setText(QStringLiteral("vecchia"));
        w.cmdCambiaPassword_Click();
        ASSERT_TRUE(w.inCambioPassword());
        // The new boxes were never touched. Two empty texts are equal, so they pass the comparison
        // and the hash of an empty password is saved.
        w.cmdOK_Click();
        EXPECT_EQ(w.tag(), QStringLiteral("OK"));
    }
    frmLogin w(ctx);
    Controllo<QLineEdit>(w, "txtUsername")->setText(QStringLiteral("mario"));
    // The password box is left empty here, so this login succeeds only if the first window really
    // stored the empty password.
    w.cmdOK_Click();
    EXPECT_EQ(w.tag(), QStringLiteral("OK"));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
}

TEST_F(UtentiTest, AutoLoginOnlyFromAFileOtherUsersCannotRead)
{
    utente(QStringLiteral("CASSA"), QStringLiteral("cassa1"));
    utente(QStringLiteral("MARIO"), QStringLiteral("x"));

    // Readable by its owner only: logged in at once.
    scriviIni("[CONFIG]\r\nAUTOUSERNAME=cassa\r\nAUTOPASSWORD=CASSA1\r\n");
    {
        // No click follows: the activation alone fills in the name and password and completes the
        // login.
        frmLogin w(ctx);
        w.Form_Activate();
        EXPECT_EQ(w.tag(), QStringLiteral("OK"));
        EXPECT_EQ(ctx.UtenteCorrente, QStringLiteral("CASSA"));
        EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
    }

    // A wrong stored password behaves like a wrong typed one, once.
    ctx.UtenteCorrente.clear();
    scriviIni("[CONFIG]\r\nAUTOUSERNAME=cassa\r\nAUTOPASSWORD=altra\r\n");
    {
        frmLogin w(ctx);
        w.Form_Activate();
        EXPECT_EQ(w.tag(), QString());
        // The whole list is compared, so a second attempt with the same stored password, which
        // would add another message, fails the test.
        EXPECT_EQ(MsgBoxRecorder::instance().texts(), QStringList{testo("PASSWORDNONVALIDA")});
        EXPECT_EQ(ctx.UtenteCorrente, QString());
    }

    // Readable by others: the password is not used, and the user is told why.
    MsgBoxRecorder::instance().clear();
    scriviIni("[CONFIG]\r\nAUTOUSERNAME=cassa\r\nAUTOPASSWORD=CASSA1\r\n",
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    {
        frmLogin w(ctx);
        w.Form_Activate();
        EXPECT_EQ(w.tag(), QString());
        EXPECT_EQ(ctx.UtenteCorrente, QString());
        // Only the password is withheld. The name is still filled in, leaving just the password to
        // type.
        EXPECT_EQ(Controllo<QLineEdit>(w, "txtUsername")->text(), QStringLiteral("cassa"));
        EXPECT_EQ(Controllo<QLineEdit>(w, "txtPassword")->text(), QString());
        ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
        EXPECT_TRUE(MsgBoxRecorder::instance().last().text.contains(QStringLiteral("Quindaro.ini")));
        // Compared without regard to case because the password works in any case, so showing it in
        // another one would reveal it just the same.
        EXPECT_FALSE(MsgBoxRecorder::instance().last().text.contains(QStringLiteral("CASSA1"), Qt::CaseInsensitive));
        // The user can still log in by typing.
        Controllo<QLineEdit>(w, "txtPassword")->setText(QStringLiteral("cassa1"));
        w.cmdOK_Click();
        EXPECT_EQ(w.tag(), QStringLiteral("OK"));
    }
}

TEST_F(UtentiTest, AdministratorPasswordComesFromTheInstallationOnce)
{
    // No key: nothing happens.
    EXPECT_FALSE(ApplicaPasswordInizialeAdmin(ctx));
    // Null is the state of having no password, which differs from the hash of an empty one. Only
    // the null state lets the ini key set a password.
    EXPECT_TRUE(db.scalar(QStringLiteral("SELECT UT_PASSWORD FROM UTENTI WHERE UT_UTENTE='ADMIN'")).isNull());

    // An empty key opens nothing.
    const QString ini = scriviIni("[CONFIG]\r\nADMINPASSWORD=\r\n");
    // If the empty value were taken, ADMIN would get the hash of an empty password and could log
    // in with an empty box.
    EXPECT_FALSE(ApplicaPasswordInizialeAdmin(ctx));
    EXPECT_TRUE(db.scalar(QStringLiteral("SELECT UT_PASSWORD FROM UTENTI WHERE UT_UTENTE='ADMIN'")).isNull());

    // The key sits between another key of its section and a following section, so that its removal
    // is checked against neighbours on both sides.
    scriviIni("[CONFIG]\r\nAUTOCONFIRMROW=S\r\nADMINPASSWORD=Negozio2026\r\n[ALTRO]\r\nX=1\r\n");
    EXPECT_TRUE(ApplicaPasswordInizialeAdmin(ctx));
    const QString stored = passwordSalvata(QStringLiteral("ADMIN"));
    EXPECT_TRUE(VerificaPassword(QStringLiteral("negozio2026"), stored));
    // The key is gone from the file, every other line stays.
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("CONFIG"), QStringLiteral("ADMINPASSWORD"), QStringLiteral("<no>"), ini),
              QStringLiteral("<no>"));
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("CONFIG"), QStringLiteral("AUTOCONFIRMROW"), QString(), ini),
              QStringLiteral("S"));
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("ALTRO"), QStringLiteral("X"), QString(), ini), QStringLiteral("1"));

    frmLogin w(ctx);
    // Logging in through the window shows that the value saved from the file is one the normal
    // login accepts, again in any letter case.
    Controllo<QLineEdit>(w, "txtUsername")->setText(QStringLiteral("Admin"));
    Controllo<QLineEdit>(w, "txtPassword")->setText(QStringLiteral("NEGOZIO2026"));
    w.cmdOK_Click();
    EXPECT_EQ(MsgBoxRecorder::instance().texts(), QStringList());
    EXPECT_EQ(w.tag(), QStringLiteral("OK"));
    EXPECT_EQ(ctx.UtenteCorrente, QStringLiteral("ADMIN"));

    // Once ADMIN has a password, a key put back changes nothing and goes.
    scriviIni("[CONFIG]\r\nADMINPASSWORD=altra\r\n");
    EXPECT_FALSE(ApplicaPasswordInizialeAdmin(ctx));
    // The text itself is compared, as with any rewrite the new salt would show.
    EXPECT_EQ(passwordSalvata(QStringLiteral("ADMIN")), stored);
    // The default "<no>" comes back only when the key is absent; a key left in place with an empty
    // value would not give it.
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("CONFIG"), QStringLiteral("ADMINPASSWORD"), QStringLiteral("<no>"), ini),
              QStringLiteral("<no>"));
}

TEST(PasswordHash, HashesStoredByEarlierBuildsStillVerify)
{
    // Made by the earlier derivation (Qt's PBKDF2) before OpenSSL's took over,
    // for the password "Caffè-Già9", at the shipped count and at a test count.
    const QString spedito = QStringLiteral("pbkdf2$200000$eQUQ7ubZ+GPFw55ObxyxTQ==$4062tPk7VcWp58FDR/B2ImyAdiyNY1j9I6KjT+7knKs=");
    const QString prova = QStringLiteral("pbkdf2$1000$TdHqHu8lA1RvVbSrkEm8iw==$VrgMYvDJZztQxHz+YmW9hCf7JZRv2bXtLbAQAkcHuQM=");
    // These two literals pin the stored format and the derivation. A change to either would lock
    // out existing users, because a hash cannot be converted without the password it was made
    // from.
    ASSERT_TRUE(IsHashPassword(spedito));
    // The typed text is decoded as UTF-8, since read as Latin-1 each accented letter would become
    // two characters. Case is folded for accented letters too, but è and e stay different.
    EXPECT_TRUE(VerificaPassword(QString::fromUtf8("caffè-GIÀ9"), spedito));
    EXPECT_FALSE(VerificaPassword(QString::fromUtf8("Caffe-Gia9"), spedito));
    // The letter cases and near misses on the cheaper one.
    for (const char *typed : {"Caffè-Già9", "CAFFÈ-GIÀ9", "caffè-già9"})
        EXPECT_TRUE(VerificaPassword(QString::fromUtf8(typed), prova)) << typed;
    // One letter without its accent, one character missing, one too many and nothing at all: a
    // prefix match is not enough.
    for (const char *typed : {"Caffe-Gia9", "Caffè-Già", "Caffè-Già90", ""})
        EXPECT_FALSE(VerificaPassword(QString::fromUtf8(typed), prova)) << typed;
}

TEST_F(UtentiTest, AdministratorPasswordRefusedFromAFileOtherUsersCanRead)
{
    const QFile::Permissions proprietario = QFile::ReadOwner | QFile::WriteOwner;
    // The three modes are 644, 640 and 604: a read bit for the group or for others is enough on
    // its own to refuse the key.
    const QFile::Permissions casi[] = {proprietario | QFile::ReadGroup | QFile::ReadOther, proprietario | QFile::ReadGroup,
                                       proprietario | QFile::ReadOther};
    for (const QFile::Permissions perms : casi) {
        SCOPED_TRACE(int(perms));
        MsgBoxRecorder::instance().clear();
        const QString ini = scriviIni("[CONFIG]\r\nADMINPASSWORD=Negozio2026\r\n", perms);
        // False means that no password was set. The refusal leaves both the table and the file as
        // they were, so the next start can try again.
        EXPECT_FALSE(ApplicaPasswordInizialeAdmin(ctx));
        EXPECT_TRUE(db.scalar(QStringLiteral("SELECT UT_PASSWORD FROM UTENTI WHERE UT_UTENTE='ADMIN'")).isNull());
        EXPECT_TRUE(AdminSenzaPassword(ctx));
        // The key stays for the start after the mode is put right.
        EXPECT_EQ(GetPrivateProfileString(QStringLiteral("CONFIG"), QStringLiteral("ADMINPASSWORD"), QString(), ini),
                  QStringLiteral("Negozio2026"));
        ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
        const MsgBoxRequest &box = MsgBoxRecorder::instance().last();
        EXPECT_TRUE(box.text.contains(QDir::toNativeSeparators(ini))) << box.text.toStdString();
        // The message has to be enough to act on: the file's path as the system writes it, the
        // mode to set and the key concerned.
        EXPECT_TRUE(box.text.contains(QStringLiteral("600"))) << box.text.toStdString();
        EXPECT_TRUE(box.text.contains(QStringLiteral("ADMINPASSWORD"))) << box.text.toStdString();
        EXPECT_FALSE(box.text.contains(QStringLiteral("Negozio2026"), Qt::CaseInsensitive));
        EXPECT_EQ(box.title, QStringLiteral("Login"));
    }

    // Readable by its owner only: applied and gone, without a message.
    MsgBoxRecorder::instance().clear();
    const QString ini = scriviIni("[CONFIG]\r\nADMINPASSWORD=Negozio2026\r\n");
    EXPECT_TRUE(ApplicaPasswordInizialeAdmin(ctx));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
    EXPECT_TRUE(VerificaPassword(QStringLiteral("negozio2026"), passwordSalvata(QStringLiteral("ADMIN"))));
    // The counterpart of the check in the loop: this state ends as soon as a hash is stored.
    EXPECT_FALSE(AdminSenzaPassword(ctx));

    // Once ADMIN has a password a key in a readable file is only removed.
    scriviIni("[CONFIG]\r\nADMINPASSWORD=altra\r\n", proprietario | QFile::ReadOther);
    // The result tells whether a password was set, not whether the file changed: it is false here
    // although the key is removed. No message appears either, so an existing password is
    // considered before the file's mode.
    EXPECT_FALSE(ApplicaPasswordInizialeAdmin(ctx));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
    EXPECT_TRUE(VerificaPassword(QStringLiteral("negozio2026"), passwordSalvata(QStringLiteral("ADMIN"))));
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("CONFIG"), QStringLiteral("ADMINPASSWORD"), QStringLiteral("<no>"), ini),
              QStringLiteral("<no>"));
}
