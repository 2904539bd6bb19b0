// The electronic-invoice checks: the field checker and the blocks, in the
// order of the file.
#include "einvoice/CheckErrorsFE.h"

#include "einvoice/FeXmlText.h"
#include "einvoice/FeXmlWriter.h"
#include "platform/AppError.h"
#include "platform/MsgBox.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

namespace {

// Messages of the field checker and of the direct rules.
const char *const kCampoVuoto = "Il campo non pu\xC3\xB2 essere vuoto";
const char *const kValoreNonValido = "Valore non valido";
const char *const kFormatoNonCorretto = "formato non corretto";
const char *const kLunghezzaErrata = "lunghezza campo errata";
const char *const kFormatoData = "formato data non corretto";
const char *const kFormatoDataOra = "formato data/ora non corretto";
// Reported when a date or time has the right shape but does not exist, such as 2024-02-30, and for
// a document date before 1970. A wrong shape gets one of the two format messages above.
const char *const kDataNonValida = "campo data non valido";
const char *const kValoreNonAmmesso = "valore campo non ammesso";
const char *const kMancaDenominazione = "Se manca Denominazione devono essere presenti Cognome e Nome";
const char *const kDenominazioneENome = "Se presente Denominazione non devono essere presenti Cognome e Nome";
// The text as it has always read, typing slip included.
const char *const kCognomeENome = "Se presente Cognome v\xC3\xAC" "deve essere presente Nome e viceversa";

// Messages of the checks that keep out what the format refuses.
const char *const kCarattereNonAmmesso = "carattere non ammesso: ";
// Both forms end in a blank because forma appends the refused characters to them, picking singular
// or plural by how many it found.
const char *const kCaratteriNonAmmessi = "caratteri non ammessi: ";
const char *const kFuoriIntervalloAliquota = "valore fuori intervallo (da 0 a 100)";
const char *const kFuoriIntervalloLinea = "valore fuori intervallo (da 1 a 9999)";
// codiceIva appends the two-letter country code to this text.
const char *const kPrefissoPaese = "Il codice non deve contenere il prefisso del paese ";
const char *const kSenzaRate = "Deve esserci almeno un dettaglio di pagamento";

// Trimmed of space characters only, as the checks have always trimmed.
QString senzaSpazi(const QString &s)
{
    // The two indexes move towards each other, and the second loop stops at a, so a text of three
    // spaces ends with a = b = 3 and yields an empty text. Tabs and line ends are kept.
    qsizetype a = 0, b = s.size();
    while (a < b && s.at(a) == QLatin1Char(' '))
        ++a;
    while (b > a && s.at(b - 1) == QLatin1Char(' '))
        --b;
    return s.mid(a, b - a);
}

// True for an empty text or one of spaces only. A lone tab counts as content here, although
// QString::trimmed would drop it.
bool vuoto(const QString &s) { return senzaSpazi(s).isEmpty(); }

// Asks the default locale at each call, so number texts built here and number texts read by
// numeroDaTesto agree on the separator.
QString separatoreDecimale() { return QLocale().decimalPoint(); }

// A number as "#0.00" would show it: two decimals, the locale's separator.
QString dueDecimali(double value) { return FormatDenaro(value, 2).replace(QLatin1Char('.'), separatoreDecimale()); }

// Whether a typed text reads as a number in the locale: blanks around it,
// a sign, digits with group separators, one decimal separator, an exponent.
bool numeroDaTesto(const QString &text, double *out)
{
    const QLocale loc;
    const QString dec = loc.decimalPoint();
    const QString grp = loc.groupSeparator();
    const QString t = text.trimmed();
    QString plain;
    qsizetype i = 0;
    if (i < t.size() && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-')))
        plain += t.at(i++);
    // `cifre` records that a digit was seen on either side of the separator, so ",5" is a number
    // where the comma is the decimal separator, while a lone sign or separator is not.
    bool cifre = false, separatore = false;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c.isDigit() && c.unicode() < 128) {
            plain += c;
            cifre = true;
        } else if (QString(c) == dec && !separatore) {
            plain += QLatin1Char('.');
            separatore = true;
        } else if (QString(c) == grp && !separatore && cifre) {
            // A group separator is dropped wherever it follows a digit and precedes the decimal
            // separator. The size of the groups is not checked, so with a dot for groups "1.2.3"
            // reads as 123.
            continue;
        } else {
            break;
        }
    }
    if (!cifre)
        return false;
    // An exponent is taken only after at least one digit, and it must hold digits of its own:
    // "1e3" is read, "1e" and "1e+" are refused.
    if (i < t.size() && (t.at(i) == QLatin1Char('e') || t.at(i) == QLatin1Char('E'))) {
        plain += QLatin1Char('e');
        ++i;
        if (i < t.size() && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-')))
            plain += t.at(i++);
        bool esponente = false;
        for (; i < t.size() && t.at(i).isDigit() && t.at(i).unicode() < 128; ++i) {
            plain += t.at(i);
            esponente = true;
        }
        if (!esponente)
            return false;
    }
    // Whatever stopped the scan before the end makes the whole text invalid: "12abc" stops at
    // index 2 of 5 and is refused rather than read as 12.
    if (i != t.size())
        return false;
    bool ok = false;
    const double v = plain.toDouble(&ok);
    if (ok && out)
        *out = v;
    return ok;
}

// The text must be longer than the highest position asked for, as `at` needs a valid index.
// dataValida meets this because CheckValue has already required a length of 10 or 19.
bool cifreIn(const QString &s, std::initializer_list<int> positions)
{
    for (int p : positions)
        if (!(s.at(p).unicode() >= '0' && s.at(p).unicode() <= '9'))
            return false;
    return true;
}

// A "YYYY-MM-DD" text (blanks where the checker put them fail) that is a
// real date; with the time, "YYYY-MM-DD hh:mm:ss".
bool dataValida(const QString &s, bool conOra)
{
    // Digits are verified before the conversions below, since toInt gives 0 for text it cannot
    // read. The separators between the groups are not looked at here; CheckValue tests them before
    // it calls.
    if (!cifreIn(s, {0, 1, 2, 3, 5, 6, 8, 9}))
        return false;
    // QDate knows the calendar, so 2024-02-29 is valid and 2023-02-29 is not.
    const QDate d(s.mid(0, 4).toInt(), s.mid(5, 2).toInt(), s.mid(8, 2).toInt());
    if (!d.isValid() || d.year() < 1)
        return false;
    if (!conOra)
        return true;
    // The blank at position 10 is the "T" that CheckValue replaced before the call; a text passed
    // with its "T" still in place would fail here.
    if (s.at(10) != QLatin1Char(' ') || !cifreIn(s, {11, 12, 14, 15, 17, 18}))
        return false;
    // QTime takes hours 0 to 23 and seconds 0 to 59, so 24:00:00 is refused.
    return QTime(s.mid(11, 2).toInt(), s.mid(14, 2).toInt(), s.mid(17, 2).toInt()).isValid();
}

// The characters of `text` as code points; an unpaired surrogate stays a
// code point of its own, which no repertoire holds.
std::vector<char32_t> codePoints(const QString &text)
{
    // QString stores UTF-16 units, and a character beyond U+FFFF takes two of them. Joining each
    // pair lets forma count it as one character and name it whole in a message.
    std::vector<char32_t> out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out.push_back(QChar::surrogateToUcs4(c, text.at(i + 1)));
            ++i;
        } else {
            out.push_back(c.unicode());
        }
    }
    return out;
}

QString mostra(char32_t u)
{
    // These code points would be invisible or unprintable in an error message, so they are shown
    // by number, padded to four digits: 0x07 becomes "U+0007". The set is the same one that forma
    // refuses in every repertoire.
    const bool controllo = u < 0x20 || (u >= 0x7F && u <= 0x9F) || (u >= 0xD800 && u <= 0xDFFF) || u == 0xFFFE ||
                           u == 0xFFFF;
    if (controllo)
        return QLatin1String("U+") + QString::number(uint(u), 16).toUpper().rightJustified(4, QLatin1Char('0'));
    return QString::fromUcs4(&u, 1);
}

// The text with its blank runs made one blank and no blank at either end,
// as the schema reads the title.
QString collassato(const QString &s)
{
    // The length limits for a title apply to the collapsed form: "Dr", a blank, a tab and "X"
    // become "Dr X", four characters instead of five.
    QString t = s;
    for (QChar &c : t)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return t.simplified();
}

// Cuts to at most n UTF-16 units; an n of zero or less means no cut, and a text that already fits
// comes back unchanged.
QString primi(const QString &s, int n)
{
    if (n <= 0 || s.size() <= n)
        return s;
    // If the last unit kept is the first half of a surrogate pair, the cut moves back by one.
    // Otherwise the text would end in an unpaired surrogate, which forma reports as a refused
    // character even though the full text was valid.
    int cut = n;
    if (s.at(cut - 1).isHighSurrogate())
        --cut;
    return s.left(cut);
}

