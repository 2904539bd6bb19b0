// Code tables of the electronic invoice and their builder.
#include "einvoice/FEGlobal.h"

#include "data/AppContext.h"
#include "data/NatureIva.h"
#include "platform/Ansi.h"
#include "platform/AppPaths.h"

#include <QFile>
#include <QStringList>
#include <iterator>

namespace {

// Turns constant code and description rows and two comma-separated text files into lookup tables,
// and publishes them as one set. InitFEGlobal builds the whole set in a local object: the constant
// arrays go through tabellaFissa, the nature codes come from kNatureIva, and the two files go
// through tabellaDaFile, which uses campiCsv to split a line and senzaSpazi to trim its values.
// The finished set then replaces the static object inside tabelle(), which FEGlobal() hands out
// read-only. Until the first InitFEGlobal that object holds what vuote() made, so an earlier
// FEGlobal() call works but finds no codes.
struct Riga
{
    // Both members point to string literals, which live for the whole run, so nothing here is
    // owned or freed; tabellaFissa makes the QStrings.
    const char *key;
    const char *description;   // UTF-8
};

// The rows of the fixed tables, in the order every reader lists them. The
// texts are the format's own, odd spacing and shortened descriptions
// included: they are shown as they stand and must not be tidied.
const Riga enumTipoDocumentoRighe[] = {
    {"TD01", "Fattura"},
    {"TD04", "Nota di credito"},
    {"TD05", "Nota di debito"},
    {"TD07", "Fattura semplificata"},
    {"TD08", "Nota di Credito semplificata"},
    {"TD16", "integrazione fattura reverse charge interno"},
    {"TD17", "integrazione/autofattura per acquisto servizi dall'estero"},
    {"TD18", "integrazione per acquisto di beni intracomunitari"},
    {"TD19", "integrazione/autofattura per acquisto di beni ex art.17 c.2 DPR 633/72"},
    {"TD20", "autofattura per regolarizzazione e integrazione delle fatture (ex art.6 c.8 d.lgs. 471/97 o art.46 c.5 D.L. 331/93)"},
    {"TD21", "autofattura per splafonamento"},
    {"TD22", "estrazione beni da Deposito IVA"},
    {"TD23", "estrazione beni da Deposito IVA con versamento dell'IVA"},
    {"TD24", "fattura differita di cui all'art. 21, comma 4, lett. a)"},
    {"TD25", "fattura differita di cui all'art. 21, comma 4, terzo periodo lett. b)"},
    {"TD26", "cessione di beni ammortizzabili e per passaggi interni (ex art.36 DPR 633/72)"},
    {"TD27", "fattura per autoconsumo o per cessioni gratuite senza rivalsa"},
};

// A code is unique only within its own table: "S" is split payment here but a commission in
// enumCausalePagamentoRighe, so a code must be looked up in the table of its own element.
const Riga enumEsigibilitaIVARighe[] = {
    {"I", "IVA ad esigibilità immediata"},
    {"D", "IVA ad esigibilità differita"},
    {"S", "scissione dei pagamenti (Split Payment)"},
};

const Riga enumSocioUnicoRighe[] = {
    {"SU", "socio unico"},
    {"SM", "più soci"},
};

const Riga enumStatoLiquidazioneRighe[] = {
    {"LN", "NON in liquidazione"},
    {"LS", "in liquidazione"},
};

// tabellaFissa copies the texts untrimmed, so the blank at the end of RF08 reaches the table,
// whereas values read from the files lose theirs.
const Riga enumRegimeFiscaleRighe[] = {
    {"RF01", "Ordinario"},
    {"RF02", "Contribuenti minimi (art. 1, c.96-117, L. 244/2007)"},
    {"RF04", "Agricoltura e attività connesse e pesca"},
    {"RF05", "Vendita sali e tabacchi (art. 74, c.1, D.P.R."},
    {"RF06", "Commercio dei fiammiferi (art. 74, c.1, D.P.R."},
    {"RF07", "Editoria (art. 74, c.1, D.P.R. 633/1972)"},
    {"RF08", "Gestione di servizi di telefonia pubblica "},
    {"RF09", "Rivendita di documenti di trasporto pubblico e di sosta (art. 74, c.1, D.P.R. 633/1972)"},
    {"RF10", "Intrattenimenti, giochi e altre attività di cui alla tariffa allegata al D.P.R. n. 640/72"},
    {"RF11", "Agenzie di viaggi e turismo (art. 74-ter, D.P.R.633/1972)"},
    {"RF12", "Agriturismo (art. 5, c.2, L. 413/1991)"},
    {"RF13", "Vendite a domicilio (art. 25-bis, c.6, D.P.R.600/1973)"},
    {"RF14", "Rivendita di beni usati, di oggetti d’arte, d’antiquariato o da collezione (art. 36, D.L. 41/1995)"},
    {"RF15", "Agenzie di vendite all’asta di oggetti d’arte, antiquariato o da collezione (art. 40-bis, D.L. 41/1995)"},
    {"RF16", "IVA per cassa P.A. (art. 6, c.5, D.P.R. 633/1972);"},
    {"RF17", "IVA per cassa (art. 32-bis, D.L. 83/2012);"},
    {"RF18", "Altro"},
    {"RF19", "Forfettario (art.1, c. 54-89, L. 190/2014)"},
};

const Riga enumTipoRitenutaRighe[] = {
    {"RT01", "Persone fisiche"},
    {"RT02", "Persone giuridiche"},
};

const Riga enumTipoCassaRighe[] = {
    {"TC01", "Cassa Nazionale Previdenza e Assistenza Avvocati e Procuratori Legali"},
    {"TC02", "Cassa Previdenza Dottori Commercialisti"},
    {"TC03", "Cassa Previdenza e Assistenza Geometri"},
    {"TC04", "Cassa Nazionale Previdenza e Assistenza Ingegneri e Architetti Liberi Professionisti"},
    {"TC05", "Cassa Nazionale del Notariato"},
    {"TC06", "Cassa Nazionale Previdenza e Assistenza Ragionieri e Periti Commerciali"},
    {"TC07", "Ente Nazionale Assistenza Agenti e Rappresentanti di Commercio(ENASARCO)"},
    {"TC08", "Ente Nazionale Previdenza e Assistenza Consulenti del Lavoro(ENPACL)"},
    {"TC09", "Ente Nazionale Previdenza e Assistenza Medici (ENPAM)"},
    {"TC10", "Ente Nazionale Previdenza e Assistenza Farmacisti (ENPAF)"},
    {"TC11", "Ente Nazionale Previdenza e Assistenza Veterinari (ENPAV)"},
    {"TC12", "Ente Nazionale Previdenza e Assistenza Impiegati dell 'Agricoltura (ENPAIA)"},
    {"TC13", "Fondo Previdenza Impiegati Imprese di Spedizione e Agenzie Marittime"},
    {"TC14", "Istituto Nazionale Previdenza Giornalisti Italiani (INPGI)"},
    {"TC15", "Opera Nazionale Assistenza Orfani Sanitari Italiani (ONAOSI)"},
    {"TC16", "Cassa Autonoma Assistenza Integrativa Giornalisti Italiani (CASAGIT)"},
    {"TC17", "Ente Previdenza Periti Industriali e Periti Industriali Laureati (EPPI)"},
    {"TC18", "Ente Previdenza e Assistenza Pluricategoriale (EPAP)"},
    {"TC19", "Ente Nazionale Previdenza e Assistenza Biologi (ENPAB)"},
    {"TC20", "Ente Nazionale Previdenza e Assistenza Professione Infermieristica (ENPAPI)"},
    {"TC21", "Ente Nazionale Previdenza e Assistenza Psicologi (ENPAP)"},
    {"TC22", "INPS"},
};

// Key and description are the same text in each row, so a reader gets the same string from either.
// The last two keys contain blanks and a full stop; changing their wording changes the code, not
// just the label.
const Riga enumCodiceTipoRighe[] = {
    {"EAN", "EAN"},
    {"SSC", "SSC"},
    {"TARIC", "TARIC"},
    {"CPV", "CPV"},
    {"Codice Art. fornitore", "Codice Art. fornitore"},
    {"Codice Art. cliente", "Codice Art. cliente"},
};

const Riga enumTipoCessionePrestazioneRighe[] = {
    {"SC", "Sconto"},
    {"PR", "Premio"},
    {"AB", "Abbuono"},
    {"AC", "Spesa accessoria"},
};

const Riga enumCondizioniPagamentoRighe[] = {
    {"TP01", "Pagamento a rate"},
    {"TP02", "Pagamento completo"},
    {"TP03", "Pagamento in acconto"},
};

const Riga enumModalitaPagamentoRighe[] = {
    {"MP01", "contanti"},
    {"MP02", "assegno"},
    {"MP03", "assegno circolare"},
    {"MP04", "contanti presso Tesoreria"},
    {"MP05", "bonifico"},
    {"MP06", "vaglia cambiario"},
    {"MP07", "bollettino bancario"},
    {"MP08", "carta di pagamento"},
    {"MP09", "RID"},
    {"MP10", "RID utenze"},
    {"MP11", "RID veloce"},
    {"MP12", "Riba"},
    {"MP13", "MAV"},
    {"MP14", "quietanza erario stato"},
    {"MP15", "giroconto su conti di contabilità speciale"},
    {"MP16", "domiciliazione bancaria"},
    {"MP17", "domiciliazione postale"},
    {"MP18", "bollettino di c/c postale"},
    {"MP19", "SEPA Direct Debit"},
    {"MP20", "SEPA Direct Debit CORE"},
    {"MP21", "SEPA Direct Debit B2B"},
    {"MP22", "Trattenuta su somme già riscosse"},
    {"MP23", "PagoPA"},
};

// The letters are not continuous: F, J and K have no row, so a position in the table cannot be
// computed from the letter.
const Riga enumCausalePagamentoRighe[] = {
    {"A", "Prestazioni di lavoro autonomo rientranti nell’esercizio di arte o professione abituale."},
    {"B", "Utilizzazione economica, da parte dell’autore o dell’inventore, di opere dell’ingegno, di brevetti industriali e di processi, formule o informazioni relativi a esperienze acquisite in campo industriale, commerciale o scientifico."},
    {"C", "Utili derivanti da contratti di associazione in partecipazione e da contratti di cointeressenza, quando l’apporto è costituito esclusivamente dalla prestazione di lavoro."},
    {"D", "Utili spettanti ai soci promotori e ai soci fondatori delle società di capitali."},
    {"E", "Levata di protesti cambiari da parte dei segretari comunali."},
    {"G", "Indennità corrisposte per la cessazione di attività sportiva professionale."},
    {"H", "Indennità corrisposte per la cessazione dei rapporti di agenzia delle persone fisiche e delle società di persone, con esclusione delle somme maturate entro il 31.12.2003, già imputate per competenza e tassate come reddito d’impresa."},
    {"I", "Indennità corrisposte per la cessazione da funzioni notarili."},
    {"L", "Utilizzazione economica, da parte di soggetto diverso dall’autore o dall’inventore, di opere dell’ingegno, di brevetti industriali e di processi, formule e informazioni relative a esperienze acquisite in campo industriale, commerciale o scientifico."},
    {"M", "Prestazioni di lavoro autonomo non esercitate abitualmente, obblighi di fare, di non fare o permettere."},
    {"N", "Indennità di trasferta, rimborso forfetario di spese, premi e compensi erogati: .. nell’esercizio diretto di attività sportive dilettantistiche"},
    {"O", "Prestazioni di lavoro autonomo non esercitate abitualmente, obblighi di fare, di non fare o permettere, per le quali non sussiste l’obbligo di iscrizione alla gestione separata (Circ. Inps 104/2001)."},
    {"P", "Compensi corrisposti a soggetti non residenti privi di stabile organizzazione per l’uso o la concessione in uso di attrezzature industriali, commerciali o scientifiche che si trovano nel territorio dello"},
    {"Q", "Provvigioni corrisposte ad agente o rappresentante di commercio monomandatario."},
    {"R", "Provvigioni corrisposte ad agente o rappresentante di commercio plurimandatario."},
    {"S", "Provvigioni corrisposte a commissionario."},
    {"T", "Provvigioni corrisposte a mediatore."},
    {"U", "Provvigioni corrisposte a procacciatore di affari."},
    {"V", "Provvigioni corrisposte a incaricato per le vendite a domicilio e provvigioni corrisposte a incaricato per la vendita porta a porta e per la vendita ambulante di giornali quotidiani e periodici (L. 25.02.1987, n. 67)."},
    {"W", "Corrispettivi erogati nel 2013 per prestazioni relative a contratti d’appalto cui si sono resi applicabili le disposizioni contenute nell’art. 25-ter D.P.R. 600/1973."},
    {"X", "Canoni corrisposti nel 2004 da società o enti residenti, ovvero da stabili organizzazioni di società estere di cui all’art. 26-quater, c. 1, lett. a) e b) D.P.R. 600/1973, a società o stabili organizzazioni di società, situate in altro Stato membro dell’Unione Europea in presenza dei relativi requisiti richiesti, per i quali è stato effettuato nel 2006 il rimborso della ritenuta ai sensi dell’art. 4 D. Lgs. 143/2005."},
    {"Y", "Canoni corrisposti dal 1.01.2005 al 26.07.2005 da soggetti di cui al punto precedente."},
    {"Z", "Titolo diverso dai precedenti."},
};

const Riga enumTipoScontoMaggiorazioneRighe[] = {
    {"SC", "Sconto"},
    {"MG", "Maggiorazione"},
};

const Riga enumTipoResaRighe[] = {
    {"EXW", "Franco Fabbrica"},
    {"FCA", "Free Carrier - Franco Vettore (luogo convenuto)"},
    {"FAS", "Free Alongside Ship - Franco  Lungo  Bordo  (porto  di imbarco  convenuto)"},
    {"FOB", "Free On Board  - Franco  a Bordo  (porto  di imbarco  convenuto)"},
    {"CFR", "Cost and Freight - Costa  e Nolo  (porto  di destinazione  convenuto)"},
    {"CIF", "Cost, Insurance and Freight  - Costa,  Assicurazione  e Nolo (porto  di destinazione  convenuto)"},
    {"CPT", "Carriage Paid To - Trasporto  pagato  fino a (luogo di destinazione  convenuto)"},
    {"CIP", "Carriage and lnsurance Paid To - Trasporto   e Assicurazione  pagati fino a (luogo di destinazione  convenuto)"},
    {"DAF", "Delivered  At  Frontier  - Reso Frontiera   (luogo convenuto)"},
    {"DES", "Delivered Ex  Ship - Reso Ex  Ship (porto  di destinazione convenuto)"},
    {"DEQ", "Delivered Ex Quay - Reso Banchina  (porto  di destinazione  convenuto)"},
    {"DDU", "Delivered Duty Unpaid  - Reso Non  Sdoganato  (luogo di destinazione  convenuto)"},
    {"DDP", "Delivered Duty Paid - Reso Sdoganato  (luogo di destinazione  convenuto)"},
};
// Copies the rows from begin up to, but not including, end into a new table; equal pointers give
// an empty one.
std::shared_ptr<StringEnumCollection> tabellaFissa(const Riga *begin, const Riga *end)
{
    auto t = std::make_shared<StringEnumCollection>();
    // Add takes the description first, the reverse of the order in Riga: {"TD01", "Fattura"}
    // becomes Add("Fattura", "TD01"). Both are QString, so swapping them would still compile and
    // leave the table keyed by description. Codes are not tested for duplicates here as they are
    // in tabellaDaFile, so each array has to keep its own distinct.
    for (const Riga *r = begin; r != end; ++r)
        t->Add(QString::fromUtf8(r->description), QString::fromUtf8(r->key));
    return t;
}

// Takes the array by reference so that its length N is deduced: a row can be added to or removed
// from an array without a count to update. The call inside has two arguments and therefore picks
// the pointer overload.
template <size_t N>
std::shared_ptr<StringEnumCollection> tabellaFissa(const Riga (&righe)[N])
{
    return tabellaFissa(std::begin(righe), std::end(righe));
}

// The invoice shows the nature codes with the shorter texts of its own.
std::shared_ptr<StringEnumCollection> tabellaNature()
{
    // The rows follow the order of kNatureIva, so reordering that list also reorders the choices
    // shown from this table.
    auto t = std::make_shared<StringEnumCollection>();
    for (const NaturaIva &n : kNatureIva)
        t->Add(QString::fromUtf8(n.testoFattura()), QString::fromUtf8(n.codice));
    return t;
}

// Splits one line into its comma-separated fields. A field may be enclosed
// in double quotes, which are not part of the value and make a comma inside
// them part of the field ("" inside quotes is one quote).
QStringList campiCsv(const QString &line)
{
    QStringList fields;
    QString field;
    // True between an opening and a closing quote; while it is set a comma is ordinary text. For
    // example, "a ""b"", c",X gives the two fields a "b", c and X.
    bool inQuotes = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                // The bound is tested before looking ahead, since a quote may be the last
                // character of the line; there it simply closes the field.
                if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    // Steps over the second quote of the pair. Otherwise the next pass would take
                    // it for the closing quote, and a later comma would split the field.
                    ++i;
                } else {
                    // Closing the quotes does not end the field: text up to the next comma is
                    // still added to it.
                    inQuotes = false;
                }
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            // A quote opens a quoted stretch wherever it stands, not only at the start of a field,
            // so blanks before it do no harm: they are collected like other text and senzaSpazi
            // removes them later.
            inQuotes = true;
        } else if (c == QLatin1Char(',')) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field has no comma after it, so it is added here. The result therefore has one
    // field more than the commas outside quotes: an empty line gives one empty field, and "RM,"
    // gives RM and an empty one.
    fields << field;
    return fields;
}

