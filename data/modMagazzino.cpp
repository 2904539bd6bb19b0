// Stock movement and average cost.
#include "data/modMagazzino.h"

#include "data/modAdoCommon.h"
#include "data/modGlobal.h"
#include "data/Transazione.h"
#include "platform/Clock.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace {

const QString kLuogoMovimenta = QStringLiteral("Procedura MovimentaMagazzino di Modulo modGlobal");
const QString kLuogoCostoMedio = QStringLiteral("Procedura CostoMedio di Modulo modGlobal");
constexpr int kLunghezzaCodice = 30;

// A failed stock statement, told unless it is a broken link the running
// work tells itself.
void mostraErrore(AppContext &ctx, const DbConnection &conn)
{
    if (!CollegamentoPersoAlChiamante(ctx, conn))
        ShowError(AdoErrore::kUnspecified, conn.lastErrorText(), kLuogoMovimenta);
}

// A single-precision quantity goes into the REAL column by its shortest
// decimal form, so a typed 0,1 adds 0.1 and not 0.100000001490116.
double quantitaEsatta(float q)
{
    char buf[32];
    const auto out = std::to_chars(buf, buf + sizeof buf, q);
    double d = q;
    std::from_chars(buf, out.ptr, d);
    return d;
}

bool applica(AppContext &ctx, const MovimentiMagazzino::Causale &causale, const QString &codice, float quantita,
             Currency costo, bool storno, bool unitaPropria, const QDateTime &ora)
{
    DbConnection &conn = ctx.Conn;
    // The movement's writes as one unit: its own transaction, or a savepoint
    // in the caller's, so a failure leaves none of this movement behind.
    Transazione unita(ctx);
    if (unitaPropria && !unita.inizia())
        return false;
    const double q0 = quantitaEsatta(quantita);
    Recordset rs;
    for (const MovimentiMagazzino::Regola &r : causale.regole) {
        double q = 0;
        if (r.segno > 0)
            q = storno ? -q0 : q0;
        else if (r.segno < 0)
            q = storno ? q0 : -q0;
        const QDateTime adesso = ora.isValid() ? ora : appClock().now();
        const bool nuovaMedia = r.segno > 0 && causale.aggiornaCosto;

        if (!nuovaMedia) {
            // Only the quantity changes: added in the row itself, and a
            // stock row made when the article has none yet.
            int cambiate = 0;
            bool ok = conn.execute(QStringLiteral("UPDATE MAGAZZINO SET MG_QUANTI = COALESCE(MG_QUANTI, 0) + ?, MG_U_MOD = ? "
                                                  "WHERE MG_TIPOMAG = ? AND MG_CODICE = ?"),
                                   {q, adesso, r.tipo, codice}, &cambiate);
            if (ok && cambiate == 0)
                ok = conn.execute(QStringLiteral("INSERT INTO MAGAZZINO (MG_TIPOMAG, MG_CODICE, MG_PR_MED_CAR, "
                                                 "MG_PR_ULT_CAR, MG_QUANTI, MG_U_MOD) VALUES (?, ?, 0, 0, ?, ?)"),
                                  {r.tipo, codice, q, adesso});
            if (!ok) {
                mostraErrore(ctx, conn);
                return false;
            }
            continue;
        }

        // Read inside the transaction: the write lock is ours from its start,
        // so the costs below are computed from values nobody else can change
        // before we store them.
        if (!ApriRecordset(ctx, rs,
                           QStringLiteral("SELECT MG_QUANTI, MG_PR_MED_CAR FROM MAGAZZINO WHERE MG_TIPOMAG=? AND MG_CODICE=?"),
                           {r.tipo, codice}))
            return false;   // already reported; the rows moved so far go back
        const bool esiste = !rs.Eof();
        const double vecchiaQ = esiste ? rs.Dbl(QStringLiteral("MG_QUANTI")) : 0.0;
        const Currency vecchiaMedia = esiste ? rs.Money(QStringLiteral("MG_PR_MED_CAR")) : Currency();
        rs.close();

        if (!esiste
            && !conn.execute(QStringLiteral("INSERT INTO MAGAZZINO (MG_TIPOMAG, MG_CODICE, MG_PR_MED_CAR, MG_PR_ULT_CAR, "
                                            "MG_QUANTI) VALUES (?, ?, 0, 0, 0)"),
                             {r.tipo, codice})) {
            mostraErrore(ctx, conn);
            return false;
        }

        Currency media = costo;
        const double nuovaQ = vecchiaQ + q;
        if (nuovaQ > 0 && vecchiaMedia > Currency()) {
            // Old value at four decimals, plus this load at full precision,
            // over the new quantity; stored half away from zero.
            const long double valore = (long double)vecchiaMedia.times(vecchiaQ).raw()
                + (long double)costo.raw() * (long double)q;
            media = Currency::fromRaw(std::llround(valore / (long double)nuovaQ));
        }
        if (!conn.execute(QStringLiteral("UPDATE MAGAZZINO SET MG_QUANTI = COALESCE(MG_QUANTI, 0) + ?, "
                                         "MG_PR_MED_CAR = ?, MG_PR_ULT_CAR = ?, MG_U_MOD = ? "
                                         "WHERE MG_TIPOMAG = ? AND MG_CODICE = ?"),
                          {q, DbMoney(media), DbMoney(costo), adesso, r.tipo, codice})) {
            mostraErrore(ctx, conn);
            return false;
        }
    }
    return !unitaPropria || unita.conferma();
}

} // namespace

