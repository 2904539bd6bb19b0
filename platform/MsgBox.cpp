// Maps the Windows message-box flags onto QMessageBox and back.
#include "platform/MsgBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <cstdio>

namespace {
MsgBoxHandler g_handler;

QMessageBox::StandardButton toStandard(int answer)
{
    switch (answer) {
    case MsgBoxAnswer::kOk: return QMessageBox::Ok;
    case MsgBoxAnswer::kCancel: return QMessageBox::Cancel;
    case MsgBoxAnswer::kAbort: return QMessageBox::Abort;
    case MsgBoxAnswer::kRetry: return QMessageBox::Retry;
    case MsgBoxAnswer::kIgnore: return QMessageBox::Ignore;
    case MsgBoxAnswer::kYes: return QMessageBox::Yes;
    case MsgBoxAnswer::kNo: return QMessageBox::No;
    default: return QMessageBox::NoButton;
    }
}

QString buttonText(int answer)
{
    // Italian captions, as the boxes of an Italian system show them.
    switch (answer) {
    case MsgBoxAnswer::kOk: return QStringLiteral("OK");
    case MsgBoxAnswer::kCancel: return QStringLiteral("Annulla");
    case MsgBoxAnswer::kAbort: return QStringLiteral("Interrompi");
    case MsgBoxAnswer::kRetry: return QStringLiteral("Riprova");
    case MsgBoxAnswer::kIgnore: return QStringLiteral("Ignora");
    case MsgBoxAnswer::kYes: return QStringLiteral("Sì");
    case MsgBoxAnswer::kNo: return QStringLiteral("No");
    default: return QString();
    }
}
} // namespace

std::vector<int> MsgBoxRequest::buttons() const
{
    using namespace MsgBoxAnswer;
    switch (buttonSet) {
    case MsgBoxStyle::kOkCancel: return {kOk, kCancel};
    case MsgBoxStyle::kAbortRetryIgnore: return {kAbort, kRetry, kIgnore};
    case MsgBoxStyle::kYesNoCancel: return {kYes, kNo, kCancel};
    case MsgBoxStyle::kYesNo: return {kYes, kNo};
    case MsgBoxStyle::kRetryCancel: return {kRetry, kCancel};
    default: return {kOk};
    }
}

int MsgBoxRequest::defaultAnswer() const
{
    std::vector<int> b = buttons();
    // Windows falls back to the first button when the default names none.
    if (defaultIndex < 0 || defaultIndex >= int(b.size()))
        return b.front();
    return b[size_t(defaultIndex)];
}

MsgBoxRequest DecodeMsgBoxStyle(const QString &text, int style, const QString &title)
{
    MsgBoxRequest r;
    r.text = text;
    r.title = title.isEmpty() ? ProgramTitle() : title;
    r.style = style;
    r.buttonSet = style & 0x0F;
    if (r.buttonSet > MsgBoxStyle::kRetryCancel)
        r.buttonSet = MsgBoxStyle::kOk;
    r.icon = style & 0x70;
    r.defaultIndex = (style & 0x0F00) >> 8;
    return r;
}

QString ProgramTitle() { return QStringLiteral("Quindaro"); }

MsgBoxHandler SetMsgBoxHandler(MsgBoxHandler handler)
{
    MsgBoxHandler old = std::move(g_handler);
    g_handler = std::move(handler);
    return old;
}

int MsgBoxW(const QString &text, int style, const QString &title, const QString &icon, QWidget *owner)
{
    MsgBoxRequest req = DecodeMsgBoxStyle(text, style, title);
    if (!owner && qApp)
        owner = QApplication::activeWindow();
    req.owner = owner;
    if (g_handler)
        return g_handler(req);
    if (!qApp)
        return MsgBoxAnswer::kNone;
    // Unattended runs (scripts, the start-up tests) have nobody to answer:
    // the box goes to the error stream and takes its default button.
    if (qEnvironmentVariableIsSet("QUINDARO_NONINTERACTIVE")) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(req.title), qPrintable(req.text));
        std::fflush(stderr);
        return req.defaultAnswer();
    }

    QMessageBox box(owner);
    box.setWindowTitle(req.title);
    box.setText(req.text);
    switch (req.icon) {
    case MsgBoxStyle::kCritical: box.setIcon(QMessageBox::Critical); break;
    case MsgBoxStyle::kQuestion: box.setIcon(QMessageBox::Question); break;
    case MsgBoxStyle::kExclamation: box.setIcon(QMessageBox::Warning); break;
    case MsgBoxStyle::kInformation: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    if (!icon.isEmpty())
        box.setIconPixmap(QIcon(icon).pixmap(32, 32));
    if (style & MsgBoxStyle::kSystemModal)
        box.setWindowModality(Qt::ApplicationModal);
    const std::vector<int> answers = req.buttons();
    for (int a : answers) {
        QPushButton *b = box.addButton(toStandard(a));
        b->setText(buttonText(a));
        if (a == req.defaultAnswer())
            box.setDefaultButton(b);
    }
    // Closing with the window's close control answers Cancel where the box has
    // one, and the only button of an OK box otherwise, as Windows does.
    int escape = 0;
    for (int a : answers)
        if (a == MsgBoxAnswer::kCancel)
            escape = a;
    if (!escape && answers.size() == 1)
        escape = answers.front();
    if (escape)
        box.setEscapeButton(box.button(toStandard(escape)));
    // The box gives the keyboard back to the control that had it: a box
    // raised from inside an edit (an unknown code typed into a grid) would
    // otherwise leave no control with the focus, and the window's keys (F10)
    // would go nowhere.
    const QPointer<QWidget> fuoco = QApplication::focusWidget();
    box.exec();
    if (fuoco && fuoco->isVisible() && fuoco->isEnabled()) {
        fuoco->window()->activateWindow();
        fuoco->setFocus(Qt::OtherFocusReason);
    }
    QAbstractButton *clicked = box.clickedButton();
    for (int a : answers)
        if (clicked && clicked == box.button(toStandard(a)))
            return a;
    return escape ? escape : MsgBoxAnswer::kNone;
}
