// The Epson FP frame, its numbers and its text lines.
#include "fiscal/drivers/epson/EpsonFpFrame.h"

#include <QLocale>
#include <cmath>
#include <cstdlib>

namespace epsonfp {

namespace {
QString senzaZeriFinali(QString s)
{
    // Zeros go only from behind a decimal point, so "100" keeps its own, while "12.500000" becomes
    // "12.5" and "3.000000" loses the point as well.
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s;
}

QString segnato(QString s)
{
    // The sign comes off first so that the test for "0." sees the digits: "-0.5" becomes "-.5" and
    // "0.5" becomes " .5".
    const bool negativo = s.startsWith(QLatin1Char('-'));
    if (negativo)
        s.remove(0, 1);
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    return (negativo ? QStringLiteral("-") : QStringLiteral(" ")) + s;
}

QString breve(QString s) { return s.replace(QLatin1Char('.'), QLatin1Char(',')); }

QString testoSingolo(double v) { return senzaZeriFinali(QString::number(float(v), 'f', 6)); }
QString testoValuta(Currency c) { return senzaZeriFinali(c.formatPlain(4)); }
} // namespace

QByteArray Checksum(const QByteArray &corpo)
{
    unsigned s = 0;
    // Where char is signed, a code above 127 would otherwise lower the sum.
    for (char c : corpo)
        s += static_cast<unsigned char>(c);
    return QByteArray::number(s % 100).rightJustified(2, '0');
}

QByteArray Frame(int sequenza, const QByteArray &tipo, const QByteArray &codice, const QByteArray &dati)
{
    // For sequence 1, type "1", code "074" and data "01" the body is "01E107401". Its codes add up
    // to 467, so "67" goes before ETX; STX and ETX are not summed.
    const QByteArray corpo = Cifre(sequenza, 2) + 'E' + tipo + codice + dati;
    return STX + corpo + Checksum(corpo) + ETX;
}

int ProssimaSequenza(int n)
{
    // After 99 the remainder is 0, which is replaced by 1.
    const int s = (n + 1) % 100;
    return s == 0 ? 1 : s;
}

QByteArray Cifre(long long valore, int cifre)
{
    // Padding never cuts: Cifre(100, 2) is "100" and would shift the fields behind it, so a caller
    // with a fixed field checks the range first.
    const QByteArray assoluto = QByteArray::number(std::llabs(valore)).rightJustified(cifre, '0');
    return valore < 0 ? '-' + assoluto : assoluto;
}

// Rounding first leaves whole cents for the division: 12.50 becomes "000001250".
QByteArray Importo(Currency c) { return Cifre(c.rounded(2).raw() / (Currency::kScale / 100), 9); }

QByteArray Quantita(double q) { return Cifre(std::llround(q * 1000.0), 7); }

QByteArray Percentuale(double p) { return Cifre(std::llround(p * 100.0), 4); }

QByteArray Campo(const QByteArray &testo, int larghezza) { return testo.leftJustified(larghezza, ' ', true); }

QString Segnato(double v) { return segnato(testoSingolo(v)); }
QString Segnato(Currency c) { return segnato(testoValuta(c)); }
QString Breve(double v) { return breve(testoSingolo(v)); }
QString Breve(Currency c) { return breve(testoValuta(c)); }
QString DueDecimali(Currency c) { return c.format(2, false); }
QString Raggruppato(Currency c) { return c.format(2, true); }

QString RigaAllineata(const QString &etichetta, const QString &valore, int larghezza)
{
    const int spazi = larghezza - int(etichetta.size()) - int(valore.size());
    return etichetta + QString(spazi > 0 ? spazi : 0, QLatin1Char(' ')) + valore;
}

} // namespace epsonfp
