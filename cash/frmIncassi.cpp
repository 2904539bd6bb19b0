// The day's takings window.
#include "cash/frmIncassi.h"

#include "cash/Incassi.h"
#include "cash/frmCassa.h"
#include "controls/forms/Forms.h"
#include "controls/layout/autoStyle.h"
#include "data/AppContext.h"
#include "data/Riporta.h"
#include "data/modAdoCommon.h"
#include "data/modGlobal.h"
#include "data/modLingua.h"
#include "lists/frmPrintIGrid.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"
#include "platform/iGrid.h"
#include "shell/FinestraPrincipale.h"
#include "shell/UniStrings.h"

#include <QDateEdit>
#include <algorithm>

namespace {

// Shows one day's documents in a read-only list and keeps the sums of their totals and VAT in a
// one-row grid below it. The constructor creates the controls and then runs Form_Load, which adds
// the columns that later code addresses by key. Loading a day refills the list, sums it and
// rewrites the totals row; printing copies that row instead of summing again. allinea matches the
// column widths of the two grids after a load or a resize. The fiscal closing uses neither grid
// and is guarded against being started twice.
constexpr char16_t kFinestra[] = u"frmIncassi";
constexpr int kLarghezza = 11880, kAltezza = 7500;
constexpr qreal kPuntiGriglia = 8;

// TD_TOTALE and TD_IVA are keys in both grids, which lets one loop set up or align the same column
// in each.
const QString kTipo = QStringLiteral("TD_TIPO"), kNumero = QStringLiteral("TD_NUMERO"),
              kLett = QStringLiteral("TD_LETT"), kPagamento = QStringLiteral("TD_PAGAMENTO"),
              kTotale = QStringLiteral("TD_TOTALE"), kIva = QStringLiteral("TD_IVA"), kDesc = QStringLiteral("DESC");

QString tr_(const char *chiave) { return Traduci(QLatin1String(chiave)); }

// Turns a grid cell into an amount for summing. Null and text that does not parse both give a
// default Currency, so such a cell adds nothing and does not stop the sum.
Currency denaro(const QVariant &v)
{
    if (v.isNull())
        return Currency();
    if (v.typeId() == QMetaType::QString) {
        Currency c;
        return Currency::parse(v.toString().trimmed(), c) ? c : Currency();
    }
    return Currency::fromDouble(v.toDouble());
}

} // namespace

frmIncassi *frmIncassi::Mostra(AppContext &ctx, FinestraPrincipale &principale)
{
    return MostraUnica<frmIncassi>(principale, Presentazione::Ingrandita, [&ctx] { return new frmIncassi(ctx); });
}

// The window keeps a reference to ctx, not a copy, so the context must outlive it.
frmIncassi::frmIncassi(AppContext &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmIncassi"));
    setFont(Carattere());
    resize(Pixel(kLarghezza), Pixel(kAltezza));
    setMinimumSize(Pixel(9000), Pixel(5000));
    creaControlli();
    Riporta(u"Form_Load", kFinestra, [&] { Form_Load(); });
}

void frmIncassi::creaControlli()
{
    Label_Bexa_ = Etichetta(this, "Label_Bexa", Twips(120, 60, 1695, 285), QStringLiteral("data"));
    dpGiorno = CasellaData(this, "dpGiorno", Twips(120, 360, 1695, 315));
    cmdVisualizza = Pulsante(this, "cmdVisualizza", Twips(1980, 240, 4455, 495), QStringLiteral("mostra incassi"));
    // Both grids run from 120 to 11760 of the 11880 design width, leaving equal margins. The list
    // ends at 900 + 5145 = 6045, just above the totals at 6090.
    iGridDocumenti = ::Griglia(this, "iGridDocumenti", Twips(120, 900, 11640, 5145));
    iGridDocumenti->SetCellsEditable(false);
    iGridDocumenti->SetRowMode(true);
    iGridTotali = ::Griglia(this, "iGridTotali", Twips(120, 6090, 11640, 555));
    iGridTotali->SetCellsEditable(false);
    cmdChiusura = Pulsante(this, "cmdChiusura", Twips(120, 6840, 2895, 495), QStringLiteral("chiusura fiscale"));
    cmdGestioneCassa = Pulsante(this, "cmdGestioneCassa", Twips(4500, 6840, 2895, 495), QStringLiteral("gestione cassa"));
    cmdStampa = Pulsante(this, "cmdStampa", Twips(8865, 6840, 2895, 495), QStringLiteral("stampa dati"));
    for (iGrid *g : {iGridDocumenti, iGridTotali}) {
        g->SetGridFont(CarattereDesign());
        g->SetGridFontSize(kPuntiGriglia);
    }

    connect(cmdVisualizza, &vkMultiButton::Click, this, &frmIncassi::cmdVisualizza_Click);
    connect(cmdStampa, &vkMultiButton::Click, this, &frmIncassi::cmdStampa_Click);
    connect(cmdChiusura, &vkMultiButton::Click, this, &frmIncassi::cmdChiusura_Click);
    connect(cmdGestioneCassa, &vkMultiButton::Click, this, &frmIncassi::cmdGestioneCassa_Click);

    m_autoStyle = new autoStyle(this);
    m_autoStyle->ReadProperties(PropertyBag{{QStringLiteral("getParentWidth"), kLarghezza},
                                            {QStringLiteral("getParentHeight"), kAltezza},
                                            {QStringLiteral("ResizeEnabled"), true}});
    // The fixed font size is put back after a resize, and before allinea, because allinea fits the
    // amount columns to their text.
    connect(m_autoStyle, &autoStyle::AfterResised, this, [this](double &, double &) {
        iGridDocumenti->SetGridFontSize(kPuntiGriglia);
        iGridTotali->SetGridFontSize(kPuntiGriglia);
        allinea();
    });
}

