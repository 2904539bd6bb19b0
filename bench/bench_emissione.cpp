// Times the issue of a receipt of 500 rows from the document window with the
// simulated fiscal printer on: the issue button's whole work (checks, the
// one unit of work storing head, cash, rows and stock, the receipt sent from
// the stored document, the window reloaded) and the turn of the event loop
// after it, where the receipt reaches the screen; and the store alone
// (ArchiviaDocumento on the document the window hands it). Beside them, the
// limit on the same machine and data: what the issue writes (the head, its
// cash row, each row and its stock movement, the receipt state) written
// through SQLite's C API with statements prepared once, in one transaction.
// The three are timed in turn, round after round; medians with the spread,
// in wall time, and the statements each runs. Beside the wall times, the
// processor time of the running thread, which a loaded machine disturbs less
// (it leaves out the waits for the disk and for a processor). The shop is of
// the size a counter meets after some years (200,000 articles with their
// stock, 50,000 customers, 200,000 documents with their rows): the writes
// then cost what they cost in a shop, deeper indexes included.
//
//   bench_emissione [rows] [rounds]
#include "ApplicazioneBenchmark.h"
#include "NegozioDiProva.h"
#include "StoricoDiProva.h"
#include "data/AppContext.h"
#include "data/modPaesi.h"
#include "data/modUpgrade.h"
#include "documents/ArchiviaDocumento.h"
#include "documents/DocumentNumbering.h"
#include "documents/RigheFattura.h"
#include "documents/frmFatturazione.h"
#include "fiscal/Fiskora.h"
#include "fiscal/modFiskora.h"
#include "platform/Database.h"
#include "shell/ModIni.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <ctime>
#include <vector>

