// Combo fillers and type-ahead lists.
#include "data/modCombo.h"

#include "data/Dialetto.h"
#include "data/modAdoCommon.h"
#include "data/modGlobal.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QAbstractListModel>
#include <exception>
#include <map>
#include <optional>

namespace {

const QString kModulo = QStringLiteral(" di modulo modGlobal");

QString luogo(const char *procedura) { return QStringLiteral("Procedura ") + QLatin1String(procedura) + kModulo; }

// After a fill nothing is selected, as a freshly filled list has no pick
// until the user or the window makes one.
void nessunaScelta(QComboBox *box)
{
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(-1);
}

// What kind of list-of-used-values a fill is.
enum class Predefinito { Nessuno, SoloTesto, AggiuntoSeManca };

// A text as a case-blind column compares it: its UTF-8 bytes with the ASCII
// letters in lower case, so that the byte order of the keys is the column's
// order.
QByteArray chiaveNocase(const QString &text)
{
    QByteArray b = text.toUtf8();
    for (char &c : b)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return b;
}

// What a list filler shows: the entries' texts and, for lists of rows, ids.
struct Voci
{
    QStringList testi;
    QList<qint32> ids;
};

// Shared end of the list fillers: the entries replace the box's, then the
// default is shown as its kind of list wants.
void mostraVoci(QComboBox *box, const Voci &voci, bool conId, Predefinito predefinito,
                const QString &valorePredefinito)
{
    ComboInternals::Svuota(box);
    const QString predefinitoCmp = TrimBlanks(valorePredefinito).toUpper();
    bool trovato = false;
    {
        const QSignalBlocker quiet(box);
        for (int i = 0; i < voci.testi.size(); ++i) {
            const QString &text = voci.testi.at(i);
            if (conId)
                box->addItem(text, QVariant(voci.ids.at(i)));
            else
                box->addItem(text);
            if (text.toUpper() == predefinitoCmp)
                trovato = true;
        }
        if (predefinito == Predefinito::AggiuntoSeManca && !trovato)
            box->addItem(valorePredefinito);
    }
    nessunaScelta(box);
    if (predefinito != Predefinito::Nessuno)
        ComboInternals::ImpostaTesto(box, valorePredefinito);
    else if (box->lineEdit())
        box->lineEdit()->deselect();
}

template <typename F>
void conErrori(const char *procedura, F body)
{
    try {
        body();
    } catch (const AppError &e) {
        ShowError(e, luogo(procedura));
    } catch (const std::exception &e) {
        ShowError(Errori::kDatabase, QString::fromLocal8Bit(e.what()), luogo(procedura));
    }
}

// Shared body of the list fillers over a query. `idColumn` >= 0 keeps that
// column as the entry's id, `textColumn` is the shown text.
void riempiLista(AppContext &ctx, QComboBox *box, const QString &sql, int textColumn, int idColumn,
                 Predefinito predefinito, const QString &valorePredefinito, const char *procedura)
{
    conErrori(procedura, [&] {
        Recordset rs;
        if (!ApriRecordset(ctx, rs, sql))
            return;
        Voci voci;
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString text = TrimBlanks(NullStr(rs.Value(textColumn)));
            if (text.isEmpty())
                continue;
            voci.testi << text;
            if (idColumn >= 0)
                voci.ids << qint32(NullVal(rs.Value(idColumn)).toLongLong());
        }
        rs.close();
        mostraVoci(box, voci, idColumn >= 0, predefinito, valorePredefinito);
    });
}

