// The customer and supplier register window.
#include "registers/frmClienti.h"

#include "controls/forms/Forms.h"
#include "controls/layout/autoStyle.h"
#include "data/AppContext.h"
#include "data/Riporta.h"
#include "data/modAdoCommon.h"
#include "data/modGlobal.h"
#include "data/modLingua.h"
#include "data/modPaesi.h"
#include "einvoice/FEGlobal.h"
#include "einvoice/modCheckDatiFE.h"
#include "platform/MsgBox.h"
#include "registers/ClientiLogica.h"
#include "registers/TestPIVA.h"
#include "registers/StampaElenchi.h"
#include "registers/frmCercaClienti.h"
#include "shell/UniStrings.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>
#include <iterator>
#include <utility>

namespace {

// Edits one customer or supplier record at a time: CaricaCliente copies it into the controls, and
// leggiScheda gathers them again for checking and saving. The constructor builds the controls,
// connects their change signals and then fills the lists. The window's state lives in its
// controls: the hidden lbID holds the record's id, and an enabled cmdSalva means there are unsaved
// edits. Programmatic changes fire the same signals as the user's, so loading and clearing must
// switch cmdSalva off at their end. New, search and close ask for confirmation while it is
// enabled.
constexpr int kLarghezzaTwips = 11880;
constexpr int kAltezzaTwips = 8400;
constexpr int kLarghezzaMinimaTwips = 9825;
constexpr int kAltezzaMinimaTwips = 6225;
// cbListino offers the numbers 1 to this value. Its index is always one less than the price list
// number.
constexpr int kListini = 9;
const QString kItalia = QStringLiteral("IT");
constexpr QStringView kFinestra = u"frmClienti";

vkMultiButton *pulsante(QWidget *parent, const char *nome, const QRect &geo, const char *testo)
{
    return Pulsante(parent, nome, geo, testo, AspettoPulsante::WindowsXP, CarattereDesign());
}

// The leading whole number of a text ("12" of "12 abc"); 0 without one.
qint64 numeroIniziale(const QString &testo)
{
    // Blanks are trimmed first, so " 12 abc" still gives 12. A sign is no digit, so "-5" has no
    // leading digits and gives 0, as does a number too large for 64 bits.
    const QString t = TrimBlanks(testo);
    int n = 0;
    while (n < t.size() && t.at(n).isDigit())
        ++n;
    return t.left(n).toLongLong();
}

// The first entry whose code (the two characters before the last) is
// `codice`, letter case as asked; -1 when none.
int voceDelCodice(const QComboBox *box, const QString &codice, Qt::CaseSensitivity cs)
{
    // An empty code would otherwise match an entry from which no code can be read.
    if (codice.isEmpty())
        return -1;
    // Entries have the form riempiListe gives them: from "Italia (IT)" the two characters before
    // the closing bracket are IT.
    for (int i = 0; i < box->count(); ++i)
        if (CodiceVoce(box->itemText(i)).compare(codice, cs) == 0)
            return i;
    return -1;
}

// An entry of the country or province box is chosen when the box shows it.
bool voceScelta(const QComboBox *box)
{
    // An editable box can keep its index while the user changes the text, so the index alone
    // proves nothing. With "Italia (IT)" current and "Ita" in the box the texts differ and the
    // answer is no.
    return box->currentIndex() >= 0 && box->itemText(box->currentIndex()) == box->currentText();
}

} // namespace

frmClienti::frmClienti(AppContext &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(kFinestra.toString());
    setFont(CarattereDesign());
    setWindowTitle(QStringLiteral("clienti"));
    resize(Pixel(kLarghezzaTwips), Pixel(kAltezzaTwips));
    setMinimumSize(Pixel(kLarghezzaMinimaTwips), Pixel(kAltezzaMinimaTwips));

    // The order matters: the signals need the controls, and Form_Load ends by putting the window
    // in its unmodified state.
    creaControlli();
    collegaModifiche();
    Riporta(u"Form_Load", kFinestra, [&] { Form_Load(); });
}

frmClienti::~frmClienti() = default;

