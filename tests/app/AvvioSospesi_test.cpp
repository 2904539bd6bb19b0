// The start-up finishes what a program stopped right after a commit left
// behind: a staged electronic invoice whose head is stored is put in place,
// one that no head names goes, and a receipt due is not offered while the
// printer is off.
#include "ShellFixture.h"

#include "app/frmMenu.h"
#include "documents/CompilaFatturaElettronica.h"
#include "documents/ScontrinoDocumento.h"

#include <QDir>

using namespace ShellTest;

class AvvioSospesiTest : public AvvioFixture
{
};

TEST_F(AvvioSospesiTest, StagedInvoicesAreSettledByTheirHeads)
{
    negozio(QStringLiteral("Cartoleria Verdi"));
    {
        DbConnection c;
        ASSERT_TRUE(c.open(dataFile(QStringLiteral("quindaro"))));
        ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO TESDOC (TD_TIPO, TD_NUMERO, TD_NOMEFATELE) "
                                             "VALUES ('F', 1, 'IT01234567890_00001')")));
        ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO TESDOC (TD_TIPO, TD_NUMERO, TD_STATOSCONTRINO) "
                                             "VALUES ('S', 1, ?)"),
                              {int(StatoScontrino::Dovuto)}));
    }
    const QString inAttesa = CartellaFattureInAttesa(TestEnv::dataFolder() + QLatin1Char('/'));
    ASSERT_TRUE(QDir().mkpath(inAttesa));
    scriviFile(inAttesa + QStringLiteral("IT01234567890_00001.xml"), "<a/>");
    scriviFile(inAttesa + QStringLiteral("IT01234567890_00002.xml"), "<b/>");
    scriviFile(programFile(QStringLiteral("Quindaro.ini")),
               "[CONFIG]\r\nADMINPASSWORD=Cassa-2026\r\nAUTOUSERNAME=admin\r\nAUTOPASSWORD=cassa-2026\r\n");

    ASSERT_EQ(Main(ctx, TestEnv::dataFolder(), menu), EsitoAvvio::Avviato)
        << MsgBoxRecorder::instance().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(leggiFile(dataFile(QStringLiteral("DOCUMENTIELETTRONICI/IT01234567890_00001.xml"))), QByteArray("<a/>"));
    EXPECT_FALSE(QFileInfo::exists(dataFile(QStringLiteral("DOCUMENTIELETTRONICI/IT01234567890_00002.xml"))));
    EXPECT_TRUE(QDir(inAttesa).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0)
        << MsgBoxRecorder::instance().texts().join(QLatin1Char('|')).toStdString();
}
