// The schema upgrade: version check, the fifty steps in their fixed order,
// and the few steps this program adds (the last-load cost of MAGAZZINO, the
// stock rules of the causals, the search indexes).
//
// Every statement of the upgrade takes effect on its own. The whole run still
// goes in one transaction: a fatal failure commits what came before it, so
// the earlier steps stay applied just as if each had been written alone, but
// a first start on an old shop database with a hundred thousand documents no
// longer writes them to disk one by one.
#include "data/modUpgrade.h"

#include "data/Dialetto.h"
#include "data/NatureIva.h"
#include "RigheModello.h"
#include "data/Schema.h"
#include "data/modAdoCommon.h"
#include "data/modGlobal.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace {

PasswordIniziale &passwordAdmin()
{
    static PasswordIniziale p;
    return p;
}

constexpr int kTipoMagazzino = 1;   // the stock type the program's windows show
constexpr int kCommitTentativi = 50;
constexpr int kCommitPausaMs = 100;

// Seed rows, as the upgrade inserts them.
struct Documento { const char *codice, *descrizione, *causale; bool pagamento; };
const Documento kDocumenti[] = {
    {"F", "FATTURA IMMEDIATA", "VENDITA", true},
    {"D", "DOCUMENTO DI TRASPORTO", "VENDITA", true},
    {"V", "FATTURA DIFFERITA", "VENDITA", true},
    {"N", "NOTA DI CREDITO", "VENDITA", true},
};

struct Causale { int id; const char *descrizione, *clifor, *doc, *docext; bool carico, valoreCosto; };
const Causale kCausali[] = {
    {1, "VENDITA", "C", "DFS", nullptr, false, false},
    {2, "RESO DA CLIENTE", "C", "M", "D-", true, false},
    {3, "RESO A FORNITORE", "F", "D", nullptr, false, true},
    {10, "RETTIFICA AUMENTO", nullptr, "M", nullptr, true, true},
    {11, "RETTIFICA DIMINUZIONE", nullptr, "M", nullptr, false, true},
    {12, "ARRIVO MERCE", "F", "M", "DF-", true, true},
};
const Causale kCausaliLavorazione[] = {
    {16, "CONTO LAVORAZIONE", "F", "D", nullptr, false, false},
    {17, "RESO CONTO LAVORAZIONE", "F", "M", "D-", true, false},
};

// How each seeded causal moves the shop's stock. These rows used to come
// with the template only, so a database whose CAUMAG is empty moved no stock
// at all; the upgrade now adds the row of a seeded causal that has none.
struct RegolaMagazzino { int id; const char *descrizione; int segno; };
const RegolaMagazzino kRegole[] = {
    {1, "VENDITA", -1},           {2, "RESO DA CLIENTE", 1},        {3, "RESO A FORNITORE", -1},
    {10, "RETTIFICA AUMENTO", 1}, {11, "RETTIFICA DIMINUZIONE", -1}, {12, "ARRIVO MERCE", 1},
    {16, "CONTO LAVORAZIONE", -1}, {17, "RESO CONTO LAVORAZIONE", 1},
};
// The two causals of the inventory registration: the first empties the stock
// of every article, the second loads the counted quantities. The second must
// not touch the average cost (the registration passes cost 0).
const RegolaMagazzino kCausaliInventario[] = {
    {20, "AZZERAMENTO INVENTARIO", -1},
    {21, "INVENTARIO", 1},
};

struct CausaleCassa { int code; const char *tipo, *descrizione, *cliFor; };
const CausaleCassa kCausaliCassa[] = {
    {1, "E", "Vendita", "C"}, {2, "U", "Acquisto", "F"}, {3, "U", "Versamento", nullptr},
    {4, "E", "Saldo", nullptr}, {5, "U", "Prelievo", nullptr},
};

struct Mezzo { int code; const char *descrizione; int giorni; };
const Mezzo kMezzi[] = {
    {1, "Contanti", 0}, {2, "Bancomat", 0}, {3, "Carta di credito", 0}, {4, "Assegno", 0},
    {5, "Bonifico", 7}, {6, "Ricevuta bancaria", 30}, {7, "Finanziamento", 15},
};

struct Codice { const char *codice, *descrizione; };
const Codice kModalitaPagamento[] = {
    {"MP01", "contanti"}, {"MP02", "assegno"}, {"MP03", "assegno circolare"},
    {"MP04", "contanti presso Tesoreria"}, {"MP05", "bonifico"}, {"MP06", "vaglia cambiario"},
    {"MP07", "bollettino bancario"}, {"MP08", "carta di pagamento"}, {"MP09", "RID"}, {"MP10", "RID utenze"},
    {"MP11", "RID veloce"}, {"MP12", "RiBa"}, {"MP13", "MAV"}, {"MP14", "quietanza erario"},
    {"MP15", "giroconto su conti di contabilità speciale"}, {"MP16", "domiciliazione bancaria"},
    {"MP17", "domiciliazione postale"}, {"MP18", "bollettino di c/c postale"}, {"MP19", "SEPA Direct Debit"},
    {"MP20", "SEPA Direct Debit CORE"}, {"MP21", "SEPA Direct Debit B2B"},
    {"MP22", "Trattenuta su somme già riscosse"},
};

QVariant testoONull(const char *s) { return s ? QVariant(QString::fromUtf8(s)) : QVariant(); }
// Text read with Null as "" is stored as empty text, not as Null again.
QString testoVuoto(const QString &s) { return s.isNull() ? QStringLiteral("") : s; }
QVariant sino(bool b) { return QVariant(b ? -1 : 0); }

class Aggiornamento
{
public:
    Aggiornamento(AppContext &ctx, DbConnection &conn) : m_ctx(ctx), m_conn(conn), m_server(conn.isServer()) {}

    bool esegui();
    bool soloModello()
    {
        bool ok = preparaServer();
        if (!confermaTransazione())
            ok = false;
        return ok;
    }

private:
    enum class Verifica { Corrente, DaAggiornare, Fatale };

    // Infrastructure.
    void iniziaTransazione();
    bool confermaTransazione();
    bool manca(const QString &probe);
    bool esisteRiga(const QString &sql, const QVariantList &params = {});
    bool prova(const QString &sql, const QVariantList &params = {});
    bool fatale(const QString &sql, const QString &messaggio, const QVariantList &params = {});
    bool fatalePattern(const QString &sql, const QString &suffisso);
    bool creaTabella(const char *tabella, const QString &messaggio);
    bool creaIndice(const char *tabella, const char *indice, const QString &messaggio);
    bool aggiungi(const char *tabella, const char *colonna, const QString &messaggio);
    bool aggiungiPattern(const char *tabella, const char *colonna);
    bool aggiungiInsieme(const char *tabella, std::initializer_list<const char *> colonne, const QString &messaggio);
    bool ricostruisciColonna(const QString &tabella, const QString &colonna, const QString &definizione);
    bool preparaServer();
    // A statement whose failure the upgrade tolerates leaves the open
    // transaction as it was: the file engine does so by itself, a server
    // ends the whole transaction unless the statement ran in a savepoint.
    bool inizioTollerato();
    void fineTollerata(bool savepoint, bool ok);

    Verifica verificaVersione();
    bool passi();
    bool complementi();

