// The e-invoice model: what a new tree holds, the collection rules (keys,
// positions, order, failures), the children Add creates, shared references,
// the name setters and the error list.
#include "einvoice/DataErrors.h"
#include "einvoice/FatturaElettronicaBody.h"
#include "einvoice/FatturaElettronicaHeader.h"
#include "support/ErroreDi.h"
#include "support/TestEnv.h"

#include <functional>
#include <gtest/gtest.h>

// Checks run from the outside in, since each ASSERT_TRUE guards the pointers that the lines after
// it follow. A new header must already hold its nested objects; only the values inside them are
// empty.
TEST(Model, NewHeaderHoldsItsPartiesWithEmptyValues)
{
    FatturaElettronicaHeader h;
    ASSERT_TRUE(h.DatiTrasmissione() && h.CedentePrestatore() && h.CessionarioCommittente());
    ASSERT_TRUE(h.DatiTrasmissione()->IdTrasmittente() && h.DatiTrasmissione()->ContattiTrasmittente());

    const auto cedente = h.CedentePrestatore();
    ASSERT_TRUE(cedente->DatiAnagrafici() && cedente->Sede() && cedente->IscrizioneRea() && cedente->Contatti());
    ASSERT_TRUE(cedente->DatiAnagrafici()->IdFiscaleIVA() && cedente->DatiAnagrafici()->Anagrafica());
    EXPECT_TRUE(cedente->DatiAnagrafici()->RegimeFiscale().isEmpty());
    // Qt compares a null QString and an empty one as equal, so this and the similar checks below
    // accept either.
    EXPECT_EQ(cedente->DatiAnagrafici()->RegimeFiscale().toString(), QString());
    EXPECT_EQ(cedente->IscrizioneRea()->CapitaleSociale(), Currency());
    EXPECT_EQ(cedente->IscrizioneRea()->SocioUnico(), QString());
    EXPECT_EQ(h.DatiTrasmissione()->CodiceDestinatario(), QString());

    // Each party has its own objects: the buyer's town leaves the seller's alone.
    const auto cessionario = h.CessionarioCommittente();
    ASSERT_TRUE(cessionario->DatiAnagrafici()->IdFiscaleIVA() && cessionario->DatiAnagrafici()->Anagrafica());
    // This compares pointers, not contents: two addresses that are both still blank must
    // nevertheless be separate objects.
    EXPECT_NE(cessionario->Sede(), cedente->Sede());
    cessionario->Sede()->setComune(QStringLiteral("Roma"));
    EXPECT_EQ(cedente->Sede()->Comune(), QString());
    // A chain of getters fills the same object every time.
    h.CedentePrestatore()->Sede()->setComune(QStringLiteral("Milano"));
    // The pointer in cedente was taken before the chained call, so it sees "Milano" only if the
    // getters hand out the stored object and not a copy.
    EXPECT_EQ(cedente->Sede()->Comune(), QStringLiteral("Milano"));
}

// Each row carries its setter and getter as member pointers, so one loop covers three name fields.
// The rows fix the limits at 80 characters for Denominazione and 60 for Cognome.
TEST(Model, NameSettersTrimSpacesAndCutToTheSchemaLength)
{
    const QString hundred = QString(100, QLatin1Char('x'));
    // The final "z" marks position 60. Adding "!" makes 61 characters, and a result still ending
    // in "z" shows that the cut removed the end and nothing else.
    const QString sixty = QString(59, QLatin1Char('c')) + QLatin1Char('z');
    struct Caso { const char *what; void (AnagraficaType::*set)(const QString &); QString (AnagraficaType::*get)() const;
                  QString in, out; };
    // Trimming has to come before cutting: two spaces plus 100 "x" give 80 "x", while cutting
    // first would leave only 78. Trimming takes spaces alone, so it stops at the tab before
    // "Mario". In the last row, 79 "a" plus the emoji make 80 characters but 81 UTF-16 units; a
    // cut at 80 units would leave half a surrogate pair.
    const Caso casi[] = {
        {"Denominazione cut after leading spaces", &AnagraficaType::setDenominazione, &AnagraficaType::Denominazione,
         QStringLiteral("  ") + hundred, QString(80, QLatin1Char('x'))},
        {"Nome only spaces", &AnagraficaType::setNome, &AnagraficaType::Nome, QStringLiteral("     "), QString()},
        {"Cognome of exactly 60", &AnagraficaType::setCognome, &AnagraficaType::Cognome, sixty, sixty},
        {"Nome keeps a tab", &AnagraficaType::setNome, &AnagraficaType::Nome, QStringLiteral(" \tMario "),
         QStringLiteral("\tMario")},
        {"Cognome of 61 loses the last", &AnagraficaType::setCognome, &AnagraficaType::Cognome,
         sixty + QLatin1Char('!'), sixty},
        // The limit counts characters: a pair of surrogates is one, never split.
        {"Denominazione with a wide character at the cut", &AnagraficaType::setDenominazione,
         &AnagraficaType::Denominazione, QString(79, QLatin1Char('a')) + QString::fromUtf8("😀b"),
         QString(79, QLatin1Char('a')) + QString::fromUtf8("😀")},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.what);
        // A new object for each row keeps a value set by an earlier row from satisfying a later
        // check.
        AnagraficaType a;
        (a.*c.set)(c.in);
        EXPECT_EQ((a.*c.get)(), c.out);
    }

    // Titolo and CodEORI are stored as given.
    AnagraficaType a;
    a.setTitolo(QStringLiteral(" Dott. "));
    EXPECT_EQ(a.Titolo(), QStringLiteral(" Dott. "));
}

