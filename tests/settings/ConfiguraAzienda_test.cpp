// The company record: a first save into an empty table, the amount typed
// for the share capital, the refusals, and what a cancelled or failed save
// leaves behind (no global changed, no lock kept).
#include "settings/ConfiguraAzienda.h"

#include "SettingsFixture.h"
#include "controls/button/vkMultiButton.h"
#include "data/frmLocked.h"
#include "data/modLocks.h"
#include "einvoice/FEGlobal.h"
#include "einvoice/StringEnumCollection.h"
#include "settings/frmConfigura.h"
#include "support/Controlli.h"
#include "support/Guasto.h"
#include "support/ShopDb.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QScreen>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// A complete record that passes every check; tests change single fields of their own copy. The
// blanks around the name and after the nation are deliberate: the save trims the first and keeps
// the second as it is.
ModuloAzienda azienda()
{
    ModuloAzienda d;
    d.Nome = QStringLiteral("  Ferramenta Rossi  ");
    d.Attivita = QStringLiteral("Ferramenta");
    d.Indirizzo = QStringLiteral("Via Roma 1");
    d.Cap = QStringLiteral("20100");
    d.Citta = QStringLiteral("Milano");
    d.PartitaIva = QStringLiteral("01234567890");
    d.FeAbilitata = true;
    d.CodiceDestinatario = QStringLiteral("ABC1234");
    d.SedeProvincia = QStringLiteral("MI");
    d.ProvinciaRea = QStringLiteral("MI");
    d.NumeroRea = QStringLiteral("MI-123456");
    // With both signs present the point groups thousands and the comma starts the decimals, giving
    // 1000.50.
    d.CapitaleSociale = ImportoDigitato(QStringLiteral("1.000,50"));
    d.SocioUnico = true;
    d.InLiquidazione = false;
    d.RegimeFiscale = QStringLiteral("RF01");
    d.Nazione = QStringLiteral("ITALIA (IT) ");
    return d;
}

// Adds direct looks at the company table and its lock, so the tests check what was really stored
// and not only what the globals say.
class Azienda : public SettingsTest
{
protected:
    // Needs no WHERE because the table holds a single row. The column name is put into the text,
    // as it cannot be bound.
    QVariant campo(const char *colonna)
    {
        return db.scalar(QStringLiteral("SELECT %1 FROM CONFIGURAZIONE").arg(QLatin1String(colonna)));
    }
    // Zero after a save means the table lock was given back.
    qint64 locksConfigurazione()
    {
        return db.count(QStringLiteral("LOCKS"), QStringLiteral("LK_TABLE = 'CONFIGURAZIONE'"));
    }
    // Another workstation holds the company record.
    void lockAltrui()
    {
        // The lock is stamped with the test clock's present time, under a computer and user other
        // than the ones saving.
        db.exec(QStringLiteral("INSERT INTO LOCKS (LK_COMPUTER, LK_USER, LK_TABLE, LK_U_MOD) VALUES (?, ?, ?, ?)"),
                {QStringLiteral("ALTRACASSA"), QStringLiteral("LUIGI"), QStringLiteral("CONFIGURAZIONE"),
                 clock.now()});
    }
};

