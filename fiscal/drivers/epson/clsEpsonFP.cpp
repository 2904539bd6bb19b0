// The Epson FP members: receipts, rows and their discounts, subtotals,
// payments, the non-fiscal document printed as text lines, closings,
// reports, the journal, the drawer, texts and codes.
#include "fiscal/drivers/epson/clsEpsonFP.h"

#include "fiscal/drivers/epson/EpsonFpFrame.h"
#include "fiscal/modFiskora.h"
#include "fiscal/protocol/Testi.h"
#include "platform/Ansi.h"

#include <cmath>

QUINDARO_REGISTRA_DRIVER(25, clsEpsonFP)

using namespace epsonfp;

namespace {

constexpr int kRigaFP90 = 32, kRigaAltri = 25;
constexpr int kLarghezzaCortesia = 40;
constexpr int kTestoNF = 40, kTestoFiscale = 32;
// Widths in characters of the non-fiscal lines. A description cut to 22 leaves ten of the 32 for
// the amount; RigaAllineata does not cut, so a longer amount makes the line longer.
constexpr int kRigaNF = 32, kRigaSconto = 21, kRigaSubtotale = 20, kDescrizioneNF = 22;
constexpr int kMaxCodiceFiscale = 16, kCodiceFiscaleLungo = 12;
constexpr int kRepartoMassimo = 99;       // two digits on the wire
constexpr long kNumeroMassimo = 9999;     // four digits on the wire

// Six digits with a two-digit year: 5 March 2024 is "050324".
QByteArray dataCorta(const QDateTime &d) { return ToAnsi(d.toString(QStringLiteral("ddMMyy"))); }

Currency arrotonda(Currency c) { return RoundCurrency(c, 2); }

} // namespace

// These two models share the opening command, the subtotal sequence and the dated journal command.
// They differ in the closing command and in the width of a row's text, which
// InviaChiusuraScontrino and InviaRiga test for FP90 alone.
bool clsEpsonFP::FP90oFP9X() const
{
    return m_imp.MODEL == QLatin1String("FP90") || m_imp.MODEL == QLatin1String("FP9X");
}

QByteArray clsEpsonFP::Pulito(const QString &testo) const
{
    // The frame's delimiters are passed along because an ETX inside a description would end the
    // frame early. No length is set here; each caller cuts the text to its own field.
    return protocollo::TestoSicuro(testo, m_imp.CLEAN_CHARS_LEVEL, -1, kDelimitatori);
}

// --- Members that send nothing ----------------------------------------------------

long clsEpsonFP::AnnullaDocumento(const QDateTime &, int, int, Currency, const QString &, const QString &)
{
    return StatoEcr::NonSupportato;
}
long clsEpsonFP::InviaAperturaPraticaReso(const QDateTime &, int, int, const QString &, const QString &)
{
    return StatoEcr::NonSupportato;
}
// Nothing is sent, yet the result is Fatto and not NonSupportato, so a caller that goes through
// the courtesy and confirmation steps does not stop here.
long clsEpsonFP::InviaCourtesy(const QStringList &) { return StatoEcr::Fatto; }
long clsEpsonFP::InviaIntestazione(const QStringList &) { return StatoEcr::NonSupportato; }
long clsEpsonFP::InviaConferma() { return StatoEcr::Fatto; }
long clsEpsonFP::ImpostaReparti(const QStringList &) { return StatoEcr::NonSupportato; }
long clsEpsonFP::RistampaScontrino(const QDateTime &, int) { return StatoEcr::NonSupportato; }

