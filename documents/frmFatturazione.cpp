// The sales document window.
#include "documents/frmFatturazione.h"

#include "controls/forms/Forms.h"
#include "controls/layout/autoStyle.h"
#include "data/AppContext.h"
#include "data/Riporta.h"
#include "data/modAdoCommon.h"
#include "data/modCombo.h"
#include "data/modGlobal.h"
#include "data/modLingua.h"
#include "data/modPaesi.h"
#include "documents/ArchiviaDocumento.h"
#include "documents/CodiceLotteria.h"
#include "documents/ControlliCliente.h"
#include "documents/DocumentNumbering.h"
#include "documents/DocumentTotals.h"
#include "documents/EliminaDocumento.h"
#include "documents/ImportaListino.h"
#include "documents/ImportaRighe.h"
#include "documents/LetturaDocumento.h"
#include "documents/PaymentSchedule.h"
#include "documents/StampaDocumento.h"
#include "documents/frmCodiceLotteria.h"
#include "documents/frmDestinazioni.h"
#include "documents/frmImpostaScadenze.h"
#include "einvoice/FEGlobal.h"
#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/MsgBox.h"
#include "platform/UserSettings.h"
#include "platform/iGrid.h"
#include "platform/iGridFormat.h"
#include "registers/frmCercaClienti.h"
#include "shell/FinestraPrincipale.h"
#include "shell/ModIni.h"
#include "shell/Sound.h"
#include "shell/UniStrings.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QTableView>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <cmath>

namespace {

// The window's name as it appears in error reports and as its object name.
constexpr QStringView kFinestra = u"frmFatturazione";
// The window as designed, and the smallest it may be made in the normal state.
constexpr int kLarghezzaTwips = 12000;
constexpr int kAltezzaTwips = 8460;
constexpr int kLarghezzaMinimaTwips = 11500;
constexpr int kAltezzaMinimaTwips = 7300;
// Price lists are numbered from 1 to this count, and the box holds list n at index n - 1. The same
// bound decides whether a customer's stored list can be shown.
constexpr int kListini = 9;
// Labels are addressed by number, from 0 to 29, when they are made, translated, shown or hidden. A
// label numbered 30 would fall outside the vector unless this grows with it.
constexpr int kEtichette = 30;
// The limit of the name and address boxes. The customer box is a list without such a limit of its
// own, so its text is cut to this length when it loses the focus and when the document is read
// out.
constexpr int kLunghezzaNome = 50;
constexpr int kLunghezzaPagamento = 100;
constexpr int kLunghezzaDestinazione = 255;
constexpr int kLunghezzaSconto = 4;
// The company lines are kept in parallel arrays, here and in adattaIntestazione. Their order and
// their number must stay the same in both places.
constexpr int kRigheAzienda = 9;
// The smallest size a heading line is drawn at before it is cut short.
constexpr qreal kPuntiMinimiAzienda = 6;
constexpr int kLarghezzaSpunta = 195;
// The error of a query that found no row where one was read.
constexpr long kNessunRecord = Errori::kNessunRecordCorrente;
const QString kApp = QStringLiteral("QUINDARO");
const QString kSezioneDefault = QStringLiteral("DEFAULT");

QString tr_(const char *chiave) { return Traduci(QLatin1String(chiave)); }

vkMultiButton *pulsante(QWidget *parent, const char *nome, const QRect &geo, const char *testo)
{
    return Pulsante(parent, nome, geo, QString::fromUtf8(testo), AspettoPulsante::WindowsXP, Carattere(true));
}

// A label that is not shown serves as a store for a text, such as the number a stored document had
// when it was opened.
QLabel *nascosta(QWidget *parent, const char *nome)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(nome));
    l->hide();
    return l;
}

QDateEdit *casellaData(QWidget *parent, const char *nome, const QRect &geo)
{
    auto *d = CasellaData(parent, nome, geo);
    d->setDate(QDate::currentDate());
    return d;
}

QLineEdit *totale(QWidget *parent, const char *nome, const QRect &geo, bool grassetto)
{
    QLineEdit *t = Casella(parent, nome, geo);
    t->setReadOnly(true);
    t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    t->setFont(Carattere(grassetto, grassetto ? 10 : kPuntiFinestra));
    // The totals are computed, so the Tab key and the mouse pass over them.
    t->setFocusPolicy(Qt::NoFocus);
    return t;
}

// A box of several lines that holds at most `caratteri` characters, as a
// one-line box does: what typing or a paste brings beyond them is dropped
// where it came in. Tab moves on to the next control.
QPlainTextEdit *casellaRighe(QWidget *parent, const char *nome, const QRect &geo, int caratteri)
{
    auto *t = new QPlainTextEdit(parent);
    t->setObjectName(QLatin1String(nome));
    t->setGeometry(geo);
    t->setTabChangesFocus(true);
    QObject::connect(t, &QPlainTextEdit::textChanged, t, [t, caratteri] {
        // With a limit of 255, a text of 250 characters and 10 pasted at position 100, the text is
        // 260 long, oltre is 5 and the cursor stands at 110. Characters 105 to 109 go, the last
        // ones of the paste, and the older text after them is kept.
        const int oltre = int(t->toPlainText().size()) - caratteri;
        if (oltre <= 0)
            return;
        QTextCursor c = t->textCursor();
        int fine = c.position();
        if (fine < oltre)
            fine = int(t->toPlainText().size());   // text set by code: its end goes
        // Removing the surplus changes the text again; without the blocker this handler would be
        // called from inside itself.
        const QSignalBlocker b(t);
        c.setPosition(fine - oltre);
        c.setPosition(fine, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        t->setTextCursor(c);
    });
    return t;
}

// An entry of a box with a list is chosen when the box shows its text.
bool voceScelta(const QComboBox *box)
{
    // In an editable box the index can still point at an entry while the user has typed something
    // else, so the index alone does not prove a choice.
    return box->currentIndex() >= 0 && box->itemText(box->currentIndex()) == box->currentText();
}

// The two-letter code of a list entry "NAME (CODE)": the two characters
// before the last, in upper case.
QString codiceVoce(const QString &voce)
{
    // "ROMA (RM)" has 9 characters, so two are taken from position 6, which gives "RM". An entry
    // shorter than three characters has no code.
    return voce.size() >= 3 ? voce.mid(voce.size() - 3, 2).toUpper() : QString();
}

// Selects the first entry whose code is `codice` as stored; none when no
// entry has it.
void scegliPerCodice(QComboBox *box, const QString &codice)
{
    // The box is emptied first, so an empty or unknown code does not leave the choice of the
    // customer shown before.
    box->setCurrentIndex(-1);
    if (codice.isEmpty())
        return;
    for (int i = 0; i < box->count(); ++i)
        if (codiceVoce(box->itemText(i)) == codice) {
            box->setCurrentIndex(i);
            return;
        }
}

QString formato(Currency valore, const QString &formato)
{
    return iGridFormat::Format(QVariant::fromValue(valore), formato);
}

// The number is rounded before the test: "1" is true, "0" is false and "0.4" would be false too.
bool vero(const QString &valore) { return qRound(ValNum(QVariant(valore))) != 0; }

// Texts the window fills show their beginning.
void mostraInizioCaselle(QWidget *finestra)
{
    // A field the user is working in is skipped, since moving its cursor would disturb the typing.
    for (QLineEdit *t : finestra->findChildren<QLineEdit *>())
        if (!t->hasFocus())
            t->setCursorPosition(0);
}

// A long text set by the window shows its beginning, with nothing selected.
void mostraInizio(std::initializer_list<QComboBox *> liste)
{
    for (QComboBox *c : liste)
        if (c->lineEdit()) {
            c->lineEdit()->deselect();
            c->lineEdit()->setCursorPosition(0);
        }
}

} // namespace

// The order matters. The rows object needs the grid made by creaControlli, the handlers need both,
// and Form_Load comes after collegaEventi because choosing the default type is meant to run
// cbTipoDoc_Click.
frmFatturazione::frmFatturazione(AppContext &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(kFinestra.toString());
    // Closing hides the window without deleting the object, so whoever created it stays
    // responsible for freeing it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFont(Carattere());
    resize(Pixel(kLarghezzaTwips), Pixel(kAltezzaTwips));
    setMinimumSize(Pixel(kLarghezzaMinimaTwips), Pixel(kAltezzaMinimaTwips));
    creaControlli();
    // The window hands itself over as the rows' context: through that interface they ask for the
    // discount, the price list and the nation, and switch the delete-row button.
    m_righe = std::make_unique<RigheFattura>(m_ctx, iGridFat, static_cast<ContestoRighe &>(*this), this);
    collegaEventi();
    Riporta(u"Form_Load", kFinestra, [&] { Form_Load(); });
    m_caricata = true;
}

frmFatturazione::~frmFatturazione() = default;

// --- controls ----------------------------------------------------------------------------

