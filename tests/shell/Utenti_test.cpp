// The users and rights window: creating, changing and deleting users, the
// protected administrator, the rights it grants as HaPermesso reads them, and
// saves that leave nothing half written.
#include "shell/frmUtenti.h"

#include "UtentiFixture.h"
#include "controls/button/vkMultiButton.h"
#include "controls/label/Label_Bexa.h"
#include "data/modArticoli.h"
#include "shell/frmLogin.h"
#include "data/modLingua.h"
#include "support/Controlli.h"
#include "support/Guasto.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>

namespace {

// Expected captions and messages go through Traduci, so the tests compare against the active
// language file and keep passing when a translation is reworded. A few checks below use literal
// text instead.
QString testo(const char *key) { return Traduci(QLatin1String(key)); }

// Texts come back in row order, so comparing the result with a list checks the order of the
// entries as well as their presence.
QStringList voci(const QListWidget *l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

// The result follows row order, not the order of ticking: ticking CLIENTI and then ARTICOLI gives
// ARTICOLI, CLIENTI.
QStringList spuntati(const QListWidget *l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->checkState() == Qt::Checked)
            out << l->item(i)->text();
    return out;
}

// Ticks the entry through its item, the way the list itself records a tick. A text that is not in
// the list changes nothing and reports nothing, so a mistyped right only shows in the checks that
// follow.
void spunta(QListWidget *l, const QString &text)
{
    for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->text() == text)
            l->item(i)->setCheckState(Qt::Checked);
}

// Gives the first matching row, or -1. Passed to setCurrentRow, -1 selects no entry, so a missing
// user makes the following checks on the loaded fields fail.
int riga(const QListWidget *l, const QString &text)
{
    for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->text() == text)
            return i;
    return -1;
}

} // namespace

// The constructor alone fills both lists; no load call is needed. Users therefore have to be in
// the database before the window is created.
TEST_F(UtentiTest, LoadListsUsersSortedAndTheSixRights)
{
    // Inserted in reverse order, so the sorted result cannot come from the order of insertion.
    // ADMIN is already there from the fixture.
    utente(QStringLiteral("ZENO"), QStringLiteral("z"));
    utente(QStringLiteral("BRUNO"), QStringLiteral("b"));
    frmUtenti w(ctx);
    EXPECT_EQ(voci(Controllo<QListWidget>(w, "lsUtenti")),
              (QStringList{QStringLiteral("ADMIN"), QStringLiteral("BRUNO"), QStringLiteral("ZENO")}));
    // The rights keep the window's own order, which is not alphabetical. CONFIGURA and MAGAZZINO
    // are not offered here, although HaPermesso knows them.
    EXPECT_EQ(
        voci(Controllo<QListWidget>(w, "lsPermessi")),
        (QStringList{QStringLiteral("NUOVODOCUMENTO"), QStringLiteral("APRIDOCUMENTO"), QStringLiteral("ARTICOLI"),
                     QStringLiteral("CLIENTI"), QStringLiteral("INCASSI"), QStringLiteral("STATISTICHE")}));
    // With no entry selected the window is in its new-user state: the name can be typed, and there
    // is nothing yet to save or delete.
    EXPECT_EQ(Controllo<QListWidget>(w, "lsUtenti")->currentRow(), -1);
    EXPECT_TRUE(spuntati(Controllo<QListWidget>(w, "lsPermessi")).isEmpty());
    EXPECT_TRUE(Controllo<QLineEdit>(w, "txUser")->isEnabled());
    EXPECT_FALSE(Controllo<vkMultiButton>(w, "cmdConf")->Enabled());
    EXPECT_FALSE(Controllo<vkMultiButton>(w, "cmdElimina")->Enabled());
    EXPECT_EQ(w.windowTitle(), testo("UTENTI"));
    EXPECT_EQ(Controllo<QCheckBox>(w, "ckIsAdmin")->text(), testo("ISADMIN"));
    EXPECT_EQ(Controllo<Label_Bexa>(w, "Label_Bexa4")->Text(), QStringLiteral("el.perm."));
    // Filling the lists and fields must not raise any message by itself.
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
}

