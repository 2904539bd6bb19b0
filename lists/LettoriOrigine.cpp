// Readers of supplier files into the in-memory database.
#include "lists/LettoriOrigine.h"

#include "lists/ScorriXml.h"
#include "lists/lettorexls/Protocollo.h"

#include "data/modAdoCommon.h"
#include "platform/Ansi.h"
#include "platform/Database.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include <mdbtools.h>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <sqlite3.h>

namespace {

// Loads workbooks, delimited text and Access databases into tables of an SQLite connection, so
// that the import can read them all by SQL. RegistraLettoriOrigine ties one reader to each
// connection kind. The .xls, text and Access readers store their rows through Caricatore, which
// keeps one transaction around the whole load; the .xlsx reader streams each sheet with
// CaricaFoglioXlsx inside a transaction of its own. Column names come from nomiColonne in all
// four, and workbook dates become day numbers counted from this constant. A reader that fails
// returns false with the reason in its error text.
const QDate kEpocaSeriale(1899, 12, 30);   // day 0 of the workbooks' serial dates

QString testoFile(const QString &path)
{
    return QStringLiteral("Il file ") + path;
}

// Whole numbers that a double holds exactly go in as integers.
QVariant numero(double d)
{
    // The limit is 2 to the 53rd, below which a double holds whole numbers without gaps. So 12.0
    // is stored as the integer 12, while 12.5 or a larger number stays a double.
    if (d == std::floor(d) && std::fabs(d) < 9007199254740992.0)
        return QVariant(qint64(d));
    return QVariant(d);
}

// The date gives the whole days since the epoch and the time gives the fraction: 1900-01-01 at
// 12:00 is 2 days plus 43,200,000 of 86,400,000 milliseconds, so 2.5. Through numero a date at
// midnight becomes an integer. An invalid date gives a null value, which the callers drop like an
// empty cell.
QVariant serialeDi(const QDateTime &dt)
{
    if (!dt.isValid())
        return QVariant();
    const double giorni = kEpocaSeriale.daysTo(dt.date()) + dt.time().msecsSinceStartOfDay() / 86400000.0;
    return numero(giorni);
}

QString testoCella(const QVariant &v)
{
    if (v.isNull())
        return QString();
    // Fifteen significant digits keep the binary remainder of a double out of a heading, so 0.1
    // reads "0.1".
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

// Column names from the heading cells: trimmed text with every "." made
// "#" (as the spreadsheet drivers name them, so no name reads as
// table.column); an empty or repeated name (names compare ignoring case, as
// SQL does) becomes F and its position.
QStringList nomiColonne(const std::vector<QVariant> *intestazione, int count)
{
    QStringList out;
    QSet<QString> usati;
    for (int i = 0; i < count; ++i) {
        QString nome;
        if (intestazione && i < int(intestazione->size()))
            nome = testoCella((*intestazione)[i]).trimmed().replace(QLatin1Char('.'), QLatin1Char('#'));
        // The headings "Art.", "art#" and an empty one give "Art#", "F2" and "F3". The made-up
        // name can itself be taken: if the first heading is "F2" and the second is empty, the loop
        // below turns the second into "F2_".
        if (nome.isEmpty() || usati.contains(nome.toLower()))
            nome = QStringLiteral("F") + QString::number(i + 1);
        while (usati.contains(nome.toLower()))
            nome += QLatin1Char('_');
        usati.insert(nome.toLower());
        out << nome;
    }
    return out;
}

// One statement on the in-memory database; the engine's words in `errore`.
bool eseguiSql(sqlite3 *db, const QByteArray &sql, QString &errore)
{
    char *msg = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &msg) != SQLITE_OK) {
        errore = QString::fromUtf8(msg ? msg : sqlite3_errmsg(db));
        sqlite3_free(msg);
        return false;
    }
    return true;
}

// Loads tables through one prepared INSERT each, all in one transaction.
class Caricatore
{
public:
    // Keeps a reference to the caller's error text, which must outlive the object. The calls go in
    // this order: inizia, then creaTabella followed by its rows for each table, then conferma.
    Caricatore(DbConnection &conn, QString &error) : m_db(conn.handle()), m_error(error) {}
    // Without a successful conferma the transaction is rolled back, so an early return of a reader
    // leaves no half-loaded tables. The statement is finalized first, so that it holds nothing
    // open when the rollback runs.
    ~Caricatore()
    {
        chiudiInsert();
        if (m_inCorso && m_db)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }

    bool inizia()
    {
        if (!m_db) {
            m_error = QStringLiteral("Connessione non aperta");
            return false;
        }
        if (!esegui("BEGIN"))
            return false;
        m_inCorso = true;
        return true;
    }

    // Closes the insert of the table before, creates the new table and prepares its insert, which
    // the riga calls use until the next creaTabella. With no columns a single F1 is made, because
    // SQLite cannot create a table without columns.
    bool creaTabella(const QString &nome, const QStringList &colonne)
    {
        chiudiInsert();
        QStringList defs, segnaposti;
        for (const QString &c : colonne) {
            defs << IdentificatoreSql(c);   // no declared type: every value keeps its own kind
            segnaposti << QStringLiteral("?");
        }
        if (defs.isEmpty()) {
            defs << QStringLiteral("\"F1\"");
            segnaposti << QStringLiteral("?");
        }
        m_colonne = defs.size();
        if (!esegui(QStringLiteral("CREATE TABLE %1 (%2)").arg(IdentificatoreSql(nome), defs.join(QLatin1Char(','))).toUtf8()))
            return false;
        const QByteArray sql = QStringLiteral("INSERT INTO %1 VALUES (%2)")
                                   .arg(IdentificatoreSql(nome), segnaposti.join(QLatin1Char(',')))
                                   .toUtf8();
        if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &m_insert, nullptr) != SQLITE_OK) {
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
            return false;
        }
        return true;
    }

    // Binds by position and passes over null values: the bindings were just cleared, so a place
    // left unbound is stored as Null. A row shorter than the table is filled up in the same way,
    // and values past m_colonne are ignored.
    bool riga(const std::vector<QVariant> &valori)
    {
        sqlite3_reset(m_insert);
        sqlite3_clear_bindings(m_insert);
        const int n = qMin(int(valori.size()), m_colonne);
        for (int i = 0; i < n; ++i) {
            const QVariant &v = valori[i];
            if (v.isNull())
                continue;
            switch (v.typeId()) {
            case QMetaType::LongLong:
            case QMetaType::Int:
                sqlite3_bind_int64(m_insert, i + 1, v.toLongLong());
                break;
            case QMetaType::Double:
                sqlite3_bind_double(m_insert, i + 1, v.toDouble());
                break;
            case QMetaType::Bool:
                // True goes in as -1, as Access and Visual Basic count it; the .xlsx reader stores
                // its booleans the same way.
                sqlite3_bind_int64(m_insert, i + 1, v.toBool() ? -1 : 0);
                break;
            default: {
                const QByteArray t = v.toString().toUtf8();
                // The UTF-8 bytes live only until the end of this block, so SQLite has to take its
                // own copy.
                sqlite3_bind_text(m_insert, i + 1, t.constData(), t.size(), SQLITE_TRANSIENT);
            }
            }
        }
        if (sqlite3_step(m_insert) != SQLITE_DONE) {
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
            return false;
        }
        return true;
    }

    // A value of a delimited text: no value, a text, or a number written as
    // the text reads it (a decimal comma or point).
    struct Valore
    {
        enum Tipo { Nulla, Testo, Numero } tipo = Nulla;
        QStringView testo;
    };

    bool riga(const std::vector<Valore> &valori)
    {
        sqlite3_reset(m_insert);
        sqlite3_clear_bindings(m_insert);
        const int n = qMin(int(valori.size()), m_colonne);
        for (int i = 0; i < n; ++i) {
            const Valore &v = valori[size_t(i)];
            // Binds the characters in place, without a copy. The text behind the view must stay
            // unchanged until sqlite3_step has run. The length is in bytes, two for each UTF-16
            // unit.
            if (v.tipo == Valore::Testo)
                sqlite3_bind_text16(m_insert, i + 1, v.testo.utf16(), int(v.testo.size() * 2), SQLITE_STATIC);
            else if (v.tipo == Valore::Numero)
                legaNumero(i + 1, v.testo);
        }
        if (sqlite3_step(m_insert) != SQLITE_DONE) {
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
            return false;
        }
        return true;
    }

    // m_inCorso is cleared only when COMMIT has succeeded; after a failed one it stays set and the
    // destructor rolls back.
    bool conferma()
    {
        chiudiInsert();
        if (!esegui("COMMIT"))
            return false;
        m_inCorso = false;
        return true;
    }

