// The Preview object and its window: page notifications, zoom, scrolling,
// panning, the toolbar strip and its commands, exports.
#include "preview/Preview_p.h"

#include "preview/ErrorManager.h"
#include "preview/Export.h"

#include "controls/common/OleColor.h"
#include "controls/forms/Forms.h"
#include "platform/MsgBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QInputDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QPrinterInfo>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>
#include <QUrl>
#include <cmath>

namespace Pagora {

namespace {

// Shared by all previews of the process; Export hands it to the exporter it makes.
QString g_application;
// Holds at most one hidden window. It is a QPointer, so a window destroyed while parked here reads
// as null and the next preview builds a new one.
QPointer<frmPreview> g_spare;   // the window a released preview left for the next
InputBoxHandler g_inputBox;

constexpr int kStripHeight = 24;
constexpr int kBarSize = 16;
constexpr int kFormWidth = 572, kFormHeight = 417;
constexpr int kLabelWidth = 95, kLabelHeight = 20;
// 572 - 1 - 95 = 476, so the range label ends at 571, a pixel inside the window; the page label
// starts at 476 - 1 - 95 = 380.
constexpr int kRangeLeft = kFormWidth - 1 - kLabelWidth;
constexpr int kPageIndexLeft = kRangeLeft - 1 - kLabelWidth;

// The values are positions in the items list, so BuildToolbar must add its items in this order; 6,
// 9 and 11 are separators. The numbers 1 to 5 also go unchanged to CanMovePage and MovePage. cEsc
// has no item and comes from the keyboard.
enum Command { cFirst = 1, cPrevious = 2, cGoto = 3, cNext = 4, cLast = 5, cPrint = 7, cExport = 8, cZoom = 10,
               cPrinter = 12, cCustom = 13, cClose = 14, cEsc = 15 };

// Reads the palette at the time of the call. Colours asked for while painting follow a changed
// palette, those set in buildWindow stay as they were.
QColor Sys(int index) { return OleColor::ToQColor(OleColor::kSystemFlag | index, QApplication::palette()); }
constexpr int kColorWindow = 5;
constexpr int kColorAppWorkspace = 12;

// The toolbar's pictures, drawn from the style's own icons.
QIcon IconFor(int index)
{
    QStyle *s = QApplication::style();
    switch (index) {
    case 0: return s->standardIcon(QStyle::SP_MediaSkipBackward);
    case 1: return s->standardIcon(QStyle::SP_MediaSeekBackward);
    case 2: return s->standardIcon(QStyle::SP_FileDialogContentsView);
    case 3: return s->standardIcon(QStyle::SP_MediaSeekForward);
    case 4: return s->standardIcon(QStyle::SP_MediaSkipForward);
    case 6: return s->standardIcon(QStyle::SP_FileDialogDetailedView);
    case 7: return s->standardIcon(QStyle::SP_DialogApplyButton);
    case 8: return s->standardIcon(QStyle::SP_ComputerIcon);
    case 10: return s->standardIcon(QStyle::SP_DialogSaveButton);
    default: return QIcon();
    }
}

QFont StripFont() { return Carattere("Tahoma", 8.25); }

// A toolbar picture as the strip draws it. The style makes the greyed look
// of a disabled item pixel by pixel, which is most of the time the first
// paint of the window takes; the pictures never change, so each is made
// once and kept in the application's pixmap cache.
QPixmap ImageFor(int index, bool enabled)
{
    // Picture number and state together make the key, so the normal and the greyed form are kept
    // apart. A picture the cache has dropped is simply made again on the next paint.
    const QString key = QStringLiteral("Pagora.toolbar.%1.%2").arg(index).arg(enabled ? 1 : 0);
    QPixmap pm;
    if (!QPixmapCache::find(key, &pm)) {
        pm = IconFor(index).pixmap(16, 16, enabled ? QIcon::Normal : QIcon::Disabled);
        QPixmapCache::insert(key, pm);
    }
    return pm;
}

// The library's errors keep their fixed texts for callers and logs; the
// window says the ones it can meet in Italian.
QString ShownText(const Error &e)
{
    switch (e.number()) {
    case 1070: return QStringLiteral("Formato dell'immagine non valido.");
    case 1074: return QStringLiteral("Impossibile avviare la stampa.");
    case 1082: return QStringLiteral("Nessuna stampante installata.");
    // Errors without a text of their own here are shown with the description they carry.
    default: return e.description();
    }
}

} // namespace

std::optional<QString> InputBox(const QString &prompt, const QString &title, const QString &def)
{
    // An installed handler replaces the dialog altogether and gets the title as passed, even an
    // empty one; the default title is filled in for the dialog alone.
    if (g_inputBox)
        return g_inputBox(prompt, title, def);
    QInputDialog dlg(QApplication::activeWindow());
    dlg.setWindowTitle(title.isEmpty() ? DefaultTitle() : title);
    dlg.setLabelText(prompt);
    dlg.setTextValue(def);
    dlg.setOkButtonText(QStringLiteral("OK"));
    dlg.setCancelButtonText(QStringLiteral("Annulla"));
    // Cancel gives nullopt, while OK on an empty field gives an empty string. Callers can
    // therefore tell the two apart.
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.textValue();
}

InputBoxHandler SetInputBoxHandler(InputBoxHandler handler)
{
    // The former handler goes back to the caller, who can put it in place again later. An empty
    // handler restores the dialog.
    InputBoxHandler old = std::move(g_inputBox);
    g_inputBox = std::move(handler);
    return old;
}

// --- Widgets ----------------------------------------------------------------------

PreviewArea::PreviewArea(PreviewPrivate &p, QWidget *parent) : QWidget(parent), m_p(&p)
{
    // adoptWindow finds the widgets again by their object names, so a name changed here or in
    // buildWindow must be changed there too.
    setObjectName(QStringLiteral("picPreview"));
    // Without tracking, move events arrive just while a button is held, and the tooltips would not
    // follow the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
}

void PreviewArea::paintEvent(QPaintEvent *)
{
    // The owner is null while the window waits as the spare between two previews.
    if (!m_p)
        return;
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), kStripHeight), Sys(OleColor::kColorBtnFace));
    painter.setFont(StripFont());
    // Starts at 1 because item 0 is a placeholder: index 0 means "no item" for hot, pressed and
    // prvHitTest.
    for (size_t i = 1; i < m_p->items.size(); ++i)
        m_p->prvDrawToolbarItem(painter, int(i), int(i) == m_p->pressed);
}

