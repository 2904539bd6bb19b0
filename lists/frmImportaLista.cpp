// The supplier-list import window.
#include "lists/frmImportaLista.h"

#include "controls/forms/Forms.h"
#include "data/Riporta.h"
#include "data/modAdoCommon.h"
#include "data/modGlobal.h"
#include "data/modLingua.h"
#include "lists/ImporterAggiorna.h"
#include "lists/ImporterAnteprima.h"
#include "lists/ImporterSorgente.h"
#include "platform/AppPaths.h"
#include "platform/MsgBox.h"
#include "platform/iGrid.h"
#include "shell/DialoghiFile.h"
#include "shell/UniStrings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFileDialog>
#include <QInputDialog>
#include <QListWidget>
#include <QProgressBar>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Used both as the dialog's object name and as the window name given to Riporta.
const QString kFinestra = QStringLiteral("frmImportaLista");
// The place texts of the two commands' error reports.
const QString kLuogoSeleziona = QStringLiteral("in frmImportaArrivi.cmdSeleziona");
const QString kLuogoAvvia = QStringLiteral("in frmImportaArrivi.cmdAvvia");

// Client area of the 9525 x 6870 twips window, without its frame.
constexpr int kLarghezzaTwips = 9405;
constexpr int kAltezzaTwips = 6420;
// Above this number of lines aggiungiRighe scrolls the list to its end.
constexpr int kRigheListaVisibili = 8;
// Upper limit for the lines kept in the list, applied to the waiting lines and to the list itself.
constexpr int kRigheListaTenute = 1000;
// Shortest time in milliseconds between two refreshes by avanzamento.
constexpr int kAggiornaOgniMs = 100;

// The replaceable choosers. An empty function means that the window uses its own dialog from this
// file instead.
struct Scelte
{
    frmImportaLista::ScegliFile file;
    frmImportaLista::ScegliCodiceIva iva;
    frmImportaLista::ScegliRepartoFn reparto;
};

// One set for the whole process, built at the first call, so a chooser can be set before a window
// exists and then applies to all of them.
Scelte &scelte()
{
    static Scelte s;
    return s;
}

// The filter must already be in Qt's form. Cancelling gives an empty string, which
// cmdSeleziona_Click takes as no choice.
QString scegliFilePredefinito(QWidget *owner, const QString &titolo, const QString &filtro, const QString &cartella)
{
    return QFileDialog::getOpenFileName(owner, titolo, cartella, filtro);
}

// The chooser of a VAT code: the program's codes, each entry ending with
// its code in its last five characters.
QString scegliIvaPredefinito(AppContext &ctx, QWidget *owner, const QString &articolo, const QString &valore)
{
    Recordset rs;
    QStringList voci;
    if (ApriRecordset(ctx, rs, QStringLiteral("SELECT IV_CODICE, IV_DESCRIZIONE FROM IVA ORDER BY IV_CODICE")))
        for (; !rs.Eof(); rs.MoveNext())
            voci << rs.Str(1).trimmed().left(40) + QStringLiteral(" - ")
                        + rs.Str(0).trimmed().rightJustified(5, QLatin1Char(' '));
    // A failed query and an empty table both end here, without a dialog that would have nothing to
    // offer.
    if (voci.isEmpty())
        return QString();
    bool ok = false;
    const QString scelta = QInputDialog::getItem(
        owner, QStringLiteral("Codice IVA"),
        QStringLiteral("Articolo: ") + articolo + QStringLiteral("\nAliquota del listino: ") + valore
            + QStringLiteral("\nScegliere il codice IVA:"),
        voci, 0, false, &ok);
    // The code is cut back out of the entry text: code "22" was padded to "   22", so the last
    // five characters trimmed give "22" again. Cancelling gives an empty string.
    return ok ? scelta.right(5).trimmed() : QString();
}