// The writer's spelling of a code: the table's own, or as held.
QString codice(const FECodeTables::Table &table, const QString &held)
{
    // A table that is not there, or one that finds no key for the text, leaves the held spelling
    // in force, so this never turns a filled code into an empty one.
    const QString key = table ? table->KeyOf(held) : QString();
    return key.isEmpty() ? held : key;
}

QString testoErrore(long number, const QString &description, const char *procedura)
{
    return QStringLiteral("Errore ") + QString::number(number) + QLatin1String(": ") + description +
           QLatin1String(") nella procedura ") + QLatin1String(procedura);
}

} // namespace

// Produces the text whose length CheckValue measures. Texts come back untrimmed; numbers come back
// in their shortest form with the locale's separator, so an amount of 5 is "5" and not "5,00".
// CheckValue allows for that when it measures numbers again.
QString FeValore::formaTesto() const
{
    const QString dec = separatoreDecimale();
    switch (m_tipo) {
    case Tipo::Testo:
        return m_testo;
    case Tipo::Intero:
        return QString::number(qint64(m_numero));
    case Tipo::Singolo:
    case Tipo::Doppio: {
        // Seven and fifteen significant digits are what a float and a double can hold reliably;
        // more would add conversion noise such as 0.1000000015 and lengthen the text. Capitals
        // affect the exponent, as in "1E-05".
        QString s = QString::number(m_numero, 'g', m_tipo == Tipo::Singolo ? 7 : 15).toUpper();
        return s.replace(QLatin1Char('.'), dec);
    }
    case Tipo::Valuta: {
        // Trailing zeros and then a bare point are removed from the four-decimal form: "12.5000"
        // becomes "12.5" and "12.0000" becomes "12". The zeros must go first, or the point would
        // not be at the end.
        QString s = m_valuta.formatPlain(4);
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
        // A zero that keeps a minus sign would count one character too many, so the sign is
        // dropped.
        if (s == QLatin1String("-0"))
            s = QStringLiteral("0");
        return s.replace(QLatin1Char('.'), dec);
    }
    }
    return QString();
}

// Only a reference to the invoice is kept, so the invoice must outlive the checker. The error list
// exists from the start, so aggiungi has somewhere to write even before CheckErrors replaces it.
CheckErrorsFE::CheckErrorsFE(vkpFatturaElettronica &fe) : m_fe(fe), m_errors(std::make_shared<DataErrors>()) {}

// Each call builds its own checker, so no prefix, result or error list passes from one invoice to
// the next. As with CheckErrors, true means that something is wrong.
bool CheckErrorsFE::Handler(vkpFatturaElettronica &fe) { return CheckErrorsFE(fe).CheckErrors(); }

// Registers Handler with the invoice class, which reaches these checks through that function.
void CheckErrorsFE::Install() { vkpFatturaElettronica::SetCheckErrorsHandler(&CheckErrorsFE::Handler); }

// Records a failed rule and marks the run as failed, but does not stop it: the calling block goes
// on, so one run can report several failures at once.
void CheckErrorsFE::aggiungi(const QString &field, const QString &description)
{
    m_errors->Add(0, field, description);
    m_risultato = true;
}

// Returns true when the invoice has errors or the checks could not finish. This is the opposite
// sense of CheckValue, forma and the other field helpers, which return true when the field passed.
bool CheckErrorsFE::CheckErrors()
{
    // The catch handlers below print the prefix as the place of the failure, so one left from an
    // earlier run would point to the wrong block.
    m_prefisso.clear();
    m_risultato = false;
    try {
        // The invoice receives the new list before any block runs, and aggiungi fills that same
        // shared list. Clearing the grid at this point removes the rows of an earlier run even if
        // this one fails halfway.
        m_errors = std::make_shared<DataErrors>();
        m_fe.setErrors(m_errors);
        m_fe.ClearErrorGrid();

        // The blocks add their errors as they go and the grid is filled in list order, so the
        // order of these calls is the order of the rows the user sees.
        trasmissione();
        cedente();
        cessionario();
        datiGeneraliDocumento();
        documentiCorrelati();
        datiTrasporto();
        beniServiziPagamento();

        // The grid gets its rows only after the last block; if an exception ends the run, it stays
        // cleared. The list can be empty while m_risultato is already true, when CheckValue caught
        // an exception and added no entry, so an empty list alone does not mean success.
        if (m_errors->Count() > 0) {
            for (const auto &e : *m_errors)
                m_fe.AddErrorGridRow(e->Field(), e->Description());
            m_risultato = true;
        }
    } catch (const AppError &e) {
        // An interrupted run counts as an invoice with errors. The message ends with the prefix of
        // the block being read when the exception came, which is why blocks set it before touching
        // the model.
        MsgBoxW(testoErrore(e.number(), e.description(), "CheckErrors") + QLatin1String(" - ") + m_prefisso);
        return true;
    } catch (const std::exception &e) {
        MsgBoxW(testoErrore(Errori::kArgomentoNonValido, QString::fromLocal8Bit(e.what()), "CheckErrors") +
                QLatin1String(" - ") + m_prefisso);
        return true;
    } catch (...) {
        MsgBoxW(testoErrore(Errori::kArgomentoNonValido, QStringLiteral("Errore imprevisto"), "CheckErrors") +
                QLatin1String(" - ") + m_prefisso);
        return true;
    }
    return m_risultato;
}

// Checks one field and records a failure under `label`. `kind` is a code table, "N" for numbers,
// "A" for texts, "D" for dates, or a literal that is the one value allowed, such as "SI". `min`
// and `max` bound the length of the text form, never the numeric value, so range rules need
// helpers such as aliquota or numeroLinea.
bool CheckErrorsFE::CheckValue(const QString &label, const FeValore &value, bool mandatory, qint32 min, qint32 max,
                               const FeTipoControllo &kind)
{
    bool passed = true;
    const auto fail = [&](const char *message) {
        aggiungi(label, QString::fromUtf8(message));
        passed = false;
    };
    try {
        // Only texts can be blank. A numeric 0 counts as filled, so `mandatory` does not refuse
        // zero amounts; rules against zero are written in the blocks.
        const bool blank = value.isTesto() && vuoto(value.testo());
        // Returning at once gives an empty required field a single message instead of a second one
        // about its length or format.
        if (mandatory && blank) {
            fail(kCampoVuoto);
            return false;
        }
        const QString t = value.formaTesto();
        const qint32 len = qint32(t.size());
        if (kind.isTabella()) {
            // Membership alone decides here: `min` and `max` are not used for tables. A blank
            // reaches this point only for an optional field and passes.
            if (!blank) {
                const StringEnumCollection &table = richiesto(kind.tabella());
                if (!table.Contains(t))
                    fail(kValoreNonValido);
            }
        } else if (kind.testo() == QLatin1String("N")) {
            // The text as held is measured first, and one whose length is within bounds passes
            // without being read as a number. A document number like "12/A" therefore passes "N"
            // with bounds 1 to 20, and callers that need digits add a pattern of their own.
            if (!blank && (len > max || (len < min && len > 0))) {
                // For a number type this is already the value. For a text, numeroDaTesto
                // overwrites it, and a text that cannot be read gets the format message instead of
                // the length one.
                double n = value.numero();
                if (value.isTesto() && !numeroDaTesto(t, &n)) {
                    fail(kFormatoNonCorretto);
                } else {
                    qint32 len2 = 0;
                    // A minimum of 4 or more belongs to fields with two decimals, as "0,00" has
                    // four characters, so these are measured again in that form: 5 is "5", too
                    // short, but becomes "5,00" and passes. Smaller minimums belong to counts and
                    // line numbers, measured as they stand: 12345 against 1 to 4 stays at five
                    // characters and fails.
                    if (min < 4)
                        len2 = qint32(senzaSpazi(t).size());
                    else if (value.tipo() == FeValore::Tipo::Valuta)
                        len2 = qint32(value.valuta().rounded(2).formatPlain(2).size());
                    else
                        len2 = qint32(dueDecimali(n).size());
                    if (len2 < min || len2 > max)
                        fail(kLunghezzaErrata);
                }
            }
        } else if (kind.testo() == QLatin1String("A")) {
            // An empty text passes whatever the minimum, since `mandatory` has already dealt with
            // required fields. Spaces count towards the length.
            if (len > max || (len < min && len > 0))
                fail(kLunghezzaErrata);
        } else if (kind.testo() == QLatin1String("D")) {
            // This tests for empty, not blank, so an optional date holding only spaces goes on to
            // the format test and fails.
            if (!t.isEmpty()) {
                QString s = t;
                // The minimum chooses the form: callers pass 10 for a plain date and 19 for a date
                // with time.
                if (min < 11) {
                    if (len != 10 || s.at(4) != QLatin1Char('-') || s.at(7) != QLatin1Char('-'))
                        fail(kFormatoData);
                    else if (!dataValida(s.replace(QLatin1Char('T'), QLatin1Char(' ')), false))
                        fail(kDataNonValida);
                } else {
                    // The length is compared first, and the || chain stops there on a mismatch, so
                    // the indexes up to 16 are never read on a shorter text. Shape and calendar
                    // have separate messages: "2024-02-30T10:00:00" has the right shape and fails
                    // only in dataValida.
                    if (len != 19 || s.at(4) != QLatin1Char('-') || s.at(7) != QLatin1Char('-') ||
                        s.at(10) != QLatin1Char('T') || s.at(13) != QLatin1Char(':') || s.at(16) != QLatin1Char(':'))
                        fail(kFormatoDataOra);
                    else if (!dataValida(s.replace(QLatin1Char('T'), QLatin1Char(' ')), true))
                        fail(kDataNonValida);
                }
            }
        } else if (!t.isEmpty() && t != kind.testo()) {
            // Here the kind itself is the permitted value. With "SI", an empty text and "SI" pass,
            // while "si" and "NO" do not.
            fail(kValoreNonAmmesso);
        }
    } catch (const AppError &e) {
        // The exception stops here, so the block continues with its next field. No entry is added
        // to the error list, and m_risultato alone carries the failure to CheckErrors.
        MsgBoxW(testoErrore(e.number(), e.description(), "CheckValue"));
        // A check that could not run has not passed.
        m_risultato = true;
        return false;
    } catch (const std::exception &e) {
        MsgBoxW(testoErrore(Errori::kArgomentoNonValido, QString::fromLocal8Bit(e.what()), "CheckValue"));
        m_risultato = true;
        return false;
    } catch (...) {
        MsgBoxW(testoErrore(Errori::kArgomentoNonValido, QStringLiteral("Errore imprevisto"), "CheckValue"));
        m_risultato = true;
        return false;
    }
    return passed;
}

