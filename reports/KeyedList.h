// The ordered keyed list under every template collection: items keep the order
// they were added in, answer by key without regard to letter case and by
// position from 1, and fail with the error numbers the callers expect.
#pragma once

#include "platform/AppError.h"

#include <QHash>
#include <QString>
#include <memory>
#include <vector>

namespace Quindaro {

template<typename T>
class KeyedList
{
public:
    using Items = std::vector<std::shared_ptr<T>>;

    bool contains(const QString &key) const { return m_index.contains(key.toCaseFolded()); }

    // A key already present fails with error 457 and leaves the list as it was.
    void append(const QString &key, std::shared_ptr<T> item)
    {
        const QString k = key.toCaseFolded();
        if (m_index.contains(k))
            throw AppError(Errori::kChiaveDuplicata);
        m_index.insert(k, int(m_items.size()));
        m_keys.push_back(k);
        m_items.push_back(std::move(item));
    }

    // Null when absent.
    std::shared_ptr<T> find(const QString &key) const
    {
        const auto it = m_index.constFind(key.toCaseFolded());
        return it == m_index.constEnd() ? nullptr : m_items[size_t(*it)];
    }
    std::shared_ptr<T> at(qint32 position) const
    {
        return position >= 1 && position <= count() ? m_items[size_t(position - 1)] : nullptr;
    }

    // An absent key fails with error 5, a position out of range with 9.
    void remove(const QString &key)
    {
        const auto it = m_index.constFind(key.toCaseFolded());
        if (it == m_index.constEnd())
            throw AppError(Errori::kArgomentoNonValido);
        removeAt(*it);
    }
    void remove(qint32 position)
    {
        if (position < 1 || position > count())
            throw AppError(Errori::kIndiceFuoriIntervallo);
        removeAt(position - 1);
    }

    qint32 count() const { return qint32(m_items.size()); }
    const Items &items() const { return m_items; }

private:
    void removeAt(int i)
    {
        m_items.erase(m_items.begin() + i);
        m_keys.erase(m_keys.begin() + i);
        m_index.clear();
        for (int j = 0; j < int(m_keys.size()); ++j)
            m_index.insert(m_keys[size_t(j)], j);
    }

    Items m_items;
    std::vector<QString> m_keys;   // case-folded, parallel to m_items
    QHash<QString, int> m_index;
};

} // namespace Quindaro
