// A shop with one sold invoice ready to be deleted: its articles' stock as
// the sale left it, rows imported from two delivery notes, two instalments,
// its electronic-invoice file, and a second document that must survive.
#pragma once

#include "DocumentiDb.h"
#include "data/modMagazzino.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// Builds a shop in the test database around one sold invoice, so that its deletion can be tried
// and the effects counted. A test calls preparaFattura after SetUp; that call fills idFattura,
// idAltro, idDdt1 and idDdt2, which the counting helpers then take as arguments. Sales pass
// through MovimentaMagazzino instead of writing a reduced stock directly, so the quantities result
// from real movements. comePrima serves operations that must leave the invoice in place.
class EliminazioneTest : public DocumentiDb
{
protected:
    static constexpr const char *kNomeFile = "IT01234567890_00001";

    qint64 idFattura = 0, idAltro = 0, idDdt1 = 0, idDdt2 = 0;

    void SetUp() override
    {
        DocumentiDb::SetUp();
        // The trailing slash is needed because cartellaFE joins the folder name straight onto this
        // path.
        ctx.PercorsoDati = QFileInfo(db.path()).absolutePath() + QLatin1Char('/');
        ctx.UtenteCorrente = QStringLiteral("ADMIN");
        TestEnv::writeLanguageFile({{QStringLiteral("MANCAPERMESSO"), QStringLiteral("Permesso non concesso")}});
        // A fatal failure in SetUp keeps the test body from running, so no test starts without the
        // folder.
        ASSERT_TRUE(QDir().mkpath(cartellaFE()));
    }

    QString cartellaFE() const { return ctx.PercorsoDati + QStringLiteral("DOCUMENTIELETTRONICI"); }

    static void creaFile(const QString &path)
    {
        // QFile::open does not create missing folders, so the parent path is made first; mkpath
        // also succeeds when it already exists.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write("<xml/>");
    }

