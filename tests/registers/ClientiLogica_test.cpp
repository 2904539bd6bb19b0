// The customer register without its window: the save's checks, what the
// save writes, the delete's guard, the focus rules' helpers and the search.
#include "registers/ClientiLogica.h"

#include "ClientiFixture.h"
#include "data/modLingua.h"
#include "support/Guasto.h"

#include <gtest/gtest.h>

namespace {

// A form that passes every check: a company in Italy with electronic
// invoices, province and residence chosen.
SchedaCliente valida()
{
    // With Azienda set the second name may stay empty. The postcode has the five digits the check
    // wants, and the recipient code has seven characters.
    SchedaCliente s;
    s.RagSoc = QStringLiteral("Ferramenta Bianchi");
    s.Azienda = true;
    s.Cap = QStringLiteral("20121");
    // For country, province and residence the choice is a flag of its own beside the code. The
    // check goes by the flag: cases that clear it and leave the code in place are still reported
    // as missing.
    s.NazioneScelta = true;
    s.Nazione = QStringLiteral("IT");
    s.ProvinciaScelta = true;
    s.Provincia = QStringLiteral("MI");
    s.ResidenzaScelta = true;
    s.ResFisc = QStringLiteral("IT");
    // Electronic invoices are on because they make the rules stricter: the province becomes
    // compulsory for Italians, and a residence abroad replaces the recipient code.
    s.FatEle = true;
    s.IdUni = QStringLiteral("ABC1234");
    return s;
}

} // namespace

