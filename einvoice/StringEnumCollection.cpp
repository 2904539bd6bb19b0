// Code tables of the electronic invoice.
#include "einvoice/StringEnumCollection.h"

StringEnumCollection::ItemPtr StringEnumCollection::Add(const QString &Description, const QString &Key)
{
    if (Key.isEmpty())
        argomentoNonValido();
    auto row = std::make_shared<StringEnumElementType>();
    row->setDescription(Description);
    row->setKey(Key);
    // The key goes in twice, as a field of the row and as its place in the table, so that KeyOf
    // gives back the spelling used here whatever case a lookup came in.
    return append(std::move(row), Key);
}

QString StringEnumCollection::KeyOf(const QString &code) const
{
    const ItemPtr row = Find(code);
    return row ? row->Key() : QString();
}

QString StringEnumCollection::DescriptionOf(const QString &code) const
{
    const ItemPtr row = Find(code);
    return row ? row->Description() : QString();
}
