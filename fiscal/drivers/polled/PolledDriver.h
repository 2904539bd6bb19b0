// What the two polled "*S" printers share: the command texts of a receipt
// (sale line, subtotal, payment), the closing and report sequences, the
// members that answer without sending. Each model adds its own text line,
// tax code, receipt openings and pauses.
#pragma once

#include "fiscal/FiscalDriver.h"
#include "fiscal/drivers/polled/PolledLink.h"

#include <QByteArray>
#include <QString>

class PolledDriver : public FiscalDriver
{
public:
    // The highest number of "*SZi" rounds of a closing or report sequence:
    // a printer that never signals the end cannot hold the program.
    static constexpr int kMaxGiriChiusura = 60;
    // Characters that delimit the fields of a command and end a text line.
    static constexpr const char *kDelimitatori = "$~";

    PolledDriver(EcrState &stato, polled::VarianteLinea variante);

    long AnnullaDocumento(const QDateTime &DataSco, int NumSco, int NumChiusura, Currency Importo,
                          const QString &LocMatricola, const QString &CodiceLotteria) override;
    long InviaVarCourtesy(const QString &Riga) override;
    long InviaCourtesy(const QStringList &Righe) override;
    long InviaIntestazione(const QStringList &Righe) override;
    long InviaConferma() override;
    long PaperEndResume() override;
    QStringList GetOrdineTotali() override;
    long InviaTotale(Currency Importo, const QString &TotType, int TotNum) override;
    long InviaSubtotale(Currency ScontoValore, float Sconto) override;
    long InviaRiga(float Qta, Currency Prezzo, int Reparto, const QString &Descrizione, Currency ScontoValore,
                   float Sconto) override;
    long InviaChiusuraScontrino(long NumeroScontrino) override;
    long InviaAperturaPraticaReso(const QDateTime &DataSco, int NumSco, int NumChiusura, const QString &LocMatricola,
                                  const QString &CodiceLotteria) override;
    long InviaAperturaCassetto() override;
    long InviaRapportoTotali() override;
    QString GetSerialNo() override;
    long ClearDisplay() override;
    long ImpostaReparti(const QStringList &M) override;
    long StampaDGFE(long Tipo, const QDateTime &StartData, const QDateTime &EndData, long StartNum,
                    long EndNum) override;
    long RistampaScontrino(const QDateTime &DataSco, int NumSco) override;
    QString Query(const QString &Comando) override;
    long InviaBarcodeEx(const QString &BarcodeType, int BarcodeHeigth, bool BarcodeInChiaro,
                        const QString &Barcode) override;
    void SetCommObj(Comm *port) override;

    // The key letter of a payment kind.
    static char TastoPagamento(const QString &TotType, int TotNum);

    polled::PolledLink &Linea() { return m_linea; }
    const QByteArray &KeptCF() const { return m_keptCF; }

protected:
    // The kept tax code block before a payment; 0 when nothing was printed or all was.
    virtual long CodiceTenutoPrimaDelPagamento() = 0;
    virtual int LarghezzaDescrizione() const = 0;
    virtual bool PercentualiDecimali() const { return false; }
    // The sequence of a report: "*SZj", the report, "*SZi" until the end;
    // `pausa` hundredths after each of the first two commands.
    long Rapporto(const QByteArray &comando, int pausa);
    // The closing: "*SZk", "*SK", "*SZi" until the end, `pausa` after the first two.
    long Chiusura(int pausa);
    // The four lines of the kept tax code, through the model's text line.
    long StampaBloccoCodice();
    QByteArray Percentuale(float sconto) const;
    long Accoda(const QByteArray &comando) { return m_linea.Accoda(comando); }

    polled::PolledLink m_linea;
    QByteArray m_keptCF;

private:
    long FinoAllaFine();
};

namespace polled {
// Numbers in the system's number form: `decimali` digits after its separator.
QByteArray Numero(double v, int decimali);
QByteArray Importo(Currency c);
}
