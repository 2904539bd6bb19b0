// The table of standard error texts behind AppError.
#include "platform/AppError.h"

namespace {

// One row of the table. Number and text are compile-time constants, so the table is ready before
// any start-up code runs and can serve an error raised at any moment.
struct VoceErrore {
    long numero;
    const char *testo;   // UTF-8
};

// Numbers without a text here are always raised with the place's own text.
constexpr VoceErrore kTabella[] = {
    {Errori::kArgomentoNonValido, "Chiamata di routine o argomento non validi"},
    {Errori::kOverflow, "Overflow"},
    {Errori::kIndiceFuoriIntervallo, "Indice non compreso nell'intervallo"},
    {Errori::kTipoNonCorrispondente, "Tipo non corrispondente"},
    {Errori::kFileNonTrovato, "File non trovato"},
    {Errori::kErroreIoPeriferica, "Errore di I/O della periferica"},
    {Errori::kDiscoPieno, "Disco pieno"},
    {Errori::kInputOltreFineFile, "Input oltre la fine del file"},
    {Errori::kPermessoNegato, "Autorizzazione negata"},
    {Errori::kAccessoFile, "Errore di accesso al percorso/file"},
    {Errori::kPercorsoNonTrovato, "Impossibile trovare il percorso"},
    {Errori::kOggettoNonImpostato, "Variabile oggetto o variabile del blocco With non impostata"},
    {Errori::kValoreNonValido, "Valore di propriet\xC3\xA0 non valido"},
    {Errori::kMembroMancante, "Propriet\xC3\xA0 o metodo non supportati dall'oggetto"},
    {Errori::kChiaveDuplicata, "Questa chiave \xC3\xA8 gi\xC3\xA0 associata a un elemento dell'insieme."},
    {Errori::kImmagineNonValida, "Immagine non valida"},
    {Errori::kErroreStampante, "Errore della stampante"},
    {Errori::kStampanteNonTrovata, ""},
    {Errori::kPortaAperta, "Operazione non valida con la porta aperta"},
    {Errori::kPortaNonValida, "Numero di porta non valido"},
    {Errori::kPortaGiaAperta, "Porta gi\xC3\xA0 aperta"},
    {Errori::kImpostazioniFallite, "Impossibile impostare la porta"},
    {Errori::kPortaChiusa, "Operazione valida solo con la porta aperta"},
    {Errori::kRecordImpegnato, ""},
    {Errori::kDatabase, ""},
    {Errori::kOggettoChiuso, ""},
    {Errori::kProviderNonTrovato, "Lettura di questo tipo di file non disponibile"},
    {Errori::kNessunRecordCorrente,
     "BOF o EOF \xC3\xA8 True oppure il record corrente \xC3\xA8 stato eliminato."},
    {Errori::kErroreDatabase, "Errore del database"},
    {Errori::kValoreDuplicato, "Il valore esiste gi\xC3\xA0: la tabella non ammette doppioni"},
    {Errori::kSolaLettura, "Il database \xC3\xA8 in sola lettura: impossibile salvare"},
    {Errori::kMemoriaEsaurita, "Memoria esaurita"},
    {Errori::kDatabaseDanneggiato, "Il file del database non \xC3\xA8 valido o \xC3\xA8 danneggiato"},
    {Errori::kFileDatabase, "Impossibile aprire il file del database"},
    {Errori::kIstruzioneNonValida, "Istruzione non valida per il database"},
    {Errori::kBloccatoDaAltri, "Dati bloccati da un altro utente"},
    {Errori::kRegolaTabella, "Il dato non rispetta le regole della tabella"},
    {Errori::kServerDatabase, "Collegamento al server del database interrotto o non disponibile"},
};

} // namespace

// Goes through the table from the top and takes the first row with the number. A number that is
// missing gives a null string, while a row with "" gives an empty one that is not null, so callers
// should test with isEmpty and not with isNull.
QString TestoErrore(long number)
{
    for (const VoceErrore &v : kTabella) {
        if (v.numero == number)
            return QString::fromUtf8(v.testo);
    }
    return QString();
}

// Passes through the other constructor, so what() and description() carry the same text. For a
// number without a standard text both are empty.
AppError::AppError(long number) : AppError(number, TestoErrore(number)) {}

// Number 53 with ": a.txt" gives "File non trovato: a.txt". The separator is part of seguito,
// since nothing is put between the two; for a number without a standard text the description is
// seguito alone.
AppError AppError::conSeguito(long number, const QString &seguito)
{
    return AppError(number, TestoErrore(number) + seguito);
}

// Builds the detail first and joins it to the text at the end. "File non trovato" with the detail
// "no such file" and number 53 gives a second line reading "Dettaglio: no such file (errore 53)".
QString TestoConDettaglio(const QString &testo, const QString &dettaglio, long number)
{
    QString d = dettaglio.trimmed();
    // A detail that only repeats the text is dropped, so the box does not say the same sentence
    // twice. The number can still follow.
    if (d == testo.trimmed())
        d.clear();
    // Both isEmpty tests see d as it was before the addition, so the brackets open and close
    // together: "errore 53" when it stands alone, " (errore 53)" after a detail. Zero means that
    // there is no number to show.
    if (number != 0)
        d += (d.isEmpty() ? QStringLiteral("errore ") : QStringLiteral(" (errore ")) + QString::number(number)
            + (d.isEmpty() ? QString() : QStringLiteral(")"));
    if (d.isEmpty())
        return testo;
    return testo + QStringLiteral("\r\nDettaglio: ") + d;
}
