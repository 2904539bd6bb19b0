// Quindaro: starts the shop program on a data folder (the command line, or
// the program folder when it is empty).
#include "app/frmMenu.h"
#include "app/modStartup.h"
#include "data/AppContext.h"
#include "platform/SessionEnd.h"
#include "shell/AliasCaratteri.h"
#include "shell/QtItaliano.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <cstdio>

int main(int argc, char **argv)
{
    // Before the application object, which reads both once: the font
    // configuration and the system locale.
    PuntaAliasCaratteri(CartellaEseguibile());
    QtItaliano::ImpostaLocale();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quindaro"));
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    QtItaliano::CaricaTraduzioni();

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
