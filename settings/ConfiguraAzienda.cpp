// The company record: read, checked, written under its table lock.
#include "settings/ConfiguraAzienda.h"

#include "data/Schema.h"
#include "data/modAdoCommon.h"
#include "data/modGlobal.h"
#include "data/modLocks.h"
#include "platform/UserSettings.h"

namespace {

const QString kTabella = QStringLiteral("CONFIGURAZIONE");
constexpr int kBlanchiVoce = 100;

// Releases this workstation's table locks when the save leaves, whichever
// way it leaves: a failed write must not keep other workstations waiting
// until the lease runs out.
class RilascioLocks
{
public:
    explicit RilascioLocks(AppContext &ctx) : m_ctx(ctx) {}
    ~RilascioLocks() { RilasciaLocks(m_ctx, m_ctx.Conn); }
    RilascioLocks(const RilascioLocks &) = delete;
    RilascioLocks &operator=(const RilascioLocks &) = delete;

private:
    AppContext &m_ctx;
};

// Trimmed and cut to what the column holds.
QString perColonna(const QString &testo, const char *colonna)
{
    const QString t = TrimBlanks(testo);
    const int w = LarghezzaColonna(kTabella, QLatin1String(colonna));
    return w > 0 ? t.left(w) : t;
}

void leggiRiga(AppContext &ctx, const Recordset &rs)
{
    ctx.AziendaNome = NullStr(rs.Value(QStringLiteral("AZ_Nome")));
    ctx.AziendaAttivita = NullStr(rs.Value(QStringLiteral("AZ_ATTIVITA")));
    ctx.AziendaIndirizzo = NullStr(rs.Value(QStringLiteral("AZ_Indirizzo")));
    ctx.AziendaCap = NullStr(rs.Value(QStringLiteral("AZ_CAP")));
    ctx.AziendaCitta = NullStr(rs.Value(QStringLiteral("AZ_CITTA")));
    ctx.AziendaTel = NullStr(rs.Value(QStringLiteral("AZ_Tel")));
    ctx.AziendaFax = NullStr(rs.Value(QStringLiteral("AZ_Fax")));
    ctx.AziendaMailSito = NullStr(rs.Value(QStringLiteral("AZ_MailSito")));
    ctx.AziendaPartitaIva = NullStr(rs.Value(QStringLiteral("AZ_PARTIVA")));
    ctx.AziendaCodFiscale = NullStr(rs.Value(QStringLiteral("AZ_CF")));
    // The columns below came with later versions of the record; an old
    // database that still lacks one reads it as empty.
    auto testo = [&rs](const char *c) {
        const QString n = QLatin1String(c);
        return rs.hasField(n) ? NullStr(rs.Value(n)) : QString();
    };
    auto vero = [&rs](const char *c) {
        const QString n = QLatin1String(c);
        return rs.hasField(n) && rs.Bool(n);
    };
    ctx.AziendaCodiceDestinatario = testo("AZ_CODICEDEST");
    ctx.AziendaPec = testo("AZ_PEC");
    ctx.AziendaProvinciaRea = testo("AZ_PROVINCIAREA");
    ctx.AziendaNumeroRea = testo("AZ_NUMEROREA");
    ctx.AziendaRegimeFiscale = testo("AZ_REGIMEFISCALE");
    ctx.AziendaSedeIndirizzo = testo("AZ_SEDEINDIRIZZO");
    ctx.AziendaSedeCap = testo("AZ_SEDECAP");
    ctx.AziendaSedeComune = testo("AZ_SEDECOMUNE");
    ctx.AziendaSedeProvincia = testo("AZ_SEDEPROVINCIA");
    ctx.AziendaCapitaleSociale = rs.hasField(QStringLiteral("AZ_CAPITALESOC"))
                                     ? rs.Money(QStringLiteral("AZ_CAPITALESOC")) : Currency();
    ctx.AziendaFeAbilitata = vero("AZ_FEABIL");
    // Older databases and imports carry the letters in either case.
    ctx.AziendaSocioUnico = testo("AZ_SOCIOUNICO").trimmed().compare(QLatin1String("U"), Qt::CaseInsensitive) == 0;
    ctx.AziendaInLiquidazione =
        testo("AZ_LIQUIDAZIONE").trimmed().compare(QLatin1String("L"), Qt::CaseInsensitive) == 0;
    ctx.AziendaPrezziIvati = vero("AZ_PREZZIIVATI");
}

void svuota(AppContext &ctx)
{
    ctx.AziendaNome.clear();
    ctx.AziendaAttivita.clear();
    ctx.AziendaIndirizzo.clear();
    ctx.AziendaCap.clear();
    ctx.AziendaCitta.clear();
    ctx.AziendaTel.clear();
    ctx.AziendaFax.clear();
    ctx.AziendaMailSito.clear();
    ctx.AziendaPartitaIva.clear();
    ctx.AziendaCodFiscale.clear();
    ctx.AziendaCodiceDestinatario.clear();
    ctx.AziendaPec.clear();
    ctx.AziendaProvinciaRea.clear();
    ctx.AziendaNumeroRea.clear();
    ctx.AziendaRegimeFiscale.clear();
    ctx.AziendaSedeIndirizzo.clear();
    ctx.AziendaSedeCap.clear();
    ctx.AziendaSedeComune.clear();
    ctx.AziendaSedeProvincia.clear();
    ctx.AziendaCapitaleSociale = Currency();
    ctx.AziendaFeAbilitata = false;
    ctx.AziendaSocioUnico = false;
    ctx.AziendaInLiquidazione = false;
    ctx.AziendaPrezziIvati = false;
}

void scriviRiga(Recordset &rs, const DatiAzienda &d)
{
    auto testo = [&rs](const char *colonna, const QString &valore) {
        rs.Set(QLatin1String(colonna), perColonna(valore, colonna));
    };
    testo("AZ_Nome", d.Nome);
    testo("AZ_ATTIVITA", d.Attivita);
    testo("AZ_Indirizzo", d.Indirizzo);
    testo("AZ_CAP", d.Cap);
    testo("AZ_CITTA", d.Citta);
    testo("AZ_Tel", d.Tel);
    testo("AZ_Fax", d.Fax);
    testo("AZ_MailSito", d.MailSito);
    testo("AZ_PARTIVA", d.PartitaIva);
    testo("AZ_CF", d.CodFiscale);
    // A lone "." or "," is the decimal mark, as people type an amount:
    // "10.5" and "10,5" are both ten and a half, "1.000,50" a thousand.
    rs.Set(QStringLiteral("AZ_CAPITALESOC"), DbMoney(Currency::fromDouble(ValNum(QVariant(d.CapitaleSociale)))));
    testo("AZ_SEDECAP", d.SedeCap);
    testo("AZ_CODICEDEST", d.CodiceDestinatario);
    testo("AZ_SEDECOMUNE", d.SedeComune);
    testo("AZ_SEDEINDIRIZZO", d.SedeIndirizzo);
    testo("AZ_NUMEROREA", d.NumeroRea);
    testo("AZ_PEC", d.Pec);
    rs.Set(QStringLiteral("AZ_LIQUIDAZIONE"), QLatin1String(d.InLiquidazione ? "L" : "N"));
    rs.Set(QStringLiteral("AZ_SOCIOUNICO"), QLatin1String(d.SocioUnico ? "U" : "M"));
    testo("AZ_REGIMEFISCALE", d.RegimeFiscale);
    testo("AZ_SEDEPROVINCIA", d.SedeProvincia);
    testo("AZ_PROVINCIAREA", d.ProvinciaRea);
    rs.Set(QStringLiteral("AZ_FEABIL"), d.FeAbilitata);
}

} // namespace

