// The paper roll of the simulated printers takes the lines a driver writes
// at the next turn of the event loop, all at once: they reach the box in
// order with their fonts, the receipt's text has them at any moment, and a
// new document drops what was still waiting.
#include "fiscal/frmScontrinoDemo.h"
#include "fiscal/modFiskora.h"
#include "support/Controlli.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QTextBlock>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

TEST(RotoloDemo, LinesReachTheBoxAtTheNextTurnInOrderWithTheirFonts)
{
    EcrState stato;
    frmScontrinoDemo &f = stato.Rotolo.Finestra();
    f.StampaIntestazione(frmScontrinoDemo::Vendita, false);
    QPlainTextEdit *rt = Controllo<QPlainTextEdit>(f, "RT");
    const int prima = rt->document()->blockCount();

    for (int i = 1; i <= 300; ++i)
        f.StampaRiga(QStringLiteral("riga %1").arg(i), i == 150);
    QCoreApplication::processEvents();
    EXPECT_EQ(rt->document()->blockCount(), prima + 300);
    bool grassetto = false, altre = false;
    for (QTextBlock b = rt->document()->begin(); b.isValid(); b = b.next()) {
        if (!b.text().startsWith(QLatin1String(" riga ")))
            continue;
        const bool bold = b.begin().fragment().charFormat().fontWeight() == QFont::Bold;
        if (b.text() == QLatin1String(" riga 150"))
            grassetto = bold;
        else
            altre = altre || bold;
    }
    EXPECT_TRUE(grassetto);
    EXPECT_FALSE(altre);
    // The cursor stands after the last line, where the next one goes.
    EXPECT_EQ(rt->textCursor().position(), rt->document()->characterCount() - 1);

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

// The box lays out only what it shows; the logo at the top of a receipt is
// still drawn there, at its size, and the end of a long receipt is what the
// box shows once the lines are in.
TEST(RotoloDemo, TheLogoIsDrawnAndALongReceiptShowsItsEnd)
{
    EcrState stato;
    frmScontrinoDemo &f = stato.Rotolo.Finestra();
    f.StampaIntestazione(frmScontrinoDemo::Vendita, false);
    QPlainTextEdit *rt = Controllo<QPlainTextEdit>(f, "RT");
    QCoreApplication::processEvents();
    const QColor arancio = frmScontrinoDemo::LogoPredefinito().pixelColor(65, 40);
    const auto puntiDelLogo = [&] {
        const QImage schermo = rt->viewport()->grab().toImage();
        int n = 0;
        for (int y = 0; y < schermo.height(); ++y)
            for (int x = 0; x < schermo.width(); ++x)
                n += schermo.pixelColor(x, y) == arancio;
        return n;
    };
    EXPECT_GT(puntiDelLogo(), 100);

    for (int i = 1; i <= 2000; ++i)
        f.StampaRiga(QStringLiteral("riga %1").arg(i));
    QCoreApplication::processEvents();
    EXPECT_EQ(puntiDelLogo(), 0);   // scrolled past it
    const QTextBlock ultima = rt->document()->lastBlock().previous();
    EXPECT_EQ(ultima.text(), QStringLiteral(" riga 2000"));
    EXPECT_TRUE(rt->viewport()->rect().intersects(rt->cursorRect().adjusted(0, -1, 0, 1)));
    stato.Rotolo.Chiudi();
}
