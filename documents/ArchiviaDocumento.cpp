// Storing an issued sales document in one transaction under the TESDOC and
// CLIENTI locks.
#include "documents/ArchiviaDocumento.h"

#include "data/modAdoCommon.h"
#include "data/modGlobal.h"
#include "data/modLocks.h"
#include "data/modMagazzino.h"
#include "data/RegoleNumeri.h"
#include "data/Transazione.h"
#include "documents/ControlliEmissione.h"
#include "documents/DocumentRules.h"
#include "documents/DocumentTotals.h"
#include "documents/ScontrinoDocumento.h"
#include "platform/AppError.h"
#include "platform/Clock.h"

#include <QDateTime>
#include <map>
#include <set>

namespace {

constexpr int kLunghezzaCodice = 30;
constexpr int kLunghezzaDescrizione = 100;
constexpr int kLunghezzaCodIvaNuova = 5;    // RD_CODIVA of an inserted row
constexpr int kLunghezzaCodIvaAggiornata = 30;
constexpr int kLunghezzaNumDocExt = 10;
constexpr int kLunghezzaDescrizioneCassa = 100;
constexpr int kCausaleCassaVendita = 1;     // CAUSALICASSA "Vendita"
constexpr int kTipoMagazzino = 1;
constexpr long kNessunRecordCorrente = Errori::kNessunRecordCorrente;

const QString kNessunRecord = TestoErrore(Errori::kNessunRecordCorrente);

const QString kNonArchiviato =
    QStringLiteral("Il collegamento al database del negozio si è interrotto: il server non risponde.\n\n"
                   "Il documento NON è stato salvato e nulla di esso è stato scritto (righe, magazzino, cassa). "
                   "Quando il server è di nuovo raggiungibile, confermare di nuovo il documento.");
const QString kEsitoIgnoto =
    QStringLiteral("Il collegamento al database del negozio si è interrotto mentre il documento veniva confermato, "
                   "e il server non risponde: non è possibile sapere se il documento è stato salvato.\n\n"
                   "Quando il server è di nuovo raggiungibile, confermare di nuovo il documento: il programma "
                   "controlla se risulta salvato e non lo registra una seconda volta.");
const QString kArchiviatoDopo =
    QStringLiteral("Il documento risulta salvato: la conferma era arrivata al server prima che il collegamento si "
                   "interrompesse.\n\nIl documento viene riaperto com'è stato salvato; confermarlo di nuovo per "
                   "completarne l'emissione (scontrino, stampa).");
const QString kNonArchiviatoDopo =
    QStringLiteral("Il documento non risulta salvato: la conferma non era arrivata al server. Il documento viene "
                   "salvato ora.");

// A failed step, thrown inside the issue and turned into the outcome.
struct Fallimento
{
    long numero = AdoErrore::kUnspecified;
    QString descrizione;
    bool segnalato = false;
};

// The two characters before the last one of a country entry ("Italia (IT)"
// gives "IT"); "" for a text too short to hold a code.
QString codiceVoce(const QString &testo)
{
    return testo.size() < 3 ? QString() : testo.mid(testo.size() - 3, 2);
}

// The decimals the money format shows: the stored totals are the figures the
// document shows.
int decimaliFormato(const QString &formato)
{
    const int punto = formato.indexOf(QLatin1Char('.'));
    if (punto < 0)
        return 0;
    int n = 0;
    for (int i = punto + 1; i < formato.size() && (formato[i] == QLatin1Char('0') || formato[i] == QLatin1Char('#')); ++i)
        ++n;
    return n;
}

QString taglia(const QString &testo, int lunghezza) { return TrimBlanks(testo).left(lunghezza); }

// An empty text goes into its column as "", never as Null: a null QString
// binds as Null, and the searches, lists and reports compare the text
// columns of a document with "". Null stays for what has no value at all
// (an absent date, a row imported from no delivery note).
QVariantList testiVuoti(const QVariantList &valori)
{
    QVariantList out = valori;
    for (QVariant &v : out) {
        if (v.typeId() == QMetaType::QString && static_cast<const QString *>(v.constData())->isNull())
            v = QVariant(QStringLiteral(""));
    }
    return out;
}

// What the rows read of an article: whether it is in the register, whether
// it is a service (no stock), and the cost its row is valued at.
struct ArticoloRiga
{
    bool InArchivio = false;
    bool Servizio = false;
    Currency Costo;
};

class Archiviazione
{
public:
    Archiviazione(AppContext &ctx, Documento &doc, const OpzioniArchiviazione &opzioni, EsitoArchiviazione &esito)
        : m_ctx(ctx), m_doc(doc), m_opzioni(opzioni), m_esito(esito),
          m_magazzino(ctx, MovimentiMagazzino::Unita::DelChiamante), m_adesso(appClock().now())
    {
        m_magazzino.ImpostaOra(m_adesso);
    }

