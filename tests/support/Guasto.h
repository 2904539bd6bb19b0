// A write made to fail for a test: a trigger named "guasto" that stops the
// statement with the error "guasto", on the file's engine or on the
// server's, so that the same case shows what a failure leaves behind on
// both. `quando` is the trigger's time, event and table as the file engine
// writes them, with an optional row condition:
// "BEFORE UPDATE OF TD_U_MOD ON TESDOC", "BEFORE INSERT ON CASSA WHEN NEW.CA_MEZPAG=2".
#pragma once

#include "support/ShopDb.h"

#include <QRegularExpression>
#include <QString>
#include <gtest/gtest.h>

class Guasto
{
public:
    Guasto(ShopDb &db, const QString &quando) : m_db(db)
    {
        const int when = quando.indexOf(QLatin1String(" WHEN "));
        const QString evento = when < 0 ? quando : quando.left(when);
        const QString condizione = when < 0 ? QString() : quando.mid(when + 6);
        m_tabella = QRegularExpression(QStringLiteral("\\bON\\s+(\\w+)")).match(evento).captured(1);
        EXPECT_FALSE(m_tabella.isEmpty()) << quando.toStdString();
        if (!db.conn().isServer()) {
            db.exec(QStringLiteral("CREATE TRIGGER guasto %1 BEGIN SELECT RAISE(ABORT, 'guasto'); END").arg(quando));
            return;
        }
        db.exec(QStringLiteral("CREATE OR REPLACE FUNCTION guasto() RETURNS trigger LANGUAGE plpgsql AS "
                               "$$BEGIN RAISE EXCEPTION 'guasto'; END$$"));
        db.exec(QStringLiteral("CREATE TRIGGER guasto %1 FOR EACH ROW %2 EXECUTE FUNCTION guasto()")
                    .arg(evento, condizione.isEmpty() ? QString() : QStringLiteral("WHEN (%1)").arg(condizione)));
    }
    ~Guasto() { togli(); }
    Guasto(const Guasto &) = delete;
    Guasto &operator=(const Guasto &) = delete;

    // The write works again.
    void togli()
    {
        if (m_tabella.isEmpty())
            return;
        m_db.exec(m_db.conn().isServer() ? QStringLiteral("DROP TRIGGER guasto ON ") + m_tabella
                                         : QStringLiteral("DROP TRIGGER guasto"));
        m_tabella.clear();
    }

private:
    ShopDb &m_db;
    QString m_tabella;
};
