// The rows grid of the document window: checks and conversions of typed
// values, the article fill of a typed or scanned code, the keyboard walk
// through a row, the removal of rows left without a description, the
// article search column and the row commands.
#include "documents/RigheFattura.h"

#include "data/modAdoCommon.h"
#include "data/modArticoli.h"
#include "data/modGlobal.h"
#include "data/modLingua.h"
#include "data/modPaesi.h"
#include "data/RegoleNumeri.h"
#include "data/Riporta.h"
#include "documents/DocumentTotals.h"
#include "platform/AppPaths.h"
#include "platform/Database.h"
#include "platform/MsgBox.h"
#include "platform/UserSettings.h"
#include "platform/iGrid.h"
#include "registers/frmCercaArticoli.h"
#include "shell/ModIni.h"
#include "shell/Sound.h"
#include "shell/modUtenti.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QLocale>
#include <QStyle>
#include <QAbstractScrollArea>
#include <QTableView>
#include <QTimer>
#include <cmath>
#include <utility>

namespace C = ColonneRighe;

namespace {

constexpr const char16_t *kFinestra = u"frmFatturazione";
constexpr int kAltezzaRiga = 20;
constexpr int kLunghezzaCodice = 30;
constexpr int kLunghezzaDescrizione = 100;
constexpr int kIntervalloModifica = 10;   // ms
constexpr const char *kListaIva = "IVA";

// Per-user settings of the program and the keys the rows read there.
constexpr const char *kApplicazione = "QUINDARO";
constexpr const char *kSezioneDefault = "DEFAULT";
constexpr const char *kConfig = "CONFIG";

QString L(const char *s) { return QString::fromLatin1(s); }

QString impostazione(const char *chiave, const char *predefinito)
{
    return GetSetting(L(kApplicazione), L(kSezioneDefault), L(chiave), L(predefinito));
}

// A text the Italian regional settings read as a number (decimal comma).
bool leggeNumero(const QString &testo, double &valore)
{
    bool ok = false;
    valore = QLocale(QLocale::Italian, QLocale::Italy).toDouble(testo.trimmed(), &ok);
    return ok;
}

bool vuota(const QVariant &v)
{
    return v.isNull() || (v.userType() == QMetaType::QString && v.toString().isEmpty());
}

bool numerica(const QVariant &v)
{
    switch (v.userType()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

double numeroDi(const QVariant &v)
{
    // What a loaded or typed number cell holds, read at once.
    if (v.metaType().id() == QMetaType::Double)
        return *static_cast<const double *>(v.constData());
    if (v.metaType().id() == QMetaType::Float)
        return double(*static_cast<const float *>(v.constData()));
    if (vuota(v))
        return 0;
    if (numerica(v))
        return v.toDouble();
    if (v.canConvert<Currency>() && v.userType() == qMetaTypeId<Currency>())
        return v.value<Currency>().toDouble();
    return ValNum(v.toString());
}

} // namespace

RigheFattura::RigheFattura(AppContext &ctx, iGrid *griglia, ContestoRighe &finestra, QObject *parent)
    : QObject(parent), m_ctx(ctx), m_griglia(griglia), m_finestra(finestra)
{
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("StartEditTimer"));
    m_timer->setSingleShot(true);
    m_timer->setInterval(kIntervalloModifica);
    connect(m_timer, &QTimer::timeout, this, &RigheFattura::StartEditTimer_Timer);

    connect(m_griglia, &iGrid::RequestEdit, this, &RigheFattura::RequestEdit);
    connect(m_griglia, &iGrid::TextEdit, this, &RigheFattura::TextEdit);
    connect(m_griglia, &iGrid::BeforeCommitEdit, this, &RigheFattura::BeforeCommitEdit);
    connect(m_griglia, &iGrid::AfterCommitEdit, this, &RigheFattura::AfterCommitEdit);
    connect(m_griglia, &iGrid::CurCellChange, this, &RigheFattura::CurCellChange);
    connect(m_griglia, &iGrid::KeyPress, this, &RigheFattura::KeyPress);
    connect(m_griglia, &iGrid::MouseDown, this, &RigheFattura::MouseDown);
    connect(m_griglia, &iGrid::LostFocus, this, &RigheFattura::LostFocus);
}

RigheFattura::~RigheFattura() = default;

// --- columns -------------------------------------------------------------------

void RigheFattura::CreaColonne()
{
    iGridComboList &iva = m_griglia->ComboLists().Add(L(kListaIva));
    iva.Clear();
    Recordset rs;
    if (ApriRecordset(m_ctx, rs, QStringLiteral("SELECT IV_CODICE, IV_DESCRIZIONE FROM IVA ORDER BY IV_DESCRIZIONE"))) {
        for (; !rs.Eof(); rs.MoveNext())
            iva.AddItem(rs.Str(QStringLiteral("IV_DESCRIZIONE")), rs.Str(QStringLiteral("IV_CODICE")));
    }
    rs.close();

    using namespace iGridTextFlags;
    const auto &f = m_ctx.Formati;
    m_griglia->AddCol(L(C::kIdRow), QString(), kHeaderLeft, -1, -1, false);
    m_griglia->AddCol(L(C::kCodice), QString(), kHeaderLeft, -1, 100);
    m_griglia->AddCol(L(C::kCerca), QString(), kHeaderLeft, -1, 20);
    m_griglia->AddCol(L(C::kDescrizione), QString(), kHeaderLeft, -1, 350);
    m_griglia->AddCol(L(C::kCodIva), QString(), kHeaderLeft, -1, 100);
    m_griglia->SetColComboList(C::kCodIva, L(kListaIva));
    // Where even the widest VAT column cannot hold an exemption's text, the
    // cut falls in the middle: the kind ("Esente", "Non imponibile") and the
    // law reference at the end, which tells two exemptions apart, stay.
    m_griglia->SetColElideMode(C::kCodIva, Qt::ElideMiddle);
    const struct { const char *chiave; int larghezza; QString formato; } numeriche[] = {
        {C::kQuantita, -1, f.FormatoQuantita},
        {C::kPrezzo, -1, f.FormatoImponibili},
        // Wide enough for its header in the program's font.
        {C::kSconto, 56, f.FormatoSconto},
        {C::kTotale, -1, f.FormatoImponibili},
    };
    for (const auto &n : numeriche) {
        m_griglia->AddCol(L(n.chiave), QString(), kRight, -1, n.larghezza);
        m_griglia->SetColAlign(n.chiave, kRight);
        m_griglia->SetColFormat(n.chiave, n.formato);
    }
    m_griglia->AddCol(L(C::kNumDdt), QString(), kHeaderLeft, -1, -1, false);

    // The search column is a narrow button: the header must not widen it
    // beyond the width the columns are shared by.
    m_griglia->view()->horizontalHeader()->setMinimumSectionSize(16);
    // The search column shows its button picture in every cell.
    m_griglia->SetImageList({QApplication::style()->standardIcon(QStyle::SP_FileDialogContentsView)});
    m_griglia->SetColIcon(C::kCerca, 0);
    IntestazioniColonne();
}

void RigheFattura::IntestazioniColonne()
{
    const struct { const char *colonna; const char *chiave; } intestazioni[] = {
        {C::kCodice, "CODICE"},   {C::kDescrizione, "DESCRIZIONE"}, {C::kCodIva, "CODIVA"},
        {C::kQuantita, "QUANTITA"}, {C::kPrezzo, "PREZZO"},       {C::kSconto, "SCONTO"},
        {C::kTotale, "TOTALERIGA"},
    };
    for (const auto &i : intestazioni)
        m_griglia->SetColHeaderText(i.colonna, Traduci(L(i.chiave)));
}

void RigheFattura::AdattaColonne()
{
    const int n = m_griglia->ColCount();
    // The shares are those the columns were made with: scaling the widths
    // of the last pass would lose the proportions to rounding, resize after
    // resize, and a pass over a grid not laid out yet would crush them.
    if (int(m_larghezzeBase.size()) != n) {
        m_larghezzeBase.assign(size_t(n), 0);
        for (int c = 1; c <= n; ++c)
            m_larghezzeBase[size_t(c - 1)] = m_griglia->ColWidth(c);
    }
    // What the cells get: the view's inside, less the vertical scroll bar
    // once the rows need one.
    const int spazio = m_griglia->view()->viewport()->width() - 3;
    double somma = 0;
    for (int c = 1; c <= n; ++c)
        if (m_griglia->ColVisible(c))
            somma += m_larghezzeBase[size_t(c - 1)];
    if (somma <= 0 || spazio <= 0)
        return;
    // The VAT column is never narrower than the longest description of the
    // VAT list, so that every rate a row may show (an exemption's legal text
    // as well as the rate a new row proposes) is read whole; the other
    // columns share what is left in their proportions. It takes at most a
    // quarter of the grid, so the description stays the widest column.
    const int iva = m_griglia->ColIndex(L(C::kCodIva));
    const double quotaIva = iva > 0 && m_griglia->ColVisible(iva) ? m_larghezzeBase[size_t(iva - 1)] : 0;
    const int ivaScalata = int(std::nearbyint(quotaIva * spazio / somma));
    const int ivaMinima = std::min(larghezzaIva(), spazio / 4);
    int ivaFissa = -1;
    double fattore = spazio / somma;
    if (quotaIva > 0 && ivaScalata < ivaMinima && somma > quotaIva) {
        ivaFissa = ivaMinima;
        fattore = (spazio - ivaFissa) / (somma - quotaIva);
    }
    std::vector<int> larghezze(size_t(n), 0);
    for (int c = 1; c <= n; ++c) {
        if (!m_griglia->ColVisible(c))
            continue;
        // Halves to the even pixel, as every computed width.
        larghezze[size_t(c - 1)] =
            c == iva && ivaFissa >= 0 ? ivaFissa : int(std::nearbyint(m_larghezzeBase[size_t(c - 1)] * fattore));
    }
    // No heading is cut: a column narrower than its heading takes what it
    // lacks from the description, as long as the description keeps more.
    const int descrizione = m_griglia->ColIndex(L(C::kDescrizione));
    if (descrizione > 0 && m_griglia->ColVisible(descrizione)) {
        QHeaderView *testata = m_griglia->view()->horizontalHeader();
        const QFontMetrics fm(testata->font());
        const int margini = 2 * testata->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, testata) + 2;
        int &d = larghezze[size_t(descrizione - 1)];
        for (int c = 1; c <= n; ++c) {
            int &l = larghezze[size_t(c - 1)];
            const QString titolo = m_griglia->ColHeaderText(c);
            if (c == descrizione || l <= 0 || titolo.isEmpty())
                continue;
            const int manca = fm.horizontalAdvance(titolo) + margini - l;
            if (manca > 0 && d - manca > l + manca) {
                l += manca;
                d -= manca;
            }
        }
    }
    for (int c = 1; c <= n; ++c)
        if (m_griglia->ColVisible(c))
            m_griglia->SetColWidth(c, std::max(0, larghezze[size_t(c - 1)]));
}

