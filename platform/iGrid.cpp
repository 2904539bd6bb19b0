// The grid widget: a QTableView over the grid's own model, with the editor
// managed here rather than by the view's delegate, so that every edit passes
// through the request, per-character and commit events in the order the
// windows rely on, and a handler may open the next editor from inside the
// after-commit event.
//
// Beyond the editing keys the header lists: a drop-down cell also opens on a
// single click and on F4 or Alt+Down with its list dropped; in it the typed
// letters follow the start of an entry, Enter or Tab take the highlighted
// entry and Escape gives the cell back as it was, with the list up or down.
// A plain cell shown with a number format takes digits, signs and decimal
// marks only, so a letter can never be stored there as a zero.
#include "platform/iGrid.h"

#include "platform/Database.h"
#include "platform/iGridFormat.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QStyle>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValidator>
#include <algorithm>
#include <utility>

namespace {

// Rows measured at each end of a long grid when a column is fitted.
constexpr int kFitAllRows = 1000;
// Both bands are read only when the grid has more than kFitAllRows rows, so two bands of 300 can
// neither overlap nor run past either end of the list.
constexpr int kFitEdgeRows = 300;
constexpr int kCellPadding = 10;
constexpr int kHeaderPadding = 16;

struct KeyMap { int qt; int vk; };
// The order matters to qtKeyOf, which takes the first match: 9 gives Key_Tab rather than
// Key_Backtab, and 13 gives Key_Return rather than Key_Enter. Digits, letters and function keys
// are missing because both conversions compute them.
const KeyMap kKeys[] = {
    {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9}, {Qt::Key_Backtab, 9}, {Qt::Key_Return, 13}, {Qt::Key_Enter, 13},
    {Qt::Key_Shift, 16}, {Qt::Key_Control, 17}, {Qt::Key_Alt, 18}, {Qt::Key_Pause, 19}, {Qt::Key_CapsLock, 20},
    {Qt::Key_Escape, 27}, {Qt::Key_Space, 32}, {Qt::Key_PageUp, 33}, {Qt::Key_PageDown, 34}, {Qt::Key_End, 35},
    {Qt::Key_Home, 36}, {Qt::Key_Left, 37}, {Qt::Key_Up, 38}, {Qt::Key_Right, 39}, {Qt::Key_Down, 40},
    {Qt::Key_Insert, 45}, {Qt::Key_Delete, 46}, {Qt::Key_Plus, 187}, {Qt::Key_Comma, 188}, {Qt::Key_Minus, 189},
    {Qt::Key_Period, 190},
};

// Turns a Qt key into the numeric key code the window's handlers see. The keypad is tested first
// because Qt gives its digits the same key values as the top row: 5 on the keypad yields 101, on
// the top row 53. A result of 0 means the key has no code here, and eventFilter then skips the
// KeyPress event for it.
int vkOf(const QKeyEvent *ke)
{
    const int k = ke->key();
    if (ke->modifiers() & Qt::KeypadModifier) {
        if (k >= Qt::Key_0 && k <= Qt::Key_9)
            return 96 + (k - Qt::Key_0);
        switch (k) {
        case Qt::Key_Asterisk: return 106;
        case Qt::Key_Plus: return 107;
        case Qt::Key_Minus: return 109;
        case Qt::Key_Period: case Qt::Key_Comma: return 110;
        case Qt::Key_Slash: return 111;
        default: break;
        }
    }
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return 48 + (k - Qt::Key_0);
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return 65 + (k - Qt::Key_A);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return 112 + (k - Qt::Key_F1);
    for (const KeyMap &m : kKeys)
        if (m.qt == k)
            return m.vk;
    return 0;
}

// The way back from vkOf, used when a KeyPress handler has put another code in place of the
// pressed one. Keypad codes are not covered, so 101 returns 0, and eventFilter swallows a key
// whose replacement has no Qt key.
int qtKeyOf(int vk)
{
    if (vk >= 48 && vk <= 57)
        return Qt::Key_0 + (vk - 48);
    if (vk >= 65 && vk <= 90)
        return Qt::Key_A + (vk - 65);
    if (vk >= 112 && vk <= 135)
        return Qt::Key_F1 + (vk - 112);
    for (const KeyMap &m : kKeys)
        if (m.vk == vk)
            return m.qt;
    return 0;
}

// Packs the modifiers into one bit mask, 1 for Shift, 2 for Ctrl and 4 for Alt, so Ctrl+Shift
// arrives at a handler as 3.
int shiftOf(Qt::KeyboardModifiers m)
{
    return ((m & Qt::ShiftModifier) ? 1 : 0) | ((m & Qt::ControlModifier) ? 2 : 0) | ((m & Qt::AltModifier) ? 4 : 0);
}

// The values are single bits, which is why the middle button is 4 and not 3. Any further button
// reports 0.
int buttonOf(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

// Tells a key that writes text from a command key. Enter, Tab, Backspace and Escape may carry text
// too, but theirs is a control character, which isPrint rejects.
bool isTyping(const QKeyEvent *ke)
{
    if (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString t = ke->text();
    return !t.isEmpty() && t.at(0).isPrint();
}

// w is `ancestor` or lies below it, across windows too: a drop-down list is
// a window of its own, parented to its combo.
bool inside(const QWidget *w, const QWidget *ancestor)
{
    // A null w skips the loop and gives false, so the result of QApplication::focusWidget() can be
    // passed in unchecked.
    for (; w; w = w->parentWidget())
        if (w == ancestor)
            return true;
    return false;
}

// Right wins when both flags are set, and neither flag means left. Vertical centring is added in
// each case.
Qt::Alignment alignmentOf(int flags)
{
    Qt::Alignment a = (flags & iGridTextFlags::kRight)    ? Qt::AlignRight
                      : (flags & iGridTextFlags::kCenter) ? Qt::AlignHCenter
                                                          : Qt::AlignLeft;
    return a | Qt::AlignVCenter;
}

// The letters typed so far into a drop-down editor, kept on the editor
// itself: a new editor starts with none.
constexpr const char *kTypedProperty = "iGridTyped";

} // namespace

// --- Drop-down and number cells ---------------------------------------------------

bool iGrid::numberChar(QChar c)
{
    // Plain ASCII digits are compared on purpose instead of asking isDigit, which also accepts
    // digits of other scripts. Single characters are judged here, not whether together they form a
    // number.
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(',') || c == QLatin1Char('.')
           || c == QLatin1Char('-') || c == QLatin1Char('+');
}

// Keeps letters out of a number cell's editor whatever brings them (a
// paste, a drop), not only the keys the grid sees.
class iGrid::NumberOnly : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        // Invalid, rather than Intermediate, makes the line edit refuse the change outright. An
        // empty text is Acceptable because all_of holds for an empty range, so a number cell can
        // still be emptied.
        return std::all_of(input.cbegin(), input.cend(), numberChar) ? Acceptable : Invalid;
    }
};

// Decides from the display format whether a cell holds numbers. The four named formats match in
// any letter case; otherwise the text is scanned for a digit place, 0 or #, that is not literal
// text. With "N0 "#,##0 the quoted 0 is skipped and the # after the closing quote gives true.
bool iGrid::isNumberFormat(const QString &format)
{
    const QString f = format.trimmed();
    for (const char *named : {"general number", "fixed", "standard", "percent"})
        if (f.compare(QLatin1String(named), Qt::CaseInsensitive) == 0)
            return true;
    // Dates are ruled out before the scan, so a 0 or # inside a date format cannot turn its cell
    // into a number cell.
    if (f.isEmpty() || iGridFormat::IsDateFormat(f))
        return false;
    for (int i = 0; i < f.size(); ++i) {
        const QChar c = f.at(i);
        if (c == QLatin1Char('"')) {
            const int end = f.indexOf(QLatin1Char('"'), i + 1);
            // The index stops on the closing quote and the loop's own step moves past it. A quote
            // that is never closed makes the rest of the format literal, which ends the scan.
            i = end < 0 ? f.size() : end;
        } else if (c == QLatin1Char('\\')) {
            // A backslash makes the next character literal, so \# does not count as a digit place.
            ++i;
        } else if (c == QLatin1Char(';')) {
            // Only the part before the first semicolon decides: a format whose first section has
            // no digit place is not numeric, whatever its later sections hold.
            return false;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            return true;
        }
    }
    return false;
}

// Takes a 1-based column. A column naming a list that is not registered in comboLists() counts as
// a plain cell, which agrees with beginEdit, where such a column gets a line edit.
bool iGrid::isListCell(int col) const
{
    if (col < 1 || col > m_model->columnCount())
        return false;
    const QString &key = m_model->column(col - 1).comboList;
    return !key.isEmpty() && m_model->comboLists().Item(key);
}