void PreviewArea::mouseMoveEvent(QMouseEvent *e)
{
    // The hit test knows x alone, so the strip's height is checked first; below the strip the
    // answer is 0.
    m_p->hot = e->position().y() < kStripHeight ? m_p->prvHitTest(int(e->position().x())) : 0;
    const QString tip = m_p->hot ? m_p->items[size_t(m_p->hot)].ToolTip : QString();
    setToolTip(tip);
}

void PreviewArea::mousePressEvent(QMouseEvent *e)
{
    m_p->hot = e->position().y() < kStripHeight ? m_p->prvHitTest(int(e->position().x())) : 0;
    // A disabled item is not drawn pressed. The mark lasts until the button is released, and
    // paintEvent reads it to draw the item sunken.
    if (m_p->hot && m_p->items[size_t(m_p->hot)].Enabled) {
        m_p->pressed = m_p->hot;
        update();
    }
}

void PreviewArea::mouseReleaseEvent(QMouseEvent *e)
{
    // The pressed look goes before the command runs, as a command may open a dialog or a menu. The
    // item is looked up again because the pointer may have moved since the press.
    m_p->pressed = 0;
    update();
    m_p->hot = e->position().y() < kStripHeight ? m_p->prvHitTest(int(e->position().x())) : 0;
    if (m_p->hot && m_p->items[size_t(m_p->hot)].Enabled)
        m_p->prvRunCommand(m_p->hot);
}

void PreviewArea::keyPressEvent(QKeyEvent *e)
{
    // Keys call the same commands as the strip but do not look at an item's Enabled flag. Other
    // keys are ignored, which lets Qt offer them to the parent widget.
    switch (e->key()) {
    case Qt::Key_Escape: m_p->prvRunCommand(cEsc); break;
    case Qt::Key_PageUp: m_p->prvRunCommand(cPrevious); break;
    case Qt::Key_PageDown: m_p->prvRunCommand(cNext); break;
    case Qt::Key_End: m_p->prvRunCommand(cLast); break;
    case Qt::Key_Home: m_p->prvRunCommand(cFirst); break;
    default: e->ignore(); return;
    }
    e->accept();
}

void PreviewArea::resizeEvent(QResizeEvent *)
{
    if (!m_p)
        return;
    // The viewport must have its new size before the zoom is applied, since page width and whole
    // page are computed from it.
    m_p->layoutArea();
    m_p->prvApplyZoom(m_p->zoom);
}

bool PreviewArea::event(QEvent *e)
{
    // Keys the dialog would take for itself belong to the preview area.
    if (e->type() == QEvent::ShortcutOverride) {
        const int k = static_cast<QKeyEvent *>(e)->key();
        if (k == Qt::Key_Escape) {
            // Accepting the override makes Qt deliver Escape as an ordinary key press, which
            // keyPressEvent turns into cEsc.
            e->accept();
            return true;
        }
    }
    return QWidget::event(e);
}

PageBox::PageBox(PreviewPrivate &p, QWidget *parent) : QWidget(parent), m_p(&p)
{
    setObjectName(QStringLiteral("picPage"));
    // paintEvent covers the whole rectangle in both of its branches, so Qt need not erase the
    // background first, which avoids flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Stays hidden until prvRenderPage or prvApplyZoom has a page to place.
    hide();
}

void PageBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_p || m_p->surface.isNull() || !m_p->pages.ActivePage()) {
        painter.fillRect(rect(), Qt::white);
        return;
    }
    // The surface holds the page at full size and is scaled to the box on each paint, so a change
    // of zoom needs no new rendering.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(rect(), m_p->surface);
    // Outside the selection: a chessboard of black pixels darkens the page
    // at every zoom, laid over the scaled image so it stays sharp.
    if (!m_p->pages.ActivePage()->Enabled())
        painter.fillRect(rect(), QBrush(Qt::black, Qt::Dense4Pattern));
}

void PageBox::mousePressEvent(QMouseEvent *e)
{
    // The open hand doubles as the permission to pan: prvApplyZoom sets it when the page is larger
    // than the viewport in at least one direction.
    if (e->button() == Qt::LeftButton && cursor().shape() == Qt::OpenHandCursor) {
        // Global coordinates, because the distance is taken at release and must not depend on
        // where the page box then lies.
        m_p->dragStart = e->globalPosition().toPoint();
        m_p->dragging = true;
        setCursor(Qt::ClosedHandCursor);
    } else {
        m_p->dragging = false;
    }
}

void PageBox::mouseReleaseEvent(QMouseEvent *e)
{
    if (m_p->dragging) {
        setCursor(Qt::OpenHandCursor);
        m_p->endPan(e->globalPosition().toPoint());
    }
}

frmPreview::frmPreview(PreviewPrivate &p) : QDialog(nullptr), m_p(&p)
{
    setObjectName(QStringLiteral("frmPreview"));
    // A window with no title reads as broken on a desktop that shows it.
    setWindowTitle(QStringLiteral("Anteprima di stampa"));
    setFont(StripFont());
    resize(kFormWidth, kFormHeight);
}

// Hands the window and its painted widgets to another preview, or to none with null. The signal
// handlers need no rebinding, as they ask owner() at each signal. The page box lies deeper in the
// tree, hence the search through all levels. The area must be back in this window, otherwise it is
// not found.
void frmPreview::bind(PreviewPrivate *p)
{
    m_p = p;
    for (auto *area : findChildren<PreviewArea *>(QString(), Qt::FindDirectChildrenOnly))
        area->bind(p);
    for (auto *box : findChildren<PageBox *>())
        box->bind(p);
}

