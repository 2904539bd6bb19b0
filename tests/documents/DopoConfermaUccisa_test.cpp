// A program killed right after an issue or a delete has committed, before
// what follows the commit (the receipt, the electronic invoice's file): the
// next program finds the receipt still due and prints it once, places the
// electronic invoice the stored head names, and removes the file of a
// deleted invoice and the leftovers of an issue rolled back, touching no
// file it did not write.
#include "documents/CompilaFatturaElettronica.h"
#include "documents/EliminaDocumento.h"
#include "documents/ScontrinoDocumento.h"

#include "AziendaDiProva.h"
#include "DocumentiDb.h"
#include "EliminazioneFixture.h"
#include "data/modLocks.h"
#include "documents/DocumentTotals.h"
#include "einvoice/CheckErrorsFE.h"
#include "einvoice/FatturaElettronica.h"
#include "einvoice/frmFatturaElettronica.h"
#include "fiscal/Fiskora.h"
#include "fiscal/modFiskora.h"
#include "support/PeerProcess.h"
#include "support/ScritturaInCorso.h"
#include "tests/einvoice/fixtures/FeInvoices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr long kModello = 0;

// Records the calls of the receipt and answers every one done.
class Registratore : public FiscalDriver
{
public:
    Registratore(EcrState &s, QStringList &chiamate) : FiscalDriver(s), m_chiamate(chiamate) {}
    bool PrendeCodiceLotteria(MembroLotteria) const override { return true; }
    long VerificaRegistratoreConnesso() override { return 0; }
    long InviaAperturaScontrino(long, const QString &) override { return fatto(QStringLiteral("Apertura")); }
    long InviaRiga(float Qta, Currency Prezzo, int, const QString &, Currency, float) override
    {
        return fatto(QStringLiteral("Riga(%1|%2)").arg(double(Qta)).arg(Prezzo.formatPlain(2)));
    }
    long InviaTotale(Currency Importo, const QString &TotType, int) override
    {
        return fatto(QStringLiteral("Totale(%1|%2)").arg(Importo.formatPlain(2), TotType));
    }
    long InviaChiusuraScontrino(long) override { return fatto(QStringLiteral("Chiusura")); }

private:
    long fatto(const QString &c)
    {
        m_chiamate << c;
        return 0;
    }
    QStringList &m_chiamate;
};

// Waits until the peer has said `parola` on its standard output.
bool attendi(PeerProcess &p, const QByteArray &parola, QByteArray &detto)
{
    while (!detto.contains(parola)) {
        if (!p.process().waitForReadyRead(30000))
            return false;
        detto += p.process().readAllStandardOutput();
    }
    return true;
}

class DopoConfermaUccisa : public DocumentiDb
{
protected:
    void SetUp() override
    {
        DocumentiDb::SetUp();
        elenchiNellaCartellaDati();
        if (HasFatalFailure())
            return;
        CheckErrorsFE::Install();
        ctx.PercorsoDati = TestEnv::dataFolder() + QLatin1Char('/');
        ctx.UtenteCorrente = QStringLiteral("ADMIN");
        AziendaFatturaElettronica(ctx);
        db.exec(QStringLiteral("INSERT INTO MEZZI (ME_CODE, ME_DESCRIZIONE, ME_MP) VALUES (92, 'Contanti', 'MP01')"));
        db.exec(QStringLiteral("INSERT INTO CLIENTI (CLI_RAGSOC, CLI_ISAZIENDA, CLI_ISCLI, CLI_FATELE, CLI_PARTIVA, "
                               "CLI_RESFISC, CLI_IDUNI, CLI_INDIRIZZO, CLI_CAP, CLI_CITTA, CLI_PROVINCIA, CLI_NAZIONE, "
                               "CLI_ESIGIVA) VALUES ('Bar Centrale snc', -1, -1, -1, '09876543210', 'IT', 'ABC1234', "
                               "'Via Appia 1', '00100', 'Roma', 'RM', 'IT', 'I')"));
        idCliente = db.scalar(QStringLiteral("SELECT MAX(CLI_ID) FROM CLIENTI")).toLongLong();
        fatt.SetExecHandler([](frmFatturaElettronica &) {});
    }
    void TearDown() override
    {
        fatt.ScaricaDatoFe();
        fatt.ScaricaFinestra();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        vkpFatturaElettronica::SetCheckErrorsHandler(nullptr);
    }

