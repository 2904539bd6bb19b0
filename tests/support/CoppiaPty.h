// The pseudo-terminal pair behind a fake serial device: the master side the
// fake reads and writes, non-blocking, and the device side the program opens,
// held open here and raw from the start, so that no byte is echoed or edited
// and the line never hangs up between the program's opens.
#pragma once

#include <QString>

#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

struct CoppiaPty
{
    int master = -1;   // -1 when no pseudo-terminal could be had
    int slave = -1;
    QString percorso;   // the device the program opens
};

// True in a standalone fake, whose device side another process (the real
// program) reads: a write then does not wait for its bytes to show on the
// device side, where that reader takes them at once and they would never
// be seen waiting (every write would last its whole delivery wait).
inline bool &LettoreInAltroProcesso()
{
    static bool altrove = false;
    return altrove;
}

inline CoppiaPty ApriCoppiaPty()
{
    CoppiaPty c;
    c.master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (c.master < 0)
        return c;
    char nome[PATH_MAX] = {};
    if (::grantpt(c.master) != 0 || ::unlockpt(c.master) != 0 || ::ptsname_r(c.master, nome, sizeof nome) != 0) {
        ::close(c.master);
        c.master = -1;
        return c;
    }
    c.percorso = QString::fromLocal8Bit(nome);
    c.slave = ::open(nome, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (c.slave >= 0) {
        termios t;
        if (::tcgetattr(c.slave, &t) == 0) {
            ::cfmakeraw(&t);
            ::tcsetattr(c.slave, TCSANOW, &t);
        }
    }
    ::fcntl(c.master, F_SETFL, ::fcntl(c.master, F_GETFL) | O_NONBLOCK);
    return c;
}
