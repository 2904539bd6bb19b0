// The delivery addresses a customer's stored documents carry, offered again
// for a new document.
#pragma once

#include "data/AppContext.h"

#include <QString>

class Recordset;

// Opens one row per distinct TD_DESTINAZIONE of the documents of the
// customer `idCliente`, in ascending order of the text (a Null address
// first, then an empty one). False when the query could not run; the user
// has been told.
bool ApriDestinazioniCliente(AppContext &ctx, Recordset &rs, qint64 idCliente);
