// The grid print window and its page layout.
#include "lists/frmPrintIGrid.h"

#include "controls/forms/Forms.h"
#include "data/Riporta.h"
#include "data/modGlobal.h"
#include "data/modLingua.h"
#include "platform/AppError.h"
#include "platform/ClassRegistry.h"
#include "platform/MsgBox.h"
#include "platform/iGrid.h"
#include "preview/Pages.h"
#include "preview/Preview.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QTimer>

namespace frmPrintIGrid {

namespace {

constexpr const char16_t *kFinestra = u"frmPrintIGrid";
constexpr int kLarghezzaTwips = 4560;
constexpr int kAltezzaTwips = 6600;
constexpr int kCaratteriMargine = 2;
constexpr float kLandscapeW = 29.7f, kLandscapeH = 21.0f;
constexpr qint32 kCentimetri = 7;
constexpr qint32 kNero = 0;
constexpr qint32 kAllineaDestra = 2;
constexpr qint32 kAllineaTesto = 4;   // drawn as left, word-wrapped from the top
// Pages laid out at each turn of the event loop while the preview is shown:
// a few milliseconds of work, so the window stays responsive.
constexpr int kPagineAllaVolta = 2;

const char *kNessunaStampante = "Non risulta installata alcuna stampante";

// The preview window's first paint waits for nothing but the first page: the
// rest of the layout starts once the page box has been painted, or after
// this long should the window never be painted (hidden behind a minimised
// owner).
constexpr int kAttesaPrimaPaginaMs = 250;

// Starts a timer once the page box it watches is painted.
class DopoPrimaPagina : public QObject
{
public:
    explicit DopoPrimaPagina(QTimer &timer) : m_timer(timer) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            // The filter removes itself at the first paint, so later repaints of the page box
            // cannot restart the layout timer.
            watched->removeEventFilter(this);
            // The timer fires once the event loop is back: after this paint
            // has reached the screen.
            m_timer.start(0);
        }
        // False lets the paint event go on to the widget; true would swallow it and leave the page
        // box undrawn.
        return false;
    }

private:
    QTimer &m_timer;
};

// The preview is the library's registered class, made anew for every print.
constexpr const char16_t *kClassePreview = u"Pagora.Preview";
constexpr int kOggettoNonCreato = 429;   // the run time's "cannot create object"

// A new preview from the library, through the class registry.
std::unique_ptr<Pagora::Preview> creaPreview()
{
    QString motivo;
    std::unique_ptr<QObject> oggetto(ClassRegistry::Create(QString::fromUtf16(kClassePreview), nullptr, &motivo));
    auto *preview = qobject_cast<Pagora::Preview *>(oggetto.get());
    if (!preview)
        throw AppError(kOggettoNonCreato, QStringLiteral("Impossibile creare l'oggetto %1")
                                              .arg(QString::fromUtf16(kClassePreview)));
    // Released only after the cast has succeeded, and wrapped again at once, so exactly one
    // pointer owns the preview at a time.
    oggetto.release();
    return std::unique_ptr<Pagora::Preview>(preview);
}

// The installed replacement for the save dialog, empty until one is set. salvaConDialogo and
// ImpostaDialogoSalvataggio share this one object.
DialogoSalvataggio &dialogoSalvataggio()
{
    static DialogoSalvataggio d;
    return d;
}

QString salvaConDialogo(const QString &titolo, const QString &estensione, const QString &iniziale, QWidget *parent)
{
    if (dialogoSalvataggio())
        return dialogoSalvataggio()(titolo, estensione, iniziale, parent);
    QFileDialog dlg(parent, titolo, iniziale);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    // Qt wants the suffix without its dot, so ".csv" is passed as "csv".
    dlg.setDefaultSuffix(estensione.mid(1));
    if (!iniziale.isEmpty())
        dlg.selectFile(iniziale);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return iniziale;
    return dlg.selectedFiles().constFirst();
}

// Column width in cm at font size 8 and, below, at size 10. The divisors are in the ratio 535 /
// 428 = 1.25, so a size 10 width is 1.25 times the size 8 one. With t = 15, a column of 107 pixels
// gives 3.0 cm at size 8 and 3.75 cm at size 10.
float w8(int pixel, float t) { return t * float(pixel) / 535.0f; }
float w10(int pixel, float t) { return t * float(pixel) / 428.0f; }

