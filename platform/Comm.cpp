// The serial port over QSerialPort.
#include "platform/Comm.h"

#include "platform/Ansi.h"
#include "platform/UserSettings.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QSerialPort>

#include <sys/stat.h>

namespace {

constexpr int kWriteTimeoutMs = 2000;

QString portSettingKey(int port)
{
    return QStringLiteral("COMDEVICE%1").arg(port);
}

// The defaults spell "9600,N,8,1", the same as a new port's settings text.
struct ParsedSettings
{
    qint32 baud = 9600;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
};

// Fills `out` field by field, so after a false return it may hold a mix of new values and defaults
// and must not be used.
bool parseSettings(const QString &text, ParsedSettings &out)
{
    const QStringList parts = text.split(QLatin1Char(','));
    // All four parts are required: "9600,N,8" is refused, while blanks around a part, as in "9600,
    // n, 8, 1", and a lower-case parity are accepted.
    if (parts.size() != 4)
        return false;
    bool ok = false;
    const int baud = parts[0].trimmed().toInt(&ok);
    if (!ok || baud <= 0)
        return false;
    out.baud = baud;

    const QString parity = parts[1].trimmed().toUpper();
    if (parity == QLatin1String("N"))
        out.parity = QSerialPort::NoParity;
    else if (parity == QLatin1String("E"))
        out.parity = QSerialPort::EvenParity;
    else if (parity == QLatin1String("O"))
        out.parity = QSerialPort::OddParity;
    else if (parity == QLatin1String("M"))
        out.parity = QSerialPort::MarkParity;
    else if (parity == QLatin1String("S"))
        out.parity = QSerialPort::SpaceParity;
    else
        return false;

    const int bits = parts[2].trimmed().toInt(&ok);
    if (!ok || bits < 5 || bits > 8)
        return false;
    // The enum values equal the bit counts, so the checked number 5 to 8 converts directly.
    out.dataBits = QSerialPort::DataBits(bits);

    const QString stop = parts[3].trimmed();
    if (stop == QLatin1String("1"))
        out.stopBits = QSerialPort::OneStop;
    else if (stop == QLatin1String("1.5"))
        out.stopBits = QSerialPort::OneAndHalfStop;
    else if (stop == QLatin1String("2"))
        out.stopBits = QSerialPort::TwoStop;
    else
        return false;
    return true;
}

// The combined mode maps to hardware control alone, since QSerialPort takes one kind of flow
// control at a time. kNone falls to the default.
QSerialPort::FlowControl flowOf(int handshaking)
{
    switch (handshaking) {
    case CommHandshaking::kXonXoff:
        return QSerialPort::SoftwareControl;
    case CommHandshaking::kRts:
    case CommHandshaking::kRtsXonXoff:
        return QSerialPort::HardwareControl;
    default:
        return QSerialPort::NoFlowControl;
    }
}

// stat follows symbolic links, so a link that leads to a serial device passes; a missing path or a
// regular file does not.
bool isCharacterDevice(const QString &path)
{
    struct stat st;
    const QByteArray native = QFile::encodeName(path);
    return ::stat(native.constData(), &st) == 0 && S_ISCHR(st.st_mode);
}

} // namespace

Comm::Comm(QObject *parent) : QObject(parent), m_port(new QSerialPort(this))
{
    // This also fires from inside the waitFor... calls of pollDevice and OutputBytes, which is why
    // onReadyRead looks at m_polling.
    connect(m_port, &QSerialPort::readyRead, this, &Comm::onReadyRead);
}

Comm::~Comm()
{
    if (m_port->isOpen())
        m_port->close();
}

int Comm::CommPort() const { return m_commPort; }

void Comm::setCommPort(int port)
{
    if (m_port->isOpen())
        throw CommError(Errori::kPortaAperta);
    if (port < 1 || port > kMaxPort)
        throw CommError(Errori::kPortaNonValida);
    m_commPort = port;
}

QString Comm::Settings() const { return m_settings; }

void Comm::setSettings(const QString &settings)
{
    // The text is parsed before it is stored, so m_settings can always be parsed again;
    // setPortOpen and applySettings rely on this and ignore the parser's result.
    ParsedSettings parsed;
    if (!parseSettings(settings, parsed))
        throw CommError(Errori::kValoreNonValido);
    m_settings = settings;
    if (m_port->isOpen())
        applySettings();
}

bool Comm::PortOpen() const { return m_port->isOpen(); }

