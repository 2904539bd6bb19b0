// The stock-row editor.
#include "stock/frmModificaMagazzino.h"

#include "controls/forms/Forms.h"
#include "data/AppContext.h"
#include "data/Riporta.h"
#include "data/modAdoCommon.h"
#include "data/modGlobal.h"
#include "data/modLingua.h"
#include "platform/MsgBox.h"
#include "platform/iGridFormat.h"
#include "registers/frmCercaArticoli.h"
#include "stock/MagazzinoLogica.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

// Loads one article into the boxes and writes the edited figures back. A code comes from the
// search dialog or from a caller of LoadArticolo, caricaArticolo fills the boxes with it, and
// salva hands their contents to SalvaRigaMagazzino. The boxes are the only state between load and
// save: no record id or old value is kept, so a save goes to the code standing in txCodice at that
// moment. The search, load and save entry points run their work inside Riporta.
constexpr char16_t kFinestra[] = u"frmModificaMagazzino";
constexpr int kLunghezzaCodice = 30;

} // namespace

// CustomizeWindowHint turns off the default title-bar hints, so the title and the close button
// have to be requested explicitly.
frmModificaMagazzino::frmModificaMagazzino(AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint),
      m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmModificaMagazzino"));
    setModal(true);
    setFont(Carattere());
    setWindowTitle(QStringLiteral("Modifiche dei record di magazzino"));
    // The controls end at 6480 twips across (4780 + 1700) and 4095 down (3600 + 495); a control
    // moved beyond 6600 by 4290 would be cut, as the user cannot enlarge the window.
    setFixedSize(Pixel(6600), Pixel(4290));

    lbAttenzione = Scritta(this, "lbAttenzione", Twips(120, 120, 6360, 720),
                           QStringLiteral("Attenzione!! la modifica di questi dati può comportare gravi errori nelle "
                                          "giacenze di magazzino e nel calcolo dei margini. Utilizzare questa funzione "
                                          "consapevoli dei possibili danni ai dati."));
    lbAttenzione->setWordWrap(true);
    QPalette rosso = lbAttenzione->palette();
    rosso.setColor(QPalette::WindowText, Qt::red);
    lbAttenzione->setPalette(rosso);

    Scritta(this, "lbCodice", Twips(120, 960, 2000, 240), QStringLiteral("codice articolo"));
    txCodice = Casella(this, "txCodice", Twips(120, 1200, 2400, 315), kLunghezzaCodice);
    cmdCercaArticolo = Pulsante(this, "cmdCercaArticolo", Twips(2640, 1170, 1800, 375), QStringLiteral("cerca articolo"));
    Scritta(this, "lbDescrizioneTitolo", Twips(120, 1620, 2000, 240), QStringLiteral("descrizione"));
    lbDescrizione = Valore(this, "lbDescrizione", Twips(120, 1860, 6360, 315), Carattere());
    Scritta(this, "lbQuantita", Twips(120, 2280, 1900, 240), QStringLiteral("quantità"));
    txQuantita = Casella(this, "txQuantita", Twips(120, 2520, 1900, 315), 20);
    Scritta(this, "lbCostoMedio", Twips(2220, 2280, 1900, 240), QStringLiteral("costo medio"));
    txCostoMedio = Casella(this, "txCostoMedio", Twips(2220, 2520, 1900, 315), 20);
    Scritta(this, "lbCostoUltimoCarico", Twips(4320, 2280, 2160, 240), QStringLiteral("costo ultimo carico"));
    txCostoUltimoCarico = Casella(this, "txCostoUltimoCarico", Twips(4320, 2520, 2160, 315), 20);
    for (QLineEdit *box : {txQuantita, txCostoMedio, txCostoUltimoCarico})
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    cmdSalva = Pulsante(this, "cmdSalva", Twips(2880, 3600, 1700, 495), QStringLiteral("salva dati"));
    cmdEsci = Pulsante(this, "cmdEsci", Twips(4780, 3600, 1700, 495), QStringLiteral("esci "));
    cmdSalva->setEnabled(false);

    connect(cmdCercaArticolo, &vkMultiButton::Click, this, &frmModificaMagazzino::cmdCercaArticolo_Click);
    connect(cmdSalva, &vkMultiButton::Click, this, &frmModificaMagazzino::cmdSalva_Click);
    connect(cmdEsci, &vkMultiButton::Click, this, &frmModificaMagazzino::cmdEsci_Click);
    for (QLineEdit *box : {txQuantita, txCostoMedio, txCostoUltimoCarico}) {
        // textChanged also fires when the code sets a text, so loading, clearing and reformatting
        // reach this too, not just typing.
        connect(box, &QLineEdit::textChanged, this, [this] { cmdSalva->setEnabled(true); });
        box->installEventFilter(this);
    }
    txCodice->installEventFilter(this);
}

