// What the document type and the causal decide, and the type and causal
// rows they are read from on a real shop database.
#include "documents/DocumentRules.h"

#include "DocumentiDb.h"
#include "platform/ProfileFile.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Builds a type row in memory. The default causal is in lower case on purpose, so that the
// upper-casing done by RegoleTipoDocumento can be seen in the result.
TipoDocumento tipo(qint32 incasso, const char *fe = "", const char *causale = "vendita")
{
    TipoDocumento t;
    t.Incasso = incasso;
    t.TipoDocFE = QString::fromLatin1(fe);
    t.CausaleDefault = QString::fromLatin1(causale);
    return t;
}

TEST(DocumentRules, TypeRules)
{
    // The two variants differ from the base settings in one field each, so a changed flag can be
    // traced to that one setting.
    ImpostazioniTipo base, omaggio, scontriniInDifferita;
    omaggio.Xml7 = QStringLiteral("1");
    scontriniInDifferita.DifferitaScontrini = QStringLiteral("1");
    const TipoDocumento fattura = tipo(-1, "TD01"), preventivo = tipo(0, "", "");

    struct Caso {
        const char *nome, *testo;
        // A null row means the type's text is known but no stored row was found for it. The rules
        // must then work from the text alone.
        const TipoDocumento *riga;
        bool ivati;
        const ImpostazioniTipo *imp;
        bool scontrino, soloTotale, omaggio, trasporto, importaScontrini, importaDdt, fatEle, scadenze;
    };
    // Whether a type is a receipt comes from its text in any case, but FATTURA DIFFERITA is
    // matched exactly. The total-only view needs both a receipt and VAT-inclusive prices, and the
    // gift row needs both a receipt and the Xml7 setting. VENDITA AL BANCO has the prices and the
    // setting, yet gets neither because it is no receipt.
    const Caso casi[] = {
        {"a receipt at VAT-inclusive prices shows only the total", "SCONTRINO", &fattura, true, &base,
         true, true, false, false, false, false, true, true},
        {"a receipt by any case and a longer name", "Scontrino fiscale", &fattura, false, &base,
         true, false, false, false, false, false, true, true},
        {"the gift row with XML7", "SCONTRINO", &fattura, false, &omaggio, true, false, true, false, false, false, true, true},
        {"code S under another text is no receipt here", "VENDITA AL BANCO", &fattura, true, &omaggio,
         false, false, false, true, false, false, true, true},
        {"deferred invoice imports delivery notes", "FATTURA DIFFERITA", &fattura, false, &base,
         false, false, false, true, false, true, true, true},
        {"or receipts when set so", "FATTURA DIFFERITA", &fattura, false, &scontriniInDifferita,
         false, false, false, true, true, false, true, true},
        {"a deferred invoice spelled otherwise imports nothing", "Fattura differita", &fattura, false, &base,
         false, false, false, true, false, false, true, true},
        {"a type that moves no cash and makes no e-invoice", "PREVENTIVO", &preventivo, false, &base,
         false, false, false, true, false, false, false, false},
        {"a type not stored", "PROFORMA", nullptr, false, &base, false, false, false, true, false, false, false, false},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        const RegoleTipo r = RegoleTipoDocumento(QString::fromLatin1(c.testo), c.riga, c.ivati, *c.imp);
        EXPECT_EQ(r.Scontrino, c.scontrino);
        // The lottery code and the no-receipt option have no columns of their own in the table:
        // both must follow the receipt flag.
        EXPECT_EQ(r.CodiceLotteriaAbilitato, c.scontrino);
        EXPECT_EQ(r.NoScontrinoVisibile, c.scontrino);
        EXPECT_EQ(r.SoloTotale, c.soloTotale);
        EXPECT_EQ(r.RigaOmaggioVisibile, c.omaggio);
        EXPECT_EQ(r.TrasportoVisibile, c.trasporto);
        EXPECT_EQ(r.ImportaScontriniVisibile, c.importaScontrini);
        EXPECT_EQ(r.ImportaDdtVisibile, c.importaDdt);
        EXPECT_EQ(r.FatEleVisibile, c.fatEle);
        EXPECT_EQ(r.ScadenzeVisibili, c.scadenze);
        // The default causal is handed on in upper case, the form in which IndiceCausaleDefault is
        // later asked for it. Without a row it is empty.
        EXPECT_EQ(r.CausaleDefault, c.riga ? c.riga->CausaleDefault.toUpper() : QString());
    }
}

// Builds a causal in memory. TotaleDiverso is fixed at N so that the rules test can see it carried
// through unchanged.
Causale causale(const char *cliFor, const char *docExt, const char *doc = "DFS", bool carico = false,
                bool valoreCosto = false)
{
    Causale c;
    c.CliFor = QString::fromLatin1(cliFor);
    c.DocExt = QString::fromLatin1(docExt);
    c.Doc = QString::fromLatin1(doc);
    c.Carico = carico;
    c.ValoreCosto = valoreCosto;
    c.TotaleDiverso = QStringLiteral("N");
    return c;
}

