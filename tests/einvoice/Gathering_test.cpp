// The header gathering of an electronic invoice with its data dialog: the
// decision on the recipient (code, PEC, public administration), what goes
// back into the customer record, the order page and its pre-filling, the
// seller and buyer data, the sending number, and a gathered header written
// and checked against the official schema.
#include "controls/forms/CheckedDateEdit.h"
#include "data/AppContext.h"
#include "data/modUpgrade.h"
#include "einvoice/FeXmlWriter.h"
#include "einvoice/frmDatoFe.h"
#include "einvoice/FatturaElettronica.h"
#include "einvoice/modCheckDatiFE.h"
#include "platform/Clock.h"
#include "support/Controlli.h"
#include "support/Guasto.h"
#include "support/ShopDb.h"
#include "support/TestEnv.h"
#include "tests/einvoice/fixtures/FeInvoices.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

namespace {

// What the data dialog leaves in its Tag after a confirmation; a cancelled dialog leaves it empty.
const QString kOk = QStringLiteral("OK");

// Answers the data dialog whenever it is open modally: each opening takes
// the next queued action; an opening with none queued is cancelled and
// counted. An action that leaves the dialog open is noted and cancelled, so
// no test can hang on it.
class DialogDriver : public QObject
{
public:
    using Azione = std::function<void(frmDatoFe &)>;

    // A modal dialog blocks its caller in an event loop of its own. The timer fires inside that
    // loop, which is how the answers get in while the gathering is still waiting.
    DialogDriver()
    {
        connect(&m_timer, &QTimer::timeout, this, &DialogDriver::tick);
        m_timer.start(1);
    }
    void queue(Azione a) { m_azioni.push_back(std::move(a)); }

    // Together with the two counters this is the record of what was opened; tests compare it
    // exactly, so an unexpected page shows up too.
    QStringList pagine;        // "PEC" or "ORDINE", one per opening
    // Openings that found no queued action. Tests of a cancelled page queue nothing on purpose and
    // then expect this number.
    int senzaRisposta = 0;
    int rimastoAperto = 0;

private:
    // Each page has its own cancel handler, so the visible page decides which one is called.
    static void annulla(frmDatoFe &d)
    {
        if (Controllo<QFrame>(d, "picOrdine")->isVisible())
            d.CmdAnnullaOrdine_Click();
        else
            d.cmdAnnulla_Click();
    }

    void tick()
    {
        // The cast gives null both when nothing is modal and when the modal window is of another
        // kind; the tick then passes and the next one looks again.
        auto *d = qobject_cast<frmDatoFe *>(QApplication::activeModalWidget());
        if (!d || !d->isVisible() || m_occupato)
            return;
        // An action may run an event loop itself, and the timer would then fire again on the same
        // opening. The flag keeps that opening from being counted twice or using up a second
        // action.
        m_occupato = true;
        // Noted before the action runs, because a confirmation hides the dialog and the visible
        // page could no longer be told.
        pagine << (Controllo<QFrame>(*d, "picOrdine")->isVisible() ? QStringLiteral("ORDINE") : QStringLiteral("PEC"));
        if (m_azioni.empty()) {
            ++senzaRisposta;
            annulla(*d);
        } else {
            // Taken off the queue before it is called, so an action can queue a further one
            // without disturbing the one that is running.
            Azione a = std::move(m_azioni.front());
            m_azioni.pop_front();
            a(*d);
            // The dialog is still read after the action, even when the action closed it. The
            // unloading must therefore delete it later and not on the spot.
            if (d->isVisible()) {
                ++rimastoAperto;
                annulla(*d);
            }
        }
        m_occupato = false;
    }

