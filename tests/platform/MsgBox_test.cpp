// Windows message-box flags decoded into buttons, icon and default, and the
// answers the seam hands back.
#include "platform/MsgBox.h"
#include "support/TestEnv.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

TEST(MsgBox, StyleFlagsToButtonsIconAndDefault)
{
    using namespace MsgBoxAnswer;
    struct Caso { int style; std::vector<int> buttons; int icon; int def; };
    const Caso casi[] = {
        {0, {kOk}, 0, kOk},
        {1 + 48, {kOk, kCancel}, 48, kOk},
        {2 + 16, {kAbort, kRetry, kIgnore}, 16, kAbort},
        {3 + 512 + 64, {kYes, kNo, kCancel}, 64, kCancel},
        {260, {kYes, kNo}, 0, kNo},
        {5 + 32, {kRetry, kCancel}, 32, kRetry},
        {37, {kRetry, kCancel}, 32, kRetry},
        {4 + 768, {kYes, kNo}, 0, kYes},   // no fourth button: the first is the default
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.style);
        MsgBoxRequest r = DecodeMsgBoxStyle(QStringLiteral("t"), c.style, QString());
        EXPECT_EQ(r.buttons(), c.buttons);
        EXPECT_EQ(r.icon, c.icon);
        EXPECT_EQ(r.defaultAnswer(), c.def);
        EXPECT_EQ(r.title, QStringLiteral("Quindaro"));
    }
}

TEST(MsgBox, SeamAnswersAndRecords)
{
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kYes);
    EXPECT_EQ(MsgBoxW(QStringLiteral("Ελληνικά?"), MsgBoxStyle::kConfirm, QStringLiteral("Titolo")), MsgBoxAnswer::kYes);
    EXPECT_EQ(MsgBoxW(QStringLiteral("Secondo"), MsgBoxStyle::kConfirm), MsgBoxAnswer::kNo) << "unanswered: the default";
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 2);
    EXPECT_EQ(MsgBoxRecorder::instance().shown()[0].text, QStringLiteral("Ελληνικά?"));
    EXPECT_EQ(MsgBoxRecorder::instance().shown()[0].title, QStringLiteral("Titolo"));
    EXPECT_EQ(MsgBoxRecorder::instance().last().title, QStringLiteral("Quindaro"));
}

TEST(MsgBox, RealBoxMapsTheClickedButtonBack)
{
    // Without the seam a real QMessageBox is shown: press its No button.
    MsgBoxHandler saved = SetMsgBoxHandler({});
    QTimer::singleShot(0, [] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Quindaro"));
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(MsgBoxW(QStringLiteral("Confermi?"), 260 + 32), MsgBoxAnswer::kNo);
    QTimer::singleShot(0, [] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        box->button(QMessageBox::Retry)->click();
    });
    EXPECT_EQ(MsgBoxW(QStringLiteral("Riprovo?"), 5), MsgBoxAnswer::kRetry);
    SetMsgBoxHandler(saved);
}

// A box raised while a control of a window has the keyboard hands it back
// when it closes, also when the window it was raised over is another one
// (the program's main window over a child document).
TEST(MsgBox, TheKeyboardGoesBackToTheControlThatHadIt)
{
    MsgBoxHandler saved = SetMsgBoxHandler({});
    QWidget principale;
    principale.resize(400, 300);
    QWidget figlia(&principale);
    auto *campo = new QLineEdit(&figlia);
    auto *altro = new QLineEdit(&figlia);
    altro->move(0, 40);
    figlia.resize(300, 100);
    principale.show();
    principale.activateWindow();
    QApplication::setActiveWindow(&principale);
    campo->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), campo);
    QTimer::singleShot(0, [] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        box->button(QMessageBox::Ok)->click();
    });
    MsgBoxW(QStringLiteral("Articolo inesistente"), 0);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), campo);
    SetMsgBoxHandler(saved);
}
