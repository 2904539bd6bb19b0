// Quindaro: starts the shop program on a data folder (the command line, or
// the program folder when it is empty).
#include "app/frmMenu.h"
#include "app/modStartup.h"
#include "data/AppContext.h"
#include "data/CartellaDati.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"
#include "platform/SessionEnd.h"
#include "shell/AliasCaratteri.h"
#include "shell/QtItaliano.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <cstdio>

int main(int argc, char **argv)
{
    // Before the application object, which reads both once: the font
    // configuration and the system locale.
    PuntaAliasCaratteri(CartellaEseguibile());
    QtItaliano::ImpostaLocale();
    LeggiFusoOrarioUnaVolta();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quindaro"));
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    QtItaliano::CaricaTraduzioni();

    // Before anything is written there: the files the program makes in the
    // data folder are readable by whom the database is, and a folder it
    // cannot write is said at once instead of at the first save. A missing
    // database is the start-up's own check.
    const QString cartella = CartellaDatiDaRiga(QApplication::arguments().mid(1).join(QLatin1Char(' ')));
    const QString database = AppPaths::findFile(cartella, QStringLiteral("quindaro"));
    if (QFileInfo(database).isFile()) {
        ImpostaModoFileDaDatabase(database);
        QString motivo;
        if (!CartellaScrivibile(cartella, database, &motivo)) {
            MsgBoxW(TestoCartellaNonScrivibile(cartella, motivo), MsgBoxStyle::kOk + MsgBoxStyle::kCritical,
                    QStringLiteral("Quindaro"));
            return CodiceUscita::kRifiuto;
        }
    }

    // The program's one context, handed to every window from here.
    AppContext ctx;
    std::unique_ptr<frmMenu> menu;
    switch (Main(ctx, QApplication::arguments().mid(1).join(QLatin1Char(' ')), menu)) {
    case EsitoAvvio::Avviato:
        break;
    case EsitoAvvio::Terminato:
        return CodiceUscita::kRifiuto;
    case EsitoAvvio::Errore:
        return CodiceUscita::kErrore;
    }

    // The system ending the session closes the main window as the exit
    // button does, with its questions about unsaved work.
    SessionEnd sessionEnd;
    QObject::connect(&sessionEnd, &SessionEnd::endRequested, menu.get(), &QWidget::close);

    // Tells a supervising process (and the start-up tests) that the program
    // is up with its database open.
    std::fprintf(stderr, "Quindaro 3.1.9 pronto: %s (%s)\n",
                 qPrintable(QDir::toNativeSeparators(ctx.Conn.path())), qPrintable(menu->windowTitle()));
    std::fflush(stderr);

    return app.exec();
}
