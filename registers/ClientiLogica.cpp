// The customer register's rules, reads and writes.
#include "registers/ClientiLogica.h"

#include "data/Dialetto.h"
#include "data/modAdoCommon.h"
#include "data/modGlobal.h"
#include "data/modLingua.h"
#include "data/modPaesi.h"
#include "data/Riporta.h"
#include "data/Transazione.h"
#include "fiscal/modFiskora.h"
#include "platform/iGridFormat.h"

namespace {

// Save and delete both pass this name to the table lock, so a save and a delete of customers wait
// for each other.
const QString kTabella = QStringLiteral("CLIENTI");
const QString kItalia = QStringLiteral("IT");
constexpr int kLunghezzaCap = 5;
constexpr int kLunghezzaPagamento = 100;
constexpr int kLivelloIdUni = 9;

QString luogoSalva() { return Luogo(u"cmdSalva_Click", u"frmClienti"); }
// Call this straight after the failure: it reports the connection's last error, which a later
// statement could replace.
void riportaDb(AppContext &ctx, const QString &luogo)
{
    ShowError(AdoErrore::kUnspecified, ctx.Conn.lastErrorText(), luogo);
}

} // namespace

QString CodiceVoce(const QString &voce)
{
    // An empty text asks left() for -1 characters, which returns the whole string, still empty, so
    // the result is "". A single character also gives "".
    return voce.left(voce.size() - 1).right(2);
}

ControlloCliente VerificaCliente(SchedaCliente &s)
{
    if (TrimBlanks(s.RagSoc).isEmpty())
        return ControlloCliente::NomeMancante;
    // An empty RagSoc has already been refused above, so in practice it is RagSoc2 that decides
    // here.
    if (!s.Azienda && (s.RagSoc.isEmpty() || s.RagSoc2.isEmpty()))
        return ControlloCliente::PersonaSenzaNome;
    // The length counts the text as typed, blanks included. An empty box passes, because the next
    // step fills it.
    if (!s.Cap.isEmpty() && s.Cap.size() != kLunghezzaCap)
        return ControlloCliente::CapNonValido;
    // Five blanks get through the length check and end up here as well, just like an empty box.
    if (TrimBlanks(s.Cap).isEmpty())
        s.Cap = QLatin1String(TestiClienti::kCapVuoto);
    if (!s.NazioneScelta)
        return ControlloCliente::NazioneMancante;
    // The electronic invoice puts the country in front of the number: a
    // prefix of the customer's own country typed into the box goes, as the
    // upgrade takes it off stored numbers (and by the same rule).
    const QString piva = TrimBlanks(s.PartIva);
    // With country IT, "it01234567890" becomes "01234567890". A bare "IT" is too short to be cut,
    // and "ITIT123" stays whole because the country code appears again right after the prefix.
    if (piva.size() > 2 && s.Nazione.size() == 2 && piva.left(2).toUpper() == s.Nazione.toUpper()
        && piva.mid(2, 2).toUpper() != s.Nazione.toUpper())
        s.PartIva = piva.mid(2);
    if (s.FatEle) {
        if (s.Nazione == kItalia && !s.ProvinciaScelta)
            return ControlloCliente::ProvinciaMancante;
        // This has to come before the comparison below, where a residence not chosen, with its
        // empty code, would count as a foreign one.
        if (!s.ResidenzaScelta)
            return ControlloCliente::ResidenzaMancante;
        // The residence decides, not the address: a customer with an Italian address but a foreign
        // residence gets the fixed code too, in place of whatever was typed.
        if (s.ResFisc != kItalia)
            s.IdUni = QLatin1String(TestiClienti::kEsteroIdUni);
    }
    return ControlloCliente::Ok;
}

QString MessaggioControllo(ControlloCliente esito)
{
    switch (esito) {
    case ControlloCliente::NomeMancante: return Traduci(QStringLiteral("NOMECLIENTENECESSARIO"));
    case ControlloCliente::PersonaSenzaNome: return QLatin1String(TestiClienti::kPersonaFisica);
    case ControlloCliente::CapNonValido: return QLatin1String(TestiClienti::kCap);
    case ControlloCliente::NazioneMancante: return QLatin1String(TestiClienti::kNazione);
    case ControlloCliente::ProvinciaMancante: return QLatin1String(TestiClienti::kProvincia);
    case ControlloCliente::ResidenzaMancante: return QLatin1String(TestiClienti::kResidenza);
    case ControlloCliente::Ok: break;
    }
    return QString();
}

