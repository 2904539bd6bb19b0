// The sales statistics window and its chart.
#include "cash/frmStatistiche.h"

#include "controls/forms/CheckedDateEdit.h"
#include "controls/forms/Forms.h"
#include "controls/layout/autoStyle.h"
#include "data/AppContext.h"
#include "data/Riporta.h"
#include "data/modCombo.h"
#include "data/modGlobal.h"
#include "data/modLingua.h"
#include "lists/frmPrintIGrid.h"
#include "lists/modEsportaExcel.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"
#include "platform/iGrid.h"
#include "registers/frmCercaArticoli.h"
#include "registers/frmCercaClienti.h"
#include "shell/FinestraPrincipale.h"
#include "shell/UniStrings.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QHorizontalBarSeries>
#include <QBarSet>
#include <QButtonGroup>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QTextDocument>
#include <QGraphicsLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QLineSeries>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QSet>
#include <QSignalBlocker>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace Statistiche;

namespace {

constexpr char16_t kFinestra[] = u"frmStatistiche";
constexpr int kLarghezza = 11880, kAltezza = 8430;
constexpr qreal kPuntiGriglia = 8;
// Up to this many groups the chart shows one bar each with its label; a
// longer result (a year by day) is drawn as a line with spaced labels.
constexpr int kMassimoBarre = 24;
constexpr int kEtichetteLinea = 6;
constexpr int kLunghezzaEtichetta = 30;
constexpr int kPixelEtichettaMassimo = 12, kPixelEtichettaMinimo = 6;
const QString kTutte = QStringLiteral("- tutte -");

QString tr_(const char *chiave) { return Traduci(QLatin1String(chiave)); }

frmStatistiche::SceltaFile &sceltaFile()
{
    static frmStatistiche::SceltaFile s;
    return s;
}

// A long label keeps its start and its end, where groups of one kind
// differ ("Reparto alimentari … 12"), with an ellipsis between.
QString corta(const QString &t)
{
    if (t.size() <= kLunghezzaEtichetta)
        return t;
    const int fine = (kLunghezzaEtichetta - 1) / 2, inizio = kLunghezzaEtichetta - 1 - fine;
    return t.left(inizio).trimmed() + QChar(0x2026) + t.right(fine).trimmed();
}

// The chart's category axes keep one category per distinct text and drop
// the repeats, which would leave bars without their label or labels on the
// wrong bars: a label met again gets zero-width spaces, which show nothing.
QStringList distinte(QStringList etichette)
{
    QSet<QString> viste;
    for (QString &e : etichette) {
        if (e.isNull())
            e = QLatin1String("");   // the axis takes no null text
        while (viste.contains(e))
            e += QChar(0x200B);
        viste.insert(e);
    }
    return etichette;
}

} // namespace

void frmStatistiche::SetSceltaFileEsporta(SceltaFile scelta) { sceltaFile() = std::move(scelta); }

frmStatistiche *frmStatistiche::Mostra(AppContext &ctx, FinestraPrincipale &principale)
{
    return MostraUnica<frmStatistiche>(principale, Presentazione::Ingrandita,
                                       [&ctx] { return new frmStatistiche(ctx); });
}

frmStatistiche::frmStatistiche(AppContext &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmStatistiche"));
    setFont(Carattere());
    setWindowTitle(QStringLiteral("Statistiche"));
    resize(Pixel(kLarghezza), Pixel(kAltezza));
    setMinimumSize(Pixel(9000), Pixel(6300));
    creaControlli();
    Riporta(u"Form_Load", kFinestra, [&] { Form_Load(); });
}

