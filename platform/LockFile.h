// The lock file beside the shop database (quindaro.ldb), standing in for the
// one the database engine kept while any connection had the file open. Here
// the file itself stays; what counts is the lock on it: every running program
// holds a shared lock for as long as it has the database open, and the
// compaction at shutdown needs the exclusive one, which it gets only while no
// other program (on this machine or another sharing the folder) holds any.
//
// The lock belongs to the open file, not to the process: it ends when the
// file is closed or the process dies, so a crashed program never blocks the
// next compaction. Child processes the program starts do not inherit it.
#pragma once

#include <QString>

class LockFile
{
public:
    enum class Stato { Nessuno, Condiviso, Esclusivo };

    explicit LockFile(const QString &path);
    ~LockFile();
    LockFile(const LockFile &) = delete;
    LockFile &operator=(const LockFile &) = delete;

    QString path() const { return m_path; }
    Stato stato() const { return m_stato; }

    // Takes the shared lock, creating the file when missing. With `attendi`
    // it waits while another program holds the exclusive one (a compaction
    // in progress); without it a held exclusive lock answers false at once.
    bool lockShared(bool attendi = true);
    // Takes the exclusive lock without waiting: false while any other holder
    // (shared or exclusive) exists. A shared lock of this object is given up
    // first, so a false answer leaves this object holding nothing.
    bool tryLockExclusive();
    // Gives up whatever this object holds and closes the file.
    void unlock();

    // Why the last call failed ("" after a success).
    QString errorString() const { return m_errore; }

private:
    bool apri();

    QString m_path;
    int m_fd = -1;
    Stato m_stato = Stato::Nessuno;
    QString m_errore;
};