void frmIncassi::Form_Load()
{
    SetCaptionW(this, QStringLiteral("chiusura fiscale"));
    dpGiorno->setDate(appClock().now().date());
    iGrid &d = *iGridDocumenti;
    d.AddCol(kTipo, tr_("TIPODOCUMENTO"));
    d.AddCol(kNumero, tr_("NUMERODOCUMENTO"));
    d.AddCol(kLett, tr_("LETTDOC"));
    d.AddCol(kPagamento, tr_("PAGAMENTO"));
    for (const QString &k : {kTotale, kIva}) {
        d.AddCol(k, tr_(k == kTotale ? "TOTALE" : "IVA"), iGridTextFlags::kRight);
        d.SetColAlign(k, iGridTextFlags::kRight);
        d.SetColFormat(k, m_ctx.Formati.FormatoValuta);
    }
    iGrid &t = *iGridTotali;
    t.AddCol(kDesc, QString());
    for (const QString &k : {kTotale, kIva}) {
        t.AddCol(k, tr_(k == kTotale ? "TOTALE" : "IVA"), iGridTextFlags::kRight);
        t.SetColAlign(k, iGridTextFlags::kRight);
        t.SetColFormat(k, m_ctx.Formati.FormatoValuta);
    }
    // This is the only row the totals grid gets. Later code writes to row 1 without checking, so
    // it must exist before the first load or print.
    t.AddRow();
    t.SetCellValue(1, kDesc, tr_("TOTALI"));
    t.SetCellValue(1, kTotale, 0.0);
    t.SetCellValue(1, kIva, 0.0);
    for (const QString &k : {kDesc, kTotale, kIva})
        t.SetCellFontBold(1, k, true);
    // The list is fitted first because allinea adds up the widths of its leading columns.
    for (int c = 1; c <= d.ColCount(); ++c)
        d.AutoFitCol(c);
    allinea();
    SetLingua();
}

// Replaces the captions and the list's headers by column key, so the columns must already exist.
// Rows and sums are untouched.
void frmIncassi::SetLingua()
{
    Label_Bexa_->setText(tr_("DATA"));
    cmdChiusura->setCaption(tr_("CHIUSURAFISCALE"));
    cmdGestioneCassa->setCaption(tr_("GESTIONECASSA"));
    cmdVisualizza->setCaption(tr_("MOSTRAINCASSI"));
    cmdStampa->setCaption(tr_("STAMPADATI"));
    iGrid &d = *iGridDocumenti;
    d.SetColHeaderText(kTipo, tr_("TIPODOCUMENTO"));
    d.SetColHeaderText(kNumero, tr_("NUMERODOCUMENTO"));
    d.SetColHeaderText(kLett, tr_("LETTDOC"));
    d.SetColHeaderText(kPagamento, tr_("PAGAMENTO"));
    d.SetColHeaderText(kTotale, tr_("TOTALE"));
    d.SetColHeaderText(kIva, tr_("IVA"));
}

// The totals line up under the amounts of the list.
void frmIncassi::allinea()
{
    iGrid &d = *iGridDocumenti;
    iGrid &t = *iGridTotali;
    // The description column of the totals spans the four columns before the amounts: widths of
    // 100, 80, 40 and 120 make it 340.
    int prime = 0;
    for (const QString &k : {kTipo, kNumero, kLett, kPagamento})
        prime += d.ColWidth(k);
    t.SetColWidth(kDesc, prime);
    // An amount column is as wide as the wider of the list's amounts and
    // the day's total under them (in bold, and often a digit longer).
    for (const QString &k : {kTotale, kIva}) {
        // Fitting again first drops the width forced by an earlier call. If the list's column is
        // 70 and the total needs 84, both become 84.
        t.AutoFitCol(k);
        const int larghezza = std::max(d.ColWidth(k), t.ColWidth(k));
        d.SetColWidth(k, larghezza);
        t.SetColWidth(k, larghezza);
    }
}

