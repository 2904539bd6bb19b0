// The Sweda member set over the key-line link.
#include "fiscal/drivers/sweda/SwedaComandi.h"

#include "fiscal/modFiskora.h"
#include "fiscal/protocol/Testi.h"
#include "platform/Clock.h"

#include <cmath>

namespace {
// The highest total key a payment number selects.
constexpr int kTotaliNumerati = 8;
}

// Carries out receipts, payments, reports and closings by writing key lines with Scrivi and
// reading each answer with WaitEot. The public members wrap their work in Esclusivo, while bodies
// such as subtotale() and testo() run inside a caller's turn. Two fields link the calls of a
// receipt: CodiceFiscaleCliente holds a code until the payment, and SubtotaleInviato tells whether
// a subtotal followed the last sale line. m_regole and the virtual members decide where the models
// differ, and m_imp holds the settings.
SwedaComandi::SwedaComandi(EcrState &stato, const ProfiloSweda &profilo, const RegoleSweda &regole)
    : SwedaLinea(stato, profilo), m_regole(regole)
{
}

// --- Members the printers do not offer ---------------------------------------------

long SwedaComandi::AnnullaDocumento(const QDateTime &, int, int, Currency, const QString &, const QString &)
{
    return StatoEcr::NonSupportato;
}
long SwedaComandi::InviaAperturaPraticaReso(const QDateTime &, int, int, const QString &, const QString &)
{
    return StatoEcr::NonSupportato;
}
// Nothing is written to the line by this and the next five members, yet they answer Fatto and not
// NonSupportato, so a caller that stops on errors carries on.
long SwedaComandi::Display(const QString &, const QString &, int) { return StatoEcr::Fatto; }
long SwedaComandi::InviaVarCourtesy(const QString &) { return StatoEcr::Fatto; }
long SwedaComandi::InviaCourtesy(const QStringList &) { return StatoEcr::Fatto; }
long SwedaComandi::InviaIntestazione(const QStringList &) { return StatoEcr::Fatto; }
long SwedaComandi::PaperEndResume() { return StatoEcr::Fatto; }
long SwedaComandi::InviaChiusuraScontrino(long) { return StatoEcr::Fatto; }
long SwedaComandi::InviaAperturaScontrinoNF(long) { return StatoEcr::NonSupportato; }
long SwedaComandi::InviaChiusuraScontrinoNF(long) { return StatoEcr::NonSupportato; }
long SwedaComandi::ImpostaReparti(const QStringList &) { return StatoEcr::NonSupportato; }
long SwedaComandi::StampaDGFE(long, const QDateTime &, const QDateTime &, long, long) { return StatoEcr::NonSupportato; }
long SwedaComandi::InviaBarcodeEx(const QString &, int, bool, const QString &) { return StatoEcr::NonSupportato; }
long SwedaComandi::RistampaScontrino(const QDateTime &, int) { return StatoEcr::NonSupportato; }

