// The register exchange window and the two routines it runs: a register or a
// day of sales written to a workbook, a register updated from one.
#include "lists/frmImportExport.h"

#include "controls/forms/Forms.h"
#include "data/AppContext.h"
#include "data/Riporta.h"
#include "data/modAdoCommon.h"
#include "data/modGlobal.h"
#include "lists/ImporterAnteprima.h"
#include "data/modLingua.h"
#include "platform/AppError.h"
#include "platform/MsgBox.h"
#include "shell/FolderChooser.h"
#include "shell/ModIni.h"
#include "shell/UniStrings.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <cmath>
#include <sqlite3.h>

namespace {

const char *kSezione = "IMPORTEXPORT";
const char *kTitolo = "Importazione/esportazione dati";
const char *kTabellaDati = "DATI";
const char *kLuogoExport = "in ExportRecordset di frmImportExport";
const char *kLuogoImport = "in ImportExcelFile di frmImportExport";
const char *kLuogoCmdImport = "in cmdImport_Click di frmImportExport";

// Rows written between two commits of an import: the file engine writes each
// commit through to disk, and one commit a row makes a large register slow.
constexpr int kRighePerCommit = 500;

// The registers the window exchanges, in the order it handles them.
struct Registro
{
    const char *file;
    const char *query;
    const char *tabella;
    const char *chiave;
    const char *nome;   // language key of the register's name
};
const Registro kArticoli{"articoli.xls", "SELECT * FROM ARTICOLI ORDER BY AR_CODICE", "ARTICOLI", "AR_CODICE",
                         "ARTICOLI"};
const Registro kClienti{"clienti.xls", "SELECT * FROM CLIENTI WHERE CLI_ISCLI<>0 ORDER BY CLI_ID", "CLIENTI",
                        "CLI_ID", "CLIENTI"};
const Registro kFornitori{"fornitori.xls", "SELECT * FROM CLIENTI WHERE CLI_ISFOR<>0 ORDER BY CLI_ID", "CLIENTI",
                          "CLI_ID", "FORNITORI"};

// The days with sales documents (receipts, invoices, credit notes), as
// stored day texts, and one day's rows; the day is bound, and compared by its
// calendar day whatever time the documents carry.
const char *kGiorniVendite =
    "SELECT DISTINCT substr(TD_DATDOC, 1, 10) AS GIORNO FROM TESDOC WHERE TD_TIPO IN ('S','F','V','N') "
    "AND TD_DATDOC IS NOT NULL ORDER BY 1";
const char *kVenditeGiorno =
    "SELECT TD_DATDOC AS DATADOCUMENTO, TD_TIPO AS TIPODOCUMENTO, TD_NUMERO AS NUMERODOCUMENTO, "
    "COALESCE(TD_RAGSOC, '') || ' ' || COALESCE(TD_RAGSOC2, '') AS CLIENTE, "
    "COALESCE(RD_CODART, '') || ' - ' || COALESCE(RD_DESART, '') AS ARTICOLO, RD_QUAART AS QUANTITA, RD_TOTALE AS TOTALE "
    "FROM TESDOC INNER JOIN RIGDOC ON TESDOC.TD_ID=RIGDOC.RD_TD_ID "
    "WHERE substr(TD_DATDOC, 1, 10) = ? AND TD_TIPO IN ('S','F','V','N') "
    "ORDER BY TD_DATDOC, TD_TIPO, TD_NUMERO, RD_NUMRIG";

QString L(const char *s) { return QString::fromUtf8(s); }

void Messaggio(const QString &testo) { MsgBoxW(testo, MsgBoxStyle::kOk); }

TipoColonna tipoDichiarato(const char *decl)
{
    // The declared types keep the original type's name in front (see
    // platform/DbTypes.h): money is CURRENCY, dates are text.
    const QString d = QString::fromUtf8(decl ? decl : "").trimmed().section(QLatin1Char(' '), 0, 0)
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
    return tipoDichiarato(decl.toUtf8().constData()) == TipoColonna::Testo;
}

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
    // The table name is one of the window's own, never a workbook's.
    if (!rs.open(conn, QStringLiteral("PRAGMA table_info(") + quota(tabella) + QLatin1Char(')')))
        return out;
    for (; !rs.Eof(); rs.MoveNext())
        out.append({rs.Str("name"), rs.Str("type"), rs.Long("notnull") != 0});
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
    if (tipoDichiarato(col.tipo.toUtf8().constData()) == TipoColonna::Valuta)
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
    sqlite3_stmt *st = nullptr;
    const QByteArray testo = sql.toUtf8();
    if (sqlite3_prepare_v2(conn.handle(), testo.constData(), int(testo.size()), &st, nullptr) != SQLITE_OK || !st) {
        sqlite3_finalize(st);
        return tipi;
    }
    for (int i = 0; i < sqlite3_column_count(st); ++i)
        tipi.append(tipoDichiarato(sqlite3_column_decltype(st, i)));
    sqlite3_finalize(st);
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

