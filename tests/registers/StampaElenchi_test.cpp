// The customer list and the price list printed through the shipped templates
// on a small shop: what reaches the preview's pages, row by row and on every
// page, the logo box, an empty register and the customer window's button.
#include "registers/StampaElenchi.h"

#include "ClientiFixture.h"
#include "controls/button/vkMultiButton.h"
#include "platform/Clock.h"
#include "platform/UserSettings.h"
#include "registers/frmArticoli.h"
#include "registers/frmClienti.h"
#include "reports/InstallaTemplate.h"
#include "reports/frmReport.h"
#include "support/AnteprimaReport.h"
#include "support/Controlli.h"
#include "support/ErroreDi.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>

namespace {

using PageEngine::Item;

class StampaElenchiTest : public ClientiTest
{
protected:
    void SetUp() override
    {
        ClientiTest::SetUp();
        const auto esito = Quindaro::InstallaTemplate(TestEnv::builtProgramFolder(), TestEnv::dataFolder());
        ASSERT_TRUE(esito.copiati.contains(QStringLiteral("listaclienti.vkr")));
        ASSERT_TRUE(esito.copiati.contains(QStringLiteral("listino.vkr")));
        setAppClock(&orologio);
        logo(QDir(TestEnv::dataFolder()).filePath(QStringLiteral("nessun-logo.jpg")));

        ctx.Azienda.Nome = QStringLiteral("Ferramenta Rossi S.r.l.");
        ctx.Azienda.Attivita = QStringLiteral("Utensileria e casalinghi");
        ctx.Azienda.Indirizzo = QStringLiteral("Via Garibaldi 12");
        ctx.Azienda.Cap = QStringLiteral("20900");
        ctx.Azienda.Citta = QStringLiteral("Monza");
        ctx.Azienda.Tel = QStringLiteral("039 111222");
        ctx.Azienda.Fax = QStringLiteral("039 111223");
        ctx.Azienda.MailSito = QStringLiteral("info@rossi.it");
        ctx.Azienda.CodFiscale = QString();
        ctx.Azienda.PartitaIva = QStringLiteral("04587120963");
    }
    void TearDown() override
    {
        setAppClock(nullptr);
        ClientiTest::TearDown();
    }

    static void logo(const QString &percorso)
    {
        SaveSetting(QStringLiteral("QUINDARO"), QStringLiteral("DEFAULT"), QStringLiteral("LOGOPATH"), percorso);
    }
    static QString immagine(const char *nome, QSize dimensioni)
    {
        const QString percorso = QDir(TestEnv::dataFolder()).filePath(QLatin1String(nome));
        QImage img(dimensioni, QImage::Format_RGB32);
        img.fill(Qt::red);
        EXPECT_TRUE(img.save(percorso));
        return percorso;
    }
    void clienti(int quanti)
    {
        for (int i = 1; i <= quanti; ++i)
            cliente(QStringLiteral("CLI_RAGSOC, CLI_CITTA"),
                    {QStringLiteral("Cliente %1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Lecco")});
    }
    Anteprima elencoClienti()
    {
        StampaElenchi s(ctx);
        return CatturaAnteprima([&] { s.StampaClienti(); });
    }