    void avvia(PeerProcess &p, const char *tipo, int righe, bool ferma)
    {
        QStringList args{QStringLiteral("--db"), ShopDb::perPeer(db.path()), QStringLiteral("--data"), ctx.PercorsoDati,
                         QStringLiteral("--tipo"), QString::fromLatin1(tipo), QStringLiteral("--cliente"),
                         QString::number(idCliente), QStringLiteral("--righe"), QString::number(righe)};
        if (ferma)
            args << QStringLiteral("--ferma");
        ASSERT_TRUE(p.start(QStringLiteral(QUINDARO_EMISSPEER), args));
    }
    // Runs the peer up to its commit and kills it there; the id of the
    // stored document and the name of its electronic invoice.
    void uccisoDopoLaConferma(const char *tipo, qint64 &id, QString &nome)
    {
        PeerProcess p;
        avvia(p, tipo, 3, true);
        QByteArray detto;
        ASSERT_TRUE(attendi(p, "ARCHIVIATO", detto)) << detto.constData();
        p.uccidi();
        const QList<QByteArray> parti = detto.mid(detto.indexOf("ARCHIVIATO")).trimmed().split(' ');
        ASSERT_GE(parti.size(), 2);
        id = parti[1].toLongLong();
        nome = parti.size() > 2 ? QString::fromLatin1(parti[2]) : QString();
        ASSERT_GT(id, 0);
    }

    QString cartella() const { return CartellaDocumentiElettronici(ctx.PercorsoDati); }
    QString inAttesa() const { return CartellaFattureInAttesa(ctx.PercorsoDati); }
    QStringList file(const QString &dove) const
    {
        return QDir(dove).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    static void scrivi(const QString &path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write("<x/>");
    }

    // The next electronic invoice of this program, written and placed.
    QString prossimaFattura()
    {
        Documento d;
        d.Testata.Tipo = QStringLiteral("F");
        d.Testata.DescrizioneTipo = QStringLiteral("FATTURA IMMEDIATA");
        d.Testata.Numero = 2;
        d.Testata.DataDocumento = QDate(2026, 12, 11);
        d.Testata.Causale = QStringLiteral("VENDITA");
        d.Testata.IdCliente = idCliente;
        d.Stato.TipoDocFE = QStringLiteral("TD01");
        RigaDocumento r;
        r.Descrizione = QStringLiteral("martello");
        r.CodIva = QStringLiteral("22");
        r.Quantita = 1;
        r.Prezzo = r.Totale = Currency::fromUnits(20);
        r.SenzaPrezzo = r.SenzaTotale = false;
        d.Righe = {r};
        CodiciIvaDb codici(ctx);
        const EsitoTotali t = Totalizza(d.Righe, ParametriTotali(), codici);
        d.RiepilogoIva = t.RiepilogoIva;
        d.Totali = t.Totali;
        d.Scadenze[0].MezPag = 92;
        d.Scadenze[0].DescMezzo = QStringLiteral("Contanti");
        d.Scadenze[0].Importo = d.Totali.Totale;
        d.Scadenze[0].DataScadenza = QDate(2026, 12, 11);
        ParametriFatturaElettronica p;
        p.IdCliente = idCliente;
        FatturaInEmissione f = CompilaFatturaElettronica(ctx, fatt, d, p);
        EXPECT_EQ(f.Esito, EsitoFatturaElettronica::Scritta) << MsgBoxRecorder::instance().texts().join(u'|').toStdString();
        EXPECT_TRUE(PosaFatturaElettronica(ctx, f, QString()).Riuscita);
        return f.NomeFile;
    }

    FatturaElettronica fatt{TestEnv::dataFolder()};
    qint64 idCliente = 0;
};

} // namespace

