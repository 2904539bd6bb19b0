// VAT codes: cell checks, the store of each row, nature numbers and lists.
#include "settings/CodiciIva.h"

#include "data/modAdoCommon.h"
#include "data/modGlobal.h"

#include <algorithm>
#include <cmath>

namespace {

// Checks, converts and stores VAT code rows for a grid, without touching a widget. An edited cell
// passes through a check that gives back either the value to keep or a refusal; a filled row then
// goes to table IVA, where its texts are trimmed and cut again to the stored lengths. The nature
// is a number in the grid, ten times the one in the code, and a text such as "N2.1" in the table,
// so both conversions and the grid's query must keep the same scale. The rest reads lists and fits
// column widths. Nothing is remembered between calls.
constexpr int kLunghezzaNatura = 5;

// The number a text begins with, "." as the decimal point: how the nature
// codes were always read ("2.1" of "N2.1").
double numeroIniziale(const QString &testo)
{
    int i = 0;
    while (i < testo.size() && testo.at(i) == QLatin1Char(' '))
        ++i;
    QString n;
    bool punto = false;
    for (; i < testo.size(); ++i) {
        const QChar c = testo.at(i);
        // QChar::isDigit also accepts the digits of other scripts, so the code point is limited to
        // ASCII as well.
        if (c.isDigit() && c.unicode() < 128)
            n += c;
        else if (c == QLatin1Char('.') && !punto) {
            // A second point ends the number: "2.1.3" reads as 2.1.
            punto = true;
            n += c;
        } else
            break;
    }
    bool ok = false;
    const double v = n.toDouble(&ok);
    // A text without digits, such as "" or ".", fails the conversion and counts as 0.
    return ok ? v : 0.0;
}

// Puts an empty text in place of a Null, so that the text and number conversions around it start
// from a string; other values pass unchanged.
QVariant testoONull(const QVariant &v)
{
    return v.isNull() ? QVariant(QString()) : v;
}

} // namespace

// Drops the first character, whatever it is, reads the leading number and scales it: "N2.1" gives
// 2.1, then 21. The product is rounded because 2.1 has no exact binary form and truncating could
// lose a unit. An empty code gives 0.
int NumeroNatura(const QString &codice)
{
    return int(std::lround(numeroIniziale(codice.mid(1)) * 10.0));
}

QString CodiceNatura(const QVariant &numero)
{
    const long v = std::lround(ValNum(numero));
    // Zero and negative numbers stand for "no nature" and are stored as an empty text.
    if (v <= 0)
        return QString();
    // The 'g' format writes no trailing zero: 10 becomes 1 and so "N1", 21 becomes "N2.1".
    return (QLatin1Char('N') + QString::number(double(v) / 10.0, 'g', 12)).left(kLunghezzaNatura);
}

// Repeats in SQL what NumeroNatura does: the text after the first character is read as a number,
// multiplied by ten and rounded. NULLIF turns the 0 of a code without a number into Null. A change
// of scale must be made in both places.
QString QueryGrigliaIva()
{
    return QStringLiteral("SELECT *, NULLIF(CAST(ROUND(CAST(substr(IV_NATURA, 2) AS REAL) * 10) AS INTEGER), 0) "
                          "AS I_NATURA FROM IVA ORDER BY IV_DESCRIZIONE");
}

std::vector<VoceNatura> ElencoNature(AppContext &ctx)
{
    std::vector<VoceNatura> voci;
    voci.push_back({QStringLiteral("- no -"), QString(QLatin1String(""))});
    Recordset rs;
    if (!ApriRecordset(ctx, rs, QStringLiteral("SELECT * FROM NATURA ORDER BY NA_CODICE")))
        return voci;
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString codice = rs.Str(QStringLiteral("NA_CODICE"));
        // The item's value is on the scale of I_NATURA; with another one the grid's cells would
        // find no matching item.
        voci.push_back({codice + QLatin1Char(' ') + rs.Str(QStringLiteral("NA_DESCRIZIONE")), NumeroNatura(codice)});
    }
    return voci;
}

