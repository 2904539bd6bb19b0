// The start-up sequence in the test process: the data folder from the command
// line, the refusals of a missing or foreign database and of a missing
// language file, a first start on a fresh shop with automatic login, a
// second start, the first login left without a user, and the splash taken
// away whenever the start stops after it appeared.
#include "ShellFixture.h"

#include "app/frmMenu.h"
#include "einvoice/vkpFatturaElettronica.h"
#include "platform/ProfileFile.h"
#include "shell/frmLogin.h"
#include "shell/frmSplash.h"
#include "support/ServerDb.h"

#include <QFileInfo>

using namespace ShellTest;

namespace {

qint64 conta(const QString &sql)
{
    DbConnection c;
    if (!c.open(dataFile(QStringLiteral("quindaro")), DbConnection::Mode::ReadOnly))
        return -1;
    Recordset rs;
    if (!rs.open(c, sql) || rs.Eof())
        return -1;
    return rs.Long(rs.fieldName(0));
}

} // namespace

class AvvioTest : public AvvioFixture
{
protected:
    static void negozio() { AvvioFixture::negozio(QStringLiteral("Cartoleria Verdi")); }
    EsitoAvvio avvia(const QString &riga = TestEnv::dataFolder())
    {
        return Main(ctx, riga, menu);
    }
};

TEST(CartellaDati, TheWholeCommandLineTrimmedWithATrailingSeparator)
{
    const QString programma = AppPaths::programFolder();
    struct Caso { QString riga, attesa; };
    const Caso casi[] = {
        {QString(), programma + QStringLiteral("/")},
        {QStringLiteral("   "), programma + QStringLiteral("/")},
        {QStringLiteral("/srv/Dati"), QStringLiteral("/srv/Dati/")},
        {QStringLiteral("/srv/Dati/"), QStringLiteral("/srv/Dati/")},
        {QStringLiteral("  /srv/Dati  "), QStringLiteral("/srv/Dati/")},
        {QStringLiteral("/srv/Negozio Due"), QStringLiteral("/srv/Negozio Due/")},
        {QStringLiteral("\"/srv/Dati\""), QStringLiteral("\"/srv/Dati\"/")},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.riga.toStdString());
        EXPECT_EQ(CartellaDatiDaRiga(c.riga), c.attesa);
    }
}

// The start-up makes the electronic invoice's checks the control's validation.
TEST(CollegaServizi, InstallsTheElectronicInvoiceChecks)
{
    vkpFatturaElettronica::SetCheckErrorsHandler({});
    CollegaServizi();
    const auto installato = vkpFatturaElettronica::SetCheckErrorsHandler({});
    EXPECT_TRUE(bool(installato));
}

TEST(FirmaDatabase, OnlyAShopDatabaseIsAccepted)
{
    const QString f = dataFile(QStringLiteral("quindaro"));
    ASSERT_TRUE(QFile::copy(ShopDb::templatePath(), f));
    EXPECT_EQ(VerificaFirmaDatabase(f), FirmaDatabase::Valida);

    QByteArray testa = leggiFile(f).left(100);
    struct Caso { const char *nome; QByteArray contenuto; };
    QByteArray minuscola = testa;
    minuscola.replace(0, 6, "sqlite");
    QByteArray altroId = testa;
    altroId[71] = char(altroId[71] + 1);
    const Caso casi[] = {
        {"empty", QByteArray()},
        {"short", testa.left(60)},
        {"another letter case", minuscola},
        {"another application", altroId},
        {"a Jet database", QByteArray("\0\x01\0\0Standard Jet DB\0", 20) + QByteArray(200, '\0')},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        scriviFile(f, c.contenuto);
        EXPECT_EQ(VerificaFirmaDatabase(f), FirmaDatabase::NonValida);
    }
    // A plain SQLite database of another program.
    QFile::remove(f);
    {
        DbConnection c;
        ASSERT_TRUE(c.open(f, DbConnection::Mode::Create));
        ASSERT_TRUE(c.execute(QStringLiteral("CREATE TABLE t (x)")));
    }
    EXPECT_EQ(VerificaFirmaDatabase(f), FirmaDatabase::NonValida);
    EXPECT_THROW(VerificaFirmaDatabase(dataFile(QStringLiteral("manca"))), AppError);
}

