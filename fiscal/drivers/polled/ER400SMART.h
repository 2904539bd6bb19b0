// The driver of model 7: a printer of the polled "*S" protocol.
#pragma once

#include "fiscal/drivers/polled/PolledDriver.h"

// Adapts the shared polled driver to one printer by supplying its text line, tax code handling and
// receipt opening. The constructor fixes the settings; InviaCodiceFiscale and the payment hook
// then work together through the inherited m_keptCF.
class ER400SMART : public PolledDriver
{
public:
    static constexpr long kModello = 7;
    explicit ER400SMART(EcrState &stato);

    long Display(const QString &M1, const QString &M2, int D) override;
    long InviaChiusuraFiscale() override;
    long InviaGiornaleIVA() override;
    long InviaAperturaScontrino(long NumeroScontrino, const QString &CodiceLotteria) override;
    long InviaAperturaScontrinoNF(long NumeroScontrino) override;
    long InviaChiusuraScontrinoNF(long NumeroScontrino) override;
    long InviaCodiceFiscale(const QString &CodiceFiscale) override;
    long InviaTesto(const QString &Testo) override;
    long VerificaRegistratoreConnesso() override;

    bool EmulateCF() const { return m_emulateCF; }
    int CleanLevel() const { return m_cleanLevel; }

protected:
    long CodiceTenutoPrimaDelPagamento() override;
    int LarghezzaDescrizione() const override;

private:
    long PrintKeptTaxCode();

    bool m_emulateCF = false;
    // Also the value used when the setting is not finite or its size reaches 32768.
    int m_cleanLevel = 9;
};
