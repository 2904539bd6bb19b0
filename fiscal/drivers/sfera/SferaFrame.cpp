// The SFERA frame, the typing of numbers and the frame dump.
#include "fiscal/drivers/sfera/SferaFrame.h"

#include <charconv>
#include <cstdlib>

namespace sfera {

// Builds the bytes that go to the register and the text that shows them in the log. An amount
// passes through Numero, which gives its shortest decimal text, then EncodeDigits, which makes
// keys of it, then BuildFrame, which wraps them and closes with this XOR. The functions keep no
// state, so they can be called in any order.
char Controllo(const QByteArray &bytes)
{
    unsigned char x = 0;
    for (char c : bytes)
        x ^= static_cast<unsigned char>(c);
    return char(x);
}

// The drawer key 0x25 under "K" gives n = 2, so the length byte is 37: 02 25 4B 25 03, then the
// check 4A, which covers STX and ETX too. The longest body, 220, gives 255, the most one byte can
// hold.
QByteArray BuildFrame(const QByteArray &comando, const QByteArray &dati)
{
    const qsizetype n = comando.size() + dati.size();
    if (n > kMaxCorpo)
        return QByteArray();
    QByteArray f;
    f.reserve(n + 4);
    f.append(STX).append(char(n + kScartoLunghezza)).append(comando).append(dati).append(ETX);
    f.append(Controllo(f));
    return f;
}

// A minus sign vanishes as well: "-.5" and ".5" both give 0C 05.
QByteArray EncodeDigits(const QByteArray &testo)
{
    QByteArray out;
    out.reserve(testo.size());
    for (char c : testo) {
        if (c >= '0' && c <= '9')
            out.append(char(c - '0'));
        else if (c == '.' || c == ',')
            out.append(Tasto::Virgola);
    }
    return out;
}

namespace {
// "0.5" becomes ".5", "-0.5" becomes "-.5".
QByteArray senzaZeroIniziale(QByteArray t)
{
    if (t.startsWith("0."))
        t.remove(0, 1);
    else if (t.startsWith("-0."))
        t.remove(1, 1);
    return t;
}
}

QByteArray Numero(Currency valore)
{
    const int64_t raw = valore.raw();
    // Negated as unsigned, because the lowest int64 value has no positive counterpart and negating
    // it signed would overflow.
    const uint64_t assoluto = raw < 0 ? uint64_t(0) - uint64_t(raw) : uint64_t(raw);
    QByteArray t = QByteArray::number(qulonglong(assoluto / Currency::kScale));
    // Padded to four digits before the zeros are cut: for 1.05 the remainder 500 becomes "0500",
    // then "05". Unpadded it would read 1.5.
    QByteArray frazione = QByteArray::number(qulonglong(assoluto % Currency::kScale)).rightJustified(4, '0');
    while (frazione.endsWith('0'))
        frazione.chop(1);
    if (!frazione.isEmpty())
        t += '.' + frazione;
    if (raw < 0)
        t.prepend('-');
    return senzaZeroIniziale(t);
}

QByteArray Numero(float valore)
{
    char buf[64];
    // Without a precision, to_chars gives the fewest digits that read back as the same float: 0.1f
    // is "0.1". The fixed format keeps exponents out, whose digits would be typed as part of the
    // number.
    const auto r = std::to_chars(buf, buf + sizeof buf, valore, std::chars_format::fixed);
    if (r.ec != std::errc())
        return QByteArray("0");
    QByteArray t(buf, int(r.ptr - buf));
    if (t == "-0")
        t = "0";
    return senzaZeroIniziale(t);
}

QString NumeroLog(Currency valore)
{
    const QString t = QString::fromLatin1(Numero(valore));
    return valore.raw() < 0 ? t : QLatin1Char(' ') + t;
}

QString NumeroLog(float valore)
{
    const QString t = QString::fromLatin1(Numero(valore));
    return valore < 0 ? t : QLatin1Char(' ') + t;
}

namespace {
QString cella(unsigned char b)
{
    switch (b) {
    case 0x01: return QStringLiteral(" SOH");
    case 0x02: return QStringLiteral(" STX");
    case 0x03: return QStringLiteral(" ETX");
    case 0x04: return QStringLiteral(" EOT");
    case 0x05: return QStringLiteral(" ENQ");
    case 0x06: return QStringLiteral(" ACK");
    case 0x07: return QStringLiteral(" ERR");
    case 0x10: return QStringLiteral(" DLE");
    case 0x15: return QStringLiteral(" NAK");
    case 0x1B: return QStringLiteral(" SKIP");
    case 0x1E: return QStringLiteral(" RST");
    default: break;
    }
    if (b >= 0x20 && b <= 0x7E)
        return QStringLiteral("   ") + QChar(char16_t(b));
    return QStringLiteral("   .");
}
}

QStringList DumpFrame(const QByteArray &bytes)
{
    constexpr int kPerRiga = 10;
    QStringList righe;
    for (qsizetype i = 0; i < bytes.size(); i += kPerRiga) {
        const QByteArray pezzo = bytes.mid(i, kPerRiga);
        QString hex, car;
        for (char c : pezzo) {
            // Unsigned, or bytes from 0x80 up would become negative numbers and get a wrong hex
            // code.
            const auto b = static_cast<unsigned char>(c);
            hex += QString::number(b, 16).toUpper().rightJustified(4, QLatin1Char(' '));
            car += cella(b);
        }
        righe << hex + QStringLiteral(" -->") + car;
    }
    return righe;
}

} // namespace sfera
