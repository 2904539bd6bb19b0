// A breakable link to the test server over local sockets, on a thread of
// its own: the program's statements block the test's thread while they run.
#include "support/LinkServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kPortaPredefinita = 5432;
// PostgreSQL clients send these in place of a protocol version to ask for SSL or GSS encryption:
// 1234 in the high 16 bits, 5679 or 5680 in the low ones (1234 * 65536 + 5679 = 80877103).
constexpr int kCodiceSsl = 80877103;
constexpr int kCodiceGss = 80877104;

// Reads a big-endian length or code; going through unsigned char keeps a byte of 0x80 or more from
// being sign-extended.
quint32 int32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}

bool indirizzo(const QString &percorso, sockaddr_un &a)
{
    std::memset(&a, 0, sizeof a);
    a.sun_family = AF_UNIX;
    const QByteArray p = QFile::encodeName(percorso);
    // A path as long as sun_path is refused too, since one zeroed byte must remain after it as the
    // terminator.
    if (p.size() >= int(sizeof a.sun_path))
        return false;
    std::memcpy(a.sun_path, p.constData(), size_t(p.size()));
    return true;
}

// send() may take only part of the bytes, so it repeats until all are gone. MSG_NOSIGNAL turns a
// write to a closed peer into a false result instead of a SIGPIPE that would end the process.
bool scriviTutto(int fd, const char *dati, qsizetype n)
{
    while (n > 0) {
        const ssize_t w = ::send(fd, dati, size_t(n), MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        dati += w;
        n -= w;
    }
    return true;
}

// One program's link: its socket, the server's, and what is read of each
// direction but not yet passed on as whole messages.
struct Coppia
{
    int programma = -1;
    int server = -1;
    QByteArray daProgramma;
    QByteArray daServer;
    bool avvio = true;              // the next message from the program has no type byte
    bool attendeRisposta = false;   // the server's answer is held back until its end
    std::map<QByteArray, QByteArray> preparate;   // statement name -> text
};

} // namespace

// Shared by the test's thread and `filo`. The mutex guards the fields from `chiuso` to `eseguiti`;
// `coppie` is touched by `filo` alone and needs no lock; the paths and descriptors are set before
// the thread starts.
struct LinkServer::Stato
{
    QTemporaryDir cartella;
    QString destinazione;
    DbServerParams server;
    int ascolto = -1;
    // A pipe the loop polls beside the sockets, so that another thread can end its wait early.
    int sveglia[2] = {-1, -1};
    std::thread filo;
    std::atomic<bool> fine{false};

    mutable std::mutex m;
    bool chiuso = false;
    bool tagliaOra = false;
    // Empty while no interruption is armed.
    QByteArray testo;
    int volta = 0;
    bool dopo = false;
    bool scattato = false;
    bool riapre = false;
    std::vector<QByteArray> eseguiti;

    std::vector<Coppia> coppie;

    void svegliaFilo()
    {
        const char c = 0;
        [[maybe_unused]] const ssize_t n = ::write(sveglia[1], &c, 1);
    }

    // The -1 left behind makes a second call harmless and marks the pair for removal from
    // `coppie`.
    static void chiudi(Coppia &c)
    {
        if (c.programma >= 0)
            ::close(c.programma);
        if (c.server >= 0)
            ::close(c.server);
        c.programma = c.server = -1;
    }

    // A statement the program runs: true when the link must be cut before
    // it goes on; `trattieni` when its answer must be held back.
    bool esegue(const QByteArray &sql, bool &trattieni)
    {
        std::lock_guard<std::mutex> g(m);
        // Recorded before the decision, so eseguite() also counts a statement cut before it
        // reached the server.
        eseguiti.push_back(sql);
        // The countdown comes last so that only matching statements lower it: with `volta` 2 the
        // first match leaves 1 and passes, the second reaches 0 and fires. `scattato` then stops
        // further firing until interrompiAl() arms it again.
        if (testo.isEmpty() || scattato || !sql.contains(testo) || --volta > 0)
            return false;
        scattato = true;
        // The statement must still reach the server here; dalServer() does the cutting when the
        // answer ends.
        if (dopo) {
            trattieni = true;
            return false;
        }
        chiuso = !riapre;
        tagliaOra = true;
        return true;
    }

