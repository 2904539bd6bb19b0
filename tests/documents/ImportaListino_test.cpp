// The document window's import of a supplier's list: the button opens the
// import window, which is driven with keys; after a completed run the
// preview rows join the document (cost as price, cost times quantity as
// total) and the totals follow; a cancel brings nothing.
#include "documents/ImportaListino.h"
#include "FatturazioneFixture.h"
#include "controls/button/vkMultiButton.h"
#include "lists/OrigineDiProva.h"
#include "lists/frmImportaLista.h"
#include "platform/Ansi.h"
#include "support/TestEnv.h"

#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

class ImportaListinoTest : public FatturazioneTest
{
protected:
    void SetUp() override
    {
        FatturazioneTest::SetUp();
        QFile ini(QDir(TestEnv::dataFolder()).filePath(QStringLiteral("importer.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(ToAnsi(QStringLiteral(
            "[PRESET]\r\nPRESET1=Listino grossista\r\nNAME1=GROSS\r\n[GROSS]\r\nFILETYPE=TXT\r\nFILEHASHEADING=1\r\n"
            "FIELD1=V,AR_CODICE,0\r\nFIELD2=V,AR_DESCRIZIONE,1\r\nFIELD3=V,AR_BARCODE,2\r\nFIELD4=V,AR_IVA,3\r\n"
            "FIELD5=V,AR_CAT1,4\r\nFIELD6=X,AR_CAT2,\r\nFIELD7=V,AR_COSTO,5\r\nFIELD8=V,AR_P1,6\r\n"
            "FIELD9=V,QUANTITA,7\r\nIVA_1=22,22\r\nIVA_2=10,10\r\n")));
        ini.close();
        RegistraOriginiDiProva();
        const QString file = OrigineDiProva(
            QDir(TestEnv::dataFolder()).filePath(QStringLiteral("grossista.txt")),
            {{QStringLiteral("grossista.txt"),
              {{"Codice", "Descrizione", "EAN", "IVA", "Reparto", "Costo", "Prezzo", "Pezzi"},
               {"VT10", "Viti 10 mm", "8001", "22", "Ferramenta", "2,5", "4", "12"},
               {"CL3", "Colla rapida", "", "IVA10", "", "3,3333", "", ""},
               {"ZZ9", "Senza aliquota", "", "IVA99", "", "1", "", "1"}}}});
        frmImportaLista::SetScegliFile([file](QWidget *, const QString &, const QString &, const QString &) { return file; });
    }
    void TearDown() override
    {
        frmImportaLista::SetScegliFile(nullptr);
        frmImportaLista::SetScegliCodiceIva(nullptr);
        RitiraOriginiDiProva();
        FatturazioneTest::TearDown();
    }

    // Runs `azione` on the import window once it is shown modally.
    void nellaFinestra(std::function<void(QWidget &)> azione)
    {
        auto *t = new QTimer(w.get());
        QObject::connect(t, &QTimer::timeout, [t, azione] {
            QWidget *d = QApplication::activeModalWidget();
            if (!d || !d->isVisible() || d->objectName() != QLatin1String("frmImportaLista"))
                return;
            t->stop();
            t->deleteLater();
            azione(*d);
        });
        t->start(20);
    }
    static void tasto(QWidget &d, const char *nome, Qt::Key k)
    {
        QWidget *c = Controllo<QWidget>(d, nome);
        c->setFocus();
        QTest::keyClick(c, k);
    }
    std::vector<RigaDocumento> conCodice()
    {
        std::vector<RigaDocumento> v;
        for (const RigaDocumento &r : w->Righe().Righe())
            if (r.Visibile && !r.Codice.isEmpty())
                v.push_back(r);
        return v;
    }
};

