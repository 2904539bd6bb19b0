// The customer list and the price list: one template row per register row,
// the shop's header and the logo on every page.
#include "registers/StampaElenchi.h"

#include "data/AppContext.h"
#include "data/Dialetto.h"
#include "data/modAdoCommon.h"
#include "data/modGlobal.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/Database.h"
#include "platform/UserSettings.h"
#include "platform/iGridFormat.h"
#include "shell/PDFModule.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QScopeGuard>
#include <cmath>

using Quindaro::Page;

namespace {

// Prints a list by running one query and letting the report engine ask for its rows through
// callbacks. A public print method picks the SQL and the template and calls stampa, which opens
// the recordset, prepares the logo and starts PrintReport; the engine then comes back through
// P_BeforePrintLine for rows and P_BeforePrintPage for page fields. The callbacks work on members
// (the query, the kind of list, the logo, the pending error), so stampa must set these before the
// run.
constexpr char16_t kLuogoStampa[] = u"Procedura PrintReport di Modulo di classe Page";
// A logo is a small picture; a file that would decode to more than this is
// refused rather than loaded.
constexpr qint64 kPixelMassimiLogo = 25'000'000;
constexpr int kListinoMinimo = 1, kListinoMassimo = 9;

QString sqlClienti(const DbConnection &conn)
{
    return QStringLiteral("SELECT * FROM CLIENTI ORDER BY ")
        + Dialetto::Crescente(conn, QStringLiteral("CLI_RAGSOC, CLI_RAGSOC2, CLI_CITTA, CLI_INDIRIZZO"));
}

// The category references are text: an empty or missing one reads as 0 (its
// leading digits otherwise), which matches no category, and the article is
// listed all the same.
QString sqlListino(const DbConnection &conn, int listino)
{
    // %1 completes a column name: list 3 reads AR_P3 under the alias PREZZO_LISTINO, so
    // rigaArticolo needs no list number. This relies on the range check in StampaListino. The
    // three-argument arg() replaces all markers in one pass, so a % inside an inserted expression
    // is left alone.
    return QStringLiteral("SELECT ARTICOLI.*, CATMER1.CM1_DESCRIZIONE, CATMER2.CM2_DESCRIZIONE, "
                          "ARTICOLI.AR_P%1 AS PREZZO_LISTINO FROM (ARTICOLI "
                          "LEFT JOIN CATMER1 ON CATMER1.CM1_ID = %2) "
                          "LEFT JOIN CATMER2 ON CATMER2.CM2_ID = %3 "
                          "ORDER BY AR_DESCRIZIONE")
        .arg(QString::number(listino), Dialetto::NumeroIniziale(conn, QStringLiteral("ARTICOLI.AR_CAT1")),
             Dialetto::NumeroIniziale(conn, QStringLiteral("ARTICOLI.AR_CAT2")));
}

QString unisci(const QString &a, const QString &b) { return TrimBlanks(a + QLatin1Char(' ') + b); }

} // namespace

QString PercorsoLogoElenchi()
{
    return GetSetting(QStringLiteral("QUINDARO"), QStringLiteral("DEFAULT"), QStringLiteral("LOGOPATH"),
                      QDir(AppPaths::programFolder()).filePath(QStringLiteral("logo.jpg")));
}

void AdattaBoxLogo(Quindaro::repObject &box, const QSize &picture)
{
    // A side of zero or less would give a useless ratio or a division by zero, so the box keeps
    // its template size.
    if (picture.width() <= 0 || picture.height() <= 0 || box.W() <= 0 || box.H() <= 0)
        return;
    const double f = double(picture.width()) / picture.height();
    const double r = double(box.W()) / box.H();
    // Only one side changes, the other stays. A 200 x 100 box (r = 2) becomes 100 x 100 for a 300
    // x 300 picture (f = 1) and 200 x 50 for a 400 x 100 one (f = 4).
    if (r >= f)
        box.setW(qint32(std::nearbyint(box.H() * f)));
    else
        box.setH(qint32(std::nearbyint(box.W() / f)));
}

