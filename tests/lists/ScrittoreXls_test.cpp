// The workbook writer, checked through three readers that share nothing with
// it: libfreexl in process, Python's xlrd and LibreOffice.
#include "LetturaXls.h"
#include "lists/ScrittoreXls.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A small table with every type, texts that need two bytes a character,
// empty and Null cells, and a number kept in a text column.
struct Tabella
{
    QStringList intestazioni{QStringLiteral("CODICE"), QStringLiteral("DESCRIZIONE"), QStringLiteral("QUANTITA"),
                             QStringLiteral("PREZZO")};
    QVector<TipoColonna> tipi{TipoColonna::Testo, TipoColonna::Testo, TipoColonna::Numero, TipoColonna::Valuta};
    QVector<QVector<QVariant>> righe{
        {QStringLiteral("A001"), QStringLiteral("Caffè in grani"), 2.5, 12.3456},
        {QStringLiteral("A'02"), QStringLiteral("Tè verde 中国 €"), -1.0, 0.0},
        {QStringLiteral("A003"), QVariant(), QVariant(), 1234567.89},
        {QStringLiteral("A001"), QString(), 0.0001, QStringLiteral("non numero")},
    };
};

QString scrivi(const QTemporaryDir &dir, const Tabella &t, const QString &foglio = QStringLiteral("DATA"))
{
    ScrittoreXls w;
    EXPECT_TRUE(w.AggiungiFoglio(foglio, t.intestazioni, t.tipi)) << w.error().toStdString();
    for (const auto &r : t.righe)
        w.AggiungiRiga(r);
    const QString path = dir.filePath(QStringLiteral("prova.xls"));
    QString err;
    EXPECT_TRUE(w.Salva(path, err)) << err.toStdString();
    return path;
}

// What each cell of the table must read back as.
void controlla(const FoglioLetto &f, const Tabella &t, bool conFormato)
{
    ASSERT_EQ(f.righe.size(), t.righe.size() + 1);
    for (int c = 0; c < t.intestazioni.size(); ++c) {
        EXPECT_EQ(f.cella(0, c).tipo, CellaLetta::Testo);
        EXPECT_EQ(f.cella(0, c).testo, t.intestazioni[c]);
    }
    for (int r = 0; r < t.righe.size(); ++r) {
        for (int c = 0; c < t.intestazioni.size(); ++c) {
            SCOPED_TRACE(QStringLiteral("riga %1 colonna %2").arg(r + 1).arg(c).toStdString());
            const QVariant &v = t.righe[r][c];
            const CellaLetta &cl = f.cella(r + 1, c);
            const bool numero = t.tipi[c] != TipoColonna::Testo && !v.isNull() && v.typeId() != QMetaType::QString;
            if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty())) {
                EXPECT_EQ(cl.tipo, CellaLetta::Vuota);
            } else if (numero) {
                ASSERT_EQ(cl.tipo, CellaLetta::Numero);
                EXPECT_DOUBLE_EQ(cl.numero, v.toDouble());
                if (conFormato) {
                    EXPECT_EQ(cl.formato, t.tipi[c] == TipoColonna::Valuta ? "#,##0.00" : "General");
                }
            } else {
                ASSERT_EQ(cl.tipo, CellaLetta::Testo);
                EXPECT_EQ(cl.testo, v.toString());
            }
        }
    }
}

} // namespace

TEST(ScrittoreXls, TypedCellsReadBackByFreexlXlrdAndLibreOffice)
{
    QTemporaryDir dir;
    Tabella t;
    const QString path = scrivi(dir, t);

    QVector<FoglioLetto> fogli;
    QString err;
    ASSERT_TRUE(LeggiConFreexl(path, fogli, err)) << err.toStdString();
    ASSERT_EQ(fogli.size(), 1);
    EXPECT_EQ(fogli[0].nome, "DATA");
    controlla(fogli[0], t, false);

    ASSERT_TRUE(LeggiConXlrd(path, fogli, err)) << err.toStdString();
    ASSERT_EQ(fogli.size(), 1);
    EXPECT_EQ(fogli[0].nome, "DATA");
    controlla(fogli[0], t, true);

    QStringList csv;
    bool manca = false;
    const bool letto = LeggiConLibreOffice(path, csv, manca, err);
    if (manca)
        GTEST_SKIP() << "LibreOffice non installato";
    ASSERT_TRUE(letto) << err.toStdString();
    ASSERT_EQ(csv.size(), 1);
    // LibreOffice shows the amounts through their format, in its own
    // (English) locale.
    EXPECT_EQ(csv[0].trimmed().split(QLatin1Char('\n')).value(0).trimmed(), "CODICE,DESCRIZIONE,QUANTITA,PREZZO");
    EXPECT_TRUE(csv[0].contains(QStringLiteral("A001,Caffè in grani,2.5,12.35")));
    EXPECT_TRUE(csv[0].contains(QStringLiteral("Tè verde 中国 €")));
    EXPECT_TRUE(csv[0].contains(QStringLiteral("\"1,234,567.89\"")));
}

