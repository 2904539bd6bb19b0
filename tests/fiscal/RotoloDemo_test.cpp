// The paper roll of the simulated printers takes the lines a driver writes
// at the next turn of the event loop, all at once: they reach the paper in
// order with their fonts, the receipt's text has them at any moment, a new
// document drops what was still waiting, the logo is drawn, the end of a
// long receipt is what the window shows, and a selection is copied.
#include "fiscal/CartaScontrino.h"
#include "fiscal/frmScontrinoDemo.h"
#include "fiscal/modFiskora.h"
#include "support/Controlli.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

TEST(RotoloDemo, LinesReachThePaperAtTheNextTurnInOrderWithTheirFonts)
{
    EcrState stato;
    frmScontrinoDemo &f = stato.Rotolo.Finestra();
    f.StampaIntestazione(frmScontrinoDemo::Vendita, false);
    CartaScontrino *rt = Controllo<CartaScontrino>(f, "RT");
    const int prima = rt->NumeroRighe();

    for (int i = 1; i <= 300; ++i)
        f.StampaRiga(QStringLiteral("riga %1").arg(i), i == 150);
    EXPECT_EQ(rt->NumeroRighe(), prima) << "nothing before the turn";
    QCoreApplication::processEvents();
    EXPECT_EQ(rt->NumeroRighe(), prima + 300);
    bool grassetto = false, altre = false;
    for (int r = 0; r < rt->NumeroRighe(); ++r) {
        if (!rt->TestoRiga(r).startsWith(QLatin1String(" riga ")))
            continue;
        const bool bold = rt->FontRiga(r).weight() == QFont::Bold;
        if (rt->TestoRiga(r) == QLatin1String(" riga 150"))
            grassetto = bold;
        else
            altre = altre || bold;
    }
    EXPECT_TRUE(grassetto);
    EXPECT_FALSE(altre);
    EXPECT_EQ(rt->TestoRiga(rt->NumeroRighe() - 2), QStringLiteral(" riga 300"));

    // Read before the turn, the text has every line already.
    f.StampaRiga(QStringLiteral("ultima"));
    EXPECT_TRUE(f.Testo().endsWith(QLatin1String(" riga 300\n ultima\n")));

    // A new document starts empty, whatever was waiting.
    f.StampaRiga(QStringLiteral("persa"));
    f.StampaIntestazione(frmScontrinoDemo::Vendita, false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.Testo().contains(QLatin1String("persa")));
    EXPECT_FALSE(f.Testo().contains(QLatin1String("riga")));
    stato.Rotolo.Chiudi();
}

// The logo at the top of a receipt is drawn at its size; once a long
// receipt is in, the window shows its end, and the logo has scrolled away.
TEST(RotoloDemo, TheLogoIsDrawnAndALongReceiptShowsItsEnd)
{
    EcrState stato;
    frmScontrinoDemo &f = stato.Rotolo.Finestra();
    f.StampaIntestazione(frmScontrinoDemo::Vendita, false);
    CartaScontrino *rt = Controllo<CartaScontrino>(f, "RT");
    QCoreApplication::processEvents();
    const QColor arancio = frmScontrinoDemo::LogoPredefinito().pixelColor(65, 40);
    const auto punti = [&](const QColor &colore) {
        const QImage schermo = rt->viewport()->grab().toImage();
        int n = 0;
        for (int y = 0; y < schermo.height(); ++y)
            for (int x = 0; x < schermo.width(); ++x)
                n += schermo.pixelColor(x, y) == colore;
        return n;
    };
    EXPECT_GT(punti(arancio), 100);

    for (int i = 1; i <= 2000; ++i)
        f.StampaRiga(QStringLiteral("riga %1").arg(i));
    QCoreApplication::processEvents();
    EXPECT_EQ(punti(arancio), 0);
    QScrollBar *v = rt->verticalScrollBar();
    EXPECT_GT(v->maximum(), 0);
    EXPECT_EQ(v->value(), v->maximum());
    // Text is drawn there.
    EXPECT_GT(punti(rt->palette().color(QPalette::Text)), 50);
    stato.Rotolo.Chiudi();
}

// A drag selects, Ctrl+C copies what it covers; Ctrl+A takes everything;
// keys typed into the paper change nothing.
TEST(RotoloDemo, TheSelectionIsCopiedAndTypingChangesNothing)
{
    EcrState stato;
    frmScontrinoDemo &f = stato.Rotolo.Finestra();
    f.StampaIntestazione(frmScontrinoDemo::Rapporto, false);
    for (int i = 1; i <= 3; ++i)
        f.StampaRiga(QStringLiteral("riga %1").arg(i));
    CartaScontrino *rt = Controllo<CartaScontrino>(f, "RT");
    QCoreApplication::processEvents();
    rt->verticalScrollBar()->setValue(rt->verticalScrollBar()->maximum());
    int prima = -1;
    for (int r = 0; r < rt->NumeroRighe(); ++r)
        if (rt->TestoRiga(r) == QLatin1String(" riga 1"))
            prima = r;
    ASSERT_GE(prima, 0);

    // From the start of " riga 1" to after " ri" of " riga 2".
    const QRect uno = rt->RettangoloRiga(prima), due = rt->RettangoloRiga(prima + 1);
    ASSERT_TRUE(rt->viewport()->rect().contains(due));
    const int carattere = QFontMetrics(rt->FontRiga(prima)).horizontalAdvance(QLatin1Char('M'));
    const QPoint inizio(uno.left(), uno.center().y());
    const QPoint fine(due.left() + 3 * carattere + 1, due.center().y());
    QTest::mousePress(rt->viewport(), Qt::LeftButton, Qt::NoModifier, inizio);
    QMouseEvent moto(QEvent::MouseMove, fine, rt->viewport()->mapToGlobal(fine), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(rt->viewport(), &moto);
    QTest::mouseRelease(rt->viewport(), Qt::LeftButton, Qt::NoModifier, fine);
    EXPECT_EQ(rt->TestoSelezionato(), QStringLiteral(" riga 1\n ri"));
    QApplication::clipboard()->clear();
    QTest::keyClick(rt, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral(" riga 1\n ri"));

    QTest::keyClick(rt, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(rt->TestoSelezionato(), f.Testo());
    const QString prima_ = f.Testo();
    QTest::keyClicks(rt, QStringLiteral("xyz"));
    QTest::keyClick(rt, Qt::Key_Backspace);
    EXPECT_EQ(f.Testo(), prima_);
    stato.Rotolo.Chiudi();
}
