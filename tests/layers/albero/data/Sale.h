// Climbs to a folder above its own.
#pragma once
#include "../documents/Scende.h"
