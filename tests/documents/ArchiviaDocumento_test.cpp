// Storing an issued document: head, customer, cash rows, rows and stock as
// one unit, re-issues moved by difference, delivery-note marks from the
// stored rows, and a failure at any write leaving the shop as it was.
#include "documents/ArchiviaDocumento.h"

#include "DocumentiDb.h"
#include "data/modLingua.h"
#include "data/modLocks.h"
#include "documents/ControlliEmissione.h"
#include "documents/DocumentNumbering.h"
#include "documents/LetturaDocumento.h"
#include "shell/ModIni.h"
#include "platform/AppPaths.h"
#include "platform/MsgBox.h"
#include "support/Guasto.h"
#include "support/PeerProcess.h"
#include "support/ScritturaInCorso.h"
#include "support/ServerDb.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>

namespace {

const QString kA = QStringLiteral("A");
const QString kB = QStringLiteral("B");
const QString kServizio = QStringLiteral("SRV");

RigaDocumento riga(const QString &codice, const QString &descrizione, const QString &codIva, double quantita,
                   double prezzo, qint64 ddt = 0)
{
    RigaDocumento r;
    r.Codice = codice;
    r.Descrizione = descrizione;
    r.CodIva = codIva;
    r.Quantita = quantita;
    r.Prezzo = Currency::fromDouble(prezzo);
    r.Totale = Currency::fromDouble(prezzo * quantita);
    r.NumDdt = ddt;
    return r;
}

RigaScadenza rata(const QString &descrizione, qint32 mezzo, double importo, const QDate &scadenza, bool pagato)
{
    RigaScadenza s;
    s.Descrizione = descrizione;
    s.MezPag = mezzo;
    s.Importo = Currency::fromDouble(importo);
    s.DataScadenza = scadenza;
    s.Pagato = pagato;
    return s;
}

} // namespace

class ArchiviazioneTest : public DocumentiDb
{
protected:
    void SetUp() override
    {
        DocumentiDb::SetUp();
        ctx.PercorsoDati = QFileInfo(db.path()).absolutePath() + QLatin1Char('/');
        ctx.UtenteCorrente = QStringLiteral("O'NEIL");
        TestEnv::writeLanguageFile(
            {{QStringLiteral("MANCAPERMESSO"), QStringLiteral("Permesso non concesso")},
             {QString::fromLatin1(ChiaviNumerazione::kGiaUsato), QStringLiteral("Numero già usato")},
             {QString::fromLatin1(ChiaviNumerazione::kPrecedenteMaggiore), QStringLiteral("Numero maggiore prima")}});
        SetPercorsoIniDati(ctx.PercorsoDati + QStringLiteral("Quindaro.ini"));
        articolo(kA, 10, 5);
        articolo(kB, 4, 2);
        db.exec(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE, AR_DESCRIZIONE, AR_IVA, AR_ISSERVICE) "
                               "VALUES (?, 'servizio', '22', -1)"),
                {kServizio});
    }

    void articolo(const QString &codice, double giacenza, double costo)
    {
        db.exec(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE, AR_DESCRIZIONE, AR_IVA) VALUES (?, ?, '22')"),
                {codice, codice});
        db.exec(QStringLiteral("INSERT INTO MAGAZZINO (MG_TIPOMAG, MG_CODICE, MG_QUANTI, MG_PR_MED_CAR, MG_PR_ULT_CAR) "
                               "VALUES (1, ?, ?, ?, ?)"),
                {codice, giacenza, costo, costo});
    }

    double giacenza(const QString &codice)
    {
        return db.scalar(QStringLiteral("SELECT MG_QUANTI FROM MAGAZZINO WHERE MG_TIPOMAG=1 AND MG_CODICE=?"), {codice})
            .toDouble();
    }

    // An immediate invoice to a new customer: two sold articles, a text row
    // and a service; two instalments, the second not in use on the first
    // means but on the third slot.
    Documento fattura()
    {
        Documento d;
        TestataDocumento &t = d.Testata;
        t.Tipo = QStringLiteral("F");
        t.DescrizioneTipo = QStringLiteral("FATTURA IMMEDIATA");
        t.Numero = 7;
        t.Letterale = QStringLiteral(" B ");
        t.DataDocumento = QDate(2026, 12, 10);
        t.IdCausale = 1;
        t.Causale = QStringLiteral("VENDITA");
        t.Pagamento = QStringLiteral(" RIMESSA DIRETTA ");
        t.RagSoc = QStringLiteral("Bar dell'Angolo");
        t.Indirizzo = QStringLiteral("Via Roma 1");
        t.Cap = QStringLiteral("20100");
        t.Citta = QStringLiteral("Milano");
        t.Nazione = QStringLiteral("Italia (IT)");
        t.Provincia = QStringLiteral("MI");
        t.PartIva = QStringLiteral("01234567890");
        t.Colli = QStringLiteral("3 scatole");
        t.Note = QStringLiteral("  consegna al mattino ");
        d.Righe = {riga(kA, QStringLiteral("articolo l'A"), QStringLiteral("22"), 2, 10),
                   riga(QString(), QStringLiteral("riga di testo"), QString(), 0, 0),
                   riga(kB, QStringLiteral("articolo B"), QStringLiteral("10"), 1.5, 4),
                   riga(kServizio, QStringLiteral("posa"), QStringLiteral("22"), 1, 30)};
        d.RiepilogoIva[0].Codice = QStringLiteral("22");
        d.RiepilogoIva[0].Imponibile = Currency::fromDouble(50);
        d.RiepilogoIva[0].Imposta = Currency::fromDouble(11);
        d.RiepilogoIva[1].Codice = QStringLiteral("10");
        d.RiepilogoIva[1].Imponibile = Currency::fromDouble(6);
        d.RiepilogoIva[1].Imposta = Currency::fromDouble(0.6);
        d.Totali = {Currency::fromDouble(56), Currency::fromDouble(11.6), Currency::fromDouble(67.6)};
        d.Scadenze[0] = rata(QStringLiteral("acconto dell'ordine"), 1, 20, QDate(2026, 12, 10), true);
        d.Scadenze[2] = rata(QStringLiteral("saldo"), 2, 47.6, QDate(2027, 1, 31), false);
        d.Scadenze[3] = rata(QStringLiteral("non in uso"), 0, 99, QDate(2027, 2, 28), false);
        d.Stato.DocIncasso = 1;
        d.Stato.TipoDocFE = QStringLiteral("TD01");
        return d;
    }

    void TearDown() override
    {
        SetPercorsoIniDati(QString());
        DocumentiDb::TearDown();
    }

    // The invoice above with the next free number, as the window numbers
    // each new document.
    Documento fatturaNuova()
    {
        Documento d = fattura();
        d.Testata.Numero = NumeroDocumento(ctx, d.Testata.Tipo, d.Testata.Letterale, d.Testata.DataDocumento).Numero;
        return d;
    }

    EsitoArchiviazione archivia(Documento &d, const OpzioniArchiviazione &opzioni = {})
    {
        return ArchiviaDocumento(ctx, d, opzioni);
    }

    qint64 locks() { return db.count(QStringLiteral("LOCKS"), QStringLiteral("LK_TABLE<>?"), {QString::fromLatin1(kProgramLock)}); }

    // The shop's stored data as text, to compare before and after.
    QString istantanea()
    {
        return db.istantanea({{"CLIENTI", "CLI_ID"},
                              {"TESDOC", "TD_ID"},
                              {"RIGDOC", "RD_ID"},
                              {"CASSA", "CA_ID"},
                              {"MAGAZZINO", "MG_TIPOMAG, MG_CODICE"}});
    }
};

