// VAT buckets and totals of a document: the two price paths and their
// rounding, the order and limit of the buckets, and the VAT look-ups on a
// real shop database.
#include "documents/DocumentTotals.h"

#include "DocumentiDb.h"
#include "documents/PaymentSchedule.h"

#include <gtest/gtest.h>
#include <map>

namespace {

// VAT codes held in memory; records what the totals asked for.
class CodiciFinti : public FonteCodiciIva
{
public:
    CodiciFinti()
    {
        aggiungi("22", 22, "Aliquota 22%");
        aggiungi("10", 10, "Aliquota 10%");
        aggiungi("04", 4, "Aliquota 4%");
        aggiungi("E10", 0, "Esente art. 10", "Operazione esente");
    }
    // A repeated code replaces the earlier entry, since the map is keyed by code.
    void aggiungi(const char *codice, float aliquota, const char *descrizione, const char *nota = "")
    {
        m_codici[QString::fromUtf8(codice)] = {QString::fromUtf8(codice), QString::fromUtf8(descrizione), aliquota,
                                               QString::fromUtf8(nota)};
    }
    // Tells a missing code from a failed look-up, because the totals treat them differently: a
    // missing code becomes a bucket of rate 0, a failed one leaves its row out. The output is
    // written only when the code is found.
    Esito Cerca(const QString &codice, CodiceIva &trovato) override
    {
        // The request is noted before the outcome is known, so failed and missing look-ups are
        // counted as well.
        richieste << codice;
        // Takes one entry out per failure, so a code listed once fails the first time and is found
        // when asked for again.
        if (guasti.removeOne(codice))
            return Esito::Errore;
        auto it = m_codici.find(codice);
        if (it == m_codici.end())
            return Esito::Assente;
        trovato = it->second;
        return Esito::Trovato;
    }
    QStringList richieste;
    QStringList guasti;     // each entry fails one look-up of its code

private:
    std::map<QString, CodiceIva> m_codici;
};

// The total is given in raw ten-thousandths: 1000000 is 100,00. The code is kept as written,
// blanks included, so that trimming is left to the totals.
RigaDocumento riga(const char *iva, qint64 totale, bool visibile = true)
{
    RigaDocumento r;
    r.CodIva = QString::fromUtf8(iva);
    r.Totale = Currency::fromRaw(totale);
    r.Visibile = visibile;
    return r;
}

struct Voce
{
    const char *codice;
    qint64 imponibile, imposta;     // ten-thousandths
};

struct Caso
{
    const char *nome;
    bool ivati;
    std::vector<RigaDocumento> righe;
    // Expected buckets in the order of their slots; slots beyond the end of this list must be
    // free.
    std::vector<Voce> voci;
    qint64 imponibile, iva, totale;
};

TEST(Totalizza, BucketsAndTotalsOfBothPricePaths)
{
    // For the row-by-row case, 1500 / 1,22 is 1229,508, rounded to 1230, and three rows make 3690.
    // The first tax is 22 % of 1230, or 271; the next two are 22 % of 1229,508, or 270 each, which
    // gives 811. In the large case net and tax add up to 12199999701 and are not forced back to
    // the gross of 12200000000.
    const Caso casi[] = {
        {"prices without VAT, two rows of one rate", false,
         {riga("22", 1000000), riga("22", 505500)}, {{"22", 1505500, 331210}}, 1505500, 331210, 1836710},
        {"a VAT-inclusive 122 at 22 % is 100 + 22", true,
         {riga("22", 1220000)}, {{"22", 1000000, 220000}}, 1000000, 220000, 1220000},
        // 1 + 22/100 held in single precision is a little above 1.22.
        {"the single-precision divisor shows on 1.22 million", true,
         {riga("22", 12200000000)}, {{"22", 9999999765, 2199999936}}, 9999999765, 2199999936, 12199999701},
        // The first row's tax is taken on the rounded net, later rows' on the
        // unrounded one; taking it once on the bucket would give 0,0812.
        {"VAT-inclusive rows add their tax row by row", true,
         {riga("22", 1500), riga("22", 1500), riga("22", 1500)}, {{"22", 3690, 811}}, 3690, 811, 4501},
        {"buckets in the order their codes first appear", false,
         {riga("10", 1000000), riga("22", 500000), riga("10", 250000), riga("04", 1000000)},
         {{"10", 1250000, 125000}, {"22", 500000, 110000}, {"04", 1000000, 40000}}, 2750000, 275000, 3025000},
        {"rows without a code and hidden rows count nowhere", false,
         {riga("", 1000000), riga("22", 1000000, false), riga(" 22 ", 1000000)}, {{"22", 1000000, 220000}},
         1000000, 220000, 1220000},
        {"a code the table lacks is a bucket of rate 0", false,
         {riga("X9", 1000000)}, {{"X9", 1000000, 0}}, 1000000, 0, 1000000},
        {"a credit row with VAT included", true,
         {riga("22", -1220000)}, {{"22", -1000000, -220000}}, -1000000, -220000, -1220000},
        {"no rows", false, {}, {}, 0, 0, 0},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        CodiciFinti codici;
        ParametriTotali p;
        p.PrezziIvati = c.ivati;
        const EsitoTotali e = Totalizza(c.righe, p, codici);
        // Walks all the slots, not just the expected ones, so that an extra bucket is noticed too.
        for (size_t i = 0; i < size_t(kVociRiepilogoIva); ++i) {
            const VoceRiepilogoIva &v = e.RiepilogoIva[i];
            if (i >= c.voci.size()) {
                EXPECT_TRUE(v.libera()) << i;
                continue;
            }
            EXPECT_EQ(v.Codice, QString::fromUtf8(c.voci[i].codice)) << i;
            EXPECT_EQ(v.Imponibile.raw(), c.voci[i].imponibile) << i;
            EXPECT_EQ(v.Imposta.raw(), c.voci[i].imposta) << i;
        }
        EXPECT_EQ(e.Totali.Imponibile.raw(), c.imponibile);
        EXPECT_EQ(e.Totali.Iva.raw(), c.iva);
        EXPECT_EQ(e.Totali.Totale.raw(), c.totale);
        EXPECT_TRUE(e.RigheRifiutate.empty());
        // One look-up per bucket, none per row.
        EXPECT_EQ(codici.richieste.size(), qsizetype(c.voci.size()));
    }
}

TEST(Totalizza, BucketTakesTheCodeTableData)
{
    CodiciFinti codici;
    // One code has a note in the table and the other is absent from it, so both ways of filling a
    // bucket are covered.
    const EsitoTotali e = Totalizza({riga("E10", 100000), riga("X9", 100000)}, ParametriTotali(), codici);
    const VoceRiepilogoIva &esente = e.RiepilogoIva[0];
    EXPECT_EQ(esente.Descrizione, QStringLiteral("Esente art. 10"));
    // The note is padded with blanks to 100 characters. An unknown code gets the full 100 blanks,
    // not an empty text, so code reading the note cannot use isEmpty() to see whether there is
    // one.
    EXPECT_EQ(esente.Nota, QStringLiteral("Operazione esente").leftJustified(100, QLatin1Char(' ')));
    const VoceRiepilogoIva &ignoto = e.RiepilogoIva[1];
    EXPECT_EQ(ignoto.Aliquota, 0.0f);
    EXPECT_TRUE(ignoto.Descrizione.isEmpty());
    EXPECT_EQ(ignoto.Nota, QString(100, QLatin1Char(' ')));
}

TEST(Totalizza, DiscountedRowTotalsRoundHalfToEven)
{
    struct CasoRiga { double quantita; qint64 prezzo; double sconto; qint64 totale; };
    // 0,333 x 12345 is 4110,885 and rounds to 4111. The two ties go in opposite directions: 312,5
    // down to 312 and 937,5 up to 938, which rounding half up would not do.
    const CasoRiga casi[] = {
        {3, 125000, 10, 337500},
        {1, 610000, 50, 305000},
        {0.333, 12345, 0, 4111},
        {1, 625, 50, 312},      // 312,5 ten-thousandths: to the even neighbour
        {3, 625, 50, 938},      // 937,5
        {2, 100000, 100, 0},
    };
    for (const CasoRiga &c : casi) {
        SCOPED_TRACE(c.prezzo);
        EXPECT_EQ(TotaleRiga(c.quantita, Currency::fromRaw(c.prezzo), c.sconto).raw(), c.totale);
    }

    // Discounted rows on both paths: 3 x 12,50 less 10 % without VAT, and
    // 61,00 less 50 % with VAT included.
    CodiciFinti codici;
    std::vector<RigaDocumento> righe{riga("22", TotaleRiga(3, Currency::fromRaw(125000), 10).raw())};
    // The row total is 337500 after the discount, and 22 % of it is 74250. The discount is already
    // inside the row total, so Totalizza must not apply it again.
    EXPECT_EQ(Totalizza(righe, ParametriTotali(), codici).RiepilogoIva[0].Imposta.raw(), 74250);
    ParametriTotali ivati;
    ivati.PrezziIvati = true;
    righe = {riga("22", TotaleRiga(1, Currency::fromRaw(610000), 50).raw())};
    // Half of 610000 is 305000 with VAT included; divided by 1,22 it leaves 250000 net and 55000
    // tax.
    const EsitoTotali e = Totalizza(righe, ivati, codici);
    EXPECT_EQ(e.RiepilogoIva[0].Imponibile.raw(), 250000);
    EXPECT_EQ(e.RiepilogoIva[0].Imposta.raw(), 55000);
}

TEST(Totalizza, CausalWithTotalsNotShownKeepsTheBuckets)
{
    CodiciFinti codici;
    ParametriTotali p;
    // With N the three totals are zero while the buckets are filled as usual, so the sum of the
    // buckets cannot be relied on to equal the totals.
    p.TotaleDiverso = QStringLiteral("N");
    const EsitoTotali e = Totalizza({riga("22", 1000000)}, p, codici);
    EXPECT_EQ(e.Totali.Imponibile.raw(), 0);
    EXPECT_EQ(e.Totali.Iva.raw(), 0);
    EXPECT_EQ(e.Totali.Totale.raw(), 0);
    EXPECT_EQ(e.RiepilogoIva[0].Imponibile.raw(), 1000000);
    EXPECT_EQ(e.RiepilogoIva[0].Imposta.raw(), 220000);

    p.TotaleDiverso = QStringLiteral("n");      // only an exact "N"
    EXPECT_EQ(Totalizza({riga("22", 1000000)}, p, codici).Totali.Totale.raw(), 1220000);
}

TEST(Totalizza, SeventhVatCodeIsRefusedNotDropped)
{
    CodiciFinti codici;
    std::vector<RigaDocumento> righe;
    // None of these six codes is in the table, yet each takes up a bucket of rate 0. The limit
    // counts distinct codes in use, known or not.
    for (const char *c : {"A", "B", "C", "D", "E", "F"})
        righe.push_back(riga(c, 10000));
    // Asks before a row is added whether its code would still find a bucket. A seventh code does
    // not; C with blanks around it already has one, and an empty code needs none.
    EXPECT_FALSE(CodiceIvaAmmesso(righe, QStringLiteral("G")));
    EXPECT_TRUE(CodiceIvaAmmesso(righe, QStringLiteral(" C ")));
    EXPECT_TRUE(CodiceIvaAmmesso(righe, QString()));
    righe.push_back(riga("G", 10000));
    righe.push_back(riga("A", 10000));

    const EsitoTotali e = Totalizza(righe, ParametriTotali(), codici);
    // Refused rows are named by their position in the list passed in. G stands at 6, and the A row
    // after it at 7 is still accepted.
    EXPECT_EQ(e.RigheRifiutate, std::vector<int>{6});
    EXPECT_TRUE(e.rifiutata(6));
    EXPECT_FALSE(e.rifiutata(7));
    EXPECT_EQ(e.ChiaveMessaggio, QString::fromLatin1(kChiaveTroppiCodiciIva));
    EXPECT_EQ(e.RiepilogoIva[0].Imponibile.raw(), 20000);   // the later row of a known code still counts
    EXPECT_EQ(e.RiepilogoIva[5].Codice, QStringLiteral("F"));
    // Six rows of 10000 and the second A row make 70000; the 10000 of the refused row is left out
    // of the totals.
    EXPECT_EQ(e.Totali.Imponibile.raw(), 70000);

    // Once a code's rows are hidden its bucket is free for another code.
    righe[1].Visibile = false;
    EXPECT_TRUE(CodiceIvaAmmesso(righe, QStringLiteral("G")));
    EXPECT_TRUE(Totalizza(righe, ParametriTotali(), codici).RigheRifiutate.empty());
}

TEST(Totalizza, RowWhoseCodeCannotBeReadCountsNowhere)
{
    CodiciFinti codici;
    codici.guasti << QStringLiteral("22");
    const EsitoTotali e = Totalizza({riga("22", 1000000), riga("22", 500000)}, ParametriTotali(), codici);
    // The first row's look-up failed; the second asks again and makes the bucket.
    EXPECT_EQ(codici.richieste, QStringList({QStringLiteral("22"), QStringLiteral("22")}));
    // The 1000000 of the first row is missing from the sum. A failed read must not become a rate-0
    // bucket, or the second row would join it and be taxed at 0.
    EXPECT_EQ(e.RiepilogoIva[0].Imponibile.raw(), 500000);
    EXPECT_TRUE(e.RiepilogoIva[1].libera());
}

TEST(Totalizza, RecomputationCarriesTheScheduleAlong)
{
    CodiciFinti codici;
    Documento doc;
    // The row is 122,00 with VAT included, while the two instalments below add up to 150,00, so
    // the schedule has to give way once it is recomputed.
    doc.Righe = {riga("22", 1220000)};
    doc.Scadenze[0].Importo = Currency::fromUnits(100);
    doc.Scadenze[0].DescMezzo = QStringLiteral("bonifico");
    doc.Scadenze[1].Importo = Currency::fromUnits(50);
    doc.Scadenze[1].DescMezzo = QStringLiteral("contante");
    ParametriTotali p;
    p.PrezziIvati = true;

    // A type without a schedule leaves the instalments alone.
    RicalcolaDocumento(doc, p, codici, nullptr);
    EXPECT_EQ(doc.Totali.Totale, Currency::fromUnits(122));
    EXPECT_EQ(doc.RiepilogoIva[0].Imponibile, Currency::fromUnits(100));
    EXPECT_EQ(doc.Scadenze[1].Importo, Currency::fromUnits(50));

    ProposteScadenza proposte;
    // The first instalment keeps its 100 and the last takes what remains of the total: 122 - 100 =
    // 22.
    RicalcolaDocumento(doc, p, codici, &proposte);
    EXPECT_EQ(doc.Scadenze[0].Importo, Currency::fromUnits(100));
    EXPECT_EQ(doc.Scadenze[1].Importo, Currency::fromUnits(22));
}

using VatTable = DocumentiDb;

TEST_F(VatTable, CodeWithoutRateCountsAsZeroAndTheTotalsGoOn)
{
    db.exec(QStringLiteral("INSERT INTO IVA (IV_CODICE, IV_DESCRIZIONE, IV_ALIQUOTA, IV_NOTE) VALUES ('NR', 'Senza aliquota', NULL, 'n')"));
    CodiciIvaDb codici(ctx);
    // The row without a rate sits between two taxed ones, so the bucket for code 10 shows that the
    // computation went on past it.
    const EsitoTotali e = Totalizza({riga("22", 1000000), riga("NR", 500000), riga("10", 1000000)}, ParametriTotali(), codici);
    EXPECT_EQ(e.RiepilogoIva[1].Codice, QStringLiteral("NR"));
    EXPECT_EQ(e.RiepilogoIva[1].Aliquota, 0.0f);
    EXPECT_EQ(e.RiepilogoIva[1].Imposta.raw(), 0);
    EXPECT_EQ(e.RiepilogoIva[2].Codice, QStringLiteral("10"));
    EXPECT_EQ(e.RiepilogoIva[2].Imposta.raw(), 100000);
    // The 500000 of the row without a rate is part of the net amount and adds no tax.
    EXPECT_EQ(e.Totali.Totale.raw(), 2500000 + 220000 + 100000);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
}

TEST_F(VatTable, LookupsOfRateNatureAndPaymentMethod)
{
    // This row has a nature but no rate, so the two look-ups on the same code must each handle
    // their own column.
    db.exec(QStringLiteral("INSERT INTO IVA (IV_CODICE, IV_DESCRIZIONE, IV_ALIQUOTA, IV_NATURA) VALUES ('N4X', 'Esente', NULL, 'N4')"));
    db.exec(QStringLiteral("INSERT INTO MEZZI (ME_CODE, ME_DESCRIZIONE, ME_GIORNISCADENZA, ME_MP) VALUES (77, 'carta', 0, 'MP08')"));
    EXPECT_EQ(AliquotaDiCodiceIVA(ctx, QStringLiteral("22")), 22.0f);
    // Totalizza trims a row's code before it looks it up, but this function does not, so a caller
    // has to pass the code already trimmed.
    EXPECT_EQ(AliquotaDiCodiceIVA(ctx, QStringLiteral(" 22")), 0.0f);    // the code as given, not trimmed
    EXPECT_EQ(AliquotaDiCodiceIVA(ctx, QStringLiteral("N4X")), 0.0f);
    EXPECT_EQ(AliquotaDiCodiceIVA(ctx, QStringLiteral("ZZ")), 0.0f);
    EXPECT_EQ(NaturaIVA(ctx, QStringLiteral("N4X")), QStringLiteral("N4"));
    // An unknown VAT code or payment method gives an empty text, and an unknown rate gives 0. The
    // result alone does not tell a missing row from an empty column.
    EXPECT_EQ(NaturaIVA(ctx, QStringLiteral("ZZ")), QString());
    EXPECT_EQ(MezzoPagamentoFE(ctx, 77), QStringLiteral("MP08"));
    EXPECT_EQ(MezzoPagamentoFE(ctx, 7777), QString());
}

} // namespace
