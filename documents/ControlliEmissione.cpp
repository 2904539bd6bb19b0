// The checks before an issue.
#include "documents/ControlliEmissione.h"

#include "data/modAdoCommon.h"
#include "data/modGlobal.h"
#include "data/modLingua.h"
#include "documents/DocumentNumbering.h"
#include "shell/ModIni.h"

#include <set>

namespace {

// `Superati` keeps its default false, which makes the result a refusal; the callers return it as
// it is, and so the first failing check ends the series.
EsitoControlli rifiuto(const char *chiave, CampoEmissione campo = CampoEmissione::Nessuno)
{
    EsitoControlli e;
    e.Messaggio = Traduci(QLatin1String(chiave));
    e.Campo = campo;
    return e;
}

// For texts without a key in the language file: the text is shown as passed and no field is named.
EsitoControlli rifiutoTesto(const QString &testo)
{
    EsitoControlli e;
    e.Messaggio = testo;
    return e;
}

bool vuoto(const QString &testo) { return testo.trimmed().isEmpty(); }

// The first visible row whose VAT code is not in the VAT table, with its
// place among the rows the user sees; a row without code (a text row)
// passes. A table that cannot be read has been reported and passes.
EsitoControlli codiciIva(AppContext &ctx, const std::vector<RigaDocumento> &righe)
{
    // Codes already settled, in upper case, so that ten rows with the same code cost one query.
    std::set<QString> noti;
    int visibile = 0;
    for (size_t i = 0; i < righe.size(); ++i) {
        const RigaDocumento &r = righe[i];
        if (!r.Visibile)
            continue;
        // Two counts run side by side: this one for the message, the index for the cell. If the
        // first row is hidden and the third has the unknown code, the message says row 2 and
        // `Riga` is 3.
        ++visibile;
        const QString codice = r.CodIva.trimmed();
        if (codice.isEmpty() || noti.count(codice.toUpper()))
            continue;
        bool esiste = false;
        // A failed query is handled like a found code: remembering it keeps the same error from
        // being reported again for every later row with that code.
        if (!EsisteRecord(ctx, QStringLiteral("SELECT IV_CODICE FROM IVA WHERE IV_CODICE=?"), {codice}, esiste)
            || esiste) {
            noti.insert(codice.toUpper());
            continue;
        }
        const QString descrizione = r.Descrizione.trimmed();
        EsitoControlli e;
        e.Messaggio = QStringLiteral("Il codice IVA %1 della riga %2%3 non esiste nella tabella IVA: "
                                     "scegliere un codice IVA per la riga")
                          .arg(codice, QString::number(visibile),
                               descrizione.isEmpty() ? QString() : QStringLiteral(" (") + descrizione + QLatin1Char(')'));
        e.Campo = CampoEmissione::Riga;
        e.Riga = int(i) + 1;
        return e;
    }
    EsitoControlli e;
    e.Superati = true;
    return e;
}

// The causal names a party: CAU_CLIFOR not empty. A causal that cannot be
// read has been reported and requires nothing.
bool causaleConParte(AppContext &ctx, qint64 idCausale)
{
    Recordset rs;
    if (!ApriRecordset(ctx, rs, QStringLiteral("SELECT CAU_CLIFOR FROM CAUSALI WHERE CAU_ID=?"), {idCausale}))
        return false;
    // A causal that is not in the table gives no row and so requires no party either.
    const bool parte = !rs.Eof() && !rs.Str(QStringLiteral("CAU_CLIFOR")).isEmpty();
    rs.close();
    return parte;
}

} // namespace

RigaFinale EsaminaRigaFinale(const std::vector<RigaDocumento> &righe)
{
    // The empty test must come first, since back() on an empty vector is undefined.
    if (righe.empty() || !vuoto(righe.back().Descrizione))
        return RigaFinale::Tieni;
    // With a blank description, a quantity of 2 stops the issue and a quantity of 0 lets the row
    // be removed.
    return righe.back().Quantita > 0 ? RigaFinale::Ferma : RigaFinale::Togli;
}

