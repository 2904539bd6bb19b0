// Sanitiser, bounded reads and buffers of the printer protocols.
#include "fiscal/protocol/Testi.h"

#include "fiscal/modFiskora.h"
#include "platform/Ansi.h"

namespace protocollo {

QByteArray TestoSicuro(const QString &testo, int livello, int limite, const QByteArray &delimitatori, bool maiuscolo)
{
    // CleanPrinterText also trims the variable it is given, so it works on a copy.
    QString t = testo;
    const QString pulito = CleanPrinterText(t, livello, maiuscolo);
    QByteArray out;
    const QByteArray ansi = ToAnsi(pulito);
    out.reserve(ansi.size());
    for (char c : ansi) {
        // Where char is signed, accented letters would be negative and fall under the 0x20 test.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || delimitatori.contains(c))
            continue;
        out.append(c);
    }
    // Cutting last means the removed bytes do not use up the limit.
    if (limite >= 0 && out.size() > limite)
        out.truncate(limite);
    return out;
}

QByteArray SoloStampabili(const QString &testo, int limite)
{
    QByteArray out;
    const QByteArray ansi = ToAnsi(testo);
    out.reserve(ansi.size());
    for (char c : ansi) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u != 0x7F)
            out.append(c);
    }
    if (limite >= 0 && out.size() > limite)
        out.truncate(limite);
    return out;
}

QByteArray CodiceSicuro(const QString &codice, int limite)
{
    QByteArray out;
    for (QChar c : codice) {
        const char16_t u = c.unicode();
        // The test is on ASCII ranges, so an accented letter is dropped, not converted: "ab-12c"
        // with a limit of 4 gives "AB12".
        if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z'))
            out.append(char(u >= u'a' ? u - 32 : u));
    }
    if (limite >= 0 && out.size() > limite)
        out.truncate(limite);
    return out;
}

QByteArray Campo(const QByteArray &risposta, int posizione, int lunghezza)
{
    // The sum is made in qsizetype so that a large length does not overflow an int. Position 3
    // with length 2 needs an answer of at least 4 bytes.
    if (posizione < 1 || lunghezza < 0 || qsizetype(posizione - 1) + lunghezza > risposta.size())
        return QByteArray();
    return risposta.mid(posizione - 1, lunghezza);
}

bool BufferLimitato::Aggiungi(const QByteArray &pezzo)
{
    // A piece is taken whole or not at all: with a cap of 10 and 8 bytes held, 2 more fit and 3
    // are refused. Bytes already in the caller's array count too.
    if (m_dati.size() + pezzo.size() > m_cap) {
        m_traboccato = true;
        return false;
    }
    m_dati.append(pezzo);
    return true;
}

} // namespace protocollo
