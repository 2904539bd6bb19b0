// The program's one message box, taking and answering the Windows style
// flags, and the seam through which tests answer boxes and read them.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace MsgBoxStyle {
// Button sets.
constexpr int kOk = 0, kOkCancel = 1, kAbortRetryIgnore = 2, kYesNoCancel = 3, kYesNo = 4, kRetryCancel = 5;
// Icons.
constexpr int kCritical = 16, kQuestion = 32, kExclamation = 48, kInformation = 64, kUserIcon = 128;
// Default button.
constexpr int kDefault1 = 0, kDefault2 = 256, kDefault3 = 512, kDefault4 = 768;
constexpr int kSystemModal = 4096;
// The confirmation style the program uses everywhere: Yes/No, No the default.
constexpr int kConfirm = kYesNo + kDefault2;
}

namespace MsgBoxAnswer {
constexpr int kNone = 0, kOk = 1, kCancel = 2, kAbort = 3, kRetry = 4, kIgnore = 5, kYes = 6, kNo = 7;
}

// What a box shows, decoded from its style.
struct MsgBoxRequest
{
    QString text;
    QString title;      // already replaced by the program's title when empty
    int style = 0;
    int buttonSet = 0;  // MsgBoxStyle::kOk ... kRetryCancel
    int icon = 0;       // 0 or MsgBoxStyle::kCritical ... kInformation
    int defaultIndex = 0;  // 0-based index of the default button
    QWidget *owner = nullptr;

    // The answers of the buttons shown, left to right.
    std::vector<int> buttons() const;
    // The answer of the default button.
    int defaultAnswer() const;
};

MsgBoxRequest DecodeMsgBoxStyle(const QString &text, int style, const QString &title);

// Shows a modal box and answers 1 OK ... 7 No (0 when it could not be shown).
// An empty title shows the program's title; a null owner means the active window.
int MsgBoxW(const QString &text, int style = 0, const QString &title = QString(),
            const QString &icon = QString(), QWidget *owner = nullptr);

// The program's title shown on boxes with no title of their own.
QString ProgramTitle();

// Tests install a handler that answers instead of showing a box. Returns the
// previous handler. An empty function restores the real boxes.
using MsgBoxHandler = std::function<int(const MsgBoxRequest &)>;
MsgBoxHandler SetMsgBoxHandler(MsgBoxHandler handler);