// Needs no shop: the check works on the form alone and a written language file supplies the text.
// VerificaCliente also corrects the form as it goes, so each case states both the answer and the
// postcode, recipient code and VAT number left afterwards.
TEST(ClientiLogica, SaveRules)
{
    TestEnv::writeLanguageFile({{QStringLiteral("NOMECLIENTENECESSARIO"), QStringLiteral("manca il nome")}});
    struct Caso
    {
        const char *nome;
        std::function<void(SchedaCliente &)> modifica;
        ControlloCliente atteso;
        const char *cap;     // the postcode after the checks
        const char *idUni;   // the recipient code after the checks
        // The default is the number every case starts with, so a row names it only when the VAT
        // number is its subject.
        const char *piva = "01234567890";
    };
    const Caso casi[] = {
        {"valid form", [](SchedaCliente &) {}, ControlloCliente::Ok, "20121", "ABC1234"},
        {"name of blanks", [](SchedaCliente &s) { s.RagSoc = QStringLiteral("   "); }, ControlloCliente::NomeMancante,
         "20121", "ABC1234"},
        {"private person without second name",
         [](SchedaCliente &s) { s.Azienda = false; }, ControlloCliente::PersonaSenzaNome, "20121", "ABC1234"},
        {"private person with a second name of blanks",
         [](SchedaCliente &s) {
             s.Azienda = false;
             // Blanks are enough here, unlike in the first name, where they count as missing: the
             // second name is refused only when it is really empty.
             s.RagSoc2 = QStringLiteral("  ");
         },
         ControlloCliente::Ok, "20121", "ABC1234"},
        {"postcode of four digits", [](SchedaCliente &s) { s.Cap = QStringLiteral("2012"); },
         ControlloCliente::CapNonValido, "2012", "ABC1234"},
        {"empty postcode", [](SchedaCliente &s) { s.Cap.clear(); }, ControlloCliente::Ok, "00000", "ABC1234"},
        {"postcode of five blanks", [](SchedaCliente &s) { s.Cap = QStringLiteral("     "); }, ControlloCliente::Ok,
         "00000", "ABC1234"},
        // The postcode is filled in before the country is found missing.
        {"no country, e-invoices off",
         [](SchedaCliente &s) {
             // Two things in one case: the country is required even without electronic invoices,
             // and the empty postcode has become 00000 although the check ends in a refusal.
             s.NazioneScelta = false;
             s.FatEle = false;
             s.Cap.clear();
         },
         ControlloCliente::NazioneMancante, "00000", "ABC1234"},
        {"Italian without province", [](SchedaCliente &s) { s.ProvinciaScelta = false; },
         ControlloCliente::ProvinciaMancante, "20121", "ABC1234"},
        {"Italian without province, e-invoices off",
         [](SchedaCliente &s) {
             s.ProvinciaScelta = false;
             // The same form with electronic invoices on is refused with ProvinciaMancante, so it
             // is this flag that makes the province compulsory for an Italian customer.
             s.FatEle = false;
         },
         ControlloCliente::Ok, "20121", "ABC1234"},
        {"foreigner without province",
         [](SchedaCliente &s) {
             // The province rule goes by the customer's country, not by the fiscal residence,
             // which is still IT here.
             s.Nazione = QStringLiteral("FR");
             s.ProvinciaScelta = false;
         },
         ControlloCliente::Ok, "20121", "ABC1234"},
        {"no fiscal residence", [](SchedaCliente &s) { s.ResidenzaScelta = false; },
         ControlloCliente::ResidenzaMancante, "20121", "ABC1234"},
        {"residence abroad", [](SchedaCliente &s) { s.ResFisc = QStringLiteral("DE"); }, ControlloCliente::Ok, "20121",
         "XXXXXXX"},
        {"residence abroad, e-invoices off",
         [](SchedaCliente &s) {
             s.ResFisc = QStringLiteral("DE");
             // With electronic invoices off the typed recipient code survives; with them on, the
             // same residence abroad turns it into XXXXXXX.
             s.FatEle = false;
         },
         ControlloCliente::Ok, "20121", "ABC1234"},
        // The VAT number is kept without the customer's own country prefix.
        {"VAT number with the own prefix", [](SchedaCliente &s) { s.PartIva = QStringLiteral("it01234567890"); },
         ControlloCliente::Ok, "20121", "ABC1234", "01234567890"},
        {"VAT number with another country's prefix",
         [](SchedaCliente &s) { s.PartIva = QStringLiteral("DE123456789"); }, ControlloCliente::Ok, "20121", "ABC1234",
         "DE123456789"},
        {"Austrian number", [](SchedaCliente &s) {
             s.Nazione = QStringLiteral("AT");
             // Only the two letters of the country go. The U belongs to the number and must stay:
             // ATU12345678 becomes U12345678.
             s.PartIva = QStringLiteral("ATU12345678");
         },
         ControlloCliente::Ok, "20121", "ABC1234", "U12345678"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        SchedaCliente s = valida();
        // Set before the case's change is applied, so that a case about the VAT number can replace
        // it.
        s.PartIva = QStringLiteral("01234567890");
        c.modifica(s);
        // Must come before the three comparisons below, which look at what the check has done to
        // the form.
        EXPECT_EQ(VerificaCliente(s), c.atteso);
        EXPECT_EQ(s.Cap, QString::fromUtf8(c.cap));
        EXPECT_EQ(s.IdUni, QString::fromUtf8(c.idUni));
        EXPECT_EQ(s.PartIva, QString::fromUtf8(c.piva));
    }
    // The first message is the text written to the language file above. The second is expected
    // although that file has no entry for it.
    EXPECT_EQ(MessaggioControllo(ControlloCliente::NomeMancante), QStringLiteral("manca il nome"));
    EXPECT_EQ(MessaggioControllo(ControlloCliente::ProvinciaMancante),
              QStringLiteral("E' necessario indicare la provincia per clienti italiani"));
}

// Follows one form through its life: insert, update, insert again after the row has vanished, and
// reading back. The same object is used throughout because the id stored in it decides which row
// the next save writes.
TEST_F(ClientiTest, SaveInsertsThenUpdatesTheSameRowWithEveryValueAsStored)
{
    SchedaCliente s = valida();
    s.RagSoc = QStringLiteral("  Ferramenta Bianchi  ");
    s.Note = QStringLiteral("  consegna al mattino  ");
    // The blank is removed before the text is cut to 100, which leaves a hundred p. Cutting first
    // would have stored ninety-nine.
    s.Pagamento = QStringLiteral(" ") + QString(120, QLatin1Char('p'));
    s.Sconto = QStringLiteral("10,5");
    s.Pec = QStringLiteral(" bianchi@pec.it ");
    // The trailing blank is kept on purpose: this field and the certified mail address are stored
    // as typed, while name and notes lose their outer blanks.
    s.IdUni = QStringLiteral("ABC123 ");
    s.SplitPay = true;
    s.IsFor = true;
    s.Iva = QStringLiteral("22");
    ASSERT_EQ(SalvaCliente(ctx, s), EsitoCliente::Salvato);
    // The save puts the new row's id into the form; without it the second save below would add
    // another customer.
    const qint64 id = s.Id;
    ASSERT_GT(id, 0);
    EXPECT_EQ(db.count(QStringLiteral("CLIENTI")), 1);
    EXPECT_EQ(campo(id, "CLI_RAGSOC"), QStringLiteral("Ferramenta Bianchi"));
    EXPECT_EQ(campo(id, "CLI_NOTE"), QStringLiteral("consegna al mattino"));
    EXPECT_EQ(campo(id, "CLI_PAGAMENTO"), QString(100, QLatin1Char('p')));
    EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("SELECT CLI_SCONTO FROM CLIENTI")).toDouble(), 10.5);
    EXPECT_EQ(campo(id, "CLI_PEC"), QStringLiteral(" bianchi@pec.it "));   // kept as typed
    EXPECT_EQ(campo(id, "CLI_IDUNI"), QStringLiteral("ABC123 "));
    EXPECT_EQ(campo(id, "CLI_ESIGIVA"), QStringLiteral("S"));
    EXPECT_EQ(campo(id, "CLI_LIS"), QStringLiteral("0"));
    // Flags are stored as -1 for true and 0 for false.
    EXPECT_EQ(campo(id, "CLI_ISFOR").toInt(), -1);
    EXPECT_EQ(campo(id, "CLI_ISCLI").toInt(), 0);
    EXPECT_EQ(campo(id, "CLI_PROVINCIA"), QStringLiteral("MI"));
    EXPECT_EQ(campo(id, "CLI_RESFISC"), QStringLiteral("IT"));
    // The lock is given back.
    EXPECT_EQ(db.count(QStringLiteral("LOCKS"), QStringLiteral("LK_TABLE = 'CLIENTI'")), 0);

    s.SplitPay = false;
    s.Listino = 3;
    s.Citta = QStringLiteral("Milano");
    ASSERT_EQ(SalvaCliente(ctx, s), EsitoCliente::Salvato);
    EXPECT_EQ(s.Id, id);
    EXPECT_EQ(db.count(QStringLiteral("CLIENTI")), 1);
    EXPECT_EQ(campo(id, "CLI_ESIGIVA"), QStringLiteral("I"));
    EXPECT_EQ(campo(id, "CLI_LIS"), QStringLiteral("3"));
    EXPECT_EQ(campo(id, "CLI_CITTA"), QStringLiteral("Milano"));

    // Deleted meanwhile by another workstation: the save stores it again.
    db.exec(QStringLiteral("DELETE FROM CLIENTI"));
    ASSERT_EQ(SalvaCliente(ctx, s), EsitoCliente::Salvato);
    // The row is gone, so the update finds nothing to change and the customer is inserted under a
    // new id, which replaces the old one in the form.
    EXPECT_NE(s.Id, id);
    EXPECT_EQ(campo(s.Id, "CLI_CITTA"), QStringLiteral("Milano"));

    // What the save wrote loads back as the form showed it.
    SchedaCliente letta;
    bool trovato = false;
    ASSERT_TRUE(LeggiCliente(ctx, s.Id, letta, trovato));
    ASSERT_TRUE(trovato);
    // The discount was typed as 10,5 and comes back with two decimals, ready to be shown.
    EXPECT_EQ(letta.Sconto, QStringLiteral("10,50"));
    EXPECT_EQ(letta.Listino, 3);
    EXPECT_EQ(letta.Iva, QStringLiteral("22"));
    EXPECT_TRUE(letta.FatEle);
    EXPECT_FALSE(letta.SplitPay);
    // A missing customer is not an error: the call still succeeds and reports the absence through
    // trovato, which must be reset from the true left by the previous read.
    ASSERT_TRUE(LeggiCliente(ctx, s.Id + 100, letta, trovato));
    EXPECT_FALSE(trovato);
}