// The lists of texts used before: the distinct values of one indexed column
// of TESDOC, in the column's order, as "SELECT DISTINCT ... ORDER BY" gives
// them (one entry for values equal but for letter case, the first stored).
// Instead of reading every document, each value is one step along the
// column's index: the next value above the last one found.
void riempiUsati(AppContext &ctx, QComboBox *box, const char *colonna, Predefinito predefinito,
                 const QString &valorePredefinito, const char *procedura)
{
    conErrori(procedura, [&] {
        const QString col = QLatin1String(colonna);
        const QString primo = QStringLiteral("SELECT %1 FROM TESDOC WHERE %1 IS NOT NULL ORDER BY %1 LIMIT 1").arg(col);
        const QString prossimo = QStringLiteral("SELECT %1 FROM TESDOC WHERE %1 > ? ORDER BY %1 LIMIT 1").arg(col);
        Voci voci;
        Recordset rs;
        if (!ApriRecordset(ctx, rs, primo))
            return;
        while (!rs.Eof()) {
            const QVariant valore = rs.Value(0);
            rs.close();
            const QString text = TrimBlanks(NullStr(valore));
            if (!text.isEmpty())
                voci.testi << text;
            if (!ApriRecordset(ctx, rs, prossimo, {valore}))
                return;
        }
        rs.close();
        mostraVoci(box, voci, false, predefinito, valorePredefinito);
    });
}

// The model of a name box: tens of thousands of names with their ids, held
// as two plain arrays and put in with one insertion. It answers what the box
// asks of an item (text, id) and takes the items a window adds or removes
// one by one, so the box behaves as with its own model.
class ListaNomi : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_testi.size());
    }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (!index.isValid() || index.row() >= int(m_testi.size()))
            return QVariant();
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return m_testi[size_t(index.row())];
        case Qt::UserRole:
            return m_dati[size_t(index.row())];
        default:
            return QVariant();
        }
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override
    {
        if (!index.isValid() || index.row() >= int(m_testi.size()))
            return false;
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            m_testi[size_t(index.row())] = value.toString();
        else if (role == Qt::UserRole)
            m_dati[size_t(index.row())] = value;
        else
            return false;
        m_fonte.reset();
        emit dataChanged(index, index, {role});
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override
    {
        if (parent.isValid() || row < 0 || row > int(m_testi.size()) || count <= 0)
            return false;
        m_fonte.reset();
        beginInsertRows(QModelIndex(), row, row + count - 1);
        m_testi.insert(m_testi.begin() + row, size_t(count), QString());
        m_dati.insert(m_dati.begin() + row, size_t(count), QVariant());
        endInsertRows();
        return true;
    }

    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override
    {
        if (parent.isValid() || row < 0 || count <= 0 || row + count > int(m_testi.size()))
            return false;
        m_fonte.reset();
        beginRemoveRows(QModelIndex(), row, row + count - 1);
        m_testi.erase(m_testi.begin() + row, m_testi.begin() + row + count);
        m_dati.erase(m_dati.begin() + row, m_dati.begin() + row + count);
        endRemoveRows();
        return true;
    }

    // Appends every name at once: one insertion the box and its list hear of.
    void aggiungi(std::vector<QString> testi, const std::vector<qint32> &ids)
    {
        m_fonte.reset();
        if (testi.empty())
            return;
        const int primo = int(m_testi.size());
        beginInsertRows(QModelIndex(), primo, primo + int(testi.size()) - 1);
        if (m_testi.empty())
            m_testi = std::move(testi);
        else
            m_testi.insert(m_testi.end(), std::make_move_iterator(testi.begin()), std::make_move_iterator(testi.end()));
        m_dati.reserve(m_testi.size());
        for (qint32 id : ids)
            m_dati.emplace_back(id);
        endInsertRows();
    }

    // What the list holds, when it holds exactly the rows of one query read
    // at one state of the contacts: the same query at the same state would
    // read them again. Any other change of the list forgets it.
    struct Fonte
    {
        const DbConnection *conn = nullptr;
        QString sql;
        QVariantList params;
        DbConnection::StatoTabella stato;
        bool operator==(const Fonte &o) const
        {
            return conn == o.conn && sql == o.sql && params == o.params && stato == o.stato;
        }
    };
    bool letta(const Fonte &f) const { return m_fonte && *m_fonte == f; }
    void ricorda(Fonte f) { m_fonte = std::move(f); }

private:
    std::vector<QString> m_testi;
    std::vector<QVariant> m_dati;
    std::optional<Fonte> m_fonte;
};

