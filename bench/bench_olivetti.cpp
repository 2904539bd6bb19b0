// A 50-row receipt through the facade on the Olivetti ELA 1.6 printer and on
// the ELA GES printer, against the floor of that receipt: the time its bytes
// need on a 9600-baud line, both ways (ten bits a byte). Neither driver has
// a pause of its own that the line does not already cover: the GES driver's
// half-second poll ends as soon as the printer starts answering.
//
// The printer is the tests' fake, on a thread at the master side of a
// pseudo-terminal: it takes every byte at line speed (a frame is answered
// only once its last byte has crossed the line) and writes its answers at
// the same speed. So the receipt's time is the wire's time plus whatever the
// program adds, and the floor counts the same bytes.
#include "ApplicazioneBenchmark.h"
#include "FakeEla.h"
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
constexpr int kPorta = 8;

class StampanteSullaLinea
{
public:
    explicit StampanteSullaLinea(bool ackPrima) { m_fake.ackPrima = ackPrima; }
    bool apri()
    {
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
            return false;
        m_slave = QString::fromLocal8Bit(ptsname(m_master));
        m_tieni = ::open(ptsname(m_master), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios t;
        if (m_tieni >= 0 && ::tcgetattr(m_tieni, &t) == 0) {
            ::cfmakeraw(&t);
            ::tcsetattr(m_tieni, TCSANOW, &t);
        }
        m_thread = std::thread([this] { servi(); });
        return true;
    }
    ~StampanteSullaLinea()
    {
        m_fine = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_tieni >= 0)
            ::close(m_tieni);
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
    static void linea(qsizetype byte)
    {
        std::this_thread::sleep_for(std::chrono::microseconds(long(double(byte) * kByteUs)));
    }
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
            // What the host wrote crosses the line before the printer has it.
            linea(n);
            m_byte += n;
            const size_t prima = m_fake.comandi.size();
            m_fake.ricevuti(QByteArray(buf, int(n)));
            m_frame += int(m_fake.comandi.size() - prima);
            while (m_fake.haUscita()) {
                const QByteArray pezzo = m_fake.prossimoPezzo();
                linea(pezzo.size());
                m_byte += pezzo.size();
                if (::write(m_master, pezzo.constData(), size_t(pezzo.size())) < 0)
                    std::perror("write");
            }
        }
    }

    FakeEla m_fake;
    int m_master = -1;
    int m_tieni = -1;
    QString m_slave;
    std::thread m_thread;
    std::atomic<bool> m_fine{false};
    std::atomic<long long> m_byte{0};
    std::atomic<int> m_frame{0};
};

int misura(long modello, const char *nome, bool ackPrima, int giri)
{
    StampanteSullaLinea stampante(ackPrima);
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
    long esito = 0;
    int frame = 0;
    long long byte = 0;
    for (int g = 0; g < giri; ++g) {
        stampante.azzera();
        QElapsedTimer t;
        t.start();
        esito |= reg.InviaAperturaScontrino(g + 1, QString());
        for (int i = 0; i < kRighe; ++i)
            esito |= reg.InviaRiga(1, Currency::fromDouble(1.5 + i), 1 + i % 4,
                                   QStringLiteral("Articolo %1").arg(i + 1), Currency(), 0);
        esito |= reg.InviaTotale(Currency::fromDouble(kRighe * 1.5 + kRighe * (kRighe - 1) / 2.0), QStringLiteral("C"), 0);
        esito |= reg.InviaChiusuraScontrino(g + 1);
        nostro.us.push_back(double(t.nsecsElapsed()) / 1e3);
        // The host's last ACK may still be on its way.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        frame = stampante.frame();
        byte = stampante.byte();
        pavimento.us.push_back(double(byte) * kByteUs);
    }
    std::printf("50-row receipt on the %s printer at %d baud, %d frames, %lld bytes on the line\n", nome, kBaud, frame,
                byte);
    std::printf("  through the facade   median %8.1f ms  best %8.1f ms\n", nostro.mediana() / 1e3, nostro.minimo() / 1e3);
    std::printf("  the line             median %8.1f ms  best %8.1f ms\n", pavimento.mediana() / 1e3,
                pavimento.minimo() / 1e3);
    std::printf("  ratio %.2fx (goal 1.2x), results %s\n", nostro.mediana() / pavimento.mediana(),
                esito == 0 ? "all 0" : "NOT all 0");
    return esito == 0 ? 0 : 1;
}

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
    if (!ini.open(QIODevice::WriteOnly) || ini.write("[9]\r\nSETTING=9600,N,8,1\r\n[16]\r\nSETTING=9600,N,8,1\r\n") < 0)
        return 1;
    ini.close();
    int r = misura(9, "ELA 1.6", false, giri);
    r |= misura(16, "ELA GES", true, giri);
    return r;
}