StampaElenchi::StampaElenchi(AppContext &ctx) : m_ctx(ctx) {}

StampaElenchi::~StampaElenchi() = default;

void StampaElenchi::StampaClienti()
{
    stampa(Elenco::Clienti, sqlClienti(m_ctx.Conn), QStringLiteral("listaclienti.vkr"));
}

void StampaElenchi::StampaListino(int listino)
{
    // Tested before anything else happens, because the number becomes part of a column name in the
    // SQL: 0 or 10 throws to the caller and no query is built.
    if (listino < kListinoMinimo || listino > kListinoMassimo)
        throw AppError(Errori::kValoreNonValido);
    m_listino = listino;
    MouseBusy();
    // The guard restores the pointer on every way out of the method, an exception from stampa
    // included.
    const auto normale = qScopeGuard([] { MouseNormal(); });
    stampa(Elenco::Listino, sqlListino(m_ctx.Conn, listino), QStringLiteral("listino.vkr"));
}

void StampaElenchi::stampa(Elenco elenco, const QString &sql, const QString &modello)
{
    // The earlier Page is destroyed here, so a pointer taken from P() before this call is no
    // longer valid, even if the query then fails or finds no rows.
    m_P = std::make_unique<Page>();
    m_P->BeforePrintLine = [this](Quindaro::RowObjects &R, qint32 page, bool &RowsEnded) {
        P_BeforePrintLine(R, page, RowsEnded);
    };
    m_P->BeforePrintPage = [this](Quindaro::VariableObjects &V, qint32 page, bool IsLastPage) {
        P_BeforePrintPage(V, page, IsLastPage);
    };
    m_elenco = elenco;

    Recordset rs;
    if (!ApriRecordset(m_ctx, rs, sql))
        return;
    // Declared after rs, so it runs while rs still exists. The Page outlives this method and keeps
    // its callbacks; with m_query back to null, a late row request ends the rows instead of
    // reading a closed recordset.
    const auto chiudi = qScopeGuard([&] {
        m_query = nullptr;
        rs.close();
    });
    if (rs.Eof())
        return;

    const QString file = m_ctx.PercorsoDati + modello;
    // The logo is read before the run: one that cannot be read ends the print
    // with its error before any page is shown, instead of leaving pages
    // without the shop's header.
    m_logo.clear();
    m_dimensioniLogo = QSize();
    // An error left from an earlier print would make the first row request end the list at once.
    m_errore.reset();
    // When the template is missing the logo is not read, so a logo error cannot come ahead of
    // whatever PrintReport does about the template.
    if (QFileInfo(file).isFile()) {
        try {
            caricaLogo();
        } catch (const AppError &e) {
            ShowError(e, QString::fromUtf16(kLuogoStampa));
            return;
        }
    }

    m_query = &rs;
    m_P->PrintReport(file, true, CurrentPrinterName());
    if (m_errore) {
        // Copied and cleared first, so the member is already empty while the message is shown.
        const AppError e = *m_errore;
        m_errore.reset();
        ShowError(e, QString::fromUtf16(kLuogoStampa));
    }
}

void StampaElenchi::caricaLogo()
{
    const QString percorso = PercorsoLogoElenchi();
    const QFileInfo info(percorso);
    // A logo that is not there is no error: the list is printed without one.
    if (percorso.isEmpty() || !info.exists())
        return;
    // Only a regular file is read as a picture: a folder, a pipe or a device
    // of that name counts as no logo.
    if (!info.isFile())
        return;
    QImageReader reader(percorso);
    const QSize dichiarata = reader.size();
    // The declared size is tested before decoding, so an oversized picture is refused before its
    // pixels take up memory. A format that declares no size gets past here and is tested after
    // decoding. 5000 x 5000 is exactly the limit and passes.
    if (dichiarata.isValid() && qint64(dichiarata.width()) * dichiarata.height() > kPixelMassimiLogo)
        throw AppError::conSeguito(Errori::kImmagineNonValida, QStringLiteral(": ") + percorso);
    const QImage immagine = reader.read();
    if (immagine.isNull() || qint64(immagine.width()) * immagine.height() > kPixelMassimiLogo)
        throw AppError::conSeguito(Errori::kImmagineNonValida, QStringLiteral(": ") + percorso);
    // Both members are set only after a complete decode, so a non-empty m_logo comes with real
    // dimensions for AdattaBoxLogo.
    m_logo = percorso;
    m_dimensioniLogo = immagine.size();
}

