// The e-invoice data dialog: two pages at the same place, one shown at a time.
#include "einvoice/frmDatoFe.h"

#include "controls/button/vkMultiButton.h"
#include "data/AppError.h"
#include "data/modGlobal.h"
#include "einvoice/CheckedDateEdit.h"
#include "einvoice/FeXmlWriter.h"
#include "einvoice/frmFatturaElettronica.h"
#include "einvoice/modCheckDatiFE.h"
#include "platform/MsgBox.h"
#include "platform/iGridFormat.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>

namespace {

constexpr int kButtonTypeXP = 3;
constexpr int kLunghezzaPA = 6;
constexpr int kLunghezzaAziende = 7;
constexpr int kMaxNumeroDoc = 20;
constexpr int kMaxCommessa = 100;
constexpr int kMaxCup = 15;
constexpr int kMaxCig = 15;
const char *const kTestoTipoNonCorrispondente = "Tipo non corrispondente";

QPointer<frmDatoFe> &caricato()
{
    static QPointer<frmDatoFe> dlg;
    return dlg;
}

QLabel *etichetta(QWidget *parent, const char *nome, const char *testo, const QRect &geo,
                  Qt::Alignment allineamento = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *l = new QLabel(QString::fromUtf8(testo), parent);
    l->setObjectName(QLatin1String(nome));
    l->setGeometry(geo);
    l->setAlignment(allineamento);
    return l;
}

QLineEdit *casella(QWidget *parent, const char *nome, const QRect &geo, int lunghezza = 0)
{
    auto *t = new QLineEdit(parent);
    t->setObjectName(QLatin1String(nome));
    t->setGeometry(geo);
    if (lunghezza > 0)
        t->setMaxLength(lunghezza);
    return t;
}

vkMultiButton *pulsante(QWidget *parent, const char *nome, const char *testo, const QRect &geo)
{
    auto *b = new vkMultiButton(parent);
    b->setObjectName(QLatin1String(nome));
    b->InitProperties();
    b->setButtonType(kButtonTypeXP);
    QFont f = parent->font();
    f.setBold(true);
    b->setFont(f);
    b->setCaption(QString::fromUtf8(testo));
    b->setGeometry(geo);
    return b;
}

QRadioButton *opzione(QWidget *parent, const char *nome, const char *testo, const QRect &geo)
{
    auto *o = new QRadioButton(QString::fromUtf8(testo), parent);
    o->setObjectName(QLatin1String(nome));
    o->setGeometry(geo);
    return o;
}

void avvisa(QWidget *owner, const char *testo) { MsgBoxW(QString::fromUtf8(testo), MsgBoxStyle::kOk, QString(), QString(), owner); }

// The first reference of one kind, copied onto the order page.
void copiaRiferimento(frmDatoFe &dlg, const DatiDocumentiCorrelati &lista, QRadioButton *opzione)
{
    if (lista.Count() == 0)
        return;
    const auto voce = lista.Item(1);
    opzione->setChecked(true);
    dlg.txNumeroDoc->setText(voce->IdDocumento());
    if (!voce->Data().isEmpty()) {
        QDateTime dt;
        if (!iGridFormat::AsDateTime(QVariant(voce->Data()), dt) || !dt.date().isValid())
            throw AppError(AppErrorNumber::kTypeMismatch, QString::fromLatin1(kTestoTipoNonCorrispondente));
        dlg.dpDataDocumento->setValue(dt.date());
    }
    dlg.txCodiceCIG->setText(voce->CodiceCIG());
    dlg.txCodiceCommessaConvenzione->setText(voce->CodiceCommessaConvenzione());
    dlg.txCodiceCUP->setText(voce->CodiceCUP());
}

} // namespace

frmDatoFe &frmDatoFe::Instance()
{
    QPointer<frmDatoFe> &dlg = caricato();
    if (!dlg)
        dlg = new frmDatoFe;
    return *dlg;
}

bool frmDatoFe::IsLoaded() { return !caricato().isNull(); }

void frmDatoFe::Unload()
{
    QPointer<frmDatoFe> &dlg = caricato();
    if (!dlg)
        return;
    frmDatoFe *d = dlg;
    dlg.clear();
    d->hide();
    d->deleteLater();
}