    void inserisciCausale(const Causale &c);
    void inserisciMezzo(const Mezzo &m);
    void inserisciNatura(const NaturaIva &n);
    void completaRegoleMagazzino();
    void migrazioneA();
    void migrazioneB(const QString &modello, const QString &descrizione, int giorni);
    void migrazioneC();
    void migrazioneD();
    void migrazioneE();
    bool migrazioneF();

    AppContext &m_ctx;
    DbConnection &m_conn;
    bool m_server;
    bool m_transazione = false;
    QString m_messaggioFatale;
};

// ---------------------------------------------------------------------------
// Infrastructure

void Aggiornamento::iniziaTransazione()
{
    if (m_transazione || m_conn.inTransaction())
        return;
    // Another workstation writing at this moment: go on statement by
    // statement rather than wait.
    m_transazione = m_conn.begin();
    m_conn.clearErrors();
}

bool Aggiornamento::confermaTransazione()
{
    if (!m_transazione)
        return true;
    // A reader on another workstation holds the file for a moment: the commit
    // can be tried again while the transaction stays open.
    for (int i = 0; i < kCommitTentativi; ++i) {
        if (m_conn.commit()) {
            m_transazione = false;
            return true;
        }
        if (m_conn.lastFailure() != DbFailure::Locked)
            break;
        appClock().wait(kCommitPausaMs);
    }
    const QString errore = m_conn.lastErrorText();
    m_conn.rollback();
    m_transazione = false;
    m_conn.clearErrors();
    if (m_messaggioFatale.isEmpty())
        m_messaggioFatale = QStringLiteral("Errore ") + errore + QStringLiteral(" salvando l'aggiornamento del database");
    return false;
}

bool Aggiornamento::inizioTollerato()
{
    return m_server && m_conn.inTransaction() && m_conn.execute(QStringLiteral("SAVEPOINT tollerata"));
}

void Aggiornamento::fineTollerata(bool savepoint, bool ok)
{
    if (savepoint) {
        if (!ok)
            m_conn.execute(QStringLiteral("ROLLBACK TO SAVEPOINT tollerata"));
        m_conn.execute(QStringLiteral("RELEASE SAVEPOINT tollerata"));
    }
    m_conn.clearErrors();
}

bool Aggiornamento::manca(const QString &probe)
{
    const bool sp = inizioTollerato();
    Recordset rs;
    const bool aperto = rs.open(m_conn, probe);
    rs.close();
    fineTollerata(sp, aperto);
    return !aperto;
}

bool Aggiornamento::esisteRiga(const QString &sql, const QVariantList &params)
{
    const bool sp = inizioTollerato();
    Recordset rs;
    if (!rs.open(m_conn, sql, params)) {
        // A query that cannot run is treated as "present": the insert that
        // would follow could not run either.
        fineTollerata(sp, false);
        return true;
    }
    const bool esiste = !rs.Eof();
    rs.close();
    fineTollerata(sp, true);
    return esiste;
}

bool Aggiornamento::prova(const QString &sql, const QVariantList &params)
{
    const bool sp = inizioTollerato();
    const bool ok = m_conn.execute(sql, params);
    fineTollerata(sp, ok);
    return ok;
}

bool Aggiornamento::fatale(const QString &sql, const QString &messaggio, const QVariantList &params)
{
    if (m_conn.execute(sql, params))
        return true;
    m_messaggioFatale = messaggio;
    m_conn.clearErrors();
    return false;
}

bool Aggiornamento::fatalePattern(const QString &sql, const QString &suffisso)
{
    if (m_conn.execute(sql))
        return true;
    m_messaggioFatale = QStringLiteral("Errore ") + m_conn.lastErrorText() + suffisso;
    m_conn.clearErrors();
    return false;
}

bool Aggiornamento::creaTabella(const char *tabella, const QString &messaggio)
{
    const Schema::Tabella *t = Schema::tabella(QLatin1String(tabella));
    Q_ASSERT(t);
    if (!fatale(Schema::creaTabellaSql(*t, m_server), messaggio))
        return false;
    // On a server a counter goes on from a number a row was written with,
    // as the file's counter does (the seeds and older rows carry theirs).
    const Schema::Colonna *contatore = Schema::contatoreDi(*t);
    if (m_server && contatore)
        return fatale(QStringLiteral("CREATE TRIGGER %1_CONTATORE AFTER INSERT ON %1 FOR EACH ROW "
                                     "EXECUTE FUNCTION quindaro_segui_contatore('%2')")
                          .arg(QLatin1String(t->nome), QString::fromLatin1(contatore->nome).toLower()),
                      messaggio);
    return true;
}

bool Aggiornamento::creaIndice(const char *tabella, const char *indice, const QString &messaggio)
{
    const Schema::Tabella *t = Schema::tabella(QLatin1String(tabella));
    Q_ASSERT(t);
    for (const Schema::Indice &i : t->indici)
        if (qstrcmp(i.nome, indice) == 0)
            return fatale(Schema::creaIndiceSql(*t, i), messaggio);
    Q_ASSERT_X(false, "creaIndice", indice);
    return false;
}

bool Aggiornamento::aggiungi(const char *tabella, const char *colonna, const QString &messaggio)
{
    const Schema::Colonna *c = Schema::colonna(QLatin1String(tabella), QLatin1String(colonna));
    Q_ASSERT_X(c, "aggiungi", colonna);
    return fatale(Schema::aggiungiColonnaSql(QLatin1String(tabella), *c, m_server), messaggio);
}

bool Aggiornamento::aggiungiPattern(const char *tabella, const char *colonna)
{
    const Schema::Colonna *c = Schema::colonna(QLatin1String(tabella), QLatin1String(colonna));
    Q_ASSERT_X(c, "aggiungiPattern", colonna);
    return fatalePattern(Schema::aggiungiColonnaSql(QLatin1String(tabella), *c, m_server),
                         QStringLiteral(" aggiungendo campo %1 su %2").arg(QLatin1String(colonna), QLatin1String(tabella)));
}

// Some steps add several columns with one ALTER TABLE, which takes all of
// them or none. SQLite adds one column per statement, so the group runs
// under a savepoint and a failure takes back the columns already added.
bool Aggiornamento::aggiungiInsieme(const char *tabella, std::initializer_list<const char *> colonne,
                                    const QString &messaggio)
{
    prova(QStringLiteral("SAVEPOINT colonne"));
    for (const char *colonna : colonne) {
        const Schema::Colonna *c = Schema::colonna(QLatin1String(tabella), QLatin1String(colonna));
        Q_ASSERT_X(c, "aggiungiInsieme", colonna);
        if (!m_conn.execute(Schema::aggiungiColonnaSql(QLatin1String(tabella), *c, m_server))) {
            m_conn.clearErrors();
            prova(QStringLiteral("ROLLBACK TO colonne"));
            prova(QStringLiteral("RELEASE colonne"));
            m_messaggioFatale = messaggio;
            return false;
        }
    }
    prova(QStringLiteral("RELEASE colonne"));
    return true;
}

