// Readers of supplier files into the in-memory database.
#include "lists/LettoriOrigine.h"

#include "data/modAdoCommon.h"
#include "platform/Ansi.h"
#include "platform/Database.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <charconv>
#include <map>
#include <vector>

#include <freexl.h>
#include <mdbtools.h>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <sqlite3.h>

namespace {

const QDate kEpocaSeriale(1899, 12, 30);   // day 0 of the workbooks' serial dates

QString testoFile(const QString &path)
{
    return QStringLiteral("Il file ") + path;
}

// Whole numbers that a double holds exactly go in as integers.
QVariant numero(double d)
{
    if (d == std::floor(d) && std::fabs(d) < 9007199254740992.0)
        return QVariant(qint64(d));
    return QVariant(d);
}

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
        if (nome.isEmpty() || usati.contains(nome.toLower()))
            nome = QStringLiteral("F") + QString::number(i + 1);
        while (usati.contains(nome.toLower()))
            nome += QLatin1Char('_');
        usati.insert(nome.toLower());
        out << nome;
    }
    return out;
}

// Loads tables through one prepared INSERT each, all in one transaction.
class Caricatore
{
public:
    Caricatore(DbConnection &conn, QString &error) : m_db(conn.handle()), m_error(error) {}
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
                sqlite3_bind_int64(m_insert, i + 1, v.toBool() ? -1 : 0);
                break;
            default: {
                const QByteArray t = v.toString().toUtf8();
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

    bool esegui(const QByteArray &sql)
    {
        char *msg = nullptr;
        if (sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, &msg) != SQLITE_OK) {
            m_error = QString::fromUtf8(msg ? msg : sqlite3_errmsg(m_db));
            sqlite3_free(msg);
            return false;
        }
        return true;
    }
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

bool caricaFogli(DbConnection &conn, const std::vector<Foglio> &fogli, bool header, QString &error)
{
    Caricatore car(conn, error);
    if (!car.inizia())
        return false;
    QSet<QString> nomi;
    for (const Foglio &f : fogli) {
        const QString tabella = f.nome + QLatin1Char('$');
        if (nomi.contains(tabella.toLower()))
            continue;
        nomi.insert(tabella.toLower());
        const int larghezza = f.primaRiga ? f.ultimaColonna - f.primaColonna + 1 : 1;
        auto valoriDi = [&](int r) {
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

// "AB12" -> column 28, row 12 (0 when missing).
void riferimento(QStringView ref, int &riga, int &colonna)
{
    riga = 0;
    colonna = 0;
    int i = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i)
        colonna = colonna * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
    for (; i < ref.size() && ref[i].isDigit(); ++i)
        riga = riga * 10 + (ref[i].unicode() - '0');
}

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

// Text of the <t> elements inside the current element (runs joined,
// phonetic runs left out); the reader ends on the element's end.
QString testoInterno(QXmlStreamReader &x)
{
    QString out;
    const QStringView fine = x.name();
    const QString nomeFine = fine.toString();
    int fonetico = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("rPh"))
                ++fonetico;
            else if (x.name() == QLatin1String("t") && !fonetico)
                out += x.readElementText();
        } else if (x.isEndElement()) {
            if (x.name() == QLatin1String("rPh"))
                --fonetico;
            else if (x.name() == nomeFine)
                break;
        }
    }
    return out;
}

QString destinazione(const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    QString t = target;
    if (t.startsWith(QLatin1String("./")))
        t = t.mid(2);
    return QStringLiteral("xl/") + t;
}

