// The preview of a supplier's list and the cell reads it shares with the run.
#include "lists/ImporterAnteprima.h"

#include "data/Schema.h"
#include "data/modGlobal.h"
#include "platform/AppError.h"

#include <QLocale>
#include <cmath>

namespace {

// Turns the records of a supplier's source into preview rows, with cells placed, converted and
// formatted by the preset's rules. LeggiAnteprima walks the recordset once from its current record
// to the end: CellaRegola fetches a rule's cell, NumeroCella converts it where a number is needed,
// and TestoNumero writes the result as text. CellaRegola itself relies on NumeroCella, because a
// position loaded from the settings arrives as text. Failures travel as AppError, so a record is
// either appended whole or not at all.
constexpr int kPassoAvanzamento = 500;

// The description of a conversion error, as the run-time words it.
AppError tipoNonCorrispondente() { return AppError(Errori::kTipoNonCorrispondente); }

} // namespace

int LarghezzaCodiceArticolo()
{
    // Worked out on the first call and kept for the life of the process; 30 stands in when the
    // schema has no such column or gives it no size.
    static const int larghezza = [] {
        const Schema::Colonna *c = Schema::colonna(QStringLiteral("ARTICOLI"), QStringLiteral("AR_CODICE"));
        return c && c->dimensione > 0 ? c->dimensione : 30;
    }();
    return larghezza;
}

QString CodiceImportato(const QVariant &cella)
{
    // The cut comes before the removal, so apostrophes count toward the width: at width 30, an
    // apostrophe followed by 30 characters gives 29.
    QString codice = TrimBlanks(NullStr(cella)).left(LarghezzaCodiceArticolo());
    codice.remove(QLatin1Char('\''));
    return codice;
}

QVariant CellaRegola(const Recordset &rs, const QVariant &posizione)
{
    if (posizione.typeId() == QMetaType::Int) {
        const int i = posizione.toInt();
        if (i < 0 || i >= rs.fieldCount())
            throw AppError(Errori::kIndiceFuoriIntervallo);
        return rs.Value(i);
    }
    double n = 0;
    // A Null, blank or non-numeric position is a type mismatch, not column 0. Halves then round
    // away from zero, so "2,5" means position 3.
    if (!NumeroCella(posizione, n))
        throw tipoNonCorrispondente();
    const long i = std::lround(n);
    if (i < 0 || i >= rs.fieldCount())
        throw AppError(Errori::kIndiceFuoriIntervallo);
    return rs.Value(int(i));
}

bool NumeroCella(const QVariant &cella, double &numero)
{
    numero = 0;
    if (cella.isNull())
        return false;
    // Currency is a registered type with no case of its own in the switch below, so it is
    // recognised first.
    if (cella.userType() == qMetaTypeId<Currency>()) {
        numero = cella.value<Currency>().toDouble();
        return true;
    }
    switch (cella.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        numero = cella.toDouble();
        return std::isfinite(numero);
    case QMetaType::Bool:
        // True counts as -1, the database's own form of a yes.
        numero = cella.toBool() ? -1 : 0;
        return true;
    default:
        break;
    }
    const QString testo = cella.toString().trimmed();
    if (testo.isEmpty())
        return false;
    static const QLocale italiano(QLocale::Italian, QLocale::Italy);
    static const QLocale c = QLocale::c();
    bool ok = false;
    // The Italian reading must come first: "1.234" is taken as 1234, and only text it refuses,
    // such as "12.5", is tried with a decimal point.
    numero = italiano.toDouble(testo, &ok);
    if (!ok)
        numero = c.toDouble(testo, &ok);
    if (!ok || !std::isfinite(numero)) {
        numero = 0;
        return false;
    }
    return true;
}

QString TestoNumero(double numero)
{
    // Scaling by 10000 keeps four decimals: 12.34567 becomes 12.3457.
    return NullStr(QVariant(std::round(numero * 10000.0) / 10000.0));
}