// The range tests come first and short-circuit, so row and column 0, the values of m_editRow and
// m_editCol while no editor is open, simply give false. TypeText relies on that.
bool iGrid::isNumberCell(int row, int col) const
{
    return row >= 1 && row <= m_model->rowCount() && col >= 1 && col <= m_model->columnCount() && !isListCell(col)
           && isNumberFormat(m_model->cellFormat(row - 1, col - 1));
}

// Returns the 0-based position of the first entry in list order that begins with the text,
// ignoring case, or -1. Callers pass at least one character, since an empty start would match
// straight away.
int iGrid::findInList(const QComboBox *combo, const QString &start)
{
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).startsWith(start, Qt::CaseInsensitive))
            return i;
    return -1;
}

// Nothing is taken until Enter or a click.
void iGrid::showListItem(QComboBox *combo, int item)
{
    // A failed findInList gives -1, which ends here and leaves the shown entry as it was.
    if (item < 0 || item >= combo->count())
        return;
    // Setting the index from code does not raise the combo's activated signal, so moving through
    // the entries this way does not trigger the CommitEdit connected in beginEdit.
    combo->setCurrentIndex(item);
    QAbstractItemView *list = combo->view();
    if (list->isVisible()) {
        // The open list keeps a highlight of its own, and listKey takes that highlight on Enter or
        // Tab. It therefore has to follow the box, or the entry taken would not be the one just
        // typed.
        const QModelIndex i = combo->model()->index(item, combo->modelColumn(), combo->rootModelIndex());
        list->setCurrentIndex(i);
        list->scrollTo(i);
    }
}

// With the entries Cash, Card and Bank, typing c and a shows Cash and r moves on to Card. A
// following b fits no entry as "carb", so it starts afresh and shows Bank. A following x fits
// nothing either way: it beeps and the remembered text stays "b".
void iGrid::typeInList(QComboBox *combo, const QString &text)
{
    QString typed = combo->property(kTypedProperty).toString();
    for (const QChar c : text) {
        // The letters typed so far pick the first entry they begin; a letter
        // no entry continues with starts afresh, or is refused.
        QString start = typed + c;
        int item = findInList(combo, start);
        if (item < 0 && !typed.isEmpty()) {
            start = QString(c);
            item = findInList(combo, start);
        }
        if (item < 0) {
            QApplication::beep();
            continue;
        }
        typed = start;
        showListItem(combo, item);
    }
    // Stored once after the loop, so the next key event carries on from the text that was
    // accepted. The property dies with the editor, so there is nothing to reset between two edits.
    combo->setProperty(kTypedProperty, typed);
}

// The keys the box would act on by itself (picking at once, as the arrows,
// the letters and the wheel of a closed box do) never reach it.
bool iGrid::listKey(QComboBox *combo, QKeyEvent *ke)
{
    // Handles keys for both the combo box and its dropped list, since eventFilter sends both here.
    // The result is the filter's answer: true means the key is used up, false lets the widget that
    // received it act on it.
    const int k = ke->key();
    const bool down = combo->view()->isVisible();
    const bool alt = ke->modifiers() & Qt::AltModifier;
    const bool closing = k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Tab || k == Qt::Key_Backtab
                         || k == Qt::Key_Escape;
    const bool toggle = k == Qt::Key_F2 || k == Qt::Key_F4 || (alt && (k == Qt::Key_Down || k == Qt::Key_Up));
    if (ke->type() == QEvent::ShortcutOverride) {
        // These keys are the editor's, before any shortcut of the window or
        // the list's own handling (which would pick or close on its own).
        if (!closing && !toggle)
            return false;
        // Accepting a ShortcutOverride tells Qt to deliver the key as an ordinary KeyPress instead
        // of firing a shortcut. The real work happens when that KeyPress comes through this method
        // again.
        ke->accept();
        return true;
    }
    if (k == Qt::Key_Escape) {
        CancelEdit();
        return true;
    }
    if (closing) {
        // While the list is down, the arrow keys move its highlight without changing the box.
        // CommitEdit reads the box's current index, so the highlighted row has to be copied there
        // first.
        if (down) {
            const QModelIndex i = combo->view()->currentIndex();
            if (i.isValid())
                combo->setCurrentIndex(i.row());
        }
        CommitEdit();
        return true;
    }
    // Moving by arrows or toggling the list breaks the link between the typed letters and the
    // shown entry, so the next letter must start a new search.
    const auto forget = [combo] { combo->setProperty(kTypedProperty, QString()); };
    if (toggle) {
        forget();
        if (down)
            combo->hidePopup();
        else
            combo->showPopup();
        return true;
    }
    switch (k) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        forget();
        // The open list moves its highlight; a closed one opens rather than
        // taking the next entry at once.
        if (down)
            return false;
        if (k == Qt::Key_Up || k == Qt::Key_Down)
            combo->showPopup();
        else if (k == Qt::Key_Home || k == Qt::Key_End)
            showListItem(combo, k == Qt::Key_Home ? 0 : combo->count() - 1);
        // PageUp and PageDown over a closed box reach this point without having done anything.
        // They are still used up, because the box would otherwise change its entry by itself.
        return true;
    case Qt::Key_Backspace: {
        QString typed = combo->property(kTypedProperty).toString();
        // Shortens the search by one letter: "car" becomes "ca" and the first entry beginning with
        // "ca" is shown. Once the text is empty the entry last shown stays; chopping an empty text
        // changes nothing.
        typed.chop(1);
        combo->setProperty(kTypedProperty, typed);
        if (!typed.isEmpty())
            showListItem(combo, findInList(combo, typed));
        return true;
    }
    case Qt::Key_Space:
        // Space opens a closed box only while nothing has been typed. After a first letter it is a
        // character like the others, so an entry such as "New York" can be reached by typing.
        if (combo->property(kTypedProperty).toString().isEmpty() && !down) {
            combo->showPopup();
            return true;
        }
        break;
    default:
        break;
    }
    if (isTyping(ke)) {
        typeInList(combo, ke->text());
        return true;
    }
    return false;
}

// Builds the view over the model and ties the two to this class. The model is set before the
// selection model is connected, because setModel gives the view a new selection model and a
// connection to the earlier one would hear nothing.
iGrid::iGrid(QWidget *parent) : QWidget(parent)
{
    m_model = new iGridModel(this);
    m_view = new QTableView(this);
    m_view->setModel(m_model);
    // The view must not open editors of its own: they would bypass RequestEdit, TextEdit and the
    // commit events, which beginEdit, TypeText and CommitEdit raise.
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_view->setWordWrap(false);
    m_view->setTextElideMode(Qt::ElideRight);
    m_view->setTabKeyNavigation(true);
    m_view->verticalHeader()->hide();
    // Fixed, uniform rows: a view over a hundred thousand rows then never
    // measures them.
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_view->horizontalHeader()->setHighlightSections(false);
    // A header click would select the column and move the current row.
    m_view->horizontalHeader()->setSectionsClickable(false);
    m_view->setCornerButtonEnabled(false);
    m_view->horizontalHeader()->setTextElideMode(Qt::ElideRight);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(m_view);
    // Focus given to the grid widget goes to the inner view, whose key events are the ones
    // eventFilter watches.
    setFocusProxy(m_view);

    // Besides the font, this sets the default row height, so it needs both the model and the view
    // in place.
    SetGridFont(font());
    m_model->comboLists().changed = [this] { m_view->viewport()->update(); };

    // Two filters are needed because a scroll area receives keys on the view itself, but mouse,
    // tooltip and resize events on its viewport.
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &cur, const QModelIndex &) { viewCurrentChanged(cur); });
    connect(m_view, &QAbstractItemView::doubleClicked, this, &iGrid::viewDoubleClicked);
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int c, int, int size) {
        // Remembers a width the user dragged. Sizes set by applyColumn are shut out by
        // m_applyingWidth, and size 0 is what the header reports for a section being hidden, which
        // must not replace the width the column will have when shown again.
        if (!m_applyingWidth && size > 0 && c >= 0 && c < m_model->columnCount() && m_model->column(c).visible)
            m_model->column(c).width = size;
        placeEditor();
    });
    // The editor is an ordinary child of the viewport, not managed by the view, so it has to be
    // moved by hand whenever the cells scroll under it.
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, &iGrid::placeEditor);
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, &iGrid::placeEditor);
    connect(qApp, &QApplication::focusChanged, this, &iGrid::focusChanged);
}

