// What the benchmarks of the serial printers share: the printer's end of a
// pseudo-terminal that carries every byte at line speed, the facade set up
// on the other end, the 50-row receipt timed round after round, and the
// figures printed against the floor (the bytes on the wire at the baud rate,
// ten bits a byte, plus the pauses the driver must make).
#pragma once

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
#include <functional>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace banco {

constexpr int kBaud = 9600;
constexpr double kByteUs = 10.0 * 1e6 / kBaud;   // start bit, 8 data bits, stop bit
constexpr int kRighe = 50;

// The time `byte` bytes need on the wire, slept.
inline void sulFilo(qsizetype byte)
{
    std::this_thread::sleep_for(std::chrono::microseconds(long(byte * kByteUs)));
}

// The printer's end of a pseudo-terminal. A thread reads what the program
// writes and hands each read to the printer's own code, which answers with
// arriva() (bytes that came in, held for their time on the wire) and
// scrivi() (bytes sent back at line speed); both count the bytes.
class LineaFinta
{
public:
    using Lettura = std::function<void(const char *dati, qsizetype n)>;

    ~LineaFinta() { chiudi(); }

    // `tieniAperto`: the program's end is also held open here, raw, so that
    // the line never hangs up between one opening of the port and the next.
    bool apri(Lettura lettura, bool tieniAperto = false)
    {
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
            return false;
        m_slave = QString::fromLocal8Bit(ptsname(m_master));
        if (tieniAperto) {
            m_tieni = ::open(ptsname(m_master), O_RDWR | O_NOCTTY | O_NONBLOCK);
            termios t;
            if (m_tieni >= 0 && ::tcgetattr(m_tieni, &t) == 0) {
                ::cfmakeraw(&t);
                ::tcsetattr(m_tieni, TCSANOW, &t);
            }
        }
        m_lettura = std::move(lettura);
        m_thread = std::thread([this] { servi(); });
        return true;
    }
    // Stops the thread; a printer whose reading code uses its own members
    // calls it from its destructor, before those members go.
    void chiudi()
    {
        m_fine = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_tieni >= 0)
            ::close(m_tieni);
        if (m_master >= 0)
            ::close(m_master);
        m_tieni = -1;
        m_master = -1;
    }

    QString dispositivo() const { return m_slave; }
    long long byte() const { return m_byte; }
    int frame() const { return m_frame; }
    void azzera()
    {
        m_byte = 0;
        m_frame = 0;
    }

    void arriva(qsizetype byte)
    {
        sulFilo(byte);
        m_byte += byte;
    }
    void scrivi(const QByteArray &b)
    {
        arriva(b.size());
        scriviSubito(b);
    }
    // Bytes whose time on the wire is already counted.
    void scriviSubito(const QByteArray &b)
    {
        if (::write(m_master, b.constData(), size_t(b.size())) < 0)
            std::perror("write");
    }
    void contaFrame(int quanti = 1) { m_frame += quanti; }

private:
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
            m_lettura(buf, qsizetype(n));
        }
    }

    int m_master = -1;
    int m_tieni = -1;
    QString m_slave;
    Lettura m_lettura;
    std::thread m_thread;
    std::atomic<bool> m_fine{false};
    std::atomic<long long> m_byte{0};
    std::atomic<int> m_frame{0};
};

// A printer speaking messages framed STX ... ETX: it holds each one for its
// time on the wire, acknowledges it and sends `risposta(message)`, all at
// line speed. Any other byte (the program's ACK or NAK) only crosses the
// wire. frame() counts the messages.
class StampanteStxEtx
{
public:
    static constexpr char STX = 0x02, ETX = 0x03, ACK = 0x06;
    using Risposta = std::function<QByteArray(const QByteArray &messaggio)>;

    explicit StampanteStxEtx(Risposta risposta) : m_risposta(std::move(risposta)) {}
    ~StampanteStxEtx() { m_linea.chiudi(); }
    bool apri()
    {
        return m_linea.apri([this](const char *dati, qsizetype n) { leggi(dati, n); });
    }
    LineaFinta &linea() { return m_linea; }

private:
    void leggi(const char *dati, qsizetype n)
    {
        m_in.append(dati, n);
        for (;;) {
            if (!m_in.isEmpty() && m_in.at(0) != STX) {
                m_linea.arriva(1);
                m_in.remove(0, 1);
                continue;
            }
            const qsizetype etx = m_in.indexOf(ETX);
            if (etx < 0)
                break;
            const QByteArray messaggio = m_in.left(etx + 1);
            m_in.remove(0, etx + 1);
            m_linea.arriva(messaggio.size());
            m_linea.contaFrame();
            m_linea.scrivi(QByteArray(1, ACK));
            m_linea.scrivi(m_risposta(messaggio));
        }
    }

    QByteArray m_in;
    Risposta m_risposta;
    LineaFinta m_linea;
};

