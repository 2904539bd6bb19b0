// The e-invoice code tables: the fixed rows, look-ups that ignore letter case
// but give back the table's own code, and the two tables read from the data
// folder, and the natures the seeded VAT codes of a new shop carry.
#include "data/AppContext.h"
#include "data/modUpgrade.h"
#include "einvoice/FEGlobal.h"
#include "support/ErroreDi.h"
#include "support/ShopDb.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Gives the codes in table order, so one comparison of the joined list checks both which rows
// there are and how they are sorted.
QStringList keys(const StringEnumCollection &t)
{
    QStringList l;
    for (const auto &row : t)
        l << row->Key();
    return l;
}

// The bytes go out untranslated, so a test can write CRLF, a bare LF or single Windows-1252 bytes.
// Opening with WriteOnly empties an existing file first, and the QFile closes when the helper
// returns, so the content is complete before the next InitFEGlobal reads it. A failed ASSERT
// leaves only this helper, not the calling test.
void writeData(const QString &name, const QByteArray &bytes)
{
    QFile f(QDir(TestEnv::dataFolder()).filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// QFile::copy does not overwrite: if the data folder already holds a file of this name, the copy
// and with it the assertion fails.
void copyShipped(const QString &name)
{
    const QString to = QDir(TestEnv::dataFolder()).filePath(name);
    ASSERT_TRUE(QFile::copy(QDir(TestEnv::sourceFolder()).filePath(QStringLiteral("resources/program/") + name), to));
}

class CodeTables : public ::testing::Test
{
protected:
    // The data path in the context ends with a slash, which dataFolder() is given here explicitly.
    void SetUp() override { ctx.PercorsoDati = TestEnv::dataFolder() + QLatin1Char('/'); }

    AppContext ctx;
};

} // namespace

TEST_F(CodeTables, FixedTablesHaveTheirRowsInOrder)
{
    // The tables sit behind the global FEGlobal(), not in the fixture, so each test builds them
    // itself before it reads them.
    InitFEGlobal(ctx);
    const FECodeTables &fe = FEGlobal();

    // One row per table: its expected size and the codes at both ends. The size is not the
    // distance between the codes, since the numbering has gaps: TD01 to TD27 are 17 rows.
    struct Caso { const char *name; const StringEnumCollection *table; int rows; const char *first; const char *last; };
    const Caso casi[] = {
        {"TipoDocumento", fe.enumTipoDocumento.get(), 17, "TD01", "TD27"},
        {"Natura", fe.enumNatura.get(), 24, "N1", "N7"},
        {"EsigibilitaIVA", fe.enumEsigibilitaIVA.get(), 3, "I", "S"},
        {"SocioUnico", fe.enumSocioUnico.get(), 2, "SU", "SM"},
        {"StatoLiquidazione", fe.enumStatoLiquidazione.get(), 2, "LN", "LS"},
        {"RegimeFiscale", fe.enumRegimeFiscale.get(), 18, "RF01", "RF19"},
        {"TipoRitenuta", fe.enumTipoRitenuta.get(), 2, "RT01", "RT02"},
        {"TipoCassa", fe.enumTipoCassa.get(), 22, "TC01", "TC22"},
        {"CodiceTipo", fe.enumCodiceTipo.get(), 6, "EAN", "Codice Art. cliente"},
        {"TipoCessionePrestazione", fe.enumTipoCessionePrestazione.get(), 4, "SC", "AC"},
        {"CondizioniPagamento", fe.enumCondizioniPagamento.get(), 3, "TP01", "TP03"},
        {"ModalitaPagamento", fe.enumModalitaPagamento.get(), 23, "MP01", "MP23"},
        {"CausalePagamento", fe.enumCausalePagamento.get(), 23, "A", "Z"},
        {"TipoScontoMaggiorazione", fe.enumTipoScontoMaggiorazione.get(), 2, "SC", "MG"},
        {"TipoResa", fe.enumTipoResa.get(), 13, "EXW", "DDP"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.name);
        // This has to stop the test, because Item(c.rows) below raises an index error on a table
        // that is too short.
        ASSERT_EQ(c.table->Count(), c.rows);
        // Positions count from 1, so the last row is Item(Count()) and Item(0) is out of range.
        EXPECT_EQ(c.table->Item(1)->Key(), QString::fromUtf8(c.first));
        EXPECT_EQ(c.table->Item(c.rows)->Key(), QString::fromUtf8(c.last));
    }

    // The whole list is compared here because the size and the two ends would not notice a wrong
    // code in the middle.
    EXPECT_EQ(keys(*fe.enumTipoDocumento).join(QLatin1Char(' ')),
              QStringLiteral("TD01 TD04 TD05 TD07 TD08 TD16 TD17 TD18 TD19 TD20 TD21 TD22 TD23 TD24 TD25 TD26 TD27"));
    EXPECT_EQ(keys(*fe.enumNatura).join(QLatin1Char(' ')),
              QStringLiteral("N1 N2 N2.1 N2.2 N3 N3.1 N3.2 N3.3 N3.4 N3.5 N3.6 N4 N5 N6 N6.1 N6.2 N6.3 N6.4 "
                             "N6.5 N6.6 N6.7 N6.8 N6.9 N7"));
    // RF01 to RF19 would be 19 codes; the table has 18 because RF03 is not among them.
    EXPECT_FALSE(fe.enumRegimeFiscale->Contains(QStringLiteral("RF03")));
    // The article code types have no separate text, so the code itself doubles as the description.
    for (const auto &row : *fe.enumCodiceTipo)
        EXPECT_EQ(row->Description(), row->Key());
}

TEST_F(CodeTables, DescriptionsAreTheFormatsOwnTexts)
{
    InitFEGlobal(ctx);
    const FECodeTables &fe = FEGlobal();

    // Odd spacing, trailing blanks, shortened texts and typographic
    // apostrophes are kept as they are.
    struct Caso { const StringEnumCollection *table; const char *key; const char *description; };
    const Caso casi[] = {
        {fe.enumTipoDocumento.get(), "TD08", "Nota di Credito semplificata"},
        {fe.enumNatura.get(), "N6.9", "inversione contabile - altri casi"},
        {fe.enumEsigibilitaIVA.get(), "I", "IVA ad esigibilità immediata"},
        {fe.enumSocioUnico.get(), "SM", "più soci"},
        {fe.enumStatoLiquidazione.get(), "LN", "NON in liquidazione"},
        {fe.enumRegimeFiscale.get(), "RF05", "Vendita sali e tabacchi (art. 74, c.1, D.P.R."},
        {fe.enumRegimeFiscale.get(), "RF08", "Gestione di servizi di telefonia pubblica "},
        {fe.enumRegimeFiscale.get(), "RF14", "Rivendita di beni usati, di oggetti d’arte, d’antiquariato o da collezione "
                                             "(art. 36, D.L. 41/1995)"},
        {fe.enumTipoCassa.get(), "TC12", "Ente Nazionale Previdenza e Assistenza Impiegati dell 'Agricoltura (ENPAIA)"},
        {fe.enumModalitaPagamento.get(), "MP22", "Trattenuta su somme già riscosse"},
        {fe.enumCausalePagamento.get(), "A", "Prestazioni di lavoro autonomo rientranti nell’esercizio di arte o "
                                             "professione abituale."},
        {fe.enumTipoResa.get(), "CIP", "Carriage and lnsurance Paid To - Trasporto   e Assicurazione  pagati fino a "
                                       "(luogo di destinazione  convenuto)"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.key);
        // Both sides go through fromUtf8 because the expected texts hold accented letters and
        // curly apostrophes. The comparison is exact: collapsing a double blank or trimming the
        // end of the RF08 text would fail it.
        EXPECT_EQ(c.table->Item(QString::fromUtf8(c.key))->Description(), QString::fromUtf8(c.description));
    }
}

TEST_F(CodeTables, LookupIgnoresCaseAndGivesTheTablesOwnKey)
{
    InitFEGlobal(ctx);
    const FECodeTables &fe = FEGlobal();

    struct Caso { const StringEnumCollection *table; const char *typed; const char *key; };
    const Caso casi[] = {
        {fe.enumNatura.get(), "n2.1", "N2.1"},
        {fe.enumTipoResa.get(), "exw", "EXW"},
        {fe.enumSocioUnico.get(), "su", "SU"},
        {fe.enumStatoLiquidazione.get(), "Ln", "LN"},
        {fe.enumCodiceTipo.get(), "CODICE ART. FORNITORE", "Codice Art. fornitore"},
        {fe.enumTipoDocumento.get(), "td01", "TD01"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.typed);
        const QString typed = QString::fromUtf8(c.typed);
        // Contains, KeyOf and Item must agree on the same typed text. KeyOf is the one that turns
        // input into the official spelling: "CODICE ART. FORNITORE" comes back as "Codice Art.
        // fornitore".
        EXPECT_TRUE(c.table->Contains(typed));
        EXPECT_EQ(c.table->KeyOf(typed), QString::fromUtf8(c.key));
        EXPECT_EQ(c.table->Item(typed)->Key(), QString::fromUtf8(c.key));
    }

    // A code the table lacks: the look-ups say so, Item raises the invalid
    // argument error the validation traps.
    for (const char *missing : {"TD02", "", " TD01", "N8"}) {
        SCOPED_TRACE(missing);
        // The four values fail for different reasons: TD02 is a gap in the numbering, the empty
        // text is no code, " TD01" shows that a look-up does not trim, and N8 has the shape of
        // another table's codes.
        const QString code = QString::fromUtf8(missing);
        EXPECT_FALSE(fe.enumTipoDocumento->Contains(code));
        // QString equality treats null and empty alike, so this asks for no text without fixing
        // which of the two it is.
        EXPECT_EQ(fe.enumTipoDocumento->KeyOf(code), QString());
        EXPECT_EQ(fe.enumTipoDocumento->DescriptionOf(code), QString());
        EXPECT_EQ(errorOf([&] { fe.enumTipoDocumento->Item(code); }), Errori::kArgomentoNonValido);
    }
    // Item by position fails with a different error from Item by code. With 17 rows, 18 is the
    // first position past the end and 0 lies just before the start.
    EXPECT_EQ(errorOf([&] { fe.enumTipoDocumento->Item(18); }), Errori::kIndiceFuoriIntervallo);
    EXPECT_EQ(errorOf([&] { fe.enumTipoDocumento->Item(0); }), Errori::kIndiceFuoriIntervallo);
}

TEST_F(CodeTables, AddRefusesADuplicateOrEmptyCode)
{
    StringEnumCollection t;
    t.Add(QStringLiteral("Prima"), QStringLiteral("AB"));
    // The description comes first and the code second. "ab" collides with "AB" because the
    // duplicate check ignores case just as the look-ups do.
    EXPECT_EQ(errorOf([&] { t.Add(QStringLiteral("Seconda"), QStringLiteral("ab")); }), Errori::kChiaveDuplicata);
    EXPECT_EQ(errorOf([&] { t.Add(QStringLiteral("Vuota"), QString()); }), Errori::kArgomentoNonValido);
    // A refused Add must leave the table as it was: still one row, still with the first
    // description.
    ASSERT_EQ(t.Count(), 1);
    EXPECT_EQ(t.Item(QStringLiteral("AB"))->Description(), QStringLiteral("Prima"));
}

TEST_F(CodeTables, MissingFilesLeaveTheirTablesEmptySilently)
{
    // This first half relies on a data folder that holds neither of the two files. The fixed
    // tables do not depend on the folder and are filled all the same.
    InitFEGlobal(ctx);
    EXPECT_EQ(FEGlobal().enumPaesi->Count(), 0);
    EXPECT_EQ(FEGlobal().enumProvince->Count(), 0);
    EXPECT_EQ(FEGlobal().enumTipoDocumento->Count(), 17);
    EXPECT_EQ(FEGlobal().enumTipoResa->Count(), 13);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);

    // Only the province file: the country table stays empty, the other fills.
    writeData(QStringLiteral("province.csv"), "RM,Roma\r\n");
    // The files are read while the tables are built, not at a look-up, so a new file shows only
    // after another InitFEGlobal.
    InitFEGlobal(ctx);
    EXPECT_EQ(FEGlobal().enumPaesi->Count(), 0);
    ASSERT_EQ(FEGlobal().enumProvince->Count(), 1);
    EXPECT_EQ(FEGlobal().enumProvince->Item(QStringLiteral("RM"))->Description(), QStringLiteral("Roma"));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
}

