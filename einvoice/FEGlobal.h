// The code tables of the electronic invoice: the coded values of the format
// with their Italian descriptions, fifteen fixed and two read from the data
// folder (paesi.csv: name,code; province.csv: code,name). The validation
// accepts a code only when it is a key of its table, the viewer shows the
// descriptions, and the settings, document and customer windows fill their
// choice lists from them, in table order.
#pragma once

#include "einvoice/StringEnumCollection.h"

#include <memory>

class AppContext;

struct FECodeTables
{
    using Table = std::shared_ptr<const StringEnumCollection>;

    Table enumTipoDocumento;            // TipoDocumento (17 codes, TD07/TD08 among them)
    Table enumNatura;                   // Natura, single-digit and detailed codes
    Table enumEsigibilitaIVA;
    Table enumSocioUnico;
    Table enumStatoLiquidazione;
    Table enumRegimeFiscale;            // no RF03
    Table enumTipoRitenuta;             // RT01, RT02
    Table enumTipoCassa;
    Table enumCodiceTipo;               // article code types; each code its own description
    Table enumTipoCessionePrestazione;
    Table enumCondizioniPagamento;
    Table enumModalitaPagamento;
    Table enumCausalePagamento;         // reasons of the withholding tax
    Table enumTipoScontoMaggiorazione;
    Table enumTipoResa;                 // trade terms
    Table enumPaesi;                    // countries, from paesi.csv
    Table enumProvince;                 // Italian provinces, from province.csv
};

// The tables of the last build. Before the first build every table is there
// and empty, so an early reader finds no code rather than no table.
const FECodeTables &FEGlobal();

// Rebuilds all seventeen tables as new objects (a reader that still holds an
// old table keeps it intact). The two files come from the data folder:
// ctx.PercorsoDati, or AppPaths::dataFolder() while that is empty. A missing
// or unreadable file leaves its table empty; nothing is reported.
void InitFEGlobal(const AppContext &ctx);
void InitFEGlobal(const QString &dataFolder);

inline constexpr const char *kFilePaesiFE = "paesi.csv";
inline constexpr const char *kFileProvinceFE = "province.csv";
