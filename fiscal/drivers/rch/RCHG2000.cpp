// The key table of model 4. The value discount is 1021 and the surcharge
// 1024 wherever they are keyed, on a row as on the subtotal: one table, so a
// row's discount can never be keyed as a surcharge.
#include "fiscal/drivers/rch/RCHG2000.h"

const ProfiloTasti RCHG2000::kProfilo = {
    RCHG2000::kModello,
    "1053",          // decimal point
    "1060",          // quantity
    "1040",          // subtotal
    "1018", "1019",  // percent discount, surcharge
    "1021", "1024",  // value discount, surcharge
    "1037",          // before the department of a row with negative quantity
    "1066",          // cash drawer
    "1065",          // reports
    "10791060",      // start of a text line
    "106010601066",  // end of a text line
    "1051",          // column 10 of the text matrix
    false,
    true,
};

QUINDARO_REGISTRA_DRIVER(4, RCHG2000)