int RigheFattura::larghezzaIva() const
{
    const iGridComboList *iva = m_griglia->ComboLists().Item(L(kListaIva));
    if (!iva)
        return 0;
    // The widest text and what a cell keeps around it: the style's margins
    // on both sides and the grid line.
    QAbstractItemView *vista = m_griglia->view();
    const QFontMetrics fm(vista->font());
    int testo = 0;
    for (int voce = 1; voce <= iva->Count(); ++voce)
        testo = std::max(testo, fm.horizontalAdvance(iva->ItemText(voce)));
    if (testo == 0)
        return 0;
    const int margini = 2 * (vista->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, vista) + 1) + 1;
    return testo + margini;
}

// --- rows as values ------------------------------------------------------------

namespace {

QString testoDi(const QVariant &v)
{
    if (v.userType() == QMetaType::QString)
        return v.toString();
    return vuota(v) ? QString() : NullStr(v);
}

} // namespace

QString RigheFattura::testoCella(int riga, const char *colonna) const
{
    return testoDi(m_griglia->CellValue(riga, colonna));
}

double RigheFattura::numeroCella(int riga, const char *colonna) const
{
    return numeroDi(m_griglia->CellValue(riga, colonna));
}

std::vector<RigaDocumento> RigheFattura::Righe() const
{
    // Columns by number: the rows are read after every change, on documents
    // of hundreds of rows.
    auto col = [this](const char *chiave) { return iGridCol(m_griglia->ColIndex(L(chiave))); };
    const iGridCol id = col(C::kIdRow), codice = col(C::kCodice), descrizione = col(C::kDescrizione),
                   codIva = col(C::kCodIva), quantita = col(C::kQuantita), prezzo = col(C::kPrezzo),
                   sconto = col(C::kSconto), totale = col(C::kTotale), ddt = col(C::kNumDdt);
    std::vector<RigaDocumento> righe;
    const int n = m_griglia->RowCount();
    righe.reserve(size_t(n));
    for (int r = 1; r <= n; ++r) {
        RigaDocumento d;
        d.IdRiga = qint64(std::llround(numeroDi(m_griglia->CellRef(r, id))));
        d.Codice = testoDi(m_griglia->CellRef(r, codice));
        d.Descrizione = testoDi(m_griglia->CellRef(r, descrizione));
        d.CodIva = testoDi(m_griglia->CellRef(r, codIva));
        d.Quantita = numeroDi(m_griglia->CellRef(r, quantita));
        const QVariant &cellaPrezzo = m_griglia->CellRef(r, prezzo);
        d.SenzaPrezzo = vuota(cellaPrezzo);
        d.Prezzo = ValutaDaNumero(numeroDi(cellaPrezzo));
        d.Sconto = numeroDi(m_griglia->CellRef(r, sconto));
        const QVariant &cellaTotale = m_griglia->CellRef(r, totale);
        d.SenzaTotale = vuota(cellaTotale);
        d.Totale = ValutaDaNumero(numeroDi(cellaTotale));
        d.NumDdt = qint64(std::llround(numeroDi(m_griglia->CellRef(r, ddt))));
        d.Visibile = m_griglia->RowVisible(r);
        righe.push_back(std::move(d));
    }
    return righe;
}

