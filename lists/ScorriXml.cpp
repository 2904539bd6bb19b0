// The piece-by-piece XML reader of the workbook reader.
#include "lists/ScorriXml.h"

#include <QIODevice>
#include <cstring>

namespace {

// Pulls XML from a QIODevice one event at a time (start tag, end tag, text, end of document,
// error), holding only the unread part of the input in m_buffer. prossimo() drives everything: it
// calls riempi() for another 256 KiB whenever a token is cut short, then looks at the token again
// from its first byte. Open element names are kept in m_pila with their lengths in m_lunghezze, so
// each end tag is checked against the start it closes. attributo() and attributoTesto() read the
// tag of the latest start event, while testoStringa() itself calls prossimo() until the current
// element ends. After the first error the reader gives nothing but errors.
constexpr qsizetype kPezzo = 256 * 1024;

bool spazio(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Drops a namespace prefix, so "x:row" and "row" both give "row". The namespace itself is not
// looked up: elements and attributes are matched by local name alone.
QByteArrayView senzaPrefisso(QByteArrayView nome)
{
    const qsizetype i = nome.lastIndexOf(':');
    return i < 0 ? nome : nome.sliced(i + 1);
}

// Appends a code point as one to four UTF-8 bytes: 0x20AC falls in the third case and becomes E2
// 82 AC. Surrogates and values above 0x10FFFF are not caught here; decodifica() refuses them
// before calling.
void utf8(uint cp, QByteArray &out)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

} // namespace

ScorriXml::ScorriXml(QIODevice &device) : m_device(device) {}

// Turns raw text or a raw attribute value into its real characters: the five predefined entities
// and numeric references are replaced, and CR LF or a lone CR becomes LF. Returns false on any
// other reference, in which case `out` holds only a partial result.
bool ScorriXml::decodifica(QByteArrayView g, QByteArray &out)
{
    out.resize(0);
    out.reserve(g.size());
    for (qsizetype i = 0; i < g.size(); ++i) {
        const char c = g[i];
        if (c == '\r') {
            out += '\n';
            if (i + 1 < g.size() && g[i + 1] == '\n')
                ++i;
            continue;
        }
        if (c != '&') {
            out += c;
            continue;
        }
        // The ';' must stand within 12 bytes of the '&', enough for "&#x1F600;" where the distance
        // is 8. A stray '&' is thus refused rather than paired with a distant semicolon.
        const qsizetype fine = g.indexOf(';', i);
        if (fine < 0 || fine - i > 12)
            return false;
        const QByteArrayView e = g.sliced(i + 1, fine - i - 1);
        if (e == "amp")
            out += '&';
        else if (e == "lt")
            out += '<';
        else if (e == "gt")
            out += '>';
        else if (e == "quot")
            out += '"';
        else if (e == "apos")
            out += '\'';
        else if (e.size() > 1 && e[0] == '#') {
            bool ok = false;
            const uint cp = (e[1] == 'x' || e[1] == 'X') ? e.sliced(2).toByteArray().toUInt(&ok, 16)
                                                         : e.sliced(1).toByteArray().toUInt(&ok, 10);
            if (!ok || cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                return false;
            utf8(cp, out);
        } else {
            return false;
        }
        // Continues from the ';', so decoded characters are not scanned again: "&amp;lt;" gives
        // the text "&lt;", not "<".
        i = fine;
    }
    return true;
}

// Drops the bytes before m_pos, then appends the next piece from the device. Since this moves the
// data, pointers, views and offsets into m_buffer taken before the call no longer hold. False
// means either that the input is over (m_finito set) or that the unread token has reached
// kMassimoToken (m_finito left as it was); prossimo() tells the two apart by that flag.
bool ScorriXml::riempi()
{
    if (m_finito)
        return false;
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    if (m_buffer.size() >= kMassimoToken)
        return false;
    const qsizetype prima = m_buffer.size();
    if (m_buffer.capacity() < prima + kPezzo)
        m_buffer.reserve(prima + 2 * kPezzo);
    m_buffer.resize(prima + kPezzo);
    const qint64 letti = m_device.read(m_buffer.data() + prima, kPezzo);
    if (letti <= 0) {
        m_buffer.resize(prima);
        m_finito = true;
        return false;
    }
    m_buffer.resize(prima + qsizetype(letti));
    return true;
}

// Makes the failure permanent: the stored message makes every later prossimo() answer Errore, so
// `perche` must not be empty. Clearing the buffer ends the life of views into it, so a message
// quoting a name has to be built before the call.
ScorriXml::Evento ScorriXml::errore(const QString &perche)
{
    m_errore = perche;
    m_finito = true;
    m_buffer.clear();
    m_pos = 0;
    return Evento::Errore;
}

// Pops the innermost open element if `nome` is its local name, else changes nothing and returns
// false. Names lie in m_pila without separators: "row" inside "sheetData" is stored as
// "sheetDatarow" with lengths 9 and 3, so the last 3 bytes are compared and then cut off.
bool ScorriXml::chiudi(QByteArrayView nome)
{
    if (m_lunghezze.empty())
        return false;
    const int n = m_lunghezze.back();
    if (QByteArrayView(m_pila).last(n) != nome)
        return false;
    m_lunghezze.pop_back();
    m_pila.chop(n);
    return true;
}

ScorriXml::Evento ScorriXml::prossimo()
{
    if (!m_errore.isEmpty())
        return Evento::Errore;
    // An empty element such as <c/> was reported as a start by the previous call; its end is made
    // up here, so callers see the same two events as for <c></c>. The name is copied out first
    // because chiudi() cuts it off m_pila.
    if (m_fineSospesa) {
        m_fineSospesa = false;
        const QByteArrayView ultimo = QByteArrayView(m_pila).last(m_lunghezze.back());
        m_nomeFine.resize(ultimo.size());   // keeps its room: no allocation per empty cell
        std::memcpy(m_nomeFine.data(), ultimo.data(), size_t(ultimo.size()));
        chiudi(m_nomeFine);
        m_nome = m_nomeFine;
        return Evento::Fine;
    }
    for (;;) {
        if (m_pos >= m_buffer.size() && !riempi()) {
            if (!m_errore.isEmpty())
                return Evento::Errore;
            // Input that runs out with elements still open is an error, so a truncated member is
            // not mistaken for a complete one.
            if (!m_lunghezze.empty())
                return errore(QStringLiteral("il contenuto finisce prima della chiusura di <%1>")
                                  .arg(QString::fromUtf8(QByteArrayView(m_pila).last(m_lunghezze.back()))));
            return Evento::FineDocumento;
        }
        const char *d = m_buffer.constData();
        const qsizetype n = m_buffer.size();

        if (d[m_pos] != '<') {
            const char *lt = static_cast<const char *>(std::memchr(d + m_pos, '<', size_t(n - m_pos)));
            // With no '<' in hand the text may go on in the next piece. It is read further and
            // scanned again, so neither a run of text nor a reference like "&amp;" is split where
            // two pieces meet.
            if (!lt && !m_finito) {
                if (!riempi() && !m_finito)
                    return errore(QStringLiteral("testo troppo lungo"));
                continue;   // more text, or the end of the member it runs to
            }
            const qsizetype fine = lt ? lt - d : m_buffer.size();
            const QByteArrayView grezzo(d + m_pos, fine - m_pos);
            m_pos = fine;
            // Outside the main element only blanks are accepted, and they produce no event.
            if (m_lunghezze.empty()) {
                // A byte-order mark before the declaration is no text.
                QByteArrayView fuori = grezzo;
                if (!m_iniziato && fuori.startsWith("\xEF\xBB\xBF"))
                    fuori = fuori.sliced(3);
                m_iniziato = true;
                for (char c : fuori)
                    if (!spazio(c))
                        return errore(QStringLiteral("testo fuori dall'elemento principale"));
                continue;
            }
            // Only text holding a reference or a CR needs decoding into m_testoProprio; other text
            // is taken as it stands in the buffer.
            if (grezzo.contains('&') || grezzo.contains('\r')) {
                if (!decodifica(grezzo, m_testoProprio))
                    return errore(QStringLiteral("riferimento a carattere non valido"));
                m_testo = m_testoProprio;
            } else {
                m_testo = grezzo;
            }
            // One element's text can arrive as several Testo events, since comments, CDATA
            // sections and child elements divide it: "a<!-- x -->b" gives "a" and then "b".
            // Callers have to append the parts.
            return Evento::Testo;
        }

        m_iniziato = true;
        // A tag: all of it must be in the buffer.
        auto cerca = [&](const char *fine, qsizetype da) -> qsizetype {
            const qsizetype i = m_buffer.indexOf(fine, da);
            return i;
        };
        // After a refill (0) the caller must restart the loop, because riempi() has shifted the
        // buffer and changed m_pos. Only on 1 is the found offset still good.
        auto completa = [&](qsizetype trovato) -> int {   // 1 found, 0 refilled, -1 failed
            if (trovato >= 0)
                return 1;
            if (riempi())
                return 0;
            return -1;
        };
        // Nine bytes are the length of "<![CDATA[". With fewer, a comment or CDATA opening cut by
        // the end of a piece would be taken for a document type and refused.
        if (n - m_pos < 9 && !m_finito) {
            riempi();
            continue;
        }
        const QByteArrayView resto(m_buffer.constData() + m_pos, m_buffer.size() - m_pos);
        const char segno = resto.size() > 1 ? resto[1] : 0;
        if (segno == '!' && resto.startsWith("<!--")) {
            // The search begins after the four opening characters, so the dashes of "<!--" cannot
            // also serve as part of the closing "-->".
            const qsizetype f = cerca("-->", m_pos + 4);
            const int esito = completa(f);
            if (esito == 0)
                continue;
            if (esito < 0)
                return errore(QStringLiteral("commento non chiuso"));
            m_pos = f + 3;
            continue;
        }
        if (segno == '!' && resto.startsWith("<![CDATA[")) {
            const qsizetype f = cerca("]]>", m_pos + 9);
            const int esito = completa(f);
            if (esito == 0)
                continue;
            if (esito < 0)
                return errore(QStringLiteral("sezione CDATA non chiusa"));
            if (m_lunghezze.empty())
                return errore(QStringLiteral("testo fuori dall'elemento principale"));
            // CDATA content is passed on undecoded, since "&" and "<" are ordinary characters
            // there.
            m_testoProprio = QByteArray(m_buffer.constData() + m_pos + 9, f - m_pos - 9);
            m_testo = m_testoProprio;
            m_pos = f + 3;
            return Evento::Testo;
        }
        if (segno == '?') {
            const qsizetype f = cerca("?>", m_pos + 2);
            const int esito = completa(f);
            if (esito == 0)
                continue;
            if (esito < 0)
                return errore(QStringLiteral("istruzione non chiusa"));
            m_pos = f + 2;
            continue;
        }
        if (segno == '!')
            // A document type could declare entities that grow without end.
            return errore(QStringLiteral("dichiarazione di tipo di documento non ammessa"));

        // A start or end tag: up to the '>' outside quotes.
        qsizetype f = -1;
        // Holds the quote character now open, or 0. A '>' inside a value, as in <f a="x>y">, does
        // not end the tag, and the other kind of quote inside a value is ignored.
        char virgolette = 0;
        for (qsizetype i = m_pos + 1; i < n; ++i) {
            const char c = d[i];
            if (virgolette) {
                if (c == virgolette)
                    virgolette = 0;
            } else if (c == '"' || c == '\'') {
                virgolette = c;
            } else if (c == '>') {
                f = i;
                break;
            }
        }
        const int esito = completa(f);
        if (esito == 0)
            continue;
        if (esito < 0)
            return errore(m_buffer.size() >= kMassimoToken ? QStringLiteral("elemento troppo lungo")
                                                           : QStringLiteral("elemento non chiuso"));
        d = m_buffer.constData();
        const QByteArrayView dentro(d + m_pos + 1, f - m_pos - 1);
        m_pos = f + 1;
        if (dentro.startsWith('/')) {
            QByteArrayView nome = dentro.sliced(1);
            while (!nome.isEmpty() && spazio(nome.back()))
                nome.chop(1);
            const QByteArrayView locale = senzaPrefisso(nome);
            if (!chiudi(locale))
                return errore(QStringLiteral("chiusura di </%1> fuori posto").arg(QString::fromUtf8(nome)));
            m_nome = locale;
            return Evento::Fine;
        }
        // Stopping at '/' as well as at a blank makes "c/" give the name "c".
        qsizetype finenome = 0;
        while (finenome < dentro.size() && !spazio(dentro[finenome]) && dentro[finenome] != '/')
            ++finenome;
        if (finenome == 0)
            return errore(QStringLiteral("elemento senza nome"));
        m_tag = dentro;
        m_nome = senzaPrefisso(dentro.first(finenome));
        m_pila.append(m_nome.data(), m_nome.size());
        m_lunghezze.push_back(int(m_nome.size()));
        m_fineSospesa = dentro.endsWith('/');
        // The name as it stands in the stack: the buffer may move before
        // the end comes.
        m_nome = QByteArrayView(m_pila).last(m_nome.size());
        return Evento::Inizio;
    }
}

// Scans the latest start tag for an attribute by local name and returns its raw value, references
// still undecoded. The first match in tag order wins, and a missing attribute gives an empty view.
// Use the result before calling prossimo() again.
QByteArrayView ScorriXml::attributo(QByteArrayView nome) const
{
    const QByteArrayView t = m_tag;
    qsizetype i = 0;
    while (i < t.size() && !spazio(t[i]) && t[i] != '/')
        ++i;
    while (i < t.size()) {
        while (i < t.size() && spazio(t[i]))
            ++i;
        const qsizetype inizio = i;
        while (i < t.size() && t[i] != '=' && !spazio(t[i]) && t[i] != '/')
            ++i;
        const QByteArrayView n = t.sliced(inizio, i - inizio);
        while (i < t.size() && spazio(t[i]))
            ++i;
        // A name without "=" is passed over. When there is no name either, as at the closing "/"
        // of an empty element, one character is skipped so that the loop moves on.
        if (i >= t.size() || t[i] != '=') {
            if (n.isEmpty())
                ++i;
            continue;
        }
        ++i;
        while (i < t.size() && spazio(t[i]))
            ++i;
        if (i >= t.size())
            break;
        const char q = t[i];
        if (q != '"' && q != '\'')
            break;
        const qsizetype fine = t.indexOf(q, i + 1);
        if (fine < 0)
            break;
        // Namespace declarations are left out because xmlns:r="..." has the local name "r" and
        // would otherwise answer a request for the attribute r.
        if (senzaPrefisso(n) == nome && !n.startsWith("xmlns"))
            return t.sliced(i + 1, fine - i - 1);
        i = fine + 1;
    }
    return {};
}

// A missing attribute, an empty one and one with an invalid reference all come back empty.
QByteArray ScorriXml::attributoTesto(QByteArrayView nome) const
{
    QByteArray out;
    if (!decodifica(attributo(nome), out))
        return {};
    return out;
}

// Collects the text of the element whose start event was just returned, and consumes its end. Only
// text inside <t> below that element counts, and phonetic runs (<rPh>) are left out:
// <si><r><t>Ab</t></r><r><t>c</t></r><rPh><t>x</t></rPh></si> gives "Abc".
bool ScorriXml::testoStringa(QByteArray &out)
{
    out.resize(0);   // its room is kept for the next string
    const int base = profondita();
    int fonetico = 0, inT = 0;
    for (;;) {
        switch (prossimo()) {
        case Evento::Inizio:
            if (m_nome == "rPh")
                ++fonetico;
            else if (m_nome == "t")
                ++inT;
            break;
        case Evento::Fine:
            // prossimo() has already popped the element when it reports its end, so a depth below
            // `base` means the starting element itself has closed.
            if (profondita() < base)
                return true;
            if (m_nome == "rPh")
                --fonetico;
            else if (m_nome == "t")
                --inT;
            break;
        case Evento::Testo:
            if (inT > 0 && fonetico == 0)
                out.append(m_testo.data(), m_testo.size());
            break;
        case Evento::FineDocumento:
        case Evento::Errore:
            // A message already set by prossimo() is kept. An end of document brings none, so one
            // is set here, which also makes later calls to prossimo() fail.
            if (m_errore.isEmpty())
                m_errore = QStringLiteral("il contenuto finisce dentro un testo");
            return false;
        }
    }
}