void frmFatturazione::creaControlli()
{
    // The vector gets its full size before any label is made, because the labels are created in
    // layout order and not in number order.
    UniLabel.assign(kEtichette, nullptr);
    auto etichetta = [&](int i, const QRect &geo, const char *testo) {
        const QByteArray nome = "UniLabel" + QByteArray::number(i);
        UniLabel[size_t(i)] = Etichetta(this, nome.constData(), geo, QString::fromUtf8(testo));
        return UniLabel[size_t(i)];
    };

    // Company heading with its logo.
    imgLogo = new QLabel(this);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setGeometry(Twips(120, 60, 1200, 1200));
    imgLogo->setScaledContents(true);
    // Addresses of the members, so that one loop can create the nine labels. The names below
    // follow the same order.
    Label_Bexa **azienda[] = {&lbAz_Nome, &lbAz_Marchio, &lbAz_Indirizzo, &lbAz_CAP, &lbAz_Citta,
                              &lbAz_Tel,  &lbAz_Fax,     &lbAz_CFPIVA,    &lbAz_MailSito};
    const char *nomiAzienda[] = {"lbAz_Nome", "lbAz_Marchio", "lbAz_Indirizzo", "lbAz_CAP", "lbAz_Città",
                                 "lbAz_Tel",  "lbAz_Fax",     "lbAz_CFPIVA",    "lbAz_MailSito"};
    // The name on a line of its own size, the other eight below it.
    for (int i = 0; i < kRigheAzienda; ++i) {
        *azienda[i] = Etichetta(this, nomiAzienda[i],
                                i == 0 ? Twips(1380, 60, 2520, 240) : Twips(1380, 300 + (i - 1) * 195, 2520, 195));
        (*azienda[i])->setFont(Carattere(i == 0, i == 0 ? 9 : 7.5));
        // The company's data are plain text: no letters composed from digits.
        (*azienda[i])->setTiengViet(false);
        // The designed font sizes are kept because adattaIntestazione scales from them at every
        // resize. Scaling the current size instead would add up from one resize to the next.
        m_puntiAzienda.push_back((*azienda[i])->font().pointSizeF());
    }

    // Head.
    etichetta(1, Twips(4020, 60, 2580, 240), "tipo documento");
    cbTipoDoc = Lista(this, "cbTipoDoc", Twips(4020, 300, 2580, 315), false);
    etichetta(0, Twips(6660, 60, 1650, 240), "numero documento");
    txNumFat = Casella(this, "txNumFat", Twips(6660, 300, 900, 315), 9);
    txNumFat->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbBarra = Scritta(this, "lbBarra", Twips(7575, 300, 120, 315), QStringLiteral("/"), Qt::AlignCenter);
    txLetterale = Casella(this, "txLetterale", Twips(7710, 300, 600, 315), 4);
    etichetta(2, Twips(8370, 60, 1440, 240), "data documento");
    dpDataFat = casellaData(this, "dpDataFat", Twips(8370, 300, 1440, 315));
    etichetta(17, Twips(9870, 60, 2010, 240), "causale documento");
    cbCausale = Lista(this, "cbCausale", Twips(9870, 300, 2010, 315), false);

    // Party: the frame round it is drawn behind its fields.
    frCliente = Pannello(this, "frCliente", Twips(3960, 660, 7980, 1860), true);
    frCliente->setFrameShape(QFrame::StyledPanel);
    etichetta(3, Twips(4020, 690, 3000, 240), "ragione sociale");
    cbRagSoc = Lista(this, "cbRagSoc", Twips(4020, 930, 3720, 315), true);
    cmdBrowseCli = pulsante(this, "cmdBrowseCli", Twips(7770, 930, 420, 315), "...");
    etichetta(4, Twips(8280, 690, 3000, 240), "ragione sociale 2");
    txRagSoc2 = Casella(this, "txRagSoc2", Twips(8280, 930, 3600, 315), kLunghezzaNome);
    etichetta(5, Twips(4020, 1290, 3000, 240), "indirizzo");
    txIndirizzo = Casella(this, "txIndirizzo", Twips(4020, 1530, 3000, 315), kLunghezzaNome);
    etichetta(6, Twips(7080, 1290, 2000, 240), "CAP / città");
    txCap = Casella(this, "txCap", Twips(7080, 1530, 720, 315), 7);
    txCitta = Casella(this, "txCittà", Twips(7830, 1530, 1740, 315), kLunghezzaNome);
    cbProvincia = Lista(this, "cbProvincia", Twips(9630, 1530, 2250, 315), false);
    etichetta(7, Twips(4020, 1890, 2000, 240), "nazione");
    cbNazione = Lista(this, "cbNazione", Twips(4020, 2130, 2400, 315), true);
    etichetta(8, Twips(6480, 1890, 2000, 240), "C.F./ P.IVA");
    txCodFisc = Casella(this, "txCodFisc", Twips(6480, 2130, 1860, 315), 20);
    txPartIva = Casella(this, "txPartIva", Twips(8370, 2130, 1740, 315), 20);
    cmdVerificaPiva = pulsante(this, "cmdVerificaPiva", Twips(10140, 2130, 1740, 315), "verif. P.IVA");
    // There is nothing to verify yet; the button is enabled as soon as the VAT number's text
    // changes.
    cmdVerificaPiva->setEnabled(false);

    // The external document lies where the party's fields are.
    frDocExt = Pannello(this, "frDocExt", Twips(3960, 660, 7980, 1860), true);
    frDocExt->setFrameShape(QFrame::StyledPanel);
    // The frame covers the party's fields, so it must paint its own background or they would show
    // through. Its own fields are its children and appear and vanish with it.
    frDocExt->setAutoFillBackground(true);
    Label_Bexa *movimenti = Etichetta(frDocExt, "UniLabel19", Twips(60, 60, 7800, 240),
                                      QStringLiteral("movimenti relativi al seguente documento:"));
    UniLabel[19] = movimenti;
    UniLabel[20] = Etichetta(frDocExt, "UniLabel20", Twips(60, 420, 2400, 240), QStringLiteral("tipo documento"));
    cbTipoDocExt = Lista(frDocExt, "cbTipoDocExt", Twips(60, 660, 2400, 315), false);
    UniLabel[21] = Etichetta(frDocExt, "UniLabel21", Twips(2580, 420, 1800, 240), QStringLiteral("numero documento"));
    txNumDocExt = Casella(frDocExt, "txNumDocExt", Twips(2580, 660, 1800, 315), 10);
    UniLabel[22] = Etichetta(frDocExt, "UniLabel22", Twips(4500, 420, 1800, 240), QStringLiteral("data documento"));
    dpDatDocExt = casellaData(frDocExt, "dpDatDocExt", Twips(4500, 660, 1440, 315));
    frDocExt->hide();

    // Payment, price list, discount, electronic invoice.
    etichetta(16, Twips(4020, 2580, 3000, 240), "pagamento");
    cbPagamento = Lista(this, "cbPagamento", Twips(4020, 2820, 3720, 315), true);
    etichetta(18, Twips(7800, 2580, 700, 240), "listino");
    cbListino = Lista(this, "cbListino", Twips(7800, 2820, 700, 315), false);
    etichetta(28, Twips(8580, 2580, 800, 240), "sconto");
    // Four characters typed; a customer's discount set by the window keeps
    // its two decimals whole.
    txSconto = Casella(this, "txSconto", Twips(8580, 2820, 800, 315));
    // A validator checks what is typed but not what setText() puts in. A length limit on the box
    // would cut "12.50" to four characters when the window sets it.
    txSconto->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral(".{0,%1}").arg(kLunghezzaSconto)), txSconto));
    txSconto->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ckFatEle = Spunta(this, "ckFatEle", Twips(9480, 2880, kLarghezzaSpunta, 195));
    etichetta(29, Twips(9720, 2850, 2160, 240), "genera fattura elettronica");

    // Destination and lottery, under the heading.
    etichetta(26, Twips(120, 1920, 3000, 240), "ev.destinazione");
    txDestinazione = casellaRighe(this, "txDestinazione", Twips(120, 2160, 3780, 630), kLunghezzaDestinazione);
    cmdCercaDest = pulsante(this, "cmdCercaDest", Twips(120, 2850, 2040, 330), "cerca destinazione");
    cmdCodiceLotteria = pulsante(this, "cmdCodiceLotteria", Twips(2220, 2850, 1680, 330), "codice lotteria");

    // Rows.
    iGridFat = Griglia(this, "iGridFat", Twips(120, 3240, 11760, 2520));
    cmdAggiungiRiga = pulsante(this, "cmdAggiungiRiga", Twips(120, 5820, 1500, 360), "aggiungi riga");
    cmdEliminaRiga = pulsante(this, "cmdEliminaRiga", Twips(1680, 5820, 1500, 360), "elimina riga");
    cmdRigaOmaggio = pulsante(this, "cmdRigaOmaggio", Twips(3240, 5820, 1080, 360), "omaggio");
    // The three imports share one place: the delivery notes' or the
    // receipts' button stands in front of the rows' when the type offers it.
    cmdImportaRighe = pulsante(this, "cmdImportaRighe", Twips(4380, 5820, 1740, 360), "imp righe");
    cmdImportaDDT = pulsante(this, "cmdImportaDDT", Twips(4380, 5820, 1740, 360), "imp doc");
    cmdImportaScontrini = pulsante(this, "cmdImportaScontrini", Twips(4380, 5820, 1740, 360), "immetti scontrini");
    cmdImportaXls = pulsante(this, "cmdImportaXls", Twips(6180, 5820, 1080, 360), "importa");
    cmdEsportaXls = pulsante(this, "cmdEsportaXls", Twips(7320, 5820, 1080, 360), "esporta");
    cmdEsportaXls->setEnabled(false);   // the export of the rows does nothing
    // The rows object switches this button through AbilitaEliminaRiga.
    cmdEliminaRiga->setEnabled(false);
    cmdRigaOmaggio->hide();
    cmdImportaDDT->hide();
    cmdImportaScontrini->hide();

    // Notes and goods.
    etichetta(9, Twips(120, 6240, 4200, 240), "annotazioni/riferimenti");
    txNote = new QTextEdit(this);
    txNote->setObjectName(QStringLiteral("txNote"));
    // Pasted text loses its formatting, as the notes are read and stored as plain text.
    txNote->setAcceptRichText(false);
    txNote->setGeometry(Twips(120, 6480, 4500, 780));
    // The transport box is wide enough for "MEZZO DESTINATARIO" and the like
    // whole; the parcels and the appearance, short texts, give it room.
    etichetta(13, Twips(120, 7290, 660, 240), "n. colli");
    txColli = Casella(this, "txColli", Twips(120, 7530, 660, 315), 6);
    // The parcels are a count: the store keeps a number and the note prints it.
    txColli->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), txColli));
    etichetta(14, Twips(840, 7290, 1380, 240), "aspetto dei beni");
    cbAspetto = Lista(this, "cbAspetto", Twips(840, 7530, 1380, 315), true);
    etichetta(15, Twips(2280, 7290, 2340, 240), "trasporto");
    cbTrasporto = Lista(this, "cbTrasporto", Twips(2280, 7530, 2340, 315), true);

    // Options.
    ckStampaLista = Spunta(this, "ckStampaLista", Twips(120, 8010, kLarghezzaSpunta, 195));
    etichetta(23, Twips(360, 7980, 1920, 240), "stampa lista articoli");
    ckApriNuovoDocumento = Spunta(this, "ckApriNuovoDocumento", Twips(2340, 8010, kLarghezzaSpunta, 195));
    etichetta(24, Twips(2580, 7980, 3420, 240), "inizia nuovo documento dopo conferma");
    ckNoScontrino = Spunta(this, "ckNoScontrino", Twips(6060, 8010, kLarghezzaSpunta, 195));
    etichetta(27, Twips(6300, 7980, 1500, 240), "no scontrino");

    // Payment schedule.
    frScadenze = Pannello(this, "frScadenze", Twips(4740, 6240, 3900, 1650), true);
    frScadenze->setFrameShape(QFrame::StyledPanel);
    UniLabel[25] = Etichetta(frScadenze, "UniLabel25", Twips(60, 30, 3000, 240), QStringLiteral("scadenze"));
    lvScadenze = new QTreeWidget(frScadenze);
    lvScadenze->setObjectName(QStringLiteral("lvScadenze"));
    lvScadenze->setGeometry(Twips(60, 270, 3780, 900));
    lvScadenze->setRootIsDecorated(false);
    lvScadenze->setColumnCount(4);
    lvScadenze->setHeaderLabels({QStringLiteral("data"), QStringLiteral("importo"), QStringLiteral("pagato"),
                                 QStringLiteral("mezzo")});
    lvScadenze->setSelectionMode(QAbstractItemView::SingleSelection);
    cmdScadenze = pulsante(frScadenze, "cmdScadenze", Twips(60, 1230, 1020, 360), "imposta scad");
    cmdScadenzeSuNote = pulsante(frScadenze, "cmdScadenzeSuNote", Twips(1140, 1230, 2700, 360),
                                 "riporta scadenze sulle note");

    // Totals.
    etichetta(10, Twips(8700, 6270, 1080, 240), "imponibile");
    txImponibile = totale(this, "txImponibile", Twips(9840, 6240, 2040, 315), false);
    etichetta(11, Twips(8700, 6630, 1080, 240), "IVA");
    txIVA = totale(this, "txIVA", Twips(9840, 6600, 2040, 315), false);
    etichetta(12, Twips(8700, 7005, 1080, 240), "totale");
    txTOTALE = totale(this, "txTOTALE", Twips(9840, 6960, 2040, 375), true);
    UniLabel[12]->setFont(Carattere(true));

    cmdElimina = pulsante(this, "cmdElimina", Twips(8700, 7440, 1260, 555), "elimina documento");
    cmdEmetti = pulsante(this, "cmdEmetti", Twips(10020, 7440, 1860, 555), "conferma e stampa (F10)");
    // The delete button belongs to a stored document. Its being hidden also tells SetLingua which
    // title the window should have.
    cmdElimina->hide();

    // These labels hold the id of the opened document and the number, series and date it was
    // stored with. They stay empty for a new document.
    lbID = nascosta(this, "lbID");
    lbNumDocOr = nascosta(this, "lbNumDocOr");
    lbLetDocOr = nascosta(this, "lbLetDocOr");
    lbDatDocOr = nascosta(this, "lbDatDocOr");
    lbNomeFatEle = nascosta(this, "lbNomeFatEle");

    // The frame and the party's fields are siblings under the window, so the frame is sent to the
    // back to keep it from covering them.
    frCliente->lower();

    QWidget *ordine[] = {cbTipoDoc, txNumFat, txLetterale, dpDataFat, cbCausale, cbRagSoc, cmdBrowseCli, txRagSoc2,
                         txIndirizzo, txCap, txCitta, cbProvincia, cbNazione, txCodFisc, txPartIva, cmdVerificaPiva,
                         cbTipoDocExt, txNumDocExt, dpDatDocExt, cbPagamento, cbListino, txSconto, ckFatEle,
                         txDestinazione, cmdCercaDest, cmdCodiceLotteria, iGridFat, cmdAggiungiRiga, cmdEliminaRiga,
                         cmdRigaOmaggio, cmdImportaRighe, cmdImportaDDT, cmdImportaScontrini, cmdImportaXls,
                         cmdEsportaXls, txNote, txColli, cbAspetto, cbTrasporto, lvScadenze, cmdScadenze,
                         cmdScadenzeSuNote, ckStampaLista, ckApriNuovoDocumento, ckNoScontrino, cmdElimina, cmdEmetti};
    // Each call links one control to the one before it, so the chain holds only when it is built
    // from first to last. A new control has to be put into the list at its place.
    for (size_t i = 1; i < std::size(ordine); ++i)
        setTabOrder(ordine[i - 1], ordine[i]);

    m_autoStyle = new autoStyle(this);
    // The scale factors are worked out against the designed size, so these numbers must match the
    // one used for the rectangles above.
    m_autoStyle->ReadProperties(PropertyBag{{QStringLiteral("getParentWidth"), kLarghezzaTwips},
                                            {QStringLiteral("getParentHeight"), kAltezzaTwips},
                                            {QStringLiteral("ResizeEnabled"), true}});
}