// Gives the chosen department number, or -1 when there is none to offer or the user cancels.
int scegliRepartoPredefinito(AppContext &ctx, QWidget *owner, const QString &codice)
{
    Recordset rs;
    QStringList voci;
    QList<int> numeri;
    if (ApriRecordset(ctx, rs,
                      QStringLiteral("SELECT DISTINCT IV_REPARTO FROM IVA WHERE IV_REPARTO IS NOT NULL ORDER BY 1")))
        for (; !rs.Eof(); rs.MoveNext()) {
            // numeri and voci grow together, so one index serves both lists.
            numeri << int(rs.Long(0));
            voci << QStringLiteral("Reparto ") + QString::number(numeri.last());
        }
    if (voci.isEmpty())
        return -1;
    bool ok = false;
    const QString scelta = QInputDialog::getItem(owner, QStringLiteral("Reparto"),
                                                 QStringLiteral("Reparto del codice ") + codice + QLatin1Char(':'),
                                                 voci, 0, false, &ok);
    // The position of the chosen text leads back to the number: with departments 1, 3 and 7,
    // "Reparto 3" is at index 1 and gives 3. A text not found gives index -1 and so the default
    // -1.
    return ok ? numeri.value(voci.indexOf(scelta), -1) : -1;
}

} // namespace

// Setting an empty function with any of these three setters brings the built-in dialog back.
void frmImportaLista::SetScegliFile(ScegliFile f) { scelte().file = std::move(f); }
void frmImportaLista::SetScegliCodiceIva(ScegliCodiceIva f) { scelte().iva = std::move(f); }
void frmImportaLista::SetScegliReparto(ScegliRepartoFn f) { scelte().reparto = std::move(f); }

QString frmImportaLista::FiltroQt(const QString &filtro) { return FiltroDialogo(filtro); }

// The controls must exist before Form_Load, which fills the preset box and adds the grid's
// columns.
frmImportaLista::frmImportaLista(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(kFinestra);
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(Pixel(kLarghezzaTwips), Pixel(kAltezzaTwips));
    creaControlli();
    Riporta(u"Form_Load", kFinestra, [&] { Form_Load(); });
}

frmImportaLista::~frmImportaLista() = default;

// Takes the marks by which a later change of the file is noticed. The metadata time is included
// because a file can be replaced while size and modification time stay equal. A file that does not
// exist gives the default value.
frmImportaLista::ImprontaFile frmImportaLista::improntaDi(const QString &percorso)
{
    const QFileInfo fi(percorso);
    ImprontaFile i;
    if (!fi.exists())
        return i;
    i.dimensione = fi.size();
    i.modificato = fi.lastModified();
    i.cambiato = fi.metadataChangeTime();
    return i;
}

// Tells whether avvia may reuse the records loaded by the preview. The tests on members come
// first, and the disk is asked only when they all hold.
bool frmImportaLista::sorgenteTenutaValida() const
{
    return m_sorgente && m_sorgente->isOpen() && !m_tabellaSorgente.isEmpty() && m_impronta.dimensione >= 0
           && improntaDi(m_file) == m_impronta;
}

// Connection, table name and file marks describe one loaded source and are dropped together. It
// may be called with nothing held. m_file is left alone, so avvia can load the same file again.
void frmImportaLista::lasciaSorgente()
{
    if (m_sorgente)
        m_sorgente->close();
    m_sorgente.reset();
    m_tabellaSorgente.clear();
    m_impronta = ImprontaFile();
}

