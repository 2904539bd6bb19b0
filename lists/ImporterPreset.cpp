// The presets of importer.ini and the values the import writes back.
#include "lists/ImporterPreset.h"

#include "platform/Ansi.h"
#include "platform/AppError.h"
#include "platform/ProfileFile.h"
#include "shell/ModIni.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

// --- keyed lists ----------------------------------------------------------

template <class T> int ListaChiavi<T>::indice(const QString &chiave) const
{
    for (size_t i = 0; i < m_chiavi.size(); ++i)
        if (m_chiavi[i].compare(chiave, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

template <class T> const T &ListaChiavi<T>::Item(int posizione) const
{
    if (posizione < 1 || posizione > Count())
        throw AppError(Errori::kIndiceFuoriIntervallo);
    return m_voci[size_t(posizione - 1)];
}

template <class T> const T &ListaChiavi<T>::Item(const QString &chiave) const
{
    const int i = indice(chiave);
    if (i < 0)
        throw AppError(Errori::kArgomentoNonValido);
    return m_voci[size_t(i)];
}

template <class T> const T *ListaChiavi<T>::Trova(const QString &chiave) const
{
    const int i = indice(chiave);
    return i < 0 ? nullptr : &m_voci[size_t(i)];
}

template <class T> void ListaChiavi<T>::Remove(int posizione)
{
    if (posizione < 1 || posizione > Count())
        throw AppError(Errori::kIndiceFuoriIntervallo);
    m_chiavi.erase(m_chiavi.begin() + (posizione - 1));
    m_voci.erase(m_voci.begin() + (posizione - 1));
}

template <class T> void ListaChiavi<T>::Remove(const QString &chiave)
{
    const int i = indice(chiave);
    if (i < 0)
        throw AppError(Errori::kArgomentoNonValido);
    Remove(i + 1);
}

template <class T> const T &ListaChiavi<T>::aggiungi(const QString &chiave, T voce)
{
    if (indice(chiave) >= 0)
        throw AppError(Errori::kChiaveDuplicata);
    m_chiavi.push_back(chiave);
    m_voci.push_back(std::move(voce));
    return m_voci.back();
}

template class ListaChiavi<PresetField>;
template class ListaChiavi<IvaAssociation>;

const PresetField &PresetFields::Add(const QString &FieldName, const QString &FieldOp, const QVariant &FieldValue,
                                     const QVariant &FieldValue2, const QVariant &FieldValue3)
{
    return aggiungi(FieldName, PresetField{FieldName, FieldOp, FieldValue, FieldValue2, FieldValue3});
}

const IvaAssociation &IvaAssociations::Add(const QString &Key, const QString &Value)
{
    IvaAssociation a;
    a.Key = Key;
    a.SetValue(Value);
    return aggiungi(Key, a);
}

// --- importer.ini ---------------------------------------------------------

namespace {

QString leggi(const QString &file, const QString &sezione, const QString &chiave, const QString &def)
{
    return GetIniFile(chiave, def, file, sezione);
}

QString chiaveN(const char *prefisso, int n) { return QLatin1String(prefisso) + QString::number(n); }

// A number of the file read as VB reads it: decimal, rounded to a whole
// number; text that is no number reads as 0.
int intero(const QString &testo)
{
    bool ok = false;
    const double v = testo.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return 0;
    return int(std::nearbyint(v));   // halves to even, as the design's conversion
}

} // namespace

QString PercorsoImporter(const QString &percorsoDati)
{
    QString p = percorsoDati;
    if (!p.isEmpty() && !p.endsWith(QLatin1Char('/')) && !p.endsWith(QLatin1Char('\\')))
        p += QLatin1Char('/');
    return p + QLatin1String(kFileIniImporter);
}

QList<std::pair<QString, int>> ElencoPreset(const QString &fileIni)
{
    QList<std::pair<QString, int>> out;
    const QString sezione = QLatin1String(ImporterIni::kSezionePreset);
    for (int n = 1; n <= ImporterIni::kMaxPreset; ++n) {
        const QString nome = leggi(fileIni, sezione, chiaveN("PRESET", n), QString());
        if (!nome.isEmpty())
            out.append({nome, n});
    }
    return out;
}

ImporterPreset CaricaPreset(const QString &fileIni, int n)
{
    ImporterPreset p;
    if (n < 1)
        return p;
    p.Numero = n;
    // A missing NAME key reads a section without name (never the
    // application's section, which a null name would mean).
    p.Sezione = leggi(fileIni, QLatin1String(ImporterIni::kSezionePreset), chiaveN("NAME", n), QStringLiteral(""));
    if (p.Sezione.isNull())
        p.Sezione = QStringLiteral("");
    const QString &s = p.Sezione;
    p.FileType = leggi(fileIni, s, QStringLiteral("FILETYPE"), QStringLiteral("XLS"));
    p.FileTable = leggi(fileIni, s, QStringLiteral("FILETABLE"), QStringLiteral("Sheet1$"));
    p.FileSeparator = leggi(fileIni, s, QStringLiteral("FILESEPARATOR"), QString());
    p.FileHasHeading = intero(leggi(fileIni, s, QStringLiteral("FILEHASHEADING"), QStringLiteral("0")));
    p.FileFilter = leggi(fileIni, s, QStringLiteral("FILEFILTER"), QStringLiteral("*.*"));

    for (int i = 1; i <= ImporterIni::kMaxCampi; ++i) {
        const QStringList parti = leggi(fileIni, s, chiaveN("FIELD", i), QString()).split(QLatin1Char(','));
        if (parti.size() < 3)
            continue;
        // One rule per target: a repeated target keeps the first line.
        if (p.Campi.Contiene(parti[1]))
            continue;
        const QVariant v2 = parti.size() >= 4 ? QVariant(parti[3]) : QVariant();
        const QVariant v3 = parti.size() >= 5 ? QVariant(parti[4]) : QVariant();
        p.Campi.Add(parti[1], parti[0], parti[2], v2, v3);
    }

    for (int i = 1; i <= ImporterIni::kMaxIva; ++i) {
        const QString riga = leggi(fileIni, s, chiaveN("IVA_", i), QString());
        if (riga.isEmpty())
            break;
        const QStringList parti = riga.split(QLatin1Char(','));
        // The value in the one form it is written and matched in: a list's
        // " 22 " and the line's "22" are one association.
        const QString valore = parti[0].trimmed();
        // A line without its code, or a value already associated, is left out.
        if (parti.size() < 2 || p.Iva.Contiene(valore))
            continue;
        p.Iva.Add(valore, parti[1].trimmed());
    }
    return p;
}

bool ValoreScrivibile(const QString &valore)
{
    for (const QChar c : valore)
        if (c == QLatin1Char(',') || c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0))
            return false;
    return true;
}

bool AggiungiAssociazioneIva(const QString &fileIni, ImporterPreset &preset, const QString &valoreLetto,
                             const QString &codiceScelto)
{
    // Blanks around either part would not survive the settings file, which
    // trims its values: the association is kept as it reads back.
    const QString valore = valoreLetto.trimmed();
    const QString codice = codiceScelto.trimmed();
    if (!preset.Iva.Contiene(valore))
        preset.Iva.Add(valore, codice);
    if (!ValoreScrivibile(valore) || !ValoreScrivibile(codice) || preset.Sezione.trimmed().isEmpty())
        return false;
    // The first free key: a line skipped at the load (without its code, or
    // repeating a value) keeps its key, so it is never overwritten.
    for (int i = 1; i <= ImporterIni::kMaxIva; ++i) {
        const QString chiave = chiaveN("IVA_", i);
        if (!leggi(fileIni, preset.Sezione, chiave, QString()).isEmpty())
            continue;
        return WritePrivateProfileString(preset.Sezione, chiave, valore + QLatin1Char(',') + codice, fileIni);
    }
    return false;
}

// --- DecodificaReparto.txt ------------------------------------------------

namespace {

QString campo(QString testo)
{
    testo = testo.trimmed();
    if (testo.size() >= 2 && testo.startsWith(QLatin1Char('"')) && testo.endsWith(QLatin1Char('"')))
        testo = testo.mid(1, testo.size() - 2);
    return testo;
}

// The file in the folder whatever the case of its name; the design's
// spelling when it is missing.
QString fileReparti(const QString &cartella)
{
    QDir dir(cartella);
    const QString nome = QLatin1String(kFileDecodificaReparto);
    for (const QString &f : dir.entryList(QDir::Files))
        if (f.compare(nome, Qt::CaseInsensitive) == 0)
            return dir.filePath(f);
    return dir.filePath(nome);
}

} // namespace

int DecodificaReparto(const QString &cartellaProgramma, const QString &codice, const SceltaReparto &scegli)
{
    const QString percorso = fileReparti(cartellaProgramma);
    QFile f(percorso);
    if (!f.exists()) {
        if (f.open(QIODevice::WriteOnly))
            f.close();
    }
    if (f.open(QIODevice::ReadOnly)) {
        const QString testo = FromAnsi(f.readAll());
        f.close();
        const QString cercato = codice.toUpper();
        for (const QString &riga : testo.split(QLatin1Char('\n'))) {
            const QString r = riga.endsWith(QLatin1Char('\r')) ? riga.chopped(1) : riga;
            const int virgola = r.indexOf(QLatin1Char(','));
            if (virgola < 0)
                continue;
            if (campo(r.left(virgola)).toUpper() == cercato) {
                bool ok = false;
                const double numero = campo(r.mid(virgola + 1)).toDouble(&ok);
                return ok ? int(std::nearbyint(numero)) : 0;
            }
        }
    }
    const int scelto = scegli ? scegli(codice) : -1;
    if (scelto < 0)
        return -1;
    // A code holding a comma or a line break would read back as another line.
    if (ValoreScrivibile(codice) && f.open(QIODevice::ReadWrite)) {
        QByteArray riga;
        f.seek(f.size());
        if (f.size() > 0) {
            f.seek(f.size() - 1);
            if (f.read(1) != "\n")
                riga += "\r\n";
        }
        riga += ToAnsi(codice + QLatin1Char(',') + QString::number(scelto)) + "\r\n";
        f.seek(f.size());
        f.write(riga);
        f.close();
    }
    return scelto;
}

// --- two-character counter --------------------------------------------------

QString IncrementeNumeratoreSpec(const QString &base, const std::function<void()> &esaurito)
{
    QString s = (QStringLiteral("00") + base.trimmed()).right(2);
    const QChar primo = s.at(0);
    const QChar c = s.at(1).toUpper();
    auto successivo = [](QChar ch) { return QChar(ch.unicode() + 1); };
    if (c >= QLatin1Char('0') && c <= QLatin1Char('8'))
        return QString(primo) + successivo(c);
    if (c == QLatin1Char('9'))
        return QString(primo) + QLatin1Char('A');
    if (c != QLatin1Char('Z'))
        return QString(primo) + successivo(s.at(1));
    // The last character wraps round: the first carries.
    const QChar f = primo.toUpper();
    if (f >= QLatin1Char('0') && f <= QLatin1Char('8'))
        return QString(successivo(f)) + QLatin1Char('0');
    if (f == QLatin1Char('9'))
        return QStringLiteral("A0");
    if (f == QLatin1Char('Z')) {
        if (esaurito)
            esaurito();
        return QString();
    }
    return QString(successivo(primo)) + QLatin1Char('0');
}
