// The supplier-file readers, through the connection helper as the import
// opens them: workbooks written here (and one .xls made by LibreOffice),
// delimited text in both code pages, and the Access path.
#include "lists/LettoriOrigine.h"

#include "data/AppContext.h"
#include "data/modAdoCommon.h"
#include "platform/Ansi.h"
#include "platform/Database.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace {

struct FoglioDiProva
{
    QString nome;
    QString sheetData;   // the <row> elements
};

// A workbook from raw parts: what a spreadsheet program writes, reduced to
// the members the reader needs (no styles, no content types beyond those).
void ScriviXlsx(const QString &path, const QList<FoglioDiProva> &fogli, const QString &sharedStrings = QString())
{
    QuaZip zip(path);
    ASSERT_TRUE(zip.open(QuaZip::mdCreate));
    auto membro = [&](const QString &nome, const QString &testo) {
        QuaZipFile f(&zip);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly, QuaZipNewInfo(nome)));
        f.write(testo.toUtf8());
        f.close();
    };
    const QString ns = QStringLiteral("xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"");
    QString sheets, rels;
    for (int i = 0; i < fogli.size(); ++i) {
        QString nome = fogli[i].nome;
        nome.replace(QLatin1Char('&'), QLatin1String("&amp;")).replace(QLatin1Char('"'), QLatin1String("&quot;"));
        sheets += QStringLiteral("<sheet name=\"%1\" sheetId=\"%2\" r:id=\"rId%2\"/>").arg(nome).arg(i + 1);
        // One target absolute, the others relative, as both occur.
        rels += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"%2worksheets/sheet%1.xml\"/>")
                    .arg(i + 1)
                    .arg(i == 1 ? QStringLiteral("/xl/") : QString());
        membro(QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1),
               QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet %1><sheetData>%2</sheetData></worksheet>")
                   .arg(ns, fogli[i].sheetData));
    }
    membro(QStringLiteral("xl/workbook.xml"),
           QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook %1 xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>%2</sheets></workbook>")
               .arg(ns, sheets));
    membro(QStringLiteral("xl/_rels/workbook.xml.rels"),
           QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">%1</Relationships>")
               .arg(rels));
    if (!sharedStrings.isEmpty())
        membro(QStringLiteral("xl/sharedStrings.xml"),
               QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst %1>%2</sst>").arg(ns, sharedStrings));
    zip.close();
}

void ScriviFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Every row of a table, each value with its SQL kind: "i:12", "r:1.5",
// "t:abc", "null".
std::vector<QStringList> Righe(DbConnection &conn, const QString &tabella, QStringList *colonne = nullptr)
{
    std::vector<QStringList> out;
    Recordset rs;
    EXPECT_TRUE(rs.open(conn, QStringLiteral("SELECT * FROM ") + IdentificatoreSql(tabella))) << conn.lastErrorText().toStdString();
    if (colonne) {
        colonne->clear();
        for (int i = 0; i < rs.fieldCount(); ++i)
            *colonne << rs.fieldName(i);
    }
    Recordset tipi;
    for (; !rs.Eof(); rs.MoveNext()) {
        QStringList riga;
        for (int i = 0; i < rs.fieldCount(); ++i) {
            const QVariant v = rs.Value(i);
            if (v.isNull())
                riga << QStringLiteral("null");
            else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
                riga << QStringLiteral("i:") + v.toString();
            else if (v.typeId() == QMetaType::Double)
                riga << QStringLiteral("r:") + QString::number(v.toDouble(), 'g', 15);
            else
                riga << QStringLiteral("t:") + v.toString();
        }
        out.push_back(riga);
    }
    return out;
}

class LettoriOrigine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegistraLettoriOrigine();
        ASSERT_TRUE(m_dir.isValid());
    }
    QString file(const QString &nome) const { return m_dir.filePath(nome); }

    // Opens a source as the import window does: messages on.
    bool apri(DbConnection &conn, const QString &path, TipoConnessione kind, bool header = true,
              const QString &sep = QString())
    {
        return ApriConnessione(m_ctx, conn, path, int(kind), QString(), QString(), false, QString(), false,
                               kModeCondivisa, header, sep);
    }

    AppContext m_ctx;
    QTemporaryDir m_dir;
};

