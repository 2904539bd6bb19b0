// Database access layer.
#include "data/modAdoCommon.h"

#include "data/CartellaDati.h"
#include "platform/Ansi.h"
#include "platform/AppError.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <map>

namespace {

constexpr int kAutoRetries = 3;    // the question comes at the third failure
constexpr double kRetryPause = 5;
// SQLite primary result codes the layer tells apart.
constexpr int kSqliteError = 1;      // the statement does not compile (syntax, unknown table or column)
constexpr int kSqliteMismatch = 20;
constexpr int kSqliteMisuse = 21;    // the connection is closed
constexpr int kSqliteAuth = 23;      // a login the server refused

std::map<int, LettoreOrigine> &lettori()
{
    static std::map<int, LettoreOrigine> m;
    return m;
}

// The state a failure is reported under: the file engine's own numbers for
// a lock and for exclusive use, SQLite's result code for the rest.
QString statoDi(const DbErrorItem &e)
{
    switch (e.failure) {
    case DbFailure::Locked: return QLatin1String(AdoStato::kBloccato);
    case DbFailure::Exclusive: return QLatin1String(AdoStato::kEsclusivo);
    default: return e.sqlState;
    }
}

// The error number of a failure. The file engine reports its own failures
// (locks, exclusive use, damaged files, broken keys) under the one
// unspecified number and tells them apart by their state; a statement that
// does not compile, a value of the wrong type and a closed connection are
// reported under numbers of their own, which get the plain "Errore:" box.
long numeroErrore(const DbErrorItem &e)
{
    if (e.failure != DbFailure::Other)
        return AdoErrore::kUnspecified;
    switch (e.nativeCode & 0xFF) {
    case kSqliteError: return AdoErrore::kErroriComando;
    case kSqliteMismatch: return AdoErrore::kTipoDati;
    case kSqliteMisuse: return Errori::kOggettoChiuso;
    default: return AdoErrore::kUnspecified;
    }
}

bool bloccato(const QString &stato)
{
    return stato == QLatin1String(AdoStato::kBloccato) || stato == QLatin1String(AdoStato::kBloccatoTabella);
}

// Outcome of the locked-record rule: try the operation again or give up.
bool ripetereDopoBlocco(AppContext &ctx, int &retry)
{
    ++retry;
    if (retry < kAutoRetries) {
        PausaSecondi(kRetryPause);
        return true;
    }
    retry = 0;
    return AdoMsg(ctx, QLatin1String(AdoTesti::kBloccato), MsgBoxStyle::kRetryCancel + MsgBoxStyle::kQuestion)
        == MsgBoxAnswer::kRetry;
}

// The box of a failure: the Italian text first, the engine's words and the
// number only as its detail.
QString erroreGenerico(long number, const QString &description)
{
    return QStringLiteral("Errore: ") + TestoConDettaglio(description, QString(), number);
}

QString erroreGenerico(long number, const DbErrorItem &e)
{
    if (e.testo.isEmpty() && e.dettaglio.isEmpty())
        return erroreGenerico(number, e.description.isEmpty() ? TestoErrore(Errori::kErroreDatabase) : e.description);
    return QStringLiteral("Errore: ") + TestoConDettaglio(e.testo, e.dettaglio, number);
}

// A write the data folder refused: said once, with the cause; no retry helps.
bool scritturaRifiutata(AppContext &ctx, DbConnection &c, const DbErrorItem &e)
{
    if (!ScritturaRifiutata(e))
        return false;
    const QString cartella = c.path().isEmpty() ? ctx.PercorsoDati : QFileInfo(c.path()).absolutePath();
    AdoMsg(ctx, TestoScritturaRifiutata(e, cartella), MsgBoxStyle::kOk + MsgBoxStyle::kExclamation);
    c.clearErrors();
    return true;
}

// Shared failure handling of recordsets and commands; true means "try again".
bool gestisciErroreRecordset(AppContext &ctx, DbConnection &c, const QString &sql, int &retry)
{
    const DbErrorItem last = c.errors().empty() ? DbErrorItem() : c.errors().back();
    const long number = c.errors().empty() ? AdoErrore::kUnspecified : numeroErrore(last);
    if (!c.errors().empty() && scritturaRifiutata(ctx, c, last))
        return false;
    if (!c.errors().empty() && last.failure == DbFailure::Lost) {
        // No retry mends a server that does not answer: the call gives up
        // at once, and says so in Italian (unless its caller will).
        if (ctx.CollegamentoAlChiamante == 0)
            AdoMsg(ctx, erroreGenerico(Errori::kServerDatabase, last), MsgBoxStyle::kExclamation);
        c.clearErrors();
        return false;
    }
    if (c.errors().empty() || number != AdoErrore::kUnspecified) {
        AdoMsg(ctx, erroreGenerico(number, last) + kCrLf + QStringLiteral("Recordset: ") + sql,
               MsgBoxStyle::kExclamation);
        c.clearErrors();
        return false;
    }
    if (bloccato(statoDi(last))) {
        if (ripetereDopoBlocco(ctx, retry))
            return true;
    } else {
        // The answer of the box is not used: the call gives up whatever is pressed.
        ShowAdoErrors(ctx, c, QString(), MsgBoxStyle::kAbortRetryIgnore, false);
    }
    c.clearErrors();
    return false;
}

} // namespace

