// The blocks of the electronic-invoice text.
#include "einvoice/FeXmlWriter.h"

#include "einvoice/FEGlobal.h"
#include "einvoice/FeXmlText.h"
#include "platform/Ansi.h"
#include "platform/AppError.h"

namespace {

// Writes the header and body of an invoice as indented XML, appending to the single string m_out.
// Build clears that string, walks the model block by block and returns the text; the order of the
// calls is the order of the elements in the file. Texts go through leaf or leafUpper, which make
// them plain, cut, check and escape them, while amounts go through leafMoney. A required object
// that is absent ends the work with an exception, so a half-written text is never returned. m_step
// holds the name of the block last marked as being worked on.
constexpr const char *kNsFattura = "http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2";
constexpr const char *kNsFirma = "http://www.w3.org/2000/09/xmldsig#";
constexpr const char *kNsIstanza = "http://www.w3.org/2001/XMLSchema-instance";
// Second half of the xsi:schemaLocation pair. The first half must equal the namespace bound to the
// prefix p, so both are taken from kNsFattura.
constexpr const char *kFileSchema = "fatturaordinaria_v1.2.xsd";

// Longest names the format takes; the model cuts them too, but the plain
// forms (an ellipsis becomes three points) can lengthen a text again.
constexpr int kMaxDenominazione = 80;
// Applies to the surname as well as to the first name; each is cut on its own.
constexpr int kMaxNome = 60;
constexpr int kMaxCausale = 200;

// The table's own spelling of a code typed in any case; a code the table
// lacks (the checks have refused it already) goes out as held.
QString codice(const FECodeTables::Table &table, const QString &held)
{
    // A table that is absent and a look-up that finds nothing both end as an empty key, and then
    // the held text is used. If the table spells a code TD01, a held "td01" goes out as TD01.
    const QString key = table ? table->KeyOf(held) : QString();
    return key.isEmpty() ? held : key;
}

// Tests for emptiness only: a text made of blanks counts as set and gets its element.
bool isSet(const QString &text) { return !text.isEmpty(); }

} // namespace

// Prepares one text for the file; the order of the steps matters. The plain form comes first
// because it can change the length, and the cut comes before the escaping so that the limit counts
// real characters and cannot split an entity such as "&amp;". A negative maxLength means no cut.
QString FeXmlWriter::escaped(const char *tag, const QString &value, int maxLength) const
{
    QString plain = PlainTextForXML(value);
    if (maxLength >= 0 && plain.size() > maxLength) {
        // Never cut a surrogate pair in two.
        int cut = maxLength;
        // With maxLength 80 and a pair at positions 79 and 80, plain.at(79) is the first half, so
        // the cut moves back to 79. The test for cut > 0 keeps a limit of 0 from reading position
        // -1.
        if (cut > 0 && plain.at(cut - 1).isHighSurrogate())
            --cut;
        plain.truncate(cut);
    }
    // CleanForXML lets control characters through, so they have to be stopped here. The test
    // follows the cut, so a bad character in the dropped tail does not matter. The message carries
    // the tag to show which element was refused.
    if (!IsValidXmlText(plain))
        throw AppError(Errori::kArgomentoNonValido, QStringLiteral("Carattere non ammesso in ") + QLatin1String(tag));
    return CleanForXML(plain);
}

// The depth is the number of leading spaces. Nothing tracks the open elements: each call needs a
// close with the same tag, and the tag itself is written unescaped, so it must be a valid XML
// name.
void FeXmlWriter::open(int depth, const char *tag)
{
    m_out += QString(depth, QLatin1Char(' ')) + QLatin1Char('<') + QLatin1String(tag) + QLatin1Char('>') + kCrLf;
}

void FeXmlWriter::close(int depth, const char *tag)
{
    m_out += QString(depth, QLatin1Char(' ')) + QLatin1String("</") + QLatin1String(tag) + QLatin1Char('>') + kCrLf;
}

// The value goes in exactly as given. Callers pass only escaped text, formatted numbers or fixed
// codes; a text from the model must go through leaf instead.
void FeXmlWriter::leafRaw(int depth, const char *tag, const QString &value)
{
    m_out += QString(depth, QLatin1Char(' ')) + QLatin1Char('<') + QLatin1String(tag) + QLatin1Char('>') + value +
             QLatin1String("</") + QLatin1String(tag) + QLatin1Char('>') + kCrLf;
}

void FeXmlWriter::leaf(int depth, const char *tag, const QString &value, int maxLength)
{
    leafRaw(depth, tag, escaped(tag, value, maxLength));
}

