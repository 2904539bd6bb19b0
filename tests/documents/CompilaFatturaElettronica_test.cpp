// The electronic invoice of an issued document: the model filled from the
// document's values, the file validated by the shop's checks and by the
// official schema, kept out of the folder until the commit, placed or
// discarded after it, and the earlier file moved only inside the folder.
#include "documents/CompilaFatturaElettronica.h"

#include "DocumentiDb.h"
#include "documents/DocumentTotals.h"
#include "einvoice/CheckErrorsFE.h"
#include "einvoice/FatturaElettronica.h"
#include "einvoice/frmDatoFe.h"
#include "einvoice/frmFatturaElettronica.h"
#include "platform/AppError.h"
#include "platform/ProfileFile.h"
#include "support/Controlli.h"
#include "tests/einvoice/fixtures/FeInvoices.h"
#include "AziendaDiProva.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace {

Currency eur(double v) { return Currency::fromDouble(v); }

// Builds a row as the document window would hold it. The total comes from the program's own
// TotaleRiga: 2 at 12.50 less 10% gives 22.50.
RigaDocumento riga(const char *descrizione, const char *codIva, double quantita, double prezzo, double sconto = 0)
{
    RigaDocumento r;
    r.Descrizione = QString::fromUtf8(descrizione);
    r.CodIva = QString::fromLatin1(codIva);
    r.Quantita = quantita;
    r.Prezzo = eur(prezzo);
    r.Sconto = sconto;
    r.Totale = TotaleRiga(quantita, r.Prezzo, sconto);
    // A price of zero stands for a price never given, so both the price and the total are marked
    // as absent, whatever the quantity.
    r.SenzaPrezzo = prezzo == 0;
    r.SenzaTotale = prezzo == 0;
    return r;
}

// A row of words alone. It still carries VAT code 22, and the tests expect it in the invoice as a
// line of quantity 1 and price 0.
RigaDocumento rigaTesto(const QString &descrizione)
{
    RigaDocumento r;
    r.Descrizione = descrizione;
    r.CodIva = QStringLiteral("22");
    r.SenzaPrezzo = r.SenzaTotale = true;
    return r;
}

// Fixture for issuing invoices without a window. A test builds a Documento with documento(), fills
// and writes the file with compila(), or goes through placing and schema check with
// emettiValida(), and then reads the model left in `fatt` through body(), linea() and riepilogo().
class CompilaFeTest : public DocumentiDb
{
protected:
    void SetUp() override
    {
        DocumentiDb::SetUp();
        elenchiNellaCartellaDati();
        // A fatal failure inside a called function ends that function but not this one, so SetUp
        // has to stop by itself.
        if (HasFatalFailure())
            return;
        CheckErrorsFE::Install();
        ctx.PercorsoDati = TestEnv::dataFolder() + QLatin1Char('/');
        AziendaFatturaElettronica(ctx);
        // The two means of payment that rata() refers to: the tests expect their MP codes to reach
        // the payment lines of the invoice.
        db.exec(QStringLiteral("INSERT INTO MEZZI (ME_CODE, ME_DESCRIZIONE, ME_MP) VALUES (91, 'Bonifico', 'MP05'), "
                               "(92, 'Contanti', 'MP01')"));
        idCliente = cliente(QStringLiteral("ABC1234"), QStringLiteral("I"));
        // The viewer never waits for a person.
        fatt.SetExecHandler([this](frmFatturaElettronica &) { ++visori; });
    }
    // The windows are unloaded first and the deferred deletes then run by hand, since no event
    // loop turns between tests to destroy them. The checks handler is set through a static call
    // and not on `fatt`, so it has to be cleared explicitly or it would outlast this fixture.
    void TearDown() override
    {
        fatt.ScaricaDatoFe();
        fatt.ScaricaFinestra();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        vkpFatturaElettronica::SetCheckErrorsHandler(nullptr);
    }

    // Inserts a customer that takes electronic invoices (-1 is yes in the flag columns) and
    // returns its id, read as the highest one, so it relies on ids that grow. A seven-character
    // recipient code is a private customer, a six-character one a public office.
    qint64 cliente(const QString &codiceDestinatario, const QString &esigibilita)
    {
        db.exec(QStringLiteral("INSERT INTO CLIENTI (CLI_RAGSOC, CLI_ISAZIENDA, CLI_ISCLI, CLI_FATELE, CLI_PARTIVA, "
                               "CLI_RESFISC, CLI_IDUNI, CLI_INDIRIZZO, CLI_CAP, CLI_CITTA, CLI_PROVINCIA, CLI_NAZIONE, "
                               "CLI_ESIGIVA) VALUES ('Bar Centrale snc', -1, -1, -1, '09876543210', 'IT', ?, "
                               "'Via Appia 1', '00100', 'Roma', 'RM', 'IT', ?)"),
                {codiceDestinatario, esigibilita});
        return db.scalar(QStringLiteral("SELECT MAX(CLI_ID) FROM CLIENTI")).toLongLong();
    }

