// The article update from a supplier's list: every record with a code and a
// description inserts or updates its article in ARTICOLI by the preset's
// rules, finding or creating its categories, translating the supplier's VAT
// values into the program's VAT codes and computing the first list price
// from a net price.
//
// The work is committed in batches, each one transaction on the run's own
// connection to the shop database: a failure or a stop keeps every article
// done before it, and an article is never left half written (its row is
// written by one statement after all its rules have been applied).
//
// On the file the run speaks to the engine itself, each statement prepared
// once and its texts bound without a copy; on a server it goes through the
// connection, and a savepoint before each article keeps the same promise
// there, where a failed statement would end its whole transaction.
#pragma once

#include "lists/ImporterPreset.h"
#include "platform/Currency.h"
#include "platform/Database.h"
#include "platform/DbTypes.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <memory>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

struct AppContext;

struct EsitoAggiornamento
{
    int Record = 0;           // records read
    int Inseriti = 0;
    int Aggiornati = 0;
    bool Interrotto = false;  // the user stopped the run
    int importati() const { return Inseriti + Aggiornati; }
};

class AggiornamentoArticoli
{
public:
    // A batch is one commit: large enough that the disk's syncs at each
    // commit do not outweigh the writes of a long list, small enough that a
    // kill loses little and another workstation waits only a moment.
    static constexpr int kArticoliPerTransazione = 10000;

    AggiornamentoArticoli(AppContext &ctx, ImporterPreset &preset, const QString &fileIni);
    ~AggiornamentoArticoli();

    // A progress line for the window's list ("Inserimento articolo: A1").
    std::function<void(const QString &)> Riga;
    // Called every few hundred records with the records read; false stops
    // the run after the batch in hand is committed.
    std::function<bool(int)> Avanzamento;
    // The VAT chooser for a supplier's VAT value no association knows: given
    // the article's description and the value, the chosen VAT code, or ""
    // for no choice (the article then keeps its VAT code).
    std::function<QString(const QString &articolo, const QString &valore)> ScegliIva;

    // Runs over the open source records into the shop database `db`. An
    // error (a rule naming no column of ARTICOLI, a missing code or
    // description rule, a value a column cannot take ...) throws AppError
    // after the articles done so far have been committed; `esito` then tells
    // how far the run came. A batch the database will not take (another
    // workstation holds it and the user gives up the wait) ends the run as
    // stopped, counting only the articles stored.
    void Esegui(Recordset &sorgente, DbConnection &db, EsitoAggiornamento &esito);

    // The parts of the run, for the window's public operations.
    qint32 AbbinaCategoria(DbConnection &db, int livello, const QString &categoria);
    // The VAT code (IV_CODICE, as the table writes it) of a supplier's VAT
    // value; "" when no association knows it and the user chose none.
    QString AbbinaIVA(const QString &articolo, const QVariant &valore);
    float AliquotaIva(DbConnection &db, const QString &codiceIva);

private:
    struct Colonna
    {
        QString nome;          // as the table spells it
        JetType tipo = JetType::Text;
        int dimensione = 0;    // declared size of a text column, 0 for none
    };
    enum class Azione { Categoria1, Categoria2, IvaColonna, IvaLetterale, CostoColonna, PrezzoNetto,
                        Nessuna, Colonna, Letterale };
    // A rule with what it does and where it writes, worked out once a run.
    struct Regola
    {
        const PresetField *campo = nullptr;
        Azione azione = Azione::Nessuna;
        int colonna = -1;      // index in m_colonne
        QVariant posizione;    // the source field of a column rule
        QVariant posizione2;   // the discount field of a cost rule
        bool categoriaVuotaNull = false;
    };
    // One value of the article's row as it is bound, stored as the data
    // layer stores the value it stands for (money as REAL of four decimals,
    // a yes/no as -1/0, a date as its text; a null text as Null).
    struct Valore
    {
        enum class Tipo : quint8 { Nullo, Testo, Intero, Reale };
        Tipo tipo = Tipo::Nullo;
        QString testo;
        qint64 intero = 0;
        double reale = 0;
        static Valore diTesto(const QString &t);
        static Valore diIntero(qint64 n);
        static Valore diReale(double n);
        static Valore diDenaro(Currency c);
        // As the column would read back as text: Null and "" are empty.
        bool vuoto() const;
    };
    static std::optional<Valore> valoreColonna(JetType tipo, const QVariant &cella);
    // The cell of the record in hand at a rule's position, read from the
    // source once however many rules name it.
    QVariant cella(const Recordset &sorgente, const QVariant &posizione);
    // The VAT code of a value, the article's description asked for only
    // when the user must choose.
    QString abbinaIva(const std::function<QString()> &articolo, const QVariant &valore);
    int indiceColonna(const QString &nome);
    void controllaRegole(DbConnection &db);
    void articolo(Recordset &sorgente, DbConnection &db, const QString &codice, EsitoAggiornamento &esito);

    AppContext &m_ctx;
    ImporterPreset &m_preset;
    QString m_fileIni;
    QHash<QString, qint32> m_categorie[2];
    QHash<QString, float> m_aliquote;
    // During a run: the VAT codes of the supplier's values found among the
    // associations (a value repeats on almost every record).
    QHash<QString, QString> m_ivaNote;
    bool m_inCorsa = false;
    QStringList m_colonneArticoli;
    std::vector<Colonna> m_colonne;
    std::vector<Regola> m_regole;
    int m_colCodice = -1, m_colDescrizione = -1, m_colP1 = -1, m_colUMod = -1;
    // The run's statements, prepared once on its connection: the lookup of
    // an article by its code, and one write per set of columns (insert or
    // update), bound again for every article.
    struct Istruzione;
    struct IstruzioniCorsa;
    std::unique_ptr<IstruzioniCorsa> m_istruzioni;
    std::vector<Valore> m_valori;    // the values of the article in hand
    std::vector<QByteArray> m_testi; // their texts as bound, until the write is done
    // The cells of the record in hand read so far, by position, each with the
    // number of the record it was read for.
    std::vector<QVariant> m_celle;
    std::vector<int> m_celleDelRecord;
    int m_record = 0;
    // During a run: the VAT code of each cell text met, and the category
    // number, as the article stores it, of each category cell text met.
    QHash<QString, QString> m_ivaCelle;
    QHash<QString, QString> m_categorieCelle[2];
    QString m_adesso;                // the time written into AR_U_MOD
    int m_daAdesso = 0;
};
