// The catalogue questions the data layer asks either engine in its own words
// (a table's columns, its indexes, a unique key, where a query's fields come
// from) and the names it quotes: the same answers on the file and on a
// server, in the file's spelling of the original types.
#include "data/Dialetto.h"

#include "data/AppContext.h"
#include "data/Schema.h"
#include "data/modUpgrade.h"
#include "support/ShopDb.h"

#include <QHash>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

class DialettoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ShopDb::apri(ctx.Conn, db.path()));
        SetPasswordInizialeAdmin([] { return QStringLiteral("x"); });
        const bool aggiornato = AggiornaDB(ctx);
        SetPasswordInizialeAdmin(nullptr);
        ASSERT_TRUE(aggiornato);   // the indexes come with the upgrade
    }
    QStringList righe(const QString &sql, const QVariantList &params)
    {
        QStringList out;
        Recordset rs;
        EXPECT_TRUE(rs.open(ctx.Conn, sql, params)) << ctx.Conn.lastErrorText().toStdString();
        for (; rs.isOpen() && !rs.Eof(); rs.MoveNext())
            out << rs.Str(0).toUpper();
        return out;
    }

    ShopDb db;
    AppContext ctx;
};

TEST_F(DialettoTest, ATablesColumnsComeWithTheirOriginalTypesAndNullRule)
{
    const QString tabella = QStringLiteral("ARTICOLI");
    Recordset rs;
    ASSERT_TRUE(rs.open(ctx.Conn, Dialetto::ColonneTabella(ctx.Conn), {tabella})) << ctx.Conn.lastErrorText().toStdString();
    QHash<QString, QString> tipi;
    QStringList nonNulle;
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString nome = rs.Str("name").toUpper();
        tipi.insert(nome, Dialetto::TipoDichiarato(ctx.Conn, tabella, nome, rs.Str("type")));
        if (rs.Long("notnull") != 0)
            nonNulle << nome;
    }
    EXPECT_EQ(size_t(tipi.size()), Schema::tabella(tabella)->colonne.size());
    struct Caso
    {
        const char *colonna, *tipo;
    };
    const Caso casi[] = {{"AR_CODICE", "TEXT(30)"},          {"AR_SCHEDA", "MEMO TEXT"},
                         {"AR_COSTO", "CURRENCY REAL"},      {"AR_P9", "CURRENCY REAL"},
                         {"AR_FORNITORE", "LONG INTEGER"},   {"AR_U_MOD", "DATETIME TEXT"},
                         {"AR_ISSERVICE", "YESNO INTEGER"}};
    for (const Caso &c : casi)
        EXPECT_EQ(tipi.value(QLatin1String(c.colonna)), QLatin1String(c.tipo)) << c.colonna;
    EXPECT_EQ(nonNulle, QStringList{QStringLiteral("AR_ISSERVICE")}) << "a yes/no refuses Null, the rest take it";
    EXPECT_TRUE(righe(Dialetto::ColonneTabella(ctx.Conn), {QStringLiteral("NESSUNA")}).isEmpty());
}

TEST_F(DialettoTest, IndexedColumnsAndTheUniqueKey)
{
    QStringList indicizzate = righe(Dialetto::ColonneIndicizzate(ctx.Conn), {QStringLiteral("ARTICOLI")});
    for (const char *c : {"AR_CODICE", "AR_BARCODE", "AR_DESCRIZIONE", "AR_FORNITORE", "AR_CODARTFOR"})
        EXPECT_TRUE(indicizzate.contains(QLatin1String(c))) << c;
    EXPECT_FALSE(indicizzate.contains(QStringLiteral("AR_COSTO")));
    EXPECT_EQ(indicizzate.removeDuplicates(), 0) << "each column once";

    struct Caso
    {
        const char *colonna;
        bool unica;
    };
    // The barcode's index is not unique; the supplier's code is one of two columns.
    const Caso casi[] = {{"AR_CODICE", true}, {"ar_codice", true}, {"AR_BARCODE", false}, {"AR_CODARTFOR", false}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.colonna);
        EXPECT_EQ(!righe(Dialetto::ChiaveUnica(ctx.Conn), {QStringLiteral("ARTICOLI"), QLatin1String(c.colonna)}).isEmpty(),
                  c.unica);
    }
    db.exec(QStringLiteral("DROP INDEX AR_CHIAVE"));
    db.exec(QStringLiteral("CREATE INDEX AR_CHIAVE ON ARTICOLI (AR_CODICE)"));
    EXPECT_TRUE(righe(Dialetto::ChiaveUnica(ctx.Conn), {QStringLiteral("ARTICOLI"), QStringLiteral("AR_CODICE")}).isEmpty());
}

// Where each field of a query comes from, without running it: a column as
// it is gives its table, its name and the type its table declares (money
// told from a double on either engine); an expression gives nothing.
TEST_F(DialettoTest, QueryFieldsNameTheColumnsTheyRead)
{
    std::vector<DbConnection::FieldSource> campi;
    ASSERT_TRUE(ctx.Conn.fieldSources(QStringLiteral("SELECT AR_COSTO, AR_CODICE || 'x' AS E, AR_FORNITORE AS F "
                                                     "FROM ARTICOLI WHERE AR_CODICE = ?"),
                                      campi))
        << ctx.Conn.lastErrorText().toStdString();
    ASSERT_EQ(campi.size(), 3u);
    EXPECT_EQ(campi[0].table.toUpper(), QStringLiteral("ARTICOLI"));
    EXPECT_EQ(campi[0].column.toUpper(), QStringLiteral("AR_COSTO"));
    auto tipo = [&](const DbConnection::FieldSource &f) {
        return Dialetto::TipoDichiarato(ctx.Conn, f.table, f.column, f.declaredType);
    };
    EXPECT_EQ(tipo(campi[0]), QStringLiteral("CURRENCY REAL"));
    EXPECT_TRUE(campi[1].column.isEmpty());
    EXPECT_TRUE(tipo(campi[1]).isEmpty());
    EXPECT_EQ(campi[2].column.toUpper(), QStringLiteral("AR_FORNITORE"));
    EXPECT_EQ(tipo(campi[2]), QStringLiteral("LONG INTEGER"));
    EXPECT_EQ(db.count(QStringLiteral("ARTICOLI")), 0) << "nothing was run";

    EXPECT_FALSE(ctx.Conn.fieldSources(QStringLiteral("SELECT NESSUNA FROM ARTICOLI"), campi));
    EXPECT_NE(ctx.Conn.lastFailure(), DbFailure::None);
}

TEST_F(DialettoTest, NamesAreQuotedAsTheEngineKnowsThem)
{
    db.exec(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE, AR_DESCRIZIONE) VALUES ('A1', 'x\"y')"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT ") + Dialetto::Nome(ctx.Conn, QStringLiteral("AR_DESCRIZIONE"))
                        + QStringLiteral(" FROM ") + Dialetto::Nome(ctx.Conn, QStringLiteral("ARTICOLI")))
                  .toString(),
              QStringLiteral("x\"y"));
    EXPECT_EQ(Dialetto::Nome(ctx.Conn, QStringLiteral("A\"B")).count(QLatin1Char('"')), 4) << "a quote inside is doubled";
}

} // namespace