iGrid::~iGrid()
{
    // The child widgets are destroyed later, in the QWidget base destructor, when this class's
    // members are already gone. Events and focus changes raised during that teardown must no
    // longer reach eventFilter or focusChanged.
    if (m_editor)
        m_editor->removeEventFilter(this);
    disconnect(qApp, nullptr, this, nullptr);
}

// --- addressing --------------------------------------------------------------

int iGrid::col0(const iGridCol &col) const
{
    // Turns a column given by key or by 1-based number into the model's 0-based index. An unknown
    // one is logged and gives a negative result, which callers must test before using it.
    if (col.byKey()) {
        const int c = m_model->findColumn(col.key());
        if (c < 0)
            qWarning("iGrid: no column with key \"%s\"", qPrintable(col.key()));
        return c;
    }
    if (col.number() < 1 || col.number() > m_model->columnCount()) {
        qWarning("iGrid: no column %d", col.number());
        return -1;
    }
    return col.number() - 1;
}

bool iGrid::validRow(int row) const
{
    return row >= 1 && row <= m_model->rowCount();
}

// On success c holds the 0-based column. On failure it may be untouched or negative, so it must
// not be used then.
bool iGrid::validCell(int row, const iGridCol &col, int &c) const
{
    if (!validRow(row)) {
        qWarning("iGrid: no row %d", row);
        return false;
    }
    c = col0(col);
    return c >= 0;
}

// --- columns -----------------------------------------------------------------

int iGrid::AddCol(const QString &key, const QString &header, int headerFlags, int flag, int width, bool visible)
{
    Q_UNUSED(flag);
    iGridColumn col;
    col.key = key;
    col.header = header;
    col.headerFlags = headerFlags;
    // A width of zero or less asks for the header's default section size.
    col.width = width > 0 ? width : m_view->horizontalHeader()->defaultSectionSize();
    col.visible = visible;
    // Changing the model can make the view report a new current cell. While m_syncing is above
    // zero viewCurrentChanged ignores such reports, so they are not taken for a move by the user.
    ++m_syncing;
    const int c = m_model->addColumn(col);
    --m_syncing;
    applyColumn(c);
    return c + 1;
}

// Brings the view in line with the column's stored width and visibility. A hidden column's width
// is left alone in the model and applied when it is shown again. m_applyingWidth keeps the
// resulting sectionResized signals from being stored as widths chosen by the user.
void iGrid::applyColumn(int c)
{
    const iGridColumn &col = m_model->column(c);
    m_applyingWidth = true;
    m_view->setColumnHidden(c, !col.visible);
    if (col.visible)
        m_view->setColumnWidth(c, col.width);
    m_applyingWidth = false;
}

int iGrid::ColCount() const { return m_model->columnCount(); }

// An index of -1 from findColumn becomes 0, meaning no such column. Unlike col0 this logs nothing,
// so it suits asking whether a column exists.
int iGrid::ColIndex(const QString &key) const { return m_model->findColumn(key) + 1; }

QString iGrid::ColKey(int col) const
{
    const int c = col0(col);
    return c < 0 ? QString() : m_model->column(c).key;
}

void iGrid::SetColKey(int col, const QString &key)
{
    const int c = col0(col);
    if (c >= 0)
        m_model->setColumnKey(c, key);
}

QString iGrid::ColHeaderText(const iGridCol &col) const
{
    const int c = col0(col);
    return c < 0 ? QString() : m_model->column(c).header;
}

void iGrid::SetColHeaderText(const iGridCol &col, const QString &text)
{
    const int c = col0(col);
    if (c < 0)
        return;
    m_model->column(c).header = text;
    m_model->headerChanged(c);
}

int iGrid::ColHeaderFlags(const iGridCol &col) const
{
    const int c = col0(col);
    return c < 0 ? 0 : m_model->column(c).headerFlags;
}

void iGrid::SetColHeaderFlags(const iGridCol &col, int flags)
{
    const int c = col0(col);
    if (c < 0)
        return;
    m_model->column(c).headerFlags = flags;
    m_model->headerChanged(c);
}

int iGrid::ColWidth(const iGridCol &col) const
{
    const int c = col0(col);
    return c < 0 ? 0 : m_model->column(c).width;
}

void iGrid::SetColWidth(const iGridCol &col, int width)
{
    const int c = col0(col);
    if (c < 0 || width < 0)
        return;
    m_model->column(c).width = width;
    applyColumn(c);
}

bool iGrid::ColVisible(const iGridCol &col) const
{
    const int c = col0(col);
    return c >= 0 && m_model->column(c).visible;
}

void iGrid::SetColVisible(const iGridCol &col, bool visible)
{
    const int c = col0(col);
    if (c < 0)
        return;
    // The editor would be left over a column that is gone. Its text is dropped, not committed, and
    // no commit event is raised.
    if (!visible && m_editor && m_editCol == c + 1)
        CancelEdit();
    m_model->column(c).visible = visible;
    applyColumn(c);
}

// Shared reader behind the simple column properties: the pointer to member selects the field, and
// an unknown column yields the given default after col0 has logged it.
template <typename T>
T iGrid::colValue(const iGridCol &col, T iGridColumn::*field, T def) const
{
    const int c = col0(col);
    return c < 0 ? def : m_model->column(c).*field;
}

// Writing counterpart of colValue. columnChanged must follow the assignment so that what is shown
// is refreshed from the new value.
template <typename T>
void iGrid::setColValue(const iGridCol &col, T iGridColumn::*field, T value)
{
    const int c = col0(col);
    if (c < 0)
        return;
    m_model->column(c).*field = std::move(value);
    m_model->columnChanged(c);
}

int iGrid::ColAlign(const iGridCol &col) const { return colValue(col, &iGridColumn::align, 0); }

void iGrid::SetColAlign(const iGridCol &col, int flags) { setColValue(col, &iGridColumn::align, flags); }

QString iGrid::ColFormat(const iGridCol &col) const { return colValue(col, &iGridColumn::format, QString()); }

void iGrid::SetColFormat(const iGridCol &col, const QString &format)
{
    setColValue(col, &iGridColumn::format, format);
}

iGridCellType iGrid::ColCellType(const iGridCol &col) const
{
    return colValue(col, &iGridColumn::type, iGridCellType::Text);
}

void iGrid::SetColCellType(const iGridCol &col, iGridCellType type) { setColValue(col, &iGridColumn::type, type); }

QString iGrid::ColComboList(const iGridCol &col) const { return colValue(col, &iGridColumn::comboList, QString()); }

void iGrid::SetColComboList(const iGridCol &col, const QString &listKey)
{
    setColValue(col, &iGridColumn::comboList, listKey);
}

void iGrid::SetColIcon(const iGridCol &col, int image) { setColValue(col, &iGridColumn::icon, image); }

namespace {

// Paints a column's cells as the view does, with the column's own place
// for cutting a text too long for its cell.
class ElisioneColonna : public QStyledItemDelegate
{
public:
    ElisioneColonna(Qt::TextElideMode modo, QObject *parent) : QStyledItemDelegate(parent), m_modo(modo) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base class fills the option first, including the view's own elide mode, so the
        // column's mode has to be set afterwards or it would be overwritten.
        QStyledItemDelegate::initStyleOption(option, index);
        option->textElideMode = m_modo;
    }

private:
    Qt::TextElideMode m_modo;
};

} // namespace

void iGrid::SetColElideMode(const iGridCol &col, Qt::TextElideMode mode)
{
    const int c = col0(col);
    if (c < 0)
        return;
    // A view does not own its delegates, so the one being replaced has to be deleted here. That
    // happens after the swap, so the view does not hold a deleted pointer in between. A null
    // result, meaning no delegate for this column, is harmless to delete, and passing null puts
    // the column back on the view's general delegate.
    QAbstractItemDelegate *prima = m_view->itemDelegateForColumn(c);
    m_view->setItemDelegateForColumn(c, mode == m_view->textElideMode() ? nullptr : new ElisioneColonna(mode, m_view));
    delete prima;
}

