// A 50-row receipt through the facade on the SWEDA printer (model 2),
// against the floor of that receipt: the time its bytes need on a 9600-baud
// line, both ways, plus the pauses the driver must make (INTER_PKT_DELAY and
// INTER_MSG_DELAY, here at the printer's defaults of 0).
//
// The printer is a thread on the master side of a pseudo-terminal that takes
// every byte at line speed: it holds each key line for the time its bytes
// need on the wire before it answers, and sends its EOT + CR at the same
// speed. So the receipt's time is the wire's time plus whatever the program
// adds; the floor counts the same bytes.
#include "BancoSeriale.h"

using namespace banco;

namespace {

constexpr int kPorta = 7;
constexpr int kModello = 2;

// The printer on the line: it answers each key line with EOT CR. The
// program's end is raw from the start, so no CR is turned into a line feed
// before the program's port sets its own modes.
class StampanteSullaLinea
{
public:
    ~StampanteSullaLinea() { m_linea.chiudi(); }
    bool apri()
    {
        return m_linea.apri([this](const char *dati, qsizetype n) { leggi(dati, n); }, true);
    }
    LineaFinta &linea() { return m_linea; }

private:
    void leggi(const char *dati, qsizetype n)
    {
        m_in.append(dati, n);
        for (qsizetype cr; (cr = m_in.indexOf('\r')) >= 0;) {
            const qsizetype lunga = cr + 1;
            m_in.remove(0, lunga);
            m_linea.arriva(lunga);   // the key line arriving
            m_linea.contaFrame();
            static const QByteArray eot("\x04\r");
            m_linea.scrivi(eot);
        }
    }

    QByteArray m_in;
    LineaFinta m_linea;
};

} // namespace

int main(int argc, char **argv)
{
    Banco prova(argc, argv);
    if (!prova.scriviIni("[2]\r\nSETTING=9600,N,8,1\r\n"))
        return 1;

    StampanteSullaLinea stampante;
    if (!stampante.apri()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    LineaFinta &linea = stampante.linea();
    Comm porta;
    Fiskora reg;
    if (!collega(reg, porta, kModello, kPorta, linea.dispositivo()))
        return 1;

    // The driver's pauses at the section's defaults: none.
    const double pauseMs = 0;
    const Figure f = cronometra(
        reg, prova.giri(), [&](int) { linea.azzera(); },
        [&] { return double(linea.byte()) * kByteUs + pauseMs * 1e3; });
    std::printf("50-row receipt on the SWEDA printer at %d baud, %d key lines, %lld bytes on the line\n", kBaud,
                linea.frame(), linea.byte());
    stampa(f, "the line and pauses");
    return f.esito == 0 ? 0 : 1;
}
