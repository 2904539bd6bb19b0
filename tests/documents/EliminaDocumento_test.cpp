// Deleting a stored document: what goes, what comes back, and that a failure
// or a refusal leaves everything as it was.
#include "documents/EliminaDocumento.h"

#include "EliminazioneFixture.h"
#include "data/modLingua.h"
#include "support/Guasto.h"

TEST_F(EliminazioneTest, DeletingTheInvoiceTakesItsSaleBackAndFreesItsDeliveryNotes)
{
    preparaFattura();
    const EsitoEliminazione esito = EliminaDocumento(ctx, idFattura);
    ASSERT_EQ(esito.Stato, StatoEliminazione::Eliminato) << esito.Descrizione.toStdString();

    // Stock as before the invoice: only the other document's sale remains.
    EXPECT_DOUBLE_EQ(giacenza(QStringLiteral("A")), 9);
    EXPECT_DOUBLE_EQ(giacenza(QStringLiteral("B")), 4);
    EXPECT_EQ(testate(idFattura), 0);
    EXPECT_EQ(righe(idFattura), 0);
    EXPECT_EQ(rate(idFattura), 0);
    // Billing the delivery notes marks them as invoiced. Once their invoice is gone the mark must
    // go too, on both notes.
    EXPECT_FALSE(fatturato(idDdt1));
    EXPECT_FALSE(fatturato(idDdt2));
    EXPECT_FALSE(fileFattura());
    EXPECT_EQ(locks(), 0);

    // The other document keeps everything.
    EXPECT_EQ(testate(idAltro), 1);
    EXPECT_EQ(righe(idAltro), 1);
    EXPECT_EQ(rate(idAltro), 1);
    // Only the file named by the deleted head may go, so its neighbour in the same folder stays.
    EXPECT_TRUE(QFile::exists(cartellaFE() + QStringLiteral("/IT01234567890_00002.xml")));
    // A successful delete shows nothing by itself: the outcome comes back in the return value.
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join(u'|').toStdString();
}

TEST_F(EliminazioneTest, ADocumentWithoutFileOrWhoseFileIsGoneIsDeletedAllTheSame)
{
    // No name, a name of blanks only, and a plausible name for which no file was created: none of
    // them may turn the delete into an error.
    for (const QString &nome : {QString(), QStringLiteral("   "), QStringLiteral("IT01234567890_00009")}) {
        SCOPED_TRACE(nome.toStdString());
        const qint64 id = testata(QStringLiteral("S"), 7, nome);
        ASSERT_EQ(EliminaDocumento(ctx, id).Stato, StatoEliminazione::Eliminato);
        EXPECT_EQ(testate(id), 0);
    }
}

TEST_F(EliminazioneTest, AStatementFailingAnywhereLeavesEverythingAsItWasAndTheLockFree)
{
    preparaFattura();
    struct Caso
    {
        const char *dove;
        const char *trigger;
        bool segnalato;   // shown by the stock movement itself
    };
    // Each trigger makes a different statement of the delete fail. The stock one fires for article
    // B only, so a movement already made on article A would have to be undone as well.
    const Caso casi[] = {
        {"delivery note", "BEFORE UPDATE OF TD_DDTFATTURATO ON TESDOC", false},
        {"stock", "BEFORE UPDATE ON MAGAZZINO WHEN NEW.MG_CODICE='B'", true},
        {"instalments", "BEFORE DELETE ON CASSA", false},
        {"head", "BEFORE DELETE ON TESDOC", false},
        {"rows", "BEFORE DELETE ON RIGDOC", false},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.dove);
        MsgBoxRecorder::instance().clear();
        // Scoped to one pass, so that just one statement fails each time and the last delete below
        // meets no trigger.
        Guasto guasto(db, QLatin1String(c.trigger));
        const EsitoEliminazione esito = EliminaDocumento(ctx, idFattura);
        EXPECT_EQ(esito.Stato, StatoEliminazione::Errore);
        EXPECT_EQ(esito.Segnalato, c.segnalato);
        comePrima();
        // The delete sets the file aside before its commit, so rolling back the rows alone would
        // not be enough.
        EXPECT_TRUE(fileFattura());
        // A transaction left open would carry over into the next pass, which uses the same
        // connection.
        EXPECT_FALSE(ctx.Conn.inTransaction());

        // The user hears of it once, the engine's words and then the
        // command's place.
        MostraEsitoEliminazione(esito);
        ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
        const QString testo = MsgBoxRecorder::instance().last().text;
        if (!c.segnalato)
            EXPECT_TRUE(testo.contains(QLatin1String("guasto"))
                        && testo.endsWith(QLatin1String(" - Procedura cmdElimina_Click di Form frmFatturazione")))
                << testo.toStdString();
    }
    // The same invoice now deletes normally. Stock of 9 and 4, as after a first attempt, shows
    // that the five failures gave no quantity back.
    ASSERT_EQ(EliminaDocumento(ctx, idFattura).Stato, StatoEliminazione::Eliminato);
    EXPECT_DOUBLE_EQ(giacenza(QStringLiteral("A")), 9);
    EXPECT_DOUBLE_EQ(giacenza(QStringLiteral("B")), 4);
}

