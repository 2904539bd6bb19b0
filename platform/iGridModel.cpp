// The grid's storage and its item-model face. Rows are plain structs in one
// vector, so a fill of many thousand records is one allocation per row and one
// model reset; formatting happens only for the cells a view paints.
#include "platform/iGridModel.h"

#include "platform/iGridFormat.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

// --- drop-down lists ---------------------------------------------------------

int iGridComboList::AddItem(const QString &text, const QVariant &value)
{
    // The item is stored before the callback runs, so a listener already sees it. The returned
    // number is one-based, like those the lookups below take.
    m_items.push_back({text, value});
    if (changed)
        changed();
    return Count();
}

// Numbers out of range give an empty string, including the 0 that FindValue returns for no match.
QString iGridComboList::ItemText(int item) const
{
    return item >= 1 && item <= Count() ? m_items[size_t(item - 1)].text : QString();
}

QVariant iGridComboList::ItemValue(int item) const
{
    return item >= 1 && item <= Count() ? m_items[size_t(item - 1)].value : QVariant();
}

// The first match wins when values repeat. Zero means not found, so callers can test the result as
// a condition. The comparison is the grid's loose one: a stored 5 is found by the text "5".
int iGridComboList::FindValue(const QVariant &value) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (iGridSameValue(m_items[i].value, value))
            return int(i) + 1;
    return 0;
}

void iGridComboList::Clear()
{
    m_items.clear();
    if (changed)
        changed();
}

iGridComboList &iGridComboLists::Add(const QString &key)
{
    // A key already present, in any case, returns its existing list with its items, so no two
    // lists differ only by case.
    if (iGridComboList *l = Item(key))
        return *l;
    // Each list has its own allocation, so the reference returned here survives later additions;
    // it ends with Remove or Clear.
    m_lists.push_back(std::make_unique<iGridComboList>(key));
    iGridComboList &l = *m_lists.back();
    // The outer callback is looked up at call time and may be set after the lists are made. The
    // lambda holds this object's address, so the collection must stay where it is while its lists
    // live.
    l.changed = [this] { if (changed) changed(); };
    return l;
}

iGridComboList *iGridComboLists::Item(const QString &key)
{
    for (auto &l : m_lists)
        if (l->Key().compare(key, Qt::CaseInsensitive) == 0)
            return l.get();
    return nullptr;
}

const iGridComboList *iGridComboLists::Item(const QString &key) const
{
    // The cast lets both overloads share one search, which changes nothing.
    return const_cast<iGridComboLists *>(this)->Item(key);
}

void iGridComboLists::Remove(const QString &key)
{
    for (auto it = m_lists.begin(); it != m_lists.end(); ++it) {
        if ((*it)->Key().compare(key, Qt::CaseInsensitive) == 0) {
            // Erasing destroys the list, so pointers obtained for it earlier must no longer be
            // used. The iterator is gone too, hence the return straight after the callback.
            m_lists.erase(it);
            if (changed)
                changed();
            return;
        }
    }
}

void iGridComboLists::Clear()
{
    m_lists.clear();
    if (changed)
        changed();
}

namespace {

// Null, unset and empty text count as the same emptiness, as a database null and a cleared cell
// look alike in the grid. Text made of spaces does not count.
bool blank(const QVariant &v)
{
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

bool numberOf(const QVariant &v, double &out)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Bool:
        out = v.toDouble();
        return true;
    case QMetaType::QString: {
        bool ok = false;
        const QString t = v.toString().trimmed();
        // The decimal point is tried first, so "1.234" is a little over one here; the Italian
        // reading serves text the C locale refuses, such as "2,5".
        out = QLocale::c().toDouble(t, &ok);
        if (!ok)
            out = QLocale(QLocale::Italian).toDouble(t, &ok);
        return ok;
    }
    default:
        return false;
    }
}

Qt::Alignment alignmentOf(int flags)
{
    // Right wins if both horizontal flags are set. With no flags the text sits left and vertically
    // centred.
    Qt::Alignment a = (flags & iGridTextFlags::kRight)    ? Qt::AlignRight
                      : (flags & iGridTextFlags::kCenter) ? Qt::AlignHCenter
                                                          : Qt::AlignLeft;
    a |= (flags & iGridTextFlags::kBottom) ? Qt::AlignBottom : Qt::AlignVCenter;
    return a;
}

} // namespace

