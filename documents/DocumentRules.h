// What the document type and the causal decide for a document: which parts
// of the document apply, the party, the price list, the external document,
// the stock warning and the totals' rule. The window shows what these give.
//
// causale: the reason of a document or movement (sale, return, goods in);
// its CAU_DOC lists the document types it is offered for.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

struct AppContext;

// A row of DOCUMENTI.
struct TipoDocumento
{
    QString Codice;
    QString Descrizione;
    QString CausaleDefault;     // the default causal's description
    qint32 Incasso = 0;         // DOC_INCASSO, Null read as 0
    QString TipoDocFE;          // DOC_TIPODOCFE, "" for none
};

// A row of CAUSALI.
struct Causale
{
    qint64 Id = 0;
    QString Descrizione;
    QString CliFor;             // CAU_CLIFOR as stored ("" for Null)
    QString Doc;                // CAU_DOC
    QString DocExt;             // CAU_DOCEXT
    bool Carico = false;
    bool ValoreCosto = false;
    QString TotaleDiverso;
};

// The type list of a document: every DOCUMENTI row by description; the
// entry at a list position gives the type code (CodiciTipoDoc). At most 101
// types: false when there are more (the first 101 are given) or the query
// cannot run (the user has been told). `predefinito` is the entry whose code
// equals `codicePredefinito` exactly, -1 when none does.
inline constexpr int kMaxTipiDocumento = 101;
bool ElencoTipiDocumento(AppContext &ctx, const QString &codicePredefinito, std::vector<TipoDocumento> &tipi,
                         int &predefinito);
// The type a new document starts with: DOCUMENTODEFAULT of section CONFIG of
// the program folder's Quindaro.ini, "S" when missing.
QString TipoDocumentoPredefinito();

// The DOCUMENTI row of a type code; false when there is none or the query
// cannot run (the user has been told).
bool LeggiTipoDocumento(AppContext &ctx, const QString &codice, TipoDocumento &tipo);
// The CAUSALI row of an id; false when there is none or it cannot be read.
bool LeggiCausale(AppContext &ctx, qint64 id, Causale &causale);
// The causals offered for a type: those whose CAU_DOC contains the type's
// code, by description. Empty when the query cannot run.
std::vector<Causale> CausaliDelTipo(AppContext &ctx, const QString &codiceTipo);
// The entry of the type's default causal: the last whose description in
// upper case equals `causaleDefault`; -1 when none does.
int IndiceCausaleDefault(const std::vector<Causale> &causali, const QString &causaleDefault);

// A receipt by its type text: its first six characters in upper case are "SCONTR".
bool IsScontrino(const QString &testoTipo);

// The settings the type rules read (section CONFIG of the data folder's
// settings file): XML7 and DIFFERITASCONTRINI, default "0".
struct ImpostazioniTipo
{
    QString Xml7 = QStringLiteral("0");
    QString DifferitaScontrini = QStringLiteral("0");
};
ImpostazioniTipo LeggiImpostazioniTipo();

// What choosing a type decides.
struct RegoleTipo
{
    bool Scontrino = false;
    bool SoloTotale = false;            // taxable amount and VAT hidden, only the total shows
    bool CodiceLotteriaAbilitato = false;
    bool RigaOmaggioVisibile = false;
    bool TrasportoVisibile = true;      // number of parcels, appearance, transport
    bool NoScontrinoVisibile = false;
    bool ImportaScontriniVisibile = false;
    bool ImportaDdtVisibile = false;
    qint32 DocIncasso = 0;
    QString TipoDocFE;
    bool FatEleVisibile = false;        // shown and ticked
    bool ScadenzeVisibili = false;      // the payment schedule
    QString CausaleDefault;             // upper case, "" when the type is not stored
};
// `tipo` is the type's DOCUMENTI row, null when it is missing.
RegoleTipo RegoleTipoDocumento(const QString &testoTipo, const TipoDocumento *tipo, bool prezziIvati,
                               const ImpostazioniTipo &impostazioni);

// An inventory causal: its text contains "INVENT" in any case.
bool IsCausaleInventario(const QString &testoCausale);
// Language key of the refusal of an inventory causal on a new document.
inline constexpr const char *kChiaveCausaleNonAmmessa = "CAUSALENONAMMESSA";
// An inventory causal may stay only on a stored document.
bool CausaleAmmessa(const QString &testoCausale, qint64 idDocumento);

// The causal loads goods: CAU_CARICO, or a CAU_DOC that is no run of
// consecutive characters of "DFSN" (the warehouse's own movements). An empty
// CAU_DOC is such a run.
bool CausaleCarico(bool carico, const QString &doc);

// The entries of the external-document kind list for a CAU_DOCEXT: "D"
// delivery note, "F" invoice, "-" none; other characters add nothing.
QStringList VociTipoDocExt(const QString &docExt);
// Number and date of the external document apply unless the chosen kind is
// " nessun documento" (its text begins with a blank).
bool DatiDocExtVisibili(const QString &voceTipoDocExt);

// What choosing a causal decides.
struct RegoleCausale
{
    bool Letta = false;                 // the causal's row was read; else CausaleCarico stays as it was
    QString CliForCausale;              // "C", "F" or ""
    bool ClienteVisibile = true;        // the customer section (else the external document's frame)
    bool SvuotaCliente = false;         // the party's fields are emptied and its list refilled
    bool ListinoVisibile = true;
    bool CausaleCarico = false;
    QString TotaleDiverso;
    bool DocExtVisibile = false;
    QStringList VociDocExt;             // first entry selected
    bool TrasportoVisibile = false;
};
// `causale` is the causal's row, null when it is missing or cannot be read.
RegoleCausale RegoleCausaleDocumento(const Causale *causale);