    // A document of `tipo` with the VAT summary and total its rows give.
    Documento documento(const QString &tipo, const QString &tipoFe, std::vector<RigaDocumento> righe,
                        bool prezziIvati = false)
    {
        // The number is always 15 and the Id is left alone, so the document counts as new. Tests
        // that need a letter, another number or a stored document change the head afterwards.
        Documento d;
        d.Testata.Tipo = tipo;
        d.Testata.DescrizioneTipo = QStringLiteral("FATTURA");
        d.Testata.Numero = 15;
        d.Testata.DataDocumento = QDate(2026, 3, 10);
        d.Testata.Causale = QStringLiteral("VENDITA");
        d.Testata.IdCliente = idCliente;
        d.Stato.TipoDocFE = tipoFe;
        d.Righe = std::move(righe);
        ParametriTotali parametri;
        // The same flag has to be given to compila() or emettiValida(): the totals are worked out
        // here and the invoice lines there, and they agree only if both read the prices the same
        // way.
        parametri.PrezziIvati = prezziIvati;
        CodiciIvaDb codici(ctx);
        const EsitoTotali t = Totalizza(d.Righe, parametri, codici);
        d.RiepilogoIva = t.RiepilogoIva;
        d.Totali = t.Totali;
        // By default one cash instalment covers the whole total; a test that wants other terms
        // overwrites slot 0 and goes on from there.
        rata(d, 0, 92, QStringLiteral("Contanti"), d.Totali.Totale, QDate(2026, 3, 10));
        return d;
    }
    // `k` counts from 0, while the invoice model counts from 1: the instalment written at 1 is
    // read back as Item(2).
    static void rata(Documento &d, int k, qint32 mezzo, const QString &descrizione, Currency importo, QDate data)
    {
        d.Scadenze[size_t(k)].MezPag = mezzo;
        d.Scadenze[size_t(k)].DescMezzo = descrizione;
        d.Scadenze[size_t(k)].Importo = importo;
        d.Scadenze[size_t(k)].DataScadenza = data;
    }

    // `d` is not const because issuing may change its head: an invoice to a public office gets a
    // new letter and number.
    FatturaInEmissione compila(Documento &d, bool prezziIvati = false)
    {
        ParametriFatturaElettronica p;
        p.IdCliente = idCliente;
        p.PrezziIvati = prezziIvati;
        // Counts how often the caller is told to let go before the viewer opens. A successful
        // issue must leave the count at zero.
        p.PrimaDelVisore = [this] { ++rilasci; };
        return CompilaFatturaElettronica(ctx, fatt, d, p);
    }

    QString cartella() const { return CartellaDocumentiElettronici(ctx.PercorsoDati); }
    QStringList xmlNellaCartella() const
    {
        // Hidden files are listed too, so a file written under a hidden name before the commit
        // would be noticed.
        return QDir(cartella()).entryList({QStringLiteral("*.xml")}, QDir::Files | QDir::Hidden);
    }

    // Fills and writes `d`, checks that the file waits outside the folder,
    // puts it in place and checks it against the official schema; returns
    // its text.
    QString emettiValida(Documento &d, bool prezziIvati = false)
    {
        FatturaInEmissione f = compila(d, prezziIvati);
        // Without a written file the checks below mean nothing, so the messages shown and the rows
        // of the error grid are reported instead and an empty text is returned.
        if (f.Esito != EsitoFatturaElettronica::Scritta) {
            ADD_FAILURE() << "not written: " << MsgBoxRecorder::instance().texts().join(u'|').toStdString();
            for (const auto &e : fatt.FE().ErrorGridRows())
                ADD_FAILURE() << e.Campo.toStdString() << ": " << e.Descrizione.toStdString();
            return QString();
        }
        EXPECT_TRUE(f.EmettiFE);
        EXPECT_TRUE(QFile::exists(f.FileInAttesa));
        // This needs an empty folder at the start, which is why the file is removed again at the
        // end: a test can then call this method several times.
        EXPECT_TRUE(xmlNellaCartella().isEmpty()) << "visible before the commit";
        // The empty last argument means that no earlier file is being replaced.
        const EsitoPosa posa = PosaFatturaElettronica(ctx, f, QString());
        EXPECT_TRUE(posa.Riuscita) << posa.Messaggi.join(u'|').toStdString();
        const QString file = cartella() + f.NomeFile + QStringLiteral(".xml");
        EXPECT_EQ(xmlNellaCartella(), QStringList{f.NomeFile + QStringLiteral(".xml")});
        // Placing the file also clears the waiting path, so the invoice no longer points at a file
        // that has moved.
        EXPECT_TRUE(f.FileInAttesa.isEmpty());
        EXPECT_EQ(FeInvoices::schemaErrors(file), QString());
        QFile in(file);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        const QString testo = QString::fromUtf8(in.readAll());
        QFile::remove(file);
        return testo;
    }

