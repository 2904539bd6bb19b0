// The article search window.
#include "registers/frmCercaArticoli.h"

#include "controls/forms/Forms.h"
#include "controls/layout/autoStyle.h"
#include "data/AppContext.h"
#include "data/Riporta.h"
#include "data/modAdoCommon.h"
#include "data/modArticoli.h"
#include "data/modCombo.h"
#include "data/modGlobal.h"
#include "data/modLingua.h"
#include "platform/AppPaths.h"
#include "platform/ProfileFile.h"
#include "platform/iGrid.h"
#include "registers/ArticoliLogica.h"
#include "registers/frmShowPicture.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>

namespace {

// Builds the modal article picker, runs its search as a parameterised query into a read-only grid
// and leaves the chosen row's ID in m_tag for the caller. The constructor creates and connects the
// controls before Form_Load fills the category boxes, adds the grid columns and perhaps starts a
// first search. Each search reads the text and both categories, and replaces the rows only once
// the query has opened. A choice writes m_tag before the dialog ends, while the cancel button and
// the title-bar close empty it. Caricata keeps one window alive between openings and replaces it
// after such a close.
constexpr int kLarghezza = 10200;
// Width and height are the design size in twips. They feed both resize() and the autoStyle
// properties, and the control rectangles are laid out inside them, so a change here means moving
// the controls too.
constexpr int kAltezza = 6540;
constexpr qreal kPuntiGriglia = 8;

const char *kChiaveAuto = "ARTICOLIAUTO";
const char *kLuogoFoto = " in Quindaro.frmCercaArticoli.cmdShowFoto_Click";

// The grid's columns, in their order; ID and AR_FOTO are hidden, the picture
// path stays the last column.
namespace Colonna {
const QString kId = QStringLiteral("ID");
const QString kCodice = QStringLiteral("RD_CODART");
const QString kDescrizione = QStringLiteral("RD_DESART");
const QString kIva = QStringLiteral("RD_CODIVA");
const QString kPrezzo = QStringLiteral("RD_PREZZO");
const QString kFoto = QStringLiteral("AR_FOTO");
}

// Whether `w` is the box or one of its parts, its open list included (a
// popup window of its own, which isAncestorOf does not look into).
bool parteDi(const QWidget *box, const QWidget *w)
{
    // The walk starts at w itself and climbs through parentWidget(), which crosses window borders.
    // A null w, as when the focus leaves the program, skips the loop and gives false.
    for (; w; w = w->parentWidget())
        if (w == box)
            return true;
    return false;
}

// The hourglass for as long as the search runs, on every way out.
struct Clessidra
{
    // Tying the pointer to an object's life covers the early return of cercaArticoli when the
    // query cannot be opened.
    Clessidra() { MouseBusy(); }
    ~Clessidra() { MouseNormal(); }
};

} // namespace

