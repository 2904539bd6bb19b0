// The electronic-invoice stage of an issue and the placement of its file.
#include "documents/CompilaFatturaElettronica.h"
#include "data/RegoleNumeri.h"

#include "data/AppContext.h"
#include "data/modAdoCommon.h"
#include "data/modLingua.h"
#include "data/modLocks.h"
#include "documents/DocumentNumbering.h"
#include "documents/DocumentTotals.h"
#include "documents/EliminaDocumento.h"
#include "einvoice/FatturaElettronica.h"
#include "einvoice/modCheckDatiFE.h"
#include "einvoice/vkpFatturaElettronica.h"
#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/MsgBox.h"
#include "shell/ModIni.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace {

// Hidden, so that nothing looking for invoices in DOCUMENTIELETTRONICI sees
// a file before its document is stored; inside it, so that putting the file
// in place is a rename on the same disk.
const char *const kCartellaInAttesa = ".INEMISSIONE";
// A public administration's recipient code has six characters.
constexpr int kLunghezzaCodicePA = 6;
const char *const kPrefissoDdt = "segue DDT n.";
// Where the delivery-note number starts in that row: after "segue DDT n. ".
constexpr int kInizioNumeroDdt = 13;
// Longer texts are cut to these lengths, not refused.
constexpr int kLunghezzaDescrizione = 1000;
constexpr int kLunghezzaRiferimentoNormativo = 100;
// Counts the schedule rows looked at, the empty ones included, not the instalments written.
constexpr int kRighePagamento = 10;
// Names already taken in the folder that a run skips before giving up.
constexpr int kMaxNomiOccupati = 1000;
const char *const kTipoDifferita = "V";

// An invalid date gives an empty text instead of an error, so a missing due date does not stop the
// fill. 5 March 2024 gives "2024-03-05".
QString dataIso(const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString(); }

// The rate and nature of a VAT code, read once per code for the whole fill.
class CodiciFE
{
public:
    // Keeps a reference to the context and lives for one fill; the next invoice starts with empty
    // caches and reads the codes again.
    explicit CodiciFE(AppContext &ctx) : m_ctx(ctx) {}
    float aliquota(const QString &codice)
    {
        auto it = m_aliquote.constFind(codice);
        if (it == m_aliquote.constEnd())
            it = m_aliquote.insert(codice, AliquotaDiCodiceIVA(m_ctx, codice));
        return *it;
    }
    QString natura(const QString &codice)
    {
        auto it = m_nature.constFind(codice);
        if (it == m_nature.constEnd())
            it = m_nature.insert(codice, NaturaIVA(m_ctx, codice));
        return *it;
    }

private:
    AppContext &m_ctx;
    QHash<QString, float> m_aliquote;
    QHash<QString, QString> m_nature;
};

// False also for a document without customer and when the record cannot be read. The summary then
// carries "I" in place of "S".
bool esigibilitaS(AppContext &ctx, qint64 idCliente)
{
    if (idCliente <= 0)
        return false;
    Recordset rs;
    if (!ApriRecordset(ctx, rs, QStringLiteral("SELECT CLI_ESIGIVA FROM CLIENTI WHERE CLI_ID = ?"), {idCliente}))
        return false;
    return !rs.Eof() && rs.Str(QStringLiteral("CLI_ESIGIVA")) == QLatin1String("S");
}

QString sezionalePA(AppContext &ctx)
{
    const QString file = AppPaths::findFile(ctx.PercorsoDati, QString::fromLatin1(kFileIniApplicazione));
    return GetIniFile(QStringLiteral("SEZIONALEPA"), QStringLiteral("PA"), file, QStringLiteral("FATTUREPA"));
}

// The number and date of a "segue DDT n. <number> del <dd/mm/yyyy>" row.
void aggiungiDdtDaTesto(DatiDDT &ddt, const QString &d)
{
    // In "segue DDT n. 123 del 05/03/2024" the search from position 13 finds the blank at 16 and
    // "del " at 17: the number is the three characters between 13 and 16, the date starts at 21. A
    // row that has the prefix but not this form throws, which ends the whole fill.
    const qsizetype spazio = d.indexOf(QLatin1Char(' '), kInizioNumeroDdt);
    const qsizetype del = d.indexOf(QLatin1String("del "), kInizioNumeroDdt);
    if (spazio < 0 || del < 0)
        throw AppError(Errori::kArgomentoNonValido, QStringLiteral("Riga DDT non leggibile: ") + d);
    const QString testoData = d.mid(del + 4).trimmed();
    QDate data = QDate::fromString(testoData, QStringLiteral("d/M/yyyy"));
    if (!data.isValid())
        data = QDate::fromString(testoData, QStringLiteral("d/M/yy"));
    if (!data.isValid())
        throw AppError(Errori::kTipoNonCorrispondente, QStringLiteral("Data DDT non leggibile: ") + d);
    ddt.Add(d.mid(kInizioNumeroDdt, spazio - kInizioNumeroDdt), dataIso(data));
}

