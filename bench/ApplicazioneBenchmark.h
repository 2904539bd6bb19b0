// The application a benchmark runs in: off screen unless a platform is asked
// for (QT_QPA_PLATFORM), with the Italian locale the shop's texts and numbers
// are shown in.
#pragma once

#include "platform/Clock.h"

#include <QApplication>
#include <QLocale>

class ApplicazioneBenchmark : public QApplication
{
public:
    ApplicazioneBenchmark(int &argc, char **argv) : QApplication(primaDellApplicazione(argc), argv)
    {
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    }

private:
    // The platform must be chosen before QApplication is made.
    static int &primaDellApplicazione(int &argc)
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        LeggiFusoOrarioUnaVolta();   // as the program does
        return argc;
    }
};
