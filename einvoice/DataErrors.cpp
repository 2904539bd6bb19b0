// Error list of the electronic invoice.
#include "einvoice/DataErrors.h"

// Fills a new entry with line number, field and message, then appends it without a key, returning
// append's result.
DataErrors::ItemPtr DataErrors::Add(qint32 LineNumber, const QString &Field, const QString &Description)
{
    auto e = std::make_shared<DataError>();
    e->setLineNumber(LineNumber);
    e->setField(Field);
    e->setDescription(Description);
    return append(std::move(e), QString());
}