// Chooses the rule by the column key, compared without regard to case; a key with no rule here is
// accepted with its value unchanged. The caller uses `valore` just for an accepted edit, so on a
// refusal its content does not matter.
ControlloCella ControllaCellaIva(const QString &chiave, const QVariant &nuovo, const QStringList &altriCodici)
{
    ControlloCella esito;
    esito.valore = nuovo;
    if (chiave.compare(QLatin1String(ColonneIva::kCodice), Qt::CaseInsensitive) == 0) {
        QString codice = TrimBlanks(NullStr(testoONull(nuovo)));
        // Cut before the comparison below, so that "ABCDEF" is checked as "ABCDE", the code that
        // would be stored.
        if (codice.size() > kLunghezzaCodiceIva) {
            codice = codice.left(kLunghezzaCodiceIva);
        } else if (codice.isEmpty()) {
            esito.accettato = false;
            esito.messaggio = QStringLiteral("CODICEIVAOBBLIGATORIO");
            return esito;
        }
        esito.valore = codice;
        // Exact comparison: codes that differ only in letter case are two codes.
        if (altriCodici.contains(codice, Qt::CaseSensitive)) {
            esito.accettato = false;
            esito.messaggio = QStringLiteral("CODICEIVAGIAUSATO");
        }
    } else if (chiave.compare(QLatin1String(ColonneIva::kDescrizione), Qt::CaseInsensitive) == 0) {
        const QString descrizione = TrimBlanks(NullStr(testoONull(nuovo)));
        if (descrizione.isEmpty()) {
            esito.accettato = false;
            esito.messaggio = QStringLiteral("DESCRIZIONENECESSARIA");
            return esito;
        }
        esito.valore = descrizione.left(kLunghezzaDescrizioneGriglia);
    } else if (chiave.compare(QLatin1String(ColonneIva::kAliquota), Qt::CaseInsensitive) == 0) {
        // Read the Italian way: "22,5" is twenty-two and a half, as is "22.5".
        const double aliquota = ValNum(testoONull(nuovo));
        // Both ends are allowed: 0 and 100 pass, while -1 and 100.5 are refused.
        if (aliquota < 0.0 || aliquota > kAliquotaMassima) {
            esito.accettato = false;
            esito.testo = QString::fromUtf8(kAliquotaFuoriLimiti);
            return esito;
        }
        esito.valore = aliquota;
    } else if (chiave.compare(QLatin1String(ColonneIva::kNote), Qt::CaseInsensitive) == 0) {
        esito.valore = TrimBlanks(NullStr(testoONull(nuovo)));
    }
    return esito;
}

// Used for the edited cell as well as for the stored row, so both hold the same number. Halves
// round away from zero: 2.5 gives 3.
qint64 RepartoIva(const QVariant &valore)
{
    return std::llround(ValNum(valore));
}

// Searches by bisection for the largest common level whose total fits. Contents of 100, 300 and 50
// with minimums of 0 and a width of 250 give 100, 100 and 50: level 100 adds up to 250, level 101
// to 251. A missing minimum counts as 0.
std::vector<int> AdattaLarghezze(const std::vector<int> &contenuto, const std::vector<int> &minimo, int larghezza)
{
    // Each column at the common width `livello`: its content when narrower,
    // its minimum when wider.
    const auto larghe = [&](int livello) {
        std::vector<int> w(contenuto.size());
        for (size_t i = 0; i < contenuto.size(); ++i) {
            // A minimum above the content is lowered to the content, so no column becomes wider
            // than it asked to be.
            const int basso = std::min(i < minimo.size() ? minimo[i] : 0, contenuto[i]);
            w[i] = std::max(basso, std::min(contenuto[i], livello));
        }
        return w;
    };
    const auto somma = [](const std::vector<int> &w) {
        long long s = 0;
        for (int x : w)
            s += x;
        return s;
    };
    if (contenuto.empty())
        return {};
    const int piuLarga = *std::max_element(contenuto.begin(), contenuto.end());
    if (somma(contenuto) <= larghezza)
        return contenuto;
    // The widest common width that fits: the total only grows with it.
    int basso = 0, alto = piuLarga;
    while (basso < alto) {
        // The middle is rounded up: between 4 and 5 it is 5, so `basso = medio` moves on. Rounded
        // down it would stay at 4 and the loop would not end.
        const int medio = basso + (alto - basso + 1) / 2;
        if (somma(larghe(medio)) <= larghezza)
            basso = medio;
        else
            alto = medio - 1;
    }
    // When no level fits, `basso` ends at 0 and the columns get their minimums.
    return larghe(basso);
}