void frmClienti::creaControlli()
{
    UniLabel3 = Etichetta(this, "UniLabel3", Twips(120, 60, 3000, 285), QStringLiteral("ragione sociale"));
    txRagSoc = Casella(this, "txRagSoc", Twips(120, 300, 5655, 315), 50);
    UniLabel4 = Etichetta(this, "UniLabel4", Twips(5820, 60, 3000, 285), QStringLiteral("ragione sociale 2"));
    txRagSoc2 = Casella(this, "txRagSoc2", Twips(5820, 300, 5955, 315), 50);
    picLogo = new QLabel(this);
    picLogo->setObjectName(QStringLiteral("picLogo"));
    picLogo->setGeometry(Twips(2340, 60, 255, 195));
    picLogo->hide();
    // Never shown: the label carries the id of the loaded record as text. Empty or "0" stands for
    // a record not yet saved, and numeroIniziale turns both into 0.
    lbID = new QLabel(this);
    lbID->setObjectName(QStringLiteral("lbID"));
    lbID->setGeometry(Twips(4500, 120, 435, 195));
    lbID->hide();

    UniLabel5 = Etichetta(this, "UniLabel5", Twips(120, 660, 3000, 285), QStringLiteral("indirizzo"));
    txIndirizzo = Casella(this, "txIndirizzo", Twips(120, 900, 4035, 315), 50);
    UniLabel6 = Etichetta(this, "UniLabel6", Twips(4200, 660, 1080, 285), QStringLiteral("CAP"));
    txCap = Casella(this, "txCap", Twips(4200, 900, 1095, 315), 7);
    UniLabel0 = Etichetta(this, "UniLabel0", Twips(5340, 660, 3000, 285), QStringLiteral("città"));
    txCitta = Casella(this, "txCitta", Twips(5340, 900, 3375, 315), 50);
    UniLabel20 = Etichetta(this, "UniLabel20", Twips(8760, 660, 3000, 285), QStringLiteral("provincia"));
    cbProvincia = Lista(this, "cbProvincia", Twips(8760, 900, 3015, 315), false);

    UniLabel7 = Etichetta(this, "UniLabel7", Twips(120, 1260, 3000, 285), QStringLiteral("nazione"));
    cbNazione = Lista(this, "cbNazione", Twips(120, 1500, 5655, 315), true);
    UniLabel1 = Etichetta(this, "UniLabel1", Twips(5820, 1260, 2055, 285), QStringLiteral("codice fiscale"));
    txCodFisc = Casella(this, "txCodFisc", Twips(5820, 1500, 2055, 315), 20);
    UniLabel2 = Etichetta(this, "UniLabel2", Twips(7980, 1260, 2055, 285), QStringLiteral("partita IVA"));
    txPartIva = Casella(this, "txPartIva", Twips(7980, 1500, 2055, 315), 20);
    cmdVerificaPIVA = Pulsante(this, "cmdVerificaPIVA", Twips(10140, 1500, 1635, 315), QStringLiteral("verifica P.IVA"),
                               AspettoPulsante::WindowsXP, CarattereDesign());
    // Stays off until the VAT number changes; the connection in collegaModifiche switches it on.
    cmdVerificaPIVA->setEnabled(false);

    UniLabel8 = Etichetta(this, "UniLabel8", Twips(120, 1860, 3000, 285), QStringLiteral("telefono"));
    txTel = Casella(this, "txTel", Twips(120, 2100, 5655, 315), 30);
    UniLabel9 = Etichetta(this, "UniLabel9", Twips(5820, 1860, 3000, 285), QStringLiteral("cellulare"));
    txCell = Casella(this, "txCell", Twips(5820, 2100, 5955, 315), 30);
    UniLabel10 = Etichetta(this, "UniLabel10", Twips(120, 2460, 3000, 285), QStringLiteral("e-mail"));
    txMail = Casella(this, "txMail", Twips(120, 2700, 5655, 315), 100);
    UniLabel11 = Etichetta(this, "UniLabel11", Twips(5820, 2460, 3000, 285), QStringLiteral("sito web"));
    txSite = Casella(this, "txSite", Twips(5820, 2700, 5955, 315), 100);

    UniLabel13 = Etichetta(this, "UniLabel13", Twips(120, 3060, 840, 285), QStringLiteral("listino"));
    cbListino = Lista(this, "cbListino", Twips(120, 3300, 915, 315), false);
    UniLabel14 = Etichetta(this, "UniLabel14", Twips(1080, 3060, 3000, 285), QStringLiteral("pagamento"));
    // The last argument makes the box accept typed text. It must stay true here, because
    // lineEdit() on the next line is null for a box that does not.
    cbPagamento = Lista(this, "cbPagamento", Twips(1080, 3300, 3975, 315), true);
    cbPagamento->lineEdit()->setMaxLength(100);
    UniLabel15 = Etichetta(this, "UniLabel15", Twips(5100, 3060, 2100, 285), QStringLiteral("IVA speciale"));
    cbIVA = Lista(this, "cbIVA", Twips(5100, 3300, 2055, 315), false);
    UniLabel16 = Etichetta(this, "UniLabel16", Twips(7260, 3060, 795, 285), QStringLiteral("sc."));
    txSconto = Casella(this, "txSconto", Twips(7260, 3300, 795, 315), 7);
    txSconto->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The check boxes' captions need the height of a line of text.
    ckIsCli = Spunta(this, "ckIsCli", Twips(8280, 3300, 1395, 255), QStringLiteral("è un cliente"));
    ckIsFor = Spunta(this, "ckIsFor", Twips(9720, 3300, 1635, 255), QStringLiteral("è un fornitore"));
    ckAzienda = Spunta(this, "ckAzienda", Twips(8280, 3585, 3495, 255),
                       QStringLiteral("è una azienda (altrimenti è privato)"));

    UniLabel17 = Etichetta(this, "UniLabel17", Twips(120, 3660, 3000, 285), QStringLiteral("PEC"));
    txPEC = Casella(this, "txPEC", Twips(120, 3900, 4155, 315), 255);
    UniLabel18 = Etichetta(this, "UniLabel18", Twips(4320, 3660, 1080, 285), QStringLiteral("id destinatario"));
    txIdUni = Casella(this, "txIdUni", Twips(4320, 3900, 1035, 315), 7);
    UniLabel19 = Etichetta(this, "UniLabel19", Twips(5400, 3660, 2595, 285), QStringLiteral("nazione residenza fiscale"));
    cbResFisc = Lista(this, "cbResFisc", Twips(5400, 3900, 2595, 315), true);
    ckFatEle = Spunta(this, "ckFatEle", Twips(8100, 3930, 2115, 255), QStringLiteral("abilita fattura elettronica"));
    ckSplitPay = Spunta(this, "ckSplitPay", Twips(10260, 3930, 1515, 255), QStringLiteral("split payment IVA"));

    UniLabel12 = Etichetta(this, "UniLabel12", Twips(120, 4200, 3000, 285), QStringLiteral("note"));
    txNote = new QTextEdit(this);
    txNote->setObjectName(QStringLiteral("txNote"));
    // Formatting in pasted text is dropped, in keeping with leggiScheda, which stores the notes as
    // plain text.
    txNote->setAcceptRichText(false);
    txNote->setGeometry(Twips(120, 4440, 11655, 3195));

    cmdNuovoCliente = pulsante(this, "cmdNuovoCliente", Twips(120, 7680, 1935, 675), "nuovo cliente");
    cmdCercaCliente = pulsante(this, "cmdCercaCliente", Twips(2100, 7680, 1875, 675), "cerca cliente");
    cmdStampa = pulsante(this, "cmdStampa", Twips(4020, 7680, 2175, 675), "stampa elenco clienti");
    cmdElimina = pulsante(this, "cmdElimina", Twips(6360, 7680, 1815, 675), "elimina cliente");
    cmdSalva = pulsante(this, "cmdSalva", Twips(8220, 7680, 1815, 675), "salva dati");
    cmdEsci = pulsante(this, "cmdEsci", Twips(10080, 7680, 1695, 675), "esci ");
    // Deleting needs a loaded record, so only caricaScheda enables this button.
    cmdElimina->setEnabled(false);
    cmdSalva->setEnabled(false);

    // Tab order follows the form from top left to bottom right.
    QWidget *ordine[] = {txRagSoc, txRagSoc2, txIndirizzo, txCap, txCitta, cbProvincia, cbNazione, txCodFisc,
                         txPartIva, cmdVerificaPIVA, txTel, txCell, txMail, txSite, cbListino, cbPagamento, cbIVA,
                         txSconto, ckIsCli, ckIsFor, ckAzienda, txPEC, txIdUni, cbResFisc, ckFatEle, ckSplitPay,
                         txNote, cmdNuovoCliente, cmdCercaCliente, cmdStampa, cmdElimina, cmdSalva, cmdEsci};
    // Each step links a control to the one before it, so the loop starts at 1. A new control needs
    // its place in this array as well as on the form.
    for (size_t i = 1; i < std::size(ordine); ++i)
        setTabOrder(ordine[i - 1], ordine[i]);

    m_autoStyle = new autoStyle(this);
    // The same two constants that sized the window give the layout its reference, so the
    // proportions start at one to one.
    m_autoStyle->ReadProperties(PropertyBag{{QStringLiteral("getParentWidth"), kLarghezzaTwips},
                                            {QStringLiteral("getParentHeight"), kAltezzaTwips},
                                            {QStringLiteral("ResizeEnabled"), true}});
}

