// What every class of the print-preview library shares: the export mark of
// its public classes, the error every member reports its failures with, and
// the library's enumerations.
#pragma once

#include <QString>
#include <QtGlobal>
#include <exception>
#include <string>

#if defined(PAGORA_MAKING_LIBRARY)
#  define PAGORA_EXPORT Q_DECL_EXPORT
#else
#  define PAGORA_EXPORT Q_DECL_IMPORT
#endif

namespace Pagora {

// A failure of a library member: the number, the source ("Pagora.Pages.
// ScaleMode[Let]") and the description the caller sees.
class PAGORA_EXPORT Error : public std::exception
{
public:
    Error(int number, QString source, QString description);
    int number() const { return m_number; }
    const QString &source() const { return m_source; }
    const QString &description() const { return m_description; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    int m_number;
    QString m_source;
    QString m_description;
    std::string m_what;
};

// The run-time errors the library passes on with their usual numbers.
enum class ErroreSistema {
    ChiamataNonValida = 5,
    Overflow = 6,
    IndiceFuoriIntervallo = 9,
    TipoNonCorrispondente = 13,
    OggettoNonImpostato = 91,
    ValoreNonValido = 380,
};

// The library's output codes.
enum class ARDestination {
    arScreen = 0,
    arPrinter = 1,
    arText = 2,
    arCSV = 3,
    arHTML = 4,
    arXML = 5,
    arRTF = 6,
    arPDF = 7,
    arBMP = 101,
    arJPG = 102,
    arCustom = 255,
};

// Text alignment of a text element; other text-drawing flags may be added.
enum prvAlignment { prvAlignleft = 0, prvAlignCenter = 1, prvAlignRight = 2 };

// Units a client gives positions in.
enum class ScaleMode { Twips = 1, Points = 2, Pixels = 3, Characters = 4, Inches = 5, Millimeters = 6, Centimeters = 7 };

// Paper-size codes of the printer.
enum class PaperSize { Letter = 1, Legal = 5, A4 = 9, UserDefined = 256 };

// Element kinds.
enum class ElementType { Text = 1, Line = 2, Box = 3, Picture = 4 };

// Colour meaning "none" (no background, no border).
constexpr qint32 kNoColor = -1;

// Page pixels: 96 to the inch, 15 twips each.
constexpr int kTwipsPerPagePixel = 15;

// Rounds to the nearest whole number, halves to the even one.
PAGORA_EXPORT qint64 RoundEven(double v);

} // namespace Pagora