QStringList SwedaComandi::GetOrdineTotali()
{
    return {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("R"), QStringLiteral("C"), QStringLiteral("N"),
            QStringLiteral("CM"), QStringLiteral("CS"), QStringLiteral("CF"), QStringLiteral("SN"), QStringLiteral("TR"),
            QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
            QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9")};
}

// The reply is made up here without asking the printer. LASTSCO gets two lines, NUM and TOT, and
// an unknown command is echoed before its error.
QString SwedaComandi::Query(const QString &Comando)
{
    if (Comando == QLatin1String("MAT"))
        return QStringLiteral("MAT: ERR ERR NOT_SUPPORTED");
    if (Comando == QLatin1String("LASTSCO"))
        return QStringLiteral("NUM: ERR NOT_SUPPORTED\r\nTOT: ERR NOT_SUPPORTED");
    return Comando + QStringLiteral(": ERR NOT_SUPPORTED");
}

// --- Key codes ---------------------------------------------------------------------

QByteArray SwedaComandi::TastoTotale(const QString &TotType, int TotNum)
{
    // The five named kinds are tested before the number and ignore it: "C" with 5 is still "T1".
    if (TotType == QLatin1String("C"))
        return "T1";
    if (TotType == QLatin1String("A"))
        return "T2";
    if (TotType == QLatin1String("R"))
        return "T3";
    if (TotType == QLatin1String("B"))
        return "T4";
    if (TotType == QLatin1String("N"))
        return "T8";
    // Any other kind is chosen by its number: 3 gives "T3", while 0 or 9 falls to "T8".
    if (TotNum >= 1 && TotNum <= kTotaliNumerati)
        return "T" + QByteArray::number(TotNum);
    return "T8";
}

QByteArray SwedaComandi::CodicePulito(const QString &codice) { return protocollo::CodiceSicuro(codice, -1); }

long SwedaComandi::mandaCodice(const QByteArray &codice)
{
    // The line must be built before the field is cleared below: InviaTotale passes
    // CodiceFiscaleCliente itself by reference, so codice is empty after the clear.
    const QByteArray tasti = (m_imp.GE_MODE ? "CF" : "FC") + codice;
    // The mask has to be in place before the log and the line are written, because both carry the
    // code.
    Tracce().Maschera(codice);
    if (m_imp.GE_MODE)
        Log(QStringLiteral("GE_MODE"), true);
    Log(QStringLiteral("Codice fiscale: KX") + QString::fromLatin1(tasti), true);
    // The destructor lifts the mask when the function returns, so it still covers the wait for the
    // answer.
    struct Smaschera
    {
        protocollo::Traccia &t;
        ~Smaschera() { t.TogliMaschere(); }
    } smaschera{Tracce()};
    Scrivi('X', tasti);
    // Sent once, whatever the answer: a code is never printed twice.
    CodiceFiscaleCliente.clear();
    return WaitEot();
}

// --- Receipt -----------------------------------------------------------------------

long SwedaComandi::AperturaScontrino()
{
    const long r = SendClear();
    PausaMsg();
    return r;
}

long SwedaComandi::InviaAperturaScontrino(long, const QString &)
{
    return Esclusivo([&] {
        // A code kept for a receipt that was never paid belongs to another
        // customer: it must not print on this receipt.
        CodiceFiscaleCliente.clear();
        return AperturaScontrino();
    });
}

long SwedaComandi::InviaRiga(float Qta, Currency Prezzo, int Reparto, const QString &Descrizione,
                             Currency ScontoValore, float Sconto)
{
    // riga() is virtual, so a model's own sale line also runs inside this Esclusivo.
    return Esclusivo([&] { return riga(Qta, Prezzo, Reparto, Descrizione, ScontoValore, Sconto); });
}

long SwedaComandi::riga(float Qta, Currency Prezzo, int Reparto, const QString &Descrizione, Currency ScontoValore,
                        float Sconto)
{
    const QByteArray prezzo = FormatCents(Prezzo);
    // Whatever the cleaning level, no control byte reaches the line: a CR
    // would end it and start a line of the description's own keys.
    const QByteArray descrizione = protocollo::TestoSicuro(Descrizione, m_imp.CLEAN_CHARS_LEVEL,
                                                           std::max(0, Stato().MaxTextLen), QByteArray(),
                                                           m_imp.TO_UPPER)
                                       .trimmed();
    const QByteArray reparto = "R" + QByteArray::number(Reparto);
    long r = StatoEcr::Fatto;
    // The sign travels as a key of its own, sent first; the quantity below is then typed as an
    // absolute value.
    if (Qta < 0) {
        r = SendMinusKey();
        if (r != StatoEcr::Fatto)
            return r;
    }
    // A quantity of 1 is left out, but -1 is typed as the minus key followed by 1.
    if (Qta != 1.0f) {
        r = SendNumber(std::fabs(Qta), "* ", 3);
        if (r != StatoEcr::Fatto)
            return r;
    }
    const QByteArray tasti = prezzo + reparto + descrizione;
    Log(QStringLiteral("Invio riga vendita..."));
    LogRiga(QString(10, QLatin1Char(' ')) + QStringLiteral("'K") + QLatin1Char(Profilo().chiaveVendita)
            + QString::fromLatin1(tasti) + QLatin1Char('\''));
    Scrivi(Profilo().chiaveVendita, tasti);
    r = WaitEot();
    if (r != StatoEcr::Fatto)
        return r;
    PausaMsg();
    // A percent discount wins over an amount one.
    if (Sconto != 0.0f) {
        // A positive percent is a discount and takes the minus key; -5 is a surcharge, typed as 5
        // without it.
        if (Sconto > 0.0f) {
            r = SendMinusKey();
            if (r != StatoEcr::Fatto)
                return r;
        }
        r = SendNumber(std::fabs(Sconto), "% ", 2);
        PausaMsg();
    } else if (ScontoValore != Currency()) {
        // Amounts follow the same sign rule: -0.50 is typed as 0.50 with "GE" and no minus key.
        if (ScontoValore > Currency()) {
            r = SendMinusKey();
            if (r != StatoEcr::Fatto)
                return r;
        }
        r = SendNumber(float(std::fabs(ScontoValore.toDouble())), "GE", 2);
        PausaMsg();
    } else {
        r = StatoEcr::Fatto;
    }
    // The sale line has been accepted by now, so the earlier subtotal is out of date even if the
    // discount was refused.
    SubtotaleInviato = false;
    return r;
}

long SwedaComandi::InviaSubtotale(Currency ScontoValore, float Sconto)
{
    return Esclusivo([&] { return subtotale(ScontoValore, Sconto); });
}

long SwedaComandi::subtotale(Currency ScontoValore, float Sconto)
{
    Log(QStringLiteral("Invio subtotale"));
    Scrivi(Profilo().chiaveVendita, "ST");
    long r = WaitEot();
    if (r != StatoEcr::Fatto)
        return r;
    // Set only once the printer has accepted the subtotal, since InviaTotale relies on it to
    // decide whether to send another before a kept code.
    SubtotaleInviato = true;
    PausaMsg();
    // Decides which discount wins when both are given. With 1.00 and 10 percent, percentoIntero
    // types the percent; without it the amount is typed, the reverse of riga().
    const bool percento = m_regole.percentoIntero ? Sconto != 0.0f : ScontoValore == Currency() && Sconto != 0.0f;
    if (!percento && ScontoValore != Currency()) {
        if (ScontoValore > Currency()) {
            r = SendMinusKey();
            if (r != StatoEcr::Fatto)
                return r;
        }
        const Currency assoluto = ScontoValore < Currency() ? -ScontoValore : ScontoValore;
        switch (m_regole.scontoImporto) {
        case RegoleSweda::ScontoImporto::Decimali:
            SendNumber(float(assoluto.toDouble()), "GE", 2);
            break;
        case RegoleSweda::ScontoImporto::CentesimiTroncati:
            // Integer division cuts what lies below a cent: 1.509 gives 150, not 151.
            SendNumber(float(assoluto.raw() / (Currency::kScale / 100)), "GE", 2);
            break;
        case RegoleSweda::ScontoImporto::Centesimi:
            SendNumberTesto(FormatCents(assoluto), "GE", -1, true);
            break;
        }
        // The printer's answer to the discount does not change the subtotal's.
        return StatoEcr::Fatto;
    }
    if (!percento)
        return StatoEcr::Fatto;
    if (Sconto > 0.0f) {
        r = SendMinusKey();
        if (r != StatoEcr::Fatto)
            return r;
    }
    // floor() works before the sign is dropped, so 10.7 is typed as 10 but -2.5 becomes -3 and is
    // typed as 3.
    if (m_regole.percentoIntero)
        SendNumberTesto(QByteArray::number(qint64(std::fabs(std::floor(double(Sconto))))), "% ", -1, true);
    else
        SendNumber(std::fabs(Sconto), "% ", 2);
    PausaMsg();
    // The answer to the percent is not examined. With this setting on, the member ends here;
    // otherwise the status returned is that of the second subtotal.
    if (m_imp.DISABLE_DUAL_SBTL)
        return StatoEcr::Fatto;
    Log(QStringLiteral("Invio subtotale"));
    Scrivi('X', "ST");
    r = WaitEot();
    PausaMsg();
    return r;
}

long SwedaComandi::InviaCodiceFiscale(const QString &CodiceFiscale)
{
    return Esclusivo([&]() -> long {
        const QByteArray codice = CodicePulito(CodiceFiscale);
        // Under ConFcMode the setting decides: FC_MODE 1 keeps the code, any other value sends it
        // now. AlTotale ignores FC_MODE, and Subito never keeps.
        const bool trattieni = m_regole.codice == RegoleSweda::Codice::AlTotale
                               || (m_regole.codice == RegoleSweda::Codice::ConFcMode && m_imp.FC_MODE == 1);
        if (trattieni) {
            // A later code replaces the one already kept, and one that is empty after cleaning
            // cancels it, because InviaTotale tests for an empty field.
            CodiceFiscaleCliente = codice;
            for (int i = 0; i < m_regole.pauseCodiceTrattenuto; ++i)
                PausaMsg();
            return StatoEcr::Fatto;
        }
        const long r = mandaCodice(codice);
        for (int i = 0; i < m_regole.pauseCodiceInviato; ++i)
            PausaMsg();
        return r;
    });
}

long SwedaComandi::InviaTotale(Currency Importo, const QString &TotType, int TotNum)
{
    return Esclusivo([&]() -> long {
        long r = StatoEcr::Fatto;
        // mandaCodice() empties the field whatever the answer, so the second payment of a split
        // receipt skips this block, as does a payment tried again after a refused code.
        if (!CodiceFiscaleCliente.isEmpty()) {
            bool conSubtotale = false;
            switch (m_regole.subtotaleCodice) {
            case RegoleSweda::SubtotaleCodice::SeNonInviato:
                conSubtotale = !SubtotaleInviato;
                break;
            case RegoleSweda::SubtotaleCodice::Sempre:
                conSubtotale = true;
                break;
            case RegoleSweda::SubtotaleCodice::ConFcModeSeNonInviato:
                // With FC_MODE 0 the kept code goes out with no subtotal before it; with 1 a
                // subtotal is sent unless one already followed the last sale line.
                conSubtotale = m_imp.FC_MODE == 1 && !SubtotaleInviato;
                break;
            }
            if (conSubtotale) {
                // Without a discount subtotale() types just "ST". If it fails the code has not
                // been sent and stays kept, so the next InviaTotale tries both again.
                r = subtotale(Currency(), 0);
                if (r != StatoEcr::Fatto)
                    return r;
                PausaMsg();
            }
            r = mandaCodice(CodiceFiscaleCliente);
            if (r != StatoEcr::Fatto)
                return r;
            PausaMsg();
        }
        // A zero amount sends the key alone: 0 with "C" is just "T1". Otherwise the amount in
        // cents stands before the key.
        const QByteArray tasti = (Importo != Currency() ? FormatCents(Importo) : QByteArray()) + TastoTotale(TotType, TotNum);
        Log(QStringLiteral("Invio totale"));
        LogRiga(QString(10, QLatin1Char(' ')) + QStringLiteral("'KX") + QString::fromLatin1(tasti) + QLatin1Char('\''));
        Scrivi('X', tasti);
        r = WaitEot();
        PausaMsg();
        // Success, refusal and a missing answer all leave here; only RipetiTotale goes on to the
        // repeat.
        if (r != StatoSweda::RipetiTotale)
            return r;
        // Device error 3: the printer wants the subtotal before the payment,
        // and then the same payment again. This is the one line ever sent
        // twice, and only on the printer's own request; a payment whose
        // answer was lost is never sent again.
        subtotale(Currency(), 0);
        LogRiga(QStringLiteral("          Ripeto invio totale"));
        // The status of the extra subtotal is not tested. The answer to this second payment is
        // final, even if it is RipetiTotale again, so the exchange cannot loop.
        Scrivi('X', tasti);
        r = WaitEot();
        PausaMsg();
        return r;
    });
}

long SwedaComandi::InviaTesto(const QString &Testo)
{
    return Esclusivo([&] { return testo(Testo); });
}

long SwedaComandi::testo(const QString &Testo)
{
    const int larghezza = Stato().MaxTextLen;
    // An empty text or a width of 0 or less counts as done with nothing sent, so a caller need not
    // test for it.
    if (Testo.isEmpty() || larghezza <= 0)
        return StatoEcr::Fatto;
    Log(QStringLiteral("Invio testo libero"));
    // testoPulito chooses between cleaning at the set level, with TO_UPPER applied, and removing
    // control bytes alone. Both are given the same width limit.
    const QByteArray t = m_regole.testoPulito
                             ? protocollo::TestoSicuro(Testo, m_imp.CLEAN_CHARS_LEVEL, larghezza, QByteArray(), m_imp.TO_UPPER)
                             : protocollo::SenzaControlli(Testo, larghezza);
    const QByteArray tasti = TastiTesto(t);
    if (Profilo().logLink)
        Tracce().Hex("KX" + tasti + '\r');
    Scrivi('X', tasti);
    const long r = WaitEot();
    PausaMsg();
    return r;
}

long SwedaComandi::InviaAperturaCassetto()
{
    return Esclusivo([&] {
        Log(QStringLiteral("Apertura cassetto"));
        // No answer is awaited, so Fatto means only that the line was written, not that the drawer
        // opened.
        Scrivi('X', "AC");
        PausaMsg();
        return long(StatoEcr::Fatto);
    });
}

long SwedaComandi::InviaConferma()
{
    return Esclusivo([&] { return SendKeyLine("T1"); });
}

// --- Reports and closings ----------------------------------------------------------

long SwedaComandi::InviaRapportoTotali()
{
    return Esclusivo([&] {
        // If the lock switch fails, the report is not sent and the switch's status is returned.
        // Models without a lock to switch get Fatto at once.
        long r = PreparaChiave('X');
        if (r == StatoEcr::Fatto) {
            if (m_regole.rapportoComeNumero) {
                r = SendNumberTesto("0", "T1", 0, true);
            } else {
                Scrivi(Profilo().chiaveVendita, "0T1");
                r = WaitEot();
            }
        }
        PausaMsg();
        return r;
    });
}

long SwedaComandi::InviaGiornaleIVA()
{
    return Esclusivo([&] {
        // The value must reach Chiudi() at the end, which is why a failed lock switch skips the
        // journal line through the if and not through an early return.
        const bool apertaQui = ApriSeChiusa();
        Log(QStringLiteral("Giornale IVa"));
        long r = PreparaChiave('Z');
        if (r == StatoEcr::Fatto) {
            Scrivi(m_regole.chiaveGiornale, m_regole.tastiGiornale);
            r = WaitEot();
        }
        PausaMsg();
        Chiudi(apertaQui);
        return r;
    });
}

long SwedaComandi::InviaChiusuraFiscale()
{
    return Esclusivo([&] {
        const bool apertaQui = ApriSeChiusa();
        Log(QStringLiteral("Invio chiusura fiscale"));
        InChiusura = true;
        long r = PreparaChiave('Z');
        if (r == StatoEcr::Fatto) {
            Scrivi(m_regole.chiaveZ, m_regole.tastiZ);
            r = WaitEot();
        }
        // The closing answers what the printer answered: a closing that got
        // no answer, or was refused, is not reported as done.
        if (SecondaRispostaChiusura(r) == StatoSweda::ErroreData) {
            PausaMsg();
            // Day, month and year take two digits each, so a single-digit day or month keeps its
            // leading zero and the line has a fixed length.
            const QByteArray data = appClock().now().toString(QStringLiteral("ddMMyy")).toLatin1();
            LogRiga(QString(10, QLatin1Char(' ')) + QStringLiteral("'K") + QLatin1Char(m_regole.chiaveData)
                    + QString::fromLatin1(data) + QStringLiteral("ST"));
            Scrivi(m_regole.chiaveData, data + "ST");
            const long c = WaitEot();
            Log(QStringLiteral("Ripeto richiesta chiusura..."));
            r = c;
            // The closing is sent again only if the printer took the date; otherwise the date's
            // own status becomes the result. There is one repeat and no loop, so a second date
            // error goes to the caller.
            if (c == StatoEcr::Fatto) {
                PausaMsg();
                Scrivi(m_regole.chiaveZ, m_regole.tastiZ);
                r = WaitEot();
            }
        }
        // The hook runs after failures too and may replace the status: on the 204 a good closing
        // ends with the result of the switch back to X.
        r = DopoChiusura(r);
        PausaMsg();
        Chiudi(apertaQui);
        return r;
    });
}
