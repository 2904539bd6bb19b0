// A 50-row receipt through the facade on the key-sequence printers (models 3
// and 19), against the floor of that receipt: the time its bytes need on a
// 9600-baud line plus the pauses the driver makes of its own (model 3: the
// pause after every line, INTERPKT_DELAY, a tenth of a second by default;
// model 19 makes none).
//
// The printer is a thread on the master side of a pseudo-terminal that takes
// the bytes at line speed: each byte it reads needs its time on the wire
// after the one before, and while more than a few bytes wait for the wire it
// holds the driver back with XOFF, releasing it with XON once they have
// nearly gone. A receipt ends when the printer has taken its last line and
// the wire has carried its last byte (bytes the port still held when the
// driver returned go out from the event loop); the floor counts the same
// bytes. Model 3 starts its pause after a line's last byte was written, while
// the wire still carries the bytes the printer took in ahead: the pause and
// the wire overlap, so its receipt can take less than the floor.
#include "BancoSeriale.h"

#include <cmath>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

using namespace banco;

namespace {

using Orologio = std::chrono::steady_clock;

constexpr char XON = 0x11, XOFF = 0x13;
constexpr int kPorta = 7;
// Bytes waiting for the wire above which the printer says XOFF, and below
// which it says XON again.
constexpr double kAlto = 4, kBasso = 2;

double adessoUs()
{
    return std::chrono::duration<double, std::micro>(Orologio::now().time_since_epoch()).count();
}

class StampanteSullaLinea
{
public:
    bool apri()
    {
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
            return false;
        m_slave = QString::fromLocal8Bit(ptsname(m_master));
        // The slave raw from the start, and kept open so that the line never
        // hangs up between receipts.
        m_slaveFd = ::open(ptsname(m_master), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios t;
        if (m_slaveFd < 0 || ::tcgetattr(m_slaveFd, &t) != 0)
            return false;
        ::cfmakeraw(&t);
        ::tcsetattr(m_slaveFd, TCSANOW, &t);
        m_thread = std::thread([this] { servi(); });
        return true;
    }
    ~StampanteSullaLinea()
    {
        m_fine = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_master >= 0)
            ::close(m_master);
        if (m_slaveFd >= 0)
            ::close(m_slaveFd);
    }
    QString dispositivo() const { return m_slave; }
    long long byte() const { return m_byte; }
    long long righe() const { return m_righe; }
    void azzera()
    {
        m_byte = 0;
        m_righe = 0;
    }
    // Waits until the wire has carried every byte read.
    void attendiFilo() const
    {
        while (adessoUs() < m_fineFilo)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }

private:
    void segnale(char c)
    {
        if (::write(m_master, &c, 1) < 0)
            std::perror("write");
    }
    void servi()
    {
        bool trattenuto = false;
        while (!m_fine) {
            const double ora = adessoUs();
            const double attesa = (m_fineFilo - ora) / kByteUs;   // bytes still waiting for the wire
            if (trattenuto && attesa < kBasso) {
                segnale(XON);
                trattenuto = false;
            }
            // Wake when the wire has drained to the XON mark, or in a while.
            const double fraUs = trattenuto ? std::max(0.0, m_fineFilo - kBasso * kByteUs - ora) : 20000.0;
            const timespec ts{long(fraUs / 1e6), long(std::fmod(fraUs, 1e6) * 1000)};
            pollfd p{m_master, POLLIN, 0};
            if (::ppoll(&p, 1, &ts, nullptr) <= 0)
                continue;
            char buf[512];
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            if (n <= 0)
                continue;
            double fine = std::max(m_fineFilo.load(), adessoUs());
            for (ssize_t i = 0; i < n; ++i) {
                fine += kByteUs;
                if (buf[i] == '\n')
                    ++m_righe;
            }
            m_fineFilo = fine;
            m_byte += n;
            if (!trattenuto && (fine - adessoUs()) / kByteUs > kAlto) {
                segnale(XOFF);
                trattenuto = true;
            }
        }
    }

    int m_master = -1;
    int m_slaveFd = -1;
    QString m_slave;
    std::thread m_thread;
    std::atomic<bool> m_fine{false};
    std::atomic<long long> m_byte{0};
    std::atomic<long long> m_righe{0};

    std::atomic<double> m_fineFilo{0};
};

struct Esito
{
    Figure figure;
    long long byte = 0, righe = 0;
};

Esito misura(long modello, int giri, StampanteSullaLinea &stampante, int pausaRigaCs)
{
    Esito e;
    Comm porta;
    Fiskora reg;
    if (!collega(reg, porta, modello, kPorta, stampante.dispositivo())) {
        e.figure.esito = 1;
        return e;
    }
    e.figure = cronometra(
        reg, giri,
        [&](int) {
            stampante.attendiFilo();
            stampante.azzera();
        },
        [&] {
            // What the port still holds goes out from the event loop.
            for (int k = 0; k < 20000 && stampante.righe() < kRighe + 2; ++k) {
                QCoreApplication::processEvents();
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
            stampante.attendiFilo();
        },
        [&] {
            e.byte = stampante.byte();
            e.righe = stampante.righe();
            return e.byte * kByteUs + e.righe * pausaRigaCs * 1e4;
        });
    return e;
}

void stampa(const char *nome, const Esito &e)
{
    std::printf("50-row receipt on model %s at %d baud, %lld lines, %lld bytes on the line\n", nome, kBaud, e.righe,
                e.byte);
    banco::stampa(e.figure, "floor");
}

} // namespace

int main(int argc, char **argv)
{
    Banco prova(argc, argv);
    // Model 3 with its default pause after every line (10 hundredths).
    if (!prova.scriviIni("[3]\r\nSETTING=9600,N,8,1\r\n[19]\r\nSETTING=9600,N,8,1\r\n"))
        return 1;

    StampanteSullaLinea stampante;
    if (!stampante.apri()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }

    const Esito kube = misura(19, prova.giri(), stampante, 0);
    stampa("19 (CUSTOM_KUBE)", kube);
    const Esito sarema = misura(3, prova.giri(), stampante, 10);
    stampa("3 (SAREMA)", sarema);
    return kube.figure.esito == 0 && sarema.figure.esito == 0 ? 0 : 1;
}
