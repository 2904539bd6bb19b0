// The article update from a supplier's list.
#include "lists/ImporterAggiorna.h"

#include "data/Dialetto.h"
#include "data/RegoleNumeri.h"
#include "data/Schema.h"
#include "data/Transazione.h"
#include "data/modAdoCommon.h"
#include "data/modGlobal.h"
#include "lists/ImporterAnteprima.h"
#include "platform/AppError.h"
#include "platform/Clock.h"
#include "platform/DbTypes.h"

#include <QDateTime>
#include <QStringEncoder>
#include <functional>
#include <sqlite3.h>
#include <unordered_map>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr int kPassoAvanzamento = 250;

// A rule's field position read as a number once (a text that is none fails
// at the first record, as it would at every one).
QVariant posizione(const QVariant &v)
{
    double n = 0;
    return NumeroCella(v, n) && n >= 0 && n < 1e6 ? QVariant(int(std::lround(n))) : v;
}
const QString kArticoli = QStringLiteral("ARTICOLI");

AppError nessunaColonna(const QString &nome)
{
    return AppError(Errori::kArgomentoNonValido,
                    QStringLiteral("La tabella ARTICOLI non ha la colonna ") + nome);
}

AppError valoreNonValido(const QString &colonna, const QVariant &valore)
{
    return AppError(Errori::kTipoNonCorrispondente, QStringLiteral("Valore non valido per la colonna ") + colonna
                                                        + QStringLiteral(": ") + NullStr(valore));
}

bool vuoto(const QVariant &v) { return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()); }

// A date cell: a workbook's serial number of days, or a date written
// dd/mm/yyyy or yyyy-mm-dd (with or without the time).
std::optional<QDateTime> dataCella(const QVariant &cella)
{
    if (cella.typeId() == QMetaType::QDateTime)
        return cella.toDateTime();
    if (cella.typeId() == QMetaType::QDate)
        return QDateTime(cella.toDate(), QTime(0, 0));
    const QString t = cella.toString().trimmed();
    for (const char *f : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd"}) {
        const QDateTime d = QDateTime::fromString(t, QLatin1String(f));
        if (d.isValid())
            return d;
    }
    double giorni = 0;
    if (NumeroCella(cella, giorni) && giorni > -657435 && giorni < 2958466) {
        const QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
        return base.addMSecs(qint64(std::llround(giorni * 86400000.0)));
    }
    return std::nullopt;
}

// A text in the database's own encoding, in `buffer`, which is kept from
// article to article so that no text costs an allocation.
QByteArrayView utf8(const QString &t, QByteArray &buffer)
{
    const qsizetype massimo = t.size() * 3;
    if (buffer.size() < massimo)
        buffer.resize(massimo);
    QStringEncoder codifica(QStringEncoder::Utf8);
    const char *fine = codifica.appendToBuffer(buffer.data(), t);
    return QByteArrayView(buffer.constData(), fine - buffer.constData());
}

// A text bound in the database's own encoding from `buffer`, which must
// outlive the statement's step (SQLite then neither copies nor translates
// it); a null text goes in as Null, as the data layer binds it.
int legaTesto(sqlite3_stmt *s, int i, const QString &t, QByteArray &buffer)
{
    if (t.isNull())
        return sqlite3_bind_null(s, i);
    const QByteArrayView testo = utf8(t, buffer);
    return sqlite3_bind_text(s, i, testo.data(), int(testo.size()), SQLITE_STATIC);
}

// The text of a cell: a text as it is, anything else as NullStr gives it.
QString testoCella(const QVariant &v)
{
    return v.typeId() == QMetaType::QString ? *static_cast<const QString *>(v.constData()) : NullStr(v);
}

AppError erroreSqlite(sqlite3 *h)
{
    return AppError(Errori::kDatabase, QString::fromUtf8(sqlite3_errmsg(h)));
}

AppError erroreDi(const DbConnection &db)
{
    return AppError(Errori::kDatabase, db.lastErrorText());
}

// On a server a statement that fails ends its whole transaction, where the
// file takes back that statement alone: each article is written after this
// savepoint, moved on once the article is whole, so that a failure takes
// back the article in hand only and the batch keeps every one before it.
const QString kSavepointArticolo = QStringLiteral("articolo");

} // namespace

struct AggiornamentoArticoli::Istruzione
{
    sqlite3_stmt *s = nullptr;
    Istruzione() = default;
    Istruzione(const Istruzione &) = delete;
    Istruzione &operator=(const Istruzione &) = delete;
    ~Istruzione() { sqlite3_finalize(s); }
    void prepara(sqlite3 *h, const QString &sql)
    {
        if (!h)
            throw AppError(Errori::kDatabase, QStringLiteral("Connessione non aperta"));
        const QByteArray testo = sql.toUtf8();
        if (sqlite3_prepare_v2(h, testo.constData(), int(testo.size()), &s, nullptr) != SQLITE_OK)
            throw erroreSqlite(h);
    }
};

