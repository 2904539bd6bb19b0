// The header gathering and the e-mail plausibility check.
#include "einvoice/modCheckDatiFE.h"

#include "data/AppContext.h"
#include "data/modAdoCommon.h"
#include "data/modGlobal.h"
#include "einvoice/FEGlobal.h"
#include "einvoice/FatturaElettronica.h"
#include "einvoice/FeXmlWriter.h"
#include "einvoice/frmDatoFe.h"
#include "platform/AppError.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"

#include <cmath>

namespace {

// The dialog keeps the same two lengths for its own check. They must agree, or a code the dialog
// accepts would be taken below for no code at all.
constexpr int kLunghezzaPA = 6;
constexpr int kLunghezzaAziende = 7;
// Seven characters long like an ordinary code, so each test for an ordinary code has to exclude it
// by value as well as check the length.
const char *const kCodiceNessuno = "0000000";

// The sending number: 600000 steps a day (0.144 seconds each), and the step
// count of 17 October 2018 (43390 days after 30 December 1899).
constexpr double kPassiGiorno = 600000.0;
// 43390 days times 600000 steps. Changing it, or either of the other two figures, shifts the whole
// series, so new numbers could fall on ones already used.
constexpr double kPassiBase = 26034000000.0;
constexpr double kScala = 10000000000.0;

const char *const kPaeseItalia = "IT";
const char *const kCapEstero = "00000";

// A country code as the country table spells it (its keys are capitals); a
// code the table lacks goes in capitals, for the checks to refuse.
QString codicePaese(const QString &code)
{
    const QString key = FEGlobal().enumPaesi->KeyOf(code);
    return key.isEmpty() ? code.toUpper() : key;
}

// Kinds of public-administration reference, numbered as the dialog's options.
enum class TipoRif { Nessuno = -1, Ordine = 0, Contratto = 1, Convenzione = 2 };

// An invalid date becomes an empty text, which the order page takes as no date instead of refusing
// it.
QString dataIso(const QDateTime &dt) { return dt.isValid() ? dt.date().toString(QStringLiteral("yyyy-MM-dd")) : QString(); }

// Appends to the list of the given kind and leaves the other two alone. It does not replace what
// is there, so riferimentiPA renews the lists before its second call.
void aggiungi(DatiGeneraliType &dg, TipoRif tipo, const QString &IdDocumento, const QString &Data,
              const QString &NumItem, const QString &Commessa, const QString &CUP, const QString &CIG)
{
    switch (tipo) {
    case TipoRif::Ordine:
        dg.DatiOrdineAcquisto()->Add(IdDocumento, Data, NumItem, Commessa, CUP, CIG);
        break;
    case TipoRif::Contratto:
        dg.DatiContratto()->Add(IdDocumento, Data, NumItem, Commessa, CUP, CIG);
        break;
    case TipoRif::Convenzione:
        dg.DatiConvenzione()->Add(IdDocumento, Data, NumItem, Commessa, CUP, CIG);
        break;
    // Reached when the document names no known kind or the dialog had no option checked; the
    // invoice then gets no reference from this call.
    case TipoRif::Nessuno:
        break;
    }
}

// The work of one CheckDatiFE call. It keeps references to the caller's context, connection and
// invoice, so it must not outlive that call. The private steps rely on m_header and m_body, which
// esegui sets before it calls them.
class Raccolta
{
public:
    Raccolta(AppContext &ctx, DbConnection &conn, FatturaElettronica &fe, qint32 idCliente, const QString &messaggio,
             qint32 idTesDoc)
        : m_ctx(ctx), m_conn(conn), m_fe(fe), m_idCliente(idCliente), m_messaggio(messaggio), m_idTesDoc(idTesDoc)
    {
    }

    // True with `emetti` set when the header was gathered; true without it
    // when the customer takes no electronic invoice.
    bool esegui(bool &emetti);

private:
    // False when the user cancels a dialog, here or in riferimentiPA, which ends the whole
    // gathering.
    bool destinatario(Recordset &cli, DatiTrasmissioneType &dt);
    bool riferimentiPA();
    void cedente();
    void cessionario(Recordset &cli);

