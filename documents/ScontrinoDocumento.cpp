// The receipt stage of issuing: building the facade calls from the stored
// document, keeping the receipt's state on its head, sending, and telling
// the user what the printer's answers mean for the receipt.
#include "documents/ScontrinoDocumento.h"

#include "data/modAdoCommon.h"
#include "data/modArticoli.h"
#include "documents/DocumentRules.h"
#include "documents/LetturaDocumento.h"
#include "fiscal/Fiskora.h"
#include "fiscal/modFiskora.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"
#include "shell/ModIni.h"

#include <QVariant>
#include <map>

namespace {

// The document type of a sales receipt. It is compared with Testata.Tipo before anything is sent
// and bound to TD_TIPO when pending receipts are listed, so both tests depend on this one letter.
constexpr const char *kTipoScontrino = "S";

// How the printer answered one call.
enum class Risposta {
    Fatto,
    // A plain refusal: the printer did not do what was asked.
    Rifiutato,
    // No answer, a malformed one, a broken connection or a failure without
    // a reason: the command may have been carried out.
    Persa,
};

// The outcome of one facade call. `risposta` decides what invia does next; `stato` and `testo`
// only feed the message to the user and the returned EsitoScontrino.
struct Risultato
{
    Risposta risposta = Risposta::Fatto;
    long stato = StatoEcr::Fatto;
    QString testo;   // the driver's or the error's own text, when there is one
};

// Sorts a status code by what may be concluded about the command. Only the codes listed count as a
// refusal, because a refusal before the payments frees the receipt to be sent again. List a new
// code here only if it proves the command was not carried out; otherwise a second receipt could be
// printed.
Risposta rispostaDi(long stato)
{
    switch (stato) {
    case StatoEcr::Fatto:
        return Risposta::Fatto;
    case StatoEcr::SequenzaErrata:
    case StatoEcr::NonPronta:
    case StatoEcr::FrameRifiutato:
    case StatoEcr::ErroreCustom54:
    case StatoEcr::DocumentoNonTrovato:
    case StatoEcr::Occupato:
    case StatoEcr::NonSupportato:
    case StatoEcr::FuoriIntervallo:
        return Risposta::Rifiutato;
    default:
        // 1, 2, 10, 60 and any code of a driver's own: nothing says the
        // command was not carried out.
        return Risposta::Persa;
    }
}

// Runs one prepared call and folds both ways of failing, a status code and an exception, into one
// Risultato, so invia can walk its list without a try of its own. By the time this runs the
// receipt is already stored as InInvio.
Risultato chiama(Fiskora &reg, const ChiamataScontrino &c)
{
    Risultato r;
    try {
        // A member added to MembroScontrino needs its own case below: without one the status stays
        // Fatto and the call passes for done although nothing was sent.
        long stato = StatoEcr::Fatto;
        switch (c.Membro) {
        case MembroScontrino::Apertura:
            stato = reg.InviaAperturaScontrino(0, c.CodiceLotteria);
            break;
        case MembroScontrino::Riga:
            stato = reg.InviaRiga(c.Qta, c.Prezzo, c.Reparto, c.Descrizione, c.ScontoValore, c.Sconto);
            break;
        case MembroScontrino::RigaOmaggio:
            stato = reg.InviaRigaOmaggio();
            break;
        case MembroScontrino::Totale:
            stato = reg.InviaTotale(c.Importo, c.TipoTotale, 0);
            break;
        case MembroScontrino::Chiusura:
            stato = reg.InviaChiusuraScontrino(0);
            break;
        }
        r.stato = stato;
        r.risposta = rispostaDi(stato);
    } catch (const MembroNonSupportato &) {
        // No text is set here, so invia may fill it in from the driver's last message. The
        // NonSupportato status also makes causa choose the "non supporta" wording.
        r.stato = StatoEcr::NonSupportato;
        r.risposta = Risposta::Rifiutato;
    } catch (const AppError &e) {
        // No driver, or a driver without the member: nothing went out.
        if (e.number() == Errori::kOggettoNonImpostato || e.number() == Errori::kMembroMancante) {
            r.stato = StatoEcr::NonSupportato;
            r.risposta = Risposta::Rifiutato;
        } else {
            // Any other AppError may have been raised after the command left, so it counts as lost
            // and the user is asked, rather than the receipt being freed for another sending.
            r.stato = StatoEcr::Fallito;
            r.risposta = Risposta::Persa;
        }
        r.testo = e.description();
    } catch (const std::exception &e) {
        r.stato = StatoEcr::Fallito;
        r.risposta = Risposta::Persa;
        r.testo = QString::fromUtf8(e.what());
    }
    return r;
}

// The calls up to the last row: nothing of them can make a fiscal receipt
// without the closing. From the payments on, a printer may end the receipt
// by itself once it is paid in full, so even a refusal there says nothing
// about whether the receipt exists.
bool primaDeiPagamenti(MembroScontrino m)
{
    // A member not named here gives false, which is the cautious side: its refusal leads to the
    // question to the user, not to a receipt marked NonEmesso.
    return m == MembroScontrino::Apertura || m == MembroScontrino::Riga || m == MembroScontrino::RigaOmaggio;
}

// Names a call in Italian, article included, so that it fits straight after the verbs used in
// causa. The same text is returned to the caller as EsitoScontrino::Operazione.
QString operazione(const ChiamataScontrino &c)
{
    switch (c.Membro) {
    case MembroScontrino::Apertura:
        return QStringLiteral("l'apertura dello scontrino");
    case MembroScontrino::Riga:
        return QStringLiteral("la riga %1 (%2)").arg(c.RigaDocumento).arg(c.Descrizione.trimmed());
    case MembroScontrino::RigaOmaggio:
        return QStringLiteral("la riga omaggio %1").arg(c.RigaDocumento);
    case MembroScontrino::Totale: {
        QString nome = NomeStampatoTotale(c.TipoTotale);
        // A payment kind without a printed name is shown by its raw code, so the message still
        // tells which payment failed.
        if (nome.isEmpty())
            nome = c.TipoTotale;
        return QStringLiteral("il pagamento %1 di %2").arg(nome, c.Importo.format(2, true));
    }
    case MembroScontrino::Chiusura:
        return QStringLiteral("la chiusura dello scontrino");
    }
    return QString();
}

// Builds the reason as a clause, in lower case and without a full stop, because the callers place
// it in the middle of their own sentence.
QString causa(const ChiamataScontrino &c, const Risultato &r)
{
    QString s;
    // The order of these tests matters. NonSupportato is also classed as Rifiutato, so it must be
    // tested before the general refusal; TimeOut is classed as Persa and would otherwise get the
    // vaguer last wording.
    if (r.stato == StatoEcr::TimeOut)
        s = QStringLiteral("il registratore non ha risposto in tempo per %1 (codice %2)");
    else if (r.stato == StatoEcr::NonSupportato)
        s = QStringLiteral("il registratore non supporta %1 (codice %2)");
    else if (r.risposta == Risposta::Rifiutato)
        s = QStringLiteral("il registratore ha rifiutato %1 (codice %2)");
    else
        s = QStringLiteral("non è arrivata una risposta valida del registratore per %1 (codice %2)");
    s = s.arg(operazione(c)).arg(r.stato);
    if (!r.testo.trimmed().isEmpty())
        s += QStringLiteral(": ") + r.testo.trimmed();
    return s;
}

// The document as the messages name it: number 12 with letter A gives "n. 12/A", followed by " del
// " and the date when that is valid. A blank letter leaves out the slash as well.
QString documento(const Documento &doc)
{
    QString s = QStringLiteral("n. ") + QString::number(doc.Testata.Numero);
    if (!doc.Testata.Letterale.trimmed().isEmpty())
        s += QLatin1Char('/') + doc.Testata.Letterale.trimmed();
    if (doc.Testata.DataDocumento.isValid())
        s += QStringLiteral(" del ") + doc.Testata.DataDocumento.toString(QStringLiteral("dd/MM/yyyy"));
    return s;
}

// Each message box of this stage goes through here, with an empty title; the return value is the
// button the user chose.
int mostra(const QString &testo, int stile)
{
    return MsgBoxW(testo, stile, QString());
}

// A stored receipt as the issue sent it: the head, the rows with the prices
// as the window showed them, the instalments. The lottery code is not
// stored, so the receipt goes without one.
bool leggiDocumento(AppContext &ctx, qint64 id, Documento &doc)
{
    TestataMemorizzata letta;
    if (!LeggiTestataDocumento(ctx, id, letta))
        return false;
    // The reset keeps anything the caller's object held from leaking into this receipt. Only the
    // head, totals, rows and instalments are filled afterwards; Opzioni and Stato keep their
    // defaults.
    doc = Documento();
    doc.Testata = letta.Testata;
    doc.Totali = letta.Totali;
    // Prices are shown VAT-inclusive under the rule the issue stored them by.
    bool valoreCosto = false;
    Recordset rs;
    if (!ApriRecordset(ctx, rs, QStringLiteral("SELECT CAU_ID FROM CAUSALI WHERE CAU_DESCRIZIONE=?"),
                       {doc.Testata.Causale}))
        return false;
    // The head holds the causale as its description, hence the lookup by text. When no causale
    // matches, or it cannot be read, valoreCosto stays false and the company's PrezziIvati setting
    // alone decides.
    if (!rs.Eof()) {
        Causale causale;
        valoreCosto = LeggiCausale(ctx, rs.Long(QStringLiteral("CAU_ID")), causale) && causale.ValoreCosto;
    }
    rs.close();
    int lette = 0;
    // With PrezziIvati on and a causale that has ValoreCosto, the flag is false and the rows are
    // not read as VAT-inclusive. The instalments are read only if the rows were, and either
    // failure makes the whole document unreadable.
    return LeggiRigheDocumento(ctx, id, ctx.Azienda.PrezziIvati && !valoreCosto, doc.Righe)
        && LeggiScadenzeDocumento(ctx, id, doc.Scadenze, lette);
}

} // namespace

