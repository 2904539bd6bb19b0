// A shop database server that goes away in the middle of an issue, driven
// through the document window with the keys the clerk presses: the link is
// cut at a chosen statement by a stand-in for the network, the clerk sees
// one Italian message saying what became of the document, nothing is half
// written, and once the server is back the next F10 stores the document
// whole and once, under its number.
#include "AziendaDiProva.h"
#include "FatturazioneFixture.h"
#include "documents/CompilaFatturaElettronica.h"
#include "einvoice/CheckErrorsFE.h"
#include "data/modLocks.h"
#include "documents/ArchiviaDocumento.h"
#include "documents/RigheFattura.h"
#include "documents/ScontrinoDocumento.h"
#include "fiscal/Fiskora.h"
#include "fiscal/frmScontrinoDemo.h"
#include "fiscal/modFiskora.h"
#include "platform/iGrid.h"
#include "support/LinkServer.h"
#include "support/ServerDb.h"

#include <QDateTime>
#include <QDir>
#include <QLabel>

namespace {

namespace C = ColonneRighe;

constexpr long kSimulata = 0;   // the simulated printer's model number

class CollegamentoPerso : public FatturazioneTest
{
protected:
    void SetUp() override
    {
        if (!ServerDb::disponibile())
            GTEST_SKIP() << "a link to a server to break";
        FatturazioneTest::SetUp();
        for (const auto &[codice, giacenza] : {std::pair{"COLLA", 10}, std::pair{"SEME", 20}}) {
            db.exec(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE, AR_DESCRIZIONE, AR_IVA, AR_COSTO, AR_P1) "
                                   "VALUES (?, ?, '22', 1, 6)"),
                    {QLatin1String(codice), QLatin1String(codice)});
            db.exec(QStringLiteral("INSERT INTO MAGAZZINO (MG_TIPOMAG, MG_CODICE, MG_QUANTI, MG_PR_MED_CAR, "
                                   "MG_PR_ULT_CAR) VALUES (1, ?, ?, 1, 1)"),
                    {QLatin1String(codice), giacenza});
        }
        // The program reaches its database through a link the test can cut.
        link = std::make_unique<LinkServer>(ServerDb::parametri(ctx.Conn.database().databaseName()));
        ASSERT_TRUE(link->pronto());
        ASSERT_TRUE(ctx.Conn.openServer(link->parametri())) << ctx.Conn.lastErrorText().toStdString();
        ctx.reg = &fiskora;
        StatoFiscale(ctx).EcrConnesso = false;
    }
    void TearDown() override
    {
        w.reset();
        ctx.Conn.close();
        link.reset();
        FatturazioneTest::TearDown();
    }

    iGrid &g() { return *c<iGrid>("iGridFat"); }
    QWidget *bersaglio() { return g().IsEditing() ? g().EditorWidget() : static_cast<QWidget *>(g().view()); }
    // A new document of `tipo` (an invoice goes to a stored customer) with
    // two rows typed as the clerk types them: 2 COLLA and 3 SEME.
    void documento(const char *tipo)
    {
        if (QLatin1String(tipo) == QLatin1String("FATTURA IMMEDIATA")) {
            nuovaFatturaARossi();
        } else {
            apriNuovo();
            scegliTipo(QLatin1String(tipo));
        }
        QTest::qWait(20);
        if (!g().IsEditing())
            w->Righe().cmdAggiungiRiga_Click();
        for (const auto &[codice, quantita] : {std::pair{"COLLA", "2"}, std::pair{"SEME", "3"}}) {
            ASSERT_TRUE(g().IsEditing());
            const int riga = g().EditRow();
            QTest::keyClicks(bersaglio(), QLatin1String(codice));
            QTest::keyClick(bersaglio(), Qt::Key_Return);
            QTest::qWait(10);
            g().SetCurCell(riga, C::kQuantita);
            QTest::keyClick(g().view(), Qt::Key_F2);
            QTest::keyClick(bersaglio(), Qt::Key_Backspace);
            QTest::keyClicks(bersaglio(), QLatin1String(quantita));
            QTest::keyClick(bersaglio(), Qt::Key_Return);
            QTest::qWait(10);
            if (g().IsEditing())
                QTest::keyClick(bersaglio(), Qt::Key_Escape);
            if (!g().CellValue(g().RowCount(), C::kDescrizione).toString().isEmpty())
                w->Righe().cmdAggiungiRiga_Click();
        }
        if (g().IsEditing())
            QTest::keyClick(bersaglio(), Qt::Key_Escape);
    }
    void f10()
    {
        QApplication::setActiveWindow(w.get());
        box("txRagSoc2")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
        QTest::qWait(20);
    }
    QStringList messaggi()
    {
        const QStringList t = MsgBoxRecorder::instance().texts();
        MsgBoxRecorder::instance().clear();
        return t;
    }
    // Everything an issue writes, as the server holds it.
    QString negozio()
    {
        QString out;
        Recordset rs;
        EXPECT_TRUE(rs.open(db.conn(), QStringLiteral("SELECT TD_TIPO, TD_NUMERO, TD_STATOSCONTRINO FROM TESDOC "
                                                      "ORDER BY TD_ID")));
        for (; !rs.Eof(); rs.MoveNext())
            out += QStringLiteral("doc %1%2 %3; ").arg(rs.Str(0)).arg(rs.Long(1)).arg(rs.Long(2));
        rs.close();
        out += QStringLiteral("righe %1; cassa %2; clienti %3; ")
                   .arg(db.count(QStringLiteral("RIGDOC")))
                   .arg(db.count(QStringLiteral("CASSA")))
                   .arg(db.count(QStringLiteral("CLIENTI")));
        EXPECT_TRUE(rs.open(db.conn(), QStringLiteral("SELECT MG_CODICE, MG_QUANTI FROM MAGAZZINO ORDER BY MG_CODICE")));
        for (; !rs.Eof(); rs.MoveNext())
            out += QStringLiteral("%1 %2 ").arg(rs.Str(0)).arg(rs.Dbl(1));
        return out;
    }
    qint64 locks()
    {
        return db.count(QStringLiteral("LOCKS"), QStringLiteral("LK_TABLE<>?"), {QString::fromLatin1(kProgramLock)});
    }
    static void soloItaliano(const QStringList &testi)
    {
        // The engine's own words may follow as a detail, never as the text.
        for (const QString &t : testi)
            for (const char *inglese : {"server closed", "connection", "terminat", "could not"})
                EXPECT_FALSE(t.contains(QLatin1String(inglese), Qt::CaseInsensitive)) << t.toStdString();
    }

    std::unique_ptr<LinkServer> link;
    Fiskora fiskora{ctx};
};

} // namespace

