// The one class a client creates: it owns the page collection, shows it in
// the modal preview window, prints it and exports it.
#pragma once

#include "preview/Pages.h"
#include "preview/Pagora.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QPrinter;
class QWidget;

namespace Pagora {

class PreviewPrivate;

class PAGORA_EXPORT Preview : public QObject, public PagesEvents
{
    Q_OBJECT
public:
    explicit Preview(QObject *parent = nullptr);
    ~Preview() override;

    QString OutputFile;
    bool LaunchFile = false;

    // One application name for the whole library.
    static QString Application();
    static void setApplication(const QString &bApplicationName);

    bool LockRedraw() const;
    void setLockRedraw(bool bLock);
    void Redraw();
    // Opens a file with the program the desktop associates with it. Only an
    // existing local file is opened, never a command line: 33 when it was
    // handed to the desktop, 2 when there is no such file.
    qint32 SyncShell(const QString &sCmdLine);
    void Export(ARDestination iFormat);
    void Cls();
    Pagora::Pages &Pages();
    QWidget *Container() const;
    void setContainer(QWidget *LhWnd);
    void SetCustomCommand(const QString &sCaption);
    void Show();
    void PrintPages();
    bool SetPrinter(QString &PrinterDeviceName);

    // The preview window (tests drive it; clients never need it).
    QWidget *window() const;
    qint32 currentPage() const;
    qint32 zoomCode() const;

    // PagesEvents
    void PageAdded(qint32 &iCount) override;
    void Cleared() override;
    void PageSelected(qint32 lPage, qint32 &lCount) override;
    void prvSetRangeCaption(const QString &text) override;

signals:
    void UserCommand();
    void Printing();
    void Exporting(Pagora::ARDestination &iFormat);
    void Done(Pagora::ARDestination &iFormat);

private:
    friend class PreviewPrivate;
    std::unique_ptr<PreviewPrivate> d;
};

// The library's current printer: the one every print of the process uses
// until the user or SetPrinter picks another. A PDF file may be its output.
PAGORA_EXPORT QPrinter &CurrentPrinter();
// Whether any printer is installed (a PDF output counts as one).
PAGORA_EXPORT bool HasPrinter();

// The library's input box: the answer, or nothing on Cancel. Tests install
// their own answers; an empty function brings the real box back.
using InputBoxHandler =
    std::function<std::optional<QString>(const QString &prompt, const QString &title, const QString &def)>;
PAGORA_EXPORT InputBoxHandler SetInputBoxHandler(InputBoxHandler handler);
PAGORA_EXPORT std::optional<QString> InputBox(const QString &prompt, const QString &title, const QString &def = QString());

// The library's title on boxes that name none.
inline QString DefaultTitle() { return QStringLiteral("Anteprima"); }

// The print dialog through which the user picks the printer.
class PAGORA_EXPORT clsPrintDialog
{
public:
    QWidget *hWndOwner = nullptr;
    qint32 FLAGS = 2;            // kPageNums
    bool CancelError = false;
    static constexpr qint32 kPageNums = 2;

    qint16 Min() const { return m_min; }
    qint16 Max() const { return m_max; }
    qint16 FromPage() const { return m_from; }
    qint16 ToPage() const { return m_to; }
    void setMin(qint16 v);
    void setMax(qint16 v);
    void setFromPage(qint16 v);
    void setToPage(qint16 v);
    // Shows the system print dialog on the current printer; on OK the
    // chosen printer with its copies, duplex and orientation becomes current.
    bool ShowPrinter();

private:
    qint16 m_min = 0, m_max = 10000, m_from = 0, m_to = 0;
};

} // namespace Pagora
