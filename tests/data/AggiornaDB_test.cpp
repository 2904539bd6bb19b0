// The schema upgrade, checked through SQL on the real file: a new shop's
// first start, a database with only the five template tables, an older
// database with data, a current one, the version rule, the VAT-number
// clean-up and a fatal step that stops the run and is resumed next time.
#include "data/modUpgrade.h"

#include "data/Schema.h"

#include "platform/Clock.h"
#include "platform/DbTypes.h"
#include "support/ServerDb.h"
#include "support/ShopDb.h"
#include "support/TestEnv.h"

#include <array>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// The moment the manual clock shows in each test. The date stamps the upgrade writes are compared
// as text, so "2026-01-15 10:00:00" in the expected VERSIONE and CASSA rows must change together
// with this constant.
const QDateTime kAdesso(QDate(2026, 1, 15), QTime(10, 0));

// Every row of a query as "a|b|c", Null shown as NULL.
QStringList righe(DbConnection &conn, const QString &sql, const QVariantList &params = {})
{
    QStringList out;
    Recordset rs;
    // A query that cannot be opened marks the test as failed but does not stop it. The caller gets
    // an empty list, which is why single results are read with value(0), giving an empty string,
    // instead of at(0).
    if (!rs.open(conn, sql, params)) {
        ADD_FAILURE() << sql.toStdString() << ": " << conn.lastErrorText().toStdString();
        return out;
    }
    for (; !rs.Eof(); rs.MoveNext()) {
        QStringList campi;
        for (int i = 0; i < rs.fieldCount(); ++i) {
            const QVariant v = rs.Value(i);
            // Null and empty text stay distinguishable: "20|AZZERAMENTO INVENTARIO|NULL||NULL" has
            // a Null, then an empty string, then a Null. A text that really is "NULL" would look
            // the same as a Null.
            campi << (v.isNull() ? QStringLiteral("NULL") : v.toString());
        }
        out << campi.join(QLatin1Char('|'));
    }
    return out;
}

