// The move of a shop file into an empty server database: every row as the
// file holds it, the counters going on, a refused target left untouched, a
// failure half way leaving nothing, and the command on a data folder. Needs
// the run's test server.
#include "data/AppContext.h"
#include "data/TrasferisciSuServer.h"
#include "data/modUpgrade.h"
#include "platform/Database.h"
#include "platform/LockFile.h"
#include "support/ServerDb.h"
#include "support/ShopDb.h"
#include "support/TestEnv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Builds a shop file, moves it to a PostgreSQL database and compares the two sides. fileNegozio
// and riempi prepare the file, TrasferisciSuServer (or the command, run as a process) copies it,
// and valore and righe read both ends through the same DbConnection and Recordset interface.
// impronta hashes the file before and after the move, so the writing connection has to be gone
// before the first hash. The tests check for a server first and take its connection data from
// ServerDb::nuovo(). That check is a macro because GTEST_SKIP returns from the function it stands
// in, which must be the test itself.
#define SERVE_IL_SERVER()                                                                                              \
    do {                                                                                                               \
        if (!ServerDb::disponibile())                                                                                  \
            GTEST_SKIP() << "no test server in this run (QUINDARO_PG_HOST)";                                          \
    } while (0)

// A shop file in the test's data folder: the template, brought to this
// version's schema when `aggiornato` (as a shop that has run the program).
QString fileNegozio(bool aggiornato)
{
    const QString path = QDir(TestEnv::dataFolder()).filePath(QStringLiteral("quindaro"));
    // QFile::copy does not overwrite, so a file left by an earlier call in the same folder has to
    // go first. The test that loops over its cases calls this more than once.
    QFile::remove(path);
    EXPECT_TRUE(QFile::copy(ShopDb::templatePath(), path));
    // QFile::copy carries the template's permissions over; without this a read-only template would
    // give a file that cannot be written.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    if (aggiornato) {
        AppContext ctx;
        EXPECT_TRUE(ctx.Conn.open(path));
        EXPECT_TRUE(AggiornaDB(ctx));
    }
    return path;
}

void esegui(DbConnection &c, const QString &sql, const QVariantList &params = {})
{
    EXPECT_TRUE(c.execute(sql, params)) << sql.toStdString() << ": " << c.lastErrorText().toStdString();
}

qint64 valore(DbConnection &c, const QString &sql)
{
    Recordset rs;
    // A failed query and one without rows are both recorded and give -1, a value no count(*) can
    // have, so a comparison with a real count fails as well.
    if (!rs.open(c, sql) || rs.Eof()) {
        ADD_FAILURE() << sql.toStdString() << ": " << c.lastErrorText().toStdString();
        return -1;
    }
    return rs.Long(0);
}

// Every row of a table as typed values, columns in the file's order, rows
// sorted: Null apart from "", a number to its last digit, bytes as the text
// they spell.
QStringList righe(DbConnection &c, const QString &tabella, const QStringList &colonne)
{
    QStringList out;
    Recordset rs;
    if (!rs.open(c, QStringLiteral("SELECT %1 FROM %2").arg(colonne.join(QLatin1Char(',')), tabella))) {
        ADD_FAILURE() << tabella.toStdString() << ": " << c.lastErrorText().toStdString();
        return out;
    }
    for (; !rs.Eof(); rs.MoveNext()) {
        QStringList campi;
        for (int i = 0; i < rs.fieldCount(); ++i) {
            // Seventeen significant digits tell any two different doubles apart. Bytes get the
            // same quotes as text, so a byte value in the file matches the same characters stored
            // as text on the server.
            const QVariant v = rs.Value(i);
            // Null is tested before the type because a null variant can still carry a type and
            // would then print as 0 or ''. The prefixes keep types apart: the integer 1 gives i:1,
            // the double 1.0 gives d:1, the text 1 gives '1'.
            if (v.isNull())
                campi << QStringLiteral("NULL");
            else if (v.typeId() == QMetaType::Double)
                campi << QStringLiteral("d:") + QString::number(v.toDouble(), 'g', 17);
            else if (v.typeId() == QMetaType::LongLong)
                campi << QStringLiteral("i:") + QString::number(v.toLongLong());
            else if (v.typeId() == QMetaType::QByteArray)
                campi << QStringLiteral("'") + QString::fromUtf8(v.toByteArray()) + QStringLiteral("'");
            else
                campi << QStringLiteral("'") + v.toString() + QStringLiteral("'");
        }
        out << campi.join(QLatin1Char('|'));
    }
    // The query has no ORDER BY, and two engines may return the rows in different orders. Sorting
    // the finished strings here gives both sides the same order, whatever collation the server
    // uses.
    out.sort();
    return out;
}