void frmClienti::collegaModifiche()
{
    // textChanged also fires when the program sets a text, unlike textEdited. That is why loading
    // a record enables cmdSalva along the way.
    for (QLineEdit *t : {txCap, txCell, txCitta, txCodFisc, txIdUni, txIndirizzo, txMail, txPEC, txRagSoc, txRagSoc2,
                         txSconto, txSite, txTel})
        connect(t, &QLineEdit::textChanged, this, &frmClienti::modificato);
    // A new number needs a new check, so any change also makes the verify button available again.
    connect(txPartIva, &QLineEdit::textChanged, this, [this] {
        modificato();
        cmdVerificaPIVA->setEnabled(true);
    });
    connect(txNote, &QTextEdit::textChanged, this, &frmClienti::txNote_Change);
    for (QComboBox *c : {cbIVA, cbListino, cbProvincia})
        connect(c, &QComboBox::currentIndexChanged, this, &frmClienti::modificato);
    // Two signals are needed: editTextChanged reports typing, and activated reports a pick from
    // the list even when the same entry is chosen again.
    connect(cbPagamento, &QComboBox::editTextChanged, this, &frmClienti::modificato);
    connect(cbPagamento, &QComboBox::activated, this, &frmClienti::modificato);
    // Choosing an entry changes the index, then the text, and only then reports the index.
    // cbNazione_Change therefore already sees a chosen entry and leaves the list alone.
    connect(cbNazione, &QComboBox::editTextChanged, this, &frmClienti::cbNazione_Change);
    connect(cbNazione, &QComboBox::currentIndexChanged, this, &frmClienti::cbNazione_Click);
    connect(cbResFisc, &QComboBox::editTextChanged, this, &frmClienti::cbResFisc_Change);
    connect(cbResFisc, &QComboBox::currentIndexChanged, this, &frmClienti::cbResFisc_Click);
    // The line edit reports the user's own typing before the box reports
    // the changed text.
    connect(cbNazione->lineEdit(), &QLineEdit::textEdited, this, [this] { m_nazioneDigitata = true; });
    // Only the user's typing raises textEdited, so setEditText during a load does not set this
    // flag.
    connect(cbResFisc->lineEdit(), &QLineEdit::textEdited, this, [this] { m_residenzaDigitata = true; });
    for (QCheckBox *c : {ckAzienda, ckFatEle, ckIsCli, ckIsFor, ckSplitPay})
        connect(c, &QCheckBox::toggled, this, &frmClienti::modificato);

    connect(cmdNuovoCliente, &vkMultiButton::Click, this, &frmClienti::cmdNuovoCliente_Click);
    connect(cmdCercaCliente, &vkMultiButton::Click, this, &frmClienti::cmdCercaCliente_Click);
    connect(cmdStampa, &vkMultiButton::Click, this, &frmClienti::cmdStampa_Click);
    connect(cmdElimina, &vkMultiButton::Click, this, &frmClienti::cmdElimina_Click);
    connect(cmdSalva, &vkMultiButton::Click, this, &frmClienti::cmdSalva_Click);
    connect(cmdEsci, &vkMultiButton::Click, this, &frmClienti::cmdEsci_Click);
    connect(cmdVerificaPIVA, &vkMultiButton::Click, this, &frmClienti::cmdVerificaPIVA_Click);

    // These controls pass their events through eventFilter, which selects text on entry, checks
    // three fields on exit and handles two clearing keys. The list type is spelled out because
    // line edits and combo boxes have no common type the compiler could deduce.
    for (QWidget *w : std::initializer_list<QWidget *>{txCap, txCell, txCitta, txCodFisc, txIndirizzo, txMail, txPartIva,
                                                       txRagSoc, txRagSoc2, txSite, txTel, txIdUni, txPEC, txSconto,
                                                       cbListino, cbProvincia})
        w->installEventFilter(this);
}

