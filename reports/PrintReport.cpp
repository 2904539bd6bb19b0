// The report run: a template laid out page by page on the viewer, with the
// values of every row and every page asked of the printing window through the
// two events, and the single-line and word-wrapped texts broken to fit; then
// the pages shown in the report window or printed at once.
#include "reports/Page.h"
#include "reports/StyleText.h"
#include "reports/ViewPro.h"
#include "reports/frmReport.h"

#include "data/Riporta.h"
#include "data/modGlobal.h"
#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/MsgBox.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <cmath>
#include <limits>

namespace Quindaro {

namespace {

constexpr char16_t kLuogo[] = u"Procedura PrintReport di Modulo di classe Page";
constexpr qint32 kTesto = 1, kImmagine = 7, kLinea = 8, kRiquadro = 9, kTestoACapo = 12;

// Whole twips, a half to the even one.
qint32 Arrotonda(double v)
{
    const double r = std::nearbyint(v);
    if (!(r >= std::numeric_limits<qint32>::min() && r <= std::numeric_limits<qint32>::max()))
        throw AppError(Errori::kOverflow);
    return qint32(r);
}

qint32 Somma(qint32 a, qint32 b)
{
    qint32 r;
    if (__builtin_add_overflow(a, b, &r))
        throw AppError(Errori::kOverflow);
    return r;
}

// Blanks only, as the breaking of lines has always trimmed.
int BlankIniziali(const QString &s)
{
    int n = 0;
    while (n < s.size() && s.at(n) == QLatin1Char(' '))
        ++n;
    return n;
}

QString TogliBlank(const QString &s)
{
    int fine = s.size();
    while (fine > 0 && s.at(fine - 1) == QLatin1Char(' '))
        --fine;
    const int inizio = BlankIniziali(s.left(fine));
    return s.mid(inizio, fine - inizio);
}

qint32 Misura(ViewPro &VP, const QString &text)
{
    VP.setObjectText(text);
    return VP.ObjectWidth();
}

qint32 PosizioneX(ViewPro &VP, const repObject &o, const QString &text)
{
    if (o.Alignment() == 0)
        return o.x();
    if (o.Alignment() == 1)
        return Arrotonda(double(o.x()) + o.W() / 2.0 + VP.CentreOffset(text));
    return Somma(o.x(), o.W());
}

} // namespace

QString Page::TakeLine(ViewPro &VP, QString &Text, qint32 Width)
{
    int fine = Text.indexOf(QLatin1String("\r\n"));
    if (fine < 0)
        fine = Text.indexOf(QLatin1Char('\r'));
    QString candidato = fine < 0 ? Text : Text.left(fine);
    // Where the candidate starts in Text: blanks trimmed off its front by
    // the word pass are taken with the line.
    int inizio = 0;

    while (Misura(VP, candidato) > Width) {
        const QStringList pezzi = candidato.split(QLatin1Char(' '));
        if (pezzi.size() == 1)
            break;
        candidato.chop(pezzi.last().size());
        const int blank = BlankIniziali(candidato);
        inizio += blank;
        candidato = TogliBlank(candidato);
    }

    const QString parola = candidato;
    const int L = parola.size();
    for (int k = 0; Misura(VP, candidato) > Width;) {
        ++k;
        // At one character the line stays too wide rather than empty.
        if (k >= L)
            break;
        candidato = parola.left(L - k);
    }

    QString resto = TogliBlank(Text.mid(inizio + candidato.size()));
    // One break is taken with the line. A lone carriage return is one only
    // when it does not start a pair: taking it as well would leave the line
    // feed of a second break to be printed, instead of the empty line two
    // breaks in a row stand for.
    if (resto.startsWith(QLatin1String("\r\n")))
        resto = TogliBlank(resto.mid(2));
    else if (resto.startsWith(QLatin1Char('\r')))
        resto = TogliBlank(resto.mid(1));
    Text = resto;
    return candidato;
}

void Page::SetField(const QString &FieldName, const QString &Value, const ObjectCollection &o)
{
    const std::shared_ptr<repObject> obj = o.Item(FieldName);
    if (!obj->Key().isEmpty())
        obj->setValue(Value);
}

void Page::CleanValues(const ObjectCollection &col)
{
    for (const auto &o : col)
        o->setValue(QString());
}

namespace {

// A fixed or page object at its template place.
void DisegnaOggetto(ViewPro &VP, const repObject &o, float rowSpace, QString (*takeLine)(ViewPro &, QString &, qint32))
{
    switch (o.objType()) {
    case kTesto:
        VP.SetStyle(StyleText(o));
        VP.PlotText(PosizioneX(VP, o, o.Value()), o.y(), o.Value());
        break;
    case kTestoACapo: {
        VP.SetStyle(StyleText(o));
        QString s = o.Value();
        float riga = float(o.y());
        while (!s.isEmpty()) {
            const QString line = takeLine(VP, s, o.W());
            VP.PlotText(PosizioneX(VP, o, line), Arrotonda(riga), line);
            riga = float(double(riga) + rowSpace);
        }
        break;
    }
    case kImmagine: {
        VP.SetStyle(StyleText(o));
        VP.setObjectLeft(o.x());
        VP.setObjectTop(o.y());
        VP.setObjectWidth(o.W());
        VP.setObjectHeight(o.H());
        // A logo that cannot be read is left out of the page.
        const QImage picture = o.Value().isEmpty() ? QImage() : QImage(o.Value());
        if (!picture.isNull())
            VP.setObjectPicture(picture);
        break;
    }
    case kLinea:
        VP.SetStyle(StyleText(o));
        VP.PlotLine(o.x(), o.y(), Somma(o.x(), o.W()), Somma(o.y(), o.H()));
        break;
    case kRiquadro:
        VP.SetStyle(StyleText(o));
        VP.PlotBox(o.x(), o.y(), o.W(), o.H());
        break;
    default:
        break;
    }
}

} // namespace

void Page::disegnaRiga(ViewPro &VP, float rowPos, bool &pending) const
{
    for (const auto &po : *RowObjects()) {
        repObject &o = *po;
        switch (o.objType()) {
        case kTesto:
        case kTestoACapo: {
            VP.SetStyle(StyleText(o));
            QString resto = o.Value();
            const QString line = TakeLine(VP, resto, o.W());
            o.setValue(resto);
            VP.PlotText(PosizioneX(VP, o, line), Arrotonda(double(rowPos) + o.y() - RowsTop()), line);
            if (!resto.isEmpty())
                pending = true;
            break;
        }
        default:
            DisegnaOggetto(VP, o, RowSpace(), &Page::TakeLine);
            break;
        }
        VP.FinishStep();
    }
}

QString Page::PercorsoModello(const QString &ReportFile)
{
    if (ReportFile.isEmpty())
        return QString();
    return AppPaths::isBareFileName(ReportFile) ? AppPaths::dataFile(ReportFile) : ReportFile;
}

void Page::PrintReport(const QString &ReportFile, bool ShowPreview, const QString &printername)
{
    Q_UNUSED(printername)
    const QString percorso = PercorsoModello(ReportFile);
    if (percorso.isEmpty() || !QFileInfo(percorso).isFile())
        return;
    RiportaIn(QString::fromUtf16(kLuogo), [&] {
        QPointer<frmReport> finestra = &FinestraReport();
        if (!PrintReport(finestra->VP(), ReportFile))
            return;
        if (ShowPreview) {
            MouseNormal();
            finestra->unsetCursor();
            finestra->exec();
            // Closing the preview unloads the window: the next run starts
            // with a fresh printer list and zoom.
            delete finestra.data();
        } else {
            finestra->VP().PrintRange(1, finestra->VP().PageCount());
        }
    });
}

bool Page::PrintReport(ViewPro &VP, const QString &ReportFile)
{
    const QString percorso = PercorsoModello(ReportFile);
    const QFileInfo file(percorso);
    if (percorso.isEmpty() || !file.isFile())
        return false;

    MouseBusy();
    try {
        // Templates are read from the data folder only; a path elsewhere is
        // refused by the reader with its message and the page stays blank.
        const bool nellaCartellaDati =
            QDir(file.absolutePath()).canonicalPath() == QDir(AppPaths::dataFolder()).canonicalPath();
        LoadFrom(nellaCartellaDati ? file.fileName() : ReportFile);

        // A rows area that cannot hold one row would end every page before
        // its first row, and the rows would never end.
        if (RowHeight() >= RowsHeight()) {
            MouseNormal();
            MsgBoxW(QStringLiteral("Il template di stampa non ha spazio per le righe: l'altezza della riga "
                                   "deve essere minore dell'altezza dell'area delle righe"),
                    MsgBoxStyle::kOk | MsgBoxStyle::kCritical);
            return false;
        }

        const auto fisse = FixedObjects();
        const auto righe = RowObjects();
        const auto variabili = VariableObjects();

        ImpostaCarta(VP);
        VP.StartDoc();

        qint32 pagina = 0;
        bool RowsEnded = false;
        bool pending = false;
        for (;;) {
            pagina = Somma(pagina, 1);
            for (const auto &o : *fisse) {
                DisegnaOggetto(VP, *o, RowSpace(), &Page::TakeLine);
                VP.FinishStep();
            }

            float rowPos = float(RowsTop());
            for (;;) {
                // The next step counts as a whole row even when it would be
                // a continuation line.
                if (double(rowPos) + RowHeight() >= double(RowsTop()) + RowsHeight())
                    break;
                if (RowsEnded && !pending)
                    break;
                if (pending) {
                    pending = false;
                } else {
                    CleanValues(*righe);
                    if (BeforePrintLine) {
                        try {
                            BeforePrintLine(*righe, pagina, RowsEnded);
                        } catch (...) {
                        }
                    }
                }
                disegnaRiga(VP, rowPos, pending);
                rowPos = float(double(rowPos) + (pending ? double(RowSpace()) : double(RowHeight())));
            }

            // Lines of a wrapped row text still waiting when the rows area
            // filled go to the top of the next page: the report has not
            // ended while any is left.
            const bool ultima = RowsEnded && !pending;
            CleanValues(*variabili);
            if (BeforePrintPage) {
                try {
                    BeforePrintPage(*variabili, pagina, ultima);
                } catch (...) {
                }
            }
            for (const auto &o : *variabili)
                DisegnaOggetto(VP, *o, RowSpace(), &Page::TakeLine);
            if (ultima)
                break;
            VP.EndPage();
            VP.NewPage();
            VP.setCurrentPage(Somma(pagina, 1));
            VP.FinishStep();
        }

        VP.EndDoc();
        MouseNormal();
        return true;
    } catch (const AppError &e) {
        MouseNormal();
        ShowError(e, QString::fromUtf16(kLuogo));
        return false;
    }
}

} // namespace Quindaro
