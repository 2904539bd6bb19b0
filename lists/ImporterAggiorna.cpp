// The article update from a supplier's list.
#include "lists/ImporterAggiorna.h"

#include "data/Schema.h"
#include "data/modAdoCommon.h"
#include "data/modGlobal.h"
#include "lists/ImporterAnteprima.h"
#include "platform/AppError.h"
#include "platform/Clock.h"
#include "platform/DbTypes.h"

#include <QDateTime>
#include <functional>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr int kPassoAvanzamento = 250;
constexpr int kPausaBloccoMs = 50;
constexpr int kAttesaBloccoMs = 10000;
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

// The values the article's row will get, in the order their rules came; a
// second value for a column replaces the first.
class Valori
{
public:
    void imposta(const QString &colonna, const QVariant &valore)
    {
        for (auto &[c, v] : m_voci)
            if (c.compare(colonna, Qt::CaseInsensitive) == 0) {
                v = valore;
                return;
            }
        m_voci.emplace_back(colonna, valore);
    }
    const QVariant *valore(const QString &colonna) const
    {
        for (const auto &[c, v] : m_voci)
            if (c.compare(colonna, Qt::CaseInsensitive) == 0)
                return &v;
        return nullptr;
    }
    const std::vector<std::pair<QString, QVariant>> &voci() const { return m_voci; }

private:
    std::vector<std::pair<QString, QVariant>> m_voci;
};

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

// A number into a column of a numeric, yes/no or date type; nothing when
// the column cannot take it.
std::optional<QVariant> valoreColonna(JetType tipo, const QVariant &cella)
{
    if (cella.isNull())
        return QVariant();
    if (tipo == JetType::DateTime) {
        const auto d = dataCella(cella);
        if (!d)
            return std::nullopt;
        return QVariant(DbTypes::dateTimeText(*d));
    }
    double n = 0;
    if (!NumeroCella(cella, n))
        return std::nullopt;
    switch (tipo) {
    case JetType::Currency:
        if (std::fabs(n) > 9.2e14)
            return std::nullopt;
        return DbMoney(Currency::fromDouble(n));
    case JetType::Byte:
        if (n < 0 || n > 255)
            return std::nullopt;
        return QVariant(qint64(std::llround(n)));
    case JetType::Integer:
        if (n < -32768 || n > 32767)
            return std::nullopt;
        return QVariant(qint64(std::llround(n)));
    case JetType::Long:
    case JetType::Counter:
        if (n < -2147483648.0 || n > 2147483647.0)
            return std::nullopt;
        return QVariant(qint64(std::llround(n)));
    case JetType::YesNo:
        return QVariant(n != 0 ? -1 : 0);
    case JetType::Single:
    case JetType::Double:
        return QVariant(n);
    default:
        return std::nullopt;
    }
}

} // namespace

struct AggiornamentoArticoli::Colonna
{
    QString nome;          // as the table spells it
    JetType tipo = JetType::Text;
    int dimensione = 0;    // declared size of a text column, 0 for none
};

AggiornamentoArticoli::AggiornamentoArticoli(AppContext &ctx, ImporterPreset &preset, const QString &fileIni)
    : m_ctx(ctx), m_preset(preset), m_fileIni(fileIni)
{
}

