// One code table of the electronic invoice: code and Italian description
// pairs, keyed by the code, in the order they were added.
#pragma once

#include "einvoice/FeModel.h"

// One row of a code table.
class StringEnumElementType : private FeNoCopy
{
public:
    StringEnumElementType() = default;

    FE_TEXT(Key)           // the code; also the row's key in its table
    FE_TEXT(Description)   // the Italian description
};

// Codes are looked up without regard to letter case, as the tables were
// always consulted; what goes into a file must be the table's own spelling,
// which KeyOf gives back.
class StringEnumCollection : public FeCollection<StringEnumElementType>
{
public:
    StringEnumCollection() = default;

    // Adds the row under `Key`; a key already present (in any case) or an
    // empty one throws and leaves the table unchanged.
    ItemPtr Add(const QString &Description, const QString &Key);

    // True when `code` is a key of the table, whatever its letter case.
    bool Contains(const QString &code) const { return Exists(code); }
    // The table's own spelling of `code` ("n2.1" gives "N2.1"); "" when the
    // code is not in the table.
    QString KeyOf(const QString &code) const;
    // The description of `code`; "" when the code is not in the table.
    QString DescriptionOf(const QString &code) const;
};