TEST(DocumentRules, CausalRules)
{
    struct Caso { const char *nome; Causale c; const char *cliFor; bool cliente, docExt, trasporto; };
    // Transport shows as soon as there is a party or an external document, and hides when both are
    // missing. The codes for the party are compared exactly, so a lower-case c counts as none and
    // also hides the customer.
    const Caso casi[] = {
        {"customer, no external document", causale("C", ""), "C", true, false, true},
        {"supplier with an external document", causale("F", "DF-"), "F", true, true, true},
        {"no party, no external document", causale("", ""), "", false, false, false},
        {"no party with an external document", causale("", " D "), "", false, true, true},
        {"a lower-case c is no party", causale("c", ""), "", false, false, false},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        const RegoleCausale r = RegoleCausaleDocumento(&c.c);
        EXPECT_TRUE(r.Letta);
        EXPECT_EQ(r.CliForCausale, QString::fromLatin1(c.cliFor));
        // Choosing a causal that names a party empties the customer box; one without a party
        // leaves it.
        EXPECT_EQ(r.SvuotaCliente, !r.CliForCausale.isEmpty());
        EXPECT_EQ(r.ClienteVisibile, c.cliente);
        EXPECT_EQ(r.DocExtVisibile, c.docExt);
        EXPECT_EQ(r.TrasportoVisibile, c.trasporto);
        EXPECT_EQ(r.TotaleDiverso, QStringLiteral("N"));
        EXPECT_TRUE(r.ListinoVisibile);
    }

    // The last argument marks the causal as valued at cost, and that alone hides the price list:
    // the loading flag stays false here.
    const Causale costo = causale("F", "", "M", false, true);
    EXPECT_FALSE(RegoleCausaleDocumento(&costo).ListinoVisibile);

    // A causal that cannot be read: customer shown, nothing else applies.
    const RegoleCausale assente = RegoleCausaleDocumento(nullptr);
    EXPECT_FALSE(assente.Letta);
    EXPECT_TRUE(assente.ClienteVisibile);
    EXPECT_TRUE(assente.ListinoVisibile);
    EXPECT_FALSE(assente.DocExtVisibile);
    EXPECT_FALSE(assente.TrasportoVisibile);
    EXPECT_TRUE(assente.TotaleDiverso.isEmpty());

    // Each letter of the code yields one entry, in the order written: D the delivery note, F the
    // invoice, the dash no document. In the next check the lower-case d and the X yield nothing,
    // so only F remains.
    EXPECT_EQ(VociTipoDocExt(QStringLiteral("DF-")),
              QStringList({QStringLiteral("DDT"), QStringLiteral("FATTURA"), QStringLiteral(" nessun documento")}));
    EXPECT_EQ(VociTipoDocExt(QStringLiteral(" dXF ")), QStringList({QStringLiteral("FATTURA")}));
    EXPECT_TRUE(DatiDocExtVisibili(QStringLiteral("DDT")));
    // The entry for no document keeps its leading blank in the list and in the comparison. Text
    // trimmed on one side would stop matching it.
    EXPECT_FALSE(DatiDocExtVisibili(QStringLiteral(" nessun documento")));
}

TEST(DocumentRules, LoadingCausalAndInventoryCausal)
{
    struct Caso { const char *doc; bool carico, atteso; };
    // With the flag off, the results are those of a search for the code inside DFS. FS, D and the
    // empty text are found there; SF fails on order, dfs on case and M altogether, so these three
    // count as loading. With the flag on, D counts as loading too.
    const Caso casi[] = {
        {"DFS", false, false}, {"FS", false, false}, {"D", false, false}, {"D", true, true},
        {"M", false, true}, {"SF", false, true}, {"", false, false}, {"dfs", false, true},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.doc);
        EXPECT_EQ(CausaleCarico(c.carico, QString::fromLatin1(c.doc)), c.atteso);
    }

    // The inventory causal is refused with 0 and accepted with 42, while an ordinary causal passes
    // even with 0.
    EXPECT_FALSE(CausaleAmmessa(QStringLiteral("Azzeramento inventario"), 0));
    EXPECT_TRUE(CausaleAmmessa(QStringLiteral("Azzeramento inventario"), 42));
    EXPECT_TRUE(CausaleAmmessa(QStringLiteral("VENDITA"), 0));
}

using DocumentTables = DocumentiDb;