void frmFatturazione::collegaEventi()
{
    connect(cbTipoDoc, &QComboBox::currentIndexChanged, this, [this](int i) {
        // Emptying a list or taking its choice away reports index -1. The type's rules must not
        // run for that.
        if (i >= 0)
            cbTipoDoc_Click();
    });
    connect(cbCausale, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            cbCausale_Click();
    });
    connect(cbTipoDocExt, &QComboBox::currentIndexChanged, this, [this] { cbTipoDocExt_Click(); });

    // The plain text fields mark the document changed.
    for (QLineEdit *t : {txNumFat, txLetterale, txCap, txCitta, txCodFisc, txIndirizzo, txColli, txRagSoc2,
                         txNumDocExt})
        connect(t, &QLineEdit::textChanged, this, [this] { DatiModificati = true; });
    connect(txNote, &QTextEdit::textChanged, this, [this] { DatiModificati = true; });
    connect(txDestinazione, &QPlainTextEdit::textChanged, this, [this] { DatiModificati = true; });
    connect(txPartIva, &QLineEdit::textChanged, this, [this] {
        DatiModificati = true;
        // Any change makes a new check possible, including a number filled in from a customer's
        // record.
        cmdVerificaPiva->setEnabled(true);
    });
    for (QDateEdit *d : {dpDataFat, dpDatDocExt})
        connect(d, &QDateEdit::dateChanged, this, [this] { DatiModificati = true; });
    for (QCheckBox *c : {ckFatEle, ckNoScontrino, ckStampaLista})
        connect(c, &QCheckBox::toggled, this, [this] { DatiModificati = true; });
    // clicked is used instead of toggled: setting the box from the stored option at load must not
    // write the option back, whereas a real click, or click() called from the label, must.
    connect(ckApriNuovoDocumento, &QCheckBox::clicked, this, &frmFatturazione::ckApriNuovoDocumento_Click);
    connect(cbListino, &QComboBox::currentIndexChanged, this, [this] { DatiModificati = true; });
    connect(txSconto, &QLineEdit::textChanged, this, [this] { DatiModificati = true; });
    connect(cbProvincia, &QComboBox::currentIndexChanged, this, [this] { DatiModificati = true; });

    // Party.
    connect(cbRagSoc->lineEdit(), &QLineEdit::textEdited, this, [this] { m_ragSocDigitata = true; });
    // textEdited is sent for typing alone, and before this signal. cbRagSoc_Change therefore finds
    // the flag already set when the user typed, and clear when the code set the text.
    connect(cbRagSoc, &QComboBox::editTextChanged, this, &frmFatturazione::cbRagSoc_Change);
    connect(cbRagSoc, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            cbRagSoc_Click();
    });
    connect(cbNazione->lineEdit(), &QLineEdit::textEdited, this, [this] { m_nazioneDigitata = true; });
    connect(cbNazione, &QComboBox::editTextChanged, this, &frmFatturazione::cbNazione_Change);
    connect(cbNazione, &QComboBox::currentIndexChanged, this, [this] { DatiModificati = true; });
    DigitazioneNellaCasella(cbRagSoc);

    // The three free-text lists.
    for (QComboBox *c : {cbAspetto, cbTrasporto}) {
        connect(c, &QComboBox::editTextChanged, this, [this] { DatiModificati = true; });
        connect(c, &QComboBox::activated, this, [this] { DatiModificati = true; });
    }
    connect(cbPagamento, &QComboBox::editTextChanged, this, &frmFatturazione::cbPagamento_Change);
    connect(cbPagamento, &QComboBox::activated, this, [this] { DatiModificati = true; });

    // Commands.
    const std::pair<vkMultiButton *, void (frmFatturazione::*)()> comandi[] = {
        {cmdEmetti, &frmFatturazione::cmdEmetti_Click},
        {cmdElimina, &frmFatturazione::cmdElimina_Click},
        {cmdAggiungiRiga, &frmFatturazione::cmdAggiungiRiga_Click},
        {cmdEliminaRiga, &frmFatturazione::cmdEliminaRiga_Click},
        {cmdRigaOmaggio, &frmFatturazione::cmdRigaOmaggio_Click},
        {cmdBrowseCli, &frmFatturazione::cmdBrowseCli_Click},
        {cmdVerificaPiva, &frmFatturazione::cmdVerificaPiva_Click},
        {cmdCercaDest, &frmFatturazione::cmdCercaDest_Click},
        {cmdCodiceLotteria, &frmFatturazione::cmdCodiceLotteria_Click},
        {cmdScadenze, &frmFatturazione::cmdScadenze_Click},
        {cmdScadenzeSuNote, &frmFatturazione::cmdScadenzeSuNote_Click},
    };
    for (const auto &[b, azione] : comandi)
        connect(b, &vkMultiButton::Click, this, azione);
    // An import that brought rows changed the document.
    const std::pair<vkMultiButton *, std::pair<const char16_t *, void (*)(AppContext &, frmFatturazione &)>> importazioni[] = {
        {cmdImportaDDT, {u"cmdImportaDDT_Click", &EseguiImportaDDT}},
        {cmdImportaRighe, {u"cmdImportaRighe_Click", &EseguiImportaRighe}},
        {cmdImportaScontrini, {u"cmdImportaScontrini_Click", &EseguiImportaScontrini}},
        {cmdImportaXls, {u"cmdImportaXls_Click", &EseguiImportaListino}},
    };
    for (const auto &[b, azione] : importazioni) {
        const auto [nome, esegui] = azione;
        // The two names come from a structured binding, which a C++17 lambda cannot capture
        // directly; the init captures copy them.
        connect(b, &vkMultiButton::Click, this, [this, nome = nome, esegui = esegui] {
            const std::vector<RigaDocumento> prima = m_righe->Righe();
            Riporta(QStringView(nome), kFinestra, [&] { esegui(m_ctx, *this); });
            // The change is recognised by the number of rows, before and after. An import that was
            // cancelled leaves the flag as it was.
            if (m_righe->Righe().size() != prima.size())
                DatiModificati = true;
        });
    }
    // F10 anywhere in the window issues the document.
    auto *f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    // The shortcut answers when the focus is inside this window, so with several documents open
    // F10 issues the one being worked on.
    f10->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f10, &QShortcut::activated, this, &frmFatturazione::cmdEmetti_Click);

    connect(m_autoStyle, &autoStyle::AfterResised, this, &frmFatturazione::AfterResised);

    // The filter gives these fields their focus behaviour. The customer box is watched in three
    // places, the box, its line edit and its open list, because Enter can arrive at any of them.
    for (QWidget *w : std::initializer_list<QWidget *>{txNumFat, txLetterale, txCap, txCitta, txCodFisc, txIndirizzo,
                                                       txColli, txRagSoc2, txPartIva, txSconto, txDestinazione,
                                                       cbRagSoc, cbRagSoc->lineEdit(), cbRagSoc->view(), cbAspetto,
                                                       cbPagamento, cbTrasporto})
        w->installEventFilter(this);
    txNote->installEventFilter(this);
    // The columns share the cells' width whenever it changes: a resize, or
    // the scroll bar the rows come to need.
    iGridFat->view()->viewport()->installEventFilter(this);
    // The captions of the check boxes are separate labels, so their clicks have to be caught here
    // to reach the box.
    for (int i : {23, 24, 27, 29})
        UniLabel[size_t(i)]->installEventFilter(this);
}

// --- loading -----------------------------------------------------------------------------

void frmFatturazione::Form_Load()
{
    {
        const QSignalBlocker q(cbProvincia);
        // The entries take the form "name (CODE)", which codiceVoce takes apart again. A different
        // layout of this text would break both the province stored and the one selected.
        for (const auto &p : *FEGlobal().enumProvince)
            cbProvincia->addItem(p->Description() + QStringLiteral(" (") + p->Key() + QLatin1Char(')'));
        // Qt makes the first entry of an empty list current as it is added, so the choice has to
        // be taken away again.
        cbProvincia->setCurrentIndex(-1);
    }
    lbNomeFatEle->clear();
    dpDataFat->setDate(QDate::currentDate());

    {
        const QSignalBlocker q(cbListino);
        for (int i = 1; i <= kListini; ++i)
            cbListino->addItem(QString::number(i));
        // Index 0 is price list 1. The signals are blocked, so the default does not count as a
        // change.
        cbListino->setCurrentIndex(0);
    }

    // The types; choosing the default one runs its rules at once.
    std::vector<TipoDocumento> tipi;
    // Stays -1 when the default type is not among those read, and then no type is chosen at load.
    int predefinito = -1;
    const bool tipiLetti = ElencoTipiDocumento(m_ctx, TipoDocumentoPredefinito(), tipi, predefinito);
    {
        const QSignalBlocker q(cbTipoDoc);
        for (const TipoDocumento &t : tipi) {
            cbTipoDoc->addItem(t.Descrizione);
            // The codes run parallel to the box: entry i of the list has code i here. Sorting the
            // box, or adding an entry to it alone, would give documents the wrong type.
            m_codiciTipoDoc.append(t.Codice);
        }
        cbTipoDoc->setCurrentIndex(-1);
    }
    // A list that failed after reaching the maximum is raised as an error. A failure with fewer
    // types lets the load go on with those that were read.
    if (!tipiLetti && int(tipi.size()) >= kMaxTipiDocumento)
        throw AppError(Errori::kIndiceFuoriIntervallo);
    // The signals are free again by now, so this choice runs cbTipoDoc_Click, which sets up the
    // fields, the causals and the number.
    if (predefinito >= 0)
        cbTipoDoc->setCurrentIndex(predefinito);

    SetLingua();
    m_righe->CreaColonne();

    lvScadenze->setColumnWidth(0, Pixel(600));
    lvScadenze->setColumnWidth(1, Pixel(600));
    lvScadenze->setColumnWidth(2, Pixel(150));
    lvScadenze->setColumnWidth(3, Pixel(700));

    // The external document is proposed with yesterday's date.
    dpDatDocExt->setDate(QDate::currentDate().addDays(-1));
    txDestinazione->clear();

    // Unless the setting says otherwise the button is hidden for the life of the window.
    // cbTipoDoc_Click later enables or disables it but does not show it again.
    if (GetIniData(QStringLiteral("LOTTERIASCONTRINI"), QStringLiteral("0"), QStringLiteral("CONFIG"))
        == QLatin1String("0"))
        cmdCodiceLotteria->hide();

    ckApriNuovoDocumento->setChecked(
        vero(GetSetting(kApp, kSezioneDefault, QStringLiteral("NUOVODOCUMENTOSUCONFERMA"), QStringLiteral("0"))));
}