// Blanks (spaces, tabs) around a value go: the files are written by hand.
QString senzaSpazi(const QString &value)
{
    // Moves two indexes inwards and copies once at the end. A blank, RM and a tab make four
    // characters: start goes to 1, end to 3, and mid(1, 2) is RM. If the value is all blanks,
    // start meets end, the second loop does not run and the result is empty.
    qsizetype start = 0;
    qsizetype end = value.size();
    while (start < end && (value.at(start) == QLatin1Char(' ') || value.at(start) == QLatin1Char('\t')))
        ++start;
    while (end > start && (value.at(end - 1) == QLatin1Char(' ') || value.at(end - 1) == QLatin1Char('\t')))
        --end;
    return value.mid(start, end - start);
}

// Reads a two-field file into a new table, in file order. Blank lines and
// lines without exactly two fields or with an empty code are skipped; a code
// already in the table keeps its first row. A missing or unreadable file
// gives an empty table.
std::shared_ptr<StringEnumCollection> tabellaDaFile(const QString &folder, const QString &name, bool codicePrima)
{
    auto t = std::make_shared<StringEnumCollection>();
    // An empty folder means no file is looked for at all; the fallback to the default folder
    // belongs to the AppContext overload of InitFEGlobal.
    if (folder.isEmpty())
        return t;
    QFile f(AppPaths::findFile(folder, name));
    if (!f.open(QIODevice::ReadOnly))
        return t;
    // The files are decoded by FromAnsi, while the constant rows are UTF-8. The file is opened
    // without the Text flag, so the carriage returns of CRLF line ends are still in the text and
    // are removed below.
    const QString text = FromAnsi(f.readAll());
    // Lines are cut before quotes are looked at, so a quoted field cannot run over a line end.
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Each line is taken by value because chop changes it and the list is const.
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // trimmed only serves the test; the line goes on to campiCsv with its blanks.
        if (line.trimmed().isEmpty())
            continue;
        const QStringList fields = campiCsv(line);
        // An unquoted comma inside a name makes a third field and drops the line: a name such as
        // "Corea, Repubblica di" needs its quotes. No line is treated as a heading, so one with
        // two column titles would become a row.
        if (fields.size() != 2)
            continue;
        // The quotes are already gone, so blanks that stood inside them are trimmed too. This has
        // to come before the tests below, or a code followed by a blank would count as a different
        // code.
        const QString first = senzaSpazi(fields.at(0));
        const QString second = senzaSpazi(fields.at(1));
        // codicePrima tells which column holds the code: with true, "RM,Roma" gives key RM; with
        // false, "Italia,IT" gives key IT. The references point to first or second and are valid
        // only within this pass.
        const QString &key = codicePrima ? first : second;
        const QString &description = codicePrima ? second : first;
        // Only the code is required; a row with an empty description is still added.
        if (key.isEmpty() || t->Exists(key))
            continue;
        t->Add(description, key);
    }
    return t;
}

