// The print templates that ship beside the program and the start-up step that
// puts a copy of each into the data folder, where the shop may edit them.
#pragma once

#include <QString>
#include <QStringList>

namespace Quindaro {

// The file names of the shipped templates, as the printing windows ask for them.
const QStringList &TemplateSpediti();

struct EsitoInstallaTemplate
{
    QStringList copiati;   // now in the data folder
    QStringList falliti;   // missing there and not copied (no source, no room, no right)
};

// Copies into cartellaDati every shipped template of cartellaProgramma that the
// data folder lacks, whatever the letter case of the name found there. A
// template already in the data folder is the shop's and is never replaced.
// Nothing here is told to the user: a template that could not be copied only
// prints nothing, as a missing one always has.
EsitoInstallaTemplate InstallaTemplate(const QString &cartellaProgramma, const QString &cartellaDati);

} // namespace Quindaro
