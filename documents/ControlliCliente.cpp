// The duplicate search of a typed customer and the VIES check of the
// document window.
#include "documents/ControlliCliente.h"

#include "data/modGlobal.h"
#include "data/modLingua.h"
#include "data/RegoleNumeri.h"
#include "platform/MsgBox.h"
#include "registers/ClientiLogica.h"
#include "registers/TestPIVA.h"

#include <QStringList>

// Each condition and its value are appended in the same step, so the question marks and `params`
// stay in the same order. A typed tax code with a blank VAT number gives one condition and one
// value.
QString SqlClientiStessaIdentita(const QString &codFisc, const QString &partIva, QVariantList &params)
{
    params.clear();
    QStringList condizioni;
    const QString cf = TrimBlanks(codFisc);
    if (!cf.isEmpty()) {
        condizioni << QStringLiteral("CLI_CODFIS = ?");
        params << cf;
    }
    const QString piva = TrimBlanks(partIva);
    if (!piva.isEmpty()) {
        condizioni << QStringLiteral("CLI_PARTIVA = ?");
        params << piva;
    }
    QString sql = QStringLiteral("SELECT * FROM CLIENTI");
    // With no conditions the join would be empty and leave a dangling WHERE, so the query then
    // reads the whole customer table.
    if (!condizioni.isEmpty())
        sql += QStringLiteral(" WHERE ") + condizioni.join(QStringLiteral(" OR "));
    return sql;
}

// The fallback 0 equals RispostaCheck::kNuovo, so a tag without a readable number goes on with a
// new customer.
qint64 ValoreTag(const QString &tag)
{
    // No CLI_ID is too long to read: such a tag is no answer.
    return InteroIniziale(tag, {BianchiIniziali::Spazi, true}).value_or(0);
}

QString CodicePaeseNazione(const QString &nazione)
{
    // For "ITALIA (IT)" the last three characters are "IT)", and the first two of these drop the
    // bracket.
    return nazione.right(3).left(2);
}

VerificaPiva VerificaPartitaIva(const AppContext &ctx, const QString &nazione, const QString &partIva,
                                QWidget *owner)
{
    VerificaPiva v;
    if (!VerificaConnessione(owner)) {
        v.esito = EsitoVerificaPiva::NonConnesso;
        return v;
    }
    v.paese = CodicePaeseNazione(nazione);
    // The prefix is matched against the country code in upper case, while `v.paese` itself keeps
    // the case of the box for the request below.
    v.numero = PartitaIvaSenzaPrefisso(ctx, v.paese.toUpper(), TrimBlanks(partIva));
    const RispostaVies r = TestPIVA(v.paese, v.numero, owner);
    switch (r.esito) {
    case EsitoVies::Valida:
        v.esito = EsitoVerificaPiva::Valida;
        break;
    case EsitoVies::NonValida:
        v.esito = EsitoVerificaPiva::NonValida;
        break;
    case EsitoVies::NonVerificabile:
        v.esito = EsitoVerificaPiva::NonVerificabile;
        // The reason is carried over for this outcome alone; MessaggioVerificaPiva appends it on a
        // line of its own when it is not empty.
        v.dettaglio = r.dettaglio;
        break;
    }
    return v;
}

QString MessaggioVerificaPiva(const VerificaPiva &v)
{
    switch (v.esito) {
    case EsitoVerificaPiva::NonConnesso:
        return Traduci(QStringLiteral("NONCONNESSO"));
    case EsitoVerificaPiva::Valida:
        return Traduci(QStringLiteral("PIVAPRESENTESUVIES"));
    case EsitoVerificaPiva::NonValida:
        return Traduci(QStringLiteral("PIVANONPRESENTESUVIES"));
    // Leaves the switch for the text built below, which comes from a constant and not from the
    // language file.
    case EsitoVerificaPiva::NonVerificabile:
        break;
    }
    QString testo = QString::fromUtf8(TestiClienti::kNonVerificabile);
    if (!v.dettaglio.isEmpty())
        testo += QLatin1Char('\n') + v.dettaglio;
    return testo;
}

int StileMessaggioVerificaPiva(const VerificaPiva &v)
{
    return v.esito == EsitoVerificaPiva::NonVerificabile ? MsgBoxStyle::kExclamation : MsgBoxStyle::kOk;
}

bool VerificaPartitaIvaDocumento(const AppContext &ctx, const QString &nazione, const QString &partIva,
                                 QWidget *owner)
{
    const VerificaPiva v = VerificaPartitaIva(ctx, nazione, partIva, owner);
    MsgBoxW(MessaggioVerificaPiva(v), StileMessaggioVerificaPiva(v), QString(), QString(), owner);
    // An unreachable or silent service also returns false: it says nothing about the number, so
    // the focus need not go back to it.
    return v.esito == EsitoVerificaPiva::NonValida;
}