TEST_F(AvvioTest, RefusesWhatIsNotAShopAndEndsAtOnce)
{
    struct Caso { const char *nome; std::function<void()> prepara; QString riga; const char *testo; bool toccaDb; };
    const Caso casi[] = {
        {"no database", [] {}, TestEnv::dataFolder(), TestiAvvio::kDatabaseMancante, false},
        {"no such folder", [] {}, TestEnv::dataFolder() + QStringLiteral("/manca"), TestiAvvio::kDatabaseMancante, false},
        {"folder in quotes", [] { negozio(); }, QStringLiteral("\"") + TestEnv::dataFolder() + QStringLiteral("\""),
         TestiAvvio::kDatabaseMancante, false},
        {"no language file", [] { negozio(); QFile::remove(programFile(QStringLiteral("language.dat"))); },
         TestEnv::dataFolder(), TestiAvvio::kLinguaMancante, false},
        {"empty file", [] { scriviFile(dataFile(QStringLiteral("quindaro")), QByteArray()); }, TestEnv::dataFolder(),
         TestiAvvio::kFileNonValido, true},
        {"text file", [] { scriviFile(dataFile(QStringLiteral("QUINDARO")), QByteArray(300, 'x')); },
         TestEnv::dataFolder(), TestiAvvio::kFileNonValido, true},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        QFile::remove(dataFile(QStringLiteral("quindaro")));
        QFile::remove(dataFile(QStringLiteral("QUINDARO")));
        QFile::remove(dataFile(QStringLiteral("quindaro.ldb")));
        installaProgramma();
        c.prepara();
        fine.clear();
        MsgBoxRecorder::instance().clear();

        EXPECT_EQ(avvia(c.riga), EsitoAvvio::Terminato);
        EXPECT_EQ(fine, std::vector<int>{CodiceUscita::kRifiuto});
        ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
        EXPECT_EQ(MsgBoxRecorder::instance().last().text, QLatin1String(c.testo));
        EXPECT_EQ(MsgBoxRecorder::instance().last().title, QStringLiteral("Quindaro"));
        EXPECT_EQ(MsgBoxRecorder::instance().last().style, MsgBoxStyle::kOk);
        EXPECT_FALSE(ctx.Conn.isOpen());
        EXPECT_EQ(menu, nullptr);
        EXPECT_EQ(splashAperti(), 0);
        // Before the file checks have passed the database is not even touched.
        EXPECT_EQ(QFileInfo::exists(dataFile(QStringLiteral("quindaro.ldb"))), c.toccaDb);
        ctx.FileLdb.reset();
    }
}

