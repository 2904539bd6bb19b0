// The statistics window's article search, opened from its button as the
// user opens it: it stays loaded, so the next opening finds the last text,
// rows and row.
#include "cash/frmStatistiche.h"

#include "CassaDb.h"
#include "support/Modale.h"

#include <QApplication>
#include <QLineEdit>

// Plays one user session of the article search against a small three-article table: the first
// opening searches, picks a row and confirms, the second only looks and cancels. Each opening is
// driven by a handler set up before the button is pressed, which works inside the open dialog and
// leaves what it saw in locals for the checks that follow. Both openings share one statistics
// window, since the kept state is what is under test.
class StatisticheCerca : public CassaDb
{
};

TEST_F(StatisticheCerca, TheArticleSearchKeepsItsTextRowsAndRowBetweenOpenings)
{
    for (const char *a : {"A|Pasta", "B|Pasta integrale", "C|Riso"}) {
        const QStringList p = QString::fromLatin1(a).split(QLatin1Char('|'));
        db.exec(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE, AR_DESCRIZIONE) VALUES (?, ?)"), {p[0], p[1]});
    }
    frmStatistiche w(ctx);
    w.show();
    QApplication::setActiveWindow(&w);
    QApplication::processEvents();

    int righePrima = 0;
    // Set up before the click on the browse button, because the steps run while the dialog is
    // open.
    quandoModale("frmCercaArticoli", [&](QDialog *d) {
        righePrima = Controllo<iGrid>(*d, "iGridCli")->RowCount();
        QLineEdit *t = Controllo<QLineEdit>(*d, "Text1");
        t->setFocus();
        QTest::keyClicks(t, QStringLiteral("pasta"));
        QTest::keyClick(t, Qt::Key_Return);
        iGrid *g = Controllo<iGrid>(*d, "iGridCli");
        // "pasta" matches A and B; choosing B, the second match, keeps a default first row from
        // passing for the remembered one.
        for (int r = 1; r <= g->RowCount(); ++r)
            if (g->CellValue(r, QStringLiteral("RD_CODART")).toString() == QLatin1String("B"))
                g->SetCurRow(r);
        QMetaObject::invokeMethod(d, "cmdSeleziona_Click");
    });
    premi(w, "cmdBrowseArt");
    EXPECT_EQ(righePrima, 3);
    EXPECT_EQ(Controllo<QLineEdit>(w, "txCodice")->text(), QStringLiteral("B"));
    EXPECT_EQ(Controllo<QLineEdit>(w, "txDescrizione")->text(), QStringLiteral("Pasta integrale"));

    QString testo, corrente;
    int righe = 0;
    quandoModale("frmCercaArticoli", [&](QDialog *d) {
        testo = Controllo<QLineEdit>(*d, "Text1")->text();
        iGrid *g = Controllo<iGrid>(*d, "iGridCli");
        righe = g->RowCount();
        // With no current row the text stays empty, and the comparison with "B" below fails.
        if (g->CurRow() > 0)
            corrente = g->CellValue(g->CurRow(), QStringLiteral("RD_CODART")).toString();
        QMetaObject::invokeMethod(d, "cmdAnnulla_Click");
    });
    premi(w, "cmdBrowseArt");
    EXPECT_EQ(testo, QStringLiteral("pasta"));
    EXPECT_EQ(righe, 2);
    EXPECT_EQ(corrente, QStringLiteral("B"));
    // Cancelling the second opening must leave the code chosen in the first.
    EXPECT_EQ(Controllo<QLineEdit>(w, "txCodice")->text(), QStringLiteral("B"));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join(u'\n').toStdString();
}
