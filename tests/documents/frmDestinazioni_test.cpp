// The delivery-address list: which addresses of the customer's documents it
// offers and in what order, and what the document's address becomes after
// a choice, a cancel or a customer without documents.
#include "documents/frmDestinazioni.h"

#include "DocumentiDb.h"
#include "controls/button/vkMultiButton.h"
#include "platform/iGrid.h"
#include "support/Controlli.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

class Destinazioni : public DocumentiDb
{
protected:
    void SetUp() override
    {
        DocumentiDb::SetUp();
        ASSERT_TRUE(QFile::copy(QDir(TestEnv::builtProgramFolder()).filePath(QStringLiteral("ITALIANO.dat")),
                                QDir(TestEnv::programFolder()).filePath(QStringLiteral("language.dat"))));
        for (const QVariant &d : {QVariant(QStringLiteral("Via Roma 1, Milano")), QVariant(QStringLiteral("Corso Italia 5")),
                                  QVariant(QStringLiteral("Via Roma 1, Milano")), QVariant(), QVariant(QStringLiteral(""))})
            documento(kCliente, d);
        documento(kAltroCliente, QStringLiteral("Piazza Duomo"));
    }
    void documento(qint64 cliente, const QVariant &destinazione)
    {
        db.exec(QStringLiteral("INSERT INTO TESDOC (TD_TIPO, TD_NUMERO, TD_CLI_ID, TD_DESTINAZIONE) VALUES ('D', ?, ?, ?)"),
                {++m_numero, cliente, destinazione});
    }
    // The document window's step for the customer; `mentre` acts on the
    // list while it is open (nullptr: the list must not show).
    bool cerca(qint64 cliente, QString &destinazione, const std::function<void(frmDestinazioni &)> &mentre)
    {
        QTimer t;
        t.setSingleShot(true);
        bool mostrata = false;
        QObject::connect(&t, &QTimer::timeout, [&] {
            auto *d = qobject_cast<frmDestinazioni *>(QApplication::activeModalWidget());
            if (!d)
                return;
            mostrata = true;
            if (mentre)
                mentre(*d);
            if (d->isVisible())
                d->done(QDialog::Rejected);
        });
        t.start(0);
        const bool scelta = CercaDestinazione(ctx, cliente, destinazione);
        EXPECT_EQ(mostrata, bool(mentre));
        return scelta;
    }
    static iGrid *griglia(frmDestinazioni &d) { return Controllo<iGrid>(d, "iGrid"); }
    static QRect cella(frmDestinazioni &d, int riga)
    {
        QTableView *v = griglia(d)->view();
        return v->visualRect(v->model()->index(riga - 1, 0));
    }
    static void clicRiga(frmDestinazioni &d, int riga)
    {
        QTest::mouseClick(griglia(d)->view()->viewport(), Qt::LeftButton, {}, cella(d, riga).center());
    }
    static void clic(frmDestinazioni &d, const char *pulsante)
    {
        QTest::mouseClick(Controllo<vkMultiButton>(d, pulsante), Qt::LeftButton);
    }

    static constexpr qint64 kCliente = 7, kAltroCliente = 8;
    int m_numero = 0;
};

} // namespace

TEST_F(Destinazioni, ListsEachAddressOnceInOrderWithItsTexts)
{
    QString dest = QStringLiteral("attuale");
    EXPECT_FALSE(cerca(kCliente, dest, [](frmDestinazioni &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Ricerca destinazioni"));
        EXPECT_EQ(Controllo<vkMultiButton>(d, "cmdConferma")->Caption(), QStringLiteral("Seleziona"));
        EXPECT_EQ(Controllo<vkMultiButton>(d, "cmdAnnulla")->Caption(), QStringLiteral("Annulla"));
        iGrid *g = griglia(d);
        ASSERT_EQ(g->ColCount(), 1);
        EXPECT_EQ(g->ColHeaderText(1), QStringLiteral("Destinazione"));
        // A Null address and an empty one stand apart, first; the other
        // customer's address is not there.
        ASSERT_EQ(g->RowCount(), 4);
        EXPECT_TRUE(g->CellValue(1, 1).isNull());
        EXPECT_EQ(g->CellValue(2, 1), QVariant(QString()));
        EXPECT_EQ(g->CellValue(3, 1).toString(), QStringLiteral("Corso Italia 5"));
        EXPECT_EQ(g->CellValue(4, 1).toString(), QStringLiteral("Via Roma 1, Milano"));
        // The one column fills the grid: nothing to scroll sideways.
        EXPECT_FALSE(g->view()->horizontalScrollBar()->isVisible());
        clic(d, "cmdAnnulla");
    }));
    EXPECT_EQ(dest, QStringLiteral("attuale"));
}

TEST_F(Destinazioni, ChoiceReplacesTheAddress)
{
    QString dest = QStringLiteral("attuale");
    // Confirm without a current row does nothing; then a row is picked.
    EXPECT_TRUE(cerca(kCliente, dest, [](frmDestinazioni &d) {
        griglia(d)->SetCurRow(0);
        clic(d, "cmdConferma");
        EXPECT_TRUE(d.isVisible());
        clicRiga(d, 3);
        clic(d, "cmdConferma");
        EXPECT_FALSE(d.isVisible());
    }));
    EXPECT_EQ(dest, QStringLiteral("Corso Italia 5"));

    // A double click chooses as well; the Null entry empties the address.
    EXPECT_TRUE(cerca(kCliente, dest, [](frmDestinazioni &d) {
        clicRiga(d, 1);
        QTest::mouseDClick(griglia(d)->view()->viewport(), Qt::LeftButton, {}, cella(d, 1).center());
    }));
    EXPECT_EQ(dest, QString());

    // The close box keeps the address.
    dest = QStringLiteral("attuale");
    EXPECT_FALSE(cerca(kCliente, dest, [](frmDestinazioni &d) { clicRiga(d, 4); d.close(); }));
    EXPECT_EQ(dest, QStringLiteral("attuale"));
}

TEST_F(Destinazioni, CustomerWithoutDocumentsShowsNothing)
{
    QString dest = QStringLiteral("attuale");
    EXPECT_FALSE(cerca(99, dest, nullptr));
    EXPECT_EQ(dest, QStringLiteral("attuale"));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
}

TEST_F(Destinazioni, LongAddressBreaksIntoLines)
{
    const QString lunga = QStringLiteral("Magazzino centrale, ingresso merci sul retro, Via della Repubblica "
                                         "Partenopea 1234, 80100 Napoli (NA), consegna dalle 8 alle 12");
    documento(kAltroCliente, lunga);
    QString dest;
    EXPECT_TRUE(cerca(kAltroCliente, dest, [&](frmDestinazioni &d) {
        iGrid *g = griglia(d);
        ASSERT_EQ(g->RowCount(), 2);
        ASSERT_EQ(g->CellValue(1, 1).toString(), lunga);
        QTableView *v = g->view();
        // Taller than a row of one line, and tall enough for the whole text
        // broken at the column's width.
        EXPECT_GT(v->rowHeight(0), v->rowHeight(1));
        const QRect testo = QFontMetrics(g->GridFont())
                                .boundingRect(QRect(0, 0, g->ColWidth(1) - 8, 1000), Qt::TextWordWrap, lunga);
        EXPECT_GE(v->rowHeight(0), testo.height());
        clicRiga(d, 1);
        clic(d, "cmdConferma");
    }));
    EXPECT_EQ(dest, lunga);
}
