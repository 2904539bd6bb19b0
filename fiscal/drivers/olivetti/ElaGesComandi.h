// What the two drivers of the framed-text Olivetti printers share (the ELA
// GES driver, model 16, and the ELA 2.0 driver, model 15): the fields of the
// last answer, the reply parse, the settings both read, and the members both
// serve with the same commands (displays, non-fiscal document, serial
// number, electronic journal, query). Each driver brings its own exchange.
#pragma once

#include "fiscal/FiscalDriver.h"

#include <QByteArray>
#include <QString>
#include <vector>

class ElaGesComandi : public FiscalDriver
{
public:
    ElaGesComandi(EcrState &stato, long modello);

    long AnnullaDocumento(const QDateTime &, int, int, Currency, const QString &, const QString &) override;
    long Display(const QString &M1, const QString &M2, int D) override;
    long InviaVarCourtesy(const QString &) override { return 0; }
    long InviaCourtesy(const QStringList &) override { return 0; }
    long InviaIntestazione(const QStringList &) override { return 0; }
    long PaperEndResume() override { return 0; }
    QStringList GetOrdineTotali() override;
    long InviaAperturaScontrinoNF(long NumeroScontrino) override;
    long InviaChiusuraScontrinoNF(long NumeroScontrino) override;
    long InviaCodiceFiscale(const QString &CodiceFiscale) override;
    QString GetSerialNo() override;
    long ClearDisplay() override { return 0; }
    long ImpostaReparti(const QStringList &) override;
    long StampaDGFE(long Tipo, const QDateTime &StartData, const QDateTime &EndData, long StartNum,
                    long EndNum) override;
    long InviaBarcodeEx(const QString &, int, bool, const QString &) override;
    long RistampaScontrino(const QDateTime &, int) override;
    QString Query(const QString &Comando) override;

    // The first four fields of the last answer (Campo1 the status); emptied
    // when each exchange starts.
    QByteArray Campo1, Campo2, Campo3, Campo4;
    // The running total of the open receipt and the customer's code.
    Currency TotaleScontrino;
    QByteArray CodiceFiscaleCliente;

protected:
    // One command: its code, the number of fields always sent and the
    // fields ("" for those not used). Answers the result code.
    virtual long ExchangeCommand(const QByteArray &Comando, int MinCampi, const std::vector<QByteArray> &Dati) = 0;
    long ExchangeCommand(const QByteArray &Comando) { return ExchangeCommand(Comando, 0, {}); }

    // Reads the answer frame at the head of `buffer` into Campo1..Campo4:
    // 0, or 10 when it echoes another code; throws when it cannot be read.
    long LeggiRisposta(const QByteArray &buffer, const QByteArray &comando);

    // The settings of the model's section both drivers read.
    QString impostazione(const char *chiave, const char *predefinito) const;
    bool impostazioneUno(const char *chiave) const;

    // The number forms of the fields.
    static QByteArray Breve(double valore);
    static QByteArray Breve(Currency valore);
    static QByteArray Data(const QDateTime &data);

    // An exchange is running: its waits let window messages run, and a
    // command started meanwhile (a second click) is refused with 200 rather
    // than sent into the middle of it.
    bool Occupato() const { return m_scambiInCorso > 0; }
    int m_scambiInCorso = 0;

    bool m_errorOnDisplay = false;
    QString m_modello;

private:
    long m_numeroModello;
};
