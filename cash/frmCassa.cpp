// The cash book window.
#include "cash/frmCassa.h"

#include "cash/RigheGriglia.h"
#include "controls/forms/CheckedDateEdit.h"
#include "controls/forms/Forms.h"
#include "controls/layout/autoStyle.h"
#include "data/AppContext.h"
#include "data/Riporta.h"
#include "data/modAdoCommon.h"
#include "data/modCombo.h"
#include "data/modGlobal.h"
#include "data/modLingua.h"
#include "lists/frmPrintIGrid.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"
#include "platform/iGrid.h"
#include "platform/iGridFormat.h"
#include "platform/iGridModel.h"
#include "registers/frmCercaClienti.h"
#include "shell/FinestraPrincipale.h"
#include "shell/frmCalendario.h"
#include "shell/UniStrings.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QResizeEvent>
#include <QSignalBlocker>

namespace {

constexpr char16_t kFinestra[] = u"frmCassa";
// Design size in twips, the unit of the Twips() rectangles in creaControlli(). The grid, for
// instance, starts at 180 and is 12075 wide, so it ends at 12255, inside the 12420. The same two
// numbers go to autoStyle, so moving controls beyond them means changing them here as well.
constexpr int kLarghezza = 12420, kAltezza = 6630;
constexpr int kLarghezzaMinima = 11500, kAltezzaMinima = 7200;
constexpr qreal kPuntiGriglia = 8;
const QColor kRosso(255, 0, 0);

namespace Col {
// Each string is both the key of a grid column and the name by which the rest of the window reads
// and writes cells. The same keys, taken back from the grid, tell RigheGriglia::Leggi which fields
// to load.
const QString CA_ID = QStringLiteral("CA_ID"), CA_CAUSALE = QStringLiteral("CA_CAUSALE"),
              CA_TIPO = QStringLiteral("CA_TIPO"), CA_DATA = QStringLiteral("CA_DATA"),
              CA_CLI_FOR_ID = QStringLiteral("CA_CLI_FOR_ID"), CLIENTE = QStringLiteral("CLIENTE"),
              CA_DESCRIZIONE = QStringLiteral("CA_DESCRIZIONE"), CA_TIPODOC = QStringLiteral("CA_TIPODOC"),
              CA_NUMDOC = QStringLiteral("CA_NUMDOC"), CA_LETT_DOC = QStringLiteral("CA_LETT_DOC"),
              CA_DATDOC = QStringLiteral("CA_DATDOC"), CA_DOC_ID = QStringLiteral("CA_DOC_ID"),
              CA_IMPORTO = QStringLiteral("CA_IMPORTO"), CA_MEZPAG = QStringLiteral("CA_MEZPAG"),
              CA_SCADENZA = QStringLiteral("CA_SCADENZA"), CA_PAGATO = QStringLiteral("CA_PAGATO"),
              CA_NOTA = QStringLiteral("CA_NOTA");
}
// Names that tie a combo list filled in Form_Load() to the column that uses it in creaColonne().
const QString kCausali = QStringLiteral("CAUSALI"), kTipi = QStringLiteral("TIPI"),
              kTipiDoc = QStringLiteral("TIPIDOC"), kMezzi = QStringLiteral("MEZZI");
// Row tag of a row changed since it was loaded or saved. segnaModificata() sets it, movimento()
// turns it into Modificato and a successful save clears it.
const QString kModificata = QStringLiteral("*");

// The grid's columns: key, header at creation, language key of the header.
struct Colonna
{
    // A reference to one of the Col strings, which live as long as the program, so the table holds
    // no copies.
    const QString &key;
    const char *intestazione;
    // Null where the header has no translation: SetLingua() skips the entry, so CA_ID keeps its
    // "#" and the two hidden columns stay without a header.
    const char *chiave;
};
// The order here is the order of the columns in the grid. Code elsewhere finds columns by key, so
// an entry can move without touching the handlers.
const Colonna kColonne[] = {
    {Col::CA_ID, "#", nullptr},
    {Col::CA_CAUSALE, "caus", "CAUSALEMOVIMENTO"},
    {Col::CA_TIPO, "tipo", "TIPOMOVIMENTO"},
    {Col::CA_DATA, "dat", "DATA"},
    {Col::CA_CLI_FOR_ID, "", nullptr},
    {Col::CLIENTE, "cli", "CLIENTEFORNITORE"},
    {Col::CA_DESCRIZIONE, "descr", "DESCRIZIONE"},
    {Col::CA_TIPODOC, "tipodoc", "TIPODOCUMENTO"},
    {Col::CA_NUMDOC, "numdoc", "NUMERODOCUMENTO"},
    {Col::CA_LETT_DOC, "lettdoc", "LETTDOC"},
    {Col::CA_DATDOC, "datdoc", "DATADOCUMENTO"},
    {Col::CA_DOC_ID, "", nullptr},
    {Col::CA_IMPORTO, "imp.", "IMPORTO"},
    {Col::CA_MEZPAG, "mezzo", "MEZZODIPAGAMENTO"},
    {Col::CA_SCADENZA, "scad", "SCADENZA"},
    {Col::CA_PAGATO, "paga", "PAGATO"},
    {Col::CA_NOTA, "not", "ANNOTAZIONIRIFERIMENTI"},
};

QString tr_(const char *chiave) { return Traduci(QLatin1String(chiave)); }

// Turns a cell into a date and drops any time of day. Null, blank text and values that cannot be
// read as a date all come back as no value, so callers have one case to handle.
std::optional<QDate> dataDi(const QVariant &v)
{
    QDateTime t;
    if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()))
        return std::nullopt;
    if (!iGridFormat::AsDateTime(v, t) || !t.isValid())
        return std::nullopt;
    return t.date();
}

// A date typed by the user: the stored or shown forms, or d/m/yyyy.
std::optional<QDate> dataDigitata(const QString &testo)
{
    // The forms iGridFormat knows are tried first; the explicit patterns below are a second chance
    // for text it refuses.
    const QString t = testo.trimmed();
    QDateTime dt;
    if (iGridFormat::AsDateTime(t, dt) && dt.isValid())
        return dt.date();
    for (const char *f : {"d/M/yyyy", "d/M/yy", "d-M-yyyy", "d.M.yyyy"}) {
        QDate d = QDate::fromString(t, QLatin1String(f));
        if (d.isValid()) {
            // Qt puts a two-digit year in the 1900s, so with d/M/yy the text 5/3/24 arrives as
            // 1924 and is moved to 2024, while 5/3/60 stays 1960.
            if (d.year() < 1950)
                d = d.addYears(100);
            return d;
        }
    }
    return std::nullopt;
}

