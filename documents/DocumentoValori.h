// The values of one sales document as plain types: head, rows, VAT summary,
// totals and payment schedule. The document window fills them; issuing, the
// electronic invoice, stock and the registers read them instead of the
// window's controls.
#pragma once

#include "platform/Currency.h"

#include <QDate>
#include <QString>
#include <array>
#include <vector>

// One row of the document, as its grid holds it. A hidden row is a deleted
// row kept until the document is stored: it counts nowhere.
struct RigaDocumento
{
    qint64 IdRiga = 0;          // RD_ID of a stored row, 0 for a new one
    QString Codice;             // article code
    QString Descrizione;
    QString CodIva;             // VAT code (IV_CODICE)
    double Quantita = 0;
    Currency Prezzo;            // unit price as entered (VAT included when the prices include it)
    double Sconto = 0;          // discount in percent
    Currency Totale;            // row total after the discount: what the totals add up
    qint64 NumDdt = 0;          // TD_ID of the delivery note the row was imported from, 0 otherwise
    bool Visibile = true;
    // The price or the total cell is empty (a row whose price was never
    // entered): it counts as 0 and shows nothing.
    bool SenzaPrezzo = false;
    bool SenzaTotale = false;
};

// One bucket of the VAT summary. An empty Codice marks a free bucket.
struct VoceRiepilogoIva
{
    static constexpr int kLunghezzaNota = 100;

    QString Codice;
    QString Descrizione;
    float Aliquota = 0;         // rate in percent, single precision as the codes table keeps it
    Currency Imponibile;
    Currency Imposta;
    QString Nota = QString(kLunghezzaNota, QLatin1Char(' '));   // legal note, always 100 characters

    bool libera() const { return Codice.trimmed().isEmpty(); }
    // The note cut or padded with blanks to its fixed length.
    static QString notaFissa(const QString &nota)
    {
        return nota.left(kLunghezzaNota).leftJustified(kLunghezzaNota, QLatin1Char(' '));
    }
};

// At most six VAT codes per document.
constexpr int kVociRiepilogoIva = 6;
using TabellaRiepilogoIva = std::array<VoceRiepilogoIva, kVociRiepilogoIva>;

// The three totals as the document shows and stores them.
struct TotaliDocumento
{
    Currency Imponibile;
    Currency Iva;
    Currency Totale;
};

// One instalment of the payment schedule. An empty entry has every field
// empty; an entry with Importo 0 is no instalment for the editor, and the
// schedule list shows every entry whose DescMezzo is not empty.
struct RigaScadenza
{
    QString Descrizione;
    qint32 MezPag = 0;          // payment means, MEZZI.ME_CODE
    QString DescMezzo;          // its description (not stored: read back through MEZZI)
    Currency Importo;
    QDate DataScadenza;         // null for an empty entry
    bool Pagato = false;
    bool Elettronico = false;   // paid by an electronic means (not stored)
};

// At most ten instalments per document.
constexpr int kRigheScadenze = 10;
using TabellaScadenze = std::array<RigaScadenza, kRigheScadenze>;

// The head of the document: what the header, party, goods and notes fields
// hold, and the stored identity of an opened document.
struct TestataDocumento
{
    QString Tipo;               // type code, DOCUMENTI.DOC_CODICE (S, F, D, V, N, R, P)
    QString DescrizioneTipo;    // the type's description as the type list shows it
    qint32 Numero = 0;
    QString Letterale;          // series, at most 4 characters, used trimmed
    QDate DataDocumento;
    qint64 IdCausale = 0;       // CAUSALI.CAU_ID
    QString Causale;            // CAU_DESCRIZIONE
    int Listino = 1;            // price list 1 to 9
    double Sconto = 0;          // discount new rows take, in percent
    QString Pagamento;

    // External document referred to by the causal.
    QString TipoDocExt;
    QString NumDocExt;
    QDate DatDocExt;

    // Party.
    qint64 IdCliente = 0;       // CLIENTI.CLI_ID, 0 for a name typed in
    QString RagSoc;
    QString RagSoc2;
    QString Indirizzo;
    QString Cap;
    QString Citta;
    QString Provincia;
    QString Nazione;
    QString CodFisc;
    QString PartIva;
    QString Destinazione;

    // Goods and notes.
    QString Colli;
    QString Aspetto;
    QString Trasporto;
    QString Note;

    // The stored document the window shows: 0 and empty for a new one.
    qint64 Id = 0;
    qint32 NumeroOriginale = 0;
    QString LetteraleOriginale;
    QDate DataOriginale;
};

// What the chosen type and causal decide for the rest of the document.
struct StatoDocumento
{
    qint32 DocIncasso = 0;      // not 0: the type moves cash and has a payment schedule
    QString TipoDocFE;          // electronic-invoice document type, "" for none
    QString CliForCausale;      // "C" customers, "F" suppliers, "" no party
    QString TotaleDiverso;      // the causal's CAU_TOTALEDIVERSO
    bool CausaleCarico = false; // the causal loads goods: no low-stock warning
    QString CodIvaCliente;      // the customer's VAT code, "" when none
    QString NomeFatEle;         // file name of the opened document's electronic invoice
    QString CodiceLotteriaDoc;  // receipt-lottery code, upper case, "" when none
    bool ListinoMostrato = false; // the price list shows: typed prices may include VAT
};

// The options ticked on the document.
struct OpzioniDocumento
{
    bool FatturaElettronica = false;
    bool ApriNuovoDocumento = false;
    bool StampaLista = false;
    bool NoScontrino = false;
};

// One whole document.
struct Documento
{
    TestataDocumento Testata;
    std::vector<RigaDocumento> Righe;
    TabellaRiepilogoIva RiepilogoIva;
    TotaliDocumento Totali;
    TabellaScadenze Scadenze;
    StatoDocumento Stato;
    OpzioniDocumento Opzioni;
};
