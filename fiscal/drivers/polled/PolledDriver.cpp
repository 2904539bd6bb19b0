// The command texts and sequences the two polled printers share.
#include "fiscal/drivers/polled/PolledDriver.h"

#include "fiscal/modFiskora.h"
#include "fiscal/protocol/Testi.h"
#include "platform/Ansi.h"

#include <QLocale>
#include <cmath>

namespace polled {

namespace {
QByteArray separatore() { return ToAnsi(QLocale().decimalPoint()); }

// Writes a count of the smallest units as a decimal number without group separators: 12345 with 2
// decimals gives 123, the separator and 45. The sign depends on the count, so a tiny negative
// already rounded to 0 carries no minus.
QByteArray cifre(long long unita, int decimali)
{
    long long scala = 1;
    for (int i = 0; i < decimali; ++i)
        scala *= 10;
    const bool negativo = unita < 0;
    // Negating in unsigned arithmetic keeps even the lowest long long defined, where a plain minus
    // would overflow.
    const unsigned long long a = negativo ? 0ULL - static_cast<unsigned long long>(unita) : unita;
    QByteArray out = negativo ? "-" : "";
    out += QByteArray::number(a / scala);
    // The remainder loses its leading zeros as a number, so it is padded back: 5 units with 2
    // decimals must end in 05, not 5.
    if (decimali > 0)
        out += separatore() + QByteArray::number(a % scala).rightJustified(decimali, '0');
    return out;
}
}

QByteArray Numero(double v, int decimali)
{
    const double scala = std::pow(10.0, decimali);
    // llround takes halves away from zero: 12.5 with no decimals becomes 13.
    return cifre(std::llround(v * scala), decimali);
}

QByteArray Importo(Currency c)
{
    // Rounding to cents first makes the integer division exact; without it the division would
    // simply cut off the smaller digits.
    return cifre(c.rounded(2).raw() / (Currency::kScale / 100), 2);
}

} // namespace polled

using namespace polled;

PolledDriver::PolledDriver(EcrState &stato, VarianteLinea variante) : FiscalDriver(stato), m_linea(stato, variante)
{
}

void PolledDriver::SetCommObj(Comm *port)
{
    // The port goes to the base class and to the link, since the commands travel through m_linea.
    FiscalDriver::SetCommObj(port);
    m_linea.Imposta(port);
}

long PolledDriver::AnnullaDocumento(const QDateTime &, int, int, Currency, const QString &, const QString &)
{
    return StatoEcr::NonSupportato;
}

long PolledDriver::InviaAperturaPraticaReso(const QDateTime &, int, int, const QString &, const QString &)
{
    return StatoEcr::NonSupportato;
}

// These steps answer Fatto rather than NonSupportato, so a caller that checks each result can go
// on, although nothing is sent.
long PolledDriver::InviaVarCourtesy(const QString &) { return StatoEcr::Fatto; }
long PolledDriver::InviaCourtesy(const QStringList &) { return StatoEcr::Fatto; }
long PolledDriver::InviaIntestazione(const QStringList &) { return StatoEcr::Fatto; }
long PolledDriver::InviaConferma() { return StatoEcr::Fatto; }
long PolledDriver::PaperEndResume() { return StatoEcr::Fatto; }
long PolledDriver::InviaChiusuraScontrino(long) { return StatoEcr::Fatto; }
long PolledDriver::InviaAperturaCassetto() { return StatoEcr::Fatto; }
QString PolledDriver::GetSerialNo() { return QString(); }
long PolledDriver::ClearDisplay() { return StatoEcr::Fatto; }
long PolledDriver::ImpostaReparti(const QStringList &) { return StatoEcr::NonSupportato; }

long PolledDriver::StampaDGFE(long, const QDateTime &, const QDateTime &, long, long)
{
    return StatoEcr::NonSupportato;
}

long PolledDriver::RistampaScontrino(const QDateTime &, int) { return StatoEcr::NonSupportato; }

long PolledDriver::InviaBarcodeEx(const QString &, int, bool, const QString &) { return StatoEcr::NonSupportato; }

