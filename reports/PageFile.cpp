// The *.vkr template file: a signature line, then sections of page keys,
// field lines and object blocks, in Windows-1252 with CR LF line ends. The
// reader takes keys in any case, blanks around "=" and sections in any order,
// and stops at a number that is none and at a duplicate key.
#include "reports/Page.h"

#include "platform/Ansi.h"
#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/MsgBox.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QStringList>
#include <charconv>
#include <cfloat>
#include <cmath>

namespace Quindaro {

namespace {

// The loader compares these exactly, without folding case, and SaveTo writes the same constants.
// Lines under a heading that matches none of them are skipped.
const QString kSezPagina = QStringLiteral("{PAGE}");
const QString kSezCampiPagina = QStringLiteral("{VARIABLEFIELDS}");
const QString kSezCampiRiga = QStringLiteral("{ROWFIELDS}");
const QString kSezFissi = QStringLiteral("{FIXEDOBJECTS}");
const QString kSezRiga = QStringLiteral("{ROWOBJECTS}");
const QString kSezVariabili = QStringLiteral("{VARIABLEOBJECTS}");

// Only blanks are trimmed: a tab is an ordinary character of the line.
QString trimBlanks(const QString &s)
{
    // The two ends never cross: for a line of three blanks a stops at 3, b stays at 3, and the
    // result is empty.
    int a = 0, b = int(s.size());
    while (a < b && s.at(a) == QLatin1Char(' '))
        ++a;
    while (b > a && s.at(b - 1) == QLatin1Char(' '))
        --b;
    return s.mid(a, b - a);
}

// Rounds to the nearest whole number, a half going to the even neighbour: 2.5 has floor 2, which
// is even, and gives 2; 3.5 has floor 3 and gives 4; -2.5 has floor -3 and gives -2.
double roundHalfEven(double v)
{
    const double f = std::floor(v);
    const double d = v - f;
    if (d > 0.5)
        return f + 1;
    if (d < 0.5)
        return f;
    return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

// A number as the regional settings write it (the program runs Italian:
// decimal comma, "." grouping), with an optional sign and exponent. The
// grouping mark is taken anywhere among the whole digits, so "1.5" is 15.
// Anything else is a type mismatch.
double regionalNumber(const QString &text)
{
    // The default locale, the same one floatText takes its decimal mark from, so that what SaveTo
    // writes is read back alike.
    const QLocale loc;
    const QString dec = loc.decimalPoint();
    const QString grp = loc.groupSeparator();
    const QString s = text.trimmed();
    // The number is rebuilt here in plain notation, without grouping and with a full stop:
    // "1.234,5" becomes "1234.5" under the Italian settings.
    QString plain;
    int i = 0;
    const int n = int(s.size());
    if (i < n && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-')))
        plain += s.at(i++);
    int digits = 0;
    while (i < n) {
        if (s.at(i).isDigit() && s.at(i).unicode() < 128) {
            plain += s.at(i++);
            ++digits;
        } else if (digits > 0 && !grp.isEmpty() && s.mid(i, grp.size()) == grp) {
            i += int(grp.size());
        } else {
            break;
        }
    }
    if (i < n && s.mid(i, dec.size()) == dec) {
        i += int(dec.size());
        plain += QLatin1Char('.');
        while (i < n && s.at(i).isDigit() && s.at(i).unicode() < 128) {
            plain += s.at(i++);
            ++digits;
        }
    }
    // Digits on either side of the decimal mark are enough, so ",5" passes, while an empty text, a
    // lone sign or a lone mark fails. A numeric key with nothing after its "=" therefore stops the
    // load.
    if (digits == 0)
        throw AppError(Errori::kTipoNonCorrispondente);
    if (i < n && (s.at(i) == QLatin1Char('E') || s.at(i) == QLatin1Char('e'))) {
        plain += QLatin1Char('e');
        ++i;
        if (i < n && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-')))
            plain += s.at(i++);
        int exp = 0;
        while (i < n && s.at(i).isDigit() && s.at(i).unicode() < 128) {
            plain += s.at(i++);
            ++exp;
        }
        // An exponent mark needs digits after it: "1E" is a mismatch here, whereas leadingNumber
        // would take the 1.
        if (exp == 0)
            throw AppError(Errori::kTipoNonCorrispondente);
    }
    // The whole text must be used up, so "12 cm" fails at the blank.
    if (i != n)
        throw AppError(Errori::kTipoNonCorrispondente);
    bool ok = false;
    const double v = plain.toDouble(&ok);
    // The form has been checked by now, so what fails here is the size: "1E400" is well formed but
    // does not fit a double.
    if (!ok || !std::isfinite(v))
        throw AppError(Errori::kOverflow);
    return v;
}

qint32 toWhole(double v)
{
    // Rounding comes before the range test, because it can carry a value over the limit:
    // 2147483647.4 becomes 2147483647 and passes, 2147483647.5 becomes 2147483648 and overflows.
    const double r = roundHalfEven(v);
    if (r < -2147483648.0 || r > 2147483647.0)
        throw AppError(Errori::kOverflow);
    return qint32(r);
}

qint32 wholeNumber(const QString &text) { return toWhole(regionalNumber(text)); }

float decimalNumber(const QString &text)
{
    const double v = regionalNumber(text);
    // Tested before the cast, since converting a double outside the range of float is undefined.
    if (std::fabs(v) > double(FLT_MAX))
        throw AppError(Errori::kOverflow);
    return float(v);
}

// Only a value beginning with "fals" is false (False, falso): an empty
// value, 0 and "no" are true.
bool booleanValue(const QString &text)
{
    return text.left(4).compare(QLatin1String("fals"), Qt::CaseInsensitive) != 0;
}

// The number at the start of a word, with a full stop as decimal mark; 0
// when the word does not begin with one.
double leadingNumber(const QString &word)
{
    QByteArray plain;
    int i = 0;
    const int n = int(word.size());
    auto skipWhite = [&] {
        while (i < n && (word.at(i) == QLatin1Char(' ') || word.at(i) == QLatin1Char('\t')
                         || word.at(i) == QLatin1Char('\n')))
            ++i;
    };
    // Compares code units with plain 0 to 9, so each character taken fits the cast to char.
    auto digit = [&] { return i < n && word.at(i).unicode() >= '0' && word.at(i).unicode() <= '9'; };
    skipWhite();
    if (i < n && (word.at(i) == QLatin1Char('+') || word.at(i) == QLatin1Char('-')))
        plain += char(word.at(i++).unicode());
    int digits = 0;
    while (digit()) {
        plain += char(word.at(i++).unicode());
        ++digits;
    }
    if (i < n && word.at(i) == QLatin1Char('.')) {
        plain += '.';
        ++i;
        while (digit()) {
            plain += char(word.at(i++).unicode());
            ++digits;
        }
    }
    // Unlike regionalNumber, a word without a number is no error, so a field line with an odd
    // third word still gives a field, of type 0.
    if (digits == 0)
        return 0;
    if (i < n && (word.at(i).toUpper() == QLatin1Char('E') || word.at(i).toUpper() == QLatin1Char('D'))) {
        // The exponent is collected apart and joined only when it has digits. For "4E+" exp is
        // "e+" and start is 2; nothing is added after that, so the number stays 4.
        QByteArray exp = "e";
        int j = i + 1;
        if (j < n && (word.at(j) == QLatin1Char('+') || word.at(j) == QLatin1Char('-')))
            exp += char(word.at(j++).unicode());
        const int start = int(exp.size());
        while (j < n && word.at(j).unicode() >= '0' && word.at(j).unicode() <= '9')
            exp += char(word.at(j++).unicode());
        if (exp.size() > start)
            plain += exp;
    }
    // Whatever follows the number in the word is ignored: "3abc" gives 3. Only a value too large
    // for a double is an error.
    const double v = plain.toDouble();
    if (!std::isfinite(v))
        throw AppError(Errori::kOverflow);
    return v;
}

// Splits a KEY=VALUE line at its first "="; false when it holds none.
bool splitKeyLine(const QString &line, QString &key, QString &value)
{
    // Cutting at the first "=" lets the value hold others: "VALUE=a=b" gives the key VALUE and the
    // value "a=b".
    const int eq = int(line.indexOf(QLatin1Char('=')));
    if (eq < 0)
        return false;
    // Upper case here is what lets setPageKey and setObjectKey compare with plain upper-case
    // names.
    key = trimBlanks(line.left(eq)).toUpper();
    value = trimBlanks(line.mid(eq + 1));
    return true;
}

void setPageKey(Page &p, const QString &key, const QString &value)
{
    struct Chiave { const char *nome; void (Page::*set)(qint32); };
    // Each key is paired with the setter it calls, all of them taking a whole number. A new
    // whole-number page key needs a row here and a line in SaveTo.
    static const Chiave chiavi[] = {
        {"MARGINBOTTOM", &Page::setMarginBottom}, {"MARGINLEFT", &Page::setMarginLeft},
        {"MARGINRIGHT", &Page::setMarginRight},   {"MARGINTOP", &Page::setMarginTop},
        {"ORIENTATION", &Page::setOrientation},   {"PAGEHEIGHT", &Page::setPageHeight},
        {"PAGESIZE", &Page::setPageSize},         {"PAGEWIDTH", &Page::setPageWidth},
        {"PRINTOFFSETLEFT", &Page::setPrintOffsetLeft}, {"PRINTOFFSETTOP", &Page::setPrintOffsetTop},
        {"ROWSTOP", &Page::setRowsTop},           {"ROWSHEIGHT", &Page::setRowsHeight},
        {"ROWHEIGHT", &Page::setRowHeight},
    };
    // Kept out of the table because its setter takes a float.
    if (key == QLatin1String("ROWSPACE")) {
        p.setRowSpace(decimalNumber(value));
        return;
    }
    // A key found nowhere is ignored without its value being parsed, so an unknown key cannot stop
    // the load.
    for (const Chiave &c : chiavi) {
        if (key == QLatin1String(c.nome)) {
            (p.*c.set)(wholeNumber(value));
            return;
        }
    }
}

void setObjectKey(repObject &o, const QString &key, const QString &value)
{
    // Unknown keys fall through without effect, and a key repeated within a block leaves its last
    // value. The object's own key is not set here: it comes from the "[...]" line and goes in
    // through addObject.
    if (key == QLatin1String("NAME")) o.setObjName(value);
    else if (key == QLatin1String("ALIGNMENT")) o.setAlignment(wholeNumber(value));
    else if (key == QLatin1String("BACKCOLOR")) o.setBackColor(wholeNumber(value));
    else if (key == QLatin1String("BORDERCOLOR")) o.setBorderColor(wholeNumber(value));
    else if (key == QLatin1String("BORDERSTYLE")) o.setBorderStyle(wholeNumber(value));
    else if (key == QLatin1String("BORDERWIDTH")) o.setBorderWidth(wholeNumber(value));
    else if (key == QLatin1String("FILENAME")) o.setFileName(value);
    else if (key == QLatin1String("FONTBOLD")) o.setFontBold(booleanValue(value));
    else if (key == QLatin1String("FONTITALIC")) o.setFontItalic(booleanValue(value));
    else if (key == QLatin1String("FONTNAME")) o.setFontName(value);
    else if (key == QLatin1String("FONTSIZE")) o.setFontSize(decimalNumber(value));
    else if (key == QLatin1String("FONTUNDERLINE")) o.setFontUnderline(booleanValue(value));
    else if (key == QLatin1String("FORECOLOR")) o.setForeColor(wholeNumber(value));
    else if (key == QLatin1String("H")) o.setH(wholeNumber(value));
    else if (key == QLatin1String("HORMARGIN")) o.setHorMargin(wholeNumber(value));
    else if (key == QLatin1String("LEVEL")) o.setLevel(wholeNumber(value));
    else if (key == QLatin1String("TYPE")) o.setObjType(wholeNumber(value));
    else if (key == QLatin1String("VALUE")) o.setValue(value);
    else if (key == QLatin1String("VERMARGIN")) o.setVerMargin(wholeNumber(value));
    else if (key == QLatin1String("W")) o.setW(wholeNumber(value));
    else if (key == QLatin1String("X")) o.setX(wholeNumber(value));
    else if (key == QLatin1String("Y")) o.setY(wholeNumber(value));
}

// Words are cut at every single blank, so two blanks make an empty word:
// a line of two words is name and alignment, of three also the type; any
// other line is no field.
void addFieldLine(FieldList &list, const QString &line)
{
    // Empty words are kept by the split and count: "Totale  True" with two blanks is cut into
    // "Totale", "" and "True", hence a field aligned left whose type is read from "True" and is 0.
    const QStringList words = line.split(QLatin1Char(' '));
    if (words.size() != 2 && words.size() != 3)
        return;
    const QString align = trimBlanks(words.at(1));
    // Stricter than booleanValue: only "True" in any case, or "1", aligns right; any other word
    // aligns left.
    const bool alignRight = align.toUpper() == QLatin1String("TRUE") || align == QLatin1String("1");
    const qint32 type = words.size() == 3 ? toWhole(leadingNumber(words.at(2))) : 0;
    list.Add(words.at(0), alignRight, type);
}

void addObject(ObjectCollection &c, const QString &key, const repObject &o)
{
    // Going through Add applies the collection's own rule for a duplicate key: the page objects
    // keep the first, the other two throw and end the load. The arguments follow Add's order, H
    // before W; many share one type, so the compiler would not notice two swapped.
    c.Add(key, o.ObjName(), o.objType(), o.Value(), o.x(), o.y(), o.H(), o.W(), o.FileName(), o.FontName(),
          o.FontSize(), o.FontBold(), o.FontItalic(), o.FontUnderline(), o.ForeColor(), o.BackColor(), o.Level(),
          o.Alignment(), o.BorderColor(), o.BorderStyle(), o.BorderWidth(), o.HorMargin(), o.VerMargin());
}

// Lines end with CR LF; a line feed alone is taken as well, so a template
// saved by a Linux editor still reads.
QStringList splitLines(const QString &text)
{
    // A text that ends with a line feed yields an empty last piece, which is no line: "A\r\nB\r\n"
    // is cut into "A\r", "B\r" and "", and ends as "A" and "B". The split gives at least one
    // piece, so last() is valid.
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.last().isEmpty())
        lines.removeLast();
    for (QString &l : lines) {
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    }
    return lines;
}

QString boolText(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

// The shortest text that reads back as the same float, with the regional
// decimal mark.
QString floatText(float f)
{
    char buf[64];
    // to_chars ignores the locale and writes a full stop, without a closing null, so the length
    // comes from r.ptr.
    const auto r = std::to_chars(buf, buf + sizeof buf, f);
    QString s = QString::fromLatin1(buf, int(r.ptr - buf));
    // The mark has to be the regional one: 8.25 is written "8,25" under the Italian settings,
    // because regionalNumber would take the full stop for grouping and read 825.
    return s.replace(QLatin1Char('.'), QLocale().decimalPoint());
}

void writeLine(QByteArray &out, const QString &line)
{
    out += ToAnsi(line);
    out += kCrLf;
}

void writeKey(QByteArray &out, const char *key, const QString &value)
{
    writeLine(out, QLatin1String(key) + QLatin1Char('=') + value);
}

// QString::number puts in no grouping marks and ignores the locale; wholeNumber reads such plain
// digits back.
void writeKey(QByteArray &out, const char *key, qint32 value) { writeKey(out, key, QString::number(value)); }

void writeFields(QByteArray &out, const FieldList &list)
{
    // The name and the alignment are written in list order, in the two-word form addFieldLine
    // accepts.
    for (const auto &f : list)
        writeLine(out, f->VarName + QLatin1Char(' ') + boolText(f->AlignRight));
}

} // namespace

void Page::resetForLoad()
{
    // New collections take the place of the old ones, so whoever still holds an old one keeps it
    // intact. It also guarantees that no member is null, which LoadFrom relies on when it uses
    // them directly.
    m_fixedObjects = std::make_shared<Quindaro::FixedObjects>();
    m_rowObjects = std::make_shared<Quindaro::RowObjects>();
    m_variableObjects = std::make_shared<Quindaro::VariableObjects>();
    m_variableFields = std::make_shared<Quindaro::VariableFields>();
    m_rowFields = std::make_shared<Quindaro::RowFields>();
    m_marginTop = m_marginBottom = m_marginLeft = m_marginRight = 0;
    m_printOffsetTop = m_printOffsetLeft = 0;
    m_orientation = 0;
    m_pageHeight = 16840;
    m_pageSize = 9;
    m_pageWidth = 12096;
    m_rowHeight = 250;
    // These two starting values differ from those of a newly built Page (2000 and 3000), so they
    // are what a template without ROWSHEIGHT or ROWSTOP gets.
    m_rowsHeight = 2800;
    m_rowsTop = 2800;
    m_rowSpace = 200;
}

void Page::LoadFrom(const QString &FileName)
{
    // Templates are named by the program or by stored settings: only a bare
    // name inside the data folder is ever opened.
    const QString path = AppPaths::isBareFileName(FileName) ? AppPaths::dataFile(FileName) : QString();
    QFile f(path);
    // A refused name leaves the path empty and is reported like a file that cannot be opened, with
    // the name as it was given.
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        MsgBoxW(QStringLiteral("Errore aprendo ") + (path.isEmpty() ? FileName : path), MsgBoxStyle::kOk);
        return;
    }
    const QByteArray bytes = f.readAll();
    f.close();
    // An empty text would give no lines at all, and lines.first() below needs one.
    if (bytes.isEmpty())
        throw AppError(Errori::kInputOltreFineFile);
    const QStringList lines = splitLines(FromAnsi(bytes));
    // The first line is compared untrimmed and with its letter case, so even a blank after it
    // makes the file invalid. The test stands before resetForLoad so that a wrong file leaves the
    // page untouched.
    if (lines.first() != QLatin1String(kFirmaTemplate)) {
        MsgBoxW(QStringLiteral("Il file non \u00e8 un template di stampa valido"), MsgBoxStyle::kOk);
        return;
    }

    // The old contents are gone from here on: a load that stops later leaves the page with what
    // had been read up to then.
    resetForLoad();
    // Collects the keys of the open block until its ENDOBJ hands it to a collection.
    repObject pending;
    QString section;
    QString key;
    for (int n = 1; n < lines.size(); ++n) {
        const QString line = trimBlanks(lines.at(n));
        if (line.isEmpty())
            continue;
        // A non-empty key is the only sign that an object is open; ENDOBJ clears it.
        const bool open = !key.isEmpty();
        const QChar first = line.at(0);
        // Headings are recognised by the first character of the line, so a value may begin with a
        // bracket: "VALUE=[x]" starts with V and is read as a key.
        if (first == QLatin1Char('{') || first == QLatin1Char('[')) {
            if (open) {
                MsgBoxW(QStringLiteral("Manca fine oggetto ") + key, MsgBoxStyle::kOk);
                return;
            }
            if (first == QLatin1Char('{')) {
                section = line;
            } else {
                // A lone "[" has no room for a key, and the length passed to mid() below would be
                // -1, which Qt takes as the rest of the string.
                if (line.size() < 2)
                    throw AppError(Errori::kArgomentoNonValido);
                // Drops the first and the last character: "[Total]" has 7, so mid(1, 5) gives
                // "Total".
                key = line.mid(1, line.size() - 2);
            }
            continue;
        }
        QString k, v;
        if (!open) {
            // Outside an object only the page and field sections have lines of their own.
            // Elsewhere, as between two blocks or before the first section, a line is skipped.
            if (section == kSezPagina) {
                // A line without "=" is an error here, while inside an object it is only reported
                // and skipped.
                if (!splitKeyLine(line, k, v))
                    throw AppError(Errori::kArgomentoNonValido);
                setPageKey(*this, k, v);
            } else if (section == kSezCampiPagina) {
                addFieldLine(*m_variableFields, line);
            } else if (section == kSezCampiRiga) {
                addFieldLine(*m_rowFields, line);
            }
            continue;
        }
        if (line.compare(QLatin1String("ENDOBJ"), Qt::CaseInsensitive) == 0) {
            // The section cannot have changed since the block opened, because a heading inside an
            // open object ends the load. A block under an unknown section is read and then
            // dropped.
            if (section == kSezFissi)
                addObject(*m_fixedObjects, key, pending);
            else if (section == kSezRiga)
                addObject(*m_rowObjects, key, pending);
            else if (section == kSezVariabili)
                addObject(*m_variableObjects, key, pending);
            // Starting afresh gives the next block the defaults for keys it omits, instead of the
            // values of the block before.
            pending = repObject();
            key.clear();
        } else if (!splitKeyLine(line, k, v)) {
            MsgBoxW(QStringLiteral("Stringa '") + line + QStringLiteral("' ignorata"), MsgBoxStyle::kOk);
        } else {
            setObjectKey(pending, k, v);
        }
    }
    // An object still open here is dropped: it never reached its ENDOBJ.
    m_fixedObjects->CleanModified();
    // Add and the page setters raised the changed flags during the load, so they are cleared last;
    // a template just read then counts as unmodified.
    m_rowObjects->CleanModified();
    m_variableObjects->CleanModified();
    m_modified = false;
}

void Page::WriteObject(QByteArray &out, const repObject &o) const
{
    // The reader accepts the keys of a block in any order, but the "[key]" line must come first
    // and ENDOBJ last.
    writeLine(out, QLatin1Char('[') + o.Key() + QLatin1Char(']'));
    writeKey(out, "NAME", o.ObjName());
    writeKey(out, "ALIGNMENT", o.Alignment());
    writeKey(out, "BACKCOLOR", o.BackColor());
    writeKey(out, "BORDERCOLOR", o.BorderColor());
    writeKey(out, "BORDERSTYLE", o.BorderStyle());
    writeKey(out, "BORDERWIDTH", o.BorderWidth());
    writeKey(out, "FILENAME", o.FileName());
    writeKey(out, "FONTBOLD", boolText(o.FontBold()));
    writeKey(out, "FONTITALIC", boolText(o.FontItalic()));
    writeKey(out, "FONTNAME", o.FontName());
    writeKey(out, "FONTSIZE", floatText(o.FontSize()));
    writeKey(out, "FONTUNDERLINE", boolText(o.FontUnderline()));
    writeKey(out, "FORECOLOR", o.ForeColor());
    writeKey(out, "H", o.H());
    writeKey(out, "HORMARGIN", o.HorMargin());
    writeKey(out, "LEVEL", o.Level());
    writeKey(out, "TYPE", o.objType());
    writeKey(out, "VALUE", o.Value());
    writeKey(out, "VERMARGIN", o.VerMargin());
    writeKey(out, "W", o.W());
    writeKey(out, "X", o.x());
    writeKey(out, "Y", o.y());
    writeLine(out, QStringLiteral("ENDOBJ"));
    // The blank line only separates the blocks for a human reader; LoadFrom skips it.
    writeLine(out, QString());
}

void Page::SaveTo(const QString &FileName)
{
    // A name that is not bare is refused by throwing, before anything is written; LoadFrom shows a
    // message instead.
    if (!AppPaths::isBareFileName(FileName))
        throw AppError::conSeguito(Errori::kAccessoFile, QStringLiteral(": ") + FileName);
    const QString path = AppPaths::dataFile(FileName);

    // The whole file is built in memory first, so that a single write can be checked against the
    // full length.
    QByteArray out;
    writeLine(out, QLatin1String(kFirmaTemplate));
    writeLine(out, QString());
    writeLine(out, kSezPagina);
    writeKey(out, "MARGINBOTTOM", m_marginBottom);
    writeKey(out, "MARGINLEFT", m_marginLeft);
    writeKey(out, "MARGINRIGHT", m_marginRight);
    writeKey(out, "MARGINTOP", m_marginTop);
    writeKey(out, "ORIENTATION", m_orientation);
    writeKey(out, "PAGEHEIGHT", m_pageHeight);
    writeKey(out, "PAGESIZE", m_pageSize);
    writeKey(out, "PAGEWIDTH", m_pageWidth);
    writeKey(out, "PRINTOFFSETLEFT", m_printOffsetLeft);
    writeKey(out, "PRINTOFFSETTOP", m_printOffsetTop);
    writeKey(out, "ROWSTOP", m_rowsTop);
    writeKey(out, "ROWSHEIGHT", m_rowsHeight);
    writeKey(out, "ROWHEIGHT", m_rowHeight);
    writeLine(out, QString());
    writeLine(out, kSezCampiPagina);
    // Through the getter, since a setter may have left the member null; an empty list then writes
    // no lines.
    writeFields(out, *VariableFields());
    writeLine(out, QString());
    writeLine(out, kSezCampiRiga);
    writeFields(out, *RowFields());
    // The getters return temporary pointers, but the page's members hold the same collections, so
    // these raw pointers stay valid to the end of the method.
    const std::pair<const QString *, const ObjectCollection *> blocchi[] = {
        {&kSezFissi, FixedObjects().get()}, {&kSezRiga, RowObjects().get()}, {&kSezVariabili, VariableObjects().get()}};
    for (const auto &b : blocchi) {
        writeLine(out, QString());
        writeLine(out, QString());
        writeLine(out, *b.first);
        // Objects are written in list order and loaded in file order, so their positions survive a
        // save and a load.
        for (const auto &o : *b.second)
            WriteObject(out, *o);
    }

    QSaveFile file(path);
    // The tests run in order and stop at the first failure, so commit, which puts the new file in
    // place of the old, is reached only after a complete write. Otherwise the temporary file is
    // discarded when file goes out of scope.
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit())
        throw AppError::conSeguito(Errori::kAccessoFile, QStringLiteral(": ") + path);
    // Cleared only once the file is in place: after a failed save the page still counts as
    // modified.
    FixedObjects()->CleanModified();
    RowObjects()->CleanModified();
    VariableObjects()->CleanModified();
    m_modified = false;
}

} // namespace Quindaro