// Check cells have no text worth printing, so a value other than zero, 1 or -1 alike, becomes "X"
// and zero becomes a blank. Other cells print the text the grid shows.
QString testoCella(const iGrid &grid, int row, int col)
{
    if (grid.CellType(row, col) == iGridCellType::Check) {
        const QVariant v = NullVal(grid.CellValue(row, col));
        return v.toDouble() != 0 ? QStringLiteral("X") : QString();
    }
    return grid.CellText(row, col);
}

qint32 allineamento(const iGrid &grid, const QString &key)
{
    // The grid's alignment is a set of flags, so only the right bit is tested. Columns without it,
    // centred ones included, print as left-aligned text.
    return (grid.ColAlign(key) & iGridTextFlags::kRight) ? kAllineaDestra : kAllineaTesto;
}

// A QPointer turns null by itself when the window is deleted, also when its owner deletes it as a
// child, so ShowPrint can tell whether a new one is needed.
QPointer<Finestra> &istanza()
{
    static QPointer<Finestra> f;
    return f;
}

} // namespace

// Tries size 10 and then size 8 on the given width, then the same pair on the landscape width, and
// shrinks the columns only when all four fail. With h = 0.7, W = 19 and columns of 107 pixels, 3
// columns total 13.25 at size 10 and fit; 5 total 21.15 at size 10 but 17.4 at size 8, so size 8
// is taken; 6 total 20.6 even at size 8, so the page turns and size 10 fits with 25.1.
Adattamento RegolaAdattamento(const QList<int> &pixel, float h, float W, float t)
{
    // Both totals start from the two side margins, and each column adds its width plus the 0.2 cm
    // gap that nuovaPagina and Avanza leave after it. A change to that gap must be made in all
    // these places.
    float T8 = 2 * h, T10 = 2 * h;
    for (int p : pixel) {
        T8 += w8(p, t) + 0.2f;
        T10 += w10(p, t) + 0.2f;
    }
    Adattamento a;
    a.W = W;
    for (int giro = 0; giro < 2; ++giro) {
        if (T10 <= a.W) {
            // The factor 1.25 turns the size 8 widths, from which the constructor computes every
            // column, into size 10 widths. Half of the unused width becomes the left offset, which
            // centres the table: a total of 13.25 on 19 cm gives 2.875.
            a.f = 10; a.r = 0.5f; a.s = 1.25f; a.o = (a.W - T10) / 2;
            return a;
        }
        if (T8 <= a.W) {
            a.f = 8; a.r = 0.4f; a.s = 1; a.o = (a.W - T8) / 2;
            return a;
        }
        if (giro == 0) {
            a.orizzontale = true;
            a.W = kLandscapeW;
        }
    }
    // Ten columns of 107 pixels with h = 0.7 total 33.4 cm at size 8, so the factor is 29.7 /
    // 33.4, about 0.89, and each 3 cm column becomes about 2.67 cm wide.
    a.f = 8; a.r = 0.4f; a.s = a.W / T8; a.o = 0;
    return a;
}

// Sets up the sheet and fixes the columns, without adding a page. The pages and the grid are held
// by reference, so both must outlive this object. The checked fields are kept as parallel lists in
// print order, where index i means the same column in each.
Impaginazione::Impaginazione(Pagora::Pages &pages, const iGrid &grid, const QList<CampoStampa> &campi, float h,
                             float v, float larghezza, float altezza, const QString &titolo, const QDate &oggi,
                             float t)
    : m_pages(pages), m_grid(grid), m_h(h), m_v(v), m_titolo(titolo),
      m_data(oggi.toString(QStringLiteral("dd/MM/yyyy")))
{
    pages.setLandscape(false);
    pages.setScaleMode(kCentimetri);
    // The portrait size is set before the fit rule runs, because the rule reads the page width
    // back from the pages.
    pages.setWidth(larghezza);
    pages.setHeight(altezza);

    QList<int> pixel;
    for (const CampoStampa &c : campi)
        if (c.checked) {
            // The column's number, found once rather than by its key at every cell.
            m_colonne << grid.ColIndex(c.key);
            m_intestazioni << c.header;
            pixel << grid.ColWidth(c.key);
            m_allinea << allineamento(grid, c.key);
        }
    m_a = RegolaAdattamento(pixel, h, pages.Width(), t);
    if (m_a.orizzontale) {
        // The fit rule assumed a sheet 29.7 cm wide, so the pages take that fixed landscape size
        // in place of the printable size passed in.
        pages.setLandscape(true);
        pages.setScaleMode(kCentimetri);
        pages.setHeight(kLandscapeH);
        pages.setWidth(kLandscapeW);
    }
    // Widths start from the size 8 measure whatever font was chosen; the factor s already carries
    // the step to size 10 or the shrinking.
    for (int p : pixel)
        m_larghezze << m_a.s * w8(p, t);
    // Read after the possible turn to landscape, since Avanza compares against this height to know
    // when a page is full.
    m_H = pages.Height();
    // The row count is taken once, here. Rows added to the grid while the layout is still going
    // are not printed, and none may be removed until it has ended.
    m_righe = grid.RowCount();
}