    // Archiviato when everything is written (not yet committed); Interrotto
    // when the electronic-invoice stage stopped the issue, NumeroRifiutato
    // when the number is taken. A failure throws Fallimento.
    StatoArchiviazione esegui()
    {
        // The window checked the number before the locks were taken: another
        // workstation may have stored it since. Checked again here, where
        // nobody else can store one until this issue commits.
        QString messaggio;
        if (!ControllaNumero(m_ctx, m_doc.Testata, messaggio)) {
            m_esito.Messaggio = messaggio;
            return StatoArchiviazione::NumeroRifiutato;
        }
        cliente();
        if (m_opzioni.FatturaElettronica) {
            if (!m_opzioni.FatturaElettronica(m_doc, m_esito.Cliente, m_esito.FatturaElettronica))
                return StatoArchiviazione::Interrotto;
        }
        testata();
        cassa();
        righe();
        return StatoArchiviazione::Archiviato;
    }

private:
    void esegui(const QString &sql, const QVariantList &valori, int *righe = nullptr)
    {
        if (!m_ctx.Conn.execute(sql, testiVuoti(valori), righe)) {
            Fallimento f{AdoErrore::kUnspecified, m_ctx.Conn.lastErrorText(), false};
            m_ctx.Conn.clearErrors();
            throw f;
        }
    }
    void apri(Recordset &rs, const QString &sql, const QVariantList &valori)
    {
        if (!ApriRecordset(m_ctx, rs, sql, valori))
            throw Fallimento{0, QString(), true};
    }

    // The customer register: a new name becomes a customer, a chosen customer
    // is brought up to date when the document shows other data.
    void cliente()
    {
        const TestataDocumento &t = m_doc.Testata;
        ClienteArchiviato &c = m_esito.Cliente;
        const QString ragSoc = TrimBlanks(t.RagSoc);
        const QString nazione = codiceVoce(t.Nazione);
        const QString provincia = TrimBlanks(t.Provincia);
        // The box is shown only for the types that have an electronic
        // invoice; for the others (delivery note, quote, proforma) the
        // customer's own choice stands, whatever the hidden box holds.
        const bool casellaFatEle = !m_doc.Stato.TipoDocFE.isEmpty();
        const bool fatEle = m_doc.Opzioni.FatturaElettronica;

        if (t.IdCliente <= 0) {
            if (ragSoc.isEmpty()) {
                c.IdCliente = -1;
                return;
            }
            esegui(QStringLiteral("INSERT INTO CLIENTI (CLI_RAGSOC, CLI_RAGSOC2, CLI_INDIRIZZO, CLI_CAP, CLI_CITTA, "
                                  "CLI_NAZIONE, CLI_CODFIS, CLI_PARTIVA, CLI_U_MOD, CLI_ISCLI, CLI_FATELE, CLI_PROVINCIA) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {ragSoc, TrimBlanks(t.RagSoc2), TrimBlanks(t.Indirizzo), TrimBlanks(t.Cap), TrimBlanks(t.Citta),
                    nazione, TrimBlanks(t.CodFisc), TrimBlanks(t.PartIva), m_adesso, true, fatEle, provincia});
            c.IdCliente = m_ctx.Conn.lastInsertId();
            c.EsigibilitaS = false;
            return;
        }

        c.IdCliente = t.IdCliente;
        Recordset rs;
        apri(rs, QStringLiteral("SELECT CLI_RAGSOC, CLI_RAGSOC2, CLI_INDIRIZZO, CLI_CAP, CLI_CITTA, CLI_NAZIONE, "
                                "CLI_PROVINCIA, CLI_CODFIS, CLI_PARTIVA, CLI_FATELE, CLI_ESIGIVA FROM CLIENTI WHERE CLI_ID=?"),
             {c.IdCliente});
        // The customer was deleted from another workstation since the
        // document chose it: the document must not be stored with a
        // customer id that names nobody.
        if (rs.Eof())
            throw Fallimento{kNessunRecordCorrente, kNessunRecord, false};

        bool modificato = false;
        // A stored Null is no difference, whatever the document shows.
        const auto diverso = [&](const char *colonna, const QString &valore, bool maiuscolo = false) {
            const QString nome = QLatin1String(colonna);
            if (rs.IsNull(nome))
                return;
            const QString stored = rs.Str(nome);
            if (maiuscolo ? stored.toUpper() != valore.toUpper() : stored != valore)
                modificato = true;
        };
        diverso("CLI_RAGSOC", ragSoc);
        diverso("CLI_RAGSOC2", TrimBlanks(t.RagSoc2));
        diverso("CLI_INDIRIZZO", TrimBlanks(t.Indirizzo));
        diverso("CLI_CAP", TrimBlanks(t.Cap));
        diverso("CLI_CITTA", TrimBlanks(t.Citta));
        diverso("CLI_NAZIONE", nazione, true);
        diverso("CLI_PROVINCIA", provincia, true);
        diverso("CLI_CODFIS", TrimBlanks(t.CodFisc));
        diverso("CLI_PARTIVA", TrimBlanks(t.PartIva));
        // The stored choice goes back as it was, Null included.
        const QVariant fatEleMemorizzato = rs.IsNull(QStringLiteral("CLI_FATELE"))
            ? QVariant()
            : QVariant(rs.Bool(QStringLiteral("CLI_FATELE")));
        if (casellaFatEle && !rs.IsNull(QStringLiteral("CLI_FATELE")) && rs.Bool(QStringLiteral("CLI_FATELE")) != fatEle)
            modificato = true;
        c.EsigibilitaS = rs.Str(QStringLiteral("CLI_ESIGIVA")) == QLatin1String("S");
        rs.close();

        if (modificato)
            esegui(QStringLiteral("UPDATE CLIENTI SET CLI_RAGSOC=?, CLI_RAGSOC2=?, CLI_INDIRIZZO=?, CLI_CAP=?, "
                                  "CLI_CITTA=?, CLI_NAZIONE=?, CLI_CODFIS=?, CLI_PARTIVA=?, CLI_FATELE=?, "
                                  "CLI_PROVINCIA=?, CLI_U_MOD=? WHERE CLI_ID=?"),
                   {ragSoc, TrimBlanks(t.RagSoc2), TrimBlanks(t.Indirizzo), TrimBlanks(t.Cap), TrimBlanks(t.Citta),
                    nazione, TrimBlanks(t.CodFisc), TrimBlanks(t.PartIva),
                    casellaFatEle ? QVariant(fatEle) : fatEleMemorizzato, provincia, m_adesso, c.IdCliente});
    }

