// A window's control reached by its design name, as the window keeps its
// controls to itself: a missing or differently typed control fails the test
// here, by name, instead of crashing it later.
#pragma once

#include <QObject>
#include <QString>
#include <stdexcept>
#include <string>

template <class T> T *Controllo(const QObject &finestra, const char *nome)
{
    T *c = finestra.findChild<T *>(QLatin1String(nome));
    if (!c)
        throw std::logic_error(std::string("no control ") + nome + " in " + finestra.objectName().toStdString());
    return c;
}