TEST_F(Azienda, FirstSaveAddsTheOneRowAndRefreshesTheGlobals)
{
    // With the table emptied the save has to insert; the later save in this test has to update.
    db.exec(QStringLiteral("DELETE FROM CONFIGURAZIONE"));
    ASSERT_EQ(SalvaAzienda(ctx, azienda()), EsitoAzienda::Salvato);

    EXPECT_EQ(db.count(QStringLiteral("CONFIGURAZIONE")), 1);
    EXPECT_EQ(campo("AZ_Nome").toString(), QStringLiteral("Ferramenta Rossi"));
    // The two flags are stored as letters: U for a sole shareholder, L for a company in
    // liquidation, N for one that is not.
    EXPECT_EQ(campo("AZ_SOCIOUNICO").toString(), QStringLiteral("U"));
    EXPECT_EQ(campo("AZ_LIQUIDAZIONE").toString(), QStringLiteral("N"));
    EXPECT_DOUBLE_EQ(campo("AZ_CAPITALESOC").toDouble(), 1000.5);
    // A true flag is stored as -1, not 1.
    EXPECT_EQ(campo("AZ_FEABIL").toInt(), -1);
    EXPECT_EQ(campo("AZ_REGIMEFISCALE").toString(), QStringLiteral("RF01"));
    EXPECT_EQ(campo("AZ_SEDEPROVINCIA").toString(), QStringLiteral("MI"));
    EXPECT_EQ(impostazione("NAZIONE"), QStringLiteral("ITALIA (IT) "));
    EXPECT_EQ(locksConfigurazione(), 0);

    // The globals get the trimmed name too, so they match the record without being loaded again.
    EXPECT_EQ(ctx.Azienda.Nome, QStringLiteral("Ferramenta Rossi"));
    // Currency counts in ten-thousandths: 1000.50 times 10000 is 10005000.
    EXPECT_EQ(ctx.Azienda.CapitaleSociale, Currency::fromRaw(10005000));
    EXPECT_TRUE(ctx.Azienda.SocioUnico);
    EXPECT_FALSE(ctx.Azienda.InLiquidazione);
    EXPECT_TRUE(ctx.Azienda.FeAbilitata);
    EXPECT_EQ(ctx.Azienda.CodiceDestinatario, QStringLiteral("ABC1234"));

    // A second save rewrites the same row.
    ModuloAzienda d = azienda();
    d.InLiquidazione = true;
    // An empty regime is allowed and must overwrite the RF01 stored before.
    d.RegimeFiscale.clear();
    ASSERT_EQ(SalvaAzienda(ctx, d), EsitoAzienda::Salvato);
    EXPECT_EQ(db.count(QStringLiteral("CONFIGURAZIONE")), 1);
    EXPECT_EQ(campo("AZ_LIQUIDAZIONE").toString(), QStringLiteral("L"));
    EXPECT_EQ(campo("AZ_REGIMEFISCALE").toString(), QString());

    // A second context on the same database file starts empty, so what it holds after loading can
    // only come from the table.
    AppContext letto;
    ASSERT_TRUE(ShopDb::apri(letto.Conn, db.path()));
    ASSERT_TRUE(CaricaDatiAzienda(letto));
    EXPECT_EQ(letto.Azienda.PartitaIva, QStringLiteral("01234567890"));
    EXPECT_TRUE(letto.Azienda.InLiquidazione);

    // Letters written by older versions or imports in lower case keep their
    // meaning.
    db.exec(QStringLiteral("UPDATE CONFIGURAZIONE SET AZ_SOCIOUNICO = 'u', AZ_LIQUIDAZIONE = 'l '"));
    // The liquidation letter also has a trailing blank here, which must not change its meaning.
    ASSERT_TRUE(CaricaDatiAzienda(letto));
    EXPECT_TRUE(letto.Azienda.SocioUnico);
    EXPECT_TRUE(letto.Azienda.InLiquidazione);
    // The opposite letters in lower case must read as false, so the test would notice a load that
    // took any letter for a yes.
    db.exec(QStringLiteral("UPDATE CONFIGURAZIONE SET AZ_SOCIOUNICO = 'm', AZ_LIQUIDAZIONE = 'n'"));
    ASSERT_TRUE(CaricaDatiAzienda(letto));
    EXPECT_FALSE(letto.Azienda.SocioUnico);
    EXPECT_FALSE(letto.Azienda.InLiquidazione);
}

// Each text goes through the whole path: read as an amount, saved, then fetched from the table.
TEST_F(Azienda, ShareCapitalIsReadTheWayPeopleTypeIt)
{
    struct Caso { const char *testo; double atteso; };
    // A lone point is a decimal sign, so 10.000 is ten and not ten thousand. Only when a comma
    // follows, as in 1.000,50, does the point group thousands. Empty text gives 0.
    const Caso casi[] = {{"10,5", 10.5}, {"10.5", 10.5}, {"10.000", 10}, {"1.000,50", 1000.5}, {"", 0}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.testo);
        ModuloAzienda d = azienda();
        d.CapitaleSociale = ImportoDigitato(QLatin1String(c.testo));
        ASSERT_EQ(SalvaAzienda(ctx, d), EsitoAzienda::Salvato);
        EXPECT_DOUBLE_EQ(campo("AZ_CAPITALESOC").toDouble(), c.atteso);
    }
    // An empty capital shows empty on the next opening.
    frmConfigura w(ctx);
    // The last case above saved an empty capital, so the record holds 0 here, and the box must not
    // show it as a figure. Keep that case last.
    EXPECT_EQ(Controllo<QLineEdit>(w, "txCapitaleSociale")->text(), QString());
}

