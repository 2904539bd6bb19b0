// Article pictures read from their files: regular files only, in the four
// formats the register offers (JPEG, GIF, BMP, PNG, known by their content),
// within a size limit, so that a huge or hostile file cannot stall or
// exhaust the program; and the fit of a picture into its box.
#pragma once

#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

// Largest file and picture read: a shop's article photo is far below both.
constexpr qint64 kMassimoByteImmagine = 64LL * 1024 * 1024;
constexpr int kMassimoLatoImmagine = 16384;
constexpr qint64 kMassimoPixelImmagine = 50LL * 1000 * 1000;

// True when the path names an existing regular file (through links).
bool FileImmagine(const QString &percorso);

// The picture of the file. Throws AppError 53 (file not found) when the path
// names no regular file, 481 (picture not valid) for a file that is not one
// of the four formats, is beyond the limits or cannot be decoded.
QImage LeggiImmagine(const QString &percorso);

// The picture fitted into a box at its own proportions, touching the box's
// left and top: the full height when it is narrower than the box, the full
// width otherwise. A picture without height leaves the box as it is.
QSizeF AdattaImmagine(const QSizeF &riquadro, const QSize &immagine);
