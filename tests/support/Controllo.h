// Finding a window's control by its design name, as the tests reach every
// control the windows keep private.
#pragma once

#include <QWidget>
#include <stdexcept>
#include <string>

// The control of `w` named `nome`; a missing one fails the test at once.
template <class T>
T *ctl(const QWidget &w, const char *nome)
{
    T *c = w.findChild<T *>(QLatin1String(nome));
    if (!c)
        throw std::logic_error(std::string("no control ") + nome);
    return c;
}
