// Shipped templates into the data folder: each copy is written under a
// temporary name and renamed only when complete, so a failed start-up never
// leaves a half template that would then count as the shop's own.
#include "reports/InstallaTemplate.h"

#include "platform/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace Quindaro {

const QStringList &TemplateSpediti()
{
    static const QStringList nomi = {
        QStringLiteral("fattura.vkr"),      QStringLiteral("proforma.vkr"),      QStringLiteral("notacredito.vkr"),
        QStringLiteral("fatdif.vkr"),       QStringLiteral("ddt.vkr"),           QStringLiteral("preventivo.vkr"),
        QStringLiteral("listaarticoli.vkr"), QStringLiteral("lista.vkr"),        QStringLiteral("listaclienti.vkr"),
        QStringLiteral("listino.vkr"),
    };
    return nomi;
}

namespace {

bool copia(const QString &da, const QString &a)
{
    QFile sorgente(da);
    if (!sorgente.open(QIODevice::ReadOnly))
        return false;
    const QByteArray contenuto = sorgente.readAll();
    if (sorgente.error() != QFileDevice::NoError)
        return false;
    QSaveFile destinazione(a);
    if (!destinazione.open(QIODevice::WriteOnly))
        return false;
    if (destinazione.write(contenuto) != contenuto.size()) {
        destinazione.cancelWriting();
        return false;
    }
    // The copy is a new file written from the contents, so a read-only
    // original gives a template the shop can edit, with the mode of the
    // data folder's other new files (its owner's, or its group's too).
    return destinazione.commit();
}

} // namespace

EsitoInstallaTemplate InstallaTemplate(const QString &cartellaProgramma, const QString &cartellaDati)
{
    EsitoInstallaTemplate esito;
    if (cartellaDati.isEmpty() || !QFileInfo(cartellaDati).isDir())
        return esito;
    const bool stessaCartella = !cartellaProgramma.isEmpty()
                                && QDir(cartellaProgramma).canonicalPath() == QDir(cartellaDati).canonicalPath();
    for (const QString &nome : TemplateSpediti()) {
        const QString destinazione = AppPaths::findFile(cartellaDati, nome);
        if (QFileInfo::exists(destinazione) || stessaCartella)
            continue;
        const QString sorgente = AppPaths::findFile(cartellaProgramma, nome);
        if (QFileInfo(sorgente).isFile() && copia(sorgente, destinazione))
            esito.copiati << nome;
        else
            esito.falliti << nome;
    }
    return esito;
}

} // namespace Quindaro
