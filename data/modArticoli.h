// Small look-ups many windows share: the article for a typed or scanned code,
// the rights of the logged-in user, category names, the fiscal printer's
// department of a VAT code and an article's unit of measure.
#pragma once

#include "data/AppContext.h"
#include "platform/Database.h"

#include <QString>

#include <functional>
#include <optional>

// What the article look-up needs of the windows and the shell, installed by
// the program at start (tests install recorders): the modal barcode dialog
// for an unknown code, and the sound of an unknown code.
using MostraAddBarcodeHook = std::function<void()>;
void SetMostraAddBarcode(MostraAddBarcodeHook hook);
using PlayWaveHook = std::function<void(const QString &path, bool async)>;
void SetPlayWave(PlayWaveHook hook);

// Finds the article of `code`: first as an article code, then as a barcode
// (the first article the database returns when several share it). True with
// `rs` open on the article's row, which the caller reads and closes. When
// neither matches, the user is told ("ARTICOLOINESISTENTE") after the error
// sound and the answer is false; with ASSOCIABARCODE=1 in the data folder's
// settings the barcode dialog comes first, and an article that has the code
// as its barcode once the dialog is closed is the answer after all.
bool TrovaArticolo(AppContext &ctx, DbConnection &conn, Recordset &rs, const QString &code);

// Whether the article on the current row of `articolo` (the row TrovaArticolo
// left open, read with all its columns) is a service: the same answer as
// IsServizio of its code, without asking the database again.
bool IsServizio(const Recordset &articolo);

// True when the logged-in user holds the right: an administrator holds every
// right, any other user exactly those of his PERMESSI rows; nobody before a
// login.
bool HaPermesso(AppContext &ctx, const QString &right);
// The same, empty when the rights could not be read (the database's error
// has been shown): the caller then tells no refusal.
std::optional<bool> LeggiPermesso(AppContext &ctx, const QString &right);

// Names of the two category levels; "" when the number has no category.
QString LeggiCatMer1(AppContext &ctx, qint32 number);
QString LeggiCatMer2(AppContext &ctx, qint32 number);

// The fiscal printer's department of a VAT code; 0 when unknown.
int LeggiReparto(AppContext &ctx, const QString &codIva);

// The article's unit of measure; "PZ" (pieces) when it has none.
QString UDMArticolo(AppContext &ctx, const QString &code);

// The rights the program tests.
namespace Permesso {
inline constexpr const char *kNuovoDocumento = "NUOVODOCUMENTO";
inline constexpr const char *kApriDocumento = "APRIDOCUMENTO";
inline constexpr const char *kArticoli = "ARTICOLI";
inline constexpr const char *kClienti = "CLIENTI";
inline constexpr const char *kIncassi = "INCASSI";
inline constexpr const char *kStatistiche = "STATISTICHE";
inline constexpr const char *kConfigura = "CONFIGURA";
inline constexpr const char *kMagazzino = "MAGAZZINO";
}

// The data folder's settings file and the key that lets the look-up offer
// the barcode dialog.
inline constexpr const char *kFileIniDati = "quindaro.ini";
inline constexpr const char *kSezioneConfig = "CONFIG";
inline constexpr const char *kChiaveAssociaBarcode = "ASSOCIABARCODE";
inline constexpr const char *kUdmPredefinita = "PZ";
