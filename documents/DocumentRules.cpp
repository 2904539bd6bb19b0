// Type and causal rules of a document, and the DOCUMENTI and CAUSALI rows
// they are read from.
#include "documents/DocumentRules.h"

#include "data/AppContext.h"
#include "data/modAdoCommon.h"
#include "platform/AppPaths.h"
#include "shell/ModIni.h"

namespace {

Causale causaleDa(const Recordset &rs)
{
    Causale c;
    c.Id = rs.Long(QStringLiteral("CAU_ID"));
    c.Descrizione = rs.Str(QStringLiteral("CAU_DESCRIZIONE"));
    c.CliFor = rs.Str(QStringLiteral("CAU_CLIFOR"));
    c.Doc = rs.Str(QStringLiteral("CAU_DOC"));
    c.DocExt = rs.Str(QStringLiteral("CAU_DOCEXT"));
    c.Carico = rs.Bool(QStringLiteral("CAU_CARICO"));
    c.ValoreCosto = rs.Bool(QStringLiteral("CAU_VALORECOSTO"));
    c.TotaleDiverso = rs.Str(QStringLiteral("CAU_TOTALEDIVERSO"));
    return c;
}

// Ends in a blank because the callers append their WHERE clause straight to it. Its columns must
// stay in step with the names causaleDa reads.
const QString kColonneCausale = QStringLiteral(
    "SELECT CAU_ID, CAU_DESCRIZIONE, CAU_CLIFOR, CAU_DOC, CAU_DOCEXT, CAU_CARICO, CAU_VALORECOSTO, CAU_TOTALEDIVERSO "
    "FROM CAUSALI ");

} // namespace

namespace {

// Reads the row the recordset stands on, so callers test Eof() first.
TipoDocumento tipoDa(const Recordset &rs)
{
    TipoDocumento tipo;
    tipo.Codice = rs.Str(QStringLiteral("DOC_CODICE"));
    tipo.Descrizione = rs.Str(QStringLiteral("DOC_DESCRIZIONE"));
    tipo.CausaleDefault = rs.Str(QStringLiteral("DOC_CAUSALEDEFAULT"));
    tipo.Incasso = qint32(rs.Long(QStringLiteral("DOC_INCASSO")));
    tipo.TipoDocFE = rs.Str(QStringLiteral("DOC_TIPODOCFE"));
    return tipo;
}

const QString kColonneTipo =
    QStringLiteral("SELECT DOC_CODICE, DOC_DESCRIZIONE, DOC_CAUSALEDEFAULT, DOC_INCASSO, DOC_TIPODOCFE FROM DOCUMENTI ");

} // namespace

bool ElencoTipiDocumento(AppContext &ctx, const QString &codicePredefinito, std::vector<TipoDocumento> &tipi,
                         int &predefinito)
{
    tipi.clear();
    // Set before the query runs, so a failed query leaves an empty list and no default entry.
    predefinito = -1;
    Recordset rs;
    if (!ApriRecordset(ctx, rs, kColonneTipo + QStringLiteral("ORDER BY DOC_DESCRIZIONE")))
        return false;
    for (; !rs.Eof(); rs.MoveNext()) {
        // Tested before the row is added: exactly 101 rows still give true, while a 102nd row
        // gives false and leaves the first 101, with any default found among them, in place.
        if (int(tipi.size()) == kMaxTipiDocumento)
            return false;
        tipi.push_back(tipoDa(rs));
        if (tipi.back().Codice == codicePredefinito)
            predefinito = int(tipi.size()) - 1;
    }
    return true;
}

QString TipoDocumentoPredefinito()
{
    return GetIniFile(QStringLiteral("DOCUMENTODEFAULT"), QStringLiteral("S"),
                      AppPaths::programFile(QString::fromLatin1(kFileIniApplicazione)), QStringLiteral("CONFIG"));
}

bool LeggiTipoDocumento(AppContext &ctx, const QString &codice, TipoDocumento &tipo)
{
    Recordset rs;
    if (!ApriRecordset(ctx, rs, kColonneTipo + QStringLiteral("WHERE DOC_CODICE = ?"), {codice}))
        return false;
    // `tipo` is assigned only once a row is found, so on false the caller's value is unchanged.
    if (rs.Eof())
        return false;
    tipo = tipoDa(rs);
    return true;
}

bool LeggiCausale(AppContext &ctx, qint64 id, Causale &causale)
{
    Recordset rs;
    if (!ApriRecordset(ctx, rs, kColonneCausale + QStringLiteral("WHERE CAU_ID = ?"), {id}))
        return false;
    if (rs.Eof())
        return false;
    causale = causaleDa(rs);
    return true;
}

// The code must appear in CAU_DOC as one unbroken piece: "DF" offers the causal for types "D" and
// "F". CAU_ID settles the order of equal descriptions, which matters because IndiceCausaleDefault
// picks by position.
std::vector<Causale> CausaliDelTipo(AppContext &ctx, const QString &codiceTipo)
{
    std::vector<Causale> elenco;
    Recordset rs;
    // instr() is case-sensitive, as the type codes are compared.
    if (!ApriRecordset(ctx, rs,
                       kColonneCausale + QStringLiteral("WHERE instr(COALESCE(CAU_DOC, ''), ?) > 0 ORDER BY CAU_DESCRIZIONE, CAU_ID"),
                       {codiceTipo}))
        return elenco;
    for (; !rs.Eof(); rs.MoveNext())
        elenco.push_back(causaleDa(rs));
    return elenco;
}

