// The counters of the on-screen printers in the per-user settings, and the
// number forms of their printed lines.
#include "fiscal/ContatoriDemo.h"

#include "fiscal/FiscalDriver.h"
#include "fiscal/modFiskora.h"
#include "platform/AppError.h"
#include "platform/UserSettings.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace {
// Keeps money and whole-number counters as text in one section of the per-user settings, with the
// range checks, rounding and line layouts that go with them. Text from the store passes through
// importo or numero, which turn a bad value into an AppError; amounts go back as the comma form
// TestoImporto makes. Totali loads its set from one Memoria, books payments in memory through
// Registra, and hands the whole set to ScriviVoci in Scrivi; a booking not followed by that call
// is lost. The formatting and arithmetic functions keep no state.
const QString kApplicazione = QStringLiteral("QUINDARO");

QString leggi(const QString &chiave, const QString &def)
{
    return GetSetting(kApplicazione, QString::fromLatin1(ContatoriDemo::kSezione), chiave, def);
}

// Decimal point to comma, for the forms QString::number gives.
QString conVirgola(QString s)
{
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}
} // namespace

namespace ErroreDemo {
void Overflow() { throw AppError(Errori::kOverflow); }
void IndiceFuoriIntervallo() { throw AppError(Errori::kIndiceFuoriIntervallo); }
void TipoNonCorrispondente() { throw AppError(Errori::kTipoNonCorrispondente); }

long Somma32(long a, long b)
{
    // Widened before adding: where long has 32 bits, the sum itself would overflow before the
    // check could see it. 2147483647 + 1 is held here as 2147483648 and throws.
    const long long s = static_cast<long long>(a) + b;
    if (s > std::numeric_limits<int32_t>::max() || s < std::numeric_limits<int32_t>::min())
        Overflow();
    return static_cast<long>(s);
}

int Somma16(int a, int b)
{
    // 32767 + 1 is held as 32768 and refused, so a 16-bit counter stops at its limit and does not
    // wrap to a negative number.
    const long s = static_cast<long>(a) + b;
    if (s > std::numeric_limits<int16_t>::max() || s < std::numeric_limits<int16_t>::min())
        Overflow();
    return static_cast<int>(s);
}

int Indice(long i)
{
    // Checked while still a long, before narrowing to int could change the value: 0 and 19 pass,
    // -1 and 20 throw.
    if (i < 0 || i >= ContatoriDemo::kReparti)
        IndiceFuoriIntervallo();
    return static_cast<int>(i);
}
} // namespace ErroreDemo