    // These accessors go through `fatt` at each call, so they show the invoice filled last; a
    // later compila() changes what they return. Items count from 1.
    FatturaElettronicaBody &body() { return *fatt.FE().FatturaElettronicaBody(); }
    DettaglioLineeType &linea(int i) { return *body().DatiBeniServizi()->DettaglioLinee()->Item(i); }
    DatiRiepilogoType &riepilogo(int i) { return *body().DatiBeniServizi()->DatiRiepilogo()->Item(i); }
    int linee() { return body().DatiBeniServizi()->DettaglioLinee()->Count(); }

    FatturaElettronica fatt{TestEnv::dataFolder()};
    qint64 idCliente = 0;
    int rilasci = 0;
    int visori = 0;
};

} // namespace

TEST_F(CompilaFeTest, InvoiceWithThreeRatesAGiftATextRowAndADeletedRow)
{
    // The deleted row is worth 81 at 22%. Were it counted, the first VAT bucket would hold 103.50
    // instead of the 22.50 checked below.
    RigaDocumento cancellata = riga("Riga cancellata", "22", 9, 9);
    cancellata.Visibile = false;
    Documento d = documento(QStringLiteral("F"), QStringLiteral("TD01"),
                            {riga("Martello 500 g", "22", 2, 12.5, 10), cancellata, riga("Chiodi", "10", 1.5, 8),
                             riga("Manuale", "04", 3, 4), rigaTesto(QStringLiteral("Consegna al banco")),
                             riga("Portachiavi", "OS", 1, 2.5), riga("Prezzo mai dato", "22", 5, 0)});
    d.Testata.Letterale = QStringLiteral("B");
    const QString xml = emettiValida(d);

    const auto gen = body().DatiGenerali()->DatiGeneraliDocumento();
    EXPECT_EQ(gen->TipoDocumento(), QStringLiteral("TD01"));
    EXPECT_EQ(gen->Numero(), QStringLiteral("15/B"));
    EXPECT_EQ(gen->Data(), QStringLiteral("2026-03-10"));
    EXPECT_EQ(gen->Divisa(), QStringLiteral("EUR"));
    EXPECT_EQ(gen->Causale(), QStringLiteral("VENDITA"));
    EXPECT_EQ(gen->ImportoTotaleDocumento(), d.Totali.Totale);
    EXPECT_EQ(body().DatiGenerali()->DatiDDT()->Count(), 0);

    // Six visible rows, six lines numbered without the deleted one.
    ASSERT_EQ(linee(), 6);
    // What each line should carry. The last row was built with quantity 5 but no price, and is
    // expected as quantity 1 at price 0, just like the text row. Chiodi shows a fractional
    // quantity: 1.5 at 8 makes 12.
    struct Attesa { const char *descrizione; float quantita; double prezzo; double totale; float aliquota; const char *natura; };
    const Attesa attese[] = {
        {"Martello 500 g", 2, 12.5, 22.5, 22, ""},
        {"Chiodi", 1.5f, 8, 12, 10, ""},
        {"Manuale", 3, 4, 12, 4, ""},
        {"Consegna al banco", 1, 0, 0, 22, ""},
        {"Portachiavi", 1, 2.5, 2.5, 0, "N2.2"},
        {"Prezzo mai dato", 1, 0, 0, 22, ""},
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(attese[i].descrizione);
        const DettaglioLineeType &l = linea(i + 1);
        // The numbers run from 1 without a gap, so the line after the deleted row is 2 and not 3.
        EXPECT_EQ(l.NumeroLinea(), i + 1);
        EXPECT_EQ(l.Descrizione(), QString::fromUtf8(attese[i].descrizione));
        EXPECT_FLOAT_EQ(l.Quantita(), attese[i].quantita);
        EXPECT_DOUBLE_EQ(l.PrezzoUnitario(), attese[i].prezzo);
        EXPECT_EQ(l.PrezzoTotale(), eur(attese[i].totale));
        EXPECT_FLOAT_EQ(l.AliquotaIva(), attese[i].aliquota);
        EXPECT_EQ(l.Natura(), QLatin1String(attese[i].natura));
    }
    // The discount does not vanish into the price: the unit price stays 12.50, the 10% is written
    // as a discount entry, and the line total is the discounted 22.50. A row without discount gets
    // no entry at all.
    ASSERT_EQ(linea(1).ScontoMaggiorazioneDettaglio()->Count(), 1);
    EXPECT_EQ(linea(1).ScontoMaggiorazioneDettaglio()->Item(1)->Tipo(), QStringLiteral("SC"));
    EXPECT_FLOAT_EQ(linea(1).ScontoMaggiorazioneDettaglio()->Item(1)->Percentuale(), 10);
    EXPECT_EQ(linea(2).ScontoMaggiorazioneDettaglio()->Count(), 0);
    // The gift is recognised by its VAT code OS and marked in the line's extra data; on an
    // ordinary line the same block is left without a type.
    EXPECT_EQ(linea(5).AltriDatiGestionali()->TipoDato(), QStringLiteral("OMAGGIO"));
    EXPECT_EQ(linea(5).AltriDatiGestionali()->RiferimentoTesto(), QStringLiteral("SENZA RIVALSA"));
    EXPECT_TRUE(linea(1).AltriDatiGestionali()->TipoDato().isEmpty());

    // One bucket per code: the three rates and the gift's nature.
    ASSERT_EQ(body().DatiBeniServizi()->DatiRiepilogo()->Count(), 4);
    EXPECT_FLOAT_EQ(riepilogo(1).AliquotaIva(), 22);
    EXPECT_EQ(riepilogo(1).ImponibileImporto(), eur(22.5));
    // The document's summary counts from 0 and the invoice's from 1, so these two are the same
    // bucket. The tax is copied from the document's figures, which keeps the invoice in step with
    // the total stored.
    EXPECT_EQ(riepilogo(1).Imposta(), d.RiepilogoIva[0].Imposta);
    EXPECT_EQ(riepilogo(1).EsigibilitaIva(), QStringLiteral("I"));
    EXPECT_TRUE(riepilogo(1).RiferimentoNormativo().isEmpty());
    EXPECT_EQ(riepilogo(4).Natura(), QStringLiteral("N2.2"));
    EXPECT_EQ(riepilogo(4).RiferimentoNormativo(), QStringLiteral("Omaggio senza rivalsa"));

    // One instalment: payment in full, the means' method and code.
    ASSERT_EQ(body().DatiPagamento()->Count(), 1);
    const auto pagamento = body().DatiPagamento()->Item(1);
    EXPECT_EQ(pagamento->CondizioniPagamento(), QStringLiteral("TP02"));
    ASSERT_EQ(pagamento->DettaglioPagamento()->Count(), 1);
    EXPECT_EQ(pagamento->DettaglioPagamento()->Item(1)->ModalitaPagamento(), QStringLiteral("MP01"));
    // The payment code is the number of the means followed by its description, both as rata()
    // wrote them.
    EXPECT_EQ(pagamento->DettaglioPagamento()->Item(1)->CodicePagamento(), QStringLiteral("92 Contanti"));
    EXPECT_EQ(pagamento->DettaglioPagamento()->Item(1)->DataScadenzaPagamento(), QStringLiteral("2026-03-10"));

    EXPECT_TRUE(xml.contains(QStringLiteral("<Numero>15/B</Numero>")));
    // A valid invoice never asks the caller to let go and shows no message.
    EXPECT_EQ(rilasci, 0);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join(u'|').toStdString();
}