    ManualClock orologio{QDateTime(QDate(2026, 3, 5), QTime(9, 30))};
};

TEST_F(StampaElenchiTest, TheCustomerButtonPreviewsEveryCustomerInNameOrder)
{
    // Inserted out of order; two share a name and are ordered by the second name.
    cliente(QStringLiteral("CLI_RAGSOC, CLI_RAGSOC2, CLI_CODFIS, CLI_PARTIVA, CLI_INDIRIZZO, CLI_CAP, CLI_CITTA, "
                           "CLI_NAZIONE, CLI_TEL, CLI_CELL, CLI_MAIL, CLI_SITO, CLI_NOTE"),
            {QStringLiteral("Verdi Luca"), QStringLiteral("Impianti"), QStringLiteral("VRDLCU70A01F205X"),
             QStringLiteral("01234567890"), QStringLiteral("Via Manzoni 3"), QStringLiteral("20121"),
             QStringLiteral("Milano"), QStringLiteral("IT"), QStringLiteral("02 555"), QStringLiteral("333 1"),
             QStringLiteral("luca@verdi.it"), QStringLiteral("www.verdi.it"), QStringLiteral("Solo mattino")});
    // An empty second name and fiscal code, a Null VAT number and a Null city.
    cliente(QStringLiteral("CLI_RAGSOC, CLI_RAGSOC2, CLI_CODFIS, CLI_INDIRIZZO"),
            {QStringLiteral("Bianchi Anna"), QString(""), QString(""), QStringLiteral("Piazza Duomo 1")});
    // Only a name: every other column Null.
    cliente(QStringLiteral("CLI_RAGSOC, CLI_PARTIVA"), {QStringLiteral("Bianchi Anna"), QStringLiteral("09876543210")});
    cliente(QStringLiteral("CLI_RAGSOC, CLI_RAGSOC2"), {QStringLiteral("Bianchi Anna"), QStringLiteral("Bar Sport")});

    frmClienti w(ctx);
    w.show();
    auto *pulsante = Controllo<vkMultiButton>(w, "cmdStampa");
    ASSERT_TRUE(pulsante->isEnabled());
    Anteprima a = CatturaAnteprima([&] {
        QTest::mouseClick(pulsante, Qt::LeftButton);
        QTest::qWait(50);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.aperture == 1; }, 3000));
    ASSERT_EQ(a.pagine.size(), 1u);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join(u'|').toStdString();

    // Each customer's lines: the first line (name, address, fiscal code,
    // phone, mail), the second (second name, postcode, city, nation, VAT
    // number, mobile), the third (full name, note, both codes, site).
    const std::vector<QString> righe = a.righe(0);
    auto conta = [&](const QString &riga) { return std::count(righe.begin(), righe.end(), riga); };
    EXPECT_EQ(conta(QStringLiteral("Verdi Luca|Via Manzoni 3|VRDLCU70A01F205X|02 555|luca@verdi.it")), 1);
    EXPECT_EQ(conta(QStringLiteral("Impianti|20121|Milano|IT|01234567890|333 1")), 1);
    EXPECT_EQ(conta(QStringLiteral("Verdi Luca Impianti|Solo mattino|VRDLCU70A01F205X 01234567890|www.verdi.it")), 1);
    // No blank left at either end of the joined fields, Null columns print nothing.
    EXPECT_EQ(conta(QStringLiteral("Bianchi Anna|Piazza Duomo 1")), 1);
    EXPECT_EQ(conta(QStringLiteral("Bianchi Anna|09876543210")), 1);
    EXPECT_EQ(conta(QStringLiteral("09876543210")), 1);
    // The full name of the customer without second name or codes, and the
    // first line of the two without an address.
    EXPECT_EQ(conta(QStringLiteral("Bianchi Anna")), 3);
    EXPECT_EQ(conta(QStringLiteral("Bianchi Anna Bar Sport")), 1);
    EXPECT_EQ(conta(QStringLiteral("Bar Sport")), 1);

    // Name, then second name: the empty and Null second names come before "Bar Sport".
    EXPECT_LT(a.riga(0, QStringLiteral("09876543210")), a.riga(0, QStringLiteral("Piazza Duomo 1")));
    EXPECT_LT(a.riga(0, QStringLiteral("Piazza Duomo 1")), a.riga(0, QStringLiteral("Bar Sport")));
    EXPECT_LT(a.riga(0, QStringLiteral("Bianchi Anna Bar Sport")), a.riga(0, QStringLiteral("Verdi Luca")));

    // The page fields.
    EXPECT_TRUE(a.haTesto(0, QStringLiteral("STAMPA LISTA CLIENTI")));
    EXPECT_TRUE(a.haTesto(0, QStringLiteral("05/03/2026")));
    EXPECT_TRUE(a.haTesto(0, QStringLiteral("1")));
    EXPECT_TRUE(a.haTesto(0, QStringLiteral("Ferramenta Rossi S.r.l.")));
    EXPECT_TRUE(a.haTesto(0, QStringLiteral("Utensileria e casalinghi")));
    EXPECT_TRUE(a.haTesto(0, QStringLiteral("Via Garibaldi 12")));
    EXPECT_TRUE(a.haTesto(0, QStringLiteral("info@rossi.it")));
    // Without a fiscal code the joined codes are the VAT number alone.
    EXPECT_GE(std::count_if(a.pagine[0].items.begin(), a.pagine[0].items.end(),
                            [](const Item &it) { return it.text == QStringLiteral("04587120963"); }),
              2);
    // No logo file: no picture, the rest of the header printed.
    EXPECT_TRUE(a.immagini(0).empty());

