// Reader and writer of "ini" settings files. The file is parsed afresh at
// every call: the files are small, and other workstations may change them
// between two calls.
#include "platform/ProfileFile.h"

#include "platform/Ansi.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/IdentitaFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <memory>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\r' || u == '\n' || u == '\v' || u == '\f';
}

// Only the blanks a settings file knows: a no-break space is part of a value.
QString trimBlanks(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s.at(b)))
        ++b;
    while (e > b && isBlank(s.at(e - 1)))
        --e;
    return s.mid(b, e - b);
}

QString decode(const QByteArray &bytes, ProfileEncoding enc)
{
    return enc == ProfileEncoding::Utf8 ? QString::fromUtf8(bytes) : FromAnsi(bytes);
}

QByteArray encode(const QString &text, ProfileEncoding enc)
{
    return enc == ProfileEncoding::Utf8 ? text.toUtf8() : ToAnsi(text);
}

// An argument as the file will hold it: cut at a NUL (the old calls took C
// strings), through the code page (a character it lacks is a '?' in the file,
// so it must be one when matching too), blanks around it removed.
QString argument(const QString &s, ProfileEncoding enc)
{
    QString t = s;
    const qsizetype nul = t.indexOf(QChar(0));
    if (nul >= 0)
        t.truncate(nul);
    if (enc == ProfileEncoding::Ansi)
        t = FromAnsi(ToAnsi(t));
    return trimBlanks(t);
}

