// The supplier-list import window: the user picks a preset of importer.ini,
// chooses the supplier's file, sees its rows in the preview grid and starts
// the run that brings every listed article into ARTICOLI. A completed run
// hides the window with the tag "OK", and the document window that opened
// it takes the preview rows as new document rows; the cancel button hides it
// with the tag "" (and, while a preview or a run is going, stops it).
#pragma once

#include "lists/ImporterAnteprima.h"
#include "lists/ImporterPreset.h"

#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

struct AppContext;
class DbConnection;
class QComboBox;
class QListWidget;
class QProgressBar;
class Label_Bexa;
class iGrid;
class vkMultiButton;

class frmImportaLista : public QDialog
{
    Q_OBJECT
public:
    explicit frmImportaLista(AppContext &ctx, QWidget *parent = nullptr);
    ~frmImportaLista() override;

    // "OK" after a completed run, "" after the cancel button; unchanged
    // otherwise.
    QString tag() const { return m_tag; }
    // The preview grid: CODICE, BARCODE, DESCRIZIONE, CODIVA, REPARTO
    // (hidden), CM1, CM2, COSTO, PREZZO, QUANTITA.
    iGrid &Griglia() const { return *iGridAnteprima; }
    // The preview's rows as the grid shows them, in its order.
    const std::vector<RigaAnteprima> &Anteprima() const { return m_anteprima; }
    // The chosen file, "" until one has been chosen.
    QString FileScelto() const { return m_file; }
    // The program's VAT code for a preview row's CODIVA value: a column
    // rule shows the supplier's own value, which goes through the loaded
    // preset's associations (those learned by the run included); a literal
    // rule's value is a code already. "" when no association knows the value.
    QString CodiceIvaDocumento(const QString &valore) const;

    // The file-open dialog: title and filter in, chosen path out ("" when
    // cancelled). Tests put their own in its place.
    using ScegliFile = std::function<QString(QWidget *owner, const QString &titolo, const QString &filtro,
                                             const QString &cartella)>;
    static void SetScegliFile(ScegliFile f);
    // The choosers the run and the department look-up use when nothing in
    // the files answers: the VAT code for a supplier's value (given the
    // article's description and the value; "" for none) and the department
    // of a supplier's code (-1 for none).
    using ScegliCodiceIva = std::function<QString(QWidget *owner, const QString &articolo, const QString &valore)>;
    static void SetScegliCodiceIva(ScegliCodiceIva f);
    using ScegliRepartoFn = std::function<int(QWidget *owner, const QString &codice)>;
    static void SetScegliReparto(ScegliRepartoFn f);

    // The dialog's filter text ("Listini|*.xls;*.xlsx|Tutti|*.*") as the Qt
    // file dialog writes it ("Listini (*.xls *.xlsx);;Tutti (*.*)").
    static QString FiltroQt(const QString &filtro);

    // Public operations the window offers to other code.
    void Mostra();
    int DecodificaReparto(const QString &codice);
    QString IncrementeNumeratoreSpec(const QString &base);
    QString CreaIdSpec1(const QString &descrizione);
    QString CreaIdSpec2(const QString &descrizione);
    QString CodiceSp1(const QString &descrizione);
    QString CodiceSp2(const QString &descrizione);

public slots:
    void cbPreset_Click();
    void cmdSeleziona_Click();
    void cmdAvvia_Click();
    void cmdAnnulla_Click();
    // Escape: cancels, or stops what is going.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void creaControlli();
    void Form_Load();
    void avvia();
    void seleziona();
    bool avanzamento(int letti);
    void inCorso(bool si);
    void aggiungiRighe();
    QString creaIdSpec(int livello);
    bool sorgenteTenutaValida() const;
    void lasciaSorgente();
    QString codiceSp(int livello, const QString &descrizione);

    AppContext &m_ctx;
    QString m_tag;
    QString m_file;
    ImporterPreset m_preset;
    bool m_lavoro = false;      // a preview or a run is going
    bool m_ferma = false;       // the user asked to stop it
    int m_totale = 0;           // records of the source, for the progress bar
    QStringList m_righeDaMostrare;
    QElapsedTimer m_orologio;   // since the window was last brought up to date
    // The source the preview loaded, kept for the run so the file is read
    // once: its table, and the file as it was then (a file changed since is
    // read again).
    std::unique_ptr<DbConnection> m_sorgente;
    QString m_tabellaSorgente;
    std::vector<RigaAnteprima> m_anteprima;
    struct ImprontaFile
    {
        qint64 dimensione = -1;
        QDateTime modificato, cambiato;
        bool operator==(const ImprontaFile &o) const
        {
            return dimensione == o.dimensione && modificato == o.modificato && cambiato == o.cambiato;
        }
    } m_impronta;
    static ImprontaFile improntaDi(const QString &percorso);

    Label_Bexa *Label0 = nullptr;
    QComboBox *cbPreset = nullptr;
    vkMultiButton *cmdSeleziona = nullptr;
    iGrid *iGridAnteprima = nullptr;
    QListWidget *Lista = nullptr;
    QProgressBar *pbAvanzamento = nullptr;
    vkMultiButton *cmdAvvia = nullptr;
    vkMultiButton *cmdAnnulla = nullptr;
};
