// The report window driven as the user drives it (paging, zoom typed with
// real keys, the printer list, printing, saving and mailing a PDF) and the
// public report run that shows or prints through it, with the PDF files it
// writes read back by independent readers.
#include "reports/Page.h"
#include "reports/VistaPagina.h"
#include "reports/frmReport.h"

#include "controls/button/vkMultiButton.h"
#include "platform/Clock.h"
#include "shell/PDFModule.h"
#include "support/Controlli.h"
#include "support/ErroreDi.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>

using namespace Quindaro;

namespace {

const QString kPdf = QLatin1String(kStampantePdf);
const QStringList kStampanti = {QStringLiteral("Ufficio Laser"), QStringLiteral("Cassa-2"), kPdf};

// Twips of the fixture template: rows 250 apart from 2800 in a band of
// 1000, so three to a page; eight rows make three pages.
constexpr qint32 kX = 1440, kYTitolo = 1134, kYRighe = 2800, kPassoRiga = 250, kYPagina = 15000;
constexpr int kRighe = 8;

void SalvaModello(const QString &nome)
{
    Page p;
    p.setRowsTop(kYRighe);
    p.setRowsHeight(1000);
    p.setRowHeight(kPassoRiga);
    p.setRowSpace(200);
    p.FixedObjects()->Add(QStringLiteral("TITOLO"), QString(), 1, QStringLiteral("RIEPILOGO"), kX, kYTitolo, 300,
                          6000, QString(), QStringLiteral("Arial"), 14, true);
    p.RowObjects()->Add(QStringLiteral("DESCRIZIONE"), QString(), 1, QString(), kX, kYRighe, 240, 6000);
    p.VariableObjects()->Add(QStringLiteral("PAGINA"), QString(), 1, QString(), kX, kYPagina, 240, 3000);
    p.SaveTo(nome);
}

// A caller in the shape of the register windows: one row per article, the
// page number at the foot of every page.
struct Chiamante
{
    int riga = 0;
    void collega(Page &p)
    {
        p.BeforePrintLine = [this](RowObjects &R, qint32, bool &RowsEnded) {
            Page::SetField(QStringLiteral("DESCRIZIONE"), QStringLiteral("Articolo%1").arg(++riga), R);
            RowsEnded = riga >= kRighe;
        };
        p.BeforePrintPage = [](VariableObjects &V, qint32 page, bool) {
            Page::SetField(QStringLiteral("PAGINA"), QStringLiteral("Pag%1").arg(page), V);
        };
    }
};

int PaginePdf(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    if (!p.waitForFinished(30000))
        return -1;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

struct Parola
{
    int pagina;
    double xMin, yMin;
    QString testo;
};

// Every word of the PDF with its page (from 1) and its box's top left corner
// in points, as pdftotext reads it.
std::vector<Parola> ParolePdf(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    std::vector<Parola> out;
    if (!p.waitForFinished(30000))
        return out;
    const QString xml = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpression re(
        QStringLiteral("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"[\\d.]+\">([^<]*)</word>"));
    int pagina = 0;
    for (auto it = re.globalMatch(xml); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page")))
            ++pagina;
        else
            out.push_back({pagina, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3)});
    }
    return out;
}

QStringList Testi(const std::vector<Parola> &parole)
{
    QStringList l;
    for (const Parola &p : parole)
        l << p.testo;
    return l;
}

class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

class ReportWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetPrinterCollectionHandler([this] { return m_stampanti; });
        SetCurrentPrinterName(QStringLiteral("Cassa-2"));
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_catcher, "open");
        SalvaModello(QStringLiteral("prova.vkr"));
    }
    void TearDown() override
    {
        delete Reports().Finestra.data();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        SetPrinterCollectionHandler({});
        SetPdfSaveAsHandler({});
    }

    QString inProgramma(const QString &nome) const { return QDir(TestEnv::programFolder()).filePath(nome); }

    // The report window loaded with the three-page fixture report, shown
    // and active as a preview finds it.
    frmReport &finestraConRapporto()
    {
        frmReport &w = FinestraReport();
        Page p;
        Chiamante c;
        c.collega(p);
        EXPECT_TRUE(p.PrintReport(w.VP(), QStringLiteral("prova.vkr")));
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        return w;
    }

    // The next job on the PDF printer goes to `file`, without questions.
    static void PdfSu(const QString &file) { StartPDFPrint(file, false, false, false); }

    QStringList m_stampanti = kStampanti;
    UrlCatcher m_catcher;
};