// Adds a page, draws its heading and leaves it ready for rows: m_pagina is the page to draw on,
// m_y the height of the first row, and the page's font is the row font. Avanza relies on all
// three.
void Impaginazione::nuovaPagina()
{
    m_pages.Add();
    m_nuova = false;
    ++m_numeroPagina;
    m_pages.SetFont(QStringLiteral("Arial"), 12, true, false, false, false, 0);
    // Kept as a member because a page can stay current across several calls of Avanza.
    m_pagina = m_pages.ActivePage();
    Pagora::Page &pagina = *m_pagina;
    const float W = pagina.Width(), h = m_h, v = m_v;
    pagina.DrawText(m_titolo, W / 2 - 10, v, 20, 0.5f, kNero, Pagora::kNoColor, Pagora::prvAlignleft, 0);
    pagina.SetFont(QStringLiteral("Arial"), 10, true, false, false, false, 0);
    pagina.DrawText(m_data, W - 2 - h, v, 2, 0.5f, kNero, Pagora::kNoColor, Pagora::prvAlignleft, 0);
    // The number is written with the blank of its sign: "pag.  1".
    pagina.DrawText(QStringLiteral("pag.  ") + QString::number(m_numeroPagina), W - 2 - h, v + 0.5f, 2, 0.5f, kNero,
                    Pagora::kNoColor, Pagora::prvAlignleft, 0);
    pagina.DrawLine(h, v + 1, W - h, v + 1, kNero, 1);
    // Headings start from the same left edge and advance by the same steps as the cells in Avanza,
    // which keeps them above their columns.
    float x = h + m_a.o;
    for (int i = 0; i < m_intestazioni.size(); ++i) {
        pagina.DrawText(m_intestazioni[i], x, v + 1.1f, m_larghezze[i], 0.4f, kNero, Pagora::kNoColor, m_allinea[i],
                        0);
        x += 0.2f + m_larghezze[i];
    }
    pagina.DrawLine(h, v + 1.6f, W - h, v + 1.6f, kNero, 1);
    // Set last, after the bold heading texts, so the rows that follow are drawn in the plain font
    // of the size the fit rule chose.
    pagina.SetFont(QStringLiteral("Arial"), m_a.f, false, false, false, false, 0);
    m_y = v + 1.7f;
}

// Resumes at m_row, which stays on the first row not yet drawn, so calls can be spread over time
// without losing or repeating a row. Once the grid has ended, further calls return false and draw
// nothing, so completing a finished layout is harmless. An empty grid gives no page at all.
bool Impaginazione::Avanza(int pagine)
{
    int fatte = 0;
    for (; m_row <= m_righe; ++m_row) {
        if (m_nuova) {
            // The mark of a full page is acted on only when a row follows,
            // so no empty page is ever added.
            if (fatte >= pagine)
                return true;
            nuovaPagina();
        }
        Pagora::Page &pagina = *m_pagina;
        float x = m_h + m_a.o;
        for (int i = 0; i < m_colonne.size(); ++i) {
            pagina.DrawText(testoCella(m_grid, m_row, m_colonne[i]), x, m_y, m_larghezze[i], m_a.r, kNero,
                            Pagora::kNoColor, m_allinea[i], 0);
            x += 0.2f + m_larghezze[i];
        }
        m_y += m_a.r;
        // Tested after the row is drawn, so a page takes at least one row however large the
        // margins are. In landscape with v = 0.7 and rows of 0.4 cm, rows start at 2.4 and the
        // page is full once m_y reaches 21 - 0.7 - 0.5 = 19.8, which is after 44 rows.
        if (m_H - m_v - 0.5f <= m_y) {
            m_nuova = true;
            ++fatte;
        }
    }
    return false;
}

