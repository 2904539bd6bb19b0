// Saved control properties, kept in write order.
#include "platform/PropertyBag.h"

#include <QFont>
#include <QImage>
#include <QPixmap>

// Named values sit in a vector of pairs, which keeps their write order, and are found by a linear
// search that ignores case. The constructor and both forms of WriteProperty store through the
// two-argument one, which looks a name up before adding it, so a name occurs at most once. The
// form with a default first asks SameValue, and on a match erases the entry instead of storing it.
PropertyBag::PropertyBag(std::initializer_list<std::pair<QString, QVariant>> values)
{
    for (const auto &v : values)
        WriteProperty(v.first, v.second);
}

// Gives -1 for a missing name, so callers test the sign before casting to size_t. The position
// holds only until an entry is erased.
int PropertyBag::indexOf(const QString &name) const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

QVariant PropertyBag::ReadProperty(const QString &name, const QVariant &def) const
{
    const int i = indexOf(name);
    return i < 0 ? def : m_items[size_t(i)].second;
}

void PropertyBag::WriteProperty(const QString &name, const QVariant &value)
{
    const int i = indexOf(name);
    if (i < 0)
        m_items.emplace_back(name, value);
    else
        m_items[size_t(i)].second = value;
}

// With Width saved as 5, writing 10 with default 10 erases the entry; a later read with default 10
// then gives 10 instead of the stale 5. The reader must therefore pass the same default as the
// writer.
void PropertyBag::WriteProperty(const QString &name, const QVariant &value, const QVariant &def)
{
    if (SameValue(value, def)) {
        const int i = indexOf(name);
        if (i >= 0)
            m_items.erase(m_items.begin() + i);
        return;
    }
    WriteProperty(name, value);
}

bool PropertyBag::Contains(const QString &name) const { return indexOf(name) >= 0; }

QStringList PropertyBag::Keys() const
{
    QStringList keys;
    for (const auto &item : m_items)
        keys << item.first;
    return keys;
}

namespace {

bool isPicture(const QVariant &v)
{
    const int id = v.metaType().id();
    return id == QMetaType::QPixmap || id == QMetaType::QImage;
}

bool isNumber(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Bool: case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
    case QMetaType::ULongLong: case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long:
    case QMetaType::ULong: case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
    case QMetaType::Double: case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Meaningful only after isNumber has accepted the value: anything that is not Double or Float
// passes here, even text.
bool isWhole(const QVariant &v)
{
    const int id = v.metaType().id();
    return id != QMetaType::Double && id != QMetaType::Float;
}

} // namespace

bool PropertyBag::SameValue(const QVariant &value, const QVariant &def)
{
    // An invalid value equals only another invalid one, so it must be settled before the picture
    // test, where a null pixmap would count as an empty picture.
    if (!value.isValid() || !def.isValid())
        return !value.isValid() && !def.isValid();
    if (isPicture(value) || isPicture(def)) {
        if (!isPicture(value) || !isPicture(def))
            return false;
        const bool valueEmpty = value.metaType().id() == QMetaType::QPixmap ? value.value<QPixmap>().isNull()
                                                                             : value.value<QImage>().isNull();
        const bool defEmpty = def.metaType().id() == QMetaType::QPixmap ? def.value<QPixmap>().isNull()
                                                                         : def.value<QImage>().isNull();
        // Two empty pictures match even when one is a QPixmap and the other a QImage, because the
        // types are compared only afterwards.
        if (valueEmpty || defEmpty)
            return valueEmpty && defEmpty;
        if (value.metaType() != def.metaType())
            return false;
        // Pixmaps match when they share one cache key, as copies of each other do, without reading
        // pixels; images are compared by content.
        return value.metaType().id() == QMetaType::QPixmap
            ? value.value<QPixmap>().cacheKey() == def.value<QPixmap>().cacheKey()
            : value.value<QImage>() == def.value<QImage>();
    }
    if (value.metaType().id() == QMetaType::QFont || def.metaType().id() == QMetaType::QFont) {
        // The types are compared first because a QVariant holding text can convert to a QFont.
        return value.metaType() == def.metaType() && value.value<QFont>() == def.value<QFont>();
    }
    if (isNumber(value) && isNumber(def)) {
        // Whole numbers avoid double, which is exact only up to 2^53: 9007199254740993 would
        // otherwise equal 9007199254740992. A boolean true equals 1 here.
        if (isWhole(value) && isWhole(def))
            return value.toLongLong() == def.toLongLong();
        return value.toDouble() == def.toDouble();
    }
    if (value.metaType().id() == QMetaType::QString && def.metaType().id() == QMetaType::QString)
        return value.toString() == def.toString();
    return value == def;
}
