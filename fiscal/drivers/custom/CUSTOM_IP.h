// The driver of model 27: a Custom RT printer on the network. It shares the
// serial driver's members; the opening's order, the payment frame and the
// closing's pause differ, and it voids and returns by reference value.
#pragma once

#include "fiscal/drivers/custom/CustomRtComandi.h"

class CUSTOM_IP : public CustomRtComandi
{
public:
    static constexpr long kModello = 27;
    explicit CUSTOM_IP(EcrState &stato);
    // The network exchange is made on the driver it serves; `scambio` builds
    // another one (the tests' scripted printer).
    using CreaScambio = std::function<std::unique_ptr<CustomRtScambio>(CustomRtLink &)>;
    CUSTOM_IP(EcrState &stato, const CreaScambio &scambio);

    long InviaAperturaScontrino(long NumeroScontrino, const QString &CodiceLotteria) override;
    long InviaChiusuraFiscale() override;
    long AnnullaDocumentoSpeciale(const QDateTime &DataSco, const QString &Valore,
                                  const QString &CodiceLotteria) override;
    long InviaAperturaPraticaResoSpeciale(const QDateTime &DataSco, const QString &Valore,
                                          const QString &CodiceLotteria) override;

protected:
    QByteArray DatiTotalizzatore(Currency &importo, int totalizzatore, int conteggio,
                                 const QString &nome) const override;

private:
    long perRiferimento(char modo, const QDateTime &DataSco, const QString &Valore);
};