// The country file is written here as PAESI.CSV, while the shipped one is paesi.csv, so the file
// has to be found whatever the case of its name. The two files also have their columns in opposite
// order: the name comes first for countries, the code first for provinces.
TEST_F(CodeTables, FilesAreReadAsAnsiRecordsOfTwoFields)
{
    // Country file: name then code. Blanks around values go, quotes enclose a
    // comma, a repeated code keeps its first row, blank and incomplete lines
    // are skipped, and the bytes are Windows-1252.
    writeData(QStringLiteral("PAESI.CSV"),
              " ITALIA , IT \r\n"
              "\"COREA, REPUBBLICA DI\",KR\r\n"
              "\r\n"
              "SENZA CODICE\r\n"
              "VUOTO,\r\n"
              "ITALIA BIS,it\r\n"
              "TRE,CAMPI,XX\r\n"
              "COSTA D'AVORIO,CI\n"
              "\xC0LAND,AX");
    // Province file: code then name.
    writeData(QStringLiteral("province.csv"), "FC,Forl\xEC-Cesena\r\nFC,Altra\r\nAQ,\"L'Aquila\"\r\n");

    InitFEGlobal(ctx);
    const StringEnumCollection &paesi = *FEGlobal().enumPaesi;
    // Of the nine lines four survive. The blank line, the line with one field, the line with an
    // empty code and the line with three fields are dropped, and "it" loses to the earlier IT. CI
    // shows that a bare LF ends a record, AX that the last line needs no line end.
    EXPECT_EQ(keys(paesi).join(QLatin1Char(' ')), QStringLiteral("IT KR CI AX"));
    EXPECT_EQ(paesi.Item(QStringLiteral("IT"))->Description(), QStringLiteral("ITALIA"));
    EXPECT_EQ(paesi.Item(QStringLiteral("KR"))->Description(), QStringLiteral("COREA, REPUBBLICA DI"));
    // Byte C0 is À in Windows-1252. Read as UTF-8 it would be an invalid sequence and the name
    // would not match.
    EXPECT_EQ(paesi.Item(QStringLiteral("ax"))->Description(), QString::fromUtf8("ÀLAND"));

    const StringEnumCollection &province = *FEGlobal().enumProvince;
    EXPECT_EQ(keys(province).join(QLatin1Char(' ')), QStringLiteral("FC AQ"));
    // Byte EC is ì in the same code page. The later "FC,Altra" has not replaced the first name.
    EXPECT_EQ(province.Item(QStringLiteral("FC"))->Description(), QString::fromUtf8("Forlì-Cesena"));
    EXPECT_EQ(province.Item(QStringLiteral("AQ"))->Description(), QStringLiteral("L'Aquila"));
}