TEST_F(ArchiviazioneTest, ANewInvoiceStoresCustomerHeadCashRowsRowsAndStock)
{
    Documento d = fattura();
    const EsitoArchiviazione e = archivia(d);
    ASSERT_EQ(e.Stato, StatoArchiviazione::Archiviato) << e.Descrizione.toStdString();
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join(u'|').toStdString();
    EXPECT_EQ(locks(), 0);

    // The new name became a customer, with the codes of its combos.
    ASSERT_GT(e.Cliente.IdCliente, 0);
    Recordset c;
    ASSERT_TRUE(c.open(db.conn(), QStringLiteral("SELECT * FROM CLIENTI WHERE CLI_ID=?"), {e.Cliente.IdCliente}));
    ASSERT_FALSE(c.Eof());
    EXPECT_EQ(c.Str(QStringLiteral("CLI_RAGSOC")), QStringLiteral("Bar dell'Angolo"));
    EXPECT_EQ(c.Str(QStringLiteral("CLI_NAZIONE")), QStringLiteral("IT"));
    EXPECT_EQ(c.Str(QStringLiteral("CLI_PROVINCIA")), QStringLiteral("MI"));
    EXPECT_TRUE(c.Bool(QStringLiteral("CLI_ISCLI")));
    EXPECT_FALSE(c.Bool(QStringLiteral("CLI_FATELE")));

    // The head, and the document now names it.
    ASSERT_GT(e.IdDocumento, 0);
    EXPECT_EQ(d.Testata.Id, e.IdDocumento);
    Recordset h;
    ASSERT_TRUE(h.open(db.conn(), QStringLiteral("SELECT * FROM TESDOC WHERE TD_ID=?"), {e.IdDocumento}));
    ASSERT_FALSE(h.Eof());
    EXPECT_EQ(h.Str(QStringLiteral("TD_TIPO")), QStringLiteral("F"));
    EXPECT_EQ(h.Long(QStringLiteral("TD_NUMERO")), 7);
    EXPECT_EQ(h.Str(QStringLiteral("TD_LETT")), QStringLiteral("B"));
    EXPECT_EQ(h.Date(QStringLiteral("TD_DATDOC")).date(), QDate(2026, 12, 10));
    EXPECT_EQ(h.Str(QStringLiteral("TD_PAGAMENTO")), QStringLiteral("RIMESSA DIRETTA"));
    EXPECT_EQ(h.Dbl(QStringLiteral("TD_COLLI")), 3);
    EXPECT_EQ(h.Str(QStringLiteral("TD_NOTE")), QStringLiteral("consegna al mattino"));
    EXPECT_EQ(h.Long(QStringLiteral("TD_CLI_ID")), e.Cliente.IdCliente);
    EXPECT_EQ(h.Str(QStringLiteral("TD_NAZIONE")), QStringLiteral("Italia (IT)"));
    EXPECT_EQ(h.Money(QStringLiteral("TD_TOTALE")), Currency::fromDouble(67.6));
    EXPECT_EQ(h.Str(QStringLiteral("TD_CODIVA2")), QStringLiteral("10"));
    EXPECT_EQ(h.Money(QStringLiteral("TD_IVA2")), Currency::fromDouble(0.6));
    EXPECT_EQ(h.Str(QStringLiteral("TD_CODIVA3")), QString());
    EXPECT_FALSE(h.Bool(QStringLiteral("TD_DDTVENDITA")));
    EXPECT_TRUE(h.IsNull(QStringLiteral("TD_NOMEFATELE")));
    h.close();

    // Rows numbered in grid order, the new ids handed back to the document.
    Recordset r;
    ASSERT_TRUE(r.open(db.conn(), QStringLiteral("SELECT * FROM RIGDOC WHERE RD_TD_ID=? ORDER BY RD_NUMRIG"),
                       {e.IdDocumento}));
    QStringList righe;
    for (; !r.Eof(); r.MoveNext())
        righe << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                     .arg(r.Long(QStringLiteral("RD_NUMRIG")))
                     .arg(r.Str(QStringLiteral("RD_CODART")), r.Str(QStringLiteral("RD_DESART")))
                     .arg(r.Dbl(QStringLiteral("RD_QUAART")))
                     .arg(r.Money(QStringLiteral("RD_TOTALE")).formatPlain(2), r.Money(QStringLiteral("RD_COSMED")).formatPlain(2),
                          r.Str(QStringLiteral("RD_UTENTE")));
    EXPECT_EQ(righe, (QStringList{QStringLiteral("1 A articolo l'A 2 20.00 5.00 O'NEIL"),
                                  QStringLiteral("2  riga di testo 0 0.00 0.00 O'NEIL"),
                                  QStringLiteral("3 B articolo B 1.5 6.00 2.00 O'NEIL"),
                                  QStringLiteral("4 SRV posa 1 30.00 0.00 O'NEIL")}))
        << righe.join(u'\n').toStdString();
    ASSERT_EQ(e.Righe.size(), 4u);
    for (size_t i = 0; i < e.Righe.size(); ++i) {
        EXPECT_TRUE(e.Righe[i].Nuova);
        EXPECT_EQ(d.Righe[i].IdRiga, e.Righe[i].IdRiga);
    }

    // Stock: the sold articles go down, the service has none.
    EXPECT_DOUBLE_EQ(giacenza(kA), 8);
    EXPECT_DOUBLE_EQ(giacenza(kB), 2.5);
    EXPECT_EQ(db.count(QStringLiteral("MAGAZZINO"), QStringLiteral("MG_CODICE=?"), {kServizio}), 0);

    // One cash row per instalment in use, in schedule order.
    Recordset k;
    ASSERT_TRUE(k.open(db.conn(), QStringLiteral("SELECT * FROM CASSA WHERE CA_DOC_ID=? ORDER BY CA_ID"), {e.IdDocumento}));
    QStringList cassa;
    for (; !k.Eof(); k.MoveNext())
        cassa << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                     .arg(k.Str(QStringLiteral("CA_TIPO")), k.Str(QStringLiteral("CA_DESCRIZIONE")),
                          k.Money(QStringLiteral("CA_IMPORTO")).formatPlain(2))
                     .arg(k.Long(QStringLiteral("CA_MEZPAG")))
                     .arg(k.Date(QStringLiteral("CA_SCADENZA")).date().toString(Qt::ISODate))
                     .arg(k.Long(QStringLiteral("CA_PAGATO")))
                     .arg(k.Long(QStringLiteral("CA_NUMDOC")))
                     .arg(k.Str(QStringLiteral("CA_LETT_DOC")), k.Str(QStringLiteral("CA_USER")));
    EXPECT_EQ(cassa, (QStringList{QStringLiteral("E acconto dell'ordine 20.00 1 2026-12-10 -1 7 B O'NEIL"),
                                  QStringLiteral("E saldo 47.60 2 2027-01-31 0 7 B O'NEIL")}))
        << cassa.join(u'\n').toStdString();
    EXPECT_EQ(db.count(QStringLiteral("CASSA"), QStringLiteral("CA_CLI_FOR_ID=?"), {e.Cliente.IdCliente}), 2);
}

