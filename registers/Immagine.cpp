// Reading and fitting article pictures.
#include "registers/Immagine.h"

#include "platform/AppError.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace {

// Checks a picture file in steps before decoding it, and computes the size at which a picture fits
// a box. LeggiImmagine goes from cheap tests to dear ones: path, byte size, format, declared
// dimensions and only then the pixels; a step that fails throws. AdattaImmagine is plain
// arithmetic and touches no file.
constexpr int kLimiteAllocazioneMb = 256;

bool formatoAmmesso(const QByteArray &formato)
{
    const QByteArray f = formato.toLower();
    return f == "jpeg" || f == "jpg" || f == "gif" || f == "bmp" || f == "png";
}

} // namespace

bool FileImmagine(const QString &percorso)
{
    if (percorso.isEmpty())
        return false;
    const QFileInfo fi(percorso);
    return fi.exists() && fi.isFile();
}

QImage LeggiImmagine(const QString &percorso)
{
    if (!FileImmagine(percorso))
        throw AppError(Errori::kFileNonTrovato);
    QFile file(percorso);
    if (QFileInfo(percorso).size() > kMassimoByteImmagine || !file.open(QIODevice::ReadOnly))
        throw AppError(Errori::kImmagineNonValida);
    QImageReader lettore(&file);
    // Must precede format(): a PNG named foto.jpg is then known as PNG.
    lettore.setDecideFormatFromContent(true);
    lettore.setAllocationLimit(kLimiteAllocazioneMb);
    if (!formatoAmmesso(lettore.format()))
        throw AppError(Errori::kImmagineNonValida);
    const QSize dimensione = lettore.size();
    // 10000 x 6000 passes both side limits but has 60 million pixels, above the 50 million
    // allowed.
    if (!dimensione.isValid() || dimensione.width() > kMassimoLatoImmagine
        || dimensione.height() > kMassimoLatoImmagine
        || qint64(dimensione.width()) * dimensione.height() > kMassimoPixelImmagine)
        throw AppError(Errori::kImmagineNonValida);
    lettore.setAutoTransform(true);
    const QImage immagine = lettore.read();
    if (immagine.isNull())
        throw AppError(Errori::kImmagineNonValida);
    return immagine;
}

QSizeF AdattaImmagine(const QSizeF &riquadro, const QSize &immagine)
{
    if (immagine.height() <= 0 || riquadro.height() <= 0)
        return riquadro;
    const double r = double(immagine.width()) / double(immagine.height());
    const double R = riquadro.width() / riquadro.height();
    // In a 200 x 100 box (R = 2), a 300 x 300 picture becomes 100 x 100 and a 400 x 100 one 200 x
    // 50.
    if (r <= R)
        return QSizeF(r * riquadro.height(), riquadro.height());
    return QSizeF(riquadro.width(), riquadro.width() / r);
}
