// The Micrelec Edipos members: each builds its packets and hands them to
// SendComando. Texts from outside lose their control bytes and the field
// separator "/" before they are put in a packet, and the department of a
// line is checked before anything is sent.
#include "fiscal/drivers/micrelec/MicrelecFrame.h"
#include "fiscal/drivers/micrelec/clsMicrelec_Edipos_2_0.h"

#include "fiscal/modFiskora.h"
#include "fiscal/protocol/Testi.h"
#include "platform/Ansi.h"
#include "platform/AppError.h"
#include "platform/MsgBox.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLarghezzaDisplay = 20;
// A courtesy text is sent in up to three pieces of this length, 96 characters in all.
constexpr int kPezzoCortesia = 32;
constexpr int kLunghezzaLotteria = 8;
// Number of rates read from the answer to "e/". caricaTabIva also accepts the code one above it,
// which stands for a zero rate.
constexpr int kCodiciIva = 5;
constexpr int kAltezzaMinima = 40;
constexpr int kAltezzaMassima = 200;

QString lat(const char *t) { return QString::fromLatin1(t); }

// "#0.000" with ".".
QString quantita(float q) { return QString::number(double(q), 'f', 3); }
// "#0.00" with ".".
QString importo(Currency v) { return v.formatPlain(2); }
// Goes through Currency to get two decimals and a point: 12.5 becomes "12.50".
QString percentuale(float v) { return Currency::fromDouble(double(v)).formatPlain(2); }
// "#" : no leading zeros, 0 an empty field.
QString numero(long n) { return n == 0 ? QString() : QString::number(n); }
QString data(const QDateTime &d) { return d.toString(QStringLiteral("ddMMyyyy")); }

// Strips zeros only behind a separator, so "22,0000" becomes "22" while "100" keeps its zeros.
QString senzaZeri(QString t, QChar separatore)
{
    if (t.contains(separatore)) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(separatore))
            t.chop(1);
    }
    return t;
}

// A VAT rate in the shop's number format, without trailing zeros (22, 4, 0).
QString aliquota(Currency v) { return senzaZeri(v.format(4), QLatin1Char(',')); }

// A payment amount: the shortest decimal form with a point and no zero
// before it below 1 (12.5, 10, .5).
QString importoPagamento(Currency v)
{
    // 0.5000 becomes "0.5" and then ".5", and -0.5 becomes "-.5". A zero amount is already "0" by
    // then, has no point to match and stays "0".
    QString t = senzaZeri(v.formatPlain(4), QLatin1Char('.'));
    if (t.startsWith(QLatin1String("0.")))
        t.remove(0, 1);
    else if (t.startsWith(QLatin1String("-0.")))
        t.remove(1, 1);
    return t;
}

// Guards the index reparto - 1 into TabIva, so it has to pass before rigaIva is called.
bool repartoValido(long reparto) { return reparto >= 1 && reparto <= clsMicrelec_Edipos_2_0::kDipartimenti; }

} // namespace

// Cuts first and cleans afterwards, so the result can be shorter than limite but not longer. A
// negative limite means no cut, which is why callers raise a computed length to at least 0.
QString clsMicrelec_Edipos_2_0::CleanText(const QString &testo, int limite)
{
    return FromAnsi(protocollo::SenzaControlli(limite >= 0 ? testo.left(limite) : testo, -1, micrelec::kDelimitatori));
}

bool clsMicrelec_Edipos_2_0::PrendeCodiceLotteria(MembroLotteria) const { return true; }

// The last two fields of a line, department and rate: department 1 at 22% gives "1/22/". The rate
// comes from TabIva as caricaTabIva left it.
QString clsMicrelec_Edipos_2_0::rigaIva(int reparto) const
{
    return QString::number(reparto) + QLatin1Char('/') + aliquota(TabIva[size_t(reparto - 1)].aliquota) + QLatin1Char('/');
}

// --- Receipts ------------------------------------------------------------------

