// The electronic-invoice checks: the field checker's kinds and messages, the
// frame (order, grid, interruptions), and a table of mutations of a complete
// invoice, each with its label and message; for the checks that keep out what
// the format refuses, the same mutation written by the writer is shown to be
// refused by the official schema.
#include "einvoice/CheckErrorsFE.h"
#include "einvoice/FEGlobal.h"
#include "einvoice/FeXmlWriter.h"
#include "einvoice/vkpFatturaElettronica.h"
#include "platform/AppError.h"
#include "tests/einvoice/fixtures/FeInvoices.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Fits the small amounts of the fixture, such as 134.88 or -0.01. Tests that turn on the number of
// digits build their values from integers with fromUnits or fromRaw, so no binary rounding of a
// double can enter the count.
Currency eur(double v) { return Currency::fromDouble(v); }
// Decodes the UTF-8 bytes of the source into a QString, for texts with accents, curly quotes or
// currency signs. It is an ordinary function, so the parentheses must stay: without them u8 before
// a string is the C++ literal prefix and yields no QString.
QString u8(const char *s) { return QString::fromUtf8(s); }

// Creates or truncates a file in the test data folder. The function returns void because
// ASSERT_TRUE leaves through a plain return; that return ends only this helper, so SetUp carries
// on after a failed open, but gtest then skips the test body. The QFile destructor flushes and
// closes the file.
void writeFile(const QString &name, const QByteArray &bytes)
{
    QFile f(QDir(TestEnv::dataFolder()).filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

using FeInvoices::schemaErrors;

// A complete invoice of a limited company to a company customer, with every
// block the writer knows filled: withholding, stamp duty, pension fund,
// discounts, the five reference lists, a delivery note, transport with
// carrier and delivery address, three VAT rates and an exempt line,
// management data, two instalments. Codes are typed in lower case and the
// texts carry typographic characters, as shop staff type and paste them.
void fillValid(FatturaElettronicaHeader &h, FatturaElettronicaBody &b)
{
    // The fixture leans on a new header and body already holding the nested blocks it reaches
    // through, and it writes through the pointers the getters return, so each setter changes the
    // model itself. The tests depend on these exact values: adding, removing or reordering an
    // entry shifts the Item(n) positions that the mutations address.
    auto dt = h.DatiTrasmissione();
    // Capitals are required here: the transmitter's country is compared as it stands, and the
    // first row of the mutation table shows "it" being refused. The customer, carrier and address
    // countries below may be in lower case.
    dt->IdTrasmittente()->setIdPaese(QStringLiteral("IT"));
    dt->IdTrasmittente()->setIdCodice(QStringLiteral("01234567890"));
    dt->setProgressivoInvio(QStringLiteral("00001"));
    dt->setFormatoTrasmissione(QStringLiteral("FPR12"));
    // Seven characters and not 0000000, so a certified address may not be set beside it; a
    // mutation that adds one to this fixture breaks the pairing rule unless it also sets the code
    // to 0000000.
    dt->setCodiceDestinatario(QStringLiteral("abc1234"));

    auto cp = h.CedentePrestatore();
    auto da = cp->DatiAnagrafici();
    da->IdFiscaleIVA()->setIdPaese(QStringLiteral("IT"));
    da->IdFiscaleIVA()->setIdCodice(QStringLiteral("01234567890"));
    da->setCodiceFiscale(QStringLiteral("01234567890"));
    // The curly quotes and the en dash lie outside Latin-1, yet the checks pass them and the
    // written file satisfies the schema. The Œ of the mutation table is outside Latin-1 too and is
    // refused, so not every such character is taken.
    da->Anagrafica()->setDenominazione(u8("Ferramenta “Rossi” & Figli – S.r.l."));
    da->setRegimeFiscale(QStringLiteral("rf01"));
    cp->Sede()->setIndirizzo(QStringLiteral("Via Roma"));
    cp->Sede()->setNumeroCivico(QStringLiteral("12"));
    cp->Sede()->setCAP(QStringLiteral("20100"));
    cp->Sede()->setComune(QStringLiteral("Milano"));
    cp->Sede()->setProvincia(QStringLiteral("mi"));
    cp->Sede()->setNazione(QStringLiteral("it"));
    cp->IscrizioneRea()->setUfficio(QStringLiteral("mi"));
    cp->IscrizioneRea()->setNumeroREA(QStringLiteral("MI-1234567"));
    cp->IscrizioneRea()->setCapitaleSociale(eur(10000));
    cp->IscrizioneRea()->setSocioUnico(QStringLiteral("su"));
    cp->IscrizioneRea()->setStatoLiquidazione(QStringLiteral("ln"));
    cp->Contatti()->setTelefono(QStringLiteral("0212345678"));
    cp->Contatti()->setEmail(QStringLiteral("info@rossi.it"));
    cp->setRiferimentoAmministrazione(QStringLiteral("AMM-1"));

    auto cc = h.CessionarioCommittente();
    cc->DatiAnagrafici()->IdFiscaleIVA()->setIdPaese(QStringLiteral("it"));
    cc->DatiAnagrafici()->IdFiscaleIVA()->setIdCodice(QStringLiteral("09876543210"));
    cc->DatiAnagrafici()->setCodiceFiscale(QStringLiteral("09876543210"));
    // The angle brackets, like the ampersand in the supplier's name, have a meaning in XML: the
    // schema can accept the file only if the writer escapes them. The curly apostrophe adds
    // another character that is passed although it is outside Latin-1.
    cc->DatiAnagrafici()->Anagrafica()->setDenominazione(u8("Bar l’Angolo di Nicolò <Roma>"));
    cc->DatiAnagrafici()->Anagrafica()->setTitolo(QStringLiteral("Spett."));
    cc->DatiAnagrafici()->Anagrafica()->setCodEORI(QStringLiteral("IT123456789012"));
    cc->Sede()->setIndirizzo(u8("Piazza “Duomo”"));
    cc->Sede()->setNumeroCivico(QStringLiteral("1/A"));
    cc->Sede()->setCAP(QStringLiteral("00100"));
    cc->Sede()->setComune(QStringLiteral("Roma"));
    cc->Sede()->setProvincia(QStringLiteral("RM"));
    cc->Sede()->setNazione(QStringLiteral("IT"));

    auto g = b.DatiGenerali();
    auto doc = g->DatiGeneraliDocumento();
    doc->setTipoDocumento(QStringLiteral("td01"));
    doc->setDivisa(QStringLiteral("EUR"));
    doc->setData(QStringLiteral("2024-03-15"));
    doc->setNumero(QStringLiteral("FT 2024/15"));
    doc->DatiRitenuta()->setTipoRitenuta(QStringLiteral("rt02"));
    doc->DatiRitenuta()->setImportoRitenuta(eur(20));
    doc->DatiRitenuta()->setAliquotaRitenuta(20);
    doc->DatiRitenuta()->setCausalePagamento(QStringLiteral("a"));
    doc->DatiBollo()->setImportoBollo(eur(2));
    // The rate, the amount and the base agree: 4 % of 100 is 4. The empty argument is the nature,
    // which may be missing only because the VAT rate is 22; the mutation that sets this rate to 0
    // gets an empty-field error for it.
    doc->DatiCassaPrevidenziale()->Add(QStringLiteral("tc22"), 4, eur(4), eur(100), 22, QStringLiteral("SI"),
                                       QString(), QStringLiteral("CASSA-1"));
    // Percentage 0 with an amount of 1.50: one of the two is enough. Clearing the amount, as a
    // mutation does, leaves both at 0 and breaks the rule.
    doc->ScontoMaggiorazione()->Add(QStringLiteral("sc"), 0, eur(1.5));
    // Equals the two instalments below, 67.44 + 67.44 = 134.88, but not the VAT summary, whose
    // bases and taxes add up to 22.50 + 4.95 + 12.50 + 1.25 + 10.00 = 51.20. The invoice passes
    // all the same, so a green run says nothing about the sums agreeing.
    doc->setImportoTotaleDocumento(eur(134.88));
    // Negative on purpose of the format: a rounding may go either way, so the sign has to survive
    // both the check and the writer.
    doc->setArrotondamento(eur(-0.01));
    doc->setCausale(u8("Vendita – “merce” varia…"));
    doc->setCausale2(u8("Consegna inclusa (10€)"));
    doc->setArt73(QStringLiteral("SI"));

    // The fullest of the reference entries. The contract below carries nothing but its number,
    // which shows that the date and the other codes of such an entry are optional while the number
    // is not.
    auto ordine = g->DatiOrdineAcquisto()->Add(QStringLiteral("ORD-77"), QStringLiteral("2024-02-01"),
                                              QStringLiteral("5"), QStringLiteral("Commessa <A>"),
                                              QStringLiteral("J12H34000560001"), QStringLiteral("Z1234ABCDE"));
    // Gives the order a first line reference, which the mutation for reference 0 changes through
    // Item(1). Positions in these lists start at 1.
    ordine->RiferimentoNumeroLinea()->Add(1);
    g->DatiContratto()->Add(QStringLiteral("CTR&1"), QString(), QString(), QString(), QString(), QString());
    g->DatiConvenzione()->Add(QStringLiteral("CONV/2024"), QStringLiteral("2024-01-01"), QString(), QString(),
                              QString(), QString());
    g->DatiRicezione()->Add(2, QStringLiteral("RIC-1"), QString(), QString(), QString(), QString(), QString());
    g->DatiFattureCollegate()->Add(0, QStringLiteral("FT-3"), QStringLiteral("2024-01-10"), QString(), QString(),
                                   QString(), QString());
    g->DatiSAL()->Add(1);
    auto ddt = g->DatiDDT()->Add(QStringLiteral("DDT12"), QStringLiteral("2024-03-10"));
    ddt->RiferimentoNumeroLinea()->Add(1);
    ddt->RiferimentoNumeroLinea()->Add(2);

    auto tr = g->DatiTrasporto();
    // The carrier is assembled by hand: its identifier and its name object are attached before the
    // lines that reach through them. The interruption test later takes these two away again, one
    // at a time, to see the check stop.
    auto vettore = std::make_shared<AnagraficaVettoreType>();
    vettore->setIdFiscaleIVA(std::make_shared<IdFiscaleType>());
    vettore->IdFiscaleIVA()->setIdPaese(QStringLiteral("it"));
    vettore->IdFiscaleIVA()->setIdCodice(QStringLiteral("11122233344"));
    vettore->setCodiceFiscale(QStringLiteral("11122233344"));
    vettore->setAnagrafica(std::make_shared<AnagraficaType>());
    vettore->Anagrafica()->setDenominazione(QStringLiteral("Trasporti Veloci S.p.A."));
    vettore->setNumeroLicenzaGuida(QStringLiteral("LIC-9"));
    tr->setDatiAnagraficiVettore(vettore);
    tr->setMezzoTrasporto(QStringLiteral("Furgone"));
    // This text switches the transport checks on. With it empty, the carrier and the other
    // transport fields go unchecked and only the delivery time is still looked at, as
    // TransportIsCheckedOnlyWithItsReasonButTheDeliveryTimeAlways shows.
    tr->setCausaleTrasporto(QStringLiteral("Vendita"));
    tr->setNumeroColli(3);
    tr->setDescrizione(QStringLiteral("Cartoni"));
    tr->setUnitaMisuraPeso(QStringLiteral("kg"));
    tr->setPesoLordo(12.5f);
    tr->setPesoNetto(11.25f);
    // Points between hours, minutes and seconds, while the delivery time below has colons. The
    // check accepts this form and stores it back as 08:30:00, so after a run the model no longer
    // holds the text typed here.
    tr->setDataOraRitiro(QStringLiteral("2024-03-10T08.30.00"));
    tr->setDataInizioTrasporto(QStringLiteral("2024-03-10"));
    tr->setTipoResa(QStringLiteral("exw"));
    auto resa = std::make_shared<IndirizzoType>();
    resa->setIndirizzo(QStringLiteral("Via del Porto"));
    resa->setCAP(QStringLiteral("40127"));
    resa->setComune(QStringLiteral("Bologna"));
    resa->setProvincia(QStringLiteral("bo"));
    resa->setNazione(QStringLiteral("it"));
    tr->setIndirizzoResa(resa);
    tr->setDataOraConsegna(QStringLiteral("2024-03-11T14:00:00"));

    auto righe = b.DatiBeniServizi()->DettaglioLinee();
    auto codici = std::make_shared<CodiceArticolo>();
    codici->Add(QStringLiteral("ean"), QStringLiteral("8001234567890"));
    codici->Add(QStringLiteral("codice art. fornitore"), u8("F-99/è"));
    auto sconti = std::make_shared<ScontoMaggiorazioneDettaglio>();
    // A percentage with a zero amount, the reverse of the document discount above. It is the only
    // thing keeping this entry valid: the mutation that sets the percentage to 0 leaves a discount
    // of nothing.
    sconti->Add(QStringLiteral("SC"), 10, Currency());
    auto adg = std::make_shared<AltriDatiGestionaliType>();
    adg->setTipoDato(QStringLiteral("LOTTO"));
    adg->setRiferimentoTesto(QStringLiteral("A&B"));
    adg->setRiferimentoNumero(-2.5f);
    adg->setRiferimentoData(QStringLiteral("2024-05-01"));
    righe->Add(1, QString(), codici, u8("Martello – 500 g “pro”…"), 2, QStringLiteral("pz"),
               QStringLiteral("2024-03-01"), QStringLiteral("2024-03-15"), 12.5, sconti, eur(22.5), 22,
               QStringLiteral("SI"), QString(), QStringLiteral("R-1"), adg);
    auto maggiorazione = std::make_shared<ScontoMaggiorazioneDettaglio>();
    maggiorazione->Add(QStringLiteral("mg"), 0, eur(0.5));
    // The price keeps six decimals: 1.5 × 8.333333 = 12.4999995, entered as 12.50 and without the
    // 0.50 surcharge. The checks do not recompute the total; otherwise the mutations that change
    // only the quantity or the price of this line would report more than their one error.
    righe->Add(2, QStringLiteral("ac"), nullptr, QStringLiteral("Chiodi sfusi"), 1.5f, QStringLiteral("kg"),
               QString(), QString(), 8.333333, maggiorazione, eur(12.5), 10, QString(), QString(), QString(),
               std::make_shared<AltriDatiGestionaliType>());
    // Rate 0 goes together with a nature, here n4, which the third summary entry repeats as N4.
    // The article codes and the discounts are null pointers rather than empty lists, and the
    // checks and the writer must cope with both.
    righe->Add(3, QString(), nullptr, QStringLiteral("Corso di formazione"), 1, QString(), QString(), QString(), 10,
               nullptr, eur(10), 0, QString(), QStringLiteral("n4"), QString(),
               std::make_shared<AltriDatiGestionaliType>());

    auto riepilogo = b.DatiBeniServizi()->DatiRiepilogo();
    // One entry for each rate used by the lines: 22 % of 22.50 is 4.95, 10 % of 12.50 is 1.25, and
    // the exempt 10.00 bears no tax. Item(3) is the exempt one, which the mutation to nature N3
    // relies on.
    riepilogo->Add(22, QString(), Currency(), Currency(), eur(22.5), eur(4.95), QStringLiteral("i"), QString());
    riepilogo->Add(10, QString(), eur(1), Currency(), eur(12.5), eur(1.25), QStringLiteral("I"), QString());
    riepilogo->Add(0, QStringLiteral("N4"), Currency(), Currency(), eur(10), Currency(), QString(),
                   QStringLiteral("Esente art. 10 DPR 633/72"));

    auto rate = std::make_shared<DettaglioPagamento>();
    rate->Add(QStringLiteral("mp05"), QStringLiteral("2024-04-15"), eur(67.44),
              QStringLiteral("IT60X0542811101000000123456"), QStringLiteral("05428"), QStringLiteral("11101"),
              QStringLiteral("PAG-1"));
    // The least an instalment can hold here: a method and an amount. No due date, IBAN or bank
    // codes are given, and none is missed by the checks.
    rate->Add(QStringLiteral("MP01"), QString(), eur(67.44), QString(), QString(), QString(), QString());
    b.DatiPagamento()->Add(QStringLiteral("tp01"), rate);
}

// A copy of one reported error, reduced to label and message, so that a whole list can be compared
// with a literal one. Equality is exact in both texts: capitals, dots and spelling of the expected
// strings must follow what the checker produces.
struct Errore
{
    QString field, description;
    bool operator==(const Errore &o) const { return field == o.field && description == o.description; }
};

// Lets gtest print the differing entries when two lists do not match. It is found through
// argument-dependent lookup, so it has to stay in the same namespace as Errore.
std::ostream &operator<<(std::ostream &os, const Errore &e)
{
    return os << "{" << e.field.toStdString() << " | " << e.description.toStdString() << "}";
}

// Gives each test its own control holding the valid invoice, with the real checks installed and
// the code tables loaded. The usual path is reset() or SetUp, a change to the model, run(), then
// errors() for what was found or schemaVerdict() for what the schema says of the written file. The
// check handler is shared by all controls, so it is saved and put back.
class ValidationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must be written before InitFEGlobal, which is given this folder. In this table the code
        // comes second, after a name with a leading blank; in the provinces it comes first. Only
        // the codes listed here are known, so a test that needs another country or register office
        // has to add its row.
        writeFile(QStringLiteral("paesi.csv"), " ITALIA,IT\r\n GERMANIA,DE\r\n FRANCIA,FR\r\n");
        writeFile(QStringLiteral("province.csv"), "MI,Milano\r\nRM,Roma\r\nBO,Bologna\r\nTO,Torino\r\n");
        // The handler is static, not part of one control; the call hands back the one it replaces.
        // It is set before the first assertion of this function, and gtest runs TearDown even when
        // SetUp fails, so the old one is put back in either case.
        m_previous = vkpFatturaElettronica::SetCheckErrorsHandler(&CheckErrorsFE::Handler);
        fe = std::make_unique<vkpFatturaElettronica>();
        InitFEGlobal(TestEnv::dataFolder());
        // Stops the test at once if the country file was not read; without this guard each country
        // field would fail later with a message that hides the cause.
        ASSERT_TRUE(FEGlobal().enumPaesi->Contains(QStringLiteral("IT")));
        fillValid(header(), body());
    }
    void TearDown() override { vkpFatturaElettronica::SetCheckErrorsHandler(std::move(m_previous)); }

    // These shortcuts dereference the control's current objects. A reference taken from them
    // belongs to the model of that moment and must not be used after reset(), which installs new
    // objects; nor may they be called while a test has set the header or body to null.
    FatturaElettronicaHeader &header() { return *fe->FatturaElettronicaHeader(); }
    FatturaElettronicaBody &body() { return *fe->FatturaElettronicaBody(); }
    DatiGeneraliDocumentoType &doc() { return *body().DatiGenerali()->DatiGeneraliDocumento(); }
    DatiTrasportoType &trasporto() { return *body().DatiGenerali()->DatiTrasporto(); }
    // Counts positions from 1 and is not a search by line number: riga(2) stays the second line
    // even if its number has been changed.
    DettaglioLineeType &riga(int n) { return *body().DatiBeniServizi()->DettaglioLinee()->Item(n); }

    // A fresh valid invoice in the control.
    void reset()
    {
        // Replaces both halves rather than undoing single changes, so nothing a mutation or a
        // check stored in the old model is carried over. New objects go in before header() and
        // body() dereference them, which is why this also recovers from a null header. The path
        // set on the control is left alone.
        fe->setFatturaElettronicaHeader(std::make_shared<FatturaElettronicaHeader>());
        fe->setFatturaElettronicaBody(std::make_shared<FatturaElettronicaBody>());
        fillValid(header(), body());
    }

    // True means the invoice may not go out: errors were found, the run was interrupted, or no
    // checks are installed. False is the good result.
    bool run() { return fe->CheckErrors(); }

    std::vector<Errore> errors() const
    {
        std::vector<Errore> out;
        for (const auto &e : *fe->Errors()) {
            // The reported line number stays 0 even for errors of invoice lines. Two lines with
            // the same fault therefore give equal entries, told apart only by their order.
            EXPECT_EQ(e->LineNumber(), 0);
            out.push_back({e->Field(), e->Description()});
        }
        return out;
    }

    // The model as the writer writes it; `refusal` gets the writer's own
    // refusal, if any.
    QString writtenXml(QString *refusal = nullptr)
    {
        QString step;
        FeXmlWriter writer(step);
        try {
            // Calls the writer directly, without the checks that CreateXML goes through, so a
            // model the checks refuse can still be turned into a file for the schema to judge. The
            // control keeps ownership of the header and body.
            return writer.Build(fe->FatturaElettronicaHeader().get(), fe->FatturaElettronicaBody().get());
        } catch (const AppError &e) {
            // The prefix keeps the text from being empty even if the exception carries no
            // description; schemaVerdict() reads an empty refusal as "written". A caller that
            // passes no pointer just gets an empty document. Exceptions of other types are not
            // caught and fail the test.
            if (refusal)
                *refusal = QStringLiteral("writer: ") + e.description();
            return QString();
        }
    }

    // `xml` run through the schema: "" when accepted.
    QString schemaVerdictOf(const QString &xml)
    {
        // The counter gives each file its own name, so a test that writes dozens of variants never
        // reads back an earlier one. The files vanish with the temporary folder.
        const QString path = m_tmp.filePath(QStringLiteral("IT01234567890_%1.xml").arg(++m_files));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write ") + path;
        f.write(xml.toUtf8());
        // Closed by hand because the schema check opens the file by its path: bytes still in the
        // buffer would be missing from what it reads.
        f.close();
        return schemaErrors(path);
    }

    // The model as the writer writes it, run through the schema: "" when
    // accepted; the writer's own refusal counts as refused.
    QString schemaVerdict()
    {
        // The refusal text, not the document, decides whether there is a file to check. For
        // example, a writer refusal gives "writer: " followed by its description, and no schema
        // check is made. Accepted is compared with QString(), which works because Qt treats null
        // and empty strings as equal.
        QString refusal;
        const QString xml = writtenXml(&refusal);
        return refusal.isEmpty() ? schemaVerdictOf(xml) : refusal;
    }

    QTemporaryDir m_tmp;
    int m_files = 0;
    // What SetCheckErrorsHandler returned in SetUp, kept until TearDown hands it back. A test may
    // install other handlers in between without having to clean up.
    vkpFatturaElettronica::CheckErrorsHandler m_previous;
    std::unique_ptr<vkpFatturaElettronica> fe;
};

