// A 50-row receipt through the facade on a Compass register (model 13),
// against the floor of that receipt: the time its bytes need on a 9600-baud
// line, both ways. The driver makes no pause of its own.
//
// The register is a thread on the master side of a pseudo-terminal that
// takes every byte at line speed: it holds each frame for the time its bytes
// need on the wire, then sends its reply at the same speed.
#include "BancoSeriale.h"

using namespace banco;

namespace {

constexpr int kPorta = 7;
constexpr char ESC = 0x1B;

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
            const qsizetype fine = m_in.indexOf(QByteArray(1, ESC) + "\\");
            if (fine < 0)
                break;
            const QByteArray comando = m_in.mid(2, 2);
            const qsizetype lunghezza = fine + 2;
            m_in.remove(0, lunghezza);
            const QByteArray risposta = QByteArray(1, ESC) + "P#Z" + comando + "000" + QByteArray(1, ESC) + "\\";
            m_linea.arriva(lunghezza);   // the frame arriving
            m_linea.arriva(risposta.size());   // the reply going back
            m_linea.contaFrame();
            m_linea.scriviSubito(risposta);
        }
    }

    QByteArray m_in;
    LineaFinta m_linea;
};

} // namespace

int main(int argc, char **argv)
{
    Banco prova(argc, argv);
    if (!prova.scriviIni("[13]\r\nSETTING=9600,N,8,1\r\n"))
        return 1;

    RegistratoreSullaLinea registratore;
    if (!registratore.apri()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    LineaFinta &linea = registratore.linea();
    Comm porta;
    Fiskora reg;
    if (!collega(reg, porta, 13, kPorta, linea.dispositivo()))
        return 1;

    const Figure f = cronometra(
        reg, prova.giri(), [&](int) { linea.azzera(); }, [&] { return linea.byte() * kByteUs; });
    std::printf("50-row receipt on the Compass register at %d baud, %d frames, %lld bytes on the line\n", kBaud,
                linea.frame(), linea.byte());
    stampa(f, "the line", 25);
    return f.esito == 0 ? 0 : 1;
}