TEST_F(ClientiTest, AFailedWriteLeavesNothingAndGivesTheLockBack)
{
    // The row goes in, then the database refuses the update of the same save.
    Guasto guasto(db, QStringLiteral("AFTER INSERT ON CLIENTI"));
    SchedaCliente s = valida();
    EXPECT_EQ(SalvaCliente(ctx, s), EsitoCliente::ScritturaFallita);
    // The form must not keep the id of a row that was rolled back; with 0 it still counts as a new
    // customer at the next attempt.
    EXPECT_EQ(s.Id, 0);
    EXPECT_EQ(db.count(QStringLiteral("CLIENTI")), 0);
    EXPECT_EQ(db.count(QStringLiteral("LOCKS"), QStringLiteral("LK_TABLE = 'CLIENTI'")), 0);
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_TRUE(MsgBoxRecorder::instance().last().text.contains(QStringLiteral("guasto")));
    EXPECT_TRUE(MsgBoxRecorder::instance().last().text.contains(QStringLiteral("cmdSalva_Click di Form frmClienti")));
}

TEST_F(ClientiTest, DeleteRefusedWhileDocumentsNameTheCustomer)
{
    const qint64 conDoc = cliente(QStringLiteral("CLI_RAGSOC"), {QStringLiteral("Con documenti")});
    const qint64 senza = cliente(QStringLiteral("CLI_RAGSOC"), {QStringLiteral("Senza documenti")});
    db.exec(QStringLiteral("INSERT INTO TESDOC (TD_TIPO, TD_NUMERO, TD_CLI_ID) VALUES ('F', 1, ?)"), {conDoc});

    // The customer with a document is tried first and must survive; deleting the other one then
    // shows that the guard looks at that customer's documents and not at whether there are any at
    // all.
    EXPECT_EQ(EliminaCliente(ctx, conDoc), EsitoEliminazione::ConDocumenti);
    EXPECT_EQ(EliminaCliente(ctx, senza), EsitoEliminazione::Eliminato);
    EXPECT_EQ(db.count(QStringLiteral("CLIENTI")), 1);
    EXPECT_EQ(db.count(QStringLiteral("CLIENTI"), QStringLiteral("CLI_ID = ?"), {conDoc}), 1);
    EXPECT_EQ(db.count(QStringLiteral("LOCKS"), QStringLiteral("LK_TABLE = 'CLIENTI'")), 0);

    // Documents that cannot be counted never let the delete through.
    db.exec(QStringLiteral("ALTER TABLE TESDOC RENAME TO TESDOC_ALTROVE"));
    // A failed count has its own answer. Taking it for zero documents would delete a customer
    // whose invoice still exists.
    EXPECT_EQ(EliminaCliente(ctx, conDoc), EsitoEliminazione::ConteggioFallito);
    EXPECT_EQ(db.count(QStringLiteral("CLIENTI"), QStringLiteral("CLI_ID = ?"), {conDoc}), 1);
}

