// The register exchange's work that needs no window: a register or a day of
// sales written to a workbook, a register updated from one.
#include "lists/ScambioRegistri.h"

#include "data/AppContext.h"
#include "data/Dialetto.h"
#include "data/modAdoCommon.h"
#include "data/modGlobal.h"
#include "data/modLingua.h"
#include "data/Riporta.h"
#include "data/Transazione.h"
#include "lists/ImporterAnteprima.h"
#include "platform/AppError.h"
#include "platform/MsgBox.h"

#include <QFileInfo>
#include <cmath>
#include <optional>

namespace {

const char *kTabellaDati = "DATI";
const char *kLuogoExport = "in ExportRecordset di frmImportExport";
const char *kLuogoImport = "in ImportExcelFile di frmImportExport";

// Rows written between two commits of an import: the file engine writes each
// commit through to disk, and one commit a row makes a large register slow.
constexpr int kRighePerCommit = 500;

QString L(const char *s) { return QString::fromUtf8(s); }

void Messaggio(const QString &testo) { MsgBoxW(testo, MsgBoxStyle::kOk); }

TipoColonna tipoDichiarato(const QString &decl)
{
    // The declared types keep the original type's name in front (see
    // platform/DbTypes.h): money is CURRENCY, dates are text.
    const QString d = decl.trimmed().section(QLatin1Char(' '), 0, 0)
                          .section(QLatin1Char('('), 0, 0).toUpper();
    if (d == QLatin1String("CURRENCY") || d == QLatin1String("MONEY"))
        return TipoColonna::Valuta;
    static const QStringList numeri{"BYTE", "INTEGER", "INT", "LONG", "SHORT", "SMALLINT", "TINYINT", "SINGLE",
                                    "DOUBLE", "REAL", "FLOAT", "NUMERIC", "DECIMAL", "YESNO", "BIT", "BOOLEAN",
                                    "COUNTER"};
    return numeri.contains(d) ? TipoColonna::Numero : TipoColonna::Testo;
}

bool interoDichiarato(const QString &decl)
{
    const QString d = decl.trimmed().section(QLatin1Char(' '), 0, 0).section(QLatin1Char('('), 0, 0).toUpper();
    static const QStringList interi{"BYTE", "INTEGER", "INT", "LONG", "SHORT", "SMALLINT", "TINYINT", "YESNO",
                                    "BIT", "BOOLEAN", "COUNTER"};
    return interi.contains(d) || decl.contains(QLatin1String("INT"), Qt::CaseInsensitive);
}

bool testoDichiarato(const QString &decl)
{
    return tipoDichiarato(decl) == TipoColonna::Testo;
}

// A name of the workbook's own (its in-memory database).
QString quota(const QString &nome) { return QLatin1Char('"') + nome + QLatin1Char('"'); }

// A real column of the shop's table.
struct ColonnaTabella
{
    QString nome;
    QString tipo;
    bool nonNullo = false;
};

QVector<ColonnaTabella> colonneDi(DbConnection &conn, const QString &tabella)
{
    QVector<ColonnaTabella> out;
    Recordset rs;
    if (!rs.open(conn, Dialetto::ColonneTabella(conn), {tabella}))
        return out;
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString nome = rs.Str("name");
        out.append({nome, Dialetto::TipoDichiarato(conn, tabella, nome, rs.Str("type")), rs.Long("notnull") != 0});
    }
    return out;
}

// A workbook value in the form the column stores: whole numbers for whole
// number columns, amounts to four decimals, text as the program writes
// numbers for text columns.
QVariant valorePer(const ColonnaTabella &col, const QVariant &v)
{
    if (v.isNull() || v.typeId() != QMetaType::Double)
        return v;
    const double d = v.toDouble();
    if (testoDichiarato(col.tipo))
        return NullStr(v);
    if (interoDichiarato(col.tipo) && d == std::floor(d) && std::abs(d) < 9.0e15)
        return qint64(d);
    // Money keeps four decimals, as the program stores every amount.
    if (tipoDichiarato(col.tipo) == TipoColonna::Valuta)
        return DbMoney(Currency::fromDouble(d));
    return v;
}

// A cell for a number or money column: a text that reads as a number
// ("12,50", "12.5") is that number, blanks are no value, any other text
// (a word, a date) is no value the column could store and is refused.
bool valoreNumerico(const ColonnaTabella &col, const QVariant &v, QVariant &out)
{
    out = v;
    if (v.typeId() != QMetaType::QString || testoDichiarato(col.tipo))
        return true;
    const QString testo = v.toString();
    if (testo.trimmed().isEmpty()) {
        out = QVariant();
        return true;
    }
    double d = 0;
    if (!NumeroCella(testo, d))
        return false;
    out = valorePer(col, QVariant(d));
    return true;
}

} // namespace

QVector<TipoColonna> TipiCampi(DbConnection &conn, const QString &sql, const QVariantList &params)
{
    Q_UNUSED(params);
    QVector<TipoColonna> tipi;
    std::vector<DbConnection::FieldSource> campi;
    if (!conn.fieldSources(sql, campi)) {
        conn.clearErrors();
        return tipi;
    }
    for (const DbConnection::FieldSource &c : campi)
        tipi.append(tipoDichiarato(Dialetto::TipoDichiarato(conn, c.table, c.column, c.declaredType)));
    return tipi;
}

