// The shop database's tables as the schema upgrade knows them: every column
// with its original engine type, the keys, and the step of the upgrade that
// adds a column later. The CREATE, ALTER and INDEX statements of the upgrade
// are all built from these definitions (through DbTypes), so the upgrade and
// the template scripts cannot drift apart unnoticed.
#pragma once

#include "platform/DbTypes.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace Schema {

struct Colonna
{
    const char *nome;
    JetType tipo;
    int dimensione = 0;          // width of a text column
    bool notNull = false;        // declared NOT NULL
    const char *predefinito = nullptr;   // DEFAULT value, as SQL text
    bool chiavePrimaria = false; // declared PRIMARY KEY (a counter is one by itself)
    int passo = 0;               // 0: part of the table as created; n: added by upgrade step n
};

struct Indice
{
    const char *nome;
    const char *colonne;         // "A, B"
    bool unico = true;
};

struct Tabella
{
    const char *nome;
    std::vector<Colonna> colonne;
    std::vector<Indice> indici;  // the declared keys
    bool modello = false;        // one of the five tables only the template brings
};

// The eighteen tables the upgrade creates, in the order it creates them,
// followed by the five template tables (with the columns the upgrade adds).
const std::vector<Tabella> &tabelle();
const Tabella *tabella(const QString &nome);
const Colonna *colonna(const QString &tabella, const QString &colonna);

// "NOME <type>[ NOT NULL][ DEFAULT x][ PRIMARY KEY]". `server`: in the
// types of a PostgreSQL server (DbTypes::serverColumnSql).
QString definizioneColonna(const Colonna &c, bool server = false);
// CREATE TABLE with the columns the table has when it is created (passo 0).
QString creaTabellaSql(const Tabella &t, bool server = false);
QString creaIndiceSql(const Tabella &t, const Indice &i);
QString aggiungiColonnaSql(const QString &tabella, const Colonna &c, bool server = false);
// The counter column of a table, nullptr when it has none.
const Colonna *contatoreDi(const Tabella &t);

// Indexes the windows need for their searches and joins (codes, barcodes,
// document keys, the references between tables, names for the type-ahead).
// Databases of older releases lack them, so every upgrade run makes sure
// they exist; each statement is "CREATE INDEX IF NOT EXISTS".
QStringList indiciPrestazioni();

} // namespace Schema
