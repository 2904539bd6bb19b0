// Filters for Qt's file dialog, and its detail view's headers fitted on show.
#include "shell/DialoghiFile.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStringList>
#include <QTreeView>
#include <algorithm>

namespace {

// Fits the detail view's columns once the dialog is shown: the widths come
// from Qt's own sample texts, or from the state a last dialog left.
class AdattaColonne : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (auto *dialogo = qobject_cast<QFileDialog *>(watched))
                adatta(*dialogo);
        return false;
    }

private:
    static void adatta(QFileDialog &dialogo)
    {
        int manca = 0;
        for (QTreeView *vista : dialogo.findChildren<QTreeView *>()) {
            QHeaderView *h = vista->header();
            int totale = 0;
            for (int i = 0; i < h->count(); ++i) {
                if (h->isSectionHidden(i))
                    continue;
                const int serve = h->sectionSizeHint(i);
                if (h->sectionSize(i) < serve)
                    h->resizeSection(i, serve);
                totale += h->sectionSize(i);
            }
            // Room for the vertical scroll bar too, which the files still
            // being read may soon call for.
            const QScrollBar *barra = vista->verticalScrollBar();
            const int spazio = vista->viewport()->width() - (barra->isVisible() ? 0 : barra->sizeHint().width());
            if (vista->isVisibleTo(&dialogo))
                manca = std::max(manca, totale - spazio);
        }
        // The dialog grows by what its columns lack, as far as the screen lets it.
        if (manca <= 0)
            return;
        int larghezza = dialogo.width() + manca;
        int x = dialogo.x() - manca / 2;   // it stays centred where it was
        if (const QScreen *schermo = dialogo.screen()) {
            const QRect area = schermo->availableGeometry();
            larghezza = std::min(larghezza, area.width());
            x = std::clamp(x, area.left(), area.right() + 1 - larghezza);
        }
        if (larghezza > dialogo.width())
            dialogo.setGeometry(x, dialogo.y(), larghezza, dialogo.height());
    }
};

} // namespace

QString FiltroDialogo(const QString &filtro)
{
    const QStringList parti = filtro.split(QLatin1Char('|'));
    if (parti.size() < 2)
        return filtro.trimmed().isEmpty() ? QStringLiteral("*.*") : filtro.trimmed();
    // The bracketed pattern list a description may end with.
    static const QRegularExpression modelliInCoda(QStringLiteral("\\s*\\([^()]*[*?][^()]*\\)\\s*$"));
    QStringList voci;
    for (int i = 0; i + 1 < parti.size(); i += 2) {
        QString descrizione = parti[i].trimmed();
        descrizione.remove(modelliInCoda);
        const QString modelli = parti[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' ')).trimmed();
        voci << (descrizione.isEmpty() ? modelli : descrizione + QStringLiteral(" (") + modelli + QLatin1Char(')'));
    }
    return voci.join(QStringLiteral(";;"));
}

void AdattaDialoghiFile()
{
    static const QString nome = QStringLiteral("AdattaDialoghiFile");
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || app->findChild<QObject *>(nome, Qt::FindDirectChildrenOnly))
        return;
    auto *filtro = new AdattaColonne(app);
    filtro->setObjectName(nome);
    app->installEventFilter(filtro);
}
