// A fake Sweda printer on a pseudo-terminal: it takes the key lines the
// driver writes ("K", lock letter, keys, CR), keeps each one, and answers
// with status lines as the printer would: EOT + CR when a line is taken, or
// whatever a test scripts (refusals, device errors, the date error, answers
// in pieces, late answers, silence).
//
//   OrologioSweda orologio;          // a manual clock on whose waits the fake acts
//   FakeSweda stampante(5);          // bound to Comm port 5
//   orologio.aggiungi(&stampante);
//   setAppClock(&orologio);
//   stampante.accoda({"DE3\r"});     // the answer to the next line, piece by piece
//   stampante.accoda(Risposta::Silenzio());
//   stampante.risposta = [](const QByteArray &riga) { ... };   // once the queue is empty
//   ... drive the driver ...
//   stampante.righe                  // every line, without its CR
#pragma once

#include "platform/Clock.h"

#include <QByteArray>
#include <QDateTime>
#include <deque>
#include <functional>
#include <vector>

struct Risposta
{
    std::vector<QByteArray> pezzi;   // written one per turn of the clock
    int ritardoMs = 0;               // clock time before the first piece

    Risposta() = default;
    Risposta(std::initializer_list<QByteArray> p, int ritardo = 0) : pezzi(p), ritardoMs(ritardo) {}
    static Risposta Eot() { return {{QByteArray("\x04\r")}}; }
    static Risposta Silenzio() { return Risposta(); }
};

class FakeSweda
{
public:
    explicit FakeSweda(int porta);
    ~FakeSweda();
    FakeSweda(const FakeSweda &) = delete;
    FakeSweda &operator=(const FakeSweda &) = delete;

    bool valido() const { return m_master >= 0; }
    QString dispositivo() const { return m_percorso; }

    void accoda(Risposta r) { m_coda.push_back(std::move(r)); }
    // The answer to a line once the queue is empty (default: EOT + CR).
    std::function<Risposta(const QByteArray &riga)> risposta;

    std::vector<QByteArray> righe;
    // The clock time each line arrived.
    std::vector<QDateTime> arrivi;
    // Bytes after the last CR (a line not ended yet).
    QByteArray inCorso;

    // Writes bytes at once (an answer nobody asked for).
    void scriviSubito(const QByteArray &b);
    // One turn at clock time `adesso`: reads what the driver wrote, answers.
    void turno(const QDateTime &adesso);
    // The lines as text, one string each; clears them.
    std::vector<QByteArray> prendi();

private:
    void scrivi(const QByteArray &b);
    struct Uscita
    {
        QByteArray dati;
        QDateTime quando;
    };
    int m_master = -1;
    int m_slave = -1;
    QString m_percorso;
    std::deque<Risposta> m_coda;
    std::deque<Uscita> m_uscita;
    int m_turniVuoti = 0;
};

// A manual clock on whose every wait the fakes take a turn.
class OrologioSweda : public ManualClock
{
public:
    using ManualClock::ManualClock;
    void aggiungi(FakeSweda *f) { m_fake.push_back(f); }
    void wait(int ms, bool processEvents = true) override;
    // The waits that did not let window messages run, and their time.
    int atteseBloccanti = 0;
    qint64 msBloccanti = 0;

private:
    std::vector<FakeSweda *> m_fake;
};