EsitoControlli ControllaDocumento(AppContext &ctx, const Documento &d, const StatoControlli &stato)
{
    const TestataDocumento &t = d.Testata;
    bool visibili = false;
    // Hidden rows alone do not make a document: at least one row must be visible.
    for (const RigaDocumento &r : d.Righe)
        visibili = visibili || r.Visibile;
    if (!visibili)
        return rifiuto("NORIGHEDOC");
    if (t.Numero <= 0)
        return rifiuto("NUMERODOCUMENTONECESSARIO", CampoEmissione::Numero);
    if (EsitoControlli iva = codiciIva(ctx, d.Righe); !iva.Superati)
        return iva;

    EsitoControlli esito;
    const bool nome = !vuoto(t.RagSoc);
    bool duplicati = false;
    if (t.Tipo != QLatin1String("S")) {
        // A document without a causal needs its party too; the table is read only when a causal is
        // set.
        const bool obbligatorio = t.IdCausale == 0 || causaleConParte(ctx, t.IdCausale);
        if (obbligatorio) {
            // With the external-document frame shown the name is enough, and `duplicati` stays
            // false, so no search of the register follows.
            if (stato.DocExtVisibile) {
                if (!nome)
                    return rifiuto("NOMECLIENTENECESSARIO", CampoEmissione::Nome);
            } else {
                if (!nome)
                    return rifiuto("NOMECLIENTENECESSARIO", CampoEmissione::Nome);
                if (vuoto(t.Indirizzo))
                    return rifiuto("INDIRIZZOCLIENTENECESSARIO", CampoEmissione::Indirizzo);
                if (vuoto(t.Citta))
                    return rifiuto("CITTACLIENTENECESSARIA", CampoEmissione::Citta);
                // Either of the two identifies the customer; only when both are blank does the
                // issue stop.
                if (vuoto(t.CodFisc) && vuoto(t.PartIva))
                    return rifiuto("CFPIVANECESSARI", CampoEmissione::CodiceFiscale);
                duplicati = true;
            }
        }
    } else {
        // A receipt may go out without a name. Once a name is typed, address and town are
        // required, but no tax code or VAT number.
        if (nome) {
            if (vuoto(t.Indirizzo))
                return rifiuto("INDIRIZZOCLIENTENECESSARIO", CampoEmissione::Indirizzo);
            if (vuoto(t.Citta))
                return rifiuto("CITTACLIENTENECESSARIA", CampoEmissione::Citta);
            duplicati = true;
        }
        esito.EmettiScontrino = !d.Opzioni.NoScontrino;
    }
    esito.Superati = true;
    // A name picked from the list is a known customer already, so only a freshly typed one is
    // matched against the register.
    esito.VerificaDuplicati = duplicati && nome && !stato.NomeScelto;
    // A stored document is not sent to the fiscal printer again. This must follow the type
    // branches, since the receipt branch may have set the flag.
    if (t.Id > 0)
        esito.EmettiScontrino = false;
    return esito;
}

EsitoControlli ControllaPagamentoENazione(const Documento &d, const StatoControlli &stato)
{
    const TestataDocumento &t = d.Testata;
    if (vuoto(t.Pagamento))
        return rifiuto("PAGAMENTONECESSARIO");
    // Nation and province matter to the electronic invoice alone; without that option the payment
    // is the only requirement here.
    if (d.Opzioni.FatturaElettronica) {
        if (!stato.NazioneScelta)
            return rifiutoTesto(QStringLiteral("E' obbligatorio indicare la nazione del cliente"));
        const QString n = t.Nazione;
        // "ITALIA (IT)" has 11 characters, so two are taken from position 8: "IT". A text shorter
        // than three gives an empty code, and the province is then not asked for.
        const QString codice = n.size() >= 3 ? n.mid(n.size() - 3, 2) : QString();
        if (codice == QLatin1String("IT") && !stato.ProvinciaScelta)
            return rifiutoTesto(QStringLiteral("E' obbligatorio indicare la provincie del cliente se italiano"));
    }
    EsitoControlli esito;
    esito.Superati = true;
    return esito;
}

bool ControllaNumero(AppContext &ctx, const TestataDocumento &t, QString &messaggio)
{
    messaggio.clear();
    qint32 originale = 0;
    QString letteraleOriginale;
    if (t.Id > 0) {
        // The series is compared trimmed, so blanks around it do not count as a change and do not
        // start the check.
        const bool cambiato = t.Numero != t.NumeroOriginale
                              || t.Letterale.trimmed() != t.LetteraleOriginale.trimmed()
                              || t.DataDocumento != t.DataOriginale;
        if (!cambiato)
            return true;
        if (GetIniData(QStringLiteral("ESCLUDICONTROLLONUMERATORI"), QStringLiteral("N"), QStringLiteral("CONFIG"))
            == QLatin1String("S"))
            return true;
        // Only a stored document passes its earlier number and series on; a new one leaves 0,
        // which CheckNumeroDocumento takes as no earlier number.
        originale = t.NumeroOriginale;
        letteraleOriginale = t.LetteraleOriginale;
    }
    QString chiave;
    if (CheckNumeroDocumento(ctx, t.Tipo, t.Numero, t.Letterale, t.DataDocumento, originale, letteraleOriginale, chiave))
        return true;
    messaggio = Traduci(chiave);
    return false;
}
