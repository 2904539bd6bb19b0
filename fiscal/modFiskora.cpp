// Shared state and helper routines of the fiscal-printer subsystem.
#include "fiscal/modFiskora.h"

#include "data/AppContext.h"
#include "data/modGlobal.h"
#include "data/RegoleNumeri.h"
#include "fiscal/Fiskora.h"
#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"
#include "platform/ProfileFile.h"
#include "platform/UserSettings.h"

#include <cmath>

std::shared_ptr<EcrState> StatoFiscaleCondiviso(AppContext &ctx)
{
    if (!ctx.Fiscale)
        ctx.Fiscale = std::make_shared<EcrState>();
    return ctx.Fiscale;
}

double ValEcr(const QString &text)
{
    // Blanks, tabs and line feeds are skipped anywhere inside the number, as
    // the settings were always read.
    return NumeroIniziale(text, {BianchiIniziali::Ovunque, true, true, true});
}

namespace {

// A number made a 16-bit integer, halves to even; false beyond the range.
bool toInt16(double v, int &out)
{
    const double r = std::nearbyint(v);   // the default rounding mode is to nearest, halves to even
    if (!std::isfinite(r) || r < -32768.0 || r > 32767.0)
        return false;
    out = int(r);
    return true;
}

QString fiskoraIniPath()
{
    return AppPaths::programFile(QString::fromLatin1(kFiskoraIni));
}

QString getEcr(const QString &key, const QString &def)
{
    return GetSetting(QString::fromLatin1(kAppName), QString::fromLatin1(kSezioneEcr), key, def);
}

} // namespace

QString ReadFiskoraIni(const QString &Key, const QString &Default, const QString &Section)
{
    return GetPrivateProfileString(Section, Key, Default, fiskoraIniPath(), 255);
}

bool LoadEcrSettings(EcrState &e)
{
    int v = 0;
    if (toInt16(ValEcr(getEcr(QStringLiteral("MODEL"), QStringLiteral("0"))), v))
        e.EcrModello = v;
    if (toInt16(ValEcr(getEcr(QStringLiteral("COMPORT"), QStringLiteral("0"))), v))
        e.EcrPortaCom = v;
    // The TCP port takes the whole range of port numbers; a value outside it
    // cannot be read and leaves the global as it was.
    const double porta = std::nearbyint(ValEcr(getEcr(QStringLiteral("PORT"), QStringLiteral("9100"))));
    if (std::isfinite(porta) && porta >= 0.0 && porta <= 65535.0)
        e.EcrPorta = int(porta);
    e.EcrLog = getEcr(QStringLiteral("LOG"), QStringLiteral("Y")) == QLatin1String("Y");
    e.EcrNoTest = getEcr(QStringLiteral("NOTEST"), QStringLiteral("N")) == QLatin1String("Y");
    e.EcrConnesso = getEcr(QStringLiteral("CONNECTED"), QStringLiteral("N")) == QLatin1String("Y");
    e.EcrIP = getEcr(QStringLiteral("IP"), QString(QLatin1String("")));
    return true;
}

bool SaveEcrSettings(const EcrState &e)
{
    auto flag = [](bool b) { return b ? QStringLiteral("Y") : QStringLiteral("N"); };
    const std::pair<const char *, QString> valori[] = {
        {"MODEL", QString::number(e.EcrModello)},
        {"COMPORT", QString::number(e.EcrPortaCom)},
        {"LOG", flag(e.EcrLog)},
        {"NOTEST", flag(e.EcrNoTest)},
        {"CONNECTED", flag(e.EcrConnesso)},
        {"IP", e.EcrIP},
        {"PORT", QString::number(e.EcrPorta)},
    };
    const QString app = QString::fromLatin1(kAppName);
    const QString sec = QString::fromLatin1(kSezioneEcr);
    for (const auto &[key, value] : valori) {
        const QString k = QString::fromLatin1(key);
        SaveSetting(app, sec, k, value);
        // The settings store reports nothing itself: a value that does not
        // read back was not stored.
        const QString missing = QStringLiteral("\x01");
        if (GetSetting(app, sec, k, missing) != value) {
            ShowError(Errori::kAccessoFile,
                      QStringLiteral("Impossibile scrivere l'impostazione %1 in %2").arg(k, UserSettingsFile()),
                      QStringLiteral("error saving ecr config"));
            return false;
        }
    }
    return true;
}

Currency RoundCurrency(Currency Value, int Decimals)
{
    if (Decimals < 0)
        throw AppError(Errori::kArgomentoNonValido);
    // Currency holds four decimals: more decimals than that change nothing.
    return Decimals >= 4 ? Value : Value.rounded(Decimals);
}

double SecondiDaMezzanotte()
{
    return appClock().secondsSinceMidnight();
}

