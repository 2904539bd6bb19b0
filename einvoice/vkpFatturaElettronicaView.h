// The visible side of the electronic-invoice control: five read-only pages
// of a tab control showing the invoice the control holds (supplier, customer,
// document, payment) and the error list of its last validation. The control
// calls the FeControlView members; nothing typed on the pages goes back into
// the model.
#pragma once

#include "einvoice/vkpFatturaElettronica.h"

#include <QWidget>

class CheckedDateEdit;
class Label_Bexa;
class QFrame;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class iGrid;

class vkpFatturaElettronicaView : public QWidget, public FeControlView
{
    Q_OBJECT
public:
    explicit vkpFatturaElettronicaView(QWidget *parent = nullptr);
    ~vkpFatturaElettronicaView() override;

    // FeControlView.
    void SetUpPages(vkpFatturaElettronica &fe) override;
    void ErrorGridCleared() override;
    void ErrorGridRowAdded(const QString &campo, const QString &descrizione) override;
    void ShowPage(int page) override;
    void UpdateInterface(vkpFatturaElettronica &fe) override;

    // The code an item of cbRegimeFiscale / cbTipoDocumento stands for: its
    // last five characters, blanks trimmed.
    static QString CodiceVoce(const QString &itemText);

private slots:
    void opPersona_Click();
    void opPersonaCli_Click();
    void ckAlboProfessionale_Click();

private:
    // The supplier's and the customer's party blocks, laid out and filled alike.
    friend struct Soggetti;

    void creaPaginaAzienda(QWidget *page);
    void creaPaginaCliente(QWidget *page);
    void creaPaginaDocumento(QWidget *page);
    void creaPaginaPagamento(QWidget *page);
    void creaPaginaErrori(QWidget *page);
    void impostaGriglie();
    void riempi(vkpFatturaElettronica &fe, QString &step);

    // Controls, under their design names (tests find them by these); the
    // option arrays are numbered.
    QTabWidget *SSTab = nullptr;

    // Page 0, "DATI AZIENDA".
    QFrame *pic1 = nullptr;
    QRadioButton *opPersona0 = nullptr, *opPersona1 = nullptr;
    QGroupBox *frGiuruduca = nullptr, *frFisica = nullptr;
    QLineEdit *txCognome = nullptr, *txNome = nullptr, *txTitolo = nullptr;
    QLineEdit *txDenominazioneAzienda = nullptr, *txCodEORI = nullptr;
    QGroupBox *frSede = nullptr;
    QLineEdit *txIIndirizzo = nullptr, *txCAP = nullptr, *txCitta = nullptr, *txProvincia = nullptr,
              *txNazione = nullptr;
    QGroupBox *frRea = nullptr;
    QLineEdit *txUfficioREA = nullptr, *txNumeroREA = nullptr, *txCapitaleSociale = nullptr;
    QCheckBox *ckSocioUnico = nullptr, *ckLiquidazione = nullptr;
    QLabel *lbNazioneCommittente = nullptr;
    QLineEdit *txPartitaIVA = nullptr, *txCodiceFiscale = nullptr;
    QCheckBox *ckAlboProfessionale = nullptr;
    Label_Bexa *lbAlbo = nullptr;
    QGroupBox *frAlbo = nullptr;
    QLineEdit *txAlboProfessionale = nullptr, *txProvinciaAlbo = nullptr, *txNumeroIscrizione = nullptr;
    CheckedDateEdit *dpDataIscrizioneAlbo = nullptr;
    QComboBox *cbRegimeFiscale = nullptr;

    // Page 1, "DATI CLIENTE".
    QRadioButton *opPersonaCli0 = nullptr, *opPersonaCli1 = nullptr;
    QGroupBox *frPersonaGiuridicaCli = nullptr, *frPersonaFisicaCli = nullptr;
    QLineEdit *txCognomeCli = nullptr, *txNomeCli = nullptr, *txTitoloCli = nullptr;
    QLineEdit *txDenominazioneCli = nullptr, *txCodEoriCli = nullptr;
    QGroupBox *Frame3 = nullptr;
    QLineEdit *txIndirizzoCli = nullptr, *txCAPCli = nullptr, *txCittaCli = nullptr, *txProvCli = nullptr,
              *txNazioneCli = nullptr;
    QLabel *lbNazionePIVACli = nullptr;
    QLineEdit *txPartIVACli = nullptr, *txCodiceFiscaleCli = nullptr;
    QLineEdit *txCodiceDestinatario = nullptr, *txPEC = nullptr;

    // Page 2, "DATI DOCUMENTO".
    QComboBox *cbTipoDocumento = nullptr;
    QLineEdit *txDataDocumento = nullptr, *txNumDoc = nullptr;
    iGrid *iGridTotali = nullptr;
    QLabel *lbCausale = nullptr, *lbTotaleDocumento = nullptr, *lbArrotondamento = nullptr;
    QGroupBox *frDatiOrdine = nullptr;
    iGrid *iGridOrdini = nullptr;
    QGroupBox *Frame1 = nullptr;
    iGrid *iGridDDT = nullptr;

    // Page 3, "DATI PAGAMENTO".
    iGrid *iGridPagamenti = nullptr;
    QLabel *lbTotalePagamento = nullptr, *lbDifferenzaPagamento = nullptr;

    // Page 4, "ERRORI".
    iGrid *iGridErrs = nullptr;
};
