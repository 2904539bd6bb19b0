// The library's error texts, its raise, and the daily log files with their
// header of system information.
#include "preview/ErrorManager.h"

#include "platform/Ansi.h"
#include "platform/AppError.h"
#include "platform/Clock.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QSysInfo>
#include <QWidget>
#include <cmath>
#include <dlfcn.h>
#include <pwd.h>
#include <sched.h>
#include <syslog.h>
#include <unistd.h>

namespace Pagora {

// Turns error numbers into texts, raises them as exceptions and keeps a log file per day.
// RaiseError composes the source and the text, hands both to WriteEvent and then throws;
// WriteEvent sends one entry to the system log and passes five lines to WriteLog. WriteLog works
// out the day's path from the application clock, creates folders as needed and, when the file is
// new, puts a header built by SystemInfo before the line. PlatformError throws directly, without
// recording. Log failures are swallowed, so they don't replace the error being raised.
Error::Error(int number, QString source, QString description)
    : m_number(number), m_source(std::move(source)), m_description(std::move(description))
{
    // The source and the description go in through one two-argument call, so a "%3" inside the
    // source stays plain text instead of being replaced. The members are read here because the
    // parameters have already been moved from. Number 1002 with source "Pagora.X" gives "1002
    // (Pagora.X): Invalid value.".
    m_what = QStringLiteral("%1 (%2): %3").arg(m_number).arg(m_source, m_description).toStdString();
}

// Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4. The rounded value must fit a qint64,
// since C++ leaves the conversion of NaN or a larger value undefined.
qint64 RoundEven(double v)
{
    return qint64(std::nearbyint(v));   // the default rounding mode is to nearest, ties to even
}

// The result is never empty, as an unlisted number falls to the default text. RaiseError therefore
// reaches its standard-text fallback only for numbers up to 1000.
QString ErrorText(int number)
{
    switch (number) {
    case 1001: return QStringLiteral("Invalid connection info.");
    case 1002: return QStringLiteral("Invalid value.");
    case 1030: return QStringLiteral("Unable to initialize ODBC API drivers!.");
    case 1031: return QStringLiteral("Could not allocate memory for connection\\statement Handle!.");
    case 1032: return QStringLiteral("Could not establish connection to ODBC driver!.");
    case 1033: return QStringLiteral("Error logging out of data source!.");
    case 1034: return QStringLiteral("Error unloading ODBC drivers!.");
    case 1035: return QStringLiteral("Error Freeing Environment From ODBC Drivers.");
    case 1039: return QStringLiteral("No data returned.");
    case 1050: return QStringLiteral("SQL driver error.");
    case 1051: return QStringLiteral("Invalid Data Source Type.");
    case 1052: return QStringLiteral("Error importing data.");
    case 1060: return QStringLiteral("Invalid decryption password was passed.");
    case 1061: return QStringLiteral("Function CryptoAcquireContext failed");
    case 1062: return QStringLiteral("Function CryptCreateHash failed");
    case 1063: return QStringLiteral("Function CryptHashData failed");
    case 1064: return QStringLiteral("Function CryptDeriveKey failed");
    case 1065: return QStringLiteral("Function CryptEncrypt failed");
    case 1066: return QStringLiteral("Data might be corrupted (Invalid Checksum).");
    case 1070: return QStringLiteral("Invalid Object Type.");
    case 1071: return QStringLiteral("Form already loaded.");
    case 1072: return QStringLiteral("Object does not exist.");
    case 1073: return QStringLiteral("Invalid property name.");
    case 1074: return QStringLiteral("Invalid Device Context.");
    case 1075: return QStringLiteral("Invalid property usage at this time.");
    case 1076: return QStringLiteral("Invalid StartUp module.");
    case 1080: return QStringLiteral("No more than 10 timers allowed per class.");
    case 1081: return QStringLiteral("Can't create system timer.");
    case 1082: return QStringLiteral("No printers defined.");
    case 1083: return QStringLiteral("File does not exist.");
    case 1084: return QStringLiteral("Invalid file format or signature.");
    case 1090: return QStringLiteral("Symbol already defined.");
    case 1091: return QStringLiteral("Symbol not defined.");
    case 1092: return QStringLiteral("Invalid Empty Stack Call.");
    case 13080: return QStringLiteral("Base Window Procedure (SubClass).");
    case 13081: return QStringLiteral("Can't subclass window");
    case 13082: return QStringLiteral("Message already handled by another class");
    case 13083: return QStringLiteral("Invalid window");
    case 13084: return QStringLiteral("Can't modify external window");
    default: return QStringLiteral("Unknown error.");
    }
}

namespace {

// The standard text of a run-time error, from the program's one table; a
// number the table has no text for is the application's own.
QString StandardText(int number)
{
    const QString testo = TestoErrore(number);
    return testo.isEmpty() ? QStringLiteral("Errore definito dall'applicazione o dall'oggetto") : testo;
}

QString Dashes(int n, char c) { return QString(n, QLatin1Char(c)); }

// "##0.0#%": one decimal always, a second one when it is not zero.
QString Percent(double share)
{
    // Two decimals are printed and a final zero is cut: 0.5 gives "50.00" and then "50.0%", while
    // 0.1234 stays "12.34%". The decimal sign follows the default locale.
    QString s = QLocale().toString(share * 100.0, 'f', 2);
    if (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    return s + QLatin1Char('%');
}

// Rounds to the nearest whole Kb, halves upwards for sizes: 1536 bytes is 1.5 and prints as 2.
QString Kb(qint64 bytes) { return QLocale().toString(qint64(std::llround(double(bytes) / 1024.0))); }

// An unreadable file gives an empty string, which the field readers below turn into an empty text
// or 0, so the report is still completed.
QString ProcFile(const char *path)
{
    QFile f(QString::fromLatin1(path));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(f.readAll());
}

// Returns the value from the first matching line, so with several processors the first one
// described is reported. The key is trimmed because padding may stand before the colon, and the
// cut is made at the first colon, so a value may hold others.
QString CpuField(const QString &cpuinfo, const char *key)
{
    for (const QString &line : cpuinfo.split(QLatin1Char('\n'))) {
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0 && line.left(colon).trimmed() == QLatin1String(key))
            return line.mid(colon + 1).trimmed();
    }
    return QString();
}

qint64 MemField(const QString &meminfo, const char *key)
{
    for (const QString &line : meminfo.split(QLatin1Char('\n'))) {
        // The colon is part of the match, so a longer field name starting with the same letters is
        // not taken. "MemTotal:   16384 kB" is cut to "16384", then multiplied by 1024 to give
        // 16777216 bytes.
        if (line.startsWith(QLatin1String(key) + QLatin1Char(':')))
            return line.mid(int(qstrlen(key)) + 1).trimmed().split(QLatin1Char(' ')).value(0).toLongLong() * 1024;
    }
    return 0;
}

QString LogLine(const QString &text)
{
    const QDateTime now = appClock().now();
    // The hour is added as a bare number, so it has no leading zero: five past nine and seven
    // seconds reads "9:05.07".
    return QStringLiteral("[") + now.toString(QStringLiteral("yyyy-MM-dd ")) + QString::number(now.time().hour())
           + QLatin1Char(':') + now.toString(QStringLiteral("mm.ss")) + QStringLiteral("] ") + text;
}

} // namespace

void PlatformError(ErroreSistema number, const QString &source)
{
    throw Error(int(number), source, StandardText(int(number)));
}

void RaiseError(int number, const QString &className, const QString &member, const QString &description, int line)
{
    QString source = QLatin1String(kLibraryName) + QLatin1Char('.') + className;
    if (!member.isEmpty())
        source += QLatin1Char('.') + member;
    if (line != 0)
        source += QLatin1Char('.') + QString::number(line);
    QString text = description;
    if (text.isEmpty() && number > 1000)
        text = ErrorText(number);
    // Recording must come before the throw, which ends the function. For a number up to 1000
    // without a description, the log gets the empty text, and only the thrown error carries the
    // standard one.
    WriteEvent(text, source, number);
    throw Error(number, source, text.isEmpty() ? StandardText(number) : text);
}

void WriteEvent(const QString &description, const QString &source, int number)
{
    const QDateTime now = appClock().now();
    const QString head = QStringLiteral("Error [") + now.toString(QStringLiteral("MM-dd-yyyy ")) +
                         QString::number(now.time().hour()) + now.toString(QStringLiteral(":mm")) + QStringLiteral("] ");
    QString code;
    // The cast to unsigned lets a negative number print as its 32-bit pattern: 1002 becomes "[CD
    // 0x3EA] " and -1 becomes "[CD 0xFFFFFFFF] ". Zero adds no code.
    if (number != 0)
        code = QStringLiteral("[CD 0x") + QString::number(uint(number), 16).toUpper() + QStringLiteral("] ");
    code += description;
    const QString label = source.isEmpty() ? QStringLiteral("Unknown Source") : QStringLiteral("Source: ") + source;
    const QByteArray entry = (head + code + QStringLiteral(", ") + label).toUtf8();
    // openlog may keep the pointer it is given instead of copying the name, so the name must
    // outlive the call; kLibraryName is a static constant.
    openlog(kLibraryName, LOG_PID, LOG_USER);
    // The entry is passed as an argument to "%s", so percent signs in a description are not read
    // as format directives.
    syslog(LOG_ERR, "%s", entry.constData());
    closelog();

    // The lines need to be modifiable strings because WriteLog takes a reference and may shorten
    // its argument.
    QString lines[] = {Dashes(50, '-'), head, code, source, Dashes(50, '-')};
    for (QString &l : lines)
        WriteLog(l);
}

QString SystemInfo()
{
    QStringList out;
    QString user;
    // getpwuid returns null when the effective user id has no account entry; the name then stays
    // empty and the placeholder below is used.
    if (const passwd *pw = getpwuid(geteuid()))
        user = QString::fromLocal8Bit(pw->pw_name);
    out << QStringLiteral("Logged User: ") + (user.isEmpty() ? QStringLiteral("[No Logged]") : user);

    const QString host = QSysInfo::machineHostName().trimmed();
    QString ip;
    // This lookup blocks until the resolver answers. The first IPv4 address is kept; when there is
    // none, the line ends in "(IP )".
    const QHostInfo info = QHostInfo::fromName(host);
    for (const QHostAddress &a : info.addresses()) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol) {
            ip = a.toString();
            break;
        }
    }
    out << QStringLiteral("Workstation: ") + host + QStringLiteral(" (IP ") + ip + QLatin1Char(')');

    // Splitting at dots and dashes separates the release suffix: "5.15.0-91-generic" prints as
    // 5.15.0, and "6.5.0" as 6.05.0. value() gives an empty string for a missing part, so a short
    // version causes no out-of-range access.
    const QStringList kernel = QSysInfo::kernelVersion().split(QRegularExpression(QStringLiteral("[.-]")));
    out << QStringLiteral("Op. System:  ") + QSysInfo::prettyProductName() + QStringLiteral(" v") + kernel.value(0) +
               QLatin1Char('.') + kernel.value(1).rightJustified(2, QLatin1Char('0')) + QLatin1Char('.') +
               kernel.value(2);

    const QString cpuinfo = ProcFile("/proc/cpuinfo");
    QString cpu = CpuField(cpuinfo, "model name");
    if (cpu.isEmpty())
        cpu = QStringLiteral("[Unknown]");
    const QString mhz = CpuField(cpuinfo, "cpu MHz").section(QLatin1Char('.'), 0, 0);
    if (!mhz.isEmpty())
        cpu += QLatin1Char(' ') + mhz + QStringLiteral(" MHz");
    const QString vendor = CpuField(cpuinfo, "vendor_id");
    if (!vendor.isEmpty())
        cpu += QStringLiteral(" (") + vendor + QStringLiteral(") ");
    const long count = sysconf(_SC_NPROCESSORS_CONF);
    if (count > 1) {
        cpu_set_t set;
        CPU_ZERO(&set);
        quint64 mask = 0;
        if (sched_getaffinity(0, sizeof set, &set) == 0) {
            // Bit i stands for processor i, so four usable processors give 1+2+4+8 = 15. The mask
            // has 64 bits, hence the limit; it stays 0 if the affinity can't be read.
            for (int i = 0; i < 64 && i < CPU_SETSIZE; ++i)
                if (CPU_ISSET(i, &set))
                    mask |= quint64(1) << i;
        }
        cpu += QLatin1Char(' ') + QString::number(count) + QStringLiteral(" processors (#") + QString::number(mask) +
               QStringLiteral(" active)");
    }
    out << QStringLiteral("Processors:  ") + cpu;

    const QString meminfo = ProcFile("/proc/meminfo");
    const qint64 total = MemField(meminfo, "MemTotal"), avail = MemField(meminfo, "MemAvailable");
    // The test on the total avoids a division by zero when the memory fields could not be read;
    // the share then prints as "0.0%".
    out << QStringLiteral("RAM Memory:  ") + Kb(avail) + QStringLiteral(" / ") + Kb(total) + QStringLiteral(" Kb (") +
               Percent(total > 0 ? double(avail) / double(total) : 0.0) + QStringLiteral(" Free)");

    const QStorageInfo disk = QStorageInfo::root();
    if (disk.isValid() && disk.bytesTotal() > 0)
        out << QStringLiteral("Disk Space:  ") + Kb(disk.bytesFree()) + QStringLiteral(" / ") + Kb(disk.bytesTotal()) +
                   QStringLiteral(" Kb (") + Percent(double(disk.bytesFree()) / double(disk.bytesTotal())) +
                   QStringLiteral(" Free)");
    else
        out << QStringLiteral("Disk Space: [Unknown]");
    return out.join(QLatin1String(kCrLf));
}

