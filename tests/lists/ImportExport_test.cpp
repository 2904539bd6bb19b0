// The register exchange: the workbooks written from the shop's registers and
// sales, read back by independent readers; the import matching rows by key,
// adding the missing ones with their key, and refusing workbook headers the
// table does not have; the settings kept between two openings; the outcome
// messages told as things really went.
#include "LetturaXls.h"
#include "Motori.h"
#include "data/AppContext.h"
#include "data/modAdoCommon.h"
#include "data/modUpgrade.h"
#include "lists/ScrittoreXls.h"
#include "lists/ScambioRegistri.h"
#include "lists/frmImportExport.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"
#include "shell/ModIni.h"
#include "support/ServerDb.h"
#include "support/ShopDb.h"
#include "support/TestEnv.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>


namespace {

class ImportExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestEnv::writeLanguageFile({
            {QStringLiteral("ARTICOLI"), QStringLiteral("Articoli")},
            {QStringLiteral("CLIENTI"), QStringLiteral("Clienti")},
            {QStringLiteral("FORNITORI"), QStringLiteral("Fornitori")},
            {QStringLiteral("VENDITE"), QStringLiteral("Vendite")},
            {QStringLiteral("ESPORTAZIONECONCLUSA"), QStringLiteral("Esportazione conclusa")},
            {QStringLiteral("NESSUNDATOESPORTATO"), QStringLiteral("Nessun dato esportato")},
            {QStringLiteral("ESPORTAZIONENONRIUSCITAPERTABELLA"), QStringLiteral("Esportazione non riuscita per la tabella")},
            {QStringLiteral("IMPORTAZIONECONCLUSA"), QStringLiteral("Importazione conclusa")},
            {QStringLiteral("NESSUNDATOIMPORTATO"), QStringLiteral("Nessun dato importato")},
            {QStringLiteral("IMPORTAZIONENONRIUSCITA"), QStringLiteral("Importazione non riuscita:")},
            {QStringLiteral("FILENONTROVATO"), QStringLiteral("File non trovato")},
            {QStringLiteral("CAMPOCHIAVEINESISTENTE"), QStringLiteral("Campo chiave inesistente")},
            {QStringLiteral("CARTELLAINESISTENTE"), QStringLiteral("Cartella inesistente")},
            {QStringLiteral("AVVIAIMPORT"), QStringLiteral("Avvia importazione")},
        });
        ctx.PercorsoDati = QDir(TestEnv::dataFolder()).absolutePath() + QLatin1Char('/');
        SetPercorsoIniDati(ctx.PercorsoDati + QStringLiteral("quindaro.ini"));
        ASSERT_TRUE(ShopDb::apri(ctx.Conn, db.path()));
        ASSERT_TRUE(AggiornaDB(ctx, &db.conn()));
        RegistraLettoreXlsDiProva();
        MsgBoxRecorder::instance().clear();
        cartella = ctx.PercorsoDati + QStringLiteral("scambio/");
        QDir().mkpath(cartella);
    }
    void TearDown() override { SetPercorsoIniDati(QString()); }

    void articolo(const QString &codice, const QString &descr, double costo)
    {
        db.exec(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE, AR_DESCRIZIONE, AR_COSTO, AR_P1, AR_IVA) VALUES (?, ?, ?, ?, '22')"),
                {codice, descr, costo, costo * 2});
    }
    void cliente(qint64 id, const QString &nome, bool cli, bool forn)
    {
        db.exec(QStringLiteral("INSERT INTO CLIENTI (CLI_ID, CLI_RAGSOC, CLI_ISCLI, CLI_ISFOR) VALUES (?, ?, ?, ?)"),
                {id, nome, cli ? -1 : 0, forn ? -1 : 0});
    }
    // A workbook with a DATI table of text columns.
    QString cartellaDi(const QString &nome, const QStringList &intestazioni, const QVector<QVector<QVariant>> &righe,
                       const QVector<TipoColonna> &tipi = {})
    {
        ScrittoreXls w;
        EXPECT_TRUE(w.AggiungiFoglio(QStringLiteral("DATI"), intestazioni, tipi));
        for (const auto &r : righe)
            w.AggiungiRiga(r);
        QString err;
        EXPECT_TRUE(w.Salva(cartella + nome, err)) << err.toStdString();
        return cartella + nome;
    }
    void spunta(frmImportExport &f, const char *nome)
    {
        auto *ck = f.findChild<QCheckBox *>(QString::fromUtf8(nome));
        ASSERT_NE(ck, nullptr) << nome;
        ck->setFocus();
        QTest::keyClick(ck, Qt::Key_Space);
    }
    void cartellaNelBox(frmImportExport &f, const char *nome, const QString &testo)
    {
        auto *tx = f.findChild<QLineEdit *>(QString::fromUtf8(nome));
        tx->setFocus();
        tx->selectAll();
        QTest::keyClick(tx, Qt::Key_Delete);
        QTest::keyClicks(tx, testo);
    }
    QStringList testi() const { return MsgBoxRecorder::instance().texts(); }

    ShopDb db;
    AppContext ctx;
    QString cartella;
};

} // namespace