TEST_F(UtentiTest, NewUserIsStoredTrimmedWithHisRightsAndCanLogIn)
{
    frmUtenti w(ctx);
    Controllo<QLineEdit>(w, "txUser")->setText(QStringLiteral("  Luca  "));
    // The two fields differ only in the outer blanks and still count as equal, so both are trimmed
    // before the comparison. The apostrophe checks that the password gets through storing and
    // login unharmed.
    Controllo<QLineEdit>(w, "txPassword")->setText(QStringLiteral(" pw'1 "));
    Controllo<QLineEdit>(w, "txRipetiPassword")->setText(QStringLiteral("pw'1"));
    // Ticked against the list's order on purpose: the stored rows and the reloaded ticks are both
    // expected in list order.
    spunta(Controllo<QListWidget>(w, "lsPermessi"), QStringLiteral("CLIENTI"));
    spunta(Controllo<QListWidget>(w, "lsPermessi"), QStringLiteral("ARTICOLI"));
    EXPECT_TRUE(Controllo<vkMultiButton>(w, "cmdConf")->Enabled());
    w.cmdConf_Click();
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);

    EXPECT_EQ(db.count(QStringLiteral("UTENTI"), QStringLiteral("UT_UTENTE='Luca' AND UT_ADMIN=0")), 1);
    // Verification ignores case: the password was typed as pw'1 and is accepted as PW'1.
    EXPECT_TRUE(VerificaPassword(QStringLiteral("PW'1"), passwordSalvata(QStringLiteral("Luca"))));
    EXPECT_EQ(permessi(QStringLiteral("Luca")), (QStringList{QStringLiteral("ARTICOLI"), QStringLiteral("CLIENTI")}));

    // Appended at the end and loaded, its password not shown.
    EXPECT_EQ(voci(Controllo<QListWidget>(w, "lsUtenti")).last(), QStringLiteral("Luca"));
    EXPECT_EQ(Controllo<QListWidget>(w, "lsUtenti")->currentRow(), Controllo<QListWidget>(w, "lsUtenti")->count() - 1);
    // Once stored, the name is locked. It is what ties the rows of PERMESSI to the user, so it can
    // be chosen only while the user is new.
    EXPECT_FALSE(Controllo<QLineEdit>(w, "txUser")->isEnabled());
    EXPECT_EQ(Controllo<QLineEdit>(w, "txPassword")->text(), QString());
    EXPECT_EQ(Controllo<QLineEdit>(w, "txRipetiPassword")->text(), QString());
    EXPECT_EQ(spuntati(Controllo<QListWidget>(w, "lsPermessi")),
              (QStringList{QStringLiteral("ARTICOLI"), QStringLiteral("CLIENTI")}));
    // Reloading the saved user counts as no change, so there is nothing to save, while deleting
    // becomes possible.
    EXPECT_FALSE(Controllo<vkMultiButton>(w, "cmdConf")->Enabled());
    EXPECT_TRUE(Controllo<vkMultiButton>(w, "cmdElimina")->Enabled());

    // The rights as the main window's commands test them.
    frmLogin login(ctx);
    // The login accepts the name in another case than the stored "Luca", and the context then
    // holds it in capitals.
    Controllo<QLineEdit>(login, "txtUsername")->setText(QStringLiteral("luca"));
    Controllo<QLineEdit>(login, "txtPassword")->setText(QStringLiteral("pw'1"));
    login.cmdOK_Click();
    // These two must hold before going on, because HaPermesso answers for the user in ctx; without
    // a login the checks below would say nothing about Luca.
    ASSERT_EQ(login.tag(), QStringLiteral("OK"));
    ASSERT_EQ(ctx.UtenteCorrente, QStringLiteral("LUCA"));
    EXPECT_TRUE(HaPermesso(ctx, QLatin1String(Permesso::kArticoli)));
    EXPECT_TRUE(HaPermesso(ctx, QLatin1String(Permesso::kClienti)));
    // Three refusals of two kinds: NUOVODOCUMENTO is offered by the window but was not ticked,
    // while the other two cannot be ticked there at all and are out of reach for an ordinary user.
    EXPECT_FALSE(HaPermesso(ctx, QLatin1String(Permesso::kNuovoDocumento)));
    EXPECT_FALSE(HaPermesso(ctx, QLatin1String(Permesso::kConfigura)));
    EXPECT_FALSE(HaPermesso(ctx, QLatin1String(Permesso::kMagazzino)));

    // Made administrator, he holds every right.
    Controllo<QCheckBox>(w, "ckIsAdmin")->click();
    // The users window still has Luca loaded from the first save. The new flag takes effect
    // without a second login, and the blank password fields leave his password as it was.
    w.cmdConf_Click();
    EXPECT_TRUE(HaPermesso(ctx, QLatin1String(Permesso::kConfigura)));
    EXPECT_TRUE(HaPermesso(ctx, QLatin1String(Permesso::kMagazzino)));
    EXPECT_TRUE(VerificaPassword(QStringLiteral("pw'1"), passwordSalvata(QStringLiteral("Luca"))));
}

