// Captions: which text is the caption for each kind of object, with text
// the Western code page cannot hold.
#include "shell/UniStrings.h"

#include "controls/button/vkMultiButton.h"
#include "controls/label/Label_Bexa.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

const QString kUnicode = QStringLiteral("Ελληνικά · Русский · 中文 · €");

} // namespace

TEST(Captions, RoundTripOnEveryKind)
{
    QMainWindow frame;
    auto *mdi = new QMdiArea(&frame);
    frame.setCentralWidget(mdi);
    auto *form = new QWidget;
    QMdiSubWindow *sub = mdi->addSubWindow(form);
    auto *check = new QCheckBox(form);
    auto *option = new QRadioButton(form);
    auto *button = new QPushButton(form);
    auto *group = new QGroupBox(form);
    auto *label = new QLabel(form);
    auto *edit = new QLineEdit(form);
    auto *rich = new QTextEdit(form);
    auto *vkButton = new vkMultiButton(form);
    auto *bexa = new Label_Bexa(form);
    QWidget dialogForm;   // a window of its own

    QObject *oggetti[] = {&frame, form, check, option, button, group, label, edit, rich, vkButton, bexa, &dialogForm};
    for (QObject *o : oggetti) {
        SCOPED_TRACE(o->metaObject()->className());
        SetCaptionW(o, kUnicode);
        EXPECT_EQ(GetCaptionW(o), kUnicode);
    }
    // Each landed where it shows.
    EXPECT_EQ(frame.windowTitle(), kUnicode);
    EXPECT_EQ(form->windowTitle(), kUnicode);
    EXPECT_EQ(sub->windowTitle(), kUnicode);
    EXPECT_EQ(check->text(), kUnicode);
    EXPECT_EQ(group->title(), kUnicode);
    EXPECT_EQ(label->text(), kUnicode);
    EXPECT_EQ(edit->text(), kUnicode);
    EXPECT_EQ(rich->toPlainText(), kUnicode);
    EXPECT_EQ(vkButton->Caption(), kUnicode);
    EXPECT_EQ(bexa->Text(), kUnicode);
    EXPECT_TRUE(label->windowTitle().isEmpty());
}

TEST(Captions, EmptyAndMissingObjects)
{
    QPushButton button;
    EXPECT_EQ(GetCaptionW(&button), QString());
    EXPECT_EQ(GetCaptionW(nullptr), QString());
    SetCaptionW(nullptr, kUnicode);   // nothing happens

    // An object with no text of its own has nothing to give or take.
    QObject plain;
    SetCaptionW(&plain, kUnicode);
    EXPECT_EQ(GetCaptionW(&plain), QString());
}
