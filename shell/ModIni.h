// The settings-file routines every window uses: the data folder's and the
// program folder's Quindaro.ini, FISKORA2.INI and the supplier-list presets,
// read and written with the profile-file rules (names without regard to
// letter case, values trimmed and unquoted, at most 254 characters, the
// default for anything missing, failures silent).
//
// Every value is read from the file when it is asked for: several
// workstations may share the data folder's file, and a value another one
// wrote counts at the next read.
#pragma once

#include <QString>

// The section a caller gets when it names none: the application's title.
inline constexpr const char *kSezioneApplicazione = "Quindaro";
// The application's settings file, in the data folder and in the program folder.
inline constexpr const char *kFileIniApplicazione = "Quindaro.ini";
// The supplier-list import's presets, in the data folder.
inline constexpr const char *kFileIniImporter = "importer.ini";

// Points GetIni and PutIni at the Quindaro.ini of `percorsoDati`, the data
// folder ("" for the platform's data folder), and keeps that folder for the
// data folder's other files.
void InitIni(const QString &percorsoDati);

// Full path of the file of GetIni and PutIni; "" until InitIni runs.
QString PercorsoIni();
// Full path of the file of GetIniData and PutIniData: the data folder's
// Quindaro.ini. Start-up sets it once; until then it follows the data folder.
QString PercorsoIniDati();
void SetPercorsoIniDati(const QString &path);

// The key's value in `section` of `file` (a full path), or `def` when the
// file, the section or the key is missing. A null section means "Quindaro".
QString GetIniFile(const QString &key, const QString &def, const QString &file,
                   const QString &section = QString());
QString GetIni(const QString &key, const QString &def, const QString &section = QString());
QString GetIniData(const QString &key, const QString &def, const QString &section = QString());

// Writes the key, creating the file, the section or the key as needed. A
// write that cannot be done is lost without a word, as callers expect.
void PutIni(const QString &key, const QString &value, const QString &section = QString());
void PutIniData(const QString &key, const QString &value, const QString &section = QString());

// The supplier-list import keeps its presets in importer.ini of the data
// folder through these routines of its own. It used to repoint PercorsoIni
// at that file, after which every other window's GetIni and PutIni landed in
// importer.ini until the next electronic invoice reset the path; with a path
// of its own nothing else is redirected.
QString PercorsoIniImporter();
QString GetIniImporter(const QString &key, const QString &def, const QString &section = QString());
void PutIniImporter(const QString &key, const QString &value, const QString &section = QString());