// --- opening ---------------------------------------------------------------------------

void frmClienti::Form_Load()
{
    SetLingua();
    riempiListe();
    // Whatever the filling has triggered, the window opens without unsaved edits.
    cmdSalva->setEnabled(false);
}

void frmClienti::riempiListe()
{
    const FECodeTables &tabelle = FEGlobal();
    {
        // The first item added to an empty combo box becomes current and is reported. Without the
        // blockers that would run cbNazione_Click on an arbitrary country and mark the window
        // modified.
        const QSignalBlocker q1(cbProvincia), q2(cbNazione), q3(cbResFisc), q4(cbListino);
        for (const auto &p : *tabelle.enumProvince)
            cbProvincia->addItem(p->Description() + QStringLiteral(" (") + p->Key() + QLatin1Char(')'));
        for (const auto &p : *tabelle.enumPaesi) {
            // The key in brackets is how the code is stored in the entry: CodiceVoce and
            // voceDelCodice read it back from there, so this format must not change alone.
            const QString voce = p->Description() + QStringLiteral(" (") + p->Key() + QLatin1Char(')');
            cbResFisc->addItem(voce);
            cbNazione->addItem(voce);
        }
        // Number 1 lands at index 0 and number 9 at index 8, which caricaScheda and leggiScheda
        // convert in opposite directions.
        for (int i = 1; i <= kListini; ++i)
            cbListino->addItem(QString::number(i));
        // Nothing is chosen when the window opens.
        for (QComboBox *c : {cbProvincia, cbNazione, cbResFisc, cbListino})
            c->setCurrentIndex(-1);
        cbNazione->clearEditText();
        cbResFisc->clearEditText();
    }
    {
        const QSignalBlocker q(cbIVA);
        Recordset rs;
        // If the query cannot be opened the list stays empty and the window still opens.
        if (ApriRecordset(m_ctx, rs, QStringLiteral("SELECT * FROM IVA ORDER BY IV_DESCRIZIONE"))) {
            // The entry shows the description; the VAT code travels with it.
            for (; !rs.Eof(); rs.MoveNext())
                cbIVA->addItem(rs.Str(QStringLiteral("IV_DESCRIZIONE")), TrimBlanks(rs.Str(QStringLiteral("IV_CODICE"))));
            rs.close();
        }
        cbIVA->setCurrentIndex(-1);
    }
    {
        const QSignalBlocker q(cbPagamento);
        Recordset rs;
        // Offers the payment terms already used by customers or documents. UNION removes terms
        // found in both tables, the comparison with '' leaves out empty and null ones, and the
        // ORDER BY sorts the combined result.
        if (ApriRecordset(m_ctx, rs,
                          QStringLiteral("SELECT DISTINCT CLI_PAGAMENTO AS PAGAMENTO FROM CLIENTI WHERE CLI_PAGAMENTO>'' "
                                         "UNION SELECT DISTINCT TD_PAGAMENTO AS PAGAMENTO FROM TESDOC "
                                         "WHERE TD_PAGAMENTO>'' ORDER BY PAGAMENTO"))) {
            for (; !rs.Eof(); rs.MoveNext())
                cbPagamento->addItem(rs.Str(QStringLiteral("Pagamento")));
            rs.close();
        }
        cbPagamento->setCurrentIndex(-1);
        // The box starts with neither a chosen entry nor a typed term.
        cbPagamento->clearEditText();
    }
}

void frmClienti::SetLingua()
{
    SetCaptionW(this, Traduci(QStringLiteral("CLIENTI")));
    // Pairs each label with its translation key. A control missing from this table, from the one
    // below and from the two calls between them keeps the text it was created with.
    const std::pair<Label_Bexa *, const char *> etichette[] = {
        {UniLabel0, "CITTA"},      {UniLabel1, "CODICEFISCALE"}, {UniLabel2, "PARTITAIVA"},
        {UniLabel3, "RAGIONESOCIALE"}, {UniLabel4, "RAGIONESOCIALE2"}, {UniLabel5, "INDIRIZZO"},
        {UniLabel6, "CAP"},        {UniLabel7, "NAZIONE"},       {UniLabel8, "TELEFONO"},
        {UniLabel9, "FAX"},        {UniLabel10, "EMAIL"},        {UniLabel11, "WEBSITE"},
        {UniLabel12, "NOTE"},      {UniLabel13, "LISTINO"},      {UniLabel14, "PAGAMENTO"},
        {UniLabel15, "IVA"},
    };
    for (const auto &[l, chiave] : etichette)
        l->setText(Traduci(QLatin1String(chiave)));
    SetCaptionW(ckIsCli, Traduci(QStringLiteral("ISCLIENTE")));
    SetCaptionW(ckIsFor, Traduci(QStringLiteral("ISFORNITORE")));
    const std::pair<vkMultiButton *, const char *> pulsanti[] = {
        {cmdSalva, "SALVADATI"},           {cmdEsci, "ESCI"},
        {cmdStampa, "STAMPALISTACLIENTI"}, {cmdNuovoCliente, "NUOVOCLIENTE"},
        {cmdCercaCliente, "CERCACLIENTE"}, {cmdElimina, "ELIMINACLIENTE"},
    };
    for (const auto &[b, chiave] : pulsanti)
        b->setCaption(Traduci(QLatin1String(chiave)));
}

