// The driver of model 10: a Ditron register on the event-driven link, whose
// descriptions can go ahead of their sale line and whose texts are cleaned
// and cut to the line before they go out.
#pragma once

#include "fiscal/drivers/ditron/DitronEventi.h"

class DITRON_ECO : public DitronEventi
{
public:
    static constexpr long kModello = 10;
    explicit DITRON_ECO(EcrState &stato);

    void SetCommObj(Comm *port) override;
    long InviaRiga(float Qta, Currency Prezzo, int Reparto, const QString &Descrizione, Currency ScontoValore,
                   float Sconto) override;
    long InviaTesto(const QString &Testo) override;

    // The description goes ahead of each sale line; a quantity of 1 is not keyed.
    bool ModoRed = true;
    int LivelloPulizia = 0;
    bool Maiuscolo = false;

protected:
    QByteArray SequenzaChiusura() const override;

private:
    QByteArray testoPreparato(const QString &testo) const;
};