struct AggiornamentoArticoli::IstruzioniCorsa
{
    sqlite3 *h = nullptr;
    Istruzione cerca;
    // On a server the run goes through the connection, which keeps each
    // statement prepared by its text: the lookup's, and the writes' by the
    // set of columns written.
    DbConnection *server = nullptr;
    QString sqlCerca;
    std::unordered_map<quint64, QString> sqlInserimenti, sqlAggiornamenti;
    bool savepoint = false;   // the article's savepoint is set in the batch in hand
    // The code's unique key lets an insert stand down when the code is
    // there; without it every article is looked up first.
    bool conflittoIgnorato = false;
    // Whether the next article is tried as new first (the last one was).
    bool inserisciPrima = true;
    // The run's columns that an index of the register holds (positions in
    // m_colonne), read with the article: an update leaves out those whose
    // value it would write again unchanged, which would cost each index an
    // entry taken out and put back for nothing.
    std::vector<int> indicizzate;
    struct Memorizzato
    {
        int tipo = SQLITE_NULL;
        QByteArray testo;   // as stored, for a text
        qint64 intero = 0;
        double reale = 0;
    };
    std::vector<Memorizzato> memorizzate;   // of the article in hand, as indicizzate
    // By the set of columns written.
    std::unordered_map<quint64, std::unique_ptr<Istruzione>> inserimenti, aggiornamenti;
};

AggiornamentoArticoli::Valore AggiornamentoArticoli::Valore::diTesto(const QString &t)
{
    Valore v;
    v.tipo = Tipo::Testo;
    v.testo = t;
    return v;
}

AggiornamentoArticoli::Valore AggiornamentoArticoli::Valore::diIntero(qint64 n)
{
    Valore v;
    v.tipo = Tipo::Intero;
    v.intero = n;
    return v;
}

AggiornamentoArticoli::Valore AggiornamentoArticoli::Valore::diReale(double n)
{
    Valore v;
    v.tipo = Tipo::Reale;
    v.reale = n;
    return v;
}

AggiornamentoArticoli::Valore AggiornamentoArticoli::Valore::diDenaro(Currency c)
{
    return diReale(c.toDouble());
}

bool AggiornamentoArticoli::Valore::vuoto() const
{
    return tipo == Tipo::Nullo || (tipo == Tipo::Testo && testo.isEmpty());
}

// A number into a column of a numeric, yes/no or date type; nothing when
// the column cannot take it.
std::optional<AggiornamentoArticoli::Valore> AggiornamentoArticoli::valoreColonna(JetType tipo, const QVariant &cella)
{
    if (cella.isNull())
        return Valore();
    if (tipo == JetType::DateTime) {
        const auto d = dataCella(cella);
        if (!d)
            return std::nullopt;
        return Valore::diTesto(DbTypes::dateTimeText(*d));
    }
    double n = 0;
    if (!NumeroCella(cella, n))
        return std::nullopt;
    switch (tipo) {
    case JetType::Currency:
        if (std::fabs(n) > 9.2e14)
            return std::nullopt;
        return Valore::diDenaro(Currency::fromDouble(n));
    case JetType::Byte:
        if (n < 0 || n > 255)
            return std::nullopt;
        return Valore::diIntero(std::llround(n));
    case JetType::Integer:
        if (n < -32768 || n > 32767)
            return std::nullopt;
        return Valore::diIntero(std::llround(n));
    case JetType::Long:
    case JetType::Counter:
        if (n < -2147483648.0 || n > 2147483647.0)
            return std::nullopt;
        return Valore::diIntero(std::llround(n));
    case JetType::YesNo:
        return Valore::diIntero(n != 0 ? -1 : 0);
    case JetType::Single:
    case JetType::Double:
        return Valore::diReale(n);
    default:
        return std::nullopt;
    }
}

QVariant AggiornamentoArticoli::cella(const Recordset &sorgente, const QVariant &posizione)
{
    if (posizione.typeId() != QMetaType::Int)
        return CellaRegola(sorgente, posizione);
    const int i = *static_cast<const int *>(posizione.constData());
    if (i < 0 || i >= sorgente.fieldCount())
        return CellaRegola(sorgente, posizione);   // its error
    if (size_t(i) >= m_celle.size()) {
        m_celle.resize(size_t(i) + 1);
        m_celleDelRecord.resize(size_t(i) + 1, -1);
    }
    if (m_celleDelRecord[size_t(i)] != m_record) {
        m_celle[size_t(i)] = sorgente.Value(i);
        m_celleDelRecord[size_t(i)] = m_record;
    }
    return m_celle[size_t(i)];
}

AggiornamentoArticoli::AggiornamentoArticoli(AppContext &ctx, ImporterPreset &preset, const QString &fileIni)
    : m_ctx(ctx), m_preset(preset), m_fileIni(fileIni)
{
}

AggiornamentoArticoli::~AggiornamentoArticoli() = default;

