// What a working window asks of the main window that holds it: a place in
// its frame, the one open window of a kind, a new title, a new document.
// The frame of working windows implements it, and the main window tells the
// frame how to set its title and open a document; a working window finds it
// among its ancestors, so nothing calls the main window by name.
#pragma once

#include <QMdiArea>
#include <QString>
#include <functional>

class QMdiSubWindow;
class QWidget;

class FinestraPrincipale
{
public:
    virtual ~FinestraPrincipale() = default;

    // Adds a working window as a child of the frame; it is deleted when
    // closed.
    virtual QMdiSubWindow *AggiungiFinestra(QWidget *finestra) = 0;
    // The open working window of the class, null when none is open.
    virtual QWidget *FinestraAperta(const QMetaObject &classe) const = 0;
    template <typename T>
    T *Aperta() const
    {
        return static_cast<T *>(FinestraAperta(T::staticMetaObject));
    }
    // The title again; a text that is not null becomes the main window's
    // own caption.
    virtual void CaptionW(const QString &NewCaption = QString()) = 0;
    // A new document in a window of its own.
    virtual void NuovoDocumento() = 0;
};

// The frame that holds `finestra`, null when it stands alone.
FinestraPrincipale *PrincipaleDi(QWidget *finestra);

// The frame of the working windows: the main window's central area.
class CorniceFinestre : public QMdiArea, public FinestraPrincipale
{
    Q_OBJECT
public:
    explicit CorniceFinestre(QWidget *parent = nullptr);

    QMdiSubWindow *AggiungiFinestra(QWidget *finestra) override;
    QWidget *FinestraAperta(const QMetaObject &classe) const override;
    void CaptionW(const QString &NewCaption = QString()) override;
    void NuovoDocumento() override;

    // What the main window does for the last two; without them they do
    // nothing.
    std::function<void(const QString &caption)> SuCaption;
    std::function<void()> SuNuovoDocumento;
};

// How a single-instance window stands in the frame.
enum class Presentazione {
    Normale,      // at its own size
    Ingrandita,   // maximised, and maximised again when brought forward
};

// Brings a window open in the frame to the front, restored from an icon.
void PortaAvanti(QWidget *finestra, Presentazione come);
// Shows a window just added to the frame, active, its state followed by
// the main window's title.
void MostraAggiunta(QMdiSubWindow *sotto, Presentazione come);

// The one way to show a working window that stands once in the frame: the
// open one brought forward, or the one `crea` makes, added and shown, after
// `dimensiona` (when given) has sized its frame.
template <typename T, typename Crea>
T *MostraUnica(FinestraPrincipale &principale, Presentazione come, Crea crea,
               const std::function<void(QMdiSubWindow *)> &dimensiona = {})
{
    if (T *aperta = principale.Aperta<T>()) {
        PortaAvanti(aperta, come);
        return aperta;
    }
    T *nuova = crea();
    QMdiSubWindow *sotto = principale.AggiungiFinestra(nuova);
    if (dimensiona)
        dimensiona(sotto);
    MostraAggiunta(sotto, come);
    return nuova;
}
