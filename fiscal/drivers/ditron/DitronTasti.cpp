// The key sequences of the Ditron drivers' members.
#include "fiscal/drivers/ditron/DitronTasti.h"

#include "fiscal/drivers/ditron/DitronFrame.h"
#include "fiscal/modFiskora.h"
#include "fiscal/protocol/Testi.h"

#include <cmath>

using namespace ditron;

DitronTasti::DitronTasti(EcrState &stato) : FiscalDriver(stato), m_traccia(stato) {}

// Reads a setting as a number, rounds it to a whole one and holds it within the signed 16-bit
// range, so 40000 comes back as 32767. `predefinito` is text and goes through the same conversion
// as a stored value.
int DitronTasti::NumeroIni(const QString &sezione, const char *chiave, const char *predefinito)
{
    const double v = std::nearbyint(ValEcr(ReadFiskoraIni(QLatin1String(chiave), QLatin1String(predefinito), sezione)));
    // An infinite or NaN value has no int equivalent, and the clamp below would let NaN through,
    // so it ends here as 0.
    if (!std::isfinite(v))
        return 0;
    return int(std::clamp(v, -32768.0, 32767.0));
}

QByteArray DitronTasti::BuildFrame(const QByteArray &dati, bool traccia)
{
    // The number moves on before it is used and wraps from 255 to 0. Every call uses one up, so
    // build a frame once per send.
    Sequenza = (Sequenza + 1) & 255;
    const QByteArray f = Frame(static_cast<unsigned char>(Sequenza), dati);
    if (traccia) {
        m_traccia.Log(QStringLiteral("Out"));
        m_traccia.Hex(f);
    }
    return f;
}

// --- Members that send nothing ----------------------------------------------------

long DitronTasti::AnnullaDocumento(const QDateTime &, int, int, Currency, const QString &, const QString &)
{
    return StatoEcr::NonSupportato;
}
long DitronTasti::InviaAperturaPraticaReso(const QDateTime &, int, int, const QString &, const QString &)
{
    return StatoEcr::NonSupportato;
}
// The members from here to InviaChiusuraScontrino answer 0, not NonSupportato: the caller goes on
// as if the step were done, though nothing was sent.
long DitronTasti::Display(const QString &, const QString &, int) { return 0; }
long DitronTasti::InviaVarCourtesy(const QString &) { return 0; }
long DitronTasti::InviaCourtesy(const QStringList &) { return 0; }
long DitronTasti::InviaIntestazione(const QStringList &) { return 0; }
long DitronTasti::InviaConferma() { return 0; }
long DitronTasti::PaperEndResume() { return 0; }
long DitronTasti::ClearDisplay() { return 0; }
long DitronTasti::InviaChiusuraScontrino(long) { return 0; }
long DitronTasti::InviaAperturaScontrinoNF(long) { return StatoEcr::NonSupportato; }
long DitronTasti::InviaChiusuraScontrinoNF(long) { return StatoEcr::NonSupportato; }
long DitronTasti::ImpostaReparti(const QStringList &) { return StatoEcr::NonSupportato; }
long DitronTasti::StampaDGFE(long, const QDateTime &, const QDateTime &, long, long) { return StatoEcr::NonSupportato; }
long DitronTasti::InviaBarcodeEx(const QString &, int, bool, const QString &) { return StatoEcr::NonSupportato; }
long DitronTasti::RistampaScontrino(const QDateTime &, int) { return StatoEcr::NonSupportato; }

