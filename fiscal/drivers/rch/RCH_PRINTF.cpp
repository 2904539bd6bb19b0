// The serial RCH PRINTF driver: the shared members over the serial exchange.
#include "fiscal/drivers/rch/RCH_PRINTF.h"

QUINDARO_REGISTRA_DRIVER(34, RCH_PRINTF)

namespace {
VariantePrintf variante()
{
    VariantePrintf v;
    v.modello = RCH_PRINTF::kModello;
    v.totalizzatori = RCH_PRINTF::kTotalizzatori;
    return v;
}
} // namespace

RCH_PRINTF::RCH_PRINTF(EcrState &stato) : PrintfComandi(stato, variante()) {}