// Builds the controls and connects them. The grid and the line list take the same rectangle: the
// preview shows in the grid, and a run lays the list over it.
void frmImportaLista::creaControlli()
{
    const QFont pulsanti = CarattereDesign();
    Label0 = Etichetta(this, "Label0", Twips(120, 120, 3495, 240), QStringLiteral("tipo di file"));
    // The leading :: reaches the helper function, since inside the class the name Lista means the
    // list widget.
    cbPreset = ::Lista(this, "cbPreset", Twips(120, 360, 3495, 315), false);
    cmdSeleziona = Pulsante(this, "cmdSeleziona", Twips(3735, 330, 1575, 375), QStringLiteral("seleziona"),
                            AspettoPulsante::Windows32bit, pulsanti);
    iGridAnteprima = ::Griglia(this, "iGrid", Twips(120, 840, 9165, 4680));
    iGridAnteprima->SetCellsEditable(false);
    iGridAnteprima->SetRowMode(true);
    Lista = new QListWidget(this);
    Lista->setObjectName(QStringLiteral("Lista"));
    Lista->setGeometry(Twips(120, 840, 9165, 4680));
    Lista->setFont(Carattere());
    // Lets the view measure one line instead of all of them, which matters as lines are added
    // during a run.
    Lista->setUniformItemSizes(true);
    Lista->hide();
    pbAvanzamento = new QProgressBar(this);
    pbAvanzamento->setObjectName(QStringLiteral("pbAvanzamento"));
    pbAvanzamento->setGeometry(Twips(120, 5715, 5700, 300));
    pbAvanzamento->setFormat(QStringLiteral("%p%"));
    pbAvanzamento->hide();
    cmdAvvia = Pulsante(this, "cmdAvvia", Twips(6000, 5640, 1575, 495), QStringLiteral("avvia"),
                        AspettoPulsante::Windows32bit, pulsanti);
    cmdAnnulla = Pulsante(this, "cmdAnnulla", Twips(7710, 5640, 1575, 495), QStringLiteral("annulla"),
                          AspettoPulsante::WindowsXP, pulsanti);

    setTabOrder(cbPreset, cmdSeleziona);
    setTabOrder(cmdSeleziona, iGridAnteprima);
    setTabOrder(iGridAnteprima, cmdAvvia);
    setTabOrder(cmdAvvia, cmdAnnulla);

    // activated comes only from a choice by the user, also when the same entry is picked again.
    // Filling the box or setting its index in Form_Load therefore loads no preset.
    connect(cbPreset, QOverload<int>::of(&QComboBox::activated), this, [this] { cbPreset_Click(); });
    connect(cmdSeleziona, &vkMultiButton::Click, this, &frmImportaLista::cmdSeleziona_Click);
    connect(cmdAvvia, &vkMultiButton::Click, this, &frmImportaLista::cmdAvvia_Click);
    connect(cmdAnnulla, &vkMultiButton::Click, this, &frmImportaLista::cmdAnnulla_Click);
}

void frmImportaLista::Form_Load()
{
    SetCaptionW(this, QStringLiteral("Importazione lista articoli da file excel"));
    // Each entry carries its preset number as item data. cbPreset_Click loads by that number, not
    // by the position in the box.
    for (const auto &[nome, n] : ElencoPreset(PercorsoImporter(m_ctx.PercorsoDati)))
        cbPreset->addItem(nome, n);
    // Qt selects the first entry added to an empty box. Clearing that forces a real choice, which
    // both commands check through the index.
    cbPreset->setCurrentIndex(-1);

    iGrid &g = *iGridAnteprima;
    g.AddCol(QStringLiteral("CODICE"), Traduci(QStringLiteral("codice")));
    g.AddCol(QStringLiteral("BARCODE"), Traduci(QStringLiteral("barcode")));
    g.AddCol(QStringLiteral("DESCRIZIONE"), Traduci(QStringLiteral("descrizione")));
    g.AddCol(QStringLiteral("CODIVA"), Traduci(QStringLiteral("cod.IVA")));
    // The preview fills the other columns but writes no value in this one.
    g.AddCol(QStringLiteral("REPARTO"), Traduci(QStringLiteral("reparto")), iGridTextFlags::kHeaderLeft, -1, -1,
             false);
    g.AddCol(QStringLiteral("CM1"), QStringLiteral("cat.mer.1"));
    g.AddCol(QStringLiteral("CM2"), QStringLiteral("cat.mer.2"));
    g.AddCol(QStringLiteral("COSTO"), Traduci(QStringLiteral("costo")));
    g.AddCol(QStringLiteral("PREZZO"), Traduci(QStringLiteral("prezzo")));
    g.AddCol(QStringLiteral("QUANTITA"), Traduci(QStringLiteral("quant.")));
}