void Comm::setPortOpen(bool open)
{
    // Closing a closed port is no error; either way the last event code is reset.
    if (!open) {
        if (m_port->isOpen())
            m_port->close();
        m_commEvent = CommEventCode::kNone;
        return;
    }
    if (m_port->isOpen())
        throw CommError(Errori::kPortaGiaAperta);

    const QString path = DevicePath(m_commPort);
    // Checked before opening so that a path that is missing or no device gives the invalid-port
    // error, with the COM number and path in its text.
    if (!isCharacterDevice(path))
        throw CommError(Errori::kPortaNonValida, TestoErrore(Errori::kPortaNonValida)
                                                     + QStringLiteral(" (COM%1: %2)").arg(m_commPort).arg(path));
    m_port->setPortName(QFileInfo(path).absoluteFilePath());
    ParsedSettings parsed;
    parseSettings(m_settings, parsed);
    m_port->setBaudRate(parsed.baud);
    m_port->setParity(parsed.parity);
    m_port->setDataBits(parsed.dataBits);
    m_port->setStopBits(parsed.stopBits);
    m_port->setFlowControl(flowOf(m_handshaking));
    if (!m_port->open(QIODevice::ReadWrite)) {
        // Code and text are both taken before clearError, which resets them.
        const QSerialPort::SerialPortError err = m_port->error();
        const QString why = m_port->errorString();
        m_port->clearError();
        if (err == QSerialPort::DeviceNotFoundError)
            throw CommError(Errori::kPortaNonValida, TestoErrore(Errori::kPortaNonValida)
                                                         + QStringLiteral(" (COM%1: %2)").arg(m_commPort).arg(path));
        throw CommError(Errori::kPortaGiaAperta,
                        TestoErrore(Errori::kPortaGiaAperta)
                            + QStringLiteral(" o non disponibile (COM%1: %2)").arg(m_commPort).arg(why));
    }
    // Drops bytes left in both directions from before the opening, so the first read does not
    // return stale input.
    m_port->clear();
    applyLines();
}

int Comm::Handshaking() const { return m_handshaking; }

void Comm::setHandshaking(int mode)
{
    if (mode < CommHandshaking::kNone || mode > CommHandshaking::kRtsXonXoff)
        throw CommError(Errori::kValoreNonValido);
    m_handshaking = mode;
    if (m_port->isOpen()) {
        // The new mode is kept in m_handshaking even when the device refuses it, because the error
        // is cleared and not reported.
        m_port->setFlowControl(flowOf(mode));
        m_port->clearError();
    }
}

bool Comm::DTREnable() const { return m_dtr; }

void Comm::setDTREnable(bool on)
{
    m_dtr = on;
    if (m_port->isOpen())
        applyLines();
}

bool Comm::RTSEnable() const { return m_rts; }

void Comm::setRTSEnable(bool on)
{
    m_rts = on;
    if (m_port->isOpen())
        applyLines();
}

int Comm::InputLen() const { return m_inputLen; }

void Comm::setInputLen(int len)
{
    if (len < 0)
        throw CommError(Errori::kValoreNonValido);
    m_inputLen = len;
}

int Comm::InputMode() const { return m_inputMode; }

void Comm::setInputMode(int mode)
{
    if (mode != CommInputMode::kText && mode != CommInputMode::kBinary)
        throw CommError(Errori::kValoreNonValido);
    // Only stored: Input returns text and InputBytes returns bytes whatever the mode is.
    m_inputMode = mode;
}

int Comm::RThreshold() const { return m_rThreshold; }

void Comm::setRThreshold(int chars)
{
    if (chars < 0)
        throw CommError(Errori::kValoreNonValido);
    // Waiting bytes are not checked here; the new threshold counts from the next arrival or queued
    // check.
    m_rThreshold = chars;
}

QString Comm::Input()
{
    return FromAnsi(InputBytes());
}

QByteArray Comm::InputBytes()
{
    requirePortOpen("Input");
    // Fetches what the device holds first, since without a running event loop the port's buffer
    // would not have grown.
    pollDevice();
    // With InputLen 10 and 25 bytes waiting, successive reads return 10, 10 and 5 bytes.
    return m_inputLen > 0 ? m_port->read(m_inputLen) : m_port->readAll();
}

void Comm::Output(const QString &text)
{
    OutputBytes(ToAnsi(text));
}