TEST_F(UtentiTest, SaveRefusesEmptyNameDifferentPasswordsAndAnExistingName)
{
    frmUtenti w(ctx);
    // Blanks alone count as an empty name, because the name is trimmed before it is checked.
    Controllo<QLineEdit>(w, "txUser")->setText(QStringLiteral("   "));
    w.cmdConf_Click();
    // The whole list of texts is compared, so the refusal must be exactly one message, with no
    // second one for another field.
    EXPECT_EQ(MsgBoxRecorder::instance().texts(), QStringList{testo("NOMEUTENTENECESSARIO")});
    EXPECT_EQ(MsgBoxRecorder::instance().last().title, ProgramTitle());

    MsgBoxRecorder::instance().clear();
    Controllo<QLineEdit>(w, "txUser")->setText(QStringLiteral("Luca"));
    // Here case does matter: the two entries must match exactly, although "Uno" and "uno" would
    // both pass verification later.
    Controllo<QLineEdit>(w, "txPassword")->setText(QStringLiteral("Uno"));
    Controllo<QLineEdit>(w, "txRipetiPassword")->setText(QStringLiteral("uno"));
    w.cmdConf_Click();
    EXPECT_EQ(MsgBoxRecorder::instance().texts(), QStringList{testo("PASSWORDDIVERSE")});
    // Both fields are emptied after a mismatch, so the user types the pair again instead of
    // correcting one half. It also lets the next save get past the password check.
    EXPECT_EQ(Controllo<QLineEdit>(w, "txPassword")->text(), QString());
    EXPECT_EQ(Controllo<QLineEdit>(w, "txRipetiPassword")->text(), QString());

    // "admin" while ADMIN exists is the same name.
    MsgBoxRecorder::instance().clear();
    Controllo<QLineEdit>(w, "txUser")->setText(QStringLiteral("admin"));
    w.cmdConf_Click();
    EXPECT_EQ(MsgBoxRecorder::instance().texts(), QStringList{testo("UTENTEGIAESISTENTE")});

    // After three refusals only the seeded ADMIN is left, still without a password, which is why
    // the next query needs no WHERE.
    EXPECT_EQ(db.count(QStringLiteral("UTENTI")), 1);
    EXPECT_TRUE(db.scalar(QStringLiteral("SELECT UT_PASSWORD FROM UTENTI")).isNull());
    EXPECT_EQ(db.count(QStringLiteral("PERMESSI")), 0);
    EXPECT_EQ(Controllo<QListWidget>(w, "lsUtenti")->count(), 1);
}