bool FileAccess(const QString &source)
{
    const QString suffix = QFileInfo(source).suffix();
    if (suffix.compare(QLatin1String("mdb"), Qt::CaseInsensitive) == 0
        || suffix.compare(QLatin1String("accdb"), Qt::CaseInsensitive) == 0)
        return true;
    QFile f(source);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(19);
    return head.size() == 19 && head.startsWith(QByteArray("\x00\x01\x00\x00", 4))
        && (head.mid(4) == "Standard Jet DB" || head.mid(4) == "Standard ACE DB");
}

void RegistraLettoreOrigine(TipoConnessione kind, LettoreOrigine reader)
{
    lettori()[int(kind)] = std::move(reader);
}

QString StringaConnessione(TipoConnessione kind, const QString &source, const QString &password,
                           const QString &server, bool trusted, bool header)
{
    switch (kind) {
    case TipoConnessione::Database:
        if (password.isEmpty())
            return QStringLiteral("Provider = Microsoft.Jet.OLEDB.4.0;data source=") + source;
        // The password itself never goes into the text.
        return QStringLiteral("provider=Microsoft.Jet.OLEDB.4.0;data source=") + source
            + QStringLiteral(";Jet OLEDB:Database Password=***");
    case TipoConnessione::SqlServer:
        return QStringLiteral("provider=SQLOLEDB;Network=dbmssocn;data source=") + server
            + QStringLiteral(";initial catalog=") + source + (trusted ? QStringLiteral(";trusted_connection=yes") : QString());
    case TipoConnessione::Excel97:
        return QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=") + source
            + QStringLiteral("; Extended Properties=\"Excel 8.0;HDR=") + (header ? QStringLiteral("Yes") : QStringLiteral("No"))
            + QStringLiteral(";IMEX=1\"");
    case TipoConnessione::Excel2007:
        return QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=") + source
            + QStringLiteral("; Extended Properties=\"Excel 12.0 Xml;HDR=") + (header ? QStringLiteral("YES") : QStringLiteral("NO"))
            + QStringLiteral(";IMEX=1\"");
    case TipoConnessione::TestoDelimitato: {
        QString folder = source.left(qMax(source.lastIndexOf(QLatin1Char('\\')), source.lastIndexOf(QLatin1Char('/'))) + 1);
        return QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=") + folder
            + QStringLiteral(";Extended Properties=\"Text;HDR=") + (header ? QStringLiteral("YES") : QStringLiteral("NO"))
            + QStringLiteral("\"");
    }
    }
    return QString();
}

