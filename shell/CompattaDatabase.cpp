// Closing and compacting the shop database at shutdown.
#include "shell/CompattaDatabase.h"

#include "data/modAdoCommon.h"
#include "data/modLocks.h"
#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/Database.h"
#include "platform/LockFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The mark the template gives every shop database (PRAGMA application_id).
constexpr qint64 kApplicationId = 1364545092;

QString cartellaDi(const QString &percorsoDati)
{
    return QDir::cleanPath(percorsoDati);
}

// Where a fixed-name file of the data folder is: the existing file in any
// letter case, or the path with the program's spelling.
QString fileDati(const QString &cartella, const char *nome)
{
    return AppPaths::findFile(cartella, QLatin1String(nome));
}

[[noreturn]] void erroreFile(const QString &cosa, const QString &path, int err)
{
    throw AppError(Errori::kAccessoFile, cosa + QStringLiteral(" ") + QDir::toNativeSeparators(path)
                                             + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(err)));
}

void rimuoviSeEsiste(const QString &path)
{
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return;
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        erroreFile(QStringLiteral("Impossibile eliminare"), path, errno);
}

// Puts a file's bytes on the disk, so that the rename that follows never
// publishes a file whose content is still only in memory.
void sincronizza(const QString &path, bool cartella)
{
    const int fd = ::open(QFile::encodeName(path).constData(), (cartella ? O_RDONLY | O_DIRECTORY : O_RDWR) | O_CLOEXEC);
    if (fd < 0)
        erroreFile(QStringLiteral("Impossibile aprire"), path, errno);
    const int rc = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    // Some file systems (network shares) refuse fsync on a folder; the file
    // itself is what matters.
    if (rc != 0 && !(cartella && (err == EINVAL || err == EBADF)))
        erroreFile(QStringLiteral("Impossibile scrivere"), path, err);
}

// The rebuilt file must be a whole shop database before it replaces the old.
void verificaNuovo(const QString &path)
{
    DbConnection c;
    if (!c.open(path, DbConnection::Mode::ReadOnly))
        throw AppError(AdoErrore::kUnspecified, c.lastErrorText());
    Recordset rs;
    if (!rs.open(c, QStringLiteral("PRAGMA quick_check")) || rs.Eof() || rs.Str(rs.fieldName(0)) != QLatin1String("ok"))
        throw AppError(AdoErrore::kUnspecified, QStringLiteral("Il database compattato non è integro: ")
                                                    + QDir::toNativeSeparators(path));
    rs.close();
    Recordset id;
    if (!id.open(c, QStringLiteral("PRAGMA application_id")) || id.Eof() || id.Long(id.fieldName(0)) != kApplicationId)
        throw AppError(AdoErrore::kUnspecified, QStringLiteral("Il database compattato non è un archivio Quindaro: ")
                                                    + QDir::toNativeSeparators(path));
    id.close();
    c.close();
}

// quindaro.bak becomes a second name of the current file; where the file
// system has no hard links, a copy.
void faiBackup(const QString &db, const QString &bak)
{
    const QByteArray from = QFile::encodeName(db);
    const QByteArray to = QFile::encodeName(bak);
    if (::link(from.constData(), to.constData()) == 0)
        return;
    const int err = errno;
    if (err != EPERM && err != EXDEV && err != ENOTSUP && err != EOPNOTSUPP && err != EMLINK)
        erroreFile(QStringLiteral("Impossibile creare"), bak, err);
    if (!QFile::copy(db, bak))
        erroreFile(QStringLiteral("Impossibile creare"), bak, EIO);
    QFile::setPermissions(bak, QFile(db).permissions());
    sincronizza(bak, false);
}

} // namespace

bool DatiNellaCartellaProgramma(const AppContext &ctx)
{
    const QFileInfo dati(cartellaDi(ctx.PercorsoDati));
    const QFileInfo programma(AppPaths::programFolder());
    if (!dati.exists() || !programma.exists())
        return false;
    return dati.canonicalFilePath() == programma.canonicalFilePath();
}

