// A scripted Custom RT printer behind the exchange: it records every command
// the members send (group and number, data, whether an answer is awaited)
// and answers each with the code and the answer data its script holds for
// that command, "00" and success when the script has nothing more.
#pragma once

#include "fiscal/drivers/custom/CustomRtLink.h"

#include <QStringList>
#include <deque>
#include <ostream>
#include <map>
#include <vector>

// Frames read as text in the failures.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

struct RispostaCopione
{
    long codice = 0;
    QByteArray dati = "00";   // from position 9 of the answer
};

struct StampanteCopione
{
    struct Invio
    {
        QByteArray comando;   // group and number, "3001"
        QByteArray dati;
        bool attesa;
    };
    std::vector<Invio> invii;
    std::map<QByteArray, std::deque<RispostaCopione>> copione;
    // The network link keeps the answer's ETX, the serial one does not.
    bool conEtx = false;
    bool collegato = true;

    void risponde(const QByteArray &comando, RispostaCopione r) { copione[comando].push_back(r); }
    void rispondeSempre(const QByteArray &comando, RispostaCopione r, int volte = 1000)
    {
        for (int i = 0; i < volte; ++i)
            risponde(comando, r);
    }
    // "3-001 1012..." per command; the display writes left out unless asked.
    QStringList frame(bool conDisplay = false) const
    {
        QStringList out;
        for (const Invio &i : invii) {
            if (!conDisplay && i.comando == "7007")
                continue;
            QString t = QString::fromLatin1(i.comando.left(1) + '-' + i.comando.mid(1));
            if (!i.dati.isEmpty())
                t += QLatin1Char(' ') + QString::fromLatin1(i.dati);
            if (!i.attesa)
                t += QStringLiteral(" (senza risposta)");
            out << t;
        }
        return out;
    }
    int quante(const QByteArray &comando) const
    {
        int n = 0;
        for (const Invio &i : invii)
            n += i.comando == comando;
        return n;
    }
};

class ScambioCopione : public CustomRtScambio
{
public:
    explicit ScambioCopione(StampanteCopione &p) : m_p(p) {}
    long InviaComando(CustomRtLink &driver, const QByteArray &gruppo, const QByteArray &numero, const QByteArray &dati,
                      bool attendiRisposta) override
    {
        const QByteArray comando = gruppo + numero;
        m_p.invii.push_back({comando, dati, attendiRisposta});
        RispostaCopione r;
        auto it = m_p.copione.find(comando);
        if (it != m_p.copione.end() && !it->second.empty()) {
            r = it->second.front();
            it->second.pop_front();
        }
        driver.UltimaRisposta.clear();
        if (attendiRisposta && r.codice != StatoEcr::TimeOut)
            driver.UltimaRisposta = "\x02" "000" + comando + r.dati + "42" + (m_p.conEtx ? "\x03" : "");
        return r.codice;
    }
    bool Collegato() const override { return m_p.collegato; }
    // Keeps the lent port as the serial exchange does (the network model is never lent one).
    void SetCommObj(Comm *port) override { m_porta = port; }
    Comm *CommObj() const override { return m_porta; }

private:
    StampanteCopione &m_p;
    Comm *m_porta = nullptr;
};