// Prepares an empty document after the window has been loaded. The type and causal chosen by then
// stay, and decide which names fill the customer box and which number is proposed.
void frmFatturazione::NuovoDocumento(bool Maximized)
{
    SetCaptionW(this, tr_("EMISSIONEDOCUMENTO"));
    m_stato.NomeFatEle.clear();
    // The customer's own VAT code belongs to the customer chosen before; ImpostaDatiCliente sets
    // it again with the next one.
    m_stato.CodIvaCliente.clear();
    m_stato.CodiceLotteriaDoc.clear();

    FillPagamenti(m_ctx, cbPagamento);
    cbPagamento->setEditText(m_ctx.Proposte.DefaultPagamento);
    FillTrasporti(m_ctx, cbTrasporto);
    cbTrasporto->setEditText(m_ctx.Proposte.DefaultTrasporto);
    // The causal may concern no party at all, and then the list of names is left alone.
    if (!m_stato.CliForCausale.isEmpty())
        FillAnagrafiche(m_ctx, cbRagSoc, QString(), m_stato.CliForCausale);
    FillAspetto(m_ctx, cbAspetto);
    cbAspetto->setEditText(m_ctx.Proposte.DefaultAspetto);
    FillNazioni(m_ctx, cbNazione, false);
    mostraInizio({cbPagamento, cbTrasporto, cbAspetto});

    txDestinazione->clear();
    lbNomeFatEle->clear();
    dpDataFat->setDate(QDate::currentDate());
    // The number depends on the type, the series and the date, so it is asked for after the date
    // has been set.
    proponiNumero();

    cmdElimina->hide();
    DatiModificati = false;

    // The schedule is prepared before the totals, because Totalizza adjusts the instalments to the
    // total and needs them in place.
    PreparaScadenze(Scadenze, proposteScadenza());
    MostraScadenze();
    Totalizza();
    // Filling the boxes has sent change signals. The flag is cleared after the last step, so that
    // closing an untouched document asks nothing.
    DatiModificati = false;

    cbRagSoc->setFocus();
    if (Maximized) {
        // Inside the main window it is the surrounding frame that has a window state; a window
        // standing alone is maximised itself.
        if (auto *cornice = qobject_cast<QMdiSubWindow *>(parentWidget()))
            cornice->showMaximized();
        else
            showMaximized();
    }
}

void frmFatturazione::Form_Activate()
{
    // A receipt starts on a row.
    if (cbTipoDoc->currentText().left(6) == QLatin1String("SCONTR") && m_righe->NumeroRighe() == 0)
        cmdAggiungiRiga_Click();
}

// A window may be hidden and shown several times, so what is connected here must be connected
// once. The content needs its own work at every show.
void frmFatturazione::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (auto *cornice = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        // The mark is put on the frame and not on this window: a second show in the same frame
        // adds no connection, and a new frame still gets its own.
        if (!cornice->property("frmFatturazione.attivazione").toBool()) {
            cornice->setProperty("frmFatturazione.attivazione", true);
            // The signal comes before the frame is active. The zero timer puts Form_Activate off
            // until the activation is over.
            connect(cornice, &QMdiSubWindow::aboutToActivate, this, [this] {
                QTimer::singleShot(0, this, [this] { Form_Activate(); });
            });
            connect(cornice, &QMdiSubWindow::windowStateChanged, this,
                    [this](Qt::WindowStates, Qt::WindowStates nuovo) { statoCambiato(nuovo); });
        }
    }
    QTimer::singleShot(0, this, [this] {
        // The grid has its final width once the window is laid out.
        m_righe->AdattaColonne();
        Form_Activate();
    });
}

// Brings the document to the front. Within the main window the frame has to be shown, raised and
// made active, since acting on the content alone would leave it behind other documents.
void frmFatturazione::Mostra()
{
    if (auto *cornice = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        cornice->show();
        cornice->raise();
        if (QMdiArea *area = cornice->mdiArea())
            area->setActiveSubWindow(cornice);
    } else {
        show();
        raise();
        activateWindow();
    }
}

// --- closing, resizing, logo -------------------------------------------------------------

void frmFatturazione::closeEvent(QCloseEvent *event)
{
    if (DatiModificati) {
        // The document is brought forward first, so the user sees which one the question is about.
        if (isVisible())
            Mostra();
        if (MsgBoxW(tr_("DATIMODIFICATIINUSCITA"), MsgBoxStyle::kConfirm, QStringLiteral("Quindaro"), QString(), this)
            != MsgBoxAnswer::kYes) {
            event->ignore();
            // Refusing keeps this window open, and the flag in the shared context records that an
            // exit under way has been called off.
            m_ctx.AnnullaUscita = true;
            return;
        }
        // Once the loss is accepted the flag goes down, so that another close event does not ask
        // again.
        DatiModificati = false;
    }
    event->accept();
}

void frmFatturazione::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // In a frame the state changes reach statoCambiato through the frame's own signal, connected
    // in showEvent. This path serves a window that stands alone.
    if (event->type() == QEvent::WindowStateChange && !qobject_cast<QMdiSubWindow *>(parentWidget()))
        statoCambiato(windowState());
}

void frmFatturazione::statoCambiato(Qt::WindowStates stato)
{
    // The active bit is masked out, so gaining or losing the focus does not count as a new state.
    // An unchanged state ends here.
    if (int(stato & ~Qt::WindowActive) == m_statoFinestra)
        return;
    m_statoFinestra = int(stato & ~Qt::WindowActive);
    // A maximised child shows its caption in the main window's title.
    if (FinestraPrincipale *principale = PrincipaleDi(this))
        principale->CaptionW();
}

// Runs after the layout object has scaled the controls, and puts right what plain scaling gets
// wrong: the grid's font, the column widths, the check boxes, the logo's proportions and the
// heading.
void frmFatturazione::AfterResised(double &ScaleX, double &ScaleY)
{
    Q_UNUSED(ScaleY)
    QWidget *cornice = qobject_cast<QMdiSubWindow *>(parentWidget()) ? parentWidget() : this;
    // A minimised frame has no useful size, and fitting to it would spoil the widths.
    if (cornice->isMinimized())
        return;
    iGridFat->SetGridFontSize(8);
    m_righe->AdattaColonne();

    // The schedule list's columns, never narrower than their headers and
    // their widest text.
    const int design[] = {500, 550, 100, 650};
    const QFontMetrics fm(lvScadenze->font());
    const QString campioni[] = {QStringLiteral("00/00/00"), QStringLiteral("00.000,00"), QStringLiteral("P"),
                                QString()};
    for (int c = 0; c < 4; ++c) {
        // Fourteen pixels are added for the cell's margins. With a widest text of 48 pixels the
        // minimum is 62: a scaled design width of 50 becomes 62, while one of 90 stays 90.
        const int minimo = std::max(fm.horizontalAdvance(lvScadenze->headerItem()->text(c)),
                                    fm.horizontalAdvance(campioni[c])) + 14;
        lvScadenze->setColumnWidth(c, std::max(minimo, int(std::nearbyint(ScaleX * Pixel(design[c])))));
    }

    if (isVisible()) {
        // The field in use keeps its selection; any other field drops the one it may show after
        // the resize.
        QWidget *attivo = QApplication::focusWidget();
        for (QLineEdit *t : findChildren<QLineEdit *>())
            if (t != attivo && !t->hasFocus())
                t->deselect();
    }
    // The box gets its designed width back, since its caption is a separate label and a wider box
    // would reach over it.
    for (QCheckBox *c : {ckStampaLista, ckApriNuovoDocumento, ckNoScontrino, ckFatEle})
        c->resize(Pixel(kLarghezzaSpunta), c->height());
    // The logo is fitted again because the scaling has just changed its rectangle. This comes
    // before the heading is laid out, as the heading starts at the logo's right edge.
    LoadLogo(GetSetting(kApp, kSezioneDefault, QStringLiteral("LOGOPATH"),
                        QDir(AppPaths::programFolder()).filePath(QStringLiteral("logo.jpg"))));
    // The scaling has just given the window its sizes; the heading's follow
    // the same scale.
    m_scalaCaratteri = std::min(ScaleX, ScaleY);
    adattaIntestazione();
}

void frmFatturazione::adattaIntestazione()
{
    Label_Bexa *righe[] = {lbAz_Nome, lbAz_Marchio, lbAz_Indirizzo, lbAz_CAP, lbAz_Citta,
                           lbAz_Tel,  lbAz_Fax,     lbAz_CFPIVA,    lbAz_MailSito};
    const DatiAzienda &a = m_ctx.Azienda;
    // The texts are in the order of the labels above. Tax code and VAT number share a line, and
    // the trim removes the space left when one of them is missing.
    const QString testi[] = {a.Nome, a.Attivita, a.Indirizzo, a.Cap, a.Citta, a.Tel, a.Fax,
                             (a.CodFiscale + QLatin1Char(' ') + a.PartitaIva).trimmed(), a.MailSito};
    // The heading takes the room from the logo (or the margin, without one)
    // to the customer's frame.
    const int spazio = std::max(1, Pixel(60) * width() / Pixel(kLarghezzaTwips));
    // QRect::right() is the last pixel inside the rectangle, so one more is added before the gap.
    // Without a logo the heading lines up with the destination box below.
    const int sinistra = imgLogo->pixmap().isNull() ? txDestinazione->x() : imgLogo->geometry().right() + 1 + spazio;
    const int destra = frCliente->x() - spazio;
    for (int i = 0; i < kRigheAzienda; ++i) {
        Label_Bexa *l = righe[i];
        // In a very narrow window the right edge can fall before the left one; the width is then 0
        // instead of negative.
        l->setGeometry(sinistra, l->y(), std::max(0, destra - sinistra), l->height());
        // A line too long for the room is drawn smaller, then cut short with
        // the whole of it in its tip.
        QFont f = l->font();
        f.setPointSizeF(std::max(kPuntiMinimiAzienda, m_puntiAzienda[size_t(i)] * m_scalaCaratteri));
        // The size goes down by half a point until the text fits or the minimum is reached. A line
        // that starts at 7.5 is tried at 7, 6.5 and 6, and what is still too long at 6 is cut by
        // the elision below.
        while (f.pointSizeF() > kPuntiMinimiAzienda && QFontMetrics(f).horizontalAdvance(testi[i]) > l->width())
            f.setPointSizeF(std::max(kPuntiMinimiAzienda, f.pointSizeF() - 0.5));
        l->setFont(f);
        const QString mostrato = QFontMetrics(f).elidedText(testi[i], Qt::ElideRight, l->width());
        // An "&" is the company's own, not a key mark.
        l->setText(QString(mostrato).replace(QLatin1Char('&'), QLatin1String("&&")));
        l->setToolTip(mostrato == testi[i] ? QString() : testi[i]);
    }
}

void frmFatturazione::LoadLogo(const QString &LogoFileName)
{
    RiportaIn(QStringLiteral(" in Quindaro.frmFatturazione.LoadLogo"), [&] {
        const QString file = LogoFileName.trimmed();
        // Without a path or a file the label is left as it is, and this is no error. A file that
        // exists but cannot be read as a picture is one.
        if (file.isEmpty() || !QFileInfo(file).isFile())
            return;
        QPixmap immagine;
        if (!immagine.load(file))
            throw AppError(Errori::kImmagineNonValida);
        imgLogo->setPixmap(immagine);
        // The ratio below divides by the height.
        if (immagine.height() <= 0)
            return;
        // The picture is scaled to the label, so the label takes the picture's proportions by
        // shrinking one side. In a label of 80 by 80, a picture of 1200 by 600 gives 80 by 40, and
        // one of 300 by 600 gives 40 by 80.
        const double rapporto = double(immagine.width()) / immagine.height();
        if (rapporto > 1)
            imgLogo->resize(imgLogo->width(), int(std::nearbyint(imgLogo->width() / rapporto)));
        else
            imgLogo->resize(int(std::nearbyint(imgLogo->height() * rapporto)), imgLogo->height());
    });
}

// --- keys and focus ----------------------------------------------------------------------

