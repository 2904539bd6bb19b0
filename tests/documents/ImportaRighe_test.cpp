// The row imports of the document window: open delivery notes into a
// deferred invoice and on to the issue, the rows of a stored document, the
// receipts dialog, and the rule by which imported prices include VAT.
#include "documents/ImportaRighe.h"
#include "documents/frmAddScontrini.h"
#include "documents/frmCercaDocumenti.h"
#include "FatturazioneFixture.h"
#include "controls/button/vkMultiButton.h"
#include "platform/iGrid.h"
#include "shell/ModIni.h"
#include "support/TestEnv.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

class ImportaRigheTest : public FatturazioneTest
{
protected:
    // Presses a button as the user does; its click follows on a timer.
    void premi(QWidget *b)
    {
        QTest::mouseClick(b, Qt::LeftButton);
        QTest::qWait(300);
    }
    // Answers the next modal window with `azione` once it is shown.
    void rispondi(std::function<void(QWidget &)> azione)
    {
        auto *t = new QTimer(w.get());
        QObject::connect(t, &QTimer::timeout, [t, azione] {
            QWidget *d = QApplication::activeModalWidget();
            if (!d || !d->isVisible())
                return;
            t->stop();
            t->deleteLater();
            azione(*d);
        });
        t->start(20);
    }
    // In the search window: ticks the documents of `spunte`, puts the cursor
    // on the row of `corrente` and presses select.
    void scegliInRicerca(QWidget &d, const std::vector<qint64> &spunte, qint64 corrente)
    {
        iGrid *g = Controllo<iGrid>(d, "iGridCerca");
        for (int r = 1; r <= g->RowCount(); ++r) {
            const qint64 id = g->CellValue(r, "TD_ID").toLongLong();
            if (std::find(spunte.begin(), spunte.end(), id) != spunte.end())
                g->SetCellValue(r, "SEL", 1);
            if (id == corrente)
                g->SetCurRow(r);
        }
        QTest::mouseClick(Controllo<vkMultiButton>(d, "cmdSeleziona"), Qt::LeftButton);
    }
    std::vector<RigaDocumento> visibili()
    {
        std::vector<RigaDocumento> v;
        for (const RigaDocumento &r : w->Righe().Righe())
            if (r.Visibile)
                v.push_back(r);
        return v;
    }
    qint64 clienteRossi()
    {
        return cliente(QStringLiteral("CLI_RAGSOC, CLI_INDIRIZZO, CLI_CITTA, CLI_PARTIVA, CLI_ISCLI, CLI_NAZIONE"),
                       {QStringLiteral("Rossi Anna"), QStringLiteral("Via Po 1"), QStringLiteral("Torino"),
                        QStringLiteral("01234567890"), 1, QStringLiteral("IT")});
    }
    qint64 ddt(qint64 cli, QVariant numero, const QString &data)
    {
        return testata(QStringLiteral("TD_TIPO, TD_NUMERO, TD_DATDOC, TD_CLI_ID, TD_RAGSOC, TD_DDTVENDITA, TD_DDTFATTURATO"),
                       {QStringLiteral("D"), numero, data, cli, QStringLiteral("Rossi Anna"), -1, 0});
    }
};