void LeggiAnteprima(Recordset &rs, const ImporterPreset &preset, std::vector<RigaAnteprima> &righe,
                    const std::function<bool(int)> &avanzamento)
{
    // Rows are appended to whatever the caller's vector already holds.
    const PresetFields &r = preset.Campi;
    // Every rule the preview shows must be there: missing ones stop it at once.
    const PresetField &codice = r.Item(QStringLiteral("AR_CODICE"));
    const PresetField &descrizione = r.Item(QStringLiteral("AR_DESCRIZIONE"));
    const PresetField &barcode = r.Item(QStringLiteral("AR_BARCODE"));
    const PresetField &iva = r.Item(QStringLiteral("AR_IVA"));
    const PresetField &cat1 = r.Item(QStringLiteral("AR_CAT1"));
    const PresetField &cat2 = r.Item(QStringLiteral("AR_CAT2"));
    const PresetField &costo = r.Item(QStringLiteral("AR_COSTO"));
    const PresetField &prezzo = r.Item(QStringLiteral("AR_P1"));
    const PresetField &quantita = r.Item(QStringLiteral("QUANTITA"));

    // The preview tells a column rule by the upper-case op only.
    auto colonna = [](const PresetField &f) { return f.FieldOp == QLatin1String("V"); };
    auto testo = [&](const PresetField &f) {
        return colonna(f) ? NullStr(CellaRegola(rs, f.FieldValue)) : NullStr(f.FieldValue);
    };
    auto numero = [&](const PresetField &f, const QVariant &v) {
        double n = 0;
        // A blank cell shows as empty text, keeping it distinct from a real 0.
        if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()))
            return QString();
        if (!NumeroCella(v, n)) {
            if (!colonna(f))
                return TestoNumero(ValNum(v));
            throw tipoNonCorrispondente();
        }
        return TestoNumero(n);
    };

    int numeroRecord = 0;
    for (; !rs.Eof(); rs.MoveNext()) {
        ++numeroRecord;
        // Asked at records 500, 1000 and so on, before that record is read: a stop at 500 leaves
        // it out and skips the closing call.
        if (avanzamento && numeroRecord % kPassoAvanzamento == 0 && !avanzamento(numeroRecord))
            return;
        // Counting starts at 1, so a value of 2 skips one record, while 0 and 1 skip none.
        if (numeroRecord < preset.FileHasHeading)
            continue;
        // Code, description and quantity are read as column positions whatever their rule's op.
        const QVariant cellaCodice = CellaRegola(rs, codice.FieldValue);
        const QString descr = NullStr(CellaRegola(rs, descrizione.FieldValue));
        if (NullStr(cellaCodice).isEmpty() || descr.isEmpty())
            continue;

        RigaAnteprima riga;
        riga.Codice = CodiceImportato(cellaCodice);
        riga.Barcode = testo(barcode);
        riga.Descrizione = descr;
        riga.CodIva = testo(iva);
        riga.Cm1 = testo(cat1);
        riga.Cm2 = testo(cat2);

        if (colonna(costo)) {
            const QVariant p = CellaRegola(rs, costo.FieldValue);
            // Null means the rule line had no discount part; a part present but empty selects
            // column 0 instead.
            if (costo.FieldValue2.isNull()) {
                riga.Costo = numero(costo, p);
            } else {
                double base = 0, sconto = 0;
                if (!p.isNull() && !NumeroCella(p, base) && !NullStr(p).trimmed().isEmpty())
                    throw tipoNonCorrispondente();
                const QVariant d = CellaRegola(rs, costo.FieldValue2.toString().isEmpty() ? QVariant(0)
                                                                                          : costo.FieldValue2);
                if (!d.isNull() && !NumeroCella(d, sconto) && !NullStr(d).trimmed().isEmpty())
                    throw tipoNonCorrispondente();
                // The discount is a percentage: 200 with 15 gives 170, and a blank discount leaves
                // the price whole. A blank price gives no cost, though its discount cell has still
                // been checked.
                riga.Costo = NullStr(p).trimmed().isEmpty() ? QString() : TestoNumero(base - base * sconto / 100.0);
            }
        } else {
            riga.Costo = TestoNumero(ValNum(costo.FieldValue));
        }
        riga.Prezzo = colonna(prezzo) ? numero(prezzo, CellaRegola(rs, prezzo.FieldValue))
                                      : TestoNumero(ValNum(prezzo.FieldValue));
        const QVariant q = CellaRegola(rs, quantita.FieldValue);
        // Only Null becomes "0"; other contents pass as text, with no numeric check.
        riga.Quantita = q.isNull() ? QStringLiteral("0") : NullStr(q);
        righe.push_back(std::move(riga));
    }
    // The closing call reports the full count, skipped records included, and its answer is
    // ignored.
    if (avanzamento)
        avanzamento(numeroRecord);
}