// Combo lookups depend on this. Two blanks are equal, but a blank never equals a value, so an
// empty cell does not match an item holding 0.
bool iGridSameValue(const QVariant &a, const QVariant &b)
{
    if (blank(a) || blank(b))
        return blank(a) && blank(b);
    // Two texts are compared letter by letter, so "1" and "1.0" differ, although each equals the
    // number 1 through the numeric test below.
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
        return a.toString() == b.toString();
    double x = 0, y = 0;
    // The tolerance absorbs binary noise: 0.1 + 0.2 equals 0.3 here.
    if (numberOf(a, x) && numberOf(b, y))
        return std::fabs(x - y) < 1e-9;
    return a == b;
}

// --- model -------------------------------------------------------------------

iGridModel::iGridModel(QObject *parent) : QAbstractTableModel(parent)
{
    // Goes through the setter so that the bold variant exists before the first paint.
    setGridFont(QFont());
}

int iGridModel::rowCount(const QModelIndex &parent) const
{
    // Cells have no children in a table, so a valid parent reports none; columnCount does the
    // same.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int iGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_cols.size());
}

Qt::ItemFlags iGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Editing runs through the grid's own editor and events, never through
    // the view's delegate, so no cell is marked editable here.
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

QVariant iGridModel::data(const QModelIndex &index, int role) const
{
    // The helpers called below index the vectors without checking, so this test protects them from
    // stale indexes.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return QVariant();
    const int r = index.row(), c = index.column();
    const iGridColumn &col = m_cols[size_t(c)];
    switch (role) {
    case Qt::DisplayRole:
        return cellText(r, c);
    case Qt::EditRole:
        return value(r, c);
    case Qt::CheckStateRole:
        // An invalid answer means no check box is drawn, which is why other columns do not report
        // Unchecked.
        if (col.type == iGridCellType::Check)
            return int(isChecked(r, c) ? Qt::Checked : Qt::Unchecked);
        return QVariant();
    case Qt::TextAlignmentRole:
        return int(alignmentOf(col.align));
    case Qt::ForegroundRole:
        // A row may have no styles at all, hence the pointer test. An invalid variant leaves the
        // colour to the view.
        if (const iGridCellStyle *s = style(r, c); s && s->foreColor.isValid())
            return s->foreColor;
        return QVariant();
    case Qt::FontRole:
        if (const iGridCellStyle *s = style(r, c); s && s->bold)
            return m_bold;
        return QVariant();
    case Qt::DecorationRole: {
        const int i = iconIndex(r, c);
        return i >= 0 ? QVariant(image(i)) : QVariant();
    }
    default:
        return QVariant();
    }
}

QVariant iGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole && section >= 0 && section < rowCount())
            return section + 1;
        return QVariant();
    }
    if (section < 0 || section >= columnCount())
        return QVariant();
    const iGridColumn &col = m_cols[size_t(section)];
    switch (role) {
    case Qt::DisplayRole:
        return col.header;
    case Qt::TextAlignmentRole:
        return int(alignmentOf(col.headerFlags));
    default:
        return QVariant();
    }
}

int iGridModel::addColumn(const iGridColumn &col)
{
    const int c = columnCount();
    beginInsertColumns(QModelIndex(), c, c);
    m_cols.push_back(col);
    const QString k = col.key.toLower();
    // If several columns share a key, the first keeps it; keys are indexed in lower case and empty
    // ones not at all. Existing rows are not widened: valueRef reads the gap as empty and setValue
    // fills it.
    if (!k.isEmpty() && !m_keyIndex.contains(k))
        m_keyIndex.insert(k, c);
    endInsertColumns();
    return c;
}

int iGridModel::findColumn(const QString &key) const
{
    return m_keyIndex.value(key.toLower(), -1);
}

void iGridModel::setColumnKey(int c, const QString &key)
{
    m_cols[size_t(c)].key = key;
    // The whole index is rebuilt, because a renamed column may release a key that a later column
    // also carries and should now answer to.
    rebuildKeys();
}

void iGridModel::rebuildKeys()
{
    m_keyIndex.clear();
    for (size_t i = 0; i < m_cols.size(); ++i) {
        const QString k = m_cols[i].key.toLower();
        if (!k.isEmpty() && !m_keyIndex.contains(k))
            m_keyIndex.insert(k, int(i));
    }
}