TEST_F(AvvioTest, FirstStartOnANewShopThenASecondStart)
{
    negozio();
    scriviFile(programFile(QStringLiteral("Quindaro.ini")),
               "[CONFIG]\r\nADMINPASSWORD=Cassa-2026\r\nAUTOUSERNAME=admin\r\nAUTOPASSWORD=cassa-2026\r\n");

    ASSERT_EQ(avvia(), EsitoAvvio::Avviato) << MsgBoxRecorder::instance().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(fine.empty());
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join(QLatin1Char('|')).toStdString();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->windowTitle(), QStringLiteral("Quindaro - ver. 3.1.9"));
    EXPECT_EQ(splashAperti(), 0);
    EXPECT_EQ(ctx.UtenteCorrente, QStringLiteral("ADMIN"));
    EXPECT_EQ(ctx.PercorsoDati, TestEnv::dataFolder() + QStringLiteral("/"));
    EXPECT_EQ(ctx.Azienda.Nome, QStringLiteral("Cartoleria Verdi"));
    EXPECT_EQ(ctx.Proposte.DefaultCodIva, QStringLiteral("22"));
    EXPECT_EQ(ctx.Proposte.DefaultPagamento, QStringLiteral("RIMESSA DIRETTA"));
    EXPECT_FALSE(ctx.ElencoSigleNazioni.isEmpty());
    ASSERT_NE(ctx.LogFile, nullptr);
    EXPECT_EQ(QFileInfo(ctx.LogFile->FileName()).fileName(), QStringLiteral("FISKORA2.LOG"));
    ASSERT_TRUE(ctx.FileLdb);
    EXPECT_EQ(ctx.FileLdb->stato(), LockFile::Stato::Condiviso);

    // The upgraded schema with its seed rows, the version recorded once, and
    // the administrator's password stored hashed and gone from the settings.
    EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM VERSIONE")), 1);
    EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM VERSIONE WHERE VE_MAJOR=3 AND VE_MINOR=1 AND VE_REVISION=9")), 1);
    EXPECT_GT(conta(QStringLiteral("SELECT count(*) FROM MEZZI")), 0);
    EXPECT_GT(conta(QStringLiteral("SELECT count(*) FROM CAUSALI")), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM UTENTI WHERE UT_UTENTE='ADMIN' AND UT_PASSWORD LIKE 'pbkdf2$%'")), 1);
    EXPECT_FALSE(leggiFile(programFile(QStringLiteral("Quindaro.ini"))).contains("ADMINPASSWORD"));

    // The exit: data folder elsewhere, so no compaction; the lock file is let go.
    menu->cmdEsci_Click();
    EXPECT_EQ(fine, std::vector<int>{CodiceUscita::kNormale});
    EXPECT_FALSE(ctx.Conn.isOpen());
    EXPECT_FALSE(QFileInfo::exists(dataFile(QStringLiteral("quindaro.bak"))));
    LockFile altro(dataFile(QStringLiteral("quindaro.ldb")));
    EXPECT_TRUE(altro.tryLockExclusive());
    altro.unlock();
    menu.reset();

    // The second start finds the schema current.
    fine.clear();
    AppContext ctx2;
    ASSERT_EQ(Main(ctx2, TestEnv::dataFolder(), menu), EsitoAvvio::Avviato);
    EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM VERSIONE")), 1);
    EXPECT_EQ(ctx2.UtenteCorrente, QStringLiteral("ADMIN"));
    menu.reset();
    ctx2.Conn.close();
}

TEST_F(AvvioTest, LeavingTheFirstLoginEndsTheProgramWithoutTheMainWindow)
{
    negozio();
    // ADMIN has no password yet: the first-password dialog, left without
    // one, comes before the login.
    quandoModale("frmPrimaPassword", [](QDialog *d) { d->reject(); });
    bool visto = false;
    quandoModale("frmLogin", [&](QDialog *d) {
        visto = true;
        // The splash stands behind the login.
        EXPECT_EQ(splashAperti(), 1);
        static_cast<frmLogin *>(d)->cmdCancel_Click();
    });
    EXPECT_EQ(avvia(), EsitoAvvio::Terminato);
    EXPECT_TRUE(visto);
    EXPECT_EQ(fine, std::vector<int>{CodiceUscita::kNormale});
    EXPECT_EQ(menu, nullptr);
    EXPECT_EQ(splashAperti(), 0);
    EXPECT_TRUE(ctx.UtenteCorrente.isEmpty());
}

