// The template model: keyed collections, detached default objects and the
// change tracking that tells whether a template was altered.
#include "reports/Page.h"

#include "platform/AppError.h"
#include "support/ErroreDi.h"

#include <gtest/gtest.h>

using namespace Quindaro;

TEST(TemplateModel, NewPageAndFlags)
{
    Page p;
    EXPECT_EQ(p.PageHeight(), 16840);
    EXPECT_EQ(p.PageWidth(), 12096);
    EXPECT_EQ(p.PageSize(), 9);
    EXPECT_EQ(p.RowsTop(), 3000);
    EXPECT_EQ(p.RowsHeight(), 2000);
    EXPECT_EQ(p.RowHeight(), 250);
    EXPECT_EQ(p.RowSpace(), 200.0f);
    EXPECT_EQ(p.FixedObjects()->Count() + p.RowObjects()->Count() + p.VariableObjects()->Count()
                  + p.RowFields()->Count() + p.VariableFields()->Count(),
              0);
    EXPECT_FALSE(p.Modified());

    // Row spacing and the band's top never mark the page; the rest do.
    p.setRowSpace(150);
    p.setRowsTop(2000);
    EXPECT_FALSE(p.Modified());
    p.setMarginTop(0);
    EXPECT_TRUE(p.Modified());

    Page q;
    q.RowObjects()->Add(QStringLiteral("ROW_C1"));
    EXPECT_TRUE(q.Modified());
    q.RowObjects()->CleanModified();
    EXPECT_FALSE(q.Modified());
    // A change made to a stored object in an event counts too.
    q.RowObjects()->Item(QStringLiteral("row_c1"))->setW(3500);
    EXPECT_TRUE(q.Modified());
    EXPECT_EQ(q.RowObjects()->Item(1)->W(), 3500);

    // A collection put in place of the page's own is the one read and counted.
    Page r;
    auto nuova = std::make_shared<Quindaro::FixedObjects>();
    r.setFixedObjects(nuova);
    EXPECT_EQ(r.FixedObjects(), nuova);
    EXPECT_FALSE(r.Modified());
    nuova->Add(QStringLiteral("AZ_NOME"));
    EXPECT_TRUE(r.Modified());
}

TEST(TemplateModel, ObjectCollections)
{
    repObject nuovo;
    EXPECT_EQ(nuovo.objType(), -1);
    EXPECT_EQ(nuovo.BackColor(), 16777215);
    EXPECT_EQ(nuovo.BorderStyle(), 6);
    EXPECT_EQ(nuovo.FontName(), QStringLiteral("Arial"));
    EXPECT_FALSE(nuovo.mvarModified);
    nuovo.setX(0);
    EXPECT_TRUE(nuovo.mvarModified);

    FixedObjects fissi;
    auto logo = fissi.Add(QStringLiteral("AZ_LOGO"));
    EXPECT_TRUE(logo->mvarModified);
    EXPECT_EQ(errorOf([&] { fissi.Add(QStringLiteral("az_logo")); }), Errori::kChiaveDuplicata);
    EXPECT_EQ(fissi.Count(), 1);
    EXPECT_EQ(fissi.Item(QStringLiteral("Az_Logo")), logo);
    EXPECT_EQ(fissi[1], logo);

    // Absent keys and positions give a harmless object of no collection.
    for (const auto &assente : {fissi.Item(QStringLiteral("AZ_MARCHIO")), fissi.Item(0), fissi.Item(2)}) {
        EXPECT_TRUE(assente->Key().isEmpty());
        EXPECT_EQ(assente->W(), 567);
        EXPECT_EQ(assente->H(), 200);
    }
    fissi.CleanModified();
    fissi.Item(QStringLiteral("AZ_MARCHIO"))->setW(100);
    EXPECT_EQ(fissi.Count(), 1);
    EXPECT_FALSE(fissi.Modified());

    // Page objects keep the first of two under one key and hand back the second.
    VariableObjects pagina;
    auto primo = pagina.Add(QStringLiteral("AZ_LOGO"), QStringLiteral("primo"));
    auto secondo = pagina.Add(QStringLiteral("AZ_LOGO"), QStringLiteral("secondo"));
    EXPECT_NE(primo, secondo);
    EXPECT_EQ(pagina.Count(), 1);
    EXPECT_EQ(pagina.Item(QStringLiteral("AZ_LOGO"))->ObjName(), QStringLiteral("primo"));

    // Remove: errors leave the changed flag alone, success sets it.
    RowObjects righe;
    righe.Add(QStringLiteral("A"));
    righe.Add(QStringLiteral("B"));
    righe.CleanModified();
    EXPECT_EQ(errorOf([&] { righe.Remove(QStringLiteral("C")); }), Errori::kArgomentoNonValido);
    EXPECT_EQ(errorOf([&] { righe.Remove(3); }), Errori::kIndiceFuoriIntervallo);
    EXPECT_FALSE(righe.Modified());
    righe.Remove(QStringLiteral("a"));
    EXPECT_TRUE(righe.Modified());
    ASSERT_EQ(righe.Count(), 1);
    EXPECT_EQ(righe.Item(QStringLiteral("B"))->Key(), QStringLiteral("B"));
    EXPECT_EQ(righe.Item(1)->Key(), QStringLiteral("B"));
}

TEST(TemplateModel, FieldLists)
{
    RowFields riga;
    riga.Add(QStringLiteral("CODICE"), true, 2);
    EXPECT_EQ(errorOf([&] { riga.Add(QStringLiteral("codice"), false, 0); }), Errori::kChiaveDuplicata);
    EXPECT_TRUE(riga.Item(QStringLiteral("Codice"))->AlignRight);
    const auto assente = riga.Item(QStringLiteral("PREZZO"));
    EXPECT_TRUE(assente->VarName.isEmpty());
    EXPECT_FALSE(assente->AlignRight);
    EXPECT_EQ(assente->FieldType, 0);
    EXPECT_EQ(riga.Count(), 1);

    VariableFields pagina;
    pagina.Add(QStringLiteral("TOTALE"), true, 0);
    EXPECT_EQ(pagina.Item(1)->VarName, QStringLiteral("TOTALE"));
    EXPECT_EQ(errorOf([&] { pagina.Item(QStringLiteral("IVA")); }), Errori::kArgomentoNonValido);
    EXPECT_EQ(errorOf([&] { pagina.Item(2); }), Errori::kIndiceFuoriIntervallo);
}
