// The network Custom RT driver: the shared members over the TCP exchange,
// with the few members that work otherwise on this printer.
#include "fiscal/drivers/custom/CUSTOM_IP.h"

#include "fiscal/modFiskora.h"

QUINDARO_REGISTRA_DRIVER(27, CUSTOM_IP)

// The exchange keeps a reference to the driver it serves and uses it only
// once a command runs, so it can be made while the driver is being made.
CUSTOM_IP::CUSTOM_IP(EcrState &stato)
    : CUSTOM_IP(stato, [](CustomRtLink &driver) { return CreaScambioCustomTcp(driver); })
{
}

CUSTOM_IP::CUSTOM_IP(EcrState &stato, const CreaScambio &scambio)
    : CustomRtComandi(stato, kModello, scambio(*this))
{
}

// The drawer opens before the lottery code is sent, and whatever the
// printer says of the code.
long CUSTOM_IP::InviaAperturaScontrino(long, const QString &CodiceLotteria)
{
    const long r = PreparaApertura();
    if (r == 0 && Imp().APRI_CASSETTO == 2)
        InviaAperturaCassetto();
    if (r == 0 && Stato().ModoRT && !CodiceLotteria.trimmed().isEmpty())
        return InviaComando("3", "019", "08" + Riempi(TestoStampante(CodiceLotteria, 8), 8));
    return r;
}

// The name of the totaliser travels in the frame; tickets are paid one by
// one, so the amount of a ticket payment is split by their count.
QByteArray CUSTOM_IP::DatiTotalizzatore(Currency &importo, int totalizzatore, int conteggio,
                                        const QString &nome) const
{
    if (conteggio > 1) {
        // To four decimals, half away from zero, as the money type divides.
        const int64_t raw = importo.raw();
        int64_t quota = raw / conteggio;
        const int64_t resto = raw % conteggio;
        if (2 * (resto < 0 ? -resto : resto) >= conteggio)
            quota += raw < 0 ? -1 : 1;
        importo = Currency::fromRaw(quota);
    }
    const QByteArray descrizione = Imp().DESCR_TOTALI ? ConLunghezza(nome.toLatin1()) : QByteArray("00");
    return Cifre(totalizzatore, 2) + Cifre(conteggio, 2) + descrizione + Importo(importo);
}

// The pause before the closing comes also without the extended report.
long CUSTOM_IP::InviaChiusuraFiscale()
{
    ScriviDisplay(QStringLiteral("Chiusura fiscale"), QStringLiteral("in corso..."));
    if (Imp().FISCLOSE_EXTEND) {
        const long r = InviaComando("2", "102");
        if (r != 0)
            return r;
    }
    Pausa(Imp().DELAY_FISCLOSE);
    const long r = InviaComando("2", "002");
    if (r != 0)
        return r;
    ScriviDisplay(QStringLiteral("Chiusura fiscale"), QStringLiteral("terminata"));
    return 0;
}

long CUSTOM_IP::perRiferimento(char modo, const QDateTime &DataSco, const QString &Valore)
{
    long r = VerificaStatoEcr();
    if (r != 0)
        return r;
    const QByteArray valore = TestoStampante(Valore, 999);
    r = InviaComando("7", "114", QByteArray(1, modo) + Cifre(valore.size(), 2) + valore + Data(DataSco));
    return r == 0 ? 0 : long(StatoEcr::DocumentoNonTrovato);
}

long CUSTOM_IP::AnnullaDocumentoSpeciale(const QDateTime &DataSco, const QString &Valore, const QString &)
{
    long r = PreparaAnnullo();
    if (r != 0)
        return r;
    r = perRiferimento('A', DataSco, Valore);
    if (r == 0)
        Stato().AnnulloResoAperto = true;
    return r;
}

long CUSTOM_IP::InviaAperturaPraticaResoSpeciale(const QDateTime &DataSco, const QString &Valore, const QString &)
{
    if (!Stato().ModoRT)
        return StatoEcr::NonSupportato;
    DocumentoNFAperto = false;
    ScriviDisplay(QString(), QString());
    const long r = perRiferimento('R', DataSco, Valore);
    if (r == 0)
        ResoAperto = true;
    return r;
}