// Articles, customers and suppliers written out and read back: the keyed
// rows come back as they were, a deleted row is added again under its own
// key, a code with a quote is found.
TEST_F(ImportExportTest, RegistersRoundTripThroughTheirWorkbooks)
{
    articolo(QStringLiteral("AB'12"), QStringLiteral("Caffè"), 1.2345);
    articolo(QStringLiteral("A2"), QStringLiteral("Tè"), 10);
    cliente(5, QStringLiteral("Rossi"), true, false);
    cliente(9, QStringLiteral("Bianchi"), true, true);
    cliente(12, QStringLiteral("Verdi"), false, true);

    {
        frmImportExport f(ctx);
        spunta(f, "ckExportArticoli");
        spunta(f, "ckExportClienti");
        spunta(f, "ckExportFornitori");
        cartellaNelBox(f, "txExportFolder", cartella);
        f.cmdExport_Click();
        EXPECT_EQ(testi(), QStringList({"Esportazione conclusa"}));
        f.reject();
    }

    // The article workbook as xlrd reads it: the table's own columns, money
    // as amounts, in code order.
    QVector<FoglioLetto> fogli;
    QString err;
    ASSERT_TRUE(LeggiConXlrd(cartella + QStringLiteral("articoli.xls"), fogli, err)) << err.toStdString();
    ASSERT_EQ(fogli.size(), 1);
    EXPECT_EQ(fogli[0].nome, "DATI");
    ASSERT_EQ(fogli[0].righe.size(), 3);
    QStringList intestazioni;
    for (const CellaLetta &c : fogli[0].righe[0])
        intestazioni.append(c.testo);
    EXPECT_EQ(intestazioni, db.conn().columns(QStringLiteral("ARTICOLI")));
    const int iCosto = int(intestazioni.indexOf(QStringLiteral("AR_COSTO")));
    const int iCodice = int(intestazioni.indexOf(QStringLiteral("AR_CODICE")));
    EXPECT_EQ(fogli[0].cella(1, iCodice).testo, "A2");
    EXPECT_EQ(fogli[0].cella(2, iCodice).testo, "AB'12");
    EXPECT_EQ(fogli[0].cella(2, iCosto).formato, "#,##0.00");
    EXPECT_DOUBLE_EQ(fogli[0].cella(2, iCosto).numero, 1.2345);
    ASSERT_TRUE(LeggiConFreexl(cartella + QStringLiteral("fornitori.xls"), fogli, err)) << err.toStdString();
    ASSERT_EQ(fogli[0].righe.size(), 3);   // Bianchi and Verdi

    // Changes in the shop after the export, then the import puts the
    // registers back.
    db.exec(QStringLiteral("DELETE FROM ARTICOLI WHERE AR_CODICE = 'AB''12'"));
    db.exec(QStringLiteral("UPDATE ARTICOLI SET AR_DESCRIZIONE = 'cambiata', AR_COSTO = 99 WHERE AR_CODICE = 'A2'"));
    db.exec(QStringLiteral("DELETE FROM CLIENTI WHERE CLI_ID = 12"));
    db.exec(QStringLiteral("UPDATE CLIENTI SET CLI_ISCLI = 0, CLI_RAGSOC = 'x' WHERE CLI_ID = 5"));
    MsgBoxRecorder::instance().clear();
    {
        frmImportExport f(ctx);
        // The ticks of the export were kept; the import's are set now.
        EXPECT_TRUE(f.findChild<QCheckBox *>(QStringLiteral("ckExportClienti"))->isChecked());
        spunta(f, "ckImportArticoli");
        spunta(f, "ckImportClienti");
        spunta(f, "ckImportFornitori");
        cartellaNelBox(f, "txImportFolder", cartella.chopped(1));   // no trailing separator
        f.cmdImport_Click();
        EXPECT_EQ(testi(), QStringList({"Importazione conclusa"}));
    }
    EXPECT_EQ(db.count(QStringLiteral("ARTICOLI")), 2);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT AR_DESCRIZIONE FROM ARTICOLI WHERE AR_CODICE = 'AB''12'")).toString(), "Caffè");
    EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("SELECT AR_COSTO FROM ARTICOLI WHERE AR_CODICE = 'AB''12'")).toDouble(), 1.2345);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT AR_DESCRIZIONE FROM ARTICOLI WHERE AR_CODICE = 'A2'")).toString(), "Tè");
    EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("SELECT AR_COSTO FROM ARTICOLI WHERE AR_CODICE = 'A2'")).toDouble(), 10);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT AR_IVA FROM ARTICOLI WHERE AR_CODICE = 'A2'")).toString(), "22");
    // The supplier deleted comes back under its own number, flags and all.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT CLI_RAGSOC || '/' || CLI_ISCLI || '/' || CLI_ISFOR FROM CLIENTI WHERE CLI_ID = 12")).toString(),
              "Verdi/0/-1");
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT CLI_RAGSOC || '/' || CLI_ISCLI FROM CLIENTI WHERE CLI_ID = 5")).toString(), "Rossi/-1");
    EXPECT_EQ(db.count(QStringLiteral("CLIENTI")), 3);
}

