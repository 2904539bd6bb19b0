// The three object collections of a template: the objects drawn on every page,
// for every data row, and once per page after its rows. Each keeps a changed
// flag that, with its objects' own flags, tells whether the template changed.
#pragma once

#include "reports/KeyedList.h"
#include "reports/repObject.h"

namespace Quindaro {

// What the three collections share; a caller that fills values takes any of
// them as this type.
class ObjectCollection
{
public:
    using const_iterator = KeyedList<repObject>::Items::const_iterator;

    // Creates the object, assigns every property (so its mvarModified is
    // true), stores it under Key and sets the changed flag. A key already
    // present fails with error 457, except in VariableObjects (see there).
    std::shared_ptr<repObject> Add(const QString &Key, const QString &Name = QString(), qint32 objType = -1,
                                   const QString &Value = QString(), qint32 x = 0, qint32 y = 0, qint32 H = 200,
                                   qint32 W = 567, const QString &FileName = QString(),
                                   const QString &FontName = QStringLiteral("Arial"), float FontSize = 10,
                                   bool FontBold = false, bool FontItalic = false, bool FontUnderline = false,
                                   qint32 ForeColor = 0, qint32 BackColor = 16777215, qint32 Level = 0,
                                   qint32 Alignment = 0, qint32 BorderColor = 0, qint32 BorderStyle = 6,
                                   qint32 BorderWidth = 1, qint32 HorMargin = 0, qint32 VerMargin = 0);

    // The object under the key (any letter case) or at the position from 1.
    // Absent: a new default object that belongs to no collection, so a
    // template that lacks an object a window fills costs nothing.
    std::shared_ptr<repObject> Item(const QString &vntIndexKey) const;
    std::shared_ptr<repObject> Item(qint32 vntIndexKey) const;
    std::shared_ptr<repObject> operator[](const QString &key) const { return Item(key); }
    std::shared_ptr<repObject> operator[](qint32 position) const { return Item(position); }

    qint32 Count() const { return m_list.count(); }
    // An absent key fails with error 5, a position out of range with 9.
    void Remove(const QString &vntIndexKey);
    void Remove(qint32 vntIndexKey);
    void CleanModified();
    bool Modified() const;

    const_iterator begin() const { return m_list.items().begin(); }
    const_iterator end() const { return m_list.items().end(); }

protected:
    explicit ObjectCollection(bool keepFirstOnDuplicate) : m_keepFirst(keepFirstOnDuplicate) {}
    ~ObjectCollection() = default;

private:
    KeyedList<repObject> m_list;
    bool m_changed = false;
    bool m_keepFirst;
};

class FixedObjects final : public ObjectCollection
{
public:
    FixedObjects() : ObjectCollection(false) {}
};

class RowObjects final : public ObjectCollection
{
public:
    RowObjects() : ObjectCollection(false) {}
};

// A key already present is no error here: the object stored first stays, and
// the new one is returned detached.
class VariableObjects final : public ObjectCollection
{
public:
    VariableObjects() : ObjectCollection(true) {}
};

} // namespace Quindaro
