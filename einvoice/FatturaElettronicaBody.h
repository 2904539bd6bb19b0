// Root of the invoice body: general data, goods and services, payment. One
// model holds one body; DatiVeicoli and Allegati have no property.
#pragma once

#include "einvoice/DatiBeniServizi.h"
#include "einvoice/DatiGenerali.h"
#include "einvoice/FeModel.h"

class FatturaElettronicaBody : private FeNoCopy
{
public:
    FatturaElettronicaBody() = default;

    FE_LAZY(::DatiPagamento, DatiPagamento)
    FE_OBJECT(DatiBeniServiziType, DatiBeniServizi)
    FE_OBJECT(DatiGeneraliType, DatiGenerali)
};