TEST_F(CodeTables, RebuildMakesNewTablesWithTheSameRows)
{
    writeData(QStringLiteral("province.csv"), "RM,Roma\r\nMI,Milano\r\n");
    InitFEGlobal(ctx);
    // These copies of the table handles keep the old tables alive across the rebuild, which a
    // plain reference into FEGlobal() would not do.
    const FECodeTables::Table before = FEGlobal().enumProvince;
    const FECodeTables::Table natureBefore = FEGlobal().enumNatura;

    writeData(QStringLiteral("province.csv"), "TO,Torino\r\n");
    InitFEGlobal(ctx);
    // Compares the handles, not the rows. As the old table is still held, the new one cannot reuse
    // its address, so a difference really means a new object.
    EXPECT_NE(FEGlobal().enumNatura, natureBefore);
    EXPECT_EQ(keys(*FEGlobal().enumNatura), keys(*natureBefore));
    EXPECT_EQ(keys(*FEGlobal().enumProvince), QStringList{QStringLiteral("TO")});
    // A reader holding the earlier table still sees it whole.
    EXPECT_EQ(keys(*before), (QStringList{QStringLiteral("RM"), QStringLiteral("MI")}));
}

TEST_F(CodeTables, ShippedFilesGiveEveryCountryAndProvince)
{
    copyShipped(QStringLiteral("paesi.csv"));
    copyShipped(QStringLiteral("province.csv"));
    InitFEGlobal(ctx);
    const StringEnumCollection &paesi = *FEGlobal().enumPaesi;
    const StringEnumCollection &province = *FEGlobal().enumProvince;

    // The exact counts catch a record the reader drops without a message, for example one whose
    // quotes went wrong.
    EXPECT_EQ(paesi.Count(), 250);
    EXPECT_EQ(paesi.DescriptionOf(QStringLiteral("IT")), QStringLiteral("ITALIA"));
    EXPECT_EQ(paesi.DescriptionOf(QStringLiteral("SM")), QStringLiteral("SAN MARINO"));

    EXPECT_EQ(province.Count(), 107);
    // Anchored at both ends, so a code with a stray blank, a small letter or a third character
    // fails.
    const QRegularExpression code(QStringLiteral("^[A-Z]{2}$"));
    for (const auto &row : province) {
        SCOPED_TRACE(row->Key().toStdString());
        EXPECT_TRUE(code.match(row->Key()).hasMatch());
        EXPECT_FALSE(row->Description().isEmpty());
    }
    struct Caso { const char *key; const char *name; };
    const Caso casi[] = {{"RM", "Roma"}, {"FC", "Forlì-Cesena"}, {"BT", "Barletta-Andria-Trani"},
                         {"SU", "Sud Sardegna"}, {"AO", "Aosta"}, {"VB", "Verbano-Cusio-Ossola"}};
    for (const Caso &c : casi)
        EXPECT_EQ(province.DescriptionOf(QString::fromUtf8(c.key)), QString::fromUtf8(c.name)) << c.key;
}