// Strings enough to carry the shared table over several CONTINUE records:
// short ones, one that fills most of a record in two-byte characters, texts
// longer than a record (split over CONTINUE records) and the cut of a text
// longer than a cell may hold. libfreexl reads texts split over records
// unreliably (its result changes from run to run on the same file), so it
// checks the file without the split texts and xlrd checks the whole.
TEST(ScrittoreXls, SharedStringsAcrossContinueRecords)
{
    QTemporaryDir dir;
    for (bool lunghi : {false, true}) {
        SCOPED_TRACE(lunghi ? "testi lunghi" : "testi brevi");
        ScrittoreXls w;
        ASSERT_TRUE(w.AggiungiFoglio(QStringLiteral("DATI"), {QStringLiteral("T")}, {TipoColonna::Testo}));
        QStringList attesi;
        for (int i = 0; i < 3000; ++i)
            attesi.append(QStringLiteral("riga numero %1 con testo").arg(i));
        attesi.insert(700, QString(2000, QChar(0x00E8)) + QString(2000, QChar(0x20AC)));
        if (lunghi) {
            attesi.insert(1500, QString(9000, QChar(0x00E8)) + QString(9000, QChar(0x20AC)));
            attesi.insert(2500, QString(9000, QLatin1Char('y')));
            attesi.insert(10, QString(40000, QLatin1Char('x')));
        }
        for (const QString &s : attesi)
            w.AggiungiRiga({s});
        const QString path = dir.filePath(QStringLiteral("sst.xls"));
        QString err;
        ASSERT_TRUE(w.Salva(path, err)) << err.toStdString();

        QVector<FoglioLetto> fogli;
        ASSERT_TRUE(lunghi ? LeggiConXlrd(path, fogli, err) : LeggiConFreexl(path, fogli, err)) << err.toStdString();
        ASSERT_EQ(fogli.size(), 1);
        ASSERT_EQ(fogli[0].righe.size(), attesi.size() + 1);
        for (int i = 0; i < attesi.size(); ++i) {
            const QString atteso = attesi[i].left(ScrittoreXls::kTestoMassimo);
            if (fogli[0].cella(i + 1, 0).testo != atteso) {
                ADD_FAILURE() << "riga " << i + 1;
                break;
            }
        }
    }
}

