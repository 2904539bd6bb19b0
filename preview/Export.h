// Writing a page collection to a text, CSV or HTML file: the band sort that
// groups each page's elements into rows, and the three exporters behind the
// IExport interface.
#pragma once

#include "preview/Pages.h"
#include "preview/Pagora.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace Pagora {

// The interface of every exporter; on its own it does nothing.
class PAGORA_EXPORT IExport
{
public:
    virtual ~IExport() = default;
    virtual QString FileName() const { return QString(); }
    virtual void setFileName(const QString &) {}
    virtual qint16 DoAction(qint16 iAction, const QVariant &vValue) { return 0; }
    // Builds the file's text from the collection and writes it; a file that
    // cannot be written raises an error instead of passing unnoticed.
    virtual qint16 Export(Pages &oPages) { return 0; }
    virtual QVariant QueryInfo(qint16 iType) const;
    virtual bool StillWorking() const { return false; }
};

// The band sorter: rows of elements at about the same height.
class PAGORA_EXPORT clsSortPageElements
{
public:
    using Band = std::vector<PageElement>;

    float ToleranceRatio() const { return m_ratio; }
    void setToleranceRatio(float v);
    // Sorts a page's list into band order in place, numbering the bands.
    void SortElements(std::vector<PageElement> &oColl);
    // Takes every element out of the list and returns them as bands.
    std::vector<Band> GetBands(std::vector<PageElement> &oItems);
    // The shell sort by Top, or by Left, that decides the order of equal keys.
    static void SortAxis(std::vector<PageElement> &list, bool byLeft);

private:
    float m_ratio = 0.4f;
};

// The exporter of a format (2 text, 3 CSV, 4 HTML); null for any other.
PAGORA_EXPORT std::unique_ptr<IExport> MakeExporter(ARDestination format, const QString &application);

// An exporter's normalisation of a file name: drive, folder and name kept,
// everything from the first "." of the name replaced by `extension`.
PAGORA_EXPORT QString NormalizeExportName(const QString &name, const QString &extension);

// The whole text an exporter writes, without writing it (the goldens).
PAGORA_EXPORT QString ExportText(ARDestination format, Pages &pages, const QString &application,
                                 const QString &title = QString());

} // namespace Pagora