void AggiornamentoArticoli::controllaRegole(DbConnection &db)
{
    m_colonneArticoli = db.columns(kArticoli);
    // The two rules every record needs.
    m_preset.Campi.Item(QStringLiteral("AR_CODICE"));
    m_preset.Campi.Item(QStringLiteral("AR_DESCRIZIONE"));
    for (const PresetField &f : m_preset.Campi) {
        const QString t = f.FieldName.toUpper();
        if (!t.startsWith(QLatin1String("AR_")))
            continue;
        if (f.colonna() && (t == QLatin1String("AR_CODICE") || t == QLatin1String("AR_PREZZONETTO")))
            continue;
        bool trovata = false;
        for (const QString &c : m_colonneArticoli)
            trovata = trovata || c.compare(f.FieldName, Qt::CaseInsensitive) == 0;
        if (!trovata)
            throw nessunaColonna(f.FieldName);
    }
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
    const QString testo = NullStr(valore);
    const QString cercato = testo.toUpper();
    for (const IvaAssociation &a : m_preset.Iva)
        if (a.Key.toUpper() == cercato)
            return a.Value().trimmed();
    const QString codice = ScegliIva ? ScegliIva(articolo, testo).trimmed() : QString();
    if (codice.isEmpty())
        return QString();
    AggiungiAssociazioneIva(m_fileIni, m_preset, testo, codice);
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
    Recordset rs;
    if (!ApriRecordset(m_ctx, rs,
                       QStringLiteral("SELECT rowid, AR_CODICE, AR_DESCRIZIONE FROM ARTICOLI WHERE AR_CODICE=?"),
                       {codice}, Recordset::Cursor::ForwardOnly, false, &db))
        return;
    const bool nuovo = rs.Eof();
    const qint64 rowid = nuovo ? 0 : rs.Long(0);
    const QString codiceMemorizzato = nuovo ? codice : rs.Str(1);
    const QString descrizioneMemorizzata = nuovo ? QString() : rs.Str(2);
    rs.close();

    Valori valori;
    if (nuovo)
        valori.imposta(QStringLiteral("AR_CODICE"), codice);
    Currency prezzoNetto;
    float aliquota = 0;
    bool conPrezzoNetto = false;

    auto colonna = [&](const QString &nome) {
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
        return c;
    };
    auto testuale = [](const Colonna &c) { return c.tipo == JetType::Text || c.tipo == JetType::Memo; };
    auto taglia = [](const Colonna &c, const QString &t) { return c.dimensione > 0 ? t.left(c.dimensione) : t; };
    // A literal rule, the same for every target that has no rule of its own.
    auto letterale = [&](const PresetField &f) {
        const Colonna c = colonna(f.FieldName);
        if (testuale(c))
            valori.imposta(c.nome, taglia(c, NullStr(f.FieldValue)));
        else if (c.tipo == JetType::Currency)
            valori.imposta(c.nome, DbMoney(Currency::fromDouble(ValNum(f.FieldValue))));
        else if (auto v = valoreColonna(c.tipo, QVariant(ValNum(f.FieldValue))))
            valori.imposta(c.nome, *v);
        else
            throw valoreNonValido(c.nome, f.FieldValue);
        return c;
    };

    for (const PresetField &f : m_preset.Campi) {
        const QString t = f.FieldName.toUpper();
        if (!t.startsWith(QLatin1String("AR_")))
            continue;
        const bool daColonna = f.colonna();
        if (t == QLatin1String("AR_CAT1") || t == QLatin1String("AR_CAT2")) {
            if (daColonna) {
                const Colonna c = colonna(f.FieldName);
                const qint32 n = AbbinaCategoria(db, t == QLatin1String("AR_CAT2") ? 2 : 1,
                                                 NullStr(CellaRegola(sorgente, f.FieldValue)));
                valori.imposta(c.nome, QString::number(n));
            } else {
                const Colonna c = letterale(f);
                if (const QVariant *v = valori.valore(c.nome); v && NullStr(*v).isEmpty())
                    valori.imposta(c.nome, QVariant());
            }
        } else if (t == QLatin1String("AR_IVA")) {
            if (daColonna) {
                const Colonna c = colonna(f.FieldName);
                const QVariant *d = valori.valore(QStringLiteral("AR_DESCRIZIONE"));
                const QString descrizione = d ? NullStr(*d) : descrizioneMemorizzata;
                const QString codiceIva = AbbinaIVA(descrizione, CellaRegola(sorgente, f.FieldValue));
                if (codiceIva.isEmpty())
                    continue;   // no code chosen: the article keeps its own
                valori.imposta(c.nome, taglia(c, codiceIva));
                aliquota = AliquotaIva(db, codiceIva);
            } else {
                aliquota = AliquotaIva(db, NullStr(f.FieldValue).trimmed());
                letterale(f);
            }
        } else if (t == QLatin1String("AR_COSTO") && daColonna) {
            const Colonna c = colonna(f.FieldName);
            const QVariant p = CellaRegola(sorgente, f.FieldValue);
            double costo = 0;
            if (vuoto(p)) {
                valori.imposta(c.nome, QVariant());
                continue;
            }
            if (!NumeroCella(p, costo))
                throw valoreNonValido(c.nome, p);
            if (!f.FieldValue2.isNull()) {
                const QVariant d = CellaRegola(sorgente, f.FieldValue2.toString().isEmpty() ? QVariant(0)
                                                                                            : f.FieldValue2);
                double sconto = 0;
                if (!vuoto(d) && !NumeroCella(d, sconto))
                    throw valoreNonValido(c.nome, d);
                const Currency base = Currency::fromDouble(costo);
                valori.imposta(c.nome, DbMoney(base - base.times(sconto / 100.0)));
            } else {
                valori.imposta(c.nome, DbMoney(Currency::fromDouble(costo)));
            }
        } else if (t == QLatin1String("AR_PREZZONETTO") && daColonna) {
            double netto = 0;
            prezzoNetto = NumeroCella(CellaRegola(sorgente, f.FieldValue), netto) ? Currency::fromDouble(netto)
                                                                                 : Currency();
            conPrezzoNetto = true;
        } else if (t == QLatin1String("AR_CODICE") && daColonna) {
            // The code was made from its cell already.
        } else if (daColonna) {
            const Colonna c = colonna(f.FieldName);
            const QVariant cella = CellaRegola(sorgente, f.FieldValue);
            if (testuale(c)) {
                valori.imposta(c.nome, cella.isNull() ? QVariant() : QVariant(taglia(c, NullStr(cella))));
            } else if (auto v = valoreColonna(c.tipo, cella)) {
                valori.imposta(c.nome, *v);
            }
            // A value the column refuses leaves the column as it was.
        } else {
            letterale(f);
        }
    }
    if (conPrezzoNetto) {
        const double fattore = 1.0 + double(aliquota) / 100.0;
        valori.imposta(QStringLiteral("AR_P1"), DbMoney(prezzoNetto.times(fattore).roundedEven(2)));
    }
    valori.imposta(QStringLiteral("AR_U_MOD"), DbTypes::dateTimeText(appClock().now()));

    QString sql;
    QVariantList parametri;
    if (nuovo) {
        QStringList nomi, segnaposto;
        for (const auto &[c, v] : valori.voci()) {
            nomi << QLatin1Char('"') + c + QLatin1Char('"');
            segnaposto << QStringLiteral("?");
            parametri << v;
        }
        sql = QStringLiteral("INSERT INTO ARTICOLI (") + nomi.join(QLatin1Char(',')) + QStringLiteral(") VALUES (")
              + segnaposto.join(QLatin1Char(',')) + QLatin1Char(')');
    } else {
        QStringList assegnazioni;
        for (const auto &[c, v] : valori.voci()) {
            assegnazioni << QLatin1Char('"') + c + QStringLiteral("\"=?");
            parametri << v;
        }
        parametri << rowid;
        sql = QStringLiteral("UPDATE ARTICOLI SET ") + assegnazioni.join(QLatin1Char(','))
              + QStringLiteral(" WHERE rowid=?");
    }
    if (!db.execute(sql, parametri))
        throw AppError(Errori::kDatabase, db.lastErrorText());
    if (nuovo)
        ++esito.Inseriti;
    else
        ++esito.Aggiornati;
    if (Riga)
        Riga((nuovo ? QStringLiteral("Inserimento articolo: ") : QStringLiteral("Aggiornamento articolo: "))
             + (nuovo ? codice : codiceMemorizzato).trimmed());
}

