// The rows of a sales document as the document window's grid holds them:
// the ten keyed columns, what each typed value may be, the fill of a row from
// the article register for a typed or scanned code, the walk through the
// cells that lets a row be entered from the keyboard alone (or one scan per
// row), and the row commands under the grid (add, delete, gift row, a text
// row with an amount).
//
// The grid does not own the document: what it needs of the window (the
// customer's VAT code, the causal, the discount, the price list, the nation,
// the totals) it asks through ContestoRighe.
#pragma once

#include "documents/DocumentoValori.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <vector>

struct AppContext;
class iGrid;
class QTimer;
class Recordset;
class QWidget;
struct iGridBeforeCommitEditArgs;
struct iGridKeyArgs;
struct iGridMouseArgs;
struct iGridRequestEditArgs;
struct iGridTextEditArgs;

// Column keys of the rows grid.
namespace ColonneRighe {
inline constexpr const char *kIdRow = "IDROW";
inline constexpr const char *kCodice = "CODICE";
inline constexpr const char *kCerca = "CERCA";
inline constexpr const char *kDescrizione = "DESCRIZIONE";
inline constexpr const char *kCodIva = "CODIVA";
inline constexpr const char *kQuantita = "QUANTITA";
inline constexpr const char *kPrezzo = "PREZZO";
inline constexpr const char *kSconto = "SCONTO";
inline constexpr const char *kTotale = "TOTALE";
inline constexpr const char *kNumDdt = "NUMDDT";
}

// What the rows ask of the document window.
class ContestoRighe
{
public:
    virtual ~ContestoRighe() = default;
    // The customer's VAT code, "" when the document has none.
    virtual QString CodIvaCliente() const = 0;
    // The causal loads goods: no low-stock warning.
    virtual bool CausaleCarico() const = 0;
    // The document discount (the discount box read as a number, 0 when empty).
    virtual double ScontoDocumento() const = 0;
    // The price list box is showing (hidden when the causal values goods at
    // cost), and its chosen list 1 to 9.
    virtual bool ListinoVisibile() const = 0;
    virtual int Listino() const = 0;
    // The text of the document's nation box.
    virtual QString TestoNazione() const = 0;
    // Recompute the totals, the VAT summary and the schedule from the rows.
    virtual void Totalizza() = 0;
    // The document was changed.
    virtual void SegnaModificato() = 0;
    // The delete-row button follows the current row.
    virtual void AbilitaEliminaRiga(bool abilitato) = 0;
    // The window the rows' messages and the article search belong to.
    virtual QWidget *Finestra() const = 0;
};

class RigheFattura : public QObject
{
    Q_OBJECT
public:
    // Connects to the grid's editing events; the grid gets its columns from
    // CreaColonne.
    RigheFattura(AppContext &ctx, iGrid *griglia, ContestoRighe &finestra, QObject *parent = nullptr);
    ~RigheFattura() override;

    // The ten columns with their headers (language keys), widths and
    // formats, and the drop-down list "IVA" of the VAT codes.
    void CreaColonne();
    // The headers again, after a change of language.
    void IntestazioniColonne();
    // After a resize: the visible columns share the grid's client width in
    // proportion to their widths, except that the VAT column is never
    // narrower than the longest description of the VAT list (up to a
    // quarter of the grid).
    void AdattaColonne();

    // The rows as plain values, hidden ones included (Visibile false), in
    // grid order; what the totals, issuing and printing read.
    std::vector<RigaDocumento> Righe() const;
    // Replaces the rows by those given (a stored document coming back).
    void CaricaRighe(const std::vector<RigaDocumento> &righe);
    int NumeroRighe() const;
    // Row the cursor last entered, 0 = none.
    int RigaCorrente() const { return m_rigaCorrente; }

    // The row commands.
    void cmdAggiungiRiga_Click();
    void cmdEliminaRiga_Click();
    void cmdRigaOmaggio_Click();
    // A text row with an amount already formatted as text, followed by an
    // empty row (the receipts entered into a deferred invoice).
    void AggiungiRiga(const QString &descrizione, const QString &importo);

    // Opens the editor of `colonna` (a column number) on the current row
    // once the grid has finished the event that asked for it.
    void AvviaModificaRiga(int colonna);

    // Automatic confirmation of a row on a found code: AUTOCONFIRMROW of
    // section CONFIG of the program folder's settings file, on when exactly "S".
    static bool ConfermaAutomatica();

private:
    void RequestEdit(iGridRequestEditArgs &e);
    void TextEdit(iGridTextEditArgs &e);
    void BeforeCommitEdit(iGridBeforeCommitEditArgs &e);
    void AfterCommitEdit(int riga, int colonna);
    void CurCellChange(int riga, int colonna);
    void KeyPress(iGridKeyArgs &e);
    void MouseDown(const iGridMouseArgs &e);
    void LostFocus();
    void StartEditTimer_Timer();

    // The cell of a row by column key, as text ("" for an empty cell).
    QString testoCella(int riga, const char *colonna) const;
    // The number a cell holds: a number as it is, a text read as typed.
    double numeroCella(int riga, const char *colonna) const;
    void apriEditor(const char *colonna);
    // The row total from quantity, price and discount; empty without a
    // quantity or a price.
    void calcolaTotale(int riga);
    // The row filled from the article on the open recordset.
    void riempiDaArticolo(int riga, const Recordset &articolo, double sconto);
    // The VAT code a fill from the article gives the row.
    QString codIvaDaArticolo(const Recordset &articolo) const;
    // Whether the row may take the code without a seventh one in the
    // document; told to the user when not.
    bool codiceIvaAmmesso(int riga, const QString &codice, bool avvisa) const;
    void avviso(const char *chiave) const;
    void cercaArticolo(int riga, bool conSconto);
    void codiceCommesso(iGridBeforeCommitEditArgs &e, const QString &testo);

    AppContext &m_ctx;
    iGrid *m_griglia;
    ContestoRighe &m_finestra;
    QTimer *m_timer = nullptr;
    int m_rigaCorrente = 0;
    bool m_commitCambia = false;   // the edit being committed changes its cell
    int larghezzaIva() const;   // the pixels the widest rate's text needs in a cell
    std::vector<int> m_larghezzeBase;   // the columns' widths as made, which a resize shares out
    int m_colonnaDaModificare = 0;
};

// The stock warning asked before an article code or a quantity is accepted:
// true lets the caller go on, false refuses the value. No question while the
// causal loads goods, while AVVISAGIACENZANEGATIVE (per-user DEFAULT) is 0,
// or for an empty code; otherwise NOSTOCK without a stock row, LOWSTOCK when
// the stock is below `quantita`, answered Yes or No.
bool CheckDisponibilita(AppContext &ctx, const QString &articolo, float quantita, bool carico,
                        QWidget *owner = nullptr);
// The article's public price (AR_P1), or an invalid QVariant when no article
// has the code or it cannot be read.
QVariant PrezzoPubblico(AppContext &ctx, const QString &codArt);
