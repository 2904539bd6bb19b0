// Barcode dialog of the article look-up.
#include "registers/frmAddBarcode.h"

#include "data/modArticoli.h"
#include "shell/modLingua.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace {
// Design size in twips (15 to a pixel at the design resolution).
constexpr int kLarghezza = 4560 / 15;
constexpr int kAltezza = 3345 / 15;
}

frmAddBarcode::frmAddBarcode(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAddBarcode"));
    // The caption is the same in every language.
    setWindowTitle(QStringLiteral("associa barcode"));
    resize(kLarghezza, kAltezza);

    Label_Bexa0 = new QLabel(QStringLiteral("Il barcode immesso non è associato ad un articolo. "), this);
    Label_Bexa1 = new QLabel(
        QStringLiteral("Se si desidera associarlo ad un articolo adesso selezionarne il codice e confermare."), this);
    Label_Bexa2 = new QLabel(QStringLiteral("codice"), this);
    Label_Bexa3 = new QLabel(QStringLiteral("codice"), this);
    Label_Bexa4 = new QLabel(QStringLiteral("codice"), this);
    txArticolo = new QLineEdit(this);
    lbDescrizione = new QLabel(this);
    txQuantita = new QLineEdit(this);
    cmdConferma = new QPushButton(QStringLiteral("conf"), this);
    cmdAnnulla = new QPushButton(QStringLiteral("ann"), this);

    Label_Bexa0->setObjectName(QStringLiteral("Label_Bexa0"));
    Label_Bexa1->setObjectName(QStringLiteral("Label_Bexa1"));
    Label_Bexa2->setObjectName(QStringLiteral("Label_Bexa2"));
    Label_Bexa3->setObjectName(QStringLiteral("Label_Bexa3"));
    Label_Bexa4->setObjectName(QStringLiteral("Label_Bexa4"));
    txArticolo->setObjectName(QStringLiteral("txArticolo"));
    lbDescrizione->setObjectName(QStringLiteral("lbDescrizione"));
    txQuantita->setObjectName(QStringLiteral("txQuantita"));
    cmdConferma->setObjectName(QStringLiteral("cmdConferma"));
    cmdAnnulla->setObjectName(QStringLiteral("cmdAnnulla"));

    for (QLabel *l : {Label_Bexa0, Label_Bexa1}) {
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
    }
    lbDescrizione->setFrameShape(QFrame::Box);
    lbDescrizione->setAutoFillBackground(true);
    QPalette white = lbDescrizione->palette();
    white.setColor(QPalette::Window, Qt::white);
    lbDescrizione->setPalette(white);
    // The buttons have no action; Enter in a field must not look like a
    // confirmation.
    cmdConferma->setAutoDefault(false);
    cmdAnnulla->setAutoDefault(false);

    auto *grid = new QGridLayout(this);
    grid->addWidget(Label_Bexa0, 0, 0, 1, 2);
    grid->addWidget(Label_Bexa1, 1, 0, 1, 2);
    grid->addWidget(Label_Bexa2, 2, 0);
    grid->addWidget(txArticolo, 2, 1);
    grid->addWidget(Label_Bexa3, 3, 0);
    grid->addWidget(lbDescrizione, 3, 1);
    grid->addWidget(Label_Bexa4, 4, 0);
    grid->addWidget(txQuantita, 4, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdConferma);
    buttons->addWidget(cmdAnnulla);
    grid->addLayout(buttons, 5, 0, 1, 2);

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));

    SetLingua();
}

void frmAddBarcode::SetLingua()
{
    Label_Bexa0->setText(Traduci(QStringLiteral("BARCODENONASSOCIATO")));
    Label_Bexa1->setText(Traduci(QStringLiteral("SESIDESIDERAASSOCIARE")));
}

void frmAddBarcode::Mostra()
{
    frmAddBarcode dlg(QApplication::activeWindow());
    dlg.exec();
}

void frmAddBarcode::Collega()
{
    SetMostraAddBarcode(&frmAddBarcode::Mostra);
}