TEST_F(ImportaRigheTest, TwoOpenDeliveryNotesGoIntoADeferredInvoiceAndIssuingItMarksThemInvoiced)
{
    const qint64 cli = clienteRossi();
    const qint64 a = ddt(cli, 5, QStringLiteral("2026-12-01 00:00:00"));
    riga(a, 1, QStringLiteral("V1"), QStringLiteral("Viti"), QStringLiteral("22"), 2, 10, 20);
    riga(a, 2, QStringLiteral("D1"), QStringLiteral("Dadi"), QStringLiteral("22"), 1, 5, 5);
    const qint64 b = ddt(cli, 6, QStringLiteral("2026-12-03 00:00:00"));
    riga(b, 1, QStringLiteral("B1"), QStringLiteral("Bulloni"), QStringLiteral("22"), 3, 2, 6);

    apriNuovo();
    scegliTipo(QStringLiteral("FATTURA DIFFERITA"));
    QComboBox *nome = lista("cbRagSoc");
    nome->setCurrentIndex(nome->findData(qint32(cli)));
    c<QCheckBox>("ckFatEle")->setChecked(false);
    auto *bottone = c<vkMultiButton>("cmdImportaDDT");
    ASSERT_TRUE(visibile("cmdImportaDDT"));
    ASSERT_TRUE(bottone->isEnabled());

    // Both ticked, the cursor on the second: ticks win, in the list's order.
    rispondi([&](QWidget &d) { scegliInRicerca(d, {a, b}, b); });
    premi(bottone);
    const std::vector<RigaDocumento> righe = visibili();
    ASSERT_EQ(righe.size(), 5u) << "the empty row the document started with is replaced";
    EXPECT_EQ(righe[0].Descrizione, QStringLiteral("segue DDT n. 5 del 01/12/2026"));
    EXPECT_EQ(righe[0].CodIva, QStringLiteral("22"));
    EXPECT_TRUE(righe[0].SenzaPrezzo);
    EXPECT_EQ(righe[1].Descrizione, QStringLiteral("Viti"));
    EXPECT_EQ(righe[1].Prezzo, Currency::fromDouble(10));
    EXPECT_EQ(righe[1].Totale, Currency::fromDouble(20));
    EXPECT_EQ(righe[2].Descrizione, QStringLiteral("Dadi"));
    EXPECT_EQ(righe[3].Descrizione, QStringLiteral("segue DDT n. 6 del 03/12/2026"));
    EXPECT_EQ(righe[4].Codice, QStringLiteral("B1"));
    for (size_t i = 0; i < righe.size(); ++i)
        EXPECT_EQ(righe[i].NumDdt, i < 3 ? a : b) << i;
    EXPECT_EQ(box("txTOTALE")->text(), QStringLiteral("37,82"));
    EXPECT_EQ(db.count(QStringLiteral("RIGDOC")), 3) << "an import stores nothing";

    // The same note again: told with its number, nothing added.
    rispondi([&](QWidget &d) { scegliInRicerca(d, {}, a); });
    premi(bottone);
    EXPECT_EQ(MsgBoxRecorder::instance().last().text,
              QStringLiteral("Documento di trasporto già presente nel documento (5)"));
    EXPECT_EQ(visibili().size(), 5u);

    // Cancelled: nothing changes, whatever was ticked.
    rispondi([&](QWidget &d) {
        Controllo<iGrid>(d, "iGridCerca")->SetCellValue(1, "SEL", 1);
        QTest::mouseClick(Controllo<vkMultiButton>(d, "cmdAnnulla"), Qt::LeftButton);
    });
    premi(bottone);
    EXPECT_EQ(visibili().size(), 5u);

    MsgBoxRecorder::instance().clear();
    w->cmdEmetti_Click();
    QTest::qWait(20);
    EXPECT_EQ(MsgBoxRecorder::instance().texts().join(QLatin1Char('|')), QString());
    const qint64 fattura = db.scalar(QStringLiteral("SELECT TD_ID FROM TESDOC WHERE TD_TIPO='V'")).toLongLong();
    ASSERT_GT(fattura, 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM TESDOC WHERE TD_TIPO='D' AND TD_DDTFATTURATO<>0")).toInt(), 2);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM RIGDOC WHERE RD_TD_ID=? AND RD_NUMDDT=?"), {fattura, a}).toInt(), 3);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM RIGDOC WHERE RD_TD_ID=? AND RD_NUMDDT=?"), {fattura, b}).toInt(), 2);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT TD_TOTALE FROM TESDOC WHERE TD_ID=?"), {fattura}).toDouble(), 37.82);
}