// ctx is kept as a reference, so it must outlive the window. Form_Load comes last because it uses
// the boxes and the grid and may run a search at once.
frmCercaArticoli::frmCercaArticoli(AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmCercaArticoli"));
    setModal(true);
    setFont(Carattere());
    setWindowTitle(QStringLiteral("ricerca articoli"));
    resize(Pixel(kLarghezza), Pixel(kAltezza));

    UniLabel0 = Etichetta(this, "UniLabel0", Twips(120, 120, 3600, 285), QStringLiteral("testo da ricercare"));
    Text1 = Casella(this, "Text1", Twips(120, 420, 3600, 315));
    UniLabel4 = Etichetta(this, "UniLabel4", Twips(3840, 120, 2280, 285), QStringLiteral("categoria merceologica 1"));
    cbCatMer1 = Lista(this, "cbCatMer1", Twips(3840, 420, 2280, 315), true);
    UniLabel5 = Etichetta(this, "UniLabel5", Twips(6240, 120, 2280, 285), QStringLiteral("categoria merceologica 2"));
    cbCatMer2 = Lista(this, "cbCatMer2", Twips(6240, 420, 2280, 315), true);
    cmdCerca = Pulsante(this, "cmdCerca", Twips(8640, 300, 1440, 435), QStringLiteral("avvia ricerca"),
                        AspettoPulsante::WindowsXP, CarattereDesign());
    // The grid spans 120 + 9960 = 10080 of the 10200 twips, leaving the same 120 margin on the
    // right as on the left.
    iGridCli = Griglia(this, "iGridCli", Twips(120, 900, 9960, 4860));
    iGridCli->SetCellsEditable(false);
    // The picker works on whole rows: selection, photo and CellaCorrente all start from the
    // current row.
    iGridCli->SetRowMode(true);
    iGridCli->SetGridFontSize(kPuntiGriglia);
    cmdShowFoto = Pulsante(this, "cmdShowFoto", Twips(120, 5880, 1455, 495), QStringLiteral("foto"),
                           AspettoPulsante::WindowsXP, CarattereDesign());
    cmdSeleziona = Pulsante(this, "cmdSeleziona", Twips(7065, 5880, 1455, 495), QStringLiteral("seleziona"),
                            AspettoPulsante::WindowsXP, CarattereDesign());
    cmdAnnulla = Pulsante(this, "cmdAnnulla", Twips(8625, 5880, 1455, 495), QStringLiteral("annulla"),
                          AspettoPulsante::WindowsXP, CarattereDesign());

    autoStyle1 = new autoStyle(this);
    autoStyle1->setObjectName(QStringLiteral("autoStyle1"));
    autoStyle1->ReadProperties(PropertyBag{{QStringLiteral("getParentWidth"), kLarghezza},
                                           {QStringLiteral("getParentHeight"), kAltezza},
                                           {QStringLiteral("ResizeEnabled"), true}});
    // The proportional layout scales the fonts; the grid keeps its own size.
    connect(autoStyle1, &autoStyle::AfterResised, this,
            [this](double &, double &) { iGridCli->SetGridFontSize(kPuntiGriglia); });

    connect(cmdCerca, &vkMultiButton::Click, this, &frmCercaArticoli::cmdCerca_Click);
    connect(Text1, &QLineEdit::returnPressed, this, &frmCercaArticoli::cmdCerca_Click);
    connect(cmdSeleziona, &vkMultiButton::Click, this, &frmCercaArticoli::cmdSeleziona_Click);
    connect(cmdAnnulla, &vkMultiButton::Click, this, &frmCercaArticoli::cmdAnnulla_Click);
    connect(cmdShowFoto, &vkMultiButton::Click, this, &frmCercaArticoli::cmdShowFoto_Click);
    connect(iGridCli, &iGrid::CellDoubleClick, this, &frmCercaArticoli::iGridCli_DblClick);
    // This signal reports focus moves of the whole program, not just of this window, so the
    // handler has to sort out those that concern its boxes.
    connect(qApp, &QApplication::focusChanged, this, &frmCercaArticoli::focusChanged);

    // Centring uses size(), so the resize above must come first. Without a primary screen the
    // window simply keeps that size and its default place.
    if (const QScreen *s = QGuiApplication::primaryScreen())
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), s->availableGeometry()));

    Riporta(u"Form_Load", u"frmCercaArticoli", [&] { Form_Load(); });
}

frmCercaArticoli::~frmCercaArticoli()
{
    // The controls go before the window's base: a focus moving away from a
    // control being deleted must not reach this window's handler.
    disconnect(qApp, nullptr, this, nullptr);
}