void RigheFattura::CaricaRighe(const std::vector<RigaDocumento> &righe)
{
    m_timer->stop();
    m_griglia->BeginUpdate();
    m_griglia->Clear();
    m_rigaCorrente = 0;
    // The columns by number, found once: a stored document may bring
    // hundreds of rows.
    const auto colonna = [this](const char *chiave) { return iGridCol(m_griglia->ColIndex(L(chiave))); };
    const iGridCol idRow = colonna(C::kIdRow), codice = colonna(C::kCodice), descrizione = colonna(C::kDescrizione),
                   codIva = colonna(C::kCodIva), quantita = colonna(C::kQuantita), prezzo = colonna(C::kPrezzo),
                   sconto = colonna(C::kSconto), totale = colonna(C::kTotale), numDdt = colonna(C::kNumDdt);
    int r = m_griglia->AddRows(int(righe.size()), kAltezzaRiga) - 1;
    for (const RigaDocumento &d : righe) {
        ++r;
        if (!d.Visibile)
            m_griglia->SetRowVisible(r, false);
        if (d.IdRiga != 0)
            m_griglia->SetCellValue(r, idRow, d.IdRiga);
        m_griglia->SetCellValue(r, codice, d.Codice);
        m_griglia->SetCellValue(r, descrizione, d.Descrizione);
        m_griglia->SetCellValue(r, codIva, d.CodIva);
        m_griglia->SetCellValue(r, quantita, d.Quantita);
        m_griglia->SetCellValue(r, prezzo, d.SenzaPrezzo ? QVariant(QString()) : QVariant(d.Prezzo.toDouble()));
        m_griglia->SetCellValue(r, sconto, d.Sconto != 0 ? QVariant(d.Sconto) : QVariant(QString()));
        m_griglia->SetCellValue(r, totale, d.SenzaTotale ? QVariant(QString()) : QVariant(d.Totale.toDouble()));
        if (d.NumDdt != 0)
            m_griglia->SetCellValue(r, numDdt, d.NumDdt);
    }
    m_griglia->EndUpdate();
}

