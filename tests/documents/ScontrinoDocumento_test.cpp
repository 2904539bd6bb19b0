// The receipt of a stored document on the fiscal printer: the calls it makes
// and their order (rows, gift rows, discounts, payments by means, the
// settings that change them), every answer of the printer reported for what
// it means, the state kept on the head before and after sending, and the
// retries: a refused receipt is sent again whole, a receipt whose answer was
// lost never without the user's word. Against a recording driver behind the
// real facade, and once against the simulated printer.
#include "data/modUpgrade.h"
#include "documents/ScontrinoDocumento.h"
#include "fiscal/DEMO.h"
#include "fiscal/Fiskora.h"
#include "fiscal/frmScontrinoDemo.h"
#include "fiscal/modFiskora.h"
#include "shell/ModIni.h"
#include "DocumentiDb.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <map>

namespace {

constexpr long kModello = 0;

// What the recording driver answers and what it was asked.
struct Registro
{
    QStringList chiamate;
    // Status of the n-th call (from 1); 0 for the others.
    std::map<int, long> risposte;
    // The n-th call throws a device error instead.
    int guastoAlla = 0;
    bool senzaOmaggio = false;      // the model lacks the gift line
    // Run at every call before it is recorded.
    std::function<void()> prima;
};

class Registratore : public FiscalDriver
{
public:
    Registratore(EcrState &s, Registro &r) : FiscalDriver(s), m_r(r) {}

    bool PrendeCodiceLotteria(MembroLotteria) const override { return true; }
    long VerificaRegistratoreConnesso() override { return 0; }

    long InviaAperturaScontrino(long n, const QString &lot) override
    {
        return esegui(QStringLiteral("Apertura(%1,%2)").arg(n).arg(lot));
    }
    long InviaRiga(float Qta, Currency Prezzo, int Reparto, const QString &Descrizione, Currency ScontoValore,
                   float Sconto) override
    {
        return esegui(QStringLiteral("Riga(%1|%2|%3|%4|%5|%6)")
                          .arg(double(Qta))
                          .arg(Prezzo.formatPlain(2))
                          .arg(Reparto)
                          .arg(Descrizione, ScontoValore.formatPlain(2))
                          .arg(double(Sconto)));
    }
    long InviaRigaOmaggio() override
    {
        const long s = esegui(QStringLiteral("Omaggio"));
        if (m_r.senzaOmaggio)
            throw MembroNonSupportato("InviaRigaOmaggio");
        return s;
    }
    long InviaTotale(Currency Importo, const QString &TotType, int TotNum) override
    {
        return esegui(QStringLiteral("Totale(%1|%2|%3)").arg(Importo.formatPlain(2), TotType).arg(TotNum));
    }
    long InviaChiusuraScontrino(long n) override { return esegui(QStringLiteral("Chiusura(%1)").arg(n)); }

private:
    long esegui(const QString &chiamata)
    {
        if (m_r.prima)
            m_r.prima();
        m_r.chiamate << chiamata;
        const int n = int(m_r.chiamate.size());
        if (n == m_r.guastoAlla)
            throw AppError(Errori::kErroreIoPeriferica, QStringLiteral("porta chiusa dal dispositivo"));
        const auto it = m_r.risposte.find(n);
        return it == m_r.risposte.end() ? 0 : it->second;
    }

    Registro &m_r;
};

RigaDocumento riga(const char *descrizione, const char *codIva, double qta, qint64 centesimi, double sconto = 0,
                   bool visibile = true)
{
    RigaDocumento r;
    r.Descrizione = QString::fromUtf8(descrizione);
    r.CodIva = QString::fromUtf8(codIva);
    r.Quantita = qta;
    r.Prezzo = Currency::fromRaw(centesimi * 100);
    r.Sconto = sconto;
    r.Visibile = visibile;
    return r;
}

RigaScadenza rata(qint64 centesimi, bool pagato, bool elettronico)
{
    RigaScadenza s;
    s.Importo = Currency::fromRaw(centesimi * 100);
    s.Pagato = pagato;
    s.Elettronico = elettronico;
    return s;
}

class ScontrinoTest : public DocumentiDb
{
protected:
    void SetUp() override
    {
        DocumentiDb::SetUp();
        SetPercorsoIniDati(ini());
        StatoFiscale(ctx).EcrConnesso = true;
        salvato = RegistraDriver(kModello, [this](EcrState &s) { return std::make_unique<Registratore>(s, reg); });
        fiskora.setModelloRegistratore(kModello);
        ASSERT_NE(fiskora.driver(), nullptr);
        ctx.reg = &fiskora;
        db.exec(QStringLiteral("UPDATE IVA SET IV_REPARTO=1 WHERE IV_CODICE='22'"));
        db.exec(QStringLiteral("UPDATE IVA SET IV_REPARTO=2 WHERE IV_CODICE='10'"));
        MsgBoxRecorder::instance().clear();
    }
    void TearDown() override
    {
        RegistraDriver(kModello, salvato);
        SetPercorsoIniDati(QString());
    }

