// The run-time error the program raises and ShowError reports, and the one
// table of the error numbers the program uses with their standard texts.
#pragma once

#include <QString>
#include <stdexcept>

class AppError : public std::runtime_error
{
public:
    // The number with its standard text from the table.
    explicit AppError(long number);
    AppError(long number, const QString &description)
        : std::runtime_error(description.toStdString()), m_number(number), m_description(description) {}
    long number() const { return m_number; }
    QString description() const { return m_description; }

    // The standard text followed by what the place adds (": " and a path …).
    static AppError conSeguito(long number, const QString &seguito);

private:
    long m_number;
    QString m_description;
};

// The error numbers, as the run-time, the serial-port control and the
// database engine numbered them. A place whose message says more than the
// standard text (the file, the port) keeps the number and gives its own text.
namespace Errori {
constexpr long kArgomentoNonValido = 5;
constexpr long kOverflow = 6;
constexpr long kIndiceFuoriIntervallo = 9;
constexpr long kTipoNonCorrispondente = 13;
constexpr long kFileNonTrovato = 53;
constexpr long kErroreIoPeriferica = 57;
constexpr long kDiscoPieno = 61;
constexpr long kInputOltreFineFile = 62;
constexpr long kPermessoNegato = 70;
constexpr long kAccessoFile = 75;
constexpr long kPercorsoNonTrovato = 76;
constexpr long kOggettoNonImpostato = 91;
constexpr long kValoreNonValido = 380;
constexpr long kMembroMancante = 438;        // the object lacks the property or method
constexpr long kChiaveDuplicata = 457;
constexpr long kImmagineNonValida = 481;
constexpr long kErroreStampante = 482;
constexpr long kStampanteNonTrovata = 1000;  // the PDF printer asked for is not installed
// The serial port.
constexpr long kPortaAperta = 8000;          // not valid while the port is open
constexpr long kPortaNonValida = 8002;       // no such port, or not a serial device
constexpr long kPortaGiaAperta = 8005;       // already open, or in use
constexpr long kImpostazioniFallite = 8015;  // the device refused the settings
constexpr long kPortaChiusa = 8018;          // valid only while the port is open
// The database.
constexpr long kRecordImpegnato = 3046;      // the row is locked by another user
constexpr long kDatabase = 3146;             // a failed statement or connection
constexpr long kOggettoChiuso = 3704;        // the connection is closed
constexpr long kProviderNonTrovato = 3706;   // no reader for this kind of source
constexpr long kNessunRecordCorrente = 3021; // a read where the query found no row
// What the database engine reports, each under the file engine's number of
// the same failure, so a box says it in Italian before the engine's words.
constexpr long kErroreDatabase = 3000;       // any failure without a number of its own
constexpr long kValoreDuplicato = 3022;
constexpr long kSolaLettura = 3027;
constexpr long kMemoriaEsaurita = 3035;
constexpr long kDatabaseDanneggiato = 3049;
constexpr long kFileDatabase = 3051;         // the file cannot be opened
constexpr long kIstruzioneNonValida = 3075;
constexpr long kBloccatoDaAltri = 3260;
constexpr long kRegolaTabella = 3316;        // a required value missing, a rule of the table broken
constexpr long kServerDatabase = 3151;       // the database server cannot be reached, or the link broke
} // namespace Errori

// The standard text of a number in the table; "" for a number the table does
// not hold or whose places always give their own text.
QString TestoErrore(long number);

// An error as a box shows it: the Italian text first, then on a line of its
// own the detail a technician asks for: the engine's own words and the
// number. Without either, the text alone.
QString TestoConDettaglio(const QString &testo, const QString &dettaglio, long number = 0);
