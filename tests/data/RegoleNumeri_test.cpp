// The leading-number reader under the rules of each place that reads one,
// and the VAT factor's precision.
#include "data/RegoleNumeri.h"

#include <gtest/gtest.h>

namespace {

using B = BianchiIniziali;

// The rules the program's readers use.
const RegoleNumero kImpostazioni{B::Ovunque, true, true, true};   // printer settings
const RegoleNumero kCampoTesto{B::Tutti, true, true, false};      // a number typed in a text field
const RegoleNumero kNumeroCassa{B::Tutti, false};                 // the register's number box
const RegoleNumero kTag{B::Spazi, true};                          // a dialog's answer
const RegoleNumero kRicerca{B::SpaziTab, false};                  // the document search

TEST(RegoleNumeri, NumeroInizialeUnderEachReadersRules)
{
    struct Caso { const char *testo; const RegoleNumero &regole; double atteso; };
    const Caso casi[] = {
        {"40", kImpostazioni, 40},        {" 12.5abc", kImpostazioni, 12.5},
        {"1 2", kImpostazioni, 12},       {"- 1\t2.5", kImpostazioni, -12.5},
        {"3,5", kImpostazioni, 3},        {"2E2", kImpostazioni, 200},
        {"2d-1", kImpostazioni, 0.2},     {"5e", kImpostazioni, 5},
        {".5", kImpostazioni, 0.5},       {"-", kImpostazioni, 0},
        {"", kImpostazioni, 0},           {"1e999", kImpostazioni, 0},
        {"\t3 colli", kCampoTesto, 3},    {"1 2", kCampoTesto, 1},
        {"2E2", kCampoTesto, 2},          {"+.5", kCampoTesto, 0.5},
        {"5.", kCampoTesto, 5},           {".", kCampoTesto, 0},
        {"- 1", kCampoTesto, 0},          {"abc", kCampoTesto, 0},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.testo);
        EXPECT_DOUBLE_EQ(NumeroIniziale(QString::fromLatin1(c.testo), c.regole), c.atteso);
    }
}

TEST(RegoleNumeri, InteroInizialeKeepsEachReadersBlanksSignAndLength)
{
    struct Caso { const char *testo; const RegoleNumero &regole; std::optional<qint64> atteso; };
    const Caso casi[] = {
        {"", kNumeroCassa, 0},          {"abc", kNumeroCassa, 0},       {" 12", kNumeroCassa, 12},
        {"\n12a3", kNumeroCassa, 12},   {"0007", kNumeroCassa, 7},      {"-5", kNumeroCassa, 0},
        {"12.9", kNumeroCassa, 12},     {"2E2", kNumeroCassa, 2},
        {"-1", kTag, -1},               {"+3", kTag, 3},                {"  7", kTag, 7},
        {"\t7", kTag, 0},               {"1 2", kTag, 1},
        {"99999999999999999999", kTag, std::nullopt},
        {"\t 42", kRicerca, 42},        {"+42", kRicerca, 0},
        {"999999999999999999", kRicerca, 999999999999999999},
        {"1234567890123456789", kRicerca, std::nullopt},
        // Leading zeros are no digits of the number.
        {"00000000000000000000001", kRicerca, 1},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.testo);
        EXPECT_EQ(InteroIniziale(QString::fromLatin1(c.testo), c.regole), c.atteso);
    }
}

// Amounts where the factor's precision shows in the fourth decimal: the
// stored documents were netted in single precision, and must stay so.
TEST(RegoleNumeri, VatInAndOutInEachPrecision)
{
    auto quattro = [](double v) { return std::llround(v * 10000); };
    EXPECT_EQ(quattro(ScorporaIva(42.85, 22, PrecisioneIva::Singola)), 351229);
    EXPECT_EQ(quattro(ScorporaIva(42.85, 22, PrecisioneIva::Doppia)), 351230);
    EXPECT_EQ(quattro(AggiungiIva(1747.63, 22, PrecisioneIva::Singola)), 21321087);
    EXPECT_EQ(quattro(AggiungiIva(1747.63, 22, PrecisioneIva::Doppia)), 21321086);
    EXPECT_EQ(quattro(ScorporaIva(230.72, 10, PrecisioneIva::Singola)), 2097454);
    EXPECT_EQ(quattro(ScorporaIva(230.72, 10, PrecisioneIva::Doppia)), 2097455);
    for (PrecisioneIva p : {PrecisioneIva::Singola, PrecisioneIva::Doppia}) {
        EXPECT_EQ(ScorporaIva(12.5, 0, p), 12.5);
        EXPECT_EQ(AggiungiIva(12.5, 0, p), 12.5);
    }
}

} // namespace
