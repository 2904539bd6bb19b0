// The query of a customer's earlier delivery addresses: a missing one first
// on either engine (a server would sort Null last).
#include "documents/DestinazioniCliente.h"

#include "data/modAdoCommon.h"

bool ApriDestinazioniCliente(AppContext &ctx, Recordset &rs, qint64 idCliente)
{
    return ApriRecordset(ctx, rs,
                         QStringLiteral("SELECT DISTINCT TD_DESTINAZIONE FROM TESDOC WHERE TD_CLI_ID = ?"
                                        " ORDER BY TD_DESTINAZIONE NULLS FIRST"),
                         {idCliente});
}
