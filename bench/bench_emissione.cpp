// Times the issue of a receipt of 500 rows from the document window with the
// simulated fiscal printer on: the issue button's whole work (checks, the
// one unit of work storing head, cash, rows and stock, the receipt sent from
// the stored document, the window reloaded). Beside it, the limit on the
// same machine and data: the same head and rows inserted through SQLite's C
// API with one prepared statement in one transaction. Medians of several
// rounds, with the spread, in wall time.
//
//   bench_emissione [rows]
#include "NegozioDiProva.h"
#include "data/AppContext.h"
#include "data/modPaesi.h"
#include "data/modUpgrade.h"
#include "documents/RigheFattura.h"
#include "documents/frmFatturazione.h"
#include "fiscal/Fiskora.h"
#include "fiscal/modFiskora.h"
#include "shell/ModIni.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <vector>

namespace {

constexpr int kRound = 5;
constexpr int kArticoli = 50;
constexpr long kSimulata = 0;

struct Misura
{
    double mediana = 0, minimo = 0, massimo = 0;
};

// `prova` answers the milliseconds of the part it times.
Misura misura(const std::function<double()> &prova)
{
    std::vector<double> ms;
    for (int round = -1; round < kRound; ++round) {
        const double m = prova();
        if (round >= 0)
            ms.push_back(m);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front(), ms.back()};
}

QString codice(int i) { return QStringLiteral("ART%1").arg(i % kArticoli, 3, 10, QLatin1Char('0')); }

void articoli(DbConnection &conn)
{
    sqlite3 *db = conn.handle();
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (int i = 0; i < kArticoli; ++i) {
        const QByteArray c = codice(i).toUtf8();
        const QByteArray sql = "INSERT INTO ARTICOLI (AR_CODICE, AR_DESCRIZIONE, AR_IVA, AR_COSTO, AR_P1) VALUES ('" + c
                               + "', 'ARTICOLO " + c + "', '" + (i % 2 ? "10" : "22") + "', 1.5, 3);"
                               + "INSERT INTO MAGAZZINO (MG_TIPOMAG, MG_CODICE, MG_QUANTI, MG_PR_MED_CAR, MG_PR_ULT_CAR) "
                                 "VALUES (1, '" + c + "', 1000000, 1.5, 1.5)";
        sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

std::vector<RigaDocumento> righe(int n)
{
    std::vector<RigaDocumento> v;
    for (int i = 0; i < n; ++i) {
        RigaDocumento r;
        r.Codice = codice(i);
        r.Descrizione = QStringLiteral("ARTICOLO ") + r.Codice;
        r.CodIva = i % kArticoli % 2 ? QStringLiteral("10") : QStringLiteral("22");
        r.Quantita = 1 + i % 3;
        r.Prezzo = Currency::fromUnits(3);
        r.Totale = Currency::fromDouble(3.0 * r.Quantita);
        v.push_back(r);
    }
    return v;
}

sqlite3_int64 documenti(DbConnection &conn)
{
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(conn.handle(), "SELECT count(*) FROM TESDOC WHERE TD_TIPO='S'", -1, &s, nullptr);
    sqlite3_step(s);
    const sqlite3_int64 n = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    return n;
}

// The limit: what storing the same head and rows costs the database itself.
void limite(DbConnection &conn, const std::vector<RigaDocumento> &v)
{
    sqlite3 *db = conn.handle();
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "INSERT INTO TESDOC (TD_TIPO, TD_NUMERO, TD_TOTALE) VALUES ('X', 1, 0)", nullptr, nullptr, nullptr);
    const sqlite3_int64 testa = sqlite3_last_insert_rowid(db);
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO RIGDOC (RD_TD_ID, RD_NUMRIG, RD_CODART, RD_DESART, RD_CODIVA, RD_QUAART, RD_PREZZO,"
                       " RD_SCONTO, RD_TOTALE, RD_COSMED) VALUES (?,?,?,?,?,?,?,?,?,?)",
                       -1, &s, nullptr);
    int numero = 0;
    for (const RigaDocumento &r : v) {
        const QByteArray c = r.Codice.toUtf8(), d = r.Descrizione.toUtf8(), iva = r.CodIva.toUtf8();
        sqlite3_bind_int64(s, 1, testa);
        sqlite3_bind_int(s, 2, ++numero);
        sqlite3_bind_text(s, 3, c.constData(), int(c.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 4, d.constData(), int(d.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 5, iva.constData(), int(iva.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(s, 6, r.Quantita);
        sqlite3_bind_double(s, 7, r.Prezzo.toDouble());
        sqlite3_bind_double(s, 8, r.Sconto);
        sqlite3_bind_double(s, 9, r.Totale.toDouble());
        sqlite3_bind_double(s, 10, 1.5);
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    const int n = argc > 1 ? atoi(argv[1]) : 500;

    NegozioDiProva negozio;
    if (!negozio.prepara(true))
        return 1;
    // The shipped country, province and state lists the window reads.
    const QDir programma(QCoreApplication::applicationDirPath());
    for (const char *f : {"paesi.csv", "province.csv", "stati.txt"})
        QFile::copy(programma.filePath(QLatin1String(f)),
                    QFileInfo(negozio.db()).dir().filePath(QLatin1String(f)));
    AppContext ctx;
    ctx.Formati.FormatoValuta = QStringLiteral("#,##0.00");
    ctx.PercorsoDati = QFileInfo(negozio.db()).absolutePath() + QLatin1Char('/');
    ctx.UtenteCorrente = QStringLiteral("ADMIN");
    ctx.Proposte.DefaultCodIva = QStringLiteral("22");
    ctx.Proposte.DefaultPagamento = QStringLiteral("RIMESSA DIRETTA");
    SetPercorsoIniDati(ctx.PercorsoDati + QStringLiteral("Quindaro.ini"));
    SetPasswordInizialeAdmin([] { return QStringLiteral("x"); });
    if (!ctx.Conn.open(negozio.db()) || !AggiornaDB(ctx)) {
        std::fprintf(stderr, "the shop database could not be prepared\n");
        return 1;
    }
    SigleNazioni(ctx);
    articoli(ctx.Conn);
    const std::vector<RigaDocumento> v = righe(n);

    Ecr().EcrConnesso = true;
    Fiskora fiskora;
    fiskora.setModelloRegistratore(kSimulata);
    ctx.reg = &fiskora;
    // The simulated printer says once which mode it starts in.
    const int avvisi = negozio.messaggi();

    int emessi = 0;
    const Misura nostra = misura([&] {
        frmFatturazione w(ctx);
        w.resize(1000, 700);
        w.NuovoDocumento(false);
        QComboBox *tipo = w.findChild<QComboBox *>(QStringLiteral("cbTipoDoc"));
        tipo->setCurrentIndex(tipo->findText(QStringLiteral("SCONTRINO")));
        w.show();
        w.Righe().CaricaRighe(v);
        w.Totalizza();
        const sqlite3_int64 prima = documenti(ctx.Conn);
        QElapsedTimer t;
        t.start();
        w.cmdEmetti_Click();
        const double ms = t.nsecsElapsed() / 1e6;
        if (documenti(ctx.Conn) == prima + 1)
            ++emessi;
        return ms;
    });
    const Misura base = misura([&] {
        QElapsedTimer t;
        t.start();
        limite(ctx.Conn, v);
        return t.nsecsElapsed() / 1e6;
    });

    std::printf("%d rows, %d rounds each, median (min-max)\n", n, kRound);
    std::printf("%-40s %8.1f ms (%.1f-%.1f)   target < 2000 ms\n", "issue with the simulated printer", nostra.mediana,
                nostra.minimo, nostra.massimo);
    std::printf("%-40s %8.1f ms (%.1f-%.1f)\n", "limit: one statement, one transaction", base.mediana, base.minimo,
                base.massimo);
    std::printf("%-40s %8.1f x\n", "ratio", base.mediana > 0 ? nostra.mediana / base.mediana : 0.0);
    if (emessi != kRound + 1) {
        std::fprintf(stderr, "only %d of %d issues stored their document\n", emessi, kRound + 1);
        return 1;
    }
    return negozio.messaggi() != avvisi ? 1 : 0;
}
