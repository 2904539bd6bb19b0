// The key table of model 18.
#include "fiscal/drivers/rch/RCH_MIZAR.h"

const ProfiloTasti RCH_MIZAR::kProfilo = {
    RCH_MIZAR::kModello,
    "1046",          // decimal point
    "1053",          // quantity
    "1035",          // subtotal
    "1015", "1016",  // percent discount, surcharge
    "1018", "1019",  // value discount, surcharge
    "1032",          // before the department of a row with negative quantity
    "1059",          // cash drawer
    "1058",          // reports
    "10631053",      // start of a text line
    "105310531059",  // end of a text line
    "1044",          // column 10 of the text matrix
    true,
    false,
};

QUINDARO_REGISTRA_DRIVER(18, RCH_MIZAR)