void frmClienti::Mostra()
{
    // Inside the MDI area the window's parent is its frame, and it is the frame that has to be
    // shown and activated. On its own the window is top-level and activates itself.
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

// --- edits -----------------------------------------------------------------------------

void frmClienti::modificato() { cmdSalva->setEnabled(true); }

void frmClienti::txNote_Change()
{
    // A QTextEdit can report a change when only formatting differs. Comparing plain text with the
    // last one seen keeps such signals from marking the record modified.
    const QString testo = txNote->toPlainText();
    if (testo == UltimoTestoNote)
        return;
    UltimoTestoNote = testo;
    modificato();
}

void frmClienti::cbNazione_Change()
{
    // Reads the typing flag and resets it in one step, so one keystroke cannot make a later
    // programmatic change look typed. FillNazioni is told of typing only if no record is loading
    // and the window is visible.
    const bool digitata = std::exchange(m_nazioneDigitata, false);
    // Picking an entry puts its text in the box: that is no typing, and the
    // list stays as it is.
    if (!voceScelta(cbNazione))
        FillNazioni(m_ctx, cbNazione, digitata && !LoadingCliente && isVisible());
    modificato();
}

void frmClienti::cbResFisc_Change()
{
    // Works as cbNazione_Change does, with its own flag, so typing in one country box says nothing
    // about the other.
    const bool digitata = std::exchange(m_residenzaDigitata, false);
    if (!voceScelta(cbResFisc))
        FillNazioni(m_ctx, cbResFisc, digitata && !LoadingCliente && isVisible());
    modificato();
}

void frmClienti::cbNazione_Click()
{
    Riporta(u"cbNazione_Click", kFinestra, [&] {
        // An index of -1 means the choice was removed, not that another country was chosen, so
        // province and postcode stay as they are.
        if (cbNazione->currentIndex() < 0)
            return;
        QString testo = cbNazione->currentText();
        const QString codice = SiglaNazione(testo).toUpper();
        // Provinces exist only for Italy here, so another country empties and locks that box and
        // clears the postcode. A code that comes out empty counts as not Italian too.
        if (codice != kItalia) {
            cbProvincia->setCurrentIndex(-1);
            cbProvincia->setEnabled(false);
            txCap->clear();
        } else {
            // Only unlocks the box; the province cleared by an earlier foreign choice has to be
            // picked again.
            cbProvincia->setEnabled(true);
        }
    });
    // Stands outside the block, so the edit is registered even when the handler left early.
    modificato();
}

void frmClienti::cbResFisc_Click()
{
    // Only the fixed text kEsteroIdUni is removed when Italy becomes the fiscal residence. A
    // recipient code the user entered is kept.
    if (cbResFisc->currentIndex() >= 0 && txIdUni->text() == QLatin1String(TestiClienti::kEsteroIdUni)
        && CodiceVoce(cbResFisc->currentText()) == kItalia)
        txIdUni->clear();
    modificato();
}

bool frmClienti::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Delete takes the choice away, which this list offers no entry for. Returning true stops
        // the key from reaching the box.
        if (watched == cbListino && k->key() == Qt::Key_Delete) {
            cbListino->setCurrentIndex(-1);
            return true;
        }
        // The test is on the typed character and not on the key, so the dot works from any key
        // that produces it.
        if (watched == cbProvincia && k->text() == QLatin1String(".")) {
            cbProvincia->setCurrentIndex(-1);
            return true;
        }
    } else if (event->type() == QEvent::FocusIn) {
        auto *casella = qobject_cast<QLineEdit *>(watched);
        // The cast gives null for the combo boxes. The three excluded fields are the ones checked
        // on leaving, and they keep the caret where the user put it.
        if (casella && casella != txIdUni && casella != txPEC && casella != txSconto) {
            // After the click that brought the focus has placed the caret.
            QPointer<QLineEdit> p(casella);
            // A zero timer waits for the event loop. By then the field may be gone or the focus
            // may have moved on, hence both tests.
            QTimer::singleShot(0, this, [p] {
                if (p && p->hasFocus())
                    p->selectAll();
            });
        }
    } else if (event->type() == QEvent::FocusOut) {
        // The rules run when the user moves on inside the program, not when
        // another window (a message box among them) takes the focus.
        const Qt::FocusReason motivo = static_cast<QFocusEvent *>(event)->reason();
        // A context menu takes the focus with the popup reason and a message box with the
        // active-window reason. Without this test the warning of a rule would set off the rule
        // again.
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason) {
            if (watched == txIdUni)
                txIdUni_LostFocus();
            else if (watched == txPEC)
                txPEC_LostFocus();
            else if (watched == txSconto)
                txSconto_LostFocus();
        }
    }
    // The event still goes to the control. A focus-out handler above therefore runs before the
    // field itself has processed the loss.
    return QWidget::eventFilter(watched, event);
}

