// Per-user settings on top of the settings-file code, in a UTF-8 file.
#include "platform/UserSettings.h"

#include "platform/AppPaths.h"
#include "platform/ProfileFile.h"

#include <QDir>
#include <QFile>

namespace {

// Stores per-user settings in one ini file, under sections that join the application name and the
// section name. Saving wraps a value in quotes and escapes when the file format would otherwise
// change it, and reading takes the raw value and undoes that, so quote and unquote must stay exact
// opposites. GetSetting reads the file on each call, whereas SettingsSection loads a section once
// and answers from memory, so it does not see later saves.
constexpr ProfileEncoding kEncoding = ProfileEncoding::Utf8;

// " MyApp " and "Main" give "MYAPP\Main". A blank part gives an empty result, which callers take
// as a sign to stop before touching the file.
QString fileSection(const QString &appName, const QString &section)
{
    const QString app = appName.trimmed().toUpper();
    const QString sec = section.trimmed();
    if (app.isEmpty() || sec.isEmpty())
        return QString();
    return app + QLatin1Char('\\') + sec;
}

bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\r' || u == '\n' || u == '\v' || u == '\f';
}

// The length test matters for a value that is one lone quote: it is both first and last character,
// and would be read back as nothing.
bool enclosedIn(const QString &v, QChar q)
{
    return v.size() >= 2 && v.front() == q && v.back() == q;
}

// Backslashes alone need no quotes, since unquote decodes escapes only between double quotes:
// C:\new is stored and read as it stands.
bool needsQuotes(const QString &v)
{
    if (v.isEmpty())
        return false;
    return isBlank(v.front()) || isBlank(v.back()) || enclosedIn(v, QLatin1Char('"'))
        || enclosedIn(v, QLatin1Char('\'')) || v.contains(QLatin1Char('\n')) || v.contains(QLatin1Char('\r'));
}

// Backslashes are doubled so that the text \n inside a quoted value does not come back as a line
// break. Inner double quotes stay bare, because unquote looks only at the outer pair.
QString quote(const QString &v)
{
    QString out;
    out.reserve(v.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : v) {
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else
            out += c;
    }
    out += QLatin1Char('"');
    return out;
}

QString unquote(const QString &raw)
{
    // Single quotes are removed without decoding escapes. Saving never adds them: a value that has
    // its own is wrapped in double quotes, so it returns with them.
    if (enclosedIn(raw, QLatin1Char('\'')))
        return raw.mid(1, raw.size() - 2);
    if (!enclosedIn(raw, QLatin1Char('"')))
        return raw;
    QString out;
    const qsizetype end = raw.size() - 1;
    out.reserve(end);
    for (qsizetype i = 1; i < end; ++i) {
        const QChar c = raw.at(i);
        // The limit keeps the closing quote out of an escape: in "C:\" the last backslash has no
        // partner before the end and is kept as text.
        if (c == QLatin1Char('\\') && i + 1 < end) {
            const QChar n = raw.at(i + 1);
            QChar decoded;
            if (n == QLatin1Char('\\'))
                decoded = n;
            else if (n == QLatin1Char('r'))
                decoded = QLatin1Char('\r');
            else if (n == QLatin1Char('n'))
                decoded = QLatin1Char('\n');
            // A null character marks an unknown escape. For a known one the second character is
            // skipped too, so that \\n gives a backslash and an n, not a backslash and a line
            // break.
            if (!decoded.isNull()) {
                out += decoded;
                ++i;
                continue;
            }
        }
        out += c;   // an unknown escape in a hand-edited file stays as written
    }
    return out;
}

// The folder is created for the owner only, like the file in it.
bool ensureFolder()
{
    const QString folder = AppPaths::userConfigFolder();
    // A folder that already exists keeps its permissions; only one created here is narrowed to its
    // owner.
    if (QDir(folder).exists())
        return true;
    if (!QDir().mkpath(folder))
        return false;
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

} // namespace

QString UserSettingsFile()
{
    return QDir(AppPaths::userConfigFolder()).filePath(QStringLiteral("settings.ini"));
}

QString GetSetting(const QString &appName, const QString &section, const QString &key, const QString &def)
{
    const QString sec = fileSection(appName, section);
    if (sec.isEmpty() || key.trimmed().isEmpty())
        return def;
    // The raw read leaves the quotes for unquote, which needs them to know whether escapes apply.
    // A key present with an empty value gives that empty value, not the default.
    const std::optional<QString> raw = GetPrivateProfileRawValue(sec, key, UserSettingsFile(), kEncoding);
    return raw ? unquote(*raw) : def;
}

SettingsSection::SettingsSection(const QString &appName, const QString &section)
{
    const QString sec = fileSection(appName, section);
    if (sec.isEmpty())
        return;
    // Keys are case-folded here and again in value(), so both must fold alike. Values stay raw
    // until they are looked up.
    for (auto &[key, value] : GetPrivateProfileSection(sec, UserSettingsFile(), kEncoding))
        m_values.insert(key.toCaseFolded(), value);
}

QString SettingsSection::value(const QString &key, const QString &def) const
{
    if (key.trimmed().isEmpty())
        return def;
    // The key is cut at its first NUL character and then stripped of blanks at both ends, so "
    // Left " finds the entry "left".
    qsizetype b = 0, e = key.indexOf(QChar(0));
    if (e < 0)
        e = key.size();
    while (b < e && isBlank(key.at(b)))
        ++b;
    while (e > b && isBlank(key.at(e - 1)))
        --e;
    const auto trovato = m_values.constFind(key.mid(b, e - b).toCaseFolded());
    return trovato != m_values.constEnd() ? unquote(*trovato) : def;
}

void SaveSetting(const QString &appName, const QString &section, const QString &key, const QString &value)
{
    const QString sec = fileSection(appName, section);
    if (sec.isEmpty() || key.trimmed().isEmpty() || !ensureFolder())
        return;
    const QString v = value.isNull() ? QString(QLatin1String("")) : value;   // saving never deletes
    WritePrivateProfileString(sec, key, needsQuotes(v) ? quote(v) : v, UserSettingsFile(), true, kEncoding);
}

void SaveSettings(const QString &appName, const QString &section, const QList<std::pair<QString, QString>> &values)
{
    const QString sec = fileSection(appName, section);
    if (sec.isEmpty() || !ensureFolder())
        return;
    ProfileValues righe;
    righe.reserve(values.size());
    for (const auto &[key, value] : values) {
        // One blank key drops the whole batch before anything is written, in keeping with the
        // all-or-nothing rewrite below.
        if (key.trimmed().isEmpty())
            return;
        const QString v = value.isNull() ? QString(QLatin1String("")) : value;
        righe.append({key, needsQuotes(v) ? quote(v) : v});
    }
    WritePrivateProfileStrings(sec, righe, UserSettingsFile(), true, kEncoding);
}

// A null key passes on purpose and deletes the whole section, while an empty or blank one is
// refused.
void DeleteSetting(const QString &appName, const QString &section, const QString &key)
{
    const QString sec = fileSection(appName, section);
    if (sec.isEmpty() || (!key.isNull() && key.trimmed().isEmpty()))
        return;
    WritePrivateProfileString(sec, key, QString(), UserSettingsFile(), true, kEncoding);
}
