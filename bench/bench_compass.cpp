// A 50-row receipt through the facade on a Compass register (model 13),
// against the floor of that receipt: the time its bytes need on a 9600-baud
// line, both ways. The driver makes no pause of its own.
//
// The register is a thread on the master side of a pseudo-terminal that
// takes every byte at line speed: it holds each frame for the time its bytes
// need on the wire, then sends its reply at the same speed.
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
#include <thread>
#include <unistd.h>

namespace {

constexpr char ESC = 0x1B;
constexpr int kBaud = 9600;
constexpr double kByteUs = 10.0 * 1e6 / kBaud;   // start bit, 8 data bits, stop bit
constexpr int kRighe = 50;
constexpr int kPorta = 7;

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
    int frame() const { return m_frame; }
    void azzera()
    {
        m_byte = 0;
        m_frame = 0;
    }

private:
    static void linea(qsizetype byte) { std::this_thread::sleep_for(std::chrono::microseconds(long(byte * kByteUs))); }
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
            for (;;) {
                const qsizetype fine = in.indexOf(QByteArray(1, ESC) + "\\");
                if (fine < 0)
                    break;
                const QByteArray comando = in.mid(2, 2);
                const qsizetype lunghezza = fine + 2;
                in.remove(0, lunghezza);
                const QByteArray risposta = QByteArray(1, ESC) + "P#Z" + comando + "000" + QByteArray(1, ESC) + "\\";
                linea(lunghezza);         // the frame arriving
                linea(risposta.size());   // the reply going back
                m_byte += lunghezza + risposta.size();
                ++m_frame;
                if (::write(m_master, risposta.constData(), size_t(risposta.size())) < 0)
                    std::perror("write");
            }
        }
    }

    int m_master = -1;
    QString m_slave;
    std::thread m_thread;
    std::atomic<bool> m_fine{false};
    std::atomic<long long> m_byte{0};
    std::atomic<int> m_frame{0};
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
    if (!ini.open(QIODevice::WriteOnly) || ini.write("[13]\r\nSETTING=9600,N,8,1\r\n") < 0)
        return 1;
    ini.close();

    RegistratoreSullaLinea registratore;
    if (!registratore.apri()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    Comm::SetDevicePath(kPorta, registratore.dispositivo());
    Comm porta;
    Fiskora reg;
    reg.Stato().EcrConnesso = true;
    reg.Stato().Comm1 = &porta;
    reg.setComPort(kPorta);
    reg.setModelloRegistratore(13);
    if (!reg.driver()) {
        std::fprintf(stderr, "the driver was not made\n");
        return 1;
    }

    Figura nostro, pavimento;
    long esito = 0;
    int frame = 0;
    for (int g = 0; g < giri; ++g) {
        registratore.azzera();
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
        frame = registratore.frame();
        pavimento.us.push_back(registratore.byte() * kByteUs);
    }
    std::printf("50-row receipt on the Compass register at %d baud, %d frames, %lld bytes on the line\n", kBaud, frame,
                registratore.byte());
    std::printf("  through the facade        median %8.1f ms  best %8.1f ms\n", nostro.mediana() / 1e3,
                nostro.minimo() / 1e3);
    std::printf("  the line                  median %8.1f ms  best %8.1f ms\n", pavimento.mediana() / 1e3,
                pavimento.minimo() / 1e3);
    std::printf("  ratio %.2fx (goal 1.2x), results %s\n", nostro.mediana() / pavimento.mediana(),
                esito == 0 ? "all 0" : "NOT all 0");
    return esito == 0 ? 0 : 1;
}
