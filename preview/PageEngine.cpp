// Layout and drawing of a display page.
#include "preview/PageEngine.h"

#include "controls/common/OleColor.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QPalette>
#include <cmath>

namespace PageEngine {

// Breaks text into lines, fits pictures and draws the items of a display page, with all measures
// in twips. MakeFont gives fonts a pixel size in those units, so the layout is the same on any
// device and only the painter's scale differs; the caller sets it with UseTwips, as Paint does
// not. Paint prepares the fonts once and then draws the items in list order, later ones over
// earlier ones. LayoutText and Paint share one layout routine and one cache of metrics, so text
// measured beforehand agrees with the text drawn.
QFont MakeFont(const Font &f)
{
    QFont q(f.face);
    q.setPixelSize(qMax(1, int(std::lround(f.points * kTwipsPerPoint))));
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    q.setStrikeOut(f.strikeout);
    q.setHintingPreference(QFont::PreferNoHinting);
    q.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::NoSubpixelAntialias));
    q.setKerning(false);
    return q;
}

namespace {

QStringList SplitLines(const QString &text)
{
    QString t = text;
    // The pair CR LF is replaced first so that it counts as one break. A break at the very end
    // gives a last empty line, which MeasureText includes in the height.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

// Metrics are asked for many times with the same few fonts: keep them.
const QFontMetricsF &Metrics(const QFont &font)
{
    // The result refers into this hash, and a later insert may move its contents. Do not hold it
    // across another call; Paint copies the metrics for that reason.
    static QHash<QString, QFontMetricsF> cache;
    const QString key = font.key();
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, QFontMetricsF(font));
    return it.value();
}

QColor Colour(qint32 c)
{
    if (c == kNoColor)
        return QColor(Qt::black);
    return OleColor::ToQColor(c, QGuiApplication::palette());
}

QPen LinePen(qint32 colour, qint32 pen)
{
    QPen p(Colour(colour));
    // A pen of 0 or less gives a dotted line that stays one device pixel wide at any scale. A
    // positive pen is a width in page units and scales with the page.
    if (pen <= 0) {
        p.setStyle(Qt::DotLine);
        p.setCosmetic(true);
        p.setWidth(1);
    } else {
        p.setWidthF(pen);
    }
    // Flat ends keep a thick line from reaching past its end points.
    p.setCapStyle(Qt::FlatCap);
    p.setJoinStyle(Qt::MiterJoin);
    return p;
}

} // namespace

namespace {

// Gives each line its text, width, left edge and baseline. It cuts nothing off: lines may run out
// of the box, and Paint decides whether to clip.
std::vector<TextLine> Layout(const QString &text, const QFontMetricsF &fm, const QRectF &box, int flags)
{
    const bool single = (flags & kSingleLine) != 0;
    QStringList lines;
    const bool plain = !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'));
    double whole = -1;
    bool fast = false;
    // The width is measured only after the two cheap tests pass, and it is kept so that the line
    // is not measured again below.
    if (!single && plain && (whole = fm.horizontalAdvance(text)) <= box.width()) {
        fast = true;
        lines << text;   // the usual cell: one line that fits
    } else if (single) {
        QString t = text;
        // Each break character becomes a blank, so a CR LF pair leaves two.
        t.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        lines << t;
    } else {
        const double maxWidth = box.width();
        for (const QString &para : SplitLines(text)) {
            if (para.isEmpty()) {
                lines << QString();
                continue;
            }
            // Break at blanks: a line takes words while they fit; a word that
            // does not fit on an empty line stays whole.
            int start = 0;
            while (start < para.size()) {
                // lastFit is the end of the last word that fitted, and -1 until one word is taken,
                // which lets an overlong first word through. If ten equal characters fit, "the
                // quick brown fox" tries 3, 9 and 15, breaks at 9, and the next line is "brown
                // fox".
                int end = start, lastFit = -1;
                while (end <= para.size()) {
                    const int next = para.indexOf(QLatin1Char(' '), end);
                    const int wordEnd = next < 0 ? int(para.size()) : next;
                    if (fm.horizontalAdvance(para.mid(start, wordEnd - start)) > maxWidth && lastFit >= 0)
                        break;
                    lastFit = wordEnd;
                    if (next < 0)
                        break;
                    end = next + 1;
                }
                lines << para.mid(start, lastFit - start);
                start = lastFit;
                // The blanks at a break belong to neither line; without this step the next line
                // would start indented. It also moves the loop on when the line just added is
                // empty because the paragraph starts with a blank.
                while (start < para.size() && para.at(start) == QLatin1Char(' '))
                    ++start;
            }
        }
    }
    std::vector<TextLine> out;
    out.reserve(size_t(lines.size()));
    const double lineHeight = fm.height();
    double top = box.top();
    if (single && (flags & kVCenter))
        top = box.top() + (box.height() - lineHeight) / 2;
    else if (single && (flags & kBottom))
        top = box.bottom() - lineHeight;
    for (const QString &l : lines) {
        TextLine tl;
        tl.text = l;
        tl.width = fast ? whole : fm.horizontalAdvance(l);
        if (flags & kAlignCenter)
            tl.x = box.left() + (box.width() - tl.width) / 2;
        else if (flags & kAlignRight)
            tl.x = box.right() - tl.width;
        else
            tl.x = box.left();
        // Text is drawn from its baseline, so the ascent is added to the top of the line.
        tl.baseline = top + fm.ascent();
        top += lineHeight;
        out.push_back(tl);
    }
    return out;
}

} // namespace

