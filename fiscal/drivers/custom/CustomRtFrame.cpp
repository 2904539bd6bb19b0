// The Custom RT frame and its checksum.
#include "fiscal/drivers/custom/CustomRtFrame.h"

#include "platform/AppError.h"

namespace customrt {

namespace {
// STX, three characters, the four of the command echo, two checksum digits.
constexpr int kMinRisposta = 10;

int somma(const QByteArray &corpo)
{
    int s = 0;
    for (char c : corpo) {
        s += static_cast<unsigned char>(c);
        if (s > 32767)
            throw AppError(Errori::kOverflow);
    }
    return s;
}
} // namespace

QByteArray Checksum(const QByteArray &corpo)
{
    return QByteArray::number(somma(corpo) % 100).rightJustified(2, '0');
}

QByteArray Messaggio(const QByteArray &gruppo, const QByteArray &numero, const QByteArray &dati)
{
    const QByteArray corpo = QByteArray("000") + gruppo + numero + dati;
    return STX + corpo + Checksum(corpo) + ETX;
}

bool RispostaValida(const QByteArray &senzaEtx)
{
    if (senzaEtx.size() < kMinRisposta || senzaEtx.at(0) != STX)
        return false;
    const QByteArray corpo = senzaEtx.mid(1, senzaEtx.size() - 3);
    int s = 0;
    for (char c : corpo)
        s += static_cast<unsigned char>(c);   // an answer's sum is only compared, never overflows
    return QByteArray::number(s % 100).rightJustified(2, '0') == senzaEtx.right(2);
}

} // namespace customrt
