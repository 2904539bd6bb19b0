// The two lists of field names a template declares, one for the row and one
// for the page. They are stored and written back; values never go through them.
#pragma once

#include "reports/KeyedList.h"
#include "reports/repObject.h"

namespace Quindaro {

class FieldList
{
public:
    using const_iterator = KeyedList<Field>::Items::const_iterator;

    // A name already present fails with error 457.
    std::shared_ptr<Field> Add(const QString &VarName, bool AlignRight, qint32 FieldType);
    qint32 Count() const { return m_list.count(); }
    // An absent name fails with error 5, a position out of range with 9.
    void Remove(const QString &vntIndexKey) { m_list.remove(vntIndexKey); }
    void Remove(qint32 vntIndexKey) { m_list.remove(vntIndexKey); }

    const_iterator begin() const { return m_list.items().begin(); }
    const_iterator end() const { return m_list.items().end(); }

protected:
    FieldList() = default;
    ~FieldList() = default;
    KeyedList<Field> m_list;
};

class RowFields final : public FieldList
{
public:
    // Absent: a new default field that belongs to no list.
    std::shared_ptr<Field> Item(const QString &vntIndexKey) const;
    std::shared_ptr<Field> Item(qint32 vntIndexKey) const;
};

class VariableFields final : public FieldList
{
public:
    // Absent: error 5 for a name, 9 for a position.
    std::shared_ptr<Field> Item(const QString &vntIndexKey) const;
    std::shared_ptr<Field> Item(qint32 vntIndexKey) const;
};

} // namespace Quindaro