// Killed between the commit and the first word to the printer: the receipt
// is due on the head. The start-up offers it (here declined), the next
// confirmation prints it, and from then on nothing prints it again.
TEST_F(DopoConfermaUccisa, AReceiptStoredButNeverSentIsPrintedOnceLater)
{
    qint64 id = 0;
    QString nome;
    uccisoDopoLaConferma("S", id, nome);
    ASSERT_GT(id, 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT TD_STATOSCONTRINO FROM TESDOC WHERE TD_ID=?"), {id}).toInt(),
              int(StatoScontrino::Dovuto));

    QStringList chiamate;
    StatoFiscale(ctx).EcrConnesso = true;
    const DriverFactory salvato =
        RegistraDriver(kModello, [&chiamate](EcrState &s) { return std::make_unique<Registratore>(s, chiamate); });
    Fiskora fiskora(ctx);
    fiskora.setModelloRegistratore(kModello);
    ASSERT_NE(fiskora.driver(), nullptr);
    ctx.reg = &fiskora;

    ScontrinoDocumento scontrino(ctx);
    EXPECT_EQ(scontrino.ScontriniInSospeso(), std::vector<qint64>{id});
    MsgBoxRecorder::instance().clear();
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kNo);
    scontrino.OffriScontriniInSospeso();
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_TRUE(MsgBoxRecorder::instance().last().text.contains(QStringLiteral("non è stato stampato")));
    EXPECT_TRUE(chiamate.isEmpty());

    // Confirmed again from the stored document: sent whole, once.
    Documento d;
    d.Testata.Id = id;
    d.Testata.Tipo = QStringLiteral("S");
    d.Righe.resize(1);
    d.Righe[0].Quantita = 2;
    d.Righe[0].Prezzo = Currency::fromUnits(2);
    d.Scadenze[0].Importo = Currency::fromUnits(4);
    d.Scadenze[0].Pagato = true;
    MsgBoxRecorder::instance().clear();
    EXPECT_EQ(scontrino.Emetti(d, false).Esito, EsitoInvio::Stampato)
        << MsgBoxRecorder::instance().texts().join(u'|').toStdString();
    ASSERT_EQ(chiamate.size(), 4);
    EXPECT_EQ(chiamate.first(), QStringLiteral("Apertura"));
    EXPECT_EQ(chiamate.last(), QStringLiteral("Chiusura"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT TD_STATOSCONTRINO FROM TESDOC WHERE TD_ID=?"), {id}).toInt(),
              int(StatoScontrino::Stampato));

    chiamate.clear();
    EXPECT_EQ(scontrino.Emetti(d, false).Esito, EsitoInvio::NonDovuto);
    EXPECT_TRUE(scontrino.ScontriniInSospeso().empty());
    scontrino.OffriScontriniInSospeso();
    EXPECT_TRUE(chiamate.isEmpty());
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);

    // A second kill: this time the start-up offer is taken, and prints the
    // receipt as stored (three rows at 22 %, paid cash).
    uccisoDopoLaConferma("S", id, nome);
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kYes);
    scontrino.OffriScontriniInSospeso();
    EXPECT_EQ(chiamate, (QStringList{QStringLiteral("Apertura"), QStringLiteral("Riga(2|2.00)"),
                                     QStringLiteral("Riga(3|2.00)"), QStringLiteral("Riga(4|2.00)"),
                                     QStringLiteral("Totale(21.96|C)"), QStringLiteral("Chiusura")}));
    EXPECT_TRUE(scontrino.ScontriniInSospeso().empty());
    RegistraDriver(kModello, salvato);
}

