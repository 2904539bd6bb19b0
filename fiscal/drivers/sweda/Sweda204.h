// The driver of model 21: the Sweda SW204, which switches its key lock itself
// ("X" for sales and reports, "Z" for the journal and the closing) and puts
// the position it chose last into the confirm key; it sends the tax code at
// once and waits for a second answer after the closing.
#pragma once

#include "fiscal/drivers/sweda/SwedaComandi.h"

class Sweda204 : public SwedaComandi
{
public:
    static constexpr long kModello = 21;
    explicit Sweda204(EcrState &stato);
    ~Sweda204() override;

    long InviaConferma() override;
    // The key-lock letter selected last ("X" after construction).
    char PosizioneChiave() const { return m_posizioneChiave; }

protected:
    long PreparaChiave(char lettera) override;
    long SecondaRispostaChiusura(long primo) override;
    long DopoChiusura(long r) override;
    long AperturaScontrino() override;

private:
    // Selects "X" ("KX80ST") or "Z" ("KX83ST") and remembers it.
    long SetKeyLock(char lettera);
    char m_posizioneChiave = 'X';
};