bool frmFatturazione::eventFilter(QObject *watched, QEvent *event)
{
    // The grid's cell area is handled first and apart from the rest: its resize refits the
    // columns, and the focus and key rules below do not apply to it.
    if (watched == iGridFat->view()->viewport()) {
        if (event->type() == QEvent::Resize && m_righe)
            m_righe->AdattaColonne();
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *k = static_cast<QKeyEvent *>(event);
        const bool invio = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (invio && (watched == cbRagSoc || watched == cbRagSoc->lineEdit() || watched == cbRagSoc->view())) {
            // In the open type-ahead list Enter takes the highlighted name,
            // or the first: the list follows the typing.
            if (cbRagSoc->view()->isVisible()) {
                // With no row highlighted the first one is taken, and with an empty list none,
                // which leaves the typed name as it is.
                const QModelIndex scelto = cbRagSoc->view()->currentIndex();
                const int riga = scelto.isValid() ? scelto.row() : (cbRagSoc->count() > 0 ? 0 : -1);
                cbRagSoc->hidePopup();
                if (riga >= 0) {
                    // Setting the index a box already has sends no signal and does not restore its
                    // text, so the entry's text is put back by hand. With another row the change
                    // of index also loads that customer through cbRagSoc_Click.
                    if (cbRagSoc->currentIndex() == riga)
                        cbRagSoc->setEditText(cbRagSoc->itemText(riga));
                    cbRagSoc->setCurrentIndex(riga);
                }
            }
            txRagSoc2->setFocus(Qt::TabFocusReason);
            // The key is used up here, so the box does not handle Enter a second time.
            return true;
        }
        break;
    }
    case QEvent::FocusIn: {
        const Qt::FocusReason motivo = static_cast<QFocusEvent *>(event)->reason();
        // The focus comes back this way from an open list or from another program. The user is
        // then still in the middle of the field, and selecting its text would make the next key
        // replace it.
        if (motivo == Qt::PopupFocusReason || motivo == Qt::ActiveWindowFocusReason)
            break;
        QLineEdit *casella = qobject_cast<QLineEdit *>(watched);
        if (auto *box = qobject_cast<QComboBox *>(watched))
            casella = box->lineEdit();
        if (!casella)
            break;
        // The selection happens after this event is over, so the pointer is guarded in case the
        // field is gone by then.
        QPointer<QLineEdit> p(casella);
        const bool partitaIva = watched == txPartIva;
        // Selecting at once would be undone when the mouse press that brought the focus places the
        // cursor. With "IT01234567890" the selection starts at 2 and covers 11 characters, so
        // typing replaces the number and keeps the country.
        QTimer::singleShot(0, this, [this, p, partitaIva] {
            if (!p || !p->hasFocus())
                return;
            // A VAT number that begins with a country code has the number
            // after it selected.
            if (partitaIva && IsSiglaNazione(m_ctx, p->text().left(2).toUpper()))
                p->setSelection(2, int(p->text().size()) - 2);
            else
                p->selectAll();
        });
        break;
    }
    case QEvent::FocusOut: {
        const Qt::FocusReason motivo = static_cast<QFocusEvent *>(event)->reason();
        // Opening a list or switching to another program does not mean the field has been left, so
        // the checks of number and name do not run.
        if (motivo == Qt::PopupFocusReason || motivo == Qt::ActiveWindowFocusReason)
            break;
        if (watched == cbRagSoc)
            cbRagSoc_LostFocus();
        else if (watched == txNumFat)
            txNumFat_LostFocus();
        else if (watched == txLetterale)
            txLetterale_LostFocus();
        else if (auto *box = qobject_cast<QComboBox *>(watched); box && box->lineEdit())
            box->lineEdit()->deselect();
        break;
    }
    case QEvent::MouseButtonRelease:
        // The labels are compared one by one because the filter receives just the object, while
        // UniLabel_Click works with the number.
        for (int i : {23, 24, 27, 29})
            if (watched == UniLabel[size_t(i)]) {
                UniLabel_Click(i);
                return true;
            }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void frmFatturazione::UniLabel_Click(int indice)
{
    // For the new-document option this matters: click() sends clicked, which stores the choice,
    // whereas setChecked() would change the box without saving it.
    QCheckBox *box = indice == 23 ? ckStampaLista : indice == 24 ? ckApriNuovoDocumento : nullptr;
    if (!box)
        return;
    // As a click on the box itself.
    box->click();
}

void frmFatturazione::ckApriNuovoDocumento_Click()
{
    // The choice is saved at once, not on closing, and Form_Load of the next window reads it back.
    SaveSetting(kApp, kSezioneDefault, QStringLiteral("NUOVODOCUMENTOSUCONFERMA"),
                ckApriNuovoDocumento->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

// --- texts -------------------------------------------------------------------------------

void frmFatturazione::SetLingua()
{
    // The heading's texts are company data and not translations, but they are written here too so
    // that the labels are filled before the first resize.
    adattaIntestazione();

    const std::pair<int, const char *> etichette[] = {
        {0, "NUMERODOCUMENTO"},  {1, "TIPODOCUMENTO"},  {2, "DATADOCUMENTO"},   {3, "RAGIONESOCIALE"},
        {4, "RAGIONESOCIALE2"},  {5, "INDIRIZZO"},      {6, "CAPCITTA"},        {7, "NAZIONE"},
        {8, "CFPIVA"},           {26, "DESTINAZIONE"},  {9, "ANNOTAZIONIRIFERIMENTI"}, {10, "IMPONIBILE"},
        {11, "IVA"},             {12, "TOTALE"},        {13, "COLLI"},          {14, "ASPETTO"},
        {15, "TRASPORTO"},       {16, "PAGAMENTO"},     {17, "CAUSALEDOCUMENTO"}, {18, "LISTINO"},
        {19, "MOVIMENTIRELATIVI"}, {20, "TIPODOCUMENTO"}, {21, "NUMERODOCUMENTO"}, {22, "DATADOCUMENTO"},
        {23, "STAMPALISTA"},     {24, "INIZIANUOVODOCUMENTO"}, {25, "SCADENZE"}, {27, "NOSCONTRINO"},
        {28, "SCONTO"},          {29, "GENERAFATTURAELETTRONICA"},
    };
    for (const auto &[i, chiave] : etichette)
        UniLabel[size_t(i)]->setText(tr_(chiave));
    cmdCercaDest->setCaption(tr_("CERCADESTINAZIONE"));
    cmdElimina->setCaption(tr_("ELIMINADOCUMENTO"));
    // The key is added outside the translation, so it reads the same in each language.
    cmdEmetti->setCaption(tr_("CONFERMAESTAMPA") + QStringLiteral(" (F10)"));
    cmdAggiungiRiga->setCaption(tr_("AGGIUNGIRIGA"));
    cmdEliminaRiga->setCaption(tr_("ELIMINARIGA"));
    // isHidden() tells whether the button was hidden on purpose. isVisible() would also be false
    // while the window itself is not shown yet, and a stored document would get the title of a new
    // one.
    SetCaptionW(this, tr_(!cmdElimina->isHidden() ? "MODIFICAFATTURA" : "EMISSIONEFATTURA"));
    cmdImportaDDT->setCaption(tr_("AGGIUNGIDDT"));
    cmdImportaRighe->setCaption(tr_("AGGIUNGIDOCUMENTO"));
    cmdScadenze->setCaption(tr_("SCADENZE"));
    SetCaptionW(ckStampaLista, tr_("STAMPALISTA"));
    // The box's own caption is the label beside it.
    ckStampaLista->setText(QString());
    // At the load the grid has no columns yet: they take the same headers
    // when they are made.
    if (iGridFat->ColCount() > 0)
        m_righe->IntestazioniColonne();
}

// --- type and causal ---------------------------------------------------------------------

QString frmFatturazione::CodiceTipoSelezionato() const
{
    const int i = cbTipoDoc->currentIndex();
    // An empty code stands for no type chosen; proponiNumero then proposes nothing.
    return i >= 0 && i < m_codiciTipoDoc.size() ? m_codiciTipoDoc.at(i) : QString();
}

// The reverse of CodiceTipoSelezionato: finds the entry of a stored code, or -1 when the type is
// no longer in the list.
int frmFatturazione::indiceTipo(const QString &codice) const
{
    for (int i = 0; i < m_codiciTipoDoc.size(); ++i)
        if (m_codiciTipoDoc.at(i) == codice)
            return i;
    return -1;
}

bool frmFatturazione::prezziIvati() const { return m_ctx.Azienda.PrezziIvati; }

// Applies a type to the whole window. The rules are worked out as values first, then carried over
// to the controls, then the causals are listed and the chosen one applied, and last comes the
// number, which depends on the type.
void frmFatturazione::cbTipoDoc_Click()
{
    Riporta(u"cbTipoDoc_Click", kFinestra, [&] {
        m_stato.TipoDocFE.clear();
        TipoDocumento tipo;
        const bool letto = LeggiTipoDocumento(m_ctx, CodiceTipoSelezionato(), tipo);
        // When the type's record cannot be read the rules get a null and work from the displayed
        // name and the settings.
        const RegoleTipo r =
            RegoleTipoDocumento(cbTipoDoc->currentText(), letto ? &tipo : nullptr, prezziIvati(), LeggiImpostazioniTipo());

        // A type that shows its total alone hides the taxable amount and the VAT, captions
        // included.
        for (QWidget *w : std::initializer_list<QWidget *>{UniLabel[10], UniLabel[11], txImponibile, txIVA})
            w->setVisible(!r.SoloTotale);
        // The causal chosen before may have hidden the party. It is shown again here, and
        // cbCausale_Click below hides it if the new causal requires so.
        MostraCliente(true);
        cmdCodiceLotteria->setEnabled(r.CodiceLotteriaAbilitato);
        cmdRigaOmaggio->setVisible(r.RigaOmaggioVisibile);
        for (QWidget *w : std::initializer_list<QWidget *>{UniLabel[13], UniLabel[14], UniLabel[15], txColli,
                                                           cbAspetto, cbTrasporto})
            w->setVisible(r.TrasportoVisibile);
        ckNoScontrino->setVisible(r.NoScontrinoVisibile);
        UniLabel[27]->setVisible(r.NoScontrinoVisibile);
        cmdImportaScontrini->setVisible(r.ImportaScontriniVisibile);
        if (r.ImportaScontriniVisibile)
            cmdImportaScontrini->raise();
        cmdImportaDDT->setVisible(r.ImportaDdtVisibile);
        // Raised after the receipts' button, so it is the one in front if both are offered, since
        // they lie in the same place.
        if (r.ImportaDdtVisibile)
            cmdImportaDDT->raise();

        m_stato.DocIncasso = r.DocIncasso;
        m_stato.TipoDocFE = r.TipoDocFE;
        ckFatEle->setVisible(r.FatEleVisibile);
        UniLabel[29]->setVisible(r.FatEleVisibile);
        // Each choice of a type proposes the electronic invoice anew where it is offered, and
        // overrides what was ticked before.
        ckFatEle->setChecked(r.FatEleVisibile);
        frScadenze->setVisible(r.ScadenzeVisibili);

        // The causals of the type; the default one is chosen as it comes.
        m_causali = CausaliDelTipo(m_ctx, CodiceTipoSelezionato());
        {
            // The signals are blocked while the list is rebuilt, so the causal's rules do not run
            // for entries passing by. They are run once by hand when the list is complete.
            const QSignalBlocker q(cbCausale);
            cbCausale->clear();
        }
        for (const Causale &c : m_causali) {
            {
                const QSignalBlocker q(cbCausale);
                // Qt selects the first entry added to the emptied list. Without a matching default
                // the first causal therefore stays chosen.
                cbCausale->addItem(c.Descrizione, c.Id);
            }
            // The description is put in upper case for the comparison, so the default has to be in
            // upper case already.
            if (!r.CausaleDefault.isEmpty() && c.Descrizione.toUpper() == r.CausaleDefault) {
                const QSignalBlocker q(cbCausale);
                cbCausale->setCurrentIndex(cbCausale->count() - 1);
            }
        }
        if (cbCausale->currentIndex() < 0) {
            // Nothing of the list was the default.
        } else {
            cbCausale_Click();
        }

        // While a stored document is being opened the number must remain its own.
        if (!LoadingData)
            proponiNumero();
        // The instalments' description contains the type and the number, so they are renamed once
        // the new number is in its box.
        if (m_stato.DocIncasso != 0)
            rinominaScadenze();
    });
}

// Applies a causal. It first undoes what an earlier causal may have set, then changes just what
// the rules of the new one ask for, so the result does not depend on the order in which causals
// were tried.
void frmFatturazione::cbCausale_Click()
{
    Riporta(u"cbCausale_Click", kFinestra, [&] {
        m_stato.TotaleDiverso.clear();
        MostraCliente(true);
        frDocExt->hide();
        if (!CausaleAmmessa(cbCausale->currentText(), IdDocumento())) {
            MsgBoxW(Traduci(QLatin1String(kChiaveCausaleNonAmmessa)), MsgBoxStyle::kOk, ProgramTitle(), QString(), this);
            // Going back to the first entry changes the index, so this handler runs again for it
            // before the return below. When the first entry is itself the refused one, it stays
            // chosen after the message.
            if (cbCausale->count() > 0 && cbCausale->currentIndex() != 0)
                cbCausale->setCurrentIndex(0);
            return;
        }
        UniLabel[18]->show();
        cbListino->show();
        // Emptied before the record is read, so an unreadable causal leaves no kind of party
        // behind.
        m_stato.CliForCausale.clear();

        const int i = cbCausale->currentIndex();
        Causale causale;
        // The causal's id travels as the entry's data, so two causals with the same description
        // are still told apart.
        const bool letta = i >= 0 && LeggiCausale(m_ctx, cbCausale->itemData(i).toLongLong(), causale);
        const RegoleCausale r = RegoleCausaleDocumento(letta ? &causale : nullptr);
        if (r.Letta) {
            // The causal's effect on the stock and on the totals is kept in the state, from where
            // Totalizza and Valori take it.
            m_stato.CausaleCarico = r.CausaleCarico;
            m_stato.TotaleDiverso = r.TotaleDiverso;
            if (!r.ClienteVisibile)
                MostraCliente(false);
            if (r.SvuotaCliente) {
                // The kind of party is set before the list is filled: a change of the text runs
                // cbRagSoc_Change, which looks at it to decide between customers and suppliers.
                m_stato.CliForCausale = r.CliForCausale;
                FillAnagrafiche(m_ctx, cbRagSoc, QString(), m_stato.CliForCausale);
                svuotaCliente();
            }
            if (!r.ListinoVisibile) {
                UniLabel[18]->hide();
                cbListino->hide();
            }
            if (r.DocExtVisibile) {
                frDocExt->show();
                frDocExt->raise();
                {
                    const QSignalBlocker q(cbTipoDocExt);
                    cbTipoDocExt->clear();
                    cbTipoDocExt->addItems(r.VociDocExt);
                    // The choice is taken away while the signals are blocked. Choosing the first
                    // entry afterwards is then a real change and runs cbTipoDocExt_Click once.
                    cbTipoDocExt->setCurrentIndex(-1);
                }
                if (cbTipoDocExt->count() > 0)
                    cbTipoDocExt->setCurrentIndex(0);
            } else {
                frDocExt->hide();
            }
        }
        // This decides over the transport fields after the type has: they show when the causal
        // concerns a party or an external document. isHidden() gives the right answer even before
        // the window is on the screen.
        const bool trasporto = !m_stato.CliForCausale.isEmpty() || !frDocExt->isHidden();
        for (QWidget *w : std::initializer_list<QWidget *>{UniLabel[13], UniLabel[14], UniLabel[15], txColli,
                                                           cbAspetto, cbTrasporto})
            w->setVisible(trasporto);
        DatiModificati = true;
    });
}

void frmFatturazione::cbTipoDocExt_Click()
{
    if (cbTipoDocExt->currentIndex() < 0)
        return;
    // Some kinds of external document have no number and date, and then those fields are hidden.
    const bool visibili = DatiDocExtVisibili(cbTipoDocExt->currentText());
    for (QWidget *w : std::initializer_list<QWidget *>{UniLabel[21], UniLabel[22], txNumDocExt, dpDatDocExt})
        w->setVisible(visibili);
    DatiModificati = true;
}

void frmFatturazione::svuotaCliente()
{
    for (QLineEdit *t : {txRagSoc2, txCap, txCitta, txCodFisc, txIndirizzo, txPartIva})
        t->clear();
    txDestinazione->clear();
    // The nation is an editable list, so its text is cleared and not its entries.
    cbNazione->setEditText(QString());
}

void frmFatturazione::cbPagamento_Change()
{
    const QString testo = cbPagamento->currentText();
    // An editable list has no length limit, so typing and pasting are cut here. Text of 103
    // characters keeps its first 100, with the cursor at the end and a short beep.
    if (testo.size() > kLunghezzaPagamento) {
        // Setting the shortened text would otherwise call this handler again.
        const QSignalBlocker q(cbPagamento);
        cbPagamento->setEditText(testo.left(kLunghezzaPagamento));
        cbPagamento->lineEdit()->setCursorPosition(kLunghezzaPagamento);
        Beep(440, 50);
    }
    DatiModificati = true;
}

// --- numbering ---------------------------------------------------------------------------

void frmFatturazione::proponiNumero()
{
    const QString codice = CodiceTipoSelezionato();
    // Without a type there is no number series to ask, and the box keeps what it has.
    if (codice.isEmpty())
        return;
    PropostaNumero p;
    RiportaIn(Luogo(u"NumeroDocumento", kFinestra),
              [&] { p = NumeroDocumento(m_ctx, codice, txLetterale->text(), dpDataFat->date()); });
    // The number is shown even when a message comes with it. Setting it marks the document
    // changed, which NuovoDocumento undoes afterwards.
    txNumFat->setText(QString::number(p.Numero));
    if (!p.ChiaveMessaggio.isEmpty())
        MsgBoxW(Traduci(p.ChiaveMessaggio), MsgBoxStyle::kOk, ProgramTitle(), QString(), this);
}

QString frmFatturazione::testoScadenza() const
{
    // The description changes with the type, the number and the series, so rinominaScadenze has to
    // follow a change of any of them.
    return TestoScadenza(cbTipoDoc->currentText(), txNumFat->text(), txLetterale->text());
}

void frmFatturazione::rinominaScadenze() { RinominaScadenze(Scadenze, testoScadenza()); }

// Leaving the number field gathers the number now in the window and the one the document was
// stored with, and lets DecidiUscitaNumero choose between proposing a number, checking it and
// doing nothing.
void frmFatturazione::txNumFat_LostFocus()
{
    Riporta(u"txNumFat_LostFocus", kFinestra, [&] {
        NumeroInFinestra n;
        n.Numero = qint32(qRound(ValNum(txNumFat->text())));
        n.Letterale = txLetterale->text().trimmed();
        n.Data = dpDataFat->date();
        n.Id = IdDocumento();
        n.NumeroOriginale = qint32(qRound(ValNum(lbNumDocOr->text())));
        n.LetteraleOriginale = lbLetDocOr->text().trimmed();
        // For a new document the label is empty and the date becomes an invalid one.
        n.DataOriginale = QDate::fromString(lbDatDocOr->text(), QStringLiteral("dd/MM/yyyy"));
        const UscitaNumero u = DecidiUscitaNumero(n, EscludiControlloNumeratori());
        QString chiave;
        bool valido = true;
        switch (u) {
        case UscitaNumero::Proponi:
            proponiNumero();
            break;
        case UscitaNumero::ControllaNuovo:
        case UscitaNumero::ControllaMemorizzato:
            RiportaIn(Luogo(u"CheckNumeroDocumento", kFinestra), [&] {
                // A stored document tells the check which number and series it already holds; a
                // new one passes 0 and an empty series.
                const bool memorizzato = u == UscitaNumero::ControllaMemorizzato;
                valido = CheckNumeroDocumento(m_ctx, CodiceTipoSelezionato(), n.Numero, n.Letterale, n.Data,
                                              memorizzato ? n.NumeroOriginale : 0,
                                              memorizzato ? lbLetDocOr->text() : QString(), chiave);
            });
            if (!valido) {
                if (!chiave.isEmpty())
                    MsgBoxW(Traduci(chiave), MsgBoxStyle::kOk, ProgramTitle(), QString(), this);
                // The focus goes back to the field, so the number can be corrected at once. The
                // number stays as typed.
                txNumFat->setFocus();
            }
            break;
        case UscitaNumero::Niente:
            break;
        }
        // Reached after each outcome, because the number may have been typed by the user or
        // replaced by a proposal.
        rinominaScadenze();
    });
}

void frmFatturazione::txLetterale_LostFocus()
{
    // A number already in the box is kept when the series changes. An empty or zero one is
    // proposed again, since each series is numbered by itself.
    if (qRound(ValNum(txNumFat->text())) != 0)
        return;
    proponiNumero();
    rinominaScadenze();
}

// --- party -------------------------------------------------------------------------------

void frmFatturazione::MostraCliente(bool Visibile)
{
    // The party's fields are not children of the frame drawn round them, so hiding the frame would
    // leave them standing and each one is switched by itself. Payment goes with the party.
    for (QWidget *w : std::initializer_list<QWidget *>{frCliente, UniLabel[3], UniLabel[4], UniLabel[5], UniLabel[6],
                                                       UniLabel[7], UniLabel[8], UniLabel[16], cbRagSoc, txRagSoc2,
                                                       txIndirizzo, txCap, txCitta, cbNazione, txCodFisc, txPartIva,
                                                       cbPagamento, cmdBrowseCli, cmdVerificaPiva})
        w->setVisible(Visibile);
    // The external document takes the party's place. cbCausale_Click decides afterwards for a
    // causal that needs something else.
    frDocExt->setVisible(!Visibile);
    if (!Visibile)
        frDocExt->raise();
}

qint64 frmFatturazione::idClienteScelto() const
{
    // A name typed by hand gives 0 even when an old index is still set, so the document does not
    // get tied to a customer it no longer names.
    return voceScelta(cbRagSoc) ? cbRagSoc->itemData(cbRagSoc->currentIndex()).toLongLong() : 0;
}

void frmFatturazione::AdottaCliente(qint64 id)
{
    // A customer already chosen is kept, so rows imported from another document cannot replace it.
    if (id <= 0 || idClienteScelto() != 0)
        return;
    for (int i = 0; i < cbRagSoc->count(); ++i)
        if (cbRagSoc->itemData(i).toLongLong() == id) {
            // Choosing the entry loads the customer's data through cbRagSoc_Click. An id that is
            // not in the list changes nothing.
            cbRagSoc->setCurrentIndex(i);
            return;
        }
}

void frmFatturazione::MostraRighe(const std::vector<RigaDocumento> &righe)
{
    m_righe->CaricaRighe(righe);
    if (iGridFat->RowCount() > 0)
        iGridFat->SetCurRow(iGridFat->RowCount());
}

// Copies a customer's record into the window. It is reached by choosing a name in the list and
// from the search window, and it leaves the window untouched when the record cannot be read or no
// longer exists.
void frmFatturazione::ImpostaDatiCliente(qint64 id)
{
    struct FineCaricamento {
        bool &flag;
        ~FineCaricamento() { flag = false; }
    };
    Riporta(u"ImpostaDatiCliente", kFinestra, [&] {
        Recordset rs;
        if (!ApriRecordset(m_ctx, rs, QStringLiteral("SELECT * FROM CLIENTI WHERE CLI_ID=?"), {id}))
            return;
        if (rs.Eof())
            return;
        LoadingData = true;
        // The guard takes the flag down however the block is left, an exception included. A flag
        // left up would keep the name list from opening and new numbers from being proposed.
        FineCaricamento fine{LoadingData};
        // After a choice in the list the name is already there. From the search window the box is
        // empty and gets the name here.
        if (cbRagSoc->currentIndex() < 0 || !voceScelta(cbRagSoc))
            cbRagSoc->setEditText(rs.Str(QStringLiteral("CLI_RAGSOC")));
        txRagSoc2->setText(rs.Str(QStringLiteral("CLI_RAGSOC2")));
        txIndirizzo->setText(rs.Str(QStringLiteral("CLI_INDIRIZZO")));
        txCap->setText(rs.Str(QStringLiteral("CLI_CAP")));
        txCitta->setText(rs.Str(QStringLiteral("CLI_CITTA")));
        scegliPerCodice(cbProvincia, rs.Str(QStringLiteral("CLI_PROVINCIA")));
        {
            const QString nazione = rs.Str(QStringLiteral("CLI_NAZIONE"));
            // The list may have been narrowed by typing, so it is filled in full before the
            // customer's code is looked up in it.
            FillNazioni(m_ctx, cbNazione, false);
            scegliPerCodice(cbNazione, nazione);
            if (cbNazione->currentIndex() < 0)
                cbNazione->setEditText(QString());
        }
        txCodFisc->setText(rs.Str(QStringLiteral("CLI_CODFIS")));
        txPartIva->setText(rs.Str(QStringLiteral("CLI_PARTIVA")));
        m_stato.CodIvaCliente = rs.Str(QStringLiteral("CLI_IVA")).trimmed();
        const QString pagamento = rs.Str(QStringLiteral("CLI_PAGAMENTO"));
        // A customer without terms of payment of its own leaves those of the document.
        if (!pagamento.isEmpty())
            cbPagamento->setEditText(pagamento);
        // A price list the box does not have keeps the document's, and the
        // copy goes on with the discount and the e-invoice choice.
        const qint64 listino = rs.Long(QStringLiteral("CLI_LIS"));
        // Stored list 3 selects index 2; a stored 0 or 12 is out of range and changes nothing.
        if (listino > 0 && listino <= kListini)
            cbListino->setCurrentIndex(int(listino) - 1);
        // A missing discount empties the box, so the discount of the customer shown before does
        // not carry over.
        txSconto->setText(rs.IsNull(QStringLiteral("CLI_SCONTO"))
                              ? QString()
                              : iGridFormat::Format(rs.Dbl(QStringLiteral("CLI_SCONTO")), QStringLiteral("#0.00")));
        // The tick is set even where the type hides the box; Valori does not count it then.
        ckFatEle->setChecked(rs.Bool(QStringLiteral("CLI_FATELE")));
        rs.close();
        mostraInizioCaselle(this);
    });
    LoadingData = false;
}

void frmFatturazione::cbRagSoc_Change()
{
    // The flag is read and cleared in one step, so one keystroke accounts for one change of the
    // text and a later change made by code is not taken for typing.
    const bool digitata = std::exchange(m_ragSocDigitata, false);
    // A pick puts the entry's text in the box: no typing to follow.
    if (!voceScelta(cbRagSoc)) {
        // The list is still brought up to date but not opened when the change did not come from
        // typing, or when the window is loading or not on the screen.
        const bool chiusa = LoadingData || !digitata || !isVisible();
        // Any kind other than "C" searches the suppliers, an empty one included.
        if (m_stato.CliForCausale == QLatin1String("C"))
            AutoCompleteClienti(m_ctx, cbRagSoc, chiusa);
        else
            AutoCompleteFornitori(m_ctx, cbRagSoc, chiusa);
    }
    DatiModificati = true;
}

void frmFatturazione::cbRagSoc_Click()
{
    // The index can change while the list is being refilled under a typed text. The record is
    // loaded only when the box really shows the entry.
    if (voceScelta(cbRagSoc))
        ImpostaDatiCliente(idClienteScelto());
    DatiModificati = true;
}

void frmFatturazione::cbRagSoc_LostFocus()
{
    // The focus has gone to the box's own open list, so the choice is not finished.
    if (cbRagSoc->view()->isVisible())
        return;
    // Asked before the text is trimmed, because a trimmed text may no longer equal its entry.
    const bool scelta = voceScelta(cbRagSoc);
    const QString testo = cbRagSoc->currentText().left(kLunghezzaNome).trimmed();
    if (testo != cbRagSoc->currentText()) {
        const QSignalBlocker q(cbRagSoc);
        cbRagSoc->setEditText(testo);
    }
    // Where the external document is shown, a name that is not in the list is dropped; elsewhere a
    // typed name may stay.
    if (!scelta && !frDocExt->isHidden()) {
        const QSignalBlocker q(cbRagSoc);
        cbRagSoc->setEditText(QString());
    }
}

void frmFatturazione::cbNazione_Change()
{
    const bool digitata = std::exchange(m_nazioneDigitata, false);
    if (!voceScelta(cbNazione))
        FillNazioni(m_ctx, cbNazione, digitata && !LoadingData && isVisible());
    DatiModificati = true;
}

void frmFatturazione::cmdBrowseCli_Click()
{
    Riporta(u"cmdBrowseCli_Click", kFinestra, [&] {
        {
            // The box is emptied without signals before the search. With no entry chosen,
            // ImpostaDatiCliente then writes the name it finds. Cancelling the search leaves the
            // box empty.
            const QSignalBlocker q(cbRagSoc);
            cbRagSoc->setCurrentIndex(-1);
            cbRagSoc->setEditText(QString());
        }
        QString scelto;
        {
            frmCercaClienti cerca(m_ctx, this);
            cerca.exec();
            // The tag is copied before the search window is destroyed at the end of this block;
            // the customer is loaded after it has gone.
            scelto = cerca.tag();
        }
        if (!scelto.isEmpty())
            ImpostaDatiCliente(ValoreTag(scelto));
    });
}

void frmFatturazione::cmdVerificaPiva_Click()
{
    Riporta(u"cmdVerificaPiva_Click", kFinestra, [&] {
        // A number the service does not know is to be mended where it was typed.
        if (VerificaPartitaIvaDocumento(m_ctx, cbNazione->currentText(), txPartIva->text(), this))
            txPartIva->setFocus(Qt::OtherFocusReason);
    });
}

void frmFatturazione::cmdCercaDest_Click()
{
    Riporta(u"cmdCercaDest_Click", kFinestra, [&] {
        // Starts from the present text. The search receives 0 as customer when the name was typed
        // by hand.
        QString destinazione = txDestinazione->toPlainText();
        if (CercaDestinazione(m_ctx, idClienteScelto(), destinazione, this)) {
            txDestinazione->setPlainText(destinazione);
            // The cursor goes to the start so that a long address shows its beginning.
            txDestinazione->moveCursor(QTextCursor::Start);
        }
    });
}

void frmFatturazione::cmdCodiceLotteria_Click()
{
    Riporta(u"cmdCodiceLotteria_Click", kFinestra, [&] {
        m_stato.CodiceLotteriaDoc = ChiediCodiceLotteria(this);
        DatiModificati = true;
    });
}

// --- what the rows ask -------------------------------------------------------------------

double frmFatturazione::ScontoDocumento() const { return ValNum(txSconto->text()); }
// Tells whether the causal hides the price list, independently of whether the window is on the
// screen yet.
bool frmFatturazione::ListinoVisibile() const { return !cbListino->isHidden(); }
// No choice, index -1, counts as list 1; index 4 is list 5.
int frmFatturazione::Listino() const { return std::max(0, cbListino->currentIndex()) + 1; }
QString frmFatturazione::TestoNazione() const { return cbNazione->currentText(); }
void frmFatturazione::AbilitaEliminaRiga(bool abilitato) { cmdEliminaRiga->setEnabled(abilitato); }

void frmFatturazione::cmdAggiungiRiga_Click() { m_righe->cmdAggiungiRiga_Click(); }
void frmFatturazione::cmdEliminaRiga_Click() { m_righe->cmdEliminaRiga_Click(); }
void frmFatturazione::cmdRigaOmaggio_Click() { m_righe->cmdRigaOmaggio_Click(); }
void frmFatturazione::AggiungiRiga(const QString &Descrizione, const QString &Importo)
{
    m_righe->AggiungiRiga(Descrizione, Importo);
}

// --- totals and schedule -----------------------------------------------------------------

ProposteScadenza frmFatturazione::proposteScadenza() const
{
    ProposteScadenza p;
    p.DescMezzo = m_ctx.Proposte.DefaultDescMezzo;
    p.Mezzo = m_ctx.Proposte.DefaultMezzo;
    p.Pagato = m_ctx.Proposte.DefaultPagato;
    p.Oggi = QDate::currentDate();
    // Each new instalment is described with the document as it now stands in the window.
    p.Descrizione = testoScadenza();
    return p;
}

// Recomputes the totals from the rows, shows them and brings the schedule into line. The VAT
// summary and the totals are kept in the window, and Valori later passes on those kept values.
void frmFatturazione::Totalizza()
{
    Riporta(u"Totalizza", kFinestra, [&] {
        const std::vector<RigaDocumento> righe = m_righe->Righe();
        ParametriTotali parametri;
        // Prices are taken as VAT-inclusive just where the price list applies; a causal that hides
        // the list has its rows counted net.
        parametri.PrezziIvati = ListinoVisibile() && prezziIvati();
        parametri.TotaleDiverso = m_stato.TotaleDiverso;
        CodiciIvaDb codici(m_ctx);
        // The leading :: reaches the free function; without it the name would mean this method.
        const EsitoTotali esito = ::Totalizza(righe, parametri, codici);
        // Refused rows bring a message, but the totals that came with them are still taken over
        // below.
        if (!esito.RigheRifiutate.empty())
            MsgBoxW(Traduci(esito.ChiaveMessaggio), MsgBoxStyle::kOk, ProgramTitle(), QString(), this);
        RiepilogoIva = esito.RiepilogoIva;
        m_totali = esito.Totali;
        txImponibile->setText(formato(m_totali.Imponibile, m_ctx.Formati.FormatoValuta));
        txIVA->setText(formato(m_totali.Iva, m_ctx.Formati.FormatoValuta));
        txTOTALE->setText(formato(m_totali.Totale, m_ctx.Formati.FormatoValuta));
        if (!frScadenze->isHidden()) {
            // The instalments add up to the total as shown and stored, in
            // cents: the cash book and the document then agree.
            Currency mostrato = m_totali.Totale;
            // With a format of two decimals, a total of 10.004 is shown as 10.00, and the
            // instalments are made to add up to 10.00.
            Currency::parse(txTOTALE->text(), mostrato);
            AllineaScadenze(Scadenze, mostrato, proposteScadenza());
            MostraScadenze();
        }
    });
}

void frmFatturazione::MostraScadenze()
{
    lvScadenze->clear();
    for (const RigaElencoScadenze &r : ElencoScadenze(Scadenze))
        new QTreeWidgetItem(lvScadenze, {r.Data, r.Importo, r.Pagato, r.Mezzo});
}

void frmFatturazione::cmdScadenze_Click()
{
    Riporta(u"cmdScadenze_Click", kFinestra, [&] {
        // The editor compares with the total as the box shows it.
        Currency totale = m_totali.Totale;
        Currency::parse(txTOTALE->text(), totale);
        // The document counts as changed when the editor reports true; the list is redrawn in
        // either case.
        if (ImpostaScadenze(m_ctx, Scadenze, totale, this))
            DatiModificati = true;
        MostraScadenze();
    });
}

void frmFatturazione::cmdScadenzeSuNote_Click()
{
    Riporta(u"cmdScadenzeSuNote_Click", kFinestra,
            [&] { txNote->setPlainText(ScadenzeSuNote(ElencoScadenze(Scadenze))); });
}

// --- a stored document -------------------------------------------------------------------

qint64 frmFatturazione::IdDocumento() const { return qint64(ValNum(lbID->text())); }

void frmFatturazione::ApriDocumento(qint64 id, bool Stampa)
{
    const bool finito = Riporta(u"ApriDocumento", kFinestra, [&] { apriDocumento(id, Stampa); });
    // A document that could not be read in full must not be deleted from here, so the button that
    // apriDocumento may have found or left visible is hidden.
    if (!finito)
        cmdElimina->hide();
}

// Reads a stored document into the window. The order carries the result: the type brings the
// causals, the causal may clear the party, the customer brings its current record, and the values
// stored with the document are written last over all of that.
void frmFatturazione::apriDocumento(qint64 id, bool stampa)
{
    // A server that stops answering while the document is read is said
    // once, here: the window then holds part of the document, which must
    // never be issued over the stored one.
    PerditaCollegamentoAlChiamante perdita(m_ctx);
    // The connection counts its interruptions. Comparing the count later shows a break during the
    // reading even if the connection has come back since.
    const int interruzioni = m_ctx.Conn.interruzioni();
    const auto letturaInterrotta = [&] {
        if (m_ctx.Conn.interruzioni() == interruzioni)
            return;
        // The mark stays on the window after the error, and loading is ended here because the
        // exception skips the end of the method.
        m_letturaIncompleta = true;
        LoadingData = false;
        throw AppError(Errori::kServerDatabase, QString::fromUtf8(kLetturaInterrotta));
    };
    m_letturaIncompleta = false;
    SetCaptionW(this, tr_("MODIFICAFATTURA"));
    m_stato.NomeFatEle.clear();
    lbID->setText(QString::number(id));
    // Keeps the choice of the type below from replacing the stored number with a proposal.
    LoadingData = true;
    FillPagamenti(m_ctx, cbPagamento);
    FillTrasporti(m_ctx, cbTrasporto);
    FillAnagrafiche(m_ctx, cbRagSoc, QString(), QStringLiteral("C"));
    FillAspetto(m_ctx, cbAspetto);
    ckApriNuovoDocumento->hide();
    UniLabel[24]->hide();

    TestataMemorizzata letta;
    if (!LeggiTestataDocumento(m_ctx, id, letta)) {
        // A failed read can mean a lost connection or a missing document. The connection is
        // examined first, so a break is not reported as a document that no longer exists.
        letturaInterrotta();
        throw AppError(kNessunRecord, QStringLiteral("Il documento %1 non esiste più").arg(id));
    }
    const TestataDocumento &t = letta.Testata;
    // The type comes first because its handler fills the causals and decides which fields are
    // shown. A type no longer listed leaves the current one.
    if (const int i = indiceTipo(t.Tipo); i >= 0)
        cbTipoDoc->setCurrentIndex(i);
    m_stato.CodIvaCliente.clear();
    txNumFat->setText(QString::number(t.Numero));
    txLetterale->setText(t.Letterale);
    if (letta.DataPresente)
        dpDataFat->setDate(t.DataDocumento);
    // The stored number, series and date are kept apart, so that a later change can be told from
    // the original.
    lbNumDocOr->setText(QString::number(t.Numero));
    lbLetDocOr->setText(t.Letterale);
    // txNumFat_LostFocus and Valori read this text back with the same pattern; all three places
    // have to change together.
    lbDatDocOr->setText(letta.DataPresente ? t.DataDocumento.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    lbNomeFatEle->setText(letta.NomeFatEle);
    QString titolo = tr_("MODIFICAFATTURA") + QLatin1Char(' ') + QString::number(t.Numero);
    if (!t.Letterale.trimmed().isEmpty())
        titolo += QLatin1Char('/') + t.Letterale;
    SetCaptionW(this, titolo);

    // The causal is stored as text, so it is compared without outer spaces and without regard to
    // case.
    const QString causale = t.Causale.trimmed().toUpper();
    for (int i = 0; i < cbCausale->count(); ++i)
        if (cbCausale->itemText(i).trimmed().toUpper() == causale) {
            // Setting the index it already has would send no signal, so the rules are run by hand.
            // They may empty the party, which is why its fields are filled further down.
            if (cbCausale->currentIndex() == i)
                cbCausale_Click();
            else
                cbCausale->setCurrentIndex(i);
            break;
        }
    cbTrasporto->setEditText(t.Trasporto);
    txColli->setText(t.Colli);
    cbAspetto->setEditText(t.Aspetto);
    txNote->setPlainText(t.Note);

    if (t.IdCliente > 0) {
        const int voce = cbRagSoc->findData(qint32(t.IdCliente));
        // The id is looked up as a 32-bit value first and then as a 64-bit one, since the entries'
        // data may be held in either type.
        const int voce64 = voce >= 0 ? voce : cbRagSoc->findData(t.IdCliente);
        if (voce64 >= 0) {
            // Loads the customer's present record. The document's own name lines, address and
            // numbers then replace it, so the document shows what it was stored with even if the
            // customer has moved since.
            if (cbRagSoc->currentIndex() == voce64)
                cbRagSoc_Click();
            else
                cbRagSoc->setCurrentIndex(voce64);
        }
    }
    cbRagSoc->lineEdit()->deselect();
    txRagSoc2->setText(t.RagSoc2);
    txIndirizzo->setText(t.Indirizzo);
    txCap->setText(t.Cap);
    txCitta->setText(t.Citta);
    {
        // The text is set without the change handler, and the list is then filled for it once.
        const QSignalBlocker q(cbNazione);
        cbNazione->setEditText(t.Nazione);
    }
    FillNazioni(m_ctx, cbNazione, false);
    // A single entry means the stored nation was recognised, and it becomes a real choice.
    if (cbNazione->count() == 1)
        cbNazione->setCurrentIndex(0);
    txCodFisc->setText(t.CodFisc);
    txPartIva->setText(t.PartIva);
    txDestinazione->setPlainText(t.Destinazione);
    // The stored totals stand until Totalizza computes them anew from the rows.
    txImponibile->setText(formato(letta.Totali.Imponibile, m_ctx.Formati.FormatoValuta));
    txIVA->setText(formato(letta.Totali.Iva, m_ctx.Formati.FormatoValuta));
    txTOTALE->setText(formato(letta.Totali.Totale, m_ctx.Formati.FormatoValuta));

    for (int i = 0; i < cbTipoDocExt->count(); ++i)
        if (!t.TipoDocExt.isEmpty() && cbTipoDocExt->itemText(i).left(1) == t.TipoDocExt.left(1)) {
            cbTipoDocExt->setCurrentIndex(i);
            break;
        }
    txNumDocExt->setText(t.NumDocExt);
    if (letta.DatDocExtPresente)
        dpDatDocExt->setDate(t.DatDocExt);
    cbPagamento->setEditText(t.Pagamento);
    mostraInizio({cbPagamento, cbTrasporto, cbAspetto});
    m_stato.NomeFatEle = letta.NomeFatEle;

    // Rows: VAT-inclusive again where the company sells so and the price list applies.
    std::vector<RigaDocumento> righe;
    // When the rows cannot be read the grid is left as it is; the check for an interruption below
    // then decides whether the reading counts.
    if (LeggiRigheDocumento(m_ctx, id, prezziIvati() && ListinoVisibile(), righe))
        m_righe->CaricaRighe(righe);
    Totalizza();

    // The instalments are read into a copy, and after Totalizza, which would adjust them to the
    // total. A failed read, or a document without any, keeps the schedule Totalizza has just
    // prepared.
    TabellaScadenze scadenze = Scadenze;
    int lette = 0;
    if (LeggiScadenzeDocumento(m_ctx, id, scadenze, lette) && lette > 0) {
        Scadenze = scadenze;
        MostraScadenze();
    }
    // The last check comes before the document is declared complete and the delete button is
    // shown.
    letturaInterrotta();

    // Filling the fields has marked the document changed, so the flag goes down once the reading
    // is over.
    DatiModificati = false;
    cmdElimina->show();
    LoadingData = false;
    mostraInizioCaselle(this);
    if (!stampa && txRagSoc2->isVisible())
        txRagSoc2->setFocus();

    if (stampa) {
        const QString modello = TemplateDelTipo(CodiceTipoSelezionato());
        // A type without a template prints nothing. The print works from the values now in the
        // window, so it has to follow the loading.
        if (!modello.isEmpty())
            StampaDocumento(m_ctx, Valori(), m_ctx.PercorsoDati + modello, false);
    }
}

void frmFatturazione::cmdElimina_Click()
{
    Riporta(u"cmdElimina_Click", kFinestra, [&] {
        const qint64 id = IdDocumento();
        // A document not yet stored has no id and there is nothing to delete.
        if (id <= 0)
            return;
        if (MsgBoxW(tr_("CONFERMIELIMINAZIONEDOCUMENTO"), MsgBoxStyle::kConfirm, QStringLiteral("Quindaro"),
                    QString(), this)
            != MsgBoxAnswer::kYes)
            return;
        const EsitoEliminazione esito = EliminaDocumento(m_ctx, id, this);
        MostraEsitoEliminazione(esito);
        // After a failure or a refusal the window stays open with the document in it.
        if (esito.Stato != StatoEliminazione::Eliminato)
            return;
        // The document is gone, so closing must not ask about unsaved changes.
        DatiModificati = false;
        // The frame is closed and not just its content, which would leave an empty frame behind.
        if (auto *cornice = qobject_cast<QMdiSubWindow *>(parentWidget()))
            cornice->close();
        else
            close();
    });
}

// --- the document as values --------------------------------------------------------------

Documento frmFatturazione::Valori() const { return Valori(m_righe->Righe()); }

// Collects the window into plain values for storing and printing, without changing it. The rows
// are a parameter, so a caller can pass a list other than the one in the grid.
Documento frmFatturazione::Valori(std::vector<RigaDocumento> righe) const
{
    Documento d;
    TestataDocumento &t = d.Testata;
    t.Tipo = CodiceTipoSelezionato();
    t.DescrizioneTipo = cbTipoDoc->currentText();
    // The box holds text, so the number is read and rounded to a whole one.
    t.Numero = qint32(qRound(ValNum(txNumFat->text())));
    t.Letterale = txLetterale->text().trimmed();
    t.DataDocumento = dpDataFat->date();
    // Without a chosen causal the id keeps its initial value.
    if (cbCausale->currentIndex() >= 0)
        t.IdCausale = cbCausale->itemData(cbCausale->currentIndex()).toLongLong();
    t.Causale = cbCausale->currentText();
    t.Listino = Listino();
    t.Sconto = ScontoDocumento();
    t.Pagamento = cbPagamento->currentText();
    // These fields keep their contents while hidden, so they are read just when the causal shows
    // them.
    if (!frDocExt->isHidden()) {
        t.TipoDocExt = cbTipoDocExt->currentText().left(1);
        t.NumDocExt = txNumDocExt->text();
        t.DatDocExt = dpDatDocExt->date();
    }
    t.IdCliente = idClienteScelto();
    // Cut and trimmed here as well, because F10 issues the document without the box losing the
    // focus, and cbRagSoc_LostFocus has then not run.
    t.RagSoc = cbRagSoc->currentText().left(kLunghezzaNome).trimmed();
    t.RagSoc2 = txRagSoc2->text();
    t.Indirizzo = txIndirizzo->text();
    t.Cap = txCap->text();
    t.Citta = txCitta->text();
    // From "ROMA (RM)" the document takes "RM".
    t.Provincia = cbProvincia->currentIndex() >= 0 ? codiceVoce(cbProvincia->currentText()) : QString();
    t.Nazione = cbNazione->currentText();
    t.CodFisc = txCodFisc->text();
    t.PartIva = txPartIva->text();
    t.Destinazione = txDestinazione->toPlainText().trimmed();
    t.Colli = txColli->text();
    t.Aspetto = cbAspetto->currentText();
    t.Trasporto = cbTrasporto->currentText();
    t.Note = txNote->toPlainText();
    t.Id = IdDocumento();
    // The stored number goes along with the present one, so whoever receives the values can see
    // whether it was changed.
    t.NumeroOriginale = qint32(qRound(ValNum(lbNumDocOr->text())));
    t.LetteraleOriginale = lbLetDocOr->text();
    t.DataOriginale = QDate::fromString(lbDatDocOr->text(), QStringLiteral("dd/MM/yyyy"));

    d.Righe = std::move(righe);
    // The summary and the totals are those of the last Totalizza and are not computed from the
    // rows passed in. They must be up to date before this is called.
    d.RiepilogoIva = RiepilogoIva;
    d.Totali = m_totali;
    d.Scadenze = Scadenze;
    d.Stato = m_stato;
    // Set on the copy, since the window keeps no such value in its own state.
    d.Stato.ListinoMostrato = ListinoVisibile();
    // A tick left in a hidden box does not count; the receipt option below follows the same rule.
    d.Opzioni.FatturaElettronica = ckFatEle->isChecked() && !ckFatEle->isHidden();
    d.Opzioni.ApriNuovoDocumento = ckApriNuovoDocumento->isChecked();
    d.Opzioni.StampaLista = ckStampaLista->isChecked();
    d.Opzioni.NoScontrino = ckNoScontrino->isChecked() && !ckNoScontrino->isHidden();
    return d;
}
