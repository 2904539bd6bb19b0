// Entry points of the auto-layout library: its one class, "Vestilo.autoStyle".
#include "controls/common/ControlLibrary.h"
#include "controls/layout/autoStyle.h"

namespace {

QObject *createAutoStyle(QWidget *parent) { return ControlLibrary::Track(new autoStyle(parent)); }

const ControlLibrary::ClassInfo kClasses[] = {
    {"Vestilo.autoStyle", "{C125BFEA-12BB-4E2F-A540-EFC80451BB5F}", &createAutoStyle},
};

} // namespace

QUINDARO_CLASS_LIBRARY(kClasses)