// Each row is valued at its article's cost as the stock stands when its
// turn comes: a sale's rows all see the costs the issue started from (the
// code typed in other case, an article without a stock row or with one
// that has no cost yet, a code not in the register); a load that moves the
// average values its next row of the same article at the new average.
TEST_F(ArchiviazioneTest, EachRowIsValuedAtItsArticlesCostAsTheStockStandsAtItsTurn)
{
    db.exec(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE, AR_DESCRIZIONE, AR_IVA, AR_COSTO) VALUES "
                           "('SENZA', 'senza giacenza', '22', 3), ('ZERO', 'costi a zero', '22', 1.5)"));
    db.exec(QStringLiteral("INSERT INTO MAGAZZINO (MG_TIPOMAG, MG_CODICE, MG_QUANTI, MG_PR_MED_CAR, MG_PR_ULT_CAR) "
                           "VALUES (1, 'ZERO', 4, 0, 0)"));
    struct Caso
    {
        qint64 idCausale;
        const char *causale;
        std::vector<std::pair<QString, double>> righe;   // code, quantity at 8 each
        QStringList costi;
    };
    const Caso casi[] = {
        {1, "VENDITA",
         {{kA, 1}, {kB, 1}, {kA, 2}, {QStringLiteral("a"), 1}, {QStringLiteral("SENZA"), 1},
          {QStringLiteral("ZERO"), 1}, {QStringLiteral("NONCE"), 1}, {kServizio, 1}},
         {"5.00", "2.00", "5.00", "5.00", "3.00", "1.50", "0.00", "0.00"}},
        // The 6 of A the sale left at 5 and 10 at 8 make 6.875; 16 at that
        // and 10 more at 8 make 7.31.
        {12, "ARRIVO MERCE", {{kA, 10}, {kB, 1}, {kA, 10}, {kA, 1}}, {"5.00", "2.00", "6.88", "7.31"}},
    };
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.causale);
        Documento d = fatturaNuova();
        d.Testata.IdCausale = caso.idCausale;
        d.Testata.Causale = QString::fromLatin1(caso.causale);
        d.Righe.clear();
        for (const auto &[codice, quantita] : caso.righe)
            d.Righe.push_back(riga(codice, codice, QStringLiteral("22"), quantita, 8));
        const EsitoArchiviazione e = archivia(d);
        ASSERT_EQ(e.Stato, StatoArchiviazione::Archiviato);
        Recordset r;
        ASSERT_TRUE(r.open(db.conn(), QStringLiteral("SELECT RD_COSMED FROM RIGDOC WHERE RD_TD_ID=? ORDER BY RD_NUMRIG"),
                           {e.IdDocumento}));
        QStringList costi;
        for (; !r.Eof(); r.MoveNext())
            costi << r.Money(0).formatPlain(2);
        EXPECT_EQ(costi, caso.costi) << costi.join(u' ').toStdString();
    }
}

// The rows of a new document as the store wrote them are the rows its read
// gives back, field by field: texts cut and trimmed as stored (a long
// description, a long VAT code, blanks around a code, an empty text, a
// character outside the basic plane), numbers as stored, the delivery note
// or none. A document issued again is read back, even when every row of
// the grid went in anew: rows the grid does not hold may be stored under it.
TEST_F(ArchiviazioneTest, TheRowsAsStoredAreTheRowsReadBack)
{
    Documento d = fatturaNuova();
    d.Righe = {riga(QStringLiteral("  A "), QString(120, QLatin1Char('x')) + QStringLiteral(" "), QStringLiteral("22"), 2.5, 1.2345),
               riga(QString(), QString(), QStringLiteral("N2.2-ESCLUSO"), 0, 0),
               riga(kB, QStringLiteral("semi \U0001F331 d'orto"), QStringLiteral("10"), 1.0 / 3.0, 0.1, 42),
               riga(QStringLiteral("NONCE"), QStringLiteral("a"), QStringLiteral(" 22 "), -1, 99999.9999),
               riga(QStringLiteral("SUR"), QStringLiteral("mezzo ") + QChar(0xD83C) + QStringLiteral(" carattere"),
                    QStringLiteral("22"), 1, 1)};
    d.Righe[1].Visibile = false;
    d.Righe[3].Sconto = 12.5;
    const EsitoArchiviazione e = archivia(d);
    ASSERT_EQ(e.Stato, StatoArchiviazione::Archiviato);

    std::vector<RigaDocumento> archiviate, lette;
    ASSERT_TRUE(RigheComeArchiviate(e, archiviate));
    ASSERT_TRUE(LeggiRigheDocumento(ctx, e.IdDocumento, false, lette));
    ASSERT_EQ(archiviate.size(), 4u);
    ASSERT_EQ(archiviate.size(), lette.size());
    for (size_t i = 0; i < lette.size(); ++i) {
        SCOPED_TRACE(i);
        const RigaDocumento &a = archiviate[i], &l = lette[i];
        EXPECT_EQ(a.IdRiga, l.IdRiga);
        EXPECT_EQ(a.Codice, l.Codice);
        EXPECT_EQ(a.Descrizione, l.Descrizione);
        EXPECT_EQ(a.CodIva, l.CodIva);
        EXPECT_EQ(a.Quantita, l.Quantita);
        EXPECT_EQ(a.Prezzo, l.Prezzo);
        EXPECT_EQ(a.Sconto, l.Sconto);
        EXPECT_EQ(a.Totale, l.Totale);
        EXPECT_EQ(a.NumDdt, l.NumDdt);
        EXPECT_EQ(a.Visibile, l.Visibile);
        EXPECT_EQ(a.SenzaPrezzo, l.SenzaPrezzo);
        EXPECT_EQ(a.SenzaTotale, l.SenzaTotale);
    }
    EXPECT_EQ(archiviate[0].Codice, QStringLiteral("A"));
    EXPECT_EQ(archiviate[0].Descrizione.size(), 100);

    const EsitoArchiviazione e2 = archivia(d);
    ASSERT_EQ(e2.Stato, StatoArchiviazione::Archiviato);
    EXPECT_FALSE(RigheComeArchiviate(e2, archiviate));
    for (RigaDocumento &r : d.Righe)
        r.IdRiga = 0;
    const EsitoArchiviazione e3 = archivia(d);
    ASSERT_EQ(e3.Stato, StatoArchiviazione::Archiviato);
    ASSERT_TRUE(LeggiRigheDocumento(ctx, e3.IdDocumento, false, lette));
    EXPECT_EQ(lette.size(), 8u);
    EXPECT_FALSE(RigheComeArchiviate(e3, archiviate));
}

TEST_F(ArchiviazioneTest, ReissuingMovesStockByDifferenceAndRemovesDeletedRows)
{
    Documento d = fattura();
    ASSERT_EQ(archivia(d).Stato, StatoArchiviazione::Archiviato);
    const qint64 id = d.Testata.Id;
    const qint64 idCliente = db.scalar(QStringLiteral("SELECT TD_CLI_ID FROM TESDOC WHERE TD_ID=?"), {id}).toLongLong();
    ASSERT_EQ(giacenza(kA), 8);

    // Reopened: A now 5, B deleted, a new row of B 1, the customer chosen.
    d.Testata.IdCliente = idCliente;
    d.Righe[0].Quantita = 5;
    d.Righe[0].Totale = Currency::fromDouble(50);
    d.Righe[2].Visibile = false;
    d.Righe.push_back(riga(kB, QStringLiteral("altro B"), QStringLiteral("10"), 1, 4));
    const qint64 idRigaB = d.Righe[2].IdRiga;
    const EsitoArchiviazione e = archivia(d);
    ASSERT_EQ(e.Stato, StatoArchiviazione::Archiviato) << e.Descrizione.toStdString();

    EXPECT_EQ(e.IdDocumento, id);
    EXPECT_EQ(e.CausalePrecedente, QStringLiteral("VENDITA"));
    EXPECT_EQ(db.count(QStringLiteral("TESDOC")), 1);
    EXPECT_EQ(db.count(QStringLiteral("CLIENTI"), QStringLiteral("CLI_RAGSOC=?"), {QStringLiteral("Bar dell'Angolo")}), 1);
    EXPECT_DOUBLE_EQ(giacenza(kA), 5);
    EXPECT_DOUBLE_EQ(giacenza(kB), 3);
    EXPECT_EQ(db.count(QStringLiteral("RIGDOC"), QStringLiteral("RD_ID=?"), {idRigaB}), 0);
    // Kept rows keep their ids; the deleted row keeps its place in the count.
    Recordset righe;
    ASSERT_TRUE(righe.open(db.conn(), QStringLiteral("SELECT RD_NUMRIG, RD_QUAART FROM RIGDOC WHERE RD_TD_ID=? "
                                                     "ORDER BY RD_NUMRIG"),
                           {id}));
    QStringList numerate;
    for (; !righe.Eof(); righe.MoveNext())
        numerate << QStringLiteral("%1:%2").arg(righe.Long(0)).arg(righe.Dbl(1));
    EXPECT_EQ(numerate.join(u' '), QStringLiteral("1:5 2:0 4:1 5:1"));
    EXPECT_EQ(e.Righe.size(), 4u);
    EXPECT_FALSE(e.Righe[0].Nuova);
    EXPECT_TRUE(e.Righe[3].Nuova);
    EXPECT_EQ(d.Righe.size(), 4u);   // the deleted row is gone from the document too
    EXPECT_EQ(db.count(QStringLiteral("CASSA"), QStringLiteral("CA_DOC_ID=?"), {id}), 2);

    // Unchanged re-issue: the stock comes back to the same figures.
    ASSERT_EQ(archivia(d).Stato, StatoArchiviazione::Archiviato);
    EXPECT_DOUBLE_EQ(giacenza(kA), 5);
    EXPECT_DOUBLE_EQ(giacenza(kB), 3);

    // Changed to a causal that moves no stock: everything goes back.
    d.Testata.IdCausale = 0;
    d.Testata.Causale = QStringLiteral("NESSUNA");
    ASSERT_EQ(archivia(d).Stato, StatoArchiviazione::Archiviato);
    EXPECT_DOUBLE_EQ(giacenza(kA), 10);
    EXPECT_DOUBLE_EQ(giacenza(kB), 4);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join(u'|').toStdString();
}