// Money in a cell: a stored number, or the text the user typed.
Currency denaro(const QVariant &v)
{
    // An empty amount counts as zero, which CheckRow() then treats as a row still to be completed.
    if (v.isNull())
        return Currency();
    // Numbers skip the text parser. Amounts typed by the user take the text path below, because
    // iGrid_BeforeCommitEdit() hands the grid formatted text and not a number.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return Currency::fromDouble(v.toDouble());
    Currency c;
    // Strict parsing comes first; text it refuses goes through ValNum, so this function gives an
    // amount for whatever the cell holds and reports no error.
    return Currency::parse(v.toString().trimmed(), c) ? c : Currency::fromDouble(ValNum(v.toString()));
}

// Reads ids, codes and document numbers. Null gives 0, which for CA_ID marks a row that has not
// been stored yet.
qint64 intero(const QVariant &v)
{
    if (v.isNull())
        return 0;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    // Text that is not a whole number as it stands goes through the same function that filtri()
    // uses for the document number box.
    return ok ? n : Cassa::NumeroIniziale(v.toString());
}

// A tick can arrive as a bool or as a number from the database. Any number other than 0 is a tick,
// so 1 and -1 both count; null and text that is not a number do not.
bool spuntato(const QVariant &v)
{
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && d != 0;
}

} // namespace

frmCassa *frmCassa::Mostra(AppContext &ctx, FinestraPrincipale &principale)
{
    return MostraUnica<frmCassa>(principale, Presentazione::Ingrandita, [&ctx] { return new frmCassa(ctx); });
}

// The controls must exist before Form_Load() fills them. Their signals are already connected by
// then, so whatever Form_Load() changes can reach the handlers.
frmCassa::frmCassa(AppContext &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmCassa"));
    setFont(Carattere());
    setWindowTitle(QStringLiteral("gestione cassa"));
    resize(Pixel(kLarghezza), Pixel(kAltezza));
    // The lowest height is 7200 less 600, that is 6600 twips, just under the design height of
    // 6630, so the window can open at its design size.
    setMinimumSize(Pixel(kLarghezzaMinima), Pixel(kAltezzaMinima) - Pixel(600));
    creaControlli();
    Riporta(u"Form_Load", kFinestra, [&] { Form_Load(); });
}