QStringList PolledDriver::GetOrdineTotali()
{
    return {"A", "B", "R", "N", "C", "CM", "CS", "CF", "SN", "TR", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
}

QString PolledDriver::Query(const QString &Comando)
{
    if (Comando == QLatin1String("MAT"))
        return QStringLiteral("MAT: ERR ERR NOT_SUPPORTED");
    if (Comando == QLatin1String("LASTSCO"))
        return QStringLiteral("NUM: ERR NOT_SUPPORTED\r\nTOT: ERR NOT_SUPPORTED");
    return Comando + QStringLiteral(": ERR NOT_SUPPORTED");
}

QByteArray PolledDriver::Percentuale(float sconto) const
{
    // A discount of 12.5 is written with two decimals when the model allows them, and as 13
    // otherwise.
    return Numero(double(sconto), PercentualiDecimali() ? 2 : 0);
}

long PolledDriver::InviaRiga(float Qta, Currency Prezzo, int Reparto, const QString &Descrizione,
                             Currency ScontoValore, float Sconto)
{
    QByteArray c = "*S";
    c += "C$";
    // The delimiters are handed to the cleaning because a "$" inside the description would end the
    // field early.
    c += protocollo::SenzaControlli(Descrizione.toUpper(), std::max(0, LarghezzaDescrizione()), kDelimitatori);
    c += "$C";
    if (Qta > 0)
        c += Numero(double(Qta), 3);
    else
        c += "E" + Numero(-double(Qta), 3);
    c += "A" + Importo(Prezzo) + "@";
    c += QByteArray::number(Reparto) + "B";
    // One adjustment at most goes with a line: a percentage other than zero wins, and the value
    // counts only when it is positive.
    if (Sconto > 0)
        c += Percentuale(Sconto) + "H";
    else if (Sconto < 0)
        c += Percentuale(-Sconto) + "I";
    else if (ScontoValore > Currency())
        c += Importo(ScontoValore) + "J";
    return Accoda(c);
}

long PolledDriver::InviaSubtotale(Currency ScontoValore, float Sconto)
{
    // Unlike a sale line, a subtotal can carry both adjustments, the value before the percentage.
    QByteArray c = "*SQ";
    if (ScontoValore > Currency())
        c += Importo(ScontoValore) + "J";
    if (Sconto > 0)
        c += Percentuale(Sconto) + "H";
    else if (Sconto < 0)
        c += Percentuale(-Sconto) + "I";
    return Accoda(c);
}

char PolledDriver::TastoPagamento(const QString &TotType, int TotNum)
{
    if (TotType == QLatin1String(TipoTotale::Contante))
        return 'K';
    if (TotType == QLatin1String(TipoTotale::Assegni))
        return 'L';
    if (TotType == QLatin1String(TipoTotale::CarteCredito) || TotType == QLatin1String(TipoTotale::Bancomat))
        return 'N';
    // Every kind not paid goes to the credit key: counted as a numbered
    // total its count of 0 would press the value-discount key.
    if (TotType == QLatin1String(TipoTotale::Credito) || TotType == QLatin1String(TipoTotale::NonPagatoMerci) ||
        TotType == QLatin1String(TipoTotale::NonPagatoServizi) ||
        TotType == QLatin1String(TipoTotale::NonPagatoFatture) || TotType == QLatin1String(TipoTotale::NonPagatoSsn))
        return 'M';
    // A numbered total: 1 to 6 are the keys from K on; none (0) is cash, and
    // so is 7 or more.
    if (TotNum < 1 || TotNum >= 7)
        return 'K';
    // 75 is the code of 'K', so 1 gives 'K' and 6 gives 80, which is 'P'.
    return char(75 + TotNum - 1);
}

long PolledDriver::InviaTotale(Currency Importo, const QString &TotType, int TotNum)
{
    // The kept code must be printed before the payment key is pressed; if that fails, the payment
    // is not sent and the caller gets the error.
    const long codice = CodiceTenutoPrimaDelPagamento();
    if (codice != 0)
        return codice;
    QByteArray c = "*S";
    // An amount of zero or less is left out and the key goes alone, as in "*SK" for cash. The
    // polled:: prefix is needed because the parameter hides the function of the same name.
    if (Importo > Currency())
        c += polled::Importo(Importo);
    c += TastoPagamento(TotType, TotNum);
    return Accoda(c);
}

long PolledDriver::StampaBloccoCodice()
{
    // The lines are copied before the loop, so emptying m_keptCF halfway does not touch them.
    // InviaTesto is virtual, so each model applies its own cleaning and width.
    const QString righe[] = {QStringLiteral("******************"), QStringLiteral("   C.F. / P.IVA   "),
                             FromAnsi(m_keptCF), QStringLiteral("******************")};
    for (int i = 0; i < 4; ++i) {
        const long r = InviaTesto(righe[i]);
        // The code is dropped once its own line has been tried, even if that failed; an error in
        // the first two lines leaves it in place.
        if (i == 2)
            m_keptCF.clear();
        if (r != 0)
            return r;
    }
    return 0;
}

long PolledDriver::FinoAllaFine()
{
    // The letter is tested before each send, so nothing goes out if it is already 'R'. After 60
    // rounds it is tested once more before TimeOut is returned.
    for (int giro = 0; m_linea.StatusLetter != 'R'; ++giro) {
        if (giro >= kMaxGiriChiusura)
            return StatoEcr::TimeOut;
        const long r = Accoda("*SZi");
        if (r != 0)
            return r;
    }
    return 0;
}

long PolledDriver::Chiusura(int pausa)
{
    for (const char *c : {"*SZk", "*SK"}) {
        // An error ends the sequence at once: if "*SZk" fails, "*SK" is never sent and no pause is
        // made.
        const long r = Accoda(c);
        if (r != 0)
            return r;
        DelayCs(pausa);
    }
    return FinoAllaFine();
}

long PolledDriver::Rapporto(const QByteArray &comando, int pausa)
{
    // A printer that takes no poll for the first command is not there: the
    // report is not reported as done.
    long r = Accoda("*SZj");
    if (r != 0)
        return r;
    DelayCs(pausa);
    r = Accoda(comando);
    if (r != 0)
        return r;
    DelayCs(pausa);
    // The report counts as done only when the status letter reaches 'R', not when its command is
    // accepted.
    return FinoAllaFine();
}

long PolledDriver::InviaRapportoTotali() { return Rapporto("*S90Q", 0); }
