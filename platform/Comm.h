// The serial port the fiscal-printer drivers talk through, with the
// properties and calls of the serial-port control they were written against:
// a port number, a "9600,N,8,1" settings text, open/close, handshaking,
// DTR/RTS, input length and mode, the receive threshold and its event, input,
// output and the count of waiting characters.
//
// Port numbers map to device paths through the per-user setting COMDEVICE<n>
// of section ECR (default /dev/ttyS<n-1>); only character devices are opened.
// Input and InBufferCount also see bytes that arrived while the event loop did
// not run, so a driver that waits without yielding still gets its answer.
//
// Every property is virtual so that tests can stand a recording port in its
// place.
#pragma once

#include "platform/AppError.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class QSerialPort;

// A failed port operation, with the control's error number (Errori::kPorta…,
// Errori::kValoreNonValido).
class CommError : public AppError
{
public:
    using AppError::AppError;
};

namespace CommHandshaking {
constexpr int kNone = 0, kXonXoff = 1, kRts = 2, kRtsXonXoff = 3;
}
namespace CommInputMode {
constexpr int kText = 0, kBinary = 1;
}
namespace CommEventCode {
constexpr int kNone = 0, kSend = 1, kReceive = 2;
}

class Comm : public QObject
{
    Q_OBJECT
public:
    // Highest port number (as the control took: 1 to 16).
    static constexpr int kMaxPort = 16;

    explicit Comm(QObject *parent = nullptr);
    ~Comm() override;

    // 1..kMaxPort; 0 or another number throws 8002, and so does a change
    // while the port is open (8000).
    virtual int CommPort() const;
    virtual void setCommPort(int port);

    // "speed,parity,data bits,stop bits": parity N, E, O, M or S; data bits
    // 5 to 8; stop bits 1, 1.5 or 2. Applied at once when the port is open.
    virtual QString Settings() const;
    virtual void setSettings(const QString &settings);

    // Opening a port that is open throws 8005; one that does not exist or is
    // no character device throws 8002; one in use throws 8005.
    virtual bool PortOpen() const;
    virtual void setPortOpen(bool open);

    virtual int Handshaking() const;
    virtual void setHandshaking(int mode);
    virtual bool DTREnable() const;
    virtual void setDTREnable(bool on);
    virtual bool RTSEnable() const;
    virtual void setRTSEnable(bool on);

    // Characters a read takes at most; 0 = everything waiting.
    virtual int InputLen() const;
    virtual void setInputLen(int len);
    virtual int InputMode() const;
    virtual void setInputMode(int mode);
    // Characters that raise OnComm with CommEvent 2; 0 = no receive event.
    virtual int RThreshold() const;
    virtual void setRThreshold(int chars);

    // What arrived since the last read (at most InputLen characters), one
    // character per byte (Windows-1252), "" when nothing waits. Never blocks.
    // Throws 8018 while the port is closed.
    virtual QString Input();
    virtual QByteArray InputBytes();
    // Queues the whole text for sending, one byte per character, and hands
    // it to the device before returning. Throws 8018 while the port is closed.
    virtual void Output(const QString &text);
    virtual void OutputBytes(const QByteArray &bytes);
    // Characters waiting to be read. Throws 8018 while the port is closed.
    virtual int InBufferCount();

    // The reason of the last OnComm: CommEventCode::kReceive when characters came.
    int CommEvent() const { return m_commEvent; }

    // Device path of a port number, from the setting or the default.
    static QString DevicePath(int port);
    // Stores the device path of a port number ("" restores the default).
    static void SetDevicePath(int port, const QString &path);
    // The port number whose device path is `path`, 0 when none.
    static int PortNumberFor(const QString &path);

signals:
    // Raised on the event loop only, never from inside a call of a driver.
    void OnComm();

protected:
    // Raises OnComm with the given code (tests and subclasses).
    void raiseOnComm(int event);

private:
    void applySettings();
    void applyLines();
    void pollDevice();
    void onReadyRead();
    void checkReceive();
    void requirePortOpen(const char *operation) const;

    QSerialPort *m_port = nullptr;
    int m_commPort = 1;
    QString m_settings = QStringLiteral("9600,N,8,1");
    int m_handshaking = CommHandshaking::kNone;
    bool m_dtr = false;
    bool m_rts = false;
    int m_inputLen = 0;
    int m_inputMode = CommInputMode::kText;
    int m_rThreshold = 0;
    int m_commEvent = CommEventCode::kNone;
    bool m_polling = false;
    bool m_checkQueued = false;
};
