// A print template in memory: the page geometry, the three object collections
// and the two declared field lists, read from and written to a *.vkr file of
// the data folder. The preview library has a Page of its own; this one lives
// in the namespace Quindaro, the name the template class has always had.
#pragma once

#include "reports/FieldLists.h"
#include "reports/ObjectCollections.h"

#include <QString>
#include <functional>
#include <memory>

namespace Quindaro {

class ViewPro;

// The first line of every template file.
inline constexpr char kFirmaTemplate[] = "Zelto S.R.L. Print Template";

class Page
{
public:
    // The run's two events. BeforePrintLine comes before each new data row
    // with the row objects just cleared; the handler fills them and sets
    // RowsEnded when the row it filled is the last. BeforePrintPage comes at
    // the end of every page with the page objects just cleared. What a
    // handler throws is swallowed: the run goes on with the values set so far.
    std::function<void(Quindaro::RowObjects &R, qint32 page, bool &RowsEnded)> BeforePrintLine;
    std::function<void(Quindaro::VariableObjects &V, qint32 page, bool IsLastPage)> BeforePrintPage;

    Page();
    Page(const Page &) = delete;
    Page &operator=(const Page &) = delete;

    // Geometry in twips. Assigning any of these marks the page modified,
    // except RowSpace and RowsTop: their changes have never counted.
    float RowSpace() const { return m_rowSpace; }
    void setRowSpace(float v) { m_rowSpace = v; }
    qint32 RowsTop() const { return m_rowsTop; }
    void setRowsTop(qint32 v) { m_rowsTop = v; }
    qint32 RowsHeight() const { return m_rowsHeight; }
    void setRowsHeight(qint32 v) { m_rowsHeight = v; m_modified = true; }
    qint32 RowHeight() const { return m_rowHeight; }
    void setRowHeight(qint32 v) { m_rowHeight = v; m_modified = true; }
    // A Windows paper-size code: 9 is A4.
    qint32 PageSize() const { return m_pageSize; }
    void setPageSize(qint32 v) { m_pageSize = v; m_modified = true; }
    qint32 PageHeight() const { return m_pageHeight; }
    void setPageHeight(qint32 v) { m_pageHeight = v; m_modified = true; }
    qint32 PageWidth() const { return m_pageWidth; }
    void setPageWidth(qint32 v) { m_pageWidth = v; m_modified = true; }
    qint32 Orientation() const { return m_orientation; }
    void setOrientation(qint32 v) { m_orientation = v; m_modified = true; }
    qint32 PrintOffsetLeft() const { return m_printOffsetLeft; }
    void setPrintOffsetLeft(qint32 v) { m_printOffsetLeft = v; m_modified = true; }
    qint32 PrintOffsetTop() const { return m_printOffsetTop; }
    void setPrintOffsetTop(qint32 v) { m_printOffsetTop = v; m_modified = true; }
    qint32 MarginRight() const { return m_marginRight; }
    void setMarginRight(qint32 v) { m_marginRight = v; m_modified = true; }
    qint32 MarginLeft() const { return m_marginLeft; }
    void setMarginLeft(qint32 v) { m_marginLeft = v; m_modified = true; }
    qint32 MarginBottom() const { return m_marginBottom; }
    void setMarginBottom(qint32 v) { m_marginBottom = v; m_modified = true; }
    qint32 MarginTop() const { return m_marginTop; }
    void setMarginTop(qint32 v) { m_marginTop = v; m_modified = true; }

    // The page flag, else whether any object collection changed; the field
    // lists do not count.
    bool Modified() const;

    // A collection handed out stays valid after the page replaced it (a load
    // does); it is then detached from the page. Assigning one does not mark
    // the page modified.
    std::shared_ptr<Quindaro::VariableObjects> VariableObjects() const;
    void setVariableObjects(std::shared_ptr<Quindaro::VariableObjects> v) { m_variableObjects = std::move(v); }
    std::shared_ptr<Quindaro::VariableFields> VariableFields() const;
    void setVariableFields(std::shared_ptr<Quindaro::VariableFields> v) { m_variableFields = std::move(v); }
    std::shared_ptr<Quindaro::RowFields> RowFields() const;
    void setRowFields(std::shared_ptr<Quindaro::RowFields> v) { m_rowFields = std::move(v); }
    std::shared_ptr<Quindaro::RowObjects> RowObjects() const;
    void setRowObjects(std::shared_ptr<Quindaro::RowObjects> v) { m_rowObjects = std::move(v); }
    std::shared_ptr<Quindaro::FixedObjects> FixedObjects() const;
    void setFixedObjects(std::shared_ptr<Quindaro::FixedObjects> v) { m_fixedObjects = std::move(v); }

