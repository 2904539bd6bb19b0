// The document's fields on its template: one template row per visible grid
// row, the header and the customer on every page, the totals and the VAT
// summary on the last one.
#include "documents/StampaDocumento.h"

#include "data/AppContext.h"
#include "data/modArticoli.h"
#include "data/modGlobal.h"
#include "data/RegoleNumeri.h"
#include "documents/DocumentTotals.h"
#include "documents/RigheFattura.h"
#include "documents/DocumentoValori.h"
#include "platform/AppError.h"
#include "platform/iGridFormat.h"
#include "registers/StampaElenchi.h"
#include "reports/Page.h"
#include "shell/PDFModule.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QScopeGuard>
#include <optional>

using Quindaro::Page;

namespace {

// A logo is a small picture; a file that would decode to more than this is
// taken for no logo rather than loaded.
constexpr qint64 kPixelMassimiLogo = 25'000'000;
const QString kContinua = QStringLiteral("CONTINUA ---->");

QString numero(double valore, const QString &formato = QString())
{
    return iGridFormat::Format(QVariant(valore), formato);
}

QString valuta(Currency valore, const QString &formato)
{
    return iGridFormat::Format(QVariant::fromValue(valore), formato);
}

QString unisci(const QString &a, const QString &b) { return TrimBlanks(a + QLatin1Char(' ') + b); }

void campo(const char *nome, const QString &valore, const Quindaro::ObjectCollection &o)
{
    Page::SetField(QLatin1String(nome), valore, o);
}

// One print of one document, its rows walked from the first.
class StampaCampi
{
public:
    StampaCampi(AppContext &ctx, const Documento &doc)
        : m_ctx(ctx), m_doc(doc), m_logo(LeggiLogoStampa()),
          // Prices typed VAT included are printed net of it while the price
          // list shows: the same condition the totals use.
          m_scorporaIva(doc.Stato.ListinoMostrato && ctx.Azienda.PrezziIvati)
    {
    }

    void collega(Page &P)
    {
        P.BeforePrintLine = [this](Quindaro::RowObjects &R, qint32 page, bool &RowsEnded) {
            P_BeforePrintLine(R, page, RowsEnded);
        };
        P.BeforePrintPage = [this](Quindaro::VariableObjects &V, qint32 page, bool IsLastPage) {
            P_BeforePrintPage(V, page, IsLastPage);
        };
    }

    // The first failure of a handler, kept for the end of the run.
    const std::optional<AppError> &errore() const { return m_errore; }

private:
    void P_BeforePrintLine(Quindaro::RowObjects &R, qint32 page, bool &RowsEnded);
    void P_BeforePrintPage(Quindaro::VariableObjects &V, qint32 page, bool IsLastPage);
    void campiRiga(const RigaDocumento &r, const Quindaro::RowObjects &R);
    void campiTestata(const Quindaro::VariableObjects &V) const;
    void campiFine(const Quindaro::VariableObjects &V, qint32 page) const;

