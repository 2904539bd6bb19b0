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
#include "ApplicazioneBenchmark.h"
#include "FakeTasti.h"
#include "Misure.h"
#include "fiscal/Fiskora.h"
#include "fiscal/modFiskora.h"
#include "platform/AppPaths.h"
#include "platform/Comm.h"
#include "platform/MsgBox.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kBaud = 9600;
constexpr double kByteUs = 10.0 * 1e6 / kBaud;   // start bit, 8 data bits, stop bit
constexpr int kRighe = 50;
constexpr int kPorta = 7;
// Pauses of one exchange, milliseconds: after the ACK, after the status, and
// with data before it and after the closing EOT.
constexpr double kPauseSenzaDatiMs = 10 + 10;
constexpr double kPauseConDatiMs = kPauseSenzaDatiMs + 10 + 500;

class RegistratoreSullaLinea
{
public:
    bool apri()
    {
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
            return false;
        m_slave = QString::fromLocal8Bit(ptsname(m_master));
        m_thread = std::thread([this] { servi(); });
        return true;
    }
    ~RegistratoreSullaLinea()
    {
        m_fine = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_master >= 0)
            ::close(m_master);
    }
    QString dispositivo() const { return m_slave; }
    long long byte() const { return m_byte; }
    int comandi() const { return m_comandi; }
    int conDati() const { return m_conDati; }
    void azzera()
    {
        m_byte = 0;
        m_comandi = 0;
        m_conDati = 0;
    }

private:
    static void linea(qsizetype byte) { std::this_thread::sleep_for(std::chrono::microseconds(long(byte * kByteUs))); }
    void servi()
    {
        FakeTasti registro;
        while (!m_fine) {
            pollfd p{m_master, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            char buf[512];
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            if (n <= 0)
                continue;
            linea(n);   // the bytes arriving
            m_byte += n;
            const int comandiPrima = int(registro.comandi.size());
            const size_t datiPrima = registro.parametri.size();
            registro.ricevi(QByteArray(buf, int(n)));
            m_comandi += int(registro.comandi.size()) - comandiPrima;
            m_conDati += int(registro.parametri.size() - datiPrima);
            for (QByteArray pezzo; registro.prossimo(pezzo);) {
                linea(pezzo.size());
                m_byte += pezzo.size();
                if (::write(m_master, pezzo.constData(), size_t(pezzo.size())) < 0)
                    std::perror("write");
            }
        }
    }

    int m_master = -1;
    QString m_slave;
    std::thread m_thread;
    std::atomic<bool> m_fine{false};
    std::atomic<long long> m_byte{0};
    std::atomic<int> m_comandi{0};
    std::atomic<int> m_conDati{0};
};

} // namespace

int main(int argc, char **argv)
{
    ApplicazioneBenchmark app(argc, argv);
    const int giri = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QTemporaryDir cartella;
    qputenv("XDG_CONFIG_HOME", QDir(cartella.path()).filePath(QStringLiteral("config")).toLocal8Bit());
    AppPaths::setProgramFolder(cartella.path());
    SetMsgBoxHandler([](const MsgBoxRequest &r) {
        std::fprintf(stderr, "message: %s\n", qPrintable(r.text));
        return r.defaultAnswer();
    });

    RegistratoreSullaLinea registro;
    if (!registro.apri()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    Comm::SetDevicePath(kPorta, registro.dispositivo());
    Comm porta;
    Fiskora reg;
    reg.Stato().EcrConnesso = true;
    reg.Stato().Comm1 = &porta;
    reg.setComPort(kPorta);
    reg.setModelloRegistratore(18);
    if (!reg.driver()) {
        std::fprintf(stderr, "the driver was not made\n");
        return 1;
    }

    Figura nostro, pavimento;
    long esito = 0;
    int comandi = 0;
    for (int g = 0; g < giri; ++g) {
        registro.azzera();
        QElapsedTimer t;
        t.start();
        esito |= reg.InviaAperturaScontrino(g + 1, QString());
        for (int i = 0; i < kRighe; ++i)
            esito |= reg.InviaRiga(1, Currency::fromDouble(1.5 + i), 1 + i % 4,
                                   QStringLiteral("Articolo di prova %1").arg(i + 1), Currency(), 0);
        esito |= reg.InviaTotale(Currency::fromDouble(kRighe * 1.5 + kRighe * (kRighe - 1) / 2.0),
                                 QStringLiteral("C"), 0);
        esito |= reg.InviaChiusuraScontrino(g + 1);
        nostro.us.push_back(t.nsecsElapsed() / 1e3);
        comandi = registro.comandi();
        const int conDati = registro.conDati();
        pavimento.us.push_back(registro.byte() * kByteUs
                               + (conDati * kPauseConDatiMs + (comandi - conDati) * kPauseSenzaDatiMs) * 1e3);
    }
    std::printf("50-row receipt on the key-code register at %d baud, %d exchanges, %lld bytes on the line\n", kBaud,
                comandi, registro.byte());
    std::printf("  through the facade   median %8.1f ms  best %8.1f ms\n", nostro.mediana() / 1e3,
                nostro.minimo() / 1e3);
    std::printf("  the line and pauses  median %8.1f ms  best %8.1f ms\n", pavimento.mediana() / 1e3,
                pavimento.minimo() / 1e3);
    std::printf("  ratio %.2fx (goal 1.2x), results %s\n", nostro.mediana() / pavimento.mediana(),
                esito == 0 ? "all 0" : "NOT all 0");
    return esito == 0 ? 0 : 1;
}
