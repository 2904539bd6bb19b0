// What the .xls reader process writes on its standard output, read back by
// LeggiXls: records of one type byte, a payload length (4 bytes, least
// significant first) and the payload. Plain C++ on both sides, no Qt.
//
//   Foglio      the sheet's name (UTF-8)
//   Dimensioni  rows (u32) and columns (u16) of the sheet that follows
//   Cella       row (u32, from 0), column (u16, from 0), kind (u8), value:
//               Intero i64, Reale f64 (IEEE, least significant byte first),
//               Testo / Data / DataOra / Ora the text as the library writes it
//   Errore      one byte: what refused the file (Rifiuto)
//   Fine        the workbook was read whole
#pragma once

#include <cstdint>

namespace ProtocolloXls {

enum Record : std::uint8_t { Foglio = 'F', Dimensioni = 'D', Cella = 'C', Errore = 'E', Fine = 'Z' };
enum Tipo : std::uint8_t { Intero = 1, Reale = 2, Testo = 3, Data = 4, DataOra = 5, Ora = 6 };
enum Rifiuto : std::uint8_t { Illeggibile = 1, Protetto = 2, SenzaFogli = 3, FoglioIlleggibile = 4, Argomenti = 5 };

// The longest payload either side accepts: a cell's text is at most 32,767
// characters, three bytes each in UTF-8.
constexpr std::uint32_t kMassimoPayload = 1u << 20;
// The limits of the format: 65,536 rows and 256 columns a sheet.
constexpr std::uint32_t kMassimoRighe = 65536;
constexpr std::uint32_t kMassimoColonne = 256;
constexpr std::uint32_t kMassimoFogli = 65535;

// The program's file name beside the main program.
constexpr const char *kNomeProgramma = "quindaro-xls";

} // namespace ProtocolloXls
