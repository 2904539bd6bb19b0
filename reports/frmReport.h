// The report window: the viewer every report run draws on, with paging,
// zoom, the printer choice, printing of all pages or the page shown, saving
// through the PDF printer and sending the report as a PDF by e-mail. The
// program has one, kept in the reports state: a preview shows it modally and
// closing it unloads it; after a direct print it stays loaded and hidden.
// Its texts are fixed Italian texts.
#pragma once

#include "reports/ViewPro.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class vkMultiButton;

namespace Quindaro {

class VistaPagina;

class frmReport : public QDialog
{
    Q_OBJECT

public:
    // Made and loaded: the printer list filled (the program's current
    // printer chosen on the viewer when it is listed), zoom 80.
    explicit frmReport(QWidget *parent = nullptr);
    ~frmReport() override;

    // The viewer the report run draws on.
    ViewPro &VP() { return m_vp; }

    // Chooses in the printer list the entry that reads PrinterDeviceName
    // (the last of equal ones); with an empty list printing is disabled.
    void SetPrinter();
    QString PrinterDeviceName() const { return m_printerDeviceName; }
    void setPrinterDeviceName(const QString &name) { m_printerDeviceName = name; }

protected:
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void Form_Load();
    void Form_Activate();
    void Form_Resize();
    void cmdFirst_Click();
    void cmdBack_Click();
    void cmdFwd_Click();
    void cmdLast_Click();
    void cbZoom_Click();
    void cbZoom_LostFocus();
    void cbPrinters_Click();
    void cmdPrint_Click();
    void cmdPDF_Click();
    void cmdMail_Click();

    void ShowPage();
    // Prints what the print options ask for on the viewer's printer.
    void stampa();
    // Prints that way on the PDF printer, then chooses the listed printer on
    // the viewer again, whatever happened.
    void stampaPdf();
    void applicaZoom();

    ViewPro m_vp;
    QString m_printerDeviceName;

    QGroupBox *Frame1 = nullptr;
    QLabel *Label30 = nullptr;
    QLabel *lbPag = nullptr;
    QLabel *Label31 = nullptr;
    QLabel *lbPagNum = nullptr;
    QLabel *Label2 = nullptr;
    QComboBox *cbZoom = nullptr;
    vkMultiButton *cmdFirst = nullptr;
    vkMultiButton *cmdBack = nullptr;
    vkMultiButton *cmdFwd = nullptr;
    vkMultiButton *cmdLast = nullptr;
    QLabel *Label4 = nullptr;
    QRadioButton *opSta0 = nullptr;   // "questa pagina"
    QRadioButton *opSta1 = nullptr;   // "tutte le pagine"
    QPushButton *cmdPrint = nullptr;
    QLabel *Label1 = nullptr;
    QComboBox *cbPrinters = nullptr;
    QPushButton *cmdPDF = nullptr;
    QPushButton *cmdMail = nullptr;
    VistaPagina *vistaVP = nullptr;   // the viewer's view, named "VP"
};

// The report engine's own state: the one report window, while it is loaded.
struct ReportState
{
    QPointer<frmReport> Finestra;
};

ReportState &Reports();

// The report window, made and loaded when there is none.
frmReport &FinestraReport();

} // namespace Quindaro
