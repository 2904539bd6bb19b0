// The register exchange window: which registers go, from and to which folders.
#include "lists/frmImportExport.h"

#include "controls/forms/Forms.h"
#include "data/AppContext.h"
#include "data/Riporta.h"
#include "data/modAdoCommon.h"
#include "data/modGlobal.h"
#include "data/modLingua.h"
#include "lists/ScambioRegistri.h"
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

namespace {

// Moves registers between the shop's database and .xls workbooks in two folders the user chooses.
// The constructor builds the controls and ends by loading the saved choices, and done() saves them
// again on closing. The two operation buttons share one busy flag, m_inCorso, so that neither a
// second operation nor a close can start while one runs. Each operation opens its own connection,
// takes the ticked registers one after the other and goes on past a failed one. Any failure holds
// back the closing message.
const char *kSezione = "IMPORTEXPORT";
const char *kTitolo = "Importazione/esportazione dati";
const char *kLuogoCmdImport = "in cmdImport_Click di frmImportExport";

// The registers the window exchanges, in the order it handles them.
struct Registro
{
    // Appended to the chosen folder by both directions, so a workbook exported to a folder is
    // found under the same name when that folder is imported.
    const char *file;
    // Used by the export alone, once to read the rows and once to get the column types. The import
    // works from tabella and chiave instead.
    const char *query;
    const char *tabella;
    const char *chiave;
    const char *nome;   // language key of the register's name
};
const Registro kArticoli{"articoli.xls", "SELECT * FROM ARTICOLI ORDER BY AR_CODICE", "ARTICOLI", "AR_CODICE",
                         "ARTICOLI"};
// Customers and suppliers share the table CLIENTI and differ only by their flags. A record with
// both CLI_ISCLI and CLI_ISFOR set therefore goes into both workbooks, and both imports write to
// the same table under the same key.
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
// The document types must stay the same as in kGiorniVendite, or days would be listed without rows
// or left out. COALESCE is needed because joining a NULL with || gives NULL: a row with code A1
// and no description reads "A1 - " instead of losing its code. The inner join leaves out documents
// that have no rows.
const char *kVenditeGiorno =
    "SELECT TD_DATDOC AS DATADOCUMENTO, TD_TIPO AS TIPODOCUMENTO, TD_NUMERO AS NUMERODOCUMENTO, "
    "COALESCE(TD_RAGSOC, '') || ' ' || COALESCE(TD_RAGSOC2, '') AS CLIENTE, "
    "COALESCE(RD_CODART, '') || ' - ' || COALESCE(RD_DESART, '') AS ARTICOLO, RD_QUAART AS QUANTITA, RD_TOTALE AS TOTALE "
    "FROM TESDOC INNER JOIN RIGDOC ON TESDOC.TD_ID=RIGDOC.RD_TD_ID "
    "WHERE substr(TD_DATDOC, 1, 10) = ? AND TD_TIPO IN ('S','F','V','N') "
    "ORDER BY TD_DATDOC, TD_TIPO, TD_NUMERO, RD_NUMRIG";

QString L(const char *s) { return QString::fromUtf8(s); }

void Messaggio(const QString &testo) { MsgBoxW(testo, MsgBoxStyle::kOk); }

} // namespace

