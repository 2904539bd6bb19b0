// The *.vkr template file: what the reader accepts, tells and refuses, and
// the writer's exact bytes, checked against a stored file and by reading back.
#include "reports/Page.h"

#include "platform/Ansi.h"
#include "platform/AppError.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

using namespace Quindaro;

namespace {

// The reader compares the first line with this text exactly. One trailing blank or a change of
// case is enough for it to show kNonValido and give up without touching the page, and that ends as
// a message box, not as an AppError.
const QString kFirma = QStringLiteral("Zelto S.R.L. Print Template");
const QString kNonValido = QStringLiteral("Il file non \u00e8 un template di stampa valido");

// Truncating matters because ReaderCases writes every case under the same name, and a shorter file
// must not keep the tail of a longer one. The local QFile closes on return, so the bytes are on
// disk before the load. The ASSERT leaves only this helper; the calling test goes on.
void writeData(const QString &name, const QByteArray &bytes)
{
    QFile f(QDir(TestEnv::dataFolder()).filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Uses EXPECT because ASSERT needs a function returning void. The path is taken as given, so the
// callers build it from the data folder or from REPORTS_GOLDEN_DIR.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// Every line gets CR LF, the last one included, and the text becomes ANSI bytes. An empty list
// would still give one line ending, which is why the empty-file case passes QByteArray() instead.
QByteArray crlf(const QStringList &lines) { return ToAnsi(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")); }

// A page that shows whether a refused load left it alone.
void mark(Page &p)
{
    // Only the key matters here. A load that goes through replaces the collection, and the object
    // is then gone.
    p.FixedObjects()->Add(QStringLiteral("SEGNO"));
    p.setMarginTop(7);
}
// Both traces must survive, one in a collection and one in a plain property. Looking up an absent
// key is fine: Item then gives an object whose Key() is empty, so the comparison is just false.
bool marked(const Page &p)
{
    return p.FixedObjects()->Item(QStringLiteral("SEGNO"))->Key() == QStringLiteral("SEGNO") && p.MarginTop() == 7;
}

// One template file and everything its load must show. A case can expect boxes and no error, an
// error and no boxes, or neither; the loop in ReaderCases checks both sides for each case.
struct Caso
{
    const char *nome;
    QByteArray file;
    QStringList messaggi;   // the boxes shown, in order
    long errore;            // the error that ends the load, 0 for none
    // Checks on the loaded page; nullptr where there is nothing more to look at, as in the cases
    // that end in an error.
    std::function<void(const Page &)> verifica;
};

} // namespace

// Each case is written to caso.vkr, loaded into a marked page and compared by error number, box
// texts and page contents. Broken syntax or numbers end in an AppError, while a wrong signature or
// an unclosed object only shows a box and stops the reading.
TEST(TemplateFile, ReaderCases)
{
    // Builds a complete object: the key in brackets exactly as passed, blanks included, then the
    // property lines, then ENDOBJ. Cases about unclosed objects spell their lines out instead.
    auto blocco = [](const QString &key, const QStringList &props) {
        return QStringList{QLatin1Char('[') + key + QLatin1Char(']')} + props + QStringList{QStringLiteral("ENDOBJ")};
    };
    const Caso casi[] = {
        {"firma seguita da un blank", crlf({kFirma + QLatin1Char(' '), QStringLiteral("{PAGE}")}), {kNonValido}, 0,
         [](const Page &p) { EXPECT_TRUE(marked(p)); }},
        {"firma in altre maiuscole", crlf({kFirma.toUpper()}), {kNonValido}, 0,
         [](const Page &p) { EXPECT_TRUE(marked(p)); }},
        {"file vuoto", QByteArray(), {}, Errori::kInputOltreFineFile, nullptr},
        {"solo la firma", crlf({kFirma}), {}, 0,
         [](const Page &p) {
             // The mark is gone and the margin is back from 7 to 0: once the signature is accepted
             // the page starts again from its defaults, even if nothing follows.
             EXPECT_EQ(p.FixedObjects()->Count(), 0);
             EXPECT_EQ(p.RowsTop(), 2800);
             EXPECT_EQ(p.RowsHeight(), 2800);
             EXPECT_EQ(p.MarginTop(), 0);
             EXPECT_EQ(p.PageHeight(), 16840);
             // Filling a page from a file does not count as an edit, so Modified() stays false
             // after a load.
             EXPECT_FALSE(p.Modified());
         }},
        {"chiavi di pagina", crlf({kFirma, QStringLiteral("{PAGE}"), QStringLiteral("  rowheight = 300 "),
                                   QStringLiteral("ROWSPACE=150"), QStringLiteral("PAGEWIDTH=11.906"),
                                   QStringLiteral("MARGINTOP=1,5"), QStringLiteral("MARGINLEFT=2,5"),
                                   QStringLiteral("MARGINLEFT=-2,5"), QStringLiteral("COLORE=rosso"),
                                   QStringLiteral("{page}"), QStringLiteral("ROWSTOP=1")}),
         {}, 0,
         [](const Page &p) {
             // Page keys are matched whatever their case, and blanks around the key and the value
             // are dropped: "  rowheight = 300 " sets 300.
             EXPECT_EQ(p.RowHeight(), 300);
             EXPECT_EQ(p.RowSpace(), 150.0f);
             EXPECT_EQ(p.PageWidth(), 11906);     // "." groups thousands
             // The comma is the decimal mark: 1,5 lies between 1 and 2 and becomes 2, and in the
             // same way -2,5 below becomes -2, not -3. The unknown key COLORE passes without a box
             // or an error.
             EXPECT_EQ(p.MarginTop(), 2);         // halves go to the even neighbour
             EXPECT_EQ(p.MarginLeft(), -2);       // the last of two lines wins
             EXPECT_EQ(p.RowsTop(), 2800);        // "{page}" is another section
             EXPECT_FALSE(p.Modified());
         }},
        {"numero che non e' un numero", crlf({kFirma, QStringLiteral("{PAGE}"), QStringLiteral("PAGEWIDTH=larga")}),
         {}, Errori::kTipoNonCorrispondente, nullptr},
        {"numero vuoto", crlf({kFirma, QStringLiteral("{PAGE}"), QStringLiteral("PAGEWIDTH=")}), {},
         Errori::kTipoNonCorrispondente, nullptr},
        {"numero oltre 32 bit", crlf({kFirma, QStringLiteral("{PAGE}"), QStringLiteral("PAGEWIDTH=2147483648")}), {},
         Errori::kOverflow, nullptr},
        {"riga di pagina senza =", crlf({kFirma, QStringLiteral("{PAGE}"), QStringLiteral("ENDOBJ")}), {},
         Errori::kArgomentoNonValido, nullptr},
        {"parentesi sola", crlf({kFirma, QStringLiteral("{FIXEDOBJECTS}"), QStringLiteral("[")}), {},
         Errori::kArgomentoNonValido, nullptr},
        {"righe dei campi",
         crlf({kFirma, QStringLiteral("{ROWFIELDS}"), QStringLiteral("CODICE True"), QStringLiteral("ALFA -1"),
               QStringLiteral("BETA 1 2.6"), QStringLiteral("GAMMA  True"), QStringLiteral("DELTA true 2.5xyz"),
               QStringLiteral("EPSILON TRUE parola"), QStringLiteral("UNO"), QStringLiteral("A B C D"),
               QStringLiteral("{VARIABLEFIELDS}"), QStringLiteral("TOTALE 1")}),
         {}, 0,
         [](const Page &p) {
             const auto r = p.RowFields();
             // Eight lines stand in the section and six are kept. UNO has one part and "A B C D"
             // has four; a field line needs two or three, and the others are skipped silently.
             ASSERT_EQ(r->Count(), 6);
             struct Atteso { const char *nome; bool destra; qint32 tipo; };
             // The second part is true for "True" in any case and for 1, but not for -1. The third
             // is a number rounded half to even: 2.6 gives 3, 2.5xyz is read up to the x and gives
             // 2, and a word gives 0. GAMMA has two blanks, so its second part is empty and counts
             // as false.
             const Atteso attesi[] = {{"CODICE", true, 0}, {"ALFA", false, 0}, {"BETA", true, 3},
                                      {"GAMMA", false, 0}, {"DELTA", true, 2}, {"EPSILON", true, 0}};
             for (const Atteso &a : attesi) {
                 SCOPED_TRACE(a.nome);
                 const auto f = r->Item(QLatin1String(a.nome));
                 EXPECT_EQ(f->VarName, QLatin1String(a.nome));
                 EXPECT_EQ(f->AlignRight, a.destra);
                 EXPECT_EQ(f->FieldType, a.tipo);
             }
             // The line after {VARIABLEFIELDS} goes to the other collection, which is also why
             // RowFields stops at six.
             EXPECT_TRUE(p.VariableFields()->Item(QStringLiteral("TOTALE"))->AlignRight);
         }},
        {"campo ripetuto", crlf({kFirma, QStringLiteral("{ROWFIELDS}"), QStringLiteral("CODICE True"),
                                 QStringLiteral("codice False")}),
         {}, Errori::kChiaveDuplicata, nullptr},
        {"blocchi: chiavi con blank, booleani, valori",
         crlf(QStringList{kFirma, QStringLiteral("{FIXEDOBJECTS}")}
              + blocco(QStringLiteral(" AZ_LOGO "), {QStringLiteral("FONTBOLD=FALSE"), QStringLiteral("TYPE=7")})
              + blocco(QStringLiteral("B1"), {QStringLiteral("fontbold = falso"), QStringLiteral("FONTITALIC=0"),
                                              QStringLiteral("FONTUNDERLINE=")})
              + blocco(QStringLiteral("B2"), {QStringLiteral("FONTBOLD=0"), QStringLiteral("FONTITALIC=no"),
                                              QStringLiteral("Value =  a=b  "), QStringLiteral("FONTSIZE=8,25"),
                                              QStringLiteral("COLORE=1"), QStringLiteral("x=-15")})
              + blocco(QStringLiteral("B3"), {})),
         {}, 0,
         [](const Page &p) {
             const auto f = p.FixedObjects();
             ASSERT_EQ(f->Count(), 4);
             // Blanks inside the brackets belong to the key, so " AZ_LOGO " and "AZ_LOGO" are
             // different keys. The failed lookup returns an object with an empty key.
             EXPECT_TRUE(f->Item(QStringLiteral("AZ_LOGO"))->Key().isEmpty());
             EXPECT_EQ(f->Item(QStringLiteral(" AZ_LOGO "))->objType(), 7);
             // Keys are found whatever their case, but with their blanks. FONTBOLD=FALSE is one of
             // the spellings that switch a property off.
             EXPECT_FALSE(f->Item(QStringLiteral(" az_logo "))->FontBold());
             const auto b1 = f->Item(QStringLiteral("b1"));
             // A boolean is off for "FALSE" and "falso". The other values tried here, 0, "no" and
             // an empty one, switch it on, so FONTITALIC=0 gives an italic font.
             EXPECT_FALSE(b1->FontBold());
             EXPECT_TRUE(b1->FontItalic());
             EXPECT_TRUE(b1->FontUnderline());
             const auto b2 = f->Item(QStringLiteral("B2"));
             EXPECT_TRUE(b2->FontBold());
             EXPECT_TRUE(b2->FontItalic());
             // The line is split at its first equals sign only, then both sides are trimmed:
             // "Value =  a=b  " gives "a=b".
             EXPECT_EQ(b2->Value(), QStringLiteral("a=b"));
             EXPECT_EQ(b2->FontSize(), 8.25f);
             EXPECT_EQ(b2->x(), -15);
             const auto b3 = f->Item(QStringLiteral("B3"));
             // A block without properties is still a valid object and keeps the defaults: no type
             // (-1), a width of 567 and a border one wide.
             EXPECT_FALSE(b3->FontBold());
             EXPECT_EQ(b3->objType(), -1);
             EXPECT_EQ(b3->W(), 567);
             EXPECT_EQ(b3->BorderWidth(), 1);
             EXPECT_FALSE(p.Modified());
         }},
        {"riga estranea in un oggetto",
         crlf(QStringList{kFirma, QStringLiteral("{ROWOBJECTS}")}
              + blocco(QStringLiteral("ROW_C1"), {QStringLiteral("BOLD"), QStringLiteral("W=900")})),
         {QStringLiteral("Stringa 'BOLD' ignorata")}, 0,
         [](const Page &p) { EXPECT_EQ(p.RowObjects()->Item(QStringLiteral("ROW_C1"))->W(), 900); }},
        {"oggetto non chiuso prima di un altro",
         crlf(QStringList{kFirma, QStringLiteral("{FIXEDOBJECTS}")} + blocco(QStringLiteral("PRIMO"), {})
              + QStringList{QStringLiteral("[SECONDO]"), QStringLiteral("X=1"), QStringLiteral("[TERZO]"),
                            QStringLiteral("ENDOBJ"), QStringLiteral("[QUARTO]"), QStringLiteral("ENDOBJ")}),
         {QStringLiteral("Manca fine oggetto SECONDO")}, 0,
         [](const Page &p) {
             // PRIMO was closed and stays. [TERZO] arrives while SECONDO is open, so the box names
             // SECONDO and the reading ends there: TERZO and QUARTO are closed properly and are
             // still not loaded.
             EXPECT_EQ(p.FixedObjects()->Count(), 1);
             // The collections count from 1 when they are asked by position.
             EXPECT_EQ(p.FixedObjects()->Item(1)->Key(), QStringLiteral("PRIMO"));
         }},
        {"oggetto non chiuso prima di una sezione",
         crlf({kFirma, QStringLiteral("{FIXEDOBJECTS}"), QStringLiteral("[PRIMO]"), QStringLiteral("{ROWOBJECTS}")}),
         {QStringLiteral("Manca fine oggetto PRIMO")}, 0, nullptr},
        {"oggetto non chiuso alla fine",
         crlf(QStringList{kFirma, QStringLiteral("{VARIABLEOBJECTS}")} + blocco(QStringLiteral("A"), {})
              + QStringList{QStringLiteral("[B]"), QStringLiteral("X=1")}),
         {}, 0,
         [](const Page &p) {
             // An object still open at the end of the file is dropped without a box, unlike one
             // cut off by another object or by a section. Only A remains.
             EXPECT_EQ(p.VariableObjects()->Count(), 1);
             EXPECT_FALSE(p.Modified());
         }},
        {"blocchi fuori dalle sezioni di oggetti",
         crlf(QStringList{kFirma} + blocco(QStringLiteral("PRIMA"), {}) + QStringList{QStringLiteral("{PAGE}")}
              + blocco(QStringLiteral("PAGINA"), {QStringLiteral("X=1")}) + QStringList{QStringLiteral("{fixedobjects}")}
              + blocco(QStringLiteral("MINUSCOLA"), {}) + QStringList{QStringLiteral("{ROWOBJECTS}"),
                                                                      QStringLiteral("ENDOBJ"), QStringLiteral("[]"),
                                                                      QStringLiteral("X=4")}),
         {}, 0,
         [](const Page &p) {
             // Blocks before any section, under {PAGE} or under the lower-case {fixedobjects} are
             // read past without an error. In the block under {PAGE} even ENDOBJ is harmless,
             // although alone in that section it raises kArgomentoNonValido. A stray ENDOBJ and an
             // empty key add nothing either.
             EXPECT_EQ(p.FixedObjects()->Count() + p.RowObjects()->Count() + p.VariableObjects()->Count(), 0);
         }},
        {"chiave ripetuta fra gli oggetti fissi",
         crlf(QStringList{kFirma, QStringLiteral("{FIXEDOBJECTS}")} + blocco(QStringLiteral("A"), {})
              + blocco(QStringLiteral("a"), {})),
         {}, Errori::kChiaveDuplicata, nullptr},
        {"chiave ripetuta e sezioni ripetute fra gli oggetti di pagina",
         crlf(QStringList{kFirma, QStringLiteral("{VARIABLEOBJECTS}")}
              + blocco(QStringLiteral("TOT"), {QStringLiteral("NAME=primo")}) + QStringList{QStringLiteral("{PAGE}")}
              + QStringList{QStringLiteral("{VARIABLEOBJECTS}")}
              + blocco(QStringLiteral("TOT"), {QStringLiteral("NAME=secondo")}) + blocco(QStringLiteral("IVA"), {})),
         {}, 0,
         [](const Page &p) {
             // Opening the section again adds to the collection, so IVA joins TOT. For page
             // objects a repeated key keeps the first object and drops the second, while the same
             // repetition among the fixed objects raises kChiaveDuplicata.
             EXPECT_EQ(p.VariableObjects()->Count(), 2);
             EXPECT_EQ(p.VariableObjects()->Item(QStringLiteral("TOT"))->ObjName(), QStringLiteral("primo"));
         }},
        {"proprieta' non numerica", crlf(QStringList{kFirma, QStringLiteral("{ROWOBJECTS}")}
                                         + blocco(QStringLiteral("A"), {QStringLiteral("TYPE=testo")})),
         {}, Errori::kTipoNonCorrispondente, nullptr},
        {"righe finite dal solo line feed",
         ToAnsi(QStringList{kFirma, QStringLiteral("{PAGE}"), QStringLiteral("ROWHEIGHT=180"), QString()}.join(
             QLatin1Char('\n'))),
         {}, 0, [](const Page &p) { EXPECT_EQ(p.RowHeight(), 180); }},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // The recorder keeps the boxes of the whole process; without this the texts of earlier
        // cases would be compared too.
        MsgBoxRecorder::instance().clear();
        writeData(QStringLiteral("caso.vkr"), c.file);
        Page p;
        // Marked before the load, so that a refused file can be told from one that reset the page.
        mark(p);
        long errore = 0;
        // Only AppError is caught. An exception of another type ends the test as a failure, and
        // errore stays 0 when nothing is thrown.
        try {
            p.LoadFrom(QStringLiteral("caso.vkr"));
        } catch (const AppError &e) {
            errore = e.number();
        }
        EXPECT_EQ(errore, c.errore);
        EXPECT_EQ(MsgBoxRecorder::instance().texts(), c.messaggi);
        // Whatever the text, the reader's boxes have a single OK button and no icon.
        for (const MsgBoxRequest &r : MsgBoxRecorder::instance().shown()) {
            EXPECT_EQ(r.buttonSet, MsgBoxStyle::kOk);
            EXPECT_EQ(r.icon, 0);
        }
        // Calling an empty std::function throws, so the cases with nullptr have to be skipped
        // here.
        if (c.verifica)
            c.verifica(p);
    }
}

// Loading by a name that is not found, or that leads out of the data folder, shows one box and
// leaves the page as it was. Saving to such a place throws instead.
TEST(TemplateFile, MissingOrForeignPathIsNotOpened)
{
    // The name is looked up in the data folder whatever its letter case.
    writeData(QStringLiteral("FATTURA.VKR"), crlf({kFirma, QStringLiteral("{PAGE}"), QStringLiteral("ROWHEIGHT=321")}));
    Page trovato;
    trovato.LoadFrom(QStringLiteral("fattura.vkr"));
    EXPECT_EQ(trovato.RowHeight(), 321);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);

    // A template outside the data folder is never read, even when it exists.
    QFile fuori(QDir(TestEnv::programFolder()).filePath(QStringLiteral("fuori.vkr")));
    ASSERT_TRUE(fuori.open(QIODevice::WriteOnly));
    fuori.write(crlf({kFirma}));
    // Closing flushes the bytes, so the template really is complete on disk when the load refuses
    // it.
    fuori.close();
    const QString mancante = QDir(TestEnv::dataFolder()).filePath(QStringLiteral("manca.vkr"));
    const QString relativo = QStringLiteral("../program/fuori.vkr");
    const QString assoluto = fuori.fileName();
    // The box shows the full path in the data folder for a plain name, but a path that leads
    // elsewhere is shown just as the caller wrote it.
    const std::pair<QString, QString> casi[] = {
        {QStringLiteral("manca.vkr"), QStringLiteral("Errore aprendo ") + mancante},
        {relativo, QStringLiteral("Errore aprendo ") + relativo},
        {assoluto, QStringLiteral("Errore aprendo ") + assoluto},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.first.toStdString());
        MsgBoxRecorder::instance().clear();
        Page p;
        mark(p);
        p.LoadFrom(c.first);
        EXPECT_EQ(MsgBoxRecorder::instance().texts(), QStringList{c.second});
        EXPECT_TRUE(marked(p));
    }
    Page p;
    EXPECT_THROW(p.SaveTo(relativo), AppError);
}

// First the defaults, then a full page, are compared with stored bytes; the full page is then read
// back, compared property by property and saved once more. A deliberate change to the format means
// new stored files as well.
TEST(TemplateFile, WriterBytesAndRoundTrip)
{
    Page nuova;
    nuova.SaveTo(QStringLiteral("nuova.vkr"));
    EXPECT_EQ(readFile(QDir(TestEnv::dataFolder()).filePath(QStringLiteral("nuova.vkr"))),
              readFile(QStringLiteral(REPORTS_GOLDEN_DIR "/nuova.vkr")));

    // A page with one of everything, texts outside ASCII, a fractional font
    // size and a negative place.
    Page p;
    // The values differ from the defaults, so a property lost on the way shows up. Row spacing and
    // field type are set too, although the format does not carry them.
    p.setMarginLeft(-30);
    p.setRowsTop(4100);
    p.setRowSpace(180);
    p.VariableFields()->Add(QStringLiteral("TOTALE"), true, 4);
    p.RowFields()->Add(QStringLiteral("DESCRIZIONE"), false, 0);
    p.FixedObjects()->Add(QStringLiteral("AZ_LOGO"), QStringLiteral("logo"), 7, QStringLiteral("logo.png"), 200,
                          300, 1200, 2400);
    // The numbers after the value are x, y, height and width. The blanks around the text are
    // written to the file but trimmed when it is read, which the checks below allow for.
    p.RowObjects()->Add(QStringLiteral("ROW_C1"), QStringLiteral("descrizione"), 12,
                        QStringLiteral("  Caff\u00e8 \u20ac 1  "), -5, 4100, 200, 5000, QStringLiteral("x.txt"),
                        QStringLiteral("Times New Roman"), 8.25f, true, false, true, 255, 65280, 2, 1, 3, 1, 2, 40,
                        20);
    p.VariableObjects()->Add(QStringLiteral("TOT"), QStringLiteral("totale"), 1, QStringLiteral("CONTINUA ---->"),
                             9000, 15000);
    p.SaveTo(QStringLiteral("completa.vkr"));
    // A successful save marks the page as unchanged, although the setters above have just edited
    // it.
    EXPECT_FALSE(p.Modified());
    EXPECT_EQ(readFile(QDir(TestEnv::dataFolder()).filePath(QStringLiteral("completa.vkr"))),
              readFile(QStringLiteral(REPORTS_GOLDEN_DIR "/completa.vkr")));

    Page letta;
    letta.LoadFrom(QStringLiteral("completa.vkr"));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
    EXPECT_EQ(letta.MarginLeft(), -30);
    EXPECT_EQ(letta.RowsTop(), 4100);
    // The 180 set on p is lost, and the read page has the default of 200.
    EXPECT_EQ(letta.RowSpace(), 200.0f);   // never written
    // Comes from the file's contents: a template with only a signature gives 2800.
    EXPECT_EQ(letta.RowsHeight(), 2000);
    EXPECT_EQ(letta.VariableFields()->Item(1)->FieldType, 0);   // never written
    EXPECT_TRUE(letta.VariableFields()->Item(1)->AlignRight);
    EXPECT_EQ(letta.RowFields()->Item(QStringLiteral("DESCRIZIONE"))->VarName, QStringLiteral("DESCRIZIONE"));
    // Takes the read object first and the written one second. The order matters for Value, where
    // only the second is trimmed: "  Caffè € 1  " was written and "Caffè € 1" is read.
    const auto uguali = [](const repObject &a, const repObject &b) {
        EXPECT_EQ(a.Key(), b.Key());
        EXPECT_EQ(a.ObjName(), b.ObjName());
        EXPECT_EQ(a.objType(), b.objType());
        EXPECT_EQ(a.Value(), b.Value().trimmed());
        EXPECT_EQ(a.x(), b.x());
        EXPECT_EQ(a.y(), b.y());
        EXPECT_EQ(a.H(), b.H());
        EXPECT_EQ(a.W(), b.W());
        EXPECT_EQ(a.FileName(), b.FileName());
        EXPECT_EQ(a.FontName(), b.FontName());
        // Exact comparison works because 8.25 has an exact binary form; a size such as 8.1 would
        // depend on how it was rounded.
        EXPECT_EQ(a.FontSize(), b.FontSize());
        EXPECT_EQ(a.FontBold(), b.FontBold());
        EXPECT_EQ(a.FontItalic(), b.FontItalic());
        EXPECT_EQ(a.FontUnderline(), b.FontUnderline());
        EXPECT_EQ(a.ForeColor(), b.ForeColor());
        EXPECT_EQ(a.BackColor(), b.BackColor());
        EXPECT_EQ(a.Level(), b.Level());
        EXPECT_EQ(a.Alignment(), b.Alignment());
        EXPECT_EQ(a.BorderColor(), b.BorderColor());
        EXPECT_EQ(a.BorderStyle(), b.BorderStyle());
        EXPECT_EQ(a.BorderWidth(), b.BorderWidth());
        EXPECT_EQ(a.HorMargin(), b.HorMargin());
        EXPECT_EQ(a.VerMargin(), b.VerMargin());
    };
    uguali(*letta.FixedObjects()->Item(1), *p.FixedObjects()->Item(1));
    uguali(*letta.RowObjects()->Item(1), *p.RowObjects()->Item(1));
    uguali(*letta.VariableObjects()->Item(1), *p.VariableObjects()->Item(1));

    // Saved again, the read page gives the same bytes but for what is not kept.
    letta.SaveTo(QStringLiteral("ancora.vkr"));
    QByteArray atteso = readFile(QStringLiteral(REPORTS_GOLDEN_DIR "/completa.vkr"));
    // The stored file still has the blanks around the value and the second save does not, so this
    // one line is adjusted. Both texts go through ToAnsi because the file holds ANSI bytes, not
    // UTF-8.
    atteso.replace(ToAnsi(QStringLiteral("VALUE=  Caff\u00e8 \u20ac 1  ")), ToAnsi(QStringLiteral("VALUE=Caff\u00e8 \u20ac 1")));
    EXPECT_EQ(readFile(QDir(TestEnv::dataFolder()).filePath(QStringLiteral("ancora.vkr"))), atteso);
}
