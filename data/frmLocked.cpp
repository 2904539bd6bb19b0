// Waiting window of the table locks.
#include "data/frmLocked.h"

#include "data/TestiLingua.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"

#include <QCloseEvent>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {
// Sizes at 15 twips a pixel: 4680 x 1590 twips of client area.
constexpr int kLarghezza = 312, kAltezza = 106;
}

frmLocked::frmLocked(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmLocked"));
    setFixedSize(kLarghezza, kAltezza);

    Msg = new QLabel(this);
    Msg->setObjectName(QStringLiteral("Msg"));
    Msg->setGeometry(12, 28, 289, 25);
    Msg->setAlignment(Qt::AlignCenter);
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(12);
    Msg->setFont(f);

    cmdAnnulla = new QPushButton(this);
    cmdAnnulla->setObjectName(QStringLiteral("cmdAnnulla"));
    cmdAnnulla->setGeometry(100, 72, 105, 29);
    connect(cmdAnnulla, &QPushButton::clicked, this, &frmLocked::cmdAnnulla_Click);

    if (QScreen *s = QGuiApplication::primaryScreen()) {
        const QRect area = s->availableGeometry();
        move(area.center() - QPoint(kLarghezza / 2, kAltezza / 2));
    }
    SetLingua();
}

void frmLocked::SetLingua()
{
    setWindowTitle(ProgramTitle());
    Msg->setText(TestoLingua(QStringLiteral("ATTESAARCHIVI")));
    cmdAnnulla->setText(TestoLingua(QStringLiteral("ANNULLA")));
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