void frmCassa::creaControlli()
{
    // The index is the label's identity: SetLingua() translates labels by position, so a number
    // used here must match the entry at that position in its table.
    auto etichetta = [&](int i, QWidget *p, const QRect &geo, const char *testo) {
        Label_Bexa_[i] = Etichetta(p, qPrintable(QStringLiteral("Label_Bexa%1").arg(i)), geo, QString::fromUtf8(testo));
    };
    auto data = [&](QWidget *p, const char *nome, const QRect &geo) {
        auto *d = new CheckedDateEdit(p);
        d->setObjectName(QLatin1String(nome));
        d->setGeometry(geo);
        return d;
    };

    etichetta(0, this, Twips(180, 60, 1455, 285), "da data");
    dpDaData = data(this, "dpDaData", Twips(180, 360, 1455, 315));
    etichetta(1, this, Twips(1740, 60, 1455, 285), "a data");
    dpAData = data(this, "dpAData", Twips(1740, 360, 1455, 315));
    etichetta(8, this, Twips(3300, 60, 3660, 285), "descrizione");
    txDescrizione = Casella(this, "txDescrizione", Twips(3300, 360, 3660, 315), 100);
    etichetta(9, this, Twips(7080, 60, 5175, 285), "cliente/fornitore");
    cbCLienti = Lista(this, "cbCLienti", Twips(7080, 360, 5175, 315), true);

    // With spunta the frame carries a check box and starts unticked. Qt disables the controls
    // inside an unticked frame, and filtri() ignores them until the user ticks it.
    auto cornice = [&](const char *nome, const QRect &geo, const char *testo, bool spunta) {
        QGroupBox *g = Cornice(this, nome, geo, QString::fromUtf8(testo));
        g->setCheckable(spunta);
        if (spunta)
            g->setChecked(false);
        return g;
    };
    // Controls inside a frame are placed relative to that frame, not to the window, hence the
    // small coordinates of the lists and boxes that follow.
    frCausale = cornice("frCausale", Twips(180, 720, 1875, 705), "causale movimento", true);
    cbCausale = Lista(frCausale, "cbCausale", Twips(90, 300, 1695, 315), false);
    frTipoMov = cornice("frTipoMov", Twips(2160, 720, 1575, 705), "tipo movimento", true);
    cbTipo = Lista(frTipoMov, "cbTipo", Twips(90, 300, 1395, 315), false);
    frMezzo = cornice("frMezzo", Twips(3840, 720, 1875, 705), "mezzo pagamento", true);
    cbMezzo = Lista(frMezzo, "cbMezzo", Twips(90, 300, 1695, 315), false);

    frDocumento = cornice("frDocumento", Twips(5820, 720, 3555, 1695), "documento", true);
    etichetta(4, frDocumento, Twips(90, 240, 1620, 255), "da data");
    dpDaDataDoc = data(frDocumento, "dpDaDataDoc", Twips(90, 480, 1620, 315));
    etichetta(5, frDocumento, Twips(1830, 240, 1620, 255), "a data");
    dpADataDoc = data(frDocumento, "dpADataDoc", Twips(1830, 480, 1620, 315));
    etichetta(2, frDocumento, Twips(90, 870, 1620, 255), "tipo documento");
    cbTipoDocumento = Lista(frDocumento, "cbTipoDocumento", Twips(90, 1110, 1620, 315), false);
    etichetta(3, frDocumento, Twips(1800, 870, 1725, 255), "numero documento");
    txNumFat = Casella(frDocumento, "txNumFat", Twips(1800, 1110, 960, 315), 8);
    txNumFat->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Scritta(frDocumento, "Label", Twips(2775, 1110, 150, 315), QStringLiteral("/"), Qt::AlignCenter);
    txLetterale = Casella(frDocumento, "txLetterale", Twips(2940, 1110, 525, 315), 4);

    frScadenza = cornice("frScadenza", Twips(180, 1500, 3555, 855), "scadenza", true);
    etichetta(6, frScadenza, Twips(90, 240, 1620, 255), "da data");
    dpDaDataSca = data(frScadenza, "dpDaDataSca", Twips(90, 480, 1620, 315));
    etichetta(7, frScadenza, Twips(1830, 240, 1620, 255), "a data");
    dpADataSca = data(frScadenza, "dpADataSca", Twips(1830, 480, 1620, 315));

    frPagamento = cornice("frPagamento", Twips(3840, 1500, 1875, 855), "pagamento", false);
    const char *opzioni[] = {"tutti", "pagato", "non pagato"};
    // The options are 210 twips apart, at 210, 420 and 630; the last is 225 high and ends at 855,
    // exactly the height of the frame. A fourth option would need a taller frame.
    for (int i = 0; i < 3; ++i)
        opPagato[i] = Opzione(frPagamento, qPrintable(QStringLiteral("opPagato%1").arg(i)),
                              Twips(120, 210 + i * 210, 1680, 225), QString::fromUtf8(opzioni[i]));
    opPagato[0]->setChecked(true);

    cmdAggiorna = Pulsante(this, "cmdAggiorna", Twips(9480, 780, 2775, 1635), QStringLiteral("aggiorna lista"));

    m_grid = ::Griglia(this, "iGrid", Twips(180, 2460, 12075, 3495));
    m_grid->SetGridFont(CarattereDesign());
    m_grid->SetGridFontSize(kPuntiGriglia);

    cmdAggiungi = Pulsante(this, "cmdAggiungi", Twips(180, 6060, 1695, 435), QStringLiteral("aggiungi"));
    cmdElimina = Pulsante(this, "cmdElimina", Twips(1980, 6060, 1695, 435), QStringLiteral("elimina"));
    cmdSalva = Pulsante(this, "cmdSalva", Twips(3780, 6060, 1695, 435), QStringLiteral("salva"));
    cmdStampa = Pulsante(this, "cmdStampa", Twips(6840, 6060, 1695, 435), QStringLiteral("stampa lista"));
    // Nothing is selected or changed yet. Selecting a row enables the delete button; an edit or a
    // deletion enables the save button.
    cmdElimina->setEnabled(false);
    cmdSalva->setEnabled(false);
    etichetta(10, this, Twips(9600, 6180, 1080, 285), "totale");
    // SetLingua() translates labels 0 to 9, so this caption stays as it is set here.
    Label_Bexa_[10]->setText(QStringLiteral("Totale"));
    lbTotale = Valore(this, "lbTotale", Twips(10740, 6150, 1515, 315), Carattere(true), QStringLiteral("0,00"),
                      Qt::AlignRight | Qt::AlignVCenter);

    connect(cmdAggiorna, &vkMultiButton::Click, this, &frmCassa::cmdAggiorna_Click);
    connect(cmdAggiungi, &vkMultiButton::Click, this, &frmCassa::cmdAggiungi_Click);
    connect(cmdElimina, &vkMultiButton::Click, this, &frmCassa::cmdElimina_Click);
    connect(cmdSalva, &vkMultiButton::Click, this, &frmCassa::cmdSalva_Click);
    connect(cmdStampa, &vkMultiButton::Click, this, &frmCassa::cmdStampa_Click);
    connect(m_grid, &iGrid::RequestEdit, this, &frmCassa::iGrid_RequestEdit);
    connect(m_grid, &iGrid::BeforeCommitEdit, this, &frmCassa::iGrid_BeforeCommitEdit);
    connect(m_grid, &iGrid::AfterCommitEdit, this, &frmCassa::iGrid_AfterCommitEdit);
    connect(m_grid, &iGrid::CurCellChange, this, &frmCassa::iGrid_CurCellChange);
    connect(m_grid, &iGrid::CellDoubleClick, this, &frmCassa::iGrid_DblClick);
    // Qt emits this signal for changes made by code as well as by typing, which is why Form_Load()
    // blocks it and cbCLienti_Change() guards against re-entry.
    connect(cbCLienti, &QComboBox::editTextChanged, this, &frmCassa::cbCLienti_Change);

    m_autoStyle = new autoStyle(this);
    m_autoStyle->ReadProperties(PropertyBag{{QStringLiteral("getParentWidth"), kLarghezza},
                                            {QStringLiteral("getParentHeight"), kAltezza},
                                            {QStringLiteral("ResizeEnabled"), true}});
    // After each resize the grid goes back to its fixed font size, whatever autoStyle did to the
    // controls.
    connect(m_autoStyle, &autoStyle::AfterResised, this,
            [this](double &, double &) { m_grid->SetGridFontSize(kPuntiGriglia); });
}