std::vector<TextLine> LayoutText(const QString &text, const QFont &font, const QRectF &box, int flags)
{
    return Layout(text, Metrics(font), box, flags);
}

QSizeF MeasureText(const QString &text, const QFont &font)
{
    const QFontMetricsF &fm = Metrics(font);
    double w = 0;
    const QStringList lines = SplitLines(text);
    for (const QString &l : lines)
        w = qMax(w, fm.horizontalAdvance(l));
    // Splitting an empty text still yields one line, so the zero size has to be given explicitly.
    return QSizeF(text.isEmpty() ? 0 : w, text.isEmpty() ? 0 : fm.height() * lines.size());
}

QRectF FitPicture(const QSizeF &pic, const QRectF &box, bool keepRatio, bool hCenter, bool vCenter)
{
    // Also keeps the divisions below from meeting a zero width or height.
    if (!keepRatio || pic.isEmpty() || box.isEmpty())
        return box;
    // Takes the smaller of the two scales, so the whole picture fits. A 200 by 100 picture in a
    // 100 by 100 box is limited by the width: the scale is 0.5, the size 100 by 50, and vertical
    // centring moves it down 25.
    const double s = box.height() / box.width() > pic.height() / pic.width() ? box.width() / pic.width()
                                                                           : box.height() / pic.height();
    const double w = std::nearbyint(s * pic.width()), h = std::nearbyint(s * pic.height());
    const double x = hCenter ? std::nearbyint((box.width() - w) / 2 + box.left()) : box.left();
    const double y = vCenter ? std::nearbyint((box.height() - h) / 2 + box.top()) : box.top();
    return QRectF(x, y, w, h);
}

void UseTwips(QPainter &painter, const QPaintDevice &device)
{
    // Maps 1440 units to an inch, so at 96 dots per inch one pixel is 15 units. Scales multiply,
    // so call this once per painter state.
    painter.scale(double(device.logicalDpiX()) / kTwipsPerInch, double(device.logicalDpiY()) / kTwipsPerInch);
}

