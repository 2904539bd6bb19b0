// The printer collection, the current printer, and the PDF printer's driver
// over QPrinter's PDF output.
#include "shell/PDFModule.h"

#include "data/modGlobal.h"
#include "platform/AppError.h"
#include "platform/MsgBox.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QUrl>
#include <vector>

namespace {

// --- Wildcard patterns ----------------------------------------------------

struct Token
{
    enum Kind { Literal, AnyOne, AnyRun, Digit, Set } kind = Literal;
    QChar c;
    bool negate = false;
    std::vector<std::pair<QChar, QChar>> ranges;

    bool matches(QChar x) const
    {
        switch (kind) {
        case Literal: return x == c;
        case AnyOne: return true;
        case Digit: return x >= QLatin1Char('0') && x <= QLatin1Char('9');
        case Set: {
            bool in = false;
            for (const auto &r : ranges)
                in = in || (x >= r.first && x <= r.second);
            return in != negate;
        }
        case AnyRun: break;
        }
        return false;
    }
};

// False for a pattern with an unclosed '['.
bool tokenize(const QString &pattern, std::vector<Token> &out)
{
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar ch = pattern.at(i);
        Token t;
        if (ch == QLatin1Char('?')) {
            t.kind = Token::AnyOne;
        } else if (ch == QLatin1Char('*')) {
            t.kind = Token::AnyRun;
        } else if (ch == QLatin1Char('#')) {
            t.kind = Token::Digit;
        } else if (ch == QLatin1Char('[')) {
            const qsizetype close = pattern.indexOf(QLatin1Char(']'), i + 1);
            if (close < 0)
                return false;
            t.kind = Token::Set;
            QString body = pattern.mid(i + 1, close - i - 1);
            if (body.startsWith(QLatin1Char('!'))) {
                t.negate = true;
                body.remove(0, 1);
            }
            for (qsizetype k = 0; k < body.size(); ++k) {
                if (k + 2 < body.size() && body.at(k + 1) == QLatin1Char('-')) {
                    t.ranges.emplace_back(body.at(k), body.at(k + 2));
                    k += 2;
                } else {
                    t.ranges.emplace_back(body.at(k), body.at(k));
                }
            }
            i = close;
        } else {
            t.c = ch;
        }
        out.push_back(std::move(t));
    }
    return true;
}

// --- State ----------------------------------------------------------------

struct StatoStampanti
{
    bool correnteImpostata = false;
    QString corrente;
    int precedente = -1;
    std::function<QStringList()> collezione;
    std::function<QString(const QString &, QWidget *)> salvaConNome;

    // The PDF driver: its lasting settings, those of the next job only, and
    // what the job under way uses.
    std::map<QString, QString> durature{
        {QStringLiteral("OUTPUT"), QString()},
        {QStringLiteral("CONFIRMOVERWRITE"), QStringLiteral("yes")},
        {QStringLiteral("SHOWSAVEAS"), QStringLiteral("nofile")},
        {QStringLiteral("SHOWSETTINGS"), QStringLiteral("never")},
        {QStringLiteral("SHOWPDF"), QStringLiteral("yes")},
        {QStringLiteral("REMEMBERLASTFILENAME"), QStringLiteral("yes")},
        {QStringLiteral("REMEMBERLASTFOLDERNAME"), QStringLiteral("yes")},
    };
    std::map<QString, QString> perProssimo;
    bool haProssimo = false;
    std::map<QString, QString> lavoro;
    QString ultimoFile;
};

StatoStampanti &stato()
{
    static StatoStampanti s;
    return s;
}

QString valore(const std::map<QString, QString> &m, const char *name)
{
    const auto it = m.find(QString::fromLatin1(name));
    return it == m.end() ? QString() : it->second;
}

bool si(const std::map<QString, QString> &m, const char *name)
{
    return valore(m, name).compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
}

QString chiediFile(const QString &suggerito, QWidget *parent)
{
    StatoStampanti &s = stato();
    if (s.salvaConNome)
        return s.salvaConNome(suggerito, parent);
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Salva PDF"), suggerito,
                                        QStringLiteral("PDF (*.pdf)"), nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

} // namespace

// --- Printers -------------------------------------------------------------

QStringList Printers()
{
    StatoStampanti &s = stato();
    if (s.collezione)
        return s.collezione();
    QStringList names = QPrinterInfo::availablePrinterNames();
    names << QString::fromLatin1(kStampantePdf);
    return names;
}

QString CurrentPrinterName()
{
    StatoStampanti &s = stato();
    if (!s.correnteImpostata) {
        s.corrente = QPrinterInfo::defaultPrinterName();
        s.correnteImpostata = true;
    }
    return s.corrente;
}

void SetCurrentPrinterName(const QString &name)
{
    StatoStampanti &s = stato();
    s.corrente = name;
    s.correnteImpostata = true;
}

bool IsPdfPrinter(const QString &deviceName)
{
    return deviceName.compare(QLatin1String(kStampantePdf), Qt::CaseInsensitive) == 0;
}

bool LikeMatch(const QString &text, const QString &pattern)
{
    std::vector<Token> tokens;
    if (!tokenize(pattern, tokens))
        return false;
    // Greedy match with backtracking to the last '*'.
    size_t t = 0, p = 0;
    size_t starP = size_t(-1), starT = 0;
    const size_t n = size_t(text.size());
    while (t < n) {
        if (p < tokens.size() && tokens[p].kind == Token::AnyRun) {
            starP = p++;
            starT = t;
        } else if (p < tokens.size() && tokens[p].matches(text.at(qsizetype(t)))) {
            ++p;
            ++t;
        } else if (starP != size_t(-1)) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < tokens.size() && tokens[p].kind == Token::AnyRun)
        ++p;
    return p == tokens.size();
}