private:
    // A number of a plain form (sign, at most 15 whole digits, a decimal
    // comma or point): whole ones as integers, the others as doubles.
    void legaNumero(int i, QStringView s)
    {
        // Relies on formaNumero having accepted the text. The longest form that passes there is a
        // sign, 15 digits, a separator and 15 decimals, 32 characters in all, which fits this
        // buffer. "12,50" becomes "12.50" and is bound as the double 12.5; "12" is bound as an
        // integer.
        char buf[40];
        int n = 0;
        bool decimale = false;
        for (QChar c : s) {
            if (n >= int(sizeof buf) - 1)
                break;
            char ch = char(c.unicode());
            if (ch == ',' || ch == '.') {
                ch = '.';
                decimale = true;
            }
            buf[n++] = ch;
        }
        const char *p = buf;
        const char *fine = buf + n;
        // std::from_chars accepts a minus sign but not a plus, so the plus is stepped over.
        if (p < fine && *p == '+')
            ++p;
        if (decimale) {
            double d = 0;
            std::from_chars(p, fine, d);
            sqlite3_bind_double(m_insert, i, d);
        } else {
            long long v = 0;
            std::from_chars(p, fine, v);
            sqlite3_bind_int64(m_insert, i, v);
        }
    }

    bool esegui(const QByteArray &sql) { return eseguiSql(m_db, sql, m_error); }
    void chiudiInsert()
    {
        if (m_insert)
            sqlite3_finalize(m_insert);
        m_insert = nullptr;
    }

    sqlite3 *m_db;
    QString &m_error;
    sqlite3_stmt *m_insert = nullptr;
    int m_colonne = 0;
    bool m_inCorso = false;
};

// One sheet as read: its cells by row, each row's cells by column (both
// from 1), and the bounds of the used range.
struct Foglio
{
    QString nome;
    std::map<int, std::vector<std::pair<int, QVariant>>> righe;
    int primaRiga = 0, ultimaRiga = 0, primaColonna = 0, ultimaColonna = 0;

    // Rows and columns must count from 1, since 0 in the bounds means that no cell has come yet.
    // Empty values are dropped before the bounds are touched, so an empty cell at the edge does
    // not widen the used range.
    void cella(int r, int c, QVariant v)
    {
        if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()))
            return;
        righe[r].emplace_back(c, std::move(v));
        if (primaRiga == 0 || r < primaRiga)
            primaRiga = r;
        if (r > ultimaRiga)
            ultimaRiga = r;
        if (primaColonna == 0 || c < primaColonna)
            primaColonna = c;
        if (c > ultimaColonna)
            ultimaColonna = c;
    }
};

// Turns each sheet into a table named after it with "$" added and cut to its used range. With
// cells from B3 to D5 the table has 3 columns; if there is a heading it is row 3, and the records
// are rows 4 and 5. A sheet without cells still gets a table, of one column and no rows.
bool caricaFogli(DbConnection &conn, const std::vector<Foglio> &fogli, bool header, QString &error)
{
    Caricatore car(conn, error);
    if (!car.inizia())
        return false;
    QSet<QString> nomi;
    for (const Foglio &f : fogli) {
        const QString tabella = f.nome + QLatin1Char('$');
        // SQLite compares table names ignoring case, so a second sheet of the same name would make
        // CREATE TABLE fail. The first one is kept.
        if (nomi.contains(tabella.toLower()))
            continue;
        nomi.insert(tabella.toLower());
        const int larghezza = f.primaRiga ? f.ultimaColonna - f.primaColonna + 1 : 1;
        auto valoriDi = [&](int r) {
            // Starts with a null for each column of the used range, so a gap in a row, or a row
            // missing from the map altogether, is stored as Nulls.
            std::vector<QVariant> v(larghezza);
            auto it = f.righe.find(r);
            if (it != f.righe.end())
                for (const auto &[c, val] : it->second)
                    v[c - f.primaColonna] = val;
            return v;
        };
        int r = f.primaRiga;
        std::vector<QVariant> intestazione;
        if (header && f.primaRiga) {
            intestazione = valoriDi(r);
            ++r;
        }
        if (!car.creaTabella(tabella, nomiColonne(header ? &intestazione : nullptr, larghezza)))
            return false;
        if (!f.primaRiga)
            continue;
        for (; r <= f.ultimaRiga; ++r)
            if (!car.riga(valoriDi(r)))
                return false;
    }
    return car.conferma();
}

// ---- .xlsx ----

// The largest sheet a workbook can hold: 1,048,576 rows, 16,384 columns
// (A to XFD). A reference past them is no real cell.
constexpr int kMaxRigheFoglio = 1048576;
constexpr int kMaxColonneFoglio = 16384;

// "AB12" -> column 28, row 12 (0 for a part that is missing). False for a
// reference of another form or past a sheet's limits.
bool riferimento(QByteArrayView ref, int &riga, int &colonna)
{
    riga = 0;
    colonna = 0;
    qsizetype i = 0;
    for (; i < ref.size() && std::isalpha(static_cast<unsigned char>(ref[i])); ++i) {
        // Three letters and seven digits are enough for the largest reference, and stopping there
        // keeps both numbers far from overflowing an int. "XFD" gives 24 * 676 + 6 * 26 + 4 =
        // 16384, the last column; "XFE" gets past this check and is refused by the limit at the
        // end.
        if (i >= 3)
            return false;
        colonna = colonna * 26 + (std::toupper(static_cast<unsigned char>(ref[i])) - 'A' + 1);
    }
    const qsizetype lettere = i;
    for (; i < ref.size() && ref[i] >= '0' && ref[i] <= '9'; ++i) {
        if (i - lettere >= 7)
            return false;
        riga = riga * 10 + (ref[i] - '0');
    }
    return i == ref.size() && colonna <= kMaxColonneFoglio && riga <= kMaxRigheFoglio;
}

// Cuts the reference to 40 bytes, so that a damaged file cannot make the error message endless.
QString testoRiferimento(QByteArrayView ref)
{
    return QString::fromUtf8(ref.first(qMin<qsizetype>(ref.size(), 40))) + (ref.size() > 40 ? QStringLiteral("…") : QString());
}

// Reads a whole member into memory, which suits the small parts that list the sheets. The sheets
// themselves and the shared strings are streamed instead.
bool leggiMembro(QuaZip &zip, const QString &nome, QByteArray &dati)
{
    if (!zip.setCurrentFile(nome, QuaZip::csInsensitive))
        return false;
    QuaZipFile f(&zip);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    dati = f.readAll();
    f.close();
    return true;
}

// A target is relative to the folder xl unless it begins with a slash, when it counts from the
// root of the archive. Both "worksheets/sheet1.xml" and "/xl/worksheets/sheet1.xml" give
// "xl/worksheets/sheet1.xml".
QString destinazione(const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    QString t = target;
    if (t.startsWith(QLatin1String("./")))
        t = t.mid(2);
    return QStringLiteral("xl/") + t;
}

// The shared strings of a workbook, end to end in UTF-8: what every cell
// that names one binds without a copy.
struct TestiCondivisi
{
    QByteArray testi;
    // Holds one more entry than there are strings: string i runs from inizi[i] to inizi[i + 1].
    // For "ab" and "c" testi is "abc" and inizi is 0, 2, 3. The operator below does not check its
    // index, so the caller must compare it with conta first.
    std::vector<qsizetype> inizi{0};

    qsizetype conta() const { return qsizetype(inizi.size()) - 1; }
    QByteArrayView operator[](qsizetype i) const { return QByteArrayView(testi).sliced(inizi[i], inizi[i + 1] - inizi[i]); }
};

bool leggiTestiCondivisi(QIODevice &membro, TestiCondivisi &out, QString &error)
{
    ScorriXml x(membro);
    QByteArray testo;
    for (;;) {
        switch (x.prossimo()) {
        case ScorriXml::Evento::Inizio:
            if (x.nome() == "si") {
                if (!x.testoStringa(testo)) {
                    error = x.errore();
                    return false;
                }
                // An empty string adds no bytes but still gets its entry in inizi, because cells
                // name the strings by position and a missing one would shift all that follow.
                out.testi += testo;
                out.inizi.push_back(out.testi.size());
            }
            break;
        case ScorriXml::Evento::Errore:
            error = x.errore();
            return false;
        case ScorriXml::Evento::FineDocumento:
            return true;
        default:
            break;
        }
    }
}

