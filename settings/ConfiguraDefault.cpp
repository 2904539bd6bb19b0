// Document defaults and the VAT-inclusive prices flag.
#include "settings/ConfiguraDefault.h"

#include "data/modAdoCommon.h"
#include "data/modGlobal.h"
#include "fiscal/modFiskora.h"
#include "platform/AppPaths.h"
#include "platform/MsgBox.h"
#include "platform/UserSettings.h"
#include "settings/ConfiguraAzienda.h"
#include "data/modLingua.h"

#include <QDir>

namespace {

// Keeps the document defaults in the user's settings and the flag of VAT-inclusive prices in the
// company row. Two helpers fix the application and the section, so the rest names just a key. The
// panel's read and the context's load use the same keys but spell out their fallbacks separately,
// so a fallback has to be changed in both. A save writes the settings, then the flag, and last
// reloads the context, so documents get the new proposals without a restart. A separate
// calculation fits a picture into a box.
QString leggi(const char *chiave, const QString &predefinito)
{
    return GetSetting(QLatin1String(kApplicazione), QLatin1String(kSezioneDefault), QLatin1String(chiave), predefinito);
}

void scrivi(const char *chiave, const QString &valore)
{
    SaveSetting(QLatin1String(kApplicazione), QLatin1String(kSezioneDefault), QLatin1String(chiave), valore);
}

} // namespace

DefaultDocumenti LeggiDefault()
{
    DefaultDocumenti d;
    d.LogoPath = leggi("LOGOPATH", QDir(AppPaths::programFolder()).filePath(QStringLiteral("logo.jpg")));
    d.CodIva = leggi("CODIVA", QStringLiteral("22"));
    d.CodIvaIntra = leggi("CODIVAINTRA", QStringLiteral("41"));
    d.CodIvaExtra = leggi("CODIVAEXTRA", QStringLiteral("08"));
    d.Pagamento = leggi("PAGAMENTO", QStringLiteral("RIMESSA DIRETTA"));
    d.Trasporto = leggi("TRASPORTO", QStringLiteral("MEZZO DESTINATARIO"));
    d.Aspetto = leggi("ASPETTO", QStringLiteral("A VISTA"));
    // Kept as text: a number that rounds to anything but 0 switches the warning on.
    d.AvvisaGiacenze = qRound(ValNum(QVariant(leggi("AVVISAGIACENZANEGATIVE", QStringLiteral("0"))))) != 0;
    return d;
}

void CaricaDefault(AppContext &ctx)
{
    ctx.Proposte.DefaultCodIva = leggi("CODIVA", QStringLiteral("22"));
    ctx.Proposte.DefaultCodIvaIntra = leggi("CODIVAINTRA", QStringLiteral("41"));
    ctx.Proposte.DefaultCodIvaExtra = leggi("CODIVAEXTRA", QStringLiteral("08"));
    ctx.Proposte.DefaultPagamento = leggi("PAGAMENTO", QStringLiteral("RIMESSA DIRETTA"));
    ctx.Proposte.DefaultTrasporto = leggi("TRASPORTO", QStringLiteral("MEZZO DESTINATARIO"));
    ctx.Proposte.DefaultAspetto = leggi("ASPETTO", QStringLiteral("A VISTA"));
}

bool SalvaDefault(AppContext &ctx, const DefaultDocumenti &d, bool prezziIvati)
{
    // A reference, so that switching the printer off below changes the shared state and not a copy
    // of it.
    EcrState &ecr = StatoFiscale(ctx);
    if (!prezziIvati && ecr.EcrConnesso) {
        MsgBoxW(Traduci(QStringLiteral("IVAESCLUSANONSTAMPASCONTRINI")), MsgBoxStyle::kOk, ProgramTitle());
        ecr.EcrConnesso = false;
        SaveEcrSettings(ecr);
    }

    scrivi("LOGOPATH", TrimBlanks(d.LogoPath));
    scrivi("CODIVA", d.CodIva);
    scrivi("CODIVAINTRA", d.CodIvaIntra);
    scrivi("CODIVAEXTRA", d.CodIvaExtra);
    scrivi("PAGAMENTO", d.Pagamento);
    scrivi("TRASPORTO", d.Trasporto);
    scrivi("ASPETTO", d.Aspetto);
    scrivi("AVVISAGIACENZANEGATIVE", QLatin1String(d.AvvisaGiacenze ? "1" : "0"));

    bool scritto = false;
    Recordset rs;
    if (ApriRecordset(ctx, rs, QStringLiteral("SELECT * FROM CONFIGURAZIONE"), {}, Recordset::Cursor::Keyset)) {
        if (!rs.Eof() || rs.AddNew()) {
            // The column's name comes from the record's member, so it is not spelled out a second
            // time here.
            rs.Set(QLatin1String(ColonnaDi(&DatiAzienda::PrezziIvati)->nome), prezziIvati);
            scritto = rs.Update();
        }
        if (scritto) {
            // Follows a successful write alone, so the context does not claim a flag the table
            // lacks.
            ctx.Azienda.PrezziIvati = prezziIvati;
        } else {
            const QString errore = ctx.Conn.lastErrorText();
            rs.CancelUpdate();
            ShowError(AdoErrore::kUnspecified, errore, QLatin1String(LuoghiConfigura::kConfermaDefault));
        }
    }
    // Runs after a failed flag as well, since the keys above have been written by then.
    CaricaDefault(ctx);
    return scritto;
}

// In a box of 4755 by 2775 a picture of 400 by 400 becomes 2775 by 2775, and one of 800 by 200,
// wider than the box in proportion, 4755 by 1188.75.
QSizeF AdattaLogo(const QSizeF &riquadro, const QSize &immagine)
{
    // Both heights are divisors below.
    if (immagine.height() <= 0 || riquadro.height() <= 0)
        return riquadro;
    const double r = riquadro.width() / riquadro.height();
    const double p = double(immagine.width()) / double(immagine.height());
    if (p <= r)
        return QSizeF(riquadro.height() * p, riquadro.height());
    return QSizeF(riquadro.width(), riquadro.width() / p);
}