void frmStatistiche::creaControlli()
{
    auto etichetta = [&](int i, const QRect &geo, const char *testo) {
        Label_Bexa_[i] = Etichetta(this, qPrintable(QStringLiteral("Label_Bexa%1").arg(i)), geo, QString::fromUtf8(testo));
    };
    auto data = [&](const char *nome, const QRect &geo) {
        auto *d = new CheckedDateEdit(this);
        d->setObjectName(QLatin1String(nome));
        d->setGeometry(geo);
        return d;
    };
    // The date boxes hold a whole date beside their tick and calendar
    // button: the customer box, to their right, gives up that room.
    etichetta(0, Twips(60, 60, 1650, 285), "da data");
    dpDaData = data("dpDaData", Twips(60, 360, 1650, 315));
    etichetta(1, Twips(1800, 60, 1650, 285), "a data");
    dpAData = data("dpAData", Twips(1800, 360, 1650, 315));
    etichetta(2, Twips(3555, 60, 2595, 285), "cliente");
    cbCliente = Lista(this, "cbCliente", Twips(3555, 360, 2940, 315), true);
    cmdBrowseCli = Pulsante(this, "cmdBrowseCli", Twips(6195, 45, 300, 285), QStringLiteral("..."));
    etichetta(3, Twips(6600, 60, 1200, 285), "codice");
    txCodice = Casella(this, "txCodice", Twips(6600, 360, 1500, 315), 30);
    cmdBrowseArt = Pulsante(this, "cmdBrowseArt", Twips(7800, 45, 300, 285), QStringLiteral("..."));
    etichetta(4, Twips(8205, 60, 3570, 285), "descrizione articolo");
    txDescrizione = Casella(this, "txDescrizione", Twips(8205, 360, 3570, 315), 100);
    etichetta(5, Twips(60, 720, 5640, 285), "cliente");
    cbCatMer1 = Lista(this, "cbCatMer1", Twips(60, 1020, 5640, 315), true);
    etichetta(6, Twips(5880, 720, 5895, 285), "cliente");
    cbCatMer2 = Lista(this, "cbCatMer2", Twips(5880, 1020, 5895, 315), true);

    // The two option frames are as wide as their captions need on one line;
    // the calculate button, to their right, gives up that room.
    Frame = Cornice(this, "Frame", Twips(60, 1380, 6045, 615), QStringLiteral("raggruppamento"));
    const char *gruppi[] = {"articolo", "cliente", "periodo", "c.m.1", "c.m.2", "ut"};
    for (int i = 0; i < 6; ++i) {
        opRaggruppa[i] = Opzione(Frame, qPrintable(QStringLiteral("opRaggruppa%1").arg(i)),
                                 Twips(90 + i * 915, 270, 900, 285), QString::fromUtf8(gruppi[i]));
    }
    opRaggruppa[0]->setChecked(true);
    frPeriodo = Cornice(this, "frPeriodo", Twips(6210, 1380, 2100, 615), QStringLiteral("periodo"));
    opPeriodo[0] = Opzione(frPeriodo, "opPeriodo0", Twips(90, 270, 750, 285), QStringLiteral("giorno"));
    opPeriodo[1] = Opzione(frPeriodo, "opPeriodo1", Twips(840, 270, 750, 285), QStringLiteral("mese"));
    opPeriodo[0]->setChecked(true);
    frPeriodo->setEnabled(false);
    for (QRadioButton *op : opRaggruppa)
        connect(op, &QRadioButton::toggled, this, [this](bool) { frPeriodo->setEnabled(opRaggruppa[2]->isChecked()); });
    cmdStatistiche = Pulsante(this, "cmdStatistiche", Twips(8415, 1440, 3360, 555), QStringLiteral("avvia calcolo"));

    iGridData = ::Griglia(this, "iGridData", Twips(60, 2100, 4815, 5595));
    iGridData->SetCellsEditable(false);
    iGridData->SetGridFont(CarattereDesign());
    iGridData->SetGridFontSize(kPuntiGriglia);

    const char *grafici[] = {"grafico di quantità", "grafico di valore", "grafico di margine"};
    for (int i = 0; i < 3; ++i) {
        opTipoGrafico[i] = Opzione(this, qPrintable(QStringLiteral("opTipoGrafico%1").arg(i)),
                                   Twips(4980 + i * 2265, 2100, 2205, 285), QString::fromUtf8(grafici[i]));
        connect(opTipoGrafico[i], &QRadioButton::clicked, this, [this] {
            Riporta(u"opTipoGrafico_Click", kFinestra, [&] { AggiornaGrafico(); });
        });
    }
    opTipoGrafico[2]->setChecked(true);
    // Each set of options is one choice, whatever else shares its parent.
    for (auto [opzioni, quante] : {std::pair<QRadioButton **, int>{opRaggruppa, 6}, {opPeriodo, 2}, {opTipoGrafico, 3}}) {
        auto *gruppo = new QButtonGroup(this);
        for (int i = 0; i < quante; ++i)
            gruppo->addButton(opzioni[i], i);
    }

    m_chart = new QChart();
    m_chart->setAnimationOptions(QChart::NoAnimation);
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    // The axes write numbers the Italian way.
    m_chart->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
    m_chart->setLocalizeNumbers(true);
    MSChart = new QChartView(m_chart, this);
    MSChart->setObjectName(QStringLiteral("MSChart"));
    MSChart->setGeometry(Twips(4980, 2400, 6795, 5235));
    MSChart->setRenderHint(QPainter::Antialiasing);

    cmdStampa = Pulsante(this, "cmdStampa", Twips(60, 7740, 2175, 495), QStringLiteral("stampa dati"));
    cmdEsporta = Pulsante(this, "cmdEsporta", Twips(2340, 7740, 2115, 495), QStringLiteral("esporta"));
    cmdStampaGrafico = Pulsante(this, "cmdStampaGrafico", Twips(4560, 7740, 2175, 495), QStringLiteral("stampa grafico"));
    cmdEsci = Pulsante(this, "cmdEsci", Twips(9360, 7740, 2415, 495), QStringLiteral("esci"));

    connect(cmdStatistiche, &vkMultiButton::Click, this, &frmStatistiche::cmdStatistiche_Click);
    connect(cmdStampa, &vkMultiButton::Click, this, &frmStatistiche::cmdStampa_Click);
    connect(cmdEsporta, &vkMultiButton::Click, this, &frmStatistiche::cmdEsporta_Click);
    connect(cmdStampaGrafico, &vkMultiButton::Click, this, &frmStatistiche::cmdStampaGrafico_Click);
    connect(cmdBrowseArt, &vkMultiButton::Click, this, &frmStatistiche::cmdBrowseArt_Click);
    connect(cmdBrowseCli, &vkMultiButton::Click, this, &frmStatistiche::cmdBrowseCli_Click);
    connect(cmdEsci, &vkMultiButton::Click, this, [this] {
        if (QWidget *s = qobject_cast<QMdiSubWindow *>(parentWidget()))
            s->close();
        else
            close();
    });
    connect(cbCliente, &QComboBox::editTextChanged, this, &frmStatistiche::cbCliente_Change);

    m_autoStyle = new autoStyle(this);
    m_autoStyle->ReadProperties(PropertyBag{{QStringLiteral("getParentWidth"), kLarghezza},
                                            {QStringLiteral("getParentHeight"), kAltezza},
                                            {QStringLiteral("ResizeEnabled"), true}});
    connect(m_autoStyle, &autoStyle::AfterResised, this, [this](double &, double &) {
        iGridData->SetGridFontSize(kPuntiGriglia);
        disponiOpzioni();
        // The labels follow the chart's new size.
        AggiornaGrafico();
    });
}