// Sets the column to the widest of its header and its measured cells. First the distinct texts are
// collected, then a cheap estimate gives a lower bound for the widest, and finally just the texts
// that could exceed that bound are measured exactly.
void iGrid::AutoFitCol(const iGridCol &col)
{
    const int c = col0(col);
    if (c < 0)
        return;
    const iGridColumn &column = m_model->column(c);
    const QFontMetrics fm(m_model->gridFont()), fmBold(m_model->boldFont());
    const QFontMetrics fmHeader(m_view->horizontalHeader()->font());
    int width = fmHeader.horizontalAdvance(column.header) + kHeaderPadding;

    const int n = m_model->rowCount();
    const int extra = (column.type == iGridCellType::Check
                           ? m_view->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 6 : 0);
    // Without an icon size set on the view, 20 pixels are reserved for an icon and its gap.
    const int iconExtra = m_view->iconSize().width() > 0 ? m_view->iconSize().width() + 4 : 20;
    // Widths are measured once per distinct text. A text is shaped only when
    // it could be the widest: the sum of its characters' advances is within a
    // pixel per character of its real width, so a text whose sum falls below
    // what the widest already certainly needs cannot widen the column.
    struct Testo
    {
        QString text;
        bool bold;
        int extra;
    };
    std::vector<Testo> testi;
    // Each maps a text to its place in testi. Plain and bold are kept apart because the same text
    // has a different width in the two fonts.
    QHash<QString, int> visti, vistiBold;
    auto measure = [&](int r) {
        const iGridCellStyle *s = m_model->style(r, c);
        const bool bold = s && s->bold;
        const int e = extra + (m_model->iconIndex(r, c) >= 0 ? iconExtra : 0);
        QString text = m_model->cellText(r, c);
        QHash<QString, int> &indice = bold ? vistiBold : visti;
        const auto it = indice.constFind(text);
        if (it != indice.constEnd()) {
            Testo &t = testi[size_t(it.value())];
            // One text may stand in several cells, some with an icon and some without. The largest
            // extra is kept, so the text is measured once for its neediest cell.
            t.extra = std::max(t.extra, e);
            return;
        }
        indice.insert(text, int(testi.size()));
        testi.push_back({std::move(text), bold, e});
    };
    if (n <= kFitAllRows) {
        for (int r = 0; r < n; ++r)
            measure(r);
    } else {
        // A long list is measured at both ends and where the user looks.
        for (int r = 0; r < kFitEdgeRows; ++r)
            measure(r);
        for (int r = n - kFitEdgeRows; r < n; ++r)
            measure(r);
        // rowAt gives -1 where there is no row. A missing top means nothing is shown and this band
        // is skipped; a missing bottom means the rows end above the viewport's lower edge. Rows
        // already read in the edge bands cost little, as measure finds their texts again.
        int top = m_view->rowAt(0);
        int bottom = m_view->rowAt(m_view->viewport()->height() - 1);
        if (top >= 0) {
            if (bottom < 0)
                bottom = std::min(n - 1, top + 100);
            for (int r = top; r <= bottom; ++r)
                measure(r);
        }
    }
    const QFontMetricsF fmf(m_model->gridFont()), fmfBold(m_model->boldFont());
    // Slots 0 to 255 serve the plain font and 256 to 511 the bold one, each filled on first use. A
    // bold A, code 65, is therefore kept at 321.
    std::vector<qreal> avanzi(512, -1.0);   // advance of each Latin-1 character, plain then bold
    std::vector<qreal> stime(testi.size(), -1.0);   // -1: shaped whatever its sum
    qreal certo = 0;                                 // what the widest surely needs
    for (size_t i = 0; i < testi.size(); ++i) {
        const Testo &t = testi[i];
        qreal somma = t.extra;
        bool stimato = true;
        for (const QChar ch : t.text) {
            const ushort u = ch.unicode();
            // Control characters and characters beyond Latin-1 have no dependable sum, so such a
            // text keeps its -1 and is measured exactly below.
            if (u < 32 || u >= 256) {
                stimato = false;
                break;
            }
            qreal &a = avanzi[(t.bold ? 256u : 0u) + u];
            if (a < 0)
                a = (t.bold ? fmfBold : fmf).horizontalAdvance(ch);
            somma += a;
        }
        if (stimato) {
            stime[i] = somma;
            // Ten characters summing to 120 need at least 110 pixels, so certo becomes 110. In the
            // loop below, eight characters summing to 95 can reach 103 at most and are skipped,
            // while eight summing to 104 could reach 112 and are measured.
            certo = std::max(certo, somma - t.text.size());
        }
    }
    for (size_t i = 0; i < testi.size(); ++i) {
        const Testo &t = testi[i];
        if (stime[i] >= 0 && stime[i] + t.text.size() < certo)
            continue;
        width = std::max(width, (t.bold ? fmBold : fm).horizontalAdvance(t.text) + kCellPadding + t.extra);
    }
    m_model->column(c).width = width;
    applyColumn(c);
}

// --- rows --------------------------------------------------------------------

int iGrid::RowCount() const { return m_model->rowCount(); }

// Inserts before the 1-based position and returns the new row's number. A position outside the
// existing rows appends: in a grid of five rows, 3 inserts at index 2, while 0 or 6 adds the row
// at the end.
int iGrid::AddRow(const QString &key, int position, bool visible, int height)
{
    iGridRow row;
    row.key = key;
    row.visible = visible;
    row.height = height;
    const int before = (position >= 1 && position <= RowCount()) ? position - 1 : RowCount();
    ++m_syncing;
    const int r = m_model->insertRow(before, std::move(row));
    --m_syncing;
    if (!visible)
        m_view->setRowHidden(r, true);
    if (height > 0 && height != defaultRowHeight())
        m_view->verticalHeader()->resizeSection(r, height);
    // m_curRow counts from 1 and r from 0, so "greater" covers the row that stood at the insertion
    // point. With row 3 current and r = 2, the current row becomes 4, still the same record, and
    // no CurCellChange is raised because the user has not moved.
    if (m_curRow > r)
        ++m_curRow;
    if (m_editor && m_editRow > r)
        ++m_editRow;
    syncView();
    return r + 1;
}

// Appends blank rows in one model change and returns the number of the first. With a count of zero
// or less nothing is added, and the number returned is that of a row that does not exist yet.
int iGrid::AddRows(int count, int height)
{
    const int first = RowCount() + 1;
    if (count <= 0)
        return first;
    std::vector<iGridRow> rows(static_cast<size_t>(count));
    for (iGridRow &row : rows)
        row.height = height;
    ++m_syncing;
    m_model->appendRows(std::move(rows));
    --m_syncing;
    if (height > 0 && height != defaultRowHeight()) {
        for (int r = first - 1; r < first - 1 + count; ++r)
            m_view->verticalHeader()->resizeSection(r, height);
    }
    syncView();
    return first;
}

void iGrid::RemoveRow(int row)
{
    if (!validRow(row)) {
        qWarning("iGrid: no row %d", row);
        return;
    }
    // This has to come before the removal, while the row numbers still match the model. An edit in
    // the row being removed is dropped without commit events; one further down keeps running under
    // its new number.
    if (m_editor) {
        if (m_editRow == row)
            CancelEdit();
        else if (m_editRow > row)
            --m_editRow;
    }
    ++m_syncing;
    m_model->removeRowAt(row - 1);
    --m_syncing;
    const bool wasCurrent = m_curRow == row;
    if (m_curRow > row)
        --m_curRow;
    // Removing the current row leaves no current cell, and setCurrent tells the window so. If
    // another row is current, the same record stays current, perhaps under a lower number, and no
    // event is raised.
    if (wasCurrent) {
        setCurrent(0, 0);
    } else {
        syncView();
        placeEditor();
    }
}

void iGrid::Clear(bool columnsToo)
{
    // An open edit is dropped before the rows go, as there will be no cell left to commit it to.
    CancelEdit();
    ++m_syncing;
    if (columnsToo)
        m_model->clearAll();
    else
        m_model->clearRows();
    --m_syncing;
    // When the columns stay, the last used column is kept, so a later SetCurRow returns to it.
    // With the columns gone that number would mean nothing.
    if (columnsToo)
        m_lastCol = m_curCol = 0;
    setCurrent(0, 0);
}

bool iGrid::RowVisible(int row) const
{
    if (!validRow(row)) {
        qWarning("iGrid: no row %d", row);
        return false;
    }
    return m_model->row(row - 1).visible;
}

void iGrid::SetRowVisible(int row, bool visible)
{
    if (!validRow(row)) {
        qWarning("iGrid: no row %d", row);
        return;
    }
    if (!visible && m_editor && m_editRow == row)
        CancelEdit();
    m_model->row(row - 1).visible = visible;
    m_view->setRowHidden(row - 1, !visible);
}

QString iGrid::RowKey(int row) const
{
    return validRow(row) ? m_model->row(row - 1).key : QString();
}

QString iGrid::RowTag(int row) const
{
    return validRow(row) ? m_model->row(row - 1).tag : QString();
}

