#include "documents/frmImpostaScadenze.h"
bool ImpostaScadenze(AppContext &, TabellaScadenze &, Currency, QWidget *) { return false; }
