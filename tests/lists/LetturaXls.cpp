// Readings of workbooks by libfreexl, xlrd and LibreOffice for the tests, and
// a workbook reader for ApriConnessione over libfreexl.
#include "LetturaXls.h"

#include "data/modAdoCommon.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <freexl.h>

// Gives tests and the registered reader a lookup that accepts any coordinates: an index that is
// negative or past the end yields an empty cell instead of failing. The width is checked against
// row r itself, so rows of unequal length are handled too.
const CellaLetta &FoglioLetto::cella(int r, int c) const
{
    // Static because the function returns a reference, which must outlive the call; all misses
    // share this one object.
    static const CellaLetta vuota;
    if (r < 0 || r >= righe.size() || c < 0 || c >= righe[r].size())
        return vuota;
    return righe[r][c];
}

// Walks every sheet cell by cell through one freexl handle. A false return leaves the reason in
// errore, and on a cell failure fogli still holds the sheets completed before it.
bool LeggiConFreexl(const QString &path, QVector<FoglioLetto> &fogli, QString &errore)
{
    fogli.clear();
    const void *h = nullptr;
    int rc = freexl_open(QFile::encodeName(path).constData(), &h);
    if (rc != FREEXL_OK) {
        errore = QStringLiteral("freexl_open: ") + QString::number(rc);
        return false;
    }
    unsigned int n = 0;
    freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &n);
    for (unsigned int s = 0; s < n; ++s) {
        FoglioLetto f;
        const char *nome = nullptr;
        freexl_get_worksheet_name(h, quint16(s), &nome);
        f.nome = QString::fromUtf8(nome);
        // The dimension and cell calls below take no sheet argument and act on the active sheet,
        // so this selection has to come first.
        freexl_select_active_worksheet(h, quint16(s));
        unsigned int righe = 0;
        unsigned short colonne = 0;
        freexl_worksheet_dimensions(h, &righe, &colonne);
        // Resizing fills the grid with default cells, which are already Vuota; the switch below
        // only has to touch cells that hold something.
        f.righe.resize(int(righe));
        for (unsigned int r = 0; r < righe; ++r) {
            f.righe[int(r)].resize(colonne);
            for (unsigned short c = 0; c < colonne; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK) {
                    errore = QStringLiteral("freexl_get_cell_value");
                    // The handle belongs to this function, so the early exit must close it just as
                    // the normal end does.
                    freexl_close(h);
                    return false;
                }
                CellaLetta &cl = f.righe[int(r)][c];
                switch (v.type) {
                case FREEXL_CELL_INT:
                    cl.tipo = CellaLetta::Numero;
                    // Integers are widened to double, so a stored 5 and a stored 5.0 give the same
                    // CellaLetta.
                    cl.numero = v.value.int_value;
                    break;
                case FREEXL_CELL_DOUBLE:
                    cl.tipo = CellaLetta::Numero;
                    cl.numero = v.value.double_value;
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                // freexl hands dates and times over as formatted strings, so they become Testo
                // here, whereas LeggiConXlrd leaves such cells Vuota.
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    cl.tipo = CellaLetta::Testo;
                    // The text is owned by the freexl handle; fromUtf8 copies it, so the result
                    // stays valid after freexl_close.
                    cl.testo = QString::fromUtf8(v.value.text_value);
                    break;
                default:
                    break;
                }
            }
        }
        fogli.append(f);
    }
    freexl_close(h);
    return true;
}

QString PythonConXlrd()
{
    // Tries the system interpreter first, then whichever python3 the PATH finds. A candidate
    // counts only if it can really import xlrd; one that doesn't start, crashes or takes over 30
    // seconds is passed over.
    for (const QString &p : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess pr;
        pr.start(p, {QStringLiteral("-c"), QStringLiteral("import xlrd")});
        if (pr.waitForFinished(30000) && pr.exitStatus() == QProcess::NormalExit && pr.exitCode() == 0)
            return p;
    }
    return QString();
}

bool LeggiConXlrd(const QString &path, QVector<FoglioLetto> &fogli, QString &errore)
{
    fogli.clear();
    const QString python = PythonConXlrd();
    if (python.isEmpty()) {
        errore = QStringLiteral("xlrd non disponibile");
        return false;
    }
    // Prints one JSON array of sheets, each cell being the triple type, value, format string.
    // formatting_info is needed because xf_list and format_map are filled only with it. Values are
    // sent for types 1 (text) and 2 (number); other types send null.
    static const char *script = R"PY(
import sys, json, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
out = []
for s in b.sheets():
    rows = []
    for r in range(s.nrows):
        row = []
        for c in range(s.ncols):
            cell = s.cell(r, c)
            fmt = b.format_map[b.xf_list[cell.xf_index].format_key].format_str
            row.append([cell.ctype, cell.value if cell.ctype in (1, 2) else None, fmt])
        rows.append(row)
    out.append({"name": s.name, "rows": rows})
sys.stdout.write(json.dumps(out))
)PY";
    QProcess pr;
    pr.start(python, {QStringLiteral("-c"), QString::fromUtf8(script), path});
    // Waits up to ten minutes; a Python exception gives a nonzero exit code, and its traceback
    // becomes errore.
    if (!pr.waitForFinished(600000) || pr.exitCode() != 0) {
        errore = QString::fromUtf8(pr.readAllStandardError());
        return false;
    }
    const QJsonArray a = QJsonDocument::fromJson(pr.readAllStandardOutput()).array();
    for (const QJsonValue &fv : a) {
        FoglioLetto f;
        f.nome = fv[QStringLiteral("name")].toString();
        for (const QJsonValue &rv : fv[QStringLiteral("rows")].toArray()) {
            QVector<CellaLetta> riga;
            for (const QJsonValue &cv : rv.toArray()) {
                const QJsonArray t = cv.toArray();
                CellaLetta cl;
                // Set before the type is looked at, so a date or blank cell keeps its number
                // format though it stays Vuota.
                cl.formato = t.at(2).toString();
                if (t.at(0).toInt() == 1) {
                    cl.tipo = CellaLetta::Testo;
                    cl.testo = t.at(1).toString();
                } else if (t.at(0).toInt() == 2) {
                    cl.tipo = CellaLetta::Numero;
                    cl.numero = t.at(1).toDouble();
                }
                riga.append(cl);
            }
            f.righe.append(riga);
        }
        fogli.append(f);
    }
    return true;
}