// Killed between the commit and the file's move: the next electronic invoice
// (or the start-up) puts the stored invoice's file in place.
TEST_F(DopoConfermaUccisa, AnIssuedInvoicesFileIsPlacedByTheNextOneAndAtStartUp)
{
    qint64 id = 0;
    QString nome;
    uccisoDopoLaConferma("F", id, nome);
    ASSERT_FALSE(nome.isEmpty());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT TD_NOMEFATELE FROM TESDOC WHERE TD_ID=?"), {id}).toString(), nome);
    ASSERT_EQ(file(inAttesa()), QStringList{nome + QStringLiteral(".xml")});
    EXPECT_TRUE(file(cartella()).isEmpty());

    const QString prossima = prossimaFattura();
    EXPECT_TRUE(file(inAttesa()).isEmpty());
    EXPECT_EQ(file(cartella()), (QStringList{nome + QStringLiteral(".xml"), prossima + QStringLiteral(".xml")}));
    EXPECT_EQ(FeInvoices::schemaErrors(cartella() + nome + QStringLiteral(".xml")), QString());

    // At start-up, with the lock free.
    uccisoDopoLaConferma("F", id, nome);
    ASSERT_EQ(file(inAttesa()), QStringList{nome + QStringLiteral(".xml")});
    const EsitoRiordino esito = RiordinaFattureAllAvvio(ctx);
    EXPECT_TRUE(esito.Letto);
    EXPECT_EQ(esito.Posate, QStringList{nome});
    EXPECT_TRUE(file(inAttesa()).isEmpty());
    EXPECT_TRUE(QFile::exists(cartella() + nome + QStringLiteral(".xml")));
    EXPECT_EQ(db.count(QStringLiteral("LOCKS"), QStringLiteral("LK_TABLE='TESDOC'")), 0);
}

// Killed inside the issue's transaction once its file is written: nothing is
// stored, and the staged file goes; a file of the folder no head names, a
// replaced file and a staged file that is no invoice are never touched. With
// another workstation holding the lock the start-up leaves everything.
TEST_F(DopoConfermaUccisa, ARolledBackIssuesFileGoesAndNothingElseIsTouched)
{
    const qint64 testatePrima = db.count(QStringLiteral("TESDOC"));
    // Caught once its file is staged and its rows are on their way: past
    // 64 KiB of journal on the file, 200 rows counted on a server.
    const bool server = db.conn().isServer();
    const qint64 primaRiga = server ? ScritturaInCorso::Contatore(db, QStringLiteral("RIGDOC"), QStringLiteral("RD_ID")) : 0;
    PeerProcess p;
    avvia(p, "F", 4000, false);
    const QString journal = db.path() + QStringLiteral("-journal");
    ASSERT_TRUE(p.congelaQuando([&] {
        if (file(inAttesa()).isEmpty())
            return false;
        return server ? ScritturaInCorso::Contatore(db, QStringLiteral("RIGDOC"), QStringLiteral("RD_ID")) - primaRiga > 200
                      : QFileInfo(journal).size() > 64 * 1024;
    })) << "the issue ended before its rows were written";
    p.uccidi();
    // The dead program's lock goes as the next start clears it.
    ASSERT_TRUE(RilasciaTuttiLocks(ctx, ctx.Conn));
    EXPECT_EQ(db.count(QStringLiteral("TESDOC")), testatePrima);
    const QStringList lasciati = file(inAttesa());
    ASSERT_EQ(lasciati.size(), 1);

    scrivi(cartella() + QStringLiteral("IT01234567890_ZZZZZ.xml"));          // sent long ago, head gone
    scrivi(cartella() + QStringLiteral("SOSTITUITI/IT01234567890_00009.xml"));
    scrivi(inAttesa() + QStringLiteral("appunti.txt"));

    // Another workstation holds the lock: the start-up waits for a later turn.
    db.exec(QStringLiteral("INSERT INTO LOCKS (LK_TABLE, LK_COMPUTER, LK_USER, LK_U_MOD) VALUES "
                           "('TESDOC', 'ALTRA-CASSA', 'MARIO', ?)"),
            {QDateTime::currentDateTime()});
    EXPECT_FALSE(RiordinaFattureAllAvvio(ctx).Letto);
    EXPECT_EQ(file(inAttesa()).size(), 2);
    db.exec(QStringLiteral("DELETE FROM LOCKS WHERE LK_COMPUTER='ALTRA-CASSA'"));

    const EsitoRiordino esito = RiordinaFattureAllAvvio(ctx);
    EXPECT_EQ(esito.Rimosse, QStringList{lasciati.first().chopped(4)});
    EXPECT_TRUE(esito.Posate.isEmpty());
    EXPECT_EQ(file(inAttesa()), QStringList{QStringLiteral("appunti.txt")});
    EXPECT_EQ(file(cartella()), QStringList{QStringLiteral("IT01234567890_ZZZZZ.xml")});
    EXPECT_TRUE(QFile::exists(cartella() + QStringLiteral("SOSTITUITI/IT01234567890_00009.xml")));
}