void iGrid::SetRowTag(int row, const QString &tag)
{
    if (validRow(row))
        m_model->row(row - 1).tag = tag;
    else
        qWarning("iGrid: no row %d", row);
}

void iGrid::EnsureVisibleRow(int row)
{
    if (!validRow(row) || m_model->columnCount() == 0)
        return;
    // Scrolling needs a cell, not just a row. The column last current is used, even when no row is
    // current at the moment, and otherwise the first visible one.
    const int c = m_curCol > 0 ? m_curCol - 1 : std::max(0, firstVisibleCol() - 1);
    m_view->scrollTo(m_model->index(row - 1, c));
}

// --- cells -------------------------------------------------------------------

QVariant iGrid::CellValue(int row, const iGridCol &col) const { return CellRef(row, col); }

const QVariant &iGrid::CellRef(int row, const iGridCol &col) const
{
    // The function returns a reference, so an unknown cell needs an object that outlives the call.
    // This one shared empty value serves them all and cannot be changed through the const
    // reference.
    static const QVariant nessuno;
    int c = 0;
    return validCell(row, col, c) ? m_model->valueRef(row - 1, c) : nessuno;
}

void iGrid::SetCellValue(int row, const iGridCol &col, const QVariant &value)
{
    int c = 0;
    if (validCell(row, col, c))
        m_model->setValue(row - 1, c, value);
}

QString iGrid::CellText(int row, const iGridCol &col) const
{
    int c = 0;
    return validCell(row, col, c) ? m_model->cellText(row - 1, c) : QString();
}

iGridCellType iGrid::CellType(int row, const iGridCol &col) const
{
    int c = 0;
    // The type belongs to the column, so the row is checked for existence but has no influence on
    // the answer.
    return validCell(row, col, c) ? m_model->column(c).type : iGridCellType::Text;
}

QString iGrid::CellFormat(int row, const iGridCol &col) const
{
    int c = 0;
    return validCell(row, col, c) ? m_model->cellFormat(row - 1, c) : QString();
}

void iGrid::SetCellFormat(int row, const iGridCol &col, const QString &format)
{
    int c = 0;
    if (!validCell(row, col, c))
        return;
    iGridCellStyle &s = m_model->styleForWrite(row - 1, c);
    // The flag, not the text, says that the cell has a format of its own, which lets an empty
    // format be told apart from none.
    s.hasFormat = true;
    s.format = format;
    m_model->cellChanged(row - 1, c);
}

QColor iGrid::CellForeColor(int row, const iGridCol &col) const
{
    int c = 0;
    if (!validCell(row, col, c))
        return QColor();
    const iGridCellStyle *s = m_model->style(row - 1, c);
    // A cell without a style of its own gives an invalid QColor, the same answer as for a cell
    // that does not exist.
    return s ? s->foreColor : QColor();
}

void iGrid::SetCellForeColor(int row, const iGridCol &col, const QColor &color)
{
    int c = 0;
    if (!validCell(row, col, c))
        return;
    m_model->styleForWrite(row - 1, c).foreColor = color;
    m_model->cellChanged(row - 1, c);
}

bool iGrid::CellFontBold(int row, const iGridCol &col) const
{
    int c = 0;
    if (!validCell(row, col, c))
        return false;
    const iGridCellStyle *s = m_model->style(row - 1, c);
    return s && s->bold;
}

void iGrid::SetCellFontBold(int row, const iGridCol &col, bool bold)
{
    int c = 0;
    if (!validCell(row, col, c))
        return;
    m_model->styleForWrite(row - 1, c).bold = bold;
    m_model->cellChanged(row - 1, c);
}

void iGrid::SetCellIcon(int row, const iGridCol &col, int image)
{
    int c = 0;
    if (!validCell(row, col, c))
        return;
    m_model->styleForWrite(row - 1, c).icon = image;
    m_model->cellChanged(row - 1, c);
}

// --- current cell ------------------------------------------------------------

int iGrid::CurRow() const { return m_curRow; }

// m_curCol outlives the loss of the current row so that SetCurRow can go back to it. Callers must
// not see it then, hence the 0.
int iGrid::CurCol() const { return m_curRow > 0 ? m_curCol : 0; }

// Moves to a row and keeps the column: first the one last current, then the one remembered in
// m_lastCol, and the first visible column when neither is within the grid. Zero or less clears the
// current cell; an unknown row is logged and changes nothing.
void iGrid::SetCurRow(int row)
{
    if (row <= 0) {
        setCurrent(0, 0);
        return;
    }
    if (!validRow(row)) {
        qWarning("iGrid: no row %d", row);
        return;
    }
    int col = m_curCol > 0 ? m_curCol : m_lastCol;
    if (col <= 0 || col > ColCount())
        col = firstVisibleCol();
    setCurrent(row, col);
}

void iGrid::SetCurCol(const iGridCol &col)
{
    // A column number of zero or less forgets the remembered column, and with a current row the
    // cell moves to the first visible column.
    if (!col.byKey() && col.number() <= 0) {
        m_lastCol = 0;
        if (m_curRow > 0)
            setCurrent(m_curRow, firstVisibleCol());
        return;
    }
    const int c = col0(col);
    if (c < 0)
        return;
    // Without a current row the column is just remembered. SetCurCol(3) followed by SetCurRow(5)
    // then reaches cell 5,3, provided no earlier current column is still held in m_curCol.
    m_lastCol = c + 1;
    if (m_curRow > 0)
        setCurrent(m_curRow, c + 1);
}

void iGrid::SetCurCell(int row, const iGridCol &col)
{
    const int c = col0(col);
    if (c < 0)
        return;
    m_lastCol = c + 1;
    if (row <= 0) {
        setCurrent(0, 0);
        return;
    }
    if (!validRow(row)) {
        qWarning("iGrid: no row %d", row);
        return;
    }
    setCurrent(row, c + 1);
}

// Falls back to column 1 when every column is hidden and to 0 when there are none, so a result
// above zero is a column that exists.
int iGrid::firstVisibleCol() const
{
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (m_model->column(c).visible)
            return c + 1;
    return m_model->columnCount() > 0 ? 1 : 0;
}

// The one place the current cell changes: remembers it, shows it and tells
// the window.
void iGrid::setCurrent(int row, int col)
{
    // Without a row the column has no meaning, so two calls that clear the cell compare as equal
    // whatever column they pass.
    if (row <= 0)
        col = 0;
    // Worked out before the commit and the assignments below, since it compares against the cell
    // being left.
    const bool changed = row != m_curRow || (row > 0 && col != m_curCol);
    if (m_editor && (row != m_editRow || col != m_editCol)) {
        // Moved away from the editor: the value is committed, but a chain of
        // editors must not pull the cursor back.
        m_leavingCell = true;
        CommitEdit();
        m_leavingCell = false;
    }
    m_curRow = row;
    if (row > 0) {
        m_curCol = col;
        m_lastCol = col;
    }
    syncView();
    // Raised last, when the fields and the view already agree, so a handler can read the new cell
    // or move on to another one.
    if (changed)
        emit CurCellChange(m_curRow, CurCol());
}

// Pushes m_curRow and m_curCol into the view, the opposite direction to viewCurrentChanged. The
// counter, rather than a flag, allows this to run inside another guarded change. Numbers the model
// no longer has clear the selection instead of forming an invalid index.
void iGrid::syncView()
{
    QItemSelectionModel *sel = m_view->selectionModel();
    ++m_syncing;
    if (m_curRow > 0 && m_curCol > 0 && m_curRow <= m_model->rowCount() && m_curCol <= m_model->columnCount()) {
        const QModelIndex i = m_model->index(m_curRow - 1, m_curCol - 1);
        QItemSelectionModel::SelectionFlags f = QItemSelectionModel::ClearAndSelect;
        if (m_rowMode)
            f |= QItemSelectionModel::Rows;
        if (sel->currentIndex() != i || !sel->isSelected(i))
            sel->setCurrentIndex(i, f);
    } else {
        sel->clearSelection();
        sel->clearCurrentIndex();
    }
    --m_syncing;
}

void iGrid::viewCurrentChanged(const QModelIndex &current)
{
    // Changes made by the grid itself echo back through the selection model; acting on them would
    // send the current cell through setCurrent again in the middle of an update.
    if (m_syncing)
        return;
    if (!current.isValid())
        setCurrent(0, 0);
    else
        setCurrent(current.row() + 1, current.column() + 1);
}

// --- fill ----------------------------------------------------------------------