// The wordings that recur in the expected results. They are compared letter by letter with the
// checker's messages, so a changed wording there must be changed here too. For a mandatory field,
// blanks alone count as empty and get this first message.
const QString kVuoto = u8("Il campo non può essere vuoto");
const QString kLunghezza = QStringLiteral("lunghezza campo errata");
const QString kFormato = QStringLiteral("formato non corretto");

} // namespace

// Two invoices that must pass, one to a company and one to a private person, are each checked,
// written and put to the schema; the second also goes through CreateXML. This is the ground the
// other tests stand on: a mutation proves something only if the unchanged invoice is clean.
TEST_F(ValidationTest, CompleteInvoicesPassAndTheSchemaAcceptsWhatIsWritten)
{
    EXPECT_FALSE(run());
    EXPECT_EQ(errors(), std::vector<Errore>{});
    EXPECT_TRUE(fe->ErrorGridRows().isEmpty());
    // Comes after run() on purpose of order: the check has by then put colons into the pick-up
    // time, and the writer sees the model in that state.
    EXPECT_EQ(schemaVerdict(), QString());
    // The pick-up time typed with points is stored back with colons.
    EXPECT_EQ(trasporto().DataOraRitiro(), QStringLiteral("2024-03-10T08:30:00"));

    // A private customer: no VAT number, a tax code in lower case, delivery
    // to a certified address, cash only.
    reset();
    // Country and number are cleared together. Clearing only the country would leave a number
    // without one, which the mutation table shows being reported as an empty field.
    auto cc = header().CessionarioCommittente()->DatiAnagrafici();
    cc->IdFiscaleIVA()->setIdPaese(QString());
    cc->IdFiscaleIVA()->setIdCodice(QString());
    cc->setCodiceFiscale(QStringLiteral("dngjse80a01h501u"));
    // The company name has to go, because it may not stand beside a first name and surname; both
    // of those must then be given.
    cc->Anagrafica()->setDenominazione(QString());
    cc->Anagrafica()->setNome(u8("José"));
    cc->Anagrafica()->setCognome(QStringLiteral("D'Angelo"));
    // Seven zeros are the only recipient code allowed together with a certified address, so these
    // two setters belong together.
    header().DatiTrasmissione()->setCodiceDestinatario(QStringLiteral("0000000"));
    header().DatiTrasmissione()->setPECDestinatario(QStringLiteral("jose.dangelo@pec.it"));
    EXPECT_FALSE(run());
    EXPECT_EQ(errors(), std::vector<Errore>{});
    EXPECT_EQ(schemaVerdict(), QString());

    // And the whole way through the control: the file it writes is valid.
    fe->setXMLPath(CartellaDocumentiElettronici(TestEnv::dataFolder()));
    // An assertion rather than an expectation, since the next line needs a file to exist. On
    // failure, the texts of the recorded message boxes are printed, as they are the place where
    // the control explains itself.
    ASSERT_TRUE(fe->CreateXML()) << MsgBoxRecorder::instance().texts().join(QLatin1Char('|')).toStdString();
    // The path is joined without a separator, so XMLPath() has to end in one, and the last file
    // name comes without its extension.
    EXPECT_EQ(schemaErrors(fe->XMLPath() + fe->LastXMLFileName() + QLatin1String(".xml")), QString());
}

