// A 50-row receipt through the facade on a Ditron register (model 1),
// against the floor of that receipt: the time its bytes need on a 9600-baud
// line, both ways. The driver makes no pause of its own with its default
// settings, so the floor is the line's time alone.
//
// The register is a thread on the master side of a pseudo-terminal that
// takes every byte at line speed: it holds each frame for the time its bytes
// need on the wire, then sends its ACK and its status packet at the same
// speed, and counts the driver's ACKs as they cross. So the receipt's time
// is the wire's time and whatever the program adds; the floor counts the
// same bytes.
#include "BancoSeriale.h"

using namespace banco;

namespace {

constexpr int kPorta = 7;
constexpr char DLE = 0x10, STX = 0x02, ETX = 0x03, ACK = 0x06;

// The register's status packet: no error.
QByteArray statoOk(unsigned char sequenza)
{
    const QByteArray corpo("S\0\0", 3);
    unsigned char c = sequenza;
    for (char b : corpo)
        c ^= static_cast<unsigned char>(b);
    QByteArray p;
    p.append(DLE).append(STX);
    if (sequenza == static_cast<unsigned char>(DLE))
        p.append(DLE);
    p.append(char(sequenza)).append(3, '\0').append(corpo).append(DLE).append(ETX).append(char(c ^ 3));
    return p;
}

// Length of the whole frame at the head of `in` (check byte included), 0
// while it is not whole.
qsizetype lunghezzaFrame(const QByteArray &in)
{
    for (qsizetype i = 2; i + 1 < in.size();) {
        if (in.at(i) != DLE) {
            ++i;
            continue;
        }
        if (in.at(i + 1) == ETX)
            return i + 2 < in.size() ? i + 3 : 0;
        i += 2;   // a doubled DLE, or the escape of the sequence byte
    }
    return 0;
}

class RegistratoreSullaLinea
{
public:
    ~RegistratoreSullaLinea() { m_linea.chiudi(); }
    bool apri()
    {
        return m_linea.apri([this](const char *dati, qsizetype n) { leggi(dati, n); });
    }
    LineaFinta &linea() { return m_linea; }

private:
    void leggi(const char *dati, qsizetype n)
    {
        m_in.append(dati, n);
        for (;;) {
            if (!m_in.isEmpty() && m_in.at(0) != DLE) {   // the driver's ACK
                m_linea.arriva(1);
                m_in.remove(0, 1);
                continue;
            }
            const qsizetype n = m_in.size() >= 2 ? lunghezzaFrame(m_in) : 0;
            if (n == 0)
                break;
            m_in.remove(0, n);
            m_linea.arriva(n);   // the frame arriving
            m_linea.contaFrame();
            m_linea.scrivi(QByteArray(1, ACK));
            m_linea.scrivi(statoOk(++m_sequenza));
        }
    }

    unsigned char m_sequenza = 0;
    QByteArray m_in;
    LineaFinta m_linea;
};

} // namespace

int main(int argc, char **argv)
{
    Banco prova(argc, argv);
    if (!prova.scriviIni("[1]\r\nSETTING=9600,N,8,1\r\n"))
        return 1;

    RegistratoreSullaLinea registratore;
    if (!registratore.apri()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    LineaFinta &linea = registratore.linea();
    Comm porta;
    Fiskora reg;
    if (!collega(reg, porta, 1, kPorta, linea.dispositivo()))
        return 1;

    const Figure f = cronometra(
        reg, prova.giri(), [&](int) { linea.azzera(); }, [&] { return linea.byte() * kByteUs; });
    std::printf("50-row receipt on the Ditron register at %d baud, %d frames, %lld bytes on the line\n", kBaud,
                linea.frame(), linea.byte());
    stampa(f, "the line");
    return f.esito == 0 ? 0 : 1;
}