bool ApriConnessione(AppContext &ctx, DbConnection &conn, const QString &source, int kind,
                     const QString &user, const QString &password, bool trusted, const QString &server,
                     bool silent, int mode, bool header, const QString &separator)
{
    // The shop database file has no password of its own; the trusted flag
    // has no meaning for the server (its own rules say who gets in).
    Q_UNUSED(trusted);
    ctx.AdoSilenzioso = silent;
    int retry = 0;
    if (kind < int(TipoConnessione::Database) || kind > int(TipoConnessione::TestoDelimitato))
        return true;
    if (kind == int(TipoConnessione::SqlServer)) {
        // A PostgreSQL server: `server` is its host (or the folder of its
        // local socket), with ":port" when it is not the default one, and
        // `source` the database. An empty password leaves libpq to its own
        // password file.
        DbServerParams p;
        p.host = server;
        static const QRegularExpression porta(QStringLiteral(":(\\d+)$"));
        const QRegularExpressionMatch m = porta.match(server);
        if (m.hasMatch()) {
            p.host = server.left(m.capturedStart());
            p.port = m.captured(1).toInt();
        }
        p.database = source;
        p.user = user;
        p.password = password;
        if (conn.openServer(p))
            return true;
        const bool login = !conn.errors().empty() && conn.errors().back().nativeCode == kSqliteAuth;
        AdoMsg(ctx, QLatin1String(login ? AdoTesti::kLogin : AdoTesti::kServer), MsgBoxStyle::kExclamation);
        conn.clearErrors();
        return false;
    }
    LettoreOrigine reader;
    // An Access database under kind 0 goes through its reader, when one is
    // registered; without it the open fails as on any file that is not ours.
    if (kind == int(TipoConnessione::Database) && FileAccess(source)) {
        auto it = lettori().find(int(TipoConnessione::Access));
        if (it != lettori().end() && it->second)
            reader = it->second;
    } else if (kind != int(TipoConnessione::Database)) {
        auto it = lettori().find(kind);
        if (it == lettori().end() || !it->second) {
            conn.close();
            AdoMsg(ctx, erroreGenerico(Errori::kProviderNonTrovato, TestoErrore(Errori::kProviderNonTrovato)),
                   MsgBoxStyle::kExclamation);
            return false;
        }
        reader = it->second;
    }
    const DbConnection::Mode openMode = (mode & kModeReadWrite) == kModeRead ? DbConnection::Mode::ReadOnly
                                                                           : DbConnection::Mode::ReadWrite;
    for (;;) {
        QString readerError;
        bool opened = false;
        if (reader) {
            // Workbooks and text files are loaded into a private in-memory
            // database, so the callers' SQL runs on them unchanged.
            opened = conn.openMemory() && reader(conn, source, header, separator, readerError);
            if (!opened)
                conn.close();
        } else {
            opened = conn.open(source, openMode);
        }
        if (opened)
            return true;
        if (conn.errors().empty()) {
            AdoMsg(ctx, erroreGenerico(AdoErrore::kUnspecified, readerError), MsgBoxStyle::kExclamation);
            return false;
        }
        const DbErrorItem last = conn.errors().back();
        const long number = numeroErrore(last);
        if (number != AdoErrore::kUnspecified) {
            AdoMsg(ctx, erroreGenerico(number, last), MsgBoxStyle::kExclamation);
            conn.clearErrors();
            return false;
        }
        const QString stato = statoDi(last);
        if (stato == QLatin1String(AdoStato::kEsclusivo)) {
            const int answer = AdoMsg(ctx,
                QStringLiteral("Il file ") + source + QStringLiteral(" è già aperto in modo esclusivo da un'altro utente.")
                    + kCrLf + QStringLiteral("Attendere e riprovare oppure annullare l'operazione."),
                MsgBoxStyle::kRetryCancel);
            if (answer == MsgBoxAnswer::kRetry)
                continue;
            conn.clearErrors();
            return false;
        }
        if (bloccato(stato)) {
            if (ripetereDopoBlocco(ctx, retry))
                continue;
            conn.clearErrors();
            return false;
        }
        ShowAdoErrors(ctx, conn, QString(), MsgBoxStyle::kOk, false);
        conn.clearErrors();
        return false;
    }
}

bool ApriConnessioneNegozio(AppContext &ctx, DbConnection &conn, bool silent, int mode)
{
    if (ctx.Conn.isServer()) {
        const DbServerParams &p = ctx.Conn.serverParams();
        const QString server = p.port > 0 ? p.host + QLatin1Char(':') + QString::number(p.port) : p.host;
        return ApriConnessione(ctx, conn, p.database, int(TipoConnessione::SqlServer), p.user, p.password, false,
                               server, silent, mode);
    }
    const QString percorso = ctx.Conn.path().isEmpty() ? ctx.PercorsoDati + QStringLiteral("quindaro") : ctx.Conn.path();
    return ApriConnessione(ctx, conn, percorso, int(TipoConnessione::Database), QString(), QString(), false, QString(),
                           silent, mode);
}

