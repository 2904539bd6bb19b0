// A 50-row receipt through the facade on the Italiana Macchi printer (model
// 23), against the floor of that receipt: the time its bytes need on a
// 9600-baud line, both ways (each numbered frame and the printer's ACK). The
// receipt has no pause of its own, so the floor is the line's time alone.
//
// The printer is a thread on the master side of a pseudo-terminal that
// takes every byte at line speed: it holds each frame for the time its bytes
// need on the wire, then sends its ACK at the same speed; "G" (the
// connection test) also gets the reply with the serial number.
#include "BancoSeriale.h"

using namespace banco;

namespace {

constexpr int kPorta = 7;
constexpr char STX = 0x02, ETX = 0x03, ACK = 0x06;

class StampanteSullaLinea
{
public:
    ~StampanteSullaLinea() { m_linea.chiudi(); }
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
            const qsizetype e = m_in.indexOf(ETX);
            if (e < 0)
                break;
            const QByteArray f = m_in.left(e + 1);
            m_in.remove(0, e + 1);
            m_linea.arriva(f.size());
            m_linea.contaFrame();
            m_linea.scrivi(QByteArray(1, ACK));
            if (f.size() == 8 && f.at(4) == 'G')
                m_linea.scrivi(QByteArray(1, STX) + "G00000ABC123XY000" + QByteArray(1, ETX));
        }
    }

    QByteArray m_in;
    LineaFinta m_linea;
};

} // namespace

int main(int argc, char **argv)
{
    Banco prova(argc, argv);
    if (!prova.scriviIni("[23]\r\nSETTING=9600,N,8,1\r\n"))
        return 1;

    long esito = 0;
    for (long modello : {23L}) {
        StampanteSullaLinea stampante;
        if (!stampante.apri()) {
            std::fprintf(stderr, "no pseudo-terminal\n");
            return 1;
        }
        LineaFinta &linea = stampante.linea();
        Comm porta;
        Fiskora reg;
        if (!collega(reg, porta, modello, kPorta, linea.dispositivo()))
            return 1;

        const Figure f = cronometra(
            reg, prova.giri(), [&](int) { linea.azzera(); }, [&] { return linea.byte() * kByteUs; });
        esito |= f.esito;
        std::printf("50-row receipt on the Italiana Macchi printer, model %ld, at %d baud, %d frames, %lld bytes on the line\n",
                    modello, kBaud, linea.frame(), linea.byte());
        stampa(f, "the line", 20, false);
        reg.setModelloRegistratore(0);
    }
    std::printf("results %s\n", esito == 0 ? "all 0" : "NOT all 0");
    return esito == 0 ? 0 : 1;
}
