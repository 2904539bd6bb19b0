// The database access layer every window goes through: opening connections
// and recordsets with the locked-record rule, the two message routines of
// database failures, the transaction routines and the pause that keeps the
// windows painting.
#pragma once

#include "data/AppContext.h"
#include "platform/Database.h"

#include <QString>
#include <QVariantList>
#include <functional>

// Connection kinds of ApriConnessione.
enum class TipoConnessione : int {
    Database = 0,      // the shop database file (or a second copy of it)
    SqlServer = 1,     // the shop database on a PostgreSQL server
    Excel97 = 2,       // .xls workbook
    Excel2007 = 3,     // .xlsx workbook
    TestoDelimitato = 4,  // delimited text file
    // Not a kind the callers pass: an Access database (.mdb/.accdb) opened
    // with kind 0 is read through the reader registered under this value.
    Access = 5,
};

// Whether `source` is an Access database: its name ends in .mdb or .accdb,
// or the file starts like one.
bool FileAccess(const QString &source);

// Connection modes as the callers pass them.
constexpr int kModeRead = 1;
constexpr int kModeReadWrite = 3;
constexpr int kModeShareDenyNone = 16;
constexpr int kModeCondivisa = kModeReadWrite + kModeShareDenyNone;   // 19

// Error numbers the layer tells apart.
namespace AdoErrore {
constexpr long kUnspecified = -2147467259;   // &H80004005
constexpr long kMultipleErrors = -2147217887; // &H80040E21
constexpr long kServer = -2147221504;        // &H80040000
constexpr long kLogin = -2147203052;         // &H80044814
constexpr long kLogin2 = 18452;
// Numbers the layer gives failures that are not the file engine's own:
constexpr long kErroriComando = -2147217900;  // &H80040E14, a statement that does not compile
constexpr long kTipoDati = -2147217913;       // &H80040E07, a value of the wrong type
}
// A closed connection fails with Errori::kOggettoChiuso, a source the layer
// has no reader for with Errori::kProviderNonTrovato.

// Provider states, as the file engine reports them.
namespace AdoStato {
inline const char *kEsclusivo = "3045";
inline const char *kBloccato = "3260";
inline const char *kBloccatoTabella = "3218";
}

// Readers of workbooks and delimited text load a source into the given
// connection (an in-memory database) and report a failure in `error`. The
// import and export code registers them; without one the kind is refused.
using LettoreOrigine = std::function<bool(DbConnection &conn, const QString &path, bool header,
                                          const QString &separator, QString &error)>;
void RegistraLettoreOrigine(TipoConnessione kind, LettoreOrigine reader);

// The connection string of each kind, as messages and logs show which source
// was opened. A password is never written into it: "***" stands in its place.
QString StringaConnessione(TipoConnessione kind, const QString &source, const QString &password,
                           const QString &server, bool trusted, bool header);

bool ApriConnessione(AppContext &ctx, DbConnection &conn, const QString &source, int kind,
                     const QString &user = QString(), const QString &password = QString(),
                     bool trusted = false, const QString &server = QString(), bool silent = false,
                     int mode = kModeCondivisa, bool header = true, const QString &separator = QString());

// Another connection to the shop database the context's connection reaches:
// its file (the data folder's "quindaro" when the context has none open), or
// the same database on the same server. False when it cannot be opened (the
// user has been told, as ApriConnessione tells).
bool ApriConnessioneNegozio(AppContext &ctx, DbConnection &conn, bool silent = false, int mode = kModeCondivisa);

// Opens the rows of `sql` with its values bound, on ctx.Conn or on `conn`.
// True only when the recordset is open; on False the user has been told
// (unless silent) and the errors are cleared.
bool ApriRecordset(AppContext &ctx, Recordset &rs, const QString &sql, const QVariantList &params = {},
                   Recordset::Cursor cursor = Recordset::Cursor::ForwardOnly, bool silent = false,
                   DbConnection *conn = nullptr);

// Whether `sql` returns at least one row: only the first row is read, so
// asking about a huge table costs one step. False when the query could not
// run (the user has been told, unless silent); `esiste` then stays false.
bool EsisteRecord(AppContext &ctx, const QString &sql, const QVariantList &params, bool &esiste,
                  bool silent = false, DbConnection *conn = nullptr);

// Runs a statement that returns no rows (INSERT, UPDATE, DELETE, DDL) under
// the same locked-record rule and messages as ApriRecordset.
bool EseguiComando(AppContext &ctx, const QString &sql, const QVariantList &params = {}, bool silent = false,
                   DbConnection *conn = nullptr, int *rowsAffected = nullptr);
// Runs `operazione` on `conn` under that rule and those messages, `sql`
// naming it in them. The messages are those of ctx.AdoSilenzioso as it stands.
bool EseguiConRegola(AppContext &ctx, DbConnection &conn, const QString &sql, const std::function<bool()> &operazione);

// While it lives, a broken link to the database server is not told by the
// helpers (recordsets, commands, table locks, stock movements): they give up
// at once, and the caller, which knows what became of its work, says it once.
class PerditaCollegamentoAlChiamante
{
public:
    explicit PerditaCollegamentoAlChiamante(AppContext &ctx) : m_ctx(ctx) { ++m_ctx.CollegamentoAlChiamante; }
    ~PerditaCollegamentoAlChiamante() { --m_ctx.CollegamentoAlChiamante; }
    PerditaCollegamentoAlChiamante(const PerditaCollegamentoAlChiamante &) = delete;
    PerditaCollegamentoAlChiamante &operator=(const PerditaCollegamentoAlChiamante &) = delete;

private:
    AppContext &m_ctx;
};
// The last failure of `conn` is a broken link that the running work tells.
bool CollegamentoPersoAlChiamante(AppContext &ctx, const DbConnection &conn);

int AdoMsg(AppContext &ctx, const QString &text, int buttons);
int ShowAdoErrors(AppContext &ctx, DbConnection &conn, const QString &text, int buttons, bool unused = false);

bool IniziaTransazione(AppContext &ctx, DbConnection &conn, bool use);
bool ConfermaTransazione(AppContext &ctx, DbConnection &conn, bool use);
bool AnnullaTransazione(AppContext &ctx, DbConnection &conn, bool use);

// A typed text as a LIKE pattern that finds it anywhere, with the wildcards
// and the escape character itself made literal: the condition reads
// "LIKE ? ESCAPE '\'" and the pattern is bound.
QString ModelloContiene(const QString &testo);

// Waits while the event loop runs.
void PausaSecondi(double seconds);

// Message texts of the layer.
namespace AdoTesti {
inline const char *kBloccato = "Record bloccato da un'altro utente. Attendere e ritentare oppure annullare ed uscire.";
inline const char *kErroriAdo = "Si sono verificati i seguenti errori ADO:";
inline const char *kServer = "Server inesistente od accesso negato";
inline const char *kLogin = "Accesso negato: UID o PWD errati.";
}
