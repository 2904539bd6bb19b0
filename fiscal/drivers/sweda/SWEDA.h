// The driver of model 2: the Sweda printer on the key-line protocol, sale
// keys under the "R" lock, the VAT journal and the closing under "0".
#pragma once

#include "fiscal/drivers/sweda/SwedaComandi.h"

class SWEDA : public SwedaComandi
{
public:
    static constexpr long kModello = 2;
    explicit SWEDA(EcrState &stato);
};
