// The document search's statements.
#include "documents/RicercaDocumenti.h"

#include "data/Dialetto.h"
#include "data/modAdoCommon.h"
#include "data/modGlobal.h"
#include "data/RegoleNumeri.h"
#include "platform/Database.h"

#include <QStringList>
#include <algorithm>

namespace {

// Builds the statements of the document searches and reads their results in pages.
// SqlRicercaDocumenti and SqlDDTAperti select ids only and put the values to bind in `params`;
// PagineDocumenti::Cerca runs such a statement once and keeps the ids, and each call of Pagina
// reads the heads of the next ones. Both statements and the page query end with this ordering,
// whose closing TD_ID settles ties.
const QString kOrdine = QStringLiteral(" ORDER BY TD_TIPO,TD_DATDOC,TD_NUMERO,TD_LETT,TD_ID");
// Dates are stored as "yyyy-mm-dd hh:mm:ss" text: a bare day compares below
// every time of that day.
QString giorno(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

} // namespace

qint64 NumeroCercato(const QString &testo)
{
    return InteroIniziale(testo, {BianchiIniziali::SpaziTab, false}).value_or(-1);
}

QString SqlRicercaDocumenti(const DbConnection &conn, const FiltriDocumenti &filtri, QVariantList &params)
{
    params.clear();
    // Placeholders are matched by position, so each condition with a "?" must add its value in the
    // same step.
    QStringList condizioni;
    if (filtri.Tipo.isEmpty()) {
        // Also keeps the WHERE from being empty when no filter is set.
        condizioni << QStringLiteral("TD_TIPO>''");
    } else {
        condizioni << QStringLiteral("(TD_TIPO=?)");
        params << filtri.Tipo;
    }
    // "12A" searches for 12, an empty text adds no condition, and a number too long must find
    // nothing rather than everything.
    const qint64 numero = NumeroCercato(filtri.Numero);
    if (numero > 0) {
        condizioni << QStringLiteral("TD_NUMERO=?");
        params << numero;
    } else if (numero < 0) {
        condizioni << QStringLiteral("1=0");   // no document has such a number
    }
    const QString lett = TrimBlanks(filtri.Letterale);
    if (!lett.isEmpty()) {
        condizioni << QStringLiteral("TD_LETT=?");
        params << lett;
    }
    if (filtri.DaData) {
        condizioni << QStringLiteral("TD_DATDOC>=?");
        params << giorno(*filtri.DaData);
    }
    if (filtri.AData) {
        // A last day of 05/03/2026 becomes below "2026-03-06", which takes in 18:00 of the 5th;
        // "<=" on the bare day would miss it.
        condizioni << QStringLiteral("TD_DATDOC<?");
        params << giorno(filtri.AData->addDays(1));
    }
    const QString cliente = TrimBlanks(filtri.Cliente);
    if (!cliente.isEmpty()) {
        // The two name lines joined as they are, a missing one as nothing.
        condizioni << QStringLiteral("COALESCE(TD_RAGSOC,'') || COALESCE(TD_RAGSOC2,'')") + Dialetto::Like(conn)
                + QStringLiteral("? ESCAPE '\\'");
        params << ModelloContiene(cliente);
    }
    return QStringLiteral("SELECT TD_ID FROM TESDOC WHERE ") + condizioni.join(QStringLiteral(" AND ")) + kOrdine;
}

QString SqlDDTAperti(qint64 idCliente, QVariantList &params)
{
    params.clear();
    QString sql = QStringLiteral("SELECT TD_ID FROM TESDOC WHERE TD_TIPO='D' AND TD_DDTVENDITA<>0 AND TD_DDTFATTURATO=0");
    if (idCliente > 0) {
        sql += QStringLiteral(" AND TD_CLI_ID=?");
        params << idCliente;
    }
    return sql + kOrdine;
}

bool PagineDocumenti::Cerca(AppContext &ctx, const QString &sql, const QVariantList &params)
{
    Recordset rs;
    if (!ApriRecordset(ctx, rs, sql, params))
        return false;
    std::vector<qint64> id;
    for (; !rs.Eof(); rs.MoveNext())
        id.push_back(rs.Long(0));
    rs.close();
    // Only the address is kept, so `ctx` must outlive the reading of the pages.
    m_ctx = &ctx;
    m_id = std::move(id);
    m_prossimo = 0;
    return true;
}

bool PagineDocumenti::Pagina(Recordset &rs)
{
    if (!m_ctx || m_prossimo >= m_id.size())
        return false;
    // 250 ids give pages of 100, 100 and 50.
    const size_t fine = std::min(m_id.size(), m_prossimo + size_t(kRighePagina));
    QVariantList params;
    QStringList segni;
    for (size_t i = m_prossimo; i < fine; ++i) {
        params << m_id[i];
        segni << QStringLiteral("?");
    }
    // The page in the search's order: the ids were taken in it.
    const QString sql = QStringLiteral("SELECT * FROM TESDOC WHERE TD_ID IN (") + segni.join(QLatin1Char(','))
                        + QLatin1Char(')') + kOrdine;
    if (!ApriRecordset(*m_ctx, rs, sql, params))
        return false;
    // Moved on only once the page has opened, so a failed page can be asked for again. It counts
    // ids, not rows: a document deleted since the search just makes its page shorter.
    m_prossimo = fine;
    return true;
}
