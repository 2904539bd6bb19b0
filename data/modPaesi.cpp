// Country lists and codes.
#include "data/modPaesi.h"

#include "data/TestoFile.h"
#include "data/modCombo.h"
#include "data/modGlobal.h"
#include "platform/Ansi.h"
#include "platform/AppPaths.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace {

const QChar kNbsp(0x00A0);

// The lines of a file of the program folder. A missing, unreadable or empty
// file throws.
QStringList righe(const char *name)
{
    return RigheTesto(FromAnsi(LeggiFileIntero(AppPaths::programFile(QLatin1String(name)))));
}

QString senzaNbsp(QString s)
{
    s.remove(kNbsp);
    return s;
}

QString luogo(const char *procedura)
{
    return QStringLiteral("Procedura ") + QLatin1String(procedura) + QStringLiteral(" di Modulo modGlobal");
}

} // namespace

void FillNazioni(AppContext &ctx, QComboBox *box, bool apriLista)
{
    bool &flag = ctx.CompletamentoInCorso.Paesi;
    if (flag)
        return;
    flag = true;
    try {
        const QString typed = box->currentText();
        ComboInternals::Svuota(box);
        const QString typedUpper = typed.toUpper();
        const QStringList lines = righe(kFilePaesi);
        {
            const QSignalBlocker quiet(box);
            for (const QString &line : lines) {
                // The first character is a filler (a blank or a non-breaking space).
                const QString p = line.mid(1);
                if (p.isEmpty())
                    continue;
                QString entry;
                const int comma = p.indexOf(QLatin1Char(','));
                if (comma < 0) {
                    entry = p;
                } else {
                    entry = p.left(comma).toUpper();
                    const QString code = p.mid(comma + 1);
                    if (!code.isEmpty())
                        entry += QStringLiteral(" (") + code + QLatin1Char(')');
                }
                if (typed.isEmpty() || entry.left(typed.size()).toUpper() == typedUpper)
                    box->addItem(entry);
            }
            box->setCurrentIndex(-1);
        }
        if (apriLista)
            DropDown(box);
        ComboInternals::ImpostaTesto(box, typed);
    } catch (const AppError &e) {
        flag = false;
        ShowError(e, luogo("FillNazioni"));
        return;
    }
    flag = false;
}

QString SiglaNazione(QString &text)
{
    text = TrimBlanks(senzaNbsp(text));
    try {
        const QString wanted = text.toUpper();
        const QStringList lines = righe(kFilePaesi);
        for (const QString &line : lines) {
            const int comma = line.indexOf(QLatin1Char(','));
            if (line.isEmpty() || comma < 0)
                continue;
            const QString code = line.mid(comma + 1);
            const QString composed =
                TrimBlanks(senzaNbsp(line.left(comma).toUpper() + QStringLiteral(" (") + code + QLatin1Char(')')));
            if (composed.toUpper() == wanted)
                return code;
        }
    } catch (const AppError &e) {
        ShowError(e, luogo("SiglaNazione"));
    }
    return QString();
}

void SigleNazioni(AppContext &ctx)
{
    ctx.ElencoSigleNazioni = QStringList{QString()};
    bool primo = true;
    try {
        const QStringList lines = righe(kFileStati);
        for (const QString &line : lines) {
            const int comma = line.indexOf(QLatin1Char(','));
            if (line.isEmpty() || comma < 0)
                continue;
            const QString code = line.mid(comma + 1);
            if (code.isEmpty())
                continue;
            if (primo)
                ctx.ElencoSigleNazioni[0] = code;
            else
                ctx.ElencoSigleNazioni << code;
            primo = false;
        }
    } catch (const AppError &e) {
        ShowError(e, luogo("SigleNazioni"));
    }
}

bool IsSiglaNazione(const AppContext &ctx, const QString &text)
{
    return ctx.ElencoSigleNazioni.contains(text, Qt::CaseSensitive);
}
