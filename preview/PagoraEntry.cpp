// Entry points of the print-preview library: its one creatable class,
// "Pagora.Preview".
#include "controls/common/ControlLibrary.h"
#include "preview/Preview.h"

namespace {

QObject *createPreview(QWidget *) { return ControlLibrary::Track(new Pagora::Preview()); }

const ControlLibrary::ClassInfo kClasses[] = {
    {"Pagora.Preview", "{6C1F2B7E-3D4A-4E8B-9A51-0F27C3D8B964}", &createPreview},
};

} // namespace

QUINDARO_CLASS_LIBRARY(kClasses)