// The order matters: the combo lists are created first, then the columns that name them, then the
// translated captions, and last the column widths that depend on those captions.
void frmCassa::Form_Load()
{
    {
        // Filling and clearing the combo changes its text. Without the blocker each change would
        // run cbCLienti_Change() and start the auto-completion while the window is still loading.
        const QSignalBlocker b(cbCLienti);
        FillClienti(m_ctx, cbCLienti, QString());
        cbCLienti->setCurrentIndex(-1);
        cbCLienti->setEditText(QString());
    }
    RigaCorrente = 0;

    iGridComboLists &liste = m_grid->ComboLists();
    // Each list reference is filled before the next Add(), so nothing here relies on it staying
    // valid once further lists are added.
    iGridComboList &causali = liste.Add(kCausali);
    Recordset rs;
    // If the query fails the lists stay empty and loading goes on. The same recordset serves the
    // three queries, so it is closed after each one.
    if (ApriRecordset(m_ctx, rs, QStringLiteral("SELECT CC_CODE, CC_DESCRIZIONE FROM CAUSALICASSA ORDER BY CC_CODE"))) {
        for (; !rs.Eof(); rs.MoveNext()) {
            const qint32 code = qint32(rs.Long(QStringLiteral("CC_CODE")));
            // The entry shows the description and carries the code. Cells of this column hold the
            // code, and movimento() reads that same code back for saving.
            causali.AddItem(rs.Str(QStringLiteral("CC_DESCRIZIONE")), code);
            cbCausale->addItem(rs.Str(QStringLiteral("CC_DESCRIZIONE")), code);
        }
        rs.close();
    }
    if (cbCausale->count() > 0)
        cbCausale->setCurrentIndex(0);

    iGridComboList &tipi = liste.Add(kTipi);
    tipi.AddItem(tr_("ENTRATA"), QString::fromLatin1(Cassa::kEntrata));
    tipi.AddItem(tr_("USCITA"), QString::fromLatin1(Cassa::kUscita));
    // Income must stay the first entry and expense the second: filtri() picks the type from the
    // position in this list, not from the data stored with it.
    cbTipo->addItem(tr_("ENTRATA"), QString::fromLatin1(Cassa::kEntrata));
    cbTipo->addItem(tr_("USCITA"), QString::fromLatin1(Cassa::kUscita));
    cbTipo->setCurrentIndex(0);

    // The type list carries each type's code with its entry: there is no
    // limit on how many types the shop has.
    cbTipoDocumento->addItem(QStringLiteral("- tutti -"), QString());
    iGridComboList &tipiDoc = liste.Add(kTipiDoc);
    if (ApriRecordset(m_ctx, rs, QStringLiteral("SELECT DOC_CODICE, DOC_DESCRIZIONE FROM DOCUMENTI ORDER BY DOC_DESCRIZIONE"))) {
        for (; !rs.Eof(); rs.MoveNext()) {
            // Codes are trimmed here, and movimento() trims CA_TIPODOC when it reads a row, so
            // padding in the table does not make one type look like two.
            const QString code = rs.Str(QStringLiteral("DOC_CODICE")).trimmed();
            tipiDoc.AddItem(rs.Str(QStringLiteral("DOC_DESCRIZIONE")), code);
            cbTipoDocumento->addItem(rs.Str(QStringLiteral("DOC_DESCRIZIONE")), code);
        }
        rs.close();
    }
    cbTipoDocumento->setCurrentIndex(0);

    iGridComboList &mezzi = liste.Add(kMezzi);
    if (ApriRecordset(m_ctx, rs, QStringLiteral("SELECT ME_CODE, ME_DESCRIZIONE FROM MEZZI ORDER BY ME_DESCRIZIONE"))) {
        for (; !rs.Eof(); rs.MoveNext()) {
            const qint32 code = qint32(rs.Long(QStringLiteral("ME_CODE")));
            mezzi.AddItem(rs.Str(QStringLiteral("ME_DESCRIZIONE")), code);
            cbMezzo->addItem(rs.Str(QStringLiteral("ME_DESCRIZIONE")), code);
        }
        rs.close();
    }
    // No payment method is preselected. Ticking the frame without choosing one therefore sets no
    // condition, since filtri() wants an index of 0 or more.
    cbMezzo->setCurrentIndex(-1);

    creaColonne();

    // The date is taken once, so the three ranges agree even if midnight passes while loading. On
    // 17 March each range runs from 10 March to 17 March.
    const QDate oggi = appClock().now().date();
    for (CheckedDateEdit *d : {dpDaData, dpDaDataDoc, dpDaDataSca})
        d->setValue(oggi.addDays(-7));
    for (CheckedDateEdit *d : {dpAData, dpADataDoc, dpADataSca})
        d->setValue(oggi);
    // The headers must have their final text before the loop below measures them; otherwise the
    // widths would fit the short creation headers.
    SetLingua();
    // The empty list shows its headers whole.
    for (int c = 1; c <= m_grid->ColCount(); ++c)
        m_grid->AutoFitCol(c);
}

void frmCassa::creaColonne()
{
    iGrid &g = *m_grid;
    for (const Colonna &c : kColonne) {
        // These two columns carry ids along with the row without showing them. The customer id is
        // what movimento() reads, while the visible CLIENTE column holds just the name.
        const bool nascosta = c.key == Col::CA_CLI_FOR_ID || c.key == Col::CA_DOC_ID;
        g.AddCol(c.key, QString::fromUtf8(c.intestazione), iGridTextFlags::kHeaderLeft, -1, -1, !nascosta);
    }
    // These four columns store codes; the named lists turn them into the text on screen and offer
    // the choices while editing.
    g.SetColComboList(Col::CA_CAUSALE, kCausali);
    g.SetColComboList(Col::CA_TIPO, kTipi);
    g.SetColComboList(Col::CA_TIPODOC, kTipiDoc);
    g.SetColComboList(Col::CA_MEZPAG, kMezzi);
    g.SetColCellType(Col::CA_PAGATO, iGridCellType::Check);
    g.SetColAlign(Col::CA_IMPORTO, iGridTextFlags::kRight);
    g.SetColHeaderFlags(Col::CA_IMPORTO, iGridTextFlags::kRight);
    // The same format is used for the total and for amounts typed by the user, so all three look
    // alike.
    g.SetColFormat(Col::CA_IMPORTO, m_ctx.Formati.FormatoValuta);
    // This affects the display alone: a row added here also holds the time of day in CA_DATA,
    // which stays in the cell.
    g.SetColFormat(Col::CA_DATA, QStringLiteral("dd/mm/yyyy"));
    g.SetColFormat(Col::CA_DATDOC, QStringLiteral("dd/mm/yyyy"));
    g.SetColFormat(Col::CA_SCADENZA, QStringLiteral("dd/mm/yyyy"));
}