    // FileName is a bare file name of the data folder (found whatever its
    // letter case). Writes the whole template through a temporary file, so a
    // failure leaves any earlier file as it was; a failure throws AppError.
    void SaveTo(const QString &FileName);
    // Reads the template FileName, a bare file name of the data folder. A
    // missing file or a wrong first line is told to the user and leaves the
    // page unchanged; an object left open when a section or another object
    // begins is told and ends the load there. Faults in the content (a number
    // that is none, a duplicate key …) throw AppError for the caller to report.
    void LoadFrom(const QString &FileName);

    // The template's layout on a viewer, one keyed object per template object
    // at its template place, showing its current Value: the fixed and page
    // objects after the paper set-up, the row objects on their own.
    void DrawObjects(ViewPro &VP) const;
    void DrawRowObjects(ViewPro &VP) const;
    void HideRowObjects(ViewPro &VP) const;
    // The page set-up of a report run, without starting the document.
    void ImpostaCarta(ViewPro &VP) const;

    // Runs the report of the template at ReportFile on the report window:
    // the pages laid out on its viewer, then shown there modally (returning
    // when the user closes the window, which unloads it) or, without
    // preview, printed at once on the printer chosen on its viewer, the
    // window staying loaded and hidden. No file at ReportFile: nothing
    // happens. printername is accepted and plays no part. Failures are
    // reported here and end the run.
    void PrintReport(const QString &ReportFile, bool ShowPreview, const QString &printername);
    // Lays the report of the template at ReportFile (a file of the data
    // folder) out on VP, page by page, asking the events for the values.
    // True when VP holds the finished pages, for the report window to show
    // or print; false when there is nothing to show: no file at ReportFile
    // (silently), a template without room for one row (told to the user), or
    // a failure of the run (reported, the pages drawn so far left in VP).
    bool PrintReport(ViewPro &VP, const QString &ReportFile);
    // Writes Value into the object of o keyed FieldName; an unknown name is
    // ignored.
    static void SetField(const QString &FieldName, const QString &Value, const ObjectCollection &o);
    static void CleanValues(const ObjectCollection &col);

private:
    // The template file ReportFile names: a bare name in the data folder.
    static QString PercorsoModello(const QString &ReportFile);
    void disegnaRiga(ViewPro &VP, float rowPos, bool &pending) const;
    // The first line of Text that fits in Width on VP in the style last set;
    // the rest is left in Text.
    static QString TakeLine(ViewPro &VP, QString &Text, qint32 Width);
    void WriteObject(QByteArray &out, const repObject &o) const;
    void resetForLoad();

    mutable std::shared_ptr<Quindaro::FixedObjects> m_fixedObjects;
    mutable std::shared_ptr<Quindaro::RowObjects> m_rowObjects;
    mutable std::shared_ptr<Quindaro::VariableObjects> m_variableObjects;
    mutable std::shared_ptr<Quindaro::VariableFields> m_variableFields;
    mutable std::shared_ptr<Quindaro::RowFields> m_rowFields;
    qint32 m_marginTop = 0;
    qint32 m_marginBottom = 0;
    qint32 m_marginLeft = 0;
    qint32 m_marginRight = 0;
    bool m_modified = false;
    qint32 m_printOffsetTop = 0;
    qint32 m_printOffsetLeft = 0;
    qint32 m_orientation = 0;
    qint32 m_pageWidth = 12096;
    qint32 m_pageHeight = 16840;   // 29.7 cm
    qint32 m_pageSize = 9;
    qint32 m_rowsTop = 3000;
    qint32 m_rowsHeight = 2000;
    qint32 m_rowHeight = 250;
    float m_rowSpace = 200;
};

} // namespace Quindaro
