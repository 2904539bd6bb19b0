// A 50-row receipt through the facade on the Dataprocess printer, against
// the floor of that receipt: the time its bytes need on a 9600-baud line,
// both ways. The driver makes no pauses of its own with its default
// settings, so the floor is the line's time alone.
//
// The printer is a thread on the master side of a pseudo-terminal that takes
// every byte at line speed: it holds each frame for the time its bytes need
// on the wire, then sends its ACK and the answer frame at the same speed, and
// takes the program's ACK of the answer at line speed too.
#include "BancoSeriale.h"

using namespace banco;

namespace {

constexpr char STX = StampanteStxEtx::STX, ETX = StampanteStxEtx::ETX;
constexpr int kPorta = 8;

// The answer frame echoing a command (the cash payment echoes its outcome).
QByteArray risposta(const QByteArray &frame)
{
    QByteArray codice = frame.mid(4, 4);
    if (codice == "1036")
        codice = "1171";
    const QByteArray corpo = frame.mid(1, 2) + "V" + codice + "01";
    int somma = 0;
    for (char c : corpo)
        somma += static_cast<unsigned char>(c);
    return STX + corpo + QByteArray::number(somma % 100).rightJustified(2, '0') + ETX;
}

} // namespace

int main(int argc, char **argv)
{
    Banco prova(argc, argv);
    // The driver's own defaults: no pause, answers read as they come.
    if (!prova.scriviIni("[5]\r\nSETTING=9600,N,8,1\r\n"))
        return 1;

    StampanteStxEtx stampante(risposta);
    if (!stampante.apri()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    LineaFinta &linea = stampante.linea();
    Comm porta;
    Fiskora reg;
    if (!collega(reg, porta, 5, kPorta, linea.dispositivo()))
        return 1;

    const Figure f = cronometra(
        reg, prova.giri(), [&](int) { linea.azzera(); }, [&] { return linea.byte() * kByteUs; });
    std::printf("50-row receipt on the Dataprocess printer at %d baud, %d messages, %lld bytes on the line\n", kBaud,
                linea.frame(), linea.byte());
    stampa(f, "the line");
    return f.esito == 0 ? 0 : 1;
}