// Before the issue starts, in the middle of the rows, between a row and its
// stock movement, and with the commit on its way: nothing of the document
// is on the server, the clerk reads one message, the window stays as it
// was, and the next F10 once the server is back stores it whole under the
// number the window showed.
TEST_F(CollegamentoPerso, AServerGoneAtAnyMomentOfTheIssueLeavesNothingAndTheNextF10StoresTheDocumentOnce)
{
    struct Caso
    {
        const char *momento;
        const char *statement;   // "" cuts before F10
        int volta;
        const char *messaggio;   // what the clerk reads
    };
    const Caso casi[] = {
        {"before the issue", "", 0, "NON è stato salvato"},
        {"second row", "INSERT INTO RIGDOC", 2, "NON è stato salvato"},
        {"first stock movement", "UPDATE MAGAZZINO", 1, "NON è stato salvato"},
        // The issue's commit follows the one of the lock pass. The server
        // cannot be asked whether it arrived: the program says so.
        {"commit", "COMMIT", 2, "non è possibile sapere se il documento è stato salvato"},
    };
    int emessi = 0;
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.momento);
        documento("FATTURA IMMEDIATA");
        const int numero = box("txNumFat")->text().toInt();
        ASSERT_GT(numero, 0);
        const QString prima = negozio();
        messaggi();
        if (*c.statement)
            link->interrompiAl(c.statement, c.volta);
        else
            link->interrompi();
        f10();
        EXPECT_TRUE(!*c.statement || link->interrotto()) << "the issue never ran " << c.statement;
        const QStringList detti = messaggi();
        ASSERT_EQ(detti.size(), 1) << detti.join(u'|').toStdString();
        EXPECT_TRUE(detti.first().contains(QString::fromUtf8(c.messaggio))) << detti.first().toStdString();
        EXPECT_TRUE(detti.first().contains(QStringLiteral("collegamento al database del negozio si è interrotto")))
            << detti.first().toStdString();
        soloItaliano(detti);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(box("txNumFat")->text().toInt(), numero);
        // What the server holds is the shop before the issue.
        EXPECT_EQ(negozio(), prima);

        // The server is back. The rows the broken issue could not give back
        // are no longer renewed: once their lease has run out another
        // workstation finds the tables free, as after a workstation that
        // stopped.
        link->riapri();
        db.exec(QStringLiteral("UPDATE LOCKS SET LK_U_MOD=? WHERE LK_TABLE<>?"),
                {QDateTime::currentDateTime().addSecs(-2 * kLockLeaseSeconds), QString::fromLatin1(kProgramLock)});
        RinnovaLocks(ctx);
        SetLockComputerName(QStringLiteral("ALTRA"));
        EXPECT_FALSE(IsLocked(ctx, db.conn(), QStringLiteral("TESDOC")));
        SetLockComputerName(QString());
        // The same window's F10 stores it, once.
        f10();
        const QStringList dopo = messaggi();
        if (QLatin1String(c.statement) == QLatin1String("COMMIT")) {
            // It asks first what became of the issue whose commit was cut.
            ASSERT_EQ(dopo.size(), 1) << dopo.join(u'|').toStdString();
            EXPECT_TRUE(dopo.first().contains(QStringLiteral("non risulta salvato"))) << dopo.first().toStdString();
        } else {
            EXPECT_TRUE(dopo.isEmpty()) << dopo.join(u'|').toStdString();
        }
        ++emessi;
        EXPECT_FALSE(w->isVisible()) << "the issued document's window closes";
        EXPECT_EQ(db.count(QStringLiteral("TESDOC"), QStringLiteral("TD_TIPO='F' AND TD_NUMERO=?"), {numero}), 1);
        EXPECT_EQ(db.count(QStringLiteral("TESDOC")), emessi);
        EXPECT_EQ(db.count(QStringLiteral("RIGDOC")), 2 * emessi);
        EXPECT_EQ(db.count(QStringLiteral("CASSA")), emessi);
        EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("SELECT MG_QUANTI FROM MAGAZZINO WHERE MG_CODICE='COLLA'")).toDouble(),
                         10 - 2.0 * emessi);
        EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("SELECT MG_QUANTI FROM MAGAZZINO WHERE MG_CODICE='SEME'")).toDouble(),
                         20 - 3.0 * emessi);
        // The rows the broken issue left behind went with this one's.
        EXPECT_EQ(locks(), 0);
    }
}