// Turns the VAT value read from the file into a code. Without a rule for AR_IVA the result is
// empty; with an op other than "V" the trimmed value is itself the code; with "V" it is looked up
// in the preset's associations.
QString frmImportaLista::CodiceIvaDocumento(const QString &valore) const
{
    const PresetField *regola = m_preset.Campi.Trova(QStringLiteral("AR_IVA"));
    if (!regola)
        return QString();
    // The preview marks a column rule by the upper-case op only.
    if (regola->FieldOp != QLatin1String("V"))
        return valore.trimmed();
    // Both sides are trimmed and put in upper case, so " std " finds the key "STD". The first
    // matching association wins, and no match gives an empty string.
    const QString cercato = valore.trimmed().toUpper();
    for (const IvaAssociation &a : m_preset.Iva)
        if (a.Key.trimmed().toUpper() == cercato)
            return a.Value().trimmed();
    return QString();
}

void frmImportaLista::cbPreset_Click()
{
    Riporta(u"cbPreset_Click", kFinestra, [&] {
        // The progress steps process events, so a handler can be entered while work is running;
        // m_lavoro keeps the preset from changing under it.
        if (m_lavoro)
            return;
        const int n = cbPreset->currentIndex() < 0 ? 0 : cbPreset->currentData().toInt();
        if (n < 1)
            return;
        // Another preset may read the file otherwise (heading, separator, sheet).
        lasciaSorgente();
        // The chosen file stays in m_file, so a start after a change of preset loads that file
        // again under the new one.
        m_preset = CaricaPreset(PercorsoImporter(m_ctx.PercorsoDati), n);
    });
}

// Switches the window between working and idle. m_totale must be set before the call with true,
// because the bar takes its range from it. The cancel button is left enabled on purpose, as it is
// the way to stop.
void frmImportaLista::inCorso(bool si)
{
    m_lavoro = si;
    // Cleared at both ends, so a stop asked for in one run does not reach the next.
    m_ferma = false;
    // An invalid clock makes the first avanzamento call refresh at once.
    m_orologio.invalidate();
    cbPreset->setEnabled(!si);
    cmdSeleziona->setEnabled(!si);
    cmdAvvia->setEnabled(!si);
    pbAvanzamento->setVisible(si);
    pbAvanzamento->setValue(0);
    // A range from 0 to 0 would turn the bar into Qt's busy animation, hence at least 1 for an
    // empty source.
    pbAvanzamento->setMaximum(std::max(1, m_totale));
}

// Progress callback of both the preview and the run: it refreshes the window and returns false
// once a stop was requested. A call 40 ms after the last refresh returns early, but one with letti
// equal to m_totale is drawn whatever the clock says.
bool frmImportaLista::avanzamento(int letti)
{
    // The window is brought up to date a few times a second, not at every
    // step: painting would cost more than the work.
    if (m_orologio.isValid() && m_orologio.elapsed() < kAggiornaOgniMs && letti < m_totale)
        return !m_ferma;
    m_orologio.start();
    // QProgressBar ignores a value beyond its maximum, so a count above the expected total is held
    // at the end.
    pbAvanzamento->setValue(std::min(letti, pbAvanzamento->maximum()));
    aggiungiRighe();
    // The cancel button stays live: a long list can be stopped.
    QApplication::processEvents();
    // Read after the events were processed, so a click on cancel handled just now already counts.
    return !m_ferma;
}

