// The company record CONFIGURAZIONE and the context's copy of it: the start-up
// read, the checks a save must pass and the save itself under the table lock.
// No widgets here, so the whole save can be driven by a test.
#pragma once

#include "data/AppContext.h"

#include <QString>

class QWidget;

// What the company form holds, as the user left it: the record, and the
// nation, which each workstation keeps in its own settings.
struct ModuloAzienda : DatiAzienda
{
    QString Nazione;             // the country box's text, kept untrimmed
};

// An amount as people type it: a lone "." or "," is the decimal mark, so
// "10.5" and "10,5" are both ten and a half, "1.000,50" a thousand; "" is 0.
Currency ImportoDigitato(const QString &testo);

// The refusals of a company save, in the order they are checked.
enum class ControlloAzienda { Ok, NomeMancante, IdentificativoMancante, NazioneMancante };
ControlloAzienda VerificaAzienda(const ModuloAzienda &dati);
// Language key of a refusal's message ("" for Ok).
QString ChiaveControllo(ControlloAzienda esito);

enum class EsitoAzienda {
    Rifiutato,        // a check failed: nothing changed
    LockAnnullato,    // the user gave up waiting for the table lock
    RecordNonAperto,  // the record could not be read (already reported)
    ScritturaFallita, // the row could not be written (already reported)
    Salvato,
};

// Writes the one CONFIGURAZIONE row (adding it when the table is empty)
// under the table lock, then refreshes the context's company record from the stored
// row and keeps the nation in the per-user settings. Record and settings
// change only once the row is stored, and the lock is given back on every
// path. `owner` is the window that takes no input while the lock is awaited.
EsitoAzienda SalvaAzienda(AppContext &ctx, const ModuloAzienda &dati, QWidget *owner = nullptr);

// Start-up: the company record of the context from the stored row (everything
// empty or false when the table has no row). False when the record could not
// be read.
bool CaricaDatiAzienda(AppContext &ctx);

// The code a save takes from a code-table entry (its last `lunghezza`
// characters, trimmed); the entries show the description alone.
QString CodiceDaVoce(const QString &voce, int lunghezza);

// Per-user settings: application name and the section of the defaults.
inline constexpr const char *kApplicazione = "QUINDARO";
inline constexpr const char *kSezioneDefault = "DEFAULT";

namespace LuoghiConfigura {
inline const char *kConfermaAzienda = "Procedura cmdConfermaAzienda_Click di Form frmConfigura";
}
