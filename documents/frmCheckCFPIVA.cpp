// The duplicate-customer dialog.
#include "documents/frmCheckCFPIVA.h"

#include "controls/forms/Forms.h"
#include "controls/layout/autoStyle.h"
#include "data/AppContext.h"
#include "data/Riporta.h"
#include "data/modAdoCommon.h"
#include "data/modGlobal.h"
#include "data/modLingua.h"
#include "documents/ControlliCliente.h"
#include "platform/iGrid.h"
#include "registers/ClientiLogica.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// The designed size in twips. The control rectangles in the constructor are laid out for it, and
// the same two numbers go to the layout object as its reference, so a change here has to be made
// in those rectangles as well.
constexpr int kLarghezzaTwips = 10230;
constexpr int kAltezzaTwips = 4185;
constexpr qreal kPuntiGriglia = 8;

} // namespace

// The controls are built first and Form_Load runs last, because it puts captions and columns on
// them. The list itself stays empty until Check() is called.
frmCheckCFPIVA::frmCheckCFPIVA(AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::WindowMaximizeButtonHint),
      m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmCheckCFPIVA"));
    setModal(true);
    setFont(Carattere());
    resize(Pixel(kLarghezzaTwips), Pixel(kAltezzaTwips));

    iGridCli = Griglia(this, "iGridCli", Twips(120, 120, 9990, 3255));
    iGridCli->SetCellsEditable(false);
    iGridCli->SetRowMode(true);
    iGridCli->SetGridFontSize(kPuntiGriglia);
    cmdConfermaNuovo = Pulsante(this, "cmdConfermaNuovo", Twips(1905, 3495, 2655, 495));
    cmdScegliSelezionato = Pulsante(this, "cmdScegliSelezionato", Twips(4680, 3495, 2655, 495));
    cmdAnnulla = Pulsante(this, "cmdAnnulla", Twips(7455, 3495, 2655, 495));

    connect(cmdConfermaNuovo, &vkMultiButton::Click, this, &frmCheckCFPIVA::cmdConfermaNuovo_Click);
    connect(cmdScegliSelezionato, &vkMultiButton::Click, this, &frmCheckCFPIVA::cmdScegliSelezionato_Click);
    connect(cmdAnnulla, &vkMultiButton::Click, this, &frmCheckCFPIVA::cmdAnnulla_Click);
    // A double click on a row chooses nothing.
    connect(iGridCli, &iGrid::CellDoubleClick, this, [](iGridDoubleClickArgs &e) { e.doDefault = false; });

    m_autoStyle = new autoStyle(this);
    m_autoStyle->ReadProperties(PropertyBag{{QStringLiteral("getParentWidth"), kLarghezzaTwips},
                                            {QStringLiteral("getParentHeight"), kAltezzaTwips},
                                            {QStringLiteral("ResizeEnabled"), true}});
    // The proportional layout scales every font; the grid keeps its own size.
    connect(m_autoStyle, &autoStyle::AfterResised, this,
            [this](double &, double &) { iGridCli->SetGridFontSize(kPuntiGriglia); });

    Riporta(u"Form_Load", u"frmCheckCFPIVA", [&] { Form_Load(); });
}

frmCheckCFPIVA::~frmCheckCFPIVA() = default;

void frmCheckCFPIVA::Form_Load()
{
    setWindowTitle(Traduci(QStringLiteral("ANAGRAFICHEESISTENTI")));
    for (const auto &[chiave, intestazione] : kColonneGrigliaClienti) {
        // A column whose header text is empty is added hidden and without a title. Its value can
        // still be read by key from the chosen row.
        const bool nascosta = *intestazione == '\0';
        iGridCli->AddCol(QLatin1String(chiave), nascosta ? QString() : Traduci(QLatin1String(intestazione)),
                         iGridTextFlags::kHeaderLeft, -1, -1, !nascosta);
    }
    cmdConfermaNuovo->setCaption(Traduci(QStringLiteral("CONFERMANUOVO")));
    cmdScegliSelezionato->setCaption(Traduci(QStringLiteral("SCEGLISELEZIONATO")));
    cmdAnnulla->setCaption(Traduci(QStringLiteral("ANNULLA")));
}

// Fills the list and, when it has rows, blocks in exec() until a button or the close box has
// settled the tag. The tag's text is then turned into the number returned.
qint64 frmCheckCFPIVA::Check(const QString &codFisc, const QString &partIva)
{
    qint64 risposta = RispostaCheck::kNuovo;
    RiportaIn(QStringLiteral(" in Quindaro.frmCheckCFPIVA.Check"), [&] {
        riempi(codFisc, partIva);
        if (iGridCli->RowCount() > 0) {
            exec();
        } else {
            // With no row the window is not opened. The tag gets the same value as the
            // new-customer button gives, so tag() and the returned number agree.
            m_tag = QString::number(RispostaCheck::kNuovo);
            hide();
        }
        risposta = ValoreTag(m_tag);
    });
    return risposta;
}

void frmCheckCFPIVA::riempi(const QString &codFisc, const QString &partIva)
{
    QVariantList params;
    const QString sql = SqlClientiStessaIdentita(codFisc, partIva, params);
    iGridCli->BeginUpdate();
    iGridCli->Clear();
    Recordset rs;
    // When the query cannot be opened the cleared grid keeps no rows, and Check() goes on as if no
    // customer matched.
    if (ApriRecordset(m_ctx, rs, sql, params)) {
        iGridCli->FillFromRecordset(rs);
        rs.close();
        for (int c = 1; c <= iGridCli->ColCount(); ++c)
            iGridCli->AutoFitCol(c);
    }
    iGridCli->EndUpdate();
}

void frmCheckCFPIVA::cmdConfermaNuovo_Click()
{
    m_tag = QString::number(RispostaCheck::kNuovo);
    QDialog::accept();
}

void frmCheckCFPIVA::cmdScegliSelezionato_Click()
{
    // Grid rows count from 1, so 0 or less means that no row is current. The click then does
    // nothing and the dialog stays open.
    const int riga = iGridCli->CurRow();
    if (riga <= 0)
        return;
    // A row with CLI_ID 57 leaves "57" in the tag, and Check() returns 57.
    m_tag = NullStr(iGridCli->CellValue(riga, QStringLiteral("CLI_ID")));
    QDialog::accept();
}

void frmCheckCFPIVA::cmdAnnulla_Click()
{
    // Stopping closes through accept() on purpose: reject() clears the tag, and an empty tag is
    // read as a new customer instead of -1.
    m_tag = QString::number(RispostaCheck::kAnnulla);
    QDialog::accept();
}

void frmCheckCFPIVA::reject()
{
    m_tag.clear();
    QDialog::reject();
}

void frmCheckCFPIVA::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centring is done at the first show; later shows leave the window where the user moved it.
    if (m_centrata)
        return;
    m_centrata = true;
    CentraSulloSchermo(*this);
}
