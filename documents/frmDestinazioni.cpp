// The delivery-address list.
#include "documents/frmDestinazioni.h"

#include "controls/forms/Forms.h"
#include "data/AppContext.h"
#include "data/Riporta.h"
#include "data/modGlobal.h"
#include "data/modLingua.h"
#include "documents/DestinazioniCliente.h"
#include "platform/Database.h"
#include "platform/iGrid.h"
#include "shell/UniStrings.h"

#include <QTableView>

namespace {

constexpr int kLarghezzaTwips = 7095;
constexpr int kAltezzaTwips = 3900;
// What the grid keeps for its border and scroll bar beside the one column.
constexpr int kMargineColonna = 25;
constexpr const char16_t *kFinestra = u"frmDestinazioni";

} // namespace

// The grid gets no columns here: they come with the recordset in SetForm. Form_Load has only texts
// to set.
frmDestinazioni::frmDestinazioni(AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::WindowMaximizeButtonHint),
      m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmDestinazioni"));
    setModal(true);
    setFont(Carattere());
    resize(Pixel(kLarghezzaTwips), Pixel(kAltezzaTwips));

    iGrid1 = Griglia(this, "iGrid", Twips(120, 120, 6855, 3000));
    iGrid1->SetCellsEditable(false);
    iGrid1->SetRowMode(true);
    cmdConferma = Pulsante(this, "cmdConferma", Twips(3945, 3240, 1455, 495));
    cmdAnnulla = Pulsante(this, "cmdAnnulla", Twips(5520, 3240, 1455, 495));

    connect(cmdConferma, &vkMultiButton::Click, this, &frmDestinazioni::cmdConferma_Click);
    connect(cmdAnnulla, &vkMultiButton::Click, this, &frmDestinazioni::cmdAnnulla_Click);
    connect(iGrid1, &iGrid::CellDoubleClick, this, &frmDestinazioni::iGrid_DblClick);

    Riporta(u"Form_Load", kFinestra, [&] { SetLingua(); });
}

frmDestinazioni::~frmDestinazioni() = default;

void frmDestinazioni::SetLingua()
{
    SetCaptionW(this, Traduci(QStringLiteral("RICERCADESTINAZIONI")));
    cmdAnnulla->setCaption(Traduci(QStringLiteral("ANNULLA")));
    cmdConferma->setCaption(Traduci(QStringLiteral("SELEZIONE")));
    // At construction the grid has no column yet, so this is skipped and SetForm sets the header
    // after filling. The test matters for a language change made later.
    if (iGrid1->ColCount() > 0)
        iGrid1->SetColHeaderText(1, Traduci(QStringLiteral("DESTINAZIONE")));
}

void frmDestinazioni::SetForm(qint64 idCliente)
{
    Riporta(u"SetForm", kFinestra, [&] {
        // A choice left from an earlier call is dropped before the read, so a customer without
        // addresses cannot seem confirmed.
        m_tag.clear();
        Recordset rs;
        if (ApriDestinazioniCliente(m_ctx, rs, idCliente)) {
            iGrid1->BeginUpdate();
            // The grid is cleared before it is filled, so the addresses of a customer listed
            // earlier do not mix with these.
            iGrid1->Clear(true);
            iGrid1->FillFromRecordset(rs);
            rs.close();
            if (iGrid1->ColCount() > 0) {
                iGrid1->SetColHeaderText(1, Traduci(QStringLiteral("DESTINAZIONE")));
                // The single column takes the grid's width less the margin: a grid 457 pixels wide
                // gives a column of 432. The width is set before the row heights, because the
                // wrapping depends on it.
                iGrid1->SetColWidth(1, iGrid1->width() - kMargineColonna);
                // Long addresses break into lines at word boundaries, each
                // row as tall as its text.
                iGrid1->view()->setWordWrap(true);
                // Grid rows count from 1 and the view's rows from 0, hence the r - 1.
                for (int r = 1; r <= iGrid1->RowCount(); ++r)
                    iGrid1->view()->resizeRowToContents(r - 1);
            }
            iGrid1->EndUpdate();
        }
        // This stands outside the block above: the window opens when the grid holds rows, and
        // otherwise the call returns at once with an empty tag.
        if (iGrid1->RowCount() > 0)
            exec();
    });
}

QString frmDestinazioni::DestinazioneScelta() const
{
    // The current row outlives the closing of the dialog, so the caller can ask for the address
    // after exec() has returned.
    const int riga = iGrid1->CurRow();
    if (riga <= 0 || iGrid1->ColCount() == 0)
        return QString();
    return NullStr(iGrid1->CellValue(riga, 1));
}

void frmDestinazioni::cmdConferma_Click()
{
    // Without a current row the dialog stays open and the tag stays empty. A double click passes
    // through the same test.
    if (iGrid1->CurRow() <= 0)
        return;
    m_tag = QStringLiteral("OK");
    QDialog::accept();
}

void frmDestinazioni::cmdAnnulla_Click()
{
    m_tag.clear();
    QDialog::reject();
}

void frmDestinazioni::reject()
{
    m_tag.clear();
    QDialog::reject();
}

void frmDestinazioni::iGrid_DblClick(iGridDoubleClickArgs &e)
{
    // The grid's own reaction to the double click is switched off first; the click then counts as
    // the confirm button.
    e.doDefault = false;
    cmdConferma_Click();
}

bool CercaDestinazione(AppContext &ctx, qint64 idCliente, QString &destinazione, QWidget *parent)
{
    frmDestinazioni dlg(ctx, parent);
    dlg.SetForm(idCliente);
    // The caller's text is written after this test alone. A confirmed row with a Null address
    // still returns true and empties it.
    if (dlg.tag() != QLatin1String("OK"))
        return false;
    destinazione = dlg.DestinazioneScelta();
    return true;
}