TEST_F(Azienda, RefusalsShowTheirMessageAndChangeNothing)
{
    struct Caso {
        const char *nome, *piva, *cf, *nazione;
        const char *chiave;   // nullptr: accepted
    };
    // Each refused row breaks one rule only, so the message it gets is certain. A tax code alone
    // is enough without a VAT number. Keep the refused rows first: the loop empties CONFIGURAZIONE
    // but not the NAZIONE setting, which an accepted save writes and the refusals expect to be
    // absent.
    const Caso casi[] = {
        {"   ", "01234567890", "", "ITALIA (IT)", "NOMEAZIENDANECESSARIO"},
        {"Rossi", " ", "  ", "ITALIA (IT)", "CFPIVANECESSARI"},
        {"Rossi", "01234567890", "", "  ", "INSERIRENAZIONE"},
        {"Rossi", "", "RSSMRA80A01F205X", "ITALIA (IT)", nullptr},
        {"Rossi", "01234567890", "", "ITALIA (IT)", nullptr},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.chiave ? c.chiave : "accepted");
        db.exec(QStringLiteral("DELETE FROM CONFIGURAZIONE"));
        // A marker value: if a refused save touched the globals, it would be gone.
        ctx.Azienda.Nome = QStringLiteral("prima");
        frmConfigura w(ctx);
        // Cleared after the window is built, since opening it can show a message that would spoil
        // the count.
        MsgBoxRecorder::instance().clear();
        Controllo<QLineEdit>(w, "txAz_Nome")->setText(QLatin1String(c.nome));
        Controllo<QLineEdit>(w, "txAz_PIVA")->setText(QLatin1String(c.piva));
        Controllo<QLineEdit>(w, "txAz_CF")->setText(QLatin1String(c.cf));
        // The nation is typed as free text, so blanks and names outside the list reach the check.
        Controllo<QComboBox>(w, "cbNazione")->setEditText(QLatin1String(c.nazione));
        w.cmdConfermaAzienda_Click();
        if (c.chiave) {
            ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
            EXPECT_EQ(MsgBoxRecorder::instance().last().text, testo(c.chiave));
            EXPECT_FALSE(testo(c.chiave).isEmpty());
            EXPECT_EQ(MsgBoxRecorder::instance().last().title, QStringLiteral("Quindaro"));
            EXPECT_EQ(db.count(QStringLiteral("CONFIGURAZIONE")), 0);
            EXPECT_EQ(ctx.Azienda.Nome, QStringLiteral("prima"));
            EXPECT_EQ(impostazione("NAZIONE"), QStringLiteral("<assente>"));
            // After a refusal the edits are still unsaved, so the button stays enabled; after a
            // save it goes grey.
            EXPECT_TRUE(Controllo<vkMultiButton>(w, "cmdConfermaAzienda")->Enabled());
        } else {
            // On a failure the texts of the unexpected messages are printed with it.
            EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join('|').toStdString();
            EXPECT_EQ(db.count(QStringLiteral("CONFIGURAZIONE")), 1);
            EXPECT_EQ(ctx.Azienda.Nome, QStringLiteral("Rossi"));
            EXPECT_FALSE(Controllo<vkMultiButton>(w, "cmdConfermaAzienda")->Enabled());
        }
    }
}