QStringList DitronTasti::GetOrdineTotali()
{
    return {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("R"), QStringLiteral("C"), QStringLiteral("N"),
            QStringLiteral("CM"), QStringLiteral("CS"), QStringLiteral("CF"), QStringLiteral("SN"), QStringLiteral("TR"),
            QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
            QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9")};
}

// Starts the running total of the receipt at zero. DatiRiga and InviaSubtotale keep it up to date,
// and InviaTotale falls back on it for an Assegni payment without an amount.
long DitronTasti::InviaAperturaScontrino(long, const QString &)
{
    // The register opens the receipt with its first sale line.
    TotaleScontrino = Currency();
    return 0;
}

// --- Sequences -----------------------------------------------------------------------

QByteArray DitronTasti::SequenzaChiusura() const
{
    // Levels 1 and 2 differ only in how often Contanti is pressed; any other level takes the
    // longer sequence, which passes through Subtotale twice.
    switch (LivelloZ) {
    case 1:
        return DatiTasti({Tasto::Chiusura, Tasto::Contanti, Tasto::Contanti});
    case 2:
        return DatiTasti({Tasto::Chiusura, Tasto::Contanti});
    default:
        return DatiTasti({Tasto::Chiusura, Tasto::Subtotale, Tasto::Subtotale, Tasto::Contanti});
    }
}

QByteArray DitronTasti::SequenzaGiornale() const
{
    return DatiTasti({Tasto::Rapporto, Tasto::Subtotale, Tasto::Subtotale, Tasto::Contanti});
}

QByteArray DitronTasti::DatiVerifica() const { return QByteArray(1, ENQ); }

// Tollerante, because a missing answer to this key should not count as a failure: in
// DitronEventi::Invia it then yields 0 instead of TimeOut. The report members ignore the result
// anyway.
long DitronTasti::SendReportEndKey() { return Invia(DatiTasti({Tasto::Fine}), Invio::Tollerante); }

// A closing the register did not take is not followed by the payment key,
// which would otherwise close whatever the register holds open.
long DitronTasti::InviaChiusuraFiscale()
{
    // In DitronEventi, Attesa waits for the answer but leaves out the pause after the command;
    // PausaComandi makes it at the end of the sequence. A missing answer still comes back as
    // TimeOut and stops the closing here.
    long r = Invia(SequenzaChiusura(), Invio::Attesa);
    if (r != 0)
        return r;
    // A zero amount with Contante and number 0 sends the bare Contanti key. The end key follows
    // whatever this step answers, and the payment's result is what the caller gets.
    r = InviaTotale(Currency(), QString::fromLatin1(TipoTotale::Contante), 0);
    SendReportEndKey();
    PausaComandi();
    return r;
}

long DitronTasti::InviaGiornaleIVA()
{
    const QByteArray dati = SequenzaGiornale();
    // With an empty sequence there is no report to ask for: no frame, no end key and no pause, and
    // the answer is 0.
    if (dati.isEmpty())
        return 0;
    const long r = Invia(dati, Invio::Attesa);
    // The end key goes out even when the report was refused or not answered; `r` keeps the
    // report's own result.
    SendReportEndKey();
    PausaComandi();
    return r;
}

long DitronTasti::InviaRapportoTotali()
{
    // One Subtotale more than SequenzaGiornale is all that sets this report apart from that one,
    // so the count of keys matters.
    const long r = Invia(DatiTasti({Tasto::Rapporto, Tasto::Subtotale, Tasto::Subtotale, Tasto::Subtotale, Tasto::Contanti}),
                         Invio::Attesa);
    SendReportEndKey();
    PausaComandi();
    return r;
}

long DitronTasti::InviaAperturaCassetto() { return Invia(DatiTasti({Tasto::Cassetto}), Invio::Severo); }

long DitronTasti::VerificaRegistratoreConnesso()
{
    // With the test switched off the register counts as connected without a byte being sent.
    if (fNoTest)
        return 0;
    return Invia(DatiVerifica(), Invio::Severo);
}

// --- Receipt -------------------------------------------------------------------------

bool DitronTasti::RepartoValido(int Reparto) { return Reparto >= -Tasto::PrimoReparto && Reparto <= kMaxReparto; }

// Builds the keys of one sale line in the order quantity, price, department, percentage, value,
// and adds the line to TotaleScontrino on the way, so it must run once per line. Quantity 2 at
// 1.50 in department 1 with 10 percent off gives A 2 27 1 13 5 10 75 1 10 13 10 10 31, and the
// total grows by 3.00 - 0.30 = 2.70.
QByteArray DitronTasti::DatiRiga(float Qta, Currency Prezzo, int Reparto, Currency ScontoValore, float Sconto,
                                 bool senzaUno, bool percentoAperto)
{
    QByteArray dati(1, kLetteraTasti);
    // With quantity zero neither quantity nor price is keyed; the department key and any discount
    // still follow.
    if (Qta != 0.0f) {
        // With `senzaUno` a quantity of exactly 1 is left out and the price comes first.
        if (!(senzaUno && Qta == 1.0f)) {
            if (Qta < 0.0f)
                dati.append(char(Tasto::Meno));
            // The magnitude only, since the Meno key already carries the sign.
            dati += TastiQuantita(std::fabs(double(Qta)));
            dati.append(char(Tasto::Quantita));
        }
        dati += TastiDenaro(Prezzo);
    }
    // A negative quantity lowers the total: -1 at 5.00 takes 5.00 off.
    TotaleScontrino += RoundCurrency(Prezzo.times(double(Qta)), 2);
    dati.append(char(Tasto::PrimoReparto + Reparto));

    // With `percentoAperto` both ends are shut out, so a rate of 100 or -100 sends no key and
    // leaves the total alone. Otherwise a discount may reach 100 and a surcharge has no upper
    // limit.
    const bool sconto = percentoAperto ? Sconto > 0.0f && Sconto < 100.0f : Sconto > 0.0f && Sconto <= 100.0f;
    const bool maggiorazione = percentoAperto ? Sconto < 0.0f && Sconto > -100.0f : Sconto < 0.0f;
    if (sconto) {
        dati += TastiPercentuale(double(Sconto));
        dati.append(char(Tasto::ScontoPercento));
    } else if (maggiorazione) {
        dati += TastiPercentualeIntera(-double(Sconto));
        dati.append(char(Tasto::MaggiorazionePercento));
    }
    // A surcharge is a negative rate, so subtracting it raises the total: -10 on a line of 5.00
    // adds 0.50.
    if (sconto || maggiorazione)
        TotaleScontrino -= RoundCurrency(Prezzo.times(double(Qta) * double(Sconto) / 100.0), 2);

    if (ScontoValore > Currency()) {
        dati += TastiDenaro(ScontoValore);
        dati.append(char(Tasto::ScontoValore));
    } else if (ScontoValore < Currency()) {
        dati += TastiDenaro(-ScontoValore);
        dati.append(char(Tasto::MaggiorazioneValore));
    }
    // The same sign rule holds for amounts: a negative ScontoValore is a surcharge and adds to the
    // total.
    if (!ScontoValore.isZero())
        TotaleScontrino -= RoundCurrency(ScontoValore, 2);
    return dati;
}

// The department and the description are checked before anything goes out:
// a line must not reach the register without the text that belongs to it.
long DitronTasti::InviaRiga(float Qta, Currency Prezzo, int Reparto, const QString &Descrizione,
                            Currency ScontoValore, float Sconto)
{
    // The department key is one byte, 74 plus the number, so -74 to 181 is what fits into 0 to
    // 255.
    if (!RepartoValido(Reparto))
        return StatoEcr::FuoriIntervallo;
    // The same length test as in InviaTesto, made early. When MaxTextLen is not positive
    // InviaTesto sends no text, so the length does not matter.
    if (Stato().MaxTextLen > 0
        && protocollo::SenzaControlli(Descrizione, Stato().MaxTextLen).size() > kMaxTestoLibero)
        return StatoEcr::FuoriIntervallo;
    const long r = Invia(DatiRiga(Qta, Prezzo, Reparto, ScontoValore, Sconto, false, false), Invio::Severo);
    // A failed line normally ends here, so that its description is not printed on its own; a
    // driver may choose otherwise through TestoAncheDopoErrore. The answer is the line's in both
    // cases, and the result of the text is dropped.
    if (r != 0 && !TestoAncheDopoErrore())
        return r;
    InviaTesto(Descrizione);
    return r;
}

long DitronTasti::InviaSubtotale(Currency ScontoValore, float Sconto)
{
    QByteArray dati = DatiTasti({Tasto::Subtotale});
    if (Sconto > 0.0f && Sconto < 100.0f) {
        dati += TastiPercentualeIntera(double(Sconto));
        dati.append(char(Tasto::ScontoPercento));
    } else if (Sconto < 0.0f && Sconto > -100.0f) {
        dati += TastiPercentualeIntera(-double(Sconto));
        dati.append(char(Tasto::MaggiorazionePercento));
    }
    // The same open range as for the keys above: a rate of 100 or more either way is neither sent
    // nor counted.
    if (Sconto > -100.0f && Sconto < 100.0f && Sconto != 0.0f)
        TotaleScontrino -= RoundCurrency(TotaleScontrino.times(double(Sconto) / 100.0), 2);
    if (ScontoValore > Currency()) {
        dati += TastiDenaro(ScontoValore);
        dati.append(char(Tasto::ScontoValore));
        TotaleScontrino -= ScontoValore;
    } else if (ScontoValore < Currency()) {
        dati += TastiDenaro(-ScontoValore);
        dati.append(char(Tasto::MaggiorazioneValore));
        TotaleScontrino -= RoundCurrency(ScontoValore, 2);
    }
    return Invia(dati, Invio::Severo);
}

long DitronTasti::InviaTotale(Currency Importo, const QString &TotType, int TotNum)
{
    // Contanti is the fallback: it stays for number 1, for numbers above 5 and for an unknown
    // type. Numbers 2 to 5 decide alone; TotType is looked at only when the number is zero or
    // less.
    unsigned char tasto = Tasto::Contanti;
    switch (TotNum) {
    case 2: tasto = Tasto::Credito; break;
    case 3: tasto = Tasto::Assegni; break;
    case 4: tasto = Tasto::Pagamento4; break;
    case 5: tasto = Tasto::Carte; break;
    default:
        if (TotNum <= 0) {
            if (TotType == QLatin1String(TipoTotale::Credito))
                tasto = Tasto::Credito;
            else if (TotType == QLatin1String(TipoTotale::Assegni))
                tasto = Tasto::Assegni;
            else if (TotType == QLatin1String(TipoTotale::CarteCredito) || TotType == QLatin1String(TipoTotale::Bancomat))
                tasto = Tasto::Carte;
        }
        break;
    }
    // An Assegni payment is sent with an amount, so a missing one is filled from the running
    // total. The other payments go out as the bare key when the amount is zero.
    if (tasto == Tasto::Assegni && Importo.isZero())
        Importo = TotaleScontrino;
    QByteArray dati(1, kLetteraTasti);
    // Only a positive amount is keyed: 20.00 in Contanti is A 2 10 13 10 10 49.
    if (Importo > Currency())
        dati += TastiDenaro(Importo);
    dati.append(char(tasto));
    return Invia(dati, Invio::Severo);
}

QByteArray DitronTasti::DatiTesto(const QByteArray &testo)
{
    QByteArray d = DatiTasti({Tasto::Testo});
    // The length byte counts the text and the two bytes ahead of it, so "CIAO" is announced as 6.
    // This is why kMaxTestoLibero is 253: 253 + 2 is the most one byte holds.
    d.append(char(testo.size() + 2)).append(char(3)).append(char(0)).append(testo).append(char(Tasto::Messaggio));
    return d;
}

// The text goes out as typed; only control bytes are left out.
long DitronTasti::InviaTesto(const QString &Testo)
{
    const QByteArray testo = protocollo::SenzaControlli(Testo, std::max(Stato().MaxTextLen, 0));
    // With nothing to print no frame goes out, but the pause is still made, so the next command
    // keeps its distance from the previous one.
    if (testo.isEmpty() || Stato().MaxTextLen <= 0) {
        PausaComandi();
        return 0;
    }
    if (testo.size() > kMaxTestoLibero)
        return StatoEcr::FuoriIntervallo;
    return Invia(DatiTesto(testo), Invio::Tollerante);
}

long DitronTasti::InviaCodiceFiscale(const QString &CodiceFiscale)
{
    const QByteArray codice = protocollo::CodiceSicuro(CodiceFiscale, -1);
    // Here the length byte counts the code alone, so the limit is the full 255, not the 253 of a
    // free text.
    if (codice.size() > kMaxTestoCodice)
        return StatoEcr::FuoriIntervallo;
    QByteArray dati = DatiTasti({2, Tasto::CodiceTesto, Tasto::Testo});
    dati.append(char(codice.size())).append(codice).append(char(Tasto::FineCodice));
    // The customer's code never reaches the trace.
    m_traccia.Maschera(codice);
    // Sending builds the frame, and building can trace it, so the mask must be set before this
    // call and lifted only after it.
    const long r = Invia(dati, Invio::Severo);
    m_traccia.TogliMaschere();
    return r;
}

QString DitronTasti::Query(const QString &Comando)
{
    // GetSerialNo gives an empty text when the register did not answer, and that becomes the error
    // reply. A number that was read is returned bare, without the "MAT:" prefix.
    if (Comando == QLatin1String("MAT")) {
        const QString m = GetSerialNo();
        return m.isEmpty() ? QStringLiteral("MAT: ERR ERR NOT_SUPPORTED") : m;
    }
    if (Comando == QLatin1String("LASTSCO"))
        return QStringLiteral("NUM: ERR NOT_SUPPORTED\r\nTOT: ERR NOT_SUPPORTED");
    return Comando + QStringLiteral(": ERR NOT_SUPPORTED");
}