void Comm::OutputBytes(const QByteArray &bytes)
{
    requirePortOpen("Output");
    if (bytes.isEmpty())
        return;
    m_port->write(bytes);
    // QSerialPort hands its buffer to the device from the event loop; a
    // driver that waits for the answer without yielding needs the bytes
    // out now.
    m_polling = true;
    // The time limit applies to each wait, so a long text that leaves in several pieces may take
    // longer in total. Bytes can also arrive during these waits, and m_polling keeps their event
    // out of the caller's call.
    while (m_port->bytesToWrite() > 0 && m_port->waitForBytesWritten(kWriteTimeoutMs)) {
    }
    m_polling = false;
}

int Comm::InBufferCount()
{
    requirePortOpen("InBufferCount");
    pollDevice();
    return int(m_port->bytesAvailable());
}

// Port 3 reads the setting COMDEVICE3 and defaults to /dev/ttyS2. A setting of blanks alone counts
// as none.
QString Comm::DevicePath(int port)
{
    const QString def = QStringLiteral("/dev/ttyS%1").arg(port - 1);
    const QString set = GetSetting(QStringLiteral("QUINDARO"), QStringLiteral("ECR"), portSettingKey(port), def).trimmed();
    return set.isEmpty() ? def : set;
}

void Comm::SetDevicePath(int port, const QString &path)
{
    if (path.trimmed().isEmpty())
        DeleteSetting(QStringLiteral("QUINDARO"), QStringLiteral("ECR"), portSettingKey(port));
    else
        SaveSetting(QStringLiteral("QUINDARO"), QStringLiteral("ECR"), portSettingKey(port), path.trimmed());
}

// Compares absolute paths as text without resolving links, and the lowest port number wins when
// several share a device.
int Comm::PortNumberFor(const QString &path)
{
    const QString wanted = QFileInfo(path).absoluteFilePath();
    for (int n = 1; n <= kMaxPort; ++n) {
        if (QFileInfo(DevicePath(n)).absoluteFilePath() == wanted)
            return n;
    }
    return 0;
}

void Comm::raiseOnComm(int event)
{
    // Set before the signal so that a handler reading CommEvent sees the reason for this call.
    m_commEvent = event;
    emit OnComm();
}

void Comm::applySettings()
{
    ParsedSettings parsed;
    parseSettings(m_settings, parsed);
    // Stops at the first value the device refuses; those before it are already in force.
    const bool ok = m_port->setBaudRate(parsed.baud) && m_port->setParity(parsed.parity)
        && m_port->setDataBits(parsed.dataBits) && m_port->setStopBits(parsed.stopBits);
    m_port->clearError();
    if (!ok)
        throw CommError(Errori::kImpostazioniFallite);
}

void Comm::applyLines()
{
    // Pseudo-terminals and some adapters have no modem lines: the setting is
    // kept and the refusal ignored, as a port without those wires would.
    m_port->setDataTerminalReady(m_dtr);
    // Under hardware flow control the driver moves RTS itself and QSerialPort refuses a manual
    // change; m_rts is kept for the next call in another mode.
    if (flowOf(m_handshaking) != QSerialPort::HardwareControl)
        m_port->setRequestToSend(m_rts);
    m_port->clearError();
}

// Each zero-length wait takes in what has arrived, and the loop ends when one finds nothing new.
// That last wait leaves a time-out error, which is cleared so it is not mistaken for a port
// failure.
void Comm::pollDevice()
{
    m_polling = true;
    while (m_port->isOpen() && m_port->waitForReadyRead(0)) {
    }
    m_port->clearError();
    m_polling = false;
}

void Comm::onReadyRead()
{
    if (!m_polling) {
        checkReceive();
        return;
    }
    // Bytes read inside a driver's call: the event waits for the event loop.
    if (!m_checkQueued) {
        // Several arrivals during one call share a single queued check.
        m_checkQueued = true;
        QMetaObject::invokeMethod(this, &Comm::checkReceive, Qt::QueuedConnection);
    }
}

void Comm::checkReceive()
{
    // Cleared before the event is raised, so bytes arriving while a handler runs can queue another
    // check.
    m_checkQueued = false;
    // Tests all bytes waiting, not just the new ones: with a threshold of 5, 3 bytes raise nothing
    // and 2 more raise the event. A queued check may find that the driver has already read the
    // bytes or closed the port, and then stays silent.
    if (m_port->isOpen() && m_rThreshold > 0 && m_port->bytesAvailable() >= m_rThreshold)
        raiseOnComm(CommEventCode::kReceive);
}

void Comm::requirePortOpen(const char *operation) const
{
    if (!m_port->isOpen())
        throw CommError(Errori::kPortaChiusa,
                        TestoErrore(Errori::kPortaChiusa) + QStringLiteral(" (%1)").arg(QLatin1String(operation)));
}
