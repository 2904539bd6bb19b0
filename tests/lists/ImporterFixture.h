// A shop for the supplier-list import tests: the template database at the
// current schema, the shipped Italian texts, an importer.ini written by the
// case, and supplier files served by the reader of OrigineDiProva.h.
#pragma once

#include "data/AppContext.h"
#include "data/modAdoCommon.h"
#include "data/modUpgrade.h"
#include "lists/OrigineDiProva.h"
#include "lists/frmImportaLista.h"
#include "platform/Ansi.h"
#include "shell/ModIni.h"
#include "support/ShopDb.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QVariantList>
#include <gtest/gtest.h>
#include <map>
#include <vector>

// Gives each case a shop database brought to the current schema and swaps the import's file
// readers and its file dialog for test ones. SetUp needs its order: texts first, then the
// database, then the upgrade, and only then the hooks. A case writes importer.ini with scriviIni,
// stores tables with origine and puts the returned path in fileDaScegliere, which the hooked
// dialog hands back. TearDown undoes the hooks because they are static and would otherwise reach
// into the next case.
class ImporterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString lingua = QDir(TestEnv::programFolder()).filePath(QStringLiteral("language.dat"));
        ASSERT_TRUE(QFile::copy(QDir(TestEnv::builtProgramFolder()).filePath(QStringLiteral("ITALIANO.dat")), lingua));
        ASSERT_TRUE(ShopDb::apri(ctx.Conn, db.path()));
        ctx.PercorsoDati = TestEnv::dataFolder() + QLatin1Char('/');
        InitIni(TestEnv::dataFolder());
        // Must be in place before AggiornaDB; it is withdrawn right after, so this password
        // answers for the upgrade alone.
        SetPasswordInizialeAdmin([] { return QStringLiteral("x"); });
        ASSERT_TRUE(AggiornaDB(ctx));
        SetPasswordInizialeAdmin(nullptr);
        // Drops messages left by the setup, so a case counts only its own.
        MsgBoxRecorder::instance().clear();
        for (TipoConnessione k : {TipoConnessione::Excel97, TipoConnessione::Excel2007, TipoConnessione::TestoDelimitato})
            RegistraLettoreOrigine(k, leggiOrigineDiProva);
        // The lambda holds `this`, so TearDown has to remove it before the fixture is destroyed.
        frmImportaLista::SetScegliFile([this](QWidget *, const QString &titolo, const QString &filtro, const QString &) {
            titoliDialogo << titolo;
            filtriDialogo << filtro;
            return fileDaScegliere;
        });
    }
    void TearDown() override
    {
        for (TipoConnessione k : {TipoConnessione::Excel97, TipoConnessione::Excel2007, TipoConnessione::TestoDelimitato})
            RegistraLettoreOrigine(k, LettoreOrigine());
        frmImportaLista::SetScegliFile(nullptr);
        frmImportaLista::SetScegliCodiceIva(nullptr);
        frmImportaLista::SetScegliReparto(nullptr);
        origini().clear();
    }

    QString fileIni() const { return QDir(TestEnv::dataFolder()).filePath(QStringLiteral("importer.ini")); }
    // importer.ini as the lines given, in the program's code page.
    void scriviIni(const QStringList &righe)
    {
        QFile f(fileIni());
        // A failed ASSERT leaves only this helper; the calling case goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(ToAnsi(righe.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    }
    QStringList righeIni()
    {
        QFile f(fileIni());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QString t = FromAnsi(f.readAll());
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QStringList r = t.split(QLatin1Char('\n'));
        // Only blank lines at the end go: "a\n\nb\n" gives "a", "", "b".
        while (!r.isEmpty() && r.last().isEmpty())
            r.removeLast();
        return r;
    }
    // A supplier file of one table under `nome` (a path in the data folder).
    QString origine(const QString &nome, const std::vector<TabellaDiProva> &tabelle)
    {
        const QString path = QDir(TestEnv::dataFolder()).filePath(nome);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        // The file on disk stays empty; the rows are kept under its full path.
        origini()[path] = tabelle;
        return path;
    }

    // Declared before ctx, so it is destroyed after it.
    ShopDb db;
    AppContext ctx;
    QString fileDaScegliere;
    QStringList titoliDialogo, filtriDialogo;
};
