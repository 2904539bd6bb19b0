// The program's text log: one object bound to one file, appending one line
// per call (optionally after a separator line and behind a time stamp) and
// keeping the file under a size cap by cutting its oldest lines, at a line
// boundary, before each append. The file is opened and closed on every
// line, so other programs may read or delete it between two writes.
//
// A failed open, write or close is offered to the holder through GetError;
// when nobody asks for a retry it is either swallowed (Silent) or put to the
// user as a Yes/No retry question.
#pragma once

#include <QObject>
#include <QString>
#include <optional>

class QFile;

class clsLogFile : public QObject
{
    Q_OBJECT

public:
    // A failure as the program numbers them: 53 file not found, 57 device
    // I/O error, 61 disk full, 70 permission denied, 75 path/file access
    // error, 76 path not found.
    struct ErrorRecord
    {
        long Number = 0;
        QString Description;
    };

    explicit clsLogFile(QObject *parent = nullptr);

    // Setters store the value and touch no file.
    long MaxLogLength() const { return m_maxLogLength; }   // bytes, 0 = no cap
    void setMaxLogLength(long bytes) { m_maxLogLength = bytes; }
    bool Silent() const { return m_silent; }
    void setSilent(bool silent) { m_silent = silent; }
    bool Active() const { return m_active; }
    void setActive(bool active) { m_active = active; }
    QString FileName() const { return m_fileName; }          // full path
    void setFileName(const QString &path) { m_fileName = path; }
    bool PrintTimeStamp() const { return m_printTimeStamp; }
    void setPrintTimeStamp(bool on) { m_printTimeStamp = on; }
    // The failure of the last write, cleared at the start of every write.
    const std::optional<ErrorRecord> &LastError() const { return m_lastError; }

    // Writes one line ("scrive una riga nel file di log"): the text, after a
    // separator line of 79 hyphens when asked, into the emptied file with
    // ClearFile, else appended after the size cap has been applied. True
    // when the line was written and the file closed.
    bool WriteLine(const QString &Riga, bool PrintSeparator = false, bool ClearFile = false);

    // The line as WriteLine writes it, time stamp included when on, without
    // the line end.
    QString FormatLine(const QString &Riga) const;

    // The file name, cap and switches of the program's shared log: FISKORA2.LOG
    // in the program folder, capped by LOGLENGTH of FISKORA2.INI's CONFIG
    // section (100000 when missing), time-stamped, silent, active.
    void ConfiguraLogCondiviso();

signals:
    // Raised on a failure with TryResume false ("Scatena un evento in caso di
    // errori"); a handler that sets it true has the failed step run again.
    void GetError(bool &TryResume);

private:
    enum class Esito { Fatto, Abbandonato };
    template <typename Step>
    Esito esegui(Step step);
    void TrimLog();

    QString m_fileName;
    bool m_active = false;
    bool m_silent = false;
    bool m_printTimeStamp = false;
    std::optional<ErrorRecord> m_lastError;
    long m_maxLogLength = 0;
};
