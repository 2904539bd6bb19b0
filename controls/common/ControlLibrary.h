// What each control library needs to serve its classes through the class
// registry: its own file, the register / unregister / get-class-object /
// can-unload entry points over its table of classes, and the count of the
// objects it made.
#pragma once

#include "platform/ClassRegistry.h"

namespace ControlLibrary {

struct ClassInfo
{
    const char *progId;
    const char *clsid;
    QuindaroCreateInstance create;
};

// The file of the shared object that holds `address` (empty when unknown);
// `address` must be of something with internal linkage.
QString OwnFile(const void *address);

int Register(const char *registryFile, const ClassInfo *classes, int count, const void *address);
int Unregister(const char *registryFile, const ClassInfo *classes, int count);
int GetClassObject(const char *classId, const ClassInfo *classes, int count, QuindaroCreateInstance *factory);
int CanUnloadNow();

// Counts `object` as alive until it is destroyed; returns it.
QObject *Track(QObject *object);

} // namespace ControlLibrary

// Defines the four exported entry points of a library over its class table
// `table` (an array of ControlLibrary::ClassInfo with internal linkage).
#define QUINDARO_CLASS_LIBRARY(table)                                                                        \
    extern "C" Q_DECL_EXPORT int QuindaroRegisterServer(const char *registryFile)                           \
    {                                                                                                       \
        /* The table's own address names this library's file: an exported */                               \
        /* function's address may resolve to another library's same-named entry. */                        \
        return ControlLibrary::Register(registryFile, table, int(sizeof(table) / sizeof(table[0])),         \
                                        static_cast<const void *>(table));                                   \
    }                                                                                                       \
    extern "C" Q_DECL_EXPORT int QuindaroUnregisterServer(const char *registryFile)                         \
    {                                                                                                       \
        return ControlLibrary::Unregister(registryFile, table, int(sizeof(table) / sizeof(table[0])));      \
    }                                                                                                       \
    extern "C" Q_DECL_EXPORT int QuindaroGetClassObject(const char *classId, QuindaroCreateInstance *factory) \
    {                                                                                                       \
        return ControlLibrary::GetClassObject(classId, table, int(sizeof(table) / sizeof(table[0])), factory); \
    }                                                                                                       \
    extern "C" Q_DECL_EXPORT int QuindaroCanUnloadNow(void) { return ControlLibrary::CanUnloadNow(); }