void Premi(frmReport &w, const char *nome)
{
    emit Controllo<vkMultiButton>(w, nome)->Click();
}

QString Testo(frmReport &w, const char *nome) { return Controllo<QLabel>(w, nome)->text(); }

// Runs `azione` on the top-level window named `nome` as soon as it shows,
// then stops looking.
template <class T> class AllApertura : public QObject
{
public:
    AllApertura(const char *nome, std::function<void(T &)> azione) : m_azione(std::move(azione))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this, nome] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *t = qobject_cast<T *>(w);
                if (t && t->isVisible() && t->objectName() == QLatin1String(nome)) {
                    m_timer.stop();
                    ++volte;
                    m_azione(*t);
                    return;
                }
            }
        });
        m_timer.start();
    }
    int volte = 0;

private:
    QTimer m_timer;
    std::function<void(T &)> m_azione;
};

} // namespace

TEST_F(ReportWindow, PagingStopsAtBothEnds)
{
    frmReport &w = finestraConRapporto();
    EXPECT_EQ(Testo(w, "lbPag"), QStringLiteral("1"));
    EXPECT_EQ(Testo(w, "lbPagNum"), QStringLiteral("3"));
    EXPECT_EQ(Controllo<QComboBox>(w, "cbZoom")->count(), 13);
    EXPECT_EQ(w.VP().ZoomPercent(), 80);

    struct Passo
    {
        const char *pulsante;
        int pagina;
    };
    const Passo passi[] = {{"cmdBack", 1}, {"cmdFwd", 2}, {"cmdFwd", 3}, {"cmdFwd", 3},
                           {"cmdBack", 2}, {"cmdFirst", 1}, {"cmdLast", 3}};
    for (const Passo &p : passi) {
        SCOPED_TRACE(p.pulsante);
        Premi(w, p.pulsante);
        EXPECT_EQ(Testo(w, "lbPag"), QString::number(p.pagina));
        EXPECT_EQ(w.VP().ShownPage(), p.pagina);
    }
}

TEST_F(ReportWindow, ZoomTypedOrChosen)
{
    frmReport &w = finestraConRapporto();
    auto *cbZoom = Controllo<QComboBox>(w, "cbZoom");
    auto *vista = Controllo<VistaPagina>(w, "VP");
    auto *altrove = Controllo<QComboBox>(w, "cbPrinters");
    constexpr double kTwipsPerPixel = 15, kLarghezzaA4 = 11906;

    struct Caso
    {
        const char *testo;
        double zoom, vista;
    };
    // Val reads the number the text begins with; the page is drawn at no
    // less than the viewer's minimum.
    const Caso casi[] = {
        {"12,5", 12, 12}, {"", 0, ViewPro::kZoomMinimo}, {"150", 150, 150}, {" 7.5%", 7.5, ViewPro::kZoomMinimo},
        {"abc", 0, ViewPro::kZoomMinimo}, {"-40", -40, ViewPro::kZoomMinimo}, {"99999", 99999, ViewPro::kZoomMassimo},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.testo);
        cbZoom->setFocus();
        cbZoom->lineEdit()->selectAll();
        QTest::keyClick(cbZoom, Qt::Key_Backspace);
        QTest::keyClicks(cbZoom, QString::fromLatin1(c.testo));
        altrove->setFocus();
        EXPECT_EQ(w.VP().ZoomPercent(), c.zoom);
        EXPECT_EQ(vista->DimensioneFoglio().width(), qRound(kLarghezzaA4 * c.vista / 100 / kTwipsPerPixel));
    }

    // Chosen from the list, the entry applies at once.
    cbZoom->setFocus();
    cbZoom->lineEdit()->selectAll();
    QTest::keyClicks(cbZoom, QStringLiteral("100"));
    QTest::keyClick(cbZoom, Qt::Key_Return);
    EXPECT_EQ(w.VP().ZoomPercent(), 100);
    QTest::keyClick(cbZoom, Qt::Key_Down);
    EXPECT_EQ(cbZoom->currentText(), QStringLiteral("110"));
    EXPECT_EQ(w.VP().ZoomPercent(), 110);
}