TEST_F(UtentiTest, StoredPasswordStaysUnlessANewOneIsTyped)
{
    // CONFIGURA is written straight to the table because the window has no entry for it.
    utente(QStringLiteral("MARIO"), QStringLiteral("segreta"), false,
           {QStringLiteral("INCASSI"), QStringLiteral("CONFIGURA")});
    // Kept as stored, so the check after the save can compare the column's text itself, which is
    // stricter than asking whether the password still verifies.
    const QString prima = passwordSalvata(QStringLiteral("MARIO"));
    frmUtenti w(ctx);
    Controllo<QListWidget>(w, "lsUtenti")
        ->setCurrentRow(riga(Controllo<QListWidget>(w, "lsUtenti"), QStringLiteral("MARIO")));
    EXPECT_EQ(Controllo<QLineEdit>(w, "txUser")->text(), QStringLiteral("MARIO"));
    EXPECT_EQ(Controllo<QLineEdit>(w, "txPassword")->text(), QString());
    // The password field is empty for a stored user; the placeholder is what the window shows in
    // its place.
    EXPECT_FALSE(Controllo<QLineEdit>(w, "txPassword")->placeholderText().isEmpty());
    // A right the window does not offer shows nowhere ...
    EXPECT_EQ(spuntati(Controllo<QListWidget>(w, "lsPermessi")), QStringList{QStringLiteral("INCASSI")});
    // Filling the fields from the database must not count as an edit, or every selection would
    // look like unsaved work.
    EXPECT_FALSE(Controllo<vkMultiButton>(w, "cmdConf")->Enabled());

    spunta(Controllo<QListWidget>(w, "lsPermessi"), QStringLiteral("STATISTICHE"));
    w.cmdConf_Click();
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
    EXPECT_EQ(passwordSalvata(QStringLiteral("MARIO")), prima);
    // ... and the next save removes it.
    EXPECT_EQ(permessi(QStringLiteral("MARIO")), (QStringList{QStringLiteral("INCASSI"), QStringLiteral("STATISTICHE")}));

    // MARIO is still loaded after the save, so the next change needs no new selection.
    Controllo<QLineEdit>(w, "txPassword")->setText(QStringLiteral("Nuova"));
    Controllo<QLineEdit>(w, "txRipetiPassword")->setText(QStringLiteral("Nuova"));
    w.cmdConf_Click();
    EXPECT_TRUE(VerificaPassword(QStringLiteral("nuova"), passwordSalvata(QStringLiteral("MARIO"))));
    EXPECT_FALSE(VerificaPassword(QStringLiteral("segreta"), passwordSalvata(QStringLiteral("MARIO"))));

    // Typed and cleared again: the password becomes empty, as typed.
    Controllo<QLineEdit>(w, "txPassword")->setText(QStringLiteral("x"));
    Controllo<QLineEdit>(w, "txPassword")->clear();
    w.cmdConf_Click();
    EXPECT_TRUE(VerificaPassword(QString(), passwordSalvata(QStringLiteral("MARIO"))));
}

TEST_F(UtentiTest, AdministratorIsProtected)
{
    frmUtenti w(ctx);
    Controllo<QListWidget>(w, "lsUtenti")
        ->setCurrentRow(riga(Controllo<QListWidget>(w, "lsUtenti"), QStringLiteral("ADMIN")));
    // The administrator flag is shown but locked, so ADMIN cannot be demoted from this window.
    EXPECT_TRUE(Controllo<QCheckBox>(w, "ckIsAdmin")->isChecked());
    EXPECT_FALSE(Controllo<QCheckBox>(w, "ckIsAdmin")->isEnabled());
    EXPECT_FALSE(Controllo<vkMultiButton>(w, "cmdElimina")->Enabled());
    EXPECT_FALSE(Controllo<QLineEdit>(w, "txUser")->isEnabled());

    // The password is the part of ADMIN that can be changed, and saving it must leave the
    // administrator flag set.
    Controllo<QLineEdit>(w, "txPassword")->setText(QStringLiteral("Capo"));
    Controllo<QLineEdit>(w, "txRipetiPassword")->setText(QStringLiteral("Capo"));
    w.cmdConf_Click();
    EXPECT_TRUE(VerificaPassword(QStringLiteral("capo"), passwordSalvata(QStringLiteral("ADMIN"))));
    EXPECT_EQ(db.count(QStringLiteral("UTENTI"), QStringLiteral("UT_UTENTE='ADMIN' AND UT_ADMIN<>0")), 1);
    // After a save the button is enabled for ADMIN too, unlike after selecting him. From here the
    // protection rests on the refusal inside cmdElimina_Click, which the next step calls.
    EXPECT_TRUE(Controllo<vkMultiButton>(w, "cmdElimina")->Enabled());

    // Delete only beeps: no question, nothing removed.
    w.cmdElimina_Click();
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
    EXPECT_EQ(db.count(QStringLiteral("UTENTI"), QStringLiteral("UT_UTENTE='ADMIN'")), 1);
    EXPECT_EQ(Controllo<QListWidget>(w, "lsUtenti")->count(), 1);
}