void StampaElenchi::P_BeforePrintLine(Quindaro::RowObjects &R, qint32 page, bool &RowsEnded)
{
    Q_UNUSED(page)
    // The engine keeps asking for rows until RowsEnded: whatever goes wrong
    // here must end them, or the run would never stop.
    bool fatto = false;
    const auto fine = qScopeGuard([&] {
        if (!fatto)
            RowsEnded = true;
    });
    // fatto is still false here, so the guard sets RowsEnded on this return.
    if (!m_query || m_query->Eof() || m_errore)
        return;
    try {
        if (m_elenco == Elenco::Clienti)
            rigaCliente(R);
        else
            rigaArticolo(R);
    } catch (const AppError &e) {
        // Kept for stampa to show once the engine is back, not thrown through the engine. The
        // return leaves fatto false, which ends the rows.
        m_errore = e;
        return;
    }
    // The cursor moves only after the row is filled, so the end is reported together with the last
    // row: with 3 records, the third call fills record 3 and sets RowsEnded.
    m_query->MoveNext();
    RowsEnded = m_query->Eof();
    fatto = true;
}

void StampaElenchi::rigaCliente(Quindaro::RowObjects &R)
{
    const Recordset &rs = *m_query;
    auto campo = [&](const char *nome) { return NullStr(rs.Value(QLatin1String(nome))); };
    Page::SetField(QStringLiteral("CLI_RAGSOCFULL"), unisci(campo("CLI_RAGSOC"), campo("CLI_RAGSOC2")), R);
    // The list templates spell these two CLI_RAGCOC, unlike the documents.
    Page::SetField(QStringLiteral("CLI_RAGCOC1"), campo("CLI_RAGSOC"), R);
    Page::SetField(QStringLiteral("CLI_RAGCOC2"), campo("CLI_RAGSOC2"), R);
    Page::SetField(QStringLiteral("CLI_INDIRIZZO"), campo("CLI_INDIRIZZO"), R);
    Page::SetField(QStringLiteral("CLI_CAP"), campo("CLI_CAP"), R);
    Page::SetField(QStringLiteral("CLI_CITTA"), campo("CLI_CITTA"), R);
    Page::SetField(QStringLiteral("CLI_NAZIONE"), campo("CLI_NAZIONE"), R);
    Page::SetField(QStringLiteral("CLI_CF_PIVA"), unisci(campo("CLI_CODFIS"), campo("CLI_PARTIVA")), R);
    Page::SetField(QStringLiteral("CLI_CODFIS"), campo("CLI_CODFIS"), R);
    Page::SetField(QStringLiteral("CLI_PARTIVA"), campo("CLI_PARTIVA"), R);
    Page::SetField(QStringLiteral("CLI_TEL"), campo("CLI_TEL"), R);
    Page::SetField(QStringLiteral("CLI_CELL"), campo("CLI_CELL"), R);
    // The template field is CLI_EMAIL, the column CLI_MAIL.
    Page::SetField(QStringLiteral("CLI_EMAIL"), campo("CLI_MAIL"), R);
    Page::SetField(QStringLiteral("CLI_SITO"), campo("CLI_SITO"), R);
    Page::SetField(QStringLiteral("CLI_NOTE"), campo("CLI_NOTE"), R);
}

