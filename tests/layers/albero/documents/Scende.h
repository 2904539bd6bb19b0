// Reaches a folder below its own, as it may.
#pragma once
#include "../data/Sale.h"
