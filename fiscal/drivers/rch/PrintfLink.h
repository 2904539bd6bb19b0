// The link shared by the RCH PRINTF drivers (model 34 on the serial port,
// model 41 over TCP, model 22 the Onda on the serial port): their settings,
// the exchange of one command with its ACK, NAK, answer, continuation and
// paper-end handling, the key-position switch, the text cleaning and the
// link-level members. One exchange serves the three printers; what differs
// between them is the frame form, the carrier and a few waits, given by
// VariantePrintf.
#pragma once

#include "fiscal/FiscalDriver.h"
#include "fiscal/drivers/rch/PrintfFrame.h"
#include "fiscal/protocol/Attese.h"
#include "fiscal/protocol/Traccia.h"
#include "fiscal/protocol/Trasporto.h"

#include <QByteArray>
#include <QString>
#include <memory>

// How one model speaks the protocol.
struct VariantePrintf
{
    long modello = 34;
    rchprintf::FormaFrame forma = rchprintf::FormaFrame::Printf;
    // TCP: a connection step before each exchange, no pause before a resend,
    // a fresh window each time the answer phase starts, and a second ACK.
    bool rete = false;
    // The wait for the printer's first reply lets window messages run.
    bool cedeInAttesa = true;
    // The default TOTALIZZATORI map of the model's section.
    const char *totalizzatori = "";
};

struct ImpostazioniPrintf
{
    int INTER_PKT_DELAY = 0;     // tenths of a second (serial only)
    int CLEAN_CHARS_LEVEL = 0;
    bool TO_UPPER = false;
    int TIME_OUT = 0;            // seconds
    int EXTEND_TOTAL = 0;        // highest payment totaliser
    bool GET_DATI_RT = false;    // Onda only
    long MAXREADIDLEMS = 0;      // TCP only
};

class PrintfLink : public FiscalDriver
{
public:
    // Reads the model's section of FISKORA2.INI and the totaliser map; the
    // carrier is the lent serial port unless the variant is a network one.
    PrintfLink(EcrState &stato, const VariantePrintf &variante);
    ~PrintfLink() override;

    long VerificaRegistratoreConnesso() override;
    QString GetSerialNo() override;
    QString Query(const QString &Comando) override;
    bool IsRT() override;
    long InviaConferma() override;
    long PaperEndResume() override;
    void SetCommObj(Comm *port) override;

    const ImpostazioniPrintf &Imp() const { return m_imp; }
    // 0 idle, 3 frame sent, 4 answer being awaited, 6 answer acknowledged.
    long StatoScambio() const { return m_statoScambio; }

    // The command characters.
    static constexpr char kAzione = '=';
    static constexpr char kLettura = '<';
    static constexpr char kProgrammazione = '>';
    inline static const char kSerialeVuoto[] = "-----------";

protected:
    // One exchange: 0 done (the answer's data in UltimaRisposta), 1 refused or
    // failed, 2 no connection (TCP), 30 paper end, 60 time-out. The state is
    // back to idle whatever way the exchange ends.
    long InviaComando(char comando, const QByteArray &dati);
    // As InviaComando, with every occurrence of `riservato` masked in the trace.
    long InviaComandoRiservato(char comando, const QByteArray &dati, const QByteArray &riservato);
    // "R"/"REG", "X", "Z", "P", "S"/"SET", "L"/"LOCK"; anything else sends
    // nothing and answers 0.
    long ImpostaChiave(const QString &posizione);
    // A printed text: parentheses and control characters out, cleaned at
    // CLEAN_CHARS_LEVEL, cut to MaxTextLen, in the printer's code page.
    QByteArray PulisciTesto(const QString &testo) const;
    // A text from outside that goes out as it is given (a barcode, a name
    // the caller pads): only the bytes that would break the frame are taken out.
    static QByteArray TestoGrezzo(const QString &testo);
    protocollo::Traccia &Tracce() { return m_traccia; }

    QByteArray UltimaRisposta;
    QString MatricolaEcr = QString::fromLatin1(kSerialeVuoto);
    const VariantePrintf m_variante;

private:
    long scambia(char comando, const QByteArray &dati);
    long faseRisposta(protocollo::Finestra &finestra);
    long esitoRisposta(bool &continua);
    bool connetti();
    void svuota();
    void leggi(bool cedendo);
    void passo(bool cedendo);
    void inviaAck();
    protocollo::Trasporto &linea();

    ImpostazioniPrintf m_imp;
    protocollo::Traccia m_traccia;
    std::unique_ptr<protocollo::Trasporto> m_linea;
    protocollo::TrasportoSeriale *m_seriale = nullptr;
    long m_statoScambio = 0;
    int m_sequenza = 0;
    int m_ripetizioni = 0;
    QByteArray m_buffer;
    QByteArray m_ultimoFrame;
    bool m_traboccato = false;
};