bool iGrid::FillFromRecordset(Recordset &rs)
{
    CancelEdit();
    if (!rs.isOpen()) {
        Clear();
        return false;
    }
    // A grid without columns gets one per field, keyed by the field name, which is what
    // readRecords later uses to match columns with fields.
    if (ColCount() == 0) {
        for (int i = 0; i < rs.fieldCount(); ++i)
            AddCol(rs.fieldName(i), rs.fieldName(i));
    }
    std::vector<iGridRow> rows = readRecords(rs);
    ++m_syncing;
    m_model->replaceRows(std::move(rows));
    --m_syncing;
    setCurrent(0, 0);
    return true;
}

// Shows the first page now and leaves the rest to be read on demand. The page function receives no
// position, so it has to remember by itself which page comes next. If the first page fails or is
// not open, the grid keeps its present contents.
bool iGrid::FillFromPages(std::function<bool(Recordset &)> page)
{
    Recordset first;
    if (!page || !page(first) || !first.isOpen())
        return false;
    if (!FillFromRecordset(first))
        return false;
    first.close();
    m_model->setFetchMore([this, page] {
        Recordset rs;
        std::vector<iGridRow> rows;
        if (page(rs) && rs.isOpen())
            rows = readRecords(rs);
        rs.close();
        // A page that fails, is not open or holds no record ends the paging: all three leave rows
        // empty, and the fetch function is then removed.
        if (rows.empty()) {
            m_model->setFetchMore(nullptr);
            return;
        }
        ++m_syncing;
        m_model->appendRows(std::move(rows));
        --m_syncing;
    });
    return true;
}

bool iGrid::HasMoreRows() const { return m_model->canFetchMore(QModelIndex()); }

// Each round asks for one more page. The loop ends once the paging function has met an empty page
// and taken itself out of the model.
void iGrid::FetchAll()
{
    while (m_model->canFetchMore(QModelIndex()))
        m_model->fetchMore(QModelIndex());
}

// Matches columns to fields once, ignoring case and taking the first field of that name, then
// reads from the recordset's present position to its end. A column without a key or without a
// matching field keeps empty values. The recordset stands at its end afterwards, so a second call
// would give no rows.
std::vector<iGridRow> iGrid::readRecords(Recordset &rs) const
{
    const int ncols = ColCount();
    std::vector<int> field(size_t(ncols), -1);
    for (int c = 0; c < ncols; ++c) {
        const QString &key = m_model->column(c).key;
        for (int i = 0; i < rs.fieldCount() && !key.isEmpty(); ++i) {
            if (rs.fieldName(i).compare(key, Qt::CaseInsensitive) == 0) {
                field[size_t(c)] = i;
                break;
            }
        }
    }
    std::vector<int> used;
    // Lists the matched columns, so the loop over the records does not test the unmatched ones
    // again for each row.
    for (int c = 0; c < ncols; ++c)
        if (field[size_t(c)] >= 0)
            used.push_back(c);

    std::vector<iGridRow> rows;
    while (!rs.Eof()) {
        iGridRow row;
        row.cells.resize(size_t(ncols));
        for (int c : used)
            row.cells[size_t(c)] = rs.Value(field[size_t(c)]);
        rows.push_back(std::move(row));
        rs.MoveNext();
    }
    return rows;
}

// --- appearance ----------------------------------------------------------------

QFont iGrid::GridFont() const { return m_model->gridFont(); }

// Row height depends on the font, so the default section size is renewed with it, and an open
// editor takes the new font at once.
void iGrid::SetGridFont(const QFont &font)
{
    m_model->setGridFont(font);
    m_view->setFont(font);
    m_view->verticalHeader()->setDefaultSectionSize(defaultRowHeight());
    if (m_editor)
        m_editor->setFont(font);
}

void iGrid::SetGridFontSize(qreal points)
{
    if (points <= 0)
        return;
    QFont f = m_model->gridFont();
    f.setPointSizeF(points);
    SetGridFont(f);
}

int iGrid::defaultRowHeight() const
{
    return QFontMetrics(m_model->gridFont()).height() + 6;
}

void iGrid::SetCellsEditable(bool editable)
{
    m_editable = editable;
    // Turning editing off drops the text of an open editor; nothing is stored and no commit event
    // is raised.
    if (!editable)
        CancelEdit();
}