    void articolo(const QString &codice, double giacenza)
    {
        db.exec(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE, AR_DESCRIZIONE, AR_IVA) VALUES (?, ?, '22')"),
                {codice, codice});
        db.exec(QStringLiteral("INSERT INTO MAGAZZINO (MG_TIPOMAG, MG_CODICE, MG_QUANTI, MG_PR_MED_CAR, MG_PR_ULT_CAR) "
                               "VALUES (1, ?, ?, 0, 0)"),
                {codice, giacenza});
    }

    double giacenza(const QString &codice)
    {
        return db.scalar(QStringLiteral("SELECT MG_QUANTI FROM MAGAZZINO WHERE MG_TIPOMAG=1 AND MG_CODICE=?"), {codice})
            .toDouble();
    }

    // A true fatturato is stored as -1 and a null nomeFile as SQL NULL. The id returned is the
    // highest in TESDOC, which is the new head's as long as ids grow with the inserts.
    qint64 testata(const QString &tipo, int numero, const QString &nomeFile, bool fatturato = false)
    {
        db.exec(QStringLiteral("INSERT INTO TESDOC (TD_TIPO, TD_NUMERO, TD_LETT, TD_DATDOC, TD_CAUSALE, TD_NOMEFATELE, "
                               "TD_DDTFATTURATO) VALUES (?, ?, '', '2026-12-01 00:00:00', 'VENDITA', ?, ?)"),
                {tipo, numero, nomeFile.isNull() ? QVariant() : QVariant(nomeFile), fatturato ? -1 : 0});
        return db.scalar(QStringLiteral("SELECT MAX(TD_ID) FROM TESDOC")).toLongLong();
    }

    // A row as issuing stores it, with its sale taken from the stock.
    void riga(qint64 id, int n, const QVariant &codice, double quantita, double totale, qint64 ddt = 0)
    {
        db.exec(QStringLiteral("INSERT INTO RIGDOC (RD_TD_ID, RD_NUMRIG, RD_CODART, RD_DESART, RD_CODIVA, RD_QUAART, "
                               "RD_PREZZO, RD_SCONTO, RD_TOTALE, RD_NUMDDT) VALUES (?, ?, ?, 'riga', '22', ?, 0, 0, ?, ?)"),
                {id, n, codice, quantita, totale, ddt ? QVariant(ddt) : QVariant()});
        // A null code marks a text row: it is stored but moves no stock.
        if (!codice.isNull())
            ASSERT_TRUE(MovimentaMagazzino(ctx, codice.toString(), QStringLiteral("VENDITA"), float(quantita),
                                           Currency::fromDouble(totale / quantita), false));
    }

    void rata(qint64 id, double importo)
    {
        db.exec(QStringLiteral("INSERT INTO CASSA (CA_DOC_ID, CA_DESCRIZIONE, CA_IMPORTO, CA_MEZPAG, CA_PAGATO) "
                               "VALUES (?, 'rata', ?, 1, 0)"),
                {id, importo});
    }

    // Stock of A 10 and B 4 before the invoice; the invoice sells 3 A (in
    // two rows, one from each delivery note), 1,5 B, a text row and a row of
    // quantity 0. The other document sells 1 A.
    void preparaFattura(const QString &nomeFile = QString::fromLatin1(kNomeFile))
    {
        // The stock rows come before the first riga, which takes its quantity out of them at once.
        articolo(QStringLiteral("A"), 10);
        articolo(QStringLiteral("B"), 4);
        // The delivery notes are stored before the invoice because its rows carry their ids in
        // RD_NUMDDT; the last argument marks both as invoiced.
        idDdt1 = testata(QStringLiteral("D"), 1, QString(), true);
        idDdt2 = testata(QStringLiteral("D"), 2, QString(), true);
        idFattura = testata(QStringLiteral("F"), 1, nomeFile);
        riga(idFattura, 1, QStringLiteral("A"), 2, 20, idDdt1);
        riga(idFattura, 2, QStringLiteral("A"), 1, 10, idDdt2);
        riga(idFattura, 3, QStringLiteral("B"), 1.5, 7.5, idDdt1);
        riga(idFattura, 4, QVariant(), 0, 0);
        riga(idFattura, 5, QStringLiteral("B"), 0, 0);
        rata(idFattura, 20);
        rata(idFattura, 27.5);
        // Sells article A too, so giving back only the invoice's 3 pieces brings A from 6 to 9,
        // not to the initial 10.
        idAltro = testata(QStringLiteral("F"), 2, QStringLiteral("IT01234567890_00002"));
        riga(idAltro, 1, QStringLiteral("A"), 1, 10);
        rata(idAltro, 10);
        creaFile(cartellaFE() + QStringLiteral("/") + nomeFile + QStringLiteral(".xml"));
        creaFile(cartellaFE() + QStringLiteral("/IT01234567890_00002.xml"));
    }

    qint64 righe(qint64 id) { return db.count(QStringLiteral("RIGDOC"), QStringLiteral("RD_TD_ID=?"), {id}); }
    qint64 rate(qint64 id) { return db.count(QStringLiteral("CASSA"), QStringLiteral("CA_DOC_ID=?"), {id}); }
    qint64 testate(qint64 id) { return db.count(QStringLiteral("TESDOC"), QStringLiteral("TD_ID=?"), {id}); }
    bool fatturato(qint64 id)
    {
        return db.scalar(QStringLiteral("SELECT TD_DDTFATTURATO FROM TESDOC WHERE TD_ID=?"), {id}).toInt() != 0;
    }
    qint64 locks() { return db.count(QStringLiteral("LOCKS"), QStringLiteral("LK_TABLE='TESDOC'")); }
    // Looks for kNomeFile, whatever name preparaFattura was given.
    bool fileFattura() const
    {
        return QFile::exists(cartellaFE() + QStringLiteral("/") + QString::fromLatin1(kNomeFile) + QStringLiteral(".xml"));
    }

    // The invoice and everything around it exactly as the sale left them.
    void comePrima()
    {
        EXPECT_EQ(testate(idFattura), 1);
        EXPECT_EQ(righe(idFattura), 5);
        EXPECT_EQ(rate(idFattura), 2);
        EXPECT_TRUE(fatturato(idDdt1));
        EXPECT_TRUE(fatturato(idDdt2));
        // A: 10 - 2 - 1 for the invoice, - 1 for the other document, leaves 6. B: 4 - 1,5 leaves
        // 2,5.
        EXPECT_DOUBLE_EQ(giacenza(QStringLiteral("A")), 6);
        EXPECT_DOUBLE_EQ(giacenza(QStringLiteral("B")), 2.5);
        // Counts locks on TESDOC whoever holds them, so an operation that gives up must have
        // released its own.
        EXPECT_EQ(locks(), 0);
    }
};