void frmStatistiche::Form_Load()
{
    SetLingua();
    const QDate oggi = appClock().now().date();
    dpDaData->setValue(oggi.addDays(-30));
    dpAData->setValue(oggi);
    dpDaData->clear();
    dpAData->clear();
    for (QComboBox *cb : {cbCatMer1, cbCatMer2}) {
        const QSignalBlocker b(cb);
        if (cb == cbCatMer1)
            FillCat1(m_ctx, cb);
        else
            FillCat2(m_ctx, cb);
        cb->insertItem(0, kTutte, 0);
        cb->setCurrentIndex(0);
    }
    AggiornaGrafico();
    m_completando = true;
    AutoCompleteClienti(m_ctx, cbCliente, true);
    m_completando = false;
}

void frmStatistiche::SetLingua()
{
    SetCaptionW(this, tr_("STATISTICHE"));
    const char *etichette[] = {"DADATA", "ADATA", "CLIENTE", "CODICE", "DESCRIZIONE", "CATEGORIAMERCEOLOGICA1",
                               "CATEGORIAMERCEOLOGICA2"};
    for (int i = 0; i < 7; ++i)
        Label_Bexa_[i]->setText(tr_(etichette[i]));
    SetCaptionW(Frame, tr_("RAGGRUPPAMENTO"));
    const char *gruppi[] = {"ARTICOLO", "CLIENTE", "PERIODO", "CATEGORIAMERCEOLOGICA1", "CATEGORIAMERCEOLOGICA2",
                            "UTENTE"};
    // The two category options keep short captions: the frame has room for
    // six options on one line.
    const char *brevi[] = {nullptr, nullptr, nullptr, "CATEGORIA1BREVE", "CATEGORIA2BREVE", nullptr};
    for (int i = 0; i < 6; ++i) {
        const QString breve = brevi[i] ? tr_(brevi[i]) : QString();
        SetCaptionW(opRaggruppa[i], breve.isEmpty() ? tr_(gruppi[i]) : breve);
        opRaggruppa[i]->setToolTip(tr_(gruppi[i]));
    }
    SetCaptionW(frPeriodo, tr_("PERIODO"));
    SetCaptionW(opPeriodo[0], tr_("GIORNO"));
    SetCaptionW(opPeriodo[1], tr_("MESE"));
    disponiOpzioni();
    cmdStatistiche->setCaption(tr_("CALCOLASTATISTICA"));
    SetCaptionW(opTipoGrafico[0], tr_("GRAFICOQUANTITA"));
    SetCaptionW(opTipoGrafico[1], tr_("GRAFICOIMPORTO"));
    SetCaptionW(opTipoGrafico[2], tr_("GRAFICOMARGINE%"));
    cmdStampa->setCaption(tr_("STAMPADATI"));
    cmdEsporta->setCaption(tr_("ESPORTADATI"));
    cmdStampaGrafico->setCaption(tr_("STAMPAGRAFICO"));
    cmdEsci->setCaption(tr_("ESCI"));
}

