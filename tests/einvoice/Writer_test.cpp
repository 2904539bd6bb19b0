// The electronic-invoice writer: the text helpers, complete invoices written
// to disk and checked against the official schema, the block rules, and how
// CreateXML refuses or stops (validation, folder, file name, run-time errors).
#include "einvoice/FeXmlText.h"
#include "einvoice/vkpFatturaElettronica.h"
#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/ProfileFile.h"
#include "support/TestEnv.h"
#include "tests/einvoice/fixtures/FeInvoices.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

using namespace FeInvoices;

namespace {

// Path of the settings file inside the test data folder. The tests use it to check keys after a
// run, to set the counter back by hand, and to prove that a refused run has not created or changed
// it.
QString iniPath() { return QDir(TestEnv::dataFolder()).filePath(QStringLiteral("Quindaro.ini")); }

QString readIni(const char *key)
{
    return GetPrivateProfileString(QStringLiteral("FATTURAELETTRONICA"), QString::fromLatin1(key),
                                   QStringLiteral("<none>"), iniPath());
}

// Lines of `text` between the first line holding `from` and the next line
// holding `to`, both included.
QString block(const QString &text, const QString &from, const QString &to)
{
    // Both searches give a null string when their text is not found, so a comparison with an
    // expected block then fails instead of matching a part of it.
    const qsizetype a = text.indexOf(from);
    if (a < 0)
        return QString();
    // Steps back to the line end before the tag and past its two characters, so the block starts
    // with the indentation and the comparison covers that too. In "a\r\n <x>\r\n </x>\r\n" the tag
    // is at 4, the line end before it at 1, and the start is 3.
    const qsizetype start = text.lastIndexOf(QLatin1String("\r\n"), a) + 2;
    // The search begins after `from`, so `to` is the first match behind it. It need not be the
    // closing tag of the same element: the transport check passes the opening tag of the next part
    // to see what lies between.
    const qsizetype b = text.indexOf(to, a + from.size());
    if (b < 0)
        return QString();
    // Takes the text up to and including the line end after `to`. In the example above that line
    // end is at 14, so the length is 14 + 2 - 3 = 13 characters.
    return text.mid(start, text.indexOf(QLatin1String("\r\n"), b) + 2 - start);
}

// Gives each test its own control, with the output path set to the documents folder under the test
// data folder. Several tests expect the name to end in E0001, so they rely on starting with a
// counter that has not been used.
class WriterTest : public ::testing::Test
{
protected:
    // CreateXML refuses an empty or relative folder, so the path is set before each test. Clear
    // puts the path back to the program folder, and a test that calls it must set the path again
    // before it writes.
    void SetUp() override { fe.setXMLPath(folder()); }

    // The path ends with a slash, which is why the callers below append a file name or
    // "SOSTITUITI/" to it directly.
    static QString folder() { return CartellaDocumentiElettronici(TestEnv::dataFolder()); }
    // Follows the last name written, so it is useful only after a successful CreateXML: a failed
    // run empties that name.
    QString filePath() const { return folder() + fe.LastXMLFileName() + QLatin1String(".xml"); }

    QStringList xmlFiles() const
    {
        // Hidden files are listed as well, so a leftover temporary file would show up. Folders are
        // not, so a subfolder does not count, and a folder that does not exist gives an empty
        // list.
        return QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Writes the model and reads the file back; fails the test when no file
    // was written or the schema refuses it.
    QString writeValid()
    {
        // The fatal ASSERT macros can only be used in functions that return void, so this helper
        // records the failure and returns a null string. Callers that cannot go on without the
        // text assert that it is not empty.
        if (!fe.CreateXML()) {
            ADD_FAILURE() << "CreateXML failed: " << MsgBoxRecorder::instance().texts().join(QLatin1Char('|')).toStdString();
            return QString();
        }
        QFile f(filePath());
        if (!f.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "no file " << filePath().toStdString();
            return QString();
        }
        // The raw bytes are kept for the checks below, because decoding to a QString first could
        // hide a byte-order mark.
        const QByteArray bytes = f.readAll();
        // The schema check reads the file from disk, so it judges what a recipient would get and
        // not the text in memory. Its findings are reported without stopping, and the byte checks
        // still run.
        const QString errors = schemaErrors(filePath());
        EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
        // UTF-8 without a byte-order mark, CR LF after every line, no bare LF.
        EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
        EXPECT_TRUE(bytes.endsWith(" </p:FatturaElettronica>\r\n"));
        // Each CR LF pair also counts as one LF, so the two counts are equal only when no LF
        // stands without its CR. Two lines ending in CR LF give 2 and 2; one more bare LF gives 3
        // and 2.
        EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));
        return QString::fromUtf8(bytes);
    }

    // Declared before the control, so it is built first and destroyed last. CreateXML refuses to
    // write when no checks handler is installed, as the last case of the validation test shows, so
    // the writing tests depend on this member.
    AcceptAllChecks accept;
    vkpFatturaElettronica fe;
};

} // namespace