// Capitals are made before the escaping: done afterwards, "&amp;" would turn into "&AMP;", which
// XML does not know.
void FeXmlWriter::leafUpper(int depth, const char *tag, const QString &value)
{
    leafRaw(depth, tag, escaped(tag, value.toUpper()));
}

// FormatDenaro yields only digits, a point and perhaps a minus sign, so there is nothing to
// escape.
void FeXmlWriter::leafMoney(int depth, const char *tag, double value, int decimals)
{
    leafRaw(depth, tag, FormatDenaro(value, decimals));
}

// Both arguments are borrowed and must outlive the call. The model should not be changed
// meanwhile, because the blocks work on references into it.
QString FeXmlWriter::Build(const ::FatturaElettronicaHeader *header, const ::FatturaElettronicaBody *body)
{
    // Starts afresh even when an earlier call on the same writer threw halfway and left text
    // behind.
    m_out.clear();
    if (!header || !body)
        oggettoNonImpostato();

    // The reference outlives the temporary pointer because the header still holds the object. The
    // root and the transmission block share it, so the versione attribute and FormatoTrasmissione
    // come from the same value.
    const DatiTrasmissioneType &dt = richiesto(header->DatiTrasmissione());
    writeRoot(dt);
    open(2, "FatturaElettronicaHeader");
    writeDatiTrasmissione(dt);
    writeCedentePrestatore(richiesto(header->CedentePrestatore()));
    writeCessionarioCommittente(richiesto(header->CessionarioCommittente()));
    close(2, "FatturaElettronicaHeader");

    open(2, "FatturaElettronicaBody");
    const DatiGeneraliType &generali = richiesto(body->DatiGenerali());
    open(3, "DatiGenerali");
    // The document's own data, the related documents and the transport all belong inside
    // DatiGenerali, so they must be written before it is closed.
    writeDatiGeneraliDocumento(richiesto(generali.DatiGeneraliDocumento()));
    writeDocumentiCorrelati(generali);
    writeDatiTrasporto(generali);
    close(3, "DatiGenerali");
    writeDatiBeniServizi(richiesto(body->DatiBeniServizi()));
    writeDatiPagamento(*body);
    close(2, "FatturaElettronicaBody");
    // Matches the start tag that writeRoot writes by hand; no open call corresponds to it.
    close(1, "p:FatturaElettronica");
    return m_out;
}

void FeXmlWriter::writeRoot(const DatiTrasmissioneType &dt)
{
    // Build returns a QString, so this declaration holds only if whoever stores the text encodes
    // it as UTF-8.
    m_out += QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + kCrLf;
    // Built by hand because open cannot write attributes; the leading blank is the indentation of
    // depth 1. Escaping turns a double quote in the value into an entity, so the value cannot end
    // the attribute early. The line breaks that follow are mere white space between attributes.
    m_out += QLatin1String(" <p:FatturaElettronica versione=\"") +
             escaped("versione", dt.FormatoTrasmissione()) + QLatin1String("\" xmlns:ds=\"") +
             QLatin1String(kNsFirma) + QLatin1Char('"') + kCrLf;
    m_out += QLatin1String("xmlns:p=\"") + QLatin1String(kNsFattura) + QLatin1Char('"') + kCrLf;
    m_out += QLatin1String("xmlns:xsi=\"") + QLatin1String(kNsIstanza) + QLatin1Char('"') + kCrLf;
    m_out += QLatin1String("xsi:schemaLocation=\"") + QLatin1String(kNsFattura) + QLatin1Char(' ') +
             QLatin1String(kFileSchema) + QLatin1String("\" >") + kCrLf;
}

void FeXmlWriter::writeDatiTrasmissione(const DatiTrasmissioneType &dt)
{
    open(3, "DatiTrasmissione");
    const IdTrasmittenteType &id = richiesto(dt.IdTrasmittente());
    open(4, "IdTrasmittente");
    leafUpper(5, "IdPaese", id.IdPaese());
    leafUpper(5, "IdCodice", id.IdCodice());
    close(4, "IdTrasmittente");
    leaf(4, "ProgressivoInvio", dt.ProgressivoInvio());
    leaf(4, "FormatoTrasmissione", dt.FormatoTrasmissione());
    // The code may come from a form with blanks around it; the format allows
    // capitals and digits only.
    if (isSet(dt.CodiceDestinatario()))
        leafUpper(4, "CodiceDestinatario", dt.CodiceDestinatario().trimmed());
    // Unlike the recipient code, the mail address keeps its letter case.
    if (isSet(dt.PECDestinatario()))
        leaf(4, "PECDestinatario", dt.PECDestinatario());
    close(3, "DatiTrasmissione");
}

