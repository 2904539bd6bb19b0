// The store in which a window keeps the saved properties of the controls it
// hosts: named values read back with a default when absent, and written only
// when they differ from the default the control passes.
#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <initializer_list>
#include <utility>
#include <vector>

// Values are plain QVariants: numbers, booleans, text, QFont for fonts and
// QPixmap for pictures. An invalid QVariant stands for "no picture at all",
// which differs from a picture object holding no image (a null QPixmap).
//
// The class is a plain value with no virtual members, so a window can hand it
// to a control of any of the control libraries.
class PropertyBag
{
public:
    PropertyBag() = default;
    // A bag holding design-time values, in the order given.
    PropertyBag(std::initializer_list<std::pair<QString, QVariant>> values);

    // The value saved under `name` (matched without regard to case), or `def`
    // when there is none.
    QVariant ReadProperty(const QString &name, const QVariant &def = QVariant()) const;

    // Saves `value` under `name`, replacing an earlier value of that name in
    // its place; a new name goes to the end.
    void WriteProperty(const QString &name, const QVariant &value);
    // The same, but a value equal to `def` is left out (and an earlier value of
    // that name removed), so that reading it back gives the default anyway.
    void WriteProperty(const QString &name, const QVariant &value, const QVariant &def);

    bool Contains(const QString &name) const;
    // Names in the order they were written.
    QStringList Keys() const;
    int Count() const { return int(m_items.size()); }
    void Clear() { m_items.clear(); }

    // When a saved value counts as equal to the default passed on saving.
    // Both "no picture" -> equal; two pictures -> equal when both hold no image
    // or are the same image; numbers and booleans by value; a font only equals
    // a font with every attribute the same (never a bare face name, so that a
    // font's size and style are never dropped from the store).
    static bool SameValue(const QVariant &value, const QVariant &def);

private:
    int indexOf(const QString &name) const;

    std::vector<std::pair<QString, QVariant>> m_items;
};

Q_DECLARE_METATYPE(PropertyBag)
