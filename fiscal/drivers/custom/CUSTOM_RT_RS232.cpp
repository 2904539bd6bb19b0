// The serial Custom RT driver: the shared members over the serial exchange.
#include "fiscal/drivers/custom/CUSTOM_RT_RS232.h"

QUINDARO_REGISTRA_DRIVER(40, CUSTOM_RT_RS232)

CUSTOM_RT_RS232::CUSTOM_RT_RS232(EcrState &stato) : CUSTOM_RT_RS232(stato, CreaScambioCustomSeriale()) {}

CUSTOM_RT_RS232::CUSTOM_RT_RS232(EcrState &stato, std::unique_ptr<CustomRtScambio> scambio)
    : CustomRtComandi(stato, kModello, std::move(scambio))
{
}
