// The document search window and its two prints.
#include "documents/frmCercaDocumenti.h"

#include "controls/forms/CheckedDateEdit.h"
#include "controls/forms/Forms.h"
#include "controls/layout/autoStyle.h"
#include "data/AppContext.h"
#include "data/Riporta.h"
#include "data/modAdoCommon.h"
#include "data/modArticoli.h"
#include "data/modCombo.h"
#include "data/modGlobal.h"
#include "data/modLingua.h"
#include "documents/RicercaDocumenti.h"
#include "documents/StampaDocumento.h"
#include "documents/frmFatturazione.h"
#include "platform/AppError.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"
#include "platform/iGrid.h"
#include "registers/StampaElenchi.h"
#include "reports/Page.h"
#include "shell/ModIni.h"
#include "shell/PDFModule.h"
#include "shell/Sound.h"
#include "shell/UniStrings.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScopeGuard>

using Quindaro::Page;

namespace {

// Finds stored documents by type, number, letter, period and customer and lists them in a grid
// that loads its rows as it is scrolled. A normal search and the one for open delivery notes build
// different SQL but fill the grid through riempiGriglia. From the list the user picks one
// document, whose id is left in m_tag, prints the ticked ones through a document window each, or
// prints the list itself. The list print calls back into this window for rows and pages, and those
// handlers rely on RigaStampa and the logo being set before the report starts. The two dates are
// read from the settings on loading and written back when the window is destroyed.
constexpr char16_t kFinestra[] = u"frmCercaDocumenti";
constexpr int kLarghezzaTwips = 11835;
constexpr int kAltezzaTwips = 6735;
constexpr qreal kPuntiGriglia = 8;
constexpr int kLarghezzaSel = 15;
// The customer name column of the printed list, whatever the template says.
constexpr qint32 kLarghezzaRagSoc = 3500;
constexpr int kBeepHz = 500, kBeepMs = 300;
// A logo is a small picture; a file that would decode to more than this is
// no logo.
constexpr qint64 kPixelMassimiLogo = 25'000'000;

const QString kSezione = QStringLiteral("RICERCADOCUMENTI");
const QString kDataInizio = QStringLiteral("DATAINIZIO");
const QString kDataFine = QStringLiteral("DATAFINE");
const QString kFormatoData = QStringLiteral("dd/MM/yyyy");

// The grid's columns, in their order; the print and the row imports read
// them by key.
namespace Col {
const QString TD_ID = QStringLiteral("TD_ID"), SEL = QStringLiteral("SEL"), TD_TIPO = QStringLiteral("TD_TIPO"),
              TD_DATDOC = QStringLiteral("TD_DATDOC"), TD_NUMERO = QStringLiteral("TD_NUMERO"),
              TD_LETT = QStringLiteral("TD_LETT"), TD_RAGSOC = QStringLiteral("TD_RAGSOC"),
              TD_INDIRIZZO = QStringLiteral("TD_INDIRIZZO"), TD_CITTA = QStringLiteral("TD_CITTA"),
              TD_IMPONIBILE = QStringLiteral("TD_IMPONIBILE"), TD_TOTALE = QStringLiteral("TD_TOTALE");
// Positions counted from 1, for the places that work with a column number instead of a key. They
// hold only while creaColonne adds TD_ID first and SEL second.
constexpr int kNumeroId = 1, kNumeroSel = 2;
}

// A date as the settings file keeps it, or none.
std::optional<QDate> dataImpostata(const QString &testo)
{
    const QString t = testo.trimmed();
    // The first form is the one testoData writes; the second also takes a day or month without its
    // leading zero, such as 5/3 and the year. Empty or unreadable text matches neither, and
    // caricaDate then leaves that picker cleared.
    for (const char *formato : {"dd/MM/yyyy", "d/M/yyyy"}) {
        const QDate d = QDate::fromString(t, QLatin1String(formato));
        if (d.isValid())
            return d;
    }
    return std::nullopt;
}

QString testoData(const CheckedDateEdit *picker)
{
    // A picker without a date gives empty text, which dataImpostata reads back as no date.
    const std::optional<QDate> d = picker->value();
    return d ? d->toString(kFormatoData) : QString();
}

} // namespace

