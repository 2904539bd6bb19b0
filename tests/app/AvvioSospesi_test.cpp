// The start-up finishes what a program stopped right after a commit left
// behind: a staged electronic invoice whose head is stored is put in place,
// one that no head names goes, and a receipt due is not offered while the
// printer is off.
#include "ShellFixture.h"

#include "app/frmMenu.h"
#include "documents/CompilaFatturaElettronica.h"
#include "documents/ScontrinoDocumento.h"
#include "support/NegozioAggiornato.h"

#include <QDir>

using namespace ShellTest;

class AvvioSospesiTest : public AvvioFixture
{
protected:
    // The start registers how the toolbar opens every window: the other
    // tests of this program find none registered.
    void TearDown() override
    {
        AvvioFixture::TearDown();
        for (auto f : {frmMenu::Finestra::NuovoDocumento, frmMenu::Finestra::ApriDocumento, frmMenu::Finestra::Clienti,
                       frmMenu::Finestra::Articoli, frmMenu::Finestra::Magazzino, frmMenu::Finestra::Incassi,
                       frmMenu::Finestra::Statistiche})
            frmMenu::RegistraFinestra(f, {});
    }
};

TEST_F(AvvioSospesiTest, StagedInvoicesAreSettledByTheirHeads)
{
    negozio(QStringLiteral("Cartoleria Verdi"));
    {
        // At the current schema, as a program killed after a commit left it.
        AppContext c;
        ASSERT_TRUE(ApriAlloSchemaCorrente(c, dataFile(QStringLiteral("quindaro"))));
        ASSERT_TRUE(c.Conn.execute(QStringLiteral("INSERT INTO TESDOC (TD_TIPO, TD_NUMERO, TD_NOMEFATELE) "
                                                  "VALUES ('F', 1, 'IT01234567890_00001')")));
        ASSERT_TRUE(c.Conn.execute(QStringLiteral("INSERT INTO TESDOC (TD_TIPO, TD_NUMERO, TD_STATOSCONTRINO) "
                                                  "VALUES ('S', 1, ?)"),
                                   {int(StatoScontrino::Dovuto)}));
        c.Conn.close();
    }
    const QString inAttesa = CartellaFattureInAttesa(TestEnv::dataFolder() + QLatin1Char('/'));
    ASSERT_TRUE(QDir().mkpath(inAttesa));
    scriviFile(inAttesa + QStringLiteral("IT01234567890_00001.xml"), "<a/>");
    scriviFile(inAttesa + QStringLiteral("IT01234567890_00002.xml"), "<b/>");
    scriviFile(programFile(QStringLiteral("Quindaro.ini")),
               "[CONFIG]\r\nAUTOUSERNAME=admin\r\nAUTOPASSWORD=x\r\n");

    ASSERT_EQ(Main(ctx, TestEnv::dataFolder(), menu), EsitoAvvio::Avviato)
        << MsgBoxRecorder::instance().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(leggiFile(dataFile(QStringLiteral("DOCUMENTIELETTRONICI/IT01234567890_00001.xml"))), QByteArray("<a/>"));
    EXPECT_FALSE(QFileInfo::exists(dataFile(QStringLiteral("DOCUMENTIELETTRONICI/IT01234567890_00002.xml"))));
    EXPECT_TRUE(QDir(inAttesa).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0)
        << MsgBoxRecorder::instance().texts().join(QLatin1Char('|')).toStdString();
}
