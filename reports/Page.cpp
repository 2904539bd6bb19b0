// The template page: its collections and its change tracking.
#include "reports/Page.h"

namespace Quindaro {

namespace {
// The page's setters accept a null pointer; this puts an empty collection in its place, so that
// callers can use the result without a test. It takes the member by reference, so the new
// collection is kept and the next call returns the same one.
template<typename T>
const std::shared_ptr<T> &held(std::shared_ptr<T> &p)
{
    if (!p)
        p = std::make_shared<T>();
    return p;
}
} // namespace

Page::Page()
    : m_fixedObjects(std::make_shared<Quindaro::FixedObjects>()),
      m_rowObjects(std::make_shared<Quindaro::RowObjects>()),
      m_variableObjects(std::make_shared<Quindaro::VariableObjects>()),
      m_variableFields(std::make_shared<Quindaro::VariableFields>()),
      m_rowFields(std::make_shared<Quindaro::RowFields>())
{
}

bool Page::Modified() const
{
    // The getters are used instead of the members, so a collection set to null counts as empty and
    // unchanged.
    return m_modified || FixedObjects()->Modified() || VariableObjects()->Modified() || RowObjects()->Modified();
}

std::shared_ptr<Quindaro::VariableObjects> Page::VariableObjects() const { return held(m_variableObjects); }
std::shared_ptr<Quindaro::VariableFields> Page::VariableFields() const { return held(m_variableFields); }
std::shared_ptr<Quindaro::RowFields> Page::RowFields() const { return held(m_rowFields); }
std::shared_ptr<Quindaro::RowObjects> Page::RowObjects() const { return held(m_rowObjects); }
std::shared_ptr<Quindaro::FixedObjects> Page::FixedObjects() const { return held(m_fixedObjects); }

} // namespace Quindaro
