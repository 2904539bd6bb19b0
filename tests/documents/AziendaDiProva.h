// The shop whose electronic invoices the tests write: the company data the
// invoice carries, with the electronic invoice switched on.
#pragma once

#include "data/AppContext.h"
#include "platform/Currency.h"

inline void AziendaFatturaElettronica(AppContext &ctx)
{
    ctx.Azienda.FeAbilitata = true;
    ctx.Azienda.Nome = QStringLiteral("Ferramenta Rossi S.r.l.");
    ctx.Azienda.CodFiscale = QStringLiteral("01234567890");
    ctx.Azienda.PartitaIva = QStringLiteral("01234567890");
    ctx.Azienda.RegimeFiscale = QStringLiteral("RF01");
    ctx.Azienda.ProvinciaRea = QStringLiteral("MI");
    ctx.Azienda.NumeroRea = QStringLiteral("1234567");
    ctx.Azienda.CapitaleSociale = Currency::fromUnits(10000);
    ctx.Azienda.SocioUnico = true;
    ctx.Azienda.SedeIndirizzo = QStringLiteral("Via Roma 12");
    ctx.Azienda.SedeCap = QStringLiteral("20100");
    ctx.Azienda.SedeComune = QStringLiteral("Milano");
    ctx.Azienda.SedeProvincia = QStringLiteral("MI");
}