// The lock is taken before the transaction starts and, being declared first, is destroyed after it
// on every return. Only conferma() at the end commits; each earlier return leaves without it.
EsitoCliente SalvaCliente(AppContext &ctx, SchedaCliente &s, QWidget *owner)
{
    LockSalvataggio lock(ctx);
    if (!lock.prendi(kTabella, owner))
        return EsitoCliente::LockAnnullato;
    Transazione t(ctx);
    if (!t.inizia())
        return EsitoCliente::ScritturaFallita;
    qint64 id = 0;
    {
        Recordset rs;
        // One query serves both cases: a row found is edited in place, an empty result turns into
        // a new row, and the assignments that follow are the same for both.
        if (!ApriRecordset(ctx, rs, QStringLiteral("SELECT * FROM CLIENTI WHERE CLI_ID = ?"), {s.Id},
                           Recordset::Cursor::Keyset))
            return EsitoCliente::RecordNonAperto;
        // Another workstation may have deleted the row meanwhile: the save
        // then stores it as a new one.
        if (rs.Eof() && !rs.AddNew()) {
            riportaDb(ctx, luogoSalva());
            return EsitoCliente::ScritturaFallita;
        }
        // The values only go into the recordset here; the row is written by Update() further down.
        const auto testo = [&](const char *col, const QString &v) { rs.Set(QLatin1String(col), v); };
        // Blanks are trimmed only in what is stored: `s` keeps the text as typed. Codes such as
        // country, VAT and recipient are stored as they are.
        testo("CLI_CAP", TrimBlanks(s.Cap));
        testo("CLI_CELL", TrimBlanks(s.Cell));
        testo("CLI_CITTA", TrimBlanks(s.Citta));
        testo("CLI_CODFIS", TrimBlanks(s.CodFisc));
        testo("CLI_INDIRIZZO", TrimBlanks(s.Indirizzo));
        testo("CLI_MAIL", TrimBlanks(s.Mail));
        // Written without looking at NazioneScelta, since VerificaCliente lets no save through
        // without a country.
        testo("CLI_NAZIONE", s.Nazione);
        testo("CLI_NOTE", TrimBlanks(s.Note));
        testo("CLI_PARTIVA", TrimBlanks(s.PartIva));
        testo("CLI_RAGSOC", TrimBlanks(s.RagSoc));
        testo("CLI_RAGSOC2", TrimBlanks(s.RagSoc2));
        testo("CLI_SITO", TrimBlanks(s.Sito));
        testo("CLI_TEL", TrimBlanks(s.Tel));
        rs.Set(QStringLiteral("CLI_ISCLI"), s.IsCli);
        rs.Set(QStringLiteral("CLI_ISFOR"), s.IsFor);
        rs.Set(QStringLiteral("CLI_LIS"), s.Listino);
        testo("CLI_IVA", s.Iva);
        // Trimming comes before the cut, so leading blanks don't use up any of the 100 characters.
        testo("CLI_PAGAMENTO", TrimBlanks(s.Pagamento).left(kLunghezzaPagamento));
        rs.Set(QStringLiteral("CLI_SCONTO"), ValNum(s.Sconto));
        testo("CLI_IDUNI", s.IdUni);
        rs.Set(QStringLiteral("CLI_FATELE"), s.FatEle);
        // Without a choice an empty text is stored, even if `s` still holds an old code.
        // LeggiCliente works out the "chosen" flag from whether the column is empty, so a leftover
        // code would come back as a choice. The province below follows the same rule.
        testo("CLI_RESFISC", s.ResidenzaScelta ? s.ResFisc : QString());
        testo("CLI_PEC", s.Pec);
        testo("CLI_ESIGIVA", s.SplitPay ? QStringLiteral("S") : QStringLiteral("I"));
        rs.Set(QStringLiteral("CLI_ISAZIENDA"), s.Azienda);
        testo("CLI_PROVINCIA", s.ProvinciaScelta ? s.Provincia : QString());
        if (!rs.Update()) {
            // The error text is fetched before CancelUpdate(), which might otherwise replace it.
            const QString errore = ctx.Conn.lastErrorText();
            rs.CancelUpdate();
            ShowError(AdoErrore::kUnspecified, errore, luogoSalva());
            return EsitoCliente::ScritturaFallita;
        }
        // Read while the recordset is still open and after Update(), so that a new row's key is
        // there too.
        id = rs.Long(QStringLiteral("CLI_ID"));
    }
    if (!t.conferma())
        return EsitoCliente::ScritturaFallita;
    // Set only after the commit, so a failed save leaves the caller's Id as it was.
    s.Id = id;
    return EsitoCliente::Salvato;
}