int RigheFattura::NumeroRighe() const { return m_griglia->RowCount(); }

// --- helpers -------------------------------------------------------------------

void RigheFattura::avviso(const char *chiave) const
{
    MsgBoxW(Traduci(L(chiave)), MsgBoxStyle::kOk, ProgramTitle(), QString(), m_finestra.Finestra());
}

void RigheFattura::apriEditor(const char *colonna)
{
    m_griglia->SetCurCol(colonna);
    m_griglia->StartEdit();
}

void RigheFattura::calcolaTotale(int riga)
{
    const QVariant q = m_griglia->CellValue(riga, C::kQuantita);
    const QVariant p = m_griglia->CellValue(riga, C::kPrezzo);
    if (vuota(q) || vuota(p)) {
        m_griglia->SetCellValue(riga, C::kTotale, QVariant());
        return;
    }
    // The total of the price as the row stores it, to four decimals: the
    // stored row's total is then its stored price times its quantity, and
    // reads the same when the document is opened and its row touched again.
    const double sconto = numeroCella(riga, C::kSconto);
    m_griglia->SetCellValue(riga, C::kTotale,
                            TotaleRiga(numeroDi(q), ValutaDaNumero(numeroDi(p)), sconto).toDouble());
}

QString RigheFattura::codIvaDaArticolo(const Recordset &articolo) const
{
    const QString cliente = m_finestra.CodIvaCliente();
    return !cliente.isEmpty() ? cliente : articolo.Str(QStringLiteral("AR_IVA")).trimmed();
}

bool RigheFattura::codiceIvaAmmesso(int riga, const QString &codice, bool avvisa) const
{
    // The row's own code goes with the change: the other rows decide. Only
    // their codes and whether they count are read.
    const iGridCol colonna(m_griglia->ColIndex(L(C::kCodIva)));
    std::vector<RigaDocumento> altre;
    altre.reserve(size_t(m_griglia->RowCount()));
    for (int r = 1; r <= m_griglia->RowCount(); ++r) {
        if (r == riga)
            continue;
        RigaDocumento d;
        d.CodIva = testoDi(m_griglia->CellValue(r, colonna));
        d.Visibile = m_griglia->RowVisible(r);
        altre.push_back(std::move(d));
    }
    const bool ammesso = CodiceIvaAmmesso(altre, codice);
    if (!ammesso && avvisa)
        avviso(kChiaveTroppiCodiciIva);
    return ammesso;
}

