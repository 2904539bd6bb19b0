// What the grid holds: keyed columns with their cell style, rows of cell
// values with the few per-cell touches the windows use (text colour, bold,
// format, picture), and the named drop-down lists of codes. Positions are
// 0-based here; the grid's own interface counts from 1.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

// Cell kinds a column can have; the value is the one the windows test for.
enum class iGridCellType { Text = 0, Check = 2 };

// Text-drawing flags the windows give headers and cells.
namespace iGridTextFlags {
constexpr int kLeft = 0, kCenter = 1, kRight = 2, kVCenter = 4, kBottom = 8;
constexpr int kSingleLine = 0x20, kEndEllipsis = 0x8000;
// Single line, end ellipsis, left: 32800.
constexpr int kHeaderLeft = kSingleLine | kEndEllipsis;
}

// One named drop-down list: items of shown text and stored value. Items are
// numbered from 1.
class iGridComboList
{
public:
    explicit iGridComboList(const QString &key) : m_key(key) {}
    QString Key() const { return m_key; }
    // Appends an item; returns its number.
    int AddItem(const QString &text, const QVariant &value);
    int Count() const { return int(m_items.size()); }
    QString ItemText(int item) const;
    QVariant ItemValue(int item) const;
    // The number of the first item holding the value, 0 when none does.
    int FindValue(const QVariant &value) const;
    void Clear();

    // Called after every change, so the cells showing the list repaint.
    std::function<void()> changed;

private:
    struct Item { QString text; QVariant value; };
    QString m_key;
    std::vector<Item> m_items;
};

// The grid's collection of drop-down lists, by key (letter case ignored).
class iGridComboLists
{
public:
    // Adds a list; a key already present gives the list already there.
    iGridComboList &Add(const QString &key);
    iGridComboList *Item(const QString &key);
    const iGridComboList *Item(const QString &key) const;
    int Count() const { return int(m_lists.size()); }
    void Remove(const QString &key);
    void Clear();

    std::function<void()> changed;

private:
    std::vector<std::unique_ptr<iGridComboList>> m_lists;
};

// Stored values compare the way the windows mean them: numbers by value
// (1 equals 1.0 and "1"), text exactly, Null equal to Null and "".
bool iGridSameValue(const QVariant &a, const QVariant &b);

struct iGridColumn
{
    QString key;
    QString header;
    int headerFlags = iGridTextFlags::kHeaderLeft;
    int width = 0;
    bool visible = true;
    int align = iGridTextFlags::kLeft;
    QString format;
    iGridCellType type = iGridCellType::Text;
    QString comboList;
    int icon = -1;
};

struct iGridCellStyle
{
    QColor foreColor;
    bool bold = false;
    bool hasFormat = false;
    QString format;
    int icon = -1;
};

struct iGridRow
{
    std::vector<QVariant> cells;     // may be shorter than the column count
    QString key;
    QString tag;
    bool visible = true;
    int height = -1;
    std::unique_ptr<std::vector<iGridCellStyle>> styles;   // only rows that have any
};

class iGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit iGridModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Columns.
    int addColumn(const iGridColumn &col);
    iGridColumn &column(int c) { return m_cols[size_t(c)]; }
    const iGridColumn &column(int c) const { return m_cols[size_t(c)]; }
    int findColumn(const QString &key) const;      // -1 when none
    void setColumnKey(int c, const QString &key);
    void columnChanged(int c);                     // repaint after a style change
    void headerChanged(int c);

    // Rows.
    int insertRow(int before, iGridRow row);       // returns the position
    void removeRowAt(int r);
    void clearRows();
    void clearAll();
    // Replaces every row at once (a fill): one reset, no per-row signals.
    void replaceRows(std::vector<iGridRow> rows);
    // Adds rows after the last one (the next page of a fill).
    void appendRows(std::vector<iGridRow> rows);
    // Rows a fill has still to bring: while `fetch` is set, the views ask
    // for them when they show the last row held, and `fetch` appends the
    // next ones (or clears itself when none is left). Removing the rows
    // drops it.
    void setFetchMore(std::function<void()> fetch) { m_fetch = std::move(fetch); }
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    iGridRow &row(int r) { return m_rows[size_t(r)]; }
    const iGridRow &row(int r) const { return m_rows[size_t(r)]; }

    // Cells.
    QVariant value(int r, int c) const;
    const QVariant &valueRef(int r, int c) const;
    void setValue(int r, int c, const QVariant &v);
    const iGridCellStyle *style(int r, int c) const;
    iGridCellStyle &styleForWrite(int r, int c);
    void cellChanged(int r, int c);
    // While held (the grid's BeginUpdate), changed cells are gathered and
    // told to the view once, as one block, when the last hold ends.
    void trattieniAvvisi();
    void rilasciaAvvisi();
    // The text shown: the list item's text for a drop-down cell, "" for a
    // tick cell, else the value in the cell's or the column's format.
    QString cellText(int r, int c) const;
    QString cellFormat(int r, int c) const;
    bool isChecked(int r, int c) const;

    iGridComboLists &comboLists() { return m_combos; }
    const iGridComboLists &comboLists() const { return m_combos; }

    void setGridFont(const QFont &f);
    QFont gridFont() const { return m_font; }
    QFont boldFont() const { return m_bold; }
    void setImages(const QList<QIcon> &images);
    QIcon image(int index) const;
    int iconIndex(int r, int c) const;

private:
    std::vector<iGridColumn> m_cols;
    QHash<QString, int> m_keyIndex;     // lower-cased key -> column
    std::vector<iGridRow> m_rows;
    iGridComboLists m_combos;
    QFont m_font, m_bold;
    QList<QIcon> m_images;
    std::function<void()> m_fetch;
    int m_trattenuti = 0;                          // holds of the change notices
    int m_primaRiga = -1, m_ultimaRiga = -1;       // block of the cells changed meanwhile
    int m_primaColonna = -1, m_ultimaColonna = -1;

    void rebuildKeys();
};
