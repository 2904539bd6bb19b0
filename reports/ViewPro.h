// The report viewer's drawing operations: the report run and the template
// drawing talk to it, and it builds page display lists for the one page
// engine, measuring every text with the engine's own routine so that what a
// report lays out is what the preview, the printer and the PDF draw. It also
// prints those pages, on a printer of the program's collection, through the
// same engine.
#pragma once

#include "preview/PageEngine.h"

#include <QImage>
#include <QString>
#include <functional>
#include <vector>

namespace Quindaro {

class ViewPro
{
public:
    // Paper kinds of the page set-up (the printer's paper numbers); any other
    // number takes the size from PaperHeight and PaperWidth and reads back 14.
    static constexpr qint32 kCartaLetter = 1, kCartaA3 = 8, kCartaA4 = 9, kCartaA5 = 11,
                            kCartaPersonalizzata = 14;
    static constexpr qint32 kVerticale = 1, kOrizzontale = 2;

    // One keyed object of a template's layout view, as AddObject received it.
    struct OggettoChiave
    {
        QString key;
        qint32 type = 0;
        qint32 x = 0, y = 0, w = 0, h = 0;
        QString text, extra, style, style2;
        qint32 level = 0;
    };

    // How a text measures in a font, in twips. The engine's own routine by
    // default; a test lays reports out against fixed widths instead.
    using Misuratore = std::function<QSizeF(const QString &text, const PageEngine::Font &font)>;

    ViewPro();
    explicit ViewPro(Misuratore misura);

    qint32 PaperKind() const { return m_paperKind; }
    void setPaperKind(qint32 v);
    qint32 PaperHeight() const { return m_paperHeight; }
    void setPaperHeight(qint32 v) { m_paperHeight = v; }
    qint32 PaperWidth() const { return m_paperWidth; }
    void setPaperWidth(qint32 v) { m_paperWidth = v; }
    qint32 PaperOrientation() const { return m_orientation; }
    void setPaperOrientation(qint32 v) { m_orientation = v; }
    qint32 PaperMarginTop() const { return m_marginTop; }
    void setPaperMarginTop(qint32 v) { m_marginTop = v; }
    qint32 PaperMarginBottom() const { return m_marginBottom; }
    void setPaperMarginBottom(qint32 v) { m_marginBottom = v; }
    qint32 PaperMarginLeft() const { return m_marginLeft; }
    void setPaperMarginLeft(qint32 v) { m_marginLeft = v; }
    qint32 PaperMarginRight() const { return m_marginRight; }
    void setPaperMarginRight(qint32 v) { m_marginRight = v; }
    // Kept for the caller's reading only: the run steps its rows itself.
    float LineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(float v) { m_lineSpacing = v; }

    void StartDoc();
    void EndDoc();
    bool DocCompleto() const { return m_completo; }
    void EndPage() {}
    void NewPage();
    qint32 CurrentPage() const { return m_current + 1; }
    // Drawing goes to that page from now on; missing pages up to it are added.
    void setCurrentPage(qint32 page);
    void FinishStep() {}

    void SetStyle(const QString &style);
    void PlotText(qint32 x, qint32 y, const QString &text);
    qint32 CentreOffset(const QString &text) const;
    void PlotLine(qint32 x1, qint32 y1, qint32 x2, qint32 y2);
    void PlotBox(qint32 x, qint32 y, qint32 width, qint32 height);

    void setObjectLeft(qint32 v) { m_objLeft = v; }
    void setObjectTop(qint32 v) { m_objTop = v; }
    void setObjectHeight(qint32 v) { m_objHeight = v; }
    // Written: the width of the next picture's box. Read: that, or after
    // ObjectText the text's width in the current style, whichever came last.
    void setObjectWidth(qint32 v) { m_objWidth = v; }
    qint32 ObjectWidth() const { return m_objWidth; }
    void setObjectText(const QString &text);
    void setObjectPicture(const QImage &picture);

