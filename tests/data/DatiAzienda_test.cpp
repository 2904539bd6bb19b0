// The company record's column list: it matches the schema's CONFIGURAZIONE
// column for column, one member each, and every member goes to its column
// and comes back.
#include "data/DatiAzienda.h"

#include "data/AppContext.h"
#include "data/Schema.h"
#include "data/modAdoCommon.h"
#include "data/modUpgrade.h"
#include "support/ShopDb.h"

#include <gtest/gtest.h>

namespace {

using T = ColonnaAzienda::Tipo;

TEST(DatiAzienda, TheListIsTheSchemasCompanyTable)
{
    const Schema::Tabella *tabella = Schema::tabella(QStringLiteral("CONFIGURAZIONE"));
    ASSERT_NE(tabella, nullptr);
    ASSERT_EQ(ColonneAzienda().size(), tabella->colonne.size());
    for (const ColonnaAzienda &c : ColonneAzienda()) {
        SCOPED_TRACE(c.nome);
        const Schema::Colonna *s = Schema::colonna(QStringLiteral("CONFIGURAZIONE"), QLatin1String(c.nome));
        ASSERT_NE(s, nullptr);
        switch (c.tipo) {
        case T::Testo: EXPECT_EQ(s->tipo, JetType::Text); EXPECT_NE(c.testo, nullptr); break;
        case T::SiNo: EXPECT_EQ(s->tipo, JetType::YesNo); EXPECT_NE(c.vero, nullptr); break;
        case T::Valuta: EXPECT_EQ(s->tipo, JetType::Currency); EXPECT_NE(c.importo, nullptr); break;
        case T::Lettera:
            EXPECT_EQ(s->tipo, JetType::Text);
            EXPECT_EQ(s->dimensione, 1);
            EXPECT_NE(c.vero, nullptr);
            break;
        }
    }
    // No two columns fill the same member.
    const auto &l = ColonneAzienda();
    for (size_t i = 0; i < l.size(); ++i)
        for (size_t j = i + 1; j < l.size(); ++j) {
            SCOPED_TRACE(std::string(l[i].nome) + " " + l[j].nome);
            EXPECT_FALSE(l[i].testo && l[i].testo == l[j].testo);
            EXPECT_FALSE(l[i].vero && l[i].vero == l[j].vero);
            EXPECT_FALSE(l[i].importo && l[i].importo == l[j].importo);
        }
    EXPECT_EQ(LarghezzaColonna(&DatiAzienda::NumeroRea), 20);
    EXPECT_EQ(LarghezzaColonna(&DatiAzienda::Pec), 255);
}

// Each text member gets a value of its own, so two columns that fill the same
// member, or a member no column fills, show up as a difference.
TEST(DatiAzienda, EveryMemberComesBackFromItsOwnColumn)
{
    ShopDb db;
    AppContext ctx;
    ASSERT_TRUE(ShopDb::apri(ctx.Conn, db.path()));
    ASSERT_TRUE(AggiornaDB(ctx));   // the columns later versions added
    db.exec(QStringLiteral("DELETE FROM CONFIGURAZIONE"));

    DatiAzienda scritto;
    int n = 10;
    for (const ColonnaAzienda &c : ColonneAzienda()) {
        if (c.testo)
            scritto.*c.testo = QString::number(n++);
        if (c.vero)
            scritto.*c.vero = true;
    }
    scritto.CapitaleSociale = Currency::fromRaw(12345000);
    {
        Recordset rs;
        ASSERT_TRUE(ApriRecordset(ctx, rs, QStringLiteral("SELECT * FROM CONFIGURAZIONE"), {}, Recordset::Cursor::Keyset));
        ASSERT_TRUE(rs.AddNew());
        ScriviAzienda(rs, scritto);
        ASSERT_TRUE(rs.Update());
    }
    Recordset rs;
    ASSERT_TRUE(ApriRecordset(ctx, rs, QStringLiteral("SELECT * FROM CONFIGURAZIONE")));
    ASSERT_FALSE(rs.Eof());
    const DatiAzienda letto = LeggiAzienda(rs);
    for (const ColonnaAzienda &c : ColonneAzienda()) {
        SCOPED_TRACE(c.nome);
        if (c.testo)
            EXPECT_EQ(letto.*c.testo, scritto.*c.testo);
        // The VAT-inclusive flag belongs to the defaults panel's save.
        if (c.vero)
            EXPECT_EQ(letto.*c.vero, c.salvataConAzienda);
    }
    EXPECT_EQ(letto.CapitaleSociale, Currency::fromRaw(12345000));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT AZ_SOCIOUNICO || AZ_LIQUIDAZIONE FROM CONFIGURAZIONE")).toString(),
              QStringLiteral("UL"));
    EXPECT_FALSE(ColonnaDi(&DatiAzienda::PrezziIvati)->salvataConAzienda);
}

} // namespace
