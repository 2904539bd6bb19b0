// The e-invoice data dialog: two pages at the same place, one shown at a time.
#include "einvoice/frmDatoFe.h"

#include "controls/button/vkMultiButton.h"
#include "controls/forms/CheckedDateEdit.h"
#include "controls/forms/Forms.h"
#include "data/Riporta.h"
#include "data/modGlobal.h"
#include "einvoice/FeXmlWriter.h"
#include "einvoice/modCheckDatiFE.h"
#include "platform/AppError.h"
#include "platform/MsgBox.h"
#include "platform/iGridFormat.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

constexpr qreal kPuntiDialogo = 8.25;
// Both ends of the range are accepted lengths, so one test of too short or too long is enough for
// the code; an empty code is let through separately.
constexpr int kLunghezzaPA = 6;
constexpr int kLunghezzaAziende = 7;
// These limits are handed to the boxes of the order page. The boxes for the recipient code and the
// PEC get none, so their content is judged when the user confirms.
constexpr int kMaxNumeroDoc = 20;
constexpr int kMaxCommessa = 100;
constexpr int kMaxCup = 15;
constexpr int kMaxCig = 15;

// The texts spell the accented letter as its two UTF-8 bytes, so they must be read as UTF-8;
// reading them as Latin-1 would show two wrong characters.
void avvisa(QWidget *owner, const char *testo) { MsgBoxW(QString::fromUtf8(testo), MsgBoxStyle::kOk, QString(), QString(), owner); }

} // namespace

frmDatoFe::frmDatoFe(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmDatoFe"));
    setWindowTitle(QStringLiteral("Dati Fattura Elettronica"));
    setModal(true);
    setFont(Carattere(false, kPuntiDialogo));
    setFixedSize(Pixel(6600), Pixel(4500));

    const QFont grassetto = Carattere(true, kPuntiDialogo);
    lbCliente = Scritta(this, "lbCliente", Twips(180, 120, 6240, 300), QStringLiteral("cliente: "));
    lbCliente->setFont(grassetto);
    lbMessaggio = Scritta(this, "lbMessaggio", Twips(180, 450, 6240, 300));

    // One rectangle serves both pages. It leaves the same margin of 120 at the left, right and
    // bottom: 6600 - 120 - 6360 and 4500 - 870 - 3510 both give 120. A change of the window's size
    // must keep this in step.
    const QRect pagina = Twips(120, 870, 6360, 3510);
    picDestPec = Pannello(this, "picDestPec", pagina, true);
    const Qt::Alignment centro = Qt::AlignHCenter | Qt::AlignVCenter;
    Label0 =
        Scritta(picDestPec, "Label0", Twips(0, 210, 6360, 270), QStringLiteral("codice destinazione cliente"), centro);
    txDestinazione = Casella(picDestPec, "txDestinazione", Twips(1980, 510, 2400, 360));
    txDestinazione->setAlignment(Qt::AlignHCenter);
    Label1 = Scritta(picDestPec, "Label1", Twips(0, 1110, 6360, 270), QStringLiteral("PEC cliente"), centro);
    txPEC = Casella(picDestPec, "txPEC", Twips(630, 1410, 5100, 360));
    cmdConfermaDestPec = Pulsante(picDestPec, "cmdConfermaDestPec", Twips(630, 2790, 2400, 480),
                                  QStringLiteral("conferma e salva"), AspettoPulsante::WindowsXP, grassetto);
    cmdAnnulla = Pulsante(picDestPec, "cmdAnnulla", Twips(3330, 2790, 2400, 480), QStringLiteral("annulla"),
                          AspettoPulsante::WindowsXP, grassetto);

    picOrdine = Pannello(this, "picOrdine", pagina, true);
    opTipoOrdine0 = Opzione(picOrdine, "opTipoOrdine0", Twips(240, 120, 1800, 330), QStringLiteral("ordine"));
    opTipoOrdine1 = Opzione(picOrdine, "opTipoOrdine1", Twips(2190, 120, 1800, 330), QStringLiteral("contratto"));
    opTipoOrdine2 = Opzione(picOrdine, "opTipoOrdine2", Twips(4140, 120, 1980, 330), QStringLiteral("convenzione"));
    // Checked only here, at construction. From then on the choice changes by the user's click or
    // by a reference copied from an invoice.
    opTipoOrdine0->setChecked(true);
    Label2 = Scritta(picOrdine, "Label2", Twips(240, 540, 3000, 270), QStringLiteral("numero documento"));
    txNumeroDoc = Casella(picOrdine, "txNumeroDoc", Twips(240, 810, 3000, 360), kMaxNumeroDoc);
    Label3 = Scritta(picOrdine, "Label3", Twips(3540, 540, 2580, 270), QStringLiteral("data documento"));
    dpDataDocumento = new CheckedDateEdit(picOrdine);
    dpDataDocumento->setObjectName(QStringLiteral("dpDataDocumento"));
    dpDataDocumento->setGeometry(Twips(3540, 810, 2250, 360));
    Label4 = Scritta(picOrdine, "Label4", Twips(240, 1260, 5880, 270), QStringLiteral("codice commessa/convenzione"));
    txCodiceCommessaConvenzione =
        Casella(picOrdine, "txCodiceCommessaConvenzione", Twips(240, 1530, 5880, 360), kMaxCommessa);
    Label5 = Scritta(picOrdine, "Label5", Twips(240, 1980, 2820, 270), QStringLiteral("codice CUP"));
    txCodiceCUP = Casella(picOrdine, "txCodiceCUP", Twips(240, 2250, 2820, 360), kMaxCup);
    Label6 = Scritta(picOrdine, "Label6", Twips(3300, 1980, 2820, 270), QStringLiteral("codice CIG"));
    txCodiceCIG = Casella(picOrdine, "txCodiceCIG", Twips(3300, 2250, 2820, 360), kMaxCig);
    cmdConfermaOrdine = Pulsante(picOrdine, "cmdConfermaOrdine", Twips(630, 2790, 2400, 480),
                                 QStringLiteral("conferma dati immessi"), AspettoPulsante::WindowsXP, grassetto);
    CmdAnnullaOrdine = Pulsante(picOrdine, "CmdAnnullaOrdine", Twips(3330, 2790, 2400, 480), QStringLiteral("annulla"),
                                AspettoPulsante::WindowsXP, grassetto);
    picOrdine->setVisible(false);

    connect(cmdConfermaDestPec, &vkMultiButton::Click, this, &frmDatoFe::cmdConfermaDestPec_Click);
    connect(cmdAnnulla, &vkMultiButton::Click, this, &frmDatoFe::cmdAnnulla_Click);
    connect(cmdConfermaOrdine, &vkMultiButton::Click, this, &frmDatoFe::cmdConfermaOrdine_Click);
    connect(CmdAnnullaOrdine, &vkMultiButton::Click, this, &frmDatoFe::CmdAnnullaOrdine_Click);
}

