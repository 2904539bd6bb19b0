// Fresh shop database from the template.
#include "support/ShopDb.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>

QString ShopDb::templatePath()
{
    return QDir(TestEnv::builtProgramFolder()).filePath(QStringLiteral("template/quindaro"));
}

ShopDb::ShopDb()
{
    m_path = QDir(TestEnv::dataFolder()).filePath(QStringLiteral("quindaro"));
    QFile::remove(m_path);
    EXPECT_TRUE(QFile::copy(templatePath(), m_path)) << templatePath().toStdString();
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_TRUE(m_conn.open(m_path)) << m_conn.lastErrorText().toStdString();
}

void ShopDb::exec(const QString &sql, const QVariantList &params)
{
    EXPECT_TRUE(m_conn.execute(sql, params)) << sql.toStdString() << ": " << m_conn.lastErrorText().toStdString();
}

QVariant ShopDb::scalar(const QString &sql, const QVariantList &params)
{
    Recordset rs;
    if (!rs.open(m_conn, sql, params)) {
        ADD_FAILURE() << sql.toStdString() << ": " << m_conn.lastErrorText().toStdString();
        return QVariant();
    }
    return rs.Eof() ? QVariant() : rs.Value(0);
}

qint64 ShopDb::count(const QString &table, const QString &where, const QVariantList &params)
{
    QString sql = QStringLiteral("SELECT count(*) FROM ") + table;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return scalar(sql, params).toLongLong();
}
