// Parsing and normalising the print selection.
#include "preview/RangeSelector.h"

#include <QRegularExpression>
#include <cmath>

namespace Pagora {

// Turns a typed page selection such as "1,3-5,7-*" into merged, sorted page intervals and tells
// whether a page belongs to them. The text enters through setSelectionString, is split at the
// commas by ParseSelection, read piece by piece by ParseRangeItem and brought to its final form by
// NormalizeRanges, which also rewrites the text shown back. The all-pages state lives apart in
// m_all, and the lookups test it before the list because Clear leaves that list empty.
double clsRangeSelector::NumericPrefix(const QString &text)
{
    // Blanks are skipped anywhere; then an optional sign, digits, an optional
    // decimal point with digits, an optional exponent.
    QString s;
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            s += c;
    // Only the start of the text has to match, so "3pages" gives 3; with the blanks already gone,
    // "1 2" gives 12. A D exponent is read like an E, so "1d2" gives 100.
    static const QRegularExpression num(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eEdD][+-]?\\d+)?"));
    const QRegularExpressionMatch m = num.match(s);
    if (!m.hasMatch())
        return 0.0;
    QString n = m.captured(0);
    n.replace(QLatin1Char('d'), QLatin1Char('e')).replace(QLatin1Char('D'), QLatin1Char('e'));
    bool ok = false;
    const double v = n.toDouble(&ok);
    return ok ? v : 0.0;
}

namespace {
qint32 NumberValue(const QString &text)
{
    const double v = clsRangeSelector::NumericPrefix(text);
    if (!(std::fabs(v) < 2147483647.0))
        return 0;   // out of the Long range: unreadable, the item is dropped
    return qint32(RoundEven(v));
}
} // namespace

void clsRangeSelector::setSelectionString(QString &sValue)
{
    // Only the trimming reaches the caller's string; the normalised text is read back with
    // SelectionString.
    sValue = sValue.trimmed();
    if (sValue.isEmpty())
        return;
    ParseSelection(sValue);
}

void clsRangeSelector::ParseSelection(const QString &s)
{
    if (s.compare(QLatin1String("Tutte"), Qt::CaseInsensitive) == 0 || s == QLatin1String("*")) {
        Clear();
        return;
    }
    m_items.clear();
    // An empty part, as in "1,,3", becomes an item too; ParseRangeItem marks it invalid and
    // NormalizeRanges removes it.
    for (const QString &part : s.split(QLatin1Char(','))) {
        RangeItem item;
        item.Text = part;
        m_items << item;
    }
    for (RangeItem &item : m_items)
        ParseRangeItem(item);
    NormalizeRanges();
}

void clsRangeSelector::ParseRangeItem(RangeItem &item)
{
    item.Text = item.Text.trimmed();
    item.Valid = true;
    if (item.Text.isEmpty() || item.Text == QLatin1String("-")) {
        item.Valid = false;
        item.Text.clear();
        return;
    }
    // A hyphen is taken as the separator wherever it stands, so "-5" means pages 1 to 5 and not a
    // negative number.
    int sep = item.Text.indexOf(QLatin1Char('-'));
    int sepLen = 1;
    if (sep < 0) {
        sep = item.Text.indexOf(QLatin1String(" to "), 0, Qt::CaseInsensitive);
        sepLen = 4;
    }
    if (sep >= 0) {
        item.IsRange = true;
        QString left = item.Text.left(sep);
        while (left.endsWith(QLatin1Char(' ')))
            left.chop(1);
        QString right = item.Text.mid(sep + sepLen);
        while (right.startsWith(QLatin1Char(' ')))
            right.remove(0, 1);
        // An empty side or "*" leaves that end open: "7-" runs from 7 to kOpenEnd.
        item.From = (left.isEmpty() || left == QLatin1String("*")) ? 1 : NumberValue(left);
        item.To = (right.isEmpty() || right == QLatin1String("*")) ? kOpenEnd : NumberValue(right);
        // "9-4" is turned into 4-9, and "4-4" becomes the single page 4.
        if (item.From > item.To)
            std::swap(item.From, item.To);
        else if (item.From == item.To)
            item.IsRange = false;
        else if (item.From == 0 || item.To == 0)
            item.Valid = false;
        return;
    }
    // This star stands among other items, as in "2,*"; one that is the whole text was handled in
    // ParseSelection.
    if (item.Text == QLatin1String("*")) {
        item.From = 1;
        item.To = kOpenEnd;
        item.IsRange = true;
        return;
    }
    if (NumericPrefix(item.Text) != 0.0)
        item.From = item.To = NumberValue(item.Text);
    else
        item.Valid = false;
}