// The whole content of the database, schema included.
QStringList istantanea(DbConnection &conn)
{
    // Fixed orders, by name here and by rowid for the rows, make two snapshots comparable line by
    // line: a difference then means a real change and not another reading order. The "== " lines
    // mark where each table's rows begin.
    QStringList out = righe(conn, QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY name"));
    for (const QString &t : conn.tables())
        out << QStringLiteral("== ") + t << righe(conn, QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(t));
    return out;
}

// Gives the declared type and the not-null flag joined by a bar, so "TEXT(5)|0" is a
// five-character text column that accepts Null. A column that does not exist gives an empty
// string, which matches no expected type.
QString tipoDichiarato(DbConnection &conn, const QString &tabella, const QString &colonna)
{
    const QStringList r = righe(conn, QStringLiteral("SELECT type || '|' || \"notnull\" FROM pragma_table_info(?) WHERE name=?"),
                                {tabella, colonna});
    return r.value(0);
}

// Together with kTabelleModello this makes the 23 tables of an upgraded database. The tests sort
// the joined list before comparing it, so the order here is free, but a table added to the upgrade
// must be added here too.
const QStringList kTabelleAggiornamento = {
    QStringLiteral("VERSIONE"), QStringLiteral("ARTICOLI"), QStringLiteral("CATMER1"), QStringLiteral("CATMER2"),
    QStringLiteral("DOCUMENTI"), QStringLiteral("CAUSALI"), QStringLiteral("CAUMAG"), QStringLiteral("MAGAZZINO"),
    QStringLiteral("TIPOMAG"), QStringLiteral("UTENTI"), QStringLiteral("PERMESSI"), QStringLiteral("INVENTARIO"),
    QStringLiteral("LOCKS"), QStringLiteral("CAUSALICASSA"), QStringLiteral("MEZZI"), QStringLiteral("CASSA"),
    QStringLiteral("MODALITAPAGAMENTOFE"), QStringLiteral("NATURA")};
// Only the tables that no upgrade step creates. The template itself holds eight: DOCUMENTI,
// CAUSALI and CAUMAG are in it as well, but they stand in the other list because the upgrade makes
// them when they are missing.
const QStringList kTabelleModello = {QStringLiteral("CLIENTI"), QStringLiteral("TESDOC"), QStringLiteral("RIGDOC"),
                                     QStringLiteral("IVA"), QStringLiteral("CONFIGURAZIONE")};

// Each test gets its own database, context and clock. The clock and the initial ADMIN password are
// set through global functions, so the destructor puts both back; otherwise one test's settings
// would reach the next.
class AggiornaDBTest : public ::testing::Test
{
protected:
    AggiornaDBTest() : clock(kAdesso) { setAppClock(&clock); }
    ~AggiornaDBTest() override
    {
        // The destructor body runs before the members are destroyed, so the global pointer is
        // cleared while the clock still exists and never points to a dead object.
        setAppClock(nullptr);
        SetPasswordInizialeAdmin(nullptr);
    }

    // The connection is passed explicitly, while ctx carries the session state such as the current
    // user. True means that the start-up may go on, not that something was upgraded, so the tests
    // look at the data to learn what ran.
    bool aggiorna() { return AggiornaDB(ctx, &db.conn()); }
    QStringList q(const QString &sql, const QVariantList &params = {}) { return righe(db.conn(), sql, params); }

    ManualClock clock;
    ShopDb db;
    AppContext ctx;
};

// A new shop: the template and its first start.
TEST_F(AggiornaDBTest, FirstStartOnTheTemplateBuildsTheWholeSchema)
{
    SOLO_SUL_FILE("reads the file's own schema text (sqlite_master, pragma_table_info) or builds older files; the server's schema is checked by AggiornaServer");
    // Must be set before the run, because the ADMIN row is written during it. The returned text is
    // expected in UT_PASSWORD exactly as given. The test that starts from five tables sets no
    // function and finds Null there.
    SetPasswordInizialeAdmin([] { return QStringLiteral("stored-form"); });
    // An ASSERT, since after a stopped run all the checks below would fail for the same reason and
    // hide it.
    ASSERT_TRUE(aggiorna());
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join(QLatin1Char('\n')).toStdString();

    QStringList attese = kTabelleAggiornamento + kTabelleModello;
    attese.sort();
    // The comparison is exact in both directions: a missing table fails, and so does an extra one,
    // such as a working copy left behind by a table rebuild.
    EXPECT_EQ(db.conn().tables(), attese);
    // One single row: a new shop records just the version reached, not the steps passed on the
    // way. The numbers 3, 1 and 9 are repeated in several tests below, which have to follow when
    // the program's version rises.
    EXPECT_EQ(q(QStringLiteral("SELECT VE_MAJOR, VE_MINOR, VE_REVISION, VE_U_MOD FROM VERSIONE")),
              QStringList{QStringLiteral("3|1|9|2026-01-15 10:00:00")});

    // Document types with the cash effect and electronic-invoice kind the later steps give them.
    EXPECT_EQ(q(QStringLiteral("SELECT DOC_CODICE, DOC_DESCRIZIONE, DOC_CAUSALEDEFAULT, DOC_PAGAMENTO, DOC_INCASSO, "
                               "DOC_TIPODOCFE FROM DOCUMENTI ORDER BY DOC_CODICE")),
              (QStringList{QStringLiteral("D|DOCUMENTO DI TRASPORTO|VENDITA|-1|NULL|NULL"),
                           QStringLiteral("F|FATTURA IMMEDIATA|VENDITA|-1|1|TD01"),
                           QStringLiteral("N|NOTA DI CREDITO|VENDITA|-1|-1|TD04"),
                           QStringLiteral("P|PREVENTIVO||0|NULL|NULL"),
                           QStringLiteral("R|PROFORMA||0|NULL|NULL"),
                           QStringLiteral("S|SCONTRINO|VENDITA|-1|1|NULL"),
                           QStringLiteral("V|FATTURA DIFFERITA|VENDITA|-1|1|TD24")}));

    // Causals keep their numbers; only ARRIVO MERCE updates the average cost;
    // every causal, the inventory ones included, has its stock rule.
    EXPECT_EQ(q(QStringLiteral("SELECT CAU_ID, CAU_DESCRIZIONE, CAU_MOD_COS_MED, CAM_TM_CODICE, CAM_SEGNO FROM CAUSALI "
                               "LEFT JOIN CAUMAG ON CAM_CAU_ID=CAU_ID ORDER BY CAU_ID")),
              (QStringList{QStringLiteral("1|VENDITA|0|1|-1"), QStringLiteral("2|RESO DA CLIENTE|0|1|1"),
                           QStringLiteral("3|RESO A FORNITORE|0|1|-1"), QStringLiteral("10|RETTIFICA AUMENTO|0|1|1"),
                           QStringLiteral("11|RETTIFICA DIMINUZIONE|0|1|-1"), QStringLiteral("12|ARRIVO MERCE|-1|1|1"),
                           QStringLiteral("16|CONTO LAVORAZIONE|0|1|-1"),
                           QStringLiteral("17|RESO CONTO LAVORAZIONE|0|1|1"),
                           QStringLiteral("20|AZZERAMENTO INVENTARIO|0|1|-1"), QStringLiteral("21|INVENTARIO|0|1|1")}));

    // On an empty table the means take the codes 1 to 9 in this order. The codes are not fixed to
    // the names: in the older database further down 9 is already in use, and Contrassegno gets 10.
    EXPECT_EQ(q(QStringLiteral("SELECT ME_CODE, ME_DESCRIZIONE, ME_GIORNISCADENZA, ME_MP FROM MEZZI ORDER BY ME_CODE")),
              (QStringList{QStringLiteral("1|Contanti|0|MP01"), QStringLiteral("2|Bancomat|0|MP08"),
                           QStringLiteral("3|Carta di credito|0|MP08"), QStringLiteral("4|Assegno|0|MP02"),
                           QStringLiteral("5|Bonifico|7|MP05"), QStringLiteral("6|Ricevuta bancaria|30|MP12"),
                           QStringLiteral("7|Finanziamento|15|MP05"), QStringLiteral("8|PayPal|0|MP08"),
                           QStringLiteral("9|Contrassegno|7|MP02")}));
    // In SQL a Null operand makes the whole concatenation Null, so CC_CLI_FOR needs the COALESCE.
    // "1EVenditaC" reads as code 1, type E, description Vendita and C; "3UVersamento-" is a causal
    // with no value in the last column.
    EXPECT_EQ(q(QStringLiteral("SELECT CC_CODE || CC_TIPO || CC_DESCRIZIONE || COALESCE(CC_CLI_FOR, '-') FROM CAUSALICASSA "
                               "ORDER BY CC_CODE")),
              (QStringList{QStringLiteral("1EVenditaC"), QStringLiteral("2UAcquistoF"), QStringLiteral("3UVersamento-"),
                           QStringLiteral("4ESaldo-"), QStringLiteral("5UPrelievo-")}));
    EXPECT_EQ(q(QStringLiteral("SELECT * FROM TIPOMAG")), QStringList{QStringLiteral("1|DESCRIZIONEQUAESI|DESCBREVEQUAESI")});
    // Yes/no columns hold -1 for true, here and in the other tables, so a check against 1 would
    // not find the administrator.
    EXPECT_EQ(q(QStringLiteral("SELECT UT_UTENTE, UT_PASSWORD, UT_ADMIN FROM UTENTI")),
              QStringList{QStringLiteral("ADMIN|stored-form|-1")});

    // The number of rows guards the list as a whole. The one description read below has an
    // accented letter, so it also shows that text outside ASCII reaches the database undamaged.
    EXPECT_EQ(db.count(QStringLiteral("MODALITAPAGAMENTOFE")), 22);
    EXPECT_EQ(q(QStringLiteral("SELECT MP_DESCRIZIONE FROM MODALITAPAGAMENTOFE WHERE MP_CODICE='MP15'")),
              QStringList{QStringLiteral("giroconto su conti di contabilità speciale")});
    EXPECT_EQ(db.count(QStringLiteral("NATURA")), 24);
    // SQLite's length() counts characters, not bytes, so 242 catches a description that was cut
    // short without repeating the whole text here.
    EXPECT_EQ(q(QStringLiteral("SELECT length(NA_DESCRIZIONE) FROM NATURA WHERE NA_CODICE='N7'")), QStringList{QStringLiteral("242")});
    // The text contains an apostrophe, which has to arrive as a single one. A seed pasted into SQL
    // with wrong quoting would fail or store it doubled.
    EXPECT_EQ(q(QStringLiteral("SELECT NA_DESCRIZIONE FROM NATURA WHERE NA_CODICE='N3.5'")),
              QStringList{QStringLiteral("non imponibili - a seguito di dichiarazioni d'intento")});
    // A code such as N3.2 has four characters and would not fit the TEXT(2) of older databases.
    // SQLite does not enforce the declared length, so the declaration itself has to be compared.
    EXPECT_EQ(tipoDichiarato(db.conn(), QStringLiteral("NATURA"), QStringLiteral("NA_CODICE")), QStringLiteral("TEXT(5)|0"));
    EXPECT_EQ(tipoDichiarato(db.conn(), QStringLiteral("IVA"), QStringLiteral("IV_NATURA")), QStringLiteral("TEXT(5)|0"));

    // VAT codes: the non-taxable rows 6 and 7 get N3.2 and N3.1, the gift
    // codes are added with N2.2; no seeded row keeps a bare N2, N3 or N6.
    EXPECT_EQ(q(QStringLiteral("SELECT IV_ID, IV_CODICE, IV_REPARTO, COALESCE(IV_NATURA, '-') FROM IVA ORDER BY IV_ID")),
              (QStringList{QStringLiteral("1|22|1|-"), QStringLiteral("2|10|1|-"), QStringLiteral("3|05|1|-"),
                           QStringLiteral("4|04|1|-"), QStringLiteral("5|E10|1|-"), QStringLiteral("6|41|1|N3.2"),
                           QStringLiteral("7|08|1|N3.1"), QStringLiteral("8|OR|4|N2.2"), QStringLiteral("9|OS|4|N2.2")}));

    // The cost of the last load, which every stock movement writes.
    EXPECT_TRUE(db.conn().hasColumn(QStringLiteral("MAGAZZINO"), QStringLiteral("MG_PR_ULT_CAR")));
    // The search indexes the windows rely on.
    EXPECT_EQ(q(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='index' AND name IN "
                               "('IX_AR_BARCODE','IX_CLI_RAGSOC','IX_TD_TIPO','IX_RD_TD_ID','IX_CA_DOC_ID')")),
              QStringList{QStringLiteral("5")});
}

