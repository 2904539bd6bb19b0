// Pictures for rich text. The metafile is built in memory, record by
// record: nothing needs a temporary file in the program folder, which may
// not be writable.
#include "shell/modPicToRTF.h"

#include "platform/AppError.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextImageFormat>
#include <QUrl>
#include <cmath>

namespace {

constexpr int kByteRigaHex = 39;
constexpr int kTwipsPerInch = 1440;
constexpr double kDpiPredefinito = 96.0;
// Largest value of a signed 16-bit coordinate; the bound also keeps the quint16 casts in
// BitmapMetafile from wrapping, where a width of 65537 would become 1.
constexpr int kMaxLatoMetafile = 32767;

// Metafile record functions and values.
constexpr quint16 kMetaEof = 0x0000;
constexpr quint16 kMetaSaveDc = 0x001E;
constexpr quint16 kMetaSetMapMode = 0x0103;
constexpr quint16 kMetaRestoreDc = 0x0127;
constexpr quint16 kMetaSetWindowOrg = 0x020B;
constexpr quint16 kMetaSetWindowExt = 0x020C;
constexpr quint16 kMetaDibBitBlt = 0x0940;
constexpr quint16 kMmAnisotropic = 8;
constexpr quint32 kSrcCopy = 0x00CC0020;
constexpr quint16 kDiskMetafile = 2;
constexpr quint16 kHeaderWords = 9;
constexpr quint16 kMetafileVersion = 0x0300;

// Metafiles are little-endian, so the low byte goes first whatever the host's byte order: 0x0940
// is appended as 40 09.
void put16(QByteArray &b, quint16 v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}

void put32(QByteArray &b, quint32 v)
{
    put16(b, quint16(v & 0xFFFF));
    put16(b, quint16(v >> 16));
}

// One record: its size in 16-bit words, its function, its parameters.
QByteArray record(quint16 function, const QByteArray &params)
{
    QByteArray r;
    // The size counts the whole record, its own four bytes and the function's two included, so a
    // record without parameters is 3 words. Parameters must have an even length, or the division
    // would lose a byte.
    put32(r, quint32((6 + params.size()) / 2));
    put16(r, function);
    r += params;
    return r;
}

QByteArray params16(std::initializer_list<quint16> values)
{
    QByteArray b;
    for (quint16 v : values)
        put16(b, v);
    return b;
}

// The bitmap as a bottom-up 24-bit DIB: header and rows of BGR padded to
// four bytes.
QByteArray dib(const QImage &picture)
{
    // The conversion fixes the layout at three bytes per pixel in R, G, B order, which the copy
    // loop below relies on; an alpha channel is dropped.
    const QImage img = picture.convertToFormat(QImage::Format_RGB888);
    const int w = img.width(), h = img.height();
    // Bits rounded up to whole 32-bit units, then back to bytes: 3 pixels are 72 bits, (72 + 31) /
    // 32 gives 3 units, so 9 colour bytes take a row of 12.
    const int stride = ((w * 24 + 31) / 32) * 4;
    QByteArray b;
    put32(b, 40);
    put32(b, quint32(w));
    // A positive height declares the rows bottom-up, so the loop below must write the last row
    // first.
    put32(b, quint32(h));
    put16(b, 1);
    put16(b, 24);
    put32(b, 0);
    put32(b, quint32(stride * h));
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    for (int y = h - 1; y >= 0; --y) {
        const uchar *line = img.constScanLine(y);
        // Filled with zeros so that the padding after the last pixel has a defined value.
        QByteArray row(stride, '\0');
        for (int x = 0; x < w; ++x) {
            row[3 * x] = char(line[3 * x + 2]);
            row[3 * x + 1] = char(line[3 * x + 1]);
            row[3 * x + 2] = char(line[3 * x]);
        }
        b += row;
    }
    return b;
}

void verificaImmagine(const QImage &picture)
{
    if (picture.isNull())
        throw AppError(Errori::kArgomentoNonValido, QStringLiteral("Immagine non valida"));
    if (picture.width() > kMaxLatoMetafile || picture.height() > kMaxLatoMetafile)
        throw AppError(Errori::kArgomentoNonValido, QStringLiteral("Immagine troppo grande"));
}

double screenDpi(bool horizontal)
{
    const QScreen *s = QGuiApplication::primaryScreen();
    if (!s)
        return kDpiPredefinito;
    const double dpi = horizontal ? s->logicalDotsPerInchX() : s->logicalDotsPerInchY();
    return dpi > 0 ? dpi : kDpiPredefinito;
}

// Hundredths of a millimetre of `pixels` at `dotsPerMeter` (96 dpi when the
// picture carries no resolution).
long himetric(int pixels, int dotsPerMeter)
{
    // 96 dpi is about 3779.5 dots per metre, at which 96 pixels, one inch, come out as 2540.
    const double dpm = dotsPerMeter > 0 ? dotsPerMeter : kDpiPredefinito / 0.0254;
    return std::lround(pixels * 100000.0 / dpm);
}

} // namespace

