// The receipts dialog of a deferred invoice.
#include "documents/frmAddScontrini.h"
#include "controls/forms/Forms.h"
#include "data/AppContext.h"
#include "data/Riporta.h"
#include "data/modGlobal.h"
#include "documents/frmFatturazione.h"
#include "platform/Currency.h"
#include "platform/iGridFormat.h"

#include <QDateEdit>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>

namespace {
// Turns typed receipts into rows of the document window that f points to. The add button builds a
// description and a formatted amount from the three fields and hands both over at once, then
// leaves the dialog open for the next receipt. Nothing is kept here, so closing the dialog takes
// back no row already added.
constexpr QStringView kFinestra = u"frmAddScontrini";
// Two columns of 1920 twips with 120 at both sides and between them make up the 4200 of the width.
constexpr int kLarghezzaTwips = 4200, kAltezzaTwips = 2100;
}

frmAddScontrini::frmAddScontrini(AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_ctx(ctx)
{
    setObjectName(kFinestra.toString());
    setModal(true);
    setFont(Carattere());
    setFixedSize(Pixel(kLarghezzaTwips), Pixel(kAltezzaTwips));
    setWindowTitle(QStringLiteral("aggiungi scontrini"));

    lbData = Etichetta(this, "lbData", Twips(120, 165, 1920, 255), QStringLiteral("data scontrino"));
    dpDataScontrino = CasellaData(this, "dpDataScontrino", Twips(2160, 120, 1920, 315));
    dpDataScontrino->setDate(QDate::currentDate());
    lbNumero = Etichetta(this, "lbNumero", Twips(120, 570, 1920, 255), QStringLiteral("numero scontrino"));
    txNumSco = Casella(this, "txNumSco", Twips(2160, 525, 1920, 315));
    lbImporto = Etichetta(this, "lbImporto", Twips(120, 975, 1920, 255), QStringLiteral("importo"));
    txImporto = Casella(this, "txImporto", Twips(2160, 930, 1920, 315));
    cmdAggiungi = Pulsante(this, "cmdAggiungi", Twips(120, 1440, 1920, 495), QStringLiteral("aggiungi scontrino"));
    cmdAnnulla = Pulsante(this, "cmdAnnulla", Twips(2160, 1440, 1920, 495), QStringLiteral("fine immissione"));

    connect(cmdAggiungi, &vkMultiButton::Click, this, &frmAddScontrini::cmdAggiungi_Click);
    connect(cmdAnnulla, &vkMultiButton::Click, this, &frmAddScontrini::cmdAnnulla_Click);
}

frmAddScontrini::~frmAddScontrini() = default;

QString frmAddScontrini::DescrizioneScontrino(const QString &numero, const QDate &data)
{
    // The number goes in as typed, so 12 gives "scontrino n. 12 del " and then the date with a
    // two-digit day and month.
    return QStringLiteral("scontrino n. ") + numero + QStringLiteral(" del ") + data.toString(QStringLiteral("dd/MM/yyyy"));
}

QString frmAddScontrini::ImportoScontrino(const QString &importo, const QString &formatoValuta)
{
    // The typed number becomes a Currency first, so the text is made from a money value and not
    // from the raw double.
    return iGridFormat::Format(QVariant::fromValue(Currency::fromDouble(ValNum(importo))), formatoValuta);
}

void frmAddScontrini::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    CentraSulloSchermo(*this);
    dpDataScontrino->setFocus();
}

void frmAddScontrini::cmdAggiungi_Click()
{
    Riporta(u"cmdAggiungi_Click", kFinestra, [&] {
        const QString descrizione = DescrizioneScontrino(txNumSco->text(), dpDataScontrino->date());
        const QString importo = ImportoScontrino(txImporto->text(), m_ctx.Formati.FormatoValuta);
        // f is a QPointer and turns null when the document window is destroyed; the receipt is
        // then dropped and the fields are still emptied.
        if (f)
            f->AggiungiRiga(descrizione, importo);
        // The date stays as it is, so several receipts of one day need it only once.
        txNumSco->clear();
        txImporto->clear();
        dpDataScontrino->setFocus();
    });
}

void frmAddScontrini::cmdAnnulla_Click() { accept(); }
