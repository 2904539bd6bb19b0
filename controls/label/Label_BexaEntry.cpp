// Entry points of the label library: its one class, "Bexa.Label_Bexa".
#include "controls/common/ControlLibrary.h"
#include "controls/label/Label_Bexa.h"

namespace {

QObject *createLabel(QWidget *parent) { return ControlLibrary::Track(new Label_Bexa(parent)); }

const ControlLibrary::ClassInfo kClasses[] = {
    {"Bexa.Label_Bexa", "{21946548-1872-4D5D-9911-7CBA142D2913}", &createLabel},
};

} // namespace

QUINDARO_CLASS_LIBRARY(kClasses)