// Gives all seventeen members the same empty table. They can share it because they point to a
// const collection, so no reader can add a row through them. A new member of FECodeTables must be
// listed here too, or it is a null pointer until the first InitFEGlobal.
FECodeTables vuote()
{
    const auto empty = std::make_shared<const StringEnumCollection>();
    FECodeTables t;
    // The list holds the addresses of the members, so the assignment sets the members of t rather
    // than copies of them.
    for (FECodeTables::Table *p : {&t.enumTipoDocumento, &t.enumNatura, &t.enumEsigibilitaIVA, &t.enumSocioUnico,
                                   &t.enumStatoLiquidazione, &t.enumRegimeFiscale, &t.enumTipoRitenuta,
                                   &t.enumTipoCassa, &t.enumCodiceTipo, &t.enumTipoCessionePrestazione,
                                   &t.enumCondizioniPagamento, &t.enumModalitaPagamento, &t.enumCausalePagamento,
                                   &t.enumTipoScontoMaggiorazione, &t.enumTipoResa, &t.enumPaesi, &t.enumProvince})
        *p = empty;
    return t;
}

// The static is built by the first call, whoever makes it, so the tables exist even for code that
// runs during the start-up of another source file.
FECodeTables &tabelle()
{
    static FECodeTables t = vuote();
    return t;
}

} // namespace

