// Header classes of the electronic invoice: the name setters.
#include "einvoice/FatturaElettronicaHeader.h"

namespace {

// Only spaces go: a tab or a no-break space at the ends is kept, as the
// values have always been stored. The limit counts characters as the schema
// does, so a character outside the Basic Multilingual Plane is never split.
QString trimSpacesAndCut(const QString &value, int maxLength)
{
    qsizetype start = 0;
    qsizetype end = value.size();
    while (start < end && value.at(start) == QLatin1Char(' '))
        ++start;
    while (end > start && value.at(end - 1) == QLatin1Char(' '))
        --end;
    qsizetype cut = start;
    for (int chars = 0; cut < end && chars < maxLength; ++chars)
        cut += (value.at(cut).isHighSurrogate() && cut + 1 < end && value.at(cut + 1).isLowSurrogate()) ? 2 : 1;
    return value.mid(start, cut - start);
}

} // namespace

void AnagraficaType::setNome(const QString &value) { m_Nome = trimSpacesAndCut(value, kMaxNome); }
void AnagraficaType::setCognome(const QString &value) { m_Cognome = trimSpacesAndCut(value, kMaxNome); }
void AnagraficaType::setDenominazione(const QString &value) { m_Denominazione = trimSpacesAndCut(value, kMaxDenominazione); }