bool TimedOut(double Start, double Seconds)
{
    const double now = SecondiDaMezzanotte();
    if (Start + Seconds < 86400.0)
        return now > Start + Seconds || now < Start;
    // The deadline lies after midnight. A reading equal to the start means no
    // time has passed (the clock ticks coarsely), not that a day went by:
    // otherwise a pause begun just before midnight would end at once.
    if (now >= Start)
        return false;
    return now > Start + Seconds - 86400.0;
}

void DelayCs(double Hundredths, bool NoEvents)
{
    if (Hundredths <= 0)
        return;
    const double start = SecondiDaMezzanotte();
    const double seconds = Hundredths / 100.0;
    const double end = start + seconds;
    for (;;) {
        const double now = SecondiDaMezzanotte();
        if (now >= end || TimedOut(start, seconds))
            return;
        // Time left on the clock, across midnight when the reading wrapped.
        double left = end - (now < start ? now + 86400.0 : now);
        int ms = int(std::ceil(left * 1000.0));
        if (ms < 1)
            ms = 1;
        // Short slices keep a pause that lets events run responsive to
        // whatever those events change on the clock.
        if (ms > 50)
            ms = 50;
        appClock().wait(ms, !NoEvents);
    }
}

QString CleanPrinterText(QString &Text, int Level, bool ToUpper)
{
    Text = TrimBlanks(Text);
    if (Text.isEmpty() || Level == 0)
        return Text;

    static const QString kAccentate = QStringLiteral("éèòùì");
    static const QString kSenzaAccento = QStringLiteral("eeoui");
    static const QString kSegni = QStringLiteral("!,;:-_+*'?^)(=/&%$£\"|\\><");

    QString out;
    out.reserve(Text.size());
    for (QChar c : std::as_const(Text)) {
        const ushort u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '.') {
            out.append(c);
            continue;
        }
        const int acc = kAccentate.indexOf(c);
        if (acc >= 0) {
            out.append(Level == 1 || Level == 2 ? c : kSenzaAccento[acc]);
            continue;
        }
        if (kSegni.contains(c)) {
            out.append(Level <= 8 ? c : QChar(QLatin1Char(' ')));
            continue;
        }
        out.append(QLatin1Char(' '));
    }
    out = TrimBlanks(out);
    return ToUpper ? out.toUpper() : out;
}

void LoadTotalizzatori(EcrState &stato, int Model, const QString &Default)
{
    const QString map = ReadFiskoraIni(QStringLiteral("TOTALIZZATORI"), Default, SezioneModello(Model));
    MappaTotalizzatori &t = stato.Totalizzatori;
    t = MappaTotalizzatori();
    const std::pair<const char *, int MappaTotalizzatori::*> nomi[] = {
        {"CONTANTE", &MappaTotalizzatori::CONTANTE}, {"ASSEGNI", &MappaTotalizzatori::ASSEGNI},
        {"BANCOMAT", &MappaTotalizzatori::BANCOMAT}, {"CARTE", &MappaTotalizzatori::CARTE},
        {"NONPAGATO", &MappaTotalizzatori::NONPAGATO}, {"CM", &MappaTotalizzatori::CM},
        {"CS", &MappaTotalizzatori::CS}, {"CF", &MappaTotalizzatori::CF},
        {"SN", &MappaTotalizzatori::SN}, {"TK", &MappaTotalizzatori::TK},
        // "TR", the meal-ticket payment's own code, names the same totaliser.
        {"TR", &MappaTotalizzatori::TK},
        {"SP", &MappaTotalizzatori::SP}, {"BM", &MappaTotalizzatori::BM},
    };
    const QStringList pezzi = map.split(QLatin1Char('|'));
    for (const QString &pezzo : pezzi) {
        const int colon = pezzo.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString nome = TrimBlanks(pezzo.left(colon).toUpper());
        QString resto = pezzo.mid(colon + 1);
        const int second = resto.indexOf(QLatin1Char(':'));
        if (second >= 0)
            resto = resto.left(second);
        int numero = 0;
        if (!toInt16(ValEcr(resto), numero))
            throw AppError(Errori::kOverflow);
        for (const auto &[n, campo] : nomi) {
            if (nome == QLatin1String(n)) {
                t.*campo = numero;
                break;
            }
        }
    }
}

void WarnNoRtMode(const EcrState &stato)
{
    if (stato.ModoRT)
        MsgBoxW(QString::fromUtf8(kTestoAvvisoNoRt), MsgBoxStyle::kOk, QString());
}

void RaiseRegError(const EcrState &stato, long Numero, const QString &Descrizione)
{
    if (Fiskora *reg = stato.reg)
        reg->GeneraErrore(Numero, Descrizione);
}

void StoreRtDocNumber(EcrState &e, const QString &Numero, const QString &Matricola)
{
    e.RtNumeroChiusura = long(ValEcr(Numero.left(4)));
    e.RtNumeroDocumento = long(ValEcr(Numero.right(4)));
    e.RtMatricola = Matricola;
}