// ---- the schema's side of a field -----------------------------------------

bool CheckErrorsFE::forma(const QString &label, const QString &scritto, Repertorio rep, int minSchema, int maxSchema)
{
    // Works on the text as it will be written, first its characters and then its length, both by
    // code point. A character outside the basic plane thus counts once towards the schema's
    // maximum, where QString::size would count two.
    const std::vector<char32_t> cps = codePoints(scritto);
    QStringList fuori;
    for (const char32_t u : cps) {
        // Tab and line ends become blanks in the format's text elements.
        if (u == 0x09 || u == 0x0A || u == 0x0D)
            continue;
        const bool controllo = u < 0x20 || (u >= 0x7F && u <= 0x9F) || (u >= 0xD800 && u <= 0xDFFF) ||
                               u == 0xFFFE || u == 0xFFFF;
        // Base stops at U+007E, Latino at U+00FF, and Qualsiasi takes whatever is not a control
        // code, surrogate or noncharacter listed above. An "à" (U+00E0) passes Latino but not
        // Base; the euro sign (U+20AC) passes neither.
        const bool ammesso = !controllo && (rep == Repertorio::Qualsiasi || (rep == Repertorio::Base && u <= 0x7E) ||
                                            (rep == Repertorio::Latino && u <= 0xFF));
        // A character that occurs several times is named once in the message.
        if (!ammesso && !fuori.contains(mostra(u)))
            fuori << mostra(u);
    }
    if (!fuori.isEmpty()) {
        aggiungi(label, QString::fromUtf8(fuori.size() == 1 ? kCarattereNonAmmesso : kCaratteriNonAmmessi) +
                            fuori.join(QLatin1Char(' ')));
        return false;
    }
    const int n = int(cps.size());
    // A maxSchema of zero or less means no upper limit. Tabs and line ends, skipped by the
    // character test, still count here. A text with refused characters has already returned, so it
    // gets one message, not two.
    if (n < minSchema || (maxSchema > 0 && n > maxSchema)) {
        aggiungi(label, QString::fromUtf8(kLunghezzaErrata));
        return false;
    }
    return true;
}

// Two rules in turn: CheckValue measures the held text against `min` and `max`, then forma judges
// what PlainTextForXML makes of it, cut to `taglio`. The second step is needed because the plain
// form can differ from the held text in characters and length.
bool CheckErrorsFE::testo(const QString &label, const QString &value, bool mandatory, qint32 min, qint32 max,
                          Repertorio rep, int maxSchema, int taglio)
{
    if (!CheckValue(label, value, mandatory, min, max, "A"))
        return false;
    // An optional field left empty ends here; forma is called with a minimum of 1 and would refuse
    // it.
    if (value.isEmpty())
        return true;
    return forma(label, primi(PlainTextForXML(value), taglio), rep, 1, maxSchema);
}

// Applies the pattern to the capital form, so a province typed as "mi" passes "[A-Z]{2}". Empty
// passes too: whether the field is required was settled by the CheckValue call before it.
bool CheckErrorsFE::maiuscolo(const QString &label, const QString &value, const char *pattern)
{
    if (value.isEmpty())
        return true;
    return modello(label, PlainTextForXML(value.toUpper()), pattern);
}

bool CheckErrorsFE::modello(const QString &label, const QString &scritto, const char *pattern)
{
    // The anchored pattern must cover the whole text. Without it, "[0-9]{5}" would find a match
    // inside "123456" or "12345X" and accept them.
    const QRegularExpression re(QRegularExpression::anchoredPattern(QString::fromLatin1(pattern)));
    if (re.match(scritto).hasMatch())
        return true;
    aggiungi(label, QString::fromUtf8(kFormatoNonCorretto));
    return false;
}

// Adds to CheckValue the rules of a VAT code beside its country. An empty code passes here, so a
// required one must be refused by the caller's own CheckValue.
bool CheckErrorsFE::codiceIva(const QString &label, const QString &idPaese, const QString &idCodice)
{
    if (idCodice.isEmpty())
        return true;
    if (!forma(label, PlainTextForXML(idCodice), Repertorio::Qualsiasi, 1, 28))
        return false;
    // "IT01234567890" in IdCodice beside IdPaese "IT": the exchange system
    // reads the letters as part of the number and refuses the invoice.
    const QString paese = senzaSpazi(idPaese).toUpper();
    // The prefix test runs only for a country of exactly two letters. With an empty country,
    // startsWith would be true for every code and each one would be refused.
    static const QRegularExpression dueLettere(QStringLiteral("^[A-Z]{2}$"));
    if (dueLettere.match(paese).hasMatch() && senzaSpazi(idCodice).toUpper().startsWith(paese)) {
        aggiungi(label, QString::fromUtf8(kPrefissoPaese) + paese);
        return false;
    }
    return true;
}

// Limits the digits before the decimal point, which the length bounds of CheckValue do not fully
// control. A weight of 12345.5 has seven characters and passes bounds of 4 to 7; here it becomes
// "12345.50", has five integer digits, and fails a limit of 4.
bool CheckErrorsFE::importo(const QString &label, double value, int decimali, int cifre)
{
    QString s = FormatDenaro(value, decimali);
    // The sign is removed before counting, so a negative amount has as many digits available as a
    // positive one.
    if (s.startsWith(QLatin1Char('-')))
        s.remove(0, 1);
    const qsizetype punto = s.indexOf(QLatin1Char('.'));
    if ((punto < 0 ? s.size() : punto) <= cifre)
        return true;
    aggiungi(label, QString::fromUtf8(kLunghezzaErrata));
    return false;
}

// Judges the rate as its two-decimal text and not as the raw float, so 100.004 becomes "100.00"
// and passes, while 100.5 does not.
bool CheckErrorsFE::aliquota(const QString &label, double value)
{
    const QString s = FormatDenaro(value, 2);
    if (!s.startsWith(QLatin1Char('-')) && s.toDouble() <= 100.0)
        return true;
    aggiungi(label, QString::fromUtf8(kFuoriIntervalloAliquota));
    return false;
}

// Needed beside CheckValue because a length of 1 to 4 also lets 0 and negative numbers such as -5
// through.
bool CheckErrorsFE::numeroLinea(const QString &label, qint32 value)
{
    if (value >= 1 && value <= 9999)
        return true;
    aggiungi(label, QString::fromUtf8(kFuoriIntervalloLinea));
    return false;
}

bool CheckErrorsFE::natura(const QString &label, const QString &value)
{
    // The comparison uses the table's key, so the general codes are recognised however KeyOf lets
    // them be held. Without a table the key is empty, no general code matches, and the value
    // passes.
    const QString key = FEGlobal().enumNatura ? FEGlobal().enumNatura->KeyOf(value) : QString();
    const char *dettaglio = nullptr;
    if (key == QLatin1String("N2"))
        dettaglio = "N2.1 o N2.2";
    else if (key == QLatin1String("N3"))
        dettaglio = "da N3.1 a N3.6";
    else if (key == QLatin1String("N6"))
        dettaglio = "da N6.1 a N6.9";
    if (!dettaglio)
        return true;
    // The general codes stopped being accepted in 2021: only the detailed
    // ones say which case of the law applies.
    aggiungi(label, QStringLiteral("Natura %1 non pi\u00F9 ammessa: indicare il codice di dettaglio (%2)")
                        .arg(key, QString::fromLatin1(dettaglio)));
    return false;
}

// Turns a time typed with dots into the colon form that CheckValue expects: "2024-05-01T10.30.00"
// becomes "2024-05-01T10:30:00". The callers store the result back, so a check run changes the
// dates held in the invoice; repeating it changes nothing further.
QString CheckErrorsFE::riscrivi(const QString &data)
{
    QString s = data;
    return s.replace(QLatin1Char('.'), QLatin1Char(':'));
}

