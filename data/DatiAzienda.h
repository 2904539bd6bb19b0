// The company record (the one row of CONFIGURAZIONE) as one value, and the
// list of its columns that reading, writing, clearing and the settings
// window's length limits all go through.
#pragma once

#include "platform/Currency.h"

#include <QString>
#include <vector>

class Recordset;

// The company's own data: what documents and electronic invoices print for
// the shop, as the record holds it. The three code fields hold bare codes.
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

    // The company sells at VAT-inclusive prices. Receipts need it: without it
    // no fiscal printer may be connected. The defaults panel stores it, not
    // the company save.
    bool PrezziIvati = false;

    bool FeAbilitata = false;
    QString CodiceDestinatario;   // recipient code of the e-invoice exchange
    QString Pec;
    QString SedeIndirizzo;        // sede legale: the registered office
    QString SedeCap;
    QString SedeComune;
    QString SedeProvincia;
    QString ProvinciaRea;         // REA: the companies register
    QString NumeroRea;
    Currency CapitaleSociale;
    bool SocioUnico = false;      // AZ_SOCIOUNICO = "U"
    bool InLiquidazione = false;  // AZ_LIQUIDAZIONE = "L"
    QString RegimeFiscale;        // "RF01" ... "RF19"
};

// One column of the record and the member it fills.
struct ColonnaAzienda
{
    enum class Tipo {
        Testo,    // text, trimmed and cut to the column's width when written
        SiNo,     // Yes/No
        Valuta,   // money
        Lettera,  // one letter: `si` for true, `no` for false, read in either case
    };

    const char *nome;
    Tipo tipo;
    QString DatiAzienda::*testo = nullptr;   // Testo
    bool DatiAzienda::*vero = nullptr;       // SiNo, Lettera
    Currency DatiAzienda::*importo = nullptr; // Valuta
    char si = 0, no = 0;                     // Lettera
    // False for the column that another panel stores (AZ_PREZZIIVATI).
    bool salvataConAzienda = true;
};

// Every company column, in the record's order.
const std::vector<ColonnaAzienda> &ColonneAzienda();
// The column of a member; nullptr for a member that is no column.
const ColonnaAzienda *ColonnaDi(QString DatiAzienda::*membro);
const ColonnaAzienda *ColonnaDi(bool DatiAzienda::*membro);

// The record from the current row. The columns that later versions added
// read as empty (or false, or zero) where an old database still lacks them.
DatiAzienda LeggiAzienda(const Recordset &rs);
// Sets every column the company save stores from `dati`, each text trimmed
// and cut to what its column holds.
void ScriviAzienda(Recordset &rs, const DatiAzienda &dati);

// Width of a text column as the schema declares it; 0 for an unknown column.
int LarghezzaColonna(const QString &tabella, const QString &colonna);
// The same for the record's column of a text member.
int LarghezzaColonna(QString DatiAzienda::*membro);