TEST_F(ReportWindow, PrinterListAndButtons)
{
    struct Caso
    {
        const char *nome;
        QStringList stampanti;
        QString corrente;
        int scelta;            // entry chosen at load, -1 none
        bool stampa, pdf;      // print enabled; PDF and mail shown
    };
    const Caso casi[] = {
        {"current listed", kStampanti, QStringLiteral("Cassa-2"), 1, true, true},
        {"current not listed", kStampanti, QStringLiteral("Altrove"), -1, true, true},
        {"no PDF printer", {QStringLiteral("Ufficio Laser")}, QStringLiteral("Ufficio Laser"), 0, true, false},
        {"no printer at all", {}, QString(), -1, false, false},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        m_stampanti = c.stampanti;
        SetCurrentPrinterName(c.corrente);
        frmReport &w = finestraConRapporto();
        auto *cbPrinters = Controllo<QComboBox>(w, "cbPrinters");
        EXPECT_EQ(cbPrinters->count(), c.stampanti.size());
        EXPECT_EQ(cbPrinters->currentIndex(), c.scelta);
        EXPECT_EQ(w.VP().SelectedPrinter(), c.scelta < 0 ? QString() : c.stampanti.at(c.scelta));
        EXPECT_EQ(Controllo<QPushButton>(w, "cmdPrint")->isEnabled(), c.stampa);
        EXPECT_EQ(Controllo<QPushButton>(w, "cmdPDF")->isVisible(), c.pdf);
        EXPECT_EQ(Controllo<QPushButton>(w, "cmdMail")->isVisible(), c.pdf);
        delete &w;
    }

    // Choosing in the list chooses on the viewer; SetPrinter picks the last
    // entry that reads PrinterDeviceName exactly.
    m_stampanti = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A")};
    SetCurrentPrinterName(QStringLiteral("B"));
    frmReport &w = finestraConRapporto();
    auto *cbPrinters = Controllo<QComboBox>(w, "cbPrinters");
    w.setPrinterDeviceName(QStringLiteral("a"));
    w.SetPrinter();
    EXPECT_EQ(cbPrinters->currentIndex(), 1);
    w.setPrinterDeviceName(QStringLiteral("A"));
    w.SetPrinter();
    EXPECT_EQ(cbPrinters->currentIndex(), 2);
    cbPrinters->setFocus();
    QTest::keyClick(cbPrinters, Qt::Key_Up);
    EXPECT_EQ(w.VP().SelectedPrinter(), QStringLiteral("B"));
}

TEST_F(ReportWindow, PrintsThisPageOrAllPagesToPdf)
{
    frmReport &w = finestraConRapporto();
    Controllo<QComboBox>(w, "cbPrinters")->setCurrentIndex(2);
    ASSERT_EQ(w.VP().SelectedPrinter(), kPdf);
    Premi(w, "cmdFwd");

    struct Caso
    {
        const char *opzione;
        QStringList parole;
    };
    const Caso casi[] = {
        {"opSta0", {QStringLiteral("RIEPILOGO"), QStringLiteral("Articolo4"), QStringLiteral("Articolo5"),
                    QStringLiteral("Articolo6"), QStringLiteral("Pag2")}},
        {"opSta1", {}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.opzione);
        const QString file = inProgramma(QString::fromLatin1(c.opzione) + QStringLiteral(".pdf"));
        PdfSu(file);
        QTest::mouseClick(Controllo<QRadioButton>(w, c.opzione), Qt::LeftButton);
        Controllo<QPushButton>(w, "cmdPrint")->click();
        EXPECT_EQ(PaginePdf(file), c.parole.isEmpty() ? 3 : 1);
        if (!c.parole.isEmpty()) {
            EXPECT_EQ(Testi(ParolePdf(file)), c.parole);
        }
    }
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join(u'|').toStdString();

    // "salva PDF" writes through the PDF printer wherever the printer list
    // points, and the list's printer is the viewer's again afterwards.
    Controllo<QComboBox>(w, "cbPrinters")->setCurrentIndex(0);
    const QString salvato = inProgramma(QStringLiteral("salvato.pdf"));
    SetPdfSaveAsHandler([&](const QString &, QWidget *) { return salvato; });
    Controllo<QPushButton>(w, "cmdPDF")->click();
    EXPECT_EQ(PaginePdf(salvato), 3);
    EXPECT_EQ(w.VP().SelectedPrinter(), QStringLiteral("Ufficio Laser"));
}