    AppContext &m_ctx;
    const Documento &m_doc;
    const LogoStampa m_logo;
    const bool m_scorporaIva;
    int m_riga = 1;   // the next row the template's row event prints
    std::optional<AppError> m_errore;
};

void StampaCampi::P_BeforePrintLine(Quindaro::RowObjects &R, qint32 page, bool &RowsEnded)
{
    Q_UNUSED(page)
    // The engine asks for rows until RowsEnded and swallows what a handler
    // throws: any failure here must end the rows, or the run never stops.
    bool fatto = false;
    const auto fine = qScopeGuard([&] {
        if (!fatto)
            RowsEnded = true;
    });
    if (m_errore)
        return;
    try {
        const int n = int(m_doc.Righe.size());
        int &riga = m_riga;
        while (riga <= n) {
            const RigaDocumento &r = m_doc.Righe[size_t(riga - 1)];
            ++riga;
            if (r.Visibile) {
                campiRiga(r, R);
                break;
            }
        }
        RowsEnded = riga > n;
        fatto = true;
    } catch (const AppError &e) {
        m_errore = e;
    }
}

void StampaCampi::campiRiga(const RigaDocumento &r, const Quindaro::RowObjects &R)
{
    const auto &f = m_ctx.Formati;
    campo("CODICE", r.Codice, R);
    campo("DESCRIZIONE", r.Descrizione, R);
    campo("UDM", UDMArticolo(m_ctx, r.Codice), R);
    if (r.Quantita != 0)
        campo("QUANTITA", numero(r.Quantita), R);
    if (r.Sconto != 0)
        campo("SCONTO", numero(r.Sconto, f.FormatoSconto), R);

    const double prezzo = r.SenzaPrezzo ? 0 : r.Prezzo.toDouble();
    const double totale = r.SenzaTotale ? 0 : r.Totale.toDouble();
    const float aliquota = m_scorporaIva ? AliquotaDiCodiceIVA(m_ctx, r.CodIva) : 0.0f;
    if (prezzo != 0) {
        campo("CODICEIVA", r.CodIva, R);
        campo("PREZZO", numero(ScorporaIva(prezzo, aliquota, PrecisioneIva::Singola), f.FormatoImponibili), R);
    }
    if (totale != 0)
        campo("TOTALE", numero(ScorporaIva(totale, aliquota, PrecisioneIva::Singola), f.FormatoImponibili), R);

    const QVariant pubblico = PrezzoPubblico(m_ctx, r.Codice);
    campo("PREZZOPUB", pubblico.isValid() ? iGridFormat::Format(pubblico, f.FormatoValuta) : QString(), R);
}

void StampaCampi::P_BeforePrintPage(Quindaro::VariableObjects &V, qint32 page, bool IsLastPage)
{
    CampiAzienda(m_ctx.Azienda, m_logo, V, true);
    campiTestata(V);
    if (IsLastPage)
        campiFine(V, page);
    else
        campo("DOC_TOTALE", kContinua, V);
}

void StampaCampi::campiTestata(const Quindaro::VariableObjects &V) const
{
    const TestataDocumento &t = m_doc.Testata;
    campo("CLI_RAGSOC1", t.RagSoc, V);
    campo("CLI_RAGSOC2", t.RagSoc2, V);
    campo("CLI_RAGSOCFULL", unisci(t.RagSoc, t.RagSoc2), V);
    campo("CLI_INDIRIZZO", t.Indirizzo, V);
    campo("CLI_CAP", t.Cap, V);
    campo("CLI_CITTA", t.Citta, V);
    campo("CLI_NAZIONE", t.Nazione, V);
    campo("CLI_CF", t.CodFisc, V);
    campo("CLI_PIVA", t.PartIva, V);
    campo("CLI_CF_PIVA", unisci(t.CodFisc, t.PartIva), V);
    campo("DOC_DESTINAZIONE", TrimBlanks(t.Destinazione), V);
    const QString numero = QString::number(t.Numero);
    campo("DOC_NUMERO", numero, V);
    campo("DOC_LETTERALE", t.Letterale, V);
    campo("DOC_NUMEROELETT",
          TrimBlanks(t.Letterale).isEmpty() ? numero : numero + QLatin1Char('/') + t.Letterale, V);
    campo("DOC_DATA", t.DataDocumento.toString(QStringLiteral("dd/MM/yyyy")), V);
    campo("DOC_CAUSALE", t.Causale, V);
    campo("DOC_PAGAMENTO", t.Pagamento, V);
}

void StampaCampi::campiFine(const Quindaro::VariableObjects &V, qint32 page) const
{
    const TestataDocumento &t = m_doc.Testata;
    const QString &fv = m_ctx.Formati.FormatoValuta;
    campo("DOC_TRASPORTO", t.Trasporto, V);
    campo("DOC_ASPETTO", t.Aspetto, V);
    campo("DOC_NUM_COLLI", t.Colli, V);
    campo("DOC_IMPONIBILE", valuta(m_doc.Totali.Imponibile, fv), V);
    campo("DOC_IVA", valuta(m_doc.Totali.Iva, fv), V);
    campo("DOC_TOTALE", valuta(m_doc.Totali.Totale, fv), V);
    campo("DOC_NOTE", t.Note, V);
    campo("DOC_PAGE", QString::number(page), V);

    // Each bucket keeps its own number: an empty one leaves its fields empty.
    for (int k = 1; k <= kVociRiepilogoIva; ++k) {
        const VoceRiepilogoIva &v = m_doc.RiepilogoIva[size_t(k - 1)];
        if (v.libera())
            continue;
        auto nome = [k](const char *radice) { return QLatin1String(radice) + QString::number(k); };
        Page::SetField(nome("IVA_CODICE_"), v.Codice, V);
        Page::SetField(nome("IVA_DESCRI_"), v.Descrizione, V);
        Page::SetField(nome("IVA_ALIQUO_"), TrimBlanks(numero(double(v.Aliquota))), V);
        Page::SetField(nome("IVA_IMPONI_"), valuta(v.Imponibile, fv), V);
        Page::SetField(nome("IVA_IMPOST_"), valuta(v.Imposta, fv), V);
        Page::SetField(nome("IVA_NOTA_"), v.Nota, V);
    }
}

} // namespace