void frmCercaArticoli::Form_Load()
{
    const QString tutte = Traduci(QStringLiteral("TUTTE"));
    FillCat1(m_ctx, cbCatMer1);
    FillCat2(m_ctx, cbCatMer2);
    for (QComboBox *c : {cbCatMer1, cbCatMer2}) {
        // The entry goes in after the fill, so it takes index 0 and pushes the first real category
        // to index 1. cercaArticoli relies on this: only an index above 0 filters.
        c->insertItem(0, tutte);
        c->setCurrentIndex(0);
    }
    SetLingua();
    // The columns must exist before the automatic search below, which fills them and fits their
    // widths.
    creaColonne();

    // An empty data path in the context falls back to the program's own data folder.
    const QString ini = AppPaths::findFile(m_ctx.PercorsoDati.isEmpty() ? AppPaths::dataFolder() : m_ctx.PercorsoDati,
                                           QLatin1String(kFileIniDati));
    // The default "S" makes the search start by itself when the key is absent. The comparison is
    // exact, so a lower-case "s" leaves the grid empty until the user asks.
    if (GetPrivateProfileString(QLatin1String(kSezioneConfig), QLatin1String(kChiaveAuto), QStringLiteral("S"), ini,
                                255)
        == QLatin1String("S"))
        cmdCerca_Click();
}

// Covers the title and the control captions only. The column headings and the TUTTE entry are
// translated once, in creaColonne and Form_Load.
void frmCercaArticoli::SetLingua()
{
    setWindowTitle(Traduci(QStringLiteral("RICERCAARTICOLI")));
    UniLabel0->setText(Traduci(QStringLiteral("TESTODACERCARE")));
    UniLabel4->setText(Traduci(QStringLiteral("CATEGORIAMERCEOLOGICA1")));
    UniLabel5->setText(Traduci(QStringLiteral("CATEGORIAMERCEOLOGICA2")));
    cmdCerca->setCaption(Traduci(QStringLiteral("AVVIARICERCA")));
    cmdShowFoto->setCaption(Traduci(QStringLiteral("MOSTRAFOTO")));
    cmdSeleziona->setCaption(Traduci(QStringLiteral("SELEZIONARIGA")));
    cmdAnnulla->setCaption(Traduci(QStringLiteral("ANNULLA")));
}

void frmCercaArticoli::creaColonne()
{
    iGrid *g = iGridCli;
    // The last argument is the column's visibility. The ID stays out of sight but must be there,
    // since cmdSeleziona_Click reads it.
    g->AddCol(Colonna::kId, QString(), iGridTextFlags::kHeaderLeft, -1, -1, false);
    g->AddCol(Colonna::kCodice, Traduci(QStringLiteral("CODICE")));
    g->AddCol(Colonna::kDescrizione, Traduci(QStringLiteral("DESCRIZIONE")));
    g->AddCol(Colonna::kIva, Traduci(QStringLiteral("CODIVA")));
    g->AddCol(Colonna::kPrezzo, Traduci(QStringLiteral("PREZZO")));
    g->SetColAlign(Colonna::kPrezzo, iGridTextFlags::kRight | iGridTextFlags::kVCenter);
    g->SetColFormat(Colonna::kPrezzo, m_ctx.Formati.FormatoImponibili);
    // Must remain the last AddCol, because cmdShowFoto_Click finds the path by position and not by
    // key.
    g->AddCol(Colonna::kFoto, QString(), iGridTextFlags::kHeaderLeft, -1, -1, false);
}

void frmCercaArticoli::cmdCerca_Click()
{
    Riporta(u"cmdCerca_Click", u"frmCercaArticoli", [&] { cercaArticoli(); });
}