// The template's tables are exactly what the upgrade would create: a column
// declared for a table as created but missing from the template would never
// be added by any step.
TEST_F(AggiornaDBTest, TemplateTablesAreTheUpgradesDefinitions)
{
    SOLO_SUL_FILE("reads the file's own schema text (sqlite_master, pragma_table_info) or builds older files; the server's schema is checked by AggiornaServer");
    // SQLite keeps the CREATE text as it was typed, so layout must not count. "T (\n  A TEXT\n)"
    // first becomes "T ( A TEXT )" and then "T (A TEXT)". Letter case, column order and the words
    // themselves still have to match.
    auto normale = [](QString sql) {
        sql = sql.simplified();
        sql.replace(QStringLiteral("( "), QStringLiteral("("));
        sql.replace(QStringLiteral(" )"), QStringLiteral(")"));
        return sql;
    };
    const QStringList tabelle = db.conn().tables();
    // The five tables of kTabelleModello plus DOCUMENTI, CAUSALI and CAUMAG. The count also keeps
    // the loop from passing on an empty list.
    EXPECT_EQ(tabelle.size(), 8);
    for (const QString &t : tabelle) {
        SCOPED_TRACE(t.toStdString());
        const Schema::Tabella *def = Schema::tabella(t);
        // The pointer is dereferenced just below, so a template table without a definition has to
        // end the test here.
        ASSERT_NE(def, nullptr);
        // A missing object gives an empty string through value(0) and so fails the comparison. The
        // same holds for the indexes, which are looked up by their declared names.
        EXPECT_EQ(normale(q(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' AND name=?"), {t}).value(0)),
                  normale(Schema::creaTabellaSql(*def)));
        for (const Schema::Indice &i : def->indici)
            EXPECT_EQ(normale(q(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='index' AND name=?"),
                                {QLatin1String(i.nome)}).value(0)),
                      normale(Schema::creaIndiceSql(*def, i)));
    }
}

// Every column of the upgraded database, whether made by the template
// scripts, by CREATE, by ALTER or by a rebuild, is declared in one of the
// forms of the type mapping (text compares without case, and so on).
TEST_F(AggiornaDBTest, EveryColumnIsDeclaredAsTheTypeMappingGivesIt)
{
    SOLO_SUL_FILE("reads the file's own schema text (sqlite_master, pragma_table_info) or builds older files; the server's schema is checked by AggiornaServer");
    ASSERT_TRUE(aggiorna());
    sqlite3 *h = db.conn().handle();
    ASSERT_NE(h, nullptr);
    int colonne = 0;
    for (const QString &t : db.conn().tables()) {
        // SQLite's own tables, such as sqlite_sequence for the AUTOINCREMENT counters, do not
        // follow the type mapping and would fail the check if they were listed.
        if (t.startsWith(QLatin1String("sqlite_")))
            continue;
        for (const QString &c : db.conn().columns(t)) {
            const char *decl = nullptr, *coll = nullptr;
            int notNull = 0, pk = 0, autoinc = 0;
            ASSERT_EQ(sqlite3_table_column_metadata(h, nullptr, t.toUtf8().constData(), c.toUtf8().constData(), &decl,
                                                    &coll, &notNull, &pk, &autoinc),
                      SQLITE_OK);
            const QString dichiarato = QString::fromUtf8(decl);
            const QString dflt = righe(db.conn(), QStringLiteral("SELECT dflt_value FROM pragma_table_info(?) WHERE name=?"),
                                       {t, c}).value(0);
            // The column's declaration is put together again from what SQLite reports, in the
            // order type, collation, key, not null, default. The order matters because the result
            // is compared by its beginning. A flag column declared YESNO INTEGER, not null and
            // with default 0 becomes "YESNO INTEGER NOT NULL DEFAULT 0".
            QString effettivo = dichiarato;
            if (QString::fromUtf8(coll).compare(QLatin1String("NOCASE"), Qt::CaseInsensitive) == 0)
                effettivo += QStringLiteral(" COLLATE NOCASE");
            if (pk && autoinc)
                effettivo += QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
            if (notNull)
                effettivo += QStringLiteral(" NOT NULL");
            if (dflt != QLatin1String("NULL"))
                effettivo += QStringLiteral(" DEFAULT ") + dflt;

            JetType tipo;
            int dimensione = 0;
            // The first word of a declared type names the mapped type, the rest is for SQLite:
            // "LONG INTEGER" gives LONG, "CURRENCY REAL" gives CURRENCY, and "TEXT(5)" stays whole
            // so that the parser can take the size 5 from it.
            const QString parola = dichiarato.section(QLatin1Char(' '), 0, 0);
            // SQLite allows AUTOINCREMENT only on a column declared INTEGER PRIMARY KEY, so the
            // declared word cannot tell a counter apart; the two flags do.
            if (pk && autoinc)
                tipo = JetType::Counter;
            else
                ASSERT_TRUE(DbTypes::parseJetType(parola, tipo, dimensione)) << t.toStdString() << "." << c.toStdString();
            // Only the beginning has to match, because a table may add its own NOT NULL or DEFAULT
            // after the form the mapping gives, as a required text column does after COLLATE
            // NOCASE.
            EXPECT_TRUE(effettivo.startsWith(DbTypes::columnSql(tipo, dimensione)))
                << t.toStdString() << "." << c.toStdString() << ": " << effettivo.toStdString();
            ++colonne;
        }
    }
    // Shows that the loops really went through the schema. With an empty table list every check
    // above would be skipped and the test would pass.
    EXPECT_GT(colonne, 200);
}

// The declared keys hold, comparing text without case; NATURA
// and LOCKS have none.
TEST_F(AggiornaDBTest, KeysRefuseDuplicates)
{
    ASSERT_TRUE(aggiorna());
    struct Caso { const char *sql; bool accettato; };
    // The cases run in order on one database and some need an earlier one: 'mario' is refused only
    // because 'MARIO' went in just before, and the same goes for 'a' after 'A' and 'x1' after
    // 'X1'. The others collide with seeded rows, such as 'f' with the document type F, or with the
    // version row the upgrade has just recorded.
    const Caso casi[] = {
        {"INSERT INTO DOCUMENTI (DOC_CODICE, DOC_DESCRIZIONE) VALUES ('f', 'ALTRA')", false},
        {"INSERT INTO CAUSALI (CAU_ID, CAU_DESCRIZIONE) VALUES (12, 'DOPPIA')", false},
        {"INSERT INTO CAUSALI (CAU_ID, CAU_DESCRIZIONE) VALUES (40, 'NUOVA')", true},
        {"INSERT INTO UTENTI (UT_UTENTE, UT_PASSWORD) VALUES ('admin', 'x')", false},
        {"INSERT INTO PERMESSI VALUES ('MARIO', 'VENDITE')", true},
        {"INSERT INTO PERMESSI VALUES ('mario', 'vendite')", false},
        {"INSERT INTO CAUSALICASSA (CC_CODE, CC_TIPO) VALUES (1, 'E')", false},
        {"INSERT INTO MEZZI (ME_CODE, ME_DESCRIZIONE) VALUES (1, 'Doppio')", false},
        {"INSERT INTO MEZZI (ME_DESCRIZIONE) VALUES ('Senza codice')", false},
        {"INSERT INTO MODALITAPAGAMENTOFE VALUES ('mp01', 'doppio')", false},
        {"INSERT INTO CAUMAG VALUES (1, 1, 1)", false},
        {"INSERT INTO MAGAZZINO (MG_TIPOMAG, MG_CODICE) VALUES (1, 'A')", true},
        {"INSERT INTO MAGAZZINO (MG_TIPOMAG, MG_CODICE) VALUES (1, 'a')", false},
        {"INSERT INTO ARTICOLI (AR_CODICE) VALUES ('X1')", true},
        {"INSERT INTO ARTICOLI (AR_CODICE) VALUES ('x1')", false},
        {"INSERT INTO VERSIONE VALUES (3, 1, 9, NULL)", false},
        {"INSERT INTO NATURA VALUES ('N1', 'doppia')", true},
        {"INSERT INTO LOCKS VALUES ('PC', 'U', 'T', NULL)", true},
        {"INSERT INTO LOCKS VALUES ('PC', 'U', 'T', NULL)", true},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.sql);
        // A refused INSERT makes execute return false and adds nothing, so the next case starts
        // from a known state. Both outcomes are checked, because a key declared too strictly would
        // turn good rows away.
        EXPECT_EQ(db.conn().execute(QString::fromUtf8(c.sql)), c.accettato) << db.conn().lastErrorText().toStdString();
    }
}

// A database with only the five tables of customers, documents, rows, VAT
// codes and company: the upgrade makes the eighteen others and their seeds,
// and the stock rules and inventory causals the stock needs.
TEST_F(AggiornaDBTest, FromTheFiveTemplateTablesItCreatesTheEighteen)
{
    SOLO_SUL_FILE("reads the file's own schema text (sqlite_master, pragma_table_info) or builds older files; the server's schema is checked by AggiornaServer");
    db.exec(QStringLiteral("DROP TABLE DOCUMENTI"));
    db.exec(QStringLiteral("DROP TABLE CAUSALI"));
    db.exec(QStringLiteral("DROP TABLE CAUMAG"));
    // With the template's VAT rows gone, whatever stands in IVA after the run was put there by the
    // upgrade.
    db.exec(QStringLiteral("DELETE FROM IVA"));
    // Confirms the starting point, so that a table added to the template later does not quietly
    // turn this into a test of something else.
    ASSERT_EQ(db.conn().tables().size(), 5);

    ASSERT_TRUE(aggiorna());
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
    QStringList attese = kTabelleAggiornamento + kTabelleModello;
    attese.sort();
    EXPECT_EQ(db.conn().tables(), attese);
    EXPECT_EQ(db.count(QStringLiteral("VERSIONE")), 1);
    // The inner query sorts first because group_concat has no order of its own. Only five types
    // come back: P and S, which a new shop does have, are rows of the template and are not seeded
    // by the upgrade.
    EXPECT_EQ(q(QStringLiteral("SELECT group_concat(DOC_CODICE, '') FROM (SELECT DOC_CODICE FROM DOCUMENTI ORDER BY DOC_CODICE)")),
              QStringList{QStringLiteral("DFNRV")});
    // The store condition stands in the ON part, so a causal without a stock rule would still be
    // listed, with a Null sign; in a WHERE it would vanish. In the rows below CAU_CARICO and
    // CAM_SEGNO agree: -1 goes with the sign 1 and 0 with the sign -1.
    EXPECT_EQ(q(QStringLiteral("SELECT CAU_ID, CAU_DESCRIZIONE, CAU_CLIFOR, CAU_DOC, CAU_DOCEXT, CAU_CARICO, CAU_VALORECOSTO, "
                               "CAM_SEGNO FROM CAUSALI LEFT JOIN CAUMAG ON CAM_CAU_ID=CAU_ID AND CAM_TM_CODICE=1 ORDER BY CAU_ID")),
              (QStringList{QStringLiteral("1|VENDITA|C|DFS|NULL|0|0|-1"), QStringLiteral("2|RESO DA CLIENTE|C|M|D-|-1|0|1"),
                           QStringLiteral("3|RESO A FORNITORE|F|D|NULL|0|-1|-1"),
                           QStringLiteral("10|RETTIFICA AUMENTO|NULL|M|NULL|-1|-1|1"),
                           QStringLiteral("11|RETTIFICA DIMINUZIONE|NULL|M|NULL|0|-1|-1"),
                           QStringLiteral("12|ARRIVO MERCE|F|M|DF-|-1|-1|1"),
                           QStringLiteral("16|CONTO LAVORAZIONE|F|D|NULL|0|0|-1"),
                           QStringLiteral("17|RESO CONTO LAVORAZIONE|F|M|D-|-1|0|1"),
                           QStringLiteral("20|AZZERAMENTO INVENTARIO|NULL||NULL|0|-1|-1"),
                           QStringLiteral("21|INVENTARIO|NULL||NULL|-1|-1|1")}));
    // Without the template's rows there is no ADMIN password and no VAT code but the gifts.
    EXPECT_EQ(q(QStringLiteral("SELECT UT_UTENTE, UT_PASSWORD, UT_ADMIN FROM UTENTI")), QStringList{QStringLiteral("ADMIN|NULL|-1")});
    EXPECT_EQ(q(QStringLiteral("SELECT group_concat(IV_CODICE) FROM IVA")), QStringList{QStringLiteral("OR,OS")});
    EXPECT_EQ(db.count(QStringLiteral("MEZZI")), 9);
    // There are no documents to derive entries from, so the cash book is created empty.
    EXPECT_EQ(db.count(QStringLiteral("CASSA")), 0);
}

// An inventory causal the shop made itself is kept; one whose usual number
// is taken goes to the next free number.
TEST_F(AggiornaDBTest, MissingInventoryCausalsAndStockRulesAreAdded)
{
    SOLO_SUL_FILE("reads the file's own schema text (sqlite_master, pragma_table_info) or builds older files; the server's schema is checked by AggiornaServer");
    // With no rule left for any causal, each one found after the run was added by the upgrade,
    // apart from the one inserted for number 30 below.
    db.exec(QStringLiteral("DELETE FROM CAUMAG"));
    db.exec(QStringLiteral("DELETE FROM CAUSALI WHERE CAU_ID IN (20, 21)"));
    // Takes number 20, the usual one of AZZERAMENTO INVENTARIO, for a causal of another meaning.
    // The upgrade must neither overwrite it nor take its number as proof that the inventory causal
    // exists.
    db.exec(QStringLiteral("INSERT INTO CAUSALI (CAU_ID, CAU_DESCRIZIONE, CAU_DOC) VALUES (20, 'OMAGGIO', 'M')"));
    // Written in lower case and under an unusual number, so it can be recognised only by its
    // description, compared without case.
    db.exec(QStringLiteral("INSERT INTO CAUSALI (CAU_ID, CAU_DESCRIZIONE, CAU_DOC) VALUES (30, 'inventario', '')"));
    db.exec(QStringLiteral("INSERT INTO CAUMAG VALUES (30, 1, 1)"));
    ASSERT_TRUE(aggiorna());
    // Number 30 is accepted as the inventory causal and no second one appears at 21. AZZERAMENTO
    // INVENTARIO finds 20 taken and goes to 31, one past the highest number, although 21 is free.
    // OMAGGIO is the shop's own causal and gets no stock rule.
    EXPECT_EQ(q(QStringLiteral("SELECT CAU_ID, CAU_DESCRIZIONE, COALESCE(CAM_SEGNO, '-') FROM CAUSALI LEFT JOIN CAUMAG ON "
                               "CAM_CAU_ID=CAU_ID WHERE CAU_ID>=20 ORDER BY CAU_ID")),
              (QStringList{QStringLiteral("20|OMAGGIO|-"), QStringLiteral("30|inventario|1"),
                           QStringLiteral("31|AZZERAMENTO INVENTARIO|-1")}));
    // Eight rules for the causals 1, 2, 3, 10, 11, 12, 16 and 17, plus those of 30 and 31. The
    // rule already present for 30 is not doubled.
    EXPECT_EQ(db.count(QStringLiteral("CAUMAG")), 10);
}

// The version rule: only the newest recorded version counts; an equal or
// newer one runs nothing and says nothing.
TEST_F(AggiornaDBTest, RunsOnlyOnAnOlderDatabase)
{
    SOLO_SUL_FILE("reads the file's own schema text (sqlite_master, pragma_table_info) or builds older files; the server's schema is checked by AggiornaServer");
    ASSERT_TRUE(aggiorna());
    struct Caso { std::vector<std::array<int, 3>> versioni; bool corre; };
    // Versions compare part by part from the left: 3.0.20 is older than 3.1.9 although 20 is more
    // than 9, because the minor number decides first. In the two-row case 2.0.0 is inserted last
    // and must not count as the current version. An empty table counts as older than anything.
    const Caso casi[] = {
        {{{3, 1, 9}}, false},          {{{3, 2, 0}}, false}, {{{4, 0, 0}}, false},
        {{{3, 1, 9}, {2, 0, 0}}, false}, {{{3, 1, 8}}, true},  {{{3, 0, 20}}, true},
        {{{2, 9, 9}}, true},           {{}, true},
    };
    for (const Caso &c : casi) {
        QString nome;
        for (const auto &v : c.versioni)
            nome += QStringLiteral("%1.%2.%3 ").arg(v[0]).arg(v[1]).arg(v[2]);
        SCOPED_TRACE(nome.toStdString());
        db.exec(QStringLiteral("DELETE FROM VERSIONE"));
        for (const auto &v : c.versioni)
            db.exec(QStringLiteral("INSERT INTO VERSIONE VALUES (?, ?, ?, '2020-01-01 00:00:00')"), {v[0], v[1], v[2]});
        // A deleted seed means that only a running upgrade restores.
        db.exec(QStringLiteral("DELETE FROM MEZZI WHERE ME_CODE=3"));
        // The result is true whether the steps ran or were skipped, so it cannot tell the cases
        // apart. The deleted means of payment does: it comes back only if they ran.
        ASSERT_TRUE(aggiorna());
        EXPECT_EQ(db.count(QStringLiteral("MEZZI"), QStringLiteral("ME_CODE=3")), c.corre ? 1 : 0);
        // front() would be undefined on an empty list. The only case without versions has corre
        // set, so the condition is decided before front() is reached. For 3.2.0 and 4.0.0 no row
        // 3.1.9 may appear, since a newer database must not be marked as an older one.
        const bool registrata = c.corre || c.versioni.front() == std::array<int, 3>{{3, 1, 9}};
        EXPECT_EQ(db.count(QStringLiteral("VERSIONE"), QStringLiteral("VE_MAJOR=3 AND VE_MINOR=1 AND VE_REVISION=9")),
                  registrata ? 1 : 0);
        EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
        // The 2021 nature codes are added once, however often the upgrade runs.
        EXPECT_EQ(db.count(QStringLiteral("NATURA")), 24);
    }
}

// Without an open connection nothing runs; the error is reported as an
// unexpected one and the start-up goes on.
TEST_F(AggiornaDBTest, ClosedConnectionIsReportedAndChangesNothing)
{
    AppContext chiuso;
    // The context has no connection and none is passed. The result is still true, unlike a fatal
    // step, which returns false and holds the start-up back.
    EXPECT_TRUE(AggiornaDB(chiuso));
    // An ASSERT, because last() below needs a recorded message to read.
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_TRUE(MsgBoxRecorder::instance().last().text.contains(QLatin1String("AggiornaDB")))
        << MsgBoxRecorder::instance().last().text.toStdString();
}

// A second start of the same version changes nothing at all.
TEST_F(AggiornaDBTest, CurrentDatabaseIsLeftAlone)
{
    SOLO_SUL_FILE("reads the file's own schema text (sqlite_master, pragma_table_info) or builds older files; the server's schema is checked by AggiornaServer");
    ASSERT_TRUE(aggiorna());
    // The VAT number still has its country prefix, which the clean-up would remove. If a second
    // start ran the steps again, this row would change and the snapshots would differ.
    db.exec(QStringLiteral("INSERT INTO CLIENTI (CLI_RAGSOC, CLI_NAZIONE, CLI_PARTIVA) VALUES ('ROSSI', 'IT', 'IT01234567890')"));
    const QStringList prima = istantanea(db.conn());
    // One hour in milliseconds. Without it a date stamp rewritten by the second start would have
    // the same value as before and go unnoticed.
    clock.advance(3600 * 1000);
    ASSERT_TRUE(aggiorna());
    EXPECT_EQ(istantanea(db.conn()), prima);
    EXPECT_EQ(db.count(QStringLiteral("VERSIONE")), 1);
}

// Migration D: only a leading country code equal to the customer's own
// nation code, in any case, is removed; running again changes nothing more.
TEST_F(AggiornaDBTest, VatNumbersLoseOnlyTheirOwnCountryPrefix)
{
    SOLO_SUL_FILE("reads the file's own schema text (sqlite_master, pragma_table_info) or builds older files; the server's schema is checked by AggiornaServer");
    // A nullptr stands for a database Null, which is a case of its own beside the empty string,
    // both for the nation and for the number.
    struct Caso { const char *nazione; const char *partita; const char *attesa; };
    // Spaces around the nation are ignored, but a number that begins with a space is left as it
    // is. A bare "IT" stays, since nothing would remain of it. "ITIT0123" stays too: cut once it
    // would be "IT0123", and the next run would cut it again, so the result would depend on how
    // often the upgrade ran.
    const Caso casi[] = {
        {"IT", "IT01234567890", "01234567890"},
        {"IT", "it01234567890", "01234567890"},
        {"it", "It01234567890", "01234567890"},
        {" IT ", "IT01234567890", "01234567890"},
        {"AT", "ATU12345678", "U12345678"},
        {"ES", "ESB12345678", "B12345678"},
        {"AT", "U12345678", "U12345678"},
        {"DE", "DE123456789", "123456789"},
        {"DE", "ATU12345678", "ATU12345678"},
        {"FR", "IT01234567890", "IT01234567890"},
        {nullptr, "IT01234567890", "IT01234567890"},
        {"", "IT01234567890", "IT01234567890"},
        {"IT", "01234567890", "01234567890"},
        {"IT", " IT01234567890", " IT01234567890"},
        {"IT", "IT", "IT"},
        {"IT", "ITIT0123", "ITIT0123"},
        {"IT", "", ""},
        {"IT", nullptr, nullptr},
    };
    // Brings the database up to date first, so that the rows go in behind the upgrade and only the
    // runs inside the loop can touch them.
    ASSERT_TRUE(aggiorna());
    for (const Caso &c : casi)
        db.exec(QStringLiteral("INSERT INTO CLIENTI (CLI_NAZIONE, CLI_PARTIVA) VALUES (?, ?)"),
                {c.nazione ? QVariant(QString::fromUtf8(c.nazione)) : QVariant(),
                 c.partita ? QVariant(QString::fromUtf8(c.partita)) : QVariant()});
    // With VERSIONE emptied the whole upgrade runs again each time. The second round starts from
    // the numbers already cleaned and is held to the same expected values, which proves that
    // repeating it is harmless.
    for (int giro = 1; giro <= 2; ++giro) {
        SCOPED_TRACE(giro);
        db.exec(QStringLiteral("DELETE FROM VERSIONE"));
        ASSERT_TRUE(aggiorna());
        const QStringList ottenute = q(QStringLiteral("SELECT COALESCE(CLI_PARTIVA, 'NULL') FROM CLIENTI ORDER BY CLI_ID"));
        // The results are matched to the cases by position, in CLI_ID order, which is the order of
        // insertion. The size is asserted first so that at() cannot go past the end.
        ASSERT_EQ(ottenute.size(), int(std::size(casi)));
        for (size_t i = 0; i < std::size(casi); ++i) {
            SCOPED_TRACE(std::string(casi[i].nazione ? casi[i].nazione : "NULL") + " "
                         + (casi[i].partita ? casi[i].partita : "NULL"));
            EXPECT_EQ(ottenute.at(int(i)).toStdString(), casi[i].attesa ? casi[i].attesa : "NULL");
        }
    }
}

// An older database with data: the columns as they were, the cash book
// still missing, means of payment and nature codes of that time.
TEST_F(AggiornaDBTest, OlderDatabaseWithDataIsBroughtUpToDate)
{
    SOLO_SUL_FILE("reads the file's own schema text (sqlite_master, pragma_table_info) or builds older files; the server's schema is checked by AggiornaServer");
    // Run in order on top of the template, each statement relying on those before it. The gaps are
    // deliberate: no CASSA table, no means of payment with code 3, no nature N4, and code 9 held
    // by another means. VAT row 10 is inserted and deleted again only to push the counter to 10.
    // Document 7 has no number, date or total, and its letter is two spaces.
    const char *const vecchio[] = {
        "CREATE TABLE VERSIONE (VE_MAJOR LONG INTEGER, VE_MINOR LONG INTEGER, VE_REVISION LONG INTEGER, VE_U_MOD DATETIME TEXT)",
        "CREATE UNIQUE INDEX VE_CHIAVE ON VERSIONE (VE_MAJOR, VE_MINOR, VE_REVISION)",
        "INSERT INTO VERSIONE VALUES (3, 0, 20, '2019-05-01 09:00:00')",
        "CREATE TABLE ARTICOLI (AR_CODICE TEXT(30) COLLATE NOCASE, AR_BARCODE TEXT(30) COLLATE NOCASE, "
        "AR_DESCRIZIONE TEXT(100) COLLATE NOCASE, AR_IVA TEXT(5) COLLATE NOCASE, AR_COSTO CURRENCY REAL, AR_U_MOD DATETIME TEXT)",
        "CREATE UNIQUE INDEX AR_CHIAVE ON ARTICOLI (AR_CODICE)",
        "INSERT INTO ARTICOLI VALUES ('A1', '8001', 'VITE 4X40', '22', 0.12, '2019-01-01 00:00:00')",
        "CREATE TABLE MAGAZZINO (MG_TIPOMAG LONG INTEGER, MG_CODICE TEXT(30) COLLATE NOCASE, MG_QUANTI SINGLE REAL, "
        "MG_PR_MED_CAR CURRENCY REAL, MG_PR_MED_SCA CURRENCY REAL, MG_U_MOD DATETIME TEXT)",
        "CREATE UNIQUE INDEX MG_CHIAVE ON MAGAZZINO (MG_TIPOMAG, MG_CODICE)",
        "INSERT INTO MAGAZZINO VALUES (1, 'A1', 150, 0.1, 0, '2019-01-01 00:00:00')",
        "CREATE TABLE MEZZI (ME_CODE LONG INTEGER NOT NULL PRIMARY KEY, ME_DESCRIZIONE TEXT(50) COLLATE NOCASE, "
        "ME_GIORNISCADENZA LONG INTEGER)",
        "INSERT INTO MEZZI VALUES (1, 'Contanti', 0), (2, 'Bancomat', 0), (4, 'Assegno', 0), (5, 'Bonifico', 7), "
        "(6, 'Ricevuta bancaria', 30), (7, 'Finanziamento', 15), (8, 'Paypal', 0), (9, 'Carta assegni', 0)",
        "CREATE TABLE NATURA (NA_CODICE TEXT(2) COLLATE NOCASE NOT NULL, NA_DESCRIZIONE TEXT(250) COLLATE NOCASE)",
        "INSERT INTO NATURA VALUES ('N1', 'escluse ex art. 15'), ('N2', 'non soggette'), ('N3', 'non imponibili'), "
        "('N5', 'regime del margine'), ('N6', 'inversione contabile'), ('N7', 'IVA assolta in altro stato UE')",
        "ALTER TABLE IVA ADD COLUMN IV_REPARTO LONG INTEGER DEFAULT 1",
        "ALTER TABLE IVA ADD COLUMN IV_NATURA TEXT(2) COLLATE NOCASE",
        "UPDATE IVA SET IV_NATURA='N4' WHERE IV_ID=5",
        "UPDATE IVA SET IV_NATURA='N3', IV_REPARTO=2 WHERE IV_ID=6",
        "INSERT INTO IVA (IV_ID, IV_CODICE, IV_DESCRIZIONE, IV_ALIQUOTA, IV_NOTE, IV_REPARTO, IV_NATURA) VALUES "
        "(8, 'OR', 'Omaggio con rivalsa', 0, '', 4, 'N2'), (9, 'OS', 'Omaggio senza rivalsa', 0, '', 4, 'N2'), "
        "(10, 'X', 'Tolto', 0, '', 1, NULL)",
        "DELETE FROM IVA WHERE IV_ID=10",
        "INSERT INTO CLIENTI (CLI_ID, CLI_RAGSOC, CLI_RAGSOC2, CLI_NAZIONE, CLI_PARTIVA) VALUES "
        "(7, 'ROSSI', 'MARIO', 'IT', 'IT01234567890'), (8, 'HUBER GMBH', NULL, 'AT', 'ATU12345678'), "
        "(9, 'BIANCHI', 'ANNA', 'IT', '')",
        "INSERT INTO TESDOC (TD_ID, TD_TIPO, TD_NUMERO, TD_LETT, TD_DATDOC, TD_CLI_ID, TD_TOTALE) VALUES "
        "(1, 'F', 12, 'A', '2019-03-04 10:20:00', 7, 122.5), (2, 'S', 5, '', '2019-03-05 00:00:00', NULL, 10), "
        "(3, 'N', 3, NULL, '2019-03-06 00:00:00', 7, 50), (4, 'V', 7, 'B''', '2019-03-07 00:00:00', 8, 99.99), "
        "(5, 'D', 4, '', '2019-03-08 00:00:00', 8, 30), (6, 'P', 1, '', '2019-03-09 00:00:00', 9, 80), "
        "(7, 'F', NULL, '  ', NULL, 9, NULL)",
    };
    for (const char *s : vecchio)
        db.exec(QString::fromUtf8(s));
    // No user is logged in while the upgrade runs. The cash-book rows below expect CA_USER as
    // empty text; a Null would show up as NULL.
    ctx.UtenteCorrente = QString();

    // Seven documents must give five cash entries: 5 (D) and 6 (P) have types without a cash
    // effect. The credit note's effect of -1 becomes type U with a positive amount of 50. CA_DATA
    // keeps the time 10:20 of document 1, while CA_DATDOC and CA_SCADENZA fall to midnight. A
    // missing customer, number or total becomes 0, a missing date stays Null, and the blank letter
    // of document 7 leaves "Fattura 0" without a slash.
    ASSERT_TRUE(aggiorna());
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join(QLatin1Char('\n')).toStdString();
    // The old version row stays beside the new one, so the table keeps a history of the versions
    // the database went through.
    EXPECT_EQ(q(QStringLiteral("SELECT VE_MAJOR || '.' || VE_MINOR || '.' || VE_REVISION FROM VERSIONE ORDER BY VE_MINOR")),
              (QStringList{QStringLiteral("3.0.20"), QStringLiteral("3.1.9")}));

    // The data stay, the new columns come.
    EXPECT_EQ(q(QStringLiteral("SELECT AR_CODICE, AR_DESCRIZIONE, AR_ISSERVICE FROM ARTICOLI")),
              QStringList{QStringLiteral("A1|VITE 4X40|0")});
    // The new cost column stays Null on a row that was already there, which keeps an unknown cost
    // apart from a cost of 0.
    EXPECT_EQ(q(QStringLiteral("SELECT MG_CODICE, MG_QUANTI, MG_PR_MED_CAR, MG_PR_ULT_CAR FROM MAGAZZINO")),
              QStringList{QStringLiteral("A1|150|0.1|NULL")});

    // Migration A: one cash-book entry per document whose type moves cash.
    EXPECT_EQ(q(QStringLiteral("SELECT CA_DOC_ID, CA_TIPO, CA_CAUSALE, CA_DATA, CA_CLI_FOR_ID, CA_DESCRIZIONE, CA_TIPODOC, "
                               "CA_NUMDOC, CA_LETT_DOC, CA_DATDOC, CA_IMPORTO, CA_MEZPAG, CA_SCADENZA, CA_PAGATO, CA_NOTA, "
                               "CA_USER, CA_U_MOD FROM CASSA ORDER BY CA_ID")),
              (QStringList{
                  QStringLiteral("1|E|1|2019-03-04 10:20:00|7|Fattura 12/A|F|12|A|2019-03-04 00:00:00|122.5|1|"
                                 "2019-03-04 00:00:00|-1|||2026-01-15 10:00:00"),
                  QStringLiteral("2|E|1|2019-03-05 00:00:00|0|Scontrino 5|S|5||2019-03-05 00:00:00|10|1|"
                                 "2019-03-05 00:00:00|-1|||2026-01-15 10:00:00"),
                  QStringLiteral("3|U|1|2019-03-06 00:00:00|7|Nota di credito 3|N|3||2019-03-06 00:00:00|50|1|"
                                 "2019-03-06 00:00:00|-1|||2026-01-15 10:00:00"),
                  QStringLiteral("4|E|1|2019-03-07 00:00:00|8|Fattura differita 7/B'|V|7|B'|2019-03-07 00:00:00|99.99|1|"
                                 "2019-03-07 00:00:00|-1|||2026-01-15 10:00:00"),
                  QStringLiteral("7|E|1|NULL|9|Fattura 0|F|0||NULL|0|1|NULL|-1|||2026-01-15 10:00:00")}));

    // Means: the missing seed comes back, PayPal is not doubled whatever its
    // case, Contrassegno takes the next code, and every means gets its mode.
    EXPECT_EQ(q(QStringLiteral("SELECT ME_CODE, ME_DESCRIZIONE, ME_GIORNISCADENZA, ME_MP FROM MEZZI ORDER BY ME_CODE")),
              (QStringList{QStringLiteral("1|Contanti|0|MP01"), QStringLiteral("2|Bancomat|0|MP08"),
                           QStringLiteral("3|Carta di credito|0|MP08"), QStringLiteral("4|Assegno|0|MP02"),
                           QStringLiteral("5|Bonifico|7|MP05"), QStringLiteral("6|Ricevuta bancaria|30|MP12"),
                           QStringLiteral("7|Finanziamento|15|MP05"), QStringLiteral("8|Paypal|0|MP08"),
                           QStringLiteral("9|Carta assegni|0|MP08"), QStringLiteral("10|Contrassegno|7|MP02")}));

    // Nature codes: the lost N4 back, the 2021 codes added into a widened column.
    EXPECT_EQ(db.count(QStringLiteral("NATURA")), 24);
    // N5 was already in the table and keeps the shop's text: the upgrade adds the codes that are
    // missing and does not write over those present.
    EXPECT_EQ(q(QStringLiteral("SELECT NA_DESCRIZIONE FROM NATURA WHERE NA_CODICE='N5'")),
              QStringList{QStringLiteral("regime del margine")});
    // The old column was TEXT(2) NOT NULL. Both parts of the declaration have changed, and the
    // insert without a code that follows shows that Null is really accepted.
    EXPECT_EQ(tipoDichiarato(db.conn(), QStringLiteral("NATURA"), QStringLiteral("NA_CODICE")), QStringLiteral("TEXT(5)|0"));
    EXPECT_TRUE(db.conn().execute(QStringLiteral("INSERT INTO NATURA (NA_DESCRIZIONE) VALUES ('senza codice')")));

    // VAT codes keep their data through the rebuild of the table, the
    // shipped rows trade the bare natures for the detailed ones; the counter
    // goes on after the highest number ever used.
    EXPECT_EQ(tipoDichiarato(db.conn(), QStringLiteral("IVA"), QStringLiteral("IV_NATURA")), QStringLiteral("TEXT(5)|0"));
    // Row 5 keeps its N4, and row 6 gets a new nature but keeps the shop's department 2, so only
    // the nature is replaced. Row 7 had no nature and receives N3.1. The deleted row 10 must not
    // come back from the rebuild.
    EXPECT_EQ(q(QStringLiteral("SELECT IV_ID, IV_CODICE, IV_REPARTO, COALESCE(IV_NATURA, '-') FROM IVA WHERE IV_ID>=5 ORDER BY IV_ID")),
              (QStringList{QStringLiteral("5|E10|1|N4"), QStringLiteral("6|41|2|N3.2"), QStringLiteral("7|08|1|N3.1"),
                           QStringLiteral("8|OR|4|N2.2"), QStringLiteral("9|OS|4|N2.2")}));
    db.exec(QStringLiteral("INSERT INTO IVA (IV_CODICE) VALUES ('NEW')"));
    // The highest number left is 9, so a rebuild that lost the counter would give 10 here. The
    // deleted row had used 10, and 11 shows that the counter was carried over to the new table.
    EXPECT_EQ(q(QStringLiteral("SELECT IV_ID FROM IVA WHERE IV_CODICE='NEW'")), QStringList{QStringLiteral("11")});
    // Finds 'NEW' by 'new', so the code column still compares without case after the rebuild.
    EXPECT_EQ(q(QStringLiteral("SELECT count(*) FROM IVA WHERE IV_CODICE='new'")), QStringList{QStringLiteral("1")});

    // Customers: company flag where a VAT number is present; only the own prefix removed.
    EXPECT_EQ(q(QStringLiteral("SELECT CLI_ID, CLI_PARTIVA, CLI_ISAZIENDA FROM CLIENTI ORDER BY CLI_ID")),
              (QStringList{QStringLiteral("7|01234567890|-1"), QStringLiteral("8|U12345678|-1"),
                           QStringLiteral("9||0")}));
    EXPECT_EQ(q(QStringLiteral("SELECT DOC_CODICE, DOC_INCASSO, COALESCE(DOC_TIPODOCFE, '-') FROM DOCUMENTI "
                               "WHERE DOC_CODICE IN ('F','N','S','V') ORDER BY DOC_CODICE")),
              (QStringList{QStringLiteral("F|1|TD01"), QStringLiteral("N|-1|TD04"), QStringLiteral("S|1|-"),
                           QStringLiteral("V|1|TD24")}));
}

// A statement the upgrade cannot do without stops the run with its message,
// keeps what came before and records no version; the next start resumes.
TEST_F(AggiornaDBTest, FatalStepStopsTheRunAndTheNextStartResumes)
{
    SOLO_SUL_FILE("reads the file's own schema text (sqlite_master, pragma_table_info) or builds older files; the server's schema is checked by AggiornaServer");
    // CLIENTI as a view over the real rows: the columns up to step 28 are
    // there to read, but step 31 cannot add one.
    db.exec(QStringLiteral("ALTER TABLE CLIENTI RENAME TO CLIENTI_DATI"));
    // These six columns belong to steps before the one meant to fail. SQLite cannot add a column
    // to a view, so if one were missing the run would stop earlier and with another message.
    for (const char *c : {"CLI_ISCLI YESNO INTEGER NOT NULL DEFAULT 0", "CLI_ISFOR YESNO INTEGER NOT NULL DEFAULT 0",
                          "CLI_LIS LONG INTEGER", "CLI_IVA TEXT(5) COLLATE NOCASE",
                          "CLI_PAGAMENTO TEXT(100) COLLATE NOCASE", "CLI_SCONTO SINGLE REAL"})
        db.exec(QStringLiteral("ALTER TABLE CLIENTI_DATI ADD COLUMN ") + QLatin1String(c));
    db.exec(QStringLiteral("CREATE VIEW CLIENTI AS SELECT * FROM CLIENTI_DATI"));

    // False is what keeps the program from starting on a database that is only half upgraded.
    EXPECT_FALSE(aggiorna());
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    const MsgBoxRequest &box = MsgBoxRecorder::instance().last();
    // Only the beginning and the end are fixed. What stands between them is the error itself,
    // which the test leaves open; the end names the column and table, so it proves that the
    // intended step failed.
    EXPECT_TRUE(box.text.startsWith(QLatin1String("Errore "))) << box.text.toStdString();
    EXPECT_TRUE(box.text.endsWith(QLatin1String(" aggiungendo campo CLI_IDUNI su CLIENTI"))) << box.text.toStdString();
    EXPECT_EQ(box.style, 0);
    EXPECT_EQ(box.title, ProgramTitle());
    // The VERSIONE table is there but has no row, and an empty one counts as older than any
    // version. That is what makes the next start run the steps again.
    EXPECT_EQ(db.count(QStringLiteral("VERSIONE")), 0);
    EXPECT_TRUE(db.conn().hasColumn(QStringLiteral("ARTICOLI"), QStringLiteral("AR_ISSERVICE")));   // step 30
    EXPECT_TRUE(db.conn().hasTable(QStringLiteral("CASSA")));                                       // step 22
    EXPECT_FALSE(db.conn().hasColumn(QStringLiteral("TESDOC"), QStringLiteral("TD_IDUNI")));        // step 33
    // The statements below repair the database on the same connection. Inside a transaction left
    // open they would be lost if it were rolled back.
    EXPECT_FALSE(db.conn().inTransaction());

    // The view has to go first, because the table cannot take back the name CLIENTI while
    // something else uses it.
    db.exec(QStringLiteral("DROP VIEW CLIENTI"));
    db.exec(QStringLiteral("ALTER TABLE CLIENTI_DATI RENAME TO CLIENTI"));
    // Drops the message of the failed run, so that the count after the second run speaks for that
    // run alone. The variable box must not be read after this point.
    MsgBoxRecorder::instance().clear();
    EXPECT_TRUE(aggiorna());
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
    EXPECT_EQ(db.count(QStringLiteral("VERSIONE")), 1);
    // The means had been seeded before the stop and the resumed run passes over that step again:
    // still nine, so none was doubled.
    EXPECT_EQ(db.count(QStringLiteral("MEZZI")), 9);
    EXPECT_TRUE(db.conn().hasColumn(QStringLiteral("TESDOC"), QStringLiteral("TD_MATRICOLA")));
}

} // namespace