void CostruisciPagine(Pagora::Pages &pages, const iGrid &grid, const QList<CampoStampa> &campi, float h, float v,
                      float larghezza, float altezza, const QString &titolo, const QDate &oggi, float t)
{
    Impaginazione(pages, grid, campi, h, v, larghezza, altezza, titolo, oggi, t).Completa();
}

// Collects the longest number at the start of the text and converts only that. "7,5" gives 7
// because the comma ends the number, "12.5.3" gives 12.5 because a second point ends it, and "-5"
// keeps its sign.
double NumeroMargine(const QString &testo)
{
    int i = 0;
    const int n = testo.size();
    while (i < n && (testo[i] == QLatin1Char(' ') || testo[i] == QLatin1Char('\t')))
        ++i;
    QString numero;
    if (i < n && (testo[i] == QLatin1Char('-') || testo[i] == QLatin1Char('+')))
        numero += testo[i++];
    bool punto = false;
    for (; i < n; ++i) {
        const QChar c = testo[i];
        // isDigit also accepts the digits of other scripts, so the code limit keeps the number to
        // 0-9.
        if (c.isDigit() && c.unicode() < 128)
            numero += c;
        else if (c == QLatin1Char('.') && !punto) {
            punto = true;
            numero += c;
        } else
            break;
    }
    bool ok = false;
    const double d = numero.toDouble(&ok);
    return ok ? d : 0;
}

QString EstensioneEsportazione(int formato)
{
    switch (formato) {
    case int(Pagora::ARDestination::arCSV): return QStringLiteral(".csv");
    case int(Pagora::ARDestination::arHTML): return QStringLiteral(".htm");
    default: return QStringLiteral(".txt");
    }
}

QString NomeEsportazione(const QString &nome, int formato)
{
    const QString ext = EstensioneEsportazione(formato);
    // Comparing four characters works because every extension returned above is a dot and three
    // letters. For a CSV export "lista.CSV" stays as it is, while "lista.txt" becomes
    // "lista.txt.csv".
    if (nome.right(4).compare(ext, Qt::CaseInsensitive) != 0)
        return nome + ext;
    return nome;
}

DialogoSalvataggio ImpostaDialogoSalvataggio(DialogoSalvataggio dialogo)
{
    // The earlier function is handed back so that the caller can install it again afterwards.
    DialogoSalvataggio prima = std::move(dialogoSalvataggio());
    dialogoSalvataggio() = std::move(dialogo);
    return prima;
}

// ---- the window ----