// A cancelled wait for the lock stores nothing and changes no global: the
// next invoice must not carry values that were never saved.
TEST_F(Azienda, CancelledLockLeavesGlobalsAndNationAsTheyWere)
{
    ASSERT_EQ(SalvaAzienda(ctx, azienda()), EsitoAzienda::Salvato);
    // Placed after the first save, which needs the lock for itself.
    lockAltrui();
    // The save does not return while it waits for the lock, so the cancel click has to come from
    // inside the wait. The hook looks through the open windows for the visible lock window and
    // presses its button.
    clock.onWait = [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<frmLocked *>(w); f && f->isVisible())
                QTest::mouseClick(Controllo<vkMultiButton>(*f, "cmdAnnulla"), Qt::LeftButton);
    };
    // Every field changed here differs from the saved record, so a value that slipped into the
    // globals would be seen below.
    ModuloAzienda d = azienda();
    d.CodiceDestinatario = QStringLiteral("ZZZZZZZ");
    d.CapitaleSociale = ImportoDigitato(QStringLiteral("5"));
    d.SocioUnico = false;
    d.Nazione = QStringLiteral("FRANCIA (FR)");
    EXPECT_EQ(SalvaAzienda(ctx, d), EsitoAzienda::LockAnnullato);

    EXPECT_EQ(ctx.Azienda.CodiceDestinatario, QStringLiteral("ABC1234"));
    EXPECT_EQ(ctx.Azienda.CapitaleSociale, Currency::fromRaw(10005000));
    EXPECT_TRUE(ctx.Azienda.SocioUnico);
    // The nation is kept as a setting apart from the company record, so it needs its own check.
    EXPECT_EQ(impostazione("NAZIONE"), QStringLiteral("ITALIA (IT) "));
    EXPECT_EQ(campo("AZ_CODICEDEST").toString(), QStringLiteral("ABC1234"));
}

// A write that fails gives the table lock back at once, keeps the old record
// and globals, and says where it failed.
TEST_F(Azienda, FailedWriteReleasesTheLockAndKeepsTheOldValues)
{
    ASSERT_EQ(SalvaAzienda(ctx, azienda()), EsitoAzienda::Salvato);
    // The fault is set up only after the first save has gone through, and the object is kept to
    // the end of the test so that the second save meets it.
    const Guasto guasto(db, QStringLiteral("BEFORE UPDATE ON CONFIGURAZIONE"));
    MsgBoxRecorder::instance().clear();
    ModuloAzienda d = azienda();
    d.Nome = QStringLiteral("Nuovo nome");
    d.CodiceDestinatario = QStringLiteral("ZZZZZZZ");
    d.Nazione = QStringLiteral("FRANCIA (FR)");
    EXPECT_EQ(SalvaAzienda(ctx, d), EsitoAzienda::ScritturaFallita);

    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    // The message ends with the name of the place that failed and also contains the text of the
    // database error.
    EXPECT_TRUE(MsgBoxRecorder::instance().last().text.endsWith(QLatin1String(LuoghiConfigura::kConfermaAzienda)));
    EXPECT_TRUE(MsgBoxRecorder::instance().last().text.contains(QLatin1String("guasto")));
    // The lock must be gone although the write failed, or other workstations would be kept waiting
    // for a save that is over.
    EXPECT_EQ(locksConfigurazione(), 0);
    EXPECT_EQ(ctx.Azienda.Nome, QStringLiteral("Ferramenta Rossi"));
    EXPECT_EQ(ctx.Azienda.CodiceDestinatario, QStringLiteral("ABC1234"));
    // The nation must not change on its own when the record could not be written.
    EXPECT_EQ(impostazione("NAZIONE"), QStringLiteral("ITALIA (IT) "));
    EXPECT_EQ(campo("AZ_Nome").toString(), QStringLiteral("Ferramenta Rossi"));
}