// A register longer than a sheet goes out on continuation sheets and comes
// back whole.
TEST_F(ImportExportTest, LongRegisterUsesContinuationSheets)
{
    const int n = ScrittoreXls::kRighePerFoglio + 10;
    if (ShopDb::suServer(db.path()))
        db.exec(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE, AR_DESCRIZIONE, AR_COSTO) "
                               "SELECT 'A' || lpad(i::text, 6, '0'), 'articolo ' || i, i / 100.0 FROM generate_series(1, %1) AS i")
                    .arg(n));
    else
        db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                               "INSERT INTO ARTICOLI (AR_CODICE, AR_DESCRIZIONE, AR_COSTO) "
                               "SELECT printf('A%06d', i), 'articolo ' || i, i / 100.0 FROM n").arg(n));
    {
        frmImportExport f(ctx);
        spunta(f, "ckExportArticoli");
        cartellaNelBox(f, "txExportFolder", cartella);
        f.cmdExport_Click();
    }
    QVector<FoglioLetto> fogli;
    QString err;
    ASSERT_TRUE(LeggiConFreexl(cartella + QStringLiteral("articoli.xls"), fogli, err)) << err.toStdString();
    ASSERT_EQ(fogli.size(), 2);
    EXPECT_EQ(fogli[1].nome, "DATI_2");
    EXPECT_EQ(fogli[1].righe.size(), 12);

    db.exec(QStringLiteral("DELETE FROM ARTICOLI WHERE AR_CODICE IN ('A000001', 'A065540')"));
    db.exec(QStringLiteral("UPDATE ARTICOLI SET AR_COSTO = 0"));
    MsgBoxRecorder::instance().clear();
    {
        frmImportExport f(ctx);
        spunta(f, "ckImportArticoli");
        cartellaNelBox(f, "txImportFolder", cartella);
        f.cmdImport_Click();
    }
    EXPECT_EQ(testi(), QStringList({"Importazione conclusa"}));
    EXPECT_EQ(db.count(QStringLiteral("ARTICOLI")), n);
    EXPECT_EQ(db.count(QStringLiteral("ARTICOLI"), QStringLiteral("AR_COSTO = 0")), 0);
    EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("SELECT AR_COSTO FROM ARTICOLI WHERE AR_CODICE = 'A065540'")).toDouble(), 655.4);
}