int LarghezzaColonna(const QString &tabella, const QString &colonna)
{
    const Schema::Colonna *c = Schema::colonna(tabella, colonna);
    return c && c->tipo == JetType::Text ? c->dimensione : 0;
}

QString VoceCodice(const QString &descrizione, const QString &codice)
{
    return descrizione + QString(kBlanchiVoce, QLatin1Char(' ')) + codice;
}

QString CodiceDaVoce(const QString &voce, int lunghezza)
{
    return TrimBlanks(voce.right(lunghezza));
}

ControlloAzienda VerificaAzienda(const DatiAzienda &d)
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
    if (rs.Eof())
        svuota(ctx);
    else
        leggiRiga(ctx, rs);
    return true;
}

EsitoAzienda SalvaAzienda(AppContext &ctx, const DatiAzienda &dati, QWidget *owner)
{
    if (VerificaAzienda(dati) != ControlloAzienda::Ok)
        return EsitoAzienda::Rifiutato;

    if (!LockTables(ctx, ctx.Conn, kTabella, owner))
        return EsitoAzienda::LockAnnullato;
    const RilascioLocks rilascio(ctx);

    DbTransaction t(ctx.Conn);
    if (!t.active()) {
        ShowError(AdoErrore::kUnspecified, ctx.Conn.lastErrorText(), QLatin1String(LuoghiConfigura::kConfermaAzienda));
        return EsitoAzienda::ScritturaFallita;
    }
    {
        Recordset rs;
        if (!ApriRecordset(ctx, rs, QStringLiteral("SELECT * FROM CONFIGURAZIONE"), {}, Recordset::Cursor::Keyset))
            return EsitoAzienda::RecordNonAperto;
        if (rs.Eof() && !rs.AddNew()) {
            ShowError(AdoErrore::kUnspecified, ctx.Conn.lastErrorText(), QLatin1String(LuoghiConfigura::kConfermaAzienda));
            return EsitoAzienda::ScritturaFallita;
        }
        scriviRiga(rs, dati);
        if (!rs.Update()) {
            const QString errore = ctx.Conn.lastErrorText();
            rs.CancelUpdate();
            ShowError(AdoErrore::kUnspecified, errore, QLatin1String(LuoghiConfigura::kConfermaAzienda));
            return EsitoAzienda::ScritturaFallita;
        }
    }
    if (!t.commit()) {
        ShowError(AdoErrore::kUnspecified, ctx.Conn.lastErrorText(), QLatin1String(LuoghiConfigura::kConfermaAzienda));
        return EsitoAzienda::ScritturaFallita;
    }

    // Only now that the row is stored do the globals change, so documents
    // and invoices never carry values the record does not hold.
    Recordset letto;
    if (ApriRecordset(ctx, letto, QStringLiteral("SELECT * FROM CONFIGURAZIONE")) && !letto.Eof())
        leggiRiga(ctx, letto);
    SaveSetting(QLatin1String(kApplicazione), QLatin1String(kSezioneDefault), QStringLiteral("NAZIONE"), dati.Nazione);
    return EsitoAzienda::Salvato;
}