TEST_F(UtentiTest, DeleteAsksAndSelectsTheNextEntry)
{
    // BRUNO has a right of his own to show that deleting another user leaves it alone. The
    // apostrophe in D'ORO would break a delete that pasted the name into its SQL.
    utente(QStringLiteral("BRUNO"), QStringLiteral("b"), false, {QStringLiteral("ARTICOLI")});
    utente(QStringLiteral("D'ORO"), QStringLiteral("d"), false, {QStringLiteral("CLIENTI")});
    utente(QStringLiteral("ZENO"), QStringLiteral("z"));
    frmUtenti w(ctx);

    Controllo<QListWidget>(w, "lsUtenti")
        ->setCurrentRow(riga(Controllo<QListWidget>(w, "lsUtenti"), QStringLiteral("D'ORO")));
    EXPECT_EQ(spuntati(Controllo<QListWidget>(w, "lsPermessi")), QStringList{QStringLiteral("CLIENTI")});
    // The answer has to be queued before the click, since the question is asked and answered
    // inside cmdElimina_Click.
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kNo);
    w.cmdElimina_Click();
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_EQ(MsgBoxRecorder::instance().last().text, testo("CONFERMIELIMINAZIONE"));
    EXPECT_EQ(MsgBoxRecorder::instance().last().style, MsgBoxStyle::kConfirm);
    // Four users: ADMIN and the three added here. After No, D'ORO also stays loaded, so the second
    // click needs no new selection.
    EXPECT_EQ(db.count(QStringLiteral("UTENTI")), 4);

    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kYes);
    w.cmdElimina_Click();
    // The name is passed as a parameter, because its apostrophe would end a quoted literal.
    EXPECT_EQ(db.count(QStringLiteral("UTENTI"), QStringLiteral("UT_UTENTE=?"), {QStringLiteral("D'ORO")}), 0);
    EXPECT_EQ(db.count(QStringLiteral("PERMESSI"), QStringLiteral("PE_UTENTE=?"), {QStringLiteral("D'ORO")}), 0);
    EXPECT_EQ(permessi(QStringLiteral("BRUNO")), QStringList{QStringLiteral("ARTICOLI")});
    EXPECT_EQ(voci(Controllo<QListWidget>(w, "lsUtenti")),
              (QStringList{QStringLiteral("ADMIN"), QStringLiteral("BRUNO"), QStringLiteral("ZENO")}));
    // The entry now at the same place is loaded.
    EXPECT_EQ(Controllo<QLineEdit>(w, "txUser")->text(), QStringLiteral("ZENO"));

    // Deleting the last entry selects the new last one.
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kYes);
    // ZENO, at row 2, is the last of three entries. Row 2 no longer exists afterwards, so the
    // selection falls back to row 1, BRUNO, and his rights are loaded with him.
    w.cmdElimina_Click();
    EXPECT_EQ(voci(Controllo<QListWidget>(w, "lsUtenti")),
              (QStringList{QStringLiteral("ADMIN"), QStringLiteral("BRUNO")}));
    EXPECT_EQ(Controllo<QListWidget>(w, "lsUtenti")->currentRow(), 1);
    EXPECT_EQ(Controllo<QLineEdit>(w, "txUser")->text(), QStringLiteral("BRUNO"));
    EXPECT_EQ(spuntati(Controllo<QListWidget>(w, "lsPermessi")), QStringList{QStringLiteral("ARTICOLI")});
}