// The options of a frame stand in one line, each as wide as its caption
// needs in the current font and language, the room left over shared out
// between them: placed at fixed steps, a longer caption ran into the next
// option and was cut.
void frmStatistiche::disponiOpzioni()
{
    auto disponi = [](QGroupBox *cornice, QRadioButton *const *opzioni, int quante) {
        const int margine = std::max(4, cornice->contentsRect().left() + 4);
        int necessario = 0;
        for (int i = 0; i < quante; ++i)
            necessario += opzioni[i]->sizeHint().width();
        const int libero = std::max(0, cornice->width() - 2 * margine - necessario);
        int x = margine;
        for (int i = 0; i < quante; ++i) {
            QRadioButton *op = opzioni[i];
            const int w = op->sizeHint().width() + libero / quante;
            op->setGeometry(x, op->y(), w, op->height());
            x += w;
        }
    };
    disponi(Frame, opRaggruppa, 6);
    disponi(frPeriodo, opPeriodo, 2);
}

Raggruppamento frmStatistiche::raggruppamento() const
{
    for (int i = 0; i < 6; ++i)
        if (opRaggruppa[i]->isChecked())
            return Raggruppamento(i);
    return Raggruppamento::Articolo;
}

Periodo frmStatistiche::periodo() const { return opPeriodo[1]->isChecked() ? Periodo::Mese : Periodo::Giorno; }

Statistiche::Grafico frmStatistiche::tipoGrafico() const
{
    if (opTipoGrafico[0]->isChecked())
        return Statistiche::Grafico::Quantita;
    return opTipoGrafico[1]->isChecked() ? Statistiche::Grafico::Importo : Statistiche::Grafico::Margine;
}

void frmStatistiche::cmdStatistiche_Click()
{
    Riporta(u"cmdStatistiche_Click", kFinestra, [&] {
        Filtri f;
        f.DaData = dpDaData->value();
        f.AData = dpAData->value();
        f.Cliente = cbCliente->currentText();
        f.Codice = txCodice->text();
        f.Descrizione = txDescrizione->text();
        // Only an entry picked from the list filters; typed text does not.
        auto categoria = [](QComboBox *cb) {
            const int i = cb->currentIndex();
            return i > 0 && cb->currentText() == cb->itemText(i) ? cb->itemText(i) : QString();
        };
        f.CatMer1 = categoria(cbCatMer1);
        f.CatMer2 = categoria(cbCatMer2);
        MouseBusy();
        iGridData->Clear(true);
        m_risultato = Calcola(m_ctx, f, raggruppamento(), periodo());
        if (m_risultato.Riuscito)
            mostraRisultato(m_risultato);
        MouseNormal();
        AggiornaGrafico();
    });
    MouseNormal();
}