// The server stores the commit and its answer is lost. Back at once, the
// program asks it and goes on as after any commit; still away, the clerk
// is told the outcome is unknown, and the next F10 finds the document
// stored and shows it, never storing it a second time.
TEST_F(CollegamentoPerso, ACommitWhoseAnswerIsLostIsFoundStoredAndNeverStoredTwice)
{
    documento("FATTURA IMMEDIATA");
    const int primo = box("txNumFat")->text().toInt();
    messaggi();
    link->interrompiAl("COMMIT", 2, true, true);
    f10();
    ASSERT_TRUE(link->interrotto());
    EXPECT_EQ(messaggi(), QStringList());
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(db.count(QStringLiteral("TESDOC"), QStringLiteral("TD_NUMERO=?"), {primo}), 1);
    EXPECT_EQ(db.count(QStringLiteral("RIGDOC")), 2);

    documento("FATTURA IMMEDIATA");
    const int secondo = box("txNumFat")->text().toInt();
    ASSERT_EQ(secondo, primo + 1);
    messaggi();
    link->interrompiAl("COMMIT", 2, true);
    f10();
    ASSERT_TRUE(link->interrotto());
    QStringList detti = messaggi();
    ASSERT_EQ(detti.size(), 1) << detti.join(u'|').toStdString();
    EXPECT_TRUE(detti.first().contains(QStringLiteral("non è possibile sapere se il documento è stato salvato")))
        << detti.first().toStdString();
    soloItaliano(detti);
    EXPECT_TRUE(w->isVisible());
    // It is stored, whole, though the program could not know.
    ASSERT_EQ(db.count(QStringLiteral("TESDOC"), QStringLiteral("TD_NUMERO=?"), {secondo}), 1);
    const qint64 id = db.scalar(QStringLiteral("SELECT TD_ID FROM TESDOC WHERE TD_NUMERO=?"), {secondo}).toLongLong();
    EXPECT_EQ(db.count(QStringLiteral("RIGDOC"), QStringLiteral("RD_TD_ID=?"), {id}), 2);

    // While the server is away, F10 says the same and stores nothing.
    f10();
    detti = messaggi();
    ASSERT_EQ(detti.size(), 1) << detti.join(u'|').toStdString();
    EXPECT_TRUE(detti.first().contains(QStringLiteral("non è possibile sapere"))) << detti.first().toStdString();

    link->riapri();
    f10();
    detti = messaggi();
    ASSERT_EQ(detti.size(), 1) << detti.join(u'|').toStdString();
    EXPECT_TRUE(detti.first().contains(QStringLiteral("Il documento risulta salvato"))) << detti.first().toStdString();
    EXPECT_EQ(c<QLabel>("lbID")->text().toLongLong(), id) << "the window shows the stored document";
    EXPECT_EQ(box("txNumFat")->text().toInt(), secondo);
    // Confirmed again, it is the stored document brought up to date.
    f10();
    EXPECT_EQ(messaggi(), QStringList());
    EXPECT_EQ(db.count(QStringLiteral("TESDOC")), 2);
    EXPECT_EQ(db.count(QStringLiteral("TESDOC"), QStringLiteral("TD_NUMERO=?"), {secondo}), 1);
    EXPECT_EQ(db.count(QStringLiteral("RIGDOC")), 4);
    EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("SELECT MG_QUANTI FROM MAGAZZINO WHERE MG_CODICE='COLLA'")).toDouble(), 6);
    EXPECT_EQ(locks(), 0);
}