MovimentiMagazzino::MovimentiMagazzino(AppContext &ctx, Unita unita) : m_ctx(ctx), m_unita(unita) {}

const MovimentiMagazzino::Causale *MovimentiMagazzino::causale(const QString &descrizione)
{
    auto it = m_causali.find(descrizione);
    if (it != m_causali.end())
        return &it->second;
    Causale c;
    Recordset rs;
    if (!ApriRecordset(m_ctx, rs, QStringLiteral("SELECT CAU_ID, CAU_MOD_COS_MED FROM CAUSALI WHERE CAU_DESCRIZIONE=?"),
                       {descrizione}))
        return nullptr;
    if (!rs.Eof()) {
        const qint64 idCausale = rs.Long(QStringLiteral("CAU_ID"));
        c.aggiornaCosto = rs.Long(QStringLiteral("CAU_MOD_COS_MED")) != 0;
        rs.close();
        if (!ApriRecordset(m_ctx, rs, QStringLiteral("SELECT CAM_TM_CODICE, CAM_SEGNO FROM CAUMAG WHERE CAM_CAU_ID=?"),
                           {idCausale}))
            return nullptr;
        for (; !rs.Eof(); rs.MoveNext())
            c.regole.push_back({rs.Long(QStringLiteral("CAM_TM_CODICE")), rs.Long(QStringLiteral("CAM_SEGNO"))});
    }
    return &m_causali.emplace(descrizione, std::move(c)).first->second;
}

bool MovimentiMagazzino::CambiaCosti(const QString &causaleDescr, bool &cambia)
{
    cambia = false;
    // An empty causal moves nothing (see movimenta).
    if (causaleDescr.isEmpty())
        return true;
    const Causale *c = causale(causaleDescr);
    if (!c)
        return false;
    for (const Regola &r : c->regole)
        if (r.segno > 0 && c->aggiornaCosto)
            cambia = true;
    return true;
}

bool MovimentiMagazzino::Movimenta(const QString &codice, const QString &causaleDescr, float quantita, Currency costo,
                                   bool storno)
{
    return movimenta(codice, causaleDescr, quantita, costo, storno, nullptr);
}

bool MovimentiMagazzino::Movimenta(const QString &codice, const QString &causaleDescr, float quantita, Currency costo,
                                   bool storno, bool inArchivio)
{
    return movimenta(codice, causaleDescr, quantita, costo, storno, &inArchivio);
}

