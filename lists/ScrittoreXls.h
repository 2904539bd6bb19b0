// A small writer of Excel 97-2003 workbooks (.xls): one or more sheets, each a
// table whose first row holds the column names, typed by column (text,
// floating-point number, money amount). Rows are encoded as they arrive; the
// file is put in place only when the whole workbook has been written, so a
// failed save never leaves half a file where the old one was.
//
// The format holds at most 65,536 rows per sheet. A table that grows past
// that continues on further sheets named after the first one ("DATA_2",
// "DATA_3" ...), each again with the header row, so every row is kept and the
// workbook still opens in any spreadsheet program.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <vector>

enum class TipoColonna {
    Testo,    // text; an empty value leaves the cell empty
    Numero,   // floating-point number
    Valuta,   // money amount: a number shown with the "#,##0.00" format
};

class ScrittoreXls
{
public:
    // Rows per sheet the format allows, the header row included.
    static constexpr int kRighePerFoglio = 65536;
    // Columns per sheet the format allows.
    static constexpr int kColonneMassime = 256;
    // Longest text a cell holds; longer texts are cut.
    static constexpr int kTestoMassimo = 32767;

    ScrittoreXls();

    // Starts a new table on a new sheet. False (with the reason in error())
    // when the name is not a valid sheet name, is already used, or there are
    // no columns or too many.
    bool AggiungiFoglio(const QString &nome, const QStringList &intestazioni, const QVector<TipoColonna> &tipi);
    // Appends one row to the current table: one value per column (missing
    // values are empty, extra ones ignored). A Null value leaves the cell
    // empty; a value that a number column cannot read as a number is kept as
    // text rather than lost.
    void AggiungiRiga(const QVector<QVariant> &valori);
    // Writes the workbook to `path` (a temporary file in the same folder,
    // renamed over the old file only when complete). False with the reason
    // in `error`.
    bool Salva(const QString &path, QString &error);

    // Names of the sheets written so far, continuation sheets included.
    QStringList fogli() const;
    QString error() const { return m_errore; }

    // The workbook stream alone and the compound file around a stream, for
    // the save and for the checks of the format.
    QByteArray flussoWorkbook() const;
    static QByteArray fileComposto(const QByteArray &workbook);

private:
    struct Foglio
    {
        QString nome;
        QByteArray celle;   // the cell records, already encoded
        int righe = 0;      // rows written, header included
        int colonne = 0;
    };

    void nuovoFoglio(const QString &nome);
    void scriviTesto(int riga, int colonna, const QString &testo);
    void scriviNumero(int riga, int colonna, double valore, quint16 xf);
    quint32 indiceStringa(const QString &testo);

    QString m_nomeTabella;
    QStringList m_intestazioni;
    QVector<TipoColonna> m_tipi;
    int m_continuazioni = 0;
    std::vector<Foglio> m_fogli;
    QHash<QString, quint32> m_indiceSst;
    QStringList m_sst;
    quint32 m_totaleStringhe = 0;
    QString m_errore;
};