// One line per visible row, numbered without gaps.
void compilaLinee(CodiciFE &codici, const Documento &doc, bool prezziIvati,
                  FatturaElettronicaBody &body)
{
    // Both lists belong to the invoice body and are only appended to here. The delivery-note list
    // is also extended by compilaDdtDifferita, which runs later.
    DettaglioLinee &linee = *body.DatiBeniServizi()->DettaglioLinee();
    DatiDDT &ddt = *body.DatiGenerali()->DatiDDT();
    const bool differita = doc.Testata.Tipo == QLatin1String(kTipoDifferita);
    qint32 linea = 0;
    for (const RigaDocumento &riga : doc.Righe) {
        if (!riga.Visibile)
            continue;
        auto codiciArticolo = std::make_shared<CodiceArticolo>();
        auto sconti = std::make_shared<ScontoMaggiorazioneDettaglio>();
        auto altriDati = std::make_shared<AltriDatiGestionaliType>();
        if (riga.Sconto != 0)
            sconti->Add(QStringLiteral("SC"), float(riga.Sconto), Currency());
        ++linea;

        const QString codIva = riga.CodIva.trimmed();
        // A row flagged as having no price counts as priced at zero, whatever amount it still
        // holds, and so falls under the unpriced case below.
        const Currency prezzo = riga.SenzaPrezzo ? Currency() : riga.Prezzo;
        const Currency totale = riga.SenzaTotale ? Currency() : riga.Totale;
        // Quantity and price must both be non-zero. Otherwise the row is a pure description and
        // goes out with the defaults below: quantity 1, price 0 and total 0.
        const bool conPrezzo = riga.Quantita != 0 && !prezzo.isZero();
        // A gift needs a price as well as one of the two codes: an unpriced row with code "OS" is
        // handled as a description.
        const bool omaggio = conPrezzo && (codIva == QLatin1String("OS") || codIva == QLatin1String("OR"));
        const float aliquota = codici.aliquota(codIva);

        if (omaggio) {
            altriDati->setTipoDato(QStringLiteral("OMAGGIO"));
            altriDati->setRiferimentoTesto(codIva == QLatin1String("OS") ? QStringLiteral("SENZA RIVALSA")
                                                                         : QStringLiteral("CON RIVALSA"));
        }
        // Only an unpriced row can be a delivery-note heading. It adds its reference and still
        // becomes an invoice line of its own.
        if (!conPrezzo && differita && riga.Descrizione.left(12) == QLatin1String(kPrefissoDdt))
            aggiungiDdtDaTesto(ddt, riga.Descrizione);

        float quantita = 1;
        double prezzoUnitario = 0;
        Currency prezzoTotale;
        QString natura;
        if (omaggio) {
            // Gifts go as the grid shows them, whatever the prices include.
            quantita = float(riga.Quantita);
            prezzoUnitario = prezzo.toDouble();
            prezzoTotale = totale;
            natura = codici.natura(codIva);
        } else {
            if (conPrezzo) {
                quantita = float(riga.Quantita);
                prezzoUnitario = prezzo.toDouble();
                prezzoTotale = totale;
                // Unit price and row total are each netted from their own gross value; the total
                // is not recomputed from the netted unit price. At 22%, a price of 12.20 and a
                // total of 24.40 become 10 and 20.
                if (prezziIvati) {
                    // As the totals net the rows back.
                    prezzoUnitario = ScorporaIva(prezzo.toDouble(), aliquota, PrecisioneIva::Singola);
                    prezzoTotale = ValutaDaNumero(ScorporaIva(totale.toDouble(), aliquota, PrecisioneIva::Singola));
                }
            }
            // Outside gifts the nature goes only with a zero rate, descriptions included. Gifts
            // have theirs set above whatever the rate is.
            if (aliquota == 0)
                natura = codici.natura(codIva);
        }
        linee.Add(linea, QString(), codiciArticolo, riga.Descrizione.left(kLunghezzaDescrizione), quantita, QString(),
                  QString(), QString(), prezzoUnitario, sconti, prezzoTotale, aliquota, QString(), natura, QString(),
                  altriDati);
    }
}