void StampaElenchi::rigaArticolo(Quindaro::RowObjects &R)
{
    const Recordset &rs = *m_query;
    auto campo = [&](const char *nome) { return NullStr(rs.Value(QLatin1String(nome))); };
    Page::SetField(QStringLiteral("AR_CODICE"), campo("AR_CODICE"), R);
    Page::SetField(QStringLiteral("AR_BARCODE"), campo("AR_BARCODE"), R);
    Page::SetField(QStringLiteral("AR_DESCRIZIONE"), campo("AR_DESCRIZIONE"), R);
    Page::SetField(QStringLiteral("AR_SCHEDA"), campo("AR_SCHEDA"), R);
    Page::SetField(QStringLiteral("AR_FOTO"), campo("AR_FOTO"), R);
    // The category fields get the descriptions joined in sqlListino, not the AR_CAT1 and AR_CAT2
    // references that ARTICOLI.* also brings in.
    Page::SetField(QStringLiteral("AR_CAT1"), campo("CM1_DESCRIZIONE"), R);
    Page::SetField(QStringLiteral("AR_CAT2"), campo("CM2_DESCRIZIONE"), R);
    Page::SetField(QStringLiteral("AR_UDM"), campo("AR_UDM"), R);
    Page::SetField(QStringLiteral("AR_IVA"), campo("AR_IVA"), R);
    Page::SetField(QStringLiteral("AR_FORNITORE"), campo("AR_FORNITORE"), R);
    Page::SetField(QStringLiteral("AR_CODARTFOR"), campo("AR_CODARTFOR"), R);
    const QString prezzo = QStringLiteral("PREZZO_LISTINO");
    // A null price gives an empty field, while a stored 0 still goes through the currency format,
    // so the two cases stay distinct.
    Page::SetField(QStringLiteral("AR_PREZZO"),
                   rs.IsNull(prezzo) ? QString()
                                     : iGridFormat::Format(QVariant::fromValue(rs.Money(prezzo)),
                                                           m_ctx.Formati.FormatoValuta),
                   R);
}

void StampaElenchi::P_BeforePrintPage(Quindaro::VariableObjects &V, qint32 page, bool IsLastPage)
{
    Q_UNUSED(IsLastPage)
    if (m_logo.isEmpty()) {
        Page::SetField(QStringLiteral("AZ_LOGO"), QString(), V);
    } else {
        // The box is refitted to the size of the decoded picture, measured once in caricaLogo; the
        // file is not decoded again here for each page.
        AdattaBoxLogo(*V.Item(QStringLiteral("AZ_LOGO")), m_dimensioniLogo);
        Page::SetField(QStringLiteral("AZ_LOGO"), m_logo, V);
    }

    const DatiAzienda &a = m_ctx.Azienda;
    Page::SetField(QStringLiteral("AZ_MARCHIO"), a.Attivita, V);
    Page::SetField(QStringLiteral("AZ_CAP"), a.Cap, V);
    Page::SetField(QStringLiteral("AZ_CF"), a.CodFiscale, V);
    Page::SetField(QStringLiteral("AZ_CITTA"), a.Citta, V);
    Page::SetField(QStringLiteral("AZ_FAX"), a.Fax, V);
    Page::SetField(QStringLiteral("AZ_INDIRIZZO"), a.Indirizzo, V);
    Page::SetField(QStringLiteral("AZ_MAIL"), a.MailSito, V);
    Page::SetField(QStringLiteral("AZ_NOME"), a.Nome, V);
    Page::SetField(QStringLiteral("AZ_PIVA"), a.PartitaIva, V);
    Page::SetField(QStringLiteral("AZ_TEL"), a.Tel, V);
    Page::SetField(QStringLiteral("AZ_CF_PIVA"), unisci(a.CodFiscale, a.PartitaIva), V);

    // m_listino counts for the price list alone: list 3 gives "LISTINO PREZZI N. 3".
    Page::SetField(QStringLiteral("DOC_TITLE"),
                   m_elenco == Elenco::Clienti ? QStringLiteral("STAMPA LISTA CLIENTI")
                                               : QStringLiteral("LISTINO PREZZI N. %1").arg(m_listino),
                   V);
    Page::SetField(QStringLiteral("DOC_PAGE"), QString::number(page), V);
    // The day is read from appClock at each page call, not fixed when the print starts.
    Page::SetField(QStringLiteral("DOC_DATE"), appClock().now().date().toString(QStringLiteral("dd/MM/yyyy")), V);
}
