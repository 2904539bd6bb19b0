// The Ditron key-emulation link: the frame that carries a command (start,
// sequence byte, three zero bytes, data with DLE doubled, end, check byte),
// the answer packets as the printer sends them, and the key codes with the
// number keys the registers are driven by.
#pragma once

#include "platform/Currency.h"

#include <QByteArray>
#include <QString>
#include <initializer_list>

namespace ditron {

constexpr char DLE = 0x10, STX = 0x02, ETX = 0x03, ENQ = 0x05, ACK = 0x06, BEL = 0x07, NAK = 0x15, ESC = 0x1B;

// The codes of the register's keys that follow the key-data letter "A".
namespace Tasto {
constexpr unsigned char Zero = 10;
constexpr unsigned char Separatore = 13;      // decimal separator
constexpr unsigned char Fine = 15;            // ends reports and the closing
constexpr unsigned char Rapporto = 16;
constexpr unsigned char Chiusura = 17;
constexpr unsigned char Testo = 19;
constexpr unsigned char Quantita = 27;
constexpr unsigned char Meno = 28;
constexpr unsigned char ScontoPercento = 31;
constexpr unsigned char MaggiorazionePercento = 32;
constexpr unsigned char ScontoValore = 33;
constexpr unsigned char MaggiorazioneValore = 34;
constexpr unsigned char CodiceTesto = 35;     // after 1 (description) or 2 (tax code)
constexpr unsigned char Cassetto = 37;
constexpr unsigned char Contanti = 49;
constexpr unsigned char Credito = 50;
constexpr unsigned char Assegni = 51;
constexpr unsigned char Pagamento4 = 52;
constexpr unsigned char Carte = 54;
constexpr unsigned char Messaggio = 56;
constexpr unsigned char Subtotale = 69;
constexpr unsigned char PrimoReparto = 74;    // department n is 74 + n
constexpr unsigned char FineCodice = 145;
}
// The key data of every command starts with this letter.
constexpr char kLetteraTasti = 'A';
// Key data: "A" and the keys in order.
QByteArray DatiTasti(std::initializer_list<unsigned char> tasti);

// The highest department a key byte can carry, and the longest text a
// free-text command or a description/tax-code command can carry.
constexpr int kMaxReparto = 255 - Tasto::PrimoReparto;
constexpr int kMaxTestoLibero = 253;
constexpr int kMaxTestoCodice = 255;

// The byte after DLE ETX: sequence XOR every data byte XOR 3.
unsigned char ByteControllo(unsigned char sequenza, const QByteArray &dati);
// The whole frame of `dati` with `sequenza`; a sequence byte of 16 is
// preceded by one DLE, every data DLE is sent twice, the check byte never.
QByteArray Frame(unsigned char sequenza, const QByteArray &dati);

// Where a packet stands in a receive buffer: the first DLE STX and the first
// DLE ETX after it (-1 when missing).
struct PosizionePacchetto
{
    qsizetype inizio = -1;
    qsizetype fine = -1;
    bool completo() const { return inizio >= 0 && fine > inizio; }
};
PosizionePacchetto TrovaPacchetto(const QByteArray &buffer);

// A packet from its DLE STX up to, not including, its DLE ETX. The type
// letter stands after the sequence byte and three bytes, one place further
// when the sequence byte came escaped; the fields after it are read only
// where the packet holds them.
class Pacchetto
{
public:
    explicit Pacchetto(QByteArray dati) : m_dati(std::move(dati)) {}
    const QByteArray &dati() const { return m_dati; }
    // 0 when the packet ends before its type letter.
    char tipo() const;
    // The `n`th byte after the type letter (1 = the first); -1 when missing.
    int byteDopoTipo(int n) const;
    // Up to `n` bytes after the type letter.
    QByteArray testoDopoTipo(int n) const;

private:
    int posizioneTipo() const;   // 1-based
    QByteArray m_dati;
};

// Status byte of an 'S' packet.
constexpr int kStatoCritico = 4;
constexpr int kStatoErrore = 8;

// The keys of a number written as text: a comma or point is the separator,
// 1 to 9 their own keys, 0 and anything else the zero key.
QByteArray Tasti(const QString &testo);
// Money, two decimals ("12" is 1 2 13 10 10).
QByteArray TastiDenaro(Currency valore);
// A quantity: three decimals when it has a fraction, else none.
QByteArray TastiQuantita(double quantita);
// A whole percentage without leading zero (below one half: no keys at all).
QByteArray TastiPercentualeIntera(double percento);
// A percentage with two decimals.
QByteArray TastiPercentuale(double percento);

} // namespace ditron