// The rows of a shop that matter: a document with its rows, articles,
// customers, cash rows and the company settings, with Null next to empty
// text, accents, decimals, a number past a double's 53 bits and bytes.
void riempi(DbConnection &c)
{
    esegui(c, QStringLiteral("INSERT INTO CONFIGURAZIONE (AZ_Nome, AZ_ATTIVITA, AZ_Indirizzo, AZ_PARTIVA, AZ_CF) "
                             "VALUES ('Caffè Più S.n.c.', '', 'Via dell''Università 3', '01234567890', NULL)"));
    // 9007199254740993 is 2^53 + 1: passed through a double it would arrive as 9007199254740992.
    // The line break and accents in the description and the bytes in AR_SCHEDA have to survive the
    // move too.
    esegui(c, QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE, AR_BARCODE, AR_DESCRIZIONE, AR_SCHEDA, AR_FORNITORE, "
                             "AR_COSTO, AR_P1, AR_P2, AR_U_MOD) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           {QStringLiteral("CAF-ÀÈ"), QString(), QStringLiteral("Caffè «arabica» 1 kg\r\nseconda riga"),
            QByteArray("Scheda in byte: perché è così"), qint64(9007199254740993LL), 7.1234, 0.1, 1234567.8912,
            QStringLiteral("2026-03-01 09:15:00")});
    esegui(c, QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE, AR_BARCODE, AR_DESCRIZIONE, AR_COSTO, AR_P1) "
                             "VALUES ('ZUC', '', '', -0.0001, 12.5)"));
    // More articles than one statement carries to the server.
    esegui(c, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 450) "
                             "INSERT INTO ARTICOLI (AR_CODICE, AR_DESCRIZIONE, AR_P1) "
                             "SELECT 'A' || i, 'Articolo n° ' || i, i / 100.0 FROM n"));
    // Customers 10, 20 and 30. CLI_MAIL is Null for the first and empty for the others, CLI_NOTE
    // is filled for the second alone; after the delete below one Null and one empty address
    // remain.
    for (int i = 1; i <= 3; ++i)
        esegui(c, QStringLiteral("INSERT INTO CLIENTI (CLI_ID, CLI_RAGSOC, CLI_MAIL, CLI_NOTE) VALUES (?, ?, ?, ?)"),
               {i * 10, QStringLiteral("Cliente %1 — Società à r.l.").arg(i), i == 1 ? QVariant() : QVariant(QStringLiteral("")),
                i == 2 ? QVariant(QStringLiteral("nota")) : QVariant()});
    // The counter has gone past the last customer, who was deleted: its
    // number is not given again.
    esegui(c, QStringLiteral("DELETE FROM CLIENTI WHERE CLI_ID = 30"));
    esegui(c, QStringLiteral("INSERT INTO TESDOC (TD_ID, TD_TIPO, TD_NUMERO, TD_DATDOC, TD_CLI_ID, TD_RAGSOC, "
                             "TD_IMPONIBILE, TD_IVA, TD_TOTALE, TD_NOTE, TD_DDTVENDITA) "
                             "VALUES (7, 'F', 12, '2026-12-01 00:00:00', 10, 'Cliente 1', 100.1, 22.022, 122.122, '', -1)"));
    // RD_ID is left to the counter, so three rows in an empty table get 1 to 3 and the next one
    // gets 4. The totals are computed in floating point, r = 2 giving 33.3667 * 3, about 100.1001,
    // which puts the last digits to the test.
    for (int r = 1; r <= 3; ++r)
        esegui(c, QStringLiteral("INSERT INTO RIGDOC (RD_TD_ID, RD_NUMRIG, RD_CODART, RD_DESART, RD_QUAART, RD_PREZZO, "
                                 "RD_TOTALE) VALUES (7, ?, 'CAF-ÀÈ', ?, ?, 33.3667, ?)"),
               {r, QStringLiteral("Riga n° %1").arg(r), 1.5 * r, 33.3667 * 1.5 * r});
    esegui(c, QStringLiteral("INSERT INTO CASSA (CA_TIPO, CA_CAUSALE, CA_DATA, CA_DOC_ID, CA_IMPORTO, CA_PAGATO, CA_NOTA) "
                             "VALUES ('E', 1, '2026-12-01 00:00:00', 7, 122.122, -1, NULL), "
                             "('U', 3, '2026-12-02 18:30:00', NULL, 0.01, 0, '')"));
}

