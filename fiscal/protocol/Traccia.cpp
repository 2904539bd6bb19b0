// Trace of the printer traffic.
#include "fiscal/protocol/Traccia.h"

#include "fiscal/modDebug.h"
#include "fiscal/modFiskora.h"
#include "platform/Ansi.h"

namespace protocollo {

bool Traccia::attiva() const { return m_stato.DebugAttivo && m_stato.ScriviLog; }

void Traccia::Log(const QString &testo) const
{
    if (attiva())
        m_stato.ScriviLog(Mascherato(testo));
}

void Traccia::Hex(const QByteArray &frame) const
{
    if (!attiva())
        return;
    for (const QString &riga : DumpHex(Mascherato(frame)))
        m_stato.ScriviLog(riga);
}

void Traccia::Sempre(const QString &testo) const
{
    if (m_stato.ScriviLog)
        m_stato.ScriviLog(Mascherato(testo));
}

void Traccia::Maschera(const QByteArray &segreto)
{
    if (!segreto.isEmpty())
        m_maschere.push_back(segreto);
}

QByteArray Traccia::Mascherato(QByteArray testo) const
{
    for (const QByteArray &m : m_maschere)
        testo.replace(m, QByteArray(m.size(), '*'));
    return testo;
}

QString Traccia::Mascherato(const QString &testo) const
{
    if (m_maschere.empty())
        return testo;
    QString t = testo;
    for (const QByteArray &m : m_maschere) {
        const QString s = FromAnsi(m);
        t.replace(s, QString(s.size(), QLatin1Char('*')));
    }
    return t;
}

} // namespace protocollo
