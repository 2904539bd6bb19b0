// Per-user settings of the program, where the registry under the program's
// name used to keep them.
//
// Layout: one file, settings.ini in AppPaths::userConfigFolder(), created
// with its folder on the first save and readable by its owner only (it holds
// the mail password). Each registry section is a file section named
// "<APPLICATION>\<section>", the application name in capitals, e.g.
//
//     [QUINDARO\ECR]
//     MODEL=0
//
// Application names, sections and keys match without regard to letter case,
// as registry names did, so "Quindaro" and "QUINDARO" are one application.
//
// The file is UTF-8, so a value holds any Unicode text. A value that would
// not survive as a plain settings line (blanks at either end, enclosing
// quotes, a line break) is written in double quotes, with '\' written "\\"
// and line breaks "\r" and "\n" inside them; every other value stands as is.
// Names keep the settings-file rules (no line break, no ']' in a section, no
// '=' in a key): a save under another name is ignored.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <utility>

// The value, or `def` when the application, section or key has none.
// An empty stored value is returned as empty, not as the default.
QString GetSetting(const QString &appName, const QString &section, const QString &key,
                   const QString &def = QString());

void SaveSetting(const QString &appName, const QString &section, const QString &key, const QString &value);

// One section read whole, from one reading of the file: each value as
// GetSetting would give it at that moment. For a caller that wants many keys
// of a section at once, which then all come from the same save.
class SettingsSection
{
public:
    SettingsSection(const QString &appName, const QString &section);
    QString value(const QString &key, const QString &def = QString()) const;

private:
    QHash<QString, QString> m_values;   // by case-folded key, as stored, quotes kept
};

// Several keys of one section in one rewrite of the file: all of them are
// saved or, when one has a name the file cannot hold or the write fails,
// none. For values that must never be seen half updated.
void SaveSettings(const QString &appName, const QString &section,
                  const QList<std::pair<QString, QString>> &values);

// Deletes one key, or with a null key the whole section.
void DeleteSetting(const QString &appName, const QString &section, const QString &key = QString());

// Full path of the settings file (which may not exist yet).
QString UserSettingsFile();
