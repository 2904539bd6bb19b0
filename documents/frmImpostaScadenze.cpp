// The payment-schedule editor.
#include "documents/frmImpostaScadenze.h"

#include "controls/forms/Forms.h"
#include "data/AppContext.h"
#include "data/Riporta.h"
#include "data/modAdoCommon.h"
#include "data/modGlobal.h"
#include "data/modLingua.h"
#include "platform/Clock.h"
#include "platform/Database.h"
#include "platform/MsgBox.h"
#include "platform/iGrid.h"
#include "platform/iGridFormat.h"
#include "shell/frmCalendario.h"
#include "shell/UniStrings.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QShowEvent>
#include <QTableView>
#include <algorithm>

namespace {

constexpr const char16_t *kFinestra = u"frmImpostaScadenze";
constexpr const char *kListaMezzi = "MEZZI";
// The window's size in twips, the unit the controls are placed in. It leaves a margin of 120
// around them: the grid gives 120 + 9150 + 120 = 9390 across, the buttons 3855 + 495 + 120 = 4470
// down. Moving a control means changing these too.
constexpr int kLarghezzaTwips = 9390;
constexpr int kAltezzaTwips = 4470;
// The four-digit year lets leggiData read a shown date back without choosing a century.
constexpr const char *kFormatoData = "dd/MM/yyyy";
// Room a drop-down cell's editor needs beside its text for the arrow.
constexpr int kFrecciaLista = 28;
// The schedule has ten entries: an eleventh row would have none to go to.
constexpr const char *kTroppeScadenze = "Un documento pu\u00F2 avere al massimo dieci scadenze";

QString testoData(const QDate &d) { return d.isValid() ? d.toString(QLatin1String(kFormatoData)) : QString(); }

// A due date as typed: the forms the grid reads (dd/mm/yyyy, yyyy-mm-dd) and
// a two-digit year, which stands for 2000 to 2029 or 1930 to 1999.
QDate leggiData(const QString &testo)
{
    QDateTime dt;
    if (iGridFormat::AsDateTime(testo.trimmed(), dt))
        return dt.date();
    static const QRegularExpression breve(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{2})$"));
    const QRegularExpressionMatch m = breve.match(testo.trimmed());
    if (!m.hasMatch())
        return QDate();
    const int aa = m.captured(3).toInt();
    // With 5/3/24 the year is 24, below 30, so the date is 5 March 2024; 5/3/30 gives 1930. A day
    // that does not exist, such as 31/02/25, makes an invalid QDate, which callers detect with
    // isValid().
    return QDate(aa < 30 ? 2000 + aa : 1900 + aa, m.captured(2).toInt(), m.captured(1).toInt());
}

bool acceso(const QVariant &v) { return ValNum(v) != 0; }

} // namespace

// Form_Load runs last because it adds columns to the grid created here. The due rows and the
// document's total are not known yet: CaricaScadenze and SetScadenze bring them.
frmImpostaScadenze::frmImpostaScadenze(AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmImpostaScadenze"));
    setModal(true);
    setFont(Carattere());
    setFixedSize(Pixel(kLarghezzaTwips), Pixel(kAltezzaTwips));

    iGrid1 = Griglia(this, "iGrid", Twips(120, 120, 9150, 3600));
    cmdAggiungiRiga = Pulsante(this, "cmdAggiungiRiga", Twips(120, 3855, 1695, 495));
    cmdEliminaRiga = Pulsante(this, "cmdEliminaRiga", Twips(1935, 3855, 1695, 495));
    cmdAnnulla = Pulsante(this, "cmdAnnulla", Twips(5760, 3855, 1695, 495));
    cmdConferma = Pulsante(this, "cmdConferma", Twips(7575, 3855, 1695, 495));

    connect(cmdAggiungiRiga, &vkMultiButton::Click, this, &frmImpostaScadenze::cmdAggiungiRiga_Click);
    connect(cmdEliminaRiga, &vkMultiButton::Click, this, &frmImpostaScadenze::cmdEliminaRiga_Click);
    connect(cmdConferma, &vkMultiButton::Click, this, &frmImpostaScadenze::cmdConferma_Click);
    connect(cmdAnnulla, &vkMultiButton::Click, this, &frmImpostaScadenze::cmdAnnulla_Click);
    connect(iGrid1, &iGrid::AfterCommitEdit, this, &frmImpostaScadenze::iGrid_AfterCommitEdit);
    connect(iGrid1, &iGrid::BeforeCommitEdit, this, &frmImpostaScadenze::iGrid_BeforeCommitEdit);
    connect(iGrid1, &iGrid::CellDoubleClick, this, &frmImpostaScadenze::iGrid_CellDblClick);

    Riporta(u"Form_Load", kFinestra, [&] { Form_Load(); });
}

