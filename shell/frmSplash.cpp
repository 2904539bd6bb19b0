// The start-up picture.
#include "shell/frmSplash.h"

#include "controls/forms/Forms.h"
#include "data/modUpgrade.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

namespace {

// The splash's texts are plain coloured captions over its painted
// background, each as wide as its text.
QLabel *etichetta(QWidget *parent, const char *nome, const QString &testo, qreal punti, bool grassetto,
                  const QColor &colore)
{
    auto *l = new QLabel(testo, parent);
    l->setObjectName(QLatin1String(nome));
    l->setFont(Carattere("Arial", punti, grassetto));
    l->setAttribute(Qt::WA_TranslucentBackground);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colore);
    l->setPalette(p);
    return l;
}

// The width a label's text takes, with a pixel either side for glyphs that
// stand out of their advance.
int larghezzaTesto(const QLabel *l)
{
    const QFontMetrics fm(l->font());
    return std::max(fm.horizontalAdvance(l->text()), fm.boundingRect(l->text()).width()) + 2;
}

// A label that keeps its left edge and takes the width of its text.
void misuraAlTesto(QLabel *l, int left, int top)
{
    l->setGeometry(left, top, larghezzaTesto(l), QFontMetrics(l->font()).height());
}

// A right-aligned label that keeps its right edge and is at least `width`
// wide: a text longer than that grows it leftwards instead of being cut.
void misuraADestra(QLabel *l, int left, int top, int width)
{
    const int w = std::max(width, larghezzaTesto(l));
    l->setGeometry(left + width - w, top, w, QFontMetrics(l->font()).height());
}

} // namespace

frmSplash::frmSplash(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setFixedSize(Pixel(6990), Pixel(4215));

    const QColor grigio(64, 64, 64);
    Label1_0 = etichetta(this, "Label1_0", QStringLiteral("Gestione punto vendita"), 14.25, false, grigio);
    Label1_0->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    misuraAlTesto(Label1_0, Pixel(3870), Pixel(1500));

    Label1_1 = etichetta(this, "Label1_1", QStringLiteral("magazzino e anagrafica clienti"), 14.25, false, grigio);
    Label1_1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    misuraADestra(Label1_1, Pixel(3000), Pixel(1860), Pixel(3795));

    Label2 = etichetta(this, "Label2", QStringLiteral("per Windows 8.1, 8, 7, Vista, XP"), 9, true, grigio);
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    misuraAlTesto(Label2, Pixel(4095), Pixel(2280));

    lbVersion = etichetta(this, "lbVersion", TestoVersione(), 9, true, QColor(0, 64, 64));
    lbVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    misuraAlTesto(lbVersion, Pixel(4305), Pixel(60));

    CentraSulloSchermo(*this);
}

void frmSplash::MostraVersione()
{
    lbVersion->setText(TestoVersione());
}

QString frmSplash::TestoVersione()
{
    return QStringLiteral("versione %1.%2.%3")
        .arg(VersioneProgramma::kMajor)
        .arg(VersioneProgramma::kMinor)
        .arg(VersioneProgramma::kRevision);
}

// The background: a light band that darkens towards the right, where the
// texts stand, with a thin frame, so the borderless window reads as one piece.
void frmSplash::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QLinearGradient g(rect().topLeft(), rect().topRight());
    g.setColorAt(0.0, QColor(250, 250, 246));
    g.setColorAt(0.45, QColor(226, 236, 240));
    g.setColorAt(1.0, QColor(176, 204, 214));
    p.fillRect(rect(), g);

    // The program's mark on the left: a till receipt drawn in lines.
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF scontrino(Pixel(900), Pixel(700), Pixel(1500), Pixel(2700));
    p.setPen(QPen(QColor(0, 64, 64), 2));
    p.setBrush(QColor(255, 255, 255));
    p.drawRoundedRect(scontrino, 6, 6);
    p.setPen(QPen(QColor(120, 140, 150), 2));
    for (int i = 0; i < 7; ++i) {
        const qreal y = scontrino.top() + 24 + i * 18;
        const qreal fine = (i == 6) ? scontrino.right() - 18 : scontrino.right() - 18 - (i % 3) * 14;
        p.drawLine(QPointF(scontrino.left() + 16, y), QPointF(fine, y));
    }
    p.setFont(Carattere("Arial", 20, true));
    p.setPen(QColor(0, 64, 64));
    p.drawText(QRectF(Pixel(3000), Pixel(700), Pixel(3795), Pixel(700)), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("Quindaro"));

    p.setPen(QPen(QColor(0, 64, 64), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
