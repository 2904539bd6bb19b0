// The cash book's list read straight into the grid holds, cell for cell,
// what the recordset reads: the same kinds, the same Nulls, the same texts,
// whether a text repeats down its column or not; a statement that cannot be
// read leaves the rows as they were.
#include "cash/RigheGriglia.h"
#include "cash/frmCassa.h"

#include "CassaDb.h"
#include "controls/forms/CheckedDateEdit.h"
#include "data/modAdoCommon.h"

#include <QLabel>

class RigheGrigliaTest : public CassaDb
{
};

TEST_F(RigheGrigliaTest, TheListHoldsWhatTheRecordsetReads)
{
    // More rows than the shared texts of one column are looked up for, so
    // the time stamps are found to be all different while the descriptions
    // and days keep repeating.
    db.exec(QStringLiteral("INSERT INTO CLIENTI (CLI_RAGSOC, CLI_RAGSOC2) VALUES ('Bar Sole', 'di Rossi')"));
    const qint64 cliente = db.scalar(QStringLiteral("SELECT MAX(CLI_ID) FROM CLIENTI")).toLongLong();
    db.exec(QStringLiteral("BEGIN"));
    const char *descrizioni[] = {"Caffè e brioche", "Spese varie", "Vendita al banco", "Più di così"};
    for (int i = 0; i < 5000; ++i) {
        const QString data = QDateTime(QDate(2026, 1, 1), QTime(0, 0)).addSecs(qint64(i) * 600).toString(
            QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        const bool documento = i % 3 == 0;
        movimento(i % 4 ? "E" : "U", qPrintable(data), descrizioni[i % 4], 0.5 + i % 97, 1 + i % 3,
                  documento ? QVariant(QStringLiteral("S")) : QVariant(), documento ? QVariant(i) : QVariant(),
                  documento ? QVariant(QString()) : QVariant(),
                  documento ? QVariant(data.left(10) + QStringLiteral(" 00:00:00")) : QVariant(),
                  "2026-12-31 00:00:00", i % 2 ? -1 : 0, i % 5 ? 0 : cliente);
    }
    db.exec(QStringLiteral("COMMIT"));

    frmCassa w(ctx);
    w.show();
    for (const char *d : {"dpDaData", "dpAData"})
        Controllo<CheckedDateEdit>(w, d)->clear();
    const iGrid &g = w.Griglia();
    for (int volta = 0; volta < 2; ++volta) {
        SCOPED_TRACE(volta);   // read into an empty grid, then over a full one
        premi(w, "cmdAggiorna");
        ASSERT_EQ(MsgBoxRecorder::instance().count(), 0);
        QVariantList params;
        Recordset rs;
        ASSERT_TRUE(ApriRecordset(ctx, rs, Cassa::SqlLista(Cassa::Filtri{}, params), params));
        int r = 0;
        for (; !rs.Eof(); rs.MoveNext()) {
            ++r;
            ASSERT_LE(r, g.RowCount());
            for (int c = 1; c <= g.ColCount(); ++c) {
                const QString chiave = g.ColKey(c);
                if (chiave.isEmpty() || !rs.hasField(chiave))
                    continue;
                const QVariant atteso = rs.Value(chiave), cella = g.CellValue(r, c);
                ASSERT_EQ(cella.typeId(), atteso.typeId()) << "row " << r << " " << qPrintable(chiave);
                ASSERT_EQ(cella.isNull(), atteso.isNull()) << "row " << r << " " << qPrintable(chiave);
                ASSERT_EQ(cella, atteso) << "row " << r << " " << qPrintable(chiave);
            }
        }
        EXPECT_EQ(r, g.RowCount());
        EXPECT_EQ(g.CellText(1, QStringLiteral("CA_DESCRIZIONE")), QStringLiteral("Caffè e brioche"));
        EXPECT_EQ(g.CellText(1, QStringLiteral("CLIENTE")), QStringLiteral("Bar Sole di Rossi"));
        EXPECT_EQ(g.CellForeColor(1, QStringLiteral("CA_IMPORTO")), QColor(255, 0, 0));
        EXPECT_NE(g.CellForeColor(2, QStringLiteral("CA_IMPORTO")), QColor(255, 0, 0));
    }
}

TEST_F(RigheGrigliaTest, AStatementThatCannotBeReadLeavesTheRows)
{
    movimento("E", "2026-12-17 10:00:00", "resta", 10);
    std::vector<iGridRow> righe(1);
    righe[0].tag = QStringLiteral("prima");
    const QStringList chiavi{QStringLiteral("CA_ID")};
    for (const char *sql : {"SELECT NESSUNA FROM CASSA", "DELETE FROM CASSA", "SELECT CA_ID FROM CASSA WHERE CA_ID=?"}) {
        SCOPED_TRACE(sql);
        // The last one lacks its value: a kind the reader does not bind.
        EXPECT_FALSE(RigheGriglia::Leggi(ctx.Conn, QString::fromLatin1(sql), {QVariant(QPointF(1, 2))},
                                         chiavi, righe));
        ASSERT_EQ(righe.size(), 1u);
        EXPECT_EQ(righe[0].tag, QStringLiteral("prima"));
    }
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM CASSA")).toInt(), 1);
    ASSERT_TRUE(RigheGriglia::Leggi(ctx.Conn, QStringLiteral("SELECT CA_ID FROM CASSA"), {}, chiavi, righe));
    ASSERT_EQ(righe.size(), 1u);
    EXPECT_TRUE(righe[0].tag.isEmpty());
}