void CompattaFile(AppContext &ctx, const QString &cartella)
{
    const QString db = fileDati(cartella, kFileDatabase);
    if (!QFileInfo(db).isFile())
        throw AppError::conSeguito(Errori::kFileNonTrovato, QStringLiteral(": ") + QDir::toNativeSeparators(db));

    // Rows left by every computer go: after a compaction nobody holds a
    // table, since nobody has the database open.
    if (!ApriConnessione(ctx, ctx.Conn, db, int(TipoConnessione::Database)))
        throw AppError(AdoErrore::kUnspecified, QStringLiteral("Impossibile aprire ") + QDir::toNativeSeparators(db));
    if (!ctx.Conn.execute(QStringLiteral("DELETE FROM LOCKS"))) {
        const QString errore = ctx.Conn.lastErrorText();
        ctx.Conn.close();
        throw AppError(AdoErrore::kUnspecified, errore);
    }
    ctx.Conn.close();

    rimuoviSeEsiste(fileDati(cartella, kFileNuovo));
    const QString nuovo = QDir(cartella).filePath(QLatin1String(kFileNuovo));
    {
        DbConnection c;
        if (!c.open(db, DbConnection::Mode::ReadWrite))
            throw AppError(AdoErrore::kUnspecified, c.lastErrorText());
        if (!c.execute(QStringLiteral("VACUUM INTO ?"), {nuovo})) {
            const QString errore = c.lastErrorText();
            c.close();
            throw AppError(AdoErrore::kUnspecified, errore);
        }
        c.close();
    }
    verificaNuovo(nuovo);
    // The new file is shared by the same users as the old one.
    QFile::setPermissions(nuovo, QFile(db).permissions());
    sincronizza(nuovo, false);

    rimuoviSeEsiste(fileDati(cartella, kFileBackup));
    const QString bak = QDir(cartella).filePath(QLatin1String(kFileBackup));
    faiBackup(db, bak);
    // One rename replaces the old name with the new file: there is no moment
    // without a database under the name quindaro.
    if (::rename(QFile::encodeName(nuovo).constData(), QFile::encodeName(db).constData()) != 0)
        erroreFile(QStringLiteral("Impossibile rinominare"), nuovo, errno);
    sincronizza(cartella, true);
}

EsitoCompattazione ChiudiDatabase(AppContext &ctx)
{
    if (ctx.Conn.isOpen() && !RilasciaTuttiLocks(ctx, ctx.Conn))
        throw AppError(AdoErrore::kUnspecified, ctx.Conn.lastErrorText().isEmpty()
                                                    ? QStringLiteral("Impossibile rilasciare i blocchi delle tabelle")
                                                    : ctx.Conn.lastErrorText());
    const bool server = ctx.Conn.isServer();
    ctx.Conn.close();
    appClock().processPending();

    const QString cartella = cartellaDi(ctx.PercorsoDati);
    if (server) {
        if (ctx.FileLdb)
            ctx.FileLdb->unlock();
        return EsitoCompattazione::Server;
    }
    if (!DatiNellaCartellaProgramma(ctx)) {
        if (ctx.FileLdb)
            ctx.FileLdb->unlock();
        return EsitoCompattazione::AltraCartella;
    }
    if (!ctx.FileLdb)
        ctx.FileLdb = std::make_shared<LockFile>(QDir(cartella).filePath(QLatin1String(kFileLdb)));
    // The exclusive hold answers whether any other program has the database
    // open; held through the compaction, it also keeps a program that starts
    // meanwhile from opening the file until the new one is in place.
    if (!ctx.FileLdb->tryLockExclusive()) {
        ctx.FileLdb->unlock();
        return EsitoCompattazione::InUso;
    }
    struct Rilascio {
        LockFile &l;
        ~Rilascio() { l.unlock(); }
    } rilascio{*ctx.FileLdb};
    CompattaFile(ctx, cartella);
    return EsitoCompattazione::Compattato;
}
