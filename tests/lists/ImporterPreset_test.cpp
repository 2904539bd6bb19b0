// The presets of importer.ini: the list, the rules and associations a load
// keeps or leaves out, the values written back (never a line that reads back
// as another), the department file and the two-character counter.
#include "ImporterFixture.h"
#include "lists/ImporterAggiorna.h"
#include "lists/ImporterPreset.h"
#include "platform/AppError.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Checks the reading and writing of importer.ini, the department lookup and the two-character
// counter against real files in the test folders. The preset cases write the ini text with
// scriviIni, load it with CaricaPreset and compare the result; those that learn an association
// also read the file again, so they check what a later run would find. The department case does
// the same with a text file and a chooser that counts its calls. The class adds nothing to
// ImporterTest and only groups the cases under a name of their own.
class PresetTest : public ImporterTest
{
};

TEST_F(PresetTest, ListFollowsTheNumbersAndAPickLoadsTheSectionItsNameKeyGives)
{
    // There is no PRESET2, so the list must carry each preset's number and not its position.
    // Picking 3 goes through NAME3=FERR to the section [FERR]; the shown title "Ferramenta" plays
    // no part in finding it.
    scriviIni({"[PRESET]", "PRESET1=Grossista", "PRESET3=Ferramenta", "NAME1=GROSS", "NAME3=FERR", "", "[FERR]",
               "FILETYPE=CSV", "FILETABLE=*", "FILESEPARATOR=;", "FILEHASHEADING=2", "FILEFILTER=Testo|*.csv",
               "FIELD1=V,AR_CODICE,0", "FIELD3=V,AR_DESCRIZIONE,1"});
    const auto elenco = ElencoPreset(fileIni());
    ASSERT_EQ(elenco.size(), 2);
    EXPECT_EQ(elenco[0], std::make_pair(QStringLiteral("Grossista"), 1));
    EXPECT_EQ(elenco[1], std::make_pair(QStringLiteral("Ferramenta"), 3));

    const ImporterPreset p = CaricaPreset(fileIni(), 3);
    EXPECT_EQ(p.Sezione, QStringLiteral("FERR"));
    EXPECT_EQ(p.FileType, QStringLiteral("CSV"));
    EXPECT_EQ(p.FileTable, QStringLiteral("*"));
    EXPECT_EQ(p.FileSeparator, QStringLiteral(";"));
    EXPECT_EQ(p.FileHasHeading, 2);
    EXPECT_EQ(p.FileFilter, QStringLiteral("Testo|*.csv"));
    EXPECT_EQ(p.Campi.Count(), 2) << "a gap in the FIELD keys does not stop the reading";

    // No NAME key: a section without name, so the defaults and nothing else.
    scriviIni({"[PRESET]", "PRESET1=Senza nome", "[Quindaro]", "FILETYPE=MDB", "FIELD1=V,AR_CODICE,0"});
    // [Quindaro] holds values unlike the defaults, so a load that strayed into it would show MDB
    // and one rule instead of XLS and none.
    const ImporterPreset d = CaricaPreset(fileIni(), 1);
    EXPECT_EQ(d.FileType, QStringLiteral("XLS"));
    EXPECT_EQ(d.FileTable, QStringLiteral("Sheet1$"));
    EXPECT_EQ(d.FileFilter, QStringLiteral("*.*"));
    EXPECT_EQ(d.FileHasHeading, 0);
    EXPECT_EQ(d.Campi.Count(), 0);

    // No file at all: nothing to offer.
    QFile::remove(fileIni());
    EXPECT_TRUE(ElencoPreset(fileIni()).isEmpty());
}

