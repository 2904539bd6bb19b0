// A 50-row receipt through the facade on the serial RCH PRINTF printer and
// on the Onda, against the floor of that receipt: the time its bytes need on
// a 9600-baud line, both ways (ten bits a byte). Neither driver pauses on a
// receipt that the printer takes at once, so the line is the whole floor.
//
// The printer is a thread on the master side of a pseudo-terminal that takes
// every byte at line speed: it holds each frame for the time its bytes need
// on the wire before it acknowledges, and sends its ACK and its answer frame
// at the same speed; the driver's own ACK takes its byte of line time too.
#include "BancoSeriale.h"

using namespace banco;

namespace {

constexpr char STX = StampanteStxEtx::STX, ETX = StampanteStxEtx::ETX;

QByteArray risposta(const QByteArray &frame)
{
    QByteArray dati = "O00000000";
    if (frame.contains("</?m"))
        dati = "72MEA123456";
    else if (frame.contains("</?i/*3"))
        dati = "001";
    QByteArray f = QByteArray(1, STX) + "01" + QByteArray::number(dati.size()).rightJustified(3, '0') + "N" + dati + "0";
    unsigned x = 0;
    for (char c : f)
        x ^= static_cast<unsigned char>(c);
    return f + QByteArray::number(x, 16).toUpper().rightJustified(2, '0') + ETX;
}

// One model: the receipt `giri` times; 0 when every member answered 0.
long misura(long modello, const char *nome, int porta, int giri)
{
    StampanteStxEtx stampante(risposta);
    if (!stampante.apri()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    LineaFinta &filo = stampante.linea();
    Comm linea;
    Fiskora reg;
    if (!collega(reg, linea, modello, porta, filo.dispositivo()))
        return 1;
    const Figure f = cronometra(
        reg, giri,
        [&](int) {
            // The Onda asks the RT mode at every opening of a printer not in RT mode.
            reg.Stato().ModoRT = false;
            filo.azzera();
        },
        [&] {
            // The last ACK is on the line when the close returns.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return filo.byte() * kByteUs;
        });
    std::printf("50-row receipt on the %s printer at %d baud, %d frames, %lld bytes on the line\n", nome, kBaud,
                filo.frame(), filo.byte());
    stampa(f, "the line (floor)");
    return f.esito;
}

} // namespace

int main(int argc, char **argv)
{
    Banco prova(argc, argv);
    if (!prova.scriviIni("[34]\r\nSETTING=9600,N,8,1\r\n[22]\r\nSETTING=9600,N,8,1\r\n"))
        return 1;

    long esito = misura(34, "RCH PRINTF serial", 7, prova.giri());
    esito |= misura(22, "RCH Onda", 8, prova.giri());
    return esito == 0 ? 0 : 1;
}
