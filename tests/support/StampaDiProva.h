// Sample prints for the shipped templates: a sales document of any number of
// rows, a document list, a customer list and a price list, each with the
// fields the printing windows fill, and a caller that answers a Page's two
// events the way those windows do (one row per BeforePrintLine, RowsEnded with
// the last, the header on every page, totals and VAT summary on the last page
// and the carry-over note on the others, the logo box refitted). Header only,
// so a benchmark can use it with the report library alone.
#pragma once

#include "reports/Page.h"

#include <QImageReader>
#include <QSize>
#include <QString>
#include <cmath>
#include <utility>
#include <vector>

namespace StampaDiProva {

using Campi = std::vector<std::pair<QString, QString>>;

// Makes up print data and feeds it to a Page. Documento, ListaDocumenti, Clienti and Listino each
// fill a Stampa from the row number and fixed texts alone, so the same row count gives the same
// print on every run. A Chiamante takes the Stampa over, and once Collega has hooked it to a Page
// it hands out one row per line event and the page fields per page event. Its row cursor is moved
// by line events alone and is not reset, so each run needs a new Chiamante.
struct Stampa
{
    // Handed out in this order, one per line event; the position in the vector is the only link to
    // the printed line.
    std::vector<Campi> righe;      // row fields of each printed row
    // Set before ultimaPagina, so a field named in both ends with the value of the last page.
    Campi ogniPagina;              // page fields of every page
    // Read only while documento is true; whatever a list puts here is not printed.
    Campi ultimaPagina;            // page fields of the last page only (documents)
    // Documents: "CONTINUA ---->" in DOC_TOTALE on every page but the last,
    // and DOC_PAGE on the last only. Lists: DOC_PAGE on every page.
    bool documento = true;
    // When empty, neither the size of the logo box nor its AZ_LOGO field is touched.
    QString logo;                  // path of the logo picture, "" for none
    // Widths the caller forces on objects before filling them.
    std::vector<std::pair<QString, qint32>> larghezzeRiga, larghezzePagina;
};

inline const QString kContinua = QStringLiteral("CONTINUA ---->");

// The logo box takes the picture's proportions inside the box the template gives.
inline void AdattaLogo(Quindaro::repObject &box, const QSize &picture)
{
    // Both heights are divisors below, and a width of zero would make the ratio zero, which
    // divides in the last branch.
    if (box.Key().isEmpty() || picture.width() <= 0 || picture.height() <= 0 || box.H() <= 0)
        return;
    // Only one side changes, so the box never grows beyond the template's. In a box of 3000 by
    // 1000 a picture of 400 by 200 has r = 2, not above 3, and the width becomes 2000; one of 800
    // by 200 has r = 4 and the height becomes 750.
    const double r = double(picture.width()) / picture.height();
    if (r <= double(box.W()) / box.H())
        box.setW(qint32(std::nearbyint(r * box.H())));
    else
        box.setH(qint32(std::nearbyint(box.W() / r)));
}

inline Campi Azienda(bool conEtichetta)
{
    // Used twice each, alone and joined in AZ_CF_PIVA. conEtichetta puts the label in front of the
    // joined field only: Documento asks for it, the three lists do not.
    const QString cf = QStringLiteral("RSSMRA65C12F205Z"), piva = QStringLiteral("04587120963");
    return {
        {QStringLiteral("AZ_NOME"), QStringLiteral("Ferramenta Rossi & Figli S.r.l.")},
        {QStringLiteral("AZ_MARCHIO"), QStringLiteral("Ferramenta, utensileria, casalinghi e giardinaggio")},
        {QStringLiteral("AZ_INDIRIZZO"), QStringLiteral("Via Giuseppe Garibaldi 128/B")},
        {QStringLiteral("AZ_CAP"), QStringLiteral("20900")},
        {QStringLiteral("AZ_CITTA"), QStringLiteral("Monza (MB)")},
        {QStringLiteral("AZ_TEL"), QStringLiteral("039 2345678")},
        {QStringLiteral("AZ_FAX"), QStringLiteral("039 2345679")},
        {QStringLiteral("AZ_MAIL"), QStringLiteral("info@ferramentarossi.it - www.ferramentarossi.it")},
        {QStringLiteral("AZ_CF"), cf},
        {QStringLiteral("AZ_PIVA"), piva},
        {QStringLiteral("AZ_CF_PIVA"),
         (conEtichetta ? QStringLiteral("C.F./P.IVA ") : QString()) + cf + QLatin1Char(' ') + piva},
    };
}

// Cents as the money format prints them: "12.345,67".
inline QString Euro(qint64 centesimi)
{
    // The sign is taken off first because % keeps it in C++: -5 cents would otherwise give a
    // remainder of -5. Handled this way they print as "-0,05".
    const bool negativo = centesimi < 0;
    const qint64 a = negativo ? -centesimi : centesimi;
    QString intero = QString::number(a / 100);
    // Goes from the right, so a dot already inserted does not shift the places still to come:
    // "1234567" becomes "1234.567" at i = 4 and "1.234.567" at i = 1. Stopping before 0 keeps
    // "123" without a leading dot.
    for (int i = int(intero.size()) - 3; i > 0; i -= 3)
        intero.insert(i, QLatin1Char('.'));
    // The cents are padded to two digits, so 1205 gives "12,05" and not "12,5".
    return (negativo ? QStringLiteral("-") : QString()) + intero + QLatin1Char(',')
           + QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
}

// A sales document of `righe` rows on the document templates: every tenth
// row has a description that wraps over three lines, every seventh a price
// in the tens of thousands, and two VAT buckets of the six are filled (1 and 3).
inline Stampa Documento(int righe)
{
    Stampa s;
    s.ogniPagina = Azienda(true);
    const Campi testata = {
        {QStringLiteral("CLI_RAGSOC1"), QStringLiteral("Impresa Edile Bianchi Costruzioni")},
        {QStringLiteral("CLI_RAGSOC2"), QStringLiteral("di Bianchi Giovanni & C. S.a.s.")},
        {QStringLiteral("CLI_RAGSOCFULL"),
         QStringLiteral("Impresa Edile Bianchi Costruzioni di Bianchi Giovanni & C. S.a.s.")},
        {QStringLiteral("CLI_INDIRIZZO"), QStringLiteral("Strada Provinciale per Lecco 45")},
        {QStringLiteral("CLI_CAP"), QStringLiteral("20871")},
        {QStringLiteral("CLI_CITTA"), QStringLiteral("Vimercate (MB)")},
        {QStringLiteral("CLI_NAZIONE"), QStringLiteral("IT")},
        {QStringLiteral("CLI_CF"), QStringLiteral("BNCGNN70A01M052K")},
        {QStringLiteral("CLI_PIVA"), QStringLiteral("02846190158")},
        {QStringLiteral("CLI_CF_PIVA"), QStringLiteral("BNCGNN70A01M052K 02846190158")},
        {QStringLiteral("DOC_DESTINAZIONE"),
         QStringLiteral("Cantiere \"Residenza I Tigli\"\r\nVia dei Tigli 3, 20871 Vimercate (MB)\r\n"
                        "consegna al capocantiere, ingresso da via Manzoni")},
        {QStringLiteral("DOC_NUMERO"), QStringLiteral("1284")},
        {QStringLiteral("DOC_LETTERALE"), QStringLiteral("B")},
        {QStringLiteral("DOC_NUMEROELETT"), QStringLiteral("1284/B")},
        {QStringLiteral("DOC_DATA"), QStringLiteral("28/12/2026")},
        {QStringLiteral("DOC_CAUSALE"), QStringLiteral("Vendita")},
        {QStringLiteral("DOC_PAGAMENTO"), QStringLiteral("Bonifico bancario 30 gg data fattura fine mese")},
    };
    s.ogniPagina.insert(s.ogniPagina.end(), testata.begin(), testata.end());

    // Taxable amounts in whole cents, one sum per rate. The totals of the last page are worked out
    // from these sums, so they agree with the printed rows.
    qint64 imponibile22 = 0, imponibile4 = 0;
    for (int i = 1; i <= righe; ++i) {
        // True for rows 3, 13, 23 and so on, so a document needs at least three rows to show a
        // wrapped description.
        const bool lunga = i % 10 == 3;
        const bool cara = i % 7 == 0;
        // Ordinary prices rise by 37 cents a row, from 12,87 on row 1; every seventh row costs
        // 12.345,67 to test the width of the column.
        const qint64 prezzo = cara ? 1234567 : 1250 + 37 * i;   // cents
        const int quantita = cara ? 1 : 1 + i % 12;
        const bool sconto = i % 4 == 0;
        qint64 totale = prezzo * quantita;
        // Taken off the row total, not the unit price, and cut to whole cents. Row 4 costs 1398
        // for each of 5 pieces: 6990 becomes 6291, printed as 62,91.
        if (sconto)
            totale = totale * 90 / 100;
        // Every fifth row goes to the 4 percent sum, so with fewer than five rows that bucket is
        // printed with 0,00.
        const bool ridotta = i % 5 == 0;
        (ridotta ? imponibile4 : imponibile22) += totale;
        Campi r = {
            {QStringLiteral("CODICE"), QStringLiteral("ART%1-%2").arg(i, 5, 10, QLatin1Char('0')).arg(i % 97)},
            {QStringLiteral("DESCRIZIONE"),
             lunga ? QStringLiteral("Trapano avvitatore a percussione 18 V con due batterie al litio da 4 Ah, "
                                    "caricabatterie rapido e valigetta, mandrino autoserrante 13 mm")
                   : QStringLiteral("Viti autofilettanti testa svasata %1x40 (conf. 100 pz)").arg(3 + i % 4)},
            {QStringLiteral("UDM"), i % 3 ? QStringLiteral("PZ") : QStringLiteral("CF")},
            {QStringLiteral("QUANTITA"), QString::number(quantita)},
            {QStringLiteral("CODICEIVA"), ridotta ? QStringLiteral("04") : QStringLiteral("22")},
            // Whole cents: the four decimals of the price format end in two zeros.
            {QStringLiteral("PREZZO"), Euro(prezzo) + QStringLiteral("00")},
            {QStringLiteral("TOTALE"), Euro(totale) + QStringLiteral("00")},
            {QStringLiteral("PREZZOPUB"), Euro(prezzo * 122 / 100)},
        };
        // Position 4 lies just after QUANTITA and before CODICEIVA. Rows without a discount lack
        // the field altogether instead of carrying it empty.
        if (sconto)
            r.insert(r.begin() + 4, {QStringLiteral("SCONTO"), QStringLiteral("10,00")});
        s.righe.push_back(std::move(r));
    }
    // VAT is worked out once per rate on the sum, not row by row, and adding 50 rounds half a cent
    // up, which is right for sums that are not negative. A document of one row has 2574 taxable:
    // 56628 + 50 over 100 gives 566, so 5,66.
    const qint64 iva22 = (imponibile22 * 22 + 50) / 100, iva4 = (imponibile4 * 4 + 50) / 100;
    const QString nota22 = QString(100, QLatin1Char(' '));
    // Padded, or cut if the text grew longer, to exactly 100 characters, the same length as the
    // blank note of the other rate.
    const QString nota4 = QStringLiteral("Aliquota ridotta: beni di cui al n. 21 della tabella A, parte II, "
                                         "allegata al D.P.R. 633/72")
                              .leftJustified(100, QLatin1Char(' '), true);
    // DOC_TOTALE is set here for the last page only; on the others Chiamante writes kContinua into
    // the same field. With one row the three sums read 25,74, 5,66 and 31,40.
    s.ultimaPagina = {
        {QStringLiteral("DOC_TRASPORTO"), QStringLiteral("Mittente")},
        {QStringLiteral("DOC_ASPETTO"), QStringLiteral("Scatole su bancale")},
        {QStringLiteral("DOC_NUM_COLLI"), QStringLiteral("12")},
        {QStringLiteral("DOC_IMPONIBILE"), Euro(imponibile22 + imponibile4)},
        {QStringLiteral("DOC_IVA"), Euro(iva22 + iva4)},
        {QStringLiteral("DOC_TOTALE"), Euro(imponibile22 + imponibile4 + iva22 + iva4)},
        {QStringLiteral("DOC_NOTE"),
         QStringLiteral("Merce consegnata in cantiere secondo accordi telefonici del 20/12. Si prega di "
                        "controllare i colli alla consegna e di segnalare entro 8 giorni eventuali danni o "
                        "mancanze.")},
        {QStringLiteral("IVA_CODICE_1"), QStringLiteral("22")},
        {QStringLiteral("IVA_DESCRI_1"), QStringLiteral("Iva 22%")},
        {QStringLiteral("IVA_ALIQUO_1"), QStringLiteral("22")},
        {QStringLiteral("IVA_IMPONI_1"), Euro(imponibile22)},
        {QStringLiteral("IVA_IMPOST_1"), Euro(iva22)},
        {QStringLiteral("IVA_NOTA_1"), nota22},
        {QStringLiteral("IVA_CODICE_3"), QStringLiteral("04")},
        {QStringLiteral("IVA_DESCRI_3"), QStringLiteral("Iva 4% ridotta")},
        {QStringLiteral("IVA_ALIQUO_3"), QStringLiteral("4")},
        {QStringLiteral("IVA_IMPONI_3"), Euro(imponibile4)},
        {QStringLiteral("IVA_IMPOST_3"), Euro(iva4)},
        {QStringLiteral("IVA_NOTA_3"), nota4},
    };
    return s;
}

// The search window's document list of `righe` documents.
inline Stampa ListaDocumenti(int righe)
{
    Stampa s;
    // Makes Chiamante number every page and leave ultimaPagina unread.
    s.documento = false;
    s.ogniPagina = Azienda(false);
    const Campi pagina = {
        {QStringLiteral("DOC_TITLE"), QStringLiteral("Lista documenti")},
        {QStringLiteral("DOC_DATE"), QStringLiteral("28/12/2026")},
        {QStringLiteral("DOC_I1"), QStringLiteral("t.d.")},
        {QStringLiteral("DOC_I2"), QStringLiteral("data doc.")},
        {QStringLiteral("DOC_I3R"), QStringLiteral("numero")},
        {QStringLiteral("DOC_I4"), QStringLiteral("lett.")},
        {QStringLiteral("DOC_I5"), QStringLiteral("ragione sociale")},
        {QStringLiteral("DOC_I8R"), QStringLiteral("imponibile")},
        {QStringLiteral("DOC_I9R"), QStringLiteral("totale")},
    };
    s.ogniPagina.insert(s.ogniPagina.end(), pagina.begin(), pagina.end());
    // Column and heading get the same width, here and in larghezzePagina; changing one alone would
    // leave the heading out of step with the names under it.
    s.larghezzeRiga = {{QStringLiteral("ROW_C5"), 3500}};
    s.larghezzePagina = {{QStringLiteral("DOC_I5"), 3500}};
    // Six letters, picked by i % 6, so the index stays within 0 to 5: row 1 gives D, row 6 comes
    // back to F.
    const char tipi[] = "FDRNVP";
    for (int i = 1; i <= righe; ++i) {
        // % binds before +, so amounts run from 10,00 upwards and stay below 100.010,00: row 1
        // gives 1.057,29, row 100 wraps round to 4.739,01. The product is taken in 64 bits because
        // a 32-bit int would overflow from row 20506.
        const qint64 imponibile = 1000 + qint64(i) * 104729 % 9999999;
        // The day goes from 1 to 28 and the month from 1 to 12, so each combination is a real
        // date: row 27 gives 2026-04-28. Empty letters are still passed as a field.
        s.righe.push_back({
            {QStringLiteral("ROW_C1"), QString(QLatin1Char(tipi[i % 6]))},
            {QStringLiteral("ROW_C2"), QStringLiteral("2026-%1-%2 00:00:00")
                                           .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                           .arg(1 + i % 28, 2, 10, QLatin1Char('0'))},
            {QStringLiteral("ROW_C3R"), QString::number(i * 13)},
            {QStringLiteral("ROW_C4"), i % 3 ? QString() : QStringLiteral("B")},
            {QStringLiteral("ROW_C5"), i % 9 == 4 ? QStringLiteral("Impresa Edile Bianchi Costruzioni di Bianchi "
                                                                   "Giovanni & C. S.a.s.")
                                                  : QStringLiteral("Cliente %1 S.r.l.").arg(i)},
            {QStringLiteral("ROW_C8R"), Euro(imponibile)},
            {QStringLiteral("ROW_C9R"), Euro(imponibile * 122 / 100)},
        });
    }
    return s;
}

// The customer register of `righe` customers.
inline Stampa Clienti(int righe)
{
    Stampa s;
    s.documento = false;
    s.ogniPagina = Azienda(false);
    s.ogniPagina.push_back({QStringLiteral("DOC_TITLE"), QStringLiteral("STAMPA LISTA CLIENTI")});
    s.ogniPagina.push_back({QStringLiteral("DOC_DATE"), QStringLiteral("28/12/2026")});
    for (int i = 1; i <= righe; ++i) {
        const QString rag = QStringLiteral("Bianchi Costruzioni %1").arg(i);
        // Even rows have no second name; trimmed() below then takes off the space that joining the
        // two would leave at the end.
        const QString rag2 = i % 2 ? QStringLiteral("di Bianchi Giovanni & C. S.a.s.") : QString();
        // The remainder keeps three digits and so a length of 16 characters whatever the row
        // count; from row 1001 on the codes repeat.
        const QString cf = QStringLiteral("BNCGNN70A01M%1K").arg(i % 1000, 3, 10, QLatin1Char('0'));
        // Seven fixed digits and four from the row make 11; the values repeat after 10000 rows.
        const QString piva = QStringLiteral("0284619%1").arg(i % 10000, 4, 10, QLatin1Char('0'));
        // The optional fields change at different steps: second name on odd rows, long address on
        // every third, note on rows 1, 5, 9. Twelve rows therefore show every mix of them that
        // occurs.
        s.righe.push_back({
            {QStringLiteral("CLI_RAGSOCFULL"), (rag + QLatin1Char(' ') + rag2).trimmed()},
            {QStringLiteral("CLI_RAGCOC1"), rag},
            {QStringLiteral("CLI_RAGCOC2"), rag2},
            {QStringLiteral("CLI_INDIRIZZO"), QStringLiteral("Strada Provinciale per Lecco %1").arg(i)},
            {QStringLiteral("CLI_CAP"), QStringLiteral("20871")},
            {QStringLiteral("CLI_CITTA"), QStringLiteral("San Giuliano Milanese (MI)")},
            {QStringLiteral("CLI_NAZIONE"), QStringLiteral("IT")},
            {QStringLiteral("CLI_CF_PIVA"), cf + QLatin1Char(' ') + piva},
            {QStringLiteral("CLI_CODFIS"), cf},
            {QStringLiteral("CLI_PARTIVA"), piva},
            {QStringLiteral("CLI_TEL"), QStringLiteral("039 6081234")},
            {QStringLiteral("CLI_CELL"), QStringLiteral("+39 335 1234567")},
            // Every third customer's address too long for its column: it wraps
            // onto the line below, which must stay clear of the site.
            {QStringLiteral("CLI_EMAIL"), i % 3 == 0 ? QStringLiteral("ufficio.amministrazione.contabilita@bianchicostruzioni-edili.it")
                                                     : QStringLiteral("amministrazione@bianchicostruzioni.it")},
            {QStringLiteral("CLI_SITO"), QStringLiteral("www.bianchicostruzioni.it")},
            {QStringLiteral("CLI_NOTE"), i % 4 == 1 ? QStringLiteral("Consegne solo al mattino; fatturare a fine "
                                                                     "mese con riepilogo dei DDT del periodo")
                                                    : QString()},
        });
    }
    return s;
}

// The price list of `righe` articles, on price list 1.
inline Stampa Listino(int righe)
{
    Stampa s;
    s.documento = false;
    s.ogniPagina = Azienda(false);
    s.ogniPagina.push_back({QStringLiteral("DOC_TITLE"), QStringLiteral("LISTINO PREZZI N. 1")});
    s.ogniPagina.push_back({QStringLiteral("DOC_DATE"), QStringLiteral("28/12/2026")});
    for (int i = 1; i <= righe; ++i) {
        // Long description (rows 2, 8, 14), data sheet (every third) and photo (odd rows) repeat
        // together every six rows: row 3 has sheet and photo, row 4 neither. Prices start from
        // 1.007,55 on row 1 and wrap round, staying between 19,90 and 25.019,89.
        s.righe.push_back({
            {QStringLiteral("AR_CODICE"), QStringLiteral("ART%1").arg(i, 6, 10, QLatin1Char('0'))},
            {QStringLiteral("AR_BARCODE"), QStringLiteral("80012345%1").arg(i, 5, 10, QLatin1Char('0'))},
            {QStringLiteral("AR_DESCRIZIONE"),
             i % 6 == 2 ? QStringLiteral("Smerigliatrice angolare 125 mm 1100 W con impugnatura laterale "
                                         "antivibrazione, flangia e chiave, disco diamantato in omaggio")
                        : QStringLiteral("Martello da carpentiere 500 g manico in fibra")},
            {QStringLiteral("AR_SCHEDA"), i % 3 == 0 ? QStringLiteral("Testa in acciaio forgiato temprato, manico "
                                                                      "antiscivolo; conforme EN 166.")
                                                     : QString()},
            {QStringLiteral("AR_FOTO"), i % 2 ? QStringLiteral("foto/ART%1.jpg").arg(i, 6, 10, QLatin1Char('0'))
                                              : QString()},
            {QStringLiteral("AR_CAT1"), QStringLiteral("Utensileria manuale")},
            {QStringLiteral("AR_CAT2"), QStringLiteral("Martelli e mazze")},
            {QStringLiteral("AR_UDM"), QStringLiteral("PZ")},
            {QStringLiteral("AR_IVA"), QStringLiteral("22")},
            {QStringLiteral("AR_FORNITORE"), QString::number(100 + i % 50)},
            {QStringLiteral("AR_CODARTFOR"), QStringLiteral("FRN-%1-X").arg(i * 7)},
            {QStringLiteral("AR_PREZZO"), Euro(1990 + qint64(i) * 98765 % 2500000)},
        });
    }
    return s;
}

// Answers a Page's events from a Stampa, as the printing windows do.
class Chiamante
{
public:
    explicit Chiamante(Stampa stampa) : m_stampa(std::move(stampa))
    {
        if (!m_stampa.logo.isEmpty()) {
            // Only the picture's size is asked for. A file that cannot be read gives an invalid
            // size, and the page event then leaves the logo out just as it does for an empty path.
            QImageReader reader(m_stampa.logo);
            m_logo = reader.size();
        }
    }