int FindPrinter(const QString &pattern)
{
    const QStringList names = Printers();
    const QString lower = pattern.toLower();
    for (int i = 0; i < names.size(); ++i) {
        if (LikeMatch(names.at(i).toLower(), lower))
            return i;
    }
    return -1;
}

// --- PDFModule ------------------------------------------------------------

int StampantePrecedente() { return stato().precedente; }

long StartPDFPrint(const QString &path, bool showPdf, bool confirmOverwrite, bool switchPrinter)
{
    try {
        StatoStampanti &s = stato();
        const QStringList names = Printers();
        const QString corrente = CurrentPrinterName().toLower();
        for (int i = 0; i < names.size(); ++i) {
            if (names.at(i).toLower() == corrente) {
                s.precedente = i;
                break;
            }
        }

        PDFPrinterSettings settings;
        settings.setValue(QStringLiteral("Output"), path);
        settings.setValue(QStringLiteral("ConfirmOverwrite"), confirmOverwrite ? QStringLiteral("yes") : QStringLiteral("no"));
        settings.setValue(QStringLiteral("ShowSaveAS"), QStringLiteral("never"));
        settings.setValue(QStringLiteral("ShowSettings"), QStringLiteral("never"));
        settings.setValue(QStringLiteral("ShowPDF"), showPdf ? QStringLiteral("yes") : QStringLiteral("no"));
        settings.setValue(QStringLiteral("RememberLastFileName"), QStringLiteral("no"));
        settings.setValue(QStringLiteral("RememberLastFolderName"), QStringLiteral("no"));
        settings.WriteSettings(true);

        const int pos = FindPrinter(QString::fromLatin1(kStampantePdf));
        if (switchPrinter) {
            if (pos < 0)
                throw AppError(Errori::kStampanteNonTrovata, QStringLiteral("Non trovata stampante con il nome '")
                                                                 + QLatin1String(kStampantePdf) + QStringLiteral("'."));
            SetCurrentPrinterName(names.at(pos));
        }
        return pos;
    } catch (const AppError &e) {
        ShowError(e, QStringLiteral(" in Quindaro.PDFModule.StartPDFPrint"));
    }
    return -1;
}

void RestorePrinter()
{
    const int pos = stato().precedente;
    if (pos < 0)
        return;
    const QStringList names = Printers();
    if (pos < names.size())
        SetCurrentPrinterName(names.at(pos));
}

// --- The PDF printer's driver ---------------------------------------------

void PDFPrinterSettings::setValue(const QString &name, const QString &value) { m_values[name.toUpper()] = value; }

void PDFPrinterSettings::WriteSettings(bool runOnce)
{
    StatoStampanti &s = stato();
    if (runOnce) {
        // A job's own settings start from the lasting ones.
        s.perProssimo = s.durature;
        for (const auto &kv : m_values)
            s.perProssimo[kv.first] = kv.second;
        s.haProssimo = true;
    } else {
        for (const auto &kv : m_values)
            s.durature[kv.first] = kv.second;
    }
}

std::map<QString, QString> PdfJobSettings()
{
    const StatoStampanti &s = stato();
    return s.haProssimo ? s.perProssimo : s.durature;
}

bool BeginPdfJob(QPrinter &printer, QWidget *parent)
{
    StatoStampanti &s = stato();
    s.lavoro = PdfJobSettings();
    s.perProssimo.clear();
    s.haProssimo = false;
    const std::map<QString, QString> &job = s.lavoro;

    QString file = valore(job, "OUTPUT");
    const QString showSaveAs = valore(job, "SHOWSAVEAS").toLower();
    // A job without a file always asks for one: there is nowhere else to write.
    if (showSaveAs == QLatin1String("always") || file.trimmed().isEmpty()) {
        QString suggerito = file;
        if (suggerito.isEmpty() && !s.ultimoFile.isEmpty()) {
            if (si(job, "REMEMBERLASTFILENAME"))
                suggerito = s.ultimoFile;
            else if (si(job, "REMEMBERLASTFOLDERNAME"))
                suggerito = QFileInfo(s.ultimoFile).path();
        }
        file = chiediFile(suggerito, parent);
        if (file.isEmpty())
            return false;
    }
    file = QDir::cleanPath(QDir::fromNativeSeparators(file));
    if (si(job, "CONFIRMOVERWRITE") && QFileInfo::exists(file)) {
        const QString domanda = QStringLiteral("Il file ") + QDir::toNativeSeparators(file)
                                + QStringLiteral(" esiste già.\r\nSostituirlo?");
        if (MsgBoxW(domanda, MsgBoxStyle::kConfirm + MsgBoxStyle::kExclamation, QString()) != MsgBoxAnswer::kYes)
            return false;
    }
    s.ultimoFile = file;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    return true;
}

void EndPdfJob(QPrinter &printer)
{
    const StatoStampanti &s = stato();
    const QString file = printer.outputFileName();
    if (file.isEmpty() || !si(s.lavoro, "SHOWPDF"))
        return;
    // Only the file just written, and only as a local file.
    const QFileInfo fi(file);
    if (fi.isFile())
        QDesktopServices::openUrl(QUrl::fromLocalFile(fi.absoluteFilePath()));
}

void SetPrinterCollectionHandler(std::function<QStringList()> handler) { stato().collezione = std::move(handler); }

void SetPdfSaveAsHandler(std::function<QString(const QString &, QWidget *)> handler)
{
    stato().salvaConNome = std::move(handler);
}
