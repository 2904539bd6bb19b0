// The exchange of the article, customer and supplier registers with Excel
// 97-2003 workbooks (one table "DATI" each, fixed file names in an import and
// an export folder), and the daily sales workbooks. Opened modally by the
// company settings; the ticks and folders persist in section IMPORTEXPORT of
// the data folder's settings file.
#pragma once

#include <QDialog>
#include <QString>

struct AppContext;
class DbConnection;
class Label_Bexa;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class vkMultiButton;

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