void frmIncassi::cmdVisualizza_Click()
{
    MouseBusy();
    RiportaIn(QStringLiteral(" in Quindaro.frmIncassi.cmdVisualizza_Click"), [&] {
        QVariantList params;
        // SqlGiorno also fills params, so it has to run before the recordset is opened.
        const QString sql = Incassi::SqlGiorno(dpGiorno->date(), params);
        Recordset rs;
        // This return leaves only the lambda: the previous rows and sums stay on screen together,
        // and the normal pointer is still restored below.
        if (!ApriRecordset(m_ctx, rs, sql, params))
            return;
        iGrid &d = *iGridDocumenti;
        d.BeginUpdate();
        d.FillFromRecordset(rs);
        rs.close();
        for (int c = 1; c <= d.ColCount(); ++c)
            d.AutoFitCol(c);
        d.EndUpdate();
        // Amounts are added as Currency and converted to double once at the end; ten doubles of
        // 0.10 would add up to slightly less than 1. A day without rows writes the starting
        // values.
        Incassi::Totali somme;
        for (int r = 1; r <= d.RowCount(); ++r) {
            somme.Totale += denaro(d.CellValue(r, kTotale));
            somme.Iva += denaro(d.CellValue(r, kIva));
        }
        iGridTotali->SetCellValue(1, kTotale, somme.Totale.toDouble());
        iGridTotali->SetCellValue(1, kIva, somme.Iva.toDouble());
        // Comes after the new sums are stored, since their width counts in the alignment.
        allinea();
    });
    MouseNormal();
}

void frmIncassi::cmdStampa_Click()
{
    Riporta(u"cmdStampa_Click", kFinestra, [&] {
        iGrid &d = *iGridDocumenti;
        // Tested before the total row is added, which would make an empty list look filled.
        if (d.RowCount() == 0)
            return;
        const int r = d.AddRow();
        // The total row is printed as the list's last row and never stays.
        struct Via {
            iGrid &g;
            int r;
            // Runs when the lambda ends, also through an exception. It removes by index, so no row
            // above may be removed meanwhile, and ShowPrint must be done with the grid when it
            // returns.
            ~Via() { g.RemoveRow(r); }
        } via{d, r};
        // The label goes in the payment column because that one stands directly before the
        // amounts.
        d.SetCellValue(r, kPagamento, QStringLiteral("TOTALE ---->"));
        d.SetCellValue(r, kTotale, iGridTotali->CellValue(1, kTotale));
        d.SetCellValue(r, kIva, iGridTotali->CellValue(1, kIva));
        d.SetCellFontBold(r, kPagamento, true);
        d.SetCellFontBold(r, kTotale, true);
        d.SetCellFontBold(r, kIva, true);
        frmPrintIGrid::ShowPrint(m_ctx, d, QStringLiteral("Lista incassi"), false, this);
    });
}

void frmIncassi::cmdChiusura_Click()
{
    // A second click while the printer works must not send a second closing.
    if (m_inChiusura)
        return;
    // Set before the question is asked, because the window is still enabled while the message box
    // is open. It is cleared after the lambda, so answering no also allows a new attempt.
    m_inChiusura = true;
    RiportaIn(QStringLiteral(" in Quindaro.frmIncassi.cmdChiusura_Click"), [&] {
        if (MsgBoxW(tr_("CONFERMICHIUSURA"), MsgBoxStyle::kConfirm, QStringLiteral("Quindaro"), QString(), this)
            != MsgBoxAnswer::kYes)
            return;
        setEnabled(false);
        // Enables the window again however the lambda is left, including by an exception from the
        // sending.
        struct Riabilita {
            QWidget *w;
            ~Riabilita() { w->setEnabled(true); }
        } riabilita{this};
        // The clock is read after the confirmation, so the time passed on is that of the answer,
        // not of the click.
        Incassi::InviaChiusura(m_ctx.reg, appClock().now(), this);
    });
    m_inChiusura = false;
}

void frmIncassi::cmdGestioneCassa_Click()
{
    Riporta(u"cmdGestioneCassa_Click", kFinestra, [&] {
        // Without a main window around this one there is nowhere to open the cash book, and the
        // click does nothing.
        if (FinestraPrincipale *principale = PrincipaleDi(this))
            frmCassa::Mostra(m_ctx, *principale);
    });
}