TEST_F(ArchiviazioneTest, ChosenCustomerIsUpdatedOnlyWhenTheDocumentShowsOtherData)
{
    db.exec(QStringLiteral("INSERT INTO CLIENTI (CLI_RAGSOC, CLI_INDIRIZZO, CLI_CITTA, CLI_NAZIONE, CLI_PROVINCIA, "
                           "CLI_PARTIVA, CLI_ISCLI, CLI_FATELE, CLI_ESIGIVA, CLI_U_MOD) "
                           "VALUES ('Bar dell''Angolo', 'Via Roma 1', 'Milano', 'it', 'mi', '01234567890', -1, 0, 'S', "
                           "'2020-01-01 00:00:00')"));
    const qint64 idCliente = db.scalar(QStringLiteral("SELECT MAX(CLI_ID) FROM CLIENTI")).toLongLong();
    struct Caso
    {
        const char *nome;
        std::function<void(Documento &)> cambia;
        bool aggiornato;
    };
    const Caso casi[] = {
        {"same data, codes differing in case only", [](Documento &) {}, false},
        {"a Null column alone", [](Documento &d) { d.Testata.RagSoc2 = QStringLiteral("sede"); }, false},
        {"the city's case", [](Documento &d) { d.Testata.Citta = QStringLiteral("MILANO"); }, true},
        {"electronic invoice ticked", [](Documento &d) { d.Opzioni.FatturaElettronica = true; }, true},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        db.exec(QStringLiteral("UPDATE CLIENTI SET CLI_CITTA='Milano', CLI_FATELE=0, CLI_RAGSOC2=NULL, "
                               "CLI_U_MOD='2020-01-01 00:00:00'"));
        Documento d = fatturaNuova();
        d.Testata.IdCliente = idCliente;
        c.cambia(d);
        const EsitoArchiviazione e = archivia(d);
        ASSERT_EQ(e.Stato, StatoArchiviazione::Archiviato);
        EXPECT_EQ(e.Cliente.IdCliente, idCliente);
        EXPECT_TRUE(e.Cliente.EsigibilitaS);
        EXPECT_EQ(db.count(QStringLiteral("CLIENTI")), 1);
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT CLI_U_MOD FROM CLIENTI")).toString() != QStringLiteral("2020-01-01 00:00:00"),
                  c.aggiornato);
    }
    // No name: no customer, -1 on the head and the cash rows.
    Documento d = fatturaNuova();
    d.Testata.RagSoc.clear();
    const EsitoArchiviazione e = archivia(d);
    ASSERT_EQ(e.Stato, StatoArchiviazione::Archiviato);
    EXPECT_EQ(e.Cliente.IdCliente, -1);
    EXPECT_EQ(db.count(QStringLiteral("CASSA"), QStringLiteral("CA_DOC_ID=? AND CA_CLI_FOR_ID=-1"), {e.IdDocumento}), 2);
    EXPECT_EQ(db.count(QStringLiteral("CLIENTI")), 1);
}

TEST_F(ArchiviazioneTest, PricesAreStoredNetOfVatOnlyWhenTheDocumentShowsThemGross)
{
    ctx.Azienda.PrezziIvati = true;
    struct Caso
    {
        bool prezziIvati;
        qint64 causale;
        const char *prezzo;
    };
    // Causal 3 values its rows at cost: no price list, no VAT in the prices.
    const Caso casi[] = {{true, 1, "10.0000"}, {true, 3, "12.2000"}, {false, 1, "12.2000"}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(testing::Message() << c.prezziIvati << " " << c.causale);
        ctx.Azienda.PrezziIvati = c.prezziIvati;
        Documento d = fatturaNuova();
        d.Testata.IdCausale = c.causale;
        d.Righe = {riga(kA, QStringLiteral("A"), QStringLiteral("22"), 1, 12.2)};
        const EsitoArchiviazione e = archivia(d);
        ASSERT_EQ(e.Stato, StatoArchiviazione::Archiviato);
        Recordset r;
        ASSERT_TRUE(r.open(db.conn(), QStringLiteral("SELECT RD_PREZZO, RD_TOTALE FROM RIGDOC WHERE RD_TD_ID=?"),
                           {e.IdDocumento}));
        ASSERT_FALSE(r.Eof());
        EXPECT_EQ(QStringLiteral("%1 %2").arg(r.Dbl(0), 0, 'f', 4).arg(r.Dbl(1), 0, 'f', 4),
                  QStringLiteral("%1 %1").arg(QLatin1String(c.prezzo)));
        EXPECT_EQ(e.Righe[0].PrezzoNetto.formatPlain(4), QLatin1String(c.prezzo));
    }
}

TEST_F(ArchiviazioneTest, DeliveryNotesAreMarkedFromTheRowsStoredAndKeepTheirMarkWhenIssuedAgain)
{
    // Two delivery notes, each of one row, issued first.
    const auto ddt = [&](int numero, const QString &codice) {
        Documento d = fattura();
        d.Testata.Tipo = QStringLiteral("D");
        d.Testata.DescrizioneTipo = QStringLiteral("DOCUMENTO DI TRASPORTO");
        d.Testata.Numero = numero;
        d.Stato.DocIncasso = 0;
        d.Righe = {riga(codice, QStringLiteral("merce"), QStringLiteral("22"), 1, 10)};
        const EsitoArchiviazione e = archivia(d);
        EXPECT_EQ(e.Stato, StatoArchiviazione::Archiviato);
        return d;
    };
    Documento ddt1 = ddt(1, kA), ddt2 = ddt(2, kB);
    const qint64 id1 = ddt1.Testata.Id, id2 = ddt2.Testata.Id;
    const auto fatturato = [&](qint64 id) {
        return db.scalar(QStringLiteral("SELECT TD_DDTFATTURATO FROM TESDOC WHERE TD_ID=?"), {id}).toInt();
    };
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT TD_DDTVENDITA FROM TESDOC WHERE TD_ID=?"), {id1}).toInt(), -1);

    // A deferred invoice of the note rows: 1, 1, 2, then 1 again.
    Documento v = fattura();
    v.Testata.Tipo = QStringLiteral("V");
    v.Testata.DescrizioneTipo = QStringLiteral("FATTURA DIFFERITA");
    v.Righe = {riga(QString(), QStringLiteral("segue DDT n. 1 del 10/12/2026"), QString(), 0, 0, id1),
               riga(kA, QStringLiteral("merce"), QStringLiteral("22"), 1, 10, id1),
               riga(kB, QStringLiteral("merce"), QStringLiteral("22"), 1, 10, id2),
               riga(kA, QStringLiteral("merce"), QStringLiteral("22"), 1, 10, id1)};
    ASSERT_EQ(archivia(v).Stato, StatoArchiviazione::Archiviato);
    EXPECT_EQ(fatturato(id1), -1);
    EXPECT_EQ(fatturato(id2), -1);
    EXPECT_EQ(db.count(QStringLiteral("RIGDOC"), QStringLiteral("RD_TD_ID=? AND RD_NUMDDT IS NULL"), {id1}), 1);

    // Issuing a delivery note again keeps its mark.
    ASSERT_EQ(archivia(ddt1).Stato, StatoArchiviazione::Archiviato);
    EXPECT_EQ(fatturato(id1), -1);

    // The first rows of note 1 deleted, its last kept: still marked. Note
    // 2's only row deleted: free again.
    v.Righe[0].Visibile = false;
    v.Righe[1].Visibile = false;
    v.Righe[2].Visibile = false;
    ASSERT_EQ(archivia(v).Stato, StatoArchiviazione::Archiviato);
    EXPECT_EQ(fatturato(id1), -1);
    EXPECT_EQ(fatturato(id2), 0);
    EXPECT_EQ(db.count(QStringLiteral("RIGDOC"), QStringLiteral("RD_TD_ID=?"), {v.Testata.Id}), 1);
}

