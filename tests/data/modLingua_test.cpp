// Language texts: the look-up rules of language.dat and the switch of the
// active language file.
#include "data/modLingua.h"

#include "platform/Ansi.h"
#include "platform/AppError.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

namespace {

void scrivi(const QString &name, const QByteArray &bytes)
{
    QFile f(QDir(TestEnv::programFolder()).filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

void scriviLingua(const QString &text) { scrivi(QStringLiteral("language.dat"), ToAnsi(text)); }

} // namespace

TEST(Traduci, LookupRules)
{
    scriviLingua(QStringLiteral(
        "; texts of the program\r\n"
        "\r\n"
        "ANNULLA=Annulla\r\n"
        "senza uguale\r\n"
        "CONFERMA =Con blank nella chiave\r\n"
        "ESCI= Esci\r\n"
        "DOPPIA=prima\r\n"
        "doppia=seconda\r\n"
        "RIGHE=uno/n/due/N/tre/n/\r\n"
        "VUOTA=\r\n"
        "FORMULA=a=b=c\r\n"
        "COD.IVA=Cod. IVA\r\n"
        "IMPOSSIBILE APRIRE LA TABELLA (O IL FOGLIO)=Impossibile aprire\r\n"
        "CITTA=Città\r\n"
        "ULTIMA=senza fine riga"));

    struct Caso { const char *key; QString atteso; };
    const Caso casi[] = {
        {"ANNULLA", QStringLiteral("Annulla")},
        {"annulla", QStringLiteral("Annulla")},
        {"Annulla", QStringLiteral("Annulla")},
        {"CONFERMA", QString()},                       // the blank belongs to the key
        {"CONFERMA ", QStringLiteral("Con blank nella chiave")},
        {"ESCI", QStringLiteral(" Esci")},             // and to the text
        {"DOPPIA", QStringLiteral("prima")},
        {"RIGHE", QStringLiteral("uno\r\ndue/N/tre\r\n")},
        {"VUOTA", QStringLiteral("\r")},
        {"FORMULA", QStringLiteral("a=b=c")},
        {"cod.iva", QStringLiteral("Cod. IVA")},
        {"Impossibile aprire la tabella (o il foglio)", QStringLiteral("Impossibile aprire")},
        {"CITTA", QStringLiteral("Città")},            // Windows-1252 text
        {"ULTIMA", QStringLiteral("senza fine riga")},
        {"NESSUNA", QString()},
        {"senza uguale", QString()},
        {"", QString()},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Traduci(QString::fromUtf8(c.key)), c.atteso);
    }
}

TEST(Traduci, NewFileCountsAtOnce)
{
    scriviLingua(QStringLiteral("ANNULLA=Annulla\r\n"));
    EXPECT_EQ(Traduci(QStringLiteral("ANNULLA")), QStringLiteral("Annulla"));
    scriviLingua(QStringLiteral("ANNULLA=Cancel\r\n"));
    EXPECT_EQ(Traduci(QStringLiteral("ANNULLA")), QStringLiteral("Cancel"));
}

// A file left alone is read once; an edit of the same size is seen at once.
TEST(Traduci, AnEditOfAFileReadBeforeCountsAtOnce)
{
    scriviLingua(QStringLiteral("ANNULLA=Annulla\r\n"));
    QThread::sleep(3);
    EXPECT_EQ(Traduci(QStringLiteral("ANNULLA")), QStringLiteral("Annulla"));
    EXPECT_EQ(Traduci(QStringLiteral("annulla")), QStringLiteral("Annulla"));
    scriviLingua(QStringLiteral("ANNULLA=Abbandon\r\n"));
    EXPECT_EQ(Traduci(QStringLiteral("ANNULLA")), QStringLiteral("Abbandon"));
}

TEST(Traduci, MissingOrEmptyFileIsAnError)
{
    try {
        Traduci(QStringLiteral("ANNULLA"));
        FAIL() << "no error for a missing language.dat";
    } catch (const AppError &e) {
        EXPECT_EQ(e.number(), 53);
    }
    scriviLingua(QString());
    try {
        Traduci(QStringLiteral("ANNULLA"));
        FAIL() << "no error for an empty language.dat";
    } catch (const AppError &e) {
        EXPECT_EQ(e.number(), 62);
    }
}

// Every key the program asks for has a real text in the shipped Italian file:
// the keys written into calls of the look-up anywhere in the sources, and those
// that reach it through the windows' tables of controls and messages.
TEST(Traduci, ShippedItalianFileAnswersEveryKeyOfTheProgram)
{
    QStringList chiavi;
    const QRegularExpression chiamata(
        QStringLiteral(R"re((?:Traduci|TestoLingua)\(\s*(?:QStringLiteral|QLatin1String|QString::fromLatin1)?\(?\s*"([^"]+)")re"));
    const QDir sorgenti(QStringLiteral(QUINDARO_SOURCE_DIR));
    for (const char *cartella : {"app", "controls", "data", "einvoice", "fiscal", "platform", "registers", "settings",
                                 "shell"}) {
        QDirIterator it(sorgenti.filePath(QLatin1String(cartella)), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
            const QString testo = QString::fromUtf8(f.readAll());
            for (auto m = chiamata.globalMatch(testo); m.hasNext();)
                chiavi << m.next().captured(1);
        }
    }
    // Found in the sources at all: a changed call form would otherwise pass
    // with nothing checked.
    ASSERT_GT(chiavi.size(), 40);
    for (const char *key : {
             // main window toolbar
             "nuovodocumento", "apridocumento", "clienti", "articoli", "magazzino", "incassi", "statistiche",
             "configura", "finelavoro", "cambioutente", "LINGUA",
             // company settings labels and buttons
             "NOMEAZIENDA", "ATTIVITA", "INDIRIZZOAZ", "CAPAZ", "CITTAAZ", "TELAZ", "FAXAZ", "MAILSITOAZ", "PIVAAZ",
             "CFAZ", "CODICIIVA", "PERCORSOLOGO", "PAGAMENTODEFAULT", "TRASPORTODEFAULT", "ASPETTODEFAULT",
             "IVADEFAULT", "IVADEFAULTINTRA", "IVADEFAULTEXTRA", "NAZIONE", "PREZZIIVAINCLUSA", "CONFERMAAZIENDA",
             "UTENTI", "CONFERMADEFAULT", "ESCIDACONFIGURAZIONE", "AGGIUNGIIVA", "ELIMINAIVA", "IMPORTEXPORT",
             // company and VAT-code checks
             "NOMEAZIENDANECESSARIO", "CFPIVANECESSARI", "INSERIRENAZIONE", "CODICEIVAOBBLIGATORIO",
             "CODICEIVAGIAUSATO", "DESCRIZIONENECESSARIA",
             // mail window labels
             "CONFIGURAZIONE", "CORPOMAIL", "SERVER", "MAIL_USERNAME", "MAIL_PASSWORD", "PORT", "SSL", "FROMNAME",
             "FROMMAIL", "ATTACHMENT", "TOMAIL", "SUBJECT", "MESSAGE"})
        chiavi << QLatin1String(key);
    chiavi.removeDuplicates();

    TestEnv::installProgramFile(QStringLiteral("ITALIANO.dat"));
    ASSERT_TRUE(CopiaLingua(QStringLiteral("ITALIANO")));
    for (const QString &key : chiavi) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_FALSE(Traduci(key).trimmed().isEmpty());
    }

    // The file stays in the code page and line ends the program reads.
    QFile f(QDir(TestEnv::programFolder()).filePath(QStringLiteral("ITALIANO.dat")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    // UTF-8 text read in the code page shows "Ã" before every accented letter.
    EXPECT_FALSE(FromAnsi(bytes).contains(QChar(0x00C3)));
    EXPECT_TRUE(FromAnsi(bytes).contains(QStringLiteral("Quantità")));
}

TEST(ElencoLingue, ListsLanguageFilesOnly)
{
    scrivi(QStringLiteral("ITALIANO.dat"), "ANNULLA=Annulla\r\n");
    scrivi(QStringLiteral("English.DAT"), "ANNULLA=Cancel\r\n");
    scrivi(QStringLiteral("language.dat"), "ANNULLA=Annulla\r\n");
    scrivi(QStringLiteral("unins000.dat"), "x");
    scrivi(QStringLiteral("note.txt"), "x");
    QStringList l = ElencoLingue();
    l.sort();
    EXPECT_EQ(l, (QStringList{QStringLiteral("English"), QStringLiteral("ITALIANO")}));
}

TEST(CopiaLingua, ReplacesTheActiveFile)
{
    scrivi(QStringLiteral("ITALIANO.dat"), "ANNULLA=Annulla\r\n");
    scrivi(QStringLiteral("English.DAT"), "ANNULLA=Cancel\r\n");
    scrivi(QStringLiteral("LANGUAGE.DAT"), "ANNULLA=vecchio\r\n");

    ASSERT_TRUE(CopiaLingua(QStringLiteral("English")));
    EXPECT_EQ(Traduci(QStringLiteral("annulla")), QStringLiteral("Cancel"));
    // One active file remains, spelt as the program spells it.
    const QStringList active = QDir(TestEnv::programFolder())
        .entryList({QStringLiteral("language.dat")}, QDir::Files);
    EXPECT_EQ(active, QStringList{QStringLiteral("language.dat")});

    ASSERT_TRUE(CopiaLingua(QStringLiteral("italiano")));
    EXPECT_EQ(Traduci(QStringLiteral("ANNULLA")), QStringLiteral("Annulla"));

    // A name that is not a language file of the folder changes nothing.
    for (const char *bad : {"MANCANTE", "../ITALIANO", "language", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(CopiaLingua(QString::fromLatin1(bad)));
        EXPECT_EQ(Traduci(QStringLiteral("ANNULLA")), QStringLiteral("Annulla"));
    }
}
