// A stand-in for the VIES service on 127.0.0.1: it reads one HTTP request
// (headers and body by its Content-Length), keeps it, and answers with the
// status and body a test sets, or keeps silent.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

// Listens on a loopback port and plays a scripted HTTP server inside the test's own thread, so
// requests are taken in only while that thread runs its event loop. Incoming bytes pass from the
// socket to a buffer per connection, and a complete request is copied to the public fields, which
// hold the latest one. The answer is whatever was last set before the request completed, so a test
// scripts it first, makes its call, then reads the fields.
class ServerVies : public QObject
{
public:
    ServerVies()
    {
        // With no port given the system picks a free one, so the address has to be asked of the
        // server afterwards.
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                s->setParent(this);
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { leggi(s); });
            }
        });
    }

    QString endpoint() const
    {
        return QStringLiteral("http://127.0.0.1:%1/vies/checkVatService").arg(m_server.serverPort());
    }
    quint16 porta() const { return m_server.serverPort(); }

    // The answer to the next requests; `silenzioso` answers nothing at all.
    void rispondi(int stato, const QByteArray &corpo)
    {
        m_stato = stato;
        m_corpo = corpo;
        m_silenzioso = false;
    }
    void taci() { m_silenzioso = true; }

    int richieste = 0;
    QByteArray metodo, percorso, corpo;
    QMap<QByteArray, QByteArray> intestazioni;   // names in lower case

    static QByteArray soap(const QByteArray &dentro)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
               "<env:Envelope xmlns:env=\"http://schemas.xmlsoap.org/soap/envelope/\"><env:Header/><env:Body>"
               + dentro + "</env:Body></env:Envelope>";
    }
    // Country and number are fixed whatever was asked; only the verdict varies.
    static QByteArray esito(bool valida)
    {
        return soap(QByteArray("<ns2:checkVatApproxResponse xmlns:ns2=\"urn:ec.europa.eu:taxud:vies:services:checkVat:types\">"
                               "<ns2:countryCode>DE</ns2:countryCode><ns2:vatNumber>123456789</ns2:vatNumber>"
                               "<ns2:requestDate>2026-12-17+01:00</ns2:requestDate><ns2:valid>")
                    + (valida ? "true" : "false") + "</ns2:valid><ns2:traderName>---</ns2:traderName>"
                                                    "</ns2:checkVatApproxResponse>");
    }
    // The text is inserted without escaping, so it must already be valid as XML content.
    static QByteArray guasto(const QByteArray &testo)
    {
        return soap("<env:Fault><faultcode>env:Server</faultcode><faultstring>" + testo + "</faultstring></env:Fault>");
    }

private:
    void leggi(QTcpSocket *s)
    {
        // A request may arrive in several pieces: each call appends to what this socket sent
        // before, and an incomplete request returns with the buffer kept.
        QByteArray &buf = m_buffer[s];
        buf += s->readAll();
        const int fine = buf.indexOf("\r\n\r\n");
        if (fine < 0)
            return;
        QList<QByteArray> righe = buf.left(fine).split('\n');
        QMap<QByteArray, QByteArray> testata;
        for (int i = 1; i < righe.size(); ++i) {
            const QByteArray r = righe.at(i).trimmed();
            const int due = r.indexOf(':');
            if (due > 0)
                testata[r.left(due).trimmed().toLower()] = r.mid(due + 1).trimmed();
        }
        // Without the header this is 0 and the request ends at the blank line. With the blank line
        // at 120 and a length of 300, 424 bytes are needed.
        const int lunghezza = testata.value("content-length").toInt();
        if (buf.size() < fine + 4 + lunghezza)
            return;
        const QList<QByteArray> prima = righe.at(0).trimmed().split(' ');
        metodo = prima.value(0);
        percorso = prima.value(1);
        intestazioni = testata;
        corpo = buf.mid(fine + 4, lunghezza);
        ++richieste;
        buf.clear();
        // Tested after the request is recorded: a silent server still counts it, and leaves the
        // connection open so the client has to wait.
        if (m_silenzioso)
            return;
        s->write("HTTP/1.1 " + QByteArray::number(m_stato) + (m_stato == 200 ? " OK" : " Errore")
                 + "\r\nContent-Type: text/xml;charset=UTF-8\r\nConnection: close\r\nContent-Length: "
                 + QByteArray::number(m_corpo.size()) + "\r\n\r\n" + m_corpo);
        s->disconnectFromHost();
    }

    QTcpServer m_server;
    QMap<QTcpSocket *, QByteArray> m_buffer;
    int m_stato = 200;
    QByteArray m_corpo;
    bool m_silenzioso = false;
};
