// The five pages of the electronic-invoice control and their filling from
// the model. Places come from the original twip layout; page coordinates
// there include the tab strip, so page-level controls are moved up by it.
#include "einvoice/vkpFatturaElettronicaView.h"

#include "controls/forms/CheckedDateEdit.h"
#include "controls/forms/Forms.h"
#include "controls/label/Label_Bexa.h"
#include "einvoice/FEGlobal.h"
#include "einvoice/FeXmlWriter.h"
#include "platform/AppError.h"
#include "platform/MsgBox.h"
#include "platform/iGrid.h"
#include "platform/iGridFormat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Height of the tab strip, which the page coordinates of the layout include.
constexpr int kStrisciaSchede = 520;
// Pixels, unlike the twip figure above. It serves twice in posto: as the offset added to each
// page-level control and as the smallest top a control may get.
constexpr int kMargineAlto = 4;
// Text boxes and lists need a few pixels more than their twips give with
// the fonts at hand, or their text is cut at the bottom.
constexpr int kAltezzaCasella = 20;
constexpr int kAltezzaLista = 22;
// Pixels kept free between the right edge of the first option button and the left edge of the
// second once adattato has widened them.
constexpr int kDistanzaOpzioni = 12;
// The padding pushes the code far to the right of the description in each list entry, while
// CodiceVoce can still read it back from the end of the text.
constexpr int kSpaziVoce = 100;
// Codes may have at most this many characters. A four-character key such as "TD01" comes back as "
// TD01" and loses its blank in trimmed(); a longer key would be cut at its start and never match.
constexpr int kLunghezzaCodiceVoce = 5;
// The pages' face: the labels name their boxes in Arial, the rest is the
// system face, both at 8.25 points; the document's amounts stand out.
constexpr qreal kPuntiPagine = 8.25;
constexpr qreal kPuntiImporti = 9.75;

const char *const kFormatoImporto = "#0.00";
// Pattern for the grid columns, where "mm" is the month. The QDate::toString calls in this file
// need "MM" instead, because in Qt's patterns "mm" stands for minutes.
const char *const kFormatoData = "dd/mm/yyyy";
// riempi sets this step just before the discount rows and does not reset it, so an error message
// carries it for a failure there or in anything filled afterwards; before that point the step is
// empty.
const char *const kStepSconto = "sconto";

// Where a control goes: on a page of the tab control, or inside a frame or
// picture box (whose coordinates include its own caption, as a group box's do).
enum class Su { Pagina, Riquadro };

// Turns a place in twips into a pixel rectangle. Only the top of page-level controls is corrected;
// left, width and height are the same conversion in both cases, and coordinates inside a frame are
// taken as they are.
QRect posto(Su su, int x, int y, int w, int h)
{
    QRect r = Twips(x, y, w, h);
    // The lower bound matters for controls that the layout places within the strip. The error grid
    // has y 420, and 420 - 520 = -100 twips would put it above the page, so it lands at
    // kMargineAlto.
    if (su == Su::Pagina)
        r.moveTop(qMax(kMargineAlto, Pixel(y - kStrisciaSchede) + kMargineAlto));
    return r;
}

// Boxes and lists at least as high as their text needs; check and option
// buttons at least as large as their caption.
QRect almeno(QRect r, int altezza)
{
    // setHeight keeps the top edge, so a control that is too low grows downwards and its place
    // does not move.
    r.setHeight(qMax(r.height(), altezza));
    return r;
}

// Works on the finished control, since sizeHint depends on its caption and font. The top left
// corner stays, so extra width goes to the right and may reach a neighbour; the option button
// pairs are therefore moved apart afterwards. Returns its argument so that it can wrap the
// creating call.
template <class B>
B *adattato(B *b)
{
    QRect r = b->geometry();
    r.setHeight(qMax(r.height(), b->sizeHint().height()));
    r.setWidth(qMax(r.width(), b->sizeHint().width()));
    b->setGeometry(r);
    return b;
}

// The labels that name a control, sized to their text.
Label_Bexa *etichetta(QWidget *parent, Su su, const char *testo, int x, int y)
{
    // Width and height are zero because the automatic sizing below supplies them. The text is
    // decoded as UTF-8 for captions with accents, such as "città".
    Label_Bexa *l = Etichetta(parent, nullptr, posto(su, x, y, 0, 0), QString::fromUtf8(testo));
    l->setFont(Carattere("Arial", kPuntiPagine));
    l->setAutoSize(true);
    return l;
}

// Bloccata is read-only, so its text can still be selected and copied; Disabilitata greys the box
// out and keeps the focus away; Modificabile leaves the box as Casella made it.
enum class Modo { Bloccata, Disabilitata, Modificabile };

QLineEdit *casella(QWidget *parent, Su su, const char *nome, int x, int y, int w, int h, Modo modo,
                   int lunghezza = 0)
{
    QLineEdit *t = Casella(parent, nome, almeno(posto(su, x, y, w, h), kAltezzaCasella), lunghezza);
    if (modo == Modo::Bloccata)
        t->setReadOnly(true);
    else if (modo == Modo::Disabilitata)
        t->setEnabled(false);
    return t;
}

// Keeps a drop-down list from being opened or changed by the user: the
// lists only show the code the model holds.
class ListaBloccata : public QObject
{
public:
    using QObject::QObject;

protected:
    // Returning true ends the handling of an event before the combo box sees it. Calls from code,
    // such as setCurrentIndex, do not pass through here, so the filling still works.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        // A combo box changes its selection on the wheel even while its list is closed, so
        // blocking the mouse buttons alone would not be enough.
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return true;
        // Painting, focus, resizing and the rest must reach the control, or it would no longer be
        // drawn properly.
        default:
            return QObject::eventFilter(watched, event);
        }
    }
};

QComboBox *lista(QWidget *parent, const char *nome, int x, int y, int w, int h)
{
    QComboBox *c = Lista(parent, nome, almeno(posto(Su::Pagina, x, y, w, h), kAltezzaLista), false);
    // The filter is a child of the list it watches, so it lives as long as the list and is deleted
    // with it.
    c->installEventFilter(new ListaBloccata(c));
    return c;
}

