// The page view: one sheet widget inside a scroll area, painted through the
// page engine with a painter scaled from twips to screen pixels.
#include "reports/VistaPagina.h"

#include "reports/ViewPro.h"

#include <QPaintEvent>
#include <QPainter>
#include <cmath>

namespace Quindaro {

namespace {

// At 100 % a twip of the page is a twip of the screen, 15 to the pixel.
constexpr double kTwipsPerPixel = 15;
// The grey desk around the sheet, and the sheet's shadow.
constexpr int kMargine = 10;
constexpr int kOmbra = 3;

class Foglio : public QWidget
{
public:
    Foglio(const ViewPro &vp, QWidget *parent) : QWidget(parent), m_vp(vp) {}

    double scala() const { return m_vp.ZoomVista() / 100.0 / kTwipsPerPixel; }

    const PageEngine::DisplayPage &pagina() const
    {
        return m_vp.Pagine().at(size_t(m_vp.ShownPage() - 1));
    }

    QSize foglio() const
    {
        const PageEngine::DisplayPage &p = pagina();
        return QSize(int(std::lround(p.width * scala())), int(std::lround(p.height * scala())));
    }

protected:
    void paintEvent(QPaintEvent *e) override
    {
        QPainter painter(this);
        painter.fillRect(e->rect(), QColor(128, 128, 128));
        const QRect sheet(QPoint(kMargine, kMargine), foglio());
        painter.fillRect(sheet.translated(kOmbra, kOmbra), QColor(64, 64, 64));
        painter.fillRect(sheet, Qt::white);
        painter.setClipRect(sheet.intersected(e->rect()));
        painter.translate(sheet.topLeft());
        painter.scale(scala(), scala());
        PageEngine::Paint(painter, pagina(), m_vp.Fonts(), false);
    }

private:
    const ViewPro &m_vp;
};

} // namespace

VistaPagina::VistaPagina(ViewPro &vp, QWidget *parent) : QScrollArea(parent), m_vp(vp)
{
    setBackgroundRole(QPalette::Dark);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setWidgetResizable(false);
    setWidget(new Foglio(vp, this));
    m_vp.setAggiornaVista([this] { Aggiorna(); });
    Aggiorna();
}

VistaPagina::~VistaPagina()
{
    m_vp.setAggiornaVista({});
}

QSize VistaPagina::DimensioneFoglio() const
{
    return static_cast<const Foglio *>(widget())->foglio();
}

void VistaPagina::Aggiorna()
{
    const QSize sheet = DimensioneFoglio();
    widget()->resize(sheet + QSize(2 * kMargine + kOmbra, 2 * kMargine + kOmbra));
    widget()->update();
}

} // namespace Quindaro