namespace ContatoriDemo {
namespace {

Currency importo(const QString &testo)
{
    Currency c;
    if (!Currency::parse(testo, c))
        ErroreDemo::TipoNonCorrispondente();
    return c;
}

long numero(const QString &letto)
{
    const QString testo = letto.trimmed();
    bool ok = false;
    // Plain digits take this path; text with a fraction, such as "2,5", fails here and is tried as
    // an amount below.
    const qlonglong n = testo.toLongLong(&ok);
    long long valore = n;
    if (!ok) {
        Currency c;
        if (!Currency::parse(testo, c)) {
            // A run of digits too long for an amount is still a number, too big.
            bool soloCifre = !testo.isEmpty();
            for (QChar ch : testo)
                soloCifre = soloCifre && (ch.isDigit() || ch == QLatin1Char('-'));
            if (soloCifre)
                ErroreDemo::Overflow();
            ErroreDemo::TipoNonCorrispondente();
        }
        // Rounded to whole units first, so the integer division has no fraction left to cut off.
        valore = c.roundedEven(0).raw() / Currency::kScale;
    }
    // Both paths meet at this check: "3000000000" converts well to 64 bits but is beyond the 32
    // bits a counter may hold.
    if (valore > std::numeric_limits<int32_t>::max() || valore < std::numeric_limits<int32_t>::min())
        ErroreDemo::Overflow();
    return static_cast<long>(valore);
}

} // namespace

Currency LeggiImporto(const QString &chiave)
{
    return importo(leggi(chiave, QStringLiteral("0")));
}

void ScriviImporto(const QString &chiave, Currency valore)
{
    SaveSetting(kApplicazione, QString::fromLatin1(kSezione), chiave, TestoImporto(valore));
}

std::pair<QString, QString> VoceImporto(const QString &chiave, Currency valore)
{
    return {chiave, TestoImporto(valore)};
}

std::pair<QString, QString> VoceNumero(const QString &chiave, long valore)
{
    return {chiave, QString::number(valore)};
}

void ScriviVoci(const Voci &voci)
{
    SaveSettings(kApplicazione, QString::fromLatin1(kSezione), voci);
}

long LeggiNumero(const QString &chiave, long def)
{
    // The default travels as text through the same conversion and range check as a stored value.
    return numero(leggi(chiave, QString::number(def)));
}

// The section is taken here; Importo and Numero answer from m_sezione, so a later save needs a new
// Memoria to be seen.
Memoria::Memoria() : m_sezione(kApplicazione, QString::fromLatin1(kSezione)) {}

Currency Memoria::Importo(const QString &chiave) const
{
    return importo(m_sezione.value(chiave, QStringLiteral("0")));
}

long Memoria::Numero(const QString &chiave, long def) const
{
    return numero(m_sezione.value(chiave, QString::number(def)));
}

void ScriviNumero(const QString &chiave, long valore)
{
    SaveSetting(kApplicazione, QString::fromLatin1(kSezione), chiave, QString::number(valore));
}

QString TestoImporto(Currency valore)
{
    // Fixed at four decimals, then the idle zeros go: "1234,5000" becomes "1234,5", and "0,0000"
    // becomes "0," and then "0". The comma test protects whole numbers: without it "100" would
    // shrink to "1".
    QString s = valore.format(4, false);
    if (s.contains(QLatin1Char(','))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char(',')))
            s.chop(1);
    }
    return s;
}

QString ChiaveReparto(int i) { return QStringLiteral("REPARTO%1").arg(i); }
QString ChiaveTotale(int i) { return QStringLiteral("TOTALE%1").arg(i); }

void Totali::Leggi() { Leggi(Memoria()); }

// Replaces the totals held in memory, so bookings not yet saved are dropped. A stored text that is
// no amount throws midway, with the totals before it already replaced.
void Totali::Leggi(const Memoria &memoria)
{
    for (int i = 0; i < kReparti; ++i) {
        reparti[size_t(i)] = memoria.Importo(ChiaveReparto(i));
        numerati[size_t(i)] = memoria.Importo(ChiaveTotale(i));
    }
    contante = memoria.Importo(QStringLiteral("CONTANTE"));
    assegni = memoria.Importo(QStringLiteral("ASSEGNI"));
    carteCredito = memoria.Importo(QStringLiteral("CARTECREDITO"));
    bancomat = memoria.Importo(QStringLiteral("BANCOMAT"));
    credito = memoria.Importo(QStringLiteral("CREDITO"));
}

void Totali::Scrivi(const Voci &altre) const
{
    Voci voci;
    for (int i = 0; i < kReparti; ++i) {
        voci.append(VoceImporto(ChiaveReparto(i), reparti[size_t(i)]));
        voci.append(VoceImporto(ChiaveTotale(i), numerati[size_t(i)]));
    }
    voci.append(VoceImporto(QStringLiteral("CONTANTE"), contante));
    voci.append(VoceImporto(QStringLiteral("ASSEGNI"), assegni));
    voci.append(VoceImporto(QStringLiteral("CARTECREDITO"), carteCredito));
    voci.append(VoceImporto(QStringLiteral("BANCOMAT"), bancomat));
    voci.append(VoceImporto(QStringLiteral("CREDITO"), credito));
    ScriviVoci(voci + altre);
}

