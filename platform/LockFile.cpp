// Shared and exclusive holds on the database's lock file, through flock().
#include "platform/LockFile.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

QString testoErrno(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// flock() may be interrupted by a signal (the session ending while we wait):
// the wait goes on, the signal is handled by the event loop afterwards.
int flockRiprova(int fd, int op)
{
    int rc;
    do {
        rc = ::flock(fd, op);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

} // namespace

LockFile::LockFile(const QString &path) : m_path(path) {}

LockFile::~LockFile()
{
    unlock();
}

bool LockFile::apri()
{
    if (m_fd >= 0)
        return true;
    const QByteArray nome = QFile::encodeName(m_path);
    // Every workstation's user must be able to open the file to lock it, so
    // it is created readable and writable for all the umask allows.
    m_fd = ::open(nome.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd < 0 && (errno == EACCES || errno == EROFS))
        m_fd = ::open(nome.constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) {
        m_errore = testoErrno(errno);
        return false;
    }
    return true;
}

bool LockFile::lockShared(bool attendi)
{
    m_errore.clear();
    if (m_stato == Stato::Condiviso)
        return true;
    if (!apri())
        return false;
    if (flockRiprova(m_fd, LOCK_SH | (attendi ? 0 : LOCK_NB)) != 0) {
        m_errore = testoErrno(errno);
        return false;
    }
    m_stato = Stato::Condiviso;
    return true;
}

bool LockFile::tryLockExclusive()
{
    m_errore.clear();
    if (m_stato == Stato::Esclusivo)
        return true;
    if (!apri())
        return false;
    // Converting a shared flock to an exclusive one is not atomic anyway;
    // giving ours up first makes the outcome plain: either we hold the file
    // alone, or we hold nothing.
    if (m_stato == Stato::Condiviso) {
        flockRiprova(m_fd, LOCK_UN);
        m_stato = Stato::Nessuno;
    }
    if (flockRiprova(m_fd, LOCK_EX | LOCK_NB) != 0) {
        m_errore = testoErrno(errno);
        return false;
    }
    m_stato = Stato::Esclusivo;
    return true;
}

void LockFile::unlock()
{
    if (m_fd >= 0) {
        flockRiprova(m_fd, LOCK_UN);
        ::close(m_fd);
        m_fd = -1;
    }
    m_stato = Stato::Nessuno;
}
