// The row imports of the document window: delivery notes, stored documents
// and typed receipts.
#include "documents/ImportaRighe.h"
#include "data/AppContext.h"
#include "data/modAdoCommon.h"
#include "data/modGlobal.h"
#include "data/modLingua.h"
#include "data/RegoleNumeri.h"
#include "documents/DocumentTotals.h"
#include "documents/frmAddScontrini.h"
#include "documents/frmCercaDocumenti.h"
#include "documents/frmFatturazione.h"
#include "platform/Database.h"
#include "platform/MsgBox.h"
#include "platform/iGrid.h"
#include "shell/Sound.h"

#include <cmath>

namespace {

constexpr int kFrequenzaBeep = 500;
constexpr int kDurataBeepMs = 440;

const QString kColId = QStringLiteral("TD_ID");
const QString kColSel = QStringLiteral("SEL");
const QString kColNumero = QStringLiteral("TD_NUMERO");

void messaggio(const QString &testo, QWidget *owner)
{
    MsgBoxW(testo, MsgBoxStyle::kOk, ProgramTitle(), QString(), owner);
}

// The search window stays loaded and hidden between imports, with its list
// and ticks, as a child of the document window; it is unloaded only when an
// import stops on one of its messages.
frmCercaDocumenti &ricerca(AppContext &ctx, frmFatturazione &f)
{
    // Found by type among the window's direct children, so no pointer to it is kept anywhere:
    // after a delete the lookup finds nothing and the next import builds a new one.
    if (auto *r = f.findChild<frmCercaDocumenti *>(QString(), Qt::FindDirectChildrenOnly))
        return *r;
    return *new frmCercaDocumenti(ctx, &f);
}

// Judged by the description alone: a last row that has a code or a quantity but no description
// still counts as empty. EseguiImportaDDT therefore looks at the quantity itself before dropping
// the row.
bool ultimaVuota(const std::vector<RigaDocumento> &righe)
{
    return !righe.empty() && righe.back().Descrizione.trimmed().isEmpty();
}

} // namespace

// Decides whether stored net amounts get VAT added on import. Both conditions are needed: with
// either one false the rows take the net as stored.
bool PrezziRigheIvati(bool aziendaPrezziIvati, bool listinoVisibile) { return aziendaPrezziIvati && listinoVisibile; }

QString TestoSegueDdt(qint64 numero, const QDate &data)
{
    // Number 12 of 5 March 2024 gives "segue DDT n. 12 del 05/03/2024".
    return QStringLiteral("segue DDT n. ") + QString::number(numero) + QStringLiteral(" del ")
           + data.toString(QStringLiteral("dd/MM/yyyy"));
}

Currency ImportoRiga(Currency netto, bool ivati, float aliquota)
{
    if (!ivati)
        return netto;
    const Currency lordo = Currency::fromDouble(AggiungiIva(netto.toDouble(), aliquota, PrecisioneIva::Singola));
    // The issue stored the net of a typed gross, divided and rounded to four
    // decimals; multiplying back carries that rounding into the last decimal
    // (59,00 comes back as 59,0001). The gross shown is the roundest amount
    // whose net is the one stored, so what was typed comes back and issuing
    // again stores the same net.
    for (int decimali = 0; decimali < 4; ++decimali) {
        const Currency tondo = lordo.rounded(decimali);
        if (Currency::fromDouble(ScorporaIva(tondo.toDouble(), aliquota, PrecisioneIva::Singola)) == netto)
            return tondo;
    }
    // No amount of up to three decimals gives the stored net, so the four-decimal product stands.
    return lordo;
}

