// The error list of the electronic invoice: one entry per failed check of the
// last validation, in the order the checks failed.
#pragma once

#include "einvoice/FeModel.h"

class DataError : private FeNoCopy
{
public:
    DataError() = default;

    FE_TEXT(Description)          // the message of the failed check
    FE_TEXT(Field)                // dotted path of the checked element in the model
    FE_VALUE(qint32, LineNumber)  // the validation always gives 0
};

// Unkeyed: the same failure twice gives two entries.
class DataErrors : public FeCollection<DataError>
{
public:
    DataErrors() = default;

    ItemPtr Add(qint32 LineNumber, const QString &Field, const QString &Description);
};
