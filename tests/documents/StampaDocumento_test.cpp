// The printed document on the shipped templates: what reaches the PDF of a
// reprint straight to the printer (rows, hidden rows, totals, VAT summary,
// the shop's header), the pages of a long document in the preview, and the
// types that print nothing.
#include "documents/StampaDocumento.h"

#include "FatturazioneFixture.h"
#include "data/AppContext.h"
#include "platform/UserSettings.h"
#include "platform/iGrid.h"
#include "reports/InstallaTemplate.h"
#include "reports/frmReport.h"
#include "shell/PDFModule.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using PageEngine::Item;

// Serves both as an entry of the fake printer list and as the selected printer, so the two cannot
// drift apart.
const QString kPdf = QLatin1String(kStampantePdf);

// The text pdftotext reads from the file, its pages split on form feeds.
QStringList PaginePdf(const QString &file)
{
    // pdftotext has to be on the PATH of the machine that runs the tests; the "-" sends its text
    // to standard output instead of a file.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    // False both when the program cannot start and when it runs past 30 seconds. The caller then
    // sees zero pages, which fails its check on the page count.
    if (!p.waitForFinished(30000))
        return {};
    QStringList pagine = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    // pdftotext closes each page with a form feed, so one page comes out as "text\f" and splits
    // into the text and an empty string. Without dropping that last piece a one-page invoice would
    // count as two. Empty output, as for a file that does not exist, ends as an empty list the
    // same way.
    if (!pagine.isEmpty() && pagine.last().trimmed().isEmpty())
        pagine.removeLast();
    return pagine;
}

// Prints real documents through the shipped templates. SetUp fixes what would otherwise depend on
// the machine (templates, printers, logo, shop data), fattura() stores a document, pdf() prepares
// the destination of the next job, and PaginePdf() reads back what was written.
class StampaDocumentoTest : public FatturazioneTest
{
protected:
    void SetUp() override
    {
        FatturazioneTest::SetUp();
        const auto esito = Quindaro::InstallaTemplate(TestEnv::builtProgramFolder(), TestEnv::dataFolder());
        // Stops here if the invoice template was not copied, since the tests that call
        // StampaDocumento directly load it through modello().
        ASSERT_TRUE(esito.copiati.contains(QStringLiteral("fattura.vkr")));
        SetPrinterCollectionHandler([] { return QStringList{QStringLiteral("Ufficio Laser"), kPdf}; });
        SetCurrentPrinterName(kPdf);
        // Names a file that the fixture does not create, so a logo path saved earlier on the
        // machine plays no part in the pages.
        SaveSetting(QStringLiteral("QUINDARO"), QStringLiteral("DEFAULT"), QStringLiteral("LOGOPATH"),
                    QDir(TestEnv::dataFolder()).filePath(QStringLiteral("nessun-logo.jpg")));
        ctx.Azienda.Nome = QStringLiteral("Ferramenta Rossi S.r.l.");
        ctx.Azienda.Attivita = QStringLiteral("Utensileria e casalinghi");
        ctx.Azienda.Indirizzo = QStringLiteral("Via Garibaldi 12");
        ctx.Azienda.Citta = QStringLiteral("Monza");
        ctx.Azienda.CodFiscale = QString();
        ctx.Azienda.PartitaIva = QStringLiteral("04587120963");
        // Only A1 is stored as an article; B1 and C1 exist just as row codes. The price 12.2 is
        // the row's net 10 plus 22 % VAT, and the first test looks for it as 12,20.
        db.exec(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE, AR_DESCRIZIONE, AR_IVA, AR_UDM, AR_P1) "
                               "VALUES ('A1', 'Martello', '22', 'KG', 12.2)"));
    }
    void TearDown() override
    {
        // A direct print leaves the report window alive though hidden, so it is deleted here to
        // keep it out of the next test. Deleting a null pointer does nothing, which covers tests
        // that never created it.
        delete Quindaro::Reports().Finestra.data();
        SetPrinterCollectionHandler({});
        // The handler set by the reopening test holds a reference to a counter local to its loop,
        // gone by now, so it must not stay installed.
        SetPdfSaveAsHandler({});
        FatturazioneTest::TearDown();
    }

    // An invoice of three rows at two rates: a hammer at 22 %, a screwdriver
    // at 22 %, grass seed at 4 % (no article of that code).
    qint64 fattura(const char *tipo = "F")
    {
        const qint64 id = testata(QStringLiteral("TD_TIPO, TD_NUMERO, TD_LETT, TD_DATDOC, TD_CAUSALE, TD_CLI_ID, "
                                                 "TD_INDIRIZZO, TD_CITTA, TD_NOTE, TD_DESTINAZIONE"),
                                  {QLatin1String(tipo), 57, QStringLiteral("B"), QStringLiteral("2026-03-02 00:00:00"),
                                   QStringLiteral("vendita"), bianchi(),
                                   QStringLiteral("Via Lecco 45"), QStringLiteral("Vimercate"),
                                   QStringLiteral("Consegna al mattino"),
                                   QStringLiteral("Cantiere di Via Po 3\n10100 Torino")});
        // After the row number, code, description and VAT code come quantity, unit price and row
        // total: 2 x 10 = 20. With all three rows the taxable amounts are 20 + 7 = 27 at 22 % and
        // 15 at 4 %.
        riga(id, 1, QStringLiteral("A1"), QStringLiteral("Martello"), QStringLiteral("22"), 2, 10, 20);
        riga(id, 2, QStringLiteral("B1"), QStringLiteral("Cacciavite"), QStringLiteral("22"), 1, 7, 7);
        riga(id, 3, QStringLiteral("C1"), QStringLiteral("Sementi prato"), QStringLiteral("04"), 3, 5, 15);
        return id;
    }
    qint64 bianchi()
    {
        return cliente(QStringLiteral("CLI_RAGSOC, CLI_ISCLI"), {QStringLiteral("Bianchi Costruzioni"), 1});
    }
    // The next job on the PDF printer goes to `file`, without questions.
    QString pdf(const char *nome)
    {
        const QString file = QDir(TestEnv::dataFolder()).filePath(QLatin1String(nome));
        // The reopening test uses one name for three cases; a file left by the previous case would
        // make the receipt look printed.
        QFile::remove(file);
        StartPDFPrint(file, false, false, false);
        return file;
    }
    QString modello(const char *nome) const { return ctx.PercorsoDati + QLatin1String(nome); }
};

