// The RCH Onda driver: the PRINTF members over the Onda exchange, with the
// members that differ on this printer.
#include "fiscal/drivers/rch/RCH_ONDA.h"

#include "fiscal/modFiskora.h"
#include "platform/Ansi.h"
#include "platform/AppError.h"

// Drives the Onda by turning the steps of a sale into short text commands, each sent through the
// exchange inherited from PrintfLink. Opening a receipt finds out whether the printer works in RT
// mode and keeps that in the shared state, where voids and returns look before they send anything.
// Rows raise m_righeDopoSubtotale and a subtotal lowers it, so that the total can send a missing
// subtotal first. Several operations are refused without using the line, and others go straight to
// FiscalDriver.
QUINDARO_REGISTRA_DRIVER(22, RCH_ONDA)

namespace {
VariantePrintf variante()
{
    VariantePrintf v;
    v.modello = RCH_ONDA::kModello;
    v.forma = rchprintf::FormaFrame::Onda;
    // With this off, the wait for the first reply does not let window messages run.
    v.cedeInAttesa = false;
    v.totalizzatori = RCH_ONDA::kTotalizzatori;
    return v;
}
} // namespace

RCH_ONDA::RCH_ONDA(EcrState &stato) : PrintfComandi(stato, variante()) {}

long RCH_ONDA::AnnullaDocumento(const QDateTime &DataSco, int NumSco, int NumChiusura, Currency,
                                const QString &LocMatricola, const QString &)
{
    // The two refusals are the reverse of those in InviaAperturaPraticaReso: here a missing RT
    // mode answers DocumentoNonTrovato and another printer's document NonSupportato.
    if (!Stato().ModoRT)
        return StatoEcr::DocumentoNonTrovato;
    if (!StessaStampante(LocMatricola))
        return StatoEcr::NonSupportato;
    const long r = InviaComando(kAzione, "k/&" + Data(DataSco) + "/[" + QByteArray::number(NumChiusura) + "/]"
                                             + QByteArray::number(NumSco));
    // A void that succeeds answers AnnulloStessaStampante, not 0, so a caller must not take every
    // non-zero code for a failure.
    return r != 0 ? r : StatoEcr::AnnulloStessaStampante;
}

long RCH_ONDA::InviaAperturaPraticaReso(const QDateTime &DataSco, int NumSco, int NumChiusura,
                                        const QString &LocMatricola, const QString &)
{
    if (!Stato().ModoRT)
        return StatoEcr::NonSupportato;
    if (!StessaStampante(LocMatricola))
        return StatoEcr::DocumentoNonTrovato;
    // The outcome of the key switch is not looked at; the command after it decides the result.
    ImpostaChiave(QStringLiteral("R"));
    return InviaComando(kAzione, "r/&" + Data(DataSco) + "/[" + QByteArray::number(NumChiusura) + "/]"
                                     + QByteArray::number(NumSco));
}

// The key stays at "Z": the next receipt opening turns it back first thing.
long RCH_ONDA::InviaChiusuraFiscale()
{
    // The closing goes out only once the key is known to be at "Z".
    const long r = ImpostaChiave(QStringLiteral("Z"));
    if (r != 0)
        return r;
    return InviaComando(kAzione, "C10");
}

// A positive number in the map wins over the built-in one. Cheques and cards fall back on 4 and 5,
// or both on 3 when EXTEND_TOTAL is below 5. `buoniPasto` is false on every path.
int RCH_ONDA::Totalizzatore(const QString &TotType, int TotNum, bool &buoniPasto)
{
    const MappaTotalizzatori &t = Stato().Totalizzatori;
    const int e = Imp().EXTEND_TOTAL;
    buoniPasto = false;
    if (TotType == QLatin1String("C"))
        return t.CONTANTE > 0 ? t.CONTANTE : 1;
    if (TotType == QLatin1String("N"))
        return t.NONPAGATO > 0 ? t.NONPAGATO : 2;
    if (TotType == QLatin1String("B"))
        return t.BANCOMAT > 0 ? t.BANCOMAT : 3;
    if (TotType == QLatin1String("A"))
        return t.ASSEGNI > 0 ? t.ASSEGNI : (e < 5 ? 3 : 4);
    if (TotType == QLatin1String("R"))
        return t.CARTE > 0 ? t.CARTE : (e < 5 ? 3 : 5);
    return TotalizzatoreGenerico(TotNum);
}

long RCH_ONDA::InviaTotale(Currency Importo, const QString &TotType, int TotNum)
{
    // Rows keyed since the last subtotal need one before the payment. It carries no discount, and
    // its result does not stop the total.
    if (m_righeDopoSubtotale) {
        InviaSubtotale(Currency(), 0);
        m_righeDopoSubtotale = false;
    }
    bool buoniPasto = false;
    QByteArray d = "T" + QByteArray::number(Totalizzatore(TotType, TotNum, buoniPasto));
    // Without a positive amount the command is the totaliser alone, such as "T1".
    if (Importo > Currency())
        d += "/$" + Centesimi(Importo);
    return InviaComando(kAzione, d);
}