// What the import refuses, each file on its own: the failure is told, the
// closing message is not shown, and the table is untouched.
TEST_F(ImportExportTest, ImportFailuresAreToldAndWriteNothing)
{
    articolo(QStringLiteral("A1"), QStringLiteral("originale"), 1);
    struct Caso
    {
        const char *nome;
        QStringList intestazioni;
        QVector<QVector<QVariant>> righe;
        QStringList attesi;   // the boxes shown, beginning of each text
    };
    const QString fallita = QStringLiteral("Importazione non riuscita: ") + cartella + QStringLiteral("articoli.xls");
    const Caso casi[] = {
        {"manca il file", {}, {}, {"File non trovato: " + cartella + "articoli.xls", fallita}},
        {"senza chiave", {"AR_DESCRIZIONE"}, {{"nuova"}}, {"Campo chiave inesistente: AR_CODICE", fallita}},
        // A header naming no column of the table is never made part of a statement.
        {"colonna estranea", {"AR_CODICE", "AR_DESCRIZIONE", "AR_DESCRIZIONE\" = 'x', \"AR_COSTO"},
         {{"A1", "cambiata", "1"}, {"A9", "nuova", "2"}},
         {"Errore", fallita}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        QFile::remove(cartella + QStringLiteral("articoli.xls"));
        if (!c.intestazioni.isEmpty())
            cartellaDi(QStringLiteral("articoli.xls"), c.intestazioni, c.righe);
        MsgBoxRecorder::instance().clear();
        frmImportExport f(ctx);
        spunta(f, "ckImportArticoli");
        cartellaNelBox(f, "txImportFolder", cartella);
        f.cmdImport_Click();
        const QStringList t = testi();
        ASSERT_EQ(t.size(), c.attesi.size()) << t.join(QStringLiteral(" | ")).toStdString();
        for (int i = 0; i < t.size(); ++i)
            EXPECT_TRUE(t[i].startsWith(c.attesi[i])) << t[i].toStdString();
        EXPECT_EQ(db.count(QStringLiteral("ARTICOLI")), 1);
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT AR_DESCRIZIONE FROM ARTICOLI")).toString(), "originale");
    }

    // Rows with an empty key are skipped; a workbook of such rows only
    // imports nothing, and the window says so.
    cartellaDi(QStringLiteral("articoli.xls"), {"AR_CODICE", "AR_DESCRIZIONE"}, {{QVariant(), "senza codice"}, {"", "vuoto"}});
    MsgBoxRecorder::instance().clear();
    {
        frmImportExport f(ctx);
        spunta(f, "ckImportArticoli");
        cartellaNelBox(f, "txImportFolder", cartella);
        f.cmdImport_Click();
    }
    EXPECT_EQ(testi(), QStringList({"Nessun dato importato"}));
    EXPECT_EQ(db.count(QStringLiteral("ARTICOLI")), 1);
}

// A cell that is no number for a number or money column (a word for the
// cost, a date for the price) stops the file at that row, naming the row and
// the column; the rows before it stay written, that row and the rest are not.
TEST_F(ImportExportTest, TextInANumberColumnIsRefusedWithItsRowAndColumn)
{
    articolo(QStringLiteral("A2"), QStringLiteral("originale"), 7);
    struct Caso
    {
        const char *nome;
        QVariant costo, prezzo;   // of the second data row, A2
        const char *colonna;
        const char *valore;
    };
    const Caso casi[] = {
        {"parola nel costo", "dodici", 3, "AR_COSTO", "dodici"},
        {"data nel prezzo", 5, "05/01/2024", "AR_P1", "05/01/2024"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        db.exec(QStringLiteral("DELETE FROM ARTICOLI WHERE AR_CODICE <> 'A2'"));
        cartellaDi(QStringLiteral("articoli.xls"), {"AR_CODICE", "AR_DESCRIZIONE", "AR_COSTO", "AR_P1"},
                   {{"A1", "prima", "1,5", 2}, {"A2", "cambiata", c.costo, c.prezzo}, {"A3", "dopo", 4, 8}},
                   {TipoColonna::Testo, TipoColonna::Testo, TipoColonna::Testo, TipoColonna::Testo});
        MsgBoxRecorder::instance().clear();
        frmImportExport f(ctx);
        spunta(f, "ckImportArticoli");
        cartellaNelBox(f, "txImportFolder", cartella);
        f.cmdImport_Click();
        const QStringList t = testi();
        ASSERT_EQ(t.size(), 2) << t.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(t[0].contains(QStringLiteral("riga 3, colonna %1: \"%2\" non è un numero")
                                      .arg(QLatin1String(c.colonna), QString::fromUtf8(c.valore))))
            << t[0].toStdString();
        EXPECT_TRUE(t[1].startsWith(QStringLiteral("Importazione non riuscita"))) << t[1].toStdString();
        EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("SELECT AR_COSTO FROM ARTICOLI WHERE AR_CODICE='A1'")).toDouble(), 1.5)
            << "a number written as text is that number";
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT AR_DESCRIZIONE FROM ARTICOLI WHERE AR_CODICE='A2'")).toString(),
                  "originale");
        EXPECT_EQ(TipoMemorizzato(db, QStringLiteral("AR_COSTO"), QStringLiteral("FROM ARTICOLI WHERE AR_CODICE='A2'"))
                      + TipoMemorizzato(db, QStringLiteral("AR_P1"), QStringLiteral("FROM ARTICOLI WHERE AR_CODICE='A2'")),
                  "realreal");
        EXPECT_EQ(db.count(QStringLiteral("ARTICOLI"), QStringLiteral("AR_CODICE='A3'")), 0);
    }
}

