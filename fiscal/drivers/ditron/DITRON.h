// The driver of model 1: a Ditron register driven by key emulation, its
// answers read in the port's receive event.
#pragma once

#include "fiscal/drivers/ditron/DitronEventi.h"

class DITRON : public DitronEventi
{
public:
    static constexpr long kModello = 1;
    explicit DITRON(EcrState &stato);
};