void frmPreview::closeEvent(QCloseEvent *e)
{
    // The close box only hides: the window stays loaded until the object ends.
    e->ignore();
    hide();
    // While Show waits in exec, done is what ends that wait and gives it the result 0.
    if (isModal())
        done(0);
}

void frmPreview::resizeEvent(QResizeEvent *)
{
    // When the area lives in a client's window, the size of this one does not concern it; without
    // an owner there is nothing to lay out.
    if (m_p && m_p->container == this)
        m_p->fitToContainer();
}

void frmPreview::keyPressEvent(QKeyEvent *e)
{
    // Taken before QDialog sees it, so Escape ends the preview by the same path as the strip's
    // close item.
    if (e->key() == Qt::Key_Escape) {
        m_p->prvRunCommand(cEsc);
        return;
    }
    QDialog::keyPressEvent(e);
}

// --- Private state ----------------------------------------------------------------

PreviewPrivate::PreviewPrivate(Preview &qq) : q(qq)
{
    if (frmPreview *spare = g_spare.data()) {
        // Emptied at once, so a second preview made while this one lives builds its own window
        // instead of sharing this one.
        g_spare.clear();
        adoptWindow(spare);
    } else {
        buildWindow();
    }
    // From here both paths are the same: the window itself is the container, the area fills it,
    // and the toolbar starts afresh. The widget pointers must be set by now.
    container = form;
    picPreview->setGeometry(0, 0, form->width(), form->height());
    layoutArea();
    BuildToolbar();
}

void PreviewPrivate::buildWindow()
{
    form = new frmPreview(*this);
    // The handlers below capture the window and not this object, because the window can outlive
    // this preview and serve the next. Each asks f->owner() when it fires and does nothing when
    // that is null.
    frmPreview *f = form;
    picPreview = new PreviewArea(*this, form);
    picViewPort = new QWidget(picPreview);
    picViewPort->setObjectName(QStringLiteral("picViewPort"));
    picViewPort->setAutoFillBackground(true);
    QPalette vp = picViewPort->palette();
    vp.setColor(QPalette::Window, Sys(kColorAppWorkspace));
    picViewPort->setPalette(vp);
    picPage = new PageBox(*this, picViewPort);
    VScroll1 = new QScrollBar(Qt::Vertical, picPreview);
    VScroll1->setObjectName(QStringLiteral("VScroll1"));
    HScroll1 = new QScrollBar(Qt::Horizontal, picPreview);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    for (QScrollBar *bar : {VScroll1, HScroll1}) {
        bar->setEnabled(false);
        bar->setInvertedAppearance(true);    // the value is the page's edge: moving on lowers it
        bar->setInvertedControls(false);
        // The page moves when the slider is let go, not on every step of the drag.
        bar->setTracking(false);
        QObject::connect(bar, &QScrollBar::valueChanged, form, [f, bar](int v) {
            PreviewPrivate *p = f->owner();
            // inScrollSetup silences the bars while code changes their range and value; otherwise
            // the page box would be moved halfway through the setup.
            if (p && !p->inScrollSetup)
                p->DoScroll(v, bar == p->VScroll1);
        });
    }
    lblPageIndex = new DoubleClickLabel(QStringLiteral("Nessuna pag."), picPreview);
    lblPageIndex->setObjectName(QStringLiteral("lblPageIndex"));
    // The two labels keep their size and the pixel between them, and the
    // range label ends inside the window at its design size: at x = 388 and
    // 484 it would run 7 pixels past the right edge.
    lblPageIndex->setGeometry(kPageIndexLeft, 1, kLabelWidth, kLabelHeight);
    lblPageIndex->setAlignment(Qt::AlignCenter);
    lblPageIndex->setFont(Carattere("Tahoma", 8.25, true));
    lblRange = new DoubleClickLabel(QStringLiteral("Tutte"), picPreview);
    lblRange->setObjectName(QStringLiteral("lblRange"));
    lblRange->setGeometry(kRangeLeft, 1, kLabelWidth, kLabelHeight);
    for (QLabel *l : {static_cast<QLabel *>(lblPageIndex), static_cast<QLabel *>(lblRange)}) {
        l->setFrameShape(QFrame::Box);
        l->setAutoFillBackground(true);
        QPalette pl = l->palette();
        pl.setColor(QPalette::Window, Sys(kColorWindow));
        l->setPalette(pl);
    }
    QObject::connect(lblPageIndex, &DoubleClickLabel::doubleClicked, form, [f] {
        if (PreviewPrivate *p = f->owner())
            p->guarded([p] { p->prvNavigate(cGoto); });
    });
    QObject::connect(lblRange, &DoubleClickLabel::doubleClicked, form, [f] {
        if (PreviewPrivate *p = f->owner())
            p->guarded([p] { p->chooseRange(); });
    });

    mnuZoom = new QMenu(QStringLiteral("Zoom"), form);
    mnuZoom->setObjectName(QStringLiteral("mnuZoom"));
    const QStringList ratios = {QStringLiteral("100 %"), QStringLiteral("75 %"), QStringLiteral("50 %"), QStringLiteral("25 %"),
                                QStringLiteral("Larghezza pagina"), QStringLiteral("Pagina intera"),
                                QStringLiteral("Definito dall'utente")};
    // The position in the menu is the zoom code that prvApplyZoom takes: 0 to 3 are fixed ratios,
    // 4 the page width, 5 the whole page, 6 asks the user. Reordering the texts would change what
    // they do.
    for (int i = 0; i < ratios.size(); ++i) {
        QAction *a = mnuZoom->addAction(ratios.at(i));
        a->setObjectName(QStringLiteral("mnuRatio%1").arg(i));
        QObject::connect(a, &QAction::triggered, form, [f, i] {
            if (PreviewPrivate *p = f->owner())
                p->guarded([p, i] { p->prvApplyZoom(i); });
        });
    }
    mnuExport = new QMenu(QStringLiteral("Esporta"), form);
    mnuExport->setObjectName(QStringLiteral("mnuExport"));
    const QStringList formats = {QStringLiteral("File di testo"), QStringLiteral("CSV"), QStringLiteral("HTML")};
    for (int i = 0; i < formats.size(); ++i) {
        QAction *a = mnuExport->addAction(formats.at(i));
        a->setObjectName(QStringLiteral("mnuFormat%1").arg(i));
        QObject::connect(a, &QAction::triggered, form, [f, i] {
            // The position plus 2 is the output code: 0 gives arText (2), 1 arCSV (3), 2 arHTML
            // (4). runExport does its own guarding.
            if (PreviewPrivate *p = f->owner())
                p->runExport(ARDestination(i + 2));
        });
    }
    mnuTools = new QMenu(QStringLiteral("Strumenti"), form);
    mnuTools->setObjectName(QStringLiteral("mnuTools"));
    QAction *printer = mnuTools->addAction(QStringLiteral("Scegli stampante"));
    printer->setObjectName(QStringLiteral("mnuSet0"));
    QObject::connect(printer, &QAction::triggered, form, [f] {
        if (PreviewPrivate *p = f->owner())
            p->guarded([p] {
                clsPrintDialog dlg;
                dlg.setMin(1);
                dlg.setMax(1000);
                dlg.FLAGS = 12;
                dlg.hWndOwner = p->container;
                dlg.ShowPrinter();
            });
    });
    QAction *range = mnuTools->addAction(QStringLiteral("Scegli pagine"));
    range->setObjectName(QStringLiteral("mnuSet1"));
    QObject::connect(range, &QAction::triggered, form, [f] {
        if (PreviewPrivate *p = f->owner())
            p->guarded([p] { p->chooseRange(); });
    });
}

