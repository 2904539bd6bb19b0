// The sales statistics window: filters, one of six groupings, the result
// grid with its bold totals row, one measure drawn as a chart, and the
// print and export of the grid and the print of the chart.
#pragma once

#include "cash/Statistiche.h"

#include <QPointer>
#include <QWidget>

struct AppContext;
class FinestraPrincipale;
class Label_Bexa;
class CheckedDateEdit;
class QAbstractAxis;
class QBarCategoryAxis;
class QChart;
class QChartView;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPrinter;
class QRadioButton;
class autoStyle;
class frmCercaArticoli;
class iGrid;
class vkMultiButton;

class frmStatistiche : public QWidget
{
    Q_OBJECT
public:
    explicit frmStatistiche(AppContext &ctx, QWidget *parent = nullptr);

    // Brings the open the statistics of the frame forward, or opens it maximised.
    static frmStatistiche *Mostra(AppContext &ctx, FinestraPrincipale &principale);

    // Tests and the chart print choose where the export goes: the dialog by
    // default.
    using SceltaFile = std::function<QString(QWidget *parent, const QString &title, const QString &name)>;
    static void SetSceltaFileEsporta(SceltaFile scelta);

    Q_INVOKABLE void SetLingua();
    void AggiornaGrafico();
    // Draws the chart on `printer`: one page, the chart scaled to it.
    void StampaGrafico(QPrinter &printer);

    iGrid &Griglia() const { return *iGridData; }
    QChart *Grafico() const { return m_chart; }
    // The points the chart shows, in order.
    const std::vector<Statistiche::Punto> &PuntiMostrati() const { return m_punti; }

public slots:
    void cmdStatistiche_Click();
    void cmdStampa_Click();
    void cmdEsporta_Click();
    void cmdStampaGrafico_Click();
    void cmdBrowseArt_Click();
    void cmdBrowseCli_Click();

private:
    void creaControlli();
    void Form_Load();
    Statistiche::Raggruppamento raggruppamento() const;
    Statistiche::Periodo periodo() const;
    Statistiche::Grafico tipoGrafico() const;
    void mostraRisultato(const Statistiche::Risultato &ris);
    void cbCliente_Change();
    void adattaCarattereBarre(QBarCategoryAxis &asse, const QAbstractAxis &asseValori, const QString &titolo) const;
    void adattaEtichette();
    void disponiOpzioni();

    AppContext &m_ctx;
    Statistiche::Risultato m_risultato;
    std::vector<Statistiche::Punto> m_punti;
    bool m_completando = false;

    Label_Bexa *Label_Bexa_[7] = {};
    CheckedDateEdit *dpDaData = nullptr, *dpAData = nullptr;
    QComboBox *cbCliente = nullptr, *cbCatMer1 = nullptr, *cbCatMer2 = nullptr;
    QLineEdit *txCodice = nullptr, *txDescrizione = nullptr;
    vkMultiButton *cmdBrowseCli = nullptr, *cmdBrowseArt = nullptr;
    QGroupBox *Frame = nullptr, *frPeriodo = nullptr;
    QRadioButton *opRaggruppa[6] = {};
    QRadioButton *opPeriodo[2] = {};
    QRadioButton *opTipoGrafico[3] = {};
    vkMultiButton *cmdStatistiche = nullptr, *cmdStampa = nullptr, *cmdEsporta = nullptr, *cmdStampaGrafico = nullptr,
                  *cmdEsci = nullptr;
    iGrid *iGridData = nullptr;
    QChart *m_chart = nullptr;
    QChartView *MSChart = nullptr;
    autoStyle *m_autoStyle = nullptr;
    // The article search stays loaded between openings.
    QPointer<frmCercaArticoli> m_cercaArticoli;
};