    static QString ini() { return QDir(TestEnv::dataFolder()).filePath(QStringLiteral("Quindaro.ini")); }
    static void scriviIni(const QByteArray &testo)
    {
        QFile f(ini());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(testo);
    }

    // A receipt head stored as the issue commits it, and the document as values.
    Documento registra(std::vector<RigaDocumento> righe, std::vector<RigaScadenza> rate)
    {
        db.exec(QStringLiteral("INSERT INTO TESDOC (TD_TIPO, TD_NUMERO, TD_TOTALE) VALUES ('S', 7, 9.5)"));
        Documento d;
        d.Testata.Tipo = QStringLiteral("S");
        d.Testata.Id = db.scalar(QStringLiteral("SELECT max(TD_ID) FROM TESDOC")).toLongLong();
        d.Testata.Numero = 7;
        d.Testata.DataDocumento = QDate(2026, 12, 17);
        d.Totali.Totale = Currency::fromRaw(95000);
        d.Stato.CodiceLotteriaDoc = QStringLiteral("ABCD1234");
        d.Righe = std::move(righe);
        for (size_t i = 0; i < rate.size(); ++i)
            d.Scadenze[i] = rate[i];
        return d;
    }
    // Bread, a gift of it, milk with a discount, paid cash: six calls.
    Documento semplice()
    {
        return registra({riga("Pane", "22", 2, 150), riga("Pane in omaggio", "OS", 1, 150),
                         riga("Latte", "10", 1, 120, 10)},
                        {rata(450, true, false)});
    }

    QVariant statoSalvato(const Documento &d)
    {
        return db.scalar(QStringLiteral("SELECT TD_STATOSCONTRINO FROM TESDOC WHERE TD_ID=?"), {d.Testata.Id});
    }

    EsitoScontrino emetti(const Documento &d, bool nuovo = true) { return ScontrinoDocumento(ctx).Emetti(d, nuovo); }

    Registro reg;
    Fiskora fiskora{ctx};
    DriverFactory salvato;
};

} // namespace

