// Document numbers: the next number of a type and series, the check of a
// typed number against the stored documents, and when leaving the number
// box asks for which of the two. Receipts (type "S") count per calendar day,
// every other type per calendar year; within a year the numbers of a type and
// series ascend with their dates.
#pragma once

#include <QDate>
#include <QString>

struct AppContext;

// Language keys of the numbering's messages.
namespace ChiaviNumerazione {
inline constexpr const char *kGiaUsato = "NUMERODOCUMENTOGIAUSATO";
inline constexpr const char *kSuccessivoMinore = "ESISTEDOCUMENTOSUCCESSIVOCONNUMEROMINORE";
inline constexpr const char *kPrecedenteMaggiore = "ESISTEDOCUMENTOPRECEDENTECONNUMEROMAGGIORE";
inline constexpr const char *kNonDisponibile = "NUMERODOCUMENTONONDISPONIBILEDATA";
}

// A number proposal: 0 when none can be made; ChiaveMessaggio is the key to
// show when a back-dated document finds no free number.
struct PropostaNumero
{
    qint32 Numero = 0;
    QString ChiaveMessaggio;
};

// The number to propose for a document of type `tipo`, series `letterale`
// (trimmed here) dated `data`. The highest number of the day (receipts) or
// year, plus one; for a document dated before the year's highest number, the
// lowest number that fits between the documents dated before and after it.
PropostaNumero NumeroDocumento(AppContext &ctx, const QString &tipo, const QString &letterale, const QDate &data);

// Whether `numero` may be used for the type, series and date. `numeroOriginale`
// and `letteraleOriginale` are the stored number and series of the document
// being edited (0 and "" for a new one): an unchanged stored number is not
// reported as used by itself. Receipts get only the same-day check. On false
// `chiaveMessaggio` is the key of the reason.
bool CheckNumeroDocumento(AppContext &ctx, const QString &tipo, qint32 numero, const QString &letterale,
                          const QDate &data, qint32 numeroOriginale, const QString &letteraleOriginale,
                          QString &chiaveMessaggio);

// The switch that lets stored documents be renumbered without the check:
// ESCLUDICONTROLLONUMERATORI of section CONFIG of the program folder's
// Quindaro.ini, on when it is "1".
bool EscludiControlloNumeratori();

// What leaving the number box asks for.
enum class UscitaNumero {
    Proponi,            // the box holds no number: propose one
    ControllaNuovo,     // check as a new document (original number 0, series "")
    ControllaMemorizzato, // check as the stored document, against its stored number and series
    Niente,             // a stored document unchanged, or the check switched off
};

struct NumeroInFinestra
{
    qint32 Numero = 0;          // the number box's value, rounded
    QString Letterale;          // trimmed
    QDate Data;
    qint64 Id = 0;              // stored document, 0 for a new one
    qint32 NumeroOriginale = 0;
    QString LetteraleOriginale;
    QDate DataOriginale;
};

UscitaNumero DecidiUscitaNumero(const NumeroInFinestra &n, bool escludiControllo);