// One sheet streamed into its table: each row is inserted as it is read,
// through one prepared statement, so only the row in hand is held. The
// columns are added as wider rows come (a row stored before reads Null in a
// column added after it); at the end they are named from the heading and cut
// to the used range, from its first column to its last.
class CaricaFoglioXlsx
{
public:
    CaricaFoglioXlsx(sqlite3 *db, const TestiCondivisi &condivisi, bool header, QString &error)
        : m_db(db), m_condivisi(condivisi), m_header(header), m_error(error)
    {
        // Passing -1 leaves the limit as it is and only returns it.
        m_maxColonne = sqlite3_limit(db, SQLITE_LIMIT_COLUMN, -1);
    }
    ~CaricaFoglioXlsx() { sqlite3_finalize(m_insert); }

    // Drives the sheet from the reader's events: the start of a row empties the cells in hand,
    // each cell with a value adds to them, the end of the row stores them through fineRiga, and
    // the end of the document names the table through fine. One object serves one sheet, since the
    // bounds and the heading are not reset.
    bool leggi(QIODevice &membro, const QString &tabella)
    {
        ScorriXml x(membro);
        int rigaCorrente = 0, colonnaCorrente = 0;
        bool inRiga = false;
        for (;;) {
            switch (x.prossimo()) {
            case ScorriXml::Evento::Inizio:
                if (x.nome() == "row") {
                    const QByteArrayView r = x.attributo("r");
                    // A row without a number is the one after the last. A given number must be
                    // made of digits alone and not be 0, so "12" is accepted while "A12" stops the
                    // reading.
                    if (r.isEmpty()) {
                        ++rigaCorrente;
                    } else {
                        int riga = 0, colonna = 0;
                        if (!riferimento(r, riga, colonna) || colonna != 0 || riga == 0)
                            return rifiuta(QStringLiteral("il numero di riga \"%1\" è fuori dai limiti di un foglio")
                                               .arg(testoRiferimento(r)));
                        rigaCorrente = riga;
                    }
                    colonnaCorrente = 0;
                    m_celle.clear();
                    // The buffers in m_testiPropri are kept and filled again from the first, so
                    // views taken for the row before must not be used from here on.
                    m_propri = 0;
                    inRiga = true;
                } else if (x.nome() == "c" && inRiga) {
                    if (!cella(x, rigaCorrente, colonnaCorrente))
                        return false;
                }
                break;
            case ScorriXml::Evento::Fine:
                if (x.nome() == "row" && inRiga) {
                    inRiga = false;
                    if (!fineRiga(rigaCorrente))
                        return false;
                }
                break;
            case ScorriXml::Evento::Testo:
                break;
            case ScorriXml::Evento::Errore:
                m_error = x.errore();
                return false;
            case ScorriXml::Evento::FineDocumento:
                return fine(tabella);
            }
        }
    }

private:
    // The text is only a view, into the shared strings or into m_testiPropri, and so it is good
    // only while the row is in hand. intero and reale have a meaning only for the tipo that goes
    // with them.
    struct Cella
    {
        int colonna;
        enum Tipo { Intero, Reale, Testo } tipo;
        qint64 intero;
        double reale;
        QByteArrayView testo;
    };

    bool rifiuta(const QString &perche)
    {
        m_error = perche;
        return false;
    }

    bool esegui(const QByteArray &sql) { return eseguiSql(m_db, sql, m_error); }

    // A provisional name such as "c.2" cannot clash with a heading, since nomiColonne turns "."
    // into "#". This matters in fine, which renames the columns one after the other while the
    // later ones still have their provisional names.
    static QByteArray colonnaProvvisoria(int c) { return "\"c." + QByteArray::number(c) + '"'; }

    // A text of the row that is not a shared string, kept until the row is stored.
    QByteArrayView proprio(QByteArrayView t)
    {
        // Growing the vector moves the QByteArray objects but not the characters they point to, so
        // views given out earlier in the same row stay good.
        if (m_propri == qsizetype(m_testiPropri.size()))
            m_testiPropri.emplace_back();
        QByteArray &b = m_testiPropri[size_t(m_propri++)];
        b.resize(t.size());
        if (!t.isEmpty())
            std::memcpy(b.data(), t.data(), size_t(t.size()));
        return b;
    }

    // A number as it is written in <v>; false when it is none.
    static bool numeroXml(QByteArrayView v, Cella &c)
    {
        while (!v.isEmpty() && (v.front() == ' ' || v.front() == '\n' || v.front() == '\t'))
            v = v.sliced(1);
        while (!v.isEmpty() && (v.back() == ' ' || v.back() == '\n' || v.back() == '\t'))
            v.chop(1);
        if (v.isEmpty())
            return false;
        const char *p = v.data(), *e = p + v.size();
        long long i = 0;
        // The whole text must be used up, so "12abc" is no number. Integers are tried first; "1E3"
        // stops there at the E and comes out of the second attempt as 1000.0, which is then stored
        // as an integer too. std::from_chars ignores the user's locale, as a file with decimal
        // points needs.
        auto ri = std::from_chars(p, e, i);
        if (ri.ec == std::errc() && ri.ptr == e && std::llabs(i) < 9007199254740992LL) {
            c.tipo = Cella::Intero;
            c.intero = i;
            return true;
        }
        double d = 0;
        auto rd = std::from_chars(p, e, d);
        if (rd.ec != std::errc() || rd.ptr != e || !std::isfinite(d))
            return false;
        if (d == std::floor(d) && std::fabs(d) < 9007199254740992.0) {
            c.tipo = Cella::Intero;
            c.intero = qint64(d);
        } else {
            c.tipo = Cella::Reale;
            c.reale = d;
        }
        return true;
    }

    // Passes over the element just opened with all that is inside it. The ends of inner elements
    // do not bring the depth below base; its own end does. It also returns on an error or at the
    // end of the document, without telling the caller which it was.
    static void salta(ScorriXml &x)
    {
        const int base = x.profondita();
        for (;;) {
            const ScorriXml::Evento e = x.prossimo();
            if (e == ScorriXml::Evento::Errore || e == ScorriXml::Evento::FineDocumento)
                return;
            if (e == ScorriXml::Evento::Fine && x.profondita() < base)
                return;
        }
    }

