// A 50-row receipt through the facade on the two polled "*S" printers
// (models 7 and 14), against the floor of that receipt: the time its bytes
// need on a 9600-baud line, both ways (each command's ENQ, the printer's
// poll, the answer frame that carries the command). The receipt has no
// pause of its own, so the floor is the line's time alone.
//
// The printer is a thread on the master side of a pseudo-terminal that
// takes every byte at line speed: it holds each byte for the time it needs
// on the wire, answers an ENQ with its poll frame at the same speed and
// counts the answer frames. Until the first answer it also polls on its own
// every 100 ms, as the connection test of model 7 waits for that.
#include "BancoSeriale.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

using namespace banco;

namespace {

constexpr int kPorta = 7;
constexpr char EOT = 0x04, ENQ = 0x05;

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
    void sonda()
    {
        const char f[] = {0x01, 0x30, char(m_numero), 'R', EOT};
        m_numero = m_numero >= 0x7E ? 0x41 : m_numero + 1;
        linea(sizeof f);
        m_byte += sizeof f;
        if (::write(m_master, f, sizeof f) < 0)
            std::perror("write");
    }
    void servi()
    {
        QByteArray in;
        while (!m_fine) {
            pollfd p{m_master, POLLIN, 0};
            if (::poll(&p, 1, m_risposto ? 20 : 100) <= 0) {
                if (!m_risposto && !m_fine)
                    sonda();
                continue;
            }
            char buf[512];
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            if (n <= 0)
                continue;
            in.append(buf, int(n));
            for (;;) {
                if (!in.isEmpty() && in.at(0) == ENQ) {
                    in.remove(0, 1);
                    linea(1);
                    m_byte += 1;
                    sonda();
                    continue;
                }
                if (in.size() < 2)
                    break;
                const qsizetype lunghezza = static_cast<unsigned char>(in.at(1)) - 38 + 6;
                if (in.size() < lunghezza)
                    break;
                in.remove(0, lunghezza);
                linea(lunghezza);
                m_byte += lunghezza;
                ++m_frame;
                m_risposto = true;
            }
        }
    }

    int m_master = -1;
    QString m_slave;
    std::thread m_thread;
    std::atomic<bool> m_fine{false};
    std::atomic<bool> m_risposto{false};
    std::atomic<long long> m_byte{0};
    std::atomic<int> m_frame{0};
    unsigned char m_numero = 0x41;
};

} // namespace

int main(int argc, char **argv)
{
    Banco prova(argc, argv);
    if (!prova.scriviIni("[7]\r\nSETTING=9600,N,8,1\r\n[14]\r\nSETTING=9600,N,8,1\r\n"))
        return 1;

    long esito = 0;
    for (long modello : {7L, 14L}) {
        StampanteSullaLinea stampante;
        if (!stampante.apri()) {
            std::fprintf(stderr, "no pseudo-terminal\n");
            return 1;
        }
        Comm porta;
        Fiskora reg;
        if (!collega(reg, porta, modello, kPorta, stampante.dispositivo()))
            return 1;

        const Figure f = cronometra(
            reg, prova.giri(), [&](int) { stampante.azzera(); }, [&] { return stampante.byte() * kByteUs; });
        esito |= f.esito;
        std::printf("50-row receipt on the polled printer, model %ld, at %d baud, %d commands, %lld bytes on the line\n",
                    modello, kBaud, stampante.frame(), stampante.byte());
        stampa(f, "the line", 20, false);
        reg.setModelloRegistratore(0);
    }
    std::printf("results %s\n", esito == 0 ? "all 0" : "NOT all 0");
    return esito == 0 ? 0 : 1;
}