TEST_F(PresetTest, RuleAndAssociationLinesAreSplitAsWrittenAndBadOnesLeftOut)
{
    // Seven FIELD lines give five rules: FIELD3 has too few parts and FIELD6 repeats the target of
    // FIELD1. FIELD24 proves that the reading goes on well past a gap.
    scriviIni({"[PRESET]", "PRESET1=P", "NAME1=S", "[S]", "FILEHASHEADING=abc",
               "FIELD1=V,AR_COSTO,5",
               "FIELD2=V,ar_codice,0",
               "FIELD3=V,AR_DESCRIZIONE",                   // two parts: ignored
               "FIELD4=X,AR_P1,12,,nota,oltre",              // parts past the fifth ignored
               "FIELD5=V, AR_BARCODE,2",                     // the blank stays in the target
               "FIELD6=V,AR_COSTO,9",                        // a second rule for a target: the first counts
               "FIELD24=V,AR_CAT1,4,",
               "IVA_1=22%,22", "IVA_2=senza virgola", "IVA_3=22%,10", "IVA_4=4%,04,resto", "IVA_6=10%,10"});
    const ImporterPreset p = CaricaPreset(fileIni(), 1);
    EXPECT_EQ(p.FileHasHeading, 0) << "text that is no number reads as 0";

    // For v2 and v3 a null QVariant means the part was not written, an empty string that it was
    // written empty. "V,AR_CAT1,4," therefore has an empty v2 and a null v3.
    struct Caso { const char *target; const char *op; const char *valore; QVariant v2; QVariant v3; };
    const Caso attesi[] = {
        {"AR_COSTO", "V", "5", QVariant(), QVariant()},
        {"ar_codice", "V", "0", QVariant(), QVariant()},
        {"AR_P1", "X", "12", QStringLiteral(""), QStringLiteral("nota")},
        {" AR_BARCODE", "V", "2", QVariant(), QVariant()},
        {"AR_CAT1", "V", "4", QStringLiteral(""), QVariant()},
    };
    ASSERT_EQ(p.Campi.Count(), int(std::size(attesi)));
    for (int i = 0; i < p.Campi.Count(); ++i) {
        // Item counts from 1 when given a number, hence i + 1; given a text it looks up the
        // target.
        const PresetField &f = p.Campi.Item(i + 1);
        const Caso &c = attesi[i];
        EXPECT_EQ(f.FieldName, QLatin1String(c.target)) << i;
        EXPECT_EQ(f.FieldOp, QLatin1String(c.op)) << i;
        EXPECT_EQ(f.FieldValue.toString(), QLatin1String(c.valore)) << i;
        EXPECT_EQ(f.FieldValue2.isNull(), c.v2.isNull()) << i;
        EXPECT_EQ(f.FieldValue2.toString(), c.v2.toString()) << i;
        EXPECT_EQ(f.FieldValue3.isNull(), c.v3.isNull()) << i;
    }
    // The lookup ignores case, yet the target keeps the spelling of the file.
    EXPECT_EQ(p.Campi.Item(QStringLiteral("AR_CODICE")).FieldName, QStringLiteral("ar_codice"));
    EXPECT_FALSE(p.Campi.Contiene(QStringLiteral("AR_BARCODE"))) << "the target with a blank is not found by name";
    EXPECT_THROW(p.Campi.Item(QStringLiteral("AR_IVA")), AppError);
    // One past the last of the five rules.
    EXPECT_THROW(p.Campi.Item(6), AppError);

    // Associations up to the first empty key; a line without its code and a
    // repeated value are left out, the rest kept.
    ASSERT_EQ(p.Iva.Count(), 2);
    // IVA_3 gives 22% again with code 10, and the first code, 22, stands. IVA_6 is not reached
    // because IVA_5 is missing.
    EXPECT_EQ(p.Iva.Item(1).Key, QStringLiteral("22%"));
    EXPECT_EQ(p.Iva.Item(1).Value(), QStringLiteral("22"));
    // The third part, "resto", is dropped, and the code stays text, so its leading zero survives.
    EXPECT_EQ(p.Iva.Item(QStringLiteral("4%")).Value(), QStringLiteral("04"));

    scriviIni({"[PRESET]", "PRESET1=P", "NAME1=S", "[S]", "IVA_2=22%,22"});
    EXPECT_EQ(CaricaPreset(fileIni(), 1).Iva.Count(), 0) << "IVA_1 missing: none loaded";
}

