// Model 18: the RCH register driven by its key codes, with the settings of
// its FISKORA2.INI section (AUTODECIMAL, TEST_ECR_BUSY, LOCK_ECR_KBD, DEBUG).
#pragma once

#include "fiscal/drivers/rch/TastiDriver.h"

class RCH_MIZAR : public TastiDriver
{
public:
    static constexpr long kModello = 18;
    static const ProfiloTasti kProfilo;
    explicit RCH_MIZAR(EcrState &stato) : TastiDriver(stato, kProfilo) {}
};