// Exercises CheckValue alone, apart from the invoice blocks that call it. Each row gives a value,
// its bounds and its kind with the message expected; a last case then gives it a table it cannot
// use.
TEST_F(ValidationTest, CheckValueKindsAndMessages)
{
    struct Caso
    {
        const char *name;
        // The C++ type of the value matters as well as its content: text, Currency, float and
        // integer rows are measured differently under the same kind "N". The integer rows are
        // therefore written with qint32.
        FeValore value;
        bool mandatory;
        // Lengths in characters, both ends included, not numeric limits. An integer counts its
        // sign: -999 has four characters and fits 1 to 4, 12345 has five and does not. Decimals
        // can help a short value: the text "12" is measured as 12,00, five characters, and so
        // reaches the minimum of 4.
        int min, max;
        // Either a letter kind, the word "SI", or a code table. The tables ignore case but not
        // surrounding blanks, so td01 passes and "TD01 " does not; "SI" must match exactly.
        FeTipoControllo kind;
        QString message;   // "" when the value passes
    };
    const FECodeTables &t = FEGlobal();
    // Blanks in an optional field are treated by kind: "N" and the tables take them as empty,
    // while "A", "D" and "SI" refuse them. A wrong length gives the length message for numbers but
    // the format message for text under "N". The Currency pair shows the effect of decimals:
    // 1234567890123,45 has 16 characters and exceeds 15, while 1234567890123 has 13 and fits,
    // although adding ,00 would make 16.
    const Caso casi[] = {
        {"A optional blanks", QStringLiteral("   "), false, 5, 12, "A", kLunghezza},
        {"A mandatory blanks", QStringLiteral("   "), true, 5, 12, "A", kVuoto},
        {"A empty optional", QString(), false, 5, 12, "A", ""},
        {"A too long", QStringLiteral("1234567890123"), false, 5, 12, "A", kLunghezza},
        {"N currency 0", Currency(), false, 4, 15, "N", ""},
        {"N currency 13 digits and two decimals", Currency::fromRaw(12345678901234500), false, 4, 15, "N", kLunghezza},
        // Measured raw first: without decimals the same digits fit.
        {"N currency 13 digits, no decimals", Currency::fromUnits(1234567890123), false, 4, 15, "N", ""},
        {"N five letters", QStringLiteral("abcde"), false, 4, 15, "N", ""},
        {"N three letters", QStringLiteral("abc"), false, 4, 15, "N", kFormato},
        {"N sixteen letters", QStringLiteral("abcdefghijklmnop"), false, 4, 15, "N", kFormato},
        {"N numeric text measured in two decimals", QStringLiteral("12"), false, 4, 15, "N", ""},
        {"N blank optional", QStringLiteral("  "), false, 4, 15, "N", ""},
        {"N rate 100 is 100,00", 100.0f, true, 4, 6, "N", ""},
        // The raw length decides first: "1000" fits 4 to 6 (the range check of
        // the blocks refuses it), "1000000" does not, nor does "1000000,00".
        {"N rate 1000", 1000.0f, true, 4, 6, "N", ""},
        {"N rate 1000000", 1000000.0f, true, 4, 6, "N", kLunghezza},
        {"N weight 12.5", 12.5f, false, 4, 7, "N", ""},
        {"N weight 123456.5", 123456.5f, false, 4, 7, "N", kLunghezza},
        {"N line number 10000", qint32(10000), true, 1, 4, "N", kLunghezza},
        {"N packages -999", qint32(-999), false, 1, 4, "N", ""},
        {"N packages 12345", qint32(12345), false, 1, 4, "N", kLunghezza},
        {"D date", QStringLiteral("2021-05-31"), false, 10, 10, "D", ""},
        {"D day first", QStringLiteral("31/05/2021"), false, 10, 10, "D", u8("formato data non corretto")},
        {"D no such day", QStringLiteral("2021-02-30"), false, 10, 10, "D", u8("campo data non valido")},
        {"D letters in place of digits", QStringLiteral("2021-0a-30"), false, 10, 10, "D",
         u8("campo data non valido")},
        {"D date and time", QStringLiteral("2021-05-31T10:20:30"), false, 19, 19, "D", ""},
        {"D blank for T", QStringLiteral("2021-05-31 10:20:30"), false, 19, 19, "D",
         u8("formato data/ora non corretto")},
        {"D hour 25", QStringLiteral("2021-05-31T25:20:30"), false, 19, 19, "D", u8("campo data non valido")},
        {"D blank optional", QStringLiteral(" "), false, 10, 10, "D", u8("formato data non corretto")},
        {"table lower case", QStringLiteral("td01"), true, 4, 4, t.enumTipoDocumento, ""},
        {"table trailing blank", QStringLiteral("TD01 "), true, 4, 4, t.enumTipoDocumento, u8("Valore non valido")},
        {"table blank optional", QStringLiteral(" "), false, 4, 4, t.enumTipoDocumento, ""},
        {"table blank mandatory", QStringLiteral(" "), true, 4, 4, t.enumTipoDocumento, kVuoto},
        {"SI", QStringLiteral("SI"), false, 2, 2, "SI", ""},
        {"si", QStringLiteral("si"), false, 2, 2, "SI", u8("valore campo non ammesso")},
        {"SI empty", QString(), false, 2, 2, "SI", ""},
        {"SI blank", QStringLiteral(" "), false, 2, 2, "SI", u8("valore campo non ammesso")},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.name);
        // A new checker for each row, so its error list starts empty and the counts below speak of
        // this value alone.
        CheckErrorsFE v(*fe);
        // The label is passed through untouched, and the return value must agree with the list:
        // true with no entry, or false with exactly one.
        const bool passed = v.CheckValue(QStringLiteral("L."), c.value, c.mandatory, c.min, c.max, c.kind);
        EXPECT_EQ(passed, c.message.isEmpty());
        if (c.message.isEmpty()) {
            EXPECT_EQ(v.errors()->Count(), 0);
        } else {
            ASSERT_EQ(v.errors()->Count(), 1);
            EXPECT_EQ(v.errors()->Item(1)->Field(), QStringLiteral("L."));
            EXPECT_EQ(v.errors()->Item(1)->Description(), c.message);
        }
    }
    // Refusing a value is an ordinary result and opens no message box. Boxes are left for checks
    // that break down, which the next block brings about; the count must be 0 here for the count
    // of 1 there to mean anything.
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);

    // A check that cannot run (here: no table at all) is reported and does
    // not pass.
    CheckErrorsFE v(*fe);
    // The value is optional and of the right length, so the unusable table is the only cause of
    // the failure.
    EXPECT_FALSE(v.CheckValue(QStringLiteral("L."), QStringLiteral("X"), false, 1, 1, FECodeTables::Table()));
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    // Only the beginning and the end of the text are fixed: the error number and the procedure
    // name. The description between them is left open.
    EXPECT_TRUE(MsgBoxRecorder::instance().last().text.startsWith(QStringLiteral("Errore 91: ")));
    EXPECT_TRUE(MsgBoxRecorder::instance().last().text.endsWith(QStringLiteral(") nella procedura CheckValue")));
}

