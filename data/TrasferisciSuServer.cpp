// The move of a shop file into an empty database on a server.
#include "data/TrasferisciSuServer.h"

#include "data/AppContext.h"
#include "data/modUpgrade.h"
#include "platform/Database.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <algorithm>

namespace {

// One INSERT carries many rows: a shop with a hundred thousand document rows
// is not sent one round trip per row. libpq reads the description of a
// prepared statement's values (4 bytes each) only up to 30000 bytes and
// takes a longer one for a broken link, so a statement binds fewer values.
constexpr int kRighePerIstruzione = 500;
constexpr int kValoriPerIstruzione = 5000;
constexpr int kNomiMostrati = 8;

QString elenco(const QStringList &nomi)
{
    QStringList mostrati = nomi.mid(0, kNomiMostrati);
    if (nomi.size() > kNomiMostrati)
        mostrati << QStringLiteral("...");
    return mostrati.join(QStringLiteral(", "));
}

QString quanteRighe(qint64 n)
{
    return n == 1 ? QStringLiteral("1 riga") : QStringLiteral("%1 righe").arg(n);
}

// The program names its tables and columns in plain letters, digits and
// underscores, which the server folds to its own lower case; any other name
// read from the file is not written into a statement.
bool nomeSemplice(const QString &nome)
{
    static const QRegularExpression forma(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return forma.match(nome).hasMatch();
}

class Trasferimento
{
public:
    Trasferimento(const QString &file, DbConnection &server, const std::function<void(const QString &)> &avanzamento)
        : m_file(file), m_server(server), m_avanzamento(avanzamento)
    {
    }

    EsitoTrasferimento esegui();

private:
    bool fallisce(const QString &testo)
    {
        m_esito.errore = testo;
        return false;
    }
    void di(const QString &testo)
    {
        if (m_avanzamento)
            m_avanzamento(testo);
    }
    bool copiaDelFile();
    bool serverVuoto();
    bool copia();
    bool copiaTabella(const QString &tabella, RigheTabella &righe);
    bool valorePerServer(QVariant &v, bool colonnaBinaria, QString &problema) const;
    bool proseguiContatore(const QString &tabella);
    bool contaRighe(RigheTabella &righe, qint64 lette);
    qint64 conta(DbConnection &conn, const QString &sql, const QVariantList &params = {});

    QString m_file;
    DbConnection &m_server;
    const std::function<void(const QString &)> &m_avanzamento;
    QTemporaryDir m_cartella;
    AppContext m_copia;     // its connection: the snapshot of the file
    EsitoTrasferimento m_esito;
};

// The file is read once, into a snapshot that nobody else writes, and only
// the snapshot is brought to this version's schema.
bool Trasferimento::copiaDelFile()
{
    if (!m_cartella.isValid())
        return fallisce(QStringLiteral("Impossibile creare una cartella temporanea per la copia del file: ")
                        + m_cartella.errorString());
    const QString copia = m_cartella.filePath(QStringLiteral("quindaro"));
    {
        DbConnection origine;
        if (!origine.open(m_file, DbConnection::Mode::ReadOnly))
            return fallisce(QStringLiteral("Impossibile aprire il file del negozio %1: %2")
                                .arg(QDir::toNativeSeparators(m_file), origine.lastErrorText()));
        di(QStringLiteral("Lettura del file del negozio %1").arg(QDir::toNativeSeparators(m_file)));
        if (!origine.execute(QStringLiteral("VACUUM INTO ?"), {copia}))
            return fallisce(QStringLiteral("Impossibile leggere il file del negozio %1: %2")
                                .arg(QDir::toNativeSeparators(m_file), origine.lastErrorText()));
    }
    if (!m_copia.Conn.open(copia))
        return fallisce(QStringLiteral("Impossibile aprire la copia del file del negozio: ") + m_copia.Conn.lastErrorText());
    if (!AggiornaDB(m_copia))
        return fallisce(QStringLiteral("Il file del negozio non si può portare allo schema di questa versione del programma. "
                                       "Aprirlo prima con il programma, poi ripetere il trasferimento."));
    return true;
}

bool Trasferimento::serverVuoto()
{
    if (!m_server.isServer() || !m_server.isOpen())
        return fallisce(QStringLiteral("Il database sul server non è aperto."));
    const QStringList tabelle = m_server.tables();
    if (!tabelle.isEmpty())
        return fallisce(QStringLiteral("Il database sul server non è vuoto (tabelle: %1). Il trasferimento si fa solo "
                                       "su un database nuovo, senza tabelle: sul server non è stato cambiato nulla.")
                            .arg(elenco(tabelle)));
    return true;
}

qint64 Trasferimento::conta(DbConnection &conn, const QString &sql, const QVariantList &params)
{
    Recordset rs;
    if (!rs.open(conn, sql, params) || rs.Eof())
        return -1;
    return rs.Long(0);
}

// A value goes to the server as the file holds it. The server's text holds
// no zero character (the value would be cut there) and only UTF-8; bytes
// that are valid text go as that text into a text column.
bool Trasferimento::valorePerServer(QVariant &v, bool colonnaBinaria, QString &problema) const
{
    if (v.typeId() == QMetaType::QByteArray && !colonnaBinaria) {
        const QByteArray byte = v.toByteArray();
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString testo = utf8(byte);
        if (utf8.hasError()) {
            problema = QStringLiteral("contiene dei byte che non sono testo UTF-8");
            return false;
        }
        v = testo;
    }
    if (v.typeId() == QMetaType::QString && v.toString().contains(QChar(0))) {
        problema = QStringLiteral("contiene un carattere nullo, che il server non può tenere");
        return false;
    }
    return true;
}

bool Trasferimento::copiaTabella(const QString &tabella, RigheTabella &righe)
{
    // The server's columns and their types; every column of the file must be there.
    QHash<QString, QString> tipi;
    {
        Recordset rs;
        if (!rs.open(m_server,
                     QStringLiteral("SELECT upper(column_name), data_type FROM information_schema.columns "
                                    "WHERE table_schema = current_schema() AND table_name = lower(?)"),
                     {tabella}))
            return fallisce(QStringLiteral("Impossibile leggere le colonne della tabella %1 sul server: %2")
                                .arg(tabella, m_server.lastErrorText()));
        for (; !rs.Eof(); rs.MoveNext())
            tipi.insert(rs.Str(0), rs.Str(1));
    }
    const QStringList colonne = m_copia.Conn.columns(tabella);
    if (colonne.isEmpty())
        return fallisce(QStringLiteral("Impossibile leggere le colonne della tabella %1 del file.").arg(tabella));
    std::vector<bool> binaria;
    for (const QString &c : colonne) {
        if (!nomeSemplice(c))
            return fallisce(QStringLiteral("La colonna \"%1\" della tabella %2 del file non ha un nome del programma.")
                                .arg(c, tabella));
        if (!tipi.contains(c.toUpper()))
            return fallisce(QStringLiteral("La colonna %1 della tabella %2 del file non c'è sul server.").arg(c, tabella));
        binaria.push_back(tipi.value(c.toUpper()) == QLatin1String("bytea"));
    }

    // The seed rows of the new schema give way to the shop's own. The
    // trigger that makes a counter follow each row written with its own
    // number rests meanwhile (it would cost most of the copy): the counter
    // is set once after the last row.
    if (!m_server.execute(QStringLiteral("DELETE FROM ") + tabella))
        return fallisce(QStringLiteral("Impossibile svuotare la tabella %1 sul server: %2").arg(tabella, m_server.lastErrorText()));
    const bool contatore = !m_server.serverIdentity(tabella).isEmpty();
    if (contatore && !m_server.execute(QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER USER").arg(tabella)))
        return fallisce(QStringLiteral("Impossibile preparare la tabella %1 sul server: %2").arg(tabella, m_server.lastErrorText()));

    const QString elencoColonne = colonne.join(QStringLiteral(", "));
    const int perRiga = int(colonne.size());
    const int righePerIstruzione = std::max(1, std::min(kRighePerIstruzione, kValoriPerIstruzione / perRiga));
    QString unaRiga = QStringLiteral("(?");
    for (int i = 1; i < perRiga; ++i)
        unaRiga += QStringLiteral(", ?");
    unaRiga += QLatin1Char(')');
    const auto insert = [&](int quante) {
        QStringList gruppi;
        for (int i = 0; i < quante; ++i)
            gruppi << unaRiga;
        return QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(tabella, elencoColonne) + gruppi.join(QStringLiteral(", "));
    };
    const QString insertPieno = insert(righePerIstruzione);

    Recordset rs;
    if (!rs.open(m_copia.Conn, QStringLiteral("SELECT %1 FROM %2").arg(elencoColonne, tabella)))
        return fallisce(QStringLiteral("Impossibile leggere la tabella %1 del file: %2").arg(tabella, m_copia.Conn.lastErrorText()));
    // From here an error of the file's connection is one met reading the rows.
    m_copia.Conn.clearErrors();
    qint64 lette = 0;
    qint64 primaDelGruppo = 0;
    QVariantList valori;
    valori.reserve(righePerIstruzione * perRiga);
    const auto scrivi = [&]() {
        const int quante = int(valori.size() / perRiga);
        if (quante == 0)
            return true;
        int scritte = 0;
        if (!m_server.execute(quante == righePerIstruzione ? insertPieno : insert(quante), valori, &scritte))
            return fallisce(QStringLiteral("Il server rifiuta le righe %1-%2 della tabella %3: %4")
                                .arg(primaDelGruppo + 1)
                                .arg(primaDelGruppo + quante)
                                .arg(tabella, m_server.lastErrorText()));
        if (scritte != quante)
            return fallisce(QStringLiteral("Tabella %1: il server ha scritto %2 righe delle %3 mandate.")
                                .arg(tabella)
                                .arg(scritte)
                                .arg(quante));
        valori.clear();
        primaDelGruppo = lette;
        return true;
    };
    for (; !rs.Eof(); rs.MoveNext()) {
        for (int i = 0; i < perRiga; ++i) {
            QVariant v = rs.Value(i);
            QString problema;
            if (!valorePerServer(v, binaria[size_t(i)], problema))
                return fallisce(QStringLiteral("Tabella %1, riga %2: il valore della colonna %3 %4.")
                                    .arg(tabella)
                                    .arg(lette + 1)
                                    .arg(colonne.at(i), problema));
            valori << v;
        }
        ++lette;
        if (lette - primaDelGruppo == righePerIstruzione && !scrivi())
            return false;
    }
    if (!m_copia.Conn.errors().empty())
        return fallisce(QStringLiteral("Impossibile leggere la tabella %1 del file: %2").arg(tabella, m_copia.Conn.lastErrorText()));
    if (!scrivi())
        return false;
    rs.close();
    if (contatore && !m_server.execute(QStringLiteral("ALTER TABLE %1 ENABLE TRIGGER USER").arg(tabella)))
        return fallisce(QStringLiteral("Impossibile completare la tabella %1 sul server: %2").arg(tabella, m_server.lastErrorText()));
    return proseguiContatore(tabella) && contaRighe(righe, lette);
}

// A counter goes on after the highest number the file gave: the highest row
// copied, or a higher one the file's counter reached before its rows were
// deleted, so that a number is never given twice.
bool Trasferimento::proseguiContatore(const QString &tabella)
{
    const QString colonna = m_server.serverIdentity(tabella);
    if (colonna.isEmpty())
        return true;
    const qint64 massimo = conta(m_server, QStringLiteral("SELECT coalesce(max(%1), 0) FROM %2").arg(colonna, tabella));
    if (massimo < 0)
        return fallisce(QStringLiteral("Impossibile leggere il contatore della tabella %1 sul server: %2")
                            .arg(tabella, m_server.lastErrorText()));
    qint64 ultimo = massimo;
    {
        // A file without counters has no sqlite_sequence at all.
        Recordset rs;
        if (rs.open(m_copia.Conn, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ? COLLATE NOCASE"), {tabella})
            && !rs.Eof())
            ultimo = std::max(ultimo, rs.Long(0));
        m_copia.Conn.clearErrors();
    }
    // A table with no number given yet starts from 1.
    if (!m_server.execute(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), ?, ? <> 0)"),
                          {tabella.toLower(), colonna, std::max<qint64>(ultimo, 1), qint64(ultimo >= 1 ? 1 : 0)}))
        return fallisce(QStringLiteral("Impossibile portare avanti il contatore della tabella %1 sul server: %2")
                            .arg(tabella, m_server.lastErrorText()));
    return true;
}

bool Trasferimento::contaRighe(RigheTabella &righe, qint64 lette)
{
    righe.file = conta(m_copia.Conn, QStringLiteral("SELECT count(*) FROM ") + righe.tabella);
    righe.server = conta(m_server, QStringLiteral("SELECT count(*) FROM ") + righe.tabella);
    if (righe.server < 0)
        return fallisce(QStringLiteral("Impossibile contare le righe della tabella %1 sul server: %2")
                            .arg(righe.tabella, m_server.lastErrorText()));
    if (righe.file != lette || righe.server != righe.file)
        return fallisce(QStringLiteral("La tabella %1 ha %2 righe nel file e %3 sul server.")
                            .arg(righe.tabella)
                            .arg(righe.file)
                            .arg(righe.server));
    di(QStringLiteral("  %1: %2 nel file, %3 sul server").arg(righe.tabella, quanteRighe(righe.file), quanteRighe(righe.server)));
    return true;
}

bool Trasferimento::copia()
{
    di(QStringLiteral("Creazione delle tabelle sul server"));
    {
        AppContext ctx;
        if (!AggiornaDB(ctx, &m_server) || !m_server.inTransaction())
            return fallisce(QStringLiteral("Impossibile creare le tabelle sul server: ") + m_server.lastErrorText());
    }
    QStringList nelFile = m_copia.Conn.tables();
    for (QString &t : nelFile)
        t = t.toUpper();
    nelFile.sort();
    const QStringList sulServer = m_server.tables();
    for (const QString &t : nelFile)
        if (!nomeSemplice(t))
            return fallisce(QStringLiteral("La tabella \"%1\" del file non ha un nome del programma.").arg(t));
    QStringList mancanti, inPiu;
    for (const QString &t : nelFile)
        if (!sulServer.contains(t))
            mancanti << t;
    for (const QString &t : sulServer)
        if (!nelFile.contains(t))
            inPiu << t;
    if (!mancanti.isEmpty())
        return fallisce(QStringLiteral("Lo schema del programma non ha le tabelle %1 del file.").arg(elenco(mancanti)));
    if (!inPiu.isEmpty())
        return fallisce(QStringLiteral("Il file non ha le tabelle %1 che il programma crea sul server.").arg(elenco(inPiu)));

    di(QStringLiteral("Copia delle righe"));
    for (const QString &t : nelFile) {
        RigheTabella righe;
        righe.tabella = t;
        if (!copiaTabella(t, righe))
            return false;
        m_esito.tabelle.push_back(righe);
    }
    if (!m_server.commit())
        return fallisce(QStringLiteral("Il server non ha confermato il trasferimento: ") + m_server.lastErrorText());
    return true;
}

EsitoTrasferimento Trasferimento::esegui()
{
    if (!serverVuoto() || !copiaDelFile())
        return m_esito;
    if (!m_server.begin()) {
        fallisce(QStringLiteral("Impossibile iniziare la transazione sul server: ") + m_server.lastErrorText());
        return m_esito;
    }
    if (!copia()) {
        m_server.rollback();
        m_esito.tabelle.clear();
        m_esito.errore += QStringLiteral(" Sul server non è stato scritto nulla.");
        return m_esito;
    }
    m_esito.riuscito = true;
    return m_esito;
}

} // namespace

EsitoTrasferimento TrasferisciSuServer(const QString &fileNegozio, DbConnection &server,
                                       const std::function<void(const QString &)> &avanzamento)
{
    return Trasferimento(fileNegozio, server, avanzamento).esegui();
}
