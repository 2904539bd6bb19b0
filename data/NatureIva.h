// The VAT nature codes of rows without VAT, with their texts: the NATURA
// table is seeded from them and the electronic invoice's code table is built
// from them.
#pragma once

#include <cstring>

// natura: why a row carries no VAT (excluded, not subject, exempt, reverse
// charge ...), as the electronic-invoice format codes it.
struct NaturaIva
{
    const char *codice;
    const char *descrizione;           // NATURA's text, UTF-8
    const char *descrizioneFattura;    // the invoice code table's, where it differs; nullptr otherwise

    const char *testoFattura() const { return descrizioneFattura ? descrizioneFattura : descrizione; }
    // The detailed codes ("N2.1") came after the seven main ones, and the
    // upgrade adds them in a step of their own.
    bool dettagliata() const { return std::strchr(codice, '.') != nullptr; }
};

// In the invoice code table's order: each main code followed by its detailed
// ones. The texts stand as they always have, the double blank in N7's
// included: they must not be tidied.
inline constexpr NaturaIva kNatureIva[] = {
    {"N1", "escluse ex art. 15", "escluse ex art.15"},
    {"N2", "non soggette", nullptr},
    {"N2.1", "non soggette ad IVA ai sensi degli artt. da 7 a 7-septies del DPR 633/72", nullptr},
    {"N2.2", "non soggette - altri casi", nullptr},
    {"N3", "non imponibili", nullptr},
    {"N3.1", "non imponibili - esportazioni", nullptr},
    {"N3.2", "non imponibili - cessioni intracomunitarie", nullptr},
    {"N3.3", "non imponibili - cessioni verso San Marino", nullptr},
    {"N3.4", "non imponibili - operazioni assimilate alle cessioni all'esportazione", nullptr},
    {"N3.5", "non imponibili - a seguito di dichiarazioni d'intento", nullptr},
    {"N3.6", "non imponibili - altre operazioni che non concorrono alla formazione del plafond", nullptr},
    {"N4", "esenti", nullptr},
    {"N5", "regime del margine / IVA non esposta in fattura", nullptr},
    {"N6",
     "inversione contabile (per le operazioni in reverse charge ovvero nei casi di autofatturazione per "
     "acquisti extra UE di servizi ovvero per importazioni di beni nei soli casi previsti)",
     "inversione contabile"},
    {"N6.1", "inversione contabile - cessione di rottami e altri materiali di recupero", nullptr},
    {"N6.2", "inversione contabile - cessione di oro e argento puro", nullptr},
    {"N6.3", "inversione contabile - subappalto nel settore edile", nullptr},
    {"N6.4", "inversione contabile - cessione di fabbricati", nullptr},
    {"N6.5", "inversione contabile - cessione di telefoni cellulari", nullptr},
    {"N6.6", "inversione contabile - cessione di prodotti elettronici", nullptr},
    {"N6.7", "inversione contabile - prestazioni comparto edile e settori connessi", nullptr},
    {"N6.8", "inversione contabile - operazioni settore energetico", nullptr},
    {"N6.9", "inversione contabile - altri casi", nullptr},
    {"N7",
     "IVA assolta in altro stato UE (vendite a distanza ex art. 40 c. 3 e 4 e art. 41 c. 1 lett. b,  DL "
     "331/93; prestazione di servizi di telecomunicazioni, tele-radiodiffusione ed elettronici ex art. "
     "7-sexies lett. f, g, art. 74-sexies DPR 633/72)",
     "IVA assolta in altro stato UE"},
};