TEST_F(DocumentTables, TypesAndTheirCausals)
{
    // Both columns are set to NULL to show that they are read as 0 and empty text, without making
    // the read of the row fail.
    db.exec(QStringLiteral("UPDATE DOCUMENTI SET DOC_INCASSO = NULL, DOC_TIPODOCFE = NULL WHERE DOC_CODICE = 'P'"));
    db.exec(QStringLiteral("UPDATE DOCUMENTI SET DOC_INCASSO = -1, DOC_TIPODOCFE = 'TD01' WHERE DOC_CODICE = 'F'"));
    // The lower-case f on OMAGGIO keeps it out of the list for type F, so the search in CAU_DOC
    // respects case.
    db.exec(QStringLiteral("INSERT INTO CAUSALI (CAU_DESCRIZIONE, CAU_CLIFOR, CAU_DOC, CAU_TOTALEDIVERSO) "
                           "VALUES ('Vendita', 'C', 'F', 'N'), ('OMAGGIO', 'C', 'f', NULL)"));

    TipoDocumento t;
    ASSERT_TRUE(LeggiTipoDocumento(ctx, QStringLiteral("P"), t));
    EXPECT_EQ(t.Incasso, 0);
    EXPECT_TRUE(t.TipoDocFE.isEmpty());
    ASSERT_TRUE(LeggiTipoDocumento(ctx, QStringLiteral("F"), t));
    EXPECT_EQ(t.Descrizione, QStringLiteral("FATTURA IMMEDIATA"));
    EXPECT_EQ(t.Incasso, -1);
    EXPECT_EQ(t.TipoDocFE, QStringLiteral("TD01"));
    EXPECT_FALSE(LeggiTipoDocumento(ctx, QStringLiteral("Z"), t));

    // The causals whose CAU_DOC holds the code, by description; the default
    // is the last whose description matches in upper case.
    const std::vector<Causale> causali = CausaliDelTipo(ctx, QStringLiteral("F"));
    QStringList nomi;
    for (const Causale &c : causali)
        nomi << c.Descrizione;
    EXPECT_EQ(nomi, QStringList({QStringLiteral("VENDITA"), QStringLiteral("Vendita")}));
    // VENDITA at 0 and Vendita at 1 both match in upper case, and the later one wins. With no
    // match the answer is -1, which must not be used as an index.
    EXPECT_EQ(IndiceCausaleDefault(causali, QStringLiteral("VENDITA")), 1);
    EXPECT_EQ(IndiceCausaleDefault(causali, QStringLiteral("RESO")), -1);
    EXPECT_EQ(causali[1].TotaleDiverso, QStringLiteral("N"));

    Causale arrivo;
    // Causal 12 is not inserted by this test but comes with the database of the fixture, as do the
    // seven types counted in the next test.
    ASSERT_TRUE(LeggiCausale(ctx, 12, arrivo));
    EXPECT_EQ(arrivo.DocExt, QStringLiteral("DF-"));
    EXPECT_TRUE(arrivo.Carico);
    EXPECT_TRUE(arrivo.ValoreCosto);
    EXPECT_FALSE(LeggiCausale(ctx, 999, arrivo));
}

TEST_F(DocumentTables, TypeListAndTheDefaultType)
{
    std::vector<TipoDocumento> tipi;
    // Starting at 0, a valid index, shows that a missing default is really written as -1 and not
    // just left untouched.
    int predefinito = 0;
    ASSERT_TRUE(ElencoTipiDocumento(ctx, TipoDocumentoPredefinito(), tipi, predefinito));
    QString codici;
    for (const TipoDocumento &t : tipi)
        codici += t.Codice;
    EXPECT_EQ(codici, QStringLiteral("DVFNPRS"));      // by description
    // S is the last of the seven codes, so its index is 6. It is the default in force before the
    // ini file names another.
    EXPECT_EQ(predefinito, 6);
    ASSERT_TRUE(ElencoTipiDocumento(ctx, QStringLiteral("s"), tipi, predefinito));
    EXPECT_EQ(predefinito, -1);                         // the code exactly

    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("CONFIG"), QStringLiteral("DOCUMENTODEFAULT"), QStringLiteral("F"),
                                          QDir(TestEnv::programFolder()).filePath(QStringLiteral("Quindaro.ini"))));
    EXPECT_EQ(TipoDocumentoPredefinito(), QStringLiteral("F"));

    // Seven types are already stored, so this adds one more than the limit allows. The ZZ prefix
    // sorts the new rows last and the padded numbers keep them in order, so F stays at index 2.
    for (int i = 0; i < kMaxTipiDocumento - 7 + 1; ++i)
        db.exec(QStringLiteral("INSERT INTO DOCUMENTI (DOC_CODICE, DOC_DESCRIZIONE) VALUES (?, ?)"),
                {QStringLiteral("X%1").arg(i), QStringLiteral("ZZ %1").arg(i, 3, 10, QLatin1Char('0'))});
    // Overflow returns false but still fills the list up to the limit and finds the default. A
    // caller can show what was read and warn about the rest.
    EXPECT_FALSE(ElencoTipiDocumento(ctx, QStringLiteral("F"), tipi, predefinito));
    EXPECT_EQ(int(tipi.size()), kMaxTipiDocumento);
    EXPECT_EQ(predefinito, 2);
}

} // namespace