// The reference is to the set itself, not to one build: after a rebuild it shows the new tables. A
// caller that needs one table to stay unchanged must copy its shared pointer.
const FECodeTables &FEGlobal() { return tabelle(); }

// Can be called again, for instance when the data folder changes: both files are then read afresh.
// An empty dataFolder leaves countries and provinces empty and still fills the other fifteen
// tables.
void InitFEGlobal(const QString &dataFolder)
{
    // The members start as null pointers, not as the empty tables of vuote(), so each one has to
    // be assigned below before the set is published.
    FECodeTables t;
    t.enumTipoDocumento = tabellaFissa(enumTipoDocumentoRighe);
    t.enumNatura = tabellaNature();
    t.enumEsigibilitaIVA = tabellaFissa(enumEsigibilitaIVARighe);
    t.enumSocioUnico = tabellaFissa(enumSocioUnicoRighe);
    t.enumStatoLiquidazione = tabellaFissa(enumStatoLiquidazioneRighe);
    t.enumRegimeFiscale = tabellaFissa(enumRegimeFiscaleRighe);
    t.enumTipoRitenuta = tabellaFissa(enumTipoRitenutaRighe);
    t.enumTipoCassa = tabellaFissa(enumTipoCassaRighe);
    t.enumCodiceTipo = tabellaFissa(enumCodiceTipoRighe);
    t.enumTipoCessionePrestazione = tabellaFissa(enumTipoCessionePrestazioneRighe);
    t.enumCondizioniPagamento = tabellaFissa(enumCondizioniPagamentoRighe);
    t.enumModalitaPagamento = tabellaFissa(enumModalitaPagamentoRighe);
    t.enumCausalePagamento = tabellaFissa(enumCausalePagamentoRighe);
    t.enumTipoScontoMaggiorazione = tabellaFissa(enumTipoScontoMaggiorazioneRighe);
    t.enumTipoResa = tabellaFissa(enumTipoResaRighe);
    // The flag follows the column order of each file: the name comes first here, the code first in
    // the provinces.
    t.enumPaesi = tabellaDaFile(dataFolder, QString::fromLatin1(kFilePaesiFE), false);
    t.enumProvince = tabellaDaFile(dataFolder, QString::fromLatin1(kFileProvinceFE), true);
    // Publishing is the last step, so a reader called while the tables are being built still gets
    // the complete previous set. The old tables are released here unless someone else holds them.
    tabelle() = std::move(t);
}

void InitFEGlobal(const AppContext &ctx)
{
    // The argument is a folder, so this calls the other overload, which does all the work. ctx is
    // used only during the call: a later change of PercorsoDati has no effect until InitFEGlobal
    // runs again.
    InitFEGlobal(ctx.PercorsoDati.isEmpty() ? AppPaths::dataFolder() : ctx.PercorsoDati);
}