// Migration F widens text columns in place (ALTER COLUMN). SQLite cannot
// change a column's declaration, so the table is rebuilt with the new
// declaration under a savepoint: a copy of the table made from its own
// CREATE statement with that one column changed, the rows copied over, the
// old table dropped, the copy renamed and its indexes made again. Either all
// of it happens or nothing does.
bool Aggiornamento::ricostruisciColonna(const QString &tabella, const QString &colonna, const QString &definizione)
{
    // A server's text columns have no width; only a required value may be
    // given up.
    if (m_server) {
        if (definizione.contains(QLatin1String("NOT NULL")))
            return true;
        return m_conn.execute(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 DROP NOT NULL").arg(tabella, colonna));
    }
    QString creazione;
    QStringList indici;
    qint64 sequenza = -1;
    {
        Recordset rs;
        if (!rs.open(m_conn, QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE"),
                     {tabella})
            || rs.Eof())
            return false;
        creazione = rs.Str(QStringLiteral("sql"));
        rs.close();
        if (!rs.open(m_conn,
                     QStringLiteral("SELECT sql FROM sqlite_master WHERE type='index' AND tbl_name=? COLLATE NOCASE "
                                    "AND sql IS NOT NULL"),
                     {tabella}))
            return false;
        for (; !rs.Eof(); rs.MoveNext())
            indici << rs.Str(QStringLiteral("sql"));
        rs.close();
        if (rs.open(m_conn, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name=? COLLATE NOCASE"), {tabella})
            && !rs.Eof())
            sequenza = rs.Long(QStringLiteral("seq"));
        m_conn.clearErrors();
    }

    // The column list sits between the first "(" and the last ")"; its
    // entries are separated by commas outside parentheses.
    const int inizio = creazione.indexOf(QLatin1Char('('));
    const int fine = creazione.lastIndexOf(QLatin1Char(')'));
    if (inizio < 0 || fine <= inizio)
        return false;
    const QString corpo = creazione.mid(inizio + 1, fine - inizio - 1);
    QStringList voci;
    int livello = 0;
    int da = 0;
    for (int i = 0; i < corpo.size(); ++i) {
        const QChar ch = corpo.at(i);
        if (ch == QLatin1Char('('))
            ++livello;
        else if (ch == QLatin1Char(')'))
            --livello;
        else if (ch == QLatin1Char(',') && livello == 0) {
            voci << corpo.mid(da, i - da);
            da = i + 1;
        }
    }
    voci << corpo.mid(da);
    static const QRegularExpression nomeVoce(QStringLiteral("^\\s*[\"`\\[]?([A-Za-z_][A-Za-z0-9_]*)"));
    bool trovata = false;
    for (QString &voce : voci) {
        const QRegularExpressionMatch m = nomeVoce.match(voce);
        if (m.hasMatch() && m.captured(1).compare(colonna, Qt::CaseInsensitive) == 0) {
            voce = QStringLiteral("\n    ") + definizione;
            trovata = true;
        }
    }
    if (!trovata)
        return false;

    const QString copia = tabella + QStringLiteral("_RICOSTRUITA");
    const QString nuova = QStringLiteral("CREATE TABLE ") + copia + QStringLiteral(" (") + voci.join(QLatin1Char(','))
        + QStringLiteral("\n)");
    prova(QStringLiteral("SAVEPOINT ricostruzione"));
    bool ok = m_conn.execute(nuova)
        && m_conn.execute(QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(copia, tabella))
        && m_conn.execute(QStringLiteral("DROP TABLE %1").arg(tabella))
        && m_conn.execute(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(copia, tabella));
    for (int i = 0; ok && i < indici.size(); ++i)
        ok = m_conn.execute(indici.at(i));
    // A counter keeps counting from where it was, not from the highest row
    // left in the table.
    if (ok && sequenza >= 0)
        ok = m_conn.execute(QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?"),
                            {sequenza, tabella});
    if (!ok) {
        m_conn.clearErrors();
        prova(QStringLiteral("ROLLBACK TO ricostruzione"));
    }
    prova(QStringLiteral("RELEASE ricostruzione"));
    return ok;
}

// ---------------------------------------------------------------------------
// A database on a server

namespace {

// What the program's SQL calls that the server spells otherwise, the text
// type that compares without case, and the counter's follower.
const char *const kFunzioniServer = R"sql(
CREATE EXTENSION IF NOT EXISTS citext;
CREATE OR REPLACE FUNCTION round(double precision, integer) RETURNS double precision
    LANGUAGE sql IMMUTABLE AS 'SELECT round($1::numeric, $2)::double precision';
CREATE OR REPLACE FUNCTION instr(text, text) RETURNS integer
    LANGUAGE sql IMMUTABLE AS 'SELECT strpos($1, $2)';
CREATE OR REPLACE FUNCTION unicode(text) RETURNS integer
    LANGUAGE sql IMMUTABLE AS 'SELECT ascii($1)';
CREATE OR REPLACE FUNCTION quindaro_segui_contatore() RETURNS trigger LANGUAGE plpgsql AS $f$
DECLARE
    sequenza text := pg_get_serial_sequence(quote_ident(TG_TABLE_SCHEMA) || '.' || quote_ident(TG_TABLE_NAME), TG_ARGV[0]);
    valore bigint := (to_jsonb(NEW) ->> TG_ARGV[0])::bigint;
    ultimo bigint;
BEGIN
    EXECUTE 'SELECT CASE WHEN is_called THEN last_value ELSE last_value - 1 END FROM ' || sequenza INTO ultimo;
    IF valore > ultimo THEN
        PERFORM setval(sequenza, valore);
    END IF;
    RETURN NULL;
END
$f$;
)sql";

} // namespace

// A database on a server starts empty: it gets what the template database
// brings a file (the five tables of customers, documents, rows, VAT codes
// and the company, the document types, causals and their stock rules, with
// their rows), after which the steps make the rest as they do on a file.
bool Aggiornamento::preparaServer()
{
    if (!m_conn.executeScript(QString::fromUtf8(kFunzioniServer))) {
        m_messaggioFatale = QStringLiteral("Errore ") + m_conn.lastErrorText()
            + QStringLiteral(" preparando il database sul server");
        m_conn.clearErrors();
        return false;
    }
    if (!manca(QStringLiteral("SELECT * FROM VERSIONE")) || !manca(QStringLiteral("SELECT * FROM CLIENTI")))
        return true;
    iniziaTransazione();
    for (const char *nome : {"CLIENTI", "TESDOC", "RIGDOC", "IVA", "CONFIGURAZIONE", "DOCUMENTI", "CAUSALI", "CAUMAG"}) {
        const QString messaggio = QStringLiteral("Errore nella creazione tabella ") + QLatin1String(nome);
        if (!creaTabella(nome, messaggio))
            return false;
        for (const Schema::Indice &i : Schema::tabella(QLatin1String(nome))->indici)
            if (!creaIndice(nome, i.nome, messaggio))
                return false;
    }
    // The script's own transaction is this one.
    QString righe = QString::fromUtf8(kRigheModello);
    static const QRegularExpression inizioFine(QStringLiteral("^(BEGIN|COMMIT);\\s*$"),
                                               QRegularExpression::MultilineOption);
    righe.remove(inizioFine);
    if (!m_conn.executeScript(righe)) {
        m_messaggioFatale = QStringLiteral("Errore ") + m_conn.lastErrorText()
            + QStringLiteral(" scrivendo le righe iniziali del database sul server");
        m_conn.clearErrors();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Version check

Aggiornamento::Verifica Aggiornamento::verificaVersione()
{
    Recordset rs;
    const bool sp = inizioTollerato();
    const bool letta =
        rs.open(m_conn, QStringLiteral("SELECT * FROM VERSIONE ORDER BY VE_MAJOR DESC,VE_MINOR DESC,VE_REVISION DESC"));
    if (!letta) {
        fineTollerata(sp, false);
        iniziaTransazione();
        if (!creaTabella("VERSIONE", QStringLiteral("Errore nella creazione tabella VERSIONE"))
            || !creaIndice("VERSIONE", "VE_CHIAVE", QStringLiteral("Errore nella creazione indice VE_CHIAVE")))
            return Verifica::Fatale;
        return Verifica::DaAggiornare;
    }
    fineTollerata(sp, true);
    if (rs.Eof())
        return Verifica::DaAggiornare;
    // A row that cannot be read as a version counts as older.
    if (!rs.hasField(QStringLiteral("VE_MAJOR")) || !rs.hasField(QStringLiteral("VE_MINOR"))
        || !rs.hasField(QStringLiteral("VE_REVISION")))
        return Verifica::DaAggiornare;
    const qint64 major = rs.Long(QStringLiteral("VE_MAJOR"));
    const qint64 minor = rs.Long(QStringLiteral("VE_MINOR"));
    const qint64 revision = rs.Long(QStringLiteral("VE_REVISION"));
    bool serve;
    if (major != VersioneProgramma::kMajor)
        serve = major < VersioneProgramma::kMajor;
    else if (minor != VersioneProgramma::kMinor)
        serve = minor < VersioneProgramma::kMinor;
    else
        serve = revision < VersioneProgramma::kRevision;
    return serve ? Verifica::DaAggiornare : Verifica::Corrente;
}

// ---------------------------------------------------------------------------
// Seeds and migrations

void Aggiornamento::inserisciCausale(const Causale &c)
{
    prova(QStringLiteral("INSERT INTO CAUSALI (CAU_ID, CAU_DESCRIZIONE, CAU_CLIFOR, CAU_DOC, CAU_DOCEXT, CAU_CARICO, "
                         "CAU_VALORECOSTO) VALUES (?, ?, ?, ?, ?, ?, ?)"),
          {c.id, QString::fromUtf8(c.descrizione), testoONull(c.clifor), testoONull(c.doc), testoONull(c.docext),
           sino(c.carico), sino(c.valoreCosto)});
}

void Aggiornamento::inserisciMezzo(const Mezzo &m)
{
    prova(QStringLiteral("INSERT INTO MEZZI (ME_CODE, ME_DESCRIZIONE, ME_GIORNISCADENZA) VALUES (?, ?, ?)"),
          {m.code, QString::fromUtf8(m.descrizione), m.giorni});
}

void Aggiornamento::inserisciNatura(const NaturaIva &n)
{
    prova(QStringLiteral("INSERT INTO NATURA (NA_CODICE, NA_DESCRIZIONE) VALUES (?, ?)"),
          {QString::fromUtf8(n.codice), QString::fromUtf8(n.descrizione)});
}

void Aggiornamento::completaRegoleMagazzino()
{
    for (const RegolaMagazzino &r : kCausaliInventario) {
        const QString descrizione = QString::fromUtf8(r.descrizione);
        if (esisteRiga(QStringLiteral("SELECT CAU_ID FROM CAUSALI WHERE CAU_DESCRIZIONE=?"), {descrizione}))
            continue;
        // The usual number, unless the shop already uses it.
        QVariant id = r.id;
        if (esisteRiga(QStringLiteral("SELECT CAU_ID FROM CAUSALI WHERE CAU_ID=?"), {r.id})) {
            Recordset rs;
            if (!rs.open(m_conn, QStringLiteral("SELECT MAX(CAU_ID)+1 AS PROSSIMO FROM CAUSALI"))) {
                m_conn.clearErrors();
                continue;
            }
            id = rs.Value(QStringLiteral("PROSSIMO"));
        }
        // Offered for no document type: only the inventory registration uses them.
        prova(QStringLiteral("INSERT INTO CAUSALI (CAU_ID, CAU_DESCRIZIONE, CAU_CLIFOR, CAU_DOC, CAU_DOCEXT, CAU_CARICO, "
                             "CAU_VALORECOSTO) VALUES (?, ?, NULL, '', NULL, ?, -1)"),
              {id, descrizione, sino(r.segno > 0)});
    }
    const QString regola = QStringLiteral(
        "INSERT INTO CAUMAG (CAM_CAU_ID, CAM_TM_CODICE, CAM_SEGNO) SELECT CAU_ID, ?, ? FROM CAUSALI WHERE %1 "
        "AND NOT EXISTS (SELECT 1 FROM CAUMAG WHERE CAM_CAU_ID = CAUSALI.CAU_ID)");
    for (const RegolaMagazzino &r : kRegole)
        prova(regola.arg(QStringLiteral("CAU_ID = ? AND CAU_DESCRIZIONE = ?")),
              {kTipoMagazzino, r.segno, r.id, QString::fromUtf8(r.descrizione)});
    for (const RegolaMagazzino &r : kCausaliInventario)
        prova(regola.arg(QStringLiteral("CAU_DESCRIZIONE = ?")),
              {kTipoMagazzino, r.segno, QString::fromUtf8(r.descrizione)});
}

// A stored date as the date and time and as the day alone, both in stored
// form (Null when there is no date). Dates already in the stored form are
// cut as text: going through the time-zone rules twice per document is most
// of the cost of a migration over a hundred thousand documents.
void dataEGiorno(const Recordset &rs, const QString &campo, QVariant &data, QVariant &giorno)
{
    static const QRegularExpression forma(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
    const QVariant v = rs.Value(campo);
    if (v.typeId() == QMetaType::QString && forma.match(v.toString()).hasMatch()) {
        const QString t = v.toString();
        data = t;
        giorno = t.left(10) + QStringLiteral(" 00:00:00");
        return;
    }
    const QDateTime dt = rs.Date(campo);
    data = dt.isValid() ? DbConnection::toStored(dt) : QVariant();
    giorno = dt.isValid() ? DbConnection::toStored(dt.date()) : QVariant();
}

// Migration A: one cash-book entry for every document whose type moves cash.
void Aggiornamento::migrazioneA()
{
    Recordset rs;
    if (!ApriRecordset(m_ctx, rs,
                       QStringLiteral("SELECT TD_ID, TD_TIPO, TD_NUMERO, TD_LETT, TD_DATDOC, TD_CLI_ID, TD_TOTALE, "
                                      "DOC_INCASSO FROM TESDOC INNER JOIN DOCUMENTI ON "
                                      "TESDOC.TD_TIPO=DOCUMENTI.DOC_CODICE WHERE DOC_INCASSO<>0 ORDER BY TD_ID"),
                       {}, Recordset::Cursor::ForwardOnly, false, &m_conn))
        return;
    QSqlQuery ins(m_conn.database());
    if (!ins.prepare(QStringLiteral(
            "INSERT INTO CASSA (CA_TIPO, CA_CAUSALE, CA_DATA, CA_CLI_FOR_ID, CA_DESCRIZIONE, CA_TIPODOC, CA_NUMDOC, "
            "CA_LETT_DOC, CA_DATDOC, CA_DOC_ID, CA_IMPORTO, CA_MEZPAG, CA_SCADENZA, CA_PAGATO, CA_NOTA, CA_USER, "
            "CA_U_MOD) VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, -1, '', ?, ?)")))
        return;
    const QVariant adesso = DbConnection::toStored(appClock().now());
    const QString utente = testoVuoto(m_ctx.UtenteCorrente);
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString tipo = rs.Str(QStringLiteral("TD_TIPO"));
        const qint64 numero = rs.Long(QStringLiteral("TD_NUMERO"));
        const QString lettera = rs.Str(QStringLiteral("TD_LETT"));
        QString nome;
        if (tipo == QLatin1String("S"))
            nome = QStringLiteral("Scontrino");
        else if (tipo == QLatin1String("F"))
            nome = QStringLiteral("Fattura");
        else if (tipo == QLatin1String("N"))
            nome = QStringLiteral("Nota di credito");
        else
            nome = QStringLiteral("Fattura differita");
        QString descrizione = nome + QLatin1Char(' ') + QString::number(numero);
        if (!lettera.trimmed().isEmpty())
            descrizione += QLatin1Char('/') + lettera;
        // A document without a date gets an entry without dates; one
        // without a total an entry of 0.
        QVariant data, giorno;
        dataEGiorno(rs, QStringLiteral("TD_DATDOC"), data, giorno);
        ins.bindValue(0, rs.Long(QStringLiteral("DOC_INCASSO")) < 0 ? QStringLiteral("U") : QStringLiteral("E"));
        ins.bindValue(1, data);
        ins.bindValue(2, rs.Long(QStringLiteral("TD_CLI_ID")));
        ins.bindValue(3, descrizione);
        ins.bindValue(4, testoVuoto(tipo));
        ins.bindValue(5, numero);
        ins.bindValue(6, testoVuoto(lettera.trimmed()));
        ins.bindValue(7, giorno);
        ins.bindValue(8, rs.Long(QStringLiteral("TD_ID")));
        ins.bindValue(9, DbConnection::toStored(DbMoney(rs.Money(QStringLiteral("TD_TOTALE")))));
        ins.bindValue(10, giorno);
        ins.bindValue(11, utente);
        ins.bindValue(12, adesso);
        // A document whose entry cannot be written gets none; the others go on.
        ins.exec();
    }
    m_conn.clearErrors();
}

// Migration B: a means of payment the shop lacks, with the next free code.
void Aggiornamento::migrazioneB(const QString &modello, const QString &descrizione, int giorni)
{
    if (esisteRiga(QStringLiteral("SELECT ME_DESCRIZIONE FROM MEZZI WHERE ME_DESCRIZIONE LIKE ?"), {modello}))
        return;
    Recordset rs;
    if (!rs.open(m_conn, QStringLiteral("SELECT MAX(ME_CODE)+1 AS PROSSIMO FROM MEZZI"))) {
        m_conn.clearErrors();
        return;
    }
    const QVariant codice = rs.Value(QStringLiteral("PROSSIMO"));
    rs.close();
    prova(QStringLiteral("INSERT INTO MEZZI (ME_CODE, ME_DESCRIZIONE, ME_GIORNISCADENZA) VALUES (?, ?, ?)"),
          {codice, descrizione, giorni});
}

// Migration C: the electronic-invoice payment mode of each means, by its
// description; a later rule overwrites an earlier one.
void Aggiornamento::migrazioneC()
{
    static const char *const regole[][2] = {
        {"%CONTANT%", "MP01"}, {"%ASSEGN%", "MP02"}, {"%BONIFICO%", "MP05"},
        {"%FINANZ%", "MP05"},  {"%BANCOMAT%", "MP08"}, {"%CART%", "MP08"},
        {"%PAY%", "MP08"},     {"%RICEVUTA BANCARIA%", "MP12"}, {"%RI.BA%", "MP12"},
    };
    for (const auto &r : regole)
        prova(QStringLiteral("UPDATE MEZZI SET ME_MP=? WHERE ME_DESCRIZIONE LIKE ?"),
              {QString::fromUtf8(r[1]), QString::fromUtf8(r[0])});
}

// Migration D: the customers' VAT numbers are kept without their country
// prefix. The old rule stripped every leading character above "9" at every
// start, which destroyed foreign numbers whose own first character is a
// letter (the U of an Austrian number, the letter of a Spanish one). Only a
// prefix equal to the customer's own country code, in any letter case, is
// removed now ("ATU12345678" of an Austrian customer keeps "U12345678"). A
// number whose rest begins with the code once more is left alone, so running
// the step again never eats into the number itself.
void Aggiornamento::migrazioneD()
{
    prova(QStringLiteral("UPDATE CLIENTI SET CLI_PARTIVA = substr(CLI_PARTIVA, 3) WHERE ")
          + Dialetto::Glob(m_conn, QStringLiteral("upper(trim(CLI_NAZIONE))"), QStringLiteral("[A-Z][A-Z]"))
          + QStringLiteral(" AND upper(substr(CLI_PARTIVA, 1, 2)) = upper(trim(CLI_NAZIONE)) "
                         "AND length(CLI_PARTIVA) > 2 "
                         "AND upper(substr(CLI_PARTIVA, 3, 2)) <> upper(trim(CLI_NAZIONE))"));
}

// Migration E: the two VAT codes of gifts. They carry the detailed nature
// "non soggette - altri casi": the exchange system refuses the bare N2.
void Aggiornamento::migrazioneE()
{
    if (esisteRiga(QStringLiteral("SELECT * FROM IVA WHERE IV_CODICE='OR'")))
        return;
    const QString ins = QStringLiteral(
        "INSERT INTO IVA (IV_CODICE, IV_DESCRIZIONE, IV_ALIQUOTA, IV_NOTE, IV_REPARTO, IV_NATURA) VALUES (?, ?, 0, '', 4, 'N2.2')");
    prova(ins, {QStringLiteral("OR"), QStringLiteral("Omaggio con rivalsa")});
    prova(ins, {QStringLiteral("OS"), QStringLiteral("Omaggio senza rivalsa")});
}

// Migration F: the nature codes of 2021 need five characters.
bool Aggiornamento::migrazioneF()
{
    const Schema::Colonna *natura = Schema::colonna(QStringLiteral("IVA"), QStringLiteral("IV_NATURA"));
    Schema::Colonna larga = *natura;
    larga.dimensione = 5;
    if (!ricostruisciColonna(QStringLiteral("IVA"), QStringLiteral("IV_NATURA"), Schema::definizioneColonna(larga))) {
        m_messaggioFatale = QStringLiteral("Errore modificando lunghezza di campo NATURA su tabella IVA");
        return false;
    }
    Schema::Colonna codice = *Schema::colonna(QStringLiteral("NATURA"), QStringLiteral("NA_CODICE"));
    codice.dimensione = 5;
    codice.notNull = false;
    if (!ricostruisciColonna(QStringLiteral("NATURA"), QStringLiteral("NA_CODICE"), Schema::definizioneColonna(codice))) {
        m_messaggioFatale = QStringLiteral("Errore modificando lunghezza di campo CODICE su tabella NATURA");
        return false;
    }
    for (const NaturaIva &n : kNatureIva)
        if (n.dettagliata())
            inserisciNatura(n);
    prova(QStringLiteral("UPDATE DOCUMENTI SET DOC_TIPODOCFE='TD24' WHERE DOC_CODICE='V'"));
    return true;
}

// ---------------------------------------------------------------------------
// The steps

bool Aggiornamento::passi()
{
    // 1
    if (manca(QStringLiteral("SELECT * FROM ARTICOLI"))) {
        if (!creaTabella("ARTICOLI", QStringLiteral("Errore nella creazione tabella ARTICOLI"))
            || !creaIndice("ARTICOLI", "AR_CHIAVE", QStringLiteral("Errore nella creazione indice AR_CHIAVE")))
            return false;
    }
    // 2
    if (manca(QStringLiteral("SELECT * FROM CATMER1"))) {
        if (!creaTabella("CATMER1", QStringLiteral("Errore nella creazione tabella CATMER1"))
            || !creaIndice("CATMER1", "CM1_CHIAVE", QStringLiteral("Errore nella creazione indice CM1_CHIAVE"))
            || !creaTabella("CATMER2", QStringLiteral("Errore nella creazione tabella CATMER2"))
            || !creaIndice("CATMER2", "CM2_CHIAVE", QStringLiteral("Errore nella creazione indice CM2_CHIAVE")))
            return false;
    }
    // 3
    if (manca(QStringLiteral("SELECT * FROM DOCUMENTI"))) {
        if (!creaTabella("DOCUMENTI", QStringLiteral("Errore nella creazione tabella DOCUMENTI"))
            || !creaIndice("DOCUMENTI", "DOC_CHIAVE", QStringLiteral("Errore nella creazione indice DOC_CHIAVE")))
            return false;
        for (const Documento &d : kDocumenti)
            prova(QStringLiteral("INSERT INTO DOCUMENTI (DOC_CODICE, DOC_DESCRIZIONE, DOC_CAUSALEDEFAULT, DOC_PAGAMENTO) "
                                 "VALUES (?, ?, ?, ?)"),
                  {QString::fromUtf8(d.codice), QString::fromUtf8(d.descrizione), QString::fromUtf8(d.causale),
                   sino(d.pagamento)});
    }
    // 4
    if (manca(QStringLiteral("SELECT * FROM CAUSALI"))) {
        if (!creaTabella("CAUSALI", QStringLiteral("Errore nella creazione tabella CAUSALI"))
            || !creaIndice("CAUSALI", "CAU_CHIAVE", QStringLiteral("Errore nella creazione indice CAU_CHIAVE")))
            return false;
        for (const Causale &c : kCausali)
            inserisciCausale(c);
        if (!creaTabella("CAUMAG", QStringLiteral("Errore nella creazione tabella CAUMAG"))
            || !creaIndice("CAUMAG", "CAM_CHIAVE", QStringLiteral("Errore nella creazione indice CAM_CHIAVE")))
            return false;
    }
    // 5 (every run)
    for (const Causale &c : kCausaliLavorazione)
        inserisciCausale(c);
    // 6, and the last-load cost for a MAGAZZINO made before it was declared.
    if (manca(QStringLiteral("SELECT * FROM MAGAZZINO"))) {
        if (!creaTabella("MAGAZZINO", QStringLiteral("Errore nella creazione tabella MAGAZZINO"))
            || !creaIndice("MAGAZZINO", "MG_CHIAVE", QStringLiteral("Errore nella creazione indice MG_CHIAVE")))
            return false;
    } else if (manca(QStringLiteral("SELECT MG_PR_ULT_CAR FROM MAGAZZINO"))) {
        if (!aggiungiPattern("MAGAZZINO", "MG_PR_ULT_CAR"))
            return false;
    }
    // 7
    if (manca(QStringLiteral("SELECT * FROM TIPOMAG"))) {
        if (!creaTabella("TIPOMAG", QStringLiteral("Errore nella creazione tabella TIPOMAG"))
            || !creaIndice("TIPOMAG", "TM_CHIAVE", QStringLiteral("Errore nella creazione indice TM_CHIAVE")))
            return false;
        prova(QStringLiteral("INSERT INTO TIPOMAG (TM_CODICE, TM_CODDESCRIZIONE, TM_CODDESCBREVE) VALUES (?, ?, ?)"),
              {kTipoMagazzino, QStringLiteral("DESCRIZIONEQUAESI"), QStringLiteral("DESCBREVEQUAESI")});
    }
    // The stock rules of the seeded causals and the inventory causals (every run).
    completaRegoleMagazzino();
    // 8
    if (manca(QStringLiteral("SELECT CLI_ISCLI FROM CLIENTI"))) {
        if (!aggiungiInsieme("CLIENTI", {"CLI_ISCLI", "CLI_ISFOR", "CLI_LIS", "CLI_IVA", "CLI_PAGAMENTO"},
                             QStringLiteral("Errore nella modifica tabella CLIENTI")))
            return false;
    }
    // 9
    if (manca(QStringLiteral("SELECT TD_TIPODOCEXT FROM TESDOC"))) {
        if (!aggiungiInsieme("TESDOC", {"TD_TIPODOCEXT", "TD_NUMDOCEXT", "TD_DATDOCEXT"},
                             QStringLiteral("Errore nella modifica tabella TESDOC")))
            return false;
    }
    // 10
    if (manca(QStringLiteral("SELECT * FROM UTENTI"))) {
        if (!creaTabella("UTENTI", QStringLiteral("Errore nella creazione tabella UTENTI"))
            || !creaIndice("UTENTI", "UT_CHIAVE", QStringLiteral("Errore nella creazione indice UT_CHIAVE")))
            return false;
        QVariant password;
        if (passwordAdmin()) {
            const QString p = passwordAdmin()();
            if (!p.isNull())
                password = p;
        }
        if (!fatale(QStringLiteral("INSERT INTO UTENTI (UT_UTENTE, UT_PASSWORD, UT_ADMIN) VALUES ('ADMIN', ?, -1)"),
                    QStringLiteral("Errore nella creazione utente ADMIN"), {password}))
            return false;
    }
    // 11
    if (manca(QStringLiteral("SELECT * FROM PERMESSI"))) {
        if (!creaTabella("PERMESSI", QStringLiteral("Errore nella creazione tabella PERMESSI"))
            || !creaIndice("PERMESSI", "PE_CHIAVE", QStringLiteral("Errore nella creazione indice PE_CHIAVE")))
            return false;
    }
    // 12
    if (manca(QStringLiteral("SELECT RD_UTENTE FROM RIGDOC"))
        && !aggiungi("RIGDOC", "RD_UTENTE", QStringLiteral("Errore nella modifica tabella RIGDOC")))
        return false;
    // 13
    if (manca(QStringLiteral("SELECT * FROM INVENTARIO"))) {
        if (!creaTabella("INVENTARIO", QStringLiteral("Errore nella creazione tabella INVENTARIO"))
            || !creaIndice("INVENTARIO", "INV_CHIAVE", QStringLiteral("Errore nella creazione indice INV_CHIAVE")))
            return false;
    }
    // 14
    if (manca(QStringLiteral("SELECT AZ_PREZZIIVATI FROM CONFIGURAZIONE"))
        && !aggiungi("CONFIGURAZIONE", "AZ_PREZZIIVATI", QStringLiteral("Errore nella modifica tabella CONFIGURAZIONE")))
        return false;
    // 15
    if (manca(QStringLiteral("SELECT IV_REPARTO FROM IVA"))
        && !aggiungi("IVA", "IV_REPARTO", QStringLiteral("Errore nella modifica tabella IVA")))
        return false;
    // 16
    if (manca(QStringLiteral("SELECT CAU_MOD_COS_MED FROM CAUSALI"))) {
        if (!aggiungi("CAUSALI", "CAU_MOD_COS_MED", QStringLiteral("Errore nella modifica tabella CAUSALI"))
            || !fatale(QStringLiteral("UPDATE CAUSALI SET CAU_MOD_COS_MED=-1 WHERE CAU_ID=12"),
                       QStringLiteral("Errore nella modifica causale ARRIVO MERCE")))
            return false;
    }
    // 17
    if (manca(QStringLiteral("SELECT * FROM LOCKS"))
        && !creaTabella("LOCKS", QStringLiteral("Errore nella creazione tabella LOCKS")))
        return false;
    // 18
    if (manca(QStringLiteral("SELECT * FROM CAUSALICASSA"))) {
        if (!creaTabella("CAUSALICASSA", QStringLiteral("Errore nella creazione tabella CAUSALICASSA")))
            return false;
        for (const CausaleCassa &c : kCausaliCassa)
            prova(QStringLiteral("INSERT INTO CAUSALICASSA (CC_CODE, CC_TIPO, CC_DESCRIZIONE, CC_CLI_FOR) VALUES (?, ?, ?, ?)"),
                  {c.code, QString::fromUtf8(c.tipo), QString::fromUtf8(c.descrizione), testoONull(c.cliFor)});
    }
    // 19
    if (manca(QStringLiteral("SELECT * FROM MEZZI"))) {
        if (!creaTabella("MEZZI", QStringLiteral("Errore nella creazione tabella MEZZI")))
            return false;
        for (const Mezzo &m : kMezzi)
            inserisciMezzo(m);
    }
    // 20 (every run)
    for (const Mezzo &m : kMezzi)
        if (!esisteRiga(QStringLiteral("SELECT * FROM MEZZI WHERE ME_CODE=?"), {m.code}))
            inserisciMezzo(m);
    // 21
    if (manca(QStringLiteral("SELECT DOC_INCASSO FROM DOCUMENTI"))) {
        if (!aggiungi("DOCUMENTI", "DOC_INCASSO", QStringLiteral("Errore nella modifica tabella DOCUMENTI"))
            || !fatale(QStringLiteral("UPDATE DOCUMENTI SET DOC_INCASSO=1 WHERE DOC_CODICE IN ('F','S','V')"),
                       QStringLiteral("Errore nell'impostazione del campo DOC_INCASSO su DOCUMENTI"))
            || !fatale(QStringLiteral("UPDATE DOCUMENTI SET DOC_INCASSO=-1 WHERE DOC_CODICE='N'"),
                       QStringLiteral("Errore nell'impostazione del campo DOC_INCASSO su DOCUMENTI")))
            return false;
    }
    // 22
    if (manca(QStringLiteral("SELECT * FROM CASSA"))) {
        if (!creaTabella("CASSA", QStringLiteral("Errore nella creazione tabella CASSA")))
            return false;
        migrazioneA();
    }
    // 23
    if (manca(QStringLiteral("SELECT TD_DESTINAZIONE FROM TESDOC"))
        && !aggiungi("TESDOC", "TD_DESTINAZIONE", QStringLiteral("Errore nella modifica tabella TESDOC: aggiunta campo TD_DESTINAZIONE")))
        return false;
    // 24
    if (manca(QStringLiteral("SELECT CA_DATAPAG FROM CASSA"))
        && !aggiungi("CASSA", "CA_DATAPAG", QStringLiteral("Errore nella modifica tabella CASSA: aggiunta campo CA_DATAPAG")))
        return false;
    // 25, 26 (every run)
    migrazioneB(QStringLiteral("%PAYPAL%"), QStringLiteral("PayPal"), 0);
    migrazioneB(QStringLiteral("%CONTRASSEGNO%"), QStringLiteral("Contrassegno"), 7);
    // 27 (every run)
    prova(QStringLiteral("INSERT INTO DOCUMENTI (DOC_CODICE, DOC_DESCRIZIONE, DOC_CAUSALEDEFAULT, DOC_PAGAMENTO) "
                         "VALUES ('R', 'PROFORMA', '', 0)"));
    // 28
    if (manca(QStringLiteral("SELECT CLI_SCONTO FROM CLIENTI"))
        && !aggiungi("CLIENTI", "CLI_SCONTO", QStringLiteral("Errore nella modifica tabella CLIENTI")))
        return false;
    // 29
    if (manca(QStringLiteral("SELECT CAU_TOTALEDIVERSO FROM CAUSALI"))
        && !aggiungi("CAUSALI", "CAU_TOTALEDIVERSO", QStringLiteral("Errore nella modifica tabella CAUSALI")))
        return false;
    // 30
    if (manca(QStringLiteral("SELECT AR_ISSERVICE FROM ARTICOLI"))
        && !aggiungi("ARTICOLI", "AR_ISSERVICE", QStringLiteral("Errore nella modifica tabella ARTICOLI (campo AR_ISSERVICE)")))
        return false;
    // 31
    if (manca(QStringLiteral("SELECT CLI_IDUNI FROM CLIENTI"))) {
        for (const char *c : {"CLI_IDUNI", "CLI_FATELE", "CLI_RESFISC", "CLI_PEC", "CLI_ESIGIVA"})
            if (!aggiungiPattern("CLIENTI", c))
                return false;
    }
    // 32
    if (manca(QStringLiteral("SELECT CLI_ISAZIENDA FROM CLIENTI"))) {
        if (!aggiungiPattern("CLIENTI", "CLI_ISAZIENDA"))
            return false;
        prova(QStringLiteral("UPDATE CLIENTI SET CLI_ISAZIENDA=-1 WHERE CLI_PARTIVA>''"));
    }
    // 33
    if (manca(QStringLiteral("SELECT TD_IDUNI FROM TESDOC"))) {
        // Two of these messages carry two blanks before "su", as they always have.
        for (const char *c : {"TD_IDUNI", "TD_ESIGIVA", "TD_DATAFATELE", "TD_NOMEFATELE", "TD_ORDNUMPA", "TD_DATORDPA",
                              "TD_NUMITEMPA", "TD_COMMESSA", "TD_CUP", "TD_CIG"}) {
            const bool dueSpazi = qstrcmp(c, "TD_ORDNUMPA") == 0 || qstrcmp(c, "TD_DATORDPA") == 0;
            const Schema::Colonna *col = Schema::colonna(QStringLiteral("TESDOC"), QLatin1String(c));
            if (!fatalePattern(Schema::aggiungiColonnaSql(QStringLiteral("TESDOC"), *col, m_server),
                               QStringLiteral(" aggiungendo campo ") + QLatin1String(c)
                                   + (dueSpazi ? QStringLiteral("  su TESDOC") : QStringLiteral(" su TESDOC"))))
                return false;
        }
    }
    // 34
    if (manca(QStringLiteral("SELECT TD_TIPORIF FROM TESDOC")) && !aggiungiPattern("TESDOC", "TD_TIPORIF"))
        return false;
    // 35
    if (manca(QStringLiteral("SELECT AZ_FEABIL FROM CONFIGURAZIONE"))) {
        for (const char *c : {"AZ_FEABIL", "AZ_SEDEINDIRIZZO", "AZ_SEDECAP", "AZ_SEDECOMUNE", "AZ_SEDEPROVINCIA",
                              "AZ_PROVINCIAREA", "AZ_NUMEROREA", "AZ_CODICEDEST", "AZ_CAPITALESOC", "AZ_SOCIOUNICO",
                              "AZ_LIQUIDAZIONE", "AZ_REGIMEFISCALE", "AZ_PEC"})
            if (!aggiungiPattern("CONFIGURAZIONE", c))
                return false;
    }
    // 36
    if (manca(QStringLiteral("SELECT MP_CODICE FROM MODALITAPAGAMENTOFE"))) {
        if (!creaTabella("MODALITAPAGAMENTOFE", QStringLiteral("Errore nella creazione della tabella MODALITAPAGAMENTOFE"))
            || !creaIndice("MODALITAPAGAMENTOFE", "IX_MODALITAPAGAMENTOFE",
                           QStringLiteral("Errore nella creazione indice IX_MODALITAPAGAMENTOFE")))
            return false;
        for (const Codice &m : kModalitaPagamento)
            prova(QStringLiteral("INSERT INTO MODALITAPAGAMENTOFE (MP_CODICE, MP_DESCRIZIONE) VALUES (?, ?)"),
                  {QString::fromUtf8(m.codice), QString::fromUtf8(m.descrizione)});
    }
    // 37
    if (manca(QStringLiteral("SELECT ME_MP FROM MEZZI"))) {
        if (!aggiungi("MEZZI", "ME_MP", QStringLiteral("Errore nella modifica tabella MEZZI: aggiunta campo ME_MP")))
            return false;
        migrazioneC();
    }
    // 38
    if (manca(QStringLiteral("SELECT IV_NATURA FROM IVA")) && !aggiungiPattern("IVA", "IV_NATURA"))
        return false;
    // 39 (every run): the intra-EU supply code and the export code get their
    // detailed non-taxable natures, and the gift codes theirs: the exchange
    // system refuses the bare N2 and N3 that older versions stored. Only the
    // shipped rows (number and code as shipped) are touched, and only while
    // they hold nothing or the bare code; any other nature stays.
    prova(QStringLiteral("UPDATE IVA SET IV_NATURA='N3.2' WHERE IV_ID=6 AND (IV_NATURA IS NULL "
                         "OR (IV_CODICE='41' AND trim(IV_NATURA)='N3'))"));
    prova(QStringLiteral("UPDATE IVA SET IV_NATURA='N3.1' WHERE IV_ID=7 AND (IV_NATURA IS NULL "
                         "OR (IV_CODICE='08' AND trim(IV_NATURA)='N3'))"));
    prova(QStringLiteral("UPDATE IVA SET IV_NATURA='N2.2' WHERE IV_CODICE IN ('OR', 'OS') AND trim(IV_NATURA)='N2'"));
    // 40
    if (manca(QStringLiteral("SELECT * from NATURA"))) {
        if (!fatalePattern(Schema::creaTabellaSql(*Schema::tabella(QStringLiteral("NATURA")), m_server),
                           QStringLiteral(" creando tabella NATURA")))
            return false;
        for (const NaturaIva &n : kNatureIva)
            if (!n.dettagliata())
                inserisciNatura(n);
    }
    // 41 (every run)
    for (const NaturaIva &n : kNatureIva)
        if (!n.dettagliata()
            && !esisteRiga(QStringLiteral("SELECT * from NATURA WHERE NA_CODICE=?"), {QString::fromUtf8(n.codice)}))
            inserisciNatura(n);
    // 42
    if (manca(QStringLiteral("SELECT DOC_TIPODOCFE FROM DOCUMENTI"))) {
        if (!aggiungiPattern("DOCUMENTI", "DOC_TIPODOCFE"))
            return false;
        prova(QStringLiteral("UPDATE DOCUMENTI SET DOC_TIPODOCFE='TD01' WHERE DOC_CODICE IN ('F','V')"));
        prova(QStringLiteral("UPDATE DOCUMENTI SET DOC_TIPODOCFE='TD04' WHERE DOC_CODICE='N'"));
    }
    // 43
    if (manca(QStringLiteral("SELECT CLI_PROVINCIA FROM CLIENTI")) && !aggiungiPattern("CLIENTI", "CLI_PROVINCIA"))
        return false;
    // 44
    if (manca(QStringLiteral("SELECT TD_PROVINCIA FROM TESDOC")) && !aggiungiPattern("TESDOC", "TD_PROVINCIA"))
        return false;
    // 45 (every run)
    migrazioneD();
    // 46 (every run)
    migrazioneE();
    // 47
    if (manca(QStringLiteral("SELECT TD_CHIUSURA FROM TESDOC")) && !aggiungiPattern("TESDOC", "TD_CHIUSURA"))
        return false;
    // 48
    if (manca(QStringLiteral("SELECT TD_MATRICOLA FROM TESDOC")) && !aggiungiPattern("TESDOC", "TD_MATRICOLA"))
        return false;
    // 49 (every run)
    if (!esisteRiga(QStringLiteral("SELECT * FROM NATURA WHERE NA_CODICE='N2.1'")) && !migrazioneF())
        return false;
    if (!complementi())
        return false;
    // 50
    prova(QStringLiteral("INSERT INTO VERSIONE (VE_MAJOR, VE_MINOR, VE_REVISION, VE_U_MOD) VALUES (?, ?, ?, ?)"),
          {VersioneProgramma::kMajor, VersioneProgramma::kMinor, VersioneProgramma::kRevision, appClock().now()});
    return true;
}

// What this program adds to the schema of its version, checked at every
// start-up: a database recorded at this version by an earlier build of it
// gets them too.
bool Aggiornamento::complementi()
{
    // 51: the state of a receipt on the fiscal printer, so that a receipt
    // whose answer was lost is not printed again.
    if (manca(QStringLiteral("SELECT TD_STATOSCONTRINO FROM TESDOC"))
        && !aggiungiInsieme("TESDOC", {"TD_STATOSCONTRINO", "TD_INVIOSCONTRINO"},
                            QStringLiteral("Errore nella modifica tabella TESDOC")))
        return false;
    // The search indexes (each exists after its first run).
    for (const QString &sql : Schema::indiciPrestazioni())
        prova(sql);
    return true;
}

bool Aggiornamento::esegui()
{
    if (!m_conn.isOpen()) {
        ShowError(Errori::kDatabase, QStringLiteral("Connessione al database non aperta"),
                  QLatin1String(TestiAggiornamento::kLuogo));
        return true;
    }
    if (m_server && !preparaServer()) {
        MsgBoxW(m_messaggioFatale, MsgBoxStyle::kOk, QString());
        return false;
    }
    bool ok = true;
    switch (verificaVersione()) {
    case Verifica::Corrente:
        iniziaTransazione();
        ok = complementi();
        break;
    case Verifica::Fatale:
        ok = false;
        break;
    case Verifica::DaAggiornare:
        iniziaTransazione();
        ok = passi();
        break;
    }
    // What ran before a fatal failure stays applied.
    if (!confermaTransazione())
        ok = false;
    if (!ok) {
        MsgBoxW(m_messaggioFatale, MsgBoxStyle::kOk, QString());
        return false;
    }
    return true;
}

} // namespace

void SetPasswordInizialeAdmin(PasswordIniziale provider)
{
    passwordAdmin() = std::move(provider);
}

bool PreparaDatabaseServer(AppContext &ctx, DbConnection &conn)
{
    return conn.isServer() && Aggiornamento(ctx, conn).soloModello();
}

bool AggiornaDB(AppContext &ctx, DbConnection *conn)
{
    Aggiornamento a(ctx, conn ? *conn : ctx.Conn);
    return a.esegui();
}