// Broader than the rule applied on saving, which removes just the customer's own prefix: here IT
// goes although the customer is German. One leading letter is not a prefix, so U12345678 stays
// whole, and a text as short as "I" is returned as it is.
TEST_F(ClientiTest, VatNumberLosesAnyCountryPrefix)
{
    struct Caso { const char *paese, *testo, *numero; };
    const Caso casi[] = {
        {"DE", "IT12345678901", "12345678901"},    // another country's prefix goes
        {"DE", "de123456789", "123456789"},        // the own one, in any case
        {"DE", "123456789", "123456789"},          // no prefix: kept whole
        {"AT", "U12345678", "U12345678"},          // a number starting with a letter
        {"AT", "ATU12345678", "U12345678"},
        {"IT", "", ""},
        {"IT", "I", "I"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.testo);
        EXPECT_EQ(PartitaIvaSenzaPrefisso(ctx, QLatin1String(c.paese), QLatin1String(c.testo)), QLatin1String(c.numero));
    }
}

TEST(ClientiLogica, FocusRuleHelpers)
{
    struct Id { const char *in, *out; bool ok; };
    // Cleaning trims, raises to capitals, drops accents and turns the hyphen into a blank, while
    // the dot stays. Of the cleaned codes, the empty one and those of six or seven characters are
    // acceptable; ABCDE with five is not.
    const Id id[] = {{"  ab-12.3 ", "AB 12.3", true}, {"abcde", "ABCDE", false}, {"", "", true},
                     {"a1b2c3", "A1B2C3", true},     {"èùò1234", "EUO1234", true}};
    for (const Id &c : id) {
        SCOPED_TRACE(c.in);
        const QString pulito = PulisciIdUni(QString::fromUtf8(c.in));
        EXPECT_EQ(pulito, QString::fromUtf8(c.out));
        EXPECT_EQ(IdUniAccettabile(pulito), c.ok);
    }
    struct Sc { const char *in, *out; };
    // The text gets a decimal comma and two decimals, with no thousands separator: 1250,5 becomes
    // 1250,50. Zero and text that is not a number both give an empty box.
    const Sc sconto[] = {{"10", "10,00"}, {"7.5", "7,50"}, {"0", ""}, {"", ""}, {"abc", ""}, {"1250,5", "1250,50"}};
    for (const Sc &c : sconto) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(TestoSconto(QLatin1String(c.in)), QLatin1String(c.out));
    }
    // The code is the part in brackets at the end of a list entry; an empty entry gives an empty
    // code.
    EXPECT_EQ(CodiceVoce(QStringLiteral("ITALIA (IT)")), QStringLiteral("IT"));
    EXPECT_EQ(CodiceVoce(QStringLiteral("Milano (MI)")), QStringLiteral("MI"));
    EXPECT_EQ(CodiceVoce(QString()), QString());
}