// The VAT number (only when it has a code) and the tax code of a party.
void FeXmlWriter::writeIdFiscale(int depth, const IdFiscaleType &iva, const QString &codiceFiscale)
{
    // The code decides for the whole element: a country held without a code is not written. With
    // neither a VAT code nor a tax code the function adds nothing.
    if (isSet(iva.IdCodice())) {
        open(depth, "IdFiscaleIVA");
        leafUpper(depth + 1, "IdPaese", iva.IdPaese());
        leaf(depth + 1, "IdCodice", iva.IdCodice());
        close(depth, "IdFiscaleIVA");
    }
    if (isSet(codiceFiscale))
        leafUpper(depth, "CodiceFiscale", codiceFiscale);
}

// Writes whichever names are set and does not choose between a person and a company. The outer
// element appears even when no field is set, so a caller for whom the name is optional has to test
// first, as writeDatiTrasporto does.
void FeXmlWriter::writeAnagrafica(int depth, const AnagraficaType &an)
{
    open(depth, "Anagrafica");
    if (isSet(an.Nome()))
        leaf(depth + 1, "Nome", an.Nome(), kMaxNome);
    if (isSet(an.Cognome()))
        leaf(depth + 1, "Cognome", an.Cognome(), kMaxNome);
    if (isSet(an.Denominazione()))
        leaf(depth + 1, "Denominazione", an.Denominazione(), kMaxDenominazione);
    if (isSet(an.Titolo()))
        leaf(depth + 1, "Titolo", an.Titolo());
    if (isSet(an.CodEORI()))
        leaf(depth + 1, "CodEORI", an.CodEORI());
    close(depth, "Anagrafica");
}

// An address. Province and country go in capitals: the format has no
// lower-case codes. The customer's CAP is left out when empty.
void FeXmlWriter::writeIndirizzo(int depth, const char *tag, const IndirizzoType &a, bool capSempre)
{
    open(depth, tag);
    leaf(depth + 1, "Indirizzo", a.Indirizzo());
    if (isSet(a.NumeroCivico()))
        leaf(depth + 1, "NumeroCivico", a.NumeroCivico());
    // With capSempre an empty CAP still gives an empty element. The supplier's seat and the
    // delivery address ask for that, the customer's seat does not.
    if (capSempre || isSet(a.CAP()))
        leaf(depth + 1, "CAP", a.CAP());
    leaf(depth + 1, "Comune", a.Comune());
    if (isSet(a.Provincia()))
        leafUpper(depth + 1, "Provincia", a.Provincia());
    if (isSet(a.Nazione()))
        leafUpper(depth + 1, "Nazione", a.Nazione());
    close(depth, tag);
}

void FeXmlWriter::writeScontoMaggiorazione(int depth, const ScontoMaggiorazioneType &s)
{
    open(depth, "ScontoMaggiorazione");
    leaf(depth + 1, "Tipo", codice(FEGlobal().enumTipoScontoMaggiorazione, s.Tipo()));
    // Percentage and amount are tested separately, so both, one or neither may follow the type. A
    // float widened to double carries noise that the rounding removes: 4.35f is held as about
    // 4.3499999 and comes out as "4.35".
    if (s.Percentuale() != 0.0f)
        leafMoney(depth + 1, "Percentuale", double(s.Percentuale()), 2);
    if (!s.Importo().isZero())
        leafMoney(depth + 1, "Importo", s.Importo().toDouble(), 2);
    close(depth, "ScontoMaggiorazione");
}