// The connection is tested at the moment of the call and may change before sending, which is why
// Emetti and invia test it again.
bool ScontrinoDaStampare(AppContext &ctx, const Documento &doc)
{
    return doc.Testata.Tipo == QLatin1String(kTipoScontrino) && !doc.Opzioni.NoScontrino
           && StatoFiscale(ctx).EcrConnesso;
}

// The defaults given here repeat the initial values of the struct's fields; keep the two in step,
// or a missing setting would mean something different from a default-built object.
ImpostazioniScontrino ImpostazioniScontrino::Leggi()
{
    ImpostazioniScontrino i;
    i.CodIvaOmaggio = GetIniData(QStringLiteral("CODIVAOMAGGIO"), QStringLiteral("OS"), QStringLiteral("CONFIG"));
    i.Xml7 = GetIniData(QStringLiteral("XML7"), QStringLiteral("0"), QStringLiteral("CONFIG"));
    return i;
}

// Only prepares the list and contacts no printer. Two visible rows, one hidden row and one paid
// instalment give five calls: Apertura, Riga, Riga, Totale, Chiusura. Rows must keep their
// document order, since a gift call acts on the line sent just before it.
std::vector<ChiamataScontrino> ChiamateScontrino(const Documento &doc, const ImpostazioniScontrino &imp,
                                                 const std::function<int(const QString &)> &reparto)
{
    std::vector<ChiamataScontrino> out;
    ChiamataScontrino apertura;
    apertura.Membro = MembroScontrino::Apertura;
    apertura.CodiceLotteria = doc.Stato.CodiceLotteriaDoc;
    out.push_back(apertura);

    int numero = 0;
    for (const RigaDocumento &r : doc.Righe) {
        if (!r.Visibile)
            continue;
        ChiamataScontrino c;
        // Only visible rows are counted: with rows visible, hidden, visible the calls carry 1 and
        // 2, and these are the numbers the user reads in an error message.
        c.RigaDocumento = ++numero;
        if (r.CodIva.trimmed() == imp.CodIvaOmaggio) {
            c.Membro = MembroScontrino::RigaOmaggio;
        } else {
            c.Membro = MembroScontrino::Riga;
            c.Qta = float(r.Quantita);
            c.Prezzo = r.Prezzo;
            // Calling an empty std::function would throw, so without a lookup the department is 0.
            c.Reparto = reparto ? reparto(r.CodIva) : 0;
            // A description of 60 characters goes out as its first 50.
            c.Descrizione = r.Descrizione.left(kLunghezzaDescrizioneScontrino);
            c.Sconto = float(r.Sconto);
        }
        out.push_back(c);
    }

    for (const RigaScadenza &s : doc.Scadenze) {
        // Instalments of 30.00 and 0.00 give a single payment call, for 30.00.
        if (s.Importo <= Currency())
            continue;
        ChiamataScontrino c;
        c.Membro = MembroScontrino::Totale;
        c.Importo = s.Importo;
        // The order sets the precedence. An electronic instalment goes as a card payment whether
        // or not it is paid; a paid one that is not electronic is cash; only an unpaid one that is
        // not electronic looks at Xml7.
        if (s.Elettronico)
            c.TipoTotale = QString::fromLatin1(TipoTotale::CarteCredito);
        else if (s.Pagato)
            c.TipoTotale = QString::fromLatin1(TipoTotale::Contante);
        else if (imp.Xml7 != QLatin1String("0"))
            c.TipoTotale = QString::fromLatin1(TipoTotale::NonPagatoMerci);
        else
            c.TipoTotale = QString::fromLatin1(TipoTotale::Credito);
        out.push_back(c);
    }

    ChiamataScontrino chiusura;
    chiusura.Membro = MembroScontrino::Chiusura;
    out.push_back(chiusura);
    return out;
}