frmDatoFe::frmDatoFe()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmDatoFe"));
    setWindowTitle(QStringLiteral("Dati Fattura Elettronica"));
    setModal(true);
    QFont f = font();
    f.setPointSizeF(8.25);
    setFont(f);
    setFixedSize(440, 300);

    QFont grassetto = f;
    grassetto.setBold(true);
    lbCliente = etichetta(this, "lbCliente", "cliente: ", QRect(12, 8, 416, 20));
    lbCliente->setFont(grassetto);
    lbMessaggio = etichetta(this, "lbMessaggio", "", QRect(12, 30, 416, 20));

    const QRect pagina(8, 58, 424, 234);
    picDestPec = new QFrame(this);
    picDestPec->setObjectName(QStringLiteral("picDestPec"));
    picDestPec->setGeometry(pagina);
    picDestPec->setFrameShape(QFrame::StyledPanel);
    const Qt::Alignment centro = Qt::AlignHCenter | Qt::AlignVCenter;
    Label0 = etichetta(picDestPec, "Label0", "codice destinazione cliente", QRect(0, 14, 424, 18), centro);
    txDestinazione = casella(picDestPec, "txDestinazione", QRect(132, 34, 160, 24));
    txDestinazione->setAlignment(Qt::AlignHCenter);
    Label1 = etichetta(picDestPec, "Label1", "PEC cliente", QRect(0, 74, 424, 18), centro);
    txPEC = casella(picDestPec, "txPEC", QRect(42, 94, 340, 24));
    cmdConfermaDestPec = pulsante(picDestPec, "cmdConfermaDestPec", "conferma e salva", QRect(42, 186, 160, 32));
    cmdAnnulla = pulsante(picDestPec, "cmdAnnulla", "annulla", QRect(222, 186, 160, 32));

    picOrdine = new QFrame(this);
    picOrdine->setObjectName(QStringLiteral("picOrdine"));
    picOrdine->setGeometry(pagina);
    picOrdine->setFrameShape(QFrame::StyledPanel);
    opTipoOrdine0 = opzione(picOrdine, "opTipoOrdine0", "ordine", QRect(16, 8, 120, 22));
    opTipoOrdine1 = opzione(picOrdine, "opTipoOrdine1", "contratto", QRect(146, 8, 120, 22));
    opTipoOrdine2 = opzione(picOrdine, "opTipoOrdine2", "convenzione", QRect(276, 8, 132, 22));
    opTipoOrdine0->setChecked(true);
    Label2 = etichetta(picOrdine, "Label2", "numero documento", QRect(16, 36, 200, 18));
    txNumeroDoc = casella(picOrdine, "txNumeroDoc", QRect(16, 54, 200, 24), kMaxNumeroDoc);
    Label3 = etichetta(picOrdine, "Label3", "data documento", QRect(236, 36, 172, 18));
    dpDataDocumento = new CheckedDateEdit(picOrdine);
    dpDataDocumento->setObjectName(QStringLiteral("dpDataDocumento"));
    dpDataDocumento->setGeometry(236, 54, 150, 24);
    Label4 = etichetta(picOrdine, "Label4", "codice commessa/convenzione", QRect(16, 84, 392, 18));
    txCodiceCommessaConvenzione =
        casella(picOrdine, "txCodiceCommessaConvenzione", QRect(16, 102, 392, 24), kMaxCommessa);
    Label5 = etichetta(picOrdine, "Label5", "codice CUP", QRect(16, 132, 188, 18));
    txCodiceCUP = casella(picOrdine, "txCodiceCUP", QRect(16, 150, 188, 24), kMaxCup);
    Label6 = etichetta(picOrdine, "Label6", "codice CIG", QRect(220, 132, 188, 18));
    txCodiceCIG = casella(picOrdine, "txCodiceCIG", QRect(220, 150, 188, 24), kMaxCig);
    cmdConfermaOrdine = pulsante(picOrdine, "cmdConfermaOrdine", "conferma dati immessi", QRect(42, 186, 160, 32));
    CmdAnnullaOrdine = pulsante(picOrdine, "CmdAnnullaOrdine", "annulla", QRect(222, 186, 160, 32));
    picOrdine->setVisible(false);

    connect(cmdConfermaDestPec, &vkMultiButton::Click, this, &frmDatoFe::cmdConfermaDestPec_Click);
    connect(cmdAnnulla, &vkMultiButton::Click, this, &frmDatoFe::cmdAnnulla_Click);
    connect(cmdConfermaOrdine, &vkMultiButton::Click, this, &frmDatoFe::cmdConfermaOrdine_Click);
    connect(CmdAnnullaOrdine, &vkMultiButton::Click, this, &frmDatoFe::CmdAnnullaOrdine_Click);
}