Finestra::Finestra(AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmPrintIGrid"));
    setModal(true);
    setFont(Carattere());
    setFixedSize(Pixel(kLarghezzaTwips), Pixel(kAltezzaTwips));
    setWindowTitle(QStringLiteral(" Stampa lista"));

    lbCampi = Etichetta(this, "Label_Bexa1", Twips(120, 90, 4320, 285), Traduci(QStringLiteral("CAMPIDASTAMPARE")));
    lsFields = new QListWidget(this);
    lsFields->setObjectName(QStringLiteral("lsFields"));
    lsFields->setGeometry(Twips(120, 390, 4320, 3300));
    cmdUp = Pulsante(this, "cmdUp", Twips(120, 3750, 600, 405), QString(QChar(0x25B2)));
    cmdDown = Pulsante(this, "cmdDown", Twips(780, 3750, 600, 405), QString(QChar(0x25BC)));
    // Both stay disabled until lsFields_Click finds a current row that can move in that direction.
    cmdUp->setEnabled(false);
    cmdDown->setEnabled(false);

    lbMargHor = Etichetta(this, "Label_Bexa2", Twips(120, 4320, 2700, 285), Traduci(QStringLiteral("MARGINEORIZ")));
    txMargHor = Casella(this, "txMargHor", Twips(2880, 4275, 540, 315), kCaratteriMargine);
    txMargHor->setAlignment(Qt::AlignCenter);
    txMargHor->setText(QStringLiteral("7"));
    Scritta(this, "lbMm1", Twips(3480, 4320, 400, 285), QStringLiteral("mm"));
    lbMargVert = Etichetta(this, "Label_Bexa3", Twips(120, 4710, 2700, 285), Traduci(QStringLiteral("MARGINEVERT")));
    txMargVert = Casella(this, "txMargVert", Twips(2880, 4665, 540, 315), kCaratteriMargine);
    txMargVert->setAlignment(Qt::AlignCenter);
    txMargVert->setText(QStringLiteral("7"));
    Scritta(this, "lbMm2", Twips(3480, 4710, 400, 285), QStringLiteral("mm"));

    cmdImpostaStampante = Pulsante(this, "cmdImpostaStampante", Twips(120, 5130, 4320, 405),
                                   Traduci(QStringLiteral("IMPOSTASTAMPANTE")));
    cmdStampa = Pulsante(this, "cmdStampa", Twips(120, 5580, 4320, 540), Traduci(QStringLiteral("STAMPADATI")),
                         AspettoPulsante::WindowsXP, Carattere(true, 10));
    cmdAnnulla = Pulsante(this, "cmdAnnulla", Twips(120, 6165, 4320, 360), Traduci(QStringLiteral("ANNULLA")));
    ckAnteprima = Spunta(this, "ckAnteprima", Twips(120, 6165, 4320, 285),
                         QStringLiteral("mostra anteprima prima della stampa"));
    ckAnteprima->setChecked(true);
    // The box is never shown to the user; it only holds the choice between preview and direct
    // printing, which setAnteprima changes and cmdStampa_Click reads.
    ckAnteprima->setVisible(false);

    connect(cmdUp, &vkMultiButton::Click, this, &Finestra::cmdUp_Click);
    connect(cmdDown, &vkMultiButton::Click, this, &Finestra::cmdDown_Click);
    connect(cmdImpostaStampante, &vkMultiButton::Click, this, &Finestra::cmdImpostaStampante_Click);
    connect(cmdStampa, &vkMultiButton::Click, this, &Finestra::cmdStampa_Click);
    connect(cmdAnnulla, &vkMultiButton::Click, this, &Finestra::cmdAnnulla_Click);
    connect(lsFields, &QListWidget::currentRowChanged, this, [this](int) { lsFields_Click(); });
    // A click on the row that is already current does not change the current row, so the click
    // signal is connected as well.
    connect(lsFields, &QListWidget::itemClicked, this, [this](QListWidgetItem *) { lsFields_Click(); });
    txMargHor->installEventFilter(this);
    txMargVert->installEventFilter(this);
}

Finestra::~Finestra() = default;

void Finestra::setAnteprima(bool on) { ckAnteprima->setChecked(on); }

// Must run before each print, since it sets the grid, the title and the field list that
// cmdStampa_Click uses. Only a pointer to the grid is kept, so the grid must live until the print
// has ended.
void Finestra::Carica(iGrid &grid, const QString &title)
{
    mTitle = title;
    lsFields->clear();
    mKeys.clear();
    MouseBusy();
    mGrid = &grid;
    for (int n = 1; n <= grid.ColCount(); ++n) {
        if (!grid.ColVisible(n))
            continue;
        const QString header = grid.ColHeaderText(n);
        auto *item = new QListWidgetItem(header, lsFields);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        // The layout finds its columns by key, so a column without one is given its heading as
        // key. This changes the caller's grid, and the key stays there after the print.
        if (grid.ColKey(n).isEmpty())
            grid.SetColKey(n, header);
        // mKeys runs parallel to the list rows, not to the grid columns: with column 2 hidden,
        // column 3 sits at index 1.
        mKeys << grid.ColKey(n);
    }
    lsFields->setCurrentRow(-1);
    // Called directly because no signal comes when the current row was already -1, and the two
    // arrows must still be brought up to date.
    lsFields_Click();
    MouseNormal();
}

// Returns the fields in the order the user gave them, unchecked ones included; the constructor of
// Impaginazione leaves those out.
QList<CampoStampa> Finestra::Campi() const
{
    QList<CampoStampa> out;
    for (int i = 0; i < lsFields->count(); ++i) {
        const QListWidgetItem *item = lsFields->item(i);
        out << CampoStampa{mKeys.value(i), item->text(), item->checkState() == Qt::Checked};
    }
    return out;
}

void Finestra::lsFields_Click()
{
    const int cur = lsFields->currentRow();
    cmdUp->setEnabled(cur > 0);
    cmdDown->setEnabled(cur >= 0 && cur < lsFields->count() - 1);
}