void RigheFattura::riempiDaArticolo(int riga, const Recordset &a, double sconto)
{
    const QString codIvaCliente = m_finestra.CodIvaCliente();
    m_griglia->SetCellValue(riga, C::kDescrizione, a.Str(QStringLiteral("AR_DESCRIZIONE")));
    m_griglia->SetCellValue(riga, C::kCodIva, codIvaDaArticolo(a));
    double prezzo = 0;
    if (m_finestra.ListinoVisibile()) {
        const int listino = std::clamp(m_finestra.Listino(), 1, 9);
        prezzo = a.Money(QStringLiteral("AR_P%1").arg(listino)).toDouble();
        if (!codIvaCliente.isEmpty() && m_ctx.Azienda.PrezziIvati) {
            // A VAT-inclusive price moves from the article's rate to the
            // customer's (a customer exempt from VAT pays the net price).
            const float articolo = AliquotaDiCodiceIVA(m_ctx, a.Str(QStringLiteral("AR_IVA")).trimmed());
            const float cliente = AliquotaDiCodiceIVA(m_ctx, codIvaCliente);
            prezzo = AggiungiIva(ScorporaIva(prezzo, articolo, PrecisioneIva::Doppia), cliente, PrecisioneIva::Doppia);
        }
    } else {
        prezzo = a.Money(QStringLiteral("AR_COSTO")).toDouble();
    }
    m_griglia->SetCellValue(riga, C::kPrezzo, prezzo);
    m_griglia->SetCellValue(riga, C::kQuantita, 1.0);
    m_griglia->SetCellValue(riga, C::kSconto, sconto != 0 ? QVariant(sconto) : QVariant(QString()));
    calcolaTotale(riga);
}

// --- grid events -----------------------------------------------------------------

void RigheFattura::RequestEdit(iGridRequestEditArgs &e)
{
    const QString chiave = m_griglia->ColKey(e.col);
    if (chiave == L(C::kIdRow) || chiave == L(C::kCerca) || chiave == L(C::kTotale))
        e.cancel = true;
}

void RigheFattura::TextEdit(iGridTextEditArgs &e)
{
    e.text.replace(QLatin1Char('.'), QLatin1Char(','));
}

void RigheFattura::codiceCommesso(iGridBeforeCommitEditArgs &e, const QString &testo)
{
    const QString codice = testo.left(kLunghezzaCodice);
    e.newValue = codice;
    const QString cercato = codice.trimmed();
    if (cercato.isEmpty())
        return;
    Recordset articolo;
    if (!TrovaArticolo(m_ctx, m_ctx.Conn, articolo, cercato)) {
        // With automatic confirmation a code must be an article (an unknown
        // barcode stays on its cell); without it, it is a free code.
        if (ConfermaAutomatica())
            e.result = iGridEditResult::Cancel;
        return;
    }
    const QString codArt = articolo.Str(QStringLiteral("AR_CODICE"));
    if (!codiceIvaAmmesso(e.row, codIvaDaArticolo(articolo), true)
        || !CheckDisponibilita(m_ctx, codArt, 1, m_finestra.CausaleCarico(), m_finestra.Finestra())) {
        e.result = iGridEditResult::Cancel;
        return;
    }
    e.newValue = codArt;
    // The commit that follows totals the document.
    riempiDaArticolo(e.row, articolo, m_finestra.ScontoDocumento());
    articolo.close();
}

void RigheFattura::BeforeCommitEdit(iGridBeforeCommitEditArgs &e)
{
    const bool finito = Riporta(u"iGridFat_BeforeCommitEdit", kFinestra, [&] {
        const QString chiave = m_griglia->ColKey(e.col);
        const QString testo = e.newValue.toString();
        auto rifiuta = [&](const char *messaggio) {
            if (messaggio)
                avviso(messaggio);
            e.result = iGridEditResult::Cancel;
        };
        if (chiave == L(C::kCodice)) {
            codiceCommesso(e, testo);
        } else if (chiave == L(C::kDescrizione)) {
            const QString d = testo.trimmed().left(kLunghezzaDescrizione);
            if (d.isEmpty())
                return rifiuta("DESCRIZIONENECESSARIA");
            e.newValue = d;
        } else if (chiave == L(C::kCodIva)) {
            const QString codice = testo.trimmed();
            if (codice.isEmpty())
                return rifiuta("SELEZIONARECODICEIVA");
            if (!codiceIvaAmmesso(e.row, codice, true))
                return rifiuta(nullptr);
        } else if (chiave == L(C::kQuantita)) {
            const double q = ValNum(testo.trimmed());
            if (!CheckDisponibilita(m_ctx, testoCella(e.row, C::kCodice), float(q), m_finestra.CausaleCarico(),
                                    m_finestra.Finestra()))
                return rifiuta(nullptr);
            e.newValue = q;
        } else if (chiave == L(C::kPrezzo)) {
            const QString p = testo.trimmed();
            double n = 0;
            if (!p.isEmpty() && !leggeNumero(p, n))
                return rifiuta("INSERIREVALORENUMERICOOVUOTO");
            e.newValue = p;
        } else if (chiave == L(C::kSconto)) {
            QString s = testo.trimmed();
            double n = 0;
            if (!s.isEmpty() && (!leggeNumero(s, n) || n > 100))
                return rifiuta("INSERIREVALORENUMERICOOVUOTO");
            if (!s.isEmpty() && n == 0)
                s.clear();
            e.newValue = s;
        }
    });
    // A check that failed half way must not let its value in.
    if (!finito)
        e.result = iGridEditResult::Cancel;
    // Leaving a cell as it was (the editor the window opens on the first
    // row, closed untouched) changes nothing of the document.
    m_commitCambia = e.result == iGridEditResult::Commit
                     && e.newValue.toString() != NullStr(m_griglia->CellValue(e.row, e.col));
}