long RCH_ONDA::InviaSubtotale(Currency ScontoValore, float Sconto)
{
    // Lowered before sending, so after a failed subtotal the total does not send one of its own.
    m_righeDopoSubtotale = false;
    const long r = InviaComando(kAzione, "S");
    if (r != 0)
        return r;
    return InviaSconto(ScontoValore, Sconto);
}

long RCH_ONDA::InviaRiga(float Qta, Currency Prezzo, int Reparto, const QString &Descrizione, Currency ScontoValore,
                         float Sconto)
{
    // Raised before anything is sent: a row that fails still makes the next total send a subtotal.
    m_righeDopoSubtotale = true;
    // A negative quantity is announced by "r". If that is refused the row is not sent, as it would
    // go out without its announcement.
    if (Qta < 0) {
        const long r = InviaComando(kAzione, "r");
        if (r != 0)
            return r;
    }
    const long r = InviaComando(kAzione, DatiRiga(Qta, Prezzo, Reparto, PulisciTesto(Descrizione)));
    if (r != 0)
        return r;
    return InviaSconto(ScontoValore, Sconto);
}

long RCH_ONDA::InviaAperturaScontrino(long, const QString &CodiceLotteria)
{
    // A failure here does not stop the opening; the result comes from the lottery code, or is
    // Fatto outside RT mode.
    InviaComando(kAzione, "C1");
    // Asked only until the answer is yes. ModoRT is not lowered here, so a printer once found to
    // be RT is not asked again at later openings.
    if (!Stato().ModoRT)
        Stato().ModoRT = IsRT();
    if (Stato().ModoRT)
        return InviaLotteria(CodiceLotteria);
    return StatoEcr::Fatto;
}

long RCH_ONDA::InviaChiusuraScontrino(long)
{
    // The document number is stored as zeros, not read from the printer; only the serial number
    // comes from the driver.
    if (Imp().GET_DATI_RT)
        StoreRtDocNumber(Stato(), QStringLiteral("00000000"), MatricolaEcr);
    return StatoEcr::Fatto;
}

long RCH_ONDA::InviaAperturaCassetto()
{
    ImpostaChiave(QStringLiteral("R"));
    return InviaComando(kAzione, "C86");
}

// The Onda's answer is the serial number as it stands, without the reordering the base driver
// does. An empty answer changes nothing, and an AppError brings the placeholder back, so the
// connection test asks again.
QString RCH_ONDA::GetSerialNo()
{
    try {
        if (InviaComando(kLettura, "</?m") != 0)
            return QString();
        if (UltimaRisposta.trimmed().isEmpty())
            return QString();
        MatricolaEcr = FromAnsi(UltimaRisposta);
        return MatricolaEcr;
    } catch (const AppError &) {
        MatricolaEcr = QString::fromLatin1(kSerialeVuoto);
        return QString();
    }
}

long RCH_ONDA::InviaAperturaScontrinoNF(long) { return StatoEcr::NonSupportato; }
long RCH_ONDA::InviaChiusuraScontrinoNF(long) { return StatoEcr::NonSupportato; }
long RCH_ONDA::StampaDGFE(long, const QDateTime &, const QDateTime &, long, long) { return StatoEcr::NonSupportato; }
long RCH_ONDA::InviaBarcodeEx(const QString &, int, bool, const QString &) { return StatoEcr::NonSupportato; }
long RCH_ONDA::RistampaScontrino(const QDateTime &, int) { return StatoEcr::NonSupportato; }

// This and the members below name FiscalDriver outright, which passes over whatever PrintfComandi
// does for them.
long RCH_ONDA::AnnullaDocumentoSpeciale(const QDateTime &DataSco, const QString &Valore, const QString &CodiceLotteria)
{
    return FiscalDriver::AnnullaDocumentoSpeciale(DataSco, Valore, CodiceLotteria);
}
long RCH_ONDA::InviaAperturaPraticaResoSpeciale(const QDateTime &DataSco, const QString &Valore,
                                                const QString &CodiceLotteria)
{
    return FiscalDriver::InviaAperturaPraticaResoSpeciale(DataSco, Valore, CodiceLotteria);
}
long RCH_ONDA::InviaRigaOmaggio() { return FiscalDriver::InviaRigaOmaggio(); }
long RCH_ONDA::InviaBarcode(const QString &Barcode) { return FiscalDriver::InviaBarcode(Barcode); }
long RCH_ONDA::BuonoMonouso(Currency Importo) { return FiscalDriver::BuonoMonouso(Importo); }
long RCH_ONDA::StornoAcconto(Currency Importo) { return FiscalDriver::StornoAcconto(Importo); }
long RCH_ONDA::ScontoPagare(Currency Importo) { return FiscalDriver::ScontoPagare(Importo); }
