// Country lists and codes.
#include "data/modPaesi.h"

#include "data/TestoFile.h"
#include "data/modCombo.h"
#include "data/modGlobal.h"
#include "platform/Ansi.h"
#include "platform/AppPaths.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {

const QChar kNbsp(0x00A0);

// The lines of a file of the program folder. A missing, unreadable or empty
// file throws.
QStringList righe(const char *name)
{
    return RigheFileAnsi(AppPaths::programFile(QLatin1String(name)));
}

// The entries of the country list (lines of paesi.csv) that begin with
// `typed`, whatever its letter case: "NAME (CODE)", or the name alone. The
// entries for the same reading of the file and the same text are the same,
// and a document opened again asks for them as they were.
QStringList vociPaesi(const QStringList &lines, const QString &typed)
{
    static struct
    {
        QStringList righe;   // held, so that its data stands for this reading alone
        QString testo;
        QStringList voci;
    } ultime;
    const QString typedUpper = typed.toUpper();
    if (ultime.righe.constData() == lines.constData() && ultime.righe.size() == lines.size()
        && ultime.testo == typedUpper)
        return ultime.voci;
    QStringList voci;
    for (const QString &line : lines) {
        // The first character is a filler (a blank or a non-breaking space).
        const QString p = line.mid(1);
        if (p.isEmpty())
            continue;
        QString entry;
        const int comma = p.indexOf(QLatin1Char(','));
        if (comma < 0) {
            entry = p;
        } else {
            entry = p.left(comma).toUpper();
            const QString code = p.mid(comma + 1);
            if (!code.isEmpty())
                entry += QStringLiteral(" (") + code + QLatin1Char(')');
        }
        if (typed.isEmpty() || entry.left(typed.size()).toUpper() == typedUpper)
            voci << entry;
    }
    ultime = {lines, typedUpper, voci};
    return voci;
}

QString senzaNbsp(QString s)
{
    s.remove(kNbsp);
    return s;
}

QString luogo(const char *procedura)
{
    return QStringLiteral("Procedura ") + QLatin1String(procedura) + QStringLiteral(" di Modulo modGlobal");
}

// Watches a type-ahead list, its box and the box's text. While the list is
// open, the text-editing keys that reach it go on into the text. Enter and
// Escape are the list's wherever they arrive: the keyboard gives them to the
// list, but a key sent straight to the text would otherwise stop there and
// leave the list open with nothing picked. The list takes them before they
// are pressed (as a shortcut would be); the press itself, which then reaches
// the box, is spent, so that closing the list does not also act on the window
// (a dialog would close on that Escape).
class InoltroTasti : public QObject
{
public:
    InoltroTasti(QComboBox *box) : QObject(box), m_box(box) { setObjectName(QLatin1String(kNome)); }
    static constexpr const char *kNome = "InoltroTastiCasella";

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type tipo = event->type();
        if (tipo != QEvent::KeyPress && tipo != QEvent::KeyRelease && tipo != QEvent::ShortcutOverride)
            return QObject::eventFilter(watched, event);
        auto *k = static_cast<QKeyEvent *>(event);
        QAbstractItemView *lista = m_box->view();
        const bool chiusura = isInvio(*k) || isEscape(*k);
        if (!lista->isVisible()) {
            // The press and release of the key that has just closed the list.
            const bool spento = tipo != QEvent::ShortcutOverride && chiusura && k->key() == m_tastoChiusura;
            if (!spento || tipo == QEvent::KeyRelease)
                m_tastoChiusura = 0;
            return spento || QObject::eventFilter(watched, event);
        }
        if (tipo == QEvent::KeyRelease || watched == m_box)
            return QObject::eventFilter(watched, event);
        if (chiusura) {
            if (tipo == QEvent::ShortcutOverride)
                m_tastoChiusura = k->key();
            if (isInvio(*k))
                return invio(watched, *k);
            // The list closes on its own Escape; the text is left as typed.
            if (watched == lista && tipo == QEvent::ShortcutOverride)
                return false;
            m_box->hidePopup();
            k->accept();
            return true;
        }
        QLineEdit *testo = m_box->lineEdit();
        if (tipo != QEvent::KeyPress || watched != lista || !testo || !perLaCasella(*k))
            return QObject::eventFilter(watched, event);
        QKeyEvent copia(k->type(), k->key(), k->modifiers(), k->text(), k->isAutoRepeat(), k->count());
        QCoreApplication::sendEvent(testo, &copia);
        return true;
    }