// More rows than a sheet holds: the table goes on on a second sheet with its
// header again, and the file is past the size whose sector table fits the
// header alone.
TEST(ScrittoreXls, LongTableContinuesOnFurtherSheets)
{
    QTemporaryDir dir;
    ScrittoreXls w;
    QStringList intestazioni;
    QVector<TipoColonna> tipi;
    for (int c = 0; c < 12; ++c) {
        intestazioni.append(QStringLiteral("C%1").arg(c));
        tipi.append(c == 0 ? TipoColonna::Testo : TipoColonna::Numero);
    }
    ASSERT_TRUE(w.AggiungiFoglio(QStringLiteral("DATA"), intestazioni, tipi));
    const int righe = 70000;
    for (int r = 0; r < righe; ++r) {
        QVector<QVariant> v{QStringLiteral("K%1").arg(r)};
        for (int c = 1; c < 12; ++c)
            v.append(r + c / 100.0);
        w.AggiungiRiga(v);
    }
    EXPECT_EQ(w.fogli(), QStringList({"DATA", "DATA_2"}));
    const QString path = dir.filePath(QStringLiteral("lungo.xls"));
    QString err;
    ASSERT_TRUE(w.Salva(path, err)) << err.toStdString();
    EXPECT_GT(QFileInfo(path).size(), 109LL * 128 * 512);

    for (int lettore = 0; lettore < 2; ++lettore) {
        SCOPED_TRACE(lettore == 0 ? "freexl" : "xlrd");
        QVector<FoglioLetto> fogli;
        ASSERT_TRUE(lettore == 0 ? LeggiConFreexl(path, fogli, err) : LeggiConXlrd(path, fogli, err)) << err.toStdString();
        ASSERT_EQ(fogli.size(), 2);
        EXPECT_EQ(fogli[0].nome, "DATA");
        EXPECT_EQ(fogli[1].nome, "DATA_2");
        ASSERT_EQ(fogli[0].righe.size(), ScrittoreXls::kRighePerFoglio);
        ASSERT_EQ(fogli[1].righe.size(), righe - (ScrittoreXls::kRighePerFoglio - 1) + 1);
        EXPECT_EQ(fogli[1].cella(0, 5).testo, "C5");
        EXPECT_EQ(fogli[0].cella(65535, 0).testo, "K65534");
        EXPECT_DOUBLE_EQ(fogli[0].cella(65535, 11).numero, 65534.11);
        EXPECT_EQ(fogli[1].cella(1, 0).testo, "K65535");
        EXPECT_EQ(fogli[1].cella(righe - 65535, 0).testo, QStringLiteral("K%1").arg(righe - 1));
        EXPECT_DOUBLE_EQ(fogli[1].cella(righe - 65535, 3).numero, righe - 1 + 0.03);
    }

    QStringList csv;
    bool manca = false;
    const bool letto = LeggiConLibreOffice(path, csv, manca, err);
    if (manca)
        GTEST_SKIP() << "LibreOffice non installato";
    ASSERT_TRUE(letto) << err.toStdString();
    ASSERT_EQ(csv.size(), 2);
    EXPECT_EQ(csv[0].trimmed().count(QLatin1Char('\n')) + 1, ScrittoreXls::kRighePerFoglio);
    EXPECT_EQ(csv[1].trimmed().count(QLatin1Char('\n')) + 1, righe - (ScrittoreXls::kRighePerFoglio - 1) + 1);
    EXPECT_TRUE(csv[1].trimmed().endsWith(QStringLiteral("K69999,69999.01,69999.02,69999.03,69999.04,69999.05,69999.06,"
                                                         "69999.07,69999.08,69999.09,69999.1,69999.11")));
}

TEST(ScrittoreXls, RefusesBadTablesAndKeepsOldFileOnFailedSave)
{
    ScrittoreXls w;
    for (const char *nome : {"", "A:B", "[X]", "a/b", "nome di foglio davvero troppo lungo"}) {
        SCOPED_TRACE(nome);
        EXPECT_FALSE(w.AggiungiFoglio(QString::fromUtf8(nome), {QStringLiteral("A")}, {TipoColonna::Testo}));
    }
    EXPECT_FALSE(w.AggiungiFoglio(QStringLiteral("DATA"), {}, {}));
    QStringList troppe;
    for (int i = 0; i < 257; ++i)
        troppe.append(QString::number(i));
    EXPECT_FALSE(w.AggiungiFoglio(QStringLiteral("DATA"), troppe, {}));
    ASSERT_TRUE(w.AggiungiFoglio(QStringLiteral("DATA"), {QStringLiteral("A")}, {TipoColonna::Testo}));
    EXPECT_FALSE(w.AggiungiFoglio(QStringLiteral("data"), {QStringLiteral("A")}, {TipoColonna::Testo}));

    QTemporaryDir dir;
    QString err;
    EXPECT_FALSE(w.Salva(dir.filePath(QStringLiteral("manca/prova.xls")), err));
    EXPECT_FALSE(err.isEmpty());
    // A folder in the way of the file: the save fails and leaves the folder
    // and nothing else behind.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("occupato.xls")));
    EXPECT_FALSE(w.Salva(dir.filePath(QStringLiteral("occupato.xls")), err));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"occupato.xls"}));

    // A good save replaces the old file whole.
    const QString path = dir.filePath(QStringLiteral("vecchio.xls"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("vecchio contenuto");
    }
    w.AggiungiRiga({QStringLiteral("nuovo")});
    ASSERT_TRUE(w.Salva(path, err)) << err.toStdString();
    QVector<FoglioLetto> fogli;
    ASSERT_TRUE(LeggiConFreexl(path, fogli, err)) << err.toStdString();
    EXPECT_EQ(fogli[0].cella(1, 0).testo, "nuovo");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"vecchio.xls"}));
}