// Null and blank texts count as empty. Rate, department, note and nature may be missing.
bool RigaIvaCompleta(const RigaIva &r)
{
    return !TrimBlanks(NullStr(testoONull(r.codice))).isEmpty()
        && !TrimBlanks(NullStr(testoONull(r.descrizione))).isEmpty();
}

// Prepares the values first, then inserts or updates according to r.id. Whether the row is
// complete is not tested here, so the caller has to ask first. Of `r` just the id changes; trimmed
// and shortened texts are not put back into it.
bool SalvaRigaIva(AppContext &ctx, RigaIva &r)
{
    const QString codice = TrimBlanks(NullStr(testoONull(r.codice))).left(kLunghezzaCodiceIva);
    const QString descrizione = TrimBlanks(NullStr(testoONull(r.descrizione))).left(kLunghezzaDescrizioneIva);
    const double aliquota = ValNum(r.aliquota);
    const qint64 reparto = RepartoIva(r.reparto);
    // One limit for the note, new code or not: what the column holds.
    const QString note = TrimBlanks(NullStr(testoONull(r.note))).left(kLunghezzaNoteIva);
    const QString natura = CodiceNatura(r.natura);

    if (r.id <= 0) {
        Recordset rs;
        if (!ApriRecordset(ctx, rs, QStringLiteral("SELECT * FROM IVA WHERE IV_ID=0"), {}, Recordset::Cursor::Keyset))
            return false;
        if (!rs.AddNew())
            throw AppError(AdoErrore::kUnspecified, ctx.Conn.lastErrorText());
        rs.Set(QStringLiteral("IV_CODICE"), codice);
        rs.Set(QStringLiteral("IV_DESCRIZIONE"), descrizione);
        rs.Set(QStringLiteral("IV_ALIQUOTA"), aliquota);
        rs.Set(QStringLiteral("IV_REPARTO"), reparto);
        rs.Set(QStringLiteral("IV_NOTE"), note);
        rs.Set(QStringLiteral("IV_NATURA"), natura);
        if (!rs.Update()) {
            // Read before the cancel, which might otherwise replace the connection's last error.
            const QString errore = ctx.Conn.lastErrorText();
            rs.CancelUpdate();
            throw AppError(AdoErrore::kUnspecified, errore);
        }
        const qint64 id = rs.Long(QStringLiteral("IV_ID"));
        // The connection's last insert id stands in when the recordset gives none. Without an id
        // the row's next edit would insert it a second time.
        r.id = id > 0 ? id : ctx.Conn.lastInsertId();
        return true;
    }
    // The values are bound by position: their order must follow the SET list, with the id last.
    return EseguiComando(ctx,
                         QStringLiteral("UPDATE IVA SET IV_CODICE=?, IV_DESCRIZIONE=?, IV_ALIQUOTA=?, IV_REPARTO=?, "
                                        "IV_NATURA=?, IV_NOTE=? WHERE IV_ID=?"),
                         {codice, descrizione, aliquota, reparto, natura, note, r.id});
}

bool EliminaIva(AppContext &ctx, qint64 id)
{
    return EseguiComando(ctx, QStringLiteral("DELETE FROM IVA WHERE IV_ID=?"), {id});
}

bool ElencoAliquote(AppContext &ctx, std::vector<VoceAliquota> &voci)
{
    // Emptied first, so that after a failed read the caller holds no entries of an earlier call.
    voci.clear();
    Recordset rs;
    if (!ApriRecordset(ctx, rs, QStringLiteral("SELECT * FROM IVA ORDER BY IV_DESCRIZIONE")))
        return false;
    for (; !rs.Eof(); rs.MoveNext())
        voci.push_back({NullStr(rs.Value(QStringLiteral("IV_DESCRIZIONE"))), NullStr(rs.Value(QStringLiteral("IV_CODICE")))});
    return true;
}