void frmClienti::richiamaCasella(QWidget *casella, const QString &messaggio)
{
    // The focus is on its way to another control: the message and the way
    // back come once it has arrived, so the two moves do not cross.
    QPointer<QWidget> p(casella);
    // Naming this window as context cancels the call if the window is destroyed first.
    QTimer::singleShot(0, this, [p, messaggio] {
        if (!p)
            return;
        // The message box runs its own event loop, during which the field can disappear, so the
        // pointer is tested again afterwards.
        MsgBoxW(messaggio);
        if (p)
            p->setFocus();
    });
}

void frmClienti::txIdUni_LostFocus()
{
    const QString pulito = PulisciIdUni(txIdUni->text());
    // Written back only when cleaning changed something, so a field merely passed through keeps
    // its caret and undo history.
    if (pulito != txIdUni->text())
        txIdUni->setText(pulito);
    // The check uses the cleaned text, so the user is not called back for what PulisciIdUni has
    // already put right.
    if (!IdUniAccettabile(pulito))
        richiamaCasella(txIdUni, QLatin1String(TestiClienti::kIdUni));
}

void frmClienti::txPEC_LostFocus()
{
    // The address is optional: blank text passes without a check.
    if (!TrimBlanks(txPEC->text()).isEmpty() && !CheckEmail(txPEC->text()))
        richiamaCasella(txPEC, QLatin1String(TestiClienti::kPec));
}

void frmClienti::txSconto_LostFocus()
{
    // Only rewrites the discount in its standard form. No message is shown and the focus is free
    // to move on.
    const QString testo = TestoSconto(txSconto->text());
    if (testo != txSconto->text())
        txSconto->setText(testo);
}

// --- loading and clearing --------------------------------------------------------------------

void frmClienti::CaricaCliente(qint64 id)
{
    // While this is set, text changes in the two country boxes are not passed to FillNazioni as
    // typing.
    LoadingCliente = true;
    Riporta(u"CaricaCliente", kFinestra, [&] {
        SchedaCliente s;
        bool trovato = false;
        // Both conditions are needed: the read can succeed without finding the id. In either
        // failing case the controls keep what they had.
        if (LeggiCliente(m_ctx, id, s, trovato) && trovato)
            caricaScheda(s);
    });
    // Has to follow the filling, because the setters in caricaScheda raise the change signals that
    // enable the button.
    cmdSalva->setEnabled(false);
    LoadingCliente = false;
}

void frmClienti::caricaScheda(const SchedaCliente &s)
{
    lbID->setText(QString::number(s.Id));
    txCap->setText(s.Cap);
    txCell->setText(s.Cell);
    txCitta->setText(s.Citta);
    txCodFisc->setText(s.CodFisc);
    txIndirizzo->setText(s.Indirizzo);
    txMail->setText(s.Mail);

    // The province is set before the country, so cbNazione_Click has the last word on whether the
    // box keeps its choice and stays enabled.
    cbProvincia->setCurrentIndex(-1);
    // An unknown or empty code gives -1 and leaves the box without a choice.
    cbProvincia->setCurrentIndex(voceDelCodice(cbProvincia, s.Provincia.toUpper(), Qt::CaseInsensitive));

    // Cleared and emptied, the country list holds every country again.
    cbNazione->setCurrentIndex(-1);
    cbNazione->setEditText(QString());
    // The search needs the full list that the emptied text has just brought back. A list still
    // narrowed by typing could lack the record's country.
    cbNazione->setCurrentIndex(voceDelCodice(cbNazione, s.Nazione, Qt::CaseSensitive));

    txNote->setPlainText(s.Note);
    txPartIva->setText(s.PartIva);
    txRagSoc->setText(s.RagSoc);
    txRagSoc2->setText(s.RagSoc2);
    txSite->setText(s.Sito);
    txTel->setText(s.Tel);
    txSconto->setText(s.Sconto);
    ckIsCli->setChecked(s.IsCli);
    ckIsFor->setChecked(s.IsFor);

    // Of two entries with the same code the one further down stays chosen.
    cbIVA->setCurrentIndex(-1);
    // The loop has no early exit, which is what lets the last match win. A code no longer in the
    // table leaves the box empty.
    for (int i = 0; i < cbIVA->count(); ++i)
        if (cbIVA->itemData(i).toString() == s.Iva)
            cbIVA->setCurrentIndex(i);

    // Price list 3 becomes index 2. With nine entries, 0 or 10 falls outside the range and selects
    // nothing.
    cbListino->setCurrentIndex(s.Listino >= 1 && s.Listino <= cbListino->count() ? s.Listino - 1 : -1);
    // Set as text rather than looked up, so a payment term missing from the list is shown all the
    // same.
    cbPagamento->setEditText(s.Pagamento);
    txIdUni->setText(s.IdUni);
    ckFatEle->setChecked(s.FatEle);

    // Moving to the first entry puts some text in the box, so emptying it below is a real change.
    // Only then does cbResFisc_Change run and refill the list before the code is looked up.
    if (cbResFisc->count() > 0)
        cbResFisc->setCurrentIndex(0);
    cbResFisc->setEditText(QString());
    cbResFisc->setCurrentIndex(voceDelCodice(cbResFisc, s.ResFisc, Qt::CaseSensitive));

    txPEC->setText(s.Pec);
    ckSplitPay->setChecked(s.SplitPay);
    ckAzienda->setChecked(s.Azienda);
    // From here on lbID names a stored record that can be deleted.
    cmdElimina->setEnabled(true);
}

void frmClienti::cmdNuovoCliente_Click()
{
    Riporta(u"cmdNuovoCliente_Click", kFinestra, [&] {
        // The question appears only when there are edits to lose. Any answer but yes leaves the
        // form as it was.
        if (cmdSalva->isEnabled() && !confermaPerdita())
            return;
        nuovoCliente();
    });
}

