// The driver of model 11: the Sweda 5000, with no pauses and a fixed reply
// wait of 30 seconds, the tax code always kept for the first payment,
// discounts typed in cents, a percent discount of a sale line turned into an
// amount and echoed as free text, and texts sent as given.
#pragma once

#include "fiscal/drivers/sweda/SwedaComandi.h"

class SWEDA5000 : public SwedaComandi
{
public:
    static constexpr long kModello = 11;
    explicit SWEDA5000(EcrState &stato);

    long InviaConferma() override;
    // The value of a percent discount on a sale line, rounded to cents.
    static Currency PercentToValue(float Qta, Currency Prezzo, float Sconto);

protected:
    long riga(float Qta, Currency Prezzo, int Reparto, const QString &Descrizione, Currency ScontoValore,
              float Sconto) override;
};