void compilaPagamento(AppContext &ctx, const Documento &doc, FatturaElettronicaBody &body)
{
    auto rate = std::make_shared<DettaglioPagamento>();
    int numero = 0;
    // Stops at ten rows or at the end of the schedule, whichever comes first, so a shorter
    // schedule is never read past its end.
    for (int k = 0; k < kRighePagamento && k < int(doc.Scadenze.size()); ++k) {
        const RigaScadenza &s = doc.Scadenze[size_t(k)];
        // A row without a payment description is an unused one. It is skipped and does not count
        // towards the choice between TP01 and TP02.
        if (s.DescMezzo.isEmpty())
            continue;
        ++numero;
        rate->Add(MezzoPagamentoFE(ctx, s.MezPag), dataIso(s.DataScadenza), s.Importo, QString(), QString(), QString(),
                  QString::number(s.MezPag) + QLatin1Char(' ') + s.DescMezzo);
    }
    // Two or more instalments give TP01; one, or none at all, gives TP02. The payment block is
    // added even when the list of instalments is empty.
    body.DatiPagamento()->Add(numero > 1 ? QStringLiteral("TP01") : QStringLiteral("TP02"), rate);
}

void compilaRiepilogo(CodiciFE &codici, const Documento &doc, bool esigibilitaS, FatturaElettronicaBody &body)
{
    DatiRiepilogo &riepilogo = *body.DatiBeniServizi()->DatiRiepilogo();
    for (const VoceRiepilogoIva &v : doc.RiepilogoIva) {
        if (v.libera())
            continue;
        // Only a group without a positive rate carries a reference text. It is cut to 100
        // characters first and trimmed afterwards, so a cut that falls on a blank leaves none at
        // the end.
        const QString riferimento =
            v.Aliquota > 0 ? QString()
                           : (v.Descrizione + QLatin1Char(' ') + v.Nota).left(kLunghezzaRiferimentoNormativo).trimmed();
        // The nature is looked up for every used group, positive rates included, unlike the lines,
        // which ask for it only at rate zero or for gifts.
        riepilogo.Add(v.Aliquota, codici.natura(v.Codice.trimmed()), Currency(), Currency(), v.Imponibile, v.Imposta,
                      esigibilitaS ? QStringLiteral("S") : QStringLiteral("I"), riferimento);
    }
}

// Each run of consecutive rows from one delivery note gives its head once,
// deleted rows included: they came from that note all the same.
void compilaDdtDifferita(AppContext &ctx, const Documento &doc, FatturaElettronicaBody &body)
{
    DatiDDT &ddt = *body.DatiGenerali()->DatiDDT();
    // Starting from 0 lets leading rows that come from no delivery note fall under the "same as
    // before" test. Rows with notes 7, 7, 0, 9 give two references, 7 and 9. The row with 0 ends
    // the run, so 7, 0, 7 would give note 7 twice.
    qint64 ultimo = 0;
    for (const RigaDocumento &riga : doc.Righe) {
        if (riga.NumDdt == ultimo)
            continue;
        ultimo = riga.NumDdt;
        if (ultimo <= 0)
            continue;
        Recordset rs;
        // A note whose head cannot be read or no longer exists is left out, and the fill goes on
        // with the next run.
        if (!ApriRecordset(ctx, rs, QStringLiteral("SELECT TD_NUMERO, TD_LETT, TD_DATDOC FROM TESDOC WHERE TD_ID = ?"),
                           {ultimo}))
            continue;
        if (rs.Eof())
            continue;
        // Written like the invoice's own number: 45 with letters "B" gives "45/B", without letters
        // just "45".
        QString numero = QString::number(rs.Long(QStringLiteral("TD_NUMERO")));
        const QString lettere = rs.Str(QStringLiteral("TD_LETT")).trimmed();
        if (!lettere.isEmpty())
            numero += QLatin1Char('/') + lettere;
        ddt.Add(numero, dataIso(rs.Date(QStringLiteral("TD_DATDOC")).date()));
    }
}

// The names the folder already holds, whatever their case.
bool nomeOccupato(const QString &cartella, const QString &nome)
{
    return QFileInfo::exists(AppPaths::findFile(cartella, nome + QLatin1String(".xml")));
}

} // namespace