TEST_F(ArchiviazioneTest, ADocumentChangedToATypeThatCollectsNothingKeepsNoCashRows)
{
    Documento d = fattura();
    ASSERT_EQ(archivia(d).Stato, StatoArchiviazione::Archiviato);
    ASSERT_EQ(db.count(QStringLiteral("CASSA"), QStringLiteral("CA_DOC_ID=?"), {d.Testata.Id}), 2);
    d.Testata.Tipo = QStringLiteral("R");
    d.Stato.DocIncasso = 0;
    ASSERT_EQ(archivia(d).Stato, StatoArchiviazione::Archiviato);
    EXPECT_EQ(db.count(QStringLiteral("CASSA"), QStringLiteral("CA_DOC_ID=?"), {d.Testata.Id}), 0);

    // A credit note pays out, the instalments as held.
    d.Testata.Tipo = QStringLiteral("N");
    d.Stato.DocIncasso = -1;
    ASSERT_EQ(archivia(d).Stato, StatoArchiviazione::Archiviato);
    EXPECT_EQ(db.count(QStringLiteral("CASSA"), QStringLiteral("CA_DOC_ID=? AND CA_TIPO='U' AND CA_IMPORTO>0"),
                       {d.Testata.Id}),
              2);
}

TEST_F(ArchiviazioneTest, TheElectronicInvoiceStageSeesTheCustomerAndFillsTheHead)
{
    Documento d = fattura();
    d.Opzioni.FatturaElettronica = true;
    OpzioniArchiviazione o;
    bool visto = false, vistoDaAltri = true;
    o.FatturaElettronica = [&](Documento &doc, const ClienteArchiviato &c, FatturaElettronicaArchiviata &fe) {
        // The customer row can be read back by the issue, and by nobody else
        // before the commit.
        Recordset rs;
        visto = rs.open(ctx.Conn, QStringLiteral("SELECT CLI_ID FROM CLIENTI WHERE CLI_ID=? AND CLI_FATELE<>0"),
                        {c.IdCliente})
            && !rs.Eof();
        rs.close();
        vistoDaAltri = db.count(QStringLiteral("CLIENTI"), QStringLiteral("CLI_ID=?"), {c.IdCliente}) > 0;
        doc.Testata.Letterale = QStringLiteral("PA");
        doc.Testata.Numero = 3;
        fe.Emessa = true;
        fe.NomeFile = QStringLiteral("IT01234567890_00003");
        fe.Riferimento = RiferimentoPA{QStringLiteral("contratto"), QStringLiteral("C-1"), QDate(2026, 11, 2),
                                       QString(), QStringLiteral("CUP1"), QStringLiteral("CIG1")};
        return true;
    };
    const EsitoArchiviazione e = archivia(d, o);
    ASSERT_EQ(e.Stato, StatoArchiviazione::Archiviato) << e.Descrizione.toStdString();
    EXPECT_TRUE(visto);
    EXPECT_FALSE(vistoDaAltri);
    Recordset h;
    ASSERT_TRUE(h.open(db.conn(), QStringLiteral("SELECT * FROM TESDOC WHERE TD_ID=?"), {e.IdDocumento}));
    ASSERT_FALSE(h.Eof());
    EXPECT_EQ(h.Str(QStringLiteral("TD_LETT")) + h.Str(QStringLiteral("TD_NUMERO")), QStringLiteral("PA3"));
    EXPECT_EQ(h.Str(QStringLiteral("TD_NOMEFATELE")), QStringLiteral("IT01234567890_00003"));
    EXPECT_EQ(h.Str(QStringLiteral("TD_TIPORIF")), QStringLiteral("contratto"));
    EXPECT_EQ(h.Date(QStringLiteral("TD_DATORDPA")).date(), QDate(2026, 11, 2));
    EXPECT_EQ(h.Str(QStringLiteral("TD_CIG")), QStringLiteral("CIG1"));
    EXPECT_FALSE(h.IsNull(QStringLiteral("TD_DATAFATELE")));
    EXPECT_EQ(db.count(QStringLiteral("CASSA"), QStringLiteral("CA_LETT_DOC='PA' AND CA_NUMDOC=3")), 2);
    h.close();

    // A later issue without electronic invoice keeps the file name.
    o.FatturaElettronica = nullptr;
    ASSERT_EQ(archivia(d, o).Stato, StatoArchiviazione::Archiviato);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT TD_NOMEFATELE FROM TESDOC WHERE TD_ID=?"), {e.IdDocumento}).toString(),
              QStringLiteral("IT01234567890_00003"));
}