    // Reads one cell up to its closing tag and adds it to m_celle if it holds a value. A cell
    // without a value also returns true; false is kept for failures that end the whole load.
    bool cella(ScorriXml &x, int riga, int &colonnaCorrente)
    {
        const QByteArrayView ref = x.attributo("r");
        int r = 0, c = 0;
        if (!ref.isEmpty() && !riferimento(ref, r, c))
            return rifiuta(QStringLiteral("la cella \"%1\" è fuori dai limiti di un foglio").arg(testoRiferimento(ref)));
        // A cell may leave out its row, but one that names another row than the element around it
        // is refused.
        if (r != 0 && r != riga)
            return rifiuta(QStringLiteral("la cella \"%1\" non appartiene alla riga %2").arg(testoRiferimento(ref)).arg(riga));
        // A cell without a column stands right after the one before it: after "B5" it is column 3.
        // At the start of a row it is column 1.
        if (c == 0)
            c = colonnaCorrente + 1;
        if (c > kMaxColonneFoglio)
            return rifiuta(QStringLiteral("la riga %1 va oltre l'ultima colonna di un foglio").arg(riga));
        colonnaCorrente = c;
        // The type is compared only after the inner elements have been read, so it is copied out
        // of the reader first. The buffer starts as zeros and takes at most 11 characters, which
        // leaves a closing zero; "inlineStr", the longest type tested below, needs 9.
        char tipo[12] = {};
        const QByteArrayView t = x.attributo("t");
        std::memcpy(tipo, t.data(), size_t(qMin<qsizetype>(t.size(), sizeof tipo - 1)));
        const QByteArrayView tv(tipo);

        bool haV = false, haInline = false;
        m_v.resize(0);   // keeps its room: clear() would give it back at every cell
        const int base = x.profondita();
        for (;;) {
            const ScorriXml::Evento e = x.prossimo();
            if (e == ScorriXml::Evento::Errore) {
                m_error = x.errore();
                return false;
            }
            if (e == ScorriXml::Evento::FineDocumento)
                return rifiuta(QStringLiteral("il foglio finisce dentro una cella"));
            if (e == ScorriXml::Evento::Fine && x.profondita() < base)
                break;
            if (e != ScorriXml::Evento::Inizio)
                continue;
            if (x.nome() == "v") {
                haV = true;
                const int livello = x.profondita();
                // The text of a value may come in several pieces, so they are joined until the
                // element ends. Elements nested inside it are skipped.
                for (;;) {
                    const ScorriXml::Evento ev = x.prossimo();
                    if (ev == ScorriXml::Evento::Testo)
                        m_v.append(x.testo().data(), x.testo().size());
                    else if (ev == ScorriXml::Evento::Fine && x.profondita() < livello)
                        break;
                    else if (ev == ScorriXml::Evento::Inizio)
                        salta(x);
                    else if (ev == ScorriXml::Evento::Errore || ev == ScorriXml::Evento::FineDocumento) {
                        m_error = x.errore().isEmpty() ? QStringLiteral("il foglio finisce dentro una cella") : x.errore();
                        return false;
                    }
                }
            } else if (x.nome() == "is") {
                if (!x.testoStringa(m_inline)) {
                    m_error = x.errore();
                    return false;
                }
                haInline = true;
            } else {
                salta(x);
            }
        }

        Cella cel{c, Cella::Testo, 0, 0, {}};
        if (tv == "inlineStr") {
            if (!haInline || m_inline.isEmpty())
                return true;
            cel.testo = proprio(m_inline);
        } else if (!haV) {
            return true;   // a cell with only a style holds nothing
        } else if (tv == "s") {
            bool ok = false;
            // The value is a position in the shared strings, and it is checked here because the
            // operator of TestiCondivisi does no check. The string then goes into the row as a
            // view, without a copy.
            const qsizetype i = QByteArrayView(m_v).trimmed().toLongLong(&ok);
            if (!ok || i < 0 || i >= m_condivisi.conta())
                return rifiuta(QStringLiteral("testo condiviso %1 inesistente").arg(QString::fromUtf8(m_v.left(20))));
            cel.testo = m_condivisi[i];
            if (cel.testo.isEmpty())
                return true;
        } else if (tv == "str") {
            if (m_v.isEmpty())
                return true;
            cel.testo = proprio(m_v);
        } else if (tv == "b") {
            cel.tipo = Cella::Intero;
            cel.intero = QByteArrayView(m_v).trimmed() == "1" ? -1 : 0;
        } else if (tv == "e") {
            return true;   // an error value (#N/D …) reads as no value
        } else if (tv == "d") {
            // An ISO date becomes the same kind of serial as in the .xls reader. Text that is no
            // date gives a null, and the cell is left out.
            const QVariant v = serialeDi(QDateTime::fromString(QString::fromUtf8(m_v), Qt::ISODate));
            if (v.isNull())
                return true;
            if (v.typeId() == QMetaType::LongLong) {
                cel.tipo = Cella::Intero;
                cel.intero = v.toLongLong();
            } else {
                cel.tipo = Cella::Reale;
                cel.reale = v.toDouble();
            }
        } else if (!numeroXml(m_v, cel)) {
            if (m_v.isEmpty())
                return true;
            cel.tipo = Cella::Testo;
            cel.testo = proprio(m_v);
        }
        m_celle.push_back(cel);
        return true;
    }

    // Widens the table to at least `colonne` columns and never narrows it. The first call creates
    // it in one statement; later ones add what is missing, so going from 3 to 5 columns adds "c.4"
    // and "c.5". The insert is prepared again each time, because it needs one placeholder per
    // column.
    bool larghezza(int colonne)
    {
        if (colonne <= m_larghezza)
            return true;
        if (colonne > m_maxColonne)
            return rifiuta(QStringLiteral("il foglio ha più di %1 colonne").arg(m_maxColonne));
        sqlite3_finalize(m_insert);
        m_insert = nullptr;
        if (m_larghezza == 0) {
            QByteArray defs;
            for (int c = 1; c <= colonne; ++c)
                defs += (c > 1 ? "," : "") + colonnaProvvisoria(c);
            // The table has a working name until fine gives it the real one. It cannot meet the
            // table of another sheet, since LeggiXlsx ends those names with "$".
            if (!esegui("CREATE TABLE \"[carico]\" (" + defs + ")"))
                return false;
        } else {
            for (int c = m_larghezza + 1; c <= colonne; ++c)
                if (!esegui("ALTER TABLE \"[carico]\" ADD COLUMN " + colonnaProvvisoria(c)))
                    return false;
        }
        m_larghezza = colonne;
        QByteArray segni;
        for (int c = 1; c <= colonne; ++c)
            segni += c > 1 ? ",?" : "?";
        const QByteArray sql = "INSERT INTO \"[carico]\" VALUES (" + segni + ")";
        if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &m_insert, nullptr) != SQLITE_OK) {
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
            return false;
        }
        return true;
    }

    bool passo()
    {
        if (sqlite3_step(m_insert) != SQLITE_DONE) {
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
            return false;
        }
        // The reset leaves the bindings as they are, so fineRiga can clear them once and call
        // passo again for several empty rows.
        sqlite3_reset(m_insert);
        return true;
    }

    // A row without values is not stored at once. If a later row has some, the gap is filled then:
    // with row 2 stored last and row 5 in hand, rows 3 and 4 go in first as Nulls. Empty rows at
    // the end of the sheet are therefore never stored.
    bool fineRiga(int riga)
    {
        if (m_celle.empty())
            return true;
        // Rows stand in the order of the sheet; one out of order goes after the last.
        if (riga <= m_ultimaRiga)
            riga = m_ultimaRiga + 1;
        int massima = 0;
        for (const Cella &c : m_celle) {
            massima = qMax(massima, c.colonna);
            m_primaColonna = m_primaColonna ? qMin(m_primaColonna, c.colonna) : c.colonna;
        }
        m_ultimaColonna = qMax(m_ultimaColonna, massima);
        // This runs for the heading row too, so a column that has a heading but no values keeps
        // its place in the table.
        if (!larghezza(massima))
            return false;
        // The first row with a value is the heading. Its texts are copied into QVariants because
        // the views in m_celle end with the row, while the names are needed only in fine.
        if (m_header && !m_intestazioneLetta) {
            m_intestazioneLetta = true;
            for (const Cella &c : m_celle) {
                if (int(m_intestazione.size()) < c.colonna)
                    m_intestazione.resize(size_t(c.colonna));
                m_intestazione[size_t(c.colonna - 1)] =
                    c.tipo == Cella::Testo ? QVariant(QString::fromUtf8(c.testo))
                                           : c.tipo == Cella::Intero ? QVariant(c.intero) : QVariant(c.reale);
            }
            m_ultimaRiga = riga;
            return true;
        }
        // The empty rows inside the used range stay rows, as the user sees them.
        if (m_ultimaRiga > 0) {
            // m_ultimaRiga is still 0 when the first row is stored, so empty rows above the used
            // range are not added.
            sqlite3_clear_bindings(m_insert);
            for (int r = m_ultimaRiga + 1; r < riga; ++r)
                if (!passo())
                    return false;
        }
        sqlite3_clear_bindings(m_insert);
        for (const Cella &c : m_celle) {
            switch (c.tipo) {
            case Cella::Intero: sqlite3_bind_int64(m_insert, c.colonna, c.intero); break;
            case Cella::Reale: sqlite3_bind_double(m_insert, c.colonna, c.reale); break;
            case Cella::Testo:
                // SQLite gets no copy here: the shared strings and the row's own texts both stay
                // unchanged until passo has run. If two cells name the same column, the later
                // binding replaces the earlier one.
                sqlite3_bind_text(m_insert, c.colonna, c.testo.data(), int(c.testo.size()), SQLITE_STATIC);
                break;
            }
        }
        m_ultimaRiga = riga;
        return passo();
    }

    // Gives the working table its final name and columns. If the used range starts in column A,
    // renaming is enough and no record is copied. Otherwise the range, say C to F, is copied into
    // a new table of 4 columns and the working one is dropped.
    bool fine(const QString &tabella)
    {
        sqlite3_finalize(m_insert);
        m_insert = nullptr;
        const QByteArray nome = IdentificatoreSql(tabella).toUtf8();
        if (m_larghezza == 0) {
            // Nothing in the sheet: a table of one column and no rows.
            return esegui("CREATE TABLE " + nome + " ("
                          + IdentificatoreSql(nomiColonne(nullptr, 1).value(0)).toUtf8() + ")");
        }
        const int prima = m_primaColonna, ultima = m_ultimaColonna;
        std::vector<QVariant> intestazione;
        // m_intestazione reaches only as far as the last heading cell, so a column past it gets a
        // null and then an F name. The position in that name counts within the used range: in a
        // range from C to F, column E without a heading becomes F3.
        for (int c = prima; c <= ultima; ++c)
            intestazione.push_back(c - 1 < int(m_intestazione.size()) ? m_intestazione[size_t(c - 1)] : QVariant());
        const QStringList nomi = nomiColonne(m_header ? &intestazione : nullptr, ultima - prima + 1);
        if (prima == 1 && ultima == m_larghezza) {
            for (int c = 1; c <= ultima; ++c)
                if (!esegui("ALTER TABLE \"[carico]\" RENAME COLUMN " + colonnaProvvisoria(c) + " TO "
                            + IdentificatoreSql(nomi[c - 1]).toUtf8()))
                    return false;
            return esegui("ALTER TABLE \"[carico]\" RENAME TO " + nome);
        }
        // The used range begins past column A: its columns copied into the table.
        QByteArray defs, scelte;
        for (int c = prima; c <= ultima; ++c) {
            defs += (c > prima ? "," : "") + IdentificatoreSql(nomi[c - prima]).toUtf8();
            scelte += (c > prima ? "," : "") + colonnaProvvisoria(c);
        }
        // The copy is ordered by rowid, which keeps the records in the order of the sheet.
        return esegui("CREATE TABLE " + nome + " (" + defs + ")")
               && esegui("INSERT INTO " + nome + " SELECT " + scelte + " FROM \"[carico]\" ORDER BY rowid")
               && esegui("DROP TABLE \"[carico]\"");
    }

    sqlite3 *m_db;
    const TestiCondivisi &m_condivisi;
    bool m_header;
    QString &m_error;
    int m_maxColonne = 2000;
    sqlite3_stmt *m_insert = nullptr;
    int m_larghezza = 0;                 // columns of the table so far
    int m_ultimaRiga = 0;                // sheet row of the last row stored (or the heading)
    int m_primaColonna = 0, m_ultimaColonna = 0;
    bool m_intestazioneLetta = false;
    std::vector<QVariant> m_intestazione;   // by sheet column, from 1
    std::vector<Cella> m_celle;             // of the row in hand
    std::vector<QByteArray> m_testiPropri;
    qsizetype m_propri = 0;
    QByteArray m_v, m_inline;
};

} // namespace