frmImpostaScadenze::~frmImpostaScadenze() = default;

// Fills the list of payment means before the columns, since the means column is tied to it by key.
// When the table cannot be opened the list stays empty and the window still loads; the code below
// copes with an empty list.
void frmImpostaScadenze::Form_Load()
{
    iGridComboList &mezzi = iGrid1->ComboLists().Add(kListaMezzi);
    Recordset rs;
    if (ApriRecordset(m_ctx, rs, QStringLiteral("SELECT * FROM MEZZI ORDER BY ME_CODE"))) {
        while (!rs.Eof()) {
            // The cell shows the description and holds the numeric code, which is why riga() reads
            // both the cell's text and its value.
            mezzi.AddItem(NullStr(rs.Value(QStringLiteral("ME_DESCRIZIONE"))), NullVal(rs.Value(QStringLiteral("ME_CODE"))));
            rs.MoveNext();
        }
    }

    using namespace ColonneScadenze;
    iGrid1->AddCol(kDescrizione);
    iGrid1->AddCol(kMezzo);
    iGrid1->SetColComboList(kMezzo, kListaMezzi);
    iGrid1->AddCol(kImporto, QString(), iGridTextFlags::kRight | iGridTextFlags::kSingleLine);
    iGrid1->SetColAlign(kImporto, iGridTextFlags::kRight);
    iGrid1->SetColFormat(kImporto, m_ctx.Formati.FormatoValuta);
    iGrid1->AddCol(kPagato);
    iGrid1->SetColCellType(kPagato, iGridCellType::Check);
    iGrid1->AddCol(kScadenza);
    // This column gets no caption in SetLingua and no width in adattaColonne. It only carries the
    // row's flag from mostraRiga to riga(), and iGrid_AfterCommitEdit updates it.
    iGrid1->AddCol(kElettronico, QString(), iGridTextFlags::kHeaderLeft, -1, -1, false);

    SetLingua();
}

// Needs the columns to exist already, because the headings are set by column key.
void frmImpostaScadenze::SetLingua()
{
    using namespace ColonneScadenze;
    SetCaptionW(this, Traduci(QStringLiteral("SCADENZE")));
    cmdAggiungiRiga->setCaption(Traduci(QStringLiteral("AGGIUNGIRIGA")));
    cmdEliminaRiga->setCaption(Traduci(QStringLiteral("ELIMINARIGA")));
    cmdAnnulla->setCaption(Traduci(QStringLiteral("ANNULLA")));
    cmdConferma->setCaption(Traduci(QStringLiteral("CONFERMA")));
    iGrid1->SetColHeaderText(kDescrizione, Traduci(QStringLiteral("DESCRIZIONE")));
    iGrid1->SetColHeaderText(kMezzo, Traduci(QStringLiteral("MEZZODIPAGAMENTO")));
    iGrid1->SetColHeaderText(kImporto, Traduci(QStringLiteral("IMPORTO")));
    iGrid1->SetColHeaderText(kPagato, Traduci(QStringLiteral("PAGATO")));
    iGrid1->SetColHeaderText(kScadenza, Traduci(QStringLiteral("SCADENZA")));
}

// --- rows --------------------------------------------------------------------

void frmImpostaScadenze::mostraRiga(int r, const RigaEditorScadenza &s)
{
    using namespace ColonneScadenze;
    // Writes the same six columns that riga() reads back: a field added here must be added there,
    // or it is lost at the next delete or confirmation.
    iGrid1->SetCellValue(r, kDescrizione, s.Descrizione);
    // No means at all (an empty list) leaves the cell empty rather than 0.
    const bool nelElenco = iGrid1->ComboLists().Item(kListaMezzi)->FindValue(s.MezPag) > 0;
    // A code other than 0 is kept even when the list does not hold it, so a stored means is not
    // wiped by opening the editor. Code 0 is written only if the list has an entry for it.
    iGrid1->SetCellValue(r, kMezzo, (nelElenco || s.MezPag != 0) ? QVariant(s.MezPag) : QVariant());
    // A zero amount shows as an empty cell.
    iGrid1->SetCellValue(r, kImporto,
                         s.Importo.isZero() ? QVariant() : QVariant::fromValue(s.Importo));
    iGrid1->SetCellValue(r, kPagato, s.Pagato ? 1 : 0);
    iGrid1->SetCellValue(r, kScadenza, testoData(s.DataScadenza));
    iGrid1->SetCellValue(r, kElettronico, s.Elettronico ? 1 : 0);
}

