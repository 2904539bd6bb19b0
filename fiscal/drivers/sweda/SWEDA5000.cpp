// Model 11: settings of section "11" and the 5000's own sale line.
#include "fiscal/drivers/sweda/SWEDA5000.h"

#include "fiscal/modFiskora.h"
#include "fiscal/protocol/Testi.h"

#include <QLocale>
#include <cmath>

// Sets up model 11 and replaces the shared sale line with one of its own. riga() sends the
// optional minus key and quantity, then price, department and description on one line, then any
// discount as an amount, and last a free text naming the percent. Each exchange must succeed
// before the next one starts. Subtotals, payments and closings run in the shared members, steered
// by the rules given here.
QUINDARO_REGISTRA_DRIVER(11, SWEDA5000)

namespace {

ProfiloSweda profilo()
{
    ProfiloSweda p;
    p.modello = SWEDA5000::kModello;
    p.chiaveVendita = 'X';
    p.chiaveClear = 'R';
    p.attesaFissa = true;
    p.senzaPause = true;
    p.logLink = false;
    return p;
}

// With AlTotale, InviaCodiceFiscale sends nothing and InviaTotale sends the code later. The
// subtotal before that code goes out only when FC_MODE is 1 and none has been sent since the last
// sale line.
RegoleSweda regole()
{
    RegoleSweda r;
    r.codice = RegoleSweda::Codice::AlTotale;
    r.subtotaleCodice = RegoleSweda::SubtotaleCodice::ConFcModeSeNonInviato;
    r.scontoImporto = RegoleSweda::ScontoImporto::Centesimi;
    r.percentoIntero = true;
    r.testoPulito = false;
    r.chiaveZ = 'Z';
    r.tastiZ = "021T1";
    r.chiaveData = 'X';
    r.chiaveGiornale = 'X';
    r.tastiGiornale = "01T1";
    r.rapportoComeNumero = false;
    return r;
}

// An amount with "." and no trailing zeros: 2 "2", 0.5 "0.5", 1.25 "1.25".
QByteArray testoImporto(Currency c)
{
    QByteArray s = QByteArray::number(c.toDouble(), 'f', 4);
    // The point stops the loop, so zeros of the whole part survive: 10 is "10.0000", then "10.",
    // and the last step leaves "10".
    while (s.endsWith('0'))
        s.chop(1);
    if (s.endsWith('.'))
        s.chop(1);
    return s;
}

// A percentage with at least one and at most five decimals, in the
// program's decimal notation: 10 "10,0", 2.25 "2,25".
QString testoPercento(double v)
{
    QString s = QString::number(v, 'f', 5);
    // The size test keeps one digit after the point: "10.00000" stops at "10.0". The locale's
    // decimal sign must come in after the loop, which looks for '.'.
    while (s.endsWith(QLatin1Char('0')) && s.indexOf(QLatin1Char('.')) < s.size() - 2)
        s.chop(1);
    return s.replace(QLatin1Char('.'), QLocale().decimalPoint());
}

} // namespace

SWEDA5000::SWEDA5000(EcrState &stato) : SwedaComandi(stato, profilo(), regole())
{
    // The 5000 has no delays: the link's pauses are all 0.
    const SezioneSweda s(kModello);
    m_imp.GE_MODE = s.uno(QStringLiteral("GE_MODE"), "0");
    m_imp.DEBUG = s.uno(QStringLiteral("DEBUG"), "0");
    Stato().DebugAttivo = m_imp.DEBUG;
    s.intero(QStringLiteral("FC_MODE"), "0", m_imp.FC_MODE);
    WarnNoRtMode(Stato());
}

// Nothing is written to the line here; the confirm succeeds at once.
long SWEDA5000::InviaConferma() { return StatoEcr::Fatto; }

Currency SWEDA5000::PercentToValue(float Qta, Currency Prezzo, float Sconto)
{
    // Three pieces at 9.99 with 10 percent give 2.997, so 3.00. A negative percent gives a
    // negative value, which riga() types as a surcharge.
    return RoundCurrency(Currency::fromDouble(Prezzo.toDouble() * double(Qta) * double(Sconto) / 100.0), 2);
}

long SWEDA5000::riga(float Qta, Currency Prezzo, int Reparto, const QString &Descrizione, Currency ScontoValore,
                     float Sconto)
{
    const QByteArray quantita = testoImporto(RoundCurrency(Currency::fromDouble(std::fabs(double(Qta))), 3));
    const QByteArray prezzo = FormatCents(Prezzo);
    const QByteArray reparto = "R" + QByteArray::number(Reparto);
    long r = StatoEcr::Fatto;
    if (Qta < 0) {
        r = SendMinusKey();
        if (r != StatoEcr::Fatto)
            return r;
    }
    // A quantity of 1 is left out. For -1 the minus key goes first and then the number 1, because
    // quantita holds the absolute value.
    if (Qta != 1.0f) {
        r = SendNumberTesto(quantita, "* ", -1, false);
        if (r != StatoEcr::Fatto)
            return r;
    }
    // The description goes as given, only without control bytes: a CR in it
    // would end the line and start one of its own keys.
    QByteArray tasti = prezzo + reparto;
    // The blank keeps a description that starts with a digit apart from the department number: "R1
    // 2 CAFFE" must not become "R12 CAFFE".
    if (Stato().MaxTextLen > 0) {
        const QByteArray descrizione = protocollo::SenzaControlli(Descrizione, Stato().MaxTextLen);
        if (!descrizione.isEmpty())
            tasti += ' ' + descrizione;
    }
    Scrivi('X', tasti);
    r = WaitEot();
    if (r != StatoEcr::Fatto)
        return r;
    // A percent replaces whatever amount the caller passed.
    if (Sconto != 0.0f)
        ScontoValore = PercentToValue(Qta, Prezzo, Sconto);
    if (ScontoValore != Currency()) {
        // A positive value is a discount and needs the minus key; a negative one is typed without
        // it, as a surcharge.
        if (ScontoValore > Currency()) {
            r = SendMinusKey();
            if (r != StatoEcr::Fatto)
                return r;
        }
        r = SendNumberTesto(FormatCents(ScontoValore < Currency() ? -ScontoValore : ScontoValore), "GE", -1, false);
        if (r != StatoEcr::Fatto)
            return r;
    }
    if (Sconto > 0.0f)
        r = testo(QStringLiteral("(sconto ") + testoPercento(double(Sconto)) + QStringLiteral("%)"));
    else if (Sconto < 0.0f)
        r = testo(QStringLiteral("(magg. ") + testoPercento(std::fabs(double(Sconto))) + QStringLiteral("%)"));
    else
        r = StatoEcr::Fatto;
    // A new sale line makes an earlier subtotal out of date, so InviaTotale may need another one
    // before a kept code.
    SubtotaleInviato = false;
    return r;
}