long clsMicrelec_Edipos_2_0::InviaAperturaScontrino(long, const QString &CodiceLotteria)
{
    bool rt = false;
    const long esitoRt = leggiModoRT(rt);
    if (esitoRt == StatoEcr::RispostaErrata) {
        // The printer's answer lacks the RT state.
        MsgBoxW(QStringLiteral("Errore ") + AppError(Errori::kIndiceFuoriIntervallo).description()
                    + QStringLiteral(" su apertura scontrino"),
                MsgBoxStyle::kOk, QString());
        return StatoEcr::FuoriIntervallo;
    }
    Stato().ModoRT = esitoRt == StatoEcr::Fatto && rt;
    // What the previous document left behind must go: an old ResoAperto would suppress the
    // payment, and an old tax code would be printed on this customer's receipt.
    ResoAperto = false;
    CodiceFiscaleCliente.clear();
    m_traccia.Log(QStringLiteral("apertura scontrino"));
    long r = WaitNotBusy() ? long(StatoEcr::Occupato) : long(StatoEcr::Fatto);
    const QString codice = CleanText(CodiceLotteria.trimmed(), -1).trimmed();
    // The code is sent in RT mode only. The last argument of leftJustified also cuts, so the field
    // has exactly eight characters: "I/ABCD1234/0/".
    if (!codice.isEmpty() && Stato().ModoRT)
        r = SendComando(QStringLiteral("I/") + codice.leftJustified(kLunghezzaLotteria, QLatin1Char(' '), true)
                        + QStringLiteral("/0/"));
    return r;
}

// Two units at 1.50 in department 1 at 22% go out as "3/S/Pane//2.000/1.50/1/22/". A discount
// follows as a packet of its own, and only if the line was accepted.
long clsMicrelec_Edipos_2_0::InviaRiga(float Qta, Currency Prezzo, int Reparto, const QString &Descrizione,
                                       Currency ScontoValore, float Sconto)
{
    if (!repartoValido(Reparto)) {
        Stato().MessaggioEcr = QStringLiteral("Reparto non valido: ") + QString::number(Reparto);
        return StatoEcr::FuoriIntervallo;
    }
    if (WaitNotBusy())
        return StatoEcr::Occupato;
    // Kept for rigaRiferita and InviaRigaOmaggio, which refer to the last line. The amount keeps
    // the sign of the quantity.
    ImportoUltimaRiga = Prezzo.times(double(Qta));
    RepartoUltimaRiga = Reparto;
    // QString::left returns the whole text for a negative length, so the limit is raised to 0
    // first.
    QString taglio = Descrizione.left(std::max(0, Stato().MaxTextLen));
    taglio.remove(QLatin1Char('/'));
    const QString descrizione =
        FromAnsi(protocollo::TestoSicuro(taglio, m_imp.CLEAN_CHARS_LEVEL, -1, micrelec::kDelimitatori));
    const bool reso = Qta < 0;
    // The quantity is sent without its sign, so this letter alone tells a return: R for a negative
    // quantity, N for a line of an open return document, S for a sale.
    const QString tipo = reso ? lat("R") : (ResoAperto ? lat("N") : lat("S"));
    const long r = SendComando(QStringLiteral("3/") + tipo + QLatin1Char('/') + descrizione + QStringLiteral("//")
                               + quantita(std::fabs(Qta)) + QLatin1Char('/') + importo(Prezzo) + QLatin1Char('/')
                               + rigaIva(Reparto));
    if (r != StatoEcr::Fatto)
        return r;
    // These endings and the pair in InviaSubtotale differ in the second number, 0 for the line and
    // 1 for the subtotal. The third number is 1 for an amount and 0 for a percentage.
    return sconto(ScontoValore, Sconto, "//0/0/1/", "/Sconto //0/0/0/");
}

