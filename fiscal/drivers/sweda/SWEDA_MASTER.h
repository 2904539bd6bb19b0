// The driver of model 24: the Sweda Master, every sale key under the "X"
// lock, device errors as "E" lines, the amount discount of the subtotal in
// cents, two forms of free text, the kept tax code always after a subtotal.
#pragma once

#include "fiscal/drivers/sweda/SwedaComandi.h"

class SWEDA_MASTER : public SwedaComandi
{
public:
    static constexpr long kModello = 24;
    explicit SWEDA_MASTER(EcrState &stato);

protected:
    QByteArray TastiTesto(const QByteArray &testo) const override;
};
