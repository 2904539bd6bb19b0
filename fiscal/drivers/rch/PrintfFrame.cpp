// Frame building and answer reading of the RCH PRINTF protocol.
#include "fiscal/drivers/rch/PrintfFrame.h"

#include <algorithm>

namespace rchprintf {

QByteArray Controllo(const QByteArray &corpo)
{
    // XOR of all the bytes: "C1" is 0x43 and 0x31, which gives 0x72 and so "72". An empty `corpo`
    // gives "00".
    unsigned x = 0;
    for (char c : corpo)
        x ^= static_cast<unsigned char>(c);
    return QByteArray::number(x, 16).toUpper().rightJustified(2, '0');
}

QByteArray Frame(FormaFrame forma, char comando, const QByteArray &dati, int sequenza)
{
    const bool onda = forma == FormaFrame::Onda;
    QByteArray f;
    f.reserve(dati.size() + 16);
    f += STX;
    f += "01";
    // The count takes in the data and the sequence digit, plus the blank on the Onda: "C1" gives
    // "003" or "004".
    f += QByteArray::number(dati.size() + (onda ? 2 : 1)).rightJustified(3, '0');
    f += 'N';
    f += comando;
    f += dati;
    if (onda)
        f += ' ';
    // The second modulo keeps a negative number a digit: -3 gives 7.
    f += char('0' + (sequenza % 10 + 10) % 10);
    // The check covers everything from the STX to the sequence digit, so it is worked out before
    // the ETX is added.
    f += Controllo(f);
    f += ETX;
    return f;
}

qsizetype FineRisposta(const QByteArray &buffer)
{
    const qsizetype inizio = buffer.indexOf(STX);
    return inizio < 0 ? -1 : buffer.indexOf(ETX, inizio);
}

bool DatiRisposta(const QByteArray &buffer, QByteArray &dati)
{
    dati.clear();
    const qsizetype inizio = buffer.indexOf(STX);
    if (inizio < 0)
        return false;
    // The length digits, read as the number they begin with.
    int lunghezza = 0;
    for (qsizetype i = inizio + 3; i < inizio + 6 && i < buffer.size(); ++i) {
        const char c = buffer.at(i);
        if (c < '0' || c > '9')
            break;
        lunghezza = lunghezza * 10 + (c - '0');
    }
    qsizetype fine = buffer.indexOf(ETX, inizio);
    if (fine < 0)
        fine = buffer.size();
    const qsizetype da = inizio + 7;
    // A frame too short to carry data still counts as an answer, with `dati` left empty.
    if (da >= fine)
        return true;
    dati = buffer.mid(da, std::min<qsizetype>(lunghezza, fine - da));
    return true;
}

} // namespace rchprintf