frmCercaDocumenti::frmCercaDocumenti(AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::WindowMaximizeButtonHint),
      m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmCercaDocumenti"));
    setModal(true);
    setFont(Carattere());
    setWindowTitle(QStringLiteral("ricerca documenti"));
    resize(Pixel(kLarghezzaTwips), Pixel(kAltezzaTwips));
    // The controls must exist before Form_Load, which fills them and runs the first search.
    creaControlli();
    Riporta(u"Form_Load", kFinestra, [&] { Form_Load(); });
}

frmCercaDocumenti::~frmCercaDocumenti()
{
    // The pickers are still alive here, since QObject deletes the children after this body has
    // run, so Form_Unload can read their dates. The dates are saved when the window is destroyed,
    // not when it is merely closed.
    Riporta(u"Form_Unload", kFinestra, [&] { Form_Unload(); });
}

void frmCercaDocumenti::creaControlli()
{
    const QFont pulsanti = CarattereDesign();
    UniLabel[1] = Etichetta(this, "UniLabel1", Twips(120, 120, 2895, 240), QStringLiteral("tipo documento"));
    cbTipoDoc = Lista(this, "cbTipoDoc", Twips(120, 360, 2895, 315), false);
    UniLabel[2] = Etichetta(this, "UniLabel2", Twips(3135, 120, 2055, 240), QStringLiteral("numero documento"));
    txNumFat = Casella(this, "txNumFat", Twips(3135, 360, 1215, 315));
    txNumFat->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txLetterale = Casella(this, "txLetterale", Twips(4410, 360, 780, 315), 4);
    UniLabel[3] = Etichetta(this, "UniLabel3", Twips(5310, 120, 1875, 240), QStringLiteral("da data"));
    dpDataFat = new CheckedDateEdit(this);
    dpDataFat->setObjectName(QStringLiteral("dpDataFat"));
    dpDataFat->setGeometry(Twips(5310, 360, 1875, 315));
    UniLabel[4] = Etichetta(this, "UniLabel4", Twips(7305, 120, 1875, 240), QStringLiteral("a data"));
    dpADataDocumento = new CheckedDateEdit(this);
    dpADataDocumento->setObjectName(QStringLiteral("dpADataDocumento"));
    dpADataDocumento->setGeometry(Twips(7305, 360, 1875, 315));
    UniLabel[0] = Etichetta(this, "UniLabel0", Twips(120, 780, 5070, 240), QStringLiteral("cliente"));
    cbClienti = Lista(this, "cbClienti", Twips(120, 1020, 5070, 315), true);
    cmdCerca = Pulsante(this, "cmdCerca", Twips(9960, 300, 1755, 495), QStringLiteral("avvia ricerca"),
                        AspettoPulsante::WindowsXP, pulsanti);
    iGridCerca = ::Griglia(this, "iGridCerca", Twips(120, 1500, 11595, 4440));
    // Read-only to begin with; iGridCerca_CurCellChange opens editing when the current cell enters
    // the tick column and shuts it again elsewhere.
    iGridCerca->SetCellsEditable(false);
    iGridCerca->SetRowMode(true);
    iGridCerca->SetGridFontSize(kPuntiGriglia);
    cmdStampa = Pulsante(this, "cmdStampa", Twips(120, 6090, 2535, 495), QStringLiteral("stampa elenco documenti"),
                         AspettoPulsante::WindowsXP, pulsanti);
    cmdStampaSelezionati = Pulsante(this, "cmdStampaSelezionati", Twips(2775, 6090, 2895, 495),
                                    QStringLiteral("stampa documenti selezionati"), AspettoPulsante::WindowsXP,
                                    pulsanti);
    cmdSeleziona = Pulsante(this, "cmdSeleziona", Twips(8280, 6090, 1635, 495), QStringLiteral("seleziona"),
                            AspettoPulsante::WindowsXP, pulsanti);
    cmdAnnulla = Pulsante(this, "cmdAnnulla", Twips(10080, 6090, 1635, 495), QStringLiteral("annulla"),
                          AspettoPulsante::WindowsXP, pulsanti);
    // Never shown: it holds the decoded logo between caricaLogo and the page handler, which takes
    // the picture's size from it.
    picLogo = new QLabel(this);
    picLogo->setObjectName(QStringLiteral("picLogo"));
    picLogo->hide();

    // Each pair starts with the control that ended the pair before; Qt builds one chain from them
    // only in this order.
    setTabOrder(cbTipoDoc, txNumFat);
    setTabOrder(txNumFat, txLetterale);
    setTabOrder(txLetterale, dpDataFat);
    setTabOrder(dpDataFat, dpADataDocumento);
    setTabOrder(dpADataDocumento, cbClienti);
    setTabOrder(cbClienti, cmdCerca);
    setTabOrder(cmdCerca, iGridCerca);

    connect(cmdCerca, &vkMultiButton::Click, this, &frmCercaDocumenti::cmdCerca_Click);
    connect(cmdSeleziona, &vkMultiButton::Click, this, &frmCercaDocumenti::cmdSeleziona_Click);
    connect(cmdAnnulla, &vkMultiButton::Click, this, &frmCercaDocumenti::cmdAnnulla_Click);
    connect(cmdStampa, &vkMultiButton::Click, this, &frmCercaDocumenti::cmdStampa_Click);
    connect(cmdStampaSelezionati, &vkMultiButton::Click, this, &frmCercaDocumenti::cmdStampaSelezionati_Click);
    connect(iGridCerca, &iGrid::CurCellChange, this, &frmCercaDocumenti::iGridCerca_CurCellChange);
    connect(iGridCerca, &iGrid::CellDoubleClick, this, &frmCercaDocumenti::iGridCerca_CellDoubleClick);
    // textEdited comes from typing and not from setText, and QLineEdit emits it before
    // textChanged, which leads to editTextChanged. The flag is therefore already set when
    // cbClienti_Change looks at it.
    connect(cbClienti->lineEdit(), &QLineEdit::textEdited, this, [this] { m_clientiDigitato = true; });
    connect(cbClienti, &QComboBox::editTextChanged, this, &frmCercaDocumenti::cbClienti_Change);

    m_autoStyle = new autoStyle(this);
    m_autoStyle->ReadProperties(PropertyBag{{QStringLiteral("getParentWidth"), kLarghezzaTwips},
                                            {QStringLiteral("getParentHeight"), kAltezzaTwips},
                                            {QStringLiteral("ResizeEnabled"), true}});
    // The proportional layout scales every font; the result list keeps its size.
    connect(m_autoStyle, &autoStyle::AfterResised, this,
            [this](double &, double &) { iGridCerca->SetGridFontSize(kPuntiGriglia); });
}

