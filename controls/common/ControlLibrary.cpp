// Entry points shared by the control libraries.
#include "controls/common/ControlLibrary.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <dlfcn.h>

namespace ControlLibrary {

namespace {
// Raised by Track and lowered when a tracked object is destroyed; CanUnloadNow answers from this
// count alone.
int g_alive = 0;
}

// dladdr finds the loaded object that contains the address and gives its path; canonicalFilePath
// then resolves symbolic links, and returns an empty string if the file does not exist.
QString OwnFile(const void *address)
{
    Dl_info info{};
    if (!dladdr(const_cast<void *>(address), &info) || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalFilePath();
}

int Register(const char *registryFile, const ClassInfo *classes, int count, const void *address)
{
    if (!registryFile)
        return ClassRegistry::kFail;
    const QString registry = QString::fromUtf8(registryFile);
    const QFileInfo lib(OwnFile(address));
    // The registry names libraries by bare file name inside its own folder.
    if (lib.fileName().isEmpty()
        || lib.absoluteDir().canonicalPath() != QFileInfo(registry).absoluteDir().canonicalPath())
        return ClassRegistry::kFail;
    // Entries are written one by one and the first failure ends the run, leaving the earlier ones
    // in the registry.
    for (int i = 0; i < count; ++i) {
        const ClassRegistry::ClassEntry entry{QString::fromLatin1(classes[i].progId),
                                              QString::fromLatin1(classes[i].clsid), lib.fileName()};
        if (!ClassRegistry::RegisterClass(registry, entry))
            return ClassRegistry::kFail;
    }
    return ClassRegistry::kOk;
}

int Unregister(const char *registryFile, const ClassInfo *classes, int count)
{
    if (!registryFile)
        return ClassRegistry::kFail;
    const QString registry = QString::fromUtf8(registryFile);
    for (int i = 0; i < count; ++i) {
        if (!ClassRegistry::UnregisterClass(registry, QString::fromLatin1(classes[i].progId)))
            return ClassRegistry::kFail;
    }
    return ClassRegistry::kOk;
}

int GetClassObject(const char *classId, const ClassInfo *classes, int count, QuindaroCreateInstance *factory)
{
    // With either pointer null, *factory is left untouched; once past this check it is cleared, so
    // an unknown class leaves it null.
    if (!classId || !factory)
        return ClassRegistry::kFail;
    *factory = nullptr;
    for (int i = 0; i < count; ++i) {
        // Class id and program id both match, ignoring ASCII case, and the first table row that
        // fits wins.
        if (qstricmp(classId, classes[i].clsid) == 0 || qstricmp(classId, classes[i].progId) == 0) {
            *factory = classes[i].create;
            return ClassRegistry::kOk;
        }
    }
    return ClassRegistry::kClassNotAvailable;
}

int CanUnloadNow() { return g_alive == 0 ? ClassRegistry::kOk : ClassRegistry::kFalse; }

QObject *Track(QObject *object)
{
    // Null passes through uncounted. Each call makes its own connection, so an object tracked
    // twice counts as two and its destruction takes both off.
    if (object) {
        ++g_alive;
        QObject::connect(object, &QObject::destroyed, [] { --g_alive; });
    }
    return object;
}

} // namespace ControlLibrary
