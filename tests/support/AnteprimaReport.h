// The report window a print opens, caught as the user would see it: its
// pages copied, then closed as the user closes it.
#pragma once

#include "preview/PageEngine.h"
#include "reports/frmReport.h"

#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <map>
#include <vector>

struct Anteprima
{
    int aperture = 0;
    std::vector<PageEngine::DisplayPage> pagine;

    // The non-empty texts of a page, line by line (same top), left to right,
    // joined by "|"; lines in their order down the page.
    std::vector<QString> righe(size_t pagina) const
    {
        std::map<qint32, std::map<qint32, QString>> perRiga;
        for (const PageEngine::Item &it : pagine.at(pagina).items)
            if (it.kind == PageEngine::Item::Text && !it.text.isEmpty())
                perRiga[it.y][it.x] = it.text;
        std::vector<QString> out;
        for (const auto &r : perRiga) {
            QStringList parti;
            for (const auto &t : r.second)
                parti << t.second;
            out.push_back(parti.join(QLatin1Char('|')));
        }
        return out;
    }
    // The first text item reading `t` on a page, or null.
    const PageEngine::Item *testo(size_t pagina, const QString &t) const
    {
        for (const PageEngine::Item &it : pagine.at(pagina).items)
            if (it.kind == PageEngine::Item::Text && it.text == t)
                return &it;
        return nullptr;
    }
    bool haTesto(size_t pagina, const QString &t) const { return testo(pagina, t) != nullptr; }
    // Where the line that holds `testo` stands among the page's lines; -1
    // when no line holds it.
    int riga(size_t pagina, const QString &testo) const
    {
        const std::vector<QString> r = righe(pagina);
        for (size_t i = 0; i < r.size(); ++i)
            if (r[i].split(QLatin1Char('|')).contains(testo))
                return int(i);
        return -1;
    }
    std::vector<const PageEngine::Item *> immagini(size_t pagina) const
    {
        std::vector<const PageEngine::Item *> out;
        for (const PageEngine::Item &it : pagine.at(pagina).items)
            if (it.kind == PageEngine::Item::Picture)
                out.push_back(&it);
        return out;
    }
};

// Runs `stampa`, answering the preview, if one opens, by closing it.
inline Anteprima CatturaAnteprima(const std::function<void()> &stampa)
{
    Anteprima a;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *f = qobject_cast<Quindaro::frmReport *>(w);
            if (f && f->isVisible()) {
                ++a.aperture;
                a.pagine = f->VP().Pagine();
                f->close();
                return;
            }
        }
    });
    timer.start();
    stampa();
    return a;
}