void iGridModel::columnChanged(int c)
{
    // Without rows there is no valid index to report.
    if (!m_rows.empty())
        emit dataChanged(index(0, c), index(rowCount() - 1, c));
}

void iGridModel::headerChanged(int c)
{
    emit headerDataChanged(Qt::Horizontal, c, c);
}

int iGridModel::insertRow(int before, iGridRow row)
{
    // A negative or too large position appends, and the position actually used is returned.
    const int r = (before < 0 || before > rowCount()) ? rowCount() : before;
    beginInsertRows(QModelIndex(), r, r);
    m_rows.insert(m_rows.begin() + r, std::move(row));
    endInsertRows();
    return r;
}

void iGridModel::removeRowAt(int r)
{
    // The caller must pass an existing row; nothing is checked here.
    beginRemoveRows(QModelIndex(), r, r);
    m_rows.erase(m_rows.begin() + r);
    endRemoveRows();
}

void iGridModel::clearRows()
{
    // The fetch callback goes first, even when the grid is already empty, so an earlier query
    // cannot add rows to a cleared grid. The early return avoids announcing a range that ends at
    // -1.
    m_fetch = nullptr;
    if (m_rows.empty())
        return;
    beginRemoveRows(QModelIndex(), 0, rowCount() - 1);
    m_rows.clear();
    endRemoveRows();
}

void iGridModel::clearAll()
{
    // Columns vanish as well, so a full reset is announced. Combo lists, images and fonts stay.
    beginResetModel();
    m_fetch = nullptr;
    m_rows.clear();
    m_cols.clear();
    m_keyIndex.clear();
    endResetModel();
}

void iGridModel::replaceRows(std::vector<iGridRow> rows)
{
    // Rows out, rows in, rather than a reset: the views keep the columns'
    // widths and hidden state.
    clearRows();
    // clearRows has also dropped the fetch callback, so one meant for the new rows must be set
    // after this call.
    if (rows.empty())
        return;
    beginInsertRows(QModelIndex(), 0, int(rows.size()) - 1);
    m_rows = std::move(rows);
    endInsertRows();
}

void iGridModel::appendRows(std::vector<iGridRow> rows)
{
    if (rows.empty())
        return;
    // The range is computed before the insert, while rowCount still gives the old size. The fetch
    // callback is left in place, so it can add batch after batch through here.
    beginInsertRows(QModelIndex(), rowCount(), rowCount() + int(rows.size()) - 1);
    m_rows.insert(m_rows.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    endInsertRows();
}

bool iGridModel::canFetchMore(const QModelIndex &parent) const
{
    // A callback being present is the whole signal that more rows may come; it must be removed
    // once the source is exhausted, or views keep asking.
    return !parent.isValid() && bool(m_fetch);
}

void iGridModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || !m_fetch)
        return;
    // A copy: the call may clear or replace the member.
    const std::function<void()> fetch = m_fetch;
    fetch();
}

QVariant iGridModel::value(int r, int c) const { return valueRef(r, c); }

const QVariant &iGridModel::valueRef(int r, int c) const
{
    // Rows may hold fewer cells than there are columns. The shared empty value lets a reference be
    // returned for those too.
    static const QVariant nessuno;
    const iGridRow &row = m_rows[size_t(r)];
    return size_t(c) < row.cells.size() ? row.cells[size_t(c)] : nessuno;
}

void iGridModel::setValue(int r, int c, const QVariant &v)
{
    iGridRow &row = m_rows[size_t(r)];
    // A short row grows to the full column count in one step, so c must be an existing column.
    if (row.cells.size() <= size_t(c))
        row.cells.resize(m_cols.size());
    row.cells[size_t(c)] = v;
    cellChanged(r, c);
}

// Null means no style was ever set for the cell. The pointer is for immediate use, since
// styleForWrite may move the row's styles.
const iGridCellStyle *iGridModel::style(int r, int c) const
{
    const iGridRow &row = m_rows[size_t(r)];
    if (!row.styles || row.styles->size() <= size_t(c))
        return nullptr;
    return &(*row.styles)[size_t(c)];
}

// Styles are allocated on the first write, so unstyled rows cost one empty pointer. No change is
// announced here; the caller does that after altering the returned style.
iGridCellStyle &iGridModel::styleForWrite(int r, int c)
{
    iGridRow &row = m_rows[size_t(r)];
    if (!row.styles)
        row.styles = std::make_unique<std::vector<iGridCellStyle>>();
    if (row.styles->size() <= size_t(c))
        row.styles->resize(m_cols.size());
    return (*row.styles)[size_t(c)];
}