// Shared by line and subtotal. An amount wins over a percentage, and with neither the answer is
// Fatto and nothing is sent. 10% on a line gives "4/10.00/Sconto //0/0/0/"; negative values are
// not supported.
long clsMicrelec_Edipos_2_0::sconto(Currency ScontoValore, float Sconto, const char *codaValore,
                                    const char *codaPercentuale)
{
    QString pacchetto;
    if (ScontoValore > Currency()) {
        pacchetto = QStringLiteral("4/") + importo(ScontoValore) + QStringLiteral("/Sconto ") + ScontoValore.format(2)
                    + lat(codaValore);
    } else if (ScontoValore < Currency()) {
        return StatoEcr::NonSupportato;
    } else if (Sconto > 100) {
        return StatoEcr::FuoriIntervallo;
    } else if (Sconto > 0) {
        pacchetto = QStringLiteral("4/") + percentuale(Sconto) + lat(codaPercentuale);
    } else if (Sconto < 0) {
        return StatoEcr::NonSupportato;
    } else {
        return StatoEcr::Fatto;
    }
    if (WaitNotBusy())
        return StatoEcr::Occupato;
    return SendComando(pacchetto);
}

// Sends no packet of its own for the subtotal: without a discount it only waits for the printer.
long clsMicrelec_Edipos_2_0::InviaSubtotale(Currency ScontoValore, float Sconto)
{
    if (WaitNotBusy())
        return StatoEcr::Occupato;
    return sconto(ScontoValore, Sconto, "//0/1/1/", "/Sconto //0/1/0/");
}

// Picks the totaliser for a payment kind: first the pairs from the settings, then the built-in
// table, then a digit given as the kind. An unknown kind calls the method again as "TR" or "C".
// That second call always ends, because "C" is in the table and "TR" with a count above 0 has its
// own branch.
QString clsMicrelec_Edipos_2_0::pacchettoPagamento(Currency Importo, const QString &TotType, int TotNum) const
{
    // Meal tickets counted 0 are cash.
    const QString tipo = (TotType == QLatin1String("TR") || TotType.isEmpty()) && TotNum <= 0 ? lat("C") : TotType;
    // 12.50 in cash on totaliser 1 becomes "5/1/12.5//1.000000//".
    const QString coda = QLatin1Char('/') + importoPagamento(Importo) + QStringLiteral("//1.000000//");
    auto pagamento = [&](const QString &totalizzatore) { return QStringLiteral("5/") + totalizzatore + coda; };
    const QString conteggio = TotNum > 0 ? QStringLiteral("//") + QString::number(TotNum) : QString();

    // Reached with a TotNum above 0 only, since an empty kind without a count became "C" above.
    // The number then names the totaliser itself.
    if (tipo.isEmpty())
        return pagamento(QString::number(TotNum));
    if (tipo.size() == 1) {
        // The setting holds each one-letter kind followed by its totaliser, so in "C1N2" the kind
        // N gives 2. A kind with nothing behind it falls through to the table.
        const qsizetype i = m_imp.ABBINATOTNOMINALI.indexOf(tipo);
        if (i >= 0 && i + 1 < m_imp.ABBINATOTNOMINALI.size())
            return pagamento(m_imp.ABBINATOTNOMINALI.mid(i + 1, 1));
    }
    if (tipo.size() == 2) {
        // The same search for two-letter kinds, with the totaliser as the third character. Only
        // meal tickets get their count added.
        const qsizetype i = m_imp.ABBINATOTNOMINALIXML7.indexOf(tipo);
        if (i >= 0 && i + 2 < m_imp.ABBINATOTNOMINALIXML7.size())
            return pagamento(m_imp.ABBINATOTNOMINALIXML7.mid(i + 2, 1))
                   + (tipo == QLatin1String("TR") ? conteggio : QString());
    }
    static const std::pair<const char *, int> kTotalizzatori[] = {
        {"C", 1}, {"N", 2}, {"CM", 2}, {"B", 4}, {"R", 5}, {"A", 6}, {"CS", 7}, {"CF", 8}, {"SN", 9}, {"SP", 10},
    };
    for (const auto &[t, n] : kTotalizzatori) {
        if (tipo == QLatin1String(t))
            return pagamento(QString::number(n));
    }
    // Four tickets worth 10.00 give "5/3/10//1.000000////4". The count is never missing here, as
    // tickets without one were turned into cash at the top.
    if (tipo == QLatin1String("TR"))
        return pagamento(lat("3")) + conteggio;
    // A totaliser named by its digit, as the payment order lists them.
    if (tipo.size() == 1 && tipo.at(0) >= QLatin1Char('1') && tipo.at(0) <= QLatin1Char('9'))
        return pagamento(tipo);
    // Any other kind is a meal ticket, cash when none is counted.
    return pacchettoPagamento(Importo, TotNum > 0 ? lat("TR") : lat("C"), TotNum);
}