TEST_F(CompilaFeTest, CreditNoteAtVatInclusivePricesNetsTheLinesAndADiscardedFileGoes)
{
    // The VAT regime is changed on the stored customer and not on the document, so the S expected
    // in each bucket below has to come from the database.
    db.exec(QStringLiteral("UPDATE CLIENTI SET CLI_ESIGIVA='S' WHERE CLI_ID=?"), {idCliente});
    Documento d = documento(QStringLiteral("N"), QStringLiteral("TD04"),
                            {riga("Reso martello", "22", 2, 122), riga("Reso omaggio", "OR", 2, 122)}, true);
    emettiValida(d, true);
    EXPECT_EQ(body().DatiGenerali()->DatiGeneraliDocumento()->TipoDocumento(), QStringLiteral("TD04"));
    EXPECT_EQ(body().DatiGenerali()->DatiGeneraliDocumento()->Numero(), QStringLiteral("15"));
    // 244 over the single-precision 1.22 keeps four decimals; gifts stay as shown.
    EXPECT_EQ(linea(1).PrezzoTotale(), Currency::fromUnits(200));
    // The unit price is not rounded: 122 divided by the single-precision 1.22, which is slightly
    // above 1.22, gives 99.99999765. The tolerance is tight enough to tell this from 100, while
    // the line total, kept to four decimals, comes out at exactly 200.
    EXPECT_NEAR(linea(1).PrezzoUnitario(), 99.99999765, 1e-8);
    EXPECT_NE(linea(1).PrezzoUnitario(), 100.0);
    // The gift row is not netted: 2 at 122 stays 244 although the prices include VAT.
    EXPECT_EQ(linea(2).PrezzoTotale(), Currency::fromUnits(244));
    EXPECT_DOUBLE_EQ(linea(2).PrezzoUnitario(), 122);
    EXPECT_EQ(linea(2).AltriDatiGestionali()->RiferimentoTesto(), QStringLiteral("CON RIVALSA"));
    for (int i = 1; i <= body().DatiBeniServizi()->DatiRiepilogo()->Count(); ++i)
        EXPECT_EQ(riepilogo(i).EsigibilitaIva(), QStringLiteral("S"));

    // A rolled-back issue leaves no file anywhere.
    FatturaInEmissione f = compila(d, true);
    ASSERT_EQ(f.Esito, EsitoFatturaElettronica::Scritta);
    ScartaFatturaElettronica(f);
    EXPECT_TRUE(xmlNellaCartella().isEmpty());
    // All files are listed, not just the XML ones, so a leftover under any other name would fail
    // the test as well.
    EXPECT_TRUE(QDir(CartellaFattureInAttesa(ctx.PercorsoDati)).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(CompilaFeTest, DeferredInvoiceGetsItsDeliveryNotesAndTwoInstalments)
{
    // Two delivery notes, one with a letter and one without, to show both forms of the number: 7/B
    // and 9.
    db.exec(QStringLiteral("INSERT INTO TESDOC (TD_TIPO, TD_NUMERO, TD_LETT, TD_DATDOC) VALUES "
                           "('D', 7, 'B', '2026-02-03 00:00:00'), ('D', 9, NULL, '2026-02-05 00:00:00')"));
    const qint64 ddt7 = db.scalar(QStringLiteral("SELECT TD_ID FROM TESDOC WHERE TD_NUMERO=7")).toLongLong();
    const qint64 ddt9 = db.scalar(QStringLiteral("SELECT TD_ID FROM TESDOC WHERE TD_NUMERO=9")).toLongLong();
    // NumDdt takes the id of the stored delivery note and not its printed number. The row is
    // passed by value, so the lambda returns a marked copy.
    auto daDdt = [](RigaDocumento r, qint64 id) { r.NumDdt = id; return r; };
    // This is the only row taken from note 9, and it is deleted: the note must still be listed
    // although none of its rows becomes a line.
    RigaDocumento cancellataDel9 = daDdt(riga("Vite", "22", 1, 1), ddt9);
    cancellataDel9.Visibile = false;
    Documento d = documento(QStringLiteral("V"), QStringLiteral("TD24"),
                            {rigaTesto(QStringLiteral("segue DDT n. 7 del 03/02/2026")),
                             daDdt(riga("Martello", "22", 1, 20), ddt7), daDdt(riga("Chiodi", "10", 2, 5), ddt7),
                             cancellataDel9, riga("Trasporto", "22", 1, 10)});
    rata(d, 0, 91, QStringLiteral("Bonifico"), eur(20), QDate(2026, 4, 30));
    // The second instalment is the rest of the total, so the two always add up. The visible rows
    // make 40 net and 7.60 VAT, 47.60 in all, which leaves 27.60 after the first 20.
    rata(d, 1, 91, QStringLiteral("Bonifico"), d.Totali.Totale - eur(20), QDate(2026, 5, 31));
    const QString xml = emettiValida(d);

    // The text row's note first, then each run of rows' head, the deleted
    // row's note too.
    const auto ddt = body().DatiGenerali()->DatiDDT();
    // Three entries: the text row gives 7 as written there, without the letter, the two rows of
    // the first note share one entry 7/B, and the deleted row gives 9. The transport row belongs
    // to no note and adds nothing.
    ASSERT_EQ(ddt->Count(), 3);
    EXPECT_EQ(ddt->Item(1)->NumeroDDT(), QStringLiteral("7"));
    EXPECT_EQ(ddt->Item(1)->DataDDT(), QStringLiteral("2026-02-03"));
    EXPECT_EQ(ddt->Item(2)->NumeroDDT(), QStringLiteral("7/B"));
    EXPECT_EQ(ddt->Item(2)->DataDDT(), QStringLiteral("2026-02-03"));
    EXPECT_EQ(ddt->Item(3)->NumeroDDT(), QStringLiteral("9"));
    EXPECT_EQ(ddt->Item(3)->DataDDT(), QStringLiteral("2026-02-05"));
    EXPECT_EQ(linee(), 4);
    EXPECT_EQ(linea(1).Descrizione(), QStringLiteral("segue DDT n. 7 del 03/02/2026"));
    EXPECT_DOUBLE_EQ(linea(1).PrezzoUnitario(), 0);

    const auto pagamento = body().DatiPagamento()->Item(1);
    // Two instalments change the payment terms to TP01, where a single one gave TP02.
    EXPECT_EQ(pagamento->CondizioniPagamento(), QStringLiteral("TP01"));
    ASSERT_EQ(pagamento->DettaglioPagamento()->Count(), 2);
    EXPECT_EQ(pagamento->DettaglioPagamento()->Item(2)->ModalitaPagamento(), QStringLiteral("MP05"));
    EXPECT_EQ(pagamento->DettaglioPagamento()->Item(2)->DataScadenzaPagamento(), QStringLiteral("2026-05-31"));
    EXPECT_TRUE(xml.contains(QStringLiteral("<NumeroDDT>7/B</NumeroDDT>")));

    // The same text in another type is only a line; a note row that cannot
    // be read stops the issue.
    Documento f = documento(QStringLiteral("F"), QStringLiteral("TD01"),
                            {rigaTesto(QStringLiteral("segue DDT n. 7 del 03/02/2026")), riga("Martello", "22", 1, 20)});
    emettiValida(f);
    EXPECT_EQ(body().DatiGenerali()->DatiDDT()->Count(), 0);
    // One text has no date and no space before the number, one breaks off before the date, and one
    // names a day that does not exist.
    for (const char *rotta : {"segue DDT n.7", "segue DDT n. 7 del", "segue DDT n. 7 del 31/02/2026"}) {
        SCOPED_TRACE(rotta);
        Documento v = documento(QStringLiteral("V"), QStringLiteral("TD24"),
                                {rigaTesto(QString::fromLatin1(rotta)), riga("Martello", "22", 1, 20)});
        // Only compila() stands inside the check, so an exception from building the document would
        // not be taken for the one expected.
        EXPECT_THROW(compila(v), AppError);
    }
    EXPECT_TRUE(xmlNellaCartella().isEmpty());
}

TEST_F(CompilaFeTest, NoInvoiceWhenNotDueAndAStopWithoutCustomer)
{
    // The customer -1 stands for none. The first two cases have none either, yet end without a
    // message: whether an invoice is due at all is decided before the customer is looked at. Only
    // the last case, where one is due, stops with a message.
    struct Caso { const char *nome; QString tipoFe; bool genera; qint64 cliente; bool abilitata; EsitoFatturaElettronica esito; int messaggi; };
    const qint64 senzaFe = cliente(QStringLiteral("ABC1234"), QStringLiteral("I"));
    db.exec(QStringLiteral("UPDATE CLIENTI SET CLI_FATELE=0 WHERE CLI_ID=?"), {senzaFe});
    const Caso casi[] = {
        {"type without electronic invoice", QString(), true, -1, true, EsitoFatturaElettronica::Nessuna, 0},
        {"earlier file kept", QStringLiteral("TD01"), false, -1, true, EsitoFatturaElettronica::Nessuna, 0},
        {"e-invoicing off", QStringLiteral("TD01"), true, idCliente, false, EsitoFatturaElettronica::Nessuna, 0},
        {"customer takes none", QStringLiteral("TD01"), true, senzaFe, true, EsitoFatturaElettronica::Nessuna, 0},
        {"no customer", QStringLiteral("TD01"), true, -1, true, EsitoFatturaElettronica::Fermata, 1},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        MsgBoxRecorder::instance().clear();
        // Set again for each case, because the case with e-invoicing off would otherwise switch it
        // off for those after it.
        ctx.Azienda.FeAbilitata = c.abilitata;
        Documento d = documento(QStringLiteral("F"), c.tipoFe, {riga("Martello", "22", 1, 20)});
        ParametriFatturaElettronica p;
        // The customer goes in through the parameters. The document's head still names the
        // fixture's customer, so the result shows that the parameter is the one that counts.
        p.IdCliente = c.cliente;
        p.GeneraFE = c.genera;
        const FatturaInEmissione f = CompilaFatturaElettronica(ctx, fatt, d, p);
        EXPECT_EQ(f.Esito, c.esito);
        EXPECT_FALSE(f.EmettiFE);
        EXPECT_TRUE(f.FileInAttesa.isEmpty());
        EXPECT_EQ(MsgBoxRecorder::instance().count(), c.messaggi);
    }
    // The recorder is emptied at the start of each case, so this message belongs to the last one;
    // the case without customer has to stay at the end of the table.
    EXPECT_EQ(MsgBoxRecorder::instance().last().text, QStringLiteral("Cliente inesistente"));
    EXPECT_TRUE(xmlNellaCartella().isEmpty());
}

TEST_F(CompilaFeTest, AFailedValidationFreesTheCallerBeforeTheViewerShowsTheErrors)
{
    // The tax regime is required in the invoice, so leaving it empty makes the validation fail.
    ctx.Azienda.RegimeFiscale.clear();
    // Both start at -1, a value the handler cannot leave behind, so a viewer that never opened
    // would show up in the checks below.
    int righeErrore = -1;
    int rilasciPrimaDelVisore = -1;
    fatt.SetExecHandler([&](frmFatturaElettronica &) {
        // Copies the count at the moment the viewer opens: 1 here proves that the caller was
        // released earlier, and the same 1 after the issue proves that it happened once.
        rilasciPrimaDelVisore = rilasci;
        righeErrore = fatt.FE().ErrorGridRows().size();
    });
    Documento d = documento(QStringLiteral("F"), QStringLiteral("TD01"), {riga("Martello", "22", 1, 20)});
    const FatturaInEmissione f = compila(d);
    EXPECT_EQ(f.Esito, EsitoFatturaElettronica::NonScritta);
    EXPECT_FALSE(f.EmettiFE);
    EXPECT_EQ(rilasciPrimaDelVisore, 1);
    EXPECT_GT(righeErrore, 0);
    EXPECT_EQ(rilasci, 1);
    EXPECT_TRUE(xmlNellaCartella().isEmpty());
    EXPECT_TRUE(QDir(CartellaFattureInAttesa(ctx.PercorsoDati)).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(CompilaFeTest, PublicAdministrationRenumbersOnlyANewDocument)
{
    // The six-character code makes this a public office. The fixture's id is replaced, so
    // documento() and compila() both use this customer.
    idCliente = cliente(QStringLiteral("UFY9MH"), QStringLiteral("S"));
    WritePrivateProfileString(QStringLiteral("FATTUREPA"), QStringLiteral("SEZIONALEPA"), QStringLiteral("EP"),
                              QDir(TestEnv::dataFolder()).filePath(QStringLiteral("Quindaro.ini")));
    // Number 4 is already taken under the letter EP set in the ini file, so the next new invoice
    // of that series must be 5.
    db.exec(QStringLiteral("INSERT INTO TESDOC (TD_TIPO, TD_NUMERO, TD_LETT, TD_DATDOC) VALUES "
                           "('F', 4, 'EP', '2026-01-10 00:00:00')"));
    // The order page of the data dialog: a number typed in, then confirmed.
    QTimer risponditore;
    // The issue blocks while its dialog is open, so the answer comes from a repeating timer. Each
    // tick without a visible dialog does nothing and waits for the next, and the timer goes on
    // running for the second issue too.
    QObject::connect(&risponditore, &QTimer::timeout, [] {
        auto *dlg = qobject_cast<frmDatoFe *>(QApplication::activeModalWidget());
        if (!dlg || !dlg->isVisible())
            return;
        QLineEdit *numero = Controllo<QLineEdit>(*dlg, "txNumeroDoc");
        numero->clear();
        QTest::keyClicks(numero, QStringLiteral("ORD-12"));
        dlg->cmdConfermaOrdine_Click();
    });
    risponditore.start(1);

    Documento nuovo = documento(QStringLiteral("F"), QStringLiteral("TD01"), {riga("Martello", "22", 1, 20)});
    nuovo.Testata.Letterale = QStringLiteral("B");
    const QString xml = emettiValida(nuovo);
    // The head started as 15/B. The new letter and number are written back into the document
    // itself, so what gets stored matches the invoice.
    EXPECT_EQ(nuovo.Testata.Letterale, QStringLiteral("EP"));
    EXPECT_EQ(nuovo.Testata.Numero, 5);
    EXPECT_EQ(body().DatiGenerali()->DatiGeneraliDocumento()->Numero(), QStringLiteral("5/EP"));
    EXPECT_TRUE(xml.contains(QStringLiteral("<IdDocumento>ORD-12</IdDocumento>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<FormatoTrasmissione>FPA12</FormatoTrasmissione>")));

    Documento memorizzato = documento(QStringLiteral("F"), QStringLiteral("TD01"), {riga("Martello", "22", 1, 20)});
    // The id marks the document as already stored. That is the difference from the first one, and
    // it is why 4/EP is kept and not moved on to the next number.
    memorizzato.Testata.Id = db.scalar(QStringLiteral("SELECT TD_ID FROM TESDOC WHERE TD_NUMERO=4")).toLongLong();
    memorizzato.Testata.Numero = 4;
    memorizzato.Testata.Letterale = QStringLiteral("EP");
    emettiValida(memorizzato);
    EXPECT_EQ(memorizzato.Testata.Numero, 4);
    EXPECT_EQ(body().DatiGenerali()->DatiGeneraliDocumento()->Numero(), QStringLiteral("4/EP"));
}

TEST_F(CompilaFeTest, TheReplacedFileMovesOnlyByItsBareNameInsideTheFolder)
{
    ASSERT_TRUE(QDir().mkpath(cartella() + QStringLiteral("sub")));
    auto scrivi = [](const QString &path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<x/>");
    };
    // Files called x.xml are put outside the folder and below it, so a name that led out of the
    // folder or into a subfolder would find something to move.
    const QString fuori = QDir(TestEnv::dataFolder()).filePath(QStringLiteral("x.xml"));
    scrivi(fuori);
    scrivi(cartella() + QStringLiteral("sub/x.xml"));
    scrivi(cartella() + QStringLiteral("IT01234567890_E0001.xml"));
    // Each name holds something a bare file name does not: a separator of either kind, a step to
    // the parent folder, a drive letter or a line break.
    const char *ostili[] = {"../x", "../x.xml", "..", "sub/../../x", "sub/x", "..\\x", "/tmp/x", "C:x", "x\n"};
    for (const char *nome : ostili) {
        SCOPED_TRACE(nome);
        // A file that is simply missing counts as success, as the end of this test shows for a
        // name already moved, so false here means that the name itself was refused.
        EXPECT_FALSE(SpostaFatturaSostituita(ctx, QString::fromLatin1(nome)));
        // An invoice with nothing to place still has the earlier name checked, and the refusal
        // makes the whole placing fail.
        FatturaInEmissione nessuna;
        EXPECT_FALSE(PosaFatturaElettronica(ctx, nessuna, QString::fromLatin1(nome)).Riuscita);
    }
    EXPECT_TRUE(QFile::exists(fuori));
    EXPECT_TRUE(QFile::exists(cartella() + QStringLiteral("sub/x.xml")));
    EXPECT_FALSE(QDir(cartella() + QStringLiteral("SOSTITUITI")).exists(QStringLiteral("x.xml")));

    // A real earlier file goes to SOSTITUITI as the new one comes in; one
    // already gone is no failure.
    Documento d = documento(QStringLiteral("F"), QStringLiteral("TD01"), {riga("Martello", "22", 1, 20)});
    FatturaInEmissione f = compila(d);
    ASSERT_EQ(f.Esito, EsitoFatturaElettronica::Scritta);
    // The new invoice must not take the name of the file it replaces, or the two would meet in the
    // folder.
    EXPECT_NE(f.NomeFile, QStringLiteral("IT01234567890_E0001"));
    const EsitoPosa posa = PosaFatturaElettronica(ctx, f, QStringLiteral("IT01234567890_E0001"));
    EXPECT_TRUE(posa.Riuscita) << posa.Messaggi.join(u'|').toStdString();
    EXPECT_TRUE(QFile::exists(cartella() + QStringLiteral("SOSTITUITI/IT01234567890_E0001.xml")));
    EXPECT_FALSE(QFile::exists(cartella() + QStringLiteral("IT01234567890_E0001.xml")));
    EXPECT_TRUE(QFile::exists(cartella() + f.NomeFile + QStringLiteral(".xml")));
    EXPECT_TRUE(SpostaFatturaSostituita(ctx, QStringLiteral("IT01234567890_E0001")));

    // A name taken in the folder meanwhile is never overwritten: the file
    // waits where it is and the user is told.
    FatturaInEmissione g = compila(d);
    ASSERT_EQ(g.Esito, EsitoFatturaElettronica::Scritta);
    // The name is taken after compila() and before the placing. Had the file been there earlier,
    // compila() would have skipped to another number.
    scrivi(cartella() + g.NomeFile + QStringLiteral(".xml"));
    const EsitoPosa occupata = PosaFatturaElettronica(ctx, g, QString());
    EXPECT_FALSE(occupata.Riuscita);
    // The waiting path is kept on failure, so the new invoice is not lost and can still be placed
    // later.
    EXPECT_TRUE(QFile::exists(g.FileInAttesa));
    QFile letto(cartella() + g.NomeFile + QStringLiteral(".xml"));
    ASSERT_TRUE(letto.open(QIODevice::ReadOnly));
    EXPECT_EQ(letto.readAll(), QByteArray("<x/>"));
}

TEST_F(CompilaFeTest, AProgressiveWhoseNameIsTakenInTheFolderIsSkipped)
{
    ASSERT_TRUE(QDir().mkpath(cartella()));
    // The second name differs in the case of its prefix and its extension, yet its number must
    // count as taken as well. The files are empty: the name alone decides.
    for (const char *nome : {"IT01234567890_E0001.xml", "it01234567890_e0002.XML"}) {
        QFile f(cartella() + QString::fromLatin1(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    Documento d = documento(QStringLiteral("F"), QStringLiteral("TD01"), {riga("Martello", "22", 1, 20)});
    FatturaInEmissione f = compila(d);
    ASSERT_EQ(f.Esito, EsitoFatturaElettronica::Scritta);
    // 1 and 2 are taken, so the first free number is 3.
    EXPECT_EQ(f.NomeFile, QStringLiteral("IT01234567890_E0003"));
    // Exactly one file waits, under its final name, so no trace is left of the numbers that were
    // skipped.
    EXPECT_EQ(QDir(CartellaFattureInAttesa(ctx.PercorsoDati)).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("IT01234567890_E0003.xml")});
}
