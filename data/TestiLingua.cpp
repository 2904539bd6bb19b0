// Language texts through the installed look-up.
#include "data/TestiLingua.h"

namespace {
TraduciHook &hook()
{
    static TraduciHook h;
    return h;
}
} // namespace

void SetTraduci(TraduciHook h) { hook() = std::move(h); }

QString TestoLingua(const QString &key)
{
    if (!hook())
        return QString();
    return hook()(key);
}
