// Settings files of the Windows "ini" kind: [section] headers over key=value
// lines, read and written with the rules the program's callers rely on.
//
// Reading: sections and keys match without regard to letter case; blanks
// around section and key arguments, keys and values are ignored; the first
// matching section and, inside it, the first matching key win; a value
// enclosed in matching double or single quotes loses them; lines whose first
// non-blank character is ';' are comments. A missing file, section or key
// gives the default.
//
// Writing rewrites the whole file through QSaveFile (never half a file on
// disk) and keeps every line it does not change byte for byte, with CR LF
// line ends; files with LF-only lines read fine. The file keeps its
// permissions; `secret` makes it readable by its owner only.
//
// A writer killed in the middle leaves its temporary file ("<name>.XXXXXX")
// beside the settings file. Each rewrite removes those of the same file that
// are stale: no process holds the lock that every writer of this program
// keeps on its temporary, and older than kTemporaneoScadutoSecondi. The age
// is what keeps a temporary safe in the moment between its creation and its
// lock, and those of older programs, which take no lock: a rewrite lasts
// milliseconds, so an hour is far beyond any live writer and beyond the usual
// clock difference between a workstation and a file server.
//
// The file is found in its folder whatever the letter case of its name, and
// created with the name as given when missing; '\' in a path counts as a
// folder separator, as in the paths the program builds. The text of a file
// is Windows-1252 unless a caller asks for UTF-8.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

enum class ProfileEncoding { Ansi, Utf8 };

inline constexpr int kTemporaneoScadutoSecondi = 3600;

// The value of `key` in `section` of `file`, at most bufferSize - 1
// characters (a longer value is cut, as by a caller's fixed buffer). The
// default, without its trailing blanks and cut to the same limit, when the
// file, the section or the key is missing.
QString GetPrivateProfileString(const QString &section, const QString &key, const QString &def,
                                const QString &file, int bufferSize = 256,
                                ProfileEncoding encoding = ProfileEncoding::Ansi);

// The value as it stands in the file, blanks around it removed but quotes
// kept and nothing cut; nothing when the file, section or key is missing.
// For callers that keep their own quoting inside values.
std::optional<QString> GetPrivateProfileRawValue(const QString &section, const QString &key, const QString &file,
                                                 ProfileEncoding encoding = ProfileEncoding::Ansi);

// The sections of the file in their order, each name once (first spelling).
QStringList GetProfileSectionNames(const QString &file, ProfileEncoding encoding = ProfileEncoding::Ansi);
// The keys of the first matching section in their order, each once.
QStringList GetProfileKeys(const QString &section, const QString &file,
                           ProfileEncoding encoding = ProfileEncoding::Ansi);

using ProfileValues = QList<std::pair<QString, QString>>;

// Every key of the first matching section with its value as the call above
// reads it (quotes kept), in their order, each key once as its first line
// has it: the whole section from one reading of the file, for a caller that
// wants many keys of it.
ProfileValues GetPrivateProfileSection(const QString &section, const QString &file,
                                       ProfileEncoding encoding = ProfileEncoding::Ansi);

// Writes key=value into the first matching section: the first matching key's
// line becomes "key=value" (the key spelt as passed), a missing key goes after
// the section's last key, a missing section is added at the end of the file,
// a missing file is created (its folder must exist). A null value deletes the
// key, a null key deletes the section (every section of that name, so that it
// is really gone).
//
// Refused, with the file left as it was: a section or key empty after
// trimming; a line break in the section, key or value; ']' in a section; '='
// in a key, or a key beginning with '[' or ';'. Each would otherwise write
// lines that read back as other keys or sections.
//
// False when the write is refused or the file cannot be read or written.
bool WritePrivateProfileString(const QString &section, const QString &key, const QString &value,
                               const QString &file, bool secret = false,
                               ProfileEncoding encoding = ProfileEncoding::Ansi);

// Several keys of one section in one rewrite, each as the call above would
// write it (a null value deletes its key), in the order given. Either every
// pair reaches the file or none does: a refused pair or a failed write leaves
// the file as it was. For values that must agree with each other, which a
// crash between two single writes would leave half updated.
bool WritePrivateProfileStrings(const QString &section, const ProfileValues &values, const QString &file,
                                bool secret = false, ProfileEncoding encoding = ProfileEncoding::Ansi);