void AggiornamentoArticoli::Esegui(Recordset &sorgente, DbConnection &db, EsitoAggiornamento &esito)
{
    esito = EsitoAggiornamento();
    controllaRegole(db);
    const PresetField &regolaCodice = m_preset.Campi.Item(QStringLiteral("AR_CODICE"));
    const PresetField &regolaDescrizione = m_preset.Campi.Item(QStringLiteral("AR_DESCRIZIONE"));

    std::optional<DbTransaction> lotto;
    int nelLotto = 0;
    // Another workstation reading the database holds the start or the end
    // of a batch for a moment: it is waited for, up to a limit.
    auto attendi = [&](const std::function<bool()> &passo) {
        for (int tentativo = 0;; ++tentativo) {
            db.clearErrors();
            if (passo())
                return;
            if (db.lastFailure() != DbFailure::Locked || tentativo * kPausaBloccoMs >= kAttesaBloccoMs)
                throw AppError(Errori::kDatabase, db.lastErrorText());
            PausaSecondi(kPausaBloccoMs / 1000.0);
        }
    };
    auto apri = [&] {
        attendi([&] {
            lotto.emplace(db);
            return lotto->active();
        });
        nelLotto = 0;
    };
    auto conferma = [&] {
        if (lotto && lotto->active())
            attendi([&] { return lotto->commit(); });
        lotto.reset();
    };

    QString ultimoCodice;
    try {
        apri();
        for (; !sorgente.Eof(); sorgente.MoveNext()) {
            ++esito.Record;
            if (Avanzamento && esito.Record % kPassoAvanzamento == 0 && !Avanzamento(esito.Record)) {
                esito.Interrotto = true;
                break;
            }
            if (esito.Record < m_preset.FileHasHeading)
                continue;
            const QVariant cellaCodice = CellaRegola(sorgente, regolaCodice.FieldValue);
            if (NullStr(cellaCodice).isEmpty() || NullStr(CellaRegola(sorgente, regolaDescrizione.FieldValue)).isEmpty())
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
            articolo(sorgente, db, codice, esito);
            if (++nelLotto >= kArticoliPerTransazione) {
                conferma();
                apri();
            }
        }
        conferma();
        if (Avanzamento && !esito.Interrotto)
            Avanzamento(esito.Record);
    } catch (...) {
        // What was done before the failure stays: the article that failed
        // wrote nothing, its row being one statement.
        try {
            conferma();
        } catch (...) {
        }
        throw;
    }
}