iGrid *griglia(QWidget *parent, Su su, const char *nome, int x, int y, int w, int h)
{
    iGrid *g = Griglia(parent, nome, posto(su, x, y, w, h));
    g->SetCellsEditable(false);
    g->SetGridFont(Carattere(false, kPuntiPagine));
    return g;
}

// Writes each entry as description, kSpaziVoce blanks and key. This is the format that CodiceVoce
// takes apart, so the two must change together.
void riempiLista(QComboBox *c, const StringEnumCollection &tabella)
{
    // The set-up can run more than once on the same page; without this the entries would be
    // doubled.
    c->clear();
    for (const auto &voce : tabella)
        c->addItem(voce->Description() + QString(kSpaziVoce, QLatin1Char(' ')) + voce->Key());
    // Qt selects the first entry when one is added to an empty combo box. Taking the selection
    // away keeps the list from showing a code that the model does not hold.
    c->setCurrentIndex(-1);
}

// Selects the first entry whose code equals `codice`, case included. When no entry matches, the
// current selection is left as it is.
void selezionaCodice(QComboBox *c, const QString &codice)
{
    for (int i = 0; i < c->count(); ++i) {
        if (vkpFatturaElettronicaView::CodiceVoce(c->itemText(i)) == codice) {
            c->setCurrentIndex(i);
            return;
        }
    }
}

void colonna(iGrid *g, const char *key, const char *intestazione, int allineamentoIntestazione, int larghezza,
             int allineamentoCelle = iGridTextFlags::kLeft, const char *formato = nullptr)
{
    // The later calls use the index AddCol returns, so columns can be added or reordered without
    // counting them. The key is what SetCellValue uses to address the cell.
    const int col = g->AddCol(QLatin1String(key), QString::fromUtf8(intestazione), allineamentoIntestazione, -1,
                              larghezza);
    g->SetColAlign(col, allineamentoCelle);
    if (formato)
        g->SetColFormat(col, QLatin1String(formato));
}

// A number the way the program shows it as text: the decimal comma, no
// grouping, only the decimals it needs (a single-precision value with the
// seven digits it holds).
QString testoNumero(double v)
{
    // The 'g' format drops trailing zeros: 22 gives "22" and 7.5 gives "7,5". Seven digits also
    // hide the noise of a single-precision 0.1 widened to double. Values from ten million on turn
    // to exponent form, "1E+07".
    QString s = QString::number(v, 'g', 7);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    s.replace(QLatin1Char('e'), QLatin1Char('E'));
    return s;
}

QString testoValuta(Currency c)
{
    QString s = c.format(4, false);
    // Only zeros after the comma go, because the comma stops the loop: "10000,0000" becomes
    // "10000," and then "10000", while "1500,5000" becomes "1500,5".
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char(',')))
        s.chop(1);
    return s;
}

// "#0.00": at least one integer digit, two decimals, rounded half away from zero.
QString formato0_00(Currency c) { return c.rounded(2).format(2, false); }

// `data` may be used only after a true result: an empty or unreadable text leaves it untouched, so
// it can still hold the date of an earlier call.
bool leggeData(const QString &testo, QDate &data)
{
    QDateTime dt;
    if (testo.isEmpty() || !iGridFormat::AsDateTime(QVariant(testo), dt))
        return false;
    data = dt.date();
    return data.isValid();
}

// "dd/mm/yyyy" applied to a text: the date when it reads as one, the text
// unchanged otherwise.
QString formatoData(const QString &testo)
{
    QDate d;
    return leggeData(testo, d) ? d.toString(QStringLiteral("dd/MM/yyyy")) : testo;
}

// Looks up the text shown for a code in one of the program's code tables.
QString descrizioneCodice(const FECodeTables::Table &tabella, const QString &codice)
{
    return richiesto(tabella).Item(codice)->Description();
}

// Appends one row per reference and never clears the grid, so orders, contracts and conventions
// can share it; the prefix tells them apart. Only the parts present are written: a contract with
// CIG "A1" and CUP "B2" reads "contratto CIG: A1 CUP: B2".
void riempiRiferimenti(iGrid *g, const DatiDocumentiCorrelati &lista, const char *prefisso)
{
    for (const auto &voce : lista) {
        QString d = QString::fromUtf8(prefisso);
        if (!voce->CodiceCIG().isEmpty())
            d += QLatin1String("CIG: ") + voce->CodiceCIG() + QLatin1Char(' ');
        if (!voce->CodiceCommessaConvenzione().isEmpty())
            d += QLatin1String("Commessa/conv.: ") + voce->CodiceCommessaConvenzione() + QLatin1Char(' ');
        if (!voce->CodiceCUP().isEmpty())
            d += QLatin1String("CUP: ") + voce->CodiceCUP();
        const int r = g->AddRow();
        g->SetCellValue(r, "DESCRIZIONE", d);
        g->SetCellValue(r, "NUMERO", voce->IdDocumento());
        g->SetCellValue(r, "DATA", formatoData(voce->Data()));
    }
}

// A control of a party's block with the name it goes by.
template <typename W>
struct Nominato {
    // A reference to the view's own pointer member. Assigning through it stores the new control in
    // the view, and it works even through a const Soggetto, because const does not reach through a
    // reference member.
    W *&w;
    const char *nome;
};

// The supplier's and the customer's pages show their party alike: the
// legal-person and the physical-person frames lying one over the other, the
// EORI box over both, and the address frame below them.
struct Soggetto {
    // creaSoggetto does not create these two: the page builders make them beforehand, because
    // their parent differs, a panel on the supplier's page and the page itself on the customer's.
    QRadioButton *&opGiuridica, *&opFisica;
    Nominato<QGroupBox> giuridica, fisica;
    Nominato<QLineEdit> denominazione, cognome, nome, titolo, codEori;
    Nominato<QGroupBox> sede;
    Nominato<QLineEdit> indirizzo, cap, citta, provincia, nazione;
};

} // namespace

// Binds the two sets of view members to the common Soggetto shape. A Soggetto holds only
// references and names, so it is cheap to build anew for each use, but it must not outlive its
// view.
struct Soggetti {
    static Soggetto azienda(vkpFatturaElettronicaView &v);
    static Soggetto cliente(vkpFatturaElettronicaView &v);
};