// The window is one per process and each preview is made anew: rather than
// building the window and its controls again, a released preview leaves
// them hidden for the next, which puts back what the last one changed, so
// the window opens as a new one would (at its design size, centred).
void PreviewPrivate::adoptWindow(frmPreview *spare)
{
    form = spare;
    // The searches follow the tree that buildWindow made, one level at a time, and each result is
    // the starting point of a later one. A name or parent that no longer matches would give a null
    // pointer.
    picPreview = form->findChild<PreviewArea *>(QStringLiteral("picPreview"), Qt::FindDirectChildrenOnly);
    picViewPort = picPreview->findChild<QWidget *>(QStringLiteral("picViewPort"), Qt::FindDirectChildrenOnly);
    picPage = picViewPort->findChild<PageBox *>(QStringLiteral("picPage"), Qt::FindDirectChildrenOnly);
    VScroll1 = picPreview->findChild<QScrollBar *>(QStringLiteral("VScroll1"), Qt::FindDirectChildrenOnly);
    HScroll1 = picPreview->findChild<QScrollBar *>(QStringLiteral("HScroll1"), Qt::FindDirectChildrenOnly);
    lblPageIndex = picPreview->findChild<DoubleClickLabel *>(QStringLiteral("lblPageIndex"), Qt::FindDirectChildrenOnly);
    lblRange = picPreview->findChild<DoubleClickLabel *>(QStringLiteral("lblRange"), Qt::FindDirectChildrenOnly);
    mnuZoom = form->findChild<QMenu *>(QStringLiteral("mnuZoom"), Qt::FindDirectChildrenOnly);
    mnuExport = form->findChild<QMenu *>(QStringLiteral("mnuExport"), Qt::FindDirectChildrenOnly);
    mnuTools = form->findChild<QMenu *>(QStringLiteral("mnuTools"), Qt::FindDirectChildrenOnly);
    // Comes after the pointers are set and before the resets, since the changes of size and state
    // below can raise events that reach this object through the window.
    form->bind(this);

    if (form->windowState() != Qt::WindowNoState)
        form->setWindowState(Qt::WindowNoState);
    // With this mark cleared, QDialog places the window anew when it is shown instead of keeping
    // where it was last moved.
    form->setAttribute(Qt::WA_Moved, false);
    form->resize(kFormWidth, kFormHeight);
    // Setting a new parent hides a widget, so an area that came back from a client's window has to
    // be shown again.
    picPreview->show();
    picPreview->setToolTip(QString());
    picPage->hide();
    picPage->unsetCursor();
    inScrollSetup = true;
    for (QScrollBar *bar : {VScroll1, HScroll1}) {
        bar->setEnabled(false);
        // These are the values a new Qt scroll bar has. The guard around the loop keeps the reset
        // from moving the page box.
        bar->setRange(0, 99);
        bar->setSingleStep(1);
        bar->setPageStep(10);
        bar->setValue(0);
    }
    inScrollSetup = false;
    lblPageIndex->setText(QStringLiteral("Nessuna pag."));
    lblRange->setText(QStringLiteral("Tutte"));
}

void PreviewPrivate::releaseWindow()
{
    form->hide();
    // A window whose preview area went with a client's window it was lent
    // to is not whole any more.
    const bool whole = form->findChild<PreviewArea *>(QString(), Qt::FindDirectChildrenOnly) != nullptr;
    // From here on, late events and signals of the window find no owner and end there.
    form->bind(nullptr);
    // One spare is enough: when two previews lived at the same time, the second to go deletes its
    // window, and the child widgets and menus go with it.
    if (whole && !g_spare) {
        form->setModal(false);
        g_spare = form;
    } else {
        delete form;
    }
    form = nullptr;
}

// Meant for actions started by the user: a library error becomes a message box and does not travel
// into Qt's event loop. Exceptions of other types pass through.
void PreviewPrivate::guarded(const std::function<void()> &body)
{
    try {
        body();
    } catch (const Error &e) {
        MsgBoxW(QStringLiteral("Errore %1: %2").arg(e.number()).arg(ShownText(e)), MsgBoxStyle::kCritical, DefaultTitle());
    }
}