TEST(FeXmlText, CleanForXmlEscapesMarkupAndReferencesHighCharacters)
{
    struct Caso { const char *in; const char *out; };
    // The reference carries the Unicode number, not the place in the code page: \xC5\xBE is
    // written as &#382;. An existing "&lt;" is not recognised as already escaped and becomes
    // "&amp;lt;", so calling the function twice on one text changes it again. The typographic
    // apostrophe is treated like the plain one, and tab, CR and LF pass unchanged.
    const Caso casi[] = {
        {"", ""},
        {"Rossi & Figli", "Rossi &amp; Figli"},
        {"&lt;", "&amp;lt;"},
        {"<a href=\"x\">", "&lt;a href=&quot;x&quot;&gt;"},
        {"l'ora l\xE2\x80\x99ultima", "l&apos;ora l&apos;ultima"},
        {"citt\xC3\xA0", "citt&#224;"},
        {"10 \xE2\x82\xAC", "10 &#8364;"},
        {"\xC2\xA0\xC3\xBF\xC5\xBE\xC5\xB8\xC2\x9D", "&#160;&#255;&#382;&#376;&#157;"},
        // Codes up to 156 in the code page, and characters it lacks, stay.
        {"\xC5\x93 \xE2\x80\x93 \xE2\x80\x9C\xE2\x80\x9D \xE2\x80\xA6 \xE4\xB8\xAD", "\xC5\x93 \xE2\x80\x93 \xE2\x80\x9C\xE2\x80\x9D \xE2\x80\xA6 \xE4\xB8\xAD"},
        {"a\tb\r\nc", "a\tb\r\nc"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(CleanForXML(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
    }
    // The static member must give the same result as the free function. The input also shows that
    // an ampersand produced for "<" is not escaped a second time, which would give "&amp;lt;".
    EXPECT_EQ(vkpFatturaElettronica::CleanForXML(QStringLiteral("<&>")), QStringLiteral("&lt;&amp;&gt;"));
}

TEST(FeXmlText, FormatDenaroGivesFixedDecimalsWithAPoint)
{
    struct Caso { double value; int decimals; const char *out; };
    // Halves round away from zero: 0.125 gives 0.13. The decimal value counts, not its binary
    // neighbour: 0.015 is stored slightly below 0.015, yet must give 0.02. A negative value that
    // rounds to nothing loses its sign, so -0.001 gives "0.00". Very small and very large values
    // never switch to an exponent, and with 0 decimals there is no point. The raw Currency value
    // counts ten-thousandths, so 1234567890123456 is 123456789012.3456 and gives .35.
    const Caso casi[] = {
        {1234.5, 2, "1234.50"},        {0, 2, "0.00"},
        {-3.456, 2, "-3.46"},          {0.125, 2, "0.13"},
        {2, 3, "2.000"},               {1234567.891, 6, "1234567.891000"},
        {0.015, 2, "0.02"},            {-0.015, 2, "-0.02"},
        {0.004, 2, "0.00"},            {-0.001, 2, "0.00"},
        {99999999999.995, 2, "100000000000.00"},
        {9.9999, 2, "10.00"},          {12.5, 6, "12.500000"},
        {8.333333, 6, "8.333333"},     {22.5, 4, "22.5000"},
        {double(22.1f), 2, "22.10"},   {double(4.5f), 2, "4.50"},
        {1e-20, 2, "0.00"},            {123.456, 0, "123"},
        {Currency::fromRaw(1234567890123456).toDouble(), 2, "123456789012.35"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::to_string(c.value) + " / " + std::to_string(c.decimals));
        EXPECT_EQ(FormatDenaro(c.value, c.decimals), QLatin1String(c.out));
    }
}

TEST(FeXmlText, PlainFormsOfTypographicCharactersAndXmlCharacters)
{
    // The literals are split before "a" and "b" because both are hexadecimal digits: "\x98a" would
    // be read as one escape. One ellipsis becomes three dots and a euro sign three letters, so the
    // text can grow, which matters where a length limit applies. Each of the two dashes becomes a
    // single hyphen.
    EXPECT_EQ(PlainTextForXML(QString::fromUtf8("\xE2\x80\x98" "a\xE2\x80\x99 \xE2\x80\x9C" "b\xE2\x80\x9D \xE2\x80\x93\xE2\x80\x94 c\xE2\x80\xA6 5\xE2\x82\xAC")),
              QStringLiteral("'a' \"b\" -- c... 5EUR"));
    // Accented letters and the ligature are left alone here; turning them into references, where
    // that is done, is the work of CleanForXML.
    EXPECT_EQ(PlainTextForXML(QString::fromUtf8("Nicol\xC3\xB2 \xC5\x93")), QString::fromUtf8("Nicol\xC3\xB2 \xC5\x93"));

    // The last character lies outside the basic plane and is held as two surrogates, which are
    // valid only as a pair in the right order. The loop below therefore tries a high surrogate
    // alone and a low one with no high one before it, besides control characters and the
    // noncharacter FFFE.
    EXPECT_TRUE(IsValidXmlText(QString::fromUtf8("a\tb\nc\r\xF0\x9F\x98\x80")));
    for (const QString &bad : {QStringLiteral("a\x01"), QStringLiteral("\x0B"), QString(QChar(0xFFFE)),
                               QString(QChar(0xD800)), QString(QChar(0xDC00)) + QLatin1Char('a')}) {
        EXPECT_FALSE(IsValidXmlText(bad));
    }
}

TEST_F(WriterTest, CompanyInvoiceIsSchemaValidWithTheExactLineForms)
{
    // Fills the model through references to the control's own objects, so CreateXML sees the
    // values without a further call.
    fillCompanyInvoice(*fe.FatturaElettronicaHeader(), *fe.FatturaElettronicaBody());
    const QString text = writeValid();
    ASSERT_FALSE(text.isEmpty());
    // The name is the sender's country and code, an underscore and the next number from the
    // settings: IT + 01234567890 + _E0001. The number inside the file has its own form, 00001.
    EXPECT_EQ(fe.LastXMLFileName(), QStringLiteral("IT01234567890_E0001"));

    // The line breaks inside the root tag, its continuation lines without indentation and the
    // blank before ">" mean nothing to an XML parser, so the schema check cannot notice a change
    // there. Only this comparison of the text holds them.
    EXPECT_TRUE(text.startsWith(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        " <p:FatturaElettronica versione=\"FPR12\" xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"\r\n"
        "xmlns:p=\"http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2\"\r\n"
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\r\n"
        "xsi:schemaLocation=\"http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2 fatturaordinaria_v1.2.xsd\" >\r\n"
        "  <FatturaElettronicaHeader>\r\n"
        "   <DatiTrasmissione>\r\n"
        "    <IdTrasmittente>\r\n"
        "     <IdPaese>IT</IdPaese>\r\n"
        "     <IdCodice>01234567890</IdCodice>\r\n"
        "    </IdTrasmittente>\r\n"
        "    <ProgressivoInvio>00001</ProgressivoInvio>\r\n"
        "    <FormatoTrasmissione>FPR12</FormatoTrasmissione>\r\n"
        "    <CodiceDestinatario>ABC1234</CodiceDestinatario>\r\n"
        "   </DatiTrasmissione>\r\n"
        "   <CedentePrestatore>\r\n")));

    // Each entry joins several lines, so it also proves their order and that nothing stands
    // between them. Quantities have 3 decimals, unit prices 6, line totals 4, and rates and
    // amounts 2. The first line gives 2 x 12.50 = 25.00, less 10% = 22.50, written as 22.5000; its
    // summary has 22% of 22.50 = 4.95. A rate of zero is written as 0.00 and followed by its
    // Natura, and a zero tax is written too.
    const char *const lines[] = {
        // Supplier: codes in their table's spelling, the flags by their keys.
        "      <Denominazione>Ferramenta Rossi &amp; Figli S.r.l.</Denominazione>\r\n",
        "     <RegimeFiscale>RF01</RegimeFiscale>\r\n",
        "     <Provincia>MI</Provincia>\r\n",
        "    <IscrizioneREA>\r\n     <Ufficio>MI</Ufficio>\r\n     <NumeroREA>1234567</NumeroREA>\r\n"
        "     <CapitaleSociale>10000.00</CapitaleSociale>\r\n     <SocioUnico>SU</SocioUnico>\r\n"
        "     <StatoLiquidazione>LN</StatoLiquidazione>\r\n    </IscrizioneREA>\r\n",
        "    <Contatti>\r\n     <Telefono>0212345678</Telefono>\r\n     <Email>info@ferramentarossi.it</Email>\r\n    </Contatti>\r\n",
        // Customer: escaped name, capital country code.
        "      <Denominazione>Bar l&apos;Angolo di Nicol&#242; &lt;Roma&gt;</Denominazione>\r\n",
        "     <Indirizzo>Piazza &quot;Duomo&quot;</Indirizzo>\r\n",
        "     <Nazione>IT</Nazione>\r\n    </Sede>\r\n   </CessionarioCommittente>\r\n  </FatturaElettronicaHeader>\r\n"
        "  <FatturaElettronicaBody>\r\n   <DatiGenerali>\r\n    <DatiGeneraliDocumento>\r\n"
        "     <TipoDocumento>TD01</TipoDocumento>\r\n     <Divisa>EUR</Divisa>\r\n     <Data>2024-03-15</Data>\r\n"
        "     <Numero>2024/15</Numero>\r\n     <ScontoMaggiorazione>\r\n      <Tipo>SC</Tipo>\r\n"
        "      <Importo>1.50</Importo>\r\n     </ScontoMaggiorazione>\r\n"
        "     <ImportoTotaleDocumento>56.81</ImportoTotaleDocumento>\r\n     <Arrotondamento>-0.01</Arrotondamento>\r\n"
        "     <Causale>Vendita merce varia</Causale>\r\n    </DatiGeneraliDocumento>\r\n   </DatiGenerali>\r\n"
        "   <DatiBeniServizi>\r\n",
        // Lines: the number forms of each kind of value.
        "    <DettaglioLinee>\r\n     <NumeroLinea>1</NumeroLinea>\r\n     <CodiceArticolo>\r\n"
        "      <CodiceTipo>EAN</CodiceTipo>\r\n      <CodiceValore>8001234567890</CodiceValore>\r\n     </CodiceArticolo>\r\n"
        "     <Descrizione>Martello 500 g</Descrizione>\r\n     <Quantita>2.000</Quantita>\r\n"
        "     <UnitaMisura>pz</UnitaMisura>\r\n     <PrezzoUnitario>12.500000</PrezzoUnitario>\r\n"
        "     <ScontoMaggiorazione>\r\n      <Tipo>SC</Tipo>\r\n      <Percentuale>10.00</Percentuale>\r\n"
        "     </ScontoMaggiorazione>\r\n     <PrezzoTotale>22.5000</PrezzoTotale>\r\n"
        "     <AliquotaIVA>22.00</AliquotaIVA>\r\n    </DettaglioLinee>\r\n",
        "     <Quantita>1.500</Quantita>\r\n     <UnitaMisura>kg</UnitaMisura>\r\n     <PrezzoUnitario>8.333333</PrezzoUnitario>\r\n",
        "     <AliquotaIVA>0.00</AliquotaIVA>\r\n     <Natura>N4</Natura>\r\n    </DettaglioLinee>\r\n",
        "    <DatiRiepilogo>\r\n     <AliquotaIVA>22.00</AliquotaIVA>\r\n     <ImponibileImporto>22.50</ImponibileImporto>\r\n"
        "     <Imposta>4.95</Imposta>\r\n     <EsigibilitaIVA>I</EsigibilitaIVA>\r\n    </DatiRiepilogo>\r\n",
        "    <DatiRiepilogo>\r\n     <AliquotaIVA>0.00</AliquotaIVA>\r\n     <Natura>N4</Natura>\r\n"
        "     <ImponibileImporto>10.00</ImponibileImporto>\r\n     <Imposta>0.00</Imposta>\r\n"
        "     <RiferimentoNormativo>Esente art. 10 DPR 633/72</RiferimentoNormativo>\r\n    </DatiRiepilogo>\r\n"
        "   </DatiBeniServizi>\r\n",
        "   <DatiPagamento>\r\n    <CondizioniPagamento>TP02</CondizioniPagamento>\r\n    <DettaglioPagamento>\r\n"
        "     <ModalitaPagamento>MP05</ModalitaPagamento>\r\n     <DataScadenzaPagamento>2024-04-15</DataScadenzaPagamento>\r\n"
        "     <ImportoPagamento>56.81</ImportoPagamento>\r\n     <IBAN>IT60X0542811101000000123456</IBAN>\r\n"
        "    </DettaglioPagamento>\r\n   </DatiPagamento>\r\n  </FatturaElettronicaBody>\r\n </p:FatturaElettronica>\r\n",
    };
    for (const char *l : lines)
        EXPECT_TRUE(text.contains(QString::fromUtf8(l))) << l;
    // The certified mail address and the transport data are empty in this invoice. Empty parts
    // must be left out with their tags, not written as empty elements.
    EXPECT_FALSE(text.contains(QLatin1String("PECDestinatario")));
    EXPECT_FALSE(text.contains(QLatin1String("DatiTrasporto")));
}

TEST_F(WriterTest, PrivateCustomerInvoiceCarriesOnlyPlainEscapedText)
{
    fillPrivateInvoice(*fe.FatturaElettronicaHeader(), *fe.FatturaElettronicaBody());
    const QString text = writeValid();
    ASSERT_FALSE(text.isEmpty());

    // Every character outside ASCII goes as a reference or in its plain form.
    for (const QChar c : text)
        ASSERT_LT(c.unicode(), 0x80) << "raw character " << c.unicode();

    // The whole block is compared, so it also shows what a private customer does not have: no VAT
    // number element before the tax code, and no Denominazione beside Nome and Cognome.
    const QString cliente = block(text, QStringLiteral("<CessionarioCommittente>"), QStringLiteral("</CessionarioCommittente>"));
    EXPECT_EQ(cliente, QStringLiteral(
        "   <CessionarioCommittente>\r\n"
        "    <DatiAnagrafici>\r\n"
        "     <CodiceFiscale>DNGJSE80A01H501U</CodiceFiscale>\r\n"
        "     <Anagrafica>\r\n"
        "      <Nome>Jos&#233;</Nome>\r\n"
        "      <Cognome>D&apos;Angelo</Cognome>\r\n"
        "     </Anagrafica>\r\n"
        "    </DatiAnagrafici>\r\n"
        "    <Sede>\r\n"
        "     <Indirizzo>Via Verdi</Indirizzo>\r\n"
        "     <NumeroCivico>3/B</NumeroCivico>\r\n"
        "     <CAP>10121</CAP>\r\n"
        "     <Comune>Torino</Comune>\r\n"
        "     <Provincia>TO</Provincia>\r\n"
        "     <Nazione>IT</Nazione>\r\n"
        "    </Sede>\r\n"
        "   </CessionarioCommittente>\r\n"));
    // The plain forms come first and the escaping second. CleanForXML alone would write a euro
    // sign as &#8364; and leave an ellipsis raw, while here both end as plain letters and dots.
    EXPECT_TRUE(text.contains(QStringLiteral(
        "     <Descrizione>Caff&#232; - &quot;miscela&quot; 250 g... 10EUR</Descrizione>\r\n")));
    // The extra management data stand last in the line, after the rate. The number keeps its sign
    // and has two decimals, and the date has no time part.
    EXPECT_TRUE(text.contains(QStringLiteral(
        "     <AliquotaIVA>22.00</AliquotaIVA>\r\n"
        "     <AltriDatiGestionali>\r\n"
        "      <TipoDato>LOTTO</TipoDato>\r\n"
        "      <RiferimentoTesto>A&amp;B</RiferimentoTesto>\r\n"
        "      <RiferimentoNumero>-2.50</RiferimentoNumero>\r\n"
        "      <RiferimentoData>2024-05-01</RiferimentoData>\r\n"
        "     </AltriDatiGestionali>\r\n"
        "    </DettaglioLinee>\r\n")));
    // With no due date and no bank data, the payment detail shrinks to its method and amount, with
    // no empty elements in between.
    EXPECT_TRUE(text.contains(QStringLiteral(
        "    <DettaglioPagamento>\r\n     <ModalitaPagamento>MP01</ModalitaPagamento>\r\n"
        "     <ImportoPagamento>12.20</ImportoPagamento>\r\n    </DettaglioPagamento>\r\n")));
}

TEST_F(WriterTest, PaInvoiceWithLinkedDocumentsTransportAndWithholding)
{
    fillPaInvoice(*fe.FatturaElettronicaHeader(), *fe.FatturaElettronicaBody());
    const QString text = writeValid();
    ASSERT_FALSE(text.isEmpty());

    // The format code appears twice, as an attribute of the root tag and as FormatoTrasmissione,
    // and the two must agree. For the public administration the recipient code has six characters,
    // against the seven of the company invoice.
    EXPECT_TRUE(text.contains(QStringLiteral(" <p:FatturaElettronica versione=\"FPA12\" xmlns:ds=")));
    EXPECT_TRUE(text.contains(QStringLiteral("    <FormatoTrasmissione>FPA12</FormatoTrasmissione>\r\n"
                                             "    <CodiceDestinatario>UFY9MH</CodiceDestinatario>\r\n")));
    // One comparison spans three sibling blocks, because the schema fixes their order:
    // withholding, stamp duty, pension fund. The amounts follow from a base of 100.00: 20% gives
    // 20.00 and 4% gives 4.00.
    EXPECT_EQ(block(text, QStringLiteral("<DatiRitenuta>"), QStringLiteral("</DatiCassaPrevidenziale>")),
              QStringLiteral(
                  "     <DatiRitenuta>\r\n"
                  "      <TipoRitenuta>RT02</TipoRitenuta>\r\n"
                  "      <ImportoRitenuta>20.00</ImportoRitenuta>\r\n"
                  "      <AliquotaRitenuta>20.00</AliquotaRitenuta>\r\n"
                  "      <CausalePagamento>A</CausalePagamento>\r\n"
                  "     </DatiRitenuta>\r\n"
                  "     <DatiBollo>\r\n"
                  "      <BolloVirtuale>SI</BolloVirtuale>\r\n"
                  "      <ImportoBollo>2.00</ImportoBollo>\r\n"
                  "     </DatiBollo>\r\n"
                  "     <DatiCassaPrevidenziale>\r\n"
                  "      <TipoCassa>TC22</TipoCassa>\r\n"
                  "      <AlCassa>4.00</AlCassa>\r\n"
                  "      <ImportoContributoCassa>4.00</ImportoContributoCassa>\r\n"
                  "      <ImponibileCassa>100.00</ImponibileCassa>\r\n"
                  "      <AliquotaIVA>22.00</AliquotaIVA>\r\n"
                  "     </DatiCassaPrevidenziale>\r\n"));
    EXPECT_TRUE(text.contains(QStringLiteral("     <Art73>SI</Art73>\r\n    </DatiGeneraliDocumento>\r\n")));

    // Linked documents: NumItem kept, the linked invoice without its CUP.
    EXPECT_EQ(block(text, QStringLiteral("<DatiOrdineAcquisto>"), QStringLiteral("</DatiDDT>")),
              QStringLiteral(
                  "    <DatiOrdineAcquisto>\r\n"
                  "     <RiferimentoNumeroLinea>1</RiferimentoNumeroLinea>\r\n"
                  "     <IdDocumento>ORD-77</IdDocumento>\r\n"
                  "     <Data>2024-02-01</Data>\r\n"
                  "     <NumItem>5</NumItem>\r\n"
                  "     <CodiceCUP>J12H34000560001</CodiceCUP>\r\n"
                  "     <CodiceCIG>Z1234ABCDE</CodiceCIG>\r\n"
                  "    </DatiOrdineAcquisto>\r\n"
                  "    <DatiContratto>\r\n"
                  "     <IdDocumento>CTR&amp;1</IdDocumento>\r\n"
                  "     <CodiceCommessaConvenzione>Commessa &lt;A&gt;</CodiceCommessaConvenzione>\r\n"
                  "    </DatiContratto>\r\n"
                  "    <DatiFattureCollegate>\r\n"
                  "     <IdDocumento>FT-3</IdDocumento>\r\n"
                  "     <Data>2024-01-10</Data>\r\n"
                  "    </DatiFattureCollegate>\r\n"
                  "    <DatiDDT>\r\n"
                  "     <NumeroDDT>DDT12</NumeroDDT>\r\n"
                  "     <DataDDT>2024-03-10</DataDDT>\r\n"
                  "     <RiferimentoNumeroLinea>1</RiferimentoNumeroLinea>\r\n"
                  "     <RiferimentoNumeroLinea>2</RiferimentoNumeroLinea>\r\n"
                  "    </DatiDDT>\r\n"));

    // The end text is the opening tag of the next part, so the result runs past the transport data
    // and shows that nothing follows them in DatiGenerali. Pick-up and delivery carry a time after
    // a "T", while the start of transport is a date alone. Weights have two decimals and the
    // number of packages has none.
    EXPECT_EQ(block(text, QStringLiteral("<DatiTrasporto>"), QStringLiteral("<DatiBeniServizi>")),
              QStringLiteral(
                  "    <DatiTrasporto>\r\n"
                  "     <DatiAnagraficiVettore>\r\n"
                  "      <IdFiscaleIVA>\r\n"
                  "       <IdPaese>IT</IdPaese>\r\n"
                  "       <IdCodice>11122233344</IdCodice>\r\n"
                  "      </IdFiscaleIVA>\r\n"
                  "      <Anagrafica>\r\n"
                  "       <Denominazione>Trasporti Veloci S.p.A.</Denominazione>\r\n"
                  "      </Anagrafica>\r\n"
                  "     </DatiAnagraficiVettore>\r\n"
                  "     <MezzoTrasporto>Furgone</MezzoTrasporto>\r\n"
                  "     <CausaleTrasporto>Vendita</CausaleTrasporto>\r\n"
                  "     <NumeroColli>3</NumeroColli>\r\n"
                  "     <Descrizione>Cartoni</Descrizione>\r\n"
                  "     <UnitaMisuraPeso>kg</UnitaMisuraPeso>\r\n"
                  "     <PesoLordo>12.50</PesoLordo>\r\n"
                  "     <PesoNetto>11.25</PesoNetto>\r\n"
                  "     <DataOraRitiro>2024-03-10T08:30:00</DataOraRitiro>\r\n"
                  "     <DataInizioTrasporto>2024-03-10</DataInizioTrasporto>\r\n"
                  "     <TipoResa>EXW</TipoResa>\r\n"
                  "     <IndirizzoResa>\r\n"
                  "      <Indirizzo>Via del Porto</Indirizzo>\r\n"
                  "      <CAP>40127</CAP>\r\n"
                  "      <Comune>Bologna</Comune>\r\n"
                  "      <Provincia>BO</Provincia>\r\n"
                  "      <Nazione>IT</Nazione>\r\n"
                  "     </IndirizzoResa>\r\n"
                  "     <DataOraConsegna>2024-03-11T14:00:00</DataOraConsegna>\r\n"
                  "    </DatiTrasporto>\r\n"
                  "   </DatiGenerali>\r\n"
                  "   <DatiBeniServizi>\r\n"));

    // The period dates stand between the quantity and the unit price, and the withholding flag
    // comes before the administrative reference. Moving any of them would break the sequence
    // required by the schema.
    EXPECT_TRUE(text.contains(QStringLiteral(
        "     <Descrizione>Relazione</Descrizione>\r\n     <Quantita>1.000</Quantita>\r\n"
        "     <DataInizioPeriodo>2024-03-01</DataInizioPeriodo>\r\n     <DataFinePeriodo>2024-03-15</DataFinePeriodo>\r\n"
        "     <PrezzoUnitario>40.000000</PrezzoUnitario>\r\n     <PrezzoTotale>40.0000</PrezzoTotale>\r\n"
        "     <AliquotaIVA>22.00</AliquotaIVA>\r\n     <Ritenuta>SI</Ritenuta>\r\n"
        "     <RiferimentoAmministrazione>Rif. 2024/A</RiferimentoAmministrazione>\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("     <EsigibilitaIVA>S</EsigibilitaIVA>\r\n")));
    // Each instalment gets its own detail element inside the payment data. The bank codes in the
    // next check are texts and not numbers: as a number, 05428 would lose its leading zero.
    EXPECT_EQ(text.count(QLatin1String("<DettaglioPagamento>")), 2);
    EXPECT_TRUE(text.contains(QStringLiteral(
        "     <ABI>05428</ABI>\r\n     <CAB>11101</CAB>\r\n     <CodicePagamento>PAG-2</CodicePagamento>\r\n")));
}

// Each case changes one thing of the company invoice; every file written
// still passes the schema.
TEST_F(WriterTest, BlockRulesOnSingleChanges)
{
    // `change` receives the freshly filled header and body. `present` and `absent` hold text
    // fragments, and those that must prove an order or a gap include the neighbouring lines.
    struct Caso
    {
        const char *what;
        std::function<void(FatturaElettronicaHeader &, FatturaElettronicaBody &)> change;
        QStringList present;
        QStringList absent;
    };
    // The order of steps decides the result: plain forms first, then the cut, then the escaping.
    // 79 letters and "..." make 82 characters, cut to 80, which leaves one dot. Each letter then
    // becomes a reference of 6 characters, 475 in all with the dot. Escaping before the cut would
    // shorten the text and could split a reference.
    const QString ottanta = QString(79, QChar(0x00E8)) + QChar(0x2026);   // 79 letters and an ellipsis
    const Caso casi[] = {
        {"lower-case legal-status codes keep their meaning",
         [](auto &h, auto &) {
             // The code "sm" leaves no SocioUnico line at all, while "ls" is written in capitals.
             // Both results need a comparison that ignores case.
             h.CedentePrestatore()->IscrizioneRea()->setSocioUnico(QStringLiteral("sm"));
             h.CedentePrestatore()->IscrizioneRea()->setStatoLiquidazione(QStringLiteral("ls"));
         },
         {QStringLiteral("     <StatoLiquidazione>LS</StatoLiquidazione>\r\n")},
         {QStringLiteral("<SocioUnico>")}},
        {"an unknown single-shareholder code is no single shareholder",
         [](auto &h, auto &) { h.CedentePrestatore()->IscrizioneRea()->setSocioUnico(QStringLiteral("X")); },
         {QStringLiteral("<StatoLiquidazione>LN</StatoLiquidazione>")},
         {QStringLiteral("<SocioUnico>")}},
        {"no capital, no register number: no capital line, no register block",
         [](auto &h, auto &) {
             // Without a register number the whole block goes, including the office and the
             // liquidation status that are still set.
             h.CedentePrestatore()->IscrizioneRea()->setCapitaleSociale(Currency());
             h.CedentePrestatore()->IscrizioneRea()->setNumeroREA(QString());
         },
         {},
         {QStringLiteral("IscrizioneREA"), QStringLiteral("CapitaleSociale")}},
        {"recipient code trimmed and in capitals, PEC after it",
         [](auto &h, auto &) {
             // The code is text, so its seven zeros survive, and only the blanks around it are
             // removed. Blanks inside the sender's code are treated differently: they lead to a
             // refusal of the file name.
             h.DatiTrasmissione()->setCodiceDestinatario(QStringLiteral(" 0000000 "));
             h.DatiTrasmissione()->setPECDestinatario(QStringLiteral("bar&co@pec.it"));
         },
         {QStringLiteral("    <CodiceDestinatario>0000000</CodiceDestinatario>\r\n"
                         "    <PECDestinatario>bar&amp;co@pec.it</PECDestinatario>\r\n   </DatiTrasmissione>\r\n")},
         {}},
        {"texts written as held are escaped too",
         [](auto &h, auto &b) {
             // These three fields go through other paths than the company names, so each needs its
             // own proof that markup characters cannot break the file.
             h.CedentePrestatore()->Contatti()->setEmail(QStringLiteral("a&b@x.it"));
             b.DatiGenerali()->DatiGeneraliDocumento()->setNumero(QStringLiteral("1<2>"));
             b.DatiBeniServizi()->DettaglioLinee()->Item(1)->setUnitaMisura(QStringLiteral("m&q"));
         },
         {QStringLiteral("<Email>a&amp;b@x.it</Email>"), QStringLiteral("<Numero>1&lt;2&gt;</Numero>"),
          QStringLiteral("<UnitaMisura>m&amp;q</UnitaMisura>")},
         {}},
        {"a person as supplier: Nome then Cognome, title as held",
         [](auto &h, auto &) {
             // The schema allows either a company name or a first and last name, so the company
             // name is emptied first. The absent fragment includes the start of the supplier's
             // name because the customer still has a Denominazione of its own.
             auto a = h.CedentePrestatore()->DatiAnagrafici()->Anagrafica();
             a->setDenominazione(QString());
             a->setNome(QStringLiteral("Anna"));
             a->setCognome(QStringLiteral("Bianchi"));
             a->setTitolo(QStringLiteral("Dott."));
         },
         {QStringLiteral("      <Nome>Anna</Nome>\r\n      <Cognome>Bianchi</Cognome>\r\n      <Titolo>Dott.</Titolo>\r\n")},
         {QStringLiteral("<Denominazione>Ferramenta")}},
        {"80 accented letters written whole as references; an ellipsis cut back to the format's length",
         [ottanta](auto &h, auto &) { h.CessionarioCommittente()->DatiAnagrafici()->Anagrafica()->setDenominazione(ottanta); },
         {QStringLiteral("<Denominazione>") + QString(QStringLiteral("&#232;")).repeated(79) +
          QStringLiteral(".</Denominazione>")},
         {}},
        {"a third reason of 250 letters is cut to 200; reasons 1 and 2 written before it",
         [](auto &, auto &b) {
             // An empty first reason gives no Causale line, and the second then comes first. The
             // absent run of 201 letters proves the cut at 200 independently of the closing tag.
             auto d = b.DatiGenerali()->DatiGeneraliDocumento();
             d->setCausale(QString());
             d->setCausale2(QStringLiteral("l'anticipo"));
             d->setCausale3(QString(250, QLatin1Char('x')));
         },
         {QStringLiteral("     <Causale>l&apos;anticipo</Causale>\r\n     <Causale>") + QString(200, QLatin1Char('x')) +
          QStringLiteral("</Causale>\r\n")},
         {QStringLiteral("Vendita merce varia"), QString(201, QLatin1Char('x'))}},
        {"a line without quantity, a line without its management object",
         [](auto &, auto &b) {
             // A quantity of zero counts as not given, so the description is followed directly by
             // the unit price. Items are counted from 1.
             auto l = b.DatiBeniServizi()->DettaglioLinee()->Item(3);
             l->setQuantita(0);
             // Here a null object is accepted and means no block, unlike the objects in the
             // run-time error test, where null stops the file. The next line of the invoice shows
             // the other way to get no block: a text without its TipoDato.
             l->setAltriDatiGestionali(nullptr);
             auto adg = std::make_shared<AltriDatiGestionaliType>();
             adg->setRiferimentoTesto(QStringLiteral("senza tipo"));
             b.DatiBeniServizi()->DettaglioLinee()->Item(4)->setAltriDatiGestionali(adg);
         },
         {QStringLiteral("     <Descrizione>Manuale del bricolage</Descrizione>\r\n     <PrezzoUnitario>4.000000</PrezzoUnitario>\r\n")},
         {QStringLiteral("AltriDatiGestionali"), QStringLiteral("senza tipo")}},
        {"no pension-fund list at all, no payment list: nothing of either",
         [](auto &, auto &b) {
             // A null pension-fund list is accepted, whereas a null stamp duty object is an error.
             // The new payment object below has no details, so its opening tag must not be written
             // either.
             b.DatiGenerali()->DatiGeneraliDocumento()->setDatiCassaPrevidenziale(nullptr);
             b.setDatiPagamento(std::make_shared<DatiPagamento>());
         },
         {QStringLiteral("   </DatiBeniServizi>\r\n  </FatturaElettronicaBody>\r\n")},
         {QStringLiteral("DatiPagamento"), QStringLiteral("DatiCassaPrevidenziale")}},
        {"transport reason alone: three lines; the delivery address in capitals",
         [](auto &, auto &b) { b.DatiGenerali()->DatiTrasporto()->setCausaleTrasporto(QStringLiteral("Reso & cambio")); },
         {QStringLiteral("    </DatiGeneraliDocumento>\r\n    <DatiTrasporto>\r\n"
                         "     <CausaleTrasporto>Reso &amp; cambio</CausaleTrasporto>\r\n    </DatiTrasporto>\r\n"
                         "   </DatiGenerali>\r\n")},
         {}},
        {"a carrier person with a tax code in lower case",
         [](auto &, auto &b) {
             // The country code and the tax code are set in lower case and come out in capitals.
             // The carrier needs its own name object, otherwise the run stops with error 91.
             auto tr = b.DatiGenerali()->DatiTrasporto();
             tr->setCausaleTrasporto(QStringLiteral("Vendita"));
             auto v = std::make_shared<AnagraficaVettoreType>();
             v->setIdFiscaleIVA(std::make_shared<IdFiscaleType>());
             v->IdFiscaleIVA()->setIdPaese(QStringLiteral("it"));
             v->IdFiscaleIVA()->setIdCodice(QStringLiteral("12345678901"));
             v->setCodiceFiscale(QStringLiteral("vrdlgu70b02f205x"));
             v->setAnagrafica(std::make_shared<AnagraficaType>());
             v->Anagrafica()->setNome(QStringLiteral("Luigi"));
             v->Anagrafica()->setCognome(QStringLiteral("Verdi"));
             tr->setDatiAnagraficiVettore(v);
             // The test for writing a weight looks at the value before rounding: 0.004 is above
             // zero, so the element is written, although it shows 0.00. The negative weight and
             // number of packages count as not given and leave no element.
             tr->setPesoLordo(0.004f);
             tr->setPesoNetto(-1);
             tr->setNumeroColli(-2);
         },
         {QStringLiteral("       <IdPaese>IT</IdPaese>\r\n"), QStringLiteral("      <CodiceFiscale>VRDLGU70B02F205X</CodiceFiscale>\r\n"),
          QStringLiteral("       <Nome>Luigi</Nome>\r\n       <Cognome>Verdi</Cognome>\r\n"),
          QStringLiteral("     <PesoLordo>0.00</PesoLordo>\r\n")},
         {QStringLiteral("PesoNetto"), QStringLiteral("NumeroColli")}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.what);
        // Each case needs a new model, or the change of the case before would remain. Clear also
        // resets the output path, so the path is set again before the model is filled.
        fe.Clear();
        fe.setXMLPath(folder());
        fillCompanyInvoice(*fe.FatturaElettronicaHeader(), *fe.FatturaElettronicaBody());
        c.change(*fe.FatturaElettronicaHeader(), *fe.FatturaElettronicaBody());
        const QString text = writeValid();
        for (const QString &p : c.present)
            EXPECT_TRUE(text.contains(p)) << p.toStdString();
        for (const QString &a : c.absent)
            EXPECT_FALSE(text.contains(a)) << a.toStdString();
    }
}

TEST_F(WriterTest, RunTimeErrorsStopTheFileAndNameTheStep)
{
    // Shared start of the messages for error 91. The text after the dash is the last step recorded
    // before the stop, so it can name the step before the failing one: a bad description is
    // reported under CodiceArticolo, and a folder that cannot be reached under
    // AltriDatiGestionali.
    const QString oggetto = QStringLiteral("Errore 91: Variabile oggetto o variabile del blocco With non impostata) "
                                           "nella procedura CreateXML - ");
    struct Caso
    {
        const char *what;
        // The function gets the whole control and not just the header and body, because the last
        // case changes the output path.
        std::function<void(vkpFatturaElettronica &)> change;
        QString message;
    };
    const Caso casi[] = {
        {"register object replaced by nothing",
         [](auto &f) { f.FatturaElettronicaHeader()->CedentePrestatore()->setIscrizioneRea(nullptr); },
         oggetto + QStringLiteral("CedentePrestatore.IscrizioneRea")},
        {"customer name object replaced by nothing",
         [](auto &f) { f.FatturaElettronicaHeader()->CessionarioCommittente()->DatiAnagrafici()->setAnagrafica(nullptr); },
         oggetto + QStringLiteral("CessionarioCommittente.DatiAnagrafici")},
        {"stamp duty replaced by nothing",
         [](auto &f) { f.FatturaElettronicaBody()->DatiGenerali()->DatiGeneraliDocumento()->setDatiBollo(nullptr); },
         oggetto + QStringLiteral("DatiGeneraliDocumento.DatiBollo")},
        {"transport data replaced by nothing",
         [](auto &f) { f.FatturaElettronicaBody()->DatiGenerali()->setDatiTrasporto(nullptr); },
         oggetto + QStringLiteral("DatiGenerali.DatiTrasporto")},
        {"a carrier without its name object",
         [](auto &f) {
             // The reason gives the transport block some content to write. The VAT object is
             // present and empty, so the run gets past it and stops at the name, still reporting
             // the VAT step.
             auto tr = f.FatturaElettronicaBody()->DatiGenerali()->DatiTrasporto();
             tr->setCausaleTrasporto(QStringLiteral("Vendita"));
             auto v = std::make_shared<AnagraficaVettoreType>();
             v->setIdFiscaleIVA(std::make_shared<IdFiscaleType>());
             tr->setDatiAnagraficiVettore(v);
         },
         oggetto + QStringLiteral("DatiTrasporto.DatiAnagraficiVettore.IdFiscaleIVA")},
        {"a control character in a line's description",
         [](auto &f) {
             // The character is in the second line, so the error comes when part of the document
             // has already been built. The checks below make sure that none of it reaches the
             // folder.
             f.FatturaElettronicaBody()->DatiBeniServizi()->DettaglioLinee()->Item(2)->setDescrizione(
                 QStringLiteral("Chiodi\x01"));
         },
         QStringLiteral("Errore 5: Carattere non ammesso in Descrizione) nella procedura CreateXML - CodiceArticolo")},
        {"the output folder's parent is missing",
         [](auto &f) { f.setXMLPath(TestEnv::dataFolder() + QStringLiteral("/manca/DOCUMENTIELETTRONICI")); },
         QStringLiteral("Errore 76: Impossibile trovare il percorso) nella procedura CreateXML - AltriDatiGestionali")},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.what);
        fe.Clear();
        fe.setXMLPath(folder());
        fillCompanyInvoice(*fe.FatturaElettronicaHeader(), *fe.FatturaElettronicaBody());
        c.change(fe);
        // Emptied just before the call, so the count of one belongs to this CreateXML alone and
        // not to an earlier case.
        MsgBoxRecorder::instance().clear();
        EXPECT_FALSE(fe.CreateXML());
        EXPECT_EQ(fe.LastXMLFileName(), QString());
        ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
        EXPECT_EQ(MsgBoxRecorder::instance().last().text, c.message);
        EXPECT_EQ(MsgBoxRecorder::instance().last().buttonSet, 0);
        EXPECT_EQ(MsgBoxRecorder::instance().last().icon, 0);
        // Nothing half written: neither the invoice nor its temporary file.
        EXPECT_EQ(xmlFiles(), QStringList());
        // This value must be there after each stop, wherever it happened. Since refused runs leave
        // no settings file at all, it also shows that these runs had already reached the settings
        // before the error.
        EXPECT_EQ(readIni("NUMLOCKED"), QStringLiteral("N"));
    }
}

TEST_F(WriterTest, ValidationDecidesAndAnErrorInsideItIsNoPass)
{
    // A first good run leaves a file, a name and a settings file behind. The cases below can then
    // show that a refusal clears the name but changes nothing on disk.
    fillCompanyInvoice(*fe.FatturaElettronicaHeader(), *fe.FatturaElettronicaBody());
    ASSERT_FALSE(writeValid().isEmpty());
    ASSERT_EQ(fe.LastXMLFileName(), QStringLiteral("IT01234567890_E0001"));
    // Moves away from the errors page, so the first case has to bring it back. The page is not set
    // again between the cases; the later ones check that it is still shown.
    fe.ShowPage(vkpFatturaElettronica::PaginaAzienda);

    struct Caso
    {
        const char *what;
        // The handler returns true when it has found errors. A null handler is a valid value to
        // pass and stands for no checks at all.
        vkpFatturaElettronica::CheckErrorsHandler handler;
        QString message;     // "" for no box
    };
    const Caso casi[] = {
        {"errors found",
         [](vkpFatturaElettronica &f) {
             // A handler fills two things itself: the error list and the rows of the grid. The
             // list counts from 1, so Item(1) is the entry just added.
             f.setErrors(std::make_shared<DataErrors>());
             f.ClearErrorGrid();
             f.Errors()->Add(0, QStringLiteral("FatturaElettronicaHeader.DatiTrasmissione.CodiceDestinatario"),
                             QStringLiteral("Il campo non può essere vuoto"));
             f.AddErrorGridRow(f.Errors()->Item(1)->Field(), f.Errors()->Item(1)->Description());
             return true;
         },
         QString()},
        {"an error raised inside the checks",
         [](vkpFatturaElettronica &) -> bool { throw AppError(13, QStringLiteral("Tipo non corrispondente")); },
         QStringLiteral("Errore 13: Tipo non corrispondente) nella procedura CheckErrors - ")},
        {"checks interrupted after an error, reporting none",
         [](vkpFatturaElettronica &f) {
             // The handler says there are no errors, yet the list holds one. The list must win, so
             // checks that broke off halfway cannot let an invoice through.
             f.Errors()->Add(0, QStringLiteral("Numero"), QStringLiteral("lunghezza campo errata"));
             return false;
         },
         QString()},
        {"no checks installed",
         nullptr,
         QStringLiteral("Errore 5: Controllo dei dati della fattura elettronica non disponibile) nella procedura CheckErrors - ")},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.what);
        // The handler belongs to the class and not to one control, so it would stay in place for
        // later tests. The previous one is put back right after the call, before any check.
        const auto previous = vkpFatturaElettronica::SetCheckErrorsHandler(c.handler);
        MsgBoxRecorder::instance().clear();
        // The bytes of the settings file are taken before and after the call. A counter raised by
        // a refused run would show here as a difference and leave a gap in the numbering.
        const QByteArray iniBefore = [] { QFile f(iniPath()); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        EXPECT_FALSE(fe.CreateXML());
        vkpFatturaElettronica::SetCheckErrorsHandler(previous);
        EXPECT_EQ(fe.LastXMLFileName(), QString());
        EXPECT_EQ(fe.CurrentPage(), vkpFatturaElettronica::PaginaErrori);
        EXPECT_EQ(MsgBoxRecorder::instance().texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        // Neither the settings nor the folder were touched.
        const QByteArray iniAfter = [] { QFile f(iniPath()); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        EXPECT_EQ(iniAfter, iniBefore);
        // Just the file of the first good run may be there: it has not been removed, and no second
        // one has appeared.
        EXPECT_EQ(xmlFiles(), QStringList{QStringLiteral("IT01234567890_E0001.xml")});
    }
}

TEST_F(WriterTest, FolderAndFileNameAreRefusedBeforeAnyProgressive)
{
    struct Caso { const char *what; QString folder; QString idPaese, idCodice; const char *row; };
    // The first three rows are about the folder, the others about the name built from country and
    // code. With a good folder, a code holding "../" could still lead the file elsewhere, so the
    // name is checked for itself. Blanks inside the code are not removed, and with both parts
    // empty the name is refused as well.
    const Caso casi[] = {
        {"empty folder", QString(), QStringLiteral("IT"), QStringLiteral("01234567890"), kCartellaNonValida},
        {"relative folder", QStringLiteral("DOCUMENTIELETTRONICI"), QStringLiteral("IT"), QStringLiteral("01234567890"),
         kCartellaNonValida},
        {"folder climbing out", folder() + QStringLiteral("../.."), QStringLiteral("IT"), QStringLiteral("01234567890"),
         kCartellaNonValida},
        {"a path in the code", folder(), QStringLiteral("IT"), QStringLiteral("../../etc/x"), kNomeFileNonValido},
        {"blanks in the code", folder(), QStringLiteral("IT"), QStringLiteral("0123 4567890"), kNomeFileNonValido},
        {"an accented letter", folder(), QString::fromUtf8("\xC3\x8CT"), QStringLiteral("01234567890"), kNomeFileNonValido},
        {"no country and no code", folder(), QString(), QString(), kNomeFileNonValido},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.what);
        fe.Clear();
        fillCompanyInvoice(*fe.FatturaElettronicaHeader(), *fe.FatturaElettronicaBody());
        // Set after Clear, which would otherwise replace the folder under test with the program
        // folder.
        fe.setXMLPath(c.folder);
        auto id = fe.FatturaElettronicaHeader()->DatiTrasmissione()->IdTrasmittente();
        id->setIdPaese(c.idPaese);
        id->setIdCodice(c.idCodice);
        EXPECT_FALSE(fe.CreateXML());
        EXPECT_EQ(fe.LastXMLFileName(), QString());
        // A single row in each round shows that the grid is emptied at the start of a run and that
        // the first refusal ends it.
        ASSERT_EQ(fe.ErrorGridRows().size(), 1);
        EXPECT_EQ(fe.ErrorGridRows()[0].Campo, QStringLiteral("CREA XML"));
        EXPECT_EQ(fe.ErrorGridRows()[0].Descrizione, QLatin1String(c.row));
        EXPECT_EQ(fe.CurrentPage(), vkpFatturaElettronica::PaginaErrori);
        // The number is taken from the settings, so with no settings file no number has been used.
        // The cases run on the same data folder, and each one confirms this for those before it.
        EXPECT_FALSE(QFile::exists(iniPath()));
        // Refusals appear as rows in the grid, while run-time errors appear in a message box. A
        // refusal must not produce both.
        EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
    }
    // The refusals come before the output folder is created, even in the cases where the folder
    // itself was acceptable.
    EXPECT_FALSE(QDir(folder()).exists());
}

namespace {

// Records what the control asks of its pages.
class RecordingView : public FeControlView
{
public:
    // All the methods write to one list, so the test can compare the order of different calls and
    // not just their number.
    QStringList calls;
    void SetUpPages(vkpFatturaElettronica &) override { calls << QStringLiteral("setup"); }
    void ErrorGridCleared() override { calls << QStringLiteral("clear"); }
    void ErrorGridRowAdded(const QString &c, const QString &d) override { calls << c + QLatin1Char('|') + d; }
    void ShowPage(int page) override { calls << QStringLiteral("page %1").arg(page); }
    void UpdateInterface(vkpFatturaElettronica &) override { calls << QStringLiteral("update"); }
};

} // namespace

TEST_F(WriterTest, PathPropertyClearAndTheView)
{
    struct Caso { const char *in; const char *out; };
    // A slash is added only where there is none, and backslashes become slashes. An empty path
    // stays empty: a lone slash would mean the root folder and would no longer be refused as
    // empty.
    const Caso casi[] = {
        {"/dati/DOCUMENTIELETTRONICI", "/dati/DOCUMENTIELETTRONICI/"},
        {"/dati/DOCUMENTIELETTRONICI/", "/dati/DOCUMENTIELETTRONICI/"},
        {"C:\\dati\\DOCUMENTIELETTRONICI", "C:/dati/DOCUMENTIELETTRONICI/"},
        {"", ""},
    };
    for (const Caso &c : casi) {
        fe.setXMLPath(QString::fromLatin1(c.in));
        EXPECT_EQ(fe.XMLPath(), QLatin1String(c.out)) << c.in;
    }
    EXPECT_EQ(CartellaDocumentiElettronici(QStringLiteral("/dati/")), QStringLiteral("/dati/DOCUMENTIELETTRONICI/"));

    RecordingView view;
    // The control outlives this local view, so the view is taken off again at the end of the test,
    // before it is destroyed.
    fe.setView(&view);
    fe.setXMLPath(folder());
    fillCompanyInvoice(*fe.FatturaElettronicaHeader(), *fe.FatturaElettronicaBody());
    ASSERT_FALSE(writeValid().isEmpty());
    const auto oldHeader = fe.FatturaElettronicaHeader();
    fe.AddErrorGridRow(QStringLiteral("x"), QStringLiteral("y"));
    fe.Clear();
    // Clear keeps the name just written and gives a new model in the program folder.
    EXPECT_EQ(fe.LastXMLFileName(), QStringLiteral("IT01234567890_E0001"));
    EXPECT_NE(fe.FatturaElettronicaHeader(), oldHeader);
    EXPECT_EQ(fe.FatturaElettronicaHeader()->DatiTrasmissione()->IdTrasmittente()->IdCodice(), QString());
    // Clear does not return to the path set before it, so a caller that wants to go on writing to
    // the same folder has to set it again.
    EXPECT_EQ(fe.XMLPath(), AppPaths::programFolder() + QLatin1Char('/'));
    EXPECT_TRUE(fe.ErrorGridRows().isEmpty());
    fe.UpdateInterface();
    // The accepting checks clear the grid; a refusal row goes to the errors page.
    fe.setXMLPath(QStringLiteral("relativa"));
    EXPECT_FALSE(fe.CreateXML());
    // The first "clear" comes from the good run and "x|y" from the row added by hand. Clear
    // empties the rows but tells the view only "setup". After "update", the refused run gives a
    // clear, its row and the errors page, in that order, so the row is there when the page is
    // shown. Setting the path or filling the model calls nothing.
    EXPECT_EQ(view.calls, (QStringList{QStringLiteral("clear"), QStringLiteral("x|y"), QStringLiteral("setup"),
                                       QStringLiteral("update"), QStringLiteral("clear"),
                                       QStringLiteral("CREA XML|CARTELLA FATTURE ELETTRONICHE NON VALIDA"),
                                       QStringLiteral("page 4")}));
    fe.setView(nullptr);
}

TEST_F(WriterTest, ReplacedInvoicesMoveToSostituitiWithoutOverwriting)
{
    // A file that cannot be opened gives a marker text, so it cannot be mistaken for an empty file
    // or for one of the invoices.
    auto read = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    const QString name = QStringLiteral("IT01234567890_E0001");
    fillCompanyInvoice(*fe.FatturaElettronicaHeader(), *fe.FatturaElettronicaBody());
    ASSERT_FALSE(writeValid().isEmpty());
    const QByteArray first = read(folder() + name + QLatin1String(".xml"));
    EXPECT_TRUE(SpostaInSostituiti(folder(), name));

    // The same name once more (the counter set back), replaced again.
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("FATTURAELETTRONICA"), QStringLiteral("LASTNUMERATORE"),
                                          QStringLiteral("E0000"), iniPath()));
    // The document number is changed so that the two files differ. With equal contents, the checks
    // at the end could not tell which file had kept its name.
    fe.FatturaElettronicaBody()->DatiGenerali()->DatiGeneraliDocumento()->setNumero(QStringLiteral("2024/15-bis"));
    ASSERT_FALSE(writeValid().isEmpty());
    ASSERT_EQ(fe.LastXMLFileName(), name);
    const QByteArray second = read(folder() + name + QLatin1String(".xml"));
    ASSERT_NE(first, second);
    EXPECT_TRUE(SpostaInSostituiti(folder(), name));

    EXPECT_FALSE(QFile::exists(folder() + name + QLatin1String(".xml")));
    // The invoice moved first keeps its plain name with its contents intact. The second finds that
    // name taken and gets "_1" before the extension.
    EXPECT_EQ(read(folder() + QStringLiteral("SOSTITUITI/") + name + QLatin1String(".xml")), first);
    EXPECT_EQ(read(folder() + QStringLiteral("SOSTITUITI/") + name + QLatin1String("_1.xml")), second);
    // Nothing to move is no failure; a name with a path is refused.
    EXPECT_TRUE(SpostaInSostituiti(folder(), QStringLiteral("IT01234567890_E0009")));
    EXPECT_FALSE(SpostaInSostituiti(folder(), QStringLiteral("../IT01234567890_E0001")));
}