// New objects keep their nested blocks but have empty fields, so the checks run to the end and
// collect errors. That differs from a missing object, which interrupts the run. The test pins the
// first five and the last two entries, not those in between.
TEST_F(ValidationTest, AnEmptyModelListsItsErrorsInCheckOrderAndTheGridMirrorsThem)
{
    fe->setFatturaElettronicaHeader(std::make_shared<FatturaElettronicaHeader>());
    fe->setFatturaElettronicaBody(std::make_shared<FatturaElettronicaBody>());
    // Kept to compare identity, not content: a list merely cleared and refilled would still be the
    // same object and fail the comparison after the run.
    const auto before = fe->Errors();
    EXPECT_TRUE(run());
    EXPECT_NE(fe->Errors(), before);   // a new list at every run

    const std::vector<Errore> e = errors();
    // Guards the iterator arithmetic below, which would leave the vector if fewer than five errors
    // had been found.
    ASSERT_GE(e.size(), 5u);
    const std::vector<Errore> trasmissione(e.begin(), e.begin() + 5);
    // The order is part of what is tested, since users read the list from top to bottom. The
    // labels are not uniform: the progressive number appears as a bare name, the others with their
    // full path.
    EXPECT_EQ(trasmissione,
              (std::vector<Errore>{
                  {"FatturaElettronicaHeader.DatiTrasmissione.IdTrasmittente.IdPaese",
                   "Il valore del paese del trasmittente deve essere IT"},
                  {"FatturaElettronicaHeader.DatiTrasmissione.IdTrasmittente.IdCodice", kVuoto},
                  {"FatturaElettronicaHeader.DatiTrasmissione.FormatoTrasmissione", "valore non valido"},
                  {"ProgressivoInvio", "valore non valido"},
                  {"FatturaElettronicaHeader.DatiTrasmissione.CodiceDestinatario", kVuoto},
              }));
    // The empty lists of lines and of summaries close the report. No entry about payments follows,
    // so an invoice without payment data is not an error by itself.
    const std::vector<Errore> fine(e.end() - 2, e.end());
    EXPECT_EQ(fine, (std::vector<Errore>{
                        {"FatturaElettronicaBody.DatiBeniServizi.DettaglioLinee",
                         "Deve esserci almeno una riga di dettaglio"},
                        {"FatturaElettronicaBody.DatiRiepilogo.", "Deve esserci almeno una riga di dati riepilogo"},
                    }));

    // Asserted before the loop, because the loop uses the indexes of the error list on the grid as
    // well.
    ASSERT_EQ(fe->ErrorGridRows().size(), int(e.size()));
    for (size_t i = 0; i < e.size(); ++i) {
        EXPECT_EQ(fe->ErrorGridRows()[int(i)].Campo, e[i].field);
        EXPECT_EQ(fe->ErrorGridRows()[int(i)].Descrizione, e[i].description);
    }

    // A second run starts over: the same errors, not twice as many.
    EXPECT_TRUE(run());
    // If a run added to the old list or to the old rows, both sizes would double here.
    EXPECT_EQ(errors().size(), e.size());
    EXPECT_EQ(fe->ErrorGridRows().size(), int(e.size()));
}

// One mutation of the valid invoice, the one error it must give, and whether
// the schema refuses what the writer makes of it. Rows marked `schema` are
// values the old checks let through: the schema (or the writer) refuses
// them, so each such row shows the mended check stopping a file the
// exchange system would reject.
struct Mutazione
{
    const char *name;
    // Receives the control's own header and body and changes them in place. A std::function is
    // needed because many rows capture the helper lambdas of the test and so do not convert to
    // plain function pointers.
    std::function<void(FatturaElettronicaHeader &, FatturaElettronicaBody &)> mutate;
    // The complete label, compared exactly and not as a prefix.
    QString field;
    QString description;
    // True asks for a second proof: the writer or the schema must refuse the same model. False
    // makes no claim at all, and in particular does not say that the schema would accept it.
    bool schema;
};