void frmStatistiche::mostraRisultato(const Risultato &ris)
{
    iGrid &g = *iGridData;
    g.BeginUpdate();
    const int chiavi = int(ris.Colonne.size()) - 6;
    for (const QString &c : ris.Colonne)
        g.AddCol(c, c);
    // Key headers from the language file where the grouping has them.
    const Raggruppamento r = raggruppamento();
    if (r == Raggruppamento::Articolo) {
        g.SetColHeaderText(1, tr_("CODICE"));
        g.SetColHeaderText(2, tr_("DESCRIZIONE"));
    } else if (r == Raggruppamento::Cliente) {
        g.SetColHeaderText(1, tr_("CLIENTE"));
    } else if (r == Raggruppamento::Periodo && periodo() == Periodo::Giorno) {
        g.SetColHeaderText(1, tr_("DATA"));
    } else if (r == Raggruppamento::Periodo) {
        g.SetColHeaderText(1, tr_("ANNO"));
        g.SetColHeaderText(2, tr_("MESE"));
    }
    const int n = chiavi + 6;
    const char *misure[] = {"QUANTITA", "COSTO", "IMPORTO", "MARGINE"};
    for (int i = 0; i < 4; ++i)
        g.SetColHeaderText(n - 5 + i, tr_(misure[i]));
    g.SetColHeaderText(n - 1, tr_("MARGINE") + QLatin1Char('%'));
    g.SetColHeaderText(n, tr_("VALOREULTIMOCOSTO"));
    for (int c = n - 5; c <= n; ++c) {
        g.SetColAlign(c, iGridTextFlags::kRight);
        g.SetColHeaderFlags(c, iGridTextFlags::kRight);
        g.SetColFormat(c, c == n - 5 ? m_ctx.Formati.FormatoQuantita : m_ctx.Formati.FormatoValuta);
    }

    auto scrivi = [&](int row, const Riga &riga) {
        for (int k = 0; k < chiavi; ++k)
            g.SetCellValue(row, k + 1, riga.Chiavi.value(k));
        g.SetCellValue(row, n - 5, riga.Quantita);
        g.SetCellValue(row, n - 4, riga.Costo.toDouble());
        g.SetCellValue(row, n - 3, riga.Importo.toDouble());
        g.SetCellValue(row, n - 2, riga.Margine.toDouble());
        g.SetCellValue(row, n - 1, riga.MarginePerc ? QVariant(riga.MarginePerc->toDouble()) : QVariant());
        g.SetCellValue(row, n, riga.Valore.toDouble());
    };
    for (const Riga &riga : ris.Righe)
        scrivi(g.AddRow(), riga);
    const int tot = g.AddRow();
    scrivi(tot, ris.Totali);
    for (int c = n - 5; c <= n; ++c)
        g.SetCellFontBold(tot, c, true);
    for (int c = 1; c <= n; ++c)
        g.AutoFitCol(c);
    g.EndUpdate();
}