void iGrid::SetRowMode(bool wholeRow)
{
    m_rowMode = wholeRow;
    m_view->setSelectionBehavior(wholeRow ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    syncView();
}

void iGrid::BeginUpdate()
{
    // Calls nest: painting is switched off by the outermost BeginUpdate and comes back with the
    // matching EndUpdate.
    if (m_updateDepth++ == 0) {
        m_view->setUpdatesEnabled(false);
        m_model->trattieniAvvisi();
    }
}

void iGrid::EndUpdate()
{
    // An EndUpdate without a BeginUpdate is ignored, which keeps the depth from going below zero
    // and upsetting later pairs.
    if (m_updateDepth == 0)
        return;
    if (--m_updateDepth == 0) {
        // The model is released while painting is still off, so whatever this brings about in the
        // view is covered by the single repaint below.
        m_model->rilasciaAvvisi();
        m_view->setUpdatesEnabled(true);
        m_view->viewport()->update();
    }
}

void iGrid::SetFocus()
{
    m_view->setFocus(Qt::OtherFocusReason);
}

int iGrid::NonCellWidth() const
{
    // What is left of the widget's width outside the cells, such as the frame and a vertical
    // scroll bar while it is shown. A window can take it off the grid's width to share the rest
    // among the columns.
    return width() - m_view->viewport()->width();
}

void iGrid::SetImageList(const QList<QIcon> &images) { m_model->setImages(images); }

iGridComboLists &iGrid::ComboLists() { return m_model->comboLists(); }

// --- editing -------------------------------------------------------------------

bool iGrid::StartEdit() { return beginEdit(EditStart::Code); }

bool iGrid::StartEdit(int row, const iGridCol &col)
{
    SetCurCell(row, col);
    // The move may have been refused for an unknown cell, or a CurCellChange handler may have gone
    // elsewhere. No editor is opened on a different row then.
    if (m_curRow != row)
        return false;
    return beginEdit(EditStart::Code);
}

bool iGrid::beginEdit(EditStart how)
{
    // Leaving a cell with the mouse ends the keyboard chain: the window's
    // after-commit handler may ask for the next editor, but the user went
    // elsewhere.
    if (m_leavingCell)
        return false;
    // Copies are taken because the commit and the request below run window handlers that may move
    // the current cell; each later check compares against the cell this call was made for.
    const int row = m_curRow, col = m_curCol;
    if (!m_editable || row <= 0 || col <= 0 || row > RowCount() || col > ColCount())
        return false;
    if (m_editor) {
        // Asking again for the cell already being edited succeeds and leaves the typed text
        // untouched, without a second RequestEdit.
        if (m_editRow == row && m_editCol == col)
            return true;
        CommitEdit();
        if (m_curRow != row || m_curCol != col)
            return false;
    }
    const iGridColumn &column = m_model->column(col - 1);
    if (!column.visible || !m_model->row(row - 1).visible || column.type == iGridCellType::Check)
        return false;

    // The window may refuse by setting cancel. Its handler may also open an editor itself, remove
    // rows or columns, or move the current cell, and in each of these cases this edit is given up.
    iGridRequestEditArgs req;
    req.row = row;
    req.col = col;
    emit RequestEdit(req);
    if (req.cancel || m_editor || row > RowCount() || col > ColCount() || m_curRow != row || m_curCol != col)
        return false;

    const QModelIndex index = m_model->index(row - 1, col - 1);
    m_view->scrollTo(index);
    const QVariant value = m_model->value(row - 1, col - 1);
    QWidget *editor = nullptr;
    const iGridComboList *list = column.comboList.isEmpty() ? nullptr : m_model->comboLists().Item(column.comboList);
    if (list) {
        auto *combo = new QComboBox(m_view->viewport());
        for (int i = 1; i <= list->Count(); ++i)
            combo->addItem(list->ItemText(i));
        // The combo list counts from 1 and the box from 0, so a FindValue result of 0 becomes -1,
        // a box with no entry selected. CommitEdit then leaves the cell unchanged unless something
        // is picked.
        combo->setCurrentIndex(list->FindValue(value) - 1);
        // Only a click on an entry of the list arrives here: the keys that
        // would make the box pick at once are the grid's (listKey).
        connect(combo, &QComboBox::activated, this, [this](int) { CommitEdit(); });
        // Keys reach the list itself while it is down.
        combo->view()->installEventFilter(this);
        editor = combo;
    } else {
        auto *line = new QLineEdit(m_view->viewport());
        line->setFrame(false);
        line->setAlignment(alignmentOf(column.align));
        // An edit begun by typing starts empty, so the typed character replaces the old value;
        // gridKey sends it through TypeText once the editor stands.
        if (how != EditStart::Typing)
            line->setText(iGridFormat::Format(value));
        if (isNumberCell(row, col))
            line->setValidator(new NumberOnly(line));
        editor = line;
    }
    editor->setFont(m_model->gridFont());
    editor->installEventFilter(this);
    // These fields are set before the editor is placed, shown and focused: placeEditor reads the
    // row and column, and eventFilter recognises the editor by m_editor.
    m_editor = editor;
    m_editRow = row;
    m_editCol = col;
    placeEditor();
    editor->show();
    editor->setFocus(Qt::OtherFocusReason);
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->selectAll();
    if (auto *combo = qobject_cast<QComboBox *>(editor); combo && how == EditStart::Mouse)
        combo->showPopup();
    return true;
}

QString iGrid::EditText() const
{
    if (auto *line = qobject_cast<QLineEdit *>(m_editor.data()))
        return line->text();
    if (auto *combo = qobject_cast<QComboBox *>(m_editor.data()))
        return combo->currentText();
    return QString();
}

// Feeds text into the open editor as if typed, one character at a time, each through TextEdit,
// where the handler may replace it or empty it. A drop-down editor takes the letters as a search
// instead and raises no such event.
void iGrid::TypeText(const QString &text)
{
    if (auto *combo = qobject_cast<QComboBox *>(m_editor.data())) {
        typeInList(combo, text);
        return;
    }
    const bool number = isNumberCell(m_editRow, m_editCol);
    auto refused = [number](const QString &t) {
        return number && !std::all_of(t.cbegin(), t.cend(), numberChar);
    };
    for (int i = 0; i < text.size(); ++i) {
        // Looked up afresh for each character, because the handler of the previous one may have
        // closed the editor or opened another.
        auto *line = qobject_cast<QLineEdit *>(m_editor.data());
        if (!line)
            return;
        int n = 1;
        // A character outside the basic plane takes two QChars. They are sent together, since half
        // a pair is not a character a handler could judge.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            n = 2;
        iGridTextEditArgs e;
        e.row = m_editRow;
        e.col = m_editCol;
        e.text = text.mid(i, n);
        i += n - 1;
        // A letter never reaches a number cell, nor the window's handler.
        if (refused(e.text)) {
            QApplication::beep();
            continue;
        }
        emit TextEdit(e);
        // The handler may have put other text in place of the typed character, so the rule for
        // number cells is applied to its answer too.
        if (refused(e.text))
            continue;
        // The handler may have closed the editor.
        if (auto *still = qobject_cast<QLineEdit *>(m_editor.data()); still && !e.text.isEmpty())
            still->insert(e.text);
    }
}

// Ends the edit and stores its value: read the editor, close it, ask BeforeCommitEdit through
// runCommit, store, then raise AfterCommitEdit. Returns true if the value was stored. m_committing
// refuses a second commit from a handler or a focus change while this one is under way.
bool iGrid::CommitEdit()
{
    if (!m_editor || m_committing)
        return false;
    m_committing = true;
    // closeEditor sets m_editRow and m_editCol to 0, so the cell's address is saved before it
    // runs.
    const int row = m_editRow, col = m_editCol;
    QString text;
    QVariant value;
    bool chosen = true;
    if (auto *combo = qobject_cast<QComboBox *>(m_editor.data())) {
        const iGridComboList *list = m_model->comboLists().Item(m_model->column(col - 1).comboList);
        const int item = combo->currentIndex() + 1;
        // Nothing picked from the list leaves the cell as it was.
        chosen = list && item >= 1 && item <= list->Count();
        if (chosen) {
            text = list->ItemText(item);
            // A list entry has a text and a value of its own, and the value is what goes to the
            // cell. For a line edit both are the typed text.
            value = list->ItemValue(item);
        }
    } else if (auto *line = qobject_cast<QLineEdit *>(m_editor.data())) {
        text = line->text();
        value = text;
    }
    // The editor goes before any commit event, so a handler that opens a message box or another
    // window does not leave it standing over the cell.
    closeEditor();
    const bool stored = chosen && runCommit(row, col, text, value);
    // Cleared before AfterCommitEdit, so that its handler can open the next editor and that editor
    // can be committed in turn.
    m_committing = false;
    if (stored)
        emit AfterCommitEdit(row, col);
    return stored;
}

// The part of a commit shared by editors and check cells. The handler may change newValue, and
// that value is what gets stored; changing newText alone has no effect on the cell. A result other
// than Commit leaves the cell as it was and returns false.
bool iGrid::runCommit(int row, int col, const QString &text, const QVariant &value)
{
    iGridBeforeCommitEditArgs e;
    e.row = row;
    e.col = col;
    e.newText = text;
    e.newValue = value;
    emit BeforeCommitEdit(e);
    if (e.result != iGridEditResult::Commit)
        return false;
    // The handler may have changed the grid under the edit.
    if (!validRow(row) || col > ColCount())
        return false;
    m_model->setValue(row - 1, col - 1, e.newValue);
    return true;
}

void iGrid::CancelEdit()
{
    closeEditor();
}

void iGrid::closeEditor()
{
    if (!m_editor)
        return;
    // m_editor is cleared first because the steps below move the focus. With the field empty and
    // the filter removed, the resulting FocusOut cannot start another commit of the same edit.
    QWidget *editor = m_editor;
    m_editor = nullptr;
    m_editRow = m_editCol = 0;
    editor->removeEventFilter(this);
    // Asked before the list goes: the focus may be in it.
    const bool hadFocus = inside(QApplication::focusWidget(), editor);
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        // The list is a window of its own: hiding the box leaves it up.
        combo->view()->removeEventFilter(this);
        combo->hidePopup();
    }
    // Focus goes back to the grid before the editor is hidden, since Qt would otherwise hand it to
    // some other widget. When the user has already gone to another control, it is left there.
    if (hadFocus)
        m_view->setFocus(Qt::OtherFocusReason);
    editor->hide();
    // Deferred deletion is needed because this may run inside the editor's own event or signal,
    // such as the combo's activated.
    editor->deleteLater();
}

void iGrid::placeEditor()
{
    if (!m_editor)
        return;
    const QRect r = m_view->visualRect(m_model->index(m_editRow - 1, m_editCol - 1));
    m_editor->setGeometry(r);
}

// Flips a check cell through the same events as an edit, but without an editor. Both the mouse and
// the space bar end here. Returns true if the new state was stored.
bool iGrid::ClickCheck(int row, const iGridCol &col)
{
    int c = 0;
    if (!m_editable || !validCell(row, col, c))
        return false;
    if (m_model->column(c).type != iGridCellType::Check || !m_model->column(c).visible)
        return false;
    if (m_editor)
        CommitEdit();
    // An open editor is committed first, and its handlers may have removed the row or column. A
    // call made from within a running commit is refused as well.
    if (m_committing || !validRow(row) || c >= ColCount())
        return false;
    iGridRequestEditArgs req;
    req.row = row;
    req.col = c + 1;
    emit RequestEdit(req);
    if (req.cancel || !validRow(row) || c >= ColCount())
        return false;
    // The state is stored as the number 0 or 1, and the commit event carries an empty newText with
    // it.
    const QVariant next = m_model->isChecked(row - 1, c) ? 0 : 1;
    m_committing = true;
    const bool stored = runCommit(row, c + 1, QString(), next);
    m_committing = false;
    if (stored)
        emit AfterCommitEdit(row, c + 1);
    return stored;
}

// --- events --------------------------------------------------------------------

void iGrid::viewDoubleClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    iGridDoubleClickArgs e;
    e.row = index.row() + 1;
    e.col = index.column() + 1;
    emit CellDoubleClick(e);
    // The handler can switch the default off through doDefault. If it moved the current cell or
    // removed the row or column, no editor opens on whatever is there now. Check cells change by
    // click, not through an editor.
    if (e.doDefault && m_curRow == e.row && m_curCol == e.col && validRow(e.row) && e.col <= ColCount()
        && m_model->column(e.col - 1).type != iGridCellType::Check)
        beginEdit(EditStart::Mouse);
}

// Hears each focus change in the program, as it is connected to qApp. Moves between the view, the
// editor and a dropped list stay inside the grid and raise nothing.
void iGrid::focusChanged(QWidget *old, QWidget *now)
{
    // Only a move to another control of the same window counts: a message box
    // or another window taking the focus does not.
    if (inside(old, this) && now && !inside(now, this) && now->window() == window())
        emit LostFocus();
}

