// A 50-row receipt through the facade on a SFERA register (model 8), against
// the floor of that receipt: the time its bytes need on a 9600-baud line,
// both ways, plus the driver's own pauses (a receipt has none: only the
// closing and the report pause).
//
// The register is a thread on the master side of a pseudo-terminal that
// takes every byte at line speed: it holds each frame for the time its bytes
// need on the wire, then sends its ACK at the same speed. So the receipt's
// time is the wire's time and whatever the program adds; the floor counts
// the same bytes.
#include "BancoSeriale.h"

using namespace banco;

namespace {

constexpr int kPorta = 7;
constexpr char STX = 0x02, ACK = 0x06;
constexpr int kScarto = 35;          // the length byte: command and data plus 35
constexpr double kPauseUs = 0;       // the driver pauses in no frame of a receipt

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
            if (!m_in.isEmpty() && m_in.at(0) != STX) {   // an ACK of the driver
                m_linea.arriva(1);
                m_in.remove(0, 1);
                continue;
            }
            if (m_in.size() < 2)
                break;
            const qsizetype lunghezza = 2 + (static_cast<unsigned char>(m_in.at(1)) - kScarto) + 2;
            if (m_in.size() < lunghezza)
                break;
            m_in.remove(0, lunghezza);
            m_linea.arriva(lunghezza);   // the frame arriving
            m_linea.contaFrame();
            m_linea.scrivi(QByteArray(1, ACK));
        }
    }

    QByteArray m_in;
    LineaFinta m_linea;
};

} // namespace

int main(int argc, char **argv)
{
    Banco prova(argc, argv, 3);
    if (!prova.scriviIni("[8]\r\nSETTING=9600,N,8,1\r\n"))
        return 1;

    RegistratoreSullaLinea registratore;
    if (!registratore.apri()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    LineaFinta &linea = registratore.linea();
    Comm porta;
    Fiskora reg;
    if (!collega(reg, porta, 8, kPorta, linea.dispositivo()))
        return 1;

    const Figure f = cronometra(
        reg, prova.giri(), [&](int) { linea.azzera(); }, [&] { return linea.byte() * kByteUs + kPauseUs; });
    std::printf("50-row receipt on the SFERA register at %d baud, %d frames, %lld bytes on the line\n", kBaud,
                linea.frame(), linea.byte());
    stampa(f, "floor (line+pauses)");
    return f.esito == 0 ? 0 : 1;
}
