// The customer search window.
#include "registers/frmCercaClienti.h"

#include "controls/forms/Forms.h"
#include "controls/layout/autoStyle.h"
#include "data/AppContext.h"
#include "data/Riporta.h"
#include "data/modAdoCommon.h"
#include "data/modGlobal.h"
#include "data/modLingua.h"
#include "platform/iGrid.h"
#include "registers/ClientiLogica.h"
#include "shell/UniStrings.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>

namespace {

// Searches customers and suppliers by text and type, and leaves the chosen row's CLI_ID in m_tag
// for the caller. The constructor builds and connects the controls, then sets the translated
// captions and adds the columns; the grid stays empty until the user starts a search. Every search
// empties the grid before it opens the query, so old rows never pass for new results. Selecting a
// row fills m_tag and accepts, while each way of cancelling goes through reject(), which empties
// it.
constexpr int kLarghezzaTwips = 11430;
// Both sizes serve resize() and the autoStyle properties alike, and the rectangles below are drawn
// for them.
constexpr int kAltezzaTwips = 5745;
constexpr qreal kPuntiGriglia = 8;

} // namespace

frmCercaClienti::frmCercaClienti(AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::WindowMaximizeButtonHint),
      m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmCercaClienti"));
    setModal(true);
    setFont(Carattere());
    setWindowTitle(QStringLiteral("ricerca clienti"));
    resize(Pixel(kLarghezzaTwips), Pixel(kAltezzaTwips));

    UniLabel = Etichetta(this, "UniLabel", Twips(120, 120, 4935, 285), QStringLiteral("testo da ricercare"));
    txTesto = Casella(this, "txTesto", Twips(120, 405, 4935, 315));
    // The three options share one parent, so Qt lets only one be checked at a time. Their short
    // captions last only until SetLingua runs.
    opTipo0 = Opzione(this, "opTipo0", Twips(5220, 435, 1215, 255), QStringLiteral("tt"));
    opTipo1 = Opzione(this, "opTipo1", Twips(6480, 435, 1515, 255), QStringLiteral("s.c."));
    opTipo2 = Opzione(this, "opTipo2", Twips(8040, 435, 1635, 255), QStringLiteral("s.f."));
    // Starts on everybody, the case cmdCerca_Click falls back to when neither of the other two
    // options is checked.
    opTipo0->setChecked(true);
    cmdCerca = Pulsante(this, "cmdCerca", Twips(9720, 300, 1590, 495), QStringLiteral("avvia ricerca"),
                        AspettoPulsante::WindowsXP, CarattereDesign());
    iGridCli = Griglia(this, "iGridCli", Twips(120, 900, 11190, 4035));
    iGridCli->SetCellsEditable(false);
    iGridCli->SetRowMode(true);
    iGridCli->SetGridFontSize(kPuntiGriglia);
    cmdSeleziona = Pulsante(this, "cmdSeleziona", Twips(7920, 5055, 1635, 555), QStringLiteral("seleziona"),
                            AspettoPulsante::WindowsXP, CarattereDesign());
    cmdAnnulla = Pulsante(this, "cmdAnnulla", Twips(9675, 5055, 1635, 555), QStringLiteral("annulla"),
                          AspettoPulsante::WindowsXP, CarattereDesign());

    connect(cmdCerca, &vkMultiButton::Click, this, &frmCercaClienti::cmdCerca_Click);
    connect(cmdSeleziona, &vkMultiButton::Click, this, &frmCercaClienti::cmdSeleziona_Click);
    connect(cmdAnnulla, &vkMultiButton::Click, this, &frmCercaClienti::cmdAnnulla_Click);
    connect(iGridCli, &iGrid::CellDoubleClick, this, &frmCercaClienti::iGridCli_DblClick);

    m_autoStyle = new autoStyle(this);
    m_autoStyle->ReadProperties(PropertyBag{{QStringLiteral("getParentWidth"), kLarghezzaTwips},
                                            {QStringLiteral("getParentHeight"), kAltezzaTwips},
                                            {QStringLiteral("ResizeEnabled"), true}});
    // The proportional layout scales every font; the grid keeps its own size.
    connect(m_autoStyle, &autoStyle::AfterResised, this,
            [this](double &, double &) { iGridCli->SetGridFontSize(kPuntiGriglia); });

    // The columns are added here once; later searches clear and refill rows without adding columns
    // again.
    Riporta(u"Form_Load", u"frmCercaClienti", [&] {
        SetLingua();
        creaColonne();
    });
}

