// Fiskora: the one object through which the program drives the fiscal
// printer of the workstation. Setting its model builds that model's driver,
// lends it the main window's serial port and sets the port up from
// FISKORA2.INI; every other member goes to the driver, with the rules of each
// member for the RT mode and for drivers that lack it.
#pragma once

#include "fiscal/FiscalDriver.h"
#include "fiscal/modFiskora.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class Comm;
struct AppContext;

// What the facade does to the serial port after building a model's driver.
enum class SetupPorta {
    Nessuna,       // network models: the port is not touched, no CommObj
    SoloOggetto,   // simulated printers: the port object is lent, the port left alone
    Standard,      // close, CommPort, Settings, open, RThreshold
    Dataprocess,   // as Standard, with RThreshold 0 also before CommPort
    Sfera,         // Standard, then Handshaking 0 and InputMode text
    FasyEko,       // DTREnable from DTR between Settings and opening
    Sweda204,      // Handshaking from HANDSHACKING between Settings and opening, traced
    Epson,         // Handshaking 2 between Settings and opening
    Micrelec,      // Handshaking 0 between Settings and opening
    CustomRt,      // Settings, RThreshold 1, DTREnable from DTR, open, RTSEnable on
};

// One row of the model table.
struct ModelloEcr
{
    long numero;
    const char *classe;        // the driver class
    const char *testoLista;    // entry of the set-up window's list; null: not offered
    SetupPorta setup;
    int rThreshold;            // for the set-ups that open the port
    int lunghezza;             // default of MAXTEXTLEN; -1: the facade leaves MaxTextLen alone
};

// The model table, in model-number order.
const std::vector<ModelloEcr> &ModelliEcr();
// The row of a model, null for a number outside the table.
const ModelloEcr *TrovaModelloEcr(long modello);
// Models 0, 27, 41 and 999 need no serial port.
bool ModelloUsaPortaSeriale(long modello);

class Fiskora : public QObject
{
    Q_OBJECT
public:
    // The place text of errors while setting the model.
    static constexpr const char *kLuogoModello = " in Ostrevan2.Fiskora.ModelloRegistratore";

    // A facade on the program's fiscal state (StatoFiscale(ctx)): the one the
    // program builds, so that each facade the set-up window puts in place
    // goes on with the values the previous one left.
    explicit Fiskora(AppContext &ctx, QObject *parent = nullptr);
    // A facade on a fresh state of its own, for a facade used on its own.
    explicit Fiskora(QObject *parent = nullptr);
    ~Fiskora() override;

    // The fiscal state this facade hands to each driver it builds.
    EcrState &Stato() { return *m_stato; }
    const EcrState &Stato() const { return *m_stato; }

    bool fNoTest = false;
    // Kept here and never handed to the driver.
    bool f_silent = false;

    int ComPort() const { return m_comPort; }
    void setComPort(int vData) { m_comPort = vData; }

    long ModelloRegistratore() const { return m_modello; }
    // Builds a fresh driver of the model (also for the same number) while
    // EcrConnesso is true; otherwise does nothing. Errors are shown, never thrown.
    void setModelloRegistratore(long vData);

    // Raises Errore and returns once its handlers have run.
    void GeneraErrore(long Numero, const QString &Descrizione);
    // MaxTextLen := MAXTEXTLEN of section `ecr`, DefaultMaxLen when missing,
    // negative or beyond the 16-bit range.
    void GetMAXTEXTLEN(long ecr, int DefaultMaxLen);

    // The driver in use, null when none.
    FiscalDriver *driver() const { return m_driver.get(); }

    // The member set. Plain forwards let every failure (no driver, a member
    // the driver lacks, a driver error) reach the caller as an exception.
    long AnnullaDocumento(const QDateTime &DataSco, int NumSco, int NumChiusura, Currency Importo,
                          const QString &LocMatricola, const QString &CodiceLotteria = QString());
    long AnnullaDocumentoSpeciale(const QDateTime &DataSco, const QString &Valore, const QString &CodiceLotteria);
    long Display(const QString &M1, const QString &M2, int D);
    long InviaVarCourtesy(const QString &Riga);
    long InviaCourtesy(const QStringList &Righe);
    long InviaIntestazione(const QStringList &Righe);
    long InviaConferma();
    long PaperEndResume();
    QStringList GetOrdineTotali();
    long InviaChiusuraFiscale();
    long InviaGiornaleIVA();
    long InviaTotale(Currency Importo, const QString &TotType, int TotNum);
    long InviaSubtotale(Currency ScontoValore, float Sconto);
    long InviaRiga(float Qta, Currency Prezzo, int Reparto, const QString &Descrizione, Currency ScontoValore,
                   float Sconto);
    long InviaRigaOmaggio();
    long InviaAperturaScontrino(long NumeroScontrino, const QString &CodiceLotteria = QString());
    long InviaChiusuraScontrino(long NumeroScontrino);
    long InviaAperturaScontrinoNF(long NumeroScontrino);
    long InviaAperturaPraticaReso(const QDateTime &DataSco, int NumSco, int NumChiusura, const QString &LocMatricola,
                                  const QString &CodiceLotteria = QString());
    long InviaAperturaPraticaResoSpeciale(const QDateTime &DataSco, const QString &Valore,
                                          const QString &CodiceLotteria);
    long InviaChiusuraScontrinoNF(long NumeroScontrino);
    long InviaAperturaCassetto();
    long InviaCodiceFiscale(const QString &CodiceFiscale);
    long InviaTesto(const QString &Testo);
    long InviaRapportoTotali();
    long VerificaRegistratoreConnesso();
    QString GetSerialNo();
    long ClearDisplay();
    long ImpostaReparti(const QStringList &M);
    long StampaDGFE(long Tipo, const QDateTime &StartData, const QDateTime &EndData, long StartNum, long EndNum);
    long InviaBarcode(const QString &Barcode);
    long RistampaScontrino(const QDateTime &DataSco, int NumSco);
    long ScontoPagare(Currency Importo);
    long StornoAcconto(Currency Importo);
    long BuonoMonouso(Currency Importo);

signals:
    // The facade's own two errors and the device errors the drivers report.
    // Connected directly: the handler runs before the raising member goes on.
    void Errore(long Numero, const QString &Descrizione);

private:
    FiscalDriver &drv() const;
    void impostaPorta(const ModelloEcr &m, const QString &setting, int handshaking, bool dtr);
    long chiamaConLotteria(MembroLotteria membro, const QString &codice,
                           const std::function<long(const QString &)> &call);
    long nonSupportataConMessaggio(const char *testo, const std::function<long()> &call);

    // Before the driver, which keeps a reference to it and so goes first.
    std::shared_ptr<EcrState> m_stato;
    int m_comPort = 0;
    long m_modello = 0;
    std::unique_ptr<FiscalDriver> m_driver;
};