void FeXmlWriter::writeCedentePrestatore(const CedentePrestatoreType &cp)
{
    const FECodeTables &t = FEGlobal();
    open(3, "CedentePrestatore");
    const DatiAnagraficiType &da = richiesto(cp.DatiAnagrafici());
    open(4, "DatiAnagrafici");
    // Set before the objects of the block are read, so that the name is in place if richiesto
    // throws. It stays until the next assignment and therefore also covers the register data and
    // the seat below.
    m_step = QStringLiteral("cedenteprestatore_idfiscaleiva");
    writeIdFiscale(5, richiesto(da.IdFiscaleIVA()), da.CodiceFiscale());
    writeAnagrafica(5, richiesto(da.Anagrafica()));
    if (isSet(da.AlboProfessionale()))
        leaf(5, "AlboProfessionale", da.AlboProfessionale());
    if (isSet(da.ProvinciaAlbo()))
        leafUpper(5, "ProvinciaAlbo", da.ProvinciaAlbo());
    if (isSet(da.NumeroIscrizioneAlbo()))
        leaf(5, "NumeroIscrizioneAlbo", da.NumeroIscrizioneAlbo());
    if (isSet(da.DataIscrizioneAlbo()))
        leaf(5, "DataIscrizioneAlbo", da.DataIscrizioneAlbo());
    // Has no test for emptiness, unlike the professional register fields above: the element is
    // written in any case.
    leaf(5, "RegimeFiscale", codice(t.enumRegimeFiscale, da.RegimeFiscale().toString()));
    close(4, "DatiAnagrafici");

    writeIndirizzo(4, "Sede", richiesto(cp.Sede()), true);

    m_step = QStringLiteral("CedentePrestatore.IscrizioneRea");
    const IscrizioneREAType &rea = richiesto(cp.IscrizioneRea());
    // The REA number decides for the whole block: without it the office, the capital and both
    // flags are left out. The object itself must exist all the same, or richiesto throws.
    if (isSet(rea.NumeroREA())) {
        open(4, "IscrizioneREA");
        leafUpper(5, "Ufficio", rea.Ufficio());
        leaf(5, "NumeroREA", rea.NumeroREA());
        if (rea.CapitaleSociale() > Currency())
            leafMoney(5, "CapitaleSociale", rea.CapitaleSociale().toDouble(), 2);
        // The two flags go by their table's key without regard to case: a
        // lower-case "su" or "ls" must not turn the legal status round.
        const FECodeTables::Table &socio = t.enumSocioUnico;
        const FECodeTables::Table &liquidazione = t.enumStatoLiquidazione;
        const QString su = socio ? socio->KeyOf(rea.SocioUnico()) : QString();
        // Only this key gives the element; another key, an unknown text or an absent table leaves
        // it out.
        if (su == QLatin1String("SU"))
            leafRaw(5, "SocioUnico", QStringLiteral("SU"));
        const QString ls = liquidazione ? liquidazione->KeyOf(rea.StatoLiquidazione()) : QString();
        // This element is written whenever the block is: whatever does not resolve to LS, an empty
        // text included, goes out as LN.
        leafRaw(5, "StatoLiquidazione", ls == QLatin1String("LS") ? QStringLiteral("LS") : QStringLiteral("LN"));
        close(4, "IscrizioneREA");
    }

    m_step = QStringLiteral("CedentePrestatore.Contatti");
    const ContattiType &contatti = richiesto(cp.Contatti());
    // The outer test keeps an empty Contatti element out of the file when neither field is set.
    if (isSet(contatti.Telefono()) || isSet(contatti.Email())) {
        open(4, "Contatti");
        if (isSet(contatti.Telefono()))
            leaf(5, "Telefono", contatti.Telefono());
        if (isSet(contatti.Email()))
            leaf(5, "Email", contatti.Email());
        close(4, "Contatti");
    }
    if (isSet(cp.RiferimentoAmministrazione()))
        leaf(4, "RiferimentoAmministrazione", cp.RiferimentoAmministrazione());
    close(3, "CedentePrestatore");
}

// Shares the helpers for tax numbers, names and addresses with the supplier, but writes no
// professional register, REA or contact data even if the shared DatiAnagrafici type holds some.
void FeXmlWriter::writeCessionarioCommittente(const CessionarioCommittenteType &cc)
{
    open(3, "CessionarioCommittente");
    m_step = QStringLiteral("CessionarioCommittente.DatiAnagrafici");
    const DatiAnagraficiType &da = richiesto(cc.DatiAnagrafici());
    open(4, "DatiAnagrafici");
    writeIdFiscale(5, richiesto(da.IdFiscaleIVA()), da.CodiceFiscale());
    writeAnagrafica(5, richiesto(da.Anagrafica()));
    close(4, "DatiAnagrafici");

    writeIndirizzo(4, "Sede", richiesto(cc.Sede()), false);
    close(3, "CessionarioCommittente");
}