    // The head: added for a new document, edited in place for a stored one.
    void testata()
    {
        const TestataDocumento &t = m_doc.Testata;
        const bool nuovo = t.Id <= 0;
        if (!nuovo) {
            Recordset rs;
            apri(rs, QStringLiteral("SELECT TD_CAUSALE FROM TESDOC WHERE TD_ID=?"), {t.Id});
            // Deleted from another workstation since it was opened.
            if (rs.Eof())
                throw Fallimento{kNessunRecordCorrente, kNessunRecord, false};
            m_esito.CausalePrecedente = rs.Str(QStringLiteral("TD_CAUSALE"));
            rs.close();
        }

        const int decimali = decimaliFormato(m_ctx.Formati.FormatoValuta);
        const QString tipoDocExt = t.TipoDocExt.left(1);
        // " nessun documento": no external document, so no date either.
        const bool dataDocExt = !tipoDocExt.startsWith(QLatin1Char(' ')) && t.DatDocExt.isValid();

        QStringList colonne;
        QVariantList valori;
        const auto metti = [&](const char *colonna, const QVariant &valore) {
            colonne << QLatin1String(colonna);
            valori << valore;
        };
        metti("TD_TIPO", t.Tipo);
        metti("TD_NUMERO", t.Numero);
        metti("TD_LETT", TrimBlanks(t.Letterale));
        metti("TD_DATDOC", t.DataDocumento);
        metti("TD_CAUSALE", t.Causale);
        metti("TD_PAGAMENTO", TrimBlanks(t.Pagamento));
        metti("TD_TRASPORTO", TrimBlanks(t.Trasporto));
        metti("TD_COLLI", NumeroIniziale(t.Colli));
        metti("TD_ASPETTO", TrimBlanks(t.Aspetto));
        metti("TD_DDTVENDITA", t.Causale == QLatin1String("VENDITA")
                                   && t.DescrizioneTipo == QLatin1String("DOCUMENTO DI TRASPORTO"));
        // A delivery note issued again keeps its invoiced mark: the invoices
        // that carry its rows still do.
        if (nuovo)
            metti("TD_DDTFATTURATO", false);
        metti("TD_NOTE", TrimBlanks(t.Note));
        metti("TD_CLI_ID", m_esito.Cliente.IdCliente);
        metti("TD_RAGSOC", TrimBlanks(t.RagSoc));
        metti("TD_RAGSOC2", TrimBlanks(t.RagSoc2));
        metti("TD_INDIRIZZO", TrimBlanks(t.Indirizzo));
        metti("TD_CAP", TrimBlanks(t.Cap));
        metti("TD_CITTA", TrimBlanks(t.Citta));
        metti("TD_NAZIONE", TrimBlanks(t.Nazione));
        metti("TD_CODFIS", TrimBlanks(t.CodFisc));
        metti("TD_PARTIVA", TrimBlanks(t.PartIva));
        metti("TD_DESTINAZIONE", TrimBlanks(t.Destinazione));
        metti("TD_IMPONIBILE", DbMoney(m_doc.Totali.Imponibile.rounded(decimali)));
        metti("TD_IVA", DbMoney(m_doc.Totali.Iva.rounded(decimali)));
        metti("TD_TOTALE", DbMoney(m_doc.Totali.Totale.rounded(decimali)));
        static const char *const codIva[] = {"TD_CODIVA1", "TD_CODIVA2", "TD_CODIVA3", "TD_CODIVA4", "TD_CODIVA5"};
        static const char *const imponibile[] = {"TD_IMPONIBILE1", "TD_IMPONIBILE2", "TD_IMPONIBILE3",
                                                 "TD_IMPONIBILE4", "TD_IMPONIBILE5"};
        static const char *const iva[] = {"TD_IVA1", "TD_IVA2", "TD_IVA3", "TD_IVA4", "TD_IVA5"};
        // The head has room for five buckets; its totals cover all six.
        for (int n = 0; n < 5; ++n) {
            const VoceRiepilogoIva &v = m_doc.RiepilogoIva[size_t(n)];
            metti(codIva[n], TrimBlanks(v.Codice));
            metti(imponibile[n], DbMoney(v.Imponibile));
            metti(iva[n], DbMoney(v.Imposta));
        }
        metti("TD_TIPODOCEXT", tipoDocExt);
        metti("TD_NUMDOCEXT", taglia(t.NumDocExt, kLunghezzaNumDocExt));
        metti("TD_DATDOCEXT", dataDocExt ? QVariant(t.DatDocExt) : QVariant());
        const FatturaElettronicaArchiviata &fe = m_esito.FatturaElettronica;
        if (fe.Emessa) {
            if (fe.Riferimento) {
                const RiferimentoPA &r = *fe.Riferimento;
                metti("TD_TIPORIF", r.Tipo);
                metti("TD_ORDNUMPA", r.IdDocumento);
                metti("TD_DATORDPA", r.Data.isValid() ? QVariant(r.Data) : QVariant());
                metti("TD_COMMESSA", r.Commessa);
                metti("TD_CUP", r.Cup);
                metti("TD_CIG", r.Cig);
            }
            metti("TD_NOMEFATELE", fe.NomeFile);
            metti("TD_DATAFATELE", m_adesso);
        }
        metti("TD_U_MOD", m_adesso);
        // The receipt a new sale prints is on record with its head: a stop
        // after the commit leaves it due, never forgotten.
        if (nuovo && ScontrinoDaStampare(m_ctx, m_doc))
            metti("TD_STATOSCONTRINO", int(StatoScontrino::Dovuto));

        if (nuovo) {
            QStringList segnaposti;
            for (int i = 0; i < colonne.size(); ++i)
                segnaposti << QStringLiteral("?");
            esegui(QStringLiteral("INSERT INTO TESDOC (%1) VALUES (%2)")
                       .arg(colonne.join(QStringLiteral(", ")), segnaposti.join(QStringLiteral(", "))),
                   valori);
            m_idDocumento = m_ctx.Conn.lastInsertId();
            m_esito.Nuovo = true;
            // No id, no document: the rows and the cash rows would be stored
            // under 0.
            if (m_idDocumento <= 0)
                throw Fallimento{AdoErrore::kUnspecified, m_ctx.Conn.lastErrorText(), false};
        } else {
            for (QString &c : colonne)
                c += QStringLiteral("=?");
            valori << t.Id;
            int cambiate = 0;
            esegui(QStringLiteral("UPDATE TESDOC SET %1 WHERE TD_ID=?").arg(colonne.join(QStringLiteral(", "))), valori,
                   &cambiate);
            if (cambiate != 1)
                throw Fallimento{kNessunRecordCorrente, kNessunRecord, false};
            m_idDocumento = t.Id;
        }
        m_esito.IdDocumento = m_idDocumento;
        m_esito.Fase = QString::fromLatin1(FaseArchiviazione::kTestata);
    }

