// Forwards to platform/AppError.h for the files not yet switched to it.
#pragma once
#include "platform/AppError.h"
namespace AppErrorNumber {
constexpr long kInvalidArgument = Errori::kArgomentoNonValido;
constexpr long kTypeMismatch = Errori::kTipoNonCorrispondente;
constexpr long kDatabase = Errori::kDatabase;
}
