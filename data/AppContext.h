// What the whole program shares: the one database connection, the logged-in
// user, the program-wide flags and the grouped values (the company record,
// the document proposals, the number formats). The program's main makes the
// one context and each window receives it in its constructor.
#pragma once

#include "data/DatiAzienda.h"

#include <QString>
#include <memory>
#include <QStringList>

class DbConnection;
class Fiskora;
class clsLogFile;
struct EcrState;
class LockLeases;
class LockFile;

struct AppContext
{
    AppContext();
    ~AppContext();
    AppContext(const AppContext &) = delete;
    AppContext &operator=(const AppContext &) = delete;

private:
    // Declared before Conn, which refers to it: the context owns its
    // connection, and only this file's users that run statements need its header.
    std::unique_ptr<DbConnection> m_conn;

public:
    // The shop database, open from start-up to shutdown.
    DbConnection &Conn;
    // Upper-case name of the logged-in user; "" before the first login.
    QString UtenteCorrente;
    // Silent flag of the database helpers: set by every ApriRecordset and
    // ApriConnessione call from its argument.
    bool AdoSilenzioso = false;
    // Above zero while a piece of work runs that tells a broken link to the
    // database server itself (PerditaCollegamentoAlChiamante): the helpers
    // then neither show nor ask anything about it.
    int CollegamentoAlChiamante = 0;
    // Set by a child window that refuses to close.
    bool AnnullaUscita = false;
    // Data folder, always ending with a separator.
    QString PercorsoDati;
    // Kind of database the SQL translator writes for, as DetectDbType last
    // found it (see data/SqlTranslator.h).
    int TipoDbSql = 0;

    // Re-entry flags of the type-ahead lists.
    struct {
        bool Clienti = false;
        bool Contatti = false;
        bool Fornitori = false;
        bool Paesi = false;
    } CompletamentoInCorso;

    // The company record (CONFIGURAZIONE), read at start-up and rewritten by
    // the company settings after each save; documents and electronic
    // invoices take the shop's own data from here.
    DatiAzienda Azienda;

    // The proposals for new documents.
    struct {
        // This workstation's (per-user DEFAULT settings, read at start-up; the
        // company settings change them).
        QString DefaultAspetto;
        QString DefaultPagamento;
        QString DefaultTrasporto;
        // Default VAT codes of new document rows: national, intra-EU and
        // extra-EU customers (DEFAULT keys CODIVA, CODIVAINTRA, CODIVAEXTRA).
        QString DefaultCodIva;
        QString DefaultCodIvaIntra;
        QString DefaultCodIvaExtra;
        // The payment, from the data folder's settings file: the payment
        // means (MEZZI.ME_CODE), its description, and whether a new document
        // starts as paid.
        qint32 DefaultMezzo = 1;
        QString DefaultDescMezzo = QStringLiteral("contante");
        bool DefaultPagato = true;
    } Proposte;

    // Display formats of amounts, money totals, quantities and discounts; the
    // data folder's settings file may replace the amount and quantity ones.
    struct {
        QString FormatoImponibili = QStringLiteral("#,##0.0000");
        QString FormatoValuta = QStringLiteral("#,##0.00");
        QString FormatoQuantita = QStringLiteral("#,##0.000");
        QString FormatoSconto = QStringLiteral("#0.00");
    } Formati;

    // Country codes that may stand in front of a VAT number, loaded once at
    // start-up by SigleNazioni; never empty once loaded.
    QStringList ElencoSigleNazioni;

    Fiskora *reg = nullptr;       // the fiscal-printer facade, owned by the main window
    // The fiscal-printer subsystem's own state (fiscal/modFiskora.h), which
    // every facade the program builds shares: reached through StatoFiscale(ctx).
    std::shared_ptr<EcrState> Fiscale;
    clsLogFile *LogFile = nullptr;

    // The table locks this program holds on Conn and the timer that renews
    // their lease (modLocks); created at the first lock taken.
    std::shared_ptr<LockLeases> Locks;

    // The shared hold on the database's lock file quindaro.ldb that this
    // program keeps while it has the database open (start-up to shutdown).
    std::shared_ptr<LockFile> FileLdb;
};
