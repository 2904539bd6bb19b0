// The host window of the electronic-invoice control.
#include "einvoice/frmFatturaElettronica.h"

#include "controls/forms/Forms.h"
#include "data/Riporta.h"
#include "einvoice/vkpFatturaElettronica.h"
#include "einvoice/vkpFatturaElettronicaView.h"
#include "platform/ClassRegistry.h"
#include "platform/PropertyBag.h"

#include <QCloseEvent>
#include <QMetaMethod>
#include <QStyle>

namespace {

constexpr int kButtonTypeWindowsXP = 3;
constexpr int kColorSchemeWindows = 1;
constexpr qreal kPuntiFinestraFe = 8.25;
constexpr quint32 kDispIdCaption = 0x6803000C;
constexpr const char *kClassePulsante = "vkpButton.vkMultiButton";

// The library's button with its design-time properties, or null when the
// registry cannot make one.
QWidget *pulsanteLibreria(QWidget *parent, const PropertyBag &progetto, const QString &testo)
{
    QObject *oggetto = ClassRegistry::Create(QLatin1String(kClassePulsante), parent);
    auto *pulsante = qobject_cast<QWidget *>(oggetto);
    if (!pulsante || !QMetaObject::invokeMethod(pulsante, "ReadProperties", Q_ARG(PropertyBag, progetto))) {
        delete oggetto;
        return nullptr;
    }
    ClassRegistry::PutByDispId(pulsante, kDispIdCaption, testo);
    return pulsante;
}

} // namespace

frmFatturaElettronica::frmFatturaElettronica(vkpFatturaElettronica &fe, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_fe(fe)
{
    setObjectName(QStringLiteral("frmFatturaElettronica"));
    setWindowTitle(QStringLiteral("Dati Fattura Elettronica"));
    setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    const QFont f = Carattere(false, kPuntiFinestraFe);
    setFont(f);
    setFixedSize(Pixel(9195), Pixel(7830));

    FEView = new vkpFatturaElettronicaView(this);
    FEView->setGeometry(Twips(60, 60, 9075, 7275));

    const PropertyBag progetto{{QStringLiteral("BTYPE"), kButtonTypeWindowsXP},
                               {QStringLiteral("COLTYPE"), kColorSchemeWindows},
                               {QStringLiteral("FOCUSR"), true},
                               {QStringLiteral("FONT"), f}};
    cmdFine = pulsanteLibreria(this, progetto, QStringLiteral("fine"));
    if (cmdFine) {
        // Only the Click event is handled; the object's type belongs to the library.
        const QMetaObject *mo = cmdFine->metaObject();
        connect(cmdFine, mo->method(mo->indexOfSignal("Click()")), this,
                metaObject()->method(metaObject()->indexOfSlot("cmdFine_Click()")));
    } else {
        // A program whose button library is missing still lets the user out
        // of the window: the program's own build of the same button.
        auto *proprio = Pulsante(this, "cmdFine", Twips(7680, 7380, 1455, 375), progetto);
        proprio->setCaption(QStringLiteral("fine"));
        connect(proprio, &vkMultiButton::Click, this, &frmFatturaElettronica::cmdFine_Click);
        cmdFine = proprio;
    }
    cmdFine->setObjectName(QStringLiteral("cmdFine"));
    cmdFine->setGeometry(Twips(7680, 7380, 1455, 375));

    // The control was set up before it had pages: give them the set-up, and
    // whatever the control already holds.
    m_fe.setView(FEView);
    FEView->SetUpPages(m_fe);
    for (const vkpFatturaElettronica::ErrorRow &riga : m_fe.ErrorGridRows())
        FEView->ErrorGridRowAdded(riga.Campo, riga.Descrizione);
    FEView->ShowPage(m_fe.CurrentPage());
}

frmFatturaElettronica::~frmFatturaElettronica()
{
    if (m_fe.view() == FEView)
        m_fe.setView(nullptr);
}

void frmFatturaElettronica::MostraModello()
{
    m_fe.UpdateInterface();
    FEView->ShowPage(m_fe.CurrentPage());
}

void frmFatturaElettronica::cmdFine_Click()
{
    Riporta(u"cmdFine_Click", u"frmFatturaElettronica", [&] { close(); });
}

void frmFatturaElettronica::closeEvent(QCloseEvent *e)
{
    QDialog::closeEvent(e);
    if (e->isAccepted())
        emit chiusa();
}