// A failure at any write leaves the shop exactly as it was, gives the locks
// back, and a retry stores the document once.
TEST_F(ArchiviazioneTest, AFailureAtAnyWriteLeavesNothingAndARetryStoresTheDocumentOnce)
{
    // A stored invoice with a delivery-note row, reissued with one row
    // changed, one deleted and one added, so that every kind of write runs.
    Documento ddtDoc = fattura();
    ddtDoc.Testata.Tipo = QStringLiteral("D");
    ddtDoc.Stato.DocIncasso = 0;
    ddtDoc.Righe = {riga(kB, QStringLiteral("merce"), QStringLiteral("22"), 1, 10)};
    ASSERT_EQ(archivia(ddtDoc).Stato, StatoArchiviazione::Archiviato);
    const qint64 idDdt = ddtDoc.Testata.Id;

    struct Caso
    {
        const char *nome;
        bool riemissione;       // re-issue of the stored invoice, else a new one
        const char *trigger;    // the write made to fail
        const char *fase;
    };
    const Caso casi[] = {
        {"new customer", false, "BEFORE INSERT ON CLIENTI", ""},
        {"customer update", true, "BEFORE UPDATE ON CLIENTI", ""},
        {"new head", false, "BEFORE INSERT ON TESDOC", ""},
        {"head update", true, "BEFORE UPDATE OF TD_U_MOD ON TESDOC", ""},
        {"old cash rows", true, "BEFORE DELETE ON CASSA", "eliminazione vecchia cassa"},
        {"second cash row", false, "BEFORE INSERT ON CASSA WHEN NEW.CA_MEZPAG=2", "scrittura nuova cassa"},
        {"second new row", false, "BEFORE INSERT ON RIGDOC WHEN NEW.RD_NUMRIG=3", "scrittura righe documento"},
        {"row update", true, "BEFORE UPDATE ON RIGDOC", "scrittura righe documento"},
        {"row delete", true, "BEFORE DELETE ON RIGDOC", "scrittura righe documento"},
        {"stock of B", false, "BEFORE UPDATE ON MAGAZZINO WHEN NEW.MG_CODICE='B'", "scrittura righe documento"},
        {"delivery-note mark", false, "BEFORE UPDATE OF TD_DDTFATTURATO ON TESDOC", "scrittura righe documento"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        Documento d = fatturaNuova();
        d.Righe[2].NumDdt = idDdt;
        if (c.riemissione) {
            EXPECT_EQ(archivia(d).Stato, StatoArchiviazione::Archiviato);
            d.Testata.IdCliente = db.scalar(QStringLiteral("SELECT TD_CLI_ID FROM TESDOC WHERE TD_ID=?"), {d.Testata.Id})
                                      .toLongLong();
            d.Testata.Citta = QStringLiteral("Monza");
            d.Righe[0].Quantita = 4;
            d.Righe[1].Visibile = false;
            d.Righe.push_back(riga(kA, QStringLiteral("nuova"), QStringLiteral("22"), 1, 10));
        }
        const Documento prima = d;
        const QString statoPrima = istantanea();
        Guasto guasto(db, QLatin1String(c.trigger));
        MsgBoxRecorder::instance().clear();

        const EsitoArchiviazione e = archivia(d);
        EXPECT_EQ(e.Stato, StatoArchiviazione::Errore);
        EXPECT_EQ(e.Fase, QLatin1String(c.fase));
        EXPECT_EQ(istantanea(), statoPrima);
        EXPECT_EQ(locks(), 0);
        EXPECT_EQ(d.Testata.Id, prima.Testata.Id);
        EXPECT_EQ(d.Righe.size(), prima.Righe.size());
        // The error box names the stage; the stock movement has shown its own.
        if (e.Segnalato) {
            EXPECT_EQ(MsgBoxRecorder::instance().count(), 1);
        } else {
            EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
            EXPECT_TRUE(e.Descrizione.contains(QLatin1String("guasto"))) << e.Descrizione.toStdString();
            MostraEsitoArchiviazione(e);
            ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
            EXPECT_TRUE(MsgBoxRecorder::instance().last().text.endsWith(QString::fromLatin1(kLuogoEmetti)
                                                                        + QLatin1String(c.fase)))
                << MsgBoxRecorder::instance().last().text.toStdString();
        }

        guasto.togli();
        const qint64 testate = db.count(QStringLiteral("TESDOC"));
        const double a = giacenza(kA);
        const EsitoArchiviazione retry = archivia(d);
        ASSERT_EQ(retry.Stato, StatoArchiviazione::Archiviato) << retry.Descrizione.toStdString();
        EXPECT_EQ(db.count(QStringLiteral("TESDOC")), testate + (c.riemissione ? 0 : 1));
        EXPECT_EQ(db.count(QStringLiteral("RIGDOC"), QStringLiteral("RD_TD_ID=?"), {retry.IdDocumento}), 4);
        EXPECT_DOUBLE_EQ(giacenza(kA), a - (c.riemissione ? 3 : 2));
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT TD_DDTFATTURATO FROM TESDOC WHERE TD_ID=?"), {idDdt}).toInt(), -1);
    }
}

TEST_F(ArchiviazioneTest, AStoppedElectronicInvoiceOrAHeadDeletedElsewhereStoresNothing)
{
    Documento d = fattura();
    OpzioniArchiviazione o;
    o.FatturaElettronica = [](Documento &, const ClienteArchiviato &, FatturaElettronicaArchiviata &) { return false; };
    const QString statoPrima = istantanea();
    EXPECT_EQ(archivia(d, o).Stato, StatoArchiviazione::Interrotto);
    EXPECT_EQ(istantanea(), statoPrima);
    EXPECT_EQ(locks(), 0);
    EXPECT_EQ(d.Testata.Id, 0);

    // Stored, then its head deleted by another workstation: the re-issue
    // stops instead of storing rows under a head that is gone.
    ASSERT_EQ(archivia(d).Stato, StatoArchiviazione::Archiviato);
    db.exec(QStringLiteral("DELETE FROM TESDOC WHERE TD_ID=?"), {d.Testata.Id});
    const QString dopo = istantanea();
    const EsitoArchiviazione e = archivia(d);
    EXPECT_EQ(e.Stato, StatoArchiviazione::Errore);
    EXPECT_EQ(istantanea(), dopo);
    EXPECT_EQ(locks(), 0);
}

TEST_F(ArchiviazioneTest, AnotherWorkstationsLockIsWaitedForAndGivingUpTouchesNothing)
{
    db.exec(QStringLiteral("INSERT INTO LOCKS (LK_COMPUTER, LK_USER, LK_TABLE, LK_U_MOD) VALUES "
                           "('ALTRO', 'ROSSI', 'CLIENTI', ?)"),
            {QDateTime::currentDateTime().addSecs(3600)});
    // The user gives up the wait by closing the lock window.
    Documento d = fattura();
    const QString statoPrima = istantanea();
    QTimer::singleShot(200, [] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->inherits("frmLocked"))
                QMetaObject::invokeMethod(w, "close");
        }
    });
    const EsitoArchiviazione e = archivia(d);
    EXPECT_EQ(e.Stato, StatoArchiviazione::LockRifiutato);
    EXPECT_EQ(istantanea(), statoPrima);
    EXPECT_EQ(db.count(QStringLiteral("LOCKS"), QStringLiteral("LK_COMPUTER<>'ALTRO' AND LK_TABLE<>?"),
                       {QString::fromLatin1(kProgramLock)}),
              0);
}

// Another workstation stores a head between the window's number check and
// this issue's store: the check made again under the locks refuses the
// number by the numbering's own rule (type and series, the day for
// receipts, the year for the rest), and nothing of the issue is stored.
TEST_F(ArchiviazioneTest, ANumberStoredElsewhereSinceTheWindowsCheckIsRefusedAndNothingIsStored)
{
    struct Caso
    {
        const char *nome;
        const char *tipo;           // of both documents
        const char *altroTipo;      // the other workstation's head
        const char *altraSerie;
        const char *altraData;
        int altroNumero;
        const char *messaggio;      // nullptr: the issue is stored
    };
    const Caso casi[] = {
        {"same invoice number, same year", "F", "F", "B", "2026-03-01 00:00:00", 7, "Numero già usato"},
        {"a higher number dated earlier", "F", "F", "B", "2026-12-09 10:00:00", 9, "Numero maggiore prima"},
        {"the same number last year", "F", "F", "B", "2025-12-10 00:00:00", 7, nullptr},
        {"another series", "F", "F", "", "2026-12-10 00:00:00", 7, nullptr},
        {"another type", "F", "D", "B", "2026-12-10 00:00:00", 7, nullptr},
        {"a receipt of the same day", "S", "S", "B", "2026-12-10 18:30:00", 7, "Numero già usato"},
        {"a receipt of the day before", "S", "S", "B", "2026-12-09 00:00:00", 7, nullptr},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        for (const char *tabella : {"RIGDOC", "CASSA", "TESDOC"})
            db.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(tabella)));
        Documento d = fattura();
        d.Testata.Tipo = QLatin1String(c.tipo);
        QString messaggio;
        ASSERT_TRUE(ControllaNumero(ctx, d.Testata, messaggio)) << "the window's check passes";

        db.exec(QStringLiteral("INSERT INTO TESDOC (TD_TIPO, TD_NUMERO, TD_LETT, TD_DATDOC) VALUES (?, ?, ?, ?)"),
                {QLatin1String(c.altroTipo), c.altroNumero, QLatin1String(c.altraSerie), QLatin1String(c.altraData)});
        const QString prima = istantanea();
        MsgBoxRecorder::instance().clear();
        const EsitoArchiviazione e = archivia(d);
        EXPECT_EQ(locks(), 0);
        if (!c.messaggio) {
            EXPECT_EQ(e.Stato, StatoArchiviazione::Archiviato) << e.Descrizione.toStdString();
            continue;
        }
        EXPECT_EQ(e.Stato, StatoArchiviazione::NumeroRifiutato);
        EXPECT_EQ(e.Messaggio, QString::fromUtf8(c.messaggio));
        EXPECT_EQ(istantanea(), prima);
        EXPECT_EQ(d.Testata.Id, 0) << "still a new document";
        EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << "the window tells the user";

        // The next number the window proposes is taken.
        d.Testata.Numero = NumeroDocumento(ctx, d.Testata.Tipo, d.Testata.Letterale, d.Testata.DataDocumento).Numero;
        EXPECT_EQ(archivia(d).Stato, StatoArchiviazione::Archiviato);
        EXPECT_EQ(db.count(QStringLiteral("TESDOC"), QStringLiteral("TD_TIPO=? AND TD_NUMERO=?"),
                           {d.Testata.Tipo, d.Testata.Numero}),
                  1);
    }
}