QByteArray impronta(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

TEST(TrasferisciSuServer, EveryRowArrivesAsTheFileHoldsItAndTheProgramGoesOnThere)
{
    SERVE_IL_SERVER();
    const QString file = fileNegozio(true);
    {
        DbConnection c;
        ASSERT_TRUE(c.open(file));
        riempi(c);
    }
    const QByteArray prima = impronta(file);

    const DbServerParams p = ServerDb::nuovo();
    DbConnection server;
    ASSERT_TRUE(server.openServer(p)) << server.lastErrorText().toStdString();
    QStringList passi;
    const EsitoTrasferimento esito =
        TrasferisciSuServer(file, server, [&](const QString &p) { passi << p; });
    ASSERT_TRUE(esito.riuscito) << esito.errore.toStdString();
    EXPECT_EQ(impronta(file), prima);

    DbConnection letto;
    ASSERT_TRUE(letto.open(file, DbConnection::Mode::ReadOnly));
    ASSERT_EQ(server.tables(), letto.tables());
    ASSERT_EQ(esito.tabelle.size(), size_t(letto.tables().size()));
    for (const RigheTabella &t : esito.tabelle) {
        SCOPED_TRACE(t.tabella.toStdString());
        // The file's count is set against three others: what the result reports for the file, what
        // it reports for the server, and what the server holds when asked.
        const qint64 nelFile = valore(letto, QStringLiteral("SELECT count(*) FROM ") + t.tabella);
        EXPECT_EQ(t.file, nelFile);
        EXPECT_EQ(t.server, nelFile);
        EXPECT_EQ(valore(server, QStringLiteral("SELECT count(*) FROM ") + t.tabella), nelFile);
        const QString quante = nelFile == 1 ? QStringLiteral("1 riga") : QStringLiteral("%1 righe").arg(nelFile);
        EXPECT_TRUE(passi.contains(QStringLiteral("  %1: %2 nel file, %2 sul server").arg(t.tabella, quante)))
            << passi.join(QLatin1Char('\n')).toStdString();
        // Every value, the administrator's salted password included.
        const QStringList colonne = letto.columns(t.tabella);
        EXPECT_EQ(righe(server, t.tabella, colonne).join(QLatin1Char('\n')).toStdString(),
                  righe(letto, t.tabella, colonne).join(QLatin1Char('\n')).toStdString());
    }
    EXPECT_EQ(valore(server, QStringLiteral("SELECT count(*) FROM CLIENTI WHERE CLI_MAIL IS NULL")), 1);
    EXPECT_EQ(valore(server, QStringLiteral("SELECT count(*) FROM CLIENTI WHERE CLI_MAIL = ''")), 1);

    // The program's start finds the database current, and its saves go on
    // from the file's numbers: a customer through the recordset the windows
    // write with, a document through a plain insert.
    AppContext ctx;
    ASSERT_TRUE(ctx.Conn.openServer(p));
    server.close();
    ASSERT_TRUE(AggiornaDB(ctx));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join(QLatin1Char('\n')).toStdString();
    Recordset cli;
    ASSERT_TRUE(cli.open(ctx.Conn, QStringLiteral("SELECT * FROM CLIENTI WHERE CLI_ID = 0"), {}, Recordset::Cursor::Keyset));
    ASSERT_TRUE(cli.AddNew());
    cli.Set(QStringLiteral("CLI_RAGSOC"), QStringLiteral("Nuovo cliente"));
    ASSERT_TRUE(cli.Update()) << ctx.Conn.lastErrorText().toStdString();
    // The counter stood at 30 in the file although the highest customer left is 20; 31 shows that
    // the counter itself was carried over, not worked out from the rows.
    EXPECT_EQ(cli.Long(QStringLiteral("CLI_ID")), 31);
    cli.close();
    ASSERT_TRUE(ctx.Conn.execute(QStringLiteral("INSERT INTO TESDOC (TD_TIPO, TD_NUMERO) VALUES ('F', 13)")))
        << ctx.Conn.lastErrorText().toStdString();
    EXPECT_EQ(ctx.Conn.lastInsertId(), 8);
    ASSERT_TRUE(ctx.Conn.execute(QStringLiteral("INSERT INTO RIGDOC (RD_TD_ID, RD_NUMRIG) VALUES (8, 1)")));
    EXPECT_EQ(ctx.Conn.lastInsertId(), 4);
    // A row written with its own number still takes the counter past it.
    ASSERT_TRUE(ctx.Conn.execute(QStringLiteral("INSERT INTO RIGDOC (RD_ID, RD_TD_ID) VALUES (50, 8)")));
    // In PostgreSQL a number given explicitly does not advance a sequence by itself, so getting 51
    // after the row numbered 50 depends on something more in the moved schema or in the
    // connection.
    ASSERT_TRUE(ctx.Conn.execute(QStringLiteral("INSERT INTO RIGDOC (RD_TD_ID) VALUES (8)")));
    EXPECT_EQ(ctx.Conn.lastInsertId(), 51);
}

TEST(TrasferisciSuServer, ATargetWithATableIsRefusedAndLeftAsItWas)
{
    SERVE_IL_SERVER();
    const QString file = fileNegozio(true);
    DbConnection server;
    ASSERT_TRUE(server.openServer(ServerDb::nuovo()));
    esegui(server, QStringLiteral("CREATE TABLE APPUNTI (TESTO text)"));
    esegui(server, QStringLiteral("INSERT INTO APPUNTI (TESTO) VALUES ('da tenere')"));

    const EsitoTrasferimento esito = TrasferisciSuServer(file, server);
    EXPECT_FALSE(esito.riuscito);
    EXPECT_TRUE(esito.errore.contains(QStringLiteral("non è vuoto (tabelle: APPUNTI)"))) << esito.errore.toStdString();
    EXPECT_EQ(server.tables(), QStringList{QStringLiteral("APPUNTI")});
    EXPECT_EQ(valore(server, QStringLiteral("SELECT count(*) FROM APPUNTI")), 1);
    // An extension does not show in the list of tables, so its absence is asked of the catalogue.
    EXPECT_EQ(valore(server, QStringLiteral("SELECT count(*) FROM pg_extension WHERE extname = 'citext'")), 0);
}

TEST(TrasferisciSuServer, AValueTheServerCannotHoldLeavesItEmptyAndSaysWhere)
{
    SERVE_IL_SERVER();
    // Values only the file takes, in a table copied after others went in.
    struct Caso { const char *colonna; QVariant valore; const char *detto; };
    // SQLite keeps the text dodici in a numeric column when it cannot convert it; PostgreSQL text
    // cannot hold a zero character, and the bytes FF and FE do not occur in UTF-8. riempi adds one
    // document and the test another, so the first message speaks of rows 1-2, while the other two
    // name the column.
    const Caso casi[] = {
        {"TD_NUMERO", QStringLiteral("dodici"), "Il server rifiuta le righe 1-2 della tabella TESDOC"},
        {"TD_NOTE", QStringLiteral("prima") + QChar(0) + QStringLiteral("dopo"), "colonna TD_NOTE contiene un carattere nullo"},
        {"TD_RAGSOC", QByteArray("\xff\xfe"), "colonna TD_RAGSOC contiene dei byte che non sono testo UTF-8"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.colonna);
        const QString file = fileNegozio(true);
        {
            DbConnection f;
            ASSERT_TRUE(f.open(file));
            riempi(f);
            // The column name goes into the statement as text because a placeholder can stand only
            // for a value; the value itself is bound, which spares writing the zero character and
            // the bytes as SQL.
            esegui(f, QStringLiteral("INSERT INTO TESDOC (TD_TIPO, %1) VALUES ('F', ?)").arg(QLatin1String(c.colonna)), {c.valore});
        }
        DbConnection server;
        ASSERT_TRUE(server.openServer(ServerDb::nuovo()));
        const EsitoTrasferimento esito = TrasferisciSuServer(file, server);
        EXPECT_FALSE(esito.riuscito);
        EXPECT_TRUE(esito.errore.contains(QLatin1String(c.detto))) << esito.errore.toStdString();
        EXPECT_TRUE(esito.errore.endsWith(QStringLiteral("Sul server non è stato scritto nulla."))) << esito.errore.toStdString();
        // Tables copied before the failure are not reported either, as their rows went back with
        // the transaction.
        EXPECT_TRUE(esito.tabelle.empty());
        EXPECT_EQ(server.tables(), QStringList());
        EXPECT_FALSE(server.inTransaction());
    }
}

TEST(TrasferisciComando, MovesADataFolderOnceAndNotWhileAProgramHasItOrASecondTime)
{
    SERVE_IL_SERVER();
    // A shop file of an older release: the template as a new shop gets it,
    // with a customer.
    const QString file = fileNegozio(false);
    {
        DbConnection c;
        ASSERT_TRUE(c.open(file));
        esegui(c, QStringLiteral("INSERT INTO CLIENTI (CLI_RAGSOC) VALUES ('Bar Sport')"));
    }
    const QByteArray prima = impronta(file);
    const DbServerParams p = ServerDb::nuovo();
    const QString ini = QDir(TestEnv::dataFolder()).filePath(QStringLiteral("Quindaro.ini"));
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[DATABASE]\r\nTIPO=1\r\nSERVER=%1\r\nPORTA=%2\r\nNOME=%3\r\nUTENTE=%4\r\n")
                    .arg(p.host).arg(p.port).arg(p.database, p.user).toUtf8());
    }
    QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner);

    // Runs the built command and hands back its two outputs as text. A crash gives -1, which
    // cannot be taken for the codes 0 and 1 the test expects.
    const auto avvia = [&](QString &uscita, QString &errori) {
        QProcess comando;
        comando.start(QStringLiteral(QUINDARO_TRASFERISCI), {TestEnv::dataFolder()});
        EXPECT_TRUE(comando.waitForFinished(120000));
        uscita = QString::fromUtf8(comando.readAllStandardOutput());
        errori = QString::fromUtf8(comando.readAllStandardError());
        return comando.exitStatus() == QProcess::NormalExit ? comando.exitCode() : -1;
    };
    QString uscita, errori;
    {
        // A program still has the file open: nothing is moved.
        LockFile programma(QDir(TestEnv::dataFolder()).filePath(QStringLiteral("quindaro.ldb")));
        // The lock belongs to the object in this block and ends with it, so the next run finds the
        // folder free.
        ASSERT_TRUE(programma.lockShared(false));
        EXPECT_EQ(avvia(uscita, errori), 1);
        EXPECT_TRUE(errori.contains(QStringLiteral("è aperto da un programma Quindaro"))) << errori.toStdString();
        DbConnection vuoto;
        ASSERT_TRUE(vuoto.openServer(p));
        EXPECT_EQ(vuoto.tables(), QStringList());
    }
    ASSERT_EQ(avvia(uscita, errori), 0) << uscita.toStdString() << errori.toStdString();
    EXPECT_TRUE(uscita.contains(QStringLiteral("  CLIENTI: 1 riga nel file, 1 riga sul server"))) << uscita.toStdString();
    EXPECT_TRUE(uscita.contains(QStringLiteral("Trasferimento riuscito"))) << uscita.toStdString();
    // The file still has its older schema while the version read below from the server is the
    // program's, so the upgrade was made somewhere other than in this file.
    EXPECT_EQ(impronta(file), prima);

    DbConnection server;
    ASSERT_TRUE(server.openServer(p));
    // The lower-case search finds Bar Sport: comparisons of this column on the server ignore case.
    EXPECT_EQ(valore(server, QStringLiteral("SELECT count(*) FROM CLIENTI WHERE CLI_RAGSOC = 'bar sport'")), 1);
    // The three parts make one number that sorts like the version: 2.3.4 gives 20304. This holds
    // while minor and revision stay below 100.
    EXPECT_EQ(valore(server, QStringLiteral("SELECT max(VE_MAJOR * 10000 + VE_MINOR * 100 + VE_REVISION) FROM VERSIONE")),
              VersioneProgramma::kMajor * 10000 + VersioneProgramma::kMinor * 100 + VersioneProgramma::kRevision);
    const qint64 tabelle = server.tables().size();

    // The server has the shop now: a second run changes nothing there.
    esegui(server, QStringLiteral("INSERT INTO CLIENTI (CLI_RAGSOC) VALUES ('Dopo')"));
    EXPECT_EQ(avvia(uscita, errori), 1);
    EXPECT_TRUE(errori.contains(QStringLiteral("Trasferimento non riuscito: Il database sul server non è vuoto")))
        << errori.toStdString();
    EXPECT_EQ(server.tables().size(), tabelle);
    // The customer added before the second run exists on the server alone. Another copy over the
    // first would lose it or double the other one, so a count of 2 rules both out.
    EXPECT_EQ(valore(server, QStringLiteral("SELECT count(*) FROM CLIENTI")), 2);
}
