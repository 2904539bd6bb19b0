// A shop for the article register's tests: the template database brought to
// the current schema (the register's tables with their keys, as the program
// has them), the shipped Italian texts as the language file, and helpers
// that add only the rows a case needs.
#pragma once

#include "data/AppContext.h"
#include "data/modUpgrade.h"
#include "platform/Clock.h"
#include "support/NegozioAggiornato.h"
#include "support/ShopDb.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

class ArticoliTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(InstallaTestiItaliani());
        ASSERT_TRUE(ApriAlloSchemaCorrente(ctx, db.path()));
        MsgBoxRecorder::instance().clear();
        ctx.Proposte.DefaultCodIva = QStringLiteral("22");
    }

    // An article with the columns a case cares about; the rest stay Null.
    void articolo(const QString &codice, const QString &descrizione, const QString &barcode = QString(),
                  const QString &cat1 = QString(), const QString &foto = QString())
    {
        db.exec(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE, AR_DESCRIZIONE, AR_BARCODE, AR_CAT1, AR_FOTO, "
                               "AR_UDM, AR_IVA) VALUES (?, ?, ?, ?, ?, 'PZ', '22')"),
                {codice, descrizione, barcode.isNull() ? QVariant() : QVariant(barcode),
                 cat1.isNull() ? QVariant() : QVariant(cat1), foto.isNull() ? QVariant() : QVariant(foto)});
    }
    qint32 fornitore(const QString &ragSoc, const QString &ragSoc2 = QString())
    {
        db.exec(QStringLiteral("INSERT INTO CLIENTI (CLI_RAGSOC, CLI_RAGSOC2, CLI_ISFOR, CLI_ISCLI) VALUES (?, ?, -1, 0)"),
                {ragSoc, ragSoc2});
        return qint32(db.scalar(QStringLiteral("SELECT max(CLI_ID) FROM CLIENTI")).toInt());
    }
    qint32 categoria(int livello, const QString &descrizione)
    {
        const QString t = livello == 1 ? QStringLiteral("CATMER1") : QStringLiteral("CATMER2");
        const QString c = livello == 1 ? QStringLiteral("CM1") : QStringLiteral("CM2");
        db.exec(QStringLiteral("INSERT INTO %1 (%2_DESCRIZIONE) VALUES (?)").arg(t, c), {descrizione});
        return qint32(db.scalar(QStringLiteral("SELECT max(%1_ID) FROM %2").arg(c, t)).toInt());
    }
    QVariant campo(const QString &codice, const char *colonna)
    {
        return db.scalar(QStringLiteral("SELECT %1 FROM ARTICOLI WHERE AR_CODICE=?").arg(QLatin1String(colonna)),
                         {codice});
    }
    // A picture file of the given size in the data folder.
    static QString immagine(const char *nome, int larghezza, int altezza, const char *formato = "PNG")
    {
        const QString path = QDir(TestEnv::dataFolder()).filePath(QLatin1String(nome));
        QImage img(larghezza, altezza, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        EXPECT_TRUE(img.save(path, formato));
        return path;
    }

    ShopDb db;
    AppContext ctx;
};