// The context is kept by reference, so it must outlive this object.
ScontrinoDocumento::ScontrinoDocumento(AppContext &ctx) : m_ctx(ctx) {}

// The outputs are reset first, so after a failure they hold Nessuno and an invalid time. That
// looks just like a document that never had an attempt, so callers must test the return value
// before using them. A missing document fails like a failed query.
bool ScontrinoDocumento::LeggiStato(qint64 idDocumento, StatoScontrino &stato, QDateTime &inviato)
{
    stato = StatoScontrino::Nessuno;
    inviato = QDateTime();
    Recordset rs;
    if (!ApriRecordset(m_ctx, rs, QStringLiteral("SELECT TD_STATOSCONTRINO, TD_INVIOSCONTRINO FROM TESDOC WHERE TD_ID=?"),
                       {idDocumento}))
        return false;
    if (rs.Eof())
        return false;
    const qint64 valore = rs.Long(QStringLiteral("TD_STATOSCONTRINO"));
    // The known values are listed instead of cast blindly. A state added to StatoScontrino must be
    // added here too, or it will be read back as InInvio and the user asked about it.
    switch (valore) {
    case int(StatoScontrino::InInvio):
    case int(StatoScontrino::Stampato):
    case int(StatoScontrino::NonEmesso):
    case int(StatoScontrino::Annullato):
    case int(StatoScontrino::Dovuto):
        stato = StatoScontrino(valore);
        break;
    case int(StatoScontrino::Nessuno):
        break;
    default:
        // A value this program never writes: treat it as a receipt whose
        // outcome is not known, never as one free to send.
        stato = StatoScontrino::InInvio;
        break;
    }
    inviato = rs.Date(QStringLiteral("TD_INVIOSCONTRINO"));
    return true;
}

