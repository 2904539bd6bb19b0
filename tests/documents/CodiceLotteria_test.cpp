// The receipt-lottery code: what the rule takes, and the dialog typed into
// with real keys, refusing what is no code and handing back the code in
// capitals.
#include "documents/frmCodiceLotteria.h"

#include "controls/button/vkMultiButton.h"
#include "documents/CodiceLotteria.h"
#include "support/Controlli.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

// The table pairs a text with its expected outcome. Empty is valid, since having no code is
// allowed. Rows of one, seven or nine good characters give LunghezzaErrata, and rows of exactly
// eight with something else among them give CaratteriNonValidi. No row breaks both rules at once,
// so the order of the two checks is not fixed here.
TEST(CodiceLotteria, EightLettersOrDigitsOrNothing)
{
    struct Caso
    {
        const char *testo;
        EsitoCodiceLotteria esito;
    };
    const Caso casi[] = {
        {"", EsitoCodiceLotteria::Valido},
        {"ABCD1234", EsitoCodiceLotteria::Valido},
        {"abcd1234", EsitoCodiceLotteria::Valido},
        {"12345678", EsitoCodiceLotteria::Valido},
        {"A", EsitoCodiceLotteria::LunghezzaErrata},
        {"ABCD123", EsitoCodiceLotteria::LunghezzaErrata},
        {"ABCD12345", EsitoCodiceLotteria::LunghezzaErrata},
        {"        ", EsitoCodiceLotteria::CaratteriNonValidi},
        {"ABCD 123", EsitoCodiceLotteria::CaratteriNonValidi},
        {"ABCD-123", EsitoCodiceLotteria::CaratteriNonValidi},
        {"ÀBCD1234", EsitoCodiceLotteria::CaratteriNonValidi},
        {"ABCD123\t", EsitoCodiceLotteria::CaratteriNonValidi},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.testo);
        // Decoding as UTF-8 matters for the row that starts with À: it is nine bytes but eight
        // characters, so the fault expected is the character and not the length. The row ending in
        // a tab is eight long only while nothing trims it.
        const EsitoCodiceLotteria esito = ControllaCodiceLotteria(QString::fromUtf8(c.testo));
        EXPECT_EQ(esito, c.esito);
        // The message must be empty exactly when the code is valid, so a refusal without words
        // fails here too.
        EXPECT_EQ(MessaggioCodiceLotteria(esito).isEmpty(), c.esito == EsitoCodiceLotteria::Valido);
    }
}

namespace {

// Runs the window's lottery step; `mentre` acts on the dialog while it is
// open.
QString chiedi(const std::function<void(frmCodiceLotteria &)> &mentre)
{
    // ChiediCodiceLotteria blocks until the dialog closes, so the test acts from a timer that
    // fires inside the dialog's own event loop. It must be started before the call.
    QTimer t;
    t.setSingleShot(true);
    bool mostrata = false;
    QObject::connect(&t, &QTimer::timeout, [&] {
        auto *d = qobject_cast<frmCodiceLotteria *>(QApplication::activeModalWidget());
        if (!d)
            return;
        mostrata = true;
        mentre(*d);
        // If `mentre` leaves the dialog open, it is rejected here; otherwise ChiediCodiceLotteria
        // would never return and the test would hang.
        if (d->isVisible())
            d->done(QDialog::Rejected);
    });
    t.start(0);
    const QString codice = ChiediCodiceLotteria();
    // Many callers expect an empty string, which would also come back if no dialog had opened;
    // this check tells the two apart.
    EXPECT_TRUE(mostrata);
    return codice;
}

QLineEdit *casella(frmCodiceLotteria &d) { return Controllo<QLineEdit>(d, "txCodiceLotteria"); }
void digita(frmCodiceLotteria &d, const char *testo) { QTest::keyClicks(casella(d), QString::fromUtf8(testo)); }
// Return goes to the text box and not to a button, so this covers confirming from the keyboard.
void invio(frmCodiceLotteria &d) { QTest::keyClick(casella(d), Qt::Key_Return); }
void clic(frmCodiceLotteria &d, const char *pulsante)
{
    QTest::mouseClick(Controllo<vkMultiButton>(d, pulsante), Qt::LeftButton);
}

class Lotteria : public ::testing::Test
{
protected:
    // The recorder is one shared instance, so messages left by an earlier test would be counted in
    // this one.
    void SetUp() override { MsgBoxRecorder::instance().clear(); }
    QStringList messaggi() const { return MsgBoxRecorder::instance().texts(); }
};

} // namespace