void frmCercaDocumenti::SetLingua()
{
    SetCaptionW(this, Traduci(QStringLiteral("RICERCADOCUMENTI")));
    // The keys follow the indexes of UniLabel, not the places on screen: 0 is the customer, 1 the
    // type, 2 the number, 3 and 4 the two dates. A key moved here would land on another label.
    const char *chiavi[] = {"CLIENTE", "TIPODOCUMENTO", "NUMERODOCUMENTO", "DADATA", "ADATA"};
    for (int i = 0; i < 5; ++i)
        UniLabel[i]->setText(Traduci(QLatin1String(chiavi[i])));
    cmdCerca->setCaption(Traduci(QStringLiteral("AVVIARICERCA")));
    cmdSeleziona->setCaption(Traduci(QStringLiteral("SELEZIONARIGA")));
    cmdAnnulla->setCaption(Traduci(QStringLiteral("ANNULLA")));
    cmdStampa->setCaption(Traduci(QStringLiteral("STAMPALISTADOCUMENTI")));
}

void frmCercaDocumenti::Form_Load()
{
    // The order counts: the search at the end reads the dates and the type set by these calls and
    // fills the columns that creaColonne adds.
    SetLingua();
    caricaDate();
    riempiTipi();
    creaColonne();
    {
        // The names of every customer, without dropping the list down.
        const QSignalBlocker b(cbClienti);
        // With the combo's signals blocked, emptying the text does not run cbClienti_Change; the
        // names are loaded once, by the direct call that follows.
        cbClienti->setEditText(QString());
        AutoCompleteClienti(m_ctx, cbClienti, true);
    }
    // The window thus starts with a list already in it, limited by the stored dates if there are
    // any. CercaDDTAperti replaces that list with its own before the window is shown.
    cmdCerca_Click();
}

