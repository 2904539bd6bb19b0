// Model 4: the RCH G2000, the key-code protocol of model 18 with its own key
// table, no settings, no trace and no keyboard lock.
#pragma once

#include "fiscal/drivers/rch/TastiDriver.h"

class RCHG2000 : public TastiDriver
{
public:
    static constexpr long kModello = 4;
    static const ProfiloTasti kProfilo;
    explicit RCHG2000(EcrState &stato) : TastiDriver(stato, kProfilo) {}
};