int AggiornamentoArticoli::indiceColonna(const QString &nome)
{
    for (size_t i = 0; i < m_colonne.size(); ++i)
        if (m_colonne[i].nome.compare(nome, Qt::CaseInsensitive) == 0)
            return int(i);
    Colonna c;
    for (const QString &n : m_colonneArticoli)
        if (n.compare(nome, Qt::CaseInsensitive) == 0)
            c.nome = n;
    if (c.nome.isEmpty())
        throw nessunaColonna(nome);
    if (const Schema::Colonna *s = Schema::colonna(kArticoli, c.nome)) {
        c.tipo = s->tipo;
        c.dimensione = s->tipo == JetType::Text ? s->dimensione : 0;
    }
    m_colonne.push_back(c);
    return int(m_colonne.size()) - 1;
}

void AggiornamentoArticoli::controllaRegole(DbConnection &db)
{
    m_colonneArticoli = db.columns(kArticoli);
    m_colonne.clear();
    m_regole.clear();
    m_istruzioni.reset();
    // The two rules every record needs.
    m_preset.Campi.Item(QStringLiteral("AR_CODICE"));
    m_preset.Campi.Item(QStringLiteral("AR_DESCRIZIONE"));
    m_colCodice = indiceColonna(QStringLiteral("AR_CODICE"));
    m_colDescrizione = indiceColonna(QStringLiteral("AR_DESCRIZIONE"));
    m_colP1 = indiceColonna(QStringLiteral("AR_P1"));
    m_colUMod = indiceColonna(QStringLiteral("AR_U_MOD"));
    // Every loaded rule, in the order of the preset.
    for (const PresetField &f : m_preset.Campi) {
        const QString t = f.FieldName.toUpper();
        if (!t.startsWith(QLatin1String("AR_")))
            continue;
        Regola r;
        r.campo = &f;
        const bool daColonna = f.colonna();
        if (daColonna)
            r.posizione = posizione(f.FieldValue);
        if (t == QLatin1String("AR_CAT1") || t == QLatin1String("AR_CAT2")) {
            r.azione = daColonna ? (t == QLatin1String("AR_CAT2") ? Azione::Categoria2 : Azione::Categoria1)
                                 : Azione::Letterale;
            r.categoriaVuotaNull = !daColonna;
        } else if (t == QLatin1String("AR_IVA")) {
            r.azione = daColonna ? Azione::IvaColonna : Azione::IvaLetterale;
        } else if (t == QLatin1String("AR_COSTO") && daColonna) {
            r.azione = Azione::CostoColonna;
            if (!f.FieldValue2.isNull())
                r.posizione2 = f.FieldValue2.toString().isEmpty() ? QVariant(0) : posizione(f.FieldValue2);
        } else if (t == QLatin1String("AR_PREZZONETTO") && daColonna) {
            r.azione = Azione::PrezzoNetto;
        } else if (t == QLatin1String("AR_CODICE") && daColonna) {
            r.azione = Azione::Nessuna;   // the code is made from its cell already
        } else {
            r.azione = daColonna ? Azione::Colonna : Azione::Letterale;
        }
        if (r.azione != Azione::PrezzoNetto && r.azione != Azione::Nessuna)
            r.colonna = indiceColonna(f.FieldName);
        m_regole.push_back(r);
    }
    if (m_colonne.size() > 64)
        throw AppError(Errori::kArgomentoNonValido, QStringLiteral("Troppe colonne"));
}

qint32 AggiornamentoArticoli::AbbinaCategoria(DbConnection &db, int livello, const QString &categoria)
{
    if (categoria.trimmed().isEmpty())
        return 0;
    QHash<QString, qint32> &cache = m_categorie[livello == 2 ? 1 : 0];
    if (auto it = cache.constFind(categoria); it != cache.constEnd())
        return *it;
    const QString tabella = livello == 2 ? QStringLiteral("CATMER2") : QStringLiteral("CATMER1");
    const QString id = livello == 2 ? QStringLiteral("CM2_ID") : QStringLiteral("CM1_ID");
    const QString descrizione = livello == 2 ? QStringLiteral("CM2_DESCRIZIONE") : QStringLiteral("CM1_DESCRIZIONE");
    Recordset rs;
    if (!ApriRecordset(m_ctx, rs,
                       QStringLiteral("SELECT ") + id + QStringLiteral(" FROM ") + tabella + QStringLiteral(" WHERE ")
                           + descrizione + QStringLiteral("=?"),
                       {categoria}, Recordset::Cursor::ForwardOnly, false, &db))
        return 0;
    qint32 numero = 0;
    if (!rs.Eof()) {
        numero = qint32(rs.Long(0));
    } else {
        rs.close();
        const Schema::Colonna *c = Schema::colonna(tabella, descrizione);
        if (c && c->dimensione > 0 && categoria.size() > c->dimensione)
            throw AppError(Errori::kDatabase, QStringLiteral("Descrizione della categoria troppo lunga: ") + categoria);
        if (!db.execute(QStringLiteral("INSERT INTO ") + tabella + QStringLiteral(" (") + descrizione
                            + QStringLiteral(") VALUES (?)"),
                        {categoria}))
            throw AppError(Errori::kDatabase, db.lastErrorText());
        numero = qint32(db.lastInsertId());
    }
    cache.insert(categoria, numero);
    return numero;
}

