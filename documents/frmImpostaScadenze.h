// The payment-schedule editor: the document's instalments as grid rows,
// each with its text, means, amount, paid flag and due date; rows are added
// and deleted, and the schedule is confirmed only when it adds up to the
// document total.
#pragma once

#include "documents/DocumentoValori.h"
#include "documents/PaymentSchedule.h"
#include "platform/Currency.h"

#include <QDialog>
#include <QString>
#include <vector>

struct AppContext;
class iGrid;
struct iGridBeforeCommitEditArgs;
struct iGridDoubleClickArgs;
class QShowEvent;
class vkMultiButton;

// Column keys of the editor's grid.
namespace ColonneScadenze {
inline constexpr const char *kDescrizione = "CA_DESCRIZIONE";
inline constexpr const char *kMezzo = "CA_MEZPAG";
inline constexpr const char *kImporto = "CA_IMPORTO";
inline constexpr const char *kPagato = "CA_PAGATO";
inline constexpr const char *kScadenza = "CA_SCADENZA";
inline constexpr const char *kElettronico = "ELETTRONICO";
}

class frmImpostaScadenze : public QDialog
{
    Q_OBJECT
public:
    explicit frmImpostaScadenze(AppContext &ctx, QWidget *parent = nullptr);
    ~frmImpostaScadenze() override;

    // One row per instalment with an amount, in the schedule's order.
    void CaricaScadenze(const TabellaScadenze &scadenze);
    // Sizes the columns, remembers the document total the schedule must
    // reach and shows the editor modally; returns when it is closed.
    void SetScadenze(Currency totaleDocumento);
    // The sum of the rows' amounts.
    Currency TotaleScadenze() const;
    // The rows as they stand.
    std::vector<RigaEditorScadenza> Righe() const;
    // The confirmed rows into the schedule's entries (row r to entry r - 1,
    // a row without an amount leaving its entry empty). False, the schedule
    // untouched, when the rows do not fit the schedule.
    bool LeggiScadenze(TabellaScadenze &scadenze) const;
    void SetLingua();

    // "OK" when confirmed, "" when cancelled or closed.
    QString tag() const { return m_tag; }

public slots:
    void cmdAggiungiRiga_Click();
    void cmdEliminaRiga_Click();
    void cmdConferma_Click();
    void cmdAnnulla_Click();
    // The close box (and Escape) cancel.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Form_Load();
    void iGrid_AfterCommitEdit(int row, int col);
    void iGrid_BeforeCommitEdit(iGridBeforeCommitEditArgs &e);
    void iGrid_CellDblClick(iGridDoubleClickArgs &e);

    void mostraRiga(int riga, const RigaEditorScadenza &r);
    void mostraRighe(const std::vector<RigaEditorScadenza> &righe);
    RigaEditorScadenza riga(int riga) const;
    Currency importo(int riga) const;
    // Commits a cell being edited; false when its value was refused.
    bool chiudiModifica();
    void adattaColonne();
    void avvisa(const QString &testo);

    AppContext &m_ctx;
    QString m_tag;
    Currency m_totaleDocumento;
    bool m_centrata = false;

    iGrid *iGrid1 = nullptr;
    vkMultiButton *cmdAggiungiRiga = nullptr;
    vkMultiButton *cmdEliminaRiga = nullptr;
    vkMultiButton *cmdAnnulla = nullptr;
    vkMultiButton *cmdConferma = nullptr;
};

// What the document window's schedule button does: the editor on the
// instalments with an amount; when confirmed (the rows adding up to
// `totaleDocumento`, the total the document shows) true and `scadenze`
// replaced by the rows, otherwise false and `scadenze` untouched.
bool ImpostaScadenze(AppContext &ctx, TabellaScadenze &scadenze, Currency totaleDocumento, QWidget *parent);
