// The traffic trace of a printer driver over the fiscal trace helpers: text
// lines and dumps (control bytes spelled out) while the state's trace switch
// is on, the lines that go to the log whatever the switch says, and the
// masking of codes that must not reach a log (a customer's tax code).
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

struct EcrState;

namespace protocollo {

class Traccia
{
public:
    explicit Traccia(EcrState &stato) : m_stato(stato) {}

    void Log(const QString &testo) const;
    void Hex(const QByteArray &frame) const;
    // Written whatever the trace switch says (errors the staff must find).
    void Sempre(const QString &testo) const;

    // Every occurrence of `segreto` in what is traced is written as "*".
    void Maschera(const QByteArray &segreto);
    void TogliMaschere() { m_maschere.clear(); }
    QByteArray Mascherato(QByteArray testo) const;
    QString Mascherato(const QString &testo) const;

private:
    EcrState &m_stato;
    std::vector<QByteArray> m_maschere;
};

// The path of a driver's own log `nome` in the user's state folder, the
// folder and the file made readable by their owner only (the log holds what
// the customers bought).
QString LogPrivato(const QString &nome);

} // namespace protocollo