// A stored document read while the server goes away is neither called gone
// nor ever issued over the stored one from the part the window holds.
TEST_F(CollegamentoPerso, ADocumentReadWhileTheServerGoesAwayIsNotIssuedFromTheHalfRead)
{
    documento("FATTURA IMMEDIATA");
    f10();
    ASSERT_EQ(db.count(QStringLiteral("RIGDOC")), 2);
    const qint64 id = db.scalar(QStringLiteral("SELECT TD_ID FROM TESDOC")).toLongLong();
    const QString totale = db.scalar(QStringLiteral("SELECT TD_TOTALE FROM TESDOC")).toString();
    messaggi();

    link->interrompiAl("FROM RIGDOC", 1);
    apriMemorizzato(id);
    ASSERT_TRUE(link->interrotto());
    QStringList detti = messaggi();
    ASSERT_EQ(detti.size(), 1) << detti.join(u'|').toStdString();
    EXPECT_TRUE(detti.first().contains(QStringLiteral("mentre il documento veniva letto"))) << detti.first().toStdString();
    EXPECT_FALSE(detti.first().contains(QStringLiteral("non esiste"))) << detti.first().toStdString();
    soloItaliano(detti);

    link->riapri();
    f10();
    detti = messaggi();
    ASSERT_EQ(detti.size(), 1) << detti.join(u'|').toStdString();
    EXPECT_TRUE(detti.first().contains(QStringLiteral("non può confermarlo"))) << detti.first().toStdString();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT TD_TOTALE FROM TESDOC")).toString(), totale);
    EXPECT_EQ(db.count(QStringLiteral("RIGDOC")), 2);

    // Read again whole, it is issued as ever.
    apriMemorizzato(id);
    f10();
    EXPECT_EQ(messaggi(), QStringList());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT TD_TOTALE FROM TESDOC")).toString(), totale);
    EXPECT_EQ(db.count(QStringLiteral("RIGDOC")), 2);
    EXPECT_EQ(locks(), 0);
}