// Writes the state with a single UPDATE and succeeds only when exactly one row changed, so an id
// without a document counts as a failure. With conOra the sending time is stamped too; without it
// the time of the last attempt is kept, for the question chiediEsito may ask later.
bool ScontrinoDocumento::scriviStato(qint64 idDocumento, StatoScontrino stato, bool conOra)
{
    int righe = 0;
    bool ok;
    if (conOra)
        ok = EseguiComando(m_ctx,
                           QStringLiteral("UPDATE TESDOC SET TD_STATOSCONTRINO=?, TD_INVIOSCONTRINO=? WHERE TD_ID=?"),
                           {int(stato), appClock().now(), idDocumento}, false, nullptr, &righe);
    else
        ok = EseguiComando(m_ctx, QStringLiteral("UPDATE TESDOC SET TD_STATOSCONTRINO=? WHERE TD_ID=?"),
                           {int(stato), idDocumento}, false, nullptr, &righe);
    return ok && righe == 1;
}

// Overwrites whatever state is stored without reading it first; it is up to the caller to know
// that the receipt exists on paper.
bool ScontrinoDocumento::SegnaStampato(qint64 idDocumento)
{
    return scriviStato(idDocumento, StatoScontrino::Stampato, false);
}

// Annullato is an end state for this class: Emetti then returns without sending, and
// ScontriniInSospeso no longer lists the document.
bool ScontrinoDocumento::SegnaAnnullato(qint64 idDocumento)
{
    return scriviStato(idDocumento, StatoScontrino::Annullato, false);
}