        bool inTransazione = false;
        auto chiudiLotto = [&] {
            if (inTransazione)
                conn.commit();
            inTransazione = false;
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
                        nomi.append(quota(destinazioni[j]->nome));
                        valori.append(v);
                    }
                    if (!inTransazione)
                        inTransazione = conn.begin();
                    int cambiate = 0;
                    if (!nomi.isEmpty()) {
                        QStringList assegna;
                        for (const QString &n : nomi)
                            assegna.append(n + QStringLiteral(" = ?"));
                        QVariantList p = valori;
                        p.append(chiave);
                        if (!EseguiComando(ctx, QStringLiteral("UPDATE ") + quota(table) + QStringLiteral(" SET ")
                                               + assegna.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ")
                                               + quota(colChiave->nome) + QStringLiteral(" = ?"),
                                           p, false, &conn, &cambiate)) {
                            esito = false;
                            break;
                        }
                    } else {
                        bool esiste = false;
                        if (!EsisteRecord(ctx, QStringLiteral("SELECT 1 FROM ") + quota(table) + QStringLiteral(" WHERE ")
                                                   + quota(colChiave->nome) + QStringLiteral(" = ?"),
                                          {chiave}, esiste, false, &conn)) {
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
                        if (!EseguiComando(ctx, QStringLiteral("INSERT INTO ") + quota(table) + QStringLiteral(" (")
                                               + quota(colChiave->nome)
                                               + (nomi.isEmpty() ? QString() : QStringLiteral(", ") + nomi.join(QStringLiteral(", ")))
                                               + QStringLiteral(") VALUES (") + segni.join(QStringLiteral(", "))
                                               + QLatin1Char(')'),
                                           p, false, &conn)) {
                            esito = false;
                            break;
                        }
                    }
                    ++righe;
                    if (righe % kRighePerCommit == 0)
                        chiudiLotto();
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

// --- the window ------------------------------------------------------------------------

frmImportExport::frmImportExport(AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint),
      m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmImportExport"));
    setModal(true);
    setFont(Carattere());

    fraImport = Cornice(this, "fraImport", Twips(120, 60, 6360, 2880), QStringLiteral("Importazioni"));
    ckImportArticoli = Spunta(fraImport, "ckImportArticoli", Twips(240, 330, 270, 270));
    Label_Bexa0 = Etichetta(fraImport, "Label_Bexa_0", Twips(600, 345, 5400, 270));
    ckImportClienti = Spunta(fraImport, "ckImportClienti", Twips(240, 690, 270, 270));
    Label_Bexa1 = Etichetta(fraImport, "Label_Bexa_1", Twips(600, 705, 5400, 270));
    ckImportFornitori = Spunta(fraImport, "ckImportFornitori", Twips(240, 1050, 270, 270));
    Label_Bexa2 = Etichetta(fraImport, "Label_Bexa_2", Twips(600, 1065, 5400, 270));
    Label_Bexa9 = Etichetta(fraImport, "Label_Bexa_9", Twips(240, 1500, 5400, 270));
    txImportFolder = Casella(fraImport, "txImportFolder", Twips(240, 1800, 5340, 330));
    cmdBrowseImportFolder = Pulsante(fraImport, "cmdBrowseImportFolder", Twips(5640, 1800, 480, 330), QStringLiteral("..."));
    cmdImport = Pulsante(fraImport, "cmdImport", Twips(240, 2280, 5880, 450));

    fraExport = Cornice(this, "fraExport", Twips(120, 3060, 6360, 3240), QStringLiteral("Esportazioni"));
    ckExportArticoli = Spunta(fraExport, "ckExportArticoli", Twips(240, 330, 270, 270));
    Label_Bexa4 = Etichetta(fraExport, "Label_Bexa_4", Twips(600, 345, 5400, 270));
    ckExportClienti = Spunta(fraExport, "ckExportClienti", Twips(240, 690, 270, 270));
    Label_Bexa5 = Etichetta(fraExport, "Label_Bexa_5", Twips(600, 705, 5400, 270));
    ckExportFornitori = Spunta(fraExport, "ckExportFornitori", Twips(240, 1050, 270, 270));
    Label_Bexa6 = Etichetta(fraExport, "Label_Bexa_6", Twips(600, 1065, 5400, 270));
    ckRiepilogoVendite = Spunta(fraExport, "ckRiepilogoVendite", Twips(240, 1410, 270, 270));
    Label_Bexa8 = Etichetta(fraExport, "Label_Bexa_8", Twips(600, 1425, 5400, 270));
    Label_Bexa10 = Etichetta(fraExport, "Label_Bexa_10", Twips(240, 1860, 5400, 270));
    txExportFolder = Casella(fraExport, "txExportFolder", Twips(240, 2160, 5340, 330));
    cmdBrowseExportFolder = Pulsante(fraExport, "cmdBrowseExportFolder", Twips(5640, 2160, 480, 330), QStringLiteral("..."));
    cmdExport = Pulsante(fraExport, "cmdExport", Twips(240, 2640, 5880, 450));
    setFixedSize(Pixel(6600), Pixel(6420));

    // A click on a label ticks its box, as the labels stand for the boxes' captions.
    const std::pair<Label_Bexa *, QCheckBox *> coppie[] = {
        {Label_Bexa0, ckImportArticoli}, {Label_Bexa1, ckImportClienti}, {Label_Bexa2, ckImportFornitori},
        {Label_Bexa4, ckExportArticoli}, {Label_Bexa5, ckExportClienti}, {Label_Bexa6, ckExportFornitori},
        {Label_Bexa8, ckRiepilogoVendite}};
    for (const auto &c : coppie) {
        c.first->setProperty("spunta", QVariant::fromValue<QObject *>(c.second));
        c.first->installEventFilter(this);
    }
    txImportFolder->installEventFilter(this);
    txExportFolder->installEventFilter(this);

    setTabOrder(ckImportArticoli, ckImportClienti);
    setTabOrder(ckImportClienti, ckImportFornitori);
    setTabOrder(ckImportFornitori, txImportFolder);
    setTabOrder(txImportFolder, cmdBrowseImportFolder);
    setTabOrder(cmdBrowseImportFolder, cmdImport);
    setTabOrder(cmdImport, ckExportArticoli);
    setTabOrder(ckExportArticoli, ckExportClienti);
    setTabOrder(ckExportClienti, ckExportFornitori);
    setTabOrder(ckExportFornitori, ckRiepilogoVendite);
    setTabOrder(ckRiepilogoVendite, txExportFolder);
    setTabOrder(txExportFolder, cmdBrowseExportFolder);
    setTabOrder(cmdBrowseExportFolder, cmdExport);

    connect(cmdExport, &vkMultiButton::Click, this, &frmImportExport::cmdExport_Click);
    connect(cmdImport, &vkMultiButton::Click, this, &frmImportExport::cmdImport_Click);
    connect(cmdBrowseImportFolder, &vkMultiButton::Click, this, &frmImportExport::cmdBrowseImportFolder_Click);
    connect(cmdBrowseExportFolder, &vkMultiButton::Click, this, &frmImportExport::cmdBrowseExportFolder_Click);

    Form_Load();
    if (parent)
        move(parent->window()->geometry().center() - rect().center());
}

void frmImportExport::SetLingua()
{
    SetCaptionW(this, L(kTitolo));
    Label_Bexa0->setText(Traduci(QStringLiteral("IMPORTAZIONEARTICOLI")));
    Label_Bexa1->setText(Traduci(QStringLiteral("IMPORTAZIONECLIENTI")));
    Label_Bexa2->setText(Traduci(QStringLiteral("IMPORTAZIONEFORNITORI")));
    Label_Bexa9->setText(Traduci(QStringLiteral("CARTELLAIMPORT")));
    cmdImport->setCaption(Traduci(QStringLiteral("AVVIAIMPORT")));
    Label_Bexa4->setText(Traduci(QStringLiteral("ESPORTAZIONEARTICOLI")));
    Label_Bexa5->setText(Traduci(QStringLiteral("ESPORTAZIONECLIENTI")));
    Label_Bexa6->setText(Traduci(QStringLiteral("ESPORTAZIONEFORNITORI")));
    Label_Bexa8->setText(Traduci(QStringLiteral("RIEPILOGOVENDITE")));
    Label_Bexa10->setText(Traduci(QStringLiteral("CARTELLAEXPORT")));
    cmdExport->setCaption(Traduci(QStringLiteral("AVVIAEXPORT")));
}

void frmImportExport::Form_Load()
{
    Riporta(u"Form_Load", u"frmImportExport", [&] {
        SetLingua();
        QDir dati(m_ctx.PercorsoDati);
        dati.mkpath(QStringLiteral("IMPORT"));
        dati.mkpath(QStringLiteral("EXPORT"));
        const QString sez = L(kSezione);
        auto spunta = [&](QCheckBox *ck, const char *chiave) {
            ck->setChecked(GetIniData(L(chiave), QStringLiteral("0"), sez).trimmed().toInt() == 1);
        };
        spunta(ckImportArticoli, "IMPORTARTICOLI");
        spunta(ckImportClienti, "IMPORTCLIENTI");
        spunta(ckImportFornitori, "IMPORTFORNITORI");
        spunta(ckExportArticoli, "EXPORTARTICOLI");
        spunta(ckExportClienti, "EXPORTCLIENTI");
        spunta(ckExportFornitori, "EXPORTFORNITORI");
        ckRiepilogoVendite->setChecked(false);
        txImportFolder->setText(GetIniData(QStringLiteral("IMPORTFOLDER"), m_ctx.PercorsoDati + QStringLiteral("IMPORT"), sez));
        txExportFolder->setText(GetIniData(QStringLiteral("EXPORTFOLDER"), m_ctx.PercorsoDati + QStringLiteral("EXPORT"), sez));
    });
}

void frmImportExport::Form_Unload()
{
    Riporta(u"Form_Unload", u"frmImportExport", [&] {
        const QString sez = L(kSezione);
        auto scrivi = [&](const char *chiave, QCheckBox *ck) {
            PutIniData(L(chiave), ck->isChecked() ? QStringLiteral("1") : QStringLiteral("0"), sez);
        };
        scrivi("IMPORTARTICOLI", ckImportArticoli);
        scrivi("IMPORTCLIENTI", ckImportClienti);
        scrivi("IMPORTFORNITORI", ckImportFornitori);
        // A folder is one line of the settings file: a line break typed or
        // pasted into the box would cut it.
        auto riga = [](const QString &s) { return TrimBlanks(QString(s).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'))); };
        PutIniData(QStringLiteral("IMPORTFOLDER"), riga(txImportFolder->text()), sez);
        scrivi("EXPORTARTICOLI", ckExportArticoli);
        scrivi("EXPORTCLIENTI", ckExportClienti);
        scrivi("EXPORTFORNITORI", ckExportFornitori);
        PutIniData(QStringLiteral("EXPORTFOLDER"), riga(txExportFolder->text()), sez);
    });
}

void frmImportExport::done(int r)
{
    // Closing while an operation runs (a box of its own is up) waits for it.
    if (m_inCorso)
        return;
    Form_Unload();
    QDialog::done(r);
}

bool frmImportExport::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::FocusOut && (watched == txImportFolder || watched == txExportFolder)) {
        auto *box = static_cast<QLineEdit *>(watched);
        // The check's own box takes the focus: that is no second leaving.
        if (!m_inVerifica)
            Riporta(box == txImportFolder ? u"txImportFolder_LostFocus" : u"txExportFolder_LostFocus",
                    u"frmImportExport", [&] { txFolder_LostFocus(box); });
    } else if (e->type() == QEvent::MouseButtonPress) {
        if (auto *ck = qobject_cast<QCheckBox *>(watched->property("spunta").value<QObject *>())) {
            ck->toggle();
            ck->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void frmImportExport::txFolder_LostFocus(QLineEdit *box)
{
    const QString testo = box->text().trimmed();
    // An empty box stands for the program's current folder.
    if (testo.isEmpty() || QFileInfo::exists(testo))
        return;
    m_inVerifica = true;
    Messaggio(Traduci(QStringLiteral("CARTELLAINESISTENTE")));
    box->clear();
    box->setFocus();
    m_inVerifica = false;
}

void frmImportExport::cmdBrowseImportFolder_Click()
{
    Riporta(u"cmdBrowseImportFolder_Click", u"frmImportExport", [&] { txImportFolder->setText(BrowseFolder(QString(), this)); });
}

void frmImportExport::cmdBrowseExportFolder_Click()
{
    Riporta(u"cmdBrowseExportFolder_Click", u"frmImportExport", [&] { txExportFolder->setText(BrowseFolder(QString(), this)); });
}

QString frmImportExport::CartellaOperazione(const QString &testo)
{
    QString cartella = testo.trimmed();
    if (cartella.isEmpty())
        cartella = QDir::currentPath();
    if (!cartella.endsWith(QLatin1Char('/')) && !cartella.endsWith(QLatin1Char('\\')))
        cartella += QLatin1Char('/');
    return cartella;
}

bool frmImportExport::apriSecondaConnessione(DbConnection &conn)
{
    // Its own connection to the shop's database; when it cannot be opened
    // the connection has said why and the operation does not start.
    return ApriConnessione(m_ctx, conn, m_ctx.PercorsoDati + QStringLiteral("quindaro"), int(TipoConnessione::Database),
                           QString(), QString(), false, QString(), false, kModeCondivisa);
}

void frmImportExport::cmdExport_Click()
{
    if (m_inCorso)
        return;
    m_inCorso = true;
    Riporta(u"cmdExport_Click", u"frmImportExport", [&] { esporta(); });
    m_inCorso = false;
}

void frmImportExport::esporta()
{
    DbConnection conn;
    if (!apriSecondaConnessione(conn))
        return;
    const QString cartella = CartellaOperazione(txExportFolder->text());
    int scritti = 0;
    bool fallito = false;

    const std::pair<QCheckBox *, const Registro *> registri[] = {
        {ckExportArticoli, &kArticoli}, {ckExportClienti, &kClienti}, {ckExportFornitori, &kFornitori}};
    for (const auto &r : registri) {
        if (!r.first->isChecked())
            continue;
        Recordset rs;
        if (!ApriRecordset(m_ctx, rs, L(r.second->query), {}, Recordset::Cursor::ForwardOnly, false, &conn)) {
            fallito = true;
            continue;
        }
        if (ExportRecordset(m_ctx, rs, TipiCampi(conn, L(r.second->query)), cartella + L(r.second->file))) {
            ++scritti;
        } else {
            fallito = true;
            Messaggio(Traduci(QStringLiteral("ESPORTAZIONENONRIUSCITAPERTABELLA")) + QLatin1Char(' ')
                      + Traduci(L(r.second->nome)));
        }
    }

    if (ckRiepilogoVendite->isChecked()) {
        Recordset giorni;
        if (!ApriRecordset(m_ctx, giorni, L(kGiorniVendite), {}, Recordset::Cursor::ForwardOnly, false, &conn)) {
            fallito = true;
        } else {
            const QVector<TipoColonna> tipi = TipiCampi(conn, L(kVenditeGiorno));
            for (; !giorni.Eof(); giorni.MoveNext()) {
                const QString giorno = giorni.Str("GIORNO");
                const QDate data = QDate::fromString(giorno, QStringLiteral("yyyy-MM-dd"));
                if (!data.isValid())
                    continue;
                const QString path = cartella + QStringLiteral("vendite") + data.toString(QStringLiteral("yyyyMMdd"))
                                     + QStringLiteral(".xls");
                // A day already exported keeps its workbook as first written.
                if (QFileInfo::exists(path))
                    continue;
                Recordset rs;
                if (!ApriRecordset(m_ctx, rs, L(kVenditeGiorno), {giorno}, Recordset::Cursor::ForwardOnly, false, &conn)) {
                    fallito = true;
                    continue;
                }
                if (ExportRecordset(m_ctx, rs, tipi, path)) {
                    ++scritti;
                } else {
                    fallito = true;
                    Messaggio(Traduci(QStringLiteral("ESPORTAZIONENONRIUSCITAPERTABELLA")) + QLatin1Char(' ')
                              + Traduci(QStringLiteral("VENDITE")) + QLatin1Char('/')
                              + data.toString(QStringLiteral("dd/MM/yyyy")));
                }
            }
        }
    }
    // The closing message tells what really happened.
    if (fallito)
        return;
    Messaggio(Traduci(scritti > 0 ? QStringLiteral("ESPORTAZIONECONCLUSA") : QStringLiteral("NESSUNDATOESPORTATO")));
}

void frmImportExport::cmdImport_Click()
{
    if (m_inCorso)
        return;
    m_inCorso = true;
    RiportaIn(L(kLuogoCmdImport), [&] { importa(); });
    m_inCorso = false;
}

void frmImportExport::importa()
{
    DbConnection conn;
    if (!apriSecondaConnessione(conn))
        return;
    const QString cartella = CartellaOperazione(txImportFolder->text());
    int totale = 0;
    bool fallito = false;
    const std::pair<QCheckBox *, const Registro *> registri[] = {
        {ckImportArticoli, &kArticoli}, {ckImportClienti, &kClienti}, {ckImportFornitori, &kFornitori}};
    for (const auto &r : registri) {
        if (!r.first->isChecked())
            continue;
        int righe = 0;
        const bool ok = ImportExcelFile(m_ctx, conn, L(r.second->tabella), L(r.second->chiave),
                                        cartella + L(r.second->file), righe);
        totale += righe;
        if (!ok) {
            fallito = true;
            Messaggio(Traduci(QStringLiteral("IMPORTAZIONENONRIUSCITA")) + QLatin1Char(' ') + cartella + L(r.second->file));
        }
    }
    if (fallito)
        return;
    Messaggio(Traduci(totale > 0 ? QStringLiteral("IMPORTAZIONECONCLUSA") : QStringLiteral("NESSUNDATOIMPORTATO")));
}