    AppContext &m_ctx;
    DbConnection &m_conn;
    FatturaElettronica &m_fe;
    qint32 m_idCliente;
    QString m_messaggio;
    qint32 m_idTesDoc;
    QString m_nomeCliente;
    std::shared_ptr<FatturaElettronicaHeader> m_header;
    std::shared_ptr<FatturaElettronicaBody> m_body;
};

// Reads the customer, empties the invoice, then fills in transmission data, seller, recipient and
// customer in turn. A false return means a failed query, an unknown customer or a cancelled
// dialog. After a cancel the invoice is left partly filled, and `emetti` is still unset.
bool Raccolta::esegui(bool &emetti)
{
    Recordset cli;
    if (!ApriRecordset(m_ctx, cli, QStringLiteral("SELECT * FROM CLIENTI WHERE CLI_ID=?;"), {m_idCliente},
                       Recordset::Cursor::ForwardOnly, false, &m_conn))
        return false;
    if (cli.Eof()) {
        MsgBoxW(QString::fromLatin1(CheckDatiFETesti::kClienteInesistente));
        return false;
    }
    // Tested before the invoice is cleared, so a customer who takes no electronic invoice leaves
    // the object as it was.
    if (!cli.Bool(QStringLiteral("CLI_FATELE"))) {
        cli.close();
        return true;
    }
    m_nomeCliente =
        TrimBlanks(cli.Str(QStringLiteral("CLI_RAGSOC")) + QLatin1Char(' ') + cli.Str(QStringLiteral("CLI_RAGSOC2")));

    vkpFatturaElettronica &fe = m_fe.FE();
    // Removes what an earlier gathering left. The recipient step counts on it: for a stored
    // ordinary code it sets no PEC and does not blank an old one.
    fe.Clear();
    m_header = fe.FatturaElettronicaHeader();
    m_body = fe.FatturaElettronicaBody();

    DatiTrasmissioneType &dt = richiesto(richiesto(m_header).DatiTrasmissione());
    richiesto(dt.IdTrasmittente()).setIdPaese(QStringLiteral("IT"));
    // The sender is identified by the tax code, while the seller's block in cedente uses the VAT
    // number as its identifier.
    richiesto(dt.IdTrasmittente()).setIdCodice(m_ctx.Azienda.CodFiscale);
    dt.setProgressivoInvio(ProgressivoInvioAt(appClock().now()));
    cedente();

    if (!destinatario(cli, dt))
        return false;
    // Both pages of the dialog have had their turn by now, and nothing after this point asks the
    // user anything.
    m_fe.ScaricaDatoFe();
    cessionario(cli);
    // Set only after the last step that fills the header, so an exception on the way cannot leave
    // it true.
    emetti = true;
    cli.close();
    return true;
}

void Raccolta::cedente()
{
    CedentePrestatoreType &cp = richiesto(m_header->CedentePrestatore());
    DatiAnagraficiType &da = richiesto(cp.DatiAnagrafici());
    richiesto(da.IdFiscaleIVA()).setIdPaese(QStringLiteral("IT"));
    richiesto(da.IdFiscaleIVA()).setIdCodice(m_ctx.Azienda.PartitaIva);
    da.setCodiceFiscale(m_ctx.Azienda.CodFiscale);
    da.setRegimeFiscale(m_ctx.Azienda.RegimeFiscale);
    richiesto(da.Anagrafica()).setDenominazione(m_ctx.Azienda.Nome);
    IscrizioneREAType &rea = richiesto(cp.IscrizioneRea());
    rea.setUfficio(m_ctx.Azienda.ProvinciaRea);
    rea.setNumeroREA(m_ctx.Azienda.NumeroRea);
    rea.setCapitaleSociale(m_ctx.Azienda.CapitaleSociale);
    // In the format SU means a single shareholder and SM several; LS below means in liquidation
    // and LN not. Both flags are plain booleans, so one of the two codes is always written.
    rea.setSocioUnico(m_ctx.Azienda.SocioUnico ? QStringLiteral("SU") : QStringLiteral("SM"));
    rea.setStatoLiquidazione(m_ctx.Azienda.InLiquidazione ? QStringLiteral("LS") : QStringLiteral("LN"));
    IndirizzoType &sede = richiesto(cp.Sede());
    sede.setCAP(m_ctx.Azienda.SedeCap);
    sede.setComune(m_ctx.Azienda.SedeComune);
    sede.setIndirizzo(m_ctx.Azienda.SedeIndirizzo);
    sede.setNazione(QStringLiteral("IT"));
    sede.setProvincia(m_ctx.Azienda.SedeProvincia);
}

// The recipient, from the stored code as it is (its length counted with any
// blanks): six characters are a public administration, seven other than
// "0000000" an ordinary code, anything else delivery by PEC.
bool Raccolta::destinatario(Recordset &cli, DatiTrasmissioneType &dt)
{
    const QString memorizzato = cli.Str(QStringLiteral("CLI_IDUNI"));
    if (memorizzato.size() == kLunghezzaPA) {
        dt.setFormatoTrasmissione(QStringLiteral("FPA12"));
        dt.setCodiceDestinatario(memorizzato);
        return riferimentiPA();
    }
    // A stored "0000000" has the right length but stands for no code, so it goes on to the PEC
    // branch. Any other seven characters are used without asking and without a look at the PEC.
    if (TrimBlanks(memorizzato) != QLatin1String(kCodiceNessuno) && memorizzato.size() == kLunghezzaAziende) {
        dt.setFormatoTrasmissione(QStringLiteral("FPR12"));
        dt.setCodiceDestinatario(memorizzato);
        return true;
    }

    QString codice;
    QString pec;
    // Nothing stored at all: the invoice goes out with "0000000" and an empty PEC, and the user is
    // not asked. The dialog is for a stored code that cannot be used and comes without a plausible
    // address.
    if (memorizzato.isEmpty()) {
        codice = QLatin1String(kCodiceNessuno);
    } else {
        const QString pecMemorizzata = cli.Str(QStringLiteral("CLI_PEC"));
        // `codice` stays empty here, which leads to the last branch below: "0000000" together with
        // this address.
        if (CheckEmail(pecMemorizzata)) {
            pec = pecMemorizzata;
        } else {
            const RispostaDatoFe risposta =
                m_fe.DatoFe().ShowPecDest(memorizzato, pecMemorizzata, m_nomeCliente, m_messaggio);
            // A cancel stops before the UPDATE, so the customer's record keeps its old code and
            // address.
            if (risposta.Tag != QLatin1String("OK"))
                return false;
            // Recipient codes are capitals and digits: what was typed is
            // used and stored trimmed and in capitals.
            codice = TrimBlanks(risposta.Destinazione).toUpper();
            pec = TrimBlanks(risposta.PEC);
            if (!m_conn.execute(QStringLiteral("UPDATE CLIENTI SET CLI_IDUNI=?, CLI_PEC=? WHERE CLI_ID=?"),
                                {codice, pec, m_idCliente})) {
                // The text is taken before the errors are cleared, or the exception would have
                // nothing to say. CheckDatiFE catches it and shows it.
                const QString errore = m_conn.lastErrorText();
                m_conn.clearErrors();
                throw AppError(Errori::kDatabase, errore);
            }
            MsgBoxW(QString::fromLatin1(CheckDatiFETesti::kClienteAggiornato));
        }
    }
    // Only a code just typed can have six characters here, as the other ways down leave it empty
    // or "0000000". It needs the same order reference as a stored one.
    if (codice.size() == kLunghezzaPA) {
        dt.setFormatoTrasmissione(QStringLiteral("FPA12"));
        dt.setCodiceDestinatario(codice);
        return riferimentiPA();
    }
    dt.setFormatoTrasmissione(QStringLiteral("FPR12"));
    if (codice.size() == kLunghezzaAziende && codice != QLatin1String(kCodiceNessuno)) {
        dt.setCodiceDestinatario(codice);
        // With an ordinary code the invoice carries no PEC, even if one was typed; the address has
        // still been saved with the customer.
        dt.setPECDestinatario(QString());
    } else {
        dt.setCodiceDestinatario(QLatin1String(kCodiceNessuno));
        dt.setPECDestinatario(pec);
    }
    return true;
}

// The order, contract or convention a public-administration invoice quotes:
// offered from the document record, confirmed or typed in the dialog.
bool Raccolta::riferimentiPA()
{
    // The document's reference is first put into the invoice, because ShowOrdine fills its page
    // from there. Once confirmed, the lists are replaced by what the dialog answers.
    DatiGeneraliType &dg = richiesto(richiesto(m_body).DatiGenerali());
    TipoRif letto = TipoRif::Nessuno;
    QString numItem;
    // Without a document, or when its record cannot be read, the user simply gets an empty page to
    // fill in; neither case stops the gathering.
    if (m_idTesDoc > 0) {
        Recordset doc;
        if (ApriRecordset(m_ctx, doc, QStringLiteral("SELECT * FROM TESDOC WHERE TD_ID=?"), {m_idTesDoc},
                          Recordset::Cursor::ForwardOnly, false, &m_conn)) {
            if (!doc.Eof()) {
                const QString tipo = doc.Str(QStringLiteral("TD_TIPORIF"));
                if (tipo == QLatin1String(CheckDatiFETesti::kRifOrdine))
                    letto = TipoRif::Ordine;
                else if (tipo == QLatin1String(CheckDatiFETesti::kRifConvenzione))
                    letto = TipoRif::Convenzione;
                else if (tipo == QLatin1String(CheckDatiFETesti::kRifContratto))
                    letto = TipoRif::Contratto;
                // Kept apart from the invoice, since the dialog's answer has no such field and the
                // lists that hold it are replaced below.
                numItem = doc.Str(QStringLiteral("TD_NUMITEMPA"));
                aggiungi(dg, letto, doc.Str(QStringLiteral("TD_ORDNUMPA")), dataIso(doc.Date(QStringLiteral("TD_DATORDPA"))),
                         numItem, doc.Str(QStringLiteral("TD_COMMESSA")), doc.Str(QStringLiteral("TD_CUP")),
                         doc.Str(QStringLiteral("TD_CIG")));
            }
            doc.close();
        }
    }

    const RispostaDatoFe risposta = m_fe.DatoFe().ShowOrdine(m_body.get(), m_nomeCliente, m_messaggio);
    if (risposta.Tag != QLatin1String("OK"))
        return false;

    // Fresh lists drop the provisional reference. Without this a confirmed order would stand
    // second, after the one read from the document, and a changed kind would leave both in the
    // invoice.
    dg.setDatiContratto(std::make_shared<DatiContratto>());
    dg.setDatiConvenzione(std::make_shared<DatiConvenzione>());
    dg.setDatiOrdineAcquisto(std::make_shared<DatiOrdineAcquisto>());
    // Works because the dialog numbers its options as TipoRif does, -1 for none included. If the
    // document held an order with item "5" and the user confirms a contract, the two kinds differ
    // and the item goes in empty.
    const TipoRif tipo = static_cast<TipoRif>(risposta.TipoOrdine);
    // The dialog has no box for the item number: the document's stays with a
    // reference of the kind it was recorded for, otherwise the issue would
    // write it back to the document as empty.
    aggiungi(dg, tipo, risposta.NumeroDoc,
             risposta.DataDocumento ? risposta.DataDocumento->toString(QStringLiteral("yyyy-MM-dd")) : QString(),
             tipo == letto ? numItem : QString(), risposta.CodiceCommessaConvenzione, risposta.CodiceCUP,
             risposta.CodiceCIG);
    return true;
}

void Raccolta::cessionario(Recordset &cli)
{
    CessionarioCommittenteType &cc = richiesto(m_header->CessionarioCommittente());
    DatiAnagraficiType &da = richiesto(cc.DatiAnagrafici());
    AnagraficaType &an = richiesto(da.Anagrafica());
    // For a private person the two name fields hold surname and first name, which the format wants
    // apart; for a company they are two halves of one name, already joined in m_nomeCliente.
    if (!cli.Bool(QStringLiteral("CLI_ISAZIENDA"))) {
        an.setCognome(cli.Str(QStringLiteral("CLI_RAGSOC")));
        an.setNome(cli.Str(QStringLiteral("CLI_RAGSOC2")));
    } else {
        an.setDenominazione(m_nomeCliente);
    }
    // The VAT number decides: when there is one, only it is written, with its country; the tax
    // code is used just for a customer without one.
    const QString partitaIva = TrimBlanks(cli.Str(QStringLiteral("CLI_PARTIVA")));
    if (!partitaIva.isEmpty()) {
        richiesto(da.IdFiscaleIVA()).setIdPaese(codicePaese(TrimBlanks(cli.Str(QStringLiteral("CLI_RESFISC")))));
        richiesto(da.IdFiscaleIVA()).setIdCodice(partitaIva);
    } else {
        da.setCodiceFiscale(TrimBlanks(cli.Str(QStringLiteral("CLI_CODFIS"))));
    }
    // The country is stored as its two-letter code; a value in the form of
    // a list entry, "ITALIA (IT)", gives the code in its parentheses.
    const QString memorizzata = TrimBlanks(cli.Str(QStringLiteral("CLI_NAZIONE")));
    // "ITALIA (IT)" gives "IT)" as its last three characters and "IT" as the first two of those. A
    // value shorter than three is taken whole, so "fr" goes on as it is and comes back as "FR".
    const QString nazione =
        codicePaese(memorizzata.size() < 3 ? memorizzata.left(2) : memorizzata.right(3).left(2));
    IndirizzoType &sede = richiesto(cc.Sede());
    // A foreign address has no Italian postcode: the format wants five
    // digits, and the exchange system takes "00000" for any foreign one.
    const bool estero = !nazione.isEmpty() && nazione != QLatin1String(kPaeseItalia);
    // An empty country does not count as foreign, so the customer's own postcode is kept.
    sede.setCAP(estero ? QString::fromLatin1(kCapEstero) : TrimBlanks(cli.Str(QStringLiteral("CLI_CAP"))));
    sede.setComune(TrimBlanks(cli.Str(QStringLiteral("CLI_CITTA"))));
    sede.setIndirizzo(TrimBlanks(cli.Str(QStringLiteral("CLI_INDIRIZZO"))));
    sede.setProvincia(TrimBlanks(cli.Str(QStringLiteral("CLI_PROVINCIA"))));
    sede.setNazione(nazione);
}

} // namespace

