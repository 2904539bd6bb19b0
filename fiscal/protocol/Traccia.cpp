// Trace of the printer traffic.
#include "fiscal/protocol/Traccia.h"

#include "fiscal/modDebug.h"
#include "fiscal/modFiskora.h"
#include "platform/Ansi.h"
#include "platform/AppPaths.h"
#include "shell/clsLogFile.h"

#include <QDir>
#include <QFile>

namespace protocollo {

void Traccia::Log(const QString &testo) const
{
    if (m_stato.DebugAttivo)
        DebugLog(m_stato, Mascherato(testo));
}

void Traccia::Hex(const QByteArray &frame) const
{
    if (m_stato.DebugAttivo)
        DebugHex(m_stato, Mascherato(frame));
}

void Traccia::Sempre(const QString &testo) const
{
    // Does nothing until the state has been given a log.
    if (m_stato.LogFile)
        m_stato.LogFile->WriteLine(Mascherato(testo), false, false);
}

void Traccia::Maschera(const QByteArray &segreto)
{
    if (!segreto.isEmpty())
        m_maschere.push_back(segreto);
}

QByteArray Traccia::Mascherato(QByteArray testo) const
{
    // As many stars as masked bytes, so the frame keeps its length and the fields after the code
    // keep their positions in the dump.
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
        // The masks are kept as code-page bytes and must become text again to be found in a
        // QString.
        const QString s = FromAnsi(m);
        t.replace(s, QString(s.size(), QLatin1Char('*')));
    }
    return t;
}

QString LogPrivato(const QString &nome)
{
    const QFileDevice::Permissions soloTitolare = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QString cartella = AppPaths::userStateFolder();
    QDir().mkpath(cartella);
    // The owner needs the execute right as well, or the files inside the folder could not be
    // opened.
    QFile::setPermissions(cartella, soloTitolare | QFileDevice::ExeOwner);
    const QString percorso = QDir(cartella).filePath(nome);
    QFile f(percorso);
    // A new file is created with the narrow rights from the start, with no moment open to others.
    // An existing one only has its rights changed, because opening it with WriteOnly would empty
    // the log.
    if (!f.exists())
        f.open(QIODevice::WriteOnly, soloTitolare);
    else
        QFile::setPermissions(percorso, soloTitolare);
    return percorso;
}

} // namespace protocollo