void RigheFattura::AfterCommitEdit(int riga, int colonna)
{
    Riporta(u"iGridFat_AfterCommitEdit", kFinestra, [&] {
        const QString chiave = m_griglia->ColKey(colonna);
        bool nuovaRiga = false;
        if (chiave == L(C::kCodice)) {
            if (!testoCella(riga, C::kCodice).isEmpty() && ConfermaAutomatica()) {
                PlayWave(AppPaths::programFile(QStringLiteral("rowok.wav")), true);
                cmdAggiungiRiga_Click();
            } else {
                apriEditor(C::kDescrizione);
            }
        } else if (chiave == L(C::kDescrizione)) {
            apriEditor(C::kQuantita);
        } else if (chiave == L(C::kQuantita)) {
            apriEditor(C::kPrezzo);
        } else if (chiave == L(C::kPrezzo)) {
            apriEditor(C::kSconto);
        } else if (chiave == L(C::kSconto)) {
            nuovaRiga = true;
        }
        if (riga >= 1 && riga <= m_griglia->RowCount())
            calcolaTotale(riga);
        m_finestra.Totalizza();
        if (std::exchange(m_commitCambia, false))
            m_finestra.SegnaModificato();
        if (nuovaRiga)
            cmdAggiungiRiga_Click();
    });
}

void RigheFattura::CurCellChange(int riga, int colonna)
{
    Q_UNUSED(colonna);
    Riporta(u"iGridFat_CurCellChange", kFinestra, [&] {
        if (riga == m_rigaCorrente || riga == 0)
            return;
        if (m_rigaCorrente == 0 || m_rigaCorrente > m_griglia->RowCount()) {
            m_rigaCorrente = riga;
        } else if (testoCella(m_rigaCorrente, C::kDescrizione).trimmed().isEmpty()) {
            // A row left without a description goes; the row that moved up
            // into its place (or else the new last row) takes the cursor.
            m_griglia->RemoveRow(m_rigaCorrente);
            if (m_rigaCorrente > m_griglia->RowCount())
                m_rigaCorrente = m_griglia->RowCount();
            if (m_rigaCorrente > 0)
                m_griglia->SetCurRow(m_rigaCorrente);
        } else {
            m_rigaCorrente = riga;
        }
        const int attuale = m_griglia->CurRow();
        m_finestra.AbilitaEliminaRiga(attuale > 0 && !testoCella(attuale, C::kDescrizione).trimmed().isEmpty());
    });
}

void RigheFattura::KeyPress(iGridKeyArgs &e)
{
    if (e.keyCode != iGridKey::kReturn || m_griglia->CurRow() <= 0
        || m_griglia->ColKey(m_griglia->CurCol()) != L(C::kCerca))
        return;
    e.keyCode = 0;
    const int riga = m_griglia->CurRow();
    // After the key event: the search window is modal.
    QTimer::singleShot(0, this, [this, riga] { cercaArticolo(riga, false); });
}

void RigheFattura::MouseDown(const iGridMouseArgs &e)
{
    if (e.row <= 0 || e.col <= 0 || m_griglia->ColKey(e.col) != L(C::kCerca))
        return;
    const int riga = e.row;
    // Once the press is over, so the grid never waits for a release that
    // went to the search window.
    QTimer::singleShot(0, this, [this, riga] { cercaArticolo(riga, true); });
}

void RigheFattura::cercaArticolo(int riga, bool conSconto)
{
    Riporta(conSconto ? u"iGridFat_MouseDown" : u"iGridFat_KeyDown", kFinestra, [&] {
        frmCercaArticoli cerca(m_ctx, m_finestra.Finestra());
        cerca.exec();
        if (cerca.tag().isEmpty() || riga <= 0 || riga > m_griglia->RowCount())
            return;
        const QString codice = cerca.CellaCorrente(QStringLiteral("RD_CODART"));
        Recordset articolo;
        const bool trovato = TrovaArticolo(m_ctx, m_ctx.Conn, articolo, codice.trimmed());
        if (trovato && !codiceIvaAmmesso(riga, codIvaDaArticolo(articolo), true))
            return;
        m_griglia->SetCellValue(riga, C::kCodice, codice);
        if (trovato)
            riempiDaArticolo(riga, articolo, conSconto ? m_finestra.ScontoDocumento() : 0);
        articolo.close();
        AvviaModificaRiga(m_griglia->ColIndex(L(C::kQuantita)));
        m_finestra.Totalizza();
    });
}