bool iGrid::editorKey(QKeyEvent *ke)
{
    if (auto *combo = qobject_cast<QComboBox *>(m_editor.data()))
        return listKey(combo, ke);
    switch (ke->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Tab is used up here, so it ends the edit without moving the focus. Where the cursor goes
        // next is left to the AfterCommitEdit handler.
        CommitEdit();
        return true;
    case Qt::Key_Escape:
        CancelEdit();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Kept from the view behind: Enter, Tab or a click leave the cell.
        return true;
    default:
        break;
    }
    // Printable keys take the way through TypeText so that the window sees each character. Cursor
    // keys, Backspace, Delete and Ctrl combinations return false and reach the line edit itself.
    if (qobject_cast<QLineEdit *>(m_editor.data()) && isTyping(ke)) {
        TypeText(ke->text());
        return true;
    }
    return false;
}

// Acts on a key for the current cell while no editor has the focus. True uses the key up; false
// passes it on to the view, which does its own navigation.
bool iGrid::gridKey(QKeyEvent *ke)
{
    if (m_curRow <= 0 || m_curCol <= 0 || m_curRow > RowCount() || m_curCol > ColCount())
        return false;
    const bool check = m_model->column(m_curCol - 1).type == iGridCellType::Check;
    if (m_editable && isListCell(m_curCol)
        && (ke->key() == Qt::Key_F4 || ((ke->modifiers() & Qt::AltModifier) && ke->key() == Qt::Key_Down))) {
        beginEdit(EditStart::Mouse);   // as a click: the editor with its list dropped
        return true;
    }
    switch (ke->key()) {
    case Qt::Key_F2:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A read-only list leaves Enter to its dialog's default button.
        if (!m_editable)
            return false;
        // On a check cell Enter and F2 do nothing but are still used up, so neither reaches the
        // view or the dialog.
        if (!check)
            beginEdit(EditStart::Key);
        return true;
    case Qt::Key_Space:
        if (check && m_editable) {
            ClickCheck(m_curRow, m_curCol);
            return true;
        }
        break;
    default:
        break;
    }
    if (!check && m_editable && isTyping(ke)) {
        const QString typed = ke->text();
        // A letter opens no number cell: it would be refused at once.
        if (isNumberCell(m_curRow, m_curCol) && !std::all_of(typed.cbegin(), typed.cend(), numberChar)) {
            QApplication::beep();
            return true;
        }
        // If the window refuses the edit, the key falls through and is passed on as not handled.
        if (beginEdit(EditStart::Typing)) {
            TypeText(typed);
            return true;
        }
    }
    return false;
}

// Every watched event comes through here: keys of a dropped list, then the editor's own events,
// then tooltips, grid keys and mouse on the viewport. The editor's branch comes before the grid's
// and returns by itself, so a key typed in an editor does not also raise the grid's KeyPress
// event.
bool iGrid::eventFilter(QObject *watched, QEvent *event)
{
    auto *combo = qobject_cast<QComboBox *>(m_editor.data());
    if (combo && watched == combo->view()
        && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride))
        return listKey(combo, static_cast<QKeyEvent *>(event));
    if (m_editor && watched == m_editor) {
        if (event->type() == QEvent::KeyPress)
            return editorKey(static_cast<QKeyEvent *>(event));
        if (combo && event->type() == QEvent::ShortcutOverride)
            return listKey(combo, static_cast<QKeyEvent *>(event));
        // The wheel over a closed box would pick the next entry at once.
        if (combo && event->type() == QEvent::Wheel)
            return true;
        if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            QWidget *now = QApplication::focusWidget();
            // Losing the focus commits the edit, except when it goes to a popup, to another
            // window, or to something belonging to the editor such as its list. Without these
            // exceptions dropping the list or switching programs would end the edit.
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && !inside(now, m_editor)) {
                m_leavingCell = true;
                CommitEdit();
                m_leavingCell = false;
            }
        }
        return false;
    }
    // A text the column is too narrow for shows whole in a tip under the
    // pointer (an exemption's VAT text in a narrow VAT column).
    if (watched == m_view->viewport() && event->type() == QEvent::ToolTip) {
        auto *he = static_cast<QHelpEvent *>(event);
        const QModelIndex i = m_view->indexAt(he->pos());
        const QString testo = i.isValid() ? m_model->cellText(i.row(), i.column()) : QString();
        const QRect cella = i.isValid() ? m_view->visualRect(i) : QRect();
        // Allows for the gap the style leaves on both sides of an item's text: with a frame margin
        // of 2 this is 6 pixels, so a 95-pixel text in a 100-pixel cell counts as cut off.
        const int margini = 2 * (m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1);
        if (!testo.isEmpty() && QFontMetrics(m_model->gridFont()).horizontalAdvance(testo) + margini > cella.width())
            QToolTip::showText(he->globalPos(), testo, m_view->viewport(), cella);
        else
            QToolTip::hideText();
        return true;
    }
    // m_forwardingKey lets the replacement key sent further down pass straight to the view;
    // without it the key would raise KeyPress again and could be replaced without end.
    if (watched == m_view && event->type() == QEvent::KeyPress && !m_forwardingKey) {
        auto *ke = static_cast<QKeyEvent *>(event);
        iGridKeyArgs e;
        e.keyCode = vkOf(ke);
        e.shift = shiftOf(ke->modifiers());
        if (e.keyCode == 0)
            return gridKey(ke);
        const int original = e.keyCode;
        emit KeyPress(e);
        // A handler swallows the key by setting its code to 0.
        if (e.keyCode == 0)
            return true;
        if (e.keyCode != original) {
            const int qk = qtKeyOf(e.keyCode);
            if (qk == 0)
                return true;
            QString text;
            // A replacement key needs matching text, since isTyping and TypeText work from the
            // text and not the key. Codes 65 to 90 give capital letters whatever the Shift state.
            if (e.keyCode == iGridKey::kReturn)
                text = QStringLiteral("\r");
            else if ((e.keyCode >= 48 && e.keyCode <= 57) || (e.keyCode >= 65 && e.keyCode <= 90) || e.keyCode == 32)
                text = QChar(e.keyCode);
            QKeyEvent replaced(QEvent::KeyPress, qk, ke->modifiers(), text);
            m_forwardingKey = true;
            // The grid's own handling gets the replacement first; the view receives it if the grid
            // has no use for it.
            if (!gridKey(&replaced))
                QCoreApplication::sendEvent(m_view, &replaced);
            m_forwardingKey = false;
            return true;
        }
        return gridKey(ke);
    }
    if (watched == m_view->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto *me = static_cast<QMouseEvent *>(event);
            const QPoint pos = me->position().toPoint();
            const QModelIndex i = m_view->indexAt(pos);
            // The cell under the press is kept for the release, which counts as a click just when
            // both fall on the same cell. Outside the cells it is 0, which matches no cell.
            m_pressedRow = i.isValid() ? i.row() + 1 : 0;
            m_pressedCol = i.isValid() ? i.column() + 1 : 0;
            // The second press of a double click arrives as MouseButtonDblClick: it renews the
            // pressed cell but raises no further MouseDown.
            if (event->type() == QEvent::MouseButtonPress) {
                iGridMouseArgs e;
                e.button = buttonOf(me->button());
                e.shift = shiftOf(me->modifiers());
                // Handlers get coordinates of the whole grid widget, so y includes the header's
                // height above the cells.
                const QPoint p = m_view->viewport()->mapTo(this, pos);
                e.x = p.x();
                e.y = p.y();
                e.row = m_pressedRow;
                e.col = m_pressedCol;
                // A filter runs before the view handles the press, so during this event CurRow and
                // CurCol still name the cell that was current before the click.
                emit MouseDown(e);
            }
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto *me = static_cast<QMouseEvent *>(event);
            const QModelIndex i = m_view->indexAt(me->position().toPoint());
            const bool same = me->button() == Qt::LeftButton && i.isValid() && i.row() + 1 == m_pressedRow
                              && i.column() + 1 == m_pressedCol;
            if (same && m_model->column(i.column()).type == iGridCellType::Check) {
                ClickCheck(m_pressedRow, m_pressedCol);
            } else if (same && isListCell(m_pressedCol) && !m_editor && m_curRow == m_pressedRow
                       && m_curCol == m_pressedCol) {
                // A drop-down cell drops its list at the first click, as its
                // arrow would.
                beginEdit(EditStart::Mouse);
            }
            m_pressedRow = m_pressedCol = 0;
            break;
        }
        case QEvent::Resize:
            placeEditor();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
