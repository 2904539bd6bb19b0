// Next document number and the number check, over the stored heads.
#include "documents/DocumentNumbering.h"

#include "data/AppContext.h"
#include "data/modAdoCommon.h"
#include "platform/AppPaths.h"
#include "shell/ModIni.h"

#include <algorithm>
#include <limits>
#include <set>

namespace {

// Receipts of this type are numbered day by day, the other types year by year; both the proposal
// and the check branch on it.
constexpr const char *kTipoScontrino = "S";

// The series as compared: trimmed, and never a null text, which would bind
// as Null and match no head at all.
QString serieDi(const QString &letterale)
{
    const QString serie = letterale.trimmed();
    return serie.isNull() ? QStringLiteral("") : serie;
}

QString inizioGiorno(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

// The rows of one type and series. A head stored without a series belongs
// to the empty series.
const QString kTipoESerie = QStringLiteral("TD_TIPO = ? AND (TD_LETT = ? OR (TD_LETT IS NULL AND ? = ''))");
// The end is excluded: a head dated 31 December at 18:00 still falls before 1 January 00:00 and is
// counted in its year.
const QString kNelPeriodo = QStringLiteral(" AND TD_DATDOC >= ? AND TD_DATDOC < ?");

// The series is bound twice because kTipoESerie compares it once with TD_LETT and once with the
// empty text. The order here must follow that of the question marks.
QVariantList parametri(const QString &tipo, const QString &serie, const QDate &da, const QDate &a)
{
    return {tipo, serie, serie, inizioGiorno(da), inizioGiorno(a)};
}

QDate inizioAnno(const QDate &d) { return QDate(d.year(), 1, 1); }
// The first day of the next year, as the excluded end of the period.
QDate fineAnno(const QDate &d) { return QDate(d.year() + 1, 1, 1); }

// Highest number of the period; false when the query could not run.
bool massimo(AppContext &ctx, const QString &tipo, const QString &serie, const QDate &da, const QDate &a,
             qint64 &m)
{
    Recordset rs;
    if (!ApriRecordset(ctx, rs, QStringLiteral("SELECT MAX(TD_NUMERO) AS M FROM TESDOC WHERE ") + kTipoESerie + kNelPeriodo,
                       parametri(tipo, serie, da, a)))
        return false;
    m = rs.Eof() ? 0 : rs.Long(QStringLiteral("M"));
    return true;
}

// A number for a document dated before the year's highest number: above
// every number dated before its day and below every number dated after it,
// used by no document of the year; the first above the numbers of its own
// day when there is room, else the lowest such gap.
qint32 numeroRetrodatato(AppContext &ctx, const QString &tipo, const QString &serie, const QDate &data)
{
    Recordset rs;
    if (!ApriRecordset(ctx, rs, QStringLiteral("SELECT TD_NUMERO, TD_DATDOC FROM TESDOC WHERE ") + kTipoESerie + kNelPeriodo,
                       parametri(tipo, serie, inizioAnno(data), fineAnno(data))))
        return 0;
    std::set<qint64> usati;
    qint64 primaDelGiorno = 0, finoAlGiorno = 0;
    // With no document dated later in the year, the largest 32-bit number stands as the upper
    // bound, so that the result still fits qint32.
    qint64 dopoIlGiorno = std::numeric_limits<qint32>::max();
    for (; !rs.Eof(); rs.MoveNext()) {
        const qint64 n = rs.Long(QStringLiteral("TD_NUMERO"));
        const QDate giorno = rs.Date(QStringLiteral("TD_DATDOC")).date();
        usati.insert(n);
        if (giorno < data)
            primaDelGiorno = std::max(primaDelGiorno, n);
        // Numbers of the same day raise `finoAlGiorno` but not `primaDelGiorno`; the gap between
        // the two is what the second search below can still use.
        if (giorno <= data)
            finoAlGiorno = std::max(finoAlGiorno, n);
        else
            dopoIlGiorno = std::min(dopoIlGiorno, n);
    }
    // Returns the lowest unused number from `da` up to, but not including, `dopoIlGiorno`, and 0
    // when there is none. The start is raised to 1 so that 0 can keep that meaning.
    auto libero = [&](qint64 da) -> qint32 {
        for (qint64 n = std::max<qint64>(da, 1); n < dopoIlGiorno; ++n) {
            if (!usati.count(n))
                return qint32(n);
        }
        return 0;
    };
    // Say 5 is dated the 10th, 7 the 15th and 8 the 20th, and the new document the 15th. The first
    // search starts at 8, which is not below 8, and finds nothing; the second starts at 6 and
    // returns it. Without the 7, the first search would give 6 at once.
    if (qint32 n = libero(finoAlGiorno + 1))
        return n;
    return libero(primaDelGiorno + 1);
}

// Rows counted by one step of the check; a query that cannot run passes it.
qint64 conta(AppContext &ctx, const QString &condizione, const QVariantList &valori)
{
    // `condizione` is appended after kTipoESerie, so `valori` must begin with the type and the
    // series twice, followed by the values of the added condition.
    Recordset rs;
    if (!ApriRecordset(ctx, rs, QStringLiteral("SELECT COUNT(*) AS N FROM TESDOC WHERE ") + kTipoESerie + condizione,
                       valori))
        return 0;
    return rs.Eof() ? 0 : rs.Long(QStringLiteral("N"));
}

} // namespace

PropostaNumero NumeroDocumento(AppContext &ctx, const QString &tipo, const QString &letterale, const QDate &data)
{
    PropostaNumero proposta;
    const QString serie = serieDi(letterale);
    qint64 m = 0;
    if (tipo == QLatin1String(kTipoScontrino)) {
        // One day is the whole period of a receipt, so the first receipt of a day gets 1. A query
        // that fails leaves the proposal as it was created.
        if (massimo(ctx, tipo, serie, data, data.addDays(1), m))
            proposta.Numero = qint32(m + 1);
        return proposta;
    }
    if (!massimo(ctx, tipo, serie, inizioAnno(data), fineAnno(data), m))
        return proposta;
    // No number used in the year yet: there is no last document whose date could stand in the way,
    // and 0 gives 1.
    if (m < 1) {
        proposta.Numero = qint32(m + 1);
        return proposta;
    }
    Recordset rs;
    QVariantList valori = parametri(tipo, serie, inizioAnno(data), fineAnno(data));
    // Must come last in the list, since the condition on TD_NUMERO follows the period in the
    // query.
    valori << m;
    const bool letta = ApriRecordset(ctx, rs,
                                     QStringLiteral("SELECT TD_DATDOC FROM TESDOC WHERE ") + kTipoESerie + kNelPeriodo
                                         + QStringLiteral(" AND TD_NUMERO = ? ORDER BY TD_ID"),
                                     valori);
    const QDate dataUltimo = (letta && !rs.Eof()) ? rs.Date(QStringLiteral("TD_DATDOC")).date() : QDate();
    // The next number keeps dates and numbers in step as long as the highest one is not dated
    // later. With 20 dated 3 March, a document of 3 or 5 March gets 21, while one of 1 March needs
    // a gap lower down. A date that could not be read also leads to the next number.
    if (!dataUltimo.isValid() || dataUltimo <= data) {
        proposta.Numero = qint32(m + 1);
        return proposta;
    }
    proposta.Numero = numeroRetrodatato(ctx, tipo, serie, data);
    // A result of 0 is no usable number, so the caller gets the key of a message with it.
    if (proposta.Numero == 0)
        proposta.ChiaveMessaggio = QString::fromLatin1(ChiaviNumerazione::kNonDisponibile);
    return proposta;
}

bool CheckNumeroDocumento(AppContext &ctx, const QString &tipo, qint32 numero, const QString &letterale,
                          const QDate &data, qint32 numeroOriginale, const QString &letteraleOriginale,
                          QString &chiaveMessaggio)
{
    chiaveMessaggio.clear();
    const QString serie = serieDi(letterale);
    const QVariantList base = {tipo, serie, serie};
    auto rifiuta = [&](const char *chiave) {
        chiaveMessaggio = QString::fromLatin1(chiave);
        return false;
    };

    // Receipts are checked only for the same number on the same day; the order of dates and
    // numbers does not apply, as the count starts again each day.
    if (tipo == QLatin1String(kTipoScontrino)) {
        QVariantList v = base;
        v << numero << inizioGiorno(data) << inizioGiorno(data.addDays(1));
        if (conta(ctx, QStringLiteral(" AND TD_NUMERO = ? AND TD_DATDOC >= ? AND TD_DATDOC < ?"), v) > 0)
            return rifiuta(ChiaviNumerazione::kGiaUsato);
        return true;
    }

    const QString anno = inizioGiorno(inizioAnno(data)), annoDopo = inizioGiorno(fineAnno(data));
    const QString giorno = inizioGiorno(data), giornoDopo = inizioGiorno(data.addDays(1));
    // A stored document that keeps its number and series, for example when only its date moves,
    // would find its own head in the search for duplicates, so that step is left out for it.
    const bool stessoDocumento = numeroOriginale != 0 && numeroOriginale == numero && serie == letteraleOriginale;
    if (!stessoDocumento) {
        QVariantList v = base;
        v << numero << anno << annoDopo;
        if (conta(ctx, QStringLiteral(" AND TD_NUMERO = ? AND TD_DATDOC >= ? AND TD_DATDOC < ?"), v) > 0)
            return rifiuta(ChiaviNumerazione::kGiaUsato);
    }
    {
        // A lower number must not carry a later date. The period starts the day after, so numbers
        // within one day may come in any order.
        QVariantList v = base;
        v << numero << giornoDopo << annoDopo;
        if (conta(ctx, QStringLiteral(" AND TD_NUMERO < ? AND TD_DATDOC >= ? AND TD_DATDOC < ?"), v) > 0)
            return rifiuta(ChiaviNumerazione::kSuccessivoMinore);
    }
    {
        // The mirror of the step above: number 12 of 10 March is refused when 15 is dated 8 March.
        // The period ends before the document's own day.
        QVariantList v = base;
        v << numero << anno << giorno;
        if (conta(ctx, QStringLiteral(" AND TD_NUMERO > ? AND TD_DATDOC >= ? AND TD_DATDOC < ?"), v) > 0)
            return rifiuta(ChiaviNumerazione::kPrecedenteMaggiore);
    }
    return true;
}

// A missing key reads as "0" and leaves the check on; only the exact text "1" turns it off.
bool EscludiControlloNumeratori()
{
    return GetIniFile(QStringLiteral("ESCLUDICONTROLLONUMERATORI"), QStringLiteral("0"),
                      AppPaths::programFile(QString::fromLatin1(kFileIniApplicazione)), QStringLiteral("CONFIG"))
        == QLatin1String("1");
}

UscitaNumero DecidiUscitaNumero(const NumeroInFinestra &n, bool escludiControllo)
{
    // Tested before the identity, so a stored document whose number is 0 gets a proposal as well.
    if (n.Numero == 0)
        return UscitaNumero::Proponi;
    // `escludiControllo` has no effect on a new document, which is checked whatever the setting
    // says.
    if (n.Id == 0)
        return UscitaNumero::ControllaNuovo;
    const bool cambiato = n.Numero != n.NumeroOriginale || n.Letterale.trimmed() != n.LetteraleOriginale.trimmed()
                       || n.Data != n.DataOriginale;
    return cambiato && !escludiControllo ? UscitaNumero::ControllaMemorizzato : UscitaNumero::Niente;
}