bool MovimentiMagazzino::movimenta(const QString &codice, const QString &causaleDescr, float quantita, Currency costo,
                                   bool storno, const bool *inArchivio)
{
    const QString codiceRiga = TrimBlanks(codice);
    // A causal of blanks is not empty: it simply matches no causal.
    if (codiceRiga.isEmpty() || causaleDescr.isEmpty())
        return true;
    try {
        // Only articles of the register have stock. A look-up that cannot run
        // does not stop the movement.
        bool esiste = false;
        if (inArchivio) {
            if (!*inArchivio)
                return true;
        } else if (EsisteRecord(m_ctx, QStringLiteral("SELECT AR_CODICE FROM ARTICOLI WHERE AR_CODICE=?"),
                                {codiceRiga.left(kLunghezzaCodice)}, esiste)
                   && !esiste) {
            return true;
        }
        const Causale *c = causale(causaleDescr);
        if (!c)
            return false;
        // An unknown causal, or one that moves no stock, changes nothing.
        if (c->regole.empty())
            return true;
        const bool propria = m_unita == Unita::Propria || !m_ctx.Conn.inTransaction();
        return applica(m_ctx, *c, codiceRiga, quantita, costo, storno, propria, m_ora);
    } catch (const AppError &e) {
        ShowError(e, kLuogoMovimenta);
    } catch (const std::exception &e) {
        ShowError(AdoErrore::kUnspecified, QString::fromLocal8Bit(e.what()), kLuogoMovimenta);
    }
    return false;
}

bool MovimentaMagazzino(AppContext &ctx, const QString &codice, const QString &causale, float quantita,
                        Currency costo, bool storno)
{
    MovimentiMagazzino movimenti(ctx);
    return movimenti.Movimenta(codice, causale, quantita, costo, storno);
}

Currency CostoMedio(AppContext &ctx, DbConnection &conn, const QString &codice, int tipoMagazzino)
{
    Currency risultato;
    CostoMedio(ctx, conn, codice, tipoMagazzino, risultato);
    return risultato;
}

bool CostoMedio(AppContext &ctx, DbConnection &conn, const QString &codice, int tipoMagazzino, Currency &costo)
{
    costo = Currency();
    try {
        const QString c = TrimBlanks(codice).left(kLunghezzaCodice);
        Currency costoArticolo;
        Recordset rs;
        // An article that cannot be read is valued at its stock row alone,
        // as it always was; the caller still learns that a query failed.
        bool ok = ApriRecordset(ctx, rs, QStringLiteral("SELECT AR_COSTO FROM ARTICOLI WHERE AR_CODICE=?"), {c},
                                Recordset::Cursor::ForwardOnly, false, &conn);
        if (ok) {
            if (rs.Eof())
                return true;
            costoArticolo = rs.Money(QStringLiteral("AR_COSTO"));
        }
        rs.close();
        if (!ApriRecordset(ctx, rs,
                           QStringLiteral("SELECT MG_PR_MED_CAR, MG_PR_ULT_CAR FROM MAGAZZINO WHERE MG_TIPOMAG=? AND MG_CODICE=?"),
                           {tipoMagazzino, c}, Recordset::Cursor::ForwardOnly, false, &conn))
            return false;
        if (rs.Eof()) {
            costo = costoArticolo;
            return ok;
        }
        const Currency media = rs.Money(QStringLiteral("MG_PR_MED_CAR"));
        const Currency ultimo = rs.Money(QStringLiteral("MG_PR_ULT_CAR"));
        if (media > Currency())
            costo = media;
        else if (ultimo > Currency())
            costo = ultimo;
        else
            costo = costoArticolo;
        return ok;
    } catch (const AppError &e) {
        ShowError(e, kLuogoCostoMedio);
    } catch (const std::exception &e) {
        ShowError(AdoErrore::kUnspecified, QString::fromLocal8Bit(e.what()), kLuogoCostoMedio);
    }
    return false;
}