QString AggiornamentoArticoli::AbbinaIVA(const QString &articolo, const QVariant &valore)
{
    return abbinaIva([&] { return articolo; }, valore);
}

QString AggiornamentoArticoli::abbinaIva(const std::function<QString()> &articolo, const QVariant &valore)
{
    // A run meets the same few cell texts on almost every record.
    const QString cellaTesto = testoCella(valore);
    if (m_inCorsa)
        if (auto it = m_ivaCelle.constFind(cellaTesto); it != m_ivaCelle.constEnd())
            return *it;
    // Matched as the associations are kept: without the blanks around it.
    const QString testo = cellaTesto.trimmed();
    const QString cercato = testo.toUpper();
    if (m_inCorsa)
        if (auto it = m_ivaNote.constFind(cercato); it != m_ivaNote.constEnd()) {
            m_ivaCelle.insert(cellaTesto, *it);
            return *it;
        }
    for (const IvaAssociation &a : m_preset.Iva)
        if (a.Key.trimmed().toUpper() == cercato) {
            const QString codice = a.Value().trimmed();
            if (m_inCorsa) {
                m_ivaNote.insert(cercato, codice);
                m_ivaCelle.insert(cellaTesto, codice);
            }
            return codice;
        }
    const QString codice = ScegliIva ? ScegliIva(articolo(), testo).trimmed() : QString();
    if (codice.isEmpty())
        return QString();
    AggiungiAssociazioneIva(m_fileIni, m_preset, testo, codice);
    m_ivaNote.clear();
    m_ivaCelle.clear();
    return codice;
}

float AggiornamentoArticoli::AliquotaIva(DbConnection &db, const QString &codiceIva)
{
    if (auto it = m_aliquote.constFind(codiceIva); it != m_aliquote.constEnd())
        return *it;
    Recordset rs;
    if (!ApriRecordset(m_ctx, rs, QStringLiteral("SELECT IV_ALIQUOTA FROM IVA WHERE IV_CODICE=?"), {codiceIva},
                       Recordset::Cursor::ForwardOnly, false, &db))
        return 0;
    const float aliquota = rs.Eof() ? 0.0f : float(rs.Value(0).toDouble());
    m_aliquote.insert(codiceIva, aliquota);
    return aliquota;
}

