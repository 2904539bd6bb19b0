// The tables the look-ups and combo fillers read, on a fresh shop database:
// the template brings CLIENTI, TESDOC and IVA; the columns and tables the
// upgrade adds are made here with only what these cases need.
#pragma once

#include "data/AppContext.h"
#include "support/ShopDb.h"

#include <gtest/gtest.h>

namespace ListsSchema {

inline void aggiungiColonna(ShopDb &db, const char *table, const char *column, const char *decl)
{
    if (!db.conn().hasColumn(QLatin1String(table), QLatin1String(column)))
        db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                    .arg(QLatin1String(table), QLatin1String(column), QLatin1String(decl)));
}

inline void prepara(ShopDb &db)
{
    db.exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS ARTICOLI (AR_CODICE TEXT(30) COLLATE NOCASE, AR_BARCODE TEXT(30) COLLATE NOCASE,"
        " AR_DESCRIZIONE TEXT(100) COLLATE NOCASE, AR_CAT1 TEXT(4) COLLATE NOCASE, AR_CAT2 TEXT(4) COLLATE NOCASE,"
        " AR_UDM TEXT(3) COLLATE NOCASE, AR_IVA TEXT(5) COLLATE NOCASE, AR_ISSERVICE INTEGER NOT NULL DEFAULT 0)"));
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS CATMER1 (CM1_ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                           " CM1_DESCRIZIONE TEXT(30) COLLATE NOCASE)"));
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS CATMER2 (CM2_ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                           " CM2_DESCRIZIONE TEXT(30) COLLATE NOCASE)"));
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS UTENTI (UT_UTENTE TEXT(10) COLLATE NOCASE,"
                           " UT_PASSWORD TEXT(10) COLLATE NOCASE, UT_ADMIN INTEGER DEFAULT 0)"));
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS PERMESSI (PE_UTENTE TEXT(10) COLLATE NOCASE,"
                           " PE_NOME TEXT(20) COLLATE NOCASE)"));
    aggiungiColonna(db, "CLIENTI", "CLI_ISCLI", "INTEGER NOT NULL DEFAULT 0");
    aggiungiColonna(db, "CLIENTI", "CLI_ISFOR", "INTEGER NOT NULL DEFAULT 0");
    aggiungiColonna(db, "IVA", "IV_REPARTO", "INTEGER DEFAULT 1");
}

// A context whose connection is the test's shop database.
struct Contesto
{
    ShopDb db;
    AppContext ctx;
    Contesto()
    {
        prepara(db);
        EXPECT_TRUE(ShopDb::apri(ctx.Conn, db.path())) << ctx.Conn.lastErrorText().toStdString();
    }
};

} // namespace ListsSchema
