// The checks before an issue as a table: each document is refused with its
// own message and field, or passes with what the issue does next.
#include "documents/ControlliEmissione.h"

#include "registers/ClientiFixture.h"
#include "shell/ModIni.h"

namespace {

using ControlliEmissioneTest = ClientiTest;

// The smallest document that gets past the general checks: a number, a date, a payment and one row
// with a quantity. It has no customer, causal or VAT code, so each test adds or removes just what
// it is about.
Documento documento(const char *tipo)
{
    Documento d;
    d.Testata.Tipo = QLatin1String(tipo);
    d.Testata.Numero = 1;
    d.Testata.DataDocumento = QDate(2026, 12, 17);
    d.Testata.Pagamento = QStringLiteral("RIMESSA DIRETTA");
    RigaDocumento r;
    r.Descrizione = QStringLiteral("Martello");
    r.Quantita = 1;
    d.Righe.push_back(r);
    return d;
}

// Fills name, address, town and VAT number but no tax code, so clearing PartIva afterwards leaves
// the customer without either code.
void conCliente(Documento &d)
{
    d.Testata.RagSoc = QStringLiteral("Rossi Anna");
    d.Testata.Indirizzo = QStringLiteral("Via Po 1");
    d.Testata.Citta = QStringLiteral("Torino");
    d.Testata.PartIva = QStringLiteral("01234567890");
}

TEST_F(ControlliEmissioneTest, EachMissingFieldStopsTheIssueWithItsMessage)
{
    const qint64 vendita = 1;   // CAU_CLIFOR "C"
    // The empty CAU_CLIFOR makes a causal without a party. The payment and nation cases use 50 to
    // get past the customer checks without filling in a customer.
    db.exec(QStringLiteral("INSERT INTO CAUSALI (CAU_ID, CAU_DESCRIZIONE, CAU_DOC, CAU_CLIFOR) VALUES (50, 'INTERNO', 'F', '')"));
    struct Caso
    {
        const char *nome;
        // Changes a fresh document and state for one case, usually breaking one thing so that no
        // earlier check answers in its place.
        std::function<void(Documento &, StatoControlli &)> prepara;
        const char *messaggio;          // "" when the document passes
        CampoEmissione campo;
        // What the issue should do next. They stay false for a refused document, and scontrino is
        // false throughout because the table uses only type "F".
        bool duplicati, scontrino;
    };
    // Fields holding only blanks count as missing, as the town " " and the payment "  " show. The
    // duplicate check is asked for only when the customer was typed and not picked from the list,
    // which NomeScelto tells.
    const Caso casi[] = {
        {"every row deleted", [](Documento &d, StatoControlli &) { d.Righe[0].Visibile = false; },
         "Il documento non ha righe", CampoEmissione::Nessuno, false, false},
        {"no number", [](Documento &d, StatoControlli &) { d.Testata.Numero = 0; },
         "Indicare il numero del documento", CampoEmissione::Numero, false, false},
        {"invoice without a name", [&](Documento &d, StatoControlli &) { d.Testata.IdCausale = vendita; },
         "Inserire la ragione sociale", CampoEmissione::Nome, false, false},
        {"invoice without a town",
         [&](Documento &d, StatoControlli &) { conCliente(d); d.Testata.IdCausale = vendita; d.Testata.Citta = QStringLiteral(" "); },
         "Indicare la città del cliente", CampoEmissione::Citta, false, false},
        {"invoice without tax code or VAT number",
         [&](Documento &d, StatoControlli &) { conCliente(d); d.Testata.IdCausale = vendita; d.Testata.PartIva.clear(); },
         "Inserire la partita IVA o il codice fiscale dell'azienda.", CampoEmissione::CodiceFiscale, false, false},
        {"a new customer goes to the duplicate check",
         [&](Documento &d, StatoControlli &) { conCliente(d); d.Testata.IdCausale = vendita; }, "", CampoEmissione::Nessuno,
         true, false},
        {"a customer of the list does not",
         [&](Documento &d, StatoControlli &s) { conCliente(d); d.Testata.IdCausale = vendita; s.NomeScelto = true; }, "",
         CampoEmissione::Nessuno, false, false},
        {"a causal of no party needs no customer", [](Documento &d, StatoControlli &) { d.Testata.IdCausale = 50; }, "",
         CampoEmissione::Nessuno, false, false},
        {"an external document needs the name only",
         [&](Documento &d, StatoControlli &s) {
             // Address, town and both codes stay empty: with DocExtVisibile set the name alone is
             // enough, and no duplicate check follows even though NomeScelto is not set.
             d.Testata.IdCausale = vendita;
             d.Testata.RagSoc = QStringLiteral("Grossista");
             s.DocExtVisibile = true;
         },
         "", CampoEmissione::Nessuno, false, false},
        {"no payment", [](Documento &d, StatoControlli &) { d.Testata.IdCausale = 50; d.Testata.Pagamento = QStringLiteral("  "); },
         "Indicare il pagamento", CampoEmissione::Nessuno, false, false},
        {"an e-invoice without a nation",
         [](Documento &d, StatoControlli &) { d.Testata.IdCausale = 50; d.Opzioni.FatturaElettronica = true; },
         "E' obbligatorio indicare la nazione del cliente", CampoEmissione::Nessuno, false, false},
        {"an e-invoice of an Italian customer without province",
         [](Documento &d, StatoControlli &s) {
             d.Testata.IdCausale = 50;
             d.Opzioni.FatturaElettronica = true;
             // The nation is given and marked as chosen, so the check goes past the missing nation
             // and stops at the empty province.
             d.Testata.Nazione = QStringLiteral("ITALIA (IT)");
             s.NazioneScelta = true;
         },
         "E' obbligatorio indicare la provincie del cliente se italiano", CampoEmissione::Nessuno, false, false},
    };
    for (const Caso &k : casi) {
        SCOPED_TRACE(k.nome);
        // Document and state are built anew for every case, so no change made by prepara reaches
        // the next one.
        Documento d = documento("F");
        StatoControlli s;
        k.prepara(d, s);
        EsitoControlli e = ControllaDocumento(ctx, d, s);
        // The checks run in two stages, and payment and nation are looked at only when the first
        // stage passes. The second result replaces the first but does not carry its two flags, so
        // they are copied over; without that the duplicate check expected for a new customer would
        // be lost.
        if (e.Superati)
            e = [&] {
                EsitoControlli resto = ControllaPagamentoENazione(d, s);
                resto.VerificaDuplicati = e.VerificaDuplicati;
                resto.EmettiScontrino = e.EmettiScontrino;
                return resto;
            }();
        // An empty expected message stands for a document that passes, so no separate flag is kept
        // in the table.
        EXPECT_EQ(e.Superati, QLatin1String(k.messaggio).isEmpty());
        EXPECT_EQ(e.Messaggio, QString::fromUtf8(k.messaggio));
        EXPECT_EQ(e.Campo, k.campo);
        EXPECT_EQ(e.VerificaDuplicati, k.duplicati);
        EXPECT_EQ(e.EmettiScontrino, k.scontrino);
    }
}

TEST_F(ControlliEmissioneTest, AReceiptNeedsNoCustomerAndGoesToThePrinterOnlyWhenNew)
{
    Documento d = documento("S");
    // Without any customer data a new receipt goes straight to the printer.
    EXPECT_TRUE(ControllaDocumento(ctx, d, {}).EmettiScontrino);
    // Once a name is typed the customer is no longer optional: the address is asked for next, and
    // the receipt passes when address and town are both there.
    d.Testata.RagSoc = QStringLiteral("Rossi Anna");
    EXPECT_EQ(ControllaDocumento(ctx, d, {}).Messaggio, QStringLiteral("Indicare l'indirizzo del cliente"));
    d.Testata.Indirizzo = QStringLiteral("Via Po 1");
    d.Testata.Citta = QStringLiteral("Torino");
    const EsitoControlli e = ControllaDocumento(ctx, d, {});
    EXPECT_TRUE(e.Superati) << "a receipt needs neither tax code nor VAT number";
    EXPECT_TRUE(e.VerificaDuplicati);
    d.Opzioni.NoScontrino = true;
    EXPECT_FALSE(ControllaDocumento(ctx, d, {}).EmettiScontrino);
    // Put back first, so that the stored Id alone can explain the false that follows.
    d.Opzioni.NoScontrino = false;
    d.Testata.Id = 7;
    EXPECT_FALSE(ControllaDocumento(ctx, d, {}).EmettiScontrino) << "a stored receipt is never printed again";
}

TEST_F(ControlliEmissioneTest, TheLastRowIsDroppedWhenEmptyAndStopsTheIssueWhenHalfTyped)
{
    std::vector<RigaDocumento> righe(2);
    righe[0].Descrizione = QStringLiteral("Martello");
    // The second row is still as constructed, so it counts as empty. The function only gives a
    // verdict and removes nothing, which is why the same row can be filled in further below.
    EXPECT_EQ(EsaminaRigaFinale(righe), RigaFinale::Togli);
    righe[1].Quantita = 2;
    // A quantity without a description is a row begun and not finished, so it is neither dropped
    // nor issued.
    EXPECT_EQ(EsaminaRigaFinale(righe), RigaFinale::Ferma);
    righe[1].Descrizione = QStringLiteral("Pinza");
    EXPECT_EQ(EsaminaRigaFinale(righe), RigaFinale::Tieni);
    // With no rows there is no last row to judge, and the answer is to leave things as they are.
    EXPECT_EQ(EsaminaRigaFinale({}), RigaFinale::Tieni);
}

// A row whose VAT code is not in the VAT table would go out untaxed: the
// issue stops at the first such row, named as the user sees it (deleted
// rows do not count), and sends the cursor to its VAT cell.
TEST_F(ControlliEmissioneTest, ARowWhoseVatCodeIsNotInTheVatTableStopsTheIssue)
{
    // A receipt without a customer passes the other checks, so only the VAT codes can stop it.
    Documento d = documento("S");
    const auto riga = [](const char *descrizione, const char *iva, bool visibile = true) {
        RigaDocumento r;
        r.Descrizione = QString::fromUtf8(descrizione);
        r.CodIva = QString::fromUtf8(iva);
        r.Quantita = 1;
        r.Visibile = visibile;
        return r;
    };
    // Rows 1, 3 and 4 pass: a known code, no code, and a known code with blanks around it. Row 2
    // is deleted, so its unknown code is ignored. Row 5 stops the issue before row 6, which has
    // the same fault, is reached.
    d.Righe = {riga("Martello", "22"), riga("cancellata", "XX", false), riga("segue", ""), riga("Pinza", " 10 "),
               riga("Colla vinilica", "IVA22"), riga("Sega", "IVA22")};
    const EsitoControlli e = ControllaDocumento(ctx, d, {});
    EXPECT_FALSE(e.Superati);
    EXPECT_EQ(e.Messaggio, QStringLiteral("Il codice IVA IVA22 della riga 4 (Colla vinilica) non esiste nella tabella "
                                          "IVA: scegliere un codice IVA per la riga"));
    EXPECT_EQ(e.Campo, CampoEmissione::Riga);
    // Riga counts from 1 over all rows, deleted ones included, so it means d.Righe[4]. The message
    // counts only the visible rows: Martello 1, segue 2, Pinza 3, Colla vinilica 4.
    EXPECT_EQ(e.Riga, 5) << "the fifth row of the document, the fourth shown";

    // Codes of the table in any case pass, and so does a row without code.
    d.Righe[4].CodIva = QStringLiteral("22");
    d.Righe[5].CodIva = QStringLiteral("10");
    db.exec(QStringLiteral("INSERT INTO IVA (IV_CODICE, IV_DESCRIZIONE, IV_ALIQUOTA) VALUES ('N4', 'esente', 0)"));
    // Stored as "N4" and typed as "n4": the match ignores case.
    d.Righe[3].CodIva = QStringLiteral("n4");
    // The deleted row still carries "XX", so passing here shows again that deleted rows are not
    // checked.
    EXPECT_TRUE(ControllaDocumento(ctx, d, {}).Superati) << ControllaDocumento(ctx, d, {}).Messaggio.toStdString();
}

TEST_F(ControlliEmissioneTest, TheNumberControlSparesAnUnchangedStoredDocumentAndHonoursTheSwitch)
{
    // Number 4 is taken by an invoice of 1 December, earlier than the 17 December used below.
    db.exec(QStringLiteral("INSERT INTO TESDOC (TD_TIPO, TD_NUMERO, TD_LETT, TD_DATDOC) VALUES ('F', 4, '', '2026-12-01 00:00:00')"));
    TestataDocumento t;
    t.Tipo = QStringLiteral("F");
    t.Numero = 4;
    t.DataDocumento = QDate(2026, 12, 17);
    QString messaggio;
    EXPECT_FALSE(ControllaNumero(ctx, t, messaggio)) << "a new document with a used number";
    EXPECT_EQ(messaggio, QStringLiteral("Il numero di documento è già stato usato"));

    // With an Id and with number and date equal to the original ones, the document counts as
    // stored and unchanged. Number 4 is still in the table, so passing means the control was
    // skipped.
    t.Id = 9;
    t.NumeroOriginale = 4;
    t.DataOriginale = t.DataDocumento;
    EXPECT_TRUE(ControllaNumero(ctx, t, messaggio)) << "unchanged: not checked";
    // The number now differs from NumeroOriginale, so the control runs again. Number 3 is free,
    // but dated 17 December it would follow number 4 of 1 December, and numbers may not go back as
    // dates go forward.
    t.Numero = 3;
    EXPECT_FALSE(ControllaNumero(ctx, t, messaggio)) << "3 after 4 of an earlier day";
    PutIniData(QStringLiteral("ESCLUDICONTROLLONUMERATORI"), QStringLiteral("s"), QStringLiteral("CONFIG"));
    EXPECT_FALSE(ControllaNumero(ctx, t, messaggio)) << "only an upper-case S switches it off";
    PutIniData(QStringLiteral("ESCLUDICONTROLLONUMERATORI"), QStringLiteral("S"), QStringLiteral("CONFIG"));
    // The same header that was refused just above passes, so the setting is read again at each
    // call.
    EXPECT_TRUE(ControllaNumero(ctx, t, messaggio));
}

} // namespace
