// The driver of model 40: a Custom RT printer on the serial port.
#pragma once

#include "fiscal/drivers/custom/CustomRtComandi.h"

class CUSTOM_RT_RS232 : public CustomRtComandi
{
public:
    static constexpr long kModello = 40;
    explicit CUSTOM_RT_RS232(EcrState &stato);
    // On another exchange (the tests' scripted printer).
    CUSTOM_RT_RS232(EcrState &stato, std::unique_ptr<CustomRtScambio> scambio);
};