// A customer's code stored by InviaCodiceFiscale is printed just before the first payment. In a
// return document that is all: no payment is sent, and InviaChiusuraScontrino sends the closing
// packet instead.
long clsMicrelec_Edipos_2_0::InviaTotale(Currency Importo, const QString &TotType, int TotNum)
{
    if (WaitNotBusy())
        return StatoEcr::Occupato;
    // A copy, because the member is cleared before the outcome of the packet is looked at.
    const QString codice = CodiceFiscaleCliente;
    if (codice.size() >= 9) {
        // The length decides the label: a 16-character code gets "C.F. ", an 11-digit one "P.IVA
        // ". Codes shorter than nine characters are not printed.
        const QString titolo = codice.size() >= 13 ? QStringLiteral("C.F. ") : QStringLiteral("P.IVA ");
        m_traccia.Maschera(ToAnsi(codice));
        const long r = SendComando(QStringLiteral("7/1/5/") + titolo + codice + QLatin1Char('/'));
        // Cleared even when the packet failed, so a second payment on the same receipt does not
        // print the code again.
        CodiceFiscaleCliente.clear();
        if (r != StatoEcr::Fatto)
            return r;
    }
    if (ResoAperto)
        return StatoEcr::Fatto;
    return SendComando(pacchettoPagamento(Importo, TotType, TotNum));
}

// "SP" is totaliser 10 in the built-in table, unless the settings map it to another.
long clsMicrelec_Edipos_2_0::ScontoPagare(Currency Importo) { return InviaTotale(Importo, lat("SP"), 0); }

long clsMicrelec_Edipos_2_0::InviaChiusuraScontrino(long)
{
    // The close of a return document answers its own outcome.
    if (ResoAperto)
        return SendComando(QStringLiteral("5/1/0////"));
    return StatoEcr::Fatto;
}

// Only stores the code; InviaTotale prints it. The call belongs between the opening of the
// receipt, which clears the code, and the first payment.
long clsMicrelec_Edipos_2_0::InviaCodiceFiscale(const QString &CodiceFiscale)
{
    CodiceFiscaleCliente = CleanText(CodiceFiscale, -1);
    return StatoEcr::Fatto;
}

// Builds a line that takes department and rate from the last InviaRiga. Without a valid department
// from such a line nothing is sent, and MessaggioEcr tells why.
long clsMicrelec_Edipos_2_0::rigaRiferita(const QString &testa, Currency valore)
{
    if (!repartoValido(RepartoUltimaRiga)) {
        Stato().MessaggioEcr = QStringLiteral("Nessuna riga di vendita a cui riferire la riga");
        return StatoEcr::FuoriIntervallo;
    }
    return SendComando(testa + importo(valore) + QLatin1Char('/') + rigaIva(int(RepartoUltimaRiga)));
}

long clsMicrelec_Edipos_2_0::InviaRigaOmaggio()
{
    // Gives away the whole last line as one piece: after 3 at 2.00 in department 1 at 22% the
    // packet is "3/G/OMAGGIO//1.000/6.00/1/22/".
    return rigaRiferita(QStringLiteral("3/G/OMAGGIO//") + quantita(1) + QLatin1Char('/'), ImportoUltimaRiga);
}

long clsMicrelec_Edipos_2_0::BuonoMonouso(Currency Importo)
{
    return rigaRiferita(QStringLiteral("3/M/BUONO MONOUSO//") + quantita(1) + QLatin1Char('/'), Importo);
}

