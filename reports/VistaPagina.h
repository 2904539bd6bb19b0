// The report window's view of its viewer: the page the viewer shows, drawn by
// the page engine at the viewer's zoom on a grey desk, with scroll bars when
// the sheet is larger than the view.
#pragma once

#include <QScrollArea>

namespace Quindaro {

class ViewPro;

class VistaPagina : public QScrollArea
{
    Q_OBJECT

public:
    // The view draws `vp` and follows it (it hooks the viewer's change
    // notice); the viewer must outlive the view.
    VistaPagina(ViewPro &vp, QWidget *parent = nullptr);
    ~VistaPagina() override;

    // The sheet's size on screen, in pixels, at the current zoom.
    QSize DimensioneFoglio() const;
    // Sizes the sheet again and redraws it.
    void Aggiorna();

private:
    ViewPro &m_vp;
};

} // namespace Quindaro