void PreviewPrivate::BuildToolbar()
{
    // The placeholder at index 0 makes the first real item number 1, matching cFirst. Most items
    // start disabled and wait for prvUpdateToolbar; the printer and close items work without a
    // page.
    items.assign(1, ToolbarItem());
    runningX = 0;
    prvAddToolbarItem(QStringLiteral("first"), QString(), 0, QStringLiteral("Prima pagina"), false, false);
    prvAddToolbarItem(QStringLiteral("previous"), QString(), 1, QStringLiteral("Pagina precedente"), false, false);
    prvAddToolbarItem(QStringLiteral("goto"), QString(), 2, QStringLiteral("Vai a pagina"), false, false);
    prvAddToolbarItem(QStringLiteral("next"), QString(), 3, QStringLiteral("Prossima pagina"), false, false);
    prvAddToolbarItem(QStringLiteral("last"), QString(), 4, QStringLiteral("Ultima pagina"), false, false);
    prvAddToolbarItem(QString(), QString(), -1, QString(), false, true);
    prvAddToolbarItem(QStringLiteral("print"), QStringLiteral("stampa"), 7, QStringLiteral("Invia a stampante"), false, false);
    prvAddToolbarItem(QStringLiteral("export"), QString(), 10, QStringLiteral("Esporta il report"), false, false);
    prvAddToolbarItem(QString(), QString(), -1, QString(), false, true);
    prvAddToolbarItem(QStringLiteral("zoom"), QStringLiteral(" zoom "), 6, QStringLiteral("Ingrandimento pagina"), false, false);
    prvAddToolbarItem(QString(), QString(), -1, QString(), false, true);
    prvAddToolbarItem(QStringLiteral("printer"), QString(), 8, QStringLiteral("Seleziona stampante di default"), true, false);
    prvAddToolbarItem(QString(), QString(), -1, QString(), false, true);
    prvAddToolbarItem(QStringLiteral("close"), QStringLiteral("chiudi"), -1, QStringLiteral("Chiudi l'anteprima"), true, false);
}

void PreviewPrivate::prvAddToolbarItem(const QString &key, const QString &caption, int image, const QString &tip,
                                       bool enabled, bool separator)
{
    ToolbarItem it;
    it.Key = key;
    it.Caption = caption;
    it.ImageIndex = image;
    it.ToolTip = tip;
    it.Enabled = enabled;
    it.Separator = separator;
    it.Left = runningX;
    // The cell's width is fixed here from the first caption. Text starts 4 pixels in, or 24 when a
    // picture precedes it. The first five items take 0-23, 24-47, 48-71, 72-95 and 96-119, the
    // separator 120-124, and the print item starts at 125.
    const double textWidth = QFontMetricsF(StripFont()).horizontalAdvance(caption);
    if (separator)
        it.Right = it.Left + 4;
    else if (image < 0)
        it.Right = int(RoundEven(it.Left + textWidth + 8));
    else if (caption.isEmpty())
        it.Right = it.Left + 23;
    else
        it.Right = int(RoundEven(it.Left + 24 + textWidth + 4));
    runningX = it.Right + 1;
    items.push_back(it);
}

void PreviewPrivate::prvDrawToolbarItem(QPainter &painter, int index, bool down)
{
    const ToolbarItem &it = items[size_t(index)];
    if (it.Separator)
        return;
    painter.fillRect(QRect(QPoint(it.Left, 1), QPoint(it.Right, 22)), Sys(OleColor::kColorBtnFace));
    const QColor light = Sys(kColorWindow), shadow = Sys(OleColor::kColorBtnShadow);
    // Light on the top and left edges makes the item look raised; swapping the two colours makes
    // it look sunken, and the content moves by one pixel with it.
    const QColor a = down ? shadow : light, b = down ? light : shadow;
    painter.setPen(a);
    painter.drawLine(it.Left, 1, it.Right, 1);
    painter.drawLine(it.Left, 1, it.Left, 22);
    painter.setPen(b);
    painter.drawLine(it.Right, 1, it.Right, 22);
    painter.drawLine(it.Left, 22, it.Right, 22);
    const int shift = down ? 1 : 0;
    if (it.ImageIndex >= 0) {
        const QPixmap pm = ImageFor(it.ImageIndex, it.Enabled);
        painter.drawPixmap(it.Left + 3 + shift, 4 + shift, pm);
    }
    if (!it.Caption.isEmpty()) {
        painter.setPen(it.Enabled ? QColor(Qt::black) : shadow);
        const int x = (it.ImageIndex >= 0 ? it.Left + 24 : it.Left + 4) + shift;
        // The text rectangle reaches 40 pixels past the cell, so a caption that has grown wider
        // than its cell is not cut at the edge.
        painter.drawText(QRect(x, 4 + shift, it.Right - x + 40, 16), Qt::AlignLeft | Qt::AlignTop, it.Caption);
    }
}

int PreviewPrivate::prvHitTest(int x) const
{
    // Both ends belong to the item, and the next one starts a pixel later, so no x has two
    // answers: 23 is the first item, 24 the second. Past the last item the result is 0.
    for (size_t i = 1; i < items.size(); ++i)
        if (items[i].Left <= x && x <= items[i].Right)
            return int(i);
    return 0;
}

void PreviewPrivate::prvUpdateToolbar()
{
    // The page list decides which moves are possible; its codes are the item numbers. This runs
    // through PageAdded, so both a new page and a newly selected one refresh the states.
    items[cFirst].Enabled = pages.CanMovePage(1);
    items[cPrevious].Enabled = pages.CanMovePage(2);
    items[cGoto].Enabled = pages.CanMovePage(3);
    items[cNext].Enabled = pages.CanMovePage(4);
    items[cLast].Enabled = pages.CanMovePage(5);
    items[cPrint].Enabled = HasPrinter();
    items[cExport].Enabled = items[9].Enabled = items[cZoom].Enabled = true;
    updateStrip();
}