long clsMicrelec_Edipos_2_0::StornoAcconto(Currency Importo) { return rigaRiferita(QStringLiteral("3/B///1/"), Importo); }

// --- Non-fiscal document, drawer, reports ------------------------------------------

long clsMicrelec_Edipos_2_0::InviaAperturaScontrinoNF(long)
{
    IsRT();
    if (WaitNotBusy())
        return StatoEcr::Occupato;
    // Ends a return document left open, so that its rules for lines and payments do not carry
    // over.
    ResoAperto = false;
    return StatoEcr::Fatto;
}

long clsMicrelec_Edipos_2_0::InviaChiusuraScontrinoNF(long)
{
    if (WaitNotBusy())
        return StatoEcr::Occupato;
    return SendComando(QStringLiteral("m/"));
}

long clsMicrelec_Edipos_2_0::InviaAperturaCassetto()
{
    if (WaitNotBusy())
        return StatoEcr::Occupato;
    return SendComando(QStringLiteral("q/1/"));
}

long clsMicrelec_Edipos_2_0::InviaTesto(const QString &Testo)
{
    if (WaitNotBusy())
        return StatoEcr::Occupato;
    // A blank text counts as done and sends nothing, though only after the wait for the printer.
    if (Testo.trimmed().isEmpty())
        return StatoEcr::Fatto;
    // A negative MaxTextLen would mean "no cut" to CleanText, so it is raised to 0.
    return SendComando(QStringLiteral("7/1/1/") + CleanText(Testo, std::max(0, Stato().MaxTextLen)) + QLatin1Char('/'));
}

long clsMicrelec_Edipos_2_0::InviaRapportoTotali()
{
    if (WaitNotBusy())
        return StatoEcr::Occupato;
    return SendComando(QStringLiteral("x/4/1/10/"));
}

long clsMicrelec_Edipos_2_0::InviaChiusuraFiscale()
{
    if (WaitNotBusy())
        return StatoEcr::Occupato;
    return SendComando(QStringLiteral("x/7/0/0/"));
}

// The number is given as both first and last receipt, so just one is asked for: 12 gives
// "@/1/1//12/12///1/". The date is not used.
long clsMicrelec_Edipos_2_0::RistampaScontrino(const QDateTime &, int NumSco)
{
    return SendComando(QStringLiteral("@/1/1//") + numero(NumSco) + QLatin1Char('/') + numero(NumSco)
                       + QStringLiteral("///1/"));
}

// --- Displays ----------------------------------------------------------------------

long clsMicrelec_Edipos_2_0::Display(const QString &M1, const QString &M2, int)
{
    if (WaitNotBusy())
        return StatoEcr::Occupato;
    long r = SendComando(QStringLiteral("7/0/1/") + CleanText(M1, kLarghezzaDisplay) + QLatin1Char('/'));
    // The second row is sent only if the first was accepted and there is something to show; a
    // blank M2 leaves that row untouched.
    if (r == StatoEcr::Fatto && !M2.trimmed().isEmpty())
        r = SendComando(QStringLiteral("7/0/2/") + CleanText(M2, kLarghezzaDisplay) + QLatin1Char('/'));
    return r;
}

// The packet always has three text fields, empty ones included. 70 characters are split into 32,
// 32 and 6, and what lies beyond 96 is dropped.
long clsMicrelec_Edipos_2_0::InviaVarCourtesy(const QString &Riga)
{
    if (WaitNotBusy())
        return StatoEcr::Occupato;
    // Cleaning comes before the split, so a "/" in the text cannot shift the fields and the pieces
    // are counted on what is really sent.
    const QString riga = CleanText(Riga, -1);
    auto pezzo = [&](int n) { return riga.mid(n * kPezzoCortesia, kPezzoCortesia); };
    QString pacchetto;
    if (riga.size() <= kPezzoCortesia)
        pacchetto = QStringLiteral("j/") + riga + QStringLiteral("///0/");
    else if (riga.size() <= 2 * kPezzoCortesia)
        pacchetto = QStringLiteral("j/") + pezzo(0) + QLatin1Char('/') + pezzo(1) + QStringLiteral("//0/");
    else
        pacchetto = QStringLiteral("j/") + pezzo(0) + QLatin1Char('/') + pezzo(1) + QLatin1Char('/') + pezzo(2)
                    + QStringLiteral("/0/");
    return SendComando(pacchetto);
}

