// Supplier files for the import tests, served by a small reader of our own:
// each "file" is a list of tables of rows kept in memory under its path,
// loaded into the connection's in-memory database as the real readers load a
// workbook or a text file (columns named by the heading row, or F1, F2 ...;
// an empty text is Null).
#pragma once

#include "data/modAdoCommon.h"
#include "platform/Database.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QVariantList>
#include <algorithm>
#include <map>
#include <vector>

struct TabellaDiProva
{
    QString nome;
    QList<QVariantList> righe;
};

inline std::map<QString, std::vector<TabellaDiProva>> &origini()
{
    static std::map<QString, std::vector<TabellaDiProva>> o;
    return o;
}

inline bool leggiOrigineDiProva(DbConnection &conn, const QString &path, bool header, const QString &,
                                QString &error)
{
    auto it = origini().find(path);
    if (it == origini().end()) {
        error = QStringLiteral("file non trovato");
        return false;
    }
    for (const TabellaDiProva &t : it->second) {
        int colonne = 0;
        for (const QVariantList &r : t.righe)
            colonne = std::max(colonne, int(r.size()));
        QStringList nomi;
        for (int c = 0; c < colonne; ++c) {
            QString n = header && !t.righe.isEmpty() ? t.righe.first().value(c).toString() : QString();
            nomi << (n.isEmpty() ? QStringLiteral("F") + QString::number(c + 1) : n);
        }
        QStringList def, segni;
        for (const QString &n : nomi) {
            def << QLatin1Char('"') + QString(n).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
            segni << QStringLiteral("?");
        }
        const QString tab = QLatin1Char('"') + QString(t.nome).replace(QLatin1Char('"'), QLatin1String("\"\""))
                            + QLatin1Char('"');
        if (!conn.execute(QStringLiteral("CREATE TABLE ") + tab + QStringLiteral(" (") + def.join(QLatin1Char(','))
                          + QLatin1Char(')'))) {
            error = conn.lastErrorText();
            return false;
        }
        conn.begin();
        for (int i = header ? 1 : 0; i < t.righe.size(); ++i) {
            QVariantList v;
            for (int c = 0; c < colonne; ++c) {
                const QVariant x = t.righe[i].value(c);
                v << (x.typeId() == QMetaType::QString && x.toString().isEmpty() ? QVariant() : x);
            }
            conn.execute(QStringLiteral("INSERT INTO ") + tab + QStringLiteral(" VALUES (") + segni.join(QLatin1Char(','))
                             + QLatin1Char(')'),
                         v);
        }
        conn.commit();
    }
    return true;
}

// Registers the reader for the workbook and text kinds; Ritira takes it back.
inline void RegistraOriginiDiProva()
{
    for (TipoConnessione k : {TipoConnessione::Excel97, TipoConnessione::Excel2007, TipoConnessione::TestoDelimitato})
        RegistraLettoreOrigine(k, leggiOrigineDiProva);
}
inline void RitiraOriginiDiProva()
{
    for (TipoConnessione k : {TipoConnessione::Excel97, TipoConnessione::Excel2007, TipoConnessione::TestoDelimitato})
        RegistraLettoreOrigine(k, LettoreOrigine());
    origini().clear();
}
// A supplier file of the given tables at `path` (an empty file on disk).
inline QString OrigineDiProva(const QString &path, const std::vector<TabellaDiProva> &tabelle)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    origini()[path] = tabelle;
    return path;
}