// Decides by the state stored in the database, not by what the caller believes; `nuovo` counts
// only when that state is Nessuno. A document confirmed again is therefore sent if it is stored as
// Dovuto or NonEmesso, asked about if InInvio, and left alone if Stampato or Annullato.
EsitoScontrino ScontrinoDocumento::Emetti(const Documento &doc, bool nuovo)
{
    EsitoScontrino esito;
    if (doc.Testata.Tipo != QLatin1String(kTipoScontrino))
        return esito;

    // The state must be on disk before the printer hears of the receipt:
    // inside the caller's transaction it would not be.
    if (doc.Testata.Id <= 0 || m_ctx.Conn.inTransaction()) {
        esito.Esito = EsitoInvio::Errore;
        esito.Messaggio = QStringLiteral("Lo scontrino del documento %1 non è stato inviato: il documento non risulta "
                                         "ancora registrato.")
                              .arg(documento(doc));
        mostra(esito.Messaggio, MsgBoxStyle::kExclamation);
        return esito;
    }

    StatoScontrino stato;
    QDateTime inviato;
    // Going on after a failed read would be dangerous: the reset state Nessuno on a new document
    // would send it, although its real state is not known.
    if (!LeggiStato(doc.Testata.Id, stato, inviato)) {
        esito.Esito = EsitoInvio::Errore;
        esito.Messaggio = QStringLiteral("Lo scontrino del documento %1 non è stato inviato: non è stato possibile "
                                         "leggerne lo stato nel database.\n\nIl documento è registrato; confermarlo di "
                                         "nuovo per inviare lo scontrino.")
                              .arg(documento(doc));
        mostra(esito.Messaggio, MsgBoxStyle::kExclamation);
        return esito;
    }

    bool dovuto = false;
    switch (stato) {
    case StatoScontrino::Stampato:
    case StatoScontrino::Annullato:
        return esito;
    case StatoScontrino::InInvio:
        // No call failed in this run, so there is no reason, status or operation to pass, and
        // chiediEsito uses its own wording. This comes before the tests of NoScontrino and of the
        // connection, so the user is asked even with the printer off.
        return chiediEsito(doc, inviato, QString(), 0, QString());
    case StatoScontrino::Dovuto:
    case StatoScontrino::NonEmesso:
        // Confirmed again with "no scontrino": the user gives the receipt up.
        if (doc.Opzioni.NoScontrino) {
            if (SegnaAnnullato(doc.Testata.Id))
                esito.Esito = EsitoInvio::Annullato;
            return esito;
        }
        dovuto = true;
        break;
    case StatoScontrino::Nessuno:
        // A receipt stored before, with no attempt on record, was dealt with
        // then (printer off, "no scontrino"): it is never sent later.
        dovuto = nuovo;
        break;
    }
    // With the printer off the stored state is left untouched and no message is shown: a receipt
    // stored as Dovuto stays due and can be offered later.
    if (!dovuto || doc.Opzioni.NoScontrino || !StatoFiscale(m_ctx).EcrConnesso)
        return esito;
    return invia(doc);
}