// Only the strip: a page added while the preview is shown repaints the
// items, not the page and the bars below them.
void PreviewPrivate::updateStrip()
{
    picPreview->update(0, 0, picPreview->width(), kStripHeight);
}

void PreviewPrivate::prvDisableNavigation()
{
    // Covers everything up to the zoom item; the printer and close items stay usable with no
    // pages.
    for (int i = 1; i <= 10; ++i)
        items[size_t(i)].Enabled = false;
    if (!lockRedraw)
        updateStrip();
}

void PreviewPrivate::prvRunCommand(int code)
{
    // Every command runs inside guarded, so an error raised by a page move or by printing is shown
    // to the user here.
    guarded([&] {
        switch (code) {
        case cFirst: case cPrevious: case cGoto: case cNext: case cLast: prvNavigate(code); break;
        case cPrint: q.PrintPages(); break;
        case cExport: popup(mnuExport, cExport); break;
        case cZoom: popup(mnuZoom, cZoom); break;
        case cPrinter: popup(mnuTools, cPrinter); break;
        case cCustom: emit q.UserCommand(); break;
        case cClose: case cEsc: form->hide(); if (form->isModal()) form->done(0); break;
        default: break;
        }
    });
}

void PreviewPrivate::popup(QMenu *menu, int item)
{
    // The menu opens just below the strip, at the left edge of its item; popup wants screen
    // coordinates.
    menu->popup(picPreview->mapToGlobal(QPoint(items[size_t(item)].Left, kStripHeight)));
}

void PreviewPrivate::prvNavigate(int code)
{
    if (code != cGoto) {
        // The page list makes the move; the window follows through PageSelected, which updates
        // label, strip and image.
        pages.MovePage(qint16(code));
        return;
    }
    if (pages.Count() > 0) {
        const std::optional<QString> answer =
            InputBox(QStringLiteral("Immettere il numero di pagina che si vuole visualizzare\r\n(un numero valido tra 1 e %1)")
                         .arg(pages.Count()),
                     QStringLiteral("Fluvent Lite"));
        // Cancel counts as 0 and is passed on like a typed number. Halves go to the even page, so
        // 2.5 selects page 2.
        const double n = answer ? clsRangeSelector::NumericPrefix(*answer) : 0.0;
        // Keeps the conversion to 32 bits in range; larger numbers leave the current page as it
        // is.
        if (std::fabs(n) < 2147483647.0)
            pages.SelectPage(qint32(RoundEven(n)));
    } else {
        items[cGoto].Enabled = false;
        picPreview->update();
        MsgBoxW(QStringLiteral("Non è stata ancora creata nessuna pagina"), MsgBoxStyle::kInformation, DefaultTitle());
    }
}

void PreviewPrivate::chooseRange()
{
    const std::optional<QString> answer =
        InputBox(QStringLiteral("Immettere le pagine separate da virgole.\r\n(es. '1,3-5,7-*'), '*' per tutte le pagine."),
                 DefaultTitle(), pages.Selection());
    // The box opens with the current selection. Cancel and an empty answer both set an empty
    // selection.
    pages.setSelection(answer.value_or(QString()));
    // Whether the shown page is darkened depends on the selection, so the page box is painted
    // again; the surface itself has not changed.
    picPage->update();
}

void PreviewPrivate::runExport(ARDestination format)
{
    guarded([&] { q.Export(format); });
}

void PreviewPrivate::layoutArea()
{
    const int w = picPreview->width(), h = picPreview->height();
    // At the design size of 572 by 417 the viewport is 556 by 377, with the vertical bar at x =
    // 556 and the horizontal one at y = 401. The lower bound of 0 covers containers smaller than
    // the strip and bars.
    const int viewW = qMax(0, w - kBarSize), viewH = qMax(0, h - kStripHeight - kBarSize);
    picViewPort->setGeometry(0, kStripHeight, viewW, viewH);
    VScroll1->setGeometry(viewW, kStripHeight, kBarSize, viewH);
    HScroll1->setGeometry(0, kStripHeight + viewH, viewW, kBarSize);
}

void PreviewPrivate::fitToContainer()
{
    if (!container)
        return;
    picPreview->setGeometry(0, 0, container->width(), container->height());
    // Layout and zoom are repeated here because setGeometry sends no resize event when the size is
    // unchanged, and delays it while the area is hidden.
    layoutArea();
    prvApplyZoom(zoom);
}

void PreviewPrivate::prvRenderPage()
{
    // While locked, the old surface stays; Redraw clears the lock before it calls this.
    if (lockRedraw)
        return;
    const std::shared_ptr<Page> page = pages.ActivePage();
    if (!page)
        return;
    // prvApplyZoom computes from these two, so they must be set before it is called below.
    displayWidth = page->DisplayWidth();
    displayHeight = page->DisplayHeight();
    const bool sameSize = surface.width() == displayWidth && surface.height() == displayHeight && !surface.isNull();
    // A side of 0 would give a null image that cannot be painted on, hence at least 1 pixel.
    if (!sameSize)
        surface = QImage(qMax(1, displayWidth), qMax(1, displayHeight), QImage::Format_RGB32);
    surface.fill(Qt::white);
    {
        QPainter painter(&surface);
        // The display list is drawn in twips: at 15 to the pixel, 1440 twips become 96 pixels.
        painter.scale(1.0 / kTwipsPerPagePixel, 1.0 / kTwipsPerPagePixel);
        PageEngine::Paint(painter, page->DisplayList(), pages.fontMap().engineFonts(), false);
    }
    // A page of the same size keeps zoom and scroll position. Another size needs a new geometry,
    // which prvApplyZoom works out before showing the page. The block above has ended the painter
    // by then.
    if (sameSize) {
        picPage->show();
        picPage->update();
    } else {
        prvApplyZoom(zoom);
    }
}