void frmCassa::SetLingua()
{
    SetCaptionW(this, tr_("GESTIONECASSA"));
    // The position in this table is the label number given in creaControlli(): 0 and 1 are the
    // movement dates, 4 and 5 the document dates, 6 and 7 the due dates. A new label must be
    // inserted with that in mind.
    const char *etichette[] = {"DADATA", "ADATA", "TIPODOCUMENTO", "NUMERODOCUMENTO", "DADATA",
                               "ADATA",  "DADATA", "ADATA",        "DESCRIZIONE",     "CLIENTEFORNITORE"};
    for (int i = 0; i < 10; ++i)
        Label_Bexa_[i]->setText(tr_(etichette[i]));
    frCausale->setTitle(tr_("CAUSALEMOVIMENTO"));
    frTipoMov->setTitle(tr_("TIPOMOVIMENTO"));
    frMezzo->setTitle(tr_("MEZZODIPAGAMENTO"));
    frDocumento->setTitle(tr_("DOCUMENTO"));
    frScadenza->setTitle(tr_("SCADENZA"));
    frPagamento->setTitle(tr_("PAGAMENTO"));
    SetCaptionW(opPagato[0], tr_("TUTTI"));
    SetCaptionW(opPagato[1], tr_("PAGATO"));
    SetCaptionW(opPagato[2], tr_("NONPAGATO"));
    cmdAggiorna->setCaption(tr_("AVVIARICERCA"));
    cmdAggiungi->setCaption(tr_("AGGIUNGIRIGA"));
    cmdElimina->setCaption(tr_("ELIMINARIGA"));
    cmdStampa->setCaption(tr_("STAMPALISTAMOVIMENTI"));
    cmdSalva->setCaption(tr_("SALVADATI"));
    for (const Colonna &c : kColonne)
        if (c.chiave)
            m_grid->SetColHeaderText(c.key, tr_(c.chiave));
}

// Collects the search conditions without touching the grid. The movement dates, the description,
// the payment state and the customer are read every time; the other groups count only while their
// frame is ticked, and otherwise keep the defaults of Filtri.
Cassa::Filtri frmCassa::filtri() const
{
    Cassa::Filtri f;
    f.DaData = dpDaData->value();
    f.AData = dpAData->value();
    // A ticked filter whose list has nothing chosen sets no condition.
    if (frCausale->isChecked() && cbCausale->currentIndex() >= 0)
        f.Causale = cbCausale->currentData().toInt();
    // Relies on the order in which Form_Load() adds the two types: position 0 is income.
    if (frTipoMov->isChecked() && cbTipo->currentIndex() >= 0)
        f.Tipo = cbTipo->currentIndex() == 0 ? QString::fromLatin1(Cassa::kEntrata) : QString::fromLatin1(Cassa::kUscita);
    if (frMezzo->isChecked() && cbMezzo->currentIndex() >= 0)
        f.Mezzo = cbMezzo->currentData().toInt();
    f.Documento = frDocumento->isChecked();
    if (f.Documento) {
        f.DaDataDoc = dpDaDataDoc->value();
        f.ADataDoc = dpADataDoc->value();
        // Entry 0 is "- tutti -", so a type is set from position 1 onwards.
        if (cbTipoDocumento->currentIndex() > 0)
            f.TipoDoc = cbTipoDocumento->currentData().toString();
        f.NumDoc = Cassa::NumeroIniziale(txNumFat->text());
        f.LettDoc = txLetterale->text().trimmed();
    }
    f.Scadenza = frScadenza->isChecked();
    if (f.Scadenza) {
        f.DaDataSca = dpDaDataSca->value();
        f.ADataSca = dpADataSca->value();
    }
    f.Pagato = opPagato[1]->isChecked()   ? Cassa::FiltroPagato::Pagato
               : opPagato[2]->isChecked() ? Cassa::FiltroPagato::NonPagato
                                          : Cassa::FiltroPagato::Tutti;
    f.Descrizione = txDescrizione->text();
    // The combo is editable, and its index can still point at the last chosen entry after the user
    // has typed something else. The customer counts only if the text still equals that entry; half
    // a name sets no customer condition.
    if (cbCLienti->currentIndex() >= 0 && cbCLienti->currentText() == cbCLienti->itemText(cbCLienti->currentIndex()))
        f.Cliente = cbCLienti->currentData().toLongLong();
    return f;
}

void frmCassa::cmdAggiorna_Click()
{
    RiportaIn(QStringLiteral(" in Quindaro.frmCassa.cmdAggiorna_Click"), [&] {
        QVariantList params;
        // The filters and the SQL are ready before the grid is cleared, so a failure while
        // preparing them leaves the old list on screen.
        const QString sql = Cassa::SqlLista(filtri(), params);
        MouseBusy();
        m_grid->Clear();
        m_grid->BeginUpdate();
        // A year of movements is read in one pass straight into the grid;
        // should that fail, the recordset reads it again and tells the user
        // what went wrong.
        QStringList chiavi;
        // The keys follow the column order because the model finds a cell by its position in the
        // row: the first key fills cell 0, which is column 1 of the grid. Totalizza() depends on
        // the same correspondence.
        for (int c = 1; c <= m_grid->ColCount(); ++c)
            chiavi << m_grid->ColKey(c);
        std::vector<iGridRow> righe;
        bool letto = RigheGriglia::Leggi(m_ctx.Conn, sql, params, chiavi, righe);
        if (letto) {
            // The rows are handed over, not copied, so righe must not be used after this.
            m_grid->model()->replaceRows(std::move(righe));
        } else {
            Recordset rs;
            letto = ApriRecordset(m_ctx, rs, sql, params);
            if (letto) {
                m_grid->FillFromRecordset(rs);
                rs.close();
            }
        }
        // If both ways of reading fail the grid stays empty, the widths are left alone and the
        // total below comes out as zero.
        if (letto) {
            for (int c = 1; c <= m_grid->ColCount(); ++c)
                m_grid->AutoFitCol(c);
        }
        // Zero means that no row is being edited. It is set before the cursor moves, so the old
        // row number is not checked against the new list.
        RigaCorrente = 0;
        Totalizza();
        m_grid->EndUpdate();
        m_grid->SetCurRow(0);
        RigaCorrente = 0;
        // Disabled explicitly, because iGrid_CurCellChange() returns at once when it is told of
        // row 0 while RigaCorrente is already 0.
        cmdElimina->setEnabled(false);
        MouseNormal();
    });
    // Repeated outside the block so that the busy cursor is also removed when the block ends
    // before its own call.
    MouseNormal();
}