void AggiornamentoArticoli::articolo(Recordset &sorgente, DbConnection &db, const QString &codice,
                                     EsitoAggiornamento &esito)
{
    // The article of the code, by the code's unique index, read when the
    // article needs it: for an update, or for the stored description the
    // VAT chooser shows. While the run inserts, a new article is written
    // without reading first: the insert itself says when the code is there.
    IstruzioniCorsa &ist = *m_istruzioni;
    struct Memorizzato
    {
        bool letto = false;
        bool trovato = false;
        qint64 rowid = 0;
        QVariant posto;   // on a server: the row's place
        QString codice, descrizione;
    } memo;
    auto leggi = [&]() -> const Memorizzato & {
        if (memo.letto)
            return memo;
        if (ist.server) {
            Recordset rs;
            if (!rs.open(*ist.server, ist.sqlCerca, {codice}))
                throw erroreDi(*ist.server);
            memo.letto = true;
            memo.trovato = !rs.Eof();
            if (memo.trovato) {
                memo.posto = rs.Value(0);
                memo.codice = rs.Str(1);
                memo.descrizione = rs.Str(2);
            }
            return memo;
        }
        sqlite3_stmt *cerca = ist.cerca.s;
        sqlite3_reset(cerca);
        QByteArray testoCodice;
        if (legaTesto(cerca, 1, codice, testoCodice) != SQLITE_OK)
            throw erroreSqlite(ist.h);
        const int trovato = sqlite3_step(cerca);
        if (trovato != SQLITE_ROW && trovato != SQLITE_DONE)
            throw erroreSqlite(ist.h);
        auto testoColonna = [cerca](int i) {
            if (sqlite3_column_type(cerca, i) == SQLITE_NULL)
                return QString();
            const void *p = sqlite3_column_text16(cerca, i);
            return QString(static_cast<const QChar *>(p), sqlite3_column_bytes16(cerca, i) / 2);
        };
        memo.letto = true;
        memo.trovato = trovato == SQLITE_ROW;
        if (memo.trovato) {
            memo.rowid = sqlite3_column_int64(cerca, 0);
            memo.codice = testoColonna(1);
            memo.descrizione = testoColonna(2);
            for (size_t k = 0; k < ist.indicizzate.size(); ++k) {
                IstruzioniCorsa::Memorizzato &m = ist.memorizzate[k];
                const int c = int(k) + 3;
                m.tipo = sqlite3_column_type(cerca, c);
                if (m.tipo == SQLITE_TEXT) {
                    const char *t = reinterpret_cast<const char *>(sqlite3_column_text(cerca, c));
                    m.testo.resize(sqlite3_column_bytes(cerca, c));
                    std::memcpy(m.testo.data(), t, size_t(m.testo.size()));
                } else if (m.tipo == SQLITE_INTEGER) {
                    m.intero = sqlite3_column_int64(cerca, c);
                } else if (m.tipo == SQLITE_FLOAT) {
                    m.reale = sqlite3_column_double(cerca, c);
                }
            }
        }
        sqlite3_reset(cerca);
        return memo;
    };
    if (!ist.inserisciPrima)
        leggi();

    // The values of the row, one slot per column; the mask tells the set ones.
    // The row's slots are the run's, emptied after every write.
    std::vector<Valore> &valori = m_valori;
    valori.resize(m_colonne.size());
    m_testi.resize(m_colonne.size());
    struct Svuota {
        std::vector<Valore> &v;
        quint64 &m;
        ~Svuota()
        {
            for (size_t i = 0; i < v.size(); ++i)
                if ((m >> i) & 1)
                    v[i] = Valore();
        }
    };
    quint64 maschera = 0;
    Svuota svuota{valori, maschera};
    auto imposta = [&](int col, Valore v) {
        valori[size_t(col)] = std::move(v);
        maschera |= quint64(1) << col;
    };
    Currency prezzoNetto;
    float aliquota = 0;
    bool conPrezzoNetto = false;

    auto testuale = [](const Colonna &c) { return c.tipo == JetType::Text || c.tipo == JetType::Memo; };
    auto taglia = [](const Colonna &c, const QString &t) {
        return c.dimensione > 0 && t.size() > c.dimensione ? t.left(c.dimensione) : t;
    };
    // A literal rule, the same for every target that has no rule of its own.
    auto letterale = [&](const Regola &r) {
        const Colonna &c = m_colonne[size_t(r.colonna)];
        const QVariant &valore = r.campo->FieldValue;
        if (testuale(c))
            imposta(r.colonna, Valore::diTesto(taglia(c, NullStr(valore))));
        else if (c.tipo == JetType::Currency)
            imposta(r.colonna, Valore::diDenaro(Currency::fromDouble(ValNum(valore))));
        else if (auto v = valoreColonna(c.tipo, QVariant(ValNum(valore))))
            imposta(r.colonna, std::move(*v));
        else
            throw valoreNonValido(c.nome, valore);
    };

    for (const Regola &r : m_regole) {
        switch (r.azione) {
        case Azione::Nessuna:
            break;
        case Azione::Categoria1:
        case Azione::Categoria2: {
            const int livello = r.azione == Azione::Categoria2 ? 2 : 1;
            const QString nome = testoCella(cella(sorgente, r.posizione));
            QHash<QString, QString> &note = m_categorieCelle[livello - 1];
            if (auto it = note.constFind(nome); it != note.constEnd()) {
                imposta(r.colonna, Valore::diTesto(*it));
                break;
            }
            const qint32 n = AbbinaCategoria(db, livello, nome);
            const QString numero = QString::number(n);
            // A category that could not be read is tried again at its next record.
            if (n != 0 || nome.trimmed().isEmpty())
                note.insert(nome, numero);
            imposta(r.colonna, Valore::diTesto(numero));
            break;
        }
        case Azione::IvaColonna: {
            const QString codiceIva = abbinaIva(
                [&] {
                    return (maschera >> m_colDescrizione) & 1 ? valori[size_t(m_colDescrizione)].testo
                                                              : leggi().descrizione;
                },
                cella(sorgente, r.posizione));
            if (codiceIva.isEmpty())
                break;   // no code chosen: the article keeps its own
            imposta(r.colonna, Valore::diTesto(taglia(m_colonne[size_t(r.colonna)], codiceIva)));
            aliquota = AliquotaIva(db, codiceIva);
            break;
        }
        case Azione::IvaLetterale:
            aliquota = AliquotaIva(db, NullStr(r.campo->FieldValue).trimmed());
            letterale(r);
            break;
        case Azione::CostoColonna: {
            const Colonna &c = m_colonne[size_t(r.colonna)];
            const QVariant p = cella(sorgente, r.posizione);
            double costo = 0;
            if (vuoto(p)) {
                imposta(r.colonna, Valore());
                break;
            }
            if (!NumeroCella(p, costo))
                throw valoreNonValido(c.nome, p);
            if (r.posizione2.isValid()) {
                const QVariant d = cella(sorgente, r.posizione2);
                double sconto = 0;
                if (!vuoto(d) && !NumeroCella(d, sconto))
                    throw valoreNonValido(c.nome, d);
                const Currency base = Currency::fromDouble(costo);
                imposta(r.colonna, Valore::diDenaro(base - base.times(sconto / 100.0)));
            } else {
                imposta(r.colonna, Valore::diDenaro(Currency::fromDouble(costo)));
            }
            break;
        }
        case Azione::PrezzoNetto: {
            double netto = 0;
            prezzoNetto = NumeroCella(cella(sorgente, r.posizione), netto) ? Currency::fromDouble(netto) : Currency();
            conPrezzoNetto = true;
            break;
        }
        case Azione::Colonna: {
            const Colonna &c = m_colonne[size_t(r.colonna)];
            const QVariant v = cella(sorgente, r.posizione);
            if (testuale(c))
                imposta(r.colonna, v.isNull() ? Valore() : Valore::diTesto(taglia(c, testoCella(v))));
            else if (auto valore = valoreColonna(c.tipo, v))
                imposta(r.colonna, std::move(*valore));
            // A value the column refuses leaves the column as it was.
            break;
        }
        case Azione::Letterale:
            letterale(r);
            if (r.categoriaVuotaNull && valori[size_t(r.colonna)].vuoto())
                imposta(r.colonna, Valore());
            break;
        }
    }
    if (conPrezzoNetto) {
        imposta(m_colP1, Valore::diDenaro(prezzoNetto.times(FattoreIva(aliquota, PrecisioneIva::Doppia)).roundedEven(2)));
    }
    if (m_adesso.isEmpty() || ++m_daAdesso >= 100) {
        m_adesso = DbTypes::dateTimeText(appClock().now());
        m_daAdesso = 0;
    }
    imposta(m_colUMod, Valore::diTesto(m_adesso));

    // One statement per set of columns, prepared once a run; an insert
    // leaves the row alone when the code is there already.
    auto scriviServer = [&](bool inserimento, quint64 colonne) {
        QString &sql = (inserimento ? ist.sqlInserimenti : ist.sqlAggiornamenti)[colonne];
        if (sql.isEmpty()) {
            QStringList nomi, segnaposto;
            for (size_t i = 0; i < m_colonne.size(); ++i)
                if ((colonne >> i) & 1) {
                    nomi << Dialetto::Nome(db, m_colonne[i].nome);
                    segnaposto << QStringLiteral("?");
                }
            if (inserimento) {
                sql = QStringLiteral("INSERT INTO ARTICOLI (") + nomi.join(QLatin1Char(',')) + QStringLiteral(") VALUES (")
                      + segnaposto.join(QLatin1Char(',')) + QLatin1Char(')');
                if (ist.conflittoIgnorato)
                    sql += QStringLiteral(" ON CONFLICT(AR_CODICE) DO NOTHING");
            } else {
                sql = QStringLiteral("UPDATE ARTICOLI SET ") + nomi.join(QStringLiteral("=?,")) + QStringLiteral("=? WHERE ")
                      + Dialetto::PostoRiga(db) + QStringLiteral("=?");
            }
        }
        QVariantList parametri;
        parametri.reserve(int(m_colonne.size()) + 1);
        for (size_t i = 0; i < m_colonne.size(); ++i)
            if ((colonne >> i) & 1) {
                const Valore &v = valori[i];
                switch (v.tipo) {
                case Valore::Tipo::Nullo:
                    parametri << QVariant();
                    break;
                case Valore::Tipo::Testo:
                    parametri << (v.testo.isNull() ? QVariant() : QVariant(v.testo));
                    break;
                case Valore::Tipo::Intero:
                    parametri << QVariant(v.intero);
                    break;
                case Valore::Tipo::Reale:
                    parametri << QVariant(v.reale);
                    break;
                }
            }
        if (!inserimento)
            parametri << memo.posto;
        int cambiate = 0;
        if (!ist.server->execute(sql, parametri, &cambiate))
            throw erroreDi(*ist.server);
        return cambiate > 0;
    };
    auto scrivi = [&](bool inserimento, quint64 colonne) {
        if (ist.server)
            return scriviServer(inserimento, colonne);
        std::unique_ptr<Istruzione> &istruzione = (inserimento ? ist.inserimenti : ist.aggiornamenti)[colonne];
        if (!istruzione) {
            QStringList nomi, segnaposto;
            for (size_t i = 0; i < m_colonne.size(); ++i)
                if ((colonne >> i) & 1) {
                    nomi << QLatin1Char('"') + m_colonne[i].nome + QLatin1Char('"');
                    segnaposto << QStringLiteral("?");
                }
            QString sql;
            if (inserimento) {
                sql = QStringLiteral("INSERT INTO ARTICOLI (") + nomi.join(QLatin1Char(',')) + QStringLiteral(") VALUES (")
                      + segnaposto.join(QLatin1Char(',')) + QLatin1Char(')');
                if (ist.conflittoIgnorato)
                    sql += QStringLiteral(" ON CONFLICT(AR_CODICE) DO NOTHING");
            } else {
                sql = QStringLiteral("UPDATE ARTICOLI SET ") + nomi.join(QStringLiteral("=?,"))
                      + QStringLiteral("=? WHERE rowid=?");
            }
            auto nuova = std::make_unique<Istruzione>();
            nuova->prepara(ist.h, sql);
            istruzione = std::move(nuova);
        }
        sqlite3_stmt *st = istruzione->s;
        sqlite3_reset(st);
        int n = 0;
        for (size_t i = 0; i < m_colonne.size(); ++i)
            if ((colonne >> i) & 1) {
                const Valore &v = valori[i];
                ++n;
                int esito = SQLITE_OK;
                switch (v.tipo) {
                case Valore::Tipo::Nullo:
                    esito = sqlite3_bind_null(st, n);
                    break;
                case Valore::Tipo::Testo:
                    esito = legaTesto(st, n, v.testo, m_testi[i]);
                    break;
                case Valore::Tipo::Intero:
                    esito = sqlite3_bind_int64(st, n, v.intero);
                    break;
                case Valore::Tipo::Reale:
                    esito = sqlite3_bind_double(st, n, v.reale);
                    break;
                }
                if (esito != SQLITE_OK)
                    throw erroreSqlite(ist.h);
            }
        if (!inserimento && sqlite3_bind_int64(st, ++n, memo.rowid) != SQLITE_OK)
            throw erroreSqlite(ist.h);
        const int fatto = sqlite3_step(st);
        sqlite3_reset(st);
        if (fatto != SQLITE_DONE)
            throw erroreSqlite(ist.h);
        return sqlite3_changes(ist.h) > 0;
    };
    // Without a unique key on the code the register is read first, always.
    if (!ist.conflittoIgnorato)
        leggi();
    bool nuovo = !memo.letto || !memo.trovato;
    if (nuovo) {
        // A new article is written with its code unless a rule gives one.
        const quint64 bitCodice = quint64(1) << m_colCodice;
        const bool codiceDaRegola = (maschera & bitCodice) != 0;
        if (!codiceDaRegola)
            imposta(m_colCodice, Valore::diTesto(codice));
        if (!scrivi(true, maschera)) {
            // The code is there: the same values update that article.
            if (!codiceDaRegola) {
                valori[size_t(m_colCodice)] = Valore();
                maschera &= ~bitCodice;
            }
            memo.letto = false;
            if (!leggi().trovato)
                throw AppError(Errori::kDatabase, QStringLiteral("Articolo non trovato: ") + codice);
            nuovo = false;
        }
    }
    // Whether a value would be stored as the value the article holds: the
    // same kind and the same bytes or number (a text is put in `buffer` in
    // the database's encoding to be compared). Values of different kinds are
    // never taken as equal, even where the column would store them alike.
    auto uguale = [](const Valore &v, const IstruzioniCorsa::Memorizzato &m, QByteArray &buffer) {
        switch (v.tipo) {
        case Valore::Tipo::Nullo:
            return m.tipo == SQLITE_NULL;
        case Valore::Tipo::Testo:
            return v.testo.isNull() ? m.tipo == SQLITE_NULL
                                    : m.tipo == SQLITE_TEXT && QByteArrayView(utf8(v.testo, buffer)) == m.testo;
        case Valore::Tipo::Intero:
            return m.tipo == SQLITE_INTEGER && m.intero == v.intero;
        case Valore::Tipo::Reale:
            return m.tipo == SQLITE_FLOAT && m.reale == v.reale;
        }
        return false;
    };
    if (!nuovo) {
        // What an index holds and would get again unchanged is not written.
        quint64 colonne = maschera;
        for (size_t k = 0; k < ist.indicizzate.size(); ++k) {
            const int i = ist.indicizzate[k];
            if ((colonne >> i) & 1 && uguale(valori[size_t(i)], ist.memorizzate[k], m_testi[size_t(i)]))
                colonne &= ~(quint64(1) << i);
        }
        scrivi(false, colonne);
    }
    // A list tends to hold runs of new articles and runs of known ones.
    ist.inserisciPrima = nuovo;
    if (nuovo)
        ++esito.Inseriti;
    else
        ++esito.Aggiornati;
    if (Riga)
        Riga((nuovo ? QStringLiteral("Inserimento articolo: ") : QStringLiteral("Aggiornamento articolo: "))
             + (nuovo ? codice : memo.codice).trimmed());
}