namespace {

// A shop that an earlier build of this version brought up to date lacks what
// this build adds to the schema: the next start adds it, versions unchanged.
TEST_F(AggiornaDBTest, ADatabaseOfThisVersionGetsTheColumnsAndIndexesAddedSince)
{
    SOLO_SUL_FILE("reads the file's own schema text (sqlite_master, pragma_table_info) or builds older files; the server's schema is checked by AggiornaServer");
    ASSERT_TRUE(aggiorna());
    // Takes the database back to what an earlier build left: the version row says 3.1.9, but two
    // columns and an index are absent.
    db.exec(QStringLiteral("ALTER TABLE TESDOC DROP COLUMN TD_STATOSCONTRINO"));
    db.exec(QStringLiteral("ALTER TABLE TESDOC DROP COLUMN TD_INVIOSCONTRINO"));
    db.exec(QStringLiteral("DROP INDEX IX_TD_RICERCA"));
    const QStringList versioni = q(QStringLiteral("SELECT count(*) FROM VERSIONE"));
    // The recorded version equals the program's, so the version steps do not run. The missing
    // columns and the index must therefore be added by a check that does not depend on the version
    // number.
    ASSERT_TRUE(aggiorna());
    EXPECT_EQ(q(QStringLiteral("SELECT count(*) FROM pragma_table_info('TESDOC') WHERE name IN "
                               "('TD_STATOSCONTRINO', 'TD_INVIOSCONTRINO')")),
              QStringList{QStringLiteral("2")});
    EXPECT_EQ(q(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name='IX_TD_RICERCA'")),
              QStringList{QStringLiteral("1")});
    // Adding them is not a new upgrade, so no further version row is recorded. The count taken
    // before the run is the measure.
    EXPECT_EQ(q(QStringLiteral("SELECT count(*) FROM VERSIONE")), versioni);
}

} // namespace