// Moves the waiting lines into the list. With 2500 waiting and 300 shown, the oldest 1500 waiting
// are dropped, 1000 are added, and the first 300 of the resulting 1300 are removed.
void frmImportaLista::aggiungiRighe()
{
    if (m_righeDaMostrare.isEmpty())
        return;
    // The list shows the latest lines; a long run keeps only its tail, so
    // lines that would go at once are never added.
    if (m_righeDaMostrare.size() > kRigheListaTenute)
        m_righeDaMostrare.erase(m_righeDaMostrare.begin(), m_righeDaMostrare.end() - kRigheListaTenute);
    Lista->addItems(m_righeDaMostrare);
    m_righeDaMostrare.clear();
    if (Lista->count() > kRigheListaTenute)
        Lista->model()->removeRows(0, Lista->count() - kRigheListaTenute);
    if (Lista->count() > kRigheListaVisibili)
        Lista->scrollToBottom();
    // Draws at once, because some callers, such as the VAT question, do not process events
    // afterwards.
    Lista->repaint();
}

void frmImportaLista::cmdSeleziona_Click()
{
    if (m_lavoro)
        return;
    if (cbPreset->currentIndex() < 0 || !m_preset.caricato()) {
        MsgBoxW(Traduci(QStringLiteral("Selezionare un preset prima di scegliere il file")), MsgBoxStyle::kOk,
                QString(), QString(), this);
        return;
    }
    // The conditional yields a temporary function object, which the const reference keeps alive to
    // the end of the method.
    const ScegliFile &scegli = scelte().file ? scelte().file : ScegliFile(scegliFilePredefinito);
    const QString percorso = scegli(this, QStringLiteral("Selezione file da importare"),
                                    FiltroQt(m_preset.FileFilter), m_ctx.PercorsoDati);
    if (percorso.isEmpty())
        return;
    // Stored before the file is opened: if opening fails, a later start tries this same file.
    m_file = percorso;
    // A list left over a run that could not start gives the grid back.
    Lista->hide();
    RiportaIn(kLuogoSeleziona, [&] {
        // Puts the window back on every way out of the block, including the rethrow at its end. It
        // must be created after BeginUpdate, which its EndUpdate closes.
        struct Ripristino {
            frmImportaLista *w;
            ~Ripristino()
            {
                w->iGridAnteprima->EndUpdate();
                w->inCorso(false);
                MouseNormal();
            }
        };
        MouseBusy();
        lasciaSorgente();
        // Taken before loading. A file changed while it is being read then no longer matches, and
        // avvia loads it afresh.
        const ImprontaFile impronta = improntaDi(m_file);
        auto tenuta = std::make_unique<DbConnection>();
        DbConnection &sorgente = *tenuta;
        Recordset rs;
        QString tabella;
        if (!ApriSorgente(m_ctx, m_preset, m_file, sorgente, rs, &tabella)) {
            // Ripristino does not exist yet at this point, so the pointer is restored by hand.
            MouseNormal();
            return;
        }
        // Counted before inCorso(true), which sizes the progress bar from it.
        m_totale = ContaRecord(sorgente, tabella);
        iGrid &g = *iGridAnteprima;
        g.Clear(false);
        m_anteprima.clear();
        g.BeginUpdate();
        Ripristino ripristino{this};
        inCorso(true);
        std::vector<RigaAnteprima> righe;
        // Held back so that the rows already read reach the grid and the source is stored before
        // the error goes on.
        std::exception_ptr errore;
        try {
            LeggiAnteprima(rs, m_preset, righe, [this](int n) { return avanzamento(n); });
        } catch (...) {
            errore = std::current_exception();
        }
        // The rows read before an error stay in the grid.
        for (const RigaAnteprima &r : righe) {
            const int i = g.AddRow();
            g.SetCellValue(i, "CODICE", r.Codice);
            g.SetCellValue(i, "BARCODE", r.Barcode);
            g.SetCellValue(i, "DESCRIZIONE", r.Descrizione);
            g.SetCellValue(i, "CODIVA", r.CodIva);
            g.SetCellValue(i, "CM1", r.Cm1);
            g.SetCellValue(i, "CM2", r.Cm2);
            g.SetCellValue(i, "COSTO", r.Costo);
            g.SetCellValue(i, "PREZZO", r.Prezzo);
            g.SetCellValue(i, "QUANTITA", r.Quantita);
        }
        m_anteprima = std::move(righe);
        for (int c = 1; c <= g.ColCount(); ++c)
            g.AutoFitCol(c);
        rs.close();
        // The loaded records stay for the run, which reads them again from
        // the start.
        m_sorgente = std::move(tenuta);
        // Moving the pointer does not move the connection object.
        m_tabellaSorgente = tabella;
        m_impronta = impronta;
        // Rethrown last, so that RiportaIn receives the error with the preview already complete as
        // far as it was read.
        if (errore)
            std::rethrow_exception(errore);
    });
}