    // The cash rows: whatever the document had goes, so a document changed to
    // a type that collects nothing keeps none; a type that collects gets one
    // row per instalment in use.
    void cassa()
    {
        const TestataDocumento &t = m_doc.Testata;
        m_esito.Fase = QString::fromLatin1(FaseArchiviazione::kEliminaCassa);
        esegui(QStringLiteral("DELETE FROM CASSA WHERE CA_DOC_ID=?"), {m_idDocumento});
        if (m_doc.Stato.DocIncasso == 0)
            return;
        m_esito.Fase = QString::fromLatin1(FaseArchiviazione::kScriviCassa);
        const QString tipoCassa = t.Tipo == QLatin1String("N") ? QStringLiteral("U") : QStringLiteral("E");
        for (const RigaScadenza &s : m_doc.Scadenze) {
            if (s.MezPag <= 0)
                continue;
            esegui(QStringLiteral("INSERT INTO CASSA (CA_TIPO, CA_CAUSALE, CA_DATA, CA_CLI_FOR_ID, CA_DESCRIZIONE, "
                                  "CA_TIPODOC, CA_NUMDOC, CA_LETT_DOC, CA_DATDOC, CA_DOC_ID, CA_IMPORTO, CA_MEZPAG, "
                                  "CA_SCADENZA, CA_PAGATO, CA_NOTA, CA_USER, CA_U_MOD) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {tipoCassa, kCausaleCassaVendita, m_adesso, m_esito.Cliente.IdCliente,
                    s.Descrizione.left(kLunghezzaDescrizioneCassa), t.Tipo, t.Numero, TrimBlanks(t.Letterale),
                    t.DataDocumento, m_idDocumento, DbMoney(s.Importo), s.MezPag,
                    s.DataScadenza.isValid() ? QVariant(s.DataScadenza) : QVariant(), s.Pagato, QString(),
                    m_ctx.UtenteCorrente, m_adesso});
        }
    }