// ---- the blocks -------------------------------------------------------------

void CheckErrorsFE::trasmissione()
{
    // Each block sets its prefix before it reads the model, so that a member
    // replaced by nothing is reported at the place that reads it.
    prefisso("FatturaElettronicaHeader.DatiTrasmissione.IdTrasmittente.");
    const DatiTrasmissioneType &dt = richiesto(richiesto(m_fe.FatturaElettronicaHeader()).DatiTrasmissione());
    const IdTrasmittenteType &id = richiesto(dt.IdTrasmittente());
    // The comparison is exact: "it" or an empty country is reported too.
    if (id.IdPaese() != QLatin1String("IT"))
        aggiungi(L("IdPaese"), QStringLiteral("Il valore del paese del trasmittente deve essere IT"));
    // The code also names the file: letters and digits only.
    if (CheckValue(L("IdCodice"), id.IdCodice(), true, 11, 16, "A") && codiceIva(L("IdCodice"), id.IdPaese(), id.IdCodice()))
        modello(L("IdCodice"), id.IdCodice(), "[A-Za-z0-9]+");

    prefisso("FatturaElettronicaHeader.DatiTrasmissione.");
    if (dt.FormatoTrasmissione() != QLatin1String("FPA12") && dt.FormatoTrasmissione() != QLatin1String("FPR12"))
        aggiungi(L("FormatoTrasmissione"), QStringLiteral("valore non valido"));
    const QString progressivo = dt.ProgressivoInvio();
    // The length is tested on the held text, and forma runs only when that is within 1 to 10, so a
    // progressive number of the wrong length gets one message.
    if (progressivo.size() < 1 || progressivo.size() > 10)
        aggiungi(QStringLiteral("ProgressivoInvio"), QStringLiteral("valore non valido"));
    else
        forma(QStringLiteral("ProgressivoInvio"), PlainTextForXML(progressivo), Repertorio::Base, 1, 10);
    // Written trimmed and in capitals; the format takes capitals and digits.
    if (CheckValue(L("CodiceDestinatario"), dt.CodiceDestinatario(), true, 6, 7, "A"))
        modello(L("CodiceDestinatario"), dt.CodiceDestinatario().trimmed().toUpper(), "[A-Z0-9]{6,7}");

    // Never written: the shop's own rules only.
    const ContattiType &contatti = richiesto(dt.ContattiTrasmittente());
    prefisso("FatturaElettronicaHeader.DatiTrasmissione.ContattiTrasmittente");
    CheckValue(L("Telefono"), contatti.Telefono(), false, 5, 12, "A");
    CheckValue(L("Email"), contatti.Email(), false, 7, 256, "A");

    prefisso("FatturaElettronicaHeader.DatiTrasmissione.");
    const QString pec = dt.PECDestinatario();
    if (CheckValue(L("PecDestinatario"), pec, false, 7, 256, "A") && !pec.isEmpty()) {
        // The schema's address form (its dot-atom branch), on the text as
        // the schema reads it: blanks at the ends dropped.
        static const char *const kAtomo = "[!#-'*+/-9=?A-Z^-~\\-]+(\\.[!#-'*+/-9=?A-Z^-~\\-]+)*";
        // The same atom pattern stands on both sides of the "@". Dots may join its parts but not
        // stand at either end or side by side, because each dot must be followed by at least one
        // other permitted character.
        modello(L("PecDestinatario"), PlainTextForXML(pec).trimmed(),
                (QByteArray(kAtomo) + '@' + kAtomo).constData());
    }
    // More than six characters matches the minimum of 7 above, so a text too short to be an
    // address gets its length message without this one as well.
    if (pec.size() > 6 && dt.CodiceDestinatario() != QLatin1String("0000000"))
        aggiungi(QStringLiteral("CodiceDestinatario"),
                 QString::fromUtf8("Se \xC3\xA8 indicata la PEC del destinatario il CodiceDestinatario deve essere 0000000"));
}

// Decides which of the three names may stand together: a company name alone, or surname and name
// together. The rules are independent, so a company name with just a surname breaks two of them
// and gives two messages.
void CheckErrorsFE::regoleAnagrafica(const AnagraficaType &an)
{
    const bool denominazione = !vuoto(an.Denominazione());
    const bool cognome = !vuoto(an.Cognome());
    const bool nome = !vuoto(an.Nome());
    if (!denominazione && vuoto(an.Cognome() + an.Nome()))
        aggiungi(QStringLiteral("Cognome"), QString::fromUtf8(kMancaDenominazione));
    if (denominazione && (cognome || nome))
        aggiungi(QStringLiteral("Denominazione"), QString::fromUtf8(kDenominazioneENome));
    // Unequal flags mean exactly one of the two is filled. When both are empty this stays quiet,
    // and the first rule reports the gap if there is no company name either.
    if (cognome != nome)
        aggiungi(QStringLiteral("Cognome"), QString::fromUtf8(kCognomeENome));
}

// The name checks under the prefix in force, for a name the writer writes.
void CheckErrorsFE::anagrafica(const AnagraficaType &an)
{
    const Repertorio latino = Repertorio::Latino;
    // The writer cuts names to the format's lengths after the plain forms,
    // so only the characters can still be refused.
    testo(L("Denominazione"), primi(an.Denominazione(), 80), false, 1, 80, latino, 80, 80);
    // Unlike Denominazione, the surname is passed uncut, so CheckValue still refuses a held text
    // of 61 characters. The cut to 60 affects only the plain form that forma sees.
    testo(L("Cognome"), an.Cognome(), false, 1, 60, latino, 60, 60);
    testo(L("Nome"), an.Nome(), false, 1, 60, latino, 60, 60);
    // The schema reads a title with its blanks collapsed.
    if (CheckValue(L("Titolo"), an.Titolo(), false, 2, 10, "A") && !an.Titolo().isEmpty())
        forma(L("Titolo"), collassato(PlainTextForXML(an.Titolo())), Repertorio::Base, 2, 10);
    // The emptiness test is needed because CheckValue passes an empty optional code, while forma
    // would refuse it for having fewer than 13 characters.
    if (CheckValue(L("CodEORI"), an.CodEORI(), false, 13, 17, "A") && !an.CodEORI().isEmpty())
        forma(L("CodEORI"), PlainTextForXML(an.CodEORI()), Repertorio::Qualsiasi, 13, 17);
}

// Checks an address under the prefix the caller has set; the seats of both parties and the
// delivery address go through it. Patterns run only after CheckValue has passed, so a postcode of
// the wrong length is not reported a second time for its form.
void CheckErrorsFE::indirizzo(const IndirizzoType &ind, bool capObbligatorio)
{
    const FECodeTables &t = FEGlobal();
    testo(L("Indirizzo"), ind.Indirizzo(), true, 1, 60, Repertorio::Latino, 60);
    testo(L("NumeroCivico"), ind.NumeroCivico(), false, 1, 8, Repertorio::Base, 8);
    if (CheckValue(L("Cap"), ind.CAP(), capObbligatorio, 5, 5, "A") && !ind.CAP().isEmpty())
        modello(L("Cap"), ind.CAP(), "[0-9]{5}");
    testo(L("Comune"), ind.Comune(), true, 1, 60, Repertorio::Latino, 60);
    // A province is accepted as any two letters, without a table lookup; the country below must
    // also be in the country table.
    if (CheckValue(L("Provincia"), ind.Provincia(), false, 2, 2, "A"))
        maiuscolo(L("Provincia"), ind.Provincia(), "[A-Z]{2}");
    if (CheckValue(L("Nazione"), ind.Nazione(), true, 2, 2, t.enumPaesi))
        maiuscolo(L("Nazione"), ind.Nazione(), "[A-Z]{2}");
}

