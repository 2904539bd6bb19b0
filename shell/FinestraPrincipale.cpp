// The frame of the working windows and the one way to show a window that
// stands once in it.
#include "shell/FinestraPrincipale.h"

#include <QMdiSubWindow>

FinestraPrincipale *PrincipaleDi(QWidget *finestra)
{
    for (QWidget *w = finestra ? finestra->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto *p = dynamic_cast<FinestraPrincipale *>(w))
            return p;
    }
    return nullptr;
}

CorniceFinestre::CorniceFinestre(QWidget *parent) : QMdiArea(parent) {}

QMdiSubWindow *CorniceFinestre::AggiungiFinestra(QWidget *finestra)
{
    QMdiSubWindow *s = addSubWindow(finestra);
    s->setAttribute(Qt::WA_DeleteOnClose);
    return s;
}

QWidget *CorniceFinestre::FinestraAperta(const QMetaObject &classe) const
{
    // A closed window waits hidden for its deletion: it is no longer open.
    for (QMdiSubWindow *s : subWindowList()) {
        if (QWidget *w = s->widget(); w && s->isVisible() && w->metaObject()->inherits(&classe))
            return w;
    }
    return nullptr;
}

void CorniceFinestre::CaptionW(const QString &NewCaption)
{
    if (SuCaption)
        SuCaption(NewCaption);
}

void CorniceFinestre::NuovoDocumento()
{
    if (SuNuovoDocumento)
        SuNuovoDocumento();
}

void PortaAvanti(QWidget *finestra, Presentazione come)
{
    auto *sotto = qobject_cast<QMdiSubWindow *>(finestra->parentWidget());
    if (!sotto)
        return;
    if (come == Presentazione::Ingrandita)
        sotto->showMaximized();
    else if (sotto->isMinimized())
        sotto->showNormal();
    if (sotto->mdiArea())
        sotto->mdiArea()->setActiveSubWindow(sotto);
    sotto->raise();
}

void MostraAggiunta(QMdiSubWindow *sotto, Presentazione come)
{
    if (come == Presentazione::Ingrandita)
        sotto->showMaximized();
    else
        sotto->show();
    if (sotto->mdiArea())
        sotto->mdiArea()->setActiveSubWindow(sotto);
    // A maximised child shows its caption in the main window's title.
    QObject::connect(sotto, &QMdiSubWindow::windowStateChanged, sotto,
                     [sotto](Qt::WindowStates prima, Qt::WindowStates ora) {
                         if (prima == ora)
                             return;
                         if (FinestraPrincipale *p = PrincipaleDi(sotto))
                             p->CaptionW();
                     });
}