// Only the list's side is put in upper case, so `causaleDefault` must arrive in upper case, as
// RegoleTipoDocumento gives it: "Vendita" in the list matches "VENDITA", but an argument "Vendita"
// matches nothing. The loop runs to the end, so the last of several equal descriptions wins.
int IndiceCausaleDefault(const std::vector<Causale> &causali, const QString &causaleDefault)
{
    int scelta = -1;
    for (int i = 0; i < int(causali.size()); ++i) {
        if (causali[size_t(i)].Descrizione.toUpper() == causaleDefault)
            scelta = i;
    }
    return scelta;
}

bool IsScontrino(const QString &testoTipo)
{
    return testoTipo.left(6).toUpper() == QLatin1String("SCONTR");
}

ImpostazioniTipo LeggiImpostazioniTipo()
{
    ImpostazioniTipo i;
    i.Xml7 = GetIniData(QStringLiteral("XML7"), QStringLiteral("0"), QStringLiteral("CONFIG"));
    i.DifferitaScontrini = GetIniData(QStringLiteral("DIFFERITASCONTRINI"), QStringLiteral("0"), QStringLiteral("CONFIG"));
    return i;
}

// The receipt and import rules follow from the text alone and hold even when `tipo` is null; the
// payment, electronic-invoice and default causal rules need the row and otherwise keep their
// defaults.
RegoleTipo RegoleTipoDocumento(const QString &testoTipo, const TipoDocumento *tipo, bool prezziIvati,
                               const ImpostazioniTipo &impostazioni)
{
    RegoleTipo r;
    r.Scontrino = IsScontrino(testoTipo);
    r.SoloTotale = r.Scontrino && prezziIvati;
    r.CodiceLotteriaAbilitato = r.Scontrino;
    // Any setting other than "0" turns this on, whereas DifferitaScontrini below must be exactly
    // "1".
    r.RigaOmaggioVisibile = r.Scontrino && impostazioni.Xml7 != QLatin1String("0");
    r.TrasportoVisibile = !r.Scontrino;
    r.NoScontrinoVisibile = r.Scontrino;
    // An exact, case-sensitive match. For this type exactly one of the two imports is visible; for
    // every other type both stay hidden.
    if (testoTipo == QLatin1String("FATTURA DIFFERITA")) {
        r.ImportaScontriniVisibile = impostazioni.DifferitaScontrini == QLatin1String("1");
        r.ImportaDdtVisibile = !r.ImportaScontriniVisibile;
    }
    if (tipo) {
        // Upper case is what IndiceCausaleDefault expects of its argument.
        r.CausaleDefault = tipo->CausaleDefault.toUpper();
        r.DocIncasso = tipo->Incasso;
        r.TipoDocFE = tipo->TipoDocFE;
        r.FatEleVisibile = !r.TipoDocFE.isEmpty();
    }
    r.ScadenzeVisibili = r.DocIncasso != 0;
    return r;
}

bool IsCausaleInventario(const QString &testoCausale)
{
    return testoCausale.contains(QLatin1String("INVENT"), Qt::CaseInsensitive);
}

bool CausaleAmmessa(const QString &testoCausale, qint64 idDocumento)
{
    return idDocumento != 0 || !IsCausaleInventario(testoCausale);
}

// The test is for a substring, not for single letters: "FS" lies within "DFSN" and leaves the
// answer to `carico`, while "DS" does not, as its letters are not adjacent there, and so counts as
// loading. Lower-case letters count as loading too.
bool CausaleCarico(bool carico, const QString &doc)
{
    return carico || !QStringLiteral("DFSN").contains(doc, Qt::CaseSensitive);
}

// Entries keep the order and repeats of the stored characters: "FD-" gives FATTURA, DDT, " nessun
// documento". The leading blank of the last is what DatiDocExtVisibili looks for, so it must stay.
QStringList VociTipoDocExt(const QString &docExt)
{
    QStringList voci;
    for (QChar c : docExt.trimmed()) {
        if (c == QLatin1Char('D'))
            voci << QStringLiteral("DDT");
        else if (c == QLatin1Char('F'))
            voci << QStringLiteral("FATTURA");
        else if (c == QLatin1Char('-'))
            voci << QStringLiteral(" nessun documento");
    }
    return voci;
}

bool DatiDocExtVisibili(const QString &voceTipoDocExt)
{
    return !voceTipoDocExt.startsWith(QLatin1Char(' '));
}

// With a null causal the customer section stays visible, while the external document and transport
// stay hidden.
RegoleCausale RegoleCausaleDocumento(const Causale *causale)
{
    RegoleCausale r;
    if (causale) {
        r.Letta = true;
        r.CausaleCarico = CausaleCarico(causale->Carico, causale->Doc);
        r.TotaleDiverso = causale->TotaleDiverso;
        // Only exactly "C" or "F" names a party; anything else, an empty value included, hides the
        // customer section and leaves CliForCausale empty, which the transport rule below reads.
        if (causale->CliFor == QLatin1String("C") || causale->CliFor == QLatin1String("F")) {
            r.CliForCausale = causale->CliFor;
            r.SvuotaCliente = true;
        } else {
            r.ClienteVisibile = false;
        }
        r.ListinoVisibile = !causale->ValoreCosto;
        r.VociDocExt = VociTipoDocExt(causale->DocExt);
        r.DocExtVisibile = !causale->DocExt.trimmed().isEmpty();
    }
    // Must come last, as it uses results set above. Transport shows when there is a party or an
    // external document: no party with CAU_DOCEXT "D" shows it, no party with an empty CAU_DOCEXT
    // hides it.
    r.TrasportoVisibile = !(r.CliForCausale.isEmpty() && !r.DocExtVisibile);
    return r;
}
