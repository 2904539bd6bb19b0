// The text log with its size cap and its retry question.
#include "shell/clsLogFile.h"

#include "data/modGlobal.h"
#include "platform/Ansi.h"
#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"
#include "shell/ModIni.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr int kSeparatorLength = 79;
constexpr long kDefaultLogLength = 100000;

clsLogFile::ErrorRecord errore(long number)
{
    switch (number) {
    // The log words a missing file as the file system does, not as the table.
    case Errori::kFileNonTrovato: return {number, QStringLiteral("Impossibile trovare il file")};
    case Errori::kErroreIoPeriferica:
    case Errori::kDiscoPieno:
    case Errori::kPermessoNegato:
    case Errori::kPercorsoNonTrovato: return {number, TestoErrore(number)};
    default: return {Errori::kAccessoFile, TestoErrore(Errori::kAccessoFile)};
    }
}

clsLogFile::ErrorRecord erroreApertura(const QFile &f)
{
    const QFileInfo fi(f.fileName());
    if (!QFileInfo(fi.path()).isDir())
        return errore(Errori::kPercorsoNonTrovato);
    if (fi.isDir())
        return errore(Errori::kAccessoFile);
    if (f.error() == QFileDevice::PermissionsError)
        return errore(Errori::kPermessoNegato);
    return errore(Errori::kAccessoFile);
}

clsLogFile::ErrorRecord erroreScrittura(const QFile &f)
{
    return errore(f.error() == QFileDevice::ResourceError ? Errori::kDiscoPieno : Errori::kErroreIoPeriferica);
}

// The program builds its paths with '\' between folders; the name is found
// in its folder whatever its letter case.
QString percorso(const QString &fileName)
{
    QString p = fileName;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QFileInfo fi(p);
    return AppPaths::findFile(fi.path(), fi.fileName());
}

// Seconds since midnight with one or two decimals ("0.0#"), the locale's
// decimal mark.
QString secondi(double s)
{
    const qint64 centesimi = std::llround(s * 100.0);
    const qint64 interi = centesimi / 100;
    const int frazione = int(centesimi % 100);
    const QString punto = QLocale().decimalPoint();
    if (frazione % 10 == 0)
        return QString::number(interi) + punto + QString::number(frazione / 10);
    return QString::number(interi) + punto + QStringLiteral("%1").arg(frazione, 2, 10, QLatin1Char('0'));
}

using Risultato = std::optional<clsLogFile::ErrorRecord>;

Risultato scriviTutto(QFile &f, const QByteArray &bytes)
{
    if (f.write(bytes) != bytes.size() || !f.flush())
        return erroreScrittura(f);
    return std::nullopt;
}

Risultato chiudi(QFile &f)
{
    if (!f.isOpen())
        return std::nullopt;
    const bool flushed = f.flush();
    f.close();
    if (!flushed)
        return erroreScrittura(f);
    return std::nullopt;
}

} // namespace

clsLogFile::clsLogFile(QObject *parent) : QObject(parent) {}

template <typename Step>
clsLogFile::Esito clsLogFile::esegui(Step step)
{
    for (;;) {
        const Risultato r = step();
        if (!r)
            return Esito::Fatto;
        m_lastError = *r;
        bool tryResume = false;
        emit GetError(tryResume);
        if (tryResume)
            continue;
        if (m_silent)
            return Esito::Abbandonato;
        const QString domanda = QStringLiteral("Errore: ") + QString::number(r->Number) + QLatin1Char('-')
                                + r->Description + QStringLiteral(". Riprovo?");
        // A box that could not be shown (0) counts as No, or a failing step
        // would be retried for ever.
        if (MsgBoxW(domanda, MsgBoxStyle::kYesNo, ProgramTitle()) != MsgBoxAnswer::kYes)
            return Esito::Abbandonato;
    }
}

QString clsLogFile::FormatLine(const QString &Riga) const
{
    if (!m_printTimeStamp)
        return Riga;
    const Clock &clock = appClock();
    return clock.now().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + QStringLiteral(" - ")
           + secondi(clock.secondsSinceMidnight()) + QStringLiteral(" - ") + Riga;
}