// Every box takes no more than its column holds (the REA number is 20).
TEST_F(Azienda, BoxesAreLimitedToTheirColumns)
{
    frmConfigura w(ctx);
    struct Caso { QLineEdit *box; const char *colonna; int massimo; };
    // A box may be narrower than its column but never wider. The expected lengths are written out
    // here and then compared with the real column widths.
    const Caso casi[] = {
        {Controllo<QLineEdit>(w, "txAz_Nome"), "AZ_Nome", 100},
        {Controllo<QLineEdit>(w, "txAz_CAP"), "AZ_CAP", 10},
        {Controllo<QLineEdit>(w, "txAz_PIVA"), "AZ_PARTIVA", 11},
        {Controllo<QLineEdit>(w, "txAz_CF"), "AZ_CF", 16},
        {Controllo<QLineEdit>(w, "txCodDest"), "AZ_CODICEDEST", 7},
        {Controllo<QLineEdit>(w, "txPEC"), "AZ_PEC", 100},
        {Controllo<QLineEdit>(w, "txIndirizzoSede"), "AZ_SEDEINDIRIZZO", 60},
        {Controllo<QLineEdit>(w, "txCapSede"), "AZ_SEDECAP", 5},
        {Controllo<QLineEdit>(w, "txComuneSede"), "AZ_SEDECOMUNE", 60},
        {Controllo<QLineEdit>(w, "txNumeroRea"), "AZ_NUMEROREA", 20},
        {Controllo<QLineEdit>(w, "txAz_MailSito"), "AZ_MailSito", 255},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.colonna);
        EXPECT_EQ(c.box->maxLength(), c.massimo);
        EXPECT_LE(c.massimo, LarghezzaColonna(QStringLiteral("CONFIGURAZIONE"), QLatin1String(c.colonna)));
    }
    // The record never gets more than the column holds, whoever calls the save.
    ModuloAzienda d = azienda();
    // This goes straight to the save, past the limit of the box: sixty nines must arrive as
    // twenty.
    d.NumeroRea = QString(60, QLatin1Char('9'));
    ASSERT_EQ(SalvaAzienda(ctx, d), EsitoAzienda::Salvato);
    EXPECT_EQ(campo("AZ_NUMEROREA").toString(), QString(20, QLatin1Char('9')));
}

TEST_F(Azienda, WindowShowsTheRecordAndSavesTheChosenCodes)
{
    ASSERT_EQ(SalvaAzienda(ctx, azienda()), EsitoAzienda::Salvato);
    // Changed in the globals after the save, so the window meets a regime it has no entry for.
    ctx.Azienda.RegimeFiscale = QStringLiteral("RF99");   // not in the code table
    frmConfigura w(ctx);
    EXPECT_EQ(Controllo<QLineEdit>(w, "txAz_Nome")->text(), QStringLiteral("Ferramenta Rossi"));
    // The capital is shown with a decimal comma and no thousands sign.
    EXPECT_EQ(Controllo<QLineEdit>(w, "txCapitaleSociale")->text(), QStringLiteral("1000,50"));
    EXPECT_EQ(Controllo<QComboBox>(w, "cbRegimeFiscale")->count(), 18);
    // An unknown code selects nothing, and must not fall back to the first regime.
    EXPECT_EQ(Controllo<QComboBox>(w, "cbRegimeFiscale")->currentIndex(), -1);
    EXPECT_TRUE(Controllo<QComboBox>(w, "cbProvinciaSede")->currentText().startsWith(QLatin1String("Milano")));
    EXPECT_EQ(Controllo<QComboBox>(w, "cbNazione")->currentText(), QStringLiteral("ITALIA (IT) "));
    // Filling the boxes on opening must not count as an edit.
    EXPECT_FALSE(Controllo<vkMultiButton>(w, "cmdConfermaAzienda")->Enabled());
    EXPECT_FALSE(Controllo<vkMultiButton>(w, "cmdConfermaDefault")->Enabled());
    // The window itself is never shown in this test, so isVisible would be false; isVisibleTo asks
    // whether the button would appear along with it.
    EXPECT_TRUE(Controllo<vkMultiButton>(w, "cmdConfiguraECR")->isVisibleTo(&w));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);

    // A single typed field is enough to enable the button.
    Controllo<QLineEdit>(w, "txAz_Tel")->setText(QStringLiteral("02 1234"));
    EXPECT_TRUE(Controllo<vkMultiButton>(w, "cmdConfermaAzienda")->Enabled());
    Controllo<QComboBox>(w, "cbProvinciaRea")->setCurrentIndex(0);
    w.cmdConfermaAzienda_Click();
    // With no regime selected the save stores an empty one: neither RF99 nor the RF01 that was in
    // the table survives.
    EXPECT_EQ(campo("AZ_REGIMEFISCALE").toString(), QString());
    // The box shows descriptions but the record gets the code, AG for the first entry. The other
    // province, left untouched, keeps MI.
    EXPECT_EQ(campo("AZ_PROVINCIAREA").toString(), QStringLiteral("AG"));
    EXPECT_EQ(campo("AZ_SEDEPROVINCIA").toString(), QStringLiteral("MI"));
    EXPECT_EQ(campo("AZ_Tel").toString(), QStringLiteral("02 1234"));
    EXPECT_FALSE(Controllo<vkMultiButton>(w, "cmdConfermaAzienda")->Enabled());
}