// The one place where a grid row becomes a Movimento; CheckRow() and cmdSalva_Click() both judge
// rows through it. Row numbers start at 1.
Cassa::Movimento frmCassa::movimento(int r) const
{
    const iGrid &g = *m_grid;
    Cassa::Movimento m;
    m.Id = intero(g.CellValue(r, Col::CA_ID));
    m.Tipo = g.CellValue(r, Col::CA_TIPO).toString().trimmed();
    m.Causale = qint32(intero(g.CellValue(r, Col::CA_CAUSALE)));
    // A missing date becomes an invalid QDate, which cmdSalva_Click() looks for before it writes.
    // The document date below stays optional instead, because a movement may have no document.
    m.Data = dataDi(g.CellValue(r, Col::CA_DATA)).value_or(QDate());
    m.CliFor = intero(g.CellValue(r, Col::CA_CLI_FOR_ID));
    m.Descrizione = NullStr(g.CellValue(r, Col::CA_DESCRIZIONE));
    m.TipoDoc = g.CellValue(r, Col::CA_TIPODOC).toString().trimmed();
    m.NumDoc = intero(g.CellValue(r, Col::CA_NUMDOC));
    m.LettDoc = g.CellValue(r, Col::CA_LETT_DOC).toString();
    m.DatDoc = dataDi(g.CellValue(r, Col::CA_DATDOC));
    m.Importo = denaro(g.CellValue(r, Col::CA_IMPORTO));
    m.MezPag = qint32(intero(g.CellValue(r, Col::CA_MEZPAG)));
    m.Scadenza = dataDi(g.CellValue(r, Col::CA_SCADENZA)).value_or(QDate());
    m.Pagato = spuntato(g.CellValue(r, Col::CA_PAGATO));
    m.Nota = g.CellValue(r, Col::CA_NOTA).toString();
    m.Modificato = g.RowTag(r) == kModificata;
    // A hidden row is a deleted one: cmdElimina_Click() hides rows and the save removes them.
    // Hiding a row for another reason would mark it for deletion.
    m.Eliminato = !g.RowVisible(r);
    return m;
}

// Element i is grid row i + 1, hidden rows included. cmdSalva_Click() uses this to get from a
// movement back to its row, so no row may be left out.
std::vector<Cassa::Movimento> frmCassa::Movimenti() const
{
    std::vector<Cassa::Movimento> out;
    out.reserve(size_t(m_grid->RowCount()));
    for (int r = 1; r <= m_grid->RowCount(); ++r)
        out.push_back(movimento(r));
    return out;
}

// Income is added and the rest subtracted, so 100,00 in and 30,00 out show 70,00. In the same pass
// the amounts of expense rows are coloured red.
void frmCassa::Totalizza()
{
    // Runs after every edit over a year of rows: the two cells that make the
    // total are read where the grid keeps them, without copies, and a colour
    // is written only where it changes, all of them repainted at once.
    iGridModel &m = *m_grid->model();
    // Grid columns count from 1 and model cells from 0. A missing column gives a negative index
    // here and the function stops before reading anything.
    const int cTipo = m_grid->ColIndex(Col::CA_TIPO) - 1, cImporto = m_grid->ColIndex(Col::CA_IMPORTO) - 1;
    if (cTipo < 0 || cImporto < 0)
        return;
    const QColor nero(Qt::black);
    // Stands for a cell the row does not have, since a row may hold fewer cells than the grid has
    // columns.
    const QVariant vuota;
    Currency totale;
    int primaCambiata = -1, ultimaCambiata = -1;
    QString testo;
    const int righe = m.rowCount();
    for (int r = 0; r < righe; ++r) {
        const iGridRow &riga = m.row(r);
        const QVariant &vTipo = size_t(cTipo) < riga.cells.size() ? riga.cells[size_t(cTipo)] : vuota;
        QStringView tipo;
        if (vTipo.typeId() == QMetaType::QString) {
            tipo = QStringView(*static_cast<const QString *>(vTipo.constData())).trimmed();
        } else {
            // testo is declared outside the loop because tipo is only a view of it: a local string
            // here would be gone before the comparisons below.
            testo = vTipo.toString();
            tipo = QStringView(testo).trimmed();
        }
        const bool uscita = tipo == QLatin1String(Cassa::kUscita);
        const iGridCellStyle *stile = m.style(r, cImporto);
        const QColor colore = stile ? stile->foreColor : QColor();
        // An unset colour already counts as black, so income rows that were never red get no style
        // of their own. A row changed from expense to income is red and is set back to black.
        if (uscita ? colore != kRosso : (colore.isValid() && colore != nero)) {
            m.styleForWrite(r, cImporto).foreColor = uscita ? kRosso : nero;
            if (primaCambiata < 0)
                primaCambiata = r;
            // One range covers all changes: if rows 3 and 40 changed, a single signal repaints 3
            // to 40 instead of one per row.
            ultimaCambiata = r;
        }
        // Deleted rows are still coloured but do not enter the total.
        if (!riga.visible)
            continue;
        const Currency importo =
            denaro(size_t(cImporto) < riga.cells.size() ? riga.cells[size_t(cImporto)] : vuota);
        if (tipo == QLatin1String(Cassa::kEntrata))
            totale += importo;
        else
            totale -= importo;
    }
    if (primaCambiata >= 0)
        emit m.dataChanged(m.index(primaCambiata, cImporto), m.index(ultimaCambiata, cImporto));
    lbTotale->setText(iGridFormat::Format(totale.toDouble(), m_ctx.Formati.FormatoValuta));
}

// Says whether the row being edited may be left: it needs a description and an amount other than
// zero. No current row, or a deleted one, passes.
bool frmCassa::CheckRow()
{
    // The list may have become shorter than the remembered row, say row 12 with 10 rows left. The
    // grid's own cursor then replaces it, so this check can change RigaCorrente.
    if (m_grid->RowCount() < RigaCorrente)
        RigaCorrente = m_grid->CurRow();
    if (RigaCorrente <= 0)
        return true;
    const Cassa::Movimento m = movimento(RigaCorrente);
    if (m.Eliminato)
        return true;
    return !m.Descrizione.trimmed().isEmpty() && !m.Importo.isZero();
}

// The common end of a change, whether typed or chosen in a dialog. Code that writes cells for the
// user must call it, or the row is not tagged for saving and the total stays old.
void frmCassa::segnaModificata(int row)
{
    m_grid->SetRowTag(row, kModificata);
    cmdSalva->setEnabled(true);
    cmdElimina->setEnabled(true);
    Totalizza();
}

