// A 50-row receipt through the facade on the key-code register (model 18),
// against the floor of that receipt: the time its bytes need on a 9600-baud
// line, both ways, plus the pauses the exchange makes between its steps (one
// hundredth after the command's ACK, after the status and before the data,
// and half a second after the closing EOT of every exchange with data).
//
// The register is a thread on the master side of a pseudo-terminal running
// the fake register's core: it holds what it reads for the time those bytes
// need on the wire before it answers, and sends each answer at the same
// speed. So the receipt's time is the wire's time, the pauses and whatever
// the program adds; the floor counts the same bytes and pauses.
#include "BancoSeriale.h"
#include "FakeTasti.h"

using namespace banco;

namespace {

constexpr int kPorta = 7;
// Pauses of one exchange, milliseconds: after the ACK, after the status, and
// with data before it and after the closing EOT.
constexpr double kPauseSenzaDatiMs = 10 + 10;
constexpr double kPauseConDatiMs = kPauseSenzaDatiMs + 10 + 500;

class RegistratoreSullaLinea
{
public:
    ~RegistratoreSullaLinea() { m_linea.chiudi(); }
    bool apri()
    {
        return m_linea.apri([this](const char *dati, qsizetype n) { leggi(dati, n); });
    }
    LineaFinta &linea() { return m_linea; }
    int comandi() const { return m_linea.frame(); }
    int conDati() const { return m_conDati; }
    void azzera()
    {
        m_linea.azzera();
        m_conDati = 0;
    }

private:
    void leggi(const char *dati, qsizetype n)
    {
        m_linea.arriva(n);   // the bytes arriving
        const int comandiPrima = int(m_registro.comandi.size());
        const size_t datiPrima = m_registro.parametri.size();
        m_registro.ricevi(QByteArray(dati, int(n)));
        m_linea.contaFrame(int(m_registro.comandi.size()) - comandiPrima);
        m_conDati += int(m_registro.parametri.size() - datiPrima);
        for (QByteArray pezzo; m_registro.prossimo(pezzo);)
            m_linea.scrivi(pezzo);
    }

    FakeTasti m_registro;
    std::atomic<int> m_conDati{0};
    LineaFinta m_linea;
};

} // namespace

int main(int argc, char **argv)
{
    Banco prova(argc, argv, 3);

    RegistratoreSullaLinea registro;
    if (!registro.apri()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    Comm porta;
    Fiskora reg;
    if (!collega(reg, porta, 18, kPorta, registro.linea().dispositivo()))
        return 1;

    int comandi = 0;
    const Figure f = cronometra(
        reg, prova.giri(), [&](int) { registro.azzera(); },
        [&] {
            comandi = registro.comandi();
            const int conDati = registro.conDati();
            return registro.linea().byte() * kByteUs
                   + (conDati * kPauseConDatiMs + (comandi - conDati) * kPauseSenzaDatiMs) * 1e3;
        });
    std::printf("50-row receipt on the key-code register at %d baud, %d exchanges, %lld bytes on the line\n", kBaud,
                comandi, registro.linea().byte());
    stampa(f, "the line and pauses");
    return f.esito == 0 ? 0 : 1;
}
