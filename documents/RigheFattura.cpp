// Placeholder until the rows grid lands.
#include "documents/RigheFattura.h"
#include "platform/iGrid.h"
#include <QTimer>
RigheFattura::RigheFattura(AppContext &ctx, iGrid *griglia, ContestoRighe &finestra, QObject *parent)
    : QObject(parent), m_ctx(ctx), m_griglia(griglia), m_finestra(finestra) {}
RigheFattura::~RigheFattura() = default;
void RigheFattura::CreaColonne() {}
void RigheFattura::IntestazioniColonne() {}
void RigheFattura::AdattaColonne() {}
std::vector<RigaDocumento> RigheFattura::Righe() const { return {}; }
void RigheFattura::CaricaRighe(const std::vector<RigaDocumento> &) {}
int RigheFattura::NumeroRighe() const { return m_griglia->RowCount(); }
void RigheFattura::cmdAggiungiRiga_Click() {}
void RigheFattura::cmdEliminaRiga_Click() {}
void RigheFattura::cmdRigaOmaggio_Click() {}
void RigheFattura::AggiungiRiga(const QString &, const QString &) {}
void RigheFattura::AvviaModificaRiga(int) {}
bool RigheFattura::ConfermaAutomatica() { return true; }