// A row the database refuses ends the import there: the rows before it stay
// written, the refused one and those after it are not, and the connection
// is left with no transaction open.
TEST_F(ImportExportTest, ARowTheDatabaseRefusesKeepsTheRowsBeforeIt)
{
    articolo(QStringLiteral("A1"), QStringLiteral("originale"), 1);
    RifiutaInserimento(db, QStringLiteral("ARTICOLI"), QStringLiteral("AR_CODICE"), QStringLiteral("A6"));
    const QString file = cartellaDi(QStringLiteral("articoli.xls"), {"AR_CODICE", "AR_DESCRIZIONE"},
                                    {{"A1", "cambiata"}, {"A5", "nuova"}, {"A6", "rifiutata"}, {"A7", "dopo"}});
    DbConnection conn;
    ASSERT_TRUE(ShopDb::apri(conn, db.path()));
    int righe = 0;
    EXPECT_FALSE(ImportExcelFile(ctx, conn, QStringLiteral("ARTICOLI"), QStringLiteral("AR_CODICE"), file, righe));
    EXPECT_EQ(righe, 2);
    EXPECT_FALSE(conn.inTransaction());
    const QStringList t = testi();
    ASSERT_EQ(t.size(), 1);
    EXPECT_TRUE(t[0].contains(QStringLiteral("riga rifiutata"))) << t[0].toStdString();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT AR_DESCRIZIONE FROM ARTICOLI WHERE AR_CODICE='A1'")).toString(), "cambiata");
    EXPECT_EQ(db.count(QStringLiteral("ARTICOLI"), QStringLiteral("AR_CODICE='A5'")), 1);
    EXPECT_EQ(db.count(QStringLiteral("ARTICOLI"), QStringLiteral("AR_CODICE IN ('A6', 'A7')")), 0);
    TogliRifiuto(db, QStringLiteral("ARTICOLI"));
}

// A batch the database will not store (a reader elsewhere keeps the file,
// and the user gives up the wait) is a failed import, not a done one: its
// rows are rolled back and none of it is reported as written.
TEST_F(ImportExportTest, ABatchThatCannotBeStoredFailsTheImport)
{
    SOLO_SUL_FILE("a reader holding back the commit is the file's own locking");
    articolo(QStringLiteral("A1"), QStringLiteral("originale"), 1);
    articolo(QStringLiteral("A2"), QStringLiteral("originale"), 2);
    const QString file = cartellaDi(QStringLiteral("articoli.xls"), {"AR_CODICE", "AR_DESCRIZIONE"},
                                    {{"A1", "cambiata"}, {"A3", "nuova"}});
    ManualClock clock;
    setAppClock(&clock);
    DbConnection conn;
    ASSERT_TRUE(ShopDb::apri(conn, db.path()));
    {
        Recordset lettura;
        ASSERT_TRUE(lettura.open(db.conn(), QStringLiteral("SELECT AR_CODICE FROM ARTICOLI")));
        MsgBoxRecorder::instance().queue(MsgBoxAnswer::kCancel);
        int righe = 0;
        EXPECT_FALSE(ImportExcelFile(ctx, conn, QStringLiteral("ARTICOLI"), QStringLiteral("AR_CODICE"), file, righe));
    }
    setAppClock(nullptr);
    EXPECT_FALSE(conn.inTransaction());
    conn.close();
    EXPECT_EQ(testi(), QStringList({QString::fromUtf8(AdoTesti::kBloccato)}));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT AR_DESCRIZIONE FROM ARTICOLI WHERE AR_CODICE='A1'")).toString(),
              "originale");
    EXPECT_EQ(db.count(QStringLiteral("ARTICOLI")), 2);
}