// An electronic invoice whose commit lost its answer: its file waits, so
// that once the document is found stored it goes to its place under the
// name the head gives, and no second invoice is ever made for it.
TEST_F(CollegamentoPerso, AnElectronicInvoiceWhoseCommitLostItsAnswerGoesToItsPlaceOnceFoundStored)
{
    CheckErrorsFE::Install();
    AziendaFatturaElettronica(ctx);
    const qint64 cli = cliente(QStringLiteral("CLI_RAGSOC, CLI_ISAZIENDA, CLI_ISCLI, CLI_FATELE, CLI_PARTIVA, CLI_RESFISC, "
                                              "CLI_IDUNI, CLI_INDIRIZZO, CLI_CAP, CLI_CITTA, CLI_PROVINCIA, CLI_NAZIONE"),
                               {QStringLiteral("Bar Centrale snc"), -1, -1, -1, QStringLiteral("09876543210"),
                                QStringLiteral("IT"), QStringLiteral("ABC1234"), QStringLiteral("Via Appia 1"),
                                QStringLiteral("00100"), QStringLiteral("Roma"), QStringLiteral("RM"),
                                QStringLiteral("IT")});
    documento("FATTURA IMMEDIATA");
    QComboBox *nome = lista("cbRagSoc");
    nome->setCurrentIndex(nome->findData(qint32(cli)));
    c<QCheckBox>("ckFatEle")->setChecked(true);
    messaggi();
    link->interrompiAl("COMMIT", 2, true);
    f10();
    ASSERT_TRUE(link->interrotto());
    QStringList detti = messaggi();
    ASSERT_EQ(detti.size(), 1) << detti.join(u'|').toStdString();
    EXPECT_TRUE(detti.first().contains(QStringLiteral("non è possibile sapere"))) << detti.first().toStdString();
    const QString nomeFe = db.scalar(QStringLiteral("SELECT TD_NOMEFATELE FROM TESDOC")).toString();
    ASSERT_FALSE(nomeFe.isEmpty()) << "the server stored the invoice";
    const QString cartella = CartellaDocumentiElettronici(ctx.PercorsoDati);
    const QStringList xml{QStringLiteral("*.xml")};
    EXPECT_TRUE(QDir(cartella).entryList(xml, QDir::Files).isEmpty());
    EXPECT_EQ(QDir(CartellaFattureInAttesa(ctx.PercorsoDati)).entryList(xml, QDir::Files | QDir::Hidden).size(), 1)
        << "the file waits for the outcome";

    link->riapri();
    f10();
    detti = messaggi();
    ASSERT_EQ(detti.size(), 1) << detti.join(u'|').toStdString();
    EXPECT_TRUE(detti.first().contains(QStringLiteral("Il documento risulta salvato"))) << detti.first().toStdString();
    EXPECT_EQ(QDir(cartella).entryList(xml, QDir::Files), QStringList{nomeFe + QStringLiteral(".xml")});
    EXPECT_EQ(db.count(QStringLiteral("TESDOC")), 1);
    EXPECT_EQ(db.count(QStringLiteral("RIGDOC")), 2);
    EXPECT_EQ(locks(), 0);
}

// The receipt stored, the link breaks while its state is recorded around
// the printer: before the printer hears of it, nothing is printed and the
// receipt stays due; once printed, it stays "being sent", which the next
// confirmation asks about rather than printing a second one.
TEST_F(CollegamentoPerso, AReceiptWhoseStateCannotBeRecordedIsNeverPrintedTwice)
{
    StatoFiscale(ctx).EcrConnesso = true;
    fiskora.setModelloRegistratore(kSimulata);
    struct Caso
    {
        const char *statement;   // as the server reads it
        StatoScontrino stato;
        bool stampato;
        const char *messaggio;
    };
    const Caso casi[] = {
        {"TD_STATOSCONTRINO=$1, TD_INVIOSCONTRINO=$2", StatoScontrino::Dovuto, false,
         "non è stato possibile registrarne lo stato"},
        {"TD_STATOSCONTRINO=$1 WHERE", StatoScontrino::InInvio, true, "è stato stampato, ma non è stato possibile"},
    };
    int documenti = 0;
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.statement);
        documento("SCONTRINO");
        messaggi();
        link->interrompiAl(c.statement, 1);
        f10();
        ASSERT_TRUE(link->interrotto());
        const QStringList detti = messaggi();
        ASSERT_EQ(detti.size(), 1) << detti.join(u'|').toStdString();
        EXPECT_TRUE(detti.first().contains(QString::fromUtf8(c.messaggio))) << detti.first().toStdString();
        soloItaliano(detti);
        ++documenti;
        // The document is whole: it was committed before the receipt.
        EXPECT_EQ(db.count(QStringLiteral("TESDOC")), documenti);
        EXPECT_EQ(db.count(QStringLiteral("RIGDOC")), 2 * documenti);
        const qint64 id = db.scalar(QStringLiteral("SELECT max(TD_ID) FROM TESDOC")).toLongLong();
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT TD_STATOSCONTRINO FROM TESDOC WHERE TD_ID=?"), {id}).toInt(),
                  int(c.stato));
        // The roll shows the last receipt printed: none before the first case.
        const QString rotolo = StatoFiscale(ctx).Rotolo.Finestra().Testo();
        EXPECT_EQ(rotolo.contains(QStringLiteral("COLLA")), c.stampato) << rotolo.toStdString();

        link->riapri();
        EXPECT_EQ(ScontrinoDocumento(ctx).ScontriniInSospeso(), std::vector<qint64>{id});
        ASSERT_TRUE(ScontrinoDocumento(ctx).SegnaAnnullato(id));
        EXPECT_EQ(locks(), 0);
    }
}