void CheckErrorsFE::cedente()
{
    const FECodeTables &t = FEGlobal();
    prefisso("FatturaElettronicaHeader.CedentePrestatore.Datianagrafici.IdFiscaleIva");
    const CedentePrestatoreType &cp = richiesto(richiesto(m_fe.FatturaElettronicaHeader()).CedentePrestatore());
    // The pointer is kept for the rest of the method, and richiesto on the next line must come
    // before the direct uses of `da->` that follow.
    const auto da = cp.DatiAnagrafici();
    const IdFiscaleType &iva = richiesto(richiesto(da).IdFiscaleIVA());
    if (iva.IdPaese() != QLatin1String("IT"))
        aggiungi(L("IdPaese"), QStringLiteral("Il valore del paese del cedente/prestatore deve essere IT"));
    if (CheckValue(L("IdCodice"), iva.IdCodice(), true, 11, 16, "A"))
        codiceIva(L("IdCodice"), iva.IdPaese(), iva.IdCodice());

    prefisso("FatturaElettronicaHeader.CedentePrestatore.Datianagrafici.");
    if (CheckValue(L("CodiceFiscale"), da->CodiceFiscale(), false, 11, 16, "A"))
        maiuscolo(L("CodiceFiscale"), da->CodiceFiscale(), "[A-Z0-9]{11,16}");

    prefisso("FatturaElettronicaHeader.CedentePrestatore.Datianagrafici.Anagrafica.");
    const AnagraficaType &an = richiesto(da->Anagrafica());
    anagrafica(an);
    regoleAnagrafica(an);

    prefisso("FatturaElettronicaHeader.CedentePrestatore.Datianagrafici.");
    testo(L("AlboProfessionale"), da->AlboProfessionale(), false, 1, 60, Repertorio::Latino, 60);
    if (CheckValue(L("ProvinciaAlbo"), da->ProvinciaAlbo(), false, 2, 2, t.enumProvince))
        maiuscolo(L("ProvinciaAlbo"), da->ProvinciaAlbo(), "[A-Z]{2}");
    testo(L("NumeroIscrizioneAlbo"), da->NumeroIscrizioneAlbo(), false, 1, 60, Repertorio::Base, 60);
    // The rewritten date goes back into the invoice first, so the check reads the same text that
    // the invoice then holds.
    da->setDataIscrizioneAlbo(riscrivi(da->DataIscrizioneAlbo()));
    CheckValue(L("DataIscrizioneAlbo"), da->DataIscrizioneAlbo(), false, 10, 10, "D");
    // The file cannot go without a tax regime of the table.
    CheckValue(L("RegimeFiscale"), da->RegimeFiscale().toString(), true, 4, 4, t.enumRegimeFiscale);

    prefisso("FatturaElettronicaHeader.CedentePrestatore.Sede.");
    indirizzo(richiesto(cp.Sede()), true);

    prefisso("FatturaElettronicaHeader.CedentePrestatore.IscrizioneREA.");
    const IscrizioneREAType &rea = richiesto(cp.IscrizioneRea());
    if (CheckValue(L("Ufficio"), rea.Ufficio(), true, 2, 2, t.enumProvince))
        maiuscolo(L("Ufficio"), rea.Ufficio(), "[A-Z]{2}");
    testo(L("NumeroREA"), rea.NumeroREA(), true, 1, 20, Repertorio::Base, 20);
    // The digit limit is applied only above zero, as 0 already passes as "0,00". Eleven integer
    // digits, a separator and two decimals make 14 characters, within the maximum of 15;
    // 99999999999.1234 has 16 as held but 14 once rounded, so it passes both tests.
    if (CheckValue(L("CapitaleSociale"), rea.CapitaleSociale(), false, 4, 15, "N") && rea.CapitaleSociale() > Currency())
        importo(L("CapitaleSociale"), rea.CapitaleSociale().toDouble(), 2, 11);
    CheckValue(L("SocioUnico"), rea.SocioUnico(), false, 2, 2, t.enumSocioUnico);
    CheckValue(L("StatoLiquidazione"), rea.StatoLiquidazione(), false, 2, 2, t.enumStatoLiquidazione);

    prefisso("FatturaElettronicaHeader.CedentePrestatore.Contatti.");
    const ContattiType &contatti = richiesto(cp.Contatti());
    testo(L("Telefono"), contatti.Telefono(), false, 5, 12, Repertorio::Base, 12);
    // A looser pattern than the PEC address gets: something before the "@", and a dot with text on
    // both sides after it, all on one line.
    if (CheckValue(L("Email"), contatti.Email(), false, 7, 256, "A") && !contatti.Email().isEmpty())
        modello(L("Email"), PlainTextForXML(contatti.Email()), "[^\\r\\n]+@[^\\r\\n]+[.]+[^\\r\\n]+");

    prefisso("FatturaElettronicaHeader.CedentePrestatore.");
    testo(L("RiferimentoAmministrazione"), cp.RiferimentoAmministrazione(), false, 1, 20, Repertorio::Base, 20);
}

// Follows the same path as cedente with wider rules, because the customer's country is not fixed
// to IT: any two letters will do, and the VAT code may have 2 to 28 characters instead of 11 to
// 16.
void CheckErrorsFE::cessionario()
{
    const FECodeTables &t = FEGlobal();
    prefisso("FatturaElettronicaHeader.CessionarioCommittente.Datianagrafici.IdFiscaleIva");
    const CessionarioCommittenteType &cc = richiesto(richiesto(m_fe.FatturaElettronicaHeader()).CessionarioCommittente());
    const auto da = cc.DatiAnagrafici();
    const IdFiscaleType &iva = richiesto(richiesto(da).IdFiscaleIVA());
    // With a VAT code the element is written, and its country is required.
    const bool ivaScritta = !iva.IdCodice().isEmpty();
    // Without a VAT code the country is optional and only its length is checked; the letter
    // pattern applies once there is a code beside it.
    if (CheckValue(L("IdPaese"), iva.IdPaese(), ivaScritta, 2, 2, "A") && ivaScritta)
        maiuscolo(L("IdPaese"), iva.IdPaese(), "[A-Z]{2}");
    if (CheckValue(L("IdCodice"), iva.IdCodice(), false, 2, 28, "A"))
        codiceIva(L("IdCodice"), iva.IdPaese(), iva.IdCodice());

    prefisso("FatturaElettronicaHeader.CessionarioCommittente.Datianagrafici.");
    const QString cf = da->CodiceFiscale();
    // The emptiness test keeps a missing tax code away from the length rule below, since maiuscolo
    // passes an empty text and its size of 0 would then be reported as too short. A code of 5
    // valid characters passes all three conditions and fails only on the minimum of 11.
    if (CheckValue(L("CodiceFiscale"), cf, false, 1, 16, "A") && !cf.isEmpty() &&
        maiuscolo(L("CodiceFiscale"), cf, "[A-Z0-9]+")) {
        // A tax code has 11 (a company's) to 16 (a person's) characters.
        if (PlainTextForXML(cf.toUpper()).size() < 11)
            aggiungi(L("CodiceFiscale"), QString::fromUtf8(kLunghezzaErrata));
    }

    prefisso("FatturaElettronicaHeader.CessionarioCommittente.Datianagrafici.Anagrafica.");
    const AnagraficaType &an = richiesto(da->Anagrafica());
    anagrafica(an);
    regoleAnagrafica(an);

    // The customer's register texts are never written.
    prefisso("FatturaElettronicaHeader.CessionarioCommittente.Datianagrafici.");
    CheckValue(L("AlboProfessionale"), da->AlboProfessionale(), false, 1, 60, "A");
    CheckValue(L("ProvinciaAlbo"), da->ProvinciaAlbo(), false, 2, 2, t.enumProvince);
    CheckValue(L("NumeroIscrizioneAlbo"), da->NumeroIscrizioneAlbo(), false, 1, 60, "A");
    da->setDataIscrizioneAlbo(riscrivi(da->DataIscrizioneAlbo()));
    CheckValue(L("DataIscrizioneAlbo"), da->DataIscrizioneAlbo(), false, 10, 10, "D");

    // The format has no address without a postcode (foreign ones included).
    prefisso("FatturaElettronicaHeader.CessionarioCommittente.Sede.");
    indirizzo(richiesto(cc.Sede()), true);
}