// One sales workbook per calendar day, whatever the documents' times; a day
// already written is not written again; only sales document types count.
TEST_F(ImportExportTest, DailySalesWorkbooks)
{
    const struct { qint64 id; const char *tipo; int numero; const char *data; } teste[] = {
        {1, "S", 1, "2026-03-02 09:15:00"}, {2, "F", 7, "2026-03-02 18:40:00"},
        {3, "N", 2, "2026-03-05 10:00:00"}, {4, "P", 3, "2026-03-06 10:00:00"}};
    for (const auto &t : teste) {
        db.exec(QStringLiteral("INSERT INTO TESDOC (TD_ID, TD_TIPO, TD_NUMERO, TD_DATDOC, TD_RAGSOC, TD_RAGSOC2) VALUES (?, ?, ?, ?, 'Rossi', 'Srl')"),
                {t.id, QString::fromUtf8(t.tipo), t.numero, QString::fromUtf8(t.data)});
        db.exec(QStringLiteral("INSERT INTO RIGDOC (RD_TD_ID, RD_NUMRIG, RD_CODART, RD_DESART, RD_QUAART, RD_TOTALE) VALUES (?, 1, 'A1', 'Caffè', 2, 3.5)"),
                {t.id});
    }
    auto esporta = [&] {
        MsgBoxRecorder::instance().clear();
        frmImportExport f(ctx);
        spunta(f, "ckRiepilogoVendite");
        cartellaNelBox(f, "txExportFolder", cartella);
        f.cmdExport_Click();
    };
    esporta();
    EXPECT_EQ(testi(), QStringList({"Esportazione conclusa"}));
    EXPECT_EQ(QDir(cartella).entryList(QDir::Files),
              QStringList({"vendite20260302.xls", "vendite20260305.xls"}));
    QVector<FoglioLetto> fogli;
    QString err;
    ASSERT_TRUE(LeggiConXlrd(cartella + QStringLiteral("vendite20260302.xls"), fogli, err)) << err.toStdString();
    const FoglioLetto &f = fogli[0];
    EXPECT_EQ(f.nome, "DATI");
    ASSERT_EQ(f.righe.size(), 3);
    QStringList h;
    for (const CellaLetta &c : f.righe[0])
        h.append(c.testo);
    EXPECT_EQ(h, QStringList({"DATADOCUMENTO", "TIPODOCUMENTO", "NUMERODOCUMENTO", "CLIENTE", "ARTICOLO", "QUANTITA", "TOTALE"}));
    EXPECT_EQ(f.cella(1, 0).testo, "2026-03-02 09:15:00");
    EXPECT_EQ(f.cella(1, 1).testo, "S");   // in the order of the documents' times
    EXPECT_EQ(f.cella(2, 1).testo, "F");
    EXPECT_EQ(f.cella(2, 2).numero, 7);
    EXPECT_EQ(f.cella(1, 3).testo, "Rossi Srl");
    EXPECT_EQ(f.cella(1, 4).testo, "A1 - Caffè");
    EXPECT_EQ(f.cella(1, 5).numero, 2);
    EXPECT_EQ(f.cella(1, 6).formato, "#,##0.00");

    // A sale added later to a day already written leaves its workbook as it
    // was; a deleted workbook is written again.
    db.exec(QStringLiteral("INSERT INTO TESDOC (TD_ID, TD_TIPO, TD_NUMERO, TD_DATDOC) VALUES (9, 'S', 5, '2026-03-02 20:00:00')"));
    db.exec(QStringLiteral("INSERT INTO RIGDOC (RD_TD_ID, RD_NUMRIG, RD_CODART, RD_QUAART, RD_TOTALE) VALUES (9, 1, 'B', 1, 1)"));
    QFile::remove(cartella + QStringLiteral("vendite20260305.xls"));
    esporta();
    ASSERT_TRUE(LeggiConFreexl(cartella + QStringLiteral("vendite20260302.xls"), fogli, err));
    EXPECT_EQ(fogli[0].righe.size(), 3);
    EXPECT_TRUE(QFileInfo::exists(cartella + QStringLiteral("vendite20260305.xls")));
    EXPECT_EQ(testi(), QStringList({"Esportazione conclusa"}));
    // Nothing new to write: the window does not claim an export.
    esporta();
    EXPECT_EQ(testi(), QStringList({"Nessun dato esportato"}));
}

