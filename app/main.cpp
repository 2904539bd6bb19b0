// Quindaro: starts the shop program on a data folder (the command line, or
// the program folder when it is empty).
#include "data/AppContext.h"
#include "data/modAdoCommon.h"
#include "platform/AppPaths.h"
#include "platform/MsgBox.h"
#include "platform/SessionEnd.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMainWindow>
#include <QMdiArea>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quindaro"));
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));

    QStringList args = QApplication::arguments().mid(1);
    const QString dataFolder = args.join(QLatin1Char(' ')).trimmed();
    AppPaths::setDataFolder(dataFolder.isEmpty() ? AppPaths::programFolder() : dataFolder);

    AppContext &ctx = AppContext::instance();
    ctx.PercorsoDati = AppPaths::dataFolder() + QLatin1Char('/');
    const QString dbPath = AppPaths::dataFile(QStringLiteral("quindaro"));
    if (!QFileInfo(dbPath).isFile()) {
        MsgBoxW(QStringLiteral("Database File Quindaro missing"), MsgBoxStyle::kCritical);
        return 1;
    }
    if (!ApriConnessione(ctx, ctx.Conn, dbPath, int(TipoConnessione::Database)))
        return 1;

    QMainWindow w;
    auto *mdi = new QMdiArea(&w);
    w.setCentralWidget(mdi);
    w.setWindowTitle(QStringLiteral("Quindaro - ver. 3.1.9"));
    w.resize(1024, 700);
    w.show();

    SessionEnd sessionEnd;
    QObject::connect(&sessionEnd, &SessionEnd::endRequested, &w, &QWidget::close);

    // Tells a supervising process (and the start-up test) that the program is
    // up with its database open.
    std::fprintf(stderr, "Quindaro 3.1.9 pronto: %s\n", qPrintable(QDir::toNativeSeparators(dbPath)));
    std::fflush(stderr);

    int rc = app.exec();
    ctx.Conn.close();
    return rc;
}
