// One statement run on a benchmark's own SQLite handle, its failure printed.
#pragma once

#include <sqlite3.h>

#include <cstdio>

inline bool esegui(sqlite3 *db, const char *sql)
{
    char *errore = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &errore) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, errore);
        sqlite3_free(errore);
        return false;
    }
    return true;
}
