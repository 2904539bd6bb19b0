// A 50-row receipt through the facade on the Italiana Macchi printer (model
// 23), against the floor of that receipt: the time its bytes need on a
// 9600-baud line, both ways (each numbered frame and the printer's ACK). The
// receipt has no pause of its own, so the floor is the line's time alone.
//
// The printer is a thread on the master side of a pseudo-terminal that
// takes every byte at line speed: it holds each frame for the time its bytes
// need on the wire, then sends its ACK at the same speed; "G" (the
// connection test) also gets the reply with the serial number.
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

constexpr char STX = 0x02, ETX = 0x03, ACK = 0x06;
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
    int frame() const { return m_frame; }
    void azzera()
    {
        m_byte = 0;
        m_frame = 0;
    }

private:
    static void linea(qsizetype byte) { std::this_thread::sleep_for(std::chrono::microseconds(long(byte * kByteUs))); }
    void scrivi(const QByteArray &b)
    {
        linea(b.size());
        m_byte += b.size();
        if (::write(m_master, b.constData(), size_t(b.size())) < 0)
            std::perror("write");
    }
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
                const qsizetype e = in.indexOf(ETX);
                if (e < 0)
                    break;
                const QByteArray f = in.left(e + 1);
                in.remove(0, e + 1);
                linea(f.size());
                m_byte += f.size();
                ++m_frame;
                scrivi(QByteArray(1, ACK));
                if (f.size() == 8 && f.at(4) == 'G')
                    scrivi(QByteArray(1, STX) + "G00000ABC123XY000" + QByteArray(1, ETX));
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
    if (!ini.open(QIODevice::WriteOnly) || ini.write("[23]\r\nSETTING=9600,N,8,1\r\n") < 0)
        return 1;
    ini.close();

    long esito = 0;
    for (long modello : {23L}) {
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
        reg.setModelloRegistratore(modello);
        if (!reg.driver()) {
            std::fprintf(stderr, "the driver was not made\n");
            return 1;
        }

        Figura nostro, pavimento;
        int frame = 0;
        long long byte = 0;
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
            frame = stampante.frame();
            byte = stampante.byte();
            pavimento.us.push_back(byte * kByteUs);
        }
        std::printf("50-row receipt on the Italiana Macchi printer, model %ld, at %d baud, %d frames, %lld bytes on the line\n",
                    modello, kBaud, frame, byte);
        std::printf("  through the facade   median %8.1f ms  best %8.1f ms\n", nostro.mediana() / 1e3,
                    nostro.minimo() / 1e3);
        std::printf("  the line             median %8.1f ms  best %8.1f ms\n", pavimento.mediana() / 1e3,
                    pavimento.minimo() / 1e3);
        std::printf("  ratio %.2fx (goal 1.2x)\n", nostro.mediana() / pavimento.mediana());
        reg.setModelloRegistratore(0);
    }
    std::printf("results %s\n", esito == 0 ? "all 0" : "NOT all 0");
    return esito == 0 ? 0 : 1;
}
