// Plain-printer receipts (model 999, "Stampante"): receipts, the fiscal
// closing and two reports printed as a narrow column of text on the system
// printer, for a shop without a fiscal device. It keeps the simulated
// printer's counters in the same per-user store, so the two models continue
// the same numbers and totals.
#pragma once

#include "fiscal/ContatoriDemo.h"
#include "fiscal/FiscalDriver.h"
#include "preview/PageEngine.h"

#include <array>
#include <functional>
#include <memory>

class QPainter;
class QPrinter;

class LINEPRINTER : public FiscalDriver
{
public:
    explicit LINEPRINTER(EcrState &stato);
    ~LINEPRINTER() override;

    // Where the printouts go. The program prints on the system's default
    // printer; a hook may set the printer up otherwise before each print job
    // (the tests print to a PDF file this way). An empty hook restores the
    // default printer.
    using PreparaStampante = std::function<void(QPrinter &)>;
    static void SetPreparaStampante(PreparaStampante hook);

    long Display(const QString &M1, const QString &M2, int D) override;
    long InviaVarCourtesy(const QString &Riga) override;
    long InviaCourtesy(const QStringList &Righe) override;
    long InviaIntestazione(const QStringList &Righe) override;
    long InviaConferma() override;
    long PaperEndResume() override;
    QStringList GetOrdineTotali() override;
    long InviaChiusuraFiscale() override;
    long InviaGiornaleIVA() override;
    long InviaTotale(Currency Importo, const QString &TotType, int TotNum) override;
    long InviaSubtotale(Currency ScontoValore, float Sconto) override;
    long InviaRiga(float Qta, Currency Prezzo, int Reparto, const QString &Descrizione, Currency ScontoValore,
                   float Sconto) override;
    // The opening takes the receipt number only (no lottery code).
    long InviaAperturaScontrino(long NumeroScontrino, const QString &CodiceLotteria) override;
    long InviaChiusuraScontrino(long NumeroScontrino) override;
    long InviaAperturaScontrinoNF(long NumeroScontrino) override;
    long InviaChiusuraScontrinoNF(long NumeroScontrino) override;
    long InviaAperturaCassetto() override;
    long InviaCodiceFiscale(const QString &CodiceFiscale) override;
    long InviaTesto(const QString &Testo) override;
    long InviaRapportoTotali() override;
    long VerificaRegistratoreConnesso() override;
    QString GetSerialNo() override;
    long ClearDisplay() override;
    long ImpostaReparti(const QStringList &M) override;
    long StampaDGFE(long Tipo, const QDateTime &StartData, const QDateTime &EndData, long StartNum,
                    long EndNum) override;
    long RistampaScontrino(const QDateTime &DataSco, int NumSco) override;
    QString Query(const QString &Comando) override;
    long InviaBarcodeEx(const QString &BarcodeType, int BarcodeHeigth, bool BarcodeInChiaro,
                        const QString &Barcode) override;

    QString Matricola() const { return m_matricola; }
    Currency TotaleCorrente() const { return m_totale; }
    bool StampaInCorso() const;

private:
    using Importi = std::array<Currency, ContatoriDemo::kReparti>;

    void CaricaContatori();
    void SalvaContatori();
    // The start of every printout: logo, then the first line below it.
    void InizioPagina();
    void ApriLavoro();
    void ChiudiLavoro();
    // Hands the page built so far to the page engine, then starts a new sheet.
    void DisegnaPagina();
    void NuovaPagina();
    void StampaRiga(const QString &testo);
    void StampaRigaImporto(const QString &etichetta, const QString &importo);
    void StampaTitolo(const QString &titolo);
    long StampaReparti(const QString &titolo, bool azzera);

    long m_numeroScontrino = 0;
    ContatoriDemo::Totali m_totali;
    Currency m_totale;               // still to be paid on the open receipt
    Importi m_repartiScontrino{};
    Currency m_resto;
    bool m_totaleStampato = false;
    QString m_matricola;

    // The receipt is built as the page engine's display list, one page at a
    // time, and drawn by it when the page is full or the job ends.
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QPainter> m_painter;
    PageEngine::DisplayPage m_pagina;
    PageEngine::FontTable m_caratteri;
    QRectF m_area;                   // the printable area, twips from the sheet's corner
    double m_altezzaRiga = 0;        // twips
    double m_y = 0;                  // vertical print position, twips below the area's top
};