// The box's name model, put in place of its own at the first fill.
ListaNomi *modelloNomi(QComboBox *box)
{
    if (auto *m = dynamic_cast<ListaNomi *>(box->model()))
        return m;
    const QSignalBlocker quiet(box);
    auto *m = new ListaNomi(box);
    box->setModel(m);
    return m;
}

// A condition implied by "the joined name begins with `text`" that the index
// on the name can answer: the joined name begins with the text's literal
// start (up to its first wildcard) only when the name itself does, or when
// the name is exactly a piece of that start which a blank follows. Adding it
// changes no result; it spares a scan of every contact at each keystroke.
QString condizioneIndice(const QString &text, QVariantList &params)
{
    int literal = text.size();
    for (QChar wildcard : {QLatin1Char('%'), QLatin1Char('_')}) {
        const int at = text.indexOf(wildcard);
        if (at >= 0)
            literal = qMin(literal, at);
    }
    const QString start = text.left(literal);
    if (start.isEmpty())
        return QString();
    QString cond = QStringLiteral(" AND (CLI_RAGSOC LIKE ?");
    params << QVariant(start + QLatin1Char('%'));
    for (int k = 0; k < start.size(); ++k) {
        if (start.at(k) != QLatin1Char(' '))
            continue;
        if (k == 0) {
            cond += QStringLiteral(" OR CLI_RAGSOC IS NULL OR CLI_RAGSOC = ''");
        } else {
            cond += QStringLiteral(" OR CLI_RAGSOC = ?");
            params << QVariant(start.left(k));
        }
    }
    return cond + QLatin1Char(')');
}

// The name lists. The name and the second name line are joined Null-safe, so
// a contact without a second line is still found by the start of its name.
void riempiNomi(AppContext &ctx, QComboBox *box, const QString &baseFilter, const QString &text)
{
    QString filter = baseFilter;
    QVariantList params;
    if (!text.isEmpty()) {
        filter = filter.isEmpty() ? QStringLiteral(" WHERE ") : filter + QStringLiteral(" AND ");
        filter += QStringLiteral(" COALESCE(CLI_RAGSOC,'') || ' ' || COALESCE(CLI_RAGSOC2,'')") + Dialetto::Like(ctx.Conn)
            + QLatin1Char('?');
        params << QVariant(text + QLatin1Char('%'));
        filter += condizioneIndice(text, params);
    }
    ListaNomi *modello = modelloNomi(box);
    // Only what the list shows is read (the name and the id), which the
    // index on the names holds by itself.
    const QString sql = QStringLiteral("SELECT CLI_ID,CLI_RAGSOC FROM CLIENTI") + filter + QStringLiteral(" ORDER BY ")
                        + Dialetto::Crescente(ctx.Conn, QStringLiteral("CLI_RAGSOC,CLI_RAGSOC2"));
    // A list that holds what the query would read again, no contact having
    // changed since, is kept: tens of thousands of names are not read twice
    // when a window refills its list on opening and again for its causal.
    std::optional<ListaNomi::Fonte> fonte;
    if (const std::optional<DbConnection::StatoTabella> stato = ctx.Conn.statoTabella(QStringLiteral("CLIENTI")))
        fonte = ListaNomi::Fonte{&ctx.Conn, sql, params, *stato};
    if (fonte && modello->letta(*fonte)) {
        // As after a refill: nothing chosen, no text.
        const QSignalBlocker quiet(box);
        box->setCurrentIndex(-1);
        if (box->isEditable())
            box->clearEditText();
        return;
    }
    ComboInternals::Svuota(box);
    enum { kId, kRagSoc };
    Recordset rs;
    if (!ApriRecordset(ctx, rs, sql, params))
        return;
    std::vector<QString> texts;
    std::vector<qint32> ids;
    for (; !rs.Eof(); rs.MoveNext()) {
        texts.push_back(TrimBlanks(rs.Str(kRagSoc)));
        ids.push_back(qint32(rs.Long(kId)));
    }
    rs.close();
    {
        const QSignalBlocker quiet(box);
        modello->aggiungi(std::move(texts), ids);
    }
    if (fonte)
        modello->ricorda(std::move(*fonte));
    nessunaScelta(box);
}