void frmStatistiche::AggiornaGrafico()
{
    m_punti = PuntiGrafico(m_risultato, DueChiavi(raggruppamento(), periodo()), tipoGrafico());
    m_chart->removeAllSeries();
    for (QAbstractAxis *a : m_chart->axes()) {
        m_chart->removeAxis(a);
        delete a;
    }

    const Statistiche::Grafico g = tipoGrafico();
    const QString misura = g == Statistiche::Grafico::Quantita ? tr_("QUANTITA")
                           : g == Statistiche::Grafico::Importo ? tr_("IMPORTO")
                                                   : tr_("MARGINE") + QStringLiteral(" %");
    const char *gruppi[] = {"ARTICOLO", "CLIENTE", "PERIODO", "CATEGORIAMERCEOLOGICA1", "CATEGORIAMERCEOLOGICA2",
                            "UTENTE"};
    QString asseX = tr_(gruppi[int(raggruppamento())]);
    if (raggruppamento() == Raggruppamento::Periodo)
        asseX = tr_(periodo() == Periodo::Mese ? "MESE" : "GIORNO");
    m_chart->setTitle(misura + QStringLiteral(" per ") + asseX.toLower());
    if (m_punti.empty()) {
        m_chart->legend()->hide();
        return;
    }

    double minimo = 0, massimo = 0;
    for (const Punto &p : m_punti) {
        minimo = std::min(minimo, p.Valore);
        massimo = std::max(massimo, p.Valore);
    }
    if (massimo == minimo)
        massimo = minimo + 1;
    auto *asseY = new QValueAxis;
    asseY->setTitleText(misura);
    asseY->setRange(minimo, massimo);
    asseY->setLabelFormat(g == Statistiche::Grafico::Quantita ? QStringLiteral("%.0f") : QStringLiteral("%.2f"));
    asseY->applyNiceNumbers();
    asseY->setLabelsFont(Carattere(false, 8));

    {
        // As many steps as the widest number leaves room for along the
        // bottom, so no figure is cut to "...".
        const QFontMetricsF fm(asseY->labelsFont());
        const QString formato = asseY->labelFormat();
        const QLocale it(QLocale::Italian, QLocale::Italy);
        const int decimali = formato.contains(QLatin1String(".2")) ? 2 : 0;
        qreal largo = 0;
        for (double v : {asseY->min(), asseY->max()})
            largo = std::max(largo, fm.horizontalAdvance(it.toString(v, 'f', decimali)));
        if (int(m_punti.size()) <= kMassimoBarre && largo > 0) {
            const qreal spazio = 0.6 * MSChart->width();
            const int tacche = std::clamp(int(spazio / (largo * 1.4)) + 1, 2, asseY->tickCount());
            if (tacche < asseY->tickCount()) {
                asseY->setTickCount(tacche);
                asseY->applyNiceNumbers();
            }
        }
    }

    if (int(m_punti.size()) <= kMassimoBarre) {
        // Horizontal bars, first group at the top: the labels read whole.
        auto *set = new QBarSet(misura);
        QStringList etichette;
        for (auto p = m_punti.rbegin(); p != m_punti.rend(); ++p) {
            *set << p->Valore;
            etichette << corta(p->Etichetta);
        }
        auto *serie = new QHorizontalBarSeries;
        serie->append(set);
        m_chart->addSeries(serie);
        auto *asse = new QBarCategoryAxis;
        etichette = distinte(etichette);
        asse->append(etichette);
        asse->setTitleText(asseX);
        m_chart->legend()->show();
        adattaCarattereBarre(*asse, *asseY, asseX);
        m_chart->addAxis(asse, Qt::AlignLeft);
        m_chart->addAxis(asseY, Qt::AlignBottom);
        serie->attachAxis(asse);
        serie->attachAxis(asseY);
    } else {
        auto *serie = new QLineSeries;
        serie->setName(misura);
        for (int i = 0; i < int(m_punti.size()); ++i)
            serie->append(i, m_punti[size_t(i)].Valore);
        m_chart->addSeries(serie);
        auto *asse = new QCategoryAxis;
        asse->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        const int passo = std::max(1, int(m_punti.size()) / kEtichetteLinea);
        QStringList etichette;
        for (int i = 0; i < int(m_punti.size()); i += passo)
            etichette << corta(m_punti[size_t(i)].Etichetta);
        etichette = distinte(etichette);
        for (int i = 0, k = 0; i < int(m_punti.size()); i += passo, ++k)
            asse->append(etichette.at(k), i);
        asse->setRange(0, int(m_punti.size()) - 1);
        asse->setTitleText(asseX);
        asse->setLabelsFont(Carattere(false, 7.5));
        m_chart->addAxis(asse, Qt::AlignBottom);
        m_chart->addAxis(asseY, Qt::AlignLeft);
        serie->attachAxis(asse);
        serie->attachAxis(asseY);
    }
    m_chart->legend()->show();
    adattaEtichette();
}

