// The style text of a template object, in the viewer's own piece order.
#include "reports/StyleText.h"

#include <QLocale>

namespace Quindaro {

QString StyleText(const repObject &o)
{
    // The group separator is left out because SetStyle turns a comma into a point before reading
    // the size. Under a comma locale 8.25 travels as "8,25" and comes back as 8.25.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const auto flag = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    // SetStyle skips the FontName piece and takes the face from the quoted ObjectFontName; the
    // blank before ForeColor is trimmed there.
    return QStringLiteral("FontName=15;ObjectFontName=\"") + o.FontName() + QStringLiteral("\";FontSize=")
        + locale.toString(double(o.FontSize()), 'g', 7) + QStringLiteral(";FontBold=") + flag(o.FontBold())
        + QStringLiteral(";FontItalic=") + flag(o.FontItalic()) + QStringLiteral(";FontUnderline=")
        + flag(o.FontUnderline()) + QStringLiteral("; ForeColor=") + QString::number(o.ForeColor())
        + QStringLiteral(";ObjectBKColor=") + QString::number(o.BackColor()) + QStringLiteral(";ObjectAlign=")
        + QString::number(o.Alignment()) + QStringLiteral(";ObjectMarginHorz=") + QString::number(o.HorMargin())
        + QStringLiteral(";ObjectMarginVert=") + QString::number(o.VerMargin());
}

} // namespace Quindaro
