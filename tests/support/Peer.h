// What every second program of the crash and concurrency tests does before
// its work: message boxes reported and answered with their default (nobody
// sits in front of it), and the shop file opened, waiting while the test's
// own process writes to it.
#pragma once

#include "data/AppContext.h"
#include "platform/Clock.h"
#include "platform/Database.h"
#include "platform/MsgBox.h"

#include <QStringList>
#include <cstdio>

inline void RispostePredefinite()
{
    SetMsgBoxHandler([](const MsgBoxRequest &r) {
        std::fprintf(stderr, "box: %s\n", qPrintable(r.text));
        return r.defaultAnswer();
    });
}

// `db` is the shop file, or "postgresql:host|port|database|user" for a
// database of the test server (ShopDb::perPeer).
inline bool ApriNegozio(AppContext &ctx, const QString &db)
{
    if (db.startsWith(QLatin1String("postgresql:"))) {
        const QStringList parti = db.mid(11).split(QLatin1Char('|'));
        DbServerParams p;
        p.host = parti.value(0);
        p.port = parti.value(1).toInt();
        p.database = parti.value(2);
        p.user = parti.value(3);
        if (ctx.Conn.openServer(p))
            return true;
        std::fprintf(stderr, "open: %s\n", qPrintable(ctx.Conn.lastErrorText()));
        return false;
    }
    for (int tentativi = 0; !ctx.Conn.open(db); ++tentativi) {
        if (ctx.Conn.lastFailure() != DbFailure::Exclusive || tentativi == 100) {
            std::fprintf(stderr, "open: %s\n", qPrintable(ctx.Conn.lastErrorText()));
            return false;
        }
        appClock().wait(50);
    }
    return true;
}
