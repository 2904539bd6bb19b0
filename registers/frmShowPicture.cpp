// The picture viewer.
#include "registers/frmShowPicture.h"

#include "controls/forms/Forms.h"
#include "registers/Immagine.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

frmShowPicture::frmShowPicture(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmShowPicture"));
    setModal(true);
    resize(Pixel(3300), Pixel(2190));

    // The picture sits at the top-left corner at its own size; a picture
    // larger than the screen can be scrolled instead of being scaled down.
    m_area = new QScrollArea(this);
    m_area->setFrameShape(QFrame::NoFrame);
    m_area->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Picture1 = new QLabel;
    Picture1->setObjectName(QStringLiteral("Picture1"));
    m_area->setWidget(Picture1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_area);
}

void frmShowPicture::ShowFoto(const QString &FotoPath)
{
    const QImage immagine = LeggiImmagine(FotoPath);
    Picture1->setPixmap(QPixmap::fromImage(immagine));
    Picture1->resize(immagine.size());
    setWindowTitle(QFileInfo(FotoPath).fileName());

    // The window's inside is the picture: the frame and the title bar come
    // around it.
    QSize dentro = immagine.size();
    if (const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        const QSize spazio = s->availableGeometry().size() - QSize(Pixel(120), Pixel(550));
        dentro = dentro.boundedTo(spazio);
    }
    resize(dentro);
    exec();
}