frmImportExport::frmImportExport(AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint),
      m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmImportExport"));
    setModal(true);
    setFont(Carattere());

    // Positions are in twips (1/1440 of an inch) and are relative to the parent, so the controls
    // of both frames start again from the frame's own corner.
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
    // Leaves a margin of 120 twips around the frames: 120 + 6360 + 120 = 6600 across, and the
    // lower frame ends at 3060 + 3240 = 6300, which with 120 more makes 6420.
    setFixedSize(Pixel(6600), Pixel(6420));

    // A click on a label ticks its box, as the labels stand for the boxes' captions.
    const std::pair<Label_Bexa *, QCheckBox *> coppie[] = {
        {Label_Bexa0, ckImportArticoli}, {Label_Bexa1, ckImportClienti}, {Label_Bexa2, ckImportFornitori},
        {Label_Bexa4, ckExportArticoli}, {Label_Bexa5, ckExportClienti}, {Label_Bexa6, ckExportFornitori},
        {Label_Bexa8, ckRiepilogoVendite}};
    for (const auto &c : coppie) {
        // Each label carries its box as a property, so eventFilter needs no table of pairs. The
        // value is stored as QObject *, and must be read back as that same type.
        c.first->setProperty("spunta", QVariant::fromValue<QObject *>(c.second));
        c.first->installEventFilter(this);
    }
    // The folder boxes are watched for the loss of focus. They carry no "spunta" property, which
    // is how eventFilter tells them from the labels on a mouse press.
    txImportFolder->installEventFilter(this);
    txExportFolder->installEventFilter(this);

    // Each call places the second control right after the first, so the calls form one chain and a
    // new control has to be inserted by changing the pair around it.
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

    // Has to follow the creation of every control, as it fills them in. The centring below relies
    // on the fixed size set earlier.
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
        // Both default folders are made at each opening, even when the settings name others.
        // mkpath also succeeds when the folder is already there.
        dati.mkpath(QStringLiteral("IMPORT"));
        dati.mkpath(QStringLiteral("EXPORT"));
        const QString sez = L(kSezione);
        auto spunta = [&](QCheckBox *ck, const char *chiave) {
            // Only a value that reads as 1 ticks the box. An absent key falls back to "0", and
            // text that is no number converts to 0, so both leave it clear.
            ck->setChecked(GetIniData(L(chiave), QStringLiteral("0"), sez).trimmed().toInt() == 1);
        };
        spunta(ckImportArticoli, "IMPORTARTICOLI");
        spunta(ckImportClienti, "IMPORTCLIENTI");
        spunta(ckImportFornitori, "IMPORTFORNITORI");
        spunta(ckExportArticoli, "EXPORTARTICOLI");
        spunta(ckExportClienti, "EXPORTCLIENTI");
        spunta(ckExportFornitori, "EXPORTFORNITORI");
        // The sales summary is not remembered: Form_Unload does not save it, and each opening
        // starts with it clear.
        ckRiepilogoVendite->setChecked(false);
        // The default is joined without a separator, so PercorsoDati must end with one for this to
        // be the folder made above.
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

// QDialog brings the close button, Esc, accept() and reject() here. Returning without calling the
// base leaves the window open, and saving before that call means the choices are kept whatever the
// result code.
void frmImportExport::done(int r)
{
    // Closing while an operation runs (a box of its own is up) waits for it.
    if (m_inCorso)
        return;
    Form_Unload();
    QDialog::done(r);
}

// Serves two kinds of watched control. A loss of focus is checked and then still passed on,
// because the line edit needs the event itself, while a press on a label is consumed here.
bool frmImportExport::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::FocusOut && (watched == txImportFolder || watched == txExportFolder)) {
        // The cast is sound because the condition above admits only the two folder boxes, both
        // line edits.
        auto *box = static_cast<QLineEdit *>(watched);
        // The check's own box takes the focus: that is no second leaving.
        if (!m_inVerifica)
            Riporta(box == txImportFolder ? u"txImportFolder_LostFocus" : u"txExportFolder_LostFocus",
                    u"frmImportExport", [&] { txFolder_LostFocus(box); });
    } else if (e->type() == QEvent::MouseButtonPress) {
        // An object without the property gives a null pointer, which qobject_cast passes through
        // as null, so a press inside a folder box goes on to its normal handling.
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
    // Raised before the message and lowered only after the focus is back in the box, so that the
    // focus changes in between do not start the check again.
    m_inVerifica = true;
    Messaggio(Traduci(QStringLiteral("CARTELLAINESISTENTE")));
    // If the user leaves the box empty after this, the operation uses the current folder, as
    // CartellaOperazione does for any empty text.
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

// Gives a folder to which a file name can be appended directly. "C:/dati" becomes "C:/dati/",
// while "C:\dati\" stays as it is, since either separator counts as an ending.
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
    return ApriConnessioneNegozio(m_ctx, conn);
}

