// The test server of a run: a run that sets QUINDARO_PG_HOST (and
// QUINDARO_PG_PORT, QUINDARO_PG_USER) has a PostgreSQL server on which every
// test may make databases of its own; they are dropped when the test ends.
#pragma once

#include "platform/Database.h"

#include <QString>

namespace ServerDb {

// Whether this run has a server.
bool disponibile();
// Where a database of the test server is.
DbServerParams parametri(const QString &database);
// A new empty database for this test (copied from `modello` when given),
// dropped at the end of the test; its parameters.
DbServerParams nuovo(const QString &modello = QString());
// Runs one statement on the server's maintenance database; false with the
// error in `errore`.
bool amministra(const QString &sql, QString *errore = nullptr);
// Drops the databases this test made (the test support calls it).
void eliminaDelTest();

} // namespace ServerDb

// A test that only holds on the file (its journal, its own schema text, an
// SQLite trigger or hook as its fixture, a peer process opening the file)
// skips on the server, saying why.
#define SOLO_SUL_FILE(perche)                                                                                          \
    do {                                                                                                               \
        if (ServerDb::disponibile())                                                                                   \
            GTEST_SKIP() << "only on the file: " << perche;                                                           \
    } while (0)
// A test whose behaviour the server does not give yet, saying what differs.
#define NON_ANCORA_SUL_SERVER(perche)                                                                                  \
    do {                                                                                                               \
        if (ServerDb::disponibile())                                                                                   \
            GTEST_SKIP() << "not yet on the server: " << perche;                                                      \
    } while (0)
