// The print templates that ship with the program: each reads and writes back
// byte for byte, holds every field its printing window fills in the collection
// the window fills it in, and, run with a sample print of several pages on the
// real text measuring, stays inside the printable area with no two texts of a
// page overlapping and its amounts ending on their columns' right edges.
#include "reports/Page.h"
#include "reports/StyleText.h"
#include "reports/ViewPro.h"

#include "support/StampaDiProva.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QStringList>
#include <optional>

using namespace Quindaro;

namespace {

// A printer cannot reach the last quarter inch at the paper's edges.
constexpr qint32 kBordoNonStampabile = 360;

// Goes number by number, not prefix by prefix: {"A_", "B_"} gives A_1, B_1, A_2, B_2 and so on up
// to B_6. Six is the number of rows in the documents' IVA table.
QStringList Numerati(const QStringList &prefissi)
{
    QStringList out;
    for (int k = 1; k <= 6; ++k)
        for (const QString &p : prefissi)
            out << p + QString::number(k);
    return out;
}

// The twelve keys shared by the page collections of every kind of template. It must stay above the
// lists built from it, since objects in one source file are initialised in the order of their
// definitions.
const QStringList kAzienda = {"AZ_LOGO", "AZ_NOME", "AZ_MARCHIO", "AZ_INDIRIZZO", "AZ_CAP", "AZ_CITTA",
                              "AZ_TEL", "AZ_FAX", "AZ_MAIL", "AZ_CF", "AZ_PIVA", "AZ_CF_PIVA"};
const QStringList kRigheDocumento = {"CODICE", "DESCRIZIONE", "UDM", "QUANTITA", "SCONTO",
                                     "CODICEIVA", "PREZZO", "TOTALE", "PREZZOPUB"};
// 12 shared keys, 25 of the document and 6 prefixes times 6 rows: 73 page objects.
// OgniCampoNellaSuaCollezione wants exactly these, so a key added to a template has to be added
// here too.
const QStringList kPaginaDocumento =
    kAzienda
    + QStringList{"CLI_RAGSOC1", "CLI_RAGSOC2", "CLI_RAGSOCFULL", "CLI_INDIRIZZO", "CLI_CAP", "CLI_CITTA",
                  "CLI_NAZIONE", "CLI_CF", "CLI_PIVA", "CLI_CF_PIVA", "DOC_DESTINAZIONE", "DOC_NUMERO",
                  "DOC_LETTERALE", "DOC_NUMEROELETT", "DOC_DATA", "DOC_CAUSALE", "DOC_PAGAMENTO",
                  "DOC_TRASPORTO", "DOC_ASPETTO", "DOC_NUM_COLLI", "DOC_IMPONIBILE", "DOC_IVA", "DOC_TOTALE",
                  "DOC_NOTE", "DOC_PAGE"}
    + Numerati({"IVA_CODICE_", "IVA_DESCRI_", "IVA_ALIQUO_", "IVA_IMPONI_", "IVA_IMPOST_", "IVA_NOTA_"});
// Keys ending in R are the right-aligned amounts; each has a page object in kPaginaLista that
// shares its right edge, as kColonneLista says.
const QStringList kRigheLista = {"ROW_C1", "ROW_C2", "ROW_C3R", "ROW_C4", "ROW_C5", "ROW_C8R", "ROW_C9R"};
const QStringList kPaginaLista = kAzienda + QStringList{"DOC_TITLE", "DOC_DATE", "DOC_PAGE", "DOC_I1", "DOC_I2",
                                                        "DOC_I3R", "DOC_I4", "DOC_I5", "DOC_I8R", "DOC_I9R"};
// Compared with the template's keys letter for letter, so a spelling can only change here together
// with listaclienti.vkr and the code that fills the field.
const QStringList kRigheClienti = {"CLI_RAGSOCFULL", "CLI_RAGCOC1", "CLI_RAGCOC2", "CLI_INDIRIZZO", "CLI_CAP",
                                   "CLI_CITTA", "CLI_NAZIONE", "CLI_CF_PIVA", "CLI_CODFIS", "CLI_PARTIVA",
                                   "CLI_TEL", "CLI_CELL", "CLI_EMAIL", "CLI_SITO", "CLI_NOTE"};
const QStringList kRigheListino = {"AR_CODICE", "AR_BARCODE", "AR_DESCRIZIONE", "AR_SCHEDA", "AR_FOTO", "AR_CAT1",
                                   "AR_CAT2", "AR_UDM", "AR_IVA", "AR_FORNITORE", "AR_CODARTFOR", "AR_PREZZO"};
// Used for both Clienti and Listino, which differ only in their row keys.
const QStringList kPaginaRegistri = kAzienda + QStringList{"DOC_TITLE", "DOC_PAGE", "DOC_DATE"};

// Groups of objects whose amounts stand in one column: right-aligned, one
// right edge for the whole group.
using Colonne = std::vector<QStringList>;
// Numerati with a single prefix gives the six cells of one table column, which must all end on the
// same edge. The three document totals form one group in the same way.
const Colonne kColonneDocumento = {
    {"QUANTITA"}, {"PREZZO"}, {"SCONTO"}, {"TOTALE"}, {"PREZZOPUB"},
    Numerati({"IVA_ALIQUO_"}), Numerati({"IVA_IMPONI_"}), Numerati({"IVA_IMPOST_"}),
    {"DOC_IMPONIBILE", "DOC_IVA", "DOC_TOTALE"}};
// Each group pairs a row object with a page object, so the lookup has to search both collections.
const Colonne kColonneLista = {{"ROW_C3R", "DOC_I3R"}, {"ROW_C8R", "DOC_I8R"}, {"ROW_C9R", "DOC_I9R"}};
const Colonne kColonneListino = {{"AR_PREZZO"}};

// Chooses the expected keys, the amount columns and the sample print. A new kind needs a case in
// Righe, Pagina, ColonneDi and Campione, whose fallbacks otherwise give it the document rows, the
// register page, no columns and an empty sample.
enum class Genere { Documento, Lista, Clienti, Listino };

struct Modello
{
    const char *file;
    Genere genere;
};

// All the tests below run over this table, so a template gets every check by being listed. Several
// files share Documento because the same fields fill them.
const Modello kModelli[] = {
    {"fattura.vkr", Genere::Documento},    {"proforma.vkr", Genere::Documento},
    {"notacredito.vkr", Genere::Documento}, {"fatdif.vkr", Genere::Documento},
    {"ddt.vkr", Genere::Documento},        {"preventivo.vkr", Genere::Documento},
    {"listaarticoli.vkr", Genere::Documento}, {"lista.vkr", Genere::Lista},
    {"listaclienti.vkr", Genere::Clienti}, {"listino.vkr", Genere::Listino},
};

QString Sorgente(const QString &file)
{
    return QDir(TestEnv::sourceFolder()).filePath(QStringLiteral("resources/reports/") + file);
}

// A file that cannot be opened gives an empty array and no failure of its own; the caller's
// comparison has to notice.
QByteArray Leggi(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The shipped template, copied into this test's data folder.
void Installa(const QString &file)
{
    const QString dest = QDir(TestEnv::dataFolder()).filePath(file);
    // QFile::copy does not overwrite, so a copy left from an earlier test has to go first.
    QFile::remove(dest);
    ASSERT_TRUE(QFile::copy(Sorgente(file), dest)) << file.toStdString();
}

const QStringList &Righe(Genere g)
{
    switch (g) {
    case Genere::Documento: return kRigheDocumento;
    case Genere::Lista: return kRigheLista;
    case Genere::Clienti: return kRigheClienti;
    case Genere::Listino: return kRigheListino;
    }
    // Reached only by a value outside the enumeration; the switch covers all four kinds.
    return kRigheDocumento;
}

const QStringList &Pagina(Genere g)
{
    switch (g) {
    case Genere::Documento: return kPaginaDocumento;
    case Genere::Lista: return kPaginaLista;
    default: return kPaginaRegistri;
    }
}

const Colonne &ColonneDi(Genere g)
{
    // Static because the function returns a reference, and a local list would be gone by the time
    // the caller reads it.
    static const Colonne nessuna;
    switch (g) {
    case Genere::Documento: return kColonneDocumento;
    case Genere::Lista: return kColonneLista;
    case Genere::Listino: return kColonneListino;
    default: return nessuna;
    }
}

// Keys come out in the collection's own order, so callers that compare them sort first. Repeated
// keys are kept and show up as a difference.
QStringList Chiavi(const ObjectCollection &c)
{
    QStringList out;
    for (const auto &o : c)
        out << o->Key();
    return out;
}

// A sample logo twice as wide as high.
QString Logo()
{
    const QString path = QDir(TestEnv::dataFolder()).filePath(QStringLiteral("logo.png"));
    QImage img(400, 200, QImage::Format_RGB32);
    img.fill(QColor(30, 90, 160));
    QPainter p(&img);
    p.fillRect(20, 20, 160, 160, QColor(240, 190, 40));
    // The painter has to let go of the image before it is saved.
    p.end();
    img.save(path);
    return path;
}

// The row counts are large enough for each kind to fill at least two pages, which
// StampaDiPiuPagineInOrdine insists on. A template with more rows to a page may need a larger
// count here.
StampaDiProva::Stampa Campione(Genere g)
{
    switch (g) {
    case Genere::Documento: return StampaDiProva::Documento(70);
    case Genere::Lista: return StampaDiProva::ListaDocumenti(130);
    case Genere::Clienti: return StampaDiProva::Clienti(30);
    case Genere::Listino: return StampaDiProva::Listino(45);
    }
    return {};
}

// Where a text's ink is: its box without the blanks at either end.
struct Area
{
    // Two corners, not a corner and a size, so the overlap and edge tests are plain comparisons.
    double x1, y1, x2, y2;
};

// Only the horizontal extent is narrowed; the height remains that of the whole box. For "  12 " a
// is 2 and b is 4, so the ink runs from the width of the two leading blanks to the width of "
// 12".
Area Inchiostro(const PageEngine::Item &it, const PageEngine::FontTable &fonts)
{
    const QFont font = PageEngine::MakeFont(fonts.at(size_t(it.font)));
    int a = 0, b = int(it.text.size());
    while (a < b && it.text.at(a) == QLatin1Char(' '))
        ++a;
    while (b > a && it.text.at(b - 1) == QLatin1Char(' '))
        --b;
    // Both widths are measured from the start of the text, because that is where the item's x
    // lies.
    const double prima = PageEngine::MeasureText(it.text.left(a), font).width();
    const double fine = PageEngine::MeasureText(it.text.left(b), font).width();
    return {it.x + prima, double(it.y), it.x + fine, double(it.y + it.h)};
}

void Disegna(const ViewPro &VP, const QString &cartella, const QString &nome)
{
    constexpr int kDpi = 110;
    for (size_t i = 0; i < VP.Pagine().size(); ++i) {
        const PageEngine::DisplayPage &pg = VP.Pagine()[i];
        // With 1440 twips to the inch, a page 11906 wide comes out about 909 pixels wide at 110
        // dots per inch.
        QImage img(pg.width * kDpi / PageEngine::kTwipsPerInch, pg.height * kDpi / PageEngine::kTwipsPerInch,
                   QImage::Format_RGB32);
        // The resolution has to be on the image before UseTwips receives it. Qt wants dots per
        // metre: 110 / 0.0254 is about 4330.
        img.setDotsPerMeterX(int(kDpi / 0.0254));
        img.setDotsPerMeterY(int(kDpi / 0.0254));
        // A new QImage has undefined contents, so the paper must be painted first.
        img.fill(Qt::white);
        QPainter p(&img);
        PageEngine::UseTwips(p, img);
        PageEngine::Paint(p, pg, VP.Fonts(), false);
        p.end();
        img.save(QDir(cartella).filePath(QStringLiteral("%1-%2.png").arg(nome).arg(i + 1)));
    }
}

} // namespace

// Reading a shipped template and saving it must lose nothing, so a template may hold only what the
// writer produces, in the writer's order and number format.
TEST(TemplateSpediti, RiletturaERiscritturaIdentiche)
{
    for (const Modello &m : kModelli) {
        SCOPED_TRACE(m.file);
        Installa(QString::fromLatin1(m.file));
        const QByteArray originale = Leggi(Sorgente(QString::fromLatin1(m.file)));
        // Also stops on a template that could not be read, since an empty array does not start
        // with the signature.
        ASSERT_TRUE(originale.startsWith(QByteArray(kFirmaTemplate) + "\r\n"));
        EXPECT_FALSE(originale.contains("\n\n")) << "every line ends in CR LF";
        Page p;
        p.LoadFrom(QString::fromLatin1(m.file));
        EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
        p.SaveTo(QStringLiteral("riscritto.vkr"));
        // Compared inside EXPECT_TRUE, so a failure reports the file's name from the trace and
        // does not print two whole templates.
        EXPECT_TRUE(Leggi(QDir(TestEnv::dataFolder()).filePath(QStringLiteral("riscritto.vkr"))) == originale);
    }
}

// Compares the source files with what the build has placed in the program folder and in its
// template subfolder. A template changed without a new build fails here.
TEST(TemplateSpediti, LaBuildLiMetteNellaCartellaProgrammaEInQuellaDelNuovoNegozio)
{
    for (const Modello &m : kModelli) {
        SCOPED_TRACE(m.file);
        const QByteArray originale = Leggi(Sorgente(QString::fromLatin1(m.file)));
        for (const QString &cartella : {TestEnv::builtProgramFolder(), TestEnv::builtProgramFolder() + "/template"})
            EXPECT_TRUE(Leggi(QDir(cartella).filePath(QString::fromLatin1(m.file))) == originale)
                << cartella.toStdString();
    }
}

// Every field the printing window fills is an object of the collection it
// fills it in, and every object there is one it fills: a misspelt key would
// print empty on every page.
TEST(TemplateSpediti, OgniCampoNellaSuaCollezione)
{
    for (const Modello &m : kModelli) {
        SCOPED_TRACE(m.file);
        Installa(QString::fromLatin1(m.file));
        Page p;
        p.LoadFrom(QString::fromLatin1(m.file));
        const QStringList righe = Righe(m.genere), pagina = Pagina(m.genere);

        QStringList chiaviRiga = Chiavi(*p.RowObjects()), chiaviPagina = Chiavi(*p.VariableObjects());
        QStringList attesiRiga = righe, attesiPagina = pagina;
        // The order of objects in a template is free, so both sides are sorted before they are
        // compared.
        chiaviRiga.sort();
        chiaviPagina.sort();
        attesiRiga.sort();
        attesiPagina.sort();
        // Joined into one string, so a failure prints both key lists and the odd one can be picked
        // out.
        EXPECT_EQ(chiaviRiga.join(' ').toStdString(), attesiRiga.join(' ').toStdString());
        EXPECT_EQ(chiaviPagina.join(' ').toStdString(), attesiPagina.join(' ').toStdString());
        // Item gives an object with an empty key when nothing matches, which here is the wanted
        // result: a field among the fixed objects would not be the one the window fills.
        for (const QString &k : righe + pagina)
            EXPECT_TRUE(p.FixedObjects()->Item(k)->Key().isEmpty()) << k.toStdString() << " among the fixed objects";

        // The logo is the only picture among the page objects; everything else must be plain or
        // wrapped text.
        for (const auto &o : *p.VariableObjects()) {
            if (o->Key() == QLatin1String("AZ_LOGO"))
                EXPECT_EQ(o->objType(), TipoOggetto::kImmagine);
            else
                EXPECT_TRUE(o->objType() == TipoOggetto::kTesto || o->objType() == TipoOggetto::kTestoACapo)
                    << o->Key().toStdString();
        }
        for (const auto &o : *p.RowObjects())
            EXPECT_TRUE(o->objType() == TipoOggetto::kTesto || o->objType() == TipoOggetto::kTestoACapo)
                << o->Key().toStdString();
        // The declared field lists name the same fields.
        EXPECT_EQ(p.RowFields()->Count(), righe.size());
        EXPECT_EQ(p.VariableFields()->Count(), pagina.size());

        for (const QStringList &colonna : ColonneDi(m.genere)) {
            SCOPED_TRACE(colonna.join(' ').toStdString());
            // The first key of the group sets the edge and the others must match it: an object at
            // 9000 and 1500 wide ends at 10500, and so must one at 8700 that is 1800 wide.
            std::optional<qint32> bordo;
            for (const QString &k : colonna) {
                auto o = p.RowObjects()->Item(k);
                // An empty key means the row collection does not have it, so the page collection
                // is tried. The assertion below stops if neither has it, before an empty object's
                // position is compared.
                if (o->Key().isEmpty())
                    o = p.VariableObjects()->Item(k);
                ASSERT_FALSE(o->Key().isEmpty()) << k.toStdString();
                EXPECT_EQ(o->Alignment(), 2) << k.toStdString();
                if (!bordo)
                    bordo = o->x() + o->W();
                EXPECT_EQ(o->x() + o->W(), *bordo) << k.toStdString();
            }
        }
    }
}

// Each template filled with a sample of several pages, as its window fills
// it, on the real text measuring.
TEST(TemplateSpediti, StampaDiPiuPagineInOrdine)
{
    const QString logo = Logo();
    // When this variable names a folder, every page is also saved there as a picture to look at.
    // The folder must exist already, because saving an image does not create it. Without the
    // variable nothing is drawn.
    const QString cartellaPng = qEnvironmentVariable("QUINDARO_TEMPLATE_PNG");
    for (const Modello &m : kModelli) {
        SCOPED_TRACE(m.file);
        Installa(QString::fromLatin1(m.file));
        StampaDiProva::Stampa stampa = Campione(m.genere);
        stampa.logo = logo;
        // Counted before the sample is moved into the caller, after which stampa can no longer be
        // relied on.
        const size_t righe = stampa.righe.size();
        StampaDiProva::Chiamante chiamante(std::move(stampa));
        Page P;
        // The caller has to be connected before PrintReport, which asks it for the rows and page
        // fields while it runs.
        chiamante.Collega(P);
        ViewPro VP;
        ASSERT_TRUE(P.PrintReport(VP, QString::fromLatin1(m.file)));
        EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
        EXPECT_EQ(chiamante.RigheStampate(), righe);
        // The checks on the carried-over note need at least one page that is not the last.
        ASSERT_GE(VP.PageCount(), 2);
        EXPECT_EQ(size_t(VP.PageCount()), chiamante.Pagine().size());
        if (!cartellaPng.isEmpty())
            Disegna(VP, cartellaPng, QString::fromLatin1(m.file).section('.', 0, 0));

        // Right-aligned objects and the column each ends on.
        struct Colonna
        {
            qint32 sinistra, destra;
            bool riga;
            qint32 y;
        };
        // Collected after the print, because it is PrintReport that loads the template into P.
        std::vector<Colonna> colonne;
        for (const auto &o : *P.RowObjects())
            if (o->Alignment() == 2)
                colonne.push_back({o->x(), o->x() + o->W(), true, o->y() - P.RowsTop()});
        for (const auto &o : *P.VariableObjects())
            if (o->Alignment() == 2)
                colonne.push_back({o->x(), o->x() + o->W(), false, o->y()});
        for (const auto &o : *P.FixedObjects())
            if (o->Alignment() == 2 && o->objType() == TipoOggetto::kTesto)
                colonne.push_back({o->x(), o->x() + o->W(), false, o->y()});

        for (int n = 0; n < VP.PageCount(); ++n) {
            SCOPED_TRACE("page " + std::to_string(n + 1));
            const PageEngine::DisplayPage &pg = VP.Pagine()[size_t(n)];
            // The same margin is kept on all four sides: a page 11906 wide may be used from 360 to
            // 11546.
            const double maxX = pg.width - kBordoNonStampabile, maxY = pg.height - kBordoNonStampabile;
            std::vector<std::pair<Area, QString>> testi;
            bool logo = false;
            for (const PageEngine::Item &it : pg.items) {
                Area a{double(it.x), double(it.y), double(it.x + it.w), double(it.y + it.h)};
                // For a line, w and h hold the other end point and not a size. Taking the smaller
                // and larger values makes the direction it was drawn in irrelevant.
                if (it.kind == PageEngine::Item::Line)
                    a = {double(std::min(it.x, it.w)), double(std::min(it.y, it.h)), double(std::max(it.x, it.w)),
                         double(std::max(it.y, it.h))};
                if (it.kind == PageEngine::Item::Text) {
                    // Blank texts leave no ink, so they can neither overlap anything nor leave the
                    // page.
                    if (it.text.trimmed().isEmpty())
                        continue;
                    // Measured without its outer blanks, so padding is not mistaken for an overlap
                    // or for a text beyond the edge.
                    a = Inchiostro(it, VP.Fonts());
                    testi.emplace_back(a, it.text);
                }
                logo = logo || it.kind == PageEngine::Item::Picture;
                EXPECT_TRUE(a.x1 >= kBordoNonStampabile && a.y1 >= kBordoNonStampabile && a.x2 <= maxX
                            && a.y2 <= maxY)
                    << "outside the printable area: \"" << it.text.toStdString() << "\" at " << a.x1 << ","
                    << a.y1 << " - " << a.x2 << "," << a.y2;

                // An amount ends on its column's right edge and fits in it.
                if (it.kind == PageEngine::Item::Text && (it.flags & PageEngine::kAlignRight)) {
                    bool trovata = false;
                    for (const Colonna &c : colonne) {
                        // A row object is drawn again at many heights, so any y from the top of
                        // the rows down will do. A page object stands in one place and must match
                        // it exactly.
                        const bool stessaRiga = c.riga ? it.y >= P.RowsTop() : it.y == c.y;
                        if (it.x + it.w == c.destra && stessaRiga) {
                            trovata = true;
                            // The right edge is fixed, so an amount that is too long grows to the
                            // left: in a column from 9000 to 10500, a text 1600 wide starts at
                            // 8900 and fails.
                            EXPECT_GE(a.x1, c.sinistra) << "\"" << it.text.toStdString() << "\" wider than its column";
                        }
                    }
                    EXPECT_TRUE(trovata) << "\"" << it.text.toStdString() << "\" off its column's edge";
                }
            }
            // The logo belongs on every page, not just the first; this local flag hides the path
            // of the same name outside the loop.
            EXPECT_TRUE(logo);
            for (size_t i = 0; i < testi.size(); ++i)
                for (size_t j = i + 1; j < testi.size(); ++j) {
                    const Area &a = testi[i].first, &b = testi[j].first;
                    // The comparisons are strict, so boxes that only touch do not count: a line
                    // ending at 3000 and the next starting at 3000 are fine. Both directions must
                    // overlap at once.
                    const bool sovrapposti = a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2;
                    EXPECT_FALSE(sovrapposti) << "\"" << testi[i].second.toStdString() << "\" over \""
                                              << testi[j].second.toStdString() << "\"";
                }
        }

        // The template's own texts (titles, headings, labels) fit their boxes.
        ViewPro misura;
        for (const auto &o : *P.FixedObjects()) {
            if (o->objType() != TipoOggetto::kTesto)
                continue;
            // The style goes in before the text, so that ObjectWidth measures in the object's own
            // font. Only single-line texts are tried, as wrapped ones adapt to their width.
            misura.SetStyle(StyleText(*o));
            misura.setObjectText(o->Value());
            EXPECT_LE(misura.ObjectWidth(), o->W()) << "\"" << o->Value().toStdString() << "\" wider than its box";
        }

        // A document carries the note on to the next page; its totals are on the last.
        if (m.genere == Genere::Documento) {
            // Looks for the exact text of one drawn item, so a number that is merely part of a
            // longer text is not found.
            auto haTesto = [&](int pagina, const QString &t) {
                for (const PageEngine::Item &it : VP.Pagine()[size_t(pagina)].items)
                    if (it.kind == PageEngine::Item::Text && it.text == t)
                        return true;
                return false;
            };
            // Runs over all pages but the last: with three pages it checks the first two, and the
            // next line makes sure the third has no such note.
            for (int n = 0; n + 1 < VP.PageCount(); ++n)
                EXPECT_TRUE(haTesto(n, StampaDiProva::kContinua)) << "page " << n + 1;
            EXPECT_FALSE(haTesto(VP.PageCount() - 1, StampaDiProva::kContinua));
            // The last page must show its own number, which equals the number of pages.
            EXPECT_TRUE(haTesto(VP.PageCount() - 1, QString::number(VP.PageCount())));
        }
    }
}