void frmImpostaScadenze::mostraRighe(const std::vector<RigaEditorScadenza> &righe)
{
    // Clear() takes the rows away but must leave the columns, which mostraRiga addresses by key
    // straight afterwards.
    iGrid1->BeginUpdate();
    iGrid1->Clear();
    for (const RigaEditorScadenza &s : righe)
        mostraRiga(iGrid1->AddRow(), s);
    iGrid1->EndUpdate();
}

Currency frmImpostaScadenze::importo(int r) const
{
    const QVariant v = iGrid1->CellValue(r, ColonneScadenze::kImporto);
    // Amounts written by mostraRiga or accepted by iGrid_BeforeCommitEdit are already Currency and
    // are taken as they are. Other values go through their text, and text that does not parse
    // counts as zero.
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>();
    Currency c;
    return Currency::parse(NullStr(v).trimmed(), c) ? c : Currency();
}

RigaEditorScadenza frmImpostaScadenze::riga(int r) const
{
    using namespace ColonneScadenze;
    RigaEditorScadenza s;
    s.Descrizione = NullStr(iGrid1->CellValue(r, kDescrizione));
    s.MezPag = qint32(ValNum(iGrid1->CellValue(r, kMezzo)));
    s.DescMezzo = iGrid1->CellText(r, kMezzo);
    s.Importo = importo(r);
    // A cell without a readable date gives an invalid QDate, not an error.
    s.DataScadenza = leggiData(NullStr(iGrid1->CellValue(r, kScadenza)));
    s.Pagato = acceso(iGrid1->CellValue(r, kPagato));
    s.Elettronico = acceso(iGrid1->CellValue(r, kElettronico));
    return s;
}

std::vector<RigaEditorScadenza> frmImpostaScadenze::Righe() const
{
    std::vector<RigaEditorScadenza> righe;
    // Grid rows count from 1 and the vector from 0, so grid row 3 becomes righe[2].
    // cmdEliminaRiga_Click relies on this shift and on no row being skipped.
    for (int r = 1; r <= iGrid1->RowCount(); ++r)
        righe.push_back(riga(r));
    return righe;
}

void frmImpostaScadenze::CaricaScadenze(const TabellaScadenze &scadenze)
{
    mostraRighe(RigheEditorDaScadenze(scadenze));
}

Currency frmImpostaScadenze::TotaleScadenze() const
{
    Currency totale;
    for (int r = 1; r <= iGrid1->RowCount(); ++r)
        totale += importo(r);
    return totale;
}

// Reads the grid itself, so it also works after the window has closed, as long as the object
// lives.
bool frmImpostaScadenze::LeggiScadenze(TabellaScadenze &scadenze) const
{
    return ScadenzeDaEditor(Righe(), scadenze);
}

// --- showing -------------------------------------------------------------------

void frmImpostaScadenze::adattaColonne()
{
    using namespace ColonneScadenze;
    // Fits the columns to their contents first; the steps below only widen them.
    for (const char *k : {kDescrizione, kMezzo, kImporto, kPagato, kScadenza})
        iGrid1->AutoFitCol(k);

    // Empty cells give no measure: the widest means, an amount in the
    // hundred thousands and a date must still fit when typed or picked.
    const QFontMetrics fm(iGrid1->GridFont());
    int mezzo = 0;
    const iGridComboList *lista = iGrid1->ComboLists().Item(kListaMezzi);
    for (int i = 1; i <= lista->Count(); ++i)
        mezzo = std::max(mezzo, fm.horizontalAdvance(lista->ItemText(i)));
    const auto almeno = [&](const char *k, int larghezza) {
        // Never narrows a column: with 90 needed, a width of 60 becomes 90 and one of 120 stays.
        iGrid1->SetColWidth(k, std::max(iGrid1->ColWidth(k), larghezza));
    };
    almeno(kMezzo, mezzo + kFrecciaLista);
    almeno(kImporto, fm.horizontalAdvance(QStringLiteral("000.000,00")) + 16);
    almeno(kScadenza, fm.horizontalAdvance(QStringLiteral("00/00/0000")) + 16);

    // The text takes what the others leave.
    int altre = 0;
    for (const char *k : {kMezzo, kImporto, kPagato, kScadenza})
        altre += iGrid1->ColWidth(k);
    // Ten rows fit the grid's height, so no vertical scroll bar takes room.
    const int libero = iGrid1->width() - 2 * iGrid1->view()->frameWidth() - altre;
    // With a grid 600 wide, a frame of 1 on each side and 350 for the other columns, 248 is left:
    // a description column of 180 grows to 248, while one of 300 keeps its width.
    almeno(kDescrizione, libero);
}

