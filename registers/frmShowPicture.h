// The picture viewer of the article search: one article's picture at its own
// size, in a window sized to it.
#pragma once

#include <QDialog>

class QLabel;
class QScrollArea;

class frmShowPicture : public QDialog
{
    Q_OBJECT
public:
    explicit frmShowPicture(QWidget *parent = nullptr);

    // Shows the picture of the file modally and returns when the user closes
    // the window. A missing file or one that is no readable picture throws
    // (AppError 53 or 481) before anything is shown.
    void ShowFoto(const QString &FotoPath);

private:
    QScrollArea *m_area = nullptr;
    QLabel *Picture1 = nullptr;
};