// Exchanges the contents of two rows and leaves the list items in place. Text, check mark and key
// must move together, or a heading would be printed over another column's cells.
void Finestra::scambia(int a, int b)
{
    QListWidgetItem *ia = lsFields->item(a), *ib = lsFields->item(b);
    const QString testo = ia->text();
    const Qt::CheckState spunta = ia->checkState();
    ia->setText(ib->text());
    ia->setCheckState(ib->checkState());
    ib->setText(testo);
    ib->setCheckState(spunta);
    mKeys.swapItemsAt(a, b);
    // The selection follows the moved field, so pressing the same arrow again moves that field one
    // step further.
    lsFields->setCurrentRow(b);
    lsFields_Click();
}

void Finestra::cmdUp_Click()
{
    Riporta(u"cmdUp_Click", kFinestra, [&] {
        const int cur = lsFields->currentRow();
        if (cur > 0)
            scambia(cur, cur - 1);
    });
}

void Finestra::cmdDown_Click()
{
    Riporta(u"cmdDown_Click", kFinestra, [&] {
        const int cur = lsFields->currentRow();
        if (cur >= 0 && cur < lsFields->count() - 1)
            scambia(cur, cur + 1);
    });
}

bool Finestra::eventFilter(QObject *watched, QEvent *event)
{
    // When the focus leaves a margin box, its text is replaced by the number that will be used:
    // "7,5" turns into "7" and an empty box into "0".
    if (event->type() == QEvent::FocusOut && (watched == txMargHor || watched == txMargVert)) {
        auto *box = static_cast<QLineEdit *>(watched);
        box->setText(QString::number(NumeroMargine(box->text())));
    }
    // The event is passed on, so the box still handles its own loss of focus.
    return QDialog::eventFilter(watched, event);
}

void Finestra::cmdImpostaStampante_Click()
{
    Riporta(u"cmdImpostaStampante_Click", kFinestra, [&] {
        // The dialog works directly on the shared printer object, and cmdStampa_Click reads the
        // printable area from that same object.
        QPrintDialog dlg(&Pagora::CurrentPrinter(), this);
        dlg.setWindowTitle(QStringLiteral("Impostazione stampante"));
        dlg.exec();
    });
}

// Runs a whole print within one call: it creates the preview, lays out the pages and then shows or
// prints them. The lambdas capture local variables by reference, so Show must not return before
// the preview is done with; everything they use is torn down right after it.
void Finestra::cmdStampa_Click()
{
    if (!Pagora::HasPrinter()) {
        MsgBoxW(QString::fromUtf8(kNessunaStampante), MsgBoxStyle::kOk, QString(), QString(), this);
        return;
    }
    std::unique_ptr<Pagora::Preview> preview;
    std::unique_ptr<Impaginazione> impaginazione;
    QTimer seguito;
    std::unique_ptr<DopoPrimaPagina> attesa;
    // The library's errors reach the user as the window's own.
    auto guardia = [&](const std::function<void()> &corpo) {
        // Used for the main body and again in each callback, because an exception must not travel
        // through Qt's event loop. The result tells the timer callback whether its step succeeded.
        return Riporta(u"cmdStampa_Click", kFinestra, [&] {
            try {
                corpo();
            } catch (const Pagora::Error &e) {
                throw AppError(e.number(), e.description());
            }
        });
    };
    auto completa = [&] {
        // The timer is stopped first, as no background step is needed once the rest is laid out in
        // one go. Calling this again after the end of the grid does nothing.
        seguito.stop();
        if (impaginazione)
            impaginazione->Completa();
    };
    guardia([&] {
        // The boxes hold millimetres and the layout works in centimetres, so 7 becomes 0.7.
        const float h = float(NumeroMargine(txMargHor->text()) / 10);
        const float v = float(NumeroMargine(txMargVert->text()) / 10);
        MouseBusy();
        preview = creaPreview();
        Prw = preview.get();
        Pagora::Preview::setApplication(QStringLiteral("Quindaro"));
        // A print or an export takes every page: the layout is finished first.
        connect(Prw, &Pagora::Preview::Printing, this, [&] { guardia(completa); });
        connect(Prw, &Pagora::Preview::Exporting, this, [&](Pagora::ARDestination &) { guardia(completa); });
        // Qt calls slots in the order they were connected, so the layout is complete before this
        // one asks for the file name.
        connect(Prw, &Pagora::Preview::Exporting, this, &Finestra::Prw_Exporting);
        const QRectF area = Pagora::CurrentPrinter().pageRect(QPrinter::Millimeter);
        // Hiding the dialog also ends its exec in ShowPrint, which goes on once this slot has
        // returned. The window is not marked as unloaded, so it is kept for the next print.
        hide();
        if (mGrid)
            impaginazione = std::make_unique<Impaginazione>(Prw->Pages(), *mGrid, Campi(), h, v,
                                                            float(area.width() / 10), float(area.height() / 10),
                                                            mTitle, QDate::currentDate());
        if (ckAnteprima->isChecked()) {
            // The preview opens on the first page; the others are laid out
            // a few at a time while it is shown.
            if (impaginazione && impaginazione->Avanza(1)) {
                connect(&seguito, &QTimer::timeout, this, [&] {
                    // A failed step stops the timer, so the same error is not raised again at
                    // every turn of the event loop.
                    if (!guardia([&] {
                            if (!impaginazione->Avanza(kPagineAllaVolta))
                                seguito.stop();
                        }))
                        seguito.stop();
                });
                QWidget *pagina = Prw->window()->findChild<QWidget *>(QStringLiteral("picPage"));
                if (pagina) {
                    attesa = std::make_unique<DopoPrimaPagina>(seguito);
                    pagina->installEventFilter(attesa.get());
                    // The timer seguito is the context object, so a shot still pending when this
                    // function returns is dropped along with it and does not reach the destroyed
                    // locals.
                    QTimer::singleShot(kAttesaPrimaPaginaMs, &seguito, [&, pagina] {
                        // Nothing is left to do if the first paint has already started the timer,
                        // or if a print or export has meanwhile completed the layout.
                        if (!seguito.isActive() && !impaginazione->Finita()) {
                            pagina->removeEventFilter(attesa.get());
                            seguito.start(0);
                        }
                    });
                } else {
                    seguito.start(0);
                }
            }
            MouseNormal();
            Prw->Show();
        } else {
            completa();
            Prw->PrintPages();
        }
    });
    // The order matters: the timer stops before the layout it drives is destroyed, and the layout
    // goes before the preview because it holds a reference to the preview's pages. This also runs
    // after an error caught above, as does the return to the normal pointer.
    seguito.stop();
    impaginazione.reset();
    Prw = nullptr;
    preview.reset();
    MouseNormal();
}

