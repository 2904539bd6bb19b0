// The line of the printers that poll their host: the printer sends short
// frames ending in EOT, and the host answers each one at once with a frame
// carrying the command that waits (or an empty one). A member therefore
// queues its command, rings the printer with ENQ and waits until the receive
// event has answered the next poll with it.
#pragma once

#include "fiscal/protocol/Traccia.h"
#include "fiscal/protocol/Trasporto.h"

#include <QByteArray>
#include <QMetaObject>
#include <QString>

class Comm;
struct EcrState;

namespace polled {

constexpr char EOT = 0x04;
constexpr char ENQ = 0x05;
constexpr char BEL = 0x07;
constexpr char SYN = 0x16;
// The length byte is 38 plus the command's length: a longer command than
// this cannot be framed.
constexpr int kMaxComando = 255 - 38;
// Seconds a member waits for the printer's next poll.
constexpr int kAttesaSondaggio = 15;

// The answer to the printer frame numbered `numero`: 0x03, 38 + length, the
// number, the command, two check characters (32 + s div 64, 32 + s mod 64,
// s the byte sum of all before them mod 4096) and EOT.
QByteArray BuildFrame(unsigned char numero, const QByteArray &comando);

// What one model does differently on the line.
struct VarianteLinea
{
    // Leading SYN and BEL bytes are dropped, and the traces take the
    // second family's wording.
    bool filler = false;
};

class PolledLink
{
public:
    PolledLink(EcrState &stato, VarianteLinea variante);
    ~PolledLink();
    PolledLink(const PolledLink &) = delete;
    PolledLink &operator=(const PolledLink &) = delete;

    // Takes the port: every poll is answered from then on.
    void Imposta(Comm *port);

    // Queues `comando`, rings and waits for the poll that carries it: 0 sent;
    // 2 no poll in time (the command is withdrawn, so it never goes out after
    // its member reported the failure); 1 the port failed; 310 a command too
    // long to frame; 200 another member is already waiting.
    long Accoda(const QByteArray &comando);
    // Waits for the next poll (answered with an empty command), ringing
    // first when `suona`: 0 or 2 (or 1, 200 as above).
    long AttendiSondaggio(bool suona);

    // State of the line, read by the sequences and the tests.
    QByteArray PendingCmd;
    bool WaitingPoll = false;
    int MsgNumber = 0;
    char StatusLetter = ' ';
    QByteArray RxBuffer;
    long FrameMode = 0;

private:
    long attendi(const QByteArray &comando, bool suona);
    bool WaitReply();
    void mvarCommObj_OnComm();

    EcrState &m_stato;
    VarianteLinea m_variante;
    protocollo::TrasportoSeriale m_porta;
    protocollo::Traccia m_traccia;
    QMetaObject::Connection m_ricezione;
    bool m_inAttesa = false;
    bool m_settingsLogged = false;
};

} // namespace polled
