// TEMPORARY, DELETE AT MERGE: a bare stand-in of the Custom RT link, so that
// the command members can be built and tested before the real link is in
// the tree. It reads the settings the members use and hands every command to
// the exchange; the real link replaces all of it.
#include "fiscal/drivers/custom/CustomRtLink.h"

#include "fiscal/modFiskora.h"
#include "platform/Ansi.h"
#include "platform/MsgBox.h"

namespace {

// Lets the link be built without a printer: this exchange answers no command, and both factory
// functions below return it, while a test can pass its own exchange to the constructor. The link
// reads its settings once, from the section of its model, and owns the exchange. Each command
// leaves its answer in UltimaRisposta, which the next one overwrites, so Campo must be called
// before another command goes out. The RT mode, once found, is kept in the shared state and not
// asked for again.
class ScambioAssente : public CustomRtScambio
{
public:
    long InviaComando(CustomRtLink &driver, const QByteArray &, const QByteArray &, const QByteArray &, bool) override
    {
        // Without this, Campo could still read the answer to an earlier command after this one
        // failed.
        driver.UltimaRisposta.clear();
        return StatoEcr::NessunaRisposta;
    }
};

} // namespace

CustomRtScambio::~CustomRtScambio() = default;

std::unique_ptr<CustomRtScambio> CreaScambioCustomSeriale() { return std::make_unique<ScambioAssente>(); }
std::unique_ptr<CustomRtScambio> CreaScambioCustomTcp(CustomRtLink &) { return std::make_unique<ScambioAssente>(); }

CustomRtLink::CustomRtLink(EcrState &stato, long modello, std::unique_ptr<CustomRtScambio> scambio)
    : FiscalDriver(stato), m_modello(modello), m_scambio(std::move(scambio))
{
    const QString sezione = SezioneModello(modello);
    auto numero = [&](const char *chiave, const char *predefinito) {
        return int(ValEcr(ReadFiskoraIni(QString::fromLatin1(chiave), QString::fromLatin1(predefinito), sezione)));
    };
    m_imp.DEBUG = numero("DEBUG", "0") == 1;
    m_imp.DISPLAYON = numero("DISPLAYON", "0") == 1;
    m_imp.CLEAN_CHARS_LEVEL = numero("CLEAN_CHARS_LEVEL", "3");
    m_imp.APRI_CASSETTO = numero("APRI_CASSETTO", "0");
    m_imp.INTERMSGDELAY = std::max(1, numero("INTERMSGDELAY", "1"));
    m_imp.FISCLOSE_EXTEND = numero("FISCLOSE_EXTEND", "1") == 1;
    // The configured value is scaled by 100, so the default 5 is stored as 500.
    m_imp.DELAY_FISCLOSE = numero("DELAY_FISCLOSE", "5") * 100;
    const int generazione = numero("GENERAZIONE", "2");
    // Values outside 1 to 4 fall back to 2, so a setting of 5 gives 2, not 4.
    m_imp.GENERAZIONE = generazione >= 1 && generazione <= 4 ? generazione : 2;
    m_imp.PREFIXED_PAYMENTS = numero("PREFIXED_PAYMENTS", "1") == 1;
    m_imp.DESCR_TOTALI = numero("DESCR_TOTALI", "1") == 1;
    m_imp.PAYMENTS_ON_REFUND = numero("PAYMENTS_ON_REFUND", "1") == 1;
    // Unlike the flags tested with == 1, this one is on for any non-zero value: a setting of 2
    // turns it on but would leave PREFIXED_PAYMENTS off.
    m_imp.PREVIEW_IN_ANNULLASCO = numero("PREVIEW_IN_ANNULLASCO", "0") != 0;
    const int modo = numero("RESO_ANNULLO_MODE", "1");
    m_imp.RESO_ANNULLO_MODE = modo == 0 || modo == 1 ? modo : 1;
    m_imp.NO_TENDER_ON_REFUND = numero("NO_TENDER_ON_REFUND", "1") != 0;
    stato.DebugAttivo = m_imp.DEBUG;
}

CustomRtLink::~CustomRtLink() = default;

long CustomRtLink::InviaComando(const QByteArray &gruppo, const QByteArray &numero, const QByteArray &dati,
                                bool attendiRisposta)
{
    return m_scambio->InviaComando(*this, gruppo, numero, dati, attendiRisposta);
}

