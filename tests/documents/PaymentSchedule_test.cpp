// The payment schedule kept in step with the document total, its list and
// notes text, the editor's total check and the editor's rows.
#include "documents/PaymentSchedule.h"

#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

Currency euro(qint64 units) { return Currency::fromUnits(units); }

ProposteScadenza proposte()
{
    ProposteScadenza p;
    p.DescMezzo = QStringLiteral("contante");
    p.Mezzo = 1;
    p.Pagato = true;
    p.Oggi = QDate(2026, 3, 14);
    p.Descrizione = QStringLiteral("FATTURA IMMEDIATA 12/A");
    return p;
}

TabellaScadenze rate(std::initializer_list<qint64> importi)
{
    TabellaScadenze s;
    int i = 0;
    for (qint64 importo : importi) {
        s[size_t(i)].Importo = euro(importo);
        s[size_t(i)].DescMezzo = QStringLiteral("bonifico");
        s[size_t(i)].Descrizione = QStringLiteral("rata %1").arg(i + 1);
        ++i;
    }
    return s;
}

std::vector<qint64> importi(const TabellaScadenze &s)
{
    std::vector<qint64> v;
    for (const RigaScadenza &r : s)
        v.push_back(r.Importo.raw() / Currency::kScale);
    return v;
}

TEST(PaymentSchedule, InstalmentsFollowTheDocumentTotal)
{
    struct Caso { const char *nome; TabellaScadenze prima; qint64 totale; std::vector<qint64> dopo; };
    const Caso casi[] = {
        {"a shortfall grows entry 0", rate({60, 20}), 100, {80, 20, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"an excess comes off the last instalments first", rate({50, 30, 20}), 70, {50, 20, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"an excess that equals an instalment empties it", rate({50, 30, 20}), 80, {50, 30, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"an empty grid clears every instalment", rate({100, 50}), 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"a negative total clears the schedule", rate({100}), -5, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        TabellaScadenze s = c.prima;
        AllineaScadenze(s, euro(c.totale), proposte());
        EXPECT_EQ(importi(s), c.dopo);
    }

    // A used-up instalment is emptied whole.
    TabellaScadenze usata = rate({50, 30, 20});
    AllineaScadenze(usata, euro(60), proposte());
    EXPECT_EQ(importi(usata), (std::vector<qint64>{50, 10, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(usata[2].DescMezzo.isEmpty());
    EXPECT_TRUE(usata[2].Descrizione.isEmpty());

    // No amount at all: entry 0 is made afresh from the proposals for the total.
    TabellaScadenze s;
    AllineaScadenze(s, euro(122), proposte());
    EXPECT_EQ(s[0].Importo, euro(122));
    EXPECT_EQ(s[0].DescMezzo, QStringLiteral("contante"));
    EXPECT_EQ(s[0].Descrizione, QStringLiteral("FATTURA IMMEDIATA 12/A"));
    EXPECT_EQ(s[0].MezPag, 1);
    EXPECT_TRUE(s[0].Pagato);
    EXPECT_EQ(s[0].DataScadenza, QDate(2026, 3, 14));
}

TEST(PaymentSchedule, TextsOfTheInstalments)
{
    EXPECT_EQ(TestoScadenza(QStringLiteral("FATTURA IMMEDIATA"), QStringLiteral("12"), QStringLiteral(" A ")),
              QStringLiteral("FATTURA IMMEDIATA 12/A"));
    EXPECT_EQ(TestoScadenza(QStringLiteral("SCONTRINO"), QStringLiteral("3"), QStringLiteral("  ")),
              QStringLiteral("SCONTRINO 3"));

    TabellaScadenze s = rate({100, 0, 20});
    RinominaScadenze(s, QStringLiteral("NOTA DI CREDITO 4"));
    EXPECT_EQ(s[0].Descrizione, QStringLiteral("NOTA DI CREDITO 4"));
    EXPECT_EQ(s[1].Descrizione, QStringLiteral("rata 2"));     // no amount: no instalment
    EXPECT_EQ(s[2].Descrizione, QStringLiteral("NOTA DI CREDITO 4"));

    PreparaScadenze(s, proposte());
    EXPECT_EQ(s[0].Importo, Currency());
    EXPECT_EQ(s[0].DescMezzo, QStringLiteral("contante"));
    EXPECT_TRUE(s[2].Descrizione.isEmpty());
}

TEST(PaymentSchedule, ListAndNotesText)
{
    TabellaScadenze s;
    s[0].DescMezzo = QStringLiteral("bonifico");
    s[0].Importo = Currency::fromRaw(1234500);
    s[0].DataScadenza = QDate(2026, 4, 30);
    s[1].DescMezzo = QStringLiteral("contante");
    s[1].Importo = euro(50);
    s[1].DataScadenza = QDate(2026, 3, 14);
    s[1].Pagato = true;
    s[3].DescMezzo = QStringLiteral("assegno");     // a gap before it is not listed
    s[3].Importo = Currency::fromRaw(1234567890);
    s[3].DataScadenza = QDate(2026, 6, 1);

    const std::vector<RigaElencoScadenze> elenco = ElencoScadenze(s);
    ASSERT_EQ(elenco.size(), 3u);
    EXPECT_EQ(elenco[0].Data, QStringLiteral("30/04/26"));
    EXPECT_EQ(elenco[0].Importo, QStringLiteral("123,45"));
    EXPECT_EQ(elenco[0].Pagato, QString());
    EXPECT_EQ(elenco[1].Pagato, QStringLiteral("P"));
    EXPECT_EQ(elenco[2].Mezzo, QStringLiteral("assegno"));

    EXPECT_EQ(ScadenzeSuNote(elenco),
              QStringLiteral("Scadenze di pagamento: 30/04/26  123,45 \u20AC  tramite bonifico \r\n"
                             "14/03/26   50,00 \u20AC  tramite contante (gi\u00E0 pagato)\r\n"
                             // wider than eight characters: every digit kept
                             "01/06/26123456,79 \u20AC  tramite assegno \r\n"));
    EXPECT_EQ(ScadenzeSuNote({}), QStringLiteral("Scadenze di pagamento: "));
}

TEST(PaymentSchedule, EditorRefusesAScheduleOffTheTotal)
{
    TestEnv::writeLanguageFile({{QStringLiteral("TOTALESCADENZEDIVERSO"), QStringLiteral("Totale scadenze diverso dal totale documento")}});
    const QString formato = QStringLiteral("#,##0.00");
    QString messaggio;
    EXPECT_TRUE(VerificaTotaleScadenze(euro(1000), euro(1000), formato, messaggio));
    EXPECT_TRUE(messaggio.isEmpty());

    struct Caso { qint64 scadenze, documento; const char *testo; };
    const Caso casi[] = {
        {9900000, 10000000, "Totale scadenze diverso dal totale documento (-10,00 in meno)"},
        {10100000, 10000000, "Totale scadenze diverso dal totale documento (10,00 in pi\u00F9)"},
        {10000100, 10000000, "Totale scadenze diverso dal totale documento (0,01 in pi\u00F9)"},
        {123456780000, 100000000, "Totale scadenze diverso dal totale documento (12.335.678,00 in pi\u00F9)"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.testo);
        EXPECT_FALSE(VerificaTotaleScadenze(Currency::fromRaw(c.scadenze), Currency::fromRaw(c.documento), formato, messaggio));
        EXPECT_EQ(messaggio, QString::fromUtf8(c.testo));
    }
}

RigaEditorScadenza rigaEditor(qint64 importo, const char *descrizione = "rata")
{
    RigaEditorScadenza r;
    r.Importo = euro(importo);
    r.Descrizione = QString::fromUtf8(descrizione);
    r.DescMezzo = QStringLiteral("bonifico");
    r.MezPag = 2;
    r.DataScadenza = QDate(2026, 5, 31);
    return r;
}

TEST(PaymentSchedule, EditorRowsIntoTheSchedule)
{
    // A row set to 0 leaves a gap: the rows after it keep their entries.
    TabellaScadenze s = rate({1, 2, 3, 4});
    ASSERT_TRUE(ScadenzeDaEditor({rigaEditor(100), rigaEditor(0), rigaEditor(50, "terza")}, s));
    EXPECT_EQ(importi(s), (std::vector<qint64>{100, 0, 50, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(s[1].DescMezzo.isEmpty());
    EXPECT_EQ(s[2].Descrizione, QStringLiteral("terza"));
    EXPECT_EQ(ElencoScadenze(s).size(), 2u);

    // No amount at all: entry 0 takes the first row.
    ASSERT_TRUE(ScadenzeDaEditor({rigaEditor(0, "unica")}, s));
    EXPECT_EQ(s[0].Descrizione, QStringLiteral("unica"));
    EXPECT_EQ(s[0].DescMezzo, QStringLiteral("bonifico"));

    // An eleventh row with an amount has no entry: refused, schedule kept.
    std::vector<RigaEditorScadenza> undici(11, rigaEditor(10));
    EXPECT_FALSE(ScadenzeDaEditor(undici, s));
    EXPECT_EQ(s[0].Descrizione, QStringLiteral("unica"));
    undici.back().Importo = Currency();
    EXPECT_TRUE(ScadenzeDaEditor(undici, s));

    // The schedule back into the editor: only the instalments with an amount.
    s = rate({100, 0, 20});
    EXPECT_EQ(RigheEditorDaScadenze(s).size(), 2u);
}

TEST(PaymentSchedule, EditorRowCommands)
{
    // Three of 100, the third deleted: row 1 becomes 200.
    std::vector<RigaEditorScadenza> righe{rigaEditor(100, "a"), rigaEditor(100, "b"), rigaEditor(100, "c")};
    ASSERT_TRUE(EliminaRigaEditor(righe, 2));
    ASSERT_EQ(righe.size(), 2u);
    EXPECT_EQ(righe[0].Importo, euro(200));
    EXPECT_EQ(righe[1].Importo, euro(100));
    // Deleting row 1 adds its amount to the row that becomes row 1.
    ASSERT_TRUE(EliminaRigaEditor(righe, 0));
    ASSERT_EQ(righe.size(), 1u);
    EXPECT_EQ(righe[0].Descrizione, QStringLiteral("b"));
    EXPECT_EQ(righe[0].Importo, euro(300));
    // The only row stays.
    EXPECT_FALSE(EliminaRigaEditor(righe, 0));
    EXPECT_EQ(righe.size(), 1u);

    const RigaEditorScadenza nuova = NuovaRigaEditor(righe, 1, QStringLiteral("contante"), QDate(2026, 3, 14));
    EXPECT_EQ(nuova.Descrizione, QStringLiteral("b"));
    EXPECT_EQ(nuova.MezPag, 1);
    EXPECT_EQ(nuova.DataScadenza, QDate(2026, 3, 14));
    EXPECT_TRUE(nuova.Importo.isZero());

    struct Mezzo { qint32 giorni; const char *mp; bool pagato, elettronico; };
    const Mezzo mezzi[] = {{30, "MP05", false, false}, {0, "MP08", true, true}, {-1, "", true, false}};
    for (const Mezzo &m : mezzi) {
        SCOPED_TRACE(m.giorni);
        RigaEditorScadenza r = rigaEditor(10);
        r.Pagato = !m.pagato;
        MezzoScelto(r, m.giorni, QString::fromUtf8(m.mp));
        EXPECT_EQ(r.Pagato, m.pagato);
        EXPECT_EQ(r.Elettronico, m.elettronico);
    }
}

} // namespace