// Takes a menu code from 0 to 6 or a percentage from 10 to 100; other codes change nothing. It
// sets the caption, the bars, the cursor and the page box's place, but does not draw the page
// again.
void PreviewPrivate::prvApplyZoom(int code)
{
    if (pages.Count() == 0)
        return;
    struct Hourglass
    {
        // An object restores the cursor on every return below, including the early ones.
        Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
        ~Hourglass() { QApplication::restoreOverrideCursor(); }
    } hourglass;
    // Leaves a margin of 4 pixels on each side of the page.
    const int W = picViewPort->width() - 8, H = picViewPort->height() - 8;
    double ratio = 1.0;
    switch (code) {
    case 0: ratio = 1.0; break;
    case 1: ratio = 0.75; break;
    case 2: ratio = 0.5; break;
    case 3: ratio = 0.25; break;
    case 4: ratio = displayWidth ? double(W) / displayWidth : 1.0; break;
    case 5:
        if (displayWidth == 0 || displayHeight == 0) {
            prvRenderPage();
            return;
        }
        // The tighter side decides. With 548 by 369 pixels free and a page of 816 by 1056, 0.67 is
        // not above 1.29, so the height counts: 369 / 1056 = 0.349, and the page is shown at 285
        // by 369.
        ratio = double(H) / W > double(displayHeight) / displayWidth ? double(W) / displayWidth : double(H) / displayHeight;
        break;
    case 6: {
        const std::optional<QString> answer =
            InputBox(QStringLiteral("Immettere un ingrandimento tra 10 e 100"), DefaultTitle());
        const double v = answer ? clsRangeSelector::NumericPrefix(*answer) : 0.0;
        if (!answer || v < 10 || v > 100)
            return;
        ratio = v / 100.0;
        // The percentage is stored in place of code 6, so a later resize does not ask again. It is
        // whole: 62.5 shows at 0.625 now, and at 0.62 when the zoom is next applied from the
        // stored code.
        code = int(RoundEven(v));
        break;
    }
    default:
        if (code < 10 || code > 100)
            return;
        ratio = code / 100.0;
        break;
    }
    zoom = code;
    // Matters for the two fitting codes: a very small viewport gives a tiny or even negative
    // ratio, which becomes 10 %.
    if (ratio < 0.1)
        ratio = 0.1;
    // The new text does not resize its cell, which keeps the width measured in BuildToolbar.
    items[cZoom].Caption = QString::number(int(RoundEven(ratio * 100))) + QLatin1Char('%');
    picPreview->update();
    const int w = int(RoundEven(ratio * displayWidth)), h = int(RoundEven(ratio * displayHeight));
    int x, y;
    bool pannable = false;
    inScrollSetup = true;
    if (W < w) {
        HScroll1->setEnabled(true);
        // The value is the page's left edge. With 548 pixels free and a page 816 wide it runs from
        // -268, where the right edge is at 548, to 4, where the left margin shows.
        HScroll1->setRange(W - w, 4);
        HScroll1->setPageStep(h);
        HScroll1->setSingleStep(int(RoundEven(h / 5.0)));
        HScroll1->setValue(4);
        x = 4;
        pannable = true;
    } else {
        // Centres the page in the free space: a width of 285 in 548 gives 131.5 + 4 = 135.5, which
        // rounds to the even 136.
        x = int(RoundEven((W - w) / 2.0 + 4));
        HScroll1->setEnabled(false);
    }
    if (H < h) {
        VScroll1->setEnabled(true);
        VScroll1->setRange(H - h, 4);
        VScroll1->setPageStep(w);
        VScroll1->setSingleStep(int(RoundEven(w / 5.0)));
        VScroll1->setValue(4);
        y = 4;
        pannable = true;
    } else {
        y = int(RoundEven((H - h) / 2.0 + 4));
        VScroll1->setEnabled(false);
    }
    inScrollSetup = false;
    // PageBox reads this shape to decide whether a press starts a drag, so it must be set again
    // whenever the zoom changes.
    picPage->setCursor(pannable ? Qt::OpenHandCursor : Qt::ArrowCursor);
    picPage->setGeometry(x, y, w, h);
    picPage->show();
    picPage->update();
}

void PreviewPrivate::DoScroll(int value, bool vertical)
{
    // The bar's value is used directly as the page's coordinate; the other axis stays where it is.
    const QRect r = picPage->geometry();
    if (vertical)
        picPage->move(r.left(), value);
    else
        picPage->move(value, r.top());
}

void PreviewPrivate::endPan(const QPoint &pos)
{
    const QPoint delta = pos - dragStart;
    for (QScrollBar *bar : {HScroll1, VScroll1}) {
        // A disabled bar means the page fits in that direction and stays centred.
        if (!bar->isEnabled())
            continue;
        const int d = bar == HScroll1 ? delta.x() : delta.y();
        // Setting the value moves the page through valueChanged and DoScroll, so bar and page stay
        // together. A drag of 50 pixels to the left from 4 gives -46, held within the bar's range.
        bar->setValue(qBound(bar->minimum(), bar->value() + d, bar->maximum()));
    }
    dragging = false;
}

// --- Preview -----------------------------------------------------------------------

Preview::Preview(QObject *parent) : QObject(parent), d(std::make_unique<PreviewPrivate>(*this))
{
    // Done last, because the notifications the page list sends back use d and its widgets.
    d->pages.AttachPreview(this);
}

Preview::~Preview()
{
    // Cut first, so the page list sends no notification to an object being taken apart.
    d->pages.AttachPreview(nullptr);
    if (d->container && d->container != d->form)
        d->picPreview->setParent(d->form);
    d->releaseWindow();
}

QString Preview::Application() { return g_application; }
void Preview::setApplication(const QString &bApplicationName) { g_application = bApplicationName; }

bool Preview::LockRedraw() const { return d->lockRedraw; }

void Preview::setLockRedraw(bool bLock)
{
    if (bLock == d->lockRedraw)
        return;
    if (bLock)
        d->lockRedraw = true;
    else
        Redraw();
}

void Preview::Redraw()
{
    d->lockRedraw = false;
    d->prvRenderPage();
}

