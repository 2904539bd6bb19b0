// The start-up copy of the shipped templates into the data folder: what is
// missing arrives whole, what the shop has (in any letter case) stays, and a
// folder that cannot be read or written costs a template, never the start.
#include "reports/InstallaTemplate.h"

#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Quindaro;

namespace {

void Scrivi(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray Leggi(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString In(const QString &cartella, const QString &nome) { return QDir(cartella).filePath(nome); }

// A program folder holding every shipped template, each with its own content.
QString ProgrammaConTemplate()
{
    const QString prog = TestEnv::programFolder();
    for (const QString &nome : TemplateSpediti())
        Scrivi(In(prog, nome), "spedito " + nome.toLatin1() + "\r\n");
    return prog;
}

} // namespace

TEST(InstallaTemplate, CopiaIMancantiETieneQuelliDelNegozio)
{
    const QString prog = ProgrammaConTemplate();
    const QString dati = TestEnv::dataFolder();
    // The shop edited its invoice, and its delivery note is spelt in capitals.
    Scrivi(In(dati, "fattura.vkr"), "la fattura del negozio");
    Scrivi(In(dati, "DDT.VKR"), "il ddt del negozio");

    const EsitoInstallaTemplate esito = InstallaTemplate(prog, dati);
    EXPECT_TRUE(esito.falliti.isEmpty());
    EXPECT_EQ(esito.copiati.size(), TemplateSpediti().size() - 2);
    EXPECT_FALSE(esito.copiati.contains("fattura.vkr"));
    EXPECT_EQ(Leggi(In(dati, "fattura.vkr")), QByteArray("la fattura del negozio"));
    EXPECT_EQ(Leggi(In(dati, "DDT.VKR")), QByteArray("il ddt del negozio"));
    EXPECT_FALSE(QFileInfo::exists(In(dati, "ddt.vkr")));
    for (const QString &nome : esito.copiati) {
        SCOPED_TRACE(nome.toStdString());
        EXPECT_EQ(Leggi(In(dati, nome)), Leggi(In(prog, nome)));
        EXPECT_TRUE(QFileInfo(In(dati, nome)).isWritable()) << "the shop may edit its copy";
    }

    // A second start finds them all and copies nothing.
    Scrivi(In(dati, "lista.vkr"), "cambiata");
    const EsitoInstallaTemplate ancora = InstallaTemplate(prog, dati);
    EXPECT_TRUE(ancora.copiati.isEmpty());
    EXPECT_TRUE(ancora.falliti.isEmpty());
    EXPECT_EQ(Leggi(In(dati, "lista.vkr")), QByteArray("cambiata"));
}

TEST(InstallaTemplate, CartelleInaccessibiliNonFermanoLAvvio)
{
    const QString prog = ProgrammaConTemplate();
    const QString dati = TestEnv::dataFolder();

    // A source that cannot be read as a file, and one shipped read-only.
    QFile::remove(In(prog, "listino.vkr"));
    ASSERT_TRUE(QDir(prog).mkdir("listino.vkr"));
    ASSERT_TRUE(QFile::setPermissions(In(prog, "proforma.vkr"), QFileDevice::ReadOwner));
    EsitoInstallaTemplate esito = InstallaTemplate(prog, dati);
    EXPECT_EQ(esito.falliti, QStringList{"listino.vkr"});
    EXPECT_FALSE(QFileInfo::exists(In(dati, "listino.vkr")));
    EXPECT_TRUE(QFileInfo(In(dati, "proforma.vkr")).isWritable());
    EXPECT_EQ(QDir(dati).entryList({"*.vkr"}, QDir::Files).size(), TemplateSpediti().size() - 1);

    // A data folder nobody can create files in, not even the superuser.
    const QString chiusa = QStringLiteral("/proc");
    esito = InstallaTemplate(prog, chiusa);
    EXPECT_TRUE(esito.copiati.isEmpty());
    EXPECT_EQ(esito.falliti.size(), TemplateSpediti().size());
}

TEST(InstallaTemplate, SenzaCartellaDatiONellaCartellaProgramma)
{
    const QString prog = ProgrammaConTemplate();
    EsitoInstallaTemplate esito = InstallaTemplate(prog, In(TestEnv::dataFolder(), "non-esiste"));
    EXPECT_TRUE(esito.copiati.isEmpty() && esito.falliti.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(In(TestEnv::dataFolder(), "non-esiste")));

    // Data kept in the program folder: the shipped files are already the shop's.
    QFile::remove(In(prog, "lista.vkr"));
    esito = InstallaTemplate(prog, prog);
    EXPECT_TRUE(esito.copiati.isEmpty() && esito.falliti.isEmpty());
}