bool leggiFoglioXlsx(const QByteArray &dati, const QStringList &condivise, Foglio &f, QString &error)
{
    QXmlStreamReader x(dati);
    int rigaCorrente = 0, colonnaCorrente = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == QLatin1String("row")) {
            const QString r = x.attributes().value(QLatin1String("r")).toString();
            rigaCorrente = r.isEmpty() ? rigaCorrente + 1 : r.toInt();
            colonnaCorrente = 0;
        } else if (x.name() == QLatin1String("c")) {
            const auto attr = x.attributes();
            int r = 0, c = 0;
            riferimento(attr.value(QLatin1String("r")), r, c);
            if (!r)
                r = rigaCorrente;
            if (!c)
                c = colonnaCorrente + 1;
            colonnaCorrente = c;
            const QString tipo = attr.value(QLatin1String("t")).toString();
            QString v;
            bool haV = false;
            QString inlinea;
            bool haInline = false;
            while (!x.atEnd()) {
                x.readNext();
                if (x.isStartElement()) {
                    if (x.name() == QLatin1String("v")) {
                        v = x.readElementText();
                        haV = true;
                    } else if (x.name() == QLatin1String("is")) {
                        inlinea = testoInterno(x);
                        haInline = true;
                    } else {
                        x.skipCurrentElement();
                    }
                } else if (x.isEndElement() && x.name() == QLatin1String("c")) {
                    break;
                }
            }
            QVariant val;
            if (tipo == QLatin1String("inlineStr")) {
                if (haInline)
                    val = inlinea;
            } else if (!haV) {
                // a cell with only a style holds nothing
            } else if (tipo == QLatin1String("s")) {
                bool ok = false;
                const int i = v.toInt(&ok);
                if (!ok || i < 0 || i >= condivise.size()) {
                    error = QStringLiteral("testo condiviso %1 inesistente").arg(v);
                    return false;
                }
                val = condivise[i];
            } else if (tipo == QLatin1String("str")) {
                val = v;
            } else if (tipo == QLatin1String("b")) {
                val = QVariant(v.trimmed() == QLatin1String("1"));
            } else if (tipo == QLatin1String("e")) {
                // an error value (#N/D …) reads as no value
            } else if (tipo == QLatin1String("d")) {
                val = serialeDi(QDateTime::fromString(v, Qt::ISODate));
            } else {
                bool ok = false;
                const double d = v.toDouble(&ok);
                val = ok ? numero(d) : QVariant(v);
            }
            if (r > 0 && c > 0)
                f.cella(r, c, val);
        }
    }
    if (x.hasError()) {
        error = x.errorString();
        return false;
    }
    return true;
}

} // namespace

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
    if (!rs.open(conn, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid")))
        return out;
    for (; !rs.Eof(); rs.MoveNext())
        out << rs.Str(0);
    return out;
}

bool LeggiXlsx(DbConnection &conn, const QString &path, bool header, QString &error)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip)) {
        error = testoFile(path) + QStringLiteral(" non è una cartella di lavoro Excel (.xlsx) leggibile.");
        return false;
    }
    QByteArray wb, rels, ss;
    if (!leggiMembro(zip, QStringLiteral("xl/workbook.xml"), wb)
        || !leggiMembro(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), rels)) {
        error = testoFile(path) + QStringLiteral(" non è una cartella di lavoro Excel (.xlsx) leggibile.");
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
    QStringList condivise;
    if (leggiMembro(zip, QStringLiteral("xl/sharedStrings.xml"), ss)) {
        QXmlStreamReader x(ss);
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si"))
                condivise << testoInterno(x);
        }
        if (x.hasError()) {
            error = testoFile(path) + QStringLiteral(": ") + x.errorString();
            return false;
        }
    }
    std::vector<Foglio> fogli;
    QXmlStreamReader x(wb);
    while (!x.atEnd()) {
        x.readNext();
        if (!(x.isStartElement() && x.name() == QLatin1String("sheet")))
            continue;
        Foglio f;
        f.nome = x.attributes().value(QLatin1String("name")).toString();
        QString id;
        for (const QXmlStreamAttribute &a : x.attributes())
            if (a.name() == QLatin1String("id"))
                id = a.value().toString();
        auto it = obiettivi.find(id);
        QByteArray dati;
        if (it == obiettivi.end() || !leggiMembro(zip, it->second, dati)) {
            error = testoFile(path) + QStringLiteral(": manca il foglio ") + f.nome + QLatin1Char('.');
            return false;
        }
        QString err;
        if (!leggiFoglioXlsx(dati, condivise, f, err)) {
            error = testoFile(path) + QStringLiteral(", foglio ") + f.nome + QStringLiteral(": ") + err;
            return false;
        }
        fogli.push_back(std::move(f));
    }
    if (x.hasError() || fogli.empty()) {
        error = testoFile(path) + QStringLiteral(" non è una cartella di lavoro Excel (.xlsx) leggibile.");
        return false;
    }
    return caricaFogli(conn, fogli, header, error);
}

// ---- .xls ----