bool ApriRecordset(AppContext &ctx, Recordset &rs, const QString &sql, const QVariantList &params,
                   Recordset::Cursor cursor, bool silent, DbConnection *conn)
{
    ctx.AdoSilenzioso = silent;
    DbConnection &c = conn ? *conn : ctx.Conn;
    int retry = 0;
    for (;;) {
        if (rs.open(c, sql, params, cursor))
            return true;
        if (!gestisciErroreRecordset(ctx, c, sql, retry))
            return false;
    }
}

bool EsisteRecord(AppContext &ctx, const QString &sql, const QVariantList &params, bool &esiste, bool silent,
                  DbConnection *conn)
{
    esiste = false;
    Recordset rs;
    if (!ApriRecordset(ctx, rs, sql, params, Recordset::Cursor::ForwardOnly, silent, conn))
        return false;
    esiste = !rs.Eof();
    return true;
}

bool EseguiComando(AppContext &ctx, const QString &sql, const QVariantList &params, bool silent,
                   DbConnection *conn, int *rowsAffected)
{
    ctx.AdoSilenzioso = silent;
    DbConnection &c = conn ? *conn : ctx.Conn;
    return EseguiConRegola(ctx, c, sql, [&] { return c.execute(sql, params, rowsAffected); });
}

bool EseguiConRegola(AppContext &ctx, DbConnection &conn, const QString &sql, const std::function<bool()> &operazione)
{
    int retry = 0;
    for (;;) {
        if (operazione())
            return true;
        if (!gestisciErroreRecordset(ctx, conn, sql, retry))
            return false;
    }
}

bool CollegamentoPersoAlChiamante(AppContext &ctx, const DbConnection &conn)
{
    return ctx.CollegamentoAlChiamante > 0 && conn.lastFailure() == DbFailure::Lost;
}

int AdoMsg(AppContext &ctx, const QString &text, int buttons)
{
    if (ctx.AdoSilenzioso)
        return MsgBoxAnswer::kOk;
    return MsgBoxW(text, buttons, ProgramTitle());
}

int ShowAdoErrors(AppContext &ctx, DbConnection &conn, const QString &text, int buttons, bool)
{
    QString msg = QLatin1String(AdoTesti::kErroriAdo) + kCrLf;
    for (const DbErrorItem &e : conn.errors())
        msg += statoDi(e) + QStringLiteral(" - ") + e.description + kCrLf;
    msg += text;
    return AdoMsg(ctx, msg, buttons);
}

namespace {
bool transazione(AppContext &ctx, DbConnection &conn, bool use, bool (DbConnection::*op)())
{
    if (!use)
        return true;
    if ((conn.*op)())
        return true;
    const DbErrorItem last = conn.errors().empty() ? DbErrorItem() : conn.errors().back();
    if (scritturaRifiutata(ctx, conn, last))
        return false;
    conn.clearErrors();
    AdoMsg(ctx, erroreGenerico(numeroErrore(last), last), MsgBoxStyle::kExclamation);
    return false;
}
} // namespace

bool IniziaTransazione(AppContext &ctx, DbConnection &conn, bool use) { return transazione(ctx, conn, use, &DbConnection::begin); }
bool ConfermaTransazione(AppContext &ctx, DbConnection &conn, bool use) { return transazione(ctx, conn, use, &DbConnection::commit); }
bool AnnullaTransazione(AppContext &ctx, DbConnection &conn, bool use) { return transazione(ctx, conn, use, &DbConnection::rollback); }

void PausaSecondi(double seconds)
{
    // The wait runs the event loop, so painting and other windows go on; a
    // pause of 0 still lets pending events run once.
    appClock().processPending();
    if (seconds > 0)
        appClock().wait(int(seconds * 1000.0 + 0.5));
}

QString ModelloContiene(const QString &testo)
{
    QString p;
    p.reserve(testo.size() + 4);
    p += QLatin1Char('%');
    for (const QChar c : testo) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            p += QLatin1Char('\\');
        p += c;
    }
    p += QLatin1Char('%');
    return p;
}
