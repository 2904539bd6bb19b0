// The page collection of a preview and its pages: a client draws texts,
// lines, boxes and pictures on a page in the unit of the collection's scale
// mode, and each call becomes one element in page pixels (96 to the inch).
// The preview, the printing and the exports read the elements back.
#pragma once

#include "preview/FontMap.h"
#include "preview/PageEngine.h"
#include "preview/Pagora.h"
#include "preview/RangeSelector.h"

#include <QImage>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace Pagora {

// One drawn element, in page pixels.
struct PageElement
{
    QString Text;              // a text's text; a picture's file name
    qint32 Left = 0, Top = 0;
    qint32 Width = 0, Height = 0;   // a line's end point
    qint32 BackColor = 0, ForeColor = 0;
    qint32 Aligment = 0;       // prvAlignment and text-drawing flags
    qint16 Type = 0;           // ElementType
    float Size = 0;            // line width of a line or box
    QImage Picture;
    qint16 FontIndex = 0;
    qint16 BandIndex = 0;
    qint16 SectionType = 0;
};

// What a collection tells its preview.
class PagesEvents
{
public:
    virtual ~PagesEvents() = default;
    virtual void PageAdded(qint32 &iCount) {}
    virtual void Cleared() {}
    virtual void PageSelected(qint32 lPage, qint32 &lCount) {}
    virtual void prvSetRangeCaption(const QString &text) {}
};

class Pages;

// The sheet of a page, or the collection's sheet that new pages take: its
// paper size code, orientation and size, in the collection's units and in
// pixels at its scale.
struct Foglio
{
    float ppu = 96;
    qint16 paperSize = 1;
    float displayWidth = 816, displayHeight = 1056;
    float width = 0, height = 0;
    bool landscape = false;

    void setWidth(float v);
    void setHeight(float v);
    void setLandscape(bool b);
    void setPaperSize(qint16 code);   // a size that is no fixed paper becomes 256, custom
    void updatePaperSize();            // the paper code and orientation from the pixel size
};

class PAGORA_EXPORT Page
{
public:
    QString PrinterPort;
    qint16 PrinterTray = 7;   // automatic paper bin

    void DrawBox(float Left, float Top, float Width, float Height, qint32 lForeColor = 0, qint32 lBackColor = -1,
                 qint16 iLineWidth = 1);
    void DrawLine(float X1, float Y1, float X2, float Y2, qint32 lColor = 0, qint16 iWidth = 1);
    void DrawPicture(float Left, float Top, float Width, float Height, const QImage &oPicture, bool bKeepRatio = true,
                     const QString &sFileName = QString());
    void DrawText(const QString &sText, float lLeft, float lTop, float lWidth, float lHeight, qint32 lFColor = 0,
                  qint32 lBColor = -1, qint32 lAligment = prvAlignleft, qint16 iFontIndex = 0);
    void NewSection();
    qint16 SectionType() const { return m_section; }
    void setSectionType(qint16 v) { m_section = v; }
    void StoreSection() { m_storedSection = m_section; }
    void RestoreSection() { m_section = m_storedSection; }
    qint16 SetFont(const QString &FaceName, float Size, bool Bold = false, bool Italic = false, bool Underline = false,
                   bool Strikethrough = false, int Rotation = 0);

    qint16 Count() const;
    qint16 ElementCount() const { return Count(); }
    PageElement Element(qint16 Index) const;   // 1-based copy
    std::vector<PageElement> &Elements() { return m_elements; }
    const std::vector<PageElement> &Elements() const { return m_elements; }
    bool Enabled() const;
    qint16 Index() const { return m_index; }
    Pages *Parent() const;
    void SetActive();
    void Clear();

    qint16 PaperSize() const { return m_foglio.paperSize; }
    void setPaperSize(qint16 code);
    bool Landscape() const { return m_foglio.landscape; }
    void setLandscape(bool b);
    float Width() const { return m_foglio.width; }
    float Height() const { return m_foglio.height; }
    void setWidth(float v);
    void setHeight(float v);
    qint32 DisplayWidth() const { return qint32(RoundEven(m_foglio.displayWidth)); }
    qint32 DisplayHeight() const { return qint32(RoundEven(m_foglio.displayHeight)); }
    float displayWidthF() const { return m_foglio.displayWidth; }
    float displayHeightF() const { return m_foglio.displayHeight; }
    qint32 scaleMode() const { return m_scaleMode; }

    // The page as the engine draws it: twips, fonts by place in the table.
    PageEngine::DisplayPage DisplayList() const;

private:
    friend class Pages;
    Page();
    qint32 convert(float v) const;
    void append(PageElement &&e);

    std::vector<PageElement> m_elements;
    qint16 m_index = 0;
    qint16 m_section = 0, m_storedSection = 0;
    qint32 m_scaleMode = 5;
    Foglio m_foglio;
    Pages *m_parent = nullptr;   // not owned; cleared when the collection ends
};

class PAGORA_EXPORT Pages
{
public:
    Pages();
    ~Pages();
    Pages(const Pages &) = delete;
    Pages &operator=(const Pages &) = delete;

    float Width() const { return m_foglio.width; }
    float Height() const { return m_foglio.height; }
    void setWidth(float v);
    void setHeight(float v);
    qint16 PaperSize() const { return m_foglio.paperSize; }
    void setPaperSize(qint16 code);
    FontMap &fontMap() { return m_fonts; }
    const FontMap &fontMap() const { return m_fonts; }
    qint16 SetFont(const QString &FaceName, float Size, bool Bold = false, bool Italic = false, bool Underline = false,
                   bool Strikethrough = false, int Rotation = 0);
    std::shared_ptr<Page> ActivePage() const;
    qint32 ScaleMode() const { return m_scaleMode; }
    void setScaleMode(qint32 v);
    std::shared_ptr<Page> Add();
    void Clear();
    std::shared_ptr<Page> Item(const QVariant &Key) const;
    qint32 Count() const { return qint32(m_pages.size()); }
    void Remove(const QVariant &Key);
    const std::vector<std::shared_ptr<Page>> &pages() const { return m_pages; }
    QString Selection() const { return m_range.SelectionString(); }
    void setSelection(QString sSelect);
    qint32 SelectPage(qint32 Index);
    bool Landscape() const { return m_foglio.landscape; }
    void setLandscape(bool b);
    void GetTextWidth(const QString &Text, qint16 FontIndex, float &CalculatedWidth, float &CalculatedHeight) const;

    void MovePage(qint16 command);
    bool CanMovePage(qint16 command) const;
    void AttachPreview(PagesEvents *owner) { m_owner = owner; }
    const clsRangeSelector &rangeSelector() const { return m_range; }
    qint32 activePageNumber() const { return m_active; }
    float pixelsPerUnit() const { return m_foglio.ppu; }

    static float PixelsPerUnit(qint32 scaleMode);

private:
    int positionOf(const QVariant &Key) const;

    qint32 m_scaleMode = 5;
    Foglio m_foglio;
    std::vector<std::shared_ptr<Page>> m_pages;
    std::vector<std::weak_ptr<Page>> m_made;   // every page made, to detach them all at the end
    qint32 m_active = 0;
    FontMap m_fonts;
    clsRangeSelector m_range;
    PagesEvents *m_owner = nullptr;   // not owned
    QString m_porta;                  // the system printer's port, asked at the first page
    bool m_portaLetta = false;
};

} // namespace Pagora
