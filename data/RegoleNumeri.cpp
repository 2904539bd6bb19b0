// The shared number rules: leading-number reading and the VAT factor.
#include "data/RegoleNumeri.h"

#include <cmath>

namespace {

bool cifra(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

bool bianco(QChar c, BianchiIniziali b)
{
    switch (b) {
    case BianchiIniziali::Spazi:
        return c == QLatin1Char(' ');
    case BianchiIniziali::SpaziTab:
        return c == QLatin1Char(' ') || c == QLatin1Char('\t');
    case BianchiIniziali::Tutti:
        return c.isSpace();
    case BianchiIniziali::Ovunque:
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
    }
    return false;
}

// The leading number of `testo` as plain text ("-12.5e3"), its digits
// counted; "" when it has none.
struct Letto
{
    QString Testo;
    QString Intere;   // the whole part's digits as written
};

// Scans left to right and stops at the first character the rules do not allow. With signs and
// decimals on, "-12.50kg" gives Testo "-12.50" and Intere "12".
Letto leggi(const QString &testo, const RegoleNumero &r)
{
    QString s;
    // Blanks are dropped before the scan, so "1 234" reads as 1234; under the other rules the scan
    // stops at the inner blank and gives 1.
    if (r.Bianchi == BianchiIniziali::Ovunque) {
        s.reserve(testo.size());
        for (QChar c : testo) {
            if (!bianco(c, r.Bianchi))
                s.append(c);
        }
    } else {
        int i = 0;
        while (i < testo.size() && bianco(testo.at(i), r.Bianchi))
            ++i;
        s = testo.mid(i);
    }

    Letto l;
    const int n = s.size();
    int i = 0;
    QString num;
    if (r.Segno && i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        num.append(s[i++]);
    const int inizio = i;
    while (i < n && cifra(s[i]))
        num.append(s[i++]);
    l.Intere = s.mid(inizio, i - inizio);
    // One digit on either side of the point is enough: "12." and ".5" are numbers, while "." or a
    // lone sign gives an empty Letto.
    bool cifre = !l.Intere.isEmpty();
    if (r.Decimali && i < n && s[i] == QLatin1Char('.')) {
        num.append(s[i++]);
        while (i < n && cifra(s[i])) {
            num.append(s[i++]);
            cifre = true;
        }
    }
    if (!cifre)
        return {};
    if (r.Esponente && i < n
        && (s[i] == QLatin1Char('E') || s[i] == QLatin1Char('e') || s[i] == QLatin1Char('D')
            || s[i] == QLatin1Char('d'))) {
        QString esp = QStringLiteral("e");
        // The exponent is read with an index and a text of its own, so "12e+" leaves num at "12".
        int j = i + 1;
        if (j < n && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-')))
            esp.append(s[j++]);
        bool cifreEsp = false;
        while (j < n && cifra(s[j])) {
            esp.append(s[j++]);
            cifreEsp = true;
        }
        if (cifreEsp)   // an exponent without digits is no exponent
            num.append(esp);
    }
    l.Testo = num;
    return l;
}

} // namespace

double NumeroIniziale(const QString &testo, const RegoleNumero &regole)
{
    const Letto l = leggi(testo, regole);
    if (l.Testo.isEmpty())
        return 0.0;
    bool ok = false;
    const double v = l.Testo.toDouble(&ok);   // locale-independent
    // An overflow such as "1e999", with exponents allowed, ends here as 0 and not as infinity.
    return ok && std::isfinite(v) ? v : 0.0;
}

std::optional<qint64> InteroIniziale(const QString &testo, const RegoleNumero &regole)
{
    // Works on a copy with decimals and exponent off, so "12.9" is cut to 12, not rounded.
    RegoleNumero intere = regole;
    intere.Decimali = false;
    intere.Esponente = false;
    const Letto l = leggi(testo, intere);
    if (l.Testo.isEmpty())
        return 0;
    int zeri = 0;
    // Stops before the last digit, so "000" keeps one "0" to convert.
    while (zeri < l.Intere.size() - 1 && l.Intere.at(zeri) == QLatin1Char('0'))
        ++zeri;
    // Eighteen digits always fit a qint64, whose largest value has nineteen, so neither the
    // conversion nor the change of sign below can overflow.
    if (l.Intere.size() - zeri > kCifreIntere)
        return std::nullopt;
    const qint64 v = l.Intere.mid(zeri).toLongLong();
    return l.Testo.startsWith(QLatin1Char('-')) ? -v : v;
}

double FattoreIva(float aliquota, PrecisioneIva precisione)
{
    // Division and sum are both done in float and only the result is widened: a rate of 22 gives
    // about 1.2200000286, not 1.22. Widening earlier would change the figures.
    if (precisione == PrecisioneIva::Singola)
        return double(1.0f + aliquota / 100.0f);
    return 1.0 + double(aliquota) / 100.0;
}

double ScorporaIva(double lordo, float aliquota, PrecisioneIva precisione)
{
    return lordo / FattoreIva(aliquota, precisione);
}

double AggiungiIva(double netto, float aliquota, PrecisioneIva precisione)
{
    return netto * FattoreIva(aliquota, precisione);
}