Soggetto Soggetti::azienda(vkpFatturaElettronicaView &v)
{
    // The values are matched to the fields of Soggetto by position. Several neighbours have the
    // same type, so two swapped entries would still compile and put, say, the first name in the
    // surname box.
    return {v.opPersona0,
            v.opPersona1,
            {v.frGiuruduca, "frGiuruduca"},
            {v.frFisica, "frFisica"},
            {v.txDenominazioneAzienda, "txDenominazioneAzienda"},
            {v.txCognome, "txCognome"},
            {v.txNome, "txNome"},
            {v.txTitolo, "txTitolo"},
            {v.txCodEORI, "txCodEORI"},
            {v.frSede, "frSede"},
            {v.txIIndirizzo, "txIIndirizzo"},
            {v.txCAP, "txCAP"},
            {v.txCitta, "txCitta"},
            {v.txProvincia, "txProvincia"},
            {v.txNazione, "txNazione"}};
}

Soggetto Soggetti::cliente(vkpFatturaElettronicaView &v)
{
    // Same order as the fields of Soggetto, as for the supplier. Here the address frame goes by
    // the name Frame3.
    return {v.opPersonaCli0,
            v.opPersonaCli1,
            {v.frPersonaGiuridicaCli, "frPersonaGiuridicaCli"},
            {v.frPersonaFisicaCli, "frPersonaFisicaCli"},
            {v.txDenominazioneCli, "txDenominazioneCli"},
            {v.txCognomeCli, "txCognomeCli"},
            {v.txNomeCli, "txNomeCli"},
            {v.txTitoloCli, "txTitoloCli"},
            {v.txCodEoriCli, "txCodEoriCli"},
            {v.Frame3, "Frame3"},
            {v.txIndirizzoCli, "txIndirizzoCli"},
            {v.txCAPCli, "txCAPCli"},
            {v.txCittaCli, "txCittaCli"},
            {v.txProvCli, "txProvCli"},
            {v.txNazioneCli, "txNazioneCli"}};
}

namespace {

// `y` is the top of the two person frames; only the supplier's address can
// be edited.
void creaSoggetto(QWidget *p, const Soggetto &s, int y, Modo modoSede)
{
    // The legal-person frame first: the physical-person frame lies over it.
    QGroupBox *g = s.giuridica.w =
        Cornice(p, s.giuridica.nome, posto(Su::Pagina, 180, y, 4635, 1395), QStringLiteral("persona giuridica"));
    etichetta(g, Su::Riquadro, "denominazione azienda", 120, 240);
    // Editable on both pages, as is the EORI box; `modoSede` governs the address boxes alone.
    s.denominazione.w = casella(g, Su::Riquadro, s.denominazione.nome, 120, 480, 4335, 285, Modo::Modificabile);
    // Each frame carries its own copy of this label at the same place, since only one frame is in
    // sight at a time while the box under the label is shared.
    etichetta(g, Su::Riquadro, "eventuale codice EORI", 2520, 780);

    QGroupBox *f = s.fisica.w =
        Cornice(p, s.fisica.nome, posto(Su::Pagina, 180, y, 4635, 1395), QStringLiteral("persona fisica"));
    // A group box does not paint its background by itself; without this the labels and the box of
    // the legal-person frame below would show through.
    f->setAutoFillBackground(true);
    etichetta(f, Su::Riquadro, "cognome", 120, 240);
    s.cognome.w = casella(f, Su::Riquadro, s.cognome.nome, 120, 480, 2115, 285, Modo::Bloccata);
    etichetta(f, Su::Riquadro, "nome", 2340, 240);
    s.nome.w = casella(f, Su::Riquadro, s.nome.nome, 2340, 480, 2115, 285, Modo::Bloccata);
    etichetta(f, Su::Riquadro, "eventuale titolo", 120, 780);
    s.titolo.w = casella(f, Su::Riquadro, s.titolo.nome, 120, 1020, 2295, 285, Modo::Bloccata);
    etichetta(f, Su::Riquadro, "eventuale codice EORI", 2520, 780);
    // Matches the legal-person option, which the page builders check at the start.
    f->setVisible(false);

    // A child of the page, not of a frame, so it stays when the physical-person frame is hidden.
    // Its place lines up with the label inside the frames: frame left 180 plus label left 2520
    // gives 2700, and its top is 240 twips below the label's.
    s.codEori.w = casella(p, Su::Pagina, s.codEori.nome, 2700, y + 1020, 1935, 285, Modo::Modificabile, 17);
    // It must stay above both frames, which would otherwise cover it and take its clicks.
    s.codEori.w->raise();

    // The person frames are 1395 twips high, so an offset of 1440 leaves a gap of 45 below them.
    QGroupBox *sede = s.sede.w =
        Cornice(p, s.sede.nome, posto(Su::Pagina, 180, y + 1440, 5895, 1395), QStringLiteral("sede"));
    etichetta(sede, Su::Riquadro, "Indirizzo", 120, 240);
    s.indirizzo.w = casella(sede, Su::Riquadro, s.indirizzo.nome, 120, 480, 5595, 285, modoSede, 60);
    etichetta(sede, Su::Riquadro, "CAP", 120, 780);
    s.cap.w = casella(sede, Su::Riquadro, s.cap.nome, 120, 1020, 735, 285, modoSede, 5);
    etichetta(sede, Su::Riquadro, "città", 900, 780);
    s.citta.w = casella(sede, Su::Riquadro, s.citta.nome, 900, 1020, 3555, 285, modoSede, 60);
    etichetta(sede, Su::Riquadro, "prov.", 4500, 780);
    s.provincia.w = casella(sede, Su::Riquadro, s.provincia.nome, 4500, 1020, 675, 285, modoSede, 2);
    etichetta(sede, Su::Riquadro, "nazione", 5160, 780);
    s.nazione.w = casella(sede, Su::Riquadro, s.nazione.nome, 5220, 1020, 495, 285, modoSede, 2);
}

// A party with a name of its own is a legal person; the caller then shows
// the frame its choice asks for.
void mostraAnagrafica(const Soggetto &s, const AnagraficaType &an)
{
    s.cognome.w->setText(an.Cognome());
    s.nome.w->setText(an.Nome());
    s.denominazione.w->setText(an.Denominazione());
    s.titolo.w->setText(an.Titolo());
    s.codEori.w->setText(an.CodEORI());
    // The name is read back from the box just filled, and a name made only of blanks counts as
    // none. The two buttons exclude each other, so checking one clears the other.
    if (!s.denominazione.w->text().trimmed().isEmpty())
        s.opGiuridica->setChecked(true);
    else
        s.opFisica->setChecked(true);
}

void mostraSede(const Soggetto &s, const IndirizzoType &sede)
{
    s.indirizzo.w->setText(sede.Indirizzo());
    s.cap.w->setText(sede.CAP());
    s.citta.w->setText(sede.Comune());
    s.provincia.w->setText(sede.Provincia());
    s.nazione.w->setText(sede.Nazione());
}

} // namespace