PaintResult Paint(QPainter &painter, const DisplayPage &page, const FontTable &fonts, bool stopOnError)
{
    PaintResult result;
    std::vector<QFont> qfonts;
    std::vector<QFontMetricsF> metrics;
    qfonts.reserve(fonts.size() + 1);
    for (const Font &f : fonts)
        qfonts.push_back(MakeFont(f));
    qfonts.push_back(MakeFont(Font()));   // for a font index the table lacks
    for (const QFont &f : qfonts)
        metrics.push_back(Metrics(f));
    int currentFont = -1;
    // Stands for a pen that is not known. Lines and boxes set their own pen and put this value
    // back, so the next text sets its colour again.
    qint32 currentColour = 0x7FFFFFFF;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (size_t i = 0; i < page.items.size(); ++i) {
        const Item &it = page.items[i];
        switch (it.kind) {
        case Item::Text: {
            const QRectF box(it.x, it.y, it.w, it.h);
            if (it.back != kNoColor)
                painter.fillRect(box, Colour(it.back));
            if (it.text.isEmpty())
                break;
            // A negative index turns into a huge unsigned number, so it ends up at the spare font
            // in the last place, like an index that is too high. The spare font has no rotation.
            const size_t fi = size_t(it.font) < fonts.size() ? size_t(it.font) : fonts.size();
            const int rotation = fi < fonts.size() ? fonts[fi].rotation : 0;
            const QFontMetricsF &fm = metrics[fi];
            const std::vector<TextLine> lines = Layout(it.text, fm, box, it.flags);
            // Font and pen are set before the save further down, so the matching restore keeps
            // them and the remembered values stay true.
            if (currentFont != int(fi)) {
                painter.setFont(qfonts[fi]);
                currentFont = int(fi);
            }
            if (currentColour != it.fore) {
                painter.setPen(Colour(it.fore));
                currentColour = it.fore;
            }
            bool clip = false;
            // Clipping is switched on only when a line leaves the box by more than half a unit, so
            // rounding in the metrics does not trigger it.
            if (!lines.empty() && lines.back().baseline + fm.descent() > box.bottom() + 0.5)
                clip = true;
            for (const TextLine &l : lines)
                if (l.x < box.left() - 0.5 || l.x + l.width > box.right() + 0.5)
                    clip = true;
            if (clip || rotation != 0) {
                painter.save();
                if (rotation != 0) {
                    // Turns the text about the top left corner of its box: the corner is moved to
                    // the origin, the page turned and the corner moved back. The angle is negated
                    // because the painter turns clockwise for positive values. Rotated text is
                    // laid out in the unturned box and is not clipped.
                    painter.translate(box.topLeft());
                    painter.rotate(-rotation);
                    painter.translate(-box.topLeft());
                } else {
                    painter.setClipRect(box, Qt::IntersectClip);
                }
            }
            for (const TextLine &l : lines)
                painter.drawText(QPointF(l.x, l.baseline), l.text);
            if (clip || rotation != 0)
                painter.restore();
            break;
        }
        case Item::Line:
            currentColour = 0x7FFFFFFF;
            painter.setPen(LinePen(it.fore, it.pen));
            // For a line, w and h hold the end point, not a width and height.
            painter.drawLine(QPointF(it.x, it.y), QPointF(it.w, it.h));
            break;
        case Item::Box: {
            const QRectF box(it.x, it.y, it.w, it.h);
            if (it.back != kNoColor)
                painter.fillRect(box, Colour(it.back));
            // The outline comes after the fill so that it stays visible, and it is drawn without a
            // brush so that it does not cover the fill. A box with neither colour draws nothing.
            if (it.fore != kNoColor) {
                currentColour = 0x7FFFFFFF;
                painter.setPen(LinePen(it.fore, it.pen));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(box);
            }
            break;
        }
        case Item::Picture: {
            if (it.picture.isNull()) {
                // A missing picture is skipped unless the caller asked to stop. In that case the
                // item's index is reported, the painter's state is put back before the early
                // return, and what was drawn so far stays.
                if (stopOnError) {
                    result.failedItem = int(i);
                    painter.restore();
                    return result;
                }
                break;
            }
            const QRectF box(it.x, it.y, it.w, it.h);
            // Pictures are sized in the picture's pixels at 96 to the inch.
            const QSizeF size(it.picture.width() * kTwipsPerPicturePixel,
                              it.picture.height() * kTwipsPerPicturePixel);
            painter.drawImage(FitPicture(size, box, true, true, true), it.picture);
            break;
        }
        }
    }
    painter.restore();
    return result;
}

} // namespace PageEngine
