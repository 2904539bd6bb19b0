// A fake Compass register on a pseudo-terminal pair. It checks every frame
// the driver sends (ESC "P", command, check in two capital hexadecimal
// digits, ESC "\"), keeps it, and answers as it is told: by default the
// reply ESC "P#Z", the command's first two characters, "0", ESC "\".
//
//   PeerClock clock;  FakeCompass printer(13);  clock.addPeer(&printer.peer());
//   printer.accoda(Mossa::Esito('3'));     // moves for the next frames, in order
#pragma once

#include "support/PtyPeer.h"

#include <QByteArray>
#include <QStringList>
#include <deque>
#include <vector>

namespace fintocompass {

struct Mossa
{
    enum class Tipo { Risposta, Silenzio, Grezzo };
    Tipo tipo = Tipo::Risposta;
    char esito = '0';
    QByteArray eco;                 // "" = the command's own first two characters
    std::vector<QByteArray> pezzi;  // Grezzo: written in order

    static Mossa Esito(char esito) { return {Tipo::Risposta, esito, {}, {}}; }
    static Mossa Eco(const QByteArray &eco) { return {Tipo::Risposta, '0', eco, {}}; }
    static Mossa Silenzio() { return {Tipo::Silenzio, '0', {}, {}}; }
    static Mossa Grezzo(std::vector<QByteArray> pezzi) { return {Tipo::Grezzo, '0', {}, std::move(pezzi)}; }
};

class FakeCompass
{
public:
    explicit FakeCompass(int porta);
    bool valido() const { return m_peer.isValid(); }
    PtyPeer &peer() { return m_peer; }

    // The reply to a command starting `eco`, with result `esito`.
    static QByteArray Risposta(const QByteArray &eco, char esito);

    void accoda(Mossa m) { m_mosse.push_back(std::move(m)); }

    std::vector<QByteArray> comandi;   // the command texts
    std::vector<QByteArray> frame;
    int frameErrati = 0;

private:
    void ricevuti(const QByteArray &bytes);
    void rispondi(const QByteArray &comando);

    PtyPeer m_peer;
    QByteArray m_in;
    std::deque<Mossa> m_mosse;
};

} // namespace fintocompass
