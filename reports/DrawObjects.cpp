// A template's layout placed on a viewer as keyed objects, for a view of the
// template itself rather than of a filled report; and the paper set-up it
// shares with the report run.
#include "reports/Page.h"
#include "reports/StyleText.h"
#include "reports/ViewPro.h"

namespace Quindaro {

namespace {

void Aggiungi(ViewPro &VP, const repObject &o)
{
    VP.AddObject(o.Key(), o.objType(), o.x(), o.y(), o.W(), o.H(), o.Value(), QString(), StyleText(o),
                 QStringLiteral("ForeColor=0;BackColor=") + QString::number(16777215));
    if (o.Level() > 0)
        VP.SetObjectLevel(o.Key(), o.Level());
    VP.FinishStep();
}

} // namespace

void Page::ImpostaCarta(ViewPro &VP) const
{
    VP.setPaperKind(PageSize());
    if (VP.PaperKind() == ViewPro::kCartaPersonalizzata) {
        VP.setPaperHeight(PageHeight());
        VP.setPaperWidth(PageWidth());
    }
    VP.setPaperOrientation(Orientation());
    VP.setPaperMarginBottom(MarginBottom());
    VP.setPaperMarginLeft(MarginLeft());
    VP.setPaperMarginRight(MarginRight());
    VP.setPaperMarginTop(MarginTop());
    VP.setLineSpacing(RowSpace());
}

void Page::DrawObjects(ViewPro &VP) const
{
    VP.setCurrentPage(1);
    VP.ClearObjects();
    ImpostaCarta(VP);
    for (const auto &o : *FixedObjects())
        Aggiungi(VP, *o);
    for (const auto &o : *VariableObjects())
        Aggiungi(VP, *o);
}

void Page::DrawRowObjects(ViewPro &VP) const
{
    for (const auto &o : *RowObjects())
        Aggiungi(VP, *o);
}

void Page::HideRowObjects(ViewPro &VP) const
{
    for (const auto &o : *RowObjects())
        VP.RemoveObject(o->Key());
}

} // namespace Quindaro