QString CartellaFattureInAttesa(const QString &percorsoDati)
{
    // The path ends in a slash, and callers append the file name directly. The same is expected of
    // CartellaDocumentiElettronici, whose result is joined in the same way.
    return CartellaDocumentiElettronici(percorsoDati) + QLatin1String(kCartellaInAttesa) + QLatin1Char('/');
}

QString TitoloEmissione(const Documento &doc) { return QStringLiteral("Emissione ") + doc.Testata.DescrizioneTipo; }

FatturaInEmissione CompilaFatturaElettronica(AppContext &ctx, FatturaElettronica &fe, Documento &doc,
                                            const ParametriFatturaElettronica &parametri)
{
    FatturaInEmissione esito;
    // With no electronic document type, or when none was asked for, the default result goes back
    // before any check runs, and the document is untouched.
    if (doc.Stato.TipoDocFE.isEmpty() || !parametri.GeneraFE)
        return esito;

    TestataDocumento &t = doc.Testata;
    bool emetti = false;
    // Two separate answers: a false return stops the issue, while true with emetti still false
    // lets the document go on without an electronic invoice.
    if (!CheckDatiFE(ctx, ctx.Conn, fe, qint32(parametri.IdCliente), TitoloEmissione(doc), emetti, qint32(t.Id))) {
        esito.Esito = EsitoFatturaElettronica::Fermata;
        return esito;
    }
    if (!emetti)
        return esito;
    esito.EmettiFE = true;

    vkpFatturaElettronica &controllo = fe.FE();
    auto header = controllo.FatturaElettronicaHeader();
    auto body = controllo.FatturaElettronicaBody();

    // A public administration numbers its invoices in a series of its own.
    // Only a new document is numbered there: a stored invoice keeps the
    // number it was issued (and perhaps sent) with.
    if (header->DatiTrasmissione()->CodiceDestinatario().size() == kLunghezzaCodicePA && t.Id <= 0) {
        // The series must be set before the number is asked for, because the number is proposed
        // within that series and date. Both go straight into the caller's document, so the head is
        // later stored with the number the invoice carries.
        t.Letterale = sezionalePA(ctx);
        const PropostaNumero proposta = NumeroDocumento(ctx, t.Tipo, t.Letterale, t.DataDocumento);
        t.Numero = proposta.Numero;
        esito.NumeroCambiato = true;
        // No usable number: the user is told here and the issue stops. The document keeps the
        // series and the number assigned above, so a caller that wants the old ones has to restore
        // them.
        if (proposta.Numero <= 0) {
            MsgBoxW(Traduci(proposta.ChiaveMessaggio.isEmpty() ? QString::fromLatin1(ChiaviNumerazione::kNonDisponibile)
                                                               : proposta.ChiaveMessaggio),
                    MsgBoxStyle::kOk, ProgramTitle());
            esito.EmettiFE = false;
            esito.Esito = EsitoFatturaElettronica::Fermata;
            return esito;
        }
    }

    // Filled only after the possible renumbering, since the number is copied as text: 12 in series
    // "PA" gives "12/PA", and with blank letters "12".
    DatiGeneraliDocumentoType &generali = *body->DatiGenerali()->DatiGeneraliDocumento();
    const QString lettere = t.Letterale.trimmed();
    generali.setTipoDocumento(doc.Stato.TipoDocFE);
    generali.setNumero((QString::number(t.Numero) + (lettere.isEmpty() ? QString() : QLatin1Char('/') + lettere)).trimmed());
    generali.setData(dataIso(t.DataDocumento));
    generali.setImportoTotaleDocumento(doc.Totali.Totale);
    generali.setDivisa(QStringLiteral("EUR"));
    generali.setCausale(t.Causale);

    CodiciFE codici(ctx);
    compilaLinee(codici, doc, parametri.PrezziIvati, *body);
    compilaPagamento(ctx, doc, *body);
    compilaRiepilogo(codici, doc, esigibilitaS(ctx, parametri.IdCliente), *body);
    if (t.Tipo == QLatin1String(kTipoDifferita))
        compilaDdtDifferita(ctx, doc, *body);

    const QString cartella = CartellaDocumentiElettronici(ctx.PercorsoDati);
    const QString inAttesa = CartellaFattureInAttesa(ctx.PercorsoDati);
    if (!QDir().mkpath(inAttesa))
        throw AppError(Errori::kPercorsoNonTrovato, inAttesa);
    // What an earlier program left there is settled first, under the lock
    // this issue holds.
    RiordinaFattureInAttesa(ctx);
    controllo.setXMLPath(inAttesa);

    // The caller gives up its transaction and locks before the user reads
    // the errors: wrapped around the window's own handler for this run.
    bool visoreMostrato = false;
    // Setting a null handler is how the current one is obtained: the call hands back the handler
    // it replaces.
    vkpFatturaElettronica::ViewerHandler precedente = controllo.setViewerHandler(nullptr);
    // The handler holds references to local variables of this call, so it must not stay installed
    // after the return. The caller's hook runs at most once, before the window's handler, even if
    // the viewer is asked for again on a later attempt.
    controllo.setViewerHandler([&](vkpFatturaElettronica &c) {
        if (!visoreMostrato && parametri.PrimaDelVisore)
            parametri.PrimaDelVisore();
        visoreMostrato = true;
        if (precedente)
            precedente(c);
    });
    // Puts the window's handler back on every way out, exceptions included. Being declared last,
    // it is destroyed first, while the variables the temporary handler refers to still exist.
    struct Ripristino
    {
        FatturaElettronica &fe;
        vkpFatturaElettronica *controllo;
        vkpFatturaElettronica::ViewerHandler &precedente;
        // Closing the viewer ends the control: a new one has its own handler.
        ~Ripristino()
        {
            // Compares addresses only: if the control has been replaced meanwhile, the old one is
            // not touched.
            if (&fe.FE() == controllo)
                controllo->setViewerHandler(precedente);
        }
    } ripristino{fe, &controllo, precedente};

    // The staging folder cannot see the names taken in the folder itself:
    // a progressive whose file is already there is skipped, as the writer
    // skips the ones it finds.
    for (int tentativo = 0;; ++tentativo) {
        // A failed write ends the attempts at once; only a name already taken leads to another
        // round.
        if (!controllo.CreateXML()) {
            esito.EmettiFE = false;
            esito.Esito = EsitoFatturaElettronica::NonScritta;
            return esito;
        }
        const QString nome = controllo.LastXMLFileName();
        const QString scritto = inAttesa + nome + QLatin1String(".xml");
        // The file stays in the staging folder. The result carries its path, for
        // PosaFatturaElettronica to move it after the commit or ScartaFatturaElettronica to delete
        // it.
        if (!nomeOccupato(cartella, nome)) {
            esito.NomeFile = nome;
            esito.FileInAttesa = scritto;
            esito.Esito = EsitoFatturaElettronica::Scritta;
            return esito;
        }
        // Removed before the limit is tested, so giving up leaves no file behind either. Attempts
        // count from 0: the throw comes when the 1001st name is taken as well.
        QFile::remove(scritto);
        if (tentativo >= kMaxNomiOccupati)
            throw AppError(Errori::kAccessoFile, QStringLiteral("Nessun nome libero per la fattura elettronica"));
    }
}