void frmImportaLista::cmdAvvia_Click()
{
    if (m_lavoro || cbPreset->currentIndex() < 0 || !m_preset.caricato())
        return;
    Lista->clear();
    Lista->show();
    Lista->raise();
    RiportaIn(kLuogoAvvia, [&] { avvia(); });
    // Covers an error raised after inCorso(true) but outside the try block in avvia, which would
    // leave the controls disabled. After a success the tag is "OK" and nothing is left to undo.
    if (m_tag != QLatin1String("OK") && m_lavoro)
        inCorso(false);
}

// Runs the import in a fixed order: source, its records from the start, shop connection, and only
// then the working state. A return before inCorso(true) therefore leaves the controls enabled.
// Only a completed run with at least one article closes the dialog.
void frmImportaLista::avvia()
{
    if (m_file.isEmpty()) {
        MsgBoxW(Traduci(QStringLiteral("Selezionare il file da importare")), MsgBoxStyle::kOk, QString(), QString(),
                this);
        return;
    }
    // The records the preview loaded, when the file is still as it was;
    // else the file is loaded again.
    if (!sorgenteTenutaValida()) {
        lasciaSorgente();
        const ImprontaFile impronta = improntaDi(m_file);
        auto nuova = std::make_unique<DbConnection>();
        Recordset prova;
        QString t;
        if (!ApriSorgente(m_ctx, m_preset, m_file, *nuova, prova, &t))
            return;   // the list stays shown over the grid
        // This recordset served only to load the file; RiapriSorgente opens the one the run reads.
        prova.close();
        m_sorgente = std::move(nuova);
        m_tabellaSorgente = t;
        m_impronta = impronta;
    }
    // Refers to the object owned by m_sorgente, so lasciaSorgente may be called only when this
    // reference is no longer needed.
    DbConnection &sorgente = *m_sorgente;
    const QString tabella = m_tabellaSorgente;
    Recordset rs;
    if (!RiapriSorgente(m_ctx, sorgente, tabella, rs)) {
        // A source that cannot be reopened is dropped, so the next start loads the file again.
        lasciaSorgente();
        return;
    }
    // The run's own connection to the shop database: a failure is told and
    // the window stays as it was.
    DbConnection db;
    if (!ApriConnessioneNegozio(m_ctx, db))
        return;
    m_totale = ContaRecord(sorgente, tabella);
    inCorso(true);

    AggiornamentoArticoli run(m_ctx, m_preset, PercorsoImporter(m_ctx.PercorsoDati));
    // Lines are only queued here; aggiungiRighe shows them at the pace of avanzamento.
    run.Riga = [this](const QString &riga) { m_righeDaMostrare << riga; };
    run.Avanzamento = [this](int n) { return avanzamento(n); };
    run.ScegliIva = [this](const QString &articolo, const QString &valore) {
        // Shows the waiting lines first, so the user sees how far the run has come before
        // answering.
        aggiungiRighe();
        return scelte().iva ? scelte().iva(this, articolo, valore) : scegliIvaPredefinito(m_ctx, this, articolo, valore);
    };
    EsitoAggiornamento esito;
    try {
        run.Esegui(rs, db, esito);
    } catch (...) {
        // Shows the last lines, uncovers the grid and ends the working state before the error goes
        // on to RiportaIn.
        aggiungiRighe();
        Lista->hide();
        inCorso(false);
        throw;
    }
    // Lines queued since the last refresh would otherwise stay unseen behind the closing message.
    aggiungiRighe();
    inCorso(false);
    // Closed before lasciaSorgente further down destroys the connection these records come from.
    rs.close();
    db.close();

    // With 12 new and 3 changed articles and the texts left in Italian, this reads " (12 inseriti,
    // 3 aggiornati)".
    const QString conteggio = QStringLiteral(" (") + QString::number(esito.Inseriti) + QLatin1Char(' ')
                              + Traduci(QStringLiteral("inseriti")) + QStringLiteral(", ")
                              + QString::number(esito.Aggiornati) + QLatin1Char(' ')
                              + Traduci(QStringLiteral("aggiornati")) + QLatin1Char(')');
    // Tested before the zero count, so a run stopped before its first article is reported as
    // interrupted. This way out and the next keep the loaded source, so a new start need not read
    // an unchanged file again.
    if (esito.Interrotto) {
        MsgBoxW(Traduci(QStringLiteral("Importazione interrotta")) + conteggio, MsgBoxStyle::kExclamation,
                QString(), QString(), this);
        Lista->hide();
        return;
    }
    if (esito.importati() == 0) {
        MsgBoxW(Traduci(QStringLiteral("Nessun articolo importato")), MsgBoxStyle::kExclamation, QString(),
                QString(), this);
        Lista->hide();
        return;
    }
    MsgBoxW(Traduci(QStringLiteral("Importazione completata")) + conteggio, MsgBoxStyle::kInformation, QString(),
            QString(), this);
    // Set before accept; cmdAvvia_Click also reads it to tell a finished run from one that ended
    // early.
    m_tag = QStringLiteral("OK");
    lasciaSorgente();
    Lista->hide();
    accept();
}