    float aliquota(const QString &codice)
    {
        auto it = m_aliquote.find(codice);
        if (it == m_aliquote.end())
            it = m_aliquote.emplace(codice, AliquotaDiCodiceIVA(m_ctx, codice)).first;
        return it->second;
    }

    void movimenta(const QString &codice, const QString &causale, float quantita, Currency costo, bool storno)
    {
        // The movement has told the user why it failed.
        if (!m_magazzino.Movimenta(codice, causale, quantita, costo, storno))
            throw Fallimento{0, QString(), true};
    }

    // The article of a row, read once for its row: in the register or not,
    // a service or not, and its cost as CostoMedio gives it (the average
    // load cost of the shop's stock, else the last, else AR_COSTO). While
    // nothing this issue writes can change what a row reads of its article
    // (see costiFermi), a code read for an earlier row is not read again.
    ArticoloRiga articolo(const QString &codice)
    {
        ArticoloRiga a;
        if (codice.isEmpty())
            return a;
        if (m_costiFermi) {
            if (const auto letto = m_articoli.find(codice); letto != m_articoli.end())
                return letto->second;
        }
        Recordset rs;
        apri(rs, QStringLiteral("SELECT A.AR_ISSERVICE, A.AR_COSTO, M.MG_CODICE, M.MG_PR_MED_CAR, M.MG_PR_ULT_CAR "
                                "FROM ARTICOLI A LEFT JOIN MAGAZZINO M ON M.MG_TIPOMAG=? AND M.MG_CODICE=A.AR_CODICE "
                                "WHERE A.AR_CODICE=?"),
             {kTipoMagazzino, codice});
        if (!rs.Eof()) {
            // By position, in the order of the statement: one read per row.
            enum { Servizio, CostoArticolo, CodiceMagazzino, Media, Ultimo };
            a.InArchivio = true;
            a.Servizio = rs.Bool(Servizio);
            const Currency media = rs.Money(Media);
            const Currency ultimo = rs.Money(Ultimo);
            if (rs.Value(CodiceMagazzino).isNull())
                a.Costo = rs.Money(CostoArticolo);
            else if (media > Currency())
                a.Costo = media;
            else if (ultimo > Currency())
                a.Costo = ultimo;
            else
                a.Costo = rs.Money(CostoArticolo);
        }
        if (m_costiFermi)
            m_articoli.emplace(codice, a);
        return a;
    }

    // Whether what a row reads of its article stays as it is for the whole
    // issue: no movement of it, nor a stored row taken back, touches a cost
    // (a sale only moves quantities, and a stock row it adds has no cost yet,
    // so the article's cost still stands); a load that updates the average
    // values its next row of the same article anew.
    void costiFermi()
    {
        bool salvate = false;
        for (const RigaDocumento &r : m_doc.Righe)
            salvate = salvate || r.IdRiga > 0;
        bool cambia = false;
        if (!m_magazzino.CambiaCosti(m_doc.Testata.Causale, cambia))
            throw Fallimento{0, QString(), true};   // the causal's read has told the user
        if (!cambia && salvate && !m_magazzino.CambiaCosti(m_esito.CausalePrecedente, cambia))
            throw Fallimento{0, QString(), true};
        m_costiFermi = !cambia;
    }

