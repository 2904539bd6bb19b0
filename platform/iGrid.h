// The grid control every list of the program is built on: keyed columns with
// header texts and flags, cells addressed by row (from 1) and column key or
// number, formats, tick cells, drop-down lists of codes, hidden rows that
// still count, a fill from an open recordset, and the editing events through
// which a window refuses or replaces what the user typed.
//
// Events whose handler answers (refuses, replaces) carry a small struct by
// reference; the grid reads it back after the signal returns. Connect them
// directly (the default on the GUI thread): a queued connection cannot
// answer. Rows and columns count from 1; 0 means none.
#pragma once

#include "platform/iGridModel.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <vector>

class QTableView;
class QModelIndex;
class QKeyEvent;
class QComboBox;
class Recordset;

// A column named by its key or by its number (from 1).
class iGridCol
{
public:
    iGridCol(int number) : m_number(number) {}
    iGridCol(const QString &key) : m_key(key), m_byKey(true) {}
    iGridCol(const char *key) : m_key(QString::fromUtf8(key)), m_byKey(true) {}
    bool byKey() const { return m_byKey; }
    int number() const { return m_number; }
    const QString &key() const { return m_key; }

private:
    int m_number = 0;
    QString m_key;
    bool m_byKey = false;
};

// Before an editor opens; cancel refuses it.
struct iGridRequestEditArgs
{
    int row = 0;
    int col = 0;
    bool cancel = false;
};

// One character typed into an editor; the handler may replace it (an empty
// text drops it).
struct iGridTextEditArgs
{
    int row = 0;
    int col = 0;
    QString text;
};

enum class iGridEditResult { Cancel = 0, Commit = 1 };

// Before an edited value is stored. newText is what the editor shows (the
// item's text for a drop-down cell); newValue is what the cell will hold,
// and the handler may replace it. Result Cancel keeps the previous value.
struct iGridBeforeCommitEditArgs
{
    int row = 0;
    int col = 0;
    iGridEditResult result = iGridEditResult::Commit;
    QString newText;
    QVariant newValue;
};

// A double-click on a cell; with doDefault left on, an editable cell opens
// its editor afterwards.
struct iGridDoubleClickArgs
{
    int row = 0;
    int col = 0;
    bool doDefault = true;
};

// A key pressed while the grid (not an editor) has the focus: the key code
// of the original platform (13 Enter, 27 Escape, 113 F2 ...) and the shift
// state (1 Shift, 2 Ctrl, 4 Alt). Setting keyCode to 0 swallows the key;
// another code makes the grid act on that key instead.
struct iGridKeyArgs
{
    int keyCode = 0;
    int shift = 0;
};

// A mouse button pressed over the cells (1 left, 2 right, 4 middle); row and
// col are 0 outside any cell. x and y are in the grid's pixels.
struct iGridMouseArgs
{
    int button = 0;
    int shift = 0;
    int x = 0;
    int y = 0;
    int row = 0;
    int col = 0;
};

// Key codes of the original platform the windows compare with.
namespace iGridKey {
constexpr int kBack = 8, kTab = 9, kReturn = 13, kEscape = 27, kSpace = 32;
constexpr int kPageUp = 33, kPageDown = 34, kEnd = 35, kHome = 36;
constexpr int kLeft = 37, kUp = 38, kRight = 39, kDown = 40, kInsert = 45, kDelete = 46;
constexpr int kF1 = 112, kF2 = 113, kF10 = 121;
}

class iGrid : public QWidget
{
    Q_OBJECT
public:
    explicit iGrid(QWidget *parent = nullptr);
    ~iGrid() override;

    // --- columns ---------------------------------------------------------
    // Appends a keyed column and returns its number. headerFlags are text
    // flags (32800 left, 2 right); flag is accepted for the callers' sake
    // and has no effect; width -1 leaves the width to the grid.
    int AddCol(const QString &key = QString(), const QString &header = QString(),
               int headerFlags = iGridTextFlags::kHeaderLeft, int flag = -1, int width = -1, bool visible = true);
    int ColCount() const;
    int ColIndex(const QString &key) const;          // 0 when no column has the key
    QString ColKey(int col) const;
    void SetColKey(int col, const QString &key);
    QString ColHeaderText(const iGridCol &col) const;
    void SetColHeaderText(const iGridCol &col, const QString &text);
    int ColHeaderFlags(const iGridCol &col) const;
    void SetColHeaderFlags(const iGridCol &col, int flags);
    int ColWidth(const iGridCol &col) const;         // pixels, also of a hidden column
    void SetColWidth(const iGridCol &col, int width);
    bool ColVisible(const iGridCol &col) const;
    void SetColVisible(const iGridCol &col, bool visible);
    // The column's default cell: text flags, display format, kind, the key
    // of its drop-down list ("" for none), a picture of the image list.
    int ColAlign(const iGridCol &col) const;
    void SetColAlign(const iGridCol &col, int flags);
    QString ColFormat(const iGridCol &col) const;
    void SetColFormat(const iGridCol &col, const QString &format);
    iGridCellType ColCellType(const iGridCol &col) const;
    void SetColCellType(const iGridCol &col, iGridCellType type);
    QString ColComboList(const iGridCol &col) const;
    void SetColComboList(const iGridCol &col, const QString &listKey);
    void SetColIcon(const iGridCol &col, int image);
    // Where a text too long for its cell is cut (the grid's default: at
    // the end).
    void SetColElideMode(const iGridCol &col, Qt::TextElideMode mode);
    // Fits the width to the header and the cells; on a long grid only the
    // rows in view and the first and last few hundred are measured.
    void AutoFitCol(const iGridCol &col);