// ---- delimited text ----

TEST_F(LettoriOrigine, DelimitedTextSplitsQuotedFieldsAndTypesWholeColumns)
{
    // Quoted separators and line breaks, doubled quotes, CRLF and LF mixed,
    // a short and a long row, a blank line, no line break at the end.
    const QByteArray testo =
        "Codice;Descrizione;Costo;Qta\r\n"
        "00123;\"Vite; \"\"M3\"\"\";1,5;10\n"
        "A7;\"Dado\r\nlungo\";2;-3\r\n"
        "\r\n"
        "B;;12.25\n"
        "C;x;0,5;4;extra";
    ScriviFile(file(QStringLiteral("listino.csv")), testo);
    DbConnection conn;
    ASSERT_TRUE(apri(conn, file(QStringLiteral("listino.csv")), TipoConnessione::TestoDelimitato, true, QStringLiteral(";")));
    EXPECT_EQ(TabelleOrigine(conn), QStringList{QStringLiteral("listino.csv")});
    QStringList colonne;
    const auto righe = Righe(conn, QStringLiteral("listino.csv"), &colonne);
    EXPECT_EQ(colonne, (QStringList{"Codice", "Descrizione", "Costo", "Qta", "F5"}));
    ASSERT_EQ(righe.size(), 4u);
    // "00123" would lose its zeros as a number: the whole column stays text.
    EXPECT_EQ(righe[0], (QStringList{"t:00123", "t:Vite; \"M3\"", "r:1.5", "i:10", "null"}));
    EXPECT_EQ(righe[1], (QStringList{"t:A7", "t:Dado\r\nlungo", "i:2", "i:-3", "null"}));
    EXPECT_EQ(righe[2], (QStringList{"t:B", "null", "r:12.25", "null", "null"}));
    EXPECT_EQ(righe[3], (QStringList{"t:C", "t:x", "r:0.5", "i:4", "t:extra"}));

    // The bracketed query of the import finds the table by its file name.
    Recordset rs;
    ASSERT_TRUE(ApriRecordset(m_ctx, rs, QStringLiteral("SELECT * FROM [listino.csv]"), {},
                              Recordset::Cursor::ForwardOnly, false, &conn));
    EXPECT_EQ(rs.Str(QStringLiteral("Codice")), QStringLiteral("00123"));
}

