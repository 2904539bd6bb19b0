// The cash book window: the movements of CASSA found by sixteen filters,
// listed in an editable grid with their signed total; rows are added,
// changed and deleted in the grid and written by the save button in one
// go. One instance, a child of the main window opened from the takings.
#pragma once

#include "cash/Cassa.h"

#include <QWidget>

struct AppContext;
class FinestraPrincipale;
class CheckedDateEdit;
class Label_Bexa;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class autoStyle;
class iGrid;
struct iGridBeforeCommitEditArgs;
struct iGridDoubleClickArgs;
struct iGridRequestEditArgs;
class vkMultiButton;

class frmCassa : public QWidget
{
    Q_OBJECT
public:
    explicit frmCassa(AppContext &ctx, QWidget *parent = nullptr);

    // Brings the open the cash book of the frame forward, or opens it maximised.
    static frmCassa *Mostra(AppContext &ctx, FinestraPrincipale &principale);

    Q_INVOKABLE void SetLingua();
    bool CheckRow();
    void Totalizza();

    // The grid's rows as movements (hidden rows marked deleted).
    std::vector<Cassa::Movimento> Movimenti() const;
    iGrid &Griglia() const { return *m_grid; }

public slots:
    void cmdAggiorna_Click();
    void cmdAggiungi_Click();
    void cmdElimina_Click();
    void cmdSalva_Click();
    void cmdStampa_Click();

private:
    void creaControlli();
    void Form_Load();
    void creaColonne();
    Cassa::Filtri filtri() const;
    Cassa::Movimento movimento(int row) const;
    void segnaModificata(int row);
    void iGrid_RequestEdit(iGridRequestEditArgs &e);
    void iGrid_BeforeCommitEdit(iGridBeforeCommitEditArgs &e);
    void iGrid_AfterCommitEdit(int row, int col);
    void iGrid_CurCellChange(int row, int col);
    void iGrid_DblClick(iGridDoubleClickArgs &e);
    void cbCLienti_Change();

    AppContext &m_ctx;
    int RigaCorrente = 0;
    bool m_aggiornandoCliente = false;

    CheckedDateEdit *dpDaData = nullptr, *dpAData = nullptr;
    QLineEdit *txDescrizione = nullptr;
    QComboBox *cbCLienti = nullptr;
    QGroupBox *frCausale = nullptr, *frTipoMov = nullptr, *frMezzo = nullptr, *frDocumento = nullptr,
              *frScadenza = nullptr, *frPagamento = nullptr;
    QComboBox *cbCausale = nullptr, *cbTipo = nullptr, *cbMezzo = nullptr, *cbTipoDocumento = nullptr;
    CheckedDateEdit *dpDaDataDoc = nullptr, *dpADataDoc = nullptr, *dpDaDataSca = nullptr, *dpADataSca = nullptr;
    QLineEdit *txNumFat = nullptr, *txLetterale = nullptr;
    QRadioButton *opPagato[3] = {};
    Label_Bexa *Label_Bexa_[11] = {};
    vkMultiButton *cmdAggiorna = nullptr, *cmdAggiungi = nullptr, *cmdElimina = nullptr, *cmdSalva = nullptr,
                  *cmdStampa = nullptr;
    QLabel *lbTotale = nullptr;
    iGrid *m_grid = nullptr;
    autoStyle *m_autoStyle = nullptr;
};