// Unless a row is found, `s` is left untouched, so the caller must look at both the result and
// `trovato` before using it.
bool LeggiCliente(AppContext &ctx, qint64 id, SchedaCliente &s, bool &trovato)
{
    trovato = false;
    Recordset rs;
    if (!ApriRecordset(ctx, rs, QStringLiteral("SELECT * FROM CLIENTI WHERE CLI_ID = ?"), {id}))
        return false;
    if (rs.Eof())
        return true;
    trovato = true;
    const auto str = [&](const char *col) { return rs.Str(QLatin1String(col)); };
    // Start from the defaults, so that nothing of a previously loaded customer remains.
    s = SchedaCliente();
    s.Id = rs.Long(QStringLiteral("CLI_ID"));
    s.RagSoc = str("CLI_RAGSOC");
    s.RagSoc2 = str("CLI_RAGSOC2");
    s.Indirizzo = str("CLI_INDIRIZZO");
    s.Cap = str("CLI_CAP");
    s.Citta = str("CLI_CITTA");
    s.Provincia = str("CLI_PROVINCIA");
    s.ProvinciaScelta = !s.Provincia.isEmpty();
    s.Nazione = str("CLI_NAZIONE");
    s.NazioneScelta = !s.Nazione.isEmpty();
    s.CodFisc = str("CLI_CODFIS");
    s.PartIva = str("CLI_PARTIVA");
    s.Tel = str("CLI_TEL");
    s.Cell = str("CLI_CELL");
    s.Mail = str("CLI_MAIL");
    s.Sito = str("CLI_SITO");
    s.Note = str("CLI_NOTE");
    s.Listino = int(rs.Long(QStringLiteral("CLI_LIS")));
    s.Pagamento = str("CLI_PAGAMENTO");
    s.Iva = TrimBlanks(str("CLI_IVA"));
    // A Null discount gives an empty box, while a stored number is formatted: 12.5 shows as
    // "12,50".
    s.Sconto = rs.IsNull(QStringLiteral("CLI_SCONTO"))
                   ? QString()
                   : iGridFormat::Format(rs.Dbl(QStringLiteral("CLI_SCONTO")), QStringLiteral("#0.00"));
    s.IsCli = rs.Bool(QStringLiteral("CLI_ISCLI"));
    s.IsFor = rs.Bool(QStringLiteral("CLI_ISFOR"));
    s.Azienda = rs.Bool(QStringLiteral("CLI_ISAZIENDA"));
    s.Pec = str("CLI_PEC");
    s.IdUni = str("CLI_IDUNI");
    s.ResFisc = str("CLI_RESFISC");
    s.ResidenzaScelta = !s.ResFisc.isEmpty();
    s.FatEle = rs.Bool(QStringLiteral("CLI_FATELE"));
    // Only "S" means split payment; "I", an empty column or anything else reads as false.
    s.SplitPay = str("CLI_ESIGIVA") == QLatin1String("S");
    return true;
}

// Documents are counted twice. The first count refuses at once, without waiting for the lock; the
// second, inside the transaction, is the one the delete relies on.
EsitoEliminazione EliminaCliente(AppContext &ctx, qint64 id, QWidget *owner)
{
    const QString conta = QStringLiteral("SELECT COUNT(*) FROM TESDOC WHERE TD_CLI_ID = ?");
    {
        Recordset rs;
        if (!ApriRecordset(ctx, rs, conta, {id}))
            return EsitoEliminazione::ConteggioFallito;
        // A COUNT query yields a row even when nothing matches, so no row at all is treated as a
        // failure and not as zero documents.
        if (rs.Eof())
            return EsitoEliminazione::ConteggioFallito;
        if (rs.Long(0) > 0)
            return EsitoEliminazione::ConDocumenti;
    }
    LockSalvataggio lock(ctx);
    if (!lock.prendi(kTabella, owner))
        return EsitoEliminazione::LockAnnullato;
    Transazione t(ctx);
    if (!t.inizia())
        return EsitoEliminazione::EliminazioneFallita;
    {
        // A document issued since the first count holds the database's write
        // lock until it is stored; inside this transaction nothing can come
        // between this count and the delete.
        Recordset rs;
        if (!ApriRecordset(ctx, rs, conta, {id}) || rs.Eof())
            return EsitoEliminazione::ConteggioFallito;
        if (rs.Long(0) > 0)
            return EsitoEliminazione::ConDocumenti;
    }
    if (!EseguiComando(ctx, QStringLiteral("DELETE FROM CLIENTI WHERE CLI_ID = ?"), {id}))
        return EsitoEliminazione::EliminazioneFallita;
    if (!t.conferma())
        return EsitoEliminazione::EliminazioneFallita;
    return EsitoEliminazione::Eliminato;
}