TEST_F(LettoriOrigine, DelimitedTextFieldEdges)
{
    // Each text without a header: its records as the table holds them.
    struct Caso
    {
        const char *nome;
        QByteArray testo;
        std::vector<QStringList> righe;
    };
    const std::vector<Caso> casi = {
        // Text after a closing quote belongs to the field; "" alone is no value.
        {"dopo.csv", "\"ab\"cd;\"\";\"x\"\"\"\n", {{"t:abcd", "null", "t:x\""}}},
        // A separator at the very end adds an empty field.
        {"fine.csv", "a;b;", {{"t:a", "t:b", "null"}}},
        // Signs and both decimal separators; a number column with one text stays text.
        {"numeri.csv", "+5;-0,5;7\n-12;3.25;x\n", {{"i:5", "r:-0.5", "t:7"}, {"i:-12", "r:3.25", "t:x"}}},
        // Blank lines between records are no records.
        {"vuote.csv", "\n\r\na\n\n\nb\n", {{"t:a"}, {"t:b"}}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        ScriviFile(file(QString::fromLatin1(c.nome)), c.testo);
        DbConnection conn;
        ASSERT_TRUE(apri(conn, file(QString::fromLatin1(c.nome)), TipoConnessione::TestoDelimitato, false, QStringLiteral(";")));
        EXPECT_EQ(Righe(conn, QString::fromLatin1(c.nome)), c.righe);
    }
}

// A quote opened and never closed would swallow every record after it: the
// file is refused with the line where the quote opens, nothing is loaded.
TEST_F(LettoriOrigine, AnUnclosedQuoteIsToldWithItsLineAndNothingIsMerged)
{
    struct Caso
    {
        const char *nome;
        QByteArray testo;
        int riga;
    };
    const Caso casi[] = {
        {"aperta.csv", "a;\"b;c\nd", 1},
        // A closed quoted field with a line break inside counts its lines.
        {"dopo.csv", "Codice;Descrizione\r\nA1;\"Vite\r\nlunga\"\r\nA2;\"Dado M3;2\r\nA3;Rondella;1\r\n", 4},
        {"fine.csv", "A1;x\nA2;y\nA3;\"", 3},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        ScriviFile(file(QString::fromLatin1(c.nome)), c.testo);
        MsgBoxRecorder::instance().clear();
        DbConnection conn;
        EXPECT_FALSE(apri(conn, file(QString::fromLatin1(c.nome)), TipoConnessione::TestoDelimitato, true,
                          QStringLiteral(";")));
        EXPECT_FALSE(conn.isOpen());
        ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
        const QString testo = MsgBoxRecorder::instance().last().text;
        EXPECT_TRUE(testo.contains(QStringLiteral("virgolette aperte alla riga %1 ").arg(c.riga))) << testo.toStdString();
        EXPECT_TRUE(testo.contains(QString::fromLatin1(c.nome))) << testo.toStdString();
    }
}

TEST_F(LettoriOrigine, DelimitedTextCodePagesSeparatorsAndHeaderFlag)
{
    struct Caso
    {
        const char *nome;
        QByteArray bytes;
        QString separatore;
        bool header;
        QStringList colonne;
        QStringList primaRiga;
    };
    const QString accentata = QStringLiteral("Caffè € 1°");
    const std::vector<Caso> casi = {
        {"ansi.txt", ToAnsi(QStringLiteral("a,b\r\n") + accentata + QStringLiteral(",2\r\n")), QString(), true,
         {"a", "b"}, {QStringLiteral("t:") + accentata, "i:2"}},
        {"utf8.txt", QByteArray("\xEF\xBB\xBF") + QStringLiteral("a\tb\n") .toUtf8() + accentata.toUtf8() + "\t2\n",
         QStringLiteral("TAB"), true, {"a", "b"}, {QStringLiteral("t:") + accentata, "i:2"}},
        {"utf8senza.txt", QStringLiteral("a;b\r\n").toUtf8() + accentata.toUtf8() + ";2\r\n", QStringLiteral(";"), true,
         {"a", "b"}, {QStringLiteral("t:") + accentata, "i:2"}},
        // Without a header the first line is data and the columns are F1, F2.
        {"senza.txt", "x|1\ny|2\n", QStringLiteral("|"), false, {"F1", "F2"}, {"t:x", "i:1"}},
        // Empty and repeated headings.
        {"doppie.txt", "Nome,,nome,F2,Cod.art.\n1,2,3,4,5\n", QString(), true, {"Nome", "F2", "F3", "F4", "Cod#art#"},
         {"i:1", "i:2", "i:3", "i:4", "i:5"}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        ScriviFile(file(QString::fromLatin1(c.nome)), c.bytes);
        DbConnection conn;
        ASSERT_TRUE(apri(conn, file(QString::fromLatin1(c.nome)), TipoConnessione::TestoDelimitato, c.header, c.separatore));
        QStringList colonne;
        const auto righe = Righe(conn, QString::fromLatin1(c.nome), &colonne);
        EXPECT_EQ(colonne, c.colonne);
        ASSERT_FALSE(righe.empty());
        EXPECT_EQ(righe[0], c.primaRiga);
    }
}

TEST_F(LettoriOrigine, ANameWithQuotesBecomesASafeIdentifier)
{
    // A heading and a file name built to break out of a quoted identifier.
    ScriviFile(file(QStringLiteral("x\"; DROP TABLE t; --.csv")), "a\"b,\"c\"\"); --\"\n1,2\n");
    DbConnection conn;
    ASSERT_TRUE(apri(conn, file(QStringLiteral("x\"; DROP TABLE t; --.csv")), TipoConnessione::TestoDelimitato));
    const QString tabella = QStringLiteral("x\"; DROP TABLE t; --.csv");
    EXPECT_EQ(TabelleOrigine(conn), QStringList{tabella});
    EXPECT_EQ(conn.columns(tabella), (QStringList{"a\"b", "c\"); --"}));
    EXPECT_EQ(Righe(conn, tabella).size(), 1u);
    EXPECT_EQ(IdentificatoreSql(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
}

TEST_F(LettoriOrigine, AMissingFileIsReportedAndLeavesTheConnectionClosed)
{
    const struct
    {
        TipoConnessione kind;
        const char *nome;
    } casi[] = {
        {TipoConnessione::TestoDelimitato, "manca.csv"},
        {TipoConnessione::Excel97, "manca.xls"},
        {TipoConnessione::Excel2007, "manca.xlsx"},
        {TipoConnessione::Database, "manca.mdb"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        MsgBoxRecorder::instance().clear();
        DbConnection conn;
        EXPECT_FALSE(apri(conn, file(QString::fromLatin1(c.nome)), c.kind));
        EXPECT_FALSE(conn.isOpen());
        ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
        EXPECT_TRUE(MsgBoxRecorder::instance().last().text.contains(QString::fromLatin1(c.nome)))
            << MsgBoxRecorder::instance().last().text.toStdString();
    }
}

// ---- .xlsx ----

TEST_F(LettoriOrigine, XlsxCellKindsSharedAndInlineStringsAndTheUsedRange)
{
    // Shared strings with a rich run and a phonetic run; the data begins at
    // B2, one cell without a reference, an empty row inside the range.
    const QString condivise = QStringLiteral(
        "<si><t>Codice</t></si>"
        "<si><t>Descr</t></si>"
        "<si><r><t>Vite </t></r><r><rPr><b/></rPr><t xml:space=\"preserve\">M3 </t></r><rPh><t>ignorata</t></rPh></si>"
        "<si><t>Prezzo</t></si>");
    const QString dati = QStringLiteral(
        "<row r=\"2\"><c r=\"B2\" t=\"s\"><v>0</v></c><c r=\"C2\" t=\"s\"><v>1</v></c><c r=\"D2\" t=\"s\"><v>3</v></c>"
        "<c r=\"E2\" t=\"inlineStr\"><is><t>Attivo</t></is></c><c r=\"F2\"><v>1</v></c></row>"
        "<row r=\"3\"><c r=\"B3\" t=\"inlineStr\"><is><t>00123</t></is></c><c r=\"C3\" t=\"s\"><v>2</v></c>"
        "<c r=\"D3\"><v>12.5</v></c><c r=\"E3\" t=\"b\"><v>1</v></c><c r=\"F3\" t=\"e\"><v>#N/A</v></c></row>"
        "<row r=\"5\"><c r=\"B5\" t=\"str\"><f>A1</f><v>calcolato</v></c><c><v>3</v></c><c r=\"D5\" s=\"1\"/>"
        "<c r=\"E5\" t=\"b\"><v>0</v></c><c r=\"F5\" t=\"d\"><v>2024-12-31T12:00:00</v></c></row>");
    ScriviXlsx(file(QStringLiteral("l.xlsx")), {{QStringLiteral("Foglio1"), dati}}, condivise);
    DbConnection conn;
    ASSERT_TRUE(apri(conn, file(QStringLiteral("l.xlsx")), TipoConnessione::Excel2007));
    EXPECT_EQ(TabelleOrigine(conn), QStringList{QStringLiteral("Foglio1$")});
    QStringList colonne;
    const auto righe = Righe(conn, QStringLiteral("Foglio1$"), &colonne);
    // A numeric heading names its column by its text.
    EXPECT_EQ(colonne, (QStringList{"Codice", "Descr", "Prezzo", "Attivo", "1"}));
    ASSERT_EQ(righe.size(), 3u);
    EXPECT_EQ(righe[0], (QStringList{"t:00123", "t:Vite M3 ", "r:12.5", "i:-1", "null"}));
    EXPECT_EQ(righe[1], (QStringList{"null", "null", "null", "null", "null"}));
    EXPECT_EQ(righe[2], (QStringList{"t:calcolato", "i:3", "null", "i:0", "r:45657.5"}));

    // Without the header flag the heading row is data, columns F1 ...
    DbConnection senza;
    ASSERT_TRUE(apri(senza, file(QStringLiteral("l.xlsx")), TipoConnessione::Excel2007, false));
    const auto tutte = Righe(senza, QStringLiteral("Foglio1$"), &colonne);
    EXPECT_EQ(colonne, (QStringList{"F1", "F2", "F3", "F4", "F5"}));
    ASSERT_EQ(tutte.size(), 4u);
    EXPECT_EQ(tutte[0][0], QStringLiteral("t:Codice"));
}

// A reference past a sheet's limits names no real cell (a hostile file's
// row 1,000,000,000, column letters or digits that would overflow): the file
// is refused at once with the reference named. Within the limits only the
// cells there are count: a wider row later adds its columns.
TEST_F(LettoriOrigine, XlsxRefusesReferencesPastASheetsLimits)
{
    struct Caso
    {
        const char *nome;
        QString dati;
        QString detto;   // part of the message
    };
    const QString a1 = QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
    const Caso casi[] = {
        {"miliardo.xlsx", a1 + "<row r=\"1000000000\"><c r=\"A1000000000\"><v>2</v></c></row>",
         "\"1000000000\" è fuori dai limiti"},
        {"riga.xlsx", a1 + "<row r=\"1048577\"><c><v>2</v></c></row>", "\"1048577\" è fuori dai limiti"},
        {"lettere.xlsx", "<row r=\"1\"><c r=\"" + QString(40, QLatin1Char('A')) + "1\"><v>1</v></c></row>",
         "la cella \"AAAA"},
        {"cifre.xlsx", "<row r=\"1\"><c r=\"A" + QString(30, QLatin1Char('9')) + "\"><v>1</v></c></row>",
         "la cella \"A999"},
        {"colonna.xlsx", "<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>", "la cella \"XFE1\" è fuori dai limiti"},
        {"riga diversa.xlsx", "<row r=\"2\"><c r=\"B7\"><v>1</v></c></row>", "non appartiene alla riga 2"},
        {"troppe.xlsx", "<row r=\"1\"><c r=\"XFD1\"><v>1</v></c></row>", "colonne"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        ScriviXlsx(file(QString::fromLatin1(c.nome)), {{QStringLiteral("Listino"), c.dati}});
        MsgBoxRecorder::instance().clear();
        DbConnection conn;
        EXPECT_FALSE(apri(conn, file(QString::fromLatin1(c.nome)), TipoConnessione::Excel2007));
        EXPECT_FALSE(conn.isOpen());
        ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
        const QString testo = MsgBoxRecorder::instance().last().text;
        EXPECT_TRUE(testo.contains(QStringLiteral("foglio Listino: ")) && testo.contains(c.detto)) << testo.toStdString();
    }

    ScriviXlsx(file(QStringLiteral("largo.xlsx")),
               {{QStringLiteral("F"), QStringLiteral("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is></c></row>"
                                                     "<row r=\"2\"><c r=\"A2\"><v>1</v></c></row>"
                                                     "<row r=\"3\"><c r=\"A3\"><v>2</v></c><c r=\"D3\"><v>4</v></c></row>")}});
    DbConnection conn;
    ASSERT_TRUE(apri(conn, file(QStringLiteral("largo.xlsx")), TipoConnessione::Excel2007));
    QStringList colonne;
    const auto righe = Righe(conn, QStringLiteral("F$"), &colonne);
    EXPECT_EQ(colonne, (QStringList{"a", "F2", "F3", "F4"}));
    ASSERT_EQ(righe.size(), 2u);
    EXPECT_EQ(righe[0], (QStringList{"i:1", "null", "null", "null"}));
    EXPECT_EQ(righe[1], (QStringList{"i:2", "null", "null", "i:4"}));
}

TEST_F(LettoriOrigine, XlsxSheetsKeepTheirOrderAndOddNamesAreQuoted)
{
    ScriviXlsx(file(QStringLiteral("s.xlsx")),
               {{QStringLiteral("Zeta"), QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")},
                {QStringLiteral("Listino prezzi"), QStringLiteral("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Codice</t></is></c></row>"
                                                                  "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>X1</t></is></c></row>")},
                {QStringLiteral("a]\"b"), QString()}});
    DbConnection conn;
    ASSERT_TRUE(apri(conn, file(QStringLiteral("s.xlsx")), TipoConnessione::Excel2007));
    EXPECT_EQ(TabelleOrigine(conn), (QStringList{"Zeta$", "Listino prezzi$", "a]\"b$"}));
    // The import's two attempts: the name as given fails silently, the
    // name with "$" opens.
    Recordset rs;
    EXPECT_FALSE(ApriRecordset(m_ctx, rs, QStringLiteral("SELECT * FROM [Listino prezzi]"), {},
                               Recordset::Cursor::ForwardOnly, true, &conn));
    ASSERT_TRUE(ApriRecordset(m_ctx, rs, QStringLiteral("SELECT * FROM [Listino prezzi$]"), {},
                              Recordset::Cursor::ForwardOnly, true, &conn));
    EXPECT_EQ(rs.Str(QStringLiteral("Codice")), QStringLiteral("X1"));
    // An empty sheet is a table with one column and no rows.
    QStringList colonne;
    EXPECT_TRUE(Righe(conn, QStringLiteral("a]\"b$"), &colonne).empty());
    EXPECT_EQ(colonne, QStringList{QStringLiteral("F1")});
}

TEST_F(LettoriOrigine, ABrokenWorkbookIsRefusedWithAMessage)
{
    struct Caso
    {
        const char *nome;
        TipoConnessione kind;
    };
    ScriviFile(file(QStringLiteral("testo.xlsx")), "non sono uno zip");
    ScriviFile(file(QStringLiteral("testo.xls")), "non sono un file excel");
    // A shared string index past the table.
    ScriviXlsx(file(QStringLiteral("indice.xlsx")),
               {{QStringLiteral("F"), QStringLiteral("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>4</v></c></row>")}},
               QStringLiteral("<si><t>a</t></si>"));
    for (const Caso &c : {Caso{"testo.xlsx", TipoConnessione::Excel2007}, Caso{"testo.xls", TipoConnessione::Excel97},
                          Caso{"indice.xlsx", TipoConnessione::Excel2007}}) {
        SCOPED_TRACE(c.nome);
        MsgBoxRecorder::instance().clear();
        DbConnection conn;
        EXPECT_FALSE(apri(conn, file(QString::fromLatin1(c.nome)), c.kind));
        EXPECT_FALSE(conn.isOpen());
        EXPECT_EQ(MsgBoxRecorder::instance().count(), 1);
    }
}

// ---- .xls ----

// What listino.xls (made by LibreOffice from tests/lists/data/listino.py)
// and the same workbook through the .xlsx reader both hold.
void ControllaListino(DbConnection &conn)
{
    EXPECT_EQ(TabelleOrigine(conn), (QStringList{"Listino prezzi$", "Foglio2$"}));
    QStringList colonne;
    const auto righe = Righe(conn, QStringLiteral("Listino prezzi$"), &colonne);
    EXPECT_EQ(colonne, (QStringList{"Codice", "Descrizione", "Prezzo", "Data"}));
    ASSERT_EQ(righe.size(), 4u);
    EXPECT_EQ(righe[0], (QStringList{"t:A001", "t:Vite M3", "r:1.5", "i:45657"}));
    EXPECT_EQ(righe[1], (QStringList{"t:00123", "t:Dado \"speciale\"", "i:2", "null"}));
    EXPECT_EQ(righe[2], (QStringList{"null", "null", "null", "null"}));
    EXPECT_EQ(righe[3], (QStringList{"t:B7", QStringLiteral("t:Rondella àè"), "r:3.25", "null"}));
    // The second sheet's used range begins at B2.
    const auto f2 = Righe(conn, QStringLiteral("Foglio2$"), &colonne);
    EXPECT_EQ(colonne, (QStringList{"x", "F2"}));
    ASSERT_EQ(f2.size(), 1u);
    EXPECT_EQ(f2[0], (QStringList{"null", "i:7"}));
}

TEST_F(LettoriOrigine, XlsFromLibreOfficeReadsSheetsTypesAndDates)
{
    const QString fixture = QDir(TestEnv::sourceFolder()).filePath(QStringLiteral("tests/lists/data/listino.xls"));
    ASSERT_TRUE(QFile::exists(fixture));
    DbConnection conn;
    ASSERT_TRUE(apri(conn, fixture, TipoConnessione::Excel97));
    ControllaListino(conn);
}

// The .xls reader runs in a process of its own beside the program: a
// reader that a crafted file brings down, or that writes what no workbook
// holds, fails only that file, with the reader's message. The stand-ins
// below write the records a reader would.
TEST_F(LettoriOrigine, XlsIsReadInAProcessOfItsOwnAndWhatItWritesIsChecked)
{
    EXPECT_TRUE(QFileInfo(LettoreXls()).isExecutable()) << LettoreXls().toStdString();
    EXPECT_EQ(QFileInfo(LettoreXls()).absolutePath(), QFileInfo(QCoreApplication::applicationFilePath()).absolutePath())
        << "shipped beside the program";
    ScriviFile(file(QStringLiteral("l.xls")), "qualunque");
    // Records: type, length (4 bytes), payload; printf's octal escapes.
    const char *foglio = "F\\003\\000\\000\\000abc";
    const char *dimensioni = "D\\006\\000\\000\\000\\002\\000\\000\\000\\001\\000";
    struct Caso
    {
        const char *nome;
        QByteArray corpo;   // of the shell script
        const char *detto;
    };
    const Caso casi[] = {
        {"cade", QByteArray("printf '") + foglio + "'\nkill -SEGV $$\n", "non è una cartella di lavoro Excel 97-2003"},
        {"muto", "exit 0\n", "non è una cartella di lavoro Excel 97-2003"},
        {"protetto", "printf 'E\\001\\000\\000\\000\\002'\n", "è protetto da password"},
        {"fuori", QByteArray("printf '") + foglio + dimensioni
                      + "C\\017\\000\\000\\000\\007\\000\\000\\000\\000\\000\\001\\001\\000\\000\\000\\000\\000\\000\\000Z\\000\\000\\000\\000'\n",
         "non è una cartella di lavoro Excel 97-2003"},
        {"enorme", "printf 'F\\377\\377\\377\\177'\n", "non è una cartella di lavoro Excel 97-2003"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        const QString script = file(QString::fromLatin1(c.nome) + QStringLiteral(".sh"));
        ScriviFile(script, "#!/bin/sh\n" + c.corpo);
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ImpostaLettoreXls(script);
        MsgBoxRecorder::instance().clear();
        DbConnection conn;
        EXPECT_FALSE(apri(conn, file(QStringLiteral("l.xls")), TipoConnessione::Excel97));
        EXPECT_FALSE(conn.isOpen());
        ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
        EXPECT_TRUE(MsgBoxRecorder::instance().last().text.contains(QString::fromUtf8(c.detto)))
            << MsgBoxRecorder::instance().last().text.toStdString();
    }
    ImpostaLettoreXls(QString());

    // The real reader on damaged copies of a real workbook: each one is read
    // or refused with one message, and the program goes on.
    QFile originale(QDir(TestEnv::sourceFolder()).filePath(QStringLiteral("tests/lists/data/listino.xls")));
    ASSERT_TRUE(originale.open(QIODevice::ReadOnly));
    const QByteArray byte = originale.readAll();
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        QByteArray guasto = byte;
        const int da = 512 + int((qint64(i) * 7919 * 13) % qMax(1, int(guasto.size()) - 600));
        for (int k = 0; k < 64; ++k)
            guasto[da + k] = char(0xFF - guasto[da + k]);
        ScriviFile(file(QStringLiteral("guasto.xls")), guasto);
        MsgBoxRecorder::instance().clear();
        DbConnection conn;
        if (!apri(conn, file(QStringLiteral("guasto.xls")), TipoConnessione::Excel97))
            EXPECT_EQ(MsgBoxRecorder::instance().count(), 1);
    }
}

TEST_F(LettoriOrigine, XlsAndXlsxOfOneWorkbookReadAlike)
{
    // The workbook of the fixture written here, converted by LibreOffice
    // when it is installed: both readers must load the same tables.
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    const QString script = QDir(TestEnv::sourceFolder()).filePath(QStringLiteral("tests/lists/data/listino.py"));
    QProcess py;
    py.setWorkingDirectory(m_dir.path());
    py.start(QStringLiteral("python3"), {script});
    ASSERT_TRUE(py.waitForFinished(60000));
    ASSERT_EQ(py.exitCode(), 0);
    DbConnection x;
    ASSERT_TRUE(apri(x, file(QStringLiteral("listino.xlsx")), TipoConnessione::Excel2007));
    {
        SCOPED_TRACE("xlsx");
        ControllaListino(x);
    }
    QProcess lo;
    lo.setWorkingDirectory(m_dir.path());
    lo.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + m_dir.filePath(QStringLiteral("lo")),
                       QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("xls"),
                       QStringLiteral("--outdir"), m_dir.filePath(QStringLiteral("out")), file(QStringLiteral("listino.xlsx"))});
    ASSERT_TRUE(lo.waitForFinished(180000));
    DbConnection conn;
    ASSERT_TRUE(apri(conn, m_dir.filePath(QStringLiteral("out/listino.xls")), TipoConnessione::Excel97));
    SCOPED_TRACE("xls");
    ControllaListino(conn);
}

// ---- Access ----

// A real Access 97 database, written by tests/lists/data/accesso.py (no
// tool at hand writes one), read back row by row: each user table under its
// own name, the system tables left out, every kind of value as the import
// takes it.
TEST_F(LettoriOrigine, AnAccessDatabaseIsReadRowByRow)
{
    const QString script = QDir(TestEnv::sourceFolder()).filePath(QStringLiteral("tests/lists/data/accesso.py"));
    QProcess py;
    py.start(QStringLiteral("python3"), {script, file(QStringLiteral("listino.mdb"))});
    ASSERT_TRUE(py.waitForFinished(60000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();

    DbConnection conn;
    ASSERT_TRUE(apri(conn, file(QStringLiteral("listino.mdb")), TipoConnessione::Database));
    EXPECT_EQ(TabelleOrigine(conn), (QStringList{"Listino", "Vuota"}));
    QStringList colonne;
    const auto righe = Righe(conn, QStringLiteral("Listino"), &colonne);
    EXPECT_EQ(colonne, (QStringList{"Codice", "Descrizione", "Costo", "Pezzi", "Peso", "Attivo", "Note"}));
    ASSERT_EQ(righe.size(), 3u);
    EXPECT_EQ(righe[0], (QStringList{"t:A001", "t:Vite M3", "r:1.5", "i:100", "r:0.25", "i:-1", "null"}));
    EXPECT_EQ(righe[1], (QStringList{"t:00123", QStringLiteral("t:Caffè \"speciale\""), "r:12.3456", "i:-3", "null",
                                     "i:0", "t:tostato"}));
    EXPECT_EQ(righe[2], (QStringList{"t:B7", "null", "null", "null", "i:2", "i:-1", "null"}));
    EXPECT_TRUE(Righe(conn, QStringLiteral("Vuota"), &colonne).empty());
    EXPECT_EQ(colonne, QStringList{QStringLiteral("Solo")});

    // The import's own query on it.
    Recordset rs;
    ASSERT_TRUE(ApriRecordset(m_ctx, rs, QStringLiteral("SELECT * FROM Listino"), {}, Recordset::Cursor::ForwardOnly,
                              false, &conn));
    EXPECT_EQ(rs.Str(QStringLiteral("Descrizione")), QStringLiteral("Vite M3"));
}

TEST_F(LettoriOrigine, AccessFilesAreToldApartAndAFakeOneIsRefused)
{
    // The name or the file's opening marks an Access database, and a file
    // that only looks like one fails with the reader's message instead of
    // opening as ours.
    ScriviFile(file(QStringLiteral("finto.mdb")), "non sono un database");
    ScriviFile(file(QStringLiteral("marcato.dat")), QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(2048, '\0'));
    ScriviFile(file(QStringLiteral("altro.dat")), "SQLite format 3");
    EXPECT_TRUE(FileAccess(file(QStringLiteral("finto.mdb"))));
    EXPECT_TRUE(FileAccess(file(QStringLiteral("LISTA.ACCDB"))));
    EXPECT_TRUE(FileAccess(file(QStringLiteral("marcato.dat"))));
    EXPECT_FALSE(FileAccess(file(QStringLiteral("altro.dat"))));
    for (const char *nome : {"finto.mdb", "marcato.dat"}) {
        SCOPED_TRACE(nome);
        MsgBoxRecorder::instance().clear();
        DbConnection conn;
        EXPECT_FALSE(apri(conn, file(QString::fromLatin1(nome)), TipoConnessione::Database));
        EXPECT_FALSE(conn.isOpen());
        ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
        EXPECT_TRUE(MsgBoxRecorder::instance().last().text.contains(QStringLiteral("Access")))
            << MsgBoxRecorder::instance().last().text.toStdString();
    }
}

} // namespace