void FeXmlWriter::writeDatiGeneraliDocumento(const DatiGeneraliDocumentoType &d)
{
    const FECodeTables &t = FEGlobal();
    open(4, "DatiGeneraliDocumento");
    leaf(5, "TipoDocumento", codice(t.enumTipoDocumento, d.TipoDocumento()));
    // A fixed text: no amount is converted, so the model must already hold euros.
    leafRaw(5, "Divisa", QStringLiteral("EUR"));
    leaf(5, "Data", d.Data());
    leaf(5, "Numero", d.Numero());

    m_step = QStringLiteral("DatiGeneraliDocumento.DatiRitenuta");
    const DatiRitenutaType &rit = richiesto(d.DatiRitenuta());
    // The amount decides, not the rate: a rate of 20 with an amount of zero writes no block. A
    // negative amount counts as present and keeps its sign.
    if (!rit.ImportoRitenuta().isZero()) {
        open(5, "DatiRitenuta");
        leaf(6, "TipoRitenuta", codice(t.enumTipoRitenuta, rit.TipoRitenuta()));
        leafMoney(6, "ImportoRitenuta", rit.ImportoRitenuta().toDouble(), 2);
        leafMoney(6, "AliquotaRitenuta", double(rit.AliquotaRitenuta()), 2);
        leaf(6, "CausalePagamento", codice(t.enumCausalePagamento, rit.CausalePagamento()));
        close(5, "DatiRitenuta");
    }

    m_step = QStringLiteral("DatiGeneraliDocumento.DatiBollo");
    const DatiBolloType &bollo = richiesto(d.DatiBollo());
    // There is no separate flag for the stamp duty: an amount other than zero is what makes
    // BolloVirtuale SI.
    if (!bollo.ImportoBollo().isZero()) {
        open(5, "DatiBollo");
        leafRaw(6, "BolloVirtuale", QStringLiteral("SI"));
        leafMoney(6, "ImportoBollo", bollo.ImportoBollo().toDouble(), 2);
        close(5, "DatiBollo");
    }

    m_step = QStringLiteral("DatiGeneraliDocumento.DatiCassaPrevidenziale");
    // A caller may have stored no list at all: that is a document without
    // pension-fund contributions.
    if (const auto casse = d.DatiCassaPrevidenziale()) {
        // The list may be absent, but an entry in it may not: a null entry throws through
        // richiesto. The local pointer keeps the list alive during the loop.
        for (const auto &item : *casse) {
            const DatiCassaPrevidenzialeType &c = richiesto(item);
            open(5, "DatiCassaPrevidenziale");
            leaf(6, "TipoCassa", codice(t.enumTipoCassa, c.TipoCassa()));
            leafMoney(6, "AlCassa", double(c.AlCassa()), 2);
            leafMoney(6, "ImportoContributoCassa", c.ImportoContributoCassa().toDouble(), 2);
            if (!c.ImponibileCassa().isZero())
                leafMoney(6, "ImponibileCassa", c.ImponibileCassa().toDouble(), 2);
            leafMoney(6, "AliquotaIVA", double(c.AliquotaIva()), 2);
            // Read as a flag: whatever non-empty text is held, SI goes out and the text itself
            // does not.
            if (isSet(c.Ritenuta()))
                leafRaw(6, "Ritenuta", QStringLiteral("SI"));
            if (isSet(c.Natura()))
                leaf(6, "Natura", codice(t.enumNatura, c.Natura()));
            if (isSet(c.RiferimentoAmministrazione()))
                leaf(6, "RiferimentoAmministrazione", c.RiferimentoAmministrazione());
            close(5, "DatiCassaPrevidenziale");
        }
    }

    m_step = QStringLiteral("DatiGeneraliDocumento.ScontoMaggiorazione");
    // The pointer is dereferenced without a test, so the getter must hand over a list, as an
    // FE_LAZY getter does by making an empty one. The parent must keep holding it until the loop
    // ends.
    for (const auto &item : *d.ScontoMaggiorazione())
        writeScontoMaggiorazione(5, richiesto(item));
    // Tested against zero and not for being positive, so a negative total or rounding is written
    // with its minus sign.
    if (!d.ImportoTotaleDocumento().isZero())
        leafMoney(5, "ImportoTotaleDocumento", d.ImportoTotaleDocumento().toDouble(), 2);
    if (!d.Arrotondamento().isZero())
        leafMoney(5, "Arrotondamento", d.Arrotondamento().toDouble(), 2);
    // One element for each text that is set, in this order; with the second empty, the first and
    // third follow each other directly. Each is cut to its own 200 characters, and what is cut off
    // does not flow into the next.
    for (const QString &causale : {d.Causale(), d.Causale2(), d.Causale3()})
        if (isSet(causale))
            leaf(5, "Causale", causale, kMaxCausale);
    if (isSet(d.Art73()))
        leafRaw(5, "Art73", QStringLiteral("SI"));
    close(4, "DatiGeneraliDocumento");
}