frmDatoFe::~frmDatoFe() = default;

// Runs one page modally and collects the answer. The button slots set m_tag and hide the dialog,
// which ends exec(); the controls still exist then, so their content can be read here.
RispostaDatoFe frmDatoFe::mostra(QFrame *pagina)
{
    // The two pages lie at the same place: only the one asked for shows.
    picDestPec->setVisible(pagina == picDestPec);
    // Needed at each use, because the button slots hide their page before they hide the dialog.
    picOrdine->setVisible(pagina == picOrdine);
    // Emptied before the dialog runs, so that the "OK" of an earlier use cannot pass for an answer
    // to this one.
    m_tag.clear();
    exec();

    // The boxes are read after a cancel too, so a caller must look at Tag before it uses any other
    // value.
    RispostaDatoFe r;
    r.Tag = m_tag;
    r.Destinazione = txDestinazione->text();
    r.PEC = txPEC->text();
    const QRadioButton *const opzioni[] = {opTipoOrdine0, opTipoOrdine1, opTipoOrdine2};
    // The index is the number the caller receives, so the array must stay in the order 0 order, 1
    // contract, 2 convention. With no option checked TipoOrdine keeps its -1.
    for (int i = 0; i < 3; ++i) {
        if (opzioni[i]->isChecked())
            r.TipoOrdine = i;
    }
    r.NumeroDoc = txNumeroDoc->text();
    r.DataDocumento = dpDataDocumento->value();
    r.CodiceCommessaConvenzione = txCodiceCommessaConvenzione->text();
    r.CodiceCUP = txCodiceCUP->text();
    r.CodiceCIG = txCodiceCIG->text();
    return r;
}

RispostaDatoFe frmDatoFe::ShowPecDest(const QString &Destinazione, const QString &PEC, const QString &Cliente,
                                      const QString &Messaggio)
{
    txDestinazione->setText(Destinazione);
    txPEC->setText(PEC);
    lbCliente->setText(Cliente);
    lbMessaggio->setText(Messaggio);
    txDestinazione->setFocus();
    return mostra(picDestPec);
}

// The first reference of one kind, copied onto the order page.
void frmDatoFe::copiaRiferimento(const DatiDocumentiCorrelati &lista, QRadioButton *opzione)
{
    // An empty list touches neither the boxes nor the option, so what an earlier call copied stays
    // on the page.
    if (lista.Count() == 0)
        return;
    // Items count from 1. Further references in the list are not offered, as the page has room for
    // one.
    const auto voce = lista.Item(1);
    opzione->setChecked(true);
    txNumeroDoc->setText(voce->IdDocumento());
    // An empty date is no error and skips the conversion. A text that does not convert, or
    // converts to no valid day, ends the call with an exception before the page is shown.
    if (!voce->Data().isEmpty()) {
        QDateTime dt;
        if (!iGridFormat::AsDateTime(QVariant(voce->Data()), dt) || !dt.date().isValid())
            throw AppError(Errori::kTipoNonCorrispondente);
        dpDataDocumento->setValue(dt.date());
    }
    txCodiceCIG->setText(voce->CodiceCIG());
    txCodiceCommessaConvenzione->setText(voce->CodiceCommessaConvenzione());
    txCodiceCUP->setText(voce->CodiceCUP());
}

