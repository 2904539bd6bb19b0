// quindaro-xls: reads an Excel 97-2003 workbook and writes its sheets and
// cells on the standard output in the records of Protocollo.h. The program
// runs it once per file, so a file crafted against the format library can at
// worst bring down this process, never the program.
//
//   quindaro-xls FILE
#include "lists/lettorexls/Protocollo.h"

#include <cstdio>
#include <cstring>
#include <freexl.h>
#include <string>

namespace {

using namespace ProtocolloXls;

// Writes one record: the type byte, the length and then the payload. The shifts put the least
// significant byte first whatever the machine's own order, so a length of 300 goes out as 2C 01 00
// 00. With n equal to 0 only the five header bytes are written and dati is not touched, so it may
// be null.
void scrivi(Record tipo, const void *dati, std::uint32_t n)
{
    unsigned char testa[5] = {tipo, std::uint8_t(n), std::uint8_t(n >> 8), std::uint8_t(n >> 16), std::uint8_t(n >> 24)};
    std::fwrite(testa, 1, sizeof testa, stdout);
    if (n)
        std::fwrite(dati, 1, n, stdout);
}

// Writes the record that ends the output when no full reading is possible; Fine never follows it.
// For a refused workbook main still returns 0, so the reason is in this record and not in the exit
// code. Only a wrong number of arguments returns 2.
void rifiuta(Rifiuto r)
{
    const std::uint8_t b = r;
    scrivi(Errore, &b, 1);
    std::fflush(stdout);
}

// Appends the lowest `byte` bytes of v, least significant first: 258 in two bytes becomes 02 01.
// Higher bytes are dropped without notice, so the caller must pass a width that holds the value.
void mettiIntero(std::string &s, std::uint64_t v, int byte)
{
    for (int i = 0; i < byte; ++i)
        s += char((v >> (8 * i)) & 0xFF);
}

} // namespace

int main(int argc, char **argv)
{
    // Every cell makes small writes, which the buffer gathers into blocks of 64 KB. It is static
    // because stdout goes on using it after main returns, and setvbuf has to come before the first
    // output.
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    if (argc != 2) {
        rifiuta(Argomenti);
        return 2;
    }
    const void *h = nullptr;
    if (freexl_open(argv[1], &h) != FREEXL_OK) {
        // The handle starts as null, so a value here means that the failed open left something to
        // release.
        if (h)
            freexl_close(h);
        rifiuta(Illeggibile);
        return 0;
    }
    unsigned int protetto = 0;
    // If the query itself fails, the workbook counts as not protected and the reading goes on.
    if (freexl_get_info(h, FREEXL_BIFF_PASSWORD, &protetto) == FREEXL_OK && protetto == FREEXL_BIFF_OBFUSCATED) {
        freexl_close(h);
        rifiuta(Protetto);
        return 0;
    }
    unsigned int quanti = 0;
    if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &quanti) != FREEXL_OK || quanti == 0) {
        freexl_close(h);
        rifiuta(SenzaFogli);
        return 0;
    }
    std::string r;
    // The bound keeps s at 65,534 or less, so the casts to unsigned short below lose nothing.
    for (unsigned int s = 0; s < quanti && s < kMassimoFogli; ++s) {
        const char *nome = nullptr;
        unsigned int righe = 0;
        unsigned short colonne = 0;
        // The order matters: the dimensions and the cells are read from the active sheet, so it
        // must be selected first. Records of earlier sheets may already be written when a later
        // one fails.
        if (freexl_get_worksheet_name(h, (unsigned short)s, &nome) != FREEXL_OK
            || freexl_select_active_worksheet(h, (unsigned short)s) != FREEXL_OK
            || freexl_worksheet_dimensions(h, &righe, &colonne) != FREEXL_OK) {
            freexl_close(h);
            rifiuta(FoglioIlleggibile);
            return 0;
        }
        const std::size_t lunghezza = nome ? std::strlen(nome) : 0;
        scrivi(Foglio, nome, std::uint32_t(lunghezza < kMassimoPayload ? lunghezza : kMassimoPayload));
        // Both limits are applied before Dimensioni is written, so each Cella that follows lies
        // inside the announced size.
        if (righe > kMassimoRighe)
            righe = kMassimoRighe;
        if (colonne > kMassimoColonne)
            colonne = kMassimoColonne;
        r.clear();
        mettiIntero(r, righe, 4);
        mettiIntero(r, colonne, 2);
        scrivi(Dimensioni, r.data(), std::uint32_t(r.size()));
        for (unsigned int riga = 0; riga < righe; ++riga) {
            for (unsigned short c = 0; c < colonne; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(h, riga, c, &v) != FREEXL_OK)
                    continue;
                r.clear();
                mettiIntero(r, riga, 4);
                mettiIntero(r, c, 2);
                switch (v.type) {
                case FREEXL_CELL_INT:
                    r += char(Intero);
                    // Going through the signed 64-bit type extends the sign: -1 is written as
                    // eight FF bytes.
                    mettiIntero(r, std::uint64_t(std::int64_t(v.value.int_value)), 8);
                    break;
                case FREEXL_CELL_DOUBLE: {
                    std::uint64_t bit = 0;
                    static_assert(sizeof bit == sizeof v.value.double_value);
                    // Copies the bit pattern without converting the number: 1.0 is written as 00
                    // 00 00 00 00 00 F0 3F.
                    std::memcpy(&bit, &v.value.double_value, sizeof bit);
                    r += char(Reale);
                    mettiIntero(r, bit, 8);
                    break;
                }
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME: {
                    const Tipo t = v.type == FREEXL_CELL_DATE       ? Data
                                   : v.type == FREEXL_CELL_DATETIME ? DataOra
                                   : v.type == FREEXL_CELL_TIME     ? Ora
                                                                    : Testo;
                    r += char(t);
                    // A null text still gives a Cella record, with nothing after the kind byte.
                    if (v.value.text_value) {
                        const std::size_t n = std::strlen(v.value.text_value);
                        // Row, column and kind already take 7 bytes, so holding back 16 keeps the
                        // whole payload under kMassimoPayload.
                        r.append(v.value.text_value, n < kMassimoPayload - 16 ? n : kMassimoPayload - 16);
                    }
                    break;
                }
                default:
                    // Goes on to the next column and skips the write below: an empty cell, or one
                    // of another type, has no record at all.
                    continue;
                }
                scrivi(Cella, r.data(), std::uint32_t(r.size()));
            }
        }
    }
    freexl_close(h);
    // Reached only after the sheet loop has run to its end, so output without this record was not
    // read whole.
    scrivi(Fine, nullptr, 0);
    std::fflush(stdout);
    return 0;
}