TEST_F(ImportaRigheTest, TheRowsOfAStoredDocumentAreCopiedWithItsCustomerAndNoLink)
{
    const qint64 cli = clienteRossi();
    const QString oggi = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
    const qint64 doc = testata(QStringLiteral("TD_TIPO, TD_NUMERO, TD_DATDOC, TD_CLI_ID, TD_RAGSOC"),
                               {QStringLiteral("F"), 9, oggi, cli, QStringLiteral("Rossi Anna")});
    riga(doc, 2, QStringLiteral("B"), QStringLiteral("Seconda"), QStringLiteral("22"), 1, 4, 4);
    riga(doc, 1, QStringLiteral("A"), QStringLiteral("Prima"), QStringLiteral("22"), 2, 3, 6);
    db.exec(QStringLiteral("UPDATE RIGDOC SET RD_PREZZO=NULL WHERE RD_CODART='B'"));

    apriNuovo();
    scegliTipo(QStringLiteral("FATTURA IMMEDIATA"));
    ASSERT_EQ(w->Valori().Testata.IdCliente, 0);
    auto *bottone = c<vkMultiButton>("cmdImportaRighe");
    ASSERT_TRUE(bottone->isEnabled());
    for (int volta = 1; volta <= 2; ++volta) {
        rispondi([&](QWidget &d) { scegliInRicerca(d, {}, doc); });
        premi(bottone);
    }
    const std::vector<RigaDocumento> righe = visibili();
    ASSERT_EQ(righe.size(), 4u) << "chosen twice, copied twice";
    EXPECT_EQ(righe[0].Descrizione, QStringLiteral("Prima"));
    EXPECT_EQ(righe[1].Descrizione, QStringLiteral("Seconda"));
    EXPECT_TRUE(righe[1].SenzaPrezzo) << "a Null price stays empty";
    EXPECT_EQ(righe[1].Totale, Currency::fromDouble(4));
    EXPECT_EQ(righe[2].Descrizione, QStringLiteral("Prima"));
    for (const RigaDocumento &r : righe)
        EXPECT_EQ(r.NumDdt, 0);
    EXPECT_EQ(w->Valori().Testata.IdCliente, cli) << "the document's customer is adopted";
    EXPECT_EQ(box("txIndirizzo")->text(), QStringLiteral("Via Po 1"));
    EXPECT_EQ(box("txTOTALE")->text(), QStringLiteral("24,40"));
    auto *ricerca = w->findChild<frmCercaDocumenti *>();
    ASSERT_NE(ricerca, nullptr) << "the search window stays loaded";
    EXPECT_FALSE(ricerca->isVisible());

    // A document gone meanwhile: told, the search window unloaded.
    rispondi([&](QWidget &d) {
        db.exec(QStringLiteral("DELETE FROM TESDOC WHERE TD_ID=?"), {doc});
        scegliInRicerca(d, {}, doc);
    });
    premi(bottone);
    EXPECT_EQ(MsgBoxRecorder::instance().last().text, QStringLiteral("Documento non trovato"));
    EXPECT_EQ(visibili().size(), 4u);
    QTest::qWait(10);
    EXPECT_EQ(w->findChild<frmCercaDocumenti *>(), nullptr);
}

