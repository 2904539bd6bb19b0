// Opening a supplier's file by a preset.
#include "lists/ImporterSorgente.h"

#include "data/modAdoCommon.h"
#include "data/modLingua.h"
#include "platform/MsgBox.h"

#include <QSqlQuery>

namespace {

// Opens a supplier's workbook, delimited text or database as a forward-only set of records, led by
// a preset. ApriSorgente drives the work: TipoSorgente picks the connection kind, ApriConnessione
// opens the file, RisolviTabella turns the wanted name into one that TabelleSorgente lists, and
// that name, quoted by Identificatore, goes into the SELECT. A failure after the file is open
// closes the connection again. RiapriSorgente and ContaRecord work on the connection left open and
// expect the table name that ApriSorgente hands back.
bool finisceConDollaro(const QString &nome)
{
    return nome.endsWith(QLatin1Char('$')) || nome.endsWith(QLatin1String("$'"));
}

QString senzaApici(QString nome)
{
    nome.remove(QLatin1Char('\''));
    return nome;
}

// The file's name: the path after its last folder separator.
QString nomeFile(const QString &percorso)
{
    const int i = std::max(percorso.lastIndexOf(QLatin1Char('\\')), percorso.lastIndexOf(QLatin1Char('/')));
    return percorso.mid(i + 1);
}

} // namespace

int TipoSorgente(const ImporterPreset &preset, const QString &percorso)
{
    const QString &t = preset.FileType;
    // The preset only says that the file is a workbook; the end of the path decides which kind.
    // With FileType "XLS" and a path ending in ".xlsx" the result is Excel2007; with "XLSX" and a
    // path ending in ".xls" it is Excel97.
    if (t == QLatin1String("XLS") || t == QLatin1String("XLSX"))
        return percorso.right(4).toUpper() == QLatin1String("XLSX") ? int(TipoConnessione::Excel2007)
                                                                    : int(TipoConnessione::Excel97);
    if (t == QLatin1String("TXT") || t == QLatin1String("CSV"))
        return int(TipoConnessione::TestoDelimitato);
    if (t == QLatin1String("MDB"))
        return int(TipoConnessione::Database);
    return -1;
}

QStringList TabelleSorgente(DbConnection &conn)
{
    QStringList out;
    if (!conn.isOpen())
        return out;
    QSqlQuery q(conn.database());
    q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' "
                          "ORDER BY rowid"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QString RisolviTabella(DbConnection &conn, QString richiesta)
{
    richiesta = richiesta.trimmed();
    if (richiesta.startsWith(QLatin1Char('[')) && richiesta.endsWith(QLatin1Char(']')))
        richiesta = richiesta.mid(1, richiesta.size() - 2);
    richiesta = senzaApici(richiesta);
    if (richiesta.isEmpty())
        return QString();
    const QStringList tabelle = TabelleSorgente(conn);
    // The name as asked comes first and its variant with or without "$" second. As the outer loop
    // runs over the candidates, the exact name wins over the variant: "Foglio1" finds a table
    // Foglio1 before Foglio1$, whichever was made first. The table's own spelling is returned,
    // because the SQL has to quote that one.
    QStringList candidati{richiesta};
    if (richiesta.endsWith(QLatin1Char('$')))
        candidati << richiesta.chopped(1);
    else
        candidati << richiesta + QLatin1Char('$');
    for (const QString &c : candidati)
        for (const QString &t : tabelle)
            if (senzaApici(t).compare(c, Qt::CaseInsensitive) == 0)
                return t;
    return QString();
}

QString Identificatore(const QString &nome)
{
    QString n = nome;
    // A quote inside the name is doubled so that it cannot end the identifier early.
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

bool ApriSorgente(AppContext &ctx, ImporterPreset &preset, const QString &percorso, DbConnection &conn,
                  Recordset &rs, QString *tabellaAperta)
{
    rs.close();
    conn.close();
    const int tipo = TipoSorgente(preset, percorso);
    if (tipo < 0)
        return false;
    const bool intestazione = preset.FileHasHeading > 0;
    if (!ApriConnessione(ctx, conn, percorso, tipo, QString(), QString(), false, QString(), false, kModeCondivisa,
                         intestazione, preset.FileSeparator))
        return false;

    QString tabella;
    bool messaggi = true;
    if (tipo == int(TipoConnessione::Excel97) || tipo == int(TipoConnessione::Excel2007)) {
        // The chosen name is written into the caller's preset without apostrophes, and
        // RisolviTabella then finds it again like a name the user typed. If no table ends in "$",
        // FileTable stays "*" and is looked up as it stands.
        if (preset.FileTable == QLatin1String("*")) {
            const QStringList tabelle = TabelleSorgente(conn);
            for (const QString &t : tabelle)
                if (finisceConDollaro(t)) {
                    preset.FileTable = senzaApici(t);
                    break;
                }
        }
        tabella = RisolviTabella(conn, preset.FileTable);
        if (tabella.isEmpty()) {
            MsgBoxW(Traduci(QStringLiteral("Impossibile aprire la tabella (o il foglio)")) + QLatin1Char(' ')
                    + preset.FileTable);
            conn.close();
            return false;
        }
        messaggi = false;
    } else if (tipo == int(TipoConnessione::TestoDelimitato)) {
        // The file itself is the table; a reader that names it otherwise
        // still holds it as its only table.
        tabella = RisolviTabella(conn, nomeFile(percorso));
        const QStringList tabelle = TabelleSorgente(conn);
        if (tabella.isEmpty() && tabelle.size() == 1)
            tabella = tabelle.first();
    } else {
        tabella = RisolviTabella(conn, preset.FileTable);
    }
    if (tabella.isEmpty()) {
        MsgBoxW(Traduci(QStringLiteral("Impossibile aprire la tabella (o il foglio)")) + QLatin1Char(' ')
                + (tipo == int(TipoConnessione::TestoDelimitato) ? nomeFile(percorso) : preset.FileTable));
        conn.close();
        return false;
    }
    // For a workbook messaggi is false, so ApriRecordset gets true here and the message is given
    // below. For the other kinds it gets false, as in RiapriSorgente, and this code adds no
    // message of its own.
    if (!ApriRecordset(ctx, rs, QStringLiteral("SELECT * FROM ") + Identificatore(tabella), {},
                       Recordset::Cursor::ForwardOnly, !messaggi, &conn)) {
        if (!messaggi)
            MsgBoxW(Traduci(QStringLiteral("Impossibile aprire la tabella (o il foglio)")) + QLatin1Char(' ')
                    + preset.FileTable);
        conn.close();
        return false;
    }
    if (tabellaAperta)
        *tabellaAperta = tabella;
    return true;
}

bool RiapriSorgente(AppContext &ctx, DbConnection &conn, const QString &tabella, Recordset &rs)
{
    rs.close();
    return conn.isOpen()
           && ApriRecordset(ctx, rs, QStringLiteral("SELECT * FROM ") + Identificatore(tabella), {},
                            Recordset::Cursor::ForwardOnly, false, &conn);
}

int ContaRecord(DbConnection &conn, const QString &tabella)
{
    QSqlQuery q(conn.database());
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + Identificatore(tabella)) || !q.next())
        return 0;
    return q.value(0).toInt();
}
