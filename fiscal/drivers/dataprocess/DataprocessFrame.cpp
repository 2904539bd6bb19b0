// The Dataprocess frame, its numbers and its answers.
#include "fiscal/drivers/dataprocess/DataprocessFrame.h"

#include "fiscal/protocol/Testi.h"

#include <cstdlib>

namespace dataprocess {

// Builds the command frames and takes the answers apart, keeping no state and touching no port.
// Frame joins the padded counter, group, number and data, then closes them with the Checksum of
// that body. LeggiRisposta reads back either an error number, which TestoErrore turns into text,
// or the echoed code, which EcoCorrisponde compares with the command sent.
QByteArray Checksum(const QByteArray &corpo)
{
    unsigned s = 0;
    // Plain char may be signed: without the cast, bytes from 0x80 up could lower the sum.
    for (char c : corpo)
        s += static_cast<unsigned char>(c);
    return QByteArray::number(s % 100).rightJustified(2, '0');
}

QByteArray Frame(int sequenza, char gruppo, int numero, const QByteArray &dati)
{
    // Counter 7, group '1' and number 36 give "07V1036" before the data. A counter above 99 would
    // widen the field and shift the rest.
    const QByteArray corpo = Cifre(sequenza, 2) + 'V' + gruppo + Cifre(numero, 3) + dati;
    return STX + corpo + Checksum(corpo) + ETX;
}

QByteArray Cifre(long long valore, int cifre)
{
    // The sign comes on top of the width: -5 with three digits gives "-005".
    const QByteArray assoluto = QByteArray::number(std::llabs(valore)).rightJustified(cifre, '0');
    return valore < 0 ? '-' + assoluto : assoluto;
}

Risposta LeggiRisposta(const QByteArray &frame)
{
    Risposta r;
    r.errore = protocollo::Campo(frame, 5, 3) == "ERR";
    if (r.errore) {
        const QByteArray numero = protocollo::Campo(frame, 10, 2);
        bool ok = false;
        const int n = numero.toInt(&ok);
        // A missing, non-numeric or non-positive number becomes 0, which TestoErrore reports as
        // unknown.
        r.numeroErrore = ok && n > 0 ? n : 0;
        return r;
    }
    const QByteArray codice = protocollo::Campo(frame, 5, 4);
    // The code stands before the ETX, never on it.
    if (!codice.contains(ETX))
        r.codice = codice;
    return r;
}

bool EcoCorrisponde(const QByteArray &atteso, const QByteArray &eco)
{
    if (eco.isEmpty())
        return false;
    // The payments with an amount are answered by the codes of their outcome.
    if (atteso == "1036")
        return eco == "1171" || eco == "1172";
    if (atteso == "1044")
        return eco == "1175" || eco == "1176";
    return eco == atteso;
}

const char *TestoErrore(int numero)
{
    static const char *const testi[] = {
        nullptr,
        "Fine carta giornale",
        "Fine carta scontrino",
        "Connettore giornale",
        "Connettore scontrino",
        "Temperatura giornale",
        "Temperatura scontrino",
        "Errore SLIP printer",
        "Tasto o comando errato",
        "Errore data/ora",
        "Errore data/ora",
        "Sequenza errata",
        "Dati inesistenti",
        "Valore errato",
        "Progressivo matricola",
        "Già esistente",
        "Non previsto",
        "Sequenza errata",
        "Non possibile",
        "Scritta invalida",
        "Supera valore",
        "Supera limite",
        "Non programmato",
        "Chiudi scontrino",
        "Chiudi pagamento",
        "Manca operatore",
        "Cassa inferiore",
        "Oltre programmazione",
        "PC non connesso",
        "Manca modulo SLIP printer",
        "Checksum errato codice fiscale",
        "Dati inesistenti PC",
    };
    // Taken from the table, so it follows added entries; the null entry at 0 is never returned.
    constexpr int kUltimo = int(sizeof testi / sizeof testi[0]) - 1;
    if (numero < 1 || numero > kUltimo)
        return "Errore sconosciuto inviato da registratore";
    return testi[numero];
}

} // namespace dataprocess
