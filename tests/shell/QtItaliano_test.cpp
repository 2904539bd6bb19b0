// Qt's own texts once the program has loaded Qt's Italian catalogues: the
// file dialog, a field's context menu and the standard buttons; and the
// system locale Qt's widgets format dates and sizes with.
#include "shell/QtItaliano.h"
#include "SondaAvvio.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// An action's text as the menu shows it: without the access-key marker and
// the shortcut that follows a tab.
QString voce(const QAction *a)
{
    QString t = a->text().section(QLatin1Char('\t'), 0, 0);
    t.remove(QLatin1Char('&'));
    return t;
}

std::string senzaTasto(QString t) { return t.remove(QLatin1Char('&')).toStdString(); }

} // namespace

TEST(QtItaliano, StandardDialogsMenusAndButtonsSpeakItalian)
{
    ASSERT_TRUE(QtItaliano::CaricaTraduzioni());

    // The file dialog the program's own (non-native) file choosers show.
    QFileDialog dialogo(nullptr, QStringLiteral("Logo"), QDir::tempPath(),
                        QStringLiteral("Immagini (*.bmp *.jpg)"));
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setFileMode(QFileDialog::ExistingFile);
    dialogo.show();
    QApplication::processEvents();
    auto etichetta = [&](const char *nome) {
        const auto *l = dialogo.findChild<QLabel *>(QLatin1String(nome));
        return l ? senzaTasto(l->text()) : std::string("<assente>");
    };
    EXPECT_EQ(etichetta("lookInLabel"), "Cerca in:");
    EXPECT_EQ(etichetta("fileNameLabel"), "Nome del file:");
    EXPECT_EQ(etichetta("fileTypeLabel"), "File di tipo:");
    const auto *scelta = dialogo.findChild<QDialogButtonBox *>("buttonBox");
    ASSERT_NE(scelta, nullptr);
    EXPECT_EQ(senzaTasto(scelta->button(QDialogButtonBox::Open)->text()), "Apri");
    EXPECT_EQ(senzaTasto(scelta->button(QDialogButtonBox::Cancel)->text()), "Annulla");
    const auto *su = dialogo.findChild<QAbstractButton *>("toParentButton");
    ASSERT_NE(su, nullptr);
    EXPECT_EQ(su->toolTip().toStdString(), "Cartella superiore");
    // Its type column, which names a folder through the icon provider.
    QTemporaryDir cartella;
    EXPECT_EQ(QFileIconProvider().type(QFileInfo(cartella.path())).toStdString(), "Cartella");
    dialogo.close();

    // A field's context menu, opened as the right mouse button opens it.
    QWidget finestra;
    auto *campo = new QLineEdit(&finestra);
    finestra.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&finestra));
    QTest::keyClicks(campo, "prova");
    QContextMenuEvent destro(QContextMenuEvent::Mouse, QPoint(5, 5), campo->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(campo, &destro);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QStringList voci;
    for (const QAction *a : menu->actions())
        if (!a->isSeparator())
            voci << voce(a);
    EXPECT_EQ(voci.join(QLatin1Char('|')).toStdString(), "Annulla|Rifai|Taglia|Copia|Incolla|Elimina|Seleziona tutto");
    menu->close();

    // The standard buttons of a message box and of a button row.
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::Ok);
    EXPECT_EQ(senzaTasto(box.button(QMessageBox::Yes)->text()), "Sì");
    EXPECT_EQ(senzaTasto(box.button(QMessageBox::No)->text()), "No");
    EXPECT_EQ(senzaTasto(box.button(QMessageBox::Cancel)->text()), "Annulla");
    EXPECT_EQ(senzaTasto(box.button(QMessageBox::Ok)->text()), "OK");
    QDialogButtonBox riga(QDialogButtonBox::Close | QDialogButtonBox::Save | QDialogButtonBox::Apply);
    EXPECT_EQ(senzaTasto(riga.button(QDialogButtonBox::Close)->text()), "Chiudi");
    EXPECT_EQ(senzaTasto(riga.button(QDialogButtonBox::Save)->text()), "Salva");
    EXPECT_EQ(senzaTasto(riga.button(QDialogButtonBox::Apply)->text()), "Applica");
}

TEST(QtItaliano, SystemLocaleIsItalianWhateverTheMachines)
{
    // The file dialog's dates and sizes follow the system locale, not the
    // program's default one.
    for (const char *macchina : {"LC_ALL=C", "LC_ALL=de_DE.UTF-8", "LANG=en_US.UTF-8"}) {
        SCOPED_TRACE(macchina);
        const SondaAvvio s = SondaAvvio::Esegui(QString(), {}, {QLatin1String(macchina)});
        EXPECT_EQ(s.locale.join(QLatin1Char('|')).toStdString(), "it_IT|14,94 KiB|17/12/26 16:05");
    }
}