TEST_F(StampaDocumentoTest, AnInvoiceReachesThePdfWithItsRowsTotalsVatAndShopButNotItsDeletedRow)
{
    apriMemorizzato(fattura());
    // The screwdriver is deleted: it stays in the grid, hidden.
    Controllo<iGrid>(*w, "iGridFat")->SetCurRow(2);
    // The answer to the delete confirmation must be queued before the click that asks for it.
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kYes);
    w->cmdEliminaRiga_Click();
    const Documento d = w->Valori();
    // The deleted row still reaches the print among the values, marked not visible, so leaving it
    // out is up to the printing code.
    ASSERT_EQ(d.Righe.size(), 3u);
    ASSERT_FALSE(d.Righe[1].Visibile);
    // Drops the delete confirmation, so the count checked after the print covers the print alone.
    MsgBoxRecorder::instance().clear();

    const QString file = pdf("fattura.pdf");
    StampaDocumento(ctx, w->Valori(), modello("fattura.vkr"), false);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join(u'|').toStdString();
    const QStringList pagine = PaginePdf(file);
    ASSERT_EQ(pagine.size(), 1);
    const QString &t = pagine[0];
    // Without the screwdriver the taxable total is 20 + 15 = 35,00, the VAT 4,40 + 0,60 = 5,00 and
    // the document total 40,00.
    for (const char *atteso : {// rows: code, description, unit, quantity, price, total, VAT code, public price
                               "A1", "Martello", "KG", "10,0000", "20,0000", "12,20", "C1", "Sementi prato", "PZ",
                               "5,0000", "15,0000",
                               // head and customer
                               "57/B", "02/03/2026", "Bianchi Costruzioni", "Via Lecco 45", "Vimercate",
                               "Consegna al mattino", "Cantiere di Via Po 3", "10100 Torino",
                               // totals of the two rows left and their VAT summary
                               "35,00", "5,00", "40,00", "Aliquota ordinaria 22%", "4,40", "Aliquota minima 4%",
                               "0,60",
                               // the shop; without a fiscal code the label stands before the VAT number
                               "Ferramenta Rossi S.r.l.", "Utensileria e casalinghi", "Via Garibaldi 12", "Monza",
                               "C.F./P.IVA 04587120963"})
        EXPECT_TRUE(t.contains(QLatin1String(atteso))) << atteso << "\n" << t.toStdString();
    // 7,0000 is the price of the deleted row, and CONTINUA belongs to the carry-over note, which a
    // single page must not have.
    for (const char *assente : {"Cacciavite", "B1", "7,0000", "CONTINUA"})
        EXPECT_FALSE(t.contains(QLatin1String(assente))) << assente;
    // Fails also when the window is null: a direct print is expected to create the report window
    // and keep it hidden.
    EXPECT_FALSE(Quindaro::Reports().Finestra.isNull() || Quindaro::Reports().Finestra->isVisible())
        << "a direct print shows no preview";
}