TEST_F(Lotteria, DialogHasItsFixedTexts)
{
    frmCodiceLotteria d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Inserire codice lotteria"));
    EXPECT_EQ(Controllo<vkMultiButton>(d, "cmdConferma")->Caption(), QStringLiteral("conferma"));
    EXPECT_EQ(Controllo<vkMultiButton>(d, "cmdAnnulla")->Caption(), QStringLiteral("annulla"));
    // With eight as the limit, typing can give a code that is too short but not one that is too
    // long.
    EXPECT_EQ(casella(d)->maxLength(), 8);
    EXPECT_EQ(casella(d)->font().pointSizeF(), 15);
}

TEST_F(Lotteria, TypedCodeIsTakenInCapitals)
{
    EXPECT_EQ(chiedi([](frmCodiceLotteria &d) { digita(d, "abCd1234"); invio(d); }), QStringLiteral("ABCD1234"));
    EXPECT_EQ(chiedi([](frmCodiceLotteria &d) { digita(d, "12345678"); clic(d, "cmdConferma"); }),
              QStringLiteral("12345678"));
    // An empty box confirms "no code".
    EXPECT_EQ(chiedi([](frmCodiceLotteria &d) {
                  clic(d, "cmdConferma");
                  // Confirming an empty box and cancelling both return an empty string; the tag
                  // "OK" is what tells them apart. The dialog can still be read after the click,
                  // because the call that owns it has not returned yet.
                  EXPECT_EQ(d.tag(), QStringLiteral("OK"));
              }),
              QString());
    EXPECT_TRUE(messaggi().isEmpty()) << messaggi().join('|').toStdString();
}

TEST_F(Lotteria, WhatIsNoCodeIsRefusedAndTheDialogStays)
{
    // Too short: refused; typing on, the box stops at eight characters.
    EXPECT_EQ(chiedi([this](frmCodiceLotteria &d) {
                  // Three characters are refused but stay in the box. Seven more keys would make
                  // ten, so the last two are dropped and "abcde123" remains, still in small
                  // letters: the capitals appear in the returned code.
                  digita(d, "abc");
                  invio(d);
                  EXPECT_TRUE(d.isVisible());
                  EXPECT_EQ(messaggi(), QStringList{QString::fromUtf8(TestiLotteria::kLunghezza)});
                  digita(d, "de12345");
                  EXPECT_EQ(casella(d)->text(), QStringLiteral("abcde123"));
                  invio(d);
              }),
              QStringLiteral("ABCDE123"));

    // Eight characters that are not all letters or digits.
    MsgBoxRecorder::instance().clear();
    EXPECT_EQ(chiedi([this](frmCodiceLotteria &d) {
                  // Exactly eight characters, so the length is right and the hyphen and the space
                  // are what gets refused.
                  digita(d, "ab-d 123");
                  clic(d, "cmdConferma");
                  EXPECT_TRUE(d.isVisible());
                  EXPECT_EQ(d.tag(), QString());
                  EXPECT_EQ(messaggi(), QStringList{QString::fromUtf8(TestiLotteria::kCaratteri)});
                  clic(d, "cmdAnnulla");
              }),
              QString());
    EXPECT_EQ(MsgBoxRecorder::instance().last().buttonSet, MsgBoxStyle::kOk);
    EXPECT_EQ(MsgBoxRecorder::instance().last().icon, 0);
}

TEST_F(Lotteria, CancelAndCloseBoxGiveNoCode)
{
    // The code typed is a valid one in all three cases, so the empty result comes from the way the
    // dialog is left and not from the text.
    EXPECT_EQ(chiedi([](frmCodiceLotteria &d) { digita(d, "abcd1234"); clic(d, "cmdAnnulla"); }), QString());
    EXPECT_EQ(chiedi([](frmCodiceLotteria &d) { digita(d, "abcd1234"); d.close(); }), QString());
    EXPECT_EQ(chiedi([](frmCodiceLotteria &d) { digita(d, "abcd1234"); QTest::keyClick(casella(d), Qt::Key_Escape); }),
              QString());
}