    QTimer m_timer;
    std::deque<Azione> m_azioni;
    bool m_occupato = false;
};

// Types a recipient code and a PEC and confirms. The lambda keeps the bare pointers and runs
// later, during the gathering, so the texts must outlive it; string literals do.
DialogDriver::Azione confermaPec(const char *codice, const char *pec)
{
    return [=](frmDatoFe &d) {
        Controllo<QLineEdit>(d, "txDestinazione")->setText(QString::fromUtf8(codice));
        Controllo<QLineEdit>(d, "txPEC")->setText(QString::fromUtf8(pec));
        d.cmdConfermaDestPec_Click();
    };
}

// Types only the document number and confirms the order page; the other boxes keep what the dialog
// filled in. The same lifetime rule holds for the text.
DialogDriver::Azione confermaOrdine(const char *numero)
{
    return [=](frmDatoFe &d) {
        Controllo<QLineEdit>(d, "txNumeroDoc")->setText(QString::fromUtf8(numero));
        d.cmdConfermaOrdine_Click();
    };
}

class GatheringTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The clock is a member of the fixture and the application keeps only its address, so
        // TearDown has to unset it before the fixture goes away.
        setAppClock(&clock);
        // The shop database brought to the current schema, where customers
        // and documents have their electronic-invoice columns.
        ASSERT_TRUE(ShopDb::apri(ctx.Conn, db.path()));
        SetPasswordInizialeAdmin([] { return QStringLiteral("x"); });
        ASSERT_TRUE(AggiornaDB(ctx));
        SetPasswordInizialeAdmin(nullptr);
        // Drops whatever the upgrade may have recorded, so the tests count only their own
        // messages.
        MsgBoxRecorder::instance().clear();
        ctx.PercorsoDati = TestEnv::dataFolder() + QLatin1Char('/');
        // The shop's switch for electronic invoicing. With it off, nothing is gathered even for a
        // customer who is marked for it.
        ctx.Azienda.FeAbilitata = true;
        ctx.Azienda.Nome = QStringLiteral("Ferramenta Rossi S.r.l.");
        ctx.Azienda.CodFiscale = QStringLiteral("01234567890");
        ctx.Azienda.PartitaIva = QStringLiteral("01234567890");
        ctx.Azienda.RegimeFiscale = QStringLiteral("RF01");
        ctx.Azienda.ProvinciaRea = QStringLiteral("MI");
        ctx.Azienda.NumeroRea = QStringLiteral("1234567");
        ctx.Azienda.CapitaleSociale = Currency::fromUnits(10000);
        // The two flags come out as codes in the header: true here gives SU, and false for the
        // liquidation gives LN. SellerAndBuyer flips both and expects SM and LS.
        ctx.Azienda.SocioUnico = true;
        ctx.Azienda.InLiquidazione = false;
        ctx.Azienda.SedeIndirizzo = QStringLiteral("Via Roma 12");
        ctx.Azienda.SedeCap = QStringLiteral("20100");
        ctx.Azienda.SedeComune = QStringLiteral("Milano");
        ctx.Azienda.SedeProvincia = QStringLiteral("MI");
    }
    void TearDown() override
    {
        // The windows go first, while the database and the context they may use still exist. No
        // event loop runs after a test, so the deferred deletions are carried out by hand here.
        fatt.ScaricaDatoFe();
        fatt.ScaricaFinestra();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setAppClock(nullptr);
    }

    // A customer row; `campi` name its columns (QVariant() stores Null).
    qint32 cliente(const std::vector<std::pair<const char *, QVariant>> &campi)
    {
        // Builds the column list and as many placeholders: two fields give "(A,B) VALUES (?,?)".
        // Columns that are not named keep the database default, which some tests rely on for the
        // company and invoicing flags.
        QStringList colonne, segni;
        QVariantList valori;
        for (const auto &[c, v] : campi) {
            colonne << QLatin1String(c);
            segni << QStringLiteral("?");
            valori << v;
        }
        db.exec(QStringLiteral("INSERT INTO CLIENTI (%1) VALUES (%2)").arg(colonne.join(','), segni.join(',')), valori);
        // The new row's id is read as the highest one, which holds because the test is the only
        // one inserting and the ids rise.
        return qint32(db.scalar(QStringLiteral("SELECT MAX(CLI_ID) FROM CLIENTI")).toLongLong());
    }
    // An Italian company with a full address, marked for electronic invoicing, so that only the
    // recipient code and the PEC vary between cases. Flags are stored as -1 for true.
    qint32 clienteFe(const QVariant &idUni, const QVariant &pec)
    {
        return cliente({{"CLI_RAGSOC", QStringLiteral("Bar Centrale")}, {"CLI_RAGSOC2", QStringLiteral("snc")},
                        {"CLI_ISAZIENDA", -1}, {"CLI_FATELE", -1}, {"CLI_PARTIVA", QStringLiteral("09876543210")},
                        {"CLI_RESFISC", QStringLiteral("IT")}, {"CLI_IDUNI", idUni}, {"CLI_PEC", pec},
                        {"CLI_CAP", QStringLiteral("00100")}, {"CLI_CITTA", QStringLiteral("Roma")},
                        {"CLI_INDIRIZZO", QStringLiteral("Via Appia 1")}, {"CLI_PROVINCIA", QStringLiteral("RM")},
                        {"CLI_NAZIONE", QStringLiteral("IT")}});
    }
    // An invoice row with a reference of the given kind. The date, job, CUP and CIG are fixed
    // values that the order page tests look for again.
    qint32 documento(const QVariant &tipoRif, const char *numero = "ORD-7", const char *numItem = "3")
    {
        db.exec(QStringLiteral("INSERT INTO TESDOC (TD_TIPO, TD_TIPORIF, TD_ORDNUMPA, TD_DATORDPA, TD_NUMITEMPA, "
                               "TD_COMMESSA, TD_CUP, TD_CIG) VALUES ('F', ?, ?, '2024-02-20 00:00:00', ?, ?, ?, ?)"),
                {tipoRif, QString::fromLatin1(numero), QString::fromLatin1(numItem), QStringLiteral("COMM-1"),
                 QStringLiteral("CUP123"), QStringLiteral("CIG456")});
        return qint32(db.scalar(QStringLiteral("SELECT MAX(TD_ID) FROM TESDOC")).toLongLong());
    }

    // An idTesDoc of 0 stands for no document. The return value tells whether the issue may go on,
    // emetti whether an electronic invoice is to be made; the two can differ.
    bool gather(qint32 idCliente, bool &emetti, qint32 idTesDoc = 0)
    {
        return CheckDatiFE(ctx, ctx.Conn, fatt, idCliente, QStringLiteral("Emissione Fattura"), emetti, idTesDoc);
    }

    vkpFatturaElettronica &fe() { return fatt.FE(); }
    DatiTrasmissioneType &dt() { return *fe().FatturaElettronicaHeader()->DatiTrasmissione(); }
    DatiGeneraliType &generali() { return *fe().FatturaElettronicaBody()->DatiGenerali(); }

    // A Null column reads as empty text here, so the expected values cannot tell Null from "".
    QString stored(qint32 id, const char *col)
    {
        return db.scalar(QStringLiteral("SELECT %1 FROM CLIENTI WHERE CLI_ID=?").arg(QLatin1String(col)), {id})
            .toString();
    }

    // A fixed time makes the sending number predictable: this one gives 610144426.
    ManualClock clock{QDateTime(QDate(2026, 1, 15), QTime(10, 0))};
    ShopDb db;
    AppContext ctx;
    DialogDriver driver;
    // Declared last, so it is destroyed first, before the driver, the context and the database.
    FatturaElettronica fatt;
};