// Makes one full attempt in a fixed order: prepare the calls, store InInvio, send, store the
// outcome. Both Emetti and the resend choice in chiediEsito come here, so the receipt always
// starts again from its opening.
EsitoScontrino ScontrinoDocumento::invia(const Documento &doc)
{
    EsitoScontrino esito;
    const qint64 id = doc.Testata.Id;
    // Emetti has tested the connection, but chiediEsito gets here without doing so, and the facade
    // pointer is tested only here on both paths. Nothing has been sent in this attempt, so
    // NonEmesso holds and the next confirmation may send it.
    if (!StatoFiscale(m_ctx).EcrConnesso || !m_ctx.reg) {
        scriviStato(id, StatoScontrino::NonEmesso, false);
        esito.Esito = EsitoInvio::NonEmesso;
        esito.Stato = StatoEcr::NonSupportato;
        esito.Messaggio = QStringLiteral("Lo scontrino del documento %1 non è stato emesso: il registratore fiscale non "
                                         "è collegato.\n\nIl documento è registrato; confermarlo di nuovo con il "
                                         "registratore collegato per inviare lo scontrino.")
                              .arg(documento(doc));
        mostra(esito.Messaggio, MsgBoxStyle::kExclamation);
        return esito;
    }

    // A receipt has many rows and few VAT codes: each department is read once.
    std::map<QString, int> reparti;
    // The whole list, department lookups included, is ready before the state is written and before
    // the first call goes out, so no lookup happens with a receipt half sent.
    const std::vector<ChiamataScontrino> chiamate =
        ChiamateScontrino(doc, ImpostazioniScontrino::Leggi(), [&](const QString &codIva) {
            const auto trovato = reparti.find(codIva);
            return trovato != reparti.end() ? trovato->second
                                            : reparti.emplace(codIva, LeggiReparto(m_ctx, codIva)).first->second;
        });

    const QDateTime inizio = appClock().now();
    // This write must succeed before the first call. If the program stops anywhere after it, the
    // stored InInvio makes the next confirmation ask the user instead of printing again; if it
    // fails, the printer has heard nothing yet and stopping is harmless.
    if (!scriviStato(id, StatoScontrino::InInvio, true)) {
        esito.Esito = EsitoInvio::Errore;
        esito.Messaggio = QStringLiteral("Lo scontrino del documento %1 non è stato inviato: non è stato possibile "
                                         "registrarne lo stato nel database.\n\nIl documento è registrato; confermarlo "
                                         "di nuovo per inviare lo scontrino.")
                              .arg(documento(doc));
        mostra(esito.Messaggio, MsgBoxStyle::kExclamation);
        return esito;
    }

    // The drivers keep their last error text and never clear it: only a
    // text that changed during this receipt belongs to it.
    const QString messaggioPrima = StatoFiscale(m_ctx).MessaggioEcr;
    Fiskora &reg = *m_ctx.reg;
    for (const ChiamataScontrino &c : chiamate) {
        // Each call goes out only after the one before it was answered done; the first other
        // answer ends the attempt, and the remaining calls, the closing among them, are not sent.
        Risultato r = chiama(reg, c);
        if (r.risposta == Risposta::Fatto)
            continue;
        // The text caught with an exception takes precedence; the driver's stored message is used
        // only when the call brought none.
        if (r.testo.isEmpty() && StatoFiscale(m_ctx).MessaggioEcr != messaggioPrima)
            r.testo = StatoFiscale(m_ctx).MessaggioEcr;
        const QString perche = causa(c, r);
        // Both conditions are needed. Occupato on a row gives NonEmesso, since no closing was
        // sent; the same code on a payment leads to the question, and so does a time-out on a row.
        if (r.risposta == Risposta::Rifiutato && primaDeiPagamenti(c.Membro)) {
            // Should this write fail, the disk still says InInvio, and the next confirmation asks
            // the user before anything is sent.
            scriviStato(id, StatoScontrino::NonEmesso, false);
            esito.Esito = EsitoInvio::NonEmesso;
            esito.Stato = r.stato;
            esito.Operazione = operazione(c);
            esito.Messaggio = QStringLiteral("Lo scontrino del documento %1 non è stato emesso: %2.\n\nIl documento è "
                                             "registrato. Se sul registratore è rimasto aperto uno scontrino, "
                                             "annullarlo dal registratore; poi confermare di nuovo il documento per "
                                             "inviare lo scontrino.")
                                  .arg(documento(doc), perche);
            mostra(esito.Messaggio, MsgBoxStyle::kExclamation);
            return esito;
        }
        // The state stays "being sent" on disk unless the user settles it now.
        return chiediEsito(doc, inizio, perche, r.stato, operazione(c));
    }

    // Reached only when every call, the closing included, was answered done. The outcome is set
    // before the write because the paper exists whatever the database says.
    esito.Esito = EsitoInvio::Stampato;
    if (!scriviStato(id, StatoScontrino::Stampato, false)) {
        // Printed all the same; what is on disk still says "being sent", so
        // the next confirmation asks rather than prints a second one.
        esito.Messaggio = QStringLiteral("Lo scontrino del documento %1 è stato stampato, ma non è stato possibile "
                                         "registrarlo nel database: alla prossima conferma del documento indicare che "
                                         "risulta stampato.")
                              .arg(documento(doc));
        mostra(esito.Messaggio, MsgBoxStyle::kExclamation);
    }
    return esito;
}