void Finestra::Prw_Exporting(Pagora::ARDestination &iFormat)
{
    Riporta(u"Prw_Exporting", kFinestra, [&] {
        const QString ext = EstensioneEsportazione(int(iFormat));
        QString nome;
        while (nome.isEmpty()) {
            nome = salvaConDialogo(QStringLiteral("Esportazione file"), ext, m_ultimoFile, this);
            // The chosen name is remembered in the window, so the next export starts from it for
            // as long as the window is kept.
            if (!nome.isEmpty())
                m_ultimoFile = nome;
        }
        if (Prw)
            Prw->OutputFile = NomeEsportazione(nome, int(iFormat));
    });
}

void Finestra::cmdAnnulla_Click()
{
    m_scaricata = true;
    QDialog::reject();
}

void Finestra::reject()
{
    m_scaricata = true;
    QDialog::reject();
}

void Finestra::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_centrata) {
        // Centred only the first time, so a window kept between prints comes back where the user
        // left it.
        m_centrata = true;
        CentraSulloSchermo(*this);
    }
    // The focus starts on the print button, so the list keeps no current entry.
    cmdStampa->setFocus();
}

// Reuses the kept window when there is one, refills it for this grid and then either prints at
// once or opens it. The direct print deletes the window, so the preview choice it switched off
// does not carry over to a later print.
void ShowPrint(AppContext &ctx, iGrid &grid, const QString &title, bool printDirect, QWidget *parent)
{
    QPointer<Finestra> &f = istanza();
    // The owner is the top-level window around the caller's widget. A kept window is moved to the
    // new owner when that differs from the last one.
    QWidget *owner = parent ? parent->window() : nullptr;
    if (!f)
        f = new Finestra(ctx, owner);
    else if (f->parentWidget() != owner)
        f->setParent(owner, f->windowFlags());
    f->Carica(grid, title);
    if (printDirect) {
        f->setAnteprima(false);
        f->cmdStampa_Click();
        delete f.data();
        return;
    }
    f->exec();
    // The close box and cmdAnnulla unload the window; a print only hid it,
    // so its margins and the last export name stay for the next print.
    if (f && f->Scaricata())
        delete f.data();
}

} // namespace frmPrintIGrid