TEST_F(UtentiTest, NewAsksOnlyWhenSomethingChanged)
{
    utente(QStringLiteral("MARIO"), QStringLiteral("m"), false, {QStringLiteral("INCASSI")});
    frmUtenti w(ctx);
    Controllo<QListWidget>(w, "lsUtenti")
        ->setCurrentRow(riga(Controllo<QListWidget>(w, "lsUtenti"), QStringLiteral("MARIO")));
    // Selecting a user and moving on is not a change, so the window empties without a question.
    w.cmdNuovo_Click();
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
    EXPECT_EQ(Controllo<QListWidget>(w, "lsUtenti")->currentRow(), -1);
    EXPECT_EQ(Controllo<QLineEdit>(w, "txUser")->text(), QString());
    EXPECT_TRUE(Controllo<QLineEdit>(w, "txUser")->isEnabled());
    EXPECT_TRUE(spuntati(Controllo<QListWidget>(w, "lsPermessi")).isEmpty());

    Controllo<QListWidget>(w, "lsUtenti")
        ->setCurrentRow(riga(Controllo<QListWidget>(w, "lsUtenti"), QStringLiteral("MARIO")));
    // A click, unlike setChecked, acts as the user would, and leaves one unsaved change.
    Controllo<QCheckBox>(w, "ckIsAdmin")->click();
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kNo);
    w.cmdNuovo_Click();
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_EQ(MsgBoxRecorder::instance().last().text, testo("DATIMODIFICATIINUSCITA"));
    // This question carries a fixed title, whereas the refused save above is checked against
    // ProgramTitle().
    EXPECT_EQ(MsgBoxRecorder::instance().last().title, QStringLiteral("Quindaro"));
    EXPECT_EQ(MsgBoxRecorder::instance().last().style, MsgBoxStyle::kConfirm);
    // No keeps both the loaded user and the unsaved tick, so the work can still be saved.
    EXPECT_EQ(Controllo<QLineEdit>(w, "txUser")->text(), QStringLiteral("MARIO"));
    EXPECT_TRUE(Controllo<QCheckBox>(w, "ckIsAdmin")->isChecked());

    // Yes means going on without saving: the form is emptied and MARIO's row keeps UT_ADMIN=0.
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kYes);
    w.cmdNuovo_Click();
    EXPECT_EQ(Controllo<QLineEdit>(w, "txUser")->text(), QString());
    EXPECT_FALSE(Controllo<QCheckBox>(w, "ckIsAdmin")->isChecked());
    EXPECT_FALSE(Controllo<vkMultiButton>(w, "cmdConf")->Enabled());
    EXPECT_FALSE(Controllo<vkMultiButton>(w, "cmdElimina")->Enabled());
    EXPECT_EQ(db.count(QStringLiteral("UTENTI"), QStringLiteral("UT_UTENTE='MARIO' AND UT_ADMIN=0")), 1);
}

TEST_F(UtentiTest, FailedSaveLeavesUserAndRightsAsTheyWere)
{
    utente(QStringLiteral("MARIO"), QStringLiteral("m"), false, {QStringLiteral("INCASSI")});
    const QString prima = passwordSalvata(QStringLiteral("MARIO"));
    // Another workstation's rule, say, refuses one of the new rows.
    Guasto guasto(db, QStringLiteral("BEFORE INSERT ON PERMESSI WHEN NEW.PE_NOME='CLIENTI'"));
    frmUtenti w(ctx);
    Controllo<QListWidget>(w, "lsUtenti")
        ->setCurrentRow(riga(Controllo<QListWidget>(w, "lsUtenti"), QStringLiteral("MARIO")));
    // Password, flag and rights are all changed, so the save touches both tables and a partial
    // rollback would show in one of the checks below.
    Controllo<QLineEdit>(w, "txPassword")->setText(QStringLiteral("nuova"));
    Controllo<QLineEdit>(w, "txRipetiPassword")->setText(QStringLiteral("nuova"));
    Controllo<QCheckBox>(w, "ckIsAdmin")->click();
    spunta(Controllo<QListWidget>(w, "lsPermessi"), QStringLiteral("ARTICOLI"));
    spunta(Controllo<QListWidget>(w, "lsPermessi"), QStringLiteral("CLIENTI"));
    w.cmdConf_Click();
    EXPECT_GE(MsgBoxRecorder::instance().count(), 1);   // the access layer reported the failure

    EXPECT_EQ(passwordSalvata(QStringLiteral("MARIO")), prima);
    EXPECT_EQ(db.count(QStringLiteral("UTENTI"), QStringLiteral("UT_UTENTE='MARIO' AND UT_ADMIN=0")), 1);
    EXPECT_EQ(permessi(QStringLiteral("MARIO")), QStringList{QStringLiteral("INCASSI")});
    // A transaction left open would take in whatever the program wrote next on this connection,
    // and a later rollback would lose it.
    EXPECT_FALSE(ctx.Conn.inTransaction());
}