// Settles an unknown outcome through the user. Yes stores Stampato; No leads to a second question,
// which either sends again through invia or stores Annullato; anything else changes nothing. A new
// attempt may end here again, but each such round needs fresh answers from the user.
EsitoScontrino ScontrinoDocumento::chiediEsito(const Documento &doc, const QDateTime &inviato, const QString &perche,
                                               long stato, const QString &operazione)
{
    EsitoScontrino esito;
    // Incerto is the starting point and is replaced only once a finding has been stored, so a
    // failed write leaves both the result and the stored InInvio unsettled.
    esito.Esito = EsitoInvio::Incerto;
    esito.Stato = stato;
    esito.Operazione = operazione;

    // Stays empty when no valid sending time is known, and the sentence then reads on without it.
    QString quando;
    if (inviato.isValid())
        quando = QStringLiteral(" il %1 alle %2")
                     .arg(inviato.toString(QStringLiteral("dd/MM/yyyy")), inviato.toString(QStringLiteral("HH:mm")));
    const QString motivo = perche.isEmpty() ? QStringLiteral("la sua chiusura non è stata confermata") : perche;
    // All four texts go in through one arg call, so a percent sign followed by a digit inside the
    // reason, which may quote a row's description, is not taken for a placeholder.
    esito.Messaggio =
        QStringLiteral("Lo scontrino del documento %1 (totale %2) è stato inviato al registratore%3, ma %4.\nL'esito "
                       "dello scontrino è sconosciuto: non viene inviato di nuovo per non emetterne un secondo.\n\n"
                       "Controllare sul registratore l'ultimo scontrino emesso (numero, ora e totale) o la memoria "
                       "fiscale / il giornale elettronico.\n\nLo scontrino risulta stampato?\n"
                       "Sì: lo scontrino viene segnato come stampato.\n"
                       "No: lo scontrino non risulta emesso.\n"
                       "Annulla: decidere più tardi; alla prossima conferma del documento verrà chiesto di nuovo.")
            .arg(documento(doc), doc.Totali.Totale.format(2, true), quando, motivo);

    // The third button, Annulla, is the default, so pressing Enter by habit records nothing about
    // the receipt.
    const int risposta = mostra(esito.Messaggio, MsgBoxStyle::kYesNoCancel + MsgBoxStyle::kExclamation
                                                     + MsgBoxStyle::kDefault3);
    if (risposta == MsgBoxAnswer::kYes) {
        if (SegnaStampato(doc.Testata.Id))
            esito.Esito = EsitoInvio::Stampato;
        return esito;
    }
    // Only an explicit No goes further; with any other answer the receipt stays InInvio and is
    // asked about again.
    if (risposta != MsgBoxAnswer::kNo)
        return esito;

    const QString domanda =
        QStringLiteral("Se sul registratore è rimasto aperto uno scontrino, annullarlo dal registratore.\n\n"
                       "Inviare ora di nuovo lo scontrino del documento %1?\n"
                       "Sì: lo scontrino viene inviato.\n"
                       "No: lo scontrino viene segnato come annullato; il documento resta registrato senza scontrino.")
            .arg(documento(doc));
    // The default is the second button, so a careless Enter cannot send another receipt. Yes
    // starts a new attempt, which stamps a new sending time over the old one.
    if (mostra(domanda, MsgBoxStyle::kYesNo + MsgBoxStyle::kQuestion + MsgBoxStyle::kDefault2) == MsgBoxAnswer::kYes)
        return invia(doc);
    if (SegnaAnnullato(doc.Testata.Id))
        esito.Esito = EsitoInvio::Annullato;
    return esito;
}