    // Passes on the program's whole messages; false when the link is cut.
    bool dalProgramma(Coppia &c)
    {
        qsizetype i = 0;
        QByteArray &b = c.daProgramma;
        for (;;) {
            if (c.avvio) {
                // A start-up message is a four-byte length, which counts itself, and a four-byte
                // code, so 8 bytes are needed before either can be judged.
                if (b.size() - i < 8)
                    break;
                const quint32 n = int32(b.constData() + i);
                if (b.size() - i < qsizetype(n))
                    break;
                const quint32 codice = int32(b.constData() + i + 4);
                // After an encryption request the program sends another start-up message, still
                // without a type byte; any other code ends this phase.
                c.avvio = codice == kCodiceSsl || codice == kCodiceGss;
                if (!scriviTutto(c.server, b.constData() + i, n))
                    return false;
                i += n;
                continue;
            }
            if (b.size() - i < 5)
                break;
            const char tipo = b.at(i);
            // The length counts itself but not the type byte. A 'Q' with "SELECT 1" has n = 4 + 8
            // + 1 = 13: 14 bytes in all, of which `lung` = 9 are body, final zero included.
            const quint32 n = int32(b.constData() + i + 1);
            if (b.size() - i < qsizetype(n) + 1)
                break;
            const char *corpo = b.constData() + i + 5;
            const qsizetype lung = qsizetype(n) - 4;
            bool trattieni = false;
            // Parse carries the statement's name and then its text, each ended by a zero. It is
            // only remembered here: the run is counted at Bind, as one prepared statement can be
            // run many times.
            if (tipo == 'P') {
                const QByteArray nome(corpo);
                const QByteArray sql(corpo + nome.size() + 1);
                c.preparate[nome] = sql;
            } else if (tipo == 'Q') {
                if (esegue(QByteArray(corpo, int(qstrnlen(corpo, size_t(lung)))), trattieni))
                    return false;
            } else if (tipo == 'B') {
                // Bind names the portal first, then the prepared statement, whose text comes from
                // the earlier Parse.
                const QByteArray portale(corpo);
                const QByteArray nome(corpo + portale.size() + 1);
                if (esegue(c.preparate[nome], trattieni))
                    return false;
            }
            // Sent only after the check above, so a statement that fires the cut never leaves the
            // buffer.
            if (!scriviTutto(c.server, b.constData() + i, qsizetype(n) + 1))
                return false;
            if (trattieni)
                c.attendeRisposta = true;
            i += qsizetype(n) + 1;
        }
        // An incomplete message stays at the front of the buffer until the next read brings the
        // rest.
        b.remove(0, i);
        return true;
    }

    // Passes on the server's bytes; an answer held back goes nowhere, and
    // its end cuts every link.
    bool dalServer(Coppia &c)
    {
        if (!c.attendeRisposta) {
            const bool ok = scriviTutto(c.programma, c.daServer.constData(), c.daServer.size());
            c.daServer.clear();
            return ok;
        }
        QByteArray &b = c.daServer;
        qsizetype i = 0;
        // The held answer is walked message by message only to find its end, and dropped as it
        // goes.
        while (b.size() - i >= 5) {
            const char tipo = b.at(i);
            const quint32 n = int32(b.constData() + i + 1);
            if (b.size() - i < qsizetype(n) + 1)
                break;
            i += qsizetype(n) + 1;
            // ReadyForQuery: the server sends it once it has finished with the statement, so the
            // cut falls after the work is done and before the program learns of it.
            if (tipo == 'Z') {
                std::lock_guard<std::mutex> g(m);
                chiuso = !riapre;
                tagliaOra = true;
                return false;
            }
        }
        b.remove(0, i);
        return true;
    }