TEST_F(PresetTest, ALearnedAssociationTakesTheFirstFreeKeyAndAValueThatWouldBreakTheLineIsNotWritten)
{
    // IVA_2 cannot be loaded but still occupies its key, so two associations are loaded while
    // three keys are taken.
    scriviIni({"[PRESET]", "PRESET1=P", "NAME1=S", "[S]", "FIELD1=V,AR_CODICE,0", "IVA_1=22%,22",
               "IVA_2=senza virgola", "IVA_3=4%,04", "[ALTRO]", "K=V"});
    ImporterPreset p = CaricaPreset(fileIni(), 1);
    ASSERT_EQ(p.Iva.Count(), 2);

    // The count would say IVA_3, which holds 4%: the free key is IVA_4.
    EXPECT_TRUE(AggiungiAssociazioneIva(fileIni(), p, QStringLiteral("10%"), QStringLiteral("10")));
    EXPECT_EQ(GetIniFile(QStringLiteral("IVA_3"), QString(), fileIni(), QStringLiteral("S")), QStringLiteral("4%,04"));
    EXPECT_EQ(GetIniFile(QStringLiteral("IVA_4"), QString(), fileIni(), QStringLiteral("S")), QStringLiteral("10%,10"));
    EXPECT_EQ(CaricaPreset(fileIni(), 1).Iva.Item(QStringLiteral("10%")).Value(), QStringLiteral("10"));

    // Taken after the good association was written, so the comparison below covers that line too.
    const QStringList prima = righeIni();
    // Written out, "5,5%" would give the line "5,5%,05", which reads back as value 5 with code
    // "5%". The second value would plant a FIELD9 rule in the section, and the third would cut its
    // own line in two.
    for (const char *cattivo : {"5,5%", "22\r\nFIELD9=V,AR_P2,1", "a\nb"}) {
        EXPECT_FALSE(AggiungiAssociazioneIva(fileIni(), p, QString::fromLatin1(cattivo), QStringLiteral("05")))
            << cattivo;
        EXPECT_TRUE(p.Iva.Contiene(QString::fromLatin1(cattivo))) << "kept for the run in hand";
    }
    EXPECT_EQ(righeIni(), prima) << "the file keeps every line as it was";
}

// A supplier's VAT value with blanks around it ("  5% " in a cell) is
// learned once: written, read back and matched in one form, so the next run
// finds it instead of asking again.
TEST_F(PresetTest, AVatValueWithBlanksAroundIsLearnedOnceInTheFormItReadsBack)
{
    // The blanks around both parts are dropped on loading: " 22% , 22 " becomes 22% with code 22.
    scriviIni({"[PRESET]", "PRESET1=P", "NAME1=S", "[S]", "FIELD1=V,AR_CODICE,0", "IVA_1= 22% , 22 "});
    for (int corsa = 1; corsa <= 2; ++corsa) {
        SCOPED_TRACE(corsa);
        // Loaded afresh in each round, so the second can know 5% only from the file.
        ImporterPreset p = CaricaPreset(fileIni(), 1);
        ASSERT_TRUE(p.Iva.Contiene(QStringLiteral("22%")));
        EXPECT_EQ(p.Iva.Item(QStringLiteral("22%")).Value(), QStringLiteral("22"));
        AggiornamentoArticoli run(ctx, p, fileIni());
        QStringList domande;
        // Stands in for the user: it notes the value asked about, already without its blanks, and
        // answers with blanks around the code to show that they are removed there as well.
        run.ScegliIva = [&](const QString &, const QString &valore) {
            domande << valore;
            return QStringLiteral(" 05 ");
        };
        EXPECT_EQ(run.AbbinaIVA(QStringLiteral("Viti"), QStringLiteral("  5% ")), QStringLiteral("05"));
        EXPECT_EQ(run.AbbinaIVA(QStringLiteral("Dadi"), QStringLiteral("22% ")), QStringLiteral("22"));
        EXPECT_EQ(domande, corsa == 1 ? QStringList{QStringLiteral("5%")} : QStringList())
            << "the second run finds what the first learned";
    }
    // The answer took the first free key. IVA_3 stays empty because neither the match of "22% "
    // nor the second round writes anything.
    EXPECT_EQ(GetIniFile(QStringLiteral("IVA_2"), QString(), fileIni(), QStringLiteral("S")), QStringLiteral("5%,05"));
    EXPECT_TRUE(GetIniFile(QStringLiteral("IVA_3"), QString(), fileIni(), QStringLiteral("S")).isEmpty());
}