void CheckErrorsFE::datiGeneraliDocumento()
{
    const FECodeTables &t = FEGlobal();
    prefisso("FatturaElettronicaBody.DatiGenerali.DatiGeneraliDocumento.");
    const FatturaElettronicaBody &body = richiesto(m_fe.FatturaElettronicaBody());
    DatiGeneraliDocumentoType &d = richiesto(richiesto(body.DatiGenerali()).DatiGeneraliDocumento());
    if (CheckValue(L("TipoDocumento"), d.TipoDocumento(), true, 4, 4, t.enumTipoDocumento)) {
        // Simplified invoices have a format of their own.
        const QString tipo = richiesto(t.enumTipoDocumento).KeyOf(d.TipoDocumento());
        // These two types are refused even when the table contains them, which is why this runs
        // after the membership check and compares the table's key rather than the held text.
        if (tipo == QLatin1String("TD07") || tipo == QLatin1String("TD08"))
            aggiungi(L("TipoDocumento"),
                     QStringLiteral("Valore non valido: %1 (documento semplificato) non \u00E8 ammesso nella fattura "
                                    "ordinaria").arg(tipo));
    }
    if (d.Divisa() != QLatin1String("EUR"))
        aggiungi(L("Divisa"), QStringLiteral("La divisa deve esser EUR"));
    d.setData(riscrivi(d.Data()));
    // Comparing the texts gives date order only because CheckValue has already established the
    // fixed YYYY-MM-DD form; the && keeps malformed dates out of the comparison. "1969-12-31"
    // sorts before "1970-01-01" and is refused.
    if (CheckValue(L("Data"), d.Data(), true, 10, 10, "D") && d.Data() < QLatin1String("1970-01-01"))
        aggiungi(L("Data"), QString::fromUtf8(kDataNonValida));
    // With kind "N" a number of 1 to 20 characters need not be numeric, so "12/A" is accepted.
    // Past 20 characters, a text that does not read as a number gets the format message instead of
    // the length one.
    if (CheckValue(L("Numero"), d.Numero(), true, 1, 20, "N"))
        forma(L("Numero"), PlainTextForXML(d.Numero()), Repertorio::Base, 1, 20);

    prefisso("DatiGeneraliDocumento.DatiRitenuta");
    const DatiRitenutaType &rit = richiesto(d.DatiRitenuta());
    // A withholding amount other than zero is what marks the block as used. At zero, the type,
    // rate and reason are not looked at, even if they are filled in.
    if (!rit.ImportoRitenuta().isZero()) {
        prefisso("FatturaElettronicaBody.DatiGenerali.DatiGeneraliDocumento.DatiRitenuta.");
        CheckValue(L("TipoRitenuta"), rit.TipoRitenuta(), true, 4, 4, t.enumTipoRitenuta);
        if (CheckValue(L("ImportoRitenuta"), rit.ImportoRitenuta(), true, 4, 15, "N"))
            importo(L("ImportoRitenuta"), rit.ImportoRitenuta().toDouble(), 2, 11);
        if (CheckValue(L("AliquotaRitenuta"), rit.AliquotaRitenuta(), true, 4, 6, "N"))
            aliquota(L("AliquotaRitenuta"), double(rit.AliquotaRitenuta()));
        CheckValue(L("CausalePagamento"), rit.CausalePagamento(), true, 1, 2, t.enumCausalePagamento);
    }

    prefisso("DatiGeneraliDocumento.DatiBollo");
    const DatiBolloType &bollo = richiesto(d.DatiBollo());
    // The same convention as the withholding: a zero stamp duty means there is none to check.
    if (!bollo.ImportoBollo().isZero()) {
        prefisso("FatturaElettronicaBody.DatiGenerali.DatiGeneraliDocumento.DatiBollo.");
        if (CheckValue(L("ImportoBollo"), bollo.ImportoBollo(), true, 4, 15, "N"))
            importo(L("ImportoBollo"), bollo.ImportoBollo().toDouble(), 2, 11);
    }

    prefisso("DatiGeneraliDocumento.DatiCassaPrevidenziale");
    // No list at all is a document without contributions, as the writer reads it.
    if (const auto casse = d.DatiCassaPrevidenziale()) {
        for (const auto &item : *casse) {
            const DatiCassaPrevidenzialeType &c = richiesto(item);
            CheckValue(L("TipoCassa"), c.TipoCassa(), true, 4, 4, t.enumTipoCassa);
            if (CheckValue(L("AlCassa"), c.AlCassa(), true, 4, 6, "N"))
                aliquota(L("AlCassa"), double(c.AlCassa()));
            if (CheckValue(L("ImportoContributoCassa"), c.ImportoContributoCassa(), true, 4, 15, "N"))
                importo(L("ImportoContributoCassa"), c.ImportoContributoCassa().toDouble(), 2, 11);
            if (CheckValue(L("ImponibileCassa"), c.ImponibileCassa(), false, 4, 15, "N"))
                importo(L("ImponibileCassa"), c.ImponibileCassa().toDouble(), 2, 11);
            if (CheckValue(L("AliquotaIva"), c.AliquotaIva(), true, 4, 6, "N"))
                aliquota(L("AliquotaIva"), double(c.AliquotaIva()));
            CheckValue(L("Ritenuta"), c.Ritenuta(), false, 2, 2, "SI");
            // Required at rate 0; any nature written must be a code of the
            // table, whatever the rate.
            if (CheckValue(L("Natura"), c.Natura(), c.AliquotaIva() == 0.0f, 4, 4, t.enumNatura))
                natura(L("Natura"), c.Natura());
            if (CheckValue(L("RiferimentoAmministrazione"), c.RiferimentoAmministrazione(), false, 1, 20, "N") &&
                !c.RiferimentoAmministrazione().isEmpty())
                forma(L("RiferimentoAmministrazione"), PlainTextForXML(c.RiferimentoAmministrazione()),
                      Repertorio::Base, 1, 20);
        }
    }

    prefisso("DatiGeneraliDocumento.ScontoMaggiorazione");
    for (const auto &item : *d.ScontoMaggiorazione()) {
        const ScontoMaggiorazioneType &s = richiesto(item);
        CheckValue(L("Tipo"), s.Tipo(), true, 2, 2, t.enumTipoScontoMaggiorazione);
        if (CheckValue(L("Importo"), s.Importo(), true, 4, 15, "N"))
            importo(L("Importo"), s.Importo().toDouble(), 2, 11);
        if (CheckValue(L("Percentuale"), s.Percentuale(), true, 4, 6, "N"))
            aliquota(L("Percentuale"), double(s.Percentuale()));
        // Both fields are mandatory above, but a numeric 0 counts as filled, so CheckValue cannot
        // notice that the discount has no value at all. One of the two may be 0, not both.
        if (s.Importo().isZero() && s.Percentuale() == 0.0f)
            aggiungi(L("Importo"), QStringLiteral("I campi percentuale ed importo non possono essere entrambi a 0"));
    }

    prefisso("FatturaElettronicaBody.DatiGenerali.DatiGeneraliDocumento.");
    if (CheckValue(L("ImportoTotaleDocumento"), d.ImportoTotaleDocumento(), false, 4, 15, "N"))
        importo(L("ImportoTotaleDocumento"), d.ImportoTotaleDocumento().toDouble(), 2, 11);
    if (CheckValue(L("Arrotondamento"), d.Arrotondamento(), false, 4, 15, "N"))
        importo(L("Arrotondamento"), d.Arrotondamento().toDouble(), 2, 11);
    testo(L("Causale"), d.Causale(), false, 1, 200, Repertorio::Latino, 200, 200);
    // The further reason lines are written too (cut to the same length), so
    // their characters must be the format's.
    if (!d.Causale2().isEmpty())
        forma(L("Causale2"), primi(PlainTextForXML(d.Causale2()), 200), Repertorio::Latino, 1, 200);
    // These further lines skip CheckValue, so one longer than 200 is cut and not refused, unlike
    // Causale, whose held text must itself fit in 200.
    if (!d.Causale3().isEmpty())
        forma(L("Causale3"), primi(PlainTextForXML(d.Causale3()), 200), Repertorio::Latino, 1, 200);
    CheckValue(L("Art73"), d.Art73(), false, 2, 2, "SI");
}

// The five lists of related documents share one pattern; `scritti` says
// whether the writer writes the list, `codiciScritti` whether it writes
// the three codes at its end.
void CheckErrorsFE::riferimenti(QString percorso, const DatiDocumentiCorrelati &lista, bool scritti,
                                bool codiciScritti)
{
    for (const auto &ptr : lista) {
        DatiOrdineAcquistoType &item = richiesto(ptr);
        // `percorso` is a copy, and it must be: callers pass m_prefisso itself, which is
        // reassigned here. By reference, the path would grow by another suffix at every
        // assignment.
        m_prefisso = percorso + QLatin1String(".RiferimentoNumeroLinea");
        for (const auto &rif : *item.RiferimentoNumeroLinea()) {
            const qint32 n = richiesto(rif).NumeroLinea();
            // CheckValue accepts a line number of 0, which has one character, so numeroLinea adds
            // the range of 1 to 9999, but only for lists that reach the file.
            if (CheckValue(L("RiferimentoNumeroLinea"), n, false, 1, 4, "N") && scritti)
                numeroLinea(L("RiferimentoNumeroLinea"), n);
        }
        m_prefisso = percorso + QLatin1Char('.');
        const Repertorio base = Repertorio::Base;
        // For a list that is not written, the plain length rules are enough; testo would add the
        // schema's character limits to text that never enters the file.
        if (scritti)
            testo(L("IdDocumento"), item.IdDocumento(), true, 1, 20, base, 20);
        else
            CheckValue(L("IdDocumento"), item.IdDocumento(), true, 1, 20, "A");
        item.setData(riscrivi(item.Data()));
        CheckValue(L("Data"), item.Data(), false, 10, 10, "D");
        if (scritti)
            testo(L("NumItem"), item.NumItem(), false, 1, 20, base, 20);
        else
            CheckValue(L("NumItem"), item.NumItem(), false, 1, 20, "A");
        if (codiciScritti) {
            testo(L("CodiceCommessaConvenzione"), item.CodiceCommessaConvenzione(), false, 1, 100, Repertorio::Latino,
                  100);
            testo(L("CodiceCUP"), item.CodiceCUP(), false, 1, 15, base, 15);
            testo(L("CodiceCIG"), item.CodiceCIG(), false, 1, 15, base, 15);
        } else {
            CheckValue(L("CodiceCommessaConvenzione"), item.CodiceCommessaConvenzione(), false, 1, 100, "A");
            CheckValue(L("CodiceCUP"), item.CodiceCUP(), false, 1, 15, "A");
            CheckValue(L("CodiceCIG"), item.CodiceCIG(), false, 1, 15, "A");
        }
    }
}

