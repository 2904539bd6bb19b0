// Barcode dialog of the article look-up.
#include "registers/frmAddBarcode.h"

#include "controls/forms/Forms.h"
#include "data/modArticoli.h"
#include "data/modLingua.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>

namespace {

// Design size in twips.
constexpr int kLarghezza = Pixel(4560);
constexpr int kAltezza = Pixel(3345);

constexpr int kCentrato = int(Label_Bexa::E_Alignment::aCenter);
constexpr int kAspettoXP = int(vkMultiButton::ButtonTypes::WindowsXP);

// The properties go to Etichetta in one bag. For a short label Alignment and WordWrap are not
// written at all, which leaves them to the control.
Label_Bexa *etichetta(QWidget *parent, const char *nome, const QString &testo, const QRect &geo, bool spiegazione)
{
    PropertyBag design{{QStringLiteral("Text"), testo}};
    if (spiegazione) {
        // The two explanations are longer than the window is wide.
        design.WriteProperty(QStringLiteral("Alignment"), kCentrato);
        design.WriteProperty(QStringLiteral("WordWrap"), true);
    }
    return Etichetta(parent, nome, geo, design);
}

vkMultiButton *pulsante(QWidget *parent, const char *nome, const char *testo, const QRect &geo)
{
    return Pulsante(parent, nome, geo,
                    PropertyBag{{QStringLiteral("BTYPE"), kAspettoXP}, {QStringLiteral("TX"), QLatin1String(testo)}});
}

} // namespace

// Builds the whole window from fixed rectangles, which works without a layout because the size is
// fixed too. The children are created with the dialog as parent.
frmAddBarcode::frmAddBarcode(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmAddBarcode"));
    // The caption is the same in every language.
    setWindowTitle(QStringLiteral("associa barcode"));
    setFixedSize(kLarghezza, kAltezza);

    // This text and the next are only first values: SetLingua replaces both before the window is
    // shown.
    Label_Bexa0 = etichetta(this, "Label_Bexa0", QStringLiteral("Il barcode immesso non è associato ad un articolo. "),
                            QRect(8, 8, 288, 32), true);
    Label_Bexa1 = etichetta(
        this, "Label_Bexa1",
        QStringLiteral("Se si desidera associarlo ad un articolo adesso selezionarne il codice e confermare."),
        QRect(8, 44, 288, 46), true);

    const QString codice = QStringLiteral("codice");
    Label_Bexa2 = etichetta(this, "Label_Bexa2", codice, QRect(8, 101, 64, 18), false);
    txArticolo = Casella(this, "txArticolo", QRect(76, 98, 140, 24));

    Label_Bexa3 = etichetta(this, "Label_Bexa3", codice, QRect(8, 131, 64, 18), false);
    lbDescrizione = new QLabel(this);
    lbDescrizione->setObjectName(QStringLiteral("lbDescrizione"));
    lbDescrizione->setGeometry(76, 128, 220, 24);
    lbDescrizione->setFrameShape(QFrame::Box);
    // A QLabel does not fill its background by default, so the white set in the palette below
    // would not show without this.
    lbDescrizione->setAutoFillBackground(true);
    QPalette white = lbDescrizione->palette();
    white.setColor(QPalette::Window, Qt::white);
    lbDescrizione->setPalette(white);

    Label_Bexa4 = etichetta(this, "Label_Bexa4", codice, QRect(8, 161, 64, 18), false);
    txQuantita = Casella(this, "txQuantita", QRect(76, 158, 70, 24));

    // The buttons have no action.
    cmdConferma = pulsante(this, "cmdConferma", "conf", QRect(112, 190, 88, 26));
    cmdAnnulla = pulsante(this, "cmdAnnulla", "ann", QRect(208, 190, 88, 26));

    // size() is already the fixed size, so this only moves the window to the middle of the usable
    // screen area. With no screen the pointer is null and the position is left as it is.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));

    // Comes after the labels are created, because it writes to them through their pointers.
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
    // exec() returns only when the window is closed, by its title bar or with Esc, and its result
    // is not used. The dialog is on the stack and goes away with its children on return.
    dlg.exec();
}

void frmAddBarcode::Collega()
{
    // Registers Mostra, so that the code calling it back can open the dialog without knowing this
    // class.
    SetMostraAddBarcode(&frmAddBarcode::Mostra);
}