long clsMicrelec_Edipos_2_0::InviaCourtesy(const QStringList &) { return StatoEcr::NonSupportato; }
long clsMicrelec_Edipos_2_0::InviaIntestazione(const QStringList &) { return StatoEcr::NonSupportato; }
// Nothing is sent here, nor in PaperEndResume and ClearDisplay; answering Fatto lets the caller's
// sequence go on.
long clsMicrelec_Edipos_2_0::InviaConferma() { return StatoEcr::Fatto; }
long clsMicrelec_Edipos_2_0::PaperEndResume() { return StatoEcr::Fatto; }
long clsMicrelec_Edipos_2_0::InviaGiornaleIVA() { return StatoEcr::NonSupportato; }
long clsMicrelec_Edipos_2_0::ClearDisplay() { return StatoEcr::Fatto; }
long clsMicrelec_Edipos_2_0::ImpostaReparti(const QStringList &) { return StatoEcr::NonSupportato; }

long clsMicrelec_Edipos_2_0::StampaDGFE(long, const QDateTime &, const QDateTime &, long, long)
{
    return StatoEcr::NonSupportato;
}

// pacchettoPagamento has a totaliser for every kind listed here, so a kind added to the list needs
// one there too.
QStringList clsMicrelec_Edipos_2_0::GetOrdineTotali()
{
    return {lat("A"), lat("B"), lat("R"), lat("N"), lat("C"), lat("CM"), lat("CS"), lat("CF"), lat("SN"), lat("TR"),
            lat("1"), lat("2"), lat("3"), lat("4"), lat("5"), lat("6"), lat("7"), lat("8"), lat("9")};
}

QString clsMicrelec_Edipos_2_0::Query(const QString &Comando)
{
    if (Comando == QLatin1String("MAT")) {
        // The serial number itself is the answer; an empty one is turned into an error text, so
        // the caller never gets an empty string.
        const QString m = GetSerialNo();
        return m.isEmpty() ? QStringLiteral("MAT: ERR ERR NOT_SUPPORTED") : m;
    }
    if (Comando == QLatin1String("LASTSCO"))
        return QStringLiteral("NUM: ERR NOT_SUPPORTED") + QLatin1String(kCrLf) + QStringLiteral("TOT: ERR NOT_SUPPORTED");
    return Comando + QStringLiteral(": ERR NOT_SUPPORTED");
}

// --- Connection test and VAT table --------------------------------------------------

long clsMicrelec_Edipos_2_0::VerificaRegistratoreConnesso()
{
    const long r = SendComando(QStringLiteral("?/"));
    if (r != StatoEcr::Fatto)
        return r;
    // A code of -1 in the first entry marks a table not read yet; once it is filled, the test
    // costs a single packet.
    if (ValEcr(TabIva[0].codice) != -1)
        return StatoEcr::Fatto;
    return caricaTabIva();
}

