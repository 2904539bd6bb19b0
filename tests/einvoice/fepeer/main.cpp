// The other program of the progressive tests: writes the test invoice into
// the electronic-documents folder of the data folder it is given, one file
// after the other, saying "SCRITTA <name>" after each, until it is stopped.
#include "einvoice/vkpFatturaElettronica.h"
#include "platform/AppPaths.h"
#include "platform/MsgBox.h"
#include "tests/einvoice/fixtures/FeInvoices.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "uso: fepeer <cartella dati>\n");
        return 2;
    }
    SetMsgBoxHandler([](const MsgBoxRequest &r) {
        std::fprintf(stderr, "box: %s\n", qPrintable(r.text));
        return r.defaultAnswer();
    });
    const QString dati = QString::fromLocal8Bit(argv[1]);
    AppPaths::setDataFolder(dati);
    AppPaths::setProgramFolder(dati);

    FeInvoices::AcceptAllChecks accept;
    vkpFatturaElettronica fe;
    fe.setXMLPath(CartellaDocumentiElettronici(dati));
    FeInvoices::fillCompanyInvoice(*fe.FatturaElettronicaHeader(), *fe.FatturaElettronicaBody());
    for (;;) {
        if (!fe.CreateXML())
            return 3;
        std::printf("SCRITTA %s\n", qPrintable(fe.LastXMLFileName()));
        std::fflush(stdout);
    }
}