TEST_F(ImportaRigheTest, ReceiptsTypedInTheDialogBecomeRowsOfTheDeferredInvoice)
{
    {
        QFile ini(QDir(TestEnv::dataFolder()).filePath(QStringLiteral("Quindaro.ini")));
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write("[CONFIG]\r\nDIFFERITASCONTRINI=1\r\n");
    }
    apriNuovo();
    scegliTipo(QStringLiteral("FATTURA DIFFERITA"));
    ASSERT_TRUE(visibile("cmdImportaScontrini"));
    ASSERT_FALSE(visibile("cmdImportaDDT"));
    QString titolo;
    rispondi([&](QWidget &d) {
        titolo = d.windowTitle();
        Controllo<QDateEdit>(d, "dpDataScontrino")->setDate(QDate(2026, 12, 4));
        auto scontrino = [&](const QString &numero, const QString &importo) {
            QTest::keyClicks(Controllo<QLineEdit>(d, "txNumSco"), numero);
            QTest::keyClicks(Controllo<QLineEdit>(d, "txImporto"), importo);
            QTest::mouseClick(Controllo<vkMultiButton>(d, "cmdAggiungi"), Qt::LeftButton);
            QTest::qWait(300);
        };
        scontrino(QStringLiteral("12"), QStringLiteral("12,5"));
        EXPECT_EQ(Controllo<QLineEdit>(d, "txNumSco")->text(), QString());
        scontrino(QStringLiteral("7/A"), QStringLiteral("1.234"));
        QTest::mouseClick(Controllo<vkMultiButton>(d, "cmdAnnulla"), Qt::LeftButton);
    });
    premi(c<vkMultiButton>("cmdImportaScontrini"));
    EXPECT_EQ(titolo, QStringLiteral("aggiungi scontrini"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The row command reuses an empty last row: the second receipt takes the
    // empty row the first one left, and one empty row ends the grid.
    const std::vector<RigaDocumento> righe = visibili();
    ASSERT_EQ(righe.size(), 3u);
    EXPECT_EQ(righe[0].Descrizione, QStringLiteral("scontrino n. 12 del 04/12/2026"));
    EXPECT_EQ(righe[0].Quantita, 1);
    EXPECT_EQ(righe[0].Prezzo, Currency::fromDouble(12.5));
    EXPECT_EQ(righe[0].Totale, Currency::fromDouble(12.5));
    EXPECT_EQ(righe[0].CodIva, QStringLiteral("22"));
    EXPECT_EQ(righe[1].Descrizione, QStringLiteral("scontrino n. 7/A del 04/12/2026"));
    EXPECT_EQ(righe[1].Totale, Currency::fromDouble(1.23));
    EXPECT_TRUE(righe[2].Descrizione.isEmpty());
    EXPECT_EQ(box("txTOTALE")->text(), QStringLiteral("16,75")) << "12,50 and 1,23 with VAT at 22%";

    struct Caso { const char *digitato, *importo; };
    const Caso casi[] = {{"12,5", "12,50"}, {"12.5", "12,50"}, {"1.234", "1,23"}, {"1234,5", "1.234,50"},
                         {"", "0,00"}, {"abc", "0,00"}};
    for (const Caso &k : casi) {
        SCOPED_TRACE(k.digitato);
        EXPECT_EQ(frmAddScontrini::ImportoScontrino(QLatin1String(k.digitato), ctx.Formati.FormatoValuta),
                  QLatin1String(k.importo));
    }
    EXPECT_EQ(frmAddScontrini::DescrizioneScontrino(QString(), QDate(2026, 1, 2)),
              QStringLiteral("scontrino n.  del 02/01/2026"));
}

TEST_F(ImportaRigheTest, ImportedNetPricesIncludeVatOnlyWhenTheCompanyPricesDoAndThePriceListIsShown)
{
    struct Caso { bool azienda, listino, ivati; };
    const Caso casi[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (const Caso &k : casi) {
        SCOPED_TRACE(testing::Message() << k.azienda << k.listino);
        EXPECT_EQ(PrezziRigheIvati(k.azienda, k.listino), k.ivati);
    }

    const qint64 doc = ddt(0, QVariant(), QStringLiteral("2026-12-01 00:00:00"));
    riga(doc, 1, QStringLiteral("A"), QStringLiteral("Ordinaria"), QStringLiteral("22"), 3, 10, 30);
    riga(doc, 2, QStringLiteral("B"), QStringLiteral("Codice ignoto"), QStringLiteral("ZZ"), 3, 10, 30);
    for (bool ivati : {true, false}) {
        SCOPED_TRACE(ivati);
        std::vector<RigaDocumento> righe;
        ASSERT_TRUE(LeggiRigheImportate(ctx, doc, ivati, doc, righe));
        ASSERT_EQ(righe.size(), 2u);
        EXPECT_EQ(righe[0].Prezzo, Currency::fromDouble(ivati ? 12.2 : 10));
        EXPECT_EQ(righe[0].Totale, Currency::fromDouble(ivati ? 36.6 : 30));
        EXPECT_EQ(righe[1].Prezzo, Currency::fromDouble(10)) << "a code missing from the table: unchanged";
        EXPECT_EQ(righe[1].NumDdt, doc);
    }
    TestataImportata t;
    ASSERT_TRUE(LeggiTestataImportata(ctx, doc, t));
    EXPECT_EQ(TestoSegueDdt(t.Numero, t.Data), QStringLiteral("segue DDT n. 0 del 01/12/2026"));

    // Through the window: an invoice whose price list is shown grosses up.
    ctx.Azienda.PrezziIvati = true;
    apriNuovo();
    scegliTipo(QStringLiteral("FATTURA DIFFERITA"));
    ASSERT_TRUE(w->ListinoMostrato());
    rispondi([&](QWidget &d) { scegliInRicerca(d, {}, doc); });
    premi(c<vkMultiButton>("cmdImportaDDT"));
    const std::vector<RigaDocumento> righe = visibili();
    ASSERT_EQ(righe.size(), 3u);
    EXPECT_EQ(righe[1].Prezzo, Currency::fromDouble(12.2));
}

TEST_F(ImportaRigheTest, PricesTypedWithVatComeBackAsTypedFromTheNetStored)
{
    // The net the issue stores of a gross: divided by the factor in single
    // precision, to four decimals.
    auto netto = [](Currency lordo, float aliquota) {
        return Currency::fromDouble(lordo.toDouble() / double(1.0f + aliquota / 100.0f));
    };
    for (float aliquota : {22.0f, 10.0f, 5.0f, 4.0f, 0.0f}) {
        SCOPED_TRACE(aliquota);
        // Every amount typed in cents, credit notes' too, shows as typed.
        for (qint64 centesimi = -20000; centesimi <= 20000; ++centesimi) {
            const Currency lordo = Currency::fromRaw(centesimi * 100);
            ASSERT_EQ(ImportoRiga(netto(lordo, aliquota), true, aliquota), lordo) << lordo.format(4, false).toStdString();
        }
        // One typed to four decimals may come back rounder, never with
        // another net: issuing it again stores what was stored.
        for (qint64 decimillesimi : {1LL, 7LL, 123457LL, 590001LL, 999999LL, -45678LL}) {
            const Currency n = netto(Currency::fromRaw(decimillesimi), aliquota);
            ASSERT_EQ(netto(ImportoRiga(n, true, aliquota), aliquota), n) << decimillesimi;
        }
    }
    EXPECT_EQ(ImportoRiga(Currency::fromRaw(483607), false, 22), Currency::fromRaw(483607)) << "without VAT: unchanged";

    // Through the window: a delivery note's cement typed at 59,00 with VAT.
    ctx.Azienda.PrezziIvati = true;
    const Currency cemento = netto(Currency::fromUnits(59), 22);
    ASSERT_EQ(cemento, Currency::fromRaw(483607));
    const qint64 doc = ddt(0, 3, QStringLiteral("2026-12-01 00:00:00"));
    riga(doc, 1, QStringLiteral("CEM"), QStringLiteral("Cemento"), QStringLiteral("22"), 2, cemento.toDouble(),
         netto(Currency::fromUnits(118), 22).toDouble());
    apriNuovo();
    scegliTipo(QStringLiteral("FATTURA DIFFERITA"));
    rispondi([&](QWidget &d) { scegliInRicerca(d, {}, doc); });
    premi(c<vkMultiButton>("cmdImportaDDT"));
    iGrid *g = c<iGrid>("iGridFat");
    int r = 1;
    while (r <= g->RowCount() && g->CellValue(r, "CODICE").toString() != QLatin1String("CEM"))
        ++r;
    ASSERT_LE(r, g->RowCount());
    EXPECT_EQ(g->CellText(r, "PREZZO"), QStringLiteral("59,0000"));
    EXPECT_EQ(g->CellText(r, "TOTALE"), QStringLiteral("118,0000"));
    EXPECT_EQ(box("txTOTALE")->text(), QStringLiteral("118,00"));

    // The note itself opens showing what was typed.
    w.reset();
    apriMemorizzato(doc);
    ASSERT_TRUE(w->ListinoMostrato());
    EXPECT_EQ(c<iGrid>("iGridFat")->CellText(1, "PREZZO"), QStringLiteral("59,0000"));
}

} // namespace