// During work it only raises the stop flag, which the next avanzamento call passes on by returning
// false. When idle it closes the dialog without the "OK" tag.
void frmImportaLista::cmdAnnulla_Click()
{
    if (m_lavoro) {
        m_ferma = true;
        return;
    }
    m_tag.clear();
    // done is called directly because reject is overridden to call this method, and the two would
    // call each other without end.
    done(QDialog::Rejected);
}

// Qt calls this for the Escape key, which so behaves exactly like the cancel button.
void frmImportaLista::reject()
{
    cmdAnnulla_Click();
}

void frmImportaLista::closeEvent(QCloseEvent *event)
{
    // Closing while something runs only stops it; the window closes after.
    if (m_lavoro) {
        m_ferma = true;
        // The ignored request is not repeated later: unless the run still completes, the window
        // stays open until it is closed again.
        event->ignore();
        return;
    }
    // The base class calls reject for a visible dialog, so the close button also passes through
    // cmdAnnulla_Click.
    QDialog::closeEvent(event);
}

// --- public operations -----------------------------------------------------

void frmImportaLista::Mostra()
{
    if (Lista->count() > 12)
        Lista->scrollToBottom();
    QApplication::processEvents();
}

// The leading :: selects the free function, which the member of the same name hides here. The
// question to the user is passed as a callback, and the built-in one answers -1 on cancel.
int frmImportaLista::DecodificaReparto(const QString &codice)
{
    return ::DecodificaReparto(AppPaths::programFolder(), codice, [this](const QString &c) {
        return scelte().reparto ? scelte().reparto(this, c) : scegliRepartoPredefinito(m_ctx, this, c);
    });
}

QString frmImportaLista::IncrementeNumeratoreSpec(const QString &base)
{
    // The callback only shows the message; the result is whatever the free function returns.
    return ::IncrementeNumeratoreSpec(base, [this] {
        MsgBoxW(Traduci(QStringLiteral("Codici Spec1 esauriti")), MsgBoxStyle::kOk, QString(), QString(), this);
    });
}

