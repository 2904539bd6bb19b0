// A 50-row receipt through the facade on the Epson FP printer (the FP90
// variant, which opens and closes the receipt with commands of their own),
// against the floor of that receipt: the time its bytes need on a 9600-baud
// line, both ways, plus the pause the driver makes before every frame
// (INTERMSGDELAY, ten hundredths by default).
//
// The printer is a thread on the master side of a pseudo-terminal that takes
// every byte at line speed: it holds each frame for the time its bytes need
// on the wire, then sends its ACK and the answer frame at the same speed, and
// takes the program's ACK of the answer at line speed too.
#include "BancoSeriale.h"

using namespace banco;

namespace {

constexpr char STX = StampanteStxEtx::STX, ETX = StampanteStxEtx::ETX;
constexpr int kPorta = 9;

// The answer frame echoing a command: "E", its type and code, "01".
QByteArray risposta(const QByteArray &frame)
{
    const QByteArray corpo = frame.mid(1, 2) + "E" + frame.mid(4, 4) + "01";
    int somma = 0;
    for (char c : corpo)
        somma += static_cast<unsigned char>(c);
    return STX + corpo + QByteArray::number(somma % 100).rightJustified(2, '0') + ETX;
}

} // namespace

int main(int argc, char **argv)
{
    Banco prova(argc, argv);
    // The driver's own defaults, on the FP90.
    if (!prova.scriviIni("[25]\r\nSETTING=9600,N,8,1\r\nMODEL=FP90\r\n"))
        return 1;

    StampanteStxEtx stampante(risposta);
    if (!stampante.apri()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    LineaFinta &linea = stampante.linea();
    Comm porta;
    Fiskora reg;
    if (!collega(reg, porta, 25, kPorta, linea.dispositivo()))
        return 1;

    const double pausaUs = 10 * 10000.0;   // INTERMSGDELAY before every frame

    const Figure f = cronometra(
        reg, prova.giri(), [&](int) { linea.azzera(); }, [&] { return linea.byte() * kByteUs + linea.frame() * pausaUs; });
    std::printf("50-row receipt on the Epson FP90 at %d baud, %d messages, %lld bytes on the line\n", kBaud,
                linea.frame(), linea.byte());
    stampa(f, "the line and pauses");
    return f.esito == 0 ? 0 : 1;
}