QString HexByte(unsigned char value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

QByteArray BitmapMetafile(const QImage &picture)
{
    verificaImmagine(picture);
    const quint16 w = quint16(picture.width()), h = quint16(picture.height());

    QByteArray body;
    // Only the window's origin and extent are recorded, no viewport, so whoever plays the metafile
    // chooses the size it is drawn at.
    body += record(kMetaSetMapMode, params16({kMmAnisotropic}));
    body += record(kMetaSetWindowOrg, params16({0, 0}));          // y, x
    body += record(kMetaSetWindowExt, params16({h, w}));          // y, x
    body += record(kMetaSaveDc, QByteArray());
    QByteArray blt;
    put32(blt, kSrcCopy);
    blt += params16({0, 0, h, w, 0, 0});                           // ySrc, xSrc, height, width, yDest, xDest
    blt += dib(picture);
    // Kept apart from the body because the header needs the size of the largest record, and this
    // one always is: the others have at most four bytes of parameters.
    const QByteArray bitBlt = record(kMetaDibBitBlt, blt);
    body += bitBlt;
    body += record(kMetaRestoreDc, params16({0xFFFF}));            // the state saved last
    body += record(kMetaEof, QByteArray());

    QByteArray out;
    put16(out, kDiskMetafile);
    put16(out, kHeaderWords);
    put16(out, kMetafileVersion);
    // Length of the whole metafile in words, the 18-byte header included. A 2 x 2 picture has a
    // 78-byte bitmap record in a body of 126 bytes, so (18 + 126) / 2 gives 72.
    put32(out, quint32((18 + body.size()) / 2));
    // Number of object slots: zero, since no record creates a pen, brush or other object.
    put16(out, 0);
    put32(out, quint32(bitBlt.size() / 2));
    put16(out, 0);
    return out + body;
}

QString MetafileHex(const QByteArray &bytes)
{
    QString hex;
    // Two digits per byte and a CR LF per line, the extra one for a last partial line: 40 bytes
    // need 80 + 4 characters.
    hex.reserve(bytes.size() * 2 + (bytes.size() / kByteRigaHex + 1) * 2);
    qsizetype pos = 0;
    // The test comes last, so empty input still yields one CR LF.
    do {
        hex += QStringLiteral("\r\n");
        for (int i = 0; i < kByteRigaHex && pos < bytes.size(); ++i, ++pos)
            hex += HexByte(static_cast<unsigned char>(bytes.at(pos)));
    } while (pos < bytes.size());
    return hex.toLower();
}

QString PictureToRTF(const QImage &picture)
{
    // Built first, so a picture that is refused throws before its sizes are worked out.
    const QByteArray metafile = BitmapMetafile(picture);
    // At 96 dpi a pixel is 1440 / 96 = 15 twips, so 200 pixels give 3000.
    const long goalW = std::lround(picture.width() * (kTwipsPerInch / screenDpi(true)));
    const long goalH = std::lround(picture.height() * (kTwipsPerInch / screenDpi(false)));
    return QStringLiteral("{\\pict\\wmetafile8") + QStringLiteral("\\picw")
           + QString::number(himetric(picture.width(), picture.dotsPerMeterX())) + QStringLiteral("\\pich")
           + QString::number(himetric(picture.height(), picture.dotsPerMeterY())) + QStringLiteral("\\picwgoal")
           + QString::number(goalW) + QStringLiteral("\\pichgoal") + QString::number(goalH) + QLatin1Char(' ')
           + MetafileHex(metafile) + QStringLiteral("\r\n}");
}

void InsertPicture(QTextEdit *box, const QImage &picture)
{
    if (!box)
        return;
    // Checked before the document is touched: a refused picture leaves no markers in the text.
    verificaImmagine(picture);
    QTextDocument *doc = box->document();
    const QString marcaImmagine{QChar(kMarcaturaImmagine)};
    const QString marcaCursore{QChar(kMarcaturaCursore)};

    // Frame the selection with the markers, end first so the start stays put;
    // the selected text keeps its formatting.
    QTextCursor sel = box->textCursor();
    // Without a selection both positions are equal; the picture marker, inserted second at the
    // same place, then lands before the caret marker.
    const int inizio = sel.selectionStart(), fine = sel.selectionEnd();
    QTextCursor c(doc);
    c.setPosition(fine);
    c.insertText(marcaCursore);
    c.setPosition(inizio);
    c.insertText(marcaImmagine);

    // Every picture marker becomes the picture, shown at its pixel size.
    static int progressivo = 0;
    // A new name for each call, so that a later picture does not replace the resource an earlier
    // one is drawn from.
    const QUrl nome(QStringLiteral("quindaro-picture:%1").arg(++progressivo));
    doc->addResource(QTextDocument::ImageResource, nome, picture);
    QTextImageFormat formato;
    formato.setName(nome.toString());
    formato.setWidth(picture.width());
    formato.setHeight(picture.height());
    // The found marker is selected, so inserting the image replaces it, and the next search goes
    // on from behind the image.
    for (QTextCursor f = doc->find(marcaImmagine); !f.isNull(); f = doc->find(marcaImmagine, f))
        f.insertImage(formato);

    // The caret goes where the caret marker stood, once the markers are gone.
    const QTextCursor primo = doc->find(marcaCursore);
    // Taken from the first marker while it still stands; any others lie after it, so removing them
    // all does not shift this position.
    const int posizione = primo.isNull() ? -1 : primo.selectionStart();
    for (QTextCursor f = doc->find(marcaCursore); !f.isNull(); f = doc->find(marcaCursore))
        f.removeSelectedText();
    if (posizione >= 0) {
        QTextCursor caret(doc);
        // characterCount includes the final paragraph separator, so the last valid position is one
        // less: 2 for the text "ab", whose count is 3.
        caret.setPosition(qMin(posizione, doc->characterCount() - 1));
        box->setTextCursor(caret);
    }
}