    // A second print makes a new report and prints the same again.
    Anteprima b = CatturaAnteprima([&] {
        QTest::mouseClick(pulsante, Qt::LeftButton);
        QTest::qWait(50);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.aperture == 1; }, 3000));
    EXPECT_EQ(b.righe(0), righe);
}

TEST_F(StampaElenchiTest, AnEmptyRegisterPrintsNothingAndSaysNothing)
{
    StampaElenchi s(ctx);
    EXPECT_EQ(CatturaAnteprima([&] { s.StampaClienti(); }).aperture, 0);
    EXPECT_EQ(CatturaAnteprima([&] { s.StampaListino(1); }).aperture, 0);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
    // A list number outside 1 to 9 is refused before anything is read.
    EXPECT_EQ(errorOf([&] { s.StampaListino(0); }), Errori::kValoreNonValido);
    EXPECT_EQ(errorOf([&] { s.StampaListino(10); }), Errori::kValoreNonValido);
}

TEST_F(StampaElenchiTest, ThePriceListShowsTheChosenListAndTheCategories)
{
    db.exec(QStringLiteral("INSERT INTO CATMER1 (CM1_ID, CM1_DESCRIZIONE) VALUES (4, 'Utensili')"));
    db.exec(QStringLiteral("INSERT INTO CATMER2 (CM2_ID, CM2_DESCRIZIONE) VALUES (7, 'Martelli')"));
    const QString colonne = QStringLiteral("AR_CODICE, AR_DESCRIZIONE, AR_CAT1, AR_CAT2, AR_UDM, AR_IVA, AR_FORNITORE, "
                                           "AR_BARCODE, AR_CODARTFOR, AR_P1, AR_P3");
    auto articolo = [&](const QVariantList &v) {
        db.exec(QStringLiteral("INSERT INTO ARTICOLI (%1) VALUES (?,?,?,?,?,?,?,?,?,?,?)").arg(colonne), v);
    };
    articolo({QStringLiteral("M500"), QStringLiteral("Martello 500 g"), QStringLiteral("4"), QStringLiteral("7"),
              QStringLiteral("PZ"), QStringLiteral("22"), 118, QStringLiteral("8001234567890"),
              QStringLiteral("FRN-9"), 9.9, 1234.5});
    // An empty first category and a second one that was deleted.
    articolo({QStringLiteral("C10"), QStringLiteral("Cacciavite"), QString(""), QStringLiteral("99"),
              QStringLiteral("PZ"), QStringLiteral("22"), QVariant(), QVariant(), QVariant(), 1.0, 1234567.891});
    // No categories and no price on list 3.
    articolo({QStringLiteral("Z1"), QStringLiteral("Zappa"), QVariant(), QVariant(), QStringLiteral("PZ"),
              QStringLiteral("10"), QVariant(), QVariant(), QVariant(), 5.0, QVariant()});

    StampaElenchi s(ctx);
    const Anteprima a = CatturaAnteprima([&] { s.StampaListino(3); });
    ASSERT_EQ(a.aperture, 1);
    ASSERT_EQ(a.pagine.size(), 1u);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join(u'|').toStdString();

    EXPECT_TRUE(a.haTesto(0, QStringLiteral("LISTINO PREZZI N. 3")));
    EXPECT_TRUE(a.haTesto(0, QStringLiteral("05/03/2026")));
    EXPECT_TRUE(a.haTesto(0, QStringLiteral("Ferramenta Rossi S.r.l.")));
    // List 3's price with two decimals and thousands separators; list 1 is not shown.
    EXPECT_TRUE(a.haTesto(0, QStringLiteral("1.234,50")));
    EXPECT_TRUE(a.haTesto(0, QStringLiteral("1.234.567,89")));
    EXPECT_FALSE(a.haTesto(0, QStringLiteral("9,90")));
    EXPECT_TRUE(a.haTesto(0, QStringLiteral("Utensili")));
    EXPECT_TRUE(a.haTesto(0, QStringLiteral("Martelli")));
    EXPECT_TRUE(a.haTesto(0, QStringLiteral("118")));
    EXPECT_TRUE(a.haTesto(0, QStringLiteral("8001234567890")));
    EXPECT_TRUE(a.haTesto(0, QStringLiteral("FRN-9")));
    EXPECT_FALSE(a.haTesto(0, QStringLiteral("0")));

    // By description; the articles without categories are listed all the same.
    const int cacciavite = a.riga(0, QStringLiteral("Cacciavite"));
    const int martello = a.riga(0, QStringLiteral("Martello 500 g"));
    const int zappa = a.riga(0, QStringLiteral("Zappa"));
    ASSERT_GE(cacciavite, 0);
    EXPECT_LT(cacciavite, martello);
    EXPECT_LT(martello, zappa);
    // Category names only on the martello's line: nothing stands for the
    // missing ones on the others.
    EXPECT_TRUE(a.righe(0)[size_t(martello)].contains(QStringLiteral("Utensili")));
    EXPECT_FALSE(a.righe(0)[size_t(cacciavite)].contains(QStringLiteral("Martelli")));

    // The article window's button prints the list chosen beside it.
    frmArticoli w(ctx);
    w.show();
    auto *listino = Controllo<QComboBox>(w, "cbListino");
    listino->setFocus();
    QTest::keyClick(listino, Qt::Key_Down);
    QTest::keyClick(listino, Qt::Key_Down);
    ASSERT_EQ(listino->currentText(), QStringLiteral("3"));
    auto *pulsante = Controllo<vkMultiButton>(w, "cmdStampa");
    ASSERT_TRUE(pulsante->isEnabled());
    const Anteprima b = CatturaAnteprima([&] {
        QTest::mouseClick(pulsante, Qt::LeftButton);
        QTest::qWait(50);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.aperture == 1; }, 3000));
    EXPECT_EQ(b.righe(0), a.righe(0));
}