void RigheFattura::LostFocus()
{
    // The current-cell event this raises carries row 0: the row the delete
    // button acts on stays.
    m_griglia->SetCurRow(0);
}

void RigheFattura::AvviaModificaRiga(int colonna)
{
    m_colonnaDaModificare = colonna;
    m_timer->start();
}

void RigheFattura::StartEditTimer_Timer()
{
    m_timer->stop();
    if (m_colonnaDaModificare < 1 || m_colonnaDaModificare > m_griglia->ColCount())
        return;
    m_griglia->SetCurCol(m_colonnaDaModificare);
    m_griglia->StartEdit();
}

// --- row commands ----------------------------------------------------------------

void RigheFattura::cmdAggiungiRiga_Click()
{
    Riporta(u"cmdAggiungiRiga_Click", kFinestra, [&] {
        m_finestra.AbilitaEliminaRiga(false);
        const int nuova = m_griglia->AddRow(QString(), 0, true, kAltezzaRiga);
        m_griglia->SetCurCell(nuova, C::kCodice);
        // An empty row that had the cursor may have gone: the new row is
        // wherever the cursor now stands.
        const int riga = m_griglia->CurRow() > 0 ? m_griglia->CurRow() : m_griglia->RowCount();

        QString codIva = m_finestra.CodIvaCliente();
        if (codIva.isEmpty()) {
            codIva = m_ctx.Proposte.DefaultCodIva;
            // The country list is read only for a nation to look up: an empty
            // text has no code.
            QString casa = impostazione("NAZIONE", "");
            const QString siglaCasa = TrimBlanks(casa).isEmpty() ? QString() : SiglaNazione(casa);
            if (!siglaCasa.isEmpty()) {
                QString nazione = m_finestra.TestoNazione();
                const QString sigla = TrimBlanks(nazione).isEmpty() ? QString() : SiglaNazione(nazione);
                if (!sigla.isEmpty() && sigla != siglaCasa)
                    codIva = m_ctx.Proposte.DefaultCodIvaIntra;
                else if (!TrimBlanks(nazione).isEmpty() && sigla.isEmpty())
                    codIva = m_ctx.Proposte.DefaultCodIvaExtra;
            }
        }
        // A code that would be a seventh one is left out: the row gets its
        // code from the article or from the list, each checked.
        if (codiceIvaAmmesso(riga, codIva, false))
            m_griglia->SetCellValue(riga, C::kCodIva, codIva);
        const double sconto = m_finestra.ScontoDocumento();
        if (sconto > 0)
            m_griglia->SetCellValue(riga, C::kSconto, sconto);
        m_griglia->StartEdit();
    });
}

void RigheFattura::cmdEliminaRiga_Click()
{
    Riporta(u"cmdEliminaRiga_Click", kFinestra, [&] {
        if (m_rigaCorrente <= 0 || m_rigaCorrente > m_griglia->RowCount())
            return;
        const int riga = m_rigaCorrente;
        m_griglia->SetCurRow(riga);
        m_griglia->SetRowMode(true);
        const qint64 ddt = qint64(std::llround(numeroCella(riga, C::kNumDdt)));
        const int risposta =
            MsgBoxW(Traduci(ddt > 0 ? QStringLiteral("CONFERMIELIMINAZIONEDDT") : QStringLiteral("CONFERMIELIMINAZIONERIGA")),
                    MsgBoxStyle::kConfirm, QStringLiteral("Quindaro"), QString(), m_finestra.Finestra());
        m_griglia->SetRowMode(false);
        m_griglia->SetCurRow(0);
        if (risposta != MsgBoxAnswer::kYes)
            return;
        if (ddt > 0) {
            for (int r = 1; r <= m_griglia->RowCount(); ++r)
                if (qint64(std::llround(numeroCella(r, C::kNumDdt))) == ddt)
                    m_griglia->SetRowVisible(r, false);
        } else {
            m_griglia->SetRowVisible(riga, false);
        }
        m_finestra.Totalizza();
    });
}

