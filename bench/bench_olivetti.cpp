// A 50-row receipt through the facade on the Olivetti ELA 1.6 printer and on
// the ELA GES printer, against the floor of that receipt: the time its bytes
// need on a 9600-baud line, both ways (ten bits a byte). Neither driver has
// a pause of its own that the line does not already cover: the GES driver's
// half-second poll ends as soon as the printer starts answering.
//
// The printer is the tests' fake, on a thread at the master side of a
// pseudo-terminal: it takes every byte at line speed (a frame is answered
// only once its last byte has crossed the line) and writes its answers at
// the same speed. So the receipt's time is the wire's time plus whatever the
// program adds, and the floor counts the same bytes.
#include "BancoSeriale.h"
#include "FakeEla.h"

using namespace banco;

namespace {

constexpr int kPorta = 8;

class StampanteSullaLinea
{
public:
    explicit StampanteSullaLinea(bool ackPrima) { m_fake.ackPrima = ackPrima; }
    ~StampanteSullaLinea() { m_linea.chiudi(); }
    bool apri()
    {
        return m_linea.apri([this](const char *dati, qsizetype n) { leggi(dati, n); }, true);
    }
    LineaFinta &linea() { return m_linea; }

private:
    void leggi(const char *dati, qsizetype n)
    {
        // What the host wrote crosses the line before the printer has it.
        m_linea.arriva(n);
        const size_t prima = m_fake.comandi.size();
        m_fake.ricevuti(QByteArray(dati, int(n)));
        m_linea.contaFrame(int(m_fake.comandi.size() - prima));
        while (m_fake.haUscita())
            m_linea.scrivi(m_fake.prossimoPezzo());
    }

    FakeEla m_fake;
    LineaFinta m_linea;
};

int misura(long modello, const char *nome, bool ackPrima, int giri)
{
    StampanteSullaLinea stampante(ackPrima);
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
        reg, giri, [&](int) { linea.azzera(); }, [] {},
        [&] {
            // The host's last ACK may still be on its way.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return double(linea.byte()) * kByteUs;
        },
        "Articolo %1");
    std::printf("50-row receipt on the %s printer at %d baud, %d frames, %lld bytes on the line\n", nome, kBaud,
                linea.frame(), linea.byte());
    stampa(f, "the line");
    return f.esito == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    Banco prova(argc, argv);
    if (!prova.scriviIni("[9]\r\nSETTING=9600,N,8,1\r\n[16]\r\nSETTING=9600,N,8,1\r\n"))
        return 1;
    int r = misura(9, "ELA 1.6", false, prova.giri());
    r |= misura(16, "ELA GES", true, prova.giri());
    return r;
}