TEST(Model, RegimeFiscaleHoldsTextOrACodeRow)
{
    DatiAnagraficiType d;
    d.setRegimeFiscale(QStringLiteral("RF01"));
    EXPECT_FALSE(d.RegimeFiscale().isObject());
    EXPECT_EQ(d.RegimeFiscale().toString(), QStringLiteral("RF01"));

    // Only the key is set on the row, so the text read back further down can come from nowhere
    // else.
    auto row = std::make_shared<StringEnumElementType>();
    row->setKey(QStringLiteral("RF19"));
    d.setRegimeFiscale(row);
    // Pointer equality: the field shares the row it was given and does not copy it.
    EXPECT_EQ(d.RegimeFiscale().object(), row);
    EXPECT_EQ(d.RegimeFiscale().toString(), QStringLiteral("RF19"));
}

// Positions start at 1 and keys are compared without regard to case. The checks build on one list,
// so the order of the steps matters: three items, then failing calls, then removals.
TEST(Model, CollectionsKeepOrderAndRefuseBadKeysAndPositions)
{
    DatiDDT ddt;
    ddt.Add(QStringLiteral("1"), QStringLiteral("2024-01-10"));
    ddt.Add(QStringLiteral("2"), QStringLiteral("2024-01-11"));              // two empty keys: both kept
    ddt.Add(QStringLiteral("3"), QStringLiteral("2024-01-12"), QStringLiteral("Chiave"));
    // "CHIAVE" differs from the stored "Chiave" only in case and still counts as a duplicate. The
    // count of 3 that follows shows that the refused Add left no item behind.
    EXPECT_EQ(errorOf([&] { ddt.Add(QStringLiteral("4"), QString(), QStringLiteral("CHIAVE")); }),
              Errori::kChiaveDuplicata);
    ASSERT_EQ(ddt.Count(), 3);

    QStringList order;
    for (const auto &d : ddt)
        order << d->NumeroDDT();
    EXPECT_EQ(order, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    // Item is overloaded: a number is a position, a text is a key.
    EXPECT_EQ(ddt.Item(1)->NumeroDDT(), QStringLiteral("1"));
    EXPECT_EQ(ddt.Item(QStringLiteral("chiave"))->NumeroDDT(), QStringLiteral("3"));

    struct Caso { const char *what; std::function<void()> call; long error; };
    // The lambdas capture the list by reference and run only in the loop below. A position outside
    // 1 to Count and an unknown key give different error codes, so callers can tell the two apart.
    const Caso casi[] = {
        {"Item one past Count", [&] { ddt.Item(4); }, Errori::kIndiceFuoriIntervallo},
        {"Item 0", [&] { ddt.Item(0); }, Errori::kIndiceFuoriIntervallo},
        {"Item unknown key", [&] { ddt.Item(QStringLiteral("altra")); }, Errori::kArgomentoNonValido},
        {"Remove unknown key", [&] { ddt.Remove(QStringLiteral("altra")); }, Errori::kArgomentoNonValido},
        {"Remove past Count", [&] { ddt.Remove(9); }, Errori::kIndiceFuoriIntervallo},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(errorOf(c.call), c.error);
    }
    // A failed Item or Remove must leave the list untouched; the removals below rely on all three
    // items still being there.
    EXPECT_EQ(ddt.Count(), 3);

    // Remove moves the later items up and frees the key.
    ddt.Remove(QStringLiteral("CHIAVE"));
    // With "3" already removed by its key, the list is "1", "2". Removing position 1 leaves "2",
    // which is now found at position 1.
    ddt.Remove(1);
    ASSERT_EQ(ddt.Count(), 1);
    EXPECT_EQ(ddt.Item(1)->NumeroDDT(), QStringLiteral("2"));
    ddt.Add(QStringLiteral("5"), QString(), QStringLiteral("chiave"));
    EXPECT_EQ(ddt.Count(), 2);
}

// Getters behave in three ways here: some parts exist from the start, some lists are made again
// when asked for after being set to null, and some parts stay null, so callers must test those
// before use.
TEST(Model, NewBodyHoldsItsBlocksAndRemakesEmptiedLists)
{
    FatturaElettronicaBody body;
    ASSERT_TRUE(body.DatiGenerali() && body.DatiBeniServizi());
    EXPECT_EQ(body.DatiPagamento()->Count(), 0);

    const auto generali = body.DatiGenerali();
    const auto documento = generali->DatiGeneraliDocumento();
    ASSERT_TRUE(documento && documento->DatiRitenuta() && documento->DatiBollo());
    ASSERT_TRUE(documento->DatiCassaPrevidenziale());
    EXPECT_EQ(documento->DatiCassaPrevidenziale()->Count(), 0);
    EXPECT_EQ(documento->ScontoMaggiorazione()->Count(), 0);
    EXPECT_EQ(documento->Divisa(), QString());
    EXPECT_EQ(documento->ImportoTotaleDocumento(), Currency());

    const auto trasporto = generali->DatiTrasporto();
    ASSERT_TRUE(trasporto);
    // The carrier and the delivery address start out null, unlike the other blocks checked above.
    EXPECT_FALSE(trasporto->DatiAnagraficiVettore());
    EXPECT_FALSE(trasporto->IndirizzoResa());
    AnagraficaVettoreType vettore;
    // A new carrier has neither of these children, whereas the seller's DatiAnagrafici in a new
    // header has both.
    EXPECT_FALSE(vettore.Anagrafica());
    EXPECT_FALSE(vettore.IdFiscaleIVA());

    // A list emptied by storing no collection comes back new and empty, and
    // stays the same object afterwards: the header gathering relies on it.
    const auto pagamento = body.DatiPagamento();
    body.setDatiPagamento(nullptr);
    const auto nuovo = body.DatiPagamento();
    ASSERT_TRUE(nuovo);
    // The old list is still held by pagamento, so its memory cannot be reused and different
    // pointers really do mean a new object.
    EXPECT_NE(nuovo, pagamento);
    // If each call made another list, items added through one call would be missing from the next.
    EXPECT_EQ(body.DatiPagamento(), nuovo);

    // One item goes in first so that the count of 0 afterwards proves the setter replaces the list
    // and does not merge into it.
    generali->DatiContratto()->Add(QStringLiteral("C1"), QString(), QString(), QString(), QString(), QString());
    generali->setDatiContratto(std::make_shared<DatiContratto>());
    EXPECT_EQ(generali->DatiContratto()->Count(), 0);
    generali->setDatiDDT(nullptr);
    generali->setDatiSAL(nullptr);
    generali->setDatiOrdineAcquisto(nullptr);
    documento->setScontoMaggiorazione(nullptr);
    EXPECT_TRUE(generali->DatiDDT() && generali->DatiSAL() && generali->DatiOrdineAcquisto());
    EXPECT_TRUE(documento->ScontoMaggiorazione());

    // The pension-fund list is never remade.
    documento->setDatiCassaPrevidenziale(nullptr);
    // The getter returns null here, so code that walks this list has to check the pointer first,
    // unlike with the lists above.
    EXPECT_FALSE(documento->DatiCassaPrevidenziale());
}

TEST(Model, RelatedDocumentsGetLineListsOfTheirOwn)
{
    DatiGeneraliType g;
    // Every argument has a different value, so two texts swapped inside Add would show up in the
    // getters below.
    const auto contratto = g.DatiContratto()->Add(QStringLiteral("CTR-7"), QStringLiteral("2024-03-01"),
                                                  QStringLiteral("3"), QStringLiteral("COM1"),
                                                  QStringLiteral("CUP1"), QStringLiteral("CIG1"));
    EXPECT_EQ(g.DatiContratto()->Count(), 1);
    EXPECT_EQ(contratto->IdDocumento(), QStringLiteral("CTR-7"));
    EXPECT_EQ(contratto->Data(), QStringLiteral("2024-03-01"));
    EXPECT_EQ(contratto->NumItem(), QStringLiteral("3"));
    EXPECT_EQ(contratto->CodiceCommessaConvenzione(), QStringLiteral("COM1"));
    EXPECT_EQ(contratto->CodiceCUP(), QStringLiteral("CUP1"));
    EXPECT_EQ(contratto->CodiceCIG(), QStringLiteral("CIG1"));
    EXPECT_EQ(contratto->RiferimentoNumeroLinea()->Count(), 0);

    // Receipts and linked invoices: a line number other than 0 becomes the
    // item's first line reference.
    const auto ricezione = g.DatiRicezione()->Add(4, QStringLiteral("R1"), QString(), QString(), QString(),
                                                  QString(), QString());
    ASSERT_EQ(ricezione->RiferimentoNumeroLinea()->Count(), 1);
    EXPECT_EQ(ricezione->RiferimentoNumeroLinea()->Item(1)->NumeroLinea(), 4);
    const auto collegata = g.DatiFattureCollegate()->Add(0, QStringLiteral("F1"), QStringLiteral("2024-02-02"),
                                                         QString(), QString(), QString(), QString());
    EXPECT_EQ(collegata->IdDocumento(), QStringLiteral("F1"));
    // With line number 0 the list still exists and can be asked for its count, but no reference is
    // added.
    EXPECT_EQ(collegata->RiferimentoNumeroLinea()->Count(), 0);

    const auto d1 = g.DatiDDT()->Add(QStringLiteral("10"), QStringLiteral("2024-01-10"));
    const auto d2 = g.DatiDDT()->Add(QStringLiteral("11"), QStringLiteral("2024-01-11"));
    // Only the first item gets a line reference. The second staying at 0 shows that items of one
    // collection do not share a list.
    d1->RiferimentoNumeroLinea()->Add(1);
    EXPECT_EQ(d1->RiferimentoNumeroLinea()->Count(), 1);
    EXPECT_EQ(d2->RiferimentoNumeroLinea()->Count(), 0);
    EXPECT_EQ(g.DatiDDT()->Item(2)->DataDDT(), QStringLiteral("2024-01-11"));
}

// Add creates a child wherever it is given a null pointer, and otherwise keeps the very object
// passed in.
TEST(Model, LinesGetTheirChildrenAndShareWhatTheyAreGiven)
{
    DatiBeniServiziType beni;
    const auto bare = beni.DettaglioLinee()->Add(1, QString(), nullptr, QStringLiteral("Vite"), 2.5f,
                                                 QStringLiteral("PZ"), QString(), QString(), 0.123456, nullptr,
                                                 Currency::fromRaw(123456), 22.f, QString(), QString(), QString(),
                                                 nullptr);
    ASSERT_TRUE(bare->CodiceArticolo() && bare->ScontoMaggiorazioneDettaglio() && bare->AltriDatiGestionali());
    EXPECT_EQ(bare->CodiceArticolo()->Count(), 0);
    EXPECT_EQ(bare->ScontoMaggiorazioneDettaglio()->Count(), 0);
    EXPECT_EQ(bare->AltriDatiGestionali()->TipoDato(), QString());
    // The raw value counts ten-thousandths, so 123456 is 12.3456 and no rounding can occur on the
    // way in.
    EXPECT_EQ(bare->PrezzoTotale(), Currency::fromRaw(123456));   // 12,3456 exactly
    // Exact comparison is intended: keeping the price as a float or as a four-decimal Currency
    // would change 0.123456 and fail here.
    EXPECT_EQ(bare->PrezzoUnitario(), 0.123456);
    EXPECT_EQ(bare->Quantita(), 2.5f);

    auto sconti = std::make_shared<ScontoMaggiorazioneDettaglio>();
    sconti->Add(QStringLiteral("SC"), 10.f, Currency());
    auto altri = std::make_shared<AltriDatiGestionaliType>();
    const auto line = beni.DettaglioLinee()->Add(2, QStringLiteral("SC"), nullptr, QStringLiteral("Sconto"), 1.f,
                                                 QString(), QString(), QString(), 1.0, sconti, Currency(), 0.f,
                                                 QString(), QStringLiteral("N2.2"), QString(), altri,
                                                 QStringLiteral("riga2"));
    EXPECT_EQ(line->ScontoMaggiorazioneDettaglio(), sconti);
    EXPECT_EQ(line->AltriDatiGestionali(), altri);
    // The discount list gains its second entry after the line was created. Seeing 2 through the
    // line proves that both hold the same list.
    sconti->Add(QStringLiteral("MG"), 0.f, Currency::fromUnits(1));
    EXPECT_EQ(line->ScontoMaggiorazioneDettaglio()->Count(), 2);
    EXPECT_EQ(beni.DettaglioLinee()->Item(QStringLiteral("RIGA2")), line);
    EXPECT_EQ(beni.DettaglioLinee()->Count(), 2);

    // A line made directly: lazy lists appear, the management data does not.
    DettaglioLineeType direct;
    EXPECT_EQ(direct.CodiceArticolo()->Count(), 0);
    // Two calls must give the same list, otherwise whatever is added through the first would be
    // lost.
    EXPECT_EQ(direct.CodiceArticolo(), direct.CodiceArticolo());
    // Only Add supplies this object, so code that handles lines made directly must allow for null.
    EXPECT_FALSE(direct.AltriDatiGestionali());
    EXPECT_EQ(direct.DataFinePeriodo(), QString());
}

TEST(Model, SummaryAndPaymentLists)
{
    DatiBeniServiziType beni;
    for (int i = 0; i < 2; ++i)
        beni.DatiRiepilogo()->Add(22.f, QString(), Currency(), Currency(), Currency::fromUnits(100),
                                  Currency::fromUnits(22), QStringLiteral("I"), QString());
    EXPECT_EQ(beni.DatiRiepilogo()->Count(), 2);   // no key: identical rows both kept

    DatiPagamento pagamenti;
    // A null list makes Add create an empty one, which the getter then keeps returning.
    const auto p = pagamenti.Add(QStringLiteral("TP02"), nullptr);
    const auto rate = p->DettaglioPagamento();
    ASSERT_TRUE(rate);
    EXPECT_EQ(rate->Count(), 0);
    EXPECT_EQ(p->DettaglioPagamento(), rate);
    // Raw 1220000 stands for 122.0000.
    const auto rata = rate->Add(QStringLiteral("MP05"), QStringLiteral("2024-04-30"), Currency::fromRaw(1220000),
                                QStringLiteral("IT60X0542811101000000123456"), QString(), QString(), QString());
    EXPECT_EQ(rata->ImportoPagamento(), Currency::fromRaw(1220000));
    // This reads the instalment back from the outer collection, showing that adding through rate
    // changed the stored payment and not a copy.
    EXPECT_EQ(pagamenti.Item(1)->DettaglioPagamento()->Item(1)->ModalitaPagamento(), QStringLiteral("MP05"));

    // A list passed in is the one the item holds.
    auto mine = std::make_shared<DettaglioPagamento>();
    EXPECT_EQ(pagamenti.Add(QStringLiteral("TP01"), mine)->DettaglioPagamento(), mine);
}

TEST(Model, ErrorListKeepsEveryEntryInOrder)
{
    DataErrors errors;
    const auto e = errors.Add(0, QStringLiteral("FatturaElettronicaHeader.DatiTrasmissione.IdPaese"),
                              QStringLiteral("Valore obbligatorio"));
    EXPECT_EQ(e->LineNumber(), 0);
    EXPECT_EQ(e->Field(), QStringLiteral("FatturaElettronicaHeader.DatiTrasmissione.IdPaese"));
    EXPECT_EQ(e->Description(), QStringLiteral("Valore obbligatorio"));
    // Same line, field and description as the first entry: the error list does not merge repeats,
    // so the count reaches 3.
    errors.Add(0, e->Field(), e->Description());
    errors.Add(3, QStringLiteral("Altro"), QString());
    ASSERT_EQ(errors.Count(), 3);
    EXPECT_EQ(errors.Item(2)->Field(), e->Field());
    EXPECT_EQ(errors.Item(3)->LineNumber(), 3);
    QStringList fields;
    for (const auto &x : errors)
        fields << x->Field();
    // "Altro" was added last and must come out last, so iteration follows the order of insertion.
    EXPECT_EQ(fields.last(), QStringLiteral("Altro"));
}
