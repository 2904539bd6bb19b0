// Times the loading of a supplier list of 100,000 rows and 8 columns into
// the in-memory database, as the import opens it: from a delimited text
// file and from an .xlsx workbook of the same data. Beside each, the limit
// on the same machine and data: `sqlite3 .import` of the same text file into
// an in-memory database (the CLI's own run, start-up included), and the
// same rows, already split, inserted through SQLite's C API with one
// prepared statement in one transaction. Each round times the limits and
// ours in turn; the medians are printed, with the memory each load took at
// its peak over what the process held before it.
//
//   bench_lettori [rows]
#include "data/modAdoCommon.h"
#include "lists/LettoriOrigine.h"
#include "platform/Database.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <cstring>
#include <functional>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <sqlite3.h>
#include <vector>

namespace {

constexpr int kRound = 5;
constexpr int kColonne = 8;

QStringList riga(int i)
{
    return {QStringLiteral("ART%1").arg(i, 6, 10, QLatin1Char('0')),
            QStringLiteral("80%1").arg(i, 11, 10, QLatin1Char('0')),
            QStringLiteral("Articolo di prova numero %1").arg(i),
            QString::number(1 + i % 40),
            QString::number(i % 7),
            QStringLiteral("%1.%2").arg(i % 500).arg(i % 100, 2, 10, QLatin1Char('0')),
            QStringLiteral("%1.%2").arg(i % 900).arg(i % 100, 2, 10, QLatin1Char('0')),
            QStringLiteral("22")};
}

void scriviCsv(const QString &path, int righe)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("CODICE,BARCODE,DESCRIZIONE,CAT1,CAT2,COSTO,PREZZO,IVA\r\n");
    for (int i = 1; i <= righe; ++i)
        f.write(riga(i).join(QLatin1Char(',')).toUtf8() + "\r\n");
}

void scriviXlsx(const QString &path, int righe)
{
    QuaZip zip(path);
    zip.open(QuaZip::mdCreate);
    auto membro = [&](const QString &nome, const QByteArray &testo) {
        QuaZipFile f(&zip);
        f.open(QIODevice::WriteOnly, QuaZipNewInfo(nome));
        f.write(testo);
        f.close();
    };
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    QByteArray sst = "<sst " + ns + ">";
    QByteArray dati = "<worksheet " + ns + "><sheetData>";
    int condivise = 0;
    const QStringList intestazione = {"CODICE", "BARCODE", "DESCRIZIONE", "CAT1", "CAT2", "COSTO", "PREZZO", "IVA"};
    for (int r = 0; r <= righe; ++r) {
        const QStringList v = r == 0 ? intestazione : riga(r);
        dati += "<row r=\"" + QByteArray::number(r + 1) + "\">";
        for (int c = 0; c < kColonne; ++c) {
            const QByteArray ref = QByteArray(1, char('A' + c)) + QByteArray::number(r + 1);
            if (r == 0 || c < 3) {
                sst += "<si><t>" + v[c].toUtf8() + "</t></si>";
                dati += "<c r=\"" + ref + "\" t=\"s\"><v>" + QByteArray::number(condivise++) + "</v></c>";
            } else {
                dati += "<c r=\"" + ref + "\"><v>" + v[c].toUtf8() + "</v></c>";
            }
        }
        dati += "</row>";
    }
    membro(QStringLiteral("xl/workbook.xml"),
           "<workbook " + ns + " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets><sheet name=\"Foglio1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    membro(QStringLiteral("xl/_rels/workbook.xml.rels"),
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>");
    membro(QStringLiteral("xl/sharedStrings.xml"), sst + "</sst>");
    membro(QStringLiteral("xl/worksheets/sheet1.xml"), dati + "</sheetData></worksheet>");
    zip.close();
}

// The C API's own speed on rows already split.
double limiteCApi(int righe)
{
    std::vector<QStringList> tutte;
    tutte.reserve(size_t(righe));
    for (int i = 1; i <= righe; ++i)
        tutte.push_back(riga(i));
    QElapsedTimer t;
    t.start();
    sqlite3 *db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db, "CREATE TABLE t (a,b,c,d,e,f,g,h)", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?,?,?,?,?,?,?,?)", -1, &st, nullptr);
    for (const QStringList &r : tutte) {
        sqlite3_reset(st);
        for (int c = 0; c < kColonne; ++c) {
            const QByteArray b = r[c].toUtf8();
            sqlite3_bind_text(st, c + 1, b.constData(), b.size(), SQLITE_TRANSIENT);
        }
        sqlite3_step(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return t.nsecsElapsed() / 1e6;
}

double limiteImport(const QString &csv)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral(":memory:"), QStringLiteral(".import --csv '") + csv
                                            + QStringLiteral("' t"), QStringLiteral("SELECT count(*) FROM t")});
    p.waitForFinished(-1);
    return t.nsecsElapsed() / 1e6;
}