// Call it after CaricaScadenze, because the widths are measured on the rows shown. It returns only
// when the window closes, and the outcome is read from the tag.
void frmImpostaScadenze::SetScadenze(Currency totaleDocumento)
{
    Riporta(u"SetScadenze", kFinestra, [&] {
        adattaColonne();
        m_totaleDocumento = totaleDocumento;
    });
    exec();
}

void frmImpostaScadenze::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window can be shown more than once; only the first time centres it, so a later show does
    // not move it from where the user put it.
    if (m_centrata)
        return;
    m_centrata = true;
    CentraSulloSchermo(*this);
}

void frmImpostaScadenze::avvisa(const QString &testo)
{
    MsgBoxW(testo, MsgBoxStyle::kOk, QString(), QString(), this);
}

// True when no cell is being edited or the pending edit went in. The commands call it first and
// stop on false, since they read the cells and would miss text still in the editor.
bool frmImpostaScadenze::chiudiModifica()
{
    return !iGrid1->IsEditing() || iGrid1->CommitEdit();
}

// --- commands ------------------------------------------------------------------

void frmImpostaScadenze::cmdAggiungiRiga_Click()
{
    Riporta(u"cmdAggiungiRiga_Click", kFinestra, [&] {
        if (!chiudiModifica())
            return;
        if (iGrid1->RowCount() >= kRigheScadenze) {
            avvisa(QString::fromUtf8(kTroppeScadenze));
            return;
        }
        // The new row proposes the first means of the list, the one with the lowest code. With an
        // empty list it passes code 0 and no text, and mostraRiga leaves the cell blank.
        const iGridComboList *lista = iGrid1->ComboLists().Item(kListaMezzi);
        const bool mezzi = lista->Count() > 0;
        const RigaEditorScadenza nuova =
            NuovaRigaEditor(Righe(), mezzi ? qint32(ValNum(lista->ItemValue(1))) : 0,
                            mezzi ? lista->ItemText(1) : QString(), appClock().now().date());
        const int r = iGrid1->AddRow();
        mostraRiga(r, nuova);
        iGrid1->SetCurCell(r, ColonneScadenze::kDescrizione);
        iGrid1->SetFocus();
    });
}

void frmImpostaScadenze::cmdEliminaRiga_Click()
{
    Riporta(u"cmdEliminaRiga_Click", kFinestra, [&] {
        if (!chiudiModifica())
            return;
        std::vector<RigaEditorScadenza> righe = Righe();
        const int corrente = iGrid1->CurRow();
        // Works on a copy of the rows, so a refusal leaves the grid untouched. Row 3 of the grid
        // is index 2 here.
        if (!EliminaRigaEditor(righe, corrente - 1)) {
            avvisa(QString::fromUtf8(kTestoUltimaScadenza));
            return;
        }
        // A current row outside the grid ends here, before anything is redrawn.
        if (corrente <= 0 || corrente > iGrid1->RowCount())
            return;
        // Read before mostraRighe, which empties the grid.
        const int colonna = iGrid1->CurCol();
        mostraRighe(righe);
        // The cursor keeps its row number, now the row that followed, or goes to the last one:
        // deleting row 4 of 4 gives min(4, 3) = 3.
        if (iGrid1->RowCount() > 0)
            iGrid1->SetCurCell(std::min(corrente, iGrid1->RowCount()), colonna > 0 ? colonna : 1);
    });
}

void frmImpostaScadenze::cmdConferma_Click()
{
    Riporta(u"cmdConferma_Click", kFinestra, [&] {
        if (!chiudiModifica())
            return;
        QString messaggio;
        // The window stays open until the check on the sum of the amounts against the document's
        // total passes.
        if (!VerificaTotaleScadenze(TotaleScadenze(), m_totaleDocumento, m_ctx.Formati.FormatoValuta, messaggio)) {
            avvisa(messaggio);
            return;
        }
        // The only place that sets the tag to OK, which ImpostaScadenze takes as the confirmation.
        m_tag = QStringLiteral("OK");
        QDialog::accept();
    });
}

