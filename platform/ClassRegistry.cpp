// Registry file of library classes and the loading of class libraries.
//
// The file is a small INI text, one section per class name:
//   [Bexa.Label_Bexa]
//   CLSID={21946548-1872-4D5D-9911-7CBA142D2913}
//   Library=libLabel_Bexa.so
// Writers hold a lock file beside it, because the build registers several
// libraries at the same time.
#include "platform/ClassRegistry.h"

#include "platform/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QLockFile>
#include <QMetaObject>
#include <QObject>
#include <QSaveFile>
#include <QTextStream>
#include <algorithm>
#include <memory>

namespace {

// In milliseconds: how long a writer waits for the others before it gives up. Readers take no
// lock.
constexpr int kLockWaitMs = 10000;

// Reads the file leniently: unknown keys, and lines before the first section, are skipped. A file
// that cannot be opened gives an empty list, which is how the first registration starts a new
// file. A section written twice gives two entries, and Lookup returns the first.
QList<ClassRegistry::ClassEntry> parse(const QString &registryFile)
{
    QList<ClassRegistry::ClassEntry> list;
    QFile f(registryFile);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return list;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    ClassRegistry::ClassEntry *current = nullptr;
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            list.append(ClassRegistry::ClassEntry{line.mid(1, line.size() - 2).trimmed(), QString(), QString()});
            // Points into the list, and an append may move the elements. It stays valid because it
            // is set again right after each append.
            current = &list.last();
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        // Drops a line without "=" or with nothing before it. The split is at the first "=", so a
        // value may contain others.
        if (!current || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key.compare(QLatin1String("CLSID"), Qt::CaseInsensitive) == 0)
            current->clsid = value;
        else if (key.compare(QLatin1String("Library"), Qt::CaseInsensitive) == 0)
            current->library = value;
    }
    return list;
}

// Writes the whole file anew from the list, so comments and unknown keys added by hand are not
// kept.
bool write(const QString &registryFile, const QList<ClassRegistry::ClassEntry> &list, QString *error)
{
    // The text goes to a temporary file that takes the registry's place only in commit(). A
    // reader, which holds no lock, therefore finds either the old file or the new one whole, and a
    // failure leaves the old one as it was.
    QSaveFile f(registryFile);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    QByteArray out = "; Quindaro class registry: the library that makes each class.\n";
    for (const auto &e : list) {
        out += '[' + e.progId.toUtf8() + "]\n";
        out += "CLSID=" + e.clsid.toUtf8() + '\n';
        out += "Library=" + e.library.toUtf8() + '\n';
    }
    f.write(out);
    // Also fails when the write above did, which is why that result is not tested by itself.
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

// Runs `change` on the file's entries under the writers' lock.
template <typename Change>
bool update(const QString &registryFile, QString *error, Change change)
{
    // The lock covers reading, changing and writing together. If it covered only the writing, two
    // libraries registering at once would start from the same list and the second would erase the
    // first one's entry. It is released when the function returns, on every path.
    QLockFile lock(registryFile + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockWaitMs)) {
        if (error)
            *error = QStringLiteral("the registry file is locked by another program");
        return false;
    }
    QList<ClassRegistry::ClassEntry> list = parse(registryFile);
    change(list);
    return write(registryFile, list, error);
}

// Libraries loaded for object creation stay loaded for the life of the
// program: their objects' code and meta-objects must outlive every object.
QHash<QString, QLibrary *> &loadedLibraries()
{
    static QHash<QString, QLibrary *> libs;
    return libs;
}

QLibrary *loadLibrary(const QString &path, QString *error)
{
    // The absolute path is the key, so a library asked for by a relative path and by its full path
    // is loaded once.
    const QString key = QFileInfo(path).absoluteFilePath();
    QHash<QString, QLibrary *> &libs = loadedLibraries();
    if (QLibrary *lib = libs.value(key))
        return lib;
    // Only a library that did load enters the table. After a failure the object is freed, and the
    // next call tries again.
    auto lib = std::make_unique<QLibrary>(key);
    if (!lib->load()) {
        if (error)
            *error = lib->errorString();
        return nullptr;
    }
    return libs[key] = lib.release();
}