void frmCercaDocumenti::caricaDate()
{
    const QDate oggi = appClock().now().date();
    // Both pickers get a starting day, 30 days back and tomorrow, and are then cleared, so these
    // days do not limit the search by themselves. A limit is set again below only from a stored
    // date that can be read.
    dpDataFat->setValue(oggi.addDays(-30));
    dpDataFat->clear();
    dpADataDocumento->setValue(oggi.addDays(1));
    dpADataDocumento->clear();
    if (const auto d = dataImpostata(GetIni(kDataInizio, QString(), kSezione)))
        dpDataFat->setValue(*d);
    if (const auto d = dataImpostata(GetIni(kDataFine, QString(), kSezione)))
        dpADataDocumento->setValue(*d);
}

void frmCercaDocumenti::riempiTipi()
{
    cbTipoDoc->clear();
    // Entry 0 means no type filter, because cmdCerca_Click reads the entry's data only for an
    // index above 0.
    cbTipoDoc->addItem(QStringLiteral(" - tutti -") + QString(23, QLatin1Char(' ')), QString());
    Recordset rs;
    // When the query cannot be opened the list keeps just its first entry, and searching without a
    // type still works.
    if (ApriRecordset(m_ctx, rs, QStringLiteral("SELECT DOC_CODICE, DOC_DESCRIZIONE FROM DOCUMENTI ORDER BY DOC_DESCRIZIONE"))) {
        // The entry shows the description; the type's one-letter code rides
        // along with it.
        for (; !rs.Eof(); rs.MoveNext())
            cbTipoDoc->addItem(rs.Str(QStringLiteral("DOC_DESCRIZIONE")), rs.Str(QStringLiteral("DOC_CODICE")).right(1));
        rs.close();
    }
    cbTipoDoc->setCurrentIndex(0);
}

void frmCercaDocumenti::creaColonne()
{
    iGrid &g = *iGridCerca;
    g.AddCol(Col::TD_ID, QString(), iGridTextFlags::kHeaderLeft, -1, -1, false);
    g.AddCol(Col::SEL, QStringLiteral("sel"), iGridTextFlags::kHeaderLeft, -1, kLarghezzaSel);
    // A ticked cell is recognised later by its value "1", in cmdStampaSelezionati_Click.
    g.SetColCellType(Col::SEL, iGridCellType::Check);
    g.AddCol(Col::TD_TIPO, QStringLiteral("t.d."));
    g.AddCol(Col::TD_DATDOC, QStringLiteral("data doc."));
    g.SetColFormat(Col::TD_DATDOC, QStringLiteral("dd/mm/yyyy"));
    g.AddCol(Col::TD_NUMERO, Traduci(QStringLiteral("NUMERODOCUMENTO")));
    g.AddCol(Col::TD_LETT, Traduci(QStringLiteral("LETTDOC")));
    g.AddCol(Col::TD_RAGSOC, Traduci(QStringLiteral("RAGIONESOCIALE")));
    g.AddCol(Col::TD_INDIRIZZO, Traduci(QStringLiteral("INDIRIZZO")));
    g.AddCol(Col::TD_CITTA, Traduci(QStringLiteral("CITTA")));
    for (const QString &k : {Col::TD_IMPONIBILE, Col::TD_TOTALE}) {
        g.AddCol(k, Traduci(k == Col::TD_TOTALE ? QStringLiteral("TOTALE") : QStringLiteral("IMPONIBILE")),
                 iGridTextFlags::kRight);
        g.SetColAlign(k, iGridTextFlags::kRight);
        g.SetColFormat(k, m_ctx.Formati.FormatoValuta);
    }
}

void frmCercaDocumenti::riempiGriglia(const QString &sql, const QVariantList &params)
{
    // Shared, because the function handed to the grid outlives this call: further pages are
    // fetched on scrolling or by FetchAll, and the captured pointer keeps the open query alive
    // until then.
    auto pagine = std::make_shared<PagineDocumenti>();
    // A query that cannot be opened leaves the list as it was; the helper
    // has told the user.
    if (!pagine->Cerca(m_ctx, sql, params))
        return;
    // Begun only once the query is open, so the early return above needs no EndUpdate. From here
    // the guard ends the update on every way out, exceptions included; a first page that fails
    // leaves an empty list, not the old one.
    iGridCerca->BeginUpdate();
    const auto fine = qScopeGuard([&] { iGridCerca->EndUpdate(); });
    // The heads come in as the list is scrolled, so a search that finds
    // every stored document shows its first rows at once.
    if (!iGridCerca->FillFromPages([pagine](Recordset &rs) { return pagine->Pagina(rs); }))
        iGridCerca->Clear();
    // The widths come from the rows loaded so far; pages that arrive later do not cause a new fit
    // here.
    for (int c = 1; c <= iGridCerca->ColCount(); ++c)
        iGridCerca->AutoFitCol(c);
}