bool SpostaFatturaSostituita(AppContext &ctx, const QString &nome)
{
    // The name becomes part of a path, so it has to pass both tests before any file is moved; a
    // refused name returns false with nothing changed.
    if (!NomeFatturaElettronicaSicuro(nome) || !AppPaths::isBareFileName(nome))
        return false;
    return SpostaInSostituiti(CartellaDocumentiElettronici(ctx.PercorsoDati), nome);
}

EsitoPosa PosaFatturaElettronica(AppContext &ctx, FatturaInEmissione &fattura, const QString &nomeSostituito)
{
    EsitoPosa esito;
    // A replaced file that cannot be moved is reported but does not hold back the new one. The
    // result then stays unsuccessful even if the new file is placed.
    if (!nomeSostituito.trimmed().isEmpty() && !SpostaFatturaSostituita(ctx, nomeSostituito)) {
        esito.Riuscita = false;
        esito.Messaggi << QString::fromLatin1(PosaFETesti::kSostituitoNonSpostato) + nomeSostituito;
    }
    // No staged file: either none was written or it has been placed already, which makes a second
    // call harmless for the new invoice.
    if (fattura.FileInAttesa.isEmpty())
        return esito;
    const QString destinazione =
        CartellaDocumentiElettronici(ctx.PercorsoDati) + fattura.NomeFile + QLatin1String(".xml");
    // Placed by another workstation's tidy-up since the commit.
    if (!QFileInfo::exists(fattura.FileInAttesa)
        && nomeOccupato(CartellaDocumentiElettronici(ctx.PercorsoDati), fattura.NomeFile)) {
        // Counts as placed: the staged file is gone and its name exists in the folder. If both
        // were missing, the rename below would fail and be reported.
        fattura.FileInAttesa.clear();
        return esito;
    }
    // Never over a file already there: the rename refuses an existing name.
    if (nomeOccupato(CartellaDocumentiElettronici(ctx.PercorsoDati), fattura.NomeFile)
        || !QFile::rename(fattura.FileInAttesa, destinazione)) {
        // The staged path is kept, so the call can be repeated. If it is not,
        // RiordinaFattureInAttesa finds the file on a later run and places it if a stored head
        // names it.
        esito.Riuscita = false;
        esito.Messaggi << QString::fromLatin1(PosaFETesti::kNuovoNonPosato) + QDir::toNativeSeparators(fattura.FileInAttesa);
        return esito;
    }
    // Cleared so that a later ScartaFatturaElettronica finds nothing to delete.
    fattura.FileInAttesa.clear();
    return esito;
}