// Touches the store alone: no Totali object changes, so a caller that holds one must clear its own
// copy.
void Totali::AzzeraMemorizzati(const Voci &altre)
{
    // The same text TestoImporto gives for a zero amount, and one that numero reads as 0 for the
    // receipt number.
    const QString zero = QStringLiteral("0");
    Voci voci;
    for (int i = 0; i < kReparti; ++i) {
        voci.append({ChiaveReparto(i), zero});
        voci.append({ChiaveTotale(i), zero});
    }
    for (const char *k : {"CONTANTE", "ASSEGNI", "CARTECREDITO", "BANCOMAT", "CREDITO", "NUMEROSCONTRINO"})
        voci.append({QString::fromLatin1(k), zero});
    ScriviVoci(voci + altre);
}

QString Totali::Registra(const QString &totType, long totNum, Currency pagato)
{
    // A named kind wins over the number: once the code matches, totNum is ignored.
    const std::pair<const char *, Currency *> nominati[] = {
        {TipoTotale::Contante, &contante},         {TipoTotale::Assegni, &assegni},
        {TipoTotale::CarteCredito, &carteCredito}, {TipoTotale::Bancomat, &bancomat},
        {TipoTotale::Credito, &credito}};
    for (const auto &[codice, totale] : nominati) {
        if (totType == QLatin1String(codice)) {
            *totale += pagato;
            return NomeStampatoTotale(totType);
        }
    }
    if (totNum == 0) {
        contante += pagato;
        return NomeStampatoTotale(QString::fromLatin1(TipoTotale::Contante));
    }
    // Indice runs before the addition, so a number outside 0..19 throws with no total changed; 3
    // adds to numerati[3] and answers "TOTALE 3".
    numerati[size_t(ErroreDemo::Indice(totNum))] += pagato;
    return QStringLiteral("TOTALE %1").arg(totNum);
}

std::vector<std::pair<QString, Currency>> Totali::VociRapporto() const
{
    std::vector<std::pair<QString, Currency>> voci = {{QStringLiteral("CONTANTE"), contante},
                                                      {QStringLiteral("ASSEGNI"), assegni},
                                                      {QStringLiteral("CAR.CRED."), carteCredito},
                                                      {QStringLiteral("BANCOMAT"), bancomat}};
    // Starts at 1 because Registra books number 0 as cash.
    for (int i = 1; i <= 9; ++i)
        voci.emplace_back(QStringLiteral("TOTALE %1").arg(i), numerati[size_t(i)]);
    voci.emplace_back(QStringLiteral("CREDITO"), credito);
    return voci;
}

// With 20,00 due and 50,00 offered, dovuto passes through -30,00 to 0, resto becomes 30,00 and the
// answer is the full 50,00: the caller must still take the change off what it books. resto is
// written only on overpayment, so it has to be cleared before a new document.
Currency Salda(Currency &dovuto, Currency importo, Currency &resto)
{
    if (importo <= Currency()) {
        const Currency pagato = dovuto;
        dovuto = Currency();
        return pagato;
    }
    dovuto -= importo;
    if (dovuto < Currency()) {
        resto = -dovuto;
        dovuto = Currency();
    }
    return importo;
}

} // namespace ContatoriDemo