// One layout serves orders, contracts, agreements and linked invoices, which share a type. With
// `codici` false the three contract and project codes are dropped even when they are set.
void FeXmlWriter::writeRiferimento(const char *tag, const DatiOrdineAcquistoType &item, bool codici)
{
    open(4, tag);
    // One element per line number, ahead of the document's identifier; an empty list writes none.
    for (const auto &rif : *item.RiferimentoNumeroLinea())
        leafRaw(5, "RiferimentoNumeroLinea", QString::number(richiesto(rif).NumeroLinea()));
    leaf(5, "IdDocumento", item.IdDocumento());
    if (isSet(item.Data()))
        leaf(5, "Data", item.Data());
    if (isSet(item.NumItem()))
        leaf(5, "NumItem", item.NumItem());
    if (codici) {
        if (isSet(item.CodiceCommessaConvenzione()))
            leaf(5, "CodiceCommessaConvenzione", item.CodiceCommessaConvenzione());
        if (isSet(item.CodiceCUP()))
            leaf(5, "CodiceCUP", item.CodiceCUP());
        if (isSet(item.CodiceCIG()))
            leaf(5, "CodiceCIG", item.CodiceCIG());
    }
    close(4, tag);
}

// Writes the lists of related documents one kind after the other, so all orders precede all
// contracts, whatever order the caller added them in. Within a list the items keep their order.
void FeXmlWriter::writeDocumentiCorrelati(const DatiGeneraliType &g)
{
    m_step = QStringLiteral("DatiGenerali.DatiOrdineAcquisto");
    for (const auto &item : *g.DatiOrdineAcquisto())
        writeRiferimento("DatiOrdineAcquisto", richiesto(item), true);
    m_step = QStringLiteral("DatiGenerali.DatiContratto");
    for (const auto &item : *g.DatiContratto())
        writeRiferimento("DatiContratto", richiesto(item), true);
    m_step = QStringLiteral("DatiGenerali.DatiConvenzione");
    for (const auto &item : *g.DatiConvenzione())
        writeRiferimento("DatiConvenzione", richiesto(item), true);
    m_step = QStringLiteral("DatiGenerali.DatiFattureCollegate");
    for (const auto &item : *g.DatiFattureCollegate())
        writeRiferimento("DatiFattureCollegate", richiesto(item), false);

    m_step = QStringLiteral("DatiGenerali.DatiDDT");
    // Delivery notes cannot use writeRiferimento: here number and date are always written and the
    // line references come last.
    for (const auto &item : *g.DatiDDT()) {
        const DatiDDTType &ddt = richiesto(item);
        open(4, "DatiDDT");
        leaf(5, "NumeroDDT", ddt.NumeroDDT());
        leaf(5, "DataDDT", ddt.DataDDT());
        for (const auto &rif : *ddt.RiferimentoNumeroLinea())
            leafRaw(5, "RiferimentoNumeroLinea", QString::number(richiesto(rif).NumeroLinea()));
        close(4, "DatiDDT");
    }
}

void FeXmlWriter::writeDatiTrasporto(const DatiGeneraliType &g)
{
    const FECodeTables &t = FEGlobal();
    m_step = QStringLiteral("DatiGenerali.DatiTrasporto");
    const DatiTrasportoType &tr = richiesto(g.DatiTrasporto());
    // The reason for the transport decides for the whole block: without it carrier, packages,
    // weights and dates are left out even when they are set. Because of this return,
    // CausaleTrasporto needs no test further down.
    if (!isSet(tr.CausaleTrasporto()))
        return;

    open(4, "DatiTrasporto");
    m_step = QStringLiteral("DatiTrasporto.DatiAnagraficiVettore");
    // A carrier may be absent, but one that is present must have its tax number and name objects,
    // or richiesto throws.
    if (const auto vettore = tr.DatiAnagraficiVettore()) {
        open(5, "DatiAnagraficiVettore");
        m_step = QStringLiteral("DatiTrasporto.DatiAnagraficiVettore.IdFiscaleIVA");
        writeIdFiscale(6, richiesto(vettore->IdFiscaleIVA()), vettore->CodiceFiscale());
        const AnagraficaType &an = richiesto(vettore->Anagrafica());
        // A first name alone is not enough here: without a company name or a surname the name
        // element is left out instead of being written empty.
        if (isSet(an.Denominazione()) || isSet(an.Cognome()))
            writeAnagrafica(6, an);
        close(5, "DatiAnagraficiVettore");
    }
    if (isSet(tr.MezzoTrasporto()))
        leaf(5, "MezzoTrasporto", tr.MezzoTrasporto());
    leaf(5, "CausaleTrasporto", tr.CausaleTrasporto());
    if (tr.NumeroColli() > 0)
        leafRaw(5, "NumeroColli", QString::number(tr.NumeroColli()));
    if (isSet(tr.Descrizione()))
        leaf(5, "Descrizione", tr.Descrizione());
    if (isSet(tr.UnitaMisuraPeso()))
        leaf(5, "UnitaMisuraPeso", tr.UnitaMisuraPeso());
    // Zero and negative weights both count as not given.
    if (tr.PesoLordo() > 0.0f)
        leafMoney(5, "PesoLordo", double(tr.PesoLordo()), 2);
    if (tr.PesoNetto() > 0.0f)
        leafMoney(5, "PesoNetto", double(tr.PesoNetto()), 2);
    if (isSet(tr.DataOraRitiro()))
        leaf(5, "DataOraRitiro", tr.DataOraRitiro());
    if (isSet(tr.DataInizioTrasporto()))
        leaf(5, "DataInizioTrasporto", tr.DataInizioTrasporto());
    if (isSet(tr.TipoResa()))
        leaf(5, "TipoResa", codice(t.enumTipoResa, tr.TipoResa()));

    m_step = QStringLiteral("DatiTrasporto.IndirizzoResa");
    // Optional, so it is tested instead of being demanded through richiesto; once present, its CAP
    // is written even when empty.
    if (const auto resa = tr.IndirizzoResa())
        writeIndirizzo(5, "IndirizzoResa", *resa, true);
    if (isSet(tr.DataOraConsegna()))
        leaf(5, "DataOraConsegna", tr.DataOraConsegna());
    close(4, "DatiTrasporto");
}

