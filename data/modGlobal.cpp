// Field, number and text helpers shared by every window.
#include "data/modGlobal.h"

#include "data/modAdoCommon.h"
#include "data/RegoleNumeri.h"
#include "platform/Clock.h"
#include "platform/Currency.h"
#include "platform/MsgBox.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTime>


namespace {

constexpr int kStopOk = MsgBoxStyle::kCritical + MsgBoxStyle::kOk;
constexpr int kValNumDecimals = 4;
// Beyond this an exponent cannot give a double anyway; such a text is left
// to the digit filter instead of being expanded.
constexpr int kMaxExponent = 400;

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// A double written as the program writes numbers: up to 15 significant
// digits, decimal comma, no grouping, "E+nn" for the very large and small.
QString doubleText(double v, int digits)
{
    if (v == 0.0)
        return QStringLiteral("0");
    QString s = QString::number(v, 'g', digits);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    s.replace(QLatin1Char('e'), QLatin1Char('E'));
    return s;
}

QString currencyText(Currency c)
{
    QString s = c.formatPlain(4);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

// Adds one to a string of decimal digits; "999" becomes "1000".
QString incremented(QString digits)
{
    int i = digits.size() - 1;
    for (; i >= 0; --i) {
        if (digits[i] == QLatin1Char('9')) {
            digits[i] = QLatin1Char('0');
        } else {
            digits[i] = QChar(digits[i].unicode() + 1);
            break;
        }
    }
    if (i < 0)
        digits.prepend(QLatin1Char('1'));
    return digits;
}

// Reads the whole text as an Italian number (optional sign, "." grouping in
// the whole part, "," decimal, optional exponent, spaces around) and writes it
// back rounded half away from zero to four decimals, without grouping, with no
// zero before the comma and the comma kept after a whole number: 12 gives
// "12,", 0.5 ",5". Decimal digits are rounded as text, so 1,23455 is exactly
// half and goes up, which binary arithmetic would not promise.
bool numeroItaliano(const QString &text, QString &out)
{
    const QString s = TrimBlanks(text);
    int i = 0;
    const int n = s.size();
    bool negative = false;
    if (i < n && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))) {
        negative = s[i] == QLatin1Char('-');
        ++i;
    }
    QString whole;
    while (i < n) {
        if (isAsciiDigit(s[i])) {
            whole += s[i++];
        } else if (s[i] == QLatin1Char('.') && !whole.isEmpty() && i + 1 < n && isAsciiDigit(s[i + 1])) {
            ++i;   // grouping mark between digits
        } else {
            break;
        }
    }
    QString frac;
    if (i < n && s[i] == QLatin1Char(',')) {
        ++i;
        while (i < n && isAsciiDigit(s[i]))
            frac += s[i++];
    }
    if (whole.isEmpty() && frac.isEmpty())
        return false;
    int exponent = 0;
    if (i < n && (s[i] == QLatin1Char('E') || s[i] == QLatin1Char('e'))) {
        int j = i + 1;
        bool expNegative = false;
        if (j < n && (s[j] == QLatin1Char('-') || s[j] == QLatin1Char('+'))) {
            expNegative = s[j] == QLatin1Char('-');
            ++j;
        }
        const int start = j;
        long e = 0;
        while (j < n && isAsciiDigit(s[j])) {
            if (e <= kMaxExponent)
                e = e * 10 + (s[j].unicode() - '0');
            ++j;
        }
        if (j == start || e > kMaxExponent)
            return false;
        exponent = int(expNegative ? -e : e);
        i = j;
    }
    if (i != n)
        return false;

    // Move the decimal point by the exponent.
    QString digits = whole + frac;
    int point = whole.size() + exponent;
    if (point < 0) {
        digits.prepend(QString(-point, QLatin1Char('0')));
        point = 0;
    }
    if (point > digits.size())
        digits.append(QString(point - digits.size(), QLatin1Char('0')));
    QString intPart = digits.left(point);
    QString fracPart = digits.mid(point);
    if (fracPart.size() > kValNumDecimals) {
        const bool up = fracPart[kValNumDecimals] >= QLatin1Char('5');
        fracPart.truncate(kValNumDecimals);
        if (up) {
            QString all = incremented(intPart + fracPart);
            intPart = all.left(all.size() - kValNumDecimals);
            fracPart = all.right(kValNumDecimals);
        }
    }
    while (intPart.startsWith(QLatin1Char('0')))
        intPart.remove(0, 1);
    while (fracPart.endsWith(QLatin1Char('0')))
        fracPart.chop(1);
    const bool zero = intPart.isEmpty() && fracPart.isEmpty();
    out = (negative && !zero ? QStringLiteral("-") : QString()) + intPart + QLatin1Char(',') + fracPart;
    return true;
}

