// Folder chooser over Qt's directory dialog.
#include "shell/FolderChooser.h"

#include <QFileDialog>

namespace {

std::function<QString(const QString &, QWidget *)> &handler()
{
    static std::function<QString(const QString &, QWidget *)> h;
    return h;
}

} // namespace

QString BrowseFolder(const QString &title, QWidget *owner)
{
    const QString titolo = title.isEmpty() ? QString::fromLatin1(kTitoloSceltaCartella) : title;
    if (handler())
        return handler()(titolo, owner);
    return QFileDialog::getExistingDirectory(owner, titolo, QString(),
                                             QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
}

void SetBrowseFolderHandler(std::function<QString(const QString &, QWidget *)> h) { handler() = std::move(h); }
