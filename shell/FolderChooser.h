// The folder-selection dialog behind the import and export windows' browse
// buttons: only folders of the file system can be chosen.
#pragma once

#include <QString>
#include <functional>

class QWidget;

// The title the dialog shows when the caller gives none.
inline constexpr const char *kTitoloSceltaCartella = "Selezionare un folder";

// The chosen folder's full path, or "" when the user cancels. An empty title
// shows "Selezionare un folder"; a null owner leaves the dialog without one.
QString BrowseFolder(const QString &title = QString(), QWidget *owner = nullptr);

// Tests answer in place of the dialog; an empty function restores it.
void SetBrowseFolderHandler(std::function<QString(const QString &title, QWidget *owner)> handler);