// The supplier's VAT values become the program's codes on the rows: through
// the preset, through the code the user chose in the run, or (no choice) the
// article's own; the document's empty typing row is not left before them.
TEST_F(ImportaListinoTest, ACompletedRunBringsThePreviewRowsIntoTheDocument)
{
    QStringList domande;
    frmImportaLista::SetScegliCodiceIva([&](QWidget *, const QString &, const QString &valore) {
        domande << valore;
        return valore == QLatin1String("IVA10") ? QStringLiteral("10") : QString();
    });
    db.exec(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE, AR_DESCRIZIONE, AR_IVA) VALUES ('ZZ9', 'Vecchio', '04')"));
    apriNuovo();
    ASSERT_EQ(w->Righe().Righe().size(), 1u) << "a new document has its typing row";
    auto *bottone = c<vkMultiButton>("cmdImportaXls");
    ASSERT_TRUE(bottone->isEnabled());
    nellaFinestra([](QWidget &d) {
        tasto(d, "cbPreset", Qt::Key_Down);
        tasto(d, "cmdSeleziona", Qt::Key_Space);
        tasto(d, "cmdAvvia", Qt::Key_Space);
    });
    QTest::mouseClick(bottone, Qt::LeftButton);
    QTest::qWait(300);

    EXPECT_EQ(domande, (QStringList{"IVA10", "IVA99"}));
    const std::vector<RigaDocumento> righe = conCodice();
    ASSERT_EQ(righe.size(), 3u);
    EXPECT_EQ(w->Righe().Righe().size(), 3u) << "no empty row stays before the imported ones";
    EXPECT_EQ(w->Righe().Righe().front().Codice, QStringLiteral("VT10"));
    EXPECT_EQ(righe[0].Codice, QStringLiteral("VT10"));
    EXPECT_EQ(righe[0].Descrizione, QStringLiteral("Viti 10 mm"));
    EXPECT_EQ(righe[0].CodIva, QStringLiteral("22"));
    EXPECT_DOUBLE_EQ(righe[0].Quantita, 12.0);
    EXPECT_EQ(righe[0].Prezzo, Currency::fromDouble(2.5)) << "the cost, not the list price";
    EXPECT_EQ(righe[0].Sconto, 0.0);
    EXPECT_EQ(righe[0].Totale, Currency::fromDouble(30.0));
    EXPECT_EQ(righe[1].Codice, QStringLiteral("CL3"));
    EXPECT_EQ(righe[1].CodIva, QStringLiteral("10")) << "the code chosen in the run, not the supplier's value";
    EXPECT_EQ(righe[2].CodIva, QStringLiteral("04")) << "no code chosen: the article's own";
    EXPECT_DOUBLE_EQ(righe[1].Quantita, 0.0) << "an empty quantity reads as 0";
    EXPECT_EQ(righe[1].Prezzo, Currency::fromDouble(3.3333));
    EXPECT_EQ(righe[1].Totale, Currency());
    // 30 at 22 %, VAT-inclusive prices or not, shows in the document's total.
    EXPECT_FALSE(box("txTOTALE")->text().isEmpty());
    EXPECT_NE(box("txTOTALE")->text(), QStringLiteral("0,00"));
    EXPECT_TRUE(w->Modificato());
    EXPECT_EQ(db.count(QStringLiteral("ARTICOLI"), QStringLiteral("AR_CODICE IN ('VT10','CL3','ZZ9')")), 3)
        << "the run stored the articles";
    EXPECT_EQ(db.count(QStringLiteral("RIGDOC")), 0) << "the document itself is stored only when issued";
}

TEST_F(ImportaListinoTest, CancellingTheWindowBringsNothing)
{
    apriNuovo();
    const size_t prima = w->Righe().Righe().size();
    nellaFinestra([](QWidget &d) {
        tasto(d, "cbPreset", Qt::Key_Down);
        tasto(d, "cmdSeleziona", Qt::Key_Space);
        tasto(d, "cmdAnnulla", Qt::Key_Space);
    });
    QTest::mouseClick(c<vkMultiButton>("cmdImportaXls"), Qt::LeftButton);
    QTest::qWait(300);
    EXPECT_EQ(w->Righe().Righe().size(), prima);
    EXPECT_EQ(db.count(QStringLiteral("ARTICOLI"), QStringLiteral("AR_CODICE='VT10'")), 0);
}

} // namespace
