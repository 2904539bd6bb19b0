// A shop at the current schema on the context's connection, with small
// builders for the articles, stock rows, documents and counts a warehouse
// case needs, a fixed clock, and the language texts the window shows.
#pragma once

#include "data/AppContext.h"
#include "data/modLocks.h"
#include "data/modUpgrade.h"
#include "platform/Clock.h"
#include "platform/Database.h"
#include "support/ClockConAttese.h"
#include "support/NegozioAggiornato.h"
#include "support/ShopDb.h"
#include "support/TestEnv.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

class MagazzinoTest : public ::testing::Test
{
protected:
    ShopDb db;
    AppContext ctx;
    // Its waits pass at once: a test may act in them (free a lock, give up).
    ClockConAttese orologio;

    void SetUp() override
    {
        ASSERT_TRUE(ApriAlloSchemaCorrente(ctx, db.path()));
        ctx.UtenteCorrente = QStringLiteral("MARIA");
        // The program's own language texts: the windows and the lock window show them.
        ASSERT_TRUE(InstallaTestiItaliani());
        orologio.set(QDateTime(QDate(2026, 12, 17), QTime(10, 30)));
        setAppClock(&orologio);
        MsgBoxRecorder::instance().clear();
    }
    void TearDown() override { setAppClock(nullptr); }

    void articolo(const QString &codice, const QString &descrizione, double costo = 0, bool servizio = false,
                  const QString &barcode = QString(), const QString &iva = QStringLiteral("22"))
    {
        db.exec(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE, AR_DESCRIZIONE, AR_COSTO, AR_ISSERVICE, AR_BARCODE, "
                               "AR_IVA) VALUES (?, ?, ?, ?, ?, ?)"),
                {codice, descrizione, costo, servizio ? -1 : 0, barcode.isNull() ? QVariant() : QVariant(barcode), iva});
    }
    void giacenza(const QString &codice, double quantita, double medio = 0, double ultimo = 0, int tipo = 1)
    {
        db.exec(QStringLiteral("INSERT INTO MAGAZZINO (MG_TIPOMAG, MG_CODICE, MG_QUANTI, MG_PR_MED_CAR, MG_PR_ULT_CAR, "
                               "MG_U_MOD) VALUES (?, ?, ?, ?, ?, '2026-01-01 00:00:00')"),
                {tipo, codice, quantita, medio, ultimo});
    }
    void conteggio(const QString &codice, double quantita)
    {
        db.exec(QStringLiteral("INSERT INTO INVENTARIO (IN_CODICE, IN_Q_CONT, IN_U_MOD) VALUES (?, ?, "
                               "'2026-12-01 00:00:00')"),
                {codice, quantita});
    }
    // A document head; its TD_ID.
    qint64 documento(const QString &causale, const QString &data, const QString &tipo = QStringLiteral("F"),
                     int numero = 1, qint64 cliente = 0, const QString &ragsoc = QString())
    {
        db.exec(QStringLiteral("INSERT INTO TESDOC (TD_TIPO, TD_NUMERO, TD_DATDOC, TD_CAUSALE, TD_CLI_ID, TD_RAGSOC, "
                               "TD_RAGSOC2) VALUES (?, ?, ?, ?, ?, ?, '')"),
                {tipo, numero, data, causale, cliente, ragsoc});
        return db.scalar(QStringLiteral("SELECT MAX(TD_ID) FROM TESDOC")).toLongLong();
    }
    void riga(qint64 td, const QString &codice, const QString &descrizione, double quantita, double totale)
    {
        db.exec(QStringLiteral("INSERT INTO RIGDOC (RD_TD_ID, RD_NUMRIG, RD_CODART, RD_DESART, RD_QUAART, RD_TOTALE, "
                               "RD_UTENTE) VALUES (?, 1, ?, ?, ?, ?, 'MARIA')"),
                {td, codice, descrizione, quantita, totale});
    }
    double quanti(const QString &codice, int tipo = 1)
    {
        return db.scalar(QStringLiteral("SELECT MG_QUANTI FROM MAGAZZINO WHERE MG_TIPOMAG=? AND MG_CODICE=?"),
                         {tipo, codice})
            .toDouble();
    }
    qint64 locks() { return db.count(QStringLiteral("LOCKS"), QStringLiteral("LK_TABLE<>'Quindaro'")); }

    // Every row of the tables a registration writes.
    QString istantanea()
    {
        return db.istantanea({{"TESDOC", "TD_ID"},
                              {"RIGDOC", "RD_ID"},
                              {"MAGAZZINO", "MG_TIPOMAG, MG_CODICE"},
                              {"INVENTARIO", "IN_CODICE"}});
    }
};