void FeXmlWriter::writeDatiBeniServizi(const DatiBeniServiziType &b)
{
    const FECodeTables &t = FEGlobal();
    open(3, "DatiBeniServizi");
    for (const auto &item : *b.DettaglioLinee()) {
        const DettaglioLineeType &l = richiesto(item);
        open(4, "DettaglioLinee");
        // Written as held and not counted anew, so the RiferimentoNumeroLinea values elsewhere in
        // the file still point to the right line.
        leafRaw(5, "NumeroLinea", QString::number(l.NumeroLinea()));
        if (isSet(l.TipoCessionePrestazione()))
            leaf(5, "TipoCessionePrestazione", codice(t.enumTipoCessionePrestazione, l.TipoCessionePrestazione()));
        m_step = QStringLiteral("CodiceArticolo");
        for (const auto &ca : *l.CodiceArticolo()) {
            const CodiceArticoloType &c = richiesto(ca);
            open(5, "CodiceArticolo");
            leaf(6, "CodiceTipo", codice(t.enumCodiceTipo, c.CodiceTipo()));
            leaf(6, "CodiceValore", c.CodiceValore());
            close(5, "CodiceArticolo");
        }
        leaf(5, "Descrizione", l.Descrizione());
        // A quantity of zero leaves the element out, while the prices below are written in any
        // case. 1.5 goes out as "1.500".
        if (l.Quantita() > 0.0f)
            leafMoney(5, "Quantita", double(l.Quantita()), 3);
        if (isSet(l.UnitaMisura()))
            leaf(5, "UnitaMisura", l.UnitaMisura());
        if (isSet(l.DataInizioPeriodo()))
            leaf(5, "DataInizioPeriodo", l.DataInizioPeriodo());
        if (isSet(l.DataFinePeriodo()))
            leaf(5, "DataFinePeriodo", l.DataFinePeriodo());
        // Six decimals, against four for the line total and two for the summaries. FormatDenaro
        // works on 15 significant digits, so a price is exact to its last decimal with up to nine
        // digits before the point.
        leafMoney(5, "PrezzoUnitario", l.PrezzoUnitario(), 6);
        m_step = QStringLiteral("ScontoMaggiorazioneDettaglio");
        for (const auto &sm : *l.ScontoMaggiorazioneDettaglio())
            writeScontoMaggiorazione(5, richiesto(sm));
        leafMoney(5, "PrezzoTotale", l.PrezzoTotale().toDouble(), 4);
        // A rate of zero is still written, as "0.00".
        leafMoney(5, "AliquotaIVA", double(l.AliquotaIva()), 2);
        if (isSet(l.Ritenuta()))
            leafRaw(5, "Ritenuta", QStringLiteral("SI"));
        if (isSet(l.Natura()))
            leaf(5, "Natura", codice(t.enumNatura, l.Natura()));
        if (isSet(l.RiferimentoAmministrazione()))
            leaf(5, "RiferimentoAmministrazione", l.RiferimentoAmministrazione());
        m_step = QStringLiteral("AltriDatiGestionali");
        // A line made without DettaglioLinee.Add may hold no such object.
        if (const auto adg = l.AltriDatiGestionali(); adg && isSet(adg->TipoDato())) {
            // The type of the datum decides for the block: text, number and date held without it
            // are not written.
            open(5, "AltriDatiGestionali");
            leaf(6, "TipoDato", adg->TipoDato());
            if (isSet(adg->RiferimentoTesto()))
                leaf(6, "RiferimentoTesto", adg->RiferimentoTesto());
            // Unlike the quantity, a negative number is kept here.
            if (adg->RiferimentoNumero() != 0.0f)
                leafMoney(6, "RiferimentoNumero", double(adg->RiferimentoNumero()), 2);
            if (isSet(adg->RiferimentoData()))
                leaf(6, "RiferimentoData", adg->RiferimentoData());
            close(5, "AltriDatiGestionali");
        }
        close(4, "DettaglioLinee");
    }
    // The summaries follow after all the lines. Their amounts are copied from the model: nothing
    // here adds up the lines or compares the totals, so they must be worked out before Build.
    for (const auto &item : *b.DatiRiepilogo()) {
        const DatiRiepilogoType &r = richiesto(item);
        open(4, "DatiRiepilogo");
        leafMoney(5, "AliquotaIVA", double(r.AliquotaIva()), 2);
        if (isSet(r.Natura()))
            leaf(5, "Natura", codice(t.enumNatura, r.Natura()));
        if (!r.SpeseAccessorie().isZero())
            leafMoney(5, "SpeseAccessorie", r.SpeseAccessorie().toDouble(), 2);
        // A rounding may go either way: -0.01 is written as "-0.01", and zero leaves the element
        // out.
        if (!r.Arrotondamento().isZero())
            leafMoney(5, "Arrotondamento", r.Arrotondamento().toDouble(), 2);
        // Taxable amount and tax are written even when zero, as "0.00".
        leafMoney(5, "ImponibileImporto", r.ImponibileImporto().toDouble(), 2);
        leafMoney(5, "Imposta", r.Imposta().toDouble(), 2);
        if (isSet(r.EsigibilitaIva()))
            leaf(5, "EsigibilitaIVA", codice(t.enumEsigibilitaIVA, r.EsigibilitaIva()));
        if (isSet(r.RiferimentoNormativo()))
            leaf(5, "RiferimentoNormativo", r.RiferimentoNormativo());
        close(4, "DatiRiepilogo");
    }
    close(3, "DatiBeniServizi");
}