    // Takes back the stock movement of a stored row of this document, under
    // the causal the document had. False when the row is not stored (any
    // more) under this document.
    bool stornaRigaSalvata(qint64 idRiga)
    {
        Recordset rs;
        apri(rs, QStringLiteral("SELECT RD_CODART, RD_QUAART, RD_TOTALE, RD_NUMDDT FROM RIGDOC WHERE RD_ID=? AND RD_TD_ID=?"),
             {idRiga, m_idDocumento});
        if (rs.Eof())
            return false;
        const QString codice = rs.Str(QStringLiteral("RD_CODART"));
        const float quantita = float(rs.Dbl(QStringLiteral("RD_QUAART")));
        const Currency totale = rs.Money(QStringLiteral("RD_TOTALE"));
        const qint64 ddt = rs.Long(QStringLiteral("RD_NUMDDT"));
        rs.close();
        if (ddt > 0)
            m_ddt.insert(ddt);
        if (quantita != 0)
            movimenta(taglia(codice, kLunghezzaCodice), m_esito.CausalePrecedente, quantita,
                      Currency::fromDouble(totale.toDouble() / double(quantita)), true);
        return true;
    }

    void inserisci(const RigaDocumento &r, int numero, Currency prezzo, Currency totale, Currency costo,
                   qint64 &idRiga)
    {
        esegui(QStringLiteral("INSERT INTO RIGDOC (RD_TD_ID, RD_NUMRIG, RD_CODART, RD_DESART, RD_CODIVA, RD_QUAART, "
                              "RD_PREZZO, RD_SCONTO, RD_TOTALE, RD_COSMED, RD_U_MOD, RD_UTENTE, RD_NUMDDT) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {m_idDocumento, numero, taglia(r.Codice, kLunghezzaCodice), taglia(r.Descrizione, kLunghezzaDescrizione),
                taglia(r.CodIva, kLunghezzaCodIvaNuova), r.Quantita, DbMoney(prezzo), r.Sconto, DbMoney(totale),
                DbMoney(costo), m_adesso, m_ctx.UtenteCorrente, r.NumDdt > 0 ? QVariant(r.NumDdt) : QVariant()});
        idRiga = m_ctx.Conn.lastInsertId();
    }

    // The rows in grid order: stored rows kept are taken back and rewritten,
    // new rows inserted, every kept row moved again under the document's
    // causal, deleted stored rows taken back and removed.
    void righe()
    {
        m_esito.Fase = QString::fromLatin1(FaseArchiviazione::kRighe);
        const TestataDocumento &t = m_doc.Testata;

        // Prices are shown VAT-inclusive when the company sells so and the
        // causal offers the price list (it does not value its rows at cost).
        Causale causale;
        const bool valoreCosto = t.IdCausale > 0 && LeggiCausale(m_ctx, t.IdCausale, causale) && causale.ValoreCosto;
        const bool prezziIvati = m_ctx.Azienda.PrezziIvati && !valoreCosto;
        if (m_doc.Righe.size() > 1)
            costiFermi();

        for (size_t i = 0; i < m_doc.Righe.size(); ++i) {
            const RigaDocumento &r = m_doc.Righe[i];
            const int numero = int(i) + 1;   // deleted rows keep their place in the count

            if (!r.Visibile) {
                if (r.IdRiga > 0 && stornaRigaSalvata(r.IdRiga))
                    esegui(QStringLiteral("DELETE FROM RIGDOC WHERE RD_ID=? AND RD_TD_ID=?"), {r.IdRiga, m_idDocumento});
                continue;
            }

            Currency prezzo = r.Prezzo;
            Currency totale = r.Totale;
            if (prezziIvati) {
                const float a = aliquota(TrimBlanks(r.CodIva));
                prezzo = Currency::fromDouble(ScorporaIva(r.Prezzo.toDouble(), a, PrecisioneIva::Singola));
                totale = Currency::fromDouble(ScorporaIva(r.Totale.toDouble(), a, PrecisioneIva::Singola));
            }

            RigaArchiviata archiviata;
            archiviata.Riga = r;
            archiviata.NumeroRiga = numero;
            archiviata.PrezzoNetto = prezzo;
            archiviata.TotaleNetto = totale;
            if (r.NumDdt > 0)
                m_ddt.insert(r.NumDdt);

            // A row stored under another document, or deleted meanwhile, is
            // stored anew: its stock movement below must have a row. The
            // article is read after the old movement is taken back, so the
            // row is valued as the stock now stands.
            const bool salvata = r.IdRiga > 0 && stornaRigaSalvata(r.IdRiga);
            const QString codice = taglia(r.Codice, kLunghezzaCodice);
            const ArticoloRiga art = articolo(codice);
            if (salvata) {
                esegui(QStringLiteral("UPDATE RIGDOC SET RD_NUMRIG=?, RD_CODART=?, RD_DESART=?, RD_CODIVA=?, RD_QUAART=?, "
                                      "RD_PREZZO=?, RD_SCONTO=?, RD_TOTALE=?, RD_COSMED=?, RD_U_MOD=?, RD_UTENTE=? "
                                      "WHERE RD_ID=?"),
                       {numero, taglia(r.Codice, kLunghezzaCodice), taglia(r.Descrizione, kLunghezzaDescrizione),
                        taglia(r.CodIva, kLunghezzaCodIvaAggiornata), r.Quantita, DbMoney(prezzo), r.Sconto,
                        DbMoney(totale), DbMoney(art.Costo), m_adesso, m_ctx.UtenteCorrente, r.IdRiga});
                archiviata.IdRiga = r.IdRiga;
            } else {
                inserisci(r, numero, prezzo, totale, art.Costo, archiviata.IdRiga);
                archiviata.Nuova = true;
            }

            const float quantita = float(r.Quantita);
            if (quantita != 0 && !art.Servizio
                && !m_magazzino.Movimenta(codice, t.Causale, quantita,
                                          Currency::fromDouble(totale.toDouble() / double(quantita)), false,
                                          art.InArchivio))
                throw Fallimento{0, QString(), true};   // the movement has told the user
            m_esito.Righe.push_back(std::move(archiviata));
        }

        // A delivery note is invoiced while any stored row carries it, of
        // this document or another: a note partly kept stays marked, one
        // whose rows all went is free again.
        for (qint64 ddt : m_ddt)
            esegui(QStringLiteral("UPDATE TESDOC SET TD_DDTFATTURATO=CASE WHEN EXISTS "
                                  "(SELECT 1 FROM RIGDOC WHERE RD_NUMDDT=?) THEN -1 ELSE 0 END WHERE TD_ID=?"),
                   {ddt, ddt});
    }

