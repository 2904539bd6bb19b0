// Timing of the supplier-list import on a list of 100,000 articles in a
// delimited text file: the preview (the file chosen, loaded and shown in the
// window's grid) and the update run (the file loaded again and every article
// inserted into a shop database, with categories, VAT associations and net
// prices). The limit beside them, timed in turn with the run in every round:
// .import of the same text file into a fresh database, done in this process
// as the sqlite3 shell does it, into a table of the register's own shape
// (its columns, collations and indexes, which the program's lookups need and
// any import into the register must keep up), and into a plain table as the
// shell makes it; the shell's own .import for reference. Beside them, what
// the register's writes cost alone, with its indexes and without. Prints the
// figures and ratios.
//
//   bench_importa          the list as a delimited text file
//   bench_importa xlsx     the same list as an .xlsx workbook (the limit
//                          stays the .import of the text file)
//   bench_importa [xlsx] N a list of N rows instead
//   bench_importa [xlsx] N R  and R rounds instead of 3
#include "data/AppContext.h"
#include "data/modAdoCommon.h"
#include "data/modUpgrade.h"
#include "lists/ImporterAggiorna.h"
#include "lists/ImporterPreset.h"
#include "lists/ImporterSorgente.h"
#include "lists/frmImportaLista.h"
#include "platform/AppPaths.h"
#include "platform/MsgBox.h"
#include "platform/iGrid.h"
#include "shell/ModIni.h"
#include "Misure.h"

#if __has_include("lists/LettoriOrigine.h")
#include "lists/LettoriOrigine.h"
#define QUINDARO_LETTORI_ORIGINE 1
#endif

#include <QApplication>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <sys/resource.h>
#include <functional>
#include <sqlite3.h>
#include <vector>

