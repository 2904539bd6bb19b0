// A 50-row receipt through the facade on the Micrelec Edipos printer,
// against the floor of that receipt: the time its bytes need on a 9600-baud
// line, both ways, plus the pauses the driver must make (none on a printer
// that is never busy and never refuses a packet).
//
// The printer is the fake printer's protocol core on a thread at the master
// side of a pseudo-terminal, at line speed: it holds what it reads for the
// time those bytes need on the wire before it acts on them, and writes each
// of its pieces (ACK, answer) after the time that piece needs. So the
// receipt's time is the wire's time and whatever the program adds; the floor
// counts the same bytes.
#include "BancoSeriale.h"
#include "NucleoMicrelec.h"

#include <mutex>

using namespace banco;

namespace {

constexpr int kPorta = 7;

class StampanteSullaLinea
{
public:
    ~StampanteSullaLinea() { m_linea.chiudi(); }
    bool apri()
    {
        return m_linea.apri([this](const char *dati, qsizetype n) { leggi(dati, n); });
    }
    LineaFinta &linea() { return m_linea; }
    int pacchetti()
    {
        std::lock_guard<std::mutex> l(m_mutex);
        return int(m_nucleo.pacchetti.size());
    }
    void azzera()
    {
        std::lock_guard<std::mutex> l(m_mutex);
        m_linea.azzera();
        m_nucleo.pacchetti.clear();
        m_nucleo.frame.clear();
        m_nucleo.linea.clear();
    }

private:
    void leggi(const char *dati, qsizetype n)
    {
        m_linea.arriva(n);   // the bytes arriving
        std::vector<QByteArray> pezzi;
        {
            std::lock_guard<std::mutex> l(m_mutex);
            pezzi = m_nucleo.ricevi(QByteArray(dati, int(n)));
        }
        for (const QByteArray &pezzo : pezzi)
            m_linea.scrivi(pezzo);
    }

    std::mutex m_mutex;
    NucleoMicrelec m_nucleo;
    LineaFinta m_linea;
};

} // namespace

int main(int argc, char **argv)
{
    Banco prova(argc, argv);
    if (!prova.scriviIni("[26]\r\nSETTING=9600,N,8,1\r\n"))
        return 1;

    StampanteSullaLinea stampante;
    if (!stampante.apri()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    LineaFinta &linea = stampante.linea();
    Comm porta;
    Fiskora reg;
    if (!collega(reg, porta, 26, kPorta, linea.dispositivo()))   // also loads the VAT table
        return 1;

    int pacchetti = 0;
    const Figure f = cronometra(
        reg, prova.giri(), [&](int) { stampante.azzera(); },
        [&] {
            // The driver's last ACK is still on the line.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            pacchetti = stampante.pacchetti();
            return linea.byte() * kByteUs;
        });
    std::printf("50-row receipt on the Micrelec printer at %d baud, %d packets, %lld bytes on the line\n", kBaud,
                pacchetti, linea.byte());
    stampa(f, "the line");
    return f.esito == 0 ? 0 : 1;
}