    AppContext &m_ctx;
    Documento &m_doc;
    const OpzioniArchiviazione &m_opzioni;
    EsitoArchiviazione &m_esito;
    MovimentiMagazzino m_magazzino;
    const QDateTime m_adesso;
    qint64 m_idDocumento = 0;
    std::map<QString, float> m_aliquote;
    bool m_costiFermi = false;
    std::map<QString, ArticoloRiga> m_articoli;   // by code, while the costs stay
    std::set<qint64> m_ddt;
};

// After the commit the document is the stored one: its id, its new rows'
// ids, no deleted rows.
void allineaDocumento(Documento &doc, const EsitoArchiviazione &esito)
{
    TestataDocumento &t = doc.Testata;
    t.Id = esito.IdDocumento;
    // Issued again, it is checked as the stored document it now is.
    t.NumeroOriginale = t.Numero;
    t.LetteraleOriginale = TrimBlanks(t.Letterale);
    t.DataOriginale = t.DataDocumento;
    size_t k = 0;
    std::vector<RigaDocumento> righe;
    for (const RigaDocumento &r : doc.Righe) {
        if (!r.Visibile)
            continue;
        RigaDocumento nuova = r;
        if (k < esito.Righe.size())
            nuova.IdRiga = esito.Righe[k++].IdRiga;
        righe.push_back(std::move(nuova));
    }
    doc.Righe = std::move(righe);
}

} // namespace

double NumeroIniziale(const QString &testo)
{
    return NumeroIniziale(testo, {BianchiIniziali::Tutti, true, true, false});
}

EsitoArchiviazione ArchiviaDocumento(AppContext &ctx, Documento &doc, const OpzioniArchiviazione &opzioni,
                                     QWidget *owner)
{
    EsitoArchiviazione esito;
    std::optional<Fallimento> errore;
    StatoArchiviazione fermato = StatoArchiviazione::Archiviato;
    // A server that stops answering is said once, here, with what became
    // of the document; the helpers below give up at once without a word.
    PerditaCollegamentoAlChiamante perdita(ctx);
    const int interruzioni = ctx.Conn.interruzioni();
    qint64 idTentato = 0;
    try {
        LockSalvataggio lock(ctx);
        if (!lock.prendi(QStringLiteral("TESDOC|CLIENTI"), owner)) {
            const bool perso = ctx.Conn.interruzioni() != interruzioni;
            esito.Stato = perso ? StatoArchiviazione::ConnessionePersa : StatoArchiviazione::LockRifiutato;
            if (perso)
                esito.Messaggio = kNonArchiviato;
            return esito;
        }
        // The wait may have been long: the lease starts afresh, and the timer
        // keeps renewing it while the locks are held.
        RinnovaLocks(ctx);
        Transazione t(ctx);
        if (!t.inizia())
            throw Fallimento{0, QString(), true};
        Archiviazione a(ctx, doc, opzioni, esito);
        fermato = a.esegui();
        if (fermato == StatoArchiviazione::Archiviato) {
            idTentato = esito.IdDocumento;
            esito.Fase = QString::fromLatin1(FaseArchiviazione::kChiusura);
            lock.rilasciaConLaTransazione();
            if (!t.conferma())
                throw Fallimento{0, QString(), true};
            lock.rilasciati();
        }
    } catch (const Fallimento &f) {
        errore = f;
    } catch (const AppError &e) {
        errore = Fallimento{e.number(), e.description(), false};
    } catch (const std::exception &e) {
        errore = Fallimento{AdoErrore::kUnspecified, QString::fromLocal8Bit(e.what()), false};
    }

    if (errore || fermato != StatoArchiviazione::Archiviato) {
        // Nothing is stored, and the document was not touched (only the
        // electronic-invoice stage may have changed it): a retry issues it
        // as it came.
        const QString fase = esito.Fase;
        const QString messaggio = esito.Messaggio;
        esito = EsitoArchiviazione();
        esito.Fase = fase;
        // A check or a stage that stopped because the server did not answer
        // stopped for that alone.
        if (ctx.Conn.interruzioni() != interruzioni) {
            const QString incerta = ctx.Conn.transazioneIncerta();
            if (!incerta.isEmpty() && esito.Fase == QLatin1String(FaseArchiviazione::kChiusura)) {
                esito.Stato = StatoArchiviazione::EsitoIgnoto;
                esito.Messaggio = kEsitoIgnoto;
                esito.Transazione = incerta;
                esito.IdDocumento = idTentato;
            } else {
                esito.Stato = StatoArchiviazione::ConnessionePersa;
                esito.Messaggio = kNonArchiviato;
            }
        } else if (!errore) {
            esito.Stato = fermato;
            esito.Messaggio = messaggio;
        } else {
            esito.Stato = StatoArchiviazione::Errore;
            esito.Numero = errore->numero;
            esito.Descrizione = errore->descrizione;
            esito.Segnalato = errore->segnalato;
        }
        return esito;
    }
    esito.Stato = StatoArchiviazione::Archiviato;
    allineaDocumento(doc, esito);
    return esito;
}

