// Waiting window of the table locks.
#include "data/frmLocked.h"

#include "controls/forms/Forms.h"
#include "data/Riporta.h"
#include "data/modLingua.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

namespace {
// 4680 x 1590 twips of client area.
constexpr int kLarghezza = Pixel(4680), kAltezza = Pixel(1590);
constexpr int kCentrato = int(Label_Bexa::E_Alignment::aCenter);
constexpr int kAspettoXP = int(vkMultiButton::ButtonTypes::WindowsXP);
}

// CustomizeWindowHint drops the default title bar buttons, so the close button has to be asked for
// by name; closeEvent decides what it does.
frmLocked::frmLocked(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmLocked"));
    setFixedSize(kLarghezza, kAltezza);

    Msg = Etichetta(this, "Msg", QRect(12, 28, 289, 25),
                    PropertyBag{{QStringLiteral("Font"), Carattere("Arial", 12)}, {QStringLiteral("Text"), QString()},
                                {QStringLiteral("Alignment"), kCentrato}});
    cmdAnnulla = Pulsante(this, "cmdAnnulla", QRect(100, 72, 105, 29), PropertyBag{{QStringLiteral("BTYPE"), kAspettoXP}});
    connect(cmdAnnulla, &vkMultiButton::Click, this, &frmLocked::cmdAnnulla_Click);

    // With no primary screen the window keeps its default position; availableGeometry leaves out
    // the task bar.
    if (QScreen *s = QGuiApplication::primaryScreen()) {
        const QRect area = s->availableGeometry();
        move(area.center() - QPoint(kLarghezza / 2, kAltezza / 2));
    }
    SetLingua();
}

// Needs both controls to exist, so the constructor calls it last.
void frmLocked::SetLingua()
{
    setWindowTitle(ProgramTitle());
    Msg->setText(Traduci(QStringLiteral("ATTESAARCHIVI")));
    cmdAnnulla->setCaption(Traduci(QStringLiteral("ANNULLA")));
}

void frmLocked::cmdAnnulla_Click()
{
    Riporta(u"cmdAnnulla_Click", u"frmLocked", [&] {
        // Set before the pending events run, so code they reach already sees annullato() true. The
        // window itself stays open.
        m_annulla = true;
        appClock().processPending();
    });
}

void frmLocked::closeEvent(QCloseEvent *event)
{
    if (m_chiusuraConsentita) {
        event->accept();
        return;
    }
    // A refused close leaves the window on screen and only records the request, which nothing here
    // resets.
    event->ignore();
    m_annulla = true;
}

void frmLocked::chiudi()
{
    // Must come before close(), which calls closeEvent at once: otherwise the close would be
    // refused and counted as a cancel.
    m_chiusuraConsentita = true;
    close();
}