// Doubles the quotes inside, so a sheet or heading called 5" tubo stays one identifier and does
// not break the statement around it.
QString IdentificatoreSql(const QString &name)
{
    QString t = name;
    t.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

QStringList TabelleOrigine(DbConnection &conn)
{
    QStringList out;
    Recordset rs;
    // In LIKE a bare underscore matches one character of any kind, so it is escaped here: only
    // names that really begin with "sqlite_" are left out. The rowid order lists the tables as
    // they were created. If the query fails the list is empty.
    if (!rs.open(conn, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid")))
        return out;
    for (; !rs.Eof(); rs.MoveNext())
        out << rs.Str(0);
    return out;
}

// Reads the small parts first, the list of sheets and the relationships that lead to their
// members, then the shared strings, and last the sheets, whose cells refer to those strings. The
// database is not written before BEGIN, so a failure up to that point needs no rollback.
bool LeggiXlsx(DbConnection &conn, const QString &path, bool header, QString &error)
{
    const QString illeggibile = testoFile(path) + QStringLiteral(" non è una cartella di lavoro Excel (.xlsx) leggibile.");
    sqlite3 *db = conn.handle();
    if (!db) {
        error = QStringLiteral("Connessione non aperta");
        return false;
    }
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip)) {
        error = illeggibile;
        return false;
    }
    QByteArray wb, rels;
    if (!leggiMembro(zip, QStringLiteral("xl/workbook.xml"), wb)
        || !leggiMembro(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), rels)) {
        error = illeggibile;
        return false;
    }
    // Relationship ids to the members of the sheets.
    std::map<QString, QString> obiettivi;
    {
        QXmlStreamReader x(rels);
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("Relationship"))
                obiettivi[x.attributes().value(QLatin1String("Id")).toString()]
                    = destinazione(x.attributes().value(QLatin1String("Target")).toString());
        }
    }
    // The sheets in the workbook's order, by name and member.
    std::vector<std::pair<QString, QString>> fogli;
    {
        QXmlStreamReader x(wb);
        while (!x.atEnd()) {
            x.readNext();
            if (!(x.isStartElement() && x.name() == QLatin1String("sheet")))
                continue;
            const QString nome = x.attributes().value(QLatin1String("name")).toString();
            QString id;
            // The link to the member is an attribute with a namespace prefix, usually r:id. The
            // name is compared without its prefix, so another prefix works as well, and sheetId
            // does not match.
            for (const QXmlStreamAttribute &a : x.attributes())
                if (a.name() == QLatin1String("id"))
                    id = a.value().toString();
            auto it = obiettivi.find(id);
            if (it == obiettivi.end()) {
                error = testoFile(path) + QStringLiteral(": manca il foglio ") + nome + QLatin1Char('.');
                return false;
            }
            fogli.emplace_back(nome, it->second);
        }
        if (x.hasError() || fogli.empty()) {
            error = illeggibile;
            return false;
        }
    }
    wb.clear();
    rels.clear();

    TestiCondivisi condivisi;
    // The member may be missing, as in a workbook that holds only numbers. The list of strings is
    // then empty, and a cell that does name a shared string is refused by CaricaFoglioXlsx.
    if (zip.setCurrentFile(QStringLiteral("xl/sharedStrings.xml"), QuaZip::csInsensitive)) {
        QuaZipFile f(&zip);
        QString err;
        if (!f.open(QIODevice::ReadOnly) || !leggiTestiCondivisi(f, condivisi, err)) {
            error = testoFile(path) + QStringLiteral(": ") + (err.isEmpty() ? QStringLiteral("testi condivisi illeggibili") : err);
            return false;
        }
    }

    // Every sheet in one transaction: a failure leaves no table.
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    // The reason is built before the ROLLBACK runs, so a text taken from sqlite3_errmsg still
    // speaks of the failure and not of the rollback. It returns false so that a caller can end
    // with it in one statement.
    auto annulla = [&](const QString &perche) {
        error = perche;
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    };
    QSet<QString> nomi;
    for (const auto &[nome, membro] : fogli) {
        const QString tabella = nome + QLatin1Char('$');
        // A later sheet whose name differs only in case is passed over, as in caricaFogli.
        if (nomi.contains(tabella.toLower()))
            continue;
        nomi.insert(tabella.toLower());
        if (!zip.setCurrentFile(membro, QuaZip::csInsensitive))
            return annulla(testoFile(path) + QStringLiteral(": manca il foglio ") + nome + QLatin1Char('.'));
        QuaZipFile f(&zip);
        if (!f.open(QIODevice::ReadOnly))
            return annulla(testoFile(path) + QStringLiteral(": manca il foglio ") + nome + QLatin1Char('.'));
        QString err;
        // One loader for each sheet, declared after `err` because it keeps a reference to it.
        CaricaFoglioXlsx carica(db, condivisi, header, err);
        if (!carica.leggi(f, tabella))
            return annulla(testoFile(path) + QStringLiteral(", foglio ") + nome + QStringLiteral(": ") + err);
        f.close();
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        return annulla(QString::fromUtf8(sqlite3_errmsg(db)));
    return true;
}

// ---- .xls ----

namespace {

// Holds the path given to ImpostaLettoreXls. While it is empty LettoreXls looks in the
// application's own folder, so setting an empty path goes back to that default.
QString &programmaXlsImpostato()
{
    static QString p;
    return p;
}

// The reader process's records, checked as they come: a process that a
// crafted file took over may write anything, so nothing it says is trusted
// past the format's own limits.
class RecordXls
{
public:
    explicit RecordXls(QProcess &p) : m_p(p) {}