TEST_F(ReportWindow, MailAttachesATemporaryPdfRemovedAfterwards)
{
    TestEnv::writeLanguageFile({{QStringLiteral("INVIOMAIL"), QStringLiteral("Invio mail")}});
    ManualClock clock(QDateTime(QDate(2026, 2, 22), QTime(15, 30, 5)));
    setAppClock(&clock);
    frmReport &w = finestraConRapporto();
    Premi(w, "cmdLast");
    QTest::mouseClick(Controllo<QRadioButton>(w, "opSta0"), Qt::LeftButton);

    QString allegato;
    int pagine = -1;
    QFile::Permissions permessi;
    AllApertura<QDialog> mail("frmMail", [&](QDialog &d) {
        allegato = Controllo<QLineEdit>(d, "txtAttach")->text();
        pagine = PaginePdf(allegato);
        permessi = QFileInfo(QFileInfo(allegato).path()).permissions();
        d.close();
    });
    Controllo<QPushButton>(w, "cmdMail")->click();

    ASSERT_EQ(mail.volte, 1);
    EXPECT_EQ(QFileInfo(allegato).fileName(), QStringLiteral("doc20260222153005.pdf"));
    EXPECT_EQ(pagine, 1);
    // A folder of this user's alone, gone with the file once the mail closed.
    EXPECT_EQ(permessi & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    EXPECT_FALSE(QFileInfo::exists(allegato));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(allegato).path()));
    EXPECT_FALSE(allegato.startsWith(TestEnv::programFolder()));

    // Printing again goes to the printer of the list, not to the PDF printer.
    EXPECT_EQ(w.VP().SelectedPrinter(), QStringLiteral("Cassa-2"));
    EXPECT_EQ(CurrentPrinterName(), QStringLiteral("Cassa-2"));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join(u'|').toStdString();
}

TEST_F(ReportWindow, PrintFailuresAreReported)
{
    frmReport &w = finestraConRapporto();
    // A printer of the list that the system cannot print on: no job, no
    // file quietly written in its place, and the user is told.
    Controllo<QComboBox>(w, "cbPrinters")->setCurrentIndex(0);
    Controllo<QPushButton>(w, "cmdPrint")->click();
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_TRUE(MsgBoxRecorder::instance().last().text.contains(QStringLiteral("Ufficio Laser")));
    EXPECT_TRUE(MsgBoxRecorder::instance().last().text.endsWith(QStringLiteral("Procedura cmdPrint_Click di Form frmReport")));

    ViewPro vp;
    EXPECT_EQ(errorOf([&] { vp.PrintRange(1, 1); }), Errori::kErroreStampante);   // nothing chosen
    EXPECT_EQ(errorOf([&] { vp.SelectPrinter(QStringLiteral("Plotter")); }), Errori::kErroreStampante);
    EXPECT_EQ(errorOf([&] { vp.PrinterName(0); }), Errori::kIndiceFuoriIntervallo);
    EXPECT_EQ(errorOf([&] { vp.PrinterName(4); }), Errori::kIndiceFuoriIntervallo);
    vp.SelectPrinter(QStringLiteral("bullzip pdf printer"));
    EXPECT_EQ(vp.SelectedPrinter(), kPdf);
}

