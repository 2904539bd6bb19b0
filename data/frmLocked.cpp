// Waiting window of the table locks.
#include "data/frmLocked.h"

#include "controls/button/vkMultiButton.h"
#include "controls/label/Label_Bexa.h"
#include "data/modLingua.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"

#include <QCloseEvent>
#include <QFont>
#include <QGuiApplication>
#include <QScreen>

namespace {
// Sizes at 15 twips a pixel: 4680 x 1590 twips of client area.
constexpr int kLarghezza = 312, kAltezza = 106;
constexpr int kCentrato = int(Label_Bexa::E_Alignment::aCenter);
constexpr int kAspettoXP = int(vkMultiButton::ButtonTypes::WindowsXP);
}

frmLocked::frmLocked(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmLocked"));
    setFixedSize(kLarghezza, kAltezza);

    QFont f(QStringLiteral("Arial"));
    f.setPointSize(12);
    Msg = new Label_Bexa(this);
    Msg->setObjectName(QStringLiteral("Msg"));
    Msg->setGeometry(12, 28, 289, 25);
    Msg->ReadProperties(PropertyBag{{QStringLiteral("Font"), f}, {QStringLiteral("Text"), QString()},
                                    {QStringLiteral("Alignment"), kCentrato}});

    cmdAnnulla = new vkMultiButton(this);
    cmdAnnulla->setObjectName(QStringLiteral("cmdAnnulla"));
    cmdAnnulla->ReadProperties(PropertyBag{{QStringLiteral("BTYPE"), kAspettoXP}});
    cmdAnnulla->setGeometry(100, 72, 105, 29);
    connect(cmdAnnulla, &vkMultiButton::Click, this, &frmLocked::cmdAnnulla_Click);

    if (QScreen *s = QGuiApplication::primaryScreen()) {
        const QRect area = s->availableGeometry();
        move(area.center() - QPoint(kLarghezza / 2, kAltezza / 2));
    }
    SetLingua();
}

void frmLocked::SetLingua()
{
    setWindowTitle(ProgramTitle());
    Msg->setText(Traduci(QStringLiteral("ATTESAARCHIVI")));
    cmdAnnulla->setCaption(Traduci(QStringLiteral("ANNULLA")));
}

void frmLocked::cmdAnnulla_Click()
{
    m_annulla = true;
    appClock().processPending();
}

void frmLocked::closeEvent(QCloseEvent *event)
{
    if (m_chiusuraConsentita) {
        event->accept();
        return;
    }
    event->ignore();
    m_annulla = true;
}

void frmLocked::chiudi()
{
    m_chiusuraConsentita = true;
    close();
}