// The lists of related documents go through riferimenti, with flags that tell which parts are
// written. Work phases and delivery notes have different fields and are checked here directly.
void CheckErrorsFE::documentiCorrelati()
{
    prefisso("DatiGenerali.DatiOrdineAcquisto");
    const DatiGeneraliType &g = richiesto(richiesto(m_fe.FatturaElettronicaBody()).DatiGenerali());
    riferimenti(m_prefisso, *g.DatiOrdineAcquisto(), true, true);
    prefisso("DatiGenerali.DatiContratto");
    riferimenti(m_prefisso, *g.DatiContratto(), true, true);
    prefisso("DatiGenerali.DatiConvenzione");
    riferimenti(m_prefisso, *g.DatiConvenzione(), true, true);
    // Receipts are checked although they never reach the file.
    prefisso("DatiGenerali.DatiRicezione");
    riferimenti(m_prefisso, *g.DatiRicezione(), false, false);
    prefisso("FatturaElettronicaBody.DatiGenerali.DatiFattureCollegate.");
    // The path is passed without the final dot of the prefix just set, since riferimenti adds its
    // own dot or suffix.
    riferimenti(QStringLiteral("FatturaElettronicaBody.DatiGenerali.DatiFattureCollegate"), *g.DatiFattureCollegate(),
                true, false);

    prefisso("FatturaElettronicaBody.DatiGenerali.DatiSAL");
    for (const auto &item : *g.DatiSAL()) {
        prefisso("FatturaElettronicaBody.DatiGenerali.DatiSAL.RiferimentoFase");
        CheckValue(L("RiferimentoFase"), richiesto(item).RiferimentoFase(), true, 1, 3, "N");
    }

    prefisso("FatturaElettronicaBody.DatiGenerali.DatiDDT");
    for (const auto &ptr : *g.DatiDDT()) {
        DatiDDTType &ddt = richiesto(ptr);
        testo(L("NumeroDDT"), ddt.NumeroDDT(), true, 1, 20, Repertorio::Base, 20);
        ddt.setDataDDT(riscrivi(ddt.DataDDT()));
        CheckValue(L("DataDDT"), ddt.DataDDT(), true, 10, 10, "D");
        for (const auto &rif : *ddt.RiferimentoNumeroLinea()) {
            const qint32 n = richiesto(rif).NumeroLinea();
            if (CheckValue(L("RiferimentoNumeroLinea"), n, false, 1, 4, "N"))
                numeroLinea(L("RiferimentoNumeroLinea"), n);
        }
    }
}

void CheckErrorsFE::datiTrasporto()
{
    const FECodeTables &t = FEGlobal();
    prefisso("FatturaElettronicaBody.DatiGenerali.DatiTrasporto");
    DatiTrasportoType &tr = richiesto(richiesto(richiesto(m_fe.FatturaElettronicaBody()).DatiGenerali()).DatiTrasporto());

    // A filled transport reason marks the transport block as used. Without one, the carrier,
    // goods, weights and delivery address go unchecked; only the delivery date after this block is
    // always examined.
    if (!tr.CausaleTrasporto().isEmpty()) {
        // The carrier is optional as a whole, but once present its country and VAT code are
        // required.
        if (const auto vettore = tr.DatiAnagraficiVettore()) {
            prefisso("FatturaElettronicaBody.DatiGenerali.DatiTrasporto.DatiAnagraficiVettore.IdFiscaleIva");
            const IdFiscaleType &iva = richiesto(vettore->IdFiscaleIVA());
            if (CheckValue(L("IdPaese"), iva.IdPaese(), true, 2, 2, "A"))
                maiuscolo(L("IdPaese"), iva.IdPaese(), "[A-Z]{2}");
            if (CheckValue(L("IdCodice"), iva.IdCodice(), true, 11, 16, "A"))
                codiceIva(L("IdCodice"), iva.IdPaese(), iva.IdCodice());
            prefisso("FatturaElettronicaBody.DatiGenerali.DatiTrasporto.DatiAnagraficiVettore");
            if (CheckValue(L("CodiceFiscale"), vettore->CodiceFiscale(), false, 11, 16, "A"))
                maiuscolo(L("CodiceFiscale"), vettore->CodiceFiscale(), "[A-Z0-9]{11,16}");
            prefisso("FatturaElettronicaBody.DatiGenerali.DatiTrasporto.DatiAnagraficiVettore.Anagrafica.");
            const AnagraficaType &an = richiesto(vettore->Anagrafica());
            anagrafica(an);
            regoleAnagrafica(an);
            // Never written.
            prefisso("FatturaElettronicaBody.DatiGenerali.DatiTrasporto.DatiAnagraficiVettore.");
            CheckValue(L("NumeroLicenzaGuida"), vettore->NumeroLicenzaGuida(), false, 1, 20, "A");
        }

        prefisso("FatturaElettronicaBody.DatiGenerali.DatiTrasporto");
        testo(L("MezzoTrasporto"), tr.MezzoTrasporto(), false, 1, 80, Repertorio::Latino, 80);
        testo(L("CausaleTrasporto"), tr.CausaleTrasporto(), false, 1, 100, Repertorio::Latino, 100);
        CheckValue(L("NumeroColli"), tr.NumeroColli(), false, 1, 4, "N");
        testo(L("Descrizione"), tr.Descrizione(), false, 1, 100, Repertorio::Latino, 100);
        testo(L("UnitaMisuraPeso"), tr.UnitaMisuraPeso(), false, 1, 10, Repertorio::Base, 10);
        // Weights go out with two decimals and at most four integer digits.
        if (CheckValue(L("PesoLordo"), tr.PesoLordo(), false, 4, 7, "N") && tr.PesoLordo() > 0.0f)
            importo(L("PesoLordo"), double(tr.PesoLordo()), 2, 4);
        // A weight of 0 means none was given and skips the digit limit. For the others that limit
        // is needed because a seven-character weight can still have five integer digits.
        if (CheckValue(L("PesoNetto"), tr.PesoNetto(), false, 4, 7, "N") && tr.PesoNetto() > 0.0f)
            importo(L("PesoNetto"), double(tr.PesoNetto()), 2, 4);
        tr.setDataOraRitiro(riscrivi(tr.DataOraRitiro()));
        CheckValue(L("DataOraRitiro"), tr.DataOraRitiro(), false, 19, 19, "D");
        tr.setDataInizioTrasporto(riscrivi(tr.DataInizioTrasporto()));
        CheckValue(L("DataInizioTrasporto"), tr.DataInizioTrasporto(), false, 10, 10, "D");
        CheckValue(L("TipoResa"), tr.TipoResa(), false, 3, 3, t.enumTipoResa);

        // With no delivery address this is skipped; one that is present must be complete, postcode
        // included.
        if (const auto resa = tr.IndirizzoResa()) {
            prefisso("FatturaElettronicaBody.DatiGenerali.DatiTrasporto.IndirizzoResa");
            indirizzo(*resa, true);
        }
    }

    // The branches above leave the prefix at one of their inner paths, so it is set back before
    // the delivery date is checked.
    prefisso("FatturaElettronicaBody.DatiGenerali.DatiTrasporto");
    tr.setDataOraConsegna(riscrivi(tr.DataOraConsegna()));
    CheckValue(L("DataOraConsegna"), tr.DataOraConsegna(), false, 19, 19, "D");
}