RispostaDatoFe frmDatoFe::ShowOrdine(const FatturaElettronicaBody *body, const QString &Cliente,
                                     const QString &Messaggio)
{
    // The same dialog serves several invoices, so the page is emptied first; otherwise an invoice
    // without references would show the number and codes of the one before.
    dpDataDocumento->setValue(QDate::currentDate());
    dpDataDocumento->clear();
    txNumeroDoc->clear();
    txCodiceCIG->clear();
    txCodiceCommessaConvenzione->clear();
    txCodiceCUP->clear();

    // A missing body and a body without its general data end alike, in the error raised below,
    // since both leave this pointer null.
    const auto generali = body ? body->DatiGenerali() : nullptr;
    if (!generali)
        oggettoNonImpostato();
    // The order of these three calls decides which kind wins: an invoice with an order and a
    // convention opens with the third option checked and the convention's number in the box.
    copiaRiferimento(*generali->DatiOrdineAcquisto(), opTipoOrdine0);
    copiaRiferimento(*generali->DatiContratto(), opTipoOrdine1);
    copiaRiferimento(*generali->DatiConvenzione(), opTipoOrdine2);

    lbCliente->setText(Cliente);
    lbMessaggio->setText(Messaggio);
    MouseNormal();
    txNumeroDoc->setFocus();
    return mostra(picOrdine);
}

// The code is judged without the blanks around it, as it will be stored: a
// blank typed by mistake must neither pass as a seventh character nor turn
// an ordinary code into a public administration's.
void frmDatoFe::cmdConfermaDestPec_Click()
{
    Riporta(u"cmdConfermaDestPec_Click", u"frmDatoFe", [&] {
        // Only this local copy is trimmed. The answer carries the text as typed, so the caller has
        // to trim it again before storing it.
        const QString codice = TrimBlanks(txDestinazione->text());
        // " ABC123" counts as six characters and passes, "ABC12" as five and is refused. The
        // return leaves only the lambda, so the dialog stays open with the cursor back in the box.
        if (!codice.isEmpty() && (codice.size() < kLunghezzaPA || codice.size() > kLunghezzaAziende)) {
            avvisa(this, frmDatoFeTesti::kLunghezzaCodice);
            txDestinazione->setFocus();
            return;
        }
        // The address is enforced only when no code was typed, for then it is all the page has to
        // say where the invoice goes. Beside a code, even a malformed address is accepted.
        if (!CheckEmail(TrimBlanks(txPEC->text())) && codice.isEmpty()) {
            avvisa(this, frmDatoFeTesti::kMailNonValida);
            txPEC->setFocus();
            return;
        }
        picDestPec->setVisible(false);
        // The tag tells this way of hiding from a cancel; mostra reads it once exec() has
        // returned.
        m_tag = QStringLiteral("OK");
        hide();
    });
}

void frmDatoFe::cmdConfermaOrdine_Click()
{
    Riporta(u"cmdConfermaOrdine_Click", u"frmDatoFe", [&] {
        // The number is the one value the order page insists on, and blanks alone do not count.
        // The date and the codes may stay empty.
        if (TrimBlanks(txNumeroDoc->text()).isEmpty()) {
            avvisa(this, frmDatoFeTesti::kNumeroObbligatorio);
            return;
        }
        picOrdine->setVisible(false);
        m_tag = QStringLiteral("OK");
        hide();
    });
}

void frmDatoFe::cmdAnnulla_Click()
{
    Riporta(u"cmdAnnulla_Click", u"frmDatoFe", [&] {
        picDestPec->setVisible(false);
        // The texts typed stay in their boxes and reach the caller; the empty tag alone marks them
        // as not confirmed.
        m_tag.clear();
        hide();
    });
}

void frmDatoFe::CmdAnnullaOrdine_Click()
{
    Riporta(u"CmdAnnullaOrdine_Click", u"frmDatoFe", [&] {
        picOrdine->setVisible(false);
        m_tag.clear();
        hide();
    });
}

// Qt comes here for the Esc key, and from QDialog's own close handling while the window is
// visible. Both must answer as a cancel.
void frmDatoFe::reject()
{
    m_tag.clear();
    QDialog::reject();
}

void frmDatoFe::closeEvent(QCloseEvent *e)
{
    m_tag.clear();
    // The base class decides whether the window closes, so the signal waits for its verdict. The
    // slots of the four buttons use hide() and do not come through here, so they do not emit it.
    QDialog::closeEvent(e);
    // Emitted while the Show call is still on the stack, with mostra yet to read the boxes. A
    // handler must therefore not delete the dialog on the spot.
    if (e->isAccepted())
        emit chiusa();
}