TEST_F(ReportWindow, PublicRunPreviewsOrPrintsDirectly)
{
    // No template: nothing at all, not even the window.
    Page nessuno;
    nessuno.PrintReport(QStringLiteral("manca.vkr"), true, QString());
    EXPECT_TRUE(Reports().Finestra.isNull());
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);

    // Preview: the window shown modally with the pages; closing it ends the
    // run and unloads the window.
    QString pagineMostrate;
    AllApertura<frmReport> chiudi("frmReport", [&](frmReport &w) {
        EXPECT_TRUE(w.isModal());
        pagineMostrate = Testo(w, "lbPagNum");
        w.close();
    });
    Page anteprima;
    Chiamante c1;
    c1.collega(anteprima);
    anteprima.PrintReport(QStringLiteral("prova.vkr"), true, QStringLiteral("Cassa-2"));
    EXPECT_EQ(chiudi.volte, 1);
    EXPECT_EQ(pagineMostrate, QStringLiteral("3"));
    EXPECT_TRUE(Reports().Finestra.isNull());

    // Direct: every page on the printer chosen on the viewer (the current
    // one at load), the window loaded and hidden, kept for the next run.
    SetCurrentPrinterName(kPdf);
    const QString file = inProgramma(QStringLiteral("diretta.pdf"));
    PdfSu(file);
    Page diretta;
    Chiamante c2;
    c2.collega(diretta);
    diretta.PrintReport(QStringLiteral("prova.vkr"), false, QString());
    EXPECT_EQ(PaginePdf(file), 3);
    ASSERT_FALSE(Reports().Finestra.isNull());
    frmReport *caricata = Reports().Finestra;
    EXPECT_FALSE(caricata->isVisible());

    // A direct print that fails is reported with the run's place.
    Controllo<QComboBox>(*caricata, "cbPrinters")->setCurrentIndex(0);
    Page fallita;
    Chiamante c3;
    c3.collega(fallita);
    fallita.PrintReport(QStringLiteral("prova.vkr"), false, QString());
    EXPECT_EQ(Reports().Finestra.data(), caricata);
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_TRUE(MsgBoxRecorder::instance().last().text.endsWith(
        QStringLiteral("Procedura PrintReport di Modulo di classe Page")));
}

TEST_F(ReportWindow, PrintedDocumentHasTheTemplatesGeometry)
{
    SetCurrentPrinterName(kPdf);
    const QString file = inProgramma(QStringLiteral("documento.pdf"));
    PdfSu(file);
    Page p;
    Chiamante c;
    c.collega(p);
    p.PrintReport(QStringLiteral("prova.vkr"), false, QString());
    ASSERT_EQ(PaginePdf(file), 3);

    // Points are twips / 20; a word's box starts at the top of its line.
    constexpr double kTolleranza = 1.5;
    const auto punti = [](qint32 twips) { return twips / 20.0; };
    std::vector<Parola> attese;
    for (int pagina = 1; pagina <= 3; ++pagina) {
        attese.push_back({pagina, punti(kX), punti(kYTitolo), QStringLiteral("RIEPILOGO")});
        for (int r = 0; r < 3 && (pagina - 1) * 3 + r < kRighe; ++r)
            attese.push_back({pagina, punti(kX), punti(kYRighe + r * kPassoRiga),
                              QStringLiteral("Articolo%1").arg((pagina - 1) * 3 + r + 1)});
        attese.push_back({pagina, punti(kX), punti(kYPagina), QStringLiteral("Pag%1").arg(pagina)});
    }
    const std::vector<Parola> lette = ParolePdf(file);
    ASSERT_EQ(Testi(lette), Testi(attese));
    for (size_t i = 0; i < lette.size(); ++i) {
        SCOPED_TRACE(lette[i].testo.toStdString());
        EXPECT_EQ(lette[i].pagina, attese[i].pagina);
        EXPECT_NEAR(lette[i].xMin, attese[i].xMin, kTolleranza);
        EXPECT_NEAR(lette[i].yMin, attese[i].yMin, kTolleranza);
    }

    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {file});
    ASSERT_TRUE(info.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QStringLiteral("(A4)")));
}

#include "frmReport_test.moc"