// Every visible row in order, the gift row as a gift mark on the line before
// it, discounts as percentages, one payment per instalment of positive amount
// by its means; the settings change the gift code and the unpaid kind.
TEST_F(ScontrinoTest, CallsFollowTheRowsAndTheInstalments)
{
    const QString x60(60, QLatin1Char('X'));
    struct Caso
    {
        const char *nome;
        QByteArray impostazioni;
        const char *omaggio;    // what the row with code " OS " becomes
        const char *nonPagato;  // the kind of the unpaid instalment
    };
    const Caso casi[] = {
        {"no settings", "", "Omaggio", "Totale(2.00|N|0)"},
        {"XML7 present and empty", "[CONFIG]\r\nXML7=\r\n", "Omaggio", "Totale(2.00|CM|0)"},
        {"XML7 on", "[CONFIG]\r\nXML7=1\r\n", "Omaggio", "Totale(2.00|CM|0)"},
        {"another gift code", "[CONFIG]\r\nCODIVAOMAGGIO=OM\r\n", "Riga(1|1.50|0|Omaggio|0.00|0)", "Totale(2.00|N|0)"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        scriviIni(c.impostazioni);
        reg = Registro();
        MsgBoxRecorder::instance().clear();
        const Documento d = registra(
            {riga("Pane", "22", 2, 150), riga("Omaggio", " OS ", 1, 150), riga("Tolta", "22", 5, 100, 0, false),
             riga("Latte", "10", 1, 120, 10), riga("Nota", "", 0, 0), riga(x60.toLatin1().constData(), "22", 1, 100)},
            {rata(500, true, true), rata(300, true, false), rata(0, true, false), rata(200, false, false),
             rata(-100, true, false)});
        QVariantList statiAlleChiamate;
        reg.prima = [&] { statiAlleChiamate << statoSalvato(d); };

        const EsitoScontrino e = emetti(d);

        EXPECT_EQ(e.Esito, EsitoInvio::Stampato);
        const QStringList attese = {QStringLiteral("Apertura(0,ABCD1234)"),
                                    QStringLiteral("Riga(2|1.50|1|Pane|0.00|0)"),
                                    QString::fromUtf8(c.omaggio),
                                    QStringLiteral("Riga(1|1.20|2|Latte|0.00|10)"),
                                    QStringLiteral("Riga(0|0.00|0|Nota|0.00|0)"),
                                    QStringLiteral("Riga(1|1.00|1|") + x60.left(50) + QStringLiteral("|0.00|0)"),
                                    QStringLiteral("Totale(5.00|R|0)"),
                                    QStringLiteral("Totale(3.00|C|0)"),
                                    QString::fromUtf8(c.nonPagato),
                                    QStringLiteral("Chiusura(0)")};
        EXPECT_EQ(reg.chiamate, attese);
        // On disk as "being sent" before the printer heard anything, printed after.
        ASSERT_FALSE(statiAlleChiamate.isEmpty());
        EXPECT_EQ(statiAlleChiamate.first().toInt(), int(StatoScontrino::InInvio));
        EXPECT_EQ(statoSalvato(d).toInt(), int(StatoScontrino::Stampato));
        EXPECT_FALSE(db.scalar(QStringLiteral("SELECT TD_INVIOSCONTRINO FROM TESDOC WHERE TD_ID=?"), {d.Testata.Id})
                         .isNull());
        EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join('\n').toStdString();

        // Confirming the printed receipt again prints nothing, whatever the caller believes.
        reg.chiamate.clear();
        EXPECT_EQ(emetti(d, false).Esito, EsitoInvio::NonDovuto);
        EXPECT_EQ(emetti(d, true).Esito, EsitoInvio::NonDovuto);
        EXPECT_TRUE(reg.chiamate.isEmpty());
    }
}

// The first answer that is not "done" stops the receipt. A plain refusal up
// to the rows leaves no receipt: reported as not issued, to be sent again.
// A lost answer, or any failure from the payments on, leaves the outcome
// unknown: the user is asked and, answering later (the default), the state
// stays "being sent".
TEST_F(ScontrinoTest, EveryAnswerOfThePrinterIsReportedForWhatItMeans)
{
    struct Caso
    {
        const char *nome;
        int chiamata;          // the call that fails (1 opening ... 6 closing)
        long stato;            // its status; -1 a device error thrown; -2 the gift line missing
        EsitoInvio esito;
        StatoScontrino salvato;
        const char *testo;     // part of the first message
    };
    const Caso casi[] = {
        {"every call done", 0, 0, EsitoInvio::Stampato, StatoScontrino::Stampato, nullptr},
        {"opening timed out", 1, 60, EsitoInvio::Incerto, StatoScontrino::InInvio,
         "non ha risposto in tempo per l'apertura dello scontrino (codice 60)"},
        {"opening refused", 1, 40, EsitoInvio::NonEmesso, StatoScontrino::NonEmesso,
         "ha rifiutato l'apertura dello scontrino (codice 40)"},
        {"row not supported", 2, 300, EsitoInvio::NonEmesso, StatoScontrino::NonEmesso,
         "non supporta la riga 1 (Pane) (codice 300)"},
        {"gift line missing on the model", 3, -2, EsitoInvio::NonEmesso, StatoScontrino::NonEmesso,
         "non supporta la riga omaggio 2 (codice 300)"},
        {"row refused, paper out", 4, 30, EsitoInvio::NonEmesso, StatoScontrino::NonEmesso,
         "ha rifiutato la riga 3 (Latte) (codice 30)"},
        {"row with no answer", 4, 2, EsitoInvio::Incerto, StatoScontrino::InInvio,
         "non è arrivata una risposta valida del registratore per la riga 3 (Latte) (codice 2)"},
        {"payment refused", 5, 40, EsitoInvio::Incerto, StatoScontrino::InInvio,
         "ha rifiutato il pagamento CONTANTE di 4,50 (codice 40)"},
        {"closing timed out", 6, 60, EsitoInvio::Incerto, StatoScontrino::InInvio,
         "non ha risposto in tempo per la chiusura dello scontrino (codice 60)"},
        {"closing refused", 6, 20, EsitoInvio::Incerto, StatoScontrino::InInvio,
         "ha rifiutato la chiusura dello scontrino (codice 20)"},
        {"port failing at the closing", 6, -1, EsitoInvio::Incerto, StatoScontrino::InInvio,
         "per la chiusura dello scontrino (codice 1): porta chiusa dal dispositivo"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        reg = Registro();
        if (c.stato == -1)
            reg.guastoAlla = c.chiamata;
        else if (c.stato == -2)
            reg.senzaOmaggio = true;
        else if (c.chiamata > 0)
            reg.risposte[c.chiamata] = c.stato;
        MsgBoxRecorder::instance().clear();
        const Documento d = semplice();

        const EsitoScontrino e = emetti(d);

        EXPECT_EQ(e.Esito, c.esito);
        EXPECT_EQ(statoSalvato(d).toInt(), int(c.salvato));
        EXPECT_EQ(reg.chiamate.size(), c.chiamata ? c.chiamata : 6) << reg.chiamate.join(' ').toStdString();
        EXPECT_EQ(e.riuscito(), c.esito == EsitoInvio::Stampato);
        const QStringList testi = MsgBoxRecorder::instance().texts();
        if (!c.testo) {
            EXPECT_TRUE(testi.isEmpty()) << testi.join('\n').toStdString();
            continue;
        }
        ASSERT_FALSE(testi.isEmpty());
        EXPECT_TRUE(testi.last().contains(QString::fromUtf8(c.testo))) << testi.last().toStdString();
        EXPECT_EQ(e.Messaggio, testi.last());
        if (c.esito == EsitoInvio::Incerto) {
            EXPECT_TRUE(testi.last().contains(QStringLiteral("L'esito dello scontrino è sconosciuto")));
            EXPECT_TRUE(testi.last().contains(QStringLiteral("l'ultimo scontrino emesso (numero, ora e totale)")));
            EXPECT_EQ(MsgBoxRecorder::instance().last().buttonSet, MsgBoxStyle::kYesNoCancel);
        } else {
            EXPECT_TRUE(testi.last().contains(QStringLiteral("non è stato emesso")));
            EXPECT_TRUE(testi.last().contains(QStringLiteral("confermare di nuovo il documento")));
        }
        if (c.stato == -2) {   // the facade's own word comes first
            EXPECT_EQ(testi.first(), QStringLiteral("Riga omaggio: funzione non supportata"));
        }
    }
}

// The answer to the closing is lost: confirming the document again sends
// nothing, even when the caller takes it for new, until the user says what
// the printer shows.
TEST_F(ScontrinoTest, LostAnswerThenRetrySendsNothing)
{
    reg.risposte[6] = 60;
    const Documento d = semplice();
    ASSERT_EQ(emetti(d).Esito, EsitoInvio::Incerto);
    reg = Registro();

    for (bool nuovo : {false, true}) {
        MsgBoxRecorder::instance().clear();
        MsgBoxRecorder::instance().queue(MsgBoxAnswer::kCancel);
        EXPECT_EQ(emetti(d, nuovo).Esito, EsitoInvio::Incerto);
        EXPECT_TRUE(reg.chiamate.isEmpty());
        ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
        const QString testo = MsgBoxRecorder::instance().last().text;
        EXPECT_TRUE(testo.contains(QStringLiteral("documento n. 7 del 17/12/2026 (totale 9,50)"))) << testo.toStdString();
        EXPECT_TRUE(testo.contains(QStringLiteral("la sua chiusura non è stata confermata")));
        EXPECT_TRUE(testo.contains(QStringLiteral("memoria fiscale")));
        EXPECT_EQ(statoSalvato(d).toInt(), int(StatoScontrino::InInvio));
    }

    // The printer shows it: marked printed, and nothing is asked again.
    MsgBoxRecorder::instance().clear();
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kYes);
    EXPECT_EQ(emetti(d, false).Esito, EsitoInvio::Stampato);
    EXPECT_EQ(statoSalvato(d).toInt(), int(StatoScontrino::Stampato));
    EXPECT_EQ(emetti(d, false).Esito, EsitoInvio::NonDovuto);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_TRUE(reg.chiamate.isEmpty());
}

// The user finds no receipt on the printer: it is sent again once when he
// says so, or given up and never sent.
TEST_F(ScontrinoTest, AReceiptFoundMissingIsSentAgainOrGivenUp)
{
    struct Caso
    {
        const char *nome;
        int inviaDiNuovo;   // answer to the second question
        EsitoInvio esito;
        StatoScontrino salvato;
        int chiamate;
    };
    const Caso casi[] = {
        {"sent again", MsgBoxAnswer::kYes, EsitoInvio::Stampato, StatoScontrino::Stampato, 6},
        {"given up", MsgBoxAnswer::kNo, EsitoInvio::Annullato, StatoScontrino::Annullato, 0},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        reg = Registro();
        reg.risposte[1] = 60;
        const Documento d = semplice();
        MsgBoxRecorder::instance().clear();
        MsgBoxRecorder::instance().queue({MsgBoxAnswer::kNo, c.inviaDiNuovo});
        // Asked at once, right after the lost answer.
        EXPECT_EQ(emetti(d).Esito, c.esito);
        EXPECT_EQ(MsgBoxRecorder::instance().count(), 2);
        EXPECT_TRUE(MsgBoxRecorder::instance().last().text.contains(QStringLiteral("Inviare ora di nuovo")));
        EXPECT_EQ(statoSalvato(d).toInt(), int(c.salvato));
        EXPECT_EQ(reg.chiamate.size(), 1 + c.chiamate);

        reg.chiamate.clear();
        MsgBoxRecorder::instance().clear();
        EXPECT_EQ(emetti(d, false).Esito, EsitoInvio::NonDovuto);
        EXPECT_TRUE(reg.chiamate.isEmpty());
        EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
    }
}

// A refused receipt is sent again, whole, by the next confirmation; with the
// printer switched off meanwhile it waits; with "no scontrino" it is given up.
TEST_F(ScontrinoTest, ARefusedReceiptIsSentAgainWhole)
{
    reg.risposte[4] = 30;
    const Documento d = semplice();
    ASSERT_EQ(emetti(d).Esito, EsitoInvio::NonEmesso);
    reg = Registro();

    StatoFiscale(ctx).EcrConnesso = false;
    EXPECT_EQ(emetti(d, false).Esito, EsitoInvio::NonDovuto);
    EXPECT_TRUE(reg.chiamate.isEmpty());
    EXPECT_EQ(statoSalvato(d).toInt(), int(StatoScontrino::NonEmesso));

    StatoFiscale(ctx).EcrConnesso = true;
    MsgBoxRecorder::instance().clear();
    EXPECT_EQ(emetti(d, false).Esito, EsitoInvio::Stampato);
    EXPECT_EQ(reg.chiamate.size(), 6);
    EXPECT_EQ(reg.chiamate.first(), QStringLiteral("Apertura(0,ABCD1234)"));
    EXPECT_EQ(reg.chiamate.last(), QStringLiteral("Chiusura(0)"));
    EXPECT_EQ(statoSalvato(d).toInt(), int(StatoScontrino::Stampato));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);

    // Confirmed again with "no scontrino" instead: given up, never sent.
    reg = Registro();
    reg.risposte[1] = 40;
    Documento rifiutato = semplice();
    ASSERT_EQ(emetti(rifiutato).Esito, EsitoInvio::NonEmesso);
    reg.chiamate.clear();
    rifiutato.Opzioni.NoScontrino = true;
    EXPECT_EQ(emetti(rifiutato, false).Esito, EsitoInvio::Annullato);
    rifiutato.Opzioni.NoScontrino = false;
    EXPECT_EQ(emetti(rifiutato, false).Esito, EsitoInvio::NonDovuto);
    EXPECT_TRUE(reg.chiamate.isEmpty());
    EXPECT_EQ(statoSalvato(rifiutato).toInt(), int(StatoScontrino::Annullato));
}

