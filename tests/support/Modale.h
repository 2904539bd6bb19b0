// Answering the modal dialogs a window opens while a test drives it.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>

// Answers the next modal dialog of class or name `nome` once it is up,
// with `azione` run on it (it must close it); gives up after a few seconds.
inline void quandoModale(const char *nome, std::function<void(QDialog *)> azione)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    auto giri = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, giri, nome, azione] {
        QWidget *w = QApplication::activeModalWidget();
        auto *dlg = qobject_cast<QDialog *>(w);
        if (dlg && (dlg->inherits(nome) || dlg->objectName() == QLatin1String(nome))) {
            timer->stop();
            timer->deleteLater();
            azione(dlg);
        } else if (++*giri > 500) {
            timer->stop();
            timer->deleteLater();
            if (dlg)
                dlg->reject();
            ADD_FAILURE() << "no modal " << nome;
        }
    });
    timer->start();
}