bool hasLineBreak(const QString &s)
{
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A path as the program builds it may use '\' between folders.
QString locate(const QString &file)
{
    QString path = file;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QFileInfo fi(path);
    if (fi.fileName().isEmpty())
        return QString();
    return AppPaths::findFile(fi.path(), fi.fileName());
}

class ProfileDocument
{
public:
    explicit ProfileDocument(ProfileEncoding enc) : m_enc(enc) {}

    enum class LoadResult { Loaded, Missing, Failed };

    LoadResult load(const QString &path)
    {
        m_lines.clear();
        const QFileInfo fi(path);
        if (!fi.exists())
            return LoadResult::Missing;
        if (!fi.isFile())
            return LoadResult::Failed;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return LoadResult::Failed;
        const QByteArray all = f.readAll();
        if (f.error() != QFileDevice::NoError)
            return LoadResult::Failed;
        qsizetype start = 0;
        while (start < all.size()) {
            qsizetype end = all.indexOf('\n', start);
            if (end < 0)
                end = all.size();
            QByteArray raw = all.mid(start, end - start);
            if (raw.endsWith('\r'))
                raw.chop(1);
            m_lines.push_back(parse(raw, m_lines.empty()));
            start = end + 1;
        }
        return LoadResult::Loaded;
    }

    QByteArray bytes() const
    {
        QByteArray out;
        for (const Line &l : m_lines) {
            out += l.raw;
            out += "\r\n";
        }
        return out;
    }

    // Index of the first header of `section`, or -1.
    qsizetype findSection(const QString &section) const
    {
        for (size_t i = 0; i < m_lines.size(); ++i) {
            if (m_lines[i].kind == Kind::Section && sameName(m_lines[i].name, section))
                return qsizetype(i);
        }
        return -1;
    }

    // One past the last line of the section whose header is at `header`.
    qsizetype sectionEnd(qsizetype header) const
    {
        qsizetype i = header + 1;
        while (i < qsizetype(m_lines.size()) && m_lines[size_t(i)].kind != Kind::Section)
            ++i;
        return i;
    }

    qsizetype findKey(qsizetype header, const QString &key) const
    {
        const qsizetype end = sectionEnd(header);
        for (qsizetype i = header + 1; i < end; ++i) {
            const Line &l = m_lines[size_t(i)];
            if (l.kind == Kind::Key && sameName(l.name, key))
                return i;
        }
        return -1;
    }

    std::optional<QString> rawValue(const QString &section, const QString &key) const
    {
        const qsizetype h = findSection(section);
        if (h < 0)
            return std::nullopt;
        const qsizetype k = findKey(h, key);
        if (k < 0)
            return std::nullopt;
        return m_lines[size_t(k)].value;
    }

    QStringList sectionNames() const
    {
        QStringList names;
        for (const Line &l : m_lines) {
            if (l.kind == Kind::Section && !names.contains(l.name, Qt::CaseInsensitive))
                names << l.name;
        }
        return names;
    }

    QStringList keys(const QString &section) const
    {
        QStringList names;
        const qsizetype h = findSection(section);
        if (h < 0)
            return names;
        const qsizetype end = sectionEnd(h);
        for (qsizetype i = h + 1; i < end; ++i) {
            const Line &l = m_lines[size_t(i)];
            if (l.kind == Kind::Key && !names.contains(l.name, Qt::CaseInsensitive))
                names << l.name;
        }
        return names;
    }

    ProfileValues values(const QString &section) const
    {
        ProfileValues out;
        const qsizetype h = findSection(section);
        if (h < 0)
            return out;
        const qsizetype end = sectionEnd(h);
        QSet<QString> visti;   // names case-folded, as sameName matches them
        for (qsizetype i = h + 1; i < end; ++i) {
            const Line &l = m_lines[size_t(i)];
            if (l.kind != Kind::Key)
                continue;
            const qsizetype prima = visti.size();
            visti.insert(l.name.toCaseFolded());
            if (visti.size() != prima)
                out.append({l.name, l.value});
        }
        return out;
    }

    // Each returns whether the document changed.
    bool setValue(const QString &section, const QString &key, const QString &value)
    {
        Line line = parse(encode(key + QLatin1Char('=') + value, m_enc), false);
        const qsizetype h = findSection(section);
        if (h < 0) {
            m_lines.push_back(parse(encode(QLatin1Char('[') + section + QLatin1Char(']'), m_enc), false));
            m_lines.push_back(std::move(line));
            return true;
        }
        const qsizetype k = findKey(h, key);
        if (k >= 0) {
            if (m_lines[size_t(k)].raw == line.raw)
                return false;
            m_lines[size_t(k)] = std::move(line);
            return true;
        }
        // After the section's last key, so that blank lines and comments
        // leading into the next section stay where they are.
        qsizetype at = h + 1;
        const qsizetype end = sectionEnd(h);
        for (qsizetype i = h + 1; i < end; ++i) {
            if (m_lines[size_t(i)].kind == Kind::Key)
                at = i + 1;
        }
        m_lines.insert(m_lines.begin() + at, std::move(line));
        return true;
    }

    // Every matching key of the first matching section goes, so that a
    // second spelling further down cannot take the deleted key's place.
    bool removeKey(const QString &section, const QString &key)
    {
        const qsizetype h = findSection(section);
        if (h < 0)
            return false;
        bool changed = false;
        for (qsizetype k; (k = findKey(h, key)) >= 0;) {
            m_lines.erase(m_lines.begin() + k);
            changed = true;
        }
        return changed;
    }

    bool removeSection(const QString &section)
    {
        bool changed = false;
        for (qsizetype h; (h = findSection(section)) >= 0;) {
            m_lines.erase(m_lines.begin() + h, m_lines.begin() + sectionEnd(h));
            changed = true;
        }
        return changed;
    }

private:
    enum class Kind { Other, Section, Key };
    struct Line
    {
        QByteArray raw;      // the line's bytes, without its line end
        Kind kind = Kind::Other;
        QString name;        // section or key name, blanks removed
        QString value;       // a key's value, blanks removed, quotes kept
    };

    Line parse(const QByteArray &raw, bool first) const
    {
        Line l;
        l.raw = raw;
        QString text = decode(raw, m_enc);
        if (first && m_enc == ProfileEncoding::Utf8 && text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        text = trimBlanks(text);
        if (text.startsWith(QLatin1Char(';')))
            return l;
        if (text.startsWith(QLatin1Char('['))) {
            const qsizetype close = text.indexOf(QLatin1Char(']'), 1);
            l.kind = Kind::Section;
            l.name = trimBlanks(close < 0 ? text.mid(1) : text.mid(1, close - 1));
            return l;
        }
        const qsizetype eq = text.indexOf(QLatin1Char('='));
        if (eq <= 0)
            return l;
        l.name = trimBlanks(text.left(eq));
        if (l.name.isEmpty())
            return l;
        l.kind = Kind::Key;
        l.value = trimBlanks(text.mid(eq + 1));
        return l;
    }

    ProfileEncoding m_enc;
    std::vector<Line> m_lines;
};

// Settings files as last read, by path and encoding: a file is read and
// parsed again only once it changed. The program asks for one key at a time,
// dozens of times for one sale.
class DocumentiLetti
{
public:
    std::shared_ptr<const ProfileDocument> documento(const QString &path, ProfileEncoding enc)
    {
        const std::optional<IdentitaFile> identita = IdentitaFile::di(path);
        const QString chiave = QString::number(int(enc)) + QLatin1Char('|') + path;
        QMutexLocker guardia(&m_mutex);
        if (identita) {
            const auto v = m_voci.constFind(chiave);
            if (v != m_voci.constEnd() && v->identita == *identita)
                return v->documento;
        }
        m_voci.remove(chiave);
        auto doc = std::make_shared<ProfileDocument>(enc);
        if (doc->load(path) != ProfileDocument::LoadResult::Loaded)
            return nullptr;
        if (identita && identita->durevole()) {
            if (m_voci.size() >= kVociMassime)
                m_voci.clear();
            m_voci.insert(chiave, Voce{*identita, doc});
        }
        return doc;
    }

    void dimentica(const QString &path)
    {
        QMutexLocker guardia(&m_mutex);
        for (auto v = m_voci.begin(); v != m_voci.end();) {
            if (v.key().endsWith(QLatin1Char('|') + path))
                v = m_voci.erase(v);
            else
                ++v;
        }
    }

private:
    static constexpr qsizetype kVociMassime = 32;
    struct Voce
    {
        IdentitaFile identita;
        std::shared_ptr<const ProfileDocument> documento;
    };
    QMutex m_mutex;
    QHash<QString, Voce> m_voci;
};

DocumentiLetti &documentiLetti()
{
    static DocumentiLetti d;
    return d;
}

QString unquote(const QString &v)
{
    if (v.size() >= 2) {
        const QChar q = v.front();
        if ((q == QLatin1Char('"') || q == QLatin1Char('\'')) && v.back() == q)
            return v.mid(1, v.size() - 2);
    }
    return v;
}

QString cut(const QString &s, int bufferSize)
{
    const qsizetype limit = bufferSize > 0 ? bufferSize - 1 : 0;
    if (s.size() <= limit)
        return s;
    qsizetype n = limit;
    if (n > 0 && s.at(n - 1).isHighSurrogate())   // never half a character
        --n;
    return s.left(n);
}

// A temporary of a settings file is abandoned when nobody holds its lock
// and it has not been written for the safe age. It is removed while this
// process holds the lock itself, so a writer cannot take it up meanwhile.
// One that cannot be opened (another user's secret) is left alone: nothing
// here can tell whether its writer is gone.
void rimuoviSeAbbandonato(const QString &path, const QDateTime &limite)
{
    const QByteArray nome = QFile::encodeName(path);
    const int fd = ::open(nome.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return;
    struct stat st {};
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)
        && QDateTime::fromSecsSinceEpoch(st.st_mtime) < limite)
        ::unlink(nome.constData());
    ::close(fd);
}

// The temporaries QSaveFile makes beside `path` are named after it with a
// dot and six letters or digits.
void rimuoviTemporaneiScaduti(const QString &path)
{
    const QFileInfo fi(path);
    const QDir dir(fi.path());
    const QRegularExpression temporaneo(QLatin1Char('^') + QRegularExpression::escape(fi.fileName())
                                            + QLatin1String("\\.[A-Za-z0-9]{6}$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QDateTime limite = appClock().now().addSecs(-kTemporaneoScadutoSecondi);
    const QStringList nomi = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &n : nomi) {
        if (temporaneo.match(n).hasMatch())
            rimuoviSeAbbandonato(dir.filePath(n), limite);
    }
}

bool writeFile(const QString &path, const QByteArray &bytes, bool secret)
{
    rimuoviTemporaneiScaduti(path);
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // The lock tells the clean-up of other writers that this temporary is
    // in use; it ends with the file or with this process.
    if (out.handle() >= 0)
        ::flock(out.handle(), LOCK_EX | LOCK_NB);
    // QSaveFile gives the new file the old one's permissions; a secret is
    // narrowed on the temporary file before any byte of it is written.
    if (secret && !out.setPermissions(ownerOnly)) {
        out.cancelWriting();
        return false;
    }
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

bool sezioneValida(const QString &section, ProfileEncoding enc, QString &sec)
{
    if (section.isNull())
        return false;
    sec = argument(section, enc);
    return !sec.isEmpty() && !hasLineBreak(section) && !sec.contains(QLatin1Char(']'));
}

bool chiaveValida(const QString &key, ProfileEncoding enc, QString &k)
{
    if (key.isNull())
        return false;
    k = argument(key, enc);
    return !k.isEmpty() && !hasLineBreak(key) && !k.contains(QLatin1Char('=')) && !k.startsWith(QLatin1Char('['))
        && !k.startsWith(QLatin1Char(';'));
}

QString finoAlNul(const QString &value)
{
    QString v = value;
    const qsizetype nul = v.indexOf(QChar(0));
    if (nul >= 0)
        v.truncate(nul);
    return v;
}

// Loads the file, lets `cambia` change the document and saves it when it
// changed. False when the file cannot be read or written.
template <typename Cambia>
bool modifica(const QString &file, bool secret, ProfileEncoding encoding, Cambia cambia)
{
    const QString path = locate(file);
    if (path.isEmpty())
        return false;
    ProfileDocument doc(encoding);
    const ProfileDocument::LoadResult loaded = doc.load(path);
    if (loaded == ProfileDocument::LoadResult::Failed)
        return false;
    const bool existed = loaded == ProfileDocument::LoadResult::Loaded;
    if (!cambia(doc)) {
        if (existed && secret)
            return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return true;
    }
    documentiLetti().dimentica(path);
    return writeFile(path, doc.bytes(), secret);
}

} // namespace

std::optional<QString> GetPrivateProfileRawValue(const QString &section, const QString &key, const QString &file,
                                                 ProfileEncoding encoding)
{
    if (section.isNull() || key.isNull())
        return std::nullopt;
    const QString path = locate(file);
    if (path.isEmpty())
        return std::nullopt;
    const std::shared_ptr<const ProfileDocument> doc = documentiLetti().documento(path, encoding);
    if (!doc)
        return std::nullopt;
    return doc->rawValue(argument(section, encoding), argument(key, encoding));
}

QString GetPrivateProfileString(const QString &section, const QString &key, const QString &def,
                                const QString &file, int bufferSize, ProfileEncoding encoding)
{
    const std::optional<QString> raw = GetPrivateProfileRawValue(section, key, file, encoding);
    if (raw)
        return cut(unquote(*raw), bufferSize);
    QString d = def;
    while (!d.isEmpty() && (d.back() == QLatin1Char(' ') || d.back() == QLatin1Char('\t')))
        d.chop(1);
    return cut(d, bufferSize);
}

QStringList GetProfileSectionNames(const QString &file, ProfileEncoding encoding)
{
    const QString path = locate(file);
    if (path.isEmpty())
        return {};
    const std::shared_ptr<const ProfileDocument> doc = documentiLetti().documento(path, encoding);
    return doc ? doc->sectionNames() : QStringList();
}

QStringList GetProfileKeys(const QString &section, const QString &file, ProfileEncoding encoding)
{
    const QString path = locate(file);
    if (path.isEmpty() || section.isNull())
        return {};
    const std::shared_ptr<const ProfileDocument> doc = documentiLetti().documento(path, encoding);
    return doc ? doc->keys(argument(section, encoding)) : QStringList();
}

ProfileValues GetPrivateProfileSection(const QString &section, const QString &file, ProfileEncoding encoding)
{
    const QString path = locate(file);
    if (path.isEmpty() || section.isNull())
        return {};
    const std::shared_ptr<const ProfileDocument> doc = documentiLetti().documento(path, encoding);
    return doc ? doc->values(argument(section, encoding)) : ProfileValues();
}

bool WritePrivateProfileString(const QString &section, const QString &key, const QString &value,
                               const QString &file, bool secret, ProfileEncoding encoding)
{
    QString sec, k;
    if (!sezioneValida(section, encoding, sec))
        return false;
    if (!key.isNull() && !chiaveValida(key, encoding, k))
        return false;
    if (!value.isNull() && hasLineBreak(value))
        return false;
    return modifica(file, secret, encoding, [&](ProfileDocument &doc) {
        if (key.isNull())
            return doc.removeSection(sec);
        if (value.isNull())
            return doc.removeKey(sec, k);
        return doc.setValue(sec, k, finoAlNul(value));
    });
}

bool WritePrivateProfileStrings(const QString &section, const ProfileValues &values, const QString &file,
                                bool secret, ProfileEncoding encoding)
{
    QString sec;
    if (!sezioneValida(section, encoding, sec))
        return false;
    struct Voce
    {
        QString chiave, valore;
        bool elimina;
    };
    std::vector<Voce> voci;
    voci.reserve(size_t(values.size()));
    for (const auto &[key, value] : values) {
        QString k;
        if (!chiaveValida(key, encoding, k) || (!value.isNull() && hasLineBreak(value)))
            return false;
        voci.push_back({k, finoAlNul(value), value.isNull()});
    }
    return modifica(file, secret, encoding, [&](ProfileDocument &doc) {
        bool changed = false;
        for (const Voce &v : voci)
            changed = (v.elimina ? doc.removeKey(sec, v.chiave) : doc.setValue(sec, v.chiave, v.valore)) || changed;
        return changed;
    });
}
