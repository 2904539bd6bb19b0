// The data folder's writability, the words for a refused write, the mode of
// new files.
#include "data/CartellaDati.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Turns a refused write into an Italian message, probes whether the data folder and the database
// can be written, and derives the process's file mask from the database file's mode. A failed
// statement gets its text from the error's failure kind, while the probe hands its reason back
// through motivo, ready to be set into TestoCartellaNonScrivibile. The mask belongs to the whole
// process and affects only files and folders created after it is set.
bool ScritturaRifiutata(const DbErrorItem &e)
{
    return e.failure == DbFailure::ReadOnly || e.failure == DbFailure::DiskFull;
}

QString TestoScritturaRifiutata(const DbErrorItem &e, const QString &cartella)
{
    const QString testo = QString::fromUtf8(e.failure == DbFailure::DiskFull ? TestiCartellaDati::kDiscoPieno
                                                                              : TestiCartellaDati::kSolaLettura);
    return testo.arg(QDir::toNativeSeparators(cartella));
}

namespace {

// The system's reason in Italian: the C library's words are English here.
QString motivoDi(int err)
{
    switch (err) {
    case EROFS: return QStringLiteral("file system in sola lettura");
    case EACCES:
    case EPERM: return QStringLiteral("permesso negato");
    case ENOSPC:
    case EDQUOT: return QStringLiteral("disco pieno");
    case ENOENT: return QStringLiteral("percorso inesistente");
    default: return QStringLiteral("errore di sistema %1").arg(err);
    }
}

} // namespace

bool CartellaScrivibile(const QString &cartella, const QString &database, QString *motivo)
{
    // The process id in the name keeps two copies running on one machine from truncating or
    // removing each other's probe file.
    const QByteArray prova = QFile::encodeName(
        QDir(cartella).filePath(QStringLiteral(".quindaro-prova-%1").arg(QCoreApplication::applicationPid())));
    int fd = ::open(prova.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (motivo)
            *motivo = motivoDi(errno);
        return false;
    }
    ::close(fd);
    ::unlink(prova.constData());
    // Opened for writing and closed untouched: the database is not changed.
    fd = ::open(QFile::encodeName(database).constData(), O_WRONLY | O_CLOEXEC);
    // Without O_CREAT a missing database ends here with ENOENT, where creating it would leave an
    // empty file in its place.
    if (fd < 0) {
        if (motivo)
            *motivo = motivoDi(errno);
        return false;
    }
    ::close(fd);
    return true;
}

QString TestoCartellaNonScrivibile(const QString &cartella, const QString &motivo)
{
    return QString::fromUtf8(TestiCartellaDati::kNonScrivibile).arg(QDir::toNativeSeparators(cartella), motivo);
}

int MascheraDaModo(int modo)
{
    int concessi = modo & 0666;
    // A database of mode 640 gives 0440 >> 2 = 0110, so 0750 is granted and the mask is 027.
    concessi |= (concessi & 0444) >> 2;   // who may read a folder may also enter it
    return 0777 & ~concessi;
}

int ImpostaModoFileDaDatabase(const QString &database)
{
    struct stat st;
    if (::stat(QFile::encodeName(database).constData(), &st) != 0)
        return -1;
    const int maschera = MascheraDaModo(int(st.st_mode));
    ::umask(mode_t(maschera));
    return maschera;
}