TEST_F(EliminazioneTest, AStoredFileNameThatLeavesTheFolderRemovesNothing)
{
    const QString dati = ctx.PercorsoDati;
    const QString fuori = dati + QStringLiteral("fuori.xml");
    struct Caso
    {
        QString nome;       // TD_NOMEFATELE
        QString bersaglio;  // the file that name would reach
    };
    // The extension is always appended, so "../x.xml" would reach x.xml.xml. A backslash is an
    // ordinary character on some systems, hence a target literally named "..\fuori.xml" inside the
    // folder. Even "a/b", which stays below the folder, must remove nothing.
    const Caso casi[] = {
        {QStringLiteral("../fuori"), fuori},
        {QStringLiteral("..\\fuori"), cartellaFE() + QStringLiteral("/..\\fuori.xml")},
        {dati + QStringLiteral("fuori"), fuori},
        {QStringLiteral("a/b"), cartellaFE() + QStringLiteral("/a/b.xml")},
        {QStringLiteral("../x.xml"), dati + QStringLiteral("x.xml.xml")},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome.toStdString());
        creaFile(c.bersaglio);
        const qint64 id = testata(QStringLiteral("F"), 3, c.nome);
        // An unusable file name does not block the delete: the document goes and only the file is
        // left alone.
        ASSERT_EQ(EliminaDocumento(ctx, id).Stato, StatoEliminazione::Eliminato);
        EXPECT_EQ(testate(id), 0);
        EXPECT_TRUE(QFile::exists(c.bersaglio));
    }

    // A link in the folder goes, the file it points to stays.
    const QString link = cartellaFE() + QStringLiteral("/collegato.xml");
    ASSERT_TRUE(QFile::link(fuori, link));
    const qint64 id = testata(QStringLiteral("F"), 4, QStringLiteral("collegato"));
    ASSERT_EQ(EliminaDocumento(ctx, id).Stato, StatoEliminazione::Eliminato);
    // Asks about the link itself, since exists() follows it and would also answer false for a link
    // left dangling.
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFile::exists(fuori));
}

TEST_F(EliminazioneTest, AUserWithoutTheRightIsRefusedAndNothingIsTouched)
{
    preparaFattura();
    db.exec(QStringLiteral("INSERT INTO UTENTI (UT_UTENTE, UT_ADMIN) VALUES ('CASSA', 0)"));
    db.exec(QStringLiteral("INSERT INTO PERMESSI (PE_UTENTE, PE_NOME) VALUES ('CASSA', 'NUOVODOCUMENTO')"));
    // The first user holds a different right, the second is no user at all; both must be refused.
    for (const QString &utente : {QStringLiteral("CASSA"), QString()}) {
        SCOPED_TRACE(utente.toStdString());
        MsgBoxRecorder::instance().clear();
        ctx.UtenteCorrente = utente;
        const EsitoEliminazione esito = EliminaDocumento(ctx, idFattura);
        EXPECT_EQ(esito.Stato, StatoEliminazione::SenzaPermesso);
        comePrima();
        EXPECT_TRUE(fileFattura());
        MostraEsitoEliminazione(esito);
        ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
        EXPECT_EQ(MsgBoxRecorder::instance().last().text, Traduci(QStringLiteral("MANCAPERMESSO")));
    }

    // The right to open stored documents is the right to delete them.
    db.exec(QStringLiteral("INSERT INTO PERMESSI (PE_UTENTE, PE_NOME) VALUES ('CASSA', ?)"), {PermessoEliminaDocumento()});
    // The loop ended with an empty user, so the name is set again. The added right is then all
    // that separates this delete from the refused one.
    ctx.UtenteCorrente = QStringLiteral("CASSA");
    EXPECT_EQ(EliminaDocumento(ctx, idFattura).Stato, StatoEliminazione::Eliminato);
    EXPECT_EQ(testate(idFattura), 0);
}
