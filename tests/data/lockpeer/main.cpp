// The other workstation of the lock tests (without --computer, a second
// program of this same computer). Takes the locks of --tables with
// LockTables, reports each step on standard output with the time in
// milliseconds, and then either holds them for --hold ms (renewing their
// lease meanwhile) and releases them, or, with --abandon, ends without
// releasing, as a workstation that crashed would.
#include "data/AppContext.h"
#include "data/modLocks.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "tests/support/Peer.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <cstdio>

namespace {

void riporta(const char *cosa)
{
    std::printf("%s %lld\n", cosa, static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser p;
    const QCommandLineOption db(QStringLiteral("db"), QStringLiteral("shop database"), QStringLiteral("path"));
    const QCommandLineOption computer(QStringLiteral("computer"), QStringLiteral("computer name"), QStringLiteral("name"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("user name"), QStringLiteral("name"), QStringLiteral("PEER"));
    const QCommandLineOption tables(QStringLiteral("tables"), QStringLiteral("tables to lock"), QStringLiteral("list"));
    const QCommandLineOption lease(QStringLiteral("lease"), QStringLiteral("lease in ms"), QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption hold(QStringLiteral("hold"), QStringLiteral("ms to hold"), QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption rounds(QStringLiteral("rounds"), QStringLiteral("take and release this often"), QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption pause(QStringLiteral("pause"), QStringLiteral("ms between rounds"), QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption abandon(QStringLiteral("abandon"), QStringLiteral("end without releasing"));
    p.addOptions({db, computer, user, tables, lease, hold, rounds, pause, abandon});
    p.process(app);

    RispostePredefinite();
    // The messages of the lock routines come from the built program's texts.
    AppPaths::setProgramFolder(QStringLiteral(QUINDARO_BUILD_PROGRAM_DIR));
    SetLockComputerName(p.value(computer));
    SetLockLeaseMs(p.value(lease).toInt());

    AppContext ctx;
    ctx.UtenteCorrente = p.value(user);
    if (!ApriNegozio(ctx, p.value(db)))
        return 2;
    const int n = p.value(rounds).toInt();
    for (int i = 0; i < n; ++i) {
        if (!LockTables(ctx, ctx.Conn, p.value(tables))) {
            riporta("FAILED");
            return 3;
        }
        riporta("LOCKED");
        if (p.isSet(abandon))
            return 0;
        appClock().wait(p.value(hold).toInt());
        riporta("RELEASING");
        RilasciaLocks(ctx, ctx.Conn);
        riporta("RELEASED");
        appClock().wait(p.value(pause).toInt());
    }
    return 0;
}
