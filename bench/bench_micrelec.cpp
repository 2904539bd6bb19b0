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
#include "ApplicazioneBenchmark.h"
#include "Misure.h"
#include "NucleoMicrelec.h"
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
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kBaud = 9600;
constexpr double kByteUs = 10.0 * 1e6 / kBaud;   // start bit, 8 data bits, stop bit
constexpr int kRighe = 50;
constexpr int kPorta = 7;

class StampanteSullaLinea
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
    ~StampanteSullaLinea()
    {
        m_fine = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_master >= 0)
            ::close(m_master);
    }
    QString dispositivo() const { return m_slave; }
    long long byte() const { return m_byte; }
    int pacchetti()
    {
        std::lock_guard<std::mutex> l(m_mutex);
        return int(m_nucleo.pacchetti.size());
    }
    void azzera()
    {
        std::lock_guard<std::mutex> l(m_mutex);
        m_byte = 0;
        m_nucleo.pacchetti.clear();
        m_nucleo.frame.clear();
        m_nucleo.linea.clear();
    }

private:
    static void linea(qsizetype byte) { std::this_thread::sleep_for(std::chrono::microseconds(long(byte * kByteUs))); }
    void servi()
    {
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
            std::vector<QByteArray> pezzi;
            {
                std::lock_guard<std::mutex> l(m_mutex);
                pezzi = m_nucleo.ricevi(QByteArray(buf, int(n)));
            }
            for (const QByteArray &pezzo : pezzi) {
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
    std::mutex m_mutex;
    NucleoMicrelec m_nucleo;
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
    if (!ini.open(QIODevice::WriteOnly) || ini.write("[26]\r\nSETTING=9600,N,8,1\r\n") < 0)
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
    reg.setModelloRegistratore(26);   // also loads the VAT table
    if (!reg.driver()) {
        std::fprintf(stderr, "the driver was not made\n");
        return 1;
    }

    Figura nostro, pavimento;
    long esito = 0;
    int pacchetti = 0;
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
        // The driver's last ACK is still on the line.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        pacchetti = stampante.pacchetti();
        pavimento.us.push_back(stampante.byte() * kByteUs);
    }
    std::printf("50-row receipt on the Micrelec printer at %d baud, %d packets, %lld bytes on the line\n", kBaud,
                pacchetti, stampante.byte());
    std::printf("  through the facade   median %8.1f ms  best %8.1f ms\n", nostro.mediana() / 1e3,
                nostro.minimo() / 1e3);
    std::printf("  the line             median %8.1f ms  best %8.1f ms\n", pavimento.mediana() / 1e3,
                pavimento.minimo() / 1e3);
    std::printf("  ratio %.2fx (goal 1.2x), results %s\n", nostro.mediana() / pavimento.mediana(),
                esito == 0 ? "all 0" : "NOT all 0");
    return esito == 0 ? 0 : 1;
}
