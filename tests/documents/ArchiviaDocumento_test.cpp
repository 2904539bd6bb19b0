// Storing an issued document: head, customer, cash rows, rows and stock as
// one unit, re-issues moved by difference, delivery-note marks from the
// stored rows, and a failure at any write leaving the shop as it was.
#include "documents/ArchiviaDocumento.h"

#include "DocumentiDb.h"
#include "data/modLocks.h"
#include "platform/AppPaths.h"
#include "platform/MsgBox.h"
#include "support/PeerProcess.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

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
        TestEnv::writeLanguageFile({{QStringLiteral("MANCAPERMESSO"), QStringLiteral("Permesso non concesso")}});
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
        QString out;
        for (const char *tabella : {"CLIENTI", "TESDOC", "RIGDOC", "CASSA", "MAGAZZINO"}) {
            Recordset rs;
            EXPECT_TRUE(rs.open(db.conn(), QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(tabella))));
            out += QLatin1String(tabella) + QLatin1Char('\n');
            for (; !rs.Eof(); rs.MoveNext()) {
                for (int i = 0; i < rs.fieldCount(); ++i)
                    out += rs.Value(i).toString() + QLatin1Char('|');
                out += QLatin1Char('\n');
            }
        }
        const auto seq = db.scalar(QStringLiteral("SELECT group_concat(name || seq) FROM sqlite_sequence"));
        return out + seq.toString();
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
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT group_concat(RD_NUMRIG || ':' || RD_QUAART, ' ') FROM "
                                       "(SELECT * FROM RIGDOC WHERE RD_TD_ID=? ORDER BY RD_NUMRIG)"),
                        {id})
                  .toString(),
              QStringLiteral("1:5.0 2:0.0 4:1.0 5:1.0"));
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
        Documento d = fattura();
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
    Documento d = fattura();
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
        Documento d = fattura();
        d.Testata.IdCausale = c.causale;
        d.Righe = {riga(kA, QStringLiteral("A"), QStringLiteral("22"), 1, 12.2)};
        const EsitoArchiviazione e = archivia(d);
        ASSERT_EQ(e.Stato, StatoArchiviazione::Archiviato);
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT printf('%.4f', RD_PREZZO) || ' ' || printf('%.4f', RD_TOTALE) "
                                           "FROM RIGDOC WHERE RD_TD_ID=?"),
                            {e.IdDocumento})
                      .toString(),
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
        Documento d = fattura();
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
        db.exec(QStringLiteral("CREATE TRIGGER guasto %1 BEGIN SELECT RAISE(ABORT, 'guasto'); END")
                    .arg(QLatin1String(c.trigger)));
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

        db.exec(QStringLiteral("DROP TRIGGER guasto"));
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

// A program killed inside the issue's transaction: the shop file holds the
// issue whole or not at all.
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
                                {QStringLiteral("--db"), db.path(), QStringLiteral("--data"), ctx.PercorsoDati,
                                 QStringLiteral("--righe"), QString::number(kRighe), QStringLiteral("--programma"),
                                 AppPaths::programFolder()}));
    }

};

TEST_F(ArchiviazioneUccisa, KilledInsideTheTransactionTheShopIsAsBeforeAndOnceLetRunTheInvoiceIsWhole)
{
    const QString prima = istantanea();
    const QString journal = db.path() + QStringLiteral("-journal");
    for (int pagine : {8, 20}) {
        SCOPED_TRACE(pagine);
        PeerProcess altro;
        avvia(altro);
        const qint64 soglia = db.giornale(pagine);
        ASSERT_TRUE(altro.congelaQuando([&] { return QFileInfo(journal).size() > soglia; }))
            << "the issue ended before its journal reached " << soglia << " bytes: "
            << altro.process().readAllStandardError().toStdString();
        altro.uccidi();
        // The next reader rolls the half-written issue back.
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