TEST_F(StampaDocumentoTest, PricesTypedWithVatPrintNetOfIt)
{
    ctx.Azienda.PrezziIvati = true;
    const qint64 id = testata(QStringLiteral("TD_TIPO, TD_NUMERO, TD_DATDOC, TD_CAUSALE, TD_CLI_ID"),
                              {QStringLiteral("F"), 9, QStringLiteral("2026-03-02 00:00:00"), QStringLiteral("vendita"),
                               bianchi()});
    riga(id, 1, QStringLiteral("A1"), QStringLiteral("Martello"), QStringLiteral("22"), 2, 100, 200);
    apriMemorizzato(id);
    ASSERT_TRUE(visibile("cbListino"));
    // The row is stored at 100 net and the window turns it into 100 x 1.22 = 122. This proves that
    // the values handed to the print hold the price with VAT, so the 100,0000 found in the PDF has
    // to be worked out again on the way.
    ASSERT_EQ(w->Valori().Righe.at(0).Prezzo, Currency::fromUnits(122)) << "the window shows the price with VAT";

    const QString file = pdf("ivata.pdf");
    StampaDocumento(ctx, w->Valori(), modello("fattura.vkr"), false);
    const QStringList pagine = PaginePdf(file);
    ASSERT_EQ(pagine.size(), 1);
    EXPECT_TRUE(pagine[0].contains(QStringLiteral("100,0000"))) << pagine[0].toStdString();
    EXPECT_TRUE(pagine[0].contains(QStringLiteral("200,0000")));
    EXPECT_FALSE(pagine[0].contains(QStringLiteral("122,0000")));
}

TEST_F(StampaDocumentoTest, ReopeningForPrintGoesStraightToThePrinterExceptForAReceipt)
{
    struct Caso
    {
        const char *tipo;
        bool stampa;
    };
    for (const Caso &c : {Caso{"F", true}, Caso{"D", true}, Caso{"S", false}}) {
        SCOPED_TRACE(c.tipo);
        const qint64 id = fattura(c.tipo);
        const QString file = pdf("ristampa.pdf");
        int chieste = 0;
        // The job already has its file, so being asked for a name counts as a failure; the empty
        // answer supplies no path.
        SetPdfSaveAsHandler([&](const QString &, QWidget *) {
            ++chieste;
            return QString();
        });
        // The window is built by hand because the test needs the second argument of ApriDocumento,
        // which asks for the print.
        w = std::make_unique<frmFatturazione>(ctx);
        w->resize(1000, 700);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        w->LoadingData = true;
        w->ApriDocumento(id, true);
        EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join(u'|').toStdString();
        EXPECT_EQ(chieste, 0);
        // For the receipt there is no file to read; the list comes back empty and is not looked
        // at.
        const QStringList pagine = PaginePdf(file);
        EXPECT_EQ(QFileInfo::exists(file), c.stampa);
        if (c.stampa) {
            ASSERT_EQ(pagine.size(), 1);
            EXPECT_TRUE(pagine[0].contains(QStringLiteral("Cacciavite")));
            // The total of all three rows: 27 + 5,94 of VAT, plus 15 + 0,60, makes 48,54.
            EXPECT_TRUE(pagine[0].contains(QStringLiteral("48,54"))) << "27 at 22 % and 15 at 4 %";
        }
        // Destroys this window before the next case builds its own; plain assignment would
        // construct the new one while the old still existed.
        w.reset();
        // A receipt leaves the job's settings unused: the next case sets its own.
        StartPDFPrint(QString(), false, false, false);
    }
}