void iGridModel::cellChanged(int r, int c)
{
    // While notices are held, changes merge into one enclosing block: cells (2,5) and (7,1) become
    // rows 2 to 7, columns 1 to 5. A first row of -1 means nothing is pending.
    if (m_trattenuti > 0) {
        if (m_primaRiga < 0) {
            m_primaRiga = m_ultimaRiga = r;
            m_primaColonna = m_ultimaColonna = c;
        } else {
            m_primaRiga = std::min(m_primaRiga, r);
            m_ultimaRiga = std::max(m_ultimaRiga, r);
            m_primaColonna = std::min(m_primaColonna, c);
            m_ultimaColonna = std::max(m_ultimaColonna, c);
        }
        return;
    }
    const QModelIndex i = index(r, c);
    emit dataChanged(i, i);
}

// Holds may nest, so each call needs its own rilasciaAvvisi.
void iGridModel::trattieniAvvisi() { ++m_trattenuti; }

void iGridModel::rilasciaAvvisi()
{
    // A release without a hold is ignored, and inner releases only count down; the outermost one
    // sends the block.
    if (m_trattenuti == 0 || --m_trattenuti > 0)
        return;
    const int righe = rowCount(), colonne = columnCount();
    if (m_primaRiga >= 0 && righe > 0 && colonne > 0) {
        // Rows may have gone meanwhile: the block stops at what is there.
        const int primaR = std::min(m_primaRiga, righe - 1), ultimaR = std::min(m_ultimaRiga, righe - 1);
        const int primaC = std::min(m_primaColonna, colonne - 1), ultimaC = std::min(m_ultimaColonna, colonne - 1);
        emit dataChanged(index(primaR, primaC), index(ultimaR, ultimaC));
    }
    // The block is cleared even if nothing was sent, so old positions cannot leak into the next
    // hold.
    m_primaRiga = m_ultimaRiga = m_primaColonna = m_ultimaColonna = -1;
}

QString iGridModel::cellFormat(int r, int c) const
{
    // The separate flag lets a cell choose an empty format, and so the plain form, over its
    // column's pattern.
    if (const iGridCellStyle *s = style(r, c); s && s->hasFormat)
        return s->format;
    return m_cols[size_t(c)].format;
}

bool iGridModel::isChecked(int r, int c) const
{
    const QVariant v = value(r, c);
    if (blank(v))
        return false;
    double x = 0;
    // Any nonzero number is checked, so both 1 and -1 work as yes.
    if (numberOf(v, x))
        return x != 0;
    return v.toBool();
}

QString iGridModel::cellText(int r, int c) const
{
    const iGridColumn &col = m_cols[size_t(c)];
    if (col.type == iGridCellType::Check)
        return QString();
    const QVariant v = value(r, c);
    // If the list is missing or does not hold the value, the cell falls through to its formatted
    // value rather than showing blank. A match shows the item's text with no format applied.
    if (!col.comboList.isEmpty()) {
        if (const iGridComboList *l = m_combos.Item(col.comboList)) {
            if (const int item = l->FindValue(v))
                return l->ItemText(item);
        }
    }
    return iGridFormat::Format(v, cellFormat(r, c));
}

void iGridModel::setGridFont(const QFont &f)
{
    m_font = f;
    // The bold font is derived once here, so data need not build one per painted cell.
    m_bold = f;
    m_bold.setBold(true);
    if (!m_rows.empty() && !m_cols.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::FontRole});
}

void iGridModel::setImages(const QList<QIcon> &images)
{
    m_images = images;
    if (!m_rows.empty() && !m_cols.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DecorationRole});
}

QIcon iGridModel::image(int i) const
{
    // An index beyond the image list gives an empty icon, so styles may be set before the images
    // arrive.
    return i >= 0 && i < m_images.size() ? m_images.at(i) : QIcon();
}

int iGridModel::iconIndex(int r, int c) const
{
    // A cell's own icon wins over the column's; a negative number there means it has none, and a
    // negative result makes data draw nothing.
    if (const iGridCellStyle *s = style(r, c); s && s->icon >= 0)
        return s->icon;
    return m_cols[size_t(c)].icon;
}
