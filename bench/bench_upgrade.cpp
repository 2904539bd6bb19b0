// Times the schema upgrade on a shop database of realistic size: the first
// start on the template, the upgrade of an older database holding 200,000
// articles, 50,000 customers and 200,000 documents (half of them receipts
// and invoices, so migration A writes 100,000 cash-book entries), and a
// start on a database that is already current.
//
//   bench_upgrade [documents]      (default 200000)
#include "ApplicazioneBenchmark.h"
#include "data/AppContext.h"
#include "data/modUpgrade.h"
#include "platform/Database.h"
#include "platform/MsgBox.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Ends the whole process on the first statement that fails: timings taken over a half-built
// database would mean nothing, so no caller checks a result.
void esegui(DbConnection &conn, const QString &sql)
{
    if (!conn.execute(sql)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(conn.lastErrorText()));
        std::exit(1);
    }
}

// The statement is compiled once and its query then reused for every row. It belongs to the
// connection of `conn`, so it has to be gone before that connection closes; riempi keeps its
// queries as locals, and main closes only after riempi has returned.
QSqlQuery prepara(DbConnection &conn, const QString &sql)
{
    QSqlQuery q(conn.database());
    if (!q.prepare(sql)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(q.lastError().text()));
        std::exit(1);
    }
    return q;
}

// Values are bound by position, so the list must follow the order of the question marks in the
// INSERT. Each call binds the full list again, so nothing is left over from the row before.
void inserisci(QSqlQuery &q, const QVariantList &valori)
{
    for (int i = 0; i < valori.size(); ++i)
        q.bindValue(i, valori.at(i));
    if (!q.exec()) {
        std::fprintf(stderr, "insert: %s\n", qPrintable(q.lastError().text()));
        std::exit(1);
    }
}

// Takes a current database back to the shape of release 3.0.5: no cash book,
// no electronic-invoice tables or columns, none of the search indexes.
void riportaIndietro(DbConnection &conn)
{
    // The names are gathered first and the recordset closed before anything is dropped, so no read
    // of sqlite_master is open while the DROP statements change it.
    Recordset rs;
    QStringList indici;
    // The underscore is a wildcard in LIKE; escaped, it stands for itself, so only names beginning
    // with IX and a real underscore match.
    rs.open(conn, QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND name LIKE 'IX\\_%' ESCAPE '\\' "
                                 "AND name <> 'IX_MODALITAPAGAMENTOFE'"));
    for (; !rs.Eof(); rs.MoveNext())
        indici << rs.Str(QStringLiteral("name"));
    rs.close();
    // Indexes go before columns: SQLite refuses to drop a column that an index still uses.
    for (const QString &i : indici)
        esegui(conn, QStringLiteral("DROP INDEX ") + i);
    for (const char *t : {"CASSA", "MODALITAPAGAMENTOFE", "NATURA"})
        esegui(conn, QStringLiteral("DROP TABLE ") + QLatin1String(t));
    // Pairs of table and column. SQLite drops one column per ALTER TABLE, hence one statement for
    // each pair in the loop below.
    const char *const colonne[][2] = {
        {"ARTICOLI", "AR_ISSERVICE"}, {"DOCUMENTI", "DOC_TIPODOCFE"}, {"MEZZI", "ME_MP"}, {"IVA", "IV_NATURA"},
        {"CLIENTI", "CLI_IDUNI"}, {"CLIENTI", "CLI_FATELE"}, {"CLIENTI", "CLI_RESFISC"}, {"CLIENTI", "CLI_PEC"},
        {"CLIENTI", "CLI_ESIGIVA"}, {"CLIENTI", "CLI_ISAZIENDA"}, {"CLIENTI", "CLI_PROVINCIA"},
        {"TESDOC", "TD_DESTINAZIONE"}, {"TESDOC", "TD_IDUNI"}, {"TESDOC", "TD_ESIGIVA"}, {"TESDOC", "TD_DATAFATELE"},
        {"TESDOC", "TD_NOMEFATELE"}, {"TESDOC", "TD_ORDNUMPA"}, {"TESDOC", "TD_DATORDPA"}, {"TESDOC", "TD_NUMITEMPA"},
        {"TESDOC", "TD_COMMESSA"}, {"TESDOC", "TD_CUP"}, {"TESDOC", "TD_CIG"}, {"TESDOC", "TD_TIPORIF"},
        {"TESDOC", "TD_PROVINCIA"}, {"TESDOC", "TD_CHIUSURA"}, {"TESDOC", "TD_MATRICOLA"},
    };
    for (const auto &c : colonne)
        esegui(conn, QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(QLatin1String(c[0]), QLatin1String(c[1])));
    // The table is emptied first so that 3.0.5 is the only version on record; a newer row left
    // beside it would still describe the database as current.
    esegui(conn, QStringLiteral("DELETE FROM VERSIONE"));
    esegui(conn, QStringLiteral("INSERT INTO VERSIONE VALUES (3, 0, 5, '2018-06-01 08:00:00')"));
}

