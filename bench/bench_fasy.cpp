// A 50-row receipt through the facade on a Fasy register (model 12),
// against the floor of that receipt: the time its bytes need on a 9600-baud
// line, both ways, plus the driver's own pauses (a hundredth after each
// command with the default settings, a second before the receipt's close).
//
// The register is a thread on the master side of a pseudo-terminal that
// takes every byte at line speed: it holds each frame for the time its bytes
// need on the wire, then sends its ACK at the same speed.
#include "BancoSeriale.h"

using namespace banco;

namespace {

constexpr int kPorta = 7;
constexpr char EOT = 0x04, ACK = 0x06;
constexpr double kPausaComandoUs = 10000;        // a hundredth after each command
constexpr double kPausaChiusuraUs = 1000000;     // a second before the close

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
            if (!m_in.isEmpty() && m_in.at(0) != EOT) {
                m_in.remove(0, 1);
                continue;
            }
            if (m_in.size() < 2)
                break;
            const int lunghezza = static_cast<unsigned char>(m_in.at(1)) - 47 + 7;
            if (m_in.size() < lunghezza)
                break;
            m_in.remove(0, lunghezza);
            m_linea.arriva(lunghezza);   // the frame arriving
            m_linea.arriva(1);           // the ACK going back
            m_linea.contaFrame();
            m_linea.scriviSubito(QByteArray(1, ACK));
        }
    }

    QByteArray m_in;
    LineaFinta m_linea;
};

} // namespace

int main(int argc, char **argv)
{
    Banco prova(argc, argv);
    if (!prova.scriviIni("[12]\r\nSETTING=9600,N,8,1\r\n"))
        return 1;

    RegistratoreSullaLinea registratore;
    if (!registratore.apri()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    LineaFinta &linea = registratore.linea();
    Comm porta;
    Fiskora reg;
    if (!collega(reg, porta, 12, kPorta, linea.dispositivo()))
        return 1;

    const Figure f = cronometra(
        reg, prova.giri(), [&](int) { linea.azzera(); }, [&] { return linea.byte() * kByteUs + linea.frame() * kPausaComandoUs + kPausaChiusuraUs; });
    std::printf("50-row receipt on the Fasy register at %d baud, %d frames, %lld bytes on the line\n", kBaud,
                linea.frame(), linea.byte());
    stampa(f, "the line and the pauses", 25);
    return f.esito == 0 ? 0 : 1;
}