QString TestoNonArchiviato() { return kNonArchiviato; }

EsitoArchiviazione VerificaArchiviazione(AppContext &ctx, const EsitoArchiviazione &incerta)
{
    EsitoArchiviazione esito = incerta;
    switch (ctx.Conn.esitoTransazione(incerta.Transazione)) {
    case DbConnection::EsitoTransazione::Confermata:
        esito.Stato = StatoArchiviazione::Archiviato;
        esito.Messaggio = kArchiviatoDopo;
        break;
    case DbConnection::EsitoTransazione::Annullata:
        esito.Stato = StatoArchiviazione::ConnessionePersa;
        esito.Messaggio = kNonArchiviatoDopo;
        break;
    case DbConnection::EsitoTransazione::Ignota:
        esito.Stato = StatoArchiviazione::EsitoIgnoto;
        esito.Messaggio = kEsitoIgnoto;
        break;
    }
    ctx.Conn.clearErrors();
    return esito;
}

bool RigheComeArchiviate(const EsitoArchiviazione &esito, std::vector<RigaDocumento> &righe)
{
    righe.clear();
    if (esito.Stato != StatoArchiviazione::Archiviato || !esito.Nuovo)
        return false;
    for (const RigaArchiviata &a : esito.Righe)
        if (!a.Nuova)
            return false;
    // Each value as it went in and as the read gives it back: texts through
    // their stored UTF-8 (the same text unless it holds a lone surrogate),
    // money through its stored REAL, a row from no delivery note with none.
    const auto testo = [](const QString &t, int lunghezza) {
        QString tagliato = taglia(t, lunghezza);
        if (!tagliato.isEmpty() && tagliato.isValidUtf16())
            return tagliato;
        const QByteArray memorizzato = tagliato.toUtf8();
        return QString::fromUtf8(memorizzato.constData(), memorizzato.size());
    };
    const auto denaro = [](Currency c) { return Currency::fromDouble(double(c.raw()) / double(Currency::kScale)); };
    righe.reserve(esito.Righe.size());
    for (const RigaArchiviata &a : esito.Righe) {
        const RigaDocumento &r = a.Riga;
        RigaDocumento letta;
        letta.IdRiga = a.IdRiga;
        letta.Codice = testo(r.Codice, kLunghezzaCodice);
        letta.Descrizione = testo(r.Descrizione, kLunghezzaDescrizione);
        letta.CodIva = testo(r.CodIva, kLunghezzaCodIvaNuova);
        letta.Quantita = r.Quantita;
        letta.Prezzo = denaro(a.PrezzoNetto);
        letta.Sconto = r.Sconto;
        letta.Totale = denaro(a.TotaleNetto);
        letta.NumDdt = r.NumDdt > 0 ? r.NumDdt : 0;
        righe.push_back(std::move(letta));
    }
    return true;
}

void MostraEsitoArchiviazione(const EsitoArchiviazione &esito)
{
    if (esito.Stato == StatoArchiviazione::Errore && !esito.Segnalato)
        ShowError(esito.Numero, esito.Descrizione, QString::fromLatin1(kLuogoEmetti) + esito.Fase);
}