TEST_F(StampaDocumentoTest, ALongDocumentRunsOverPagesInThePreviewWithTheTotalsOnTheLastOnly)
{
    const qint64 id = testata(QStringLiteral("TD_TIPO, TD_NUMERO, TD_DATDOC, TD_CAUSALE, TD_CLI_ID"),
                              {QStringLiteral("F"), 8, QStringLiteral("2026-03-02 00:00:00"), QStringLiteral("vendita"),
                               bianchi()});
    constexpr int kRighe = 60;
    // Odd rows go at 22 % and even rows at 4 %, one unit at 1 each, so the taxable total is 60,00
    // and both rates appear in the summary.
    for (int i = 1; i <= kRighe; ++i)
        riga(id, i, QStringLiteral("A1"), QStringLiteral("Voce%1").arg(i), i % 2 ? QStringLiteral("22") : QStringLiteral("04"),
             1, 1, 1);
    apriMemorizzato(id);

    // The preview as the user sees it: its pages kept, then closed.
    int aperture = 0;
    std::vector<PageEngine::DisplayPage> pagine;
    QTimer timer;
    timer.setInterval(10);
    // Runs from the event loop while the preview is open, so the timer has to start before
    // StampaDocumento is called. The visibility test skips a report window that exists but is
    // hidden.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        for (QWidget *f : QApplication::topLevelWidgets())
            if (auto *r = qobject_cast<Quindaro::frmReport *>(f); r && r->isVisible()) {
                ++aperture;
                // The pages are copied before closing, since the window may not be usable
                // afterwards; the return then leaves the loop without touching it again.
                pagine = r->VP().Pagine();
                r->close();
                return;
            }
    });
    timer.start();
    StampaDocumento(ctx, w->Valori(), modello("fattura.vkr"), true);
    timer.stop();
    ASSERT_EQ(aperture, 1);
    ASSERT_GE(pagine.size(), 2u);

    // Every row once, in order, across the pages; the carry-over note on
    // every page but the last, the totals and the page count on the last.
    QStringList voci;
    for (size_t p = 0; p < pagine.size(); ++p) {
        QStringList testi;
        // Items are compared as whole strings here, unlike the substring search in the PDF text,
        // so "60,00" does not match inside a longer figure.
        for (const Item &it : pagine[p].items)
            if (it.kind == Item::Text && !it.text.isEmpty())
                testi << it.text;
        for (const QString &s : testi)
            if (s.startsWith(QLatin1String("Voce")))
                voci << s;
        const bool ultima = p + 1 == pagine.size();
        SCOPED_TRACE(p);
        // Comparing with the page's position checks both sides at once: the note must be on the
        // earlier pages and must be missing from the last.
        EXPECT_EQ(testi.contains(QStringLiteral("CONTINUA ---->")), !ultima);
        EXPECT_EQ(testi.contains(QStringLiteral("60,00")), ultima) << "the taxable total";
        EXPECT_EQ(testi.contains(QStringLiteral("Aliquota minima 4%")), ultima);
        EXPECT_TRUE(testi.contains(QStringLiteral("Ferramenta Rossi S.r.l.")));
        EXPECT_TRUE(testi.contains(QStringLiteral("Bianchi Costruzioni")));
    }
    QStringList attese;
    for (int i = 1; i <= kRighe; ++i)
        attese << QStringLiteral("Voce%1").arg(i);
    EXPECT_EQ(voci, attese);
}

} // namespace
