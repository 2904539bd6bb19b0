// The driver of model 14: a printer of the polled "*S" protocol that puts
// SYN and BEL fillers in front of its frames, with a display line and pauses
// in its closing.
#pragma once

#include "fiscal/drivers/polled/PolledDriver.h"

class FASY_EKO : public PolledDriver
{
public:
    static constexpr long kModello = 14;
    static constexpr int kLarghezzaDescrizione = 15;
    static constexpr int kLarghezzaDisplay = 14;
    explicit FASY_EKO(EcrState &stato);

    long Display(const QString &M1, const QString &M2, int D) override;
    long InviaChiusuraFiscale() override;
    long InviaGiornaleIVA() override;
    long InviaAperturaScontrino(long NumeroScontrino, const QString &CodiceLotteria) override;
    long InviaAperturaScontrinoNF(long NumeroScontrino) override;
    long InviaChiusuraScontrinoNF(long NumeroScontrino) override;
    long InviaCodiceFiscale(const QString &CodiceFiscale) override;
    long InviaTesto(const QString &Testo) override;
    long VerificaRegistratoreConnesso() override;

    bool DecimalDiscounts() const { return m_decimalDiscounts; }
    int CloseDelayCs() const { return m_closeDelayCs; }
    long Protocollo() const { return m_protocollo; }

protected:
    long CodiceTenutoPrimaDelPagamento() override;
    int LarghezzaDescrizione() const override { return kLarghezzaDescrizione; }
    bool PercentualiDecimali() const override { return m_decimalDiscounts; }

private:
    bool m_decimalDiscounts = false;
    int m_closeDelayCs = 0;
    long m_protocollo = 0;
};