// Runs through a table in which each row spoils one thing in the valid invoice and must yield
// exactly one error with the given label and message. To add a rule, add a row; its mutation must
// leave all other rules satisfied, or extra errors will make the comparison fail.
TEST_F(ValidationTest, MutationsGiveTheirLabelAndMessage)
{
    using H = FatturaElettronicaHeader;
    using B = FatturaElettronicaBody;
    // These helpers shorten the rows. The rows capture them by reference, which holds because the
    // table lives and is used up within this function.
    const auto cedente = [](H &h) { return h.CedentePrestatore(); };
    const auto cliente = [](H &h) { return h.CessionarioCommittente(); };
    const auto linea = [](B &b, int n) { return b.DatiBeniServizi()->DettaglioLinee()->Item(n); };
    const auto documento = [](B &b) { return b.DatiGenerali()->DatiGeneraliDocumento(); };
    const auto tr = [](B &b) { return b.DatiGenerali()->DatiTrasporto(); };
    // Label prefixes as the checker writes them, including the small "a" in "Datianagrafici". They
    // are compared with its output, so do not tidy the spelling here alone.
    const QString cpA = QStringLiteral("FatturaElettronicaHeader.CedentePrestatore.Datianagrafici.");
    const QString ccA = QStringLiteral("FatturaElettronicaHeader.CessionarioCommittente.Datianagrafici.");
    const QString dgd = QStringLiteral("FatturaElettronicaBody.DatiGenerali.DatiGeneraliDocumento.");
    // The short path for line fields. The line number and the article codes are reported under a
    // longer one, with DatiBeniServizi in it, and their rows therefore spell out the whole label.
    const QString dl = QStringLiteral("FatturaElettronicaBody.DettaglioLinee.");
    const QString dp = QStringLiteral("FatturaElettronicaBody.DatiPagamento.DettaglioPagamento.");
    // Has no dot at the end, unlike the prefixes above, because the labels differ: the carrier and
    // the delivery address continue with a dot, while plain fields follow directly, as in
    // DatiTrasportoMezzoTrasporto.
    const QString vt = QStringLiteral("FatturaElettronicaBody.DatiGenerali.DatiTrasporto");

    // A value can be wrong in several ways, and each row shows which message wins. The
    // six-character certified address leaves the code at abc1234 and still gives one error, so a
    // failed length silences the pairing rule. The address of 59 letters and an ellipsis has 60
    // characters as typed, but is measured in the longer form the ellipsis is written in, and
    // fails. A line rate of 1000 fits the length of the field and is caught by the range check.
    const Mutazione casi[] = {
        // The shop's own rules, as they have always read.
        {"transmitter country in lower case",
         [](H &h, B &) { h.DatiTrasmissione()->IdTrasmittente()->setIdPaese(QStringLiteral("it")); },
         "FatturaElettronicaHeader.DatiTrasmissione.IdTrasmittente.IdPaese",
         "Il valore del paese del trasmittente deve essere IT", false},
        {"transmitter code of 10", [](H &h, B &) { h.DatiTrasmissione()->IdTrasmittente()->setIdCodice("0123456789"); },
         "FatturaElettronicaHeader.DatiTrasmissione.IdTrasmittente.IdCodice", kLunghezza, false},
        {"progressive of 11", [](H &h, B &) { h.DatiTrasmissione()->setProgressivoInvio("12345678901"); },
         "ProgressivoInvio", "valore non valido", false},
        {"certified address with a recipient code",
         [](H &h, B &) { h.DatiTrasmissione()->setPECDestinatario("cliente@pec.it"); }, "CodiceDestinatario",
         u8("Se è indicata la PEC del destinatario il CodiceDestinatario deve essere 0000000"), false},
        {"certified address of 6",
         [](H &h, B &) { h.DatiTrasmissione()->setPECDestinatario("a@b.it"); },
         "FatturaElettronicaHeader.DatiTrasmissione.PecDestinatario", kLunghezza, false},
        {"transmitter phone of 4",
         [](H &h, B &) { h.DatiTrasmissione()->ContattiTrasmittente()->setTelefono("1234"); },
         "FatturaElettronicaHeader.DatiTrasmissione.ContattiTrasmittenteTelefono", kLunghezza, false},
        {"supplier country with a blank",
         [&](H &h, B &) { cedente(h)->DatiAnagrafici()->IdFiscaleIVA()->setIdPaese(" IT"); },
         "FatturaElettronicaHeader.CedentePrestatore.Datianagrafici.IdFiscaleIvaIdPaese",
         "Il valore del paese del cedente/prestatore deve essere IT", false},
        {"supplier VAT number empty",
         [&](H &h, B &) { cedente(h)->DatiAnagrafici()->IdFiscaleIVA()->setIdCodice(""); },
         "FatturaElettronicaHeader.CedentePrestatore.Datianagrafici.IdFiscaleIvaIdCodice", kVuoto, false},
        {"supplier without a name",
         [&](H &h, B &) { cedente(h)->DatiAnagrafici()->Anagrafica()->setDenominazione(""); }, "Cognome",
         "Se manca Denominazione devono essere presenti Cognome e Nome", false},
        {"supplier surname alone",
         [&](H &h, B &) {
             // The company name is emptied first; with it in place, the surname would break the
             // rule against mixing both kinds of name as well. A surname alone then gives the
             // message about the missing first name, not the one about having no name at all.
             auto an = cedente(h)->DatiAnagrafici()->Anagrafica();
             an->setDenominazione("");
             an->setCognome("Rossi");
         },
         "Cognome", u8("Se presente Cognome vìdeve essere presente Nome e viceversa"), false},
        {"supplier EORI of 12",
         [&](H &h, B &) { cedente(h)->DatiAnagrafici()->Anagrafica()->setCodEORI("IT1234567890"); },
         cpA + "Anagrafica.CodEORI", kLunghezza, false},
        {"register date with points",
         [&](H &h, B &) { cedente(h)->DatiAnagrafici()->setDataIscrizioneAlbo("2001.02.03"); },
         cpA + "DataIscrizioneAlbo", u8("formato data non corretto"), false},
        {"supplier postcode of 4", [&](H &h, B &) { cedente(h)->Sede()->setCAP("2010"); },
         "FatturaElettronicaHeader.CedentePrestatore.Sede.Cap", kLunghezza, false},
        {"unknown register office", [&](H &h, B &) { cedente(h)->IscrizioneRea()->setUfficio("XX"); },
         "FatturaElettronicaHeader.CedentePrestatore.IscrizioneREA.Ufficio", "Valore non valido", false},
        {"no register number", [&](H &h, B &) { cedente(h)->IscrizioneRea()->setNumeroREA(""); },
         "FatturaElettronicaHeader.CedentePrestatore.IscrizioneREA.NumeroREA", kVuoto, false},
        {"sole-shareholder flag not a code", [&](H &h, B &) { cedente(h)->IscrizioneRea()->setSocioUnico("SX"); },
         "FatturaElettronicaHeader.CedentePrestatore.IscrizioneREA.SocioUnico", "Valore non valido", false},
        {"customer country of 3",
         [&](H &h, B &) { cliente(h)->DatiAnagrafici()->IdFiscaleIVA()->setIdPaese("ITA"); },
         ccA + "IdFiscaleIvaIdPaese", kLunghezza, false},
        {"customer country not in the list", [&](H &h, B &) { cliente(h)->Sede()->setNazione("zz"); },
         "FatturaElettronicaHeader.CessionarioCommittente.Sede.Nazione", "Valore non valido", false},
        {"customer without town", [&](H &h, B &) { cliente(h)->Sede()->setComune(""); },
         "FatturaElettronicaHeader.CessionarioCommittente.Sede.Comune", kVuoto, false},
        {"currency in lower case", [&](H &, B &b) { documento(b)->setDivisa("eur"); }, dgd + "Divisa",
         "La divisa deve esser EUR", false},
        {"document date with points", [&](H &, B &b) { documento(b)->setData("2024.03.15"); }, dgd + "Data",
         u8("formato data non corretto"), false},
        {"withholding without its type", [&](H &, B &b) { documento(b)->DatiRitenuta()->setTipoRitenuta(""); },
         dgd + "DatiRitenuta.TipoRitenuta", kVuoto, false},
        {"pension fund at rate 0 without nature",
         [&](H &, B &b) { documento(b)->DatiCassaPrevidenziale()->Item(1)->setAliquotaIva(0); },
         "DatiGeneraliDocumento.DatiCassaPrevidenzialeNatura", kVuoto, false},
        {"pension fund withholding in lower case",
         [&](H &, B &b) { documento(b)->DatiCassaPrevidenziale()->Item(1)->setRitenuta("si"); },
         "DatiGeneraliDocumento.DatiCassaPrevidenzialeRitenuta", "valore campo non ammesso", false},
        {"document discount of nothing",
         [&](H &, B &b) { documento(b)->ScontoMaggiorazione()->Item(1)->setImporto(Currency()); },
         "DatiGeneraliDocumento.ScontoMaggiorazioneImporto",
         "I campi percentuale ed importo non possono essere entrambi a 0", false},
        {"reason of 201", [&](H &, B &b) { documento(b)->setCausale(QString(201, QLatin1Char('x'))); },
         dgd + "Causale", kLunghezza, false},
        {"article 73 in lower case", [&](H &, B &b) { documento(b)->setArt73("si"); }, dgd + "Art73",
         "valore campo non ammesso", false},
        {"contract without number",
         [](H &, B &b) { b.DatiGenerali()->DatiContratto()->Item(1)->setIdDocumento(""); },
         "DatiGenerali.DatiContratto.IdDocumento", kVuoto, false},
        {"order line reference 12345",
         [](H &, B &b) { b.DatiGenerali()->DatiOrdineAcquisto()->Item(1)->RiferimentoNumeroLinea()->Add(12345); },
         "DatiGenerali.DatiOrdineAcquisto.RiferimentoNumeroLineaRiferimentoNumeroLinea", kLunghezza, false},
        {"linked invoice number of 21",
         [](H &, B &b) { b.DatiGenerali()->DatiFattureCollegate()->Item(1)->setIdDocumento(QString(21, 'F')); },
         "FatturaElettronicaBody.DatiGenerali.DatiFattureCollegate.IdDocumento", kLunghezza, false},
        {"receipt number of 21, never written",
         [](H &, B &b) { b.DatiGenerali()->DatiRicezione()->Item(1)->setIdDocumento(QString(21, 'R')); },
         "DatiGenerali.DatiRicezione.IdDocumento", kLunghezza, false},
        {"work stage 1000", [](H &, B &b) { b.DatiGenerali()->DatiSAL()->Item(1)->setRiferimentoFase(1000); },
         "FatturaElettronicaBody.DatiGenerali.DatiSAL.RiferimentoFaseRiferimentoFase", kLunghezza, false},
        {"delivery note without date", [](H &, B &b) { b.DatiGenerali()->DatiDDT()->Item(1)->setDataDDT(""); },
         "FatturaElettronicaBody.DatiGenerali.DatiDDTDataDDT", kVuoto, false},
        {"carrier VAT number of 10",
         [&](H &, B &b) { tr(b)->DatiAnagraficiVettore()->IdFiscaleIVA()->setIdCodice("0123456789"); },
         vt + ".DatiAnagraficiVettore.IdFiscaleIvaIdCodice", kLunghezza, false},
        {"carrier with company name and person's name",
         [&](H &, B &b) {
             // Both names are set so that only the clash with the company name is reported. One of
             // them alone could break the pair rule too, as the customer does in
             // NameRulesCanBreakTwiceAndRepeatedItemsRepeatTheirErrors.
             tr(b)->DatiAnagraficiVettore()->Anagrafica()->setNome("Mario");
             tr(b)->DatiAnagraficiVettore()->Anagrafica()->setCognome("Rossi");
         },
         "Denominazione",
         "Se presente Denominazione non devono essere presenti Cognome e Nome", false},
        {"carrier licence of 21",
         [&](H &, B &b) { tr(b)->DatiAnagraficiVettore()->setNumeroLicenzaGuida(QString(21, 'L')); },
         vt + ".DatiAnagraficiVettore.NumeroLicenzaGuida", kLunghezza, false},
        {"means of transport of 81", [&](H &, B &b) { tr(b)->setMezzoTrasporto(QString(81, 'M')); },
         vt + "MezzoTrasporto", kLunghezza, false},
        {"transport start day first", [&](H &, B &b) { tr(b)->setDataInizioTrasporto("03/05/2021"); },
         vt + "DataInizioTrasporto", u8("formato data non corretto"), false},
        {"delivery date without time", [&](H &, B &b) { tr(b)->setDataOraConsegna("2021-05-03"); },
         vt + "DataOraConsegna", u8("formato data/ora non corretto"), false},
        {"trade term not in the table", [&](H &, B &b) { tr(b)->setTipoResa("XYZ"); }, vt + "TipoResa",
         "Valore non valido", false},
        {"delivery address without postcode", [&](H &, B &b) { tr(b)->IndirizzoResa()->setCAP(""); },
         vt + ".IndirizzoResaCap", kVuoto, false},
        {"line number 10000", [&](H &, B &b) { linea(b, 1)->setNumeroLinea(10000); },
         "FatturaElettronicaBody.DatiBeniServizi.DettaglioLinee.NumeroLinea", kLunghezza, false},
        {"line withholding NO", [&](H &, B &b) { linea(b, 1)->setRitenuta("NO"); }, dl + "Ritenuta",
         "valore campo non ammesso", false},
        {"line period with points", [&](H &, B &b) { linea(b, 1)->setDataInizioPeriodo("2024.03.01"); },
         dl + "DataInizioPeriodo", u8("formato data non corretto"), false},
        {"management text of 61",
         [&](H &, B &b) { linea(b, 1)->AltriDatiGestionali()->setRiferimentoTesto(QString(61, 'T')); },
         "FatturaElettronicaBody.DettaglioLinee.AltriDatiGestionaliRiferimentoTesto", kLunghezza, false},
        {"line discount of nothing",
         [&](H &, B &b) { linea(b, 1)->ScontoMaggiorazioneDettaglio()->Item(1)->setPercentuale(0); },
         dl + "ScontoMaggiorazioneDettaglio.Importo",
         "I campi percentuale ed importo non possono essere entrambi a 0", false},
        {"summary chargeability not a code",
         [](H &, B &b) { b.DatiBeniServizi()->DatiRiepilogo()->Item(1)->setEsigibilitaIva("X"); },
         "FatturaElettronicaBody.DatiRiepilogo.EsigibilitaIva", "Valore non valido", false},
        {"payment terms not a code", [](H &, B &b) { b.DatiPagamento()->Item(1)->setCondizioniPagamento("TP09"); },
         "FatturaElettronicaBody.DatiPagamento.CondizioniPagamento", "Valore non valido", false},
        {"IBAN of 14", [&](H &, B &b) { b.DatiPagamento()->Item(1)->DettaglioPagamento()->Item(1)->setIBAN("IT60X054281110"); },
         dp + "IBAN", kLunghezza, false},

        // What the format refuses and the old checks let through.
        {"transmitter code with a slash",
         [](H &h, B &) { h.DatiTrasmissione()->IdTrasmittente()->setIdCodice("0123456789/"); },
         "FatturaElettronicaHeader.DatiTrasmissione.IdTrasmittente.IdCodice", kFormato, false},
        {"progressive with a degree sign", [](H &h, B &) { h.DatiTrasmissione()->setProgressivoInvio(u8("N°1")); },
         "ProgressivoInvio", u8("carattere non ammesso: °"), true},
        {"recipient code with a blank inside",
         [](H &h, B &) { h.DatiTrasmissione()->setCodiceDestinatario("ab 1234"); },
         "FatturaElettronicaHeader.DatiTrasmissione.CodiceDestinatario", kFormato, true},
        {"certified address with a blank inside",
         [](H &h, B &) {
             // Satisfies the pairing rule beforehand, so the blank inside the address is the only
             // fault left.
             h.DatiTrasmissione()->setCodiceDestinatario("0000000");
             h.DatiTrasmissione()->setPECDestinatario("mario rossi@pec.it");
         },
         "FatturaElettronicaHeader.DatiTrasmissione.PecDestinatario", kFormato, true},
        {"supplier VAT number with its country prefix",
         [&](H &h, B &) { cedente(h)->DatiAnagrafici()->IdFiscaleIVA()->setIdCodice("IT01234567890"); },
         cpA + "IdFiscaleIvaIdCodice", "Il codice non deve contenere il prefisso del paese IT", false},
        {"customer VAT number with its country prefix in lower case",
         [&](H &h, B &) { cliente(h)->DatiAnagrafici()->IdFiscaleIVA()->setIdCodice("it09876543210"); },
         ccA + "IdFiscaleIvaIdCodice", "Il codice non deve contenere il prefisso del paese IT", false},
        {"supplier tax code with a blank",
         [&](H &h, B &) { cedente(h)->DatiAnagrafici()->setCodiceFiscale(" 0123456789"); }, cpA + "CodiceFiscale",
         kFormato, true},
        {"customer tax code of 6", [&](H &h, B &) { cliente(h)->DatiAnagrafici()->setCodiceFiscale("ABC123"); },
         ccA + "CodiceFiscale", kLunghezza, true},
        {"customer tax code with a dash",
         [&](H &h, B &) { cliente(h)->DatiAnagrafici()->setCodiceFiscale("RSSMRA80A01-501U"); },
         ccA + "CodiceFiscale", kFormato, true},
        {"customer VAT number without country",
         [&](H &h, B &) { cliente(h)->DatiAnagrafici()->IdFiscaleIVA()->setIdPaese(""); },
         ccA + "IdFiscaleIvaIdPaese", kVuoto, true},
        {"customer country with a digit",
         [&](H &h, B &) { cliente(h)->DatiAnagrafici()->IdFiscaleIVA()->setIdPaese("I1"); },
         ccA + "IdFiscaleIvaIdPaese", kFormato, true},
        {"no tax regime", [&](H &h, B &) { cedente(h)->DatiAnagrafici()->setRegimeFiscale(QString()); },
         cpA + "RegimeFiscale", kVuoto, true},
        {"tax regime RF03", [&](H &h, B &) { cedente(h)->DatiAnagrafici()->setRegimeFiscale("RF03"); },
         cpA + "RegimeFiscale", "Valore non valido", true},
        {"supplier name with a character outside Latin-1",
         [&](H &h, B &) { cedente(h)->DatiAnagrafici()->Anagrafica()->setDenominazione(u8("Œuvre S.r.l.")); },
         cpA + "Anagrafica.Denominazione", u8("carattere non ammesso: Œ"), true},
        {"customer title that collapses to one letter",
         [&](H &h, B &) { cliente(h)->DatiAnagrafici()->Anagrafica()->setTitolo("A "); },
         ccA + "Anagrafica.Titolo", kLunghezza, true},
        {"supplier postcode of letters", [&](H &h, B &) { cedente(h)->Sede()->setCAP("ABCDE"); },
         "FatturaElettronicaHeader.CedentePrestatore.Sede.Cap", kFormato, true},
        {"customer without postcode", [&](H &h, B &) { cliente(h)->Sede()->setCAP(""); },
         "FatturaElettronicaHeader.CessionarioCommittente.Sede.Cap", kVuoto, true},
        {"supplier province with a digit", [&](H &h, B &) { cedente(h)->Sede()->setProvincia("m1"); },
         "FatturaElettronicaHeader.CedentePrestatore.Sede.Provincia", kFormato, true},
        {"house number with a degree sign", [&](H &h, B &) { cliente(h)->Sede()->setNumeroCivico(u8("3°")); },
         "FatturaElettronicaHeader.CessionarioCommittente.Sede.NumeroCivico", u8("carattere non ammesso: °"), true},
        {"address that the ellipsis makes too long",
         [&](H &h, B &) { cliente(h)->Sede()->setIndirizzo(QString(59, QLatin1Char('V')) + u8("…")); },
         "FatturaElettronicaHeader.CessionarioCommittente.Sede.Indirizzo", kLunghezza, true},
        {"supplier e-mail without @", [&](H &h, B &) { cedente(h)->Contatti()->setEmail("info-rossi.it"); },
         "FatturaElettronicaHeader.CedentePrestatore.Contatti.Email", kFormato, true},
        {"share capital of 12 digits",
         [&](H &h, B &) { cedente(h)->IscrizioneRea()->setCapitaleSociale(Currency::fromUnits(123456789012)); },
         "FatturaElettronicaHeader.CedentePrestatore.IscrizioneREA.CapitaleSociale", kLunghezza, true},
        {"simplified invoice type", [&](H &, B &b) { documento(b)->setTipoDocumento("td07"); }, dgd + "TipoDocumento",
         u8("Valore non valido: TD07 (documento semplificato) non è ammesso nella fattura ordinaria"), true},
        {"simplified credit note type", [&](H &, B &b) { documento(b)->setTipoDocumento("TD08"); },
         dgd + "TipoDocumento",
         u8("Valore non valido: TD08 (documento semplificato) non è ammesso nella fattura ordinaria"), true},
        {"document date before 1970", [&](H &, B &b) { documento(b)->setData("1969-12-31"); }, dgd + "Data",
         u8("campo data non valido"), true},
        {"document number with a degree sign", [&](H &, B &b) { documento(b)->setNumero(u8("N°15")); },
         dgd + "Numero", u8("carattere non ammesso: °"), true},
        {"withholding rate above 100",
         [&](H &, B &b) { documento(b)->DatiRitenuta()->setAliquotaRitenuta(100.5f); }, dgd + "DatiRitenuta.AliquotaRitenuta",
         "valore fuori intervallo (da 0 a 100)", true},
        {"pension-fund nature not in the table at a rate",
         [&](H &, B &b) { documento(b)->DatiCassaPrevidenziale()->Item(1)->setNatura("N9"); },
         "DatiGeneraliDocumento.DatiCassaPrevidenzialeNatura", "Valore non valido", true},
        {"pension-fund reference with an accent",
         [&](H &, B &b) { documento(b)->DatiCassaPrevidenziale()->Item(1)->setRiferimentoAmministrazione(u8("Rif.à")); },
         "DatiGeneraliDocumento.DatiCassaPrevidenzialeRiferimentoAmministrazione", u8("carattere non ammesso: à"), true},
        {"document discount of -10 %",
         [&](H &, B &b) { documento(b)->ScontoMaggiorazione()->Item(1)->setPercentuale(-10); },
         "DatiGeneraliDocumento.ScontoMaggiorazionePercentuale", "valore fuori intervallo (da 0 a 100)", true},
        {"document total of 12 digits",
         [&](H &, B &b) { documento(b)->setImportoTotaleDocumento(Currency::fromUnits(123456789012)); },
         dgd + "ImportoTotaleDocumento", kLunghezza, true},
        {"second reason line with a Greek letter", [&](H &, B &b) { documento(b)->setCausale2(u8("Ω")); },
         dgd + "Causale2", u8("carattere non ammesso: Ω"), true},
        {"order code with a control character",
         [](H &, B &b) { b.DatiGenerali()->DatiOrdineAcquisto()->Item(1)->setCodiceCUP(u8("J12\x07")); },
         "DatiGenerali.DatiOrdineAcquisto.CodiceCUP", u8("carattere non ammesso: U+0007"), true},
        {"order line reference 0",
         [](H &, B &b) { b.DatiGenerali()->DatiOrdineAcquisto()->Item(1)->RiferimentoNumeroLinea()->Item(1)->setNumeroLinea(0); },
         "DatiGenerali.DatiOrdineAcquisto.RiferimentoNumeroLineaRiferimentoNumeroLinea",
         "valore fuori intervallo (da 1 a 9999)", true},
        {"delivery-note line reference -1",
         [](H &, B &b) { b.DatiGenerali()->DatiDDT()->Item(1)->RiferimentoNumeroLinea()->Add(-1); },
         "FatturaElettronicaBody.DatiGenerali.DatiDDTRiferimentoNumeroLinea", "valore fuori intervallo (da 1 a 9999)",
         true},
        {"carrier country with a digit",
         [&](H &, B &b) { tr(b)->DatiAnagraficiVettore()->IdFiscaleIVA()->setIdPaese("1T"); },
         vt + ".DatiAnagraficiVettore.IdFiscaleIvaIdPaese", kFormato, true},
        {"gross weight of five integer digits", [&](H &, B &b) { tr(b)->setPesoLordo(12345.5f); }, vt + "PesoLordo",
         kLunghezza, true},
        {"delivery province with a digit", [&](H &, B &b) { tr(b)->IndirizzoResa()->setProvincia("b0"); },
         vt + ".IndirizzoResaProvincia", kFormato, true},
        {"line number 0", [&](H &, B &b) { linea(b, 2)->setNumeroLinea(0); },
         "FatturaElettronicaBody.DatiBeniServizi.DettaglioLinee.NumeroLinea", "valore fuori intervallo (da 1 a 9999)",
         true},
        {"line description with a character outside Latin-1",
         [&](H &, B &b) { linea(b, 2)->setDescrizione(u8("Chiodi Ø 3 mm – ŝ")); }, dl + "Descrizione",
         u8("carattere non ammesso: ŝ"), true},
        {"line description with control characters",
         [&](H &, B &b) { linea(b, 2)->setDescrizione(u8("Chiodi\x01 e\x1b viti")); }, dl + "Descrizione",
         u8("caratteri non ammessi: U+0001 U+001B"), true},
        {"quantity of 13 integer digits", [&](H &, B &b) { linea(b, 2)->setQuantita(1.0e13f); }, dl + "Quantita",
         kLunghezza, true},
        {"unit price of 12 integer digits", [&](H &, B &b) { linea(b, 2)->setPrezzoUnitario(123456789012.0); },
         dl + "PrezzoUnitario", kLunghezza, true},
        {"line rate -22", [&](H &, B &b) { linea(b, 2)->setAliquotaIva(-22); }, dl + "AliquotaIva",
         "valore fuori intervallo (da 0 a 100)", true},
        {"line rate 1000", [&](H &, B &b) { linea(b, 2)->setAliquotaIva(1000); }, dl + "AliquotaIva",
         "valore fuori intervallo (da 0 a 100)", true},
        {"line discount of 150 %",
         [&](H &, B &b) { linea(b, 1)->ScontoMaggiorazioneDettaglio()->Item(1)->setPercentuale(150); },
         dl + "ScontoMaggiorazioneDettaglio.Percentuale", "valore fuori intervallo (da 0 a 100)", true},
        {"article code type with an accent",
         [&](H &, B &b) { linea(b, 1)->CodiceArticolo()->Item(2)->setCodiceTipo(u8("Codice Art. negoziò")); },
         "FatturaElettronicaBody.DatiBeniServizi.DettaglioLinee.CodiceArticolo.CodiceTipo",
         u8("carattere non ammesso: ò"), true},
        {"summary rate 100.5",
         [](H &, B &b) { b.DatiBeniServizi()->DatiRiepilogo()->Item(1)->setAliquotaIva(100.5f); },
         "FatturaElettronicaBody.DatiRiepilogo.AliquotaIva", "valore fuori intervallo (da 0 a 100)", true},
        {"payment terms without an instalment",
         [](H &, B &b) { b.DatiPagamento()->Item(1)->setDettaglioPagamento(std::make_shared<DettaglioPagamento>()); },
         "FatturaElettronicaBody.DatiPagamento.DettaglioPagamento", "Deve esserci almeno un dettaglio di pagamento",
         true},
        {"IBAN with blanks",
         [](H &, B &b) { b.DatiPagamento()->Item(1)->DettaglioPagamento()->Item(1)->setIBAN("IT60 X054 2811 1010"); },
         dp + "IBAN", kFormato, true},
        {"bank code of letters",
         [](H &, B &b) { b.DatiPagamento()->Item(1)->DettaglioPagamento()->Item(1)->setABI("ABCDE"); }, dp + "ABI",
         kFormato, true},

        // Natures the schema still lists but the exchange system refuses.
        {"line nature N2", [&](H &, B &b) { linea(b, 3)->setNatura("n2"); }, dl + "Natura",
         "Natura N2 non più ammessa: indicare il codice di dettaglio (N2.1 o N2.2)", false},
        {"summary nature N3",
         [](H &, B &b) { b.DatiBeniServizi()->DatiRiepilogo()->Item(3)->setNatura("N3"); },
         "FatturaElettronicaBody.DatiRiepilogo.Natura",
         u8("Natura N3 non più ammessa: indicare il codice di dettaglio (da N3.1 a N3.6)"), false},
        {"pension-fund nature N6",
         [&](H &, B &b) {
             // The entry is fetched once and changed twice. Rate 0 makes the nature necessary, and
             // N6 then fills it, so the error is not the one for an empty field but the one asking
             // for the detailed code.
             auto c = documento(b)->DatiCassaPrevidenziale()->Item(1);
             c->setAliquotaIva(0);
             c->setNatura("N6");
         },
         "DatiGeneraliDocumento.DatiCassaPrevidenzialeNatura",
         u8("Natura N6 non più ammessa: indicare il codice di dettaglio (da N6.1 a N6.9)"), false},
    };

    for (const Mutazione &c : casi) {
        SCOPED_TRACE(c.name);
        // All rows share one control, and a run may also rewrite date texts in the model, so each
        // row starts from a new invoice.
        reset();
        c.mutate(header(), body());
        EXPECT_TRUE(run());
        // Compares the whole list, which proves two things at once: the expected error is there,
        // and the mutation caused no other.
        EXPECT_EQ(errors(), (std::vector<Errore>{{c.field, c.description}}));
        if (c.schema) {
            // Uses the model just refused and writes it without passing through the checks. An
            // empty verdict would mean the file was acceptable, and the check stricter than the
            // flag in the row claims.
            EXPECT_NE(schemaVerdict(), QString()) << "the schema accepts what the check refuses";
        }
    }
    // Taken once after the whole table: no mutation may interrupt a run, since an interruption
    // would show as a message box.
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
}