    // Both handlers capture this, so the Chiamante must stay alive and in place for as long as the
    // Page may raise its events.
    void Collega(Quindaro::Page &P)
    {
        P.BeforePrintLine = [this](Quindaro::RowObjects &R, qint32, bool &RowsEnded) {
            for (const auto &w : m_stampa.larghezzeRiga)
                R.Item(w.first)->setW(w.second);
            // With no rows at all the first event sets no field and reports the end straight away,
            // so the cursor never runs past the vector.
            if (m_riga < m_stampa.righe.size()) {
                for (const auto &c : m_stampa.righe[m_riga])
                    Quindaro::Page::SetField(c.first, c.second, R);
                ++m_riga;
            }
            // Worked out after the cursor has moved, so the end is reported together with the last
            // row: with three rows the third event gives 3 >= 3. Testing before the step would ask
            // for a fourth, blank line.
            RowsEnded = m_riga >= m_stampa.righe.size();
        };
        P.BeforePrintPage = [this](Quindaro::VariableObjects &V, qint32 page, bool IsLastPage) {
            // Noted before anything is filled in, so the record shows the calls in the order they
            // came.
            m_pagine.emplace_back(page, IsLastPage);
            // The box is fitted before its field is set, so the picture is assigned to a box that
            // already has the right proportions.
            if (m_logo.isValid()) {
                AdattaLogo(*V.Item(QStringLiteral("AZ_LOGO")), m_logo);
                Quindaro::Page::SetField(QStringLiteral("AZ_LOGO"), m_stampa.logo, V);
            }
            for (const auto &w : m_stampa.larghezzePagina)
                V.Item(w.first)->setW(w.second);
            for (const auto &c : m_stampa.ogniPagina)
                Quindaro::Page::SetField(c.first, c.second, V);
            // Of three pages, a document gets kContinua on 1 and 2 and its totals with page number
            // 3 on the last, while a list gets 1, 2 and 3. For a list IsLastPage makes no
            // difference.
            if (!m_stampa.documento) {
                Quindaro::Page::SetField(QStringLiteral("DOC_PAGE"), QString::number(page), V);
            } else if (IsLastPage) {
                for (const auto &c : m_stampa.ultimaPagina)
                    Quindaro::Page::SetField(c.first, c.second, V);
                Quindaro::Page::SetField(QStringLiteral("DOC_PAGE"), QString::number(page), V);
            } else {
                Quindaro::Page::SetField(QStringLiteral("DOC_TOTALE"), kContinua, V);
            }
        };
    }

    // Equals the number of rows in the Stampa once all were handed out; a smaller value means the
    // run stopped early.
    size_t RigheStampate() const { return m_riga; }
    // Page number and IsLastPage of every BeforePrintPage.
    const std::vector<std::pair<qint32, bool>> &Pagine() const { return m_pagine; }

private:
    // The Chiamante's own copy, which the handlers read during printing, so the caller's Stampa
    // need not outlive the constructor.
    Stampa m_stampa;
    // Stays at QSize's invalid default when there is no logo, which is what the page event tests.
    QSize m_logo;
    // Index of the next row to hand out, which is also the number already handed out.
    size_t m_riga = 0;
    std::vector<std::pair<qint32, bool>> m_pagine;
};

} // namespace StampaDiProva