frmDatoFe::~frmDatoFe()
{
    if (caricato() == this)
        caricato().clear();
}

void frmDatoFe::mostra(QFrame *pagina)
{
    // The two pages lie at the same place: only the one asked for shows.
    picDestPec->setVisible(pagina == picDestPec);
    picOrdine->setVisible(pagina == picOrdine);
    m_tag.clear();
    exec();
}

void frmDatoFe::ShowPecDest(const QString &Destinazione, const QString &PEC, const QString &Cliente,
                            const QString &Messaggio)
{
    txDestinazione->setText(Destinazione);
    txPEC->setText(PEC);
    lbCliente->setText(Cliente);
    lbMessaggio->setText(Messaggio);
    txDestinazione->setFocus();
    mostra(picDestPec);
}

void frmDatoFe::ShowOrdine(const QString &Cliente, const QString &Messaggio)
{
    dpDataDocumento->setValue(QDate::currentDate());
    dpDataDocumento->clear();
    txNumeroDoc->clear();
    txCodiceCIG->clear();
    txCodiceCommessaConvenzione->clear();
    txCodiceCUP->clear();

    const auto body = frmFatturaElettronica::Instance().FE().FatturaElettronicaBody();
    const auto generali = body ? body->DatiGenerali() : nullptr;
    if (!generali)
        oggettoNonImpostato();
    copiaRiferimento(*this, *generali->DatiOrdineAcquisto(), opTipoOrdine0);
    copiaRiferimento(*this, *generali->DatiContratto(), opTipoOrdine1);
    copiaRiferimento(*this, *generali->DatiConvenzione(), opTipoOrdine2);

    lbCliente->setText(Cliente);
    lbMessaggio->setText(Messaggio);
    MouseNormal();
    txNumeroDoc->setFocus();
    mostra(picOrdine);
}

// The code is judged without the blanks around it, as it will be stored: a
// blank typed by mistake must neither pass as a seventh character nor turn
// an ordinary code into a public administration's.
void frmDatoFe::cmdConfermaDestPec_Click()
{
    const QString codice = TrimBlanks(txDestinazione->text());
    if (!codice.isEmpty() && (codice.size() < kLunghezzaPA || codice.size() > kLunghezzaAziende)) {
        avvisa(this, frmDatoFeTesti::kLunghezzaCodice);
        txDestinazione->setFocus();
        return;
    }
    if (!CheckEmail(TrimBlanks(txPEC->text())) && codice.isEmpty()) {
        avvisa(this, frmDatoFeTesti::kMailNonValida);
        txPEC->setFocus();
        return;
    }
    picDestPec->setVisible(false);
    m_tag = QStringLiteral("OK");
    hide();
}

void frmDatoFe::cmdConfermaOrdine_Click()
{
    if (TrimBlanks(txNumeroDoc->text()).isEmpty()) {
        avvisa(this, frmDatoFeTesti::kNumeroObbligatorio);
        return;
    }
    picOrdine->setVisible(false);
    m_tag = QStringLiteral("OK");
    hide();
}

void frmDatoFe::cmdAnnulla_Click()
{
    picDestPec->setVisible(false);
    m_tag.clear();
    hide();
}

void frmDatoFe::CmdAnnullaOrdine_Click()
{
    picOrdine->setVisible(false);
    m_tag.clear();
    hide();
}

void frmDatoFe::reject()
{
    m_tag.clear();
    QDialog::reject();
}

void frmDatoFe::closeEvent(QCloseEvent *e)
{
    m_tag.clear();
    QDialog::closeEvent(e);
    if (e->isAccepted() && caricato() == this)
        Unload();
}