TEST_F(Azienda, CodeListsOpenWithinTheScreenAndAPickedRegimeStoresItsCode)
{
    ASSERT_EQ(SalvaAzienda(ctx, azienda()), EsitoAzienda::Salvato);
    frmConfigura w(ctx);
    // The window has to be shown and active, with its events handled, before the key presses below
    // can open a list.
    w.show();
    QApplication::setActiveWindow(&w);
    QApplication::processEvents();
    const QRect schermo = w.screen()->availableGeometry();
    for (const char *nome : {"cbRegimeFiscale", "cbProvinciaSede", "cbProvinciaRea"}) {
        SCOPED_TRACE(nome);
        QComboBox *cb = Controllo<QComboBox>(w, nome);
        cb->setFocus();
        // Alt+Down opens the list of a combo box from the keyboard.
        QTest::keyClick(cb, Qt::Key_Down, Qt::AltModifier);
        // The view sits inside a popup of its own, and it is that popup whose width and visibility
        // matter.
        QWidget *lista = cb->view()->window();
        ASSERT_TRUE(lista->isVisible());
        // As wide as its longest entry, which shows no padding.
        int piuLunga = 0, imbottite = 0;
        for (int i = 0; i < cb->count(); ++i) {
            // Counts the entries with three blanks in a row, the sign of text padded into columns.
            imbottite += cb->itemText(i).contains(QLatin1String("   "));
            // Runs of blanks are collapsed before measuring, so padding cannot raise the width
            // that is allowed.
            piuLunga = std::max(piuLunga, cb->view()->fontMetrics().horizontalAdvance(cb->itemText(i).simplified()));
        }
        EXPECT_EQ(imbottite, 0);
        // The list may be as wide as the box, or as its longest entry with 80 pixels to spare,
        // whichever is more.
        EXPECT_LE(lista->width(), std::max(cb->width(), piuLunga + 80));
        EXPECT_LE(lista->width(), schermo.width());
        // Escape closes the list without a choice, so the provinces keep their values and the next
        // list opens on its own.
        QTest::keyClick(cb->view(), Qt::Key_Escape);
        EXPECT_FALSE(lista->isVisible());
    }

    // The first regime picked with the keys: its description shows, its code is stored.
    QComboBox *regime = Controllo<QComboBox>(w, "cbRegimeFiscale");
    regime->setFocus();
    QTest::keyClick(regime, Qt::Key_Down, Qt::AltModifier);
    // Home moves to the first entry and Return picks it, whatever was selected before.
    QTest::keyClick(regime->view(), Qt::Key_Home);
    QTest::keyClick(regime->view(), Qt::Key_Return);
    EXPECT_EQ(regime->currentIndex(), 0);
    // The box counts from 0 and the collection of regimes from 1, so index 0 goes with Item(1).
    EXPECT_EQ(regime->currentText().toStdString(), FEGlobal().enumRegimeFiscale->Item(1)->Description().toStdString());
    w.cmdConfermaAzienda_Click();
    EXPECT_EQ(campo("AZ_REGIMEFISCALE").toString(), QStringLiteral("RF01"));
    // Opening and leaving the province lists must not have changed the stored province.
    EXPECT_EQ(campo("AZ_SEDEPROVINCIA").toString(), QStringLiteral("MI"));
}

// No company is set up in the context, and building the window is enough to bring up the one
// request.
TEST_F(Azienda, WindowWithoutACompanyAsksForNameAndVatNumber)
{
    frmConfigura w(ctx);
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_EQ(MsgBoxRecorder::instance().last().text, testo("INSERIRENOMEEPARTITAIVA"));
}

} // namespace
