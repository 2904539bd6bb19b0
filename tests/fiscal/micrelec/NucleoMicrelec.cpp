// The protocol core of the fake Micrelec Edipos printer.
#include "NucleoMicrelec.h"

namespace {
constexpr char STX = '\x02', ETX = '\x03', ENQ = '\x05', ACK = '\x06', NAK = '\x15', CAN = '\x18';
}

// Adds the bytes modulo 256, then keeps the remainder by 100 as two digits: "a/" sums to 144 and
// gives "44". The cast matters where char is signed, since 0xE8 would otherwise count as -24.
QByteArray NucleoMicrelec::Checksum(const QByteArray &testo)
{
    int s = 0;
    for (char c : testo)
        s = (s + static_cast<unsigned char>(c)) % 256;
    return QByteArray::number(s % 100).rightJustified(2, '0');
}

QByteArray NucleoMicrelec::FrameRisposta(const QByteArray &errore, const QByteArray &device,
                                         const QByteArray &fiscale, const std::vector<QByteArray> &campi)
{
    // Every field, the last one too, is closed by "/". No fields and one empty field therefore
    // give different frames, of 13 and 14 bytes with two-character codes.
    QByteArray corpo = errore + '/' + device + '/' + fiscale + '/';
    for (const QByteArray &c : campi)
        corpo += c + '/';
    return STX + corpo + Checksum(corpo) + ETX;
}

MossaMicrelec NucleoMicrelec::Predefinita(const QByteArray &p)
{
    if (p == "a/")
        return MossaMicrelec::Risposta({"12345678", "0", "AB"});
    if (p == ",/10")
        return MossaMicrelec::Risposta({"1"});
    if (p == "e/")
        return MossaMicrelec::Risposta({"22.00", "10.00", "4.00", "5.00", "0.00"});
    if (p.startsWith("d/")) {
        // Drops "d/" and the closing "/": for "d/12/" the size is 5, so two characters are taken,
        // giving 12.
        const int d = p.mid(2, p.size() - 3).toInt();
        return MossaMicrelec::Risposta({"REPARTO " + QByteArray::number(d), QByteArray::number(d <= 4 ? d : 1)});
    }
    // Any other packet, such as a print command, succeeds without data.
    return MossaMicrelec::Risposta();
}

std::vector<QByteArray> NucleoMicrelec::ricevi(const QByteArray &bytes)
{
    std::vector<QByteArray> uscita;
    linea += bytes;
    // m_in keeps an unfinished frame between calls, so a frame may arrive in several pieces.
    m_in += bytes;
    while (!m_in.isEmpty()) {
        const char c = m_in.at(0);
        if (c != STX) {
            m_in.remove(0, 1);
            if (c == CAN) {
                ++can;
            } else if (c == ACK) {
                ++ack;
            } else if (c == ENQ) {
                ++enqRicevuti;
                // An ENQ is granted unless the test queued something else; an empty entry uses up
                // its turn and writes nothing.
                QByteArray a(1, ACK);
                if (!enq.empty()) {
                    a = enq.front();
                    enq.pop_front();
                }
                if (!a.isEmpty())
                    uscita.push_back(a);
            }
            continue;
        }
        const qsizetype fine = m_in.indexOf(ETX);
        // The frame has no ETX yet: its bytes stay in m_in for the next call.
        if (fine < 0)
            break;
        const QByteArray f = m_in.left(fine + 1);
        m_in.remove(0, fine + 1);
        // Four bytes are not packet: STX, two checksum digits and ETX.
        const QByteArray pacchetto = f.mid(1, f.size() - 4);
        // The size is tested first, because a frame such as STX ETX has no room for a checksum. A
        // bad frame gets a NAK, is not recorded and uses up no move.
        if (f.size() < 4 || Checksum(pacchetto) != f.mid(f.size() - 3, 2)) {
            ++frameErrati;
            uscita.push_back(QByteArray(1, NAK));
            continue;
        }
        // Recorded before the reply is chosen, so a frame the printer leaves unanswered is still
        // counted. The two lists share their indexes.
        pacchetti.push_back(pacchetto);
        frame.push_back(f);
        esegui(pacchetto, uscita);
    }
    return uscita;
}

void NucleoMicrelec::esegui(const QByteArray &pacchetto, std::vector<QByteArray> &uscita)
{
    MossaMicrelec m;
    // Queued moves come first, then the test's own rule, then the default printer.
    if (!mosse.empty()) {
        m = mosse.front();
        mosse.pop_front();
    } else {
        m = risposta ? risposta(pacchetto) : Predefinita(pacchetto);
    }
    switch (m.tipo) {
    case MossaMicrelec::Tipo::Risposta: {
        const QByteArray r = FrameRisposta(m.errore, m.device, m.fiscale, m.campi);
        if (m.insieme) {
            // One element of uscita is one write: here ACK and answer go together, below they go
            // separately.
            uscita.push_back(ACK + r);
        } else {
            uscita.push_back(QByteArray(1, ACK));
            uscita.push_back(r);
        }
        break;
    }
    case MossaMicrelec::Tipo::Nak:
        uscita.push_back(QByteArray(1, NAK));
        break;
    case MossaMicrelec::Tipo::SoloAck:
        uscita.push_back(QByteArray(1, ACK));
        break;
    case MossaMicrelec::Tipo::Silenzio:
        break;
    case MossaMicrelec::Tipo::Grezzo:
        for (const QByteArray &p : m.pezzi)
            uscita.push_back(p);
        break;
    }
}

