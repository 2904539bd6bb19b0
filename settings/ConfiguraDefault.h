// The per-user document defaults (settings section DEFAULT) and the company
// flag of VAT-inclusive prices: what the defaults panel shows, what its
// confirmation stores, and the default globals the documents read.
#pragma once

#include "data/AppContext.h"

#include <QSize>
#include <QSizeF>
#include <QString>

// The defaults as the panel edits them.
struct DefaultDocumenti
{
    QString LogoPath;
    QString CodIva;          // VAT codes, "" when no code is chosen
    QString CodIvaIntra;
    QString CodIvaExtra;
    QString Pagamento;
    QString Trasporto;
    QString Aspetto;
    bool AvvisaGiacenze = false;   // warn about stock going below zero
};

// What the panel shows: the stored values, or for absent keys the logo in
// the program folder, "21", "41", "08", "RIMESSA DIRETTA",
// "MEZZO DESTINATARIO", "A VISTA" and no warning.
DefaultDocumenti LeggiDefault();

// Start-up (and after each confirmation): the default globals from the
// settings. An absent CODIVA gives "20" here, not the "21" the panel shows
// before the defaults are first confirmed.
void CaricaDefault(AppContext &ctx);

// Confirms the panel. With prices that do not include VAT no receipt can go
// to a fiscal printer: a connected one is switched off (with a message) and
// that set-up stored. Then the keys are written, AZ_PREZZIIVATI stored and
// the company record's PrezziIvati set, and the default globals read back. False when the
// company flag could not be written (the failure has been reported); the
// keys are written in any case.
bool SalvaDefault(AppContext &ctx, const DefaultDocumenti &dati, bool prezziIvati);

namespace LuoghiConfigura {
inline const char *kConfermaDefault = "Procedura cmdConfermaDefault_Click di Form frmConfigura";
}

// The logo's box on the window, in twips.
constexpr double kLogoLarghezzaTwips = 4755;
constexpr double kLogoAltezzaTwips = 2775;
// The size a picture takes in its box: the box's height with the picture's
// proportions, or the box's width when the picture is wider in proportion
// than the box. A picture without height keeps the box.
QSizeF AdattaLogo(const QSizeF &riquadro, const QSize &immagine);
