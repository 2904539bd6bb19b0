// What tells one state of a file from another without reading it: device,
// inode, size and the two change times to the nanosecond. A file replaced
// (written elsewhere and renamed over) or written in place reads different.
#pragma once

#include <QFile>
#include <QString>
#include <optional>
#include <ctime>
#include <sys/stat.h>

struct IdentitaFile
{
    dev_t dispositivo = 0;
    ino_t inode = 0;
    off_t dimensione = 0;
    timespec modificato{};
    timespec cambiato{};

    // Empty when the file is not there (or not a plain file).
    static std::optional<IdentitaFile> di(const QString &path)
    {
        struct stat st;
        if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
            return std::nullopt;
        return IdentitaFile{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    }

    bool operator==(const IdentitaFile &o) const
    {
        return dispositivo == o.dispositivo && inode == o.inode && dimensione == o.dimensione
            && modificato.tv_sec == o.modificato.tv_sec && modificato.tv_nsec == o.modificato.tv_nsec
            && cambiato.tv_sec == o.cambiato.tv_sec && cambiato.tv_nsec == o.cambiato.tv_nsec;
    }
    bool operator!=(const IdentitaFile &o) const { return !(*this == o); }

    // Whether what was read of the file at this identity can stand for it
    // later. A file changed less than two seconds before it was read may
    // change again within the same time stamp (a coarse one, on some
    // disks), unseen: such a read is good for that moment only.
    bool durevole() const
    {
        timespec adesso{};
        ::clock_gettime(CLOCK_REALTIME, &adesso);
        return adesso.tv_sec - modificato.tv_sec > 2 && adesso.tv_sec - cambiato.tv_sec > 2;
    }
};
