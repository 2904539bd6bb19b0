// The exchange of the article, customer and supplier registers with Excel
// 97-2003 workbooks (one table "DATI" each, fixed file names in an import and
// an export folder), and the daily sales workbooks. Opened modally by the
// company settings; the ticks and folders persist in section IMPORTEXPORT of
// the data folder's settings file.
#pragma once

#include "lists/ScrittoreXls.h"

#include <QDialog>
#include <QString>
#include <QVector>

struct AppContext;
class DbConnection;
class Label_Bexa;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class Recordset;
class vkMultiButton;

// The workbook type of each field of `sql` on `conn`, from the columns'
// declared types (an expression is text).
QVector<TipoColonna> TipiCampi(DbConnection &conn, const QString &sql, const QVariantList &params = {});

// Writes the records of `rs`, from its current one to its end, into a new
// workbook at `path` (replacing the old one once complete) as table "DATI".
// False, after the error report, when the workbook could not be written.
bool ExportRecordset(AppContext &ctx, Recordset &rs, const QVector<TipoColonna> &tipi, const QString &path);

// Updates `table` on `conn` from the workbook at `path`, matching rows by
// `key` and adding those not found, key included. Every workbook column must
// be a column of the table. False when the file is missing, cannot be read,
// lacks the key column or a row could not be written (the user has been
// told); `righe` counts the rows written.
bool ImportExcelFile(AppContext &ctx, DbConnection &conn, const QString &table, const QString &key,
                     const QString &path, int &righe);

class frmImportExport : public QDialog
{
    Q_OBJECT

public:
    explicit frmImportExport(AppContext &ctx, QWidget *parent = nullptr);

    // The label and button texts from the language file.
    void SetLingua();

    // The folder of an operation from a folder box's text: trimmed, the
    // process's current folder when empty, always ending with a separator.
    static QString CartellaOperazione(const QString &testo);

public slots:
    void cmdExport_Click();
    void cmdImport_Click();
    void cmdBrowseImportFolder_Click();
    void cmdBrowseExportFolder_Click();

protected:
    void done(int r) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void Form_Load();
    void Form_Unload();
    void txFolder_LostFocus(QLineEdit *box);
    bool apriSecondaConnessione(DbConnection &conn);
    void esporta();
    void importa();

    QGroupBox *fraImport = nullptr, *fraExport = nullptr;
    QCheckBox *ckImportArticoli = nullptr, *ckImportClienti = nullptr, *ckImportFornitori = nullptr;
    QCheckBox *ckExportArticoli = nullptr, *ckExportClienti = nullptr, *ckExportFornitori = nullptr;
    QCheckBox *ckRiepilogoVendite = nullptr;
    Label_Bexa *Label_Bexa0 = nullptr, *Label_Bexa1 = nullptr, *Label_Bexa2 = nullptr, *Label_Bexa4 = nullptr,
               *Label_Bexa5 = nullptr, *Label_Bexa6 = nullptr, *Label_Bexa8 = nullptr, *Label_Bexa9 = nullptr,
               *Label_Bexa10 = nullptr;
    QLineEdit *txImportFolder = nullptr, *txExportFolder = nullptr;
    vkMultiButton *cmdBrowseImportFolder = nullptr, *cmdBrowseExportFolder = nullptr;
    vkMultiButton *cmdImport = nullptr, *cmdExport = nullptr;

    AppContext &m_ctx;
    bool m_inCorso = false;       // an import or export is running
    bool m_inVerifica = false;    // a folder box is being checked
};