TEST_F(StampaElenchiTest, TheLogoBoxTakesThePictureProportionsOnEveryPage)
{
    clienti(30);   // more than one page
    // The template's box is 1900 x 1200 twips at 567, 510.
    struct Caso
    {
        const char *file;
        QSize picture;
        qint32 w, h;
    };
    const Caso casi[] = {
        {"largo.png", {400, 100}, 1900, 475},   // wider than the box: lower box
        {"alto.png", {100, 400}, 300, 1200},    // taller: narrower box
        {"uguale.png", {190, 120}, 1900, 1200},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.file);
        logo(immagine(c.file, c.picture));
        const Anteprima a = elencoClienti();
        ASSERT_EQ(a.aperture, 1);
        ASSERT_GE(a.pagine.size(), 2u);
        for (size_t p = 0; p < a.pagine.size(); ++p) {
            SCOPED_TRACE(p);
            const auto img = a.immagini(p);
            ASSERT_EQ(img.size(), 1u);
            EXPECT_EQ(img[0]->x, 567);
            EXPECT_EQ(img[0]->y, 510);
            EXPECT_EQ(img[0]->w, c.w);
            EXPECT_EQ(img[0]->h, c.h);
            EXPECT_TRUE(a.haTesto(p, QString::number(p + 1)));
            EXPECT_TRUE(a.haTesto(p, QStringLiteral("Ferramenta Rossi S.r.l.")));
        }
    }
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
}

TEST_F(StampaElenchiTest, ALogoThatIsNoPictureStopsThePrintWithItsError)
{
    clienti(3);
    const QString finto = QDir(TestEnv::dataFolder()).filePath(QStringLiteral("logo.jpg"));
    QFile f(finto);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("non sono un'immagine");
    f.close();
    logo(finto);

    EXPECT_EQ(elencoClienti().aperture, 0);
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_TRUE(MsgBoxRecorder::instance().last().text.contains(QStringLiteral("481")));
    EXPECT_TRUE(MsgBoxRecorder::instance().last().text.contains(
        QStringLiteral("Procedura PrintReport di Modulo di classe Page")));

    // A folder of the logo's name is no logo: the list prints without it.
    MsgBoxRecorder::instance().clear();
    logo(TestEnv::dataFolder());
    const Anteprima a = elencoClienti();
    ASSERT_EQ(a.aperture, 1);
    EXPECT_TRUE(a.immagini(0).empty());
    EXPECT_TRUE(a.haTesto(0, QStringLiteral("Cliente 001")));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
}

} // namespace
