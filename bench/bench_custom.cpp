// A 50-row receipt through the facade on the serial Custom RT printer,
// against the floor of that receipt: the time its bytes need on a 9600-baud
// line, both ways, plus the pauses the driver must make that the line does
// not already cover (the INTERMSGDELAY pauses of the close).
//
// The printer is a thread on the master side of a pseudo-terminal that takes
// every byte at line speed: it holds each message for the time its bytes need
// on the wire before it acknowledges, and sends the acknowledgement and the
// answer at the same speed. So the receipt's time is the wire's time, the
// pauses and whatever the program adds; the floor counts the same bytes.
#include "BancoSeriale.h"

using namespace banco;

namespace {

constexpr int kPorta = 7;
constexpr char STX = StampanteStxEtx::STX, ETX = StampanteStxEtx::ETX;

QByteArray risposta(const QByteArray &codice)
{
    QByteArray dati = codice == "1011" || codice == "1009" ? QByteArray("00") : QByteArray();
    if (codice == "1008")
        dati = "CU12345678";
    if (codice == "1510")
        dati = "1";
    const QByteArray corpo = "000" + codice + dati;
    int somma = 0;
    for (char c : corpo)
        somma += static_cast<unsigned char>(c);
    return STX + corpo + QByteArray::number(somma % 100).rightJustified(2, '0') + ETX;
}

} // namespace

int main(int argc, char **argv)
{
    Banco prova(argc, argv);
    // The driver's own defaults: pauses of one hundredth after each message
    // and between the close's commands.
    if (!prova.scriviIni("[40]\r\nSETTING=9600,N,8,1\r\n"))
        return 1;

    StampanteStxEtx stampante([](const QByteArray &messaggio) { return risposta(messaggio.mid(4, 4)); });
    if (!stampante.apri()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    LineaFinta &linea = stampante.linea();
    Comm porta;
    Fiskora reg;
    if (!collega(reg, porta, 40, kPorta, linea.dispositivo()))
        return 1;

    // The pause after each message runs while the line still carries it (a
    // message is never shorter than ten bytes, ten milliseconds), so only the
    // close's own pauses, one hundredth each, add to the line's time.
    const double pausaMs = 10;
    const int pauseChiusura = 3;
    const Figure f = cronometra(
        reg, prova.giri(), [&](int) { linea.azzera(); },
        [&] { return linea.byte() * kByteUs + pauseChiusura * pausaMs * 1e3; });
    std::printf("50-row receipt on the serial printer at %d baud, %d messages, %lld bytes on the line\n", kBaud,
                linea.frame(), linea.byte());
    stampa(f, "the line and pauses");
    return f.esito == 0 ? 0 : 1;
}