// These cells are not typed in: the date is set when the row is added and the customer is chosen
// by double click.
void frmCassa::iGrid_RequestEdit(iGridRequestEditArgs &e)
{
    const QString key = m_grid->ColKey(e.col);
    if (key == Col::CA_ID || key == Col::CA_DATA || key == Col::CLIENTE)
        e.cancel = true;
}

// Either refuses the typed text with a message or puts the value to be stored in e.newValue.
// Columns not named here are accepted as they are.
void frmCassa::iGrid_BeforeCommitEdit(iGridBeforeCommitEditArgs &e)
{
    const QString key = m_grid->ColKey(e.col);
    auto rifiuta = [&](const char *chiave) {
        MsgBoxW(tr_(chiave), MsgBoxStyle::kOk, QString(), QString(), this);
        e.result = iGridEditResult::Cancel;
    };
    const QString testo = e.newValue.toString();
    if (key == Col::CA_DESCRIZIONE) {
        const QString t = testo.trimmed().left(100);
        // An empty description is refused at once, as CheckRow() would otherwise hold the cursor
        // on the row later.
        if (t.isEmpty())
            return rifiuta("DESCRIZIONENECESSARIA");
        e.newValue = t;
    } else if (key == Col::CA_NOTA) {
        e.newValue = testo.trimmed().left(100);
    } else if (key == Col::CA_LETT_DOC) {
        e.newValue = testo.trimmed().left(5);
    } else if (key == Col::CA_IMPORTO) {
        Currency c;
        if (!Currency::parse(testo.trimmed(), c))
            return rifiuta("DATONONVALIDO");
        // The amount is stored as formatted text, which denaro() parses again when totalling and
        // saving. Zero is accepted here, but CheckRow() does not let the user leave a row with it.
        e.newValue = iGridFormat::Format(c.toDouble(), m_ctx.Formati.FormatoValuta);
    } else if (key == Col::CA_NUMDOC) {
        const QString t = testo.trimmed();
        bool ok = t.isEmpty();
        const qint64 n = t.toLongLong(&ok);
        // An empty box clears the number. Otherwise it must be a whole number from 0 up: 007 is
        // stored as 7, while 12a and -3 are refused.
        if (!t.isEmpty() && (!ok || n < 0))
            return rifiuta("DATONONVALIDO");
        e.newValue = t.isEmpty() ? QVariant() : QVariant(n);
    } else if (key == Col::CA_DATDOC) {
        // The document date may be cleared; null is what dataDi() later reads as no date.
        if (testo.trimmed().isEmpty()) {
            e.newValue = QVariant();
            return;
        }
        const auto d = dataDigitata(testo);
        if (!d)
            return rifiuta("DATONONVALIDO");
        e.newValue = *d;
    } else if (key == Col::CA_SCADENZA) {
        // A due date is required: a row without one cannot be stored.
        const auto d = dataDigitata(testo);
        if (!d)
            return rifiuta("DATONONVALIDO");
        e.newValue = *d;
    }
}

void frmCassa::iGrid_AfterCommitEdit(int row, int)
{
    Riporta(u"iGrid_AfterCommitEdit", kFinestra, [&] { segnaModificata(row); });
}

// Lets the cursor change row only when the row being left is complete. RigaCorrente is that row,
// and it moves on only after the check.
void frmCassa::iGrid_CurCellChange(int row, int)
{
    if (row == RigaCorrente)
        return;
    // RigaCorrente is kept here, so a row left unfinished is still checked the next time the user
    // goes to another row or saves.
    if (row == 0) {
        cmdElimina->setEnabled(false);
        return;
    }
    if (RigaCorrente < 1 || CheckRow()) {
        RigaCorrente = row;
        cmdElimina->setEnabled(true);
        return;
    }
    // The row being edited holds the cursor until it is complete.
    const int riga = RigaCorrente;
    // The move back is queued so that the grid first finishes the change it is reporting. The
    // resulting event names RigaCorrente and ends at the first test. The row count is tested again
    // because rows may have gone in the meantime.
    QMetaObject::invokeMethod(this, [this, riga] {
        if (riga <= m_grid->RowCount())
            m_grid->SetCurRow(riga);
    }, Qt::QueuedConnection);
}

void frmCassa::iGrid_DblClick(iGridDoubleClickArgs &e)
{
    Riporta(u"iGrid_DblClick", kFinestra, [&] {
        const QString key = m_grid->ColKey(e.col);
        if (e.row <= 0)
            return;
        if (key == Col::CLIENTE) {
            e.doDefault = false;
            frmCercaClienti cerca(m_ctx, this);
            cerca.exec();
            // An empty tag means nothing was chosen, and the row stays unchanged and untagged.
            if (cerca.tag().isEmpty())
                return;
            // The id and the name must be written together: the id is what gets saved, the name is
            // what the user sees.
            m_grid->SetCellValue(e.row, Col::CA_CLI_FOR_ID, cerca.tag().toLongLong());
            // The two name fields are joined with a blank, and the outer trim removes it when the
            // second is empty: "Alfa" and "" give "Alfa".
            m_grid->SetCellValue(e.row, Col::CLIENTE,
                                 (cerca.CellaCorrente(QStringLiteral("CLI_RAGSOC")).trimmed() + QLatin1Char(' ')
                                  + cerca.CellaCorrente(QStringLiteral("CLI_RAGSOC2")).trimmed())
                                     .trimmed());
            segnaModificata(e.row);
        } else if (key == Col::CA_DATDOC || key == Col::CA_SCADENZA) {
            e.doDefault = false;
            frmCalendario cal(this);
            // The calendar opens on the date already in the cell, if there is one.
            if (const auto d = dataDi(m_grid->CellValue(e.row, key)))
                cal.SetData(*d);
            cal.exec();
            if (cal.tag().isEmpty())
                return;
            m_grid->SetCellValue(e.row, key, cal.Data());
            segnaModificata(e.row);
        }
    });
}

