// Captions of windows and controls. Qt keeps every text in Unicode, so what
// is left is choosing, per kind of object, which text is "the caption".
#include "shell/UniStrings.h"

#include <QAbstractButton>
#include <QDialog>
#include <QGroupBox>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMetaProperty>
#include <QWidget>

namespace {

// The default text property of the controls that have no window text of
// their own, in the order they are tried: the program's own controls name
// it Caption (button) or Text (label), Qt's text, and the text editors
// plainText.
const char *const kProprietaTesto[] = {"Caption", "Text", "text", "plainText"};

bool isWindowKind(const QWidget *w)
{
    return w->isWindow() || qobject_cast<const QMainWindow *>(w) || qobject_cast<const QDialog *>(w)
           || qobject_cast<const QMdiSubWindow *>(w) || qobject_cast<const QMdiSubWindow *>(w->parentWidget());
}

// A writable text property of the object, or an invalid one.
QMetaProperty proprietaTesto(const QObject *object)
{
    const QMetaObject *mo = object->metaObject();
    for (const char *name : kProprietaTesto) {
        const int i = mo->indexOfProperty(name);
        if (i < 0)
            continue;
        const QMetaProperty p = mo->property(i);
        if (p.isReadable() && p.isWritable() && p.metaType().id() == QMetaType::QString)
            return p;
    }
    const QMetaProperty user = mo->userProperty();
    if (user.isValid() && user.isReadable() && user.isWritable() && user.metaType().id() == QMetaType::QString)
        return user;
    return QMetaProperty();
}

} // namespace

QString GetCaptionW(const QObject *object)
{
    if (!object)
        return QString();
    if (auto *b = qobject_cast<const QAbstractButton *>(object))
        return b->text();
    if (auto *g = qobject_cast<const QGroupBox *>(object))
        return g->title();
    auto *w = qobject_cast<const QWidget *>(object);
    if (w && isWindowKind(w))
        return w->windowTitle();
    const QMetaProperty p = proprietaTesto(object);
    if (p.isValid())
        return p.read(object).toString();
    // A form not yet placed in the main window: its window text is its title.
    return w ? w->windowTitle() : QString();
}

void SetCaptionW(QObject *object, const QString &text)
{
    if (!object)
        return;
    if (auto *b = qobject_cast<QAbstractButton *>(object)) {
        b->setText(text);
        return;
    }
    if (auto *g = qobject_cast<QGroupBox *>(object)) {
        g->setTitle(text);
        return;
    }
    auto *w = qobject_cast<QWidget *>(object);
    if (w && isWindowKind(w)) {
        w->setWindowTitle(text);
        return;
    }
    const QMetaProperty p = proprietaTesto(object);
    if (p.isValid()) {
        p.write(object, text);
        return;
    }
    if (w)
        w->setWindowTitle(text);
}
