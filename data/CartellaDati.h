// The data folder as the file system sees it: whether this program can
// write there, the Italian words for a write the folder refused (read-only,
// disk full), and the mode every file the program creates there gets.
#pragma once

#include "platform/Database.h"

#include <QString>

// A write the data folder refused: the folder or the database cannot be
// written, or the disk is full. No retry helps; the user is told once.
bool ScritturaRifiutata(const DbErrorItem &e);
// What the user reads then: the cause, the folder, what to do, and that
// nothing was stored. `cartella` is the data folder (or the database's).
QString TestoScritturaRifiutata(const DbErrorItem &e, const QString &cartella);

// Whether this program can create files in `cartella` and write `database`
// there: a file is really made and removed, since the folder's mode alone
// says nothing to an administrator nor of a file system mounted read-only.
// `motivo` gets the system's words when it cannot.
bool CartellaScrivibile(const QString &cartella, const QString &database, QString *motivo = nullptr);
// The start's message for a data folder the program cannot write.
QString TestoCartellaNonScrivibile(const QString &cartella, const QString &motivo);

// The process's file-creation mask made from the database file's mode: the
// files the program creates (electronic invoices, exports, PDFs, settings)
// are readable by whom the database is, no more: 600 gives 077, 660 (a shop
// shared by a group) 007. Folders get the search right of whoever may read.
// Answers the mask set, -1 when the file cannot be read (nothing changes).
int ImpostaModoFileDaDatabase(const QString &database);
// The mask of a database file's mode (as above), for the tests.
int MascheraDaModo(int modo);

namespace TestiCartellaDati {
inline const char *kSolaLettura =
    "Impossibile salvare: la cartella dei dati %1 o il database non sono scrivibili da questo utente.\r\n"
    "Chiedere all'amministratore del computer il permesso di scrittura.\r\n"
    "L'operazione è stata annullata: nulla è stato salvato e i dati esistenti sono intatti.";
inline const char *kDiscoPieno =
    "Impossibile salvare: il disco della cartella dei dati %1 è pieno.\r\n"
    "Liberare spazio sul disco e ripetere l'operazione.\r\n"
    "L'operazione è stata annullata: nulla è stato salvato e i dati esistenti sono intatti.";
inline const char *kNonScrivibile =
    "La cartella dei dati %1 non è scrivibile da questo utente (%2).\r\n"
    "Il programma non potrebbe salvare nulla e viene chiuso: chiedere all'amministratore del computer "
    "il permesso di scrittura sulla cartella e sul database.";
}