void frmClienti::nuovoCliente()
{
    // The zero tells saving that no stored record stands behind the form.
    lbID->setText(QStringLiteral("0"));
    for (QLineEdit *t : {txCap, txCell, txCitta, txCodFisc, txIndirizzo, txMail})
        t->clear();
    // Emptying the text makes cbNazione_Change run, which gives the box its country list back.
    cbNazione->setEditText(QString());
    txNote->clear();
    for (QLineEdit *t : {txPartIva, txRagSoc, txRagSoc2, txSite, txTel, txSconto})
        t->clear();
    txNote->clear();
    cbProvincia->setCurrentIndex(-1);
    // A new record starts with electronic invoicing on, split payment off and the company box
    // checked.
    ckFatEle->setChecked(true);
    ckSplitPay->setChecked(false);
    txPEC->clear();
    txIdUni->clear();
    // Italy is the default residence. It is looked up by code because its position depends on the
    // country table, and if it is missing the box stays unchanged.
    const int italia = voceDelCodice(cbResFisc, kItalia, Qt::CaseSensitive);
    if (italia >= 0)
        cbResFisc->setCurrentIndex(italia);
    ckAzienda->setChecked(true);
    txRagSoc->setFocus();
    // Comes after all the clearing above, whose signals have enabled the button. An untouched new
    // record then closes without a question.
    cmdSalva->setEnabled(false);
    cmdElimina->setEnabled(false);
}

bool frmClienti::confermaPerdita()
{
    // Only an explicit yes allows the edits to be dropped.
    return MsgBoxW(Traduci(QStringLiteral("DATIMODIFICATIINUSCITA")), MsgBoxStyle::kConfirm, ProgramTitle())
           == MsgBoxAnswer::kYes;
}

void frmClienti::cmdCercaCliente_Click()
{
    Riporta(u"cmdCercaCliente_Click", kFinestra, [&] {
        if (cmdSalva->isEnabled() && !confermaPerdita())
            return;
        QString scelto;
        {
            // The inner block destroys the search window before the record loads, so its tag is
            // copied out first. Each search therefore starts with an empty window.
            frmCercaClienti cerca(m_ctx, this);
            cerca.exec();
            scelto = cerca.tag();
        }
        // An empty tag means the search was cancelled, and the record on screen stays. Otherwise
        // the text id "12" becomes the number 12 for the query.
        if (!scelto.isEmpty())
            CaricaCliente(numeroIniziale(scelto));
    });
}

void frmClienti::cmdStampa_Click()
{
    Riporta(u"cmdStampa_Click", kFinestra, [&] {
        // Created at the first print and kept in the member, so later prints reuse the same
        // object.
        if (!m_elenchi)
            m_elenchi = std::make_unique<StampaElenchi>(m_ctx);
        m_elenchi->StampaClienti();
    });
}

void frmClienti::cmdEsci_Click()
{
    // Closing the frame passes the request on to this widget, so closeEvent is asked either way.
    // If it refuses, the frame stays open as well.
    if (auto *cornice = qobject_cast<QMdiSubWindow *>(parentWidget()))
        cornice->close();
    else
        close();
}

void frmClienti::closeEvent(QCloseEvent *event)
{
    // Brings the window to the front first, so the user sees which record the question is about.
    if (isVisible())
        Mostra();
    if (cmdSalva->isEnabled() && !confermaPerdita()) {
        event->ignore();
        // Records the refusal in the shared context, where it outlives this event and can be read
        // outside the window.
        m_ctx.AnnullaUscita = true;
        return;
    }
    event->accept();
}

// --- save, delete, check ----------------------------------------------------------------------

SchedaCliente frmClienti::leggiScheda() const
{
    SchedaCliente s;
    // An empty label and "0" both give 0, the id of a record not yet stored.
    s.Id = numeroIniziale(lbID->text());
    s.RagSoc = txRagSoc->text();
    s.RagSoc2 = txRagSoc2->text();
    s.Indirizzo = txIndirizzo->text();
    s.Cap = txCap->text();
    s.Citta = txCitta->text();
    // The choice and its code travel separately, so a box without a choice can be told from an
    // entry whose code is empty. The same holds for the country and the fiscal residence.
    s.ProvinciaScelta = cbProvincia->currentIndex() >= 0;
    s.Provincia = s.ProvinciaScelta ? CodiceVoce(cbProvincia->currentText()) : QString();
    s.NazioneScelta = cbNazione->currentIndex() >= 0;
    s.Nazione = s.NazioneScelta ? CodiceVoce(cbNazione->currentText()) : QString();
    s.CodFisc = txCodFisc->text();
    s.PartIva = txPartIva->text();
    s.Tel = txTel->text();
    s.Cell = txCell->text();
    s.Mail = txMail->text();
    s.Sito = txSite->text();
    s.Note = txNote->toPlainText();
    // Reverses the conversion of caricaScheda: index 2 is price list 3, and no choice, index -1,
    // becomes 0.
    s.Listino = cbListino->currentIndex() + 1;
    s.Pagamento = cbPagamento->currentText();
    // Takes the VAT code stored behind the entry, not the description the user sees.
    s.Iva = cbIVA->currentIndex() >= 0 ? cbIVA->currentData().toString() : QString();
    s.Sconto = txSconto->text();
    s.IsCli = ckIsCli->isChecked();
    s.IsFor = ckIsFor->isChecked();
    s.Azienda = ckAzienda->isChecked();
    s.Pec = txPEC->text();
    s.IdUni = txIdUni->text();
    s.ResidenzaScelta = cbResFisc->currentIndex() >= 0;
    s.ResFisc = s.ResidenzaScelta ? CodiceVoce(cbResFisc->currentText()) : QString();
    s.FatEle = ckFatEle->isChecked();
    s.SplitPay = ckSplitPay->isChecked();
    return s;
}