QStringList clsEpsonFP::GetOrdineTotali()
{
    return {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("R"), QStringLiteral("C"),
            QStringLiteral("N"), QStringLiteral("CM"), QStringLiteral("CS"), QStringLiteral("CF"),
            QStringLiteral("SN"), QStringLiteral("TR"), QStringLiteral("1"), QStringLiteral("2"),
            QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
            QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9")};
}

QString clsEpsonFP::Query(const QString &Comando)
{
    // Only "MAT" reaches the printer. GetSerialNo returns an empty text on any failure, which
    // becomes the error text here.
    if (Comando == QLatin1String("MAT")) {
        const QString m = GetSerialNo();
        return m.isEmpty() ? QStringLiteral("MAT: ERR ERR NOT_SUPPORTED") : m;
    }
    if (Comando == QLatin1String("LASTSCO"))
        return QStringLiteral("NUM: ERR NOT_SUPPORTED\r\nTOT: ERR NOT_SUPPORTED");
    return Comando + QStringLiteral(": ERR NOT_SUPPORTED");
}

// --- Display ----------------------------------------------------------------------

long clsEpsonFP::Display(const QString &M1, const QString &M2, int) { return ShowOnDisplay(M1, M2); }
// Two empty texts become two lines of 20 blanks, which overwrite what the display showed.
long clsEpsonFP::ClearDisplay() { return ShowOnDisplay(QString(), QString()); }

// --- Receipt ----------------------------------------------------------------------

long clsEpsonFP::InviaAperturaScontrino(long, const QString &)
{
    // Rows, subtotals, totals and texts choose between the fiscal and the non-fiscal path by this
    // flag, so it is cleared before anything else.
    NFAperto = false;
    ShowOnDisplay(QString(), QString());
    long r = StatoEcr::Fatto;
    // Other models get no opening command and `r` stays Fatto, so the drawer setting still applies
    // to them.
    if (FP90oFP9X())
        r = InviaComando("1", "085", "01");
    // APRI_CASSETTO 2 opens the drawer with the receipt, 1 when it is closed. A drawer that fails
    // to open does not change the receipt's result.
    if (r == StatoEcr::Fatto && m_imp.APRI_CASSETTO == 2)
        InviaAperturaCassetto();
    return r;
}

long clsEpsonFP::InviaChiusuraScontrino(long)
{
    long r = StatoEcr::Fatto;
    // Only FP90 is sent a closing command. For the other models, FP9X included, the member just
    // sees to the drawer.
    if (m_imp.MODEL == QLatin1String("FP90"))
        r = InviaComando("1", "087", "01");
    if (r == StatoEcr::Fatto && m_imp.APRI_CASSETTO == 1)
        InviaAperturaCassetto();
    return r;
}

long clsEpsonFP::InviaRiga(float Qta, Currency Prezzo, int Reparto, const QString &Descrizione,
                           Currency ScontoValore, float Sconto)
{
    const QByteArray descrizione = Pulito(Descrizione);
    if (NFAperto)
        return InviaRigaNF(Qta, Prezzo, descrizione, ScontoValore, Sconto);
    if (!FP90oFP9X() && m_imp.MODEL != QLatin1String("FP260"))
        return StatoEcr::Fatto;
    // Two digits carry the department: another number would make a frame
    // the printer cannot read.
    if (Reparto < 0 || Reparto > kRepartoMassimo) {
        Stato().MessaggioEcr = QStringLiteral("Reparto non valido");
        return StatoEcr::FuoriIntervallo;
    }
    // The text field has a fixed width for each model, and the digits after it are found by
    // position.
    const int larghezza = m_imp.MODEL == QLatin1String("FP90") ? kRigaFP90 : kRigaAltri;
    // MaxTextLen cuts first, then Campo brings the text to the model's width. With 25 on an FP90
    // the description is padded to 32; with 32 on an FP9X it is cut to 25.
    const QByteArray campo = Campo(descrizione.left(Stato().MaxTextLen), larghezza);
    const double qta = double(Qta);
    // Used for the display only; the printer receives quantity and price and not this product.
    const Currency importoRiga = arrotonda(Prezzo.times(std::fabs(qta)));
    // The direction is in the command code, so the quantity is sent without a sign: -2 at 1.50
    // goes out as 081 with "0002000" and "000000150". A quantity of 0 also takes 081.
    long r = InviaComando("1", Qta > 0 ? "080" : "081",
                          "01" + campo + Quantita(std::fabs(qta)) + Importo(Prezzo) + Cifre(Reparto, 2) + "1");

    QString testoSconto;
    if (r == StatoEcr::Fatto) {
        QByteArray importo;
        QByteArray tipo;
        // A percentage takes precedence over a value, and at most one of the two is sent. Positive
        // is a discount with type "0011", negative a surcharge with "5011".
        if (Sconto > 0) {
            testoSconto = QStringLiteral("Sconto ") + Segnato(double(Sconto)) + QLatin1Char('%');
            // The percentage is not divided by 100 because the result is wanted in cents: 2 pieces
            // at 10.00 with 10 percent give 200, which is 2.00, sent as "000000200".
            importo = Cifre(arrotonda(Prezzo.times(qta * double(Sconto))).rounded(0).raw() / Currency::kScale, 9);
            tipo = "0011";
        } else if (Sconto < 0) {
            testoSconto = QStringLiteral("Magg. ") + Segnato(-double(Sconto)) + QLatin1Char('%');
            importo = Cifre(arrotonda(Prezzo.times(qta * -double(Sconto))).rounded(0).raw() / Currency::kScale, 9);
            tipo = "5011";
        } else if (ScontoValore > Currency()) {
            // No blank after the word: Segnato puts one before a positive number, as in "Sconto
            // 1.5".
            testoSconto = QStringLiteral("Sconto") + Segnato(ScontoValore);
            importo = Importo(ScontoValore);
            tipo = "0011";
        } else if (ScontoValore < Currency()) {
            testoSconto = QStringLiteral("Magg.") + Segnato(-ScontoValore);
            importo = Importo(-ScontoValore);
            tipo = "5011";
        }
        // An empty `tipo` means there is nothing to adjust. From here `r` is the result of the
        // adjustment, so a failure may be reported for a row the printer has already taken.
        if (!tipo.isEmpty())
            r = InviaComando("1", "083", "01" + Campo(ToAnsi(testoSconto), larghezza) + importo + tipo);
    }
    if (m_imp.DISPLAYON) {
        // Ten characters of the text length are given up for the amount: with 25 the first 15 of
        // the description come before it. At the minimum length of 10 only the amount is shown.
        const int primi = std::max(0, Stato().MaxTextLen - 10);
        ShowOnDisplay(FromAnsi(campo.left(primi)) + Breve(importoRiga),
                      testoSconto.isEmpty() ? FromAnsi(campo) : testoSconto);
    }
    return r;
}

long clsEpsonFP::InviaRigaNF(float Qta, Currency Prezzo, const QByteArray &descrizione, Currency ScontoValore,
                             float Sconto)
{
    // The product keeps the sign of the quantity, so a negative quantity lowers the document's
    // total.
    const Currency totaleRiga = arrotonda(Prezzo.times(double(Qta)));
    TotaleNF += totaleRiga;
    if (InviaTesto(QStringLiteral("n. ") + Breve(double(Qta)) + QStringLiteral(" X ") + DueDecimali(Prezzo)) != 0)
        return StatoEcr::Fatto;
    Currency ultimo;
    // Prints one adjustment, adds it to the document's total and keeps it in `ultimo` for the
    // description line at the end. Discounts arrive negative and surcharges positive.
    const auto riga = [&](const QString &etichetta, Currency importo) {
        InviaTesto(RigaAllineata(etichetta, DueDecimali(importo), kRigaSconto));
        TotaleNF += importo;
        ultimo = importo;
    };
    // On a row of 20.00 a discount of 10 percent gives -2.00.
    if (Sconto > 0)
        riga(QStringLiteral("Sconto ") + Breve(double(Sconto)) + QStringLiteral("% "),
             -arrotonda(totaleRiga.times(double(Sconto) / 100.0)));
    if (ScontoValore > Currency())
        riga(QStringLiteral("Sconto "), -ScontoValore);
    // `Sconto` is negative here, so the product is too and the minus makes it a surcharge: -5 on
    // 20.00 adds 1.00.
    if (Sconto < 0)
        riga(QStringLiteral("Magg. ") + Breve(-double(Sconto)) + QStringLiteral("% "),
             -arrotonda(totaleRiga.times(double(Sconto) / 100.0)));
    if (ScontoValore < Currency())
        riga(QStringLiteral("Magg. "), -ScontoValore);
    // The description comes last, with the amount after the adjustment: 20.00 less 2.00 prints
    // 18,00 at the right end of the 32 characters.
    InviaTesto(RigaAllineata(FromAnsi(descrizione.left(kDescrizioneNF)), Raggruppato(totaleRiga + ultimo), kRigaNF));
    return StatoEcr::Fatto;
}

long clsEpsonFP::InviaSubtotale(Currency ScontoValore, float Sconto)
{
    // The non-fiscal document has no subtotal command; the running total TotaleNF is printed as a
    // text line.
    if (NFAperto) {
        InviaTesto(RigaAllineata(QStringLiteral("Subtotale"), Raggruppato(TotaleNF), kRigaSubtotale));
        return StatoEcr::Fatto;
    }
    const double sconto = double(Sconto);
    long r = StatoEcr::Fatto;
    if (FP90oFP9X()) {
        // With a value to apply, the 086 command is left out and the adjustment 083 goes out
        // directly.
        if (ScontoValore.isZero()) {
            r = InviaComando("1", "086", "01000");
            if (r != StatoEcr::Fatto)
                return r;
        }
        if (sconto > 0) {
            // Percentuale has four digits of hundredths: 12.5 is "1250", while 100 would be
            // "10000" and make the field one digit longer.
            if (sconto >= 100)
                return StatoEcr::FuoriIntervallo;
            return InviaComando("1", "026", "01" + Percentuale(sconto));
        }
        if (sconto < 0) {
            if (sconto <= -100)
                return StatoEcr::FuoriIntervallo;
            return InviaComando("1", "025", "01" + Percentuale(-sconto));
        }
        // The same command as a row's adjustment, told apart by its last field: "1011" and "6011"
        // here, "0011" and "5011" on a row.
        if (ScontoValore > Currency())
            return InviaComando("1", "083", "01" + Campo(ToAnsi(QStringLiteral("Sconto ") + DueDecimali(ScontoValore)), kRigaAltri)
                                                + Importo(ScontoValore) + "1011");
        if (ScontoValore < Currency())
            return InviaComando("1", "083", "01" + Campo(ToAnsi(QStringLiteral("Magg. ") + DueDecimali(-ScontoValore)), kRigaAltri)
                                                + Importo(-ScontoValore) + "6011");
        return r;
    }
    // The other models get the subtotal first in every case, and a failure stops the member before
    // any discount is sent.
    r = InviaComando("1", "051", "01");
    if (r != StatoEcr::Fatto)
        return r;
    if (sconto > 0)
        return sconto >= 100 ? long(StatoEcr::FuoriIntervallo) : InviaComando("1", "026", "01" + Percentuale(sconto));
    if (sconto < 0)
        return sconto <= -100 ? long(StatoEcr::FuoriIntervallo) : InviaComando("1", "025", "01" + Percentuale(-sconto));
    if (ScontoValore > Currency())
        return InviaComando("1", "024", "01" + Importo(ScontoValore));
    if (ScontoValore < Currency()) {
        // Among these models only FP260 has a command for a surcharge by value. The others report
        // it as not supported, after the subtotal has been sent.
        if (m_imp.MODEL == QLatin1String("FP260"))
            return InviaComando("1", "073", "01" + Importo(-ScontoValore));
        return StatoEcr::NonSupportato;
    }
    return r;
}

long clsEpsonFP::InviaTotale(Currency Importo, const QString &TotType, int TotNum)
{
    if (NFAperto)
        return InviaTotaleNF(Importo, TotType, TotNum);
    // With no amount, the subtotal command goes out first and its result is not looked at; the
    // payment then follows with nine zeros as its amount.
    if (Importo.isZero())
        InviaComando("1", "051", "01");
    const auto e = [&](const char *t) { return TotType == QLatin1String(t); };
    // The unpaid kinds are the printer's credit payment; a kind without a
    // number of its own (meal tickets counted 0) is paid in cash.
    const bool nonPagato = e(TipoTotale::NonPagatoMerci) || e(TipoTotale::NonPagatoServizi)
                           || e(TipoTotale::NonPagatoFatture) || e(TipoTotale::NonPagatoSsn);
    // The namespace is written out because the parameter Importo hides the function of the same
    // name.
    const QByteArray importo = epsonfp::Importo(Importo);
    // The first test that holds decides, and each accepts either the kind or the number, so their
    // order is part of the result: cheques with TotNum 1 leave as 036. TotNum 0 and 5 match no
    // number and depend on the kind, or fall through to the last line.
    if (e(TipoTotale::Contante) || e(TipoTotale::Bancomat) || TotNum == 1 || TotNum > 5)
        return InviaComando("1", "036", "01" + importo);
    if (e(TipoTotale::Assegni) || TotNum == 2)
        return InviaComando("1", "044", "01" + importo);
    // Cards and credit share command 045 and differ in the data: "0102" for cards, "0101" for
    // credit.
    if (e(TipoTotale::CarteCredito) || TotNum == 3)
        return InviaComando("1", "045", "0102" + importo);
    if (e(TipoTotale::Credito) || TotNum == 4 || nonPagato)
        return InviaComando("1", "045", "0101" + importo);
    // Any other kind (meal tickets, counted 0 or on a total the printer does
    // not have) is paid in cash, so that the amount is never left unpaid
    // while the receipt is told it was paid.
    return InviaComando("1", "036", "01" + importo);
}

long clsEpsonFP::InviaTotaleNF(Currency Importo, const QString &TotType, int TotNum)
{
    if (!TotaleNFStampato) {
        // The document's total is printed on it, before its first payment.
        InviaTesto(RigaAllineata(QStringLiteral("TOTALE"), Raggruppato(TotaleNF), kRigaNF));
        TotaleNFStampato = true;
    }
    Currency pagato = Importo;
    // An amount of zero or less pays all that is still open. Otherwise TotaleNF is what remains:
    // with 18.00 open, a payment of 10.00 leaves 8.00, and 20.00 after it leaves 0 and a change of
    // 12.00 in RestoNF, which InviaChiusuraScontrinoNF prints.
    if (Importo <= Currency()) {
        pagato = TotaleNF;
        TotaleNF = Currency();
    } else {
        TotaleNF -= Importo;
        if (TotaleNF < Currency()) {
            RestoNF = -TotaleNF;
            TotaleNF = Currency();
        }
    }
    QString etichetta;
    if (TotType == QLatin1String(TipoTotale::Contante))
        etichetta = QStringLiteral("CONTANTE");
    else if (TotType == QLatin1String(TipoTotale::Assegni))
        etichetta = QStringLiteral("ASSEGNI");
    else if (TotType == QLatin1String(TipoTotale::CarteCredito))
        etichetta = QStringLiteral("CARTE.CRED.");
    else if (TotType == QLatin1String(TipoTotale::Bancomat))
        etichetta = QStringLiteral("BANCOMAT");
    else if (TotType == QLatin1String(TipoTotale::Credito))
        etichetta = QStringLiteral("CREDITO");
    else
        etichetta = TotNum != 0 ? QStringLiteral("TOTALE ") + QString::number(TotNum) : QStringLiteral("CONTANTE");
    // The line shows what was handed over, before any change: 20,00 in a payment of 20.00 against
    // 8.00.
    InviaTesto(RigaAllineata(etichetta, Raggruppato(pagato), kRigaNF));
    return StatoEcr::Fatto;
}

long clsEpsonFP::InviaVarCourtesy(const QString &Riga)
{
    // Cut and then padded to the same 40 characters, so the field has one length whatever the
    // text.
    return InviaComando("1", "058", "01" + Campo(protocollo::TestoSicuro(Riga, 0, kLarghezzaCortesia, kDelimitatori),
                                                 kLarghezzaCortesia));
}

// --- Non-fiscal document and texts -------------------------------------------------

long clsEpsonFP::InviaAperturaScontrinoNF(long)
{
    // What a previous document left behind must go before the first row: TotaleNF is added to by
    // each row, and the flag would keep the TOTALE line from being printed.
    TotaleNFStampato = false;
    TotaleNF = Currency();
    RestoNF = Currency();
    long r = InviaComando("1", "063", "01");
    // The second command has an empty type, so its code follows directly after the "E" of the
    // frame.
    if (r == StatoEcr::Fatto)
        r = InviaComando("", "049", "01");
    // From here rows, subtotals, totals and texts take the non-fiscal path, until
    // InviaAperturaScontrino clears the flag.
    NFAperto = true;
    return r;
}

long clsEpsonFP::InviaChiusuraScontrinoNF(long)
{
    // The change has to be printed before command 065 closes the document. It is set to zero
    // afterwards, so a second call does not print it again.
    if (RestoNF > Currency())
        InviaTesto(RigaAllineata(QStringLiteral("RESTO"), Raggruppato(RestoNF), kRigaNF));
    RestoNF = Currency();
    return InviaComando("1", "065", "01");
}

long clsEpsonFP::InviaTesto(const QString &Testo)
{
    const QByteArray testo = Pulito(Testo);
    // A text that is blank after cleaning sends nothing, not even to the display, and counts as
    // done.
    if (testo.trimmed().isEmpty())
        return StatoEcr::Fatto;
    ShowOnDisplay(FromAnsi(testo), QString());
    // The text is cut first and trimmed afterwards, so blanks at its start are lost and an indent
    // does not survive. A non-fiscal line holds 40 characters, a fiscal one 32.
    if (NFAperto)
        return InviaComando("1", "064", "011" + testo.left(kTestoNF).trimmed());
    return InviaComando("1", "066", "01" + testo.left(kTestoFiscale).trimmed());
}

// --- Closings, reports, journal --------------------------------------------------------

long clsEpsonFP::InviaChiusuraFiscale()
{
    ShowOnDisplay(QStringLiteral("Chiusura fiscale"), QStringLiteral("in corso..."));
    const long r = InviaComando("3", "002", "01");
    // The second message appears only when the closing succeeded; after a failure the display
    // keeps "in corso...".
    if (r == StatoEcr::Fatto)
        ShowOnDisplay(QStringLiteral("Chiusura fiscale"), QStringLiteral("terminata"));
    return r;
}

long clsEpsonFP::InviaGiornaleIVA()
{
    ShowOnDisplay(QStringLiteral("Stampa rapporti IVA"), QStringLiteral("in corso..."));
    // The result is kept in `r` because the display command that follows has its own. Command 003
    // also prints the department report in InviaRapportoTotali; only the data differ, "0100" here
    // and "00" there.
    const long r = InviaComando("2", "003", "0100");
    ShowOnDisplay(QStringLiteral("Stampa rapporti IVA"), QStringLiteral("terminata"));
    return r;
}

long clsEpsonFP::InviaRapportoTotali()
{
    ShowOnDisplay(QStringLiteral("Stampa rapporto reparti"), QStringLiteral("in corso..."));
    const long r = InviaComando("2", "003", "00");
    ShowOnDisplay(QStringLiteral("Stampa rapporto reparti"), QStringLiteral("terminata"));
    return r;
}

long clsEpsonFP::StampaDGFE(long Tipo, const QDateTime &StartData, const QDateTime &EndData, long StartNum,
                            long EndNum)
{
    // Two refusals are kept apart: a type outside 0 to 6 is out of range, while 0, 1, 3, 5 and 6
    // are known but not supported. Type 2 prints by dates, type 4 by numbers within one day.
    if (Tipo < 0 || Tipo > 6)
        return StatoEcr::FuoriIntervallo;
    if (Tipo == 2) {
        if (FP90oFP9X())
            return InviaComando("3", "103", "0100" + dataCorta(StartData) + dataCorta(EndData) + "0");
        return InviaComando("3", "099", "01" + dataCorta(StartData) + dataCorta(EndData));
    }
    if (Tipo == 4) {
        // Four digits carry each number.
        if (StartNum < 0 || StartNum > kNumeroMassimo || EndNum < 0 || EndNum > kNumeroMassimo)
            return StatoEcr::FuoriIntervallo;
        // Only StartData is used. Numbers 12 to 15 of 5 March 2024 give "0105032400120015".
        return InviaComando("3", "098", "01" + dataCorta(StartData) + Cifre(StartNum, 4) + Cifre(EndNum, 4));
    }
    return StatoEcr::NonSupportato;
}

// --- Drawer, codes, connection ------------------------------------------------------

long clsEpsonFP::InviaAperturaCassetto()
{
    // The display command goes first, and its result does not affect the opening of the drawer.
    ShowOnDisplay(QStringLiteral("Apertura cassetto"), QString());
    return InviaComando("1", "050", "01");
}

long clsEpsonFP::InviaCodiceFiscale(const QString &CodiceFiscale)
{
    const QByteArray codice = protocollo::CodiceSicuro(CodiceFiscale, kMaxCodiceFiscale);
    // A customer's code never reaches the trace in the clear.
    m_traccia.Maschera(codice);
    // A personal tax code of 16 characters goes out as 061, an 11-digit VAT number as 060. The
    // mask must be set before this call, because InviaComando traces the frame and then removes
    // the masks.
    return InviaComando("1", codice.size() > kCodiceFiscaleLungo ? "061" : "060", "01" + codice);
}

long clsEpsonFP::VerificaRegistratoreConnesso()
{
    // With the test switched off the printer counts as connected and nothing is sent.
    if (fNoTest)
        return StatoEcr::Fatto;
    return InviaComando("1", "074", "01");
}

QString clsEpsonFP::GetSerialNo()
{
    try {
        // The serial number is read from the answer this command left in BufferRicezione, so no
        // other command, not even one to the display, may come between the two.
        if (InviaComando("3", "217", "01") != StatoEcr::Fatto)
            return QString();
        // Positions 11 to 16, only from an answer that holds them.
        return FromAnsi(protocollo::Campo(BufferRicezione, 11, 6));
    } catch (const std::exception &) {
        // Query relies on the empty text to report a failure, so an exception must not get past
        // this member.
        return QString();
    }
}

long clsEpsonFP::InviaBarcodeEx(const QString &BarcodeType, int, bool, const QString &Barcode)
{
    // The digit stands in front of the code in the command's data. Names are compared exactly,
    // capitals included, and one that is not listed sends nothing. The height and the choice of
    // printing the code in clear are not passed on.
    static const std::pair<const char *, char> tipi[] = {{"UPCA", '0'}, {"UPCE", '1'}, {"EAN13", '2'},
                                                         {"EAN8", '3'}, {"CODE39", '4'}, {"CODE25", '5'}};
    for (const auto &[nome, cifra] : tipi) {
        if (BarcodeType == QLatin1String(nome))
            return InviaComando("1", "071", cifra + protocollo::TestoSicuro(Barcode, 0, -1, kDelimitatori));
    }
    return StatoEcr::NonSupportato;
}