    // The next record; false at the end of the output, on a malformed
    // record or when the process takes longer than the limit.
    bool prossimo(std::uint8_t &tipo, QByteArrayView &payload)
    {
        for (;;) {
            const qsizetype disponibili = m_dati.size() - m_pos;
            // A record is one byte of type, four bytes of length with the lowest first, then the
            // payload. The bytes 7, 2, 0, 0, 0, 65, 66 are type 7 with the payload "AB", and m_pos
            // moves on by 7.
            if (disponibili >= 5) {
                const auto *d = reinterpret_cast<const unsigned char *>(m_dati.constData() + m_pos);
                const std::uint32_t n = std::uint32_t(d[1]) | std::uint32_t(d[2]) << 8 | std::uint32_t(d[3]) << 16
                                        | std::uint32_t(d[4]) << 24;
                // Checked before the payload is waited for, so a false length cannot make the
                // buffer grow without end.
                if (n > ProtocolloXls::kMassimoPayload)
                    return false;
                if (disponibili >= 5 + qsizetype(n)) {
                    tipo = d[0];
                    // The payload points into m_dati and is good only until the next call, which
                    // may shift or extend the buffer. A caller that wants to keep it must copy it.
                    payload = QByteArrayView(m_dati.constData() + m_pos + 5, n);
                    m_pos += 5 + qsizetype(n);
                    return true;
                }
            }
            // The bytes already used are removed only once more than 1 MiB of them (1 << 20) has
            // piled up. Moving the rest down after each small record would cost far more.
            if (m_pos > (1 << 20)) {
                m_dati.remove(0, m_pos);
                m_pos = 0;
            }
            if (m_fine)
                return false;
            // When the process has ended there may still be output to collect. m_fine is set only
            // when a read brings nothing, so records written just before the end are not lost.
            if (m_p.state() == QProcess::NotRunning) {
                const QByteArray resto = m_p.readAllStandardOutput();
                if (resto.isEmpty())
                    m_fine = true;
                m_dati += resto;
                continue;
            }
            if (m_tempo.hasExpired())
                return false;
            // Waits in steps of at most 200 ms, so that the state of the process and the time
            // limit are looked at again. The lower bound of 1 keeps out a negative time, which Qt
            // takes as waiting without limit.
            m_p.waitForReadyRead(int(std::clamp<qint64>(m_tempo.remainingTime(), 1, 200)));
            m_dati += m_p.readAllStandardOutput();
        }
    }

private:
    QProcess &m_p;
    QByteArray m_dati;
    qsizetype m_pos = 0;
    bool m_fine = false;
    // A workbook of the format's largest size reads in seconds: a reader
    // still going after this is stuck on its file.
    QDeadlineTimer m_tempo{120000};
};

// Puts `byte` bytes together from position `da`, the lowest first: 1 and 2 give 1 + 2 * 256 = 513.
// The caller must have checked that the bytes are there, and may ask for 8 at most.
std::uint64_t intero(QByteArrayView b, qsizetype da, int byte)
{
    std::uint64_t v = 0;
    for (int i = 0; i < byte; ++i)
        v |= std::uint64_t(static_cast<unsigned char>(b[da + i])) << (8 * i);
    return v;
}

} // namespace

void ImpostaLettoreXls(const QString &programma) { programmaXlsImpostato() = programma; }

QString LettoreXls()
{
    if (!programmaXlsImpostato().isEmpty())
        return programmaXlsImpostato();
    return QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(ProtocolloXls::kNomeProgramma));
}

// The parsing happens in a separate program that sends its records over standard output. They
// build up `fogli` in memory, and caricaFogli is called only after the closing record, so a
// reading that stops halfway leaves the database as it was.
bool LeggiXls(DbConnection &conn, const QString &path, bool header, QString &error)
{
    namespace px = ProtocolloXls;
    const QString illeggibile = testoFile(path) + QStringLiteral(" non è una cartella di lavoro Excel 97-2003 (.xls) leggibile.");
    if (!QFileInfo::exists(path)) {
        error = testoFile(path) + QStringLiteral(" non esiste.");
        return false;
    }
    const QString programma = LettoreXls();
    if (!QFileInfo(programma).isExecutable()) {
        error = QStringLiteral("Manca il programma di lettura dei file .xls (") + programma
                + QStringLiteral("): reinstallare il programma.");
        return false;
    }
    QProcess p;
    p.setProgram(programma);
    p.setArguments({QFileInfo(path).absoluteFilePath()});
    // The program's error output is discarded, and its input ends at once if it tries to read any.
    p.setStandardErrorFile(QProcess::nullDevice());
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(QIODevice::ReadOnly);
    if (!p.waitForStarted(30000)) {
        error = QStringLiteral("Il programma di lettura dei file .xls (") + programma
                + QStringLiteral(") non si avvia: ") + p.errorString();
        return false;
    }
    struct Termina
    {
        QProcess &p;
        // Runs on each return from here on, and before p is destroyed because it was declared
        // after it. A reader that is still busy is stopped and waited for, not left running.
        ~Termina()
        {
            if (p.state() != QProcess::NotRunning) {
                p.kill();
                p.waitForFinished(5000);
            }
        }
    } termina{p};

    std::vector<Foglio> fogli;
    std::uint32_t righe = 0, colonne = 0;
    std::int64_t ultima = -1;    // row * columns + column of the last cell: cells come in order
    bool dimensioni = false, finito = false;
    RecordXls record(p);
    std::uint8_t tipo = 0;
    QByteArrayView dati;
    while (!finito && record.prossimo(tipo, dati)) {
        switch (tipo) {
        case px::Foglio:
            if (fogli.size() >= px::kMassimoFogli) {
                error = illeggibile;
                return false;
            }
            fogli.emplace_back();
            fogli.back().nome = QString::fromUtf8(dati);
            // A new sheet has to announce its own size before its cells, so the size of the sheet
            // before no longer counts.
            dimensioni = false;
            break;
        case px::Dimensioni:
            if (fogli.empty() || dati.size() != 6) {
                error = illeggibile;
                return false;
            }
            righe = std::uint32_t(intero(dati, 0, 4));
            colonne = std::uint32_t(intero(dati, 4, 2));
            if (righe > px::kMassimoRighe || colonne > px::kMassimoColonne) {
                error = illeggibile;
                return false;
            }
            dimensioni = true;
            ultima = -1;
            break;
        case px::Cella: {
            if (!dimensioni || dati.size() < 7) {
                error = illeggibile;
                return false;
            }
            const std::uint32_t r = std::uint32_t(intero(dati, 0, 4));
            const std::uint32_t c = std::uint32_t(intero(dati, 4, 2));
            // Numbers the cells along the rows: with 8 columns, row 2 and column 3 (from 0) give 2
            // * 8 + 3 = 19. Each position must be above the last, so a repeated cell or one that
            // goes backwards ends the reading.
            const std::int64_t posizione = std::int64_t(r) * colonne + c;
            if (r >= righe || c >= colonne || posizione <= ultima) {
                error = illeggibile;
                return false;
            }
            ultima = posizione;
            const std::uint8_t k = std::uint8_t(dati[6]);
            const QByteArrayView v = dati.sliced(7);
            QVariant val;
            switch (k) {
            case px::Intero:
            case px::Reale: {
                if (v.size() != 8) {
                    error = illeggibile;
                    return false;
                }
                const std::uint64_t bit = intero(v, 0, 8);
                if (k == px::Intero) {
                    val = QVariant(qint64(bit));
                } else {
                    double d = 0;
                    std::memcpy(&d, &bit, sizeof d);
                    // An infinity or a NaN leaves `val` null, and Foglio::cella then drops the
                    // cell.
                    if (std::isfinite(d))
                        val = numero(d);
                }
                break;
            }
            case px::Testo: val = QString::fromUtf8(v); break;
            case px::Data:
                val = serialeDi(QDateTime(QDate::fromString(QString::fromUtf8(v), QStringLiteral("yyyy-MM-dd")), QTime(0, 0)));
                break;
            case px::DataOra:
                val = serialeDi(QDateTime::fromString(QString::fromUtf8(v), QStringLiteral("yyyy-MM-dd HH:mm:ss")));
                break;
            case px::Ora: {
                // A time alone is stored as its fraction of a day: 06:00:00 is 21,600,000 /
                // 86,400,000 = 0.25.
                const QTime t = QTime::fromString(QString::fromUtf8(v), QStringLiteral("HH:mm:ss"));
                if (t.isValid())
                    val = t.msecsSinceStartOfDay() / 86400000.0;
                break;
            }
            default:
                error = illeggibile;
                return false;
            }
            // The records count rows and columns from 0, Foglio counts them from 1. A value that
            // stayed null, as from a date that could not be read, goes no further than this call.
            fogli.back().cella(int(r) + 1, int(c) + 1, val);
            break;
        }
        case px::Errore:
            switch (dati.size() == 1 ? std::uint8_t(dati[0]) : 0) {
            case px::Protetto: error = testoFile(path) + QStringLiteral(" è protetto da password."); break;
            case px::SenzaFogli: error = testoFile(path) + QStringLiteral(" non contiene fogli."); break;
            case px::FoglioIlleggibile:
                // The sheet at fault is taken to be the one after those already begun: with two in
                // `fogli` the message names sheet 3.
                error = testoFile(path) + QStringLiteral(": foglio %1 illeggibile.").arg(fogli.size() + 1);
                break;
            default: error = illeggibile;
            }
            return false;
        case px::Fine:
            finito = true;
            break;
        default:
            error = illeggibile;
            return false;
        }
    }
    // An end never written: the reader stopped on the file (or was stopped).
    if (!finito || fogli.empty()) {
        error = illeggibile;
        return false;
    }
    return caricaFogli(conn, fogli, header, error);
}