// Separates three outcomes: no connection gives NessunaRisposta with nothing sent, a failed
// exchange gives its own code, and an answer that does not begin with the expected bytes gives
// codiceDiverso. With "00" expected, "00" returns 0 and "01" returns codiceDiverso. An answer too
// short to compare counts as different, because Campo then returns an empty array.
long CustomRtLink::InviaComandoVerifica(const QByteArray &gruppo, const QByteArray &numero, const QByteArray &dati,
                                        const QByteArray &atteso, long codiceDiverso)
{
    if (!Collegato())
        return StatoEcr::NessunaRisposta;
    const long r = InviaComando(gruppo, numero, dati, true);
    if (r != 0)
        return r;
    return Campo(9, int(atteso.size())) == atteso ? 0 : codiceDiverso;
}

long CustomRtLink::VerificaStatoEcr() { return InviaComandoVerifica("1", "011", QByteArray(), "00", StatoEcr::Occupato); }

long CustomRtLink::ScriviDisplay(const QString &riga1, const QString &riga2)
{
    if (!m_imp.DISPLAYON)
        return 0;
    // Each line is padded or cut to exactly 20 characters, so the second one starts at character
    // 21 whatever the length of the first.
    return InviaComando("7", "007", ToAnsi(riga1.leftJustified(20, ' ', true) + riga2.leftJustified(20, ' ', true)));
}

void CustomRtLink::AvvisoBlocco()
{
    MsgBoxW(QStringLiteral("Registratore probabilmente in blocco."), MsgBoxStyle::kOk, ProgramTitle());
}

void CustomRtLink::Pausa(int centesimi) { DelayCs(centesimi); }

QByteArray CustomRtLink::Campo(int posizione, int lunghezza) const
{
    // Positions count from 1. Campo(9, 2) skips eight bytes and needs at least ten; a shorter
    // answer gives an empty array, never a partial field.
    if (posizione < 1 || lunghezza < 0 || UltimaRisposta.size() < posizione - 1 + lunghezza)
        return QByteArray();
    return UltimaRisposta.mid(posizione - 1, lunghezza);
}

QByteArray CustomRtLink::TestoStampante(const QString &testo, int limite) const
{
    QString t = testo;
    t = CleanPrinterText(t, m_imp.CLEAN_CHARS_LEVEL, false);
    QString pulito;
    // Drops the control characters, STX and ETX among them, which could otherwise be taken for the
    // frame's own delimiters.
    for (const QChar c : t)
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F)
            pulito += c;
    // Trimming comes before the cut, so leading spaces use up none of the limit. A negative limit
    // becomes 0, since left() with a negative length would return the whole text.
    return ToAnsi(pulito.trimmed().left(std::max(0, limite)));
}

bool CustomRtLink::Collegato() const { return m_scambio->Collegato(); }

long CustomRtLink::VerificaRegistratoreConnesso()
{
    // Called for its side effects, the RT mode and the serial number; its result does not stop the
    // check.
    IsRT();
    if (fNoTest)
        return 0;
    const long r = InviaComando("1", "009");
    if (r != 0)
        return r;
    return Campo(9, 2) == "00" ? 0L : long(StatoEcr::NonPronta);
}

QString CustomRtLink::GetSerialNo()
{
    if (InviaComando("1", "008") != 0)
        return QString();
    return FromAnsi(Campo(9, 10));
}

bool CustomRtLink::IsRT()
{
    if (Stato().ModoRT)
        return true;
    // A failure leaves ModoRT false, so the next call asks the printer again.
    if (InviaComando("1", "510") != 0)
        return false;
    Stato().ModoRT = true;
    const QString matricola = GetSerialNo();
    MatricolaEcr = matricola.isEmpty() ? QStringLiteral("-----------") : matricola;
    return Campo(5, 1) == "1";
}

QString CustomRtLink::Query(const QString &Comando) { return Comando + QStringLiteral(": ERR NOT_SUPPORTED"); }

void CustomRtLink::SetCommObj(Comm *port)
{
    // The base class keeps the port that CommObj() returns, while the exchange needs it for the
    // commands, so both must be given the same one.
    FiscalDriver::SetCommObj(port);
    m_scambio->SetCommObj(port);
}

Comm *CustomRtLink::CommObj() const { return FiscalDriver::CommObj(); }

long CustomRtLink::ImpostaDataOra() { return 0; }
