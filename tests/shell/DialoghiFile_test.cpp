// The file dialogs: filters in the design's syntax as Qt's dialog shows
// them, each pattern list once, and Qt's dialog with its headers whole in
// Italian.
#include "shell/DialoghiFile.h"
#include "shell/QtItaliano.h"

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QScreen>
#include <QTreeView>
#include <gtest/gtest.h>

TEST(DialoghiFile, FiltersNameTheirPatternsOnce)
{
    struct Caso { const char *design, *qt; };
    const Caso casi[] = {
        {"File CSV (*.csv)|*.csv", "File CSV (*.csv)"},
        {"Tutti File immagini (*.jpg,*.gif,*.bmp)|*.jpg;*.gif;*.bmp", "Tutti File immagini (*.jpg *.gif *.bmp)"},
        {"Listini Excel|*.xls;*.xlsx|Tutti i file|*.*", "Listini Excel (*.xls *.xlsx);;Tutti i file (*.*)"},
        {"Testo (*.txt)|*.txt|Tutti (*.*)|*.*", "Testo (*.txt);;Tutti (*.*)"},
        // Brackets that name no pattern are part of the description.
        {"Testo (UTF-8)|*.txt", "Testo (UTF-8) (*.txt)"},
        {"|*.csv", "*.csv"},
        // Without bars the text is Qt's already.
        {"Excel (*.xls)", "Excel (*.xls)"},
        {"  ", "*.*"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.design);
        EXPECT_EQ(FiltroDialogo(QString::fromUtf8(c.design)).toStdString(), c.qt);
    }
}

TEST(DialoghiFile, QtsDialogShowsItsColumnHeadersWhole)
{
    ASSERT_TRUE(QtItaliano::CaricaTraduzioni());
    for (int volta = 0; volta < 2; ++volta) {
        SCOPED_TRACE(volta);   // the second dialog starts from the state the first left
        QFileDialog dialogo(nullptr, QStringLiteral("Esporta"), QDir::tempPath(), FiltroDialogo(QStringLiteral("File CSV (*.csv)|*.csv")));
        dialogo.setOption(QFileDialog::DontUseNativeDialog);
        dialogo.setViewMode(QFileDialog::Detail);
        dialogo.show();
        QApplication::processEvents();
        auto *vista = dialogo.findChild<QTreeView *>(QStringLiteral("treeView"));
        ASSERT_NE(vista, nullptr);
        QHeaderView *h = vista->header();
        ASSERT_GE(h->count(), 4);
        EXPECT_EQ(h->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Dimensione"));
        int totale = 0;
        for (int i = 0; i < h->count(); ++i) {
            SCOPED_TRACE(h->model()->headerData(i, Qt::Horizontal).toString().toStdString());
            EXPECT_GE(h->sectionSize(i), h->sectionSizeHint(i));
            totale += h->sectionSize(i);
        }
        // The dialog grew to show them all side by side.
        EXPECT_LE(totale, vista->viewport()->width());
        EXPECT_LE(dialogo.width(), dialogo.screen()->availableGeometry().width());
        dialogo.reject();
    }
}
