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
#include "ApplicazioneBenchmark.h"
#include "Misure.h"
#include "fiscal/Fiskora.h"
#include "fiscal/modFiskora.h"
#include "platform/AppPaths.h"
#include "platform/Comm.h"
#include "platform/MsgBox.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kBaud = 9600;
constexpr double kByteUs = 10.0 * 1e6 / kBaud;   // start bit, 8 data bits, stop bit
constexpr int kRighe = 50;
constexpr int kPorta = 7;
constexpr int kModello = 2;

// The printer on the line: what it reads and writes it counts, at line speed.
class StampanteSullaLinea
{
public:
    bool apri()
    {
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
            return false;
        m_slave = QString::fromLocal8Bit(ptsname(m_master));
        // Raw from the start, so no CR is turned into a line feed before the
        // program's port sets its own modes.
        const int s = ::open(ptsname(m_master), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (s >= 0) {
            termios t;
            if (::tcgetattr(s, &t) == 0) {
                ::cfmakeraw(&t);
                ::tcsetattr(s, TCSANOW, &t);
            }
            m_slaveFd = s;
        }
        m_thread = std::thread([this] { servi(); });
        return true;
    }
    ~StampanteSullaLinea()
    {
        m_fine = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_slaveFd >= 0)
            ::close(m_slaveFd);
        if (m_master >= 0)
            ::close(m_master);
    }
    QString dispositivo() const { return m_slave; }
    long long byte() const { return m_byte; }
    int righe() const { return m_righe; }
    void azzera()
    {
        m_byte = 0;
        m_righe = 0;
    }

private:
    static void linea(qsizetype byte) { std::this_thread::sleep_for(std::chrono::microseconds(long(double(byte) * kByteUs))); }
    void servi()
    {
        QByteArray in;
        while (!m_fine) {
            pollfd p{m_master, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            char buf[512];
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            if (n <= 0)
                continue;
            in.append(buf, int(n));
            for (qsizetype cr; (cr = in.indexOf('\r')) >= 0;) {
                const qsizetype lunga = cr + 1;
                in.remove(0, lunga);
                linea(lunga);   // the key line arriving
                m_byte += lunga;
                ++m_righe;
                static const QByteArray eot("\x04\r");
                linea(eot.size());
                m_byte += eot.size();
                if (::write(m_master, eot.constData(), size_t(eot.size())) < 0)
                    std::perror("write");
            }
        }
    }

    int m_master = -1;
    int m_slaveFd = -1;
    QString m_slave;
    std::thread m_thread;
    std::atomic<bool> m_fine{false};
    std::atomic<long long> m_byte{0};
    std::atomic<int> m_righe{0};
};

} // namespace

int main(int argc, char **argv)
{
    ApplicazioneBenchmark app(argc, argv);
    const int giri = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir cartella;
    qputenv("XDG_CONFIG_HOME", QDir(cartella.path()).filePath(QStringLiteral("config")).toLocal8Bit());
    AppPaths::setProgramFolder(cartella.path());
    SetMsgBoxHandler([](const MsgBoxRequest &r) {
        std::fprintf(stderr, "message: %s\n", qPrintable(r.text));
        return r.defaultAnswer();
    });
    QFile ini(QDir(cartella.path()).filePath(QString::fromLatin1(kFiskoraIni)));
    if (!ini.open(QIODevice::WriteOnly) || ini.write("[2]\r\nSETTING=9600,N,8,1\r\n") < 0)
        return 1;
    ini.close();

    StampanteSullaLinea stampante;
    if (!stampante.apri()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    Comm::SetDevicePath(kPorta, stampante.dispositivo());
    Comm porta;
    Fiskora reg;
    reg.Stato().EcrConnesso = true;
    reg.Stato().Comm1 = &porta;
    reg.setComPort(kPorta);
    reg.setModelloRegistratore(kModello);
    if (!reg.driver()) {
        std::fprintf(stderr, "the driver was not made\n");
        return 1;
    }

    // The driver's pauses at the section's defaults: none.
    const double pauseMs = 0;
    Figura nostro, pavimento;
    long esito = 0;
    int righe = 0;
    for (int g = 0; g < giri; ++g) {
        stampante.azzera();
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
        righe = stampante.righe();
        pavimento.us.push_back(double(stampante.byte()) * kByteUs + pauseMs * 1e3);
    }
    std::printf("50-row receipt on the SWEDA printer at %d baud, %d key lines, %lld bytes on the line\n", kBaud,
                righe, stampante.byte());
    std::printf("  through the facade   median %8.1f ms  best %8.1f ms\n", nostro.mediana() / 1e3,
                nostro.minimo() / 1e3);
    std::printf("  the line and pauses  median %8.1f ms  best %8.1f ms\n", pavimento.mediana() / 1e3,
                pavimento.minimo() / 1e3);
    std::printf("  ratio %.2fx (goal 1.2x), results %s\n", nostro.mediana() / pavimento.mediana(),
                esito == 0 ? "all 0" : "NOT all 0");
    return esito == 0 ? 0 : 1;
}