void AggiornamentoArticoli::Esegui(Recordset &sorgente, DbConnection &db, EsitoAggiornamento &esito)
{
    esito = EsitoAggiornamento();
    controllaRegole(db);
    m_istruzioni = std::make_unique<IstruzioniCorsa>();
    if (db.isServer()) {
        // A server writes the row anew whatever columns an update names:
        // every value is written, and the lookup gives the row's place.
        m_istruzioni->server = &db;
        m_istruzioni->sqlCerca = QStringLiteral("SELECT ") + Dialetto::PostoRiga(db)
                                 + QStringLiteral(", AR_CODICE, AR_DESCRIZIONE FROM ARTICOLI WHERE AR_CODICE=?");
        Recordset chiave;
        if (!chiave.open(db, Dialetto::ChiaveUnica(db), {kArticoli, QStringLiteral("AR_CODICE")}))
            throw erroreDi(db);
        m_istruzioni->conflittoIgnorato = !chiave.Eof();
    } else {
        m_istruzioni->h = db.handle();
        {
            // The columns of the register's indexes among the run's.
            Recordset indici;
            QStringList nomi;
            if (!indici.open(db, Dialetto::ColonneIndicizzate(db), {kArticoli}))
                throw AppError(Errori::kDatabase, db.lastErrorText());
            for (; !indici.Eof(); indici.MoveNext())
                nomi << indici.Str(0);
            indici.close();
            QString altre;
            for (size_t i = 0; i < m_colonne.size(); ++i)
                if (nomi.contains(m_colonne[i].nome, Qt::CaseInsensitive)) {
                    m_istruzioni->indicizzate.push_back(int(i));
                    altre += QStringLiteral(", \"") + m_colonne[i].nome + QLatin1Char('"');
                }
            m_istruzioni->memorizzate.resize(m_istruzioni->indicizzate.size());
            m_istruzioni->cerca.prepara(m_istruzioni->h, QStringLiteral("SELECT rowid, AR_CODICE, AR_DESCRIZIONE") + altre
                                                             + QStringLiteral(" FROM ARTICOLI WHERE AR_CODICE=?"));
        }
        {
            sqlite3_stmt *prova = nullptr;
            m_istruzioni->conflittoIgnorato =
                sqlite3_prepare_v2(m_istruzioni->h,
                                   "INSERT INTO ARTICOLI (AR_CODICE) VALUES (?) ON CONFLICT(AR_CODICE) DO NOTHING", -1, &prova,
                                   nullptr)
                == SQLITE_OK;
            sqlite3_finalize(prova);
        }
    }
    // The statements go with the run: the connection may be closed after it.
    m_ivaNote.clear();
    m_ivaCelle.clear();
    m_categorieCelle[0].clear();
    m_categorieCelle[1].clear();
    m_celle.clear();
    m_celleDelRecord.clear();
    m_inCorsa = true;
    struct Libera {
        AggiornamentoArticoli &a;
        ~Libera()
        {
            a.m_istruzioni.reset();
            a.m_inCorsa = false;
            a.m_ivaNote.clear();
            a.m_ivaCelle.clear();
            a.m_categorieCelle[0].clear();
            a.m_categorieCelle[1].clear();
            a.m_celle.clear();
        }
    } libera{*this};
    const QVariant posCodice = posizione(m_preset.Campi.Item(QStringLiteral("AR_CODICE")).FieldValue);
    const QVariant posDescrizione = posizione(m_preset.Campi.Item(QStringLiteral("AR_DESCRIZIONE")).FieldValue);

    // A batch that cannot begin or be stored, once the locked-record rule has
    // waited for the other workstation and the user has given up, stops the
    // run as a stop of his does: what the batches before it stored stays,
    // and the counts are those of the stored articles.
    std::optional<Transazione> lotto;
    int nelLotto = 0;
    EsitoAggiornamento primaDelLotto;
    auto apri = [&] {
        lotto.emplace(m_ctx, &db);
        if (!lotto->inizia()) {
            lotto.reset();
            esito.Interrotto = true;
            return false;
        }
        primaDelLotto = esito;
        nelLotto = 0;
        m_istruzioni->savepoint = false;
        return true;
    };
    // The article's savepoint on a server: set before the batch's first
    // article, moved on after each (one exchange with the server).
    auto segnaArticolo = [&] {
        if (!m_istruzioni->server)
            return;
        const QString sql = m_istruzioni->savepoint
            ? QStringLiteral("RELEASE SAVEPOINT ") + kSavepointArticolo + QStringLiteral("; SAVEPOINT ") + kSavepointArticolo
            : QStringLiteral("SAVEPOINT ") + kSavepointArticolo;
        if (!db.executeScript(sql))
            throw erroreDi(db);
        m_istruzioni->savepoint = true;
    };
    auto conferma = [&] {
        const bool fatto = !lotto || lotto->conferma();
        lotto.reset();
        if (!fatto) {
            esito.Inseriti = primaDelLotto.Inseriti;
            esito.Aggiornati = primaDelLotto.Aggiornati;
            esito.Interrotto = true;
        }
        return fatto;
    };

    QString ultimoCodice;
    try {
        if (!apri())
            return;
        for (; !sorgente.Eof(); sorgente.MoveNext()) {
            ++esito.Record;
            if (Avanzamento && esito.Record % kPassoAvanzamento == 0 && !Avanzamento(esito.Record)) {
                esito.Interrotto = true;
                break;
            }
            if (esito.Record < m_preset.FileHasHeading)
                continue;
            m_record = esito.Record;
            const QVariant cellaCodice = cella(sorgente, posCodice);
            if (testoCella(cellaCodice).isEmpty() || testoCella(cella(sorgente, posDescrizione)).isEmpty())
                continue;
            const QString codice = CodiceImportato(cellaCodice);
            // A code cell of blanks or apostrophes only would make an article
            // without a code.
            if (codice.isEmpty())
                continue;
            // A run of records with one code makes one article, from the first.
            if (codice == ultimoCodice)
                continue;
            ultimoCodice = codice;
            segnaArticolo();
            articolo(sorgente, db, codice, esito);
            if (++nelLotto >= kArticoliPerTransazione && (!conferma() || !apri()))
                break;
        }
        conferma();
        if (Avanzamento && !esito.Interrotto)
            Avanzamento(esito.Record);
    } catch (...) {
        // What was done before the failure stays: the article that failed
        // wrote nothing, its row being one statement (on a server, the
        // article is taken back to its savepoint, its new categories too,
        // which the run then no longer knows).
        if (m_istruzioni->server && lotto && m_istruzioni->savepoint) {
            db.executeScript(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kSavepointArticolo);
            m_categorie[0].clear();
            m_categorie[1].clear();
        }
        conferma();
        throw;
    }
}
