// The company record: read, checked, written under its table lock.
#include "settings/ConfiguraAzienda.h"

#include "data/modAdoCommon.h"
#include "data/modGlobal.h"
#include "data/Transazione.h"
#include "platform/UserSettings.h"

namespace {

// Reads, checks and writes the single company row and keeps the context's copy in step with it. A
// save goes through a fixed order: check, table lock, transaction, write, commit, then a fresh
// read into the context and the nation into the user's settings. An early return tells at which
// stage the save stopped. The check is made again inside the save, so a caller that left it out
// cannot store an incomplete record.
const QString kTabella = QStringLiteral("CONFIGURAZIONE");

} // namespace

Currency ImportoDigitato(const QString &testo) { return Currency::fromDouble(ValNum(QVariant(testo))); }

// Counts from the right, so what stands before the code does not matter; a text no longer than
// `lunghezza` comes back whole, trimmed.
QString CodiceDaVoce(const QString &voce, int lunghezza)
{
    return TrimBlanks(voce.right(lunghezza));
}

// The first failed rule decides the result. Either the VAT number or the tax code is enough.
ControlloAzienda VerificaAzienda(const ModuloAzienda &d)
{
    if (TrimBlanks(d.Nome).isEmpty())
        return ControlloAzienda::NomeMancante;
    if (TrimBlanks(d.PartitaIva).isEmpty() && TrimBlanks(d.CodFiscale).isEmpty())
        return ControlloAzienda::IdentificativoMancante;
    if (TrimBlanks(d.Nazione).isEmpty())
        return ControlloAzienda::NazioneMancante;
    return ControlloAzienda::Ok;
}

QString ChiaveControllo(ControlloAzienda esito)
{
    switch (esito) {
    case ControlloAzienda::NomeMancante: return QStringLiteral("NOMEAZIENDANECESSARIO");
    case ControlloAzienda::IdentificativoMancante: return QStringLiteral("CFPIVANECESSARI");
    case ControlloAzienda::NazioneMancante: return QStringLiteral("INSERIRENAZIONE");
    case ControlloAzienda::Ok: break;
    }
    return QString();
}

bool CaricaDatiAzienda(AppContext &ctx)
{
    Recordset rs;
    if (!ApriRecordset(ctx, rs, QStringLiteral("SELECT * FROM CONFIGURAZIONE")))
        return false;
    // An empty table resets the context's record instead of leaving old values in it.
    ctx.Azienda = rs.Eof() ? DatiAzienda() : LeggiAzienda(rs);
    return true;
}

EsitoAzienda SalvaAzienda(AppContext &ctx, const ModuloAzienda &dati, QWidget *owner)
{
    if (VerificaAzienda(dati) != ControlloAzienda::Ok)
        return EsitoAzienda::Rifiutato;

    // Declared before the transaction, so on leaving the function the transaction object goes
    // first and the lock last.
    LockSalvataggio lock(ctx);
    if (!lock.prendi(kTabella, owner))
        return EsitoAzienda::LockAnnullato;
    Transazione t(ctx);
    if (!t.inizia())
        return EsitoAzienda::ScritturaFallita;
    {
        // Has a block of its own, so the recordset is gone before the commit.
        Recordset rs;
        if (!ApriRecordset(ctx, rs, QStringLiteral("SELECT * FROM CONFIGURAZIONE"), {}, Recordset::Cursor::Keyset))
            return EsitoAzienda::RecordNonAperto;
        // AddNew runs just for an empty table; otherwise the existing row is edited.
        if (rs.Eof() && !rs.AddNew()) {
            ShowError(AdoErrore::kUnspecified, ctx.Conn.lastErrorText(), QLatin1String(LuoghiConfigura::kConfermaAzienda));
            return EsitoAzienda::ScritturaFallita;
        }
        ScriviAzienda(rs, dati);
        if (!rs.Update()) {
            const QString errore = ctx.Conn.lastErrorText();
            rs.CancelUpdate();
            ShowError(AdoErrore::kUnspecified, errore, QLatin1String(LuoghiConfigura::kConfermaAzienda));
            return EsitoAzienda::ScritturaFallita;
        }
    }
    if (!t.conferma())
        return EsitoAzienda::ScritturaFallita;

    // Only now that the row is stored does the context's record change, so documents
    // and invoices never carry values the record does not hold.
    Recordset letto;
    if (ApriRecordset(ctx, letto, QStringLiteral("SELECT * FROM CONFIGURAZIONE")) && !letto.Eof())
        ctx.Azienda = LeggiAzienda(letto);
    SaveSetting(QLatin1String(kApplicazione), QLatin1String(kSezioneDefault), QStringLiteral("NAZIONE"), dati.Nazione);
    return EsitoAzienda::Salvato;
}