// For an issue that was not stored. After a successful placement the path is empty and this does
// nothing; after a failed one it would delete the invoice of a stored document.
void ScartaFatturaElettronica(FatturaInEmissione &fattura)
{
    if (!fattura.FileInAttesa.isEmpty())
        QFile::remove(fattura.FileInAttesa);
    fattura.FileInAttesa.clear();
}

// Decides by the stored heads: a staged file named in TESDOC belongs to a committed document and
// is moved into the folder, one that is not named is deleted. The caller must hold the TESDOC
// lock. Without it, a file that another workstation has just written, with its head not yet
// committed, would look orphaned and be deleted.
EsitoRiordino RiordinaFattureInAttesa(AppContext &ctx)
{
    EsitoRiordino esito;
    const QString inAttesa = CartellaFattureInAttesa(ctx.PercorsoDati);
    const QDir dir(inAttesa);
    if (!dir.exists())
        return esito;
    const QString cartella = CartellaDocumentiElettronici(ctx.PercorsoDati);
    const QFileInfoList file =
        dir.entryInfoList({QStringLiteral("*.xml")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &f : file) {
        // Drops the four characters of the extension, as the head stores the name without it.
        const QString nome = f.fileName().chopped(4);
        // Files with other names are neither looked up nor deleted, and appear in none of the
        // lists.
        if (!NomeFatturaElettronicaSicuro(nome) || !AppPaths::isBareFileName(nome))
            continue;
        Recordset rs;
        // A head that cannot be read is no proof the file is orphaned.
        if (!ApriRecordset(ctx, rs, QStringLiteral("SELECT COUNT(*) AS N FROM TESDOC WHERE TD_NOMEFATELE=?"), {nome})) {
            // Stops the whole run, not just this file. The lists keep what was done up to here.
            esito.Letto = false;
            return esito;
        }
        const bool nominato = rs.Long(QStringLiteral("N")) > 0;
        rs.close();
        if (!nominato) {
            if (QFile::remove(f.filePath()))
                esito.Rimosse << nome;
            continue;
        }
        // A file whose name is taken in the folder is not renamed to something else: it stays
        // staged, is listed as left over, and is tried again on the next run.
        if (!QDir().mkpath(cartella) || nomeOccupato(cartella, nome)
            || !QFile::rename(f.filePath(), cartella + nome + QLatin1String(".xml")))
            esito.Rimaste << nome;
        else
            esito.Posate << nome;
    }
    return esito;
}

EsitoRiordino RiordinaFattureAllAvvio(AppContext &ctx)
{
    // Without a staging folder there is nothing to settle, so start-up does not have to ask for
    // the lock.
    if (!QDir(CartellaFattureInAttesa(ctx.PercorsoDati)).exists())
        return EsitoRiordino();
    if (!AcquisisciLock(ctx, ctx.Conn, QStringLiteral("TESDOC"))) {
        EsitoRiordino rinviato;
        // A refused lock is reported like an unreadable head: nothing was settled, and the files
        // wait for the next start or the next issue.
        rinviato.Letto = false;
        return rinviato;
    }
    EsitoRiordino esito = RiordinaFattureInAttesa(ctx);
    RilasciaLock(ctx, ctx.Conn, QStringLiteral("TESDOC"));
    return esito;
}