    qint32 PageCount() const { return qint32(m_pages.size()); }
    // The zoom as it was given; the page is drawn at it kept within
    // kZoomMinimo and kZoomMassimo, so that 0, a negative or a huge number
    // still shows a page.
    double ZoomPercent() const { return m_zoom; }
    void setZoomPercent(double v);
    double ZoomVista() const;
    static constexpr double kZoomMinimo = 10, kZoomMassimo = 1000;
    qint32 ShownPage() const { return m_shown; }
    // Kept within the document's pages.
    void setShownPage(double v);
    // Shows the page ShownPage names.
    void ViewPage();
    // Told whenever what the view shows changes: the page, the zoom, a
    // finished document. The page view hooks here.
    void setAggiornaVista(std::function<void()> aggiorna) { m_aggiornaVista = std::move(aggiorna); }

    // The printers are the program's collection, numbered from 1. None is
    // selected until SelectPrinter; printing without one is refused.
    qint32 PrinterCount() const;
    // An index outside 1 to PrinterCount raises AppError 9.
    QString PrinterName(qint32 index) const;
    // The printer used from now on; a name the collection lacks (in any
    // letter case) raises AppError 482 and leaves the choice as it was.
    void SelectPrinter(const QString &deviceName);
    QString SelectedPrinter() const { return m_printer; }
    // Prints pages first to last (kept within the document) on the selected
    // printer: a system printer gets a print job, the PDF printer writes a
    // PDF file as its job settings say. A failure abandons the job and
    // raises AppError for the caller to report.
    void PrintRange(qint32 first, qint32 last);
    // 1 prints the page shown; other actions are not offered.
    void setPrintAction(qint32 action);

    void ClearObjects() { m_oggetti.clear(); }
    void AddObject(const QString &key, qint32 type, qint32 x, qint32 y, qint32 w, qint32 h,
                   const QString &text, const QString &extra, const QString &style, const QString &style2);
    void SetObjectLevel(const QString &key, qint32 level);
    // A key the viewer does not hold is ignored.
    void RemoveObject(const QString &key);
    const std::vector<OggettoChiave> &Oggetti() const { return m_oggetti; }

    const std::vector<PageEngine::DisplayPage> &Pagine() const { return m_pages; }
    const PageEngine::FontTable &Fonts() const { return m_fonts; }
    // The current style, as the engine draws it.
    const PageEngine::Font &FontCorrente() const { return m_fonts[size_t(m_font)]; }
    qint32 Allineamento() const { return m_align; }

private:
    PageEngine::DisplayPage &pagina();
    void tratto(PageEngine::Item::Kind kind, qint32 x, qint32 y, qint32 w, qint32 h);
    PageEngine::DisplayPage nuovaPagina() const;
    QSizeF misura(const QString &text) const;

    qint32 m_paperKind = kCartaA4;
    qint32 m_paperHeight = 16838, m_paperWidth = 11906;
    qint32 m_orientation = kVerticale;
    qint32 m_marginTop = 0, m_marginBottom = 0, m_marginLeft = 0, m_marginRight = 0;
    float m_lineSpacing = 0;
    bool m_completo = false;

    std::vector<PageEngine::DisplayPage> m_pages;
    int m_current = 0;
    PageEngine::FontTable m_fonts;
    int m_font = 0;
    qint32 m_fore = 0, m_back = 16777215, m_align = 0, m_marginH = 0, m_marginV = 0;

    qint32 m_objLeft = 0, m_objTop = 0, m_objWidth = 0, m_objHeight = 0;
    void stampa(qint32 first, qint32 last) const;

    double m_zoom = 100;
    qint32 m_shown = 1;
    std::function<void()> m_aggiornaVista;
    QString m_printer;
    std::vector<OggettoChiave> m_oggetti;
    Misuratore m_misura;
};

} // namespace Quindaro