QString LogRootFolder()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative path counts as unset, so the log location doesn't depend on the working
    // directory.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    // cleanPath drops a trailing separator, so the one callers rely on is added afterwards.
    return QDir::cleanPath(base + QStringLiteral("/QUINDARO")) + QLatin1Char('/');
}

QString LogFilePath(const QDate &day)
{
    // The slashes in the date format become path separators, giving a folder per month and a file
    // per day.
    return LogRootFolder() + QLatin1String(kLibraryName) + QStringLiteral("Log") + day.toString(QStringLiteral("yyyy/MM/dd")) +
           QStringLiteral(".log");
}

bool FolderExists(const QString &path) { return QFileInfo(path).isDir(); }

bool MakePath(QString &path)
{
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    for (int i = 0; i < path.size(); ++i) {
        if (path.at(i) != QLatin1Char('/') || i == 0)
            continue;
        const QString prefix = path.left(i + 1);
        // mkdir makes a single level and fails on an existing folder, so prefixes are tried from
        // the shortest and tested first. For "/a/b" they are "/a/" and "/a/b/"; the leading slash
        // is skipped.
        if (!FolderExists(prefix) && !QDir().mkdir(prefix))
            return false;
    }
    return true;
}

void WriteLog(QString &text)
{
    // One reading of the date serves both the file name and the header, so the two agree even
    // around midnight.
    const QDate today = appClock().now().date();
    const QString file = LogFilePath(today);
    // A separate string is needed because MakePath appends a separator to its argument. Its result
    // is not tested: if a folder is missing, the open below fails and the line is dropped.
    QString folder = QFileInfo(file).path();
    if (!FolderExists(folder))
        MakePath(folder);
    if (text.endsWith(QLatin1String(kCrLf)))
        text.chop(2);
    const QString line = LogLine(text) + QLatin1String(kCrLf);

    // This must be asked before opening, since opening for append creates the file and the header
    // would then never be written.
    const bool fresh = !QFileInfo::exists(file);
    QFile f(file);
    if (!f.open(QIODevice::Append))
        return;
    if (fresh) {
        QString header = Dashes(50, '=') + QLatin1String(kCrLf);
        header += QLatin1String(kLibraryName) + QStringLiteral(" v") + QString::number(kVersionMajor) + QLatin1Char('.') +
                  QString::number(kVersionMinor);
        if (kVersionRevision > 0)
            header += QStringLiteral(" (Rev. ") + QString::number(kVersionRevision) + QLatin1Char(')');
        header += QLatin1String(kCrLf);
        header += QStringLiteral("Aplication log file for ") + QLocale().toString(today, QStringLiteral("MMM dd, yyyy")) +
                  QLatin1String(kCrLf);
        header += Dashes(50, '-') + QLatin1String(kCrLf);
        // The system details, with their blocking host lookup, are gathered only when the day's
        // file is started, not for later lines.
        header += SystemInfo() + QLatin1String(kCrLf);
        header += Dashes(50, '=') + QLatin1String(kCrLf);
        f.write(ToAnsi(header));
    }
    f.write(ToAnsi(line));
}

namespace {
// Only the address matters, not the value: being defined here, it lies inside the binary that
// contains this code, which is what LibraryFolder looks up.
int g_anchor = 0;
}

QString LibraryFolder()
{
    Dl_info info{};
    // dladdr returns zero when no loaded object contains the address; the working directory is the
    // fallback. absolutePath also resolves a relative file name.
    if (dladdr(static_cast<const void *>(&g_anchor), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() + QLatin1Char('/');
    return QDir::currentPath() + QLatin1Char('/');
}

void UseClock(Clock *clock) { setAppClock(clock); }

MsgBoxHandler UseMsgBoxHandler(MsgBoxHandler handler) { return SetMsgBoxHandler(std::move(handler)); }

bool IsOwnProcessWindow(const QWidget *window)
{
    // Every QWidget lives in this process; a window of another process cannot
    // reach us as one, so only a missing window fails the check.
    return window != nullptr;
}

} // namespace Pagora
