// The driver of model 41: an RCH PRINTF printer over TCP (EcrIP:EcrPorta).
// It learns the RT mode from the printer, opens the receipt without turning
// the key, prints "OMAGGIO" on a gift row and also knows the meal-ticket
// payment as "TK".
#pragma once

#include "fiscal/drivers/rch/PrintfComandi.h"

class RCH_PRINTF_ETH : public PrintfComandi
{
public:
    static constexpr long kModello = 41;
    explicit RCH_PRINTF_ETH(EcrState &stato);

    long InviaChiusuraFiscale() override;
    long InviaAperturaScontrino(long NumeroScontrino, const QString &CodiceLotteria) override;
    long InviaRigaOmaggio() override;

protected:
    int Totalizzatore(const QString &TotType, int TotNum, bool &buoniPasto) override;
};