vkpFatturaElettronicaView::vkpFatturaElettronicaView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("vkpFatturaElettronica"));
    // Set before the pages are built: the controls inherit this font and adattato measures
    // captions with it, and the value labels below receive it explicitly through font().
    setFont(Carattere(false, kPuntiPagine));
    SSTab = new QTabWidget(this);
    SSTab->setObjectName(QStringLiteral("SSTab"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(SSTab);

    const char *const schede[] = {"DATI AZIENDA", "DATI CLIENTE", "DATI DOCUMENTO", "DATI PAGAMENTO", "ERRORI"};
    QWidget *pagine[5];
    // The order of the captions must follow the values of Pagina, because ShowPage uses a page
    // number directly as a tab index.
    for (int i = 0; i < 5; ++i) {
        pagine[i] = new QWidget;
        pagine[i]->setObjectName(QStringLiteral("pagina%1").arg(i));
        // The tab control becomes the owner of the page. Adding it before its controls are created
        // also lets them inherit the font set above.
        SSTab->addTab(pagine[i], QString::fromLatin1(schede[i]));
    }
    creaPaginaAzienda(pagine[vkpFatturaElettronica::PaginaAzienda]);
    creaPaginaCliente(pagine[vkpFatturaElettronica::PaginaCliente]);
    creaPaginaDocumento(pagine[vkpFatturaElettronica::PaginaDocumento]);
    creaPaginaPagamento(pagine[vkpFatturaElettronica::PaginaPagamento]);
    creaPaginaErrori(pagine[vkpFatturaElettronica::PaginaErrori]);
    // Needs all five grids to exist, so it comes after the last page. The combo boxes stay empty
    // until SetUpPages fills them.
    impostaGriglie();
    // The same page the control starts with in its own data, so both sides agree before the first
    // ShowPage.
    SSTab->setCurrentIndex(vkpFatturaElettronica::PaginaErrori);
}

vkpFatturaElettronicaView::~vkpFatturaElettronicaView() = default;

void vkpFatturaElettronicaView::creaPaginaAzienda(QWidget *p)
{
    pic1 = Pannello(p, "pic1", posto(Su::Pagina, 120, 780, 3615, 375), false);
    opPersona0 = adattato(
        Opzione(pic1, "opPersona0", posto(Su::Riquadro, 120, 0, 1515, 195), QStringLiteral("persona giuridica")));
    opPersona1 = adattato(
        Opzione(pic1, "opPersona1", posto(Su::Riquadro, 1860, 0, 1515, 195), QStringLiteral("persona fisica")));
    // Done before the signal is connected at the end of this method; frFisica, which the slot
    // uses, has not been created at this point.
    opPersona0->setChecked(true);
    // Wider captions than the layout had room for: keep the two apart.
    opPersona1->move(qMax(opPersona1->x(), opPersona0->geometry().right() + kDistanzaOpzioni), opPersona1->y());

    // The temporary Soggetto only has to last for the call: the new controls are stored through
    // its references in the members of the view.
    creaSoggetto(p, Soggetti::azienda(*this), 1140, Modo::Modificabile);

    frRea = Cornice(p, "frRea", posto(Su::Pagina, 180, 4080, 7875, 795), QStringLiteral("inscrizione REA"));
    etichetta(frRea, Su::Riquadro, "ufficio", 120, 180);
    txUfficioREA = casella(frRea, Su::Riquadro, "txUfficioREA", 120, 420, 495, 285, Modo::Bloccata, 2);
    etichetta(frRea, Su::Riquadro, "numero", 720, 180);
    txNumeroREA = casella(frRea, Su::Riquadro, "txNumeroREA", 720, 420, 2115, 285, Modo::Bloccata, 20);
    etichetta(frRea, Su::Riquadro, "capitale sociale", 2940, 180);
    txCapitaleSociale = casella(frRea, Su::Riquadro, "txCapitaleSociale", 2940, 420, 1215, 285, Modo::Bloccata, 20);
    ckSocioUnico = adattato(
        Spunta(frRea, "ckSocioUnico", posto(Su::Riquadro, 4320, 420, 1335, 195), QStringLiteral("socio unico")));
    // Disabled because the tick only reports what the model says; riempi can still set it.
    ckSocioUnico->setEnabled(false);
    ckLiquidazione = adattato(
        Spunta(frRea, "ckLiquidazione", posto(Su::Riquadro, 6000, 420, 1335, 195), QStringLiteral("in liquidazione")));
    ckLiquidazione->setEnabled(false);

    etichetta(p, Su::Pagina, "Nazione", 240, 4920);
    // "IT" stands here until riempi replaces it with the country code of the model.
    lbNazioneCommittente =
        Valore(p, "lbNazioneCommittente", posto(Su::Pagina, 300, 5160, 435, 285), font(), QStringLiteral("IT"));
    etichetta(p, Su::Pagina, "partita IVA", 900, 4920);
    txPartitaIVA = casella(p, Su::Pagina, "txPartitaIVA", 900, 5160, 2115, 285, Modo::Disabilitata);
    etichetta(p, Su::Pagina, "codice fiscale", 3120, 4920);
    txCodiceFiscale = casella(p, Su::Pagina, "txCodiceFiscale", 3120, 5160, 2115, 285, Modo::Disabilitata);

    // The frame's caption is blank: the tick box and its label lie over its
    // top edge and stay visible while the frame is hidden.
    frAlbo = Cornice(p, "frAlbo", posto(Su::Pagina, 180, 5580, 8655, 1035), QString(59, QLatin1Char(' ')));
    etichetta(frAlbo, Su::Riquadro, "albo professionale", 120, 240);
    txAlboProfessionale = casella(frAlbo, Su::Riquadro, "txAlboProfessionale", 120, 540, 4335, 285, Modo::Bloccata);
    etichetta(frAlbo, Su::Riquadro, "provincia albo", 4500, 240);
    txProvinciaAlbo = casella(frAlbo, Su::Riquadro, "txProvinciaAlbo", 4620, 540, 795, 285, Modo::Bloccata);
    etichetta(frAlbo, Su::Riquadro, "numero iscrizione", 5580, 240);
    txNumeroIscrizione = casella(frAlbo, Su::Riquadro, "txNumeroIscrizione", 5580, 540, 1335, 285, Modo::Bloccata);
    etichetta(frAlbo, Su::Riquadro, "data iscrizione", 7260, 240);
    dpDataIscrizioneAlbo = new CheckedDateEdit(frAlbo);
    dpDataIscrizioneAlbo->setObjectName(QStringLiteral("dpDataIscrizioneAlbo"));
    // The date with its tick box needs more room than the layout gave it:
    // it takes the frame's width up to the border.
    dpDataIscrizioneAlbo->setGeometry(posto(Su::Riquadro, 7080, 540, 1455, 315).adjusted(-8, 0, 6, 0));
    // Agrees with the tick box created next, which starts unticked.
    frAlbo->setVisible(false);
    ckAlboProfessionale = adattato(Spunta(p, "ckAlboProfessionale", posto(Su::Pagina, 360, 5580, 195, 195), QString()));
    ckAlboProfessionale->setEnabled(false);
    ckAlboProfessionale->raise();
    lbAlbo = etichetta(p, Su::Pagina, "eventuale albo professionale", 600, 5580);
    lbAlbo->setObjectName(QStringLiteral("lbAlbo"));
    lbAlbo->raise();

    etichetta(p, Su::Pagina, "regime fiscale", 300, 6600);
    cbRegimeFiscale = lista(p, "cbRegimeFiscale", 300, 6840, 4395, 315);

    // Connecting one of the pair is enough: the buttons exclude each other, so every change of
    // choice toggles opPersona0 and the slot runs once per change.
    connect(opPersona0, &QRadioButton::toggled, this, &vkpFatturaElettronicaView::opPersona_Click);
    connect(ckAlboProfessionale, &QCheckBox::toggled, this, &vkpFatturaElettronicaView::ckAlboProfessionale_Click);
}

void vkpFatturaElettronicaView::creaPaginaCliente(QWidget *p)
{
    opPersonaCli0 = adattato(
        Opzione(p, "opPersonaCli0", posto(Su::Pagina, 240, 1140, 1515, 195), QStringLiteral("persona giuridica")));
    opPersonaCli1 = adattato(
        Opzione(p, "opPersonaCli1", posto(Su::Pagina, 1980, 1140, 1515, 195), QStringLiteral("persona fisica")));
    opPersonaCli0->setChecked(true);
    opPersonaCli1->move(qMax(opPersonaCli1->x(), opPersonaCli0->geometry().right() + kDistanzaOpzioni),
                        opPersonaCli1->y());

    // The same block as the supplier's, 240 twips lower and with a read-only address.
    creaSoggetto(p, Soggetti::cliente(*this), 1380, Modo::Bloccata);

    etichetta(p, Su::Pagina, "Nazione", 240, 4320);
    lbNazionePIVACli =
        Valore(p, "lbNazionePIVACli", posto(Su::Pagina, 300, 4560, 435, 285), font(), QStringLiteral("IT"));
    etichetta(p, Su::Pagina, "partita IVA", 960, 4320);
    txPartIVACli = casella(p, Su::Pagina, "txPartIVACli", 960, 4560, 2115, 285, Modo::Bloccata);
    etichetta(p, Su::Pagina, "codice fiscale", 3300, 4320);
    txCodiceFiscaleCli = casella(p, Su::Pagina, "txCodiceFiscaleCli", 3300, 4560, 2115, 285, Modo::Bloccata);

    etichetta(p, Su::Pagina, "codice destinatario", 300, 4920);
    txCodiceDestinatario = casella(p, Su::Pagina, "txCodiceDestinatario", 300, 5160, 1455, 285, Modo::Bloccata);
    etichetta(p, Su::Pagina, "PEC", 1860, 4920);
    txPEC = casella(p, Su::Pagina, "txPEC", 1860, 5160, 4155, 285, Modo::Bloccata);

    // As on the supplier's page, one button stands for the pair, and the connection comes only
    // after creaSoggetto has made the frame that the slot shows or hides.
    connect(opPersonaCli0, &QRadioButton::toggled, this, &vkpFatturaElettronicaView::opPersonaCli_Click);
}

void vkpFatturaElettronicaView::creaPaginaDocumento(QWidget *p)
{
    const QFont grassetto = Carattere(true, kPuntiImporti);
    etichetta(p, Su::Pagina, "tipo documento", 180, 1080);
    cbTipoDocumento = lista(p, "cbTipoDocumento", 180, 1380, 3435, 315);
    etichetta(p, Su::Pagina, "data documento", 3840, 1080);
    txDataDocumento = casella(p, Su::Pagina, "txDataDocumento", 3840, 1380, 1335, 285, Modo::Bloccata);
    etichetta(p, Su::Pagina, "numero documento", 5400, 1080);
    txNumDoc = casella(p, Su::Pagina, "txNumDoc", 5400, 1380, 1695, 285, Modo::Bloccata);

    iGridTotali = griglia(p, Su::Pagina, "iGridTotali", 180, 1800, 8655, 1155);

    etichetta(p, Su::Pagina, "causale del documento", 180, 2940);
    lbCausale = Valore(p, "lbCausale", posto(Su::Pagina, 180, 3240, 4635, 315), grassetto, QString());
    etichetta(p, Su::Pagina, "totale del documento", 4920, 3000);
    lbTotaleDocumento = Valore(p, "lbTotaleDocumento", posto(Su::Pagina, 6540, 3000, 1995, 315), grassetto,
                               QStringLiteral("0"), Qt::AlignRight | Qt::AlignVCenter);
    etichetta(p, Su::Pagina, "arrotondamento", 4920, 3360);
    lbArrotondamento = Valore(p, "lbArrotondamento", posto(Su::Pagina, 6540, 3360, 1995, 315), grassetto,
                              QStringLiteral("0"), Qt::AlignRight | Qt::AlignVCenter);

    frDatiOrdine = Cornice(p, "frDatiOrdine", posto(Su::Pagina, 120, 3600, 8775, 1755), QString());
    iGridOrdini = griglia(frDatiOrdine, Su::Riquadro, "iGridOrdini", 120, 240, 8535, 1395);

    // The frame has no caption of its own; the label at the top edge inside it takes that role.
    Frame1 = Cornice(p, "Frame1", posto(Su::Pagina, 120, 5340, 8775, 1755), QString());
    etichetta(Frame1, Su::Riquadro, "eventuali DDT", 120, 0);
    iGridDDT = griglia(Frame1, Su::Riquadro, "iGridDDT", 120, 300, 8535, 1335);
}

void vkpFatturaElettronicaView::creaPaginaPagamento(QWidget *p)
{
    iGridPagamenti = griglia(p, Su::Pagina, "iGridPagamenti", 120, 780, 8775, 5715);
    etichetta(p, Su::Pagina, "totale", 5940, 6540);
    lbTotalePagamento = Valore(p, "lbTotalePagamento", posto(Su::Pagina, 7260, 6540, 1395, 255), font(),
                               QStringLiteral("0"), Qt::AlignRight | Qt::AlignVCenter);
    etichetta(p, Su::Pagina, "differenza", 5940, 6840);
    lbDifferenzaPagamento = Valore(p, "lbDifferenzaPagamento", posto(Su::Pagina, 7260, 6840, 1395, 255), font(),
                                   QStringLiteral("0"), Qt::AlignRight | Qt::AlignVCenter);
}

void vkpFatturaElettronicaView::creaPaginaErrori(QWidget *p)
{
    iGridErrs = griglia(p, Su::Pagina, "iGridErrs", 120, 420, 8835, 6735);
}

// The inverse of riempiLista: the last kLunghezzaCodiceVoce characters without the padding. A text
// shorter than that is taken whole.
QString vkpFatturaElettronicaView::CodiceVoce(const QString &itemText)
{
    return itemText.right(kLunghezzaCodiceVoce).trimmed();
}

// Gives the five grids their columns again. The keys used here are the ones riempi and
// ErrorGridRowAdded write to, so a renamed key has to change there too.
void vkpFatturaElettronicaView::impostaGriglie()
{
    using namespace iGridTextFlags;
    // With true the columns go as well as the rows; otherwise each set-up would add the same
    // columns once more.
    iGridTotali->Clear(true);
    colonna(iGridTotali, "DESCRIZIONE", "descrizione", kLeft, 327);
    colonna(iGridTotali, "DATO", "", kLeft, 114);
    colonna(iGridTotali, "VALORE", "importo", kLeft, 114, kRight, kFormatoImporto);

    iGridOrdini->Clear(true);
    colonna(iGridOrdini, "DESCRIZIONE", "descrizione", kLeft, 327);
    colonna(iGridOrdini, "NUMERO", "numero", kLeft, 114, kRight);
    colonna(iGridOrdini, "DATA", "data", kLeft, 114, kLeft, kFormatoData);

    iGridDDT->Clear(true);
    colonna(iGridDDT, "NUMERO", "numero", kRight, 154, kRight);
    colonna(iGridDDT, "DATA", "data", kLeft, 154, kLeft, kFormatoData);
    colonna(iGridDDT, "NUMEROLINEA", "righe fattura", kRight, 154, kRight);

    iGridPagamenti->Clear(true);
    colonna(iGridPagamenti, "CONDIZIONI", "condizioni", kLeft, 114);
    colonna(iGridPagamenti, "MODALITA", "modalità", kLeft, 247);
    colonna(iGridPagamenti, "SCADENZA", "scadenza", kCenter, 90, kLeft, kFormatoData);
    colonna(iGridPagamenti, "IMPORTO", "importo", kRight, 104, kRight, kFormatoImporto);

    iGridErrs->Clear(true);
    colonna(iGridErrs, "CAMPO", "campo", kHeaderLeft, 400, kHeaderLeft);
    colonna(iGridErrs, "DESCRIZIONE", "descrizione", kHeaderLeft, 400, kHeaderLeft);
}

// Brings the pages back to an empty state. The text boxes are not touched here: riempi overwrites
// them, whereas it only appends to the grids.
void vkpFatturaElettronicaView::SetUpPages(vkpFatturaElettronica &)
{
    riempiLista(cbRegimeFiscale, richiesto(FEGlobal().enumRegimeFiscale));
    riempiLista(cbTipoDocumento, richiesto(FEGlobal().enumTipoDocumento));
    impostaGriglie();
}

// With false the rows go and the two columns stay, ready for the next ErrorGridRowAdded.
void vkpFatturaElettronicaView::ErrorGridCleared() { iGridErrs->Clear(false); }

void vkpFatturaElettronicaView::ErrorGridRowAdded(const QString &campo, const QString &descrizione)
{
    const int r = iGridErrs->AddRow();
    iGridErrs->SetCellValue(r, "CAMPO", campo);
    iGridErrs->SetCellValue(r, "DESCRIZIONE", descrizione);
}

void vkpFatturaElettronicaView::ShowPage(int page) { SSTab->setCurrentIndex(page); }

// Only the physical-person frame is switched. The legal-person frame under it stays visible
// throughout and appears when the upper one is hidden.
void vkpFatturaElettronicaView::opPersona_Click() { frFisica->setVisible(opPersona1->isChecked()); }

void vkpFatturaElettronicaView::opPersonaCli_Click() { frPersonaFisicaCli->setVisible(opPersonaCli1->isChecked()); }

void vkpFatturaElettronicaView::ckAlboProfessionale_Click() { frAlbo->setVisible(ckAlboProfessionale->isChecked()); }

// Runs the filling and turns its errors into a message box, so they do not reach the control.
// After a failure the pages keep what was filled before the error.
void vkpFatturaElettronicaView::UpdateInterface(vkpFatturaElettronica &fe)
{
    // Declared outside the try block and passed by reference, so the handlers can still read how
    // far riempi had come.
    QString step;
    try {
        riempi(fe, step);
        return;
    } catch (const AppError &e) {
        MsgBoxW(QStringLiteral("Errore ") + QString::number(e.number()) + QLatin1String(": ") + e.description() +
                QLatin1String(") nella procedura UpdateInterface - ") + step);
    } catch (const std::exception &e) {
        // A standard exception has no program error number, so it is reported under the one for an
        // invalid argument.
        MsgBoxW(QStringLiteral("Errore ") + QString::number(Errori::kArgomentoNonValido) + QLatin1String(": ") +
                QString::fromLocal8Bit(e.what()) + QLatin1String(") nella procedura UpdateInterface - ") + step);
    }
}

// Copies the model to the pages in the order supplier, customer, document, payment. It only adds
// rows to the grids, so a set-up has to come between two fills, or the rows of both would stand
// one below the other. The error grid is not touched.
void vkpFatturaElettronicaView::riempi(vkpFatturaElettronica &fe, QString &step)
{
    // These and the references below point into objects owned by the model, so `fe` must keep the
    // same model until the filling is over.
    const FatturaElettronicaHeader &header = richiesto(fe.FatturaElettronicaHeader());
    const FatturaElettronicaBody &body = richiesto(fe.FatturaElettronicaBody());

    // Supplier.
    const CedentePrestatoreType &cp = richiesto(header.CedentePrestatore());
    const DatiAnagraficiType &daCp = richiesto(cp.DatiAnagrafici());
    const IdFiscaleType &ivaCp = richiesto(daCp.IdFiscaleIVA());
    lbNazioneCommittente->setText(ivaCp.IdPaese());
    txPartitaIVA->setText(ivaCp.IdCodice());
    txCodiceFiscale->setText(daCp.CodiceFiscale());
    const Soggetto azienda = Soggetti::azienda(*this);
    mostraAnagrafica(azienda, richiesto(daCp.Anagrafica()));
    // Called directly because setChecked emits toggled only on a real change; when the choice
    // equals the one already shown, no signal would bring the frame into line.
    opPersona_Click();
    txAlboProfessionale->setText(daCp.AlboProfessionale());
    // The box is reset first because the model's date is set only when its text can be read.
    // Otherwise an invoice without this date would show that of the one before.
    dpDataIscrizioneAlbo->setValue(QDate::currentDate());
    dpDataIscrizioneAlbo->clear();
    QDate data;
    if (leggeData(daCp.DataIscrizioneAlbo(), data))
        dpDataIscrizioneAlbo->setValue(data);
    txProvinciaAlbo->setText(daCp.ProvinciaAlbo());
    txNumeroIscrizione->setText(daCp.NumeroIscrizioneAlbo());
    if (!txAlboProfessionale->text().trimmed().isEmpty()) {
        ckAlboProfessionale->setChecked(true);
        ckAlboProfessionale_Click();
    }
    selezionaCodice(cbRegimeFiscale, daCp.RegimeFiscale().toString());
    const IscrizioneREAType &rea = richiesto(cp.IscrizioneRea());
    txCapitaleSociale->setText(testoValuta(rea.CapitaleSociale()));
    txUfficioREA->setText(rea.Ufficio());
    txNumeroREA->setText(rea.NumeroREA());
    // Compared in capitals, so "su" counts too. Any other content, an empty text included, takes
    // the tick away; the liquidation box works the same way with "LS".
    ckSocioUnico->setChecked(rea.SocioUnico().toUpper() == QLatin1String("SU"));
    ckLiquidazione->setChecked(rea.StatoLiquidazione().toUpper() == QLatin1String("LS"));
    mostraSede(azienda, richiesto(cp.Sede()));

    // Customer.
    const CessionarioCommittenteType &cc = richiesto(header.CessionarioCommittente());
    const DatiAnagraficiType &daCc = richiesto(cc.DatiAnagrafici());
    const Soggetto cliente = Soggetti::cliente(*this);
    mostraAnagrafica(cliente, richiesto(daCc.Anagrafica()));
    opPersonaCli_Click();
    mostraSede(cliente, richiesto(cc.Sede()));
    const IdFiscaleType &ivaCc = richiesto(daCc.IdFiscaleIVA());
    lbNazionePIVACli->setText(ivaCc.IdPaese());
    txPartIVACli->setText(ivaCc.IdCodice());
    txCodiceFiscaleCli->setText(daCc.CodiceFiscale());
    const DatiTrasmissioneType &dt = richiesto(header.DatiTrasmissione());
    txCodiceDestinatario->setText(dt.CodiceDestinatario());
    txPEC->setText(dt.PECDestinatario());

    // Document.
    const DatiGeneraliType &dg = richiesto(body.DatiGenerali());
    const DatiGeneraliDocumentoType &doc = richiesto(dg.DatiGeneraliDocumento());
    selezionaCodice(cbTipoDocumento, doc.TipoDocumento());
    // Unlike the dates in the grids, a text that does not read as a date leaves this box empty
    // instead of being shown as it is.
    txDataDocumento->setText(leggeData(doc.Data(), data) ? data.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    txNumDoc->setText(doc.Numero());

    const DatiBeniServiziType &bs = richiesto(body.DatiBeniServizi());
    // Running total of the rows below. With lines worth 1000,00, a stamp duty of 2,00 brings it to
    // 1002,00, and each further row that counts changes it before the next one is worked out.
    Currency totale;
    for (const auto &riga : *bs.DettaglioLinee())
        totale += riga->PrezzoTotale();

    // Adds a row with its description and returns the row number, so that the caller can fill DATO
    // and VALORE, which differ from row to row.
    auto nuovaRiga = [this](const QString &descrizione) {
        const int r = iGridTotali->AddRow();
        iGridTotali->SetCellValue(r, "DESCRIZIONE", descrizione);
        return r;
    };
    int r = nuovaRiga(QStringLiteral("Imponibile righe documento"));
    iGridTotali->SetCellValue(r, "DATO", QString());
    // Handed over as a Currency, leaving the two decimals to the format of the column; the rows
    // below pass text that is already formatted.
    iGridTotali->SetCellValue(r, "VALORE", QVariant::fromValue(totale));

    const DatiBolloType &bollo = richiesto(doc.DatiBollo());
    // A zero or negative amount gives no row and does not enter the running total. The same test
    // guards the withholding and the pension fund rows.
    if (bollo.ImportoBollo() > Currency()) {
        r = nuovaRiga(QStringLiteral("Bollo"));
        iGridTotali->SetCellValue(r, "DATO", bollo.BolloVirtuale() == QLatin1String("SI") ? QStringLiteral("virtuale")
                                                                                           : QString());
        iGridTotali->SetCellValue(r, "VALORE", formato0_00(bollo.ImportoBollo()));
        totale += bollo.ImportoBollo();
    }
    // The withholding adds to the running total: the total only serves as
    // the base of the percentage rows below.
    const DatiRitenutaType &ritenuta = richiesto(doc.DatiRitenuta());
    if (ritenuta.ImportoRitenuta() > Currency()) {
        r = nuovaRiga(QStringLiteral("Ritenuta d'acconto"));
        iGridTotali->SetCellValue(r, "DATO", testoNumero(ritenuta.AliquotaRitenuta()) + QLatin1Char('%'));
        iGridTotali->SetCellValue(r, "VALORE", formato0_00(ritenuta.ImportoRitenuta()));
        totale += ritenuta.ImportoRitenuta();
    }
    // This list may be absent altogether, in which case there are simply no pension fund rows.
    if (const auto casse = doc.DatiCassaPrevidenziale()) {
        for (const auto &cassa : *casse) {
            if (!(cassa->ImportoContributoCassa() > Currency()))
                continue;
            r = nuovaRiga(descrizioneCodice(FEGlobal().enumTipoCassa, cassa->TipoCassa()));
            iGridTotali->SetCellValue(r, "DATO", testoNumero(cassa->AlCassa()) + QLatin1Char('%'));
            iGridTotali->SetCellValue(r, "VALORE", formato0_00(cassa->ImportoContributoCassa()));
            totale += cassa->ImportoContributoCassa();
        }
    }
    for (const auto &iva : *bs.DatiRiepilogo()) {
        // The choice depends on the tax amount, not on the rate. A summary with no tax shows its
        // legal reference as description, the others read like "IVA 22%". A summary with zero tax
        // still gets its row.
        r = nuovaRiga(iva->Imposta().isZero()
                          ? iva->RiferimentoNormativo()
                          : QStringLiteral("IVA ") + testoNumero(iva->AliquotaIva()) + QLatin1Char('%'));
        if (!iva->Natura().isEmpty())
            iGridTotali->SetCellValue(r, "DATO", descrizioneCodice(FEGlobal().enumNatura, iva->Natura()));
        iGridTotali->SetCellValue(r, "VALORE", formato0_00(iva->Imposta()));
        totale += iva->Imposta();
    }
    step = QLatin1String(kStepSconto);
    for (const auto &sconto : *doc.ScontoMaggiorazione()) {
        // Only "SC" is a discount; any other type is treated as a surcharge and added.
        const bool isSconto = sconto->Tipo() == QLatin1String("SC");
        r = nuovaRiga(isSconto ? QStringLiteral("Sconto") : QStringLiteral("Maggiorazione"));
        iGridTotali->SetCellValue(r, "DATO", sconto->Percentuale() > 0
                                                 ? testoNumero(sconto->Percentuale()) + QLatin1Char('%')
                                                 : QStringLiteral("valore"));
        // A percentage takes precedence over the fixed amount and applies to the total reached so
        // far, so the order of the entries counts. From 1220,00, a discount of 20,00 and then one
        // of 10% gives 1200,00 - 120,00 = 1080,00; the other way round it gives 1098,00 - 20,00 =
        // 1078,00.
        Currency valore = sconto->Percentuale() != 0 ? totale.percent(double(sconto->Percentuale())) : sconto->Importo();
        if (isSconto)
            valore = -valore;
        // A later percentage works on the total as shown, two decimals.
        valore = valore.rounded(2);
        // The value already has its sign here, so a discount appears as a negative amount and the
        // addition below lowers the total.
        iGridTotali->SetCellValue(r, "VALORE", formato0_00(valore));
        totale += valore;
    }
    // Taken from the model as it stands, not from the running total, which ends with the loop
    // above. The rows in the grid need not add up to this figure.
    lbTotaleDocumento->setText(formato0_00(doc.ImportoTotaleDocumento()));
    lbArrotondamento->setText(formato0_00(doc.Arrotondamento()));
    lbCausale->setText(doc.Causale());

    // The three calls append to the same grid, so the rows appear in this order: purchase orders,
    // contracts, conventions.
    riempiRiferimenti(iGridOrdini, *dg.DatiOrdineAcquisto(), "ordine di acquisto ");
    riempiRiferimenti(iGridOrdini, *dg.DatiContratto(), "contratto ");
    riempiRiferimenti(iGridOrdini, *dg.DatiConvenzione(), "convenzione ");
    for (const auto &ddt : *dg.DatiDDT()) {
        r = iGridDDT->AddRow();
        iGridDDT->SetCellValue(r, "NUMERO", ddt->NumeroDDT());
        iGridDDT->SetCellValue(r, "DATA", formatoData(ddt->DataDDT()));
    }

    // Payment.
    for (const auto &pagamento : *body.DatiPagamento()) {
        // One row per instalment, not per payment block: a block with three instalments gives
        // three rows that repeat its conditions, and a block without instalments gives none.
        for (const auto &rata : *pagamento->DettaglioPagamento()) {
            r = iGridPagamenti->AddRow();
            // An empty code has no description to look up, so the cell stays blank; the payment
            // method below is handled alike.
            if (!pagamento->CondizioniPagamento().isEmpty())
                iGridPagamenti->SetCellValue(
                    r, "CONDIZIONI", descrizioneCodice(FEGlobal().enumCondizioniPagamento, pagamento->CondizioniPagamento()));
            if (!rata->ModalitaPagamento().isEmpty())
                iGridPagamenti->SetCellValue(
                    r, "MODALITA", descrizioneCodice(FEGlobal().enumModalitaPagamento, rata->ModalitaPagamento()));
            // A due date that cannot be read is shown as the text the model holds, so it remains
            // visible on the page.
            iGridPagamenti->SetCellValue(r, "SCADENZA", formatoData(rata->DataScadenzaPagamento()));
            iGridPagamenti->SetCellValue(r, "IMPORTO", formato0_00(rata->ImportoPagamento()));
        }
    }
}