void frmCercaDocumenti::cmdCerca_Click()
{
    Riporta(u"cmdCerca_Click", kFinestra, [&] {
        FiltriDocumenti f;
        // Index 0 is the entry for all types and -1 means no entry at all; both leave the type
        // filter at its default.
        if (cbTipoDoc->currentIndex() > 0)
            f.Tipo = cbTipoDoc->currentData().toString();
        f.Numero = txNumFat->text();
        f.Letterale = txLetterale->text();
        f.DaData = dpDataFat->value();
        f.AData = dpADataDocumento->value();
        f.Cliente = cbClienti->currentText();
        // SqlRicercaDocumenti fills this list with the values that belong to the statement it
        // returns, so the two have to travel together to riempiGriglia.
        QVariantList params;
        const QString sql = SqlRicercaDocumenti(m_ctx.Conn, f, params);
        riempiGriglia(sql, params);
    });
}

void frmCercaDocumenti::CercaDDTAperti(qint64 idCliente)
{
    // Fills the list first and then shows the window modally, so it opens on the open delivery
    // notes and the call returns when the user closes it. By then m_tag holds the id of the chosen
    // row, or nothing after a cancel. Pressing the search button meanwhile swaps this list for an
    // ordinary search with the filters on screen.
    RiportaIn(QStringLiteral(" in Quindaro.frmCercaDocumenti.CercaDDTAperti"), [&] {
        // The type list shows what is listed; the query does not read it.
        const int ddt = cbTipoDoc->findData(QStringLiteral("D"));
        // findData gives -1 when no type has the code D, and the type list then stays as it was.
        // Changing the entry starts no search, as only the button is connected to one.
        if (ddt >= 0)
            cbTipoDoc->setCurrentIndex(ddt);
        QVariantList params;
        const QString sql = SqlDDTAperti(idCliente, params);
        riempiGriglia(sql, params);
        exec();
    });
}

void frmCercaDocumenti::cmdSeleziona_Click()
{
    Riporta(u"cmdSeleziona_Click", kFinestra, [&] {
        const int riga = iGridCerca->CurRow();
        // Without a current row the window stays open and nothing is chosen.
        if (riga <= 0)
            return;
        // Set before accept(), because accept() ends the modal loop and the caller can go on to
        // read the choice.
        m_tag = NullStr(iGridCerca->CellValue(riga, Col::TD_ID));
        accept();
    });
}

void frmCercaDocumenti::cmdAnnulla_Click() { reject(); }

void frmCercaDocumenti::reject()
{
    // Esc and the title bar's close button reach QDialog through reject() too, so clearing here
    // and not in cmdAnnulla_Click covers all these ways of leaving without a choice.
    m_tag.clear();
    QDialog::reject();
}

void frmCercaDocumenti::iGridCerca_CellDoubleClick(iGridDoubleClickArgs &e)
{
    // Turns off the grid's own reaction to the double click, which here means choosing the
    // document.
    e.doDefault = false;
    // A row of 0 or less is no document row. The choice itself is made from the grid's current
    // row, as with the button.
    if (e.row > 0)
        cmdSeleziona_Click();
}

void frmCercaDocumenti::iGridCerca_CurCellChange(int row, int col)
{
    Q_UNUSED(row)
    // Only the tick boxes can be changed.
    iGridCerca->SetCellsEditable(col == Col::kNumeroSel);
}

void frmCercaDocumenti::cbClienti_Change()
{
    // Read and reset in one step, so a later change made by code is not mistaken for typing.
    const bool digitato = std::exchange(m_clientiDigitato, false);
    // The last argument is true to load names without dropping the list down. Only typing in a
    // visible window passes false: typed and visible gives false, while text set by code, or any
    // change before the window is shown, gives true.
    AutoCompleteClienti(m_ctx, cbClienti, !digitato || !isVisible());
}