TEST_F(AvvioTest, AFatalUpgradeStatementEndsAtOnceAndTakesTheSplashAway)
{
    negozio();
    {
        DbConnection c;
        ASSERT_TRUE(c.open(dataFile(QStringLiteral("quindaro"))));
        // CLIENTI as a view over its rows: the upgrade reads it, and stops
        // where it must add a column to it.
        ASSERT_TRUE(c.execute(QStringLiteral("ALTER TABLE CLIENTI RENAME TO CLIENTI_DATI")));
        for (const char *col : {"CLI_ISCLI INTEGER NOT NULL DEFAULT 0", "CLI_ISFOR INTEGER NOT NULL DEFAULT 0",
                                "CLI_LIS INTEGER", "CLI_IVA TEXT", "CLI_PAGAMENTO TEXT", "CLI_SCONTO REAL"})
            ASSERT_TRUE(c.execute(QStringLiteral("ALTER TABLE CLIENTI_DATI ADD COLUMN ") + QLatin1String(col)));
        ASSERT_TRUE(c.execute(QStringLiteral("CREATE VIEW CLIENTI AS SELECT * FROM CLIENTI_DATI")));
    }
    // Should the upgrade go through, the login is left rather than waited for.
    quandoModale("frmLogin", [](QDialog *d) { d->reject(); });
    EXPECT_EQ(avvia(), EsitoAvvio::Terminato);
    EXPECT_EQ(fine, std::vector<int>{CodiceUscita::kRifiuto});
    EXPECT_GE(MsgBoxRecorder::instance().count(), 1);
    EXPECT_EQ(menu, nullptr);
    EXPECT_EQ(splashAperti(), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name='VERSIONE'")) > 0
                  ? conta(QStringLiteral("SELECT count(*) FROM VERSIONE"))
                  : 0,
              0);
}

TEST_F(AvvioTest, ADataFolderThatNamesAServerStartsOnTheServersDatabase)
{
    if (!ServerDb::disponibile())
        GTEST_SKIP() << "no test server in this run (QUINDARO_PG_HOST)";
    const DbServerParams p = ServerDb::nuovo();
    {
        AppContext prima;
        ASSERT_TRUE(prima.Conn.openServer(p));
        // The schema as a first start leaves it, the administrator's password
        // still to be given by the installation's settings.
        ASSERT_TRUE(AggiornaDB(prima));
        ASSERT_TRUE(prima.Conn.execute(QStringLiteral("INSERT INTO CONFIGURAZIONE (AZ_Nome, AZ_PARTIVA) VALUES ('Bar Server', '01234567890')")));
    }
    // No file in the data folder: only its settings, which name the server.
    const QString ini = dataFile(QStringLiteral("Quindaro.ini"));
    scriviFile(ini, QStringLiteral("[DATABASE]\r\nTIPO=1\r\nSERVER=%1\r\nPORTA=%2\r\nNOME=%3\r\nUTENTE=%4\r\n")
                        .arg(p.host).arg(p.port).arg(p.database, p.user).toUtf8());
    QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner);
    scriviFile(programFile(QStringLiteral("Quindaro.ini")),
               "[CONFIG]\r\nADMINPASSWORD=Cassa-2026\r\nAUTOUSERNAME=admin\r\nAUTOPASSWORD=cassa-2026\r\n");

    ASSERT_EQ(avvia(), EsitoAvvio::Avviato) << MsgBoxRecorder::instance().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(ctx.Conn.isServer());
    EXPECT_EQ(ctx.Azienda.Nome, QStringLiteral("Bar Server"));
    EXPECT_EQ(ctx.UtenteCorrente, QStringLiteral("ADMIN"));

    // The exit closes the connection and leaves the data folder as it was.
    menu->cmdEsci_Click();
    EXPECT_EQ(fine, std::vector<int>{CodiceUscita::kNormale});
    EXPECT_FALSE(ctx.Conn.isOpen());
    EXPECT_EQ(QDir(TestEnv::dataFolder()).entryList(QDir::Files), QStringList{QStringLiteral("Quindaro.ini")});
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join(QLatin1Char('|')).toStdString();
    menu.reset();
}
