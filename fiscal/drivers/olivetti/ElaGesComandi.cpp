// The members and helpers the framed-text Olivetti drivers share.
#include "fiscal/drivers/olivetti/ElaGesComandi.h"

#include "fiscal/drivers/olivetti/ElaFrame.h"
#include "fiscal/modFiskora.h"
#include "fiscal/protocol/Testi.h"
#include "platform/MsgBox.h"

// Serves the commands common to two printer drivers on top of an exchange that each derived driver
// supplies. A member hands its code, the count of fields to send even when empty and the fields to
// ExchangeCommand, and passes on or interprets the result code. LeggiRisposta moves a received
// frame into Campo1 to Campo4, where a member such as GetSerialNo finds its value. These fields
// hold one answer at a time, so they must be read before the next exchange starts. Operations
// without a command here answer NonSupportato and send nothing.
ElaGesComandi::ElaGesComandi(EcrState &stato, long modello) : FiscalDriver(stato), m_numeroModello(modello) {}

QString ElaGesComandi::impostazione(const char *chiave, const char *predefinito) const
{
    return ReadFiskoraIni(QString::fromLatin1(chiave), QString::fromLatin1(predefinito), SezioneModello(m_numeroModello));
}

// On only when the value reads as exactly 1; a key that is not set falls back to "0" and is off.
bool ElaGesComandi::impostazioneUno(const char *chiave) const { return ValEcr(impostazione(chiave, "0")) == 1.0; }

QByteArray ElaGesComandi::Breve(double valore) { return ela::NumeroBreve(valore, QLatin1Char('.'), true).toLatin1(); }

QByteArray ElaGesComandi::Breve(Currency valore) { return ela::ImportoBreve(valore, QLatin1Char('.'), true).toLatin1(); }

QByteArray ElaGesComandi::Data(const QDateTime &data) { return data.date().toString(QStringLiteral("ddMMyyyy")).toLatin1(); }

long ElaGesComandi::LeggiRisposta(const QByteArray &buffer, const QByteArray &comando)
{
    // Without a complete frame PrimoFrame gives an empty array, which the parser refuses by
    // throwing, so the caller must be ready for AppError.
    const ela::Risposta r = ela::LeggiRisposta(ela::PrimoFrame(buffer));
    // Compared before the fields are copied, so an answer to another command leaves Campo1 to
    // Campo4 as they were.
    if (r.codice != comando)
        return StatoEcr::RispostaErrata;
    Campo1 = r.campi[0];
    Campo2 = r.campi[1];
    Campo3 = r.campi[2];
    Campo4 = r.campi[3];
    return 0;
}

long ElaGesComandi::AnnullaDocumento(const QDateTime &, int, int, Currency, const QString &, const QString &)
{
    return StatoEcr::NonSupportato;
}
long ElaGesComandi::ImpostaReparti(const QStringList &) { return StatoEcr::NonSupportato; }
long ElaGesComandi::InviaBarcodeEx(const QString &, int, bool, const QString &) { return StatoEcr::NonSupportato; }
long ElaGesComandi::RistampaScontrino(const QDateTime &, int) { return StatoEcr::NonSupportato; }

QStringList ElaGesComandi::GetOrdineTotali()
{
    return {"A", "B", "R", "N", "C", "CM", "CS", "CF", "SN", "TR", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
}

long ElaGesComandi::Display(const QString &M1, const QString &M2, int D)
{
    std::vector<QByteArray> display;
    // 1 is the operator's display, 2 the customer's and 3 both; with another value the list stays
    // empty and the result is 0.
    if (D == 1 || D == 3)
        display.push_back("312");   // the operator's
    if (D == 2 || D == 3)
        display.push_back("212");   // the customer's
    const QByteArray righe[] = {ela::Testo(M1), ela::Testo(M2)};
    long r = 0;
    for (const QByteArray &codice : display) {
        // r is kept across both loops: the first failure stops the second line and the other
        // display too. An empty text sends nothing for its line.
        for (int i = 0; i < 2 && r == 0; ++i) {
            if (!righe[i].isEmpty())
                r = ExchangeCommand(codice, 2, {QByteArray::number(i + 1), righe[i]});
        }
    }
    return m_errorOnDisplay ? r : 0L;
}

long ElaGesComandi::InviaAperturaScontrinoNF(long) { return ExchangeCommand("1320", 1, {"2"}); }

long ElaGesComandi::InviaChiusuraScontrinoNF(long) { return ExchangeCommand("1321"); }

long ElaGesComandi::InviaCodiceFiscale(const QString &CodiceFiscale)
{
    // Letters and digits only: nothing else of a typed code reaches a frame.
    CodiceFiscaleCliente = protocollo::CodiceSicuro(CodiceFiscale, ela::kMaxCampo);
    return 0;
}

QString ElaGesComandi::GetSerialNo()
{
    if (ExchangeCommand("1302", 1, {"1"}) != 0)
        return QString();
    // Campo3 was filled by the exchange just made. A failed exchange gives an empty string
    // instead, which Query turns into its error text.
    return QString::fromLatin1(Campo3);
}

long ElaGesComandi::StampaDGFE(long Tipo, const QDateTime &StartData, const QDateTime &EndData, long StartNum,
                               long EndNum)
{
    long r = 0;
    switch (Tipo) {
    case 0:
        r = ExchangeCommand("1385");
        break;
    case 2:
        // Same seven fields as case 4, with the number range left empty. The minimum of 7 keeps
        // the two trailing empty fields in the command.
        r = ExchangeCommand("1380", 7, {Data(StartData), "", Data(EndData), "", "3", "", ""});
        break;
    case 4:
        r = ExchangeCommand("1380", 7, {Data(StartData), "", Data(EndData), "", "3", QByteArray::number(qlonglong(StartNum)),
                                        QByteArray::number(qlonglong(EndNum))});
        break;
    case 5:
        // By number here, with "2" as a third field; case 6 uses the same code with two dates and
        // no third field.
        r = ExchangeCommand("1335", 3, {QByteArray::number(qlonglong(StartNum)), QByteArray::number(qlonglong(EndNum)), "2"});
        break;
    case 6:
        r = ExchangeCommand("1335", 2, {Data(StartData), Data(EndData)});
        break;
    case 1:
    case 3:
        return StatoEcr::NonSupportato;
    default:
        return StatoEcr::FuoriIntervallo;
    }
    // The notice to wait for the print is shown only once the command has succeeded.
    if (r != 0)
        return r;
    MsgBoxW(QStringLiteral("ATTENDERE IL TERMINE DELLA STAMPA PRIMA DI PROSEGUIRE!!!"), 0);
    return 0;
}

QString ElaGesComandi::Query(const QString &Comando)
{
    if (Comando == QLatin1String("MAT")) {
        const QString matricola = GetSerialNo();
        return matricola.isEmpty() ? QStringLiteral("MAT: ERR ERR NOT_SUPPORTED") : matricola;
    }
    if (Comando == QLatin1String("LASTSCO"))
        return QStringLiteral("NUM: ERR NOT_SUPPORTED\r\nTOT: ERR NOT_SUPPORTED");
    return Comando + QStringLiteral(": ERR NOT_SUPPORTED");
}