// The size of the bar labels, found before the chart lays itself out: the
// chart lays out again at every change of font, so trying sizes on the chart
// itself would cost a layout each. The chart cuts a label to "..." when its
// box (the text set as rich text, half a pixel of margin around it) is wider
// than the label column or taller than its share of the axis: the column is
// at most 0.4 of the width inside the chart's margins, less the axis title's
// line; the share is the height down to the legend over the bars plus two,
// less 4 pixels above and below. The design's size is kept where it fits,
// otherwise the largest that does. Many bars leave a share too small for any
// size: then the chart is told not to cut, and the size is the largest whose
// line fits the bar's own height in the plot and whose text fits the column.
void frmStatistiche::adattaCarattereBarre(QBarCategoryAxis &asse, const QAbstractAxis &asseValori,
                                          const QString &titolo) const
{
    constexpr qreal kMargineTesto = 0.5, kSpazioEtichetta = 4, kSpazioTitolo = 2, kQuotaAsse = 0.4;
    const QStringList etichette = asse.categories();
    QGraphicsTextItem misura;
    misura.document()->setDocumentMargin(kMargineTesto);
    auto scatola = [&](const QFont &f, const QString &testo) {
        misura.setFont(f);
        misura.setHtml(testo);
        return misura.boundingRect().size();
    };

    qreal sinistra = 0, sopra = 0, destra = 0, sotto = 0;
    if (m_chart->layout())
        m_chart->layout()->getContentsMargins(&sinistra, &sopra, &destra, &sotto);
    const QMargins margini = m_chart->margins();
    const QSizeF area = m_chart->size();
    const qreal larghezza = area.width() - sinistra - destra - margini.left() - margini.right();
    qreal fondo = area.height() - sotto - margini.bottom();
    if (m_chart->legend()->isVisible())
        fondo -= m_chart->legend()->effectiveSizeHint(Qt::PreferredSize, QSizeF(-1, -1)).height();
    const qreal colonna =
        std::floor(kQuotaAsse * larghezza) - (titolo.isEmpty() ? 0 : scatola(asse.titleFont(), titolo).height());
    const int barre = int(etichette.size());
    const qreal quota = std::floor(fondo) / (barre + 2) - 2 * kSpazioEtichetta;

    // The widest label by its advance is the one to measure; all are one line.
    auto piuLarga = [&](const QFont &f) {
        const QFontMetricsF fm(f);
        QString larga;
        qreal massimo = -1;
        for (const QString &e : etichette) {
            if (const qreal w = fm.horizontalAdvance(e); w > massimo) {
                massimo = w;
                larga = e;
            }
        }
        return scatola(f, larga);
    };
    std::vector<QFont> candidati{Carattere(false, 7.5)};
    for (int px = kPixelEtichettaMassimo; px >= kPixelEtichettaMinimo; --px) {
        QFont f = Carattere(false, 7.5);
        f.setPixelSize(px);
        candidati.push_back(f);
    }
    for (const QFont &f : candidati) {
        const QSizeF s = piuLarga(f);
        if (s.width() <= colonna && s.height() <= quota) {
            asse.setTruncateLabels(true);
            asse.setLabelsFont(f);
            return;
        }
    }
    const qreal cima = sopra + margini.top()
                       + (m_chart->title().isEmpty() ? 0 : scatola(m_chart->titleFont(), m_chart->title()).height() + 1);
    const qreal asseSotto = scatola(asseValori.labelsFont(), QStringLiteral("0")).height() + kSpazioEtichetta
                            + scatola(asseValori.titleFont(), asseValori.titleText()).height() + 2 * kSpazioTitolo;
    const qreal barra = (std::floor(fondo) - cima - asseSotto) / std::max(barre, 1);
    asse.setTruncateLabels(false);
    for (const QFont &f : candidati) {
        const QSizeF s = piuLarga(f);
        if (s.width() <= colonna && s.height() <= barra) {
            asse.setLabelsFont(f);
            return;
        }
    }
    asse.setLabelsFont(candidati.back());
}

// The chart cuts a label that finds no room to "...": the labels' text is
// made smaller until every one reads whole (or the smallest size is reached).
// Each size costs a layout: the bar labels come with a size already found
// to fit, so for them this only checks the one layout the chart makes
// anyway, and the value axis keeps its figures whole by its number of steps.
void frmStatistiche::adattaEtichette()
{
    const QList<QAbstractAxis *> assi = m_chart->axes(Qt::Horizontal | Qt::Vertical);
    // The chart says itself, once laid out, whether it cut any label.
    auto troncate = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (m_chart->layout())
            m_chart->layout()->activate();
        return std::any_of(assi.begin(), assi.end(), [](const QAbstractAxis *a) { return a->labelsTruncated(); });
    };
    if (!troncate())
        return;
    int px = kPixelEtichettaMassimo;
    for (const QAbstractAxis *a : assi)
        if (!qobject_cast<const QValueAxis *>(a) && a->labelsFont().pixelSize() > 0)
            px = std::min(px, a->labelsFont().pixelSize() - 1);
    for (; px >= kPixelEtichettaMinimo; --px) {
        QFont f = Carattere(false, 8);
        f.setPixelSize(px);
        for (QAbstractAxis *a : assi)
            if (!qobject_cast<QValueAxis *>(a))
                a->setLabelsFont(f);
        if (px > kPixelEtichettaMinimo && !troncate())
            break;
    }
}

