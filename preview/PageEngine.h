// The one page engine of the program: a page is a display list in twips
// (texts in boxes, lines, boxes, pictures, fonts by their place in a font
// table), drawn by one painter on the screen, on a printer and into PDF at the
// same geometry. Text is laid out by one routine, so a line breaks at the same
// word wherever the page is drawn. It knows nothing of the preview library's
// classes: the preview, the report viewer and the plain-printer receipt all
// hand it their pages in this form. It is a static library of its own, so the
// program draws through it without loading the preview library; the copy
// linked into that library stays hidden inside it.
#pragma once

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QVector>
#include <vector>

class QPainter;
class QPaintDevice;

namespace PageEngine {

constexpr int kTwipsPerInch = 1440;
constexpr int kTwipsPerPoint = 20;
// Colour meaning "none" (no background, no border).
constexpr qint32 kNoColor = -1;
// A picture's pixels are drawn 96 to the inch, 15 twips each.
constexpr int kTwipsPerPicturePixel = 15;

// Text-drawing flags of a text item (those of the formatted-text call).
constexpr int kAlignCenter = 0x1;
constexpr int kAlignRight = 0x2;
constexpr int kVCenter = 0x4;
constexpr int kBottom = 0x8;
constexpr int kWordBreak = 0x10;
constexpr int kSingleLine = 0x20;

struct Font
{
    QString face = QStringLiteral("Arial");
    double points = 8.5;
    bool bold = false, italic = false, underline = false, strikeout = false;
    int rotation = 0;   // degrees, counter-clockwise
};
using FontTable = std::vector<Font>;

struct Item
{
    enum Kind : quint8 { Text, Line, Box, Picture };
    Kind kind = Text;
    // Twips from the sheet's top-left corner; a line keeps its end point in w, h.
    qint32 x = 0, y = 0, w = 0, h = 0;
    qint32 fore = 0;                  // 0x00BBGGRR or a system colour; -1 none
    qint32 back = kNoColor;
    qint32 flags = 0;                 // text: kAlign* | kVCenter ...
    qint32 pen = 0;                   // twips; 0 draws a dotted hairline
    int font = 0;                     // 0-based place in the font table
    QString text;
    QImage picture;                   // a null picture cannot be drawn
};

struct DisplayPage
{
    qint32 width = 0, height = 0;     // twips
    std::vector<Item> items;
};

// A laid-out line of text: its text and where its baseline starts, in twips.
struct TextLine
{
    QString text;
    double x = 0, baseline = 0, width = 0;
};

// The font a table entry is drawn and measured with, sized in twips (a pixel
// of it is a twip), without hinting so that its metrics do not depend on the
// device it is drawn on.
QFont MakeFont(const Font &font);

// The one measuring routine: the lines a text breaks into in its box with
// these flags (word break always on unless kSingleLine), each placed as the
// alignment asks. Line breaks in the text start new lines; a word longer than
// the box stays whole on a line of its own.
std::vector<TextLine> LayoutText(const QString &text, const QFont &font, const QRectF &box, int flags);
// Width and height of a text with no word break (line breaks start lines).
QSizeF MeasureText(const QString &text, const QFont &font);

// Where the drawing stopped: -1 when every item was drawn, else the index of
// the item that could not be (a picture with no bitmap).
struct PaintResult
{
    int failedItem = -1;
};

// Draws a page on any painter whose coordinates are already twips (see
// TwipsTransform). With stopOnError false a failing item is skipped.
PaintResult Paint(QPainter &painter, const DisplayPage &page, const FontTable &fonts, bool stopOnError = true);
// Scales a painter on `device` so that its units are twips from the sheet's
// corner (the device's dots per inch over 1440).
void UseTwips(QPainter &painter, const QPaintDevice &device);

// The picture's drawn rectangle in its box: kept in ratio and centred when asked.
QRectF FitPicture(const QSizeF &picture, const QRectF &box, bool keepRatio, bool hCenter, bool vCenter);

} // namespace PageEngine
