// The link shared by the two Custom RT drivers (the serial model 40 and the
// network model 27): their settings, the exchange of one command, the answer
// as the members read it, and the link-level members. The receipt, closing
// and other command members are built on top of it; only the exchange of one
// command differs between serial and TCP.
#pragma once

#include "fiscal/FiscalDriver.h"
#include "fiscal/protocol/Traccia.h"

#include <QByteArray>
#include <QString>
#include <memory>

class CustomRtLink;

// The settings of a model's section of FISKORA2.INI, read once at creation.
// The two models read them with their own defaults, bounds and presets.
struct ImpostazioniCustomRt
{
    bool DEBUG = false;
    bool DISPLAYON = false;
    int CLEAN_CHARS_LEVEL = 3;
    int APRI_CASSETTO = 0;
    int TIMOUT = 5;                 // seconds
    int MAXRETRY = 3;
    int DELAYRS232 = 1;             // hundredths (serial only)
    int INTERMSGDELAY = 1;          // hundredths
    bool FISCLOSE_EXTEND = true;
    int DELAY_FISCLOSE = 500;       // hundredths
    int GENERAZIONE = 2;
    bool PREFIXED_PAYMENTS = true;
    bool DESCR_TOTALI = true;       // network only
    bool PAYMENTS_ON_REFUND = true;
    bool PREVIEW_IN_ANNULLASCO = false;
    int RESO_ANNULLO_MODE = 1;
    bool NO_TENDER_ON_REFUND = true;
    long MAXREADIDLEMS = 5000;      // network only
    bool RESYNC = false;            // network only
};

// How one command travels: the serial port or the TCP connection. The
// exchange fills the driver's UltimaRisposta and answers the result code.
class CustomRtScambio
{
public:
    virtual ~CustomRtScambio();
    virtual long InviaComando(CustomRtLink &driver, const QByteArray &gruppo, const QByteArray &numero,
                              const QByteArray &dati, bool attendiRisposta) = 0;
    // Whether a connection was ever made (always true on the serial port).
    virtual bool Collegato() const { return true; }
    // Called once by the link's constructor, after the settings were read:
    // the network exchange connects to the printer here (a failure is silent).
    virtual void Avvia(CustomRtLink &) {}
    virtual void SetCommObj(Comm *) {}
    virtual Comm *CommObj() const { return nullptr; }
};

// The serial exchange (the lent port) and the network one (EcrIP:EcrPorta).
// The network exchange only keeps the driver it is made for (it may be made
// in the driver's own initialiser list); it connects in Avvia, which the
// link's constructor calls once the settings are read.
std::unique_ptr<CustomRtScambio> CreaScambioCustomSeriale();
std::unique_ptr<CustomRtScambio> CreaScambioCustomTcp(CustomRtLink &driver);

class CustomRtLink : public FiscalDriver
{
public:
    // Reads the section of `modello` (40 or 27) and sets the trace switch.
    CustomRtLink(EcrState &stato, long modello, std::unique_ptr<CustomRtScambio> scambio);
    ~CustomRtLink() override;

    long VerificaRegistratoreConnesso() override;
    QString GetSerialNo() override;
    bool IsRT() override;
    QString Query(const QString &Comando) override;
    void SetCommObj(Comm *port) override;
    Comm *CommObj() const override;

    // What the exchanges reach of the driver.
    EcrState &StatoEcr() const { return Stato(); }
    const ImpostazioniCustomRt &Imp() const { return m_imp; }
    long Modello() const { return m_modello; }
    QByteArray UltimaRisposta;
    // 1 sending, 3 ACK received, 5 waiting for the answer, 6 answer received, 7 stray characters.
    long StatoInvio = 0;
    // The clock setting after the serial printer's error 57 (it sends 2-001
    // through InviaComando and puts UltimaRisposta back as it was).
    long ImpostaDataOra();
    // The trace of this driver's traffic (masks the reserved data of the
    // command running).
    protocollo::Traccia &Tracce() { return m_traccia; }

protected:
    // Group: one digit; number: three digits; data: the bytes as the printer
    // takes them, already cleaned by TestoStampante where they come from outside.
    long InviaComando(const QByteArray &gruppo, const QByteArray &numero, const QByteArray &dati = QByteArray(),
                      bool attendiRisposta = true);
    long InviaComandoVerifica(const QByteArray &gruppo, const QByteArray &numero, const QByteArray &dati,
                              const QByteArray &atteso, long codiceDiverso);
    long VerificaStatoEcr();
    long ScriviDisplay(const QString &riga1, const QString &riga2);
    void AvvisoBlocco();
    // A pause that lets window messages run, on the program's clock.
    void Pausa(int centesimi);
    // `lunghezza` bytes of the answer from the 1-based `posizione` (as the
    // answer layout counts, the STX being 1); "" when the answer is shorter.
    QByteArray Campo(int posizione, int lunghezza) const;
    // A text from outside made fit for a frame: cleaned at CLEAN_CHARS_LEVEL,
    // no byte below 0x20 nor a frame delimiter, cut to `limite` characters,
    // in the printer's one-byte code page.
    QByteArray TestoStampante(const QString &testo, int limite) const;
    bool Collegato() const;
    // As InviaComando, for a command that carries a code that must not reach
    // the trace (the customer's tax code): every occurrence of `riservato` in
    // the trace of this exchange, the frame and the answer, is written as "*".
    long InviaComandoRiservato(const QByteArray &gruppo, const QByteArray &numero, const QByteArray &dati,
                               const QByteArray &riservato, bool attendiRisposta = true);

    QString MatricolaEcr = QStringLiteral("-----------");

private:
    long m_modello;
    ImpostazioniCustomRt m_imp;
    std::unique_ptr<CustomRtScambio> m_scambio;
    protocollo::Traccia m_traccia;
    int m_profonditaComando = 0;
    // Sends of the clock command in the clock setting running (nested ones included).
    int m_inviiOrologio = 0;
    int m_profonditaOrologio = 0;
};
