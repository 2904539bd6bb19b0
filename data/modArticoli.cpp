// Article look-up, rights, categories, departments and units.
#include "data/modArticoli.h"

#include "data/modAdoCommon.h"
#include "data/modGlobal.h"
#include "data/modLingua.h"
#include "platform/AppPaths.h"
#include "platform/MsgBox.h"
#include "platform/ProfileFile.h"

#include <exception>

namespace {

// The hook sits in a function-local static, built at the first call, so it can be set at any
// moment of the program's start. The reference lets SetMostraAddBarcode replace it in place. Until
// then it is empty, and calling an empty std::function throws, so TrovaArticolo tests it first.
MostraAddBarcodeHook &mostraAddBarcode()
{
    static MostraAddBarcodeHook h;
    return h;
}

PlayWaveHook &playWave()
{
    static PlayWaveHook h;
    return h;
}

// Gives the place shown with an error: "TrovaArticolo" becomes "Procedura TrovaArticolo di Modulo
// modGlobal".
QString luogoModulo(const char *procedura)
{
    return QStringLiteral("Procedura ") + QLatin1String(procedura) + QStringLiteral(" di Modulo modGlobal");
}

QString luogoQuindaro(const char *procedura)
{
    return QStringLiteral(" in Quindaro.modGlobal.") + QLatin1String(procedura);
}

// The setting is read again at each call, so a changed settings file counts from the next unknown
// code on. "0" is passed as the default, which leaves the dialog off.
QString associaBarcode(const AppContext &ctx)
{
    const QString folder = ctx.PercorsoDati.isEmpty() ? AppPaths::dataFolder() : ctx.PercorsoDati;
    return GetPrivateProfileString(QLatin1String(kSezioneConfig), QLatin1String(kChiaveAssociaBarcode),
                                   QStringLiteral("0"), AppPaths::findFile(folder, QLatin1String(kFileIniDati)),
                                   255);
}

void articoloInesistente()
{
    MsgBoxW(Traduci(QStringLiteral("ARTICOLOINESISTENTE")), MsgBoxStyle::kOk, ProgramTitle());
}

// Runs `body` and turns its exceptions into a shown error, so the caller goes on after it. A
// `return` inside the body leaves only the lambda, and results travel through captured variables:
// after a failure they keep the value they had before it.
template <typename F>
void conErrori(const QString &place, F body)
{
    try {
        body();
    } catch (const AppError &e) {
        ShowError(e, place);
    } catch (const std::exception &e) {
        ShowError(Errori::kDatabase, QString::fromLocal8Bit(e.what()), place);
    }
}

} // namespace

void SetMostraAddBarcode(MostraAddBarcodeHook hook) { mostraAddBarcode() = std::move(hook); }
void SetPlayWave(PlayWaveHook hook) { playWave() = std::move(hook); }

bool TrovaArticolo(AppContext &ctx, DbConnection &conn, Recordset &rs, const QString &code)
{
    // The code first, then the barcode, in one statement that stays prepared:
    // the barcode rows count only when no article has the text as its code,
    // so a text that is one article's code and another's barcode finds the
    // article whose code it is.
    static const QString perCodiceOBarcode = QStringLiteral(
        "SELECT * FROM ARTICOLI WHERE AR_CODICE=?1 OR (AR_BARCODE=?1 "
        "AND NOT EXISTS (SELECT 1 FROM ARTICOLI WHERE AR_CODICE=?1))");
    static const QString perBarcode = QStringLiteral("SELECT * FROM ARTICOLI WHERE AR_BARCODE=?");
    bool found = false;
    conErrori(luogoModulo("TrovaArticolo"), [&] {
        // The caller may hand over a recordset still open from an earlier look-up.
        rs.close();
        if (!ApriRecordset(ctx, rs, perCodiceOBarcode, {code}, Recordset::Cursor::ForwardOnly, false, &conn))
            return;
        if (!rs.Eof()) {
            found = true;
            return;
        }

        if (associaBarcode(ctx) == QLatin1String("1")) {
            // Without an installed dialog the barcode is simply searched once more.
            if (mostraAddBarcode())
                mostraAddBarcode()();
            rs.close();
            // The dialog may have given the code to an article: then that
            // article is the answer, as if it had been found at once.
            if (!ApriRecordset(ctx, rs, perBarcode, {code}, Recordset::Cursor::ForwardOnly, false, &conn))
                return;
            if (!rs.Eof()) {
                found = true;
                return;
            }
            articoloInesistente();
        } else {
            // The sound is asked for asynchronously, so that the message need not wait for its
            // end.
            if (playWave())
                playWave()(AppPaths::programFile(QStringLiteral("error.wav")), true);
            articoloInesistente();
        }
        rs.close();
    });
    // Reached also after a failed query or an exception, so a false answer leaves no open
    // recordset; on true it stays open for the caller.
    if (!found)
        rs.close();
    return found;
}