frmCercaClienti::~frmCercaClienti() = default;

void frmCercaClienti::SetLingua()
{
    SetCaptionW(this, Traduci(QStringLiteral("RICERCACLIENTI")));
    UniLabel->setText(Traduci(QStringLiteral("TESTODACERCARE")));
    cmdCerca->setCaption(Traduci(QStringLiteral("AVVIARICERCA")));
    cmdSeleziona->setCaption(Traduci(QStringLiteral("SELEZIONARIGA")));
    cmdAnnulla->setCaption(Traduci(QStringLiteral("ANNULLA")));
    SetCaptionW(opTipo0, Traduci(QStringLiteral("TUTTITIPI")));
    SetCaptionW(opTipo1, Traduci(QStringLiteral("SOLOCLIENTI")));
    SetCaptionW(opTipo2, Traduci(QStringLiteral("SOLOFORNITORI")));
}

void frmCercaClienti::creaColonne()
{
    // Columns follow the order of the shared table kColonneGrigliaClienti, so a new column is
    // added there and not here.
    for (const auto &[chiave, intestazione] : kColonneGrigliaClienti) {
        // An empty heading in the table marks a hidden column: its first character is the
        // terminator, so nothing is translated and the visibility argument becomes false.
        const bool nascosta = *intestazione == '\0';
        iGridCli->AddCol(QLatin1String(chiave), nascosta ? QString() : Traduci(QLatin1String(intestazione)),
                         iGridTextFlags::kHeaderLeft, -1, -1, !nascosta);
    }
}

QString frmCercaClienti::CellaCorrente(const QString &chiave) const
{
    // Zero or less means no current row, since the grid counts rows from 1.
    const int riga = iGridCli->CurRow();
    if (riga <= 0)
        return QString();
    return NullStr(iGridCli->CellValue(riga, chiave));
}

void frmCercaClienti::cmdCerca_Click()
{
    Riporta(u"cmdCerca_Click", u"frmCercaClienti", [&] {
        const TipoAnagrafica tipo = opTipo1->isChecked()   ? TipoAnagrafica::SoloClienti
                                    : opTipo2->isChecked() ? TipoAnagrafica::SoloFornitori
                                                           : TipoAnagrafica::Tutti;
        // SqlRicercaClienti fills this list while it writes the statement, so the two belong
        // together and must reach ApriRecordset as a pair.
        QVariantList params;
        const QString sql = SqlRicercaClienti(m_ctx.Conn, txTesto->text(), tipo, params);
        iGridCli->BeginUpdate();
        // Clearing before the query opens means that a failed search shows an empty grid rather
        // than the previous result.
        iGridCli->Clear();
        Recordset rs;
        if (ApriRecordset(m_ctx, rs, sql, params)) {
            iGridCli->FillFromRecordset(rs);
            rs.close();
            for (int c = 1; c <= iGridCli->ColCount(); ++c)
                iGridCli->AutoFitCol(c);
        }
        // Stands outside the test so that BeginUpdate is matched whether or not the query opened.
        iGridCli->EndUpdate();
    });
}

void frmCercaClienti::cmdSeleziona_Click()
{
    const int riga = iGridCli->CurRow();
    if (riga <= 0)
        return;
    // CLI_ID has to stay among the keys of the column table, even if hidden. The tag is written
    // before accept() hands control back to the caller.
    m_tag = NullStr(iGridCli->CellValue(riga, QStringLiteral("CLI_ID")));
    accept();
}

void frmCercaClienti::cmdAnnulla_Click() { reject(); }

void frmCercaClienti::reject()
{
    // Drops the choice of an earlier opening when the caller keeps the window, so tag() cannot
    // return it after a cancel.
    m_tag.clear();
    QDialog::reject();
}

void frmCercaClienti::iGridCli_DblClick(iGridDoubleClickArgs &e)
{
    // The flag is set in the grid's own argument object, so the double click only selects the row.
    e.doDefault = false;
    cmdSeleziona_Click();
}

void frmCercaClienti::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A show event arrives at each opening. Centring just once leaves a kept window where the user
    // moved it.
    if (m_centrata)
        return;
    m_centrata = true;
    CentraSulloSchermo(*this);
}