// Payments stand directly in the body, beside DatiGenerali and DatiBeniServizi, hence depth 3. An
// empty list writes nothing.
void FeXmlWriter::writeDatiPagamento(const ::FatturaElettronicaBody &body)
{
    const FECodeTables &t = FEGlobal();
    for (const auto &item : *body.DatiPagamento()) {
        const DatiPagamentoType &p = richiesto(item);
        open(3, "DatiPagamento");
        leaf(4, "CondizioniPagamento", codice(t.enumCondizioniPagamento, p.CondizioniPagamento()));
        // Each instalment becomes an element of its own under the shared payment terms, in the
        // order held. The sum of the instalments is not compared with the document total.
        for (const auto &rata : *p.DettaglioPagamento()) {
            const DettaglioPagamentoType &d = richiesto(rata);
            open(4, "DettaglioPagamento");
            leaf(5, "ModalitaPagamento", codice(t.enumModalitaPagamento, d.ModalitaPagamento()));
            if (isSet(d.DataScadenzaPagamento()))
                leaf(5, "DataScadenzaPagamento", d.DataScadenzaPagamento());
            // Written even when zero, while the due date before it and the bank details after it
            // appear only when set.
            leafMoney(5, "ImportoPagamento", d.ImportoPagamento().toDouble(), 2);
            // The bank codes go through leaf, so they keep their letter case and inner blanks; a
            // caller that wants the compact form must store it that way.
            if (isSet(d.IBAN()))
                leaf(5, "IBAN", d.IBAN());
            if (isSet(d.ABI()))
                leaf(5, "ABI", d.ABI());
            if (isSet(d.CAB()))
                leaf(5, "CAB", d.CAB());
            if (isSet(d.CodicePagamento()))
                leaf(5, "CodicePagamento", d.CodicePagamento());
            close(4, "DettaglioPagamento");
        }
        close(3, "DatiPagamento");
    }
}
