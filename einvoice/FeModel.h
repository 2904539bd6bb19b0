// Building blocks of the electronic-invoice model: the keyed, ordered
// collection that every repeated element, the error list and the code tables
// are made of, and the property macros of the value classes.
//
// The model has reference semantics throughout: children and collections are
// held by std::shared_ptr, a setter stores the pointer it is given (two
// parents may share a child) and nothing is ever copied. Value classes are
// therefore not copyable.
#pragma once

#include "platform/AppError.h"
#include "platform/Currency.h"

#include <QHash>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <vector>

// The collections word a bad argument and a bad position as sentences,
// ending with a full stop.
[[noreturn]] inline void argomentoNonValido()
{
    throw AppError::conSeguito(Errori::kArgomentoNonValido, QStringLiteral("."));
}
[[noreturn]] inline void indiceFuoriIntervallo()
{
    throw AppError::conSeguito(Errori::kIndiceFuoriIntervallo, QStringLiteral("."));
}

// A caller may store nothing in place of a child object; reading through it
// then fails as a missing object does, with error 91, wherever the reader is.
[[noreturn]] inline void oggettoNonImpostato()
{
    throw AppError(Errori::kOggettoNonImpostato);
}

template <typename T>
T &richiesto(const std::shared_ptr<T> &p)
{
    if (!p)
        oggettoNonImpostato();
    return *p;
}

class FeNoCopy
{
public:
    FeNoCopy(const FeNoCopy &) = delete;
    FeNoCopy &operator=(const FeNoCopy &) = delete;

protected:
    FeNoCopy() = default;
    ~FeNoCopy() = default;
};

// Items in the order they were added, each optionally under a text key that
// is unique in the collection and compared without regard to letter case.
// Item/Remove take a 1-based position or a key and throw AppError on an
// unknown one; Find/Exists are the non-throwing look-ups.
template <typename T>
class FeCollection : private FeNoCopy
{
public:
    using ItemPtr = std::shared_ptr<T>;
    using const_iterator = typename std::vector<ItemPtr>::const_iterator;

    ItemPtr Item(qint32 index) const
    {
        checkIndex(index);
        return m_items[size_t(index - 1)];
    }
    ItemPtr Item(const QString &key) const
    {
        ItemPtr found = Find(key);
        if (!found)
            argomentoNonValido();
        return found;
    }

    qint32 Count() const { return qint32(m_items.size()); }

    void Remove(qint32 index)
    {
        checkIndex(index);
        const size_t i = size_t(index - 1);
        if (!m_keys[i].isEmpty())
            m_byKey.remove(m_keys[i]);
        m_items.erase(m_items.begin() + qsizetype(i));
        m_keys.erase(m_keys.begin() + qsizetype(i));
    }
    void Remove(const QString &key)
    {
        const QString k = fold(key);
        for (size_t i = 0; i < m_keys.size(); ++i) {
            if (!k.isEmpty() && m_keys[i] == k) {
                Remove(qint32(i + 1));
                return;
            }
        }
        argomentoNonValido();
    }

    // The items in position order (range-for works on the collection too).
    const std::vector<ItemPtr> &NewEnum() const { return m_items; }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }

    // The item under `key` (letter case ignored), or nullptr.
    ItemPtr Find(const QString &key) const
    {
        if (key.isEmpty())
            return nullptr;
        return m_byKey.value(fold(key));
    }
    bool Exists(const QString &key) const { return Find(key) != nullptr; }

protected:
    FeCollection() = default;
    ~FeCollection() = default;

    // Appends `item`, under `key` unless it is empty. A key already present
    // throws and leaves the collection as it was.
    const ItemPtr &append(ItemPtr item, const QString &key)
    {
        const QString k = fold(key);
        if (!k.isEmpty()) {
            if (m_byKey.contains(k))
                throw AppError(Errori::kChiaveDuplicata);
            m_byKey.insert(k, item);
        }
        m_keys.push_back(k);
        m_items.push_back(std::move(item));
        return m_items.back();
    }

private:
    static QString fold(const QString &key) { return key.toCaseFolded(); }
    void checkIndex(qint32 index) const
    {
        if (index < 1 || index > Count())
            indiceFuoriIntervallo();
    }

    std::vector<ItemPtr> m_items;
    std::vector<QString> m_keys;        // folded key of each item, "" for none
    QHash<QString, ItemPtr> m_byKey;
};

// Property macros: one line per row of a class table. Each declares the
// getter (named as the property), the setter (set + name) and the field.
// Every macro ends in the private section, so members after them need their
// own access specifier.

// Text, number and date properties: the setter stores the value unchanged.
#define FE_VALUE(Type, Name)                                              \
public:                                                                   \
    Type Name() const { return m_##Name; }                                \
    void set##Name(const Type &value) { m_##Name = value; }              \
private:                                                                  \
    Type m_##Name{};

#define FE_TEXT(Name) FE_VALUE(QString, Name)

// An object created with its parent; the getter returns what is held and
// never creates (nullptr once a caller stored none).
#define FE_OBJECT(Type, Name)                                             \
public:                                                                   \
    std::shared_ptr<Type> Name() const { return m_##Name; }               \
    void set##Name(std::shared_ptr<Type> value) { m_##Name = std::move(value); } \
private:                                                                  \
    std::shared_ptr<Type> m_##Name = std::make_shared<Type>();

// An object that holds nothing until a caller stores one: readers test it.
#define FE_OPTIONAL(Type, Name)                                           \
public:                                                                   \
    std::shared_ptr<Type> Name() const { return m_##Name; }               \
    void set##Name(std::shared_ptr<Type> value) { m_##Name = std::move(value); } \
private:                                                                  \
    std::shared_ptr<Type> m_##Name;

// A collection whose getter makes a new empty one whenever it finds none,
// and then returns that same one on every later read.
#define FE_LAZY(Type, Name)                                               \
public:                                                                   \
    std::shared_ptr<Type> Name() const                                    \
    {                                                                     \
        if (!m_##Name)                                                    \
            m_##Name = std::make_shared<Type>();                          \
        return m_##Name;                                                  \
    }                                                                     \
    void set##Name(std::shared_ptr<Type> value) { m_##Name = std::move(value); } \
private:                                                                  \
    mutable std::shared_ptr<Type> m_##Name;
