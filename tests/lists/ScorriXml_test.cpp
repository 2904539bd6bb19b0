// The piece-by-piece XML reader of the workbook reader: the events of a
// document whatever the size of the pieces the device gives (down to one
// byte, so every token is split across reads), the texts it undoes, and
// the documents it refuses.
#include "lists/ScorriXml.h"

#include <QIODevice>
#include <gtest/gtest.h>

namespace {

// A device that hands out at most `passo` bytes a read.
class APezzi : public QIODevice
{
public:
    // The device opens itself, so it can be handed to the reader straight away.
    APezzi(QByteArray dati, qint64 passo) : m_dati(std::move(dati)), m_passo(passo) { open(QIODevice::ReadOnly); }

protected:
    qint64 readData(char *data, qint64 max) override
    {
        // The smallest of three limits: what was asked, the size of a piece, and what is left.
        // With 10 bytes in pieces of 7, the reads give 7, then 3, then -1 for the end.
        const qint64 n = qMin(qMin(max, m_passo), qint64(m_dati.size()) - m_pos);
        if (n <= 0)
            return -1;
        std::memcpy(data, m_dati.constData() + m_pos, size_t(n));
        m_pos += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_dati;
    qint64 m_passo;
    qint64 m_pos = 0;
};

// The events as text: "<a r=1>" for a start with the asked attribute,
// "</a>", "'text'", "!why" for an error.
QStringList eventi(const QByteArray &xml, qint64 passo, const char *attributo = "r")
{
    // Reading stops at the end of the document or at the first error, so an error is always the
    // last entry of the list.
    APezzi d(xml, passo);
    ScorriXml x(d);
    QStringList out;
    for (;;) {
        switch (x.prossimo()) {
        case ScorriXml::Evento::Inizio: {
            QString e = QStringLiteral("<") + QString::fromUtf8(x.nome());
            const QByteArray v = x.attributoTesto(attributo);
            // A missing attribute and an empty one look the same in the output.
            if (!v.isEmpty())
                e += QStringLiteral(" %1=%2").arg(QLatin1String(attributo), QString::fromUtf8(v));
            out << e + QLatin1Char('>');
            break;
        }
        case ScorriXml::Evento::Fine: out << QStringLiteral("</") + QString::fromUtf8(x.nome()) + QLatin1Char('>'); break;
        case ScorriXml::Evento::Testo:
            // Texts made only of white space, such as line ends between elements, are left out.
            // Other texts keep their spaces, since trimming is used for the test alone.
            if (!x.testo().trimmed().isEmpty())
                out << QLatin1Char('\'') + QString::fromUtf8(x.testo()) + QLatin1Char('\'');
            break;
        case ScorriXml::Evento::FineDocumento: return out;
        case ScorriXml::Evento::Errore: out << QLatin1Char('!') + x.errore(); return out;
        }
    }
}

TEST(ScorriXml, EventsAreTheSameWhateverThePieces)
{
    const QByteArray xml =
        "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<!-- note -->"
        "<x:foglio xmlns:x=\"urn:a\"><x:c r=\"A1\" t='s'><v>12</v></x:c>"
        "<c r=\"B&amp;2\"/><t xml:space=\"preserve\">a &lt;b&gt; &#232;&#x20AC; \"&quot;&apos;\r\nz</t>"
        "<t><![CDATA[<non un tag>]]></t><c r=\"a>b\">ok</c></x:foglio>\n";
    // Names lose their prefix, so "x:foglio" is "foglio". An element closed in its own tag still
    // gives a start and an end. References are undone in attributes as well as in text, a CRLF
    // becomes a single line feed, and CDATA arrives as ordinary text. The mark, the declaration
    // and the note at the top give no event.
    const QStringList attesi = {"<foglio>",   "<c r=A1>", "<v>",     "'12'", "</v>", "</c>",
                                "<c r=B&2>",  "</c>",     "<t>",     QStringLiteral("'a <b> è€ \"\"'\nz'"),
                                "</t>",       "<t>",      "'<non un tag>'", "</t>", "<c r=a>b>", "'ok'", "</c>",
                                "</foglio>"};
    // The last size is larger than the document, so nothing is split; the small ones cut names,
    // references and line ends at different places.
    for (qint64 passo : {qint64(1), qint64(2), qint64(7), qint64(1) << 20}) {
        SCOPED_TRACE(passo);
        EXPECT_EQ(eventi(xml, passo), attesi);
    }
}

TEST(ScorriXml, StringsJoinTheirRunsAndLeaveOutPhoneticOnes)
{
    APezzi d("<sst><si><r><t>Vite </t></r><r><t>M3</t></r><rPh><t>x</t></rPh></si><si/><si><t>b</t></si></sst>", 3);
    ScorriXml x(d);
    QStringList testi;
    QByteArray t;
    for (ScorriXml::Evento e; (e = x.prossimo()) != ScorriXml::Evento::FineDocumento;) {
        ASSERT_NE(e, ScorriXml::Evento::Errore) << x.errore().toStdString();
        if (e == ScorriXml::Evento::Inizio && x.nome() == "si") {
            // Called on the start of an "si", it gathers the text up to its end. The buffer is
            // used again for the next string, so it must come back empty for "<si/>" and not still
            // hold "Vite M3".
            ASSERT_TRUE(x.testoStringa(t));
            testi << QString::fromUtf8(t);
        }
    }
    // The empty string keeps its place in the list. Cells refer to shared strings by position, so
    // leaving it out would move "b" from 2 to 1.
    EXPECT_EQ(testi, (QStringList{"Vite M3", "", "b"}));
}

TEST(ScorriXml, BrokenOrHostileDocumentsAreRefused)
{
    struct Caso
    {
        const char *nome;
        QByteArray xml;
        const char *detto;
    };
    // The message for a cut document names the innermost element still open, here b and not a. A
    // document type is refused as such, before the entity it declares is ever used. Number 0 is
    // refused because XML does not allow that character even as a reference.
    const Caso casi[] = {
        {"troncato", "<a><b>testo", "finisce prima della chiusura di <b>"},
        {"tag troncato", "<a><b r=\"1", "elemento non chiuso"},
        {"fuori ordine", "<a><b></a></b>", "chiusura di </a> fuori posto"},
        {"tipo di documento", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", "tipo di documento"},
        {"entità ignota", "<a>&e;</a>", "riferimento"},
        {"carattere nullo", "<a>&#0;</a>", "riferimento"},
        {"testo fuori", "<a/>resto", "fuori dall'elemento principale"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        for (qint64 passo : {qint64(1), qint64(1) << 20}) {
            const QStringList e = eventi(c.xml, passo);
            ASSERT_FALSE(e.isEmpty());
            // Events read before the fault are still reported, so only the last entry is compared.
            // The words must be the same whether the fault is split across reads or arrives in one
            // piece.
            EXPECT_TRUE(e.last().startsWith(QLatin1Char('!')) && e.last().contains(QString::fromUtf8(c.detto)))
                << e.join(QLatin1Char(' ')).toStdString();
        }
    }
}

} // namespace