bool CheckEmail(const QString &address)
{
    const qsizetype L = address.size();
    if (L <= 6)
        return false;
    const qsizetype p = address.indexOf(QLatin1Char('@')) + 1;   // 1-based, 0 when absent
    // At least one character must stand before the @, so position 1 is refused along with 0 for
    // none.
    if (p < 2 || p >= L - 3)
        return false;
    // `p` counts from 1 and the search from 0, so the search starts just after the @ and a dot in
    // the name before it is not taken. Only the first dot found is judged, and it needs two
    // characters behind it.
    const qsizetype q = address.indexOf(QLatin1Char('.'), p) + 1;
    if (q == 0 || q > L - 2)
        return false;
    return L - p >= 5;
}

// Turns a moment into a number that grows with time: its share of progress past the base day,
// scaled up. Midnight at the start of 18 October 2018 is day 43391, and (43391 / 43390 - 1) times
// 10000000000 gives "230467". The number rises by one about every 0.375 seconds, so closer calls
// can get the same one.
QString ProgressivoInvioAt(const QDateTime &when)
{
    // The day and the time of day are both taken from local time, so the value does not depend on
    // the zone `when` was expressed in.
    const QDateTime locale = when.toLocalTime();
    const double giorni = double(QDate(1899, 12, 30).daysTo(locale.date())) +
                          double(locale.time().msecsSinceStartOfDay()) / 86400000.0;
    const double passi = std::floor(giorni * kPassiGiorno);
    const double numero = std::floor((passi / kPassiBase - 1.0) * kScala);
    return QString::number(qint64(numero));
}