TEST_F(UtentiTest, UserDeletedElsewhereIsStoredAgain)
{
    utente(QStringLiteral("MARIO"), QStringLiteral("m"), false, {QStringLiteral("INCASSI")});
    frmUtenti w(ctx);
    Controllo<QListWidget>(w, "lsUtenti")
        ->setCurrentRow(riga(Controllo<QListWidget>(w, "lsUtenti"), QStringLiteral("MARIO")));
    // Only the UTENTI row goes; the PERMESSI row stays behind. The window still shows MARIO as
    // loaded and knows nothing of the deletion.
    db.exec(QStringLiteral("DELETE FROM UTENTI WHERE UT_UTENTE='MARIO'"));
    Controllo<QCheckBox>(w, "ckIsAdmin")->click();
    w.cmdConf_Click();
    EXPECT_EQ(db.count(QStringLiteral("UTENTI"), QStringLiteral("UT_UTENTE='MARIO' AND UT_ADMIN<>0")), 1);
    // The old password went with the row: nobody logs in as him until one is set.
    EXPECT_TRUE(db.scalar(QStringLiteral("SELECT UT_PASSWORD FROM UTENTI WHERE UT_UTENTE='MARIO'")).isNull());
    // Exactly one INCASSI: the row left behind is replaced, not doubled, when the rights are
    // written again.
    EXPECT_EQ(permessi(QStringLiteral("MARIO")), QStringList{QStringLiteral("INCASSI")});
}

TEST_F(UtentiTest, PasswordsKeptAsTypedByOlderVersionsBecomeHashes)
{
    // Four starting states: ADMIN with an empty text, MARIO with a readable password, ANNA with
    // NULL and LUCA with a hash already.
    db.exec(QStringLiteral("UPDATE UTENTI SET UT_PASSWORD='' WHERE UT_UTENTE='ADMIN'"));
    db.exec(QStringLiteral("INSERT INTO UTENTI (UT_UTENTE, UT_PASSWORD, UT_ADMIN) VALUES "
                           "('MARIO', 'Segreto', 0), ('ANNA', NULL, 0)"));
    utente(QStringLiteral("LUCA"), QStringLiteral("luca1"), false, {});
    const QVariant luca = db.scalar(QStringLiteral("SELECT UT_PASSWORD FROM UTENTI WHERE UT_UTENTE='LUCA'"));

    // The count covers the rows that were changed: MARIO, whose text becomes a hash, and ADMIN,
    // whose empty text becomes NULL. ANNA and LUCA need nothing and are not counted.
    EXPECT_EQ(ProteggiPasswordInChiaro(ctx), 2);
    const QString mario = db.scalar(QStringLiteral("SELECT UT_PASSWORD FROM UTENTI WHERE UT_UTENTE='MARIO'")).toString();
    EXPECT_TRUE(IsHashPassword(mario));
    // Name and password are both given in another case than stored, so hashing the old text must
    // not make the login stricter about case.
    EXPECT_EQ(VerificaCredenziali(ctx, QStringLiteral("mario"), QStringLiteral("SEGRETO")), EsitoCredenziali::Valide);
    // No login without a password: ADMIN is open to the installation's
    // initial password again.
    EXPECT_TRUE(db.scalar(QStringLiteral("SELECT UT_PASSWORD FROM UTENTI WHERE UT_UTENTE='ADMIN'")).isNull());
    EXPECT_TRUE(db.scalar(QStringLiteral("SELECT UT_PASSWORD FROM UTENTI WHERE UT_UTENTE='ANNA'")).isNull());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT UT_PASSWORD FROM UTENTI WHERE UT_UTENTE='LUCA'")), luca);

    // A second start finds nothing to do.
    EXPECT_EQ(ProteggiPasswordInChiaro(ctx), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT UT_PASSWORD FROM UTENTI WHERE UT_UTENTE='MARIO'")).toString(), mario);
}