// Codes and country or province letters typed in lower case pass the checks
// (the tables ignore case); the writer writes the table's own key or
// capitals, the only form the schema takes. Each row shows the written form
// in the file and the schema refusing the same file with the code as typed.
TEST_F(ValidationTest, CodesTypedInLowerCaseAreWrittenInTheFormTheSchemaTakes)
{
    // The run has to succeed before writing, as the rows below describe a file made from a model
    // that passed. The codes in question were typed in lower case by fillValid().
    ASSERT_FALSE(run());
    const QString xml = writtenXml();
    // Also covers a refusal by the writer: writtenXml() would then return an empty text, which
    // does not pass the schema. With the unchanged file accepted, any refusal in the loop comes
    // from the replaced code.
    ASSERT_EQ(schemaVerdictOf(xml), QString());
    struct Caso
    {
        // Whole elements with their tags, not bare codes, so that replacing IT or MI touches only
        // the element meant and not the same letters in a name or number.
        const char *written, *typed;
    };
    const Caso casi[] = {
        {"<IdPaese>IT</IdPaese>", "<IdPaese>it</IdPaese>"},
        {"<Nazione>IT</Nazione>", "<Nazione>it</Nazione>"},
        {"<Provincia>MI</Provincia>", "<Provincia>mi</Provincia>"},
        {"<Ufficio>MI</Ufficio>", "<Ufficio>mi</Ufficio>"},
        {"<RegimeFiscale>RF01</RegimeFiscale>", "<RegimeFiscale>rf01</RegimeFiscale>"},
        {"<SocioUnico>SU</SocioUnico>", "<SocioUnico>su</SocioUnico>"},
        {"<StatoLiquidazione>LN</StatoLiquidazione>", "<StatoLiquidazione>ln</StatoLiquidazione>"},
        {"<CodiceDestinatario>ABC1234</CodiceDestinatario>", "<CodiceDestinatario>abc1234</CodiceDestinatario>"},
        {"<TipoDocumento>TD01</TipoDocumento>", "<TipoDocumento>td01</TipoDocumento>"},
        {"<TipoRitenuta>RT02</TipoRitenuta>", "<TipoRitenuta>rt02</TipoRitenuta>"},
        {"<CausalePagamento>A</CausalePagamento>", "<CausalePagamento>a</CausalePagamento>"},
        {"<TipoCassa>TC22</TipoCassa>", "<TipoCassa>tc22</TipoCassa>"},
        {"<Tipo>SC</Tipo>", "<Tipo>sc</Tipo>"},
        {"<TipoResa>EXW</TipoResa>", "<TipoResa>exw</TipoResa>"},
        {"<TipoCessionePrestazione>AC</TipoCessionePrestazione>",
         "<TipoCessionePrestazione>ac</TipoCessionePrestazione>"},
        {"<Natura>N4</Natura>", "<Natura>n4</Natura>"},
        {"<EsigibilitaIVA>I</EsigibilitaIVA>", "<EsigibilitaIVA>i</EsigibilitaIVA>"},
        {"<CondizioniPagamento>TP01</CondizioniPagamento>", "<CondizioniPagamento>tp01</CondizioniPagamento>"},
        {"<ModalitaPagamento>MP05</ModalitaPagamento>", "<ModalitaPagamento>mp05</ModalitaPagamento>"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.written);
        // Needed for the last step too: if the written form were absent, the replacement would
        // change nothing and the later failure would point to the wrong cause.
        EXPECT_TRUE(xml.contains(QLatin1String(c.written)));
        // A copy for each row, so only one code is in lower case at a time. The replacement takes
        // every occurrence: for IdPaese, the transmitter's and the supplier's alike.
        QString asTyped = xml;
        asTyped.replace(QLatin1String(c.written), QLatin1String(c.typed));
        EXPECT_NE(schemaVerdictOf(asTyped), QString()) << "the schema takes the code as typed";
    }
}