bool frmModificaMagazzino::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true swallows the double click, so the line edit does not also select the word
    // under the pointer.
    if (watched == txCodice && event->type() == QEvent::MouseButtonDblClick) {
        cmdCercaArticolo_Click();
        return true;
    }
    // The event is passed on after the reformatting, because the box still needs its own focus-out
    // handling.
    if (event->type() == QEvent::FocusOut) {
        for (QLineEdit *box : {txQuantita, txCostoMedio, txCostoUltimoCarico})
            if (watched == box)
                numero_LostFocus(box);
    }
    return QDialog::eventFilter(watched, event);
}

void frmModificaMagazzino::numero_LostFocus(QLineEdit *box)
{
    // The quantity has its own format; both costs share the one for amounts.
    const QString &formato = box == txQuantita ? m_ctx.Formati.FormatoQuantita : m_ctx.Formati.FormatoImponibili;
    const QString testo = iGridFormat::Format(ValNum(box->text()), formato);
    // An unchanged text is left alone, since setText would drop the box's undo history and move
    // its cursor.
    if (testo != box->text())
        box->setText(testo);
}

void frmModificaMagazzino::cmdCercaArticolo_Click()
{
    Riporta(u"cmdCercaArticolo_Click", kFinestra, [&] {
        QString codice;
        {
            // The inner block destroys the search dialog before the article is loaded, so a
            // message from the load does not appear over it.
            frmCercaArticoli dlg(m_ctx, this);
            dlg.exec();
            codice = dlg.tag();
        }
        if (!codice.isEmpty())
            LoadArticolo(codice);
    });
}

void frmModificaMagazzino::LoadArticolo(const QString &codice)
{
    Riporta(u"LoadArticolo", kFinestra, [&] { caricaArticolo(codice); });
}

void frmModificaMagazzino::caricaArticolo(const QString &codice)
{
    Recordset rs;
    // The type-1 condition belongs in the ON clause: in the WHERE it would drop an article without
    // such a row, which would then be reported as nonexistent. A failed query returns with the
    // boxes untouched.
    if (!ApriRecordset(m_ctx, rs,
                       QStringLiteral("SELECT AR_CODICE, AR_DESCRIZIONE, MG_QUANTI, MG_PR_MED_CAR, MG_PR_ULT_CAR "
                                      "FROM ARTICOLI LEFT JOIN MAGAZZINO ON MAGAZZINO.MG_CODICE=ARTICOLI.AR_CODICE "
                                      "AND MAGAZZINO.MG_TIPOMAG=1 WHERE AR_CODICE=?"),
                       {TrimBlanks(codice)}))
        return;
    if (rs.Eof()) {
        MsgBoxW(Traduci(QStringLiteral("ARTICOLOINESISTENTE")), MsgBoxStyle::kOk, ProgramTitle(), QString(), this);
        return;
    }
    // An article without a type-1 row shows empty boxes; saving gives it one.
    txCodice->setText(rs.Str(QStringLiteral("AR_CODICE")));
    lbDescrizione->setText(NullStr(rs.Value(QStringLiteral("AR_DESCRIZIONE"))));
    // The figures go in unformatted; numero_LostFocus formats each one when its box loses the
    // focus.
    txQuantita->setText(NullStr(rs.Value(QStringLiteral("MG_QUANTI"))));
    txCostoMedio->setText(NullStr(rs.Value(QStringLiteral("MG_PR_MED_CAR"))));
    txCostoUltimoCarico->setText(NullStr(rs.Value(QStringLiteral("MG_PR_ULT_CAR"))));
    // Needed even with the textChanged connections: an article without a stock row, loaded into an
    // emptied form, sets empty texts over empty ones and fires no change.
    cmdSalva->setEnabled(true);
}

void frmModificaMagazzino::cmdSalva_Click()
{
    Riporta(u"SaveArticolo", kFinestra, [&] { salva(); });
}

void frmModificaMagazzino::salva()
{
    // The figures are read back from the displayed texts, so decimals dropped by the formatting
    // are not saved.
    switch (SalvaRigaMagazzino(m_ctx, txCodice->text(), ValNum(txQuantita->text()),
                               Currency::fromDouble(ValNum(txCostoMedio->text())),
                               Currency::fromDouble(ValNum(txCostoUltimoCarico->text())))) {
    case EsitoRigaMagazzino::Salvata:
        svuota();
        break;
    // The boxes keep their contents here and after a failure, so the entry can be corrected or
    // saved again.
    case EsitoRigaMagazzino::ArticoloInesistente:
        MsgBoxW(Traduci(QStringLiteral("ARTICOLOINESISTENTE")), MsgBoxStyle::kOk, ProgramTitle(), QString(), this);
        break;
    case EsitoRigaMagazzino::Fallita:
        break;
    }
}

void frmModificaMagazzino::svuota()
{
    for (QLineEdit *box : {txCodice, txQuantita, txCostoMedio, txCostoUltimoCarico})
        box->clear();
    lbDescrizione->clear();
    // This has to follow the clearing, because emptying a filled number box fires textChanged,
    // which enables the button again.
    cmdSalva->setEnabled(false);
}

void frmModificaMagazzino::cmdEsci_Click() { close(); }
