// A serial port that opens no device and records, in order, every property
// the code under test sets on it ("CommPort=3", "PortOpen=1" ...). Port
// numbers and settings are checked as the real port checks them.
#pragma once

#include "platform/Comm.h"

#include <QStringList>

class FakeComm : public Comm
{
public:
    using Comm::Comm;

    QStringList calls;
    // Opening fails as an absent or busy device does.
    bool failOpen = false;
    QByteArray sent;

    void setCommPort(int port) override
    {
        calls << QStringLiteral("CommPort=%1").arg(port);
        if (m_open)
            throw CommError(Errori::kPortaAperta, QStringLiteral("Operazione non valida con la porta aperta"));
        if (port < 1 || port > kMaxPort)
            throw CommError(Errori::kPortaNonValida, QStringLiteral("Numero di porta non valido"));
        m_port = port;
    }
    int CommPort() const override { return m_port; }

    void setSettings(const QString &s) override
    {
        calls << QStringLiteral("Settings=") + s;
        m_settings = s;
    }
    QString Settings() const override { return m_settings; }

    void setPortOpen(bool open) override
    {
        calls << QStringLiteral("PortOpen=%1").arg(open ? 1 : 0);
        if (open && m_open)
            throw CommError(Errori::kPortaGiaAperta, QStringLiteral("Porta già aperta"));
        if (open && failOpen)
            throw CommError(Errori::kPortaNonValida, QStringLiteral("Numero di porta non valido"));
        m_open = open;
    }
    bool PortOpen() const override { return m_open; }
    // Puts the port open without recording it (the state a set-up finds).
    void presetOpen(bool open) { m_open = open; }

    void setHandshaking(int v) override { calls << QStringLiteral("Handshaking=%1").arg(v); m_hs = v; }
    int Handshaking() const override { return m_hs; }
    void setDTREnable(bool v) override { calls << QStringLiteral("DTREnable=%1").arg(v ? 1 : 0); m_dtr = v; }
    bool DTREnable() const override { return m_dtr; }
    void setRTSEnable(bool v) override { calls << QStringLiteral("RTSEnable=%1").arg(v ? 1 : 0); m_rts = v; }
    bool RTSEnable() const override { return m_rts; }
    void setInputLen(int v) override { calls << QStringLiteral("InputLen=%1").arg(v); m_inputLen = v; }
    int InputLen() const override { return m_inputLen; }
    void setInputMode(int v) override { calls << QStringLiteral("InputMode=%1").arg(v); m_inputMode = v; }
    int InputMode() const override { return m_inputMode; }
    void setRThreshold(int v) override { calls << QStringLiteral("RThreshold=%1").arg(v); m_rth = v; }
    int RThreshold() const override { return m_rth; }

    QByteArray InputBytes() override { return QByteArray(); }
    void OutputBytes(const QByteArray &bytes) override { sent += bytes; }
    int InBufferCount() override { return 0; }

private:
    int m_port = 1;
    QString m_settings = QStringLiteral("9600,N,8,1");
    bool m_open = false;
    int m_hs = 0;
    bool m_dtr = false;
    bool m_rts = false;
    int m_inputLen = 0;
    int m_inputMode = 0;
    int m_rth = 0;
};