// Loads the library, calls the entry point with the registry file's path and returns the code it
// gives. kFail may also come from here, when the library does not load or lacks the entry.
int runServerEntry(const QString &libraryFile, const QString &registryFile, const char *entry, QString *error)
{
    // Registration runs the library only for the call: it is unloaded after.
    QLibrary lib(QFileInfo(libraryFile).absoluteFilePath());
    if (!lib.load()) {
        if (error)
            *error = lib.errorString();
        return ClassRegistry::kFail;
    }
    auto fn = reinterpret_cast<QuindaroRegisterServerFn>(lib.resolve(entry));
    if (!fn) {
        if (error)
            *error = QStringLiteral("%1 does not export %2").arg(libraryFile, QLatin1String(entry));
        lib.unload();
        return ClassRegistry::kFail;
    }
    // Kept in a variable so that the pointer passed to fn stays valid for the whole call.
    const QByteArray file = QFileInfo(registryFile).absoluteFilePath().toUtf8();
    const int hr = fn(file.constData());
    // The code is shown as eight hexadecimal digits without sign: -1 reads 0xffffffff.
    if (hr != ClassRegistry::kOk && error)
        *error = QStringLiteral("%1 failed with 0x%2").arg(QLatin1String(entry)).arg(quint32(hr), 8, 16, QLatin1Char('0'));
    // Qt unloads a library only when no other QLibrary still uses it, so one that loadLibrary
    // keeps for live objects stays in memory.
    lib.unload();
    return hr;
}

} // namespace

namespace ClassRegistry {

QString defaultRegistryFile() { return AppPaths::programFile(QLatin1String(kRegistryFileName)); }

QList<ClassEntry> Entries(const QString &registryFile) { return parse(registryFile); }

// The entry is checked before the lock is taken, so a refused one leaves the file untouched. A
// bracket or a line end in a value would be read back as another section or line, and the library
// must be a bare name because LibraryPath looks for it beside the registry file.
bool RegisterClass(const QString &registryFile, const ClassEntry &entry, QString *error)
{
    if (entry.progId.isEmpty() || entry.progId.contains(QLatin1Char('[')) || entry.progId.contains(QLatin1Char(']'))
        || entry.progId.contains(QLatin1Char('\n')) || !AppPaths::isBareFileName(entry.library)
        || entry.library.contains(QLatin1Char('\n')) || entry.clsid.contains(QLatin1Char('\n'))) {
        if (error)
            *error = QStringLiteral("invalid class entry %1").arg(entry.progId);
        return false;
    }
    return update(registryFile, error, [&](QList<ClassEntry> &list) {
        for (ClassEntry &e : list) {
            if (e.progId.compare(entry.progId, Qt::CaseInsensitive) == 0) {
                // Replaces the whole entry in its place, class identifier and library included;
                // nothing of the old one is merged. The comparison ignores letter case, as Lookup
                // does, so registering again adds no second section.
                e = entry;
                return;
            }
        }
        list.append(entry);
    });
}

bool UnregisterClass(const QString &registryFile, const QString &progId, QString *error)
{
    // With no file there is nothing to remove: this counts as success and creates neither the file
    // nor its lock.
    if (!QFileInfo::exists(registryFile))
        return true;
    return update(registryFile, error, [&](QList<ClassEntry> &list) {
        // Removes every section with that name, repeated ones too. The file is rewritten even when
        // none matches.
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const ClassEntry &e) { return e.progId.compare(progId, Qt::CaseInsensitive) == 0; }),
                   list.end());
    });
}

// Reads the file again at each call, so a change made by another process is seen at once.
std::optional<ClassEntry> Lookup(const QString &registryFile, const QString &progIdOrClsid)
{
    for (const ClassEntry &e : parse(registryFile)) {
        // An entry without a class identifier can match by name only. Without the isEmpty test, an
        // empty request would match it.
        if (e.progId.compare(progIdOrClsid, Qt::CaseInsensitive) == 0
            || (!e.clsid.isEmpty() && e.clsid.compare(progIdOrClsid, Qt::CaseInsensitive) == 0))
            return e;
    }
    return std::nullopt;
}

// The name is checked again here because the entry may come from a file edited by hand, which
// never passed through RegisterClass. An empty result means that the name is not a bare one;
// whether the library exists is not tested.
QString LibraryPath(const QString &registryFile, const ClassEntry &entry)
{
    if (!AppPaths::isBareFileName(entry.library))
        return QString();
    return QFileInfo(registryFile).absoluteDir().filePath(entry.library);
}

int RegisterLibrary(const QString &libraryFile, const QString &registryFile, QString *error)
{
    return runServerEntry(libraryFile, registryFile, kRegisterServer, error);
}