namespace FormatoScontrino {

QString Importo(Currency valore) { return valore.format(2, false); }
QString ImportoRaggruppato(Currency valore) { return valore.format(2, true); }

QString QuattroCifre(long n)
{
    // Widened before the sign change, which the lowest 32-bit value would not survive. -5 gives
    // "-0005"; 12345 keeps its five digits, as padding never cuts.
    const QString cifre = QString::number(n < 0 ? -static_cast<long long>(n) : n).rightJustified(4, QLatin1Char('0'));
    return n < 0 ? QLatin1Char('-') + cifre : cifre;
}

QString NumeroSingolo(float v)
{
    // A whole quantity of fewer than seven digits comes out as its digits
    // alone, which the general form takes ten times as long to find.
    constexpr float kCifre = 1e7f;
    // NaN fails the equality and infinity the bound, so the cast receives only whole numbers that
    // fit.
    if (v == std::trunc(v) && std::fabs(v) < kCifre)
        return QString::number(qint64(v));
    // Seven digits hide what widening a float to double brings out: 0.1f prints as "0,1".
    return conVirgola(QString::number(double(v), 'g', 7));
}

QString NumeroDoppio(double v) { return conVirgola(QString::number(v, 'g', 15)); }

QString RigaImporto(const QString &etichetta, const QString &importo, int larghezza)
{
    // "TOTALE" and "1.234,50" on 30 characters leave 30 - 6 - 8 = 16 blanks. When the texts are
    // too long, nothing is cut and the line grows past larghezza.
    int blanks = larghezza - int(etichetta.length()) - int(importo.length());
    if (blanks < 0)
        blanks = 1;
    return etichetta + QString(blanks, QLatin1Char(' ')) + importo;
}

QString TitoloCentrato(const QString &titolo, int larghezza)
{
    // "RAPPORTO TOTALI" has 15 characters: (30 - 15) / 2.0 is 7.5, which becomes 8 blanks. A title
    // wider than the line gets none.
    const int n = int(std::nearbyint((larghezza - titolo.length()) / 2.0));
    return QString(std::max(0, n), QLatin1Char(' ')) + titolo;
}

} // namespace FormatoScontrino

namespace CalcoloDemo {

void ScontiSubtotale(const Currency &totale, Currency ScontoValore, float Sconto,
                     const std::function<void(Currency ammontare, const QString &etichetta)> &applica)
{
    using FormatoScontrino::NumeroSingolo;
    // Computed at each use because applica moves totale, which must therefore be a reference to
    // the live total. With 200,00, an amount discount of 20,00 and Sconto -5, the surcharge is
    // taken of 180,00 and comes to +9,00.
    auto percentuale = [&]() { return -RoundCurrency(DaDouble(totale.toDouble() * double(Sconto) / 100.0), 2); };
    if (Sconto > 0)
        applica(percentuale(), QStringLiteral("sconto ") + NumeroSingolo(Sconto) + QStringLiteral("% "));
    if (ScontoValore > Currency())
        applica(-ScontoValore, QStringLiteral("Sconto "));
    if (Sconto < 0)
        applica(percentuale(), QStringLiteral("Magg. ") + NumeroSingolo(Sconto) + QStringLiteral("% "));
    if (ScontoValore < Currency())
        applica(-ScontoValore, QStringLiteral("Maggior. "));
}

Currency DaDouble(double v)
{
    const double scalato = std::nearbyint(v * Currency::kScale);
    // NaN needs the explicit test, as it would pass the comparison. The bound lies just under the
    // 64-bit limit, so the cast below cannot overflow.
    if (!std::isfinite(scalato) || std::fabs(scalato) > 9.2e18)
        ErroreDemo::Overflow();
    return Currency::fromRaw(static_cast<int64_t>(scalato));
}

Currency Prodotto(Currency a, Currency b)
{
    // Both raws carry the scale, so the product carries it twice and one division takes it off;
    // 128 bits hold any product of two 64-bit raws.
    const __int128 p = static_cast<__int128>(a.raw()) * b.raw();
    __int128 q = p / Currency::kScale;
    const __int128 r = p % Currency::kScale;
    const __int128 doppioResto = (r < 0 ? -r : r) * 2;
    // A tie moves only an odd quotient: 0,0003 × 0,5 leaves 1 and a half and becomes 0,0002, while
    // 0,0001 × 0,5 becomes 0. The direction comes from p, since q may be 0 for a negative product.
    if (doppioResto > Currency::kScale || (doppioResto == Currency::kScale && (q % 2) != 0))
        q += (p < 0) ? -1 : 1;
    return Currency::fromRaw(static_cast<int64_t>(q));
}

Currency Quota(Currency importo, Currency reparto, Currency totale)
{
    // An adjustment of -20,00 with 150,00 out of 200,00 gives -3000 / 200 = -15,00.
    return DaDouble(Prodotto(importo, reparto).toDouble() / totale.toDouble());
}

} // namespace CalcoloDemo