// No receipt is due: nothing is sent, nothing shown, no state written.
TEST_F(ScontrinoTest, NothingIsSentWhenNoReceiptIsDue)
{
    struct Caso
    {
        const char *nome;
        const char *tipo;
        bool nuovo;
        bool noScontrino;
        bool connesso;
    };
    const Caso casi[] = {
        {"an invoice", "F", true, false, true},
        {"no scontrino ticked", "S", true, true, true},
        {"printer off", "S", true, false, false},
        {"a stored receipt issued again", "S", false, false, true},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        reg = Registro();
        MsgBoxRecorder::instance().clear();
        Documento d = semplice();
        d.Testata.Tipo = QString::fromLatin1(c.tipo);
        d.Opzioni.NoScontrino = c.noScontrino;
        StatoFiscale(ctx).EcrConnesso = c.connesso;
        EXPECT_EQ(emetti(d, c.nuovo).Esito, EsitoInvio::NonDovuto);
        EXPECT_TRUE(reg.chiamate.isEmpty());
        EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
        EXPECT_TRUE(statoSalvato(d).isNull());
    }
}

// Without a state on disk nothing goes to the printer: a document that is
// not stored, a caller still inside its transaction, a facade with no driver.
TEST_F(ScontrinoTest, NothingIsSentWithoutAStateOnDisk)
{
    Documento d = semplice();
    Documento assente = d;
    assente.Testata.Id = d.Testata.Id + 100;
    EXPECT_EQ(emetti(assente).Esito, EsitoInvio::Errore);

    ASSERT_TRUE(ctx.Conn.begin());
    EXPECT_EQ(emetti(d).Esito, EsitoInvio::Errore);
    ASSERT_TRUE(ctx.Conn.rollback());
    EXPECT_TRUE(reg.chiamate.isEmpty());
    EXPECT_TRUE(statoSalvato(d).isNull());
    for (const QString &t : MsgBoxRecorder::instance().texts())
        EXPECT_TRUE(t.contains(QStringLiteral("non è stato inviato"))) << t.toStdString();

    // No driver for the model: the opening answers "not supported" and nothing went out.
    RegistraDriver(kModello, nullptr);
    Fiskora vuoto(ctx);
    vuoto.setModelloRegistratore(kModello);
    ASSERT_EQ(vuoto.driver(), nullptr);
    ctx.reg = &vuoto;
    MsgBoxRecorder::instance().clear();
    const EsitoScontrino e = emetti(d);
    EXPECT_EQ(e.Esito, EsitoInvio::NonEmesso);
    EXPECT_EQ(e.Stato, 300);
    EXPECT_EQ(statoSalvato(d).toInt(), int(StatoScontrino::NonEmesso));
    ctx.reg = &fiskora;
}

// The simulated printer prints the receipt: the gift taken off, the card
// and cash payments, the lottery code.
TEST_F(ScontrinoTest, TheSimulatedPrinterPrintsTheReceipt)
{
    RegistraDriver(kModello, salvato);
    Fiskora demo(ctx);
    demo.setModelloRegistratore(kModello);
    ASSERT_NE(dynamic_cast<DEMO *>(demo.driver()), nullptr);
    ctx.reg = &demo;
    MsgBoxRecorder::instance().clear();
    const Documento d = registra({riga("Pane", "22", 2, 150), riga("Omaggio", "OS", 1, 150), riga("Latte", "10", 1, 120)},
                                 {rata(100, true, true), rata(320, true, false)});

    EXPECT_EQ(emetti(d).Esito, EsitoInvio::Stampato);
    const QString t = StatoFiscale(ctx).Rotolo.Finestra().Testo();
    for (const char *parte : {"Pane", "OMAGGIO", "-3,00", "Latte", "TOTALE", "CARTE.CRED.", "CONTANTE", "ABCD1234"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(parte))) << parte << "\n" << t.toStdString();
    EXPECT_EQ(statoSalvato(d).toInt(), int(StatoScontrino::Stampato));
    ctx.reg = &fiskora;
}
