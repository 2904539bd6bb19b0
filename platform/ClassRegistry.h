// The class registry: which shared library makes each library class, so that
// the program creates library objects by class name, and the entry points
// every class library exports for registering, unregistering and creating.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

class QObject;
class QWidget;

// Entry points of a class library (exported with C linkage, default
// visibility):
//
//   int QuindaroRegisterServer(const char *registryFile);
//       Writes every class of the library into the registry file (UTF-8 path),
//       naming the library by its bare file name; the library must lie in the
//       registry file's folder. kOk, or kFail.
//   int QuindaroUnregisterServer(const char *registryFile);
//       Removes the library's classes from the registry file. kOk, or kFail.
//   int QuindaroGetClassObject(const char *classId, QuindaroCreateInstance *factory);
//       For a class identifier ("{...}") or class name of the library, the
//       function that creates one object of it. kOk, or kClassNotAvailable.
//   int QuindaroCanUnloadNow(void);
//       kOk when no object the library made is alive, else kFalse.
//
// A created object is a QObject (a QWidget for window controls) whose
// properties, methods and signals carry the member names of its class; the
// dispatch identifiers of its members are class information entries named
// "DISPID 0x6803000C" (value: the member name), see PutByDispId below.
extern "C" {
typedef QObject *(*QuindaroCreateInstance)(QWidget *parent);
typedef int (*QuindaroRegisterServerFn)(const char *registryFile);
typedef int (*QuindaroUnregisterServerFn)(const char *registryFile);
typedef int (*QuindaroGetClassObjectFn)(const char *classId, QuindaroCreateInstance *factory);
typedef int (*QuindaroCanUnloadNowFn)(void);
}

namespace ClassRegistry {

// Results of the entry points, as the component model numbers them.
constexpr int kOk = 0;
constexpr int kFalse = 1;
constexpr int kFail = int(0x80004005u);
constexpr int kClassNotAvailable = int(0x80040111u);

constexpr const char *kRegisterServer = "QuindaroRegisterServer";
constexpr const char *kUnregisterServer = "QuindaroUnregisterServer";
constexpr const char *kGetClassObject = "QuindaroGetClassObject";
constexpr const char *kCanUnloadNow = "QuindaroCanUnloadNow";

// File name of the registry in the program folder.
constexpr const char *kRegistryFileName = "classes.ini";

struct ClassEntry
{
    QString progId;   // class name, e.g. "Bexa.Label_Bexa"
    QString clsid;    // "{21946548-1872-4D5D-9911-7CBA142D2913}"
    QString library;  // bare file name, in the registry file's folder
};

// classes.ini in the program folder.
QString defaultRegistryFile();

// Every class of a registry file, in file order (none when it is missing).
QList<ClassEntry> Entries(const QString &registryFile);

// Adds or replaces the entry of `entry.progId` (class names match without
// regard to case). The library must be a bare file name. False, with the
// reason, when the file cannot be written.
bool RegisterClass(const QString &registryFile, const ClassEntry &entry, QString *error = nullptr);
// Removes the entry of a class name; true when the file is left without it.
bool UnregisterClass(const QString &registryFile, const QString &progId, QString *error = nullptr);

// The entry of a class name or class identifier.
std::optional<ClassEntry> Lookup(const QString &registryFile, const QString &progIdOrClsid);
// The full path of an entry's library: its bare name inside the registry's
// folder (empty when the stored name is not a bare file name).
QString LibraryPath(const QString &registryFile, const ClassEntry &entry);

// Loads a library and runs its register or unregister entry point on the
// registry file. Returns the entry point's result (kFail when the library
// cannot be loaded or lacks it), with the reason in `error`.
int RegisterLibrary(const QString &libraryFile, const QString &registryFile, QString *error = nullptr);
int UnregisterLibrary(const QString &libraryFile, const QString &registryFile, QString *error = nullptr);
// Asks a loaded-on-demand library whether it can be unloaded (kOk / kFalse);
// kFail when it cannot be loaded.
int CanUnloadNow(const QString &libraryFile);

// Creates an object of a registered class through its library (loaded once
// and kept loaded). Null, with the reason, when the class is not registered,
// its library cannot be loaded or does not make it. An empty registry file
// means the default one.
QObject *Create(const QString &progIdOrClsid, QWidget *parent = nullptr, QString *error = nullptr,
                const QString &registryFile = QString());

// Late-bound member access by dispatch identifier, as hosts reach a control's
// members: the name of the member with that identifier, and reading or
// writing the property of that name. False / invalid when there is none.
QString MemberOfDispId(const QObject *object, quint32 dispId);
bool PutByDispId(QObject *object, quint32 dispId, const QVariant &value);
QVariant GetByDispId(const QObject *object, quint32 dispId);

} // namespace ClassRegistry
