// The object collections' rules for adding, looking up and change tracking.
#include "reports/ObjectCollections.h"

namespace Quindaro {

std::shared_ptr<repObject> ObjectCollection::Add(const QString &Key, const QString &Name, qint32 objType,
                                                 const QString &Value, qint32 x, qint32 y, qint32 H, qint32 W,
                                                 const QString &FileName, const QString &FontName, float FontSize,
                                                 bool FontBold, bool FontItalic, bool FontUnderline,
                                                 qint32 ForeColor, qint32 BackColor, qint32 Level, qint32 Alignment,
                                                 qint32 BorderColor, qint32 BorderStyle, qint32 BorderWidth,
                                                 qint32 HorMargin, qint32 VerMargin)
{
    // The object is filled through its setters before it is stored, so an error while appending
    // leaves the list without it.
    auto o = std::make_shared<repObject>();
    o->setObjType(objType);
    o->setValue(Value);
    o->setX(x);
    o->setY(y);
    o->setH(H);
    o->setW(W);
    o->setFileName(FileName);
    o->setFontName(FontName);
    o->setFontSize(FontSize);
    o->setFontBold(FontBold);
    o->setFontItalic(FontItalic);
    o->setFontUnderline(FontUnderline);
    o->setForeColor(ForeColor);
    o->setBackColor(BackColor);
    o->setLevel(Level);
    o->setAlignment(Alignment);
    o->setBorderColor(BorderColor);
    o->setBorderStyle(BorderStyle);
    o->setBorderWidth(BorderWidth);
    o->setHorMargin(HorMargin);
    o->setVerMargin(VerMargin);
    o->setObjName(Name);
    o->setKey(Key);
    // In a collection that keeps the first, a taken key skips the append: the caller gets o, which
    // the list does not hold, and values written to it never reach the stored object. In the
    // others append throws here, before the flag below is set.
    if (!(m_keepFirst && m_list.contains(Key)))
        m_list.append(Key, o);
    // Loading a template passes here too, which is why LoadFrom ends by calling CleanModified.
    m_changed = true;
    return o;
}

std::shared_ptr<repObject> ObjectCollection::Item(const QString &vntIndexKey) const
{
    auto o = m_list.find(vntIndexKey);
    // Each lookup of an absent key makes another object, so a value set through one is not seen by
    // the next.
    return o ? o : std::make_shared<repObject>();
}

std::shared_ptr<repObject> ObjectCollection::Item(qint32 vntIndexKey) const
{
    auto o = m_list.at(vntIndexKey);
    return o ? o : std::make_shared<repObject>();
}

void ObjectCollection::Remove(const QString &vntIndexKey)
{
    m_list.remove(vntIndexKey);
    // Reached only when something was removed: a failed removal throws above and leaves the flag
    // alone.
    m_changed = true;
}

void ObjectCollection::Remove(qint32 vntIndexKey)
{
    m_list.remove(vntIndexKey);
    m_changed = true;
}

void ObjectCollection::CleanModified()
{
    // Both levels are cleared, since Modified() looks at the objects as well as the flag.
    for (const auto &o : m_list.items())
        o->mvarModified = false;
    m_changed = false;
}

bool ObjectCollection::Modified() const
{
    // An object that was removed can no longer report a change of its own, so the list needs this
    // flag.
    if (m_changed)
        return true;
    for (const auto &o : m_list.items()) {
        if (o->mvarModified)
            return true;
    }
    return false;
}

} // namespace Quindaro
