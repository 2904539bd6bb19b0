// The presets of the supplier-list import, kept in importer.ini of the data
// folder: the list of presets, one loaded preset (the kind of source, its
// table, heading row, file filter, the field rules and the VAT associations)
// and the few values the import writes back (a learned VAT association, a
// supplier's department in DecodificaReparto.txt).
//
// Plain classes: the import window and the article update read them, the
// tests drive them without widgets.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <utility>
#include <vector>

// One rule of a preset: where the article field `FieldName` takes its value
// from. Op "V" (the run accepts either case) reads the source column whose
// position from 0 is FieldValue; any other op makes FieldValue the value
// itself. FieldValue2 (the discount column of a cost rule) and FieldValue3
// are Null when the line did not have them.
struct PresetField
{
    QString FieldName;
    QString FieldOp;
    QVariant FieldValue;
    QVariant FieldValue2;
    QVariant FieldValue3;

    bool colonna() const { return FieldOp.compare(QLatin1String("V"), Qt::CaseInsensitive) == 0; }
};

// A keyed list in the order of insertion: keys compare without regard to
// letter case, a key already present is refused (AppError 457), a position
// from 1 beyond the count or an unknown key is an error (AppError 5 / 9).
template <class T> class ListaChiavi
{
public:
    int Count() const { return int(m_voci.size()); }
    const T &Item(int posizione) const;
    const T &Item(const QString &chiave) const;
    // The entry of `chiave`, nullptr when missing.
    const T *Trova(const QString &chiave) const;
    bool Contiene(const QString &chiave) const { return Trova(chiave) != nullptr; }
    void Remove(int posizione);
    void Remove(const QString &chiave);
    typename std::vector<T>::const_iterator begin() const { return m_voci.begin(); }
    typename std::vector<T>::const_iterator end() const { return m_voci.end(); }

protected:
    const T &aggiungi(const QString &chiave, T voce);

private:
    int indice(const QString &chiave) const;
    std::vector<QString> m_chiavi;
    std::vector<T> m_voci;
};

class PresetFields : public ListaChiavi<PresetField>
{
public:
    const PresetField &Add(const QString &FieldName, const QString &FieldOp, const QVariant &FieldValue,
                           const QVariant &FieldValue2 = QVariant(), const QVariant &FieldValue3 = QVariant());
};

// One VAT association: the VAT value as the supplier writes it, and the
// program's VAT code (IV_CODICE) it stands for.
class IvaAssociation
{
public:
    QString Key;
    QString Value() const { return m_value; }
    void SetValue(const QString &v) { m_value = v; }

private:
    QString m_value;
};

class IvaAssociations : public ListaChiavi<IvaAssociation>
{
public:
    const IvaAssociation &Add(const QString &Key, const QString &Value);
};

// One loaded preset.
struct ImporterPreset
{
    int Numero = 0;            // n of its PRESETn key; 0 until one is loaded
    QString Sezione;           // the section that holds it
    QString FileType = QStringLiteral("XLS");
    QString FileTable = QStringLiteral("Sheet1$");
    QString FileSeparator;
    int FileHasHeading = 0;
    QString FileFilter = QStringLiteral("*.*");
    PresetFields Campi;
    IvaAssociations Iva;

    bool caricato() const { return Numero > 0; }
};

// The sections, keys and limits of importer.ini.
namespace ImporterIni {
inline constexpr const char *kSezionePreset = "PRESET";
inline constexpr int kMaxPreset = 20;
inline constexpr int kMaxCampi = 24;
inline constexpr int kMaxIva = 20;
}

// Full path of importer.ini in the data folder `percorsoDati`.
QString PercorsoImporter(const QString &percorsoDati);

// The presets to offer: display name and n, for every PRESETn (1..20) that
// is not empty, in the order of n.
QList<std::pair<QString, int>> ElencoPreset(const QString &fileIni);

// Loads preset n. Lines of fewer than three parts are skipped; a rule for a
// target already present, a VAT line without its code and a VAT value
// already present are skipped as well (the first one counts). VAT lines are
// read until the first empty one.
ImporterPreset CaricaPreset(const QString &fileIni, int n);

// Whether a value can be written into a comma-separated line of a text
// settings file: no comma, no line break, no NUL.
bool ValoreScrivibile(const QString &valore);

// Adds a learned association to the loaded preset and writes it under the
// first free IVA_n key of the preset's section (reading stops at the first
// empty key, so the new line is read back next time). A value that cannot
// be written back into a line is kept for this run only; false then, or when
// all twenty keys are taken.
bool AggiungiAssociazioneIva(const QString &fileIni, ImporterPreset &preset, const QString &valore,
                             const QString &codice);

// The department of a supplier's code, from DecodificaReparto.txt in the
// program folder (created empty when missing): lines "code,number", the
// first whose code equals `codice` in upper case wins. Without a line,
// `scegli` asks the user (-1 for no choice); a choice is appended as a new
// line (unless the code could not be read back from a line: then it only
// answers) and returned. -1 when nothing was chosen.
using SceltaReparto = std::function<int(const QString &codice)>;
int DecodificaReparto(const QString &cartellaProgramma, const QString &codice, const SceltaReparto &scegli);
inline constexpr const char *kFileDecodificaReparto = "DecodificaReparto.txt";

// The next code of a two-character counter 0-9 then A-Z ("" gives "01",
// "09" "0A", "0Z" "10", "9Z" "A0"). An exhausted counter ("ZZ") calls
// `esaurito` and gives "".
QString IncrementeNumeratoreSpec(const QString &base, const std::function<void()> &esaurito);