void RigheFattura::cmdRigaOmaggio_Click()
{
    Riporta(u"cmdRigaOmaggio_Click", kFinestra, [&] {
        if (m_griglia->RowCount() == 0)
            return;
        m_finestra.AbilitaEliminaRiga(false);
        const int nuova = m_griglia->AddRow(QString(), 0, true, kAltezzaRiga);
        m_griglia->SetCurCell(nuova, C::kCodice);
        const int riga = m_griglia->CurRow() > 0 ? m_griglia->CurRow() : m_griglia->RowCount();

        const QString codIva = GetIniData(QStringLiteral("CODIVAOMAGGIO"), QStringLiteral("OS"), L(kConfig));
        if (!codiceIvaAmmesso(riga, codIva, true)) {
            m_griglia->RemoveRow(riga);
            m_rigaCorrente = 0;
            cmdAggiungiRiga_Click();
            return;
        }
        // The gift cancels the article row above it; a deleted row above is
        // passed over, its amount no longer counts.
        double totale = 0;
        for (int r = riga - 1; r >= 1; --r) {
            if (m_griglia->RowVisible(r)) {
                totale = numeroCella(r, C::kTotale);
                break;
            }
        }
        m_griglia->SetCellValue(riga, C::kCodice, QString());
        m_griglia->SetCellValue(riga, C::kDescrizione, QStringLiteral("OMAGGIO"));
        m_griglia->SetCellValue(riga, C::kCodIva, codIva);
        m_griglia->SetCellValue(riga, C::kQuantita, 1.0);
        m_griglia->SetCellValue(riga, C::kPrezzo, -totale);
        m_griglia->SetCellValue(riga, C::kSconto, 0.0);
        m_griglia->SetCellValue(riga, C::kTotale, -totale);
        m_finestra.Totalizza();
        cmdAggiungiRiga_Click();
    });
}

void RigheFattura::AggiungiRiga(const QString &descrizione, const QString &importo)
{
    Riporta(u"AggiungiRiga", kFinestra, [&] {
        cmdAggiungiRiga_Click();
        const int riga = m_griglia->CurRow();
        if (riga <= 0)
            return;
        // The amount is the total as given: no commit of the code editor may
        // recompute it when the next row takes the cursor.
        m_griglia->CancelEdit();
        // Without a code of its own the row would be a seventh one: it is
        // refused, and the empty row waits for the next entry.
        if (testoCella(riga, C::kCodIva).trimmed().isEmpty()) {
            avviso(kChiaveTroppiCodiciIva);
            return;
        }
        m_griglia->SetCellValue(riga, C::kDescrizione, descrizione);
        m_griglia->SetCellValue(riga, C::kQuantita, 1.0);
        m_griglia->SetCellValue(riga, C::kPrezzo, importo);
        m_griglia->SetCellValue(riga, C::kTotale, importo);
        m_finestra.Totalizza();
        cmdAggiungiRiga_Click();
    });
}

bool RigheFattura::ConfermaAutomatica()
{
    return GetIniFile(QStringLiteral("AUTOCONFIRMROW"), QStringLiteral("S"), FileIniProgramma(), L(kConfig))
           == QLatin1String("S");
}

// --- article helpers -----------------------------------------------------------

bool CheckDisponibilita(AppContext &ctx, const QString &articolo, float quantita, bool carico, QWidget *owner)
{
    if (carico)
        return true;
    if (ValNum(impostazione("AVVISAGIACENZANEGATIVE", "0")) == 0)
        return true;
    if (articolo.trimmed().isEmpty())
        return true;
    Recordset rs;
    if (!ApriRecordset(ctx, rs, QStringLiteral("SELECT MG_QUANTI FROM MAGAZZINO WHERE MG_TIPOMAG = 1 AND MG_CODICE = ?"),
                       {articolo}))
        return false;
    QString domanda;
    if (rs.Eof())
        domanda = Traduci(QStringLiteral("NOSTOCK"));
    else if (float(rs.Dbl(QStringLiteral("MG_QUANTI"))) < quantita)
        domanda = Traduci(QStringLiteral("LOWSTOCK"));
    rs.close();
    if (domanda.isEmpty())
        return true;
    return MsgBoxW(domanda, MsgBoxStyle::kYesNo + MsgBoxStyle::kCritical, ProgramTitle(), QString(), owner)
           == MsgBoxAnswer::kYes;
}

QVariant PrezzoPubblico(AppContext &ctx, const QString &codArt)
{
    Recordset rs;
    if (!rs.open(ctx.Conn, QStringLiteral("SELECT AR_P1 FROM ARTICOLI WHERE AR_CODICE = ?"), {codArt})) {
        MsgBoxW(QStringLiteral("Errore ") + QString::number(AdoErrore::kUnspecified) + QStringLiteral(": ")
                    + ctx.Conn.lastErrorText() + QStringLiteral(") nella procedura PrezzoPubblico"),
                MsgBoxStyle::kOk, ProgramTitle());
        ctx.Conn.clearErrors();
        return QVariant();
    }
    if (rs.Eof() || rs.IsNull(QStringLiteral("AR_P1")))
        return QVariant();
    return QVariant::fromValue(rs.Money(QStringLiteral("AR_P1")));
}