// ---- delimited text ----

namespace {

// An empty setting means a comma. "TAB" in any case, or the two characters \t, means a tab. Of any
// other text only the first character counts, so "; " is a semicolon.
QChar separatoreDi(const QString &s)
{
    if (s.isEmpty())
        return QLatin1Char(',');
    if (s.compare(QLatin1String("TAB"), Qt::CaseInsensitive) == 0 || s == QLatin1String("\\t"))
        return QLatin1Char('\t');
    return s.at(0);
}

// The records of the text: fields split at the separator outside quotes;
// a quoted field keeps separators and line breaks, "" inside is one quote.
// An unquoted empty field and "" are both no value; an empty line is no
// record.
//
// A field is kept as the place of its characters in the text, without a
// copy: only a quoted field whose text is not one piece of the file (a ""
// inside, or characters after its closing quote) gets a text of its own.
struct CampoTesto
{
    int inizio = 0;       // in the text; below 0, -1 - the index of its own text
    int lunghezza = 0;    // 0: no value
};

struct CampiTesto
{
    // The fields of all the records stand one after the other here, and `righe` marks where each
    // record begins. For the lines "a,b" and "c" there are 3 fields and `righe` is 0, 2; the last
    // record ends where the fields end.
    std::vector<CampoTesto> campi;
    std::vector<size_t> righe;        // where each record's fields begin in `campi`
    std::vector<QString> propri;      // the texts fields do not share with the file