private:
    static bool senzaModificatori(const QKeyEvent &k)
    {
        return !(k.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    }

    static bool isInvio(const QKeyEvent &k)
    {
        return (k.key() == Qt::Key_Return || k.key() == Qt::Key_Enter) && senzaModificatori(k);
    }

    static bool isEscape(const QKeyEvent &k) { return k.key() == Qt::Key_Escape && senzaModificatori(k); }

    // Enter picks the highlighted entry, or the first one when none is: the
    // list holds what begins with the text, best match first. The pick is the
    // list's own, so the box tells it as a click in the list.
    bool invio(QObject *watched, QKeyEvent &k)
    {
        QAbstractItemView *lista = m_box->view();
        if (m_box->count() == 0) {
            m_box->hidePopup();
            k.accept();
            return true;
        }
        const QModelIndex attuale = lista->currentIndex();
        if (!attuale.isValid() || !(attuale.flags() & Qt::ItemIsEnabled))
            lista->setCurrentIndex(m_box->model()->index(0, m_box->modelColumn(), m_box->rootModelIndex()));
        if (watched == lista && k.type() == QEvent::ShortcutOverride)
            return false;
        QKeyEvent scelta(QEvent::ShortcutOverride, k.key(), k.modifiers(), k.text());
        QCoreApplication::sendEvent(lista, &scelta);
        k.accept();
        return true;
    }

    static bool perLaCasella(const QKeyEvent &k)
    {
        if (!senzaModificatori(k))
            return false;
        switch (k.key()) {
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
            return true;
        default:
            break;
        }
        const QString t = k.text();
        return !t.isEmpty() && t.at(0).isPrint();
    }

    QComboBox *m_box;
    int m_tastoChiusura = 0;
};

} // namespace

void DigitazioneNellaCasella(QComboBox *box)
{
    if (!box || !box->isEditable() || box->findChild<QObject *>(QLatin1String(InoltroTasti::kNome), Qt::FindDirectChildrenOnly))
        return;
    auto *filtro = new InoltroTasti(box);
    box->view()->installEventFilter(filtro);
    box->lineEdit()->installEventFilter(filtro);
    box->installEventFilter(filtro);
}

bool FillNazioni(AppContext &ctx, QComboBox *box, bool apriLista)
{
    bool &flag = ctx.CompletamentoInCorso.Paesi;
    if (flag)
        return true;
    flag = true;
    QString typed = box->currentText();
    try {
        // The file is read before the box is touched: a list that cannot be
        // read must not cost the user the text typed so far.
        const QStringList lines = righe(kFilePaesi);
        auto riempi = [&] {
            const QStringList voci = vociPaesi(lines, typed);
            // A box that already lists exactly these entries keeps them: only
            // its choice and its text start again, as after a refill.
            bool uguali = !apriLista && box->count() == voci.size();
            for (int i = 0; uguali && i < voci.size(); ++i)
                uguali = box->itemText(i) == voci.at(i);
            if (uguali) {
                const QSignalBlocker quiet(box);
                if (box->isEditable())
                    box->clearEditText();
            } else {
                ComboInternals::Svuota(box);
            }
            const QSignalBlocker quiet(box);
            if (!uguali)
                box->addItems(voci);
            box->setCurrentIndex(-1);
        };
        // As in the name type-aheads (modCombo): the text goes back before the
        // list drops down, so the keys typed meanwhile add to it, and the
        // list is refilled for the text they leave until it holds still.
        for (;;) {
            riempi();
            ComboInternals::ImpostaTesto(box, typed);
            if (!apriLista)
                break;
            DigitazioneNellaCasella(box);
            DropDown(box);
            if (box->currentText() == typed) {
                ComboInternals::ImpostaTesto(box, typed);
                break;
            }
            typed = box->currentText();
        }
    } catch (const AppError &e) {
        {
            const QSignalBlocker quiet(box);
            box->clear();
            if (box->isEditable())
                box->setEditText(typed);
        }
        if (box->lineEdit()) {
            box->lineEdit()->setCursorPosition(typed.size());
            box->lineEdit()->deselect();
        }
        flag = false;
        ShowError(e, luogo("FillNazioni"));
        return false;
    }
    flag = false;
    return true;
}

QString SiglaNazione(QString &text)
{
    text = TrimBlanks(senzaNbsp(text));
    try {
        const QString wanted = text.toUpper();
        const QStringList lines = righe(kFilePaesi);
        for (const QString &line : lines) {
            const int comma = line.indexOf(QLatin1Char(','));
            if (line.isEmpty() || comma < 0)
                continue;
            const QString code = line.mid(comma + 1);
            const QString composed =
                TrimBlanks(senzaNbsp(line.left(comma).toUpper() + QStringLiteral(" (") + code + QLatin1Char(')')));
            if (composed.toUpper() == wanted)
                return code;
        }
    } catch (const AppError &e) {
        ShowError(e, luogo("SiglaNazione"));
    }
    return QString();
}

void SigleNazioni(AppContext &ctx)
{
    ctx.ElencoSigleNazioni = QStringList{QString()};
    bool primo = true;
    try {
        const QStringList lines = righe(kFileStati);
        for (const QString &line : lines) {
            const int comma = line.indexOf(QLatin1Char(','));
            if (line.isEmpty() || comma < 0)
                continue;
            const QString code = line.mid(comma + 1);
            if (code.isEmpty())
                continue;
            if (primo)
                ctx.ElencoSigleNazioni[0] = code;
            else
                ctx.ElencoSigleNazioni << code;
            primo = false;
        }
    } catch (const AppError &e) {
        ShowError(e, luogo("SigleNazioni"));
    }
}

bool IsSiglaNazione(const AppContext &ctx, const QString &text)
{
    return ctx.ElencoSigleNazioni.contains(text, Qt::CaseSensitive);
}