bool IsServizio(const Recordset &articolo)
{
    return !articolo.Eof() && articolo.Bool(QStringLiteral("AR_ISSERVICE"));
}

// The query keeps an administrator's rows, the row of the asked right, and the single row with a
// null PE_NOME that the LEFT JOIN gives a user without PERMESSI rows. A user holding ARTICOLI and
// CLIENTI gets one row when asked for CLIENTI, hence true, and none for INCASSI, hence false. The
// result stays empty only when the read fails.
std::optional<bool> LeggiPermesso(AppContext &ctx, const QString &right)
{
    std::optional<bool> result;
    conErrori(luogoModulo("HaPermesso"), [&] {
        Recordset rs;
        if (!ApriRecordset(ctx, rs,
                           QStringLiteral("SELECT UT_ADMIN,PE_NOME FROM UTENTI LEFT JOIN PERMESSI "
                                          "ON PERMESSI.PE_UTENTE=UTENTI.UT_UTENTE "
                                          "WHERE UT_UTENTE=? AND (UT_ADMIN<>0 OR PE_NOME=? OR PE_NOME IS NULL)"),
                           {ctx.UtenteCorrente, right}))
            return;
        if (rs.Eof())
            result = false;
        else if (rs.Long(QStringLiteral("UT_ADMIN")) != 0)
            result = true;
        else
            result = !rs.Str(QStringLiteral("PE_NOME")).isEmpty();
    });
    return result;
}

// Rights that could not be read count as not held.
bool HaPermesso(AppContext &ctx, const QString &right) { return LeggiPermesso(ctx, right).value_or(false); }

namespace {
// Table and column names are joined into the statement as text, so they must be constants of the
// code; only `number` is bound. A failed read gives "" just as a missing category does.
QString leggiCategoria(AppContext &ctx, const char *table, const char *idColumn, const char *nameColumn,
                       qint32 number, const char *procedura)
{
    QString result;
    conErrori(luogoModulo(procedura), [&] {
        Recordset rs;
        if (!ApriRecordset(ctx, rs,
                           QStringLiteral("SELECT * FROM ") + QLatin1String(table) + QStringLiteral(" WHERE ")
                               + QLatin1String(idColumn) + QStringLiteral("=?"),
                           {number}))
            return;
        if (!rs.Eof())
            result = NullStr(rs.Value(QLatin1String(nameColumn)));
    });
    return result;
}
} // namespace

QString LeggiCatMer1(AppContext &ctx, qint32 number)
{
    return leggiCategoria(ctx, "CATMER1", "CM1_ID", "CM1_DESCRIZIONE", number, "LeggiCatMer1");
}

QString LeggiCatMer2(AppContext &ctx, qint32 number)
{
    return leggiCategoria(ctx, "CATMER2", "CM2_ID", "CM2_DESCRIZIONE", number, "LeggiCatMer2");
}

// A failed read also gives 0, so the caller cannot tell it from an unknown VAT code.
int LeggiReparto(AppContext &ctx, const QString &codIva)
{
    int result = 0;
    conErrori(luogoQuindaro("LeggiReparto"), [&] {
        Recordset rs;
        if (!ApriRecordset(ctx, rs, QStringLiteral("SELECT IV_REPARTO FROM IVA WHERE IV_CODICE=?"), {codIva}))
            return;
        if (!rs.Eof())
            result = int(rs.Long(QStringLiteral("IV_REPARTO")));
    });
    return result;
}

QString UDMArticolo(AppContext &ctx, const QString &code)
{
    QString result;
    conErrori(luogoQuindaro("UDMArticolo"), [&] {
        Recordset rs;
        if (!ApriRecordset(ctx, rs, QStringLiteral("SELECT AR_UDM FROM ARTICOLI WHERE AR_CODICE=?"), {code}))
            return;
        if (!rs.Eof())
            result = rs.Str(QStringLiteral("AR_UDM"));
    });
    // Tested after conErrori has returned, so the default also covers an unknown article and a
    // failed read.
    if (result.isEmpty())
        result = QLatin1String(kUdmPredefinita);
    return result;
}
