// A fresh shop database at the current schema on the context's connection,
// with the message-box recorder cleared, for the cash-book, takings and
// statistics tests.
#pragma once

#include "data/AppContext.h"
#include "data/modUpgrade.h"
#include "support/NegozioAggiornato.h"
#include "support/ShopDb.h"
#include "support/TestEnv.h"

#include "controls/button/vkMultiButton.h"
#include "platform/iGrid.h"
#include "support/Controlli.h"

#include <QDir>
#include <QFile>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

// Clicks a button of the window as the user does.
inline void premi(QWidget &w, const char *nome)
{
    QTest::mouseClick(Controllo<vkMultiButton>(w, nome), Qt::LeftButton);
    QTest::qWait(250);   // the button's click timer
}

inline QPoint centroCella(iGrid *g, int riga, int colonna)
{
    return g->view()->visualRect(g->model()->index(riga - 1, colonna - 1)).center();
}

class CassaDb : public ::testing::Test
{
protected:
    ShopDb db;
    AppContext ctx;

    void SetUp() override
    {
        ASSERT_TRUE(ApriAlloSchemaCorrente(ctx, db.path()));
        ASSERT_TRUE(InstallaTestiItaliani());
        ctx.UtenteCorrente = QStringLiteral("MARIO");
        ctx.PercorsoDati = TestEnv::dataFolder() + QLatin1Char('/');
        MsgBoxRecorder::instance().clear();
    }

    // One cash movement as issuing or an earlier save left it.
    qint64 movimento(const char *tipo, const char *data, const char *descrizione, double importo, int mezzo = 1,
                     const QVariant &tipoDoc = QVariant(), const QVariant &numDoc = QVariant(),
                     const QVariant &lettDoc = QVariant(), const QVariant &datDoc = QVariant(),
                     const char *scadenza = "2026-12-31 00:00:00", int pagato = 0, qint64 cliente = 0)
    {
        db.exec(QStringLiteral("INSERT INTO CASSA (CA_TIPO, CA_CAUSALE, CA_DATA, CA_CLI_FOR_ID, CA_DESCRIZIONE, "
                               "CA_TIPODOC, CA_NUMDOC, CA_LETT_DOC, CA_DATDOC, CA_DOC_ID, CA_IMPORTO, CA_MEZPAG, "
                               "CA_SCADENZA, CA_PAGATO, CA_NOTA, CA_USER) VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?, 0, ?, "
                               "?, ?, ?, '', 'X')"),
                {QString::fromLatin1(tipo), QString::fromLatin1(data), cliente, QString::fromUtf8(descrizione),
                 tipoDoc, numDoc, lettDoc, datDoc, importo, mezzo, QString::fromLatin1(scadenza), pagato});
        return db.scalar(QStringLiteral("SELECT MAX(CA_ID) FROM CASSA")).toLongLong();
    }
};