void frmImportExport::cmdExport_Click()
{
    if (m_inCorso)
        return;
    // Set before the work starts, because a message box shown during it handles events and could
    // let in another click or a close.
    m_inCorso = true;
    Riporta(u"cmdExport_Click", u"frmImportExport", [&] { esporta(); });
    m_inCorso = false;
}

void frmImportExport::esporta()
{
    // Declared ahead of the recordsets that read through it, so it is destroyed after them.
    DbConnection conn;
    if (!apriSecondaConnessione(conn))
        return;
    const QString cartella = CartellaOperazione(txExportFolder->text());
    // Counts workbooks written, not rows.
    int scritti = 0;
    bool fallito = false;

    const std::pair<QCheckBox *, const Registro *> registri[] = {
        {ckExportArticoli, &kArticoli}, {ckExportClienti, &kClienti}, {ckExportFornitori, &kFornitori}};
    for (const auto &r : registri) {
        if (!r.first->isChecked())
            continue;
        Recordset rs;
        // A query that cannot be opened marks the run as failed, and the next register still gets
        // its turn.
        if (!ApriRecordset(m_ctx, rs, L(r.second->query), {}, Recordset::Cursor::ForwardOnly, false, &conn)) {
            fallito = true;
            continue;
        }
        // The types come from the same query text as the rows, so that they match the columns in
        // number and order.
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
            // Asked once for all days, since only the bound day changes and the columns stay the
            // same.
            const QVector<TipoColonna> tipi = TipiCampi(conn, L(kVenditeGiorno));
            // MoveNext stands in the loop header so that every continue below still moves on to
            // the next day; inside the body, a skipped day would repeat forever.
            for (; !giorni.Eof(); giorni.MoveNext()) {
                const QString giorno = giorni.Str("GIORNO");
                const QDate data = QDate::fromString(giorno, QStringLiteral("yyyy-MM-dd"));
                // A stored day not written as yyyy-MM-dd cannot name a file. It is passed over
                // without counting as a failure.
                if (!data.isValid())
                    continue;
                // The day 2024-03-05 gives vendite20240305.xls, so the files sort by date.
                const QString path = cartella + QStringLiteral("vendite") + data.toString(QStringLiteral("yyyyMMdd"))
                                     + QStringLiteral(".xls");
                // A day already exported keeps its workbook as first written.
                if (QFileInfo::exists(path))
                    continue;
                Recordset rs;
                // The day is bound as the stored text, not as the parsed date, because the query
                // compares it with the first ten characters of TD_DATDOC.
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
    // With nothing ticked, or only days whose workbooks already exist, scritti is still 0 and the
    // user is told that no data was exported.
    Messaggio(Traduci(scritti > 0 ? QStringLiteral("ESPORTAZIONECONCLUSA") : QStringLiteral("NESSUNDATOESPORTATO")));
}

void frmImportExport::cmdImport_Click()
{
    if (m_inCorso)
        return;
    m_inCorso = true;
    // Runs under the same flag as the export, so the two exclude each other as well as themselves.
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
        // Starts again from 0 for each register, while totale adds up the whole run.
        int righe = 0;
        const bool ok = ImportExcelFile(m_ctx, conn, L(r.second->tabella), L(r.second->chiave),
                                        cartella + L(r.second->file), righe);
        // Added before the result is looked at. After a failure the total no longer matters,
        // because the closing message that uses it is not shown.
        totale += righe;
        if (!ok) {
            fallito = true;
            Messaggio(Traduci(QStringLiteral("IMPORTAZIONENONRIUSCITA")) + QLatin1Char(' ') + cartella + L(r.second->file));
        }
    }
    if (fallito)
        return;
    // One register with rows is enough for the success message: 12 articles and 0 customers make
    // 12. Only a total of 0 says that nothing was imported.
    Messaggio(Traduci(totale > 0 ? QStringLiteral("IMPORTAZIONECONCLUSA") : QStringLiteral("NESSUNDATOIMPORTATO")));
}
