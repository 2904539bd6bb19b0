// Frames and answers of the Micrelec Edipos printers.
#include "fiscal/drivers/micrelec/MicrelecFrame.h"

#include "fiscal/modFiskora.h"
#include "fiscal/protocol/Testi.h"
#include "platform/Ansi.h"
#include "platform/AppError.h"

#include <cmath>

namespace micrelec {

namespace {

// The leading hexadecimal digits of a field; 0 when it begins with none.
int esadecimale(const QByteArray &campo)
{
    int v = 0;
    for (char c : campo) {
        // Lower-case letters are folded by subtracting 32, so "1a" and "1A" both give 1 * 16 + 10
        // = 26.
        const int cifra = QByteArray("0123456789ABCDEF").indexOf(char(c >= 'a' && c <= 'f' ? c - 32 : c));
        if (cifra < 0)
            break;
        v = v * 16 + cifra;
    }
    return v;
}

// The leading number of a status field, which must fit a byte.
int byteDiStato(const QByteArray &campo)
{
    const double v = std::nearbyint(ValEcr(QString::fromLatin1(campo)));
    // The range is negated so that a NaN, which fails both comparisons, is refused too.
    if (!(v >= 0 && v <= 255))
        throw AppError(Errori::kOverflow);
    return int(v);
}

} // namespace

QByteArray Checksum(const QByteArray &pacchetto)
{
    int somma = 0;
    // The cast keeps bytes from 0x80 up positive where char is signed; "a/" sums to 97 + 47 = 144
    // and gives "44".
    for (char c : pacchetto)
        somma = (somma + static_cast<unsigned char>(c)) % 256;
    return QByteArray::number(somma % 100).rightJustified(2, '0');
}

QByteArray Frame(const QByteArray &pacchetto) { return STX + pacchetto + Checksum(pacchetto) + ETX; }

Risposta Decodifica(const QByteArray &risposta)
{
    Risposta r;
    const QByteArray codice = protocollo::Campo(risposta, 2, 2).toUpper();
    r.occupato = codice == "1A" || codice == "0E";
    r.errore = esadecimale(codice);
    r.device = byteDiStato(protocollo::Campo(risposta, 5, 2));
    r.fiscale = byteDiStato(protocollo::Campo(risposta, 8, 2));
    if (risposta.size() > kLunghezzaMinima) {
        // STX and "ee/dd/ff/" take the first 10 characters and the last 4 are left out, so a
        // 20-character answer gives the 6 at positions 11 to 16.
        const QByteArray dati = risposta.mid(10, risposta.size() - 14);
        // With 14 characters the list exists but is empty; with 13 campi stays unset.
        r.campi = dati.isEmpty() ? QStringList() : FromAnsi(dati).split(QLatin1Char('/'));
    }
    return r;
}

QByteArray EstraiRisposta(const QByteArray &ricevuti)
{
    const qsizetype inizio = ricevuti.indexOf(STX, !ricevuti.isEmpty() && ricevuti.at(0) == ACK ? 1 : 0);
    if (inizio < 0)
        return QByteArray();
    const qsizetype fine = ricevuti.indexOf(ETX, inizio);
    // The length counts STX and ETX themselves; Decodifica relies on this minimum.
    if (fine < 0 || fine - inizio + 1 < kLunghezzaMinima)
        return QByteArray();
    return ricevuti.mid(inizio, fine - inizio + 1);
}

} // namespace micrelec