// The rows come in pairs that differ where a wildcard would blur them: "50 anni" beside "Sconto
// 50%", and "LottoXA" beside "Lotto_A". Rossini is neither customer nor supplier, so it appears
// only when both kinds are asked for, and "50 anni", being both, appears under either.
TEST_F(ClientiTest, SearchFindsTheTextAsTypedAndOnlyTheKindAsked)
{
    // name, second name, address, town, customer, supplier
    const struct { const char *r1, *r2, *ind, *citta; int cli, forn; } righe[] = {
        {"Mario", "Rossi", "Via Po 1", "Torino", -1, 0},
        {"D'Amico", "Laura", "Corso Italia 5", "Roma", -1, 0},
        {"Sconto 50%", "", "Via Dante", "Milano", 0, -1},
        {"50 anni", "", "Via Verdi", "Milano", -1, -1},
        {"Lotto_A", "", "Piazza Garibaldi", "Napoli", 0, -1},
        {"LottoXA", "", "Via Roma", "Napoli", -1, 0},
        {"Rossini", "Gino", "Via Rossi 3", "Pesaro", 0, 0},
    };
    for (const auto &r : righe)
        cliente(QStringLiteral("CLI_RAGSOC, CLI_RAGSOC2, CLI_INDIRIZZO, CLI_CITTA, CLI_ISCLI, CLI_ISFOR"),
                {QString::fromUtf8(r.r1), QString::fromUtf8(r.r2), QString::fromUtf8(r.ind), QString::fromUtf8(r.citta),
                 r.cli, r.forn});

    // Runs one search with a parameter list of its own and joins the names found. Nothing is added
    // to the query, so the expected strings also fix the order in which it returns the rows.
    const auto cerca = [&](const char *testo, TipoAnagrafica tipo) {
        QVariantList params;
        Recordset rs;
        EXPECT_TRUE(rs.open(ctx.Conn, SqlRicercaClienti(ctx.Conn, QString::fromUtf8(testo), tipo, params), params));
        QStringList nomi;
        for (; !rs.Eof(); rs.MoveNext())
            nomi << rs.Str(QStringLiteral("CLI_RAGSOC"));
        return nomi.join(QLatin1Char('|'));
    };
    struct Caso { const char *testo; TipoAnagrafica tipo; const char *nomi; };
    // Blanks alone mean no filter, but a blank in front of other text is searched for: " 50" finds
    // "Sconto 50%" and not "50 anni", where nothing precedes the number. Rossini matches "rossi"
    // by name and by address, yet is listed once.
    const Caso casi[] = {
        {"", TipoAnagrafica::Tutti, "50 anni|D'Amico|Lotto_A|LottoXA|Mario|Rossini|Sconto 50%"},
        {"   ", TipoAnagrafica::SoloClienti, "50 anni|D'Amico|LottoXA|Mario"},
        {"rio ros", TipoAnagrafica::Tutti, "Mario"},          // across the two name fields
        {"d'amico", TipoAnagrafica::Tutti, "D'Amico"},
        {"50%", TipoAnagrafica::Tutti, "Sconto 50%"},         // "%" is a percent sign
        {"o_a", TipoAnagrafica::Tutti, "Lotto_A"},            // "_" is an underscore
        {"rossi", TipoAnagrafica::Tutti, "Mario|Rossini"},     // name or address
        {"rossi", TipoAnagrafica::SoloFornitori, ""},
        {"milano", TipoAnagrafica::SoloFornitori, "50 anni|Sconto 50%"},
        {" rossi", TipoAnagrafica::Tutti, "Mario|Rossini"},    // the blank counts: "Mario Rossi", "Via Rossi"
        {" 50", TipoAnagrafica::Tutti, "Sconto 50%"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.testo);
        EXPECT_EQ(cerca(c.testo, c.tipo), QString::fromUtf8(c.nomi));
    }
}