// Computes the next id from the highest one stored; level 2 means SPEC2 and any other value SPEC1.
// It only reads, so until a row with the new id is saved, a second call starts from the same
// maximum. A failed query is reported and gives an empty string.
QString frmImportaLista::creaIdSpec(int livello)
{
    const QString tabella = livello == 2 ? QStringLiteral("SPEC2") : QStringLiteral("SPEC1");
    const QString id = livello == 2 ? QStringLiteral("SP2_ID") : QStringLiteral("SP1_ID");
    const QString luogo = livello == 2 ? QStringLiteral(") in CreaIdSpec2") : QStringLiteral(") in CreaIdSpec1");
    Recordset rs;
    if (!rs.open(m_ctx.Conn, QStringLiteral("SELECT MAX(") + id + QStringLiteral(") FROM ") + tabella)) {
        MsgBoxW(Traduci(QStringLiteral("Errore")) + QLatin1Char(' ') + QString::number(Errori::kDatabase)
                    + QStringLiteral(": ") + m_ctx.Conn.lastErrorText() + luogo,
                MsgBoxStyle::kOk, QString(), QString(), this);
        // Cleared only after the message was built, since it quotes the connection's last error
        // text.
        m_ctx.Conn.clearErrors();
        return QString();
    }
    // MAX over an empty table still returns one row, holding NULL, so the value passes through
    // NullStr as well as the Eof test.
    return IncrementeNumeratoreSpec(rs.Eof() ? QString() : NullStr(rs.Value(0)));
}

QString frmImportaLista::CreaIdSpec1(const QString &) { return creaIdSpec(1); }
QString frmImportaLista::CreaIdSpec2(const QString &) { return creaIdSpec(2); }

// Finds the id belonging to a description. An empty description returns empty without a message,
// while an unknown one is reported like a database error and then returns empty too.
QString frmImportaLista::codiceSp(int livello, const QString &descrizione)
{
    if (descrizione.isEmpty())
        return QString();
    const QString tabella = livello == 2 ? QStringLiteral("SPEC2") : QStringLiteral("SPEC1");
    const QString id = livello == 2 ? QStringLiteral("SP2_ID") : QStringLiteral("SP1_ID");
    const QString campo = livello == 2 ? QStringLiteral("SP2_DESCRIZIONE") : QStringLiteral("SP1_DESCRIZIONE");
    const QString luogo = livello == 2 ? QStringLiteral(") in CodiceSp2") : QStringLiteral(") in CodiceSp1");
    Recordset rs;
    long numero = 0;
    QString testo;
    // The description is bound as a parameter, so quotes in it need no doubling; only the fixed
    // table and column names are joined into the text.
    if (!rs.open(m_ctx.Conn,
                 QStringLiteral("SELECT ") + id + QStringLiteral(" FROM ") + tabella + QStringLiteral(" WHERE ") + campo
                     + QStringLiteral("=?"),
                 {descrizione})) {
        numero = Errori::kDatabase;
        // Copied before clearErrors, because the message is shown only at the end of the method.
        testo = m_ctx.Conn.lastErrorText();
        m_ctx.Conn.clearErrors();
    } else if (rs.Eof()) {
        numero = Errori::kIndiceFuoriIntervallo;
        testo = AppError(Errori::kIndiceFuoriIntervallo).description();
    } else {
        // The success path leaves here, so the message below serves the two error cases only.
        return NullStr(rs.Value(0));
    }
    MsgBoxW(Traduci(QStringLiteral("Errore")) + QLatin1Char(' ') + QString::number(numero) + QStringLiteral(": ")
                + testo + luogo,
            MsgBoxStyle::kOk, QString(), QString(), this);
    return QString();
}

QString frmImportaLista::CodiceSp1(const QString &descrizione) { return codiceSp(1, descrizione); }
QString frmImportaLista::CodiceSp2(const QString &descrizione) { return codiceSp(2, descrizione); }