// Reads the rates with "e/", then asks for each department's code with "d/" and stores code and
// rate in TabIva. InviaRiga and rigaRiferita take their rates from there.
long clsMicrelec_Edipos_2_0::caricaTabIva()
{
    m_traccia.Log(QStringLiteral("Ask IVA"));
    long r = SendComando(QStringLiteral("e/"));
    if (r != StatoEcr::Fatto)
        return r;
    // One element more than the rates read: the last stays at zero and serves the highest code, 6.
    Currency aliquote[kCodiciIva + 1];
    for (int i = 0; i < kCodiciIva; ++i) {
        // campo reads the latest answer, so the rates have to be copied before the first "d/"
        // request replaces it.
        const std::optional<QString> f = campo(i);
        if (!f) {
            Stato().MessaggioEcr = QStringLiteral("Tabella IVA del registratore incompleta");
            return StatoEcr::RispostaErrata;
        }
        aliquote[i] = Currency::fromDouble(ValEcr(*f));
    }
    // Counts down so that department 1 is filled last. If a request fails on the way, TabIva[0]
    // keeps its -1 and the next connection test reads the table again.
    for (int d = kDipartimenti - 1; d >= 1; --d) {
        if (WaitNotBusy())
            return StatoEcr::Occupato;
        r = SendComando(QStringLiteral("d/") + QString::number(d) + QLatin1Char('/'));
        if (r != StatoEcr::Fatto)
            return r;
        bool numerico = false;
        const std::optional<QString> f = campo(1);
        const double letto = f ? f->trimmed().toDouble(&numerico) : 0;
        // A missing or non-numeric field counts as 0 and takes the branch for a department without
        // a rate.
        const double v = numerico ? std::floor(letto) : 0;
        VoceIva &voce = TabIva[size_t(d - 1)];
        if (v > kCodiciIva + 1) {
            Stato().MessaggioEcr = QStringLiteral("Codice IVA non valido per il dipartimento ") + QString::number(d);
            return StatoEcr::RispostaErrata;
        }
        if (v > 0) {
            voce.codice = QString::number(long(v));
            // Codes start at 1 and the array at 0, so code 3 takes aliquote[2].
            voce.aliquota = aliquote[int(v) - 1];
        } else {
            MsgBoxW(QStringLiteral("Dipartimento ") + QLatin1Char(' ') + QString::number(d)
                        + QStringLiteral(" non inizializzato nel campo IVA"),
                    MsgBoxStyle::kOk, QString());
            // "0" differs from the -1 mark, so a department without a rate does not cause the
            // table to be read again at each test.
            voce.codice = lat("0");
            voce.aliquota = Currency();
        }
    }
    return StatoEcr::Fatto;
}

// --- RT documents -----------------------------------------------------------------

long clsMicrelec_Edipos_2_0::AnnullaDocumento(const QDateTime &DataSco, int NumSco, int NumChiusura, Currency,
                                              const QString &LocMatricola, const QString &CodiceLotteria)
{
    if (!Stato().ModoRT)
        return StatoEcr::NonSupportato;
    const QString matricola = CleanText(LocMatricola, -1);
    QString p = QStringLiteral("+/1/") + data(DataSco) + QLatin1Char('/') + numero(NumChiusura) + QLatin1Char('/')
                + numero(NumSco) + QLatin1Char('/');
    if (!matricola.isEmpty() && matricola != m_matricola)
        p += CleanText(CodiceLotteria, -1) + QLatin1Char('/') + matricola + QLatin1Char('/');
    return SendComando(p);
}

long clsMicrelec_Edipos_2_0::AnnullaDocumentoSpeciale(const QDateTime &DataSco, const QString &Valore,
                                                      const QString &CodiceLotteria)
{
    if (!Stato().ModoRT)
        return StatoEcr::NonSupportato;
    // Closing and receipt number stay empty, and Valore takes the place that the serial number has
    // in AnnullaDocumento.
    return SendComando(QStringLiteral("+/1/") + data(DataSco) + QStringLiteral("///") + CleanText(CodiceLotteria, -1)
                       + QLatin1Char('/') + CleanText(Valore, -1) + QLatin1Char('/'));
}

long clsMicrelec_Edipos_2_0::InviaAperturaPraticaReso(const QDateTime &DataSco, int NumSco, int NumChiusura,
                                                      const QString &LocMatricola, const QString &CodiceLotteria)
{
    if (!Stato().ModoRT)
        return StatoEcr::NonSupportato;
    const QString matricola = CleanText(LocMatricola, -1);
    const QString lotteria = CleanText(CodiceLotteria, -1);
    const QString p = QStringLiteral("-/") + data(DataSco) + QLatin1Char('/') + numero(NumChiusura) + QLatin1Char('/')
                      + numero(NumSco) + QLatin1Char('/');
    // For a document of another printer the serial number comes first and the lottery code second,
    // the other way round from AnnullaDocumento.
    if (!matricola.isEmpty() && matricola != m_matricola)
        return SendComando(p + matricola + QLatin1Char('/')
                           + (lotteria.trimmed().isEmpty() ? QString() : lotteria + QLatin1Char('/')));
    const long r = SendComando(p);
    // From here on InviaRiga marks its lines N, InviaTotale sends no payment and
    // InviaChiusuraScontrino sends the closing packet, until the next opening clears the flag.
    ResoAperto = true;
    return r;
}

