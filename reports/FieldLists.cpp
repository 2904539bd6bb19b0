// The field lists' rules for adding and looking up.
#include "reports/FieldLists.h"

namespace Quindaro {

std::shared_ptr<Field> FieldList::Add(const QString &VarName, bool AlignRight, qint32 FieldType)
{
    auto f = std::make_shared<Field>();
    f->AlignRight = AlignRight;
    f->VarName = VarName;
    f->FieldType = FieldType;
    m_list.append(VarName, f);
    // The caller gets the same Field object that was handed to m_list, so it can go on setting it
    // after the call.
    return f;
}

std::shared_ptr<Field> RowFields::Item(const QString &vntIndexKey) const
{
    auto f = m_list.find(vntIndexKey);
    // A miss gives a new default Field that is not added to the list: the caller needs no null
    // check, but whatever it writes there never reaches the list.
    return f ? f : std::make_shared<Field>();
}

std::shared_ptr<Field> RowFields::Item(qint32 vntIndexKey) const
{
    auto f = m_list.at(vntIndexKey);
    return f ? f : std::make_shared<Field>();
}

std::shared_ptr<Field> VariableFields::Item(const QString &vntIndexKey) const
{
    auto f = m_list.find(vntIndexKey);
    // Unlike RowFields, an unknown name stops the caller with an error.
    if (!f)
        throw AppError(Errori::kArgomentoNonValido);
    return f;
}

std::shared_ptr<Field> VariableFields::Item(qint32 vntIndexKey) const
{
    auto f = m_list.at(vntIndexKey);
    // A missing position throws a different code from a missing name.
    if (!f)
        throw AppError(Errori::kIndiceFuoriIntervallo);
    return f;
}

} // namespace Quindaro
