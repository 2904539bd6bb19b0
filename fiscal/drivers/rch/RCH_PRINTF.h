// The driver of model 34: an RCH printer speaking the PRINTF protocol on the
// serial port the facade lends.
#pragma once

#include "fiscal/drivers/rch/PrintfComandi.h"

class RCH_PRINTF : public PrintfComandi
{
public:
    static constexpr long kModello = 34;
    inline static const char kTotalizzatori[] =
        "CONTANTE:1|ASSEGNI:3|CARTE:4|BANCOMAT:4|NONPAGATO:2|CM:2|CS:6|CF:7|SN:8|TR:5|SP:9";
    explicit RCH_PRINTF(EcrState &stato);
};
