// The style text that hands a template object's look to the viewer before
// it is drawn: font, colours, alignment and margins in one line.
#pragma once

#include "reports/repObject.h"

#include <QString>

namespace Quindaro {

// The size is written as the regional settings write a decimal number.
QString StyleText(const repObject &o);

} // namespace Quindaro
