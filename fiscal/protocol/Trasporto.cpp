// Serial and TCP carriers.
#include "fiscal/protocol/Trasporto.h"

#include "platform/AppError.h"
#include "platform/Clock.h"
#include "platform/Comm.h"

#include <QTcpSocket>
#include <algorithm>

namespace protocollo {

namespace {
constexpr int kPassoConnessioneMs = 10;
}

Trasporto::~Trasporto() = default;

Comm &TrasportoSeriale::porta() const
{
    if (!m_comm)
        throw CommError(Errori::kOggettoNonImpostato);
    return *m_comm;
}

bool TrasportoSeriale::Connesso() { return m_comm && m_comm->PortOpen(); }

bool TrasportoSeriale::DatiDisponibili() { return InAttesa() != 0; }

int TrasportoSeriale::InAttesa() { return porta().InBufferCount(); }

QByteArray TrasportoSeriale::Ricevi() { return porta().InputBytes(); }

void TrasportoSeriale::Invia(const QByteArray &dati) { porta().OutputBytes(dati); }

SocketTcp::SocketTcp() : m_socket(std::make_unique<QTcpSocket>()) {}

SocketTcp::~SocketTcp()
{
    m_socket->abort();
}

bool SocketTcp::Connetti(const QString &host, int porta, int attesaMs)
{
    m_errore.clear();
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->abort();
    if (host.trimmed().isEmpty() || porta <= 0 || porta > 65535) {
        m_errore = QStringLiteral("Indirizzo o porta del registratore non validi");
        return false;
    }
    m_socket->connectToHost(host, quint16(porta));
    const QDateTime limite = appClock().now().addMSecs(attesaMs);
    // The connect is waited for on the program's clock, letting window
    // messages run, so that an unreachable printer never freezes the program
    // and a test clock passes the wait at once.
    while (m_socket->state() != QAbstractSocket::ConnectedState) {
        if (m_socket->state() == QAbstractSocket::UnconnectedState || appClock().now() >= limite)
            break;
        appClock().wait(kPassoConnessioneMs, true);
    }
    if (m_socket->state() == QAbstractSocket::ConnectedState) {
        // Frames are a few bytes each: without this the kernel holds a frame
        // back until the printer acknowledges the one before.
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        return true;
    }
    m_errore = m_socket->errorString();
    m_socket->abort();
    return false;
}

void SocketTcp::Chiudi(int attesaMs)
{
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        return;
    m_socket->disconnectFromHost();
    const QDateTime limite = appClock().now().addMSecs(attesaMs);
    while (m_socket->state() != QAbstractSocket::UnconnectedState && appClock().now() < limite)
        appClock().wait(kPassoConnessioneMs, true);
    m_socket->abort();
}

bool SocketTcp::Connesso()
{
    // A close from the far end is seen by the event loop, which every wait
    // of the network exchange turns.
    appClock().processPending();
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

bool SocketTcp::DatiDisponibili()
{
    return m_socket->bytesAvailable() > 0;
}

bool SocketTcp::AttendiDati(int attesaMs)
{
    // Without the event loop the socket's buffer only fills when asked to.
    if (m_socket->bytesAvailable() > 0)
        return true;
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->waitForReadyRead(std::max(attesaMs, 0));
    return m_socket->bytesAvailable() > 0;
}

QByteArray SocketTcp::Ricevi() { return m_socket->readAll(); }

void SocketTcp::Invia(const QByteArray &dati)
{
    // A send on a dropped connection goes nowhere; the exchange finds out by
    // its time-out, as the printer would not answer either.
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    m_socket->write(dati);
    m_socket->flush();
}

} // namespace protocollo