void frmImpostaScadenze::cmdAnnulla_Click()
{
    m_tag.clear();
    QDialog::reject();
}

// Qt comes here for Esc and for the title bar's close button, so both count as a cancel.
void frmImpostaScadenze::reject()
{
    m_tag.clear();
    QDialog::reject();
}

// --- grid events ---------------------------------------------------------------

void frmImpostaScadenze::iGrid_BeforeCommitEdit(iGridBeforeCommitEditArgs &e)
{
    // Checks the typed text by column and swaps in the value to store: an amount becomes a
    // Currency, and a date such as 5/3/24 becomes 05/03/2024. Columns not named here pass
    // unchecked.
    Riporta(u"iGrid_BeforeCommitEdit", kFinestra, [&] {
        using namespace ColonneScadenze;
        const QString colonna = iGrid1->ColKey(e.col);
        const char *rifiuto = nullptr;
        if (colonna == kDescrizione) {
            if (e.newText.trimmed().isEmpty())
                rifiuto = "DESCRIZIONENECESSARIA";
        } else if (colonna == kImporto) {
            Currency c;
            if (Currency::parse(e.newText.trimmed(), c))
                e.newValue = QVariant::fromValue(c);
            else
                rifiuto = "DATONONVALIDO";
        } else if (colonna == kScadenza) {
            const QDate d = leggiData(e.newText);
            if (d.isValid())
                e.newValue = testoData(d);
            else
                rifiuto = "DATONONVALIDO";
        }
        if (rifiuto) {
            e.result = iGridEditResult::Cancel;
            avvisa(Traduci(QLatin1String(rifiuto)));
        }
    });
}

void frmImpostaScadenze::iGrid_AfterCommitEdit(int row, int col)
{
    Riporta(u"iGrid_AfterCommitEdit", kFinestra, [&] {
        using namespace ColonneScadenze;
        if (iGrid1->ColKey(col) != kMezzo)
            return;
        const qint32 codice = qint32(ValNum(iGrid1->CellValue(row, col)));
        Recordset rs;
        // An unknown code or a failed query leaves the row's flags as they were.
        if (!ApriRecordset(m_ctx, rs, QStringLiteral("SELECT * FROM MEZZI WHERE ME_CODE=?"), {codice}) || rs.Eof())
            return;
        RigaEditorScadenza s = riga(row);
        // MezzoScelto works on a copy of the row and only the two flags are written back: another
        // field it changed would not reach the grid.
        MezzoScelto(s, qint32(rs.Long(QStringLiteral("ME_GIORNISCADENZA"))), rs.Str(QStringLiteral("ME_MP")));
        iGrid1->SetCellValue(row, kPagato, s.Pagato ? 1 : 0);
        iGrid1->SetCellValue(row, kElettronico, s.Elettronico ? 1 : 0);
    });
}

void frmImpostaScadenze::iGrid_CellDblClick(iGridDoubleClickArgs &e)
{
    Riporta(u"iGrid_CellDblClick", kFinestra, [&] {
        if (iGrid1->ColKey(e.col) != ColonneScadenze::kScadenza)
            return;
        e.doDefault = false;
        frmCalendario calendario(this);
        calendario.SetData(leggiData(NullStr(iGrid1->CellValue(e.row, e.col))));
        calendario.exec();
        // The tag only tells whether a date was picked; the value comes from Data(). Without a
        // valid date the cell keeps what it had.
        if (leggiData(calendario.tag()).isValid())
            iGrid1->SetCellValue(e.row, e.col, testoData(calendario.Data()));
    });
}

// Runs the editor on a schedule and returns true once it is confirmed and read back. The order
// matters: rows first, then SetScadenze, which blocks until the user is done. On a cancel
// `scadenze` is not touched.
bool ImpostaScadenze(AppContext &ctx, TabellaScadenze &scadenze, Currency totaleDocumento, QWidget *parent)
{
    frmImpostaScadenze dlg(ctx, parent);
    dlg.CaricaScadenze(scadenze);
    dlg.SetScadenze(totaleDocumento);
    if (dlg.tag() != QLatin1String("OK"))
        return false;
    return dlg.LeggiScadenze(scadenze);
}