int UnregisterLibrary(const QString &libraryFile, const QString &registryFile, QString *error)
{
    return runServerEntry(libraryFile, registryFile, kUnregisterServer, error);
}

// Asking loads the library if it was not loaded yet, and it then stays loaded. kFail is also the
// answer when the library cannot be loaded or does not export the entry.
int CanUnloadNow(const QString &libraryFile)
{
    QLibrary *lib = loadLibrary(libraryFile, nullptr);
    if (!lib)
        return kFail;
    auto fn = reinterpret_cast<QuindaroCanUnloadNowFn>(lib->resolve(kCanUnloadNow));
    return fn ? fn() : kFail;
}

// Finds the entry, loads its library, asks it for the factory of the class and calls the factory
// with the parent. Each step that fails returns null and fills `error` if one was given; on
// success `error` is left as it was, so test the returned pointer and not the text.
QObject *Create(const QString &progIdOrClsid, QWidget *parent, QString *error, const QString &registryFile)
{
    const QString file = registryFile.isEmpty() ? defaultRegistryFile() : registryFile;
    const std::optional<ClassEntry> entry = Lookup(file, progIdOrClsid);
    if (!entry) {
        if (error)
            *error = QStringLiteral("class %1 is not registered").arg(progIdOrClsid);
        return nullptr;
    }
    const QString path = LibraryPath(file, *entry);
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("class %1 names no library of the program folder").arg(progIdOrClsid);
        return nullptr;
    }
    QLibrary *lib = loadLibrary(path, error);
    if (!lib)
        return nullptr;
    auto getClassObject = reinterpret_cast<QuindaroGetClassObjectFn>(lib->resolve(kGetClassObject));
    if (!getClassObject) {
        if (error)
            *error = QStringLiteral("%1 does not export %2").arg(path, QLatin1String(kGetClassObject));
        return nullptr;
    }
    QuindaroCreateInstance factory = nullptr;
    // The library is asked by the class identifier when the entry has one, even if the caller gave
    // the name; otherwise by the registered spelling of the name.
    const QByteArray id = (entry->clsid.isEmpty() ? entry->progId : entry->clsid).toUtf8();
    // A success code alone is not enough: the factory must have been filled in too.
    if (getClassObject(id.constData(), &factory) != kOk || !factory) {
        if (error)
            *error = QStringLiteral("%1 does not make class %2").arg(path, progIdOrClsid);
        return nullptr;
    }
    QObject *object = factory(parent);
    if (!object && error)
        *error = QStringLiteral("%1 could not create %2").arg(path, progIdOrClsid);
    return object;
}

// Looks for a class info whose name is "DISPID 0x" and the number in hexadecimal without leading
// zeros, and returns its value, the member's name. Number 10 is looked up as "DISPID 0xA". A null
// object or an unknown number gives "".
QString MemberOfDispId(const QObject *object, quint32 dispId)
{
    if (!object)
        return QString();
    const QByteArray name = "DISPID 0x" + QByteArray::number(dispId, 16).toUpper();
    const QMetaObject *mo = object->metaObject();
    // Class infos of base classes come first in Qt's numbering, so going backwards lets a derived
    // class override the member its base gives to the same number.
    for (int i = mo->classInfoCount() - 1; i >= 0; --i) {
        const QMetaClassInfo info = mo->classInfo(i);
        if (qstricmp(info.name(), name.constData()) == 0)
            return QString::fromLatin1(info.value());
    }
    return QString();
}

// Returns false when the object is null, the number is unknown, the member is not a property or
// the property refuses the value.
bool PutByDispId(QObject *object, quint32 dispId, const QVariant &value)
{
    const QString member = MemberOfDispId(object, dispId);
    if (member.isEmpty())
        return false;
    const QMetaObject *mo = object->metaObject();
    const int index = mo->indexOfProperty(member.toLatin1().constData());
    return index >= 0 && mo->property(index).write(object, value);
}

// The null object is caught inside MemberOfDispId, before metaObject() is called. An invalid
// QVariant means that there is no such number or that its member is not a property.
QVariant GetByDispId(const QObject *object, quint32 dispId)
{
    const QString member = MemberOfDispId(object, dispId);
    if (member.isEmpty())
        return QVariant();
    const QMetaObject *mo = object->metaObject();
    const int index = mo->indexOfProperty(member.toLatin1().constData());
    return index >= 0 ? mo->property(index).read(object) : QVariant();
}

} // namespace ClassRegistry
