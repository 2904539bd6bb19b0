// Entry points of the button library: its one class, "vkpButton.vkMultiButton".
#include "controls/button/vkMultiButton.h"
#include "controls/common/ControlLibrary.h"

namespace {

QObject *createButton(QWidget *parent) { return ControlLibrary::Track(new vkpButton::vkMultiButton(parent)); }

const ControlLibrary::ClassInfo kClasses[] = {
    {"vkpButton.vkMultiButton", "{F96BDBC9-AA62-49B9-A137-16DEA899F581}", &createButton},
};

} // namespace

QUINDARO_CLASS_LIBRARY(kClasses)