// Checks that errors are neither merged nor cut short: one name can break two rules, and equal
// faults on different lines are listed once for each line. The expected order follows the invoice,
// from the customer through the document data to the lines.
TEST_F(ValidationTest, NameRulesCanBreakTwiceAndRepeatedItemsRepeatTheirErrors)
{
    auto an = header().CessionarioCommittente()->DatiAnagrafici()->Anagrafica();
    // The customer already has a company name, so a first name alone breaks both rules: it may not
    // stand beside that name, and it lacks its surname.
    an->setNome(QStringLiteral("Mario"));
    riga(1).setDescrizione(QString());
    riga(2).setDescrizione(QStringLiteral("   "));
    // A second pension fund behind the valid first one. Its unknown type gives the single error
    // for this block, so the check must go past the first entry; the zero base amount is not
    // objected to.
    doc().DatiCassaPrevidenziale()->Add(QStringLiteral("XX01"), 4, eur(4), Currency(), 22, QString(), QString(),
                                        QString());
    EXPECT_TRUE(run());
    EXPECT_EQ(errors(), (std::vector<Errore>{
                            {"Denominazione", "Se presente Denominazione non devono essere presenti Cognome e Nome"},
                            {"Cognome", u8("Se presente Cognome vìdeve essere presente Nome e viceversa")},
                            {"DatiGeneraliDocumento.DatiCassaPrevidenzialeTipoCassa", "Valore non valido"},
                            {"FatturaElettronicaBody.DettaglioLinee.Descrizione", kVuoto},
                            {"FatturaElettronicaBody.DettaglioLinee.Descrizione", kVuoto},
                        }));
}