// A new shop's VAT codes: every nature a seeded code carries is a code of the
// nature table, and none is one of the bare N2, N3, N6 the exchange system
// has refused since 2021 (the gift codes, the intra-EU supply and the export
// code carry the detailed ones their descriptions call for).
TEST(SeededVatCodes, CarryOnlyNaturesTheExchangeSystemAccepts)
{
    ShopDb db;
    AppContext ctx;
    ASSERT_TRUE(ShopDb::apri(ctx.Conn, db.path()));
    // The upgrade takes the first administrator password from this callback. The hook is not part
    // of ctx, so it is set back to nullptr after the upgrade.
    SetPasswordInizialeAdmin([] { return QStringLiteral("x"); });
    ASSERT_TRUE(AggiornaDB(ctx));
    SetPasswordInizialeAdmin(nullptr);
    // This test does not use the fixture, so ctx has no data path; the folder goes in directly.
    InitFEGlobal(TestEnv::dataFolder());

    QStringList nature;
    Recordset rs;
    // COALESCE drops Null and empty natures alike, and the ordering by code makes the list below
    // comparable as a whole.
    ASSERT_TRUE(rs.open(db.conn(), QStringLiteral("SELECT IV_CODICE, IV_NATURA FROM IVA "
                                                  "WHERE COALESCE(IV_NATURA, '') <> '' ORDER BY IV_CODICE")));
    for (; !rs.Eof(); rs.MoveNext())
        nature << rs.Value(0).toString() + QLatin1Char('|') + rs.Value(1).toString();
    EXPECT_EQ(nature, (QStringList{QStringLiteral("08|N3.1"), QStringLiteral("41|N3.2"), QStringLiteral("OR|N2.2"),
                                   QStringLiteral("OS|N2.2")}));
    for (const QString &riga : std::as_const(nature)) {
        SCOPED_TRACE(riga.toStdString());
        // Takes what follows the bar: "08|N3.1" gives "N3.1".
        const QString codice = riga.section(QLatin1Char('|'), 1);
        // KeyOf gives back the table's spelling, or empty text for an unknown code, so equality
        // proves both that the nature exists and that it is stored in the right case.
        EXPECT_EQ(FEGlobal().enumNatura->KeyOf(codice), codice);
        EXPECT_FALSE(QStringList({QStringLiteral("N2"), QStringLiteral("N3"), QStringLiteral("N6")}).contains(codice));
    }
}
