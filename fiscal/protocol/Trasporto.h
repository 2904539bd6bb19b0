// The carriers of the printer protocols behind one interface: the serial
// port the facade lends (Comm) and a TCP client over QTcpSocket. Reads never
// block; the waits of a connect and a close run on the program's clock.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

class Comm;
class QTcpSocket;

namespace protocollo {

class Trasporto
{
public:
    virtual ~Trasporto();
    // Connects within `attesaMs` (window messages run meanwhile); true when
    // connected. The serial port is always "connected" once it is lent.
    virtual bool Connetti(const QString &host, int porta, int attesaMs) = 0;
    virtual void Chiudi(int attesaMs) = 0;
    virtual bool Connesso() = 0;
    // Received bytes wait to be read.
    virtual bool DatiDisponibili() = 0;
    // Everything received so far; empty when nothing waits.
    virtual QByteArray Ricevi() = 0;
    // As DatiDisponibili, for a wait that does not let window messages run:
    // the carrier looks at the line itself, at most `attesaMs` milliseconds.
    virtual bool AttendiDati(int attesaMs) { (void)attesaMs; return DatiDisponibili(); }
    virtual void Invia(const QByteArray &dati) = 0;
    // The longest wait of one receive, milliseconds (a setting of the printer).
    virtual void ImpostaMaxIdleMs(long ms) { m_maxIdleMs = ms; }
    long MaxIdleMs() const { return m_maxIdleMs; }
    // The text of the last failure ("" when none).
    virtual QString UltimoErrore() const { return QString(); }

private:
    long m_maxIdleMs = 0;
};

// The lent port, not owned: every call on a closed or missing port throws
// CommError, which the exchange reports as an internal error.
class TrasportoSeriale : public Trasporto
{
public:
    explicit TrasportoSeriale(Comm *comm = nullptr) : m_comm(comm) {}
    void Imposta(Comm *comm) { m_comm = comm; }
    Comm *Porta() const { return m_comm; }

    bool Connetti(const QString &, int, int) override { return Connesso(); }
    void Chiudi(int) override {}
    bool Connesso() override;
    bool DatiDisponibili() override;
    int InAttesa();
    QByteArray Ricevi() override;
    void Invia(const QByteArray &dati) override;

private:
    Comm &porta() const;
    Comm *m_comm;
};

class SocketTcp : public Trasporto
{
public:
    SocketTcp();
    ~SocketTcp() override;
    bool Connetti(const QString &host, int porta, int attesaMs) override;
    void Chiudi(int attesaMs) override;
    bool Connesso() override;
    bool DatiDisponibili() override;
    QByteArray Ricevi() override;
    void Invia(const QByteArray &dati) override;
    bool AttendiDati(int attesaMs) override;
    QString UltimoErrore() const override { return m_errore; }

private:
    std::unique_ptr<QTcpSocket> m_socket;
    QString m_errore;
};

} // namespace protocollo