// Receipts stored as NonEmesso are left out: the user was already told about them, and they wait
// for the document to be confirmed again. A failed query gives an empty list, which the caller
// cannot tell from nothing pending.
std::vector<qint64> ScontrinoDocumento::ScontriniInSospeso()
{
    std::vector<qint64> id;
    Recordset rs;
    if (!ApriRecordset(m_ctx, rs,
                       QStringLiteral("SELECT TD_ID FROM TESDOC WHERE TD_TIPO=? AND TD_STATOSCONTRINO IN (?, ?) "
                                      "ORDER BY TD_ID"),
                       {QString::fromLatin1(kTipoScontrino), int(StatoScontrino::Dovuto), int(StatoScontrino::InInvio)}))
        return id;
    for (; !rs.Eof(); rs.MoveNext())
        id.push_back(rs.Long(QStringLiteral("TD_ID")));
    // The ids are collected and the recordset closed before anyone acts on them, so the state
    // updates made while sending do not run against an open list.
    rs.close();
    return id;
}

// Goes through the pending receipts one at a time, rebuilding each document from the database and
// leaving the decision to Emetti, so the same rules apply here as at a normal confirmation.
void ScontrinoDocumento::OffriScontriniInSospeso()
{
    if (!StatoFiscale(m_ctx).EcrConnesso || !m_ctx.reg)
        return;
    for (const qint64 id : ScontriniInSospeso()) {
        Documento doc;
        StatoScontrino stato;
        QDateTime inviato;
        // The list does not say which of the two states a receipt is in, so the state is read
        // here. A document that cannot be read is passed over with its state unchanged, and the
        // others are still offered.
        if (!leggiDocumento(m_ctx, id, doc) || !LeggiStato(id, stato, inviato))
            continue;
        if (stato == StatoScontrino::Dovuto) {
            const QString domanda =
                QStringLiteral("Lo scontrino del documento %1 (totale %2) è registrato ma non è stato stampato: il "
                               "programma si è chiuso prima di inviarlo al registratore.\n\nInviarlo ora?\n"
                               "Sì: lo scontrino viene inviato.\n"
                               "No: resta da stampare; verrà proposto di nuovo al prossimo avvio o alla prossima "
                               "conferma del documento.")
                    .arg(documento(doc), doc.Totali.Totale.format(2, true));
            // Refusing writes nothing, so the receipt stays Dovuto, and the loop goes on to the
            // next one.
            if (mostra(domanda, MsgBoxStyle::kYesNo + MsgBoxStyle::kQuestion) != MsgBoxAnswer::kYes)
                continue;
        }
        // A receipt whose outcome is unknown is asked about before anything goes out.
        Emetti(doc, false);
    }
}