namespace {

int kRighe = 100000;   // the rows of the list; a number on the command line sets it
int kGiri = 3;         // the rounds; a second number sets them

double ms(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

bool scriviListino(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray b = "Codice;Descrizione;Barcode;Iva;Categoria;Costo;Sconto;Netto;Prezzo;Qta\r\n";
    b.reserve(kRighe * 80);
    for (int i = 1; i <= kRighe; ++i) {
        b += "F" + QByteArray::number(i).rightJustified(7, '0') + ";Articolo del fornitore numero "
             + QByteArray::number(i) + ";80" + QByteArray::number(10000000 + i) + ';' + (i % 5 ? "22%" : "10%")
             + ";Categoria " + QByteArray::number(i % 50) + ';' + QByteArray::number(i % 1000) + ",25;"
             + QByteArray::number(i % 30) + ';' + QByteArray::number(i % 700) + ",5;" + QByteArray::number(i % 900)
             + ",9;" + QByteArray::number(i % 12) + "\r\n";
    }
    return f.write(b) == b.size();
}

// The same list as a workbook: the heading and the texts as shared strings,
// the numbers as numbers, as a spreadsheet program writes them.
bool scriviListinoXlsx(const QString &testo, const QString &path)
{
    QFile f(testo);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> righe = f.readAll().split('\n');
    QByteArray sst, dati;
    int condivise = 0;
    auto xml = [](QByteArray t) {
        return t.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;");
    };
    int r = 0;
    for (QByteArray riga : righe) {
        if (riga.endsWith('\r'))
            riga.chop(1);
        if (riga.isEmpty())
            continue;
        ++r;
        dati += "<row r=\"" + QByteArray::number(r) + "\">";
        int c = 0;
        for (const QByteArray &v : riga.split(';')) {
            const QByteArray ref = QByteArray(1, char('A' + c++)) + QByteArray::number(r);
            if (v.isEmpty())
                continue;
            bool numero = false;
            QByteArray(v).replace(',', '.').toDouble(&numero);
            if (numero && r > 1 && !v.startsWith('0') && c != 3) {
                dati += "<c r=\"" + ref + "\"><v>" + QByteArray(v).replace(',', '.') + "</v></c>";
            } else {
                sst += "<si><t>" + xml(v) + "</t></si>";
                dati += "<c r=\"" + ref + "\" t=\"s\"><v>" + QByteArray::number(condivise++) + "</v></c>";
            }
        }
        dati += "</row>";
    }
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    auto membro = [&](const QString &nome, const QByteArray &testo) {
        QuaZipFile m(&zip);
        m.open(QIODevice::WriteOnly, QuaZipNewInfo(nome));
        m.write(testo);
        m.close();
    };
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    membro(QStringLiteral("xl/workbook.xml"),
           "<workbook " + ns + " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
           "<sheets><sheet name=\"Listino\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    membro(QStringLiteral("xl/_rels/workbook.xml.rels"),
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
           "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
           "Target=\"worksheets/sheet1.xml\"/></Relationships>");
    membro(QStringLiteral("xl/sharedStrings.xml"), "<sst " + ns + ">" + sst + "</sst>");
    membro(QStringLiteral("xl/worksheets/sheet1.xml"), "<worksheet " + ns + "><sheetData>" + dati + "</sheetData></worksheet>");
    zip.close();
    return true;
}

#ifndef QUINDARO_LETTORI_ORIGINE
// Without the program's readers in this build: a plain reader of a
// semicolon-separated file with a heading row, every column text.
bool leggiTesto(DbConnection &conn, const QString &path, bool header, const QString &, QString &error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = f.errorString();
        return false;
    }
    const QList<QByteArray> righe = f.readAll().split('\n');
    if (righe.isEmpty())
        return true;
    const int colonne = int(righe.first().count(';')) + 1;
    QStringList def, segni;
    for (int c = 0; c < colonne; ++c) {
        def << QStringLiteral("F%1").arg(c + 1);
        segni << QStringLiteral("?");
    }
    const QString tabella = QStringLiteral("\"") + QFileInfo(path).fileName() + QStringLiteral("\"");
    conn.execute(QStringLiteral("CREATE TABLE ") + tabella + QStringLiteral(" (") + def.join(',') + ')');
    conn.begin();
    const QString ins = QStringLiteral("INSERT INTO ") + tabella + QStringLiteral(" VALUES (") + segni.join(',') + ')';
    for (int i = header ? 1 : 0; i < righe.size(); ++i) {
        QByteArray r = righe[i];
        if (r.endsWith('\r'))
            r.chop(1);
        if (r.isEmpty())
            continue;
        QVariantList v;
        for (const QByteArray &x : r.split(';'))
            v << (x.isEmpty() ? QVariant() : QVariant(QString::fromLatin1(x)));
        conn.execute(ins, v);
    }
    return conn.commit();
}
#endif

// What the storage itself costs for the run's writes: the articles the run
// wrote, copied into a second shop database made the same way, with one
// lookup by code and one insert per article through statements prepared
// once, in transactions of as many articles as the run commits together.
// With `senzaIndici` the copy's ARTICOLI has no index at all (not even the
// code's key): the difference is what keeping the register's indexes costs.
// Milliseconds, or -1 when the copy could not be made.
double pavimento(DbConnection &fonte, DbConnection &copia, bool senzaIndici, double &cpu)
{
    cpu = -1;
    sqlite3 *da = fonte.handle(), *a = copia.handle();
    if (senzaIndici) {
        // The unique key is part of the table: a copy of the table without it.
        if (sqlite3_exec(a, "DROP TABLE ARTICOLI", nullptr, nullptr, nullptr) != SQLITE_OK)
            return -1;
        QByteArray def;
        sqlite3_stmt *d = nullptr;
        sqlite3_prepare_v2(da, "SELECT name, type FROM pragma_table_info('ARTICOLI')", -1, &d, nullptr);
        while (sqlite3_step(d) == SQLITE_ROW)
            def += QByteArray(def.isEmpty() ? "" : ",") + '"' + reinterpret_cast<const char *>(sqlite3_column_text(d, 0))
                   + "\" " + reinterpret_cast<const char *>(sqlite3_column_text(d, 1));
        sqlite3_finalize(d);
        if (sqlite3_exec(a, ("CREATE TABLE ARTICOLI (" + def + ")").constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            return -1;
    }
    const char *colonne = "AR_CODICE,AR_DESCRIZIONE,AR_BARCODE,AR_IVA,AR_CAT1,AR_CAT2,AR_COSTO,AR_P1,AR_U_MOD";
    const int n = 9;
    std::vector<sqlite3_value *> valori;
    sqlite3_stmt *leggi = nullptr, *cerca = nullptr, *scrivi = nullptr;
    if (sqlite3_prepare_v2(da, QByteArray("SELECT ").append(colonne).append(" FROM ARTICOLI ORDER BY rowid").constData(),
                           -1, &leggi, nullptr) != SQLITE_OK)
        return -1;
    while (sqlite3_step(leggi) == SQLITE_ROW)
        for (int i = 0; i < n; ++i)
            valori.push_back(sqlite3_value_dup(sqlite3_column_value(leggi, i)));
    sqlite3_finalize(leggi);
    double tempo = -1;
    bool riuscito = true;
    if (sqlite3_prepare_v2(a, "SELECT rowid FROM ARTICOLI WHERE AR_CODICE=?", -1, &cerca, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(a, QByteArray("INSERT INTO ARTICOLI (").append(colonne).append(") VALUES (?,?,?,?,?,?,?,?,?)").constData(),
                              -1, &scrivi, nullptr) == SQLITE_OK) {
        const double c0 = cpuUs();
        tempo = ms([&] {
            const size_t righe = valori.size() / n;
            for (size_t r = 0; r < righe; ++r) {
                if (r % AggiornamentoArticoli::kArticoliPerTransazione == 0
                    && sqlite3_exec(a, r ? "COMMIT; BEGIN IMMEDIATE" : "BEGIN IMMEDIATE", nullptr, nullptr, nullptr)
                           != SQLITE_OK)
                    riuscito = false;
                // Without the code's index the lookup would scan the table:
                // the copy without indexes writes only.
                if (!senzaIndici) {
                    sqlite3_bind_value(cerca, 1, valori[r * n]);
                    sqlite3_step(cerca);
                    sqlite3_reset(cerca);
                }
                for (int i = 0; i < n; ++i)
                    sqlite3_bind_value(scrivi, i + 1, valori[r * n + size_t(i)]);
                if (sqlite3_step(scrivi) != SQLITE_DONE)
                    riuscito = false;
                sqlite3_reset(scrivi);
            }
            if (sqlite3_exec(a, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
                riuscito = false;
        });
        cpu = (cpuUs() - c0) / 1000.0;
    }
    if (!riuscito)
        tempo = -1;
    sqlite3_finalize(cerca);
    sqlite3_finalize(scrivi);
    for (sqlite3_value *v : valori)
        sqlite3_value_free(v);
    return tempo;
}

// The register's table as the shop holds it: its CREATE TABLE and the
// CREATE INDEX of each of its indexes.
std::vector<QByteArray> schemaRegistro(DbConnection &negozio)
{
    std::vector<QByteArray> out;
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(negozio.handle(),
                       "SELECT sql FROM sqlite_master WHERE tbl_name='ARTICOLI' AND sql IS NOT NULL "
                       "ORDER BY type='index', name",
                       -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW)
        out.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    return out;
}

// The list's fields that the run stores, by position in its lines, and the
// register's columns they go to, for .import into the register's table.
struct CampoRegistro
{
    int campo;
    const char *colonna;
};
constexpr CampoRegistro kCampiRegistro[] = {{0, "AR_CODICE"}, {1, "AR_DESCRIZIONE"}, {2, "AR_BARCODE"},
                                            {3, "AR_IVA"},    {4, "AR_CAT1"},        {5, "AR_COSTO"},
                                            {7, "AR_P1"}};

// The limit measured in this process: what the sqlite3 shell's .import does
// with the text file, done here the same way: the file read, each line split
// at the separator, every field bound as text to one INSERT prepared once,
// all in one transaction, in a fresh database file beside the shop's.
// Without `registro`, into a plain table named by the heading, as the shell
// makes it; with it, into a table made by those statements (the register's
// own columns, collations and indexes), the fields the run stores bound to
// the columns it stores them in, and the time of the change as one text for
// every row. Wall milliseconds, the thread's processor milliseconds in
// `cpu`; -1 on failure.
double importInProcesso(const QString &testo, const QString &percorsoDb, double &cpu,
                        const std::vector<QByteArray> *registro = nullptr)
{
    QFile::remove(percorsoDb);
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(percorsoDb).constData(), &db) != SQLITE_OK)
        return -1;
    double tempo = -1;
    bool riuscito = true;
    const double c0 = cpuUs();
    tempo = ms([&] {
        QFile f(testo);
        if (!f.open(QIODevice::ReadOnly)) {
            riuscito = false;
            return;
        }
        const QByteArray dati = f.readAll();
        const char *p = dati.constData(), *fine = p + dati.size();
        auto riga = [&](std::vector<std::pair<const char *, int>> &campi) {
            campi.clear();
            if (p >= fine)
                return false;
            const char *eol = static_cast<const char *>(std::memchr(p, '\n', size_t(fine - p)));
            const char *fr = eol ? eol : fine;
            const char *fc = fr > p && fr[-1] == '\r' ? fr - 1 : fr;
            const char *c = p;
            for (;;) {
                const char *sep = static_cast<const char *>(std::memchr(c, ';', size_t(fc - c)));
                const char *fi = sep ? sep : fc;
                campi.emplace_back(c, int(fi - c));
                if (!sep)
                    break;
                c = sep + 1;
            }
            p = eol ? eol + 1 : fine;
            return true;
        };
        std::vector<std::pair<const char *, int>> campi;
        if (!riga(campi)) {
            riuscito = false;
            return;
        }
        QByteArray crea = "CREATE TABLE LISTINO (", ins = "INSERT INTO LISTINO VALUES (";
        for (size_t i = 0; i < campi.size(); ++i) {
            crea += (i ? ",\"" : "\"") + QByteArray(campi[i].first, campi[i].second) + "\" TEXT";
            ins += i ? ",?" : "?";
        }
        crea += ')';
        ins += ')';
        size_t colonne = campi.size();
        if (registro) {
            crea.clear();
            for (const QByteArray &s : *registro)
                crea += s + ';';
            ins = "INSERT INTO ARTICOLI (AR_U_MOD";
            for (const CampoRegistro &c : kCampiRegistro)
                ins += QByteArray(",") + c.colonna;
            ins += ") VALUES ('2026-01-01 00:00:00'";
            for (size_t i = 0; i < std::size(kCampiRegistro); ++i)
                ins += ",?";
            ins += ')';
            colonne = std::size(kCampiRegistro);
        }
        sqlite3_stmt *st = nullptr;
        if (sqlite3_exec(db, crea.constData(), nullptr, nullptr, nullptr) != SQLITE_OK
            || sqlite3_prepare_v2(db, ins.constData(), -1, &st, nullptr) != SQLITE_OK
            || sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
            riuscito = false;
            sqlite3_finalize(st);
            return;
        }
        while (riga(campi)) {
            if (campi.size() == 1 && campi[0].second == 0)
                continue;
            for (size_t i = 0; i < colonne; ++i) {
                const size_t f = registro ? size_t(kCampiRegistro[i].campo) : i;
                if (f < campi.size())
                    sqlite3_bind_text(st, int(i) + 1, campi[f].first, campi[f].second, SQLITE_STATIC);
                else
                    sqlite3_bind_null(st, int(i) + 1);
            }
            if (sqlite3_step(st) != SQLITE_DONE)
                riuscito = false;
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            riuscito = false;
    });
    cpu = (cpuUs() - c0) / 1000.0;
    sqlite3_close(db);
    return riuscito ? tempo : -1;
}

// The shell's own .import of the text file into a fresh database: wall
// milliseconds (its start included), the child's processor milliseconds in
// `cpu`.
double importShell(const QString &testo, const QString &percorsoDb, double &cpu)
{
    QFile::remove(percorsoDb);
    rusage prima{}, dopo{};
    getrusage(RUSAGE_CHILDREN, &prima);
    QProcess shell;
    const double tempo = ms([&] {
        shell.start(QStringLiteral("sqlite3"), {percorsoDb});
        shell.waitForStarted();
        shell.write(QStringLiteral(".mode csv\n.separator ;\n.import '%1' LISTINO\n").arg(testo).toUtf8());
        shell.closeWriteChannel();
        shell.waitForFinished(120000);
    });
    getrusage(RUSAGE_CHILDREN, &dopo);
    auto msDi = [](const timeval &t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    cpu = msDi(dopo.ru_utime) - msDi(prima.ru_utime) + msDi(dopo.ru_stime) - msDi(prima.ru_stime);
    return shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == 0 ? tempo : -1;
}

// The process's resident memory now and at its peak since the last reset,
// in MiB (Linux: /proc/self/status; writing 5 to clear_refs resets the peak).
double memoriaMiB(const char *voce)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &r : f.readAll().split('\n'))
        if (r.startsWith(voce))
            return r.mid(int(std::strlen(voce))).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}
// Memory freed before (the preview's) is given back first, so the peak
// counts what the run itself takes.
void azzeraPicco()
{
    malloc_trim(0);
    if (std::FILE *f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
    sqlite3_memory_highwater(1);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool xlsx = argc > 1 && QByteArray(argv[1]) == "xlsx";
    for (int i = 1, numeri = 0; i < argc; ++i)
        if (const int n = QByteArray(argv[i]).toInt(); n > 0)
            (numeri++ == 0 ? kRighe : kGiri) = n;
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    int scatole = 0;
    SetMsgBoxHandler([&](const MsgBoxRequest &r) {
        if (++scatole < 5)
            std::fprintf(stderr, "box: %s\n", qPrintable(r.text));
        return r.defaultAnswer();
    });

    QTemporaryDir dati;
    const QString programma = QCoreApplication::applicationDirPath();
    AppPaths::setProgramFolder(programma);
    AppPaths::setDataFolder(dati.path());
    InitIni(dati.path());
    qputenv("XDG_CONFIG_HOME", dati.filePath(QStringLiteral("config")).toLocal8Bit());
    const QString db = dati.filePath(QStringLiteral("quindaro"));
    if (!QFile::copy(QDir(programma).filePath(QStringLiteral("template/quindaro")), db)) {
        std::fprintf(stderr, "no template database beside the program\n");
        return 1;
    }
    QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
    QFile::copy(QDir(programma).filePath(QStringLiteral("ITALIANO.dat")), QDir(programma).filePath(QStringLiteral("language.dat")));

    AppContext ctx;
    ctx.UtenteCorrente = QStringLiteral("ADMIN");
    ctx.PercorsoDati = dati.path() + QLatin1Char('/');
    SetPasswordInizialeAdmin([] { return QStringLiteral("x"); });
    if (!ctx.Conn.open(db) || !AggiornaDB(ctx)) {
        std::fprintf(stderr, "cannot build the shop: %s\n", qPrintable(ctx.Conn.lastErrorText()));
        return 1;
    }
    {
        QFile ini(dati.filePath(QStringLiteral("importer.ini")));
        ini.open(QIODevice::WriteOnly);
        ini.write(QByteArray("[PRESET]\r\nPRESET1=Grossista\r\nNAME1=G\r\n[G]\r\n")
                  + (xlsx ? "FILETYPE=XLSX\r\nFILETABLE=*\r\n" : "FILETYPE=CSV\r\nFILESEPARATOR=;\r\n") +
                  "FILEHASHEADING=1\r\nFIELD1=V,AR_CODICE,0\r\nFIELD2=V,AR_DESCRIZIONE,1\r\nFIELD3=V,AR_BARCODE,2\r\n"
                  "FIELD4=V,AR_IVA,3\r\nFIELD5=V,AR_CAT1,4\r\nFIELD6=X,AR_CAT2,\r\nFIELD7=V,AR_COSTO,5,6\r\n"
                  "FIELD8=V,AR_PREZZONETTO,7\r\nFIELD9=V,AR_P1,8\r\nFIELD10=V,QUANTITA,9\r\n"
                  "IVA_1=22%,22\r\nIVA_2=10%,10\r\n");
    }
    const QString listino = dati.filePath(QStringLiteral("listino.csv"));
    const QString cartella = dati.filePath(QStringLiteral("listino.xlsx"));
    if (!scriviListino(listino) || (xlsx && !scriviListinoXlsx(listino, cartella))) {
        std::fprintf(stderr, "cannot write the list\n");
        return 1;
    }
    const QString sorgenteScelta = xlsx ? cartella : listino;
#ifdef QUINDARO_LETTORI_ORIGINE
    RegistraLettoriOrigine();
    const char *lettore = "the program's readers";
#else
    RegistraLettoreOrigine(TipoConnessione::TestoDelimitato, leggiTesto);
    const char *lettore = "the benchmark's own text reader";
#endif
    frmImportaLista::SetScegliFile([&](QWidget *, const QString &, const QString &, const QString &) { return sorgenteScelta; });

    // Every round starts from the same shop, as it was before any import.
    const QString pulito = dati.filePath(QStringLiteral("quindaro-pulito"));
    ctx.Conn.close();
    QFile::copy(db, pulito);
    auto negozioPulito = [&] {
        ctx.Conn.close();
        QFile::remove(db);
        QFile::copy(pulito, db);
        QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
        return ctx.Conn.open(db);
    };
    if (!negozioPulito()) {
        std::fprintf(stderr, "cannot reopen the shop\n");
        return 1;
    }

    frmImportaLista w(ctx);
    w.show();
    QApplication::processEvents();
    auto *cb = w.findChild<QComboBox *>(QStringLiteral("cbPreset"));
    cb->setCurrentIndex(0);
    w.cbPreset_Click();

    // The rounds: the run and its limits timed in turn, on the same data.
    const QString fresco = dati.filePath(QStringLiteral("fresco.db"));
    Figura anteprima, run, runCpu, ancora, ancoraCpu, limite, limiteCpu, limiteRegistro, limiteRegistroCpu, shell, shellCpu, picco,
        piccoSqlite;
    const std::vector<QByteArray> registro = schemaRegistro(ctx.Conn);
    int righeAnteprima = 0;
    qint64 articoli = 0;
    for (int giro = 0; giro < kGiri; ++giro) {
        if (!negozioPulito()) {
            std::fprintf(stderr, "cannot reopen the shop\n");
            return 1;
        }
        w.show();
        anteprima.us.push_back(ms([&] {
            w.cmdSeleziona_Click();
            QApplication::processEvents();
        }));
        righeAnteprima = w.Griglia().RowCount();

        double cpu = 0;
        limite.us.push_back(importInProcesso(listino, fresco, cpu));
        limiteCpu.us.push_back(cpu);
        limiteRegistro.us.push_back(importInProcesso(listino, fresco, cpu, &registro));
        limiteRegistroCpu.us.push_back(cpu);

        // The run's peak memory over what the process held before it (the
        // preview grid's rows included in both).
        azzeraPicco();
        const double base = memoriaMiB("VmRSS:");
        const qint64 baseSqlite = sqlite3_memory_used();
        const double c0 = cpuUs();
        run.us.push_back(ms([&] { w.cmdAvvia_Click(); }));
        runCpu.us.push_back((cpuUs() - c0) / 1000.0);
        picco.us.push_back(memoriaMiB("VmHWM:") - base);
        piccoSqlite.us.push_back(double(sqlite3_memory_highwater(0) - baseSqlite) / 1048576.0);

        // The same list again over the articles it stored: every one updated.
        w.show();
        w.cmdSeleziona_Click();
        QApplication::processEvents();
        const double c1 = cpuUs();
        ancora.us.push_back(ms([&] { w.cmdAvvia_Click(); }));
        ancoraCpu.us.push_back((cpuUs() - c1) / 1000.0);

        shell.us.push_back(importShell(listino, fresco, cpu));
        shellCpu.us.push_back(cpu);
    }
    Recordset rs;
    rs.open(ctx.Conn, QStringLiteral("SELECT COUNT(*) FROM ARTICOLI"));
    articoli = rs.Long(0);
    rs.close();

    // How much of the run is the loading of the file alone.
    ImporterPreset preset = CaricaPreset(PercorsoImporter(ctx.PercorsoDati), 1);
    DbConnection sorgente;
    Recordset righe;
    const double caricamento = ms([&] { ApriSorgente(ctx, preset, sorgenteScelta, sorgente, righe); });
    righe.close();
    sorgente.close();

    // The storage's own cost of the run's writes, on a second shop, with the
    // register's indexes and without any.
    double storageCpu = -1, senzaIndiciCpu = -1;
    auto copia = [&](bool senzaIndici, double &cpu) {
        const QString db2 = dati.filePath(QStringLiteral("quindaro2"));
        QFile::remove(db2);
        QFile::copy(pulito, db2);
        QFile::setPermissions(db2, QFile::ReadOwner | QFile::WriteOwner);
        DbConnection c2;
        return c2.open(db2) ? pavimento(ctx.Conn, c2, senzaIndici, cpu) : -1.0;
    };
    const double storage = copia(false, storageCpu);
    const double senzaIndici = copia(true, senzaIndiciCpu);

    const double r = run.mediana(), l = limite.mediana(), sh = shell.mediana();
    std::printf("supplier list of %d rows as %s (%s); medians of %d rounds\n", kRighe,
                xlsx ? "an .xlsx workbook" : "a delimited text", lettore, kGiri);
    std::printf("preview:    %9.1f ms  (%d rows shown; limit 5000 ms)\n", anteprima.mediana(), righeAnteprima);
    std::printf("update run: %9.1f ms wall, %9.1f ms cpu  (%lld articles)\n", r, runCpu.mediana(), articoli);
    std::printf("  peak memory over what the process held before it: +%.1f MiB, of which SQLite's +%.1f MiB\n",
                picco.mediana(), piccoSqlite.mediana());
    std::printf("  of which loading the file: %9.1f ms\n", caricamento);
    const double lr = limiteRegistro.mediana(), lrc = limiteRegistroCpu.mediana();
    std::printf("limits, .import done in this process (one transaction):\n"
                "  into the register's table (its columns, collations and %d indexes):\n"
                "            %9.1f ms wall, %9.1f ms cpu\n"
                "  into a plain table, as the shell makes it:\n"
                "            %9.1f ms wall, %9.1f ms cpu\n",
                int(registro.size()) - 1, lr, lrc, l, limiteCpu.mediana());
    std::printf("sqlite3 shell .import of the same file into a plain table (start included):\n"
                "            %9.1f ms wall, %9.1f ms cpu\n", sh, shellCpu.mediana());
    std::printf("ratio run / .import into the register's table: %.2f wall, %.2f cpu (goal <= 2)\n", r / lr,
                runCpu.mediana() / lrc);
    std::printf("the same list run again over the articles it stored (every one updated):\n"
                "            %9.1f ms wall, %9.1f ms cpu; ratio to .import into the register's table: %.2f wall, "
                "%.2f cpu\n",
                ancora.mediana(), ancoraCpu.mediana(), ancora.mediana() / lr, ancoraCpu.mediana() / lrc);
    std::printf("ratio run / .import into a plain table: %.2f wall, %.2f cpu; to the shell's: %.2f wall, %.2f cpu\n",
                r / l, runCpu.mediana() / limiteCpu.mediana(), r / sh, runCpu.mediana() / shellCpu.mediana());
    std::printf("the same articles written straight into a second shop (lookup + insert,\n"
                "  prepared once, batches of %d): %9.1f ms wall, %9.1f ms cpu\n"
                "  into a plain ARTICOLI without indexes (insert only):   %9.1f ms wall, %9.1f ms cpu\n",
                AggiornamentoArticoli::kArticoliPerTransazione, storage, storageCpu, senzaIndici, senzaIndiciCpu);
    const double lc = limiteCpu.mediana();
    if (storage > 0 && senzaIndici > 0)
        std::printf("  index upkeep and lookups alone: %.1f ms cpu = %.2f x .import's cpu\n",
                    storageCpu - senzaIndiciCpu, (storageCpu - senzaIndiciCpu) / lc);
    if (storage > 0)
        std::printf("ratio storage alone / .import: %.2f cpu; run / storage alone: %.2f cpu\n", storageCpu / lc,
                    runCpu.mediana() / storageCpu);
    std::printf("ratio preview / .import: %.2f\n", anteprima.mediana() / l);
    return 0;
}