// The program's side: the application, a temporary program folder with its
// settings, and the message boxes answered with their default and written
// to stderr.
class Banco
{
public:
    Banco(int &argc, char **argv, int giriPredefiniti = 5)
        : m_app(argc, argv), m_giri(argc > 1 ? std::max(1, std::atoi(argv[1])) : giriPredefiniti)
    {
        qputenv("XDG_CONFIG_HOME", QDir(m_cartella.path()).filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("XDG_STATE_HOME", QDir(m_cartella.path()).filePath(QStringLiteral("state")).toLocal8Bit());
        AppPaths::setProgramFolder(m_cartella.path());
        SetMsgBoxHandler([](const MsgBoxRequest &r) {
            std::fprintf(stderr, "message: %s\n", qPrintable(r.text));
            return r.defaultAnswer();
        });
    }

    int giri() const { return m_giri; }
    QString cartella() const { return m_cartella.path(); }

    // The printers' settings file, as the program reads it.
    bool scriviIni(const QByteArray &testo) const
    {
        QFile ini(QDir(m_cartella.path()).filePath(QString::fromLatin1(kFiskoraIni)));
        return ini.open(QIODevice::WriteOnly) && ini.write(testo) == testo.size();
    }

private:
    ApplicazioneBenchmark m_app;
    QTemporaryDir m_cartella;
    int m_giri;
};

// The facade on `porta`, already open on the fake's device, with `modello`
// chosen; false, said on stderr, when the driver was not made.
inline bool collega(Fiskora &reg, Comm &linea, long modello, int porta, const QString &dispositivo)
{
    Comm::SetDevicePath(porta, dispositivo);
    reg.Stato().EcrConnesso = true;
    reg.Stato().Comm1 = &linea;
    reg.setComPort(porta);
    reg.setModelloRegistratore(modello);
    if (!reg.driver()) {
        std::fprintf(stderr, "the driver of model %ld was not made\n", modello);
        return false;
    }
    return true;
}

constexpr const char *kDescrizione = "Articolo di prova %1";

// The receipt: an opening, kRighe sale rows (described by `descrizione` with
// the row's number), the total and the close; the results of every member
// ORed.
inline long scontrino(Fiskora &reg, int numero, const char *descrizione = kDescrizione)
{
    long esito = reg.InviaAperturaScontrino(numero, QString());
    for (int i = 0; i < kRighe; ++i)
        esito |= reg.InviaRiga(1, Currency::fromDouble(1.5 + i), 1 + i % 4,
                               QString::fromLatin1(descrizione).arg(i + 1), Currency(), 0);
    esito |= reg.InviaTotale(Currency::fromDouble(kRighe * 1.5 + kRighe * (kRighe - 1) / 2.0),
                             QStringLiteral("C"), 0);
    esito |= reg.InviaChiusuraScontrino(numero);
    return esito;
}

struct Figure
{
    Figura nostro, pavimento;
    long esito = 0;
};

// `giri` receipts, each timed from the opening to the end of `dopo`;
// `prima` runs before each (to clear the fake's counts) and `floorUs`,
// called once the time is taken, gives that receipt's floor in
// microseconds.
template <class Prima, class Dopo, class Pavimento>
Figure cronometra(Fiskora &reg, int giri, Prima prima, Dopo dopo, Pavimento floorUs,
                  const char *descrizione = kDescrizione)
{
    Figure f;
    for (int g = 0; g < giri; ++g) {
        prima(g);
        QElapsedTimer t;
        t.start();
        f.esito |= scontrino(reg, g + 1, descrizione);
        dopo();
        f.nostro.us.push_back(t.nsecsElapsed() / 1e3);
        f.pavimento.us.push_back(floorUs());
    }
    return f;
}
template <class Prima, class Pavimento> Figure cronometra(Fiskora &reg, int giri, Prima prima, Pavimento floorUs)
{
    return cronometra(reg, giri, prima, [] {}, floorUs);
}

// The two figures and their ratio, under a heading the caller has printed.
// `colonna` is the width the labels are padded to; `conEsito` adds whether
// every member answered 0.
inline void stampa(const Figure &f, const char *pavimento, int colonna = 20, bool conEsito = true)
{
    std::printf("  %-*s median %8.1f ms  best %8.1f ms\n", colonna, "through the facade", f.nostro.mediana() / 1e3,
                f.nostro.minimo() / 1e3);
    std::printf("  %-*s median %8.1f ms  best %8.1f ms\n", colonna, pavimento, f.pavimento.mediana() / 1e3,
                f.pavimento.minimo() / 1e3);
    if (conEsito)
        std::printf("  ratio %.2fx (goal 1.2x), results %s\n", f.nostro.mediana() / f.pavimento.mediana(),
                    f.esito == 0 ? "all 0" : "NOT all 0");
    else
        std::printf("  ratio %.2fx (goal 1.2x)\n", f.nostro.mediana() / f.pavimento.mediana());
}

} // namespace banco