long clsMicrelec_Edipos_2_0::InviaAperturaPraticaResoSpeciale(const QDateTime &DataSco, const QString &Valore,
                                                              const QString &CodiceLotteria)
{
    if (!Stato().ModoRT)
        return StatoEcr::NonSupportato;
    const QString lotteria = CleanText(CodiceLotteria, -1);
    QString p = QStringLiteral("-/") + data(DataSco) + QStringLiteral("////");
    // The three fields before this, closing, receipt and serial number, are empty. Valore is sent
    // only behind a lottery code, whose field comes before it.
    if (!lotteria.trimmed().isEmpty())
        p += lotteria + QLatin1Char('/') + CleanText(Valore, -1) + QLatin1Char('/');
    return SendComando(p);
}

// --- Barcodes ----------------------------------------------------------------------

long clsMicrelec_Edipos_2_0::InviaBarcodeEx(const QString &BarcodeType, int BarcodeHeigth, bool BarcodeInChiaro,
                                            const QString &Barcode)
{
    QString codice = Barcode;
    // Has to come before CleanText, which would remove the "/" and make the code shorter.
    codice.replace(QLatin1Char('/'), QLatin1Char('~'));
    // The pair must be replaced before the single CR. In the other order CR would become one
    // backslash and CleanText would drop the LF that is left.
    codice.replace(QLatin1String("\r\n"), QLatin1String("\\\\"));
    codice.replace(QLatin1Char('\r'), QLatin1Char('\\'));
    codice = CleanText(codice, -1);
    // A height of 10 becomes 40 and one of 500 becomes 200.
    const QString altezza = QString::number(std::clamp(BarcodeHeigth, kAltezzaMinima, kAltezzaMassima));
    const QString testa = QStringLiteral("[/") + altezza + QStringLiteral("/2/") + (BarcodeInChiaro ? lat("2") : lat("0"));
    // Counted in ANSI bytes, because a character may take another number of bytes in a different
    // encoding.
    const QString lunghezza = QString::number(ToAnsi(codice).size());
    QString p;
    // EAN13, EAN8 and UPCA are sent without their check digit and with a fixed length, so the code
    // must be complete. UPCA also skips the first character: "0123456789012" gives "12345678901".
    // QR uses neither the height nor the readable-text choice. An unknown type answers Fatto and
    // sends nothing.
    if (BarcodeType == QLatin1String("EAN13"))
        p = testa + QStringLiteral("/67/12/") + codice.left(12) + QLatin1Char('/');
    else if (BarcodeType == QLatin1String("EAN8"))
        p = testa + QStringLiteral("/68/7/") + codice.left(7) + QLatin1Char('/');
    else if (BarcodeType == QLatin1String("UPCA"))
        p = testa + QStringLiteral("/65/11/") + codice.mid(1, 11) + QLatin1Char('/');
    else if (BarcodeType == QLatin1String("CODE39"))
        p = testa + QStringLiteral("/69/") + lunghezza + QLatin1Char('/') + codice + QLatin1Char('/');
    else if (BarcodeType == QLatin1String("CODE128"))
        p = testa + QStringLiteral("/73/") + lunghezza + QLatin1Char('/') + codice + QLatin1Char('/');
    else if (BarcodeType == QLatin1String("QR"))
        p = QStringLiteral("[/24/0/0/99/") + lunghezza + QLatin1Char('/') + codice + QLatin1Char('/');
    else
        return StatoEcr::Fatto;
    return SendComando(p);
}