// The resident memory of the process and its peak, in KiB; writing 5 to
// clear_refs starts a new peak from what is resident now.
long kib(const char *voce)
{
    // Read as a stream: the file reports no size.
    std::FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char riga[256];
    long v = 0;
    const size_t n = std::strlen(voce);
    while (std::fgets(riga, sizeof riga, f))
        if (std::strncmp(riga, voce, n) == 0)
            v = std::atol(riga + n);
    std::fclose(f);
    return v;
}

void nuovoPicco()
{
    // Freed memory the allocator still holds would be reused unseen.
    malloc_trim(0);
    if (std::FILE *f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

struct Misura
{
    double ms = 0;
    double mib = 0;   // peak over the resident memory before the load
    double sqlite = 0;   // of which the database's own pages and caches (MiB)
};

Misura nostro(const std::function<bool(DbConnection &, QString &)> &leggi)
{
    nuovoPicco();
    sqlite3_memory_highwater(1);
    const sqlite3_int64 basePagine = sqlite3_memory_used();
    const long prima = kib("VmRSS:");
    QElapsedTimer t;
    t.start();
    Misura m;
    {
        DbConnection conn;
        conn.openMemory();
        QString err;
        if (!leggi(conn, err))
            std::fprintf(stderr, "errore: %s\n", qPrintable(err));
        m.ms = t.nsecsElapsed() / 1e6;
        m.sqlite = double(sqlite3_memory_highwater(0) - basePagine) / 1048576.0;
    }
    m.mib = double(kib("VmHWM:") - prima) / 1024.0;
    return m;
}

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}


} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int righe = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("listino.csv"));
    const QString xlsx = dir.filePath(QStringLiteral("listino.xlsx"));
    scriviCsv(csv, righe);
    scriviXlsx(xlsx, righe);

    const bool cli = !QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty();
    std::vector<double> cApi, imp, testo, foglio, memTesto, memFoglio, dbTesto, dbFoglio;
    // One warm-up round, then the rounds that count, each timing all in turn.
    for (int round = -1; round < kRound; ++round) {
        const double c = limiteCApi(righe);
        const double i = cli ? limiteImport(csv) : 0;
        const Misura t = nostro([&](DbConnection &conn, QString &e) {
            return LeggiTestoDelimitato(conn, csv, true, QStringLiteral(","), e);
        });
        const Misura x = nostro([&](DbConnection &conn, QString &e) { return LeggiXlsx(conn, xlsx, true, e); });
        if (round < 0)
            continue;
        cApi.push_back(c);
        imp.push_back(i);
        testo.push_back(t.ms);
        foglio.push_back(x.ms);
        memTesto.push_back(t.mib);
        memFoglio.push_back(x.mib);
        dbTesto.push_back(t.sqlite);
        dbFoglio.push_back(x.sqlite);
    }
    const double mc = mediana(cApi), mi = mediana(imp), mt = mediana(testo), mx = mediana(foglio);
    std::printf("supplier list of %d rows, %d columns (median of %d rounds, timed in turn)\n", righe, kColonne, kRound);
    std::printf("limit, C API, split rows, one prepared INSERT: %8.1f ms\n", mc);
    if (cli)
        std::printf("limit, sqlite3 .import of the text file:      %8.1f ms\n", mi);
    std::printf("ours, delimited text:                          %8.1f ms  ratio %.2f to .import, %.2f to C API; "
                "peak +%.1f MiB, of which the database %.1f\n",
                mt, cli ? mt / mi : 0.0, mt / mc, mediana(memTesto), mediana(dbTesto));
    std::printf("ours, .xlsx workbook:                          %8.1f ms  ratio %.2f to .import, %.2f to C API; "
                "peak +%.1f MiB, of which the database %.1f (goal <= 2 to .import)\n",
                mx, cli ? mx / mi : 0.0, mx / mc, mediana(memFoglio), mediana(dbFoglio));
    return 0;
}
