// Frames, packets and number keys of the Ditron link.
#include "fiscal/drivers/ditron/DitronFrame.h"

#include <cmath>

namespace ditron {

QByteArray DatiTasti(std::initializer_list<unsigned char> tasti)
{
    QByteArray d(1, kLetteraTasti);
    for (unsigned char t : tasti)
        d.append(char(t));
    return d;
}

unsigned char ByteControllo(unsigned char sequenza, const QByteArray &dati)
{
    // The check runs over the data as given, before any DLE is doubled, so a doubled DLE counts
    // once. Sequence 1 with the single byte "A" (65) gives 1 XOR 65 = 64, then XOR 3 = 67.
    unsigned char a = sequenza;
    for (char c : dati)
        a ^= static_cast<unsigned char>(c);
    return a ^ 3;
}

QByteArray Frame(unsigned char sequenza, const QByteArray &dati)
{
    QByteArray f;
    // Room for the worst case: every data byte doubled, plus ten for DLE STX, an escaped sequence
    // byte, three zeros, DLE ETX and the check byte.
    f.reserve(dati.size() * 2 + 10);
    f.append(DLE).append(STX);
    if (sequenza == static_cast<unsigned char>(DLE))
        f.append(DLE);
    f.append(char(sequenza)).append(3, '\0');
    for (char c : dati) {
        f.append(c);
        if (c == DLE)
            f.append(c);
    }
    f.append(DLE).append(ETX).append(char(ByteControllo(sequenza, dati)));
    return f;
}

PosizionePacchetto TrovaPacchetto(const QByteArray &buffer)
{
    PosizionePacchetto p;
    p.inizio = buffer.indexOf(QByteArray::fromRawData("\x10\x02", 2));
    // The search for the end starts past the two start bytes. With no start the end stays -1 as
    // well, so completo() is false in both cases.
    if (p.inizio >= 0)
        p.fine = buffer.indexOf(QByteArray::fromRawData("\x10\x03", 2), p.inizio + 2);
    return p;
}

int Pacchetto::posizioneTipo() const
{
    // An escaped sequence byte (DLE DLE) pushes everything after it one on.
    return m_dati.size() >= 3 && m_dati.at(2) == DLE ? 8 : 7;
}

char Pacchetto::tipo() const
{
    const int p = posizioneTipo();
    return m_dati.size() >= p ? m_dati.at(p - 1) : char(0);
}

int Pacchetto::byteDopoTipo(int n) const
{
    // Positions count from 1: with the type at 7, the first byte after it is 8, index 7. The
    // unsigned cast keeps bytes above 127 from turning negative and being taken for the -1 of a
    // missing byte.
    const int p = posizioneTipo() + n;
    return n >= 1 && m_dati.size() >= p ? int(static_cast<unsigned char>(m_dati.at(p - 1))) : -1;
}

QByteArray Pacchetto::testoDopoTipo(int n) const
{
    const int p = posizioneTipo();
    // The 1-based place of the type is also the index of the byte after it; mid() cuts at the
    // packet's end.
    return m_dati.size() > p ? m_dati.mid(p, n) : QByteArray();
}

QByteArray Tasti(const QString &testo)
{
    QByteArray k;
    k.reserve(testo.size());
    for (QChar c : testo) {
        // "12.50" becomes 1 2 13 5 10. A minus sign would come out as a zero key, so a sign needs
        // a key of its own, as DatiRiga does with Meno.
        if (c == QLatin1Char(',') || c == QLatin1Char('.'))
            k.append(char(Tasto::Separatore));
        else if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
            k.append(char(c.unicode() - u'0'));
        else
            k.append(char(Tasto::Zero));
    }
    return k;
}

QByteArray TastiDenaro(Currency valore) { return Tasti(valore.formatPlain(2)); }

QByteArray TastiQuantita(double quantita)
{
    const Currency q = Currency::fromDouble(quantita);
    // A quantity of 2 gives the one key 2, while 2.5 gives 2 13 5 10 10.
    return Tasti(q.formatPlain(q.rounded(0) == q ? 0 : 3));
}

QByteArray TastiPercentualeIntera(double percento)
{
    const QString t = Currency::fromDouble(percento).formatPlain(0);
    return t == QLatin1String("0") ? QByteArray() : Tasti(t);
}

QByteArray TastiPercentuale(double percento) { return Tasti(Currency::fromDouble(percento).formatPlain(2)); }

} // namespace ditron