    // --- rows ------------------------------------------------------------
    int RowCount() const;                            // hidden rows included
    // Adds a row before `position` (0 or beyond the end: at the end) and
    // returns its number. height -1 keeps the grid's row height.
    int AddRow(const QString &key = QString(), int position = 0, bool visible = true, int height = -1);
    // `count` empty rows at the end in one step (a stored document's rows);
    // the number of the first.
    int AddRows(int count, int height = -1);
    void RemoveRow(int row);
    // Removes every row; with columnsToo the columns as well.
    void Clear(bool columnsToo = false);
    bool RowVisible(int row) const;
    void SetRowVisible(int row, bool visible);
    QString RowKey(int row) const;
    QString RowTag(int row) const;
    void SetRowTag(int row, const QString &tag);
    void EnsureVisibleRow(int row);

    // --- cells -----------------------------------------------------------
    QVariant CellValue(int row, const iGridCol &col) const;
    // The same value where it is kept, for a caller reading many cells
    // (a null value for a cell that does not exist); good until the grid
    // changes.
    const QVariant &CellRef(int row, const iGridCol &col) const;
    void SetCellValue(int row, const iGridCol &col, const QVariant &value);
    QString CellText(int row, const iGridCol &col) const;   // as shown
    iGridCellType CellType(int row, const iGridCol &col) const;
    QString CellFormat(int row, const iGridCol &col) const;
    void SetCellFormat(int row, const iGridCol &col, const QString &format);
    QColor CellForeColor(int row, const iGridCol &col) const;   // invalid: the grid's colour
    void SetCellForeColor(int row, const iGridCol &col, const QColor &color);
    bool CellFontBold(int row, const iGridCol &col) const;
    void SetCellFontBold(int row, const iGridCol &col, bool bold);
    void SetCellIcon(int row, const iGridCol &col, int image);

    // --- current cell (0 = none) -----------------------------------------
    int CurRow() const;
    void SetCurRow(int row);
    int CurCol() const;
    void SetCurCol(const iGridCol &col);
    void SetCurCell(int row, const iGridCol &col);

    // Replaces the rows by one row per record, in the recordset's order; each
    // column takes the field named as its key. With no columns yet, one
    // column per field is made first, keyed and headed by the field name.
    // The grid keeps its values after the recordset is closed.
    bool FillFromRecordset(Recordset &rs);
    // The same fill a page at a time, for lists too long to read at once:
    // `page` opens the recordset of the next page and answers false when
    // none is left. The first page is read now (false, with the rows as
    // they were, when it cannot be opened); the next whenever the view
    // reaches the last row held, or when FetchAll asks for the rest.
    bool FillFromPages(std::function<bool(Recordset &)> page);
    bool HasMoreRows() const;
    void FetchAll();

    // --- appearance and mode ---------------------------------------------
    QFont GridFont() const;
    void SetGridFont(const QFont &font);
    void SetGridFontSize(qreal points);
    bool CellsEditable() const { return m_editable; }
    void SetCellsEditable(bool editable);
    bool RowMode() const { return m_rowMode; }
    void SetRowMode(bool wholeRow);                  // whole-row selection
    void BeginUpdate();                              // redraw off (nests)
    void EndUpdate();
    void SetFocus();
    // Width the grid gives to frame, scroll bar and row band, not to cells.
    int NonCellWidth() const;
    void SetImageList(const QList<QIcon> &images);
    iGridComboLists &ComboLists();