void frmCercaDocumenti::cmdStampaSelezionati_Click()
{
    Riporta(u"cmdStampaSelezionati_Click", kFinestra, [&] {
        // Printing a document shows it: the same right as opening one.
        const std::optional<bool> ha = LeggiPermesso(m_ctx, QStringLiteral("APRIDOCUMENTO"));
        // There are three outcomes: a right that could not be read ends here without this message,
        // a right that is denied shows it, and only a granted one goes on to print.
        if (!ha.value_or(false)) {
            if (ha)
                MsgBoxW(Traduci(QStringLiteral("MANCAPERMESSO")), MsgBoxStyle::kOk, ProgramTitle(), QString(), this);
            return;
        }
        // No FetchAll is needed, unlike in the list print: a row that has not been loaded yet
        // cannot have been ticked.
        for (int r = 1; r <= iGridCerca->RowCount(); ++r) {
            // An empty or null cell becomes text other than "1" and counts as not ticked.
            if (NullStr(iGridCerca->CellValue(r, Col::kNumeroSel)) != QLatin1String("1"))
                continue;
            const qint64 id = NullStr(iGridCerca->CellValue(r, Col::kNumeroId)).toLongLong();
            // A document window of its own for each document, unloaded once
            // it has printed; it reports its own errors.
            auto documento = std::make_unique<frmFatturazione>(m_ctx);
            documento->LoadingData = true;
            documento->ApriDocumento(id, true);
        }
    });
}

// --- the document list ------------------------------------------------------------------

void frmCercaDocumenti::cmdStampa_Click()
{
    Riporta(u"cmdStampa_Click", kFinestra, [&] {
        // The list prints every document found, also those not scrolled to yet.
        iGridCerca->FetchAll();
        // Tested after FetchAll, so the count is that of the whole result. An empty list gives a
        // beep and no report.
        if (iGridCerca->RowCount() == 0) {
            Beep(kBeepHz, kBeepMs);
            return;
        }
        // A new Page replaces the one of the print before. It is a member, so it stays alive after
        // this click returns, and its handlers can capture this because the window owns it.
        P = std::make_unique<Page>();
        P->BeforePrintLine = [this](Quindaro::RowObjects &R, qint32 page, bool &RowsEnded) {
            P_BeforePrintLine(R, page, RowsEnded);
        };
        P->BeforePrintPage = [this](Quindaro::VariableObjects &V, qint32 page, bool IsLastPage) {
            P_BeforePrintPage(V, page, IsLastPage);
        };
        // Both this and the logo must be ready before PrintReport, which calls the handlers. A
        // finished print of 3 rows leaves RigaStampa at 4, and without the reset the next print
        // would end before its first row.
        RigaStampa = 1;
        caricaLogo();
        P->PrintReport(m_ctx.PercorsoDati + QStringLiteral("lista.vkr"), true, CurrentPrinterName());
    });
}

void frmCercaDocumenti::caricaLogo()
{
    // Emptied first, so that each early return below means no logo and never the one of an earlier
    // print.
    m_logo.clear();
    picLogo->clear();
    const QString percorso = PercorsoLogoElenchi();
    const QFileInfo info(percorso);
    if (percorso.isEmpty() || !info.isFile())
        return;
    QImageReader reader(percorso);
    // The reader takes the size from the file's header where the format gives one, so a huge
    // picture is turned away before it is decoded. The product is made in 64 bits because two int
    // sides can overflow: 5000 by 5000 is exactly the limit and passes, 5001 by 5000 does not. An
    // invalid size means it is not known, and the picture is then read anyway.
    const QSize dichiarata = reader.size();
    if (dichiarata.isValid() && qint64(dichiarata.width()) * dichiarata.height() > kPixelMassimiLogo)
        return;
    const QImage immagine = reader.read();
    if (immagine.isNull())
        return;
    picLogo->setPixmap(QPixmap::fromImage(immagine));
    picLogo->resize(immagine.size());
    // Set last, so a path here means that picLogo holds the decoded picture.
    m_logo = percorso;
}