// Goes through the detail lines, the VAT summaries and the payments. Lines and summaries need at
// least one entry each; the payment list may be empty, but each payment in it needs an instalment.
void CheckErrorsFE::beniServiziPagamento()
{
    const FECodeTables &t = FEGlobal();
    prefisso("FatturaElettronicaBody.DatiBeniServizi.DettaglioLinee");
    const FatturaElettronicaBody &body = richiesto(m_fe.FatturaElettronicaBody());
    const DatiBeniServiziType &bs = richiesto(body.DatiBeniServizi());
    // No line exists to attach the error to, so the block's own path serves as the field name.
    if (bs.DettaglioLinee()->Count() == 0)
        aggiungi(m_prefisso, QStringLiteral("Deve esserci almeno una riga di dettaglio"));
    for (const auto &ptr : *bs.DettaglioLinee()) {
        DettaglioLineeType &l = richiesto(ptr);
        prefisso("FatturaElettronicaBody.DatiBeniServizi.DettaglioLinee.");
        if (CheckValue(L("NumeroLinea"), l.NumeroLinea(), true, 1, 4, "N"))
            numeroLinea(L("NumeroLinea"), l.NumeroLinea());
        CheckValue(L("TipoCessionePrestazione"), l.TipoCessionePrestazione(), false, 2, 2,
                   t.enumTipoCessionePrestazione);
        for (const auto &ca : *l.CodiceArticolo()) {
            const CodiceArticoloType &c = richiesto(ca);
            // CheckValue measures the code type as held, while forma judges the spelling that
            // codice takes from the table, because that is the text to be written.
            if (CheckValue(L("CodiceArticolo.CodiceTipo"), c.CodiceTipo(), true, 1, 35, "A"))
                forma(L("CodiceArticolo.CodiceTipo"), PlainTextForXML(codice(t.enumCodiceTipo, c.CodiceTipo())),
                      Repertorio::Base, 1, 35);
            testo(L("CodiceArticolo.CodiceValore"), c.CodiceValore(), true, 1, 35, Repertorio::Qualsiasi, 35);
        }

        prefisso("FatturaElettronicaBody.DettaglioLinee.");
        testo(L("Descrizione"), l.Descrizione(), true, 1, 1000, Repertorio::Latino, 1000);
        // A quantity is limited to 12 integer digits once formatted with three decimals; the unit
        // price below gets 11 with six decimals. A quantity of 0 skips the limit.
        if (CheckValue(L("Quantita"), l.Quantita(), true, 4, 21, "N") && l.Quantita() > 0.0f)
            importo(L("Quantita"), double(l.Quantita()), 3, 12);
        testo(L("UnitaMisura"), l.UnitaMisura(), false, 1, 10, Repertorio::Base, 10);
        l.setDataInizioPeriodo(riscrivi(l.DataInizioPeriodo()));
        CheckValue(L("DataInizioPeriodo"), l.DataInizioPeriodo(), false, 10, 10, "D");
        l.setDataFinePeriodo(riscrivi(l.DataFinePeriodo()));
        CheckValue(L("DataFinePeriodo"), l.DataFinePeriodo(), false, 10, 10, "D");
        if (CheckValue(L("PrezzoUnitario"), l.PrezzoUnitario(), true, 4, 21, "N"))
            importo(L("PrezzoUnitario"), l.PrezzoUnitario(), 6, 11);

        prefisso("FatturaElettronicaBody.DettaglioLinee.ScontoMaggiorazioneDettaglio.");
        for (const auto &sm : *l.ScontoMaggiorazioneDettaglio()) {
            const ScontoMaggiorazioneType &s = richiesto(sm);
            CheckValue(L("Tipo"), s.Tipo(), true, 2, 2, t.enumTipoScontoMaggiorazione);
            if (CheckValue(L("Importo"), s.Importo(), true, 4, 21, "N"))
                importo(L("Importo"), s.Importo().toDouble(), 2, 11);
            if (CheckValue(L("Percentuale"), s.Percentuale(), true, 4, 6, "N"))
                aliquota(L("Percentuale"), double(s.Percentuale()));
            if (s.Percentuale() == 0.0f && s.Importo().isZero())
                aggiungi(QStringLiteral("FatturaElettronicaBody.DettaglioLinee.ScontoMaggiorazioneDettaglio.Importo"),
                         QStringLiteral("I campi percentuale ed importo non possono essere entrambi a 0"));
        }

        prefisso("FatturaElettronicaBody.DettaglioLinee.");
        if (CheckValue(L("PrezzoTotale"), l.PrezzoTotale(), true, 4, 21, "N"))
            importo(L("PrezzoTotale"), l.PrezzoTotale().toDouble(), 4, 11);
        if (CheckValue(L("AliquotaIva"), l.AliquotaIva(), true, 4, 6, "N"))
            aliquota(L("AliquotaIva"), double(l.AliquotaIva()));
        CheckValue(L("Ritenuta"), l.Ritenuta(), false, 2, 2, "SI");
        // The nature is optional here whatever the rate. When one is given, being in the table is
        // not enough: natura also refuses the general codes N2, N3 and N6.
        if (CheckValue(L("Natura"), l.Natura(), false, 2, 2, t.enumNatura))
            natura(L("Natura"), l.Natura());
        testo(L("RiferimentoAmministrazione"), l.RiferimentoAmministrazione(), false, 1, 20, Repertorio::Base, 20);

        prefisso("FatturaElettronicaBody.DettaglioLinee.AltriDatiGestionali");
        // A line made without DettaglioLinee.Add may hold no such group:
        // that is a line without management data.
        const auto adg = l.AltriDatiGestionali();
        // An empty data type means that the group is not used, and its other fields are ignored.
        // The mandatory flag on the next line can therefore fail only for a type made of spaces.
        if (adg && !adg->TipoDato().isEmpty()) {
            testo(L("TipoDato"), adg->TipoDato(), true, 1, 10, Repertorio::Base, 10);
            testo(L("RiferimentoTesto"), adg->RiferimentoTesto(), false, 1, 60, Repertorio::Latino, 60);
            if (CheckValue(L("RiferimentoNumero"), adg->RiferimentoNumero(), false, 4, 21, "N"))
                importo(L("RiferimentoNumero"), double(adg->RiferimentoNumero()), 2, 11);
            adg->setRiferimentoData(riscrivi(adg->RiferimentoData()));
            CheckValue(L("RiferimentoData"), adg->RiferimentoData(), false, 10, 10, "D");
        }
    }

    prefisso("FatturaElettronicaBody.DatiRiepilogo.");
    if (bs.DatiRiepilogo()->Count() == 0)
        aggiungi(m_prefisso, QStringLiteral("Deve esserci almeno una riga di dati riepilogo"));
    for (const auto &ptr : *bs.DatiRiepilogo()) {
        const DatiRiepilogoType &r = richiesto(ptr);
        if (CheckValue(L("AliquotaIva"), r.AliquotaIva(), true, 4, 6, "N"))
            aliquota(L("AliquotaIva"), double(r.AliquotaIva()));
        if (CheckValue(L("Natura"), r.Natura(), false, 2, 2, t.enumNatura))
            natura(L("Natura"), r.Natura());
        if (CheckValue(L("SpeseAccessorie"), r.SpeseAccessorie(), false, 4, 15, "N"))
            importo(L("SpeseAccessorie"), r.SpeseAccessorie().toDouble(), 2, 11);
        // Rounding can be negative. Its sign counts as a character in CheckValue, where -5 is
        // measured as "-5,00", but not as a digit in importo.
        if (CheckValue(L("Arrotondamento"), r.Arrotondamento(), false, 4, 21, "N"))
            importo(L("Arrotondamento"), r.Arrotondamento().toDouble(), 2, 11);
        if (CheckValue(L("ImponibileImporto"), r.ImponibileImporto(), true, 4, 15, "N"))
            importo(L("ImponibileImporto"), r.ImponibileImporto().toDouble(), 2, 11);
        if (CheckValue(L("Imposta"), r.Imposta(), true, 4, 15, "N"))
            importo(L("Imposta"), r.Imposta().toDouble(), 2, 11);
        CheckValue(L("EsigibilitaIva"), r.EsigibilitaIva(), false, 1, 1, t.enumEsigibilitaIVA);
        testo(L("RiferimentoNormativo"), r.RiferimentoNormativo(), false, 1, 100, Repertorio::Latino, 100);
    }

    prefisso("FatturaElettronicaBody.DatiPagamento.");
    for (const auto &ptr : *body.DatiPagamento()) {
        const DatiPagamentoType &p = richiesto(ptr);
        // Set again for each payment, since the instalment loop below leaves the prefix on the
        // inner path.
        prefisso("FatturaElettronicaBody.DatiPagamento.");
        CheckValue(L("CondizioniPagamento"), p.CondizioniPagamento(), true, 4, 4, t.enumCondizioniPagamento);
        // The format has no payment terms without an instalment.
        if (p.DettaglioPagamento()->Count() == 0)
            aggiungi(L("DettaglioPagamento"), QString::fromUtf8(kSenzaRate));
        prefisso("FatturaElettronicaBody.DatiPagamento.DettaglioPagamento.");
        for (const auto &rp : *p.DettaglioPagamento()) {
            DettaglioPagamentoType &d = richiesto(rp);
            CheckValue(L("ModalitaPagamento"), d.ModalitaPagamento(), true, 4, 4, t.enumModalitaPagamento);
            d.setDataScadenzaPagamento(riscrivi(d.DataScadenzaPagamento()));
            CheckValue(L("DataScadenzaPagamento"), d.DataScadenzaPagamento(), false, 10, 10, "D");
            if (CheckValue(L("ImportoPagamento"), d.ImportoPagamento(), true, 4, 15, "N"))
                importo(L("ImportoPagamento"), d.ImportoPagamento().toDouble(), 2, 11);
            // The pattern adds up to the same bounds: two letters, two digits and 11 to 30 further
            // characters make 15 to 34.
            if (CheckValue(L("IBAN"), d.IBAN(), false, 15, 34, "A") && !d.IBAN().isEmpty())
                modello(L("IBAN"), PlainTextForXML(d.IBAN()), "[a-zA-Z]{2}[0-9]{2}[a-zA-Z0-9]{11,30}");
            // The pattern does work that "N" does not. "1234A" has five characters and passes
            // unread, and "12" passes as well, because its two-decimal form "12,00" has five. Both
            // then fail on the five digits required here; the CAB below relies on the same pair of
            // checks.
            if (CheckValue(L("ABI"), d.ABI(), false, 5, 5, "N") && !d.ABI().isEmpty())
                modello(L("ABI"), PlainTextForXML(d.ABI()), "[0-9]{5}");
            if (CheckValue(L("CAB"), d.CAB(), false, 5, 5, "N") && !d.CAB().isEmpty())
                modello(L("CAB"), PlainTextForXML(d.CAB()), "[0-9]{5}");
            testo(L("CodicePagamento"), d.CodicePagamento(), false, 1, 60, Repertorio::Base, 60);
        }
    }
}