// Guard of one kind of type-ahead: set while its refill runs.
class Completamento
{
public:
    explicit Completamento(bool &flag) : m_flag(flag), m_entered(!flag) { if (m_entered) m_flag = true; }
    ~Completamento() { if (m_entered) m_flag = false; }
    bool entered() const { return m_entered; }

private:
    bool &m_flag;
    bool m_entered;
};

} // namespace

namespace ComboInternals {

void Svuota(QComboBox *box)
{
    const QSignalBlocker quiet(box);
    box->clear();
    if (box->isEditable())
        box->clearEditText();
}

void ImpostaTesto(QComboBox *box, const QString &text)
{
    if (box->isEditable()) {
        box->setEditText(text);
        box->lineEdit()->setCursorPosition(text.size());
        box->lineEdit()->deselect();
    } else {
        box->setCurrentIndex(text.isEmpty() ? -1 : box->findText(text, Qt::MatchFixedString));
    }
}

} // namespace ComboInternals

void FillAspetto(AppContext &ctx, QComboBox *box)
{
    riempiUsati(ctx, box, "TD_ASPETTO", Predefinito::SoloTesto, ctx.Proposte.DefaultAspetto, "FillAspetto");
}

void FillPagamenti(AppContext &ctx, QComboBox *box)
{
    riempiUsati(ctx, box, "TD_PAGAMENTO", Predefinito::AggiuntoSeManca, ctx.Proposte.DefaultPagamento, "FillPagamenti");
}

void FillTrasporti(AppContext &ctx, QComboBox *box)
{
    riempiUsati(ctx, box, "TD_TRASPORTO", Predefinito::AggiuntoSeManca, ctx.Proposte.DefaultTrasporto, "FillTrasporti");
}

void FillUDM(AppContext &ctx, QComboBox *box)
{
    // The units are the distinct trimmed units of the articles, compared
    // without case as in the column itself ("kg" and "KG " are one unit), in
    // that comparison's order, each spelt as the first article that has it.
    // Instead of reading every article, the distinct stored units are read
    // one index step each (there are a handful), then trimmed and merged.
    conErrori("FillUDM", [&] {
        struct Unita { QString testo; qint64 primaRiga; };
        std::map<QByteArray, Unita> perChiave;   // key: the unit as the column compares it
        Recordset rs;
        if (!ApriRecordset(ctx, rs, QStringLiteral("SELECT AR_UDM, ") + Dialetto::NumeroRiga(ctx.Conn)
                                                   + QStringLiteral(" FROM ARTICOLI WHERE AR_UDM IS NOT NULL "
                                                                    "ORDER BY AR_UDM LIMIT 1")))
            return;
        while (!rs.Eof()) {
            const QVariant valore = rs.Value(0);
            const qint64 riga = NullVal(rs.Value(1)).toLongLong();
            rs.close();
            const QString text = TrimBlanks(NullStr(valore));
            if (!text.isEmpty()) {
                const QByteArray chiave = chiaveNocase(text);
                auto it = perChiave.find(chiave);
                if (it == perChiave.end())
                    perChiave.emplace(chiave, Unita{text, riga});
                else if (riga < it->second.primaRiga)
                    it->second = Unita{text, riga};
            }
            if (!ApriRecordset(ctx, rs, QStringLiteral("SELECT AR_UDM, ") + Dialetto::NumeroRiga(ctx.Conn)
                                                       + QStringLiteral(" FROM ARTICOLI WHERE AR_UDM > ? "
                                                                        "ORDER BY AR_UDM LIMIT 1"),
                               {valore}))
                return;
        }
        rs.close();
        Voci voci;
        for (const auto &u : perChiave)
            voci.testi << u.second.testo;
        mostraVoci(box, voci, false, Predefinito::Nessuno, QString());
    });
}