// Every value comes from the loop counter, so two runs with the same counts store the same data.
// Documents refer to customers and articles by computed numbers, not by ids read back, so the
// tables must be empty and number their rows from 1 when this starts.
void riempi(DbConnection &conn, int articoli, int clienti, int documenti)
{
    // One transaction around all the inserts. Without it SQLite would commit after each statement,
    // and at the default sizes there are 650,000 of them: 200,000 articles, 50,000 customers, and
    // a header and a row for each of 200,000 documents.
    esegui(conn, QStringLiteral("BEGIN"));
    QSqlQuery art = prepara(conn, QStringLiteral(
        "INSERT INTO ARTICOLI (AR_CODICE, AR_BARCODE, AR_DESCRIZIONE, AR_UDM, AR_IVA, AR_COSTO, AR_P1, AR_P2, AR_U_MOD) "
        "VALUES (?, ?, ?, 'PZ', '22', ?, ?, ?, '2018-05-01 10:00:00')"));
    // Article 42 becomes ART000042 with barcode 8000000000042, cost 43.25 and first price 44.50.
    // The document rows below build their codes with the same six-digit padding; change one and
    // the other no longer finds its article.
    for (int i = 1; i <= articoli; ++i)
        inserisci(art, {QStringLiteral("ART%1").arg(i, 6, 10, QLatin1Char('0')),
                        QStringLiteral("800%1").arg(i, 10, 10, QLatin1Char('0')),
                        QStringLiteral("ARTICOLO DI PROVA NUMERO %1").arg(i), 1.25 + i % 100, 2.5 + i % 100,
                        2.3 + i % 100});
    QSqlQuery cli = prepara(conn, QStringLiteral(
        "INSERT INTO CLIENTI (CLI_RAGSOC, CLI_RAGSOC2, CLI_INDIRIZZO, CLI_CAP, CLI_CITTA, CLI_NAZIONE, CLI_CODFIS, "
        "CLI_PARTIVA, CLI_ISCLI, CLI_U_MOD) VALUES (?, ?, 'VIA ROMA 1', '00100', 'ROMA', ?, '', ?, -1, "
        "'2018-05-01 10:00:00')"));
    static const char *const cognomi[] = {"ROSSI", "BIANCHI", "VERDI", "ESPOSITO", "RUSSO", "FERRARI", "COLOMBO", "RICCI"};
    for (int i = 1; i <= clienti; ++i) {
        // Every tenth customer is foreign. Of the Italian ones, those with an odd number get a VAT
        // number with the IT prefix and the even ones without: 7 gives IT00000000007, 8 gives
        // 00000000008, 10 gives ATU00000010. At 50,000 customers that is 25,000 prefixes for the
        // upgrade to deal with.
        const bool estero = i % 10 == 0;
        // A third of the customers have NULL as second name, so the upgrade meets both empty and
        // filled columns.
        inserisci(cli, {QStringLiteral("%1 %2").arg(QLatin1String(cognomi[i % 8])).arg(i),
                        i % 3 == 0 ? QVariant() : QVariant(QStringLiteral("NOME %1").arg(i)),
                        estero ? QStringLiteral("AT") : QStringLiteral("IT"),
                        estero ? QStringLiteral("ATU%1").arg(i, 8, 10, QLatin1Char('0'))
                               : QStringLiteral("%1%2").arg(i % 2 ? QStringLiteral("IT") : QString()).arg(i, 11, 10, QLatin1Char('0'))});
    }
    QSqlQuery tes = prepara(conn, QStringLiteral(
        "INSERT INTO TESDOC (TD_TIPO, TD_NUMERO, TD_LETT, TD_DATDOC, TD_CAUSALE, TD_PAGAMENTO, TD_CLI_ID, TD_RAGSOC, "
        "TD_IMPONIBILE, TD_IVA, TD_TOTALE, TD_CODIVA1, TD_IMPONIBILE1, TD_IVA1, TD_U_MOD) "
        "VALUES (?, ?, '', ?, 'VENDITA', 'RIMESSA DIRETTA', ?, 'CLIENTE', ?, ?, ?, '22', ?, ?, ?)"));
    QSqlQuery rig = prepara(conn, QStringLiteral(
        "INSERT INTO RIGDOC (RD_TD_ID, RD_NUMRIG, RD_CODART, RD_DESART, RD_CODIVA, RD_QUAART, RD_PREZZO, RD_SCONTO, "
        "RD_TOTALE, RD_COSMED, RD_U_MOD) VALUES (?, 1, ?, 'ARTICOLO', '22', 2, ?, 0, ?, 1.25, ?)"));
    // Receipts, delivery notes, invoices and quotes in turn: receipts and
    // invoices move cash, the others do not.
    static const char *const tipi[] = {"S", "D", "F", "P"};
    const QDate primo(2015, 1, 1);
    for (int i = 1; i <= documenti; ++i) {
        // Sixty documents share a date: numbers 60 to 119 fall on 2015-01-02, and number 200,000
        // falls on 2024-02-16.
        const QString data = primo.addDays(i / 60).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 10:00:00");
        const double imponibile = 10 + i % 500;
        // The type follows i % 4 and the number i / 4 + 1, so a number does not repeat within a
        // type: documents 1, 2 and 3 are D, F and P number 1, document 4 is S number 2.
        inserisci(tes, {QLatin1String(tipi[i % 4]), i / 4 + 1, data, 1 + i % clienti, imponibile, imponibile * 0.22,
                        imponibile * 1.22, imponibile, imponibile * 0.22, data});
        // The row takes i as its header's id. Quantity 2 at half the taxable amount makes the row
        // agree with the header: for i = 90 the taxable amount is 100, the VAT 22, the total 122,
        // and the row is 2 at 50.
        inserisci(rig, {i, QStringLiteral("ART%1").arg(1 + i % articoli, 6, 10, QLatin1Char('0')), imponibile / 2,
                        imponibile, data});
    }
    esegui(conn, QStringLiteral("COMMIT"));
}

