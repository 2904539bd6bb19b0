// Placeholder until the schedule editor lands.
#pragma once
#include "documents/DocumentoValori.h"
struct AppContext;
class QWidget;
bool ImpostaScadenze(AppContext &ctx, TabellaScadenze &scadenze, Currency totaleDocumento, QWidget *parent);