void frmCassa::cmdAggiungi_Click()
{
    Riporta(u"cmdAggiungi_Click", kFinestra, [&] {
        // An open edit is committed first so that CheckRow() sees what the user has just typed. If
        // the text is refused, no row is added.
        if (m_grid->IsEditing() && !m_grid->CommitEdit())
            return;
        if (!CheckRow())
            return;
        const QDateTime adesso = appClock().now();
        const int r = m_grid->AddRow();
        // The new row has no id and no tag; cmdSalva_Click() counts it among the rows to write
        // because its id reads as 0. These starting values leave the description and the amount
        // for the user to fill in.
        m_grid->SetCellValue(r, Col::CA_TIPO, QString::fromLatin1(Cassa::kEntrata));
        m_grid->SetCellValue(r, Col::CA_CAUSALE, 1);
        m_grid->SetCellValue(r, Col::CA_MEZPAG, 1);
        // Built from hour, minute and second, so the milliseconds of the clock are dropped.
        m_grid->SetCellValue(r, Col::CA_DATA, QDateTime(adesso.date(), QTime(adesso.time().hour(),
                                                                              adesso.time().minute(),
                                                                              adesso.time().second())));
        m_grid->SetCellValue(r, Col::CA_SCADENZA, adesso.date());
        m_grid->SetCurCell(r, Col::CA_TIPO);
        m_grid->SetFocus();
        // Makes the new row the current one even if SetCurCell() has not reported the move. If it
        // has, RigaCorrente is already r and the call does nothing.
        iGrid_CurCellChange(r, m_grid->ColIndex(Col::CA_TIPO));
        Totalizza();
    });
}

void frmCassa::cmdElimina_Click()
{
    Riporta(u"cmdElimina_Click", kFinestra, [&] {
        const int r = m_grid->CurRow();
        if (r <= 0)
            return;
        if (MsgBoxW(tr_("CONFERMIELIMINAZIONE"), MsgBoxStyle::kConfirm, QStringLiteral("Quindaro"), QString(), this)
            != MsgBoxAnswer::kYes)
            return;
        // An edit still open on the row is dropped before the row disappears.
        m_grid->CancelEdit();
        // The row is hidden, not removed, because the save must still find its id to delete it.
        // cmdSalva_Click() takes it out of the grid once the save has succeeded.
        m_grid->SetRowVisible(r, false);
        cmdSalva->setEnabled(true);
        m_grid->SetCurRow(0);
        RigaCorrente = 0;
        cmdElimina->setEnabled(false);
        // A deleted row no longer counts.
        Totalizza();
    });
}

void frmCassa::cmdSalva_Click()
{
    RiportaIn(QStringLiteral(" in Quindaro.frmCassa.cmdSalva_Click"), [&] {
        // The text in an open editor belongs to the save, so it is committed first; a refused
        // value stops everything.
        if (m_grid->IsEditing() && !m_grid->CommitEdit())
            return;
        if (!CheckRow()) {
            MsgBoxW(tr_("DATONONVALIDO"), MsgBoxStyle::kOk, QString(), QString(), this);
            return;
        }
        std::vector<Cassa::Movimento> righe = Movimenti();
        // Every row to be written needs its dates: a row without them would
        // stop the save half way.
        for (size_t i = 0; i < righe.size(); ++i) {
            const Cassa::Movimento &m = righe[i];
            // Written are the rows without an id and those tagged as changed. An untouched row
            // with id 45 is skipped, even if its dates are missing.
            const bool scritta = !m.Eliminato && (m.Id <= 0 || m.Modificato);
            if (scritta && (!m.Data.isValid() || !m.Scadenza.isValid() || m.Descrizione.trimmed().isEmpty())) {
                MsgBoxW(tr_("DATONONVALIDO"), MsgBoxStyle::kOk, QString(), QString(), this);
                // Element i is row i + 1, so the cursor lands on the row that stopped the save.
                m_grid->SetCurRow(int(i) + 1);
                return;
            }
        }
        MouseBusy();
        const Cassa::EsitoSalvataggio esito = Cassa::Salva(m_ctx, righe, appClock().now());
        MouseNormal();
        if (!esito.Riuscito) {
            // Nothing of this save is in the table: the user may save again.
            throw AppError(Errori::kDatabase, QStringLiteral("salvataggio non eseguito, nessuna riga "
                                                                       "scritta: ")
                                                            + esito.Errore);
        }
        const int corrente = m_grid->CurRow();
        m_grid->BeginUpdate();
        // From the bottom up, so that removing a row does not shift those still to be visited and
        // righe[r - 1] keeps matching row r. With rows 2 and 4 of 5 deleted, row 4 goes first and
        // row 2 is still row 2.
        for (int r = m_grid->RowCount(); r >= 1; --r) {
            const Cassa::Movimento &m = righe[size_t(r - 1)];
            if (m.Eliminato) {
                m_grid->RemoveRow(r);
                continue;
            }
            // After the save righe carries the id of each row; new rows get theirs here, so that a
            // second save does not take them for new again.
            if (intero(m_grid->CellValue(r, Col::CA_ID)) != m.Id)
                m_grid->SetCellValue(r, Col::CA_ID, m.Id);
            m_grid->SetRowTag(r, QString());
        }
        m_grid->EndUpdate();
        RigaCorrente = 0;
        // Removed rows may leave the old cursor position past the end: with the cursor on 5 and 3
        // rows left, the selection is cleared.
        if (corrente > m_grid->RowCount())
            m_grid->SetCurRow(0);
        cmdSalva->setEnabled(false);
        Totalizza();
    });
    // Also restores the cursor when the block stopped between MouseBusy() and its own
    // MouseNormal().
    MouseNormal();
}

void frmCassa::cmdStampa_Click()
{
    Riporta(u"cmdStampa_Click", kFinestra,
            [&] { frmPrintIGrid::ShowPrint(m_ctx, *m_grid, QStringLiteral("Gestione cassa"), false, this); });
}

void frmCassa::cbCLienti_Change()
{
    // Auto-completion may change the combo's text, which emits the same signal again. The flag
    // makes that nested call return at once instead of completing its own result.
    if (m_aggiornandoCliente)
        return;
    m_aggiornandoCliente = true;
    Riporta(u"cbCLienti_Change", kFinestra, [&] { AutoCompleteCassa(m_ctx, cbCLienti, false); });
    m_aggiornandoCliente = false;
}