void frmCercaDocumenti::P_BeforePrintLine(Quindaro::RowObjects &R, qint32 page, bool &RowsEnded)
{
    Q_UNUSED(page)
    const int n = iGridCerca->RowCount();
    // Covers a call with no row left to print: the rows are ended and no field is filled.
    if (RigaStampa < 1 || RigaStampa > n) {
        RowsEnded = true;
        return;
    }
    const int r = RigaStampa;
    const iGrid &g = *iGridCerca;
    Page::SetField(QStringLiteral("ROW_C1"), NullStr(g.CellValue(r, Col::TD_TIPO)), R);
    Page::SetField(QStringLiteral("ROW_C2"), NullStr(g.CellValue(r, Col::TD_DATDOC)), R);
    Page::SetField(QStringLiteral("ROW_C3R"), NullStr(g.CellValue(r, Col::TD_NUMERO)), R);
    Page::SetField(QStringLiteral("ROW_C4"), NullStr(g.CellValue(r, Col::TD_LETT)), R);
    // The width is set on every row and on the heading DOC_I5 alike, so the column and its title
    // stay in line.
    R.Item(QStringLiteral("ROW_C5"))->setW(kLarghezzaRagSoc);
    Page::SetField(QStringLiteral("ROW_C5"), NullStr(g.CellValue(r, Col::TD_RAGSOC)), R);
    // The two amounts are taken as the cell's text rather than its value, so that they print in
    // the money format of their columns.
    Page::SetField(QStringLiteral("ROW_C8R"), g.CellText(r, Col::TD_IMPONIBILE), R);
    Page::SetField(QStringLiteral("ROW_C9R"), g.CellText(r, Col::TD_TOTALE), R);
    ++RigaStampa;
    // The end is announced together with the last row, not on a further call. With 3 rows the
    // third call fills row 3, moves RigaStampa to 4 and ends the rows, so no blank line follows.
    if (RigaStampa > n)
        RowsEnded = true;
}

void frmCercaDocumenti::P_BeforePrintPage(Quindaro::VariableObjects &V, qint32 page, bool IsLastPage)
{
    Q_UNUSED(IsLastPage)
    LogoStampa logo;
    // Without both the path and a picture, logo stays empty and CampiAzienda clears the logo
    // field.
    if (!m_logo.isEmpty() && !picLogo->pixmap().isNull()) {
        logo.percorso = m_logo;
        logo.dimensioni = picLogo->pixmap().size();
    }
    // The false leaves out the label in front of the joined fiscal and VAT codes, which the sales
    // documents print.
    CampiAzienda(m_ctx.Azienda, logo, V, false);
    Page::SetField(QStringLiteral("DOC_TITLE"), Traduci(QStringLiteral("LISTADOCUMENTI")), V);
    Page::SetField(QStringLiteral("DOC_DATE"), appClock().now().date().toString(kFormatoData), V);
    Page::SetField(QStringLiteral("DOC_PAGE"), QString::number(page), V);
    // The headings come from the grid, so the paper carries the same translated titles as the
    // screen. Address and city are shown in the grid but have no field in this print.
    const iGrid &g = *iGridCerca;
    Page::SetField(QStringLiteral("DOC_I1"), g.ColHeaderText(Col::TD_TIPO), V);
    Page::SetField(QStringLiteral("DOC_I2"), g.ColHeaderText(Col::TD_DATDOC), V);
    Page::SetField(QStringLiteral("DOC_I3R"), g.ColHeaderText(Col::TD_NUMERO), V);
    Page::SetField(QStringLiteral("DOC_I4"), g.ColHeaderText(Col::TD_LETT), V);
    V.Item(QStringLiteral("DOC_I5"))->setW(kLarghezzaRagSoc);
    Page::SetField(QStringLiteral("DOC_I5"), g.ColHeaderText(Col::TD_RAGSOC), V);
    Page::SetField(QStringLiteral("DOC_I8R"), g.ColHeaderText(Col::TD_IMPONIBILE), V);
    Page::SetField(QStringLiteral("DOC_I9R"), g.ColHeaderText(Col::TD_TOTALE), V);
}

// --- showing and unloading --------------------------------------------------------------

void frmCercaDocumenti::Form_Unload()
{
    PutIni(kDataInizio, testoData(dpDataFat), kSezione);
    PutIni(kDataFine, testoData(dpADataDocumento), kSezione);
}

void frmCercaDocumenti::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A show event comes again whenever the window is shown anew; centring just the first time
    // leaves it where the user has moved it.
    if (m_centrata)
        return;
    m_centrata = true;
    // Falls back on the primary screen; with no screen at all the window stays where it is.
    const QScreen *schermo = screen() ? screen() : QGuiApplication::primaryScreen();
    if (schermo) {
        // The frame's rectangle is used because move() places the frame, title bar included, and
        // not the inner area.
        QRect r = frameGeometry();
        r.moveCenter(schermo->availableGeometry().center());
        move(r.topLeft());
    }
}
