// Model 19: a printer in the key-sequence emulation, with the settings of
// its FISKORA2.INI section (DEBUG, DISABLE_SINGLE_QTA, DISCARD_TO, TIMOUT).
// Every byte that is no busy signal means ready; a byte whose ready signal
// never came stops its line with 60 unless DISCARD_TO is "1". No pauses.
#pragma once

#include "fiscal/drivers/sarema/SaremaTasti.h"

class clsKube : public SaremaTasti
{
public:
    static constexpr long kModello = 19;
    explicit clsKube(EcrState &stato);

    long AnnullaDocumento(const QDateTime &, int, int, Currency, const QString &, const QString &) override;
    long InviaAperturaPraticaReso(const QDateTime &, int, int, const QString &, const QString &) override;
    long InviaIntestazione(const QStringList &) override;
    long InviaAperturaScontrinoNF(long NumeroScontrino) override;
    long InviaChiusuraScontrinoNF(long NumeroScontrino) override;

    bool DisableSingleQta() const { return m_omettiQuantitaUno; }
    bool DiscardTimeout() const { return m_seScade == SeScade::Prosegue; }
    int ReadyTimeout() const { return m_limitePronto; }
};