LogoStampa LeggiLogoStampa()
{
    LogoStampa logo;
    const QString percorso = PercorsoLogoElenchi();
    // Only a regular file is read as a picture: a folder, a pipe or a device
    // of that name counts as no logo, and so does a file that is no picture.
    if (percorso.isEmpty() || !QFileInfo(percorso).isFile())
        return logo;
    QImageReader reader(percorso);
    const QSize dichiarata = reader.size();
    if (dichiarata.isValid() && qint64(dichiarata.width()) * dichiarata.height() > kPixelMassimiLogo)
        return logo;
    const QImage immagine = reader.read();
    if (immagine.isNull())
        return logo;
    logo.percorso = percorso;
    logo.dimensioni = immagine.size();
    return logo;
}

void CampiAzienda(const DatiAzienda &a, const LogoStampa &logo, const Quindaro::VariableObjects &V,
                  bool etichettaCodici)
{
    if (logo.presente()) {
        AdattaBoxLogo(*V.Item(QStringLiteral("AZ_LOGO")), logo.dimensioni);
        campo("AZ_LOGO", logo.percorso, V);
    } else {
        campo("AZ_LOGO", QString(), V);
    }
    campo("AZ_MARCHIO", a.Attivita, V);
    campo("AZ_CAP", a.Cap, V);
    campo("AZ_CITTA", a.Citta, V);
    campo("AZ_FAX", a.Fax, V);
    campo("AZ_INDIRIZZO", a.Indirizzo, V);
    campo("AZ_MAIL", a.MailSito, V);
    campo("AZ_NOME", a.Nome, V);
    campo("AZ_TEL", a.Tel, V);
    // Without a fiscal code the label is followed by the VAT number alone,
    // a blank between them as between the two codes.
    const QString codici = unisci(a.CodFiscale, a.PartitaIva);
    campo("AZ_CF_PIVA", etichettaCodici ? unisci(QStringLiteral("C.F./P.IVA"), codici) : codici, V);
    campo("AZ_CF", TrimBlanks(a.CodFiscale), V);
    campo("AZ_PIVA", TrimBlanks(a.PartitaIva), V);
}

void StampaDocumento(AppContext &ctx, const Documento &doc, const QString &fileModello, bool anteprima)
{
    if (!QFileInfo(fileModello).isFile())
        return;
    // A new report object for every print, with the rows from the first.
    Page P;
    StampaCampi campi(ctx, doc);
    campi.collega(P);
    P.PrintReport(fileModello, anteprima, CurrentPrinterName());
    if (campi.errore())
        throw *campi.errore();
}
