// Settings-file routines over the profile-file reader and writer.
#include "shell/ModIni.h"

#include "platform/AppPaths.h"
#include "platform/ProfileFile.h"

namespace {

// The callers' buffer holds 255 characters with the terminating NUL, so a
// value comes back with at most 254.
constexpr int kBufferIni = 255;

struct StatoIni
{
    QString cartellaDati;     // as InitIni last got it
    QString percorsoIni;
    QString percorsoIniDati;
};

StatoIni &stato()
{
    static StatoIni s;
    return s;
}

QString cartellaDati()
{
    QString dati = stato().cartellaDati;
    if (dati.isEmpty())
        dati = AppPaths::dataFolder();
    if (!dati.endsWith(QLatin1Char('/')) && !dati.endsWith(QLatin1Char('\\')))
        dati += QLatin1Char('/');
    return dati;
}

QString sezione(const QString &section)
{
    return section.isNull() ? QString::fromLatin1(kSezioneApplicazione) : section;
}

void scrivi(const QString &file, const QString &key, const QString &value, const QString &section)
{
    if (file.isEmpty())
        return;
    // A null value would delete the key; the callers mean an empty text.
    WritePrivateProfileString(sezione(section), key, value.isNull() ? QStringLiteral("") : value, file);
}

} // namespace

void InitIni(const QString &percorsoDati)
{
    stato().cartellaDati = percorsoDati;
    stato().percorsoIni = cartellaDati() + QLatin1String(kFileIniApplicazione);
}

QString PercorsoIni() { return stato().percorsoIni; }

QString PercorsoIniDati()
{
    const QString &p = stato().percorsoIniDati;
    return p.isEmpty() ? cartellaDati() + QLatin1String(kFileIniApplicazione) : p;
}

void SetPercorsoIniDati(const QString &path) { stato().percorsoIniDati = path; }

QString GetIniFile(const QString &key, const QString &def, const QString &file, const QString &section)
{
    return GetPrivateProfileString(sezione(section), key, def, file, kBufferIni);
}

QString GetIni(const QString &key, const QString &def, const QString &section)
{
    return GetIniFile(key, def, PercorsoIni(), section);
}

QString GetIniData(const QString &key, const QString &def, const QString &section)
{
    return GetIniFile(key, def, PercorsoIniDati(), section);
}

void PutIni(const QString &key, const QString &value, const QString &section)
{
    scrivi(PercorsoIni(), key, value, section);
}

void PutIniData(const QString &key, const QString &value, const QString &section)
{
    scrivi(PercorsoIniDati(), key, value, section);
}

QString PercorsoIniImporter() { return cartellaDati() + QLatin1String(kFileIniImporter); }

QString GetIniImporter(const QString &key, const QString &def, const QString &section)
{
    return GetIniFile(key, def, PercorsoIniImporter(), section);
}

void PutIniImporter(const QString &key, const QString &value, const QString &section)
{
    scrivi(PercorsoIniImporter(), key, value, section);
}