// The switch of the data folder's settings lets a stored document be
// renumbered onto a used number: the store honours it as the window does,
// and nothing in the database refuses it either.
TEST_F(ArchiviazioneTest, TheNumberSwitchLetsAStoredDocumentTakeAUsedNumber)
{
    Documento altra = fattura();
    ASSERT_EQ(archivia(altra).Stato, StatoArchiviazione::Archiviato);
    Documento d = fatturaNuova();
    ASSERT_EQ(archivia(d).Stato, StatoArchiviazione::Archiviato);
    ASSERT_NE(d.Testata.Numero, altra.Testata.Numero);

    d.Testata.Numero = altra.Testata.Numero;
    EXPECT_EQ(archivia(d).Stato, StatoArchiviazione::NumeroRifiutato);
    PutIniData(QStringLiteral("ESCLUDICONTROLLONUMERATORI"), QStringLiteral("S"), QStringLiteral("CONFIG"));
    EXPECT_EQ(archivia(d).Stato, StatoArchiviazione::Archiviato);
    EXPECT_EQ(db.count(QStringLiteral("TESDOC"), QStringLiteral("TD_NUMERO=?"), {altra.Testata.Numero}), 2);

    // A new document is checked whatever the switch says.
    Documento nuova = fattura();
    EXPECT_EQ(archivia(nuova).Stato, StatoArchiviazione::NumeroRifiutato);
}

// Empty texts of the head, the cash rows and the rows are stored as "", not
// as Null: the empty VAT buckets, an external document the causal does not
// name, an empty causal, the cash note, a text row's article code.
TEST_F(ArchiviazioneTest, EmptyTextsAreStoredAsEmptyTextsNotNull)
{
    Documento d = fattura();
    d.Testata.Causale = QString();
    d.Testata.IdCausale = 0;
    d.Testata.Letterale = QString();
    d.Testata.TipoDocExt = QString();
    d.Testata.NumDocExt = QString();
    d.Testata.RagSoc2 = QString();
    ASSERT_TRUE(d.Righe[1].Codice.isNull() && d.Righe[1].CodIva.isNull());
    const EsitoArchiviazione e = archivia(d);
    ASSERT_EQ(e.Stato, StatoArchiviazione::Archiviato) << e.Descrizione.toStdString();

    struct Colonna
    {
        const char *tabella, *colonna;
    };
    const Colonna colonne[] = {
        {"TESDOC", "TD_CODIVA3"}, {"TESDOC", "TD_CODIVA4"},    {"TESDOC", "TD_CODIVA5"},   {"TESDOC", "TD_CAUSALE"},
        {"TESDOC", "TD_TIPODOCEXT"}, {"TESDOC", "TD_NUMDOCEXT"}, {"TESDOC", "TD_LETT"},   {"TESDOC", "TD_RAGSOC2"},
        {"CASSA", "CA_NOTA"},     {"CASSA", "CA_LETT_DOC"},    {"RIGDOC", "RD_CODART"},    {"RIGDOC", "RD_CODIVA"},
        {"CLIENTI", "CLI_RAGSOC2"},
    };
    for (const Colonna &c : colonne) {
        SCOPED_TRACE(c.colonna);
        const QString sql = QStringLiteral("SELECT count(*) FROM %1 WHERE %2 IS NULL").arg(QLatin1String(c.tabella),
                                                                                              QLatin1String(c.colonna));
        EXPECT_EQ(db.scalar(sql).toInt(), 0);
    }
    EXPECT_EQ(db.count(QStringLiteral("RIGDOC"), QStringLiteral("RD_CODART='' AND RD_DESART='riga di testo'")), 1);
    EXPECT_EQ(db.count(QStringLiteral("TESDOC"), QStringLiteral("TD_CODIVA2='10' AND TD_CODIVA3='' AND TD_CAUSALE=''")),
              1);
    // What has no value at all stays Null: no external-document date, no
    // delivery note behind a row.
    EXPECT_EQ(db.count(QStringLiteral("TESDOC"), QStringLiteral("TD_DATDOCEXT IS NULL")), 1);
    EXPECT_EQ(db.count(QStringLiteral("RIGDOC"), QStringLiteral("RD_NUMDDT IS NULL")), 4);
}

// A type whose electronic-invoice box is hidden (delivery note, quote,
// proforma) leaves the customer's choice as stored; a type that shows it
// stores what the box says.
TEST_F(ArchiviazioneTest, ATypeWithoutElectronicInvoiceKeepsTheCustomersChoice)
{
    db.exec(QStringLiteral("INSERT INTO CLIENTI (CLI_RAGSOC, CLI_INDIRIZZO, CLI_CITTA, CLI_NAZIONE, CLI_PROVINCIA, "
                           "CLI_PARTIVA, CLI_ISCLI, CLI_FATELE) "
                           "VALUES ('Bar dell''Angolo', 'Via Roma 1', 'Milano', 'IT', 'MI', '01234567890', -1, -1)"));
    const qint64 idCliente = db.scalar(QStringLiteral("SELECT MAX(CLI_ID) FROM CLIENTI")).toLongLong();
    struct Caso
    {
        const char *tipo, *tipoFe;
        bool casellaSpuntata;   // the document's box, ticked and shown
        const char *citta;      // another city updates the customer anyway
        int fatEle;             // CLI_FATELE afterwards
    };
    const Caso casi[] = {
        {"D", "", false, "Milano", -1}, {"D", "", false, "Monza", -1}, {"R", "", false, "Monza", -1},
        {"P", "", false, "Lodi", -1},   {"F", "TD01", true, "Milano", -1}, {"F", "TD01", false, "Milano", 0},
        {"D", "", false, "Monza", 0},   {"F", "TD01", true, "Monza", -1},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(testing::Message() << c.tipo << " " << c.casellaSpuntata << " " << c.citta);
        Documento d = fatturaNuova();
        d.Testata.Tipo = QLatin1String(c.tipo);
        d.Testata.Numero = NumeroDocumento(ctx, d.Testata.Tipo, d.Testata.Letterale, d.Testata.DataDocumento).Numero;
        d.Testata.IdCliente = idCliente;
        d.Testata.Citta = QLatin1String(c.citta);
        d.Stato.TipoDocFE = QLatin1String(c.tipoFe);
        d.Opzioni.FatturaElettronica = c.casellaSpuntata;
        ASSERT_EQ(archivia(d).Stato, StatoArchiviazione::Archiviato);
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT CLI_CITTA FROM CLIENTI")).toString(), QLatin1String(c.citta));
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT CLI_FATELE FROM CLIENTI")).toInt(), c.fatEle);
    }
}

// A program killed inside the issue's transaction: the shop database holds
// the issue whole or not at all.
class ArchiviazioneUccisa : public ArchiviazioneTest
{
protected:
    static constexpr int kRighe = 2000;

