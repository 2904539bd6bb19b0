// The builders of the forms kit.
#include "controls/forms/Forms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include "platform/iGrid.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>

namespace {

// What a combo shows before it scrolls.
constexpr int kRigheLista = 16;

// T needs a constructor that takes just the parent widget. The parent then owns the control and
// deletes it; with a null parent the caller owns it. `nome` is read as Latin-1 and `geo` is in the
// parent's coordinates.
template <class T>
T *crea(QWidget *parent, const char *nome, const QRect &geo)
{
    auto *w = new T(parent);
    w->setObjectName(QLatin1String(nome));
    w->setGeometry(geo);
    return w;
}

} // namespace

QFont Carattere(bool grassetto, qreal punti)
{
    // No family is named, so the font keeps the application's default family and only its size and
    // weight are set.
    QFont f;
    f.setPointSizeF(punti);
    f.setBold(grassetto);
    return f;
}

QFont Carattere(const char *famiglia, qreal punti, bool grassetto)
{
    QFont f(QString::fromLatin1(famiglia));
    f.setPointSizeF(punti);
    f.setBold(grassetto);
    return f;
}

QFont CarattereDesign(bool grassetto) { return Carattere("MS Sans Serif", 8.25, grassetto); }

Label_Bexa *Etichetta(QWidget *parent, const char *nome, const QRect &geo, const QString &testo,
                      Label_Bexa::E_Alignment allineamento)
{
    auto *l = crea<Label_Bexa>(parent, nome, geo);
    // Label_Bexa is created opaque and with its own 8.25-point Arial, so both are replaced here.
    l->setTransparent(true);
    l->setFont(Carattere());
    l->setAlignment(int(allineamento));
    l->setText(testo);
    return l;
}

Label_Bexa *Etichetta(QWidget *parent, const char *nome, const QRect &geo, const PropertyBag &proprieta)
{
    auto *l = crea<Label_Bexa>(parent, nome, geo);
    l->ReadProperties(proprieta);
    return l;
}

QLabel *Scritta(QWidget *parent, const char *nome, const QRect &geo, const QString &testo, Qt::Alignment allineamento)
{
    auto *l = crea<QLabel>(parent, nome, geo);
    l->setText(testo);
    l->setAlignment(allineamento);
    return l;
}

QLabel *Valore(QWidget *parent, const char *nome, const QRect &geo, const QFont &font, const QString &testo,
               Qt::Alignment allineamento)
{
    auto *l = Scritta(parent, nome, geo, testo, allineamento);
    // Without auto-fill a child label lets its parent show through, and the white set in the
    // palette below would not be painted.
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, Qt::white);
    l->setPalette(p);
    l->setFrameShape(QFrame::Box);
    l->setFont(font);
    l->setIndent(2);
    return l;
}

QLineEdit *Casella(QWidget *parent, const char *nome, const QRect &geo, int caratteri, bool mascherata)
{
    auto *t = crea<QLineEdit>(parent, nome, geo);
    // Zero or less keeps QLineEdit's own limit of 32767 characters.
    if (caratteri > 0)
        t->setMaxLength(caratteri);
    if (mascherata) {
        t->setEchoMode(QLineEdit::Password);
        t->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));   // masked with "*"
    }
    return t;
}

QComboBox *Lista(QWidget *parent, const char *nome, const QRect &geo, bool modificabile)
{
    auto *c = crea<QComboBox>(parent, nome, geo);
    c->setEditable(modificabile);
    c->setMaxVisibleItems(kRigheLista);
    // setCompleter needs the line edit that setEditable(true) makes, so it comes after that call.
    // NoInsert stops Enter from adding the typed text to the list.
    if (modificabile) {
        c->setCompleter(nullptr);
        c->setInsertPolicy(QComboBox::NoInsert);
    }
    return c;
}

QCheckBox *Spunta(QWidget *parent, const char *nome, const QRect &geo, const QString &testo)
{
    auto *c = crea<QCheckBox>(parent, nome, geo);
    c->setText(testo);
    return c;
}

QRadioButton *Opzione(QWidget *parent, const char *nome, const QRect &geo, const QString &testo)
{
    auto *o = crea<QRadioButton>(parent, nome, geo);
    o->setText(testo);
    return o;
}

QDateEdit *CasellaData(QWidget *parent, const char *nome, const QRect &geo)
{
    auto *d = crea<QDateEdit>(parent, nome, geo);
    d->setCalendarPopup(true);
    // The fourth of March 2024 reads 04/03/2024, whatever the system's locale.
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return d;
}

QGroupBox *Cornice(QWidget *parent, const char *nome, const QRect &geo, const QString &testo)
{
    auto *g = crea<QGroupBox>(parent, nome, geo);
    g->setTitle(testo);
    return g;
}

QFrame *Pannello(QWidget *parent, const char *nome, const QRect &geo, bool bordo)
{
    auto *f = crea<QFrame>(parent, nome, geo);
    f->setFrameShape(bordo ? QFrame::StyledPanel : QFrame::NoFrame);
    return f;
}

iGrid *Griglia(QWidget *parent, const char *nome, const QRect &geo) { return crea<iGrid>(parent, nome, geo); }

vkMultiButton *Pulsante(QWidget *parent, const char *nome, const QRect &geo, const QString &testo,
                        AspettoPulsante aspetto, const QFont &font)
{
    auto *b = new vkMultiButton(parent);
    b->setObjectName(QLatin1String(nome));
    // InitProperties goes first, so nothing it sets up can overwrite the look, font and caption
    // asked for by the caller.
    b->InitProperties();
    b->setButtonType(int(aspetto));
    b->setFont(font);
    b->setCaption(testo);
    b->setGeometry(geo);
    return b;
}

// A string literal picks this overload ahead of the QString one, because it reaches const char *
// without a user-defined conversion. A call with no caption goes to the QString overload, the one
// that has a default for it.
vkMultiButton *Pulsante(QWidget *parent, const char *nome, const QRect &geo, const char *testo,
                        AspettoPulsante aspetto, const QFont &font)
{
    return Pulsante(parent, nome, geo, QString::fromUtf8(testo), aspetto, font);
}

vkMultiButton *Pulsante(QWidget *parent, const char *nome, const QRect &geo, const PropertyBag &proprieta)
{
    auto *b = crea<vkMultiButton>(parent, nome, geo);
    b->ReadProperties(proprieta);
    return b;
}

void CentraSulloSchermo(QWidget &finestra)
{
    const QScreen *schermo = finestra.screen() ? finestra.screen() : QGuiApplication::primaryScreen();
    if (!schermo)
        return;
    // The frame's rectangle is used because move() places the frame's corner, not the client
    // area's. With an available area of 1920 by 1040 at (0, 0) the centre is (959, 519), and an
    // 800 by 600 frame lands at (560, 220).
    QRect r = finestra.frameGeometry();
    r.moveCenter(schermo->availableGeometry().center());
    finestra.move(r.topLeft());
}
