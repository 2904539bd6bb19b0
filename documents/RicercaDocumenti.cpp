// The document search's statements.
#include "documents/RicercaDocumenti.h"

#include "data/modAdoCommon.h"
#include "data/modGlobal.h"

#include <QStringList>

namespace {

const QString kOrdine = QStringLiteral(" ORDER BY TD_TIPO,TD_DATDOC,TD_NUMERO,TD_LETT");
// More digits than a document number can have: such a text finds nothing
// rather than wrapping round to some other number.
constexpr int kCifreMassime = 18;

// Dates are stored as "yyyy-mm-dd hh:mm:ss" text: a bare day compares below
// every time of that day.
QString giorno(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

} // namespace

qint64 NumeroCercato(const QString &testo)
{
    int i = 0;
    while (i < testo.size() && (testo.at(i) == QLatin1Char(' ') || testo.at(i) == QLatin1Char('\t')))
        ++i;
    const int inizio = i;
    while (i < testo.size() && testo.at(i) >= QLatin1Char('0') && testo.at(i) <= QLatin1Char('9'))
        ++i;
    const QString cifre = testo.mid(inizio, i - inizio);
    if (cifre.isEmpty())
        return 0;
    QString significative = cifre;
    while (significative.size() > 1 && significative.startsWith(QLatin1Char('0')))
        significative.remove(0, 1);
    if (significative.size() > kCifreMassime)
        return -1;
    return significative.toLongLong();
}

QString SqlRicercaDocumenti(const FiltriDocumenti &filtri, QVariantList &params)
{
    params.clear();
    QStringList condizioni;
    if (filtri.Tipo.isEmpty()) {
        condizioni << QStringLiteral("TD_TIPO>''");
    } else {
        condizioni << QStringLiteral("(TD_TIPO=?)");
        params << filtri.Tipo;
    }
    const qint64 numero = NumeroCercato(filtri.Numero);
    if (numero > 0) {
        condizioni << QStringLiteral("TD_NUMERO=?");
        params << numero;
    } else if (numero < 0) {
        condizioni << QStringLiteral("0");   // no document has such a number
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
        condizioni << QStringLiteral("TD_DATDOC<?");
        params << giorno(filtri.AData->addDays(1));
    }
    const QString cliente = TrimBlanks(filtri.Cliente);
    if (!cliente.isEmpty()) {
        // The two name lines joined as they are, a missing one as nothing.
        condizioni << QStringLiteral("IFNULL(TD_RAGSOC,'') || IFNULL(TD_RAGSOC2,'') LIKE ? ESCAPE '\\'");
        params << ModelloContiene(cliente);
    }
    return QStringLiteral("SELECT * FROM TESDOC WHERE ") + condizioni.join(QStringLiteral(" AND ")) + kOrdine;
}

QString SqlDDTAperti(qint64 idCliente, QVariantList &params)
{
    params.clear();
    QString sql = QStringLiteral("SELECT * FROM TESDOC WHERE TD_TIPO='D' AND TD_DDTVENDITA<>0 AND TD_DDTFATTURATO=0");
    if (idCliente > 0) {
        sql += QStringLiteral(" AND TD_CLI_ID=?");
        params << idCliente;
    }
    return sql + kOrdine;
}