// False means the query failed; a document that does not exist returns true with Trovata still
// false. Callers must test both.
bool LeggiTestataImportata(AppContext &ctx, qint64 idDocumento, TestataImportata &testata)
{
    testata = TestataImportata();
    Recordset rs;
    if (!ApriRecordset(ctx, rs, QStringLiteral("SELECT * FROM TESDOC WHERE TD_ID=?"), {idDocumento}))
        return false;
    if (rs.Eof())
        return true;
    testata.Trovata = true;
    testata.IdCliente = rs.Long(QStringLiteral("TD_CLI_ID"));
    testata.Numero = rs.Long(QStringLiteral("TD_NUMERO"));
    testata.Data = rs.Date(QStringLiteral("TD_DATDOC")).date();
    return true;
}

// Appends to `righe` and never clears it. The query is opened before anything is added, so on
// false the rows are as the caller passed them.
bool LeggiRigheImportate(AppContext &ctx, qint64 idDocumento, bool ivati, qint64 numDdt,
                         std::vector<RigaDocumento> &righe)
{
    Recordset rs;
    if (!ApriRecordset(ctx, rs,
                       QStringLiteral("SELECT RD_CODART AS CODICE, RD_DESART AS DESCRIZIONE, RD_CODIVA AS CODIVA, "
                                      "RD_QUAART AS QUANTITA, RD_PREZZO AS PREZZO, RD_SCONTO AS SCONTO, "
                                      "RD_TOTALE AS TOTALE FROM RIGDOC WHERE RD_TD_ID=? ORDER BY RD_NUMRIG"),
                       {idDocumento}))
        return false;
    // A document holds few codes: each rate is read once.
    std::vector<std::pair<QString, float>> aliquote;
    auto aliquota = [&](const QString &codice) {
        for (const auto &[c, a] : aliquote)
            if (c == codice)
                return a;
        const float a = AliquotaDiCodiceIVA(ctx, codice);
        aliquote.emplace_back(codice, a);
        return a;
    };
    for (; !rs.Eof(); rs.MoveNext()) {
        // IdRiga stays 0: an imported row is a new row of this document, not the stored one it was
        // copied from.
        RigaDocumento r;
        r.Codice = rs.Str(QStringLiteral("CODICE"));
        r.Descrizione = rs.Str(QStringLiteral("DESCRIZIONE"));
        r.CodIva = rs.Str(QStringLiteral("CODIVA"));
        r.Quantita = rs.Dbl(QStringLiteral("QUANTITA"));
        r.Sconto = rs.Dbl(QStringLiteral("SCONTO"));
        // The rate is looked up only when VAT has to be added; ImportoRiga ignores it otherwise.
        const float a = ivati ? aliquota(r.CodIva) : 0.0f;
        // A NULL amount is kept apart from a stored 0: the value stays 0 but the flag makes the
        // cell show empty.
        r.SenzaPrezzo = rs.IsNull(QStringLiteral("PREZZO"));
        if (!r.SenzaPrezzo)
            r.Prezzo = ImportoRiga(rs.Money(QStringLiteral("PREZZO")), ivati, a);
        r.SenzaTotale = rs.IsNull(QStringLiteral("TOTALE"));
        if (!r.SenzaTotale)
            r.Totale = ImportoRiga(rs.Money(QStringLiteral("TOTALE")), ivati, a);
        r.NumDdt = numDdt;
        righe.push_back(std::move(r));
    }
    return true;
}

