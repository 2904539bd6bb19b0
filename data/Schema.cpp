// Table definitions of the shop database.
#include "data/Schema.h"

namespace Schema {

namespace {

using J = JetType;

// Column shorthands, one per declared type.
Colonna testo(const char *n, int w, int passo = 0) { return {n, J::Text, w, false, nullptr, false, passo}; }
// The braces fill Colonna by position: name, type, width, NOT NULL, default, primary key, step. A
// field inserted in the middle of the struct would shift the values here and in the columns
// written out in full below.
Colonna testoNN(const char *n, int w) { return {n, J::Text, w, true, nullptr, false, 0}; }
Colonna memo(const char *n) { return {n, J::Memo, 0, false, nullptr, false, 0}; }
Colonna intero(const char *n, int passo = 0) { return {n, J::Long, 0, false, nullptr, false, passo}; }
// A whole-number key that is no counter, so whoever adds a row supplies its value.
Colonna chiave(const char *n) { return {n, J::Long, 0, true, nullptr, true, 0}; }
// The primary key flag stays false because the counter type brings its own key; setting it would
// make definizioneColonna write PRIMARY KEY a second time.
Colonna contatore(const char *n) { return {n, J::Counter, 0, false, nullptr, false, 0}; }
Colonna singolo(const char *n, int passo = 0) { return {n, J::Single, 0, false, nullptr, false, passo}; }
Colonna valuta(const char *n, int passo = 0) { return {n, J::Currency, 0, false, nullptr, false, passo}; }
Colonna data(const char *n, int passo = 0) { return {n, J::DateTime, 0, false, nullptr, false, passo}; }
// NOT NULL and default are left unset because definizioneColonna does not look at them for a
// yes/no column.
Colonna sino(const char *n, int passo = 0) { return {n, J::YesNo, 0, false, nullptr, false, passo}; }

// Order matters twice: tables stand in the order the upgrade creates them, and columns in the
// order CREATE TABLE lists them. A column added in a later release needs its step number, or it
// would count as part of the table as first created.
std::vector<Tabella> costruisci()
{
    std::vector<Tabella> t;

    t.push_back({"VERSIONE",
                 {intero("VE_MAJOR"), intero("VE_MINOR"), intero("VE_REVISION"), data("VE_U_MOD")},
                 {{"VE_CHIAVE", "VE_MAJOR, VE_MINOR, VE_REVISION"}}});

    // Held in a local variable because the nine price columns are appended by a loop and two more
    // columns must follow them.
    Tabella articoli{"ARTICOLI",
                     {testo("AR_CODICE", 30), testo("AR_BARCODE", 30), testo("AR_DESCRIZIONE", 100), memo("AR_SCHEDA"),
                      testo("AR_FOTO", 255), testo("AR_CAT1", 4), testo("AR_CAT2", 4), testo("AR_UDM", 3),
                      testo("AR_IVA", 5), intero("AR_FORNITORE"), testo("AR_CODARTFOR", 30), valuta("AR_COSTO")},
                     {{"AR_CHIAVE", "AR_CODICE"}}};
    static const char *const prezzi[] = {"AR_P1", "AR_P2", "AR_P3", "AR_P4", "AR_P5", "AR_P6", "AR_P7", "AR_P8", "AR_P9"};
    for (const char *p : prezzi)
        articoli.colonne.push_back(valuta(p));
    articoli.colonne.push_back(data("AR_U_MOD"));
    // With step 30 this column is left out of CREATE TABLE and comes only through ALTER TABLE.
    articoli.colonne.push_back(sino("AR_ISSERVICE", 30));
    t.push_back(articoli);

    // The counter is already a key by itself; CM1_CHIAVE is declared besides it as a named unique
    // index.
    t.push_back({"CATMER1", {contatore("CM1_ID"), testo("CM1_DESCRIZIONE", 30)}, {{"CM1_CHIAVE", "CM1_ID"}}});
    t.push_back({"CATMER2", {contatore("CM2_ID"), testo("CM2_DESCRIZIONE", 30)}, {{"CM2_CHIAVE", "CM2_ID"}}});

    // Created with four columns; DOC_INCASSO joins at step 21 and DOC_TIPODOCFE at step 42.
    t.push_back({"DOCUMENTI",
                 {testo("DOC_CODICE", 1), testo("DOC_DESCRIZIONE", 25), testo("DOC_CAUSALEDEFAULT", 50),
                  sino("DOC_PAGAMENTO"), intero("DOC_INCASSO", 21), testo("DOC_TIPODOCFE", 4, 42)},
                 {{"DOC_CHIAVE", "DOC_CODICE"}}});

    t.push_back({"CAUSALI",
                 {contatore("CAU_ID"), testo("CAU_DESCRIZIONE", 50), testo("CAU_CLIFOR", 1), testo("CAU_DOC", 4),
                  testo("CAU_DOCEXT", 10), sino("CAU_CARICO"), sino("CAU_VALORECOSTO"), sino("CAU_MOD_COS_MED", 16),
                  testo("CAU_TOTALEDIVERSO", 1, 29)},
                 {{"CAU_CHIAVE", "CAU_ID"}}});

    // The key covers both columns, so a CAM_CAU_ID may recur with different CAM_TM_CODICE values,
    // but each pair stands once.
    t.push_back({"CAUMAG", {intero("CAM_CAU_ID"), intero("CAM_TM_CODICE"), intero("CAM_SEGNO")},
                 {{"CAM_CHIAVE", "CAM_CAU_ID, CAM_TM_CODICE"}}});

    // MG_PR_ULT_CAR, the cost of the last load, is written by every stock
    // movement; it is part of the table as created, and databases whose
    // MAGAZZINO lacks it get it from step 6 of the upgrade.
    t.push_back({"MAGAZZINO",
                 {intero("MG_TIPOMAG"), testo("MG_CODICE", 30), singolo("MG_QUANTI"), valuta("MG_PR_MED_CAR"),
                  valuta("MG_PR_MED_SCA"), data("MG_U_MOD"), valuta("MG_PR_ULT_CAR")},
                 {{"MG_CHIAVE", "MG_TIPOMAG, MG_CODICE"}}});

    t.push_back({"TIPOMAG", {intero("TM_CODICE"), testo("TM_CODDESCRIZIONE", 20), testo("TM_CODDESCBREVE", 20)},
                 {{"TM_CHIAVE", "TM_CODICE"}}});

    // UT_ADMIN is written out in full because sino takes no default. The "0" is kept in the
    // definition, but definizioneColonna does not print it for a yes/no column.
    t.push_back({"UTENTI",
                 {testo("UT_UTENTE", 10), testo("UT_PASSWORD", 255), {"UT_ADMIN", J::YesNo, 0, false, "0", false, 0}},
                 {{"UT_CHIAVE", "UT_UTENTE"}}});

    t.push_back({"PERMESSI", {testo("PE_UTENTE", 10), testo("PE_NOME", 20)}, {{"PE_CHIAVE", "PE_UTENTE, PE_NOME"}}});

    // The key's name starts with INV_ while the columns start with IN_; a lookup of the index by
    // name must use this spelling.
    t.push_back({"INVENTARIO", {testo("IN_CODICE", 30), singolo("IN_Q_CONT"), data("IN_U_MOD")},
                 {{"INV_CHIAVE", "IN_CODICE"}}});

    t.push_back({"LOCKS", {testo("LK_COMPUTER", 64), testo("LK_USER", 10), testo("LK_TABLE", 30), data("LK_U_MOD")}, {}});

    // The key is declared on the column itself by chiave, so the list of indexes is empty.
    t.push_back({"CAUSALICASSA",
                 {chiave("CC_CODE"), testo("CC_TIPO", 1), testo("CC_DESCRIZIONE", 30), testo("CC_CLI_FOR", 1)}, {}});

    t.push_back({"MEZZI",
                 {chiave("ME_CODE"), testo("ME_DESCRIZIONE", 50), intero("ME_GIORNISCADENZA"), testo("ME_MP", 4, 37)}, {}});

    t.push_back({"CASSA",
                 {contatore("CA_ID"), testo("CA_TIPO", 1), intero("CA_CAUSALE"), data("CA_DATA"), intero("CA_CLI_FOR_ID"),
                  testo("CA_DESCRIZIONE", 100), testo("CA_TIPODOC", 2), intero("CA_NUMDOC"), testo("CA_LETT_DOC", 5),
                  data("CA_DATDOC"), intero("CA_DOC_ID"), valuta("CA_IMPORTO"), intero("CA_MEZPAG"), data("CA_SCADENZA"),
                  sino("CA_PAGATO"), testo("CA_NOTA", 100), testo("CA_USER", 10), data("CA_U_MOD"),
                  data("CA_DATAPAG", 24)},
                 {}});

    // NOT NULL and the unique index together make MP_CODICE identify a row, though it is not
    // declared PRIMARY KEY.
    t.push_back({"MODALITAPAGAMENTOFE", {testoNN("MP_CODICE", 4), testo("MP_DESCRIZIONE", 50)},
                 {{"IX_MODALITAPAGAMENTOFE", "MP_CODICE"}}});

    // NA_CODICE is created two characters wide and NOT NULL; the 2021 codes
    // ("N2.1" ...) need five, which the upgrade's migration F gives it.
    t.push_back({"NATURA", {testoNN("NA_CODICE", 2), testo("NA_DESCRIZIONE", 250)}, {}});

    // The five tables only the template brings.
    t.push_back({"CLIENTI",
                 {contatore("CLI_ID"), testo("CLI_RAGSOC", 50), testo("CLI_RAGSOC2", 50), testo("CLI_INDIRIZZO", 50),
                  testo("CLI_CAP", 7), testo("CLI_CITTA", 50), testo("CLI_NAZIONE", 2), testo("CLI_CODFIS", 20),
                  testo("CLI_PARTIVA", 20), testo("CLI_TEL", 30), testo("CLI_CELL", 30), testo("CLI_MAIL", 100),
                  testo("CLI_SITO", 100), memo("CLI_NOTE"), data("CLI_U_MOD"),
                  sino("CLI_ISCLI", 8), sino("CLI_ISFOR", 8), intero("CLI_LIS", 8), testo("CLI_IVA", 5, 8),
                  testo("CLI_PAGAMENTO", 100, 8), singolo("CLI_SCONTO", 28), testo("CLI_IDUNI", 7, 31),
                  {"CLI_FATELE", J::YesNo, 0, false, "0", false, 31}, testo("CLI_RESFISC", 2, 31),
                  testo("CLI_PEC", 255, 31), testo("CLI_ESIGIVA", 1, 31),
                  {"CLI_ISAZIENDA", J::YesNo, 0, false, "0", false, 32}, testo("CLI_PROVINCIA", 2, 43)},
                 {},
                 true});

    // Built in pieces like ARTICOLI: the fixed columns first, then three groups of five, then the
    // columns in aggiunte.
    Tabella tesdoc{"TESDOC",
                   {contatore("TD_ID"), testo("TD_TIPO", 1), intero("TD_NUMERO"), testo("TD_LETT", 4), data("TD_DATDOC"),
                    testo("TD_CAUSALE", 50), testo("TD_PAGAMENTO", 100), testo("TD_TRASPORTO", 100), intero("TD_COLLI"),
                    testo("TD_ASPETTO", 100), sino("TD_DDTVENDITA"), sino("TD_DDTFATTURATO"), memo("TD_NOTE"),
                    intero("TD_CLI_ID"), testo("TD_RAGSOC", 50), testo("TD_RAGSOC2", 50), testo("TD_INDIRIZZO", 50),
                    testo("TD_CAP", 7), testo("TD_CITTA", 50), testo("TD_NAZIONE", 100), testo("TD_CODFIS", 20),
                    testo("TD_PARTIVA", 20), valuta("TD_IMPONIBILE"), valuta("TD_IVA"), valuta("TD_TOTALE")},
                   {},
                   true};
    static const char *const codiva[] = {"TD_CODIVA1", "TD_CODIVA2", "TD_CODIVA3", "TD_CODIVA4", "TD_CODIVA5"};
    static const char *const imponibile[] = {"TD_IMPONIBILE1", "TD_IMPONIBILE2", "TD_IMPONIBILE3", "TD_IMPONIBILE4",
                                             "TD_IMPONIBILE5"};
    static const char *const iva[] = {"TD_IVA1", "TD_IVA2", "TD_IVA3", "TD_IVA4", "TD_IVA5"};
    // Each group is completed before the next begins, so the order is the five codes, the five
    // TD_IMPONIBILE columns, then the five TD_IVA columns, not one triple per rate.
    for (const char *c : codiva)
        tesdoc.colonne.push_back(testo(c, 5));
    for (const char *c : imponibile)
        tesdoc.colonne.push_back(valuta(c));
    for (const char *c : iva)
        tesdoc.colonne.push_back(valuta(c));
    // TD_U_MOD has step 0 and so belongs to the table as created; it stands here only because it
    // follows the numbered groups. The others carry steps from 9 to 51, in rising order.
    const Colonna aggiunte[] = {
        data("TD_U_MOD"),
        testo("TD_TIPODOCEXT", 1, 9), testo("TD_NUMDOCEXT", 10, 9), data("TD_DATDOCEXT", 9),
        testo("TD_DESTINAZIONE", 255, 23),
        testo("TD_IDUNI", 7, 33), testo("TD_ESIGIVA", 1, 33), data("TD_DATAFATELE", 33), testo("TD_NOMEFATELE", 255, 33),
        testo("TD_ORDNUMPA", 20, 33), data("TD_DATORDPA", 33), testo("TD_NUMITEMPA", 20, 33),
        testo("TD_COMMESSA", 100, 33), testo("TD_CUP", 15, 33), testo("TD_CIG", 15, 33),
        testo("TD_TIPORIF", 30, 34), testo("TD_PROVINCIA", 2, 44), intero("TD_CHIUSURA", 47),
        testo("TD_MATRICOLA", 13, 48),
        // Where the document's fiscal receipt stands with the printer, and
        // when it was last sent (documents/ScontrinoDocumento).
        intero("TD_STATOSCONTRINO", 51), data("TD_INVIOSCONTRINO", 51),
    };
    for (const Colonna &c : aggiunte)
        tesdoc.colonne.push_back(c);
    t.push_back(tesdoc);

    t.push_back({"RIGDOC",
                 {contatore("RD_ID"), intero("RD_TD_ID"), intero("RD_NUMRIG"), testo("RD_CODART", 30),
                  testo("RD_DESART", 100), testo("RD_CODIVA", 30), singolo("RD_QUAART"), valuta("RD_PREZZO"),
                  singolo("RD_SCONTO"), valuta("RD_TOTALE"), valuta("RD_COSMED"), data("RD_U_MOD"), intero("RD_NUMDDT"),
                  testo("RD_UTENTE", 10, 12)},
                 {},
                 true});

    // IV_NATURA is added two characters wide (step 38) and widened to five
    // by migration F; the definition here is the one step 38 adds.
    t.push_back({"IVA",
                 {contatore("IV_ID"), testo("IV_CODICE", 5), testo("IV_DESCRIZIONE", 50), singolo("IV_ALIQUOTA"),
                  testo("IV_NOTE", 255), {"IV_REPARTO", J::Long, 0, false, "1", false, 15}, testo("IV_NATURA", 2, 38)},
                 {},
                 true});

    // Some names are in mixed case, such as AZ_Nome. The lookup colonna() ignores case, but the
    // statements built from here carry the spelling as written. The table has no counter, so
    // contatoreDi gives nullptr for it.
    t.push_back({"CONFIGURAZIONE",
                 {testo("AZ_Nome", 100), testo("AZ_ATTIVITA", 100), testo("AZ_Indirizzo", 100), testo("AZ_CAP", 10),
                  testo("AZ_CITTA", 100), testo("AZ_Tel", 50), testo("AZ_Fax", 50), testo("AZ_MailSito", 255),
                  testo("AZ_PARTIVA", 11), testo("AZ_CF", 16),
                  {"AZ_PREZZIIVATI", J::YesNo, 0, false, "0", false, 14},
                  {"AZ_FEABIL", J::YesNo, 0, false, "0", false, 35}, testo("AZ_SEDEINDIRIZZO", 60, 35),
                  testo("AZ_SEDECAP", 5, 35), testo("AZ_SEDECOMUNE", 60, 35), testo("AZ_SEDEPROVINCIA", 2, 35),
                  testo("AZ_PROVINCIAREA", 2, 35), testo("AZ_NUMEROREA", 20, 35), testo("AZ_CODICEDEST", 7, 35),
                  valuta("AZ_CAPITALESOC", 35), testo("AZ_SOCIOUNICO", 1, 35), testo("AZ_LIQUIDAZIONE", 1, 35),
                  testo("AZ_REGIMEFISCALE", 4, 35), testo("AZ_PEC", 255, 35)},
                 {},
                 true});
    return t;
}

} // namespace

const std::vector<Tabella> &tabelle()
{
    // Built at the first call and never changed afterwards, so the pointers that tabella, colonna
    // and contatoreDi take from this list stay valid until the program ends. The language
    // guarantees that concurrent first calls build it only once.
    static const std::vector<Tabella> t = costruisci();
    return t;
}

// Walks the list and compares names without regard to case, so "articoli" finds ARTICOLI. The
// result points into the shared list and must not be deleted; an unknown name gives nullptr.
const Tabella *tabella(const QString &nome)
{
    for (const Tabella &t : tabelle())
        if (nome.compare(QLatin1String(t.nome), Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// Finds the table first, then searches its columns. A nullptr means that either the table or the
// column is unknown; a caller who must tell the two apart has to ask tabella as well.
const Colonna *colonna(const QString &nomeTabella, const QString &nomeColonna)
{
    const Tabella *t = tabella(nomeTabella);
    if (!t)
        return nullptr;
    for (const Colonna &c : t->colonne)
        if (nomeColonna.compare(QLatin1String(c.nome), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// Joins name, type and constraints in a fixed order. CC_CODE becomes its name and type followed by
// " NOT NULL PRIMARY KEY", and IV_REPARTO ends in " DEFAULT 1". The server flag changes the type's
// spelling only, not the constraints.
QString definizioneColonna(const Colonna &c, bool server)
{
    QString s = QLatin1String(c.nome) + QLatin1Char(' ')
        + (server ? DbTypes::serverColumnSql(c.tipo, c.dimensione) : DbTypes::columnSql(c.tipo, c.dimensione));
    // A yes/no column is already NOT NULL with a default of its own.
    if (c.tipo != JetType::YesNo) {
        if (c.notNull)
            s += QStringLiteral(" NOT NULL");
        // The default goes into the statement exactly as stored, so a text default would have to
        // carry its own SQL quotes.
        if (c.predefinito)
            s += QStringLiteral(" DEFAULT ") + QLatin1String(c.predefinito);
    }
    if (c.chiavePrimaria)
        s += QStringLiteral(" PRIMARY KEY");
    return s;
}

// Columns with a step are left out: MEZZI is created with three of its four columns, and ME_MP
// waits for step 37. The keys in indici are not part of this statement and need creaIndiceSql,
// once the table exists.
QString creaTabellaSql(const Tabella &t, bool server)
{
    QStringList defs;
    for (const Colonna &c : t.colonne)
        if (c.passo == 0)
            defs << QStringLiteral("    ") + definizioneColonna(c, server);
    // The statement has no IF NOT EXISTS, so running it on a database that already has the table
    // is an error.
    return QStringLiteral("CREATE TABLE ") + QLatin1String(t.nome) + QStringLiteral(" (\n") + defs.join(QStringLiteral(",\n"))
        + QStringLiteral("\n)");
}

// For the first key of ARTICOLI this gives "CREATE UNIQUE INDEX AR_CHIAVE ON ARTICOLI
// (AR_CODICE)". The index must belong to the table passed with it, as nothing here checks that.
// Without IF NOT EXISTS, a second run fails.
QString creaIndiceSql(const Tabella &t, const Indice &i)
{
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(i.unico ? QStringLiteral("UNIQUE ") : QString(), QLatin1String(i.nome), QLatin1String(t.nome),
             QLatin1String(i.colonne));
}

// Does not look at the column's step, so the caller picks the columns that are due. SQLite refuses
// to add a PRIMARY KEY column, or a NOT NULL one without a default; no column with a step sets
// either flag, and a new one should keep to that.
QString aggiungiColonnaSql(const QString &nomeTabella, const Colonna &c, bool server)
{
    return QStringLiteral("ALTER TABLE ") + nomeTabella + QStringLiteral(" ADD COLUMN ") + definizioneColonna(c, server);
}

// Returns the first counter found, which is enough because no table here declares more than one.
// Tables keyed by chiave or by a unique index alone, such as MEZZI and ARTICOLI, give nullptr.
const Colonna *contatoreDi(const Tabella &t)
{
    for (const Colonna &c : t.colonne)
        if (c.tipo == JetType::Counter)
            return &c;
    return nullptr;
}

QStringList indiciPrestazioni()
{
    // Each row holds the index name, the table and the columns. Column order counts: IX_RD_TD_ID
    // finds the rows of one RD_TD_ID already in RD_NUMRIG order, but does not help a search by
    // RD_NUMRIG alone. IX_CLI_RAGSOC and IX_CLI_ELENCO use CLI_ISCLI and CLI_ISFOR, which step 8
    // adds, so the statements must run after that step.
    static const char *const indici[][3] = {
        // Article lookup by barcode, the supplier-list import by the
        // supplier's code, the article search by description.
        {"IX_AR_BARCODE", "ARTICOLI", "AR_BARCODE"},
        {"IX_AR_FORNITORE", "ARTICOLI", "AR_FORNITORE, AR_CODARTFOR"},
        {"IX_AR_DESCRIZIONE", "ARTICOLI", "AR_DESCRIZIONE"},
        // The list of units used (one index step per unit).
        {"IX_AR_UDM", "ARTICOLI", "AR_UDM"},
        // Customers by name (type-ahead, lists in name order; the flags
        // let the customer and supplier lists read the index alone), by
        // fiscal code and VAT number (the same-customer check).
        {"IX_CLI_RAGSOC", "CLIENTI", "CLI_RAGSOC, CLI_RAGSOC2, CLI_ISCLI, CLI_ISFOR"},
        // The customer search: its order with every column it shows and
        // filters on, so its list is read from the index alone, in order.
        {"IX_CLI_ELENCO", "CLIENTI",
         "CLI_RAGSOC, CLI_RAGSOC2, CLI_INDIRIZZO, CLI_CAP, CLI_CITTA, CLI_NAZIONE, CLI_CODFIS, CLI_PARTIVA, CLI_TEL, "
         "CLI_CELL, CLI_MAIL, CLI_ISCLI, CLI_ISFOR"},
        {"IX_CLI_PARTIVA", "CLIENTI", "CLI_PARTIVA"},
        {"IX_CLI_CODFIS", "CLIENTI", "CLI_CODFIS"},
        // Documents: the next number per type and series, date ranges, a
        // customer's documents, stock movements by causal.
        {"IX_TD_TIPO", "TESDOC", "TD_TIPO, TD_LETT, TD_DATDOC"},
        {"IX_TD_DATDOC", "TESDOC", "TD_DATDOC"},
        // The document search's order: its first rows come without sorting
        // every document first.
        {"IX_TD_RICERCA", "TESDOC", "TD_TIPO, TD_DATDOC, TD_NUMERO, TD_LETT"},
        {"IX_TD_CLI_ID", "TESDOC", "TD_CLI_ID"},
        {"IX_TD_CAUSALE", "TESDOC", "TD_CAUSALE"},
        // The lists of texts used before (payment, transport, appearance).
        {"IX_TD_PAGAMENTO", "TESDOC", "TD_PAGAMENTO"},
        {"IX_TD_TRASPORTO", "TESDOC", "TD_TRASPORTO"},
        {"IX_TD_ASPETTO", "TESDOC", "TD_ASPETTO"},
        {"IX_RD_TD_ID", "RIGDOC", "RD_TD_ID, RD_NUMRIG"},
        {"IX_RD_CODART", "RIGDOC", "RD_CODART"},
        {"IX_RD_NUMDDT", "RIGDOC", "RD_NUMDDT"},
        {"IX_CAU_DESCRIZIONE", "CAUSALI", "CAU_DESCRIZIONE"},
        {"IX_IV_CODICE", "IVA", "IV_CODICE"},
        {"IX_MG_CODICE", "MAGAZZINO", "MG_CODICE"},
        // Cash book: a document's entries, date ranges, a party's entries.
        {"IX_CA_DOC_ID", "CASSA", "CA_DOC_ID"},
        {"IX_CA_DATA", "CASSA", "CA_DATA"},
        {"IX_CA_SCADENZA", "CASSA", "CA_SCADENZA"},
        {"IX_CA_CLI_FOR_ID", "CASSA", "CA_CLI_FOR_ID"},
    };
    QStringList out;
    // None of these is UNIQUE, so repeated values, such as two articles with one barcode, do not
    // stop the index from being built. IF NOT EXISTS compares the name only: changing the columns
    // of an index above has no effect on a database that already has it, unless the index gets a
    // new name or is dropped first.
    for (const auto &i : indici)
        out << QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                   .arg(QLatin1String(i[0]), QLatin1String(i[1]), QLatin1String(i[2]));
    return out;
}

} // namespace Schema