class EliminazioneDopoConferma : public EliminazioneTest
{
protected:
    QString inAttesa() const { return CartellaFattureInAttesa(ctx.PercorsoDati); }
    bool inAttesaFattura() const
    {
        return QFile::exists(inAttesa() + QString::fromLatin1(kNomeFile) + QStringLiteral(".xml"));
    }
};

// Killed between the delete's commit and the file's removal: the deleted
// invoice's file is no longer ready to send, and the tidy-up removes it;
// killed before the commit, the tidy-up gives the stored invoice its file
// back. The other invoice's file stays throughout.
TEST_F(EliminazioneDopoConferma, ADeletedInvoicesFileIsNeverLeftReadyToSend)
{
    preparaFattura();
    PeerProcess p;
    ASSERT_TRUE(p.start(QStringLiteral(QUINDARO_DELPEER),
                        {QStringLiteral("--db"), ShopDb::perPeer(db.path()), QStringLiteral("--data"), ctx.PercorsoDati,
                         QStringLiteral("--id"), QString::number(idFattura), QStringLiteral("--ferma")}));
    QByteArray detto;
    ASSERT_TRUE(attendi(p, "CONFERMATO", detto)) << detto.constData();
    p.uccidi();
    ASSERT_TRUE(RilasciaTuttiLocks(ctx, ctx.Conn));
    EXPECT_EQ(testate(idFattura), 0);
    EXPECT_FALSE(fileFattura()) << "a deleted invoice's file is ready to send";
    EXPECT_TRUE(inAttesaFattura());

    const EsitoRiordino esito = RiordinaFattureAllAvvio(ctx);
    EXPECT_EQ(esito.Rimosse, QStringList{QString::fromLatin1(kNomeFile)});
    EXPECT_FALSE(inAttesaFattura());
    EXPECT_FALSE(fileFattura());
    EXPECT_TRUE(QFile::exists(cartellaFE() + QStringLiteral("/IT01234567890_00002.xml")));
}

// Killed once the file is set aside, around the commit: whichever side of
// the commit the kill fell on, the tidy-up leaves the invoice with its file
// or neither.
TEST_F(EliminazioneDopoConferma, ADeleteKilledAroundItsCommitLeavesTheInvoiceWholeOrWhollyGone)
{
    preparaFattura();
    PeerProcess p;
    ASSERT_TRUE(p.start(QStringLiteral(QUINDARO_DELPEER),
                        {QStringLiteral("--db"), ShopDb::perPeer(db.path()), QStringLiteral("--data"), ctx.PercorsoDati,
                         QStringLiteral("--id"), QString::number(idFattura), QStringLiteral("--ferma")}));
    ASSERT_TRUE(p.congelaQuando([&] { return inAttesaFattura(); }));
    p.uccidi();
    ASSERT_TRUE(RilasciaTuttiLocks(ctx, ctx.Conn));
    EXPECT_TRUE(RiordinaFattureAllAvvio(ctx).Letto);
    EXPECT_FALSE(inAttesaFattura());
    EXPECT_EQ(fileFattura(), testate(idFattura) == 1);

    // Set aside by a delete that never committed: the file goes back.
    const QString altro = QStringLiteral("IT01234567890_00002.xml");
    ASSERT_TRUE(QFile::rename(cartellaFE() + QLatin1Char('/') + altro, inAttesa() + altro));
    const EsitoRiordino esito = RiordinaFattureAllAvvio(ctx);
    EXPECT_EQ(esito.Posate, QStringList{QStringLiteral("IT01234567890_00002")});
    EXPECT_TRUE(QFile::exists(cartellaFE() + QLatin1Char('/') + altro));
    EXPECT_EQ(testate(idAltro), 1);
}
