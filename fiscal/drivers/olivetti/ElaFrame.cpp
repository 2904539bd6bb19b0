// The Olivetti ELA frame, its answer and its number forms.
#include "fiscal/drivers/olivetti/ElaFrame.h"

#include "fiscal/protocol/Testi.h"
#include "platform/AppError.h"

#include <cmath>

namespace ela {

namespace {
// STX, the code's length character, a one-digit code, the sum and ETX.
constexpr int kMinRisposta = 7;
constexpr long kMaxSomma16 = 32767;
constexpr int kCifreSingola = 7;

// The length behind a length character: its byte value less 32, so '%' (37) gives 5 and a blank
// gives 0.
int lunghezzaDi(char c)
{
    // The cast matters from a length of 96 up: the character is then 128 or more and would be
    // negative where char is signed.
    const int n = static_cast<unsigned char>(c) - 32;
    if (n < 0)
        throw AppError(Errori::kArgomentoNonValido);
    return n;
}
} // namespace

QByteArray ConLunghezza(const QByteArray &testo)
{
    if (testo.size() > kMaxCampo)
        throw AppError(Errori::kArgomentoNonValido);
    return char(32 + testo.size()) + testo;
}

QByteArray Corpo(const QByteArray &codice, const std::vector<QByteArray> &campi, int minCampi)
{
    QByteArray corpo = ConLunghezza(codice);
    for (size_t k = 0; k < campi.size(); ++k) {
        // k counts from 0 and minCampi from 1. With minCampi 2 an empty second field still goes
        // out as a bare blank, while an empty third ends the body, whatever follows it.
        if (campi[k].isEmpty() && int(k) + 1 > minCampi)
            break;
        corpo += ConLunghezza(campi[k]);
    }
    return corpo;
}

QByteArray CorpoFinoAllUltimo(const QByteArray &codice, const std::vector<QByteArray> &campi)
{
    // Position of the last filled field, counted from 1: for "1", "", "3", "" it is 3, so Corpo
    // keeps the empty second field and stops at the fourth.
    int ultimo = 0;
    for (size_t k = 0; k < campi.size(); ++k) {
        if (!campi[k].isEmpty())
            ultimo = int(k) + 1;
    }
    return Corpo(codice, campi, ultimo);
}

long Somma(const QByteArray &corpo)
{
    long s = 0;
    for (char c : corpo)
        s += static_cast<unsigned char>(c);
    return s;
}

QByteArray Frame(const QByteArray &corpo)
{
    // The mask keeps the sum to four digits, which the readers rely on when they cut the tail. The
    // body of a bare "112" is 35 + 49 + 49 + 50 = 183, sent as 00B7.
    const QByteArray cifre = QByteArray::number(qlonglong(Somma(corpo) & 0xFFFF), 16).toUpper().rightJustified(4, '0');
    return STX + corpo + cifre + ETX;
}

QByteArray BuildFrame(const QByteArray &corpo)
{
    if (Somma(corpo) > kMaxSomma16)
        throw AppError(Errori::kOverflow);
    return Frame(corpo);
}

Risposta LeggiRisposta(const QByteArray &frame)
{
    if (frame.size() < kMinRisposta)
        throw AppError(Errori::kArgomentoNonValido);
    // Takes off STX in front and the four sum digits with ETX behind. The seven-byte minimum
    // leaves at least one byte here, so at(0) is valid.
    const QByteArray interno = frame.mid(1, frame.size() - 6);
    Risposta r;
    const int c = lunghezzaDi(interno.at(0));
    r.codice = interno.mid(1, c);
    qsizetype pos = 1 + c;
    for (int k = 0; k < 4 && pos < interno.size(); ++k) {
        // The fourth length character counts only with a text after it.
        if (k == 3 && pos + 1 >= interno.size())
            break;
        const int n = lunghezzaDi(interno.at(pos));
        r.campi[k] = interno.mid(pos + 1, n);
        // An empty field moves on by its length character alone. A length past the end puts pos
        // beyond the text, which ends the loop.
        pos += 1 + n;
    }
    return r;
}

QByteArray PrimoFrame(const QByteArray &buffer)
{
    const qsizetype inizio = buffer.indexOf(STX);
    if (inizio < 0)
        return QByteArray();
    // The search starts at the STX, so a stray ETX in front of it cannot close the frame.
    const qsizetype fine = buffer.indexOf(ETX, inizio);
    if (fine < 0)
        return QByteArray();
    return buffer.mid(inizio, fine - inizio + 1);
}

QString NumeroBreve(double valore, QChar separatore, bool senzaZero)
{
    if (!std::isfinite(valore))
        return QStringLiteral("0");
    QString s = QString::number(valore, 'g', kCifreSingola);
    if (s.contains(QLatin1Char('e'))) {
        // Seven significant digits written out in full, as the printers read them.
        const int esponente = int(std::floor(std::log10(std::fabs(valore))));
        // 0.00001234 has exponent -5, hence 11 decimals: 0.00001234000, trimmed below to
        // 0.00001234. From 10000000 up the count is held at 0.
        const int decimali = std::max(0, kCifreSingola - 1 - esponente);
        s = QString::number(valore, 'f', decimali);
        if (s.contains(QLatin1Char('.'))) {
            while (s.endsWith(QLatin1Char('0')))
                s.chop(1);
            if (s.endsWith(QLatin1Char('.')))
                s.chop(1);
        }
    }
    if (senzaZero) {
        if (s.startsWith(QLatin1String("0.")))
            s.remove(0, 1);
        else if (s.startsWith(QLatin1String("-0.")))
            s.remove(1, 1);
    }
    // Replaced last, because the tests above look for the point.
    s.replace(QLatin1Char('.'), separatore);
    return s;
}

QString ImportoBreve(Currency valore, QChar separatore, bool senzaZero)
{
    QString s = valore.formatPlain(4);
    // The zeros are cut only as far as the point, so 100.0000 becomes 100 and 12.5000 becomes
    // 12.5.
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    if (senzaZero) {
        if (s.startsWith(QLatin1String("0.")))
            s.remove(0, 1);
        else if (s.startsWith(QLatin1String("-0.")))
            s.remove(1, 1);
    }
    s.replace(QLatin1Char('.'), separatore);
    return s;
}

QByteArray Importo(Currency valore) { return valore.formatPlain(2).toLatin1(); }

QByteArray ImportoVirgola(Currency valore) { return valore.format(2, false).toLatin1(); }

QByteArray Testo(const QString &testo, int limite)
{
    // A limit above kMaxCampo is lowered to it, so the text fits behind one length character.
    return protocollo::SenzaControlli(testo, limite < 0 ? kMaxCampo : std::min(limite, kMaxCampo));
}

} // namespace ela