bool ExportRecordset(AppContext &ctx, Recordset &rs, const QVector<TipoColonna> &tipi, const QString &path)
{
    Q_UNUSED(ctx);
    MouseBusy();
    const bool ok = RiportaIn(L(kLuogoExport), [&] {
        QStringList nomi;
        for (int i = 0; i < rs.fieldCount(); ++i)
            nomi.append(rs.fieldName(i));
        ScrittoreXls xls;
        if (!xls.AggiungiFoglio(L(kTabellaDati), nomi, tipi))
            throw AppError(Errori::kValoreNonValido, xls.error());
        QVector<QVariant> valori(nomi.size());
        for (; !rs.Eof(); rs.MoveNext()) {
            for (int i = 0; i < nomi.size(); ++i)
                valori[i] = rs.Value(i);
            xls.AggiungiRiga(valori);
        }
        QString errore;
        // The old workbook is replaced only by a complete new one.
        if (!xls.Salva(path, errore))
            throw AppError(Errori::kAccessoFile, errore + QStringLiteral(": ") + path);
    });
    MouseNormal();
    return ok;
}

bool ImportExcelFile(AppContext &ctx, DbConnection &conn, const QString &table, const QString &key,
                     const QString &path, int &righe)
{
    righe = 0;
    if (!QFileInfo(path).isFile()) {
        Messaggio(Traduci(QStringLiteral("FILENONTROVATO")) + QStringLiteral(": ") + path);
        return false;
    }
    DbConnection wb;
    // A workbook that cannot be read has been reported by the connection:
    // that is a failed import, not a done one.
    if (!ApriConnessione(ctx, wb, path, int(TipoConnessione::Excel97), QString(), QString(), false, QString(),
                         false, kModeCondivisa, true))
        return false;
    // The table and, for a register longer than a sheet, its continuation
    // sheets; their names are looked up, never taken into the SQL from the file.
    QStringList fogli;
    const QStringList tabelleWb = wb.tables();
    // A sheet is a table under its own name or, as spreadsheet drivers name
    // sheets, followed by "$".
    auto trova = [&](const QString &nome) {
        for (const QString &t : tabelleWb)
            if (t.compare(nome, Qt::CaseInsensitive) == 0 || t.compare(nome + QLatin1Char('$'), Qt::CaseInsensitive) == 0)
                return t;
        return QString();
    };
    // Without the table the query below fails and says so.
    const QString dati = trova(L(kTabellaDati));
    fogli.append(dati.isEmpty() ? L(kTabellaDati) : dati);
    for (int n = 2;; ++n) {
        const QString t = trova(L(kTabellaDati) + QStringLiteral("_") + QString::number(n));
        if (t.isEmpty())
            break;
        fogli.append(t);
    }

    MouseBusy();
    bool esito = true;
    const bool finito = RiportaIn(L(kLuogoImport), [&] {
        const QVector<ColonnaTabella> colonne = colonneDi(conn, table);
        auto colonnaReale = [&](const QString &nome) -> const ColonnaTabella * {
            for (const ColonnaTabella &c : colonne)
                if (c.nome.compare(nome, Qt::CaseInsensitive) == 0)
                    return &c;
            return nullptr;
        };
        const ColonnaTabella *colChiave = colonnaReale(key);
        if (!colChiave)
            throw AppError(Errori::kDatabase, QStringLiteral("Tabella senza colonna ") + key);

        // The batch in hand. Its commit may fail (the user has been told):
        // its rows are then rolled back and the import has failed.
        std::optional<Transazione> lotto;
        // On a server a statement that fails ends its whole transaction,
        // where the file takes back that statement alone: each row is
        // written after a savepoint, moved on before the next row's, so
        // that a row that fails is taken back alone and the batch keeps
        // the rows before it.
        bool segnata = false;
        auto segnaRiga = [&] {
            if (!conn.isServer())
                return true;
            const bool fatto = conn.executeScript(segnata ? QStringLiteral("RELEASE SAVEPOINT riga; SAVEPOINT riga")
                                                          : QStringLiteral("SAVEPOINT riga"));
            segnata = fatto;
            if (!fatto)
                Messaggio(conn.lastErrorText());
            return fatto;
        };
        auto annullaRiga = [&] {
            if (conn.isServer() && lotto && segnata)
                conn.executeScript(QStringLiteral("ROLLBACK TO SAVEPOINT riga"));
        };
        auto chiudiLotto = [&] {
            segnata = false;
            const bool fatto = !lotto || lotto->conferma();
            lotto.reset();
            if (!fatto)
                esito = false;
            return fatto;
        };
        try {
            for (const QString &foglio : fogli) {
                Recordset rs;
                if (!ApriRecordset(ctx, rs, QStringLiteral("SELECT * FROM ") + quota(foglio), {},
                                   Recordset::Cursor::ForwardOnly, false, &wb)) {
                    esito = false;
                    return;
                }
                // The key column, then every other workbook column matched to
                // a real column of the table: a header the table lacks stops the
                // file before anything is written.
                int iChiave = -1;
                for (int i = 0; i < rs.fieldCount() && iChiave < 0; ++i)
                    if (rs.fieldName(i).compare(key, Qt::CaseInsensitive) == 0)
                        iChiave = i;
                if (iChiave < 0) {
                    Messaggio(Traduci(QStringLiteral("CAMPOCHIAVEINESISTENTE")) + QStringLiteral(": ") + key);
                    esito = false;
                    return;
                }
                QVector<int> campi;
                QVector<const ColonnaTabella *> destinazioni;
                for (int i = 0; i < rs.fieldCount(); ++i) {
                    if (i == iChiave || rs.fieldName(i).compare(key, Qt::CaseInsensitive) == 0)
                        continue;
                    const ColonnaTabella *c = colonnaReale(rs.fieldName(i));
                    if (!c)
                        throw AppError(Errori::kDatabase, QStringLiteral("Colonna inesistente nella tabella ")
                                                              + table + QStringLiteral(": ") + rs.fieldName(i));
                    campi.append(i);
                    destinazioni.append(c);
                }

                int rigaFoglio = 1;   // the heading
                for (; !rs.Eof(); rs.MoveNext()) {
                    ++rigaFoglio;
                    const QVariant chiave = valorePer(*colChiave, rs.Value(iChiave));
                    if (chiave.isNull() || (chiave.typeId() == QMetaType::QString && chiave.toString().isEmpty()))
                        continue;
                    // An empty cell cannot go into a column that refuses Null:
                    // that column keeps what it has (or its default).
                    QStringList nomi;
                    QVariantList valori;
                    for (int j = 0; j < campi.size(); ++j) {
                        QVariant v;
                        if (!valoreNumerico(*destinazioni[j], valorePer(*destinazioni[j], rs.Value(campi[j])), v))
                            throw AppError(Errori::kTipoNonCorrispondente,
                                           QStringLiteral("Foglio %1, riga %2, colonna %3: \"%4\" non è un numero")
                                               .arg(foglio).arg(rigaFoglio).arg(destinazioni[j]->nome,
                                                                              rs.Value(campi[j]).toString()));
                        if (v.isNull() && destinazioni[j]->nonNullo)
                            continue;
                        nomi.append(Dialetto::Nome(conn, destinazioni[j]->nome));
                        valori.append(v);
                    }
                    if (!lotto) {
                        lotto.emplace(ctx, &conn);
                        if (!lotto->inizia()) {
                            lotto.reset();
                            esito = false;
                            break;
                        }
                    }
                    if (!segnaRiga()) {
                        esito = false;
                        break;
                    }
                    int cambiate = 0;
                    if (!nomi.isEmpty()) {
                        QStringList assegna;
                        for (const QString &n : nomi)
                            assegna.append(n + QStringLiteral(" = ?"));
                        QVariantList p = valori;
                        p.append(chiave);
                        if (!EseguiComando(ctx, QStringLiteral("UPDATE ") + Dialetto::Nome(conn, table) + QStringLiteral(" SET ")
                                               + assegna.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ")
                                               + Dialetto::Nome(conn, colChiave->nome) + QStringLiteral(" = ?"),
                                           p, false, &conn, &cambiate)) {
                            annullaRiga();
                            esito = false;
                            break;
                        }
                    } else {
                        bool esiste = false;
                        if (!EsisteRecord(ctx, QStringLiteral("SELECT 1 FROM ") + Dialetto::Nome(conn, table) + QStringLiteral(" WHERE ")
                                                   + Dialetto::Nome(conn, colChiave->nome) + QStringLiteral(" = ?"),
                                          {chiave}, esiste, false, &conn)) {
                            annullaRiga();
                            esito = false;
                            break;
                        }
                        cambiate = esiste ? 1 : 0;
                    }
                    if (cambiate == 0) {
                        // A row not found is added with its own key.
                        QStringList segni;
                        for (int j = 0; j <= nomi.size(); ++j)
                            segni.append(QStringLiteral("?"));
                        QVariantList p{chiave};
                        p.append(valori);
                        if (!EseguiComando(ctx, QStringLiteral("INSERT INTO ") + Dialetto::Nome(conn, table) + QStringLiteral(" (")
                                               + Dialetto::Nome(conn, colChiave->nome)
                                               + (nomi.isEmpty() ? QString() : QStringLiteral(", ") + nomi.join(QStringLiteral(", ")))
                                               + QStringLiteral(") VALUES (") + segni.join(QStringLiteral(", "))
                                               + QLatin1Char(')'),
                                           p, false, &conn)) {
                            annullaRiga();
                            esito = false;
                            break;
                        }
                    }
                    ++righe;
                    if (righe % kRighePerCommit == 0 && !chiudiLotto())
                        break;
                }
                if (!esito)
                    break;
            }
        } catch (...) {
            // The rows done so far stay written, as a row-by-row import leaves them.
            chiudiLotto();
            throw;
        }
        chiudiLotto();
    });
    MouseNormal();
    return finito && esito;
}