TEST(CheckEmailTest, PlausibilityRule)
{
    struct Caso { const char *address; bool plausible; };
    const Caso casi[] = {
        {"ab@cd.ef", true},         // 8 characters, 5 after the at-sign
        {"ab@c.de", false},         // only 4 after the at-sign
        {"a@bc.de", true},          // the shortest plausible form
        {"ab@cd.e", false},         // 7 characters, but the first dot is the last but one
        {"abcdef", false},          // 6 characters
        {"@abcd.efg", false},       // nothing before the at-sign
        {"abc@defghij", false},     // no dot after the at-sign
        {"ab.c@defghi", false},     // the only dot is before the at-sign
        {"abc@de.fghi", true},
        {"ab@cdefg.h", false},      // first dot after the at-sign is the last but one character
        {"a b@c@.d.ef", true},      // blanks, a second at-sign and a dot right after it do not count
        {"", false},
        {"fatture@pec.azienda.it", true},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(CheckEmail(QString::fromUtf8(c.address)), c.plausible) << c.address;
}

// The number comes from the time alone, so two sendings within the same step get the same text:
// 100 ms after 10:00 it is still 610144426. One second later it has moved on by 2, to 610144428.
TEST(ProgressivoInvioTest, ClockStepsSince17October2018)
{
    struct Caso { QDateTime when; const char *expected; };
    const Caso casi[] = {
        {QDateTime(QDate(2018, 10, 17), QTime(0, 0)), "0"},
        {QDateTime(QDate(2018, 10, 17), QTime(0, 0, 1)), "2"},
        {QDateTime(QDate(2024, 1, 1), QTime(0, 0)), "438349850"},
        {QDateTime(QDate(2026, 1, 15), QTime(10, 0)), "610144426"},
        // the same 0.144-second step gives the same text
        {QDateTime(QDate(2026, 1, 15), QTime(10, 0, 0, 100)), "610144426"},
        {QDateTime(QDate(2026, 1, 15), QTime(10, 0, 1)), "610144428"},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(ProgressivoInvioAt(c.when), QLatin1String(c.expected)) << c.when.toString().toStdString();
}

TEST_F(GatheringTest, RecipientDecisionTable)
{
    // The length of the code decides. Six characters mean public administration: FPA12 and the
    // order page. Seven that are not all zeros are used as they are. An empty or Null code gives
    // zeros and no PEC. Zeros or a code of another length give zeros with the PEC if that is
    // plausible, and otherwise open the recipient page.
    struct Caso
    {
        const char *nome;
        QVariant idUni, pec;
        // Answers for the pages the case opens, in order. An empty list with a page expected means
        // that the driver cancels it.
        std::vector<DialogDriver::Azione> risposte;
        bool esito;
        const char *pagine;            // dialog openings, comma-separated
        const char *formato, *codice, *pecDest;
        // The customer record afterwards. It changes only when something was typed and confirmed:
        // the stored "12345" stays although the invoice carries zeros, while a typed empty code is
        // stored as empty.
        const char *idUniDopo, *pecDopo;
        QStringList messaggi;
    };
    const QString aggiornato = QString::fromLatin1(CheckDatiFETesti::kClienteAggiornato);
    // The order of the rows matters in one place: the cancelled recipient page follows a completed
    // run and still expects an empty format, so a gathering must not leave the previous header
    // behind. The cancelled order page comes later in the process and has format and code already
    // set.
    const Caso casi[] = {
        {"public administration", QStringLiteral("UFY9MH"), QStringLiteral("x"), {confermaOrdine("12")}, true,
         "ORDINE", "FPA12", "UFY9MH", "", "UFY9MH", "x", {}},
        {"ordinary code, PEC not looked at", QStringLiteral("ABC1234"), QStringLiteral("x"), {}, true, "", "FPR12",
         "ABC1234", "", "ABC1234", "x", {}},
        {"foreign customer", QStringLiteral("XXXXXXX"), QVariant(), {}, true, "", "FPR12", "XXXXXXX", "", "XXXXXXX",
         "", {}},
        {"empty code ignores a valid PEC", QString(), QStringLiteral("bar@pec.centrale.it"), {}, true, "", "FPR12",
         "0000000", "", "", "bar@pec.centrale.it", {}},
        {"no code at all", QVariant(), QStringLiteral("bar@pec.centrale.it"), {}, true, "", "FPR12", "0000000", "", "",
         "bar@pec.centrale.it", {}},
        {"zeros with a valid PEC", QStringLiteral("0000000"), QStringLiteral("bar@pec.centrale.it"), {}, true, "",
         "FPR12", "0000000", "bar@pec.centrale.it", "0000000", "bar@pec.centrale.it", {}},
        {"short code with a valid PEC", QStringLiteral("12345"), QStringLiteral("bar@pec.centrale.it"), {}, true, "",
         "FPR12", "0000000", "bar@pec.centrale.it", "12345", "bar@pec.centrale.it", {}},
        {"typed code, trimmed and in capitals", QStringLiteral("0000000"), QStringLiteral("nope"),
         {confermaPec(" abc1234 ", "nope")}, true, "PEC", "FPR12", "ABC1234", "", "ABC1234", "nope", {aggiornato}},
        {"typed PEC only", QStringLiteral("0000000"), QStringLiteral("nope"),
         {confermaPec("", " bar@pec.centrale.it ")}, true, "PEC", "FPR12", "0000000", "bar@pec.centrale.it", "",
         "bar@pec.centrale.it", {aggiornato}},
        {"typed six characters turn it public", QStringLiteral("123"), QVariant(),
         {confermaPec("ufy9mh", ""), confermaOrdine("12")}, true, "PEC,ORDINE", "FPA12", "UFY9MH", "", "UFY9MH", "",
         {aggiornato}},
        {"typed zeros keep the typed PEC", QStringLiteral("0000000"), QStringLiteral("nope"),
         {confermaPec("0000000", "other@pec.it")}, true, "PEC", "FPR12", "0000000", "other@pec.it", "0000000",
         "other@pec.it", {aggiornato}},
        {"recipient page cancelled", QStringLiteral("0000000"), QStringLiteral("nope"), {}, false, "PEC", "", "", "",
         "0000000", "nope", {}},
        {"order page cancelled", QStringLiteral("UFY9MH"), QVariant(), {}, false, "ORDINE", "FPA12", "UFY9MH", "",
         "UFY9MH", "", {}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        MsgBoxRecorder::instance().clear();
        driver.pagine.clear();
        for (const auto &r : c.risposte)
            driver.queue(r);
        // A new customer for each row, so no case sees what an earlier one wrote back.
        const qint32 id = clienteFe(c.idUni, c.pec);
        // Starts as true, so the cancelled cases prove that the gathering itself resets it.
        bool emetti = true;
        EXPECT_EQ(gather(id, emetti), c.esito);
        EXPECT_EQ(emetti, c.esito);
        EXPECT_EQ(driver.pagine.join(QLatin1Char(',')), QLatin1String(c.pagine));
        EXPECT_EQ(dt().FormatoTrasmissione(), QLatin1String(c.formato));
        EXPECT_EQ(dt().CodiceDestinatario(), QLatin1String(c.codice));
        EXPECT_EQ(dt().PECDestinatario(), QLatin1String(c.pecDest));
        EXPECT_EQ(stored(id, "CLI_IDUNI"), QLatin1String(c.idUniDopo));
        EXPECT_EQ(stored(id, "CLI_PEC"), QLatin1String(c.pecDopo));
        // An exact list: the notice about the updated customer appears once after typed data, and
        // not for codes taken straight from the record.
        EXPECT_EQ(MsgBoxRecorder::instance().texts(), c.messaggi);
        // A completed run unloads the dialog; a cancelled one leaves it.
        EXPECT_EQ(fatt.DatoFeCaricato(), !c.esito && !driver.pagine.isEmpty());
        // Unloads what a cancelled case left, so the next row starts without a dialog.
        fatt.ScaricaDatoFe();
    }
    // The two cancelled rows queue no action, so each accounts for one unanswered opening; any
    // more would be a page nobody expected.
    EXPECT_EQ(driver.senzaRisposta, 2);
    EXPECT_EQ(driver.rimastoAperto, 0);
}

TEST_F(GatheringTest, NothingGatheredWithoutElectronicInvoicing)
{
    const qint32 conFe = clienteFe(QStringLiteral("ABC1234"), QVariant());
    // The invoicing flag is left out here and keeps its database default, while the next customer
    // has an explicit 0. Both must count as not marked.
    const qint32 senzaFe = cliente({{"CLI_RAGSOC", QStringLiteral("Mario")}, {"CLI_IDUNI", QStringLiteral("ABC1234")}});
    const qint32 bitFalso = cliente({{"CLI_RAGSOC", QStringLiteral("Anna")}, {"CLI_FATELE", 0}});

    // A model left from an earlier issue stays as it was.
    fe().FatturaElettronicaHeader()->DatiTrasmissione()->setCodiceDestinatario(QStringLiteral("PRIMA"));
    ctx.Azienda.FeAbilitata = false;
    bool emetti = true;
    // True together with emetti false is not a failure: the sale may be issued, only without an
    // electronic invoice.
    EXPECT_TRUE(gather(conFe, emetti));
    EXPECT_FALSE(emetti);
    ctx.Azienda.FeAbilitata = true;
    for (qint32 id : {senzaFe, bitFalso}) {
        emetti = true;
        EXPECT_TRUE(gather(id, emetti));
        EXPECT_FALSE(emetti);
    }
    // The marker set at the start is still there, so none of the three calls began a new model.
    EXPECT_EQ(dt().CodiceDestinatario(), QStringLiteral("PRIMA"));

    emetti = true;
    // An id without a customer is a real failure: false is returned, emetti is cleared and the
    // user gets a message.
    EXPECT_FALSE(gather(9999, emetti));
    EXPECT_FALSE(emetti);
    EXPECT_EQ(MsgBoxRecorder::instance().texts(), QStringList{QStringLiteral("Cliente inesistente")});
    EXPECT_TRUE(driver.pagine.isEmpty());
}

// Three gatherings with the same objects: a company, a private person and a foreign company. All
// have seven-character codes, so no page should open and the record alone fills the header.
TEST_F(GatheringTest, SellerAndBuyer)
{
    // A company with a VAT number.
    const qint32 azienda = cliente({{"CLI_RAGSOC", QStringLiteral("  Bar Centrale ")}, {"CLI_RAGSOC2", QString()},
                                   {"CLI_ISAZIENDA", -1}, {"CLI_FATELE", -1}, {"CLI_IDUNI", QStringLiteral("ABC1234")},
                                   {"CLI_PARTIVA", QStringLiteral(" 09876543210 ")}, {"CLI_RESFISC", QVariant()},
                                   {"CLI_CODFIS", QStringLiteral("BRCNTR80A01H501U")}, {"CLI_CAP", QStringLiteral(" 00100")},
                                   {"CLI_CITTA", QStringLiteral("Roma ")}, {"CLI_INDIRIZZO", QStringLiteral(" Via Appia 1")},
                                   {"CLI_PROVINCIA", QStringLiteral("RM")}, {"CLI_NAZIONE", QStringLiteral("IT")}});
    bool emetti = false;
    ASSERT_TRUE(gather(azienda, emetti));
    ASSERT_TRUE(emetti);
    // These handles are fetched again after later gatherings, so that the checks read the new
    // header and not an earlier one.
    auto h = fe().FatturaElettronicaHeader();
    EXPECT_EQ(h->DatiTrasmissione()->IdTrasmittente()->IdPaese(), QStringLiteral("IT"));
    EXPECT_EQ(h->DatiTrasmissione()->IdTrasmittente()->IdCodice(), QStringLiteral("01234567890"));
    EXPECT_EQ(h->DatiTrasmissione()->ProgressivoInvio(), QStringLiteral("610144426"));
    EXPECT_EQ(h->DatiTrasmissione()->ContattiTrasmittente()->Email(), QString());
    auto cp = h->CedentePrestatore();
    EXPECT_EQ(cp->DatiAnagrafici()->IdFiscaleIVA()->IdPaese(), QStringLiteral("IT"));
    EXPECT_EQ(cp->DatiAnagrafici()->IdFiscaleIVA()->IdCodice(), QStringLiteral("01234567890"));
    EXPECT_EQ(cp->DatiAnagrafici()->CodiceFiscale(), QStringLiteral("01234567890"));
    EXPECT_EQ(cp->DatiAnagrafici()->RegimeFiscale().toString(), QStringLiteral("RF01"));
    EXPECT_EQ(cp->DatiAnagrafici()->Anagrafica()->Denominazione(), QStringLiteral("Ferramenta Rossi S.r.l."));
    EXPECT_EQ(cp->IscrizioneRea()->Ufficio(), QStringLiteral("MI"));
    EXPECT_EQ(cp->IscrizioneRea()->NumeroREA(), QStringLiteral("1234567"));
    EXPECT_EQ(cp->IscrizioneRea()->CapitaleSociale(), Currency::fromUnits(10000));
    EXPECT_EQ(cp->IscrizioneRea()->SocioUnico(), QStringLiteral("SU"));
    EXPECT_EQ(cp->IscrizioneRea()->StatoLiquidazione(), QStringLiteral("LN"));
    EXPECT_EQ(cp->Sede()->Indirizzo(), QStringLiteral("Via Roma 12"));
    EXPECT_EQ(cp->Sede()->CAP(), QStringLiteral("20100"));
    EXPECT_EQ(cp->Sede()->Comune(), QStringLiteral("Milano"));
    EXPECT_EQ(cp->Sede()->Provincia(), QStringLiteral("MI"));
    // The fixture sets no country for the seller; IT is supplied by the gathering.
    EXPECT_EQ(cp->Sede()->Nazione(), QStringLiteral("IT"));
    auto cc = h->CessionarioCommittente();
    // Both name columns make up the company name. Here the second is empty, and the outer blanks
    // of the first are gone, with none left at the end.
    EXPECT_EQ(cc->DatiAnagrafici()->Anagrafica()->Denominazione(), QStringLiteral("Bar Centrale"));
    EXPECT_EQ(cc->DatiAnagrafici()->Anagrafica()->Cognome(), QString());
    // A Null fiscal country stays empty and is not taken to be IT, while the VAT number itself is
    // still passed on, trimmed.
    EXPECT_EQ(cc->DatiAnagrafici()->IdFiscaleIVA()->IdPaese(), QString());
    EXPECT_EQ(cc->DatiAnagrafici()->IdFiscaleIVA()->IdCodice(), QStringLiteral("09876543210"));
    // The record does have a fiscal code, but for a company with a VAT number it is left out.
    EXPECT_EQ(cc->DatiAnagrafici()->CodiceFiscale(), QString());
    EXPECT_EQ(cc->Sede()->CAP(), QStringLiteral("00100"));
    EXPECT_EQ(cc->Sede()->Comune(), QStringLiteral("Roma"));
    EXPECT_EQ(cc->Sede()->Indirizzo(), QStringLiteral("Via Appia 1"));
    EXPECT_EQ(cc->Sede()->Provincia(), QStringLiteral("RM"));
    EXPECT_EQ(cc->Sede()->Nazione(), QStringLiteral("IT"));

    // A private person (the company flag left at its default), in liquidation now.
    ctx.Azienda.SocioUnico = false;
    ctx.Azienda.InLiquidazione = true;
    // One second on, so that the sending number changes from ...426 to ...428 and the second
    // header can be told from the first.
    clock.set(QDateTime(QDate(2026, 1, 15), QTime(10, 0, 1)));
    const qint32 privato = cliente({{"CLI_RAGSOC", QStringLiteral("Rossi")}, {"CLI_RAGSOC2", QStringLiteral(" Anna ")},
                                   {"CLI_FATELE", -1}, {"CLI_IDUNI", QStringLiteral("ABC1234")},
                                   {"CLI_PARTIVA", QStringLiteral("  ")}, {"CLI_CODFIS", QStringLiteral(" RSSNNA80A41H501X ")},
                                   {"CLI_NAZIONE", QVariant()}});
    // Without the company flag the first name column becomes the surname and the second the given
    // name, and the company name stays empty.
    ASSERT_TRUE(gather(privato, emetti));
    h = fe().FatturaElettronicaHeader();
    EXPECT_EQ(h->DatiTrasmissione()->ProgressivoInvio(), QStringLiteral("610144428"));
    EXPECT_EQ(h->CedentePrestatore()->IscrizioneRea()->SocioUnico(), QStringLiteral("SM"));
    EXPECT_EQ(h->CedentePrestatore()->IscrizioneRea()->StatoLiquidazione(), QStringLiteral("LS"));
    cc = h->CessionarioCommittente();
    EXPECT_EQ(cc->DatiAnagrafici()->Anagrafica()->Cognome(), QStringLiteral("Rossi"));
    EXPECT_EQ(cc->DatiAnagrafici()->Anagrafica()->Nome(), QStringLiteral("Anna"));
    EXPECT_EQ(cc->DatiAnagrafici()->Anagrafica()->Denominazione(), QString());
    // A VAT number of blanks only counts as none, so the fiscal code identifies the customer
    // instead.
    EXPECT_EQ(cc->DatiAnagrafici()->CodiceFiscale(), QStringLiteral("RSSNNA80A41H501X"));
    EXPECT_EQ(cc->DatiAnagrafici()->IdFiscaleIVA()->IdCodice(), QString());
    EXPECT_EQ(cc->Sede()->Nazione(), QString());

    // A foreign company typed in small letters: the country codes in the
    // table's capitals, and the postcode every foreign address gets.
    const qint32 estero = cliente({{"CLI_RAGSOC", QStringLiteral("Müller GmbH")}, {"CLI_ISAZIENDA", -1},
                                  {"CLI_FATELE", -1}, {"CLI_IDUNI", QStringLiteral("XXXXXXX")},
                                  {"CLI_PARTIVA", QStringLiteral("123456789")}, {"CLI_RESFISC", QStringLiteral("de")},
                                  {"CLI_CAP", QStringLiteral("80331")}, {"CLI_CITTA", QStringLiteral("München")},
                                  {"CLI_NAZIONE", QStringLiteral(" de")}});
    // The code XXXXXXX goes through like any seven-character code. The record's postcode 80331 is
    // replaced by 00000, and " de" is both trimmed and put in capitals.
    ASSERT_TRUE(gather(estero, emetti));
    cc = fe().FatturaElettronicaHeader()->CessionarioCommittente();
    EXPECT_EQ(cc->DatiAnagrafici()->IdFiscaleIVA()->IdPaese(), QStringLiteral("DE"));
    EXPECT_EQ(cc->Sede()->Nazione(), QStringLiteral("DE"));
    EXPECT_EQ(cc->Sede()->CAP(), QStringLiteral("00000"));
    EXPECT_EQ(cc->Sede()->Comune(), QStringLiteral("München"));
    EXPECT_TRUE(driver.pagine.isEmpty());
}

TEST_F(GatheringTest, PublicAdministrationReferences)
{
    // A six-character code, so each gathering in this test opens the order page directly.
    const qint32 pa = clienteFe(QStringLiteral("UFY9MH"), QVariant());

    // The document's contract is offered on the order page, and after the
    // confirmation it is the only reference, keeping the document's item
    // number (the page has no box for it).
    struct Visto { bool op0, op1, op2; QString numero, data, commessa, cup, cig; };
    // Filled by the guarda lambda while the page is open; the fields hold what was offered before
    // the test typed anything.
    Visto visto;
    auto guarda = [&visto](frmDatoFe &d) {
        visto = {Controllo<QRadioButton>(d, "opTipoOrdine0")->isChecked(),
                 Controllo<QRadioButton>(d, "opTipoOrdine1")->isChecked(),
                 Controllo<QRadioButton>(d, "opTipoOrdine2")->isChecked(),
                 Controllo<QLineEdit>(d, "txNumeroDoc")->text(),
                 Controllo<CheckedDateEdit>(d, "dpDataDocumento")->value()
                     ? Controllo<CheckedDateEdit>(d, "dpDataDocumento")->value()->toString(Qt::ISODate)
                     : QStringLiteral("none"),
                 Controllo<QLineEdit>(d, "txCodiceCommessaConvenzione")->text(),
                 Controllo<QLineEdit>(d, "txCodiceCUP")->text(),
                 Controllo<QLineEdit>(d, "txCodiceCIG")->text()};
    };
    // Capturing locals by reference is fine here, because the action runs inside the gather call
    // below, while they still exist.
    driver.queue([&](frmDatoFe &d) {
        guarda(d);
        EXPECT_EQ(Controllo<QLabel>(d, "lbCliente")->text(), QStringLiteral("Bar Centrale snc"));
        EXPECT_EQ(Controllo<QLabel>(d, "lbMessaggio")->text(), QStringLiteral("Emissione Fattura"));
        EXPECT_FALSE(Controllo<QFrame>(d, "picDestPec")->isVisible());
        // Only the CUP is changed, so the result shows typed data winning (CUP999) next to
        // untouched values from the document.
        Controllo<QLineEdit>(d, "txCodiceCUP")->setText(QStringLiteral("CUP999"));
        d.cmdConfermaOrdine_Click();
    });
    bool emetti = false;
    ASSERT_TRUE(gather(pa, emetti, documento(QStringLiteral("contratto"))));
    EXPECT_TRUE(emetti);
    EXPECT_FALSE(visto.op0);
    EXPECT_TRUE(visto.op1);
    EXPECT_EQ(visto.numero, QStringLiteral("ORD-7"));
    EXPECT_EQ(visto.data, QStringLiteral("2024-02-20"));
    EXPECT_EQ(visto.commessa, QStringLiteral("COMM-1"));
    EXPECT_EQ(visto.cup, QStringLiteral("CUP123"));
    EXPECT_EQ(visto.cig, QStringLiteral("CIG456"));
    // The reference belongs to exactly one of the three lists, so the other two have to be empty.
    EXPECT_EQ(generali().DatiOrdineAcquisto()->Count(), 0);
    EXPECT_EQ(generali().DatiConvenzione()->Count(), 0);
    ASSERT_EQ(generali().DatiContratto()->Count(), 1);
    auto c = generali().DatiContratto()->Item(1);
    EXPECT_EQ(c->IdDocumento(), QStringLiteral("ORD-7"));
    EXPECT_EQ(c->Data(), QStringLiteral("2024-02-20"));
    EXPECT_EQ(c->NumItem(), QStringLiteral("3"));
    EXPECT_EQ(c->CodiceCommessaConvenzione(), QStringLiteral("COMM-1"));
    EXPECT_EQ(c->CodiceCUP(), QStringLiteral("CUP999"));
    EXPECT_EQ(c->CodiceCIG(), QStringLiteral("CIG456"));

    // The user turns the reference into an order without a date: the
    // contract's item number does not follow it.
    driver.queue([](frmDatoFe &d) {
        // Only the kind and the date change. The number ORD-7 is kept because it stands in its
        // box, but the item number has no box and is bound to the contract, so it is lost.
        Controllo<QRadioButton>(d, "opTipoOrdine0")->setChecked(true);
        Controllo<CheckedDateEdit>(d, "dpDataDocumento")->clear();
        d.cmdConfermaOrdine_Click();
    });
    ASSERT_TRUE(gather(pa, emetti, documento(QStringLiteral("contratto"))));
    ASSERT_EQ(generali().DatiOrdineAcquisto()->Count(), 1);
    EXPECT_EQ(generali().DatiContratto()->Count(), 0);
    EXPECT_EQ(generali().DatiOrdineAcquisto()->Item(1)->NumItem(), QString());
    EXPECT_EQ(generali().DatiOrdineAcquisto()->Item(1)->Data(), QString());
    EXPECT_EQ(generali().DatiOrdineAcquisto()->Item(1)->IdDocumento(), QStringLiteral("ORD-7"));

    // A kind spelt in another case, no document, or a document that does not
    // exist: an empty page, the date unset; the convention kind maps to its list.
    struct Caso { const char *nome; qint32 idTesDoc; const char *opzione; const char *numero; };
    // The documents are inserted while this table is built, before the first run. An empty option
    // means that the page should open blank with the order kind preselected.
    const Caso casi[] = {
        {"kind in other case", documento(QStringLiteral("Contratto")), "", ""},
        {"no document", 0, "", ""},
        {"missing document", 9999, "", ""},
        {"convention", documento(QStringLiteral("commessa/convenzione"), "CONV-2"), "2", "CONV-2"},
        {"order", documento(QStringLiteral("ordine di acquisto"), "OA-1"), "0", "OA-1"},
    };
    for (const Caso &k : casi) {
        SCOPED_TRACE(k.nome);
        driver.queue([&](frmDatoFe &d) {
            guarda(d);
            // Needed in the blank cases, since the page does not close without a number. guarda
            // has already read the offered one by then.
            Controllo<QLineEdit>(d, "txNumeroDoc")->setText(QStringLiteral("N1"));
            d.cmdConfermaOrdine_Click();
        });
        // A fresh dialog every time: the option of an earlier run is gone.
        ASSERT_TRUE(gather(pa, emetti, k.idTesDoc));
        // Compares what the page showed on opening, not the N1 typed afterwards.
        EXPECT_EQ(visto.numero, QLatin1String(k.numero));
        if (*k.opzione == '2')
            EXPECT_TRUE(visto.op2);
        else
            EXPECT_TRUE(visto.op0);
        // Only the blank pages are checked for a missing date and empty codes; the other two rows
        // carry the document's values.
        if (!*k.opzione) {
            EXPECT_EQ(visto.data, QStringLiteral("none"));
            EXPECT_EQ(visto.cig + visto.cup + visto.commessa, QString());
        }
    }
    // The model still holds the last case, an order that stayed an order, so the document's item
    // number 3 is kept this time.
    EXPECT_EQ(generali().DatiOrdineAcquisto()->Item(1)->NumItem(), QStringLiteral("3"));
    EXPECT_EQ(driver.senzaRisposta, 0);
    EXPECT_EQ(driver.rimastoAperto, 0);
}

TEST_F(GatheringTest, FailuresAreReportedAndStopTheIssue)
{
    // A customer record that refuses the update: the failure is reported,
    // not announced as an update, and the issue stops.
    const qint32 id = clienteFe(QStringLiteral("0000000"), QStringLiteral("nope"));
    // Makes each update of CLIENTI fail while the object lives, so the write-back after the
    // confirmed page hits an error. The customer is created before it.
    Guasto guasto(db, QStringLiteral("BEFORE UPDATE ON CLIENTI"));
    driver.queue(confermaPec("ABC1234", ""));
    bool emetti = true;
    EXPECT_FALSE(gather(id, emetti));
    EXPECT_FALSE(emetti);
    // Exactly one message: the error report, without the usual notice that the customer was
    // updated.
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_TRUE(MsgBoxRecorder::instance().last().text.startsWith(QStringLiteral("Errore 3146: ")));
    EXPECT_TRUE(MsgBoxRecorder::instance().last().text.contains(QStringLiteral("guasto")));
    EXPECT_TRUE(MsgBoxRecorder::instance().last().text.endsWith(QStringLiteral(") nella procedura CheckDatiFE")));
    EXPECT_EQ(MsgBoxRecorder::instance().last().buttonSet, MsgBoxStyle::kOk);
    EXPECT_EQ(MsgBoxRecorder::instance().last().icon, 0);
    // The typed code has not reached the record.
    EXPECT_EQ(stored(id, "CLI_IDUNI"), QStringLiteral("0000000"));

    // The order page cannot show a stored date that is no date.
    fatt.FE().FatturaElettronicaBody()->DatiGenerali()->DatiContratto()->Add(
        QStringLiteral("C1"), QStringLiteral("31/02/2024"), QString(), QString(), QString(), QString());
    try {
        // Called directly and not through the gathering, which would turn the error into a message
        // box. This way the exception reaches the test and its number can be checked.
        fatt.DatoFe().ShowOrdine(fatt.FE().FatturaElettronicaBody().get(), QStringLiteral("x"), QStringLiteral("y"));
        ADD_FAILURE() << "no error";
    } catch (const AppError &e) {
        EXPECT_EQ(e.number(), Errori::kTipoNonCorrispondente);
    }
    // The only opening so far is the recipient page of the first half, so the order page failed
    // before it was shown.
    EXPECT_TRUE(driver.pagine.endsWith(QStringLiteral("PEC")));
    EXPECT_EQ(driver.pagine.size(), 1);
}

// Uses show() and calls the click handlers itself. Nothing waits in a modal loop here, so each
// step can be checked right after the call.
TEST_F(GatheringTest, DataDialogConfirmAndCancel)
{
    frmDatoFe &d = fatt.DatoFe();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Dati Fattura Elettronica"));
    const QString lunghezza = QString::fromUtf8(frmDatoFeTesti::kLunghezzaCodice);
    const QString mail = QString::fromUtf8(frmDatoFeTesti::kMailNonValida);
    struct Caso { const char *codice, *pec; const char *messaggio; };
    // L stands for the length message, M for the mail message, nullptr for acceptance. A trimmed
    // code that is not empty must have six or seven characters, and a valid PEC does not rescue a
    // wrong length. The PEC is looked at only when the code is empty, which is why "1234567"
    // passes with "x".
    const Caso casi[] = {
        {"12345", "a@bcd.it", "L"},
        {"123456", "", nullptr},
        {"1234567", "x", nullptr},
        {"12345678", "a@bcd.it", "L"},
        {" 12345 ", "a@bcd.it", "L"},   // five characters once the blanks go
        {"", "", "M"},
        {"   ", "x", "M"},
        {"", "cliente@pec.it", nullptr},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.codice);
        MsgBoxRecorder::instance().clear();
        // Cancelling first empties the Tag, so an OK left by the row before cannot pass for this
        // row's result.
        d.cmdAnnulla_Click();
        Controllo<QLineEdit>(d, "txDestinazione")->setText(QString::fromUtf8(c.codice));
        Controllo<QLineEdit>(d, "txPEC")->setText(QString::fromUtf8(c.pec));
        d.show();
        d.cmdConfermaDestPec_Click();
        if (c.messaggio) {
            EXPECT_TRUE(d.isVisible());
            // A refused confirmation keeps the dialog open and leaves no result behind.
            EXPECT_EQ(d.Tag(), QString());
            EXPECT_EQ(MsgBoxRecorder::instance().texts(), QStringList{*c.messaggio == 'L' ? lunghezza : mail});
            EXPECT_EQ(MsgBoxRecorder::instance().last().buttonSet, MsgBoxStyle::kOk);
            EXPECT_EQ(MsgBoxRecorder::instance().last().icon, 0);
        } else {
            EXPECT_FALSE(d.isVisible());
            EXPECT_EQ(d.Tag(), kOk);
            EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
        }
        // Refused rows are still on screen here; each row starts with a hidden dialog.
        d.hide();
    }

    MsgBoxRecorder::instance().clear();
    d.show();
    // Blanks only are no number. The same dialog accepts "7" straight afterwards, so a refusal
    // does not block a second try.
    Controllo<QLineEdit>(d, "txNumeroDoc")->setText(QStringLiteral("   "));
    d.cmdConfermaOrdine_Click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(MsgBoxRecorder::instance().texts(),
              QStringList{QString::fromUtf8(frmDatoFeTesti::kNumeroObbligatorio)});
    Controllo<QLineEdit>(d, "txNumeroDoc")->setText(QStringLiteral("7"));
    d.cmdConfermaOrdine_Click();
    EXPECT_EQ(d.Tag(), kOk);
    EXPECT_FALSE(d.isVisible());
    // The boxes limit the input themselves: 20 characters for the number, 100 for the job or
    // convention code, 15 each for CUP and CIG.
    EXPECT_EQ(Controllo<QLineEdit>(d, "txNumeroDoc")->maxLength(), 20);
    EXPECT_EQ(Controllo<QLineEdit>(d, "txCodiceCommessaConvenzione")->maxLength(), 100);
    EXPECT_EQ(Controllo<QLineEdit>(d, "txCodiceCUP")->maxLength(), 15);
    EXPECT_EQ(Controllo<QLineEdit>(d, "txCodiceCIG")->maxLength(), 15);

    // Cancelling leaves "" whatever the fields hold; the close box unloads.
    d.show();
    d.cmdAnnulla_Click();
    EXPECT_EQ(d.Tag(), QString());
    d.show();
    d.CmdAnnullaOrdine_Click();
    EXPECT_EQ(d.Tag(), QString());
    d.show();
    // Closing unloads the dialog, unlike the cancel buttons, so d must not be used from here on.
    // DatoFe() below builds a new one.
    d.close();
    EXPECT_FALSE(fatt.DatoFeCaricato());
    EXPECT_EQ(fatt.DatoFe().Tag(), QString());
}

TEST_F(GatheringTest, CloseBoxDuringTheGatheringIsACancel)
{
    const qint32 id = clienteFe(QStringLiteral("0000000"), QStringLiteral("nope"));
    // The typed code is valid on purpose: closing must throw it away just as the cancel button
    // does.
    driver.queue([](frmDatoFe &d) {
        Controllo<QLineEdit>(d, "txDestinazione")->setText(QStringLiteral("ABC1234"));
        d.close();
    });
    bool emetti = true;
    EXPECT_FALSE(gather(id, emetti));
    EXPECT_FALSE(emetti);
    EXPECT_EQ(stored(id, "CLI_IDUNI"), QStringLiteral("0000000"));
    EXPECT_EQ(driver.pagine, QStringList{QStringLiteral("PEC")});
    EXPECT_EQ(driver.rimastoAperto, 0);
    // The closed dialog is gone; the next use gets a fresh one.
    EXPECT_FALSE(fatt.DatoFeCaricato());
    // Carries out the pending deletion now, so that the next DatoFe() would show if it still gave
    // the old dialog.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(fatt.DatoFe().Tag(), QString());
}

// The page looks at the lists one after the other and a later one overwrites the earlier: with a
// contract C1 and a convention V1 present, V1 is offered.
TEST_F(GatheringTest, OrderPageOffersTheLastKindInTheModel)
{
    auto g = fatt.FE().FatturaElettronicaBody()->DatiGenerali();
    g->DatiContratto()->Add(QStringLiteral("C1"), QStringLiteral("2024-01-10"), QString(), QString(),
                            QStringLiteral("CUPC"), QStringLiteral("CIGC"));
    g->DatiConvenzione()->Add(QStringLiteral("V1"), QString(), QString(), QStringLiteral("COMV"), QString(),
                              QStringLiteral("CIGV"));
    driver.queue([](frmDatoFe &d) {
        EXPECT_TRUE(Controllo<QRadioButton>(d, "opTipoOrdine2")->isChecked());
        EXPECT_EQ(Controllo<QLineEdit>(d, "txNumeroDoc")->text(), QStringLiteral("V1"));
        // The convention has no date: the contract's stays in the picker.
        ASSERT_TRUE(Controllo<CheckedDateEdit>(d, "dpDataDocumento")->value().has_value());
        EXPECT_EQ(*Controllo<CheckedDateEdit>(d, "dpDataDocumento")->value(), QDate(2024, 1, 10));
        EXPECT_EQ(Controllo<QLineEdit>(d, "txCodiceCommessaConvenzione")->text(), QStringLiteral("COMV"));
        // Empty text does overwrite, unlike an empty date: the contract's CUPC is gone because the
        // convention has no CUP.
        EXPECT_EQ(Controllo<QLineEdit>(d, "txCodiceCUP")->text(), QString());
        EXPECT_EQ(Controllo<QLineEdit>(d, "txCodiceCIG")->text(), QStringLiteral("CIGV"));
        EXPECT_TRUE(Controllo<QFrame>(d, "picOrdine")->isVisible());
        EXPECT_FALSE(Controllo<QFrame>(d, "picDestPec")->isVisible());
        d.CmdAnnullaOrdine_Click();
    });
    // Returns only once the page is closed, which the queued action does from within, so the Tag
    // can be read straight afterwards.
    fatt.DatoFe().ShowOrdine(fatt.FE().FatturaElettronicaBody().get(), QStringLiteral("Comune"),
                             QStringLiteral("Emissione Fattura"));
    EXPECT_EQ(fatt.DatoFe().Tag(), QString());
    EXPECT_EQ(driver.pagine, QStringList{QStringLiteral("ORDINE")});
}

// A gathered header, with a small body, written and checked against the
// official schema: a company, a private, a foreign and a public-administration
// customer.
TEST_F(GatheringTest, GatheredHeadersPassTheSchema)
{
    // The code is in small letters in the record, so this case also covers a stored value that is
    // not yet in its final form.
    const qint32 azienda = clienteFe(QStringLiteral("abc1234"), QVariant());
    const qint32 privato = cliente({{"CLI_RAGSOC", QStringLiteral("Rossi")}, {"CLI_RAGSOC2", QStringLiteral("Anna")},
                                   {"CLI_FATELE", -1}, {"CLI_IDUNI", QString()}, {"CLI_CODFIS", QStringLiteral("RSSNNA80A41H501X")},
                                   {"CLI_CAP", QStringLiteral("10121")}, {"CLI_CITTA", QStringLiteral("Torino")},
                                   {"CLI_INDIRIZZO", QStringLiteral("Via Verdi 3")}, {"CLI_PROVINCIA", QStringLiteral("TO")},
                                   {"CLI_NAZIONE", QStringLiteral("IT")}});
    // Starts with zeros and an implausible PEC, so the recipient page opens. The six characters
    // typed there make it a public administration and bring up the order page as well.
    const qint32 pa = clienteFe(QStringLiteral("0000000"), QStringLiteral("?"));
    const qint32 estero = cliente({{"CLI_RAGSOC", QStringLiteral("Dupont SA")}, {"CLI_ISAZIENDA", -1},
                                  {"CLI_FATELE", -1}, {"CLI_IDUNI", QStringLiteral("XXXXXXX")},
                                  {"CLI_PARTIVA", QStringLiteral("12345678901")}, {"CLI_RESFISC", QStringLiteral("fr")},
                                  {"CLI_CAP", QStringLiteral("F-75001")}, {"CLI_CITTA", QStringLiteral("Paris")},
                                  {"CLI_INDIRIZZO", QStringLiteral("Rue de Rivoli 1")}, {"CLI_NAZIONE", QStringLiteral("fr")}});
    // Two answers suffice for four customers, because the other three have a usable or an empty
    // code and open no page.
    driver.queue(confermaPec(" ufy9mh ", ""));
    driver.queue(confermaOrdine("ORD/2024-7"));
    int n = 0;
    // The public administration comes last, so that after the loop the model still holds its
    // header for the final checks.
    for (qint32 id : {azienda, privato, estero, pa}) {
        SCOPED_TRACE(id);
        bool emetti = false;
        ASSERT_TRUE(gather(id, emetti, documento(QStringLiteral("ordine di acquisto"))));
        ASSERT_TRUE(emetti);
        auto body = fe().FatturaElettronicaBody();
        // Just enough of a body for the schema: document type, currency, date and number, one line
        // and one tax summary.
        auto doc = body->DatiGenerali()->DatiGeneraliDocumento();
        doc->setTipoDocumento(QStringLiteral("TD01"));
        doc->setDivisa(QStringLiteral("EUR"));
        doc->setData(QStringLiteral("2026-01-15"));
        doc->setNumero(QStringLiteral("15"));
        body->DatiBeniServizi()->DettaglioLinee()->Add(1, QString(), nullptr, QStringLiteral("Martello"), 1, QString(),
                                                       QString(), QString(), 10, nullptr, Currency::fromUnits(10), 22,
                                                       QString(), QString(), QString(),
                                                       std::make_shared<AltriDatiGestionaliType>());
        // The summary has to match the single line: 10.00 at 22 per cent gives 2.20 tax.
        body->DatiBeniServizi()->DatiRiepilogo()->Add(22, QString(), Currency(), Currency(), Currency::fromUnits(10),
                                                      Currency::fromDouble(2.2), QStringLiteral("I"), QString());
        QString step;
        const QString xml = FeXmlWriter(step).Build(fe().FatturaElettronicaHeader().get(), body.get());
        const QString file = QDir(TestEnv::dataFolder()).filePath(QStringLiteral("gathered%1.xml").arg(++n));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml.toUtf8());
        // Closing writes out what is still buffered; the schema check below opens the file by
        // name.
        f.close();
        // Empty text means that the file has no schema errors; otherwise the message appears in
        // the test output.
        EXPECT_EQ(FeInvoices::schemaErrors(file), QString());
    }
    EXPECT_EQ(dt().FormatoTrasmissione(), QStringLiteral("FPA12"));
    EXPECT_EQ(dt().CodiceDestinatario(), QStringLiteral("UFY9MH"));
    EXPECT_EQ(driver.pagine, (QStringList{QStringLiteral("PEC"), QStringLiteral("ORDINE")}));
}

} // namespace