namespace {

constexpr int kRound = 15;   // rounds by default
constexpr int kArticoli = 50;   // the articles the receipt sells
constexpr int kStoricoArticoli = 200000, kStoricoClienti = 50000, kStoricoDocumenti = 200000;
constexpr long kSimulata = 0;

struct Misura
{
    double mediana = 0, minimo = 0, massimo = 0;
};

// Processor time of this thread so far, in ms.
double processore()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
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

// Statements the database runs while `prova` runs (each statement once,
// however many rows it steps through).
int istruzioni(DbConnection &conn, const std::function<void()> &prova)
{
    int n = 0;
    sqlite3_trace_v2(
        conn.handle(), SQLITE_TRACE_STMT,
        [](unsigned, void *contatore, void *, void *) {
            ++*static_cast<int *>(contatore);
            return 0;
        },
        &n);
    prova();
    sqlite3_trace_v2(conn.handle(), 0, nullptr, nullptr);
    return n;
}

void testo(sqlite3_stmt *s, int i, const QString &t)
{
    const QByteArray b = t.toUtf8();
    sqlite3_bind_text(s, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

// The limit: what the issue writes, written by the database itself. The
// head, its cash row, each row and its stock row, and the receipt state,
// through statements prepared once, bound per row, in one transaction.
class Limite
{
public:
    explicit Limite(sqlite3 *db) : m_db(db)
    {
        prepara(m_testa, "INSERT INTO TESDOC (TD_TIPO, TD_NUMERO, TD_LETT, TD_DATDOC, TD_CAUSALE, TD_PAGAMENTO, "
                         "TD_TRASPORTO, TD_COLLI, TD_ASPETTO, TD_DDTVENDITA, TD_DDTFATTURATO, TD_NOTE, TD_CLI_ID, "
                         "TD_RAGSOC, TD_RAGSOC2, TD_INDIRIZZO, TD_CAP, TD_CITTA, TD_NAZIONE, TD_CODFIS, TD_PARTIVA, "
                         "TD_DESTINAZIONE, TD_IMPONIBILE, TD_IVA, TD_TOTALE, TD_CODIVA1, TD_IMPONIBILE1, TD_IVA1, "
                         "TD_CODIVA2, TD_IMPONIBILE2, TD_IVA2, TD_CODIVA3, TD_IMPONIBILE3, TD_IVA3, TD_CODIVA4, "
                         "TD_IMPONIBILE4, TD_IVA4, TD_CODIVA5, TD_IMPONIBILE5, TD_IVA5, TD_TIPODOCEXT, TD_NUMDOCEXT, "
                         "TD_DATDOCEXT, TD_U_MOD) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,"
                         "?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        prepara(m_cassa, "INSERT INTO CASSA (CA_TIPO, CA_CAUSALE, CA_DATA, CA_CLI_FOR_ID, CA_DESCRIZIONE, CA_TIPODOC, "
                         "CA_NUMDOC, CA_LETT_DOC, CA_DATDOC, CA_DOC_ID, CA_IMPORTO, CA_MEZPAG, CA_SCADENZA, CA_PAGATO, "
                         "CA_NOTA, CA_USER, CA_U_MOD) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        prepara(m_riga, "INSERT INTO RIGDOC (RD_TD_ID, RD_NUMRIG, RD_CODART, RD_DESART, RD_CODIVA, RD_QUAART, "
                        "RD_PREZZO, RD_SCONTO, RD_TOTALE, RD_COSMED, RD_U_MOD, RD_UTENTE, RD_NUMDDT) "
                        "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)");
        prepara(m_magazzino, "UPDATE MAGAZZINO SET MG_QUANTI = COALESCE(MG_QUANTI, 0) + ?, MG_U_MOD = ? "
                             "WHERE MG_TIPOMAG = 1 AND MG_CODICE = ?");
        prepara(m_stato, "UPDATE TESDOC SET TD_STATOSCONTRINO = 2 WHERE TD_ID = ?");
    }
    ~Limite()
    {
        for (sqlite3_stmt *s : {m_testa, m_cassa, m_riga, m_magazzino, m_stato})
            sqlite3_finalize(s);
    }

    void scrivi(const Documento &d, int numero)
    {
        const TestataDocumento &t = d.Testata;
        const QString adesso = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        const QString data = t.DataDocumento.toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
        sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);

        int i = 0;
        testo(m_testa, ++i, t.Tipo);
        sqlite3_bind_int(m_testa, ++i, numero);
        testo(m_testa, ++i, t.Letterale.trimmed());
        testo(m_testa, ++i, data);
        testo(m_testa, ++i, t.Causale);
        testo(m_testa, ++i, t.Pagamento);
        testo(m_testa, ++i, t.Trasporto);
        sqlite3_bind_double(m_testa, ++i, 0);
        testo(m_testa, ++i, t.Aspetto);
        sqlite3_bind_int(m_testa, ++i, 0);
        sqlite3_bind_int(m_testa, ++i, 0);
        testo(m_testa, ++i, t.Note);
        sqlite3_bind_int(m_testa, ++i, -1);
        for (const QString *c : {&t.RagSoc, &t.RagSoc2, &t.Indirizzo, &t.Cap, &t.Citta, &t.Nazione, &t.CodFisc,
                                 &t.PartIva, &t.Destinazione})
            testo(m_testa, ++i, *c);
        for (Currency c : {d.Totali.Imponibile, d.Totali.Iva, d.Totali.Totale})
            sqlite3_bind_double(m_testa, ++i, c.toDouble());
        for (int n = 0; n < 5; ++n) {
            testo(m_testa, ++i, d.RiepilogoIva[size_t(n)].Codice.trimmed());
            sqlite3_bind_double(m_testa, ++i, d.RiepilogoIva[size_t(n)].Imponibile.toDouble());
            sqlite3_bind_double(m_testa, ++i, d.RiepilogoIva[size_t(n)].Imposta.toDouble());
        }
        testo(m_testa, ++i, QString());
        testo(m_testa, ++i, QString());
        sqlite3_bind_null(m_testa, ++i);
        testo(m_testa, ++i, adesso);
        sqlite3_step(m_testa);
        sqlite3_reset(m_testa);
        const sqlite3_int64 testa = sqlite3_last_insert_rowid(m_db);

        for (const RigaScadenza &s : d.Scadenze) {
            if (s.MezPag <= 0)
                continue;
            i = 0;
            testo(m_cassa, ++i, QStringLiteral("E"));
            sqlite3_bind_int(m_cassa, ++i, 1);
            testo(m_cassa, ++i, adesso);
            sqlite3_bind_int(m_cassa, ++i, -1);
            testo(m_cassa, ++i, s.Descrizione);
            testo(m_cassa, ++i, t.Tipo);
            sqlite3_bind_int(m_cassa, ++i, numero);
            testo(m_cassa, ++i, t.Letterale.trimmed());
            testo(m_cassa, ++i, data);
            sqlite3_bind_int64(m_cassa, ++i, testa);
            sqlite3_bind_double(m_cassa, ++i, s.Importo.toDouble());
            sqlite3_bind_int(m_cassa, ++i, s.MezPag);
            testo(m_cassa, ++i, s.DataScadenza.toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
            sqlite3_bind_int(m_cassa, ++i, s.Pagato ? -1 : 0);
            testo(m_cassa, ++i, QString());
            testo(m_cassa, ++i, QStringLiteral("ADMIN"));
            testo(m_cassa, ++i, adesso);
            sqlite3_step(m_cassa);
            sqlite3_reset(m_cassa);
        }

        int numeroRiga = 0;
        for (const RigaDocumento &r : d.Righe) {
            const QByteArray c = r.Codice.toUtf8();
            i = 0;
            sqlite3_bind_int64(m_riga, ++i, testa);
            sqlite3_bind_int(m_riga, ++i, ++numeroRiga);
            sqlite3_bind_text(m_riga, ++i, c.constData(), int(c.size()), SQLITE_TRANSIENT);
            testo(m_riga, ++i, r.Descrizione);
            testo(m_riga, ++i, r.CodIva);
            sqlite3_bind_double(m_riga, ++i, r.Quantita);
            sqlite3_bind_double(m_riga, ++i, r.Prezzo.toDouble());
            sqlite3_bind_double(m_riga, ++i, r.Sconto);
            sqlite3_bind_double(m_riga, ++i, r.Totale.toDouble());
            sqlite3_bind_double(m_riga, ++i, 1.5);
            testo(m_riga, ++i, adesso);
            testo(m_riga, ++i, QStringLiteral("ADMIN"));
            sqlite3_bind_null(m_riga, ++i);
            sqlite3_step(m_riga);
            sqlite3_reset(m_riga);

            sqlite3_bind_double(m_magazzino, 1, -r.Quantita);
            testo(m_magazzino, 2, adesso);
            sqlite3_bind_text(m_magazzino, 3, c.constData(), int(c.size()), SQLITE_TRANSIENT);
            sqlite3_step(m_magazzino);
            sqlite3_reset(m_magazzino);
        }
        sqlite3_bind_int64(m_stato, 1, testa);
        sqlite3_step(m_stato);
        sqlite3_reset(m_stato);
        sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    }

private:
    void prepara(sqlite3_stmt *&s, const char *sql)
    {
        if (sqlite3_prepare_v2(m_db, sql, -1, &s, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "limit statement: %s\n", sqlite3_errmsg(m_db));
    }

    sqlite3 *m_db;
    sqlite3_stmt *m_testa = nullptr, *m_cassa = nullptr, *m_riga = nullptr, *m_magazzino = nullptr,
                 *m_stato = nullptr;
};

// F10 and the turn of the event loop that follows it: the lines the
// simulated printer handed to its roll reach the screen there, so the clerk
// sees the receipt only after it. Out of line, so that a profiler can count
// the rounds alone, without the first one that warms up:
//   valgrind --tool=callgrind --toggle-collect='*F10(*'             (6 issues)
//   valgrind --tool=callgrind --toggle-collect='*Limite::scrivi*'  (7 limits)
[[gnu::noinline]] void F10(frmFatturazione &w)
{
    w.cmdEmetti_Click();
    QCoreApplication::processEvents();
}
[[gnu::noinline]] void riscaldamento(frmFatturazione &w)
{
    w.cmdEmetti_Click();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();   // and whatever the first showing left
}

} // namespace

int main(int argc, char **argv)
{
    // The simulated printer keeps its counters in the per-user settings: in
    // a folder of the run's own, not in the user's.
    QTemporaryDir configurazione;
    if (!configurazione.isValid())
        return 1;
    qputenv("XDG_CONFIG_HOME", configurazione.path().toLocal8Bit());
    ApplicazioneBenchmark app(argc, argv);
    const int n = argc > 1 ? atoi(argv[1]) : 500;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : kRound;

    NegozioDiProva negozio;
    if (!negozio.prepara(true))
        return 1;
    // The shipped country, province and state lists the window reads.
    const QDir programma(QCoreApplication::applicationDirPath());
    for (const char *f : {"paesi.csv", "province.csv", "stati.txt"})
        QFile::copy(programma.filePath(QLatin1String(f)),
                    QFileInfo(negozio.db()).dir().filePath(QLatin1String(f)));
    // What the program reads from a file (the language texts, the country
    // lists) it keeps until the file changes, but a file changed in the
    // last two seconds is read again each time (its time stamp may not show
    // the next change): a shop's files are older than the run's copies.
    QThread::sleep(3);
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
    // The shop as the counter meets it after some years: its articles with
    // their stock, its customers, its documents with their rows.
    QElapsedTimer preparazione;
    preparazione.start();
    popola(ctx, kStoricoArticoli, kStoricoClienti, kStoricoDocumenti, {2, true});
    articoli(ctx.Conn);
    const double secondiStorico = preparazione.elapsed() / 1000.0;
    const std::vector<RigaDocumento> v = righe(n);

    StatoFiscale(ctx).EcrConnesso = true;
    Fiskora fiskora(ctx);
    fiskora.setModelloRegistratore(kSimulata);
    ctx.reg = &fiskora;
    // The simulated printer says once which mode it starts in.
    const int avvisi = negozio.messaggi();

    // The window as the clerk leaves it before F10: a new receipt, its rows
    // loaded and totalled.
    const auto finestra = [&](frmFatturazione &w) {
        w.resize(1000, 700);
        w.NuovoDocumento(false);
        QComboBox *tipo = w.findChild<QComboBox *>(QStringLiteral("cbTipoDoc"));
        tipo->setCurrentIndex(tipo->findText(QStringLiteral("SCONTRINO")));
        w.show();
        w.Righe().CaricaRighe(v);
        w.Totalizza();
    };
    // The document the window stores, for the store timed alone.
    Documento documento;
    {
        frmFatturazione w(ctx);
        finestra(w);
        documento = w.Valori();
    }
    const auto prossimo = [&] {
        return NumeroDocumento(ctx, documento.Testata.Tipo, documento.Testata.Letterale, documento.Testata.DataDocumento)
            .Numero;
    };

    int emessi = 0, archiviati = 0, prove = 0;
    double cpuEmissione = 0, cpuArchivio = 0, cpuLimite = 0;   // of the last run of each
    const auto emissione = [&](bool primo = false) {
        frmFatturazione w(ctx);
        finestra(w);
        // What showing the window before F10 left for the event loop is done
        // before the clock starts.
        QCoreApplication::processEvents();
        const sqlite3_int64 prima = documenti(ctx.Conn);
        const double cpu = processore();
        QElapsedTimer t;
        t.start();
        if (primo)
            riscaldamento(w);
        else
            F10(w);
        const double ms = t.nsecsElapsed() / 1e6;
        cpuEmissione = processore() - cpu;
        if (documenti(ctx.Conn) == prima + 1)
            ++emessi;
        return ms;
    };
    const auto archiviazione = [&] {
        Documento d = documento;
        d.Testata.Numero = prossimo();
        const double cpu = processore();
        QElapsedTimer t;
        t.start();
        const EsitoArchiviazione e = ArchiviaDocumento(ctx, d, OpzioniArchiviazione());
        const double ms = t.nsecsElapsed() / 1e6;
        cpuArchivio = processore() - cpu;
        if (e.Stato == StatoArchiviazione::Archiviato)
            ++archiviati;
        return ms;
    };
    Limite limite(ctx.Conn.handle());
    const auto base = [&] {
        const int numero = prossimo();
        const double cpu = processore();
        QElapsedTimer t;
        t.start();
        limite.scrivi(documento, numero);
        const double ms = t.nsecsElapsed() / 1e6;
        cpuLimite = processore() - cpu;
        return ms;
    };

    // The three timed in turn, round after round; the first round warms up.
    std::vector<double> tutta, sola, limiti, cpuTutta, cpuSola, cpuLimiti;
    for (int round = -1; round < rounds; ++round) {
        ++prove;
        const double a = emissione(round < 0), b = archiviazione(), c = base();
        if (round >= 0) {
            tutta.push_back(a);
            cpuTutta.push_back(cpuEmissione);
            cpuSola.push_back(cpuArchivio);
            cpuLimiti.push_back(cpuLimite);
            sola.push_back(b);
            limiti.push_back(c);
        }
    }
    const auto mediana = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return Misura{v[v.size() / 2], v.front(), v.back()};
    };
    const Misura nostra = mediana(tutta), archivio = mediana(sola), floor = mediana(limiti);
    const Misura cpuNostra = mediana(cpuTutta), cpuArchivioSolo = mediana(cpuSola), cpuFloor = mediana(cpuLimiti);

    const int istruzioniArchivio = istruzioni(ctx.Conn, [&] { archiviazione(); });
    const int istruzioniEmissione = istruzioni(ctx.Conn, [&] { emissione(); });
    const int istruzioniLimite = istruzioni(ctx.Conn, [&] { base(); });
    ++prove;

    std::printf("shop: %d articles with their stock, %d customers, %d documents of 2 rows (made in %.1f s)\n",
                kStoricoArticoli, kStoricoClienti, kStoricoDocumenti, secondiStorico);
    std::printf("%d rows, %d rounds each, timed in turn, median (min-max)\n", n, rounds);
    std::printf("%-44s %8.1f ms (%.1f-%.1f)   %5d statements\n", "issue (F10, simulated printer, reload)",
                nostra.mediana, nostra.minimo, nostra.massimo, istruzioniEmissione);
    std::printf("%-44s %8.1f ms (%.1f-%.1f)   %5d statements\n", "store alone (ArchiviaDocumento)", archivio.mediana,
                archivio.minimo, archivio.massimo, istruzioniArchivio);
    std::printf("%-44s %8.1f ms (%.1f-%.1f)   %5d statements\n",
                "limit: same writes, C API, one transaction", floor.mediana, floor.minimo, floor.massimo,
                istruzioniLimite);
    std::printf("%-44s %8.1f x   goal <= 3\n", "ratio, issue / limit",
                floor.mediana > 0 ? nostra.mediana / floor.mediana : 0.0);
    std::printf("%-44s %8.1f x\n", "ratio, store alone / limit",
                floor.mediana > 0 ? archivio.mediana / floor.mediana : 0.0);
    std::printf("%-44s %8.1f / %.1f / %.1f ms   issue / limit %.1f x\n", "processor time: issue / store / limit",
                cpuNostra.mediana, cpuArchivioSolo.mediana, cpuFloor.mediana,
                cpuFloor.mediana > 0 ? cpuNostra.mediana / cpuFloor.mediana : 0.0);
    if (emessi != prove || archiviati != prove) {
        std::fprintf(stderr, "only %d and %d of %d issues stored their document\n", emessi, archiviati, prove);
        return 1;
    }
    return negozio.messaggi() != avvisi ? 1 : 0;
}
