// The program's one context.
#include "data/AppContext.h"

AppContext &AppContext::instance()
{
    static AppContext ctx;
    return ctx;
}