void frmCercaArticoli::cercaArticoli()
{
    const Clessidra clessidra;
    // Zero stands for no filter and is what both categories hold unless the loop finds an id.
    qint32 categorie[2] = {0, 0};
    // The two arrays run in parallel: position 0 pairs cbCatMer1 with categorie[0] and is looked
    // up as level 1, position 1 as level 2.
    const QComboBox *filtri[2] = {cbCatMer1, cbCatMer2};
    for (int i = 0; i < 2; ++i) {
        // A category no longer there drops its filter without a word.
        if (filtri[i]->currentIndex() > 0 && !CercaCategoria(m_ctx, i + 1, filtri[i]->currentText(), categorie[i]))
            categorie[i] = 0;
    }
    const RicercaArticoli q = QueryRicercaArticoli(Text1->text(), categorie[0], categorie[1]);
    Recordset rs;
    // Leaving here keeps the rows of the previous search on screen, as the grid has not been
    // touched yet.
    if (!ApriRecordset(m_ctx, rs, q.sql, q.params))
        return;
    iGridCli->BeginUpdate();
    iGridCli->FillFromRecordset(rs);
    rs.close();
    // Grid columns count from 1, so the loop includes ColCount() itself.
    for (int c = 1; c <= iGridCli->ColCount(); ++c)
        iGridCli->AutoFitCol(c);
    iGridCli->EndUpdate();
}

QString frmCercaArticoli::CellaCorrente(const QString &chiave) const
{
    // Rows count from 1 as well; zero or less means no current row. The window survives accept(),
    // so a caller can still read cells after the dialog has ended.
    const int riga = iGridCli->CurRow();
    if (riga <= 0)
        return QString();
    return NullStr(iGridCli->CellValue(riga, chiave));
}

void frmCercaArticoli::cmdSeleziona_Click()
{
    // Without a row the window stays open instead of returning an empty choice.
    if (iGridCli->CurRow() <= 0)
        return;
    // Set before accept(), since that ends the dialog and the caller then reads tag().
    m_tag = CellaCorrente(Colonna::kId);
    accept();
}

void frmCercaArticoli::cmdAnnulla_Click()
{
    // A window kept by Caricata may still hold the choice of an earlier opening.
    m_tag.clear();
    reject();
}

void frmCercaArticoli::closeEvent(QCloseEvent *event)
{
    m_tag.clear();
    // Only marks the window. Deleting it here would destroy it inside its own event handler, so
    // Caricata does that at the next opening.
    m_scaricata = true;
    QDialog::closeEvent(event);
}

frmCercaArticoli &frmCercaArticoli::Caricata(QPointer<frmCercaArticoli> &tenuta, AppContext &ctx, QWidget *parent)
{
    // Deleting the window turns the QPointer null, so the next test builds a new one. The same
    // test covers the first call and a window destroyed with its parent.
    if (tenuta && tenuta->m_scaricata)
        delete tenuta.data();
    if (!tenuta)
        tenuta = new frmCercaArticoli(ctx, parent);
    return *tenuta;
}

void frmCercaArticoli::iGridCli_DblClick(iGridDoubleClickArgs &e)
{
    e.doDefault = false;
    cmdSeleziona_Click();
}

void frmCercaArticoli::cmdShowFoto_Click()
{
    RiportaIn(QLatin1String(kLuogoFoto), [&] {
        const int riga = iGridCli->CurRow();
        if (riga <= 0)
            return;
        // ColCount() is the number of the last column, here 6, the one keyed AR_FOTO.
        const QString foto = NullStr(iGridCli->CellValue(riga, iGridCli->ColCount()));
        if (foto.isEmpty())
            return;
        frmShowPicture viewer(this);
        viewer.ShowFoto(foto);
    });
}

// A category box left with a text that is no entry of its list goes back to
// every category.
void frmCercaArticoli::categoria_LostFocus(QComboBox *box)
{
    // MatchFixedString compares whole texts without regard to case, so a typed "abc" finds "ABC"
    // and the box then shows the entry's own spelling.
    const int i = box->findText(box->currentText(), Qt::MatchFixedString);
    box->setCurrentIndex(i < 0 ? 0 : i);
}

void frmCercaArticoli::focusChanged(QWidget *old, QWidget *now)
{
    // Moves between a box, its line edit and its open list do not count as leaving. Focus going to
    // no widget at all does.
    for (QComboBox *box : {cbCatMer1, cbCatMer2}) {
        if (parteDi(box, old) && !parteDi(box, now))
            categoria_LostFocus(box);
    }
}