double valNumTesto(QString s, bool dotsAreThousands)
{
    if (dotsAreThousands)
        s.remove(QLatin1Char('.'));
    const int separators = s.count(QLatin1Char('.')) + s.count(QLatin1Char(','));
    if (separators == 1)
        s.replace(QLatin1Char('.'), QLatin1Char(','));
    QString number;
    if (numeroItaliano(s, number))
        s = number;

    // Keep digits and minus signs, the comma as a point, nothing else.
    QString t;
    t.reserve(s.size());
    for (QChar c : s) {
        if (isAsciiDigit(c) || c == QLatin1Char('-'))
            t += c;
        else if (c == QLatin1Char(','))
            t += QLatin1Char('.');
    }

    // The longest leading decimal number; anything after it is ignored.
    const double v = NumeroIniziale(t, {BianchiIniziali::Spazi, true, true, false});
    return v == 0.0 ? 0.0 : v;   // no negative zero for "-0"
}

} // namespace

QString NullStr(const QVariant &value)
{
    if (value.isNull())
        return QString();
    if (value.userType() == qMetaTypeId<Currency>())
        return currencyText(value.value<Currency>());
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Double:
        return doubleText(value.toDouble(), 15);
    case QMetaType::Float:
        return doubleText(double(value.toFloat()), 7);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("Vero") : QStringLiteral("Falso");
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        QString s = dt.date().toString(QStringLiteral("dd/MM/yyyy"));
        if (dt.time() != QTime(0, 0))
            s += QStringLiteral(" ") + dt.time().toString(QStringLiteral("HH:mm:ss"));
        return s;
    }
    default:
        break;
    }
    QVariant copy = value;
    if (value.canConvert<QString>() && copy.convert(QMetaType::fromType<QString>()))
        return copy.toString();
    throw AppError(Errori::kTipoNonCorrispondente);
}

QVariant NullVal(const QVariant &value)
{
    if (value.isNull())
        return QVariant(0);
    return value;
}

QString TrimBlanks(const QString &text)
{
    int start = 0;
    int end = text.size();
    while (start < end && text[start] == QLatin1Char(' '))
        ++start;
    while (end > start && text[end - 1] == QLatin1Char(' '))
        --end;
    return text.mid(start, end - start);
}

void ShowError(long number, const QString &description, const QString &place)
{
    // The database layer's numbers (negative, ten digits: the one
    // "unspecified" number, mostly) say nothing to anyone: the text alone,
    // which names the failure in Italian with the engine's words after it.
    if (number < 0) {
        MsgBoxW(QStringLiteral("Errore: ") + description + QStringLiteral(" - ") + place, kStopOk,
                QStringLiteral("Quindaro"));
        return;
    }
    MsgBoxW(QStringLiteral("Errore ") + QString::number(number) + QStringLiteral(": ") + description
                + QStringLiteral(" - ") + place,
            kStopOk, QStringLiteral("Quindaro"));
}

void ShowError(const AppError &error, const QString &place)
{
    ShowError(error.number(), error.description(), place);
}

double ValNum(const QString &text, bool dotsAreThousands)
{
    return valNumTesto(text, dotsAreThousands);
}

double ValNum(const QVariant &value, bool dotsAreThousands)
{
    if (value.isNull())
        return 0.0;
    try {
        return valNumTesto(NullStr(value), dotsAreThousands);
    } catch (const AppError &e) {
        ShowError(e, QLatin1String(GlobalTesti::kLuogoValNum));
        return 0.0;
    }
}

QString SqlStr(const QVariant &value, int length)
{
    if (length < 0)   // this message has always ended with a full stop
        throw AppError::conSeguito(Errori::kArgomentoNonValido, QStringLiteral("."));
    QString s = TrimBlanks(NullStr(value)).left(length);
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return s;
}

void SelectAll(QWidget *control)
{
    if (!control)
        return;
    if (auto *le = qobject_cast<QLineEdit *>(control)) {
        le->setSelection(0, int(le->text().size()));
        return;
    }
    if (auto *cb = qobject_cast<QComboBox *>(control)) {
        // A list-only combo box has no text of its own to select.
        if (cb->lineEdit())
            SelectAll(cb->lineEdit());
        return;
    }
    if (auto *sb = qobject_cast<QAbstractSpinBox *>(control)) {
        sb->selectAll();
        return;
    }
    if (auto *te = qobject_cast<QTextEdit *>(control)) {
        te->selectAll();
        return;
    }
    if (auto *pe = qobject_cast<QPlainTextEdit *>(control)) {
        pe->selectAll();
        return;
    }
    throw AppError(Errori::kMembroMancante);
}

void DropDown(QComboBox *combo)
{
    if (!combo || combo->count() == 0)
        return;
    combo->showPopup();
    appClock().processPending();
    MouseNormal();
}

void MouseBusy()
{
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void MouseNormal()
{
    // Qt keeps a stack of override cursors; the program-wide pointer has none,
    // so every entry goes, whoever pushed it.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

bool IsServizio(AppContext &ctx, const QString &code)
{
    if (TrimBlanks(code).isEmpty())
        return false;
    Recordset rs;
    if (!ApriRecordset(ctx, rs, QStringLiteral("SELECT AR_ISSERVICE FROM ARTICOLI WHERE AR_CODICE = ?"), {code}))
        return false;
    const bool servizio = !rs.Eof() && rs.Bool(QStringLiteral("AR_ISSERVICE"));
    rs.close();
    return servizio;
}