// Reads the first column of the first row, by position because count(*) has no name of its own. A
// failed query or an empty result gives -1, which is printed and does not stop the run.
qint64 conta(DbConnection &conn, const QString &sql)
{
    Recordset rs;
    return rs.open(conn, sql) && !rs.Eof() ? rs.Long(rs.fieldName(0)) : -1;
}

} // namespace

// The timings form a chain on one database file: each step starts from the state the previous one
// left, so they cannot be reordered or run singly.
int main(int argc, char **argv)
{
    ApplicazioneBenchmark app(argc, argv);
    // Messages go to stderr and are answered with OK at once; a dialog waiting for a click would
    // stop the run and count as upgrade time.
    SetMsgBoxHandler([](const MsgBoxRequest &r) {
        std::fprintf(stderr, "message: %s\n", qPrintable(r.text));
        return MsgBoxAnswer::kOk;
    });
    // An argument that is not a number converts to 0, and the run then goes on without documents.
    const int documenti = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200000;
    const int articoli = 200000, clienti = 50000;

    // Deleted with the database in it when main returns. The context is declared later and so
    // destroyed first, before the directory is removed.
    QTemporaryDir dir;
    const QString db = QDir(dir.path()).filePath(QStringLiteral("quindaro"));
    const QString modello = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("template/quindaro"));
    if (!QFile::copy(modello, db)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(modello));
        return 1;
    }
    // QFile::copy carries the template's permissions over, so a read-only template would give a
    // copy that cannot be upgraded.
    QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);

    AppContext ctx;
    if (!ctx.Conn.open(db))
        return 1;
    QElapsedTimer t;
    t.start();
    if (!AggiornaDB(ctx))
        return 1;
    std::printf("first start on the template:          %8.1f ms\n", t.nsecsElapsed() / 1e6);

    riportaIndietro(ctx.Conn);
    t.restart();
    riempi(ctx.Conn, articoli, clienti, documenti);
    std::printf("filling %d articles, %d customers, %d documents: %.1f s\n", articoli, clienti, documenti,
                t.nsecsElapsed() / 1e9);
    // The upgrade gets a new connection, as at a program start, without the page cache built up
    // while filling. The clock restarts after the open, so opening is not counted.
    ctx.Conn.close();
    if (!ctx.Conn.open(db))
        return 1;

    t.restart();
    if (!AggiornaDB(ctx))
        return 1;
    std::printf("upgrade from 3.0.5 (migration A etc.): %8.1f ms\n", t.nsecsElapsed() / 1e6);
    std::printf("  cash-book entries written: %lld, customers' VAT numbers stripped of IT: %lld\n",
                conta(ctx.Conn, QStringLiteral("SELECT count(*) FROM CASSA")),
                conta(ctx.Conn, QStringLiteral("SELECT count(*) FROM CLIENTI WHERE CLI_NAZIONE='IT' AND CLI_PARTIVA NOT LIKE 'IT%'")));

    // The upgrade just before has brought the version up to date, so this measures what an
    // ordinary start pays.
    t.restart();
    if (!AggiornaDB(ctx))
        return 1;
    std::printf("start on a current database:          %8.1f ms\n", t.nsecsElapsed() / 1e6);

    // Every start runs the version check only; force the every-run steps
    // (migration D over all customers among them) by recording an older version.
    ctx.Conn.execute(QStringLiteral("DELETE FROM VERSIONE"));
    ctx.Conn.execute(QStringLiteral("INSERT INTO VERSIONE VALUES (3, 1, 8, '2025-01-01 00:00:00')"));
    t.restart();
    if (!AggiornaDB(ctx))
        return 1;
    std::printf("upgrade from 3.1.8 (every-run steps): %8.1f ms\n", t.nsecsElapsed() / 1e6);
    return 0;
}