// False has two meanings: with manca true soffice was not found and errore is untouched; with
// manca false the conversion failed and errore takes the process output.
bool LeggiConLibreOffice(const QString &path, QStringList &csvPerFoglio, bool &manca, QString &errore)
{
    csvPerFoglio.clear();
    manca = QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty();
    if (manca)
        return false;
    // Holds both the profile and the CSV files and is deleted on return, so their text must be
    // read into csvPerFoglio before then.
    QTemporaryDir dir;
    // Its own profile, so a running office or a first-start wizard never interferes.
    const QString profilo = QStringLiteral("-env:UserInstallation=file://") + dir.path() + QStringLiteral("/profilo");
    QProcess pr;
    pr.setWorkingDirectory(dir.path());
    // Filter options: comma, quote, UTF-8, from line 1 ... and -1 for one
    // file per sheet.
    pr.start(QStringLiteral("soffice"),
             {profilo, QStringLiteral("--headless"), QStringLiteral("--convert-to"),
              QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1"),
              QStringLiteral("--outdir"), dir.path(), path});
    if (!pr.waitForFinished(600000) || pr.exitCode() != 0) {
        errore = QString::fromUtf8(pr.readAllStandardError());
        return false;
    }
    QDir d(dir.path());
    // Only the last suffix is dropped: "a.b.xls" gives "a.b". The wildcard after it catches the
    // sheet name that soffice adds to each file.
    const QString base = QFileInfo(path).completeBaseName();
    QStringList files = d.entryList({base + QStringLiteral("*.csv")}, QDir::Files, QDir::Name);
    // A zero exit code does not prove that anything was converted, so the lack of output files is
    // treated as a failure, with both streams as the explanation.
    if (files.isEmpty()) {
        errore = QString::fromUtf8(pr.readAllStandardOutput() + pr.readAllStandardError());
        return false;
    }
    for (const QString &f : files) {
        QFile file(d.filePath(f));
        file.open(QIODevice::ReadOnly);
        csvPerFoglio.append(QString::fromUtf8(file.readAll()));
    }
    return true;
}

void RegistraLettoreXlsDiProva()
{
    // The callback loads the whole workbook first, then creates and fills one table per sheet
    // through conn; the fourth argument is ignored.
    RegistraLettoreOrigine(TipoConnessione::Excel97, [](DbConnection &conn, const QString &path, bool header,
                                                         const QString &, QString &error) {
        QVector<FoglioLetto> fogli;
        if (!LeggiConFreexl(path, fogli, error))
            return false;
        for (const FoglioLetto &f : fogli) {
            // The first row can stand for the sheet's width because LeggiConFreexl makes all rows
            // of a sheet equally wide. Sheets without columns get no table.
            const int colonne = f.righe.isEmpty() ? 0 : f.righe[0].size();
            if (colonne == 0)
                continue;
            QStringList nomi;
            for (int c = 0; c < colonne; ++c) {
                // Only text serves as a name: a header row of "Nome" and the number 12 gives
                // columns "Nome" and "F2", since a numeric cell has an empty testo.
                QString n = header ? f.cella(0, c).testo : QString();
                if (n.isEmpty())
                    n = QStringLiteral("F") + QString::number(c + 1);
                // Quotes inside a name are doubled to keep the SQL identifier whole: a"b becomes
                // "a""b".
                nomi.append(QLatin1Char('"') + QString(n).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'));
            }
            // Sheets are tables named as spreadsheet drivers name them.
            const QString tabella = QLatin1Char('"') + f.nome + QStringLiteral("$\"");
            if (!conn.execute(QStringLiteral("CREATE TABLE ") + tabella + QStringLiteral(" (") + nomi.join(QStringLiteral(", ")) + QStringLiteral(")")))
                return false;
            QStringList segni;
            for (int c = 0; c < colonne; ++c)
                segni.append(QStringLiteral("?"));
            // One statement serves all rows of the sheet; three columns give VALUES (?,?,?), and
            // the cell contents travel as parameters, never as SQL text.
            const QString ins = QStringLiteral("INSERT INTO ") + tabella + QStringLiteral(" VALUES (") + segni.join(QLatin1Char(',')) + QStringLiteral(")");
            // Starts at 1 when row 0 has been used for the names, otherwise at 0 so that the first
            // row is kept as data.
            for (int r = header ? 1 : 0; r < f.righe.size(); ++r) {
                QVariantList valori;
                for (int c = 0; c < colonne; ++c) {
                    const CellaLetta &cl = f.cella(r, c);
                    // Numbers stay doubles and text stays strings; an empty cell is passed as an
                    // invalid QVariant, which keeps it distinct from 0 and "".
                    valori.append(cl.tipo == CellaLetta::Numero ? QVariant(cl.numero)
                                  : cl.tipo == CellaLetta::Testo ? QVariant(cl.testo) : QVariant());
                }
                if (!conn.execute(ins, valori))
                    return false;
            }
        }
        return true;
    });
}
