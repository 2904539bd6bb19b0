// The print selection: which page numbers print and which pages the preview
// shows darkened, written as "1,3-5,7-*" and kept merged and sorted.
#pragma once

#include "preview/Pagora.h"

#include <QList>
#include <QString>

namespace Pagora {

struct RangeItem
{
    qint32 From = 0;
    qint32 To = 0;        // kOpenEnd: up to the last page
    QString Text;
    bool IsRange = false;
    bool Valid = false;
};

class PAGORA_EXPORT clsRangeSelector
{
public:
    static constexpr qint32 kOpenEnd = 2147483646;

    QString SelectionString() const { return m_selection; }
    // Trims the caller's text; an empty one leaves the selection as it was.
    void setSelectionString(QString &sValue);
    bool ElementInRange(qint32 lIndex) const;
    qint32 RangeMin() const;
    void Clear();
    bool allPages() const { return m_all; }
    const QList<RangeItem> &items() const { return m_items; }

    // The leading number of a text as the classic conversion reads it
    // (blanks inside skipped, 0 when there is none), not yet rounded.
    static double NumericPrefix(const QString &text);

private:
    void ParseSelection(const QString &s);
    static void ParseRangeItem(RangeItem &item);
    void NormalizeRanges();

    QString m_selection = QStringLiteral("Tutte");
    bool m_all = true;
    QList<RangeItem> m_items;
};

} // namespace Pagora
