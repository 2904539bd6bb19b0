// Model 3: the key-sequence printer with the settings of its FISKORA2.INI
// section (SAREMA_DELAY, INTERPKT_DELAY, DEBUG, DELAY_CHIUSURE,
// REPORT_IVA_Z). A byte whose ready signal never came still lets the rest of
// its line go out, but the line answers 60.
#pragma once

#include "fiscal/drivers/sarema/SaremaTasti.h"

class SAREMA : public SaremaTasti
{
public:
    static constexpr long kModello = 3;
    explicit SAREMA(EcrState &stato);

    // Z form of the VAT report while REPORT_IVA_Z is "1", read at every call.
    long InviaGiornaleIVA() override;

    int SaremaDelay() const { return m_limitePronto; }
    int InterPktDelay() const { return m_pausaRiga; }
    int CloseDelay() const { return m_pausaChiusure; }
};
