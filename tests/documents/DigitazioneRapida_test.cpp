// The document window's type-ahead boxes typed into as fast as a person can:
// the customer name and the nation keep every key, whatever the refill of
// their lists does meanwhile.
#include "FatturazioneFixture.h"
#include "support/Tastiera.h"

#include <QAbstractItemView>

class DigitazioneRapida : public FatturazioneTest
{
protected:
    void SetUp() override
    {
        FatturazioneTest::SetUp();
        // Two names begin with ITA, one has it only in its second word, and IDRAULICA shares just
        // the I, so a prefix typed key by key loses a candidate at the T.
        for (const char *nome : {"ITALCARNI SRL", "ITALO ROSSI", "IDRAULICA BIANCHI", "TARTUFI ITALIANI"})
            cliente(QStringLiteral("CLI_RAGSOC, CLI_ISCLI"), {QString::fromLatin1(nome), -1});
    }
};

TEST_F(DigitazioneRapida, EveryKeyStaysAtAnySpeed)
{
    struct Caso { const char *casella; const char *testo; int attesa; };
    const Caso casi[] = {
        {"cbRagSoc", "ITA", 25},   {"cbRagSoc", "ITA", -1},   {"cbRagSoc", "italo r", 25},
        {"cbNazione", "ITA", 25},  {"cbNazione", "ITA", -1},  {"cbNazione", "germ", 25},
    };
    for (const Caso &k : casi) {
        SCOPED_TRACE(std::string(k.casella) + " \"" + k.testo + "\" " + std::to_string(k.attesa));
        apriNuovo();
        QComboBox *casella = lista(k.casella);
        casella->lineEdit()->setFocus(Qt::MouseFocusReason);
        // The short wait runs the event loop, so the focus change is handled before the first key
        // arrives.
        QTest::qWait(5);
        DigitaTasti(QString::fromLatin1(k.testo), k.attesa);
        EXPECT_EQ(casella->currentText(), QString::fromLatin1(k.testo));
        // Text alone is not enough: the list must still be open after the last key, including the
        // case where the wait is -1.
        EXPECT_TRUE(casella->view()->isVisible()) << "the list follows the typing";
        w.reset();
    }
}

TEST_F(DigitazioneRapida, KeysQueuedWhileTheListRefillsStay)
{
    for (const char *nome : {"cbRagSoc", "cbNazione"}) {
        SCOPED_TRACE(nome);
        apriNuovo();
        QComboBox *casella = lista(nome);
        casella->lineEdit()->setFocus(Qt::MouseFocusReason);
        QTest::qWait(5);
        // There is no event-loop wait of the test's own between queuing and checking, so the
        // comparison sees the text exactly as AccodaTasti leaves it.
        AccodaTasti(QStringLiteral("ITA"));
        EXPECT_EQ(casella->currentText(), QStringLiteral("ITA"));
        w.reset();
    }
}