    size_t conta() const { return righe.size(); }
    size_t inizio(size_t r) const { return righe[r]; }
    size_t fine(size_t r) const { return r + 1 < righe.size() ? righe[r + 1] : campi.size(); }
    // The text passed in must be the one that campiTesto split, unchanged since then. The view is
    // good only as long as that text and this object live.
    QStringView vista(const QString &testo, const CampoTesto &c) const
    {
        if (c.inizio < 0)
            return QStringView(propri[size_t(-1 - c.inizio)]);
        return QStringView(testo.constData() + c.inizio, c.lunghezza);
    }
};

// A quote opened and never closed would take every record after it into
// one field: `rigaAperta` then says the line (from 1) where it opens, and the
// records are not to be used.
CampiTesto campiTesto(const QString &t, QChar sep, int &rigaAperta)
{
    rigaAperta = 0;
    CampiTesto out;
    out.campi.reserve(size_t(t.size() / 8) + 16);
    const QChar *d = t.constData();
    const int n = t.size();
    const char16_t sepc = sep.unicode();
    // The end of the text counts as the end of a field, so the loops that use this cannot run past
    // the last character.
    auto fineCampo = [&](int i) {
        return i >= n || d[i].unicode() == sepc || d[i] == QLatin1Char('\r') || d[i] == QLatin1Char('\n');
    };
    size_t inizioRiga = 0;
    int i = 0;
    while (i < n) {
        // One field from i.
        CampoTesto campo;
        // Only a quote in first place opens a quoted field; in 5" tubo it is an ordinary
        // character.
        if (d[i] == QLatin1Char('"')) {
            const int apertura = i;
            ++i;
            int inizio = i;
            QString proprio;
            bool diviso = false;
            for (;;) {
                if (i >= n) {
                    // Counts the line breaks before the opening quote, those inside earlier quoted
                    // fields included, so the number is a line of the file and not a record.
                    rigaAperta = 1 + int(std::count(d, d + apertura, QLatin1Char('\n')));
                    return out;
                }
                if (d[i] == QLatin1Char('"')) {
                    // Collects the text piece by piece: "a""b" gives a, then one quote, then b,
                    // and `diviso` notes that this is not one piece of the file. If `diviso` stays
                    // false, only the length of `proprio` is used and the field points into the
                    // file.
                    proprio += QStringView(d + inizio, i - inizio);
                    if (i + 1 < n && d[i + 1] == QLatin1Char('"')) {
                        proprio += QLatin1Char('"');
                        diviso = true;
                        i += 2;
                        inizio = i;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            // Anything after the closing quote up to the separator belongs to the field.
            const int resto = i;
            while (!fineCampo(i))
                ++i;
            if (i > resto) {
                proprio += QStringView(d + resto, i - resto);
                diviso = true;
            }
            if (!proprio.isEmpty()) {
                if (diviso) {
                    out.propri.push_back(std::move(proprio));
                    // The size after the push is one more than the index, so the first own text
                    // gets -1, which vista turns back into 0. Places in the file are 0 or more, so
                    // the sign alone tells the two kinds apart.
                    campo.inizio = -int(out.propri.size());
                    campo.lunghezza = int(out.propri.back().size());
                } else {
                    campo.inizio = inizio;
                    campo.lunghezza = int(proprio.size());
                }
            }
        } else {
            const int inizio = i;
            while (!fineCampo(i))
                ++i;
            campo.inizio = inizio;
            campo.lunghezza = i - inizio;
        }
        out.campi.push_back(campo);
        if (i < n && d[i].unicode() == sepc) {
            ++i;
            // A separator as the very last character has an empty field after it, which the loop
            // would no longer reach.
            if (i == n)
                out.campi.push_back(CampoTesto());
            continue;
        }
        // End of the record (a line break or the end of the text).
        if (i < n && d[i] == QLatin1Char('\r') && i + 1 < n && d[i + 1] == QLatin1Char('\n'))
            ++i;
        if (i < n)
            ++i;
        // A line that holds only "" counts as empty too, as it gives one field without a value. A
        // line with just a separator has two fields and stays a record.
        if (out.campi.size() == inizioRiga + 1 && out.campi.back().lunghezza == 0)
            out.campi.pop_back();   // an empty line
        else
            out.righe.push_back(inizioRiga);
        inizioRiga = out.campi.size();
    }
    // Fields are left over here only when the text ends in a separator, because the loop then
    // stops before it closes the record. The text "a," gives the field a and an empty one, and
    // their record is added here.
    if (out.campi.size() > inizioRiga)
        out.righe.push_back(inizioRiga);
    return out;
}

// A plain number: optional sign, a whole part without a leading zero that
// a number would lose (at most 15 digits), optionally one decimal separator
// ("." or ",") and up to 15 decimals.
bool formaNumero(QStringView s)
{
    int i = 0;
    const int n = s.size();
    if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        ++i;
    const int intero = i;
    while (i < n && s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9'))
        ++i;
    const int cifre = i - intero;
    // "0" and "0,50" are numbers. "007" is not, since its zeros would be lost, and neither is
    // ",5", which has no whole digits. Fifteen digits fit easily in the long long that legaNumero
    // reads.
    if (cifre == 0 || cifre > 15 || (cifre > 1 && s[intero] == QLatin1Char('0')))
        return false;
    if (i == n)
        return true;
    if (s[i] != QLatin1Char('.') && s[i] != QLatin1Char(','))
        return false;
    ++i;
    const int decimali = i;
    while (i < n && s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9'))
        ++i;
    // "12," fails because no decimals follow the separator, and "1.234,5" because of its second
    // separator.
    return i == n && i > decimali && i - decimali <= 15;
}

} // namespace

// Goes over the records more than once: to find the width, to see which columns are numbers, and
// then to store them. The fields stay views into `testo`, which must not change until the last
// riga has returned.
bool LeggiTestoDelimitato(DbConnection &conn, const QString &path, bool header, const QString &separator,
                          QString &error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = testoFile(path) + (f.exists() ? QStringLiteral(" non può essere letto.") : QStringLiteral(" non esiste."));
        return false;
    }
    QByteArray dati = f.readAll();
    QString testo;
    if (dati.startsWith("\xEF\xBB\xBF")) {
        testo = QString::fromUtf8(dati.constData() + 3, dati.size() - 3);
    } else {
        // Without the mark, a text that reads as UTF-8 throughout is taken
        // as such (accented letters of the code page never do); any other
        // is in the code page.
        QStringDecoder utf8(QStringDecoder::Utf8);
        testo = utf8.decode(dati);
        if (utf8.hasError())
            testo = FromAnsi(dati);
    }
    dati.clear();
    int rigaAperta = 0;
    const CampiTesto righe = campiTesto(testo, separatoreDi(separator), rigaAperta);
    if (rigaAperta > 0) {
        error = testoFile(path) + QStringLiteral(": le virgolette aperte alla riga %1 non sono mai chiuse; "
                                                 "correggere il file e riprovare.").arg(rigaAperta);
        return false;
    }

    std::vector<QVariant> intestazione;
    size_t inizio = 0;
    if (header && righe.conta() > 0) {
        for (size_t c = righe.inizio(0); c < righe.fine(0); ++c) {
            const CampoTesto &campo = righe.campi[c];
            intestazione.push_back(campo.lunghezza == 0 ? QVariant()
                                                        : QVariant(righe.vista(testo, campo).toString()));
        }
        inizio = 1;
    }
    int larghezza = int(intestazione.size());
    // The widest record sets the number of columns, so no field is lost; riga leaves Null in the
    // places that a shorter record does not fill. An empty file still gets one column.
    for (size_t r = inizio; r < righe.conta(); ++r)
        larghezza = qMax(larghezza, int(righe.fine(r) - righe.inizio(r)));
    larghezza = qMax(larghezza, 1);

    // A column holds numbers when every value in it reads as one.
    std::vector<bool> numerica(larghezza, true);
    std::vector<bool> piena(larghezza, false);
    for (size_t r = inizio; r < righe.conta(); ++r) {
        const size_t primo = righe.inizio(r);
        for (size_t k = primo; k < righe.fine(r); ++k) {
            const int c = int(k - primo);
            const CampoTesto &campo = righe.campi[k];
            // Empty fields do not decide the kind of a column, and the heading is not looked at.
            // One value that is no number is enough to make the column text: with 12 and 007 both
            // are stored as text, and the second keeps its zeros.
            if (campo.lunghezza == 0 || !numerica[c])
                continue;
            piena[c] = true;
            if (!formaNumero(righe.vista(testo, campo)))
                numerica[c] = false;
        }
    }

    // The table is called after the file with its extension, such as listino.csv, and gets no "$".
    // ApriSorgente looks for it by that name.
    QString tabella = path.mid(qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1);
    Caricatore car(conn, error);
    if (!car.inizia() || !car.creaTabella(tabella, nomiColonne(header ? &intestazione : nullptr, larghezza)))
        return false;
    std::vector<Caricatore::Valore> valori;
    for (size_t r = inizio; r < righe.conta(); ++r) {
        valori.clear();
        const size_t primo = righe.inizio(r);
        for (size_t k = primo; k < righe.fine(r); ++k) {
            const int c = int(k - primo);
            const CampoTesto &campo = righe.campi[k];
            Caricatore::Valore v;
            if (campo.lunghezza > 0) {
                v.testo = righe.vista(testo, campo);
                v.tipo = numerica[c] && piena[c] ? Caricatore::Valore::Numero : Caricatore::Valore::Testo;
            }
            valori.push_back(v);
        }
        if (!car.riga(valori))
            return false;
    }
    return car.conferma();
}

// ---- Access ----

bool LeggiAccess(DbConnection &conn, const QString &path, QString &error)
{
    if (!QFileInfo::exists(path)) {
        error = testoFile(path) + QStringLiteral(" non esiste.");
        return false;
    }
    const QByteArray nome = QFile::encodeName(path);
    MdbHandle *mdb = mdb_open(nome.constData(), MDB_NOFLAGS);
    if (!mdb) {
        error = testoFile(path) + QStringLiteral(" non è un database Access leggibile.");
        return false;
    }
    // Closes the database file on each return from here on.
    struct Chiudi { MdbHandle *m; ~Chiudi() { mdb_close(m); } } chiudi{mdb};
    // Dates arrive as text of this form and are stored that way, not as the serial numbers that
    // the workbook readers use.
    mdb_set_date_fmt(mdb, "%Y-%m-%d %H:%M:%S");
    if (!mdb_read_catalog(mdb, MDB_TABLE)) {
        error = testoFile(path) + QStringLiteral(" non è un database Access leggibile.");
        return false;
    }
    Caricatore car(conn, error);
    if (!car.inizia())
        return false;
    for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        // System tables are left out, and further down so is a table whose definition cannot be
        // read; neither stops the load.
        if (entry->object_type != MDB_TABLE || !mdb_is_user_table(entry))
            continue;
        MdbTableDef *table = mdb_read_table(entry);
        if (!table)
            continue;
        struct Libera { MdbTableDef *t; ~Libera() { mdb_free_tabledef(t); } } libera{table};
        mdb_read_columns(table);
        mdb_rewind_table(table);
        const int n = int(table->num_cols);
        std::vector<QByteArray> buffer(n, QByteArray(MDB_BIND_SIZE, '\0'));
        std::vector<int> lunghezze(n, 0);
        std::vector<int> tipi(n);
        std::vector<QVariant> intestazione(n);
        for (int c = 0; c < n; ++c) {
            auto *col = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, c));
            intestazione[c] = QString::fromUtf8(col->name);
            tipi[c] = col->col_type;
            // mdb_fetch_row writes each value and its length to the addresses given here, so
            // `buffer` and `lunghezze` must not be resized until the last row is read. The byte
            // arrays begin as copies that share one block, and it is data() that gives each column
            // memory of its own.
            mdb_bind_column(table, c + 1, buffer[c].data(), &lunghezze[c]);
        }
        // The names in the table's definition take the place of a heading row, so the rules of
        // nomiColonne for points and repeated names hold here as well.
        if (!car.creaTabella(QString::fromUtf8(entry->object_name), nomiColonne(&intestazione, n)))
            return false;
        std::vector<QVariant> riga(n);
        while (mdb_fetch_row(table)) {
            for (int c = 0; c < n; ++c) {
                // Only as many bytes as the length says are taken, and never more than the buffer
                // holds, so what a longer value left there before is not read again.
                const QString s = QString::fromUtf8(buffer[c].constData(), qMax(0, qMin(lunghezze[c], int(MDB_BIND_SIZE))));
                QVariant v;
                switch (tipi[c]) {
                case MDB_BOOL:
                    v = QVariant(s == QLatin1String("1") || s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
                                 || s == QLatin1String("-1"));
                    break;
                case MDB_BYTE: case MDB_INT: case MDB_LONGINT: case MDB_FLOAT: case MDB_DOUBLE:
                case MDB_MONEY: case MDB_NUMERIC:
                    if (lunghezze[c] > 0) {
                        bool ok = false;
                        const double d = QString(s).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
                        v = ok ? numero(d) : QVariant(s);
                    }
                    break;
                case MDB_OLE: case MDB_BINARY:
                    break;   // pictures and binary data are not read
                default:
                    if (lunghezze[c] > 0)
                        v = s;
                }
                riga[c] = v;
            }
            if (!car.riga(riga))
                return false;
        }
    }
    return car.conferma();
}

// Each kind gets a function of the same five parameters that passes on only what its reader uses:
// the separator goes to the delimited text alone, and the Access reader takes no heading choice.
void RegistraLettoriOrigine()
{
    RegistraLettoreOrigine(TipoConnessione::Excel97,
        [](DbConnection &c, const QString &p, bool h, const QString &, QString &e) { return LeggiXls(c, p, h, e); });
    RegistraLettoreOrigine(TipoConnessione::Excel2007,
        [](DbConnection &c, const QString &p, bool h, const QString &, QString &e) { return LeggiXlsx(c, p, h, e); });
    RegistraLettoreOrigine(TipoConnessione::TestoDelimitato,
        [](DbConnection &c, const QString &p, bool h, const QString &s, QString &e) {
            return LeggiTestoDelimitato(c, p, h, s, e);
        });
    RegistraLettoreOrigine(TipoConnessione::Access,
        [](DbConnection &c, const QString &p, bool, const QString &, QString &e) { return LeggiAccess(c, p, e); });
}
