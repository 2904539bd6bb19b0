// The statistics window at its design size shows its texts whole: a date
// in either date box reads to its last digit, and every grouping
// and period option shows its whole caption inside its frame.
#include "cash/frmStatistiche.h"

#include "CassaDb.h"
#include "controls/forms/CheckedDateEdit.h"

#include <QApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

class frmStatisticheTesti : public CassaDb
{
};

TEST_F(frmStatisticheTesti, DatesAndOptionCaptionsShowWholeAtTheDesignSize)
{
    frmStatistiche w(ctx);
    w.show();
    QApplication::processEvents();
    ASSERT_EQ(w.size(), QSize(792, 562)) << "the design size";

    for (const char *nome : {"dpDaData", "dpAData"}) {
        SCOPED_TRACE(nome);
        auto *d = Controllo<CheckedDateEdit>(w, nome);
        QTest::mouseClick(d->checkBox(), Qt::LeftButton, {}, QPoint(d->checkBox()->width() / 2, d->checkBox()->height() / 2));
        ASSERT_TRUE(d->hasDate());
        QDateEdit *data = d->dateEdit();
        data->setDate(QDate(2026, 12, 28));   // the widest digits a date has
        auto *riga = data->findChild<QLineEdit *>();
        ASSERT_NE(riga, nullptr);
        ASSERT_EQ(riga->text(), QStringLiteral("28/12/2026"));
        // The line edit keeps two pixels either side of its text.
        EXPECT_LE(riga->fontMetrics().horizontalAdvance(riga->text()), riga->contentsRect().width() - 4)
            << riga->text().toStdString() << " in " << riga->contentsRect().width();
        EXPECT_GE(riga->x() + riga->width(), 0);
    }

    for (const char *cornice : {"Frame", "frPeriodo"}) {
        auto *g = Controllo<QGroupBox>(w, cornice);
        const QList<QRadioButton *> opzioni = g->findChildren<QRadioButton *>();
        ASSERT_FALSE(opzioni.isEmpty());
        for (QRadioButton *op : opzioni) {
            SCOPED_TRACE(op->objectName().toStdString());
            EXPECT_GE(op->width(), op->sizeHint().width()) << op->text().toStdString();
            EXPECT_LE(op->geometry().right(), g->contentsRect().right()) << "inside its frame";
            for (QRadioButton *altra : opzioni)
                if (altra != op)
                    EXPECT_FALSE(op->geometry().intersects(altra->geometry())) << altra->objectName().toStdString();
        }
    }
}