void frmStatistiche::cmdStampa_Click()
{
    Riporta(u"cmdStampa_Click", kFinestra, [&] {
        if (iGridData->RowCount() == 0)
            return;
        frmPrintIGrid::ShowPrint(m_ctx, *iGridData, QStringLiteral("Stampa risultati statistica"), false, this);
    });
}

void frmStatistiche::cmdEsporta_Click()
{
    Riporta(u"cmdEsporta_Click", kFinestra, [&] {
        if (iGridData->RowCount() == 0)
            return;
        const QString titolo = tr_("ESPORTADATI");
        QString percorso;
        if (sceltaFile()) {
            percorso = sceltaFile()(this, titolo, QStringLiteral("export.xls"));
        } else {
            QFileDialog dlg(this, titolo, QDir(m_ctx.PercorsoDati).filePath(QStringLiteral("export.xls")),
                            QStringLiteral("Excel (*.xls)"));
            dlg.setAcceptMode(QFileDialog::AcceptSave);
            dlg.setDefaultSuffix(QStringLiteral("xls"));
            dlg.selectFile(QStringLiteral("export.xls"));
            // The program asks before replacing a file itself.
            dlg.setOption(QFileDialog::DontConfirmOverwrite);
            if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
                percorso = dlg.selectedFiles().constFirst();
        }
        if (percorso.isEmpty())
            return;
        EsportaExcel(m_ctx, *iGridData, percorso);
    });
}

void frmStatistiche::cmdStampaGrafico_Click()
{
    RiportaIn(QStringLiteral(" in Quindaro.frmStatistiche.cmdStampaGrafico_Click"), [&] {
        if (iGridData->RowCount() == 0)
            return;
        // Straight to the system's printer, as the chart is drawn on screen,
        // scaled to the page keeping its proportions.
        if (QPrinterInfo::defaultPrinter().isNull() && QPrinterInfo::availablePrinters().isEmpty()) {
            MsgBoxW(QStringLiteral("Nessuna stampante installata: il grafico non può essere stampato."),
                    MsgBoxStyle::kExclamation, QString(), QString(), this);
            return;
        }
        QPrinter printer(QPrinter::HighResolution);
        StampaGrafico(printer);
    });
}

void frmStatistiche::StampaGrafico(QPrinter &printer)
{
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(QStringLiteral("Grafico statistica"));
    QPainter p;
    if (!p.begin(&printer))
        throw AppError(Errori::kErroreStampante, QStringLiteral("la stampante non è disponibile"));
    // At the page's top left, as large as the page allows, in proportion.
    const QRectF pagina = printer.pageRect(QPrinter::DevicePixel);
    const QSizeF origine = MSChart->size();
    const double scala = std::min(pagina.width() / origine.width(), pagina.height() / origine.height());
    MSChart->render(&p, QRectF(0, 0, origine.width() * scala, origine.height() * scala));
    p.end();
}

void frmStatistiche::cmdBrowseCli_Click()
{
    Riporta(u"cmdBrowseCli_Click", kFinestra, [&] {
        frmCercaClienti cerca(m_ctx, this);
        cerca.exec();
        if (cerca.tag().isEmpty())
            return;
        cbCliente->setEditText(cerca.CellaCorrente(QStringLiteral("CLI_RAGSOC")).trimmed());
    });
}

void frmStatistiche::cmdBrowseArt_Click()
{
    Riporta(u"cmdBrowseArt_Click", kFinestra, [&] {
        frmCercaArticoli &cerca = frmCercaArticoli::Caricata(m_cercaArticoli, m_ctx, this);
        cerca.exec();
        if (cerca.tag().isEmpty())
            return;
        txCodice->setText(cerca.CellaCorrente(QStringLiteral("RD_CODART")));
        txDescrizione->setText(cerca.CellaCorrente(QStringLiteral("RD_DESART")));
    });
}

void frmStatistiche::cbCliente_Change()
{
    if (m_completando)
        return;
    m_completando = true;
    Riporta(u"cbCliente_Change", kFinestra, [&] { AutoCompleteClienti(m_ctx, cbCliente, false); });
    m_completando = false;
}
