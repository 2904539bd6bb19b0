// Database access layer.
#include "data/modAdoCommon.h"

#include "platform/Clock.h"
#include "platform/MsgBox.h"

#include <QDir>
#include <QFileInfo>
#include <map>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
constexpr int kAutoRetries = 3;    // the question comes at the third failure
constexpr double kRetryPause = 5;
constexpr int kSqliteMisuse = 21;
constexpr long kOggettoChiuso = 3704;   // operation not allowed on a closed object

std::map<int, LettoreOrigine> &lettori()
{
    static std::map<int, LettoreOrigine> m;
    return m;
}

// The provider state of a failure as the original engine would give it.
QString statoDi(const DbErrorItem &e)
{
    switch (e.failure) {
    case DbFailure::Locked: return QLatin1String(AdoStato::kBloccato);
    case DbFailure::Exclusive: return QLatin1String(AdoStato::kEsclusivo);
    default: return e.sqlState;
    }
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

QString erroreGenerico(long number, const QString &description)
{
    return QStringLiteral("Errore: ") + QString::number(number) + QStringLiteral(" - ") + description;
}

// Shared failure handling of recordsets and commands; true means "try again".
bool gestisciErroreRecordset(AppContext &ctx, DbConnection &c, const QString &sql, int &retry)
{
    if (c.errors().empty())
        return false;
    const DbErrorItem last = c.errors().back();
    if (last.failure == DbFailure::Other && last.nativeCode == kSqliteMisuse) {
        // Not an error of the database: the connection is closed.
        AdoMsg(ctx, erroreGenerico(kOggettoChiuso, last.description) + kCrLf + QStringLiteral("Recordset: ") + sql,
               MsgBoxStyle::kExclamation);
        c.clearErrors();
        return false;
    }
    const QString stato = statoDi(last);
    if (stato == QLatin1String(AdoStato::kBloccato) || stato == QLatin1String(AdoStato::kBloccatoTabella)) {
        if (ripetereDopoBlocco(ctx, retry))
            return true;
    } else {
        ShowAdoErrors(ctx, c, QString(), MsgBoxStyle::kAbortRetryIgnore, false);
    }
    c.clearErrors();
    return false;
}

} // namespace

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
    Q_UNUSED(user);
    ctx.AdoSilenzioso = silent;
    int retry = 0;
    if (kind < 0 || kind > 4)
        return true;
    if (kind == int(TipoConnessione::SqlServer)) {
        // There is no database server: the open fails as a missing server does.
        AdoMsg(ctx, QLatin1String(AdoTesti::kServer), MsgBoxStyle::kExclamation);
        return false;
    }
    if (kind != int(TipoConnessione::Database)) {
        auto it = lettori().find(kind);
        QString error;
        if (it == lettori().end()) {
            error = QStringLiteral("Lettura di questo tipo di file non disponibile");
        } else if (conn.openMemory() && it->second(conn, source, header, separator, error)) {
            return true;
        }
        conn.close();
        if (error.isEmpty())
            error = conn.lastErrorText();
        AdoMsg(ctx, erroreGenerico(AdoErrore::kUnspecified, error), MsgBoxStyle::kExclamation);
        return false;
    }
    Q_UNUSED(password);
    const DbConnection::Mode openMode = (mode & 0x3) == kModeRead ? DbConnection::Mode::ReadOnly
                                                                  : DbConnection::Mode::ReadWrite;
    for (;;) {
        if (conn.open(source, openMode))
            return true;
        if (conn.errors().empty()) {
            AdoMsg(ctx, erroreGenerico(AdoErrore::kUnspecified, QString()), MsgBoxStyle::kExclamation);
            return false;
        }
        const QString stato = statoDi(conn.errors().back());
        if (stato == QLatin1String(AdoStato::kEsclusivo)) {
            int answer = AdoMsg(ctx,
                QStringLiteral("Il file ") + source + QStringLiteral(" è già aperto in modo esclusivo da un'altro utente.")
                    + kCrLf + QStringLiteral("Attendere e riprovare oppure annullare l'operazione."),
                MsgBoxStyle::kRetryCancel);
            if (answer == MsgBoxAnswer::kRetry)
                continue;
            conn.clearErrors();
            return false;
        }
        if (stato == QLatin1String(AdoStato::kBloccato) || stato == QLatin1String(AdoStato::kBloccatoTabella)) {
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

bool EseguiComando(AppContext &ctx, const QString &sql, const QVariantList &params, bool silent,
                   DbConnection *conn, int *rowsAffected)
{
    ctx.AdoSilenzioso = silent;
    DbConnection &c = conn ? *conn : ctx.Conn;
    int retry = 0;
    for (;;) {
        if (c.execute(sql, params, rowsAffected))
            return true;
        if (!gestisciErroreRecordset(ctx, c, sql, retry))
            return false;
    }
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
    const QString description = conn.lastErrorText();
    conn.clearErrors();
    AdoMsg(ctx, erroreGenerico(AdoErrore::kUnspecified, description), MsgBoxStyle::kExclamation);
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