QString PulisciIdUni(const QString &testo)
{
    QString t = testo;
    return CleanPrinterText(t, kLivelloIdUni, true);
}

bool IdUniAccettabile(const QString &pulito)
{
    // Only the length is checked, so pass the text already cleaned by PulisciIdUni. The fixed code
    // for foreign residents has seven characters and passes.
    const int n = pulito.size();
    return n == 0 || n == 6 || n == 7;
}

QString TestoSconto(const QString &testo)
{
    const double v = ValNum(testo);
    // The test is on the number itself, before rounding to two decimals. "5" becomes "5,00" and
    // "0" empties the box.
    if (v == 0)
        return QString();
    return iGridFormat::Format(v, QStringLiteral("#0.00"));
}

QString PartitaIvaSenzaPrefisso(const AppContext &ctx, const QString &paese, const QString &testo)
{
    // Only the text's first two characters are put in capitals, so `paese` must already be in
    // capitals to match. With `paese` "IT", "de123456789" gives "123456789" as long as DE is a
    // known country code.
    const QString testa = testo.left(2).toUpper();
    if (testa.size() == 2 && (testa == paese || IsSiglaNazione(ctx, testa)))
        return testo.mid(2);
    return testo;
}

QString SqlRicercaClienti(const DbConnection &conn, const QString &testo, TipoAnagrafica tipo, QVariantList &params)
{
    // The list must hold exactly one value per "?" in the returned query, so anything left from an
    // earlier search goes.
    params.clear();
    QString testoCond;
    if (!TrimBlanks(testo).isEmpty()) {
        const QString m = ModelloContiene(testo);
        // The two names joined are a text of their own, which a server's
        // plain LIKE would compare with regard to case.
        const QString like = Dialetto::Like(conn);
        // COALESCE is needed because joining with a Null gives Null, and a customer without a
        // second name would never match. Joined by a blank, "Rossi" and "Mario" can be found by
        // "ssi Ma". The four "?" take the four copies of the pattern added below, so a further
        // column needs another copy.
        testoCond = QStringLiteral("COALESCE(CLI_RAGSOC,'') || ' ' || COALESCE(CLI_RAGSOC2,'')") + like
                    + QStringLiteral("? ESCAPE '\\' OR CLI_INDIRIZZO") + like + QStringLiteral("? ESCAPE '\\' OR CLI_CAP")
                    + like + QStringLiteral("? ESCAPE '\\' OR CLI_CITTA") + like + QStringLiteral("? ESCAPE '\\'");
        params << m << m << m << m;
    }
    QString tipoCond;
    if (tipo == TipoAnagrafica::SoloClienti)
        tipoCond = QStringLiteral("CLI_ISCLI<>0");
    else if (tipo == TipoAnagrafica::SoloFornitori)
        tipoCond = QStringLiteral("CLI_ISFOR<>0");

    QString where;
    // The parentheses matter: AND binds tighter than OR, so without them the kind would restrict
    // only the town condition and the other matches would ignore it.
    if (!testoCond.isEmpty() && !tipoCond.isEmpty())
        where = QStringLiteral(" WHERE (") + testoCond + QStringLiteral(") AND ") + tipoCond;
    else if (!testoCond.isEmpty())
        where = QStringLiteral(" WHERE ") + testoCond;
    else if (!tipoCond.isEmpty())
        where = QStringLiteral(" WHERE ") + tipoCond;
    // Only the shown columns are read: with the flags and the order they are
    // all in the register's list index, which the search reads alone, in order.
    return QStringLiteral("SELECT CLI_ID, CLI_RAGSOC, CLI_RAGSOC2, CLI_INDIRIZZO, CLI_CAP, CLI_CITTA, CLI_NAZIONE,"
                          " CLI_CODFIS, CLI_PARTIVA FROM CLIENTI")
           + where
           + QStringLiteral(" ORDER BY CLI_RAGSOC, CLI_RAGSOC2, CLI_INDIRIZZO, CLI_CAP, CLI_CITTA, CLI_NAZIONE,"
                            " CLI_CODFIS, CLI_PARTIVA, CLI_TEL, CLI_CELL, CLI_MAIL");
}