    // --- editing ---------------------------------------------------------
    // The user opens an editor with F2, Enter, a typed character or a
    // double-click; in the editor Enter or Tab commits, Escape cancels, and
    // leaving the cell (a click elsewhere, another control) commits. A commit
    // caused by leaving the cell does not open the editor the after-commit
    // handler asks for: the user has gone elsewhere.
    //
    // Opens the editor on the current cell (or makes the cell current first);
    // false when the grid is read-only, the cell is hidden or a tick cell,
    // or the RequestEdit handler refused.
    bool StartEdit();
    bool StartEdit(int row, const iGridCol &col);
    bool IsEditing() const { return !m_editor.isNull(); }
    int EditRow() const { return m_editRow; }
    int EditCol() const { return m_editCol; }
    QString EditText() const;
    // Types text into the open editor, one character at a time through the
    // TextEdit event, as the keyboard does.
    void TypeText(const QString &text);
    // Commits the open editor: BeforeCommitEdit, then the value is stored and
    // AfterCommitEdit follows. False when refused or nothing was open.
    bool CommitEdit();
    void CancelEdit();
    QWidget *EditorWidget() const { return m_editor; }
    // What a click on a tick cell does: 1 when it was clear, 0 when ticked,
    // through RequestEdit and the commit events.
    bool ClickCheck(int row, const iGridCol &col);

    QTableView *view() const { return m_view; }
    iGridModel *model() const { return m_model; }

signals:
    void RequestEdit(iGridRequestEditArgs &e);
    void TextEdit(iGridTextEditArgs &e);
    void BeforeCommitEdit(iGridBeforeCommitEditArgs &e);
    void AfterCommitEdit(int row, int col);
    void CurCellChange(int row, int col);
    void CellDoubleClick(iGridDoubleClickArgs &e);
    void KeyPress(iGridKeyArgs &e);
    void MouseDown(const iGridMouseArgs &e);
    void LostFocus();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class EditStart { Code, Key, Typing, Mouse };

    int col0(const iGridCol &col) const;             // 0-based, -1 with a warning
    // A property of a column the cells show: read (`def` for a column that
    // is not there), or stored with the column redrawn.
    template <typename T>
    T colValue(const iGridCol &col, T iGridColumn::*field, T def) const;
    template <typename T>
    void setColValue(const iGridCol &col, T iGridColumn::*field, T value);
    // The recordset's rows from the current one on, each column taking the
    // field named as its key.
    std::vector<iGridRow> readRecords(Recordset &rs) const;
    bool validRow(int row) const;
    bool validCell(int row, const iGridCol &col, int &c) const;
    void applyColumn(int c);
    int defaultRowHeight() const;
    int firstVisibleCol() const;

    void setCurrent(int row, int col);
    void syncView();
    void viewCurrentChanged(const QModelIndex &current);
    void viewDoubleClicked(const QModelIndex &index);
    void focusChanged(QWidget *old, QWidget *now);

    bool beginEdit(EditStart how);
    bool runCommit(int row, int col, const QString &text, const QVariant &value);
    void closeEditor();
    void placeEditor();
    bool editorKey(QKeyEvent *ke);
    bool gridKey(QKeyEvent *ke);

    // A drop-down cell: a column with a list that exists. A number cell: a
    // plain cell shown with a number pattern (digit placeholders in its
    // first section, or a named number format), which takes no letters.
    bool isListCell(int col) const;
    bool isNumberCell(int row, int col) const;
    static bool isNumberFormat(const QString &format);
    // What a number cell takes: digits, signs and both decimal marks (the
    // grid shows the comma, the number pad gives the point).
    static bool numberChar(QChar c);
    class NumberOnly;
    // The keys of a drop-down editor, its list up or down: Enter or Tab
    // takes, Escape cancels, F2, F4 and Alt+Down drop or raise the list,
    // letters follow the entries.
    bool listKey(QComboBox *combo, QKeyEvent *ke);
    static void typeInList(QComboBox *combo, const QString &text);
    static int findInList(const QComboBox *combo, const QString &start);
    // Makes an item the one the editor shows and, with the list down, the
    // one it highlights.
    static void showListItem(QComboBox *combo, int item);

    QTableView *m_view = nullptr;
    iGridModel *m_model = nullptr;
    QPointer<QWidget> m_editor;
    int m_editRow = 0, m_editCol = 0;
    int m_curRow = 0, m_curCol = 0;
    int m_lastCol = 0;                               // column kept while no row is current
    bool m_editable = true;
    bool m_rowMode = false;
    int m_updateDepth = 0;
    int m_syncing = 0;
    bool m_committing = false;
    bool m_leavingCell = false;                      // committing because the user left the cell
    bool m_forwardingKey = false;
    bool m_applyingWidth = false;
    int m_pressedRow = 0, m_pressedCol = 0;
};
