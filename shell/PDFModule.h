// PDF output. The program has a printer of its own, "Bullzip PDF Printer",
// listed after the system's printers: what is printed to it becomes a PDF
// file, with the options (file, overwrite question, dialogs, showing the file
// afterwards) that its settings object holds for the next job.
//
// StartPDFPrint prepares one job and can make the PDF printer the program's
// current printer, remembering the one that was current; RestorePrinter
// brings that one back; FindPrinter finds a printer by device name.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <map>

class QPrinter;
class QWidget;

// The device name of the PDF printer.
inline constexpr const char *kStampantePdf = "Bullzip PDF Printer";

// --- Printers -------------------------------------------------------------

// The printer collection: the system's printers in the system's order, then
// the PDF printer, addressed by position from 0.
QStringList Printers();
// The device name of the program's current printer (at start the system's
// default printer, "" when there is none). The system-wide default is never
// changed.
QString CurrentPrinterName();
void SetCurrentPrinterName(const QString &name);
// True for the PDF printer's device name, in any letter case.
bool IsPdfPrinter(const QString &deviceName);

// Wildcard match as the program's patterns use it: '?' any one character,
// '*' any run, '#' one digit, "[list]" one character of the list or of its
// ranges ("a-z"), "[!list]" one character not in it. Case as given.
bool LikeMatch(const QString &text, const QString &pattern);

// Position of the first printer whose device name matches the pattern
// without regard to letter case, -1 when none does.
int FindPrinter(const QString &pattern);

// --- PDFModule ------------------------------------------------------------

// Position of the printer that was current when StartPDFPrint last ran and
// found it in the collection; -1 until then.
int StampantePrecedente();

// Remembers the current printer's position, writes the seven job settings
// (Output, ConfirmOverwrite, ShowSaveAS "never", ShowSettings "never",
// ShowPDF, RememberLastFileName "no", RememberLastFolderName "no") for the
// next job, and with `switchPrinter` makes the PDF printer current. Returns
// the PDF printer's position, -1 when it is missing; a failure (the printer
// missing and asked for: error 1000) is reported through ShowError and the
// current printer stays.
long StartPDFPrint(const QString &path, bool showPdf, bool confirmOverwrite, bool switchPrinter);
// Makes the remembered printer current again; nothing when none was remembered.
void RestorePrinter();

// --- The PDF printer's driver ---------------------------------------------

// The driver's settings object: values are set by name, then written either
// for the next job only (runOnce) or as the driver's lasting settings.
class PDFPrinterSettings
{
public:
    void setValue(const QString &name, const QString &value);
    void WriteSettings(bool runOnce);

private:
    std::map<QString, QString> m_values;
};

// The settings the next job will use, by name in upper case.
std::map<QString, QString> PdfJobSettings();

// Starts a job on `printer`: PDF output into the job's file, asking for the
// file when the settings say so (or give none) and before replacing an
// existing one when they say so. The run-once settings are used up here.
// False when the user cancels: nothing is to be printed.
bool BeginPdfJob(QPrinter &printer, QWidget *parent = nullptr);
// Ends the job begun on `printer`: the finished file is opened in the
// system's viewer when the job's settings ask for it.
void EndPdfJob(QPrinter &printer);

// Tests: the printer collection (in place of the system's printers and the
// PDF printer) and the save dialog. Empty functions restore the real ones.
void SetPrinterCollectionHandler(std::function<QStringList()> handler);
void SetPdfSaveAsHandler(std::function<QString(const QString &suggested, QWidget *parent)> handler);
