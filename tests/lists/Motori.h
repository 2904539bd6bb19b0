// Fixtures and checks of the lists tests that read alike on the shop file
// and on a server database.
#pragma once

#include "support/ShopDb.h"

#include <QString>
#include <QVariantList>

// The kind of a value as the shop database holds it, in the file engine's
// words ("null", "integer", "real", "text"), on either engine: the file
// says it of each value, a server's column has one type for all of them.
inline QString TipoMemorizzato(ShopDb &db, const QString &espressione, const QString &daDove,
                               const QVariantList &params = {})
{
    if (!ShopDb::suServer(db.path()))
        return db.scalar(QStringLiteral("SELECT typeof(%1) %2").arg(espressione, daDove), params).toString();
    const QString t = db.scalar(QStringLiteral("SELECT CASE WHEN (%1) IS NULL THEN 'null' ELSE pg_typeof(%1)::text END %2")
                                    .arg(espressione, daDove),
                                params)
                          .toString();
    if (t == QLatin1String("bigint") || t == QLatin1String("integer"))
        return QStringLiteral("integer");
    if (t == QLatin1String("double precision"))
        return QStringLiteral("real");
    if (t == QLatin1String("citext"))
        return QStringLiteral("text");
    return t;
}

// A trigger RIFIUTA that refuses, with the words "riga rifiutata", every row
// inserted into `tabella` whose `colonna` is `valore`; TogliRifiuto drops it.
inline void RifiutaInserimento(ShopDb &db, const QString &tabella, const QString &colonna, const QString &valore)
{
    if (ShopDb::suServer(db.path())) {
        db.exec(QStringLiteral("CREATE OR REPLACE FUNCTION rifiuta() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                               "RAISE EXCEPTION 'riga rifiutata'; END $$"));
        db.exec(QStringLiteral("CREATE TRIGGER RIFIUTA BEFORE INSERT ON %1 FOR EACH ROW WHEN (NEW.%2 = '%3') "
                               "EXECUTE FUNCTION rifiuta()")
                    .arg(tabella, colonna, valore));
    } else {
        db.exec(QStringLiteral("CREATE TRIGGER RIFIUTA BEFORE INSERT ON %1 WHEN NEW.%2 = '%3' "
                               "BEGIN SELECT RAISE(ABORT, 'riga rifiutata'); END")
                    .arg(tabella, colonna, valore));
    }
}

inline void TogliRifiuto(ShopDb &db, const QString &tabella)
{
    db.exec(ShopDb::suServer(db.path()) ? QStringLiteral("DROP TRIGGER RIFIUTA ON ") + tabella
                                        : QStringLiteral("DROP TRIGGER RIFIUTA"));
}