void EseguiImportaDDT(AppContext &ctx, frmFatturazione &f)
{
    frmCercaDocumenti *picker = &ricerca(ctx, f);
    picker->CercaDDTAperti(f.Valori().Testata.IdCliente);
    if (picker->tag().isEmpty())
        return;

    iGrid &g = picker->Griglia();
    const int n = g.RowCount();
    bool qualcuna = false;
    for (int r = 1; r <= n && !qualcuna; ++r)
        qualcuna = ValNum(g.CellValue(r, kColSel)) != 0;
    // With no row ticked, the one whose TD_ID is the tag gets the tick, so a single choice goes
    // through the same loop as several.
    if (!qualcuna)
        for (int r = 1; r <= n; ++r)
            if (NullStr(g.CellValue(r, kColId)) == picker->tag()) {
                g.SetCellValue(r, kColSel, 1);
                break;
            }

    const bool ivati = PrezziRigheIvati(ctx.Azienda.PrezziIvati, f.ListinoMostrato());
    for (int r = 1; r <= n; ++r) {
        if (ValNum(g.CellValue(r, kColSel)) == 0)
            continue;
        const qint64 idDdt = qint64(std::llround(ValNum(g.CellValue(r, kColId))));
        // Read again for each note, because the previous pass has already put its rows into the
        // document.
        std::vector<RigaDocumento> righe = f.Righe().Righe();
        // A note counts as present only through visible rows, so one whose rows were deleted can
        // be imported again. Notes taken in earlier passes stay in the document when this stops
        // the import.
        for (const RigaDocumento &d : righe)
            if (d.Visibile && d.NumDdt == idDdt) {
                messaggio(Traduci(QStringLiteral("DDTGIAPRESENTE")) + QStringLiteral(" (")
                              + NullStr(g.CellValue(r, kColNumero)) + QLatin1Char(')'),
                          &f);
                delete picker;
                return;
            }

        TestataImportata testata;
        if (!LeggiTestataImportata(ctx, idDdt, testata))
            continue;
        if (!testata.Trovata) {
            messaggio(Traduci(QStringLiteral("RECORDNONTROVATO")), &f);
            delete picker;
            return;
        }
        // The empty last row is dropped so that it does not end up between the old rows and the
        // imported ones. If it has a quantity the import stops with a beep, and the search window
        // is kept.
        if (ultimaVuota(righe)) {
            if (righe.back().Quantita > 0) {
                Beep(kFrequenzaBeep, kDurataBeepMs);
                return;
            }
            righe.pop_back();
        }

        RigaDocumento testo;
        testo.Descrizione = TestoSegueDdt(testata.Numero, testata.Data);
        testo.CodIva = ctx.Proposte.DefaultCodIva;
        testo.SenzaPrezzo = testo.SenzaTotale = true;
        // The text row carries the note's id too, so the check above recognises the note even when
        // none of its rows could be read.
        testo.NumDdt = idDdt;
        righe.push_back(testo);
        // A failed rows query keeps the text row.
        LeggiRigheImportate(ctx, idDdt, ivati, idDdt, righe);
        f.MostraRighe(righe);
        f.AdottaCliente(testata.IdCliente);
        // Totals are redone for each note, so they match the rows shown if a later note stops the
        // import.
        f.Totalizza();
    }
}

void EseguiImportaRighe(AppContext &ctx, frmFatturazione &f)
{
    frmCercaDocumenti *picker = &ricerca(ctx, f);
    picker->exec();
    const QString tag = picker->tag();
    if (tag.isEmpty())
        return;
    // Only the tag counts here: one document per run, whatever is ticked in the list.
    const qint64 id = qint64(std::llround(ValNum(tag)));

    TestataImportata testata;
    if (!LeggiTestataImportata(ctx, id, testata))
        return;
    if (!testata.Trovata) {
        messaggio(Traduci(QStringLiteral("RECORDNONTROVATO")), &f);
        delete picker;
        return;
    }
    std::vector<RigaDocumento> righe = f.Righe().Righe();
    if (ultimaVuota(righe)) {
        righe.pop_back();
        // Shown at once, so the empty row is gone from the window even if reading the rows fails
        // below.
        f.MostraRighe(righe);
    }
    f.AdottaCliente(testata.IdCliente);

    const bool ivati = PrezziRigheIvati(ctx.Azienda.PrezziIvati, f.ListinoMostrato());
    // The 0 leaves the rows without a delivery note, so nothing here stops the same document from
    // being imported twice.
    if (!LeggiRigheImportate(ctx, id, ivati, 0, righe))
        return;
    f.MostraRighe(righe);
    f.Totalizza();
}

void EseguiImportaScontrini(AppContext &ctx, frmFatturazione &f)
{
    frmAddScontrini dlg(ctx, &f);
    dlg.f = &f;
    dlg.exec();
}