void FillCat1(AppContext &ctx, QComboBox *box)
{
    riempiLista(ctx, box, QStringLiteral("SELECT * FROM CATMER1 ORDER BY CM1_DESCRIZIONE"), 1, 0,
                Predefinito::Nessuno, QString(), "FillCat1");
}

void FillCat2(AppContext &ctx, QComboBox *box)
{
    riempiLista(ctx, box, QStringLiteral("SELECT * FROM CATMER2 ORDER BY CM2_DESCRIZIONE"), 1, 0,
                Predefinito::Nessuno, QString(), "FillCat2");
}

void FillAnagrafiche(AppContext &ctx, QComboBox *box, const QString &text, const QString &kind)
{
    QString base;
    if (kind == QLatin1String(kAnagraficaClienti))
        base = QStringLiteral(" WHERE CLI_ISCLI<>0 ");
    else if (kind == QLatin1String(kAnagraficaFornitori))
        base = QStringLiteral(" WHERE CLI_ISFOR<>0 ");
    riempiNomi(ctx, box, base, text);
}

void FillClienti(AppContext &ctx, QComboBox *box, const QString &text)
{
    riempiNomi(ctx, box, QString(), text);
}

void FillFornitori(AppContext &ctx, QComboBox *box, const QString &text)
{
    riempiNomi(ctx, box, QStringLiteral(" WHERE CLI_ISFOR<>0 "), text);
}

namespace {

// The shared body of the name type-aheads. `riempi` refills the list for a
// text and says whether it may drop down. Dropping the list down turns the
// event loop, so the keys a quick typist has typed meanwhile arrive then,
// while this refill still runs (their own change notifications return at
// once): the text is therefore put back before the list drops, so that they
// add to it, and the list is refilled again for the text they leave, until
// it holds still. Putting the text back afterwards, as it was when the
// refill began, would throw them away.
template <typename Riempi>
void completaNomi(QComboBox *box, bool keepClosed, Riempi riempi)
{
    QString typed = box->currentText();
    for (;;) {
        const bool apri = riempi(typed) && !keepClosed;
        ComboInternals::ImpostaTesto(box, typed);
        if (!apri)
            return;
        DropDown(box);
        if (box->currentText() == typed)
            break;
        typed = box->currentText();
    }
    ComboInternals::ImpostaTesto(box, typed);
}

} // namespace

void AutoCompleteClienti(AppContext &ctx, QComboBox *box, bool keepClosed)
{
    Completamento guard(ctx.CompletamentoInCorso.Clienti);
    if (!guard.entered())
        return;
    completaNomi(box, keepClosed, [&](const QString &typed) {
        FillAnagrafiche(ctx, box, typed, QLatin1String(kAnagraficaClienti));
        return !typed.isEmpty() && box->count() > 0;
    });
}

void AutoCompleteFornitori(AppContext &ctx, QComboBox *box, bool keepClosed)
{
    Completamento guard(ctx.CompletamentoInCorso.Fornitori);
    if (!guard.entered())
        return;
    completaNomi(box, keepClosed, [&](const QString &typed) {
        FillFornitori(ctx, box, typed);
        return !typed.isEmpty() && box->count() > 0;
    });
}

void AutoCompleteCassa(AppContext &ctx, QComboBox *box, bool keepClosed)
{
    Completamento guard(ctx.CompletamentoInCorso.Contatti);
    if (!guard.entered())
        return;
    completaNomi(box, keepClosed, [&](const QString &typed) {
        FillClienti(ctx, box, typed);
        if (typed.isEmpty())
            box->setCurrentIndex(-1);
        else if (box->count() == 1)
            box->setCurrentIndex(0);
        else
            return true;
        return false;
    });
}