// The ticks and folders kept in the data folder's settings from one opening
// to the next; the sales summary never kept; a folder box naming nothing is
// emptied with a message when it loses the focus.
TEST_F(ImportExportTest, SettingsPersistAndFolderBoxesAreChecked)
{
    {
        frmImportExport f(ctx);
        EXPECT_EQ(f.findChild<QLineEdit *>(QStringLiteral("txImportFolder"))->text(), ctx.PercorsoDati + "IMPORT");
        EXPECT_TRUE(QFileInfo(ctx.PercorsoDati + "IMPORT").isDir());
        EXPECT_TRUE(QFileInfo(ctx.PercorsoDati + "EXPORT").isDir());
        spunta(f, "ckImportFornitori");
        spunta(f, "ckRiepilogoVendite");
        cartellaNelBox(f, "txExportFolder", QStringLiteral("  ") + cartella + QStringLiteral("  "));
        f.reject();
    }
    EXPECT_EQ(GetIniData(QStringLiteral("IMPORTFORNITORI"), QString(), QStringLiteral("IMPORTEXPORT")), "1");
    EXPECT_EQ(GetIniData(QStringLiteral("IMPORTARTICOLI"), QString(), QStringLiteral("IMPORTEXPORT")), "0");
    EXPECT_EQ(GetIniData(QStringLiteral("EXPORTFOLDER"), QString(), QStringLiteral("IMPORTEXPORT")), cartella);
    {
        frmImportExport f(ctx);
        f.show();
        f.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        EXPECT_TRUE(f.findChild<QCheckBox *>(QStringLiteral("ckImportFornitori"))->isChecked());
        EXPECT_FALSE(f.findChild<QCheckBox *>(QStringLiteral("ckImportArticoli"))->isChecked());
        EXPECT_FALSE(f.findChild<QCheckBox *>(QStringLiteral("ckRiepilogoVendite"))->isChecked());
        EXPECT_EQ(f.findChild<QLineEdit *>(QStringLiteral("txExportFolder"))->text(), cartella);
        // A click on a box's caption ticks the box.
        QTest::mouseClick(f.findChild<QWidget *>(QStringLiteral("Label_Bexa_8")), Qt::LeftButton);
        EXPECT_TRUE(f.findChild<QCheckBox *>(QStringLiteral("ckRiepilogoVendite"))->isChecked());

        MsgBoxRecorder::instance().clear();
        auto *tx = f.findChild<QLineEdit *>(QStringLiteral("txImportFolder"));
        cartellaNelBox(f, "txImportFolder", cartella + QStringLiteral("non esiste"));
        QTest::keyClick(tx, Qt::Key_Tab);
        EXPECT_EQ(testi(), QStringList({"Cartella inesistente"}));
        EXPECT_EQ(tx->text(), "");
    }
    EXPECT_EQ(frmImportExport::CartellaOperazione(QStringLiteral(" /a/b ")), "/a/b/");
    EXPECT_EQ(frmImportExport::CartellaOperazione(QStringLiteral("/a/b/")), "/a/b/");
    EXPECT_EQ(frmImportExport::CartellaOperazione(QString()), QDir::currentPath() + "/");
}

// Without the shop database the operation does not start: the connection's
// message, no closing message, and the program goes on.
TEST_F(ImportExportTest, MissingSecondConnectionStopsTheOperationOnly)
{
    AppContext altro;
    altro.PercorsoDati = cartella;   // no database here
    frmImportExport f(altro);
    spunta(f, "ckImportArticoli");
    f.cmdImport_Click();
    f.cmdExport_Click();
    const QStringList t = testi();
    ASSERT_EQ(t.size(), 2);
    for (const QString &s : t)
        EXPECT_FALSE(s.contains(QStringLiteral("conclusa"))) << s.toStdString();
}