void frmClienti::cmdSalva_Click()
{
    Riporta(u"cmdSalva_Click", kFinestra, [&] { salva(); });
}

void frmClienti::salva()
{
    SchedaCliente s = leggiScheda();
    // The check may also correct the record, so the fields are compared with s afterwards. The
    // postcode is shown even when the check fails, the recipient code and VAT number only when it
    // succeeds.
    const ControlloCliente esito = VerificaCliente(s);
    if (s.Cap != txCap->text())
        txCap->setText(s.Cap);
    if (esito != ControlloCliente::Ok) {
        MsgBoxW(MessaggioControllo(esito));
        // Only a missing name has a field to return to here; the other results are left to their
        // message.
        if (esito == ControlloCliente::NomeMancante)
            txRagSoc->setFocus();
        return;
    }
    // Shows the user what will really be stored, before the attempt to write it.
    if (s.IdUni != txIdUni->text())
        txIdUni->setText(s.IdUni);
    if (s.PartIva != txPartIva->text())
        txPartIva->setText(s.PartIva);
    // A save that does not reach the database keeps the user's edits and
    // leaves the window modified, so they can be saved again.
    if (SalvaCliente(m_ctx, s, this) != EsitoCliente::Salvato)
        return;
    // The id is read from s after the save, so a further save concerns the same record instead of
    // creating another.
    lbID->setText(QString::number(s.Id));
    // Reached only when the record was stored, so a failed save still triggers the question on
    // closing.
    cmdSalva->setEnabled(false);
}

void frmClienti::cmdElimina_Click()
{
    RiportaIn(QStringLiteral(" in Quindaro.frmClienti.cmdElimina_Click"), [&] { elimina(); });
}

void frmClienti::elimina()
{
    // The confirmation comes before any database work, and only yes goes on.
    if (MsgBoxW(Traduci(QStringLiteral("CONFERMIELIMINAZIONE")), MsgBoxStyle::kConfirm) != MsgBoxAnswer::kYes)
        return;
    // There is no default branch, which lets the compiler point out a result added later and not
    // handled.
    switch (EliminaCliente(m_ctx, numeroIniziale(lbID->text()), this)) {
    case EsitoEliminazione::ConDocumenti:
        // A customer with documents is kept, and so is the form with its edits.
        MsgBoxW(Traduci(QStringLiteral("CLIENTENONELIMINABILE")));
        return;
    case EsitoEliminazione::Eliminato:
        // Switched off before the form is emptied, since the edits belonged to a record that is
        // gone. Calling nuovoCliente directly also avoids the question about losing them.
        cmdSalva->setEnabled(false);
        nuovoCliente();
        return;
    // In these three cases nothing was deleted, so the record and its edits remain on screen.
    case EsitoEliminazione::ConteggioFallito:
    case EsitoEliminazione::LockAnnullato:
    case EsitoEliminazione::EliminazioneFallita:
        return;
    }
}

void frmClienti::cmdVerificaPIVA_Click()
{
    // Message boxes inside the check process events, so a second click could arrive while the
    // first is still running. The flag makes it do nothing.
    if (m_inVerifica)
        return;
    m_inVerifica = true;
    Riporta(u"cmdVerificaPIVA_Click", kFinestra, [&] { verificaPIVA(); });
    m_inVerifica = false;
}

void frmClienti::verificaPIVA()
{
    // Tested first, so a missing connection gets its own message and is not mistaken for an
    // unanswered check.
    if (!VerificaConnessione(this)) {
        MsgBoxW(Traduci(QStringLiteral("NONCONNESSO")));
        return;
    }
    QString nazione = cbNazione->currentText();
    const QString paese = SiglaNazione(nazione).toUpper();
    // The query needs a country. Without one the button goes off, and it comes back when the VAT
    // number is next edited.
    if (paese.isEmpty()) {
        cmdVerificaPIVA->setEnabled(false);
        return;
    }
    // The box keeps the number without its country prefix, as it is stored:
    // the electronic invoice puts the country in front of it.
    const QString numero = PartitaIvaSenzaPrefisso(m_ctx, paese, txPartIva->text());
    // A number that loses its prefix counts as an edit: the change signal enables cmdSalva, so the
    // shortened form can be saved.
    if (numero != txPartIva->text())
        txPartIva->setText(numero);
    const RispostaVies r = TestPIVA(paese, numero, this);
    switch (r.esito) {
    case EsitoVies::Valida:
        MsgBoxW(Traduci(QStringLiteral("PIVAPRESENTESUVIES")));
        break;
    case EsitoVies::NonValida:
        MsgBoxW(Traduci(QStringLiteral("PIVANONPRESENTESUVIES")));
        // Only a number the service rejects brings the user back to the field.
        txPartIva->setFocus();
        break;
    // No verdict is a case of its own: the number may be right, so the message adds the detail
    // received and the focus does not move.
    case EsitoVies::NonVerificabile:
        MsgBoxW(QString::fromUtf8(TestiClienti::kNonVerificabile) + QLatin1Char('\n') + r.dettaglio,
                MsgBoxStyle::kExclamation);
        break;
    }
}
