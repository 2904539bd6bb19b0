// A picture into a rich-text box: the picture as an RTF picture group that
// holds a Windows metafile (the form rich-text readers take), and its
// insertion at the caret of a text box through two marker characters.
#pragma once

#include <QByteArray>
#include <QString>

class QImage;
class QTextEdit;

// Marker characters: the box's selection is framed by them while the
// picture takes the place of the first and the caret that of the second.
inline constexpr char16_t kMarcaturaImmagine = 0x9D;
inline constexpr char16_t kMarcaturaCursore = 0x81;

// Two upper-case hexadecimal digits, with a leading zero below 16.
QString HexByte(unsigned char value);

// A Windows metafile that draws the bitmap at its pixel size: anisotropic
// mapping with the window extent of the bitmap, the pixels copied (as a
// 24-bit device-independent bitmap) to the origin. Throws AppError for an
// empty picture or one too large for the format's 16-bit coordinates.
QByteArray BitmapMetafile(const QImage &picture);

// The metafile bytes as RTF wants them: lines of 39 bytes, each led by
// CR LF, two lower-case hex digits per byte.
QString MetafileHex(const QByteArray &bytes);

// "{\pict\wmetafile8\picwW\pichH\picwgoalGW\pichgoalGH " and the metafile's
// hex lines, CR LF and "}": W and H in hundredths of a millimetre at the
// picture's own resolution, GW and GH its pixel size in screen twips.
QString PictureToRTF(const QImage &picture);

// Puts the picture at the caret; a selected text follows the picture, and
// the caret ends after both. Every marker character the box already holds
// gets a picture too. Throws AppError for a picture that is not a bitmap.
void InsertPicture(QTextEdit *box, const QImage &picture);