// The two results are read together: true with `EmettiFE` means the header is ready, true without
// it that no electronic invoice is due, and false that the gathering was given up or failed.
bool CheckDatiFE(AppContext &ctx, DbConnection &Conn, FatturaElettronica &fe, qint32 IdCliente,
                 const QString &Messaggio, bool &EmettiFE, qint32 IdTesDoc)
{
    // Set before anything can return or throw, so the caller does not see a value left from
    // before.
    EmettiFE = false;
    if (!ctx.Azienda.FeAbilitata)
        return true;
    bool emetti = false;
    try {
        Raccolta raccolta(ctx, Conn, fe, IdCliente, Messaggio, IdTesDoc);
        const bool esito = raccolta.esegui(emetti);
        EmettiFE = esito && emetti;
        return esito;
    } catch (const AppError &e) {
        // Exceptions derived from std::exception end here as a message and a false result, so the
        // caller has no need to catch them. An AppError shows its own number; the others, having
        // none, are shown under one fixed number.
        MsgBoxW(QStringLiteral("Errore ") + QString::number(e.number()) + QLatin1String(": ") + e.description() +
                QLatin1String(CheckDatiFETesti::kProcedura));
    } catch (const std::exception &e) {
        MsgBoxW(QStringLiteral("Errore ") + QString::number(Errori::kArgomentoNonValido) + QLatin1String(": ") +
                QString::fromLocal8Bit(e.what()) + QLatin1String(CheckDatiFETesti::kProcedura));
    }
    return false;
}