    void SetUp() override
    {
        ArchiviazioneTest::SetUp();
        db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
                               "INSERT INTO ARTICOLI (AR_CODICE, AR_DESCRIZIONE, AR_IVA) "
                               "SELECT 'ART' || i, 'articolo ' || i, '22' FROM n")
                    .arg(kRighe));
        db.exec(QStringLiteral("INSERT INTO MAGAZZINO (MG_TIPOMAG, MG_CODICE, MG_QUANTI, MG_PR_MED_CAR, MG_PR_ULT_CAR) "
                               "SELECT 1, AR_CODICE, 100, 1, 1 FROM ARTICOLI WHERE AR_CODICE LIKE 'ART%'"));
    }

    void avvia(PeerProcess &altro)
    {
        ASSERT_TRUE(altro.start(QStringLiteral(QUINDARO_ARCHPEER),
                                {QStringLiteral("--db"), ShopDb::perPeer(db.path()), QStringLiteral("--data"),
                                 ctx.PercorsoDati, QStringLiteral("--righe"), QString::number(kRighe), QStringLiteral("--programma"),
                                 AppPaths::programFolder()}));
    }

};

TEST_F(ArchiviazioneUccisa, KilledInsideTheTransactionTheShopIsAsBeforeAndOnceLetRunTheInvoiceIsWhole)
{
    const QString prima = istantanea();
    const bool server = db.conn().isServer();
    // Caught twice on its way: its journal past 8 and 20 pages on the file,
    // 300 and 1200 of its rows written on a server.
    for (const auto &[pagine, righe] : {std::pair{8, 300}, std::pair{20, 1200}}) {
        SCOPED_TRACE(pagine);
        const qint64 primaRiga = server ? ScritturaInCorso::Contatore(db, QStringLiteral("RIGDOC"), QStringLiteral("RD_ID")) : 0;
        PeerProcess altro;
        avvia(altro);
        ASSERT_TRUE(altro.congelaQuando([&, pagine = pagine, righe = righe] {
            return server ? ScritturaInCorso::Contatore(db, QStringLiteral("RIGDOC"), QStringLiteral("RD_ID")) - primaRiga > righe
                          : ScritturaInCorso::GiornaleOltre(db, pagine);
        })) << "the issue ended before it got that far: "
            << altro.process().readAllStandardError().toStdString();
        altro.uccidi();
        // The next reader of the file rolls the half-written issue back; the
        // server never shows it.
        ASSERT_EQ(istantanea(), prima);
        // The dead program's locks go as the next start clears them.
        ASSERT_TRUE(RilasciaTuttiLocks(ctx, ctx.Conn));
    }

    PeerProcess altro;
    avvia(altro);
    ASSERT_TRUE(altro.process().waitForFinished(60000));
    EXPECT_TRUE(altro.process().readAllStandardOutput().contains(
        QByteArray("RESULT ") + QByteArray::number(int(StatoArchiviazione::Archiviato))));
    EXPECT_EQ(db.count(QStringLiteral("TESDOC")), 1);
    EXPECT_EQ(db.count(QStringLiteral("RIGDOC")), kRighe);
    EXPECT_EQ(db.count(QStringLiteral("CASSA")), 2);
    EXPECT_EQ(db.count(QStringLiteral("CLIENTI")), 1);
    const double venduti = db.scalar(QStringLiteral("SELECT SUM(RD_QUAART) FROM RIGDOC")).toDouble();
    EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("SELECT SUM(MG_QUANTI) FROM MAGAZZINO WHERE MG_CODICE LIKE 'ART%'"))
                         .toDouble(),
                     kRighe * 100.0 - venduti);
    EXPECT_EQ(locks(), 0);
}

// Two tills issue at once, each taking the number the window proposes: the
// check under the locks sends one of them to the next number whenever both
// proposed the same, so every number is stored once.
class EmissioniContemporanee : public ArchiviazioneTest
{
protected:
    static constexpr int kDocumenti = 8;

    void avvia(PeerProcess &altro, const char *tipo, int documenti = kDocumenti)
    {
        ASSERT_TRUE(altro.start(QStringLiteral(QUINDARO_ARCHPEER),
                                {QStringLiteral("--db"), ShopDb::perPeer(db.path()), QStringLiteral("--data"), ctx.PercorsoDati,
                                 QStringLiteral("--righe"), QStringLiteral("1"), QStringLiteral("--ripeti"),
                                 QString::number(documenti), QStringLiteral("--tipo"), QLatin1String(tipo),
                                 QStringLiteral("--programma"), AppPaths::programFolder()}));
    }
};

TEST_F(EmissioniContemporanee, TwoTillsIssuingAtOnceNeverStoreTheSameNumber)
{
    db.exec(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE, AR_DESCRIZIONE, AR_IVA) VALUES ('ART1', 'articolo', '22')"));
    for (const char *tipo : {"F", "S"}) {
        SCOPED_TRACE(tipo);
        PeerProcess uno, due;
        avvia(uno, tipo);
        avvia(due, tipo);
        int rifiutati = 0;
        for (PeerProcess *p : {&uno, &due}) {
            ASSERT_TRUE(p->process().waitForFinished(120000));
            const QByteArray out = p->process().readAllStandardOutput();
            EXPECT_TRUE(out.contains(QByteArray("RESULT ") + QByteArray::number(int(StatoArchiviazione::Archiviato))))
                << out.toStdString() << p->process().readAllStandardError().toStdString();
            const int i = out.indexOf("RIFIUTATI ");
            if (i >= 0)
                rifiutati += out.mid(i + 10).split('\n').first().toInt();
        }
        EXPECT_EQ(db.count(QStringLiteral("TESDOC"), QStringLiteral("TD_TIPO=?"), {QLatin1String(tipo)}),
                  2 * kDocumenti);
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM (SELECT TD_NUMERO FROM TESDOC WHERE TD_TIPO=? "
                                           "GROUP BY TD_NUMERO HAVING count(*) > 1) doppi"),
                            {QLatin1String(tipo)})
                      .toInt(),
                  0);
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT max(TD_NUMERO) FROM TESDOC WHERE TD_TIPO=?"), {QLatin1String(tipo)})
                      .toInt(),
                  2 * kDocumenti);
        // Whether the two ever proposed the same number depends on timing;
        // what matters is that no number is stored twice.
        std::printf("%s: %d numbers taken meanwhile and issued again\n", tipo, rifiutati);
        EXPECT_EQ(locks(), 0);
    }
}

// The same on a database server, two hundred documents each: no number
// stored twice, no stock movement lost.
TEST_F(EmissioniContemporanee, TwoTillsOnAServerIssueTwoHundredDocumentsEachWithNumbersAndStockWhole)
{
    if (!ServerDb::disponibile())
        GTEST_SKIP() << "no test server in this run (QUINDARO_PG_HOST)";
    constexpr int kMolti = 200;
    db.exec(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE, AR_DESCRIZIONE, AR_IVA) VALUES ('ART1', 'articolo', '22')"));
    PeerProcess uno, due;
    avvia(uno, "F", kMolti);
    avvia(due, "F", kMolti);
    for (PeerProcess *p : {&uno, &due}) {
        ASSERT_TRUE(p->process().waitForFinished(280000));
        const QByteArray out = p->process().readAllStandardOutput();
        EXPECT_TRUE(out.contains(QByteArray("RESULT ") + QByteArray::number(int(StatoArchiviazione::Archiviato))))
            << out.toStdString() << p->process().readAllStandardError().toStdString();
    }
    EXPECT_EQ(db.count(QStringLiteral("TESDOC"), QStringLiteral("TD_TIPO='F'")), 2 * kMolti);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM (SELECT TD_NUMERO FROM TESDOC WHERE TD_TIPO='F' "
                                       "GROUP BY TD_NUMERO HAVING count(*) > 1) doppi"))
                  .toInt(),
              0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT max(TD_NUMERO) FROM TESDOC WHERE TD_TIPO='F'")).toInt(), 2 * kMolti);
    // Every row sold left the stock.
    EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("SELECT SUM(MG_QUANTI) FROM MAGAZZINO WHERE MG_CODICE='ART1'")).toDouble(),
                     -db.scalar(QStringLiteral("SELECT SUM(RD_QUAART) FROM RIGDOC")).toDouble());
    EXPECT_EQ(locks(), 0);
}