    // While the link is closed a new connection is accepted and dropped at once, so the program
    // sees a lost connection instead of waiting in the listen queue. Otherwise it is paired with a
    // fresh connection to the server.
    void accetta()
    {
        const int fd = ::accept4(ascolto, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        {
            std::lock_guard<std::mutex> g(m);
            if (chiuso) {
                ::close(fd);
                return;
            }
        }
        sockaddr_un a;
        const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (s < 0 || !indirizzo(destinazione, a) || ::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
            if (s >= 0)
                ::close(s);
            ::close(fd);
            return;
        }
        Coppia c;
        c.programma = fd;
        c.server = s;
        coppie.push_back(std::move(c));
    }

    void esegui()
    {
        char buf[65536];
        while (!fine) {
            // Rebuilt at each pass: the pipe, the listening socket, then two entries per pair, so
            // pair k has its program at 2 + 2k and its server at 3 + 2k. `coppie` must therefore
            // keep its size and order until the entries have been used.
            std::vector<pollfd> fds;
            fds.push_back({sveglia[0], POLLIN, 0});
            fds.push_back({ascolto, POLLIN, 0});
            for (const Coppia &c : coppie) {
                fds.push_back({c.programma, POLLIN, 0});
                fds.push_back({c.server, POLLIN, 0});
            }
            if (::poll(fds.data(), nfds_t(fds.size()), 200) < 0 && errno != EINTR)
                break;
            if (fds[0].revents & POLLIN)
                [[maybe_unused]] const ssize_t n = ::read(sveglia[0], buf, sizeof buf);
            for (size_t k = 0; k < coppie.size(); ++k) {
                Coppia &c = coppie[k];
                bool vivo = true;
                // Hang-ups and errors are read too: read() then returns 0 or less, which ends the
                // pair.
                if (fds[2 + 2 * k].revents & (POLLIN | POLLHUP | POLLERR)) {
                    const ssize_t n = ::read(c.programma, buf, sizeof buf);
                    vivo = n > 0;
                    if (vivo) {
                        c.daProgramma.append(buf, int(n));
                        vivo = dalProgramma(c);
                    }
                }
                // Skipped once the program's side has ended the pair, so no answer is passed on
                // after a cut.
                if (vivo && (fds[3 + 2 * k].revents & (POLLIN | POLLHUP | POLLERR))) {
                    const ssize_t n = ::read(c.server, buf, sizeof buf);
                    vivo = n > 0;
                    if (vivo) {
                        c.daServer.append(buf, int(n));
                        vivo = dalServer(c);
                    }
                }
                if (!vivo)
                    chiudi(c);
            }
            // Looked at after all pairs are served, so a cut decided during this pass also closes
            // the other pairs in the same pass.
            bool taglia;
            {
                std::lock_guard<std::mutex> g(m);
                taglia = tagliaOra;
                tagliaOra = false;
            }
            if (taglia)
                for (Coppia &c : coppie)
                    chiudi(c);
            coppie.erase(std::remove_if(coppie.begin(), coppie.end(), [](const Coppia &c) { return c.programma < 0; }),
                         coppie.end());
            // Last in the pass: a new pair neither shifts the entries of `fds` nor falls under the
            // cut just made, which lets a program reconnect at once when `riapre` is set.
            if (fds[1].revents & POLLIN)
                accetta();
        }
        for (Coppia &c : coppie)
            chiudi(c);
    }
};

LinkServer::LinkServer(const DbServerParams &server) : d(std::make_unique<Stato>())
{
    d->server = server;
    const int porta = server.port > 0 ? server.port : kPortaPredefinita;
    // PostgreSQL's name for the socket of a port, such as ".s.PGSQL.5432". Using it in the
    // temporary folder too means only the host has to change in parametri().
    const QString socket = QStringLiteral(".s.PGSQL.%1").arg(porta);
    // On this or a later failure the constructor returns without a thread, and pronto() answers
    // false.
    if (!server.host.startsWith(QLatin1Char('/')) || !d->cartella.isValid())
        return;
    d->destinazione = QDir(server.host).filePath(socket);
    sockaddr_un a;
    d->ascolto = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (d->ascolto < 0 || !indirizzo(QDir(d->cartella.path()).filePath(socket), a)
        || ::bind(d->ascolto, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(d->ascolto, 16) != 0
        || ::pipe2(d->sveglia, O_CLOEXEC) != 0) {
        if (d->ascolto >= 0)
            ::close(d->ascolto);
        d->ascolto = -1;
        return;
    }
    // Started last, when everything it reads is in place. The bare pointer holds because the
    // destructor joins the thread before `d` goes.
    d->filo = std::thread([s = d.get()] { s->esegui(); });
}

LinkServer::~LinkServer()
{
    // The flag is set before the wake-up so the loop finds it, and the descriptors are closed only
    // after the join, as the thread polls them until then.
    if (d->filo.joinable()) {
        d->fine = true;
        d->svegliaFilo();
        d->filo.join();
    }
    if (d->ascolto >= 0)
        ::close(d->ascolto);
    for (int fd : d->sveglia)
        if (fd >= 0)
            ::close(fd);
}

bool LinkServer::pronto() const { return d->filo.joinable(); }

DbServerParams LinkServer::parametri() const
{
    DbServerParams p = d->server;
    p.host = d->cartella.path();
    return p;
}

void LinkServer::interrompi()
{
    {
        std::lock_guard<std::mutex> g(d->m);
        d->chiuso = true;
        d->tagliaOra = true;
    }
    d->svegliaFilo();
    // Back only once the links are cut, so the program's next statement
    // meets the break.
    for (;;) {
        {
            std::lock_guard<std::mutex> g(d->m);
            if (!d->tagliaOra || !d->filo.joinable())
                return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Only lets new links in: those cut stay closed, and the program must connect again.
void LinkServer::riapri()
{
    std::lock_guard<std::mutex> g(d->m);
    d->chiuso = false;
}

// Arms one interruption in place of any earlier one. The list of statements run is kept, so
// eseguite() goes on counting from the start.
void LinkServer::interrompiAl(const QByteArray &testo, int volta, bool dopoLaRisposta, bool subitoDiNuovo)
{
    std::lock_guard<std::mutex> g(d->m);
    d->riapre = subitoDiNuovo;
    d->testo = testo;
    d->volta = volta;
    d->dopo = dopoLaRisposta;
    d->scattato = false;
}

// With `dopoLaRisposta` this turns true when the statement is recognised, before the server has
// answered it.
bool LinkServer::interrotto() const
{
    std::lock_guard<std::mutex> g(d->m);
    return d->scattato;
}

int LinkServer::eseguite(const QByteArray &testo) const
{
    std::lock_guard<std::mutex> g(d->m);
    int n = 0;
    for (const QByteArray &s : d->eseguiti)
        n += s.contains(testo) ? 1 : 0;
    return n;
}