bool LeggiXls(DbConnection &conn, const QString &path, bool header, QString &error)
{
    const void *h = nullptr;
    const QByteArray nome = QFile::encodeName(path);
    if (!QFileInfo::exists(path)) {
        error = testoFile(path) + QStringLiteral(" non esiste.");
        return false;
    }
    if (freexl_open(nome.constData(), &h) != FREEXL_OK) {
        if (h)
            freexl_close(h);
        error = testoFile(path) + QStringLiteral(" non è una cartella di lavoro Excel 97-2003 (.xls) leggibile.");
        return false;
    }
    struct Chiudi { const void *h; ~Chiudi() { freexl_close(h); } } chiudi{h};
    unsigned int protetto = 0;
    if (freexl_get_info(h, FREEXL_BIFF_PASSWORD, &protetto) == FREEXL_OK && protetto == FREEXL_BIFF_OBFUSCATED) {
        error = testoFile(path) + QStringLiteral(" è protetto da password.");
        return false;
    }
    unsigned int quanti = 0;
    if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &quanti) != FREEXL_OK || quanti == 0) {
        error = testoFile(path) + QStringLiteral(" non contiene fogli.");
        return false;
    }
    std::vector<Foglio> fogli;
    for (unsigned int s = 0; s < quanti; ++s) {
        Foglio f;
        const char *nomeFoglio = nullptr;
        if (freexl_get_worksheet_name(h, (unsigned short)s, &nomeFoglio) != FREEXL_OK
            || freexl_select_active_worksheet(h, (unsigned short)s) != FREEXL_OK) {
            error = testoFile(path) + QStringLiteral(": foglio %1 illeggibile.").arg(s + 1);
            return false;
        }
        f.nome = QString::fromUtf8(nomeFoglio);
        unsigned int righe = 0;
        unsigned short colonne = 0;
        if (freexl_worksheet_dimensions(h, &righe, &colonne) != FREEXL_OK) {
            error = testoFile(path) + QStringLiteral(", foglio ") + f.nome + QStringLiteral(" illeggibile.");
            return false;
        }
        for (unsigned int r = 0; r < righe; ++r) {
            for (unsigned short c = 0; c < colonne; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK)
                    continue;
                QVariant val;
                switch (v.type) {
                case FREEXL_CELL_INT: val = QVariant(qint64(v.value.int_value)); break;
                case FREEXL_CELL_DOUBLE: val = numero(v.value.double_value); break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT: val = QString::fromUtf8(v.value.text_value); break;
                case FREEXL_CELL_DATE:
                    val = serialeDi(QDateTime(QDate::fromString(QString::fromUtf8(v.value.text_value), QStringLiteral("yyyy-MM-dd")), QTime(0, 0)));
                    break;
                case FREEXL_CELL_DATETIME:
                    val = serialeDi(QDateTime::fromString(QString::fromUtf8(v.value.text_value), QStringLiteral("yyyy-MM-dd HH:mm:ss")));
                    break;
                case FREEXL_CELL_TIME: {
                    const QTime t = QTime::fromString(QString::fromUtf8(v.value.text_value), QStringLiteral("HH:mm:ss"));
                    if (t.isValid())
                        val = t.msecsSinceStartOfDay() / 86400000.0;
                    break;
                }
                default: break;
                }
                f.cella(int(r) + 1, int(c) + 1, val);
            }
        }
        fogli.push_back(std::move(f));
    }
    return caricaFogli(conn, fogli, header, error);
}

// ---- delimited text ----

namespace {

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
    std::vector<CampoTesto> campi;
    std::vector<size_t> righe;        // where each record's fields begin in `campi`
    std::vector<QString> propri;      // the texts fields do not share with the file

    size_t conta() const { return righe.size(); }
    size_t inizio(size_t r) const { return righe[r]; }
    size_t fine(size_t r) const { return r + 1 < righe.size() ? righe[r + 1] : campi.size(); }
    QStringView vista(const QString &testo, const CampoTesto &c) const
    {
        if (c.inizio < 0)
            return QStringView(propri[size_t(-1 - c.inizio)]);
        return QStringView(testo.constData() + c.inizio, c.lunghezza);
    }
};

CampiTesto campiTesto(const QString &t, QChar sep)
{
    CampiTesto out;
    out.campi.reserve(size_t(t.size() / 8) + 16);
    const QChar *d = t.constData();
    const int n = t.size();
    const char16_t sepc = sep.unicode();
    auto fineCampo = [&](int i) {
        return i >= n || d[i].unicode() == sepc || d[i] == QLatin1Char('\r') || d[i] == QLatin1Char('\n');
    };
    size_t inizioRiga = 0;
    int i = 0;
    while (i < n) {
        // One field from i.
        CampoTesto campo;
        if (d[i] == QLatin1Char('"')) {
            ++i;
            int inizio = i;
            QString proprio;
            bool diviso = false;
            for (;;) {
                if (i >= n) {
                    proprio += QStringView(d + inizio, i - inizio);
                    break;
                }
                if (d[i] == QLatin1Char('"')) {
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
            if (i == n)
                out.campi.push_back(CampoTesto());
            continue;
        }
        // End of the record (a line break or the end of the text).
        if (i < n && d[i] == QLatin1Char('\r') && i + 1 < n && d[i + 1] == QLatin1Char('\n'))
            ++i;
        if (i < n)
            ++i;
        if (out.campi.size() == inizioRiga + 1 && out.campi.back().lunghezza == 0)
            out.campi.pop_back();   // an empty line
        else
            out.righe.push_back(inizioRiga);
        inizioRiga = out.campi.size();
    }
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
    return i == n && i > decimali && i - decimali <= 15;
}

} // namespace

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
    const CampiTesto righe = campiTesto(testo, separatoreDi(separator));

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
            if (campo.lunghezza == 0 || !numerica[c])
                continue;
            piena[c] = true;
            if (!formaNumero(righe.vista(testo, campo)))
                numerica[c] = false;
        }
    }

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
    struct Chiudi { MdbHandle *m; ~Chiudi() { mdb_close(m); } } chiudi{mdb};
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
            mdb_bind_column(table, c + 1, buffer[c].data(), &lunghezze[c]);
        }
        if (!car.creaTabella(QString::fromUtf8(entry->object_name), nomiColonne(&intestazione, n)))
            return false;
        std::vector<QVariant> riga(n);
        while (mdb_fetch_row(table)) {
            for (int c = 0; c < n; ++c) {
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