TEST_F(PresetTest, DepartmentsAreFoundByCodeAndAChoiceIsAppendedOnlyWhenItReadsBack)
{
    const QString cartella = TestEnv::programFolder();
    // Spelled in lower case on purpose: the lookup must find this file too, though a missing one
    // is created as DecodificaReparto.txt.
    const QString file = QDir(cartella).filePath(QStringLiteral("decodificareparto.txt"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("AB1,3\r\n\"XY\",7");   // last line without its line end
    }
    int domande = 0;
    // Builds a chooser with a fixed answer. The counter is shared by reference, while the answer
    // is copied because the parameter is gone once scegli returns.
    auto scegli = [&](int risposta) {
        return [&domande, risposta](const QString &) { ++domande; return risposta; };
    };
    // The chooser's 9 differs from the stored numbers, so a needless question would show in the
    // result as well as in the count. Codes match without regard to case, and the quotes around XY
    // are not part of the code.
    EXPECT_EQ(DecodificaReparto(cartella, QStringLiteral("ab1"), scegli(9)), 3);
    EXPECT_EQ(DecodificaReparto(cartella, QStringLiteral("xy"), scegli(9)), 7);
    EXPECT_EQ(domande, 0);

    EXPECT_EQ(DecodificaReparto(cartella, QStringLiteral("NUOVO"), scegli(5)), 5);
    EXPECT_EQ(DecodificaReparto(cartella, QStringLiteral("nuovo"), scegli(9)), 5) << "the choice was stored";
    // -1 means no choice was made; it is passed on and not stored.
    EXPECT_EQ(DecodificaReparto(cartella, QStringLiteral("NIENTE"), scegli(-1)), -1);
    EXPECT_EQ(domande, 2);

    // A code with a line break or a comma answers but is not written.
    EXPECT_EQ(DecodificaReparto(cartella, QStringLiteral("Z\r\nAB1,9"), scegli(4)), 4);
    EXPECT_EQ(DecodificaReparto(cartella, QStringLiteral("A,B"), scegli(4)), 4);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The last line had no line end, so one must be added before appending, or the file would hold
    // "XY",7NUOVO,5 on a single line. NIENTE and the two codes that cannot be written leave no
    // trace.
    EXPECT_EQ(f.readAll(), QByteArray("AB1,3\r\n\"XY\",7\r\nNUOVO,5\r\n"));

    // Missing file: created empty, then the chooser.
    const QString altra = QDir(TestEnv::dataFolder()).filePath(QStringLiteral("vuota"));
    QDir().mkpath(altra);
    EXPECT_EQ(DecodificaReparto(altra, QStringLiteral("Q"), scegli(-1)), -1);
    EXPECT_TRUE(QFile::exists(QDir(altra).filePath(QStringLiteral("DecodificaReparto.txt"))));
}

TEST_F(PresetTest, TwoCharacterCounterRunsThroughDigitsThenLetters)
{
    // The last character runs 0-9 then A-Z and carries into the first: 09 gives 0A, 0Z gives 10,
    // 9Z gives A0. The input is first brought to two capitals: blanks go, "7" is padded to 07,
    // "123" keeps its last two characters, and an empty text counts as 00.
    const std::pair<const char *, const char *> casi[] = {
        {"", "01"}, {"08", "09"}, {"09", "0A"}, {"0A", "0B"}, {"0Z", "10"}, {"9Z", "A0"},
        {"AZ", "B0"}, {"  7 ", "08"}, {"123", "24"}, {"0z", "10"},
    };
    // The callback reports an exhausted counter, so being called for one of these values is a
    // failure.
    for (const auto &[base, atteso] : casi)
        EXPECT_EQ(IncrementeNumeratoreSpec(QString::fromLatin1(base), [] { FAIL(); }), QLatin1String(atteso)) << base;
    int esaurito = 0;
    // ZZ has nothing left to carry into: the callback runs once and the result is empty instead of
    // starting over at 00.
    EXPECT_EQ(IncrementeNumeratoreSpec(QStringLiteral("ZZ"), [&] { ++esaurito; }), QString());
    EXPECT_EQ(esaurito, 1);
}

} // namespace
