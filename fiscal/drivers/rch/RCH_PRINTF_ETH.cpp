// The network RCH PRINTF driver.
#include "fiscal/drivers/rch/RCH_PRINTF_ETH.h"

#include "fiscal/drivers/rch/RCH_PRINTF.h"
#include "fiscal/modFiskora.h"
#include "platform/AppError.h"

QUINDARO_REGISTRA_DRIVER(41, RCH_PRINTF_ETH)

namespace {
VariantePrintf variante()
{
    VariantePrintf v;
    v.modello = RCH_PRINTF_ETH::kModello;
    v.rete = true;
    v.totalizzatori = RCH_PRINTF::kTotalizzatori;
    return v;
}
} // namespace

RCH_PRINTF_ETH::RCH_PRINTF_ETH(EcrState &stato) : PrintfComandi(stato, variante())
{
    // The first exchange, and with it the first connection to the printer.
    try {
        stato.ModoRT = IsRT();
    } catch (const AppError &) {
    }
}

long RCH_PRINTF_ETH::InviaChiusuraFiscale()
{
    if (!Stato().ModoRT)
        Stato().ModoRT = IsRT();
    return PrintfComandi::InviaChiusuraFiscale();
}

long RCH_PRINTF_ETH::InviaAperturaScontrino(long, const QString &CodiceLotteria)
{
    m_barcode.clear();
    ScartaRigaSospesa();
    if (!Stato().ModoRT)
        Stato().ModoRT = IsRT();
    if (Stato().ModoRT)
        return InviaLotteria(CodiceLotteria);
    return StatoEcr::Fatto;
}

long RCH_PRINTF_ETH::InviaRigaOmaggio()
{
    const QByteArray d = "R" + QByteArray::number(m_repartoUltimaRiga) + "/$" + Centesimi(m_importoUltimaRiga)
                         + "/&1/(OMAGGIO " + m_descrizioneUltimaRiga + ")";
    const long r = InviaComando(kAzione, d);
    ScartaRigaSospesa();
    return r;
}

// This printer's own name of the meal-ticket payment is "TK"; the program's
// "TR" goes to the same totaliser, never to the one its ticket count names.
int RCH_PRINTF_ETH::Totalizzatore(const QString &TotType, int TotNum, bool &buoniPasto)
{
    if (TotType == QLatin1String("TK"))
        return PrintfComandi::Totalizzatore(QString::fromLatin1(TipoTotale::TicketRestaurant), TotNum, buoniPasto);
    return PrintfComandi::Totalizzatore(TotType, TotNum, buoniPasto);
}
