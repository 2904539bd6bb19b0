// The shared look of the shell's small windows: the font, the transparent
// labels, the text boxes and the XP-look button, each created with its name.
#include "shell/FormControls.h"

#include "controls/button/vkMultiButton.h"
#include "controls/label/Label_Bexa.h"

#include <QLineEdit>

namespace FormControls {

namespace {
constexpr int kButtonTypeXP = 3;
}

QFont Carattere(bool grassetto, qreal punti)
{
    QFont f;
    f.setPointSizeF(punti);
    f.setBold(grassetto);
    return f;
}

Label_Bexa *Etichetta(QWidget *parent, const char *nome, const QRect &geo)
{
    auto *l = new Label_Bexa(parent);
    l->setObjectName(QLatin1String(nome));
    l->setTransparent(true);
    l->setFont(Carattere());
    l->setGeometry(geo);
    return l;
}

QLineEdit *Casella(QWidget *parent, const char *nome, const QRect &geo, bool mascherata, int caratteri)
{
    auto *t = new QLineEdit(parent);
    t->setObjectName(QLatin1String(nome));
    t->setGeometry(geo);
    if (mascherata) {
        t->setEchoMode(QLineEdit::Password);
        t->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));   // masked with "*"
    }
    if (caratteri > 0)
        t->setMaxLength(caratteri);
    return t;
}

vkMultiButton *Pulsante(QWidget *parent, const char *nome, const QRect &geo)
{
    auto *b = new vkMultiButton(parent);
    b->setObjectName(QLatin1String(nome));
    b->InitProperties();
    b->setButtonType(kButtonTypeXP);
    b->setFont(Carattere(true));
    b->setGeometry(geo);
    return b;
}

} // namespace FormControls