void clsRangeSelector::NormalizeRanges()
{
    bool changed = true;
    // One pass is not enough, since a grown interval can reach one already compared. With
    // "1,3-5,2" the first pass joins 1 and 2 into 1-2, and only the second joins that with 3-5
    // into 1-5.
    while (changed) {
        changed = false;
        for (int i = 0; i + 1 < m_items.size(); ++i) {
            RangeItem &a = m_items[i];
            if (!a.Valid)
                continue;
            for (int j = i + 1; j < m_items.size(); ++j) {
                RangeItem &b = m_items[j];
                if (!b.Valid)
                    continue;
                const bool overlap = b.From <= a.To && b.To >= a.From;
                // Neighbours without a gap merge as well: 1-2 and 3 become 1-3.
                const bool touch = qint64(b.To) == qint64(a.From) - 1 || qint64(b.From) == qint64(a.To) + 1;
                if (overlap || touch) {
                    a.From = qMin(a.From, b.From);
                    a.To = qMax(a.To, b.To);
                    b.Valid = false;
                    changed = true;
                }
            }
        }
    }
    // Going backwards keeps the indexes still to be visited valid after a removal.
    for (int i = m_items.size() - 1; i >= 0; --i)
        if (!m_items.at(i).Valid)
            m_items.removeAt(i);

    // Texts are rebuilt from the merged bounds, so "1-3,4-*" becomes "*" and counts as all pages,
    // although nobody typed it that way.
    m_all = false;
    for (RangeItem &it : m_items) {
        it.IsRange = it.From < it.To;
        if (it.From >= it.To)
            it.Text = QString::number(it.From);
        else if (it.To != kOpenEnd)
            it.Text = QString::number(it.From) + QLatin1Char('-') + QString::number(it.To);
        else if (it.From == 1)
            it.Text = QStringLiteral("*");
        else
            it.Text = QString::number(it.From) + QStringLiteral("-*");
        if (it.Text == QLatin1String("*"))
            m_all = true;
    }
    // RangeMin takes the first item as the lowest, so the list must stay in this order.
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const RangeItem &x, const RangeItem &y) { return x.From < y.From; });
    if (m_items.isEmpty()) {
        // Nothing valid is left: no page is selected, and the text says so
        // rather than repeating a selection that no longer holds.
        m_selection = QStringLiteral("Nessuna");
        return;
    }
    // Here the list still holds its "*" item, whereas Clear empties it; allPages is the test that
    // covers both.
    if (m_all) {
        m_selection = QStringLiteral("Tutte");
        return;
    }
    QStringList texts;
    for (const RangeItem &it : m_items)
        texts << it.Text;
    m_selection = texts.join(QStringLiteral(", "));
}

bool clsRangeSelector::ElementInRange(qint32 lIndex) const
{
    if (m_all)
        return true;
    for (const RangeItem &it : m_items)
        if (it.From <= lIndex && lIndex <= it.To)
            return true;
    return false;
}

qint32 clsRangeSelector::RangeMin() const
{
    // 1 stands for all pages, 0 for an empty selection.
    if (m_all)
        return 1;
    return m_items.isEmpty() ? 0 : m_items.first().From;
}

// Clearing selects every page; it does not deselect them.
void clsRangeSelector::Clear()
{
    m_all = true;
    m_selection = QStringLiteral("Tutte");
    m_items.clear();
}

} // namespace Pagora
