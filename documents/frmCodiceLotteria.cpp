// The lottery-code dialog.
#include "documents/frmCodiceLotteria.h"

#include "controls/forms/Forms.h"
#include "data/Riporta.h"
#include "documents/CodiceLotteria.h"
#include "platform/MsgBox.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>

namespace {

constexpr int kLarghezzaTwips = 3930;
constexpr int kAltezzaTwips = 2130;
constexpr qreal kPuntiCodice = 15;
constexpr const char16_t *kFinestra = u"frmCodiceLotteria";

} // namespace

frmCodiceLotteria::frmCodiceLotteria(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmCodiceLotteria"));
    setModal(true);
    setFont(Carattere());
    setFixedSize(Pixel(kLarghezzaTwips), Pixel(kAltezzaTwips));
    setWindowTitle(QString::fromUtf8(TestiLotteria::kTitolo));

    // The box itself stops typing at the code's length, so the check on confirming has to deal
    // with codes that are too short or hold other characters.
    txCodiceLotteria = Casella(this, "txCodiceLotteria", Twips(240, 180, 3450, 540), kLunghezzaCodiceLotteria);
    txCodiceLotteria->setFont(Carattere(false, kPuntiCodice));
    cmdConferma = Pulsante(this, "cmdConferma", Twips(1020, 870, 1890, 495), QString::fromUtf8(TestiLotteria::kConferma));
    cmdAnnulla = Pulsante(this, "cmdAnnulla", Twips(1020, 1455, 1890, 495), QString::fromUtf8(TestiLotteria::kAnnulla));

    connect(cmdConferma, &vkMultiButton::Click, this, &frmCodiceLotteria::cmdConferma_Click);
    connect(cmdAnnulla, &vkMultiButton::Click, this, &frmCodiceLotteria::cmdAnnulla_Click);
    // Enter in the box confirms, as the button does.
    connect(txCodiceLotteria, &QLineEdit::returnPressed, this, &frmCodiceLotteria::cmdConferma_Click);
}

frmCodiceLotteria::~frmCodiceLotteria() = default;

QString frmCodiceLotteria::Testo() const { return txCodiceLotteria->text(); }

void frmCodiceLotteria::cmdConferma_Click()
{
    // The text is checked before anything is stored. A refused code shows its message, gives the
    // focus back to the box and leaves the lambda early, so the tag stays empty and exec() goes on
    // waiting.
    Riporta(u"cmdConferma_Click", kFinestra, [&] {
        const EsitoCodiceLotteria esito = ControllaCodiceLotteria(txCodiceLotteria->text());
        if (esito != EsitoCodiceLotteria::Valido) {
            MsgBoxW(MessaggioCodiceLotteria(esito), MsgBoxStyle::kOk, QString(), QString(), this);
            txCodiceLotteria->setFocus();
            return;
        }
        // The tag is set before accept() ends exec(), since ChiediCodiceLotteria tells a
        // confirmation from a cancel by the tag and not by the result of exec().
        m_tag = QStringLiteral("OK");
        QDialog::accept();
    });
}

void frmCodiceLotteria::cmdAnnulla_Click()
{
    m_tag.clear();
    QDialog::reject();
}

void frmCodiceLotteria::reject()
{
    // Escape and the close box arrive here without passing through the cancel button, so the tag
    // is cleared here too.
    m_tag.clear();
    QDialog::reject();
}

void frmCodiceLotteria::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_centrata) {
        m_centrata = true;
        CentraSulloSchermo(*this);
    }
    // The focus goes to the box at each show, while the centring above is done once.
    txCodiceLotteria->setFocus();
}

QString ChiediCodiceLotteria(QWidget *parent)
{
    // The dialog lives on the stack and outlasts exec(), so its box can still be read after it has
    // closed. Typing "ab12cd34" and confirming gives "AB12CD34".
    frmCodiceLotteria dlg(parent);
    dlg.exec();
    return dlg.tag() == QLatin1String("OK") ? CodiceLotteriaMaiuscolo(dlg.Testo()) : QString();
}