// The check changes the model it examines: points in date texts become colons, and the new text is
// stored even when the date is then refused. For 2024.03.15 the result is 2024:03:15, which is
// still no valid date; for a time written 14.00.00 the result is valid.
TEST_F(ValidationTest, DateTextsAreStoredBackWithColonsWhateverTheCheckFinds)
{
    doc().setData(QStringLiteral("2024.03.15"));
    body().DatiGenerali()->DatiOrdineAcquisto()->Item(1)->setData(QStringLiteral("2024.02.01"));
    // Only the time has points here, so the replacement mends it: the text passes and adds nothing
    // to the error count at the end.
    trasporto().setDataOraConsegna(QStringLiteral("2024-03-11T14.00.00"));
    riga(1).AltriDatiGestionali()->setRiferimentoData(QStringLiteral("2024.05.01"));
    // Without a type the management group is not checked, and its date stays.
    riga(2).AltriDatiGestionali()->setRiferimentoData(QStringLiteral("2024.05.02"));
    // A well-formed date for contrast. It has no points to replace and gives no error, so the
    // total stays at three.
    body().DatiPagamento()->Item(1)->DettaglioPagamento()->Item(1)->setDataScadenzaPagamento(
        QStringLiteral("2024-04-15"));
    EXPECT_TRUE(run());
    EXPECT_EQ(doc().Data(), QStringLiteral("2024:03:15"));
    EXPECT_EQ(body().DatiGenerali()->DatiOrdineAcquisto()->Item(1)->Data(), QStringLiteral("2024:02:01"));
    EXPECT_EQ(trasporto().DataOraConsegna(), QStringLiteral("2024-03-11T14:00:00"));
    EXPECT_EQ(riga(1).AltriDatiGestionali()->RiferimentoData(), QStringLiteral("2024:05:01"));
    EXPECT_EQ(riga(2).AltriDatiGestionali()->RiferimentoData(), QStringLiteral("2024.05.02"));
    EXPECT_EQ(errors().size(), 3u);   // the three dates that were typed with points
}

// Fills the transport block with faults while its reason is empty. The long means of transport and
// the missing carrier number must go unreported, and only the delivery time without an hour may
// appear.
TEST_F(ValidationTest, TransportIsCheckedOnlyWithItsReasonButTheDeliveryTimeAlways)
{
    trasporto().setCausaleTrasporto(QString());
    trasporto().setMezzoTrasporto(QString(200, QLatin1Char('M')));
    trasporto().DatiAnagraficiVettore()->IdFiscaleIVA()->setIdCodice(QString());
    trasporto().setDataOraConsegna(QStringLiteral("2021-05-03"));
    EXPECT_TRUE(run());
    EXPECT_EQ(errors(), (std::vector<Errore>{{"FatturaElettronicaBody.DatiGenerali.DatiTrasportoDataOraConsegna",
                                              u8("formato data/ora non corretto")}}));

    // A line without a management group at all is a line without management data.
    reset();
    // Null here, where the fixture has an empty group. Both mean that there is no management data;
    // the null must not interrupt the run as it does for the blocks in the next test.
    riga(2).setAltriDatiGestionali(nullptr);
    EXPECT_FALSE(run());
}

// Takes away an object the checks need, so the run breaks off instead of finding an error. Such a
// run must count as failed although its grid is empty, must name the place where it stopped, and
// must keep CreateXML from producing a file.
TEST_F(ValidationTest, AnInterruptedRunCountsAsErrorsFoundAndStopsTheFile)
{
    struct Caso
    {
        const char *name;
        std::function<void()> mutate;
        // The end of the message: the label the check had reached when it met the missing object.
        // It is sometimes a block and sometimes a prefix ending in a dot, and is compared exactly.
        QString place;
    };
    const Caso casi[] = {
        {"withholding replaced by nothing", [this] { doc().setDatiRitenuta(nullptr); },
         QStringLiteral("DatiGeneraliDocumento.DatiRitenuta")},
        {"carrier without VAT identifier",
         [this] { trasporto().DatiAnagraficiVettore()->setIdFiscaleIVA(nullptr); },
         QStringLiteral("FatturaElettronicaBody.DatiGenerali.DatiTrasporto.DatiAnagraficiVettore.IdFiscaleIva")},
        {"carrier without name",
         [this] { trasporto().DatiAnagraficiVettore()->setAnagrafica(nullptr); },
         QStringLiteral("FatturaElettronicaBody.DatiGenerali.DatiTrasporto.DatiAnagraficiVettore.Anagrafica.")},
        {"no header", [this] { fe->setFatturaElettronicaHeader(nullptr); },
         QStringLiteral("FatturaElettronicaHeader.DatiTrasmissione.IdTrasmittente.")},
        {"no goods and services", [this] { fe->FatturaElettronicaBody()->setDatiBeniServizi(nullptr); },
         QStringLiteral("FatturaElettronicaBody.DatiBeniServizi.DettaglioLinee")},
    };
    // Set once before the loop, since reset() exchanges only the header and the body.
    fe->setXMLPath(CartellaDocumentiElettronici(TestEnv::dataFolder()));
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.name);
        reset();
        c.mutate();
        // The recorder gathers boxes across the rows, so it is emptied here for the count of 1 to
        // refer to this run.
        MsgBoxRecorder::instance().clear();
        // Nothing was wrong before the interruption, yet nothing passes.
        EXPECT_TRUE(run());
        EXPECT_TRUE(fe->ErrorGridRows().isEmpty());
        // Counted before CreateXML is called, so only boxes from run() are in it; it also makes
        // sure there is a last box to read.
        ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
        EXPECT_EQ(MsgBoxRecorder::instance().last().text,
                  QStringLiteral("Errore 91: Variabile oggetto o variabile del blocco With non impostata) nella "
                                 "procedura CheckErrors - ") + c.place);

        EXPECT_FALSE(fe->CreateXML());
        // No name is left behind either, so a caller cannot take a file from an earlier step for
        // the one just refused.
        EXPECT_TRUE(fe->LastXMLFileName().isEmpty());
    }
    // Holds whether the folder was never created or was created and left empty. Looking after the
    // loop covers the attempts of all rows together.
    EXPECT_FALSE(QDir(fe->XMLPath()).exists() && !QDir(fe->XMLPath()).isEmpty());
    // A refused CreateXML must leave no Quindaro.ini in the data folder either, so an attempt that
    // failed leaves no trace there.
    EXPECT_FALSE(QFile::exists(QDir(TestEnv::dataFolder()).filePath(QStringLiteral("Quindaro.ini"))));
}

// The shell installs the checks at start-up; installing them again changes
// nothing, and a control without them lets nothing through.
TEST_F(ValidationTest, InstalledTwiceOrNotAtAll)
{
    // Replaces the handler SetUp had put in, and then replaces it with itself. TearDown still
    // restores the one saved at the start, so the extra installations do not reach other tests.
    CheckErrorsFE::Install();
    CheckErrorsFE::Install();
    header().DatiTrasmissione()->setProgressivoInvio(QString());
    EXPECT_TRUE(run());
    // One entry, not two: installing again does not make the checks run twice over the same
    // invoice.
    EXPECT_EQ(errors(), (std::vector<Errore>{{"ProgressivoInvio", "valore non valido"}}));

    reset();
    // The invoice was just renewed and is valid, so the refusals below can come only from the
    // missing handler. Without one, run() answers true, the same as for errors found, and
    // CreateXML stops before it names or writes a file.
    vkpFatturaElettronica::SetCheckErrorsHandler(nullptr);
    fe->setXMLPath(CartellaDocumentiElettronici(TestEnv::dataFolder()));
    EXPECT_TRUE(run());
    EXPECT_FALSE(fe->CreateXML());
    EXPECT_TRUE(fe->LastXMLFileName().isEmpty());
    EXPECT_FALSE(QFile::exists(QDir(TestEnv::dataFolder()).filePath(QStringLiteral("Quindaro.ini"))));
}
