// The company record CONFIGURAZIONE and the company globals: the start-up
// read, the checks a save must pass and the save itself under the table lock.
// No widgets here, so the whole save can be driven by a test.
#pragma once

#include "data/AppContext.h"

#include <QString>

class QWidget;

// What the company form holds, as the user left it. The three code fields
// hold the code already cut from the pick list ("" when nothing is chosen).
struct DatiAzienda
{
    QString Nome;
    QString Attivita;
    QString Indirizzo;
    QString Cap;
    QString Citta;
    QString Tel;
    QString Fax;
    QString MailSito;
    QString PartitaIva;
    QString CodFiscale;

    bool FeAbilitata = false;
    QString CodiceDestinatario;
    QString Pec;
    QString SedeIndirizzo;
    QString SedeCap;
    QString SedeComune;
    QString SedeProvincia;
    QString ProvinciaRea;
    QString NumeroRea;
    QString CapitaleSociale;     // as typed: "1.000,50", "10.5", ""
    bool SocioUnico = false;
    bool InLiquidazione = false;
    QString RegimeFiscale;
    QString Nazione;             // the country box's text, kept untrimmed
};

// The refusals of a company save, in the order they are checked.
enum class ControlloAzienda { Ok, NomeMancante, IdentificativoMancante, NazioneMancante };
ControlloAzienda VerificaAzienda(const DatiAzienda &dati);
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
// under the table lock, then refreshes the company globals from the stored
// row and keeps the nation in the per-user settings. Globals and settings
// change only once the row is stored, and the lock is given back on every
// path. `owner` is the window that takes no input while the lock is awaited.
EsitoAzienda SalvaAzienda(AppContext &ctx, const DatiAzienda &dati, QWidget *owner = nullptr);

// Start-up: the company globals from the record (everything empty or false
// when the table has no row). False when the record could not be read.
bool CaricaDatiAzienda(AppContext &ctx);

// Width of a text column as the schema declares it; 0 for an unknown column.
int LarghezzaColonna(const QString &tabella, const QString &colonna);

// Pick-list items of the code tables: the description, then 100 blanks that
// push the code out of sight in the closed list, then the code. A save takes
// the code back from the end of the chosen item.
QString VoceCodice(const QString &descrizione, const QString &codice);
QString CodiceDaVoce(const QString &voce, int lunghezza);

// Per-user settings: application name and the section of the defaults.
inline constexpr const char *kApplicazione = "QUINDARO";
inline constexpr const char *kSezioneDefault = "DEFAULT";

namespace LuoghiConfigura {
inline const char *kConfermaAzienda = "Procedura cmdConfermaAzienda_Click di Form frmConfigura";
}