bool clsLogFile::WriteLine(const QString &Riga, bool PrintSeparator, bool ClearFile)
{
    m_lastError.reset();
    if (!m_active || m_fileName.isEmpty())
        return false;

    QFile f(percorso(m_fileName));
    const QIODevice::OpenMode mode =
        ClearFile ? (QIODevice::WriteOnly | QIODevice::Truncate) : (QIODevice::WriteOnly | QIODevice::Append);
    if (!ClearFile)
        TrimLog();

    const auto abbandona = [&f]() {
        f.close();
        return false;
    };
    if (esegui([&]() -> Risultato { return f.open(mode) ? Risultato() : erroreApertura(f); })
        == Esito::Abbandonato)
        return abbandona();
    if (PrintSeparator) {
        const QByteArray sep = QByteArray(kSeparatorLength, '-') + kCrLf;
        if (esegui([&]() { return scriviTutto(f, sep); }) == Esito::Abbandonato)
            return abbandona();
    }
    const QByteArray riga = ToAnsi(FormatLine(Riga)) + kCrLf;
    if (esegui([&]() { return scriviTutto(f, riga); }) == Esito::Abbandonato)
        return abbandona();
    if (esegui([&]() { return chiudi(f); }) == Esito::Abbandonato)
        return abbandona();
    return true;
}

void clsLogFile::TrimLog()
{
    if (m_maxLogLength == 0)
        return;
    const QString path = percorso(m_fileName);
    const QFileInfo fi(path);
    // A log not yet written: the append creates it.
    if (!fi.exists())
        return;
    const qint64 length = fi.size();
    if (length <= m_maxLogLength)
        return;

    QFile f(path);
    if (esegui([&]() -> Risultato { return f.open(QIODevice::ReadWrite) ? Risultato() : erroreApertura(f); })
        == Esito::Abbandonato) {
        f.close();
        return;
    }
    QByteArray all;
    if (esegui(
            [&]() -> Risultato {
                f.seek(0);
                all = f.readAll();
                return f.error() == QFileDevice::NoError ? Risultato() : erroreScrittura(f);
            })
        == Esito::Abbandonato) {
        f.close();
        return;
    }

    // The cut point lies just after the discarded bytes; the line it falls in
    // goes too, through its line end (CR, or CR LF), so the kept part starts
    // at the beginning of a line. A cut right after a line end keeps the
    // next line whole.
    const qint64 n = all.size();
    qint64 start = length - m_maxLogLength + 1;
    const bool dopoFineRiga = start <= n
                              && ((all.at(start - 1) == '\r')
                                  || (all.at(start - 1) == '\n' && start >= 2 && all.at(start - 2) == '\r'));
    if (!dopoFineRiga) {
        const qint64 cr = start < n ? all.indexOf('\r', start) : -1;
        start = cr < 0 ? n : cr + 1;
    }
    if (start < n && all.at(start) == '\n' && all.at(start - 1) == '\r')
        ++start;
    const QByteArray kept = start < n ? all.mid(start) : QByteArray();

    if (esegui(
            [&]() -> Risultato {
                if (!f.seek(0) || f.write(kept) != kept.size() || !f.flush() || !f.resize(kept.size()))
                    return erroreScrittura(f);
                return std::nullopt;
            })
        == Esito::Abbandonato) {
        f.close();
        return;
    }
    // An error at this close does not keep the line from being appended.
    f.close();
}

void clsLogFile::ConfiguraLogCondiviso()
{
    setFileName(AppPaths::programFile(QStringLiteral("FISKORA2.LOG")));
    const QString cap = GetIniFile(QStringLiteral("LOGLENGTH"), QString::number(kDefaultLogLength),
                                   AppPaths::programFile(QStringLiteral("FISKORA2.INI")), QStringLiteral("CONFIG"));
    // Its leading number, rounded; a text that is no number gives 0, no cap.
    // A negative cap would empty the log at every line: it counts as none.
    const double bytes = std::round(ValNum(cap));
    setMaxLogLength(bytes > 0 ? long(std::min(bytes, double(std::numeric_limits<int32_t>::max()))) : 0);
    setSilent(true);
    setPrintTimeStamp(true);
    setActive(true);
}