qint32 Preview::SyncShell(const QString &sCmdLine)
{
    const QFileInfo file(sCmdLine);
    // Returns 2 without trying when the path names no existing file, a folder included; otherwise
    // 33 when the desktop accepted the file and 31 when it did not.
    if (!file.isFile())
        return 2;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath())) ? 33 : 31;
}

void Preview::Export(ARDestination iFormat)
{
    if (iFormat == ARDestination::arPrinter) {
        PrintPages();
        return;
    }
    std::unique_ptr<IExport> exporter = MakeExporter(iFormat, Application());
    // Sent before OutputFile is read, so a directly connected handler can still set the name. It
    // is also sent when the user then cancels, in which case Done does not follow.
    emit Exporting(iFormat);
    if (exporter) {
        clsSortPageElements sorter;
        // Sorts the elements of the pages themselves, not a copy, before the exporter walks
        // through them.
        for (const auto &page : d->pages.pages())
            sorter.SortElements(page->Elements());
    }
    QString name = OutputFile;
    if (name.isEmpty()) {
        const std::optional<QString> answer =
            InputBox(QStringLiteral("Nome del file:"), QStringLiteral("Anteprima - esportazione"), QStringLiteral("report"));
        // Cancel, or no name at all, writes nothing.
        if (!answer || answer->trimmed().isEmpty())
            return;
        name = *answer;
        if (!exporter)
            PlatformError(ErroreSistema::OggettoNonImpostato, QStringLiteral("Pagora.Preview"));
        exporter->setFileName(name);
        // A typed name without a folder goes into the library's folder. The name is read back from
        // the exporter, which holds the form that will be used. A name from OutputFile is taken as
        // it stands.
        if (!exporter->FileName().contains(QLatin1Char('/')) && !exporter->FileName().contains(QLatin1Char('\\')))
            exporter->setFileName(LibraryFolder() + exporter->FileName());
    } else {
        if (!exporter)
            PlatformError(ErroreSistema::OggettoNonImpostato, QStringLiteral("Pagora.Preview"));
        exporter->setFileName(name);
    }
    exporter->Export(d->pages);
    // Keeps the name in use, so the next export writes to it without asking unless the caller
    // empties it.
    OutputFile = exporter->FileName();
    if (LaunchFile)
        SyncShell(OutputFile);
    emit Done(iFormat);
}

void Preview::Cls()
{
    if (!d->surface.isNull())
        d->surface.fill(Qt::white);
}

Pagora::Pages &Preview::Pages() { return d->pages; }

QWidget *Preview::Container() const { return d->container; }

void Preview::setContainer(QWidget *LhWnd)
{
    if (LhWnd != d->container) {
        if (!LhWnd) {
            // Null brings the area back into the preview's own window.
            d->picPreview->setParent(d->form);
        } else {
            // Checked before the area is moved, as a widget can be placed just in a window of this
            // process.
            if (!IsOwnProcessWindow(LhWnd))
                RaiseError(13084, QStringLiteral("Preview"), QStringLiteral("Container[Let]"), QString());
            d->picPreview->setParent(LhWnd);
        }
        // setParent hides the widget, so it must be shown again in its new place.
        d->picPreview->show();
        d->container = d->picPreview->parentWidget();
        // In a client's window there is no preview window to close, so the item is greyed.
        d->items[cClose].Enabled = d->container == d->form;
    }
    d->fitToContainer();
}

void Preview::SetCustomCommand(const QString &sCaption)
{
    d->items[cCustom].Enabled = !sCaption.isEmpty();
    d->items[cCustom].ToolTip = sCaption.isEmpty() ? QStringLiteral("Comando personalizzato") : sCaption;
    d->picPreview->update();
}

void Preview::Show()
{
    // Comes before the first render, which draws with the fonts of this map.
    d->pages.fontMap().Create();
    if (d->pages.Count() > 0) {
        // Selecting the page renders it unless the redraw is locked; it is
        // drawn once more only when that render was skipped.
        const bool bloccato = d->lockRedraw;
        d->pages.SelectPage(1);
        d->lockRedraw = false;
        if (bloccato)
            d->prvRenderPage();
        d->prvApplyZoom(5);
    }
    // In a client's window the page is already in view and the call returns at once; in its own
    // window the call blocks in exec until the preview is closed.
    if (d->container != d->form)
        return;
    // Replaces the percentage that prvApplyZoom wrote just above.
    d->items[cZoom].Caption = QStringLiteral("Zoom");
    d->lblRange->setText(d->pages.Selection());
    // The closing paths ask isModal before they call done, so this flag must be set for them to
    // end exec. releaseWindow clears it again.
    d->form->setModal(true);
    d->picPreview->setFocus();
    d->form->exec();
}

QWidget *Preview::window() const { return d->form; }
qint32 Preview::currentPage() const { return d->current; }
qint32 Preview::zoomCode() const { return d->zoom; }

void Preview::PageAdded(qint32 &iCount)
{
    d->prvUpdateToolbar();
    // Before a page has been selected the current number is 0, so the first page added reads "Pag.
    // 0/1" until its selection arrives.
    d->lblPageIndex->setText(QStringLiteral("Pag. %1/%2").arg(d->current).arg(iCount));
}

void Preview::Cleared()
{
    d->prvDisableNavigation();
    d->current = 0;
    d->lblPageIndex->setText(QStringLiteral("Nessuna pagina"));
    // The surface keeps its old image, so the box is hidden; the next render shows it again.
    d->picPage->hide();
}

void Preview::PageSelected(qint32 lPage, qint32 &lCount)
{
    // Set before PageAdded, which writes this number into the label. Rendering comes last and is
    // skipped while the redraw is locked, though label and strip are already up to date.
    d->current = lPage;
    PageAdded(lCount);
    d->prvRenderPage();
}

void Preview::prvSetRangeCaption(const QString &text) { d->lblRange->setText(text); }

} // namespace Pagora
